// Dialogs from templates, data exchange and validation, property pages and sheets, common dialogs.
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QWidget>

#include <cmath>
#include <cstdio>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

// ---------------------------------------------------------------- templates

static HFONT TemplateFont(const AfxDialogTemplate& t) {
  // One font per face, size and language, kept for the process (dialogs share them): never
  // freed, and reachable to the end.
  static auto& fonts = *new std::map<std::string, HFONT>;
  std::string key = t.faceName + "/" + std::to_string(t.pointSize) + "/" + std::to_string(t.language);
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second;
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(t.pointSize ? t.pointSize : 8, 96, 72);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = t.language == 1041 ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  strncpy(lf.lfFaceName, t.faceName.empty() ? "MS Shell Dlg" : t.faceName.c_str(), LF_FACESIZE - 1);
  HFONT f = ::CreateFontIndirect(&lf);
  fonts[key] = f;
  return f;
}

CSize AfxDialogBaseUnits(const AfxDialogTemplate& t) {
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  dc.SelectObject(CFont::FromHandle(TemplateFont(t)));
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

static CRect DluToPixels(const CSize& base, int x, int y, int cx, int cy) {
  return CRect(MulDiv(x, base.cx, 4), MulDiv(y, base.cy, 8), MulDiv(x + cx, base.cx, 4), MulDiv(y + cy, base.cy, 8));
}

BOOL MapDialogRect(HWND hDlg, LPRECT r) {
  WndRecord* rec = Find(hDlg);
  if (!rec || !r) return FALSE;
  CSize base(rec->dlgBaseX ? rec->dlgBaseX : 6, rec->dlgBaseY ? rec->dlgBaseY : 13);
  *r = DluToPixels(base, r->left, r->top, r->right - r->left, r->bottom - r->top);
  return TRUE;
}

static BOOL CreateItems(CWnd* parent, const AfxDialogTemplate& t) {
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
    if (it.className == "COMBOBOX") r.bottom = r.top + std::max(MulDiv(12, base.cy, 8) + 2, 22);  // the list drops below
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
  const AfxDialogTemplate* t = AfxFindDialogTemplate(m_nIDTemplate);
  if (!t) return FALSE;
  CSize base = AfxDialogBaseUnits(*t);
  CRect r = DluToPixels(base, t->x, t->y, t->cx, t->cy);
  bool child = (t->style & WS_CHILD) != 0;
  DWORD style = t->style & ~WS_VISIBLE;
  HWND owner = parent ? parent->GetSafeHwnd() : nullptr;
  if (!child && owner) owner = ::GetAncestor(owner, GA_ROOT);
  if (!CreateRecord(this, t->exStyle, "#32770", t->caption.c_str(), style, r.left, r.top, r.Width(), r.Height(), owner,
                    child ? m_nIDTemplate : 0, nullptr))
    return FALSE;
  if (!CreateItems(this, *t)) {
    DestroyWindow();
    return FALSE;
  }
  // The dialog background.
  if (WndRecord* rec = Find(m_hWnd)) rec->classBrush = ::GetSysColorBrush(COLOR_BTNFACE);
  for (const AfxDialogItem& it : t->items)
    if (it.className == "BUTTON" && (it.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) m_nDefID = it.id;
  HWND h = m_hWnd;
  LRESULT focusDefault = SendMessage(WM_INITDIALOG, 0, 0);
  if (!::IsWindow(h)) return FALSE;
  if (focusDefault) {
    for (HWND c : Children(h))
      if (WndRecord* cr = Find(c); cr && (cr->style & WS_TABSTOP) && !(cr->style & WS_DISABLED)) { ::SetFocus(c); break; }
  }
  if (!child && (modal || (t->style & DS_CENTER))) CenterWindow(parent);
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

INT_PTR CDialog::DoModal() {
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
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

BOOL CDialog::PreTranslateMessage(MSG* m) {
  if (m->message != WM_KEYDOWN) return FALSE;
  if (m->hwnd != m_hWnd && !::IsChild(m_hWnd, m->hwnd)) return FALSE;
  WndRecord* target = Find(m->hwnd);
  if (m->wParam == VK_ESCAPE) {
    SendMessage(WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }
  if (m->wParam == VK_RETURN) {
    // Multi-line edits keep their Enter; a focused push button is pressed by the toolkit.
    if (target && target->className == "EDIT" && (target->style & ES_MULTILINE) && (target->style & ES_WANTRETURN)) return FALSE;
    if (target && target->className == "BUTTON" && (target->style & BS_TYPEMASK) <= BS_DEFPUSHBUTTON) {
      ::SendMessage(m->hwnd, BM_CLICK, 0, 0);
      return TRUE;
    }
    HWND def = ::GetDlgItem(m_hWnd, static_cast<int>(m_nDefID));
    if (def && !::IsWindowEnabled(def)) return TRUE;
    SendMessage(WM_COMMAND, MAKEWPARAM(m_nDefID, BN_CLICKED), reinterpret_cast<LPARAM>(def));
    return TRUE;
  }
  return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* info) {
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, info)) return TRUE;
  // Commands of the dialog's controls go no further; others reach the owner's frame route.
  return FALSE;
}

// ---------------------------------------------------------------- data exchange

HWND CDataExchange::PrepareCtrl(int id) {
  HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}
HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  m_bEditLastControl = TRUE;
  return h;
}
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

static void FailWith(CDataExchange* dx, const CString& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}

static CString TextOf(HWND h) {
  CString s;
  int n = ::GetWindowTextLength(h);
  ::GetWindowText(h, s.GetBuffer(n), n + 1);
  s.ReleaseBuffer();
  return s;
}

// Parses a whole integer with optional blanks around it.
static bool ParseLong(const char* s, long long* out) {
  while (*s == ' ' || *s == '\t') ++s;
  char* end = nullptr;
  errno = 0;
  long long v = strtoll(s, &end, 10);
  if (end == s || errno) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end) return false;
  *out = v;
  return true;
}

static bool ParseDouble(const char* s, double* out) {
  while (*s == ' ' || *s == '\t') ++s;
  char* end = nullptr;
  double v = strtod(s, &end);
  if (end == s) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

void DDX_Text(CDataExchange* dx, int id, CString& v) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) v = TextOf(h);
  else ::SetWindowText(h, v);
}

