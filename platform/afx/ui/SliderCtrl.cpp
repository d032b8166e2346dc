// Slider (track bar) controls.
#include <QSlider>

#include "platform/afx/ui/SliderCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {

// Builds a QSlider for a window record and reports the user's moves to the parent as scroll
// messages. Unlike the scroll bar, the slider keeps the position the user gives it. The
// CSliderCtrl methods look the QSlider up from the window handle on each call, and without one the
// setters do nothing and the getters give 0.
QWidget* MakeSlider(WndRecord* rec, QWidget* parent, const char*) {
  auto* s = new QSlider((rec->style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  s->setRange(0, 100);
  // TBS_BOTH matters only together with TBS_AUTOTICKS; without the latter the slider keeps Qt's
  // default of no ticks.
  if (rec->style & TBS_AUTOTICKS) s->setTickPosition((rec->style & TBS_BOTH) ? QSlider::TicksBothSides : QSlider::TicksBelow);
  QObject::connect(s, &QAbstractSlider::actionTriggered, [rec, s](int a) {
    // Nothing is reported while the record is marked userQuiet.
    if (!rec->userQuiet) ScrollToParent(rec, ActionCode(a), s->sliderPosition());
  });
  QObject::connect(s, &QAbstractSlider::sliderReleased, [rec, s]() {
    // The final position goes first, then the end of the scroll, which carries no position.
    ScrollToParent(rec, SB_THUMBPOSITION, s->sliderPosition());
    ScrollToParent(rec, SB_ENDSCROLL, 0);
  });
  return s;
}

}  // namespace zep::ui

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
BOOL CSliderCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "msctls_trackbar32", "", style, r, parent, id);
}
int CSliderCtrl::GetPos() const { auto* s = As<QSlider>(m_hWnd); return s ? s->value() : 0; }
void CSliderCtrl::SetPos(int p) {
  if (auto* s = As<QSlider>(m_hWnd)) { Quiet q(Rec(m_hWnd)); s->setValue(p); }
}
void CSliderCtrl::SetRange(int a, int b, BOOL) {
  // QSlider pulls its value into the new range, so the position can change here too.
  if (auto* s = As<QSlider>(m_hWnd)) { Quiet q(Rec(m_hWnd)); s->setRange(a, b); }
}
void CSliderCtrl::GetRange(int& a, int& b) const {
  auto* s = As<QSlider>(m_hWnd);
  a = s ? s->minimum() : 0;
  b = s ? s->maximum() : 0;
}
int CSliderCtrl::GetRangeMin() const { auto* s = As<QSlider>(m_hWnd); return s ? s->minimum() : 0; }
int CSliderCtrl::GetRangeMax() const { auto* s = As<QSlider>(m_hWnd); return s ? s->maximum() : 0; }
// QSlider raises the maximum when the new minimum lies above it; SetRangeMax lowers the minimum in
// the same way.
void CSliderCtrl::SetRangeMin(int a, BOOL) { if (auto* s = As<QSlider>(m_hWnd)) s->setMinimum(a); }
void CSliderCtrl::SetRangeMax(int b, BOOL) { if (auto* s = As<QSlider>(m_hWnd)) s->setMaximum(b); }
// Shows only on a slider that was created with TBS_AUTOTICKS.
void CSliderCtrl::SetTicFreq(int f) { if (auto* s = As<QSlider>(m_hWnd)) s->setTickInterval(f); }
int CSliderCtrl::SetPageSize(int n) {
  auto* s = As<QSlider>(m_hWnd);
  // Read before the change, because the caller gets the previous size back.
  int old = s ? s->pageStep() : 0;
  if (s) s->setPageStep(n);
  return old;
}
int CSliderCtrl::SetLineSize(int n) {
  auto* s = As<QSlider>(m_hWnd);
  int old = s ? s->singleStep() : 0;
  if (s) s->setSingleStep(n);
  return old;
}

