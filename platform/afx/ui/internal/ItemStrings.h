// Private to the window layer: what combo boxes and list boxes share, their string items (read
// through the widget's item model, column 0) and owner drawing.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QComboBox>
#include <QStylePainter>
#include <QStringList>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/afx/ui/internal/ControlKit.h"

namespace zep::ui {

// Where a sorted box puts s: after every item that compares equal or less, ignoring case.
int SortedItemIndex(const QAbstractItemModel* m, const QString& s);
// Where InsertString puts an item asked for at i: there, or at the end when i is out of range.
int InsertItemIndex(const QAbstractItemModel* m, int i);
// The first item after `after` (wrapping round; -1 searches from the top) that starts with s, or
// with exact equals it, ignoring case; -1 when none does.
int FindItemString(const QAbstractItemModel* m, int after, LPCTSTR s, bool exact);
// Item i's text as ANSI bytes into buf (when not null); its length, or -1 out of range.
int ItemText(const QAbstractItemModel* m, int i, LPTSTR buf);
CString ItemText(const QAbstractItemModel* m, int i);
// Item i's data, or -1 out of range; SetItemDataAt answers 0, or -1 out of range.
DWORD_PTR ItemData(const QAbstractItemModel* m, int i);
int SetItemDataAt(QAbstractItemModel* m, int i, DWORD_PTR d);

// Items of owner-drawn list and combo boxes: sized by WM_MEASUREITEM (once for the fixed
// styles, per item for the variable ones) and painted by WM_DRAWITEM, both sent to the parent.
class OwnerDrawDelegate : public QStyledItemDelegate {
 public:
  OwnerDrawDelegate(WndRecord* rec, UINT type, bool variable, QObject* parent)
      : QStyledItemDelegate(parent), rec_(rec), type_(type), variable_(variable) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!variable_ && fixedHeight_ > 0) return QSize(option.rect.width(), fixedHeight_);
    QSize def = QStyledItemDelegate::sizeHint(option, index);
    MEASUREITEMSTRUCT mis{type_, static_cast<UINT>(rec_->id), variable_ ? static_cast<UINT>(index.row()) : 0,
                          static_cast<UINT>(std::max(option.rect.width(), 0)), static_cast<UINT>(def.height()),
                          Data(index)};
    if (rec_->parent) ::SendMessage(rec_->parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    int h = std::max(static_cast<int>(mis.itemHeight), 1);
    if (!variable_) fixedHeight_ = h;
    return QSize(def.width(), h);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    UINT state = 0;
    if (option.state & QStyle::State_Selected) state |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus) state |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled)) state |= ODS_DISABLED;
    DRAWITEMSTRUCT dis{type_, static_cast<UINT>(rec_->id), static_cast<UINT>(index.row()), ODA_DRAWENTIRE, state,
                       rec_->hwnd, nullptr, {}, Data(index)};
    if (rec_->parent)
      p->drawImage(option.rect.topLeft(), DrawItemImage(rec_->parent, dis, option.rect.width(), option.rect.height()));
  }

 private:
  static ULONG_PTR Data(const QModelIndex& index) {
    return static_cast<ULONG_PTR>(index.data(kDataRole).toULongLong());
  }
  WndRecord* rec_;
  UINT type_;
  bool variable_;
  mutable int fixedHeight_ = 0;
};

// A combo box that tells its parent when its list closes (CBN_CLOSEUP), after the choice made
// in it has become the current item.
template <class Base>
class ClosingCombo : public Base {
 public:
  template <class... Args>
  explicit ClosingCombo(WndRecord* rec, Args... args) : Base(args...), rec_(rec) {}
  void hidePopup() override {
    const bool open = this->view() && this->view()->isVisible();
    Base::hidePopup();
    if (open && Find(rec_->hwnd)) AfxNotifyParent(rec_->hwnd, CBN_CLOSEUP);
  }
 private:
  WndRecord* rec_;
};

// A combo box that paints its frame and button without the current item's text, leaving the
// field to its subclass.
class FieldPaintedCombo : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  // The field's rectangle, empty when the style gives none.
  QRect PaintFrame(QStylePainter& painter);
};

// A combo box of class cls; a drop-down or drop list one line high whatever the rectangle's height.
BOOL CreateComboControl(CWnd* self, LPCTSTR cls, DWORD style, const RECT& r, CWnd* parent, UINT id);

// The parent hears of a combo box's choices (CBN_SELCHANGE, CBN_SELENDOK), typing
// (CBN_EDITCHANGE) and focus (CBN_SETFOCUS, CBN_KILLFOCUS).
void WatchComboNotices(WndRecord* rec, QComboBox* c);

// Owner-drawn items of list and combo boxes reach the control's own MeasureItem and DrawItem.
template <class Box> BOOL ItemNotify(Box* box, UINT message, LPARAM lp, LRESULT* result) {
  if (message == WM_DRAWITEM) box->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
  else if (message == WM_MEASUREITEM) box->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp));
  else return FALSE;
  if (result) *result = TRUE;
  return TRUE;
}

}  // namespace zep::ui
