#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/InputLowPass.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "host/PreampBase.h"
#include "host/PreampConst.h"
#include "WN380GainSection.h"
#include "networks/WN380LRUBlocks.h"
#include "WN380ToneStackCoefficients.h"

#include <array>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> WN380ParamDescriptor;
}

namespace plumo {

// Amplifier model: input low-pass, pad, fixed treble shelf, gain pot with
// bright switch, fixed gain, then per channel the tone stack and the trained
// preamplifier network; a switchable deep shelf, DC blocker, volume and output
// gain follow.
class alignas(64) WN380 final : public PreampBase
{
public:
    // One channel's tone stack and network.
    class Model
    {
    public:
        Model();
        Model(const Model&) = delete;
        Model& operator=(const Model&) = delete;

        void SetTargets(int which, float value) noexcept { mTargets[which] = value; } // 0 treble, 1 mid, 2 bass
        void SetSampleRate(double fs);
        void Clear();
        void Process(float* values, unsigned n);

        // Process in parts, so that the amplifier can run both channels'
        // tone stacks in one frame loop: StartTone starts the ramps' block,
        // ToneFrame runs one sample through the tone stack, and Network runs
        // the network over the block.
        void StartTone() noexcept;
        float ToneFrame(float value)
        {
            if (mToneMoving)
                mRamp.Tick();
            const double x = value;
            mTone.Step(mNodes, x, mPrevInput);
            mPrevInput = x;
            return static_cast<float>(kToneOutput * mNodes(1));
        }
        void Network(float* values, unsigned n) { mNetwork.Process(values, n); }

        const wn380::WN380ToneStackCoefficients& GetToneStack() const noexcept { return mTone; }

    private:
        static constexpr double kToneOutput = 0.5617977528089887; // the 1.78 MOhm load's share

        CoefficientRamp<3> mRamp;
        bool mToneMoving = true;
        std::array<float, 3> mTargets{ 0.175f, 0.175f, 0.175f };
        WN380LRUBlocks mNetwork;
        wn380::WN380ToneStackCoefficients::Vector mNodes;
        double mPrevInput = 0.0;
        wn380::WN380ToneStackCoefficients mTone;
    };

    WN380();

    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels) override;
    void SetParameter(unsigned index, float value) override;
    void MemoryClear() override;
    unsigned GetParamBegin() const override { return PreampConst::kParamRanges[2].begin; }
    unsigned GetParamEnd() const override { return PreampConst::kParamRanges[2].end; }

    // The knobs' taper: 0.55 tanh(4.4 x - 3.38) + 0.564, limited to 0.001 .. 0.999.
    static float Taper(float x) noexcept;

    struct ShelfCoefficients
    {
        float b0, b1, b2, a1n, a2n;
    };
    const ShelfCoefficients& GetHighShelf() const noexcept { return mHighShelf; }
    std::array<float, 3> GetDeepShelf() const noexcept { return { mDeepB0, mDeepB1, mDeepP }; }
    const Model& GetModel(int channel) const noexcept { return mModels[channel]; }

private:
    using WorkVector = std::vector<float, AlignedAllocator<float, 16>>;

    LinearRamp mPadRamp;
    LinearRamp mVolumeRamp;
    LinearRamp mDeepRamp;
    WorkVector mLeft;
    WorkVector mRight;
    float mDeepTarget = 0.0f;
    float mPadTarget = 0.0f;
    float mVolumeTarget = 0.0f;
    InputLowPass mInputLowPass;
    std::array<Model, 2> mModels;
    WN380GainSection mGain;

    float mDeepB0 = 1.0f, mDeepB1 = 0.0f, mDeepP = 0.0f;
    float32x2_k mDeepState{};

    float32x2_k mShelfS1{}, mShelfS2{};
    ShelfCoefficients mHighShelf{};
    float mShelfFrequency = 9039.0f, mShelfQ = 0.3f, mShelfGainDb = 33.64f;

    float32x2_k mDcS1{}, mDcS2{};
    ShelfCoefficients mDc{};
};

} // namespace plumo
