/*
 * Draws skinned buttons, toggles and plain components, then reads pixels back to learn which
 * picture each one showed. Skins writes solid-colour packages into a temporary folder and opens a
 * manager on them; drawnAt turns a pixel into an element position and a picture index, which are
 * compared with elementNumber and the expected index. One test draws the program's own package
 * instead and counts inked pixels. The last puts the controls in a window on the desktop and
 * counts paint calls after package changes, so it depends on the message loop being pumped.
 */
#include "kit/UiKit.h"
#include "ui/foundation/SkinnedControls.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plumo;
using namespace plumo::quillon_plugin::ui;
using juce_plugin_template::SkinManager;

namespace {

// Elements of 1 to 4 and of 8 pictures in a solid-colour package "Default".
// TestSkin colours encode the element's position in this list and the index.
const std::vector<std::pair<juce::String, int>> elements = {
    { "One", 1 }, { "Two", 2 }, { "Three", 3 }, { "Four", 4 }, { "Eight", 8 },
};
// The position matches the red channel only for a package written from the whole list. A package
// holding just "Two" numbers it 0, while this function still returns 1.
int elementNumber(const juce::String& id)
{
    for (size_t e = 0; e < elements.size(); ++e)
        if (elements[e].first == id)
            return (int) e;
    return -1;
}

struct Skins
{
    // The order of the members matters: folder is built from temp, and on destruction the manager
    // pointer goes before the temporary folders do.
    test::TempFolders temp;
    juce::File folder = temp.base.getChildFile("Skins");
    std::shared_ptr<SkinManager> manager;

    // The packages are on disk before the manager is created, and "Default" is selected last, so
    // each test starts from the same current package.
    explicit Skins(const std::vector<std::pair<juce::String, std::vector<std::pair<juce::String, int>>>>& packages)
    {
        for (const auto& [name, content] : packages)
            uitest::TestSkin::write(folder, name, content);
        manager = std::make_shared<SkinManager>(folder);
        manager->changeSkinPackage("Default");
    }
};

// The picture a widget drew, read from the pixel at p: element and index, or
// (-1, -1) where it drew nothing.
std::pair<int, int> drawnAt(juce::Component& c, juce::Point<int> p = { 5, 5 })
{
    const auto colour = uitest::pixel(uitest::snap(c), p.x, p.y);
    // Alpha has to be tested first: a transparent pixel has red and green 0, which would pass for
    // picture 0 of the first element.
    if (colour.getAlpha() == 0)
        return { -1, -1 };
    // For example, picture 1 of "Four" has red 3 and green 1 and gives (3, 1).
    return { colour.getRed(), colour.getGreen() };
}

// Wraps a control and keeps its constructors, so it is created just like the control itself. The
// counter rises once per paint call, not per repaint request, so requests merged by the framework
// count as one.
template <class Base>
struct PaintCounting : Base
{
    using Base::Base;
    int paints = 0;
    void paint(juce::Graphics& g) override
    {
        ++paints;
        Base::paint(g);
    }
};

} // namespace

