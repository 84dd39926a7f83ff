#pragma once

#include "presets/PresetFolders.h"
#include "presets/SoundDatasource.h"

#include <juce_core/juce_core.h>

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {

class IProgramIO;

// The library as the program uses it: scans the factory and user preset roots
// into banks, programs and categories, validates files through the processor,
// and keeps the favourites and program-change slots on disk by path.
class BrowserDatasource : public SoundDatasource
{
public:
    // A notice for the user about stored paths that no longer name a program.
    struct AlertMessage
    {
        int type = 0;             // alertFavorites or alertProgramChange
        juce::StringArray paths;
    };
    static constexpr int alertFavorites = 1;
    static constexpr int alertProgramChange = 2;
    static constexpr int numProgramChangeSlots = 128;

    static const char* const favoritesFileName;
    static const char* const programChangeFileName;
    static constexpr size_t maxListFileSize = 4 * 1024 * 1024;

    // The owner calls reloadMaster_() and reloadRefs_() once after construction.
    BrowserDatasource(IProgramIO& validator, PresetFolders folders);
    ~BrowserDatasource() override;

    void reload() override;
    void reloadProgram(int number) override;

    void reloadMaster_();
    void reloadRefs_();
    void storeRefs();

    // After a preset file got a new path: the stored lists follow it.
    void rewriteStoredPath(const juce::String& oldPath, const juce::String& newPath);

    // The queue of notices, oldest first.
    int getNumAlertMessages() const { return static_cast<int>(alertMessages.size()); }
    std::unique_ptr<AlertMessage> popAlertMessage();

    const PresetFolders& getFolders() const { return folders; }

    // The standard folders of the program (under the user's real home).
    static juce::File getUserProgramsDirectory();
    static juce::File getUserSettingsDirectory();
    static juce::File getUserProgramSaveDirectory();
    // The "User" bank of the given user root, created when missing; the root
    // itself when that fails.
    static juce::File getProgramSaveDirectory(const juce::File& userRoot);

private:
    // A stored entry that names a program of an unavailable root, written back
    // as it was; a favourite goes back after the `position` favourites that
    // preceded it in the stored list.
    struct PendingEntry
    {
        juce::var entry;
        int position = 0;
    };

    enum class ListState
    {
        writable,   // the file may be rewritten from the tables
        held        // the file names programs of a root that was not scanned; left alone
    };

    juce::File listFile_(int table) const;
    void loadList_(int table);
    bool isUnderUnavailableRoot_(const juce::String& path) const;
    bool staysPending_(const juce::String& path, const std::vector<PendingEntry>& previous) const;
    juce::String listToJson_(int table) const;
    // A list file's bytes as JSON; void when they are not JSON within the limits.
    static juce::var parseList_(const juce::MemoryBlock& bytes);
    void writeList_(int table) const;

    IProgramIO& programValidator;
    std::deque<std::unique_ptr<AlertMessage>> alertMessages;
    PresetFolders folders;
    // Roots that were missing or unreadable at the last scan, or created by
    // it, and banks that could not be listed.
    juce::Array<juce::File> unavailableRoots;
    // The user root was missing and had to be created during this library's life.
    bool userRootCreated = false;
    // Stored entries that name programs of an unavailable root or bank.
    std::array<std::vector<PendingEntry>, 3> pendingEntries;
    std::array<ListState, 3> listStates { ListState::writable, ListState::writable, ListState::writable };
};

} // namespace plumo::juce_plugin_template
