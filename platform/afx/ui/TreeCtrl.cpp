// Tree views over a toolkit tree widget.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/TreeCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/Drawing.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/afx/ui/internal/WidgetBridge.h"

using namespace zep::ui;

namespace {

// Tree state set by the program is kept in dynamic properties of the widget, so the delegate and
// CTreeCtrl read the same value. An unset height reads as 0, which means the toolkit's own.
constexpr const char* kItemHeightProp = "zepTreeItemHeight";
// An invalid value under this name means no colour was set; 0 is a real colour, black.
constexpr const char* kBkColorProp = "zepTreeBkColor";
// The parent's answer to this paint's CDDS_PREPAINT.
constexpr const char* kDrawAnswerProp = "zepTreeDrawAnswer";

// An item's whole row in the tree's client coordinates.
RECT RowRect(const QTreeWidget* t, const QRect& cell) {
  // The cell starts after the indentation, so just its top is taken and x begins at the viewport's
  // left edge. With the viewport at the client origin and 200 wide, a cell at (40, 36) and 18 high
  // gives {0, 36, 200, 54}.
  const QPoint at = WidgetToClient(t, t->viewport()->mapTo(t, QPoint(0, cell.top())));
  return RECT{at.x(), at.y(), at.x() + t->viewport()->width(), at.y() + cell.height()};
}

// The parent's drawing over an item: sent with a DC over a picture of the row in a key colour,
// which comes back clear.
QImage DrawOverRow(HWND tree, NMTVCUSTOMDRAW* cd) {
  // An empty row still gets a picture of one pixel, so the bitmap has a valid size.
  const int w = std::max<int>(cd->nmcd.rc.right - cd->nmcd.rc.left, 1), h = std::max<int>(cd->nmcd.rc.bottom - cd->nmcd.rc.top, 1);
  // A pixel still in this colour after the notification counts as not drawn, so the parent's
  // drawing cannot show this exact colour.
  const QRgb key = qRgb(1, 254, 3);
  CBitmap bmp;
  bmp.CreateBitmap(w, h, 1, 32, nullptr);
  Obj(bmp.m_hObject)->image.fill(key);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  mem.SelectObject(&bmp);
  mem.SetViewportOrg(-cd->nmcd.rc.left, -cd->nmcd.rc.top);
  cd->nmcd.hdc = mem.m_hDC;
  SendNotify(tree, &cd->nmcd.hdr);
  // The caller's record outlives this DC, so the handle is taken out of it before the DC is
  // deleted.
  cd->nmcd.hdc = nullptr;
  mem.DeleteDC();
  QImage over = Obj(bmp.m_hObject)->image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < over.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(over.scanLine(y));
    // The comparison leaves out the alpha byte, since drawing may have changed it; a pixel that
    // matches becomes fully transparent.
    for (int x = 0; x < over.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (key & 0xFFFFFF)) line[x] = 0;
  }
  return over;
}

