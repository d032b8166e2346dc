// The panel's drawn tab strip: the header, strip and page pictures, the five captions over the
// strip, the tabs' outlines the mouse is tested against, and the two buttons that scroll the
// strip when there are more than five pages.
#include <algorithm>
#include <iterator>

#include "kadel/shell/ProcDocAccess.h"
#include "kadel/ui/KadelUiIds.h"
#include "kadel/ui/ProcDialog.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Cursors.h"
#include "platform/afx/ui/Messages.h"

namespace zep::kadel::ui {

namespace {

// The tabs' corners in panel coordinates.
constexpr POINT kTabCorners[5][4] = {
    {{1, 77}, {1, 94}, {120, 94}, {103, 77}},
    {{116, 77}, {117, 94}, {235, 94}, {218, 77}},
    {{231, 77}, {231, 94}, {349, 94}, {334, 77}},
    {{346, 77}, {346, 94}, {465, 94}, {448, 77}},
    {{461, 77}, {461, 94}, {585, 94}, {563, 77}},
};
// Each caption is 90 wide and starts 114 after the one before, so the second spans 129 to 219 and
// lies within the width of its tab's outline.
constexpr int kCaptionLeft[5] = {15, 129, 243, 357, 471};
constexpr UINT kHeaderPicture = 111, kHeaderBitmap = 5029;
// The pages' pictures by page kind, and the picture of a panel without pages.
constexpr UINT kPagePictures[kPageKinds] = {5104, 5105, 5106, 5107, 5108, 5109, 5109, 5110, 5111, 5112, 5113};
constexpr UINT kEmptyPagePicture = 5138;
// The strip pictures by count of tabs and selected tab.
constexpr UINT kNoTabStrip = 5123, kOneTabStrip = 5126, kUnselectedStrip = 5086;
// The row is the count of tabs less two and the column the selected tab less one: three tabs with
// the second selected give kStrips[1][1], 5130. Short rows end in zeros, which StripLook's range
// checks keep out of reach, and the last row serves five pages and more.
constexpr UINT kStrips[4][5] = {
    {5127, 5128}, {5129, 5130, 5131}, {5132, 5133, 5134, 5135}, {5030, 5077, 5080, 5082, 5084}};
// The tab faces under the captions (the strip pictures draw them in the same colours).
constexpr COLORREF kSelectedFace = RGB(200, 205, 215), kNormalFace = RGB(70, 76, 88);

}  // namespace

// Returns the 1-based tab under the point, or 0. Neighbouring outlines overlap at their slanted
// edges and the loop runs on after a hit, so the later tab wins: (118, 93) unscrolled lies in the
// first and the second outline and gives 2.
int TabAt(int pageCount, CPoint scroll, CPoint point) {
  int hit = 0;
  for (int k = 0; k < std::min(pageCount, 5); ++k) {
    POINT corners[4];
    // The outlines are in panel coordinates and the mouse in window ones, so the scroll offset is
    // taken off first.
    for (int i = 0; i < 4; ++i)
      corners[i] = {kTabCorners[k][i].x - scroll.x, kTabCorners[k][i].y - scroll.y};
    CRgn region;
    if (region.CreatePolygonRgn(corners, 4, ALTERNATE) && region.PtInRegion(point)) hit = k + 1;
  }
  return hit;
}

// A bitmap of 0 tells ShowTabStrip to leave the strip as it is, and an active of -1 highlights no
// caption. Eight pages with firstTab 2 and selTab 3 give {5080, 2}.
TabStripLook StripLook(int pageCount, int firstTab, int selTab) {
  if (pageCount <= 0) return {kNoTabStrip, -1};
  if (pageCount == 1) return {kOneTabStrip, 0};
  if (pageCount <= 4) {
    if (selTab < 1 || selTab > pageCount) return {0, -1};
    return {kStrips[pageCount - 2][selTab - 1], selTab - 1};
  }
  // Eleven page kinds shown five at a time put the last window's start at 6.
  if (firstTab < 0 || firstTab > 6) return {0, -1};
  // The scroll buttons can push the selected page out of the window, which leaves selTab below 1
  // or above 5; the strip is then drawn with no tab selected.
  if (selTab < 1 || selTab > 5) return {kUnselectedStrip, -1};
  return {kStrips[3][selTab - 1], selTab - 1};
}

CProcDialog::Picture::~Picture() {
  if (window.GetSafeHwnd()) window.DestroyWindow();
}

bool CProcDialog::Picture::Set(UINT bitmapId) {
  CBitmap loaded;
  if (!window.GetSafeHwnd() || !loaded.LoadBitmap(bitmapId)) return false;
  // The image shown before goes once the new one is in.
  window.SetBitmap(static_cast<HBITMAP>(loaded.m_hObject));
  image.DeleteObject();
  // Detach hands the bitmap over, so that loaded's destructor doesn't delete the one on show.
  image.Attach(loaded.Detach());
  id = bitmapId;
  // A bitmap static takes its image's size.
  CRect r;
  window.GetWindowRect(&r);
  // A child window is placed in its parent's client coordinates, and GetWindowRect answers in
  // screen ones.
  window.GetParent()->ScreenToClient(&r);
  const CSize size = image.GetBitmapDimension();
  window.SetWindowPos(nullptr, r.left, r.top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  window.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  return true;
}

void CProcDialog::CreateTabArea() {
  auto make = [this](Picture& p, int x, int y, int w, int h, UINT id) {
    if (!p.window.GetSafeHwnd()) p.window.Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(x, y, x + w, y + h), this, id);
  };
  make(m_headerPicture, 0, 0, 650, 75, kHeaderPicture);
  make(m_tabStripPicture, 0, 75, 650, 24, 0xFFFF);
  make(m_pagePicture, 0, 98, 650, 294, 0xFFFF);
  for (int i = 0; i < 5; ++i) {
    if (m_pTabCaption[i]) continue;
    m_pTabCaption[i] = std::make_unique<CKadelCaptionLabel>();
    m_pTabCaption[i]->SetFaceColors(kSelectedFace, kNormalFace);
    m_pTabCaption[i]->Create(this, CRect(kCaptionLeft[i], 80, kCaptionLeft[i] + 90, 97), kFirstTabCaption + i);
    m_pTabCaption[i]->ShowWindow(SW_HIDE);
  }
  const struct {
    std::unique_ptr<zep::kadel::CBitmapBtn>& button;
    int left;
    UINT id, up, down, off;
  } buttons[] = {{m_pTabLeft, 607, kTabLeftButton, 5154, 5153, 5158}, {m_pTabRight, 626, kTabRightButton, 5156, 5155, 5159}};
  for (const auto& b : buttons) {
    if (b.button) continue;
    b.button = std::make_unique<zep::kadel::CBitmapBtn>();
    b.button->Create("Test", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(b.left, 78, b.left + 17, 94), this, b.id);
    b.button->LoadBitmaps(b.up, b.down, b.up, b.off);
    b.button->EnableWindow(FALSE);
  }
}

void CProcDialog::SetHeaderPicture() { m_headerPicture.Set(kHeaderBitmap); }

void CProcDialog::UpdatePageFlags() {
  for (int k = 0; k < kPageKinds; ++k) m_pageShown[k] = m_pageTab[k] > 0 ? 1 : 0;
}

// Packs the caption string ids of the offered pages to the front, in page-kind order: kinds 0 and
// 3 give kIdsFirstTab + 0 and + 3, then zeros, which SetTabStrip takes as captions to hide.
void CProcDialog::BuildPageList() {
  int n = 0;
  for (int& id : m_pageNameIds) id = 0;
  for (int k = 0; k < kPageKinds; ++k)
    if (m_pageTab[k] > 0) m_pageNameIds[n++] = static_cast<int>(kIdsFirstTab) + k;
}

void CProcDialog::ShowTabStrip(int firstTab, int selTab) {
  const TabStripLook look = StripLook(m_pageCount, firstTab, selTab);
  if (look.bitmap) {
    UINT ids[5] = {};
    const int shown = m_pageCount <= 4 ? m_pageCount : 5;
    const int first = m_pageCount <= 4 ? 0 : firstTab;
    for (int i = 0; i < shown && first + i < kPageKinds; ++i) ids[i] = static_cast<UINT>(m_pageNameIds[first + i]);
    SetTabStrip(look.bitmap, look.active, ids[0], ids[1], ids[2], ids[3], ids[4]);
  }
  // Both buttons lie on the strip picture, which may just have repainted itself, so they are drawn
  // again over it.
  for (auto* b : {m_pTabLeft.get(), m_pTabRight.get()})
    if (b && b->GetSafeHwnd()) b->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CProcDialog::SetTabStrip(UINT stripBitmap, int active, UINT id1, UINT id2, UINT id3, UINT id4, UINT id5) {
  if (stripBitmap) m_tabStripPicture.Set(stripBitmap);
  const UINT ids[5] = {id1, id2, id3, id4, id5};
  for (int i = 0; i < 5; ++i) {
    CKadelCaptionLabel* caption = m_pTabCaption[i].get();
    if (!caption || !caption->GetSafeHwnd()) continue;
    caption->SetSelected(i == active ? 1 : 0);
    if (!ids[i]) {
      caption->ShowWindow(SW_HIDE);
      continue;
    }
    CString text;
    text.LoadString(ids[i]);
    caption->SetText(text);
    caption->ShowWindow(SW_SHOW);
    caption->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

void CProcDialog::ShowPagePicture(int page) {
  if (m_pageCount == 0) m_pagePicture.Set(kEmptyPagePicture);
  else if (page >= 1 && page <= kPageKinds) SetPagePicture(page);
}

// The page number counts shown pages only: with kinds 0, 3 and 7 shown, page 2 is kind 3 and gets
// picture 5107. A number beyond the shown pages changes nothing.
void CProcDialog::SetPagePicture(int page) {
  for (int k = 0, n = 0; k < kPageKinds; ++k)
    if (m_pageShown[k] && ++n == page) {
      m_pagePicture.Set(kPagePictures[k]);
      return;
    }
}

void CProcDialog::SetUpPages() {
  m_firstTab = 0;
  m_selTab = 1;
  m_selPage = 1;
  RefreshValues();
  ShowTabStrip(m_firstTab, m_selTab);
  ShowPagePicture(1);
  if (m_pageCount > 0) ShowPage(1);
  else ShowPage(0);
  if (m_pTabLeft) m_pTabLeft->EnableWindow(m_firstTab > 0);
  if (m_pTabRight) m_pTabRight->EnableWindow(m_pageCount > 5);
}

// The tab is 1-based within the visible window, so m_firstTab 2 and tab 3 make page 5, and index 4
// in the document, which counts from 0.
void CProcDialog::SelectTab(int tab) {
  m_selTab = tab;
  m_selPage = m_firstTab + tab;
  if (m_pDoc) m_pDoc->SetPageIndex(m_selPage - 1);
  ShowPagePicture(m_selPage);
  ShowPage(m_selPage);
  ShowTabStrip(m_firstTab, m_selTab);
}

void CProcDialog::ShowTabCursor(UINT id) {
  HCURSOR c = AfxGetApp() ? AfxGetApp()->LoadCursor(id) : nullptr;
  if (c && ::GetCursor() != c) ::SetCursor(c);
}

// A press only marks the button as held; the tab is chosen by OnLButtonUp, from the point of
// release.
void CProcDialog::OnLButtonDown(UINT flags, CPoint point) {
  if (m_pageCount == 0) return;
  if (TabAt(m_pageCount, GetScrollPosition(), point)) m_mouseDown = 1;
  if (m_mouseDown) ShowTabCursor(kCursorPressed);
  else CFormView::OnLButtonDown(flags, point);
}

void CProcDialog::OnLButtonUp(UINT flags, CPoint point) {
  if (m_pageCount == 0) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    return;
  }
  const int hit = TabAt(m_pageCount, GetScrollPosition(), point);
  if (hit) SelectTab(hit);
  m_mouseDown = 0;
  if (hit) ShowTabCursor(kCursorPressable);
  else CFormView::OnLButtonUp(flags, point);
}

void CProcDialog::OnMouseMove(UINT flags, CPoint point) {
  if (m_pageCount == 0) return;
  if (TabAt(m_pageCount, GetScrollPosition(), point)) ShowTabCursor(m_mouseDown ? kCursorPressed : kCursorPressable);
  else CFormView::OnMouseMove(flags, point);
}

// Returning TRUE ends the cursor message here; passed on, it would let the default handling put
// its own cursor back over the tabs.
BOOL CProcDialog::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  if (m_pageCount > 0 && TabAt(m_pageCount, GetScrollPosition(), point)) {
    ShowTabCursor(m_mouseDown ? kCursorPressed : kCursorPressable);
    return TRUE;
  }
  return CFormView::OnSetCursor(wnd, hitTest, message);
}

// m_selTab is relative to the window, so it moves against m_firstTab and the selected page stays
// the same: 2 and 3 become 1 and 4, still page 5.
void CProcDialog::OnTabLeft() {
  if (m_firstTab > 0) {
    --m_firstTab;
    ++m_selTab;
    ShowTabStrip(m_firstTab, m_selTab);
  }
  if (m_pTabLeft && m_firstTab <= 0) m_pTabLeft->EnableWindow(FALSE);
  if (m_pTabRight) m_pTabRight->EnableWindow(TRUE);
}

void CProcDialog::OnTabRight() {
  if (m_firstTab < m_pageCount - 5) {
    ++m_firstTab;
    --m_selTab;
    ShowTabStrip(m_firstTab, m_selTab);
  }
  // With eight pages the last window starts at 3, where the right button goes off.
  if (m_pTabRight && m_firstTab >= m_pageCount - 5) m_pTabRight->EnableWindow(FALSE);
  if (m_pTabLeft) m_pTabLeft->EnableWindow(TRUE);
}

void CProcDialog::OnCaptionNotify(UINT id, NMHDR* header, LRESULT* result) {
  switch (header->code) {
    case CKadelCaptionLabel::kButtonDown: OnCaptionButtonDown(id); break;
    case CKadelCaptionLabel::kButtonUp: OnCaptionButtonUp(id); break;
    case CKadelCaptionLabel::kMouseMove: OnCaptionMouseMove(id); break;
    default: break;
  }
  if (result) *result = 0;
}

// The index is unsigned, so an id below kFirstTabCaption wraps to a large number and fails the
// range check; the answer is then point (0, 0) with no flags.
CPoint CProcDialog::CaptionMouse(UINT id, UINT* flags) const {
  const UINT i = id - kFirstTabCaption;
  int x = 0, y = 0;
  *flags = 0;
  if (i < std::size(m_pTabCaption) && m_pTabCaption[i]) m_pTabCaption[i]->GetMouse(flags, &x, &y);
  return CPoint(x, y);
}

// The captions cover the tabs and receive the mouse there, so their messages are fed to the
// panel's own handlers.
void CProcDialog::OnCaptionButtonDown(UINT id) {
  UINT flags = 0;
  const CPoint p = CaptionMouse(id, &flags);
  OnLButtonDown(flags, p);
}

void CProcDialog::OnCaptionButtonUp(UINT id) {
  UINT flags = 0;
  const CPoint p = CaptionMouse(id, &flags);
  OnLButtonUp(flags, p);
}

void CProcDialog::OnCaptionMouseMove(UINT id) {
  UINT flags = 0;
  const CPoint p = CaptionMouse(id, &flags);
  OnMouseMove(flags, p);
}

}  // namespace zep::kadel::ui