TEST(SkinnedControls, PicturePerStateAndNumberOfPictures)
{
    Skins skins({ { "Default", elements } });
    using S = juce::Button::ButtonState;
    struct Case
    {
        const char* widget; // "button" (normal 0, highlighted 1) or "toggle" (off 0, on 1)
        const char* element;
        S state;
        bool on;
        int expected;
    };
    // Indices 0 and 1 are given to each widget. With two or three pictures a button shows 1 when
    // it is highlighted, pressed or on. A toggle ignores the mouse being over it and swaps to the
    // on index while pressed. A button of one or four pictures, and a toggle of one or eight, are
    // expected to stay at 0.
    const Case cases[] = {
        { "button", "Two", S::buttonNormal, false, 0 },  { "button", "Two", S::buttonOver, false, 1 },
        { "button", "Two", S::buttonDown, false, 1 },    { "button", "Two", S::buttonNormal, true, 1 },
        { "button", "Three", S::buttonOver, false, 1 },  { "button", "One", S::buttonOver, true, 0 },
        { "button", "Four", S::buttonOver, true, 0 },    { "toggle", "Two", S::buttonOver, false, 0 },
        { "toggle", "Two", S::buttonDown, false, 1 },    { "toggle", "Three", S::buttonNormal, true, 1 },
        { "toggle", "One", S::buttonNormal, true, 0 },   { "toggle", "Eight", S::buttonNormal, true, 0 },
        // Four pictures: both off slots hold the off index, both on slots the on index.
        { "toggle", "Four", S::buttonOver, false, 0 },   { "toggle", "Four", S::buttonOver, true, 1 },
        { "toggle", "Four", S::buttonDown, false, 1 },   { "toggle", "Four", S::buttonNormal, true, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.widget) + " " + c.element + " state " + juce::String((int) c.state) + " on "
                     + juce::String((int) c.on));
        std::unique_ptr<juce::Button> widget;
        if (juce::String(c.widget) == "button")
            widget = std::make_unique<SkinnedButton>(c.element, skins.manager, 0u, 1u);
        else
            widget = std::make_unique<SkinnedToggleButton>(c.element, skins.manager, 0u, 1u);
        widget->setSize(10, 10);
        widget->setToggleState(c.on, juce::dontSendNotification);
        widget->setState(c.state);
        // juce::Button knows nothing of skins, so the cast goes across to the other base class.
        // The reference form throws if the widget has no such base. The index reported here and
        // the picture drawn below are checked separately, because either could be wrong alone.
        EXPECT_EQ(dynamic_cast<juce_plugin_template::SkinElement&>(*widget).getSkinResourceIndex(),
                  (juce::uint32) c.expected);
        EXPECT_EQ(drawnAt(*widget), std::make_pair(elementNumber(c.element), c.expected));
    }

    // Equal indices are shown whatever the state; the group switch adds on
    // (2) and highlighted (1) to four times its group.
    SkinnedToggleButton fixed("Four", skins.manager, 1u, 1u);
    fixed.setSize(10, 10);
    EXPECT_EQ(drawnAt(fixed).second, 1);
    SkinnedToggleButton2 grouped("Eight", skins.manager);
    grouped.setSize(10, 10);
    // Group 1, on and highlighted: 4 * 1 + 2 + 1 = 7, the last of the eight pictures.
    grouped.setSkinResourceGroup(1);
    grouped.setToggleState(true, juce::dontSendNotification);
    grouped.setState(S::buttonOver);
    EXPECT_EQ(drawnAt(grouped), std::make_pair(elementNumber("Eight"), 7));
    grouped.setState(S::buttonNormal);
    // Group 0, on, not highlighted: 4 * 0 + 2 + 0 = 2. The toggle state is left on from above.
    grouped.setSkinResourceGroup(0);
    EXPECT_EQ(drawnAt(grouped).second, 2);
}

