#pragma once

#include "processor/PrivateProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace plumo::quillon_plugin {

class DspProcessor;

// Identifiers of the three private program parameters that have no DSP
// description.
extern const char* const NumberOfPedals;
extern const char* const PedalRouting;
extern const char* const UserIrParam;

// The three parameter trees built from the DSP's descriptions, and the maps
// between DSP indices and host identifiers. Lookups read only what
// construction fixed and may run on any thread.
class ApvtsManager
{
public:
    static constexpr const char* kPublicTreeType = "quillon_plugin_suite_100_program_public";
    static constexpr const char* kPrivateTreeType = "quillon_plugin_suite_100_program_private";
    static constexpr const char* kGlobalTreeType = "quillon_plugin_suite_100_global";

    ApvtsManager(juce::AudioProcessor& processor, DspProcessor* dspProcessor, juce::UndoManager* undoManager);
    ~ApvtsManager();

    juce::AudioProcessorValueTreeState& getPublicTree() noexcept { return *publicTree; }
    juce::AudioProcessorValueTreeState& getPrivateTree() noexcept { return *privateTree; }
    juce::AudioProcessorValueTreeState& getGlobalTree() noexcept { return *globalTree; }

    std::string getProgramParameterIdFromParamIndex(unsigned index) const;
    juce::RangedAudioParameter* getProgramParameter(juce::StringRef id) const;
    // The host parameter of a program index, or null when it has none.
    juce::RangedAudioParameter* getProgramParameterByIndex(unsigned index) const;
    std::string getGlobalParameterIdFromParamIndex(unsigned index) const;
    juce::RangedAudioParameter* getGlobalParameter(juce::StringRef id) const;
    int getPedalParameterIndex(int position, int p) const;
    juce::RangedAudioParameter* getPedalParameter(int position, int p) const;

private:
    DspProcessor* dspProcessor;
    std::unique_ptr<PrivateProcessor> privateProcessor;
    std::unique_ptr<juce::AudioProcessorValueTreeState> publicTree;
    std::unique_ptr<juce::AudioProcessorValueTreeState> privateTree;
    std::unique_ptr<juce::AudioProcessorValueTreeState> globalTree;
    std::unordered_map<unsigned, std::string> programParameterIds;
    std::unordered_map<unsigned, std::string> globalParameterIds;
};

} // namespace plumo::quillon_plugin
