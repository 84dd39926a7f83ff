/*
 * Pins down how a ProgramFile gets to disk and back: the exact bytes of the stored layout, the
 * plain and the zlib-packed form, and the inputs that must give a null program or an exception.
 * Most tests build a program with makeProgram or filledProgram, write it into a TempFolder of
 * their own, read it back and compare it field by field. They share no state, so their order does
 * not matter. FIFOs, links and permissions are set up with POSIX calls, so the tests need a POSIX
 * system.
 */
#include "PresetTestSupport.h"

#include "presets/BoundedFileReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon_test;

namespace {

// The free texts hold characters that XML must escape and others beyond ASCII, so a round trip
// exposes errors in escaping as well as in UTF-8 handling. Vendor, product and version keep their
// defaults.
ProgramFile filledProgram()
{
    auto program = makeProgram({ 0.5, -12.25, 3 }, "Drive");
    program.programmer = "R. Hollis";
    program.comment = "Tight & \"punchy\" <low> end \xc3\xa9";
    // A ValueTree is a handle to shared data, so setting a property through this copy changes the
    // third entry of the program itself.
    auto ir = program.parameters.getChild(2);
    // The literal is split before the 1 because a hex escape swallows every hex digit after it:
    // joined, \x96 and 1 would become \x961, which does not fit a char.
    ir.setProperty("path", "IR/Room \xe2\x84\x96" "1.wav", nullptr);
    return program;
}

juce::MemoryBlock zlibCompress(const void* data, size_t size)
{
    juce::MemoryOutputStream out;
    {
        juce::GZIPCompressorOutputStream zip(out, 9); // zlib format
        zip.write(data, size);
        // In JUCE, flushing this stream also finishes the compressed data, so it must come after
        // the last write and before the block is taken from out.
        zip.flush();
    }
    return out.getMemoryBlock();
}

// Trees are compared by content, since == on two ValueTrees only asks whether they refer to the
// same node. EXPECT rather than ASSERT lets one run report each field that differs.
void expectSamePrograms(const ProgramFile& a, const ProgramFile& b)
{
    EXPECT_EQ(a.vendor, b.vendor);
    EXPECT_EQ(a.product, b.product);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.programmer, b.programmer);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_TRUE(a.parameters.isEquivalentTo(b.parameters));
}

} // namespace

TEST(ProgramFile, DefaultProgramIsWrittenInTheStoredLayout)
{
    TempFolder temp;
    const auto file = temp["Default.xml"];
    EXPECT_TRUE(ProgramFile().writeToFile(file));

    // The whole file is compared as one string, so CRLF line ends, the blank line, the attribute
    // order and the wrap before programmer all belong to the format. An empty program still writes
    // a Parameters element.
    EXPECT_EQ(readAll(file),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "\r\n"
              "<Quillon_PluginSuite_Preset>\r\n"
              "  <Attribute vendor=\"Quillon\" product=\"PluginSuite\" version=\"0\" category=\"\"\r\n"
              "             programmer=\"\" comment=\"\"/>\r\n"
              "  <Data>\r\n"
              "    <Parameters/>\r\n"
              "  </Data>\r\n"
              "</Quillon_PluginSuite_Preset>\r\n");
}

TEST(ProgramFile, WriteReadWriteIsByteExact)
{
    TempFolder temp;
    const auto original = filledProgram();
    const auto first = temp["First.xml"];
    const auto second = temp["Second.xml"];
    original.writeToFile(first);

    const auto read = ProgramFile::readFromFile(first, nullptr);
    ASSERT_NE(read, nullptr);
    expectSamePrograms(*read, original);
    EXPECT_EQ(read->parameters.getChild(2)["path"].toString(), original.parameters.getChild(2)["path"].toString());

    read->writeToFile(second);
    EXPECT_EQ(readAll(first), readAll(second));
    // The last CRLF must start two bytes before the end: in a file of 500 bytes rfind has to give
    // 498, so nothing follows the final line break.
    EXPECT_EQ(readAll(first).rfind("\r\n"), readAll(first).size() - 2);
}

TEST(ProgramFile, ZlibCompressedCopyReadsLikeThePlainFile)
{
    TempFolder temp;
    const auto original = filledProgram();
    const auto plain = temp["Plain.xml"];
    original.writeToFile(plain);

    juce::MemoryBlock bytes;
    plain.loadFileAsData(bytes);
    const auto packed = zlibCompress(bytes.getData(), bytes.getSize());
    const auto compressed = temp["Packed.xml"];
    writeBytes(compressed, packed.getData(), packed.getSize());

    // The packed copy has the same .xml ending and the call gives no hint of the format, so the
    // reader has to recognise it from the content.
    const auto read = ProgramFile::readFromFile(compressed, nullptr);
    ASSERT_NE(read, nullptr);
    expectSamePrograms(*read, original);
}