TEST(SkinnedControls, OpacityInsetAndMissingPictures)
{
    Skins skins({ { "Default", elements } });
    juce::Component parent;
    parent.setSize(40, 40);
    SkinnedButton button("Two", skins.manager, 0u, 0u);
    // The first value applies at rest: 0.8 * 255 = 204. The others are 1, so the highlighted
    // button reaches the full 255.
    button.stateOpacities = { 0.8f, 1.0f, 1.0f, 1.0f };
    SimpleSkinnedComponent plate("Four", skins.manager);
    parent.addAndMakeVisible(button);
    parent.addAndMakeVisible(plate);
    button.setBounds(0, 0, 10, 10);
    plate.setBounds(20, 0, 10, 10);
    EXPECT_NEAR(uitest::pixel(uitest::snap(button), 5, 5).getAlpha(), 204, 1);
    button.setState(juce::Button::buttonOver);
    EXPECT_EQ(uitest::pixel(uitest::snap(button), 5, 5).getAlpha(), 255);
    parent.setEnabled(false); // a disabled parent halves every skinned child
    // The button is still highlighted, so its own opacity is 1 and the halving alone gives 255 /
    // 2, about 128.
    EXPECT_NEAR(uitest::pixel(uitest::snap(button), 5, 5).getAlpha(), 128, 1);
    EXPECT_NEAR(uitest::pixel(uitest::snap(plate), 5, 5).getAlpha(), 128, 1);
    parent.setEnabled(true);

    // A 2 x 2 picture inset by (4, 0) in a 20 x 10 button covers x 4..15.
    SimpleSkinnedButton inset("One", skins.manager, 0);
    // The inset is taken off both sides: 20 - 2 * 4 = 12 columns are left, and the picture is
    // stretched over them. The loop probes the pixels on either side of both edges.
    inset.imageInset = { 4.0f, 0.0f };
    inset.setSize(20, 10);
    const auto image = uitest::snap(inset);
    for (auto [x, inked] : { std::pair{ 3, false }, { 4, true }, { 15, true }, { 16, false } })
        EXPECT_EQ(image.getPixelAt(x, 5).getAlpha() > 0, inked) << x;

    // An index no package has: the component keeps its last picture, a
    // button draws nothing.
    plate.setSkinResourceIndex(3);
    EXPECT_EQ(drawnAt(plate), std::make_pair(elementNumber("Four"), 3));
    plate.setSkinResourceIndex(9);
    EXPECT_EQ(drawnAt(plate), std::make_pair(elementNumber("Four"), 3));
    inset.setSkinResourceIndex(9);
    EXPECT_EQ(uitest::inkedPixels(uitest::snap(inset)), 0);
}

TEST(SkinnedControls, DrawFromCurrentPackageAndFallBackToDefault)
{
    // "Other" has its own "Two" but no "One": "One" comes from "Default".
    Skins skins({ { "Default", elements }, { "Other", { { "Two", 2 } } } });
    SimpleSkinnedComponent two("Two", skins.manager), one("One", skins.manager);
    two.setSize(10, 10);
    one.setSize(10, 10);
    // Read before the package changes: (1, 0), since "Two" is second in the full list. The same
    // control must then give another result without being told of the change.
    const auto defaultTwo = drawnAt(two);
    skins.manager->changeSkinPackage("Other");
    EXPECT_EQ(drawnAt(two), std::make_pair(0, 0)); // first element of "Other"
    EXPECT_NE(drawnAt(two), defaultTwo);
    EXPECT_EQ(drawnAt(one), std::make_pair(elementNumber("One"), 0));

    // The manager gone: a transparent picture, and the off index.
    SkinnedToggleButton toggle("Two", skins.manager, 0u, 1u);
    toggle.setSize(10, 10);
    toggle.setToggleState(true, juce::dontSendNotification);
    // This drops the fixture's owning pointer while the toggle is still alive and on. The expected
    // result depends on controls not keeping the manager alive themselves; with a manager, this
    // toggle would report index 1.
    skins.manager.reset();
    EXPECT_EQ(toggle.getSkinResourceIndex(), 0u);
    EXPECT_EQ(uitest::inkedPixels(uitest::snap(toggle)), 0);
}

TEST(SkinnedControls, DefaultPackageOfTheProgramIsDrawn)
{
    uitest::UiFixture fixture;
    auto& manager = fixture.processor->skinManager;
    manager->changeSkinPackage("Default");
    SkinnedButton close(juce_plugin_template::SkinElementIds::LookAndFeel_Icon_Button_Close, manager, 0u, 0u);
    SkinnedToggleButton power(juce_plugin_template::SkinElementIds::Components_Power_Button, manager, 0u, 1u);
    close.setSize(12, 16);
    power.setSize(24, 24);
    // The limits are far below the 12 * 16 and 24 * 24 pixels available: they show that a picture
    // was found, without tying the test to the exact artwork.
    EXPECT_GT(uitest::inkedPixels(uitest::snap(close)), 10);
    const auto off = uitest::snap(power);
    power.setToggleState(true, juce::dontSendNotification);
    const auto on = uitest::snap(power);
    EXPECT_GT(uitest::inkedPixels(on), 50);
    // Ink in both states would not prove that two pictures exist, so the pixels that differ
    // between off and on are counted.
    int differing = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            differing += off.getPixelAt(x, y) != on.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 10);
}

