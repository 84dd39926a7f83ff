/*
 * Checks the two stored reference lists, the favourites and the 128 program change slots, against
 * rescans, restarts, removed files and damaged list files. In memory the tables hold program
 * numbers, while on disk an entry carries a path, and the tests compare paths because numbers
 * shift. A library reads the lists when it is opened and writes them on storeRefs() or when it is
 * destroyed, so the inner blocks that end a library are what puts its edits on disk. Entries whose
 * file is gone are dropped with a notice; those whose folder cannot be read are held back and
 * return later.
 */
#include "PresetLibraryFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <functional>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillon_test;
using plumo::juce_plugin_template::SoundDatasource;

namespace {

constexpr int favorites = SoundDatasource::tableFavorites;
constexpr int slots = SoundDatasource::tableProgramChange;

// Translates the numbers in list order, so the result also shows the order of the favourites. A
// number without a program fails the test but does not end the loop.
std::vector<std::string> favoritePaths(BrowserDatasource& library)
{
    std::vector<std::string> paths;
    for (const auto number : library.getSoundReferenceTable(favorites).getNumbers())
    {
        SoundInfo info;
        EXPECT_TRUE(library.getSoundInfo(number, info));
        paths.push_back(info.path);
    }
    return paths;
}

// Gives an empty string for a slot that holds -1 or another number without a program.
std::string slotPath(BrowserDatasource& library, int slot)
{
    SoundInfo info;
    if (!library.getSoundInfo(library.getSoundReferenceTable(slots).get(slot), info))
        return {};
    return info.path;
}

std::string pathOf(const juce::File& file)
{
    return file.getFullPathName().toStdString();
}

// The path goes into the JSON text unescaped, so it must not contain quotes or backslashes.
juce::String entry(int index, int patch, const juce::File& file)
{
    return "{\"index\": " + juce::String(index) + ", \"patch\": " + juce::String(patch) + ", \"path\": \""
           + file.getFullPathName() + "\"}";
}

// Takes the messages out of the library, so a later getNumAlertMessages() counts just the new
// ones.
std::vector<std::unique_ptr<BrowserDatasource::AlertMessage>> drain(BrowserDatasource& library)
{
    std::vector<std::unique_ptr<BrowserDatasource::AlertMessage>> messages;
    while (auto message = library.popAlertMessage())
        messages.push_back(std::move(message));
    return messages;
}

} // namespace

