// Combo boxes over a toolkit combo box; the string code is shared with list boxes.
#include <algorithm>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStylePainter>

#include "platform/afx/ui/ComboBox.h"
#include "platform/afx/ui/internal/ItemStrings.h"

using namespace zep::ui;

namespace zep::ui {

namespace {
constexpr UINT kComboFieldState = 0x1000;  // the item drawn is the one in the combo's own field

// An owner-drawn combo box whose closed field shows its current item as its owner draws it (the
// item drawn with the field's state), not only the items of its list.
class OwnerDrawCombo : public FieldPaintedCombo {
 public:
  OwnerDrawCombo(WndRecord* rec, QWidget* parent) : FieldPaintedCombo(parent), rec_(rec) {}

 protected:
  // The frame is drawn by the style, then the current item is drawn by the parent into an image
  // placed over the field.
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    const QRect field = PaintFrame(painter);
    // An editable box shows its text in a line edit, and without a parent there is no one to draw
    // the item.
    if (isEditable() || currentIndex() < 0 || !rec_->parent || field.isEmpty()) return;
    UINT state = kComboFieldState;
    // A focused field is drawn as selected, as the current item of a list would be.
    if (hasFocus()) state |= ODS_SELECTED | ODS_FOCUS;
    if (!isEnabled()) state |= ODS_DISABLED;
    DRAWITEMSTRUCT dis{ODT_COMBOBOX, static_cast<UINT>(rec_->id), static_cast<UINT>(currentIndex()), ODA_DRAWENTIRE, state,
                       rec_->hwnd, nullptr, {}, static_cast<ULONG_PTR>(itemData(currentIndex(), kDataRole).toULongLong())};
    painter.drawImage(field.topLeft(), DrawItemImage(rec_->parent, dis, field.width(), field.height()));
  }

 private:
  WndRecord* rec_;
};

}  // namespace

// Paints the box without text or icon and returns the rectangle of its field, where the caller
// then draws the item itself.
QRect FieldPaintedCombo::PaintFrame(QStylePainter& painter) {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  option.currentText.clear();
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
}

