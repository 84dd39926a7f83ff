/*
 * Checks how the shared multilingual font is built, what it draws and which user texts switch to
 * it. Fonts are compared by typeface pointer, so a match means one shared face object whatever the
 * height. Drawing is judged by rendering a single character offscreen and comparing pixels. The
 * provider's face is state shared between the tests: the first one releases it, and the next
 * request builds it again.
 */
#include "kit/UiKit.h"
#include "ui/foundation/FontProvider.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/foundation/UserTextFont.h"

#include <gtest/gtest.h>

#include <thread>

using plumo::juce_plugin_template::FontProvider;

namespace {

juce::Image render(const juce::String& text, const juce::Font& font)
{
    juce::Image image(juce::Image::ARGB, 64, 40, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.setFont(font);
    g.drawText(text, image.getBounds(), juce::Justification::centred, false);
    return image;
}

// Walks the size of a only, so both images must be equally large; render() makes each one 64 x 40.
bool samePixels(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

// The default look must already be a PlumoLookAndFeel, as the face is read from it.
juce::Font roboto(float height)
{
    auto* look = dynamic_cast<plumo::ui::PlumoLookAndFeel*>(&juce::LookAndFeel::getDefaultLookAndFeel());
    return juce::Font(look->regularTypeface).withHeight(height);
}

} // namespace

TEST(MultilingualFont, BuiltOnceAndSharedAtAnyHeight)
{
    const auto a = FontProvider::retrieveMultilingualFont(12.0f);
    const auto b = FontProvider::retrieveMultilingualFont(18.0f);
    EXPECT_EQ(a.getTypefacePtr(), b.getTypefacePtr());
    EXPECT_FLOAT_EQ(a.getHeight(), 12.0f);
    EXPECT_FLOAT_EQ(b.getHeight(), 18.0f);
    EXPECT_EQ(a.getTypefacePtr()->getName(), "Noto Sans CJK JP");

    // From several threads at once: still one typeface.
    std::vector<juce::Typeface::Ptr> seen(4);
    {
        // All four slots exist before a thread starts and each thread writes only its own, so no
        // lock is needed; the joins come before the slots are read.
        std::vector<std::thread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = FontProvider::retrieveMultilingualFont(10.0f + (float) i).getTypefacePtr(); });
        for (auto& t : threads)
            t.join();
    }
    for (auto& face : seen)
        EXPECT_EQ(face, a.getTypefacePtr());

    // Released by the editor, built again on the next request.
    FontProvider::release();
    // The font a still holds the old typeface, so its address cannot be reused and a different
    // pointer proves a new build.
    const auto c = FontProvider::retrieveMultilingualFont(12.0f);
    EXPECT_NE(c.getTypefacePtr(), nullptr);
    EXPECT_NE(c.getTypefacePtr(), a.getTypefacePtr());
}

TEST(MultilingualFont, JapaneseLeavesInkNotBoxes)
{
    // Two different kanji: the multilingual face draws two different shapes;
    // Roboto draws the same missing-glyph box for both.
    const auto cjk = FontProvider::retrieveMultilingualFont(28.0f);
    const auto first = render(juce::String::fromUTF8("\xe9\x9f\xb3"), cjk);  // sound
    const auto second = render(juce::String::fromUTF8("\xe6\xa5\xbd"), cjk); // music
    // Enough ink in both rules out a blank image passing as a different shape.
    EXPECT_GT(plumo::uitest::inkedPixels(first), 60);
    EXPECT_GT(plumo::uitest::inkedPixels(second), 60);
    EXPECT_FALSE(samePixels(first, second));

    const auto boxFirst = render(juce::String::fromUTF8("\xe9\x9f\xb3"), roboto(28.0f));
    const auto boxSecond = render(juce::String::fromUTF8("\xe6\xa5\xbd"), roboto(28.0f));
    EXPECT_TRUE(samePixels(boxFirst, boxSecond));
}

TEST(MultilingualFont, UserTextGetsTheFaceThatHasItsLetters)
{
    const auto preferred = roboto(14.0f);
    struct Case
    {
        const char* utf8;
        bool multilingual;
    } cases[] = {
        { "Slap Bass", false },
        { "", false },
        { "Caf\xc3\xa9 \xe2\x80\x93 na\xc3\xafve", false },             // Latin with accents and a dash
        { "\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9", true },                // katakana "bass"
        { "Bass \xe9\x9f\xb3\xe8\x89\xb2", true },                       // mixed
        { "Fuzz\xe2\x80\x83Lead", false },                               // a wide space only
    };
    for (const auto& c : cases)
    {
        const auto text = juce::String::fromUTF8(c.utf8);
        const auto font = plumo::ui::fontForUserText(text, preferred);
        // A changed pointer means the multilingual face was chosen. Japanese letters after a Latin
        // word switch the whole text; an empty text keeps the preferred face.
        EXPECT_EQ(font.getTypefacePtr() != preferred.getTypefacePtr(), c.multilingual) << c.utf8;
        EXPECT_FLOAT_EQ(font.getHeight(), 14.0f) << c.utf8;
    }
}
