/*
 * Checks a voice built from a bank of band filters, from the cosine lookup through single bands to
 * whole renders. Bands are fed directly at 24000 samples per second or reached through a shifter
 * running at 96000, and the tests read lock state such as lockCount and activePeriod after the
 * audio has passed. Two tests run the same input through two implementations and demand identical
 * bits, so a change to the arithmetic order in one path shows up there. Random inputs use fixed
 * seeds, which makes a failure repeatable.
 */
#include "dsp/DspTestSupport.h"
#include "pedals/subtavo_deluxe/FilterChannel.h"
#include "pedals/subtavo_deluxe/PitchShiftConst.h"
#include "pedals/subtavo_deluxe/PitchShifter.h"
#include "data/FilterBankCoefficients24.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using namespace plumo;
using namespace plumo::SubtavoDlxSpace;

namespace {

constexpr double kFs = 96000.0;

// Sets the rates before the knobs and clears last, so a test starts from empty filter and lock
// state with its settings already in place. Parameters 6, 7 and 8 are the Up switch, level and
// filter.
std::unique_ptr<PitchShifter> makeShifter(float upOn, float upLevel, float upFilter)
{
    auto s = std::make_unique<PitchShifter>();
    s->SetRateSettings(kFs, std::tan(62.831856f / 96000.0f), 2.5f, 0.008f, 0.0005f);
    s->SetParameter(6, upOn);
    s->SetParameter(7, upLevel);
    s->SetParameter(8, upFilter);
    s->MemoryClear();
    return s;
}

// Renders a sine in blocks of 256 and returns the output.
std::vector<float> renderSine(PitchShifter& s, double hz, float amplitude, unsigned frames)
{
    std::vector<float> buf(frames);
    for (unsigned i = 0; i < frames; ++i)
        buf[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kFs));
    // Input and output are the same buffer, so this also exercises in-place processing. The last
    // block may be short: 48000 frames make 187 blocks of 256 and one of 128.
    for (unsigned start = 0; start < frames; start += 256)
        s.Process(&buf[start], &buf[start], std::min(256u, frames - start));
    return buf;
}

// RMS of x from index from to the end, used to leave out the onset. from must be below x.size(),
// since the mean divides by the difference.
double rms(const std::vector<float>& x, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(x.size() - from));
}

} // namespace

TEST(PitchShifter, CosineTableAndLookup)
{
    using namespace PitchShiftConst;
    EXPECT_EQ(CosTable[0], 1.0f);
    EXPECT_EQ(CosTable[4095], 1.0f);
    struct Case { std::uint32_t phase; float value; };
    // The phase is a 32-bit fraction of a cycle: 1u << 30 is a quarter, 1u << 31 a half, and
    // 3221225473 is three quarters plus one. One table interval is 2π/4095, about 0.0015, which
    // near the zero crossings is also the largest change in value between neighbours, so 2e-3
    // allows an error of one entry.
    for (const Case c : { Case{ 0u, 1.0f }, Case{ 1u << 30, 0.0f }, Case{ 1u << 31, -1.0f },
                          Case{ 3221225473u, 0.0f }, Case{ 0xFFFFFFFFu, 1.0f } })
        EXPECT_NEAR(CosLookup(c.phase), c.value, 2e-3f) << c.phase; // a cycle of 4095 intervals
}

