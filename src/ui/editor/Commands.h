#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::juce_plugin_template {

namespace CommandCategories {
inline constexpr const char* System = "System";
inline constexpr const char* Edit = "Edit";
} // namespace CommandCategories

namespace CommandTitles {
inline constexpr const char* System_Preferences = "Preferences...";
inline constexpr const char* System_About = "About...";
inline constexpr const char* Edit_Undo = "Undo";
inline constexpr const char* Edit_Redo = "Redo";
} // namespace CommandTitles

namespace CommandIDs {
enum : juce::CommandID
{
    System_Preferences = 0x300000,
    System_About,
    Edit_Undo = 0x400000,
    Edit_Redo,
};
} // namespace CommandIDs

// The application menu bar: "System" (preferences, about) and "Edit" (undo,
// redo), each item taken from the command manager when the menu is built.
// Installed only where the platform has a global menu bar (macOS).
class StandaloneMenuBarModel : public juce::MenuBarModel
{
public:
    explicit StandaloneMenuBarModel(juce::ApplicationCommandManager& commandManager);

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected(int menuItemID, int topLevelMenuIndex) override;

    std::function<void(int menuItemID, int topLevelMenuIndex)> onMenuItemSelected;

private:
    juce::ApplicationCommandManager& commandManager;
};

} // namespace plumo::juce_plugin_template
