#pragma once

#include <string>

namespace plumo::PreampConst {

enum PreampType : int
{
    kRavelin = 0,
    kQVPreamp = 1,
    kWN380 = 2,
};

inline constexpr int kMaxType = 2;
inline constexpr unsigned kNumParams = 27;

struct ParamRange
{
    unsigned begin;
    unsigned end;
};

// Program indices owned by each model, by type.
inline constexpr ParamRange kParamRanges[3] = { { 11, 19 }, { 2, 11 }, { 19, 27 } };

} // namespace plumo::PreampConst

namespace plumo {

// Text of an amplifier type value.
std::string ampTypeString(float value, int maxLength);

} // namespace plumo
