/*
 * Drives a PedalBrowser backed by a real processor and checks its layout, picking, closing, hover
 * text and glass drawing. Selection and visibility live in the processor's temporaryState tree: a
 * click writes the chosen model there, and some tests write the tree themselves to see the browser
 * follow. The property can be read straight after a click, but toggle states and texts that follow
 * a tree change are read only after uitest::pump. Expected positions and click points assume a
 * browser of 1024 by 578, so every test that builds one gives it that size first.
 */
#include "kit/UiKit.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/GlassyEffect.h"
#include "ui/foundation/PluginMainComponent.h"
#include "ui/foundation/controls/SegmentedControl.h"
#include "ui/pedals/browser/PedalBrowser.h"

#include <gtest/gtest.h>

#include <set>

using namespace plumo::quillon_plugin::ui;
namespace uitest = plumo::uitest;
namespace id = plumo::juce_plugin_template::PropertyIdentifier;
using stomp::StompModels;

namespace {

// Counts the writes of one property of a tree.
struct PropertyWrites : juce::ValueTree::Listener
{
    // JUCE ties a listener to the ValueTree object it was added to, not to the shared data behind
    // it. The member copy must therefore live as long as the counting does.
    PropertyWrites(juce::ValueTree t, juce::Identifier p) : tree(t), property(p) { tree.addListener(this); }
    ~PropertyWrites() override { tree.removeListener(this); }
    // The comparison adds 1 or 0. JUCE sends no callback when a property is set to the value it
    // already has, so count holds real changes, not calls of setProperty.
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier& p) override { count += p == property; }
    juce::ValueTree tree;
    juce::Identifier property;
    int count = 0;
};

struct BrowserFixture : uitest::UiFixture
{
    // Returned by value, yet a ValueTree is a handle to shared data, so setting a property on the
    // result changes the processor's own state.
    juce::ValueTree state() { return processor->temporaryState; }
    int selected() { return state()[id::PedalPage_UserSelectedStompModel]; }
    bool shown() { return state()[id::PedalPage_PresentPedalBrowser]; }
};

// The centre of the button of a model.
juce::Point<int> centreOf(const PedalBrowser& browser, int model)
{
    // Buttons are numbered by their place in the row, so the model has to be looked up first.
    // Model 0 stands at index 8, whose bounds (660, 328, 43, 78) give the centre (681, 367). The
    // model must be in the order; otherwise the index is one past the last button.
    const auto& order = PedalBrowser::modelOrder();
    const auto index = (int) (std::find(order.begin(), order.end(), model) - order.begin());
    return browser.getModelButton(index).getBounds().getCentre();
}

} // namespace

TEST(StompModels, NamesAndDescriptionsOfTheElevenModels)
{
    const char* names[] = { "Scorra",    "Swirlodon", "WN260",          "Dualvane",    "Grindel",           "Orbisel",
                            "Subtavo",   "Brashford", "HVN Compressor", "Subtavo DLX", "HVN Compressor DLX" };
    std::set<juce::String> descriptions;
    // The position in names is the model's number, so a change in the enum's order fails here.
    for (int m = 0; m < stomp::numStompModels; ++m)
    {
        EXPECT_EQ(stomp::getNameString(StompModels(m)), names[m]);
        const auto text = stomp::getDescription(StompModels(m));
        EXPECT_GT(text.length(), 40) << names[m];
        EXPECT_LT(text.length(), 400) << names[m]; // fits the four lines of the box
        descriptions.insert(text);
    }
    // The set drops duplicates, so a size of 11 means no two models share a description.
    EXPECT_EQ(descriptions.size(), 11u);
    // Numbers just outside 0 to 10 must give empty texts. The browser relies on this kind of
    // answer when the tree holds no valid model.
    for (int m : { -1, 11, 12 })
    {
        EXPECT_TRUE(stomp::getNameString(StompModels(m)).isEmpty());
        EXPECT_TRUE(stomp::getDescription(StompModels(m)).isEmpty());
    }
}

