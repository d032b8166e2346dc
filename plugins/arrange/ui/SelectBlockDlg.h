// "Select Block": the song's MIDI tracks and their blocks in a tree with three-state ticks;
// the melody blocks the arranger works from are the ticked ones.
#pragma once

#include <utility>
#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/TreeCtrl.h"

class CEditor;

class CSelectBlockDlg : public CDialog {
 public:
  static constexpr UINT IDD = 7010;
  static constexpr UINT IDC_TREE = 7045, IDC_SELECT_ALL = 7044, IDC_CLEAR_ALL = 13025;
  static constexpr UINT IDB_UNTICKED = 13014, IDB_TICKED = 13013, IDB_PARTLY = 13015;
  enum Tick { kUnticked = 0, kTicked = 1, kPartly = 2 };
  using Pairs = std::vector<std::pair<POSITION, POSITION>>;

  CSelectBlockDlg(CEditor* editor, CWnd* parent = nullptr) : CDialog(IDD, parent), m_editor(editor) {}
  // The choice on entry; the ticked (track, block) pairs after OK.
  Pairs m_pairs;

  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnOK() override;

  CTreeCtrl& Tree() { return m_tree; }
  static int TickOf(CTreeCtrl& tree, HTREEITEM item);
  void Toggle(HTREEITEM item);
  void SetAll(int tick);

 private:
  static void SetTick(CTreeCtrl& tree, HTREEITEM item, int tick) { tree.SetItemImage(item, tick, tick); }
  CEditor* m_editor;
  CTreeCtrl m_tree;
  CImageList m_images;
};
