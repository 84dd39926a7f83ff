/*
 * Paints buttons and a plain component from pictures that a skin supplies. In paint, a control
 * gets a picture number from its getSkinResourceIndex, has loadSkinImage_ fill an image for it,
 * sets the opacity and stretches the picture over its bounds, which two of the buttons first
 * shrink by an inset. The number is either set by the owner or worked out from the button's press,
 * hover and toggle state. Setters just store the number and call repaint, because loading waits
 * until the next paint.
 */
#include "ui/foundation/SkinnedControls.h"

namespace plumo::quillon_plugin::ui {

namespace {

// Draws the picture stretched over the target (the aspect ratio is not kept).
void drawStretched(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
{
    if (image.isNull())
        return;
    if (image.getWidth() <= 0 || image.getHeight() <= 0)
    {
        g.drawImageAt(image, 0, 0);
        return;
    }
    // The scale comes first and the move second, so the target's offset is not scaled too. A 100 x
    // 50 picture for a 50 x 50 target at (5, 5) is scaled by 0.5 and 1.0, then moved by 5 each
    // way.
    g.drawImageTransformed(image, juce::AffineTransform::scale(target.getWidth() / (float) image.getWidth(),
                                                               target.getHeight() / (float) image.getHeight())
                                      .translated(target.getX(), target.getY()));
}

juce::Rectangle<float> insetBounds(const juce::Component& c, juce::Point<float> inset)
{
    const auto b = c.getLocalBounds().toFloat();
    // The inset is taken off both sides: a width of 40 with an inset of 5 gives x = 5 and width
    // 30. An inset over half the size stops at width 0, as a negative width would mirror the
    // picture.
    return { b.getX() + inset.x, b.getY() + inset.y, juce::jmax(0.0f, b.getWidth() - 2.0f * inset.x),
             juce::jmax(0.0f, b.getHeight() - 2.0f * inset.y) };
}

float opacityFor(const juce::Button& b, const SkinStateOpacities& opacities, bool highlighted)
{
    // Disabled wins over the table: toggle state and hover no longer matter.
    if (!b.isEnabled())
        return 0.5f;
    // On and highlighted gives 2 + 1 = entry 3; off and not highlighted gives entry 0.
    return opacities[(size_t) ((b.getToggleState() ? 2 : 0) + (highlighted ? 1 : 0))];
}

} // namespace

// Without this flag grabKeyboardFocus would not give the focus to this component itself.
AutoFocusComponent::AutoFocusComponent() { setWantsKeyboardFocus(true); }

void AutoFocusComponent::mouseDown(const juce::MouseEvent&) { grabKeyboardFocus(); }

SimpleSkinnedComponent::SimpleSkinnedComponent(const juce::Identifier& elementId,
                                               std::shared_ptr<juce_plugin_template::SkinManager> manager)
    : SkinElement(elementId, std::move(manager))
{
}

void SimpleSkinnedComponent::setSkinResourceIndex(juce::uint32 index)
{
    resourceIndex = index;
    repaint();
}

void SimpleSkinnedComponent::paint(juce::Graphics& g)
{
    // The picture is loaded into a member that outlives the paint, which is what lets the last one
    // be drawn again. The buttons below start each paint with an empty local image instead.
    loadSkinImage_(image, getSkinResourceIndex());
    g.setOpacity(isEnabled() ? 1.0f : 0.5f);
    drawStretched(g, image, getLocalBounds().toFloat());
}

SkinnedButton::SkinnedButton(const juce::Identifier& elementId,
                             std::shared_ptr<juce_plugin_template::SkinManager> manager, juce::uint32 normal,
                             juce::uint32 highlighted)
    : juce::Button(juce::String()), SkinElement(elementId, std::move(manager)), normalIndex(normal), highlightedIndex(highlighted)
{
}

juce::uint32 SkinnedButton::getSkinResourceIndex() const
{
    // Equal indexes mean one picture for both looks, so the number of skin pictures need not be
    // asked for.
    if (highlightedIndex == normalIndex)
        return normalIndex;
    const auto n = getNumSkinResources_();
    // The highlighted picture is used just for elements of two or three pictures; with another
    // count the button stays on its normal one and shows its state through stateOpacities alone.
    if (n == 2 || n == 3)
    {
        const auto state = getState();
        return state == buttonOver || state == buttonDown || getToggleState() ? highlightedIndex : normalIndex;
    }
    return normalIndex;
}

void SkinnedButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    // Restores the opacity set below when the paint ends.
    juce::Graphics::ScopedSaveState saved(g);
    juce::Image image;
    loadSkinImage_(image, getSkinResourceIndex());
    g.setOpacity(opacityFor(*this, stateOpacities, highlighted));
    drawStretched(g, image, insetBounds(*this, imageInset));
}

SimpleSkinnedButton::SimpleSkinnedButton(const juce::Identifier& elementId,
                                         std::shared_ptr<juce_plugin_template::SkinManager> manager, int)
    : juce::Button(juce::String()), SkinElement(elementId, std::move(manager))
{
}

void SimpleSkinnedButton::setSkinResourceIndex(juce::uint32 index)
{
    resourceIndex = index;
    repaint();
}

void SimpleSkinnedButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState saved(g);
    juce::Image image;
    loadSkinImage_(image, getSkinResourceIndex());
    g.setOpacity(opacityFor(*this, stateOpacities, highlighted));
    drawStretched(g, image, insetBounds(*this, imageInset));
}

