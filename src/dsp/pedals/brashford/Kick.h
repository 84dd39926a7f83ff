#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"
#include "blocks/LinearRamp.h"

#include <atomic>

namespace plumo::BrashfordSpace {

// Post-clipper filter stage. The Kick switch glides a 100 kOhm leg into the
// network and raises the stage's output gain by about 1.5 dB.
class Kick
{
public:
    Kick();
    Kick(const Kick&) = delete;
    Kick& operator=(const Kick&) = delete;

    void SetTarget(float k) noexcept { mTarget.store(k, std::memory_order_relaxed); }

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;
    void Snap();
    void Process(float32x2_k* io, unsigned n);

    // The stage in registers for one block (see GainShape::Run).
    struct Run
    {
        explicit Run(Kick& k);
        lanes::F2 Step(lanes::F2 x)
        {
            if (moving)
                Tick_();
            const lanes::F2 y = x * a1 + s1 * a2 + s2 * a3;
            s1 = (x * a5 - y + s1 * a6 + y * a4) * twoGA - s1;
            s2 = (y - (s2 * a9 + x * a7 + y * a8)) * twoGB - s2;
            return y * outGain;
        }
        void Save() const noexcept
        {
            s1.Store(stage.s1);
            s2.Store(stage.s2);
        }

        Kick& stage;
        bool moving;
        lanes::F2 twoGA, twoGB, a1, a2, a3, a4, a5, a6, a7, a8, a9, outGain, s1, s2;

    private:
        void Load_() noexcept;
        void Tick_();
    };

    float OutputGain() const noexcept { return mOutGain; }

private:
    void UpdateCoefficients_(float k) noexcept;

    std::atomic<float> mTarget{ 0.0f };
    float gA = 2e-9f;
    float gB = 2e-9f;
    float32x2_k s1{}, s2{};
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, a4 = 0.0f, a5 = 0.0f, a6 = 0.0f, a7 = 0.0f, a8 = 0.0f, a9 = 0.0f;
    float mOutGain = 1.0f;
    CoefficientRamp<1> mRamp;
};

} // namespace plumo::BrashfordSpace
