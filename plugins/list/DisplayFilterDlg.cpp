/*
 * Lets the user choose the event kinds in DisplayFilterFlags through a tree of check boxes. Each
 * tree item carries as its data either the index of a flag byte or the id of a group root, and
 * that number links the tree to the flags. A click on a box, the space bar and the two buttons
 * change the flags directly, then ShowFlags redraws the boxes from them. The flags are thus the
 * only state, and the images merely mirror them.
 */
#include "plugins/list/DisplayFilterDlg.h"

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/Messages.h"

namespace list {
namespace {
// Any root other than the control one is taken as the meta group, so callers check the id first.
void GroupRange(int root, int* first, int* count) {
  *first = root == kFilterControlRoot ? kFilterControlFirst : kFilterMetaFirst;
  *count = root == kFilterControlRoot ? kFilterControls : kFilterMetas;
}
}  // namespace

// Returns 0 when the whole group is off, 1 when it is all on and 2 when it is mixed; ShowFlags
// uses the result directly as an image index. Flags of 1, 1, 0 give common = 1, and the third one
// differs, so the answer is 2.
int FilterGroupState(const BYTE* flags, int root) {
  int first = 0, count = 0;
  GroupRange(root, &first, &count);
  const int common = flags[first] ? 1 : 0;
  for (int i = 1; i < count; ++i)
    if ((flags[first + i] ? 1 : 0) != common) return 2;
  return common;
}

void ToggleFilterItem(BYTE* flags, int item) {
  if (item == kFilterControlRoot || item == kFilterMetaRoot) {
    // Only a group that is entirely off gets switched on; a mixed one (state 2) is cleared, and a
    // second toggle then fills it. The state must be read before the loop overwrites the flags.
    const BYTE value = FilterGroupState(flags, item) == 0 ? 1 : 0;
    int first = 0, count = 0;
    GroupRange(item, &first, &count);
    for (int i = 0; i < count; ++i) flags[first + i] = value;
  } else if (item >= 0 && item < kFilterBytes) {
    flags[item] = flags[item] ? 0 : 1;
  }
}
}  // namespace list

namespace {
// Image indices: an empty box, a checked box, a greyed check; their bitmaps in this order.
constexpr UINT kBoxBitmaps[3] = {13014, 13013, 13015};

// Entry i labels flag kFilterMetaFirst + i, so the order here must follow the flags.
const char* const kMetaNames[list::kFilterMetas] = {
    "Text Event", "Copyright Notice", "Sequencer / Track Name", "Instrument Name", "Lyric", "Marker",
    "Cue Point", "Set Tempo", "SMPTE Offset", "Time Signature", "Key Signature", "Sequencer-Specific Meta Event"};

// The roots in their order: a name and the item data (a kind's flag or a group root).
struct Root {
  const char* name;
  int data;
};
// The order is only that of display. Each entry carries its own flag index, so rows can move
// without changing which flag they control.
constexpr Root kRoots[] = {{"Meta Event", list::kFilterMetaRoot}, {"System Exclusive", 3}, {"Note", 0},
                           {"Control Change", list::kFilterControlRoot}, {"Poly After Touch", 5},
                           {"Program Change", 2}, {"Ch After Touch", 4}, {"Pitch Bend", 1}, {"NRPN", 6},
                           {"RPN", 7}, {"Voice", 8}, {"MCI", 9}, {"Audio", 10}};
}  // namespace

BEGIN_MESSAGE_MAP(CDisplayFilterDlg, CDialog)
  ON_BN_CLICKED(CDisplayFilterDlg::kSelectAll, &CDisplayFilterDlg::OnSelectAll)
  ON_BN_CLICKED(CDisplayFilterDlg::kClearAll, &CDisplayFilterDlg::OnClearAll)
END_MESSAGE_MAP()

BOOL CDisplayFilterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Must come before any other use of m_tree, which has no window until then.
  m_tree.SubclassDlgItem(kTree, this);
  if (m_images.Create(13, 13, ILC_COLOR24 | ILC_MASK, 3, 0)) {
    for (UINT id : kBoxBitmaps) {
      CBitmap bitmap;
      // Black pixels become the transparent part of each image.
      if (bitmap.LoadBitmap(id)) m_images.Add(&bitmap, RGB(0, 0, 0));
    }
    // The tree control does not own the list, so m_images has to live as long as the tree shows
    // it.
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  }
  for (const Root& root : kRoots) {
    HTREEITEM item = m_tree.InsertItem(root.name);
    m_tree.SetItemData(item, static_cast<DWORD_PTR>(root.data));
    if (root.data == list::kFilterMetaRoot) {
      for (int i = 0; i < list::kFilterMetas; ++i)
        m_tree.SetItemData(m_tree.InsertItem(kMetaNames[i], item), static_cast<DWORD_PTR>(list::kFilterMetaFirst + i));
    } else if (root.data == list::kFilterControlRoot) {
      for (int i = 0; i < list::kFilterControls; ++i) {
        CString name;
        name.Format("Ctrl %d", i);
        m_tree.SetItemData(m_tree.InsertItem(name, item), static_cast<DWORD_PTR>(list::kFilterControlFirst + i));
      }
    }
  }
  // ShowFlags uses a flag as an image index, so a stored value such as 5 has to become 1 first.
  for (BYTE& flag : DisplayFilterFlags) flag = flag ? 1 : 0;
  ShowFlags();
  return TRUE;
}

void CDisplayFilterDlg::ShowFlags() {
  auto show = [&](HTREEITEM item) {
    const int data = static_cast<int>(m_tree.GetItemData(item));
    // Group ids lie at or above kFilterBytes, beyond the flag indices, so this test keeps them
    // from being used to index the array.
    const int image = data >= kFilterBytes ? list::FilterGroupState(DisplayFilterFlags, data) : DisplayFilterFlags[data];
    // The second image is the one for a selected item; passing the same one keeps the box
    // unchanged by selection.
    m_tree.SetItemImage(item, image, image);
  };
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
    show(root);
    for (HTREEITEM child = m_tree.GetChildItem(root); child; child = m_tree.GetNextSiblingItem(child)) show(child);
  }
}

void CDisplayFilterDlg::Toggle(HTREEITEM item) {
  if (!item) return;
  list::ToggleFilterItem(DisplayFilterFlags, static_cast<int>(m_tree.GetItemData(item)));
  // Redraws everything because one toggle can reach further than its item: a child alters its
  // root's box, and a root alters all its children.
  ShowFlags();
}

void CDisplayFilterDlg::SetAll(BYTE value) {
  for (BYTE& flag : DisplayFilterFlags) flag = value;
  ShowFlags();
}

BOOL CDisplayFilterDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == kTree && header->code == NM_CLICK && m_tree.GetSafeHwnd()) {
    // NM_CLICK carries no position, so the point comes from the message being handled, in screen
    // coordinates.
    const DWORD where = ::GetMessagePos();
    // The casts to short keep the sign: on a monitor left of the primary one, 0xFFF6 has to read
    // as -10, not 65526.
    CPoint point(static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where)));
    m_tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(point, &flags);
    // Only the box itself toggles; a click on the label just selects the item.
    if (item && (flags & TVHT_ONITEMICON)) Toggle(item);
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CDisplayFilterDlg::PreTranslateMessage(MSG* pMsg) {
  // The window check leaves the space bar to the buttons when one of them has the focus.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && m_tree.GetSafeHwnd() && pMsg->hwnd == m_tree.m_hWnd) {
    Toggle(m_tree.GetSelectedItem());
    // Reports the key as handled, so the tree does not receive it as well.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}
