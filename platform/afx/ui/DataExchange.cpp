// Dialog data exchange and validation (DDX_ / DDV_).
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
#include "platform/afx/ui/internal/DialogTemplate.h"

using namespace zep::ui;


// ---------------------------------------------------------------- data exchange

HWND CDataExchange::PrepareCtrl(int id) {
  // The control is remembered here even when the lookup gives null, so that a check made later for
  // the same field knows where to send the user. A DDV_ call must therefore directly follow the
  // DDX_ call for its value.
  HWND h = ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id);
  m_hWndLastControl = h;
  m_bEditLastControl = FALSE;
  return h;
}
HWND CDataExchange::PrepareEditCtrl(int id) {
  HWND h = PrepareCtrl(id);
  // Set after PrepareCtrl, which clears the flag.
  m_bEditLastControl = TRUE;
  return h;
}
// Never returns: the exception unwinds the whole exchange. IntExchange and RealExchange depend on
// that, since their assignment follows the failure call without an else.
void CDataExchange::Fail() {
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    // Selects the whole text, so that typing replaces the rejected entry.
    if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

// The message box comes first and the focus moves after it closes, because Fail throws and nothing
// placed behind it would run.
static void FailWith(CDataExchange* dx, const CString& text) {
  AfxMessageBox(text, MB_ICONEXCLAMATION);
  dx->Fail();
}

static CString TextOf(HWND h) {
  CString s;
  // The length leaves out the terminator, hence the n + 1 passed as the buffer size below.
  // ReleaseBuffer then sets the string's length from the terminator.
  int n = ::GetWindowTextLength(h);
  ::GetWindowText(h, s.GetBuffer(n), n + 1);
  s.ReleaseBuffer();
  return s;
}

// Parses a whole integer with optional blanks around it.
static bool ParseLong(const char* s, long long* out) {
  while (*s == ' ' || *s == '\t') ++s;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
  // reject a good number.
  errno = 0;
  long long v = strtoll(s, &end, 10);
  // No digits at all, as in an empty field, leaves end at s. With the check for trailing text
  // below, " 42 " gives 42, while "4x" and "1.5" fail.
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
  // strtod also reads "inf" and "nan" and returns infinity on overflow; the finite test turns all
  // of these away.
  if (*end || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

void DDX_Text(CDataExchange* dx, int id, CString& v) {
  HWND h = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate) v = TextOf(h);
  else ::SetWindowText(h, v);
}

// Parses into a long long whatever the type of v, so the limits are tested before narrowing: -1
// for a UINT or 300 for a BYTE is refused instead of wrapping round. A refused entry leaves v as
// it was.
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

// digits counts significant digits, not decimals, and matters only when the control is filled.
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
// Seven digits show 0.1f as 0.1; nine would show 0.100000001.
void DDX_Text(CDataExchange* dx, int id, float& v) { RealExchange(dx, id, v, 7); }
void DDX_Text(CDataExchange* dx, int id, double& v) { RealExchange(dx, id, v, 15); }

void DDX_Check(CDataExchange* dx, int id, int& v) {
  HWND h = dx->PrepareCtrl(id);
  // Stores the button's check state itself, so a three-state box can give 2 as well as 0 and 1.
  if (dx->m_bSaveAndValidate) v = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
  else ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(v), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& v) {
  // The group starts at control id and runs to the next WS_GROUP; v is the checked index or -1.
  HWND first = dx->PrepareCtrl(id);
  if (!first) return;
  std::vector<HWND> sib = Children(::GetParent(first));
  auto it = std::find(sib.begin(), sib.end(), first);
  // Stays -1 when the scan below finds no checked button.
  if (dx->m_bSaveAndValidate) v = -1;
  int index = 0;
  for (auto i = it; i != sib.end(); ++i) {
    WndRecord* r = Find(*i);
    // The first button usually carries WS_GROUP itself, so only a later one ends the group.
    if (i != it && (r->style & WS_GROUP)) break;
    DWORD t = r->style & BS_TYPEMASK;
    // Other controls between the buttons are passed over without using up an index: radio, label,
    // radio gives 0 and 1.
    if (r->className != "BUTTON" || (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON)) continue;
    if (dx->m_bSaveAndValidate) {
      if (::SendMessage(*i, BM_GETCHECK, 0, 0)) v = index;
    } else {
      ::SendMessage(*i, BM_SETCHECK, index == v ? 1 : 0, 0);
    }
    ++index;
  }
}

// Like the other list, slider and scroll exchanges, leaves v alone when the control cannot be had.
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
  // Saving takes the shown text, which need not be an item of the list. Loading tries to select a
  // matching item and otherwise puts the text in directly.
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
    // Only a whole match counts, so "10" does not select an item "100", as the prefix search of
    // DDX_CBString could.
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
    // With nothing selected the string is emptied, so an old value does not survive the save.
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
  // Attaches on the first exchange only; later passes in either direction stop here, before the
  // last control is changed.
  if (ctl.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (h) ctl.Attach(h);
}

template <class T> static void RangeCheck(CDataExchange* dx, T v, T lo, T hi, bool integral) {
  // Both limits are allowed: for 1 to 10, 10 passes and 11 fails. Nothing is checked while the
  // controls are being filled, so an out-of-range starting value can still be shown.
  if (!dx->m_bSaveAndValidate || (v >= lo && v <= hi)) return;
  CString msg;
  // long long holds the full range of both the signed and the unsigned types passed in.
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
  // Filling the dialog limits what can be typed. The limit does not shorten text already in the
  // control, so the length is checked again on saving.
  if (dx->m_hWndLastControl && !dx->m_bSaveAndValidate) ::SendMessage(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(n), 0);
  if (dx->m_bSaveAndValidate && v.GetLength() > n) {
    CString msg;
    msg.Format("Please enter no more than %d characters.", n);
    FailWith(dx, msg);
  }
}

