#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/LinearRamp.h"
#include "cabinet/Cabinet.h"
#include "NoiseGate.h"
#include "ParamDescription.h"
#include "Preamp.h"
#include "StompBoxes.h"
#include "tuner/Tuner.h"

#include <map>
#include <memory>

namespace plumo {

// Every DSP object of the chain, held for the whole run in one 64-byte aligned
// block.
class QuillonPluginSuiteDsp
{
public:
    struct alignas(64) Impl
    {
        using ParamDescriptionManager = std::map<unsigned, juce_plugin_template::ParamDescription>;

        FrameBuffer mWorkA;
        FrameBuffer mWorkB;
        FrameBuffer mDryInput;
        int mInputChannels = 0;
        int mOutputChannels = 0;
        // Lanes through the chain with two inputs: one while the second input
        // has been silent for kSecondInputHold frames, its lane then being the
        // first lane's copy (as for a mono input). mCopyRamp fades the
        // cabinet's second lane between its own signal (0) and that copy (1).
        static constexpr unsigned kSecondInputHold = 96000;
        unsigned mSecondInputSilentFrames = kSecondInputHold;
        LinearRamp mCopyRamp;
        bool mLanesChosen = false; // the first block after a prepare step chooses without a fade
        Preamp mPreamp;
        StompBoxes mStompBoxes;
        Cabinet mCabinet;
        Tuner mTuner;
        NoiseGate mGate;
        ParamDescriptionManager mParamDescriptions;
    };

    QuillonPluginSuiteDsp() : mImpl(std::make_unique<Impl>()) {}

    Impl& impl() noexcept { return *mImpl; }
    const Impl& impl() const noexcept { return *mImpl; }

private:
    std::unique_ptr<Impl> mImpl;
};

} // namespace plumo
