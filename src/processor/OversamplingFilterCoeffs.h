#pragma once

namespace plumo::juce_plugin_template {

// Kaiser window of a given length and side-lobe attenuation.
class CKaiserWindowCoeffs
{
public:
    virtual ~CKaiserWindowCoeffs() = default;
    virtual void SetFilterLength(unsigned length);
    void SetSideLobeAttenuation(double dB);
    double Window(int n) const;
    unsigned GetFilterLength() const noexcept { return mLength; }
    double GetBeta() const noexcept { return mBeta; }

    // The truncated series 1 + sum_{k=1..15} ((x/2)^k / k!)^2.
    static double BesselI0(double x);

protected:
    unsigned mLength = 48;
    double mCentre = 23.5;
    double mBeta = 0.0;
    double mInvI0Beta = 1.0;
    double mInvLengthMinusOne = 1.0 / 47.0;
    double mAttenuation = 100.0;
    int mSeriesTerms = 15;
};

// Windowed-sinc low-pass at the rate fs.
class CFirLpfCoeffs : public CKaiserWindowCoeffs
{
public:
    void SetCutoff(int cutoffHz);
    void SetGainDb(double gainDb);

protected:
    void UpdateRate_(int fs);

    int mFs = 44100;
    double mInvFs = 1.0 / 44100.0;
    int mCutoff = 22000;
    double mGain = 1.0;
    double mTwoFcOverFs = 0.0;
    double mOmega = 0.0;
};

// The prototype of a polyphase interpolator: a low-pass at base rate x P with
// P times the gain, so that interpolating zero-stuffed phases keeps the level.
class COversamplingFilterCoeffs : public CFirLpfCoeffs
{
public:
    COversamplingFilterCoeffs();
    void SetFilterLength(unsigned length) override;
    virtual double GetFilterCoeff(int n) const;
    virtual void SetSampleRate(int baseRate);
    virtual void SetOversamplingRate(int factor);
    virtual unsigned GetDelayOffsetInputSamples() const;

private:
    double mOversampling = 1.0;
    int mBaseRate = 44100;
};

} // namespace plumo::juce_plugin_template
