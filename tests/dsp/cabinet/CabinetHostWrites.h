#pragma once

// The DSP host's writes of the cabinet's program values (indices 27-32), for
// tests and render programs that drive a cabinet without the host.

#include "cabinet/Cabinet.h"

#include <cmath>
#include <memory>

namespace plumo::test {

inline void writeCabinetValue(Cabinet& c, unsigned index, float v)
{
    c.mParams[index - 27] = v;
    switch (index)
    {
    case 27: c.mOnTarget = std::nearbyint(v) != 0.0f ? 1.0f : 0.0f; break;
    case 28:
        c.mType = static_cast<int>(std::nearbyint(v));
        c.mFadeTarget.exchange(0.0f);
        break;
    case 29: c.mIrGain = v >= -36.0f ? std::pow(10.0f, 0.05f * v) : 0.0f; break;
    case 30: c.mDirectGain = v >= -36.0f ? std::pow(10.0f, 0.05f * v) : 0.0f; break;
    case 31:
    {
        const float r = std::fmin(std::fmax(std::trunc(100.0f * v + 1e-3f) * 0.01f, 0.0f), 1.0f);
        c.mReverb.mReverbLevel = r;
        c.mReverb.mWetTarget = r >= 0.5f ? 0.5f * r + 0.5f : 1.5f * r;
        c.mReverb.mDryTarget = r >= 0.5f ? 1.5f - 1.5f * r : 1.0f - 0.5f * r;
        break;
    }
    case 32:
        c.mReverb.mReverbTime = 0.001f * v;
        c.mReverb.UpdateReverbTime();
        break;
    default: break;
    }
}

struct CabinetSettings
{
    float on = 1.0f;
    float type = 0.0f;
    float irDb = 0.0f;
    float diDb = -36.1f;
    float room = 0.0f;
    float revMs = 100.0f;
};

// A cabinet set up as the host does: values written, prepared for blocks of
// maxBlock frames at 96 kHz, cleared.
inline std::unique_ptr<Cabinet> makeCabinet(unsigned maxBlock, const CabinetSettings& s = {})
{
    auto c = std::make_unique<Cabinet>();
    const float values[6] = { s.on, s.type, s.irDb, s.diDb, s.room, s.revMs };
    for (unsigned i = 0; i < 6; ++i)
        writeCabinetValue(*c, 27 + i, values[i]);
    c->PrepareToPlay(96000.0f, maxBlock);
    c->MemoryClear();
    return c;
}

} // namespace plumo::test
