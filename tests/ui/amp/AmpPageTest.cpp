/*
 * Drives an amplifier page through processor parameters and temporary state, then reads back the
 * picture, label, browser and bounds that result. The path is the same in the page tests: choose()
 * or set() writes parameters, the message loop is pumped, and the page's own components are
 * inspected. The two composition tests need no page and call static functions that map amplifier,
 * cabinet and power to a picture index or a browser page name. Fade and dialog tests also write
 * the temporary state tree directly, so they depend on the order of writes and pumps.
 */
#include "amp/AmpTestSupport.h"
#include "processor/PropertyIdentifier.h"
#include "ui/amp/AmpControlPanel.h"
#include "ui/amp/AmpPageView.h"
#include "ui/amp/PerspectiveLabel.h"
#include "ui/foundation/SkinnedControls.h"

#include <gtest/gtest.h>

#include <set>

using namespace plumo::uitest;
using plumo::quillon_plugin::ui::AmpPageView;
namespace id = plumo::juce_plugin_template::PropertyIdentifier;

namespace {

// Program parameter indices as set() takes them. The values passed with them are real ones, such
// as cabinet 13, not normalised ones.
constexpr unsigned kAmpType = 0, kAmpOn = 1, kCabinetType = 28;

struct Page : AmpFixture
{
    // Constructed after the base fixture, so the processor has finished its start-up wait, and
    // destroyed before that fixture goes.
    AmpPageView page{ *processor };

    void choose(int ampType, bool on, int cabinetType)
    {
        set(kAmpType, (float) ampType);
        set(kAmpOn, on ? 1.0f : 0.0f);
        set(kCabinetType, (float) cabinetType);
        // Each set() has pumped 20 ms already; this gives the page more time after the last of the
        // three changes.
        pump(30);
    }
    int shownPicture() { return (int) page.getBackground().getSkinResourceIndex(); }
};

// Tallies dialog notifications. An open dialog can be announced more than once, so tests compare
// entry counts against an earlier count.
struct CountingClient : plumo::juce_plugin_template::InternalDialogClient
{
    int entered = 0, left = 0;
    void onEnterDialogState(const plumo::juce_plugin_template::InternalDialogServer&) override { ++entered; }
    void onExitDialogState(const plumo::juce_plugin_template::InternalDialogServer&) override { ++left; }
};

} // namespace

TEST(AmpPageComposition, EveryCombinationHasItsOwnPicture)
{
    // The expected numbers fit one scheme. Cabinet 13 has its own block, 114 to 119. The other 19
    // cabinets count from 0 with those above 13 moved down by one, plus 19 for amplifier 2 or 38
    // for amplifier 0, plus 57 when off. So amplifier 0, cabinet 19, off is 18 + 38 + 57 = 113.
    // Values outside the ranges give -1.
    const struct
    {
        int amp, cabinet;
        bool on;
        int picture;
    } cases[] = {
        { 1, 0, true, 0 },     { 0, 19, false, 113 }, { 1, 13, true, 114 }, { 2, 13, true, 115 },
        { 0, 13, true, 116 },  { 1, 13, false, 117 }, { 2, 13, false, 118 }, { 0, 13, false, 119 },
        { 2, 9, true, 28 },    { 2, 9, false, 85 },   { 1, 12, true, 12 },  { 1, 14, true, 13 },
        { 0, 0, true, 38 },    { 2, 19, false, 94 },  { 3, 0, true, -1 },   { -1, 0, true, -1 },
        { 1, 20, true, -1 },   { 1, 25, false, -1 },  { 1, -1, true, -1 },
    };
    for (auto c : cases)
        EXPECT_EQ(AmpPageView::compositionIndex(c.amp, c.cabinet, c.on), c.picture)
            << c.amp << " " << c.cabinet << " " << c.on;

    // 3 amplifiers, 20 cabinets and 2 power states make 120 inputs. 120 distinct results with
    // lowest 0 and highest 119 leave no gap and no duplicate.
    std::set<int> pictures;
    for (int amp = 0; amp <= 2; ++amp)
        for (int cabinet = 0; cabinet <= 19; ++cabinet)
            for (bool on : { false, true })
                pictures.insert(AmpPageView::compositionIndex(amp, cabinet, on));
    EXPECT_EQ(pictures.size(), 120u);
    EXPECT_EQ(*pictures.begin(), 0);
    EXPECT_EQ(*pictures.rbegin(), 119);
}

