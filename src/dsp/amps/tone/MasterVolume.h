#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

#include <atomic>
#include <cstdint>

namespace plumo {

// Volume pot with its coupling capacitor, discretised with the trapezoidal
// rule. The stage inverts. The owner sets the capacitor term K (capacitance
// times the rate), the pot target (0 to 1) and clears the state.
template <typename Frame>
class MasterVolume
{
public:
    using Pots = CoefficientRamp<1>;

    MasterVolume()
    {
        pots.onChange = [this](const Pots::Values& v) { UpdateCoefficients(v[0]); };
    }
    MasterVolume(const MasterVolume&) = delete;
    MasterVolume& operator=(const MasterVolume&) = delete;

    std::atomic<float> target{ 0.5f };
    float K = 0.0f;
    Frame s{};
    float g0 = 0.0f, g1 = 0.0f;
    Pots pots;

    void UpdateCoefficients(float m) noexcept
    {
        const float a = 99998.0f * m + 1.0f;
        const float N = 22679836672.0f - 16339673088.0f * m;
        const float r = -a / (N * (K * a + 1.0f));
        g0 = r * (199999.0f - 99998.0f * m);
        g1 = r * N;
    }

    Pots::Values Targets() const noexcept { return { target.load(std::memory_order_relaxed) }; }

    void Snap() { pots.Snap(Targets()); }
    void ClearState() noexcept { s = Frame{}; }

    void Process(Frame* buffer, std::uint64_t n)
    {
        pots.StartBlock(Targets());
        for (std::uint64_t i = 0; i < n; ++i)
        {
            pots.Tick();
            const Frame y = buffer[i] * g0 + s * g1;
            s = y * (-2.0f * K) - s;
            buffer[i] = y;
        }
    }
};

} // namespace plumo
