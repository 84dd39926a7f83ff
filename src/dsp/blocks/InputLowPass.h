#pragma once

#include "Float32x2.h"
#include "LanePair.h"

namespace plumo {

// Fixed fourth-order Butterworth low-pass at 22 kHz for a rate of 96 kHz, in
// two transposed direct form II sections. The coefficients do not follow the
// rate.
struct InputLowPass
{
    struct Section
    {
        float b0, b1, a1n, a2n;
        float32x2_k s1{}, s2{};

        float32x2_k Process(const float32x2_k& x) noexcept
        {
            const float32x2_k y = x * b0 + s1;
            s1 = y * a1n + x * b1 + s2;
            s2 = y * a2n + x * b0;
            return y;
        }
    };

    Section first{ 0.226901069f, 0.453802139f, 0.136250362f, -0.0438546203f };
    Section second{ 0.315161586f, 0.630323172f, 0.189249367f, -0.44989574f };

    void Clear() noexcept
    {
        first.s1 = first.s2 = second.s1 = second.s2 = float32x2_k{};
    }

    float32x2_k Process(const float32x2_k& x) noexcept { return second.Process(first.Process(x)); }

    // Both sections in registers for one block, a frame at a time, so that
    // a block loop can run them beside other sections; same operations as
    // Process. Save puts the state back.
    struct Run
    {
        struct Lanes
        {
            lanes::F2 b0, b1, a1n, a2n, s1, s2;
            explicit Lanes(const Section& s) noexcept
                : b0(s.b0), b1(s.b1), a1n(s.a1n), a2n(s.a2n), s1(s.s1), s2(s.s2)
            {
            }
            lanes::F2 Step(lanes::F2 x) noexcept
            {
                const lanes::F2 y = x * b0 + s1;
                s1 = y * a1n + x * b1 + s2;
                s2 = y * a2n + x * b0;
                return y;
            }
            void Save(Section& s) const noexcept
            {
                s1.Store(s.s1);
                s2.Store(s.s2);
            }
        };
        Lanes first, second;

        explicit Run(const InputLowPass& f) noexcept : first(f.first), second(f.second) {}
        lanes::F2 Step(lanes::F2 x) noexcept { return second.Step(first.Step(x)); }
        void Save(InputLowPass& f) const noexcept
        {
            first.Save(f.first);
            second.Save(f.second);
        }
    };
};

} // namespace plumo
