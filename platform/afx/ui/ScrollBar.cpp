// Scroll bar controls.
#include <QScrollBar>

#include "platform/afx/ui/ScrollBar.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {

// Builds a QScrollBar for a window record and turns its signals into scroll messages for the
// parent through ScrollToParent. The bar does not move by itself: a user action is reported and
// the slider is put back to the recorded position, and the owner moves it by SBM_SETSCROLLINFO,
// which ScrollBarProc applies. CScrollBar::Create makes the control under the class name
// SCROLLBAR.
QWidget* MakeScrollBar(WndRecord* rec, QWidget* parent, const char*) {
  auto* s = new QScrollBar((rec->style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
  s->setRange(0, 0);
  QObject::connect(s, &QAbstractSlider::actionTriggered, [rec, s](int a) {
    // Read before the reset below, which overwrites the slider position the user asked for.
    rec->scroll[0].nTrackPos = s->sliderPosition();
    // Keeps the reset from sending out slider signals of its own.
    QSignalBlocker b(s);
    s->setSliderPosition(rec->scroll[0].nPos);  // the owner decides the position
    ScrollToParent(rec, ActionCode(a), rec->scroll[0].nTrackPos);
  });
  QObject::connect(s, &QAbstractSlider::sliderReleased, [rec, s]() {
    ScrollToParent(rec, SB_THUMBPOSITION, s->sliderPosition());
    ScrollToParent(rec, SB_ENDSCROLL, 0);
  });
  return s;
}

LRESULT ScrollBarProc(WndRecord* rec, UINT msg, WPARAM, LPARAM lp, BOOL* handled) {
  *handled = FALSE;
  if (msg == SBM_SETSCROLLINFO) {
    auto* s = qobject_cast<QScrollBar*>(rec->widget.data());
    auto* si = reinterpret_cast<SCROLLINFO*>(lp);
    if (s && si) {
      QSignalBlocker b(s);
      // Qt's maximum is the last position, while nMax is the end of the content, so a page less
      // one comes off: 0 to 99 with page 10 gives 90. A page of 0 takes nothing off.
      int maxPos = si->nMax - std::max<int>(static_cast<int>(si->nPage) - 1, 0);
      // A page larger than the content collapses the range to nMin. The range goes in before the
      // value because setValue clamps to it.
      s->setRange(si->nMin, std::max(si->nMin, maxPos));
      s->setPageStep(std::max<int>(1, static_cast<int>(si->nPage)));
      s->setValue(si->nPos);
    }
    *handled = TRUE;
  }
  return 0;
}

}  // namespace zep::ui

// ---------------------------------------------------------------- scroll bars, sliders, progress

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
BOOL CScrollBar::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SCROLLBAR", "", style, r, parent, id);
}

