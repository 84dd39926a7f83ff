#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <optional>

namespace plumo::juce_plugin_template {

// Messages for the user about files that could not be used (an impulse
// response, a preference file kept aside). Posted and taken on the message
// thread; listeners hear of a new one through the change broadcaster. Only
// the latest few are kept.
class UserNotices : public juce::ChangeBroadcaster
{
public:
    struct Notice
    {
        juce::String title;
        juce::String message;
    };

    static constexpr size_t maxKept = 16;

    void post(const juce::String& title, const juce::String& message)
    {
        if (notices.size() == maxKept)
            notices.pop_front();
        notices.push_back({ title, message });
        sendChangeMessage();
    }

    std::optional<Notice> pop()
    {
        if (notices.empty())
            return std::nullopt;
        auto front = notices.front();
        notices.pop_front();
        return front;
    }

    size_t size() const noexcept { return notices.size(); }

private:
    std::deque<Notice> notices;
};

} // namespace plumo::juce_plugin_template
