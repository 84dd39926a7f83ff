#pragma once

#include "blocks/DspLaws.h"

namespace plumo::ScorraSpace {

// Inverting output stage with a coupling capacitor: blocks DC, pass-band gain
// 0.2 L / (0.20998 - 0.2 L), from about 0.0001 at zero to about 20 at full.
class LevelSection
{
public:
    void SetPeriod(float period) noexcept { T = period; }

    void Update(float level) noexcept
    {
        position = clampPot(level);
        const float c = 0.20998f - 0.2f * position;
        const float d = T + c;
        b0 = -0.2f * position / d;
        b1 = 0.2f * position / d;
        a1 = (T - c) / d;
    }
    void Refresh() noexcept { Update(position); }
    void Clear() noexcept { s = 0.0f; }

    float Process(float x) noexcept
    {
        const float y = b0 * x + s;
        s = b1 * x - a1 * y;
        return y;
    }

    // The section in registers for a run of frames; the same operations as
    // Process. Save puts the state back.
    struct Run
    {
        explicit Run(const LevelSection& c) noexcept : b0(c.b0), b1(c.b1), a1(c.a1), s(c.s) {}
        float Step(float x) noexcept
        {
            const float y = b0 * x + s;
            s = b1 * x - a1 * y;
            return y;
        }
        void Save(LevelSection& c) const noexcept { c.s = s; }
        float b0, b1, a1, s;
    };

private:
    float T = 1.0f / 96000.0f;
    float position = 0.5f;
    float b0 = 0.0f, b1 = 0.0f, a1 = 0.0f;
    float s = 0.0f;
};

} // namespace plumo::ScorraSpace
