#pragma once

#include "blocks/AlignedAllocator.h"
#include "CabinetConstant.h"
#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "RumvaleMain.h"
#include "SIMDDecimatorStereo.h"
#include "SIMDFIRFilterFloat.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template {
// "On", "Type", "IR Volume", "DI Volume", "Room Level", "Rev Time": program indices 27-32.
extern const std::vector<ParamDescription> CabinetParamDescriptor;
} // namespace plumo::juce_plugin_template

namespace plumo {

// Text of a cabinet type value (rounded to the nearest integer); "Invalid"
// outside the 26 types.
std::string CabinetSelectorStrFunc(float value, int maxLength);

// The cabinet stage. The 96 kHz block is band-limited, decimated to 48 kHz,
// convolved with a 2048-tap response, mixed with a direct copy, high-passed,
// faded during a cabinet change, passed through the room reverb, interpolated
// back to 96 kHz, band-limited again and crossfaded with the stage input by the
// on/off switch.
//
// Threads: Process, PrepareToPlay and MemoryClear run on the audio thread (the
// host's prepare step while no block runs). The DSP host writes the public
// targets below from whichever thread writes a program value; they are read
// once at each block start.
class Cabinet
{
public:
    using CabinetTypes = CabinetConstant::CabinetTypes;

    static const char* const CabinetTypeName[CabinetConstant::kNumTypes];
    // Taps of the decimator and of the interpolator (linear phase, 96 kHz).
    static const float mDownSampleCoef2[CabinetConstant::kResamplerTaps];

    Cabinet();
    ~Cabinet();

    Cabinet(const Cabinet&) = delete;
    Cabinet& operator=(const Cabinet&) = delete;

    // Sizes every block buffer for blocks of up to maxBlock frames at
    // sampleRate (the chain's 96 kHz); computes the high-pass. Clears nothing.
    void PrepareToPlay(float sampleRate, unsigned maxBlock);
    void MemoryClear();
    // in and out distinct; channels 1 (left lane convolved into both) or 2.
    void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels);

    // User response, written by the message thread in two steps:
    // BeginUserIrWrite marks the user response invalid and returns a buffer of
    // 2048 floats that no block reads; the caller fills it completely;
    // EndUserIrWrite publishes it, drops mFadeTarget to 0 and marks it valid.
    // The buffers are double: a block copying the published response never
    // sees a half-written one. One writer at a time.
    float* BeginUserIrWrite() noexcept;
    void EndUserIrWrite() noexcept;
    // The published user response (unit impulse until the first load).
    const float* UserIr() const noexcept { return mUserIr[static_cast<std::size_t>(mUserIrIndex.load())].data(); }
    // The active response, reversed.
    const float* ActiveIrReversed() const noexcept { return mIr.data(); }

    // Band-limiting low-pass (six sections, 96 kHz) over n frames; state holds
    // two frames per section. Public so the response can be measured alone.
    static void BandLimit(const float* coefs, float32x2_k* state, const float32x2_k* in, float32x2_k* out,
                          unsigned n) noexcept;
    // The 30 coefficients of the band-limiting filter, section by section.
    static const float* BandLimitCoefs() noexcept;

    // ---- Targets written by the DSP host ----
    std::array<std::atomic<float>, CabinetConstant::kNumParams> mParams{}; // raw values of indices 27-32
    std::atomic<float> mFadeTarget{ 0.0f }; // exchange to 0 on a type write or a user response
    std::atomic<bool> mUserIrValid{ true };
    std::atomic<int> mType{ 0 };
    std::atomic<float> mOnTarget{ 0.0f };
    std::atomic<float> mIrGain{ 0.0f };
    std::atomic<float> mDirectGain{ 0.0f };
    // K-weighting at 48 kHz, two sections (b0, b1, b2, a1, a2) each, for the
    // host's normalisation of a user response.
    std::array<float, 10> mWeightingCoefs;
    // The room reverb: the host writes mReverb.mReverbLevel, mWetTarget,
    // mDryTarget, mReverbTime and calls mReverb.UpdateReverbTime().
    RumvaleMain mReverb;

private:
    void TakeNewResponse_() noexcept;
    void Interpolate_(unsigned frames48) noexcept;

    LinearRamp mOnRamp;
    LinearRamp mIrGainRamp;
    LinearRamp mDirectGainRamp;
    LinearRamp mFadeRamp;
    LinearRamp mWetRamp;
    LinearRamp mDryRamp;

    int mPendingIn = 0;
    int mPendingOut = 0;
    unsigned mMaxBlock = 0;

    std::array<std::array<float, CabinetConstant::kIrLength>, 2> mUserIr{};
    std::atomic<int> mUserIrIndex{ 0 };   // published buffer
    std::atomic<int> mUserIrReading{ -1 }; // buffer the audio thread copies, or -1
    std::atomic<unsigned> mUserIrGeneration{ 0 }; // counts publications
    int mUserIrWriting = 1;                        // buffer being written (writer only)
    std::array<float, CabinetConstant::kIrLength> mIr{};

    std::vector<float> mFadeValues;
    std::vector<float> mConvInL;
    std::vector<float> mConvInR;
    FrameBuffer mInFifo;
    FrameBuffer mOutFifo;
    FrameBuffer mWork48;
    FrameBuffer mDirect;

    struct HighPass
    {
        float b0 = 0.5f;
        float b1 = -0.5f;
        float k = 0.0f;
        float32x2_k s{};
    } mDcBlocker;

    SIMDDecimatorStereo mDecimator;
    FrameBuffer mInterpolatorHistory; // last 31 frames at 48 kHz, then room for a block
    // Interpolator phases, two frames per vector, taps repeated per lane:
    // odd taps c1 c1 c3 c3 ..., even taps c0 c0 c2 c2 ...
    alignas(16) std::array<float, CabinetConstant::kResamplerTaps> mOddLaneTaps;
    alignas(16) std::array<float, CabinetConstant::kResamplerTaps> mEvenLaneTaps;
    std::array<SIMDFIRFilterFloat, 2> mFirs;
    bool mOneFirRan = false; // the last convolution ran the first lane only

    std::array<float32x2_k, 12> mInputFilterState{};
    std::array<float32x2_k, 12> mOutputFilterState{};
    std::array<float, 30> mFilterCoefs;
};

} // namespace plumo
