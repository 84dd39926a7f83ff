/*
 * Halves the sample rate of a stereo stream, filtering with mTaps and producing one output frame
 * for every two input frames. The last kTaps - 1 input frames are carried between calls in
 * mHistory.
 */
#include "SIMDDecimatorStereo.h"

#include <algorithm>
#include <cstring>

namespace plumo {

void SIMDDecimatorStereo::Prepare(std::size_t maxBlock)
{
    mMaxBlock = maxBlock;
    // maxBlock counts input frames, so 2 * pairs must not exceed it.
    mHistory.resize(kTaps - 1 + maxBlock);
}

void SIMDDecimatorStereo::Clear() noexcept { std::fill(mHistory.begin(), mHistory.end(), float32x2_k{}); }

void SIMDDecimatorStereo::Process(const float32x2_k* in, float32x2_k* out, std::size_t pairs) noexcept
{
    float32x2_k* h = mHistory.data();
    const std::size_t frames = 2 * pairs;
    std::copy(in, in + frames, h + kTaps - 1);
    for (std::size_t i = 0; i < pairs; ++i)
    {
        // Oldest frame first: the pair's first frame is the last of the window.
        const float32x2_k* w = h + 2 * i;
        float l = 0.0f, r = 0.0f;
        for (std::size_t k = 0; k < kTaps; ++k)
        {
            l = l + mTaps[k] * w[k].v[0];
            r = r + mTaps[k] * w[k].v[1];
        }
        out[i] = float32x2_k(l, r);
    }
    // The two ranges overlap when the block is shorter than the history, hence memmove.
    std::memmove(static_cast<void*>(h), h + frames, (kTaps - 1) * sizeof(float32x2_k));
}

} // namespace plumo
