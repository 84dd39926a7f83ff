/*
 * Draws the cabinet browser, the amplifier browser and the control plate on one stage, and keeps
 * the pictures on disk when a folder is named in the environment. The checks are coarse, a single
 * pixel or a count of inked ones, so finer differences show only in the kept files. The components
 * take turns: each browser leaves the stage before the next component joins it.
 */
#include "cabinet/CabinetTestSupport.h"
#include "ui/cabinet/AmpBrowser.h"
#include "ui/cabinet/CabinetBrowser.h"
#include "ui/cabinet/CabinetControlPanel.h"

using namespace plumo::quillon_plugin::ui;
using namespace plumo::uitest;
namespace id = plumo::juce_plugin_template::PropertyIdentifier;

namespace {

// The dialogs and the plate over the page colour, as the page shows them;
// written as PNG files into $QUILLON_SNAPSHOT_DIR when it is set.
struct Stage : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff202b36)); }
};

void keep(const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable("QUILLON_SNAPSHOT_DIR", {});
    if (dir.isEmpty())
        return;
    juce::File folder(dir);
    folder.createDirectory();
    auto file = folder.getChildFile(name + ".png");
    // An output stream opened on an existing file writes at its end, so an older picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

} // namespace

TEST_F(CabinetFixture, DialogsAndPlateDrawTheirPictures)
{
    Stage stage;
    stage.setSize(1024, 578);

    CabinetBrowser cabinets(processor);
    cabinets.setBounds(stage.getLocalBounds());
    stage.addAndMakeVisible(cabinets);
    const char* pages[] = { "jm_series", "wn_series", "xf_series", "user_ir" };
    setTemporary(id::AmpPage_CabinetSelection, 9);
    for (auto* page : pages)
    {
        cabinets.pageId = page;
        // The browser follows the new page id through the message loop, before the snapshot.
        pump(20);
        const auto image = snap(stage);
        // The page's picture is there: the panel is lighter than the stage.
        EXPECT_NE(pixel(image, 300, 150), juce::Colour(0xff202b36)) << page;
        keep(image, juce::String("cabinet_browser_") + page);
    }
    // The user page with a file, a file that has gone, and the program's file.
    HomeFolder home;
    // HOME now points to the temporary folder, and the stored paths are relative to it, so slots A
    // and C and the program find this file while B finds none.
    writeWav(home.folder.getChildFile("IR/Studio 4x10 SM57.wav"), 48000.0, 200);
    auto& global = processor.apvtsManager->getGlobalTree().state;
    global.getChildWithProperty("id", "Global:UserIrA").setProperty("path", "IR/Studio 4x10 SM57.wav", nullptr);
    global.getChildWithProperty("id", "Global:UserIrB").setProperty("path", "IR/Gone away.wav", nullptr);
    global.getChildWithProperty("id", "Global:UserIrC").setProperty("path", "IR/Studio 4x10 SM57.wav", nullptr);
    processor.apvtsManager->getPrivateTree()
        .state.getChildWithProperty("id", "User_IR_Param")
        .setProperty("path", "IR/Studio 4x10 SM57.wav", nullptr);
    setTemporary(id::AmpPage_CabinetSelection, 13);
    cabinets.pageId = "user_ir";
    pump(30);
    keep(snap(stage), "cabinet_browser_user_ir_slots");
    stage.removeChildComponent(&cabinets);

    AmpBrowser amps(processor);
    amps.setBounds(stage.getLocalBounds());
    stage.addAndMakeVisible(amps);
    const auto ampImage = snap(stage);
    EXPECT_NE(pixel(ampImage, 500, 150), juce::Colour(0xff202b36));
    keep(ampImage, "amp_browser");
    stage.removeChildComponent(&amps);

    CabinetControlPanel panel(processor);
    panel.setBounds(656, 398, 324, 188);
    stage.addAndMakeVisible(panel);
    for (int amp : { 0, 1, 2 })
    {
        setTemporary(id::AmpPage_AmpSelection, amp);
        for (int b = 0; b < 3; ++b) // as with the mouse over the plate
            panel.getHeaderButton(b).setVisible(true);
        // The crop covers x 640 to 1000 and y 380 to 578, which leaves 16 pixels on either side of
        // the plate and 18 above it. The plate would reach y 586, so its last 8 rows fall below
        // the stage.
        const auto image = snap(stage).getClippedImage({ 640, 380, 360, 198 });
        EXPECT_GT(inkedPixels(image), 0);
        keep(image, "cabinet_panel_" + juce::String(amp));
    }
}
