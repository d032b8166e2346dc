// A score track: the notation of one host track, its groups' art numbers in two lists
// ordered by group time (notes and grace notes; marks) and its staff settings.
#pragma once

#include <vector>

#include "interfaces/MPTypes.h"
#include "plugins/score/data/Art.h"
#include "plugins/score/data/StaffInfo.h"

class CScoreDoc;

namespace zep::score {

class CTrack {
 public:
  CTrack(CScoreDoc* owner, POSITION hostTrack) : m_pOwner(owner), m_hostTrack(hostTrack) {}

  CScoreDoc* Owner() const { return m_pOwner; }
  POSITION HostTrack() const { return m_hostTrack; }
  void SetHostTrack(POSITION track) { m_hostTrack = track; }
  // Item list, mark list, staff settings.
  void Serialize(CArchive& ar);
  // Stores the track as Serialize does, with its lists' numbers gathered before.
  void Store(CArchive& ar, const std::vector<LONG>& items, const std::vector<LONG>& marks);

  // Ordered by group time, equal times in insertion order; 0 for a negative number.
  int AddItem(LONG art, LONG groupTime) { return Add(m_items, art, groupTime); }
  int AddMark(LONG art, LONG groupTime) { return Add(m_marks, art, groupTime); }
  int RemoveItem(LONG art) { return Remove(m_items, art); }
  int RemoveMark(LONG art) { return Remove(m_marks, art); }
  BOOL HasItem(LONG art) const { return m_items.Find(art) ? TRUE : FALSE; }
  BOOL HasMark(LONG art) const { return m_marks.Find(art) ? TRUE : FALSE; }
  // The number at the position, the position moved on; -1 at the end.
  static LONG GetNextNumber(const CArtNumberList& list, POSITION& pos) { return pos ? list.GetNext(pos) : -1; }

  CArtNumberList m_items;
  CArtNumberList m_marks;
  CStaffInfo m_staff;

 private:
  int Add(CArtNumberList& list, LONG art, LONG groupTime);
  static int Remove(CArtNumberList& list, LONG art);
  CScoreDoc* m_pOwner;
  POSITION m_hostTrack;
};

}  // namespace zep::score
