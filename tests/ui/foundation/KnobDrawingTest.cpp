/*
 * Draws knobs offscreen in known states and compares single pixels, ring pixels and text colours
 * with the expected ones. Each drawing test builds its own DrawnKnob, whose parameter starts at
 * the wanted value, and reads the image that its draw() returns. The pixel positions hold only for
 * the box sizes that knobBox() gives. The last test draws nothing: it checks the static geometry
 * and caret functions, whose value fields are also the areas where the drawing tests look for
 * text.
 */
#include "foundation/KnobTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using plumo::quillon_plugin::ui::Knob;
using plumo::quillon_plugin::ui::UnmanagedKnob;
using namespace plumo::uitest;

namespace {

using K = UnmanagedKnob;

// Compares channel by channel, alpha included, so a right colour at the wrong opacity fails. The
// channel values are widened to int before the subtraction, so a negative difference does not
// wrap.
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

::testing::AssertionResult colourIs(juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " instead of "
                                         << expected.toDisplayString(true);
}

// A knob drawn alone (no window, no children) under the product's look.
struct DrawnKnob
{
    // The order of the members matters: the knob refers to the parameter and the undo manager in
    // host, so it is declared last and destroyed first.
    plumo::ui::PlumoLookAndFeel look;
    ParameterHost host;
    juce::AudioParameterFloat& parameter;
    Knob knob;

    // The value goes in as the parameter's default, so the knob starts there without a change
    // being sent.
    DrawnKnob(K::SizeMode mode, juce::NormalisableRange<float> range, float value, const juce::String& label = "GAIN")
        : parameter(host.add("p", range, value, [](float v, int) { return juce::String(v, 2); })),
          knob(mode, parameter, label, host.undoManager)
    {
        knob.setLookAndFeel(&look);
        knob.setBounds(knobBox(mode));
    }
    ~DrawnKnob() { knob.setLookAndFeel(nullptr); }

    // The knob's own drawing, without its children (an open editor).
    juce::Image draw() { return paintedAlone(knob); }
};

// The most opaque pixel in an area: the colour text or a line was drawn in.
juce::Colour strongest(const juce::Image& image, juce::Rectangle<int> area)
{
    // Antialiased edges have less alpha than the inside of a stroke, so the highest alpha gives
    // the colour as it was set. On a tie the first pixel wins, and an empty area gives transparent
    // black.
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt(x, y);
    return best;
}

// Pixels of the value ring (radius 22..24 around the arc centre) in a colour.
int ringPixels(const juce::Image& image, juce::Colour colour)
{
    int n = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 16; x < 64; ++x)
        {
            // Distance from the pixel's middle to the arc centre (40, 24). The pixel (17, 24) is
            // 22.5 left and 0.5 down, so r is about 22.51 and it counts. The limits 22.2 and 23.8
            // leave out the blended pixels at the ring's edges.
            const float r = std::hypot(static_cast<float>(x) + 0.5f - 40.0f, static_cast<float>(y) + 0.5f - 24.0f);
            if (r > 22.2f && r < 23.8f && near(image.getPixelAt(x, y), colour, 6))
                ++n;
        }
    return n;
}

} // namespace

