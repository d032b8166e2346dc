/*
 * Puts a header window and a lane window side by side in one row, and turns a kind number into the
 * lane object that shows it. Create makes the header object, then the lane through SetLaneKind,
 * then the header's window; a later change of kind runs through SetLaneKind alone. The slot owns
 * both objects, and m_row holds the rectangle they share.
 */
#include "plugins/controllane/LaneSlot.h"

#include <new>

#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneHeader.h"
#include "plugins/controllane/LaneWnd.h"

using namespace ctrllane;

CLaneSlot::~CLaneSlot() {
  if (m_header) {
    if (m_header->GetSafeHwnd()) m_header->DestroyWindow();
    delete m_header;
    m_header = nullptr;
  }
  DestroyLane();
}

BOOL CLaneSlot::Create(CCtrlVw* view, CCtrlDoc* doc, int headerWidth, int rowWidth, int top, int height, int kind) {
  m_header = new (std::nothrow) CLaneHeader;
  if (!m_header) return FALSE;
  m_row = CRect(0, top, rowWidth, top + height);
  // The header object exists before its window, so SetLaneKind can hand it to the lane while it
  // skips UpdateRanges. A failure here leaves m_header set, and the destructor frees it.
  if (!SetLaneKind(view, doc, kind, CRect(headerWidth, top, rowWidth, top + height))) return FALSE;
  if (!m_header->Create(view, this, headerWidth, height, kind)) return FALSE;
  m_header->MoveWindow(0, top, headerWidth, height, TRUE);
  return TRUE;
}

CLaneWnd* CLaneSlot::CreateLane(int kind, CCtrlDoc* doc, const CLaneHeader* header) {
  CLaneWnd* lane = nullptr;
  LaneParamDef def;
  // Controller kinds are one-based: kind 1 stands for controller 0 and kind 128 for controller
  // 127.
  if (kind >= 1 && kind <= 128) {
    lane = kind == kKindPan ? static_cast<CLaneWnd*>(new (std::nothrow) CPanLane(doc))
                            : new (std::nothrow) CCtrlLane(doc, static_cast<BYTE>(kind - 1));
  } else if (kind >= kKindRpnFirst && kind <= kKindRpnLast) {
    if (!header || !header->GetRpnDefinition(kind - kKindRpnFirst, &def)) return nullptr;
    lane = new (std::nothrow) CRpnLane(doc, def);
  } else if (kind >= kKindNrpnFirst && kind <= kKindNrpnLast) {
    if (!header || !header->GetNrpnDefinition(kind - kKindNrpnFirst, &def)) return nullptr;
    lane = new (std::nothrow) CNrpnLane(doc, def);
  } else {
    switch (kind) {
      case kKindVelocity: lane = new (std::nothrow) CVeloLane(doc); break;
      case kKindPitchBend: lane = new (std::nothrow) CPitchBendLane(doc); break;
      case kKindChannelPressure: lane = new (std::nothrow) CChAfterTouchLane(doc); break;
      case kKindPolyPressure: lane = new (std::nothrow) CPolyAfterTouchLane(doc); break;
      case kKindMasterVolume: lane = new (std::nothrow) CMasterVolumeLane(doc); break;
      case kKindTempo: lane = new (std::nothrow) CTempoLane(doc); break;
      default: lane = CreateEventLane(kind, doc); break;
    }
  }
  if (!lane) return nullptr;
  lane->m_header = const_cast<CLaneHeader*>(header);
  if (doc) lane->SetSourceBlock(doc->m_posCurTrack, doc->m_posCurBlock);
  return lane;
}

BOOL CLaneSlot::SetLaneKind(CCtrlVw* view, CCtrlDoc* doc, int kind, const CRect& laneRect) {
  // The new lane is made before the old one goes, so a kind that cannot be made leaves the row as
  // it was. A failure after this point, in creating the window, leaves the row without a lane.
  CLaneWnd* lane = CreateLane(kind, doc, m_header);
  if (!lane) return FALSE;
  DestroyLane();
  m_lane = lane;
  lane->m_view = view;
  if (!lane->CreateLane(view, m_header, laneRect, static_cast<UINT>(kind))) {
    DestroyLane();
    return FALSE;
  }
  lane->SelectTool(view ? view->m_tool : 0);
  lane->m_fixedHeight = laneRect.Height();
  if (m_header && m_header->GetSafeHwnd()) m_header->UpdateRanges();
  return TRUE;
}

void CLaneSlot::DestroyLane() {
  if (!m_lane) return;
  // The view is told first, while the pane is still whole; the window and then the object follow.
  if (m_lane->m_view) m_lane->m_view->DetachPane(m_lane);
  if (m_lane->GetSafeHwnd()) m_lane->DestroyWindow();
  delete m_lane;
  m_lane = nullptr;
}

int CLaneSlot::GetLaneHeight() const {
  if (!m_lane || !m_lane->GetSafeHwnd()) return 0;
  CRect r;
  m_lane->GetClientRect(&r);
  return r.Height();
}

BOOL CLaneSlot::GetLaneRect(RECT* out) const {
  if (!m_lane) return FALSE;
  *out = m_row;
  out->left = 0;
  return TRUE;
}

// The header keeps its width and the lane takes the rest: with a header 120 wide, a row from 0 to
// 800 gives the lane 680 at x 120. Without a header window w stays 0 and the lane fills the row.
void CLaneSlot::MoveSlot(const CRect& row) {
  m_row = row;
  int w = 0;
  if (m_header && m_header->GetSafeHwnd()) {
    CRect r;
    m_header->GetClientRect(&r);
    w = r.Width();
    m_header->MoveWindow(row.left, row.top, w - row.left, row.Height(), TRUE);
  }
  if (m_lane && m_lane->GetSafeHwnd()) {
    m_lane->MovePane(w, row.top, row.right - w, row.Height(), TRUE);
    m_lane->Invalidate(TRUE);
    m_lane->m_fixedHeight = row.Height();
  }
}

void CLaneSlot::SetHeaderWidth(int x, const CRect& row) {
  m_row = row;
  if (m_header && m_header->GetSafeHwnd()) m_header->MoveWindow(0, row.top, x, row.Height(), TRUE);
  if (m_lane && m_lane->GetSafeHwnd()) m_lane->MovePane(x, row.top, row.right - x, row.Height(), TRUE);
}
