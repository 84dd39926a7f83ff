#pragma once

namespace plumo::ScorraSpace {

// Fixed state-variable low-pass (trapezoidal integrators), low-pass output:
// unity at 0 Hz, a slight peak near 3 kHz and -3 dB near 5 kHz at 96 kHz.
class StateVariableLowPass
{
public:
    void SetPeriod(float period) noexcept
    {
        T = period;
        A = 0.5614f;
        g = 13124.004f * T;
    }
    void Clear() noexcept { s1 = s2 = 0.0f; }

    float Process(float x) noexcept
    {
        const float b = (s1 + g * (x - s2)) / (1.0f + g * (g + 2.0f * A));
        const float y = s2 + g * b;
        s1 = 2.0f * b - s1;
        s2 = y + g * b;
        return y;
    }

    // The filter in registers for a run of frames, its divisor formed once
    // (the same value every frame); the same operations as Process. Save puts
    // the state back.
    struct Run
    {
        explicit Run(const StateVariableLowPass& f) noexcept
            : g(f.g), divisor(1.0f + f.g * (f.g + 2.0f * f.A)), s1(f.s1), s2(f.s2)
        {
        }
        float Step(float x) noexcept
        {
            const float b = (s1 + g * (x - s2)) / divisor;
            const float y = s2 + g * b;
            s1 = 2.0f * b - s1;
            s2 = y + g * b;
            return y;
        }
        void Save(StateVariableLowPass& f) const noexcept
        {
            f.s1 = s1;
            f.s2 = s2;
        }
        float g, divisor, s1, s2;
    };

private:
    float A = 0.5614f;
    float g = 13124.004f / 96000.0f;
    float T = 1.0f / 96000.0f;
    float s1 = 0.0f, s2 = 0.0f;
};

} // namespace plumo::ScorraSpace
