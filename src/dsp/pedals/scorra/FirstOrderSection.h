#pragma once

namespace plumo::ScorraSpace {

// A first-order section in transposed direct form: the coefficients its stage
// designs and the state, one frame at a time or in registers over a run.
class FirstOrderSection
{
public:
    void Clear() noexcept { s = 0.0f; }

    float Process(float x) noexcept
    {
        const float y = b0 * x + s;
        s = b1 * x - a1 * y;
        return y;
    }

    // The section in registers for a run of frames; the same operations as
    // Process. Save puts the state back.
    struct Run
    {
        explicit Run(const FirstOrderSection& c) noexcept : b0(c.b0), b1(c.b1), a1(c.a1), s(c.s) {}
        float Step(float x) noexcept
        {
            const float y = b0 * x + s;
            s = b1 * x - a1 * y;
            return y;
        }
        void Save(FirstOrderSection& c) const noexcept { c.s = s; }
        float b0, b1, a1, s;
    };

protected:
    explicit FirstOrderSection(float initialB0) noexcept : b0(initialB0) {}

    float b0, b1 = 0.0f, a1 = 0.0f;
    float s = 0.0f;
};

} // namespace plumo::ScorraSpace
