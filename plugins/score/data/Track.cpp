/*
 * Keeps a track's two number lists sorted by the start time of the groups they name, looked up
 * through the owning document, and stores both ahead of the staff settings.
 */
#include "plugins/score/data/Track.h"

#include "plugins/score/data/ScoreDoc.h"

namespace zep::score {

void CTrack::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    Store(ar, m_items.Values(), m_marks.Values());
    return;
  }
  m_items.Serialize(ar);
  m_marks.Serialize(ar);
  m_staff.Serialize(ar);
}

void CTrack::Store(CArchive& ar, const std::vector<LONG>& items, const std::vector<LONG>& marks) {
  CArtNumberList::Store(ar, items);
  CArtNumberList::Store(ar, marks);
  m_staff.Serialize(ar);
}

int CTrack::Add(CArtNumberList& list, LONG art, LONG groupTime) {
  if (art < 0) return 0;
  POSITION pos = list.GetTailPosition();
  while (pos) {
    const POSITION here = pos;
    const CArt* group = m_pOwner->FindArt(list.GetPrev(pos));
    // A number whose group is not found counts as -1, so the walk stops there for times from 0 up.
    // With times 0, 480, 960, a new 480 goes after the old one.
    if ((group ? group->m_groupTime : -1) <= groupTime) {
      list.InsertAfter(here, art);
      return 1;
    }
  }
  list.AddHead(art);
  return 1;
}

int CTrack::Remove(CArtNumberList& list, LONG art) {
  const POSITION pos = list.Find(art);
  if (!pos) return 0;
  list.RemoveAt(pos);
  return 1;
}

}  // namespace zep::score
