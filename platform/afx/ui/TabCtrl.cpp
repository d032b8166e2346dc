// Tab controls over a toolkit tab bar; a multi-line one wraps its tabs into rows.
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QTabBar>

#include <vector>

#include "platform/afx/ui/TabCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {
namespace {

// A tab bar whose tabs wrap into as many rows as its width needs, in order, instead of
// scrolling; it places, draws and hit-tests the tabs itself.
class WrapTabBar : public QTabBar {
 public:
  using QTabBar::QTabBar;

  // The tabs' places at the bar's width (rows from the top).
  std::vector<QRect> Places(int width) const {
    // With three tabs of 40 x 20 in a width of 100, the first two sit at x 0 and 40; the third
    // would end at 120, so it starts a new row at (0, 20).
    std::vector<QRect> places;
    int x = 0, y = 0;
    for (int i = 0; i < count(); ++i) {
      const QSize size = tabSizeHint(i);
      // The x > 0 test lets a tab wider than the bar stay on the row it starts, where otherwise an
      // empty row would come before it.
      if (x > 0 && x + size.width() > width) x = 0, y += size.height();
      places.emplace_back(x, y, size.width(), size.height());
      x += size.width();
    }
    return places;
  }
  // Gives a null rectangle for an index out of range.
  QRect Place(int i) const {
    const std::vector<QRect> places = Places(width());
    return i >= 0 && i < static_cast<int>(places.size()) ? places[i] : QRect();
  }
  int Rows() const {
    // Starting at -1 makes the first row, whose top is 0, count as a change. No tabs means no
    // rows.
    int rows = 0, top = -1;
    for (const QRect& r : Places(width()))
      if (r.top() != top) ++rows, top = r.top();
    return rows;
  }
  // The height of the rows at a width.
  int HeightAt(int width) const {
    const std::vector<QRect> places = Places(width);
    // QRect::bottom() is top + height - 1, hence the 1: two rows of 20 end at 39 and give 40. An
    // empty bar keeps the toolkit's height.
    return places.empty() ? QTabBar::sizeHint().height() : places.back().bottom() + 1;
  }
  QSize sizeHint() const override { return {QTabBar::sizeHint().width(), HeightAt(width())}; }
  // A least width of 0 lets a layout make the bar narrow, and the tabs then wrap into more rows.
  QSize minimumSizeHint() const override { return {0, HeightAt(width())}; }

 protected:
  // Replaces the base painting entirely, as that would draw the tabs where QTabBar places them.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const std::vector<QRect> places = Places(width());
    for (int i = 0; i < static_cast<int>(places.size()); ++i) {
      QStyleOptionTab option;
      initStyleOption(&option, i);
      // Must come after initStyleOption, which fills in the base class's rectangle.
      option.rect = places[i];
      style()->drawControl(QStyle::CE_TabBarTab, &option, &painter, this);
    }
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const std::vector<QRect> places = Places(width());
    for (int i = 0; i < static_cast<int>(places.size()); ++i)
      if (places[i].contains(e->position().toPoint()) && isTabEnabled(i)) {
        // The click signal goes first so that MakeTab's connections send TCN_SELCHANGING before
        // TCN_SELCHANGE. A press on a disabled tab or beside the tabs does nothing.
        emit tabBarClicked(i);
        setCurrentIndex(i);
        return;
      }
  }
  // The base handlers for moves and releases rely on QTabBar's own tab places, which don't match
  // the wrapped rows, and its wheel handler can switch tabs; all three are left empty.
  void mouseMoveEvent(QMouseEvent*) override {}
  void mouseReleaseEvent(QMouseEvent*) override {}
  void wheelEvent(QWheelEvent*) override {}
};

}  // namespace

