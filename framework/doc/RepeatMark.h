// The repeat and navigation marks of a score as sequencer-specific meta events: an 8-byte body
// 7F 43 00 02, the mark kind (0-15), a byte kept from the edited event, then a count and a
// second count byte whose meaning follows the kind.
#pragma once

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

inline constexpr int kRepeatMarkLength = 8, kRepeatMarkKinds = 16;

bool IsRepeatMark(const BYTE* data, DWORD length);
// The mark's short text ("||:x3", "Dal Segno", "1.2.") ; FALSE for data that is no mark.
BOOL RepeatMarkText(const BYTE* data, DWORD length, CString* text);
// The count range of a kind: repeats for 0 and 2, measures for 12 to 15, none (0 to 0) else.
void RepeatMarkRange(int kind, int* low, int* high);
// The count shown for a mark (repeats, measures, or for kind 15 the measures of byte 7) and
// the volta bits of kind 15.
int RepeatMarkCount(const BYTE* data, int* voltaBits);
// Writes the body of a mark: count clamped to the kind's range, bytes 6 and 7 never above 127.
void WriteRepeatMark(BYTE* data, int kind, BYTE byte5, int count, int voltaBits);
