/*
 * Hosts a control section's property page in a view and relays calls to it. Creation makes the
 * site, finds the section by key and name and embeds its page; resizing moves the page along, and
 * destruction lets go of page and site. The forwarders test the section pointer before using it
 * and turn its result codes into BOOLs where they report one. The scroll value is shared state: a
 * forwarded scroll stores it and the scroll handler writes it back to the bar.
 */
#include "framework/view/CtrlChngView.h"

#include "framework/doc/PlugSysDoc.h"
#include "framework/doc/ViewHints.h"
#include "framework/view/ScrlBar.h"

IMPLEMENT_DYNCREATE(CCtrlChngView, CView)

BEGIN_MESSAGE_MAP(CCtrlChngView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_HSCROLL()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

int CCtrlChngView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  // The site comes first because the page is embedded afterwards. A result of -1 at any step makes
  // the window creation fail, so the view does not stay open without its page.
  if (!CreateSite(dynamic_cast<CPlugSysDoc*>(GetDocument()))) return -1;
  CLSID page{};
  if (!FindSection(zep::com::kControlSectionKey, kControlSectionName, &page)) return -1;
  return EmbedPage(page) ? 0 : -1;
}

BOOL CCtrlChngView::EmbedPage(const CLSID& clsid) {
  IPropertyPage* page = CreateSectionPage(clsid, nullptr);
  if (!page) return FALSE;
  m_page = page;
  CRect client;
  GetClientRect(&client);
  // Activation needs this view's window as the parent, so it can run only once the handle exists.
  // OnSize replaces the rectangle given here.
  page->Activate(GetSafeHwnd(), &client, FALSE);
  page->Show(SW_SHOWNA);
  SetSectionFlag(m_headerWidth);
  return TRUE;
}

void CCtrlChngView::OnDestroy() {
  CView::OnDestroy();
  // The page is released before the site, the reverse of the order in which OnCreate made them.
  ReleasePage();
  DeleteSite();
}

void CCtrlChngView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  if (m_page) {
    // The page reaches two pixels past each edge, so the view clips its outermost border: a 300 by
    // 100 client gives (-2, -2) to (302, 102).
    const CRect r(-2, -2, cx + 2, cy + 2);
    m_page->Move(&r);
  }
}

BOOL CCtrlChngView::PreTranslateMessage(MSG* pMsg) { return PageTakesKey(pMsg) || CView::PreTranslateMessage(pMsg); }

void CCtrlChngView::OnUpdate(CView*, LPARAM, CObject* hintObject) {
  if (auto* message = dynamic_cast<CMPmsg*>(hintObject)) {
    // The record is a local copy, so the pointer passed on is valid only during the call. Null or
    // other hint objects fail the cast and are ignored.
    const tagMPNOTIFY record = message->m_record;
    ForwardNotification(&record);
  }
}

void CCtrlChngView::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (auto* own = dynamic_cast<CScrlBar*>(bar)) own->SetPos(m_scrollValue, TRUE);
  CView::OnHScroll(code, pos, bar);
}

BOOL CCtrlChngView::OnMouseWheel(UINT flags, short delta, CPoint point) {
  CScrollBar* bar = GetScrollBarCtrl(SB_HORZ);
  if (bar && delta != 0 && GetParent()) {
    // One wheel message becomes one line step, however large delta is. The bar's handle goes
    // along, as it does when the bar itself sends the message.
    GetParent()->SendMessage(WM_HSCROLL, delta > 0 ? SB_LINELEFT : SB_LINERIGHT,
                             reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
    return TRUE;
  }
  return CView::OnMouseWheel(flags, delta, point);
}

// ---- forwarders

BOOL CCtrlChngView::AddOrRemoveLane(BOOL add, int* height) {
  return m_section && SUCCEEDED(m_section->AddOrRemoveLane(add, height));
}
BOOL CCtrlChngView::SendSectionZoom(int ticksPerPixel) {
  return m_section && SUCCEEDED(m_section->SetScrollX(ticksPerPixel));
}
BOOL CCtrlChngView::SendSectionScroll(int dx, int dy, int scrollValue) {
  // Stored even when there is no section, since OnHScroll reads it independently.
  m_scrollValue = scrollValue;
  return m_section && SUCCEEDED(m_section->ScrollBy(dx, dy));
}
BOOL CCtrlChngView::SendSectionBlock(POSITION track, POSITION block, int index) {
  return m_section && SUCCEEDED(m_section->SetBlock(track, block, index));
}
void CCtrlChngView::SendSectionRange(int x, int y, int phase) {
  if (m_section) m_section->InvalidateTimeRange(x, y, phase);
}
void CCtrlChngView::SetSectionFlag(int value) {
  if (m_section) m_section->SetHeaderWidth(value);
}
void CCtrlChngView::SendSectionInterval(int interval, BYTE option) {
  if (m_section) m_section->SetPenStyle(interval, option);
}
BOOL CCtrlChngView::SendViewSettings(const SectionViewSettings* settings) {
  return m_section && settings && SUCCEEDED(m_section->SetDisplay(settings));
}
BOOL CCtrlChngView::SendGridSetting(WORD grid) {
  const SectionViewSettings s{grid, 0, 0, kViewGrid};
  return SendViewSettings(&s);
}
BOOL CCtrlChngView::SendPlayScrollSetting(BYTE flag) {
  const SectionViewSettings s{0, flag, 0, kViewPlayScroll};
  return SendViewSettings(&s);
}
BOOL CCtrlChngView::SendScrollOffSetting(BYTE flag) {
  const SectionViewSettings s{0, 0, flag, kViewScrollOff};
  return SendViewSettings(&s);
}
void CCtrlChngView::SelectAllInSection(int code) {
  if (m_section) m_section->SelectAllInLane(code);
}
BOOL CCtrlChngView::SetLaneController(int lane, int controller) {
  if (m_section) m_section->SetLaneKind(lane, controller);
  return TRUE;
}
BOOL CCtrlChngView::SendNoteColours(const std::vector<COLORREF>& colours) {
  if (!m_section || colours.empty()) return FALSE;
  // The section takes over this table, so it comes from the COM task allocator, which both sides
  // can use, and is not freed here.
  auto* table = static_cast<int*>(CoTaskMemAlloc(colours.size() * sizeof(int)));
  if (!table) return FALSE;
  for (size_t i = 0; i < colours.size(); ++i) table[i] = static_cast<int>(colours[i]);
  return SUCCEEDED(m_section->SetNoteColors(table, static_cast<int>(colours.size())));
}
void CCtrlChngView::SendSectionIndex(int index) {
  if (m_section) m_section->SetChannel(index);
}
// Lane menus and lane queries go through the second interface; without it they return FALSE while
// the other forwarders can still work.
BOOL CCtrlChngView::ShowLaneMenu(int lane) { return m_section2 && SUCCEEDED(m_section2->ShowLaneKindMenu(lane)); }
BOOL CCtrlChngView::QuerySection(int lane, int info[2]) {
  return m_section2 && SUCCEEDED(m_section2->GetLaneInfo(lane, info));
}