TEST(PedalBrowser, PanelTextsAndModelButtonsLieOverTheirPictures)
{
    uitest::UiFixture fixture;
    PedalBrowser browser(*fixture.processor);
    browser.setSize(1024, 578);
    EXPECT_EQ(PedalBrowser::panelBounds(), juce::Rectangle<int>(103, 293, 818, 259));
    EXPECT_EQ(browser.getCloseButton().getBounds(), juce::Rectangle<int>(900, 302, 12, 16));
    EXPECT_EQ(browser.getNameLabel().getBounds(), juce::Rectangle<int>(129, 425, 331, 20));
    EXPECT_EQ(browser.getDescriptionEditor().getBounds(), juce::Rectangle<int>(129, 447, 766, 72));

    // Each entry pairs a model with its button's bounds; the entry's index is the place in the
    // row, from left to right.
    const std::pair<int, juce::Rectangle<int>> buttons[] = {
        { 2, { 128, 328, 35, 78 } }, { 8, { 191, 328, 43, 78 } }, { 3, { 258, 328, 43, 78 } },
        { 6, { 325, 328, 43, 78 } }, { 1, { 392, 328, 43, 78 } }, { 5, { 459, 328, 43, 78 } },
        { 4, { 526, 328, 43, 78 } }, { 7, { 597, 328, 35, 78 } }, { 0, { 660, 328, 43, 78 } },
        { 9, { 723, 329, 80, 75 } }, { 10, { 821, 329, 80, 75 } },
    };
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_EQ(PedalBrowser::modelOrder()[(size_t) i], buttons[i].first);
        EXPECT_EQ(browser.getModelButton(i).getBounds(), buttons[i].second) << "model " << buttons[i].first;
    }
    // The wide pedals' frames are drawn a little tighter.
    EXPECT_EQ(browser.getModelButton(9).frameBorder, juce::BorderSize<float>(-0.5f, -0.5f, 0.0f, -0.9f));
    // The argument is a place, not a model: place 0 holds model 2, a narrow pedal with the default
    // border.
    EXPECT_EQ(browser.getModelButton(0).frameBorder, juce::BorderSize<float>());
    // Only the panel is drawn; the page stays visible around it.
    const auto picture = uitest::snap(browser);
    EXPECT_EQ(picture.getPixelAt(50, 50).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(1000, 560).getAlpha(), 0);
    // This point lies below the description, which ends at y 447 + 72 = 519, and above the panel's
    // bottom edge at 293 + 259 = 552.
    EXPECT_GT(picture.getPixelAt(500, 540).getAlpha(), 0);
}

TEST(PedalBrowser, EveryClickPicksAndTheSelectionIsShown)
{
    BrowserFixture fixture;
    PedalBrowser browser(*fixture.processor);
    // Handed back as the second argument of onModelChosen, hence the pairs { 5, 3 } below.
    browser.targetPosition = 3;
    std::vector<std::pair<int, int>> chosen;
    browser.onModelChosen = [&](int m, int position) { chosen.emplace_back(m, position); };
    fixture.state().setProperty(id::PedalPage_PresentPedalBrowser, true, nullptr);
    uitest::OnDesktop shown(browser, { 0, 0, 1024, 578 });
    uitest::Mouse mouse(browser);

    // Created after the set-up, so it counts only what the clicks write.
    PropertyWrites writes(fixture.state(), id::PedalPage_UserSelectedStompModel);
    mouse.click(centreOf(browser, 5));
    mouse.click({ 500, 300 }); // so that the next click is not a double click
    mouse.click(centreOf(browser, 5));
    EXPECT_EQ(fixture.selected(), 5);
    EXPECT_EQ(writes.count, 1); // the second click finds the same value
    // The callback fires for both clicks although the tree changed once. A page that needs to hear
    // a repeated pick can't rely on the property alone.
    EXPECT_EQ(chosen, (std::vector<std::pair<int, int>>{ { 5, 3 }, { 5, 3 } }));
    uitest::pump(30);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(browser.getModelButton(i).getToggleState(), PedalBrowser::modelOrder()[(size_t) i] == 5);
    EXPECT_EQ(browser.getNameLabel().getText(), "Orbisel");
    EXPECT_EQ(browser.getDescriptionEditor().getText(), stomp::getDescription(StompModels::Orbisel));
    EXPECT_TRUE(fixture.shown()); // a pick leaves the browser open

    // Without a page listening, a pick only selects.
    browser.onModelChosen = nullptr;
    // Calling an empty std::function throws, so this click also shows that the browser checks the
    // callback before using it.
    mouse.click(centreOf(browser, 10));
    EXPECT_EQ(fixture.selected(), 10);
}

TEST(PedalBrowser, ClosesByItsButtonADoubleClickOrAClickOutsideThePanel)
{
    // The panel spans x 103 to 921 and y 293 to 552. So (500, 560) is just below it, (500, 300) is
    // on bare panel above the buttons, which start at y 328, and (300, 480) is on the description.
    // A double click picks twice, once per press, and then closes.
    struct Case
    {
        const char* what;
        std::function<void(uitest::Mouse&, PedalBrowser&)> act;
        bool closes;
        int picks;
    } cases[] = {
        { "close button", [](auto& m, auto& b) { m.click(b.getCloseButton().getBounds().getCentre()); }, true, 0 },
        { "double click", [](auto& m, auto& b) { m.doubleClick(centreOf(b, 0)); }, true, 2 },
        { "outside", [](auto& m, auto&) { m.click({ 50, 50 }); }, true, 0 },
        { "below the panel", [](auto& m, auto&) { m.click({ 500, 560 }); }, true, 0 },
        { "inside the panel", [](auto& m, auto&) { m.click({ 500, 300 }); }, false, 0 },
        { "on the description", [](auto& m, auto&) { m.click({ 300, 480 }); }, false, 0 },
    };
    for (const auto& c : cases)
    {
        // A new state and browser for each case, since a case that closes the browser would
        // otherwise decide the result of the next one.
        BrowserFixture fixture;
        PedalBrowser browser(*fixture.processor);
        int picks = 0;
        browser.onModelChosen = [&](int, int) { ++picks; };
        fixture.state().setProperty(id::PedalPage_PresentPedalBrowser, true, nullptr);
        uitest::OnDesktop shown(browser, { 0, 0, 1024, 578 });
        uitest::Mouse mouse(browser);
        c.act(mouse, browser);
        EXPECT_EQ(fixture.shown(), !c.closes) << c.what;
        EXPECT_EQ(picks, c.picks) << c.what;
    }
}

