#include "ui/foundation/HoverPoll.h"
#include "ui/foundation/ShownCheck.h"

namespace plumo::ui
{

// One timer for every HoverPoll alive; it goes with the last of them.
class HoverPoll::SharedPoll : private juce::Timer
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

    SharedPoll() { startTimer(kPollMs); }
    ~SharedPoll() override { stopTimer(); }

    void add(HoverPoll* p) { polls.addIfNotAlreadyThere(p); }
    void remove(HoverPoll* p) { polls.removeFirstMatchingValue(p); }

private:
    void timerCallback() override
    {
        const auto pointer = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        for (int i = polls.size(); --i >= 0;)
            if (auto* p = polls[i])
                p->update(pointer);
    }

    juce::Array<HoverPoll*> polls;
};

HoverPoll::HoverPoll(juce::Component& o, std::function<bool(juce::Point<int>)> area, std::function<void(bool)> change)
    : owner(o), inArea(std::move(area)), onChange(std::move(change)), shared(SharedPoll::get())
{
    shared->add(this);
    owner.addMouseListener(this, true);
    owner.addComponentListener(this);
    updateFromLivePointer();
}

HoverPoll::~HoverPoll()
{
    owner.removeComponentListener(this);
    owner.removeMouseListener(this);
    shared->remove(this);
}

void HoverPoll::updateFromLivePointer()
{
    update(juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
}

void HoverPoll::update(juce::Point<float> screenPosition)
{
    const bool inside = isVisibleOnDesktop(owner) && inArea(owner.getLocalPoint(nullptr, screenPosition).roundToInt());
    if (last == (int)inside)
        return;
    last = (int)inside;
    onChange(inside);
}

} // namespace plumo::ui
