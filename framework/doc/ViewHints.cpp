/*
 * Builds the hints and drops from a queue those that concern a given object, comparing handles
 * only.
 */
#include "framework/doc/ViewHints.h"

IMPLEMENT_DYNAMIC(CMPmsg, CObject)
IMPLEMENT_DYNAMIC(CNotifyObj, CObject)
IMPLEMENT_DYNAMIC(CSelectNotifyObj, CNotifyObj)

CNotifyObj::CNotifyObj(int kind, const MPOBJECTID* ids, int value)
    : m_kind(kind), m_value(value), m_ids(ids ? *ids : MPOBJECTID{nullptr, nullptr, nullptr}) {}

CSelectNotifyObj::CSelectNotifyObj(int kind, const MPOBJECTID* ids, int value, int first, int second, int third,
                                   int fourth)
    : CNotifyObj(kind, ids, value), m_range{first, second, third, fourth} {}

void CNotifyObjList::RemoveMatching(int level, const MPOBJECTID* ids) {
  if (IsEmpty() || !ids || level < 1 || level > 3) return;
  for (POSITION p = GetHeadPosition(); p;) {
    // GetNext moves p on before the entry at here is removed, so the walk survives the removal.
    POSITION here = p;
    CNotifyObj* hint = GetNext(p);
    // Level 2 ignores the event handle, so it also takes hints for events inside the block.
    bool match = hint->m_ids.track == ids->track && (level < 2 || hint->m_ids.block == ids->block) &&
                 (level < 3 || hint->m_ids.event == ids->event);
    if (match) RemoveAt(here);
  }
}
