/*
 * Checks that the skin package on disk supplies the pictures the interface draws, and that the
 * skin manager hands them out correctly. A table of expected elements drives the first test, which
 * opens an editor and loads picture after picture; the later tests compare backgrounds by pixel,
 * mix a partial package with the fallback, and look in the folder the build fills. A picture is
 * requested by element id and index, and only once a package is current, which either the editor
 * or changeSkinPackage brings about. The tests share the constant table but no changing state.
 */
#include "kit/UiKit.h"
#include "ui/foundation/SkinManager.h"

#include <gtest/gtest.h>

using namespace plumo;
using namespace plumo::juce_plugin_template;

namespace {

// Every skin element, its number of pictures in the package "Default" and the
// size (design units) the interface draws it at; pictures are made at twice
// that size.
struct ElementCase
{
    // The exact key passed to the skin manager; it also labels failures of this row.
    const char* id;
    // Indices 0 to count - 1 must all load. Zero means the manager must report no pictures for the
    // id, and then the size beside it is not used.
    int count;
    // One size holds for all pictures of an element, so its variants may not differ: 80 by 85
    // demands 160 by 170 pixels from each.
    int width, height;
};

// A change to the rows or to their counts also needs a change to the two totals that close the
// first test.
const ElementCase elements[] = {
    { "AmpPage_AmpBrowser_Background", 1, 960, 514 },
    { "AmpPage_AmpBrowser_Model_Button_QV", 2, 209, 58 },
    { "AmpPage_AmpBrowser_Model_Button_WN", 2, 209, 58 },
    { "AmpPage_AmpBrowser_Model_Button_RZ", 2, 209, 58 },
    { "AmpPage_AmpBrowser_Shadow", 1, 1024, 576 },
    { "AmpPage_AmpModel_QV_Button_10db", 1, 64, 20 },
    { "AmpPage_AmpModel_QV_Button_Bright", 1, 64, 20 },
    { "AmpPage_AmpModel_QV_Button_Deep", 1, 64, 20 },
    { "AmpPage_AmpModel_QV_Header_Button_Browse", 1, 24, 24 },
    { "AmpPage_AmpModel_QV_Header_Button_Next", 1, 24, 24 },
    { "AmpPage_AmpModel_QV_Header_Button_Power", 2, 24, 24 },
    { "AmpPage_AmpModel_QV_Header_Button_Previous", 1, 24, 24 },
    { "AmpPage_AmpModel_QV_Header_Logo", 1, 32, 24 },
    { "AmpPage_AmpModel_QV_Knob_Bass", 1, 80, 85 },
    { "AmpPage_AmpModel_QV_Knob_Gain", 1, 80, 85 },
    { "AmpPage_AmpModel_QV_Knob_HighMid", 1, 80, 85 },
    { "AmpPage_AmpModel_QV_Knob_LowMid", 1, 80, 85 },
    { "AmpPage_AmpModel_QV_Knob_Treble", 1, 80, 85 },
    { "AmpPage_AmpModel_QV_Knob_Volume", 1, 80, 85 },
    { "AmpPage_AmpModel_QV_Plate", 1, 640, 188 },
    { "AmpPage_AmpModel_WN_Button_10db", 1, 64, 20 },
    { "AmpPage_AmpModel_WN_Button_Bright", 1, 64, 20 },
    { "AmpPage_AmpModel_WN_Button_Deep", 1, 64, 20 },
    { "AmpPage_AmpModel_WN_Header_Button_Browse", 1, 24, 24 },
    { "AmpPage_AmpModel_WN_Header_Button_Next", 1, 24, 24 },
    { "AmpPage_AmpModel_WN_Header_Button_Power", 2, 24, 24 },
    { "AmpPage_AmpModel_WN_Header_Button_Previous", 1, 24, 24 },
    { "AmpPage_AmpModel_WN_Header_Logo", 1, 90, 20 },
    { "AmpPage_AmpModel_WN_Knob_Bass", 1, 80, 85 },
    { "AmpPage_AmpModel_WN_Knob_Gain", 1, 80, 85 },
    { "AmpPage_AmpModel_WN_Knob_HighMid", 1, 80, 85 },
    { "AmpPage_AmpModel_WN_Knob_LowMid", 1, 80, 85 },
    { "AmpPage_AmpModel_WN_Knob_Treble", 1, 80, 85 },
    { "AmpPage_AmpModel_WN_Knob_Volume", 1, 80, 85 },
    { "AmpPage_AmpModel_WN_Plate", 1, 640, 188 },
    { "AmpPage_AmpModel_RZ_Header_Button_Browse", 1, 24, 24 },
    { "AmpPage_AmpModel_RZ_Header_Button_Next", 1, 24, 24 },
    { "AmpPage_AmpModel_RZ_Header_Button_Power", 2, 24, 24 },
    { "AmpPage_AmpModel_RZ_Header_Button_Previous", 1, 24, 24 },
    { "AmpPage_AmpModel_RZ_Header_Logo", 1, 121, 20 },
    { "AmpPage_AmpModel_RZ_Knob_Bass", 1, 80, 85 },
    { "AmpPage_AmpModel_RZ_Knob_Drive", 1, 80, 85 },
    { "AmpPage_AmpModel_RZ_Knob_Gain", 1, 80, 85 },
    { "AmpPage_AmpModel_RZ_Knob_Master", 1, 80, 85 },
    { "AmpPage_AmpModel_RZ_Knob_MidFreq", 1, 80, 85 },
    { "AmpPage_AmpModel_RZ_Knob_MidLevel", 1, 80, 85 },
    { "AmpPage_AmpModel_RZ_Knob_Treble", 1, 80, 85 },
    { "AmpPage_AmpModel_RZ_Plate", 1, 640, 188 },
    { "AmpPage_Background", 120, 1024, 578 },
    { "AmpPage_CabinetBrowser_Base_Background", 1, 960, 512 },
    { "AmpPage_CabinetBrowser_Base_Shadow", 1, 1024, 576 },
    { "AmpPage_CabinetBrowser_WNSeriesPage_Background", 1, 960, 512 },
    { "AmpPage_CabinetBrowser_WNSeriesPage_Shadow", 1, 1024, 576 },
    { "AmpPage_CabinetBrowser_JMSeriesPage_Background", 1, 960, 512 },
    { "AmpPage_CabinetBrowser_JMSeriesPage_Shadow", 1, 1024, 576 },
    { "AmpPage_CabinetBrowser_XFSeriesPage_Background", 1, 960, 512 },
    { "AmpPage_CabinetBrowser_XFSeriesPage_Shadow", 1, 1024, 576 },
    { "AmpPage_CabinetBrowser_UserPage_Background", 1, 960, 512 },
    { "AmpPage_CabinetBrowser_UserPage_Shadow", 1, 1024, 576 },
    { "AmpPage_CabinetControl_Button_Browse", 2, 16, 16 },
    { "AmpPage_CabinetControl_Button_Cabinet", 0, 0, 0 },
    { "AmpPage_CabinetControl_Button_Next", 2, 8, 16 },
    { "AmpPage_CabinetControl_Button_Previous", 2, 8, 16 },
    { "Default", 0, 0, 0 },
    { "LookAndFeel_Icon_Button_Close", 1, 12, 16 },
    { "LookAndFeel_Stub_Button", 1, 24, 24 },
    { "PedalPage_Background", 0, 0, 0 },
    { "PedalPage_PedalBoard_Background_Noise", 1, 1024, 578 },
    { "PedalPage_PedalBoard_Button_EmptySlot", 2, 154, 294 },
    { "PedalPage_PedalBrowser_Background", 1, 818, 259 },
    { "PedalPage_StompModel_Scorra_Box", 1, 323, 498 },
    { "PedalPage_StompModel_Scorra_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_Swirlodon_Box", 1, 323, 498 },
    { "PedalPage_StompModel_Swirlodon_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_WN260_Box", 1, 323, 498 },
    { "PedalPage_StompModel_WN260_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_Dualvane_Box", 1, 323, 498 },
    { "PedalPage_StompModel_Dualvane_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_Grindel_Box", 1, 323, 498 },
    { "PedalPage_StompModel_Grindel_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_Orbisel_Box", 1, 323, 498 },
    { "PedalPage_StompModel_Orbisel_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_Subtavo_Box", 1, 323, 498 },
    { "PedalPage_StompModel_Subtavo_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_Brashford_Box", 1, 323, 498 },
    { "PedalPage_StompModel_Brashford_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_HVNCompressor_Box", 1, 323, 498 },
    { "PedalPage_StompModel_HVNCompressor_Shadow", 1, 323, 498 },
    { "PedalPage_StompModel_SubtavoDlx_Box", 1, 498, 498 },
    { "PedalPage_StompModel_SubtavoDlx_Shadow", 1, 498, 498 },
    { "PedalPage_StompModel_HVNCompressorDlx_Box", 1, 498, 498 },
    { "PedalPage_StompModel_HVNCompressorDlx_Shadow", 1, 498, 498 },
    { "Components_Power_Button", 2, 24, 24 },
    { "Cabinet_Plate", 3, 324, 188 },
    { "CabinetControl_PowerButton_Dark", 8, 46, 64 },
};

} // namespace

