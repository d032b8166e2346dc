// Dialogs from templates: fonts and dialog units, controls of a template, CDialog.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/DialogMessage.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/DialogTemplate.h"
#include "platform/afx/ui/internal/InputFilter.h"

using namespace zep::ui;


// ---------------------------------------------------------------- templates

// The template's font; with `measuring`, the font its dialog units are measured in: a Latin
// template's letters in DejaVu Sans, the face its dialogs were laid out in, so that they keep
// their sizes whichever face draws their texts.
static HFONT TemplateFont(const AfxDialogTemplate& t, bool measuring = false) {
  // One font per face, size and language, kept for the process (dialogs share them): never
  // freed, and reachable to the end.
  static auto& fonts = *new std::map<std::string, HFONT>;
  const bool japanese = t.language == 1041;
  const std::string face = measuring && !japanese ? "DejaVu Sans" : t.faceName.empty() ? "MS Shell Dlg" : t.faceName;
  std::string key = face + "/" + std::to_string(t.pointSize) + "/" + std::to_string(t.language);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(t.pointSize ? t.pointSize : 8, 96, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT f = ::CreateFontIndirect(&lf);
  fonts[key] = f;
  return f;
}

CSize AfxDialogBaseUnits(const AfxDialogTemplate& t) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(CFont::FromHandle(TemplateFont(t, true)));
  // The system's rule: average width of the 52 Latin letters, rounded; height of the font.
  CSize ext = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52);
  TEXTMETRIC tm;
  dc.GetTextMetrics(&tm);
  return CSize((ext.cx / 26 + 1) / 2, tm.tmHeight);
}

LONG GetDialogBaseUnits() {
  AfxDialogTemplate t;
  CSize s = AfxDialogBaseUnits(t);
  return MAKELONG(s.cx, s.cy);
}

CRect zep::ui::DluToPixels(const CSize& base, int x, int y, int cx, int cy) {
  return CRect(MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8), MulDiv(x + cx, base.cx, 4), MulDiv(y + cy, base.cy, 8));
}

BOOL MapDialogRect(HWND hDlg, LPRECT r) {
  WndRecord* rec = Find(hDlg);
  if (!rec || !r) return FALSE;
  CSize base(rec->dlgBaseX ? rec->dlgBaseX : 6, rec->dlgBaseY ? rec->dlgBaseY : 13);
  *r = DluToPixels(base, r->left, r->top, r->right - r->left, r->bottom - r->top);
  return TRUE;
}

BOOL zep::ui::CreateItems(CWnd* parent, const AfxDialogTemplate& t) {
  CSize base = AfxDialogBaseUnits(t);
  HFONT font = TemplateFont(t);
  if (WndRecord* pr = Find(parent->m_hWnd)) {
    pr->dlgBaseX = base.cx;
    pr->dlgBaseY = base.cy;
    pr->font = font;
  }
  for (const AfxDialogItem& it : t.items) {
    CRect r = DluToPixels(base, it.x, it.y, it.cx, it.cy);
    DWORD style = it.style | WS_CHILD;
    if (it.className == "COMBOBOX" || it.className == "COMBOBOXEX32") r.bottom = r.top + std::max(MulDiv(12, base.cy, 8) + 2, 22);  // the list drops below
    HWND h = CreateRecord(nullptr, it.exStyle, it.className.c_str(), it.text.c_str(), style, r.left, r.top,
                          r.Width(), r.Height(), parent->m_hWnd, it.id, nullptr);
    if (!h) return FALSE;
    ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (it.className == "MSCTLS_UPDOWN32" && (style & UDS_AUTOBUDDY))
      if (HWND prev = ::GetWindow(h, GW_HWNDPREV))
        ControlAt<CSpinButtonCtrl>(h)->SetBuddy(CWnd::FromHandle(prev));
    if ((style & SS_TYPEMASK) == SS_ICON && it.className == "STATIC" && !it.text.empty() && isdigit(static_cast<unsigned char>(it.text[0])))
      ControlAt<CStatic>(h)->SetIcon(::LoadIcon(nullptr, MAKEINTRESOURCE(atoi(it.text.c_str()))));
  }
  return TRUE;
}

BOOL CreateDialogControls(CWnd* parent, UINT id, CSize* size) {
  const AfxDialogTemplate* t = AfxFindDialogTemplate(id);
  if (!t) return FALSE;
  if (size) {
    CSize base = AfxDialogBaseUnits(*t);
    *size = CSize(MulDiv(t->cx, base.cx, 4), MulDiv(t->cy, base.cy, 8));
  }
  return CreateItems(parent, *t);
}

// ---------------------------------------------------------------- CDialog

IMPLEMENT_DYNAMIC(CDialog, CWnd)
BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
  ON_COMMAND(IDOK, &CDialog::OnOK)
  ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
  ON_WM_CLOSE()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CDialog::CDialog() = default;
