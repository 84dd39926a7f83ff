/*
 * Checks the text fields used for editing values: where arrow keys go, how the rounded field looks
 * when enabled and disabled, and when a label draws its line and text. The key test needs a window
 * on the desktop for keyboard focus. The others paint a control into an image and compare alpha
 * values at chosen pixels.
 */
#include "foundation/KnobTestSupport.h"
#include "ui/foundation/controls/ValueTextEditors.h"
#include "ui/foundation/PlumoLookAndFeel.h"

#include <gtest/gtest.h>

using namespace plumo::quillon_plugin::ui;
using namespace plumo::uitest;

TEST(TextEditorArrowTrackable, ArrowsWithAnyModifierReachTheCallbacks)
{
    TextEditorArrowTrackable editor;
    OnDesktop shown(editor, { 100, 100, 120, 24 });
    editor.setText("12.34");
    editor.grabKeyboardFocus();
    pump(20);

    // Without callbacks the arrows are the framework's: Up goes to the start.
    editor.setCaretPosition(5);
    EXPECT_TRUE(pressKey(editor, juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_EQ(editor.getCaretPosition(), 0);

    int ups = 0, downs = 0;
    editor.onUpArrowKey = [&] { ++ups; };
    editor.onDownArrowKey = [&] { ++downs; };
    // No modifier, one, and two together: three rounds, hence three calls of each callback.
    for (auto mods : { juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::shiftModifier),
                       juce::ModifierKeys(juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier) })
    {
        EXPECT_TRUE(pressKey(editor, juce::KeyPress(juce::KeyPress::upKey, mods, 0)));
        EXPECT_TRUE(pressKey(editor, juce::KeyPress(juce::KeyPress::downKey, mods, 0)));
    }
    EXPECT_EQ(ups, 3);
    EXPECT_EQ(downs, 3);
    // The caret is still at the start from the first Up key. Had the framework also handled Down,
    // it would have moved to the end.
    EXPECT_EQ(editor.getCaretPosition(), 0);
    EXPECT_EQ(editor.getText(), "12.34");
}

TEST(QuillonTextEditor, PillEnabledAndDisabled)
{
    struct Case
    {
        bool enabled;
        juce::Colour fill, outline;
    } cases[] = { { true, juce::Colour(0x0fffffff), juce::Colour(0x14ffffff) },
                  { false, juce::Colour(0x08777777), juce::Colour(0x0a777777) } };
    for (const auto& c : cases)
    {
        QuillonTextEditor editor;
        editor.setBounds(0, 0, 60, 28);
        editor.setEnabled(c.enabled);
        const auto image = paintedAlone(editor);
        // Inside the pill, on its top edge, and outside above it.
        EXPECT_NEAR(image.getPixelAt(30, 14).getAlpha(), c.fill.getAlpha(), 1) << c.enabled;
        // On the edge the outline lies over the fill, so their alphas combine: 15 and 20 give
        // about 34 for the enabled field.
        EXPECT_NEAR(image.getPixelAt(30, 2).getAlpha(), c.fill.overlaidWith(c.outline).getAlpha(), 2) << c.enabled;
        EXPECT_EQ(image.getPixelAt(30, 1).getAlpha(), 0) << c.enabled;
        // At alpha 8 the stored red is only about 4, which reads back as roughly 127 instead of
        // 119, hence the wide tolerance.
        if (!c.enabled)
            EXPECT_NEAR(image.getPixelAt(30, 14).getRed(), 0x77, 12);
    }
}

TEST(AnnotationLabel, CaptionWithBottomLineOnlyWhenWideEnough)
{
    // Declared before the labels so that it outlives them; each label also lets go of it before it
    // is destroyed.
    plumo::ui::PlumoLookAndFeel look;
    // Widths 1 and 2 must stay without a line, and 3 is the first that gets one.
    for (int width : { 1, 2, 3, 60 })
    {
        AnnotationLabel label;
        label.setLookAndFeel(&look);
        label.setBounds(0, 0, width, 20);
        const auto image = paintedAlone(label);
        const auto line = image.getPixelAt(width / 2, 19);
        if (width > 2)
            EXPECT_EQ(line.getAlpha(), 0x0d) << width;
        else
            EXPECT_EQ(line.getAlpha(), 0) << width;
        label.setLookAndFeel(nullptr);
    }

    // The text is drawn, dimmed when disabled, and left to the editor while
    // the label is being edited.
    AnnotationLabel label;
    label.setLookAndFeel(&look);
    label.setBounds(0, 0, 80, 20);
    label.setText("Tuner", juce::dontSendNotification);
    label.setColour(juce::Label::textColourId, juce::Colours::white);
    // Takes the strongest alpha, since the soft edges of letters vary while their core shows the
    // real opacity. Row 19 is left out because the bottom line is drawn there.
    auto textInk = [&] {
        const auto image = paintedAlone(label);
        int strongest = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 80; ++x)
                strongest = std::max(strongest, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return strongest;
    };
    EXPECT_GT(textInk(), 200);
    label.setEnabled(false);
    // Disabled text has half opacity: 255 / 2 is about 128.
    EXPECT_NEAR(textInk(), 128, 4);
    label.setEnabled(true);
    label.setEditable(true);
    label.showEditor();
    ASSERT_TRUE(label.isBeingEdited());
    EXPECT_EQ(textInk(), 0);
    // Passing true discards what the editor holds, and closes it before the look is taken away.
    label.hideEditor(true);
    label.setLookAndFeel(nullptr);
}
