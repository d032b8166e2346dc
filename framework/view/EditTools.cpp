/*
 * Turns a left press on the pane into one of the pane's operations. Apart from the brush, each
 * derived tool first calls PressHit, which drops the old band and tells what lies under the
 * cursor, and then acts on the hit or, on empty ground, deselects, tracks a band or passes the
 * click to the pane. Bands and drags run to their end inside the press handler, so a handler
 * returns only when the gesture is over. Hit records belong to the handler that asked for them.
 */
#include "framework/view/EditTools.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include "framework/ui/DetectDrag.h"
#include "framework/view/PaneTracker.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/Resource.h"

IMPLEMENT_DYNAMIC(CTool, CObject)
IMPLEMENT_DYNAMIC(CPenTool, CTool)
IMPLEMENT_DYNAMIC(CArrowTool, CTool)
IMPLEMENT_DYNAMIC(CEraserTool, CTool)
IMPLEMENT_DYNAMIC(CGlueTool, CTool)
IMPLEMENT_DYNAMIC(CScissorsTool, CTool)
IMPLEMENT_DYNAMIC(CBrushTool, CTool)

namespace {

// A tool's band: every tracked point goes to one of the pane's operations.
class CBandTracker : public CToolTracker {
 public:
  CBandTracker(CEventRollWnd* pane, const CRect& area, BYTE edges, std::function<void(int, int)> report)
      : CToolTracker(pane, area, edges, &AutoScroll, nullptr), m_report(std::move(report)) {}

 protected:
  void Report(int x, int y) override { m_report(x, y); }

 private:
  // The downcast holds because the constructor takes only a CEventRollWnd. The edges are handed
  // back unchanged, whatever the pane did with them.
  static int AutoScroll(CRollWnd* pane, BYTE edges) {
    static_cast<CEventRollWnd*>(pane)->OnAutoScroll(edges);
    return edges;
  }
  std::function<void(int, int)> m_report;
};

CRect ClientOf(CWnd* wnd) {
  CRect r(0, 0, 0, 0);
  if (wnd->GetSafeHwnd()) wnd->GetClientRect(&r);
  return r;
}

// A hit may exist without naming a part; such a hit is not empty ground, but a press on it neither
// clicks, selects, deletes nor cuts.
bool Hit(const CRollHit* hit) { return hit && (hit->flags & CRollHit::kPartMask); }

// Runs a band with the given edges, reporting each point; TRUE when the button was released.
BOOL RunBand(CEventRollWnd* pane, BYTE edges, std::function<void(int, int)> report) {
  CBandTracker tracker(pane, ClientOf(pane), edges, std::move(report));
  return tracker.TrackFrom(nullptr);
}

}  // namespace

// ---------------------------------------------------------------- CTool

CTool::CTool(CEventRollWnd* pane, UINT cursorId) : m_pane(pane), m_cursorId(cursorId) {}
CTool::CTool(CEventRollWnd* pane, LPCSTR systemCursor) : m_pane(pane), m_systemCursor(systemCursor) {}

void CTool::OnLButtonDown(UINT, int, int) { SetCursor(); }
void CTool::OnMouseMove(UINT, int, int) { SetCursor(); }

// The editor's own cursor wins over a system cursor, and that over the module resource, so
// m_cursorId matters only while the other two are null.
void CTool::SetCursor() {
  if (m_cursor) ::SetCursor(m_cursor);
  else if (m_systemCursor) ::SetCursor(::LoadCursor(nullptr, m_systemCursor));
  else ::SetCursor(::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(m_cursorId)));
}

// The caller owns the returned hit; null means empty ground.
CRollHit* CTool::PressHit(UINT flags, int x, int y) {
  m_pane->ClearRange();
  return m_pane->HitTest(flags | kHitPress, x, y);
}

void CTool::TrackBand() {
  CEventRollWnd* pane = m_pane;
  // OnRangeSelected runs before the band is cleared, since the pane still needs the rectangle
  // then. A cancelled band skips it and is only cleared.
  if (RunBand(pane, pane->GetTrackerEdges(), [pane](int x, int y) { pane->TrackRubberBand(x, y); }))
    pane->OnRangeSelected();
  pane->ClearRange();
}

BOOL CTool::StartDrag(CRollHit* hit) {
  COleDataSource* source = m_pane->CreateDragSource(hit);
  if (!source) return FALSE;
  // DoDragDrop returns only after the drop or the cancel, so the pane counts as the drag's source
  // for exactly that time.
  m_pane->SetDragSource(1);
  const DROPEFFECT effect = source->DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
  delete source;
  m_pane->SetDragSource(0);
  return effect != DROPEFFECT_NONE;
}

