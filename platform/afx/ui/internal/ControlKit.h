// Private to the window layer's controls: what every control's widget half and class half share.
#pragma once

#include <QApplication>
#include <QObject>
#include <QEvent>
#include <QFocusEvent>
#include <QTreeWidget>

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/internal/Internal.h"

namespace zep::ui {

// The widget of control h as a W, or null.
template <class W> W* As(HWND h) {
  WndRecord* r = Find(h);
  return r ? qobject_cast<W*>(r->widget.data()) : nullptr;
}
inline WndRecord* Rec(HWND h) { return Find(h); }
// List and tree views are toolkit tree widgets.
inline QTreeWidget* LV(HWND h) { return As<QTreeWidget>(h); }

// Control h as a T for the length of a call: its own object when that is a T (a template
// control's object is of its class), else a T over the handle, since every control class works
// on its handle alone (a program may attach an object of another class); false when h is no window.
template <class T> class ControlAt {
 public:
  explicit ControlAt(HWND h) {
    CWnd* w = CWnd::FromHandle(h);
    if (!w) return;
    p_ = dynamic_cast<T*>(w);
    if (!p_) {
      temp_.m_hWnd = h;
      p_ = &temp_;
    }
  }
  ~ControlAt() { temp_.m_hWnd = nullptr; }
  ControlAt(const ControlAt&) = delete;
  ControlAt& operator=(const ControlAt&) = delete;
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T temp_;
  T* p_ = nullptr;
};

// Programmatic changes must not notify the parent; the guard marks them.
struct Quiet {
  explicit Quiet(WndRecord* r) : r_(r) { if (r_) ++r_->userQuiet; }
  ~Quiet() { if (r_) --r_->userQuiet; }
  WndRecord* r_;
};

// WM_NOTIFY to the parent with nm's header filled in for control h.
// Escape and Return inside a dialog-like window: Cancel, a focused push button pressed, else the
// default button; a multi-line edit that wants Return keeps it. True when the key was used.
BOOL DialogKey(CWnd* dialog, MSG* m, UINT defaultId);
// Tab and Shift+Tab inside a dialog-like window: the focus moves to the next (previous) visible,
// enabled WS_TABSTOP child in creation order, wrapping round. True when the key was used.
BOOL DialogTabKey(CWnd* dialog, MSG* m);
// The parent's answer.
LRESULT SendNotify(HWND h, NMHDR* nm);
void Notify(HWND h, UINT code);

// Tells the parent of a control when its widget gains or loses the focus (setCode / killCode,
// 0 for none). Owned by the widget it watches; it reaches the window through the widget's
// binding at each event, so focus leaving a widget whose window has been destroyed (the widget
// itself goes later) notifies no one.
class FocusWatch : public QObject {
 public:
  FocusWatch(QWidget* widget, UINT setCode, UINT killCode) : QObject(widget), set_(setCode), kill_(killCode) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    const bool in = e->type() == QEvent::FocusIn;
    if ((!in && e->type() != QEvent::FocusOut) || !watched->isWidgetType()) return false;
    // A menu or the control's own list dropping down leaves the focus where it was.
    if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason) return false;
    WndRecord* rec = BoundRecord(static_cast<QWidget*>(watched));
    if (!rec) return false;
    // The control hears it first, as a window of its own (a subclass may act on losing the
    // focus), then tells its parent. The window gaining the focus is named to the one losing it.
    const HWND h = rec->hwnd;
    HWND other = nullptr;
    if (!in)
      if (const WndRecord* next = BoundRecord(QApplication::focusWidget())) other = next->hwnd;
    Dispatch(rec, in ? WM_SETFOCUS : WM_KILLFOCUS, reinterpret_cast<WPARAM>(other), 0);
    const UINT code = in ? set_ : kill_;
    if (code && Find(h)) AfxNotifyParent(h, code);
    return false;
  }

 private:
  UINT set_, kill_;
};

// Item data of combo boxes, list boxes, list views and tree views.
constexpr int kDataRole = Qt::UserRole + 1;

BOOL CreateControl(CWnd* self, LPCTSTR cls, LPCTSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

// Scroll bars and sliders: WM_HSCROLL / WM_VSCROLL to the parent, and the code of a slider action.
void ScrollToParent(WndRecord* rec, UINT code, int pos);
UINT ActionCode(int action);

// The widget halves of the control classes (ControlKit.cpp registers them).
QWidget* MakeButton(WndRecord* rec, QWidget* parent, const char* text);
LRESULT ButtonProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);
QWidget* MakeEdit(WndRecord* rec, QWidget* parent, const char* text);
LRESULT EditProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);
QWidget* MakeStatic(WndRecord* rec, QWidget* parent, const char* text);
LRESULT StaticProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);
QWidget* MakeCombo(WndRecord* rec, QWidget* parent, const char* text);
QWidget* MakeList(WndRecord* rec, QWidget* parent, const char* text);
QWidget* MakeScrollBar(WndRecord* rec, QWidget* parent, const char* text);
LRESULT ScrollBarProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);
QWidget* MakeSlider(WndRecord* rec, QWidget* parent, const char* text);
QWidget* MakeProgress(WndRecord* rec, QWidget* parent, const char* text);
LRESULT ProgressProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);
QWidget* MakeSpin(WndRecord* rec, QWidget* parent, const char* text);
QWidget* MakeListView(WndRecord* rec, QWidget* parent, const char* text);
LRESULT ListViewProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled);
QWidget* MakeTreeView(WndRecord* rec, QWidget* parent, const char* text);
QWidget* MakeTab(WndRecord* rec, QWidget* parent, const char* text);

}  // namespace zep::ui
