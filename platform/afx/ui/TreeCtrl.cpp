// Tree views over a toolkit tree widget.
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "platform/afx/ui/TreeCtrl.h"
#include "platform/afx/ui/internal/ControlKit.h"

using namespace zep::ui;

namespace zep::ui {

QWidget* MakeTreeView(WndRecord* rec, QWidget* parent, const char*) {
  auto* t = new QTreeWidget(parent);
  t->setColumnCount(1);
  t->setHeaderHidden(true);
  t->setRootIsDecorated(rec->style & (TVS_LINESATROOT | TVS_HASBUTTONS));
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QObject::connect(t, &QTreeWidget::currentItemChanged, [rec](QTreeWidgetItem* now, QTreeWidgetItem* before) {
    if (rec->userQuiet) return;
    NMTREEVIEW nm{};
    nm.hdr.code = TVN_SELCHANGED;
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
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR s, HTREEITEM parent, HTREEITEM after) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return nullptr;
  Quiet q(Find(m_hWnd));
  QTreeWidgetItem* p = TI(parent);
  auto* it = new QTreeWidgetItem(QStringList(FromAnsi(s)));
  int count = p ? p->childCount() : t->topLevelItemCount();
  int at = count;
  if (after == TVI_FIRST) at = 0;
  else if (after == TVI_SORT) {
    at = 0;
    while (at < count && QString::compare((p ? p->child(at) : t->topLevelItem(at))->text(0), it->text(0), Qt::CaseInsensitive) <= 0) ++at;
  } else if (QTreeWidgetItem* a = TI(after)) {
    int idx = p ? p->indexOfChild(a) : t->indexOfTopLevelItem(a);
    if (idx >= 0) at = idx + 1;
  }
  if (p) p->insertChild(at, it);
  else t->insertTopLevelItem(at, it);
  if (GetStyle() & TVS_CHECKBOXES) it->setCheckState(0, Qt::Unchecked);
  return TH(it);
}
HTREEITEM CTreeCtrl::InsertItem(LPCTSTR s, int image, int selImage, HTREEITEM parent, HTREEITEM after) {
  HTREEITEM h = InsertItem(s, parent, after);
  if (h) SetItemImage(h, image, selImage);
  return h;
}

constexpr int kImageRole = Qt::UserRole + 2, kSelImageRole = Qt::UserRole + 3;
constexpr const char* kTreeImagesProp = "zepTreeImages";

// The item's icon from the tree's image list: its image, and its selected image when selected.
static void ApplyTreeIcon(QTreeWidget* t, QTreeWidgetItem* it) {
  auto* il = reinterpret_cast<CImageList*>(t->property(kTreeImagesProp).value<quintptr>());
  QVariant img = it->data(0, kImageRole);
  if (!il || !img.isValid()) {
    it->setIcon(0, QIcon());
    return;
  }
  QIcon icon(QPixmap::fromImage(ImageListImage(il->m_hImageList, img.toInt())));
  icon.addPixmap(QPixmap::fromImage(ImageListImage(il->m_hImageList, it->data(0, kSelImageRole).toInt())), QIcon::Selected);
  it->setIcon(0, icon);
}

CImageList* CTreeCtrl::SetImageList(CImageList* il, int type) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t || type != TVSIL_NORMAL) return nullptr;
  CImageList* old = GetImageList(type);
  t->setProperty(kTreeImagesProp, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(il)));
  if (il) {
    int cx = 16, cy = 16;
    il->GetImageSize(&cx, &cy);
    t->setIconSize(QSize(cx, cy));
  }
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
  if (flags) *flags = TVHT_NOWHERE;
  if (!t) return nullptr;
  QPoint vp = ClientToWidget(t, QPoint(pt.x, pt.y)) - t->viewport()->pos();
  QTreeWidgetItem* it = t->itemAt(vp);
  if (!it) return nullptr;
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
  if (h == TVI_ROOT) return DeleteAllItems();
  QTreeWidgetItem* it = TI(h);
  if (!it) return FALSE;
  Quiet q(Find(m_hWnd));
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
  it->setData(0, kDataRole, QVariant::fromValue<qulonglong>(d));
  return TRUE;
}
HTREEITEM CTreeCtrl::GetRootItem() const {
  QTreeWidget* t = LV(m_hWnd);
  return t && t->topLevelItemCount() ? TH(t->topLevelItem(0)) : nullptr;
}
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM h) const {
  if (h == TVI_ROOT || !h) return GetRootItem();
  QTreeWidgetItem* it = TI(h);
  return it && it->childCount() ? TH(it->child(0)) : nullptr;
}
HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM h) const {
  QTreeWidgetItem* it = TI(h);
  QTreeWidget* t = LV(m_hWnd);
  if (!it || !t) return nullptr;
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
  return it ? TH(it->parent()) : nullptr;
}
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM h, UINT code) const {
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
  bool open = code == TVE_EXPAND || (code == TVE_TOGGLE && !it->isExpanded());
  it->setExpanded(open);
  return TRUE;
}
BOOL CTreeCtrl::SortChildren(HTREEITEM h) {
  QTreeWidget* t = LV(m_hWnd);
  if (!t) return FALSE;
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
  it->setCheckState(0, b ? Qt::Checked : Qt::Unchecked);
  return TRUE;
}
