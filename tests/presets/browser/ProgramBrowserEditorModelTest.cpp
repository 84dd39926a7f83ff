/*
 * Tests how the browser's model turns a bank row, a category row and a search text into the
 * program rows on display. A small library is written to a temporary folder and loaded through a
 * fake program IO, and the model reads it directly, without any component. The tests assign to the
 * model's values and then read the tables and indices that follow from them. A separate test
 * compares the wildcard matcher behind the search with the one in JUCE.
 */
#include "presets/browser/ProgramBrowserEditorModel.h"
#include "presets/browser/WildcardMatcher.h"

#include "presets/PresetLibraryFixture.h"

#include <gtest/gtest.h>

using namespace quillon_test;
using plumo::juce_plugin_template::ProgramBrowserEditorModel;
using plumo::juce_plugin_template::SoundDatasource;

namespace {

// factory/Main: Slap Bass (Funk), BASSLINE (Rock), Fuzz Lead (Fuzz), Fizz (no
// category), Growl (category "Bass", a name without the word);
// user/User: a Japanese name (Funk).
struct BrowserLibrary
{
    TempFolder temp;
    PresetFolders folders = PresetFolders::under(temp.get());
    FakeProgramIO io;
    std::unique_ptr<BrowserDatasource> library;

    BrowserLibrary()
    {
        const auto main = folders.factoryRoot.getChildFile("Main");
        writeProgram(main.getChildFile("Slap Bass.xml"), makeProgram({ 1 }, "Funk"));
        writeProgram(main.getChildFile("BASSLINE.xml"), makeProgram({ 2 }, "Rock"));
        writeProgram(main.getChildFile("Fuzz Lead.xml"), makeProgram({ 3 }, "Fuzz"));
        writeProgram(main.getChildFile("Fizz.xml"), makeProgram({ 4 }));
        writeProgram(main.getChildFile("Growl.xml"), makeProgram({ 5 }, "Bass"));
        // CharPointer_UTF8 is needed because a juce::String made from a plain char pointer expects
        // ASCII. The last escape ends at the dot, which is no hex digit, so the extension stays
        // intact.
        writeProgram(folders.userRoot.getChildFile("User").getChildFile(juce::CharPointer_UTF8("\xe9\x87\x8d\xe4\xbd\x8e\xe9\x9f\xb3.xml")),
                     makeProgram({ 6 }, "Funk"));
        library = std::make_unique<BrowserDatasource>(io, folders);
        library->reloadMaster_();
        library->reloadRefs_();
    }

    // Finds a library number by display name. The result is -1 for an unknown name, the same value
    // the slot tests use for an empty slot, so a misspelt name would look like an unassigned slot.
    int number(const std::string& name) const
    {
        for (int n = 0; n < library->getNumSounds(); ++n)
        {
            plumo::juce_plugin_template::SoundInfo info;
            library->getSoundInfo(n, info);
            if (info.name == name)
                return n;
        }
        return -1;
    }

    // Row 0 of the category list is "All", so library category i sits at row i + 1; category 2,
    // for example, is row 3.
    int categoryRow(const std::string& name) const
    {
        for (int i = 0; i < library->getNumCategories(); ++i)
            if (library->getCategoryName(i) == name)
                return i + 1;
        return -1;
    }
};

std::vector<std::string> names(const std::vector<plumo::juce_plugin_template::SoundInfo>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.name);
    return out;
}

struct CountingListener : ProgramBrowserEditorModel::Listener
{
    int calls = 0;
    void onUpdateEditorModel() override { ++calls; }
};

struct ModelTest : ::testing::Test
{
    BrowserLibrary lib;
    ProgramBrowserEditorModel model { *lib.library };
    CountingListener listener;

    void SetUp() override { model.addListener(&listener); }
    // The listener is declared after the model and so is destroyed first; removing it here keeps
    // the model from holding a dangling pointer.
    void TearDown() override { model.removeListener(&listener); }

    // Chooses a view and rebuilds the tables. Leaving out the category gives row 0, "All", so an
    // earlier test step's category does not linger.
    void open(int bank, int category = 0)
    {
        model.bankIndex = bank;
        model.categoryIndex = category;
        model.refreshAll();
    }
};

} // namespace

TEST_F(ModelTest, FixedRowsThenLibraryBanksAndCategories)
{
    model.refreshAll();
    // Three fixed rows come first, then at least the factory bank "Main" and the user bank "User",
    // which makes five.
    ASSERT_GE(model.banks.size(), 5u);
    EXPECT_EQ(model.banks[0].name, "All");
    EXPECT_EQ(model.banks[1].name, "Favorite");
    EXPECT_EQ(model.banks[2].name, "Program Change");
    EXPECT_EQ(model.banks.size(), 3u + static_cast<size_t>(lib.library->getNumBanks()));
    EXPECT_EQ(model.banks[3].name, lib.library->getBankInfo(0).name);

    ASSERT_FALSE(model.categories.empty());
    EXPECT_EQ(model.categories.front(), "All");
    EXPECT_EQ(model.categories.back(), "Uncategorized");
    // The size is "All" plus the library's own categories, so "Uncategorized" at the end is
    // counted among the library's.
    EXPECT_EQ(model.categories.size(), 1u + static_cast<size_t>(lib.library->getNumCategories()));
    // Right after construction no view is chosen: no program rows.
    EXPECT_TRUE(model.programTable.empty());
}

