#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::juce_plugin_template {

// The plain look of the right-click controller menu: a white menu with a blue
// highlight, the multilingual face at a large size and roomy items.
class LookAndFeel_PopupMenu : public juce::LookAndFeel_V4
{
public:
    LookAndFeel_PopupMenu();

    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    // The one instance the controller menus share; made on first use, kept
    // until the program ends.
    static LookAndFeel_PopupMenu& getShared();

private:
    int scale = 1;
};

} // namespace plumo::juce_plugin_template
