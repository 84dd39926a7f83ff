/*
 * Checks how a power LED turns changes of its value into the glow on screen: a fade while a fade
 * time is set, a direct switch without one or when the owner asks. Each test shows the LED on the
 * desktop, changes it, pumps the message loop and reads the glow, the animator and the child
 * count. The fade checks depend on timing, so pump lengths and fade duration belong together.
 */
#include "kit/UiKit.h"
#include "ui/foundation/controls/StompPowerLed.h"

#include <gtest/gtest.h>

using plumo::quillon_plugin::ui::StompPowerLed;
using plumo::uitest::pump;

namespace
{

struct ShownLed
{
    // Members are destroyed in reverse order: the desktop holder goes before the panel it shows,
    // and the LED before its parent.
    juce::Component panel;
    StompPowerLed led;
    std::unique_ptr<plumo::uitest::OnDesktop> shown;
    ShownLed()
    {
        panel.addAndMakeVisible(led);
        led.setBounds(138, 63, 43, 43);
        shown = std::make_unique<plumo::uitest::OnDesktop>(panel, juce::Rectangle<int>(100, 100, 320, 200));
        pump(30); // the initial false arrives
    }
};

} // namespace

TEST(StompPowerLed, GlowFadesInAndOutOverTheFadeTime)
{
    ShownLed rig;
    EXPECT_FALSE(rig.led.getGlow().isVisible());
    EXPECT_FALSE(rig.led.getAnimator().isAnimating());
    EXPECT_EQ(rig.led.getNumChildComponents(), 2);

    rig.led.value = true;
    // Must end inside the default fade, while 40 + 250 must outlast it; a default outside that
    // range breaks these checks.
    pump(40);
    EXPECT_TRUE(rig.led.getGlow().isVisible());
    EXPECT_TRUE(rig.led.getAnimator().isAnimating());
    EXPECT_GT(rig.led.getGlow().getAlpha(), 0.0f);
    EXPECT_LT(rig.led.getGlow().getAlpha(), 1.0f);
    pump(250);
    EXPECT_FLOAT_EQ(rig.led.getGlow().getAlpha(), 1.0f);
    EXPECT_FALSE(rig.led.getAnimator().isAnimating());

    rig.led.value = true; // no change: nothing animates
    pump(30);
    EXPECT_FALSE(rig.led.getAnimator().isAnimating());

    // Off: the glow goes at once, a picture of it fades and is then deleted.
    rig.led.value = false;
    pump(30);
    EXPECT_FALSE(rig.led.getGlow().isVisible());
    EXPECT_EQ(rig.led.getNumChildComponents(), 3);
    EXPECT_TRUE(rig.led.getAnimator().isAnimating());
    pump(250);
    EXPECT_EQ(rig.led.getNumChildComponents(), 2);
    EXPECT_FALSE(rig.led.getGlow().isVisible());
}

TEST(StompPowerLed, LightsAtOnceWithoutFadeTimeOrWhenAsked)
{
    ShownLed rig;
    rig.led.fadeDurationMsec = 0;
    rig.led.value = true;
    pump(30);
    EXPECT_TRUE(rig.led.getGlow().isVisible());
    EXPECT_FLOAT_EQ(rig.led.getGlow().getAlpha(), 1.0f);
    EXPECT_FALSE(rig.led.getAnimator().isAnimating());
    rig.led.value = false;
    pump(30);
    EXPECT_FALSE(rig.led.getGlow().isVisible());
    EXPECT_EQ(rig.led.getNumChildComponents(), 2);

    // Lit at once by the owner; the equal value that follows makes no fade.
    rig.led.fadeDurationMsec = 150;
    rig.led.setLitImmediately(true);
    // No pump before this check: the call must act before it returns, unlike the assignments to
    // value.
    EXPECT_TRUE(rig.led.getGlow().isVisible());
    EXPECT_FLOAT_EQ(rig.led.getGlow().getAlpha(), 1.0f);
    rig.led.value = true;
    pump(30);
    EXPECT_FALSE(rig.led.getAnimator().isAnimating());
    rig.led.setLitImmediately(false);
    EXPECT_FALSE(rig.led.getGlow().isVisible());
}
