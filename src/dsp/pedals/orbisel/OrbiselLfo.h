#pragma once

#include <atomic>

namespace plumo::OrbiselSpace {

// Square-wave LFO smoothed by two one-pole stages; its output is the light
// level that drives the phaser's light-dependent resistor. Shared by both lanes.
// SetRate may run on another thread than the audio; Latch takes its result
// over at a block start.
class Lfo
{
public:
    // Rate-independent smoothing pole (50 Hz) for sampleRate.
    void Prepare(float sampleRate) noexcept;
    // Rate position 0..1: about 0.163 Hz up to about 14.7 Hz.
    void SetRate(float position) noexcept;
    void Clear() noexcept
    {
        mPhase = 0.0f;
        mM1 = 0.0f;
        mM2 = 0.0f;
    }

    // Takes over the coefficients of the last SetRate.
    void Latch() noexcept
    {
        mIncrement = mIncrementTarget.load(std::memory_order_relaxed);
        mC2 = mC2Target.load(std::memory_order_relaxed);
    }

    // Advances one frame and returns the smoothed square wave.
    float Next() noexcept
    {
        const float p = mPhase;
        float next = p + mIncrement;
        if (next >= 1.0f)
            next -= 1.0f;
        mPhase = next;
        const float square = p >= 0.5f ? 1.0f : 0.0f;
        mM1 = square + mC1 * (mM1 - square);
        mM2 = mM1 + mC2 * (mM2 - mM1);
        return mM2;
    }

private:
    std::atomic<float> mT{ 1.0f / 48000.0f };
    std::atomic<float> mIncrementTarget{ 0.0f };
    std::atomic<float> mC2Target{ 0.0f };
    std::atomic<float> mPosition{ 0.5f };
    float mPhase = 0.0f;
    float mIncrement = 0.0f;
    float mC1 = 0.0f;
    float mM1 = 0.0f;
    float mC2 = 0.0f;
    float mM2 = 0.0f;
};

} // namespace plumo::OrbiselSpace
