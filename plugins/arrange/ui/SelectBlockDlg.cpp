/*
 * Fills a two-level tree with MIDI tracks and their blocks, lets the user tick them and turns the
 * ticks back into (track, block) pairs. An item's tick is kept as its image index, so painting,
 * toggling and reading back share one state. Item data holds the POSITION of the track or block.
 * The pairs passed in are used up while the tree is filled, and OnOK builds them anew from the
 * tree.
 */
#include "plugins/arrange/ui/SelectBlockDlg.h"

#include <algorithm>

#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/Editor.h"
#include "plugins/arrange/doc/SongGuards.h"

namespace {
// MIDI tracks and their blocks, with names.
constexpr DWORD kMidiWithNames = 0x10000002;
}  // namespace

// The image index is the Tick value itself, because OnInitDialog adds the images in the order of
// the enum.
int CSelectBlockDlg::TickOf(CTreeCtrl& tree, HTREEITEM item) {
  int image = 0, selected = 0;
  tree.GetItemImage(item, image, selected);
  return image;
}

BOOL CSelectBlockDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_TREE, this);
  if (m_images.Create(13, 13, ILC_COLOR4 | ILC_MASK, 3, 0)) {
    // The order must stay that of the Tick enum (0 unticked, 1 ticked, 2 partly), since tick
    // values are used directly as image indices.
    for (UINT id : {IDB_UNTICKED, IDB_TICKED, IDB_PARTLY}) {
      CBitmap bitmap;
      if (bitmap.LoadBitmap(id)) m_images.Add(&bitmap, RGB(0, 0, 0));
    }
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  }
  CArrangeDoc* doc = m_editor ? m_editor->GetDocument() : nullptr;
  CDocReadGuard read(doc);
  // When the document cannot be read the dialog still opens, with an empty tree.
  if (!read.IsOpen()) return TRUE;
  _MPTRACKINFO t{};
  POSITION track = nullptr, nextTrack = nullptr;
  if (!doc->GetFirstTrack(&track, &t, &nextTrack, kMidiWithNames)) return TRUE;
  while (track) {
    CString label = t.name ? CString(t.name) : CString();
    if (label.IsEmpty()) label.Format("Track %d", static_cast<int>(m_editor->GetTrkNo(track)));
    // The label was copied out above, so the record's name can go before the next track is read
    // into it.
    FreeTrackRecord(&t);
    HTREEITEM item = m_tree.InsertItem(label, 0, 0);
    if (!item) break;
    m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(track));
    int blocks = 0, ticked = 0;
    _MPBLOCKINFO b{};
    POSITION block = nullptr, nextBlock = nullptr;
    bool failed = false;
    if (doc->GetFirstBlock(track, &block, &b, &nextBlock, kMidiWithNames)) {
      while (block) {
        ++blocks;
        CString name = b.name ? CString(b.name) : CString();
        if (name.IsEmpty()) name.Format("%d", blocks);
        FreeBlockRecord(&b);
        const auto pair = std::find(m_pairs.begin(), m_pairs.end(), std::pair(track, block));
        const int tick = pair != m_pairs.end() ? kTicked : kUnticked;
        // Each pair ticks one block only.
        if (pair != m_pairs.end()) m_pairs.erase(pair);
        HTREEITEM child = m_tree.InsertItem(name, tick, tick, item);
        if (!child) {
          failed = true;
          break;
        }
        m_tree.SetItemData(child, reinterpret_cast<DWORD_PTR>(block));
        // Counts the ticked blocks, as kTicked is 1 and kUnticked is 0.
        ticked += tick;
        if (!nextBlock || !doc->GetNextBlock(track, &block, &b, &nextBlock, kMidiWithNames)) break;
      }
      FreeBlockRecord(&b);
    }
    if (failed) break;
    // A track without blocks is taken out again. Otherwise its tick sums up its blocks: 0 of 3
    // unticked, 3 of 3 ticked, 2 of 3 partly.
    if (!blocks) m_tree.DeleteItem(item);
    else SetTick(m_tree, item, ticked == 0 ? kUnticked : ticked == blocks ? kTicked : kPartly);
    if (!nextTrack || !doc->GetNextTrack(&track, &t, &nextTrack, kMidiWithNames)) break;
  }
  FreeTrackRecord(&t);
  return TRUE;
}

// A partly ticked track counts as ticked, so toggling it clears it and its blocks. A null item is
// ignored, which lets the Space key pass on an empty selection.
void CSelectBlockDlg::Toggle(HTREEITEM item) {
  if (!item) return;
  const int tick = TickOf(m_tree, item) == kUnticked ? kTicked : kUnticked;
  SetTick(m_tree, item, tick);
  HTREEITEM parent = m_tree.GetParentItem(item);
  if (!parent) {
    for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c)) SetTick(m_tree, c, tick);
    return;
  }
  // Folds the blocks' ticks into one for the track, -1 meaning none seen yet. Ticks 1, 1, 0 give
  // 1, 1, then kPartly; no block has the value kPartly, so it stays to the end.
  int common = -1;
  for (HTREEITEM c = m_tree.GetChildItem(parent); c; c = m_tree.GetNextSiblingItem(c)) {
    const int t = TickOf(m_tree, c);
    common = common < 0 || common == t ? t : kPartly;
  }
  SetTick(m_tree, parent, common < 0 ? kUnticked : common);
}

void CSelectBlockDlg::SetAll(int tick) {
  for (HTREEITEM t = m_tree.GetRootItem(); t; t = m_tree.GetNextSiblingItem(t)) {
    SetTick(m_tree, t, tick);
    for (HTREEITEM c = m_tree.GetChildItem(t); c; c = m_tree.GetNextSiblingItem(c)) SetTick(m_tree, c, tick);
  }
}

BOOL CSelectBlockDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
  if (hdr && hdr->idFrom == IDC_TREE && hdr->code == NM_CLICK) {
    // Only a click on the tick image toggles, not one on the label.
    const DWORD at = ::GetMessagePos();
    // The halves are read as signed, because screen coordinates are negative on a monitor left of
    // or above the primary one.
    CPoint p(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at)));
    m_tree.ScreenToClient(&p);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(p, &flags);
    if (item && (flags & TVHT_ONITEMICON)) Toggle(item);
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CSelectBlockDlg::PreTranslateMessage(MSG* msg) {
  // Taken before normal key handling, and only with the focus in the tree, so Space still presses
  // a focused button.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_SPACE && msg->hwnd == m_tree.GetSafeHwnd()) {
    Toggle(m_tree.GetSelectedItem());
    return TRUE;
  }
  return CDialog::PreTranslateMessage(msg);
}

BOOL CSelectBlockDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDC_SELECT_ALL || LOWORD(wParam) == IDC_CLEAR_ALL)) {
    SetAll(LOWORD(wParam) == IDC_SELECT_ALL ? kTicked : kUnticked);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Pairs come out in tree order. Clearing first drops the pairs from entry that matched no block.
void CSelectBlockDlg::OnOK() {
  m_pairs.clear();
  for (HTREEITEM t = m_tree.GetRootItem(); t; t = m_tree.GetNextSiblingItem(t))
    for (HTREEITEM c = m_tree.GetChildItem(t); c; c = m_tree.GetNextSiblingItem(c))
      if (TickOf(m_tree, c) != kUnticked)
        m_pairs.emplace_back(reinterpret_cast<POSITION>(m_tree.GetItemData(t)), reinterpret_cast<POSITION>(m_tree.GetItemData(c)));
  EndDialog(IDOK);
}