// Items at the height the program set, drawn in the colours the parent's custom draw gives, with
// its drawing over them.
class TreeItemDelegate : public QStyledItemDelegate {
 public:
  // The tree is the delegate's QObject parent and deletes it. The record is merely pointed to and
  // must outlast the painting.
  TreeItemDelegate(WndRecord* rec, QTreeWidget* tree) : QStyledItemDelegate(tree), rec_(rec), tree_(tree) {}
  // The set height replaces the toolkit's, while the width stays as measured from the text and
  // icon.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const int h = tree_->property(kItemHeightProp).toInt(); h > 0) size.setHeight(h);
    return size;
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // TreeInputWatch stores this answer when the viewport's paint event arrives, before the items
    // are painted. If the parent did not ask for items, or there is no parent, the item is painted
    // without any notification.
    if (!(tree_->property(kDrawAnswerProp).toLongLong() & CDRF_NOTIFYITEMDRAW) || !rec_->parent) {
      QStyledItemDelegate::paint(p, option, index);
      return;
    }
    QTreeWidgetItem* item = tree_->itemFromIndex(index);
    const bool selected = option.state & QStyle::State_Selected;
    NMTVCUSTOMDRAW cd{};
    cd.nmcd.hdr.code = NM_CUSTOMDRAW;
    cd.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    cd.nmcd.rc = RowRect(tree_, option.rect);
    // The pointer is the same value CTreeCtrl hands out as HTREEITEM, so the parent can pass it
    // straight back to the tree's methods.
    cd.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
    cd.nmcd.uItemState = (selected ? CDIS_SELECTED : 0) | (option.state & QStyle::State_HasFocus ? CDIS_FOCUS : 0);
    cd.nmcd.lItemlParam = static_cast<LPARAM>(index.data(kDataRole).toLongLong());
    // Counts the ancestors: 0 for a top-level item, 2 for a child of a child of one.
    for (QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent()) ++cd.iLevel;
    const QPalette& pal = option.palette;
    // The parent is offered the colours the item would have anyway. Comparing with these after the
    // call shows whether it changed them; an unchanged colour leaves the palette alone.
    const COLORREF text = FromQColor((selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text)).rgb());
    const COLORREF back = FromQColor((selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base)).rgb());
    cd.clrText = text;
    cd.clrTextBk = back;
    const LRESULT answer = SendNotify(rec_->hwnd, &cd.nmcd.hdr);
    QStyleOptionViewItem o(option);
    if (cd.clrText != text) {
      // Both text roles are set because the style picks one or the other by the selection state.
      o.palette.setColor(QPalette::Text, ToQColor(cd.clrText));
      o.palette.setColor(QPalette::HighlightedText, ToQColor(cd.clrText));
    }
    if (cd.clrTextBk != back) {
      if (selected) {
        o.palette.setColor(QPalette::Highlight, ToQColor(cd.clrTextBk));
      } else {
        o.backgroundBrush = ToQColor(cd.clrTextBk);
      }
    }
    QStyledItemDelegate::paint(p, o, index);
    // The second notification has to come after the item is painted, or the item would cover the
    // parent's drawing. It reuses the record, so item, state, level and colours are those of the
    // first one.
    if (answer & CDRF_NOTIFYPOSTPAINT) {
      cd.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
      const QImage over = DrawOverRow(rec_->hwnd, &cd);
      // The painter works in viewport coordinates and the picture is as wide as the viewport,
      // hence x 0 and not the cell's left.
      p->drawImage(QPoint(0, option.rect.top()), over);
    }
  }

 private:
  WndRecord* rec_;
  QTreeWidget* tree_;
};

// Keys and the right button of a tree, told to its parent; a paint starts with CDDS_PREPAINT.
class TreeInputWatch : public QObject {
 public:
  // The viewport is kept from the start: the tree's own destructor still sends events through
  // the filter, when the tree can no longer be asked for its viewport.
  TreeInputWatch(WndRecord* rec, QTreeWidget* tree) : QObject(tree), rec_(rec), tree_(tree), viewport_(tree->viewport()) {}
  // Watches without consuming: it answers false throughout, so the tree still handles each event
  // after the parent was told. Keys arrive at the tree itself, paints and mouse events at its
  // viewport, which is why the filter sits on both.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == tree_ && e->type() == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(e);
      // A key without a virtual key code gives 0 and is not reported.
      if (const UINT vk = VirtualKeyFromQt(ke->key(), ke->modifiers())) {
        NMTVKEYDOWN nm{};
        nm.hdr.code = TVN_KEYDOWN;
        nm.wVKey = static_cast<WORD>(vk);
        SendNotify(rec_->hwnd, &nm.hdr);
      }
    } else if (watched == viewport_) {
      if (e->type() == QEvent::Paint) {
        NMTVCUSTOMDRAW cd{};
        cd.nmcd.hdr.code = NM_CUSTOMDRAW;
        cd.nmcd.dwDrawStage = CDDS_PREPAINT;
        const QPoint at = WidgetToClient(tree_, viewport_->pos());
        cd.nmcd.rc = RECT{at.x(), at.y(), at.x() + viewport_->width(), at.y() + viewport_->height()};
        // Kept on the tree for the delegate, which runs later in the same paint. It is asked again
        // at each paint, so the parent can change its mind between two of them.
        tree_->setProperty(kDrawAnswerProp, static_cast<qlonglong>(SendNotify(rec_->hwnd, &cd.nmcd.hdr)));
      } else if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        Notify(rec_->hwnd, NM_RCLICK);
      }
    }
    return false;
  }

 private:
  WndRecord* rec_;
  QTreeWidget* tree_;
  QWidget* viewport_;
};

