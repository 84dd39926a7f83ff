#pragma once

#include <mutex>
#include <vector>

namespace plumo::juce_plugin_template {

// A list of program numbers with a duplicate policy: all programs, the
// favourites, or the 128 program-change slots (-1 marks an empty slot).
// Every operation takes the table's own lock, because the host may ask for
// program names from another thread while the message thread edits a table.
class SoundReferenceTable
{
public:
    explicit SoundReferenceTable(bool allowDuplicates = false);

    bool getAllowDuplicates() const;
    void setAllowDuplicates(bool allow);

    // Appends; when duplicates are not allowed only if the number is absent.
    // Negative numbers are accepted.
    void add(int number);
    // Removes the first occurrence; false when the number is absent.
    bool removeFirst(int number);
    bool contains(int number) const;
    int indexOf(int number) const;

    // The number at position index, or -1 when index is out of range.
    int get(int index) const;
    // Stores number at position index; does nothing when index is out of range.
    void set(int index, int number);

    int size() const;
    void clear();
    // Replaces the contents with count copies of value.
    void fill(int count, int value);

    std::vector<int> getNumbers() const;

private:
    mutable std::mutex lock;
    std::vector<int> numbers;
    bool allowDuplicates;
};

} // namespace plumo::juce_plugin_template
