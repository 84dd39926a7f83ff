/*
 * Checks, without real devices, how MIDI inputs are planned when devices come and go. Each case
 * gives the chosen inputs, the device lists before and now, and the identifiers that are open;
 * planMidiInputs must return exactly the expected actions, in that order. Comparing the two lists
 * is what separates a device that stayed from one that left and returned under the same
 * identifier.
 */
#include "app/DeviceWatchdog.h"

#include <gtest/gtest.h>

namespace
{

using Kind = DeviceWatchdog::MidiAction::Kind;
using Infos = juce::Array<juce::MidiDeviceInfo>;

// Which chosen MIDI inputs are opened, reopened or closed as devices come and go.
TEST(MidiInputPlan, ChosenInputsFollowTheirDevices)
{
    // Same name, other identifier: the pedal after it came back under a new number.
    const juce::MidiDeviceInfo bass{"Bass Pedal", "20-0"};
    const juce::MidiDeviceInfo bassRenumbered{"Bass Pedal", "24-0"};
    const juce::MidiDeviceInfo keys{"Keys", "28-0"};

    struct Case
    {
        const char* what;
        Infos chosen, before, now;
        juce::StringArray open;
        std::vector<DeviceWatchdog::MidiAction> expected;
    };
    const Case cases[] = {
        {"present and open: nothing", {bass}, {bass}, {bass}, {"20-0"}, {}},
        {"chosen, appears, not open: open it", {bass}, {}, {bass}, {}, {{Kind::open, "20-0"}}},
        {"open, went away and came back: its connection is gone",
         {bass},
         {},
         {bass},
         {"20-0"},
         {{Kind::reopen, "20-0"}}},
        {"still away: wait", {bass}, {}, {}, {"20-0"}, {}},
        {"back under another number: close the old one, open the new",
         {bass},
         {},
         {bassRenumbered},
         {"20-0"},
         {{Kind::close, "20-0"}, {Kind::open, "24-0"}}},
        {"not chosen: left alone", {bass}, {keys}, {keys}, {}, {}},
        {"two entries for one device act once",
         {bass, bassRenumbered},
         {},
         {bassRenumbered},
         {},
         {{Kind::open, "24-0"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The lambda stands in for the real connections and answers from the case's list.
        const auto actions = DeviceWatchdog::planMidiInputs(
            c.chosen, c.before, c.now, [&c](const juce::String& id) { return c.open.contains(id); });
        EXPECT_EQ(actions, c.expected);
    }
}

} // namespace
