/*
 * Tests the cabinet from the outside in: its tables, the FIR engine alone, the whole stage driven
 * block by block, and the room reverb alone. The stage tests build a cabinet with makeCabinet,
 * change its values with writeCabinetValue as the host would, push seeded noise through run, and
 * then compare streams bit for bit or look at energy and at the response in use. Cabinet state
 * carries over from one run call to the next, so the order and length of the calls decide where a
 * fade stands when a check is made.
 */
#include "CabinetHostWrites.h"
#include "dsp/DspTestSupport.h"

#include "cabinet/Cabinet.h"
#include "cabinet/SIMDFIRFilterFloat.h"
#include "data/CabinetImpulseResponses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace plumo;
using plumo::test::CabinetSettings;
using plumo::test::makeCabinet;
using plumo::test::writeCabinetValue;

namespace {

constexpr std::size_t kIrLength = CabinetConstant::kIrLength;

// Uniform noise in -0.5..0.5, repeatable by seed. With sameLanes one number is drawn per frame
// instead of two, so the left lane also differs from that of the two-lane signal with the same
// seed.
FrameBuffer noise(std::size_t n, unsigned seed, bool sameLanes = false)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-0.5f, 0.5f);
    FrameBuffer f(n);
    for (auto& x : f)
    {
        x.v[0] = d(rng);
        x.v[1] = sameLanes ? x.v[0] : d(rng);
    }
    return f;
}

// Runs the whole signal through the cabinet in blocks of `block` frames.
FrameBuffer run(Cabinet& c, const FrameBuffer& in, unsigned block, unsigned channels = 2)
{
    FrameBuffer out(in.size());
    for (std::size_t pos = 0; pos < in.size(); pos += block)
    {
        // The last block is cut to what remains: 3000 frames in blocks of 97 make 30 full blocks
        // and one of 90.
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(block, in.size() - pos));
        c.Process(in.data() + pos, out.data() + pos, n, channels);
    }
    return out;
}

// Sum of squares of both lanes over the half-open range from..to, kept in double so that small
// tails aren't lost beside large samples.
double energy(const FrameBuffer& f, std::size_t from, std::size_t to)
{
    double e = 0.0;
    for (std::size_t i = from; i < to; ++i)
        e += double(f[i].v[0]) * f[i].v[0] + double(f[i].v[1]) * f[i].v[1];
    return e;
}

// Stricter than ==: it tells -0 from +0, and accepts a NaN only if its bits are the same.
bool bitEqual(const float32x2_k& a, const float32x2_k& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The cabinet holds its active response time-reversed, so sample i is compared with the mirrored
// one. The match is exact, which tells the responses apart without listening to the output.
bool activeIrIs(const Cabinet& c, const float* response)
{
    for (std::size_t i = 0; i < kIrLength; ++i)
        if (c.ActiveIrReversed()[i] != response[kIrLength - 1 - i])
            return false;
    return true;
}

struct CabinetFixture : ::testing::Test
{
    // Held as a member so that it is in force before the test body starts and until after it ends.
    test::ScopedNoDenormals noDenormals;
};

} // namespace

// ---- Tables ----

