/*
 * Moves and fades components on a 20 ms timer. animateComponent() finds or makes the component's
 * task and resets it; timerCallback() advances the tasks by the measured time and removes finished
 * ones. A task can move a proxy picture while the real component stays hidden. Moving a component
 * can run callbacks that cancel tasks, so tasks are checked through weak references afterwards.
 * ComponentAnimationObserver follows the animator's change messages and repeats its callback on a
 * timer of its own while animation lasts.
 */
#include "ui/foundation/ComponentAnimator.h"

#include <cmath>
#include <limits>

namespace plumo
{

namespace
{

// Equal within float tolerance: absolute the smallest normal float, relative
// float epsilon times the larger magnitude.
bool nearlyEqual(float a, float b) noexcept
{
    const auto diff = std::abs(a - b);
    // The absolute test covers values close to zero, where the relative tolerance shrinks to
    // almost nothing.
    return diff < std::numeric_limits<float>::min() ||
           diff <= std::numeric_limits<float>::epsilon() * std::max(std::abs(a), std::abs(b));
}

} // namespace

// A picture of the animated component that stands in for it: ignores the
// mouse, the keyboard and accessibility.
class ProxyComponent : public juce::Component
{
public:
    explicit ProxyComponent(juce::Component& c)
    {
        setWantsKeyboardFocus(false);
        setBounds(c.getBounds());
        setTransform(c.getTransform());
        setAlpha(c.getAlpha());
        setInterceptsMouseClicks(false, false);

        // Sharing the parent keeps the copied bounds and transform meaningful. A component that is
        // itself a window gets a proxy window with the same style, except that it takes no key
        // presses.
        if (auto* parent = c.getParentComponent())
            parent->addAndMakeVisible(this);
        else if (c.isOnDesktop() && c.getPeer() != nullptr)
            addToDesktop(c.getPeer()->getStyleFlags() | juce::ComponentPeer::windowIgnoresKeyPresses);

        // Without a display (a headless run) the picture is taken at scale 1.
        float scale = 1.0f;
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(getScreenBounds()))
            scale = (float)display->scale;
        // Taking the picture at the scale it has on screen keeps the proxy sharp on dense
        // displays.
        scale *= juce::Component::getApproximateScaleFactorForComponent(&c);

        image = c.createComponentSnapshot(c.getLocalBounds(), false, scale);
        setVisible(true);
        // Next to the component in the z-order, so whatever covers the component also covers the
        // proxy.
        toBehind(&c);
    }

    void paint(juce::Graphics& g) override
    {
        // The picture is stretched to the proxy's current size, which may change during the
        // animation. A picture 200 pixels wide in a proxy 100 wide is drawn at 0.5; jmax guards
        // the division when the picture is empty.
        g.setOpacity(1.0f);
        g.drawImageTransformed(
            image,
            juce::AffineTransform::scale((float)getWidth() / (float)juce::jmax(1, image.getWidth()),
                                         (float)getHeight() / (float)juce::jmax(1, image.getHeight())),
            false);
    }

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler(*this);
    }

    juce::Image image;
};

// The state of one component's animation. The component is held weakly because it may be deleted
// midway. The task deletes its proxy, and the SafePointer turns null if something else deletes it
// first.
class ComponentAnimator::AnimationTask
{
public:
    explicit AnimationTask(juce::Component* c) : component(c) {}
    ~AnimationTask() { proxy.deleteAndZero(); }

    // Starts again from where the component itself is now, so a running task can be given a new
    // target.
    void reset(const juce::Rectangle<int>& finalBounds, float finalAlpha, int ms, bool useProxy, EasingType e)
    {
        msElapsed = 0;
        // At least 1, because advance() divides by it.
        msTotal = juce::jmax(1, ms);
        lastProgress = 0;
        destination = finalBounds;
        destAlpha = finalAlpha;
        easing = e;
        isMoving = finalBounds != component->getBounds();
        isChangingAlpha = !nearlyEqual(finalAlpha, component->getAlpha());
        left = component->getX();
        top = component->getY();
        right = component->getRight();
        bottom = component->getBottom();
        alpha = component->getAlpha();

        // The old proxy goes first, so that two pictures never stand in for one component.
        proxy.deleteAndZero();
        if (useProxy)
            proxy = new ProxyComponent(*component);
        // Hidden only after the proxy has taken its picture; without a proxy the component is made
        // visible.
        component->setVisible(!useProxy);
    }