// As the system's trees, a selected item is marked on its label, not across its indentation.
class LabelSelectionStyle : public QProxyStyle {
 public:
  // With this hint off, the selection leaves out the branch area; the other hints go on to the
  // base style.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override {
    if (hint == SH_ItemView_ShowDecorationSelected) return 0;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};

}  // namespace

namespace zep::ui {

// Builds the widget behind a tree control and turns its signals into notifications to the parent.
// The handlers keep the bare record pointer, so the record must live as long as the tree can emit
// signals.
QWidget* MakeTreeView(WndRecord* rec, QWidget* parent, const char*) {
  auto* t = new QTreeWidget(parent);
  auto* style = new LabelSelectionStyle;
  // setStyle does not take ownership, so the tree is made the style's parent to have it deleted
  // with the tree.
  style->setParent(t);
  t->setStyle(style);
  t->setItemDelegate(new TreeItemDelegate(rec, t));
  auto* watch = new TreeInputWatch(rec, t);
  t->installEventFilter(watch);
  t->viewport()->installEventFilter(watch);
  t->setColumnCount(1);
  t->setHeaderHidden(true);
  // Either style flag is enough to show the expanders at the top level.
  t->setRootIsDecorated(rec->style & (TVS_LINESATROOT | TVS_HASBUTTONS));
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(t, &QTreeWidget::currentItemChanged, [rec](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    // Selection changes are not reported while userQuiet is set. The expansion handler below has
    // no such test.
    if (rec->userQuiet) return;
    NMTREEVIEW nm{};
    nm.hdr.code = TVN_SELCHANGED;
    // Either item may be null, as when the first item becomes current or the current one goes
    // away; its handle and lParam are then 0.
    nm.itemNew.hItem = reinterpret_cast<HTREEITEM>(now);
    nm.itemNew.lParam = now ? static_cast<LPARAM>(now->data(0, kDataRole).toLongLong()) : 0;
    nm.itemOld.hItem = reinterpret_cast<HTREEITEM>(before);
    nm.itemOld.lParam = before ? static_cast<LPARAM>(before->data(0, kDataRole).toLongLong()) : 0;
    SendNotify(rec->hwnd, &nm.hdr);
  });
  // An item opened or closed, by the user or the program, is told with its new state.
  auto expanded = [rec](QTreeWidgetItem* item, bool open) {
    NMTREEVIEW nm{};
    nm.hdr.code = TVN_ITEMEXPANDED;
    nm.action = open ? TVE_EXPAND : TVE_COLLAPSE;
    nm.itemNew.hItem = reinterpret_cast<HTREEITEM>(item);
    nm.itemNew.state = open ? TVIS_EXPANDED : 0;
    nm.itemNew.lParam = static_cast<LPARAM>(item->data(0, kDataRole).toLongLong());
    SendNotify(rec->hwnd, &nm.hdr);
  };
  QObject::connect(t, &QTreeWidget::itemExpanded, [expanded](QTreeWidgetItem* item) { expanded(item, true); });
  QObject::connect(t, &QTreeWidget::itemCollapsed, [expanded](QTreeWidgetItem* item) { expanded(item, false); });
  QObject::connect(t, &QTreeWidget::itemDoubleClicked, [rec]() { Notify(rec->hwnd, NM_DBLCLK); });
  QObject::connect(t, &QTreeWidget::itemClicked, [rec]() { Notify(rec->hwnd, NM_CLICK); });
  return t;
}

}  // namespace zep::ui

// ---------------------------------------------------------------- CTreeCtrl

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

