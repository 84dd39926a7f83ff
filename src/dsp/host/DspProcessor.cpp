/*
 * Ties the whole signal chain to numbered parameters. A block is scaled, passes the pedal slots in
 * the chosen order, the preamp, the gate and the cabinet, and is scaled back. Parameter writes are
 * stored by index and handed on to the stage that owns the index range, largely through atomics
 * that the audio path reads per block. The description map gives every described index its name,
 * range and default, and the constructor sends those defaults through the same setter.
 * prepareToPlay sizes the buffers and clears the stages before processing.
 */
#include "DspProcessor.h"

#include "Bypass.h"
#include "DspParamTables.h"
#include "PedalRouting.h"
#include "amps/qv/QVPreamp.h"
#include "amps/ravelin/Ravelin.h"
#include "amps/wn380/WN380.h"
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
#include <random>
#include <set>
#include <stdexcept>

namespace plumo::quillon_plugin {

using juce_plugin_template::ParamDescription;

namespace {

// The two factors multiply to 1, so the stages between them see a signal about 3 dB higher while
// the overall level stays unchanged.
constexpr float kInputScale = 1.4142135f;
constexpr float kOutputScale = 0.70710677f;

const std::vector<ParamDescription>& globalParamDescriptions()
{
    // Position in this list is the global index, 0 to 7, so a new row may only replace one; the
    // tuner rows follow from another table.
    static const std::vector<ParamDescription> sGlobalParamDesc = [] {
        auto level = [](const char* name, const char* id) {
            return juce_plugin_template::makeParamDescription(0, masterLevelStrFunc, 0, 127, 64, 1, name, id, false,
                                                              masterLevelFloatFunc);
        };
        auto userIr = [](const char* name, const char* id) {
            return juce_plugin_template::makeParamDescription(0, {}, 0, 1, 0, 1, name, id, false);
        };
        return std::vector<ParamDescription>{
            level("Input Level", "Global:InputLevel"),    level("Output Level", "Global:OutputLevel"),
            userIr("User IR A", "Global:UserIrA"),         userIr("User IR B", "Global:UserIrB"),
            userIr("User IR C", "Global:UserIrC"),         userIr("User IR D", "Global:UserIrD"),
            userIr("User IR E", "Global:UserIrE"),         userIr("User IR F ", "Global:UserIrF"),
        };
    }();
    return sGlobalParamDesc;
}

// The pedal tables and their widths, in type order.
struct PedalTable
{
    const std::vector<ParamDescription>* table;
    // Number of indices reserved in every slot. It may differ from the table's size: missing rows
    // become placeholders and surplus rows get no description.
    unsigned width;
};

std::vector<PedalTable> pedalTables()
{
    using namespace juce_plugin_template;
    // Order and widths fix the parameter numbering inside a slot. The widths add up to 52, and
    // with type and on/off a slot spans 54 indices, which kParamsPerSlot must match. The Grindel
    // rows, for example, start at offset 2 + 0 + 4 + 4 + 3 + 5 = 18.
    return {
        { &Bypass::GetParamDescriptor(), 0 },       { &ScorraParamDescriptor, 4 },
        { &SwirlodonParamDescriptor, 4 },           { &WN260ParamDescriptor, 3 },
        { &DualvaneParamDescriptor, 5 },            { &GrindelParamDescriptor, 4 },
        { &OrbiselParamDescriptor, 2 },             { &SubtavoParamDescriptor, 4 },
        { &BrashfordParamDescriptor, 4 },           { &HVNCompressorParamDescriptor, 5 },
        { &SubtavoDeluxeParamDescriptor, 9 },       { &HVNCompressorDeluxeParamDescriptor, 8 },
    };
}

} // namespace

DspProcessor::DspProcessor(int, int) : mProgramParams(kNumProgramParams), mGlobalParams(kNumGlobalParams)
{
    auto& s = mSuite.impl();
    s.mStompBoxes.mAllOnTarget.store(1.0f);

    // Cabinet defaults, applied as the stores would apply them.
    const float cabinetDefaults[6] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.3f, 100.0f };
    s.mCabinet.MemoryClear();
    for (unsigned i = 0; i < 6; ++i)
        routeCabinet_(kCabinetOn + i, cabinetDefaults[i]);

