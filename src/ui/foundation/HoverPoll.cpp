#include "ui/foundation/HoverPoll.h"
#include "ui/foundation/ShownCheck.h"

#include <algorithm>

namespace plumo::ui {

// One listener to the desktop's pointer events for every HoverPoll alive; it
// goes with the last of them. The desktop passes on the events of every
// component and, while a listener like this is there, polls the live pointer
// and reports a move over a window that no window saw (the framework's tooltip
// window listens the same way, so that poll costs nothing more). While some
// area holds the pointer a poll of its own looks too, so a pointer that leaves
// every window unseen is noticed.
class HoverPoll::SharedPoll : private juce::MouseListener, private juce::Timer
{
public:
    static std::shared_ptr<SharedPoll> get()
    {
        static std::weak_ptr<SharedPoll> current;
        auto poll = current.lock();
        if (poll == nullptr)
        {
            poll = std::make_shared<SharedPoll>();
            current = poll;
        }
        return poll;
    }

    SharedPoll() { juce::Desktop::getInstance().addGlobalMouseListener(this); }
    ~SharedPoll() override
    {
        stopTimer();
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    }

    // Polls while some area holds the pointer.
    void followInsides()
    {
        const bool any = std::any_of(polls.begin(), polls.end(), [](const HoverPoll* p) { return p->last == 1; });
        if (!any)
            stopTimer();
        else if (!isTimerRunning())
            startTimer(kPollMs);
    }

    void add(HoverPoll* p) { polls.addIfNotAlreadyThere(p); }
    void remove(HoverPoll* p) { polls.removeFirstMatchingValue(p); }

private:
    // The live pointer, not the event's position: the framework also sends
    // made-up moves at the last position it saw (when a component shows or
    // hides), which may be long gone.
    void updateAll()
    {
        const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        for (int i = polls.size(); --i >= 0;)
            if (auto* p = polls[i])
                p->update(pointer);
    }
    void mouseEnter(const juce::MouseEvent&) override { updateAll(); }
    void mouseExit(const juce::MouseEvent&) override { updateAll(); }
    void mouseMove(const juce::MouseEvent&) override { updateAll(); }
    void mouseUp(const juce::MouseEvent&) override { updateAll(); }
    void timerCallback() override { updateAll(); }

    juce::Array<HoverPoll*> polls;
};

HoverPoll::HoverPoll(juce::Component& o, std::function<bool(juce::Point<int>)> area, std::function<void(bool)> change)
    : owner(o), inArea(std::move(area)), onChange(std::move(change)), shared(SharedPoll::get())
{
    shared->add(this);
    owner.addComponentListener(this);
    updateFromLivePointer();
}

HoverPoll::~HoverPoll()
{
    owner.removeComponentListener(this);
    shared->remove(this);
    shared->followInsides();
}

void HoverPoll::updateFromLivePointer()
{
    update(juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
}

void HoverPoll::update(juce::Point<float> screenPosition)
{
    const bool inside = isVisibleOnDesktop(owner) && inArea(owner.getLocalPoint(nullptr, screenPosition).roundToInt());
    if (last == (int) inside)
        return;
    last = (int) inside;
    onChange(inside);
    shared->followInsides();
}

} // namespace plumo::ui
