/*
 * Runs a speaker cabinet on 96 kHz stereo blocks. Process band-limits the input, halves the rate,
 * convolves with the chosen impulse response, mixes in the direct signal, removes DC, runs the
 * reverb, then doubles the rate, band-limits again and crossfades with the dry input. A change of
 * response goes through a fade to silence, at whose bottom TakeNewResponse_ copies the new one.
 * User responses are written between BeginUserIrWrite and EndUserIrWrite, which share two buffers
 * and a few atomics with the audio thread. PrepareToPlay has to size the buffers before Process
 * gets a block.
 */
#include "Cabinet.h"

#include "data/CabinetImpulseResponses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <emmintrin.h>
#include <xmmintrin.h>

namespace plumo::juce_plugin_template {

const std::vector<ParamDescription> CabinetParamDescriptor = {
    makeParamDescription(1, offOnStrFunc, 0.0f, 1.0f, 1.0f, 1.0f, "On", "Cabinet_On", true),
    makeParamDescription(1, plumo::CabinetSelectorStrFunc, 0.0f, 25.0f, 0.0f, 1.0f, "Type", "CabinetType", true),
    makeParamDescription(0, levelDbStrFunc, -36.1f, 6.0f, 0.0f, 0.1f, "IR Volume", "Cab_IR_Volume", true),
    makeParamDescription(0, levelDbStrFunc, -36.1f, 6.0f, -36.1f, 0.1f, "DI Volume", "Cab_DI_Volume", true),
    makeParamDescription(0, floatStrFunc, 0.0f, 1.0f, 0.0f, 0.01f, "Room Level", "Room_Level", true),
    makeParamDescription(0, floatStrFunc, 5.0f, 1000.0f, 20.0f, 0.0f, "Rev Time", "Rev Time", true),
};

} // namespace plumo::juce_plugin_template