    // Advances by elapsed ms; false when the task has finished.
    bool advance(int elapsed)
    {
        // Falls back to the component when there is no proxy. If both are gone, the task simply
        // reports that it has finished.
        auto* c = proxy != nullptr ? proxy.getComponent() : component.get();
        if (c != nullptr)
        {
            msElapsed += elapsed;
            const double t = msElapsed / (double)msTotal;
            if (t >= 0.0 && t < 1.0)
            {
                const juce::WeakReference<AnimationTask> self(this);
                const double p = progressAt(t, easing);
                // The share of the remaining way to cover in this step. Going from progress 0.25
                // to 0.5 gives 0.25 / 0.75 = 1/3; on a path from 0 to 100 that moves 25 by a third
                // of 75, to 50.
                const double delta = (p - lastProgress) / (1.0 - lastProgress);
                lastProgress = p;
                if (delta < 1.0)
                {
                    bool busy = false;
                    if (isMoving)
                    {
                        // The edges are kept as doubles, so rounding to whole pixels does not
                        // build up from step to step.
                        left += (destination.getX() - left) * delta;
                        top += (destination.getY() - top) * delta;
                        right += (destination.getRight() - right) * delta;
                        bottom += (destination.getBottom() - bottom) * delta;
                        const juce::Rectangle<int> bounds(juce::roundToInt(left), juce::roundToInt(top),
                                                          juce::roundToInt(right - left),
                                                          juce::roundToInt(bottom - top));
                        // Once the rounded bounds reach the destination there is nothing left to
                        // move, so a task without a fade ends before its time is up.
                        if (bounds != destination)
                        {
                            c->setBounds(bounds);
                            busy = true;
                        }
                    }
                    // A callback of setBounds may have cancelled the task.
                    if (self.wasObjectDeleted())
                        return false;
                    if (isChangingAlpha)
                    {
                        alpha += (destAlpha - alpha) * delta;
                        c->setAlpha((float)alpha);
                        // A fade keeps the task busy until its time has run out.
                        busy = true;
                    }
                    if (busy)
                        return true;
                }
            }
        }
        moveToFinalDestination();
        return false;
    }

    // Puts the real component in its end state; also used when an animation is cancelled.
    void moveToFinalDestination()
    {
        if (component == nullptr)
            return;
        const juce::WeakReference<AnimationTask> self(this);
        component->setAlpha((float)destAlpha);
        component->setBounds(destination);
        // Only a proxy run hid the component, so only then is it shown again, and not when it
        // faded to 0. setBounds() may have deleted this task, hence the check before proxy is
        // read.
        if (!self.wasObjectDeleted() && proxy != nullptr)
            component->setVisible(destAlpha > 0);
    }

    EasingType easing = linear;
    juce::WeakReference<juce::Component> component;
    juce::Component::SafePointer<juce::Component> proxy;
    juce::Rectangle<int> destination;
    double destAlpha = 1.0;
    int msElapsed = 0, msTotal = 1;
    // Eased progress at the previous step, from which the next delta is worked out.
    double lastProgress = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
    double alpha = 1.0;
    bool isMoving = false, isChangingAlpha = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(AnimationTask)
};

ComponentAnimator::ComponentAnimator() = default;

ComponentAnimator::~ComponentAnimator()
{
    stopTimer();
}

// The cubic curve starts fast and slows down: t = 0.5 gives 1 - 0.125 = 0.875. Other easings
// return t unchanged.
double ComponentAnimator::progressAt(double t, EasingType easing)
{
    if (easing == easeOutCubic)
        return 1.0 - std::pow(1.0 - t, 3.0);
    return t;
}

ComponentAnimator::AnimationTask* ComponentAnimator::findTaskFor(juce::Component* component) const noexcept
{
    for (int i = tasks.size(); --i >= 0;)
        if (component == tasks.getUnchecked(i)->component.get())
            return tasks.getUnchecked(i);
    return nullptr;
}

