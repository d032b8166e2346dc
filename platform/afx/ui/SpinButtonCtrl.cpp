// Up-down controls and their buddy windows.
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {

// Makes an up-down control from two tool buttons and keeps its range, position, step and buddy in
// a SpinData hung on the window record. A click runs Step, which reads the position with GetPos,
// lets the parent refuse or change the move, stores it with SetPos and then sends a scroll
// message. With UDS_SETBUDDYINT the buddy's text doubles as the position: SetPos writes it and
// GetPos reads it back. The range may run either way, so code that clamps sorts the two limits
// first.
struct SpinData {
  int lower = 100, upper = 0, pos = 0;  // the system's default range runs backwards
  // Multiplies the direction of an arrow click; SetAccel changes it.
  int step = 1;
  HWND buddy = nullptr;
};

QWidget* MakeSpin(WndRecord* rec, QWidget* parent, const char*) {
  auto* w = new QWidget(parent);
  bool horz = rec->style & UDS_HORZ;
  QBoxLayout* lay = horz ? static_cast<QBoxLayout*>(new QHBoxLayout(w)) : new QVBoxLayout(w);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  auto* up = new QToolButton(w);
  auto* down = new QToolButton(w);
  up->setArrowType(horz ? Qt::RightArrow : Qt::UpArrow);
  down->setArrowType(horz ? Qt::LeftArrow : Qt::DownArrow);
  // A held button emits clicked repeatedly, so each repeat runs a full Step with its
  // notifications.
  up->setAutoRepeat(true);
  down->setAutoRepeat(true);
  up->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  down->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (horz) { lay->addWidget(down); lay->addWidget(up); }
  else { lay->addWidget(up); lay->addWidget(down); }
  // The record holds this as an untyped pointer, so the matching delete is stored next to it.
  rec->extra = new SpinData;
  rec->freeExtra = [](void* p) { delete static_cast<SpinData*>(p); };
  // A click that arrives after the control's window went (its owner ended it on the press) does nothing.
  QObject::connect(up, &QToolButton::clicked, [rec]() {
    if (ControlAt<CSpinButtonCtrl> spin(rec->hwnd); spin) spin->Step(1);
  });
  QObject::connect(down, &QToolButton::clicked, [rec]() {
    if (ControlAt<CSpinButtonCtrl> spin(rec->hwnd); spin) spin->Step(-1);
  });
  return w;
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CSpinButtonCtrl

IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

static SpinData* Spin(HWND h) {
  WndRecord* r = Find(h);
  // The class name is checked before the cast, because extra is untyped. The comparison is in
  // upper case although Create passes the name in lower case.
  return r && r->className == "MSCTLS_UPDOWN32" ? static_cast<SpinData*>(r->extra) : nullptr;
}

static void ShowBuddy(HWND h) {
  SpinData* d = Spin(h);
  WndRecord* r = Find(h);
  // A non-null d means that Find succeeded for this handle, so r needs no test of its own.
  if (!d || !d->buddy || !(r->style & UDS_SETBUDDYINT)) return;
  ::SetWindowText(d->buddy, std::to_string(d->pos).c_str());
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  if (!CreateControl(this, "msctls_updown32", "", style, r, parent, id)) return FALSE;
  if (style & UDS_AUTOBUDDY) {
    // The buddy is the control created just before.
    HWND prev = ::GetWindow(m_hWnd, GW_HWNDPREV);
    // Besides storing the buddy, this aligns the two controls and shows the position.
    if (prev) SetBuddy(CWnd::FromHandle(prev));
  }
  return TRUE;
}
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* w) {
  SpinData* d = Spin(m_hWnd);
  if (!d) return nullptr;
  CWnd* old = CWnd::FromHandle(d->buddy);
  d->buddy = w ? w->GetSafeHwnd() : nullptr;
  WndRecord* r = Find(m_hWnd);
  WndRecord* b = Find(d->buddy);
  // Geometry is changed only when an alignment style is set and both windows have widgets.
  if (r && b && b->widget && r->widget && (r->style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) {
    // Sits against the buddy's edge, inside its height.
    QRect g = b->widget->geometry();
    // A control created without a width gets 16 pixels.
    int w2 = r->widget->width() ? r->widget->width() : 16;
    // UDS_ALIGNRIGHT wins when both alignment bits are set. A buddy at x 10 with width 100 ends at
    // pixel 109; with w2 16 it shrinks to 10 to 93 and the arrows take 94 to 109.
    if (r->style & UDS_ALIGNRIGHT) {
      b->widget->setGeometry(g.adjusted(0, 0, -w2, 0));
      r->widget->setGeometry(g.right() - w2 + 1, g.top(), w2, g.height());
    } else {
      b->widget->setGeometry(g.adjusted(w2, 0, 0, 0));
      r->widget->setGeometry(g.left(), g.top(), w2, g.height());
    }
  }
  ShowBuddy(m_hWnd);
  return old;
}
CWnd* CSpinButtonCtrl::GetBuddy() const {
  SpinData* d = Spin(m_hWnd);
  return d ? CWnd::FromHandle(d->buddy) : nullptr;
}
void CSpinButtonCtrl::SetRange32(int a, int b) {
  if (SpinData* d = Spin(m_hWnd)) {
    d->lower = a;
    d->upper = b;
    int lo = std::min(a, b), hi = std::max(a, b);
    // With position 80, a new range of 0 to 50 leaves 50. The buddy's text is not rewritten here,
    // only by ShowBuddy.
    d->pos = std::clamp(d->pos, lo, hi);
  }
}
void CSpinButtonCtrl::GetRange32(int& a, int& b) const {
  SpinData* d = Spin(m_hWnd);
  a = d ? d->lower : 0;
  b = d ? d->upper : 0;
}
DWORD CSpinButtonCtrl::GetRange() const {
  SpinData* d = Spin(m_hWnd);
  // The upper limit is in the low word and the lower limit in the high word: 1 to 10 gives
  // 0x0001000A. Limits beyond 16 bits are cut, so GetRange32 is the one to use for them.
  return d ? static_cast<DWORD>(MAKELONG(d->upper, d->lower)) : 0;
}
int CSpinButtonCtrl::SetPos(int p) {
  SpinData* d = Spin(m_hWnd);
  if (!d) return 0;
  // The stored position, without looking at what the user may have typed into the buddy since.
  int old = d->pos;
  int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
  d->pos = std::clamp(p, lo, hi);
  ShowBuddy(m_hWnd);
  return old;
}
int CSpinButtonCtrl::GetPos() const {
  SpinData* d = Spin(m_hWnd);
  if (!d) return 0;
  WndRecord* r = Find(m_hWnd);
  if (d->buddy && (r->style & UDS_SETBUDDYINT)) {
    // The buddy's text is the position when it holds a number in range.
    char buf[64];
    ::GetWindowText(d->buddy, buf, sizeof buf);
    char* end = nullptr;
    long v = strtol(buf, &end, 10);
    int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
    // Text that fits updates the stored position even though the method is const. With a range of
    // 0 to 100, "42" is taken, while "250", an empty text or a word leaves the old position.
    // strtol stops at the first character that is no digit, so "12 px" reads as 12.
    if (end != buf && v >= lo && v <= hi) d->pos = static_cast<int>(v);
  }
  return d->pos;
}
BOOL CSpinButtonCtrl::SetAccel(int n, const UDACCEL* accel) {
  SpinData* d = Spin(m_hWnd);
  if (!d || n <= 0 || !accel) return FALSE;
  // Calling with entries but none that starts at 0 seconds puts the step back to 1.
  d->step = 1;
  for (int i = 0; i < n; ++i)
    if (accel[i].nSec == 0 && accel[i].nInc > 0) {
      // The first match counts: {0, 5} and {2, 20} give a step of 5, and the later entry has no
      // effect.
      d->step = static_cast<int>(accel[i].nInc);
      break;
    }
  return TRUE;
}
void CSpinButtonCtrl::Step(int delta) {
  SpinData* d = Spin(m_hWnd);
  WndRecord* r = Find(m_hWnd);
  if (!d || !r) return;
  // Goes through GetPos so that a number typed into the buddy is the starting point.
  int cur = GetPos();
  // The up arrow moves toward the upper end of the range, whichever way it runs.
  int dir = (d->upper >= d->lower ? delta : -delta) * d->step;
  NMUPDOWN nm{{m_hWnd, static_cast<UINT_PTR>(r->id), UDN_DELTAPOS}, cur, dir};
  // A nonzero answer from the parent cancels the step before anything has changed.
  if (r->parent && ::SendMessage(r->parent, WM_NOTIFY, static_cast<WPARAM>(r->id), reinterpret_cast<LPARAM>(&nm))) return;
  int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
  // Taken from nm and not from dir, since the parent may have altered iDelta while handling the
  // notification.
  int next = cur + nm.iDelta;
  // In a range of 0 to 100, a step up from 100 gives 101 and wraps to 0, and a step down from 0
  // wraps to 100. Without UDS_WRAP, SetPos clamps instead.
  if (r->style & UDS_WRAP) {
    if (next > hi) next = lo;
    if (next < lo) next = hi;
  }
  SetPos(next);
  // Setting the buddy's text can run other handlers, so the record is looked up again before r and
  // d are used. The message has 16 bits for the position; a parent with a larger range should ask
  // GetPos.
  if (Find(m_hWnd) && r->parent)
    ::SendMessage(r->parent, (r->style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, d->pos),
                  reinterpret_cast<LPARAM>(m_hWnd));
}
