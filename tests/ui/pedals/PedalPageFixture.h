#pragma once

// What the pedal page's tests share: a pedal page on a fresh processor, and
// the chain written straight into the processor's parameters.
#include "kit/UiKit.h"
#include "dsp/host/PedalRouting.h"
#include "processor/ApvtsManager.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/MidiCCProcessorClient.h"
#include "ui/pedals/PedalPageView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace plumo::uitest::pedals {

inline void set(juce::RangedAudioParameter* p, float real)
{
    ASSERT_NE(p, nullptr);
    p->setValueNotifyingHost(p->convertTo0to1(real));
}

inline float real(juce::RangedAudioParameter* p) { return p->convertFrom0to1(p->getValue()); }

inline const std::vector<int> identity{ 0, 1, 2, 3, 4, 5, 6, 7 };

inline juce::RangedAudioParameter* slotType(juce_plugin_template::PluginProcessor& processor, int slot)
{
    return processor.apvtsManager->getProgramParameterByIndex(static_cast<unsigned>(33 + 54 * slot));
}

// Slot types (the rest Blank), the chain order as each slot's position, and
// the count (the number of types when n < 0).
inline void setChain(juce_plugin_template::PluginProcessor& processor, const std::vector<int>& types,
                     const std::vector<int>& order = identity, int n = -1)
{
    auto& apvts = *processor.apvtsManager;
    for (int slot = 0; slot < 8; ++slot)
        set(slotType(processor, slot),
            slot < static_cast<int>(types.size()) ? static_cast<float>(types[static_cast<size_t>(slot)]) : 0.0f);
    set(apvts.getProgramParameter(quillon_plugin::PedalRouting), static_cast<float>(encodePedalRoutingValue(order)));
    set(apvts.getProgramParameter(quillon_plugin::NumberOfPedals),
        static_cast<float>(n < 0 ? static_cast<int>(types.size()) : n));
}

inline std::vector<int> entriesOf(juce_plugin_template::PluginProcessor& processor)
{
    return decodePedalRoutingValue(static_cast<int>(
        std::lround(real(processor.apvtsManager->getProgramParameter(quillon_plugin::PedalRouting)))));
}

// The processor clears the undo history once after it synchronised its parameters.
inline void settleHistory() { pump(700); }

// A fresh processor with the board's slides made short; each test's fixture
// makes the page itself.
struct PedalPageFixture
{
    UiFixture f;
    juce_plugin_template::PluginProcessor& processor{ *f.processor };
    juce_plugin_template::MidiCCProcessorClient cc{ *processor.midiCCProcessor };
    std::unique_ptr<quillon_plugin::ui::PedalPageView> page;

    PedalPageFixture()
    {
        processor.temporaryState.setProperty(
            juce_plugin_template::PropertyIdentifier::PedalPage_PedalBoard_ReorderAnimationDurationMsec, 60, nullptr);
    }
    quillon_plugin::ui::PedalBoard& board() { return page->getBoard(); }
    // The model of the pedal at a chain position.
    int typeAt(int position)
    {
        return juce::roundToInt(real(processor.apvtsManager->getPedalParameter(position, 0)));
    }
};

} // namespace plumo::uitest::pedals
