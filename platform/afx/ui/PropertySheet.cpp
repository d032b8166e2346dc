// Property pages and property sheets.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/DialogTemplate.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;


// ---------------------------------------------------------------- property pages

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() = default;
CPropertyPage::CPropertyPage(UINT id, UINT caption, UINT, UINT) : CDialog(id) {
  // With caption id 0 the caption stays empty, and CreatePage or Build fills it from the dialog
  // template.
  if (caption) m_strCaption.LoadString(caption);
}
CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::CreatePage(CWnd* parent) {
  const AfxDialogTemplate* t = AfxFindDialogTemplate(m_nIDTemplate);
  if (!t) return FALSE;
  if (m_strCaption.IsEmpty()) m_strCaption = t->caption.c_str();
  CSize base = AfxDialogBaseUnits(*t);
  CRect r = DluToPixels(base, 0, 0, t->cx, t->cy);
  // The template may describe a free-standing dialog, so its frame, popup and disabled styles are
  // removed to make a plain child. WS_VISIBLE goes too: SetActivePage shows the page once it has
  // been laid out.
  if (!CreateRecord(this, 0, "#32770", "", WS_CHILD | (t->style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME | WS_BORDER | WS_DISABLED)),
                    0, 0, r.Width(), r.Height(), parent->m_hWnd, m_nIDTemplate, nullptr))
    return FALSE;
  if (!CreateItems(this, *t)) return FALSE;
  // Sent only after the items exist, so the page's initialisation can reach its controls.
  SendMessage(WM_INITDIALOG, 0, 0);
  return TRUE;
}

void CPropertyPage::SetModified(BOOL b) {
  m_bModified = b;
  if (m_pSheet && m_pSheet->m_hWnd) {
    if (CWnd* apply = m_pSheet->GetDlgItem(ID_APPLY_NOW)) apply->EnableWindow(b || m_pSheet->GetActivePage() != this);
  }
}
void CPropertyPage::CancelToClose() {
  // Changes only the label; the button still sends IDCANCEL and takes the same path in OnCommand.
  if (m_pSheet)
    if (CWnd* c = m_pSheet->GetDlgItem(IDCANCEL)) c->SetWindowText("Close");
}
BOOL CPropertyPage::OnSetActive() {
  // CreatePage has just sent WM_INITDIALOG before the first activation, so only later ones reload
  // the controls from the members.
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}
// Copies the controls into the members; when that fails the result is FALSE, and SetActivePage and
// ApplyAll stay on this page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
// An override returning FALSE stops ApplyAll, which keeps the sheet open on OK.
BOOL CPropertyPage::OnApply() {
  OnOK();
  m_bModified = FALSE;
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::PreTranslateMessage(MSG* m) {
  // A page on a sheet has no OK or Cancel of its own: Return and Escape go on to the sheet.
  if (m_pSheet && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE)) return FALSE;
  return CDialog::PreTranslateMessage(m);
}
// Empty, so that neither OnApply nor OnReset closes anything by itself; the sheet decides that in
// OnCommand.
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)
BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() = default;
// The start page is stored unchecked, as pages are added later; Build clamps it.
CPropertySheet::CPropertySheet(UINT caption, CWnd* parent, UINT sel) : m_pParentWnd(parent), m_nCurPage(static_cast<int>(sel)) {
  m_strCaption.LoadString(caption);
}
CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT sel)
    : m_strCaption(caption), m_pParentWnd(parent), m_nCurPage(static_cast<int>(sel)) {}
CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* p) {
  // Only the pointer is stored and the sheet does not delete it, so the page object must stay
  // alive while it is on the sheet.
  m_pages.Add(p);
  p->m_pSheet = this;
  if (m_hWnd) {
    m_tab.InsertItem(m_tab.GetItemCount(), p->GetCaption().IsEmpty() ? "Page" : static_cast<LPCTSTR>(p->GetCaption()));
  }
}
void CPropertySheet::RemovePage(CPropertyPage* p) { RemovePage(GetPageIndex(p)); }
void CPropertySheet::RemovePage(int n) {
  // Also catches the -1 that GetPageIndex gives for a page not on this sheet.
  if (n < 0 || n >= GetPageCount()) return;
  CPropertyPage* p = GetPage(n);
  if (p->m_hWnd) p->DestroyWindow();
  p->m_pSheet = nullptr;
  m_pages.RemoveAt(n);
  if (m_hWnd) m_tab.DeleteItem(n);
  // Keeps the index in range: removing the last of three pages while it is current moves it from 2
  // to 1, and removing the only page leaves -1, for which GetActivePage returns null.
  if (m_nCurPage >= GetPageCount()) m_nCurPage = GetPageCount() - 1;
}
int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }
CPropertyPage* CPropertySheet::GetPage(int n) const {
  return n >= 0 && n < GetPageCount() ? static_cast<CPropertyPage*>(m_pages.GetAt(n)) : nullptr;
}
int CPropertySheet::GetPageIndex(CPropertyPage* p) {
  for (int i = 0; i < GetPageCount(); ++i) if (GetPage(i) == p) return i;
  return -1;
}
CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(m_nCurPage); }
int CPropertySheet::GetActiveIndex() const { return m_nCurPage; }
CTabCtrl* CPropertySheet::GetTabControl() const { return const_cast<CTabCtrl*>(&m_tab); }
void CPropertySheet::SetTitle(LPCTSTR t, UINT) {
  m_strCaption = t;
  if (m_hWnd) SetWindowText(t);
}

BOOL CPropertySheet::SetActivePage(int n) {
  if (n < 0 || n >= GetPageCount()) return FALSE;
  // Before the window exists only the choice is recorded; Build opens that page.
  if (!m_hWnd) { m_nCurPage = n; return TRUE; }
  CPropertyPage* cur = GetActivePage();
  if (cur && cur->m_hWnd && n != m_nCurPage) {
    // The page being left may refuse. A click has already moved the tab control's selection by
    // then, so it is set back to the page still showing.
    if (!cur->OnKillActive()) {
      m_tab.SetCurSel(m_nCurPage);
      return FALSE;
    }
    cur->ShowWindow(SW_HIDE);
  }
  CPropertyPage* p = GetPage(n);
  // Page windows are made on first showing, so a page never visited has no window, and the loops
  // over pages test m_hWnd for that reason.
  if (!p->m_hWnd && !p->CreatePage(this)) return FALSE;
  m_nCurPage = n;
  m_tab.SetCurSel(n);
  // Layout gives a newly made page its place, and OnSetActive fills its controls, before it
  // becomes visible.
  Layout();
  p->OnSetActive();
  p->ShowWindow(SW_SHOW);
  return TRUE;
}
BOOL CPropertySheet::SetActivePage(CPropertyPage* p) { return SetActivePage(GetPageIndex(p)); }

namespace {
constexpr int kOneTabRow = 28;  // the sheet's room for one row of tabs
}  // namespace

int CPropertySheet::TabRowsHeight(int sheetWidth) const {
  if (!m_bStacked) return kOneTabRow;
  // The 12 is the 6-pixel margin Layout leaves on each side of the tabs; the two must agree or the
  // rows are counted for the wrong width.
  return std::max(kOneTabRow, m_tab.GetRowsHeight(sheetWidth - 12) + 4);
}

void CPropertySheet::Layout() {
  CRect client;
  GetClientRect(&client);
  const int tabH = TabRowsHeight(client.Width());
  m_tab.MoveWindow(6, 6, client.Width() - 12, tabH);
  // In a 400 by 300 client area with one tab row, pages span (8, 38) to (392, 256), and the
  // buttons start at y 264.
  CRect page(8, 6 + tabH + 4, client.Width() - 8, client.Height() - 44);
  for (int i = 0; i < GetPageCount(); ++i)
    if (CPropertyPage* p = GetPage(i); p->m_hWnd) p->MoveWindow(&page);
  int bw = 80, bh = 26, y = client.Height() - bh - 10, x = client.Width() - 10;
  // Placed from the right edge inwards, so Apply is rightmost. When Apply is hidden it is skipped
  // and Cancel takes its place without a gap.
  for (CButton* b : {&m_apply, &m_cancel, &m_ok}) {
    // By style: the sheet itself is still hidden while it is first laid out.
    if (!b->m_hWnd || !(b->GetStyle() & WS_VISIBLE)) continue;
    x -= bw;
    b->MoveWindow(x, y, bw, bh);
    x -= 8;
  }
}

