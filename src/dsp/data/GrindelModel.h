#pragma once

// Weight set of a recurrent circuit network (12 features, 64 states per block).
// Written by tools/networks/train_networks.py; do not edit by hand.

#include "networks/LruNetworkTables.h"

namespace plumo::GrindelModel {

inline constexpr int kFeatures = 12;
inline constexpr int kStates = 64;

extern const float w_in[12];
extern const float w_out[12];

namespace lru_block_0_data {
extern const float b_matrix[768];
extern const float c_matrix[768];
extern const float a_diag_matrix[64];
extern const float norm_vector[64];
extern const float direct_vector[12];
extern const float tanh_to_output[156];
extern const float gA[12];
extern const float gB[12];
extern const float bA[12];
extern const float bB[12];
} // namespace lru_block_0_data

namespace lru_block_1_data {
extern const float b_matrix[768];
extern const float c_matrix[768];
extern const float a_diag_matrix[64];
extern const float norm_vector[64];
extern const float direct_vector[12];
extern const float tanh_to_output[156];
extern const float gA[12];
extern const float gB[12];
extern const float bA[12];
extern const float bB[12];
} // namespace lru_block_1_data

namespace lru_block_2_data {
extern const float b_matrix[768];
extern const float c_matrix[768];
extern const float a_diag_matrix[64];
extern const float norm_vector[64];
extern const float direct_vector[12];
extern const float tanh_to_output[156];
extern const float gA[12];
extern const float gB[12];
extern const float bA[12];
extern const float bB[12];
} // namespace lru_block_2_data

namespace lru_block_3_data {
extern const float b_matrix[768];
extern const float c_matrix[768];
extern const float a_diag_matrix[64];
extern const float norm_vector[64];
extern const float direct_vector[12];
extern const float tanh_to_output[156];
extern const float gA[12];
extern const float gB[12];
extern const float bA[12];
extern const float bB[12];
} // namespace lru_block_3_data

namespace lru_block_4_data {
extern const float b_matrix[768];
extern const float c_matrix[768];
extern const float a_diag_matrix[64];
extern const float norm_vector[64];
extern const float direct_vector[12];
extern const float tanh_to_output[156];
extern const float gA[12];
extern const float gB[12];
extern const float bA[12];
extern const float bB[12];
} // namespace lru_block_4_data

namespace lru_block_5_data {
extern const float b_matrix[768];
extern const float c_matrix[768];
extern const float a_diag_matrix[64];
extern const float norm_vector[64];
extern const float direct_vector[12];
extern const float tanh_to_output[156];
extern const float gA[12];
extern const float gB[12];
extern const float bA[12];
extern const float bB[12];
} // namespace lru_block_5_data

// The tables above gathered for the network classes.
extern const LruNetworkTables kTables;

} // namespace plumo::GrindelModel
