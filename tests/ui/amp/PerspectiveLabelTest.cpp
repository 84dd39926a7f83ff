/*
 * Checks the label that draws a cabinet name in perspective, from file path to painted pixels. A
 * path is reduced to a name, showName() renders the name into an image only if it changed, warp()
 * distorts that image using interpolateChannel() style sampling, and painting places it in the
 * component. The helpers for each stage are static and tested alone on small images with known
 * contents; the last test covers the drawn result.
 */
#include "kit/UiKit.h"
#include "ui/amp/PerspectiveLabel.h"

#include <gtest/gtest.h>

using plumo::quillon_plugin::ui::PerspectiveLabel;

TEST(PerspectiveLabel, NameIsTheFileNameWithoutItsLastExtension)
{
    // The name runs from the last slash to the last dot after it, so inner dots survive:
    // "cab.v2.final.aiff" becomes "cab.v2.final".
    const std::pair<const char*, const char*> cases[] = {
        { "Music/IR/My Cab.wav", "My Cab" },
        { "/home/me/cab.v2.final.aiff", "cab.v2.final" },
        { "Music/IR/noextension", "noextension" },
        { "plain.wav", "plain" },
        { "", "" },
    };
    for (auto [path, name] : cases)
        EXPECT_EQ(PerspectiveLabel::nameFromPath(path), juce::String(name)) << path;
}

TEST(PerspectiveLabel, RendersOnlyWhenTheNameChanges)
{
    PerspectiveLabel label;
    EXPECT_FALSE(label.showName("")); // nothing to draw at the start
    EXPECT_FALSE(label.getWarpedImage().isValid());
    EXPECT_TRUE(label.showName(PerspectiveLabel::nameFromPath("A/My Cab.wav")));
    // Copying a juce::Image shares its pixels instead of duplicating them.
    const auto first = label.getWarpedImage();
    ASSERT_TRUE(first.isValid());
    EXPECT_GT(plumo::uitest::inkedPixels(first), 200);
    // The same file name from another folder renders nothing again.
    EXPECT_FALSE(label.showName(PerspectiveLabel::nameFromPath("B/C/My Cab.flac")));
    // Image equality compares the shared pixel data, not the colours, so this proves that no new
    // image was made.
    EXPECT_TRUE(label.getWarpedImage() == first);
}

TEST(PerspectiveLabel, WarpSizesFollowTheTextWidth)
{
    const struct
    {
        // Both inputs are 40 high. The result is a little narrower than the text and grows taller
        // with its width: 55 for 110, 68 for 200.
        int textWidth, width, height;
    } cases[] = { { 110, 102, 55 }, { 200, 191, 68 } };
    for (auto c : cases)
    {
        juce::Image text(juce::Image::ARGB, c.textWidth, 40, true);
        const auto warped = PerspectiveLabel::warp(text);
        EXPECT_EQ(warped.getWidth(), c.width) << c.textWidth;
        EXPECT_EQ(warped.getHeight(), c.height) << c.textWidth;
    }
}

TEST(PerspectiveLabel, WarpKeepsTheTextOpaqueAndTiltsItsRightEndUp)
{
    juce::Image text(juce::Image::ARGB, 110, 40, true);
    text.clear({ 4, 4, 102, 30 }, juce::Colours::white);
    const auto warped = PerspectiveLabel::warp(text);
    // Finds the first row from the top that is more than half opaque in a column, which skips soft
    // edges; -1 means there is none.
    auto topInk = [&](int x) {
        for (int y = 0; y < warped.getHeight(); ++y)
            if (warped.getPixelAt(x, y).getAlpha() > 128)
                return y;
        return -1;
    };
    const int left = topInk(10), right = topInk(90);
    ASSERT_GE(left, 0);
    // Needed before the comparison, since a missing right edge (-1) would pass as being higher up.
    ASSERT_GE(right, 0);
    // y grows downwards, so the smaller value is the higher edge.
    EXPECT_LT(right, left - 8);
    EXPECT_EQ(warped.getPixelAt(50, topInk(50) + 5), juce::Colours::white);
}

TEST(PerspectiveLabel, BicubicSampleIsExactOnPixelsAndClampedOutside)
{
    // Red is 0, 60, 120, 180 by column and green 0, 100, 200 by row, so each expected value tells
    // which pixel was read. Full alpha keeps the colours exact in a premultiplied image.
    juce::Image image(juce::Image::ARGB, 4, 3, true);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelAt(x, y, juce::Colour((juce::uint8) (x * 60), (juce::uint8) (y * 100), 7, (juce::uint8) 255));
    EXPECT_EQ(PerspectiveLabel::interpolateChannel(image, 0, 2.0f, 1.0f), 120.0f);
    EXPECT_EQ(PerspectiveLabel::interpolateChannel(image, 1, 2.0f, 1.0f), 100.0f);
    EXPECT_EQ(PerspectiveLabel::interpolateChannel(image, 2, 3.0f, 2.0f), 7.0f);
    EXPECT_EQ(PerspectiveLabel::interpolateChannel(image, 3, 1.0f, 1.0f), 255.0f);
    // Beyond the edges: the nearest edge pixel.
    EXPECT_EQ(PerspectiveLabel::interpolateChannel(image, 0, -5.0f, 1.0f), 0.0f);
    EXPECT_EQ(PerspectiveLabel::interpolateChannel(image, 0, 9.0f, 1.0f), 180.0f);
    EXPECT_EQ(PerspectiveLabel::interpolateChannel(image, 1, 1.0f, 7.0f), 200.0f);
    // Between pixels of a linear ramp the cubic stays on the ramp.
    EXPECT_NEAR(PerspectiveLabel::interpolateChannel(image, 0, 1.5f, 1.0f), 90.0f, 1.0f);
}

TEST(PerspectiveLabel, DrawsAtReducedScaleWithItsBottomAtThirty)
{
    PerspectiveLabel label;
    label.setBounds(0, 0, 600, 148);
    label.showName("Long Cabinet Name");
    const auto image = plumo::uitest::snap(label);
    // Rows are scanned downwards, so the last hit is the lowest inked row. An empty picture leaves
    // -1 and fails the lower limit of 22.
    int bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                bottom = y;
    EXPECT_LE(bottom, 30);
    EXPECT_GE(bottom, 22);
}
