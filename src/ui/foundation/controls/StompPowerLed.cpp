/*
 * Shows a lamp as a fixed unlit picture with a glow picture above it that fades in and out. Writes
 * to value arrive at valueChanged, which compares them with lastState and starts a fade only on a
 * real change; setLitImmediately sets both itself and so skips the fade.
 */
#include "ui/foundation/controls/StompPowerLed.h"

#include "BinaryData.h"

#include <cmath>
#include <limits>

namespace plumo::quillon_plugin::ui
{

namespace
{

bool fullyOpaque(float alpha)
{
    return std::abs(alpha - 1.0f) <= std::numeric_limits<float>::epsilon();
}

} // namespace

StompPowerLed::StompPowerLed()
{
    offImage.setImage(juce::ImageCache::getFromMemory(BinaryData::led_off_png, BinaryData::led_off_pngSize),
                      juce::RectanglePlacement::centred);
    glowImage.setImage(juce::ImageCache::getFromMemory(BinaryData::led_glow_png, BinaryData::led_glow_pngSize),
                       juce::RectanglePlacement::centred);
    offImage.setInterceptsMouseClicks(false, false);
    glowImage.setInterceptsMouseClicks(false, false);
    // The glow is added second, so it lies above the unlit picture, and it stays hidden until lit.
    addChildComponent(offImage);
    addChildComponent(glowImage);
    offImage.setVisible(true);
    value.addListener(this);
    value = false;
}

StompPowerLed::~StompPowerLed()
{
    value.removeListener(this);
}

void StompPowerLed::resized()
{
    // Fixed places whatever the component's size: 14 pixels on each side centre the 15 pixel lamp
    // in the 43 pixel glow.
    offImage.setBounds(14, 14, 15, 15);
    glowImage.setBounds(0, 0, 43, 43);
}

void StompPowerLed::setLitImmediately(bool lit)
{
    // A fade still running would go on changing the alpha, so it ends before the alpha is set.
    animator.cancelAnimation(&glowImage, true);
    glowImage.setAlpha(1.0f);
    glowImage.setVisible(lit);
    lastState = lit;
    // The switch agrees, so its pending or next notice of this state is no change.
    value = lit;
    repaint();
}

void StompPowerLed::valueChanged(juce::Value& v)
{
    if (!v.refersToSameSourceAs(value))
        return;
    const bool on = (bool)value.getValue();
    if (on != lastState)
    {
        if (on)
        {
            if (fadeDurationMsec < 1)
            {
                glowImage.setAlpha(1.0f);
                glowImage.setVisible(true);
            }
            else if (!(glowImage.isVisible() && fullyOpaque(glowImage.getAlpha())))
            {
                // Made transparent before it is shown, so the glow can't flash at full strength
                // before the fade's first step.
                glowImage.setAlpha(0.0f);
                glowImage.setVisible(true);
                animator.animateComponent(&glowImage, glowImage.getBounds(), 1.0f, fadeDurationMsec, false, 1.0, 1.0,
                                          ComponentAnimator::linear);
            }
        }
        else
        {
            if (fadeDurationMsec >= 1 && glowImage.isShowing())
                animator.animateComponent(&glowImage, glowImage.getBounds(), 0.0f, fadeDurationMsec, true, 1.0, 1.0,
                                          ComponentAnimator::easeOutCubic);
            else
                animator.cancelAnimation(&glowImage, false);
            glowImage.setVisible(false);
        }
    }
    lastState = on;
    repaint();
}

} // namespace plumo::quillon_plugin::ui
