#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::ui {

// The product's look: four embedded Roboto faces chosen by font style, a small
// colour table, light rounded popup menus and white tooltips.
class PlumoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    enum ColourIds
    {
        blackColourId = 0x40000000,
        blueColourId = 0x40000001,
        darkGreyColourId = 0x40000002,
        lightGreyColourId = 0x40000003,
        greyColourId = 0x40000004,
        whiteColourId = 0x40000005,
    };

    PlumoLookAndFeel();
    ~PlumoLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    void drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                            const juce::PopupMenu::Options& options) override;
    void drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area, bool isHighlighted,
                                      const juce::PopupMenu::Item& item,
                                      const juce::PopupMenu::Options& options) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    bool shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options& options) override;

    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height) override;

    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr mediumTypeface;
    juce::Typeface::Ptr boldTypeface;
    juce::Typeface::Ptr condensedSemiBoldTypeface;

    // The editor's main component; set by the editor, empty until then.
    juce::WeakReference<juce::Component> mainComponent;
};

// The tooltip's text laid out in lines of at most 400 pixels, balanced.
juce::TextLayout plumoLayoutTooltipText(const juce::String& text, juce::Colour colour);

// The label font of the controls: height 13.5 in the default face (the regular
// Roboto under this look), extra kerning 0.05; texts are never squeezed.
juce::Font labelFont();

} // namespace plumo::ui