    s.mTuner.SetEnabled(false);
    // Must precede the two loops below, which take their default values from the descriptions.
    buildDescriptionMap_();
    s.mGate.SetIntensity(0.0f);

    for (unsigned g = 0; g < kNumGlobalParams; ++g)
        if (const auto* d = getGlobalParamDescription(g))
            mGlobalParams[g].set(d->defaultValue);
    // The loop above writes the stored values directly and bypasses setGlobalParameter, so the
    // tuner switch has to be applied here.
    s.mTuner.SetEnabled(std::nearbyint(mGlobalParams[kTunerOn].get()) != 0.0f);

    // Goes through the setter so that the stages receive the defaults too. An index without a
    // description keeps its initial value.
    for (unsigned i = 0; i < kNumProgramParams; ++i)
        if (const auto* d = getProgramParamDescription(i))
            setProgramParameter(i, d->defaultValue);

    mPrepared.store(true);
}

DspProcessor::~DspProcessor() = default;

void DspProcessor::buildDescriptionMap_()
{
    auto& map = mSuite.impl().mParamDescriptions;
    std::set<std::string> usedIds;
    // The fixed seed yields the same names on every run, so generated ids stay stable. They depend
    // on the order of the draws: adding or moving a nameless row changes the names drawn after it.
    std::mt19937 random(0x51ee5u);
    auto randomName = [&] {
        for (;;)
        {
            std::string s(6, 'a');
            for (auto& ch : s)
                ch = static_cast<char>('a' + random() % 26);
            // insert reports false for a name already taken, and the loop then draws another.
            if (usedIds.insert(s).second)
                return s;
        }
    };
    // Copies the first count rows of a table to the indices from k on. count must not exceed the
    // table's size; an empty table or a zero count adds nothing.
    auto insert = [&](const std::vector<ParamDescription>& table, unsigned k, std::size_t count,
                      const std::string& prefix) {
        if (table.empty() || count == 0)
            return;
        for (std::size_t r = 0; r < count; ++r)
        {
            ParamDescription d = table[r];
            // A row without a name gets a generated one and the range 0 to 1, whatever its table
            // says.
            if (d.name.empty())
            {
                d.name = randomName();
                d.id = d.name;
                d.min = 0.0f;
                d.max = 1.0f;
            }
            // The prefix keeps ids apart when the same table is used for several slots. With
            // prefix "1_" the id Pedal_Type becomes "1__Pedal_Type"; with an empty prefix it still
            // gains a leading underscore.
            d.id = prefix + "_" + d.id;
            usedIds.insert(d.id);
            map[k + static_cast<unsigned>(r)] = std::move(d);
        }
    };
    auto placeholder = [&](unsigned k) {
        ParamDescription d;
        d.kind = 0;
        d.min = 0.0f;
        d.max = 1.0f;
        d.defaultValue = 0.0f;
        d.step = 1.0f;
        d.name = randomName();
        d.id = d.name;
        d.automatable = false;
        map[k] = std::move(d);
    };

    using namespace juce_plugin_template;
    insert(sFxParams, 0, sFxParams.size(), "");
    // Indices 0 and 1 are the amplifier type and switch. The three amplifier tables follow without
    // gaps, and setProgramParameter sends everything up to 26 to the preamp, so their sizes must
    // agree with that bound.
    unsigned k = 2;
    for (const auto* table : { &QVParamDescriptor, &RZParamDescriptor, &WN380ParamDescriptor })
    {
        insert(*table, k, table->size(), "");
        k += static_cast<unsigned>(table->size());
    }
    insert(CabinetParamDescriptor, kCabinetOn, CabinetParamDescriptor.size(), "");

    const auto pedals = pedalTables();
    unsigned running = kFirstPedal;
    for (unsigned slot = 0; slot < StompBoxConst::kNumSlots; ++slot)
    {
        const std::string prefix = std::to_string(slot + 1) + "_";
        insert(sStompBoxParams, running, 2, prefix);
        running += 2;
        for (const auto& p : pedals)
        {
            // Never reads past the table nor past the indices reserved for it; the loop below
            // fills what is left of the width.
            const std::size_t count = std::min<std::size_t>(p.table->size(), p.width);
            insert(*p.table, running, count, prefix);
            for (unsigned r = static_cast<unsigned>(count); r < p.width; ++r)
                placeholder(running + r);
            running += p.width;
        }
    }
    // After the last slot, running must have reached kAllPedalsOn, because the setter routes by
    // that constant and not by this count.
    insert(StompBoxesParamDescriptor, running, 1, "");
    insert(NoiseGateParamDescriptor, kGateIntensity, 1, "");
}

