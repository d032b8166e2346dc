// The dry/wet laws the blocks share: raw levels (512 = 1.0) for a Dry/Wet Balance value.
#pragma once

namespace zep::fx {

// The chorus-family law, also used by the phaser, rotary, distortion and auto wah blocks:
// the wet level for a value 0..128 (a quarter sine); the dry level is the wet of 128 - v.
int ChorusWet(int v);
inline int ChorusDry(int v) { return ChorusWet(128 - v); }

// The delay-family law, also used by the reflection block: W[v] for v = 0..64, 512 above.
int WetCurve(int v);

}  // namespace zep::fx
