/*
 * Turns the preset folders into numbered in-memory lists and keeps two stored lists, favourites
 * and program-change slots, in step with them. A scan by reloadMaster_ gives each valid program a
 * number, and reloadRefs_ then resolves the paths in the list files to those numbers, so the two
 * run in that order. Numbers hold only until the next scan, which is why the files are keyed by
 * path and storeRefs runs before a rescan. Entries whose folder can't be scanned are carried as
 * pending and written back, while other unresolved paths become alert messages.
 */
#include "presets/BrowserDatasource.h"

#include "io/JsonReader.h"
#include "io/OutsideValues.h"
#include "presets/BoundedFileReader.h"
#include "presets/ProgramFile.h"
#include "processor/IProgramIO.h"

#include <algorithm>
#include <limits>
#include <dirent.h>

namespace plumo::juce_plugin_template {

const char* const BrowserDatasource::favoritesFileName = "Favorite.json";
const char* const BrowserDatasource::programChangeFileName = "ProgramChange.json";

namespace {

const juce::Identifier keyIndex { "index" };
const juce::Identifier keyPatch { "patch" };
const juce::Identifier keyPath { "path" };

std::string toStd(const juce::String& text)
{
    return text.toStdString();
}

juce::String fromStd(const std::string& text)
{
    return juce::String::fromUTF8(text.c_str(), static_cast<int>(text.size()));
}

bool canList(const juce::File& folder)
{
    // A trial open tells a folder that can't be listed from one that is merely empty;
    // findChildFiles gives an empty result for both.
    DIR* listing = ::opendir(folder.getFullPathName().toRawUTF8());
    if (listing == nullptr)
        return false;
    ::closedir(listing);
    return true;
}

juce::var makeEntry(int index, int patch, const std::string& path)
{
    // The object is reference-counted, and the var returned below takes over its ownership.
    auto* object = new juce::DynamicObject();
    object->setProperty(keyIndex, index);
    object->setProperty(keyPatch, patch);
    object->setProperty(keyPath, fromStd(path));
    return juce::var(object);
}

} // namespace

BrowserDatasource::BrowserDatasource(IProgramIO& validator, PresetFolders presetFolders)
    : programValidator(validator), folders(std::move(presetFolders))
{
}

BrowserDatasource::~BrowserDatasource()
{
    // Writes whatever the tables hold at this point, so the lists must have been loaded before the
    // object is destroyed.
    storeRefs();
}

juce::File BrowserDatasource::getUserProgramsDirectory()
{
    return PresetFolders::standard().userRoot;
}

juce::File BrowserDatasource::getUserSettingsDirectory()
{
    return PresetFolders::standard().settings;
}

juce::File BrowserDatasource::getUserProgramSaveDirectory()
{
    return getProgramSaveDirectory(getUserProgramsDirectory());
}

juce::File BrowserDatasource::getProgramSaveDirectory(const juce::File& userRoot)
{
    const auto bank = userRoot.getChildFile("User");
    if (bank.isDirectory() || bank.createDirectory().wasOk())
        return bank;
    return userRoot;
}

void BrowserDatasource::reload()
{
    // Table rows are numbers into the current soundList, so they are turned into paths before the
    // scan replaces it. If a new program sorts in at 3, a favourite numbered 5 is stored by path
    // and comes back as 6.
    storeRefs();
    reloadMaster_();
    reloadRefs_();
}

void BrowserDatasource::reloadProgram(int number)
{
    std::lock_guard<std::recursive_mutex> guard(soundListLock);
    if (number < 0 || number >= static_cast<int>(soundList.size()))
        return;

    // Only the three texts are refreshed in place. Number, name, path and the order of the list
    // stay as they were, so table rows that hold this number remain valid.
    auto& info = soundList[static_cast<size_t>(number)];
    if (info.path.empty() || info.path.front() != '/')
        return;
    const auto program = ProgramFile::readFromFile(juce::File(fromStd(info.path)), nullptr);
    if (program == nullptr || !programValidator.checkProgram(*program))
        return;

    info.category = toStd(program->category);
    info.programmer = toStd(program->programmer);
    info.comment = toStd(program->comment);
}

void BrowserDatasource::reloadMaster_()
{
    // Collected afresh by each scan; loadList_ later reads it to choose between pending and stale,
    // so it must describe the same scan as soundList.
    unavailableRoots.clear();

    // A user root that had to be created holds none of the user's presets
    // (a moved or unmounted documents folder): stored lists must not treat
    // its programs as deleted.
    const auto userRootPath = folders.userRoot.getFullPathName();
    bool userRootCreatedNow = false;
    if (!folders.userRoot.isDirectory())
    {
        // The two flags differ in lifetime: the local one marks the root unavailable for this scan
        // only, while the member stays true so that staysPending_ can go on protecting entries on
        // later scans.
        if (folders.userRoot.createDirectory().wasOk())
            userRootCreated = userRootCreatedNow = true;
        folders.userRoot.getChildFile("User").createDirectory();
    }

    std::vector<BankInfo> banks;
    std::vector<SoundInfo> sounds;

    // The factory root comes first, so its banks and programs get the lower numbers, and user
    // banks follow on.
    for (const auto& root : { folders.factoryRoot, folders.userRoot })
    {
        const bool isUserRoot = root.getFullPathName().equalsIgnoreCase(userRootPath);
        const bool readable = root.isDirectory() && root.hasReadAccess();
        if (!readable || (isUserRoot && userRootCreatedNow))
            unavailableRoots.add(root);
        // An unreadable root adds no banks, but a root created just now is still scanned although
        // it is listed as unavailable.
        if (!readable)
            continue;

        auto bankFolders = root.findChildFiles(juce::File::findDirectories, false, "*");
        std::sort(bankFolders.begin(), bankFolders.end(), [](const juce::File& a, const juce::File& b) {
            return a.getFullPathName().compareIgnoreCase(b.getFullPathName()) < 0;
        });

        for (const auto& bankFolder : bankFolders)
        {
            if (!bankFolder.isDirectory())
                continue;

            // Taken before the push, so it equals the bank's position in the list. A bank that
            // can't be listed keeps its index and simply has no programs.
            const auto bankIndex = static_cast<int>(banks.size());
            const auto bankName = toStd(bankFolder.getFileName());
            banks.push_back({ bankName, isUserRoot && bankName == "User" });

            // A bank that cannot be listed right now (permissions being
            // changed, a mount coming back) lends its stored favourites and
            // slots the same grace as an unreadable root.
            if (!canList(bankFolder))
            {
                unavailableRoots.add(bankFolder);
                continue;
            }

            std::vector<SoundInfo> bankSounds;
            for (const auto& file : bankFolder.findChildFiles(juce::File::findFiles, false, "*.xml"))
            {
                const auto program = ProgramFile::readFromFile(file, nullptr);
                // A file that can't be read or that the processor rejects gets no number.
                if (program == nullptr || !programValidator.checkProgram(*program))
                    continue;

                SoundInfo info;
                info.bankIndex = bankIndex;
                info.editable = isUserRoot;
                info.name = toStd(file.getFileNameWithoutExtension());
                info.category = toStd(program->category);
                info.programmer = toStd(program->programmer);
                info.comment = toStd(program->comment);
                info.path = toStd(file.getFullPathName());
                bankSounds.push_back(std::move(info));
            }

            // A total order (names in one folder differ), so a plain sort is deterministic.
            std::sort(bankSounds.begin(), bankSounds.end(), [](const SoundInfo& a, const SoundInfo& b) {
                return programNameLess(a.name, b.name);
            });
            for (auto& info : bankSounds)
                sounds.push_back(std::move(info));
        }
    }

    // Numbers run on across banks and equal the position in soundList, which reloadProgram relies
    // on. Two banks with 3 and 2 programs get 0 to 2 and 3 to 4.
    for (size_t i = 0; i < sounds.size(); ++i)
        sounds[i].number = static_cast<int>(i);

    std::vector<std::string> names;
    bool anyUncategorised = false;
    for (const auto& info : sounds)
    {
        if (info.category.empty())
            anyUncategorised = true;
        else if (std::find(names.begin(), names.end(), info.category) == names.end())
            names.push_back(info.category);
    }
    std::sort(names.begin(), names.end(), categoryNameLess);

    std::vector<CategoryInfo> categories;
    for (auto& name : names)
        categories.push_back({ std::move(name) });
    // Programs without a category share one default entry, added after the sort so that it comes
    // last, and only when such a program exists.
    if (anyUncategorised)
        categories.push_back({});

    {
        // The lists were built in locals, so the locks are held only for the swap and no reader
        // sees half a scan. Taking both in one scoped_lock avoids a deadlock with code that takes
        // them in the other order.
        std::scoped_lock both(bankListLock, soundListLock);
        bankList.swap(banks);
        soundList.swap(sounds);
    }
    categoryList.swap(categories);
}

juce::File BrowserDatasource::listFile_(int table) const
{
    return folders.settings.getChildFile(table == tableFavorites ? favoritesFileName : programChangeFileName);
}

bool BrowserDatasource::isUnderUnavailableRoot_(const juce::String& path) const
{
    // Only absolute paths can lie below a root, and juce::File expects one. An empty or relative
    // path is therefore never counted as unavailable.
    if (!path.startsWithChar('/'))
        return false;
    const juce::File file(path);
    for (const auto& root : unavailableRoots)
        if (file.isAChildOf(root))
            return true;
    return false;
}

// Entries carried since the scan that created the user root stay carried on
// later scans of this run; a program found in that root since then is watched
// like any other.
bool BrowserDatasource::staysPending_(const juce::String& path, const std::vector<PendingEntry>& previous) const
{
    if (isUnderUnavailableRoot_(path))
        return true;
    if (!userRootCreated || !path.startsWithChar('/') || !juce::File(path).isAChildOf(folders.userRoot))
        return false;
    return std::any_of(previous.begin(), previous.end(), [&](const PendingEntry& p) {
        return p.entry.getProperty(keyPath, juce::var()).toString() == path;
    });
}

void BrowserDatasource::reloadRefs_()
{
    auto& all = referenceTables[tableAllPrograms];
    // In this table row i is program i, so it is rebuilt from the count alone and has no file.
    all.clear();
    const auto count = getNumSounds();
    for (int i = 0; i < count; ++i)
        all.add(i);

    loadList_(tableFavorites);
    loadList_(tableProgramChange);
}

void BrowserDatasource::loadList_(int table)
{
    auto& refs = referenceTables[static_cast<size_t>(table)];
    auto& pending = pendingEntries[static_cast<size_t>(table)];
    // The old pending entries are kept aside until the end of the load because staysPending_
    // compares each unresolved path with them.
    const auto previous = std::move(pending);
    pending.clear();
    // Each load decides anew: a list held last time becomes writable again once its file can be
    // read.
    listStates[static_cast<size_t>(table)] = ListState::writable;

    if (table == tableProgramChange)
    {
        // Slots need duplicates, since all the empty ones hold -1 and one program may sit in
        // several slots.
        refs.setAllowDuplicates(true);
        refs.fill(numProgramChangeSlots, -1);
    }
    else
    {
        refs.clear();
    }

    const auto file = listFile_(table);
    if (!file.exists())
    {
        // A missing file leaves the table empty and the list writable, so the next store fills the
        // new file.
        file.create();
        return;
    }
    if (!BoundedFileReader::isRegularFile(file))
    {
        // Something else is in the way (a folder, a device): leave it alone.
        listStates[static_cast<size_t>(table)] = ListState::held;
        return;
    }

    juce::MemoryBlock bytes;
    if (!BoundedFileReader::readBytes(file, maxListFileSize, bytes))
    {
        // Unreadable or oversized: never replaced by what we could not read.
        listStates[static_cast<size_t>(table)] = ListState::held;
        return;
    }

    const auto parsed = parseList_(bytes);
    if (!parsed.isArray())
    {
        // Broken text loads nothing; the next store rewrites the file, so keep
        // a copy of what the user had first (an empty file holds nothing).
        juce::String text;
        // Bytes that don't decode count as content too. The copy lands beside the list, for
        // example as Favorite.json.bak.
        if (!BoundedFileReader::decodeUtf8(bytes.getData(), bytes.getSize(), text) || !text.trim().isEmpty())
            file.copyFileTo(file.getSiblingFile(file.getFileName() + ".bak"));
        return;
    }

    juce::StringArray stale;
    for (const auto& element : *parsed.getArray())
    {
        if (!element.isObject())
            continue;

        const auto path = element.getProperty(keyPath, juce::var()).toString();
        int number = -1;
        // The path alone decides. An entry stored with patch 12 whose program now sorts at 15
        // loads as 15.
        if (findSoundInfo(toStd(path), number))
        {
            if (table == tableFavorites)
                refs.add(number);
            else
            {
                // The accepted range is 0 to 127; an entry for which no integer comes back sets no
                // slot.
                if (const auto slot = OutsideValues::integer(element.getProperty(keyIndex, juce::var()), 0,
                                                             numProgramChangeSlots - 1))
                    refs.set(*slot, number);
            }
        }
        else if (staysPending_(path, previous))
        {
            // The position is the number of favourites resolved so far. For a stored list A, X, B
            // with X unavailable, X gets position 1. The slot table stores a position too, but
            // listToJson_ doesn't use it there.
            pending.push_back({ element, refs.size() });
        }
        else
        {
            stale.add(path);
        }
    }

    // All stale paths of one list go into a single notice. They are in neither the table nor the
    // pending entries, so the next store drops them from the file.
    if (!stale.isEmpty())
    {
        auto message = std::make_unique<AlertMessage>();
        message->type = table == tableFavorites ? alertFavorites : alertProgramChange;
        message->paths = stale;
        alertMessages.push_back(std::move(message));
    }
}

namespace {

// The program number an entry was stored with; only carried over, never used.
int storedPatch(const juce::var& entry)
{
    return OutsideValues::integer(entry.getProperty(keyPatch, -1), -1, std::numeric_limits<int>::max()).value_or(-1);
}

} // namespace

juce::var BrowserDatasource::parseList_(const juce::MemoryBlock& bytes)
{
    JsonReader::Limits limits;
    // The same cap as the one given to readBytes, so a list that could be read is not then refused
    // for its size.
    limits.maxBytes = maxListFileSize;
    return JsonReader::parse(bytes.getData(), bytes.getSize(), limits).value;
}

juce::String BrowserDatasource::listToJson_(int table) const
{
    const auto& pending = pendingEntries[static_cast<size_t>(table)];
    juce::Array<juce::var> entries;

    // Slots of programs in a root that could not be scanned are kept as they
    // were stored; an assignment made since then comes later and wins.
    if (table == tableProgramChange)
        for (const auto& p : pending)
            entries.add(p.entry);

    // Favourites of such a root go back to their place among the others.
    size_t next = 0;
    auto addPendingFavoritesBefore = [&](size_t position) {
        if (table != tableFavorites)
            return;
        for (; next < pending.size() && static_cast<size_t>(pending[next].position) <= position; ++next)
            entries.add(makeEntry(entries.size(), storedPatch(pending[next].entry),
                                  toStd(pending[next].entry.getProperty(keyPath, juce::var()).toString())));
    };

    const auto numbers = referenceTables[static_cast<size_t>(table)].getNumbers();
    for (size_t j = 0; j < numbers.size(); ++j)
    {
        // With favourites A and B and X pending at position 1, nothing precedes A at row 0, and X
        // is written before B at row 1, which restores A, X, B.
        addPendingFavoritesBefore(j);
        SoundInfo info;
        // Empty slots hold -1 and are left out of the file. A favourite's index is its place among
        // the entries written so far, pending ones included; a slot's index is its row, so gaps
        // survive.
        if (numbers[j] >= 0 && getSoundInfo(numbers[j], info))
            entries.add(makeEntry(table == tableFavorites ? entries.size() : static_cast<int>(j),
                                  numbers[j], info.path));
    }
    // Flushes what is left, such as an entry at position 3 when only one favourite remains, or
    // every pending one when the table is empty.
    addPendingFavoritesBefore(std::numeric_limits<size_t>::max());

    return juce::JSON::toString(juce::var(entries));
}

void BrowserDatasource::writeList_(int table) const
{
    // A held list is one whose file was not a regular file or could not be read within the size
    // cap; writing would replace content that never reached the table.
    if (listStates[static_cast<size_t>(table)] == ListState::held)
        return;
    folders.settings.createDirectory();
    listFile_(table).replaceWithText(listToJson_(table));
}

void BrowserDatasource::storeRefs()
{
    writeList_(tableFavorites);
    writeList_(tableProgramChange);
}

void BrowserDatasource::rewriteStoredPath(const juce::String& oldPath, const juce::String& newPath)
{
    // Brings unsaved table changes into the files first, still under the old path, so that the
    // edit below works on the current lists.
    storeRefs();

    for (const auto table : { tableFavorites, tableProgramChange })
    {
        const auto file = listFile_(table);
        if (listStates[static_cast<size_t>(table)] == ListState::held || !file.exists())
            continue;

        juce::MemoryBlock bytes;
        if (!BoundedFileReader::readBytes(file, maxListFileSize, bytes))
            continue;
        auto parsed = parseList_(bytes);
        if (!parsed.isArray())
            continue;

        // The var shares its object, so setting the property here changes the parsed list that is
        // written back below.
        for (auto& element : *parsed.getArray())
            if (auto* object = element.getDynamicObject())
                if (object->getProperty(keyPath).toString() == oldPath)
                    object->setProperty(keyPath, newPath);

        file.replaceWithText(juce::JSON::toString(parsed));
    }

    // The scan and load are called directly, not through reload(), which would first store the
    // tables again. soundList still holds the old path at this point, and that store would undo
    // the edit. The preset must already be at its new path for the scan to find it.
    reloadMaster_();
    reloadRefs_();
}

std::unique_ptr<BrowserDatasource::AlertMessage> BrowserDatasource::popAlertMessage()
{
    if (alertMessages.empty())
        return nullptr;
    // Ownership passes to the caller; the emptied front slot is then removed.
    auto message = std::move(alertMessages.front());
    alertMessages.pop_front();
    return message;
}

} // namespace plumo::juce_plugin_template