void DspProcessor::prepareToPlay(double hostSampleRate, int hostBlockSize, int hostInputs, int hostOutputs)
{
    auto& s = mSuite.impl();
    mNumInputChannels = s.mInputChannels = std::min(hostInputs, mMaxInputChannels);
    mNumOutputChannels = s.mOutputChannels = std::min(hostOutputs, mMaxOutputChannels);

    // Converts the host block to the internal rate and rounds up, so that a whole host block fits.
    // If the internal rate is 48000, 512 frames at 44100 give 557.3 and thus 558. At least one
    // frame is kept.
    const float scaled = static_cast<float>(hostBlockSize) * kInternalRate;
    const unsigned n = static_cast<unsigned>(std::ceil(static_cast<double>(scaled) / hostSampleRate));
    mInternalBlockSize = std::max(n, 1u);
    const unsigned block = mInternalBlockSize;

    s.mWorkA.assign(block, float32x2_k{});
    s.mWorkB.assign(block, float32x2_k{});
    s.mDryInput.assign(block, float32x2_k{});

    s.mPreamp.Prepare(kInternalRate, block);
    s.mStompBoxes.Prepare(kInternalRate, block);
    s.mCabinet.PrepareToPlay(kInternalRate, block);
    s.mTuner.Prepare(kInternalRate, block);
    s.mGate.Prepare(kInternalRate);

    // Clearing comes after the Prepare calls, so no sound from an earlier run is left in the
    // active models.
    s.mPreamp.ClearActive();
    for (auto& slot : s.mStompBoxes.slots)
        slot.ClearActive();
    s.mCabinet.MemoryClear();
    s.mTuner.Reset();
    s.mGate.Clear();
    // A second input is taken as silent until a sample says otherwise.
    s.mSecondInputSilentFrames = QuillonPluginSuiteDsp::Impl::kSecondInputHold;
    s.mCopyRamp.Snap(1.0f);
    // Makes the next non-empty stereo block snap the copy ramp to its target instead of fading.
    s.mLanesChosen = false;

    mPrepared.store(true);
}