TEST(DefaultSkin, EditorStartsWithDefaultAndEveryElementHasItsPictures)
{
    uitest::UiFixture fixture;
    auto& skins = *fixture.processor->skinManager;
    EXPECT_EQ(skins.getNumResourcesForElement("AmpPage_Background"), 0); // nothing current before an editor
    // Creating the editor is what makes a package current: the background count is 0 before this
    // line and 120 after it. The editor is declared after the fixture and so destroyed before it,
    // because JUCE wants an editor deleted while its processor still exists.
    std::unique_ptr<juce::AudioProcessorEditor> editor(fixture.processor->createEditor());
    // Fatal on null, because the next line dereferences the package.
    ASSERT_NE(skins.getCurrentPackage(), nullptr);
    EXPECT_EQ(skins.getCurrentPackage()->getName(), "Default");
    EXPECT_EQ(skins.getNumResourcesForElement("AmpPage_Background"), 120);

    int pictures = 0;
    for (const auto& e : elements)
    {
        SCOPED_TRACE(e.id);
        // A wrong count ends the whole test here, so no index is loaded that the package does not
        // claim to have.
        ASSERT_EQ(skins.getNumResourcesForElement(e.id), e.count);
        for (int i = 0; i < e.count; ++i)
        {
            // A fresh image for each index: a load that leaves it untouched shows up as invalid
            // instead of passing with the picture before it.
            juce::Image image;
            SkinResourceHelper::loadImage(image, fixture.processor->skinManager,
                                          { e.id, static_cast<juce::uint32>(i) });
            ASSERT_TRUE(image.isValid()) << "index " << i;
            // Cabinet_Plate, drawn at 324 by 188, must come out as 648 by 376. These two checks
            // are not fatal, so one run can report several wrong sizes.
            EXPECT_EQ(image.getWidth(), 2 * e.width) << "index " << i;
            EXPECT_EQ(image.getHeight(), 2 * e.height) << "index " << i;
            ++pictures;
        }
    }
    // Guards the table against lost rows or lowered counts: 120 page backgrounds and 111 other
    // pictures make 231. Three of the 95 rows have a count of zero and add nothing to that sum.
    EXPECT_EQ(pictures, 231);
    EXPECT_EQ(std::size(elements), 95u);
}

