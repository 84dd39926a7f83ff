#include "processor/ProcessorTestSupport.h"
#include "ui/foundation/PngImage.h"
#include "ui/foundation/SkinManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace plumo;
using namespace plumo::juce_plugin_template;

namespace {

juce::MemoryBlock tinyPng(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 2, 2, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    return out.getMemoryBlock();
}

void writePng(const juce::File& file, juce::Colour colour)
{
    file.getParentDirectory().createDirectory();
    const auto png = tinyPng(colour);
    file.replaceWithData(png.getData(), png.getSize());
}

void writePackage(const juce::File& folder, const juce::String& json)
{
    folder.createDirectory();
    folder.getChildFile("SkinPackage.json").replaceWithText(json);
}

struct SkinFixture : ::testing::Test
{
    test::TempFolders temp;
    juce::File skins = temp.base.getChildFile("Skins");

    void SetUp() override
    {
        skins.createDirectory();
        // "b", "A" and "c": listed A, b, c whatever the case.
        writePackage(skins.getChildFile("b"), R"({"SkinPackage":{"Name":"Other","Author":"x",
            "ResourceMap":[{"ElementId":"Knob","FileNames":["k.png"]}]}})");
        writePackage(skins.getChildFile("A"), R"({"SkinPackage":{"Name":"Default","Author":"us","ResourceMap":[
            {"ElementId":"Knob","FileNames":["k0.png","k1.png","k2.png"]},
            {"ElementId":"Knob","FileNames":["ignored.png"]},
            {"ElementId":"Led","FileNames":["led.png"]},
            {"ElementId":"Escape","FileNames":["../../outside.png"]}]}})");
        writePackage(skins.getChildFile("c"), "[1, 2, 3]");
        const auto a = skins.getChildFile("A");
        writePng(a.getChildFile("Knob/k0.png"), juce::Colours::red);
        writePng(a.getChildFile("Knob/k2.png"), juce::Colours::blue);
        writePng(a.getChildFile("Led/led.png"), juce::Colours::green);
        writePng(temp.base.getChildFile("outside.png"), juce::Colours::white);
        writePng(skins.getChildFile("b/Knob/k.png"), juce::Colours::black);
    }
};

} // namespace

TEST_F(SkinFixture, DiscoveryOrderNamesAndFallback)
{
    auto manager = std::make_shared<SkinManager>(skins);
    ASSERT_EQ(manager->getNumPackages(), 3);
    EXPECT_EQ(manager->getPackage(0)->getName(), "Default");
    EXPECT_EQ(manager->getPackage(1)->getName(), "Other");
    EXPECT_EQ(manager->getPackage(2)->getName(), ""); // top level is an array
    EXPECT_EQ(manager->getNumResourcesForElement("Knob"), 0); // nothing current yet

    manager->changeSkinPackage("default");
    // Missing file 1 of 3: indices 0 and 2; the second "Knob" entry is ignored.
    EXPECT_EQ(manager->getNumResourcesForElement("Knob"), 2);
    // A name that leaves the package folder is not read.
    EXPECT_EQ(manager->getNumResourcesForElement("Escape"), 0);
    EXPECT_FALSE(manager->getPackage(0)->isValid());

    juce::Image image;
    SkinResourceHelper::loadImage(image, manager, { "Knob", 2 });
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::blue);

    // Another package that lacks an element falls back to "Default".
    manager->changeSkinPackage("Other");
    EXPECT_EQ(manager->getNumResourcesForElement("Led"), 1);
    SkinResourceHelper::loadImage(image, manager, { "Led", 0 });
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::green);
    SkinResourceHelper::loadImage(image, manager, { "Knob", 0 });
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::black);

    // Absent everywhere: the image stays as it was.
    SkinResourceHelper::loadImage(image, manager, { "Nothing", 0 });
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::black);

    // Without a manager: a transparent 1 x 1 picture.
    std::weak_ptr<SkinManager> gone;
    SkinResourceHelper::loadImage(image, gone, { "Knob", 0 });
    EXPECT_EQ(image.getWidth(), 1);
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
}

