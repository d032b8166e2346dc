#include "plugins/staff/plugin/NoteNames.h"

#include <cstdio>

namespace {
const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const char* const kOctaves[12] = {"-2", "-1", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
}  // namespace

void FormatNoteName(int note, CString& text, BOOL middleCIsC3) {
  if (note < 0) return;
  const int octave = note / 12 + (middleCIsC3 ? 0 : 1);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%s(%d)", kNames[note % 12], octave < 12 ? kOctaves[octave] : "?", note);
  text = buf;
}

int ParseNoteNumber(const CString& text) {
  const int n = text.GetLength();
  if (n < 1 || n > 3) return -1;
  int value = 0;
  for (int i = 0; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value < 128 ? value : -1;
}

int ParseNoteName(const CString& text, BOOL middleCIsC3) {
  if (const int number = ParseNoteNumber(text); number >= 0) return number;
  if (text.GetLength() < 2 || text.GetLength() > 9) return -1;
  CString t = text;
  if (const int c = t.Find('('); c >= 0) {
    if (c > 4) return -1;
    t = t.Left(c);
  }
  int name = -1, nameLength = 0;
  for (int i = 0; i < 12 && name < 0; ++i)
    if (t.GetLength() >= 2 && CString(kNames[i]).CompareNoCase(t.Left(2)) == 0) name = i, nameLength = 2;
  for (int i = 0; i < 12 && name < 0; ++i)
    if (CString(kNames[i]).CompareNoCase(t.Left(1)) == 0) name = i, nameLength = 1;
  if (name < 0) return -1;
  const CString octave = t.Mid(nameLength);
  if (octave.IsEmpty()) return -1;
  const int first = middleCIsC3 ? 0 : 1, last = middleCIsC3 ? 10 : 11;
  for (int i = first; i <= last; ++i)
    if (octave == kOctaves[i]) return name + 12 * (i - first);
  return -1;
}
