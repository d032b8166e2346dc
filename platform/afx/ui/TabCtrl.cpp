// Tab controls over a toolkit tab bar.
#include <QTabBar>

#include "platform/afx/ui/TabCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {

QWidget* MakeTab(WndRecord* rec, QWidget* parent, const char*) {
  auto* t = new QTabBar(parent);
  t->setDrawBase(true);
  t->setExpanding(false);
  QObject::connect(t, &QTabBar::tabBarClicked, [rec](int) {
    if (!rec->userQuiet) Notify(rec->hwnd, TCN_SELCHANGING);
  });
  QObject::connect(t, &QTabBar::currentChanged, [rec](int) {
    if (!rec->userQuiet) Notify(rec->hwnd, TCN_SELCHANGE);
  });
  return t;
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CTabCtrl

IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)

BOOL CTabCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SysTabControl32", "", style, r, parent, id);
}
LONG CTabCtrl::InsertItem(int n, LPCTSTR s) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t) return -1;
  Quiet q(Find(m_hWnd));
  return t->insertTab(n, FromAnsi(s));
}
LONG CTabCtrl::InsertItem(int n, TCITEM* item) {
  LONG i = InsertItem(n, item && (item->mask & TCIF_TEXT) ? item->pszText : "");
  if (i >= 0 && item && (item->mask & TCIF_PARAM))
    if (auto* t = As<QTabBar>(m_hWnd)) t->setTabData(i, QVariant::fromValue<qlonglong>(item->lParam));
  return i;
}
BOOL CTabCtrl::DeleteItem(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count()) return FALSE;
  Quiet q(Find(m_hWnd));
  t->removeTab(n);
  return TRUE;
}
BOOL CTabCtrl::DeleteAllItems() {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t) return FALSE;
  Quiet q(Find(m_hWnd));
  while (t->count()) t->removeTab(0);
  return TRUE;
}
int CTabCtrl::GetItemCount() const { auto* t = As<QTabBar>(m_hWnd); return t ? t->count() : 0; }
int CTabCtrl::GetCurSel() const { auto* t = As<QTabBar>(m_hWnd); return t ? t->currentIndex() : -1; }
int CTabCtrl::SetCurSel(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count()) return -1;
  Quiet q(Find(m_hWnd));
  int old = t->currentIndex();
  t->setCurrentIndex(n);
  return old;
}
BOOL CTabCtrl::GetItem(int n, TCITEM* item) const {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !item || n < 0 || n >= t->count()) return FALSE;
  if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
    std::string a = ToAnsi(t->tabText(n));
    size_t c = std::min(a.size(), static_cast<size_t>(item->cchTextMax - 1));
    memcpy(item->pszText, a.data(), c);
    item->pszText[c] = 0;
  }
  if (item->mask & TCIF_PARAM) item->lParam = static_cast<LPARAM>(t->tabData(n).toLongLong());
  return TRUE;
}
BOOL CTabCtrl::SetItem(int n, TCITEM* item) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !item || n < 0 || n >= t->count()) return FALSE;
  if (item->mask & TCIF_TEXT) t->setTabText(n, FromAnsi(item->pszText));
  if (item->mask & TCIF_PARAM) t->setTabData(n, QVariant::fromValue<qlonglong>(item->lParam));
  return TRUE;
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT r) {
  auto* t = As<QTabBar>(m_hWnd);
  int h = t ? t->sizeHint().height() : 24;
  if (larger) r->top -= h + 2;
  else { r->top += h + 2; r->left += 2; r->right -= 2; r->bottom -= 2; }
}
BOOL CTabCtrl::GetItemRect(int n, LPRECT r) const {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !r || n < 0 || n >= t->count()) return FALSE;
  QRect q = t->tabRect(n);
  *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
  return TRUE;
}
void CTabCtrl::SelectByUser(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count() || n == t->currentIndex()) return;
  Notify(m_hWnd, TCN_SELCHANGING);
  t->setCurrentIndex(n);  // TCN_SELCHANGE follows from the bar
}
