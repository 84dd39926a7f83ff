// Renders sheets of the interface's look for review by eye: the embedded
// pictures, every knob layout, a sample of the skin package "Default", and the look-and-feel's
// menus, tooltips and faces. Usage: quillon_ui_gallery <out folder> <skins folder>
#include "ui/foundation/FontProvider.h"
#include "ui/foundation/LookAndFeel_PopupMenu.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/Buttons.h"
#include "ui/foundation/controls/Knob.h"
#include "ui/foundation/controls/SegmentedControl.h"

#include <BinaryData.h>

#include "ShotSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;
using plumo::gallery::save;

namespace {

const Colour stage(0xff202b36);

// Pictures laid out in rows on the stage colour, each under its name.
Image sheet(const Array<std::pair<String, Image>>& pictures, int width, float scale)
{
    // The first pass only assigns places, because the sheet's height must be known before its
    // image can be made. The second pass paints into those places.
    int x = 10, y = 10, rowHeight = 0;
    Array<Rectangle<int>> places;
    for (auto& [name, image] : pictures)
    {
        // A cell is at least 60 wide to leave room for the name, and 16 higher than the scaled
        // picture for the caption. A 100 by 50 picture at scale 0.5 gets a cell of 60 by 41. A
        // picture that failed to load has no size and gets 60 by 16, so its name still shows.
        const int w = jmax(60, roundToInt((float) image.getWidth() * scale)), h = roundToInt((float) image.getHeight() * scale) + 16;
        // Starts a new row below the tallest cell of the finished one. A picture wider than the
        // sheet is still placed, and is cut at the right edge.
        if (x + w > width - 10)
        {
            x = 10;
            y += rowHeight + 10;
            rowHeight = 0;
        }
        places.add({ x, y, w, h });
        x += w + 10;
        rowHeight = jmax(rowHeight, h);
    }
    Image out(Image::ARGB, width, y + rowHeight + 10, true);
    Graphics g(out);
    g.fillAll(stage);
    g.setImageResamplingQuality(Graphics::highResamplingQuality);
    for (int i = 0; i < pictures.size(); ++i)
    {
        const auto& [name, image] = pictures.getReference(i);
        const auto place = places[i];
        // The placement keeps the picture's proportions and holds it to the top left, so a narrow
        // picture in a cell widened to 60 is not stretched.
        g.drawImage(image, place.withTrimmedBottom(16).toFloat(), RectanglePlacement::xLeft | RectanglePlacement::yTop);
        g.setColour(Colours::white.withAlpha(0.6f));
        g.setFont(10.0f);
        // The caption takes the lowest 14 of the 16 reserved rows, which leaves a gap of 2 under
        // the picture.
        g.drawText(name, place.withTop(place.getBottom() - 14), Justification::centredLeft, true);
    }
    return out;
}

// Calls the look-and-feel's drawing methods straight onto an image, so no menu or tooltip window
// has to open. Each part moves the origin inside a saved state, which puts it back for the next
// part.
Image lookSheet(plumo::ui::PlumoLookAndFeel& look)
{
    Image out(Image::ARGB, 900, 420, true);
    Graphics g(out);
    g.fillAll(stage);

    // A menu in the product look.
    {
        // One item for each case the look must draw: plain, with a sub-menu, ticked, separator and
        // disabled.
        PopupMenu::Item items[6];
        items[0].text = "Audio/MIDI Settings";
        items[1].text = "View Size";
        // An empty sub-menu is enough, as nothing opens it here.
        items[1].subMenu = std::make_unique<PopupMenu>();
        items[2].text = "100 %";
        items[2].isTicked = true;
        items[3].isSeparator = true;
        items[4].text = "Initialize preset";
        items[4].isEnabled = false;
        items[5].text = "About";
        const int w = 220;
        int h = 0;
        // The heights are gathered first because the background is drawn before the items and
        // needs their sum.
        Array<int> heights;
        for (auto& item : items)
        {
            int iw = 0, ih = 0;
            // The ideal width is asked for but not used; the menu is drawn at the fixed width
            // above.
            look.getIdealPopupMenuItemSize(item.text, item.isSeparator, 0, iw, ih);
            heights.add(ih);
            h += ih;
        }
        Graphics::ScopedSaveState save(g);
        g.setOrigin(20, 20);
        look.drawPopupMenuBackgroundWithOptions(g, w, h, PopupMenu::Options());
        int y = 0;
        for (int i = 0; i < 6; ++i)
        {
            // The third row is drawn highlighted, and it is also the ticked one, so the picture
            // shows both together.
            look.drawPopupMenuItemWithOptions(g, { 0, y, w, heights[i] }, i == 2, items[i], PopupMenu::Options());
            y += heights[i];
        }
    }
    // The controller menu's look with user text in Japanese.
    {
        // Only the font comes from this look. The white ground and the blue highlighted row are
        // painted by hand.
        auto& cc = plumo::juce_plugin_template::LookAndFeel_PopupMenu::getShared();
        Graphics::ScopedSaveState save(g);
        g.setOrigin(280, 20);
        g.setColour(Colours::white);
        g.fillRect(0, 0, 260, 54);
        g.setColour(Colour(0xff007aff));
        g.fillRect(0, 27, 260, 27);
        g.setFont(cc.getPopupMenuFont());
        g.setColour(Colours::black);
        g.drawText("Enable MIDI Learn", 27, 0, 230, 27, Justification::centredLeft);
        g.setColour(Colours::white);
        // The text is written as UTF-8 bytes so that it does not depend on the source file's
        // encoding, and must go through fromUTF8 to be read as such.
        g.drawText(String::fromUTF8("\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9\xe9\x9f\xb3\xe8\x89\xb2 Slap"), 27, 27, 230, 27,
                   Justification::centredLeft);
    }
    // A tooltip.
    {
        const String tip = "Amp & Cabinet View";
        // The look picks the size and position for a pointer at 300, 140. The sheet's own area is
        // given as the limits.
        const auto bounds = look.getTooltipBounds(tip, { 300, 140 }, { 0, 0, 900, 420 });
        Graphics::ScopedSaveState save(g);
        // drawTooltip gets only a width and height and draws from the origin, so the origin is
        // moved to the chosen position.
        g.setOrigin(bounds.getPosition());
        look.drawTooltip(g, tip, bounds.getWidth(), bounds.getHeight());
    }
    // Faces.
    int y = 250;
    // Draws one line and moves y down by 34 for the next. Four lines from 250 start at 250, 284,
    // 318 and 352, and the last ends at 382, inside the sheet's 420.
    auto line = [&](const Font& font, const String& text) {
        g.setFont(font);
        g.setColour(Colour(0xffd6e4ff));
        g.drawText(text, 20, y, 860, 30, Justification::centredLeft);
        y += 34;
    };
    line(Font(look.regularTypeface).withHeight(20.0f), "Roboto Regular: Gain Treble Mid Bass 0123456789");
    line(Font(look.mediumTypeface).withHeight(20.0f), "Roboto Medium: PRESET BROWSER  COLLECTIONS  CATEGORIES");
    line(Font(look.boldTypeface).withHeight(20.0f), "Roboto Bold: Quillon Plugin Suite 1.3.2");
    line(plumo::juce_plugin_template::FontProvider::retrieveMultilingualFont(20.0f),
         String::fromUTF8("Multilingual: \xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9 \xe9\x9f\xb3\xe8\x89\xb2 \xed\x95\x9c\xea\xb8\x80 Fuzz Lead"));
    return out;
}

// The controls as they paint, at twice their size: each button in a holder
// that leaves room for pictures reaching outside it.
Image controlsSheet(const File& skins)
{
    using namespace plumo::quillon_plugin::ui;
    Array<std::pair<String, Image>> shots;
    // Puts the control in a temporary holder, takes the picture at double size and takes the
    // control out again, so the caller can change its state and shoot it again. The holder's area
    // sets the picture's size, and the bounds place the control within it.
    auto shot = [&](const String& name, Component& c, Rectangle<int> holderArea, Rectangle<int> bounds) {
        // Joining the holder sets a button's state from the pointer: keep the
        // state it was given.
        auto* button = dynamic_cast<Button*>(&c);
        // Read before the control joins the holder, because joining may change it.
        const auto state = button != nullptr ? button->getState() : Button::buttonNormal;
        Component holder;
        holder.setSize(holderArea.getWidth(), holderArea.getHeight());
        holder.addAndMakeVisible(c);
        c.setBounds(bounds);
        // Lets the control paint beyond its own bounds. Without this the margin in the holder
        // would stay empty.
        c.setPaintingIsUnclipped(true);
        if (button != nullptr)
            button->setState(state);
        shots.add({ name, holder.createComponentSnapshot(holder.getLocalBounds(), true, 2.0f) });
        holder.removeChildComponent(&c);
    };
    // Shoots the four combinations in the order off, off hover, on, on hover: the upper half of i
    // is on, and odd values are hover.
    auto states = [&](const String& name, Button& b, Rectangle<int> holderArea, Rectangle<int> bounds) {
        for (int i = 0; i < 4; ++i)
        {
            b.setToggleState(i >= 2, dontSendNotification);
            b.setState(i % 2 == 1 ? Button::buttonOver : Button::buttonNormal);
            shot(name + (i >= 2 ? " on" : " off") + (i % 2 == 1 ? " hover" : ""), b, holderArea, bounds);
            b.setState(Button::buttonNormal);
        }
    };
    StompButton bypass("button_stomp_common_bypass"), twin("button_stomp_twin");
    // A switch of 59 by 40 at 5, 8 in a holder of 69 by 50 has 5 free at each side, 8 above and 2
    // below. At double size the picture is 138 by 100.
    states("footswitch", bypass, { 0, 0, 69, 50 }, { 5, 8, 59, 40 });
    states("twin", twin, { 0, 0, 69, 50 }, { 5, 8, 59, 40 });
    StompSquareKickButton kick;
    states("kick", kick, { 0, 0, 70, 48 }, { 5, 5, 60, 38 });
    StompHorizontalTwoModeButton mode;
    states("mode", mode, { 0, 0, 100, 80 }, { 28, 6, 43, 19 });
    for (auto base : { "button_stomp_minus", "button_stomp_plus" })
    {
        ImageRectButton key(base);
        // Both rectangles begin left of and above the key, so the key sits at 30, 20 in its holder
        // to keep that part in the picture.
        key.initialize(base, { -28, -16, 79, 163 }, { -16, -15, 54, 94 });
        // The name is what follows the last underscore, which gives "minus" and "plus".
        states(String(base).fromLastOccurrenceOf("_", false, false), key, { 0, 0, 80, 100 }, { 30, 20, 24, 24 });
    }
    for (int type = 0; type < 5; ++type)
    {
        // The loop number is cast to the icon type, so the count of five must be kept in step with
        // the enum by hand.
        EmbeddedIconButton icon((EmbeddedIconButton::IconType) type);
        // The first three types are shown at 16 by 18 and the other two at 24 by 24.
        const auto size = type < 3 ? Rectangle<int>(6, 6, 16, 18) : Rectangle<int>(6, 6, 24, 24);
        shot("icon " + String(type), icon, { 0, 0, 36, 36 }, size);
        icon.setState(Button::buttonOver);
        shot("icon " + String(type) + " hover", icon, { 0, 0, 36, 36 }, size);
    }
    plumo::juce_plugin_template::ui::CenteredImageButton menu("menu", plumo::quillon_plugin::ui::embeddedImage("header_menu_png"),
                                                             16.0f, 16.0f);
    menu.setColour(0, Colour(0x99ffffff));
    menu.setColour(1, Colour(0x99ffffff));
    shot("menu", menu, { 0, 0, 28, 28 }, { 6, 6, 16, 16 });
    for (int style = 0; style < 2; ++style)
    {
        // Style 1 sits on a light plate.
        RoundedFunctionToggleButton toggle("Bright");
        toggle.colourStyle = style;
        for (int i = 0; i < 5; ++i)
        {
            // The five passes are off, off hover, on, on hover, and off on a disabled plate.
            toggle.setToggleState(i >= 2 && i < 4, dontSendNotification);
            toggle.setState(i % 2 == 1 ? Button::buttonOver : Button::buttonNormal);
            Component plate;
            plate.setSize(84, 30);
            plate.addAndMakeVisible(toggle);
            // The plate is disabled and not the toggle itself, since a component counts as
            // disabled when its parent is.
            plate.setEnabled(i < 4);
            toggle.setBounds(10, 5, 64, 20);
            // Twice the plate's 84 by 30, to match the scale below.
            Image picture(Image::ARGB, 168, 60, true);
            {
                Graphics g(picture);
                // The plate is a bare component that paints nothing, so the light ground for style
                // 1 is filled here. Style 0 stays transparent and shows the sheet's stage colour.
                if (style == 1)
                    g.fillAll(Colour(0xffc9ced4));
                g.addTransform(AffineTransform::scale(2.0f));
                plate.paintEntireComponent(g, true);
            }
            shots.add({ "toggle " + String(style) + (i == 4 ? " disabled" : ""), picture });
            // The plate ends with this pass while the toggle goes on to the next, so the toggle is
            // taken out first.
            plate.removeChildComponent(&toggle);
        }
    }
    SegmentedControl tabs({ "WN Series", "JM Series", "XF Series", "User IR" });
    // One picture shows the segments in different states: the second is on, the third is set to
    // hover.
    tabs.segments[1]->setToggleState(true, dontSendNotification);
    tabs.segments[2]->setState(Button::buttonOver);
    shot("segments", tabs, { 0, 0, 336, 37 }, { 10, 5, 316, 27 });
    SelectionIndicateButton frame;
    shot("frame off", frame, { 0, 0, 120, 80 }, { 10, 10, 100, 60 });
    frame.setState(Button::buttonOver);
    shot("frame hover", frame, { 0, 0, 120, 80 }, { 10, 10, 100, 60 });
    frame.setToggleState(true, dontSendNotification);
    shot("frame on", frame, { 0, 0, 120, 80 }, { 10, 10, 100, 60 });

    // Both skinned buttons share this manager, and the package is chosen before they are built
    // from it.
    auto manager = std::make_shared<plumo::juce_plugin_template::SkinManager>(skins);
    manager->changeSkinPackage("Default");
    SkinnedButton close(plumo::juce_plugin_template::SkinElementIds::LookAndFeel_Icon_Button_Close, manager, 0, 0);
    close.stateOpacities = { 0.8f, 1.0f, 1.0f, 1.0f };
    shot("skin close", close, { 0, 0, 24, 28 }, { 6, 6, 12, 16 });
    SkinnedToggleButton power(plumo::juce_plugin_template::SkinElementIds::Components_Power_Button, manager, 0, 1);
    states("skin power", power, { 0, 0, 36, 36 }, { 6, 6, 24, 24 });
    // Scale 1, because the shots were already taken at double size.
    return sheet(shots, 1600, 1.0f);
}

// Every knob layout at twice its size: at three values, disabled, and on a
// bipolar range at its centre; pedal knobs with a label colour.
Image knobSheet(plumo::ui::PlumoLookAndFeel& look)
{
    using Knob = plumo::quillon_plugin::ui::Knob;
    const float scale = 2.0f;
    // Fifteen rows of five cells with a margin of 20 in all give 470 by 1670, which is 940 by 3340
    // at double size.
    const int cellW = 90, cellH = 110, columns = 5;
    Image out(Image::ARGB, roundToInt((float) (cellW * columns + 20) * scale),
              roundToInt((float) (cellH * 15 + 20) * scale), true);
    Graphics g(out);
    g.fillAll(stage);
    g.addTransform(AffineTransform::scale(scale));
    UndoManager undo;
    for (int mode = 0; mode < 15; ++mode)
    {
        const auto size = static_cast<Knob::SizeMode>(mode);
        // Modes 6 to 9 are the pedal knobs. They get the larger pedal cell, and one column with a
        // label colour.
        const bool pedal = mode >= 6 && mode <= 9;
        // The single modes are tested before the pedal group, so mode 8 gets 53 by 72 here and
        // below although it is also a pedal mode.
        const int w = mode == 10 ? 67 : mode == 14 ? 37 : mode == 8 ? 53 : pedal ? 70 : 80;
        const int h = mode == 10 ? 24 : mode == 14 ? 37 : mode == 8 ? 72 : pedal ? 100 : 85;
        for (int column = 0; column < columns; ++column)
        {
            const bool bipolar = column == 4;
            // The columns hold 0, 5 and 10 on a range of 0 to 10, then 6.5 for the disabled knob,
            // then 0 in the middle of -1 to 1. The parameter is declared before the knob that
            // refers to it, so it is destroyed after it.
            AudioParameterFloat parameter(ParameterID("p", 1), "p", bipolar ? NormalisableRange<float>(-1.0f, 1.0f)
                                                                              : NormalisableRange<float>(0.0f, 10.0f),
                                          bipolar ? 0.0f : (column == 3 ? 6.5f : 5.0f * (float) column));
            Knob knob(size, parameter, "LEVEL " + String(mode), undo);
            knob.setLookAndFeel(&look);
            if (pedal && column == 1)
                knob.setPedalModeLabelColour(Colour(0xffbdc0c2));
            knob.setEnabled(column != 3);
            knob.setBounds(0, 0, w, h);
            Graphics::ScopedSaveState save(g);
            // Rows are 110 apart and the tallest knob is 100, so at least 10 stays free between
            // rows.
            g.setOrigin(10 + column * cellW, 10 + mode * cellH + 12);
            // Painted through the scaled context, so the knob is drawn at double resolution and
            // not enlarged from a small picture.
            knob.paintEntireComponent(g, false);
            knob.setLookAndFeel(nullptr);
        }
    }
    return out;
}

} // namespace

