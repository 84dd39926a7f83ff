/*
 * Hands each input frame to the output as it is; the remaining overrides are empty because there
 * are no coefficients, buffers or audio history to maintain.
 */
#pragma once

#include "../ParamDescription.h"
#include "../StompBoxBase.h"
#include "../StompBoxConst.h"

#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> SubtavoParamDescriptor;
}

namespace plumo {

// Placeholder: passes audio unchanged until the model is built.
class Subtavo final : public StompBoxBase
{
public:
    explicit Subtavo(float* param) noexcept : StompBoxBase(param) {}

    void Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned) override
    {
        // Nothing is read after its index has been written, so the copy also works in place.
        for (unsigned i = 0; i < n; ++i)
            out[i] = in[i];
    }
    void PrepareToPlay(float, unsigned) override {}
    void MemoryClear() override {}
    void SetParameter(unsigned, float) override {}
    // Both ends of the range must come from the same entry of the shared table.
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[7].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[7].end; }
};

} // namespace plumo
