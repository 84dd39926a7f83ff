/*
 * Renders a plucked note through a rig that was edited while running, and again through a second
 * processor restored from the saved state, then compares the two outputs sample by sample.
 * Parameters are set in their own units, and each render call pushes whole blocks through the
 * processor and collects both output channels. The first processor is gone before the second is
 * built, so the two are linked by the saved state and the shared temporary folders.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;

namespace {

constexpr int kBlock = 128;

// Takes the value in the parameter's own range and converts it to the 0..1 form that the notifying
// setter expects. An unknown identifier fails the test and leaves this function before the pointer
// is used.
void setPlain(PluginProcessor& p, const char* id, float plain)
{
    auto* parameter = p.apvtsManager->getProgramParameter(id);
    ASSERT_NE(parameter, nullptr) << id;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
}

// A plucked A1 on the first of two inputs at 48 kHz, the second silent.
std::vector<float> render(PluginProcessor& p, bool note, int blocks)
{
    // Samples are stored block by block, 128 of the first channel and then 128 of the second, so
    // 300 blocks give 76800 values. The comparison needs only that both renders use this order.
    std::vector<float> result;
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        for (int i = 0; note && i < kBlock; ++i)
        {
            // Time starts at zero in each call, so every call with a note plucks it anew.
            const double t = (b * kBlock + i) / 48000.0;
            double v = 0.0;
            for (int h = 1; h <= 8; ++h)
                v += std::exp(-t * (1.5 + 1.2 * h)) / h * std::sin(2.0 * M_PI * h * 55.0 * t + 0.3 * h);
            // A half cosine raises the level from 0 through 0.5 at 1.5 ms to 1 at 3 ms, which
            // keeps the note from starting with a jump.
            const double attack = t < 0.003 ? 0.5 - 0.5 * std::cos(M_PI * t / 0.003) : 1.0;
            buffer.setSample(0, i, static_cast<float>(0.22 * attack * v));
        }
        p.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            result.insert(result.end(), buffer.getReadPointer(c), buffer.getReadPointer(c) + kBlock);
    }
    return result;
}

void prepare(PluginProcessor& p)
{
    p.setRateAndBufferSizeDetails(48000.0, kBlock);
    p.prepareToPlay(48000.0, kBlock);
}

} // namespace

// The amplifier switched, an octave pedal and an envelope filter added while
// the rig runs after a note, saved, loaded into a new processor: the next
// note sounds the same in both.
TEST(LiveEditsState, EditedRigSoundsAsItsSavedState)
{
    test::TempFolders folders;
    juce::MemoryBlock saved;
    std::vector<float> edited;
    {
        PluginProcessor p(folders.paths());
        prepare(p);
        setPlain(p, "_Preamp_Type", 2.0f);
        setPlain(p, "1__Pedal_Type", 1.0f);
        setPlain(p, "Number_Of_Pedals", 1.0f);
        render(p, true, 400);
        setPlain(p, "_Preamp_Type", 0.0f);
        render(p, false, 100);
        // The entries go to slots 2 and 3: the first pass sets 2__Pedal_Type to 7 and then the
        // pedal count to 2.
        const float types[2] = { 7.0f, 4.0f };
        for (int k = 0; k < 2; ++k)
        {
            setPlain(p, (juce::String(k + 2) + "__Pedal_Type").toRawUTF8(), types[k]);
            setPlain(p, "Number_Of_Pedals", static_cast<float>(k + 2));
            render(p, false, 100);
        }
        edited = render(p, true, 300);
        p.getStateInformation(saved);
    }

    PluginProcessor q(folders.paths());
    // Here the state comes before prepare, whereas the first processor was edited after it, so
    // both orders must lead to the same sound.
    q.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    prepare(q);
    render(q, false, 100);
    const auto loaded = render(q, true, 300);

    float level = 0.0f, difference = 0.0f;
    for (std::size_t i = 0; i < edited.size(); ++i)
    {
        level = std::max(level, std::fabs(loaded[i]));
        difference = std::max(difference, std::fabs(edited[i] - loaded[i]));
    }
    // Two silent outputs would also agree, so the level is checked first. The permitted difference
    // of 1e-4 is -80 dB.
    EXPECT_GT(level, 0.01f);
    EXPECT_LT(difference, 1e-4f) << 20.0 * std::log10(difference) << " dB";
}
