// Renders the whole engine (default program, 96 kHz, blocks of 128) around the
// three network models. Usage:
//   acc_network_rig riff <in.f32> <out.f32>
//       the input through each amplifier (Ravelin, QV, WN380) at its default
//       knobs and the default cabinet, one series per amplifier;
//   acc_network_rig quiet <out.f32>
//       silence while a network model comes in or its knob moves, then a short
//       probe tone; one series per scenario.
// Writes lane 0 of the outputs one series after another and prints one
// manifest line per series: name frames.

#include "host/DspProcessor.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <xmmintrin.h>

using plumo::quillon_plugin::DspProcessor;

namespace {

constexpr unsigned kBlock = 128;
constexpr float kRate = 96000.0f;
std::FILE* gOut = nullptr;

struct Engine
{
    DspProcessor dsp;
    std::vector<float> in = std::vector<float>(kBlock), left = std::vector<float>(kBlock),
                       right = std::vector<float>(kBlock);

    Engine() { dsp.prepareToPlay(kRate, kBlock, 1, 2); }

    // Processes the input (silence past its end) for the given frames; a
    // callback runs before each block with the block's first frame.
    std::vector<float> run(const std::vector<float>& x, std::size_t frames,
                           const std::function<void(std::size_t)>& beforeBlock = {})
    {
        std::vector<float> y;
        for (std::size_t at = 0; at < frames; at += kBlock)
        {
            if (beforeBlock)
                beforeBlock(at);
            for (unsigned i = 0; i < kBlock; ++i)
                in[i] = at + i < x.size() ? x[at + i] : 0.0f;
            const float* ins[1] = { in.data() };
            float* outs[2] = { left.data(), right.data() };
            dsp.processReplacing(ins, outs, kBlock, 2);
            y.insert(y.end(), left.begin(), left.end());
        }
        return y;
    }
};

void write(const std::string& name, const std::vector<float>& v)
{
    std::fwrite(v.data(), sizeof(float), v.size(), gOut);
    std::printf("%s %zu\n", name.c_str(), v.size());
}

constexpr unsigned kSlot0 = DspProcessor::kFirstPedal;

// Half a second of silence to settle, the event, 1.5 s of silence, then a
// 0.2 s probe (110 Hz at 0.1) that shows the chain is running.
void quiet(const std::string& name, const std::function<void(DspProcessor&)>& setup,
           const std::function<void(DspProcessor&, std::size_t)>& event)
{
    Engine e;
    e.dsp.setProgramParameter(DspProcessor::kGateIntensity, 0.0f);
    setup(e.dsp);
    e.run({}, 48000);
    std::vector<float> probe(std::size_t(1.7 * kRate), 0.0f);
    for (std::size_t i = std::size_t(1.5 * kRate); i < probe.size(); ++i)
        probe[i] = 0.1f * static_cast<float>(std::sin(2.0 * M_PI * 110.0 * double(i) / kRate));
    write(name, e.run(probe, probe.size(), [&](std::size_t at) { event(e.dsp, at); }));
}

} // namespace

int main(int argc, char** argv)
{
    _mm_setcsr(_mm_getcsr() | 0x8040); // denormals off, as the processor runs
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "riff" && argc == 4)
    {
        std::FILE* f = std::fopen(argv[2], "rb");
        if (!f)
            return 1;
        std::vector<float> x;
        float v;
        while (std::fread(&v, sizeof v, 1, f) == 1)
            x.push_back(v);
        std::fclose(f);
        gOut = std::fopen(argv[3], "wb");
        if (!gOut)
            return 1;
        const char* names[] = { "ravelin", "qv", "wn380" };
        for (int type = 0; type < 3; ++type)
        {
            Engine e;
            e.dsp.setProgramParameter(DspProcessor::kGateIntensity, 0.0f);
            e.dsp.setProgramParameter(DspProcessor::kPreampType, float(type));
            e.run({}, 96000); // the amplifier change and its fade
            write(names[type], e.run(x, x.size()));
        }
        std::fclose(gOut);
        return 0;
    }
    if (mode == "quiet" && argc == 3)
    {
        gOut = std::fopen(argv[2], "wb");
        if (!gOut)
            return 1;
        const auto drivenQV = [](DspProcessor& d) {
            d.setProgramParameter(DspProcessor::kPreampType, 1.0f);
            d.setProgramParameter(2 + 3, 1.0f); // QV Gain
        };
        struct Pedal
        {
            const char* name;
            float type;
            unsigned knob; // slot index of Saturation / Fuzz
        };
        for (const Pedal& p : { Pedal{ "scorra", 1.0f, 3 }, Pedal{ "grindel", 5.0f, 21 } })
        {
            // Switched in: the type set and the pedal on at 0.1 s.
            quiet(std::string(p.name) + "_in", drivenQV, [&](DspProcessor& d, std::size_t at) {
                if (at == 9600)
                {
                    d.setProgramParameter(kSlot0 + 1, 1.0f);
                    d.setProgramParameter(kSlot0, p.type);
                }
            });
            // Knob swept 0 -> 1 -> 0 over a second with nothing playing.
            quiet(std::string(p.name) + "_sweep",
                  [&](DspProcessor& d) {
                      drivenQV(d);
                      d.setProgramParameter(kSlot0 + 1, 1.0f);
                      d.setProgramParameter(kSlot0, p.type);
                      d.setProgramParameter(kSlot0 + p.knob, 0.0f);
                  },
                  [&](DspProcessor& d, std::size_t at) {
                      if (at < 96000)
                      {
                          const float u = float(at) / 48000.0f;
                          d.setProgramParameter(kSlot0 + p.knob, u <= 1.0f ? u : 2.0f - u);
                      }
                  });
        }
        // The WN380 selected at 0.1 s, and its Gain swept afterwards.
        quiet("wn380_in", [](DspProcessor&) {},
              [](DspProcessor& d, std::size_t at) {
                  if (at == 9600)
                      d.setProgramParameter(DspProcessor::kPreampType, 2.0f);
                  if (at >= 48000 && at < 144000)
                      d.setProgramParameter(19 + 3, float(at - 48000) / 96000.0f);
              });
        std::fclose(gOut);
        return 0;
    }
    std::fprintf(stderr, "usage: %s riff <in.f32> <out.f32> | quiet <out.f32>\n", argv[0]);
    return 2;
}
