#include "dsp/DspTestSupport.h"

#include "networks/GrindelLRUBlocks.h"
#include "networks/ScorraLRUBlocks.h"
#include "networks/WN380LRUBlocks.h"
#include "data/GrindelModel.h"
#include "data/ScorraSaturationModel.h"
#include "data/WN380Model.h"
#include "dsp/data/GrindelModelReference.h"
#include "dsp/data/ScorraSaturationModelReference.h"
#include "dsp/data/WN380ModelReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace plumo {
namespace {

// A sparse hand-made weight set: all tables zero except the entries a test
// sets, decays 0.5 so that every block is valid.
template <int F, int N>
struct TinyWeights
{
    struct Block
    {
        std::array<float, N * F> b{};
        std::array<float, F * N> c{};
        std::array<float, N> lambda{};
        std::array<float, N> gamma{};
        std::array<float, F> delta{};
        std::array<float, F * F + F> out{}, mlp0{}, mlp1{};
        std::array<float, F> gA{}, gB{}, bA{}, bB{};
    };
    std::array<float, F> wIn{}, wOut{};
    std::array<Block, 6> blocks{};
    LruNetworkTables tables{};

    TinyWeights()
    {
        tables.w_in = wIn.data();
        tables.w_out = wOut.data();
        for (int k = 0; k < 6; ++k)
        {
            Block& b = blocks[k];
            b.lambda.fill(0.5f);
            tables.blocks[k] = { b.b.data(),  b.c.data(),    b.lambda.data(), b.gamma.data(),
                                 b.delta.data(), b.out.data(), b.mlp0.data(), b.mlp1.data(),
                                 b.gA.data(), b.gB.data(),    b.bA.data(),    b.bB.data() };
        }
    }

    // Column-major placement: entry (r, c) of an R-row matrix is c * R + r.
    static int At(int rows, int r, int c) { return c * rows + r; }

