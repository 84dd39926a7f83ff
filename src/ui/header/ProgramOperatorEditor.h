#pragma once

#include "presets/ProgramOperator.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The preset strip of the header: the current program's name (a click opens
// or closes the browser), arrows through the browser's chosen category that
// show while the pointer is over the strip, the favourite heart and the save
// icon. It holds no preset state: every refresh reads the program operator.
class ProgramOperatorEditor : public juce::Component,
                              public juce::AsyncUpdater,
                              public juce_plugin_template::ProgramOperator::Listener
{
public:
    // An invisible click area.
    class DummyButton : public juce::ToggleButton
    {
    public:
        void paintButton(juce::Graphics&, bool, bool) override {}
    };

    explicit ProgramOperatorEditor(juce_plugin_template::PluginProcessor& processor);
    ~ProgramOperatorEditor() override;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void handleAsyncUpdate() override;

    void onCurrentProgramSaved() override { refresh_(); }
    void onCurrentProgramLoaded() override { refresh_(); }
    void onCurrentProgramModified() override { refresh_(); }
    void onBrowserDataSourceReloaded() override { refresh_(); }
    void onBrowserDataSourceChanged() override { refresh_(); }
    void onFilterStateChanged() override { refresh_(); }

    // The program an arrow steps to from current in list (program numbers in
    // library order), wrapping at both ends; -1 when there is none to go to.
    static int steppedProgram(const std::vector<int>& list, int current, bool next);

    juce::Button& getProgramNameButton() noexcept { return programNameButton; }
    juce::Label& getProgramNameLabel() noexcept { return programNameLabel; }
    juce::ImageButton& getSaveButton() noexcept { return saveButton; }
    juce::ImageButton& getFavouriteButton() noexcept { return favouriteButton; }
    juce::ImageButton& getPreviousButton() noexcept { return previousButton; }
    juce::ImageButton& getNextButton() noexcept { return nextButton; }

private:
    void setupEditor_();
    void updateView_();
    void refresh_();
    void step_(bool next);
    void toggleFavourite_();

    juce_plugin_template::PluginProcessor& processor;
    juce_plugin_template::ProgramOperator* programOperator = nullptr;
    juce::CachedValue<bool> presentBrowser;
    DummyButton programNameButton;
    juce::Label programNameLabel;
    juce::ImageButton saveButton;
    juce::ImageButton favouriteButton;
    juce::ImageButton previousButton;
    juce::ImageButton nextButton;
    juce::Image frame;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProgramOperatorEditor)
};

} // namespace plumo::quillon_plugin::ui
