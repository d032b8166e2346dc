// The fader scale shared by the model and the engine: positions 0..127 in decibels (101 is
// 0 dB, 127 is +6 dB, 0 is silence) and as linear gains.
#pragma once

namespace zep::mix {

// Positions outside 0..127 read position 0.
float FaderToDecibel(int position);
// 0 for position 0 (and outside 0..127), else 10^(dB/20).
float FaderGain(int position);

}  // namespace zep::mix
