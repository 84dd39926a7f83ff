/*
 * Runs one pedal slot: it owns an instance of each pedal model and passes audio through the active
 * one. SetParameter writes into the slot's value array, then records an on/off target, requests a
 * type or notifies the owning model. Process fades the input out for a requested type, switches in
 * a silent block and lets the next blocks fade in. The models point into the same value array, so
 * the slot must stay at one address.
 */
#include "StompBox.h"

#include "Bypass.h"
#include "pedals/brashford/Brashford.h"
#include "pedals/dualvane/Dualvane.h"
#include "pedals/grindel/Grindel.h"
#include "pedals/hvn_compressor/HVNCompressor.h"
#include "pedals/hvn_compressor_deluxe/HVNCompressorDeluxe.h"
#include "pedals/orbisel/Orbisel.h"
#include "pedals/scorra/Scorra.h"
#include "pedals/subtavo/Subtavo.h"
#include "pedals/subtavo_deluxe/SubtavoDeluxe.h"
#include "pedals/swirlodon/Swirlodon.h"
#include "pedals/wn260/WN260.h"

#include <algorithm>
#include <cmath>

namespace plumo {

using namespace StompBoxConst;

namespace {

template <typename Model>
StompBox::StompBoxInfo makeInfo(float* params, StompBoxType type)
{
    // The model receives the address of its own first value: Grindel, with range 18 to 21, sees
    // params[18] as its value 0. Bypass has an empty range and owns none.
    const auto range = kParamRanges[type];
    // Models holding vector state declare 64-byte alignment; operator new
    // honours it.
    return { std::make_unique<Model>(params + range.begin), range.begin, range.end };
}

} // namespace

StompBox::StompBox()
{
    // The array is a member, so it exists before this body runs and the pointers taken here hold
    // for the slot's lifetime.
    float* p = mParams.data();
    mModels[kBypass] = makeInfo<Bypass>(p, kBypass);
    mModels[kScorra] = makeInfo<Scorra>(p, kScorra);
    mModels[kSwirlodon] = makeInfo<Swirlodon>(p, kSwirlodon);
    mModels[kWN260] = makeInfo<WN260>(p, kWN260);
    mModels[kDualvane] = makeInfo<Dualvane>(p, kDualvane);
    mModels[kGrindel] = makeInfo<Grindel>(p, kGrindel);
    mModels[kOrbisel] = makeInfo<Orbisel>(p, kOrbisel);
    mModels[kSubtavo] = makeInfo<Subtavo>(p, kSubtavo);
    mModels[kBrashford] = makeInfo<Brashford>(p, kBrashford);
    mModels[kHVNCompressor] = makeInfo<HVNCompressor>(p, kHVNCompressor);
    mModels[kSubtavoDeluxe] = makeInfo<SubtavoDeluxe>(p, kSubtavoDeluxe);
    mModels[kHVNCompressorDeluxe] = makeInfo<HVNCompressorDeluxe>(p, kHVNCompressorDeluxe);
    // Needs the filled map, since the lookup throws for a missing type. From here on mActive is
    // not null, which Process and Prepare rely on.
    SetStompBoxType(kBypass);
}

StompBox::~StompBox() = default;

StompBoxBase* StompBox::GetModel(StompBoxType type) const
{
    const auto it = mModels.find(type);
    return it == mModels.end() ? nullptr : it->second.box.get();
}

std::unique_ptr<StompBoxBase> StompBox::ReplaceModel(StompBoxType type, std::unique_ptr<StompBoxBase> model)
{
    auto& info = mModels.at(type);
    const bool wasActive = info.box.get() == GetActive();
    // After the swap, model holds the previous instance, which is returned to the caller; the
    // range stored beside it is untouched.
    std::swap(info.box, model);
    if (wasActive)
        mActive.store(info.box.get(), std::memory_order_release);
    return model;
}

void StompBox::SetStompBoxType(StompBoxType type)
{
    StompBoxBase* model = mModels.at(type).box.get();
    // The pointer is changed first, then the model is prepared, given the slot's stored values and
    // cleared. Process outputs silence for the block that does this, so the model is not run half
    // set up.
    mActive.store(model, std::memory_order_release);
    model->PrepareToPlay(mSampleRate, mBlockSize);
    for (unsigned i = model->GetParamBegin(); i < model->GetParamEnd(); ++i)
        model->SetParameter(i - model->GetParamBegin(), StompBoxBase::LoadValue(&mParams.at(i)));
    model->MemoryClear();
}

void StompBox::SetParameter(unsigned k, float value)
{
    // Stored before anything else, so a model reading through its own pointer finds the new value
    // when it is notified below. An index of 54 or more throws here.
    StompBoxBase::StoreValue(&mParams.at(k), value);
    if (k == 1)
    {
        mOnTarget.store(std::nearbyint(value) != 0.0f ? 1.0f : 0.0f, std::memory_order_relaxed);
        return;
    }
    if (k == 0)
    {
        const float r = std::nearbyint(value);
        const int t = r < 0.0f ? 0 : (r > float(kMaxType) ? kMaxType : static_cast<int>(r));
        // Compare the clamped type: a second request above the last model
        // names the same model and changes nothing.
        if (t != mPendingType.load(std::memory_order_relaxed))
        {
            // Publish the type before dropping the target: a block that sees the 0 then also sees
            // the new type.
            mPendingType.store(t, std::memory_order_relaxed);
            mSwitchTarget.exchange(0.0f);
        }
        return;
    }
    for (int t = 0; t < kNumTypes; ++t)
    {
        const auto range = kParamRanges[t];
        // Index 20 falls in row 5, 18 to 21, and reaches Grindel as index 2. The empty Bypass row
        // can't match.
        if (k >= range.begin && k < range.end)
        {
            mModels.at(static_cast<StompBoxType>(t)).box->SetParameter(k - range.begin, value);
            return;
        }
    }
}

void StompBox::Process(float32x2_k* io, float32x2_k* out, const float32x2_k* side, unsigned n, unsigned channels)
{
    mSwitchRamp.StartFadeBlock(mSwitchTarget.load(), kRampFactor384);
    mOnRamp.StartBlock(mOnTarget.load(std::memory_order_relaxed), kRampFactor384);

    ScaleByRamp(mSwitchRamp, io, n);

    // This check precedes the off check, so a slot that is off still changes type and gives one
    // silent block.
    if (mSwitchRamp.RestsAt(0.0f))
    {
        // Read once and kept, so the later comparison can tell whether another type was requested
        // during the switch.
        const int type = mPendingType.load(std::memory_order_relaxed);
        SetStompBoxType(static_cast<StompBoxType>(type));
        mSwitchTarget.exchange(1.0f);
        // A request that arrived while this switch ran is honoured by the
        // next block instead of being erased by the exchange above.
        if (mPendingType.load(std::memory_order_relaxed) != type)
            mSwitchTarget.exchange(0.0f);
        std::fill(out, out + n, float32x2_k{});
        return;
    }

    if (mOnRamp.RestsAt(0.0f))
    {
        // Off and at rest: the output is the scaled input; nothing of a
        // previous block survives in out.
        std::copy(io, io + n, out);
        return;
    }

    GetActive()->Process(io, side, out, n, channels);
    // The dry side is io after the switch fade, so both sides of the crossfade carry the same
    // input level.
    CrossfadeByRamp(mOnRamp, out, io, n);
}

void StompBox::Prepare(float sampleRate, unsigned blockSize)
{
    mSampleRate = sampleRate;
    mBlockSize = blockSize;
    StompBoxBase* active = GetActive();
    // The active model is left out here and prepared after the loop, so each model is prepared
    // exactly once.
    for (auto& [type, info] : mModels)
        if (info.box.get() != active)
            info.box->PrepareToPlay(sampleRate, blockSize);
    active->PrepareToPlay(sampleRate, blockSize);
    // Takes the target as the present value: with no change pending the slot starts at full level
    // without a fade, and with one pending it starts at 0.
    mSwitchRamp.Snap(mSwitchTarget.load());
    mOnRamp.Snap(mOnTarget.load(std::memory_order_relaxed));
}

void StompBox::ClearActive() { GetActive()->MemoryClear(); }

} // namespace plumo