TEST(CabinetTables, TypeNamesAndTextFunction)
{
    EXPECT_STREQ(Cabinet::CabinetTypeName[0], "WN112");
    EXPECT_STREQ(Cabinet::CabinetTypeName[12], "JM410X");
    EXPECT_STREQ(Cabinet::CabinetTypeName[13], "USER");
    EXPECT_STREQ(Cabinet::CabinetTypeName[19], "XF412");
    EXPECT_STREQ(Cabinet::CabinetTypeName[25], "Reserved12");

    // Values are rounded to the nearest index with ties to even: 12.5 goes to 12 and 13.5 to 14.
    // 25.6 becomes 26 and -0.6 becomes -1, both outside the table.
    const struct { float value; const char* text; } cases[] = {
        { 0.0f, "WN112" }, { 6.4f, "WN810" }, { 12.5f, "JM410X" }, { 13.5f, "XF112" },
        { 25.0f, "Reserved12" }, { 25.6f, "Invalid" }, { -0.6f, "Invalid" }, { NAN, "Invalid" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CabinetSelectorStrFunc(c.value, 0), c.text) << c.value;
}

TEST(CabinetTables, ParameterDescriptions)
{
    const auto& d = juce_plugin_template::CabinetParamDescriptor;
    ASSERT_EQ(d.size(), 6u);
    // Rows follow the order of the program values 27 to 32. The DI default of -36.1 lies below the
    // -36 dB limit, so the direct path starts muted and its text reads -inf dB.
    const struct { const char* name; const char* id; int kind; float min, max, def, step; } rows[] = {
        { "On", "Cabinet_On", 1, 0.0f, 1.0f, 1.0f, 1.0f },
        { "Type", "CabinetType", 1, 0.0f, 25.0f, 0.0f, 1.0f },
        { "IR Volume", "Cab_IR_Volume", 0, -36.1f, 6.0f, 0.0f, 0.1f },
        { "DI Volume", "Cab_DI_Volume", 0, -36.1f, 6.0f, -36.1f, 0.1f },
        { "Room Level", "Room_Level", 0, 0.0f, 1.0f, 0.0f, 0.01f },
        { "Rev Time", "Rev Time", 0, 5.0f, 1000.0f, 20.0f, 0.0f },
    };
    for (std::size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(d[i].name, rows[i].name);
        EXPECT_EQ(d[i].id, rows[i].id);
        EXPECT_EQ(d[i].kind, rows[i].kind);
        EXPECT_EQ(d[i].min, rows[i].min);
        EXPECT_EQ(d[i].max, rows[i].max);
        EXPECT_EQ(d[i].defaultValue, rows[i].def);
        EXPECT_EQ(d[i].step, rows[i].step);
        EXPECT_TRUE(d[i].automatable);
        EXPECT_FALSE(d[i].floatFunc);
        // Fatal, unlike the checks above, because the texts below call these functions and an
        // empty std::function would throw.
        ASSERT_TRUE(d[i].strFunc);
    }
    EXPECT_EQ(d[0].strFunc(1.0f, 0), "On");
    EXPECT_EQ(d[1].strFunc(14.0f, 0), "XF112");
    EXPECT_EQ(d[2].strFunc(-36.1f, 0), "-inf dB");
    EXPECT_EQ(d[5].strFunc(20.0f, 0), "20.00");
}

TEST(CabinetTables, BuiltInResponsesStayInsideTheirBounds)
{
    for (int type = 0; type <= CabinetConstant::kLastBuiltIn; ++type)
    {
        if (type == CabinetConstant::kUser)
            continue;
        const float* r = CabinetSpace::CabinetImpulseResponse[type];
        double e = 0.0;
        std::size_t peak = 0;
        for (std::size_t i = 0; i < kIrLength; ++i)
        {
            e += double(r[i]) * r[i];
            if (std::fabs(r[i]) > std::fabs(r[peak]))
                peak = i;
        }
        // Energy and peak are both bounded, so a response that is scaled wrongly, or whose onset
        // sits too late, is caught and switching cabinets causes no large level jump.
        EXPECT_GE(e, 0.065) << type;
        EXPECT_LE(e, 0.102) << type;
        EXPECT_LT(peak, 40u) << type;
        EXPECT_GE(std::fabs(r[peak]), 0.070f) << type;
        EXPECT_LE(std::fabs(r[peak]), 0.102f) << type;
        // The tail must have died away before the table ends, or the response would stop with a
        // step.
        for (std::size_t i = 2042; i < kIrLength; ++i)
            EXPECT_LT(std::fabs(r[i]), 1e-6f) << type << " at " << i;
    }
    EXPECT_EQ(CabinetSpace::CabinetImpulseResponse[13], CabinetSpace::dummy_data);
    // Pointers are compared, not contents: the reserved slots share the one placeholder table with
    // the user slot.
    for (int type = 20; type < CabinetConstant::kNumTypes; ++type)
        EXPECT_EQ(CabinetSpace::CabinetImpulseResponse[type], CabinetSpace::dummy_data);
}

// ---- Convolution engine ----

TEST(CabinetConvolution, VectorPathEqualsScalarDotProductsAcrossBlocks)
{
    // Lengths and block sizes that exercise the wide (16 or 8 lanes, when the
    // processor has them), 4-wide and scalar paths and the history carried
    // between blocks; then the same on the 4-wide path alone.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (const bool wide : { true, false })
        for (const std::size_t length : { std::size_t(5), std::size_t(2048) })
        {
            // A static switch, common to all filters in the process, which is why it is set back
            // to true after the loops.
            SIMDFIRFilterFloat::sWideEnabled = wide;
            std::vector<float> taps(length), x(1500);
            for (auto& t : taps)
                t = d(rng);
            for (auto& v : x)
                v = d(rng);
            SIMDFIRFilterFloat fir(length);
            fir.Prepare(256);
            std::vector<float> y(x.size());
            // The list adds up to 708 frames, so 1500 inputs go through it twice and then take 1,
            // 64, 3 and a last block cut from 17 to 16. The largest entry, 256, is the size the
            // filter was prepared for.
            const unsigned blocks[] = { 1, 64, 3, 17, 4, 33, 256, 130, 200 };
            std::size_t pos = 0;
            for (int b = 0; pos < x.size(); ++b)
            {
                const std::size_t n = std::min<std::size_t>(blocks[b % 9], x.size() - pos);
                fir.Process(taps.data(), x.data() + pos, y.data() + pos, n);
                pos += n;
            }
            for (std::size_t t = 0; t < x.size(); ++t)
            {
                // The reference adds in float from the oldest sample to the newest. Float addition
                // depends on order, so the exact comparison below holds only if the vector paths
                // add each output's products in this same order.
                float s = 0.0f;
                for (std::size_t k = 0; k < length; ++k)
                {
                    // The last tap meets the newest sample. With length 5 and t = 2, j runs from
                    // -2 to 2: the first two taps read the silence before the signal, so j has to
                    // be signed.
                    const long j = long(t) - long(length - 1) + long(k);
                    s = s + taps[k] * (j >= 0 ? x[std::size_t(j)] : 0.0f);
                }
                ASSERT_EQ(y[t], s) << "length " << length << " output " << t << " wide " << wide;
            }
        }
    SIMDFIRFilterFloat::sWideEnabled = true;
}

// ---- Stage behaviour ----

TEST_F(CabinetFixture, OffAtRestPassesInputBitExactly)
{
    auto c = makeCabinet(256, CabinetSettings{ 0.0f, 5.0f, 0.0f, 0.0f, 0.5f, 300.0f });
    FrameBuffer in = noise(3000, 1);
    // Values that arithmetic easily alters: adding +0 to -0 gives +0, and 1e-30 vanishes when
    // added to any ordinary sample. They survive only if the input is passed on untouched.
    in[10] = float32x2_k(-0.0f, 1e-30f);
    const FrameBuffer out = run(*c, in, 97);
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE(bitEqual(in[i], out[i])) << i;
}

TEST_F(CabinetFixture, BlocksOfOneFrameDeliverOneFrameEachAndTheSameStream)
{
    // Two cabinets settled on silence, one run in single frames and one in
    // blocks (64 frames, and 600: the room then splits a block in pieces):
    // the single-frame stream is the other delayed by the frame it holds, bit
    // for bit.
    CabinetSettings s{ 1.0f, 3.0f, 0.0f, -6.0f, 0.4f, 200.0f };
    for (const unsigned block : { 64u, 600u })
    {
        SCOPED_TRACE(block);
        auto single = makeCabinet(64, s);
        auto blocked = makeCabinet(block, s);

        FrameBuffer one(1), out(1);
        single->Process(one.data(), out.data(), 1, 2);
        EXPECT_TRUE(bitEqual(out[0], float32x2_k{})); // first block: the held-back frame is not ready
        // With the first frame above, both cabinets consume 40000 silent frames and stand at the
        // same position. The wait also lets the ramps come to rest, since their course depends on
        // the block size.
        const FrameBuffer silence(40000);
        for (std::size_t i = 1; i < silence.size(); ++i)
            single->Process(silence.data() + i, out.data(), 1, 2);
        run(*blocked, silence, block);

        const FrameBuffer in = noise(4096, 2);
        FrameBuffer a(in.size()), b = run(*blocked, in, block);
        for (std::size_t i = 0; i < in.size(); ++i)
            single->Process(in.data() + i, a.data() + i, 1, 2);
        EXPECT_GT(energy(b, 0, b.size()), 1.0);
        // The last frame of the blocked stream is still held inside the single-frame cabinet, so
        // it has no partner and is left out.
        for (std::size_t i = 0; i + 1 < in.size(); ++i)
            ASSERT_TRUE(bitEqual(a[i + 1], b[i])) << i;
    }
}

TEST_F(CabinetFixture, TypeChangeFadesOutSwitchesInOneSilentBlockAndFadesIn)
{
    const unsigned n = 1024; // at least 960 frames: a fade ends within one block
    auto c = makeCabinet(n, CabinetSettings{ 1.0f, 0.0f, 0.0f, -36.1f, 0.0f, 20.0f });
    const FrameBuffer settle = noise(20 * n, 3);
    run(*c, settle, n);
    ASSERT_TRUE(activeIrIs(*c, CabinetSpace::WN112imp_data));

    // Writing the type also sets the fade target to 0, so the next block begins the fade-out.
    writeCabinetValue(*c, 28, 14.0f);
    const FrameBuffer in = noise(4 * n, 4);
    FrameBuffer out(in.size());
    std::vector<double> e;
    for (unsigned b = 0; b < 4; ++b)
    {
        c->Process(in.data() + b * n, out.data() + b * n, n, 2);
        e.push_back(energy(out, b * n, (b + 1) * n));
        if (b == 0)
        {
            EXPECT_TRUE(activeIrIs(*c, CabinetSpace::WN112imp_data)) << "old cabinet plays while fading out";
        }
        if (b == 1)
        {
            EXPECT_TRUE(activeIrIs(*c, CabinetSpace::XF112imp_data)) << "new cabinet taken at the bottom";
        }
    }
    // Block 0 fades out, block 1 is silent but for the resampling filters'
    // last few frames, blocks 2 and 3 bring the new cabinet back.
    EXPECT_GT(e[0], 100.0 * e[1]);
    // The first 64 frames are skipped to let the resampling filters ring out.
    EXPECT_LT(energy(out, n + 64, 2 * n), 1e-12);
    EXPECT_GT(e[2], 100.0 * e[1]);
    // Block 2 still contains the rise from zero and block 3 is past it, so the later block must
    // not be much weaker. The factor leaves room for the random input.
    EXPECT_GT(e[3], 0.5 * e[2]);
}

TEST_F(CabinetFixture, UserBeforeAnyLoadEqualsTheDirectPath)
{
    // The initial user response is a unit impulse: the convolved signal is the
    // band-limited, resampled input itself, exactly what the direct path gives.
    for (const unsigned channels : { 1u, 2u })
    {
        auto user = makeCabinet(128, CabinetSettings{ 1.0f, 13.0f, 0.0f, -36.1f, 0.0f, 20.0f });
        auto direct = makeCabinet(128, CabinetSettings{ 1.0f, 13.0f, -36.1f, 0.0f, 0.0f, 20.0f });
        // The one-channel case needs equal lanes: convolution then writes the left lane to both
        // outputs, while the direct path keeps each lane as it came, so different lanes could
        // never match.
        const FrameBuffer in = noise(12000, 5, channels == 1);
        const FrameBuffer a = run(*user, in, 128, channels), b = run(*direct, in, 128, channels);
        // Guards against two silent outputs passing the comparison.
        EXPECT_GT(energy(a, 6000, a.size()), 10.0);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_TRUE(bitEqual(a[i], b[i])) << channels << " channels, frame " << i;
    }
}

TEST_F(CabinetFixture, ReservedTypesPlayTheLastBuiltInCabinet)
{
    // Only on and type are given; the other settings keep their defaults, with the convolved path
    // at 0 dB, the direct path muted and no room.
    auto reserved = makeCabinet(256, CabinetSettings{ 1.0f, 22.0f });
    auto last = makeCabinet(256, CabinetSettings{ 1.0f, 19.0f });
    const FrameBuffer in = noise(8192, 6);
    const FrameBuffer a = run(*reserved, in, 256), b = run(*last, in, 256);
    EXPECT_TRUE(activeIrIs(*reserved, CabinetSpace::XF412imp_data));
    for (std::size_t i = 0; i < in.size(); ++i)
        ASSERT_TRUE(bitEqual(a[i], b[i])) << i;
}

TEST_F(CabinetFixture, BothVolumesAtTheBottomGiveSilence)
{
    auto c = makeCabinet(512, CabinetSettings{ 1.0f, 4.0f, 0.0f, 0.0f, 0.6f, 1000.0f });
    // Half a second of noise fills the reverb, so there is a tail that has to die out once the
    // volumes drop.
    run(*c, noise(48000, 7), 512);
    // -36.1 is below the -36 dB limit, which makes the gain exactly 0 rather than a small factor.
    writeCabinetValue(*c, 29, -36.1f);
    writeCabinetValue(*c, 30, -36.1f);
    const FrameBuffer out = run(*c, noise(3 * 96000, 8), 512);
    // The reverb tail (1 s) and the high-pass decay; after that nothing passes.
    double peak = 0.0;
    // Only the last of the three seconds is judged.
    for (std::size_t i = 2 * 96000; i < out.size(); ++i)
        peak = std::max({ peak, double(std::fabs(out[i].v[0])), double(std::fabs(out[i].v[1])) });
    EXPECT_LT(peak, 1e-6);
}

TEST_F(CabinetFixture, MonoConvolvesTheLeftLaneIntoBothLanes)
{
    // Different lanes in: with one channel both output lanes carry the left
    // lane's convolution, equal to the left lane of a stereo run.
    const CabinetSettings s{ 1.0f, 8.0f, 0.0f, -36.1f, 0.0f, 20.0f };
    auto mono = makeCabinet(256, s);
    auto stereo = makeCabinet(256, s);
    const FrameBuffer in = noise(10000, 9);
    const FrameBuffer m = run(*mono, in, 256, 1), st = run(*stereo, in, 256, 2);
    double diffLanes = 0.0;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ(m[i].v[0], m[i].v[1]) << i;
        // Equality with the stereo run shows that the right input is ignored, not mixed in.
        ASSERT_EQ(m[i].v[0], st[i].v[0]) << i;
        diffLanes += std::fabs(st[i].v[0] - st[i].v[1]);
    }
    // Without a real difference between the stereo lanes the equalities above would prove nothing.
    EXPECT_GT(diffLanes, 1.0);

    // The direct signal keeps both lanes as they arrive.
    auto di = makeCabinet(256, CabinetSettings{ 1.0f, 8.0f, -36.1f, 0.0f, 0.0f, 20.0f });
    const FrameBuffer d = run(*di, in, 256, 1);
    double diffDirect = 0.0;
    for (std::size_t i = 0; i < in.size(); ++i)
        diffDirect += std::fabs(d[i].v[0] - d[i].v[1]);
    EXPECT_GT(diffDirect, 1.0);
}

