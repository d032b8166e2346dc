/*
 * Turns score records into notifications and keeps queued ones true to the song. Each rule walks
 * the whole queue, skips the exempt entries, and uses the change flags in the body's code to
 * decide which of the entry's two addresses counts. A deletion then marks or removes the entry,
 * and a move overwrites the matching address. Both report whether they touched anything.
 */
#include "plugins/staff/plugin/StaffMessages.h"

#include "interfaces/MPGuids.h"

IMPLEMENT_DYNAMIC(CStaffMPmsg, CMPmsg)
IMPLEMENT_DYNAMIC(CStaffMPmsg2, CMPmsg)
IMPLEMENT_DYNAMIC(CNotifyObjScr, CObject)
IMPLEMENT_DYNAMIC(CNotifyObjScr2, CNotifyObjScr)

tagMPNOTIFY ScoreRecordToNotify(const ScoreEventRecord& r) {
  tagMPNOTIFY n{};
  n.kind = r.kind;
  n.time = r.time;
  n.reserved[0] = r.reserved[0];
  n.reserved[1] = r.reserved[1];
  n.format = r.format;
  n.code = r.code;
  n.value = r.listFlag;
  n.level = r.level;
  // The art values are numbers carried in a handle's type, so they can be compared but must not be
  // followed as positions.
  n.first = {r.track, r.block, reinterpret_cast<POSITION>(r.art)};
  n.second = {r.newTrack, r.newBlock, reinterpret_cast<POSITION>(r.newArt)};
  return n;
}

namespace {

// Flags of a queued entry's body.
constexpr DWORD kStale = 0x40000, kMoved = 0x20000, kBlockSecond = 0x80000, kEventSecond = 0x280002,
                kEventFirst = 0x18000, kTrackSecond = 0x80100, kTrackFirst = 0x10001;

// A block or event matches only together with its parents, so equal block handles under different
// tracks stay distinct.
bool SameTrack(const MPOBJECTID& a, const MPOBJECTID& b) { return a.track == b.track; }
bool SameBlock(const MPOBJECTID& a, const MPOBJECTID& b) { return SameTrack(a, b) && a.block == b.block; }
bool SameEvent(const MPOBJECTID& a, const MPOBJECTID& b) { return SameBlock(a, b) && a.event == b.event; }

// Entries the rules pass over: second-stream entries and zoom requests name no song object.
bool Exempt(const CNotifyObjScr* e) { return e->IsKindOf(RUNTIME_CLASS(CNotifyObjScr2)) || e->m_kind == MPNOTIFY_ZOOM; }

}  // namespace

BOOL CNotifyObjScrList::DropObject(int level, const MPOBJECTID& d) {
  BOOL changed = FALSE;
  for (POSITION pos = GetHeadPosition(); pos;) {
    // GetNext moves pos on before the entry is judged, so removing the entry at here leaves the
    // walk intact.
    const POSITION here = pos;
    CNotifyObjScr* e = GetNext(pos);
    if (Exempt(e)) continue;
    DWORD& f = e->m_body.code;
    const MPOBJECTID &a1 = e->m_body.first, &a2 = e->m_body.second;
    enum { kKeep, kMark, kDrop } act = kKeep;
    // A deleted track is matched on the second address whatever the flags say, and its entries are
    // marked, not removed.
    if (level == MPLEVEL_TRACK) {
      if (SameTrack(a2, d)) act = kMark;
    } else if (level == MPLEVEL_BLOCK) {
      if (f & kMoved) {
        if (SameBlock(a2, d)) act = kDrop;
      } else if ((f & kBlockSecond) && SameBlock(a2, d)) {
        act = kMark;
      }
    } else if (level == MPLEVEL_EVENT) {
      if (f & kMoved) {
        if (SameEvent(a2, d)) act = kDrop;
      } else if (f & kEventSecond) {
        if (SameEvent(a2, d)) act = kMark;
      } else if ((f & kEventFirst) && SameEvent(a1, d)) {
        act = kDrop;
      }
    }
    // Marking replaces all the flags. The stale bit is in none of the other masks, so block and
    // event deletions and later moves pass the entry over.
    if (act == kMark) f = kStale;
    if (act == kDrop) RemoveAt(here);
    if (act != kKeep) changed = TRUE;
  }
  return changed;
}

BOOL CNotifyObjScrList::ReaddressObject(int level, const tagMPNOTIFY& record) {
  const MPOBJECTID &o = record.first, &n = record.second;
  BOOL changed = FALSE;
  for (POSITION pos = GetHeadPosition(); pos;) {
    CNotifyObjScr* e = GetNext(pos);
    if (Exempt(e)) continue;
    const DWORD f = e->m_body.code;
    MPOBJECTID &a1 = e->m_body.first, &a2 = e->m_body.second;
    MPOBJECTID* target = nullptr;
    if (level == MPLEVEL_TRACK) {
      // The masks hold several bits and one in common is enough. When this test passes, only the
      // second address is looked at, even if it does not match.
      if (f & (kMoved | kTrackSecond)) {
        if (SameTrack(a2, o)) target = &a2;
      } else if ((f & kTrackFirst) && SameTrack(a1, o)) {
        target = &a1;
      }
    } else if (level == MPLEVEL_BLOCK) {
      if ((f & (kMoved | kBlockSecond)) && SameBlock(a2, o)) target = &a2;
    } else if (level == MPLEVEL_EVENT) {
      if (f & (kMoved | kEventSecond)) {
        if (SameEvent(a2, o)) target = &a2;
      } else if ((f & kEventFirst) && SameEvent(a1, o)) {
        target = &a1;
      }
    }
    // The whole address is replaced, including the parts below the level that was compared.
    if (target) {
      *target = n;
      changed = TRUE;
    }
  }
  return changed;
}
