#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumo::juce_plugin_template
{
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui
{

// The tuner panel (226 x 113): the note nearest to the detected bass pitch, its
// deviation in cents on a row of segments and as text, and the standard pitch
// (A4, 435 to 445 Hz) with two buttons that step it by 1 Hz. Polls the pitch
// detector every 33 ms while visible; paints frosted glass in the shape of its background.
class TunerComponent : public juce::Component, public juce::Timer
{
public:
    explicit TunerComponent(juce_plugin_template::PluginProcessor& processor);
    ~TunerComponent() override;

    void resized() override;
    void paint(juce::Graphics& g) override;
    void visibilityChanged() override;
    void timerCallback() override;

    // A4 in hertz for a value of the standard-pitch parameter (0 to 1): the
    // value on its grid of tenths, 435 + 10 x value.
    static int standardPitchFromValue(double value);

    // What the display shows for a frequency (0 or less: no pitch).
    struct Reading
    {
        juce::String note; // "-" without a pitch
        int cents = 0;     // -50 to 49
        int position = 0;  // lit segment: 0 none, -1..-9 flat, 1..9 sharp
    };
    static Reading readingFor(float frequency, int standardPitch);

    class PitchIndicator : public juce::Component
    {
    public:
        PitchIndicator();
        void resized() override;
        void paint(juce::Graphics& g) override;

        void setReading(const juce::String& note, int position);
        const juce::String& getNoteName() const noexcept { return noteName; }
        int getPosition() const noexcept { return position; }

        struct Segment
        {
            juce::Rectangle<int> bounds;
            juce::Colour colour;
        };
        // The segment that position lights, or null.
        const Segment* litSegment() const;

    private:
        juce::Rectangle<int> noteArea{85, 2, 36, 34};
        juce::Array<Segment> flatSegments, sharpSegments;
        int segmentsPerSide = 9;
        int position = 0;
        juce::String noteName;
    };

    // Reads the detected frequency; the processor's pitch detector unless
    // replaced.
    std::function<float()> readFrequency;

    // For tests and the main editor.
    const PitchIndicator& getPitchIndicator() const noexcept { return *pitchIndicator; }
    juce::String getCentsText() const { return centsLabel->getText(); }
    juce::String getStandardPitchText() const { return standardPitchLabel->getText(); }
    juce::Button& getPitchDownButton() noexcept { return *pitchDownButton; }
    juce::Button& getPitchUpButton() noexcept { return *pitchUpButton; }

private:
    void step(double amount);

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<juce::ImageComponent> background;
    std::unique_ptr<juce::Label> standardPitchLabel;
    std::unique_ptr<juce::ImageButton> pitchDownButton;
    std::unique_ptr<juce::ImageButton> pitchUpButton;
    std::unique_ptr<juce::Slider> standardPitchSlider;
    std::unique_ptr<juce::Label> centsLabel;
    std::unique_ptr<PitchIndicator> pitchIndicator;
    juce::RangedAudioParameter* standardPitchParameter = nullptr;
    juce::OwnedArray<juce::SliderParameterAttachment> attachments;
    // The glass's outline: the background picture's opaque pixels, scaled to
    // the panel.
    juce::Path glassShape;
};

} // namespace plumo::quillon_plugin::ui