TEST_F(CabinetFixture, TypeChangeWhileOffWaitsForTheOnRamp)
{
    auto c = makeCabinet(256, CabinetSettings{ 0.0f, 0.0f });
    // The write takes effect at once as a request, but while the stage is off the 16 blocks that
    // follow don't carry it out. The new response is loaded only once the stage is switched on
    // again.
    writeCabinetValue(*c, 28, 9.0f);
    run(*c, noise(4096, 10), 256);
    EXPECT_FALSE(activeIrIs(*c, CabinetSpace::JM210imp_data));
    writeCabinetValue(*c, 27, 1.0f);
    run(*c, noise(4096, 11), 256);
    EXPECT_TRUE(activeIrIs(*c, CabinetSpace::JM210imp_data));
}

TEST_F(CabinetFixture, UserResponseIsTakenAtTheBottomOfTheFade)
{
    // Blocks of 1024 frames: a fade ends within one block.
    auto c = makeCabinet(1024, CabinetSettings{ 1.0f, 13.0f });
    run(*c, noise(4096, 12), 1024);
    std::vector<float> response(kIrLength, 0.0f);
    // A short decaying sine, unlike the unit impulse that the user slot starts with, so activeIrIs
    // can tell old from new.
    for (std::size_t i = 0; i < 100; ++i)
        response[i] = std::sin(0.3f * float(i)) * std::exp(-0.05f * float(i));
    // BeginUserIrWrite hands out the buffer to fill and withdraws the valid mark; EndUserIrWrite
    // sets it again and requests the fade-out. The response is taken only after both.
    std::copy(response.begin(), response.end(), c->BeginUserIrWrite());
    EXPECT_FALSE(c->mUserIrValid.load());
    c->EndUserIrWrite();
    EXPECT_TRUE(c->mUserIrValid.load());
    EXPECT_EQ(c->mFadeTarget.load(), 0.0f);
    run(*c, noise(1024, 13), 1024);
    EXPECT_FALSE(activeIrIs(*c, response.data())) << "taken before the fade reached the bottom";
    // The first block only fades out. This one starts at the bottom, copies the response and sets
    // the target back to 1 for the fade-in.
    run(*c, noise(1024, 13), 1024);
    EXPECT_TRUE(activeIrIs(*c, response.data()));
    EXPECT_EQ(c->mFadeTarget.load(), 1.0f);
    // UserIr keeps the samples in forward order, unlike the active copy.
    EXPECT_EQ(c->UserIr()[5], response[5]);
}

