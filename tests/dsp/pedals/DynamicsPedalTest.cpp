// The compressor pedals and the envelope filter: description tables, the
// meters, the mix laws, real-time safety and the envelope filter's side input.

#include "dsp/DspTestSupport.h"
#include "host/StompBox.h"
#include "pedals/dualvane/Dualvane.h"
#include "pedals/dualvane/DualvaneClipper.h"
#include "pedals/dualvane/DualvaneLaws.h"
#include "pedals/dualvane/DualvaneRcStage.h"
#include "pedals/hvn_compressor/HVNCompressor.h"
#include "pedals/hvn_compressor_deluxe/HVNCompressorDeluxe.h"
#include "pedals/wn260/WN260.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

using namespace plumo;
namespace jpt = plumo::juce_plugin_template;
using StompBoxConst::StompBoxType;

namespace {

constexpr float kRate = 96000.0f;

// A model outside the slot with the slot's store of values, activated as the
// slot does it: prepare, every stored value, clear.
struct Pedal
{
    std::array<float, StompBoxConst::kParamsPerSlot> params{};
    std::unique_ptr<StompBoxBase> model;

    explicit Pedal(StompBoxType type)
    {
        float* p = params.data() + StompBoxConst::kParamRanges[type].begin;
        switch (type)
        {
        case StompBoxConst::kWN260: model = std::make_unique<WN260>(p); break;
        case StompBoxConst::kDualvane: model = std::make_unique<Dualvane>(p); break;
        case StompBoxConst::kHVNCompressor: model = std::make_unique<HVNCompressor>(p); break;
        case StompBoxConst::kHVNCompressorDeluxe: model = std::make_unique<HVNCompressorDeluxe>(p); break;
        default: ADD_FAILURE() << "not a model of this suite";
        }
    }

    void activate(const std::vector<std::pair<unsigned, float>>& knobs, unsigned maxBlock)
    {
        const unsigned begin = model->GetParamBegin();
        for (const auto& [i, v] : knobs)
            params[begin + i] = v;
        model->PrepareToPlay(kRate, maxBlock);
        for (unsigned i = begin; i < model->GetParamEnd(); ++i)
            model->SetParameter(i - begin, params[i]);
        model->MemoryClear();
    }

    // Runs the input through in blocks of `block` frames; returns lane 0 and 1.
    FrameBuffer run(const FrameBuffer& in, unsigned block, const FrameBuffer* side = nullptr)
    {
        FrameBuffer out(in.size());
        for (std::size_t at = 0; at < in.size(); at += block)
        {
            const unsigned n = static_cast<unsigned>(std::min<std::size_t>(block, in.size() - at));
            model->Process(in.data() + at, (side ? side : &in)->data() + at, out.data() + at, n, 2);
        }
        return out;
    }
};

FrameBuffer noise(std::size_t n, float rms, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> d(0.0f, rms);
    FrameBuffer f(n);
    for (auto& x : f)
        x = float32x2_k(d(rng), d(rng));
    return f;
}

// Every frame the same magnitude, alternating sign: a steady detector level.
FrameBuffer steady(std::size_t n, float left, float right)
{
    FrameBuffer f(n);
    for (std::size_t i = 0; i < n; ++i)
        f[i] = (i & 1) ? float32x2_k(-left, -right) : float32x2_k(left, right);
    return f;
}

const StompBoxType kAll[] = { StompBoxConst::kWN260, StompBoxConst::kDualvane, StompBoxConst::kHVNCompressor,
                              StompBoxConst::kHVNCompressorDeluxe };
const StompBoxType kCompressors[] = { StompBoxConst::kWN260, StompBoxConst::kHVNCompressor,
                                      StompBoxConst::kHVNCompressorDeluxe };

} // namespace