TEST(AmpPageComposition, CabinetBrowserPageOfEachCabinet)
{
    // Both ends of each range are tried: 0 and 6, 7 and 12, 14 and 19, with 13 alone between the
    // last two.
    const std::pair<int, const char*> cases[] = { { 0, "wn_series" }, { 6, "wn_series" },  { 7, "jm_series" },
                                                  { 12, "jm_series" }, { 13, "user_ir" }, { 14, "xf_series" },
                                                  { 19, "xf_series" }, { 20, "" },         { -1, "" } };
    for (auto [type, page] : cases)
        EXPECT_EQ(AmpPageView::cabinetPageFor(type), juce::String(page)) << type;
}

TEST(AmpPage, PictureAndLabelFollowTheParameters)
{
    Page f;
    f.choose(1, true, 0);
    EXPECT_EQ(f.shownPicture(), 0);
    EXPECT_EQ((int) f.processor->temporaryState[id::AmpPage_AmpCabinetComposition], 0);
    f.choose(2, true, 9);
    EXPECT_EQ(f.shownPicture(), 28);
    f.choose(2, false, 9);
    EXPECT_EQ(f.shownPicture(), 85);
    f.choose(0, false, 19);
    EXPECT_EQ(f.shownPicture(), 113);
    EXPECT_FALSE(f.page.getPerspectiveLabel().isVisible());

    f.choose(0, true, 13);
    EXPECT_EQ(f.shownPicture(), 116);
    EXPECT_TRUE(f.page.getPerspectiveLabel().isVisible());

    // A reserved cabinet type keeps the picture and hides the label.
    f.choose(0, true, 22);
    EXPECT_EQ(f.shownPicture(), 116);
    EXPECT_FALSE(f.page.getPerspectiveLabel().isVisible());
}

TEST(AmpPage, UserImpulseResponseNameFollowsItsPath)
{
    Page f;
    // getChildWithProperty() returns an invalid tree when nothing matches, so validity is asserted
    // before the path is written.
    auto userIr = f.processor->apvtsManager->getPrivateTree().state.getChildWithProperty("id", "User_IR_Param");
    ASSERT_TRUE(userIr.isValid());
    userIr.setProperty("path", "Music/IR/My Cab.wav", nullptr);
    pump(30);
    EXPECT_EQ(f.page.getPerspectiveLabel().getDisplayedName(), "My Cab");
    EXPECT_TRUE(f.page.getPerspectiveLabel().getWarpedImage().isValid());
}

TEST(AmpPage, OldPictureFadesOverTheNewAndAFadeIsNeverRestarted)
{
    Page f;
    OnDesktop shown(f.page, { 0, 0, 1024, 578 });
    f.choose(2, true, 9);
    f.processor->temporaryState.setProperty(id::AmpPage_FadeAnimationDurationMsec, 400, nullptr);
    // Longer than the 400 ms fade, so a fade left over from choose() has ended before the one
    // under test starts.
    pump(450);
    ASSERT_FALSE(f.page.getAnimator().isAnimating());

    f.set(kAmpOn, 0.0f);
    // With the 20 ms inside set(), about 35 ms have passed, well inside the 400 ms fade.
    pump(15);
    auto& animator = f.page.getAnimator();
    EXPECT_TRUE(animator.isAnimating(&f.page.getFadingBackground()));
    EXPECT_EQ((int) f.page.getFadingBackground().getSkinResourceIndex(), 28);
    EXPECT_EQ(f.shownPicture(), 85);

    // A second change while the first fades shows at once beneath it.
    f.set(kCabinetType, 10.0f);
    pump(15);
    // Amplifier 2, cabinet 10, off: 10 + 19 + 57 = 86. The fading layer still holds 28, not the 85
    // that was shown in between.
    EXPECT_EQ(f.shownPicture(), 86);
    EXPECT_EQ((int) f.page.getFadingBackground().getSkinResourceIndex(), 28);
    EXPECT_TRUE(animator.isAnimating());

    // Resizing ends the fade at once.
    f.page.setSize(1024, 578 + 1);
    // The height of 579 matters: JUCE calls resized() only when the size really changes.
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_FALSE(f.page.getFadingBackground().isVisible());
}

