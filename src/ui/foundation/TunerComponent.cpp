/*
 * Shows a tuner reading and lets the user step the standard pitch. While the panel is visible, a
 * timer calls readFrequency, readingFor turns the frequency and the current A4 into note, cents
 * and segment position, and these go to the PitchIndicator and the cents label. The standard pitch
 * lives in a slider that is never added as a child: the two buttons step it, an attachment ties it
 * to the plug-in parameter, and its change handler writes the label. The panel paints the glass
 * itself, and its child components are drawn over it.
 */
#include "ui/foundation/TunerComponent.h"

#include "BinaryData.h"
#include "processor/PluginProcessor.h"
#include "ui/foundation/GlassyEffect.h"

#include <cmath>

namespace plumo::quillon_plugin::ui
{

namespace
{

// A stands at both ends because rounding to the nearest semitone can give 12, the A of the next
// octave.
const char* const noteNames[13] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A"};

const juce::Colour noteInTune{0xff74f288};
const juce::Colour noteOff{0xff46c65a};

// The opaque pixels of a picture as a path, one rectangle per run of a row.
juce::Path opaqueArea(const juce::Image& picture)
{
    juce::Path path;
    if (!picture.isValid())
        return path;
    const juce::Image::BitmapData data(picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        int x = 0;
        while (x < data.width)
        {
            // Any alpha above 0 counts as opaque, so soft edges belong to the shape. A row with
            // pixels 2 to 5 set yields one rectangle at x = 2, 4 wide.
            while (x < data.width && data.getPixelColour(x, y).getAlpha() == 0)
                ++x;
            const int x0 = x;
            while (x < data.width && data.getPixelColour(x, y).getAlpha() != 0)
                ++x;
            // A row that ends in clear pixels leaves x equal to x0, and no empty rectangle is
            // added.
            if (x > x0)
                path.addRectangle((float)x0, (float)y, (float)(x - x0), 1.0f);
        }
    }
    return path;
}

void setUpButton(juce::ImageButton& button, const juce::Image& picture)
{
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    // Clicks on the button leave the keyboard focus where it was.
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
    button.setClickingTogglesState(false);
    // One picture serves the three states: 0.8 opacity at rest, full when hovered or pressed, with
    // a transparent overlay so that it is not tinted. The button keeps its size and the picture is
    // scaled to it in proportion.
    button.setImages(false, true, true, picture, 0.8f, juce::Colours::transparentBlack, picture, 1.0f,
                     juce::Colours::transparentBlack, picture, 1.0f, juce::Colours::transparentBlack);
}

} // namespace

int TunerComponent::standardPitchFromValue(double value)
{
    // 0.54 becomes 5.4, rounds to 5 and gives 440 Hz. Values outside 0 to 1 are clamped, so the
    // result stays within 435 to 445.
    return 435 + juce::roundToInt(juce::jlimit(0.0, 1.0, value) * 10.0);
}

// Counts whole cents from a low A and splits them into octave, semitone and remainder. With A4 at
// 440 the reference is 6.875 Hz; 446 Hz lies 7223 cents above it, 23 within its octave, so the
// reading is A, +23 cents, position 4.
TunerComponent::Reading TunerComponent::readingFor(float frequency, int standardPitch)
{
    Reading reading;
    reading.note = "-";
    // Written as a negated comparison so that NaN is caught as well; the logarithm below needs a
    // finite frequency above 0.
    if (!(frequency > 0.0f) || !std::isfinite(frequency))
        return reading;
    // Cents above the A six octaves below A4, whole.
    const double reference = standardPitch / 64.0;
    const auto cents = (long long)std::llround(1200.0 * std::log2((double)frequency / reference));
    // Below the first note of the table there is no note to show.
    if (cents < 0)
        return reading;
    // The remainder is an index source and must not be negative, which the return above ensures.
    const int withinOctave = (int)(cents % 1200);
    // 1149 gives semitone 11 and +49 cents; 1150 gives semitone 12, the closing A, and -50 cents.
    const int semitone = (withinOctave + 50) / 100; // 0 to 12, halves upwards
    reading.note = noteNames[semitone];
    reading.cents = withinOctave - semitone * 100;
    // The division drops the fraction towards zero, so -4 to 4 cents light no segment. -50 / 5
    // would be -10, hence the clamp to the nine segments of a side.
    reading.position = juce::jlimit(-9, 9, reading.cents / 5);
    return reading;
}

TunerComponent::TunerComponent(juce_plugin_template::PluginProcessor& p) : processor(p)
{
    readFrequency = [this] { return processor.dspProcessor->getTunerFrequency(); };
    const auto backgroundPicture =
        juce::ImageCache::getFromMemory(BinaryData::tuner_background_png, BinaryData::tuner_background_pngSize);
    // Added first, so that the indicator, labels and buttons are drawn over it.
    background = std::make_unique<juce::ImageComponent>();
    background->setImage(backgroundPicture, juce::RectanglePlacement::centred);
    background->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*background);
    // Kept in the picture's own pixels; paint scales it to the panel's size.
    glassShape = opaqueArea(backgroundPicture);