namespace plumo {

namespace {

// Ramp divisors of the 48 kHz ramps, as the float nearest to 1/N.
constexpr float kRampFactor192 = 0.0052083335f;
// 480 frames at 48 kHz are 10 ms; 192 there last 4 ms, as long as 384 frames at 96 kHz.
constexpr float kRampFactor480 = 0.0020833334f;

constexpr std::size_t kIrLength = CabinetConstant::kIrLength;
constexpr std::size_t kTaps = CabinetConstant::kResamplerTaps;
// The interpolator's window ends on the newest frame, so one frame less than its length has to be
// remembered: 31 for a window of 32.
constexpr std::size_t kInterpolatorHistory = kTaps / 2 - 1;

// 12th-order elliptic low-pass at 96 kHz: six sections c0..c4 with
// H(z) = (c0 + c1 z^-1 + c2 z^-2) / (1 - c3 z^-1 - c4 z^-2).
constexpr std::array<float, 30> kBandLimitCoefs = {
    0.0583837926f, 0.11347647f,  0.0583837926f, 1.09055626f,  -0.320800364f,
    0.127877191f,  0.201484367f, 0.127877191f,  0.957047224f, -0.414285958f,
    0.255059391f,  0.284891546f, 0.255059391f,  0.761446416f, -0.556456745f,
    0.406867504f,  0.308085501f, 0.406867504f,  0.579793334f, -0.701613843f,
    0.543159902f,  0.289921671f, 0.543159902f,  0.45353356f,  -0.829775035f,
    0.635546088f,  0.273250043f, 0.635546088f,  0.397568643f, -0.943689883f,
};

// K-weighting of loudness measurement at 48 kHz: shelf, then high-pass.
constexpr std::array<float, 10> kWeightingCoefs = {
    1.5351249f, -2.6916962f, 1.1983929f, -1.6906593f, 0.7324808f,
    1.0f,       -2.0f,       1.0f,       -1.9900475f, 0.9900723f,
};

} // namespace

const char* const Cabinet::CabinetTypeName[CabinetConstant::kNumTypes] = {
    "WN112", "WN210",     "WN115",     "WN212",     "WN410",      "WN412",      "WN810",
    "JM110", "JM112",     "JM210",     "JM115",     "JM212",      "JM410X",     "USER",
    "XF112", "XF210",     "XF115",     "XF212",     "XF410",      "XF412",      "Reserved7",
    "Reserved8", "Reserved9", "Reserved10", "Reserved11", "Reserved12",
};

std::string CabinetSelectorStrFunc(float value, int)
{
    const float r = std::nearbyint(value);
    // A negated range test, so that NaN, which fails both comparisons, also ends up as "Invalid".
    if (!(r >= 0.0f && r < static_cast<float>(CabinetConstant::kNumTypes)))
        return "Invalid";
    return Cabinet::CabinetTypeName[static_cast<int>(r)];
}

Cabinet::Cabinet()
    : mWeightingCoefs(kWeightingCoefs),
      mDecimator(mDownSampleCoef2),
      mFirs{ SIMDFIRFilterFloat(kIrLength), SIMDFIRFilterFloat(kIrLength) },
      mFilterCoefs(kBandLimitCoefs)
{
    // Splits the taps into two phases and stores each tap twice, once per channel, so Interpolate_
    // can multiply two interleaved stereo frames by one vector.
    for (std::size_t j = 0; j < kTaps / 2; ++j)
    {
        mOddLaneTaps[2 * j] = mOddLaneTaps[2 * j + 1] = mDownSampleCoef2[2 * j + 1];
        mEvenLaneTaps[2 * j] = mEvenLaneTaps[2 * j + 1] = mDownSampleCoef2[2 * j];
    }
    mUserIr[0][0] = 1.0f;
    mReverb.SetParameter(5);
    mReverb.SetParameter(4);
    PrepareToPlay(96000.0f, 0);
}

Cabinet::~Cabinet() = default;

void Cabinet::PrepareToPlay(float sampleRate, unsigned maxBlock)
{
    const double pi = 3.14159265358979323846;
    // The convolution and the high-pass run at half the incoming rate. For 96000 the 7 Hz corner
    // gives w = 0.000916, k = 0.99908 and b0 = 0.99954.
    const double fs = static_cast<double>(sampleRate) / 2.0;
    const double fc = std::min(fs / 2.0, 7.0);
    const double w = 2.0 * pi * fc / fs;
    const double k = std::cos(w) / (1.0 + std::sin(w));
    const double b0 = (1.0 + k) / 2.0;
    mDcBlocker.b0 = static_cast<float>(b0);
    mDcBlocker.b1 = static_cast<float>(-b0);
    mDcBlocker.k = static_cast<float>(k);

    mMaxBlock = maxBlock;
    // With one frame left over from before, a block yields at most (maxBlock + 1) / 2 pairs: 5
    // gives 3, and half is then 4. The queues hold maxBlock + 1 frames for the same leftover.
    const std::size_t half = maxBlock / 2 + 2;
    mInFifo.resize(maxBlock + 1);
    mOutFifo.resize(maxBlock + 1);
    mDecimator.Prepare(maxBlock + 1);
    mInterpolatorHistory.resize(kInterpolatorHistory + half);
    for (auto& f : mFirs)
        f.Prepare(maxBlock / 2 + 1);
    mFadeValues.resize(half);
    mConvInL.resize(half);
    mConvInR.resize(half);
    mWork48.resize(half);
    mDirect.resize(half);
}

// Empties the signal path and puts the ramps at their targets. If a change is pending, the fade
// snaps to 0 and the next block processed with the cabinet on takes the new response at once.
void Cabinet::MemoryClear()
{
    mOnRamp.Snap(mOnTarget.load(std::memory_order_relaxed));
    mIrGainRamp.Snap(mIrGain.load(std::memory_order_relaxed));
    mDirectGainRamp.Snap(mDirectGain.load(std::memory_order_relaxed));
    mFadeRamp.Snap(mFadeTarget.load());
    mWetRamp.Snap(mReverb.mWetTarget.load(std::memory_order_relaxed));
    mDryRamp.Snap(mReverb.mDryTarget.load(std::memory_order_relaxed));
    mReverb.MemoryClear();
    mDecimator.Clear();
    std::fill(mInterpolatorHistory.begin(), mInterpolatorHistory.end(), float32x2_k{});
    mInputFilterState.fill(float32x2_k{});
    mOutputFilterState.fill(float32x2_k{});
    mPendingIn = 0;
    mPendingOut = 0;
    std::fill(mConvInL.begin(), mConvInL.end(), 0.0f);
    std::fill(mConvInR.begin(), mConvInR.end(), 0.0f);
    std::fill(mInFifo.begin(), mInFifo.end(), float32x2_k{});
    std::fill(mOutFifo.begin(), mOutFifo.end(), float32x2_k{});
    std::fill(mWork48.begin(), mWork48.end(), float32x2_k{});
    mDcBlocker.s = float32x2_k{};
    for (auto& f : mFirs)
        f.Clear();
}

// Hands out the buffer that is not published: with index 1 that is buffer 0. Each call has to be
// followed by EndUserIrWrite, and mUserIrWriting remembers a single buffer, so there can be one
// writer at a time.
float* Cabinet::BeginUserIrWrite() noexcept
{
    mUserIrValid.exchange(false);
    const int w = 1 - mUserIrIndex.load();
    // The audio thread may still be copying this buffer from an earlier
    // publication; the copy takes microseconds.
    while (mUserIrReading.load() == w)
        std::this_thread::yield();
    mUserIrWriting = w;
    return mUserIr[static_cast<std::size_t>(w)].data();
}

// The order matters. The index is stored before the valid flag, so a reader that sees the flag
// finds the new buffer. The generation rises before the fade target drops: if TakeNewResponse_
// overwrites that 0 with its 1, its later check sees the new generation and requests the fade
// again.
void Cabinet::EndUserIrWrite() noexcept
{
    mUserIrIndex.store(mUserIrWriting);
    mUserIrGeneration.fetch_add(1);
    mFadeTarget.exchange(0.0f);
    mUserIrValid.exchange(true);
}

const float* Cabinet::BandLimitCoefs() noexcept { return kBandLimitCoefs.data(); }

namespace {

// Two sections of the band-limiting filter per vector, both lanes each:
// [section 2k left, right, section 2k+1 left, right].
struct BandLimitStep
{
    __m128 c[5][3];
    __m128 s1[3];
    __m128 s2[3];

