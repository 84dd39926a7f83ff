#include "amps/tone/Baxandall.h"
#include "dsp/DspTestSupport.h"
#include "amps/tone/MasterVolume.h"
#include "amps/tone/MidEq.h"
#include "amps/qv/QVPreamp.h"
#include "amps/ravelin/Ravelin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace plumo;

namespace {

using RZMid = MidEq<float32x2_k, RZSpace::MidParts, true>;
using QVStack = Baxandall<float32x2_k, QVSpace::ToneStackParts>;
using Volume = MasterVolume<float32x2_k>;

void prepare(RZMid& s) { s.SetSampleRate(96000.0f); }
void prepare(QVStack& s) { s.SetSampleRate(96000.0f); }
void prepare(Volume& s) { s.K = 2e-10f * 96000.0f; }

// Coefficients of a section, for comparing two instances.
std::vector<float> coefficients(const RZMid& s) { return { s.ax, s.a1, s.a2, s.bx, s.by, s.b2 }; }
std::vector<float> coefficients(const QVStack& s)
{
    return { s.c0, s.c1, s.c2, s.c3, s.e, s.d0, s.d1, s.d2, s.d3, s.f1, s.f2, s.f3 };
}
std::vector<float> coefficients(const Volume& s) { return { s.g0, s.g1 }; }

// Runs one block of the given length and returns how often the coefficient
// function ran during it.
template <typename Section>
int callbacksInBlock(Section& s, int& counter, unsigned n)
{
    FrameBuffer buf = test::makeFrames(n, 0.1f, -0.1f);
    const int before = counter;
    s.Process(buf.data(), n);
    return counter - before;
}

// A pot moved in blocks of 512: the coefficient function runs on every frame
// of the block in which the ramp moves, once more on the next block's first
// frame, then not at all; afterwards the coefficients are those of the target.
// A pot moved and moved back between two blocks costs nothing.
template <typename Section>
void checkPotMove(const std::function<void(Section&, float)>& setPot, float from, float to)
{
    test::ScopedNoDenormals nd;
    Section s;
    prepare(s);
    setPot(s, from);
    s.Snap();
    int counter = 0;
    auto inner = s.pots.onChange;
    s.pots.onChange = [&counter, inner](const auto& v) { ++counter; inner(v); };

    EXPECT_EQ(callbacksInBlock(s, counter, 512), 0);
    setPot(s, to);
    EXPECT_EQ(callbacksInBlock(s, counter, 512), 512);
    EXPECT_EQ(callbacksInBlock(s, counter, 512), 1);
    EXPECT_EQ(callbacksInBlock(s, counter, 512), 0);
    EXPECT_EQ(callbacksInBlock(s, counter, 512), 0);

    Section reference;
    prepare(reference);
    setPot(reference, to);
    reference.Snap();
    EXPECT_EQ(coefficients(s), coefficients(reference));

    setPot(s, from);
    setPot(s, to);
    EXPECT_EQ(callbacksInBlock(s, counter, 512), 0);
}

} // namespace

TEST(ToneSections, CoefficientsFollowAMovingPotEveryFrameOnceMoreThenStop)
{
    checkPotMove<RZMid>([](RZMid& s, float v) { s.levelTarget = v; }, 0.0f, 1.0f);
    checkPotMove<RZMid>([](RZMid& s, float v) { s.freqTarget = v; }, 1.0f, 0.25f);
    checkPotMove<QVStack>([](QVStack& s, float v) { s.trebleTarget = v; }, 0.5f, 0.0f);
    checkPotMove<QVStack>([](QVStack& s, float v) { s.bassTarget = v; }, 0.1f, 0.9f);
    checkPotMove<Volume>([](Volume& s, float v) { s.target = v; }, 0.5f, 1.0f);
}

TEST(ToneSections, MidOutputStopsExactlyAtTheRails)
{
    RZMid mid;
    prepare(mid);
    mid.levelTarget = 1.0f; // full boost
    mid.Snap();
    mid.ClearState();
    FrameBuffer buf(4800);
    for (std::size_t i = 0; i < buf.size(); ++i)
    {
        const float x = 100.0f * static_cast<float>(std::sin(2.0 * M_PI * 250.0 * (double(i) + 0.5) / 96000.0));
        buf[i] = float32x2_k(x, -x);
    }
    mid.Process(buf.data(), buf.size());
    int atRails = 0;
    for (const auto& f : buf)
    {
        EXPECT_LE(std::fabs(f[0]), 15.0f);
        EXPECT_EQ(f[1], -f[0]);
        atRails += std::fabs(f[0]) == 15.0f;
    }
    EXPECT_GT(atRails, 2400);
}
