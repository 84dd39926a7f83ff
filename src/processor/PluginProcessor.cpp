#include "PluginProcessor.h"

#include <algorithm>

namespace plumo::quillon_plugin {

PluginProcessor::PluginProcessor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::mono(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true))
{
}

PluginProcessor::~PluginProcessor() = default;

void PluginProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    mDsp.prepareToPlay(sampleRate, samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void PluginProcessor::releaseResources() { mDsp.releaseResources(); }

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
    const auto n = static_cast<std::size_t>(
        std::min<int>(buffer.getNumSamples(), static_cast<int>(mDsp.getInternalBlockSize())));
    // The input arrays are the first channels of the buffer; the DSP writes the
    // outputs after it has read them.
    mDsp.processReplacing(buffer.getArrayOfReadPointers(), buffer.getArrayOfWritePointers(), n,
                          buffer.getNumChannels());
}

juce::AudioProcessorEditor* PluginProcessor::createEditor() { return new juce::GenericAudioProcessorEditor(*this); }

} // namespace plumo::quillon_plugin

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new plumo::quillon_plugin::PluginProcessor(); }
