#pragma once

#include "blocks/DspLaws.h"
#include "FirstOrderSection.h"

namespace plumo::ScorraSpace {

// Inverting output stage with a coupling capacitor: blocks DC, pass-band gain
// 0.2 L / (0.20998 - 0.2 L), from about 0.0001 at zero to about 20 at full.
class LevelSection : public FirstOrderSection
{
public:
    LevelSection() noexcept : FirstOrderSection(0.0f) {}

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

private:
    float T = 1.0f / 96000.0f;
    float position = 0.5f;
};

} // namespace plumo::ScorraSpace
