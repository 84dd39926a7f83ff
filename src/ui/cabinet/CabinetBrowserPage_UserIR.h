#pragma once

#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui::cabinet {

// The six user impulse-response slots, USER A to USER F, kept with the global
// parameters. A click on a slot makes its file the program's cabinet; the
// import button beside it checks a new file and stores it into the slot and
// the program at once. A file that cannot be used is refused with the alert
// and its reason; a stored file that has gone is shown in salmon.
class CabinetBrowserPage_UserIR : public juce::Component,
                                  public juce::ValueTree::Listener,
                                  public juce::AsyncUpdater,
                                  public juce::Value::Listener
{
public:
    CabinetBrowserPage_UserIR(juce_plugin_template::PluginProcessor& processor, juce::Value& userIrPath);
    ~CabinetBrowserPage_UserIR() override;

    // Called with a slot's stored path; the second argument is true for an
    // import, whose slot write belongs to the same undo step.
    std::function<void(const juce::String&, bool)> onUserIrSelected;
    std::function<void()> onCloseRequested;

    // Asks the user for a file and hands it (or an empty file when cancelled)
    // to the continuation. The default opens the platform's file dialog;
    // tests put their own here.
    std::function<void(std::function<void(const juce::File&)>)> chooseFile;

    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override { updateView(); }
    void valueChanged(juce::Value& value) override;

    void updateView();

    // Checks a chosen file and, when it can be used, stores it into the slot
    // and the program; otherwise tells the user why.
    void importFile(int slot, const juce::File& file);

    // The stored path of a slot (relative to the home folder), and the file
    // it names.
    juce::String getSlotPath(int slot) const;
    static juce::File resolve(const juce::String& storedPath);
    static juce::String storedPathFor(const juce::File& file);
    // The alert text for a file that cannot be used; empty when it can.
    static juce::String problemWith(const juce::File& file);

    int getNumSlots() const noexcept { return (int) userIrTrees.size(); }
    SelectionIndicateButton& getSlotButton(int slot) const { return *slotButtons[(size_t) slot]; }
    juce::Label& getSlotNameLabel(int slot) const { return *slotNameLabels[(size_t) slot]; }
    juce::Label& getFileNameLabel(int slot) const { return *fileNameLabels[(size_t) slot]; }
    juce::Button& getImportButton(int slot) const { return *importButtons[(size_t) slot]; }
    juce::TextEditor& getDescriptionBox() const noexcept { return *descriptionBox; }
    juce::Component& getDescriptionPanel() const noexcept { return *descriptionPanel; }

private:
    void startImport_(int slot);
    void refuse_(const juce::String& message);
    void showHover_(int slot);

    juce_plugin_template::PluginProcessor& processor;
    juce::Value userIrPath;
    std::unique_ptr<SimpleSkinnedComponent> background;
    std::array<std::unique_ptr<SelectionIndicateButton>, 6> slotButtons;
    std::array<std::unique_ptr<juce::Label>, 6> slotNameLabels;
    std::array<std::unique_ptr<juce::Label>, 6> fileNameLabels;
    std::array<std::unique_ptr<SkinnedButton>, 6> importButtons;
    std::unique_ptr<juce_plugin_template::ui::LambdaPaintComponent> descriptionPanel;
    std::unique_ptr<juce::TextEditor> descriptionBox;
    juce::ValueTree temporaryState;
    juce::CachedValue<int> cabinetSelection;
    juce::CachedValue<bool> presentDialog;
    std::vector<juce::ValueTree> userIrTrees;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE(CabinetBrowserPage_UserIR)
    JUCE_DECLARE_NON_COPYABLE(CabinetBrowserPage_UserIR)
};

} // namespace plumo::quillon_plugin::ui::cabinet
