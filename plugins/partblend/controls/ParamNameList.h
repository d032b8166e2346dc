// Small pieces the mixer's window side shares with other window modules: the name/value list a
// document fills for a dialog, and the font description read from four string resources.
#pragma once

#include <memory>
#include <vector>

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

struct CParamNameEntry {
  DWORD first = 0;
  CString name;
  int value = 0;
  DWORD flag = 0;
};

class CParamNameList {
 public:
  // Empties the list and keeps the mode word.
  void Reset(DWORD mode);
  CParamNameEntry& Add(LPCSTR name, int value);
  CParamNameEntry* GetAt(int index) const;
  int GetCount() const { return static_cast<int>(m_entries.size()); }
  DWORD Mode() const { return m_mode; }

 private:
  std::vector<std::unique_ptr<CParamNameEntry>> m_entries;
  DWORD m_mode = 0;
};

// Height, weight and character set as decimal numbers (leading blanks and a sign allowed; text
// without digits gives 0; the character set is its low byte) and the face as loaded. FALSE when
// a string is missing (its value is then 0 or empty).
BOOL LoadFontSpecStrings(UINT heightId, UINT weightId, UINT charsetId, UINT faceId, int* height, int* weight,
                         BYTE* charset, CString* face);
