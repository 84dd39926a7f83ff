#pragma once

#include "ui/foundation/CachedBlur.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::quillon_plugin::ui
{

// A top component (the main editor) that keeps a blurred picture of itself,
// from which the components inside it paint frosted glass.
class GlassyImageProvider
{
public:
    virtual ~GlassyImageProvider() = default;
    // The current blurred picture of the provider's whole area.
    virtual juce::Image& getGlassyImage() = 0;
    virtual juce::Rectangle<int> getGlassyImageBoundsInTopComponent() = 0;
};

class GlassyEffectHelper
{
public:
    // The frosted-glass background of a component: the piece of the nearest
    // provider's picture behind it (rounded corners of 10), tinted by 20 %
    // black and a 60 % blue-grey gradient. Only the tint without a provider.
    static void drawComponentBackground(juce::Component& component, juce::Graphics& g);

    // The nearest ancestor that provides a glassy picture, or null.
    static GlassyImageProvider* findProvider(juce::Component& component);
    // Where the component lies in the provider's picture: its position
    // relative to the nearest main component, or in its parent without one.
    static juce::Point<int> sourcePosition(juce::Component& component);
};

// An opaque view of a blurred (and optionally darkened) copy of a picture.
class BlurEffectImageView : public juce::Component
{
public:
    explicit BlurEffectImageView(float radius);
    ~BlurEffectImageView() override;

    void setSourceImage(const juce::Image& image);
    // Takes effect at the next refresh.
    void setDarkOverlay(bool dark) { darkOverlay = dark; }
    void refreshEffectedImage();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    const juce::Image& getEffectedImage() const noexcept { return effectedImage; }

private:
    std::shared_ptr<plumo::ui::CachedBlur> cachedBlur;
    juce::Image sourceImage;
    juce::Image effectedImage;
    bool darkOverlay = false;
    float blurRadius;
};

} // namespace plumo::quillon_plugin::ui