    // Block 0: u0 = x' e0; B(1,0) = 2, lambda 0.5, gamma 0.25 so that
    // state[1] <- 0.5 state[1] + 0.5 x'; C(2,1) = 3 and the folded direct
    // entry 0.1 on feature 2.
    void SetCommonBlock0()
    {
        wIn[0] = 1.0f;
        Block& b = blocks[0];
        b.b[At(N, 1, 0)] = 2.0f;
        b.gamma[1] = 0.25f;
        b.c[At(F, 2, 1)] = 3.0f;
        b.delta[2] = 0.1f;
    }
};

std::vector<float> noise(std::size_t n, float level, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(0.0f, level);
    std::vector<float> v(n);
    for (float& x : v)
        x = d(rng);
    return v;
}

TEST(LruNetwork, OverdriveBlockMatchesHandArithmetic)
{
    constexpr int F = 8, N = 16;
    TinyWeights<F, N> w;
    w.SetCommonBlock0();
    auto& b = w.blocks[0];
    b.out[w.At(F, 3, 2)] = 1.5f; // W(3,2)
    b.out[F * F + 3] = 0.2f;     // c[3]
    b.gA[3] = 0.5f;
    b.gB[3] = 1.0f;
    b.bA[3] = 0.1f;
    b.bB[3] = 0.05f;
    w.wOut[0] = 0.25f;
    w.wOut[3] = 2.0f;

    ScorraLRUBlocks net(w.tables);
    const double S = 0.7;
    double state = 0.0;
    for (double x : { 0.01, -0.02, 0.015 })
    {
        const double xs = double(float(x) * ScorraLRUBlocks::kInputScale);
        const double vOld = 3.0 * state + 0.1 * xs;
        state = 0.5 * state + 0.5 * xs;
        const double vNew = 3.0 * state + 0.1 * xs;
        const double h = 1.5 * (vNew / std::sqrt(1.0 + vOld * vOld)) + 0.2;
        const double u3 = (S * 0.5 + 1.0) * h + (S * 0.1 + 0.05);
        const double expected = double(ScorraLRUBlocks::kOutputScale) * (0.25 * xs + 2.0 * u3);
        EXPECT_NEAR(net.Process(float(x), float(S)), expected, 1e-6 * (1.0 + std::fabs(expected)));
    }
}

TEST(LruNetwork, FuzzBlockMatchesHandArithmetic)
{
    constexpr int F = 12, N = 64;
    TinyWeights<F, N> w;
    w.SetCommonBlock0();
    auto& b = w.blocks[0];
    b.out[w.At(F, 3, 2)] = 1.5f;
    b.out[F * F + 3] = 0.2f;
    b.gA[3] = 0.5f;
    b.gB[3] = 1.0f;
    b.bA[3] = 0.1f;
    b.bB[3] = 0.05f;
    w.wOut[0] = 0.25f;
    w.wOut[3] = 2.0f;

    GrindelLRUBlocks net(w.tables);
    const double S = 0.6;
    net.UpdateParameters(float(S));

    // Block 0 by hand; blocks 1-5 have no weights, so each averages its input
    // with the previous frame's: u <- 0.5 (u + r).
    double state = 0.0, p = 0.0, q = 0.0;
    std::array<std::array<double, 2>, 6> prevIn{}; // features 0 and 3 per block
    const std::vector<double> xs = { 0.3, -1.2, -1.2, 2.0 };
    for (std::size_t i = 0; i < xs.size(); ++i)
    {
        const double x = xs[i];
        const double v = 3.0 * state + 0.1 * x;
        state = 0.5 * state + 0.5 * x;
        const double f = std::sqrt(1.0 + v * v);
        const double a = (v + p) / (f + q);
        p = v;
        q = f;
        const double h = 1.5 * a + 0.2;
        std::array<double, 2> u = { x, 0.0 };
        std::array<double, 2> next = { 0.5 * (u[0] + prevIn[0][0]),
                                       0.5 * (u[1] + prevIn[0][1]) + (S * 0.5 + 1.0) * h + (S * 0.1 + 0.05) };
        prevIn[0] = u;
        u = next;
        for (int k = 1; k < 6; ++k)
        {
            next = { 0.5 * (u[0] + prevIn[k][0]), 0.5 * (u[1] + prevIn[k][1]) };
            prevIn[k] = u;
            u = next;
        }
        const double expected = 0.25 * u[0] + 2.0 * u[1];
        EXPECT_NEAR(net.Process(float(x)), expected, 1e-6 * (1.0 + std::fabs(expected))) << "frame " << i;
    }
}

TEST(LruNetwork, FuzzActivationIsPlainAfterClearAndForRepeatedPreActivation)
{
    // Block 0 has the direct path only (v = x on feature 2, passed to feature 3
    // by W(3,2) = 1); blocks 1-5 have no weights and only average each frame
    // with the previous one.
    constexpr int F = 12, N = 64;
    TinyWeights<F, N> w;
    w.blocks[0].delta[2] = 1.0f;
    w.blocks[0].out[w.At(F, 3, 2)] = 1.0f;
    w.blocks[0].gB[3] = 1.0f;
    w.wOut[3] = 1.0f;
    GrindelLRUBlocks net(w.tables);
    net.UpdateParameters(0.0f);

    // The averaging of blocks 1-5 halves and spreads a single value: a frame's
    // output is sum_k C(5,k)/32 of the block-0 outputs k frames back.
    const float v1 = 3.0f, v2 = 3.0f;
    const double a1 = v1 / std::sqrt(1.0 + double(v1) * v1);
    EXPECT_NEAR(net.Process(v1), a1 / 32.0, 1e-7);
    // Same pre-activation twice: a = (v + v) / (f + f) = v / f again.
    EXPECT_NEAR(net.Process(v2), a1 / 32.0 + 5.0 * a1 / 32.0, 1e-7);
    net.Clear();
    EXPECT_NEAR(net.Process(v1), a1 / 32.0, 1e-7);
}

TEST(LruNetwork, AmplifierBlockMatchesHandArithmetic)
{
    constexpr int F = 12, N = 32;
    TinyWeights<F, N> w;
    w.SetCommonBlock0();
    auto& b = w.blocks[0];
    b.mlp0[w.At(F, 3, 2)] = 1.5f;  // W0(3,2)
    b.mlp0[F * F + 3] = 0.2f;      // b0[3]
    b.mlp1[w.At(F, 4, 3)] = -0.7f; // W1(4,3)
    b.mlp1[F * F + 4] = 0.05f;     // b1[4]
    w.wOut[0] = 0.25f;
    w.wOut[4] = 2.0f;

    WN380LRUBlocks net(w.tables);
    double state = 0.0;
    for (double x : { 0.4, -0.9, 1.7 })
    {
        const double v = 3.0 * state + 0.1 * x; // state before the update
        state = 0.5 * state + 0.5 * x;
        const double h = 1.5 * v + 0.2;
        const double z = -0.7 * (h / std::sqrt(1.0 + h * h)) + 0.05;
        const double expected = 0.25 * x + 2.0 * z;
        EXPECT_NEAR(net.Process(float(x)), expected, 1e-6 * (1.0 + std::fabs(expected)));
    }
}

// The three trained networks: two instances fed the same input agree bit for
// bit, a clear restores the first output, and nothing allocates.
TEST(LruNetwork, ChannelsAreIndependentAndBitIdentical)
{
    test::ScopedNoDenormals noDenormals;
    const std::vector<float> in = noise(4096, 0.3f, 7);

    ScorraLRUBlocks s1, s2;
    GrindelLRUBlocks g1, g2;
    WN380LRUBlocks w1, w2;
    g1.UpdateParameters(0.5f);
    g2.UpdateParameters(0.5f);
    float first[3] = { s1.Process(in[0], 0.5f), g1.Process(in[0]), w1.Process(in[0]) };
    s1.Clear();
    g1.Clear();
    w1.Clear();

    test::ScopedAllocationCheck alloc;
    for (float x : in)
    {
        ASSERT_EQ(s1.Process(x, 0.5f), s2.Process(x, 0.5f));
        ASSERT_EQ(g1.Process(x), g2.Process(x));
        ASSERT_EQ(w1.Process(x), w2.Process(x));
    }
    EXPECT_EQ(alloc.count(), 0u);

    s1.Clear();
    g1.Clear();
    w1.Clear();
    EXPECT_EQ(s1.Process(in[0], 0.5f), first[0]);
    EXPECT_EQ(g1.Process(in[0]), first[1]);
    EXPECT_EQ(w1.Process(in[0]), first[2]);
}

// A run of frames in one call gives the same bits as the frames one by one,
// whatever the run length (runs are split internally), with the output written
// over the input, and with a conditioning value that moves inside the run.
TEST(LruNetwork, BlockCallsEqualFrameByFrame)
{
    test::ScopedNoDenormals noDenormals;
    const std::vector<float> in = noise(300, 0.3f, 11);
    std::vector<float> knob(in.size());
    for (std::size_t i = 0; i < knob.size(); ++i)
        knob[i] = 0.2f + 0.8f * float(i) / float(knob.size());

    for (int length : { 1, 7, 64, 65, 300 })
    {
        SCOPED_TRACE(length);
        ScorraLRUBlocks s1, s2;
        GrindelLRUBlocks g1, g2;
        WN380LRUBlocks w1, w2;
        std::vector<float> s(in), g(in), w(in);
        for (std::size_t done = 0; done < in.size(); done += std::size_t(length))
        {
            const int n = std::min<int>(length, int(in.size() - done));
            s2.Process(s.data() + done, knob.data() + done, s.data() + done, n);
            g2.Process(g.data() + done, knob.data() + done, g.data() + done, n);
            w2.Process(w.data() + done, unsigned(n));
        }
        for (std::size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ(s[i], s1.Process(in[i], knob[i])) << i;
            g1.UpdateParameters(knob[i]);
            ASSERT_EQ(g[i], g1.Process(in[i])) << i;
            ASSERT_EQ(w[i], w1.Process(in[i])) << i;
        }
        // The block call leaves the last frame's conditioning in force.
        EXPECT_EQ(g1.Process(0.1f), g2.Process(0.1f));
    }
}

// Every instruction set the processor has gives the same bits as the
// baseline build, so a rig sounds the same on every machine.
TEST(LruNetwork, InstructionSetsGiveTheSameBits)
{
    test::ScopedNoDenormals noDenormals;
    const std::vector<float> in = noise(200, 0.3f, 5);
    const std::vector<float> knob(in.size(), 0.6f);
    auto render = [&](lru::Isa isa) {
        ScorraLRUBlocks s(ScorraSaturationModel::kTables, isa);
        GrindelLRUBlocks g(GrindelModel::kTables, isa);
        WN380LRUBlocks w(WN380Model::kTables, isa);
        std::vector<float> out(3 * in.size());
        s.Process(in.data(), knob.data(), out.data(), int(in.size()));
        g.Process(in.data(), knob.data(), out.data() + in.size(), int(in.size()));
        std::copy(in.begin(), in.end(), out.begin() + 2 * std::ptrdiff_t(in.size()));
        w.Process(out.data() + 2 * in.size(), unsigned(in.size()));
        return out;
    };
    const std::vector<float> baseline = render(lru::Isa::Baseline);
    for (lru::Isa isa : { lru::Isa::V3, lru::Isa::V4 })
    {
        if (int(isa) > int(lru::WidestIsa()))
            continue;
        const std::vector<float> out = render(isa);
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], baseline[i]) << "instruction set " << int(isa) << ", sample " << i;
    }
}

