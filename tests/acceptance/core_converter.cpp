// Prints the converter's prototype low-pass taps for each filter choice:
// one line per choice "P fc L rate beta" followed by a line of L taps.
#include "processor/FsConverterWrapper.h"

#include <cstdio>

using namespace plumo::juce_plugin_template;

int main()
{
    struct Choice { int rate; int outRate; };
    const Choice choices[] = { { 48000, 96000 }, { 44100, 96000 }, { 96000, 48000 }, { 88200, 96000 },
                               { 192000, 96000 }, { 192000, 192000 } };
    for (const auto& c : choices)
    {
        const auto f = CFsConverterWrapper::ChooseFilter(c.rate, c.outRate);
        COversamplingFilterCoeffs coeffs;
        coeffs.SetSideLobeAttenuation(85.0);
        coeffs.SetSampleRate(c.rate);
        coeffs.SetOversamplingRate(f.oversampling);
        coeffs.SetFilterLength(f.length);
        coeffs.SetCutoff(f.cutoff);
        coeffs.SetGainDb(0.0);
        std::printf("%d %d %u %d %.17g\n", f.oversampling, f.cutoff, f.length, c.rate, coeffs.GetBeta());
        for (unsigned n = 0; n < f.length; ++n)
            std::printf("%.17g ", coeffs.GetFilterCoeff(static_cast<int>(n)));
        std::printf("\n");
    }
    return 0;
}
