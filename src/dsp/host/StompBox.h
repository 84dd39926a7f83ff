#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"
#include "StompBoxBase.h"
#include "StompBoxConst.h"

#include <array>
#include <atomic>
#include <map>
#include <memory>

namespace plumo {

// One place on the pedal board. Holds one instance of every pedal model for
// the whole run; a type change fades the slot input out, switches models in
// one silent block and fades back in. The on/off switch crossfades between
// model output and slot input.
class StompBox
{
public:
    using StompBoxType = StompBoxConst::StompBoxType;

    struct StompBoxInfo
    {
        std::unique_ptr<StompBoxBase> box;
        unsigned begin = 0;
        unsigned end = 0;
    };

    StompBox();
    ~StompBox();

    StompBox(const StompBox&) = delete;
    StompBox& operator=(const StompBox&) = delete;

    void SetParameter(unsigned k, float value);
    float GetStoredValue(unsigned k) const { return mParams.at(k); }

    void Process(float32x2_k* io, float32x2_k* out, const float32x2_k* side, unsigned n, unsigned channels);

    // Host prepare step (message thread, audio stopped): sizes the buffers of
    // every model so a later switch on the audio thread allocates nothing,
    // prepares the active model and snaps both ramps.
    void Prepare(float sampleRate, unsigned blockSize);
    void ClearActive();

    StompBoxBase* GetActive() const noexcept { return mActive.load(std::memory_order_acquire); }
    StompBoxBase* GetModel(StompBoxType type) const;
    int GetPendingType() const noexcept { return mPendingType.load(std::memory_order_relaxed); }

    // Test seam: puts another instance in place of a model (message thread,
    // audio stopped). Returns the instance it replaced.
    std::unique_ptr<StompBoxBase> ReplaceModel(StompBoxType type, std::unique_ptr<StompBoxBase> model);
    float GetOnTarget() const noexcept { return mOnTarget.load(std::memory_order_relaxed); }

private:
    void SetStompBoxType(StompBoxType type);

    std::map<StompBoxType, StompBoxInfo> mModels;
    std::atomic<int> mPendingType{ 0 };
    std::atomic<StompBoxBase*> mActive{ nullptr };
    LinearRamp mSwitchRamp;
    LinearRamp mOnRamp;
    std::array<float, StompBoxConst::kParamsPerSlot> mParams{};
    std::atomic<float> mSwitchTarget{ 0.0f };
    std::atomic<float> mOnTarget{ 0.0f };
    float mSampleRate = 48000.0f;
    unsigned mBlockSize = 1024;
};

} // namespace plumo