template <class T> static void IntExchange(CDataExchange* dx, int id, T& v, long long lo, long long hi, const char* msg) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    long long x = 0;
    CString s = TextOf(h);
    if (!ParseLong(s, &x) || x < lo || x > hi) FailWith(dx, msg);
    v = static_cast<T>(x);
  } else {
    ::SetWindowText(h, std::to_string(static_cast<long long>(v)).c_str());
  }
}

void DDX_Text(CDataExchange* dx, int id, int& v) { IntExchange(dx, id, v, INT32_MIN, INT32_MAX, "Please enter an integer."); }
void DDX_Text(CDataExchange* dx, int id, short& v) { IntExchange(dx, id, v, INT16_MIN, INT16_MAX, "Please enter an integer."); }
void DDX_Text(CDataExchange* dx, int id, UINT& v) { IntExchange(dx, id, v, 0, UINT32_MAX, "Please enter a positive integer."); }
void DDX_Text(CDataExchange* dx, int id, BYTE& v) { IntExchange(dx, id, v, 0, 255, "Please enter an integer between 0 and 255."); }

template <class T> static void RealExchange(CDataExchange* dx, int id, T& v, int digits) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) {
    double x = 0;
    CString s = TextOf(h);
    if (!ParseDouble(s, &x)) FailWith(dx, "Please enter a number.");
    v = static_cast<T>(x);
  } else {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
    ::SetWindowText(h, buf);
  }
}
void DDX_Text(CDataExchange* dx, int id, float& v) { RealExchange(dx, id, v, 7); }
void DDX_Text(CDataExchange* dx, int id, double& v) { RealExchange(dx, id, v, 15); }

