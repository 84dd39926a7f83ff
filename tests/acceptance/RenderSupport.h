#pragma once

// Helpers of the render programs: write float arrays for the python checks,
// make test signals and run a pedal model the way its slot does.

#include "blocks/AlignedAllocator.h"
#include "blocks/Float32x2.h"
#include "host/StompBoxBase.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <xmmintrin.h>

namespace plumo::acc {

inline constexpr double kRate = 96000.0;

struct NoDenormals
{
    NoDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040); }
};

inline void writeFloats(const std::string& dir, const std::string& name, const std::vector<float>& v)
{
    const std::string path = dir + "/" + name + ".f32";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fwrite(v.data(), sizeof(float), v.size(), f);
    std::fclose(f);
}

inline std::vector<float> sine(double freq, double amplitude, std::size_t n)
{
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * freq * double(i) / kRate));
    return v;
}

inline std::vector<float> impulse(double amplitude, std::size_t n)
{
    std::vector<float> v(n, 0.0f);
    v[0] = static_cast<float>(amplitude);
    return v;
}

// Prepares the model, applies the knob values and clears it, as a slot does
// when it makes the model active.
inline void activate(StompBoxBase& model, float* stored, const std::vector<float>& knobs)
{
    model.PrepareToPlay(static_cast<float>(kRate), 512);
    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        stored[i] = knobs[i];
        model.SetParameter(static_cast<unsigned>(i), knobs[i]);
    }
    model.MemoryClear();
}

// Runs a mono signal (lane 0 and lane 1 alike) through the model in blocks of
// 512 frames with the given channel count and returns lane `lane` of the output.
inline std::vector<float> run(StompBoxBase& model, const std::vector<float>& x, unsigned channels = 2,
                              int lane = 0)
{
    const unsigned block = 512;
    FrameBuffer in(block), out(block);
    std::vector<float> y(x.size());
    for (std::size_t pos = 0; pos < x.size(); pos += block)
    {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(block, x.size() - pos));
        for (unsigned i = 0; i < n; ++i)
            in[i] = float32x2_k(x[pos + i]);
        model.Process(in.data(), in.data(), out.data(), n, channels);
        for (unsigned i = 0; i < n; ++i)
            y[pos + i] = out[i][lane];
    }
    return y;
}

// Runs a section object with a Process(float32x2_k*, unsigned) member.
template <typename Section>
std::vector<float> runSection(Section& s, const std::vector<float>& x)
{
    const unsigned block = 512;
    FrameBuffer io(block);
    std::vector<float> y(x.size());
    for (std::size_t pos = 0; pos < x.size(); pos += block)
    {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(block, x.size() - pos));
        for (unsigned i = 0; i < n; ++i)
            io[i] = float32x2_k(x[pos + i]);
        s.Process(io.data(), n);
        for (unsigned i = 0; i < n; ++i)
            y[pos + i] = io[i][0];
    }
    return y;
}

inline std::string fmt(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

} // namespace plumo::acc