static QTreeWidgetItem* TI(HTREEITEM h) {
  // Turns a handle into its item. The four TVI_ markers are numbers, not addresses, and must never
  // be dereferenced; they give null, as a null handle does. Callers that need to tell TVI_ROOT
  // from null must compare the handle first. Other values are taken as live items without a check,
  // so a handle must not be used after its item is deleted.
  intptr_t v = reinterpret_cast<intptr_t>(h);
  if (v == reinterpret_cast<intptr_t>(TVI_ROOT) || v == reinterpret_cast<intptr_t>(TVI_FIRST) ||
      v == reinterpret_cast<intptr_t>(TVI_LAST) || v == reinterpret_cast<intptr_t>(TVI_SORT))
    return nullptr;
  return reinterpret_cast<QTreeWidgetItem*>(h);
}
static HTREEITEM TH(QTreeWidgetItem* i) { return reinterpret_cast<HTREEITEM>(i); }

BOOL CTreeCtrl::Create(DWORD style, const RECT& r, CWnd* parent, UINT id) {
  return CreateControl(this, "SysTreeView32", "", style, r, parent, id);
}
// Works out the index among the siblings, then inserts there. A null parent item, from TVI_ROOT or
// a null handle, means the top level, which the widget reaches through separate calls.
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR s, HTREEITEM parent, HTREEITEM after) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return nullptr;
  Quiet q(Find(m_hWnd));
  QTreeWidgetItem* p = TI(parent);
  auto* it = new QTreeWidgetItem(QStringList(FromAnsi(s)));
  int count = p ? p->childCount() : t->topLevelItemCount();
  // The end is the default: it serves TVI_LAST, a null handle and an item that is not a child of
  // this parent.
  int at = count;
  if (after == TVI_FIRST) at = 0;
  else if (after == TVI_SORT) {
    // Stops at the first sibling that sorts after the new text, which relies on the siblings being
    // in order already. Equal texts are passed over: "pear" put among "Apple", "Pear", "Plum" goes
    // to index 2, behind "Pear".
    at = 0;
    while (at < count && QString::compare((p ? p->child(at) : t->topLevelItem(at))->text(0), it->text(0), Qt::CaseInsensitive) <= 0) ++at;
  } else if (QTreeWidgetItem* a = TI(after)) {
    int idx = p ? p->indexOfChild(a) : t->indexOfTopLevelItem(a);
    // Directly behind the given item: after the first of three siblings (index 0) the new one gets
    // index 1.
    if (idx >= 0) at = idx + 1;
  }
  if (p) p->insertChild(at, it);
  else t->insertTopLevelItem(at, it);
  // The widget draws a check box just for items that hold a check state, so setting it to
  // unchecked is what makes the box appear.
  if (GetStyle() & TVS_CHECKBOXES) it->setCheckState(0, Qt::Unchecked);
  return TH(it);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR s, int image, int selImage, HTREEITEM parent, HTREEITEM after) {
  // The item has to exist first, since the images are stored in it by handle.
  HTREEITEM h = InsertItem(s, parent, after);
  if (h) SetItemImage(h, image, selImage);
  return h;
}

// Image numbers are stored in the item beside its program data, so these roles must differ from
// kDataRole.
constexpr int kImageRole = Qt::UserRole + 2, kSelImageRole = Qt::UserRole + 3;
// Holds the CImageList's address as a number. The tree does not own the list, so it must stay
// alive while it is set here.
constexpr const char* kTreeImagesProp = "zepTreeImages";

// The item's icon from the tree's image list: its image, and its selected image when selected.
static void ApplyTreeIcon(QTreeWidget* t, QTreeWidgetItem* it) {
  auto* il = reinterpret_cast<CImageList*>(t->property(kTreeImagesProp).value<quintptr>());
  QVariant img = it->data(0, kImageRole);
  // An item without an image number, or a tree without a list, has its icon cleared, so nothing of
  // an earlier list stays behind.
  if (!il || !img.isValid()) {
    it->setIcon(0, QIcon());
    return;
  }
  // The pictures are copied into the icon here. A later change to the list shows in the tree once
  // this runs again for the item.
  QIcon icon(QPixmap::fromImage(ImageListImage(il->m_hImageList, img.toInt())));
  icon.addPixmap(QPixmap::fromImage(ImageListImage(il->m_hImageList, it->data(0, kSelImageRole).toInt())), QIcon::Selected);
  it->setIcon(0, icon);
}

