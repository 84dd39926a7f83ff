/*
 * Lets the listener process audio at an internal sample rate while the host runs at another. A
 * host block is cut into pieces; each is converted to the internal rate, handed to the listener,
 * converted back and written to a ring buffer, from which exactly the piece's frame count is read.
 * The ring absorbs the varying output count of the converters. Rate setters only mark the filters
 * as outdated, and Prepare or the next Process rebuilds them. With equal rates the listener gets
 * the host's buffer directly.
 */
#include "processor/FsConverterWrapper.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {

namespace {
constexpr unsigned kWorkPerChannel = 4 * CFsConverterWrapper::kRegionLength + 8;
constexpr int kMidiBytes = 8192;
} // namespace

CFsConverterWrapper::CFsConverterWrapper(CFsConvListener& listener, unsigned numInputChannels,
                                         unsigned numOutputChannels)
    : mListener(listener), mNumInputChannels(numInputChannels), mNumOutputChannels(numOutputChannels),
      mNumChannels(std::max(numInputChannels, numOutputChannels)),
      mInputConverter(std::make_unique<CFsCwInterpolation>(numInputChannels)),
      mOutputConverter(std::make_unique<CFsCwInterpolation>(numOutputChannels)),
      mFifo(static_cast<std::size_t>(mNumChannels) * kFifoLength, 0.0f),
      mWork(static_cast<std::size_t>(mNumChannels) * kWorkPerChannel, 0.0f)
{
    mInputConverter->SetSideLobeAttenuation(85.0);
    mOutputConverter->SetSideLobeAttenuation(85.0);
    // The region pointers point into mWork, which must not be resized afterwards. Region 1 starts
    // one length in and region 3 three lengths in, which leaves region 1 two lengths of room.
    // Region 0 is never written here and serves as silence.
    for (unsigned c = 0; c < mNumChannels; ++c)
    {
        float* base = mWork.data() + static_cast<std::size_t>(c) * kWorkPerChannel;
        mRegion0.push_back(base);
        mRegion1.push_back(base + kRegionLength);
        mRegion3.push_back(base + 3 * kRegionLength);
    }
    mDeviceIn.resize(mNumChannels, nullptr);
    // Reserves storage up front, so adding events during processing does not allocate as long as
    // they fit.
    mScaledMidi.ensureSize(kMidiBytes);
    mPieceMidi.ensureSize(kMidiBytes);
}

void CFsConverterWrapper::SetInternalSampleRate(float rate) noexcept
{
    if (rate != mInternalSampleRate)
    {
        mInternalSampleRate = rate;
        mDirty = true;
    }
}

void CFsConverterWrapper::SetHostSampleRate(float rate) noexcept
{
    if (rate != mHostSampleRate)
    {
        mHostSampleRate = rate;
        mDirty = true;
    }
}

// Takes the source rate a and the target rate b. Faster sources get shorter filters, and slower
// targets a lower cutoff: 96000 to 44100 gives length 8 and cutoff 22000, just under the target's
// half rate of 22050.
CFsConverterWrapper::FilterChoice CFsConverterWrapper::ChooseFilter(int a, int b) noexcept
{
    if (a <= 48000)
        return { 16, 22000, 384 };
    if (a <= 96000)
        return b <= 48000 ? FilterChoice{ 8, 22000, 384 } : FilterChoice{ 8, 30000, 192 };
    return b <= 96000 ? FilterChoice{ 4, 22000, 384 } : FilterChoice{ 4, 40000, 96 };
}

void CFsConverterWrapper::UpdateFilters_()
{
    auto setUp = [](CFsCwInterpolation& conv, int a, int b) {
        const auto choice = ChooseFilter(a, b);
        conv.SetFilterCoeffs(choice.length, a, choice.cutoff, choice.oversampling, 1, 0.0);
        const std::int64_t aP = static_cast<std::int64_t>(a) * choice.oversampling;
        // The step is the source advance per output frame, in units of 1/16384 of an oversampled
        // position. For 48000 to 44100 with oversampling 384 it is about 6847843.27, against
        // 6291456 for one source frame. The fraction is passed separately, since dropping it would
        // make the rate drift.
        const double s = static_cast<double>(aP) / b * 16384.0;
        const double whole = std::floor(s);
        conv.SetStep(static_cast<unsigned>(choice.oversampling) * 16384u, static_cast<unsigned>(whole),
                     static_cast<float>(s - whole));
        conv.Reset();
    };
    const int internal = static_cast<int>(mInternalSampleRate);
    const int host = static_cast<int>(mHostSampleRate);
    if (internal > 0 && host > 0)
    {
        setUp(*mOutputConverter, internal, host);
        setUp(*mInputConverter, host, internal);
    }
    std::fill(mFifo.begin(), mFifo.end(), 0.0f);
    mFifoWrite = 0;
    // Starts reading kRingLag frames behind the write position 0, which delays the output by that
    // many frames, silent at first. Subtracting from 2^32 avoids a negative position, and the
    // modulo lands in the right place only if kFifoLength divides 2^32. A ring of 1024 with a lag
    // of 16 would start at 1008.
    mFifoRead = (std::uint64_t(1) << 32) - kRingLag;
    mDirty = false;
}

void CFsConverterWrapper::Prepare(int)
{
    // Does the filter work ahead of the first block. With equal rates the dirty mark stays set,
    // which is harmless because Process bypasses the converters before it looks at it.
    if (mDirty && mInternalSampleRate > 0.0f && mHostSampleRate > 0.0f && mInternalSampleRate != mHostSampleRate)
        UpdateFilters_();
}

