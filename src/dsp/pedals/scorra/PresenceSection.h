#pragma once

#include "blocks/DspLaws.h"

namespace plumo::ScorraSpace {

// First-order treble shelf: nearly flat at full Presence, a steep treble cut
// at zero. 0 Hz always passes at unity.
class PresenceSection
{
public:
    void SetPeriod(float period) noexcept { T = period; }

    void Update(float presence) noexcept
    {
        position = clampPot(presence);
        const float a = 0.00136f * position;
        const float g = (136.0f - 136.0f * position) / (200000.0f - 100000.0f * position) + 6.7864e-5f;
        const float d = T + a + g;
        b0 = (T + a) / d;
        b1 = (T - a) / d;
        a1 = (T - a - g) / d;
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
        explicit Run(const PresenceSection& c) noexcept : b0(c.b0), b1(c.b1), a1(c.a1), s(c.s) {}
        float Step(float x) noexcept
        {
            const float y = b0 * x + s;
            s = b1 * x - a1 * y;
            return y;
        }
        void Save(PresenceSection& c) const noexcept { c.s = s; }
        float b0, b1, a1, s;
    };

private:
    float T = 1.0f / 96000.0f;
    float position = 0.5f;
    float b0 = 1.0f, b1 = 0.0f, a1 = 0.0f;
    float s = 0.0f;
};

} // namespace plumo::ScorraSpace
