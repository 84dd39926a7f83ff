#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"
#include "blocks/LinearRamp.h"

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
    void Process(const float32x2_k* dry, float32x2_k* out, std::size_t n);

    // The section in registers for one block, a frame at a time, so that a
    // block loop can run it beside other sections; Save puts the state back.
    // StartMix starts the mixer's ramp block; while the ramp rests the
    // mixer's coefficients stay in registers, otherwise each frame ticks it.
    struct Run
    {
        explicit Run(OutputSection& o) noexcept;
        void StartMix();
        lanes::F2 Mix(lanes::F2 dry, lanes::F2 wet);
        lanes::F2 Filter(lanes::F2 x) noexcept;
        lanes::F2 Couple(lanes::F2 x) noexcept;
        void Save() const noexcept;

        OutputSection& section;
        bool moving = true;
        lanes::F2 q0, q1, r0, r1, r2, r3, u0, u1, u2, twoG, sD, sW;
        lanes::F2 p0, p1, p2, p3, p4, p5, minusTwoGO1, twoGO2, t1, t2;
        lanes::F2 cp0, cp1, twoK, k;

    private:
        void LoadMixer_() noexcept;
        void TickMixer_();
    };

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

inline lanes::F2 OutputSection::Run::Mix(lanes::F2 dry, lanes::F2 wet)
{
    using lanes::F2;
    if (moving)
        TickMixer_();
    const F2 yA = dry * q0 + sD * q1 + sW * r2 + wet * r3;
    const F2 yB = wet * r0 + sW * r1 + sD * r2 + dry * r3;
    sD = (dry - (dry * u0 + yA * u1 + sD * u2)) * twoG - sD;
    sW = (wet - (wet * u0 + yB * u1 + sW * u2)) * twoG - sW;
    return yA + yB;
}

inline lanes::F2 OutputSection::Run::Filter(lanes::F2 x) noexcept
{
    const lanes::F2 y = t2 * p2 + t1 * p1 + x * p0;
    const lanes::F2 n1 = y * minusTwoGO1 - t1;
    t2 = (t2 * p5 + t1 * p4 + x * p3) * twoGO2 - t2;
    t1 = n1;
    return y;
}

inline lanes::F2 OutputSection::Run::Couple(lanes::F2 x) noexcept
{
    const lanes::F2 y = k * cp1 + x * cp0;
    k = (x - y) * twoK - k;
    return y;
}

} // namespace plumo::SwirlodonSpace