TEST_F(ModelTest, ViewsFollowTheirTables)
{
    auto& favorites = lib.library->getSoundReferenceTable(SoundDatasource::tableFavorites);
    // The reference is to the library's own table, so these edits are what the model reads. Fizz
    // is added first and must also be shown first: the view keeps the table's order.
    favorites.clear();
    favorites.add(lib.number("Fizz"));
    favorites.add(lib.number("Slap Bass"));

    open(ProgramBrowserEditorModel::viewFavorite);
    EXPECT_EQ(names(model.displayedProgramTable), (std::vector<std::string> { "Fizz", "Slap Bass" }));

    open(ProgramBrowserEditorModel::viewAll, lib.categoryRow("Funk"));
    EXPECT_EQ(model.displayedProgramTable.size(), 2u); // one factory, one user preset

    // A library bank shows only its own programs.
    int userBankRow = -1;
    // Library bank i is shown at row i + firstLibraryBankRow. The row starts at -1, so the
    // assertion below fails if no user bank is found.
    for (int i = 0; i < lib.library->getNumBanks(); ++i)
        if (lib.library->getBankInfo(i).isUserBank)
            userBankRow = i + ProgramBrowserEditorModel::firstLibraryBankRow;
    ASSERT_GE(userBankRow, 3);
    open(userBankRow);
    ASSERT_EQ(model.displayedProgramTable.size(), 1u);
    EXPECT_TRUE(model.displayedProgramTable[0].editable);
    EXPECT_TRUE(model.displayedProgramTableSlots.isEmpty());
}

TEST_F(ModelTest, ProgramChangeViewKeepsEachRowsSlot)
{
    auto& slots = lib.library->getSoundReferenceTable(SoundDatasource::tableProgramChange);
    // The table has a fixed length of 128, so slots are overwritten with set and -1 marks an empty
    // one; nothing is added or removed.
    ASSERT_EQ(slots.size(), 128);
    for (int j = 0; j < 128; ++j)
        slots.set(j, -1);
    slots.set(4, lib.number("Slap Bass"));
    slots.set(9, lib.number("Fuzz Lead"));
    slots.set(20, lib.number("Fizz"));

    open(ProgramBrowserEditorModel::viewProgramChange);
    ASSERT_EQ(model.displayedProgramTable.size(), 128u);
    ASSERT_EQ(model.displayedProgramTableSlots.size(), 128);
    EXPECT_EQ(model.displayedProgramTableSlots[127], 127);
    EXPECT_EQ(model.displayedProgramTable[0].number, -1);
    EXPECT_EQ(model.displayedProgramTable[0].name, "");
    EXPECT_EQ(model.displayedProgramTable[4].name, "Slap Bass");

    // A category leaves out the other slots and the empty ones.
    model.categoryIndex = lib.categoryRow("Fuzz");
    // No refreshAll is called after the category changes: the assignment alone must rebuild the
    // displayed rows and their slots.
    EXPECT_EQ(names(model.displayedProgramTable), (std::vector<std::string> { "Fuzz Lead" }));
    EXPECT_EQ(model.displayedProgramTableSlots, juce::Array<int>({ 9 }));

    // A query keeps each displayed row's own slot; empty slots never match.
    model.categoryIndex = 0;
    // Of the three assigned names only Fuzz Lead (slot 9) and Fizz (slot 20) contain an "f". They
    // become rows 0 and 1, so a row index can no longer stand in for the slot number.
    model.searchQuery = "f";
    EXPECT_EQ(names(model.displayedProgramTable), (std::vector<std::string> { "Fuzz Lead", "Fizz" }));
    EXPECT_EQ(model.displayedProgramTableSlots, juce::Array<int>({ 9, 20 }));
}