BOOL CPropertySheet::Build(CWnd* parent, BOOL modal) {
  // Size: the largest page plus the tab row and the button row.
  int w = 200, h = 120;
  for (int i = 0; i < GetPageCount(); ++i) {
    const AfxDialogTemplate* t = AfxFindDialogTemplate(GetPage(i)->m_nIDTemplate);
    if (!t) continue;
    CSize base = AfxDialogBaseUnits(*t);
    // Dialog units are a quarter of the base width and an eighth of the base height: 200 by 120
    // units with a base of 6 by 13 make 300 by 195 pixels.
    w = std::max(w, MulDiv(t->cx, base.cx, 4));
    h = std::max(h, MulDiv(t->cy, base.cy, 8));
    if (GetPage(i)->m_strCaption.IsEmpty()) GetPage(i)->m_strCaption = t->caption.c_str();
  }
  HWND owner = parent ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr;
  // The additions mirror Layout: 8 pixels on each side, then 6 above the tabs, 28 for one row, 4
  // below it and 44 for the buttons. Change them together, or the largest page no longer fits.
  if (!CreateRecord(this, 0, "#32770", m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, w + 16,
                    h + 6 + 28 + 4 + 44, owner, 0, nullptr))
    return FALSE;
  GrowToClientSize(Find(m_hWnd), QSize(w + 16, h + 6 + 28 + 4 + 44));
  if (WndRecord* r = Find(m_hWnd)) r->classBrush = ::GetSysColorBrush(COLOR_BTNFACE);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  // The tabs and buttons get a token 10 by 10 size here; Layout sets the real one.
  m_tab.Create(WS_CHILD | WS_VISIBLE | (m_bStacked ? TCS_MULTILINE : 0), CRect(0, 0, 10, 10), this, 0x3020);
  // The buttons speak the interface's language, as the pages' own resources do.
  const bool japanese = AfxGetUILanguage() == 1041;
  // The window functions take ANSI text, so the UTF-8 literals are converted to code page 932.
  const std::string cancel = japanese ? zep::Utf8ToAnsi("キャンセル", 932) : "Cancel";
  const std::string apply = japanese ? zep::Utf8ToAnsi("適用(&A)", 932) : "&Apply";
  m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDOK);
  m_cancel.Create(cancel.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDCANCEL);
  // Apply is created even under PSH_NOAPPLYNOW, only hidden, so code that enables or disables it
  // needs no special case.
  m_apply.Create(apply.c_str(), WS_CHILD | ((m_psh.dwFlags & PSH_NOAPPLYNOW) ? 0 : WS_VISIBLE) | WS_TABSTOP, CRect(0, 0, 10, 10), this,
                 ID_APPLY_NOW);
  // Stays grey until a page reports a change through SetModified.
  m_apply.EnableWindow(FALSE);
  for (CWnd* c : {static_cast<CWnd*>(&m_tab), static_cast<CWnd*>(&m_ok), static_cast<CWnd*>(&m_cancel), static_cast<CWnd*>(&m_apply)})
    c->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  for (int i = 0; i < GetPageCount(); ++i) {
    CString cap = GetPage(i)->GetCaption();
    // Tabs are inserted in page order because a tab's index is used directly as the page index.
    m_tab.InsertItem(i, cap.IsEmpty() ? "Page" : static_cast<LPCTSTR>(cap));
  }
  // Further rows of tabs make the sheet taller by as much.
  if (const int more = TabRowsHeight(w + 16) - kOneTabRow; m_bStacked && more > 0) {
    CRect r;
    GetWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + more, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_bModal = modal;
  // A start page of 5 on a three-page sheet becomes 2.
  int first = std::clamp(m_nCurPage, 0, std::max(0, GetPageCount() - 1));
  // With no current page, SetActivePage does not ask a page to give way before the first one is
  // shown.
  m_nCurPage = -1;
  if (GetPageCount()) SetActivePage(first);
  OnInitDialog();
  // Laid out again in case an OnInitDialog override changed the tabs or buttons.
  Layout();
  // A sheet has no place of its own: modal or not, it opens centred on its owner.
  CenterWindow(parent);
  return TRUE;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::Create(CWnd* parent, DWORD, DWORD) {
  m_pParentWnd = parent;
  // Without a parent the main window serves as owner, but m_pParentWnd keeps the null it was
  // given.
  if (!Build(parent ? parent : AfxGetMainWnd(), FALSE)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  CWnd* parent = AfxGetSafeOwner(m_pParentWnd);
  HWND owner = parent ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr;
  // Remembered so that an owner already disabled, say by another modal window, is not enabled when
  // this sheet closes.
  BOOL ownerEnabled = owner && ::IsWindowEnabled(owner);
  if (!Build(parent, TRUE)) return -1;
  if (ownerEnabled) ::EnableWindow(owner, FALSE);
  ShowWindow(SW_SHOW);
  // A result already set while building, for instance by an override that ends the sheet early,
  // skips the loop.
  int r = m_nModalResult != -1 ? m_nModalResult : RunModalLoop();
  // The owner is enabled before the sheet is destroyed; a disabled window cannot take the
  // activation, which could go to another application.
  if (ownerEnabled) ::EnableWindow(owner, TRUE);
  // Only the windows go. The page objects and their members remain for the caller to read, and
  // clearing the result lets the sheet run again.
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->m_hWnd) GetPage(i)->DestroyWindow();
  DestroyWindow();
  m_nModalResult = -1;
  return r;
}

void CPropertySheet::EndDialog(int n) {
  // A modal sheet only leaves its loop here and DoModal destroys the window; a modeless one is
  // destroyed at once.
  if (m_bModal) EndModalLoop(n);
  else DestroyWindow();
}

BOOL CPropertySheet::ApplyAll() {
  CPropertyPage* cur = GetActivePage();
  // Stores the active page's controls first; other visited pages stored theirs when they were
  // left.
  if (cur && cur->m_hWnd && !cur->OnKillActive()) return FALSE;
  // Pages without a window were never shown and are skipped. The first refusal ends the pass:
  // pages before it have already applied, and Apply stays as it was.
  for (int i = 0; i < GetPageCount(); ++i)
    if (CPropertyPage* p = GetPage(i); p->m_hWnd && !p->OnApply()) return FALSE;
  m_apply.EnableWindow(FALSE);
  return TRUE;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* m) { return DialogKey(this, m, IDOK); }

BOOL CPropertySheet::PressButton(int b) {
  // Takes the same route through OnCommand as a real click, and returns TRUE whatever the message
  // gave.
  return static_cast<BOOL>(SendMessage(WM_COMMAND, MAKEWPARAM(b, BN_CLICKED), 0) || TRUE);
}

BOOL CPropertySheet::OnCommand(WPARAM wp, LPARAM lp) {
  UINT id = LOWORD(wp);
  // A zero lParam means the command came from no control, as with a menu, a shortcut or
  // PressButton.
  if (HIWORD(wp) == BN_CLICKED || lp == 0) {
    if (id == IDOK) {
      if (ApplyAll()) EndDialog(IDOK);
      return TRUE;
    }
    if (id == IDCANCEL) {
      // Two passes: each created page is asked before any is reset, so one refusal leaves them all
      // untouched and the sheet open.
      for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* p = GetPage(i); p->m_hWnd) {
          if (!p->OnQueryCancel()) return TRUE;
        }
      for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* p = GetPage(i); p->m_hWnd) p->OnReset();
      EndDialog(IDCANCEL);
      return TRUE;
    }
    if (id == static_cast<UINT>(ID_APPLY_NOW)) {
      ApplyAll();
      return TRUE;
    }
  }
  return CWnd::OnCommand(wp, lp);
}

BOOL CPropertySheet::OnNotify(WPARAM wp, LPARAM lp, LRESULT* res) {
  auto* nm = reinterpret_cast<NMHDR*>(lp);
  if (nm && nm->hwndFrom == m_tab.m_hWnd) {
    if (nm->code == TCN_SELCHANGE) {
      // The tab control has already switched when this arrives; SetActivePage sets it back if the
      // old page refuses.
      SetActivePage(m_tab.GetCurSel());
      return TRUE;
    }
    // Marks the notice as handled without touching *res; whether the page may be left is decided
    // at TCN_SELCHANGE.
    if (nm->code == TCN_SELCHANGING) return TRUE;
  }
  return CWnd::OnNotify(wp, lp, res);
}

