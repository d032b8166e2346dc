// COutDataTree: the tree in which the channel dialog shows what a run writes out: the root, the
// basic part, the independent layers with their played parts and, under each, its voices, and
// the common layer. The dialog supplies every text; the tree shows and locates the items.
#pragma once

#include "platform/afx/ui/TreeCtrl.h"

class COutDataTree : public CTreeCtrl {
 public:
  // Icons of the module: a closed group, an open group and a leaf (images 0, 1 and 2).
  static constexpr UINT kClosedIcon = 30214, kOpenIcon = 30213, kLeafIcon = 30210;

  COutDataTree() = default;
  ~COutDataTree() override;

  BOOL CreateImages();
  // Each inserts only once and only under what it belongs to; null when it did not insert.
  HTREEITEM InsertRoot(LPCTSTR text);
  HTREEITEM InsertBasicPart(LPCTSTR text);
  HTREEITEM InsertLayerGroup(LPCTSTR text);
  HTREEITEM InsertCommonLayer(LPCTSTR text);
  HTREEITEM InsertPart(LPCTSTR text);
  // Under the first part item whose text is `part`.
  HTREEITEM InsertVoice(LPCTSTR part, LPCTSTR voice);
  void DeleteLayerGroup();
  void DeleteCommonLayer();
  void SelectBasicPart();
  // 1 with the selection's place: (-1, -1) the root, (-2, -2) the basic part, (-3, -3) the
  // layer group, (-4, -4) the common layer, (part, -1) a part, (part, voice) a voice, counted
  // from 0; 0 without a selection or for anything else.
  int GetSelection(int* part, int* voice) const;
  void DeleteAll();
  // An item expanded or collapsed shows the open or the closed group; the owner forwards the
  // tree's TVN_ITEMEXPANDED here. The result is 0.
  void OnItemExpanded(const NMTREEVIEW* nm, LRESULT* result);

  HTREEITEM Root() const { return m_root; }
  HTREEITEM BasicPart() const { return m_basic; }
  HTREEITEM LayerGroup() const { return m_layers; }
  HTREEITEM CommonLayer() const { return m_common; }

 private:
  HTREEITEM InsertGroup(HTREEITEM& slot, LPCTSTR text, int image);

  HTREEITEM m_root = nullptr;
  HTREEITEM m_basic = nullptr;
  HTREEITEM m_layers = nullptr;
  HTREEITEM m_common = nullptr;
  CImageList m_images;
};
