#include "dsp/DspTestSupport.h"

#include "amps/wn380/WN380.h"
#include "amps/wn380/WN380GainSection.h"
#include "amps/wn380/WN380ToneStackCoefficients.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace plumo {
namespace {

constexpr double kFs = 96000.0;
constexpr double kPi = 3.14159265358979323846;

// Complex response at f of a system fed a unit sine, measured over a window
// of whole periods after a settling time.
template <typename Step>
std::complex<double> measure(double f, Step&& step, int settle = 48000, int window = 9600)
{
    for (int i = 0; i < settle; ++i)
        step(std::sin(2.0 * kPi * f * i / kFs));
    double s = 0.0, c = 0.0;
    for (int i = settle; i < settle + window; ++i)
    {
        const double ph = 2.0 * kPi * f * i / kFs;
        const double y = step(std::sin(ph));
        s += y * std::sin(ph);
        c += y * std::cos(ph);
    }
    return { 2.0 * s / window, 2.0 * c / window };
}

TEST(WN380, ParameterTable)
{
    const auto& t = juce_plugin_template::WN380ParamDescriptor;
    ASSERT_EQ(t.size(), 8u);
    struct Row
    {
        const char* name;
        const char* id;
        int kind;
        float min, max, def, step;
    };
    const Row rows[] = { { "Input Pad", "WN380_InputPad", 1, 0, 1, 0, 1 }, { "Bright", "WN380_Bright", 1, 0, 1, 0, 1 },
                         { "Deep", "WN380_Deep", 1, 0, 1, 0, 1 },          { "Gain", "WN380_Gain", 0, 0, 1, 0.5f, 0 },
                         { "Volume", "WN380_Volume", 0, 0, 1, 0.5f, 0 },    { "Treble", "WN380_Treble", 0, -1, 1, 0, 0.01f },
                         { "Mid", "WN380_Mid", 0, -1, 1, 0, 0.01f },         { "Bass", "WN380_Bass", 0, -1, 1, 0, 0.01f } };
    for (std::size_t i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(t[i].name, rows[i].name);
        EXPECT_EQ(t[i].id, rows[i].id);
        EXPECT_EQ(t[i].kind, rows[i].kind);
        EXPECT_EQ(t[i].min, rows[i].min);
        EXPECT_EQ(t[i].max, rows[i].max);
        EXPECT_EQ(t[i].defaultValue, rows[i].def);
        EXPECT_EQ(t[i].step, rows[i].step);
        EXPECT_TRUE(t[i].automatable);
        EXPECT_FALSE(t[i].floatFunc);
        EXPECT_EQ(t[i].strFunc(1.0f, 8), rows[i].kind ? juce_plugin_template::offOnStrFunc(1.0f, 8)
                                                        : juce_plugin_template::floatStrFunc(1.0f, 8));
    }
    WN380 amp;
    EXPECT_EQ(amp.GetParamBegin(), 19u);
    EXPECT_EQ(amp.GetParamEnd(), 27u);
}

TEST(WN380, TaperAndFixedShelves)
{
    EXPECT_FLOAT_EQ(WN380::Taper(0.0f), 0.01527369f);
    EXPECT_FLOAT_EQ(WN380::Taper(0.5f), 0.10890159f);
    EXPECT_FLOAT_EQ(WN380::Taper(1.0f), 0.98742664f);
    EXPECT_EQ(WN380::Taper(5.0f), 0.999f);

    auto amp = std::make_unique<WN380>();
    const auto& h = amp->GetHighShelf();
    EXPECT_FLOAT_EQ(h.b0, 15.577299f);
    EXPECT_FLOAT_EQ(h.b1, -21.968663f);
    EXPECT_FLOAT_EQ(h.b2, 6.9877821f);
    EXPECT_FLOAT_EQ(h.a1n, 0.16487438f);
    EXPECT_FLOAT_EQ(h.a2n, 0.2387075f);
    // Gain 1 at 0 Hz, 48.08 at half the rate.
    EXPECT_NEAR((h.b0 + h.b1 + h.b2) / (1.0f - h.a1n - h.a2n), 1.0f, 1e-5f);
    EXPECT_NEAR((h.b0 - h.b1 + h.b2) / (1.0f + h.a1n - h.a2n), 48.08f, 0.01f);

    amp->PrepareToPlay(96000.0f, 512);
    const auto d = amp->GetDeepShelf();
    EXPECT_FLOAT_EQ(d[0], 1.0080766f);
    EXPECT_FLOAT_EQ(d[1], -0.97569338f);
    EXPECT_FLOAT_EQ(d[2], 0.98376996f);
    EXPECT_NEAR((d[0] + d[1]) / (1.0f - d[2]), 1.9952623f, 1e-4f); // +6 dB at 0 Hz
    EXPECT_NEAR((d[0] - d[1]) / (1.0f + d[2]), 1.0f, 1e-5f);       // unity at half the rate
}

// The gain pot at P = 0.5 with and without Bright, against the figures of the
// circuit: 0.2747 at 0 Hz either way; 0.258 at 1 kHz and 0.121 at 5 kHz;
// Bright lifts them to 0.349 and 0.253.
TEST(WN380, GainSectionResponse)
{
    struct Case
    {
        float bright;
        double f, expected;
    };
    for (const Case& c : { Case{ 0, 20, 0.2747 }, Case{ 0, 1000, 0.258 }, Case{ 0, 5000, 0.121 },
                           Case{ 1, 20, 0.2747 }, Case{ 1, 1000, 0.349 }, Case{ 1, 5000, 0.253 } })
    {
        WN380GainSection g;
        g.SetSampleRate(96000.0f);
        g.SetGainTarget(0.5f);
        g.SetBrightTarget(c.bright);
        g.Clear();
        const auto r = measure(c.f, [&](double x) {
            float32x2_k io(float(x), 0.0f);
            g.Process(&io, 1);
            return double(io[0]);
        });
        EXPECT_NEAR(std::abs(r), c.expected, 0.003) << "bright " << c.bright << " at " << c.f << " Hz";
    }
}

// The tone stack's discrete response against an independent dense solve of
// the circuit's nodal equations at the prewarped frequency (the trapezoidal
// rule maps f to the analog 2 fs tan(pi f / fs)).
TEST(WN380, ToneStackMatchesDenseSolve)
{
    using CMatrix = Eigen::Matrix<std::complex<double>, 7, 7>;
    using CVector = Eigen::Matrix<std::complex<double>, 7, 1>;
    auto analog = [](double t, double b, double m, double f) {
        const std::complex<double> s(0.0, 2.0 * kFs * std::tan(kPi * f / kFs));
        CMatrix Y = CMatrix::Zero();
        CVector src = CVector::Zero();
        auto branch = [&](int a, int c, std::complex<double> y) {
            Y(a, a) += y;
            if (c >= 0)
            {
                Y(c, c) += y;
                Y(a, c) -= y;
                Y(c, a) -= y;
            }
        };
        const double C1 = 2.7e-10f, C2 = 3.3e-8f, C3 = 1e-7f, C4 = 1e-8f, C5 = 2.2e-8f;
        branch(0, -1, s * C1);
        src(0) += s * C1; // C1 from the input
        branch(2, -1, 1.0 / 49.9e3);
        src(2) += 1.0 / 49.9e3; // R1 from the input
        branch(0, 1, 1.0 / (250e3 * (1.0 - t)));
        branch(1, 3, 1.0 / (250e3 * t));
        branch(1, -1, 1.0 / 1.78e6);
        branch(2, 3, s * C2);
        branch(2, 5, s * C3);
        branch(3, 4, 1.0 / (250e3 * b));
        branch(4, 5, 1.0 / (50e3 * (1.0 - m)));
        branch(5, -1, 1.0 / (50e3 * m));
        branch(4, -1, s * C4);
        branch(4, 6, s * C5);
        branch(6, -1, 1.0 / 220e3);
        Y(4, 4) += 1.0 / 1e3; // R3 to a buffered copy of node 6
        Y(4, 6) -= 1.0 / 1e3;
        const CVector v = Y.fullPivLu().solve(src);
        return v(1) / 1.78;
    };

    struct Pots
    {
        float t, b, m;
    };
    for (const Pots& p : { Pots{ 0.10890159f, 0.10890159f, 0.10890159f }, Pots{ 0.9f, 0.2f, 0.5f },
                           Pots{ 0.01f, 0.98f, 0.05f } })
    {
        for (double f : { 40.0, 400.0, 2000.0, 9000.0 })
        {
            wn380::WN380ToneStackCoefficients tone;
            tone.SetSampleRate(kFs, p.t, p.b, p.m);
            wn380::WN380ToneStackCoefficients::Vector v = wn380::WN380ToneStackCoefficients::Vector::Zero();
            double prev = 0.0;
            const auto got = measure(f, [&](double x) {
                tone.Step(v, x, prev);
                prev = x;
                return 0.5617977528089887 * v(1);
            }, 96000);
            // For y = a sin + b cos, measure() gives a + j b, which is the
            // response H itself (sin -> |H| sin(wt + arg H)).
            const auto want = analog(p.t, p.b, p.m, f);
            EXPECT_NEAR(std::abs(got - want), 0.0, 1e-3 * std::abs(want) + 1e-6)
                << "pots " << p.t << "/" << p.b << "/" << p.m << " at " << f << " Hz: " << got << " vs " << want;
        }
    }
}

struct WN380Fixture : ::testing::Test
{
    test::ScopedNoDenormals noDenormals;
    std::unique_ptr<WN380> amp = std::make_unique<WN380>();