void DDX_Check(CDataExchange* dx, int id, int& v) {
  HWND h = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) v = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
  else ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(v), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& v) {
  // The group starts at control id and runs to the next WS_GROUP; v is the checked index or -1.
  HWND first = dx->PrepareCtrl(id);
  if (!first) return;
  std::vector<HWND> sib = Children(::GetParent(first));
  auto it = std::find(sib.begin(), sib.end(), first);
  if (dx->m_bSaveAndValidate) v = -1;
  int index = 0;
  for (auto i = it; i != sib.end(); ++i) {
    WndRecord* r = Find(*i);
    if (i != it && (r->style & WS_GROUP)) break;
    DWORD t = r->style & BS_TYPEMASK;
    if (r->className != "BUTTON" || (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessage(*i, BM_GETCHECK, 0, 0)) v = index;
    } else {
      ::SendMessage(*i, BM_SETCHECK, index == v ? 1 : 0, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& v) {
  ControlAt<CComboBox> c(dx->PrepareCtrl(id));
  if (!c) return;
  if (dx->m_bSaveAndValidate) v = c->GetCurSel();
  else c->SetCurSel(v);
}
void DDX_CBString(CDataExchange* dx, int id, CString& v) {
  HWND h = dx->PrepareCtrl(id);
  ControlAt<CComboBox> c(h);
  if (!c) return;
  if (dx->m_bSaveAndValidate) {
    v = TextOf(h);
  } else if (c->SelectString(-1, v) == CB_ERR) {
    ::SetWindowText(h, v);
  }
}
void DDX_CBStringExact(CDataExchange* dx, int id, CString& v) {
  HWND h = dx->PrepareCtrl(id);
  ControlAt<CComboBox> c(h);
  if (!c) return;
  if (dx->m_bSaveAndValidate) v = TextOf(h);
  else {
    int i = c->FindStringExact(-1, v);
    if (i != CB_ERR) c->SetCurSel(i);
    else ::SetWindowText(h, v);
  }
}
void DDX_LBIndex(CDataExchange* dx, int id, int& v) {
  ControlAt<CListBox> l(dx->PrepareCtrl(id));
  if (!l) return;
  if (dx->m_bSaveAndValidate) v = l->GetCurSel();
  else l->SetCurSel(v);
}
void DDX_LBString(CDataExchange* dx, int id, CString& v) {
  ControlAt<CListBox> l(dx->PrepareCtrl(id));
  if (!l) return;
  if (dx->m_bSaveAndValidate) {
    int i = l->GetCurSel();
    if (i >= 0) l->GetText(i, v);
    else v.Empty();
  } else {
    l->SelectString(-1, v);
  }
}
void DDX_Slider(CDataExchange* dx, int id, int& v) {
  ControlAt<CSliderCtrl> s(dx->PrepareCtrl(id));
  if (!s) return;
  if (dx->m_bSaveAndValidate) v = s->GetPos();
  else s->SetPos(v);
}
void DDX_Scroll(CDataExchange* dx, int id, int& v) {
  ControlAt<CScrollBar> s(dx->PrepareCtrl(id));
  if (!s) return;
  if (dx->m_bSaveAndValidate) v = s->GetScrollPos();
  else s->SetScrollPos(v);
}
void DDX_Control(CDataExchange* dx, int id, CWnd& ctl) {
  if (ctl.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (h) ctl.Attach(h);
}

template <class T> static void RangeCheck(CDataExchange* dx, T v, T lo, T hi, bool integral) {
  if (!dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
  CString msg;
  if (integral) msg.Format("Please enter an integer between %lld and %lld.", static_cast<long long>(lo), static_cast<long long>(hi));
  else msg.Format("Please enter a number between %g and %g.", static_cast<double>(lo), static_cast<double>(hi));
  FailWith(dx, msg);
}
void DDV_MinMaxInt(CDataExchange* dx, int v, int lo, int hi) { RangeCheck(dx, v, lo, hi, true); }
void DDV_MinMaxUInt(CDataExchange* dx, UINT v, UINT lo, UINT hi) { RangeCheck(dx, v, lo, hi, true); }
void DDV_MinMaxLong(CDataExchange* dx, LONG v, LONG lo, LONG hi) { RangeCheck(dx, v, lo, hi, true); }
void DDV_MinMaxDWord(CDataExchange* dx, DWORD v, DWORD lo, DWORD hi) { RangeCheck(dx, v, lo, hi, true); }
void DDV_MinMaxShort(CDataExchange* dx, short v, short lo, short hi) { RangeCheck(dx, v, lo, hi, true); }
void DDV_MinMaxByte(CDataExchange* dx, BYTE v, BYTE lo, BYTE hi) { RangeCheck(dx, v, lo, hi, true); }
void DDV_MinMaxFloat(CDataExchange* dx, float const& v, float lo, float hi) { RangeCheck(dx, v, lo, hi, false); }
void DDV_MinMaxDouble(CDataExchange* dx, double const& v, double lo, double hi) { RangeCheck(dx, v, lo, hi, false); }
void DDV_MaxChars(CDataExchange* dx, const CString& v, int n) {
  if (dx->m_hWndLastControl && !dx->m_bSaveAndValidate) ::SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(n), 0);
  if (dx->m_bSaveAndValidate && v.GetLength() > n) {
    CString msg;
    msg.Format("Please enter no more than %d characters.", n);
    FailWith(dx, msg);
  }
}

// ---------------------------------------------------------------- property pages

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() = default;
CPropertyPage::CPropertyPage(UINT id, UINT caption, UINT, UINT) : CDialog(id) {
  if (caption) m_strCaption.LoadString(caption);
}
CPropertyPage::~CPropertyPage() = default;

BOOL CPropertyPage::CreatePage(CWnd* parent) {
  const AfxDialogTemplate* t = AfxFindDialogTemplate(m_nIDTemplate);
  if (!t) return FALSE;
  if (m_strCaption.IsEmpty()) m_strCaption = t->caption.c_str();
  CSize base = AfxDialogBaseUnits(*t);
  CRect r = DluToPixels(base, 0, 0, t->cx, t->cy);
  if (!CreateRecord(this, 0, "#32770", "", WS_CHILD | (t->style & ~(WS_POPUP | WS_CAPTION | WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME | WS_BORDER)),
                    0, 0, r.Width(), r.Height(), parent->m_hWnd, m_nIDTemplate, nullptr))
    return FALSE;
  if (!CreateItems(this, *t)) return FALSE;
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
  if (m_pSheet)
    if (CWnd* c = m_pSheet->GetDlgItem(IDCANCEL)) c->SetWindowText("Close");
}
BOOL CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) m_bFirstSetActive = FALSE;
  else UpdateData(FALSE);
  return TRUE;
}
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }
BOOL CPropertyPage::OnApply() {
  OnOK();
  m_bModified = FALSE;
  return TRUE;
}
void CPropertyPage::OnReset() { OnCancel(); }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)
BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet() = default;
CPropertySheet::CPropertySheet(UINT caption, CWnd* parent, UINT sel) : m_pParentWnd(parent), m_nCurPage(static_cast<int>(sel)) {
  m_strCaption.LoadString(caption);
}
CPropertySheet::CPropertySheet(LPCTSTR caption, CWnd* parent, UINT sel)
    : m_strCaption(caption), m_pParentWnd(parent), m_nCurPage(static_cast<int>(sel)) {}
