#include "ui/foundation/PlumoLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace {

// JUCE installs its X error handlers only in a standalone application; without
// one Xlib ends the process on the first harmless error a new window causes.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// The message manager and a display for every interface test, with the
// product look as the desktop default (as the editor makes it).
class UiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        XSetErrorHandler(ignoreXErrors);
        lookAndFeel = std::make_unique<plumo::ui::PlumoLookAndFeel>();
        juce::Desktop::getInstance().setDefaultLookAndFeel(lookAndFeel.get());
    }

    void TearDown() override
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel(nullptr);
        lookAndFeel.reset();
        initialiser.reset();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
    std::unique_ptr<plumo::ui::PlumoLookAndFeel> lookAndFeel;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new UiEnvironment);

} // namespace
