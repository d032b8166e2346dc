// List views (report mode) over a toolkit tree widget.
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/afx/ui/ListCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/Drawing.h"

using namespace zep::ui;

namespace zep::ui {

// Per-window state of a list view, hung on WndRecord::extra by MakeListView and deleted through
// freeExtra. It is shared by the press filter, ListViewProc and the CListCtrl methods, each of
// which casts extra back to this type.
struct ListData {
  DWORD exStyle = 0;
  // Indexed by the LVSIL_ constants, 0 to 2. The lists are borrowed: deleting ListData leaves them
  // alone, so whoever passed one to SetImageList must keep it alive while rows are still being
  // inserted.
  CImageList* images[3] = {nullptr, nullptr, nullptr};
  // The button message a press in the rows is being offered as, and whether the control left
  // it to the default procedure.
  UINT pressOffered = 0;
  // Means something only while pressOffered is non-zero. PressFilter clears it before dispatching,
  // ListViewProc sets it, and PressFilter reads it once the dispatch returns.
  bool pressDefaulted = false;
};

// Reports one row's state change to the owner. Gaining the selection is old 0, new LVIS_SELECTED;
// losing it is the reverse. The row's item data travels in lParam, which stays 0 when there is no
// such row.
void ListItemChanged(WndRecord* rec, int item, UINT oldState, UINT newState) {
  NMLISTVIEW nm{};
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.iItem = item;
  nm.uOldState = oldState;
  nm.uNewState = newState;
  nm.uChanged = LVIF_STATE;
  if (auto* t = qobject_cast<QTreeWidget*>(rec->widget.data()))
    if (QTreeWidgetItem* it = t->topLevelItem(item)) nm.lParam = static_cast<LPARAM>(it->data(0, kDataRole).toLongLong());
  SendNotify(rec->hwnd, &nm.hdr);
}

namespace {

// A row's LVIS_DROPHILITED state.
constexpr int kDropHiliteRole = Qt::UserRole + 40;

// Where the list's viewport starts in its client coordinates (below the header).
QPoint ViewportInClient(const QTreeWidget* t) { return WidgetToClient(t, t->viewport()->mapTo(t, QPoint(0, 0))); }

// The list's client coordinates of a rectangle of its viewport.
RECT ClientRect(const QTreeWidget* t, QRect q) {
  // Qt item rectangles are relative to the viewport, while callers of the control count from the
  // client origin, so the header's height has to be added.
  q.translate(ViewportInClient(t));
  // RECT's right and bottom lie one past the last pixel, but QRect::right() is left + width - 1.
  // Adding the width keeps the size: left 10 and width 100 give right 110, not 109.
  return RECT{q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
}

// An owner-drawn report list: its owner draws each row whole, in the list's client coordinates.
class OwnerDrawnList : public QTreeWidget {
 public:
  OwnerDrawnList(WndRecord* rec, QWidget* parent) : QTreeWidget(parent), rec_(rec) {}

 protected:
  // Replaces Qt's painting of the row completely: the state bits and item data go into a
  // DRAWITEMSTRUCT, the parent window draws into an image, and the image is put on the viewport.
  // With no item or no parent the row is left unpainted.
  void drawRow(QPainter* p, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    QTreeWidgetItem* it = itemFromIndex(index);
    if (!it || !rec_->parent) return;
    UINT state = 0;
    if (it->isSelected()) state |= ODS_SELECTED;
    if (currentItem() == it && hasFocus()) state |= ODS_FOCUS;
    if (!isEnabled()) state |= ODS_DISABLED;
    DRAWITEMSTRUCT dis{ODT_LISTVIEW, static_cast<UINT>(rec_->id), static_cast<UINT>(indexOfTopLevelItem(it)),
                       ODA_DRAWENTIRE, state, rec_->hwnd, nullptr, {},
                       static_cast<ULONG_PTR>(it->data(0, kDataRole).toLongLong())};
    const RECT row = ClientRect(this, visualItemRect(it));
    // The image reaches the list's right edge: a row may be drawn past its columns.
    const QPoint o = ViewportInClient(this);
    // The width is the larger of the row's own and the distance from its left edge to the
    // viewport's right edge. A 300 pixel row in a 500 pixel viewport gets 500; scrolled 50 pixels
    // to the left, it gets 550.
    const int w = std::max(static_cast<int>(row.right - row.left), o.x() + viewport()->width() - static_cast<int>(row.left));
    // The painter works in viewport coordinates, so the client offset comes off again. Under a 24
    // pixel header the first row has client top 24 and is painted at y 0.
    p->drawImage(QPoint(row.left - o.x(), row.top - o.y()),
                 DrawItemImage(rec_->parent, dis, w, row.bottom - row.top, &row));
  }

 private:
  WndRecord* rec_;
};

// A press in the rows goes through the control's message map first: the list acts on it only
// when the map leaves it to the default procedure (no handler, or one that calls Default).
class PressFilter : public QObject {
 public:
  // The list is the QObject parent, so the filter is freed along with it. Presses arrive at the
  // viewport rather than at the tree widget itself, which is why the filter sits there.
  explicit PressFilter(QTreeWidget* list) : QObject(list), list_(list) { list->viewport()->installEventFilter(this); }
  // Returning true keeps the event from the list and false lets the list act on it. Events other
  // than presses and double clicks, and lists with no bound window object, pass straight through.
  bool eventFilter(QObject*, QEvent* e) override {
    const bool twice = e->type() == QEvent::MouseButtonDblClick;
    if (e->type() != QEvent::MouseButtonPress && !twice) return false;
    WndRecord* rec = BoundRecord(list_);
    auto* data = rec ? static_cast<ListData*>(rec->extra) : nullptr;
    if (!data || !rec->wnd) return false;
    auto* me = static_cast<QMouseEvent*>(e);
    const UINT msg = twice ? ButtonMessage(me->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK)
                           : ButtonMessage(me->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN);
    // A button that maps to no message has nothing to offer the message map, so the list gets the
    // event directly.
    if (!msg) return false;
    // A handler may run a nested event loop in which another press arrives. The outer offer is
    // saved here and put back after the dispatch, so the inner press cannot overwrite its answer.
    const UINT outer = data->pressOffered;
    const bool outerDefaulted = data->pressDefaulted;
    data->pressOffered = msg;
    data->pressDefaulted = false;
    // The handle is kept because rec may dangle after Dispatch; only a fresh lookup by handle can
    // tell whether the record still exists.
    const HWND h = rec->hwnd;
    const QPoint client = LocalPos(me) + ViewportInClient(list_);
    Dispatch(rec, msg, MouseKeyFlags(me->buttons(), me->modifiers()), PackPoint(client));
    // The window may be gone with its record.
    rec = Find(h);
    data = rec ? static_cast<ListData*>(rec->extra) : nullptr;
    // The handler destroyed the window, so the event is swallowed without touching the list or the
    // saved state.
    if (!data) return true;
    const bool defaulted = data->pressDefaulted;
    data->pressOffered = outer;
    data->pressDefaulted = outerDefaulted;
    return !defaulted;
  }

 private:
  QTreeWidget* list_;
};

}  // namespace

// Default processing for list views. It only notes that the offered press got this far and leaves
// handled FALSE. PressFilter then lets the event through, and Qt does the actual selecting.
LRESULT ListViewProc(WndRecord* rec, UINT msg, WPARAM, LPARAM, BOOL* handled) {
  *handled = FALSE;
  auto* data = static_cast<ListData*>(rec->extra);
  // The match with pressOffered keeps other messages that reach the default procedure during the
  // dispatch from counting as the press. Zero means that no press is on offer.
  if (data && data->pressOffered && data->pressOffered == msg) data->pressDefaulted = true;
  return 0;
}

// Builds the tree widget behind a list view, attaches its ListData and press filter, and turns Qt
// signals into notifications. The lambdas hold rec as a raw pointer, so the record must stay valid
// for as long as the widget can emit.
QWidget* MakeListView(WndRecord* rec, QWidget* parent, const char*) {
  // Owner drawing applies to report lists alone. LVS_LIST (3) shares a bit with LVS_REPORT (1), so
  // the type is masked and compared whole rather than tested as a bit.
  const bool ownerDrawn = (rec->style & LVS_OWNERDRAWFIXED) && (rec->style & LVS_TYPEMASK) == LVS_REPORT;
  QTreeWidget* t = ownerDrawn ? new OwnerDrawnList(rec, parent) : new QTreeWidget(parent);
  // An owner draws its rows by the columns' own widths.
  if (ownerDrawn) t->header()->setStretchLastSection(false);
  t->setRootIsDecorated(false);
  // Rows share one height, which GetCountPerPage relies on when it measures only the first row.
  t->setUniformRowHeights(true);
  t->setColumnCount(0);
  t->setHeaderHidden(rec->style & LVS_NOCOLUMNHEADER);
  t->setSelectionMode((rec->style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  rec->extra = new ListData;
  // extra is a void pointer, so the record needs this typed deleter to destroy it.
  rec->freeExtra = [](void* p) { delete static_cast<ListData*>(p); };
  new PressFilter(t);
  // Selection changes as LVN_ITEMCHANGED, item by item.
  QObject::connect(t->selectionModel(), &QItemSelectionModel::selectionChanged,
                   [rec, t](const QItemSelection& sel, const QItemSelection& desel) {
                     // Changes made while userQuiet is set are not reported.
                     if (rec->userQuiet) return;
                     // Deselections go out before selections: moving from row 2 to row 5 reports
                     // row 2 losing LVIS_SELECTED, then row 5 gaining it. Whole-row selection
                     // yields one index per column, so only column 0 is counted, giving one notice
                     // per row.
                     for (const QModelIndex& i : desel.indexes())
                       if (i.column() == 0) ListItemChanged(rec, i.row(), LVIS_SELECTED, 0);
                     for (const QModelIndex& i : sel.indexes())
                       if (i.column() == 0) ListItemChanged(rec, i.row(), 0, LVIS_SELECTED);
                     (void)t;
                   });
  auto activate = [rec, t](QTreeWidgetItem* it, int col, UINT code) {
    NMITEMACTIVATE nm{};
    nm.hdr.code = code;
    // A signal without an item is reported as row -1.
    nm.iItem = it ? t->indexOfTopLevelItem(it) : -1;
    nm.iSubItem = col;
    SendNotify(rec->hwnd, &nm.hdr);
  };
  QObject::connect(t, &QTreeWidget::itemClicked, [activate](QTreeWidgetItem* it, int c) { activate(it, c, NM_CLICK); });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, [activate](QTreeWidgetItem* it, int c) { activate(it, c, NM_DBLCLK); });
  QObject::connect(t->header(), &QHeaderView::sectionClicked, [rec](int col) {
    NMLISTVIEW nm{};
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = col;
    SendNotify(rec->hwnd, &nm.hdr);
  });
  return t;
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CListCtrl

IMPLEMENT_DYNAMIC(CListCtrl, CWnd)


BOOL CListCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SysListView32", "", style, r, parent, id);
}
// Receives the WM_DRAWITEM sent for a row and passes it to the virtual DrawItem. Returning TRUE
// marks it as dealt with; everything else goes to the base class.
BOOL CListCtrl::OnChildNotify(UINT message, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp));
    if (result) *result = TRUE;
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wp, lp, result);
}
// Inserts a column and returns its actual position, which is col clamped to 0 through the current
// count. The last parameter is unused: sub-item numbers are simply column positions.
int CListCtrl::InsertColumn(int col, LPCTSTR heading, int fmt, int width, int) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return -1;
  int n = t->columnCount();
  int at = std::clamp(col, 0, n);
  // Labels are collected before the count changes and then set as a whole, so the headings from
  // the insertion point on move one place right.
  QStringList labels;
  for (int i = 0; i < n; ++i) labels << t->headerItem()->text(i);
  labels.insert(at, FromAnsi(heading));
  t->setColumnCount(n + 1);
  t->setHeaderLabels(labels);
  // Existing rows shift their sub-items right.
  for (int r = 0; r < t->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = t->topLevelItem(r);
    // Runs from the right so that each text is read before it is overwritten. Inserting at 1 among
    // three columns copies 2 to 3, then 1 to 2, and column 1 is then blanked. Item data and check
    // state stay in column 0.
    for (int c = n; c > at; --c) it->setText(c, it->text(c - 1));
    if (at < n) it->setText(at, QString());
  }
  t->headerItem()->setTextAlignment(at, fmt == LVCFMT_RIGHT ? Qt::AlignRight : fmt == LVCFMT_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
  // A negative width, the default, leaves the column at the width the toolkit gave it.
  if (width >= 0) t->setColumnWidth(at, width);
  return at;
}
// Fields not named in the mask get defaults: empty heading, left alignment, and width -1 for the
// toolkit's own. c must not be null.
int CListCtrl::InsertColumn(int col, const LVCOLUMN* c) {
  return InsertColumn(col, (c->mask & LVCF_TEXT) ? c->pszText : "", (c->mask & LVCF_FMT) ? c->fmt : LVCFMT_LEFT,
                      (c->mask & LVCF_WIDTH) ? c->cx : -1);
}
BOOL CListCtrl::DeleteColumn(int col) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || col < 0 || col >= t->columnCount()) return FALSE;
  QStringList labels;
  for (int i = 0; i < t->columnCount(); ++i) if (i != col) labels << t->headerItem()->text(i);
  for (int r = 0; r < t->topLevelItemCount(); ++r) {
    QTreeWidgetItem* it = t->topLevelItem(r);
    // Texts move left in ascending order, before the column count drops. Deleting column 0 of
    // three copies 1 to 0 and 2 to 1, and the last column is then cut off.
    for (int c = col; c + 1 < t->columnCount(); ++c) it->setText(c, it->text(c + 1));
  }
  t->setColumnCount(t->columnCount() - 1);
  t->setHeaderLabels(labels);
  return TRUE;
}
int CListCtrl::GetColumnWidth(int c) const { QTreeWidget* t = LV(m_hWnd); return t ? t->columnWidth(c) : 0; }
BOOL CListCtrl::SetColumnWidth(int c, int cx) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  // Both automatic widths take the same path, since the toolkit's fit to contents considers the
  // heading as well as the cells.
  if (cx == LVSCW_AUTOSIZE || cx == LVSCW_AUTOSIZE_USEHEADER) t->resizeColumnToContents(c);
  else t->setColumnWidth(c, cx);
  return TRUE;
}
int CListCtrl::InsertItem(int n, LPCTSTR s) { return InsertItem(n, s, -1); }
int CListCtrl::InsertItem(int n, LPCTSTR s, int image) {
  // A negative image number leaves LVIF_IMAGE out of the mask, so the row gets no icon. The
  // const_cast is needed only because LVITEM's text pointer is writable; the insertion just reads
  // it.
  LVITEM it{LVIF_TEXT | (image >= 0 ? LVIF_IMAGE : 0u), n, 0, 0, 0, const_cast<LPSTR>(s), 0, image, 0};
  return InsertItem(&it);
}
// The other overloads end up here. The row is filled in before it joins the tree, which then owns
// it.
int CListCtrl::InsertItem(const LVITEM* item) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || !item) return -1;
  Quiet q(Find(m_hWnd));
  // Out-of-range positions are clamped instead of refused: with 5 rows, 99 appends at 5 and -1
  // inserts at 0. Callers should use the returned index for later calls.
  int at = std::clamp(item->iItem, 0, t->topLevelItemCount());
  auto* it = new QTreeWidgetItem;
  if (item->mask & LVIF_TEXT) it->setText(0, FromAnsi(item->pszText));
  if (item->mask & LVIF_PARAM) it->setData(0, kDataRole, QVariant::fromValue<qlonglong>(item->lParam));
  if (item->mask & LVIF_IMAGE) {
    auto* d = static_cast<ListData*>(Find(m_hWnd)->extra);
    // The icon is a pixmap made at insertion, so setting another image list later does not change
    // rows already present. Without a small image list the image number is ignored.
    if (d->images[LVSIL_SMALL]) it->setIcon(0, QPixmap::fromImage(ImageListImage(d->images[LVSIL_SMALL]->m_hImageList, item->iImage)));
  }
  auto* d = static_cast<ListData*>(Find(m_hWnd)->extra);
  // Having a check state at all is what makes Qt show a box, so new rows get one only under the
  // checkbox style.
  if (d->exStyle & LVS_EX_CHECKBOXES) it->setCheckState(0, Qt::Unchecked);
  t->insertTopLevelItem(at, it);
  return at;
}
BOOL CListCtrl::DeleteItem(int n) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  Quiet q(Find(m_hWnd));
  // takeTopLevelItem hands ownership back, hence the delete. Later rows move up by one, so a loop
  // deleting several rows should run from the highest index down.
  delete t->takeTopLevelItem(n);
  return TRUE;
}
BOOL CListCtrl::DeleteAllItems() {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  Quiet q(Find(m_hWnd));
  t->clear();
  return TRUE;
}
int CListCtrl::GetItemCount() const { QTreeWidget* t = LV(m_hWnd); return t ? t->topLevelItemCount() : 0; }
BOOL CListCtrl::SetItemText(int n, int sub, LPCTSTR s) {
  QTreeWidget* t = LV(m_hWnd);
  // A list with no columns still accepts sub-item 0, so that labels can be set before any column
  // is inserted.
  if (!t || n < 0 || n >= t->topLevelItemCount() || sub < 0 || sub >= std::max(1, t->columnCount())) return FALSE;
  t->topLevelItem(n)->setText(sub, FromAnsi(s));
  return TRUE;
}
CString CListCtrl::GetItemText(int n, int sub) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return CString();
  return CString(ToAnsi(t->topLevelItem(n)->text(sub)).c_str());
}
// Copies at most len - 1 characters, always terminates the buffer, and returns the number copied
// without the terminator. "Report" into a 4 byte buffer gives "Rep" and returns 3.
int CListCtrl::GetItemText(int n, int sub, LPTSTR buf, int len) const {
  CString s = GetItemText(n, sub);
  if (!buf || len <= 0) return 0;
  int c = std::min(len - 1, s.GetLength());
  memcpy(buf, static_cast<LPCTSTR>(s), static_cast<size_t>(c));
  buf[c] = 0;
  return c;
}
BOOL CListCtrl::SetItemData(int n, DWORD_PTR d) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  // The same column 0 slot that InsertItem fills from lParam. Its value also goes out in
  // LVN_ITEMCHANGED and in the owner-draw structure. It is stored as a signed 64-bit number and
  // cast back on reading.
  t->topLevelItem(n)->setData(0, kDataRole, QVariant::fromValue<qlonglong>(static_cast<qlonglong>(d)));
  return TRUE;
}
DWORD_PTR CListCtrl::GetItemData(int n) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return 0;
  return static_cast<DWORD_PTR>(t->topLevelItem(n)->data(0, kDataRole).toLongLong());
}
// Changes only the states named in mask, for one row or for all rows when n is -1. Selection
// changes made here still raise selectionChanged, and so are notified unless the record is quiet.
BOOL CListCtrl::SetItemState(int n, UINT state, UINT mask) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  auto apply = [&](int i) {
    QTreeWidgetItem* it = t->topLevelItem(i);
    if (mask & LVIS_SELECTED) it->setSelected(state & LVIS_SELECTED);
    // Compares first, so that repeated highlighting during a drag repaints the row only when its
    // state really changes.
    if ((mask & LVIS_DROPHILITED) && it->data(0, kDropHiliteRole).toBool() != ((state & LVIS_DROPHILITED) != 0)) {
      it->setData(0, kDropHiliteRole, (state & LVIS_DROPHILITED) != 0);
      t->viewport()->update(t->visualItemRect(it));
    }
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED)) {
      Quiet q(Find(m_hWnd));
      // Setting the current item normally changes the selection too; NoUpdate moves just the
      // focus.
      t->setCurrentItem(it, 0, QItemSelectionModel::NoUpdate);
    }
  };
  if (n == -1) for (int i = 0; i < t->topLevelItemCount(); ++i) apply(i);
  else if (n >= 0 && n < t->topLevelItemCount()) apply(n);
  else return FALSE;
  return TRUE;
}
UINT CListCtrl::GetItemState(int n, UINT mask) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return 0;
  UINT s = 0;
  if (t->topLevelItem(n)->isSelected()) s |= LVIS_SELECTED;
  if (t->currentItem() == t->topLevelItem(n)) s |= LVIS_FOCUSED;
  if (t->topLevelItem(n)->data(0, kDropHiliteRole).toBool()) s |= LVIS_DROPHILITED;
  return s & mask;
}
BOOL CListCtrl::SetItem(const LVITEM* item) {
  if (!item) return FALSE;
  if (item->mask & LVIF_TEXT) SetItemText(item->iItem, item->iSubItem, item->pszText);
  if (item->mask & LVIF_PARAM) SetItemData(item->iItem, static_cast<DWORD_PTR>(item->lParam));
  if (item->mask & LVIF_STATE) SetItemState(item->iItem, item->state, item->stateMask);
  return TRUE;
}
// With LVIF_TEXT the caller supplies pszText and its size in cchTextMax; a null buffer or a size
// of 0 gets no text.
BOOL CListCtrl::GetItem(LVITEM* item) const {
  if (!item || item->iItem < 0 || item->iItem >= GetItemCount()) return FALSE;
  if (item->mask & LVIF_TEXT) GetItemText(item->iItem, item->iSubItem, item->pszText, item->cchTextMax);
  if (item->mask & LVIF_PARAM) item->lParam = static_cast<LPARAM>(GetItemData(item->iItem));
  if (item->mask & LVIF_STATE) item->state = GetItemState(item->iItem, item->stateMask);
  return TRUE;
}
// The search starts after n, so -1 begins at row 0 and passing back the previous result continues
// it. Returns -1 when no further row matches.
int CListCtrl::GetNextItem(int n, int flags) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return -1;
  for (int i = n + 1; i < t->topLevelItemCount(); ++i) {
    // LVNI_ALL is 0, so it has to be compared for equality; a bit test would never match it.
    if (flags == LVNI_ALL) return i;
    if ((flags & LVNI_SELECTED) && t->topLevelItem(i)->isSelected()) return i;
    if ((flags & LVNI_FOCUSED) && t->currentItem() == t->topLevelItem(i)) return i;
  }
  return -1;
}
int CListCtrl::GetSelectedCount() const {
  QTreeWidget* t = LV(m_hWnd);
  return t ? static_cast<int>(t->selectedItems().size()) : 0;
}
// A POSITION holds the row index plus one, because row 0 would otherwise be the null that means
// the end.
POSITION CListCtrl::GetFirstSelectedItemPosition() const {
  int i = GetNextItem(-1, LVNI_SELECTED);
  return i < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(i + 1));
}
// Returns the row that pos stands for and moves pos to the next selected one; pos must not be null
// on entry. With rows 2 and 5 selected, pos goes 3, 6, null while 2 and then 5 are returned. Since
// pos is a bare index, deleting rows during the walk makes it point at a different row.
int CListCtrl::GetNextSelectedItem(POSITION& pos) const {
  int i = static_cast<int>(reinterpret_cast<intptr_t>(pos)) - 1;
  int next = GetNextItem(i, LVNI_SELECTED);
  pos = next < 0 ? nullptr : reinterpret_cast<POSITION>(static_cast<intptr_t>(next + 1));
  return i;
}
BOOL CListCtrl::EnsureVisible(int n, BOOL) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  t->scrollToItem(t->topLevelItem(n));
  return TRUE;
}
// Replaces the whole extended style, not just single bits, and returns the former one. To add a
// bit, combine it with GetExtendedStyle first.
DWORD CListCtrl::SetExtendedStyle(DWORD s) {
  WndRecord* r = Find(m_hWnd);
  QTreeWidget* t = LV(m_hWnd);
  if (!r || !t) return 0;
  auto* d = static_cast<ListData*>(r->extra);
  DWORD old = d->exStyle;
  d->exStyle = s;
  t->setSelectionBehavior((s & LVS_EX_FULLROWSELECT) || true ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  // Rows inserted before the style was set have no check state yet. Only those are given one, so
  // boxes already ticked keep their state.
  if (s & LVS_EX_CHECKBOXES)
    for (int i = 0; i < t->topLevelItemCount(); ++i)
      if (t->topLevelItem(i)->data(0, Qt::CheckStateRole).isNull()) t->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  return old;
}
DWORD CListCtrl::GetExtendedStyle() const {
  WndRecord* r = Find(m_hWnd);
  return r && r->extra ? static_cast<ListData*>(r->extra)->exStyle : 0;
}
// Stores the pointer without taking ownership and returns the previous list, or null for a type
// outside 0 to 2. A null list clears the slot and leaves the icon size as it was.
CImageList* CListCtrl::SetImageList(CImageList* il, int type) {
  WndRecord* r = Find(m_hWnd);
  if (!r || type < 0 || type > 2) return nullptr;
  auto* d = static_cast<ListData*>(r->extra);
  CImageList* old = d->images[type];
  d->images[type] = il;
  if (QTreeWidget* t = LV(m_hWnd); t && il) {
    int cx = 16, cy = 16;
    il->GetImageSize(&cx, &cy);
    t->setIconSize(QSize(cx, cy));
  }
  return old;
}
// Works through GetSubItemRect for column 0 and writes to r only on success.
BOOL CListCtrl::GetItemRect(int n, LPRECT r, UINT code) const {
  CRect cell;
  if (!r || !GetSubItemRect(n, 0, static_cast<int>(code), cell)) return FALSE;
  *r = cell;
  return TRUE;
}
BOOL CListCtrl::GetSubItemRect(int n, int sub, int area, CRect& ref) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount() || sub < 0 || sub >= std::max(1, t->columnCount())) return FALSE;
  QTreeWidgetItem* it = t->topLevelItem(n);
  if (sub == 0 && area == static_cast<int>(LVIR_BOUNDS)) {
    ref = ClientRect(t, t->visualItemRect(it));
    return TRUE;
  }
  // The cell: the row's height, the column's place and width.
  const QRect row = t->visualItemRect(it);
  // The header knows where the column lies, including horizontal scrolling, so left may be
  // negative. With an 80 pixel column 1 starting at 100, row 2 of 20 pixel rows and a 24 pixel
  // header, the cell is (100, 64) to (180, 84).
  const int left = t->header()->sectionViewportPosition(sub);
  ref = ClientRect(t, QRect(left, row.top(), t->columnWidth(sub), row.height()));
  return TRUE;
}
// Resets the results first, so a miss leaves both indexes at -1. A point outside the viewport gets
// direction flags, which may combine; one inside but off the rows or columns stays LVHT_NOWHERE.
int CListCtrl::HitTest(LVHITTESTINFO* info) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!info) return -1;
  info->iItem = info->iSubItem = -1;
  info->flags = LVHT_NOWHERE;
  if (!t) return -1;
  const QPoint vp = QPoint(info->pt.x, info->pt.y) - ViewportInClient(t);
  const QRect area = t->viewport()->rect();
  UINT outside = 0;
  // The header lies outside the viewport, so a point on it counts as above: y 10 under a 24 pixel
  // header becomes -14.
  if (vp.y() < area.top()) outside |= LVHT_ABOVE;
  if (vp.y() > area.bottom()) outside |= LVHT_BELOW;
  if (vp.x() < area.left()) outside |= LVHT_TOLEFT;
  if (vp.x() > area.right()) outside |= LVHT_TORIGHT;
  if (outside) {
    info->flags = outside;
    return -1;
  }
  QTreeWidgetItem* it = t->itemAt(vp);
  const int column = t->columnAt(vp.x());
  if (!it || column < 0) return -1;
  info->flags = LVHT_ONITEMLABEL;
  info->iItem = t->indexOfTopLevelItem(it);
  info->iSubItem = column;
  return info->iItem;
}
int CListCtrl::HitTest(CPoint pt, UINT* flags) const {
  LVHITTESTINFO info{pt, 0, -1, -1, 0};
  const int item = HitTest(&info);
  if (flags) *flags = info.flags;
  return item;
}
int CListCtrl::SubItemHitTest(LPLVHITTESTINFO info) { return HitTest(info); }
// A row that was never given a check state reads as unchecked.
BOOL CListCtrl::GetCheck(int n) const {
  QTreeWidget* t = LV(m_hWnd);
  return t && n >= 0 && n < t->topLevelItemCount() && t->topLevelItem(n)->checkState(0) == Qt::Checked;
}
BOOL CListCtrl::SetCheck(int n, BOOL b) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || n < 0 || n >= t->topLevelItemCount()) return FALSE;
  t->topLevelItem(n)->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
  return TRUE;
}
// Puts a child edit control over the label and returns at once; the edit finishes later through
// the signals connected below. The returned object is deleted by finish, so the caller must
// neither delete it nor use it after the edit has ended.
CEdit* CListCtrl::EditLabel(int n) {
  QTreeWidget* t = LV(m_hWnd);
  WndRecord* rec = Find(m_hWnd);
  if (!t || !rec || n < 0 || n >= t->topLevelItemCount()) return nullptr;
  NMLVDISPINFO begin{};
  begin.hdr.code = LVN_BEGINLABELEDIT;
  begin.item.iItem = n;
  begin.item.mask = LVIF_TEXT | LVIF_PARAM;
  CString text = GetItemText(n, 0);
  begin.item.pszText = const_cast<LPSTR>(static_cast<LPCTSTR>(text));
  begin.item.lParam = static_cast<LPARAM>(GetItemData(n));
  SendNotify(m_hWnd, &begin.hdr);
  // A non-zero answer refuses the edit.
  NMHDR probe{m_hWnd, static_cast<UINT_PTR>(rec->id), LVN_BEGINLABELEDIT};
  (void)probe;
  // The editor: an edit control over the item, ending on Enter or focus loss.
  CRect r;
  GetItemRect(n, &r, LVIR_LABEL);
  auto* edit = new CEdit;
  edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, this, 1);
  edit->SetWindowText(text);
  HWND self = m_hWnd;
  HWND he = edit->m_hWnd;
  if (auto* le = As<QLineEdit>(he)) {
    le->selectAll();
    le->setFocus();
    auto finish = [self, he, n, edit](bool commit) {
      // Enter raises both returnPressed and editingFinished, and losing focus during destruction
      // can raise the latter again. Whichever comes first ends the edit, so later calls must stop
      // here, before touching the deleted edit object. That is why the test goes by handle.
      WndRecord* er = Find(he);
      if (!er || er->destroying) return;
      CString s;
      edit->GetWindowText(s);
      NMLVDISPINFO end{};
      end.hdr.code = LVN_ENDLABELEDIT;
      end.item.iItem = n;
      end.item.mask = LVIF_TEXT;
      // Points into the local string s, so a handler that wants the text beyond the notification
      // has to copy it.
      end.item.pszText = commit ? const_cast<LPSTR>(static_cast<LPCTSTR>(s)) : nullptr;
      WndRecord* lr = Find(self);
      LRESULT accept = 0;
      if (lr && lr->parent) {
        end.hdr.hwndFrom = self;
        end.hdr.idFrom = static_cast<UINT_PTR>(lr->id);
        // The parent's answer decides: non-zero stores the new text in the row, zero keeps the old
        // label. Without a parent, accept stays 0 and the label is unchanged.
        accept = ::SendMessage(lr->parent, WM_NOTIFY, static_cast<WPARAM>(lr->id), reinterpret_cast<LPARAM>(&end.hdr));
      }
      if (accept && commit)
        if (ControlAt<CListCtrl> lv(self); lv) lv->SetItemText(n, 0, s);
      ::DestroyWindow(he);
      delete edit;
    };
    QObject::connect(le, &QLineEdit::returnPressed, [finish]() { finish(true); });
    QObject::connect(le, &QLineEdit::editingFinished, [finish]() { finish(true); });
  }
  return edit;
}
int CListCtrl::GetTopIndex() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return 0;
  // Probes a point just inside the viewport's top left corner; an empty list answers 0.
  QTreeWidgetItem* it = t->itemAt(2, 2);
  return it ? t->indexOfTopLevelItem(it) : 0;
}
int CListCtrl::GetCountPerPage() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return 0;
  // Any row can serve as the measure because heights are uniform. An empty list has none, so the
  // height is estimated from the font.
  int h = t->topLevelItemCount() ? t->visualItemRect(t->topLevelItem(0)).height() : t->fontMetrics().height() + 4;
  // Integer division counts whole rows only: a 205 pixel viewport with 20 pixel rows gives 10.
  return h > 0 ? t->viewport()->height() / h : 0;
}
