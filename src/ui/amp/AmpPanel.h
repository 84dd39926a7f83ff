#pragma once

#include "ui/foundation/HoverPoll.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/Buttons.h"
#include "ui/foundation/controls/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui::amp {

// The faceplate of one amplifier model: plate picture, a header row (power
// switch, logo, browse, previous and next) and the model's switches and
// knobs, each bound to its program parameter. The header icons show while the
// mouse is well inside the panel (HoverPoll); switching the amplifier off
// disables the knobs and switches and dims the logo.
class AmpPanel : public AutoFocusComponent, public juce::ValueTree::Listener
{
public:
    AmpPanel(juce_plugin_template::PluginProcessor& processor, const juce::Identifier& plateId,
             const juce::Identifier& powerId, const juce::Identifier& browseId, const juce::Identifier& nextId,
             const juce::Identifier& previousId);
    ~AmpPanel() override;

    virtual void resizeComponents() = 0;
    virtual void updateView() = 0;

    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override {}
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override {}

    void resized() override;

    // Whether a point (panel coordinates) lies where the header icons show.
    bool isInHoverArea(juce::Point<int> p) const;

    std::function<void()> onBrowse, onPrevious, onNext;

    // Parts the tests look at.
    SimpleSkinnedComponent* getLogo() const noexcept { return logo.get(); }
    SkinnedButton& getBrowseButton() noexcept { return *browseButton; }
    SkinnedButton& getPreviousButton() noexcept { return *previousButton; }
    SkinnedButton& getNextButton() noexcept { return *nextButton; }
    SkinnedToggleButton& getPowerButton() noexcept { return *powerButton; }
    virtual int getNumKnobs() const = 0;
    virtual Knob& getKnob(int slot) = 0;
    virtual int getNumFunctionButtons() const = 0;
    virtual RoundedFunctionToggleButton& getFunctionButton(int slot) = 0;

protected:
    void setLogo(const juce::Identifier& logoId);
    void bindButton(int programParameterIndex, juce::Button& button);

    struct SwitchSpec
    {
        const char* label;
        int parameter;
        juce::Rectangle<int> bounds;
    };
    struct KnobSpec
    {
        const char* label;
        int parameter;
        UnmanagedKnob::SizeMode sizeMode;
        juce::Rectangle<int> bounds;
    };

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<SimpleSkinnedComponent> plate;
    std::unique_ptr<SimpleSkinnedComponent> logo;
    std::unique_ptr<SkinnedButton> browseButton;
    std::unique_ptr<SkinnedButton> previousButton;
    std::unique_ptr<SkinnedButton> nextButton;
    std::unique_ptr<SkinnedToggleButton> powerButton;
    std::unique_ptr<juce::ParameterAttachment> ampOnAttachment;
    std::vector<std::unique_ptr<juce::ButtonParameterAttachment>> buttonAttachments;
    juce::ValueTree editorState, temporaryState;
    std::unique_ptr<plumo::ui::HoverPoll> hoverPoll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AmpPanel)
};

// A model panel: its tables and the controls they make.
class ModelPanel : public AmpPanel
{
public:
    void paint(juce::Graphics&) override {}
    void resizeComponents() override;
    void updateView() override;

    int getNumKnobs() const override { return (int) knobs.size(); }
    Knob& getKnob(int slot) override { return *knobs[(size_t) slot]; }
    int getNumFunctionButtons() const override { return (int) functionButtons.size(); }
    RoundedFunctionToggleButton& getFunctionButton(int slot) override { return *functionButtons[(size_t) slot]; }

protected:
    struct Model
    {
        juce::Identifier plate, power, browse, next, previous, logo;
        juce::Rectangle<int> logoBounds;
            std::array<SkinStateOpacities, 3> opacities; // power, browse, previous and next
        int colourStyle;
        std::vector<SwitchSpec> switches;
        std::vector<KnobSpec> knobs;
    };
    ModelPanel(juce_plugin_template::PluginProcessor& processor, const Model& model);
    ~ModelPanel() override;

private:
    Model model;
    std::vector<std::unique_ptr<RoundedFunctionToggleButton>> functionButtons;
    std::vector<std::unique_ptr<Knob>> knobs;
};

// Amplifier type 1.
class QV : public ModelPanel
{
public:
    explicit QV(juce_plugin_template::PluginProcessor& processor);
};

// Amplifier type 2, the WN380.
class WN : public ModelPanel
{
public:
    explicit WN(juce_plugin_template::PluginProcessor& processor);
};

// Amplifier type 0, the Ravelin.
class RZ : public ModelPanel
{
public:
    explicit RZ(juce_plugin_template::PluginProcessor& processor);
};

} // namespace plumo::quillon_plugin::ui::amp
