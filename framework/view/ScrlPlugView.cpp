/*
 * Lays out an editor's panes and scrolls them together: the main pane, an optional left pane and
 * corner window, the cond-track pane above and, through the parent splitter, the control section
 * below. Input from bars, wheel or messages becomes a pixel shift for the panes, while the bars
 * count in scroll units. The main pane's scroll origin is the reference from which bar positions
 * are corrected. CreatePanes here does not make the main pane, yet OnCreate fails without one, so
 * a derived class has to supply it. SetCurrentBlock sets the document's current block, which
 * HasSelection later reads.
 */
#include "framework/view/ScrlPlugView.h"

#include <algorithm>

#include "framework/doc/PlugDoc.h"
#include "framework/doc/ViewHints.h"
#include "framework/plugins/PlugPropPage.h"
#include "framework/ui/ChildHostWnd.h"
#include "framework/ui/TrackTreeDlg.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"

IMPLEMENT_DYNCREATE(CScrlPlugView, CView)

BEGIN_MESSAGE_MAP(CScrlPlugView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_VIEW_PLAYPOSITION, &CScrlPlugView::OnPlayPosition)
  ON_MESSAGE(WM_VIEW_SYNCSCROLL, &CScrlPlugView::OnSyncScroll)
  ON_MESSAGE(WM_VIEW_INVALIDATERANGE, &CScrlPlugView::OnSyncRange)
  ON_MESSAGE(WM_VIEW_TIMETOX, &CScrlPlugView::OnTimeToX)
  ON_MESSAGE(WM_VIEW_XTOTIME, &CScrlPlugView::OnXToTime)
END_MESSAGE_MAP()

CScrlPlugView::~CScrlPlugView() {
  // The view owns these three windows through pointers, and delete accepts those that were not
  // created. The cond-track pane is a member, so just its window is destroyed here.
  delete m_pCornerWnd;
  delete m_pMainPane;
  delete m_pLeftPane;
  if (m_condTrackPane.GetSafeHwnd()) m_condTrackPane.DestroyWindow();
}

// Position 0 is kept for an origin of exactly 0, so a slightly scrolled pane does not look
// unscrolled. With a unit of 20, origin 0 gives 0, 5 gives 1 and 45 gives 3. A unit of 0 is
// treated as 1 to avoid dividing by zero.
int CScrlPlugView::BarPosition(int origin, int unit) { return origin == 0 ? 0 : origin / std::max(1, unit) + 1; }

// Null when there is no such bar or it is of another class; the scrolling methods take that as
// having no bar to handle.
CScrlBar* CScrlPlugView::GetBar(int bar) const { return dynamic_cast<CScrlBar*>(GetScrollBarCtrl(bar)); }

// Null when the parent is not a splitter, has a single row or holds another kind of view in its
// second row. Callers then leave the control section out.
CCtrlChngView* CScrlPlugView::GetSectionView() const {
  auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
  return splitter && splitter->GetRowCount() > 1 ? dynamic_cast<CCtrlChngView*>(splitter->GetPane(1, 0)) : nullptr;
}

void CScrlPlugView::SetBar(CScrlBar* bar, int position, BOOL widen) {
  if (!bar) return;
  // The range is raised before the position is set, so that the position fits into it. It grows
  // but does not shrink: with a maximum of 100, position 120 makes it 120, and a later 80 leaves
  // it there.
  if (widen && bar->m_max < position) bar->SetRange(0, position);
  bar->SetPos(position, TRUE);
}

// ---- creation and layout

int CScrlPlugView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  // Returning -1 makes Windows give up creating the view. The later methods still test the main
  // pane, but a view that was created starts with one that has a window.
  if (!CreatePanes() || !m_pMainPane || !m_pMainPane->GetSafeHwnd()) return -1;
  return 0;
}

BOOL CScrlPlugView::CreatePanes() {
  // The pane starts with no size; Layout takes its height from its client area, and
  // OnCondTrackItem changes that height as rows come and go.
  if (!m_condTrackPane.Create(this, 0, 0, 0, 0, WS_CHILD | WS_VISIBLE)) return FALSE;
  if (!m_condTrackPane.CreateSite(dynamic_cast<CPlugSysDoc*>(GetDocument()))) return FALSE;
  m_condTrackPane.CreateSection();
  // The corner window must exist by now to be linked to the pane, so an override has to create it
  // before calling this method.
  if (auto* legend = dynamic_cast<CChildHostWnd*>(m_pCornerWnd)) legend->m_pane = &m_condTrackPane;
  return TRUE;
}

