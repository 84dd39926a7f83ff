/*
 * Turns each write to the private value tree into fresh list rows, a matching row index and a
 * listener call. A bank or category change rebuilds programTable from the datasource, filters it
 * into displayedProgramTable, finds the selected program among the displayed rows, stores the last
 * states and notifies. The steps must keep that order, because each reads what the one before it
 * produced. Later inputs enter further down the chain: a search change skips the rebuild, and a
 * program change only looks up the row again. Writes made inside a reaction fire their own
 * reactions, so listeners can be called several times for one change.
 */
#include "presets/browser/ProgramBrowserEditorModel.h"

#include "presets/browser/WildcardMatcher.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

namespace ids {
static const juce::Identifier bankIndex { "bankIndex" };
static const juce::Identifier categoryIndex { "categoryIndex" };
static const juce::Identifier programTableIndex { "programTableIndex" };
static const juce::Identifier lastProgramTableIndex { "lastProgramTableIndex" };
static const juce::Identifier selectedProgramNumber { "selectedProgramNumber" };
static const juce::Identifier lastProgramNumber { "lastProgramNumber" };
static const juce::Identifier popupMenuIndex { "popupMenuIndex" };
static const juce::Identifier programChangeTableIndex { "programChangeTableIndex" };
static const juce::Identifier searchQuery { "searchQuery" };
} // namespace ids

namespace {
// Takes the lock only when it is free and never waits; releases it only if taken.
struct TryLock
{
    explicit TryLock(juce::SpinLock& l) : lock(l), taken(l.tryEnter()) {}
    ~TryLock()
    {
        if (taken)
            lock.exit();
    }
    juce::SpinLock& lock;
    const bool taken;
};

// Resets the result when the lookup fails, so callers get a default entry even if the lookup had
// already written part of it. A table row therefore exists for a number the library does not know.
SoundInfo soundInfoOrEmpty(const SoundDatasource& library, int number)
{
    SoundInfo info;
    if (!library.getSoundInfo(number, info))
        info = SoundInfo();
    return info;
}
} // namespace

ProgramBrowserEditorModel::ProgramBrowserEditorModel(BrowserDatasource& source)
    : state("ProgramBrowserEditorModel"), datasource(source)
{
    // Every property is stored before anything listens. A cached value whose property is absent
    // counts as using its default and would fire on its first write even with an equal value; with
    // the property present, assigning -1 over -1 stays silent.
    state.setProperty(ids::bankIndex, -1, nullptr);
    state.setProperty(ids::categoryIndex, -1, nullptr);
    state.setProperty(ids::programTableIndex, -1, nullptr);
    state.setProperty(ids::lastProgramTableIndex, -1, nullptr);
    state.setProperty(ids::selectedProgramNumber, -1, nullptr);
    state.setProperty(ids::lastProgramNumber, -1, nullptr);
    state.setProperty(ids::popupMenuIndex, -1, nullptr);
    state.setProperty(ids::searchQuery, juce::String(), nullptr);
    state.setProperty(ids::programChangeTableIndex, -1, nullptr);

    bankIndex.referTo(state, ids::bankIndex, nullptr, -1);
    categoryIndex.referTo(state, ids::categoryIndex, nullptr, -1);
    programTableIndex.referTo(state, ids::programTableIndex, nullptr, -1);
    lastProgramTableIndex.referTo(state, ids::lastProgramTableIndex, nullptr, -1);
    selectedProgramNumber.referTo(state, ids::selectedProgramNumber, nullptr, -1);
    lastProgramNumber.referTo(state, ids::lastProgramNumber, nullptr, -1);
    popupMenuIndex.referTo(state, ids::popupMenuIndex, nullptr, -1);
    programChangeTableIndex.referTo(state, ids::programChangeTableIndex, nullptr, -1);
    searchQuery.referTo(state, ids::searchQuery, nullptr, juce::String());

    // Registered after the cached values, so they are current when we react.
    state.addListener(this);
}

ProgramBrowserEditorModel::~ProgramBrowserEditorModel()
{
    state.removeListener(this);
}

