/*
 * Copies the input frames to the output unchanged and keeps no state, so preparing, clearing and
 * setting parameters have nothing to do and its descriptor table is empty.
 */
#pragma once

#include "ParamDescription.h"
#include "StompBoxBase.h"

#include <vector>

namespace plumo {

// The empty slot's model: a plain copy.
class Bypass final : public StompBoxBase
{
public:
    explicit Bypass(float* param) noexcept : StompBoxBase(param) {}

    void Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned) override
    {
        for (unsigned i = 0; i < n; ++i)
            out[i] = in[i];
    }
    void PrepareToPlay(float, unsigned) override {}
    void MemoryClear() override {}
    void SetParameter(unsigned, float) override {}
    float GetParameter(unsigned) const override { return 0.0f; }
    // Begin equals end, which makes the parameter range empty.
    unsigned GetParamBegin() const override { return 0; }
    unsigned GetParamEnd() const override { return 0; }

    static const std::vector<juce_plugin_template::ParamDescription>& GetParamDescriptor()
    {
        // Built on the first call and shared, so the returned reference stays valid.
        static const std::vector<juce_plugin_template::ParamDescription> emptyParamDescriptor;
        return emptyParamDescriptor;
    }
};

} // namespace plumo