// ---------------------------------------------------------------- pen

void CPenTool::OnLButtonDown(UINT flags, int x, int y) {
  std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
  if (!hit) {
    m_pane->DeselectAll();
    m_pane->ClickEmpty(x, y);
    return;
  }
  SetCursorForHit(hit.get());
  if (hit->flags & CRollHit::kDraggable) {
    // A drag that no target took counts as a plain click, so the press still selects the event.
    if (!StartDrag(hit.get()) && (hit->flags & CRollHit::kSelectable)) m_pane->SelectEvent(&hit->id, flags);
  } else if (Hit(hit.get())) {
    if (!m_pane->ClickHit(hit.get()) && (hit->flags & CRollHit::kSelectable)) m_pane->SelectEvent(&hit->id, flags);
  }
}

void CPenTool::OnMouseMove(UINT flags, int x, int y) {
  std::unique_ptr<CRollHit> hit(m_pane->HitTest(flags, x, y));
  // The base SetCursor is called by its qualified name: the pen's override calls OnMouseMove, and
  // a virtual call from here would recurse without end.
  if (hit) SetCursorForHit(hit.get());
  else CTool::SetCursor();
}

void CPenTool::SetCursor() {
  CPoint p;
  ::GetCursorPos(&p);
  if (m_pane->GetSafeHwnd()) m_pane->ScreenToClient(&p);
  OnMouseMove(0, p.x, p.y);
}

void CPenTool::SetCursorForHit(CRollHit* hit) {
  if (hit->flags & (CRollHit::kLeftEdge | CRollHit::kRightEdge)) ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
  else if (hit->flags & CRollHit::kDraggable) ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  else CTool::SetCursor();
}

// ---------------------------------------------------------------- arrow

void CArrowTool::OnLButtonDown(UINT flags, int x, int y) {
  std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
  if (!hit) {
    TrackBand();
    return;
  }
  if (!Hit(hit.get())) return;
  int direction = 0;
  // Without a detected drag, StartDrag is not called at all. Either failure ends in selecting the
  // event; the direction is not used here.
  const BOOL dragged = TrackDrag(&direction) && StartDrag(hit.get());
  if (!dragged && (hit->flags & CRollHit::kSelectable)) m_pane->SelectEvent(&hit->id, flags);
}

BOOL CArrowTool::TrackDrag(int* direction) { return DetectDrag(m_pane, direction); }

// ---------------------------------------------------------------- eraser, glue, scissors, brush

void CEraserTool::OnLButtonDown(UINT flags, int x, int y) {
  std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
  if (hit) {
    // What goes is the pane's current selection, not the hit's own event id.
    if (Hit(hit.get())) m_pane->DeleteSelection();
    return;
  }
  m_pane->DeselectAll();
  TrackBand();
}

void CGlueTool::OnLButtonDown(UINT flags, int x, int y) { Press(flags, x, y); }

int CGlueTool::Press(UINT flags, int x, int y) {
  // MK_CONTROL is added for the hit test only, so the pane sees the press as one with Ctrl held.
  std::unique_ptr<CRollHit> hit(PressHit(flags | MK_CONTROL, x, y));
  if (!hit) {
    m_pane->DeselectAll();
    TrackBand();
  }
  hit.reset();
  // The join runs after a hit and equally after a band, even a cancelled one.
  return m_join ? (m_pane->*m_join)() : 0;
}

void CScissorsTool::OnLButtonDown(UINT flags, int x, int y) {
  std::unique_ptr<CRollHit> hit(PressHit(flags, x, y));
  if (hit) {
    if (Hit(hit.get()) && m_cut) (m_pane->*m_cut)(x, y);
    return;
  }
  m_pane->DeselectAll();
  TrackBand();
}

// The stroke paints; its band is never drawn, so its end selects nothing.
void CBrushTool::OnLButtonDown(UINT, int, int) {
  CEventRollWnd* pane = m_pane;
  pane->ClearRange();
  if (m_phase) (pane->*m_phase)(1);
  // The lambda holds its own copies of the pane and the operation, so it does not depend on the
  // tool during the stroke.
  const PaintOp paint = m_paint;
  // Only the left and right edges are given, so a stroke can scroll the pane sideways but not up
  // or down. The result is ignored: phase 2 follows a cancelled stroke too, which keeps the phases
  // paired.
  RunBand(pane, CPaneTracker::kLeft | CPaneTracker::kRight, [pane, paint](int x, int y) {
    if (paint) (pane->*paint)(x, y);
  });
  pane->ClearRange();
  if (m_phase) (pane->*m_phase)(2);
}