TEST(ReferenceLists, FirstStartCreatesEmptyListsAndStoresEmptyArrays)
{
    PresetTree tree;
    ASSERT_FALSE(tree.folders.settings.exists());
    auto library = tree.openLibrary();

    EXPECT_TRUE(tree.favoritesFile().existsAsFile());
    // Opening creates the files with no content at all, and such a file must not be taken for a
    // damaged list: no notice is expected below.
    EXPECT_EQ(tree.favoritesFile().getSize(), 0);
    EXPECT_EQ(tree.programChangeFile().getSize(), 0);
    // Table 0 lists the programs of the library themselves, here the six numbers 0 to 5.
    EXPECT_EQ(library->getSoundReferenceTable(0).getNumbers(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(library->getSoundReferenceTable(favorites).size(), 0);
    // The slot table has a fixed size of 128 with -1 for an empty slot, whereas the favourites
    // start at size 0 and grow.
    EXPECT_EQ(library->getSoundReferenceTable(slots).getNumbers(), std::vector<int>(128, -1));
    EXPECT_EQ(library->getNumAlertMessages(), 0);

    library->storeRefs();
    EXPECT_EQ(readAll(tree.favoritesFile()), "[]");
    // Empty slots are left out of the file, so 128 times -1 is stored as an empty array.
    EXPECT_EQ(readAll(tree.programChangeFile()), "[]");
}

// Numbers change with every scan; the lists must keep naming the same files.
TEST(ReferenceLists, EntriesFollowTheirFilesAcrossRenumberingRenameAndAFreshLibrary)
{
    PresetTree tree;
    const auto mine = tree.user("User/Mine.xml");
    const auto zed = tree.factory("B/Zed.xml");
    const auto a = tree.factory("a/A.xml");
    {
        auto library = tree.openLibrary();
        auto& fav = library->getSoundReferenceTable(favorites);
        fav.add(numberOf(*library, mine));
        fav.add(numberOf(*library, zed));
        fav.add(numberOf(*library, mine));   // already there
        auto& pc = library->getSoundReferenceTable(slots);
        // Unlike a favourite, one program may sit in several slots.
        pc.set(3, numberOf(*library, mine));
        pc.set(7, numberOf(*library, mine));
        pc.set(127, numberOf(*library, a));

        // A new preset that sorts first renumbers every program.
        writeProgram(tree.factory("a/0first.xml"), makeProgram());
        library->reload();
        // A had number 0 until the new preset took it. Had slot 127 kept its 0, it would now name
        // 0first.xml, so the reload must translate the tables by path.
        EXPECT_EQ(numberOf(*library, a), 1);
        EXPECT_EQ(favoritePaths(*library), (std::vector<std::string> { pathOf(mine), pathOf(zed) }));
        EXPECT_EQ(slotPath(*library, 3), pathOf(mine));
        EXPECT_EQ(slotPath(*library, 7), pathOf(mine));
        EXPECT_EQ(slotPath(*library, 127), pathOf(a));

        // The edit command renames a file and has the stored lists follow it.
        const auto renamed = tree.factory("B/Zed Renamed.xml");
        ASSERT_TRUE(zed.moveFileTo(renamed));
        // Must follow the move before any reload: a rescan in between would find Zed.xml gone and
        // drop the favourite with a notice. The new path can be looked up right away, without a
        // reload.
        library->rewriteStoredPath(zed.getFullPathName(), renamed.getFullPathName());
        EXPECT_EQ(favoritePaths(*library), (std::vector<std::string> { pathOf(mine), pathOf(renamed) }));
        EXPECT_EQ(library->getNumAlertMessages(), 0);
        // Puts the old name back, so that the fresh library further down finds the paths it
        // expects.
        ASSERT_TRUE(renamed.moveFileTo(zed));
        library->rewriteStoredPath(renamed.getFullPathName(), zed.getFullPathName());
    }   // the library stores its lists when it goes

    const auto slotsText = juce::JSON::parse(tree.programChangeFile());
    ASSERT_TRUE(slotsText.isArray());
    // Three slots are filled, 3, 7 and 127. The loop looks at the first two, which hold the same
    // program.
    ASSERT_EQ(slotsText.size(), 3);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(static_cast<int>(slotsText[i]["index"]), i == 0 ? 3 : 7);
        // Compares the two entries with each other, as they name one program; the value itself is
        // left open.
        EXPECT_EQ(slotsText[i]["patch"], slotsText[0]["patch"]);
        EXPECT_EQ(slotsText[i]["path"].toString(), mine.getFullPathName());
    }

    auto fresh = tree.openLibrary();
    EXPECT_EQ(favoritePaths(*fresh), (std::vector<std::string> { pathOf(mine), pathOf(zed) }));
    EXPECT_EQ(slotPath(*fresh, 3), pathOf(mine));
    EXPECT_EQ(slotPath(*fresh, 127), pathOf(a));
    EXPECT_EQ(fresh->getNumAlertMessages(), 0);
}

// The file lies in a folder that was there at start, or in the user folder
// that this run had to create (a first start) and the user saved it into:
// either way its removal is noticed.
TEST(ReferenceLists, AFileRemovedOutsideGivesOneNoticePerList)
{
    for (const bool newUserFolder : { false, true })
    {
        SCOPED_TRACE(newUserFolder ? "user folder created by this run" : "folders there at start");
        PresetTree tree;
        if (newUserFolder)
            ASSERT_TRUE(tree.folders.userRoot.deleteRecursively());
        auto library = tree.openLibrary();
        const auto gone = newUserFolder ? tree.user("User/Saved.xml") : tree.factory("B/Zed.xml");
        const auto kept = tree.factory("a/A.xml");
        if (newUserFolder)
        {
            writeProgram(gone, makeProgram());
            // The saved file has no number until a rescan, and the lists take numbers.
            library->reload();
        }
        library->getSoundReferenceTable(favorites).add(numberOf(*library, gone));
        library->getSoundReferenceTable(favorites).add(numberOf(*library, kept));
        library->getSoundReferenceTable(slots).set(5, numberOf(*library, gone));

        // Done without rewriteStoredPath(), so to the library this is a removal, and the file
        // under its new name does not inherit the entries.
        ASSERT_TRUE(gone.moveFileTo(gone.getSiblingFile("Renamed.xml")));
        library->reload();

        const auto messages = drain(*library);
        // The lost file was in both lists, which makes one message for each, the favourites first.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0]->type, BrowserDatasource::alertFavorites);
        EXPECT_EQ(messages[0]->paths, juce::StringArray(gone.getFullPathName()));
        EXPECT_EQ(messages[1]->type, BrowserDatasource::alertProgramChange);
        EXPECT_EQ(messages[1]->paths, juce::StringArray(gone.getFullPathName()));
        EXPECT_EQ(favoritePaths(*library), (std::vector<std::string> { pathOf(kept) }));
        EXPECT_EQ(library->getSoundReferenceTable(slots).get(5), -1);

        // The entries went with the first notice, so a second scan has nothing left to report.
        library->reload();
        EXPECT_EQ(library->getNumAlertMessages(), 0);
        EXPECT_EQ(readAll(tree.favoritesFile()).find(gone.getFileName().toStdString()), std::string::npos);
    }
}

TEST(ReferenceLists, StoredEntriesAreReadByPathOnly)
{
    PresetTree tree;
    const auto a = tree.factory("a/A.xml");
    const auto b = tree.factory("a/b.xml");
    const auto mine = tree.user("User/Mine.xml");
    // Differs from the stored name in case alone and is still expected to lead to Mine.xml.
    const auto otherCase = juce::File(mine.getFullPathName().replace("Mine.xml", "MINE.xml"));
    // The patch values 40 to 42 name no program here and have no effect. The second entry for A is
    // a duplicate, and 17 and "text" are not objects; these are skipped, which leaves A, b and
    // Mine.
    writeText(tree.favoritesFile(),
              "[" + entry(0, 40, a) + ", " + entry(1, 41, b) + ", " + entry(2, 42, a) + ", 17, \"text\", "
                  + entry(3, 0, otherCase) + "]");
    // Slots 128 and -1 are out of range and dropped without a notice. Slot 9 comes twice and the
    // later entry wins, so it holds Mine and not A.
    writeText(tree.programChangeFile(),
              "[" + entry(3, 99, b) + ", " + entry(7, 99, b) + ", " + entry(128, 0, a) + ", " + entry(-1, 0, a)
                  + ", " + entry(9, 0, a) + ", " + entry(9, 0, mine)
                  + ", {\"index\": 4, \"patch\": 1, \"path\": \"a/A.xml\"}, {\"index\": 6}]");

    auto library = tree.openLibrary();
    EXPECT_EQ(favoritePaths(*library), (std::vector<std::string> { pathOf(a), pathOf(b), pathOf(mine) }));

    const auto pc = library->getSoundReferenceTable(slots).getNumbers();
    ASSERT_EQ(pc.size(), 128u);
    for (int s = 0; s < 128; ++s)
    {
        const auto expected = s == 3 || s == 7 ? pathOf(b) : s == 9 ? pathOf(mine) : std::string();
        EXPECT_EQ(slotPath(*library, s), expected) << "slot " << s;
    }

    // A relative path and an entry without a path are stale.
    const auto messages = drain(*library);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->type, BrowserDatasource::alertProgramChange);
    // Both stale entries share one message, in file order, and an entry without a path is listed
    // as an empty string.
    EXPECT_EQ(messages[0]->paths, juce::StringArray({ "a/A.xml", "" }));
}