// Rebuilds the rows from the datasource and leaves the displayed tables empty, so applySearchQuery
// has to follow. While bankIndex is -1, banks and categories are filled but the program table
// stays empty.
void ProgramBrowserEditorModel::refreshProgramTable()
{
    const juce::SpinLock::ScopedLockType lock(tableLock);

    banks.clear();
    categories.clear();
    programTable.clear();
    displayedProgramTable.clear();
    programTableSlots.clearQuick();
    displayedProgramTableSlots.clearQuick();

    // These rows sit at viewAll, viewFavorite and viewProgramChange; their number must equal
    // firstLibraryBankRow, or the library banks shift against the view index.
    for (const char* fixed : { "All", "Favorite", "Program Change" })
        banks.push_back(BankInfo { fixed, false });
    for (int i = 0; i < datasource.getNumBanks(); ++i)
        banks.push_back(datasource.getBankInfo(i));

    categories.push_back("All");
    for (int i = 0; i < datasource.getNumCategories(); ++i)
    {
        const auto name = datasource.getCategoryName(i);
        categories.push_back(name.empty() ? std::string("Uncategorized") : name);
    }

    // Row 0 is "All" and -1 means no row, so both disable the filter. Other rows are one above the
    // datasource's category index: row 3 filters by category 2.
    const int filter = categoryIndex.get() > 0 ? categoryIndex.get() - 1 : SoundDatasource::allCategories;
    const auto numbers = datasource.getCategoryFilteredProgramNumbers(filter);
    const auto inCategory = [&numbers](int n) { return std::find(numbers.begin(), numbers.end(), n) != numbers.end(); };

    const int view = bankIndex.get();
    if (view == viewProgramChange)
    {
        const auto slots = datasource.getSoundReferenceTable(SoundDatasource::tableProgramChange).getNumbers();
        for (int j = 0; j < static_cast<int>(slots.size()); ++j)
        {
            // Without a category filter every slot keeps its row, even if its number is not in the
            // library. With one, rows and slots drift apart: if slots 0 to 2 hold 12, 40 and 7 and
            // only 40 and 7 match, rows 0 and 1 record slots 1 and 2.
            const int n = slots[static_cast<size_t>(j)];
            if (filter == SoundDatasource::allCategories || inCategory(n))
            {
                programTable.push_back(soundInfoOrEmpty(datasource, n));
                programTableSlots.add(j);
            }
        }
    }
    else if (view == viewFavorite || view == viewAll)
    {
        const auto table = view == viewFavorite ? SoundDatasource::tableFavorites : SoundDatasource::tableAllPrograms;
        // Rows keep the order of the reference table. No slots are recorded here, so
        // programTableSlots stays empty outside the Program Change view.
        for (const int n : datasource.getSoundReferenceTable(table).getNumbers())
            if (inCategory(n))
                programTable.push_back(soundInfoOrEmpty(datasource, n));
    }
    else if (view >= firstLibraryBankRow)
    {
        for (const int n : datasource.getSoundReferenceTable(SoundDatasource::tableAllPrograms).getNumbers())
        {
            if (!inCategory(n))
                continue;
            const auto info = soundInfoOrEmpty(datasource, n);
            // Undoes the offset of the fixed rows: view 5 shows the programs whose bankIndex is 2.
            if (info.bankIndex == view - firstLibraryBankRow)
                programTable.push_back(info);
        }
    }
}

// Derives the displayed rows from programTable without asking the datasource, so a new query needs
// no rebuild.
void ProgramBrowserEditorModel::applySearchQuery()
{
    const TryLock lock(tableLock);

    displayedProgramTable.clear();
    displayedProgramTableSlots.clearQuick();

    const auto query = searchQuery.get();
    if (query.isEmpty())
    {
        displayedProgramTable = programTable;
        displayedProgramTableSlots = programTableSlots;
        return;
    }

    // The added stars make the query match anywhere in a name, and stars or question marks typed
    // by the user still act as wildcards. A typed trailing star asks for one more character:
    // "lead*" becomes "*lead**", which matches "Lead 2" but not "Lead".
    const auto pattern = "*" + query + "*";
    for (int i = 0; i < static_cast<int>(programTable.size()); ++i)
    {
        const auto& row = programTable[static_cast<size_t>(i)];
        if (!matchesWildcard(juce::String::fromUTF8(row.name.c_str()), pattern, true))
            continue;
        displayedProgramTable.push_back(row);
        // Only the Program Change view has slots; the size check lets the other views pass through
        // with an empty slot list.
        if (i < programTableSlots.size())
            displayedProgramTableSlots.add(programTableSlots[i]);
    }
}

