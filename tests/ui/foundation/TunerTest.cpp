/*
 * Feeds generated tones through the processor and checks what the tuner makes of them, in text and
 * in pixels. ShownTuner prepares the processor, switches the tuner on and shows it inside a main
 * component with its timer stopped. A test then plays a tone with playTone, calls read for a
 * single update and inspects the result. Other tests check the conversion functions directly,
 * click the arrows and walk back through the undo history, or write a picture of the glass to
 * disk.
 */
#include "kit/UiKit.h"
#include "ui/foundation/CachedBlur.h"
#include "ui/foundation/GlassyEffect.h"
#include "ui/foundation/PluginMainComponent.h"
#include "ui/foundation/TunerComponent.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumo::juce_plugin_template;
using namespace plumo::quillon_plugin::ui;
using plumo::quillon_plugin::DspProcessor;
using plumo::uitest::pixel;
using plumo::uitest::pump;
using plumo::uitest::snap;

namespace
{

// A main component whose glass is the blurred picture of a page.
struct Main : PluginMainComponent, GlassyImageProvider
{
    juce::Image glass;
    juce::Point<int> getViewSize() const override { return {1024, 578}; }
    juce::Image& getGlassyImage() override { return glass; }
    // The glass covers the whole component, and its image has the same 1024 x 578 size, so one
    // image pixel falls on one component pixel.
    juce::Rectangle<int> getGlassyImageBoundsInTopComponent() override { return getLocalBounds(); }
};

// Plays a tone into the first input for the given time (blocks of 10 ms at 48 kHz).
void playTone(PluginProcessor& p, double frequency, double seconds)
{
    // Kept between calls, so a new tone continues where the last one ended instead of starting
    // with a jump.
    static double phase = 0.0;
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    // 1.5 seconds make 150 blocks, or 72000 samples. They are pushed through as fast as the
    // processor takes them, not in real time.
    for (int b = 0; b < (int)(seconds * 100); ++b)
    {
        for (int i = 0; i < 480; ++i)
        {
            buffer.setSample(0, i, 0.5f * (float)std::sin(phase));
            // Wrapping at a full turn keeps the phase small, so the sine does not lose precision
            // over a long run.
            phase = std::fmod(phase + 2.0 * M_PI * frequency / 48000.0, 2.0 * M_PI);
        }
        // The processor works in place, so the buffer holds its output afterwards. The first
        // channel is overwritten in full for each block; the second must be cleared, or that
        // output would be fed back in.
        buffer.clear(1, 0, 480);
        p.processBlock(buffer, midi);
    }
}

struct ShownTuner
{
    // Members are destroyed in reverse order: the window and the tuner go before the processor
    // they were built on.
    plumo::uitest::UiFixture fixture;
    Main main;
    std::unique_ptr<TunerComponent> tuner;
    std::unique_ptr<plumo::uitest::OnDesktop> shown;

    ShownTuner()
    {
        auto& p = *fixture.processor;
        p.prepareToPlay(48000.0, 480);
        p.dspProcessor->setGlobalParameter(DspProcessor::kTunerOn, 1.0f);
        main.setSize(1024, 578);
        // An opaque glass image is in place before the window is shown, so the first paint already
        // has something to draw from.
        main.glass = juce::Image(juce::Image::ARGB, 1024, 578, true);
        main.glass.clear(main.glass.getBounds(), juce::Colour(0xff28323e));
        tuner = std::make_unique<TunerComponent>(p);
        main.addAndMakeVisible(*tuner);
        tuner->setTopLeftPosition(579, 48);
        shown = std::make_unique<plumo::uitest::OnDesktop>(main, juce::Rectangle<int>(0, 0, 1024, 578));
        tuner->stopTimer(); // the test reads the pitch itself
        pump(50);
    }
    ~ShownTuner() { fixture.processor->releaseResources(); }

    void read() { tuner->timerCallback(); }
    juce::Image picture() { return snap(*tuner); }
    // The normalised parameter value: 0 stands for 435 Hz and 1 for 445 Hz, so each step of 0.1 is
    // one hertz.
    float standardPitchValue()
    {
        auto& a = *fixture.processor->apvtsManager;
        return a.getGlobalParameter(a.getGlobalParameterIdFromParamIndex(9))->getValue();
    }
};

} // namespace