// A preset folder that is missing (moved documents folder, unmounted disk)
// must not cost the user a single stored entry.
TEST(ReferenceLists, EntriesOfAMissingRootAreKeptWithoutNotice)
{
    PresetTree tree;
    const auto mine = tree.user("User/Mine.xml");
    const auto zed = tree.factory("B/Zed.xml");
    {
        auto library = tree.openLibrary();
        library->getSoundReferenceTable(favorites).add(numberOf(*library, mine));
        library->getSoundReferenceTable(favorites).add(numberOf(*library, zed));
        library->getSoundReferenceTable(slots).set(12, numberOf(*library, mine));
    }

    const auto away = tree.temp["user-away"];
    ASSERT_TRUE(tree.folders.userRoot.moveFileTo(away));
    {
        auto library = tree.openLibrary();
        EXPECT_EQ(library->getNumAlertMessages(), 0);
        EXPECT_EQ(favoritePaths(*library), (std::vector<std::string> { pathOf(zed) }));
        // The slot reads as empty, but its entry must survive inside the library, because the
        // lists are written again when this block ends.
        EXPECT_EQ(library->getSoundReferenceTable(slots).get(12), -1);

        // Edits made meanwhile are kept as well.
        library->getSoundReferenceTable(slots).set(20, numberOf(*library, zed));
        library->reload();
        EXPECT_EQ(library->getNumAlertMessages(), 0);
    }

    // Clears whatever stands at the user root by now, so that the folder can be moved back to its
    // old path.
    ASSERT_TRUE(tree.folders.userRoot.deleteRecursively());
    ASSERT_TRUE(away.moveFileTo(tree.folders.userRoot));
    auto library = tree.openLibrary();
    EXPECT_EQ(library->getNumAlertMessages(), 0);
    // In the order the user gave them.
    EXPECT_EQ(favoritePaths(*library), (std::vector<std::string> { pathOf(mine), pathOf(zed) }));
    EXPECT_EQ(slotPath(*library, 12), pathOf(mine));
    EXPECT_EQ(slotPath(*library, 20), pathOf(zed));
}

