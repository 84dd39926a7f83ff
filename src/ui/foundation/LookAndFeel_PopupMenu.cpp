/*
 * Styles popup menus with fixed colours and sizes derived from one scale factor. The constructor
 * sets the colours, getPopupMenuFont gives the font, and the item size is measured with that same
 * font, so that width and text agree. getShared hands out a single instance that JUCE deletes at
 * shutdown.
 */
#include "ui/foundation/LookAndFeel_PopupMenu.h"
#include "ui/foundation/FontProvider.h"

#include <cmath>

namespace plumo::juce_plugin_template {

LookAndFeel_PopupMenu::LookAndFeel_PopupMenu()
{
    setColour(juce::PopupMenu::backgroundColourId, juce::Colours::white);
    setColour(juce::PopupMenu::textColourId, juce::Colours::black);
    setColour(juce::PopupMenu::headerTextColourId, juce::Colours::black);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff007aff));
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
    setColour(juce::ComboBox::backgroundColourId, juce::Colours::white);
    setColour(juce::ComboBox::textColourId, juce::Colours::black);
}

juce::Font LookAndFeel_PopupMenu::getPopupMenuFont()
{
    return FontProvider::retrieveMultilingualFont(static_cast<float>(scale) * 18.0f);
}

void LookAndFeel_PopupMenu::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int,
                                                      int& idealWidth, int& idealHeight)
{
    const auto font = getPopupMenuFont();
    // At scale 1 the font is 18 high, so an item is 27 high; a separator is 50 by 8 instead.
    idealHeight = static_cast<int>(font.getHeight() * 1.5f);
    if (isSeparator)
    {
        idealWidth = static_cast<int>(static_cast<float>(scale) * 50.0f);
        idealHeight = static_cast<int>(static_cast<float>(scale) * 8.0f);
        return;
    }
    // Rounded up so that a fraction of a pixel doesn't cut the text, plus one item height on each
    // side: a text 100.3 wide gives 101 + 54 = 155.
    idealWidth = static_cast<int>(std::ceil(font.getStringWidthFloat(text))) + 2 * idealHeight;
}

namespace {

// Lives until the framework shuts down; made again should anything ask for
// it after that.
struct SharedPopupMenuLook : public LookAndFeel_PopupMenu, private juce::DeletedAtShutdown
{
    static inline SharedPopupMenuLook* instance = nullptr;
    // Clearing the pointer lets getShared() see that the object is gone and make a new one instead
    // of returning a dangling reference.
    ~SharedPopupMenuLook() override { instance = nullptr; }
};

} // namespace

LookAndFeel_PopupMenu& LookAndFeel_PopupMenu::getShared()
{
    if (SharedPopupMenuLook::instance == nullptr)
        SharedPopupMenuLook::instance = new SharedPopupMenuLook();
    return *SharedPopupMenuLook::instance;
}

} // namespace plumo::juce_plugin_template
