// "Score Articulation": one notation symbol's setup confirmed in a read session, then its
// group replaced by a regenerated successor inside one undoable host edit.
#include <string>

#include "platform/win32/CodePage.h"
#include "plugins/score/data/ArtSettings.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/Track.h"

using namespace zep::score;

namespace {

constexpr UINT kIdsScoreArticulation = 31771;

std::u16string EditName() {
  CString name;
  if (!name.LoadString(kIdsScoreArticulation)) name = "Score Articulation";
  return zep::ToUtf16(static_cast<const char*>(name));
}

}  // namespace

int CScoreDoc::RunArticulation(const ArtRequest& request) {
  CString params, technique;
  {
    CHostAccess access(this);
    if (!access.IsOpen()) return 1;
    if (!m_makeArtSettings(m_nTicksPerQuarter)->Generate(request, &params, &technique, this)) return 1;
  }
  const std::u16string name = EditName();
  if (!BeginHostEdit(reinterpret_cast<const WCHAR*>(name.c_str()))) return 1;
  ApplyArticulation(request, params, technique);
  EndHostEdit(FALSE);
  return 1;
}

int CScoreDoc::ApplyArticulation(const ArtRequest& request, const CString& params, const CString& technique) {
  CArt* old = FindArt(request.art);
  CTrack* track = FindTrack(request.track);
  if (!old || !track) return 0;
  // A failed generation gives back the successor's number and leaves the document as clean
  // as it was.
  const LONG nextArt = m_nNextArt;
  const BOOL modified = IsModified();
  CArt* successor = NewArt(request.track, request.block);
  if (!successor) return 0;
  // The successor is generated before the old group is touched: when that fails, the old
  // group and its events stay and nothing is announced.
  const CScoreItem* first = old->m_objects.GetHead();
  bool ok = CopyGroup(old, successor) != 0;
  if (ok) {
    successor->m_groupTime = old->m_groupTime + (first ? first->m_timeOffset : 0);
    ok = m_makeArtSettings(m_nTicksPerQuarter)->Apply(successor, request, params, technique, this) != 0;
  }
  if (!ok) {
    const LONG number = successor->m_art;
    delete m_mapArt.RemoveKey(number);
    if (m_nNextArt != nextArt)
      m_nNextArt = nextArt;
    else
      m_freeArt.AddHead(number);
    SetModifiedFlag(modified);
    return 0;
  }
  old->m_live = 0;
  DetachGroup(request.track, old);
  const BOOL mark = successor->IsMarkGroup();
  if (mark) {
    track->AddMark(successor->m_art, successor->m_groupTime);
    track->RemoveMark(old->m_art);
  } else {
    track->AddItem(successor->m_art, successor->m_groupTime);
    track->RemoveItem(old->m_art);
  }
  return WriteGroup(request.track, request.block, successor);
}
