// Plays one clip through every preset of a preset root, the way the program
// does: the processor scans the root, each preset is loaded by its library
// number, and the clip runs through processBlock from a device at 48 kHz in
// blocks of 128 (mono input, stereo output).
//
//   acc_core_factory_presets <preset root> <clip.f32> <output folder>
//
// Writes <output folder>/<number>.f32 (interleaved stereo float32) per preset
// and prints "<number>\t<name>" lines. Exits non-zero when a preset does not load.
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdio>

using plumo::juce_plugin_template::PluginProcessor;
using plumo::juce_plugin_template::ProcessorPaths;
using plumo::juce_plugin_template::SoundInfo;

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: acc_core_factory_presets <preset root> <clip.f32> <output folder>\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI juceInit;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto root = cwd.getChildFile(argv[1]);
    const auto out = cwd.getChildFile(argv[3]);
    out.createDirectory();

    juce::MemoryBlock clipBytes;
    if (!cwd.getChildFile(argv[2]).loadFileAsData(clipBytes))
        return 2;
    const auto* clip = static_cast<const float*>(clipBytes.getData());
    const int clipFrames = static_cast<int>(clipBytes.getSize() / sizeof(float));

    const auto scratch = juce::File::createTempFile("quillon-factory-render");
    scratch.createDirectory();
    ProcessorPaths paths;
    paths.preferenceFolder = scratch.getChildFile("prefs");
    paths.skinsFolder = scratch.getChildFile("skins");
    paths.factoryPresets = root;
    paths.userPresets = scratch.getChildFile("user");

    int status = 0;
    {
        PluginProcessor processor(paths);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        processor.setBusesLayout(layout);
        auto& op = *processor.getProgramOperator();
        bool loadFailed = false;
        op.setAlertPresenter([&](const juce::String&, const juce::String&) { loadFailed = true; });

        constexpr int block = 128;
        constexpr double rate = 48000.0;
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        auto& library = op.getDatasource();
        for (int n = 0; n < library.getNumSounds(); ++n)
        {
            SoundInfo info;
            library.getSoundInfo(n, info);
            loadFailed = false;
            op.loadToCurrentProgram(n);
            if (loadFailed || op.getCurrentSoundIndex() != n)
            {
                std::fprintf(stderr, "preset %d (%s) did not load\n", n, info.name.c_str());
                status = 1;
                continue;
            }
            processor.setRateAndBufferSizeDetails(rate, block);
            processor.prepareToPlay(rate, block);

            // One second of silence lets pedal and amplifier switches settle.
            for (int b = 0; b < static_cast<int>(rate) / block; ++b)
            {
                buffer.clear();
                processor.processBlock(buffer, midi);
            }
            std::vector<float> rendered;
            rendered.reserve(static_cast<std::size_t>(clipFrames) * 2);
            for (int pos = 0; pos < clipFrames; pos += block)
            {
                const int frames = std::min(block, clipFrames - pos);
                buffer.clear();
                buffer.copyFrom(0, 0, clip + pos, frames);
                processor.processBlock(buffer, midi);
                for (int i = 0; i < frames; ++i)
                {
                    rendered.push_back(buffer.getSample(0, i));
                    rendered.push_back(buffer.getSample(1, i));
                }
            }
            out.getChildFile(juce::String(n) + ".f32").replaceWithData(rendered.data(), rendered.size() * sizeof(float));
            std::printf("%d\t%s\n", n, info.name.c_str());
        }
        processor.releaseResources();
    }
    scratch.deleteRecursively();
    return status;
}
