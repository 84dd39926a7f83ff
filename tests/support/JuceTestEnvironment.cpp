#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h> // last: its macros clash with other headers

namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The processor and its trees need JUCE's message manager. Windows (a popup
// menu shown for real) need an X error handler: the framework installs its own
// only in an application, and Xlib's default one ends the process on the
// first harmless error a new window raises under Xvfb.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        XSetErrorHandler(ignoreXError);
    }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

} // namespace
