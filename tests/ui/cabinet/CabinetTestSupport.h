#pragma once

#include "kit/UiKit.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/PlumoLookAndFeel.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace plumo::uitest {

// A processor past the history clear that follows its start, on the skin
// package "Default" (the test environment gives the product's look), with
// helpers for program parameters and undo steps.
struct CabinetFixture : ::testing::Test
{
    UiFixture fixture;
    juce_plugin_template::PluginProcessor& processor = *fixture.processor;
    juce::UndoManager& undo = *processor.undoManager;

    void SetUp() override
    {
        processor.skinManager->changeSkinPackage("Default");
        pump(700);
        undo.clearUndoHistory();
    }

    juce::RangedAudioParameter& parameter(unsigned index)
    {
        return *processor.apvtsManager->getProgramParameterByIndex(index);
    }
    float value(unsigned index) { return parameter(index).convertFrom0to1(parameter(index).getValue()); }
    // Sets a program parameter as a load would: no undo step.
    void set(unsigned index, float v)
    {
        auto& p = parameter(index);
        p.setValueNotifyingHost(p.convertTo0to1(v));
        processor.undoRecorder->record(p);
        pump(50);
        undo.clearUndoHistory();
    }
    void setTemporary(const juce::Identifier& id, const juce::var& v)
    {
        processor.temporaryState.setProperty(id, v, nullptr);
        pump(30);
    }
    int undoSteps()
    {
        int n = 0;
        while (undo.canUndo() && n < 20)
        {
            undo.undo();
            ++n;
        }
        return n;
    }
};

// The home folder moved into a temporary folder for one test.
struct HomeFolder
{
    juce::TemporaryFile root{ juce::String(), juce::TemporaryFile::useHiddenFile };
    juce::File folder;
    juce::String previous;

    HomeFolder()
    {
        folder = root.getFile();
        folder.createDirectory();
        previous = juce::SystemStats::getEnvironmentVariable("HOME", {});
        setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~HomeFolder()
    {
        setenv("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }
};

// A mono WAV file of a short decaying click at a sample rate.
inline juce::File writeWav(const juce::File& file, double sampleRate, int frames, int channels = 1)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), sampleRate, (unsigned) channels, 24, {}, 0));
    if (writer == nullptr)
        return file;
    stream.release();
    juce::AudioBuffer<float> buffer(channels, juce::jmax(frames, 1));
    buffer.clear();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, 0.5f * std::pow(0.9f, (float) i));
    if (frames > 0)
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    return file;
}

} // namespace plumo::uitest
