// A score track: the notation of one host track, its groups' art numbers in two lists
// ordered by group time (notes and grace notes; marks) and its staff settings.
#pragma once

#include <list>

#include "interfaces/MPTypes.h"
#include "plugins/score/data/StaffInfo.h"

class CScoreDoc;

namespace zep::score {

class CTrack {
 public:
  CTrack(CScoreDoc* owner, POSITION hostTrack) : m_pOwner(owner), m_hostTrack(hostTrack) {}

  CScoreDoc* Owner() const { return m_pOwner; }
  POSITION HostTrack() const { return m_hostTrack; }

  std::list<LONG> m_items;
  std::list<LONG> m_marks;
  CStaffInfo m_staff;

 private:
  CScoreDoc* m_pOwner;
  POSITION m_hostTrack;
};

}  // namespace zep::score
