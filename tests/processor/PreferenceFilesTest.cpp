// The preference files and the controller map are read at start and written
// at exit. Whatever stands in their place must neither hold up the start nor
// be lost: a FIFO or a folder is left alone, an unreadable file is copied
// aside before it is replaced, and one that cannot be copied is not replaced.
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace plumo;
using namespace plumo::juce_plugin_template;

namespace {

// Lowers the largest file this process may write, so that copying a file
// larger than that fails even for root.
struct FileSizeLimit
{
    rlimit saved{};
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};

bool isFifo(const juce::File& file)
{
    struct stat info {};
    return ::lstat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO(info.st_mode);
}

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// Text no XML parser accepts, longer than the file size limit above.
juce::String garbage() { return "<Global><Data>" + juce::String::repeatedString("&bogus; ", 400); }

const char* const kFiles[] = { "global.xml", "screen.xml", "cc_map.xml" };

} // namespace

TEST(PreferenceFiles, FifosAndFoldersNeitherBlockTheStartNorGetReplaced)
{
    for (const bool fifo : { true, false })
    {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        test::TempFolders temp;
        const auto prefs = temp.paths().preferenceFolder;
        prefs.createDirectory();
        for (const auto* name : kFiles)
        {
            const auto file = prefs.getChildFile(name);
            if (fifo)
                ASSERT_EQ(::mkfifo(file.getFullPathName().toRawUTF8(), 0600), 0);
            else
                ASSERT_TRUE(file.createDirectory().wasOk());
        }

        const auto start = juce::Time::getMillisecondCounterHiRes();
        auto p = std::make_unique<PluginProcessor>(temp.paths());
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000.0);
        EXPECT_EQ(static_cast<int>(p->editorState.getProperty("ViewScaling")), 100);
        EXPECT_EQ(p->notices.size(), 2u); // global.xml and screen.xml are left as they are
        p.reset();

        for (const auto* name : kFiles)
        {
            SCOPED_TRACE(name);
            const auto file = prefs.getChildFile(name);
            EXPECT_TRUE(fifo ? isFifo(file) : file.isDirectory());
            EXPECT_FALSE(file.getSiblingFile(juce::String(name) + ".unreadable").exists());
        }
    }
}

TEST(PreferenceFiles, UnreadableFilesAreCopiedAsideBeforeTheyAreReplaced)
{
    test::TempFolders temp;
    const auto prefs = temp.paths().preferenceFolder;
    prefs.createDirectory();
    for (const auto* name : kFiles)
        prefs.getChildFile(name).replaceWithText(garbage());
    const auto before = bytesOf(prefs.getChildFile("global.xml"));

    auto p = std::make_unique<PluginProcessor>(temp.paths());
    ASSERT_EQ(p->notices.size(), 2u);
    EXPECT_TRUE(p->notices.pop()->message.contains("screen.xml.unreadable"));
    p.reset();

    for (const auto* name : kFiles)
    {
        SCOPED_TRACE(name);
        const auto file = prefs.getChildFile(name);
        EXPECT_EQ(bytesOf(file.getSiblingFile(juce::String(name) + ".unreadable")), before);
        // Replaced at exit by a file that reads again.
        EXPECT_NE(juce::parseXML(file), nullptr);
    }

    // Global values of another version may be a newer program's: kept too.
    const auto global = prefs.getChildFile("global.xml");
    global.replaceWithText("<Global><Attribute version=\"2\"/><Data/></Global>");
    const auto newer = bytesOf(global);
    prefs.getChildFile("global.xml.unreadable").deleteFile();
    p = std::make_unique<PluginProcessor>(temp.paths());
    p.reset();
    EXPECT_EQ(bytesOf(prefs.getChildFile("global.xml.unreadable")), newer);
}

TEST(PreferenceFiles, AFileThatCannotBeCopiedIsNotReplaced)
{
    test::TempFolders temp;
    const auto prefs = temp.paths().preferenceFolder;
    prefs.createDirectory();
    for (const auto* name : kFiles)
        prefs.getChildFile(name).replaceWithText(garbage());
    const auto before = bytesOf(prefs.getChildFile("global.xml"));
    ASSERT_GT(before.getSize(), 2048u);

    std::unique_ptr<PluginProcessor> p;
    {
        FileSizeLimit limit(1024);
        p = std::make_unique<PluginProcessor>(temp.paths());
    }
    ASSERT_EQ(p->notices.size(), 2u);
    EXPECT_TRUE(p->notices.pop()->message.contains("left as it is"));
    EXPECT_FALSE(p->midiCCProcessor->mayWriteDefaultSettingFile());
    p.reset();

    for (const auto* name : kFiles)
    {
        SCOPED_TRACE(name);
        const auto file = prefs.getChildFile(name);
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_FALSE(file.getSiblingFile(juce::String(name) + ".unreadable").exists());
    }
}
