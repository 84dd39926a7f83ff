#include "processor/FsCwInterpolation.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

void CFirLpfBase::SetFilterCoeffs(unsigned filterLength, int sampleRate, int cutoff, int, unsigned, double gainDb)
{
    mCoeffs->SetFilterLength(filterLength);
    mCoeffs->SetSampleRate(sampleRate);
    mCoeffs->SetCutoff(cutoff);
    mCoeffs->SetGainDb(gainDb);
}

CFscBase::CFscBase(unsigned numChannels)
    : mNumChannels(numChannels), mHistory(numChannels, std::vector<float>(kHistory + 4, 0.0f))
{
}

void CFscBase::Reset()
{
    for (auto& h : mHistory)
        std::fill(h.begin(), h.end(), 0.0f);
    mWriteIndex = 0;
    mPosition = 0;
    mFraction = 0.0f;
}

void CFscBase::SetFilterCoeffs(unsigned filterLength, int sampleRate, int cutoff, int oversampling, unsigned step,
                               double gainDb)
{
    mPhaseFilters.clear();
    const unsigned p = static_cast<unsigned>(std::min(oversampling, 511));
    mPhases = p;
    mStep = step;
    mFractionStep = 0.0f;

    mCoeffs->SetSampleRate(sampleRate);
    mCoeffs->SetOversamplingRate(static_cast<int>(p));
    mCoeffs->SetFilterLength(filterLength);
    mCoeffs->SetCutoff(cutoff);
    mCoeffs->SetGainDb(gainDb);

    mTapsPerPhase = ((filterLength + p - 1) / p + 3) / 4 * 4;
    mPhaseFilters.assign(p + 1, std::vector<float>(mTapsPerPhase, 0.0f));
    for (unsigned phase = 0; phase <= p; ++phase)
    {
        unsigned t = 0;
        for (unsigned n = phase; n < filterLength && t < mTapsPerPhase; n += p, ++t)
            mPhaseFilters[phase][t] = static_cast<float>(mCoeffs->GetFilterCoeff(static_cast<int>(n)));
    }
    Reset();
}

unsigned CFsCwInterpolation::Process(const float** in, float** out, unsigned numInputFrames)
{
    const std::uint64_t u = mPhases;
    const std::uint64_t limit = static_cast<std::uint64_t>(numInputFrames) * u;
    const unsigned taps = mTapsPerPhase;

    std::uint64_t position = mPosition;
    float fraction = mFraction;
    std::uint32_t writeIndex = mWriteIndex;
    unsigned produced = 0;

    const unsigned channels = std::max(mNumChannels, 1u);
    for (unsigned c = 0; c < channels; ++c)
    {
        const bool real = c < mNumChannels;
        float* history = real ? mHistory[c].data() : nullptr;
        const float* input = real ? in[c] : nullptr;
        float* output = real ? out[c] : nullptr;
        position = mPosition;
        fraction = mFraction;
        writeIndex = mWriteIndex;
        std::uint64_t consumed = 0;
        unsigned k = 0;
        produced = 0;

        while (position < limit)
        {
            while (consumed <= position)
            {
                ++writeIndex;
                if (real)
                    history[writeIndex & kHistoryMask] = input[k];
                ++k;
                consumed += u;
            }
            if (real)
            {
                const std::uint32_t d = static_cast<std::uint32_t>(position - (consumed - u));
                const unsigned phase = d >> 14;
                const float r = static_cast<float>(d & kSubPhaseMask) * kSubPhaseScale;
                const float* f0 = mPhaseFilters[phase].data();
                const float* f1 = mPhaseFilters[phase + 1].data();
                float a = 0.0f, b = 0.0f;
                for (unsigned t = 0; t < taps; ++t)
                {
                    const float x = history[(writeIndex - t) & kHistoryMask];
                    a += x * f0[t];
                    b += x * f1[t];
                }
                output[produced] = (1.0f - r) * a + r * b;
            }
            ++produced;
            position += mStep;
            float f = fraction + mFractionStep;
            if (f >= 1.0f)
            {
                position += 1;
                f -= 1.0f;
            }
            fraction = f;
        }
        while (consumed < limit)
        {
            ++writeIndex;
            if (real)
                history[writeIndex & kHistoryMask] = input[k];
            ++k;
            consumed += u;
        }
    }
    mPosition = static_cast<std::uint32_t>(position - limit);
    mFraction = fraction;
    mWriteIndex = writeIndex;
    return produced;
}

} // namespace plumo::juce_plugin_template
