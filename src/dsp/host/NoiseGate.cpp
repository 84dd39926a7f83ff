/*
 * Scales each lane of a block by a smoothed gain that follows a separate detector signal.
 * SetIntensity turns one control into a floor and a sensitivity, which Process reads once per
 * block, so a change is heard from the next block on. Prepare has to set the decays first, or the
 * envelopes hold nothing between samples. Envelopes and gains carry over from block to block until
 * Clear zeroes them.
 */
#include "NoiseGate.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <iterator>

namespace plumo {

// Both curves are parabolas held at their vertex. At 0 the floor is about 1, so the signal passes
// at full level; at 0.2 it is 0.25, and from 0.4 up the gate can close fully. Sensitivity falls
// from 0.875 at 0 to about 0.0417 at 1.
void NoiseGate::SetIntensity(float v) noexcept
{
    mIntensity.store(v, std::memory_order_relaxed);
    const float floor = v >= 0.4f ? 0.0f : std::max(0.0f, (v - 0.4f) * (v - 0.4f) * 6.2499995f);
    const float sensitivity =
        v >= 1.0f ? 0.041656494f : std::max(0.0f, (v - 1.0f) * (v - 1.0f) * 0.8333435f + 0.041656494f);
    mFloor.store(floor, std::memory_order_relaxed);
    mSensitivity.store(sensitivity, std::memory_order_relaxed);
}

void NoiseGate::Prepare(float sampleRate) noexcept
{
    const float inv = 1.0f / sampleRate;
    // Dividing by the rate fixes the fall per second: about 590 dB here and 215 dB for the speed
    // envelope, which therefore outlasts the opening one.
    mDecays[0] = std::pow(10.0f, -29.5203247f * inv);
    mDecays[1] = std::pow(10.0f, -10.7597399f * inv);
}

void NoiseGate::Clear() noexcept
{
    std::fill(std::begin(mEnvelopes), std::end(mEnvelopes), 0.0f);
    mGains[0] = mGains[1] = 0.0f;
}

namespace {

inline __m128 loadFrame(const float32x2_k& f) noexcept
{
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(f.v)));
}

} // namespace

// Both lanes as one vector, the states in registers over the block; each
// min and max takes its operands in the order that gives std::min and
// std::max's choice.
void NoiseGate::Process(const float32x2_k* detector, float32x2_k* io, unsigned n) noexcept
{
    const __m128 sensitivity = _mm_set1_ps(mSensitivity.load(std::memory_order_relaxed) * 4096.0f);
    const __m128 floor = _mm_set1_ps(mFloor.load(std::memory_order_relaxed));
    const __m128 speed = _mm_set1_ps(mSpeed * 2.0f);
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 minK = _mm_set1_ps(9.1549009e-7f);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 openDecay = _mm_set1_ps(mDecays[0]);
    const __m128 fastDecay = _mm_set1_ps(mDecays[1]);
    __m128 open = _mm_setr_ps(mEnvelopes[0], mEnvelopes[1], 0.0f, 0.0f);
    __m128 fast = _mm_setr_ps(mEnvelopes[2], mEnvelopes[3], 0.0f, 0.0f);
    __m128 gain = _mm_setr_ps(mGains[0], mGains[1], 0.0f, 0.0f);
    for (unsigned j = 0; j < n; ++j)
    {
        const __m128 x = _mm_and_ps(loadFrame(detector[j]), absMask);
        open = _mm_max_ps(x, _mm_mul_ps(open, openDecay));
        fast = _mm_max_ps(x, _mm_mul_ps(fast, fastDecay));
        const __m128 t = _mm_min_ps(_mm_mul_ps(sensitivity, open), one);
        // A louder signal moves the gain faster: with mSpeed at 1, a speed envelope of 0.5 reaches
        // the target in one sample. The lower bound keeps the gate closing in silence, and the cap
        // at 1 prevents overshoot.
        const __m128 k = _mm_min_ps(_mm_max_ps(_mm_mul_ps(speed, fast), minK), one);
        gain = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(t, gain), k), gain);
        const __m128 y = _mm_mul_ps(loadFrame(io[j]), _mm_min_ps(_mm_add_ps(floor, gain), one));
        _mm_storel_pi(reinterpret_cast<__m64*>(io[j].v), y);
    }
    alignas(16) float v[4];
    _mm_store_ps(v, open);
    mEnvelopes[0] = v[0];
    mEnvelopes[1] = v[1];
    _mm_store_ps(v, fast);
    mEnvelopes[2] = v[0];
    mEnvelopes[3] = v[1];
    _mm_store_ps(v, gain);
    mGains[0] = v[0];
    mGains[1] = v[1];
}

} // namespace plumo