TEST_F(CabinetFixture, InvalidUserResponseKeepsTheCabinetSilentUntilOneArrives)
{
    // Both paths are at 0 dB, so the silence checked below must cover the direct signal too, not
    // just the convolution.
    auto c = makeCabinet(256, CabinetSettings{ 1.0f, 13.0f, 0.0f, 0.0f, 0.0f, 20.0f });
    float* w = c->BeginUserIrWrite(); // a load in progress: nothing valid to take
    const FrameBuffer out = run(*c, noise(8192, 14), 256);
    EXPECT_LT(energy(out, 1024, out.size()), 1e-20);
    // The whole buffer is filled before publishing, as all of it becomes the response. What
    // results is an impulse at half level.
    std::fill(w, w + kIrLength, 0.0f);
    w[0] = 0.5f;
    c->EndUserIrWrite();
    const FrameBuffer after = run(*c, noise(8192, 15), 256);
    // The first 4096 frames are left out because the new response has to be taken and faded in
    // first.
    EXPECT_GT(energy(after, 4096, after.size()), 1.0);
}

TEST_F(CabinetFixture, UserResponseWrittenDuringBlocksIsNeverTakenHalfWritten)
{
    // A writer publishes responses whose samples all carry one value per
    // publication while blocks run; every response the audio side takes must
    // be one whole publication. Before the double buffer a copy could mix two.
    auto c = makeCabinet(64, CabinetSettings{ 1.0f, 13.0f });
    FrameBuffer in = noise(64, 16), out(64);
    // A first response is published before the writer thread exists. 0.5 lies below the writer's
    // values, which start at 1, so the two sources can be told apart later.
    std::fill_n(c->BeginUserIrWrite(), kIrLength, 0.5f);
    c->EndUserIrWrite();
    c->Process(in.data(), out.data(), 64, 2);
    // A freshly prepared cabinet takes the response in its very first block, with no fade-out to
    // wait for.
    ASSERT_EQ(c->ActiveIrReversed()[0], 0.5f);

    std::atomic<bool> stop{ false };
    // A failed ASSERT returns from the test at once, and destroying a thread that is still
    // joinable ends the process. This object is declared after the thread, so it is destroyed
    // first; it must set stop before join, or the writer would never finish.
    struct Joiner
    {
        std::atomic<bool>& stop;
        std::thread& t;
        ~Joiner() { stop = true; t.join(); }
    };
    std::thread writer([&] {
        for (int g = 1; !stop.load(); ++g)
        {
            float* w = c->BeginUserIrWrite();
            // Every sample carries the publication number, so a copy that mixed two publications
            // would show two different values.
            for (std::size_t i = 0; i < kIrLength; ++i)
                w[i] = float(g);
            c->EndUserIrWrite();
        }
    });
    Joiner joiner{ stop, writer };
    int checks = 0;
    for (int b = 0; b < 20000; ++b)
    {
        c->Process(in.data(), out.data(), 64, 2);
        const float* ir = c->ActiveIrReversed();
        for (std::size_t i = 1; i < kIrLength; ++i)
            ASSERT_EQ(ir[i], ir[0]) << "block " << b;
        // Counts the blocks that played one of the writer's responses. At zero, the loop would
        // have checked nothing but the initial 0.5.
        checks += ir[0] >= 1.0f;
    }
    EXPECT_GT(checks, 0);
}

