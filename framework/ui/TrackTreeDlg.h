// The "Select Block" dialog: the song's tracks with their blocks in a tree, each item with a
// check image (0 clear, 1 ticked, 2 some of a track's blocks ticked). The caller puts the
// blocks shown now in the pair list, runs the dialog, and on OK reads the ticked blocks back.
#pragma once

#include <list>
#include <utility>

#include "framework/doc/PlugSysDoc.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/TreeCtrl.h"

inline constexpr UINT IDD_TRACK_TREE = 10006, IDC_TRACK_TREE = 10000, IDC_TRACK_TREE_ALL = 10001,
                      IDC_TRACK_TREE_NONE = 13006;
// The check images, in image-list order 0, 1, 2.
inline constexpr UINT IDB_TREE_CLEAR = 2007, IDB_TREE_TICKED = 2006, IDB_TREE_PARTLY = 2008;

class CTrackTreeDlg : public CDialog {
 public:
  using BlockPair = std::pair<POSITION, POSITION>;  // (track, block)

  CTrackTreeDlg(CPlugSysDoc* document, int withConductor, CWnd* parent = nullptr);
  ~CTrackTreeDlg() override;
  CTrackTreeDlg(const CTrackTreeDlg&) = delete;
  CTrackTreeDlg& operator=(const CTrackTreeDlg&) = delete;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Image 0 becomes 1, 1 and 2 become 0; a track passes it to its blocks, a block's track
  // shows what its blocks have in common (2 when they differ).
  void ToggleItem(HTREEITEM item);
  // Every track and block gets the state (0 or 1).
  void SetAllChecks(int state);
  static int ItemImage(const CTreeCtrl& tree, HTREEITEM item);

  CTreeCtrl m_tree;
  // In: the blocks shown now. Out (OK): the blocks ticked, in tree order.
  std::list<BlockPair> m_pairs;
  CImageList m_images;
  CPlugSysDoc* m_pDoc;
  int m_withConductor;
  HTREEITEM m_conductorItem = nullptr;
  POSITION m_conductorTrack = nullptr;
  POSITION m_conductorBlock = nullptr;
  // With 0 the conductor track's item is not switched by a click, the space key, Select All
  // or Clear All.
  int m_conductorSwitchable = 1;

 protected:
  BOOL AddTrack(POSITION track, const CString& name);
  BOOL IsLocked(HTREEITEM item) const { return !m_conductorSwitchable && item && item == m_conductorItem; }
  afx_msg void OnSelectAll() { SetAllChecks(1); }
  afx_msg void OnClearAll() { SetAllChecks(0); }
  DECLARE_MESSAGE_MAP()
};
