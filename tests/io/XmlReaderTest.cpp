/*
 * Checks the XML reader on text and on files, then the settings check that decides whether a
 * settings file stays in place or is moved aside. Refusals must leave no element and give a
 * reason, and large inputs are timed so that work growing faster than the input shows up. Accepted
 * documents are compared with the framework's own parse or attribute by attribute. The file tests
 * work in temporary folders that they delete at their end.
 */
#include "io/SettingsFileCheck.h"
#include "io/XmlReader.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <string>

using plumo::juce_plugin_template::XmlReader;

namespace {

XmlReader::Result parse(const std::string& text, XmlReader::Limits limits = {})
{
    return XmlReader::parse(text.data(), text.size(), limits);
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Returns wall-clock seconds. The work returns nothing, so callers capture a result variable by
// reference and inspect it afterwards.
double secondsFor(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(XmlReader, RefusesHostileDocumentsQuicklyAndSaysWhy)
{
    // Used by one row only: its text is 3 + 100 + 4 = 107 bytes, over this cap of 64 but otherwise
    // well-formed.
    XmlReader::Limits small;
    small.maxBytes = 64;
    // The names a0 to a299 all differ, so the refusal comes from their number and not from a
    // duplicate.
    std::string manyAttributes = "<a ";
    for (int i = 0; i < 300; ++i)
        manyAttributes += "a" + std::to_string(i) + "=\"1\" ";
    manyAttributes += "/>";
    // In the entity row &b; would grow to just four times "aaaa", 16 characters, so the refusal
    // cannot depend on a large expansion. The nesting row is 300000 bytes of open tags that never
    // close.
    const struct
    {
        const char* what;
        std::string text;
        XmlReader::Limits limits;
    } cases[] = {
        { "processing instruction in content", "<a><?x?>b</a>", {} },
        { "character reference cut off at the end", "<a>&#x", {} },
        { "nesting far below the size cap", repeat("<a>", 100000), {} },
        { "entity expansion", "<!DOCTYPE l [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><l>&b;</l>", {} },
        { "external entity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]><a>&e;</a>", {} },
        { "duplicate attribute", "<a v=\"1\" v=\"2\"/>", {} },
        { "invalid UTF-8", "<a v=\"\xc3\x28\"/>", {} },
        { "NUL byte", std::string("<a v=\"x\0y\"/>", 11), {} },
        { "attribute decoded as binary", "<a base64:value=\"AAAA\"/>", {} },
        { "too many attributes", manyAttributes, {} },
        { "cut off", "<?xml version=\"1.0\"?><a><b/>", {} },
        { "two root elements", "<a/><b/>", {} },
        { "empty", "", {} },
        { "larger than the cap", "<a>" + repeat("x", 100) + "</a>", small },
        { "attribute name beginning with a digit", "<a 1b=\"2\"/>", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        XmlReader::Result result;
        // The limit covers the parse alone; the row's text was built before the clock starts.
        EXPECT_LT(secondsFor([&] { result = parse(c.text, c.limits); }), 0.5);
        EXPECT_EQ(result.element, nullptr);
        EXPECT_TRUE(result.error.isNotEmpty());
    }
}

TEST(XmlReader, ReadsWhatTheFormatsHoldAndDecodesEntitiesInLinearTime)
{
    // The declaration names ISO-8859-1, yet the bytes C3 A9 must be read as UTF-8, as the expected
    // text below shows. The byte order mark, the comment and the line breaks between elements must
    // leave nothing in the tree.
    const auto result = parse("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!-- note -->\r\n"
                              "<root a=\"1 &amp; 2&#x41;&#66;\" b='&lt;&quot;\xc3\xa9'>\r\n"
                              "  <PARAM id=\"x\" value=\"0.5\"/><PARAM id=\"y\"/><Data><Inner/></Data>\r\n</root>\r\n");
    ASSERT_NE(result.element, nullptr) << result.error;
    auto expected = juce::parseXML(juce::String::fromUTF8("<root a=\"1 &amp; 2AB\" b=\"&lt;&quot;\xc3\xa9\">"
                                                         "<PARAM id=\"x\" value=\"0.5\"/><PARAM id=\"y\"/>"
                                                         "<Data><Inner/></Data></root>"));
    // The false keeps the order of attributes significant: a has to come before b.
    EXPECT_TRUE(result.element->isEquivalentTo(expected.get(), false)) << result.element->toString();

    // Children keep their order however many there are.
    std::string many = "<m>";
    for (int i = 0; i < 3000; ++i)
        many += "<c i=\"" + std::to_string(i) + "\"/>";
    const auto list = parse(many + "</m>");
    ASSERT_NE(list.element, nullptr);
    int i = 0;
    for (auto* child : list.element->getChildIterator())
        EXPECT_EQ(child->getIntAttribute("i"), i++);
    // The loop would also pass on a list cut short, so the count is checked as well.
    EXPECT_EQ(i, 3000);

    // Megabytes of entities: the framework's own parser takes tens of seconds.
    const auto flood = "<a v=\"" + repeat("&amp;", 700000) + "\"/>";
    XmlReader::Result big;
    EXPECT_LT(secondsFor([&] { big = parse(flood); }), 1.0);
    ASSERT_NE(big.element, nullptr);
    // Each five-byte &amp; decodes to one character, so 3.5 million bytes of entities leave 700000
    // characters.
    EXPECT_EQ(big.element->getStringAttribute("v").length(), 700000);
}

TEST(XmlReader, LetsAttributeNamesBeginWithADigitOnlyWhenAsked)
{
    XmlReader::Limits limits;
    limits.allowDigitLeadingAttributeNames = true;
    // Holds names to accept and lookalikes to leave alone: 7x="1" stands in a comment, while 4y=5
    // and 6z='1' stand inside a quoted value. 8__Level follows a line break, so a space is not the
    // only thing that may precede such a name.
    const std::string map = "<?xml version=\"1.0\"?>\n<!-- 7x=\"1\" -->\n"
                            "<m 1__Drive=\"12\" _Gain='3' note=\"4y=5 &gt; 6z='1'\"\n   8__Level=\"95\"/>";
    const auto result = parse(map, limits);
    ASSERT_NE(result.element, nullptr) << result.error;
    // Asserted before the lookups by index below, which rely on there being four attributes.
    ASSERT_EQ(result.element->getNumAttributes(), 4);
    EXPECT_EQ(result.element->getAttributeName(0), "1__Drive");
    EXPECT_EQ(result.element->getAttributeValue(0), "12");
    EXPECT_EQ(result.element->getAttributeName(1), "_Gain");
    // The lookalikes come through unchanged and only &gt; is decoded, so handling digit names must
    // not rewrite quoted text.
    EXPECT_EQ(result.element->getAttributeValue(2), "4y=5 > 6z='1'");
    EXPECT_EQ(result.element->getAttributeName(3), "8__Level");

    EXPECT_EQ(parse(map).element, nullptr);                                      // not without asking
    EXPECT_EQ(parse("<m 1__A=\"1\" 1__A=\"2\"/>", limits).element, nullptr);    // still no duplicates
    // The option relaxes attribute names and nothing else: a processing instruction in content is
    // still refused.
    EXPECT_EQ(parse("<m 1__A=\"1\"><?x?></m>", limits).element, nullptr);
}

TEST(XmlReader, ReadsOnlyRegularFilesWithinTheCap)
{
    // This only picks an unused name in the temporary folder; the next line makes it a directory.
    const auto folder = juce::File::createTempFile("xml-reader");
    folder.createDirectory();
    const auto file = folder.getChildFile("a.xml");
    file.replaceWithText("<a v=\"1\"/>");
    EXPECT_NE(XmlReader::readFile(file).element, nullptr);
    XmlReader::Limits small;
    // The file holds 10 bytes, so the same document that was just accepted is now over the cap.
    small.maxBytes = 4;
    EXPECT_EQ(XmlReader::readFile(file, small).element, nullptr);
    // A directory and a missing path give a null element, like any other refusal.
    EXPECT_EQ(XmlReader::readFile(folder).element, nullptr);
    EXPECT_EQ(XmlReader::readFile(folder.getChildFile("missing.xml")).element, nullptr);
    folder.deleteRecursively();
}

TEST(SettingsFileCheck, OnlyASoundSettingsDocumentReachesTheFrameworkAndNoFileIsLost)
{
    using plumo::juce_plugin_template::SettingsFileCheck;
    const auto folder = juce::File::createTempFile("settings-check");
    folder.createDirectory();
    const auto file = folder.getChildFile("app.settings");
    // The place a rejected file is moved to, worked out from the settings path before any file
    // exists.
    const auto aside = SettingsFileCheck::setAsideFile(file);

    // Has to run before the first row writes the file: an absent file is an outcome of its own,
    // not a rejection.
    EXPECT_EQ(SettingsFileCheck::check(file), SettingsFileCheck::Outcome::missing);

    const std::string sound = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                              "  <VALUE name=\"audioSetup\">\n    <DEVICESETUP deviceType=\"JACK\"/>\n  </VALUE>\n"
                              "  <VALUE name=\"filterState\" val=\"1.AAAA\"/>\n</PROPERTIES>\n";
    // The entity row is well-formed, and XmlReader with default limits takes a far longer run in
    // the test above, so the settings check is the stricter of the two. The cut-off row keeps 60
    // bytes and ends right after "<VALUE".
    const struct
    {
        const char* what;
        std::string text;
        SettingsFileCheck::Outcome outcome;
    } cases[] = {
        { "sound", sound, SettingsFileCheck::Outcome::accepted },
        { "processing instruction", "<PROPERTIES><?x?>b</PROPERTIES>", SettingsFileCheck::Outcome::setAside },
        { "another document", "<other/>", SettingsFileCheck::Outcome::setAside },
        { "entity flood", "<PROPERTIES a=\"" + repeat("&amp;", 30000) + "\"/>", SettingsFileCheck::Outcome::setAside },
        { "cut off", sound.substr(0, 60), SettingsFileCheck::Outcome::setAside },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the copy left by the previous row, so the bytes compared below can only come from
        // this one.
        aside.deleteFile();
        file.replaceWithData(c.text.data(), c.text.size());
        EXPECT_EQ(SettingsFileCheck::check(file), c.outcome);
        // Whichever way the check decides, the document must survive byte for byte: in place when
        // accepted, under the other name when not.
        const auto kept = c.outcome == SettingsFileCheck::Outcome::accepted ? file : aside;
        juce::MemoryBlock bytes;
        kept.loadFileAsData(bytes);
        EXPECT_EQ(std::string(static_cast<const char*>(bytes.getData()), bytes.getSize()), c.text);
        EXPECT_EQ(file.existsAsFile(), c.outcome == SettingsFileCheck::Outcome::accepted);
    }

    // A FIFO in its place is moved aside unopened (opening it would block).
    file.deleteFile();
    ASSERT_EQ(::mkfifo(file.getFullPathName().toRawUTF8(), 0600), 0);
    // The copy set aside by the last row is still there, so the move has to work with that name
    // already taken.
    EXPECT_EQ(SettingsFileCheck::check(file), SettingsFileCheck::Outcome::setAside);
    EXPECT_FALSE(file.exists());
    folder.deleteRecursively();
}
