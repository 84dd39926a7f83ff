/*
 * Handles the arrow keys of a text editor and paints two rounded text backdrops. The pill derives
 * fill and outline from one base colour, so swapping that base gives the disabled look. The
 * caption takes its colours from the label's own settings, its font and border from the
 * look-and-feel, and leaves its text out while it is being edited.
 */
#include "ui/foundation/controls/ValueTextEditors.h"

#include <algorithm>
#include <cmath>

namespace plumo::quillon_plugin::ui {

namespace {

// Scales the alpha the colour already has: at 0.06, opaque white gets 15 of 255 and the disabled
// grey, with alpha 0x80, gets 8.
juce::Colour scaledAlpha(juce::Colour colour, float factor)
{
    const auto alpha = std::min(255, static_cast<int>(std::lround(colour.getAlpha() * factor)));
    return colour.withAlpha(static_cast<juce::uint8>(alpha));
}

} // namespace

bool TextEditorArrowTrackable::keyPressed(const juce::KeyPress& key)
{
    // An arrow without a callback falls through to the base editor, which handles it as usual.
    if (key.getKeyCode() == juce::KeyPress::upKey && onUpArrowKey)
    {
        onUpArrowKey();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey && onDownArrowKey)
    {
        onDownArrowKey();
        return true;
    }
    return juce::TextEditor::keyPressed(key);
}

void QuillonTextEditor::paint(juce::Graphics& g)
{
    // The editor's own background is replaced by the pill; its text component
    // still draws the text on top.
    juce::Graphics::ScopedSaveState save(g);
    const auto base = isEnabled() ? juce::Colours::white : juce::Colour(0x80777777);
    const auto box = juce::Rectangle<float>(0.0f, 2.0f, static_cast<float>(std::max(0, getWidth())),
                                            static_cast<float>(std::max(0, getHeight() - 4)));
    g.setColour(scaledAlpha(base, 0.06f));
    g.fillRoundedRectangle(box, 12.0f);
    g.setColour(scaledAlpha(base, 0.08f));
    g.drawRoundedRectangle(box.reduced(0.5f), 12.0f, 1.0f);
}

void AnnotationLabel::paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState save(g);
    const auto bounds = getLocalBounds().toFloat();
    const auto background = findColour(juce::Label::backgroundColourId);
    g.setColour(background);
    g.fillRoundedRectangle(bounds, 4.0f);

    if (!isBeingEdited())
    {
        auto& lf = getLookAndFeel();
        const float alpha = isEnabled() ? 1.0f : 0.5f;
        const auto font = lf.getLabelFont(*this);
        g.setColour(findColour(juce::Label::textColourId).withMultipliedAlpha(alpha));
        g.setFont(font);
        const auto area = lf.getLabelBorderSize(*this).subtractedFrom(getLocalBounds());
        // One line at the least, even when the area is lower than the font; 30 high with a font of
        // 12 gives two.
        const int lines = std::max(1, static_cast<int>(static_cast<float>(area.getHeight()) / font.getHeight()));
        g.drawFittedText(getText(), area, getJustificationType(), lines, getMinimumHorizontalScale());
    }

    g.setColour(background);
    g.drawRoundedRectangle(bounds, 4.0f, 1.0f);

    // The line leaves one pixel free at each side, so it needs a width of 3 or more.
    if (getWidth() - 1 > 1)
    {
        g.setColour(juce::Colour(0x0d000000));
        g.fillRect(1, getHeight() - 1, getWidth() - 2, 1);
    }
}

} // namespace plumo::quillon_plugin::ui