TEST(DynamicsTables, RowsNamesAndIdentifiersAsStored)
{
    struct Row
    {
        const std::vector<jpt::ParamDescription>* table;
        std::size_t index;
        const char* name;
        const char* id;
        float defaultValue;
        std::uint8_t kind;
    };
    const Row rows[] = {
        { &jpt::WN260ParamDescriptor, 0, "Comp", "WN260_Comp", 0.5f, 0 },
        { &jpt::WN260ParamDescriptor, 1, "Gain", "WN260_Gain", 0.5f, 0 },
        { &jpt::WN260ParamDescriptor, 2, "Blend", "WN260_Blend", 1.0f, 0 },
        { &jpt::DualvaneParamDescriptor, 0, "Blend", "Dualvane_Blend", 1.0f, 0 },
        { &jpt::DualvaneParamDescriptor, 1, "Threshold", "Dualvane_Threshold", 0.15f, 0 },
        { &jpt::DualvaneParamDescriptor, 2, "Velocity\xE3\x80\x80" "Down", "Dualvane_VelocityDown", 0.5f, 0 },
        { &jpt::DualvaneParamDescriptor, 3, "Velocity\xE3\x80\x80" "Up", "Dualvane_VelocityUp", 0.5f, 0 },
        { &jpt::DualvaneParamDescriptor, 4, "Side Chain", "Dualvane_SideChainOn", 0.0f, 1 },
        { &jpt::HVNCompressorParamDescriptor, 0, "Level", "HVNCompressor_Level", 0.5f, 0 },
        { &jpt::HVNCompressorParamDescriptor, 1, "Threshold", "HVNCompressor_Threshold", 0.5f, 0 },
        { &jpt::HVNCompressorParamDescriptor, 2, "Attack", "HVNCompressor_Attack", 0.0f, 0 },
        { &jpt::HVNCompressorParamDescriptor, 3, "Slope", "HVNCompressor_Slope", 1.0f, 0 },
        { &jpt::HVNCompressorParamDescriptor, 4, "Blend", "HVNCompressor_Blend", 1.0f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 0, "Threshold", "HVNCompressorDlx_Threshold", 0.5f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 1, "Attack", "HVNCompressorDlx_Attack", 0.1f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 2, "Ratio", "HVNCompressorDlx_Ratio", 0.5f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 3, "Release", "HVNCompressorDlx_Release", 0.3f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 4, "Blend", "HVNCompressorDlx_Blend", 1.0f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 5, "Low", "HVNCompressorDlx_Low", 0.0f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 6, "High", "HVNCompressorDlx_High", 0.0f, 0 },
        { &jpt::HVNCompressorDeluxeParamDescriptor, 7, "Output", "HVNCompressorDlx_Output", 0.5f, 0 },
    };
    EXPECT_EQ(jpt::WN260ParamDescriptor.size(), 3u);
    EXPECT_EQ(jpt::DualvaneParamDescriptor.size(), 5u);
    EXPECT_EQ(jpt::HVNCompressorParamDescriptor.size(), 5u);
    EXPECT_EQ(jpt::HVNCompressorDeluxeParamDescriptor.size(), 8u);
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.id);
        ASSERT_LT(r.index, r.table->size());
        const auto& d = (*r.table)[r.index];
        EXPECT_EQ(d.name, r.name);
        EXPECT_EQ(d.id, r.id);
        EXPECT_EQ(d.defaultValue, r.defaultValue);
        EXPECT_EQ(d.kind, r.kind);
        EXPECT_EQ(d.min, 0.0f);
        EXPECT_EQ(d.max, 1.0f);
        EXPECT_EQ(d.step, 0.0f); // the Side Chain switch too
        EXPECT_FALSE(d.floatFunc);
        ASSERT_TRUE(d.strFunc);
        EXPECT_EQ(d.strFunc(0.0f, 8), r.kind == 1 ? "Off" : "0.00");
    }

    // The Velocity names hold U+3000 between the words, as its three UTF-8
    // bytes, and no ASCII space.
    const std::string down = jpt::DualvaneParamDescriptor[2].name;
    ASSERT_EQ(down.size(), 15u);
    EXPECT_EQ(static_cast<unsigned char>(down[8]), 0xE3);
    EXPECT_EQ(static_cast<unsigned char>(down[9]), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(down[10]), 0x80);
    EXPECT_EQ(down.find(' '), std::string::npos);
    EXPECT_EQ(jpt::DualvaneParamDescriptor[3].name.find("\xE3\x80\x80"), 8u);
}

