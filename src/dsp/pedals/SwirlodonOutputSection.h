#pragma once

#include "../Float32x2.h"
#include "../LinearRamp.h"

#include <atomic>
#include <cstddef>

namespace plumo::SwirlodonSpace {

// Everything after the expander: the mixer Filt1 that weights the dry and the
// wet signal by the Ratio potentiometer, the inverting output filter stage and
// the output coupling high-pass.
class OutputSection
{
public:
    OutputSection();
    OutputSection(const OutputSection&) = delete; // the mixer's callback holds this
    OutputSection& operator=(const OutputSection&) = delete;

    void Prepare(float sampleRate) noexcept;
    void Clear();

    // Ratio resistance in ohms (1 to 99999), the mixer's ramp target.
    // May run on another thread than Process, which reads it once per block.
    void SetRatio(float ohms) noexcept { mRatioTarget.store(ohms, std::memory_order_relaxed); }
    float RatioTarget() const noexcept { return mRatioTarget.load(std::memory_order_relaxed); }

    // out[i] = mix of dry[i] and the wet signal held in out[i].
    void Mix(const float32x2_k* dry, float32x2_k* out, std::size_t n);
    void Filter(float32x2_k* buffer, std::size_t n) noexcept; // output filter stage, in place
    void Couple(float32x2_k* buffer, std::size_t n) noexcept; // coupling high-pass, in place

    // Whole section for one block: Mix, then Filter, then Couple.
    void Process(const float32x2_k* dry, float32x2_k* out, std::size_t n)
    {
        Mix(dry, out, n);
        Filter(out, n);
        Couple(out, n);
    }

    // The mixer's ramp, for tests of its callback.
    const CoefficientRamp<1>& MixerRamp() const noexcept { return Filt1.ramp; }

private:
    struct Mixer
    {
        float q0 = 0.0f, q1 = 0.0f, r0 = 0.0f, r1 = 0.0f, r2 = 0.0f, r3 = 0.0f;
        float u0 = 0.0f, u1 = 0.0f, u2 = 0.0f;
        float g = 0.0f; // 440 nF
        float32x2_k sD{}, sW{};
        CoefficientRamp<1> ramp;
    };

    void Design_(float ratioOhms) noexcept;

    std::atomic<float> mRatioTarget{ 50000.0f };
    Mixer Filt1;

    // Output filter stage.
    float mGO1 = 0.0f, mGO2 = 0.0f;
    float mP[6] = {};
    float32x2_k mT1{}, mT2{};

    // Output coupling.
    float mCp0 = 0.0f, mCp1 = 0.0f, mGK = 0.0f;
    float32x2_k mK{};
};

} // namespace plumo::SwirlodonSpace
