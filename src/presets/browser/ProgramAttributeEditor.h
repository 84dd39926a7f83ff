#pragma once

#include "presets/ProgramOperator.h"
#include "presets/SoundInfo.h"
#include "ui/foundation/controls/Buttons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::juce_plugin_template {

// Sizes a label's font to a share of the label's height, split over its lines.
class LookAndFeel_ScalableLabelHeight : public juce::LookAndFeel_V4
{
public:
    explicit LookAndFeel_ScalableLabelHeight(float heightRatio) : ratio(heightRatio) {}
    juce::Font getLabelFont(juce::Label& label) override;

private:
    const float ratio;
};

// The "Program Editor" dialog: the name (which is the file name), programmer,
// comment and category of one preset. Save hands the edited record to the
// program operator, which checks the name, asks before replacing a file and
// rewrites or renames it; until it succeeds the dialog stays open. A factory
// preset is shown in disabled fields.
class ProgramAttributeEditor : public juce::Component, public juce::Label::Listener
{
public:
    ProgramAttributeEditor(ProgramOperator& programOperator, int programNumber);
    ~ProgramAttributeEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    void labelTextChanged(juce::Label*) override {}
    void editorShown(juce::Label*, juce::TextEditor& editor) override;

    // Opens the dialog for a library program in a modal window of its own; does
    // nothing for a number outside the library.
    static void open(ProgramOperator& programOperator, int programNumber);

    juce::Label& getCaption(int i) { return *captions[static_cast<size_t>(i)]; }
    juce::Label& getValue(int i) { return *values[static_cast<size_t>(i)]; }
    juce::Button& getSaveButton() { return *saveButton; }
    juce::Button& getCancelButton() { return *cancelButton; }
    const SoundInfo& getInfo() const { return info; }

    static constexpr float valueFontRatio = 0.65f;

private:
    void save_();
    void close_();

    std::array<std::unique_ptr<juce::Label>, 4> captions;
    std::array<std::unique_ptr<juce::Label>, 4> values;
    std::unique_ptr<plumo::quillon_plugin::ui::RoundedFunctionToggleButton> saveButton;
    std::unique_ptr<plumo::quillon_plugin::ui::RoundedFunctionToggleButton> cancelButton;
    SoundInfo info;
    ProgramOperator& programOperator;
    bool editable = false;
    int programNumber = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ProgramAttributeEditor)
};

} // namespace plumo::juce_plugin_template