TEST(DefaultSkin, BackgroundsDifferByAmplifierCabinetAndPower)
{
    // Index 19k + j lit, 57 + 19k + j unlit, 114 + k / 117 + k the user's
    // cabinet lit / unlit: a sample of pairs that must show different rigs.
    uitest::UiFixture fixture;
    // No editor is opened in this test, so the package has to be made current by hand before the
    // first load.
    auto& skins = fixture.processor->skinManager;
    skins->changeSkinPackage("Default");
    auto load = [&](juce::uint32 index) {
        juce::Image image;
        SkinResourceHelper::loadImage(image, skins, { "AmpPage_Background", index });
        return image;
    };
    // Samples every seventh pixel both ways and stops at the first difference. A background of
    // 2048 by 1156 pixels gives 293 by 166 sample points. A null first image has no points and
    // counts as the same, so a load that yields nothing makes the pair fail.
    auto same = [](const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); y += 7)
            for (int x = 0; x < a.getWidth(); x += 7)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return false;
        return true;
    };
    // Each pair changes one thing. With k the amplifier and j the cabinet, 0 and 19 differ in k, 0
    // and 1 in j, and 0 and 57 in power. 18 is the last built-in cabinet and 114 the user's, both
    // with k = 0 and lit; 38 and 95 are k = 2, j = 0, lit and unlit.
    const std::pair<juce::uint32, juce::uint32> pairs[] = { { 0, 19 }, { 0, 57 }, { 0, 1 }, { 18, 114 },
                                                            { 114, 117 }, { 114, 115 }, { 38, 95 } };
    for (auto [a, b] : pairs)
        EXPECT_FALSE(same(load(a), load(b))) << a << " vs " << b;
}