TEST(DynamicsPedals, SilenceGivesSilenceAndNoReduction)
{
    test::ScopedNoDenormals nd;
    for (auto type : kAll)
    {
        SCOPED_TRACE(type);
        Pedal p(type);
        // Default knob values of the tables.
        const auto& table = type == StompBoxConst::kWN260         ? jpt::WN260ParamDescriptor
                            : type == StompBoxConst::kDualvane    ? jpt::DualvaneParamDescriptor
                            : type == StompBoxConst::kHVNCompressor ? jpt::HVNCompressorParamDescriptor
                                                                    : jpt::HVNCompressorDeluxeParamDescriptor;
        std::vector<std::pair<unsigned, float>> defaults;
        for (unsigned i = 0; i < table.size(); ++i)
            defaults.emplace_back(i, table[i].defaultValue);
        p.activate(defaults, 256);
        const auto out = p.run(test::makeFrames(4096), 256);
        for (const auto& f : out)
        {
            ASSERT_EQ(f[0], 0.0f);
            ASSERT_EQ(f[1], 0.0f);
        }
        EXPECT_EQ(p.model->GetStatus(0), 0.0f);
        EXPECT_EQ(p.model->GetStatus(1), 0.0f);
    }
}

TEST(DynamicsPedals, RealTimeSafeAndRecoverFromNonFiniteInput)
{
    test::ScopedNoDenormals nd;
    for (auto type : kAll)
    {
        SCOPED_TRACE(type);
        Pedal p(type);
        p.activate({ { 0, 0.7f }, { 1, 0.6f }, { 2, 0.3f }, { 3, 0.8f }, { 5, 0.5f } }, 512);
        const auto loud = noise(512, 0.5f);
        FrameBuffer out(512);
        auto bad = loud;
        bad[3] = float32x2_k(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
        bad[9] = float32x2_k(1e-41f, -std::numeric_limits<float>::infinity());
        {
            test::ScopedAllocationCheck alloc;
            p.model->Process(loud.data(), loud.data(), out.data(), 512, 2);
            p.model->Process(loud.data(), loud.data(), out.data(), 100, 2);
            for (unsigned i = 0; i < p.model->GetParamEnd() - p.model->GetParamBegin(); ++i)
                p.model->SetParameter(i, 0.25f);
            p.model->Process(bad.data(), bad.data(), out.data(), 512, 2);
            (void)p.model->GetStatus(0);
            p.model->MemoryClear();
            p.model->PrepareToPlay(kRate, 512); // same size
            p.model->PrepareToPlay(kRate, 128); // smaller
            p.model->PrepareToPlay(kRate, 512); // back within the storage kept
            p.model->MemoryClear();
            EXPECT_EQ(alloc.count(), 0u);
        }
        // After the clear the pedal is silent again and its meter reads 0.
        const auto after = p.run(test::makeFrames(4096), 512);
        for (const auto& f : after)
        {
            ASSERT_EQ(f[0], 0.0f);
            ASSERT_EQ(f[1], 0.0f);
        }
        EXPECT_EQ(p.model->GetStatus(0), 0.0f);
        const auto again = p.run(loud, 512);
        for (const auto& f : again)
            ASSERT_TRUE(std::isfinite(f[0]) && std::isfinite(f[1]));
    }
}

TEST(CompressorMeters, LanesChannelsAndAveragingOverThePreparedBlock)
{
    test::ScopedNoDenormals nd;
    for (auto type : kCompressors)
    {
        SCOPED_TRACE(type);
        // Loud on the left, 20 dB quieter on the right.
        const auto in = steady(96000, 1.0f, 0.1f);
        Pedal wide(type), narrow(type);
        wide.activate({}, 512);
        narrow.activate({}, 128);
        EXPECT_EQ(wide.model->GetStatus(0), 0.0f);

        // Blocks of 128: the wide pedal's frames 128..511 stay at the 0 the
        // clear left, and are still counted.
        for (std::size_t at = 0; at < in.size(); at += 128)
        {
            FrameBuffer out(128);
            wide.model->Process(in.data() + at, in.data() + at, out.data(), 128, 2);
            narrow.model->Process(in.data() + at, in.data() + at, out.data(), 128, 2);
        }
        const float left = narrow.model->GetStatus(0);
        const float right = narrow.model->GetStatus(1);
        EXPECT_GT(left, right + 5.0f);
        EXPECT_EQ(narrow.model->GetStatus(7), right);
        EXPECT_EQ(wide.model->GetStatus(0), left * 0.25f);
        EXPECT_EQ(wide.model->GetStatus(3), right * 0.25f);

        // A full block fills the whole history; a clear empties it at once.
        FrameBuffer out(512);
        wide.model->Process(in.data(), in.data(), out.data(), 512, 2);
        EXPECT_NEAR(wide.model->GetStatus(0), left, 0.01f);
        wide.model->MemoryClear();
        EXPECT_EQ(wide.model->GetStatus(0), 0.0f);
        EXPECT_EQ(wide.model->GetStatus(1), 0.0f);
    }
}

// The gain computer does not depend on Level or Blend, so with the same input
// every output is d * dry + w * wet, where dry and wet are the outputs at
// Blend 0 and Blend 1. A loud input keeps the two paths apart (the wet one is
// compressed). The shares are fitted from rendered signals and compared with
// each pedal's split law, base^(1-b)/(base-1); the level law is checked on
// the wet output.
TEST(CompressorMix, LevelLawsAndBlendSplits)
{
    test::ScopedNoDenormals nd;
    struct Case
    {
        StompBoxType type;
        unsigned levelKnob, blendKnob;
        double base;                                   // of the split law
        float quotedWetAtHalf;                         // wet share at Blend 0.5
        std::array<std::pair<float, float>, 3> levels; // knob value, linear gain
    };
    const Case cases[] = {
        { StompBoxConst::kWN260, 1, 2, 40.0, 0.86347f,
          { { { 0.0f, 0.23713737f }, { 0.5f, 0.97162795f }, { 1.0f, 3.98107171f } } } }, // -12.5, -0.25, +12 dB
        { StompBoxConst::kHVNCompressor, 0, 4, 20.0, 0.81726f,
          { { { 0.0f, 0.0f }, { 0.5f, 1.82744f }, { 1.0f, 10.0f } } } },
        { StompBoxConst::kHVNCompressorDeluxe, 7, 4, 5.0, 0.69098f,
          { { { 0.0f, 0.0f }, { 0.5f, 6.91735f }, { 1.0f, 22.385f } } } },
    };
    const auto in = noise(8192, 0.3f);
    constexpr std::size_t kSkip = 2048; // the mix values have reached their targets

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        auto render = [&](float level, float blend) {
            Pedal p(c.type);
            p.activate({ { c.levelKnob, level }, { c.blendKnob, blend } }, 1024);
            return p.run(in, 1024);
        };
        const auto dry = render(0.5f, 0.0f);
        const auto wet = render(0.5f, 1.0f);
        const float unit = c.levels[1].second;

        // Level law: the output scales with the law's gain (0 mutes).
        for (const auto& [knob, gain] : c.levels)
        {
            const auto out = render(knob, 1.0f);
            for (std::size_t i = kSkip; i < out.size(); i += 97)
            {
                const float expected = wet[i][0] * gain / unit;
                ASSERT_NEAR(out[i][0], expected, 1e-5f * std::fabs(expected) + 1e-9f) << "level knob " << knob;
            }
        }

        for (const float blend : { 0.25f, 0.5f, 0.8f })
        {
            const auto out = render(0.5f, blend);
            double sdd = 0, sww = 0, sdw = 0, sod = 0, sow = 0;
            for (std::size_t i = kSkip; i < out.size(); ++i)
                for (int l = 0; l < 2; ++l)
                {
                    const double d = dry[i][l], w = wet[i][l], o = out[i][l];
                    sdd += d * d, sww += w * w, sdw += d * w, sod += o * d, sow += o * w;
                }
            const double det = sdd * sww - sdw * sdw;
            const double dryShare = (sod * sww - sow * sdw) / det;
            const double wetShare = (sow * sdd - sod * sdw) / det;
            const double cc = std::pow(c.base, 1.0 - blend) / (c.base - 1.0);
            EXPECT_NEAR(wetShare, c.base / (c.base - 1.0) - cc, 2e-4) << "blend " << blend;
            EXPECT_NEAR(dryShare, cc - 1.0 / (c.base - 1.0), 2e-4) << "blend " << blend;
            if (blend == 0.5f)
            {
                EXPECT_NEAR(wetShare, c.quotedWetAtHalf, 2e-4);
                EXPECT_NEAR(dryShare, 1.0f - c.quotedWetAtHalf, 2e-4);
            }
        }
    }
}

