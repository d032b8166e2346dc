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

}  // namespace zep::ui

IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
BOOL CProgressCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "msctls_progress32", "", style, r, parent, id);
}
void CProgressCtrl::SetRange32(int a, int b) { if (auto* p = As<QProgressBar>(m_hWnd)) p->setRange(a, b); }
void CProgressCtrl::GetRange(int& a, int& b) const {
  auto* p = As<QProgressBar>(m_hWnd);
  a = p ? p->minimum() : 0;
  b = p ? p->maximum() : 0;
}
int CProgressCtrl::SetPos(int n) {
  auto* p = As<QProgressBar>(m_hWnd);
  if (!p) return 0;
  int old = p->value();
  p->setValue(std::clamp(n, p->minimum(), p->maximum()));
  return old;
}
int CProgressCtrl::GetPos() const { auto* p = As<QProgressBar>(m_hWnd); return p ? p->value() : 0; }
int CProgressCtrl::OffsetPos(int d) { return SetPos(GetPos() + d); }
int CProgressCtrl::SetStep(int s) {
  WndRecord* r = Rec(m_hWnd);
  if (!r) return 0;
  int old = r->userData ? static_cast<int>(r->userData) : 10;
  r->userData = s;
  return old;
}
int CProgressCtrl::StepIt() {
  WndRecord* r = Rec(m_hWnd);
  int step = r && r->userData ? static_cast<int>(r->userData) : 10;
  auto* p = As<QProgressBar>(m_hWnd);
  if (!p) return 0;
  int old = p->value();
  int next = old + step;
  if (next > p->maximum()) next = p->minimum() + (next - p->maximum());  // wraps, as the control does
  p->setValue(next);
  return old;
}
