#include "kit/UiKit.h"
#include "support/AllocationCounter.h"
#include "ui/foundation/GlassyEffect.h"
#include "ui/foundation/InternalDialog.h"
#include "ui/foundation/PluginMainComponent.h"

#include <gtest/gtest.h>

using namespace plumo::juce_plugin_template;
using namespace plumo::quillon_plugin::ui;
using plumo::uitest::pixel;
using plumo::uitest::snap;

namespace
{

// A page that offers one browser as its dialog.
struct Page : InternalDialogServer
{
    juce::Component browser;
    int added = 0, removed = 0;
    ~Page() override { leaveDialogStateForGood(); }
    juce::Component* getDialogComponent() const override { return const_cast<juce::Component*>(&browser); }
    juce::String getDialogMessage() override { return "browser"; }
    void onDialogClientAdded() override { ++added; }
    void onDialogClientRemoved() override { ++removed; }
};

// A host that lifts a server's dialog component into its dialog layer.
struct Host : InternalDialogClient
{
    juce::Component layer;
    int enters = 0, exits = 0;
    void onEnterDialogState(const InternalDialogServer& server) override
    {
        ++enters;
        if (auto* c = server.getDialogComponent(); c != nullptr && c->getParentComponent() != &layer)
            layer.addAndMakeVisible(c);
    }
    void onExitDialogState(const InternalDialogServer& server) override
    {
        ++exits;
        if (auto* c = server.getDialogComponent())
            layer.removeChildComponent(c);
    }
};

// A main component that keeps a picture as its glass.
struct Main : PluginMainComponent, GlassyImageProvider
{
    juce::Image glass;
    juce::Point<int> getViewSize() const override { return {getWidth(), getHeight()}; }
    juce::Image& getGlassyImage() override { return glass; }
    juce::Rectangle<int> getGlassyImageBoundsInTopComponent() override { return getLocalBounds(); }
};

struct GlassPanel : juce::Component
{
    void paint(juce::Graphics& g) override { GlassyEffectHelper::drawComponentBackground(*this, g); }
};

} // namespace

TEST(InternalDialog, PageDialogIsLiftedIntoTheHostAndRemovedWithOneNoticePerExit)
{
    Host host;
    {
        Page page;
        page.registerInternalDialogClient(&host);
        page.registerInternalDialogClient(&host); // kept once, both told to the page
        EXPECT_EQ(page.added, 2);

        page.enterDialogState();
        EXPECT_EQ(host.enters, 1);
        EXPECT_EQ(page.browser.getParentComponent(), &host.layer);
        EXPECT_TRUE(page.browser.isVisible());
        page.enterDialogState(); // told again, still one child
        EXPECT_EQ(host.enters, 2);
        EXPECT_EQ(host.layer.getNumChildComponents(), 1);

        page.exitDialogState();
        page.exitDialogState();
        EXPECT_EQ(host.exits, 1);
        EXPECT_EQ(host.layer.getNumChildComponents(), 0);

        Host other;
        page.unregisterInternalDialogClient(&other); // never registered: the page still hears of it
        EXPECT_EQ(page.removed, 1);
    }
    // A page going away leaves the dialog state once more, whatever its state.
    EXPECT_EQ(host.exits, 2);

    Page page;
    page.registerInternalDialogClient(&host);
    page.enterDialogState();
    page.unregisterInternalDialogClient(&host);
    page.exitDialogState();
    EXPECT_EQ(host.exits, 2); // an unregistered host hears nothing
}

TEST(GlassyEffect, PanelSamplesTheGlassBehindItThroughNestedParents)
{
    Main main;
    main.setBounds(0, 0, 200, 150);
    main.glass = juce::Image(juce::Image::ARGB, 200, 150, true);
    main.glass.clear(main.glass.getBounds(), juce::Colours::black);
    // A white square where the panel's (10, 10) lies: 30 + 20 across, 40 + 15 down.
    main.glass.clear({60, 65, 6, 6}, juce::Colours::white);

    juce::Component page;
    main.addAndMakeVisible(page);
    page.setBounds(30, 40, 150, 100);
    GlassPanel panel;
    page.addAndMakeVisible(panel);
    panel.setBounds(20, 15, 80, 60);

    const auto picture = snap(panel);
    EXPECT_GT(pixel(picture, 12, 12).getBrightness(), 0.45f);
    EXPECT_LT(pixel(picture, 40, 30).getBrightness(), 0.3f);

    // Without a provider only the tint is painted: the same at every x.
    GlassPanel alone;
    alone.setBounds(0, 0, 80, 60);
    const auto tint = snap(alone);
    EXPECT_EQ(pixel(tint, 12, 12), pixel(tint, 40, 12));
    EXPECT_GT(pixel(tint, 40, 30).getAlpha(), 0);
}

TEST(CachedBlur, BlursOnlyChangedPicturesWithoutAllocatingOnceWarm)
{
    plumo::ui::CachedBlur blur(80);
    juce::Image page(juce::Image::ARGB, 400, 240, true);
    page.clear(page.getBounds(), juce::Colours::black);
    page.clear({200, 0, 200, 240}, juce::Colours::white);

    auto blurred = blur.render(page);
    ASSERT_EQ(blurred.getBounds(), page.getBounds());
    // The sharp edge at x 200 is spread over tens of pixels each way.
    const float atEdge = pixel(blurred, 200, 120).getBrightness();
    EXPECT_NEAR(atEdge, 0.5f, 0.15f);
    EXPECT_GT(pixel(blurred, 170, 120).getBrightness(), 0.1f);
    EXPECT_LT(pixel(blurred, 230, 120).getBrightness(), 0.9f);
    EXPECT_LT(pixel(blurred, 20, 120).getBrightness(), 0.05f);
    EXPECT_GT(pixel(blurred, 380, 120).getBrightness(), 0.95f);

    blur.render(page);
    EXPECT_EQ(blur.getRenderCount(), 1); // same picture: no new blur

    // New pictures of the same size blur again and allocate nothing.
    std::size_t allocations = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        page.clear({10 * frame, 10, 10, 10}, juce::Colours::red);
        plumo::test::ScopedAllocationCheck check;
        blur.render(page);
        allocations += check.count();
    }
    EXPECT_EQ(blur.getRenderCount(), 4);
    EXPECT_EQ(allocations, 0u);
}

TEST(BlurEffectImageView, NothingWithoutSourceAndTheSameDarknessAfterAResize)
{
    BlurEffectImageView view(20.0f);
    view.setBounds(0, 0, 100, 60);
    auto paintOverRed = [&view]
    {
        juce::Image image(juce::Image::ARGB, 100, 60, true);
        image.clear(image.getBounds(), juce::Colours::red);
        juce::Graphics g(image);
        view.paintEntireComponent(g, false);
        return image;
    };
    EXPECT_EQ(pixel(paintOverRed(), 50, 30), juce::Colours::red);

    juce::Image source(juce::Image::ARGB, 100, 60, true);
    source.clear(source.getBounds(), juce::Colours::white);
    view.setDarkOverlay(true);
    view.setSourceImage(source);
    const auto first = pixel(paintOverRed(), 50, 30);
    EXPECT_NEAR(first.getBrightness(), 0.6f, 0.02f); // white under 40 % black

    view.setBounds(0, 0, 100, 61);
    view.setBounds(0, 0, 100, 60);
    EXPECT_EQ(pixel(paintOverRed(), 50, 30), first);
}
