#pragma once

#include "kit/UiKit.h"
#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace plumo::uitest {

// A processor past the history clear that follows its start, with helpers
// to set program parameters by their real values.
struct AmpFixture : UiFixture
{
    AmpFixture()
    {
        pump(700);
        processor->undoManager->clearUndoHistory();
    }

    juce::RangedAudioParameter& parameter(unsigned index)
    {
        return *processor->apvtsManager->getProgramParameterByIndex(index);
    }
    float value(unsigned index) { auto& p = parameter(index); return p.convertFrom0to1(p.getValue()); }
    void set(unsigned index, float realValue)
    {
        // As a gesture, which writes the tree at once (no late flush adds
        // an undo step after a test clears the history).
        auto& p = parameter(index);
        p.beginChangeGesture();
        p.setValueNotifyingHost(p.convertTo0to1(realValue));
        p.endChangeGesture();
        pump(20);
    }
    int undoSteps()
    {
        int n = 0;
        while (processor->undoManager->canUndo())
        {
            processor->undoManager->undo();
            ++n;
        }
        return n;
    }
};

} // namespace plumo::uitest