TEST(KnobDrawing, EveryLayoutDrawsItsCapAndTurnsItsPointer)
{
    struct Case
    {
        K::SizeMode mode;
        juce::Point<int> pointer; // a pixel on the pointer when it points up
        juce::Colour pointerColour;
        float coverage = 1.0f; // one-pixel pointers on a half-pixel centre straddle two pixels
    } cases[] = {
        { K::ampSlate, { 40, 14 }, juce::Colour(0xffceddf0) },
        { K::ampLightBlue, { 40, 14 }, juce::Colour(0xff2e3540) },
        { K::ampDarkDotted, { 40, 14 }, juce::Colour(0xffceddf0) },
        { K::ampLightDotted, { 40, 14 }, juce::Colour(0xff32373e) },
        { K::ampDarkGrey, { 40, 14 }, juce::Colour(0xffffffff) },
        { K::ampSilver, { 40, 14 }, juce::Colour(0xff383b3d) },
        { K::pedalBlack, { 35, 18 }, juce::Colour(0xe6ffffff) },
        { K::pedalBlackGlow, { 35, 18 }, juce::Colour(0xe6ffffff) },
        { K::pedalSmall, { 26, 17 }, juce::Colour(0xe6ffffff) },
        { K::pedalGrey, { 35, 19 }, juce::Colour(0xe6ffffff) },
        { K::header, { 55, 8 }, juce::Colour(0xe6ffffff), 0.5f },
        { K::ampSlatePlain, { 40, 14 }, juce::Colour(0xffceddf0) },
        { K::ampSilverPlain, { 40, 14 }, juce::Colour(0xff383b3d) },
        { K::ampLightDottedPlain, { 40, 14 }, juce::Colour(0xff32373e) },
        { K::miniature, { 18, 12 }, juce::Colour(0xcc171717), 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("size " + juce::String(static_cast<int>(c.mode)));
        DrawnKnob up(c.mode, { 0.0f, 1.0f }, 0.5f);
        DrawnKnob low(c.mode, { 0.0f, 1.0f }, 0.0f);
        const auto upImage = up.draw();
        const auto lowImage = low.draw();

        // The pointer stands straight up at mid-range, and is gone from
        // there at the bottom of the range.
        const auto seen = upImage.getPixelAt(c.pointer.x, c.pointer.y);
        const auto under = lowImage.getPixelAt(c.pointer.x, c.pointer.y);
        // The low image shows what lies beneath the pointer, so the expected colour is the pointer
        // blended over it. For the header, alpha 0xe6 (230) at coverage 0.5 becomes about 115.
        EXPECT_TRUE(colourIs(seen, under.overlaidWith(c.pointerColour.withMultipliedAlpha(c.coverage)), 8));
        // Needed as well: an opaque pointer that never turned would be in both images and pass the
        // check above.
        EXPECT_FALSE(near(seen, under, 8));

        // A cap of opaque pixels (the header knob has a translucent ring).
        const int level = c.mode == K::header ? 0xc0 : 0xff;
        int opaque = 0;
        for (int y = 0; y < upImage.getHeight(); ++y)
            for (int x = 0; x < upImage.getWidth(); ++x)
                opaque += upImage.getPixelAt(x, y).getAlpha() >= level ? 1 : 0;
        EXPECT_GT(opaque, c.mode == K::header ? 40 : 150);

        // Arcs on the four amplifier layouts that have them.
        const bool arcs = c.mode == K::ampSlate || c.mode == K::ampLightBlue || c.mode == K::ampDarkGrey
                          || c.mode == K::ampSilver;
        DrawnKnob high(c.mode, { 0.0f, 1.0f }, 1.0f);
        // The pixel at 9 o'clock on the ring goes from track to value colour between the two ends
        // of the range, but only where arcs are drawn. The header's box is 24 high, so y 24 is
        // outside it and reads as transparent in both images.
        EXPECT_EQ(!near(lowImage.getPixelAt(17, 24), high.draw().getPixelAt(17, 24), 8), arcs);
    }
}

TEST(KnobDrawing, ValueArcRunsFromTheRangesOrigin)
{
    const juce::Colour track(0x3aceddf0), value(0xffffffff);
    struct Case
    {
        // The value 15000 is about 0.75 of the way through 20..20000, so the arc from the start
        // passes 9 o'clock but stops short of 3 o'clock. The value -35 is the middle of -60..-10,
        // so an arc from the top end fills the right half only.
        juce::NormalisableRange<float> range;
        float v;
        bool leftIsValue, rightIsValue; // the ring at 9 and at 3 o'clock
        bool anyValue;
    } cases[] = {
        { { -1.0f, 1.0f }, 0.0f, false, false, false }, // bipolar centre: no value arc at all
        { { -1.0f, 1.0f }, -1.0f, true, false, true },
        { { -1.0f, 1.0f }, 1.0f, false, true, true },
        { { 20.0f, 20000.0f }, 15000.0f, true, false, true }, // from the range's start
        { { -60.0f, -10.0f }, -35.0f, false, true, true },    // from the top end
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.range.start) + ".." + juce::String(c.range.end) + " at " + juce::String(c.v));
        DrawnKnob k(K::ampSlate, c.range, c.v);
        const auto image = k.draw();
        EXPECT_TRUE(colourIs(image.getPixelAt(17, 24), c.leftIsValue ? value : track, 6));
        EXPECT_TRUE(colourIs(image.getPixelAt(62, 24), c.rightIsValue ? value : track, 6));
        // Searches the whole ring, as the two pixels above would miss a stray dot at the top when
        // the arc has no length.
        EXPECT_EQ(ringPixels(image, value) > 0, c.anyValue);
    }

    // The bipolar centre points straight up.
    DrawnKnob centre(K::ampSlate, { -1.0f, 1.0f }, 0.0f);
    const auto image = centre.draw();
    // Two pixels on one vertical line, 13 and 6 above the centre; a tilted pointer would miss at
    // least one.
    EXPECT_TRUE(colourIs(image.getPixelAt(40, 11), juce::Colour(0xffceddf0), 4));
    EXPECT_TRUE(colourIs(image.getPixelAt(40, 18), juce::Colour(0xffceddf0), 4));
}