TEST(DefaultSkin, OtherPackageFallsBackToDefault)
{
    // A package of solid colours with only some pictures: what it has is
    // drawn from it, the rest from "Default".
    test::TempFolders temp;
    const auto skins = temp.base.getChildFile("Skins");
    // The position in this list is the first argument of colourFor below and the picture index is
    // the second, so reordering the entries changes the expected colours.
    uitest::TestSkin::write(skins, "Test", { { "Cabinet_Plate", 2 }, { "AmpPage_Background", 1 } });
    // The manager gets a single root folder, so "Default" must appear in it beside "Test"; a link
    // does that without copying the pictures.
    ASSERT_TRUE(uitest::generatedSkinsFolder().getChildFile("Default").createSymbolicLink(
        skins.getChildFile("Default"), true));
    auto manager = std::make_shared<SkinManager>(skins);
    manager->changeSkinPackage("Default"); // the fallback answers once it has been current
    manager->changeSkinPackage("Test");
    // The count comes from the current package alone, not from Default's three plates. Index 2 is
    // therefore beyond the reported count and yet still loads below.
    EXPECT_EQ(manager->getNumResourcesForElement("Cabinet_Plate"), 2);

    juce::Image image;
    SkinResourceHelper::loadImage(image, manager, { "Cabinet_Plate", 1 });
    // Entry 0, index 1: the solid colour proves that the picture came from "Test", although
    // "Default" has a plate at this index too.
    EXPECT_EQ(image.getPixelAt(0, 0), uitest::TestSkin::colourFor(0, 1));
    SkinResourceHelper::loadImage(image, manager, { "Cabinet_Plate", 2 });
    // Fallback works for a single picture, not just for a whole element. The width is 2 * 324 from
    // the table.
    EXPECT_EQ(image.getWidth(), 648); // Default's third plate
    SkinResourceHelper::loadImage(image, manager, { "AmpPage_Background", 0 });
    EXPECT_EQ(image.getPixelAt(1, 1), uitest::TestSkin::colourFor(1, 0));
    // "Test" lacks this element altogether, so the expected width is Default's, 2 * 323 = 646.
    SkinResourceHelper::loadImage(image, manager, { "PedalPage_StompModel_Scorra_Box", 0 });
    EXPECT_EQ(image.getWidth(), 646);
}

TEST(DefaultSkin, BuiltProgramFindsItsDataFolder)
{
    // The build lays the package out where the program looks for its data.
    const juce::File data(QUILLON_TEST_APP_DATA_DIR);
    const auto description = data.getChildFile("Skins/Default/SkinPackage.json");
    ASSERT_TRUE(description.existsAsFile());
    // Only the folder is given and no package is made current, since listing the packages does not
    // need one.
    SkinManager manager(data.getChildFile("Skins"));
    // Fatal when the list is empty, because package 0 is dereferenced next. Further packages are
    // allowed, but "Default" must come first.
    ASSERT_GE(manager.getNumPackages(), 1);
    EXPECT_EQ(manager.getPackage(0)->getName(), "Default");
}
