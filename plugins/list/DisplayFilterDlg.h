// The "Display Filter" dialog: a tree of event kinds, meta types and controller numbers, each
// checked item hidden from the list. It edits a copy of the view's filter bytes.
#pragma once

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/TreeCtrl.h"

inline constexpr int kFilterBytes = 151;

namespace list {
// The filter bytes: 11 kinds, then 128 controllers, then 12 meta types.
inline constexpr int kFilterControlFirst = 11, kFilterControls = 128, kFilterMetaFirst = 139, kFilterMetas = 12;
// Item data of the two group roots; every other item's data is its flag's index.
inline constexpr int kFilterControlRoot = 1000, kFilterMetaRoot = 1001;
// The common value of a group's flags, or 2 when they differ.
int FilterGroupState(const BYTE* flags, int root);
// A toggle on the item with that data: a flag inverts; a group root sets all its flags to the
// inverse of its state, a mixed group counting as set.
void ToggleFilterItem(BYTE* flags, int item);
}  // namespace list

class CDisplayFilterDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 7001;
  enum : UINT { kTree = 7032, kSelectAll = 7030, kClearAll = 7031 };
  explicit CDisplayFilterDlg(CWnd* parent = nullptr) : CDialog(kTemplate, parent) {}
  BOOL OnInitDialog() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  BYTE DisplayFilterFlags[kFilterBytes] = {};

 protected:
  void Toggle(HTREEITEM item);
  void SetAll(BYTE value);
  // Every item's image from the flags.
  void ShowFlags();
  afx_msg void OnSelectAll() { SetAll(1); }
  afx_msg void OnClearAll() { SetAll(0); }
  DECLARE_MESSAGE_MAP()

  CTreeCtrl m_tree;
  CImageList m_images;
};
