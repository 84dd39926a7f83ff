#pragma once

#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "OrbiselBandPass.h"
#include "OrbiselLfo.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> OrbiselParamDescriptor;
}

namespace plumo {

// Four-stage phaser tuned by a light-dependent resistor. A smoothed square-wave
// LFO drives the resistor; the Color resistor feeds stages 3 and 4 back into the
// node between stages 2 and 3. Knobs act from the next block on, without ramps.
class Orbisel final : public StompBoxBase
{
public:
    explicit Orbisel(float* param) noexcept;

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kOrbisel].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kOrbisel].end; }

private:
    float mT = 1.0f / 48000.0f;
    OrbiselSpace::BandPass mBandPass;
    float mFs = 48000.0f;
    // Written by SetParameter, possibly on another thread; read once per block.
    std::atomic<float> mRate{ 0.5f };
    std::atomic<float> mColor{ 0.5f };
    std::atomic<float> mColorConductance{ 1.0f / 23500.0f };
    float mCapConductance = 9.4e-8f * 48000.0f; // 94 nF
    float32x2_k mS1{}, mS2{}, mS3{}, mS4{};
    OrbiselSpace::Lfo mLfo;

    // The stages' terms per frame of a chunk, a chunk ahead of the filter.
    static constexpr unsigned kChunk = 64;
    struct alignas(16) Terms
    {
        float light[kChunk];
        float e[kChunk]; // 2^(7.643856 light)
        float u[kChunk], Gu[kChunk], m[kChunk], twoU[kChunk], fbDen[kChunk];
    };
    Terms mTerms{};
    // The light rests at 0 or 1 for most of a slow cycle, so its exponential
    // is kept (light -1: none yet).
    float mLastLight = -1.0f;
    float mLastExp = 0.0f;
};

} // namespace plumo
