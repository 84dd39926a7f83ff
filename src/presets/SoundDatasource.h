#pragma once

#include "presets/SoundInfo.h"
#include "presets/SoundReferenceTable.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template {

// The library's lists of categories, programs and banks with their lookups,
// and its three reference tables (0 all programs, 1 favourites, 2 the
// program-change slots). The program and bank lists may be read from other
// threads and are guarded by their locks; categories are message-thread only.
class SoundDatasource
{
public:
    static constexpr int allCategories = -2;
    static constexpr int tableAllPrograms = 0;
    static constexpr int tableFavorites = 1;
    static constexpr int tableProgramChange = 2;

    SoundDatasource();
    virtual ~SoundDatasource();

    virtual std::string getCategoryName(int index) const;
    virtual BankInfo getBankInfo(int index) const;
    virtual void reload() {}
    virtual void reloadProgram(int /*number*/) {}
    virtual SoundReferenceTable& getSoundReferenceTable(int index);

    // Copies entry number into out; false and out untouched when out of range.
    bool getSoundInfo(int number, SoundInfo& out) const;
    // The entry with this path: an exact match first, else one that differs
    // only in letter case. number is -1 when there is none.
    bool findSoundInfo(const std::string& path, int& number) const;
    // -2: every program; otherwise the programs whose category is
    // getCategoryName(filter), so an unknown filter selects the uncategorised ones.
    std::vector<int> getCategoryFilteredProgramNumbers(int categoryFilter) const;

    int getNumSounds() const;
    int getNumBanks() const;
    int getNumCategories() const;

    // Orders used by the scan. Each returns true when a sorts before b.
    static bool programNameLess(const std::string& a, const std::string& b);
    static bool categoryNameLess(const std::string& a, const std::string& b);

protected:
    std::vector<CategoryInfo> categoryList;
    mutable std::recursive_mutex soundListLock;
    std::vector<SoundInfo> soundList;
    mutable std::recursive_mutex bankListLock;
    std::vector<BankInfo> bankList;
    std::array<SoundReferenceTable, 3> referenceTables;
};

} // namespace plumo::juce_plugin_template
