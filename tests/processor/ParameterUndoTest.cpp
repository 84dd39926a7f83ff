#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

using plumo::juce_plugin_template::PluginProcessor;

namespace {

void pump(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// One control gesture: begin, a few moves, end, as a knob's drag makes them.
void gesture(juce::RangedAudioParameter& p, float to)
{
    p.beginChangeGesture();
    const float from = p.getValue();
    for (int i = 1; i <= 4; ++i)
        p.setValueNotifyingHost(from + (to - from) * static_cast<float>(i) / 4.0f);
    p.endChangeGesture();
}

struct ParameterUndo : ::testing::Test
{
    plumo::test::TempFolders folders;
    std::unique_ptr<PluginProcessor> processor;

    void SetUp() override
    {
        processor = std::make_unique<PluginProcessor>(folders.paths());
        // Past the history clear that follows the start-up synchronisation.
        pump(700);
        processor->undoManager->clearUndoHistory();
    }
};

} // namespace

TEST_F(ParameterUndo, EachGestureIsOneStepHoweverCloseTogether)
{
    // An amplifier knob, the gate and the input level of the global tree: each
    // tree's flush would otherwise merge the two gestures.
    juce::RangedAudioParameter* knob = nullptr;
    for (unsigned index = 2; index < 27 && knob == nullptr; ++index)
        if (auto* p = processor->apvtsManager->getProgramParameterByIndex(index); p != nullptr && p->getNumSteps() > 100)
            knob = p;
    std::vector<juce::RangedAudioParameter*> parameters = {
        knob,
        processor->apvtsManager->getProgramParameterByIndex(466),
        processor->apvtsManager->getGlobalParameter(processor->apvtsManager->getGlobalParameterIdFromParamIndex(0)),
    };
    for (int gapMs : { 0, 30 })
    {
        for (auto* p : parameters)
        {
            ASSERT_NE(p, nullptr);
            SCOPED_TRACE(p->paramID + " gap " + juce::String(gapMs));
            processor->undoManager->clearUndoHistory();
            const float original = p->getValue();
            const float first = original < 0.5f ? 0.7f : 0.2f;
            const float second = original < 0.5f ? 0.9f : 0.1f;
            gesture(*p, first);
            pump(gapMs);
            gesture(*p, second);
            pump(600); // let the trees flush: they must add nothing

            ASSERT_TRUE(processor->undoManager->undo());
            pump(50);
            EXPECT_NEAR(p->getValue(), first, 1e-2f);
            ASSERT_TRUE(processor->undoManager->undo());
            pump(50);
            EXPECT_NEAR(p->getValue(), original, 1e-2f);
            EXPECT_FALSE(processor->undoManager->canUndo());
        }
    }
}

TEST_F(ParameterUndo, RecordMakesAnEditWithoutAGestureUndoable)
{
    auto* p = processor->apvtsManager->getProgramParameterByIndex(3);
    ASSERT_NE(p, nullptr);
    const float original = p->getValue();
    processor->undoManager->beginNewTransaction();
    p->setValueNotifyingHost(original < 0.5f ? 0.8f : 0.1f);
    EXPECT_TRUE(processor->undoRecorder->record(*p));
    EXPECT_TRUE(processor->undoManager->canUndo()); // at once, not at the next flush
    processor->undoManager->undo();
    pump(50);
    EXPECT_NEAR(p->getValue(), original, 1e-3f);

    juce::AudioParameterFloat stranger("x", "x", 0.0f, 1.0f, 0.5f);
    EXPECT_FALSE(processor->undoRecorder->record(stranger));
}
