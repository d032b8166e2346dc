// The hints the staff document hands its views for score-data changes, and the notify objects
// the staff window queues until it rebuilds, with the two rules that keep the queue's object
// addresses true when the song deletes or moves what they name.
#pragma once

#include "framework/doc/Lists.h"
#include "framework/doc/ViewHints.h"
#include "interfaces/ScoreData.h"

// A message of the score data's first stream, in the shape of a host notification.
class CStaffMPmsg : public CMPmsg {
  DECLARE_DYNAMIC(CStaffMPmsg)
 public:
  explicit CStaffMPmsg(const tagMPNOTIFY& record) : CMPmsg(record) {}
};

// A message of the second stream: the notification part is empty (its kind the null GUID).
class CStaffMPmsg2 : public CMPmsg {
  DECLARE_DYNAMIC(CStaffMPmsg2)
 public:
  CStaffMPmsg2(const tagMPNOTIFY& record, const ScoreEventRecord2& second) : CMPmsg(record), m_second(second) {}
  ScoreEventRecord2 m_second;
};

// The score data's first-stream record read field by field into a notification: the art
// numbers stand where the event handles do.
tagMPNOTIFY ScoreRecordToNotify(const ScoreEventRecord& r);

class CNotifyObjScr : public CObject {
  DECLARE_DYNAMIC(CNotifyObjScr)
 public:
  CNotifyObjScr() = default;
  CNotifyObjScr(const GUID& kind, const tagMPNOTIFY& body, DWORD extra) : m_extra(extra), m_body(body), m_kind(kind) {}

  DWORD m_extra = 0;
  // m_body.code carries the change flags the queue rules read.
  tagMPNOTIFY m_body{};
  GUID m_kind{};
};

class CNotifyObjScr2 : public CNotifyObjScr {
  DECLARE_DYNAMIC(CNotifyObjScr2)
 public:
  CNotifyObjScr2(const GUID& kind, const ScoreEventRecord2& record, DWORD extra)
      : CNotifyObjScr(kind, tagMPNOTIFY{}, extra), m_record(record) {}
  ScoreEventRecord2 m_record;
};

// The staff window's pending queue; it owns its entries.
class CNotifyObjScrList : public COwnedObList {
 public:
  CNotifyObjScrList() : COwnedObList(10) {}
  CNotifyObjScr* GetNext(POSITION& pos) const { return static_cast<CNotifyObjScr*>(COwnedObList::GetNext(pos)); }
  // A track (level 1), block (2) or event (3) at `deleted` went: entries naming it are marked
  // stale or dropped. TRUE when one was.
  BOOL DropObject(int level, const MPOBJECTID& deleted);
  // The host moved an object from record.first to record.second: entries naming the old
  // address take the new one. TRUE when one did.
  BOOL ReaddressObject(int level, const tagMPNOTIFY& record);
};