CPropertySheet::~CPropertySheet() {
  if (m_hWnd) DestroyWindow();
}

void CPropertySheet::AddPage(CPropertyPage* p) {
  m_pages.Add(p);
  p->m_pSheet = this;
  if (m_hWnd) {
    m_tab.InsertItem(m_tab.GetItemCount(), p->GetCaption().IsEmpty() ? "Page" : static_cast<LPCTSTR>(p->GetCaption()));
  }
}
void CPropertySheet::RemovePage(CPropertyPage* p) { RemovePage(GetPageIndex(p)); }
void CPropertySheet::RemovePage(int n) {
  if (n < 0 || n >= GetPageCount()) return;
  CPropertyPage* p = GetPage(n);
  if (p->m_hWnd) p->DestroyWindow();
  p->m_pSheet = nullptr;
  m_pages.RemoveAt(n);
  if (m_hWnd) m_tab.DeleteItem(n);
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
  if (!m_hWnd) { m_nCurPage = n; return TRUE; }
  CPropertyPage* cur = GetActivePage();
  if (cur && cur->m_hWnd && n != m_nCurPage) {
    if (!cur->OnKillActive()) {
      m_tab.SetCurSel(m_nCurPage);
      return FALSE;
    }
    cur->ShowWindow(SW_HIDE);
  }
  CPropertyPage* p = GetPage(n);
  if (!p->m_hWnd && !p->CreatePage(this)) return FALSE;
  m_nCurPage = n;
  m_tab.SetCurSel(n);
  Layout();
  p->OnSetActive();
  p->ShowWindow(SW_SHOW);
  return TRUE;
}
BOOL CPropertySheet::SetActivePage(CPropertyPage* p) { return SetActivePage(GetPageIndex(p)); }

