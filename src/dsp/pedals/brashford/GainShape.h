#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"
#include "blocks/LinearRamp.h"

#include <atomic>

namespace plumo::BrashfordSpace {

// Inverting op-amp gain stage. The gain resistance Rg sits in the feedback
// path; the shape resistance Rs sets how much of the mid band the 940 nF leg
// lifts. The op-amp output saturates at the +-4.5 V rails.
class GainShape
{
public:
    GainShape();
    GainShape(const GainShape&) = delete;
    GainShape& operator=(const GainShape&) = delete;

    void SetGainResistance(float ohms) noexcept { mRg.store(ohms, std::memory_order_relaxed); }
    void SetShapeResistance(float ohms) noexcept { mRs.store(ohms, std::memory_order_relaxed); }

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;
    void Snap();

    // Starts the ramps' block, then filters n frames in place.
    void Process(float32x2_k* io, unsigned n);

    // The stage in registers for one block, a frame at a time, so that a
    // block loop can run it beside other sections. The constructor starts
    // the ramps' block; while they rest the coefficients stay in registers.
    // Save puts the state back.
    struct Run
    {
        explicit Run(GainShape& g);
        lanes::F2 Step(lanes::F2 x)
        {
            if (moving)
                Tick_();
            const lanes::F2 y = x * cx + s1 * c1 + s2 * c2;
            const lanes::F2 yc = lanes::min(lanes::max(y, lanes::F2(-4.5f)), lanes::F2(4.5f));
            s1 = yc * minusTwoG1 - s1;
            s2 = (y * dy + s2 * d2) * twoG2 - s2;
            return yc;
        }
        void Save() const noexcept
        {
            s1.Store(stage.s1);
            s2.Store(stage.s2);
        }

        GainShape& stage;
        bool moving;
        lanes::F2 minusTwoG1, twoG2, cx, c1, c2, dy, d2, s1, s2;

    private:
        void Load_() noexcept;
        void Tick_();
    };

private:
    void UpdateCoefficients_(float rg, float rs) noexcept;

    float g1 = 6.6e-11f;
    float g2 = 9.4e-7f;
    float32x2_k s1{}, s2{};
    float cx = 0.0f, c1 = 0.0f, c2 = 0.0f, dy = 0.0f, d2 = 0.0f;
    CoefficientRamp<2> mRamp;
    std::atomic<float> mRg{ 50000.0f };
    std::atomic<float> mRs{ 5000.0f };
};

} // namespace plumo::BrashfordSpace
