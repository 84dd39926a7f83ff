/*
 * Checks which addresses the opener accepts and what it hands to the system. The fixture swaps the
 * launcher for a recorder, so its tests start no program and can look at the exact argument list.
 * The last test uses the real launcher with a small script placed first in PATH, and reads what
 * that script wrote down.
 */
#include "ui/foundation/UrlOpener.h"

#include "app/VersionChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plumo::juce_plugin_template;

namespace
{

class UrlOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The call returns the launcher that was set before, which TearDown puts back. The
        // recorder captures this fixture, so it must not stay installed once the test is over. It
        // returns true so that an accepted address counts as opened.
        previous = setUrlLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    void TearDown() override { setUrlLauncher(previous); }

    UrlLauncher previous;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(UrlOpenerTest, RefusesEverythingButAPlainHttpsAddress)
{
    // The entries cover a wrong or missing scheme, an empty host, a user name, a port that is not
    // a number, white space, quotes, and text that a program would read as an option.
    const char* refused[] = {
        "http://quillon.example/manual",
        "HTTPS://quillon.example/", // the scheme is written as we write it
        "ftp://quillon.example/file",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "/usr/bin/xterm",
        "https://",
        "https:///path",
        "https://user@quillon.example/",
        "https://quillon.example:80x/",
        "https://quillon.example/a b",
        "https://quillon.example/a\nb",
        "https://quillon.example/\"quoted\"",
        "https://quillon.example/a`id`",
        "--help",
        "",
    };
    for (const auto* url : refused)
        EXPECT_FALSE(openUrl(url)) << url;
    // Returning false is not enough: nothing may have been launched either.
    EXPECT_TRUE(launched.empty());

    EXPECT_TRUE(openUrl("https://quillon.example:8443/manual?lang=en#top"));
    ASSERT_EQ(launched.size(), 1u);
}

// Characters a shell would act on reach the opener as one argument.
TEST_F(UrlOpenerTest, PassesTheAddressAsOneArgument)
{
    const juce::String url = "https://quillon.example/a;touch$IFS/tmp/x&b=$(id)'c'";
    ASSERT_TRUE(openUrl(url));
    ASSERT_EQ(launched.size(), 1u);
    // Exactly two entries: the semicolon, dollar and quote characters neither split the address
    // nor get changed.
    EXPECT_EQ(launched[0], (std::vector<std::string> { "xdg-open", url.toStdString() }));
}

TEST_F(UrlOpenerTest, AFeedLinkOpensOnlyOnTheConfiguredHost)
{
    const juce::String host = "downloads.quillon.example";
    // Host names compare without regard to case. The whole host must match, so the configured name
    // fails as the start of a longer host and also as text inside the path.
    EXPECT_TRUE(openUrl("https://downloads.quillon.example/q.deb", host));
    EXPECT_TRUE(openUrl("https://DOWNLOADS.quillon.example/q.deb", host));
    EXPECT_FALSE(openUrl("https://evil.example/q.deb", host));
    EXPECT_FALSE(openUrl("https://downloads.quillon.example.evil.example/q.deb", host));
    EXPECT_FALSE(openUrl("https://evil.example/https://downloads.quillon.example/", host));
    EXPECT_FALSE(openUrl("http://downloads.quillon.example/q.deb", host));
    EXPECT_EQ(launched.size(), 2u);

    // Depends on how the program was built: with a configured host this part does not run.
    if (FeedSettings::fromBuild().host.isEmpty())
    {
        // Without a configured host no feed link is ever opened.
        EXPECT_FALSE(openFeedUrl("https://downloads.quillon.example/q.deb"));
        EXPECT_EQ(launched.size(), 2u);
    }
}

// The real launcher starts the program found in PATH with the argument vector,
// no shell in between: a stand-in opener records what it was given.
TEST(UrlLaunch, StartsTheOpenerWithoutAShell)
{
    // createTempFile only picks an unused name, so the folder has to be created.
    const auto folder = juce::File::createTempFile("quillon-open");
    ASSERT_TRUE(folder.createDirectory());
    const auto record = folder.getChildFile("args");
    const auto marker = folder.getChildFile("marker");
    const auto opener = folder.getChildFile("xdg-open");
    // Writes the number of arguments and then the first one, each on its own line. The plain line
    // ending is given explicitly because the default adds a carriage return, which would spoil the
    // interpreter line.
    opener.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" + record.getFullPathName() + "\"\n", false, false, "\n");
    ASSERT_TRUE(opener.setExecutePermission(true));

    // Copied into a string because changing the environment may invalidate the pointer from
    // getenv.
    const juce::String oldPath = std::getenv("PATH");
    // The stand-in comes first; touch stays reachable, so a shell would leave the marker.
    ::setenv("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);

    const juce::String url = "https://quillon.example/x;touch$IFS" + marker.getFullPathName() + "&y=$(touch$IFS"
                           + marker.getFullPathName() + ")";
    // Both launches run while PATH is changed, and their results are checked only after it is
    // restored, so a failing check cannot leave it altered.
    const bool started = openUrl(url);
    const bool missing = launchDetached({ "quillon-no-such-program" });
    ::setenv("PATH", oldPath.toRawUTF8(), 1);

    EXPECT_TRUE(started);
    EXPECT_FALSE(missing) << "a program that cannot be started must be reported";
    // The opener runs on its own, so the record is polled for up to 200 * 10 ms. The closing
    // bracket and line end are the last characters written, which rules out a half-written file.
    for (int i = 0; i < 200 && ! record.loadFileAsString().endsWith(")\n"); ++i)
        juce::Thread::sleep(10);
    ASSERT_TRUE(record.existsAsFile());
    EXPECT_EQ(record.loadFileAsString(), "1\n" + url + "\n");
    EXPECT_FALSE(marker.exists());
    folder.deleteRecursively();
}

} // namespace