TEST(PitchShifter, UnlockedBandPassesItsQuadratureCopy)
{
    // With the oscillator at phase 0 a band returns about its all-pass output.
    FilterChannel band;
    // The table holds six coefficients per band, so 6 * 10 is the start of band 10.
    band.Init(&FilterBankCoefficients24[6 * 10], -0.8992046f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    for (int i = 0; i < 200; ++i)
    {
        const float y = band.ProcessSample(dist(rng));
        // The comparison below holds only while the band is unlocked, which a zero activePeriod
        // marks; a lock on the noise would end the test here.
        ASSERT_EQ(band.activePeriod, 0.0f);
        // The allowance grows with allpassIn, the other signal of the pair, because a small lookup
        // error lets a little of it through. The 1e-9 keeps the bound above zero when that signal
        // is near zero.
        EXPECT_NEAR(y, band.allpassOut, 2e-3f * std::fabs(band.allpassIn) + 1e-9f);
    }
}

TEST(PitchShifter, BandsAround220HzLockToTheirPeriod)
{
    auto s = makeShifter(1.0f, 0.5f, 1.0f);
    // The audio is discarded; half a second of it is about 110 periods of 220 Hz, ample for the
    // bands to settle.
    renderSine(*s, 220.0, 0.3f, 48000);
    for (unsigned b : { 5u, 6u, 7u })
    {
        const FilterChannel& band = s->GetBand(b);
        // A period of 24000 / 220 = 109.09 bank samples is under 300, so the lock needs three
        // crossings. The count is still 3 after many more periods, so it does not keep growing.
        EXPECT_EQ(band.lockCount, 3) << "band " << b;
        EXPECT_NEAR(band.activePeriod, 24000.0 / 220.0, 0.5) << "band " << b;
    }
}

TEST(PitchShifter, LowBandsLockOneCrossingSooner)
{
    // A band locks on its third consistent crossing, or its second when the
    // period exceeds 300 bank samples (below 80 Hz). After a clear the onset
    // crossing and the first full period only seed the period.
    struct Case { unsigned band; double hz; int crossingsToLock; };
    // The periods are about 391, 108 and 17 bank samples. Only the first exceeds 300, hence 2 + 2
    // crossings there and 2 + 3 for the others.
    for (const Case c : { Case{ 0, 61.37, 2 + 2 }, Case{ 6, 222.39, 2 + 3 }, Case{ 20, 1416.06, 2 + 3 } })
    {
        FilterChannel band;
        band.Init(&FilterBankCoefficients24[6 * c.band], 0.0f);
        int crossings = 0;
        // Stops on the sample that locks, so crossings holds the count at that moment. The limit
        // of one second keeps a band that does not lock from looping on.
        for (int i = 0; i < 24000 && band.activePeriod == 0.0f; ++i)
        {
            band.ProcessSample(static_cast<float>(std::sin(2.0 * M_PI * c.hz * i / 24000.0)));
            // A zero here right after the call means this very sample was taken as a crossing.
            if (band.sinceCrossing == 0)
                ++crossings;
        }
        EXPECT_EQ(crossings, c.crossingsToLock) << "band " << c.band;
        EXPECT_NEAR(band.activePeriod, 24000.0 / c.hz, 0.02 * 24000.0 / c.hz) << "band " << c.band;
    }
}

TEST(PitchShifter, KnobLaws)
{
    struct Case { float filter; float hz; float level; float gain; };
    // Up Filter 0 follows its law (1200 Hz); Up Level 1 gives 4.974.
    for (const Case c : { Case{ 0.0f, 1200.0f, 0.0f, 0.0f }, Case{ 1.0f, 12000.0f, 1.0f, 4.9738607f } })
    {
        auto s = makeShifter(1.0f, c.level, c.filter);
        // No audio has been processed yet, so these are the values the knobs set directly, not the
        // result of a ramp.
        EXPECT_NEAR(s->GetFilterHz(), c.hz, 0.01f);
        EXPECT_NEAR(s->GetLevelTarget(), c.gain, 1e-5f);
    }
}

TEST(PitchShifter, OffOrZeroLevelIsSilent)
{
    // First the switch off at full level, then the switch on at level zero. Either must give exact
    // zeros from the first frame.
    for (auto settings : { std::pair{ 0.0f, 1.0f }, std::pair{ 1.0f, 0.0f } })
    {
        auto s = makeShifter(settings.first, settings.second, 1.0f);
        for (float y : renderSine(*s, 220.0, 0.3f, 9600))
            ASSERT_EQ(y, 0.0f);
    }
}

TEST(PitchShifter, QuietInputIsAttenuatedByTheEnvelope)
{
    // Peaks of 1/40.96 or more give full gain; below that the gain follows the
    // peak, so a tenfold quieter tone below the knee comes out about 24 times quieter.
    auto loud = makeShifter(1.0f, 0.5f, 1.0f);
    auto quiet = makeShifter(1.0f, 0.5f, 1.0f);
    const auto a = renderSine(*loud, 220.0, 0.1f, 96000);
    const auto b = renderSine(*quiet, 220.0, 0.01f, 96000);
    // The second half alone is compared, after the bands have locked and the ramps have settled.
    const double ratio = rms(b, 48000) / rms(a, 48000);
    // The 0.1 peak is above the knee of about 0.0244 and gets full gain, while 0.01 gets 0.01 *
    // 40.96 = 0.4096. With the input itself ten times smaller the ratio is 0.04096, allowed 15 %
    // either way.
    EXPECT_NEAR(ratio, 0.1 * 0.4096, 0.1 * 0.4096 * 0.15);
}

TEST(PitchShifter, ProcessingAllocatesNothingAndRecoversFromNaN)
{
    auto s = makeShifter(1.0f, 0.5f, 0.5f);
    std::vector<float> buf(256, NAN);
    {
        // The buffer and the shifter are built before the check starts, so their own allocations
        // are not counted.
        test::ScopedAllocationCheck check;
        s->Process(buf.data(), buf.data(), 256);
        s->SetParameter(8, 0.2f);
        s->MemoryClear();
        EXPECT_EQ(check.count(), 0u);
    }
    std::fill(buf.begin(), buf.end(), 0.0f);
    // A NaN left in any state that feeds the output would turn these zeros into NaN, which
    // compares unequal to 0.
    s->Process(buf.data(), buf.data(), 256);
    for (float y : buf)
        ASSERT_EQ(y, 0.0f);
}

TEST(PitchShifter, VectorBankEqualsTheBandByBandLoopBitForBit)
{
    // A sweep over the bank's range with noise on top locks, unlocks and
    // relocks bands in every group of eight; then a burst with a NaN.
    auto vector = makeShifter(1.0f, 0.7f, 0.6f);
    auto reference = makeShifter(1.0f, 0.7f, 0.6f);
    reference->SetReferencePath(true);
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    std::vector<float> x(96000 * 2);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // hz multiplies the running time as well, so the tone heard rises twice as fast as hz
        // does: from 40 Hz to about 5040 Hz at the end.
        const double hz = 40.0 + 2500.0 * double(i) / double(x.size());
        x[i] = float(0.4 * std::sin(2.0 * M_PI * hz * double(i) / kFs)) + (i > 100000 ? noise(rng) : 0.0f);
    }
    x[150000] = NAN;
    std::vector<float> a(x.size()), b(x.size());
    for (std::size_t start = 0; start < x.size(); start += 256)
    {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(256, x.size() - start));
        vector->Process(&x[start], &a[start], n);
        reference->Process(&x[start], &b[start], n);
        // Block 547 comes well before the NaN at frame 150000. The states are compared while
        // finite, because ASSERT_EQ would reject two equal NaNs.
        if (start == 140032)
            for (unsigned band = 0; band < PitchShifter::kBands; ++band)
            {
                const auto v = vector->GetBand(band), r = reference->GetBand(band);
                ASSERT_EQ(v.phase, r.phase) << band;
                ASSERT_EQ(v.lockCount, r.lockCount) << band;
                ASSERT_EQ(v.activePeriod, r.activePeriod) << band;
            }
    }
    // Comparing bytes accepts matching NaNs and tells -0 from +0, neither of which == would do.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(std::memcmp(&a[i], &b[i], sizeof(float)) == 0) << i << ": " << a[i] << " vs " << b[i];
    int locked = 0;
    for (unsigned band = 0; band < PitchShifter::kBands; ++band)
        locked += reference->GetBand(band).activePeriod != 0.0f;
    EXPECT_GT(locked, 20); // the sweep reached most bands
}

