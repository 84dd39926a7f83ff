/*
 * Times the two octave pedals and, on its own, the pitch shifter that belongs to the deluxe one.
 * The pedals go through runModel, which takes the knob values as a list; the shifter has a
 * different interface on plain float samples and is set up by hand. All of them are fed the same
 * synthetic bass note.
 */
#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "pedals/subtavo/Subtavo.h"
#include "pedals/subtavo_deluxe/SubtavoDeluxe.h"
#include "pedals/subtavo_deluxe/PitchShifter.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace plumo;

namespace {

constexpr unsigned kBlock = 256;
constexpr float kRate = 96000.0f;

// A bass note with a few harmonics, so that the divider and every band work.
FrameBuffer bassNote()
{
    FrameBuffer in(kBlock);
    for (unsigned i = 0; i < kBlock; ++i)
    {
        const double t = i / double(kRate);
        // The harmonics at 55, 110 and 165 Hz have amplitudes that add up to 0.6, so the sum stays
        // below full scale.
        const float x = static_cast<float>(0.4 * std::sin(2 * M_PI * 55.0 * t) + 0.15 * std::sin(2 * M_PI * 110.0 * t) +
                                           0.05 * std::sin(2 * M_PI * 165.0 * t));
        // The second lane is slightly quieter, so the two lanes are not identical.
        in[i] = float32x2_k(x, 0.9f * x);
    }
    return in;
}

template <typename Model>
void runModel(benchmark::State& state, const std::vector<float>& knobs)
{
    bench::NoDenormals nd;
    // A writable copy, because the model takes a pointer to its parameters and knobs is const. It
    // is declared before the model and so outlives it.
    std::vector<float> params(knobs);
    auto model = std::make_unique<Model>(params.data());
    model->PrepareToPlay(kRate, kBlock);
    for (unsigned i = 0; i < knobs.size(); ++i)
        model->SetParameter(i, knobs[i]);
    model->MemoryClear();
    FrameBuffer in = bassNote(), out(kBlock);
    for (auto _ : state)
    {
        model->Process(in.data(), in.data(), out.data(), kBlock, 2);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, kBlock, kRate);
}

} // namespace

static void BM_Subtavo(benchmark::State& state) { runModel<Subtavo>(state, { 0.5f, 0.5f, 0.5f, 0.5f }); }
BENCHMARK(BM_Subtavo);

static void BM_SubtavoDeluxe(benchmark::State& state)
{
    // Nine values, one per knob in index order; the list's length decides how many SetParameter
    // calls runModel makes.
    runModel<SubtavoDeluxe>(state, { 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f });
}
BENCHMARK(BM_SubtavoDeluxe);

// One lane of the octave-up voice alone.
static void BM_PitchShifter(benchmark::State& state)
{
    bench::NoDenormals nd;
    SubtavoDlxSpace::PitchShifter shifter;
    shifter.SetRateSettings(kRate, std::tan(62.831856f / kRate), 2.5f, 0.008f, 0.0005f);
    shifter.SetParameter(8, 0.5f);
    shifter.MemoryClear();
    const FrameBuffer note = bassNote();
    std::vector<float> in(kBlock), out(kBlock);
    // Lane 0 is the note at its full level, unpacked into single floats.
    for (unsigned i = 0; i < kBlock; ++i)
        in[i] = note[i][0];
    for (auto _ : state)
    {
        shifter.Process(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, kBlock, kRate);
}
BENCHMARK(BM_PitchShifter);
