// A performance block: an owning list of CEvnt in ascending time. Most blocks hold one event,
// whose node is kept inside the block.
#pragma once

#include "plugins/score/data/Evnt.h"
#include "plugins/score/data/OwnedList.h"

namespace zep::score {

class CRealBlk : public CObject, public COwnedList<CEvnt, true> {
  DECLARE_SERIAL(CRealBlk)
  AFX_POOLED_NOTHROW

 public:
  CRealBlk() = default;
  void Serialize(CArchive& ar) override;

  int AddNewEvnt(CEvnt** out) { return AddNew(out); }
  // A new event that is not in the block yet.
  static int NewEvnt(CEvnt** out);
  // After the last event whose time is at most `time` (the head when none); 0 on a memory
  // failure, the event then still the caller's.
  int InsertSorted(LONG time, CEvnt* event);
  // Adds delta to every time, a negative sum becoming 0; 0 when a null entry is met.
  int ShiftTimes(LONG delta);
  // The head's or tail's description and position; null for an empty block.
  POSITION GetFirstDesc(tagEVNTDESC* out) const;
  POSITION GetLastDesc(tagEVNTDESC* out) const;
  // Time + length of the tail event; 0 for an empty block.
  LONG GetEndTime() const;
};

}  // namespace zep::score
