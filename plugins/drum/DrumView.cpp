/*
 * Puts a drum kit's instrument list beside the hit grid and keeps the two on the same rows. The
 * view creates both panes and links them to each other, then turns notes into rows and back
 * through the instrument pane whenever it scrolls or moves the caret. Song notifications and block
 * changes reach the instrument pane from here. The corner box shows the current layout's number,
 * and its popup menu sends the layout commands back to the view, which passes them to the
 * instrument pane.
 */
#include "plugins/drum/DrumView.h"

#include <algorithm>

#include "framework/doc/ViewHints.h"
#include "framework/ui/EditorBars.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Menu.h"
#include "plugins/drum/DrumIds.h"
#include "plugins/piano/PianoIds.h"

using namespace zep::drum;
using zep::piano::ID_CURSOR_UP, zep::piano::ID_CURSOR_DOWN, zep::piano::ID_CURSOR_OCTAVE_UP, zep::piano::ID_CURSOR_OCTAVE_DOWN;

namespace {
constexpr int kInstWidth = 128, kBoxHeight = 18, kBoxWidth = 83;
constexpr COLORREF kLayoutText = RGB(0, 255, 213);
}  // namespace

// ---------------------------------------------------------------- the layout box

BEGIN_MESSAGE_MAP(CDrumLayoutBox, CChildHostWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CDrumLayoutBox::DrawBitmap(CDC* pDC, UINT id, int x, int y) {
  // A bitmap or memory DC that cannot be had leaves the target as it was. The old bitmap goes back
  // into the memory DC at the end, because a bitmap still selected into a DC cannot be deleted.
  CBitmap bitmap;
  if (!bitmap.LoadBitmap(id)) return;
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  CDC source;
  if (!source.CreateCompatibleDC(pDC)) return;
  CBitmap* old = source.SelectObject(&bitmap);
  pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &source, 0, 0, SRCCOPY);
  source.SelectObject(old);
}