void CPropertySheet::Layout() {
  CRect client;
  GetClientRect(&client);
  int tabH = 28;
  m_tab.MoveWindow(6, 6, client.Width() - 12, tabH);
  CRect page(8, 6 + tabH + 4, client.Width() - 8, client.Height() - 44);
  for (int i = 0; i < GetPageCount(); ++i)
    if (CPropertyPage* p = GetPage(i); p->m_hWnd) p->MoveWindow(&page);
  int bw = 80, bh = 26, y = client.Height() - bh - 10, x = client.Width() - 10;
  for (CButton* b : {&m_apply, &m_cancel, &m_ok}) {
    if (!b->m_hWnd || !b->IsWindowVisible()) continue;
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
    w = std::max(w, MulDiv(t->cx, base.cx, 4));
    h = std::max(h, MulDiv(t->cy, base.cy, 8));
    if (GetPage(i)->m_strCaption.IsEmpty()) GetPage(i)->m_strCaption = t->caption.c_str();
  }
  HWND owner = parent ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr;
  if (!CreateRecord(this, 0, "#32770", m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, w + 16,
                    h + 6 + 28 + 4 + 44, owner, 0, nullptr))
    return FALSE;
  if (WndRecord* r = Find(m_hWnd)) r->classBrush = ::GetSysColorBrush(COLOR_BTNFACE);
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  m_tab.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 0x3020);
  m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDOK);
  m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDCANCEL);
  m_apply.Create("&Apply", WS_CHILD | ((m_psh.dwFlags & PSH_NOAPPLYNOW) ? 0 : WS_VISIBLE) | WS_TABSTOP, CRect(0, 0, 10, 10), this,
                 ID_APPLY_NOW);
  m_apply.EnableWindow(FALSE);
  for (CWnd* c : {static_cast<CWnd*>(&m_tab), static_cast<CWnd*>(&m_ok), static_cast<CWnd*>(&m_cancel), static_cast<CWnd*>(&m_apply)})
    c->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
  for (int i = 0; i < GetPageCount(); ++i) {
    CString cap = GetPage(i)->GetCaption();
    m_tab.InsertItem(i, cap.IsEmpty() ? "Page" : static_cast<LPCTSTR>(cap));
  }
  m_bModal = modal;
  int first = std::clamp(m_nCurPage, 0, std::max(0, GetPageCount() - 1));
  m_nCurPage = -1;
  if (GetPageCount()) SetActivePage(first);
  OnInitDialog();
  Layout();
  if (modal) CenterWindow(parent);
  return TRUE;
}

BOOL CPropertySheet::OnInitDialog() { return TRUE; }

BOOL CPropertySheet::Create(CWnd* parent, DWORD, DWORD) {
  m_pParentWnd = parent;
  if (!Build(parent ? parent : AfxGetMainWnd(), FALSE)) return FALSE;
  ShowWindow(SW_SHOW);
  return TRUE;
}