    pitchIndicator = std::make_unique<PitchIndicator>();
    addAndMakeVisible(*pitchIndicator);

    standardPitchLabel = std::make_unique<juce::Label>(juce::String(), "440 Hz");
    addAndMakeVisible(*standardPitchLabel);

    pitchDownButton = std::make_unique<juce::ImageButton>();
    setUpButton(*pitchDownButton, juce::ImageCache::getFromMemory(BinaryData::tuner_pitch_down_png,
                                                                  BinaryData::tuner_pitch_down_pngSize));
    pitchUpButton = std::make_unique<juce::ImageButton>();
    setUpButton(*pitchUpButton,
                juce::ImageCache::getFromMemory(BinaryData::tuner_pitch_up_png, BinaryData::tuner_pitch_up_pngSize));
    // The pointer turns null when the panel is deleted, so a click handled after that does
    // nothing.
    juce::Component::SafePointer<TunerComponent> self(this);
    pitchDownButton->onClick = [self]
    {
        if (self != nullptr)
            self->step(-(double)0.1f);
    };
    pitchUpButton->onClick = [self]
    {
        if (self != nullptr)
            self->step((double)0.1f);
    };
    addAndMakeVisible(*pitchDownButton);
    addAndMakeVisible(*pitchUpButton);

    centsLabel = std::make_unique<juce::Label>(juce::String(), "0 ct");
    centsLabel->setColour(juce::Label::textColourId, noteOff);
    centsLabel->setJustificationType(juce::Justification::centredRight);
    addAndMakeVisible(*centsLabel);

    standardPitchSlider = std::make_unique<juce::Slider>();
    // The handler writes to standardPitchLabel, which therefore has to exist before the slider
    // gets a value.
    standardPitchSlider->onValueChange = [this]
    {
        standardPitchLabel->setText(juce::String(standardPitchFromValue(standardPitchSlider->getValue())) + " Hz",
                                    juce::dontSendNotification);
    };
    // The notification arrives later and the handler reads the slider at that time, so the label
    // shows the value then held, not necessarily this 1.0.
    standardPitchSlider->setValue(1.0, juce::sendNotificationAsync);
    auto& apvts = *processor.apvtsManager;
    standardPitchParameter = apvts.getGlobalParameter(apvts.getGlobalParameterIdFromParamIndex(9));
    // Without the parameter the slider still works, but its value is not tied to the plug-in's
    // state.
    if (standardPitchParameter != nullptr)
        attachments.add(new juce::SliderParameterAttachment(*standardPitchParameter, *standardPitchSlider,
                                                            processor.undoManager.get()));

    // Comes last because it triggers resized, which uses the child components made above.
    setSize(226, 113);
}

void TunerComponent::visibilityChanged()
{
    // Hidden, there is nothing to read the pitch for.
    if (isVisible())
    {
        startTimer(33);
        // Reads once at once, so that a reopened panel does not show its old reading until the
        // first tick.
        timerCallback();
    }
    else
    {
        stopTimer();
    }
}

TunerComponent::~TunerComponent()
{
    stopTimer();
    // The attachment listens to the slider and has to be removed while the slider still exists.
    attachments.clear();
    standardPitchSlider.reset();
}

void TunerComponent::step(double amount)
{
    // One step is one gesture on the parameter, so one undo step.
    auto& slider = *standardPitchSlider;
    const double target = juce::jlimit(slider.getMinimum(), slider.getMaximum(), slider.getValue() + amount);
    // At either end of the range the clamped target equals the present value, and returning here
    // avoids an empty gesture.
    if (target == slider.getValue())
        return;
    if (standardPitchParameter != nullptr)
        standardPitchParameter->beginChangeGesture();
    // Sent synchronously so that the attachment changes the parameter between the begin and the
    // end of the gesture. A step from 0.5 to 0.6 takes A4 from 440 to 441 Hz.
    slider.setValue(target, juce::sendNotificationSync);
    if (standardPitchParameter != nullptr)
        standardPitchParameter->endChangeGesture();
}

