/*
 * Builds the pedal panels from fixed coordinates and parameter numbers, and picks the panel for a
 * pedal type. The factories work in steps: a chain position gives the slot's type text, the text a
 * type number, the number a panel. Each constructor hands its look to StompPanel, adds controls,
 * attaches switches and ends with finishConstruction(), which sizes the panel and so lays out what
 * was added. Parameter 0 is the pedal type and 1 the on/off switch shared by all panels; each
 * number from 2 to 53 is used by one panel.
 */
#include "ui/pedals/panels/PedalPanels.h"

#include "processor/PluginProcessor.h"
#include "ui/foundation/PlumoLookAndFeel.h"

namespace plumo::quillon_plugin::ui::stomp {

namespace {

using K = UnmanagedKnob;

// The cell is taller than the row distance on several panels: rows at y 74 and 138 overlap by 36
// pixels, where the knob made later lies on top.
juce::Rectangle<int> knobAt(int x, int y) { return { x, y, 70, 100 }; }

} // namespace

// The two points are the places of the lamp and the footswitch. The colour is for the knob labels;
// std::nullopt leaves the knob's own label colour.
Scorra::Scorra(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "Scorra", "scorra", { 138, 63 }, { 135, 301 }, juce::Colour(0xffbdc0c2) })
{
    addBypassButton();
    makeKnob(2, "LEVEL", K::pedalBlack, knobAt(88, 74));
    makeKnob(3, "SATURATION", K::pedalBlack, knobAt(164, 74));
    makeKnob(4, "PRESENCE", K::pedalBlack, knobAt(88, 138));
    makeKnob(5, "CONTOUR", K::pedalBlack, knobAt(164, 138));
    // Parameter 1 is bound together with the lamp, which so starts lit or dark without a fade.
    // bypassButton is set by addBypassButton(), so that call has to come first.
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

Swirlodon::Swirlodon(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "Swirlodon", "swirlodon", { 138, 63 }, { 135, 301 }, std::nullopt })
{
    addBypassButton();
    makeKnob(6, "RATIO", K::pedalBlack, knobAt(87, 74));
    makeKnob(7, "WIDTH", K::pedalBlack, knobAt(164, 74));
    makeKnob(8, "SPEED", K::pedalBlack, knobAt(87, 138));
    makeKnob(9, "INTENSITY", K::pedalBlack, knobAt(164, 138));
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

WN260::WN260(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "WN260", "wn260", { 181, 61 }, { 139, 296 }, juce::Colour(0xff000000) })
{
    // Added before the switch is attached: the bypass button's callback skips the meter while none
    // is registered, so a pedal that starts switched on would leave it unpolled.
    levelMeter = &addBarMeter({ 162, 83, 6, 35 }, juce::Colour(0xffffd33f));
    addBypassButton();
    makeKnob(10, "COMP", K::pedalBlack, knobAt(103, 70));
    makeKnob(11, "GAIN", K::pedalBlack, knobAt(160, 111));
    makeKnob(12, "BLEND", K::pedalBlack, knobAt(103, 147));
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

Dualvane::Dualvane(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "Dualvane", "dualvane", { 140, 64 }, { 136, 309 }, juce::Colour(0xffaadcd0) })
{
    // Made before the knobs, so all four lie above it where they overlap; BLEND, for one, spans x
    // 91 to 161 and the button begins at 136.
    twinButton = &addControl<StompButton>({ 136, 117, 59, 40 }, "button_stomp_twin");
    addBypassButton();
    makeKnob(13, "BLEND", K::pedalBlack, knobAt(91, 75));
    makeKnob(14, "THRESHOLD", K::pedalBlack, knobAt(162, 75));
    makeKnob(15, "VELOCITY", K::pedalBlack, knobAt(91, 143));
    makeKnob(16, "VELOCITY", K::pedalBlack, knobAt(162, 143));
    attachSwitch(1, *bypassButton, powerLed.get());
    attachSwitch(17, *twinButton, nullptr);
    finishConstruction();
}

