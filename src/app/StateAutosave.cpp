/*
 * Polls the processor on a message-thread timer and compares its state with two copies: the last
 * one saved and the one from the previous look. A state that differs from the saved copy is
 * written once two looks agree, or once the wait grows too long.
 */
#include "app/StateAutosave.h"

StateAutosave::StateAutosave(std::function<juce::AudioProcessor*()> p, juce::PropertiesFile& s)
    : processor(std::move(p)), settings(s)
{
    // The state as restored at start is what the settings file holds already.
    if (auto* current = processor())
        current->getStateInformation(written);
    lastSeen = written;
    startTimer(kLookIntervalMs);
}

StateAutosave::~StateAutosave() { stopTimer(); }

void StateAutosave::timerCallback()
{
    auto* current = processor();
    if (current == nullptr)
        return;
    juce::MemoryBlock now;
    current->getStateInformation(now);
    const auto time = juce::Time::getMillisecondCounter();
    if (now == written)
    {
        firstUnsavedAt = 0;
    }
    else
    {
        if (firstUnsavedAt == 0)
            firstUnsavedAt = time;
        // With changes at every look from 10000 ms on, the write comes at 14000.
        if (now == lastSeen || time - firstUnsavedAt >= kLongestDelayMs)
            write_(now);
    }
    lastSeen = std::move(now);
}

void StateAutosave::write_(const juce::MemoryBlock& state)
{
    // The same key the standalone holder writes at quit.
    settings.setValue("filterState", state.toBase64Encoding());
    if (settings.saveIfNeeded())
    {
        // A failed save leaves both fields alone, so the next look tries again.
        written = state;
        firstUnsavedAt = 0;
    }
}