// Both connections hold the raw record pointer, so the record must outlive the bar's signals.
// While userQuiet is set no notice is sent, which keeps changes made by code apart from the
// user's.
QWidget* MakeTab(WndRecord* rec, QWidget* parent, const char*) {
  QTabBar* t = (rec->style & TCS_MULTILINE) ? new WrapTabBar(parent) : new QTabBar(parent);
  // Scroll buttons serve the single-row bar only; a wrapped one shows all its tabs.
  t->setUsesScrollButtons(!(rec->style & TCS_MULTILINE));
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
  // Qt makes the first tab added to an empty bar current and signals it; Quiet keeps that from
  // reaching the parent as a user's choice.
  Quiet q(Find(m_hWnd));
  return t->insertTab(n, FromAnsi(s));
}
// Inserts through the text overload, then stores lParam as the tab's data, where GetItem reads it
// back. Without TCIF_TEXT the tab starts with an empty label.
LONG CTabCtrl::InsertItem(int n, TCITEM* item) {
  LONG i = InsertItem(n, item && (item->mask & TCIF_TEXT) ? item->pszText : "");
  if (i >= 0 && item && (item->mask & TCIF_PARAM))
    if (auto* t = As<QTabBar>(m_hWnd)) t->setTabData(i, QVariant::fromValue<qlonglong>(item->lParam));
  return i;
}
BOOL CTabCtrl::DeleteItem(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count()) return FALSE;
  // Removing the current tab makes Qt select another, and the parent should not hear of it.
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
// Selects without notices, unlike SelectByUser. Returns the previous index; -1 means either that
// the call was refused or that no tab was current.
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
    // cchTextMax counts the ending zero: with 4, "Files" comes back as "Fil".
    size_t c = std::min(a.size(), static_cast<size_t>(item->cchTextMax - 1));
    memcpy(item->pszText, a.data(), c);
    item->pszText[c] = 0;
  }
  if (item->mask & TCIF_PARAM) item->lParam = static_cast<LPARAM>(t->tabData(n).toLongLong());
  return TRUE;
}
// Changes only what the mask names, so text can be replaced without losing lParam.
BOOL CTabCtrl::SetItem(int n, TCITEM* item) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !item || n < 0 || n >= t->count()) return FALSE;
  if (item->mask & TCIF_TEXT) t->setTabText(n, FromAnsi(item->pszText));
  if (item->mask & TCIF_PARAM) t->setTabData(n, QVariant::fromValue<qlonglong>(item->lParam));
  return TRUE;
}
int CTabCtrl::GetRowCount() const {
  if (auto* w = dynamic_cast<WrapTabBar*>(As<QTabBar>(m_hWnd))) return w->Rows();
  return GetItemCount() ? 1 : 0;
}
// Tells the height the tabs would need at a given width without resizing the bar, so a parent can
// lay out first. For a single-row bar the width makes no difference.
int CTabCtrl::GetRowsHeight(int width) const {
  auto* t = As<QTabBar>(m_hWnd);
  if (auto* w = dynamic_cast<WrapTabBar*>(t)) return w->HeightAt(width);
  return t ? t->sizeHint().height() : 24;
}
void CTabCtrl::AdjustRect(BOOL larger, LPRECT r) {
  auto* t = As<QTabBar>(m_hWnd);
  // A wrapped bar's hint counts rows at its present width, so the control should have its new
  // width before this is called.
  int h = t ? t->sizeHint().height() : 24;
  if (larger) r->top -= h + 2;
  else { r->top += h + 2; r->left += 2; r->right -= 2; r->bottom -= 2; }
}
BOOL CTabCtrl::GetItemRect(int n, LPRECT r) const {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || !r || n < 0 || n >= t->count()) return FALSE;
  auto* w = dynamic_cast<WrapTabBar*>(t);
  // A wrapped bar must answer from its own places, because tabRect knows nothing of the rows.
  QRect q = w ? w->Place(n) : t->tabRect(n);
  *r = RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
  return TRUE;
}
// Acts as a click would, so Quiet is left out. TCN_SELCHANGING is sent by hand because
// setCurrentIndex raises no click signal. Choosing the current tab again sends nothing.
void CTabCtrl::SelectByUser(int n) {
  auto* t = As<QTabBar>(m_hWnd);
  if (!t || n < 0 || n >= t->count() || n == t->currentIndex()) return;
  Notify(m_hWnd, TCN_SELCHANGING);
  t->setCurrentIndex(n);  // TCN_SELCHANGE follows from the bar
}
