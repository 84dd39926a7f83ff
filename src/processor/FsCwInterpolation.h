#pragma once

#include "processor/OversamplingFilterCoeffs.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {

// FIR low-pass with its coefficient design.
class CFirLpfBase
{
public:
    CFirLpfBase() : mCoeffs(std::make_unique<COversamplingFilterCoeffs>()) {}
    virtual ~CFirLpfBase() = default;

    virtual void Reset() = 0;
    virtual unsigned Process(const float** in, float** out, unsigned numInputFrames) = 0;
    virtual void SetFilterCoeffs(unsigned filterLength, int sampleRate, int cutoff, int oversampling, unsigned step,
                                 double gainDb);
    void SetSideLobeAttenuation(double dB) { mCoeffs->SetSideLobeAttenuation(dB); }
    const COversamplingFilterCoeffs& Coeffs() const noexcept { return *mCoeffs; }

protected:
    std::unique_ptr<COversamplingFilterCoeffs> mCoeffs;
};

// Polyphase filter bank with a history ring per channel.
class CFscBase : public CFirLpfBase
{
public:
    explicit CFscBase(unsigned numChannels);

    void Reset() override;
    void SetFilterCoeffs(unsigned filterLength, int sampleRate, int cutoff, int oversampling, unsigned step,
                         double gainDb) override;

    // Step between output frames in sub-phase units (whole part and fraction).
    void SetStep(unsigned phases, unsigned step, float fractionStep) noexcept
    {
        mPhases = phases;
        mStep = step;
        mFractionStep = fractionStep;
    }
    unsigned GetTapsPerPhase() const noexcept { return mTapsPerPhase; }
    const std::vector<float>& PhaseFilter(unsigned p) const { return mPhaseFilters.at(p); }

    // Test seam: true runs the plain tap-by-tap sums instead of the vector
    // dot products (the two differ by rounding only). Message thread, while
    // no block runs.
    void SetReferencePath(bool reference) noexcept { mReference = reference; }

protected:
    static constexpr unsigned kHistory = 1024;
    static constexpr unsigned kHistoryMask = kHistory - 1;
    static constexpr unsigned kSubPhases = 16384;
    static constexpr unsigned kSubPhaseMask = kSubPhases - 1;
    static constexpr float kSubPhaseScale = 1.0f / 16384.0f;

    unsigned mNumChannels;
    std::vector<std::vector<float>> mPhaseFilters; // P + 1 filters of mTapsPerPhase taps
    // The same filters reversed (oldest sample's tap first) and padded at the
    // front with zeros to mPaddedTaps, a multiple of eight, one row per phase.
    std::vector<float> mReversedFilters;
    std::uint32_t mPaddedTaps = 0;
    bool mReference = false;
    // Per channel: the ring of the last kHistory inputs, written twice (at i
    // and i + kHistory), so the newest mPaddedTaps inputs are always one
    // contiguous window.
    std::vector<std::vector<float>> mHistory;
    std::uint32_t mWriteIndex = 0;
    std::uint32_t mPosition = 0;
    float mFraction = 0.0f;
    std::uint32_t mTapsPerPhase = 0;
    std::uint32_t mPhases = 1;
    std::uint32_t mStep = 0;
    float mFractionStep = 0.0f;
};

// Windowed-sinc interpolator between two rates.
class CFsCwInterpolation final : public CFscBase
{
public:
    explicit CFsCwInterpolation(unsigned numChannels) : CFscBase(numChannels) {}
    unsigned Process(const float** in, float** out, unsigned numInputFrames) override;
};

} // namespace plumo::juce_plugin_template