void CScrlPlugView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  Layout(cx, cy);
}

void CScrlPlugView::Layout(int cx, int cy) {
  CRect r;
  int w = 0;
  // The corner's present width, or else the left pane's, is kept as the left column; with neither
  // it is 0. In an 800 x 600 client with a corner 60 wide and a cond-track pane 40 high, the main
  // pane ends at (60, 40) with a size of 740 x 560.
  if (m_pCornerWnd && m_pCornerWnd->GetSafeHwnd()) {
    m_pCornerWnd->GetClientRect(&r);
    w = r.Width();
  } else if (m_pLeftPane && m_pLeftPane->GetSafeHwnd()) {
    m_pLeftPane->GetClientRect(&r);
    w = r.Width();
  }
  int h = 0;
  if (m_condTrackPane.GetSafeHwnd()) {
    m_condTrackPane.GetClientRect(&r);
    h = r.Height();
    m_condTrackPane.MoveWindow(w, 0, cx - w, h, TRUE);
  }
  if (m_pCornerWnd && m_pCornerWnd->GetSafeHwnd()) m_pCornerWnd->MoveWindow(0, 0, w, h, TRUE);
  // Stays at 1 or more, even when the cond-track pane is taller than the view.
  const int paneHeight = std::max(1, cy - h);
  if (m_pLeftPane && m_pLeftPane->GetSafeHwnd()) m_pLeftPane->MovePane(0, h, w, paneHeight, TRUE);
  if (m_pMainPane && m_pMainPane->GetSafeHwnd()) {
    // Two moves, so that the pane always sees a size change.
    m_pMainPane->MovePane(w, h, cx - w + 1, paneHeight, TRUE);
    m_pMainPane->MovePane(w, h, cx - w, paneHeight, TRUE);
  }
}

void CScrlPlugView::OnDraw(CDC* pDC) {
  if (!m_condTrackPane.GetSafeHwnd()) return;
  CRect pane;
  m_condTrackPane.GetWindowRect(&pane);
  // GetWindowRect gives screen coordinates, while the drawing below works in the view's own. The
  // pane's left edge then marks the width of the label column.
  ScreenToClient(&pane);
  CRect area(0, pane.top, pane.left, pane.bottom);
  pDC->FillSolidRect(&area, RGB(255, 255, 255));
  int top = pane.top;
  CString label;
  int height = 0;
  // The loop has no count: GetItemText ends it by returning false. The height it reports places
  // the next label, so labels follow rows of different heights.
  for (int i = 0; m_condTrackPane.GetItemText(i, &label, &height); ++i) {
    CRect row(0, top, pane.left, top + height);
    pDC->DrawText(label, &row, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    top += height;
  }
}

// ---- scrolling

void CScrlPlugView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (dynamic_cast<CScrlBar*>(bar)) OnScrlBarHScroll(code, pos);
  else CView::OnHScroll(code, pos, bar);
}

void CScrlPlugView::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (dynamic_cast<CScrlBar*>(bar)) OnScrlBarVScroll(code, pos);
  else CView::OnVScroll(code, pos, bar);
}

BOOL CScrlPlugView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (GetBar(SB_VERT) && delta != 0) {
    // One wheel message moves one line, whatever the size of delta; its sign gives the direction.
    OnScrlBarVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    return TRUE;
  }
  return CView::OnMouseWheel(flags, delta, point);
}

