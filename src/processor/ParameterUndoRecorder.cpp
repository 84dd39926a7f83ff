/*
 * Keeps a listener on each watched parameter and copies the parameter's live value into its tree's
 * state through the undo manager, at the end of a gesture or when record is called. A watcher
 * removes itself from its parameter on destruction, so the parameters must still exist then.
 */
#include "processor/ParameterUndoRecorder.h"

namespace plumo::juce_plugin_template {

class ParameterUndoRecorder::Watcher : private juce::AudioProcessorParameter::Listener
{
public:
    Watcher(juce::UndoManager& um, juce::AudioProcessorValueTreeState& t, juce::RangedAudioParameter& p)
        : undoManager(um), tree(t), parameter(p)
    {
        parameter.addListener(this);
    }

    ~Watcher() override { parameter.removeListener(this); }

    juce::RangedAudioParameter& getParameter() const { return parameter; }

    void write()
    {
        auto child = tree.state.getChildWithProperty("id", parameter.paramID);
        if (!child.isValid())
            return;
        // The state holds real values, not normalised ones: 0.5 on a linear 0 to 10 range is
        // stored as 5.
        const float value = parameter.convertFrom0to1(parameter.getValue());
        const auto* current = child.getPropertyPointer("value");
        // An equal value is not written, so a click that changes nothing adds no undo step.
        if (current == nullptr || static_cast<float>(*current) != value)
            child.setProperty("value", value, &undoManager);
    }

private:
    void parameterValueChanged(int, float) override {}

    void parameterGestureChanged(int, bool gestureIsStarting) override
    {
        if (!juce::MessageManager::existsAndIsCurrentThread())
            return;
        if (gestureIsStarting)
        {
            undoManager.beginNewTransaction();
            return;
        }
        write();
        // Later edits then start their own step instead of joining this gesture's.
        undoManager.beginNewTransaction();
    }

    juce::UndoManager& undoManager;
    juce::AudioProcessorValueTreeState& tree;
    juce::RangedAudioParameter& parameter;
};

ParameterUndoRecorder::ParameterUndoRecorder(juce::UndoManager& um) : undoManager(um) {}

ParameterUndoRecorder::~ParameterUndoRecorder() = default;

void ParameterUndoRecorder::watch(juce::AudioProcessorValueTreeState& tree)
{
    // The processor's list can include parameters of other trees; the pointer comparison keeps
    // only this tree's own.
    for (auto* p : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (tree.getParameter(ranged->paramID) == ranged)
                watchers.push_back(std::make_unique<Watcher>(undoManager, tree, *ranged));
}

bool ParameterUndoRecorder::record(juce::RangedAudioParameter& parameter)
{
    for (auto& w : watchers)
    {
        if (&w->getParameter() == &parameter)
        {
            // True means a watcher was found, even if the value was already up to date.
            w->write();
            return true;
        }
    }
    return false;
}

} // namespace plumo::juce_plugin_template
