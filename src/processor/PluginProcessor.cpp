#include "PluginProcessor.h"

#include <algorithm>

namespace plumo::quillon_plugin {

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::mono(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
    mPreamp.SetParameter(1, 1.0f);
    for (auto& slot : mBoard.slots)
        slot.SetParameter(1, 1.0f);
}

PluginProcessor::~PluginProcessor() = default;

void PluginProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    const auto block = static_cast<unsigned>(std::max(samplesPerBlock, 1));
    mFrames.assign(block, float32x2_k{});
    mScratch.assign(block, float32x2_k{});
    mBoard.Prepare(static_cast<float>(sampleRate), block);
    mPreamp.Prepare(static_cast<float>(sampleRate), block);
    for (auto& slot : mBoard.slots)
        slot.ClearActive();
    mPreamp.ClearActive();
}

void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    if (in == juce::AudioChannelSet::mono())
        return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
    return in == juce::AudioChannelSet::stereo() && out == juce::AudioChannelSet::stereo();
}

void PluginProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = std::min(buffer.getNumSamples(), static_cast<int>(mFrames.size()));
    const int inChannels = getTotalNumInputChannels();
    const unsigned channels = inChannels > 1 ? 2u : 1u;
    for (int i = 0; i < n; ++i)
        mFrames[static_cast<std::size_t>(i)] =
            float32x2_k(buffer.getSample(0, i), channels > 1 ? buffer.getSample(1, i) : 0.0f);

    for (auto& slot : mBoard.slots)
    {
        slot.Process(mFrames.data(), mScratch.data(), mFrames.data(), static_cast<unsigned>(n), channels);
        std::swap(mFrames, mScratch);
    }
    mPreamp.Process(mFrames.data(), mScratch.data(), static_cast<unsigned>(n), channels);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample(c, i, mScratch[static_cast<std::size_t>(i)][channels > 1 ? std::min(c, 1) : 0]);
}

juce::AudioProcessorEditor* PluginProcessor::createEditor() { return new juce::GenericAudioProcessorEditor(*this); }

} // namespace plumo::quillon_plugin

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new plumo::quillon_plugin::PluginProcessor(); }