INT_PTR CPropertySheet::DoModal() {
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  HWND owner = parent ? ::GetAncestor(parent->GetSafeHwnd(), GA_ROOT) : nullptr;
  BOOL ownerEnabled = owner && ::IsWindowEnabled(owner);
  if (!Build(parent, TRUE)) return -1;
  if (ownerEnabled) ::EnableWindow(owner, FALSE);
  ShowWindow(SW_SHOW);
  int r = m_nModalResult != -1 ? m_nModalResult : RunModalLoop();
  if (ownerEnabled) ::EnableWindow(owner, TRUE);
  for (int i = 0; i < GetPageCount(); ++i)
    if (GetPage(i)->m_hWnd) GetPage(i)->DestroyWindow();
  DestroyWindow();
  m_nModalResult = -1;
  return r;
}

void CPropertySheet::EndDialog(int n) {
  if (m_bModal) EndModalLoop(n);
  else DestroyWindow();
}

BOOL CPropertySheet::ApplyAll() {
  CPropertyPage* cur = GetActivePage();
  if (cur && cur->m_hWnd && !cur->OnKillActive()) return FALSE;
  for (int i = 0; i < GetPageCount(); ++i)
    if (CPropertyPage* p = GetPage(i); p->m_hWnd && !p->OnApply()) return FALSE;
  m_apply.EnableWindow(FALSE);
  return TRUE;
}

BOOL CPropertySheet::PressButton(int b) {
  return static_cast<BOOL>(SendMessage(WM_COMMAND, MAKEWPARAM(b, BN_CLICKED), 0) || TRUE);
}

BOOL CPropertySheet::OnCommand(WPARAM wp, LPARAM lp) {
  UINT id = LOWORD(wp);
  if (HIWORD(wp) == BN_CLICKED || lp == 0) {
    if (id == IDOK) {
      if (ApplyAll()) EndDialog(IDOK);
      return TRUE;
    }
    if (id == IDCANCEL) {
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
      SetActivePage(m_tab.GetCurSel());
      return TRUE;
    }
    if (nm->code == TCN_SELCHANGING) return TRUE;
  }
  return CWnd::OnNotify(wp, lp, res);
}

// ---------------------------------------------------------------- common dialogs

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

static CString g_fileAnswer;
static bool g_hasFileAnswer = false;

void CFileDialog::SetAutoAnswer(LPCTSTR paths) {
  g_fileAnswer = paths ? paths : "";
  g_hasFileAnswer = paths != nullptr;
}

CFileDialog::CFileDialog(BOOL open, LPCTSTR ext, LPCTSTR name, DWORD flags, LPCTSTR filter, CWnd* parent)
    : CDialog(static_cast<UINT>(0), parent), m_bOpen(open), m_strDefExt(ext), m_strFileName(name), m_strFilter(filter) {
  m_ofn.Flags = flags;
}

// "Name (*.a)|*.a|All|*.*||" -> "Name (*.a) (*.a);;All (*.*)"
static QString QtFilter(const CString& f) {
  QStringList parts = FromAnsi(f).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty()) break;
    QString pats = parts[i + 1];
    pats.replace(';', ' ');
    out << parts[i] + " (" + pats + ")";
  }
  return out.join(";;");
}

