#pragma once

#include "blocks/LanePair.h"

namespace plumo {

// A compressor's gain computer over a block of levels in dB, both lanes in
// one register and the states in registers for the whole run: the soft knee,
// the attack and release follower and two one-pole smoothers. Writes each
// frame's gain reduction in dB and keeps the states.
struct KneeFollowerPass
{
    float kneeLow, kneeHigh, kneeCurve, slope, width, attackCoef, releaseCoef, smoothCoef;

    void Run(const float32x2_k* levelsDb, float32x2_k* reductionDb, unsigned n, float32x2_k& levelState,
             float32x2_k& smoothState1, float32x2_k& smoothState2) const noexcept
    {
        using lanes::F2;
        const F2 kLow(kneeLow), kHigh(kneeHigh), curve(kneeCurve), sl(slope), w(width), zero;
        const F2 attack(attackCoef), release(releaseCoef), smooth(smoothCoef);
        F2 level(levelState), s1(smoothState1), s2(smoothState2);
        for (unsigned i = 0; i < n; ++i)
        {
            const F2 l(levelsDb[i]);
            const F2 x = lanes::min(lanes::max(l - kLow, zero), w);
            F2 g = x * x * curve + lanes::max(l - kHigh, zero) * sl;
            const F2 coef = lanes::select(_mm_cmple_ps(g.v, level.v), release, attack);
            g = g + coef * (level - g);
            level = g;
            g = g + smooth * (s1 - g);
            s1 = g;
            g = g + smooth * (s2 - g);
            s2 = g;
            g.Store(reductionDb[i]);
        }
        level.Store(levelState);
        s1.Store(smoothState1);
        s2.Store(smoothState2);
    }
};

} // namespace plumo