    // One step of the wavefront: section s takes frame t - s, its input being
    // the output that section s - 1 formed for that frame in the previous
    // step. Where keep is set a section leaves its state as it was (frames
    // outside the block at its start and end).
    template <bool Masked>
    __m128 Run(__m128 input, __m128 (&y)[3], const __m128 (&keep)[3]) noexcept
    {
        // All inputs are taken from y before the loop overwrites it, each being the outputs moved
        // on by one section: x[1] holds the outputs of sections 1 and 2 as inputs for sections 2
        // and 3.
        const __m128 x[3] = { _mm_movelh_ps(input, y[0]), _mm_shuffle_ps(y[0], y[1], _MM_SHUFFLE(1, 0, 3, 2)),
                              _mm_shuffle_ps(y[1], y[2], _MM_SHUFFLE(1, 0, 3, 2)) };
        for (int k = 0; k < 3; ++k)
        {
            // Transposed direct form II. The c3 and c4 products are added because the denominator
            // already carries them with a minus sign.
            const __m128 yk = _mm_add_ps(_mm_mul_ps(x[k], c[0][k]), s1[k]);
            __m128 n1 = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x[k], c[1][k]), _mm_mul_ps(yk, c[3][k])), s2[k]);
            __m128 n2 = _mm_add_ps(_mm_mul_ps(x[k], c[2][k]), _mm_mul_ps(yk, c[4][k]));
            if constexpr (Masked)
            {
                n1 = _mm_or_ps(_mm_and_ps(keep[k], s1[k]), _mm_andnot_ps(keep[k], n1));
                n2 = _mm_or_ps(_mm_and_ps(keep[k], s2[k]), _mm_andnot_ps(keep[k], n2));
            }
            s1[k] = n1;
            s2[k] = n2;
            y[k] = yk;
        }
        return y[2];
    }
};

inline __m128 loadFrame(const float32x2_k& f) noexcept
{
    // Moves the frame as eight raw bytes, with no arithmetic on them, and zeroes the upper two
    // lanes.
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(f.v)));
}

inline __m128 loadFrames(const float32x2_k& a, const float32x2_k& b) noexcept
{
    return _mm_movelh_ps(loadFrame(a), loadFrame(b));
}

} // namespace

