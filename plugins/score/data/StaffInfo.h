// Staff settings of a score track with its percussion tables. The staff window interprets the
// staff bytes, words and values; the score data stores, copies and archives them unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/afx/Archive.h"
#include "platform/win32/Types.h"

namespace zep::score {

class CPercNote {
 public:
  void Serialize(CArchive& ar);
  CString m_name;
  BYTE m_group = 127;  // group number, 127 for none
  BYTE m_style = 0;
};

// The spelling of the class name is the stored one.
class CPercGroupe {
 public:
  void Serialize(CArchive& ar);
  BYTE m_bytes[3] = {};
  DWORD m_value = 0;
};

class CStaffInfo {
 public:
  static constexpr int kPercNotes = 128;
  static constexpr int kPercGroups = 26;

  // The defaults of a new track's staff.
  void Init();
  void Serialize(CArchive& ar);
  CPercNote* PercNote(int index) { return index >= 0 && index < kPercNotes ? &m_percNotes[index] : nullptr; }
  CPercGroupe* PercGroup(int index) {
    return index >= 0 && index < kPercGroups ? &m_percGroups[index] : nullptr;
  }

  BYTE m_staffByte1 = 0;
  BYTE m_staffByte2 = 0;
  WORD m_staffWord1 = 0;
  BYTE m_trackState = 0;
  WORD m_staffWord2 = 0;
  BYTE m_staffByte3 = 0;
  BYTE m_splitNote = 0;
  BYTE m_stringMap[6] = {};
  BYTE m_staffByte4 = 0;
  BYTE m_tuning[6] = {};
  BYTE m_stringCount = 0;
  std::array<CPercGroupe, kPercGroups> m_percGroups{};
  std::array<CPercNote, kPercNotes> m_percNotes{};
  CString m_instrumentType;
  DWORD m_staffValue1 = 0;
  DWORD m_staffValue2 = 0;
};

}  // namespace zep::score