TEST(KnobDrawing, DisabledLookDimsPointerArcsAndTextAndTheAmplifierCap)
{
    // At a quarter of the range, 9 o'clock is in the value arc and 3 o'clock still on the track,
    // so one image shows both colours.
    DrawnKnob on(K::ampSlate, { 0.0f, 1.0f }, 0.25f);
    DrawnKnob off(K::ampSlate, { 0.0f, 1.0f }, 0.25f);
    off.knob.setEnabled(false);
    const auto onImage = on.draw();
    const auto offImage = off.draw();

    // The cap below the centre at 35 % (the pointer is elsewhere).
    const auto capOn = onImage.getPixelAt(40, 34);
    const auto capOff = offImage.getPixelAt(40, 34);
    // The 35 % below is taken from 255, so it means something only if the enabled cap is fully
    // opaque.
    ASSERT_EQ(capOn.getAlpha(), 255);
    EXPECT_NEAR(capOff.getAlpha(), 255 * 0.35, 3);
    // Track at 3 o'clock, value at 9 o'clock, text.
    EXPECT_TRUE(colourIs(offImage.getPixelAt(62, 24), juce::Colour(0x26777777)));
    // Alpha 0x59 is 89 of 255, the same 35 % as the cap.
    EXPECT_TRUE(colourIs(offImage.getPixelAt(17, 24), juce::Colour(0x59777777)));
    EXPECT_TRUE(colourIs(strongest(offImage, { 5, 49, 70, 13 }), juce::Colour(0x80777777), 4));
    EXPECT_TRUE(colourIs(strongest(onImage, { 5, 49, 70, 13 }), juce::Colour(0x99ffffff), 4));

    // A pedal keeps its cap; pointer and text dim.
    DrawnKnob pedalOn(K::pedalBlack, { 0.0f, 1.0f }, 0.5f);
    DrawnKnob pedalOff(K::pedalBlack, { 0.0f, 1.0f }, 0.5f);
    pedalOff.knob.setEnabled(false);
    const auto pOn = pedalOn.draw(), pOff = pedalOff.draw();
    EXPECT_EQ(pOn.getPixelAt(35, 45), pOff.getPixelAt(35, 45));
    EXPECT_FALSE(near(pOff.getPixelAt(35, 18), pOn.getPixelAt(35, 18), 8));
    // The strip ends at y 9, above the hit area that starts at y 12; opaque cap pixels inside it
    // would win over the text.
    EXPECT_TRUE(colourIs(strongest(pOff, { 2, 0, 66, 9 }), juce::Colour(0x80777777), 4));
}

TEST(KnobDrawing, PedalLabelColourAndHeaderTextUnderItsEditor)
{
    DrawnKnob plain(K::pedalBlack, { 0.0f, 1.0f }, 0.5f);
    EXPECT_TRUE(colourIs(strongest(plain.draw(), { 2, 0, 66, 9 }), juce::Colour(0xe6ffffff), 4));
    DrawnKnob coloured(K::pedalSmall, { 0.0f, 1.0f }, 0.5f);
    coloured.knob.setPedalModeLabelColour(juce::Colour(0xffbdc0c2));
    // The property keeps the colour as given, with alpha ff; the label is then drawn at e6, like
    // the plain white one.
    EXPECT_EQ(coloured.knob.getProperties()[plumo::quillon_plugin::ui::Knobs::kIdentifierPedalModeLabelColour]
                  .toString(),
              "ffbdc0c2");
    EXPECT_TRUE(colourIs(strongest(coloured.draw(), { 2, 0, 49, 9 }), juce::Colour(0xe6bdc0c2), 4));

    // The header knob hides its text while its editor is open; the others
    // keep drawing theirs under it.
    for (auto mode : { K::header, K::ampSlate })
    {
        DrawnKnob k(mode, { 0.0f, 1.0f }, 0.5f);
        const auto textArea =
            mode == K::header ? juce::Rectangle<int>(0, 0, 38, 24) : juce::Rectangle<int>(5, 49, 70, 13);
        // Proves that the text is there before the editor opens, so its absence afterwards has a
        // cause.
        EXPECT_GT(inkedPixels(k.draw().getClippedImage(textArea)), 10);
        k.knob.showEditor();
        ASSERT_NE(k.knob.getEditor(), nullptr);
        // The editor is a child and draw() leaves children out, so the ink counted here is the
        // knob's own text.
        EXPECT_EQ(inkedPixels(k.draw().getClippedImage(textArea)) > 10, mode != K::header);
    }
}

