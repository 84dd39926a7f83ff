/*
 * Paints frosted glass in two ways: a component cuts its background out of a blurred picture kept
 * by an ancestor, or a view shows a blurred picture of its own. For the first,
 * drawComponentBackground walks up the parents on each call to find the provider and the
 * component's place in its picture. For the second, refreshEffectedImage blurs the source and
 * keeps the result, so paint merely stretches it over the view.
 */
#include "ui/foundation/GlassyEffect.h"

#include "ui/foundation/PluginMainComponent.h"

namespace plumo::quillon_plugin::ui
{

GlassyImageProvider* GlassyEffectHelper::findProvider(juce::Component& component)
{
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* provider = dynamic_cast<GlassyImageProvider*>(c))
            return provider;
    return nullptr;
}

juce::Point<int> GlassyEffectHelper::sourcePosition(juce::Component& component)
{
    juce::Point<int> position = component.getPosition();
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
    {
        // Tested before the addition, so the main component's own position stays out of the sum. A
        // component at (10, 20) in a panel at (100, 50) of the main component gives (110, 70).
        if (dynamic_cast<juce_plugin_template::PluginMainComponent*>(c) != nullptr)
            return position;
        position += c->getPosition();
    }
    // No main component was found, so the sum gathered on the way up is dropped.
    return component.getPosition();
}

void GlassyEffectHelper::drawComponentBackground(juce::Component& component, juce::Graphics& g)
{
    const int w = component.getWidth(), h = component.getHeight();
    if (auto* provider = findProvider(component))
    {
        const auto& image = provider->getGlassyImage();
        const auto from = sourcePosition(component);
        // Limits the rounded clip to the picture; the tint below is drawn after the clip is
        // undone.
        juce::Graphics::ScopedSaveState state(g);
        juce::Path clip;
        clip.addRoundedRectangle(0.0f, 0.0f, (float)w, (float)h, 10.0f);
        g.reduceClipRegion(clip);
        g.setOpacity(1.0f);
        // Source and target have the same size, so the piece is not scaled. This relies on one
        // picture pixel standing for one unit of the main component.
        g.drawImage(image, 0, 0, w, h, from.x, from.y, w, h);
    }
    juce::Path shape;
    // Inset by half a pixel on each side: a width of 100 spans 0.5 to 99.5. The lower limit of 0
    // keeps an empty component from giving a negative size.
    shape.addRoundedRectangle(0.5f, 0.5f, (float)juce::jmax(w - 1, 0), (float)juce::jmax(h - 1, 0), 5.5f);
    g.setColour(juce::Colour(0x33000000));
    g.fillPath(shape);
    g.setGradientFill(
        juce::ColourGradient(juce::Colour(0x993d4855), 0.0f, 0.0f, juce::Colour(0x99202b36), 0.0f, (float)h, false));
    g.fillPath(shape);
}

// The blur takes whole radii, so 12.7 blurs with 12, while blurRadius keeps the fraction.
BlurEffectImageView::BlurEffectImageView(float radius)
    : cachedBlur(std::make_shared<plumo::ui::CachedBlur>((int)radius)), blurRadius(radius)
{
    setOpaque(true);
}

BlurEffectImageView::~BlurEffectImageView() = default;

void BlurEffectImageView::setSourceImage(const juce::Image& image)
{
    sourceImage = image;
    refreshEffectedImage();
    repaint();
}

void BlurEffectImageView::refreshEffectedImage()
{
    effectedImage = cachedBlur->render(sourceImage);
    if (darkOverlay && effectedImage.isValid())
    {
        // Darken a copy: the blur's own picture stays as it is, so another
        // refresh of the same source is not darkened twice.
        effectedImage = effectedImage.createCopy();
        juce::Graphics g(effectedImage);
        g.fillAll(juce::Colour(0x66000000));
    }
}

void BlurEffectImageView::paint(juce::Graphics& g)
{
    if (!effectedImage.isValid())
        return;
    if (effectedImage.getWidth() <= 0 || effectedImage.getHeight() <= 0)
    {
        g.drawImageAt(effectedImage, 0, 0);
        return;
    }
    // Each axis has its own factor, so the picture fills the view even if the proportions differ:
    // 150 pixels across a view of 300 are drawn at 2.
    g.drawImageTransformed(effectedImage,
                           juce::AffineTransform::scale((float)getWidth() / (float)effectedImage.getWidth(),
                                                        (float)getHeight() / (float)effectedImage.getHeight()));
}

void BlurEffectImageView::resized()
{
    refreshEffectedImage();
}

void BlurEffectImageView::lookAndFeelChanged()
{
    refreshEffectedImage();
    repaint();
}

} // namespace plumo::quillon_plugin::ui