void CScrlPlugView::OnScrlBarHScroll(UINT code, UINT) {
  CScrlBar* bar = GetBar(SB_HORZ);
  // SB_THUMBTRACK is 5, so SB_LEFT, SB_RIGHT and SB_ENDSCROLL, which lie above it, are ignored.
  // The default branch below is therefore left with the two thumb codes.
  if (!bar || code > SB_THUMBTRACK) return;
  int a = bar->GetPos();
  const int u = GetScrollUnit().cx;
  CRect client;
  GetClientRect(&client);
  // Whole units in the view's width: 410 pixels at 20 per unit give 20, so a page right from
  // position 5 goes to 25 and shifts by 400 pixels.
  const int n = client.Width() / std::max(1, u);
  int shift = 0;
  switch (code) {
    case SB_LINELEFT:
      if (a == 0) return;
      --a;
      shift = -u;
      break;
    case SB_LINERIGHT:
      ++a;
      shift = u;
      break;
    case SB_PAGELEFT:
      if (a == 0) return;
      shift = -n * u;
      a = a < n ? 0 : a - n;
      break;
    case SB_PAGERIGHT:
      shift = n * u;
      a += n;
      break;
    default:
      // For the thumb the target is read from the bar, not from the message. The shift is measured
      // from the pane's real origin, which may lie between two units: position 12 at 20 pixels
      // with an origin of 205 gives 35.
      shift = a * u - (m_pMainPane ? m_pMainPane->GetScrollOrigin().x : 0);
      break;
  }
  // Widening lets a step to the right pass the present end of the range, which grows along with
  // it.
  SetBar(bar, a, TRUE);
  if (m_pMainPane) {
    m_pMainPane->ScrollBy(shift, 0);
    m_pMainPane->UpdateWindow();
    // The bar can reach 0 while the pane is still a little way from its start. Showing 1 keeps the
    // left arrow working, since SB_LINELEFT returns at once at 0.
    if (a == 0 && m_pMainPane->GetScrollOrigin().x > 0) SetBar(bar, 1, TRUE);
  }
  m_condTrackPane.SendSectionScroll(shift, 0);
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionScroll(shift, 0, a);
}

void CScrlPlugView::OnScrlBarVScroll(UINT code, UINT) {
  CScrlBar* bar = GetBar(SB_VERT);
  if (!bar || code > SB_THUMBTRACK) return;
  const int a0 = bar->GetPos();
  int a = a0;
  const int v = std::max(1, GetScrollUnit().cy);
  CRect client;
  GetClientRect(&client);
  // One line of the old page stays in view: 400 pixels with 16 pixel lines give a page of 384, or
  // 24 lines.
  const int page = v < client.Height() ? client.Height() - v : client.Height();
  int shift = 0;
  switch (code) {
    case SB_LINEUP:
      if (a == 0) return;
      --a;
      shift = -v;
      break;
    case SB_LINEDOWN:
      ++a;
      shift = v;
      break;
    case SB_PAGEUP:
      // Near the top the page is cut to the lines that are left, and the shift follows the bar's
      // actual move. From position 10 with a page of 24 lines of 16 pixels, the bar goes to 0 and
      // the shift is -160, not -384.
      a = a < page / v ? 0 : a - page / v;
      shift = v * (a - a0);
      break;
    case SB_PAGEDOWN:
      a += page / v;
      shift = v * (a - a0);
      break;
    default:
      shift = a * v - (m_pMainPane ? m_pMainPane->GetScrollOrigin().y : 0);
      break;
  }
  // Unlike the horizontal handler, this one leaves the range as it is.
  SetBar(bar, a, FALSE);
  // Both panes get the same shift, so the left pane's rows stay level with the main pane's.
  for (CRollWnd* pane : {static_cast<CRollWnd*>(m_pMainPane), m_pLeftPane}) {
    if (!pane) continue;
    pane->ScrollBy(0, shift);
    if (pane->GetSafeHwnd()) pane->UpdateWindow();
  }
}

void CScrlPlugView::ScrollByFlags(BYTE flags) {
  const CSize unit = GetScrollUnit();
  // Bits 1 and 2 mean left and right, 4 and 8 up and down, one unit each. Left and up win if both
  // bits of a pair are set; a value of 9 scrolls left and down.
  const int dx = (flags & 1) ? -unit.cx : (flags & 2) ? unit.cx : 0;
  const int dy = (flags & 4) ? -unit.cy : (flags & 8) ? unit.cy : 0;
  if (!m_pMainPane) return;
  m_pMainPane->ScrollBy(dx, dy);
  if (dx) m_condTrackPane.SendSectionScroll(dx, 0);
  if (dy && m_pLeftPane) m_pLeftPane->ScrollBy(0, dy);
  // Read after ScrollBy, so the bars show where the pane really ended up and not where the flags
  // asked it to go.
  const CPoint origin = m_pMainPane->GetScrollOrigin();
  if (dx) {
    if (CScrlBar* bar = GetBar(SB_HORZ)) {
      const int p = BarPosition(origin.x, unit.cx);
      SetBar(bar, p, TRUE);
      if (CCtrlChngView* section = GetSectionView()) section->SendSectionScroll(dx, 0, p);
    }
  }
  if (dy) SetBar(GetBar(SB_VERT), BarPosition(origin.y, unit.cy), TRUE);
}

