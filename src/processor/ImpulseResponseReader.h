#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template {

// Reads a user impulse response without trusting the file: only a regular
// file is opened, the header (channel count, length, rate) is checked before
// any sample buffer is made, at most the frames the cabinet takes are read
// from the first channel, and nothing (no exception, no libsndfile error)
// leaves the reader other than the result.
class ImpulseResponseReader
{
public:
    enum class Error
    {
        none,
        notARegularFile,
        cannotOpen,
        notAnAudioFile,
        wrongSampleRate,
        badChannelCount,
        noSamples,
        readFailed,
    };

    struct Result
    {
        std::vector<float> samples; // first channel, integer formats scaled to -1..1
        Error error = Error::none;
        bool ok() const noexcept { return error == Error::none; }
    };

    static constexpr int kSampleRate = 48000;
    static constexpr int kMaxFrames = 2048;   // the cabinet's response length
    static constexpr int kMaxChannels = 64;
    // What the decoder may read of a file in all (headers and samples): far
    // more than 2048 frames of 64 channels need, far less than a runaway
    // chunk parser would take.
    static constexpr long long kMaxBytesRead = 16 << 20;

    static Result readFile(const std::string& path, int maxFrames = kMaxFrames) noexcept;
    static Result readMemory(const void* data, std::size_t size, int maxFrames = kMaxFrames) noexcept;

    // A sentence for the user.
    static const char* describe(Error error) noexcept;
};

} // namespace plumo::juce_plugin_template
