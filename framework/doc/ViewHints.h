// Hints an editor's document hands its views through UpdateAllViews: a whole host
// notification (CMPmsg), or a change to one object or to the selection that the panes queue
// (CNotifyObj, CSelectNotifyObj, CNotifyObjList).
#pragma once

#include "framework/doc/Lists.h"
#include "platform/afx/Object.h"

// A notification kind that stays between a document and its own views; the value field holds
// the low 8 bits of the document's code.
DEFINE_GUID(MPNOTIFY_VIEWCODE, 0x260C6FF9, 0xCB48, 0x46D3, 0x88, 0x03, 0xCC, 0x79, 0xC6, 0xBE, 0x30, 0xEC);

class CMPmsg : public CObject {
  DECLARE_DYNAMIC(CMPmsg)
 public:
  explicit CMPmsg(const tagMPNOTIFY& record) : m_record(record) {}
  tagMPNOTIFY m_record;
};

// Kinds of CNotifyObj.
inline constexpr int NOTIFYOBJ_CHANGED = 1, NOTIFYOBJ_SELECTION = 2;

class CNotifyObj : public CObject {
  DECLARE_DYNAMIC(CNotifyObj)
 public:
  CNotifyObj(int kind, const MPOBJECTID* ids, int value);
  int m_kind;
  int m_value;
  MPOBJECTID m_ids;  // handles the hint does not need are null
};

// A selection change with the bounds of its range (-1 in all four when the editor gives none).
class CSelectNotifyObj : public CNotifyObj {
  DECLARE_DYNAMIC(CSelectNotifyObj)
 public:
  CSelectNotifyObj(int kind, const MPOBJECTID* ids, int value, int first, int second, int third, int fourth);
  int m_range[4];
};

// Queued hints, owned by the list.
class CNotifyObjList : public COwnedObList {
 public:
  CNotifyObjList() : COwnedObList(10) {}
  CNotifyObj* GetNext(POSITION& pos) const { return static_cast<CNotifyObj*>(COwnedObList::GetNext(pos)); }
  // Removes every hint of the object or of something inside it: level 1 the track's, level 2
  // the block's, level 3 the event's. Any other level removes nothing.
  void RemoveMatching(int level, const MPOBJECTID* ids);
};