void DspProcessor::processReplacing(const float* const* inputs, float* const* outputs, std::size_t count,
                                    int outputArrays)
{
    // Returns without touching the outputs if a pointer array is null, the processor is not
    // prepared, or the input count is neither 1 nor 2.
    auto& s = mSuite.impl();
    if (outputs == nullptr || !mPrepared.load(std::memory_order_relaxed) || inputs == nullptr ||
        (s.mInputChannels != 1 && s.mInputChannels != 2))
        return;

    // Limits the block to the size of the work buffers, which are not enlarged here.
    const unsigned n = static_cast<unsigned>(std::min<std::size_t>(count, s.mWorkA.size()));
    const unsigned channels = static_cast<unsigned>(s.mInputChannels);
    float32x2_k* a = s.mWorkA.data();
    float32x2_k* b = s.mWorkB.data();
    float32x2_k* dry = s.mDryInput.data();

    // One lane through the chain while the second input is silent: the
    // pedals, the amplifier and the cabinet then do what they do for a mono
    // input, the first lane's result being copied into the second before the
    // cabinet. Signal on the second input turns its lane on at once; the
    // cabinet's second lane fades from the copy to it (and back when the
    // input has been silent for the hold time), so neither change clicks.
    unsigned lanes = channels;
    if (channels == 2)
    {
        bool silent = true;
        for (unsigned j = 0; j < n; ++j)
            silent = silent && inputs[1][j] == 0.0f;
        auto& held = s.mSecondInputSilentFrames;
        constexpr unsigned hold = QuillonPluginSuiteDsp::Impl::kSecondInputHold;
        // Counts silent frames up to hold and stops there. Comparing n with hold - held avoids an
        // overflowing sum: with hold 1000, held 900 and n 128, 128 >= 100 gives 1000. One non-zero
        // sample resets the count.
        held = silent ? (n >= hold - held ? hold : held + n) : 0;
        if (!s.mLanesChosen && n > 0)
        {
            // Right after a prepare step there is nothing to fade from.
            s.mLanesChosen = true;
            s.mCopyRamp.Snap(held == hold ? 1.0f : 0.0f);
        }
        s.mCopyRamp.StartBlock(held == hold ? 1.0f : 0.0f, kRampFactor960);
        // Drops to one lane only when the fade to the copy has finished; until then the second
        // lane must still be computed to be faded out.
        if (s.mCopyRamp.RestsAt(1.0f))
            lanes = 1;
    }

    if (lanes == 2)
        for (unsigned j = 0; j < n; ++j)
            a[j] = float32x2_k(inputs[0][j], inputs[1][j]) * kInputScale;
    else
        for (unsigned j = 0; j < n; ++j)
            a[j] = float32x2_k(inputs[0][j], 0.0f) * kInputScale;
    // Keeps the scaled input from before the pedals; the tuner, the pedal slots and the gate all
    // read it later.
    std::copy(a, a + n, dry);

    if (s.mTuner.IsEnabled() && n > 0)
    {
        float* mono = s.mTuner.MonoInput();
        // Stereo is averaged. For a mono input the second lane is 0, so the sum is simply the
        // first lane at full level.
        for (unsigned j = 0; j < n; ++j)
            mono[j] = channels == 2 ? (dry[j][0] + dry[j][1]) * 0.5f : dry[j][0] + dry[j][1];
        s.mTuner.Feed(n);
    }

    auto& board = s.mStompBoxes;
    board.mAllOnRamp.StartBlock(board.mAllOnTarget.load(std::memory_order_relaxed), kRampFactor384);
    float32x2_k* boardDry = board.mDryBuffer.data();
    // The board's own copy of its input, which the all-pedals switch fades to below.
    std::copy(a, a + n, boardDry);

    // The whole order sits in one atomic value, so a block runs with either the old or the new
    // order, not a mixture. Acquire pairs with the release store in setProgramParameter.
    const auto order = StompBoxes::UnpackOrder(board.mOrder.load(std::memory_order_acquire));
    for (unsigned p = 0; p < 8; ++p)
    {
        board.slots[order[p]].Process(a, b, dry, n, lanes);
        // Each slot's output becomes the next one's input. The last result stays in b, where the
        // blend below expects it.
        if (p < 7)
            std::copy(b, b + n, a);
    }

    for (unsigned j = 0; j < n; ++j)
    {
        // v = 1 passes the pedals and v = 0 the board's input. The slots run in either case, so
        // their state stays current while the board is off.
        const float v = board.mAllOnRamp.Next();
        b[j] = b[j] * v + boardDry[j] * (1.0f - v);
    }

    std::copy(b, b + n, a);
    s.mPreamp.Process(a, b, n, lanes);

    if (n > 0)
        s.mGate.Process(dry, b, n);

    if (lanes == 1)
        for (unsigned j = 0; j < n; ++j)
            a[j] = float32x2_k(b[j][0], b[j][0]);
    else if (s.mCopyRamp.RestsAt(0.0f))
        std::copy(b, b + n, a);
    else
        for (unsigned j = 0; j < n; ++j)
        {
            // c is the share of the copied first lane. With c = 0.25 and lanes 0.8 and 0.4, the
            // second lane becomes 0.2 + 0.3 = 0.5.
            const float c = s.mCopyRamp.Next();
            a[j] = float32x2_k(b[j][0], b[j][0] * c + b[j][1] * (1.0f - c));
        }
    s.mCabinet.Process(a, b, n, lanes);

    for (unsigned j = 0; j < n; ++j)
        b[j] *= kOutputScale;

    if (s.mOutputChannels == 2)
    {
        for (unsigned j = 0; j < n; ++j)
        {
            outputs[0][j] = b[j][0];
            outputs[1][j] = b[j][1];
        }
    }
    else if (s.mOutputChannels == 1)
    {
        // A mono output takes the first lane alone; a second array, if the host passes one, is
        // filled with silence.
        for (unsigned j = 0; j < n; ++j)
            outputs[0][j] = b[j][0];
        if (outputArrays > 1 && outputs[1] != nullptr)
            std::fill(outputs[1], outputs[1] + n, 0.0f);
    }
}

