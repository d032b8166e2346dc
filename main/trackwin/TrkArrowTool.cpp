/*
 * Decides what a left press in the block area becomes. A press on nothing starts a band, one on an
 * edge goes to ClickHit, and one on another part of a block tries a drag before it falls back to
 * selecting.
 */
#include "main/trackwin/TrkArrowTool.h"

#include <memory>

IMPLEMENT_DYNAMIC(CTrkArrowTool, CArrowTool)

namespace {
constexpr DWORD kEdges = CRollHit::kLeftEdge | CRollHit::kRightEdge;
}  // namespace

void CTrkArrowTool::SetCursorForHit(const CRollHit* hit) {
  if (hit && (hit->flags & kEdges)) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
  else CTool::SetCursor();
}

void CTrkArrowTool::OnMouseMove(UINT flags, int x, int y) {
  std::unique_ptr<CRollHit> hit(m_pane->HitTest(flags, x, y));
  SetCursorForHit(hit.get());
}

// Replays a mouse move at the pointer's present position, so the cursor suits what lies beneath it
// without waiting for a real move.
void CTrkArrowTool::SetCursor() {
  CPoint p;
  ::GetCursorPos(&p);
  if (m_pane->GetSafeHwnd()) m_pane->ScreenToClient(&p);
  OnMouseMove(0, p.x, p.y);
}

void CTrkArrowTool::OnLButtonDown(UINT flags, int x, int y) {
  m_pane->ClearDragFeedback();
  std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
  if (!hit) {
    TrackBand();
    return;
  }
  SetCursorForHit(hit.get());
  if (hit->flags & kEdges) {
    if (!m_pane->ClickHit(hit.get()) && (hit->flags & CRollHit::kSelectable)) m_pane->SelectEvent(&hit->id, flags);
    return;
  }
  if (!(hit->flags & CRollHit::kPartMask)) return;
  int direction = 0;
  // A press that never becomes a drag, or whose drag does not start, goes on to select.
  if (TrackDrag(&direction) && StartDrag(hit.get())) return;
  if (hit->flags & CRollHit::kSelectable) m_pane->SelectEvent(&hit->id, flags);
}
