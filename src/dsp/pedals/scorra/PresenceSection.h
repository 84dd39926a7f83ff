#pragma once

#include "blocks/DspLaws.h"
#include "FirstOrderSection.h"

namespace plumo::ScorraSpace {

// First-order treble shelf: nearly flat at full Presence, a steep treble cut
// at zero. 0 Hz always passes at unity.
class PresenceSection : public FirstOrderSection
{
public:
    PresenceSection() noexcept : FirstOrderSection(1.0f) {}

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

private:
    float T = 1.0f / 96000.0f;
    float position = 0.5f;
};

} // namespace plumo::ScorraSpace
