#pragma once

// Weight set of a recurrent circuit network (8 features, 16 states per block).
// Written by tools/networks/train_networks.py; do not edit by hand.

#include "networks/LruNetworkTables.h"

namespace plumo::ScorraSaturationModel {

inline constexpr int kFeatures = 8;
inline constexpr int kStates = 16;

extern const float w_in[8];
extern const float w_out[8];

namespace lru_block_0_data {
extern const float b_matrix[128];
extern const float c_matrix[128];
extern const float decay_vector[16];
extern const float gain_vector[16];
extern const float direct_vector[8];
extern const float tanh_to_output[72];
extern const float gA[8];
extern const float gB[8];
extern const float bA[8];
extern const float bB[8];
} // namespace lru_block_0_data

namespace lru_block_1_data {
extern const float b_matrix[128];
extern const float c_matrix[128];
extern const float decay_vector[16];
extern const float gain_vector[16];
extern const float direct_vector[8];
extern const float tanh_to_output[72];
extern const float gA[8];
extern const float gB[8];
extern const float bA[8];
extern const float bB[8];
} // namespace lru_block_1_data

namespace lru_block_2_data {
extern const float b_matrix[128];
extern const float c_matrix[128];
extern const float decay_vector[16];
extern const float gain_vector[16];
extern const float direct_vector[8];
extern const float tanh_to_output[72];
extern const float gA[8];
extern const float gB[8];
extern const float bA[8];
extern const float bB[8];
} // namespace lru_block_2_data

namespace lru_block_3_data {
extern const float b_matrix[128];
extern const float c_matrix[128];
extern const float decay_vector[16];
extern const float gain_vector[16];
extern const float direct_vector[8];
extern const float tanh_to_output[72];
extern const float gA[8];
extern const float gB[8];
extern const float bA[8];
extern const float bB[8];
} // namespace lru_block_3_data

namespace lru_block_4_data {
extern const float b_matrix[128];
extern const float c_matrix[128];
extern const float decay_vector[16];
extern const float gain_vector[16];
extern const float direct_vector[8];
extern const float tanh_to_output[72];
extern const float gA[8];
extern const float gB[8];
extern const float bA[8];
extern const float bB[8];
} // namespace lru_block_4_data

namespace lru_block_5_data {
extern const float b_matrix[128];
extern const float c_matrix[128];
extern const float decay_vector[16];
extern const float gain_vector[16];
extern const float direct_vector[8];
extern const float tanh_to_output[72];
extern const float gA[8];
extern const float gB[8];
extern const float bA[8];
extern const float bB[8];
} // namespace lru_block_5_data

// The tables above gathered for the network classes.
extern const LruNetworkTables kTables;

} // namespace plumo::ScorraSaturationModel
