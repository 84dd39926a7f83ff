#include "kit/UiKit.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/pedals/panels/PedalPanels.h"

#include <gtest/gtest.h>

#include <cmath>

using plumo::juce_plugin_template::PluginProcessor;
using plumo::quillon_plugin::DspProcessor;
using plumo::quillon_plugin::ui::createPedalPanel;
using plumo::quillon_plugin::ui::Knob;
using plumo::quillon_plugin::ui::PedalComponentBase;
using plumo::quillon_plugin::ui::UnmanagedKnob;
using plumo::quillon_plugin::ui::stomp::StompPanel;
using plumo::uitest::Mouse;
using plumo::uitest::pump;

namespace {

// One pedal on the board at chain position 0, which the routing puts into
// slot 2, so a panel that bound to the slot number instead of the position
// would drive the wrong parameters.
struct Board
{
    static constexpr int kSlot = 2;
    plumo::uitest::UiFixture fixture;
    PluginProcessor& p = *fixture.processor;
    plumo::ui::PlumoLookAndFeel look;
    juce::Component stage;
    std::unique_ptr<PedalComponentBase> panel;
    std::unique_ptr<plumo::uitest::OnDesktop> shown;

    Board(int type, bool on)
    {
        std::vector<int> order{ 1, 2, 0, 3, 4, 5, 6, 7 };
        set(DspProcessor::kPedalRouting, (float) DspProcessor::encodePedalRoutingValue(order));
        set(DspProcessor::kNumberOfPedals, 1.0f);
        set(DspProcessor::kAllPedalsOn, 1.0f);
        set(index(0), (float) type);
        set(index(1), on ? 1.0f : 0.0f);
        panel = createPedalPanel(p, 0);
        if (panel == nullptr)
            return;
        stage.setLookAndFeel(&look);
        stage.addAndMakeVisible(*panel);
        panel->setBounds(0, 0, type >= 10 ? 498 : 323, 498);
        shown = std::make_unique<plumo::uitest::OnDesktop>(stage, juce::Rectangle<int>(20, 20, 500, 500));
        pump(30);
    }
    ~Board()
    {
        shown.reset();
        panel.reset();
        stage.setLookAndFeel(nullptr);
    }
    static int index(int p) { return DspProcessor::kFirstPedal + 54 * kSlot + p; }
    void set(int i, float plain)
    {
        auto* parameter = p.apvtsManager->getProgramParameterByIndex((unsigned) i);
        ASSERT_NE(parameter, nullptr) << i;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }
    float dsp(int blockParameter) const { return p.dspProcessor->getProgramParameter((unsigned) index(blockParameter)); }
    StompPanel& stomp() { return dynamic_cast<StompPanel&>(*panel); }
    bool lit() { return stomp().getPowerLed().getGlow().isVisible(); }
    // The undo history is cleared shortly after the processor's start-up
    // synchronisation; edits to undo must come after that.
    void settle() { pump(650); }
    template <typename T> T* childAt(juce::Point<int> topLeft)
    {
        for (auto* c : panel->getChildren())
            if (auto* t = dynamic_cast<T*>(c); t != nullptr && c->getPosition() == topLeft)
                return t;
        return nullptr;
    }
};

// Menu items are the menu window's children; their titles are their texts.
juce::AccessibilityHandler* menuItem(const juce::String& text)
{
    std::function<juce::AccessibilityHandler*(juce::Component&)> find = [&](juce::Component& c) {
        if (auto* h = c.getAccessibilityHandler(); h != nullptr && h->getTitle() == text)
            return h;
        for (auto* child : c.getChildren())
            if (auto* h = find(*child))
                return h;
        return (juce::AccessibilityHandler*) nullptr;
    };
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* h = find(*juce::Desktop::getInstance().getComponent(i)))
            return h;
    return nullptr;
}

struct KnobRow
{
    int p;
    const char* label;
    int x, y;
    UnmanagedKnob::SizeMode mode = UnmanagedKnob::pedalBlack;
};
struct ModelKnobs
{
    int type;
    std::vector<KnobRow> knobs;
};

const std::vector<ModelKnobs>& knobTable()
{
    using K = UnmanagedKnob;
    static const std::vector<ModelKnobs> table{
        { 1, { { 2, "LEVEL", 88, 74 }, { 3, "SATURATION", 164, 74 }, { 4, "PRESENCE", 88, 138 }, { 5, "CONTOUR", 164, 138 } } },
        { 2, { { 6, "RATIO", 87, 74 }, { 7, "WIDTH", 164, 74 }, { 8, "SPEED", 87, 138 }, { 9, "INTENSITY", 164, 138 } } },
        { 3, { { 10, "COMP", 103, 70 }, { 11, "GAIN", 160, 111 }, { 12, "BLEND", 103, 147 } } },
        { 4, { { 13, "BLEND", 91, 75 }, { 14, "THRESHOLD", 162, 75 }, { 15, "VELOCITY", 91, 143 }, { 16, "VELOCITY", 162, 143 } } },
        { 5, { { 18, "BLEND", 93, 70 }, { 19, "LEVEL", 161, 70 }, { 20, "TONE", 93, 134 }, { 21, "FUZZ", 161, 134 } } },
        { 6, { { 22, "RATE", 88, 119 }, { 23, "COLOR", 163, 119 } } },
        { 7, { { 24, "LEVEL", 92, 71, K::pedalBlackGlow }, { 26, "FILTER", 92, 135 }, { 25, "LEVEL", 161, 71, K::pedalBlackGlow }, { 27, "TONE", 161, 135 } } },
        { 8, { { 28, "GAIN", 100, 65 }, { 31, "MASTER", 157, 116 }, { 30, "SHAPE", 100, 162 } } },
        { 9, { { 32, "LEVEL", 82, 72 }, { 33, "THRESHOLD", 170, 72 }, { 34, "ATTACK", 82, 136 }, { 35, "SLOPE", 170, 136 }, { 36, "BLEND", 134, 114, K::pedalSmall } } },
        { 10, { { 41, "FILTER", 104, 216, K::pedalGrey }, { 40, "LEVEL", 175, 216, K::pedalGrey }, { 38, "FILTER", 175, 145, K::pedalGrey },
                { 37, "LEVEL", 246, 145, K::pedalGrey }, { 45, "FILTER", 246, 216, K::pedalGrey }, { 44, "LEVEL", 317, 216, K::pedalGrey } } },
        { 11, { { 46, "THRESHOLD", 108, 147, K::pedalGrey }, { 47, "ATTACK", 108, 220, K::pedalGrey }, { 48, "RATIO", 179, 147, K::pedalGrey },
                { 49, "RELEASE", 250, 147, K::pedalGrey }, { 50, "BLEND", 321, 147, K::pedalGrey }, { 51, "BASS", 179, 220, K::pedalGrey },
                { 52, "TREBLE", 250, 220, K::pedalGrey }, { 53, "OUTPUT", 321, 220, K::pedalGrey } } },
    };
    return table;
}

} // namespace

