/*
 * Keeps a block's events in ascending time. InsertSorted places by time and ShiftTimes moves all
 * events alike, while the description and end-time calls look at the head or tail alone and so
 * rely on that order.
 */
#include "plugins/score/data/RealBlk.h"

namespace zep::score {

IMPLEMENT_SERIAL(CRealBlk, CObject, VERSIONABLE_SCHEMA | 2)

// CRealBlk::Serialize lies beside the event's own steps (Evnt.cpp).

int CRealBlk::NewEvnt(CEvnt** out) {
  *out = new (std::nothrow) CEvnt;
  return *out ? 1 : 0;
}

int CRealBlk::InsertSorted(LONG time, CEvnt* event) {
  // The search runs from the tail, so an event goes behind those of equal time. m_list is called
  // directly because the base's inserting methods delete the entry on failure.
  POSITION pos = m_list.GetTailPosition();
  while (pos && m_list.GetAt(pos)->m_time > time) m_list.GetPrev(pos);
  try {
    if (pos)
      m_list.InsertAfter(pos, event);
    else
      m_list.AddHead(event);
  } catch (const std::bad_alloc&) {
    return 0;
  } catch (CMemoryException* e) {
    e->Delete();
    return 0;
  }
  return 1;
}

int CRealBlk::ShiftTimes(LONG delta) {
  for (POSITION pos = m_list.GetHeadPosition(); pos;) {
    CEvnt* ev = m_list.GetNext(pos);
    if (!ev) return 0;
    // Summed in 64 bits so that it cannot wrap before the test: with delta -20, times 5 and 50
    // become 0 and 30.
    const int64_t t = int64_t{ev->m_time} + delta;
    ev->m_time = t < 0 ? 0 : static_cast<LONG>(t);
  }
  return 1;
}

POSITION CRealBlk::GetFirstDesc(tagEVNTDESC* out) const {
  const POSITION pos = m_list.GetHeadPosition();
  if (pos) m_list.GetAt(pos)->GetDesc(out);
  return pos;
}

POSITION CRealBlk::GetLastDesc(tagEVNTDESC* out) const {
  const POSITION pos = m_list.GetTailPosition();
  if (pos) m_list.GetAt(pos)->GetDesc(out);
  return pos;
}

LONG CRealBlk::GetEndTime() const {
  const CEvnt* tail = GetTail();
  return tail ? static_cast<LONG>(tail->m_time + static_cast<LONG>(tail->m_length)) : 0;
}

}  // namespace zep::score
