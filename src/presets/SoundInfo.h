#pragma once

#include <string>

namespace plumo::juce_plugin_template {

// One program of the library. A record that describes no library entry has
// number and bankIndex -1, is not editable and has empty texts.
struct SoundInfo
{
    int number = -1;
    int bankIndex = -1;
    bool editable = false;
    std::string name;       // file name without extension, UTF-8
    std::string category;
    std::string programmer;
    std::string comment;
    std::string path;       // full path of the file, UTF-8
};

// A bank: one sub-folder of a preset root.
struct BankInfo
{
    std::string name;
    bool isUserBank = false;
};

// A category; the empty name stands for the uncategorised programs.
struct CategoryInfo
{
    std::string name;
};

} // namespace plumo::juce_plugin_template
