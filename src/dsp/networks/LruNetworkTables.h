#pragma once

namespace plumo {

// Read-only weight tables of one recurrent circuit network: an input vector,
// a readout vector and six blocks. Matrices are column-major: entry (r, c) of
// an R x C matrix is element c * R + r. A table a variant does not use is null.
struct LruNetworkTables
{
    static constexpr int kBlocks = 6;

    struct Block
    {
        const float* b_matrix = nullptr;       // B, N x F
        const float* c_matrix = nullptr;       // C, F x N
        const float* decay = nullptr;          // lambda, N, each in (0, 1)
        const float* input_gain = nullptr;     // gamma, N
        const float* direct = nullptr;         // delta, F; block 0 holds delta * w_in
        const float* tanh_to_output = nullptr; // W (F x F) then its bias (F)
        const float* mlp_0 = nullptr;          // W0 (F x F) then b0 (F)
        const float* mlp_1 = nullptr;          // W1 (F x F) then b1 (F)
        const float* gain_scale = nullptr;     // gA, F
        const float* gain_offset = nullptr;    // gB, F
        const float* bias_scale = nullptr;     // bA, F
        const float* bias_offset = nullptr;    // bB, F
    };

    const float* w_in = nullptr;  // F
    const float* w_out = nullptr; // F
    Block blocks[kBlocks];
};

} // namespace plumo