CImageList* CTreeCtrl::SetImageList(CImageList* il, int type) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || type != TVSIL_NORMAL) return nullptr;
  // Read before the property is overwritten, since it is the return value.
  CImageList* old = GetImageList(type);
  t->setProperty(kTreeImagesProp, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(il)));
  if (il) {
    // These values stand if the list does not give a size. Without a list the icon size stays as
    // it was.
    int cx = 16, cy = 16;
    il->GetImageSize(&cx, &cy);
    t->setIconSize(QSize(cx, cy));
  }
  // The iterator walks all levels, closed branches included, so existing items take their icons
  // from the new list, or lose them when it is null.
  for (QTreeWidgetItemIterator i(t); *i; ++i) ApplyTreeIcon(t, *i);
  return old;
}
CImageList* CTreeCtrl::GetImageList(int type) const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || type != TVSIL_NORMAL) return nullptr;
  return reinterpret_cast<CImageList*>(t->property(kTreeImagesProp).value<quintptr>());
}
BOOL CTreeCtrl::GetItemImage(HTREEITEM h, int& image, int& selImage) const {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  // An item that was never given images answers 0 for both, the same as one that uses the list's
  // first picture. The arguments are left alone on FALSE.
  image = it->data(0, kImageRole).toInt();
  selImage = it->data(0, kSelImageRole).toInt();
  return TRUE;
}
BOOL CTreeCtrl::SetItemImage(HTREEITEM h, int image, int selImage) {
  QTreeWidgetItem* it = TI(h);
  QTreeWidget* t = LV(m_hWnd);
  if (!it || !t) return FALSE;
  Quiet q(Find(m_hWnd));
  it->setData(0, kImageRole, image);
  it->setData(0, kSelImageRole, selImage);
  ApplyTreeIcon(t, it);
  return TRUE;
}
HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* flags) const {
  QTreeWidget* t = LV(m_hWnd);
  // Set first, so the early returns below leave a defined answer.
  if (flags) *flags = TVHT_NOWHERE;
  if (!t) return nullptr;
  // The widget looks items up in viewport coordinates, so the point goes from client to tree and
  // then loses the viewport's offset.
  QPoint vp = ClientToWidget(t, QPoint(pt.x, pt.y)) - t->viewport()->pos();
  QTreeWidgetItem* it = t->itemAt(vp);
  if (!it) return nullptr;
  // The rectangle starts after the indentation. With its left at 40 and icons 16 wide, the image
  // part ends at 40 + 16 + 4 = 60: x 30 is the indent, 50 the icon, 60 and beyond the label.
  // GetItemRect uses the same sum, so both must change together.
  QRect r = t->visualItemRect(it);
  if (flags) {
    // The image sits at the start of the item's rectangle, the label after it.
    int iconEnd = r.left() + (it->icon(0).isNull() ? 0 : t->iconSize().width() + 4);
    if (vp.x() < r.left()) *flags = TVHT_ONITEMINDENT;
    else if (vp.x() < iconEnd) *flags = TVHT_ONITEMICON;
    else *flags = TVHT_ONITEMLABEL;
  }
  return TH(it);
}
BOOL CTreeCtrl::DeleteItem(HTREEITEM h) {
  // Has to come before TI, which would turn TVI_ROOT into null and end in FALSE.
  if (h == TVI_ROOT) return DeleteAllItems();
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  Quiet q(Find(m_hWnd));
  // The item's destructor takes it out of the tree and deletes its children too, so handles to the
  // whole branch become invalid.
  delete it;
  return TRUE;
}
BOOL CTreeCtrl::DeleteAllItems() {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  Quiet q(Find(m_hWnd));
  t->clear();
  return TRUE;
}
UINT CTreeCtrl::GetCount() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return 0;
  // Counted by walking the items of all levels, so the cost grows with the tree.
  UINT n = 0;
  for (QTreeWidgetItemIterator it(t); *it; ++it) ++n;
  return n;
}
CString CTreeCtrl::GetItemText(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it ? CString(ToAnsi(it->text(0)).c_str()) : CString();
}
BOOL CTreeCtrl::SetItemText(HTREEITEM h, LPCTSTR s) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  it->setText(0, FromAnsi(s));
  return TRUE;
}
DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it ? static_cast<DWORD_PTR>(it->data(0, kDataRole).toULongLong()) : 0;
}
BOOL CTreeCtrl::SetItemData(HTREEITEM h, DWORD_PTR d) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  // Stored under the role that the notifications read for lParam, so the parent gets this value
  // back with them.
  it->setData(0, kDataRole, QVariant::fromValue<qulonglong>(d));
  return TRUE;
}
HTREEITEM CTreeCtrl::GetRootItem() const {
  QTreeWidget* t = LV(m_hWnd);
  return t && t->topLevelItemCount() ? TH(t->topLevelItem(0)) : nullptr;
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
  // TVI_ROOT and null both stand for the invisible root, whose first child is the first top-level
  // item.
  if (h == TVI_ROOT || !h) return GetRootItem();
  QTreeWidgetItem* it = TI(h);
  return it && it->childCount() ? TH(it->child(0)) : nullptr;
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  QTreeWidget* t = LV(m_hWnd);
  if (!it || !t) return nullptr;
  // A top-level item has no parent item, so its siblings are found through the tree instead. The
  // last sibling gives null.
  if (QTreeWidgetItem* p = it->parent()) {
    int i = p->indexOfChild(it);
    return i + 1 < p->childCount() ? TH(p->child(i + 1)) : nullptr;
  }
  int i = t->indexOfTopLevelItem(it);
  return i + 1 < t->topLevelItemCount() ? TH(t->topLevelItem(i + 1)) : nullptr;
}
HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  QTreeWidget* t = LV(m_hWnd);
  if (!it || !t) return nullptr;
  if (QTreeWidgetItem* p = it->parent()) {
    int i = p->indexOfChild(it);
    return i > 0 ? TH(p->child(i - 1)) : nullptr;
  }
  int i = t->indexOfTopLevelItem(it);
  return i > 0 ? TH(t->topLevelItem(i - 1)) : nullptr;
}
HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  // A top-level item gives null here, not TVI_ROOT.
  return it ? TH(it->parent()) : nullptr;
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const {
  // TVGN_ROOT and TVGN_CARET ignore the handle; a code not listed gives null.
  switch (code) {
    case TVGN_ROOT: return GetRootItem();
    case TVGN_NEXT: return GetNextSiblingItem(h);
    case TVGN_PREVIOUS: return GetPrevSiblingItem(h);
    case TVGN_PARENT: return GetParentItem(h);
    case TVGN_CHILD: return GetChildItem(h);
    case TVGN_CARET: return GetSelectedItem();
    default: return nullptr;
  }
}
BOOL CTreeCtrl::ItemHasChildren(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it && it->childCount() > 0;
}
HTREEITEM CTreeCtrl::GetSelectedItem() const {
  QTreeWidget* t = LV(m_hWnd);
  // The widget's current item stands for the selection, matching the signal that sends
  // TVN_SELCHANGED.
  return t ? TH(t->currentItem()) : nullptr;
}
BOOL CTreeCtrl::SelectItem(HTREEITEM h) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  t->setCurrentItem(TI(h));  // the parent hears TVN_SELCHANGED, as with a program's selection
  return TRUE;
}
BOOL CTreeCtrl::Expand(HTREEITEM h, UINT code) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  // Any code other than expand or toggle closes the item; toggle opens it just when it is closed.
  // The widget's signal then sends TVN_ITEMEXPANDED through the handler in MakeTreeView.
  bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !it->isExpanded());
  it->setExpanded(open);
  return TRUE;
}
BOOL CTreeCtrl::SortChildren(HTREEITEM h) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
  // TVI_ROOT and null come out of TI as null and sort from the top level.
  if (QTreeWidgetItem* it = TI(h)) it->sortChildren(0, Qt::AscendingOrder);
  else t->sortItems(0, Qt::AscendingOrder);
  return TRUE;
}
UINT CTreeCtrl::GetItemState(HTREEITEM h, UINT mask) const {
  QTreeWidgetItem* it = TI(h);
  if (!it) return 0;
  const UINT state = (it->isSelected() ? TVIS_SELECTED : 0) | (it->isExpanded() ? TVIS_EXPANDED : 0);
  return state & mask;
}
BOOL CTreeCtrl::EnsureVisible(HTREEITEM h) {
  QTreeWidget* t = LV(m_hWnd);
  QTreeWidgetItem* it = TI(h);
  if (!t || !it) return FALSE;
  // For an item in a closed branch the widget opens the items above it, which the parent window
  // hears as TVN_ITEMEXPANDED.
  t->scrollToItem(it);
  return TRUE;
}
BOOL CTreeCtrl::GetCheck(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  return it && it->checkState(0) == Qt::Checked;
}
BOOL CTreeCtrl::SetCheck(HTREEITEM h, BOOL b) {
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  // This also gives a check box to an item that had none, whatever the tree's style.
  it->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
  return TRUE;
}