// The six sections run side by side as a wavefront (section s on frame t - s),
// each with the same operations in the same order as one frame through the
// cascade, so the result is the same bit for bit; the sections' recursions
// overlap instead of waiting for each other.
void Cabinet::BandLimit(const float* c, float32x2_k* state, const float32x2_k* in, float32x2_k* out,
                        unsigned n) noexcept
{
    if (n == 0)
        return;
    BandLimitStep st;
    for (int j = 0; j < 5; ++j)
        for (int k = 0; k < 3; ++k)
        {
            const float a = c[5 * (2 * k) + j], b = c[5 * (2 * k + 1) + j];
            st.c[j][k] = _mm_setr_ps(a, a, b, b);
        }
    for (int k = 0; k < 3; ++k)
    {
        // Section s keeps its two states at state[2s] and state[2s + 1], so 4k + 2 is the first
        // state of section 2k + 1.
        st.s1[k] = loadFrames(state[4 * k], state[4 * k + 2]);
        st.s2[k] = loadFrames(state[4 * k + 1], state[4 * k + 3]);
    }

    __m128 y[3] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
    const __m128i section[3] = { _mm_setr_epi32(0, 0, 1, 1), _mm_setr_epi32(2, 2, 3, 3), _mm_setr_epi32(4, 4, 5, 5) };
    const __m128i count = _mm_set1_epi32(static_cast<int>(n));
    // Step t with sections outside [0, n) held.
    auto masked = [&](unsigned t) {
        __m128 keep[3];
        for (int k = 0; k < 3; ++k)
        {
            // Section s is active while 0 <= t - s < n. With n = 2, step 1 runs sections 0 and 1,
            // step 2 runs 1 and 2, and the last step, 6, runs section 5 alone.
            const __m128i frame = _mm_sub_epi32(_mm_set1_epi32(static_cast<int>(t)), section[k]);
            const __m128i inside =
                _mm_andnot_si128(_mm_cmplt_epi32(frame, _mm_setzero_si128()), _mm_cmplt_epi32(frame, count));
            keep[k] = _mm_castsi128_ps(_mm_xor_si128(inside, _mm_set1_epi32(-1)));
        }
        const __m128 input = t < n ? loadFrame(in[t]) : _mm_setzero_ps();
        const __m128 o = st.Run<true>(input, y, keep);
        // A frame leaves section 5 five steps after it entered. Since in[t] is read before out[t -
        // 5] is written, in and out may be the same array.
        if (t >= 5)
            _mm_storeh_pi(reinterpret_cast<__m64*>(out[t - 5].v), o);
    };

    // A block of 5 or fewer skips the unmasked loop: n = 3 runs masked steps 0 to 2 and 3 to 7, of
    // which 5 to 7 store frames 0 to 2.
    const unsigned head = std::min(n, 5u);
    for (unsigned t = 0; t < head; ++t)
        masked(t);
    const __m128 none[3] = { _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps() };
    for (unsigned t = head; t < n; ++t)
    {
        const __m128 o = st.Run<false>(loadFrame(in[t]), y, none);
        _mm_storeh_pi(reinterpret_cast<__m64*>(out[t - 5].v), o);
    }
    for (unsigned t = n; t < n + 5; ++t)
        masked(t);

    for (int k = 0; k < 3; ++k)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(state[4 * k].v), st.s1[k]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(state[4 * k + 2].v), st.s1[k]);
        _mm_storel_pi(reinterpret_cast<__m64*>(state[4 * k + 1].v), st.s2[k]);
        _mm_storeh_pi(reinterpret_cast<__m64*>(state[4 * k + 3].v), st.s2[k]);
    }
}

