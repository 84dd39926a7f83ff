#pragma once

// A pedal model outside the slot, activated the way the slot does it:
// prepare, hand over every stored knob value, clear.

#include "blocks/AlignedAllocator.h"
#include "host/StompBoxConst.h"

#include <array>
#include <initializer_list>
#include <utility>
#include <xmmintrin.h>

namespace plumo::acceptance {

template <typename Model>
struct PedalRig
{
    std::array<float, StompBoxConst::kParamsPerSlot> params{};
    Model model;

    explicit PedalRig(unsigned type) : model(params.data() + StompBoxConst::kParamRanges[type].begin)
    {
        _mm_setcsr(_mm_getcsr() | 0x8040); // denormals off, as the processor runs
    }

    // knobs: (model index, value) pairs.
    void activate(std::initializer_list<std::pair<unsigned, float>> knobs, float rate, unsigned maxBlock)
    {
        const unsigned begin = model.GetParamBegin();
        for (const auto& [index, value] : knobs)
            params[begin + index] = value;
        model.PrepareToPlay(rate, maxBlock);
        for (unsigned i = begin; i < model.GetParamEnd(); ++i)
            model.SetParameter(i - begin, params[i]);
        model.MemoryClear();
    }

    void set(unsigned index, float value)
    {
        params[model.GetParamBegin() + index] = value;
        model.SetParameter(index, value);
    }
};

} // namespace plumo::acceptance
