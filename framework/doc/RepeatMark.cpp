/*
 * Turns the 8-byte mark body into text and numbers and back, keeping no state beyond a constant
 * text table. Counts are stored with an offset that depends on the kind, so the reading, range and
 * writing functions must group the kinds alike.
 */
#include "framework/doc/RepeatMark.h"

#include <algorithm>

namespace {
const char* const kTexts[kRepeatMarkKinds] = {"||:", ":||", ":||:", "Dal Segno", "Segno", "D.C", "Fermata", "Fine",
                                              "ToCoda", "Coda", "||", "||", "Bis", "Ter", "Quater", ""};
BYTE Byte7Bit(int v) { return static_cast<BYTE>(v < 0 ? 0 : v > 127 ? 127 : v); }
}  // namespace

bool IsRepeatMark(const BYTE* data, DWORD length) {
  // The length is tested before the bytes, so a shorter buffer is never read.
  return data && length == kRepeatMarkLength && data[0] == 0x7F && data[1] == 0x43 && data[2] == 0x00 &&
         data[3] == 0x02 && data[4] < kRepeatMarkKinds;
}

BOOL RepeatMarkText(const BYTE* data, DWORD length, CString* text) {
  if (!text || !IsRepeatMark(data, length)) return FALSE;
  const int kind = data[4];
  *text = kTexts[kind];
  // A zero byte leaves the bare sign, which RepeatMarkCount reads as 2; a 1 gives "x3".
  if ((kind == 0 || kind == 2) && data[6] != 0) {
    CString count;
    count.Format("x%d", data[6] + 2);
    *text += count;
  }
  if (kind == 15) {
    // Bit n adds the number n + 1: 0x05 gives "1.3.".
    for (int n = 0; n < 7; ++n) {
      if (!(data[6] & (1 << n))) continue;
      CString number;
      number.Format("%d.", n + 1);
      *text += number;
    }
  }
  return TRUE;
}

void RepeatMarkRange(int kind, int* low, int* high) {
  int lo = 0, hi = 0;
  if (kind == 0 || kind == 2) lo = 2, hi = 129;
  else if (kind >= 12 && kind <= 14) lo = 1, hi = 128;
  else if (kind == 15) lo = 0, hi = 127;
  if (low) *low = lo;
  if (high) *high = hi;
}

int RepeatMarkCount(const BYTE* data, int* voltaBits) {
  // Nothing is checked here, so the data must already have passed IsRepeatMark.
  const int kind = data[4];
  if (voltaBits) *voltaBits = kind == 15 ? data[6] & 0x7F : 0;
  if (kind == 0 || kind == 2) return data[6] + 2;
  if (kind >= 12 && kind <= 14) return data[6] + 1;
  if (kind == 15) return data[7];
  return data[6];
}

void WriteRepeatMark(BYTE* data, int kind, BYTE byte5, int count, int voltaBits) {
  int low = 0, high = 0;
  RepeatMarkRange(kind, &low, &high);
  // Clamping precedes the offset: for kind 0 a count of 200 becomes 129 and is stored as 127.
  count = std::clamp(count, low, high);
  data[0] = 0x7F;
  data[1] = 0x43;
  data[2] = 0x00;
  data[3] = 0x02;
  data[4] = static_cast<BYTE>(kind);
  data[5] = byte5;
  data[6] = 0;
  data[7] = 0;
  if (kind == 0 || kind == 2) data[6] = Byte7Bit(count - 2);
  else if (kind >= 12 && kind <= 14) data[6] = Byte7Bit(count - 1);
  else if (kind == 15) {
    data[6] = Byte7Bit(voltaBits);
    data[7] = Byte7Bit(count);
  }
}