Grindel::Grindel(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "Grindel", "grindel", { 138, 63 }, { 136, 302 }, juce::Colour(0xffd58166) })
{
    addBypassButton();
    makeKnob(18, "BLEND", K::pedalBlack, knobAt(93, 70));
    makeKnob(19, "LEVEL", K::pedalBlack, knobAt(161, 70));
    makeKnob(20, "TONE", K::pedalBlack, knobAt(93, 134));
    makeKnob(21, "FUZZ", K::pedalBlack, knobAt(161, 134));
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

Orbisel::Orbisel(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "Orbisel", "orbisel", { 139, 63 }, { 136, 300 }, juce::Colour(0xffad6a92) })
{
    addBypassButton();
    makeKnob(22, "RATE", K::pedalBlack, knobAt(88, 119));
    makeKnob(23, "COLOR", K::pedalBlack, knobAt(163, 119));
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

Subtavo::Subtavo(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "Subtavo", "subtavo", { 139, 63 }, { 136, 303 }, juce::Colour(0xff373737) })
{
    addBypassButton();
    // The left column holds 24 and 26, the right one 25 and 27; the number, not the label or the
    // place, decides which parameter a knob moves.
    makeKnob(24, "LEVEL", K::pedalBlackGlow, knobAt(92, 71));
    makeKnob(26, "FILTER", K::pedalBlack, knobAt(92, 135));
    makeKnob(25, "LEVEL", K::pedalBlackGlow, knobAt(161, 71));
    makeKnob(27, "TONE", K::pedalBlack, knobAt(161, 135));
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

Brashford::Brashford(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "Brashford", "brashford", { 181, 61 }, { 139, 302 }, std::nullopt })
{
    addBypassButton();
    makeKnob(28, "GAIN", K::pedalBlack, knobAt(100, 65));
    makeKnob(31, "MASTER", K::pedalBlack, knobAt(157, 116));
    makeKnob(30, "SHAPE", K::pedalBlack, knobAt(100, 162));
    kickButton = &addControl<StompSquareKickButton>({ 107, 127, 59, 40 });
    attachSwitch(1, *bypassButton, powerLed.get());
    attachSwitch(29, *kickButton, nullptr);
    finishConstruction();
}