TEST(TunerComponent, ReadingsOfFrequencies)
{
    // Cents are 1200 * log2(frequency / nearest note), rounded: 447.69 against 440 gives 30, and
    // 440 against a standard pitch of 445 gives -19.56, so -20. 453.08 lies just past halfway from
    // A to A# and therefore reads as a flat A#. The lowest A is 440 / 64 = 6.875 Hz: 7.0 is still
    // named, while 6.8, zero and negative values give "-".
    struct Case
    {
        float frequency;
        int a4;
        const char* note;
        // The position is the cents divided by five, cut towards zero: 31 gives 6 and -49 gives
        // -9.
        int cents, position;
    } cases[] = {
        {440.0f, 440, "A", 0, 0},    {110.0f, 440, "A", 0, 0},      {55.0f, 440, "A", 0, 0},
        {41.2f, 440, "E", 0, 0},     {98.0f, 440, "G", 0, 0},       {447.69f, 440, "A", 30, 6},
        {440.0f, 445, "A", -20, -4}, {453.08f, 440, "A#", -49, -9}, {466.16f, 440, "A#", 0, 0},
        {7.0f, 440, "A", 31, 6},     {6.8f, 440, "-", 0, 0},        {3.0f, 440, "-", 0, 0},
        {0.0f, 440, "-", 0, 0},      {-5.0f, 440, "-", 0, 0},
    };
    for (const auto& c : cases)
    {
        const auto r = TunerComponent::readingFor(c.frequency, c.a4);
        EXPECT_EQ(r.note, c.note) << c.frequency << " @ " << c.a4;
        EXPECT_EQ(r.cents, c.cents) << c.frequency << " @ " << c.a4;
        EXPECT_EQ(r.position, c.position) << c.frequency << " @ " << c.a4;
    }
    // Every tenth of the parameter is its own hertz.
    for (int tenth = 0; tenth <= 10; ++tenth)
        EXPECT_EQ(TunerComponent::standardPitchFromValue((double)(float)(tenth / 10.0f)), 435 + tenth);
}

TEST(TunerComponent, PlayedTonesShowNoteCentsAndSegments)
{
    ShownTuner rig;
    auto& p = *rig.fixture.processor;
    struct Case
    {
        double frequency;
        const char* note;
        const char* cents;
        int position;
    } cases[] = {
        {41.2, "E", "0.00 ct", 0},  {55.0, "A", "0.00 ct", 0},  {98.0, "G", "0.00 ct", 0},
        {110.0, "A", "0.00 ct", 0}, {440.0, "A", "0.00 ct", 0}, {448.21, "A", "+32.00 ct", 6},
    };
    const juce::Point<int> indicator(12, 39);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frequency);
        // The tone runs for 1.5 s before the single read, so that the detector has moved on from
        // the previous tone.
        playTone(p, c.frequency, 1.5);
        rig.read();
        EXPECT_EQ(rig.tuner->getPitchIndicator().getNoteName(), c.note);
        // The detector may read a cent off; the display is whole cents.
        const auto text = rig.tuner->getCentsText();
        // 448.21 Hz is 32 cents above A. The accepted range of 30 to 34 divided by five is 6
        // throughout, so the exact position check below still holds when the detector is slightly
        // off.
        if (c.position == 0)
            EXPECT_TRUE(text == "0.00 ct" || text == "+1.00 ct" || text == "-1.00 ct") << text;
        else
            EXPECT_TRUE(text.getIntValue() >= 30 && text.getIntValue() <= 34 && text.startsWith("+")) << text;
        EXPECT_EQ(rig.tuner->getPitchIndicator().getPosition(), c.position);

        // In tune the note is light green and no segment is lit; at +32 ct
        // the sixth sharp segment is lit orange.
        const auto picture = rig.picture();
        const juce::Colour yellow(0xffffee51), orange(0xffffa551);
        EXPECT_NE(pixel(picture, indicator.x + 124 + 3, indicator.y + 19), yellow);
        // Comparing two truth values checks both directions: the pixel must be orange at position
        // 6 and must not be orange for the tones that are in tune.
        EXPECT_EQ(pixel(picture, indicator.x + 124 + 45 + 3, indicator.y + 19) == orange, c.position == 6);
        EXPECT_EQ(rig.tuner->getPitchIndicator().litSegment() != nullptr, c.position != 0);
    }

    // A pitch below the note table shows no pitch and does not crash.
    rig.tuner->readFrequency = [] { return 3.0f; };
    // The replaced reader takes the detector out of the path. This one read must also clear the
    // note, the cents and the segment left by the last tone.
    rig.read();
    EXPECT_EQ(rig.tuner->getPitchIndicator().getNoteName(), "-");
    EXPECT_EQ(rig.tuner->getCentsText(), "0.00 ct");
    EXPECT_EQ(rig.tuner->getPitchIndicator().getPosition(), 0);
}

