/*
 * Numbers the pedal models and divides a slot's 54 values among them. A type number is also the
 * model's row in the range table, so both must keep the same order.
 */
#pragma once

namespace plumo::StompBoxConst {

enum StompBoxType : int
{
    kBypass = 0,
    kScorra = 1,
    kSwirlodon = 2,
    kWN260 = 3,
    kDualvane = 4,
    kGrindel = 5,
    kOrbisel = 6,
    kSubtavo = 7,
    kBrashford = 8,
    kHVNCompressor = 9,
    kSubtavoDeluxe = 10,
    kHVNCompressorDeluxe = 11,
};

inline constexpr int kNumTypes = 12;
inline constexpr int kMaxType = 11;
inline constexpr unsigned kParamsPerSlot = 54;
inline constexpr unsigned kNumSlots = 8;

// First and past-last index of each model's values inside a slot's 54.
struct ParamRange
{
    unsigned begin;
    unsigned end;
};

// Ends are exclusive: { 18, 22 } owns 18 to 21. Indices 0 and 1 belong to no model; the slot uses
// them for type and on/off.
inline constexpr ParamRange kParamRanges[kNumTypes] = {
    { 0, 0 },   { 2, 6 },   { 6, 10 },  { 10, 13 }, { 13, 18 }, { 18, 22 },
    { 22, 24 }, { 24, 28 }, { 28, 32 }, { 32, 37 }, { 37, 46 }, { 46, 54 },
};

} // namespace plumo::StompBoxConst