void TunerComponent::resized()
{
    // The background alone follows the panel's size; the other places are fixed for 226 x 113,
    // with the indicator and the cents label both ending at x = 214, 12 from the right edge.
    background->setBounds(0, 0, getWidth(), getHeight());
    pitchIndicator->setBounds(12, 39, 202, 38);
    standardPitchLabel->setBounds(12, 86, 56, 16);
    standardPitchLabel->setFont(juce::Font().withPointHeight(12.0f));
    pitchDownButton->setBounds(56, 88, 12, 12);
    pitchUpButton->setBounds(76, 88, 12, 12);
    centsLabel->setBounds(150, 86, 64, 16);
    centsLabel->setFont(juce::Font().withPointHeight(12.0f));
}

void TunerComponent::paint(juce::Graphics& g)
{
    auto* provider = GlassyEffectHelper::findProvider(*this);
    if (provider == nullptr)
        return;
    const auto& image = provider->getGlassyImage();
    const auto from = GlassyEffectHelper::sourcePosition(*this);
    const auto picture = background->getImage();
    const float sx = picture.isValid() ? (float)getWidth() / (float)picture.getWidth() : 1.0f;
    const float sy = picture.isValid() ? (float)getHeight() / (float)picture.getHeight() : 1.0f;
    juce::Graphics::ScopedSaveState state(g);
    // The scale is the same stretch from picture to panel size, so the clip matches the panel;
    // with no valid picture it stays at 1 to avoid dividing by zero.
    g.reduceClipRegion(glassShape, juce::AffineTransform::scale(sx, sy));
    g.setOpacity(1.0f);
    // Source and target have the same size, so the piece of the glass image at this panel's
    // position is copied without scaling.
    g.drawImage(image, 0, 0, getWidth(), getHeight(), from.x, from.y, getWidth(), getHeight());
}

void TunerComponent::timerCallback()
{
    const int a4 = standardPitchFromValue(standardPitchSlider->getValue());
    // An empty readFrequency counts as 0 Hz, which readingFor shows as no pitch.
    const auto reading = readingFor(readFrequency ? readFrequency() : 0.0f, a4);
    pitchIndicator->setReading(reading.note, reading.position);
    // Cents are whole, so the decimals are fixed text: 23 shows as "+23.00 ct", -7 as "-7.00 ct"
    // and 0 without a sign.
    const auto text = juce::String(reading.cents) + ".00 ct";
    centsLabel->setText(reading.cents > 0 ? "+" + text : text, juce::dontSendNotification);
}

TunerComponent::PitchIndicator::PitchIndicator() = default;

void TunerComponent::PitchIndicator::setReading(const juce::String& note, int newPosition)
{
    // The timer calls this about thirty times a second; an unchanged reading costs no repaint.
    if (note == noteName && newPosition == position)
        return;
    noteName = note;
    position = newPosition;
    repaint();
}

void TunerComponent::PitchIndicator::resized()
{
    noteArea = {85, 2, 36, 34};
    // Emptied first because each resize builds the rows anew.
    flatSegments.clear();
    sharpSegments.clear();
    for (int i = 0; i < segmentsPerSide; ++i)
    {
        const juce::Colour colour(i < 3 ? 0xffffee51 : i < 6 ? 0xffffa551 : 0xffff5151);
        // Index 0 is next to the note on both sides. The flat row runs left from x = 75 to 3, the
        // sharp row right from 124 to 196, its last segment ending at 202, the indicator's width.
        // Colours change after every three segments.
        flatSegments.add({{75 - 9 * i, 16, 6, 6}, colour});
        sharpSegments.add({{124 + 9 * i, 16, 6, 6}, colour});
    }
    repaint();
}

const TunerComponent::PitchIndicator::Segment* TunerComponent::PitchIndicator::litSegment() const
{
    // Position -1 maps to index 0 and -9 to index 8. The size check also covers rows not yet
    // filled by resized. The pointer refers into the array and holds until the next resize.
    if (position < 0 && -position - 1 < flatSegments.size())
        return &flatSegments.getReference(-position - 1);
    if (position > 0 && position - 1 < sharpSegments.size())
        return &sharpSegments.getReference(position - 1);
    return nullptr;
}

void TunerComponent::PitchIndicator::paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    g.setFont(juce::Font().boldened().withPointHeight(28.0f));
    g.setColour(position == 0 ? noteInTune : noteOff);
    g.drawText(noteName, noteArea, juce::Justification::centred, true);
    for (const auto* list : {&flatSegments, &sharpSegments})
        for (const auto& segment : *list)
        {
            g.setColour(segment.colour.withAlpha((juce::uint8)0x80));
            g.fillRoundedRectangle(segment.bounds.toFloat(), 1.0f);
        }
    // Drawn again at full strength over its own half-transparent copy.
    if (const auto* lit = litSegment())
    {
        g.setColour(lit->colour);
        g.fillRoundedRectangle(lit->bounds.toFloat(), 1.0f);
    }
}

} // namespace plumo::quillon_plugin::ui