TEST(CompressorMix, WN260BlendZeroIsTheDcFreeInputTimesGain)
{
    test::ScopedNoDenormals nd;
    Pedal p(StompBoxConst::kWN260);
    p.activate({ { 0, 0.5f }, { 1, 1.0f }, { 2, 0.0f } }, 256);
    // A loud input: the compressor works hard, but nothing of it reaches the
    // output at Blend 0.
    const auto in = noise(4096, 0.5f);
    const auto out = p.run(in, 256);
    DcBlocker dc;
    dc.Design(22.0, kRate);
    const float a = std::pow(10.0f, 1.225f - 0.625f);
    EXPECT_GT(p.model->GetStatus(0), 10.0f);
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        const auto x = dc.Process(in[i]);
        ASSERT_NEAR(out[i][0], x[0] * a, 1e-3f * std::fabs(x[0] * a) + 1e-6f);
    }
}

// WN260 runs its gain computer in passes with the states in registers; it
// gives the bits of the shared gain computer's frame loops: knobs moving and
// at rest, quiet and loud input, one, two and no channels, blocks of one frame.
TEST(CompressorMix, WN260PassesGiveTheSharedGainComputersBits)
{
    test::ScopedNoDenormals nd;
    Pedal fast(StompBoxConst::kWN260), reference(StompBoxConst::kWN260);
    static_cast<WN260&>(*reference.model).SetReferencePath(true);
    fast.activate({}, 1024);
    reference.activate({}, 1024);
    struct Step
    {
        unsigned n, channels;
        float level;
        std::vector<std::pair<unsigned, float>> knobs;
    };
    const std::vector<Step> steps = {
        { 1024, 2, 0.05f, {} },
        { 1024, 2, 0.8f, { { 0, 0.9f }, { 1, 0.7f }, { 2, 0.4f } } },
        { 1024, 1, 0.8f, {} },
        { 1, 1, 0.3f, {} },
        { 1, 2, 0.3f, { { 2, 1.0f } } },
        { 700, 0, 0.3f, {} },
        { 1024, 1, 1e-4f, { { 0, 0.1f } } },
        { 1024, 2, 0.5f, {} },
    };
    std::size_t t = 0;
    for (std::size_t s = 0; s < steps.size(); ++s)
    {
        const Step& step = steps[s];
        for (const auto& [index, value] : step.knobs)
            for (Pedal* p : { &fast, &reference })
            {
                p->params[p->model->GetParamBegin() + index] = value;
                p->model->SetParameter(index, value);
            }
        FrameBuffer in(step.n), out(step.n), expected(step.n);
        for (std::size_t i = 0; i < step.n; ++i, ++t)
            in[i] = float32x2_k(step.level * float(std::sin(0.013 * double(t)) * (1.0 + std::sin(1e-4 * double(t)))),
                                step.level * float(std::sin(0.021 * double(t))));
        fast.model->Process(in.data(), in.data(), out.data(), step.n, step.channels);
        reference.model->Process(in.data(), in.data(), expected.data(), step.n, step.channels);
        for (std::size_t i = 0; i < step.n; ++i)
        {
            ASSERT_EQ(out[i][0], expected[i][0]) << "step " << s << " frame " << i;
            ASSERT_EQ(out[i][1], expected[i][1]) << "step " << s << " frame " << i;
        }
        ASSERT_EQ(fast.model->GetStatus(0), reference.model->GetStatus(0)) << "step " << s;
        ASSERT_EQ(fast.model->GetStatus(1), reference.model->GetStatus(1)) << "step " << s;
    }
}