void CDrumLayoutBox::OnPaint() {
  CPaintDC dc(this);
  DrawBackground(&dc);
  CRect client;
  GetClientRect(&client);
  // The box hangs from the bottom edge, so a taller corner only adds background above it. The
  // press handler computes the same top, and the two must agree for the button to be hit where it
  // is drawn.
  const int top = client.bottom - kBoxHeight;
  DrawBitmap(&dc, IDB_LAYOUT_BOX, 3, top);
  CFont font;
  CreateLocalizedFont(&font, 9, this, 400, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  CFont* old = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(kLayoutText);
  CString text;
  CDrumInstWnd* inst = m_view ? m_view->Instruments() : nullptr;
  // Layouts count from 0 inside and from 1 on screen; "Layout 0" appears only while there is no
  // instrument pane.
  text.Format("Layout %d", inst ? inst->CurrentLayout() + 1 : 0);
  CRect area(3, top, 69, client.bottom);
  dc.DrawText(text, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(old);
}

void CDrumLayoutBox::OnLButtonDown(UINT flags, CPoint point) {
  CRect client;
  GetClientRect(&client);
  const int top = client.bottom - kBoxHeight;
  // The button spans x 66 to 82, as PtInRect leaves out the right and bottom edges.
  if (CRect(66, top, kBoxWidth, client.bottom).PtInRect(point) && m_view) {
    // Any pending paint is carried out first; left for later, it would cover the button picture
    // drawn next. The inner block then gives the DC back before the menu starts its own message
    // loop.
    UpdateWindow();
    {
      CClientDC dc(this);
      DrawBitmap(&dc, IDB_LAYOUT_BUTTON, 66, top);
    }
    CMenu menu;
    if (menu.LoadMenu(IDR_LAYOUT_MENU)) {
      if (CMenu* popup = menu.GetSubMenu(0)) {
        CPoint at = point;
        ClientToScreen(&at);
        // The view owns the menu, so the chosen command arrives at its command ranges and not at
        // this box.
        popup->TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, m_view);
      }
      menu.DestroyMenu();
    }
    // Repaints the box without the button picture once the menu has closed.
    InvalidateRect(CRect(3, top, kBoxWidth, client.bottom));
  }
  Default();
}

// ---------------------------------------------------------------- the view

IMPLEMENT_DYNCREATE(CDrumView, CPianoView)

BEGIN_MESSAGE_MAP(CDrumView, CPianoView)
  ON_WM_SIZE()
  ON_COMMAND_RANGE(ID_SHOW_LAYOUT, ID_SHOW_LAYOUT + 3, &CDrumView::OnShowLayout)
  ON_COMMAND_RANGE(ID_ASSIGN_LAYOUT, ID_ASSIGN_LAYOUT + 3, &CDrumView::OnAssignLayout)
  ON_COMMAND_RANGE(ID_RESET_LAYOUT, ID_RESET_LAYOUT + 3, &CDrumView::OnResetLayout)
END_MESSAGE_MAP()

CDrumView::CDrumView() { m_initialPitch = 31; }
CDrumView::~CDrumView() = default;

LPCTSTR CDrumView::GetSettingsSection() const { return kSettingsSection; }

// Maps the four tool positions to the host's codes: position 3 gives 5, and an index outside 0 to
// 3 gives 0.
int CDrumView::HostToolCode(int index) const {
  static constexpr int kCodes[] = {0, 1, 2, 5};
  return index >= 0 && index < 4 ? kCodes[index] : 0;
}

BOOL CDrumView::CreatePanes() {
  // The three pane pointers must hold exactly these classes, since Grid(), Instruments() and
  // LayoutBox() cast them without a check.
  auto* box = new CDrumLayoutBox;
  m_pCornerWnd = box;
  box->m_view = this;
  if (!box->Create(this, CRect(0, 0, kInstWidth, 0), 1, WS_CHILD | WS_VISIBLE)) return FALSE;
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  auto* grid = new CDrumRollWnd(doc);
  m_pMainPane = grid;
  auto* inst = new CDrumInstWnd(doc);
  m_pLeftPane = inst;
  // The panes learn of each other before either window exists, so messages sent during creation
  // already find the partner.
  grid->m_inst = inst;
  inst->m_grid = grid;
  inst->m_drumGrid = grid;
  if (!grid->CreatePane(this, kInstWidth, 0, 100, 100, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL)) return FALSE;
  grid->SetZoom(12);
  if (!inst->CreatePane(this, 0, 0, kInstWidth, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL)) return FALSE;
  return CScrlPlugView::CreatePanes();
}

void CDrumView::OnInitialUpdate() {
  CPianoView::OnInitialUpdate();
  if (Instruments()) Instruments()->SendColours();
}

void CDrumView::OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) {
  // Only song notifications concern the drum panes.
  auto* message = dynamic_cast<CMPmsg*>(hintObject);
  if (!message) return;
  // Hints without a song message have returned above, so they reach neither this pane nor the base
  // class.
  if (Instruments()) Instruments()->TakeNotification(message->m_record);
  CPianoView::OnUpdate(sender, hint, hintObject);
}

int CDrumView::SetCurrentBlock(POSITION track, POSITION block) {
  // The base switches the block first; the kit is then read again for the new one, and the base's
  // channel is passed on.
  const int channel = CPianoView::SetCurrentBlock(track, block);
  if (Instruments()) Instruments()->RereadKit(track, block);
  return channel;
}

