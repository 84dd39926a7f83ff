/*
 * Limits the mouse to part of a board item: JUCE asks hitTest(), which checks the point against
 * clickableArea(), and mouseUp() then passes an accepted press on to onClick.
 */
#include "ui/pedals/panels/PedalComponentBase.h"

#include <algorithm>
#include <cstdlib>

namespace plumo::quillon_plugin::ui {

PedalComponentBase::PedalComponentBase()
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

PedalComponentBase::~PedalComponentBase() = default;

void PedalComponentBase::mouseUp(const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

juce::Rectangle<int> PedalComponentBase::clickableArea() const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // Truncated toward zero; corners in either order span the same area.
    const int ax = (int) (hitRectangle.x1 * w), ay = (int) (hitRectangle.y1 * h);
    const int bx = (int) (hitRectangle.x2 * w), by = (int) (hitRectangle.y2 * h);
    // Corners 0.24, 0.10, 0.75, 0.85 on 323 x 498 pixels give x 77, y 49, width 165, height 374.
    return { std::min(ax, bx), std::min(ay, by), std::abs(bx - ax), std::abs(by - ay) };
}

bool PedalComponentBase::hitTest(int x, int y)
{
    if (!clickableArea().contains(x, y))
        return false;
    return juce::Component::hitTest(x, y);
}

} // namespace plumo::quillon_plugin::ui
