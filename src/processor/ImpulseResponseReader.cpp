/*
 * Decodes the first channel of a WAV, AIFF or FLAC impulse response from memory or from a file.
 * Both entry points wrap their bytes in a Source and hand it to read, which checks the signature,
 * opens the data in libsndfile through the callbacks, checks the header and only then fetches
 * samples. The callbacks share the position and the read budget kept in Source. Failures,
 * exceptions included, come back as an error code in the Result.
 */
#include "processor/ImpulseResponseReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plumo::juce_plugin_template {

namespace {

// The bytes libsndfile sees: a memory block or an open regular file, with a
// budget on everything it reads.
struct Source
{
    // A non-null pointer selects the memory block; otherwise reads go to fd, which Source does not
    // close.
    const unsigned char* memory = nullptr;
    int fd = -1;
    sf_count_t length = 0;
    sf_count_t position = 0;
    sf_count_t budget = ImpulseResponseReader::kMaxBytesRead;
};

sf_count_t sourceLength(void* user) { return static_cast<Source*>(user)->length; }

// Moving past the end is allowed, and the next read then returns 0. A refused seek leaves the
// position as it was.
sf_count_t sourceSeek(sf_count_t offset, int whence, void* user)
{
    auto& s = *static_cast<Source*>(user);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = s.position;
    else if (whence == SEEK_END)
        base = s.length;
    else if (whence != SEEK_SET)
        return -1;
    // Offsets come from the file's own headers: refuse any that overflow or
    // point before the start.
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0)
        return -1;
    s.position = base + offset;
    return s.position;
}

// May return fewer bytes than asked for: the count is cut to what is left of the data and of the
// budget. A spent budget therefore looks like the end of the file to libsndfile.
sf_count_t sourceRead(void* out, sf_count_t count, void* user)
{
    auto& s = *static_cast<Source*>(user);
    if (count <= 0 || s.position >= s.length)
        return 0;
    count = std::min({ count, s.length - s.position, s.budget });
    if (count <= 0)
        return 0;
    sf_count_t done = 0;
    if (s.memory != nullptr)
    {
        std::memcpy(out, s.memory + s.position, static_cast<std::size_t>(count));
        done = count;
    }
    else
    {
        auto* bytes = static_cast<unsigned char*>(out);
        while (done < count)
        {
            // Reading at an explicit offset leaves the descriptor's own file position unused, so
            // s.position is the only one to keep right. An interrupted call is retried; an error
            // or end of file keeps the bytes already read.
            const auto n = ::pread(s.fd, bytes + done, static_cast<std::size_t>(count - done), s.position + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
    }
    s.position += done;
    s.budget -= done;
    return done;
}

// Fills the write slot of the callback table; the data is opened for reading only.
sf_count_t sourceWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t sourceTell(void* user) { return static_cast<Source*>(user)->position; }

// Only the containers impulse responses come in: WAV (and its 64-bit form),
// AIFF and FLAC. Everything else libsndfile knows stays shut out.
bool hasKnownSignature(Source& s)
{
    unsigned char head[4] = {};
    const auto saved = s.position;
    const auto n = sourceRead(head, 4, &s);
    // Puts back both position and budget, so this peek costs the decoder nothing and it starts at
    // the first byte.
    s.position = saved;
    s.budget += n;
    if (n != 4)
        return false;
    for (const char* magic : { "RIFF", "RF64", "FORM", "fLaC" })
        if (std::memcmp(head, magic, 4) == 0)
            return true;
    return false;
}

// Looks at the container bits only, so any sample encoding inside an accepted container passes. It
// is needed besides the signature, since RIFF and FORM also introduce other kinds of file.
bool isAcceptedFormat(int format)
{
    switch (format & SF_FORMAT_TYPEMASK)
    {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_RF64:
        case SF_FORMAT_AIFF:
        case SF_FORMAT_FLAC:
            return true;
        default:
            return false;
    }
}

// The source must be positioned at its start and must outlive this call's SNDFILE, which keeps a
// pointer to it.
ImpulseResponseReader::Result read(Source& source, int maxFrames)
{
    using Error = ImpulseResponseReader::Error;
    ImpulseResponseReader::Result result;
    if (!hasKnownSignature(source))
    {
        result.error = Error::notAnAudioFile;
        return result;
    }

    SF_VIRTUAL_IO io{ sourceLength, sourceSeek, sourceRead, sourceWrite, sourceTell };
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &source);
    if (file == nullptr)
    {
        result.error = Error::notAnAudioFile;
        return result;
    }
    // Closes the handle on each later return and also when a vector throws. It is declared after
    // the null check, so it always has an open handle.
    struct Closer
    {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{ file };

    // The header decides whether anything is read at all.
    if (!isAcceptedFormat(info.format))
        result.error = Error::notAnAudioFile;
    else if (info.channels < 1 || info.channels > ImpulseResponseReader::kMaxChannels)
        result.error = Error::badChannelCount;
    else if (info.samplerate != ImpulseResponseReader::kSampleRate)
        result.error = Error::wrongSampleRate;
    else if (info.frames <= 0 || maxFrames <= 0)
        result.error = Error::noSamples;
    if (result.error != Error::none)
        return result;

    // Makes libsndfile scale integer samples to the range -1 to 1 as it converts them to float.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    // Takes the minimum in 64 bits before narrowing: a header claiming 5000000000 frames with a
    // maxFrames of 2048 gives 2048.
    const auto wanted = static_cast<int>(std::min<sf_count_t>(info.frames, maxFrames));
    constexpr int kChunkFrames = 256;
    // The channel count was checked above, so this holds at most 256 * 64 = 16384 floats.
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames * info.channels));
    result.samples.reserve(static_cast<std::size_t>(wanted));
    // Reads in chunks, for example 600 frames as 256, 256 and 88. The header may promise more
    // frames than the data holds, so a read that yields nothing ends the loop.
    while (static_cast<int>(result.samples.size()) < wanted)
    {
        const int frames = std::min(kChunkFrames, wanted - static_cast<int>(result.samples.size()));
        const auto got = sf_readf_float(file, chunk.data(), frames);
        if (got <= 0)
            break;
        // Frames are interleaved, so stepping by the channel count picks the first channel: with
        // three channels, items 0, 3, 6 and so on.
        for (sf_count_t i = 0; i < got; ++i)
            result.samples.push_back(chunk[static_cast<std::size_t>(i * info.channels)]);
    }
    // A response cut short still counts as a success with the samples it has; only a completely
    // empty one is an error.
    if (result.samples.empty())
        result.error = Error::readFailed;
    return result;
}

} // namespace