void CDrumView::ScrollToPitch(int pitch) {
  CDrumRollWnd* grid = Grid();
  CDrumInstWnd* inst = Instruments();
  if (!grid || !inst || !grid->GetSafeHwnd()) return;
  CRect client;
  grid->GetClientRect(&client);
  const int h = std::max(1, grid->GetRowHeight());
  // A row counts as visible from the one at the top edge, even if partly hidden, up to the last
  // whole one. Otherwise the row goes near the middle on a whole-row origin: with rows of 23, a
  // pane 230 high and row 31, the origin is 713 - 23 * 5 = 598, which puts row 26 at the top.
  const int r = inst->RowOfNote(pitch);
  if (client.Height() > 0 && r >= grid->m_originY / h && r < (grid->m_originY + client.Height()) / h) return;
  const int origin = std::max(0, r * h - h * ((client.Height() / 2) / h));
  grid->SetScrollOrigin(grid->m_originX, origin);
  SyncRowsToPane();
}

BOOL CDrumView::MoveCursor(UINT command) {
  int step = 0;
  switch (command) {
    case ID_CURSOR_UP: step = -1; break;
    case ID_CURSOR_DOWN: step = 1; break;
    case ID_CURSOR_OCTAVE_UP: step = -12; break;
    case ID_CURSOR_OCTAVE_DOWN: step = 12; break;
    default: return CPianoView::MoveCursor(command);
  }
  CDrumRollWnd* grid = Grid();
  CDrumInstWnd* inst = Instruments();
  if (!grid || !inst || !grid->IsCaretShown() || inst->RowCount() == 0) return FALSE;
  const int row = inst->RowOfNote(grid->m_caretPitch), last = inst->RowCount() - 1;
  // Only a caret already on the end row refuses to move. An octave step that overshoots stops at
  // the end: from row 5, twelve up gives -7, which is clamped to row 0.
  if ((step < 0 && row <= 0) || (step > 0 && row >= last)) return FALSE;
  const int note = inst->NoteOfRow(std::clamp(row + step, 0, last));
  // Scrolling comes before placing the caret, whose position on screen depends on the scroll
  // origin. The caret's time stays as it was.
  ScrollToPitch(note);
  grid->MoveCaretTime(grid->m_caretTime, note);
  grid->PlaceCaret();
  return TRUE;
}

void CDrumView::PlaceLayoutBox() {
  CDrumLayoutBox* box = LayoutBox();
  if (!box || !box->GetSafeHwnd() || !m_pLeftPane || !m_pLeftPane->GetSafeHwnd()) return;
  CRect corner;
  box->GetClientRect(&corner);
  // A corner at least 20 pixels high shows the box where it is. Below that, 22 pixels are taken
  // from the foot of the instrument column: a column 300 high keeps 278. A column of 22 or less is
  // left alone.
  if (corner.Height() >= kBoxHeight + 2) return;
  CRect left;
  m_pLeftPane->GetWindowRect(&left);
  ScreenToClient(&left);
  const int boxHeight = kBoxHeight + 4;
  if (left.Height() <= boxHeight) return;
  m_pLeftPane->MovePane(left.left, left.top, left.Width(), left.Height() - boxHeight, TRUE);
  box->MoveWindow(left.left, left.bottom - boxHeight, left.Width(), boxHeight, TRUE);
}

void CDrumView::OnSize(UINT type, int cx, int cy) {
  // The base lays the panes out first, because the box is fitted into the column that results.
  CScrlPlugView::OnSize(type, cx, cy);
  PlaceLayoutBox();
}

void CDrumView::OnShowLayout(UINT id) {
  if (Instruments()) Instruments()->ShowLayout(static_cast<int>(id - ID_SHOW_LAYOUT));
  if (LayoutBox()) LayoutBox()->Invalidate();
}

void CDrumView::OnAssignLayout(UINT id) {
  if (Instruments()) Instruments()->AssignLayout(static_cast<int>(id - ID_ASSIGN_LAYOUT));
}

void CDrumView::OnResetLayout(UINT id) {
  if (Instruments()) Instruments()->ResetLayout(static_cast<int>(id - ID_RESET_LAYOUT));
  if (LayoutBox()) LayoutBox()->Invalidate();
}
