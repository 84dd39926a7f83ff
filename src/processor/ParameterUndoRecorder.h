#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {

// Makes every gesture on a parameter exactly one undo step.
//
// The parameter trees write a changed value into their state (and so into the
// undo history) only when their timer next flushes, 20 to 500 ms later and into
// whatever transaction is open by then: two quick edits became one step. This
// opens a new transaction when a gesture starts, writes the value into the tree
// with the undo manager the moment the gesture ends, and closes the transaction,
// so the flush finds nothing left to record. Message thread only; gestures
// reported from another thread are left to the trees' own flush.
class ParameterUndoRecorder
{
public:
    explicit ParameterUndoRecorder(juce::UndoManager& undoManager);
    ~ParameterUndoRecorder();

    // Watches every parameter of the tree (which must outlive this object).
    void watch(juce::AudioProcessorValueTreeState& tree);

    // Writes a parameter's current value into its tree as an undo step of the
    // open transaction, for edits made without a gesture. False when the
    // parameter belongs to no watched tree.
    bool record(juce::RangedAudioParameter& parameter);

private:
    class Watcher;

    juce::UndoManager& undoManager;
    std::vector<std::unique_ptr<Watcher>> watchers;

    JUCE_DECLARE_NON_COPYABLE(ParameterUndoRecorder)
};

} // namespace plumo::juce_plugin_template
