/*
 * Builds a tree of fixed shape, one root with up to three groups and, under the layer group, parts
 * with their voices, and turns a selection back into numbers. The four stored handles serve as
 * insert-once flags and as the keys that recognise a selected group, so the delete methods must
 * null whatever they remove. Parts and voices have no stored handle: they are found again by
 * walking siblings, and their place in that walk is the index reported.
 */
#include "kadel/module/OutDataTree.h"

#include <cstring>

#include "platform/afx/ui/Resource.h"

namespace {
// Positions in the image list, so they must match the order in which CreateImages adds the icons.
constexpr int kClosed = 0, kOpen = 1, kLeaf = 2;
}

COutDataTree::~COutDataTree() { m_images.DeleteImageList(); }

BOOL COutDataTree::CreateImages() {
  if (!m_images.GetSafeHandle() && !m_images.Create(16, 16, ILC_MASK, 1, 1)) return FALSE;
  for (UINT id : {kClosedIcon, kOpenIcon, kLeafIcon}) {
    HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id));
    if (!icon || m_images.Add(icon) < 0) return FALSE;
  }
  SetImageList(&m_images, TVSIL_NORMAL);
  return TRUE;
}

HTREEITEM COutDataTree::InsertRoot(LPCTSTR text) {
  if (m_root) return nullptr;
  m_root = InsertItem(text, kClosed, kClosed, TVI_ROOT, TVI_LAST);
  return m_root;
}

HTREEITEM COutDataTree::InsertGroup(HTREEITEM& slot, LPCTSTR text, int image) {
  if (!m_root || slot) return nullptr;
  slot = InsertItem(text, image, image, m_root, TVI_LAST);
  return slot;
}

HTREEITEM COutDataTree::InsertBasicPart(LPCTSTR text) { return InsertGroup(m_basic, text, kLeaf); }
HTREEITEM COutDataTree::InsertLayerGroup(LPCTSTR text) { return InsertGroup(m_layers, text, kClosed); }
HTREEITEM COutDataTree::InsertCommonLayer(LPCTSTR text) { return InsertGroup(m_common, text, kLeaf); }

HTREEITEM COutDataTree::InsertPart(LPCTSTR text) {
  return m_layers ? InsertItem(text, kClosed, kClosed, m_layers, TVI_LAST) : nullptr;
}

HTREEITEM COutDataTree::InsertVoice(LPCTSTR part, LPCTSTR voice) {
  if (!m_layers) return nullptr;
  for (HTREEITEM p = GetChildItem(m_layers); p; p = GetNextSiblingItem(p))
    if (std::strcmp(GetItemText(p), part) == 0) return InsertItem(voice, kLeaf, kLeaf, p, TVI_LAST);
  return nullptr;
}

void COutDataTree::DeleteLayerGroup() {
  // Takes the parts and voices beneath it along; the nulled handle lets the group be inserted
  // again.
  if (m_layers) DeleteItem(m_layers);
  m_layers = nullptr;
}

void COutDataTree::DeleteCommonLayer() {
  if (m_common) DeleteItem(m_common);
  m_common = nullptr;
}

void COutDataTree::SelectBasicPart() {
  if (m_basic) SelectItem(m_basic);
}

int COutDataTree::GetSelection(int* part, int* voice) const {
  const HTREEITEM sel = GetSelectedItem();
  if (!m_root || !sel) return 0;
  auto answer = [&](int p, int v) {
    if (part) *part = p;
    if (voice) *voice = v;
    return 1;
  };
  if (sel == m_root) return answer(-1, -1);
  if (sel == m_basic) return answer(-2, -2);
  if (sel == m_layers) return answer(-3, -3);
  if (sel == m_common) return answer(-4, -4);
  if (!m_layers) return 0;
  int p = 0;
  // The second voice of the second part is met at p = 1, v = 1 and answers (1, 1).
  for (HTREEITEM item = GetChildItem(m_layers); item; item = GetNextSiblingItem(item), ++p) {
    if (item == sel) return answer(p, -1);
    int v = 0;
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child), ++v)
      if (child == sel) return answer(p, v);
  }
  return 0;
}

void COutDataTree::DeleteAll() {
  DeleteAllItems();
  m_root = m_basic = m_layers = m_common = nullptr;
}

void COutDataTree::OnItemExpanded(const NMTREEVIEW* nm, LRESULT* result) {
  if (nm && nm->itemNew.hItem) {
    // Set as normal and selected image alike, so selecting the item does not change its picture.
    const int image = nm->action == TVE_EXPAND ? kOpen : kClosed;
    SetItemImage(nm->itemNew.hItem, image, image);
  }
  if (result) *result = 0;
}
