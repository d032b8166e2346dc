// The numeric fields of the articulation setup dialogs: the four ways their edit boxes' texts
// become numbers (every character other than the ones a parser names is skipped), and the
// clamp every field applies after parsing.
#pragma once

#include <string_view>

#include "platform/win32/Types.h"

namespace zep::score {

// Values 0 .. 127: empty or any '-' gives 0, 128 and more give 127.
LONG ParseVelocity(std::string_view text);
// Lengths, delays, intervals, depths, speeds: any '-' gives 0; no upper cap of its own.
LONG ParseCount(std::string_view text);
// Curves -16 .. 16: the magnitude capped at 16, negative when the text starts with '-'.
LONG ParseCurve(std::string_view text);
// Rates 1 .. `upper` (100 unless a field allows more): digits up to the first '-', which
// gives 1; 0 (or nothing) gives 1.
LONG ParsePercent(std::string_view text, LONG upper = 100);
// Signed lengths -upper .. upper: the digits capped at `upper`, negative when the text starts
// with '-'.
LONG ParseSigned(std::string_view text, LONG upper);
// Trill speeds 1 .. 7: any '-' gives 1, the digits capped at 7 (nothing gives 0).
LONG ParseTrill(std::string_view text);
LONG ClampField(LONG value, LONG minimum, LONG maximum);
// A curve slider's position (0 .. 32) for a curve and back.
inline LONG CurveToSlider(LONG curve) { return ClampField(curve, -16, 16) + 16; }
inline LONG SliderToCurve(LONG position) { return position - 16; }

}  // namespace zep::score
