/*
 * Runs the selected amplifier model on each block and hides model changes behind a fade to
 * silence. SetParameter stores a value, then sets the on/off target, requests a type or forwards
 * to the owning model. Process carries out a requested switch once both fades rest at 0. The
 * requested type and the ramp targets are the atomics through which the two meet.
 */
#include "Preamp.h"

#include "amps/qv/QVPreamp.h"
#include "amps/ravelin/Ravelin.h"
#include "StompBoxBase.h"
#include "amps/wn380/WN380.h"

#include <algorithm>
#include <cmath>

namespace plumo {

using namespace PreampConst;

namespace {

const std::string& ampTypeText(int index)
{
    // Built once, on first use; entries 3 to 14 become Reserved1 to Reserved12. The strings are
    // static, so the returned references stay valid.
    static const std::array<std::string, 15> names = [] {
        std::array<std::string, 15> n{ "Ravelin", "QV", "WN380" };
        for (int i = 3; i < 15; ++i)
            n[static_cast<std::size_t>(i)] = "Reserved" + std::to_string(i - 2);
        return n;
    }();
    static const std::string invalid = "Invalid";
    return index >= 0 && index < 15 ? names[static_cast<std::size_t>(index)] : invalid;
}

template <typename Model>
Preamp::PreampInfo makeInfo(PreampType type)
{
    const auto range = kParamRanges[type];
    return { std::make_unique<Model>(), range.begin, range.end };
}

} // namespace

std::string ampTypeString(float value, int)
{
    // Rounding comes first, so 1.4 reads as QV. The range is tested as a float before the cast,
    // and NaN fails the test and ends as Invalid.
    const float r = std::nearbyint(value);
    return ampTypeText(r >= 0.0f && r < 15.0f ? static_cast<int>(r) : -1);
}

Preamp::Preamp()
{
    mModels[kQVPreamp] = makeInfo<QVPreamp>(kQVPreamp);
    mModels[kWN380] = makeInfo<WN380>(kWN380);
    mModels[kRavelin] = makeInfo<Ravelin>(kRavelin);
    mPendingType.store(kRavelin);
    ChangePreampType(kRavelin);
}

Preamp::~Preamp() = default;

PreampBase* Preamp::GetModel(PreampType type) const
{
    const auto it = mModels.find(type);
    return it == mModels.end() ? nullptr : it->second.preamp.get();
}

std::unique_ptr<PreampBase> Preamp::ReplaceModel(PreampType type, std::unique_ptr<PreampBase> model)
{
    auto& info = mModels.at(type);
    const bool wasActive = info.preamp.get() == GetActive();
    std::swap(info.preamp, model);
    // mActive is a raw pointer to an object owned by mModels; without this store it would still
    // point at the instance handed back to the caller.
    if (wasActive)
        mActive.store(info.preamp.get(), std::memory_order_release);
    return model;
}

void Preamp::ChangePreampType(int type)
{
    if (type < 0 || type > kMaxType)
        return;
    PreampBase* model = mModels.at(static_cast<PreampType>(type)).preamp.get();
    mActive.store(model, std::memory_order_release);
    model->PrepareToPlay(mSampleRate, mBlockSize);
    // Replays the stored values after the prepare call, so the model starts from the current
    // settings whatever preparing did to them. MemoryClear follows, once rate and parameters are
    // in place.
    for (unsigned i = model->GetParamBegin(); i < model->GetParamEnd(); ++i)
        model->SetParameter(i - model->GetParamBegin(), StompBoxBase::LoadValue(&mParams.at(i)));
    model->MemoryClear();
}

void Preamp::SetParameter(unsigned i, float value)
{
    StompBoxBase::StoreValue(&mParams.at(i), value);
    if (i == 1)
    {
        mOnTarget.store(std::nearbyint(value) != 0.0f ? 1.0f : 0.0f, std::memory_order_relaxed);
        return;
    }
    if (i == 0)
    {
        const float r = std::nearbyint(value);
        // The value is clamped to a known model, so 7 requests type 2 and -3 requests type 0.
        const int t = r < 0.0f ? 0 : (r > float(kMaxType) ? kMaxType : static_cast<int>(r));
        if (t != mPendingType.load(std::memory_order_relaxed))
        {
            // The type is written before the target. In the reverse order a block could see the 0,
            // switch to the old type and raise the target again before the new type was stored,
            // losing the request.
            mPendingType.store(t, std::memory_order_relaxed);
            mFadeTarget.exchange(0.0f);
        }
        return;
    }
    for (const PreampType t : { kQVPreamp, kWN380, kRavelin })
    {
        // Program index 13 lies in the Ravelin range 11 to 18 and reaches that model as index 2,
        // whether or not it is active.
        const auto range = kParamRanges[t];
        if (i >= range.begin && i < range.end)
        {
            mModels.at(t).preamp->SetParameter(i - range.begin, value);
            return;
        }
    }
}

void Preamp::Process(float32x2_k* io, float32x2_k* out, unsigned n, unsigned channels)
{
    mInFadeRamp.StartFadeBlock(mFadeTarget.load(), kRampFactor960);
    mOutFadeRamp.StartFadeBlock(mFadeTarget.load(), kRampFactor960);
    mOnRamp.StartBlock(mOnTarget.load(std::memory_order_relaxed), kRampFactor384);

    // Scales io in place, so the model, the off path and the crossfade below all see the same
    // faded input.
    ScaleByRamp(mInFadeRamp, io, n);

    // Tested before the on/off state, so a type change also completes while the amplifier is off.
    if (mInFadeRamp.RestsAt(0.0f) && mOutFadeRamp.RestsAt(0.0f))
    {
        const int type = mPendingType.load(std::memory_order_relaxed);
        ChangePreampType(type);
        mFadeTarget.exchange(1.0f);
        // A request that arrived while this switch ran is honoured next block.
        if (mPendingType.load(std::memory_order_relaxed) != type)
            mFadeTarget.exchange(0.0f);
        // Both fades rest at 0, so this block is silence.
        std::fill(out, out + n, float32x2_k{});
        return;
    }

    if (mOnRamp.RestsAt(0.0f))
    {
        std::copy(io, io + n, out);
    }
    else
    {
        GetActive()->Process(io, out, n, channels);
        CrossfadeByRamp(mOnRamp, out, io, n);
    }

    ScaleByRamp(mOutFadeRamp, out, n);
}

void Preamp::Prepare(float sampleRate, unsigned blockSize)
{
    mSampleRate = sampleRate;
    mBlockSize = blockSize;
    PreampBase* active = GetActive();
    for (auto& [type, info] : mModels)
        if (info.preamp.get() != active)
            info.preamp->PrepareToPlay(sampleRate, blockSize);
    active->PrepareToPlay(sampleRate, blockSize);
    // Only the ramp positions are reset; the targets keep their values, so the following blocks
    // ramp from 0 towards them.
    for (LinearRamp* r : { &mInFadeRamp, &mOutFadeRamp, &mOnRamp })
    {
        r->current = 0.0f;
        r->step = 0.0f;
    }
}

void Preamp::ClearActive() { GetActive()->MemoryClear(); }

} // namespace plumo
