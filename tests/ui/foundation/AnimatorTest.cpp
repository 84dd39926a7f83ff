/*
 * Checks how ComponentAnimator moves and fades components, ends its tasks and reports to an
 * observer. Most tests use a subclass whose clock is a plain field: they start an animation, then
 * set the time and run the timer callback by hand, so a position at a given millisecond is exact
 * and needs no waiting. The observer test runs the real timer through the message loop instead,
 * and so checks ranges.
 */
#include "kit/UiKit.h"
#include "ui/foundation/ComponentAnimator.h"

#include <gtest/gtest.h>

using plumo::ComponentAnimator;
using plumo::uitest::pump;

namespace
{

// An animator whose ticks read a clock the test sets.
struct SteppedAnimator : ComponentAnimator
{
    // Animations start while this is still 1000 and tickAt counts from the same 1000, so
    // tickAt(100) means 100 ms after the start.
    juce::uint32 clock = 1000;
    juce::uint32 now() const override { return clock; }
    void tickAt(juce::uint32 ms)
    {
        clock = 1000 + ms;
        timerCallback();
    }
};

struct Stage
{
    juce::Component parent, child;
    Stage()
    {
        parent.setBounds(0, 0, 1000, 200);
        parent.addAndMakeVisible(child);
        child.setBounds(0, 0, 100, 100);
    }
};

} // namespace

TEST(ComponentAnimator, EasingGivesTheShareOfTheWayAtHalfTime)
{
    struct Case
    {
        ComponentAnimator::EasingType easing;
        // Of the 800 pixels to go, the cubic ease-out has covered 1 - 0.5^3 = 0.875, so 700, and
        // linear 0.5, so 400.
        int xAtHalfTime;
    } cases[] = {{ComponentAnimator::easeOutCubic, 700}, {ComponentAnimator::linear, 400}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.easing);
        Stage stage;
        SteppedAnimator animator;
        animator.animateComponent(&stage.child, {800, 0, 100, 100}, 1.0f, 200, false, 1.0, 1.0, c.easing);
        animator.tickAt(100);
        EXPECT_EQ(stage.child.getX(), c.xAtHalfTime);
        EXPECT_TRUE(animator.isAnimating());
        animator.tickAt(200);
        EXPECT_EQ(stage.child.getBounds(), juce::Rectangle<int>(800, 0, 100, 100));
        EXPECT_FALSE(animator.isAnimating());
        EXPECT_FALSE(animator.isTimerRunning());
    }
}

TEST(ComponentAnimator, ZeroTimeEndsOnTheFirstTick)
{
    Stage stage;
    SteppedAnimator animator;
    animator.animateComponent(&stage.child, {300, 50, 40, 30}, 0.5f, 0, false, 1.0, 1.0,
                              ComponentAnimator::easeOutCubic);
    EXPECT_EQ(stage.child.getX(), 0); // nothing moves before the tick
    animator.tickAt(20);
    EXPECT_EQ(stage.child.getBounds(), juce::Rectangle<int>(300, 50, 40, 30));
    // JUCE keeps a component's alpha in one byte, so 0.5 does not come back exactly.
    EXPECT_NEAR(stage.child.getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE(animator.isAnimating());
}

TEST(ComponentAnimator, FadeOutFadesAPictureThatIsDeletedAtTheEnd)
{
    Stage stage;
    stage.parent.setOpaque(true);
    plumo::uitest::OnDesktop shown(stage.parent, {50, 50, 1000, 200});
    SteppedAnimator animator;
    animator.fadeOut(&stage.child, 100, ComponentAnimator::linear);

    // The component is hidden at once and a proxy in the same parent shows the fade, which makes
    // two children.
    EXPECT_FALSE(stage.child.isVisible());
    ASSERT_EQ(stage.parent.getNumChildComponents(), 2);
    auto* proxy = stage.parent.getChildComponent(0); // placed behind the component
    ASSERT_NE(proxy, &stage.child);
    // Both start as true so that the check fails unless the call clears them.
    bool clicks = true, childClicks = true;
    proxy->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks || childClicks || proxy->getWantsKeyboardFocus());

    // Always the cubic ease-out: 87.5 % of the fade at half time.
    animator.tickAt(50);
    // The linear easing passed above would leave 0.5 here.
    EXPECT_NEAR(proxy->getAlpha(), 0.125f, 0.01f);
    // This tick deletes the proxy, so the pointer must not be used after it.
    animator.tickAt(100);
    EXPECT_EQ(stage.parent.getNumChildComponents(), 1);
    EXPECT_FALSE(stage.child.isVisible());
    // The hidden component ends at alpha 0, so setVisible alone would not bring it back to sight.
    EXPECT_EQ(stage.child.getAlpha(), 0.0f);
}

TEST(ComponentAnimator, ProxyOutlivesItsComponentAndTasksOfDeletedComponentsEnd)
{
    juce::Component parent;
    parent.setBounds(0, 0, 300, 100);
    plumo::uitest::OnDesktop shown(parent, {50, 50, 300, 100});
    auto faded = std::make_unique<juce::Component>();
    auto moved = std::make_unique<juce::Component>();
    parent.addAndMakeVisible(*faded);
    parent.addAndMakeVisible(*moved);
    faded->setBounds(0, 0, 50, 50);
    moved->setBounds(100, 0, 50, 50);

    SteppedAnimator animator;
    animator.fadeOut(faded.get(), 100, ComponentAnimator::easeOutCubic);
    animator.animateComponent(moved.get(), {200, 0, 50, 50}, 1.0f, 100, false, 1.0, 1.0, ComponentAnimator::linear);
    // Deleting both while their tasks run also takes them out of the parent. The fade goes on with
    // its own proxy, while the move has nothing left to act on.
    faded.reset();
    moved.reset();
    ASSERT_EQ(parent.getNumChildComponents(), 1); // the proxy

    animator.tickAt(40);
    EXPECT_EQ(parent.getNumChildComponents(), 1);
    EXPECT_TRUE(animator.isAnimating());
    animator.tickAt(100);
    EXPECT_EQ(parent.getNumChildComponents(), 0);
    EXPECT_FALSE(animator.isAnimating());
}

TEST(ComponentAnimator, ObserverCallsBackWhileAnimatingAndOnceMoreAtTheEnd)
{
    Stage stage;
    ComponentAnimator animator;
    ComponentAnimationObserver observer(&animator);
    std::vector<double> calls;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    observer.callback = [&] { calls.push_back(juce::Time::getMillisecondCounterHiRes() - start); };

    animator.animateComponent(&stage.child, {500, 0, 100, 100}, 1.0f, 200, false, 1.0, 1.0,
                              ComponentAnimator::easeOutCubic);
    pump(450);
    ASSERT_FALSE(animator.isAnimating());
    // Frames about every 20 ms while the 200 ms run, then nothing more.
    EXPECT_GE(calls.size(), 6u);
    // 200 ms at 20 ms a frame gives about 10 calls; the range leaves room for an uneven timer.
    EXPECT_LE(calls.size(), 14u);
    const auto count = calls.size();
    pump(100);
    EXPECT_EQ(calls.size(), count);
    EXPECT_LT(calls.back(), 350.0);

    // Cancelling a component that has no animation sends nothing.
    juce::Component other;
    animator.cancelAnimation(&other, true);
    pump(50);
    EXPECT_EQ(calls.size(), count);
}
