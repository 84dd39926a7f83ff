// Renders the responses of the distortion pedal's sections and of the whole
// pedal for test_brashford.py. Usage: acc_brashford <output folder>

#include "RenderSupport.h"

#include "pedals/brashford/Brashford.h"

#include <array>
#include <cmath>

using namespace plumo;
using namespace plumo::acc;

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    NoDenormals nd;
    const std::size_t longN = 1u << 19;

    // Gain/shape stage, small impulse so the rails are never reached.
    for (float gain : { 0.0f, 0.5f, 1.0f })
        for (float shape : { 0.0f, 1.0f })
        {
            BrashfordSpace::GainShape g;
            g.Prepare(float(kRate));
            g.SetGainResistance(100000.0f * gain);
            g.SetShapeResistance(10000.0f - 10000.0f * shape);
            g.Clear();
            g.Snap();
            writeFloats(dir, "gainshape_g" + fmt(gain) + "_s" + fmt(shape), runSection(g, impulse(1e-5, longN)));
        }

    for (float m : { 0.25f, 0.5f, 1.0f })
    {
        BrashfordSpace::Master s;
        s.Prepare(float(kRate));
        s.SetTarget(m);
        s.Clear();
        s.Snap();
        writeFloats(dir, "master_m" + fmt(m), runSection(s, impulse(1.0, 1u << 16)));
    }

    {
        BrashfordSpace::OutputCoupling s;
        s.Prepare(float(kRate));
        s.Clear();
        writeFloats(dir, "coupling", runSection(s, impulse(1.0, longN)));
    }

    // Rail clipper on the inputs that carry a single-precision divided
    // difference past the rails.
    {
        BrashfordSpace::RailClipper c;
        c.Clear();
        std::vector<float> x = sine(41.0, 4.65, 96000);
        for (int i = 0; i < 96000; ++i)
            x.push_back(3.9f + 0.2f * float(i) / 96000.0f);
        for (int i = 0; i < 96000; ++i)
            x.push_back(-3.9f - 0.2f * float(i) / 96000.0f);
        // Steps of four units in the last place through the rail: differences
        // just above the 1e-6 threshold.
        float v = 4.49f;
        for (int i = 0; i < 20000; ++i)
        {
            x.push_back(v);
            for (int k = 0; k < 4; ++k)
                v = std::nextafter(v, 10.0f);
        }
        writeFloats(dir, "railclip_in", x);
        writeFloats(dir, "railclip_out", runSection(c, x));
    }

    // Whole pedal: 55 Hz at several Gain settings, Master settings, silence.
    const std::size_t n = 3 * 96000;
    const std::vector<float> tone = sine(55.0, 0.1, n);
    for (float gain : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        std::array<float, 4> stored{};
        Brashford p(stored.data());
        activate(p, stored.data(), { gain, 0.0f, 0.5f, 0.5f });
        writeFloats(dir, "pedal_gain" + fmt(gain), run(p, tone));
    }
    for (float m : { 0.25f, 0.5f, 1.0f })
    {
        std::array<float, 4> stored{};
        Brashford p(stored.data());
        activate(p, stored.data(), { 0.5f, 0.0f, 0.5f, m });
        writeFloats(dir, "pedal_master" + fmt(m), run(p, tone));
    }
    {
        std::array<float, 4> stored{};
        Brashford p(stored.data());
        activate(p, stored.data(), { 1.0f, 1.0f, 1.0f, 1.0f });
        std::vector<float> x = sine(55.0, 1.0, n);
        std::fill(x.begin() + 96000, x.end(), 0.0f);
        writeFloats(dir, "pedal_then_silence", run(p, x));
        // Full drive with a huge input: the output stays inside the rails.
        writeFloats(dir, "pedal_huge", run(p, sine(41.0, 20.0, 96000)));
    }
    return 0;
}