SkinnedToggleButton::SkinnedToggleButton(const juce::Identifier& elementId,
                                         std::shared_ptr<juce_plugin_template::SkinManager> manager,
                                         juce::uint32 off, juce::uint32 on)
    : juce::ToggleButton(juce::String()), SkinElement(elementId, std::move(manager)), offIndex(off), offHighlightedIndex(off),
      onIndex(on), onHighlightedIndex(on)
{
}

juce::uint32 SkinnedToggleButton::getSkinResourceIndex() const
{
    if (onIndex == offIndex)
        return onIndex;
    const auto n = getNumSkinResources_();
    const auto state = getState();
    const bool on = getToggleState();
    // Here a press already shows the on picture before the toggle state changes, and hovering
    // changes no picture, just the opacity picked in paintButton.
    if (n == 2 || n == 3)
        return state == buttonDown || on ? onIndex : offIndex;
    if (n == 4)
    {
        // A press is tested before the toggle state, so it selects the same index whether the
        // switch is on or off.
        if (state == buttonDown)
            return onHighlightedIndex;
        if (on)
            return state == buttonOver ? onHighlightedIndex : onIndex;
        return state == buttonOver ? offHighlightedIndex : offIndex;
    }
    return offIndex;
}

void SkinnedToggleButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState saved(g);
    juce::Image image;
    loadSkinImage_(image, getSkinResourceIndex());
    g.setOpacity(opacityFor(*this, stateOpacities, highlighted));
    drawStretched(g, image, getLocalBounds().toFloat());
}

SkinnedToggleButton2::SkinnedToggleButton2(const juce::Identifier& elementId,
                                           std::shared_ptr<juce_plugin_template::SkinManager> manager)
    : juce::ToggleButton(juce::String()), SkinElement(elementId, std::move(manager))
{
}

void SkinnedToggleButton2::setSkinResourceGroup(juce::uint32 group)
{
    resourceGroup = group;
    repaint();
}

void SkinnedToggleButton2::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState saved(g);
    juce::Image image;
    // The state is an offset within the group: group 2 starts at 8, so on and highlighted loads
    // picture 8 + 2 + 1 = 11. Hover is thus shown by the picture, and the opacity tells just
    // enabled from disabled.
    loadSkinImage_(image, getSkinResourceIndex() + (getToggleState() ? 2u : 0u) + (highlighted ? 1u : 0u));
    g.setOpacity(isEnabled() ? 1.0f : 0.5f);
    drawStretched(g, image, getLocalBounds().toFloat());
}

} // namespace plumo::quillon_plugin::ui
