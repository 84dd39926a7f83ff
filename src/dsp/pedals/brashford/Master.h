#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"
#include "blocks/LinearRamp.h"

#include <atomic>

namespace plumo::BrashfordSpace {

// Output volume stage: an inverting stage whose 100 kOhm volume pot sets the
// gain, with 200 pF across the feedback leg.
class Master
{
public:
    Master();
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    void SetTarget(float position) noexcept { mTarget.store(position, std::memory_order_relaxed); }

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept { s = float32x2_k{}; }
    void Snap();
    void Process(float32x2_k* io, unsigned n);

    // The stage in registers for one block (see GainShape::Run).
    struct Run
    {
        explicit Run(Master& m);
        lanes::F2 Step(lanes::F2 x)
        {
            if (moving)
                Tick_();
            const lanes::F2 y = x * m0 + s * m1;
            s = y * minusTwoGM - s;
            return y;
        }
        void Save() const noexcept { s.Store(stage.s); }

        Master& stage;
        bool moving;
        lanes::F2 minusTwoGM, m0, m1, s;

    private:
        void Tick_();
    };

private:
    void UpdateCoefficients_(float m) noexcept;

    CoefficientRamp<1> mRamp;
    float gM = 2e-10f;
    std::atomic<float> mTarget{ 0.5f };
    float32x2_k s{};
    float m0 = 0.0f, m1 = 0.0f;
};

} // namespace plumo::BrashfordSpace