SHORT CTreeCtrl::SetItemHeight(SHORT cy) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return -1;
  // Taken before the property changes, because GetItemHeight reads it. After a height of 24,
  // passing -1 stores 0 and answers 24.
  const SHORT before = GetItemHeight();
  t->setProperty(kItemHeightProp, cy > 0 ? static_cast<int>(cy) : 0);
  // Makes the view ask the delegate's sizeHint again; storing the property alone would not move
  // the rows.
  t->doItemsLayout();
  return before;
}
SHORT CTreeCtrl::GetItemHeight() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return -1;
  if (const int h = t->property(kItemHeightProp).toInt(); h > 0) return static_cast<SHORT>(h);
  // Without a set height the first top-level item is measured. An empty tree, or one with no
  // measurable row yet, gets an estimate from the font: a font height of 15 gives 17.
  QTreeWidgetItem* first = t->topLevelItemCount() ? t->topLevelItem(0) : nullptr;
  const int h = first ? t->visualItemRect(first).height() : 0;
  return static_cast<SHORT>(h > 0 ? h : t->fontMetrics().height() + 2);
}
COLORREF CTreeCtrl::SetBkColor(COLORREF c) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return static_cast<COLORREF>(-1);
  const COLORREF before = GetBkColor();
  // Read before either branch replaces it, to tell at the end whether there was a colour to
  // answer.
  QVariant stored = t->property(kBkColorProp);
  QPalette pal = t->palette();
  if (c == static_cast<COLORREF>(-1)) {
    // Takes the base colour back from the application's palette; storing an invalid value then
    // removes the property, so GetBkColor answers -1 again.
    pal.setColor(QPalette::Base, QApplication::palette(t).color(QPalette::Base));
    t->setProperty(kBkColorProp, QVariant());
  } else {
    pal.setColor(QPalette::Base, ToQColor(c));
    t->setProperty(kBkColorProp, static_cast<qulonglong>(c));
  }
  t->setPalette(pal);
  t->viewport()->update();
  return stored.isValid() ? before : static_cast<COLORREF>(-1);
}
COLORREF CTreeCtrl::GetBkColor() const {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return static_cast<COLORREF>(-1);
  const QVariant stored = t->property(kBkColorProp);
  // Validity is tested instead of the number, so a stored black is not mistaken for no colour.
  return stored.isValid() ? static_cast<COLORREF>(stored.toULongLong()) : static_cast<COLORREF>(-1);
}
BOOL CTreeCtrl::GetItemRect(HTREEITEM h, LPRECT r, BOOL textOnly) const {
  QTreeWidget* t = LV(m_hWnd);
  QTreeWidgetItem* it = TI(h);
  if (!t || !it || !r) return FALSE;
  const QRect cell = t->visualItemRect(it);
  // An item with no place in the layout, such as one inside a closed branch, has no valid
  // rectangle; the caller's rectangle is left untouched.
  if (!cell.isValid()) return FALSE;
  *r = RowRect(t, cell);
  if (textOnly) {
    const QPoint left = WidgetToClient(t, t->viewport()->mapTo(t, cell.topLeft()));
    // Skips the icon and its gap as HitTest does: a cell at 40 with icons 16 wide has its label
    // start at 60.
    r->left = left.x() + (it->icon(0).isNull() ? 0 : t->iconSize().width() + 4);
    // The label ends with the cell but not beyond the row: a cell at 40 and 120 wide ends at 160,
    // or at 150 if the row stops there. Top and bottom stay those of the row.
    r->right = std::min<LONG>(r->right, left.x() + cell.width());
  }
  return TRUE;
}