TEST(Dualvane, SideChainSourcesTheEnvelopeButNeverTheSignal)
{
    test::ScopedNoDenormals nd;
    const auto music = noise(48000, 0.05f, 3);
    const auto silent = test::makeFrames(48000);
    const auto loud = steady(48000, 1.0f, 1.0f);

    // Side Chain on, own input silent: silence whatever the side input does.
    Pedal p(StompBoxConst::kDualvane);
    p.activate({ { 4, 1.0f } }, 256);
    for (const auto& f : p.run(silent, 256, &loud))
    {
        ASSERT_EQ(f[0], 0.0f);
        ASSERT_EQ(f[1], 0.0f);
    }

    auto render = [&](float sideChain, const FrameBuffer& side) {
        Pedal q(StompBoxConst::kDualvane);
        q.activate({ { 0, 1.0f }, { 4, sideChain } }, 256);
        return q.run(music, 256, &side);
    };
    auto energyDiff = [](const FrameBuffer& a, const FrameBuffer& b) {
        double e = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            e += std::pow(double(a[i][0]) - b[i][0], 2.0);
        return e;
    };
    // Off: the side input is ignored.
    EXPECT_EQ(energyDiff(render(0.0f, silent), render(0.0f, loud)), 0.0);
    // On: a loud side input opens the filters, a silent one keeps them shut.
    const auto shut = render(1.0f, silent);
    const auto open = render(1.0f, loud);
    EXPECT_GT(energyDiff(shut, open), 1e-3 * energyDiff(shut, test::makeFrames(shut.size())));
    // The switch rounds to the nearest integer: 0.4 is off, 0.6 is on.
    EXPECT_EQ(energyDiff(render(0.4f, loud), render(0.0f, loud)), 0.0);
    EXPECT_EQ(energyDiff(render(0.6f, loud), open), 0.0);
}