CDialog::CDialog(UINT id, CWnd* parent) : m_nIDHelp(id), m_lpszTemplateName(MAKEINTRESOURCE(id)), m_pParentWnd(parent), m_nIDTemplate(id) {}
CDialog::CDialog(LPCTSTR name, CWnd* parent) : m_lpszTemplateName(name), m_pParentWnd(parent) {
  if (IS_INTRESOURCE(name)) m_nIDTemplate = m_nIDHelp = static_cast<UINT>(reinterpret_cast<uintptr_t>(name));
}
CDialog::~CDialog() {
  if (m_hWnd) DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, BOOL modal) {
  const AfxDialogTemplate* t = m_pTemplate ? m_pTemplate : AfxFindDialogTemplate(m_nIDTemplate);
  return t && CreateFromTemplate(parent, modal, *t);
}

BOOL CDialog::CreateFromTemplate(CWnd* parent, BOOL modal, const AfxDialogTemplate& tmpl) {
  const AfxDialogTemplate* t = &tmpl;
  CSize base = AfxDialogBaseUnits(*t);
  CRect r = DluToPixels(base, t->x, t->y, t->cx, t->cy);
  bool child = (t->style & WS_CHILD) != 0;
  DWORD style = t->style & ~WS_VISIBLE;
  HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  if (!child && owner) owner = ::GetAncestor(owner, GA_ROOT);
  if (!CreateRecord(this, t->exStyle, "#32770", t->caption.c_str(), style, r.left, r.top, r.Width(), r.Height(), owner,
                    child ? m_nIDTemplate : 0, nullptr))
    return FALSE;
  // The template's size is the client's; a top-level dialog's frame comes around it.
  if (!child) GrowToClientSize(Find(m_hWnd), QSize(r.Width(), r.Height()));
  if (!CreateItems(this, *t)) {
    DestroyWindow();
    return FALSE;
  }
  // The dialog background.
  if (WndRecord* rec = Find(m_hWnd)) rec->classBrush = ::GetSysColorBrush(COLOR_BTNFACE);
  for (const AfxDialogItem& it : t->items)
    if (it.className == "BUTTON" && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_nDefID = it.id;
  HWND h = m_hWnd;
  CRect made;
  GetWindowRect(&made);
  LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
  if (!::IsWindow(h)) return FALSE;
  CRect initialised;
  GetWindowRect(&initialised);
  if (focusDefault) {
    for (HWND c : Children(h))
      if (WndRecord* cr = Find(c); cr && (cr->style & WS_TABSTOP) && !(cr->style & WS_DISABLED)) { ::SetFocus(c); break; }
  }
  // A modal dialog, one asking to be centred and one whose template gives it no place of its
  // own are centred on their owner; one that moved itself while it initialised stays where it
  // put itself (one that only sized itself is still centred).
  const bool placeless = t->x == 0 && t->y == 0;
  if (!child && (modal || (t->style & DS_CENTER) || placeless) && initialised.TopLeft() == made.TopLeft())
    CenterWindow(parent);
  if (t->style & WS_VISIBLE) ShowWindow(SW_SHOW);
  return TRUE;
}

BOOL CDialog::Create(UINT id, CWnd* parent) {
  m_nIDTemplate = id;
  m_nIDHelp = id;
  m_lpszTemplateName = MAKEINTRESOURCE(id);
  m_pParentWnd = parent;
  m_bModal = FALSE;
  return CreateFromTemplate(parent ? parent : AfxGetMainWnd(), FALSE);
}
BOOL CDialog::Create(LPCTSTR name, CWnd* parent) {
  return IS_INTRESOURCE(name) ? Create(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), parent) : FALSE;
}

CWnd* AfxGetSafeOwner(CWnd* parent) {
  if (parent) return parent;
  if (CFrameWnd* routing = AfxGetRoutingFrame())
    if (CWnd* top = CWnd::FromHandle(::GetAncestor(routing->GetSafeHwnd(), GA_ROOT))) return top;
  return AfxGetMainWnd();
}

INT_PTR CDialog::DoModal() {
  CWnd* parent = AfxGetSafeOwner(m_pParentWnd);
  HWND owner = parent ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr;
  m_bModal = TRUE;
  BOOL ownerWasEnabled = owner && ::IsWindowEnabled(owner);
  if (!CreateFromTemplate(parent, TRUE)) {
    m_bModal = FALSE;
    return -1;
  }
  if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
  // The modal loop may already have been ended from OnInitDialog.
  int result = m_nModalResult;
  if (m_hWnd && result == -1) {
    m_bInModalLoop = TRUE;
    WndRecord* r = Find(m_hWnd);
    if (r && r->outer) {
      r->outer->setWindowModality(Qt::ApplicationModal);
      r->outer->show();
    }
    result = RunModalLoop();
  }
  if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
  if (m_hWnd) DestroyWindow();
  m_bModal = FALSE;
  m_nModalResult = -1;
  if (owner && ::IsWindow(owner)) ::SetForegroundWindow(owner);
  return result;
}