HVNCompressor::HVNCompressor(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "HVNCompressor", "hvncompressor", { 139, 63 }, { 137, 300 }, juce::Colour(0xff9cbbf2) })
{
    levelMeter = &addBarMeter({ 225, 85, 6, 35 }, juce::Colour(0xff8aa5d1));
    addBypassButton();
    makeKnob(32, "LEVEL", K::pedalBlack, knobAt(82, 72));
    makeKnob(33, "THRESHOLD", K::pedalBlack, knobAt(170, 72));
    makeKnob(34, "ATTACK", K::pedalBlack, knobAt(82, 136));
    makeKnob(35, "SLOPE", K::pedalBlack, knobAt(170, 136));
    // Made last, so it lies above the four knobs it overlaps.
    makeKnob(36, "BLEND", K::pedalSmall, { 134, 114, 54, 72 });
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

SubtavoDlx::SubtavoDlx(PluginProcessor& p, int pos)
    : StompPanel(p, pos,
                 { "SubtavoDlx", "subtavodlx", { kDeluxeWidth / 2 - 23, 317 }, { 223, 352 }, juce::Colours::white, true })
{
    addBypassButton();
    // The on/off keys of the two octave voices; their pictures reach well
    // beyond the keys, so every change repaints the whole panel.
    auto makeKey = [this](const char* base, juce::Rectangle<int> bounds) {
        auto& key = addControl<ImageRectButton>(bounds, juce::String());
        key.initialize(base, { -28, -16, 79, 163 }, { -16, -15, 54, 94 });
        // The attachment writes the button's toggle state when it is clicked, so the click itself
        // has to flip that state.
        key.setClickingTogglesState(true);
        key.setPaintingIsUnclipped(true);
        key.onStateChange = [safe = juce::Component::SafePointer<SubtavoDlx>(this)] {
            if (safe != nullptr)
                safe->repaint();
        };
        return &key;
    };
    downOnButton = makeKey("button_stomp_minus", { 128, 352, 24, 24 });
    upOnButton = makeKey("button_stomp_plus", { 344, 352, 24, 24 });
    downModeButton = &addControl<StompHorizontalTwoModeButton>({ 117, 326, 43, 19 });
    downModeButton->setPaintingIsUnclipped(true);

    // Parameters 37 and 38 are the CLEAN pair, 40 and 41 the DOWN pair, 44 and 45 the UP pair, as
    // named in paintOverChildren().
    makeKnob(41, "FILTER", K::pedalGrey, knobAt(104, 216));
    makeKnob(40, "LEVEL", K::pedalGrey, knobAt(175, 216));
    makeKnob(38, "FILTER", K::pedalGrey, knobAt(175, 145));
    makeKnob(37, "LEVEL", K::pedalGrey, knobAt(246, 145));
    makeKnob(45, "FILTER", K::pedalGrey, knobAt(246, 216));
    makeKnob(44, "LEVEL", K::pedalGrey, knobAt(317, 216));

    attachSwitch(1, *bypassButton, powerLed.get());
    attachSwitch(39, *downOnButton, nullptr);
    attachSwitch(43, *upOnButton, nullptr);
    attachSwitch(42, *downModeButton, nullptr);
    // The sizing in here already calls SubtavoDlx::resized(), which dereferences powerLed,
    // downOnButton and downModeButton, so these have to be set by now.
    finishConstruction();
}

void SubtavoDlx::resized()
{
    StompPanel::resized();
    // The lamp sits on the centre line; the mode key beside it, centred over
    // the down key.
    powerLed->setTopLeftPosition(getWidth() / 2 - 23, 317);
    const auto down = downOnButton->getBounds();
    const auto led = powerLed->getBounds();
    // With the down key at x 128 and 24 wide, x is 128 + 12 - 23 = 117; with the lamp at y 317 and
    // 43 high, y is 317 + 21 - 12 = 326.
    downModeButton->setBounds(down.getX() + down.getWidth() / 2 - 23, led.getY() + led.getHeight() / 2 - 12, 43, 19);
}

// Drawn in paint(), these names would end up under the box picture, which is a child covering the
// whole panel.
void SubtavoDlx::paintOverChildren(juce::Graphics& g)
{
    juce::Font font(10.0f);
    if (auto* look = dynamic_cast<plumo::ui::PlumoLookAndFeel*>(&getLookAndFeel());
        look != nullptr && look->condensedSemiBoldTypeface != nullptr)
        font = juce::Font(look->condensedSemiBoldTypeface).withHeight(10.0f);
    font.setExtraKerningFactor(0.04f);
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    g.setFont(font);
    g.setColour(juce::Colours::white);
    struct Label
    {
        const char* text;
        juce::Rectangle<int> area;
    };
    // The first three name knob pairs, the last two the keys above them: DOWN at x 104, 71 wide,
    // is centred near 140, the middle of the down key (128 + 12).
    static const Label labels[] = { { "CLEAN", { 208, 147, 71, 12 } },
                                    { "DOWN", { 137, 218, 71, 12 } },
                                    { "UP", { 279, 218, 71, 12 } },
                                    { "DOWN", { 104, 380, 71, 12 } },
                                    { "UP", { 321, 380, 71, 12 } } };
    for (const auto& label : labels)
        g.drawText(label.text, label.area, juce::Justification::centred, true);
}

HVNCompressorDlx::HVNCompressorDlx(PluginProcessor& p, int pos)
    : StompPanel(p, pos, { "HVNCompressorDlx", "hvncompressordlx", { 110, 331 }, { 108, 370 }, juce::Colours::white,
                           true })
{
    // Made before the bypass button, which therefore lies above the meter's left end: the button
    // covers x 108 to 167, the meter starts at 140.
    levelMeter = &addLampMeter({ 140, 364, 287, 42 });
    addBypassButton();
    makeKnob(46, "THRESHOLD", K::pedalGrey, knobAt(108, 147));
    makeKnob(47, "ATTACK", K::pedalGrey, knobAt(108, 220));
    makeKnob(48, "RATIO", K::pedalGrey, knobAt(179, 147));
    makeKnob(49, "RELEASE", K::pedalGrey, knobAt(250, 147));
    makeKnob(50, "BLEND", K::pedalGrey, knobAt(321, 147));
    makeKnob(51, "BASS", K::pedalGrey, knobAt(179, 220));
    makeKnob(52, "TREBLE", K::pedalGrey, knobAt(250, 220));
    makeKnob(53, "OUTPUT", K::pedalGrey, knobAt(321, 220));
    attachSwitch(1, *bypassButton, powerLed.get());
    finishConstruction();
}

} // namespace plumo::quillon_plugin::ui::stomp

