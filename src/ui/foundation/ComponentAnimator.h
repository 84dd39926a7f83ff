#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumo
{

// Moves, resizes and fades components over a given time on the message
// thread, 50 ticks a second. Every animation has an easing; the cubic ease-out
// covers 87.5 % of the way at half time. A change message goes out when a task
// starts, when one ends in a tick and when tasks are cancelled.
class ComponentAnimator : public juce::ChangeBroadcaster, public juce::Timer
{
public:
    enum EasingType
    {
        linear = 0,
        easeOutCubic = 1,
    };

    ComponentAnimator();
    ~ComponentAnimator() override;

    // Starts (or restarts from where the component is now) the animation of a
    // component towards the final bounds and alpha. With a proxy, a picture of
    // the component is animated in its place and the component is hidden. The
    // two speeds are accepted for the callers' sake and not used.
    void animateComponent(juce::Component* component, const juce::Rectangle<int>& finalBounds, float finalAlpha,
                          int millisecondsToSpendMoving, bool useProxyComponent, double startSpeed, double endSpeed,
                          EasingType easing);

    // Hides the component at once; while it is showing, a picture of it fades
    // out with the cubic ease-out (whatever easing is passed).
    void fadeOut(juce::Component* component, int millisecondsToTake, EasingType easing);

    // Both move the components to their final state, whatever the flag says.
    void cancelAllAnimations(bool moveComponentsToTheirFinalPositions);
    void cancelAnimation(juce::Component* component, bool moveComponentToItsFinalPosition);

    bool isAnimating() const noexcept { return !tasks.isEmpty(); }
    bool isAnimating(juce::Component* component) const noexcept { return findTaskFor(component) != nullptr; }
    // Where the running animation takes the component; its bounds when none runs.
    juce::Rectangle<int> getComponentDestination(juce::Component* component) const;

    void timerCallback() override;

    // Progress (0-1) reached at time t (0-1) of an animation.
    static double progressAt(double t, EasingType easing);

    class AnimationTask;

protected:
    // The millisecond counter the ticks measure time with.
    virtual juce::uint32 now() const { return juce::Time::getMillisecondCounter(); }

private:
    AnimationTask* findTaskFor(juce::Component* component) const noexcept;

    juce::OwnedArray<AnimationTask> tasks;
    juce::uint32 lastTime = 0;

    JUCE_DECLARE_NON_COPYABLE(ComponentAnimator)
};

} // namespace plumo

// Calls its callback every 20 ms while the watched animator has animations
// running, and once on each of the animator's change messages.
class ComponentAnimationObserver : public juce::ChangeListener, public juce::Timer
{
public:
    explicit ComponentAnimationObserver(plumo::ComponentAnimator* animator);
    ~ComponentAnimationObserver() override;

    std::function<void()> callback;

    void changeListenerCallback(juce::ChangeBroadcaster* broadcaster) override;
    void timerCallback() override;

private:
    plumo::ComponentAnimator* animator;
    bool wasAnimating = false;

    JUCE_DECLARE_NON_COPYABLE(ComponentAnimationObserver)
};