TEST(AmpPage, BrowsersArePresentedAsDialogs)
{
    Page f;
    CountingClient client;
    f.page.registerInternalDialogClient(&client);
    auto& tree = f.processor->temporaryState;
    f.choose(1, true, 13);
    EXPECT_EQ(f.page.getDialogComponent(), nullptr);

    tree.setProperty(id::AmpPage_PresentCabinetBrowser, true, nullptr);
    pump(20);
    EXPECT_EQ(f.page.getCabinetBrowserPageId().toString(), "user_ir");
    EXPECT_EQ(f.page.getDialogComponent(), &f.page.getCabinetBrowser());
    EXPECT_TRUE(f.page.isInDialogState());
    // Kept as a baseline, because opening may notify more than once.
    const int entered = client.entered;
    EXPECT_GE(entered, 1);

    // While open: no new page is written, and unrelated changes re-notify.
    f.page.getCabinetBrowserPageId() = "jm_series";
    // Setting a ValueTree property to the value it already has sends no change message. Cabinet 13
    // would give "user_ir", so a rewrite of the page id would be noticed below.
    tree.setProperty(id::AmpPage_PresentCabinetBrowser, true, nullptr);
    tree.setProperty("PresentPageIndex", 0, nullptr);
    tree.setProperty("SomethingElse", 1, nullptr);
    pump(20);
    EXPECT_EQ(f.page.getCabinetBrowserPageId().toString(), "jm_series");
    EXPECT_GT(client.entered, entered);

    // The cabinet browser's flag is still set here, so the amplifier browser takes precedence when
    // both are requested.
    tree.setProperty(id::AmpPage_PresentAmpBrowser, true, nullptr);
    pump(20);
    EXPECT_EQ(f.page.getDialogComponent(), &f.page.getAmpBrowser());

    tree.setProperty(id::AmpPage_PresentAmpBrowser, false, nullptr);
    tree.setProperty(id::AmpPage_PresentCabinetBrowser, false, nullptr);
    pump(20);
    EXPECT_FALSE(f.page.isInDialogState());
    // Moving between the two browsers did not count as leaving; the one exit comes when both flags
    // are down.
    EXPECT_EQ(client.left, 1);

    // Opening on another cabinet's page.
    f.set(kCabinetType, 8.0f);
    tree.setProperty(id::AmpPage_PresentCabinetBrowser, true, nullptr);
    pump(20);
    EXPECT_EQ(f.page.getCabinetBrowserPageId().toString(), "jm_series");
    // The client is declared after the page and so is destroyed first; without this the page would
    // keep a pointer to a dead object.
    f.page.unregisterInternalDialogClient(&client);
}

TEST(AmpPage, LayoutOfItsParts)
{
    Page f;
    f.page.setBounds(0, 0, 1024, 578);
    EXPECT_EQ(f.page.getBackground().getBounds(), juce::Rectangle<int>(0, 0, 1024, 578));
    // The two panels overlap: this one ends at x = 684 and the next starts at 656.
    EXPECT_EQ(f.page.getAmpControlPanel().getBounds(), juce::Rectangle<int>(44, 398, 640, 188));
    EXPECT_EQ(f.page.getCabinetControlPanel().getBounds(), juce::Rectangle<int>(656, 398, 324, 188));
    EXPECT_EQ(f.page.getPerspectiveLabel().getBounds(), juce::Rectangle<int>(310, 240, 600, 148));
    EXPECT_EQ(f.page.getAmpBrowser().getBounds(), juce::Rectangle<int>(0, 0, 1024, 578));
    // The browsers get full-page bounds although they are not children of the page; they are
    // handed out through getDialogComponent().
    EXPECT_EQ(f.page.getAmpBrowser().getParentComponent(), nullptr);
    EXPECT_EQ(f.page.getCabinetBrowser().getParentComponent(), nullptr);
    // The label lies above both panels.
    EXPECT_GT(f.page.getIndexOfChildComponent(&f.page.getPerspectiveLabel()),
              f.page.getIndexOfChildComponent(&f.page.getCabinetControlPanel()));
}
