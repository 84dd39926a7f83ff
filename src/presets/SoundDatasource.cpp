#include "presets/SoundDatasource.h"

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

namespace {

// Bytes taken as signed values, ASCII letters folded to lower case.
int foldedByte(char c)
{
    if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return static_cast<signed char>(c);
}

// Compares the common length; negative, zero or positive.
int compareFolded(const std::string& a, const std::string& b)
{
    const auto n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto x = foldedByte(a[i]);
        const auto y = foldedByte(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

} // namespace

SoundDatasource::SoundDatasource() = default;
SoundDatasource::~SoundDatasource() = default;

std::string SoundDatasource::getCategoryName(int index) const
{
    if (index < 0 || index >= static_cast<int>(categoryList.size()))
        return {};
    return categoryList[static_cast<size_t>(index)].name;
}

BankInfo SoundDatasource::getBankInfo(int index) const
{
    std::lock_guard<std::recursive_mutex> guard(bankListLock);
    if (index < 0 || index >= static_cast<int>(bankList.size()))
        return {};
    return bankList[static_cast<size_t>(index)];
}

SoundReferenceTable& SoundDatasource::getSoundReferenceTable(int index)
{
    jassert(index >= 0 && index < static_cast<int>(referenceTables.size()));
    return referenceTables[static_cast<size_t>(juce::jlimit(0, 2, index))];
}

bool SoundDatasource::getSoundInfo(int number, SoundInfo& out) const
{
    std::lock_guard<std::recursive_mutex> guard(soundListLock);
    if (number < 0 || number >= static_cast<int>(soundList.size()))
        return false;
    out = soundList[static_cast<size_t>(number)];
    return true;
}

bool SoundDatasource::findSoundInfo(const std::string& path, int& number) const
{
    std::lock_guard<std::recursive_mutex> guard(soundListLock);
    number = -1;

    // Letter case matters to the file system here, so a file whose path
    // matches exactly wins over one that differs only in case.
    for (const auto& info : soundList)
        if (info.path == path)
        {
            number = info.number;
            return true;
        }

    const auto wanted = juce::String::fromUTF8(path.c_str(), static_cast<int>(path.size()));
    for (const auto& info : soundList)
        if (juce::String::fromUTF8(info.path.c_str(), static_cast<int>(info.path.size()))
                .equalsIgnoreCase(wanted))
        {
            number = info.number;
            return true;
        }
    return false;
}

std::vector<int> SoundDatasource::getCategoryFilteredProgramNumbers(int categoryFilter) const
{
    std::lock_guard<std::recursive_mutex> guard(soundListLock);
    std::vector<int> numbers;
    if (categoryFilter == allCategories)
    {
        for (const auto& info : soundList)
            numbers.push_back(info.number);
        return numbers;
    }

    const auto category = getCategoryName(categoryFilter);
    for (const auto& info : soundList)
        if (info.category == category)
            numbers.push_back(info.number);
    return numbers;
}

int SoundDatasource::getNumSounds() const
{
    std::lock_guard<std::recursive_mutex> guard(soundListLock);
    return static_cast<int>(soundList.size());
}

int SoundDatasource::getNumBanks() const
{
    std::lock_guard<std::recursive_mutex> guard(bankListLock);
    return static_cast<int>(bankList.size());
}

int SoundDatasource::getNumCategories() const
{
    return static_cast<int>(categoryList.size());
}

bool SoundDatasource::programNameLess(const std::string& a, const std::string& b)
{
    const auto folded = compareFolded(a, b);
    if (folded != 0)
        return folded < 0;
    if (a.size() != b.size())
        return a.size() < b.size();
    // Equal when folded: plain bytes decide, so the order does not depend on
    // the order the file system listed the files in.
    return a < b;
}

bool SoundDatasource::categoryNameLess(const std::string& a, const std::string& b)
{
    // Folded text first, a prefix before its extensions; only texts equal
    // when folded are told apart by their plain bytes. Ordering by the folded
    // common part and then by plain bytes alone would not be an ordering at
    // all ("a" < "aa" < "Ab" < "a"), and sorting with it is undefined.
    const auto folded = compareFolded(a, b);
    if (folded != 0)
        return folded < 0;
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;   // std::string compares bytes as unsigned values
}

} // namespace plumo::juce_plugin_template
