// Pictures of the eleven pedal panels for review by eye, each on the board's
// colour at 100 % and 160 %, switched on, and one sheet of them all with the
// pedals switched off and the board disabled (all pedals off).
// Usage: quillon_pedal_panel_shots <out folder> <skins folder>
#include "processor/PluginProcessor.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/pedals/panels/PedalPanels.h"

#include "ShotSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;
using plumo::gallery::pump;

namespace {

// Gives the panels an opaque ground, so see-through parts of a panel show against this colour.
struct Stage : Component
{
    void paint(Graphics& g) override { g.fillAll(Colour(0xff202b36)); }
};

// Indexed by pedal type, which counts from 1, so the first entry is an empty filler. The order
// must match the type numbers, or pictures get the wrong names.
const char* const names[] = { "", "scorra", "swirlodon", "wn260", "dualvane", "grindel", "orbisel",
                              "subtavo", "brashford", "hvncompressor", "subtavodlx", "hvncompressordlx" };

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    ScopedJuceInitialiser_GUI juce;
    plumo::gallery::ShotFolders folders(argv[1], argv[2]);
    const auto& paths = folders.paths;

    {
        // Declared before the processor and the panels, so the look is destroyed after them.
        plumo::ui::PlumoLookAndFeel look;
        Desktop::getInstance().setDefaultLookAndFeel(&look);
        plumo::juce_plugin_template::PluginProcessor processor(paths);
        // An index without a parameter is passed over without a message.
        auto set = [&](int index, float plain) {
            if (auto* p = processor.apvtsManager->getProgramParameterByIndex((unsigned) index))
                p->setValueNotifyingHost(p->convertTo0to1(plain));
        };
        processor.skinManager->changeSkinPackage("Default");
        set(465, 1.0f);
        set(467, 1.0f);
        Stage sheet;
        int sheetWidth = 0;
        std::vector<std::unique_ptr<plumo::quillon_plugin::ui::PedalComponentBase>> offPanels;
        // Each type goes through the same slot: its parameters are set first, then a panel is
        // built from the processor's state. One panel is shot alone while on, and a second is kept
        // for the sheet of switched-off pedals.
        for (int type = 1; type <= 11; ++type)
        {
            set(33, (float) type);
            set(34, 1.0f);
            const int width = plumo::quillon_plugin::ui::pedalPanelWidth(type);
            Stage stage;
            stage.setSize(width, 498);
            // The call names only the slot, not the type, so the type must already be set in the
            // parameters.
            auto panel = plumo::quillon_plugin::ui::createPedalPanel(processor, 0);
            stage.addAndMakeVisible(*panel);
            panel->setBounds(0, 0, width, 498);
            pump(20);
            for (float scale : { 1.0f, 1.6f })
            {
                folders.write(stage.createComponentSnapshot(stage.getLocalBounds(), true, scale),
                              String("pedal-") + names[type] + (scale > 1.0f ? "-160" : "-100") + ".png");
            }
            // Off and disabled, for the sheet.
            set(34, 0.0f);
            // A second panel is needed because the first one ends with this pass, while the sheet
            // is only shot after the loop.
            auto off = plumo::quillon_plugin::ui::createPedalPanel(processor, 0);
            sheet.addAndMakeVisible(*off);
            off->setBounds(sheetWidth, 0, width, 498);
            // Even types stay enabled and odd ones are disabled, so neighbours on the sheet show
            // the two states side by side.
            off->setEnabled(type % 2 == 0);
            sheetWidth += width;
            offPanels.push_back(std::move(off));
        }
        // The strip badges, on above off, at the strip's size and at 160 %.
        for (float scale : { 1.0f, 1.6f })
        {
            // Eleven cells of 80 by two rows of 86 give 880 by 172, or 1408 by 275 at 160 %.
            Image strip(Image::ARGB, roundToInt(11 * 80 * scale), roundToInt(2 * 86 * scale), true);
            Graphics g(strip);
            g.fillAll(Colour(0xff202b36));
            g.addTransform(AffineTransform::scale(scale));
            for (size_t i = 0; i < offPanels.size(); ++i)
            {
                // Each badge is 72 by 78 with 4 free around it in its cell. The third one starts
                // at x = 164, and its off badge lies 86 lower.
                g.drawImage(offPanels[i]->onIcon, Rectangle<float>(4.0f + 80.0f * (float) i, 4.0f, 72.0f, 78.0f));
                g.drawImage(offPanels[i]->offIcon, Rectangle<float>(4.0f + 80.0f * (float) i, 90.0f, 72.0f, 78.0f));
            }
            folders.write(strip, scale > 1.0f ? "pedal-badges-160.png" : "pedal-badges-100.png");
        }
        // The sheet's width is the sum of the panel widths, known only after the loop.
        sheet.setSize(sheetWidth, 498);
        pump(20);
        folders.write(sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 0.5f), "pedals-off-and-disabled.png");
        // The panels go before the default look is taken away, so none of them is left to see the
        // change.
        offPanels.clear();
        Desktop::getInstance().setDefaultLookAndFeel(nullptr);
    }
    return folders.ok ? 0 : 1;
}