TEST_F(CabinetFixture, ProcessAllocatesNothing)
{
    auto c = makeCabinet(512);
    const FrameBuffer in = noise(512, 17);
    FrameBuffer out(512);
    // One block runs before counting starts, and the buffers exist by then, so only later calls
    // are measured.
    c->Process(in.data(), out.data(), 512, 2);
    test::ScopedAllocationCheck check;
    writeCabinetValue(*c, 28, 13.0f);
    for (int b = 0; b < 50; ++b)
    {
        // The second type change falls among the blocks that follow the first, so both the user
        // slot and a built-in response are requested under the check.
        if (b == 20)
            writeCabinetValue(*c, 28, 17.0f);
        // Lengths jump about within 1..512, the prepared maximum: 1, 38, 75 and so on, wrapping
        // from 482 to 7 at b = 14. Even blocks are stereo and odd ones mono.
        c->Process(in.data(), out.data(), 1 + (b * 37) % 512, b % 2 ? 1 : 2);
    }
    EXPECT_EQ(check.count(), 0u);
}

// ---- Room reverb ----

TEST(CabinetReverb, LevelZeroPassesTheSignalAndAnImpulseAnswersOneFrameLater)
{
    test::ScopedNoDenormals nd;
    RumvaleMain rev;
    LinearRamp wet, dry;
    // The caller owns both ramps. Snapping them to 0 and 1 leaves no ramp running, so the dry
    // signal must come through with its bits unchanged.
    wet.Snap(0.0f);
    dry.Snap(1.0f);
    FrameBuffer x = noise(4096, 18);
    FrameBuffer y = x;
    rev.Process(y.data(), static_cast<unsigned>(y.size()), wet, dry);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(bitEqual(x[i], y[i])) << i;

    // Room level 1 (wet only): an impulse in both lanes.
    rev.MemoryClear();
    // The reverb was cleared first because the noise had already run through it; a leftover tail
    // would break the exact zeros expected in frame 0.
    wet.Snap(1.0f);
    dry.Snap(0.0f);
    FrameBuffer imp(400);
    imp[0] = float32x2_k(1.0f, 1.0f);
    rev.Process(imp.data(), 400, wet, dry);
    EXPECT_EQ(imp[0].v[0], 0.0f);
    EXPECT_EQ(imp[0].v[1], 0.0f);
    EXPECT_NE(imp[1].v[0], 0.0f); // equal lanes: the two tank sides cancel on the right at first

}

