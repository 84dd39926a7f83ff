#include "ui/foundation/HoverPoll.h"

namespace plumo::ui {

HoverPoll::HoverPoll(juce::Component& c, std::function<void(std::optional<juce::Point<int>>)> u)
    : owner(c), update(std::move(u))
{
    owner.addMouseListener(this, true);
    owner.addComponentListener(this);
    wake();
}

HoverPoll::~HoverPoll()
{
    stopTimer();
    owner.removeComponentListener(this);
    owner.removeMouseListener(this);
}

void HoverPoll::wake()
{
    lookUntilMs = juce::Time::getMillisecondCounter() + 1000;
    if (!isTimerRunning())
        startTimer(15);
}

void HoverPoll::timerCallback()
{
    if (!owner.isShowing())
    {
        update(std::nullopt);
        stopTimer();
        return;
    }
    const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    const auto local = owner.getLocalPoint(nullptr, mouse).roundToInt();
    update(local);
    if (!owner.getLocalBounds().contains(local) && juce::Time::getMillisecondCounter() > lookUntilMs)
        stopTimer();
}

} // namespace plumo::ui
