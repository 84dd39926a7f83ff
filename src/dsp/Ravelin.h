/*
 * Provides a preamp stage that copies its input frames to its output and ignores parameter
 * changes, while still reporting the index range held in the first entry of
 * PreampConst::kParamRanges.
 */
#pragma once

#include "ParamDescription.h"
#include "PreampBase.h"
#include "PreampConst.h"

#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> RZParamDescriptor;
}

namespace plumo {

// Placeholder: passes audio unchanged until the model is built.
class alignas(64) Ravelin final : public PreampBase
{
public:
    void PrepareToPlay(float sampleRate, unsigned) override { mSampleRate = sampleRate; }
    void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned) override
    {
        for (unsigned i = 0; i < n; ++i)
            out[i] = in[i];
    }
    void SetParameter(unsigned, float) override {}
    // No sample is kept after Process returns, so there is no history to clear.
    void MemoryClear() override {}
    unsigned GetParamBegin() const override { return PreampConst::kParamRanges[0].begin; }
    unsigned GetParamEnd() const override { return PreampConst::kParamRanges[0].end; }
};

} // namespace plumo
