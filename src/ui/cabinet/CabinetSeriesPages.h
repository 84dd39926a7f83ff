#pragma once

#include "dsp/cabinet/CabinetConstant.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui::cabinet {

using CabinetTypes = plumo::CabinetConstant::CabinetTypes;

// The description of a built-in cabinet; empty for the user response and
// any other value.
juce::String getDescription(CabinetTypes type);
// The name of a built-in cabinet ("WN 112" ... "XF 412"); empty otherwise.
juce::String getCabinetName(int type);

// One series of built-in cabinets over its picture: a framed area and a name
// per cabinet, the selected one lit, and the description of the hovered or
// selected cabinet. It reports clicks and never changes the selection itself.
class CabinetSeriesPage : public juce::Component, public juce::ValueTree::Listener
{
public:
    struct Slot
    {
        int type;
        juce::Rectangle<int> area;
    };

    ~CabinetSeriesPage() override;

    std::function<void(CabinetTypes)> onCabinetSelected;
    std::function<void()> onCloseRequested;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    void updateView();

    int getNumSlots() const noexcept { return (int) slots.size(); }
    SelectionIndicateButton& getButton(int slot) const { return *cabinetButtons[(size_t) slot]; }
    juce::Label& getLabel(int slot) const { return *cabinetLabels[(size_t) slot]; }
    juce::TextEditor& getDescriptionBox() const noexcept { return *descriptionBox; }
    juce::Component& getDescriptionPanel() const noexcept { return *descriptionPanel; }
    const std::vector<Slot>& getSlots() const noexcept { return slots; }

protected:
    CabinetSeriesPage(juce_plugin_template::PluginProcessor& processor, const juce::Identifier& backgroundElement,
                      std::vector<Slot> slots, int labelY);

private:
    void showHoverDescription_(int type);

    juce_plugin_template::PluginProcessor& processor;
    std::vector<Slot> slots;
    int labelY;
    std::unique_ptr<SimpleSkinnedComponent> background;
    std::vector<std::unique_ptr<SelectionIndicateButton>> cabinetButtons;
    std::vector<std::unique_ptr<juce::Label>> cabinetLabels;
    std::unique_ptr<juce_plugin_template::ui::LambdaPaintComponent> descriptionPanel;
    std::unique_ptr<juce::TextEditor> descriptionBox;
    juce::ValueTree temporaryState;
    juce::CachedValue<int> cabinetSelection;

    JUCE_DECLARE_WEAK_REFERENCEABLE(CabinetSeriesPage)
};

class CabinetBrowserPage_WNSeries : public CabinetSeriesPage
{
public:
    explicit CabinetBrowserPage_WNSeries(juce_plugin_template::PluginProcessor& processor);
};

class CabinetBrowserPage_JMSeries : public CabinetSeriesPage
{
public:
    explicit CabinetBrowserPage_JMSeries(juce_plugin_template::PluginProcessor& processor);
};

class CabinetBrowserPage_XFSeries : public CabinetSeriesPage
{
public:
    explicit CabinetBrowserPage_XFSeries(juce_plugin_template::PluginProcessor& processor);
};

} // namespace plumo::quillon_plugin::ui::cabinet
