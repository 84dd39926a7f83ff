#pragma once

#include "FilterChannel.h"

#include <cstdint>

namespace plumo::SubtavoDlxSpace {

// The octave-up bank's channels side by side: every field of FilterChannel
// as an array over the bands, padded to a multiple of eight with silent
// channels. One call runs every band on the same input sample and returns
// the weighted sum in band order.
//
// Where the processor has eight-lane integer and float vectors the bands run
// eight at a time with the same operations in the same order as
// FilterChannel::ProcessSample (a crossing's period update, the rare branch,
// runs band by band), so both paths give the same bits. Elsewhere, or with
// the reference switch on, each band runs through FilterChannel itself.
class FilterBank
{
public:
    static constexpr unsigned kMaxBands = 32;

    // coefs: six per band, band after band; allpass: one per band.
    void Init(const float* coefs, const float* allpass, const float* weights, unsigned bands) noexcept;
    void Clear() noexcept;

    float Process(float x) noexcept;

    // A band's state as a FilterChannel.
    FilterChannel Band(unsigned b) const noexcept;

    // Test seam: true runs every band through FilterChannel (while no block runs).
    void SetReferencePath(bool reference) noexcept { mReference = reference; }

    // Every band's fields, side by side.
    struct Lanes
    {
        alignas(32) float p[6][kMaxBands]{};
        alignas(32) float allpassCoef[kMaxBands]{};
        alignas(32) float weight[kMaxBands]{};
        alignas(32) float phaseIncrement[kMaxBands]{};
        alignas(32) float state[4][kMaxBands]{};
        alignas(32) float allpassIn[kMaxBands]{};
        alignas(32) float allpassOut[kMaxBands]{};
        alignas(32) std::uint32_t phase[kMaxBands]{};
        alignas(32) std::uint32_t sinceCrossing[kMaxBands]{};
        alignas(32) std::int32_t wasPositive[kMaxBands]{}; // 0 or -1
        alignas(32) float smoothedPeriod[kMaxBands]{};
        alignas(32) float activePeriod[kMaxBands]{};
        alignas(32) float output[kMaxBands]{};
        std::uint8_t lockCount[kMaxBands]{};
    };

private:
    void Store_(unsigned b, const FilterChannel& ch) noexcept;
    float ProcessReference_(float x) noexcept;

    Lanes mLanes;
    const float* mCoefs[kMaxBands]{};
    unsigned mBands = 0;
    unsigned mGroups = 0; // groups of eight lanes
    bool mReference = false;
};

} // namespace plumo::SubtavoDlxSpace
