#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/Float32x2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace plumo {

// Feed-forward gain computer of the compressor pedals: peak detector, soft
// knee in dB, attack/release smoother and two further one-pole smoothers.
// Lanes are independent channels. The owner sets the knee, threshold, ratio
// and the coefficients; ProcessSideChain only reads them.
template <typename Frame>
class VCA
{
public:
    using Buffer = std::vector<Frame, AlignedAllocator<Frame, 16>>;
    static constexpr std::size_t kLanes = sizeof(Frame) / sizeof(float);

    float kneeDb = 0.0f;
    float thresholdDb = 0.0f;
    float ratio = 1.0f;
    float peakRelease = 0.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float smoothCoef = 0.0f;
    Frame smoothState1{};
    Frame smoothState2{};
    Frame levelState{};
    Frame peakState{};
    Buffer mWorkDb;
    float kneeCurve = 0.0f;
    float slope = 0.0f;
    float kneeLow = 0.0f;
    float kneeHigh = 0.0f;

    // New frames are zero; a smaller size keeps the storage.
    void Resize(unsigned maxBlock) { mWorkDb.resize(maxBlock); }

    void ClearState() noexcept
    {
        smoothState1 = Frame{};
        smoothState2 = Frame{};
        levelState = Frame{};
        peakState = Frame{};
    }

    // Linear gain per frame into gain[0..n); the gain reduction in dB into
    // history[0..n) when history is given. mWorkDb must hold n frames. With
    // used 1 only the first lane's level and gain are computed; the other
    // lanes take the first's (one logarithm and one exponential per frame).
    void ProcessSideChain(const Frame* in, Frame* gain, Frame* history, unsigned n,
                          std::size_t used = kLanes) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
            for (std::size_t c = 0; c < kLanes; ++c)
            {
                peakState[c] = std::max(peakState[c] * peakRelease, std::fabs(in[i][c]));
                gain[i][c] = peakState[c];
            }

        const float w = kneeDb;
        kneeHigh = thresholdDb + 0.5f * w;
        kneeLow = thresholdDb - 0.5f * w;
        slope = ratio < 60.0f ? 1.0f - 1.0f / ratio : 1.0f;
        kneeCurve = w > 0.0f ? slope / (w + w) : 0.0f;
        if (n == 0)
            return;

        Frame* workDb = mWorkDb.data();
        const std::size_t lanes = used == 1 ? 1 : kLanes;
        for (unsigned i = 0; i < n; ++i)
            for (std::size_t c = 0; c < kLanes; ++c)
            {
                const float level = c < lanes ? 20.0f * std::log10(std::max(gain[i][c], 1e-6f)) : gain[i][0];
                gain[i][c] = level;
                workDb[i][c] = std::max(level - kneeHigh, 0.0f) * slope;
            }

        for (unsigned i = 0; i < n; ++i)
            for (std::size_t c = 0; c < kLanes; ++c)
            {
                const float x = std::min(std::max(gain[i][c] - kneeLow, 0.0f), w);
                float g = x * x * kneeCurve + workDb[i][c];

                const float s = levelState[c];
                const float coef = g <= s ? releaseCoef : attackCoef;
                g = g + coef * (s - g);
                levelState[c] = g;

                g = g + smoothCoef * (smoothState1[c] - g);
                smoothState1[c] = g;
                g = g + smoothCoef * (smoothState2[c] - g);
                smoothState2[c] = g;
                gain[i][c] = g;
            }

        if (history != nullptr)
            std::copy(gain, gain + n, history);

        for (unsigned i = 0; i < n; ++i)
            for (std::size_t c = 0; c < kLanes; ++c)
                gain[i][c] = c < lanes ? std::exp2(-0.1660964f * gain[i][c]) : gain[i][0];
    }
};

extern template class VCA<float32x2_k>;

} // namespace plumo