// Copying the ValueTree member alone would only add a handle to the same node, and an edit of one
// program would show in the other. Hence one copy is edited, the other emptied, and the source
// must still have two children, the first with 1.0.
TEST(ProgramFile, CopiesNeverShareTheParameterTree)
{
    const auto original = makeProgram({ 1.0, 2.0 });

    ProgramFile copied(original);
    ProgramFile assigned;
    assigned = original;
    copied.parameters.getChild(0).setProperty("value", 9.0, nullptr);
    assigned.parameters.removeAllChildren(nullptr);

    EXPECT_EQ(static_cast<double>(original.parameters.getChild(0)["value"]), 1.0);
    EXPECT_EQ(original.parameters.getNumChildren(), 2);
    EXPECT_TRUE(ProgramFile(original).parameters.isEquivalentTo(original.parameters));
}

TEST(ProgramFile, ReaderFillsEveryFieldAndKeepsNothingOfTheTemplate)
{
    struct Case
    {
        const char* name;
        const char* xml;
        juce::String vendor;
        int version;
        bool parametersValid;
    };
    // A missing or non-numeric version reads as 0 and a missing vendor as empty, not as "Quillon".
    // Without a Parameters element a program is still returned, but with an invalid tree, so
    // callers have to test the tree as well as the pointer.
    const Case cases[] = {
        { "letters as version", "<Quillon_PluginSuite_Preset><Attribute vendor=\"X\" version=\"abc\"/>"
                                "<Data><Parameters/></Data></Quillon_PluginSuite_Preset>", "X", 0, true },
        { "no version", "<Quillon_PluginSuite_Preset><Attribute vendor=\"Y\"/>"
                        "<Data><Parameters/></Data></Quillon_PluginSuite_Preset>", "Y", 0, true },
        { "version 1", "<Quillon_PluginSuite_Preset><Attribute version=\"1\"/>"
                       "<Data><Parameters/></Data></Quillon_PluginSuite_Preset>", "", 1, true },
        { "no attribute element", "<Quillon_PluginSuite_Preset><Data><Parameters/></Data>"
                                  "</Quillon_PluginSuite_Preset>", "", 0, true },
        { "no parameter tree", "<Quillon_PluginSuite_Preset><Attribute vendor=\"Quillon\"/><Data/>"
                               "</Quillon_PluginSuite_Preset>", "Quillon", 0, false },
    };

    // Each value set here would show if it leaked into a result: the one parameter would make the
    // child count 1 instead of 0, and the texts would leave category or comment non-empty.
    ProgramFile templ = makeProgram({ 7.0 });
    templ.category = "Template category";
    templ.comment = "Template comment";

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto xml = juce::parseXML(c.xml);
        ASSERT_NE(xml, nullptr);
        const auto read = ProgramFile::createFromXml(*xml, &templ);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->vendor, c.vendor);
        EXPECT_EQ(read->version, c.version);
        EXPECT_TRUE(read->category.isEmpty());
        EXPECT_TRUE(read->comment.isEmpty());
        EXPECT_EQ(read->parameters.isValid(), c.parametersValid);
        // An invalid tree also reports 0 children, so the count proves something only when the
        // tree is valid.
        if (c.parametersValid)
        {
            EXPECT_EQ(read->parameters.getNumChildren(), 0);
        }
    }
}