TEST(PitchShifter, PairEqualsTwoSingleVoicesBitForBit)
{
    // Different settings per lane and knob moves mid-run, so each lane's
    // ramps and filters must stay its own.
    auto pairA = makeShifter(1.0f, 0.7f, 0.2f), pairB = makeShifter(1.0f, 0.4f, 0.9f);
    auto soloA = makeShifter(1.0f, 0.7f, 0.2f), soloB = makeShifter(1.0f, 0.4f, 0.9f);
    std::vector<float> xa(48000), xb(48000);
    for (std::size_t i = 0; i < xa.size(); ++i)
    {
        xa[i] = float(0.5 * std::sin(2.0 * M_PI * 110.0 * double(i) / kFs));
        xb[i] = float(0.3 * std::sin(2.0 * M_PI * 330.0 * double(i) / kFs));
    }
    std::vector<float> pa(xa.size()), pb(xa.size()), sa(xa.size()), sb(xa.size());
    for (std::size_t start = 0, k = 0; start < xa.size(); start += 200, ++k)
    {
        // Block 40 starts at frame 8000. The knobs move on voice A in the pair and on its single
        // counterpart, so lane B must carry on unaffected by its neighbour's ramps.
        if (k == 40)
            for (auto* s : { pairA.get(), soloA.get() })
            {
                s->SetParameter(7, 0.1f);
                s->SetParameter(8, 0.8f);
            }
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(200, xa.size() - start));
        PitchShifter::ProcessPair(*pairA, *pairB, &xa[start], &xb[start], &pa[start], &pb[start], n);
        soloA->Process(&xa[start], &sa[start], n);
        soloB->Process(&xb[start], &sb[start], n);
    }
    for (std::size_t i = 0; i < xa.size(); ++i)
    {
        ASSERT_TRUE(std::memcmp(&pa[i], &sa[i], sizeof(float)) == 0) << i << ": " << pa[i] << " vs " << sa[i];
        ASSERT_TRUE(std::memcmp(&pb[i], &sb[i], sizeof(float)) == 0) << i << ": " << pb[i] << " vs " << sb[i];
    }
    // Without this, two silent renders would also pass the comparison.
    EXPECT_GT(rms(sa, 24000), 1e-3); // the voice is audible
}