// A bank that cannot be listed for a moment (here: its permissions taken
// away while the scan runs as an ordinary user) keeps its favourites and
// slots, without a notice, until it can be read again.
TEST(ReferenceLists, EntriesOfAnUnlistableBankAreKeptWithoutNotice)
{
    PresetTree tree;
    const auto mine = tree.user("User/Mine.xml");
    const auto zed = tree.factory("B/Zed.xml");
    {
        auto library = tree.openLibrary();
        library->getSoundReferenceTable(favorites).add(numberOf(*library, mine));
        library->getSoundReferenceTable(favorites).add(numberOf(*library, zed));
        library->getSoundReferenceTable(slots).set(12, numberOf(*library, mine));
    }

    const auto bank = tree.user("User").getFullPathName();
    // The folder still exists but its content cannot be listed, which must not be mistaken for
    // deleted files.
    ASSERT_EQ(::chmod(bank.toRawUTF8(), 0), 0);
    std::unique_ptr<BrowserDatasource> library;
    {
        // Root reads every folder whatever its permissions: scan as nobody.
        struct AsNobody
        {
            // Changes the effective user on construction and returns to root when the block ends,
            // also on the early exit by GTEST_SKIP. An ordinary user may not make this change, so
            // ok is false there and the test is skipped.
            bool ok = ::seteuid(65534) == 0;
            ~AsNobody() { if (ok) ::seteuid(0); }
        } nobody;
        if (!nobody.ok)
        {
            ::chmod(bank.toRawUTF8(), 0755);
            GTEST_SKIP() << "cannot change the effective user";
        }
        library = tree.openLibrary();
    }
    EXPECT_EQ(library->getNumAlertMessages(), 0);
    EXPECT_EQ(favoritePaths(*library), (std::vector<std::string> { pathOf(zed) }));
    // Stores the lists while the bank is still closed, so the hidden entries have to be written
    // back as well.
    library.reset();
    ASSERT_EQ(::chmod(bank.toRawUTF8(), 0755), 0);

    library = tree.openLibrary();
    EXPECT_EQ(library->getNumAlertMessages(), 0);
    std::vector<std::string> paths = favoritePaths(*library);
    // Sorted because this test checks that both favourites return, not where. The expected list is
    // therefore in path order, Zed before Mine, and not in the order of adding.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string> { pathOf(zed), pathOf(mine) }));
    EXPECT_EQ(slotPath(*library, 12), pathOf(mine));
}