    void Setup(float volume = 0.5f)
    {
        amp->PrepareToPlay(96000.0f, 512);
        const float values[8] = { 0, 0, 0, 0.5f, volume, 0, 0, 0 };
        for (unsigned i = 0; i < 8; ++i)
            amp->SetParameter(i, values[i]);
        amp->MemoryClear();
    }

    FrameBuffer Render(const std::vector<float>& left, const std::vector<float>& right, unsigned channels)
    {
        FrameBuffer in(left.size()), out(left.size());
        for (std::size_t i = 0; i < left.size(); ++i)
            in[i] = float32x2_k(left[i], right[i]);
        for (std::size_t i = 0; i < in.size(); i += 512)
        {
            const unsigned n = unsigned(std::min<std::size_t>(512, in.size() - i));
            amp->Process(in.data() + i, out.data() + i, n, channels);
        }
        return out;
    }
};

std::vector<float> bassNote(std::size_t n, float level)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = double(i) / kFs;
        x[i] = float(level * std::exp(-3.0 * t) * (std::sin(2 * kPi * 55 * t) + 0.4 * std::sin(2 * kPi * 110 * t)
                                                   + 0.2 * std::sin(2 * kPi * 165 * t)));
    }
    return x;
}

// Silence settles to silence: whatever constant the network gives at rest
// (rounding of its cancelled biases) the 5 Hz DC blocker takes out, down to
// its rounding dead band (its pole leaves a level below about
// ulp(constant) / (1 - p) where it stops decaying), far below -80 dB and
// steady.
TEST_F(WN380Fixture, SilenceSettlesToSilence)
{
    Setup();
    const std::vector<float> zero(2 * 96000, 0.0f);
    const auto out = Render(zero, zero, 2);
    for (std::size_t i = out.size() - 4800; i < out.size(); ++i)
    {
        ASSERT_LT(std::fabs(out[i][0]), 1e-4f) << i;
        ASSERT_EQ(out[i][0], out[i - 1][0]) << i;
        ASSERT_EQ(out[i][1], out[i][0]) << i;
    }
}

