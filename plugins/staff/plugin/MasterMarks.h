// The marks a staff window draws once for the whole song: repeat bars, jump signs, endings,
// tempo marks and texts, made from the conductor track's sequencer-specific meta events and
// from the score data's marks of the conductor track, kept in time order. Windowless: the staff
// window holds the list and lays it out.
#pragma once

#include <vector>

#include "platform/afx/List.h"
#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Geometry.h"
#include "plugins/staff/plugin/StaffTables.h"

struct tagMPEVENT;
class CDC;
class CStaffFont;

class CMasterMark : public CObject {
 public:
  // Draws the mark by its code at its absolute x values and y = originY + m_y, in the selected
  // colour when `selected`, all black when `black` (the printed page); 0 when nothing could be
  // drawn. An ending `opens` and `closes` where a printed system shows its start and its end.
  int DrawMaster(CDC* dc, CStaffFont* font, int originY, bool selected, bool black = false, bool opens = true,
                 bool closes = true);
  // Repeat signs and double or final bars, drawn through every staff.
  bool IsBarMark() const { return (m_glyph >= 96 && m_glyph <= 98) || m_glyph == 106 || m_glyph == 107; }
  // Whether the mark is drawn on a staff of a stack of several: bars on each, the jump signs
  // below the music on the last, the other marks on the first.
  bool OnStaff(bool first, bool last) const {
    if (m_glyph == 99 || m_glyph == 101 || m_glyph == 103) return last;
    return IsBarMark() || first;
  }
  // Its places on a staff of line space s: from x1 to x2 (a bar at x1), its middle at midX.
  void Place(int x1, int x2, int midX, int s) {
    m_rect.SetRectEmpty();
    m_x = m_x1 = x1;
    m_x2 = x2;
    m_midX = midX;
    m_y = 37 * s + s / 2 - (m_staffPos * s) / 2;
  }

  int m_glyph = 0;  // the mark code
  CString m_text;
  BYTE m_font[60] = {};
  POSITION m_track = nullptr, m_block = nullptr, m_event = nullptr;
  int m_groupValue = 5;
  LONG m_scoreOwner = -1;  // the score-mark entry it was made from
  LONG m_scoreIndex = -1;
  DWORD m_scoreValue = 0;
  BYTE m_key = 0;
  int m_anchorTime = 0;
  int m_length = 0;
  BYTE m_count = 0;
  BYTE m_second = 0;
  int m_tempoNumber = 0;
  BYTE m_tempoMode = 0;
  BYTE m_stave = 0;
  int m_staffPos = 0;
  CRect m_rect;
  int m_x = 0, m_y = 0;
  int m_x1 = 0, m_x2 = 0, m_midX = 0;
};

class CStaffMasterMarks {
 public:
  CStaffMasterMarks() = default;
  ~CStaffMasterMarks() { Clear(); }
  CStaffMasterMarks(const CStaffMasterMarks&) = delete;
  CStaffMasterMarks& operator=(const CStaffMasterMarks&) = delete;

  void Clear();
  void Rebuild(CStaffDoc* doc, const std::vector<ShownStaff>& staves);
  // After the marks with an equal or earlier anchor.
  void Insert(CMasterMark* mark);
  CMasterMark* FromEvent(CStaffDoc* doc, const std::vector<ShownStaff>& staves, POSITION track, POSITION block,
                         POSITION event, const tagMPEVENT& e, int blockStart);
  CMasterMark* FromScoreMark(CStaffDoc* doc, POSITION track, POSITION block, LONG entry);
  // The first mark made from the entry goes; `changed` tells whether it had been drawn.
  void Remove(LONG entry, BOOL* changed);

  CObList m_marks{10};
  // The conductor track the marks were last made from.
  POSITION m_conductor = nullptr;
};

// The conductor track's event that stands for a master mark: the score meta event.
bool IsMasterMarkEvent(const tagMPEVENT& e, DWORD minimum = 5);

// The staff position of a key on the diatonic scale.
int DiatonicPosition(int key);