TEST(ReferenceLists, BrokenListFilesLoseNothing)
{
    // The byte 0xff cannot occur in UTF-8. The rest is well-formed JSON, so the encoding is the
    // one thing that spoils the file.
    const std::string invalidUtf8 = "[{\"index\": 0, \"patch\": 0, \"path\": \"/x\xff\"}]";
    struct Case
    {
        const char* name;
        std::function<void(const juce::File&)> make;
        bool rewritten;    // false: the file is left exactly as it is
    };
    const std::vector<Case> cases = {
        { "not JSON", [](const juce::File& f) { writeText(f, "[{\"index\": 0, \"path\": "); }, true },
        { "not an array", [](const juce::File& f) { writeText(f, "{\"index\": 0}"); }, true },
        { "invalid UTF-8", [&](const juce::File& f) { writeBytes(f, invalidUtf8.data(), invalidUtf8.size()); }, true },
        { "folder", [](const juce::File& f) { f.createDirectory(); }, false },
        { "huge", [](const juce::File& f) {
              writeText(f, "[]");
              // Extends the valid "[]" to one byte above the limit, so the size alone decides the
              // case.
              std::filesystem::resize_file(f.getFullPathName().toStdString(), BrowserDatasource::maxListFileSize + 1); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PresetTree tree;
        const auto file = tree.favoritesFile();
        c.make(file);
        const auto before = file.existsAsFile() ? readAll(file) : std::string();

        auto library = tree.openLibrary();
        EXPECT_EQ(library->getSoundReferenceTable(favorites).size(), 0);
        // Gives the list something to store, so that storeRefs() would have to replace the damaged
        // file.
        library->getSoundReferenceTable(favorites).add(0);
        library->storeRefs();

        const auto backup = tree.folders.settings.getChildFile("Favorite.json.bak");
        if (c.rewritten)
        {
            // The old bytes are moved to a backup before the new list is written, so nothing the
            // user had is lost.
            EXPECT_EQ(readAll(backup), before);
            EXPECT_NE(readAll(file).find("A.xml"), std::string::npos);
        }
        else
        {
            EXPECT_FALSE(backup.exists());
            // Here the new favourite is not stored: a folder stays a folder, and the huge file
            // keeps its size of maxListFileSize + 1.
            EXPECT_EQ(file.isDirectory(), std::string(c.name) == "folder");
            EXPECT_EQ(file.existsAsFile() ? file.getSize() : 0,
                      std::string(c.name) == "huge" ? static_cast<juce::int64>(BrowserDatasource::maxListFileSize + 1) : 0);
        }
        // The other list is unaffected.
        EXPECT_EQ(readAll(tree.programChangeFile()), "[]");
    }
}

// The host asks for program names (slot table, then the entry's name) from its
// own thread while the message thread edits the slots and rescans. Meant to be
// run under the thread sanitiser as well.
TEST(ReferenceLists, SlotsAndEntriesCanBeReadFromAnotherThread)
{
    PresetTree tree;
    auto library = tree.openLibrary();
    // The host thread goes on using this reference during the reloads, so reload() has to update
    // the table in place and must not replace it.
    auto& pc = library->getSoundReferenceTable(slots);

    std::atomic<bool> stop { false };
    std::atomic<int> namesSeen { 0 };
    // Counts in an atomic and makes no test assertions of its own; the results are checked after
    // the join.
    std::thread host([&] {
        while (!stop.load())
            for (int s = 0; s < 128; ++s)
            {
                SoundInfo info;
                if (library->getSoundInfo(pc.get(s), info) && !info.name.empty())
                    namesSeen.fetch_add(1);
            }
    });

    for (int round = 0; round < 10; ++round)
    {
        // The numbers stay within 0 to 5, so they name programs throughout. Slot 5 gets 5 in round
        // 0 and, as (5 + 9) % 6, 2 in round 9.
        for (int s = 0; s < 128; ++s)
            pc.set(s, (s + round) % 6);
        library->reload();
    }
    stop = true;
    // Must come before the locals the thread captured by reference go away.
    host.join();

    // Shows that the host thread really read names; without it the test could pass with no overlap
    // at all.
    EXPECT_GT(namesSeen.load(), 0);
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ(pc.get(s), (s + 9) % 6) << "slot " << s;
}
