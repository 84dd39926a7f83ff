// Renders the overdrive's knob sections and the whole pedal for
// test_scorra.py. Usage: acc_scorra <output folder>

#include "RenderSupport.h"

#include "pedals/scorra/Scorra.h"

#include <array>

using namespace plumo;
using namespace plumo::acc;

namespace {

// Renders the overdrive's filter sections by themselves as impulse responses, then the whole pedal
// on 55 Hz tones. runScalar feeds a section one float at a time and takes it by reference, so its
// state carries from sample to sample. It resets nothing, which is why a new section is built for
// each response. The pedal renders instead go through activate, which takes the four knob values
// with Level first and Saturation second.
template <typename Section>
std::vector<float> runScalar(Section& s, const std::vector<float>& x)
{
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        y[i] = s.Process(x[i]);
    return y;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    NoDenormals nd;
    // The sections take the sample period, not the rate, and the ones with a knob get it before
    // Update.
    const float period = 1.0f / float(kRate);
    const std::size_t irN = 1u << 17;

    for (float c : { 0.0f, 0.5f, 1.0f })
    {
        ScorraSpace::ContourSection s;
        s.SetPeriod(period);
        s.Update(c);
        writeFloats(dir, "contour_" + fmt(c), runScalar(s, impulse(1.0, irN)));
    }
    for (float p : { 0.0f, 0.5f, 1.0f })
    {
        ScorraSpace::PresenceSection s;
        s.SetPeriod(period);
        s.Update(p);
        writeFloats(dir, "presence_" + fmt(p), runScalar(s, impulse(1.0, irN)));
    }
    for (float l : { 0.0f, 0.5f, 1.0f })
    {
        ScorraSpace::LevelSection s;
        s.SetPeriod(period);
        s.Update(l);
        // This response is 1048576 samples long, eight times the length used for the other
        // sections.
        writeFloats(dir, "level_" + fmt(l), runScalar(s, impulse(1.0, 1u << 20)));
    }
    {
        ScorraSpace::StateVariableLowPass s;
        s.SetPeriod(period);
        // This section is given no knob value, so a single response covers it.
        writeFloats(dir, "svf", runScalar(s, impulse(1.0, irN)));
    }

    // Whole pedal on a 55 Hz tone: Saturation sweep, Level sweep.
    const std::size_t n = 3 * 96000;
    const std::vector<float> tone = sine(55.0, 0.3, n);
    for (float s : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        std::array<float, 4> stored{};
        Scorra p(stored.data());
        activate(p, stored.data(), { 0.5f, s, 0.5f, 0.5f });
        writeFloats(dir, "pedal_sat" + fmt(s), run(p, tone));
    }
    for (float l : { 0.25f, 0.5f, 0.75f, 1.0f })
    {
        std::array<float, 4> stored{};
        Scorra p(stored.data());
        activate(p, stored.data(), { l, 0.5f, 0.5f, 0.5f });
        writeFloats(dir, "pedal_level" + fmt(l), run(p, tone));
    }
    {
        std::array<float, 4> stored{};
        Scorra p(stored.data());
        activate(p, stored.data(), { 1.0f, 1.0f, 1.0f, 1.0f });
        std::vector<float> x = sine(55.0, 0.5, n);
        // The tone fills the first 96000 samples and the other 192000 are silent, which records
        // how the pedal dies away with its four knobs at 1.
        std::fill(x.begin() + 96000, x.end(), 0.0f);
        writeFloats(dir, "pedal_then_silence", run(p, x));
        // Mono: lane 1 carries the same tone but is not driven.
        activate(p, stored.data(), { 1.0f, 1.0f, 1.0f, 1.0f });
        // The saved input is the steady 0.3 tone that the mono run receives, not the louder burst
        // rendered just before.
        writeFloats(dir, "mono_in", tone);
        writeFloats(dir, "mono_lane1", run(p, tone, 1, 1));
    }
    return 0;
}