TEST_F(WN380Fixture, ChannelsAndVolume)
{
    const auto note = bassNote(48000, 0.5f);
    std::vector<float> louder(note);
    for (float& v : louder)
        v *= 8.0f;

    // Two channels fed the same input agree bit for bit.
    Setup();
    auto out = Render(note, note, 2);
    for (const auto& f : out)
        ASSERT_EQ(f[0], f[1]);
    double energy = 0.0;
    for (const auto& f : out)
        energy += double(f[0]) * f[0];
    EXPECT_GT(energy, 1e-3);

    // One channel: lane 1 skips the network, so it scales with the input;
    // lane 0 (through the network) does not.
    Setup();
    const auto a = Render(note, note, 1);
    Setup();
    const auto b = Render(louder, louder, 1);
    double worst1 = 0.0, dev0 = 0.0, peak = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        worst1 = std::max(worst1, std::fabs(double(b[i][1]) - 8.0 * a[i][1]));
        dev0 = std::max(dev0, std::fabs(double(b[i][0]) - 8.0 * a[i][0]));
        peak = std::max(peak, std::fabs(double(b[i][1])));
    }
    EXPECT_LT(worst1, 1e-5 * peak);
    EXPECT_GT(dev0, 1e-2 * peak);

    // Volume is the last gain: 0.5 gives 0.24025309 of full volume, 0 silence.
    Setup(1.0f);
    const auto full = Render(note, note, 2);
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_NEAR(out[i][0], 0.24025309 * full[i][0], 1e-6 * (1.0 + std::fabs(full[i][0])));
    Setup(0.0f);
    for (const auto& f : Render(note, note, 2))
        ASSERT_EQ(f[0], 0.0f);
}

TEST_F(WN380Fixture, RealTimeSafety)
{
    // Preparing for up to the reserved 8192 frames allocates nothing, and
    // neither do parameter changes, clears and processing (also with a block
    // longer than prepared, which runs the models in pieces).
    auto in = test::makeFrames(1024, 0.1f, -0.1f);
    auto out = test::makeFrames(1024);
    test::ScopedAllocationCheck check;
    amp->PrepareToPlay(96000.0f, 8192);
    amp->PrepareToPlay(96000.0f, 256);
    for (unsigned i = 0; i < 8; ++i)
        amp->SetParameter(i, 0.7f);
    amp->MemoryClear();
    amp->SetParameter(5, -1.0f);
    amp->SetParameter(0, 1.0f);
    amp->Process(in.data(), out.data(), 1024, 2);
    amp->Process(in.data(), out.data(), 0, 2);
    EXPECT_EQ(check.count(), 0u);
    for (const auto& f : out)
        ASSERT_TRUE(std::isfinite(f[0]) && std::isfinite(f[1]));
}

} // namespace
} // namespace plumo
