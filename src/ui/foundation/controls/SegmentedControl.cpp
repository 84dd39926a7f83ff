/*
 * Draws a row of joined text buttons, a selection frame and a component painted by a callback. The
 * row builds one button per label and passes each click on as an index through onChange; it
 * changes no toggle state itself, so a highlight appears only once the owner sets one. The
 * callbacks are looked up when needed, so they may be set after construction or left empty.
 */
#include "ui/foundation/controls/SegmentedControl.h"

#include "ui/foundation/PlumoLookAndFeel.h"

namespace plumo::quillon_plugin::ui {

namespace {
const juce::Colour violet(0xff5335ea);
}

// The text is decoded as UTF-8, so accented labels come out right; it is kept in label, apart from
// the button's fixed name.
SegmentedButton::SegmentedButton(const std::string& text, const SegmentPosition& p)
    : juce::Button("SegmentedButton"), label(juce::String::fromUTF8(text.c_str())), position(p)
{
}

SegmentedButton::~SegmentedButton() = default;

void SegmentedButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    // Under any other look and feel the segment stays blank, though it still takes clicks.
    if (dynamic_cast<plumo::ui::PlumoLookAndFeel*>(&getLookAndFeel()) == nullptr)
        return;
    const auto bounds = getLocalBounds().toFloat();
    juce::Path shape;
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    switch (position)
    {
    case first:
        // The four flags are top left, top right, bottom left and bottom right.
        shape.addRoundedRectangle(x, y, w, h, 4.0f, 4.0f, true, false, true, false);
        break;
    case last:
        shape.addRoundedRectangle(x, y, w, h, 4.0f, 4.0f, false, true, false, true);
        break;
    case middle:
        shape.addRectangle(bounds);
        break;
    default:
        break;
    }
    const auto on = getToggleState();
    g.setColour(on ? violet : juce::Colour(0x1af4f4f4));
    g.fillPath(shape);
    g.setFont(plumo::ui::labelFont().withPointHeight(11.0f));
    // The on state outranks hovering: a selected segment looks the same under the mouse.
    g.setColour(juce::Colour(on ? 0xffffffff : (highlighted ? 0xccffffff : 0x66ffffff)));
    g.drawText(label, bounds, juce::Justification::centred, true);
}

SegmentedControl::SegmentedControl(const std::vector<std::string>& labels)
{
    const auto n = (int) labels.size();
    for (int i = 0; i < n; ++i)
    {
        // Three labels give first, middle, last. A single label counts as first, so only its left
        // corners are rounded.
        const auto position = i == 0 ? SegmentedButton::first
                                     : (i == n - 1 ? SegmentedButton::last : SegmentedButton::middle);
        auto segment = std::make_unique<SegmentedButton>(labels[(size_t) i], position);
        // The index is captured by value, as i changes with the loop. Capturing this holds because
        // the control owns the buttons. A click on the segment already selected is reported too.
        segment->onClick = [this, i] {
            if (onChange)
                onChange(i);
        };
        addAndMakeVisible(*segment);
        segments.push_back(std::move(segment));
    }
}

SegmentedControl::~SegmentedControl() = default;

void SegmentedControl::resized()
{
    const auto n = (int) segments.size();
    // Also keeps the division below from dividing by zero.
    if (n == 0)
        return;
    // Equal widths; the pixels left over stay empty at the right.
    const auto w = getWidth() / n;
    // A width of 100 with three segments gives 33 each, at 0, 33 and 66, with one pixel left over.
    for (int i = 0; i < n; ++i)
        segments[(size_t) i]->setBounds(i * w, 0, w, getHeight());
}

SelectionIndicateButton::SelectionIndicateButton() : juce::Button("SelectionIndicate") {}

SelectionIndicateButton::~SelectionIndicateButton() = default;

// The presses of a double click also arrive as ordinary clicks, so an owner using both callbacks
// must expect both.
void SelectionIndicateButton::mouseDoubleClick(const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void SelectionIndicateButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState saved(g);
    const auto b = getLocalBounds().toFloat();
    // The inset is half the 3 pixel stroke, so with no frameBorder the line's outer edge meets the
    // component's bounds. A left border of 4 moves the frame's x from 1.5 to -2.5, beyond them.
    const juce::Rectangle<float> inset(1.5f, 1.5f, juce::jmax(b.getWidth() - 3.0f, 0.0f),
                                       juce::jmax(b.getHeight() - 3.0f, 0.0f));
    const juce::Rectangle<float> frame(inset.getX() - frameBorder.getLeft(), inset.getY() - frameBorder.getTop(),
                                       inset.getWidth() + frameBorder.getLeftAndRight(),
                                       inset.getHeight() + frameBorder.getTopAndBottom());
    if (getToggleState())
        g.setColour(violet);
    else if (highlighted)
        g.setColour(violet.withAlpha((juce::uint8) 0x99));
    else
        return;
    g.drawRoundedRectangle(frame, 4.5f, 3.0f);
}

} // namespace plumo::quillon_plugin::ui

namespace plumo::juce_plugin_template::ui {

LambdaPaintComponent::~LambdaPaintComponent() = default;

void LambdaPaintComponent::paint(juce::Graphics& g)
{
    // Calling an empty std::function would throw, so without one nothing is painted.
    if (paintFunction)
        paintFunction(g);
}

} // namespace plumo::juce_plugin_template::ui