void Cabinet::TakeNewResponse_() noexcept
{
    const int type = mType.load(std::memory_order_relaxed);
    const unsigned generation = mUserIrGeneration.load();
    if (type == CabinetConstant::kUser)
    {
        // Returning here leaves the fade target at 0, so the cabinet stays silent and the next
        // block tries again.
        if (!mUserIrValid.load())
            return;
        int r;
        do
        {
            // Announces the buffer before copying and then checks that it is still the published
            // one. If the writer published the other buffer in between, it may have missed the
            // announcement and begun to fill this one, so the loop starts over.
            r = mUserIrIndex.load();
            mUserIrReading.store(r);
        } while (mUserIrIndex.load() != r);
        const float* src = mUserIr[static_cast<std::size_t>(r)].data();
        for (std::size_t i = 0; i < kIrLength; ++i)
            mIr[i] = src[kIrLength - 1 - i];
        mUserIrReading.store(-1);
    }
    else
    {
        // The cast turns a negative type into a huge number, so it ends up at the last built-in
        // response, like a type beyond the range.
        const unsigned index = std::min(static_cast<unsigned>(type), static_cast<unsigned>(CabinetConstant::kLastBuiltIn));
        const float* src = CabinetSpace::CabinetImpulseResponse[index];
        for (std::size_t i = 0; i < kIrLength; ++i)
            mIr[i] = src[kIrLength - 1 - i];
    }
    // Samples heard through the old response must not ring on in the new one; the block is silent,
    // so the jump is not audible.
    mDcBlocker.s = float32x2_k{};
    for (auto& f : mFirs)
        f.Clear();
    mFadeTarget.exchange(1.0f);
    // A request that arrived while this one was taken must not be lost: fade
    // out again so the next block takes it.
    if (mType.load(std::memory_order_relaxed) != type || mUserIrGeneration.load() != generation)
        mFadeTarget.exchange(0.0f);
}

// Doubles the rate: each 48 kHz frame yields two output frames, one per tap phase, appended behind
// the frames still queued. The factor 2 makes up for the level lost by interpolating between zero
// samples.
void Cabinet::Interpolate_(unsigned frames48) noexcept
{
    float32x2_k* h = mInterpolatorHistory.data();
    std::copy(mWork48.data(), mWork48.data() + frames48, h + kInterpolatorHistory);
    float32x2_k* dst = mOutFifo.data() + mPendingOut;
    const float* odd = mOddLaneTaps.data();
    const float* even = mEvenLaneTaps.data();
    const __m128 two = _mm_set1_ps(2.0f);
    for (unsigned i = 0; i < frames48; ++i)
    {
        // Window of 32 frames, w[31] the newest; two frames per vector.
        const float* w = &h[i].v[0];
        __m128 ao = _mm_setzero_ps(), ae = _mm_setzero_ps();
        for (std::size_t k = 0; k < kTaps; k += 4)
        {
            const __m128 x = _mm_loadu_ps(w + k);
            ao = _mm_add_ps(ao, _mm_mul_ps(_mm_load_ps(odd + k), x));
            ae = _mm_add_ps(ae, _mm_mul_ps(_mm_load_ps(even + k), x));
        }
        const __m128 so = _mm_add_ps(ao, _mm_movehl_ps(ao, ao));
        const __m128 se = _mm_add_ps(ae, _mm_movehl_ps(ae, ae));
        _mm_storel_pi(reinterpret_cast<__m64*>(&dst[2 * i].v[0]), _mm_mul_ps(two, so));
        _mm_storel_pi(reinterpret_cast<__m64*>(&dst[2 * i + 1].v[0]), _mm_mul_ps(two, se));
    }
    // The last 31 frames become the next block's history. Source and target overlap when fewer
    // than 31 frames came in, hence memmove.
    std::memmove(static_cast<void*>(h), h + frames48, kInterpolatorHistory * sizeof(float32x2_k));
}