TEST_F(ModelTest, SearchLooksAtNamesOnly)
{
    open(ProgramBrowserEditorModel::viewAll);
    struct Case
    {
        const char* query;
        std::vector<std::string> expected;
    };
    // The queries show that a match ignores case and may start anywhere in the name, and that "?"
    // stands for one character: "f?zz" finds both Fizz and Fuzz. The expected names are in sorted
    // order because the results are sorted before the comparison.
    const Case cases[] = {
        { "bass", { "BASSLINE", "Slap Bass" } }, // not Growl, whose category is "Bass"
        { "f?zz", { "Fizz", "Fuzz Lead" } },
        { "zz l", { "Fuzz Lead" } },
        { "nothing", {} },
    };
    for (const auto& c : cases)
    {
        model.searchQuery = c.query;
        auto got = names(model.displayedProgramTable);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.expected) << c.query;
    }
    model.searchQuery = "*";
    EXPECT_EQ(model.displayedProgramTable.size(), static_cast<size_t>(lib.library->getNumSounds()));
    model.searchQuery = "";
    EXPECT_EQ(model.displayedProgramTable.size(), model.programTable.size());
}

TEST_F(ModelTest, WritesReactOnlyWhenAValueChanges)
{
    open(ProgramBrowserEditorModel::viewAll);
    // Opening the view may already have notified the listener, so counting starts afresh here. The
    // next two writes repeat the current values and must stay silent.
    listener.calls = 0;
    model.bankIndex = ProgramBrowserEditorModel::viewAll;
    model.searchQuery = "";
    EXPECT_EQ(listener.calls, 0);

    model.searchQuery = "a";
    // Only a lower bound is checked, since one write may lead to more than one notification.
    EXPECT_GE(listener.calls, 1);
}

TEST_F(ModelTest, SelectionFollowsTheSelectedProgram)
{
    auto& slots = lib.library->getSoundReferenceTable(SoundDatasource::tableProgramChange);
    for (int j = 0; j < 128; ++j)
        slots.set(j, -1);
    const int slap = lib.number("Slap Bass");
    // The same program sits in two slots, so the selection has to settle on one of them; row and
    // slot are both 3 because the view is unfiltered.
    slots.set(3, slap);
    slots.set(7, slap);

    open(ProgramBrowserEditorModel::viewProgramChange);
    model.selectedProgramNumber = slap;
    EXPECT_EQ(model.programTableIndex.get(), 3); // the first of its two rows
    EXPECT_EQ(model.programChangeTableIndex.get(), 3);
    EXPECT_EQ(model.lastProgramNumber.get(), slap);

    // Without a current program the slot the user picked stays selected ...
    model.programTableIndex = 10;
    model.selectedProgramNumber = -1;
    EXPECT_EQ(model.programTableIndex.get(), 10);
    // ... until a new search.
    model.searchQuery = "s";
    // The search hides the empty slot 10, and the picked slot must be forgotten as well, not just
    // its row.
    EXPECT_EQ(model.programChangeTableIndex.get(), -1);

    // Other views select nothing without a program, and nothing filtered out.
    model.searchQuery = "";
    open(ProgramBrowserEditorModel::viewAll);
    EXPECT_EQ(model.programTableIndex.get(), -1);
    model.selectedProgramNumber = slap;
    // The exact row depends on the order of the library, so the test asks only that some row is
    // selected.
    EXPECT_GE(model.programTableIndex.get(), 0);
    // Slap Bass does not match "fuzz", so its row disappears and the index falls to -1 although
    // the program is still the selected one.
    model.searchQuery = "fuzz";
    EXPECT_EQ(model.programTableIndex.get(), -1);
}

TEST(WildcardMatcher, AgreesWithTheFrameworkAndStaysFast)
{
    // The framework's own matcher is the reference on short cases, including its
    // rule that a run of stars at the end needs one more character.
    const char* texts[] = { "", "a", "ab", "Slap Bass", "BASSLINE", "Fuzz Lead", "x*y", "q?r", "aaab" };
    // Each of the 15 patterns meets each of the 9 texts, which gives 135 comparisons. Among them
    // are empty strings, runs of stars, and texts that contain a literal "*" or "?".
    const char* patterns[] = { "", "*", "**", "***", "*bass*", "*f?zz*", "a*", "a**", "*a*b", "?", "*?*", "*\\**",
                               "*A*a*", "*x*y**", "*q?r*" };
    for (const char* t : texts)
        for (const char* p : patterns)
            EXPECT_EQ(plumo::juce_plugin_template::matchesWildcard(t, p, true), juce::String(t).matchesWildcard(p, true))
                << "'" << t << "' against '" << p << "'";

    // A query that makes a backtracking matcher take seconds on one name.
    const juce::String name = juce::String::repeatedString("a", 39) + "c";
    // The name is 39 times "a" and then "c". The pattern needs a "b", so it must fail, but a
    // backtracking matcher would first try a huge number of ways to share the "a"s among the
    // stars. With a final "b" the same pattern matches.
    EXPECT_FALSE(plumo::juce_plugin_template::matchesWildcard(name, "**a*a*a*a*a*a*a*ab*", true));
    EXPECT_TRUE(plumo::juce_plugin_template::matchesWildcard(juce::String::repeatedString("a", 39) + "b",
                                                             "**a*a*a*a*a*a*a*ab*", true));
}
