#pragma once

#include "kit/UiKit.h"
#include "ui/foundation/controls/Knob.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "processor/PrivateProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace plumo::uitest {

// A processor that only holds parameters, for knobs on ranges and value
// texts the product's parameters do not have.
class ParameterHost : public quillon_plugin::PrivateProcessor
{
public:
    juce::AudioParameterFloat& add(const juce::String& id, juce::NormalisableRange<float> range, float defaultValue,
                                   std::function<juce::String(float, int)> text = {})
    {
        auto attributes = juce::AudioParameterFloatAttributes();
        if (text)
            attributes = attributes.withStringFromValueFunction(std::move(text));
        auto* p = new juce::AudioParameterFloat(juce::ParameterID(id, 1), id, range, defaultValue, attributes);
        addParameter(p);
        return *p;
    }

    juce::UndoManager undoManager;
};

// What a component's own paint draws, without its children.
inline juce::Image paintedAlone(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paint(g);
    return image;
}

// The knob's box for each layout, as the pages size them.
inline juce::Rectangle<int> knobBox(quillon_plugin::ui::UnmanagedKnob::SizeMode mode)
{
    using K = quillon_plugin::ui::UnmanagedKnob;
    switch (mode)
    {
    case K::pedalBlack:
    case K::pedalBlackGlow:
    case K::pedalGrey: return { 0, 0, 70, 100 };
    case K::pedalSmall: return { 0, 0, 53, 72 };
    case K::header: return { 0, 0, 67, 24 };
    case K::miniature: return { 0, 0, 37, 37 };
    default: return { 0, 0, 80, 85 };
    }
}

// A knob in a window, under the product's look, beside a second control that
// can take the keyboard focus.
struct ShownKnob
{
    plumo::ui::PlumoLookAndFeel look;
    juce::Component stage;
    juce::TextEditor other;
    quillon_plugin::ui::Knob knob;
    std::unique_ptr<OnDesktop> shown;

    ShownKnob(quillon_plugin::ui::UnmanagedKnob::SizeMode mode, juce::RangedAudioParameter& parameter,
              juce::UndoManager& undoManager, const juce::String& label = "GAIN")
        : knob(mode, parameter, label, undoManager)
    {
        stage.setLookAndFeel(&look);
        stage.addAndMakeVisible(knob);
        stage.addAndMakeVisible(other);
        knob.setBounds(knobBox(mode).withPosition(10, 10));
        other.setBounds(150, 10, 40, 20);
        shown = std::make_unique<OnDesktop>(stage, juce::Rectangle<int>(100, 100, 200, 130));
    }
    ~ShownKnob()
    {
        shown.reset();
        stage.setLookAndFeel(nullptr);
    }
};

} // namespace plumo::uitest