// Builds the widget for the window's style. The ownerDrawn test picks both the field's painter and
// the list's delegate, so the two always agree.
QWidget* MakeCombo(WndRecord* rec, QWidget* parent, const char*) {
  const bool ownerDrawn = (rec->style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  QComboBox* c = ownerDrawn ? static_cast<QComboBox*>(new ClosingCombo<OwnerDrawCombo>(rec, rec, parent))
                            : new ClosingCombo<QComboBox>(rec, parent);
  if (ownerDrawn)
    c->setItemDelegate(new OwnerDrawDelegate(rec, ODT_COMBOBOX, (rec->style & CBS_OWNERDRAWVARIABLE) != 0, c));
  // The low two bits hold the kind: 1 and 2 have a field to type in, 3 is a plain drop list.
  DWORD kind = rec->style & 0x3;
  c->setEditable(kind == CBS_DROPDOWN || kind == CBS_SIMPLE);
  c->setMaxVisibleItems(12);
  // Must follow setEditable, because the text notice is connected only if the box is editable by
  // then.
  WatchComboNotices(rec, c);
  return c;
}

// Qt emits activated when the user picks an item, even the current one again, but not on
// setCurrentIndex; a selection set by the program therefore sends no CBN_SELCHANGE.
void WatchComboNotices(WndRecord* rec, QComboBox* c) {
  QObject::connect(c, qOverload<int>(&QComboBox::activated), [rec](int) {
    AfxNotifyParent(rec->hwnd, CBN_SELCHANGE);
    if (Find(rec->hwnd)) AfxNotifyParent(rec->hwnd, CBN_SELENDOK);
  });
  if (c->isEditable())
    QObject::connect(c, &QComboBox::editTextChanged, [rec]() {
      // Text changes made while userQuiet is set are not reported to the parent.
      if (!rec->userQuiet) AfxNotifyParent(rec->hwnd, CBN_EDITCHANGE);
    });
  new FocusWatch(c, CBN_SETFOCUS, CBN_KILLFOCUS);
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CComboBox

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::OnChildNotify(UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
  // Item measuring and drawing get the first chance; the base class sees only what ItemNotify did
  // not take.
  return ItemNotify(this, m, lp, r) || CWnd::OnChildNotify(m, wp, lp, r);
}

// Shared by plain and extended combo boxes, which differ here only in the window class name.
BOOL zep::ui::CreateComboControl(CWnd* self, LPCTSTR cls, DWORD style, const RECT& r, CWnd* parent, UINT id) {
  if (!CreateControl(self, cls, "", style, r, parent, id)) return FALSE;
  // A drop-down's rectangle reaches down over its list; the box itself is one line high.
  auto* c = As<QComboBox>(self->m_hWnd);
  const int line = c ? c->sizeHint().height() : 0;
  // A rectangle 200 high over a box whose hint is 24 shrinks to 24 and keeps its width. A simple
  // combo keeps the full height.
  if ((style & 0x3) != CBS_SIMPLE && line > 0 && r.bottom - r.top > line)
    self->SetWindowPos(nullptr, 0, 0, r.right - r.left, line, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}
BOOL CComboBox::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateComboControl(this, "COMBOBOX", style, r, parent, id);
}
int CComboBox::GetDroppedWidth() const {
  auto* c = As<QComboBox>(m_hWnd);
  // A box 120 wide with a list minimum of 200 answers 200; with a minimum of 80 it answers 120.
  return c ? std::max(c->width(), c->view()->minimumWidth()) : CB_ERR;
}
int CComboBox::SetDroppedWidth(UINT width) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  // The cap keeps a huge unsigned width from turning negative as an int. The answer below is the
  // width in effect, which may be more than was asked.
  c->view()->setMinimumWidth(static_cast<int>(std::min<UINT>(width, 32767)));
  return GetDroppedWidth();
}
int CComboBox::AddString(LPCTSTR s) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  QString t = FromAnsi(s);
  // The position is worked out before the insertion, while the model holds only the old items.
  int at = (GetStyle() & CBS_SORT) ? SortedItemIndex(c->model(), t) : c->count();
  c->insertItem(at, t);
  // Qt selects the first item put into an empty box; this undoes it, so a drop list starts with no
  // selection.
  if (c->count() == 1 && !c->isEditable()) c->setCurrentIndex(-1);
  return at;
}
int CComboBox::InsertString(int i, LPCTSTR s) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  int at = InsertItemIndex(c->model(), i);
  // Read before inserting, since Qt may select the new item when the box was empty. A selection
  // that existed is left to Qt, which moves it along with its item.
  int cur = c->currentIndex();
  c->insertItem(at, FromAnsi(s));
  if (cur < 0) c->setCurrentIndex(-1);
  return at;
}
int CComboBox::DeleteString(UINT i) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c || static_cast<int>(i) >= c->count()) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  c->removeItem(static_cast<int>(i));
  // The answer is how many items remain: 2 after one of three is deleted.
  return c->count();
}
void CComboBox::ResetContent() {
  if (auto* c = As<QComboBox>(m_hWnd)) { Quiet q(Rec(m_hWnd)); c->clear(); }
}
int CComboBox::GetCount() const { auto* c = As<QComboBox>(m_hWnd); return c ? c->count() : CB_ERR; }
int CComboBox::GetCurSel() const { auto* c = As<QComboBox>(m_hWnd); return c ? c->currentIndex() : CB_ERR; }
int CComboBox::SetCurSel(int i) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c) return CB_ERR;
  Quiet q(Rec(m_hWnd));
  // Passing -1 is the way to clear the selection, and it answers CB_ERR just like an index past
  // the end.
  if (i < 0 || i >= c->count()) {
    c->setCurrentIndex(-1);
    return CB_ERR;
  }
  c->setCurrentIndex(i);
  return i;
}
int CComboBox::FindString(int after, LPCTSTR s) const {
  auto* c = As<QComboBox>(m_hWnd);
  return c ? FindItemString(c->model(), after, s, false) : CB_ERR;
}
int CComboBox::FindStringExact(int after, LPCTSTR s) const {
  auto* c = As<QComboBox>(m_hWnd);
  return c ? FindItemString(c->model(), after, s, true) : CB_ERR;
}
int CComboBox::SelectString(int after, LPCTSTR s) {
  int i = FindString(after, s);
  // A failed search leaves the current selection as it was.
  if (i != CB_ERR) SetCurSel(i);
  return i;
}
int CComboBox::GetLBText(int i, LPTSTR buf) const {
  auto* c = As<QComboBox>(m_hWnd);
  return c ? ItemText(c->model(), i, buf) : CB_ERR;
}
void CComboBox::GetLBText(int i, CString& s) const {
  auto* c = As<QComboBox>(m_hWnd);
  s = c ? ItemText(c->model(), i) : CString();
}
int CComboBox::GetLBTextLen(int i) const { return GetLBText(i, nullptr); }
DWORD_PTR CComboBox::GetItemData(int i) const {
  auto* c = As<QComboBox>(m_hWnd);
  // As an unsigned value CB_ERR has all bits set, so an item whose own data is that value cannot
  // be told from a failure.
  return c ? ItemData(c->model(), i) : static_cast<DWORD_PTR>(CB_ERR);
}
int CComboBox::SetItemData(int i, DWORD_PTR d) {
  auto* c = As<QComboBox>(m_hWnd);
  return c ? SetItemDataAt(c->model(), i, d) : CB_ERR;
}
void CComboBox::ShowDropDown(BOOL b) {
  if (auto* c = As<QComboBox>(m_hWnd)) { if (b) c->showPopup(); else c->hidePopup(); }
}
BOOL CComboBox::GetDroppedState() const { auto* c = As<QComboBox>(m_hWnd); return c && c->view()->isVisible(); }
void CComboBox::LimitText(int n) {
  // A limit of 0 means the largest length, 32767. A drop list has no line edit, so nothing happens
  // there.
  if (auto* c = As<QComboBox>(m_hWnd)) if (c->lineEdit()) c->lineEdit()->setMaxLength(n ? n : 32767);
}
// Setting the index does not emit activated, so the signal is emitted by hand and the handlers of
// WatchComboNotices tell the parent. The inner block ends the Quiet guard before that.
void CComboBox::SelectByUser(int i) {
  auto* c = As<QComboBox>(m_hWnd);
  if (!c || i < 0 || i >= c->count()) return;
  {
    Quiet q(Rec(m_hWnd));
    c->setCurrentIndex(i);
  }
  emit c->activated(i);
}