void Cabinet::Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels)
{
    mOnRamp.StartBlock(mOnTarget.load(std::memory_order_relaxed), kRampFactor384);
    mIrGainRamp.StartBlock(mIrGain.load(std::memory_order_relaxed), kRampFactor192);
    mDirectGainRamp.StartBlock(mDirectGain.load(std::memory_order_relaxed), kRampFactor192);
    mFadeRamp.StartFadeBlock(mFadeTarget.load(), kRampFactor480);
    mWetRamp.StartBlock(mReverb.mWetTarget.load(std::memory_order_relaxed), kRampFactor192);
    mDryRamp.StartBlock(mReverb.mDryTarget.load(std::memory_order_relaxed), kRampFactor192);

    // Once the switch has faded out the input passes through unchanged. Filter states, queues and
    // the response fade stand still, so a pending change of type waits until the cabinet is on
    // again.
    if (mOnRamp.RestsAt(0.0f))
    {
        std::copy(in, in + n, out);
        return;
    }

    // Band-limit into out (scratch), then decimate the whole pairs.
    BandLimit(mFilterCoefs.data(), mInputFilterState.data(), in, out, n);
    std::copy(out, out + n, mInFifo.data() + mPendingIn);
    const unsigned total = static_cast<unsigned>(mPendingIn) + n;
    const unsigned pairs = total / 2;
    mDecimator.Process(mInFifo.data(), mWork48.data(), pairs);
    // An odd frame moves to the front to open the next pair: one pending and n = 4 make 5, so two
    // pairs are decimated and frame 4 stays.
    if (total % 2 != 0)
        mInFifo[0] = mInFifo[total - 1];
    mPendingIn = static_cast<int>(total % 2);

    for (unsigned i = 0; i < pairs; ++i)
        mFadeValues[i] = mFadeRamp.Next();

    float32x2_k* w48 = mWork48.data();
    // True only from the block after the one that reached 0, since the step is still nonzero
    // there. The fade-out is thus heard to its end before the response changes.
    if (mFadeRamp.RestsAt(0.0f))
    {
        // Bottom of a change fade: switch responses; the cabinet is silent
        // for this block and the high-pass keeps its cleared state.
        TakeNewResponse_();
        std::fill(w48, w48 + pairs, float32x2_k{});
    }
    else
    {
        float* l = mConvInL.data();
        float* r = mConvInR.data();
        for (unsigned i = 0; i < pairs; ++i)
        {
            l[i] = w48[i].v[0];
            r[i] = w48[i].v[1];
        }
        std::copy(w48, w48 + pairs, mDirect.data());
        const bool afterOneLane = mOneFirRan;
        mOneFirRan = channels == 1;
        if (channels == 1)
        {
            mFirs[0].Process(mIr.data(), l, l, pairs);
            for (unsigned i = 0; i < pairs; ++i)
                w48[i] = float32x2_k(l[i], l[i]);
        }
        else
        {
            // The second lane was the first's copy while one lane ran: its
            // convolution continues from the first's past samples.
            if (afterOneLane)
                mFirs[1].TakeHistoryOf(mFirs[0]);
            mFirs[0].Process(mIr.data(), l, l, pairs);
            mFirs[1].Process(mIr.data(), r, r, pairs);
            for (unsigned i = 0; i < pairs; ++i)
                w48[i] = float32x2_k(l[i], r[i]);
        }
        for (unsigned i = 0; i < pairs; ++i)
            w48[i] *= mIrGainRamp.Next();
        for (unsigned i = 0; i < pairs; ++i)
            mDirect[i] *= mDirectGainRamp.Next();
        for (unsigned i = 0; i < pairs; ++i)
            w48[i] += mDirect[i];

        const float b0 = mDcBlocker.b0, b1 = mDcBlocker.b1, k = mDcBlocker.k;
        float32x2_k s = mDcBlocker.s;
        for (unsigned i = 0; i < pairs; ++i)
        {
            const float32x2_k x = w48[i];
            const float32x2_k y = x * b0 + s;
            s = y * k + x * b1;
            // The fade comes after the high-pass, whose state s therefore never sees the level
            // change.
            w48[i] = y * mFadeValues[i];
        }
        mDcBlocker.s = s;
    }

    mReverb.Process(w48, pairs, mWetRamp, mDryRamp);

    // Back to 96 kHz; one frame may stay in the output queue.
    Interpolate_(pairs);
    // From cleared queues, the first odd block comes out one frame short and is padded with a
    // zero. From then on one frame is always waiting, either at the input or at the output, so
    // available is n or n + 1 and no further zeros appear.
    const unsigned available = static_cast<unsigned>(mPendingOut) + 2 * pairs;
    const unsigned delivered = std::min(available, n);
    std::copy(mOutFifo.data(), mOutFifo.data() + delivered, out);
    std::fill(out + delivered, out + n, float32x2_k{});
    std::copy(mOutFifo.data() + delivered, mOutFifo.data() + available, mOutFifo.data());
    mPendingOut = static_cast<int>(available - delivered);
    BandLimit(mFilterCoefs.data(), mOutputFilterState.data(), out, out, n);

    for (unsigned i = 0; i < n; ++i)
    {
        const float c = mOnRamp.Next();
        // The dry input is needed up to here although out has served as scratch since the start,
        // so in and out must not overlap.
        out[i] = in[i] * (1.0f - c) + out[i] * c;
    }
}

} // namespace plumo
