#pragma once

#include "SwirlodonSA571.h"

namespace plumo::SwirlodonSpace {

// Expander half: high-passes its input, multiplies it by a gain that grows with
// the input's averaged level, and high-passes the result again.
class Expander final : public SA571
{
public:
    void Prepare(float sampleRate) noexcept;
    void Clear() override;
    void Process(float32x2_k* buffer, std::size_t n) override;

private:
    float32x2_k mH{};
    float mG = 0.0f; // averaging capacitor conductance, 4.4 uF
    float mK = 0.0f;
    float mL1 = 0.0f;
    float mL2 = 0.0f;
    float32x2_k mZ1{};
    float32x2_k mZ2{};
};

} // namespace plumo::SwirlodonSpace
