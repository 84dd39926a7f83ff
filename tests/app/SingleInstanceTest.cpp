#include "app/SingleInstance.h"

#include <gtest/gtest.h>

#include <poll.h>

namespace
{

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("quillon-instance");
        folder.createDirectory();
        settings = folder.getChildFile("Quillon").getChildFile("Quillon Plugin Suite.settings");
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, settings;
};

// The first start holds the lock for as long as it lives; a later start is
// refused, and its request to show the window reaches the first one once.
TEST_F(SingleInstanceTest, SecondStartIsRefusedAndAsksTheFirstToShow)
{
    auto first = std::make_unique<SingleInstance>(settings);
    ASSERT_TRUE(first->acquire());
    EXPECT_FALSE(first->takeShowRequest());

    SingleInstance second(settings);
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(second.askRunningInstanceToShow());
    EXPECT_TRUE(second.askRunningInstanceToShow());
    // The handle the event loop watches: readable while a request waits, quiet
    // once it is taken (a FIFO whose writers have gone would stay readable).
    auto readable = [&] {
        pollfd watched{ first->getShowRequestHandle(), POLLIN, 0 };
        return ::poll(&watched, 1, 0) > 0;
    };
    ASSERT_GE(first->getShowRequestHandle(), 0);
    EXPECT_TRUE(readable());
    EXPECT_TRUE(first->takeShowRequest());
    EXPECT_FALSE(first->takeShowRequest());
    EXPECT_FALSE(readable());
    EXPECT_FALSE(settings.exists()) << "the lock must not create the settings file";

    first.reset();
    EXPECT_FALSE(second.askRunningInstanceToShow()) << "nobody listens any more";
    EXPECT_TRUE(second.acquire());
}

// A regular file where the FIFO belongs is neither read nor written.
TEST_F(SingleInstanceTest, RegularFileInPlaceOfTheFifoIsLeftAlone)
{
    settings.getParentDirectory().createDirectory();
    const auto show = settings.withFileExtension("show");
    ASSERT_TRUE(show.replaceWithText("user data"));

    SingleInstance first(settings);
    ASSERT_TRUE(first.acquire());
    SingleInstance second(settings);
    EXPECT_FALSE(second.acquire());
    EXPECT_FALSE(second.askRunningInstanceToShow());
    EXPECT_FALSE(first.takeShowRequest());
    EXPECT_EQ(show.loadFileAsString(), "user data");
}

} // namespace
