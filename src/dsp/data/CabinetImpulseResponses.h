#pragma once

#include "cabinet/CabinetConstant.h"

namespace plumo::CabinetSpace {

// Built-in cabinet responses: 2048 samples at 48 kHz each, used as stored.
extern const float WN112imp_data[CabinetConstant::kIrLength];
extern const float WN210imp_data[CabinetConstant::kIrLength];
extern const float WN115imp_data[CabinetConstant::kIrLength];
extern const float WN212imp_data[CabinetConstant::kIrLength];
extern const float WN410imp_data[CabinetConstant::kIrLength];
extern const float WN412imp_data[CabinetConstant::kIrLength];
extern const float WN810imp_data[CabinetConstant::kIrLength];
extern const float JM110Center_data[CabinetConstant::kIrLength];
extern const float JM112imp_data[CabinetConstant::kIrLength];
extern const float JM210imp_data[CabinetConstant::kIrLength];
extern const float JM115imp_data[CabinetConstant::kIrLength];
extern const float JM212imp_data[CabinetConstant::kIrLength];
extern const float JM410Ximp_data[CabinetConstant::kIrLength];
extern const float XF112imp_data[CabinetConstant::kIrLength];
extern const float XF210imp_data[CabinetConstant::kIrLength];
extern const float XF115imp_data[CabinetConstant::kIrLength];
extern const float XF212imp_data[CabinetConstant::kIrLength];
extern const float XF410imp_data[CabinetConstant::kIrLength];
extern const float XF412imp_data[CabinetConstant::kIrLength];

// 2048 zeros: the entry of the user type and of the reserved types.
extern const float dummy_data[CabinetConstant::kIrLength];

// Response of every cabinet type, indexed by type value.
extern const float* const CabinetImpulseResponse[CabinetConstant::kNumTypes];

} // namespace plumo::CabinetSpace
