#include "ui/amp/AmpPageParts.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/SkinElementIds.h"
#include "ui/foundation/SkinnedControls.h"

namespace plumo::quillon_plugin::ui::ampPageParts {

namespace {

namespace id = juce_plugin_template::PropertyIdentifier;

// A plain dialog that says what it stands for and closes on a click by
// clearing the property that presents it.
class PlainDialog : public juce::Component
{
public:
    PlainDialog(juce::ValueTree tree, const juce::Identifier& flag, const juce::String& title)
        : temporaryState(std::move(tree)), presentFlag(flag), title(title)
    {
    }

    void paint(juce::Graphics& g) override
    {
        const auto panel = getLocalBounds().toFloat().reduced(32.0f);
        g.setColour(juce::Colour(0xf2161d25));
        g.fillRoundedRectangle(panel, 12.0f);
        g.setColour(juce::Colour(0xffd6e4ff));
        g.setFont(18.0f);
        g.drawText(title, panel.toNearestInt(), juce::Justification::centred);
    }

    void mouseUp(const juce::MouseEvent&) override
    {
        juce::ValueTree tree = temporaryState;
        const auto flag = presentFlag;
        juce::MessageManager::callAsync([tree, flag]() mutable { tree.setProperty(flag, false, nullptr); });
    }

private:
    juce::ValueTree temporaryState;
    juce::Identifier presentFlag;
    juce::String title;
};

} // namespace

std::unique_ptr<juce::Component> createCabinetControlPanel(juce_plugin_template::PluginProcessor& processor)
{
    auto plate = std::make_unique<SimpleSkinnedComponent>(juce_plugin_template::SkinElementIds::Cabinet_Plate,
                                                          processor.skinManager);
    plate->setSkinResourceIndex(1);
    return plate;
}

std::unique_ptr<juce::Component> createAmpBrowser(juce_plugin_template::PluginProcessor& processor)
{
    return std::make_unique<PlainDialog>(processor.temporaryState, id::AmpPage_PresentAmpBrowser, "Amplifiers");
}

std::unique_ptr<juce::Component> createCabinetBrowser(juce_plugin_template::PluginProcessor& processor,
                                                      juce::Value& pageId)
{
    auto browser = std::make_unique<PlainDialog>(processor.temporaryState, id::AmpPage_PresentCabinetBrowser,
                                                 "Cabinets");
    pageId.referTo(juce::Value(juce::String()));
    return browser;
}

} // namespace plumo::quillon_plugin::ui::ampPageParts