void ComponentAnimator::animateComponent(juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                         float finalAlpha, int millisecondsToSpendMoving, bool useProxyComponent,
                                         double, double, EasingType easing)
{
    if (component == nullptr)
        return;
    // Reusing the task keeps it to one per component, so two animations never pull it in different
    // directions.
    auto* task = findTaskFor(component);
    if (task == nullptr)
    {
        task = tasks.add(new AnimationTask(component));
        sendChangeMessage();
    }
    task->reset(finalBounds, finalAlpha, millisecondsToSpendMoving, useProxyComponent, easing);
    // While the timer runs, lastTime must stay as it is, or the other tasks would lose the time
    // since the last tick.
    if (!isTimerRunning())
    {
        lastTime = now();
        startTimer(20);
    }
}

juce::Rectangle<int> ComponentAnimator::getComponentDestination(juce::Component* component) const
{
    if (auto* task = findTaskFor(component))
        return task->destination;
    return component != nullptr ? component->getBounds() : juce::Rectangle<int>();
}

// The easing argument is ignored in favour of easeOutCubic. When the fade ends, the real
// component's alpha is left at 0, so a caller that shows it again has to restore the alpha too.
void ComponentAnimator::fadeOut(juce::Component* component, int millisecondsToTake, EasingType)
{
    if (component == nullptr)
        return;
    // Must come before the component is hidden: the proxy needs its picture, and the proxy does
    // the visible fading.
    if (component->isShowing() && millisecondsToTake > 0)
        animateComponent(component, component->getBounds(), 0.0f, millisecondsToTake, true, 1.0, 1.0, easeOutCubic);
    component->setVisible(false);
}

void ComponentAnimator::cancelAllAnimations(bool)
{
    if (tasks.isEmpty())
        return;
    // Runs backwards and checks for null because a callback may shorten the list during the loop.
    for (int i = tasks.size(); --i >= 0;)
        if (auto* task = tasks[i])
            task->moveToFinalDestination();
    tasks.clear();
    sendChangeMessage();
}

void ComponentAnimator::cancelAnimation(juce::Component* component, bool)
{
    if (auto* task = findTaskFor(component))
    {
        // The move may run a callback that already removed this task; the weak reference keeps a
        // dead pointer from being used.
        const juce::WeakReference<AnimationTask> alive(task);
        task->moveToFinalDestination();
        if (alive != nullptr)
            tasks.removeObject(task);
        sendChangeMessage();
    }
}

void ComponentAnimator::timerCallback()
{
    const auto time = now();
    if (lastTime == 0)
        lastTime = time;
    // Real elapsed time is used instead of a fixed 20 ms, so a late tick catches up and the
    // duration holds.
    const auto elapsed = (int)(time - lastTime);

    // Works on a snapshot, since advance() can lead to tasks being added or removed. Tasks added
    // meanwhile wait for the next tick.
    juce::Array<juce::WeakReference<AnimationTask>> running;
    for (auto* task : tasks)
        running.add(task);
    for (auto& ref : running)
    {
        auto* task = ref.get();
        if (task == nullptr || !tasks.contains(task))
            continue;
        if (!task->advance(elapsed))
        {
            if (ref != nullptr)
                tasks.removeObject(task);
            sendChangeMessage();
        }
    }

    lastTime = time;
    // animateComponent() starts the timer again when there is new work.
    if (tasks.isEmpty())
        stopTimer();
}

} // namespace plumo

ComponentAnimationObserver::ComponentAnimationObserver(plumo::ComponentAnimator* a) : animator(a)
{
    if (animator != nullptr)
        animator->addChangeListener(this);
}

ComponentAnimationObserver::~ComponentAnimationObserver()
{
    stopTimer();
    if (animator != nullptr)
        animator->removeChangeListener(this);
}

void ComponentAnimationObserver::changeListenerCallback(juce::ChangeBroadcaster* broadcaster)
{
    if (broadcaster != animator)
        return;
    if (animator == nullptr)
    {
        stopTimer();
        return;
    }
    // Runs on each change message as well as on the timer, so the end of an animation is also
    // reported.
    if (callback)
        callback();
    // JUCE delivers change messages later and may merge several, so the state is asked for here
    // and not inferred from the message.
    const bool animating = animator->isAnimating();
    // Only a switch between resting and animating touches the timer; a further animation starting
    // meanwhile does not restart it.
    if (animating != wasAnimating)
    {
        if (animating)
            startTimer(20);
        else
            stopTimer();
    }
    wasAnimating = animating;
}

void ComponentAnimationObserver::timerCallback()
{
    if (animator != nullptr && callback)
        callback();
}
