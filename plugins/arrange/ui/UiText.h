// The window's texts from its string table, with the English text when a string is missing.
#pragma once

#include "platform/afx/String.h"

namespace arrange {

inline CString LoadText(UINT id, const char* fallback) {
  CString s;
  if (!s.LoadString(id)) s = fallback;
  return s;
}

// An undo name: the string's text after its first newline (the part before it is the prompt).
inline CString UndoText(UINT id, const char* fallback) {
  const CString s = LoadText(id, fallback);
  const int line = s.Find('\n');
  return line >= 0 ? s.Mid(line + 1) : s;
}

}  // namespace arrange
