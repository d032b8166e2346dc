// The control classes' registration and the notifications every control sends.
#include <QAbstractSlider>

#include "platform/afx/ui/ComboBoxEx.h"
#include "platform/afx/ui/internal/ControlKit.h"

namespace zep::ui {

// Fills in the sender fields and returns the parent's answer, or 0 when the handle is unknown or
// has no parent. Callers pass the header inside a larger record, so it has to be that record's
// first member for the parent to cast back from its address.
LRESULT SendNotify(HWND h, NMHDR* nm) {
  WndRecord* r = Find(h);
  if (!r || !r->parent) return 0;
  nm->hwndFrom = h;
  nm->idFrom = static_cast<UINT_PTR>(r->id);
  return ::SendMessage(r->parent, WM_NOTIFY, static_cast<WPARAM>(r->id), reinterpret_cast<LPARAM>(nm));
}

// For codes that carry nothing beyond the header. The parent's answer is dropped, and the record
// lives on this stack frame, so it is valid only during the call.
void Notify(HWND h, UINT code) {
  NMHDR nm{h, 0, code};
  SendNotify(h, &nm);
}

BOOL CreateControl(CWnd* self, LPCTSTR cls, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return self->CreateEx(0, cls, text, style | WS_CHILD, rect, parent, id);
}

void ScrollToParent(WndRecord* rec, UINT code, int pos) {
  if (!rec->parent) return;
  bool vert = (rec->style & SBS_VERT) != 0;
  // A trackbar has its own style bit for vertical, so the scroll bar's bit, tested above, must not
  // decide for it.
  if (rec->className == "MSCTLS_TRACKBAR32") vert = (rec->style & TBS_VERT) != 0;
  ::SendMessage(rec->parent, vert ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(rec->hwnd));
}

// Turns a Qt slider action into the scroll code a parent expects in WM_HSCROLL or WM_VSCROLL. An
// action without a case of its own ends as SB_ENDSCROLL.
UINT ActionCode(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_ENDSCROLL;
  }
}

// Hot-key fields (HotKeyCtrl.cpp).
QWidget* MakeHotKey(WndRecord* rec, QWidget* parent, const char* text);
LRESULT HotKeyProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);
// Extended combo boxes (ComboBoxEx.cpp).
QWidget* MakeComboEx(WndRecord* rec, QWidget* parent, const char* text);
LRESULT ComboExProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);

namespace {
// Each use in the table below makes a separate plain function, so its address can be stored as the
// factory of one control class. The object returned is the caller's to free.
template <class T> CWnd* New() { return new T; }

// The constructor fills the class table while this file's statics are initialised. A null
// procedure marks a class that brings no message handling of its own. The class names are in upper
// case, the spelling that the className tests compare with.
struct Registrar {
  Registrar() {
    RegisterControlClass("BUTTON", &MakeButton, &ButtonProc, &New<CButton>);
    RegisterControlClass("EDIT", &MakeEdit, &EditProc, &New<CEdit>);
    RegisterControlClass("STATIC", &MakeStatic, &StaticProc, &New<CStatic>);
    RegisterControlClass("COMBOBOX", &MakeCombo, nullptr, &New<CComboBox>);
    RegisterControlClass("LISTBOX", &MakeList, nullptr, &New<CListBox>);
    RegisterControlClass("SCROLLBAR", &MakeScrollBar, &ScrollBarProc, &New<CScrollBar>);
    RegisterControlClass("MSCTLS_TRACKBAR32", &MakeSlider, nullptr, &New<CSliderCtrl>);
    RegisterControlClass("MSCTLS_PROGRESS32", &MakeProgress, &ProgressProc, &New<CProgressCtrl>);
    RegisterControlClass("MSCTLS_UPDOWN32", &MakeSpin, nullptr, &New<CSpinButtonCtrl>);
    RegisterControlClass("SYSLISTVIEW32", &MakeListView, &ListViewProc, &New<CListCtrl>);
    RegisterControlClass("SYSTREEVIEW32", &MakeTreeView, nullptr, &New<CTreeCtrl>);
    RegisterControlClass("SYSTABCONTROL32", &MakeTab, nullptr, &New<CTabCtrl>);
    RegisterControlClass("MSCTLS_HOTKEY32", &MakeHotKey, &HotKeyProc, &New<CHotKeyCtrl>);
    RegisterControlClass("COMBOBOXEX32", &MakeComboEx, &ComboExProc, &New<CComboBoxEx>);
  }
} g_registrar;

}  // namespace

}  // namespace zep::ui

void AfxNotifyParent(HWND h, UINT code) {
  using namespace zep::ui;
  WndRecord* r = Find(h);
  // A record with userQuiet above zero is being changed by the program, so its parent hears
  // nothing.
  if (!r || !r->parent || r->userQuiet) return;
  ::SendMessage(r->parent, WM_COMMAND, MAKEWPARAM(r->id, code), reinterpret_cast<LPARAM>(h));
}