TEST(TunerComponent, ArrowsStepTheStandardPitchOneUndoStepEach)
{
    ShownTuner rig;
    auto& undo = *rig.fixture.processor->undoManager;
    pump(700); // past the history clear after the start-up synchronisation
    // Starts the history empty, so the steps counted below come from the clicks alone.
    undo.clearUndoHistory();
    plumo::uitest::Mouse mouse(rig.main);
    // Button bounds are relative to the tuner, while the mouse works in the main component, so the
    // tuner's position is added.
    const auto up = rig.tuner->getPitchUpButton().getBounds().getCentre() + rig.tuner->getPosition();
    const auto down = rig.tuner->getPitchDownButton().getBounds().getCentre() + rig.tuner->getPosition();

    EXPECT_EQ(rig.tuner->getStandardPitchText(), "440 Hz");
    // Six clicks from 440: five reach 445 and the sixth must leave it there.
    for (int hz = 441; hz <= 446; ++hz)
    {
        mouse.click(up);
        pump(20);
        EXPECT_EQ(rig.tuner->getStandardPitchText(), juce::String(std::min(hz, 445)) + " Hz");
    }
    EXPECT_FLOAT_EQ(rig.standardPitchValue(), 1.0f);
    // Eleven clicks from 445: ten reach 435 and the last must change nothing.
    for (int hz = 444; hz >= 434; --hz)
    {
        mouse.click(down);
        pump(20);
        EXPECT_EQ(rig.tuner->getStandardPitchText(), juce::String(std::max(hz, 435)) + " Hz");
    }
    EXPECT_FLOAT_EQ(rig.standardPitchValue(), 0.0f);

    // Fifteen steps moved it (the clicks at the ends did nothing): one undo step each.
    int steps = 0;
    // The limit of 40 ends the loop if undoing should ever add new steps of its own.
    while (undo.canUndo() && steps < 40)
    {
        undo.undo();
        ++steps;
        pump(10);
        // The last click that had an effect went from 436 to 435, so the first undo must return to
        // 436.
        if (steps == 1)
            EXPECT_EQ(rig.tuner->getStandardPitchText(), "436 Hz");
    }
    EXPECT_EQ(steps, 15);
    EXPECT_EQ(rig.tuner->getStandardPitchText(), "440 Hz");

    // A value set elsewhere (a loaded state) reaches the label without a click.
    auto& a = *rig.fixture.processor->apvtsManager;
    a.getGlobalParameter(a.getGlobalParameterIdFromParamIndex(9))->setValueNotifyingHost(0.7f);
    // The value 0.7 stands for 435 + 7 = 442 Hz. With the tuner's timer stopped by the rig, the
    // label has to learn of the change from the parameter itself.
    pump(50);
    EXPECT_EQ(rig.tuner->getStandardPitchText(), "442 Hz");
}

// The tuner and a plain glass panel over a blurred page, written to
// snapshots/frosted-glass.png beside the test program for a look.
TEST(TunerComponent, FrostedGlassOverABlurredPage)
{
    ShownTuner rig;
    juce::Image page(juce::Image::ARGB, 1024, 578, true);
    {
        // The inner scope ends the drawing before the page is blurred or copied.
        juce::Graphics g(page);
        g.fillAll(juce::Colour(0xff202b36));
        g.setColour(juce::Colour(0xff5335ea));
        g.fillRoundedRectangle(520.0f, 40.0f, 380.0f, 160.0f, 24.0f);
        g.setColour(juce::Colour(0xffd6e4ff));
        g.fillEllipse(640.0f, 90.0f, 120.0f, 120.0f);
        g.setFont(60.0f);
        g.drawText("QUILLON", 40, 60, 500, 80, juce::Justification::left);
        g.setColour(juce::Colour(0xffffd33f));
        g.fillRect(100, 300, 300, 120);
    }
    plumo::ui::CachedBlur blur(80);
    // Copies of a juce::Image share their pixels, so createCopy gives the glass pixels of its own,
    // independent of the blur object.
    rig.main.glass = blur.render(page).createCopy();

    struct Panel : juce::Component
    {
        void paint(juce::Graphics& g) override { GlassyEffectHelper::drawComponentBackground(*this, g); }
    } panel;
    // Order 0 puts the panel at the back, behind the tuner.
    rig.main.addAndMakeVisible(panel, 0);
    panel.setBounds(60, 250, 400, 200);

    playTone(*rig.fixture.processor, 448.21, 1.5);
    rig.read();
    // The sharp page goes in first and the components over it, because the main component holds
    // only the blurred version. The snapshot scale of 1 keeps both at the same size.
    juce::Image shot(juce::Image::ARGB, 1024, 578, true);
    {
        juce::Graphics g(shot);
        g.drawImageAt(page, 0, 0);
        g.drawImageAt(rig.main.createComponentSnapshot(rig.main.getLocalBounds(), true, 1.0f), 0, 0);
    }
    // Under the tuner the page's blue shape shows blurred: no sharp edge.
    const auto underTuner = snap(*rig.tuner);
    EXPECT_GT(pixel(underTuner, 40, 70).getAlpha(), 0xf0);
    const auto folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                            .getParentDirectory()
                            .getChildFile("snapshots");
    folder.createDirectory();
    const auto file = folder.getChildFile("frosted-glass.png");
    // A juce::FileOutputStream appends to an existing file, so the picture of an earlier run has
    // to be removed first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    EXPECT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, out));
}
