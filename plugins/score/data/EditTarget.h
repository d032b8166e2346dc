// The targets a staff-window command works on, filled before the command runs.
#pragma once

#include <cstring>

#include "interfaces/ScoreData.h"
#include "plugins/score/data/OwnedList.h"

namespace zep::score {

class CEditTarget {
 public:
  CEditTarget() {
    std::memset(&m_note, 0, sizeof m_note);
    m_note.lineId = -1;
  }

  POSITION m_track = nullptr;
  POSITION m_block = nullptr;
  POSITION m_event = nullptr;  // null when the target is a score object only
  LONG m_art = -1;             // -1: a plain host event
  LONG m_index = -1;           // the object's position in its group
  NOTEDATA m_note;
};

class CEditTargetList : public COwnedList<CEditTarget> {
 public:
  // Appends unless an entry with the same art number and index is there (then deleted); 1.
  int AddUnique(CEditTarget* entry) {
    for (POSITION p = GetHeadPosition(); p;) {
      const CEditTarget* t = GetNext(p);
      if (t->m_art == entry->m_art && t->m_index == entry->m_index) {
        delete entry;
        return 1;
      }
    }
    Append(entry);
    return 1;
  }
  CEditTarget* First() const { return GetHead(); }
};

}  // namespace zep::score
