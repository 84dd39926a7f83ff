/*
 * Drives the impulse-response reader with inputs it must refuse, with damaged files it must still
 * read, and with seeds in several containers and sample formats. Prepared inputs come from the
 * folder QUILLON_FUZZ_DIR, the FIFO and the folder are made on the spot, and one stereo WAV is
 * built in memory, so both the file and the memory entry of the reader are used. Each test looks
 * at the error first and then at the samples, and the tests share no state.
 */
#include "processor/ImpulseResponseReader.h"
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

using namespace plumo;
using namespace plumo::juce_plugin_template;
using Error = ImpulseResponseReader::Error;

namespace {

juce::File fuzzInput(const char* kind, const char* name)
{
    return juce::File(QUILLON_FUZZ_DIR).getChildFile(kind).getChildFile("impulse_response").getChildFile(name);
}

ImpulseResponseReader::Result readFile(const juce::File& file)
{
    return ImpulseResponseReader::readFile(file.getFullPathName().toStdString());
}

// A 48 kHz 16-bit WAV whose channels hold different constants, so that a
// reader taking the wrong channel shows.
juce::MemoryBlock twoChannelWav(int frames)
{
    juce::MemoryOutputStream out;
    // Two channels of two bytes make a frame of four bytes, so 3000 frames give 12000 data bytes.
    const int dataBytes = frames * 4;
    out.write("RIFF", 4);
    // The RIFF size counts what follows its own field: 36 bytes of header and then the data, 12036
    // for 3000 frames. writeInt and writeShort store the low byte first, as a WAV needs.
    out.writeInt(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(1);
    out.writeShort(2);
    out.writeInt(48000);
    out.writeInt(48000 * 4);
    out.writeShort(4);
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt(dataBytes);
    for (int i = 0; i < frames; ++i)
    {
        // Divided by 32768 these become 0.5 on the first channel and -1 on the second. Both are
        // exact in a float, so the test can compare without a tolerance.
        out.writeShort(16384);
        out.writeShort(-32768);
    }
    return out.getMemoryBlock();
}

} // namespace

// Every hostile input gives its reason, fast, with no samples; nothing that is
// not a regular file is opened.
TEST(ImpulseResponseReader, HostileInputsAreRefusedWithTheirReason)
{
    test::TempFolders temp;
    const auto fifo = temp.base.getChildFile("pipe.wav");
    // Without the FIFO its case would meet a path that does not exist and expect the wrong error,
    // so the test stops here if it cannot be made.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto folder = temp.base.getChildFile("folder.wav");
    folder.createDirectory();

    struct Case { juce::File file; Error error; };
    const Case cases[] = {
        { fuzzInput("regressions", "huge_channel_count.wav"), Error::notAnAudioFile },
        { fuzzInput("regressions", "channels_1000.wav"), Error::badChannelCount },
        { fuzzInput("regressions", "truncated_header.wav"), Error::notAnAudioFile },
        { fuzzInput("regressions", "empty.wav"), Error::notAnAudioFile },
        { fuzzInput("regressions", "zero_frames.wav"), Error::noSamples },
        { fuzzInput("regressions", "vorbis.ogg"), Error::notAnAudioFile },
        { fuzzInput("corpus", "rate44100.wav"), Error::wrongSampleRate },
        { fifo, Error::notARegularFile },
        { folder, Error::notARegularFile },
        { juce::File("/dev/zero"), Error::notARegularFile },
        { temp.base.getChildFile("missing.wav"), Error::cannotOpen },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFileName());
        // A blocking open of a FIFO waits for a writer and /dev/zero has no end, so the time limit
        // is part of what is tested. Only the read itself is timed.
        const auto start = std::chrono::steady_clock::now();
        const auto result = readFile(c.file);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_EQ(result.error, c.error);
        EXPECT_TRUE(result.samples.empty());
        EXPECT_STRNE(ImpulseResponseReader::describe(result.error), "");
    }
}

// A sample-loop chunk that claims two billion loops is read past, and a data
// chunk cut short gives the frames that are there.
TEST(ImpulseResponseReader, DamagedButReadableFilesGiveWhatTheyHold)
{
    struct Case { const char* name; size_t frames; };
    for (const auto& c : { Case{ "loop_count_runaway.wav", 8 }, Case{ "truncated_data.wav", 8 } })
    {
        SCOPED_TRACE(c.name);
        const auto result = readFile(fuzzInput("regressions", c.name));
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.samples.size(), c.frames);
    }
}

TEST(ImpulseResponseReader, FirstChannelOnlyAndAtMostTheCabinetLength)
{
    // 3000 frames are more than the 2048 the reader keeps, so the same input shows both the cut in
    // length and the choice of channel.
    const auto stereo = twoChannelWav(3000);
    const auto result = ImpulseResponseReader::readMemory(stereo.getData(), stereo.getSize());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.samples.size(), 2048u);
    for (const float s : result.samples)
        ASSERT_EQ(s, 0.5f);

    // Each container, each sample format: the first sample of the seed.
    struct Case { const char* name; size_t frames; float first; };
    // Integer samples are scaled by the full range of their width: 32000 / 32768 gives 0.9765625
    // for 16 bits, while 24 bits divide by 8388608 and 32 bits by 2147483648.
    const Case cases[] = {
        { "mono16.wav", 64, 32000.0f / 32768.0f },
        { "stereo24.wav", 40, 8000000.0f / 8388608.0f },
        { "mono_float.wav", 48, 1.0f },
        { "mono32_long.wav", 2048, 2000000000.0f / 2147483648.0f },
        { "mono16.aiff", 32, 20000.0f / 32768.0f },
        { "mono16.flac", 64, 32767.0f / 32768.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto r = readFile(fuzzInput("corpus", c.name));
        ASSERT_TRUE(r.ok()) << ImpulseResponseReader::describe(r.error);
        EXPECT_EQ(r.samples.size(), c.frames);
        EXPECT_NEAR(r.samples[0], c.first, 1e-6f);
    }
}