TEST(KnobLayout, HitAreaValueFieldAndEditorPerSize)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        K::SizeMode mode;
        int w, h;
        // The hit area is centred across the width: (80 - 56) / 2 = 12, and (8 - 56) / 2 = -24 on
        // the narrow knob. The amplifier field is the width less 10, held at 0. The grey pedal's
        // field is cut at the bottom: from y 55 it keeps 5 of 12 pixels at height 60, and at
        // height 50 it moves up to y 50 with none. The editor is the field plus 2 pixels above and
        // below, except for mode 15, where all three are empty.
        R hit, field, editor;
    } cases[] = {
        { K::ampSlate, 80, 85, { 12, 7, 56, 60 }, { 5, 49, 70, 13 }, { 5, 47, 70, 17 } },
        { K::ampLightDottedPlain, 81, 85, { 12, 7, 56, 60 }, { 5, 49, 71, 13 }, { 5, 47, 71, 17 } },
        { K::pedalBlack, 70, 100, { 16, 12, 38, 50 }, { 2, -1, 66, 12 }, { 2, -3, 66, 16 } },
        { K::pedalSmall, 53, 72, { 10, 3, 32, 32 }, { 2, -1, 49, 12 }, { 2, -3, 49, 16 } },
        { K::pedalGrey, 70, 100, { 16, 12, 38, 50 }, { 0, 55, 70, 12 }, { 0, 53, 70, 16 } },
        { K::pedalGrey, 70, 60, { 16, 12, 38, 50 }, { 0, 55, 70, 5 }, { 0, 53, 70, 9 } },
        { K::pedalGrey, 70, 50, { 16, 12, 38, 50 }, { 0, 50, 70, 0 }, { 0, 48, 70, 4 } },
        { K::header, 67, 24, { 0, 0, 67, 24 }, { 0, 0, 38, 24 }, { 0, -2, 38, 28 } },
        { K::miniature, 37, 37, { 2, 3, 32, 32 }, {}, { 0, -2, 0, 4 } },
        { K::ampSlate, 8, 85, { -24, 7, 56, 60 }, { 5, 49, 0, 13 }, { 5, 47, 0, 17 } }, // too narrow for a field
        { static_cast<K::SizeMode>(15), 80, 85, {}, {}, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("size " + juce::String(static_cast<int>(c.mode)) + " " + juce::String(c.w) + "x"
                     + juce::String(c.h));
        EXPECT_EQ(K::hitArea(c.mode, c.w, c.h), c.hit);
        EXPECT_EQ(K::valueField(c.mode, c.w, c.h), c.field);
        EXPECT_EQ(K::editorBounds(c.mode, c.w, c.h), c.editor);
    }
    // The pedal layouts above the cap cannot be pressed in their value field.
    for (auto mode : { K::pedalBlack, K::pedalBlackGlow })
        EXPECT_TRUE(K::hitArea(mode, 70, 100).getIntersection(K::valueField(mode, 70, 100)).isEmpty());

    struct Step
    {
        juce::String text;
        // The count is in units of the last decimal shown, chosen by the digit right of the caret.
        // In "12.34", caret 1 is before the 2, and one whole unit is 100 steps of 0.01. Caret 2,
        // before the point, counts as the tenths, and the end of the text as the last digit.
        // Without a point the count is 1 at both ends of the text.
        int caret, count;
    } steps[] = { { "12.34", 5, 1 }, { "12.34", 4, 1 },   { "12.34", 3, 10 }, { "12.34", 2, 10 },
                  { "12.34", 1, 100 }, { "12.34", 0, 1000 }, { "1200", 0, 1 },   { "1200", 4, 1 } };
    for (const auto& s : steps)
        EXPECT_EQ(K::arrowStepCount(s.text, s.caret), s.count) << s.text << " caret " << s.caret;
}
