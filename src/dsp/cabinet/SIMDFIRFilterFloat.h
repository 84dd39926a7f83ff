#pragma once

#include <cstddef>
#include <vector>

namespace plumo {

// Direct-form FIR of fixed length over one lane. Each output is the dot
// product of the reversed taps with the most recent input samples; the history
// is one contiguous array (the last length - 1 inputs followed by the block),
// so the inner loop never wraps. Outputs are computed many at a time on
// the widest single-precision vectors the processor has (16, 8 or 4 lanes,
// chosen once at run time); every output sums its products in tap order with
// separate multiplies and adds, so the result equals the plain scalar loop bit
// for bit on every path.
class SIMDFIRFilterFloat
{
public:
    explicit SIMDFIRFilterFloat(std::size_t length);

    // Room for blocks of up to maxBlock samples (allocates; not on the audio thread).
    void Prepare(std::size_t maxBlock);
    void Clear() noexcept;

    // out[t] = sum_k reversedTaps[k] * x[t - (length - 1) + k]; n <= prepared block.
    void Process(const float* reversedTaps, const float* in, float* out, std::size_t n) noexcept;

    std::size_t Length() const noexcept { return mLength; }

    // Takes the past samples of other (of the same length, both prepared) as
    // its own, as if it had filtered the same input.
    void TakeHistoryOf(const SIMDFIRFilterFloat& other) noexcept;

    // Test seam: false keeps every filter on the four-lane path (set while no
    // filter runs).
    static bool sWideEnabled;

private:
    std::size_t mLength;
    std::size_t mMaxBlock = 0;
    std::vector<float> mHistory; // mLength - 1 past samples, then room for a block
};

} // namespace plumo
