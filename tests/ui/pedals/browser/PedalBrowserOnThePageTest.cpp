/*
 * Clicks through the complete editor window to check that the browser adds, replaces and closes as
 * a user would see it. Window writes the page index and a two-pedal chain before it builds the
 * editor, then shows the editor and attaches a mouse to it. Clicks go in through the window and
 * results are read back from the parameters and the browser. A test calls open before it uses the
 * browser's buttons; that needs fewer than eight pedals, since it clicks the empty slot.
 */
#include "kit/UiKit.h"
#include "dsp/host/PedalRouting.h"
#include "processor/ApvtsManager.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/foundation/controls/SegmentedControl.h"
#include "ui/pedals/PedalPageView.h"
#include "ui/pedals/browser/PedalBrowser.h"

#include <gtest/gtest.h>

using namespace plumo;
using namespace plumo::quillon_plugin::ui;
namespace Ids = juce_plugin_template::PropertyIdentifier;

namespace {

void set(juce::RangedAudioParameter* p, float real) { p->setValueNotifyingHost(p->convertTo0to1(real)); }
float real(juce::RangedAudioParameter* p) { return p->convertFrom0to1(p->getValue()); }

// The product window on the pedal page with two pedals, clicked through its peer.
struct Window
{
    uitest::UiFixture f;
    juce_plugin_template::PluginProcessor& processor{ *f.processor };
    // The order of these members matters: they are destroyed in reverse, so the mouse and the
    // desktop holder go before the editor they were given, and the editor before the processor.
    std::unique_ptr<juce_plugin_template::PluginEditor> editor;
    std::unique_ptr<uitest::OnDesktop> shown;
    std::unique_ptr<uitest::Mouse> mouse;

    Window()
    {
        processor.temporaryState.setProperty(Ids::PresentPageIndex, 1, nullptr);
        // Index 33 is the type of slot 0, and 33 + 54 = 87 that of slot 1.
        auto& apvts = *processor.apvtsManager;
        set(apvts.getProgramParameterByIndex(33), 5.0f);
        set(apvts.getProgramParameterByIndex(87), 6.0f);
        set(apvts.getProgramParameter(quillon_plugin::NumberOfPedals), 2.0f);
        editor = std::make_unique<juce_plugin_template::PluginEditor>(processor, false);
        shown = std::make_unique<uitest::OnDesktop>(*editor, juce::Rectangle<int>(0, 0, 1024, 578));
        mouse = std::make_unique<uitest::Mouse>(*editor);
        juce::Desktop::setMousePosition({ 1270, 790 }); // the display's own pointer away from the window
        uitest::pump(50);
    }
    MainEditor& main() { return dynamic_cast<MainEditor&>(*editor->getMainComponent()); }
    PedalBrowser& browser() { return dynamic_cast<PedalBrowser&>(main().getPedalPage()->getBrowser()); }
    juce::Point<int> centreOf(juce::Component& c) { return editor->getLocalPoint(&c, c.getLocalBounds().getCentre()); }
    juce::Point<int> modelButton(int model)
    {
        // Buttons are numbered by their place in modelOrder, so the model number is first looked
        // up there. A model absent from the list would give an index one past its end.
        const auto& order = PedalBrowser::modelOrder();
        return centreOf(browser().getModelButton((int) (std::find(order.begin(), order.end(), model) - order.begin())));
    }
    bool browserShown() { return browser().isShowing(); }
    int count() { return juce::roundToInt(real(processor.apvtsManager->getProgramParameter(quillon_plugin::NumberOfPedals))); }
    int typeAt(int position) { return juce::roundToInt(real(processor.apvtsManager->getPedalParameter(position, 0))); }
    void open()
    {
        mouse->click(centreOf(main().getPedalPage()->getBoard().getEmptySlot().getButton()));
        uitest::pump(50);
    }
};

} // namespace

TEST(PedalBrowserOnThePage, APickAddsAPedalAndTheNextReplacesIt)
{
    Window w;
    w.open();
    ASSERT_TRUE(w.browserShown());
    EXPECT_EQ(w.browser().getNameLabel().getText(), "WN260"); // the page's choice on opening
    EXPECT_EQ(w.browser().targetPosition, 2);

    w.mouse->click(w.modelButton(0));
    uitest::pump(30);
    EXPECT_EQ(w.count(), 3);
    EXPECT_EQ(w.typeAt(2), 1); // Scorra at the end of the chain
    EXPECT_EQ(w.browser().getNameLabel().getText(), "Scorra");

    w.mouse->move({ 500, 300 }); // not a double click
    w.mouse->click({ 500, 300 });
    // Position 2 now holds a pedal, so choice 5 overwrites its type with 6 and the count stays at
    // 3.
    w.mouse->click(w.modelButton(5));
    uitest::pump(30);
    EXPECT_EQ(w.count(), 3);
    EXPECT_EQ(w.typeAt(2), 6); // the same pedal, now an Orbisel
    EXPECT_EQ(w.typeAt(0), 5);
    EXPECT_TRUE(w.browserShown());
}

TEST(PedalBrowserOnThePage, ClosesByItsButtonADoubleClickOrAClickBesideThePanel)
{
    Window w;
    const std::function<void(Window&)> closings[] = {
        [](Window& x) { x.mouse->click(x.centreOf(x.browser().getCloseButton())); },
        [](Window& x) { x.mouse->doubleClick(x.modelButton(7)); },
        [](Window& x) { x.mouse->click({ 50, 200 }); },
    };
    int added = 0;
    // Each round reopens the browser and measures the change in count from its own start. The
    // chain begins with two pedals; the double click appends type 8 at position 2 once, not once
    // per click, and the other two ways add nothing.
    for (const auto& close : closings)
    {
        w.open();
        ASSERT_TRUE(w.browserShown());
        const int before = w.count();
        close(w);
        uitest::pump(50);
        EXPECT_FALSE(w.browserShown());
        EXPECT_FALSE(w.main().getPedalPage()->isInDialogState());
        added += w.count() - before;
    }
    EXPECT_EQ(added, 1); // only the double click picked (a Brashford)
    EXPECT_EQ(w.typeAt(2), 8);
}
