/*
 * Describes a menu bar with two menus and forwards selections to an optional callback. Menus are
 * matched to names by position alone, so the order in getMenuBarNames() and the index tests in
 * getMenuForIndex() must change together.
 */
#include "ui/editor/Commands.h"

namespace plumo::juce_plugin_template {

StandaloneMenuBarModel::StandaloneMenuBarModel(juce::ApplicationCommandManager& manager) : commandManager(manager) {}

juce::StringArray StandaloneMenuBarModel::getMenuBarNames()
{
    return { juce::translate(CommandCategories::System), juce::translate(CommandCategories::Edit) };
}

juce::PopupMenu StandaloneMenuBarModel::getMenuForIndex(int topLevelMenuIndex, const juce::String&)
{
    juce::PopupMenu menu;
    if (topLevelMenuIndex == 0)
    {
        // The item's text and shortcut come from the command manager, so the command has to be
        // registered there to appear.
        menu.addCommandItem(&commandManager, CommandIDs::System_Preferences);
        menu.addCommandItem(&commandManager, CommandIDs::System_About);
    }
    else if (topLevelMenuIndex == 1)
    {
        menu.addCommandItem(&commandManager, CommandIDs::Edit_Undo);
        menu.addCommandItem(&commandManager, CommandIDs::Edit_Redo);
    }
    // Stays empty for an index other than 0 or 1.
    return menu;
}

void StandaloneMenuBarModel::menuItemSelected(int menuItemID, int topLevelMenuIndex)
{
    if (onMenuItemSelected)
        onMenuItemSelected(menuItemID, topLevelMenuIndex);
}

} // namespace plumo::juce_plugin_template