BOOL CScrlPlugView::ScrollToTime(int ticks) {
  if (!m_pMainPane) return FALSE;
  const CPoint origin = m_pMainPane->GetScrollOrigin();
  CRect client(0, 0, 0, 0);
  if (m_pMainPane->GetSafeHwnd()) m_pMainPane->GetClientRect(&client);
  // A time already in view leaves everything alone and returns FALSE. The last 10 pixels at the
  // right do not count as in view, so a time there still causes a scroll.
  if (m_pMainPane->XToTime(origin.x) <= ticks && ticks <= m_pMainPane->XToTime(origin.x + client.Width() - 10))
    return FALSE;
  const int x = m_pMainPane->TimeToX(ticks);
  // Leaves 30 pixels to the left of the time: x = 500 gives an origin of 470, while x = 20 gives 0
  // instead of a negative origin.
  const int newX = x < 31 ? 0 : x - 30;
  m_pMainPane->SetScrollOrigin(newX, origin.y);
  int p = 0;
  if (CScrlBar* bar = GetBar(SB_HORZ)) {
    p = BarPosition(newX, GetScrollUnit().cx);
    SetBar(bar, p, TRUE);
  }
  // The other panes take a distance, not an origin, so they get the difference from the origin
  // read before the move.
  m_condTrackPane.SendSectionScroll(newX - origin.x, 0);
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionScroll(newX - origin.x, 0, p);
  return TRUE;
}

void CScrlPlugView::ClearPaneRanges() {
  if (m_pMainPane) m_pMainPane->ClearRange();
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionRange(0, 0, 3);
}

// ---- the framework's view messages

LRESULT CScrlPlugView::OnPlayPosition(WPARAM, LPARAM position) {
  const int ticks = static_cast<int>(position);
  m_condTrackPane.ForwardPlayPosition(ticks);
  if (!m_pMainPane) return 1;
  m_pMainPane->SetPlayPosition(ticks);
  if (CCtrlChngView* section = GetSectionView()) section->ForwardPlayPosition(ticks);
  // Set after SetPlayPosition from the pane's current origin, so the bar follows if the pane
  // scrolled along with playback.
  if (CScrlBar* bar = GetBar(SB_HORZ))
    SetBar(bar, BarPosition(m_pMainPane->GetScrollOrigin().x, GetScrollUnit().cx), TRUE);
  return 1;
}

LRESULT CScrlPlugView::OnSyncScroll(WPARAM, LPARAM flags) {
  ScrollByFlags(static_cast<BYTE>(flags));
  return 1;
}

LRESULT CScrlPlugView::OnSyncRange(WPARAM phase, LPARAM point) {
  // The coordinates arrive as 16-bit halves and go through short to keep their sign: 0xFFF6 is
  // -10, as when a drag leaves the pane to the left, and would otherwise read as 65526.
  const int x = static_cast<short>(LOWORD(point)), y = static_cast<short>(HIWORD(point));
  const int p = static_cast<BYTE>(phase);
  if (m_pMainPane) m_pMainPane->TrackTimeRange(x, y, p);
  m_condTrackPane.SendSectionRange(x, y, p);
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionRange(x, y, p);
  return 1;
}

LRESULT CScrlPlugView::OnTimeToX(WPARAM time, LPARAM out) {
  if (!out) return 0;
  // Without a main pane the result is still 1 and the output is not written, so a sender should
  // set its variable beforehand. OnXToTime behaves the same way.
  if (m_pMainPane) *reinterpret_cast<int*>(out) = m_pMainPane->TimeToX(static_cast<int>(time));
  return 1;
}

LRESULT CScrlPlugView::OnXToTime(WPARAM x, LPARAM out) {
  if (!out) return 0;
  if (m_pMainPane) *reinterpret_cast<int*>(out) = m_pMainPane->XToTime(static_cast<int>(x));
  return 1;
}

void CScrlPlugView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  RefreshBlockCombo();
}

void CScrlPlugView::RefreshBlockCombo() {
  auto* frame = dynamic_cast<CPlugPropPage*>(GetParentFrame());
  if (!frame || !m_pMainPane) return;
  CWaitCursor wait;
  frame->ResetBlockCombo();
  for (const CEditorPane::ShownBlock& b : m_pMainPane->PaneShownBlocks()) frame->ReplaceBlockItem(b.name, b.track, b.block);
  int index = 0;
  if (auto* persist = dynamic_cast<CPersistDoc*>(GetDocument())) {
    // The restored selection is used once. Clearing it makes a later refresh, such as the one
    // after SelectBlocks, choose index 0.
    index = persist->m_nRestoredSel;
    persist->m_nRestoredSel = 0;
  }
  frame->SetBlockSel(index);
  m_condTrackPane.RefreshSection();
}

