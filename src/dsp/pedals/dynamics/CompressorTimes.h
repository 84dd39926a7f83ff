#pragma once

#include <cmath>

namespace plumo {

// One-pole coefficient of the compressors' smoothers: the factor that takes a
// level down by 60 dB in timeMs. A time of zero or less gives 0 (no
// smoothing), the limit of 10^(-3000 / (T fs)) as T falls to zero.
inline float smootherCoefficient(float timeMs, float sampleRate) noexcept
{
    if (!(timeMs > 0.0f))
        return 0.0f;
    return std::pow(10.0f, -3000.0f / (timeMs * sampleRate));
}

} // namespace plumo