void CDialog::EndDialog(int n) {
  if (m_bModal) {
    m_nModalResult = n;
    EndModalLoop(n);
  } else {
    ShowWindow(SW_HIDE);
  }
}

BOOL CDialog::UpdateData(BOOL save) {
  CDataExchange dx(this, save);
  try {
    DoDataExchange(&dx);
  } catch (CUserException* e) {
    e->Delete();
    return FALSE;
  }
  return TRUE;
}

void CDialog::MapDialogRect(LPRECT r) const { ::MapDialogRect(m_hWnd, r); }
void CDialog::NextDlgCtrl() const {
  if (QWidget* f = QApplication::focusWidget()) f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}
void CDialog::PrevDlgCtrl() const {
  if (QWidget* f = QApplication::focusWidget()) f->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
}
void CDialog::GotoDlgCtrl(CWnd* ctl) {
  if (ctl) ctl->SetFocus();
}
void CDialog::SetDefID(UINT id) { m_nDefID = id; }
DWORD CDialog::GetDefID() const { return MAKELONG(m_nDefID, 0x534B); }  // DC_HASDEFID in the high word

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}
LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }
void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
void CDialog::OnClose() { SendMessage(WM_COMMAND, IDCANCEL, 0); }
void CDialog::OnPaint() { CPaintDC dc(this); }

BOOL zep::ui::DialogKey(CWnd* dialog, MSG* m, UINT defaultId) {
  if (m->message != WM_KEYDOWN) return FALSE;
  const HWND self = dialog->GetSafeHwnd();
  if (m->hwnd != self && !::IsChild(self, m->hwnd)) return FALSE;
  WndRecord* target = Find(m->hwnd);
  if (m->wParam == VK_ESCAPE) {
    dialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }
  if (m->wParam == VK_RETURN) {
    // Multi-line edits keep their Enter; a focused push button is pressed by the toolkit.
    if (target && target->className == "EDIT" && (target->style & ES_MULTILINE) && (target->style & ES_WANTRETURN)) return FALSE;
    if (target && target->className == "BUTTON" && (target->style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) {
      ::SendMessage(m->hwnd, BM_CLICK, 0, 0);
      return TRUE;
    }
    HWND def = ::GetDlgItem(self, static_cast<int>(defaultId));
    if (def && !::IsWindowEnabled(def)) return TRUE;
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(defaultId, BN_CLICKED), reinterpret_cast<LPARAM>(def));
    return TRUE;
  }
  return FALSE;
}

BOOL zep::ui::DialogTabKey(CWnd* dialog, MSG* m) {
  if (m->message != WM_KEYDOWN || m->wParam != VK_TAB) return FALSE;
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) return FALSE;
  const HWND self = dialog->GetSafeHwnd();
  if (!self || (m->hwnd != self && !::IsChild(self, m->hwnd))) return FALSE;
  // The dialog's own child that holds the focus: a control's inner window counts as the control.
  HWND from = m->hwnd;
  while (from && from != self && ::GetParent(from) != self) from = ::GetParent(from);
  const std::vector<HWND> children = Children(self);
  const size_t n = children.size();
  if (n == 0) return FALSE;
  const bool back = ::GetKeyState(VK_SHIFT) < 0;
  size_t at = static_cast<size_t>(std::find(children.begin(), children.end(), from) - children.begin());
  if (at == n) at = back ? 0 : n - 1;  // the dialog itself: start from the first (last) stop
  for (size_t step = 1; step <= n; ++step) {
    const HWND c = children[back ? (at + n - step % n) % n : (at + step) % n];
    const WndRecord* r = Find(c);
    if (r && (r->style & WS_TABSTOP) && ::IsWindowVisible(c) && ::IsWindowEnabled(c)) {
      if (c != from) ::SetFocus(c);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL IsDialogMessage(HWND dialog, LPMSG m) {
  if (!m || !dialog || m->message < WM_KEYFIRST || m->message > WM_KEYLAST) return FALSE;
  if (m->hwnd != dialog && !::IsChild(dialog, m->hwnd)) return FALSE;
  CWnd* self = CWnd::FromHandle(dialog);
  if (DialogTabKey(self, m)) return TRUE;
  if (m->message == WM_KEYDOWN && (m->wParam == VK_ESCAPE || m->wParam == VK_RETURN) && DialogKey(self, m, IDOK))
    return TRUE;
  // The key being pre-translated reaches its window as the toolkit gives it; one made or
  // changed by the caller goes to the window's procedure.
  if (!DeliverFilteredKey(Find(m->hwnd), m)) ::DispatchMessage(m);
  return TRUE;
}

BOOL CDialog::PreTranslateMessage(MSG* m) { return DialogKey(this, m, m_nDefID); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  // Commands of the dialog's controls go no further; others reach the owner's frame route.
  return FALSE;
}

