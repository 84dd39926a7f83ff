/*
 * Keeps an ordered list of numbers in a vector behind one plain mutex, which every method takes,
 * contains by way of indexOf. The mutex is not recursive, so a method that holds it must not call
 * another locking one. The duplicate policy is applied in add alone; set and fill can store
 * repeated numbers whatever it says.
 */
#include "presets/SoundReferenceTable.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

SoundReferenceTable::SoundReferenceTable(bool allow) : allowDuplicates(allow) {}

bool SoundReferenceTable::getAllowDuplicates() const
{
    std::lock_guard<std::mutex> guard(lock);
    return allowDuplicates;
}

// Affects later calls of add only; repeats already stored stay in the list.
void SoundReferenceTable::setAllowDuplicates(bool allow)
{
    std::lock_guard<std::mutex> guard(lock);
    allowDuplicates = allow;
}

void SoundReferenceTable::add(int number)
{
    std::lock_guard<std::mutex> guard(lock);
    if (allowDuplicates || std::find(numbers.begin(), numbers.end(), number) == numbers.end())
        numbers.push_back(number);
}

bool SoundReferenceTable::removeFirst(int number)
{
    std::lock_guard<std::mutex> guard(lock);
    const auto it = std::find(numbers.begin(), numbers.end(), number);
    if (it == numbers.end())
        return false;
    numbers.erase(it);
    return true;
}

// Takes no lock itself: indexOf does, and locking a std::mutex twice on one thread is undefined.
bool SoundReferenceTable::contains(int number) const
{
    return indexOf(number) >= 0;
}

int SoundReferenceTable::indexOf(int number) const
{
    std::lock_guard<std::mutex> guard(lock);
    const auto it = std::find(numbers.begin(), numbers.end(), number);
    return it == numbers.end() ? -1 : static_cast<int>(it - numbers.begin());
}

int SoundReferenceTable::get(int index) const
{
    std::lock_guard<std::mutex> guard(lock);
    if (index < 0 || index >= static_cast<int>(numbers.size()))
        return -1;
    return numbers[static_cast<size_t>(index)];
}

void SoundReferenceTable::set(int index, int number)
{
    std::lock_guard<std::mutex> guard(lock);
    if (index >= 0 && index < static_cast<int>(numbers.size()))
        numbers[static_cast<size_t>(index)] = number;
}

int SoundReferenceTable::size() const
{
    std::lock_guard<std::mutex> guard(lock);
    return static_cast<int>(numbers.size());
}

void SoundReferenceTable::clear()
{
    std::lock_guard<std::mutex> guard(lock);
    numbers.clear();
}

void SoundReferenceTable::fill(int count, int value)
{
    std::lock_guard<std::mutex> guard(lock);
    // A negative count empties the table; fill(128, -1) leaves 128 entries of -1.
    numbers.assign(static_cast<size_t>(std::max(0, count)), value);
}

// Returns a copy made under the lock, so the caller can walk it while another thread edits the
// table.
std::vector<int> SoundReferenceTable::getNumbers() const
{
    std::lock_guard<std::mutex> guard(lock);
    return numbers;
}

} // namespace plumo::juce_plugin_template
