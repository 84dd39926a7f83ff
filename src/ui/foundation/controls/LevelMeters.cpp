/*
 * Draws the master level dot and the pedal level meters, each driven by its window's vertical
 * blank callback. A callback turns the time since the last one into a fall, takes the newest
 * reading, keeps the higher of the two, and repaints on a change; paint only reads the stored
 * level. Master meters take peaks out of the processor with an exchange, so two meters on one
 * source would take peaks from each other. Pedal meters share an attachment that finds the pedal's
 * slot in the routing and starts or stops its callbacks as the switch and visibility change.
 */
#include "ui/foundation/controls/LevelMeters.h"

#include "BinaryData.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <utility>

namespace plumo::juce_plugin_template
{

MasterLevelMeter::MasterLevelMeter(PluginProcessor& p, eMeterSource s, unsigned int channels)
    : processor(p), levels(channels, 0.0f), source(s), numChannels(channels)
{
    setInterceptsMouseClicks(false, false);
    setFollowsDisplay(true);
}

MasterLevelMeter::~MasterLevelMeter() = default;

// Asking twice for true keeps the running callback. A restart clears lastFrameMs, so the first
// frame counts as one 16 ms tick instead of the whole pause.
void MasterLevelMeter::setFollowsDisplay(bool follow)
{
    if (!follow)
    {
        vblank = nullptr;
        return;
    }
    if (vblank != nullptr)
        return;
    // The window's own frame callback: the meter adds no wake-ups of its own.
    lastFrameMs = 0.0;
    vblank = std::make_unique<juce::VBlankAttachment>(this, [this] {
        const double now = juce::Time::getMillisecondCounterHiRes();
        // The fall depends on time, not on the frame rate: 32 ms gives 0.92 squared, about 0.846,
        // the same as two ticks. The 250 ms cap keeps a stalled window from dropping the level to
        // nothing in one frame; the factor then stays near 0.27.
        const double elapsed = lastFrameMs > 0.0 ? juce::jlimit(0.0, 250.0, now - lastFrameMs) : kTickMs;
        lastFrameMs = now;
        advance(std::pow(0.92f, (float)(elapsed / kTickMs)));
    });
}

void MasterLevelMeter::step()
{
    advance(0.92f);
}

void MasterLevelMeter::advance(float decay)
{
    // While hidden, the peaks stay untaken and the levels stand still. The frame callback still
    // moves lastFrameMs on, so the hidden time isn't made up as one big fall later.
    if (!shown(*this))
        return;
    auto& peaks = source == input ? processor.inputPeakLevels : processor.outputPeakLevels;
    for (unsigned int i = 0; i < numChannels; ++i)
    {
        float b = 0.0f;
        // A channel the processor has no peak for reads as silence and decays. The exchange reads
        // and clears in one step, so a peak stored in between can't be lost.
        if (i < peaks.size())
            b = peaks[i].exchange(0.0f);
        levels[i] = std::max(b, levels[i] * decay);
        // A decay never quite reaches zero: below -120 dBFS it is silence.
        if (levels[i] < 1.0e-6f)
            levels[i] = 0.0f;
    }
    // Most ticks at rest change nothing that shows: no repaint for them.
    const int look = lookOf(levels);
    // For the dot, a level falling 0.8, 0.736, 0.677 has looks 2, 2, 1, so only the third step
    // repaints.
    if (look != shownLook)
    {
        shownLook = look;
        repaint();
    }
}

// A subclass that draws must override this too: with a constant look, advance never asks for a
// repaint.
int MasterLevelMeter::lookOf(const std::vector<float>&) const
{
    return 0; // draws nothing
}

DottedMasterLevelMeter::~DottedMasterLevelMeter() = default;

// Uses the louder of the first two channels; further channels don't count. The limits must match
// those in paint, or the dot would keep an old colour until some other repaint.
int DottedMasterLevelMeter::lookOf(const std::vector<float>& newLevels) const
{
    const float level0 = newLevels.size() > 0 ? newLevels[0] : 0.0f;
    const float level1 = newLevels.size() > 1 ? newLevels[1] : 0.0f;
    const float m = std::max(level1, std::max(level0, 0.0f));
    return m > 0.7079f ? 2 : m > 0.0631f ? 1 : 0;
}

void DottedMasterLevelMeter::paint(juce::Graphics& g)
{
    // The division is on integers, so the dot sits on whole pixels: a width of 20 puts it at 8,
    // not 8.5.
    const juce::Rectangle<float> dot((float)((getWidth() - 3) / 2), (float)((getHeight() - 3) / 2), 3.0f, 3.0f);
    g.setColour(juce::Colours::white);
    g.fillEllipse(dot);
    const float level0 = levels.size() > 0 ? levels[0] : 0.0f;
    const float level1 = levels.size() > 1 ? levels[1] : 0.0f;
    const float m = std::max(level1, std::max(level0, 0.0f));
    if (m > 0.7079f)
        g.setColour(juce::Colour(redColour));
    else if (m > 0.0631f)
        g.setColour(juce::Colour(greenColour));
    else
        return;
    g.fillEllipse(dot);
}

} // namespace plumo::juce_plugin_template

