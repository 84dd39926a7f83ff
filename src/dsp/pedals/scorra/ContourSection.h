#pragma once

namespace plumo::ScorraSpace {

// Mid-cut second-order section after the drive: 100 kOhm contour pot in
// parallel with 100 kOhm sets how deep the notch around 1 kHz goes. Unity at
// 0 Hz and at the top of the band.
class ContourSection
{
public:
    void SetPeriod(float period) noexcept { T = period; }

    // c is the ramped Contour position, used unclamped.
    void Update(float c) noexcept
    {
        position = c;
        const float r = 1e10f * c / (1e5f * c + 1e5f);
        const float p = 3e-8f * r;
        const float k = 2.64e-12f * r + 1.32e-7f;
        const float tt = T * T;
        const float a0 = tt + k + (p + 8.8e-5f) * T + 0.0029999998f * T;
        b0 = (tt + k + (p + 8.8e-5f) * T) / a0;
        b1 = (2.0f * tt - 2.0f * k) / a0;
        b2 = (tt + k - (8.8e-5f + p) * T) / a0;
        a1 = b1;
        a2 = (tt + k - (0.0030879998f + p) * T) / a0;
    }
    void Refresh() noexcept { Update(position); }
    void Clear() noexcept { s1 = s2 = 0.0f; }

    float Process(float x) noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // The section in registers for a run of frames; the same operations as
    // Process. Save puts the state back.
    struct Run
    {
        explicit Run(const ContourSection& c) noexcept
            : b0(c.b0), b1(c.b1), b2(c.b2), a1(c.a1), a2(c.a2), s1(c.s1), s2(c.s2)
        {
        }
        float Step(float x) noexcept
        {
            const float y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
        void Save(ContourSection& c) const noexcept
        {
            c.s1 = s1;
            c.s2 = s2;
        }
        float b0, b1, b2, a1, a2, s1, s2;
    };

private:
    float T = 1.0f / 96000.0f;
    float position = 0.5f;
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
};

} // namespace plumo::ScorraSpace