// Properties of the committed weight sets: decays in (0, 1), the fuzz's in
// [0.0186, 0.9982], and the entries the model descriptions fix.
TEST(LruNetwork, WeightSetsKeepFixedEntriesAndStableDecays)
{
    static_assert(sizeof(ScorraSaturationModel::lru_block_5_data::b_matrix) == 512);
    static_assert(sizeof(ScorraSaturationModel::lru_block_5_data::c_matrix) == 512);
    static_assert(sizeof(ScorraSaturationModel::lru_block_5_data::tanh_to_output) == 288);
    static_assert(sizeof(GrindelModel::lru_block_5_data::a_diag_matrix) == 256);
    static_assert(sizeof(GrindelModel::lru_block_5_data::norm_vector) == 256);
    static_assert(sizeof(GrindelModel::lru_block_5_data::b_matrix) == 3072);
    static_assert(sizeof(GrindelModel::lru_block_5_data::c_matrix) == 3072);
    static_assert(sizeof(GrindelModel::lru_block_5_data::tanh_to_output) == 624);
    static_assert(sizeof(WN380Model::lru_block_5_data::b_matrix) == 1536);
    static_assert(sizeof(WN380Model::lru_block_5_data::c_matrix) == 1536);
    static_assert(sizeof(WN380Model::lru_block_5_data::mlp_0) == 624);
    static_assert(sizeof(WN380Model::lru_block_5_data::mlp_1) == 624);

    struct Case
    {
        const LruNetworkTables* t;
        int n;
        float lo, hi;
    };
    for (const Case& c : { Case{ &ScorraSaturationModel::kTables, 16, 0.0f, 1.0f },
                           Case{ &GrindelModel::kTables, 64, 0.0186f, 0.9982f },
                           Case{ &WN380Model::kTables, 32, 0.0f, 1.0f } })
    {
        for (const auto& b : c.t->blocks)
        {
            for (int r = 0; r < c.n; ++r)
            {
                EXPECT_GT(b.decay[r], 0.0f);
                EXPECT_LT(b.decay[r], 1.0f);
                EXPECT_GE(b.decay[r], c.lo);
                EXPECT_LE(b.decay[r], c.hi);
            }
        }
    }

    EXPECT_EQ(ScorraSaturationModel::w_in[5], 0.8605f);
    EXPECT_EQ(ScorraSaturationModel::w_out[7], -0.5353f);
    EXPECT_EQ(ScorraSaturationModel::lru_block_0_data::direct_vector[2], 0.5048165f);
    EXPECT_EQ(ScorraSaturationModel::lru_block_0_data::gA[2], 1.9177f);
    EXPECT_EQ(ScorraSaturationModel::lru_block_0_data::gB[3], -0.3303f);
    EXPECT_EQ(GrindelModel::w_in[11], 0.6208813f);
    EXPECT_EQ(GrindelModel::w_out[3], 0.13842762f);
    EXPECT_EQ(GrindelModel::lru_block_0_data::direct_vector[0], 0.30199403f);
    EXPECT_EQ(GrindelModel::lru_block_0_data::gA[1], -0.5645412f);
    EXPECT_EQ(GrindelModel::lru_block_0_data::bB[0], -0.53048086f);
    EXPECT_EQ(WN380Model::w_in[0], -0.9309268f);
    EXPECT_EQ(WN380Model::w_in[3], -0.921702325f);
}

