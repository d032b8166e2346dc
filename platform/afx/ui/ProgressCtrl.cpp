// Progress bars.
#include <QProgressBar>

#include "platform/afx/ui/ProgressCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {

QWidget* MakeProgress(WndRecord* rec, QWidget* parent, const char*) {
  auto* p = new QProgressBar(parent);
  p->setRange(0, 100);
  p->setValue(0);
  p->setTextVisible(false);
  if (rec->style & PBS_VERTICAL) p->setOrientation(Qt::Vertical);
  return p;
}

// Answers the bar's messages on the Qt widget. *handled goes back to FALSE for unknown messages
// and when the record's widget is gone or is no progress bar.
LRESULT ProgressProc(WndRecord* rec, UINT msg, WPARAM wp, LPARAM lp, BOOL* handled) {
  auto* p = qobject_cast<QProgressBar*>(rec->widget.data());
  *handled = TRUE;
  // Packs the minimum into the low word and the maximum into the high word, so 0 to 100 gives
  // 0x00640000; larger bounds lose their upper bits. Both lambdas capture p before the null check
  // but run only after it.
  const auto range16 = [p] { return static_cast<LRESULT>(MAKELONG(p->minimum() & 0xFFFF, p->maximum() & 0xFFFF)); };
  const auto setPos = [p](int n) {
    const int old = p->value();
    // QProgressBar ignores a value outside its range, so without the clamp a position of 150 on a
    // 0 to 100 bar would change nothing instead of filling it.
    p->setValue(std::clamp(n, p->minimum(), p->maximum()));
    return static_cast<LRESULT>(old);
  };
  if (!p) {
    *handled = FALSE;
    return 0;
  }
  switch (msg) {
    case PBM_SETRANGE: {
      const LRESULT old = range16();
      // Both bounds are read as unsigned 16-bit words, 0 to 65535; negative or larger ones need
      // PBM_SETRANGE32.
      p->setRange(LOWORD(lp), HIWORD(lp));
      return old;
    }
    case PBM_SETRANGE32: {
      const LRESULT old = range16();
      p->setRange(static_cast<int>(wp), static_cast<int>(lp));
      return old;
    }
    case PBM_GETRANGE:
      // The structure is optional; wParam alone picks which bound is returned.
      if (auto* r = reinterpret_cast<PBRANGE*>(lp)) *r = {p->minimum(), p->maximum()};
      return wp ? p->minimum() : p->maximum();
    case PBM_SETPOS: return setPos(static_cast<int>(wp));
    // The cast to int lets the offset be negative. The sum is clamped, not wrapped: 90 plus 20
    // stops at 100 and returns 90.
    case PBM_DELTAPOS: return setPos(p->value() + static_cast<int>(wp));
    case PBM_GETPOS: return p->value();
    case PBM_SETSTEP: {
      // Zero in userData means no step was set, so the default of 10 applies, also after a step of
      // 0.
      const int old = rec->userData ? static_cast<int>(rec->userData) : 10;
      rec->userData = static_cast<int>(wp);
      return old;
    }
    case PBM_STEPIT: {
      const int old = p->value();
      int next = old + (rec->userData ? static_cast<int>(rec->userData) : 10);
      // From 95 with step 10 on a 0 to 100 bar, next is 105 and becomes 5; exactly 100 stays, so
      // the bar can show full.
      if (next > p->maximum()) next = p->minimum() + (next - p->maximum());  // wraps, as the control does
      p->setValue(next);
      return old;
    }
    default:
      *handled = FALSE;
      return 0;
  }
}

}  // namespace zep::ui

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
BOOL CProgressCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "msctls_progress32", "", style, r, parent, id);
}
// A negative bound survives the trip through WPARAM because ProgressProc casts it back to int.
void CProgressCtrl::SetRange32(int a, int b) { ::SendMessage(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(a), b); }
void CProgressCtrl::GetRange(int& a, int& b) const {
  PBRANGE r{0, 0};
  ::SendMessage(m_hWnd, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&r));
  a = r.iLow;
  b = r.iHigh;
}
int CProgressCtrl::SetPos(int n) { return static_cast<int>(::SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(n), 0)); }
int CProgressCtrl::GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0)); }
int CProgressCtrl::OffsetPos(int d) { return static_cast<int>(::SendMessage(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(d), 0)); }
int CProgressCtrl::SetStep(int s) { return static_cast<int>(::SendMessage(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(s), 0)); }
int CProgressCtrl::StepIt() { return static_cast<int>(::SendMessage(m_hWnd, PBM_STEPIT, 0, 0)); }