// Stores the value and forwards it even when it is unchanged, which the constructor relies on to
// push defaults. The result tells only whether the stored value differs from the old one. An index
// out of range throws.
bool DspProcessor::setProgramParameter(unsigned index, float value)
{
    if (index >= kNumProgramParams)
        throw std::out_of_range("program parameter index");
    const float old = mProgramParams[index].get();
    mProgramParams[index].set(value);

    auto& s = mSuite.impl();
    // The branches rely on ascending index ranges: each else-if starts where the one before it
    // ended.
    if (index <= 26)
        s.mPreamp.SetParameter(index, value);
    else if (index <= kReverbTime)
        routeCabinet_(index, value);
    else if (index < kAllPedalsOn)
    {
        // Quotient and remainder give the slot and the parameter within it. With 54 parameters per
        // slot, offset 120 is slot 2, parameter 12.
        const unsigned slot = (index - kFirstPedal) / StompBoxConst::kParamsPerSlot;
        const unsigned k = (index - kFirstPedal) % StompBoxConst::kParamsPerSlot;
        s.mStompBoxes.slots[slot].SetParameter(k, value);
    }
    else if (index == kAllPedalsOn)
        s.mStompBoxes.mAllOnTarget.store(value, std::memory_order_relaxed);
    else if (index == kGateIntensity)
        s.mGate.SetIntensity(value);
    else if (index == kPedalRouting)
    {
        const float w = std::nearbyint(value);
        // A value outside the known routings, or NaN, leaves the current order in place although
        // it has been stored as the parameter.
        if (w >= 0.0f && w < static_cast<float>(kNumPedalRoutings))
        {
            std::array<int, 8> d{};
            plumo::decodePedalRoutingValue(static_cast<int>(w), d);
            {
                // d maps a slot to its position, while the audio path needs the slot at each
                // position, so the permutation is inverted. If d begins 2, 0, 1, then order begins
                // 1, 2, 0.
                std::array<std::uint8_t, 8> order{};
                for (int c = 0; c < 8; ++c)
                {
                    std::uint8_t slot = 8;
                    for (int sl = 0; sl < 8 && slot == 8; ++sl)
                        if (d[static_cast<std::size_t>(sl)] == c)
                            slot = static_cast<std::uint8_t>(sl);
                    // A permutation always names every position.
                    order[static_cast<std::size_t>(c)] = slot < 8 ? slot : static_cast<std::uint8_t>(c);
                }
                s.mStompBoxes.mOrder.store(StompBoxes::PackOrder(order), std::memory_order_release);
            }
        }
    }
    return !(value == old);
}

