// Note numbers as the staff's dialogs show and read them: "C3(60)", a plain number, or a name
// with its octave, the octaves numbered with middle C as C3 or as C4.
#pragma once

#include "platform/afx/String.h"

// Leaves `text` alone for a negative note.
void FormatNoteName(int note, CString& text, BOOL middleCIsC3);
// 0-127 written with one to three digits, else -1.
int ParseNoteNumber(const CString& text);
// A number or a name with its octave; -1 when neither. Names past the top octave's G give up to
// 131, which the caller refuses.
int ParseNoteName(const CString& text, BOOL middleCIsC3);
