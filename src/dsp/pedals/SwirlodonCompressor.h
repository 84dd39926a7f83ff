#pragma once

#include "SwirlodonSA571.h"

namespace plumo::SwirlodonSpace {

// Compressor half: gain 0.7 / (v + 3.06) from the averaged output level v,
// followed by a high-pass whose corner follows the gain.
class Compressor final : public SA571
{
public:
    void Prepare(float sampleRate) noexcept;
    void Clear() override;
    void Process(float32x2_k* buffer, std::size_t n) override;

private:
    float32x2_k mS{};
    float mG = 0.0f;  // averaging capacitor conductance, 2 uF
    float mK = 0.0f;
    float mFs = 96000.0f;
    float mW = 0.0f;  // pi / fs
    float32x2_k mYp{};
    float32x2_k mZ{};
};

} // namespace plumo::SwirlodonSpace
