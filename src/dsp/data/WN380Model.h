#pragma once

// Weight set of a recurrent circuit network (12 features, 32 states per block).
// Written by tools/networks/train_networks.py; do not edit by hand.

#include "networks/LruNetworkTables.h"

namespace plumo::WN380Model {

inline constexpr int kFeatures = 12;
inline constexpr int kStates = 32;

extern const float w_in[12];
extern const float w_out[12];

namespace lru_block_0_data {
extern const float b_matrix[384];
extern const float c_matrix[384];
extern const float decay_vector[32];
extern const float gain_vector[32];
extern const float direct_vector[12];
extern const float mlp_0[156];
extern const float mlp_1[156];
} // namespace lru_block_0_data

namespace lru_block_1_data {
extern const float b_matrix[384];
extern const float c_matrix[384];
extern const float decay_vector[32];
extern const float gain_vector[32];
extern const float direct_vector[12];
extern const float mlp_0[156];
extern const float mlp_1[156];
} // namespace lru_block_1_data

namespace lru_block_2_data {
extern const float b_matrix[384];
extern const float c_matrix[384];
extern const float decay_vector[32];
extern const float gain_vector[32];
extern const float direct_vector[12];
extern const float mlp_0[156];
extern const float mlp_1[156];
} // namespace lru_block_2_data

namespace lru_block_3_data {
extern const float b_matrix[384];
extern const float c_matrix[384];
extern const float decay_vector[32];
extern const float gain_vector[32];
extern const float direct_vector[12];
extern const float mlp_0[156];
extern const float mlp_1[156];
} // namespace lru_block_3_data

namespace lru_block_4_data {
extern const float b_matrix[384];
extern const float c_matrix[384];
extern const float decay_vector[32];
extern const float gain_vector[32];
extern const float direct_vector[12];
extern const float mlp_0[156];
extern const float mlp_1[156];
} // namespace lru_block_4_data

namespace lru_block_5_data {
extern const float b_matrix[384];
extern const float c_matrix[384];
extern const float decay_vector[32];
extern const float gain_vector[32];
extern const float direct_vector[12];
extern const float mlp_0[156];
extern const float mlp_1[156];
} // namespace lru_block_5_data

// The tables above gathered for the network classes.
extern const LruNetworkTables kTables;

} // namespace plumo::WN380Model