namespace plumo::quillon_plugin::ui {

namespace {

// The index is the pedal type, so the order must agree with the switch in createPedalPanel(), and
// the spelling with the text the type parameter reports.
const char* const typeTexts[] = { "Blank",   "Scorra",    "Swirlodon",      "WN260",       "Dualvane",
                                  "Grindel", "Orbisel",   "Subtavo",        "Brashford",   "HVN Compressor",
                                  "Subtavo DLX", "HVN Compressor DLX" };

} // namespace

std::unique_ptr<PedalComponentBase> createPedalPanel(int type, juce_plugin_template::PluginProcessor& p, int position)
{
    using namespace stomp;
    switch (type)
    {
    case 1: return std::make_unique<Scorra>(p, position);
    case 2: return std::make_unique<Swirlodon>(p, position);
    case 3: return std::make_unique<WN260>(p, position);
    case 4: return std::make_unique<Dualvane>(p, position);
    case 5: return std::make_unique<Grindel>(p, position);
    case 6: return std::make_unique<Orbisel>(p, position);
    case 7: return std::make_unique<Subtavo>(p, position);
    case 8: return std::make_unique<Brashford>(p, position);
    case 9: return std::make_unique<HVNCompressor>(p, position);
    case 10: return std::make_unique<SubtavoDlx>(p, position);
    case 11: return std::make_unique<HVNCompressorDlx>(p, position);
    default: return nullptr;
    }
}

std::unique_ptr<PedalComponentBase> createPedalPanel(const juce::String& typeText,
                                                     juce_plugin_template::PluginProcessor& p, int position)
{
    // Starts at 1, so "Blank" is never matched. Whole strings are compared, case included:
    // "Subtavo DLX" passes "Subtavo" at 7 and stops at 10.
    for (int type = 1; type < (int) std::size(typeTexts); ++type)
        if (typeText == typeTexts[type])
            return createPedalPanel(type, p, position);
    return nullptr;
}

std::unique_ptr<PedalComponentBase> createPedalPanel(juce_plugin_template::PluginProcessor& p, int position)
{
    // Parameter 0 holds the slot's pedal type. It is read as text, since JUCE keeps a parameter's
    // raw value scaled to 0 to 1.
    auto* type = p.apvtsManager->getPedalParameter(position, 0);
    if (type == nullptr)
        return nullptr;
    return createPedalPanel(type->getCurrentValueAsText(), p, position);
}

// Must agree with the panels that pass true for deluxe to StompPanel, since those size themselves;
// a type without a panel, such as 0, gets 323.
int pedalPanelWidth(int type) { return type == 10 || type == 11 ? stomp::StompPanel::kDeluxeWidth : stomp::StompPanel::kStandardWidth; }

} // namespace plumo::quillon_plugin::ui
