#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

namespace plumo::BrashfordSpace {

// Fixed 4.4 uF output coupling capacitor into the 100 kOhm / 100 Ohm load:
// blocks DC, passes everything from 10 Hz up.
class OutputCoupling
{
public:
    void Prepare(float sampleRate) noexcept
    {
        const double fs = sampleRate;
        gO = static_cast<float>(4.4e-6 * fs);
        o0 = static_cast<float>(0.44 * fs / (0.44044 * fs + 1.0));
        o1 = static_cast<float>(-100000.0 / (0.44044 * fs + 1.0));
        o2 = static_cast<float>(0.00044 * fs / (0.00044 * fs + 1.0));
        o3 = static_cast<float>(1.0 / (0.00044 * fs + 1.0));
        o4 = static_cast<float>(-100.0 / (0.00044 * fs + 1.0));
    }
    void Clear() noexcept { s = float32x2_k{}; }

    // The stage in registers for one block, a frame at a time, so that a
    // block loop can run it beside other sections; Save puts the state back.
    struct Run
    {
        explicit Run(const OutputCoupling& c) noexcept
            : twoGO(2.0f * c.gO), o0(c.o0), o1(c.o1), o2(c.o2), o3(c.o3), o4(c.o4), s(c.s)
        {
        }
        lanes::F2 Step(lanes::F2 x) noexcept
        {
            const lanes::F2 y = s * o1 + x * o0;
            s = (x - (y * o3 + s * o4 + x * o2)) * twoGO - s;
            return y;
        }
        void Save(OutputCoupling& c) const noexcept { s.Store(c.s); }

        lanes::F2 twoGO, o0, o1, o2, o3, o4, s;
    };

    void Process(float32x2_k* io, unsigned n) noexcept
    {
        Run run(*this);
        for (unsigned i = 0; i < n; ++i)
            run.Step(lanes::F2(io[i])).Store(io[i]);
        run.Save(*this);
    }

private:
    float gO = 4.4e-6f;
    float o0 = 0.0f, o1 = 0.0f, o2 = 0.0f, o3 = 0.0f, o4 = 0.0f;
    float32x2_k s{};
};

} // namespace plumo::BrashfordSpace