TEST_F(SkinFixture, ListenersHearAChangeOnlyOnce)
{
    struct Counter : SkinManager::Listener
    {
        int calls = 0;
        void onSkinPackageChanged() override { ++calls; }
    } counter;
    SkinManager manager(skins);
    manager.addListener(&counter);
    manager.changeSkinPackage("Default");
    manager.changeSkinPackage("DEFAULT");
    manager.changeSkinPackage("missing");
    EXPECT_EQ(counter.calls, 1);
    manager.removeListener(&counter);

    SkinManager none(temp.base.getChildFile("no skins here"));
    EXPECT_EQ(none.getNumPackages(), 0);
}

// Pictures are PNG files decoded by our own libpng reader: the seeds decode
// to their size with colours and alpha intact; JPEG, GIF, garbage, damaged or
// oversized files give a null image and a reason.
TEST(SkinPictures, PngOnlyWithItsOwnErrorHandling)
{
    const juce::File fuzz(QUILLON_FUZZ_DIR);
    for (const auto& file : fuzz.getChildFile("regressions/png").findChildFiles(juce::File::findFiles, false))
    {
        SCOPED_TRACE(file.getFileName());
        juce::MemoryBlock bytes;
        file.loadFileAsData(bytes);
        juce::String error;
        EXPECT_TRUE(loadPngImage(bytes.getData(), bytes.getSize(), &error).isNull());
        EXPECT_TRUE(error.isNotEmpty());
    }

    juce::MemoryBlock bytes;
    fuzz.getChildFile("corpus/png/rgba_4x3.png").loadFileAsData(bytes);
    const auto image = loadPngImage(bytes.getData(), bytes.getSize());
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getWidth(), 4);
    EXPECT_EQ(image.getHeight(), 3);
    // Pixel (2, 1) was written as r 120, g 60, b 128, alpha 120.
    const auto pixel = image.getPixelAt(2, 1);
    EXPECT_EQ(pixel.getAlpha(), 120);
    EXPECT_NEAR(pixel.getRed(), 120, 2);
    EXPECT_NEAR(pixel.getGreen(), 60, 2);
    EXPECT_NEAR(pixel.getBlue(), 128, 2);

    // Interlaced, no alpha: pixel (3, 4) is r 120, g 160, b 200.
    juce::MemoryBlock interlacedBytes;
    fuzz.getChildFile("corpus/png/interlaced_5x5.png").loadFileAsData(interlacedBytes);
    const auto interlaced = loadPngImage(interlacedBytes.getData(), interlacedBytes.getSize());
    ASSERT_TRUE(interlaced.isValid());
    EXPECT_EQ(interlaced.getPixelAt(3, 4), juce::Colour(120, 160, 200));
}

// A package whose pictures are hostile: none reaches a decoder but our PNG
// reader, none is read twice, and each is listed with its reason.
TEST_F(SkinFixture, RefusedPicturesAreListedOnceAndDrawNothing)
{
    const auto a = skins.getChildFile("A");
    writePackage(a, R"({"SkinPackage":{"Name":"Default","ResourceMap":[
        {"ElementId":"Knob","FileNames":["k0.png","photo.jpg","junk.png","zero.png"]}]}})");
    const juce::File fuzz(QUILLON_FUZZ_DIR);
    fuzz.getChildFile("regressions/png/jpeg_header.jpg").copyFileTo(a.getChildFile("Knob/photo.jpg"));
    fuzz.getChildFile("regressions/png/huge_size.png").copyFileTo(a.getChildFile("Knob/junk.png"));
    ASSERT_EQ(::symlink("/dev/zero", a.getChildFile("Knob/zero.png").getFullPathName().toRawUTF8()), 0);

    auto manager = std::make_shared<SkinManager>(skins);
    manager->changeSkinPackage("Default");
    EXPECT_EQ(manager->getNumResourcesForElement("Knob"), 3); // the device is never read

    for (int round = 0; round < 2; ++round)
        for (juce::uint32 i = 1; i <= 2; ++i)
        {
            juce::Image image;
            SkinResourceHelper::loadImage(image, manager, { "Knob", i });
            EXPECT_TRUE(image.isNull()) << i;
        }
    const auto refused = manager->getRefusedPictures();
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0], "Knob/photo.jpg: The picture is not a PNG file.");
    EXPECT_TRUE(refused[1].startsWith("Knob/junk.png: The picture is too large")) << refused[1];

    juce::Image image;
    SkinResourceHelper::loadImage(image, manager, { "Knob", 0 });
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colours::red);
}