float DspProcessor::getProgramParameter(unsigned index) const noexcept
{
    // Unlike the setter, an index out of range reads as 0 and does not throw.
    return index < kNumProgramParams ? mProgramParams[index].get() : 0.0f;
}

void DspProcessor::setGlobalParameter(unsigned index, float value)
{
    if (index >= kNumGlobalParams)
        throw std::out_of_range("global parameter index");
    mGlobalParams[index].set(value);
    // The tuner switch is the one global value that acts at once; the others are just stored here.
    if (index == kTunerOn)
        mSuite.impl().mTuner.SetEnabled(std::nearbyint(value) != 0.0f);
}

float DspProcessor::getGlobalParameter(unsigned index) const noexcept
{
    return index < kNumGlobalParams ? mGlobalParams[index].get() : 0.0f;
}

const ParamDescription* DspProcessor::getProgramParamDescription(unsigned index) const
{
    const auto& map = mSuite.impl().mParamDescriptions;
    const auto it = map.find(index);
    return it == map.end() ? nullptr : &it->second;
}

const ParamDescription* DspProcessor::getGlobalParamDescription(unsigned index) const
{
    const auto& globals = globalParamDescriptions();
    if (index < globals.size())
        return &globals[index];
    if (index == kTunerOn || index == kTunerStandardPitch)
        return &juce_plugin_template::TunerParamDescriptor[index - kTunerOn];
    // Null tells the caller that the index has no description; the constructor then skips it.
    return nullptr;
}

// The plumo:: qualifier is needed: without it the name would find this member and call itself.
std::vector<int> DspProcessor::decodePedalRoutingValue(int value) { return plumo::decodePedalRoutingValue(value); }

int DspProcessor::encodePedalRoutingValue(std::vector<int>& positions)
{
    return plumo::encodePedalRoutingValue(positions);
}

float DspProcessor::getTunerFrequency() const noexcept { return mSuite.impl().mTuner.getTunerFrequency(); }

float DspProcessor::getPedalStatus(unsigned slot, unsigned channel) const
{
    return mSuite.impl().mStompBoxes.slots.at(slot).GetActive()->GetStatus(channel);
}

} // namespace plumo::quillon_plugin

