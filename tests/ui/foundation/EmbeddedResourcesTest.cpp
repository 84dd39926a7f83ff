/*
 * Checks the data compiled into the program by asking BinaryData for it by name. Some tests cover
 * the lookup itself, with names that must fail and names that must resolve; the others examine
 * content: texts, the font split into chunks, and the skin description. The font and the
 * description are also compared with their source files on disk, so stale embedded data fails
 * here.
 */
#include <BinaryData.h>

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace {

// Gives 0 for an unknown name, since the lookup then sets the size to 0; a result of -1 would mean
// that the lookup never wrote it.
int sizeOf(const char* name)
{
    int size = -1;
    BinaryData::getNamedResource(name, size);
    return size;
}

} // namespace

TEST(EmbeddedResources, LookupRefusesWhatIsNotThere)
{
    struct Case
    {
        // Names must match exactly, including case. "notosans8" is one past the last chunk, and
        // "notosans" lacks its number.
        const char* name;
    } cases[] = { { nullptr }, { "" }, { "NOTOSANS0" }, { "Notosans7" }, { "skinpackage_json" },
                  { "headerlogo_PNG" }, { "notosans8" }, { "notosans" } };
    for (const auto& c : cases)
    {
        // Starts at a value other than 0, so the check below proves that a failed lookup resets
        // the size.
        int size = 123;
        EXPECT_EQ(BinaryData::getNamedResource(c.name, size), nullptr) << (c.name ? c.name : "(null)");
        EXPECT_EQ(size, 0) << (c.name ? c.name : "(null)");
    }
}

TEST(EmbeddedResources, EveryNameTheProgramAsksForResolves)
{
    // With the names added by the loops below, 58 resources are looked up. A resource that is
    // renamed or dropped from the build fails here by name.
    juce::StringArray names{ "lf_icon_button_close_png", "Favoriteon_png", "Favoriteoff_png", "ampselectdefault_png",
                             "ampselecthover_png", "ampselectactive_png", "pedalselectdefault_png",
                             "pedalselecthover_png", "pedalselectactive_png", "headerlogo_png", "SkinPackage_json",
                             "icon_menu_tick_png", "icon_menu_submenu_png", "tuner_background_png",
                             "tuner_pitch_down_png", "tuner_pitch_up_png", "RobotoBlack_ttf", "RobotoBold_ttf",
                             "RobotoItalic_ttf", "RobotoLight_ttf", "RobotoMedium_ttf", "RobotoRegular_ttf",
                             "RobotoThin_ttf", "RobotoCondensedSemiBold_ttf" };
    // Four buttons by four states give 16 names, such as button_stomp_twin_off_hover_png.
    for (auto base : { "button_stomp_common_bypass", "button_stomp_twin", "button_stomp_minus", "button_stomp_plus" })
        for (auto state : { "_on_normal_png", "_on_hover_png", "_off_normal_png", "_off_hover_png" })
            names.add(juce::String(base) + state);
    for (auto knob : { "knob_cap_dark_slate_png", "knob_cap_light_blue_png", "knob_cap_dark_dotted_png",
                       "knob_cap_light_dotted_png", "knob_cap_dark_grey_png", "knob_cap_silver_png",
                       "knob_pedal_black_png", "knob_pedal_black_glow_png", "knob_pedal_small_png",
                       "knob_pedal_grey_png" })
        names.add(knob);
    for (int i = 0; i < 8; ++i)
        names.add("notosans" + juce::String(i));

    for (const auto& name : names)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_GT(size, 0) << name;
        // Pictures must also decode; fonts, the description and the font chunks need only be
        // present and not empty here.
        if (name.endsWith("_png"))
            EXPECT_TRUE(juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size)).isValid()) << name;
    }
}

TEST(EmbeddedResources, DescriptionTextsAreReadableUtf8)
{
    // One per amplifier (3), built-in cabinet (19) and pedal (11), and the
    // rights notice.
    int texts = 0;
    // Walks the list of resource names instead of a fixed one, so a text added to the build
    // changes the total below: 3 + 19 + 11 + 1 = 34.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String name = BinaryData::namedResourceList[i];
        if (!name.endsWith("_txt"))
            continue;
        ++texts;
        int size = 0;
        const auto* data = BinaryData::getNamedResource(name.toRawUTF8(), size);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(data, size)) << name;
        // More than 20 characters must remain after trimming, so a blank or stub text fails.
        EXPECT_GT(juce::String::fromUTF8(data, size).trim().length(), 20) << name;
    }
    EXPECT_EQ(texts, 34);
    EXPECT_GT(sizeOf("cabinet_JM410X_txt"), 0);
    EXPECT_GT(sizeOf("pedal_HVNCompressorDlx_txt"), 0);
}

TEST(EmbeddedResources, FontChunksAreTheWholeCollectionInOrder)
{
    // Eight equal chunks (the last takes the rest) that join to the font file.
    const juce::File source(QUILLON_TEST_CJK_FONT);
    juce::MemoryBlock joined;
    for (int i = 0; i < 8; ++i)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource(("notosans" + juce::String(i)).toRawUTF8(), size);
        ASSERT_NE(data, nullptr);
        joined.append(data, static_cast<size_t>(size));
    }
    // The chunk size is an eighth rounded up. A file of 100 bytes would give seven chunks of (100
    // + 7) / 8 = 13 and a last one of 100 - 91 = 9.
    EXPECT_EQ(sizeOf("notosans0"), (source.getSize() + 7) / 8);
    EXPECT_EQ(sizeOf("notosans7"), source.getSize() - 7 * sizeOf("notosans0"));
    juce::MemoryBlock original;
    ASSERT_TRUE(source.loadFileAsData(original));
    // Equal sizes would not reveal swapped chunks; comparing the joined bytes does.
    EXPECT_TRUE(joined == original);
}

TEST(EmbeddedResources, SkinDescriptionIsTheDefaultPackages)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource("SkinPackage_json", size);
    ASSERT_NE(data, nullptr);
    const auto json = juce::JSON::parse(juce::String::fromUTF8(data, size));
    const auto& package = json["SkinPackage"];
    EXPECT_EQ(package["Name"].toString(), "Default");
    EXPECT_EQ(package["Product"].toString(), "QuillonPluginSuite");
    // Fatal unless the map is an array, because its size is read through this pointer next.
    ASSERT_NE(package["ResourceMap"].getArray(), nullptr);
    EXPECT_EQ(package["ResourceMap"].getArray()->size(), 94);
    const auto onDisk = juce::File(QUILLON_TEST_SKINS_DIR).getChildFile("Default/SkinPackage.json");
    // Compares the full text, so any edit to the file on disk needs a rebuild of the embedded
    // copy.
    EXPECT_EQ(onDisk.loadFileAsString(), juce::String::fromUTF8(data, size));
}
