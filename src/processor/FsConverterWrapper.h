#pragma once

#include "processor/FsConvListener.h"
#include "processor/FsCwInterpolation.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {

// Runs the listener at the internal rate whatever the device rate: converts
// each device block up, calls the listener with the converted block, converts
// the result back and delivers exactly one device block through a ring.
//
// Filters are designed in Prepare (message thread). Device blocks too long for
// the work regions are processed in pieces. The audio thread allocates
// nothing.
class CFsConverterWrapper
{
public:
    static constexpr unsigned kFifoLength = 32768;
    static constexpr unsigned kRegionLength = 16384;
    static constexpr unsigned kRingLag = 8;

    CFsConverterWrapper(CFsConvListener& listener, unsigned numInputChannels, unsigned numOutputChannels);

    void SetInternalSampleRate(float rate) noexcept;
    void SetHostSampleRate(float rate) noexcept;
    float GetHostSampleRate() const noexcept { return mHostSampleRate; }
    float GetInternalSampleRate() const noexcept { return mInternalSampleRate; }

    // Designs the filters for the present rates when they changed, and sizes
    // the MIDI scratch. Message thread, no block in progress.
    void Prepare(int maxDeviceBlock);

    // One device block, on the audio thread.
    void Process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

    // The most internal-rate frames one device block of n frames gives.
    unsigned MaxInternalFrames(unsigned n) const noexcept;

    bool IsDirty() const noexcept { return mDirty; }
    const CFsCwInterpolation& InputConverter() const noexcept { return *mInputConverter; }
    const CFsCwInterpolation& OutputConverter() const noexcept { return *mOutputConverter; }

    // Filter of one direction: oversampling, cutoff and length.
    struct FilterChoice
    {
        int oversampling;
        int cutoff;
        unsigned length;
    };
    static FilterChoice ChooseFilter(int inputRate, int outputRate) noexcept;

private:
    void UpdateFilters_();
    void ProcessPiece_(juce::AudioBuffer<float>& buffer, int start, int frames, juce::MidiBuffer& midi);
    unsigned MaxPieceFrames_() const noexcept;

    CFsConvListener& mListener;
    unsigned mNumInputChannels;
    unsigned mNumOutputChannels;
    unsigned mNumChannels;
    float mInternalSampleRate = 0.0f;
    float mHostSampleRate = 0.0f;
    bool mDirty = false;
    std::unique_ptr<CFsCwInterpolation> mInputConverter;
    std::unique_ptr<CFsCwInterpolation> mOutputConverter;
    std::vector<float> mFifo;
    std::uint64_t mFifoWrite = 0;
    std::uint64_t mFifoRead = (std::uint64_t(1) << 32) - kRingLag;
    std::vector<float> mWork;
    std::vector<const float*> mRegion0;
    std::vector<float*> mRegion1;
    std::vector<float*> mRegion3;
    std::vector<const float*> mDeviceIn;
    juce::MidiBuffer mScaledMidi;
    juce::MidiBuffer mPieceMidi;
};

} // namespace plumo::juce_plugin_template
