#include "ui/pedals/PedalModelChooser.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"

namespace plumo::quillon_plugin::ui {

namespace {

// A plain list of the eleven models and a close button, in the place of the
// pictured browser.
class PlainPedalChooser : public PedalModelChooser
{
public:
    explicit PlainPedalChooser(juce_plugin_template::PluginProcessor& p) : tree(p.temporaryState)
    {
        namespace Ids = juce_plugin_template::PropertyIdentifier;
        static const char* const names[] = { "Scorra",  "Swirlodon", "WN260",          "Dualvane",
                                             "Grindel", "Orbisel",   "Subtavo",        "Brashford",
                                             "HVN Compressor", "Subtavo DLX", "HVN Compressor DLX" };
        for (int model = 0; model < 11; ++model)
        {
            auto* b = buttons.add(std::make_unique<juce::TextButton>(names[model]));
            b->onClick = [this, model] {
                tree.setProperty(Ids::PedalPage_UserSelectedStompModel, model, nullptr);
                if (onModelChosen)
                    onModelChosen(model, targetPosition);
            };
            addAndMakeVisible(*b);
        }
        close.onClick = [this] {
            juce::ValueTree t(tree);
            juce::MessageManager::callAsync(
                [t]() mutable { t.setProperty(Ids::PedalPage_PresentPedalBrowser, false, nullptr); });
        };
        addAndMakeVisible(close);
    }

    void paint(juce::Graphics& g) override
    {
        g.setColour(juce::Colour(0xe0202b36));
        g.fillRoundedRectangle(panel.toFloat(), 8.0f);
    }

    void resized() override
    {
        panel = juce::Rectangle<int>(0, 0, 818, 259).withCentre(getLocalBounds().getCentre()).withY(293);
        auto area = panel.reduced(16);
        auto row = area.removeFromTop(40);
        for (int i = 0; i < buttons.size(); ++i)
        {
            if (i == 6)
            {
                area.removeFromTop(8);
                row = area.removeFromTop(40);
            }
            buttons[i]->setBounds(row.removeFromLeft(124).reduced(3));
        }
        close.setBounds(panel.getRight() - 96, panel.getBottom() - 44, 80, 28);
    }

private:
    juce::ValueTree tree;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::TextButton close{ "Close" };
    juce::Rectangle<int> panel;
};

} // namespace

std::unique_ptr<PedalModelChooser> makePedalBrowser(juce_plugin_template::PluginProcessor& processor)
{
    return std::make_unique<PlainPedalChooser>(processor);
}

} // namespace plumo::quillon_plugin::ui