void CScrlPlugView::SelectBlocks() {
  if (!m_pMainPane) return;
  auto* doc = dynamic_cast<CPlugSysDoc*>(GetDocument());
  if (!doc) return;
  CTrackTreeDlg dlg(doc, 0, this);
  // The dialog starts with the blocks now shown. Cancelling leaves them as they are, while OK
  // replaces the whole set and rebuilds the combo to match.
  for (const CEditorPane::ShownBlock& b : m_pMainPane->PaneShownBlocks()) dlg.m_pairs.emplace_back(b.track, b.block);
  if (dlg.DoModal() != IDOK) return;
  m_pMainPane->PaneSetShownBlocks({dlg.m_pairs.begin(), dlg.m_pairs.end()});
  RefreshBlockCombo();
}

void CScrlPlugView::OnUpdate(CView*, LPARAM, CObject* hintObject) {
  // An update without a CMPmsg hint does nothing here, not even a repaint, because the base's
  // OnUpdate is not called. That includes the one CView::OnInitialUpdate sends.
  auto* message = dynamic_cast<CMPmsg*>(hintObject);
  if (!message) return;
  if (m_condTrackPane.GetSafeHwnd()) m_condTrackPane.ForwardNotification(&message->m_record);
  if (m_pMainPane) m_pMainPane->PaneOnNotify(&message->m_record);
}

// ---- the current block and the settings

int CScrlPlugView::SetCurrentBlock(POSITION track, POSITION block) {
  auto* doc = dynamic_cast<CPlugDoc*>(GetDocument());
  if (doc) doc->SetCurrentBlock(track, block);
  if (m_pMainPane) m_pMainPane->PaneSelectBlock(track, block);
  m_condTrackPane.RefreshSection();
  if (!doc) return 0;
  CDocAccess read(doc);
  if (!read.IsOpen()) return 0;
  _MPTRACKINFO info{};
  // The name is freed whether or not the track was read, which the zeroed info allows. On failure
  // the method returns 0, which the frame's EffectiveChannel treats like a track with a channel of
  // its own.
  const BOOL got = doc->GetTrack(track, &info, 0);
  CoTaskMemFree(info.name);
  // The channel box picks the channel only for a MIDI track that keeps its events' own channels.
  auto* frame = dynamic_cast<CPlugPropPage*>(GetParentFrame());
  if (CToolTipToolBar* bar = frame ? frame->m_pMainToolBar : nullptr; bar && bar->m_channels.GetSafeHwnd())
    bar->m_channels.EnableWindow(got && info.type == 2 && static_cast<LONG>(info.channel) == -1);
  return got ? static_cast<int>(info.channel) : 0;
}

void CScrlPlugView::SetPaneGrid(WORD grid) {
  if (m_pMainPane) {
    m_pMainPane->m_grid = grid;
    if (m_pMainPane->GetSafeHwnd()) m_pMainPane->Invalidate();
  }
  m_condTrackPane.SendGridSetting(grid);
}

void CScrlPlugView::SetPlayScroll(BOOL on) {
  if (m_pMainPane) {
    m_pMainPane->m_playScroll = on;
    if (m_pMainPane->GetSafeHwnd()) m_pMainPane->Invalidate();
  }
  m_condTrackPane.SendPlayScrollSetting(on ? 1 : 0);
}

BYTE CScrlPlugView::GetPaneFlag() const { return m_pMainPane ? static_cast<BYTE>(m_pMainPane->m_scrollOff) : 0; }

int CScrlPlugView::SetScrollOff(BYTE flag) {
  if (!m_pMainPane) return 0;
  // Without a main pane nobody is told of the flag. With one, the result is the control section's
  // own answer, or 0 if there is none.
  m_pMainPane->m_scrollOff = flag;
  m_condTrackPane.SendScrollOffSetting(flag);
  CCtrlChngView* section = GetSectionView();
  return section ? section->SendScrollOffSetting(flag) : 0;
}

BOOL CScrlPlugView::QueryPane(int toolIndex) const { return m_pMainPane && m_pMainPane->IsCurrentTool(toolIndex); }

