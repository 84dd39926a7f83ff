#include "ui/cabinet/CabinetSeriesPages.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/ChoiceDialogLook.h"
#include "ui/foundation/SkinElementIds.h"

namespace plumo::quillon_plugin::ui::cabinet {

namespace {

struct CabinetText
{
    const char* name;
    const char* resource;
};

// Indexed by cabinet type; the user response (13) has neither.
constexpr CabinetText kCabinets[] = {
    { "WN 112", "cabinet_WN112_txt" }, { "WN 210", "cabinet_WN210_txt" }, { "WN 115", "cabinet_WN115_txt" },
    { "WN 212", "cabinet_WN212_txt" }, { "WN 410", "cabinet_WN410_txt" }, { "WN 412", "cabinet_WN412_txt" },
    { "WN 810", "cabinet_WN810_txt" }, { "JM 110", "cabinet_JM110_txt" }, { "JM 112", "cabinet_JM112_txt" },
    { "JM 210", "cabinet_JM210_txt" }, { "JM 115", "cabinet_JM115_txt" }, { "JM 212", "cabinet_JM212_txt" },
    { "JM 410x", "cabinet_JM410X_txt" }, { "", "" },                       { "XF 112", "cabinet_XF112_txt" },
    { "XF 210", "cabinet_XF210_txt" }, { "XF 115", "cabinet_XF115_txt" }, { "XF 212", "cabinet_XF212_txt" },
    { "XF 410", "cabinet_XF410_txt" }, { "XF 412", "cabinet_XF412_txt" },
};

constexpr int kNumCabinets = (int) (sizeof(kCabinets) / sizeof(kCabinets[0]));

} // namespace

juce::String getDescription(CabinetTypes type)
{
    const int t = static_cast<int>(type);
    if (t < 0 || t >= kNumCabinets || t == CabinetConstant::kUser)
        return {};
    return choice::embeddedText(kCabinets[t].resource);
}

juce::String getCabinetName(int type)
{
    if (type < 0 || type >= kNumCabinets)
        return {};
    return kCabinets[type].name;
}

CabinetSeriesPage::CabinetSeriesPage(juce_plugin_template::PluginProcessor& p, const juce::Identifier& backgroundElement,
                                     std::vector<Slot> s, int y)
    : processor(p), slots(std::move(s)), labelY(y), temporaryState(p.temporaryState)
{
    background = std::make_unique<SimpleSkinnedComponent>(backgroundElement, processor.skinManager);
    addAndMakeVisible(*background);

    juce::WeakReference<CabinetSeriesPage> weak(this);
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const int type = slots[i].type;
        auto label = std::make_unique<juce::Label>(juce::String(), getCabinetName(type));
        choice::styleNameLabel(*label);
        addAndMakeVisible(*label);
        cabinetLabels.push_back(std::move(label));

        auto button = std::make_unique<SelectionIndicateButton>();
        button->setTitle(getCabinetName(type));
        button->onClick = [weak, type] {
            if (auto* page = weak.get(); page != nullptr && page->onCabinetSelected)
                page->onCabinetSelected(static_cast<CabinetTypes>(type));
        };
        choice::whenHovered(*button, [weak, type] {
            if (auto* page = weak.get())
                page->showHoverDescription_(type);
        });
        button->onDoubleClick = [weak] {
            if (auto* page = weak.get(); page != nullptr && page->onCloseRequested)
                page->onCloseRequested();
        };
        addAndMakeVisible(*button);
        cabinetButtons.push_back(std::move(button));
    }

    choice::addDescription(*this, descriptionPanel, descriptionBox);

    temporaryState.addListener(this);
    cabinetSelection.referTo(temporaryState, juce_plugin_template::PropertyIdentifier::AmpPage_CabinetSelection,
                             nullptr, 0);
    updateView();
}

CabinetSeriesPage::~CabinetSeriesPage() { temporaryState.removeListener(this); }

void CabinetSeriesPage::resized()
{
    background->setBounds(getLocalBounds());
    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto area = slots[i].area;
        cabinetButtons[i]->setBounds(area);
        cabinetLabels[i]->setBounds(area.getX(), labelY, area.getWidth(), 16);
    }
    descriptionPanel->setBounds(208, 333, 544, 137);
    descriptionBox->setBounds(228, 343, 504, 120);
}

void CabinetSeriesPage::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != temporaryState)
        return;
    if (property == juce_plugin_template::PropertyIdentifier::AmpPage_CabinetSelection)
        cabinetSelection.forceUpdateOfCachedValue();
    updateView();
}

void CabinetSeriesPage::updateView()
{
    for (size_t i = 0; i < slots.size(); ++i)
    {
        cabinetButtons[i]->setToggleState(false, juce::dontSendNotification);
        cabinetLabels[i]->setColour(juce::Label::textColourId, choice::kNameColour);
    }
    const int selected = cabinetSelection.get();
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i].type == selected)
        {
            cabinetButtons[i]->setToggleState(true, juce::dontSendNotification);
            cabinetLabels[i]->setColour(juce::Label::textColourId, choice::kSelectedNameColour);
        }
    }
    choice::showDescription(*descriptionBox, *descriptionPanel, cabinet::getDescription(static_cast<CabinetTypes>(selected)));
    repaint();
}

void CabinetSeriesPage::showHoverDescription_(int type)
{
    choice::showDescription(*descriptionBox, *descriptionPanel, cabinet::getDescription(static_cast<CabinetTypes>(type)));
}


CabinetBrowserPage_WNSeries::CabinetBrowserPage_WNSeries(juce_plugin_template::PluginProcessor& p)
    : CabinetSeriesPage(p, juce_plugin_template::SkinElementIds::AmpPage_CabinetBrowser_WNSeriesPage_Background,
                        { { 0, { 66, 222, 67, 51 } },
                          { 1, { 176, 215, 85, 58 } },
                          { 2, { 305, 199, 86, 74 } },
                          { 3, { 434, 188, 85, 85 } },
                          { 4, { 563, 188, 86, 85 } },
                          { 5, { 693, 119, 85, 154 } },
                          { 6, { 823, 119, 85, 154 } } },
                        279)
{
}

// The two largest boxes stand in the order of their size, so the 410x comes
// before the 212.
CabinetBrowserPage_JMSeries::CabinetBrowserPage_JMSeries(juce_plugin_template::PluginProcessor& p)
    : CabinetSeriesPage(p, juce_plugin_template::SkinElementIds::AmpPage_CabinetBrowser_JMSeriesPage_Background,
                        { { 7, { 93, 215, 60, 58 } },
                          { 8, { 193, 209, 82, 64 } },
                          { 9, { 316, 197, 94, 76 } },
                          { 10, { 446, 193, 93, 80 } },
                          { 12, { 593, 173, 93, 100 } },
                          { 11, { 735, 155, 82, 118 } } },
                        279)
{
}

CabinetBrowserPage_XFSeries::CabinetBrowserPage_XFSeries(juce_plugin_template::PluginProcessor& p)
    : CabinetSeriesPage(p, juce_plugin_template::SkinElementIds::AmpPage_CabinetBrowser_XFSeriesPage_Background,
                        { { 14, { 98, 220, 69, 54 } },
                          { 15, { 217, 206, 82, 68 } },
                          { 16, { 348, 182, 82, 92 } },
                          { 17, { 484, 187, 82, 87 } },
                          { 18, { 626, 173, 82, 101 } },
                          { 19, { 765, 118, 82, 156 } } },
                        280)
{
}

} // namespace plumo::quillon_plugin::ui::cabinet