// The committed weight sets run through the training program's forward pass
// (double precision over whole sequences) give the same output as the
// per-frame single-precision blocks here.
TEST(LruNetwork, MatchesTrainingForwardPass)
{
    auto check = [](auto&& step, const float* in, const double* expected, int n, const char* what) {
        double peak = 0.0, worst = 0.0;
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::fabs(expected[i]));
        for (int i = 0; i < n; ++i)
            worst = std::max(worst, std::fabs(double(step(in[i])) - expected[i]));
        EXPECT_LT(worst, 1e-4 * peak + 1e-6) << what << ": largest difference " << worst << ", peak " << peak;
    };
    {
        namespace R = test::ScorraSaturationModelReference;
        ScorraLRUBlocks net;
        check([&](float x) { return net.Process(x, R::kConditioning); }, R::kInput, R::kOutput, R::kFrames, "overdrive");
    }
    {
        namespace R = test::GrindelModelReference;
        GrindelLRUBlocks net;
        net.UpdateParameters(R::kConditioning);
        check([&](float x) { return net.Process(x); }, R::kInput, R::kOutput, R::kFrames, "fuzz");
    }
    {
        namespace R = test::WN380ModelReference;
        WN380LRUBlocks net;
        check([&](float x) { return net.Process(x); }, R::kInput, R::kOutput, R::kFrames, "amplifier");
    }
}

} // namespace
} // namespace plumo