// Every malformed or hostile file gives no program, never blocks, and is left
// exactly as it was.
TEST(ProgramFile, BadFilesGiveNoProgramAndStayUntouched)
{
    TempFolder temp;
    const auto valid = temp["valid.xml"];
    filledProgram().writeToFile(valid);
    const auto validText = readAll(valid);

    juce::MemoryBlock bomb;
    {
        // Far more text than the cap once inflated, a few kilobytes on disk.
        juce::String element = "<Quillon_PluginSuite_Preset><Attribute comment=\"";
        juce::MemoryOutputStream text;
        text << element;
        // Each pass adds 16 characters, so the attribute text alone ends at least 1024 bytes above
        // the limit.
        for (size_t i = 0; i < ProgramFile::maxDecompressedSize + 1024; i += 16)
            text << "aaaaaaaaaaaaaaaa";
        text << "\"/><Data><Parameters/></Data></Quillon_PluginSuite_Preset>";
        bomb = zlibCompress(text.getData(), text.getDataSize());
    }
    // A packed file above maxFileSize could be refused for its size on disk, and the limit on
    // inflated text would go untested.
    ASSERT_LT(bomb.getSize(), ProgramFile::maxFileSize);

    // The bytes ff and fe occur nowhere in valid UTF-8, and the text around them is intact, so the
    // encoding is the only thing wrong.
    const std::string invalidUtf8 = validText.substr(0, 100) + "\xff\xfe" + validText.substr(100);
    // The lead byte e2 announces a character of three bytes, but the data ends after the second.
    const std::string cutMultiByte = "<Quillon_PluginSuite_Preset><Attribute comment=\"\xe2\x84";
    // The NUL is built with an explicit length because a C string would end at it; for the same
    // reason this case is written with writeBytes.
    const std::string withNul = validText.substr(0, 60) + std::string(1, '\0') + validText.substr(60);
    const std::string truncatedZlib = [&] {
        const auto packed = zlibCompress(validText.data(), validText.size());
        return std::string(static_cast<const char*>(packed.getData()), packed.getSize() / 2);
    }();

    struct Case
    {
        const char* name;
        std::function<void(const juce::File&)> make;
    };
    const std::vector<Case> cases = {
        { "truncated", [&](const juce::File& f) { writeText(f, validText.substr(0, validText.size() / 2)); } },
        { "empty", [&](const juce::File& f) { writeText(f, {}); } },
        { "wrong root", [&](const juce::File& f) {
              writeText(f, juce::String(validText).replace("Quillon_PluginSuite_Preset", "Other_Preset")); } },
        { "not XML", [&](const juce::File& f) { writeText(f, "{ \"vendor\": \"Quillon\" }"); } },
        { "invalid UTF-8", [&](const juce::File& f) { writeBytes(f, invalidUtf8.data(), invalidUtf8.size()); } },
        { "cut multi-byte character", [&](const juce::File& f) {
              writeBytes(f, cutMultiByte.data(), cutMultiByte.size()); } },
        { "NUL byte", [&](const juce::File& f) { writeBytes(f, withNul.data(), withNul.size()); } },
        { "truncated zlib", [&](const juce::File& f) { writeBytes(f, truncatedZlib.data(), truncatedZlib.size()); } },
        { "zlib bomb", [&](const juce::File& f) { writeBytes(f, bomb.getData(), bomb.getSize()); } },
        { "huge", [&](const juce::File& f) {
              writeText(f, validText);
              // Growing the file pads it with zero bytes to one byte past the limit.
              std::filesystem::resize_file(f.getFullPathName().toStdString(), ProgramFile::maxFileSize + 1); } },
        { "folder named like a preset", [](const juce::File& f) { f.createDirectory(); } },
        { "missing", [](const juce::File&) {} },
        { "FIFO", [](const juce::File& f) { ASSERT_EQ(::mkfifo(f.getFullPathName().toRawUTF8(), 0600), 0); } },
        { "dangling link", [&](const juce::File& f) {
              ASSERT_EQ(::symlink(temp["gone.xml"].getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0); } },
    };

    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = temp.get().getChildFile("case" + juce::String(n++) + ".xml");
        c.make(file);
        // Only a regular file is read here: opening a FIFO that has no writer would block the test
        // itself. For folders, links to nothing and missing paths both snapshots are empty
        // strings.
        const auto snapshot = [&] {
            return plumo::juce_plugin_template::BoundedFileReader::isRegularFile(file) ? readAll(file) : std::string();
        };
        const auto before = snapshot();

        EXPECT_EQ(ProgramFile::readFromFile(file, nullptr), nullptr);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(readAll(valid), validText);
}

TEST(ProgramFile, UnreadableFileGivesNoProgram)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";

    TempFolder temp;
    const auto file = temp["locked.xml"];
    filledProgram().writeToFile(file);
    // The content is valid, so the missing read permission is the only reason for a null result.
    ASSERT_EQ(::chmod(file.getFullPathName().toRawUTF8(), 0), 0);
    EXPECT_EQ(ProgramFile::readFromFile(file, nullptr), nullptr);
    ::chmod(file.getFullPathName().toRawUTF8(), 0600);
}

TEST(ProgramFile, FailedWriteRaisesAndReplacesNothing)
{
    TempFolder temp;
    // A folder occupies the target name, so the write cannot put its file there. The text inside
    // shows that the folder was not emptied or replaced on the way.
    const auto folder = temp["Bank/Taken.xml"];
    folder.createDirectory();
    folder.getChildFile("inside.txt").replaceWithText("kept");

    EXPECT_THROW(filledProgram().writeToFile(folder), std::runtime_error);
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_EQ(readAll(folder.getChildFile("inside.txt")), "kept");

    try
    {
        // writeToFile does not create missing parent folders, which is why writeProgram creates
        // them before it calls this method.
        filledProgram().writeToFile(temp["Missing/Folder/New.xml"]);
        FAIL() << "a write into a missing folder must fail";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "failed to write");
    }
    EXPECT_FALSE(temp["Missing/Folder/New.xml"].exists());
}