// Writes five sheets and returns 0 if all were saved, 1 if a save failed, and 64 for a wrong
// number of arguments.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: quillon_ui_gallery <out folder> <skins folder>\n");
        return 64;
    }
    ScopedJuceInitialiser_GUI juce;
    plumo::ui::PlumoLookAndFeel look;
    // Controls that are given no look of their own, such as those on the controls sheet, fall back
    // to this one.
    Desktop::getInstance().setDefaultLookAndFeel(&look);
    const File out(String::fromUTF8(argv[1])), skins(String::fromUTF8(argv[2]));
    out.createDirectory();
    bool ok = save(lookSheet(look), out.getChildFile("gallery-look.png"));
    // The save stands before the "&& ok" so that it runs even after an earlier failure. The other
    // way round, one failed sheet would stop the rest from being written.
    ok = save(knobSheet(look), out.getChildFile("gallery-knobs.png")) && ok;

    Array<std::pair<String, Image>> embedded;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const String name = BinaryData::namedResourceList[i];
        // The resource list holds symbol names, in which the dot of the file name has become an
        // underscore.
        if (!name.endsWith("_png"))
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
        embedded.add({ name, ImageFileFormat::loadFrom(data, (size_t) size) });
    }
    ok = save(sheet(embedded, 1600, 0.5f), out.getChildFile("gallery-embedded.png")) && ok;

    Array<std::pair<String, Image>> skin;
    for (auto path : { "AmpPage_Background/006.png", "AmpPage_Background/024.png", "AmpPage_Background/051.png",
                       "AmpPage_Background/095.png", "AmpPage_Background/114.png", "AmpPage_AmpModel_QV_Plate/000.png",
                       "AmpPage_AmpModel_WN_Plate/000.png", "AmpPage_AmpModel_RZ_Plate/000.png", "Cabinet_Plate/000.png",
                       "AmpPage_AmpBrowser_Background/000.png", "AmpPage_CabinetBrowser_WNSeriesPage_Background/000.png",
                       "AmpPage_CabinetBrowser_JMSeriesPage_Background/000.png",
                       "AmpPage_CabinetBrowser_XFSeriesPage_Background/000.png",
                       "PedalPage_PedalBrowser_Background/000.png", "PedalPage_StompModel_Scorra_Box/000.png",
                       "PedalPage_StompModel_Swirlodon_Box/000.png", "PedalPage_StompModel_WN260_Box/000.png",
                       "PedalPage_StompModel_Dualvane_Box/000.png", "PedalPage_StompModel_Grindel_Box/000.png",
                       "PedalPage_StompModel_Orbisel_Box/000.png", "PedalPage_StompModel_Subtavo_Box/000.png",
                       "PedalPage_StompModel_Brashford_Box/000.png", "PedalPage_StompModel_HVNCompressor_Box/000.png",
                       "PedalPage_StompModel_SubtavoDlx_Box/000.png", "PedalPage_StompModel_HVNCompressorDlx_Box/000.png",
                       "CabinetControl_PowerButton_Dark/002.png", "PedalPage_PedalBoard_Button_EmptySlot/001.png" })
        skin.add({ path, ImageFileFormat::loadFrom(skins.getChildFile("Default").getChildFile(path)) });
    // A skin file that is missing does not fail the run; it leaves a cell with only its path as
    // the caption.
    ok = save(sheet(skin, 2100, 0.5f), out.getChildFile("gallery-skin.png")) && ok;
    ok = save(controlsSheet(skins), out.getChildFile("gallery-controls.png")) && ok;

    // The desktop keeps only a pointer to the look, which is a local here, so it is cleared before
    // the look is destroyed.
    Desktop::getInstance().setDefaultLookAndFeel(nullptr);
    return ok ? 0 : 1;
}