TEST(PedalBrowser, HoverShowsAModelUntilTheSelectionChanges)
{
    BrowserFixture fixture;
    PedalBrowser browser(*fixture.processor);
    uitest::OnDesktop shown(browser, { 0, 0, 1024, 578 });
    uitest::Mouse mouse(browser);

    // The tree's value before the page first opened the browser: nothing shown.
    ASSERT_EQ(fixture.selected(), -1);
    EXPECT_EQ(browser.getNameLabel().getText(), "");
    EXPECT_EQ(browser.getDescriptionEditor().getText(), "");
    for (int i = 0; i < 11; ++i)
        EXPECT_FALSE(browser.getModelButton(i).getToggleState());

    // Nothing is pumped here: hovering changes the texts directly, without going through the tree.
    mouse.move(centreOf(browser, 5));
    EXPECT_EQ(browser.getNameLabel().getText(), "Orbisel");
    EXPECT_EQ(browser.getDescriptionEditor().getText(), stomp::getDescription(StompModels::Orbisel));
    mouse.move({ 500, 300 });
    uitest::pump(30);
    EXPECT_EQ(browser.getNameLabel().getText(), "Orbisel");

    // A new selection in the tree replaces the hovered model's texts, even though the mouse has
    // not moved to another button.
    fixture.state().setProperty(id::PedalPage_UserSelectedStompModel, 1, nullptr);
    uitest::pump(30);
    EXPECT_EQ(browser.getNameLabel().getText(), "Swirlodon");
    // Place 4 in the row holds model 1.
    EXPECT_TRUE(browser.getModelButton(4).getToggleState());
    // A number without a model clears the name instead of keeping the last one.
    fixture.state().setProperty(id::PedalPage_UserSelectedStompModel, 42, nullptr);
    uitest::pump(30);
    EXPECT_EQ(browser.getNameLabel().getText(), "");
}

namespace {

// Acts as the browser's outermost ancestor and supplies a glass image of one flat colour, so a
// difference between two pictures can only come from the glass.
struct GlassMain : plumo::juce_plugin_template::PluginMainComponent, GlassyImageProvider
{
    explicit GlassMain(juce::Colour c) : glass(juce::Image::ARGB, 1024, 578, true)
    {
        glass.clear(glass.getBounds(), c);
    }
    juce::Point<int> getViewSize() const override { return { 1024, 578 }; }
    juce::Image& getGlassyImage() override { return glass; }
    // The image and the component are both 1024 by 578, so glass pixels and component pixels
    // coincide without scaling.
    juce::Rectangle<int> getGlassyImageBoundsInTopComponent() override { return getLocalBounds(); }
    juce::Image glass;
};

} // namespace

TEST(PedalBrowser, PanelIsFrostedGlassWithRoundedCorners)
{
    uitest::UiFixture fixture;
    // Builds the whole hierarchy anew for each colour and returns only the picture, which stays
    // valid after the components are gone.
    auto pictureOver = [&](juce::Colour glass) {
        GlassMain main(glass);
        main.setSize(1024, 578);
        juce::Component host; // the dialog host between the main component and the browser
        host.setBounds(0, 0, 1024, 578);
        main.addAndMakeVisible(host);
        PedalBrowser browser(*fixture.processor);
        browser.setBounds(host.getLocalBounds());
        host.addAndMakeVisible(browser);
        return uitest::snap(browser);
    };
    const auto red = pictureOver(juce::Colours::red), blue = pictureOver(juce::Colours::blue);
    // The glass shows through the panel (between the pictures and below the texts) ...
    for (auto p : { juce::Point<int>(180, 310), juce::Point<int>(600, 540) })
    {
        // Comparing two pictures leaves the panel's own tint out of the test. The margin of 40
        // asks for a clear share of the glass colour, not a rounding difference.
        EXPECT_GT(red.getPixelAt(p.x, p.y).getRed(), blue.getPixelAt(p.x, p.y).getRed() + 40) << p.toString();
        EXPECT_GT(blue.getPixelAt(p.x, p.y).getBlue(), red.getPixelAt(p.x, p.y).getBlue() + 40) << p.toString();
    }
    // ... but not beyond its rounded corner, nor outside it.
    EXPECT_EQ(red.getPixelAt(103, 293), blue.getPixelAt(103, 293));
    EXPECT_EQ(red.getPixelAt(50, 50).getAlpha(), 0);
}