unsigned CFsConverterWrapper::MaxPieceFrames_() const noexcept
{
    // Keep a piece's internal-rate frame count inside one work region.
    const double ratio = mInternalSampleRate > 0.0f && mHostSampleRate > 0.0f
                             ? static_cast<double>(mInternalSampleRate) / mHostSampleRate
                             : 1.0;
    // When the internal rate is twice the host's, a piece is half of kRegionLength - 16. A ratio
    // below 1 counts as 1, because the host-rate side must fit its region too. The minimum of 1
    // keeps the loop in Process advancing.
    return std::max(1u, static_cast<unsigned>((kRegionLength - 16) / std::max(ratio, 1.0)));
}

// Bounds the frames of a single listener call, so n is capped at one piece. The 2 on top of the
// rounding leaves room for the converter's phase: 480 frames from 48000 to 44100 give 441 + 2 =
// 443.
unsigned CFsConverterWrapper::MaxInternalFrames(unsigned n) const noexcept
{
    if (mHostSampleRate <= 0.0f || mInternalSampleRate == mHostSampleRate)
        return n;
    const unsigned piece = std::min(n, MaxPieceFrames_());
    return static_cast<unsigned>(std::ceil(static_cast<double>(piece) * mInternalSampleRate / mHostSampleRate)) + 2;
}

void CFsConverterWrapper::Process(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const int frames = buffer.getNumSamples();
    // These cases leave audio and events untouched. A buffer with more channels than the
    // constructor was told of would overrun the per-channel storage.
    if (frames <= 0 || static_cast<unsigned>(buffer.getNumChannels()) > mNumChannels ||
        (mInternalSampleRate == 0.0f && mHostSampleRate == 0.0f))
        return;

    if (mInternalSampleRate == mHostSampleRate)
    {
        mListener.OnFsConvProcessBlock(buffer, midi);
        return;
    }
    if (mDirty)
        UpdateFilters_(); // only when a rate changed without a prepare step

    const int piece = static_cast<int>(MaxPieceFrames_());
    for (int start = 0; start < frames; start += piece)
    {
        const int n = std::min(piece, frames - start);
        // Events of this piece, at their place inside it; events past the
        // block end go with the last piece.
        mPieceMidi.clear();
        for (const auto meta : midi)
        {
            const int pos = meta.samplePosition;
            const bool last = start + n >= frames;
            // Events before the block start join the first piece and are moved to its frame 0.
            if ((pos >= start && pos < start + n) || (last && pos >= start + n) || (start == 0 && pos < 0))
                mPieceMidi.addEvent(meta.data, meta.numBytes, std::max(0, pos - start));
        }
        ProcessPiece_(buffer, start, n, mPieceMidi);
    }
    // Only this path empties the host's events; with equal rates the listener works on that buffer
    // itself.
    midi.clear();
}

void CFsConverterWrapper::ProcessPiece_(juce::AudioBuffer<float>& buffer, int start, int frames,
                                        juce::MidiBuffer& midi)
{
    const double scale = static_cast<double>(mInternalSampleRate) / mHostSampleRate;
    mScaledMidi.clear();
    // Positions are scaled to the internal rate and truncated: frame 100 at 48000 becomes 91 at
    // 44100.
    for (const auto meta : midi)
        mScaledMidi.addEvent(meta.data, meta.numBytes, static_cast<int>(meta.samplePosition * scale));

    const int deviceChannels = buffer.getNumChannels();
    // Input channels the device does not supply read silence from region 0, so the converter gets
    // a valid pointer for each channel.
    for (unsigned c = 0; c < mNumInputChannels; ++c)
        mDeviceIn[c] = static_cast<int>(c) < deviceChannels ? buffer.getReadPointer(static_cast<int>(c), start)
                                                            : mRegion0[c];

    const unsigned n = mInputConverter->Process(mNumInputChannels > 0 ? mDeviceIn.data() : mRegion0.data(),
                                                mRegion1.data(), static_cast<unsigned>(frames));
    // A very short piece may yield no internal frame yet, and the listener is then not called with
    // an empty block.
    if (n > 0)
    {
        // Wraps region 1 without copying. The listener writes its result in place, and the output
        // converter reads it from there.
        juce::AudioBuffer<float> internal(mRegion1.data(), static_cast<int>(mNumChannels), static_cast<int>(n));
        mListener.OnFsConvProcessBlock(internal, mScaledMidi);
    }
    const unsigned m = mOutputConverter->Process(const_cast<const float**>(mRegion1.data()), mRegion3.data(), n);

    for (unsigned c = 0; c < mNumOutputChannels; ++c)
    {
        float* ring = mFifo.data() + static_cast<std::size_t>(c) * kFifoLength;
        for (unsigned i = 0; i < m; ++i)
            ring[(mFifoWrite + i) % kFifoLength] = mRegion3[c][i];
    }
    mFifoWrite += m;

    for (int c = 0; c < deviceChannels; ++c)
    {
        float* dest = buffer.getWritePointer(c, start);
        if (static_cast<unsigned>(c) < mNumChannels)
        {
            const float* ring = mFifo.data() + static_cast<std::size_t>(c) * kFifoLength;
            // Reads as many frames as the host asked for, whatever m was; the lag covers pieces
            // where m is smaller. Channels beyond the output count find only the zeros their ring
            // was filled with, so they come out silent.
            for (int i = 0; i < frames; ++i)
                dest[i] = ring[(mFifoRead + static_cast<unsigned>(i)) % kFifoLength];
        }
    }
    mFifoRead += static_cast<unsigned>(frames);
}

} // namespace plumo::juce_plugin_template
