// Responses of the envelope filter's two resonant low-passes, and of the
// whole pedal at rest and fully open.
//
// 1. Each filter stage at 96 kHz with the conductance its resistance law
//    gives for a settled envelope E (0, 0.5, 1): the impulse response from
//    the input voltage x (fed as the current 5e-6 x) to the stage output,
//    65536 frames, written to <folder>/dualvane_<up|down>_<E>.f64.
// 2. The whole pedal, Blend 1 (up filter only), fed with quiet white noise on
//    its own input while Side Chain is on: with a silent side input (E = 0)
//    and with a full-scale side input (E driven to 1). Writes the input noise
//    and both outputs after 3 s of settling: <folder>/dualvane_pedal.f32
//    (three interleaved columns: input, output at E = 0, output at E = 1).

#include "PedalRig.h"
#include "pedals/dualvane/Dualvane.h"
#include "pedals/dualvane/DualvaneFilterStage.h"
#include "pedals/dualvane/DualvaneLaws.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace plumo;
using acceptance::PedalRig;

namespace {

constexpr float kRate = 96000.0f;

template <typename T>
void write(const std::string& path, const std::vector<T>& data)
{
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data.data(), sizeof(T), data.size(), f);
        std::fclose(f);
    }
}

void stageResponses(const std::string& folder)
{
    const char* envNames[] = { "0", "0.5", "1" };
    const float envs[] = { 0.0f, 0.5f, 1.0f };
    for (int up = 0; up < 2; ++up)
        for (int e = 0; e < 3; ++e)
        {
            DualvaneSpace::FilterStage stage;
            stage.Prepare(kRate);
            stage.Clear();
            const float r = up ? DualvaneSpace::upResistance(envs[e]) : DualvaneSpace::downResistance(envs[e]);
            const float32x2_k g(1.0f / r);
            std::vector<double> response(65536);
            for (std::size_t i = 0; i < response.size(); ++i)
            {
                const float x = i == 0 ? 1.0f : 0.0f;
                response[i] = stage.Process(float32x2_k(5e-6f * x), g)[0];
            }
            write(folder + "/dualvane_" + (up ? "up_" : "down_") + envNames[e] + ".f64", response);
            std::printf("stage %s %s R=%.3f\n", up ? "up" : "down", envNames[e], r);
        }
}

void pedalResponses(const std::string& folder)
{
    const unsigned settle = 3 * 96000, keep = 8 * 65536;
    std::mt19937 rng(1234);
    std::normal_distribution<float> noise(0.0f, 0.003f);
    std::vector<float> columns(3 * keep);
    for (int open = 0; open < 2; ++open)
    {
        PedalRig<Dualvane> rig(StompBoxConst::kDualvane);
        rig.activate({ { 0, 1.0f }, { 1, 0.15f }, { 2, 0.5f }, { 3, 0.5f }, { 4, 1.0f } }, kRate, 256);
        rng.seed(1234);
        FrameBuffer in(256), side(256), out(256);
        unsigned frame = 0;
        while (frame < settle + keep)
        {
            for (unsigned i = 0; i < 256; ++i)
            {
                in[i] = float32x2_k(noise(rng));
                const float s = open ? (((frame + i) & 1) ? -1.0f : 1.0f) : 0.0f;
                side[i] = float32x2_k(s);
            }
            rig.model.Process(in.data(), side.data(), out.data(), 256, 2);
            for (unsigned i = 0; i < 256; ++i, ++frame)
                if (frame >= settle)
                {
                    const unsigned k = frame - settle;
                    columns[3 * k] = in[i][0];
                    columns[3 * k + 1 + open] = out[i][0];
                }
        }
    }
    write(folder + "/dualvane_pedal.f32", columns);
    std::printf("pedal %u frames\n", keep);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    stageResponses(folder);
    pedalResponses(folder);
    return 0;
}