TEST(Dualvane, OutputStaysWithinTheClipper)
{
    test::ScopedNoDenormals nd;
    Pedal p(StompBoxConst::kDualvane);
    p.activate({ { 0, 0.5f }, { 1, 1.0f } }, 256);
    const auto out = p.run(noise(96000, 3.0f), 256);
    float peak = 0.0f;
    for (const auto& f : out)
        peak = std::max({ peak, std::fabs(f[0]), std::fabs(f[1]) });
    EXPECT_LE(peak, 4.5f);
    EXPECT_GT(peak, 1.0f);
}

TEST(Dualvane, ThresholdAndVelocityLaws)
{
    // Detector gain of the Threshold knob.
    const std::pair<float, float> threshold[] = { { 0.0f, -1.8181818f }, { 0.15f, -2.2631579f }, { 1.0f, -30.0f } };
    for (const auto& [t, gain] : threshold)
        EXPECT_NEAR(DualvaneSpace::detectorGain(t), gain, 1e-5f) << t;

    // Velocity: the lag's series resistance runs from 110k at 0 to 10k at 1.
    // The trapezoidal stage (admittance c = C fs, v = (R s + u) / (c R + 1))
    // settles with a time constant of R C / 2 with C = 4 uF: 220 ms at 0 and
    // 20 ms at 1 (step to 1 - 1/e).
    const std::pair<float, double> velocity[] = { { 0.0f, 0.220 }, { 0.5f, 0.120 }, { 1.0f, 0.020 } };
    for (const auto& [v, tau] : velocity)
    {
        DualvaneSpace::RcStage lag;
        lag.Prepare(kRate, 4e-6f);
        lag.Clear();
        const float r = DualvaneSpace::velocityResistance(v);
        int frames = 0;
        while (lag.Process(float32x2_k(1.0f), r)[0] < 1.0f - std::exp(-1.0f))
            ++frames;
        EXPECT_NEAR(frames / double(kRate), tau, tau * 0.002) << v;
    }

    // The filters' resistances over the envelope range.
    EXPECT_NEAR(DualvaneSpace::upResistance(0.0f), 4888.0f, 1.0f);
    EXPECT_NEAR(DualvaneSpace::upResistance(1.0f), 15.0f, 0.05f);
    EXPECT_NEAR(DualvaneSpace::downResistance(0.0f), 15.0f, 0.05f);
    EXPECT_NEAR(DualvaneSpace::downResistance(1.0f), 843.0f, 1.0f);

    // The pedal's four-lane form of both laws (up in lanes 0-1, down in 2-3)
    // gives the scalar laws' bits, envelope values beyond 0..1 included.
    for (float v = -0.25f; v <= 1.25f; v += 0.0137f)
    {
        const lanes::F2 x = DualvaneSpace::resistanceExponents(lanes::fromQuad(v, -v, v, 0.5f * v));
        alignas(16) float e[4];
        _mm_store_ps(e, x.v);
        for (float& p : e)
            p = std::exp2(p);
        alignas(16) float g[4];
        _mm_store_ps(g, DualvaneSpace::conductancesFromPowers(lanes::F2(_mm_load_ps(e))).v);
        EXPECT_EQ(g[0], 1.0f / DualvaneSpace::upResistance(v)) << v;
        EXPECT_EQ(g[1], 1.0f / DualvaneSpace::upResistance(-v)) << v;
        EXPECT_EQ(g[2], 1.0f / DualvaneSpace::downResistance(v)) << v;
        EXPECT_EQ(g[3], 1.0f / DualvaneSpace::downResistance(0.5f * v)) << v;
    }
}