// The block is needed only during the call, as the samples are copied out. A null pointer or fewer
// than four bytes gives notAnAudioFile.
ImpulseResponseReader::Result ImpulseResponseReader::readMemory(const void* data, std::size_t size,
                                                                int maxFrames) noexcept
{
    Result failed;
    failed.error = Error::notAnAudioFile;
    if (data == nullptr)
        return failed;
    // The function is noexcept, so an exception such as a failed allocation has to end here or it
    // would terminate the program.
    try
    {
        Source source;
        source.memory = static_cast<const unsigned char*>(data);
        source.length = static_cast<sf_count_t>(size);
        return read(source, maxFrames);
    }
    catch (...)
    {
        failed.error = Error::readFailed;
        return failed;
    }
}

// The stat call follows symbolic links, so a link to a regular file is accepted.
ImpulseResponseReader::Result ImpulseResponseReader::readFile(const std::string& path, int maxFrames) noexcept
{
    Result failed;
    failed.error = Error::notARegularFile;
    // Look before opening, so that no device or FIFO is ever opened; then
    // check what was opened, in case the name was swapped in between.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
    {
        failed.error = Error::cannotOpen;
        return failed;
    }
    if (!S_ISREG(info.st_mode))
        return failed;
    // O_NONBLOCK keeps the open from hanging if the name has meanwhile become a FIFO, and O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        failed.error = Error::cannotOpen;
        return failed;
    }
    // Declared before the second check and outside the try block, so the descriptor closes on
    // every path from here, and only after read has closed its SNDFILE.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{ fd };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return failed;
    try
    {
        Source source;
        source.fd = fd;
        // The length comes from the fstat of the open descriptor, not from the earlier look at the
        // name.
        source.length = static_cast<sf_count_t>(info.st_size);
        return read(source, maxFrames);
    }
    catch (...)
    {
        failed.error = Error::readFailed;
        return failed;
    }
}

// Returns string literals, which the caller must not free. The texts repeat the values of
// kSampleRate and kMaxChannels, so change them together.
const char* ImpulseResponseReader::describe(Error error) noexcept
{
    switch (error)
    {
        case Error::none: return "";
        case Error::notARegularFile: return "The impulse response is not a regular file.";
        case Error::cannotOpen: return "The impulse-response file could not be opened.";
        case Error::notAnAudioFile: return "The impulse response is not a readable WAV, AIFF or FLAC file.";
        case Error::wrongSampleRate: return "The impulse response is not sampled at 48000 Hz.";
        case Error::badChannelCount: return "The impulse response has no channel or more than 64 channels.";
        case Error::noSamples: return "The impulse-response file holds no samples.";
        case Error::readFailed: return "The samples of the impulse response could not be read.";
    }
    return "";
}

} // namespace plumo::juce_plugin_template
