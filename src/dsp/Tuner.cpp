/*
 * Sizes the tuner's buffers and keeps its period in an atomic; feeding samples changes no member,
 * and the frequency reads as 0.
 */
#include "Tuner.h"

namespace plumo {

// The analysis is filled in next; until then the tuner reports no pitch.
Tuner::Tuner() { mFirHistory.assign(63, 0.0f); }
// Resizes the mono buffer and may allocate, so it belongs outside the audio callback.
void Tuner::Prepare(float, unsigned maxBlock) { mMonoInput.assign(maxBlock, 0.0f); mMaxBlock = maxBlock; }
// A period of -1 cannot be a real one.
void Tuner::Reset() noexcept { mPeriod.store(-1.0f, std::memory_order_relaxed); }
void Tuner::Feed(unsigned) noexcept {}
void Tuner::Feed(const float*, unsigned) noexcept {}
float Tuner::getTunerFrequency() const noexcept { return 0.0f; }
// Built once on first use; the reference stays valid afterwards.
const std::array<float, 64>& Tuner::DecimationTaps() noexcept { static const std::array<float, 64> t{}; return t; }
void Tuner::FeedPiece_(const float*, unsigned) noexcept {}
void Tuner::Decimate_(const float*, unsigned, unsigned&) noexcept {}
unsigned Tuner::Waiting_() const noexcept { return 0; }
unsigned Tuner::Free_() const noexcept { return 0; }
void Tuner::Analyse_() noexcept {}
void Tuner::SearchLag_() noexcept {}
void Tuner::UpdatePeriod_() noexcept {}
bool Tuner::SignalPresent_() const noexcept { return false; }

} // namespace plumo
