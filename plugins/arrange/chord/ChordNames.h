// Chord events and chord names: the ZW chord record inside a meta event (7F 43 7B 01, then
// root, chord type, bass root and bass type), its name ("Cm7", "F#7 on G", "Bb / Cm"), the
// tables the names are made of, a root byte from a root-name text and the meter text.
#pragma once

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

namespace chord {

inline constexpr int kChordRecordLength = 8;
inline constexpr BYTE kNoBass = 127;
inline constexpr int kRootNames = 8, kAccidentals = 7, kChordTypes = 35;
inline constexpr BYTE kNatural = 3;

BOOL IsChordEvent(const BYTE* data, unsigned length);
// FALSE, out untouched, for data that is no chord event.
BOOL FormatChordName(CString& out, const BYTE* data, unsigned length);
// Null past each table's end.
const char* GetRootName(unsigned index);
const char* GetAccidentalName(unsigned index);
const char* GetChordTypeName(unsigned index);
// The name of the bytes, with its terminating zero, into buffer; no chord: the empty text.
void ChordNameToBuffer(const BYTE* data, unsigned length, char* buffer);
BYTE ParseRootByte(const CString& text);
CString FormatMeterText(int numerator, int denominatorExponent);
// The eight bytes of a chord record.
void WriteChordRecord(BYTE* data, BYTE root, BYTE type, BYTE bassRoot, BYTE bassType);

}  // namespace chord
