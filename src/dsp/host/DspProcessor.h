#pragma once

#include "ParamDescription.h"
#include "QuillonPluginSuiteDsp.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

namespace plumo::quillon_plugin {

// The audio engine as the processor sees it: the program and global value
// stores, every write routed to the stage that owns it, and one block running
// the whole chain at the fixed internal rate of 96 kHz.
class DspProcessor
{
public:
    static constexpr unsigned kNumProgramParams = 469;
    static constexpr unsigned kNumGlobalParams = 10;
    static constexpr float kInternalRate = 96000.0f;

    // Program indices.
    enum : unsigned
    {
        kPreampType = 0,
        kPreampOn = 1,
        kCabinetOn = 27,
        kCabinetType = 28,
        kIrVolume = 29,
        kDiVolume = 30,
        kRoomLevel = 31,
        kReverbTime = 32,
        kFirstPedal = 33,
        kAllPedalsOn = 465,
        kGateIntensity = 466,
        kNumberOfPedals = 467,
        kPedalRouting = 468,
    };
    // Global indices.
    enum : unsigned
    {
        kInputLevel = 0,
        kOutputLevel = 1,
        kUserIrA = 2,
        kTunerOn = 8,
        kTunerStandardPitch = 9,
    };

    template <typename T>
    struct AtomicParam
    {
        std::atomic<T> value{};
        void set(T v) noexcept { value.exchange(v); }
        T get() const noexcept { return value.load(std::memory_order_relaxed); }
    };

    DspProcessor(int = 0, int = 0);
    ~DspProcessor();

    DspProcessor(const DspProcessor&) = delete;
    DspProcessor& operator=(const DspProcessor&) = delete;

    void prepareToPlay(double hostSampleRate, int hostBlockSize, int hostInputs, int hostOutputs);
    void releaseResources() noexcept { mPrepared.store(false); }
    bool isPrepared() const noexcept { return mPrepared.load(); }

    // One block of the chain. outputArrays is the number of arrays in outputs
    // (so a mono device's second array is only touched when it exists).
    void processReplacing(const float* const* inputs, float* const* outputs, std::size_t n, int outputArrays = 2);

    bool setProgramParameter(unsigned index, float value);
    float getProgramParameter(unsigned index) const noexcept;
    void setGlobalParameter(unsigned index, float value);
    float getGlobalParameter(unsigned index) const noexcept;
    // The user impulse response: value is the file path, data the first
    // channel's samples.
    void setProgramDataParameter(const std::string& name, const std::string& value, const void* data,
                                 std::size_t size);

    const juce_plugin_template::ParamDescription* getProgramParamDescription(unsigned index) const;
    const juce_plugin_template::ParamDescription* getGlobalParamDescription(unsigned index) const;

    static std::vector<int> decodePedalRoutingValue(int value);
    static int encodePedalRoutingValue(std::vector<int>& positions);

    float getTunerFrequency() const noexcept;
    float getPedalStatus(unsigned slot, unsigned channel) const;

    unsigned getInternalBlockSize() const noexcept { return mInternalBlockSize; }
    int getNumInputChannels() const noexcept { return mNumInputChannels; }
    int getNumOutputChannels() const noexcept { return mNumOutputChannels; }

    // The owned chain, for tests and the pages that read stage state.
    QuillonPluginSuiteDsp::Impl& suite() noexcept { return mSuite.impl(); }
    const QuillonPluginSuiteDsp::Impl& suite() const noexcept { return mSuite.impl(); }

private:
    void buildDescriptionMap_();
    void routeCabinet_(unsigned index, float value);

    float mSampleRate = kInternalRate;
    int mMaxInputChannels = 2;
    int mMaxOutputChannels = 2;
    int mNumInputChannels = 0;
    int mNumOutputChannels = 0;
    unsigned mInternalBlockSize = 0;
    std::atomic<bool> mPrepared{ false };
    std::vector<AtomicParam<float>> mProgramParams;
    std::vector<AtomicParam<float>> mGlobalParams;
    QuillonPluginSuiteDsp mSuite;
};

} // namespace plumo::quillon_plugin
