#pragma once

#include "voices/bank/VoiceBankLanes.h"

#include <cstdint>

// The voice bank's vector kernels, compiled once per CPU target and chosen at run time, and the
// scalar pieces they hand back to the exact voices' code one lane at a time.
namespace pig::bank
{

// Each renders numSamples of every sounding lane into left/right (right null: mono) and returns the
// lanes whose call ended, one bit per lane.
uint32_t renderSynthetic (SyntheticLanes& lanes, const BankFrame& frame, float* left, float* right, int32_t numSamples) noexcept;
uint32_t renderSamples (SampleLanes& lanes, const BankFrame& frame, float* left, float* right, int32_t numSamples) noexcept;

// Lanes per vector of the kernel the processor runs for the synthetic pigs, and for the recorded
// ones: they may differ, as each runs on the target fastest for it. 0 where the bank cannot run (no
// SSSE3, or the exact voices forced).
int32_t vectorLanes() noexcept;
int32_t sampleVectorLanes() noexcept;

// The rare control events that draw random numbers, taken by the exact voices' own code.
void drawBreath (SyntheticLanes& lanes, int32_t lane, float breath) noexcept;
void drawJitter (SyntheticLanes& lanes, int32_t lane, int32_t jitterTicks) noexcept;
void drawBreath (SampleLanes& lanes, int32_t lane, float breath, double& position) noexcept;

} // namespace pig::bank