// Finds the selected program's row among the displayed ones, or -1 when nothing is selected or the
// filters hide it.
void ProgramBrowserEditorModel::refreshProgramTableIndexForGeneral()
{
    const TryLock lock(tableLock);
    if (selectedProgramNumber.get() < 0)
    {
        programTableIndex = -1;
        return;
    }
    const auto selected = soundInfoOrEmpty(datasource, selectedProgramNumber.get());
    int index = -1;
    for (int i = 0; i < static_cast<int>(displayedProgramTable.size()); ++i)
    {
        // The first match wins, so a program held by two slots selects the upper row.
        if (displayedProgramTable[static_cast<size_t>(i)].path == selected.path)
        {
            index = i;
            break;
        }
    }
    programTableIndex = index;
}

// A slot row can be selected while no program is. The remembered row is then restored, where the
// general lookup would clear it to -1.
void ProgramBrowserEditorModel::refreshProgramTableIndexForProgramChange()
{
    if (selectedProgramNumber.get() < 0)
    {
        programTableIndex = programChangeTableIndex.get();
        return;
    }
    refreshProgramTableIndexForGeneral();
}

// Must follow the index refresh, or it would store the row of the previous table. The first write
// already notifies, so a listener can see the new number beside the old row.
void ProgramBrowserEditorModel::recacheLastStates()
{
    lastProgramNumber = selectedProgramNumber.get();
    lastProgramTableIndex = programTableIndex.get();
}

// Serves changes in the datasource, which touch no property here. The closing notification is
// needed because an unchanged row index fires nothing by itself. The last states are left as they
// were.
void ProgramBrowserEditorModel::refreshAll()
{
    refreshProgramTable();
    applySearchQuery();
    refreshIndexOfView_();
    notify_();
}

void ProgramBrowserEditorModel::refreshIndexOfView_()
{
    if (bankIndex.get() == viewProgramChange)
        refreshProgramTableIndexForProgramChange();
    else
        refreshProgramTableIndexForGeneral();
}

void ProgramBrowserEditorModel::notify_()
{
    listeners.call([](Listener& l) { l.onUpdateEditorModel(); });
}

void ProgramBrowserEditorModel::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != state)
        return;

    if (property == ids::bankIndex || property == ids::categoryIndex)
    {
        bankIndex.forceUpdateOfCachedValue();
        categoryIndex.forceUpdateOfCachedValue();
        refreshProgramTable();
        applySearchQuery();
        refreshIndexOfView_();
        recacheLastStates();
        notify_();
    }
    else if (property == ids::searchQuery)
    {
        searchQuery.forceUpdateOfCachedValue();
        // The remembered row counts rows of the old search result, so it is dropped before the
        // lookup could restore it.
        if (bankIndex.get() == viewProgramChange)
            programChangeTableIndex = -1;
        applySearchQuery();
        refreshIndexOfView_();
        recacheLastStates();
        notify_();
    }
    else if (property == ids::selectedProgramNumber)
    {
        selectedProgramNumber.forceUpdateOfCachedValue();
        refreshIndexOfView_();
        recacheLastStates();
        notify_();
    }
    else if (property == ids::programTableIndex)
    {
        programTableIndex.forceUpdateOfCachedValue();
        // Remembers the row for the Program Change view and forgets it in the others. The last
        // states are not updated here, so after a direct row write lastProgramTableIndex still
        // holds the earlier row.
        programChangeTableIndex = bankIndex.get() == viewProgramChange ? programTableIndex.get() : -1;
        notify_();
    }
    else if (property == ids::popupMenuIndex || property == ids::lastProgramTableIndex
             || property == ids::lastProgramNumber || property == ids::programChangeTableIndex)
    {
        notify_();
    }
}

} // namespace plumo::juce_plugin_template