INT_PTR CFileDialog::DoModal() {
  m_paths.RemoveAll();
  if (g_hasFileAnswer) {
    g_hasFileAnswer = false;
    if (g_fileAnswer.IsEmpty()) return IDCANCEL;
    CString all = g_fileAnswer;
    int start = 0;
    for (;;) {
      int bar = all.Find('|', start);
      m_paths.AddTail(all.Mid(start, bar < 0 ? all.GetLength() - start : bar - start));
      if (bar < 0) break;
      start = bar + 1;
    }
    return IDOK;
  }
  EnsureApp();
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  QWidget* pw = parent ? ParentWidget(::GetAncestor(parent->GetSafeHwnd(), GA_ROOT)) : nullptr;
  QString dir = m_ofn.lpstrInitialDir ? FromAnsi(m_ofn.lpstrInitialDir) : QString();
  QString start = m_strFileName.IsEmpty() ? dir : (dir.isEmpty() ? FromAnsi(m_strFileName) : dir + "/" + FromAnsi(m_strFileName));
  QString title = m_ofn.lpstrTitle ? FromAnsi(m_ofn.lpstrTitle) : QString(m_bOpen ? "Open" : "Save As");
  NotifyModal(nullptr, true);
  QStringList chosen;
  if (m_bOpen && (m_ofn.Flags & OFN_ALLOWMULTISELECT)) chosen = QFileDialog::getOpenFileNames(pw ? pw->window() : nullptr, title, start, QtFilter(m_strFilter));
  else if (m_bOpen) chosen << QFileDialog::getOpenFileName(pw ? pw->window() : nullptr, title, start, QtFilter(m_strFilter));
  else chosen << QFileDialog::getSaveFileName(pw ? pw->window() : nullptr, title, start, QtFilter(m_strFilter));
  NotifyModal(nullptr, false);
  for (const QString& c : chosen) {
    if (c.isEmpty()) continue;
    CString p = zep::ui::ToAnsi(c).c_str();
    if (!m_bOpen && !m_strDefExt.IsEmpty() && p.ReverseFind('.') <= std::max(p.ReverseFind('/'), 0)) p += "." + m_strDefExt;
    m_paths.AddTail(p);
  }
  return m_paths.IsEmpty() ? IDCANCEL : IDOK;
}

CString CFileDialog::GetPathName() const { return m_paths.IsEmpty() ? CString() : m_paths.GetHead(); }
CString CFileDialog::GetFileName() const {
  CString p = GetPathName();
  int s = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
  return p.Mid(s + 1);
}
CString CFileDialog::GetFileExt() const {
  CString n = GetFileName();
  int d = n.ReverseFind('.');
  return d < 0 ? CString() : n.Mid(d + 1);
}
CString CFileDialog::GetFileTitle() const {
  CString n = GetFileName();
  int d = n.ReverseFind('.');
  return d < 0 ? n : n.Left(d);
}
CString CFileDialog::GetFolderPath() const {
  CString p = GetPathName();
  int s = std::max(p.ReverseFind('/'), p.ReverseFind('\\'));
  return s < 0 ? CString() : p.Left(s);
}
POSITION CFileDialog::GetStartPosition() const { return m_paths.GetHeadPosition(); }
CString CFileDialog::GetNextPathName(POSITION& pos) const { return m_paths.GetNext(pos); }

CColorDialog::CColorDialog(COLORREF init, DWORD flags, CWnd* parent) : CDialog(static_cast<UINT>(0), parent), m_color(init) {
  m_cc.Flags = flags;
  m_cc.rgbResult = init;
}

INT_PTR CColorDialog::DoModal() {
  EnsureApp();
  CWnd* parent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  QWidget* pw = parent ? ParentWidget(::GetAncestor(parent->GetSafeHwnd(), GA_ROOT)) : nullptr;
  NotifyModal(nullptr, true);
  QColor c = QColorDialog::getColor(ToQColor(m_color), pw ? pw->window() : nullptr);
  NotifyModal(nullptr, false);
  if (!c.isValid()) return IDCANCEL;
  m_color = RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
  m_cc.rgbResult = m_color;
  return IDOK;
}

BOOL AfxBrowseForFolder(HWND owner, LPCTSTR title, LPTSTR path) {
  EnsureApp();
  QWidget* pw = ParentWidget(::GetAncestor(owner, GA_ROOT));
  NotifyModal(nullptr, true);
  QString d = QFileDialog::getExistingDirectory(pw ? pw->window() : nullptr, FromAnsi(title ? title : ""));
  NotifyModal(nullptr, false);
  if (d.isEmpty() || !path) return FALSE;
  std::string a = zep::ui::ToAnsi(d);
  size_t n = std::min<size_t>(a.size(), 259);
  memcpy(path, a.data(), n);
  path[n] = 0;
  return TRUE;
}