TEST(PedalComponentBase, ClickableAreaIsTheFractionRectangleInEitherCornerOrder)
{
    PedalComponentBase base;
    base.setSize(323, 498);
    EXPECT_TRUE(base.hitTest(0, 0));
    EXPECT_TRUE(base.hitTest(322, 497));
    int clicks = 0;
    base.onClick = [&] { ++clicks; };
    for (auto corners : { PedalComponentBase::HitRectangle{ 0.24f, 0.10f, 0.75f, 0.85f },
                          PedalComponentBase::HitRectangle{ 0.75f, 0.85f, 0.24f, 0.10f } })
    {
        base.hitRectangle = corners;
        EXPECT_EQ(base.clickableArea(), juce::Rectangle<int>(77, 49, 165, 374));
        EXPECT_TRUE(base.hitTest(77, 49));
        EXPECT_TRUE(base.hitTest(241, 422));
        EXPECT_FALSE(base.hitTest(242, 200));
        EXPECT_FALSE(base.hitTest(200, 423));
        EXPECT_FALSE(base.hitTest(76, 200));
    }
    EXPECT_EQ(base.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
}

// Every model: the factory makes it from the type text of the pedal at the
// position, its lamp and footswitch sit where its class puts them, it takes
// clicks only inside the area of its class (not even a child is hit outside),
// and a press on the body that ends after a drag calls onClick once.
TEST(PedalPanels, EveryModelStandsInItsClassAreaWithLampAndFootswitch)
{
    struct Row
    {
        int type;
        juce::Point<int> led, footswitch;
    };
    const Row rows[] = { { 1, { 138, 63 }, { 135, 301 } },  { 2, { 138, 63 }, { 135, 301 } },
                         { 3, { 181, 61 }, { 139, 296 } },  { 4, { 140, 64 }, { 136, 309 } },
                         { 5, { 138, 63 }, { 136, 302 } },  { 6, { 139, 63 }, { 136, 300 } },
                         { 7, { 139, 63 }, { 136, 303 } },  { 8, { 181, 61 }, { 139, 302 } },
                         { 9, { 139, 63 }, { 137, 300 } },  { 10, { 226, 317 }, { 223, 352 } },
                         { 11, { 110, 331 }, { 108, 370 } } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        Board board(row.type, true);
        ASSERT_NE(board.panel, nullptr);
        auto& panel = board.stomp();
        const bool deluxe = row.type >= 10;
        EXPECT_EQ(panel.clickableArea(),
                  deluxe ? juce::Rectangle<int>(91, 119, 316, 379) : juce::Rectangle<int>(77, 49, 165, 374));
        EXPECT_EQ(panel.getPowerLed().getBounds(), juce::Rectangle<int>(row.led.x, row.led.y, 43, 43));
        EXPECT_EQ(panel.getBypassButton().getBounds(),
                  juce::Rectangle<int>(row.footswitch.x, row.footswitch.y, 59, 40));
        EXPECT_EQ(panel.onIcon.getBounds(), juce::Rectangle<int>(0, 0, 288, 312));
        EXPECT_EQ(panel.offIcon.getBounds(), juce::Rectangle<int>(0, 0, 288, 312));

        int clicks = 0;
        panel.onClick = [&] { ++clicks; };
        Mouse mouse(board.stage);
        mouse.click({ 20, 20 });
        EXPECT_EQ(board.stage.getComponentAt(20, 20), &board.stage);
        const juce::Point<int> body = deluxe ? juce::Point<int>(95, 480) : juce::Point<int>(80, 415);
        EXPECT_EQ(board.stage.getComponentAt(body), &panel);
        mouse.press(body);
        mouse.drag(body + juce::Point<int>(30, -40));
        mouse.release(body + juce::Point<int>(300, -40));
        EXPECT_EQ(clicks, 1);
        panel.onClick = nullptr;
    }
}

TEST(PedalPanels, BlankAndReservedTypesHaveNoPanel)
{
    plumo::uitest::UiFixture fixture;
    auto& p = *fixture.processor;
    EXPECT_EQ(createPedalPanel(0, p, 0), nullptr);
    EXPECT_EQ(createPedalPanel(12, p, 0), nullptr);
    EXPECT_EQ(createPedalPanel(juce::String("Reserved1"), p, 0), nullptr);
    EXPECT_EQ(createPedalPanel(p, 0), nullptr); // slots start out blank
    EXPECT_NE(createPedalPanel(juce::String("HVN Compressor DLX"), p, 0), nullptr);
}
