#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"
#include "PreampBase.h"
#include "PreampConst.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>

namespace plumo {

// The amplifier stage: one instance of each amplifier model for the whole run.
// A model change fades input and output together, switches in one silent
// block and fades back in; the on/off switch crossfades to the faded input.
class Preamp
{
public:
    using PreampType = PreampConst::PreampType;

    struct PreampInfo
    {
        std::unique_ptr<PreampBase> preamp;
        unsigned begin = 0;
        unsigned end = 0;
    };

    Preamp();
    ~Preamp();

    Preamp(const Preamp&) = delete;
    Preamp& operator=(const Preamp&) = delete;

    void SetParameter(unsigned i, float value);
    float GetStoredValue(unsigned i) const { return mParams.at(i); }

    void Process(float32x2_k* io, float32x2_k* out, unsigned n, unsigned channels);

    // Host prepare step (message thread, audio stopped): prepares every model,
    // so a later switch allocates nothing, and puts the three ramps at 0.
    void Prepare(float sampleRate, unsigned blockSize);
    void ClearActive();

    PreampBase* GetActive() const noexcept { return mActive.load(std::memory_order_acquire); }
    PreampBase* GetModel(PreampType type) const;
    int GetPendingType() const noexcept { return mPendingType.load(std::memory_order_relaxed); }

    // Test seam: puts another instance in place of a model (message thread,
    // audio stopped). Returns the instance it replaced.
    std::unique_ptr<PreampBase> ReplaceModel(PreampType type, std::unique_ptr<PreampBase> model);

private:
    void ChangePreampType(int type);

    LinearRamp mInFadeRamp;
    LinearRamp mOutFadeRamp;
    LinearRamp mOnRamp;
    std::atomic<float> mOnTarget{ 0.0f };
    std::atomic<float> mFadeTarget{ 0.0f };
    std::array<float, PreampConst::kNumParams> mParams{};
    float mSampleRate = 96000.0f;
    unsigned mBlockSize = 16;
    std::atomic<int> mPendingType{ 0 };
    std::map<PreampType, PreampInfo> mModels;
    std::atomic<PreampBase*> mActive{ nullptr };
};

} // namespace plumo