namespace plumo::quillon_plugin::ui
{

LevelMeterAttachment::LevelMeterAttachment(juce_plugin_template::PluginProcessor& p, juce::Component& m, int position,
                                           int channel)
    : juce::ComponentMovementWatcher(&m), processor(p), meter(m), boardPosition(position), statusChannel(channel)
{
    // The DSP processor is looked up at each read, not once here, and an owner may put another
    // function in its place.
    readStatus = [this](unsigned slot, unsigned ch) { return processor.dspProcessor->getPedalStatus(slot, ch); };
    switchValue.addListener(this);
    switchValue = false;
}

LevelMeterAttachment::~LevelMeterAttachment()
{
    // The callback captures this, so it goes before anything it uses.
    frames = nullptr;
    switchValue.removeListener(this);
}

void LevelMeterAttachment::valueChanged(juce::Value& v)
{
    if (!v.refersToSameSourceAs(switchValue))
        return;
    updatePolling();
    // Both switching on and switching off empty the meter at once, without the usual fall.
    level = 0.0f;
    meter.repaint();
}

// The watcher also follows the parents, so hiding a panel around the meter ends up here as well.
void LevelMeterAttachment::componentVisibilityChanged()
{
    updatePolling();
}

void LevelMeterAttachment::componentPeerChanged()
{
    updatePolling();
}

void LevelMeterAttachment::updatePolling()
{
    // Polls while the switch is on and the meter is on screen (a minimised
    // window counts as on screen: it says nothing when it comes back).
    bool onScreen = true;
    const juce::Component* c = &meter;
    // The loop tests the meter and its parents up to, but not including, the topmost one, which is
    // tested after it. A tree not yet in a window fails there, as its top isn't on the desktop.
    for (; c->getParentComponent() != nullptr; c = c->getParentComponent())
        onScreen = onScreen && c->isVisible();
    onScreen = onScreen && c->isVisible() && c->isOnDesktop();
    if ((bool)switchValue.getValue() && onScreen)
    {
        if (frames != nullptr)
            return;
        // The window's own frame callback: the meter adds no wake-ups of its
        // own. It polls at most every 16 ms (with a little room for the
        // frames' jitter), the first time 16 ms after it starts.
        lastFrameMs = juce::Time::getMillisecondCounterHiRes();
        frames = std::make_unique<juce::VBlankAttachment>(&meter, [this] {
            const double now = juce::Time::getMillisecondCounterHiRes();
            // A skipped frame leaves lastFrameMs alone, so its time adds up. At 120 Hz the frame
            // at 8.3 ms is skipped and the one at 16.7 ms polls.
            if (now - lastFrameMs < kPeriodMs - 2)
                return;
            // The exchange hands back the old time while storing the new one. The cap limits one
            // fall to 24 units.
            advance((float)juce::jmin(250.0, now - std::exchange(lastFrameMs, now)));
        });
    }
    else
    {
        frames = nullptr;
    }
}

void LevelMeterAttachment::step()
{
    advance((float)kPeriodMs);
}

// A negative board position or channel turns the meter off. The routing is read anew at each step,
// so the meter follows its pedal when the order changes.
void LevelMeterAttachment::advance(float elapsedMs)
{
    if (!shown(meter) || boardPosition < 0 || statusChannel < 0)
        return;
    auto* routing = processor.apvtsManager->getProgramParameter(PedalRouting);
    if (routing == nullptr)
        return;
    // The parameter holds a 0 to 1 value; rounding after the conversion keeps a result such as
    // 6.9999 from being cut to 6.
    const auto order =
        DspProcessor::decodePedalRoutingValue((int)std::lround(routing->convertFrom0to1(routing->getValue())));
    // The order lists board positions by slot, and the search turns that round: with 2, 0, 1 the
    // pedal at position 0 is in slot 1. If it isn't found, the level stays as it was.
    int slot = -1;
    for (size_t s = 0; s < order.size(); ++s)
        if (order[s] == boardPosition)
        {
            slot = (int)s;
            break;
        }
    if (slot < 0)
        return;

    const float status = readStatus((unsigned)slot, (unsigned)statusChannel);
    const float before = level;
    // A rise is taken whole. Otherwise a 16 ms step falls by 1.536: from 10 with a status of 3 the
    // level goes to 8.464, and it stops at the status or at 0.
    if (status > level)
        level = status;
    else
        level = std::max(0.0f, std::max(status, level - 96.0f * elapsedMs / 1000.0f));
    if (level != before)
        meter.repaint();
}

StompLevelMeter::StompLevelMeter(juce_plugin_template::PluginProcessor& processor, int boardPosition)
    : attachment(processor, *this, boardPosition, 0)
{
    setInterceptsMouseClicks(false, false);
}

StompLevelMeter::~StompLevelMeter() = default;

void StompLevelMeter::paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    const float W = (float)getWidth(), H = (float)getHeight();
    g.setColour(backgroundColour);
    g.fillRoundedRectangle(0.0f, 0.0f, W, H, 3.0f);
    g.setColour(trackColour);
    g.fillRoundedRectangle(1.0f, 1.0f, std::max(W - 2.0f, 0.0f), std::max(H - 2.0f, 0.0f), 2.0f);

