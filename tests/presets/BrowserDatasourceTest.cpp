/*
 * Tests how a preset library is built from a factory and a user folder tree, and how banks,
 * programs and categories are then found by number, path or filter. A fixture lays out the files,
 * opening the library scans them, and the assertions read the result through indexes that start at
 * 0. A file written after that scan is known to the library only once it is reloaded. The sort
 * orders are tested on their own, without any files.
 */
#include "PresetLibraryFixture.h"

#include <gtest/gtest.h>

using namespace quillon_test;
using plumo::juce_plugin_template::SoundDatasource;

namespace {

// Collects the names in library order and checks on the way that each entry reports its own
// position as its number.
std::vector<std::string> programNames(const SoundDatasource& library)
{
    std::vector<std::string> names;
    for (int i = 0; i < library.getNumSounds(); ++i)
    {
        SoundInfo info;
        library.getSoundInfo(i, info);
        EXPECT_EQ(info.number, i);
        names.push_back(info.name);
    }
    return names;
}

} // namespace

TEST(BrowserDatasource, ScanListsBanksProgramsAndCategoriesInOrder)
{
    PresetTree tree;
    const char* refused[] = { "a/Foreign.xml", "a/OtherProduct.xml", "a/Version1.xml", "a/Broken.xml" };
    std::vector<std::string> refusedBefore;
    for (const auto* name : refused)
        refusedBefore.push_back(readAll(tree.factory(name)));

    auto library = tree.openLibrary();
    // openLibrary has already scanned the folders, so this is a second scan: it has to give the
    // same six programs, not append to them.
    library->reload();

    for (size_t i = 0; i < refusedBefore.size(); ++i)
        EXPECT_EQ(readAll(tree.factory(refused[i])), refusedBefore[i]) << refused[i];

    // The flag is isUserBank. Two banks are named User, so a name alone does not identify a bank;
    // programs refer to one by its index here.
    const std::vector<std::pair<std::string, bool>> banks = {
        { "a", false }, { "B", false }, { "User", false }, { "Live", false }, { "User", true }
    };
    ASSERT_EQ(library->getNumBanks(), static_cast<int>(banks.size()));
    for (size_t i = 0; i < banks.size(); ++i)
    {
        const auto bank = library->getBankInfo(static_cast<int>(i));
        EXPECT_EQ(bank.name, banks[i].first);
        EXPECT_EQ(bank.isUserBank, banks[i].second) << bank.name;
    }

    // Another vendor or product, version 1, broken text, a folder, a file in
    // the root and one two levels down are all left out, and left as they are.
    EXPECT_EQ(programNames(*library), (std::vector<std::string> { "A", "a1", "b", "Zed", "f", "Mine" }));

    struct Expected
    {
        int bankIndex;
        bool editable;
        juce::File file;
        std::string category;
    };
    // The position in this table is the program number. The bank index jumps from 2 to 4 because
    // bank 3, Live, is listed although it holds no accepted program.
    const Expected expected[] = {
        { 0, false, tree.factory("a/A.xml"), "BASS" }, { 0, false, tree.factory("a/a1.xml"), "" },
        { 0, false, tree.factory("a/b.xml"), "bass" }, { 1, false, tree.factory("B/Zed.xml"), "Drive" },
        { 2, false, tree.factory("User/f.xml"), "drum" }, { 4, true, tree.user("User/Mine.xml"), "Drive" },
    };
    for (int i = 0; i < 6; ++i)
    {
        SoundInfo info;
        ASSERT_TRUE(library->getSoundInfo(i, info));
        EXPECT_EQ(info.bankIndex, expected[i].bankIndex) << info.name;
        EXPECT_EQ(info.editable, expected[i].editable) << info.name;
        EXPECT_EQ(info.path, expected[i].file.getFullPathName().toStdString());
        EXPECT_EQ(info.category, expected[i].category) << info.name;
    }

    std::vector<std::string> categories;
    for (int i = 0; i < library->getNumCategories(); ++i)
        categories.push_back(library->getCategoryName(i));
    // Categories are distinct by exact bytes, so BASS and bass stay apart while Drive, used by Zed
    // and Mine, appears once. The empty category comes last, at index 4.
    EXPECT_EQ(categories, (std::vector<std::string> { "BASS", "bass", "Drive", "drum", "" }));

    // -2 selects every program. Index 2 is Drive, held by programs 3 and 5. -1 selects programs
    // without a category, here only a1, and an index past the end such as 99 gives the same
    // result.
    EXPECT_EQ(library->getCategoryFilteredProgramNumbers(-2), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(library->getCategoryFilteredProgramNumbers(2), (std::vector<int> { 3, 5 }));
    EXPECT_EQ(library->getCategoryFilteredProgramNumbers(-1), (std::vector<int> { 1 }));
    EXPECT_EQ(library->getCategoryFilteredProgramNumbers(99), (std::vector<int> { 1 }));
}

TEST(BrowserDatasource, LookupsOutOfRangeChangeNothing)
{
    PresetTree tree;
    auto library = tree.openLibrary();

    SoundInfo out;
    out.name = "unchanged";
    EXPECT_FALSE(library->getSoundInfo(-1, out));
    EXPECT_FALSE(library->getSoundInfo(library->getNumSounds(), out));
    EXPECT_EQ(out.name, "unchanged");

    EXPECT_TRUE(library->getBankInfo(-1).name.empty());
    EXPECT_FALSE(library->getBankInfo(99).isUserBank);
    EXPECT_TRUE(library->getCategoryName(99).empty());

    // Unlike getSoundInfo, a failed path lookup does write its output: 7 has to become -1.
    // Foreign.xml exists on disk, but the scan refused it.
    int number = 7;
    EXPECT_FALSE(library->findSoundInfo(tree.factory("a/Foreign.xml").getFullPathName().toStdString(), number));
    EXPECT_EQ(number, -1);
}

TEST(BrowserDatasource, PathLookupPrefersExactCase)
{
    PresetTree tree;
    // These are two files only on a case-sensitive file system.
    writeProgram(tree.user("Live/Bass.xml"), makeProgram({ 1 }));
    writeProgram(tree.user("Live/bass.xml"), makeProgram({ 2 }));
    auto library = tree.openLibrary();

    for (const auto* name : { "Live/Bass.xml", "Live/bass.xml" })
    {
        SoundInfo info;
        // Goes from path to number and back to path. A lookup that ignored case from the start
        // would give both names the same entry, and one path would not match.
        ASSERT_TRUE(library->getSoundInfo(numberOf(*library, tree.user(name)), info)) << name;
        EXPECT_EQ(info.path, tree.user(name).getFullPathName().toStdString());
    }

    int number = -1;
    // No file has this exact spelling, so the lookup falls back to ignoring case and finds
    // a/A.xml, number 0.
    EXPECT_TRUE(library->findSoundInfo(tree.factory("A/a.XML").getFullPathName().toStdString(), number));
    EXPECT_EQ(number, 0);
}

TEST(BrowserDatasource, MissingRootsGiveTheUserBankOnly)
{
    TempFolder temp;
    FakeProgramIO io;
    const auto folders = PresetFolders::under(temp.get());
    BrowserDatasource library(io, folders);
    library.reloadMaster_();
    library.reloadRefs_();

    ASSERT_EQ(library.getNumBanks(), 1);
    EXPECT_EQ(library.getBankInfo(0).name, "User");
    EXPECT_TRUE(library.getBankInfo(0).isUserBank);
    EXPECT_EQ(library.getNumSounds(), 0);
    EXPECT_EQ(library.getNumCategories(), 0);
    // Loading creates the user bank's folder but leaves a missing factory root missing.
    EXPECT_TRUE(folders.userRoot.getChildFile("User").isDirectory());
    EXPECT_FALSE(folders.factoryRoot.exists());
}

TEST(BrowserDatasource, NameAndCategoryOrders)
{
    struct Case
    {
        std::string a, b;
        bool programLess, categoryLess;
    };
    // Letters are compared as lower case, which matters for characters between Z and a: _ is 95,
    // below a at 97, but would sort after A at 65.
    const Case cases[] = {
        { "A", "a1", true, true },            // prefix ignoring case comes first
        { "a1", "b", true, true },
        { "b", "A", false, false },
        { "Drive", "drum", true, true },
        { "BASS", "bass", true, true },       // equal ignoring case: bytes decide
        { "bass", "BASS", false, false },
        { "\xc3\xa9t\xc3\xa9", "Zed", true, true },  // non-ASCII bytes sort first
        { "_x", "a", true, true },
        { "Bass", "Bass2", true, true },
        { "Bass2", "Bass", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(SoundDatasource::programNameLess(c.a, c.b), c.programLess);
        EXPECT_EQ(SoundDatasource::categoryNameLess(c.a, c.b), c.categoryLess);
    }
}

TEST(BrowserDatasource, CategoryOrderIsAStrictWeakOrdering)
{
    // Sorting with anything else is undefined: "a" < "aa" < "Ab" < "a" once held.
    const std::vector<std::string> names = { "", "a", "A", "aa", "Ab", "ab", "AB", "b", "B", "a1", "A1",
                                             "_", "\xc3\xa9", "\xc3\x89", "ba", "Ba", "bA" };
    auto less = SoundDatasource::categoryNameLess;
    for (const auto& x : names)
    {
        EXPECT_FALSE(less(x, x)) << x;
        for (const auto& y : names)
        {
            if (less(x, y))
                EXPECT_FALSE(less(y, x)) << x << " / " << y;
            for (const auto& z : names)
            {
                if (less(x, y) && less(y, z))
                    EXPECT_TRUE(less(x, z)) << x << " < " << y << " < " << z;
                // Two names are equivalent when neither comes before the other, and that must
                // carry over from x, y and y, z to x, z.
                const bool xy = !less(x, y) && !less(y, x);
                const bool yz = !less(y, z) && !less(z, y);
                if (xy && yz)
                    EXPECT_TRUE(!less(x, z) && !less(z, x)) << x << " ~ " << y << " ~ " << z;
            }
        }
    }
    EXPECT_TRUE(less("a", "Ab"));
    // Plain byte order would put Ab first, as A is 65 and a is 97. Ignoring case, the second
    // letters decide.
    EXPECT_TRUE(less("Ab", "aa") == false && less("aa", "Ab"));
}

TEST(BrowserDatasource, ReloadProgramTakesNewAttributesFromTheFile)
{
    PresetTree tree;
    auto library = tree.openLibrary();
    const auto number = numberOf(*library, tree.factory("B/Zed.xml"));

    auto changed = makeProgram({ 7 }, "Clean");
    changed.programmer = "Someone";
    changed.comment = "Edited";
    writeProgram(tree.factory("B/Zed.xml"), changed);
    library->reloadProgram(number);

    SoundInfo info;
    ASSERT_TRUE(library->getSoundInfo(number, info));
    EXPECT_EQ(info.name, "Zed");
    EXPECT_EQ(info.category, "Clean");
    EXPECT_EQ(info.programmer, "Someone");
    EXPECT_EQ(info.comment, "Edited");

    // A file that no longer passes leaves the entry as it was.
    writeText(tree.factory("B/Zed.xml"), "broken");
    library->reloadProgram(number);
    library->reloadProgram(-1);
    library->reloadProgram(99);
    // A fresh struct, so values from the first lookup cannot make this check pass.
    SoundInfo after;
    ASSERT_TRUE(library->getSoundInfo(number, after));
    EXPECT_EQ(after.category, "Clean");
}
