// The margins of a single-line edit: the room in pixels between its border and its text, set with
// EM_SETMARGINS (the sides in the word parameter, the left width in the low word of the long
// parameter and the right width in its high word; EC_USEFONTINFO gives the edit its usual room
// again) and read with EM_GETMARGINS (left in the low word, right in the high word).
#pragma once

#include "platform/afx/ui/Edit.h"

inline constexpr UINT EM_SETMARGINS = 0x00D3, EM_GETMARGINS = 0x00D4;
inline constexpr WPARAM EC_LEFTMARGIN = 0x0001, EC_RIGHTMARGIN = 0x0002, EC_USEFONTINFO = 0xFFFF;
