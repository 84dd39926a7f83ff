#pragma once

#include "blocks/Float32x2.h"

namespace plumo {

// Interface of a pedal model. mParam points at the model's first value inside
// its slot's stored values.
class StompBoxBase
{
public:
    explicit StompBoxBase(float* param) noexcept : mParam(param) {}
    virtual ~StompBoxBase() = default;

    StompBoxBase(const StompBoxBase&) = delete;
    StompBoxBase& operator=(const StompBoxBase&) = delete;

    virtual void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                         unsigned channels) = 0;
    virtual void PrepareToPlay(float sampleRate, unsigned maxBlock) = 0;
    virtual void MemoryClear() = 0;
    virtual void SetParameter(unsigned index, float value) = 0;
    virtual float GetParameter(unsigned index) const { return LoadValue(mParam + index); }

    // A stored value crosses threads (written by the message thread, read by
    // the audio thread's switch and block starts): relaxed atomic access to a
    // plain float.
    static float LoadValue(const float* p) noexcept
    {
        float v;
        __atomic_load(p, &v, __ATOMIC_RELAXED);
        return v;
    }
    static void StoreValue(float* p, float v) noexcept { __atomic_store(p, &v, __ATOMIC_RELAXED); }
    virtual float GetStatus(unsigned /*channel*/) const { return 0.0f; }
    virtual unsigned GetParamBegin() const = 0;
    virtual unsigned GetParamEnd() const = 0;

protected:
    float* mParam;
};

} // namespace plumo
