/*
 * Turns the eight-byte chord record into a readable name and back into bytes. FormatChordName
 * first lets IsChordEvent test length and marker, then joins root, accidental and type from the
 * tables, with an optional bass part. An index past a table's end adds no text instead of failing,
 * so a damaged record still gets a name.
 */
#include "plugins/arrange/chord/ChordNames.h"

#include <cstring>

namespace chord {

namespace {
const BYTE kMarker[4] = {0x7F, 0x43, 0x7B, 0x01};
const char* const kRoots[kRootNames] = {"", "C", "D", "E", "F", "G", "A", "B"};
const char* const kAccidentalNames[kAccidentals] = {"bbb", "bb", "b", "", "#", "##", "###"};
const char* const kTypes[kChordTypes] = {
    "",       "6",      "M7",    "M7(#11)", "add9",   "M7(9)", "6(9)",  "aug",   "m",    "m6",   "m7",     "m7b5",
    "madd9",  "m7(9)",  "m7(11)", "mM7",    "mM7(9)", "dim",   "dim7",  "7",     "7sus4", "7b5 ", "7(9)", "7(#11)",
    "7(13)",  "7(b9)",  "7(b13)", "7(#9)",  "M7aug",  "7aug",  "1+8",   "1+5",   "sus4", "1+2+5", "cc"};

const char* Or(const char* text) { return text ? text : ""; }

// The low four bits index the root and the high four the accidental: 0x27 is root 7, "B", with
// accidental 2, "b", so "Bb".
CString RootText(BYTE root) { return CString(Or(GetRootName(root & 0x0F))) + Or(GetAccidentalName(root >> 4)); }
}  // namespace

BOOL IsChordEvent(const BYTE* data, unsigned length) {
  return data && length >= kChordRecordLength && std::memcmp(data, kMarker, sizeof kMarker) == 0;
}

const char* GetRootName(unsigned index) { return index < kRootNames ? kRoots[index] : nullptr; }
const char* GetAccidentalName(unsigned index) { return index < kAccidentals ? kAccidentalNames[index] : nullptr; }
const char* GetChordTypeName(unsigned index) { return index < kChordTypes ? kTypes[index] : nullptr; }

BOOL FormatChordName(CString& out, const BYTE* data, unsigned length) {
  if (!IsChordEvent(data, length)) return FALSE;
  CString name = RootText(data[4]) + Or(GetChordTypeName(data[5]));
  if (data[6] != kNoBass) {
    // A bass without a type reads "F#7 on G"; one with a type is a second chord, "Bb / Cm".
    const CString bass = RootText(data[6]);
    if (data[7] == kNoBass) name += " on " + bass;
    else name += " / " + bass + Or(GetChordTypeName(data[7]));
  }
  out = name;
  return TRUE;
}

// The size of buffer is not known here, so the caller must provide room for the longest name.
void ChordNameToBuffer(const BYTE* data, unsigned length, char* buffer) {
  CString name;
  FormatChordName(name, data, length);
  std::memcpy(buffer, static_cast<LPCSTR>(name), static_cast<size_t>(name.GetLength()) + 1);
}

BYTE ParseRootByte(const CString& text) {
  int note = 0;
  // The first root in table order wins, not the first in the text: "GC" gives C.
  for (int i = 1; i < kRootNames && !note; ++i)
    if (text.Find(kRoots[i]) >= 0) note = i;
  const int accidental = text.Find('b') >= 0 ? 0x20 : text.Find('#') >= 0 ? 0x40 : 0x30;
  return static_cast<BYTE>(note + accidental);
}

CString FormatMeterText(int numerator, int denominatorExponent) {
  // Both numbers wrap at 256 and the denominator is a power of two: 6 and 3 give "06/08".
  CString text;
  text.Format("%02d/%02d", numerator % 256, (1 << (denominatorExponent & 31)) % 256);
  return text;
}

void WriteChordRecord(BYTE* data, BYTE root, BYTE type, BYTE bassRoot, BYTE bassType) {
  std::memcpy(data, kMarker, sizeof kMarker);
  data[4] = root;
  data[5] = type;
  data[6] = bassRoot;
  data[7] = bassType;
}

}  // namespace chord