    // The sizes are held at 0 or more, so a very small meter gives an empty track, not a negative
    // one.
    const juce::Rectangle<float> track(2.0f, 2.0f, std::max(W - 4.0f, 0.0f), std::max(H - 4.0f, 0.0f));
    juce::Path t;
    t.addRoundedRectangle(track, 1.0f);

    const float level = attachment.getLevel();
    // With the range -50 to 0, level 0 gives 0, level 25 gives 0.5 and level 50 gives 1. The
    // starting level of -100 gives -2, hence the negative case below.
    const float fraction =
        1.0f - (-level - attachment.rangeMinimum) / (attachment.rangeMaximum - attachment.rangeMinimum);
    const float h = track.getHeight();
    const float b = std::min(h, h * fraction);
    juce::Rectangle<float> bar;
    bool hasBar = true;
    if (fillDirection == 0)
        bar = juce::Rectangle<float>(track.getX(), track.getBottom() - b, track.getWidth(), b);
    else if (fillDirection == 1)
        bar = juce::Rectangle<float>(track.getX(), track.getY(), track.getWidth(), b);
    else
        hasBar = false;
    if (hasBar && b < 0.0f)
    {
        // A negative height lies on the other side of the edge, outside the track.
        bar = fillDirection == 0 ? juce::Rectangle<float>(track.getX(), track.getBottom(), track.getWidth(), -b)
                                 : juce::Rectangle<float>(track.getX(), track.getY() + b, track.getWidth(), -b);
    }
    if (hasBar && !bar.isEmpty())
    {
        juce::Graphics::ScopedSaveState barState(g);
        juce::Path barArea;
        barArea.addRectangle(bar);
        // The bar is only the clip and the rounded track is what gets filled, so the ends keep
        // their corners while the moving edge stays straight.
        g.reduceClipRegion(barArea);
        g.setColour(fillColour);
        g.fillPath(t);
    }

    juce::Graphics::ScopedSaveState shadowState(g);
    g.reduceClipRegion(t);
    juce::Path inner(t);
    inner.addRectangle(track.expanded(10.0f));
    // With the even-odd rule the path is the area around the track, with the track as a hole. Its
    // shadow spills inwards, and the clip keeps only that part: an inner shadow.
    inner.setUsingNonZeroWinding(false);
    juce::DropShadow(shadowColour.withAlpha((juce::uint8)0x80), 1, {}).drawForPath(g, inner);
}

DlxStompLevelMeter::DlxStompLevelMeter(juce_plugin_template::PluginProcessor& processor, int boardPosition)
    : attachment(processor, *this, boardPosition, 0)
{
    setInterceptsMouseClicks(false, false);
    offLamp = juce::ImageCache::getFromMemory(BinaryData::led_off_png, BinaryData::led_off_pngSize);
    greenLamp = juce::ImageCache::getFromMemory(BinaryData::lamp_green_png, BinaryData::lamp_green_pngSize);
    yellowLamp = juce::ImageCache::getFromMemory(BinaryData::lamp_yellow_png, BinaryData::lamp_yellow_pngSize);
    redLamp = juce::ImageCache::getFromMemory(BinaryData::lamp_red_png, BinaryData::lamp_red_pngSize);
}

DlxStompLevelMeter::~DlxStompLevelMeter() = default;

// Thresholds fall from left to right; the last lamp lights just above 0 and is off at 0. Indexes
// out of range use the nearest end.
float DlxStompLevelMeter::thresholdOf(int lamp)
{
    static constexpr float thresholds[10] = {20.0f, 14.0f, 11.0f, 8.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f, 0.001f};
    return thresholds[juce::jlimit(0, 9, lamp)];
}

void DlxStompLevelMeter::paint(juce::Graphics& g)
{
    juce::Graphics::ScopedSaveState state(g);
    const float level = attachment.getLevel();
    // At level 6, lamps 4 to 9 are lit: lamp 4 yellow, the others green. Lit pictures are 43 wide
    // at steps of 22, so each overlaps its neighbour and the later one lies on top.
    for (int i = 0; i < 10; ++i)
    {
        const bool lit = level >= thresholdOf(i);
        const auto& picture = !lit ? offLamp : i < 2 ? redLamp : i < 5 ? yellowLamp : greenLamp;
        const auto area = lit ? juce::Rectangle<float>(1.0f + 22.0f * (float)i, 1.0f, 43.0f, 43.0f)
                              : juce::Rectangle<float>(14.0f + 22.0f * (float)i, 14.0f, 15.0f, 15.0f);
        g.drawImage(picture, area, juce::RectanglePlacement::centred);
    }
}

} // namespace plumo::quillon_plugin::ui