TEST(SkinnedControls, PackageChangeRepaintsEveryLiveControlOnce)
{
    Skins skins({ { "Default", elements }, { "Other", { { "Two", 2 } } } });
    juce::Component window;
    PaintCounting<SimpleSkinnedComponent> component("Two", skins.manager);
    PaintCounting<SkinnedButton> button("Two", skins.manager, 0u, 1u);
    PaintCounting<SimpleSkinnedButton> simple("Two", skins.manager, 0);
    PaintCounting<SkinnedToggleButton> toggle("Two", skins.manager, 0u, 1u);
    // "Other" has no "Eight", so this control draws the same picture after the change, yet it is
    // still expected to repaint once.
    PaintCounting<SkinnedToggleButton2> toggle2("Eight", skins.manager);
    auto gone = std::make_unique<SimpleSkinnedComponent>("Two", skins.manager);
    std::vector<juce::Component*> all = { &component, &button, &simple, &toggle, &toggle2 };
    // Runs parallel to the list above, so the position in a failure message identifies the
    // control. Pointers are needed because the counters sit in unrelated template types.
    std::vector<int*> counts = { &component.paints, &button.paints, &simple.paints, &toggle.paints, &toggle2.paints };
    for (size_t i = 0; i < all.size(); ++i)
    {
        window.addAndMakeVisible(*all[i]);
        all[i]->setBounds((int) i * 30, 0, 20, 20);
    }
    window.addAndMakeVisible(*gone);
    gone = nullptr; // unregistered: the manager must not call it
    // A control that has no skin: when it paints, the whole window was exposed
    // (late expose and focus events on a loaded display) and the round is
    // measured again.
    PaintCounting<juce::Component> sentinel;
    window.addAndMakeVisible(sentinel);
    // The last control ends at x = 4 * 30 + 20 = 140, so repainting it does not touch the sentinel
    // at 170.
    sentinel.setBounds(170, 0, 20, 20);
    uitest::OnDesktop shown(window, { 100, 100, 200, 40 });

    // Waits until the window is quiet, changes the package and compares each counter with the
    // expected number. A round disturbed by a repaint of the whole window is thrown away, up to
    // eight times.
    const auto measure = [&](const juce::String& package, int expected) {
        for (int round = 0; round < 8; ++round)
        {
            // Quiet means three waits of 100 ms in a row without a paint; one paint starts the
            // count again. After 40 tries the round goes ahead anyway.
            for (int quiet = 0, tries = 0; quiet < 3 && tries < 40; ++tries)
            {
                for (auto* n : counts)
                    *n = 0;
                sentinel.paints = 0;
                uitest::pump(100);
                quiet = (sentinel.paints == 0 && std::all_of(counts.begin(), counts.end(), [](int* n) { return *n == 0; }))
                            ? quiet + 1
                            : 0;
            }
            skins.manager->changeSkinPackage(package);
            uitest::pump(100);
            // When one repaint is expected, the retry must first leave the package, or selecting
            // it again would change nothing and count 0. When none is expected, leaving would
            // cause the very change that must not happen. Paints from going back fall into the
            // next quiet wait.
            if (sentinel.paints != 0)
            {
                // Measure again from the package we started with.
                if (expected != 0)
                    skins.manager->changeSkinPackage(package == "Other" ? "Default" : "Other");
                continue;
            }
            for (size_t i = 0; i < counts.size(); ++i)
                EXPECT_EQ(*counts[i], expected) << "control " << i << " after " << package;
            return;
        }
        ADD_FAILURE() << "the window never stopped repainting as a whole";
    };
    // The order matters: the second call counts on this one having left "Other" as the current
    // package.
    measure("Other", 1);
    measure("Other", 0); // already current: nothing
}
