// The positioned event list that a generation step builds and hands on; never archived.
#pragma once

#include "plugins/score/data/OwnedList.h"
#include "platform/afx/Object.h"
#include "platform/afx/Pool.h"

namespace zep::score {

// Made and dropped by the thousand in every generation step: kept in the small-block pool.
class CPos1 : public CObject {
  DECLARE_DYNCREATE(CPos1)
  AFX_POOLED_NOTHROW

 public:
  LONG m_time = 0;
  LONG m_offset = 0;      // a second time (the arpeggio spread keeps its delay here)
  LONG m_secondTime = 0;
  DWORD m_kind = 0;
  DWORD m_channel = 0;
  BYTE m_bytes[4] = {};
  DWORD m_duration = 0;   // note length; microseconds per quarter for a tempo event
};

class CPosList1 : public CObject, public COwnedList<CPos1> {
  DECLARE_DYNCREATE(CPosList1)
};

}  // namespace zep::score