TEST(Dualvane, ClipperStaysWithinItsLevelAndHoldsAConstantInput)
{
    DualvaneSpace::Clipper clip;
    // Constant input: the fallback branch gives the clamped value itself.
    for (const float level : { 0.3f, -2.0f, 5.0f, -7.0f })
    {
        clip.Clear();
        clip.Process(float32x2_k(level));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(clip.Process(float32x2_k(level))[0], std::clamp(level, -4.5f, 4.5f)) << level;
    }

    // Small steps near and beyond the clip level: the divided difference of
    // the antiderivative, formed in single precision, would leave +-4.5 here.
    clip.Clear();
    float worst = 0.0f;
    float y = 4.3f;
    clip.Process(float32x2_k(y, -y));
    for (int i = 0; y < 4.7f; ++i)
    {
        const float last = y;
        for (int k = 0; k < 3 + i % 10; ++k) // steps of 1.4e-6 to 4.8e-6
            y = std::nextafter(y, 10.0f);
        const float32x2_k out = clip.Process(float32x2_k(y, -y));
        worst = std::max({ worst, std::fabs(out[0]), std::fabs(out[1]) });
        // Inside the level the output is the mean of this and the last input.
        if (y < 4.49f)
        {
            ASSERT_NEAR(out[0], 0.5f * (y + last), 1e-6f);
        }
    }
    EXPECT_GT(y, 4.5f);
    EXPECT_LE(worst, 4.5f);

    // Large swings: the average of the clip over the step, never beyond it.
    clip.Clear();
    const float swing[] = { 10.0f, -10.0f, 1.0f, 4.5f, -4.5f, 100.0f, 0.0f };
    for (const float v : swing)
    {
        const float out = clip.Process(float32x2_k(v))[0];
        EXPECT_LE(std::fabs(out), 4.5f) << v;
    }
    // From 0 to 9: the clip follows v up to 4.5 and stays there, so its mean
    // over the step is (4.5^2/2 + 4.5 * 4.5) / 9 = 3.375.
    clip.Clear();
    clip.Process(float32x2_k(0.0f));
    EXPECT_NEAR(clip.Process(float32x2_k(9.0f))[0], 3.375f, 1e-6f);
}
