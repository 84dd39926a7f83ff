#pragma once

#include "blocks/Float32x2.h"

namespace plumo {

// Interface of an amplifier model. Parameter indices are relative to the
// model's first program index.
class PreampBase
{
public:
    PreampBase() = default;
    virtual ~PreampBase() = default;

    PreampBase(const PreampBase&) = delete;
    PreampBase& operator=(const PreampBase&) = delete;

    virtual void PrepareToPlay(float sampleRate, unsigned maxBlock) = 0;
    virtual void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels) = 0;
    virtual void SetParameter(unsigned index, float value) = 0;
    virtual void MemoryClear() = 0;
    virtual unsigned GetParamBegin() const = 0;
    virtual unsigned GetParamEnd() const = 0;

protected:
    float mSampleRate = 96000.0f;
};

} // namespace plumo
