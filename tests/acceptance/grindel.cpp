// Renders the fuzz's tone network and the whole pedal for test_grindel.py.
// Usage: acc_grindel <output folder>

#include "RenderSupport.h"

#include "pedals/grindel/Grindel.h"

#include <array>

using namespace plumo;
using namespace plumo::acc;

// Renders the fuzz's tone network alone, as impulse responses at three settings, then the whole
// pedal on sine tones with Fuzz or Level stepped while the other knobs hold still. In the pedal's
// four knob values, Blend comes first, Level second and Fuzz last. The result of each render goes
// to its own named file in the folder given as the first argument.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    NoDenormals nd;

    for (float t : { 0.0f, 0.5f, 1.0f })
    {
        GrindelSpace::ToneNetwork s;
        s.Prepare(float(kRate));
        s.Update(t);
        s.Clear();
        std::vector<float> x = impulse(1.0, 1u << 17);
        std::vector<float> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = s.Process(float32x2_k(x[i]))[0];
        writeFloats(dir, "tone_" + fmt(t), y);
    }

    const std::size_t n = 3 * 96000;
    const std::vector<float> tone = sine(55.0, 0.3, n);
    for (float f : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        std::array<float, 4> stored{};
        Grindel p(stored.data());
        activate(p, stored.data(), { 1.0f, 0.5f, 0.5f, f });
        writeFloats(dir, "pedal_fuzz" + fmt(f), run(p, tone));
    }
    for (float l : { 0.25f, 0.5f, 1.0f })
    {
        // Declared before the pedal, which is built on a pointer to it, so the array outlives the
        // pedal.
        std::array<float, 4> stored{};
        Grindel p(stored.data());
        activate(p, stored.data(), { 1.0f, l, 0.5f, 0.5f });
        writeFloats(dir, "pedal_level" + fmt(l), run(p, tone));
    }
    {
        // Blend 0: the dry path alone, a 1 kHz tone.
        std::array<float, 4> stored{};
        Grindel p(stored.data());
        activate(p, stored.data(), { 0.0f, 0.5f, 0.5f, 1.0f });
        // The dry input is saved beside the output for comparison, so both sine calls must keep
        // the same arguments.
        writeFloats(dir, "blend0_in", sine(1000.0, 0.2, 96000 * 2));
        writeFloats(dir, "blend0_out", run(p, sine(1000.0, 0.2, 96000 * 2)));
    }
    {
        std::array<float, 4> stored{};
        Grindel p(stored.data());
        activate(p, stored.data(), { 1.0f, 1.0f, 0.5f, 1.0f });
        std::vector<float> x = sine(55.0, 0.5, n);
        // Keeps the first 96000 of 288000 samples and zeroes the remaining 192000, so the file
        // also holds what the pedal puts out once its input stops.
        std::fill(x.begin() + 96000, x.end(), 0.0f);
        writeFloats(dir, "pedal_then_silence", run(p, x));
        activate(p, stored.data(), { 1.0f, 0.5f, 0.5f, 1.0f });
        writeFloats(dir, "mono_in", tone);
        writeFloats(dir, "mono_lane1", run(p, tone, 1, 1));
    }
    return 0;
}
