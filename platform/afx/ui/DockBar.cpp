// CDockBar: the bar on one side of a frame that holds docked bars in rows.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;


// ---------------------------------------------------------------- CDockBar

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)
BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) { m_arrBars.Add(nullptr); }

// The dock bar keeps the alignment and border bits for itself and strips all CBRS_ bits from the
// style given to the window, where they would be read as window styles. The empty rectangle is
// enough because a later layout sizes the bar.
BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id) {
  m_dwStyle = style & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
  if (!CWnd::Create(nullptr, nullptr, style & ~CBRS_ALL, CRect(0, 0, 0, 0), parent, id)) return FALSE;
  m_pDockSite = static_cast<CFrameWnd*>(parent);
  if (parent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(parent)->AddControlBar(this);
  return TRUE;
}

// The array also holds null row separators, so its size is not the count: null, A, B, null, C,
// null has six entries but three bars.
int CDockBar::GetDockedCount() const {
  int n = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) if (m_arrBars[i]) ++n;
  return n;
}
// Hidden bars keep their place in the array, so this can be lower than GetDockedCount.
int CDockBar::GetDockedVisibleCount() const {
  int n = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (auto* b = static_cast<CControlBar*>(m_arrBars[i]); b && b->IsVisible()) ++n;
  return n;
}

// Takes the bar over as a child, then finds its place in the row array. Nothing here removes it
// from a dock bar that held it before; that has to happen first, or it would be listed twice.
void CDockBar::DockControlBar(CControlBar* bar, LPCRECT r) {
  bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  // A docked bar takes on this side's alignment. In a floating dock bar it keeps its own alignment
  // and gains CBRS_FLOATING.
  bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) |
                   (m_bFloating ? (bar->m_dwStyle & CBRS_ALIGN_ANY) | CBRS_FLOATING : (m_dwStyle & CBRS_ALIGN_ANY));
  bar->SetParent(this);
  bar->m_pDockBar = this;
  // Rows are runs between null entries; a rectangle picks the row it falls in and the place
  // in that row from its leading edge ("dock to the right of" another bar).
  INT_PTR insertAt = m_arrBars.GetSize();
  bool newRow = true;
  if (r && m_arrBars.GetSize() > 1) {
    CRect want(r);
    ScreenToClient(&want);
    int coord = horz ? want.top : want.left;
    int lead = horz ? want.left : want.top;
    INT_PTR rowStart = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
      auto* b = static_cast<CControlBar*>(m_arrBars[i]);
      if (b) continue;
      // A row ends at i; see whether coord falls within the row [rowStart, i).
      CRect rowRect(0, 0, 0, 0);
      // Stays false for a run without bars, such as the one before the leading null, so an empty
      // run is never chosen.
      bool any = false;
      for (INT_PTR k = rowStart; k < i; ++k) {
        auto* rb = static_cast<CControlBar*>(m_arrBars[k]);
        if (!rb) continue;
        CRect br;
        rb->GetWindowRect(&br);
        ScreenToClient(&br);
        rowRect = any ? (rowRect | br) : br;
        any = true;
      }
      // The far edge is exclusive: for a row from 0 to 26, a drop whose top is at 25 joins the
      // row, while 26 is left for the next one.
      if (any && coord >= (horz ? rowRect.top : rowRect.left) && coord < (horz ? rowRect.bottom : rowRect.right)) {
        // Index i is the separator, so inserting there puts the bar at the end of the row unless
        // the loop below finds an earlier place.
        insertAt = i;
        for (INT_PTR k = rowStart; k < i; ++k) {
          auto* rb = static_cast<CControlBar*>(m_arrBars[k]);
          if (!rb) continue;
          CRect br;
          rb->GetWindowRect(&br);
          ScreenToClient(&br);
          // The bar goes before the first one that starts beyond its leading edge: with bars at 0,
          // 100 and 200, a lead of 120 lands before the bar at 200.
          if (lead < (horz ? br.left : br.top)) { insertAt = k; break; }
        }
        newRow = false;
        break;
      }
      rowStart = i + 1;
    }
  }
  if (newRow) {
    // Without a separator in front, the bar would join the last row instead of starting its own. A
    // first bar turns the initial null into null, bar, null.
    if (m_arrBars.GetSize() == 0 || m_arrBars[m_arrBars.GetSize() - 1]) m_arrBars.Add(nullptr);
    m_arrBars.Add(bar);
    m_arrBars.Add(nullptr);
  } else {
    m_arrBars.InsertAt(insertAt, bar);
  }
  if (m_pDockSite && !m_bFloating) m_pDockSite->AddControlBar(bar);
  if (CFrameWnd* site = bar->GetDockingFrame()) site->AddControlBar(bar);
}

// Bars may outlive the dock bar, so their back pointers are cleared. One that already points to
// another dock bar is left alone.
CDockBar::~CDockBar() {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
    if (auto* bar = static_cast<CControlBar*>(m_arrBars[i]); bar && bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
}

// Pass a real bar, since null would match a row separator. Removing A from null, A, null, B, null
// leaves two nulls together, and dropping one gives null, B, null. Returns FALSE if the bar is not
// here.
BOOL CDockBar::RemoveControlBar(CControlBar* bar) {
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    if (m_arrBars[i] != bar) continue;
    m_arrBars.RemoveAt(i);
    // Collapse an empty row (two nulls in a row).
    if (i > 0 && i < m_arrBars.GetSize() && !m_arrBars[i] && !m_arrBars[i - 1]) m_arrBars.RemoveAt(i);
    bar->m_pDockBar = nullptr;
    return TRUE;
  }
  return FALSE;
}

CSize CDockBar::CalcFixedLayout(BOOL, BOOL) {
  bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  int total = 0, row = 0, along = 0, rowAlong = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* b = static_cast<CControlBar*>(m_arrBars[i]);
    if (!b) {
      total += row;
      along = std::max(along, rowAlong);
      row = rowAlong = 0;
      continue;
    }
    if (!b->IsVisible()) continue;
    CSize s = b->CalcFixedLayout(FALSE, horz);
    row = std::max(row, static_cast<int>(horz ? s.cy : s.cx));
    rowAlong += horz ? s.cx : s.cy;
  }
  // Counts a last row that no null closes; after a closing null both values are zero and add
  // nothing.
  total += row;
  along = std::max(along, rowAlong);
  // A docked bar asks for 32767 along its side, to be cut to the room there is. Rows 26 and 30
  // high give 32767 by 56; when floating, with rows 200 and 150 long, they give 200 by 56.
  return horz ? CSize(m_bFloating ? along : 32767, total) : CSize(total, 32767);
}

// Walks the rows as CalcFixedLayout does, and the two must stay in step or bars would fall outside
// the measured size. Docking and removing change just the array; windows move when this runs.
void CDockBar::LayoutBars() {
  bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || m_bFloating;
  int offset = 0, row = 0, pos = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
    auto* b = static_cast<CControlBar*>(m_arrBars[i]);
    if (!b) {
      offset += row;
      row = pos = 0;
      continue;
    }
    if (!b->IsVisible()) continue;
    CSize s = b->CalcFixedLayout(FALSE, horz);
    if (horz) b->MoveWindow(pos, offset, s.cx, s.cy);
    else b->MoveWindow(offset, pos, s.cx, s.cy);
    pos += horz ? s.cx : s.cy;
    row = std::max(row, static_cast<int>(horz ? s.cy : s.cx));
  }
}

void CDockBar::OnSize(UINT t, int cx, int cy) {
  CControlBar::OnSize(t, cx, cy);
  LayoutBars();
}