TEST(CabinetReverb, LoopGainsFollowTheReverbTime)
{
    RumvaleMain rev;
    const struct { float t; float g[4]; } cases[] = {
        { 1.0f, { 0.312f, 0.265f, 0.191f, 0.246f } },
        { 0.02f, { 2.7e-11f, 0.0f, 0.0f, 0.0f } },
        { 0.0f, { 0.0f, 0.0f, 0.0f, 0.0f } },
    };
    for (const auto& c : cases)
    {
        rev.mReverbTime = c.t;
        // Setting the time alone changes no gain; this call works the gains out from it.
        rev.UpdateReverbTime();
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(rev.LoopGain(k), c.g[k], std::max(2e-3f * c.g[k], 1e-12f)) << c.t << " gain " << k;
    }
    // Even an extreme time must leave every loop gain well below 1, so that the recirculating
    // signal still dies away.
    rev.mReverbTime = 1e6f;
    rev.UpdateReverbTime();
    for (int k = 0; k < 4; ++k)
        EXPECT_LT(rev.LoopGain(k), 0.5f);
}

TEST_F(CabinetFixture, ClearAfterNonFiniteInputGivesSilenceAgain)
{
    auto c = makeCabinet(256, CabinetSettings{ 1.0f, 2.0f, 0.0f, -6.0f, 0.7f, 800.0f });
    FrameBuffer bad = noise(2048, 20);
    // A NaN that enters a recursive filter stays in its state for good, and 1e-40 is a denormal
    // float. Room and direct path are on as well, so their memories are exposed too and must be
    // reset by MemoryClear.
    bad[100] = float32x2_k(NAN, INFINITY);
    bad[900] = float32x2_k(-INFINITY, 1e-40f);
    run(*c, bad, 256);
    c->MemoryClear();
    const FrameBuffer out = run(*c, FrameBuffer(8192), 256);
    // This comparison accepts -0 as silence but fails on NaN, which a peak search with max could
    // let through.
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_TRUE(out[i].v[0] == 0.0f && out[i].v[1] == 0.0f) << i;
}