void CScrlPlugView::SetPaneActive(BOOL active) {
  if (m_pMainPane) m_pMainPane->PaneSetActive(active);
}

void CScrlPlugView::LoadCondTrackRows(CWinApp* app, LPCTSTR section, int most) {
  for (int n = 0; n < most; ++n) {
    CString name;
    name.Format("%s%d", "CondTrack", n);
    const int value = static_cast<int>(app->GetProfileInt(section, name, static_cast<UINT>(-1)));
    // The first missing or -1 entry ends the list, even if later numbers are stored.
    if (value == -1) break;
    // The command base is added here because OnCondTrackItem subtracts it again. The call toggles
    // a row, so loading assumes the stored rows are not yet shown; one that is would be switched
    // off.
    OnCondTrackItem(m_condTrackCommands + static_cast<UINT>(value));
  }
}

void CScrlPlugView::SaveCondTrackRows(CWinApp* app, LPCTSTR section) {
  const int k = m_condTrackPane.m_shown.GetSize();
  for (int i = 0; i < k; ++i) {
    CString name;
    name.Format("%s%d", "CondTrack", i);
    // The rows are stored in reverse: of three shown, CondTrack0 gets the row at index 2 and
    // CondTrack2 the one at index 0.
    app->WriteProfileInt(section, name, m_condTrackPane.m_shown.GetAt(k - 1 - i)->id);
  }
  CString end;
  end.Format("%s%d", "CondTrack", k);
  // The -1 after the last row ends the list for LoadCondTrackRows, so entries left from a longer
  // list are not read again.
  app->WriteProfileInt(section, end, -1);
}

void CScrlPlugView::OnCondTrackItem(UINT id) {
  int change = 0;
  if (!m_condTrackPane.ToggleRow(static_cast<int>(id - m_condTrackCommands), &change)) return;
  // Both windows change height by the same amount, so the labels keep matching the rows: 40 pixels
  // and a change of -20 give 20. This has to precede Layout, which reads the cond-track pane's
  // height to place the panes below it.
  for (CWnd* w : {static_cast<CWnd*>(&m_condTrackPane), m_pCornerWnd}) {
    if (!w || !w->GetSafeHwnd()) continue;
    CRect r;
    w->GetClientRect(&r);
    w->SetWindowPos(nullptr, 0, 0, r.Width(), std::max(0, r.Height() + change),
                    SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  CRect client;
  GetClientRect(&client);
  Layout(client.Width(), client.Height());
  // Without a corner window the view draws the row labels itself.
  if (!m_pCornerWnd) Invalidate(FALSE);
}

// ---- Edit commands

BOOL CScrlPlugView::HasSelection() {
  auto* doc = dynamic_cast<CPlugDoc*>(GetDocument());
  if (!doc) return FALSE;
  CDocAccess read(doc);
  if (!read.IsOpen()) return FALSE;
  POSITION event = nullptr;
  // The current block's selected events are looked for first, then the cond-track pane's own
  // selection. If the document cannot be opened for reading, the answer is FALSE for both.
  return doc->FindSelEvent(doc->m_posCurTrack, doc->m_posCurBlock, &event) || m_condTrackPane.HasSectionSelection();
}

void CScrlPlugView::Copy() {
  if (!m_pMainPane) return;
  COleDataSource* source = m_pMainPane->CreateDragSource(nullptr);
  if (!source) return;
  // The clipboard takes over the data source here, so it is not deleted. When there is no source,
  // the method has already returned and the ranges stay marked.
  source->SetClipboard();
  ClearPaneRanges();
}

void CScrlPlugView::Delete() {
  if (!m_pMainPane) return;
  m_pMainPane->DeleteSelection();
  ClearPaneRanges();
}

void CScrlPlugView::Paste() {
  COleDataObject data;
  // The data object is attached to the clipboard before the pane sees it, and its destructor lets
  // go of the data on return.
  if (data.AttachClipboard() && m_pMainPane) m_pMainPane->PanePaste(&data);
}

BOOL CScrlPlugView::CanPaste() {
  COleDataObject data;
  // Without clipboard data neither pane is asked; otherwise it is enough that one of them accepts
  // it.
  if (!data.AttachClipboard()) return FALSE;
  return (m_pMainPane && m_pMainPane->CanAcceptData(&data)) || m_condTrackPane.CanAcceptCondTrackData(&data);
}
