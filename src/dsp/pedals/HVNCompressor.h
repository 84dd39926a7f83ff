/*
 * Copies input frames to the output and keeps no state of its own, so preparing, clearing and
 * setting parameters have nothing to do.
 */
#pragma once

#include "../ParamDescription.h"
#include "../StompBoxBase.h"
#include "../StompBoxConst.h"

#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> HVNCompressorParamDescriptor;
}

namespace plumo {

// Placeholder: passes audio unchanged until the model is built.
class alignas(64) HVNCompressor final : public StompBoxBase
{
public:
    explicit HVNCompressor(float* param) noexcept : StompBoxBase(param) {}

    void Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned) override
    {
        // Each frame is read and written at the same index, so in and out may be one buffer.
        for (unsigned i = 0; i < n; ++i)
            out[i] = in[i];
    }
    void PrepareToPlay(float, unsigned) override {}
    void MemoryClear() override {}
    void SetParameter(unsigned, float) override {}
    // Begin and end must name the same table entry, or the range would span another entry's
    // parameters.
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[9].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[9].end; }
};

} // namespace plumo
