// List boxes over a toolkit list widget; the string code is shared with combo boxes.
#include <QListWidget>
#include <QScrollBar>

#include "platform/afx/ui/ListBox.h"
#include "platform/afx/ui/internal/ItemStrings.h"

using namespace zep::ui;

namespace zep::ui {

QWidget* MakeList(WndRecord* rec, QWidget* parent, const char*) {
  auto* l = new QListWidget(parent);
  if (rec->style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) {
    l->setItemDelegate(new OwnerDrawDelegate(rec, ODT_LISTBOX, (rec->style & LBS_OWNERDRAWVARIABLE) != 0, l));
    l->setUniformItemSizes(!(rec->style & LBS_OWNERDRAWVARIABLE));
  }
  if (rec->style & LBS_EXTENDEDSEL) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  else if (rec->style & LBS_MULTIPLESEL) l->setSelectionMode(QAbstractItemView::MultiSelection);
  QObject::connect(l, &QListWidget::itemSelectionChanged, [rec]() {
    if (!rec->userQuiet && (rec->style & LBS_NOTIFY)) AfxNotifyParent(rec->hwnd, LBN_SELCHANGE);
  });
  QObject::connect(l, &QListWidget::itemDoubleClicked, [rec]() {
    if (rec->style & LBS_NOTIFY) AfxNotifyParent(rec->hwnd, LBN_DBLCLK);
  });
  // The list hears its own scroll bar, by bar or wheel, as WM_VSCROLL (lParam 0: no control).
  QObject::connect(l->verticalScrollBar(), &QScrollBar::valueChanged, l, [rec](int value) {
    ::SendMessage(rec->hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, value), 0);
  });
  return l;
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CListBox

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::OnChildNotify(UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
  return ItemNotify(this, m, lp, r) || CWnd::OnChildNotify(m, wp, lp, r);
}

BOOL CListBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "LISTBOX", "", style, r, parent, id);
}
int CListBox::AddString(LPCTSTR s) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  QString t = FromAnsi(s);
  int at = (GetStyle() & LBS_SORT) ? SortedItemIndex(l->model(), t) : l->count();
  l->insertItem(at, t);
  return at;
}
int CListBox::InsertString(int i, LPCTSTR s) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  int at = InsertItemIndex(l->model(), i);
  l->insertItem(at, FromAnsi(s));
  return at;
}
int CListBox::DeleteString(UINT i) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || static_cast<int>(i) >= l->count()) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  delete l->takeItem(static_cast<int>(i));
  return l->count();
}
void CListBox::ResetContent() {
  if (auto* l = As<QListWidget>(m_hWnd)) { Quiet q(Rec(m_hWnd)); l->clear(); }
}
int CListBox::GetCount() const { auto* l = As<QListWidget>(m_hWnd); return l ? l->count() : LB_ERR; }
int CListBox::GetCurSel() const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  auto sel = l->selectedItems();
  return sel.isEmpty() ? LB_ERR : l->row(sel.front());
}
int CListBox::SetCurSel(int i) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  l->clearSelection();
  if (i < 0 || i >= l->count()) return LB_ERR;
  l->setCurrentRow(i);
  l->item(i)->setSelected(true);
  return i;
}
int CListBox::GetSel(int i) const {
  auto* l = As<QListWidget>(m_hWnd);
  return l && i >= 0 && i < l->count() ? (l->item(i)->isSelected() ? 1 : 0) : LB_ERR;
}
int CListBox::SetSel(int i, BOOL b) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  if (i == -1) {
    for (int k = 0; k < l->count(); ++k) l->item(k)->setSelected(b != 0);
    return 0;
  }
  if (i < 0 || i >= l->count()) return LB_ERR;
  l->item(i)->setSelected(b != 0);
  return 0;
}
int CListBox::GetSelCount() const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? static_cast<int>(l->selectedItems().size()) : LB_ERR;
}
int CListBox::GetSelItems(int n, LPINT out) const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return LB_ERR;
  int c = 0;
  for (int i = 0; i < l->count() && c < n; ++i)
    if (l->item(i)->isSelected()) out[c++] = i;
  return c;
}
int CListBox::GetText(int i, LPTSTR buf) const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? ItemText(l->model(), i, buf) : LB_ERR;
}
void CListBox::GetText(int i, CString& s) const {
  auto* l = As<QListWidget>(m_hWnd);
  s = l ? ItemText(l->model(), i) : CString();
}
int CListBox::GetTextLen(int i) const { return GetText(i, nullptr); }
int CListBox::FindString(int after, LPCTSTR s) const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? FindItemString(l->model(), after, s, false) : LB_ERR;
}
int CListBox::FindStringExact(int after, LPCTSTR s) const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? FindItemString(l->model(), after, s, true) : LB_ERR;
}
int CListBox::SelectString(int after, LPCTSTR s) {
  int i = FindString(after, s);
  if (i != LB_ERR) SetCurSel(i);
  return i;
}
DWORD_PTR CListBox::GetItemData(int i) const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? ItemData(l->model(), i) : static_cast<DWORD_PTR>(LB_ERR);
}
int CListBox::SetItemData(int i, DWORD_PTR d) {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? SetItemDataAt(l->model(), i, d) : LB_ERR;
}
int CListBox::GetTopIndex() const {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return 0;
  QListWidgetItem* it = l->itemAt(2, 2);
  return it ? l->row(it) : 0;
}
int CListBox::SetTopIndex(int i) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || i < 0 || i >= l->count()) return LB_ERR;
  l->scrollToItem(l->item(i), QAbstractItemView::PositionAtTop);
  return 0;
}
int CListBox::GetItemHeight(int) const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? l->fontMetrics().height() + 2 : LB_ERR;
}
int CListBox::GetCaretIndex() const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? l->currentRow() : LB_ERR;
}
int CListBox::SetCaretIndex(int i, BOOL scroll) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l || i < 0 || i >= l->count()) return LB_ERR;
  Quiet q(Rec(m_hWnd));
  l->setCurrentRow(i, QItemSelectionModel::NoUpdate);
  if (scroll) l->scrollToItem(l->item(i));
  return 0;
}
void CListBox::SetHorizontalExtent(int cx) {
  auto* l = As<QListWidget>(m_hWnd);
  if (!l) return;
  l->setProperty("zepExtent", cx);
  l->setHorizontalScrollBarPolicy(cx > l->viewport()->width() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}
int CListBox::GetHorizontalExtent() const {
  auto* l = As<QListWidget>(m_hWnd);
  return l ? l->property("zepExtent").toInt() : 0;
}
