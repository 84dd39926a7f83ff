#pragma once

#include <cstddef>

namespace plumo::CabinetConstant {

// Value of the cabinet type parameter. Three series of built-in cabinets and
// the user response; 20-25 are reserved and play the last built-in cabinet.
enum CabinetTypes : int
{
    kWN112 = 0,
    kWN210,
    kWN115,
    kWN212,
    kWN410,
    kWN412,
    kWN810,
    kJM110,
    kJM112,
    kJM210,
    kJM115,
    kJM212,
    kJM410X,
    kUser,
    kXF112,
    kXF210,
    kXF115,
    kXF212,
    kXF410,
    kXF412,
    kReserved7,
    kReserved8,
    kReserved9,
    kReserved10,
    kReserved11,
    kReserved12,
};

inline constexpr int kNumTypes = 26;
inline constexpr int kLastBuiltIn = kXF412;
inline constexpr std::size_t kIrLength = 2048;
inline constexpr std::size_t kResamplerTaps = 64;
inline constexpr unsigned kNumParams = 6;
inline constexpr unsigned kFirstProgramIndex = 27;

} // namespace plumo::CabinetConstant