namespace plumo::quillon_plugin {

// The index must lie in the cabinet range, since it is turned into a position in mParams by
// subtraction. The raw value is kept there and the derived targets go to the cabinet's atomics.
void DspProcessor::routeCabinet_(unsigned index, float v)
{
    auto& cab = mSuite.impl().mCabinet;
    cab.mParams[index - kCabinetOn].store(v, std::memory_order_relaxed);
    // Converts decibels to a linear gain, with everything below -36 dB taken as mute: -6 gives
    // about 0.501, -36 about 0.016 and -37 exactly 0.
    auto dbGain = [](float db) { return db >= -36.0f ? std::pow(10.0f, 0.05f * db) : 0.0f; };
    switch (index)
    {
    case kCabinetOn:
        cab.mOnTarget.store(std::nearbyint(v) != 0.0f ? 1.0f : 0.0f, std::memory_order_relaxed);
        break;
    case kCabinetType:
        cab.mType.store(static_cast<int>(std::nearbyint(v)), std::memory_order_relaxed);
        // Follows the type store on purpose: the exchange is sequentially consistent, so a thread
        // that acquires this 0 also sees the new type.
        cab.mFadeTarget.exchange(0.0f);
        break;
    case kIrVolume:
        cab.mIrGain.store(dbGain(v), std::memory_order_relaxed);
        break;
    case kDiVolume:
        cab.mDirectGain.store(dbGain(v), std::memory_order_relaxed);
        break;
    case kRoomLevel:
    {
        // A hair above the value before truncating, so that values such as
        // 0.29 (0.28999999 in float) keep their step.
        const float r = std::min(1.0f, std::max(0.0f, std::trunc(100.0f * v + 1e-3f) * 0.01f));
        cab.mReverb.mReverbLevel.store(r, std::memory_order_relaxed);
        // The two halves meet at r = 0.5, where both give wet 0.75 and dry 0.75, so the gains do
        // not jump. At r = 0.3 wet is 0.45 and dry 0.85; at r = 1 wet is 1 and dry 0.
        if (r >= 0.5f)
        {
            cab.mReverb.mWetTarget.store(0.5f * r + 0.5f, std::memory_order_relaxed);
            cab.mReverb.mDryTarget.store(1.5f - 1.5f * r, std::memory_order_relaxed);
        }
        else
        {
            cab.mReverb.mWetTarget.store(1.5f * r, std::memory_order_relaxed);
            cab.mReverb.mDryTarget.store(1.0f - 0.5f * r, std::memory_order_relaxed);
        }
        break;
    }
    case kReverbTime:
        // The parameter is in milliseconds and the reverb wants seconds, so 100 becomes 0.1. The
        // loop gains are recomputed after the store because they are derived from it.
        cab.mReverb.mReverbTime.store(0.001f * v, std::memory_order_relaxed);
        cab.mReverb.UpdateReverbTime();
        break;
    default:
        break;
    }
}

// Loads a user response and scales it to a fixed weighted energy. Both strings are ignored. size
// counts float samples, not bytes.
void DspProcessor::setProgramDataParameter(const std::string&, const std::string&, const void* data,
                                           std::size_t size)
{
    auto& cab = mSuite.impl().mCabinet;
    constexpr std::size_t kLength = 2048;
    float* ir = cab.BeginUserIrWrite();
    const auto* samples = static_cast<const float*>(data);
    // Null data counts as no samples, and anything beyond 2048 is cut off.
    const std::size_t m = samples != nullptr ? std::min(size, kLength) : 0;

    // K-weighted energy of the response (48 kHz coefficients), from zero state.
    const auto& c = cab.mWeightingCoefs;
    double energy = 0.0;
    bool finite = true;
    {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0; // first section
        float u1 = 0, u2 = 0, z1 = 0, z2 = 0; // second section
        // Runs over the full length, with zeros past m, so that the ringing of the filters after a
        // short response still counts towards the energy.
        for (std::size_t j = 0; j < kLength; ++j)
        {
            const float x = j < m ? samples[j] : 0.0f;
            finite = finite && std::isfinite(x);
            const float y = c[0] * x + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            // The second section takes the first one's output y as its input, with its own delays
            // u and z.
            const float z = c[5] * y + c[6] * u1 + c[7] * u2 - c[8] * z1 - c[9] * z2;
            u2 = u1;
            u1 = y;
            z2 = z1;
            z1 = z;
            energy += static_cast<double>(z) * z;
        }
    }

    // Clearing first leaves zeros behind a response shorter than 2048 samples.
    std::fill(ir, ir + kLength, 0.0f);
    // A silent or broken response is held as silence rather than divided by
    // a zero or non-finite energy.
    if (m > 0 && finite && energy > 0.0 && std::isfinite(energy))
    {
        // Weighting serves only to measure; the samples stored are the unweighted ones times
        // scale. An energy of 4 has the root 2 and gives a scale of about 0.1774.
        const float scale = 0.3548134f / static_cast<float>(std::sqrt(energy));
        for (std::size_t j = 0; j < m; ++j)
            ir[j] = samples[j] * scale;
    }
    // Reached on every path, so the write begun above is also ended when the response is held as
    // silence.
    cab.EndUserIrWrite();
}

} // namespace plumo::quillon_plugin
