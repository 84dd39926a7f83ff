/*
 * Creates the component that stands for a pedal on the board, preferring the model's real panel
 * and falling back to a plain painted box. The box derives its size, hit area, colour, name and
 * strip pictures from the type number alone. Types run from 1 to 11, and the range check in
 * makePlainPedalBox() protects the name lookups.
 */
#include "ui/pedals/PedalPanelFactory.h"

#include "ui/foundation/controls/Buttons.h"
#include "ui/pedals/PedalBoardParts.h"
#include "ui/pedals/panels/PedalPanels.h"

namespace plumo::quillon_plugin::ui {

namespace {

// Indexed by type - 1, so the order must match the type numbers.
const char* const kModelNames[] = { "Scorra",      "Swirlodon", "WN260",      "Dualvane",
                                    "Grindel",     "Orbisel",   "Subtavo",    "Brashford",
                                    "HVN Compressor", "Subtavo DLX", "HVN Compressor DLX" };

// Spreads the types around the colour wheel: type 1 has hue 0.09, and type 11 has 1.0, which is
// red again.
juce::Colour colourOf(int type) { return juce::Colour::fromHSV(static_cast<float>(type) / 11.0f, 0.35f, 0.55f, 1.0f); }

class PlainPedalBox : public juce::Component, public PedalStripIcons
{
public:
    PlainPedalBox(int t, int position) : type(t)
    {
        // The last two types get the square 498 x 498 box with a wide plate; types 3 and 8 have a
        // body of 118 instead of 154 pixels.
        const bool deluxe = type >= 10;
        const bool narrow = type == 3 || type == 8;
        setSize(deluxe ? 498 : 323, 498);
        plate = deluxe ? juce::Rectangle<int>(91, 119, 316, 301)
                       : (narrow ? juce::Rectangle<int>(104, 57, 118, 294) : juce::Rectangle<int>(83, 56, 154, 297));
        setName(juce::String(kModelNames[type - 1]) + " " + juce::String(position));
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        // The model's strip badges where the program has them.
        const auto badge = juce::String("strip_") + juce::String(kModelNames[type - 1]).toLowerCase().removeCharacters(" ");
        onIcon = embeddedImage(badge + "_on_png");
        offIcon = embeddedImage(badge + "_off_png");
        // If either badge is missing, both are replaced, so the two states keep one style.
        if (!onIcon.isValid() || !offIcon.isValid())
        {
            onIcon = icon(true);
            offIcon = icon(false);
        }
    }

    // The area the panels take the mouse in: the body and the frame's buttons below it.
    bool hitTest(int x, int y) override
    {
        // The width tells the two sizes apart. The wide area reaches down to y 497 although the
        // plate ends at 420.
        return getWidth() > 400 ? juce::Rectangle<int>(91, 119, 315, 378).contains(x, y)
                                : juce::Rectangle<int>(77, 49, 164, 373).contains(x, y);
    }

    // paint() dims the body of a disabled box, so a change of that state must redraw it.
    void enablementChanged() override { repaint(); }

    void paint(juce::Graphics& g) override
    {
        const auto body = plate.toFloat();
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillRoundedRectangle(body.translated(0.0f, 6.0f), 10.0f);
        g.setColour(colourOf(type).withMultipliedAlpha(isEnabled() ? 1.0f : 0.45f));
        g.fillRoundedRectangle(body, 10.0f);
        g.setColour(juce::Colours::white.withAlpha(0.8f));
        g.setFont(15.0f);
        g.drawFittedText(kModelNames[type - 1], plate.reduced(8).removeFromTop(40), juce::Justification::centred, 2);
    }

private:
    juce::Image icon(bool on) const
    {
        // Twice the strip's 72 x 78 icon rectangle, so it fills that without distortion. The image
        // starts out transparent.
        juce::Image image(juce::Image::ARGB, 144, 156, true);
        juce::Graphics g(image);
        const auto c = colourOf(type);
        g.setColour(on ? c.brighter(0.3f) : c.withAlpha(0.45f));
        g.fillRoundedRectangle(44.0f, 26.0f, 56.0f, 104.0f, 8.0f);
        return image;
    }

    int type;
    juce::Rectangle<int> plate;
};

} // namespace

std::unique_ptr<juce::Component> makePlainPedalBox(int modelType, int position)
{
    if (modelType < 1 || modelType > 11)
        return nullptr;
    return std::make_unique<PlainPedalBox>(modelType, position);
}

std::unique_ptr<juce::Component> makePedalPanel(juce_plugin_template::PluginProcessor& processor, int modelType,
                                                int position)
{
    // A null panel leads to the plain box, which itself is null for a type outside 1 to 11.
    if (auto panel = createPedalPanel(modelType, processor, position))
        return panel;
    return makePlainPedalBox(modelType, position);
}

} // namespace plumo::quillon_plugin::ui
