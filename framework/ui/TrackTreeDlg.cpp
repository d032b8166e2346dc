/*
 * Lists the document's tracks as roots and their blocks as children, lets the user tick them, and
 * leaves the ticked ones in m_pairs as track and block pairs. An item's image index is its tick
 * state: 0 clear, 1 ticked, 2 partly ticked. OnInitDialog fills the tree through AddTrack, which
 * takes the initial ticks from m_pairs; clicks and the space bar change images through ToggleItem;
 * OnOK rebuilds m_pairs from the images. The first track is the conductor, shown without children.
 */
#include "framework/ui/TrackTreeDlg.h"

#include <string>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr DWORD kAllFields = 0x1000001F;

// The record's name in the ANSI code page; the record's task memory and attachment are freed.
template <class Record>
CString TakeName(Record& record) {
  // The pointers are cleared once freed, so a second call on the same record is harmless; the
  // closing calls after the track and block loops rely on that.
  std::string name;
  if (record.name) name = zep::FromUtf16(std::u16string(record.name));
  CoTaskMemFree(record.name);
  record.name = nullptr;
  if (record.attach) record.attach->Release();
  record.attach = nullptr;
  return CString(name.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CTrackTreeDlg, CDialog)
  ON_BN_CLICKED(IDC_TRACK_TREE_ALL, &CTrackTreeDlg::OnSelectAll)
  ON_BN_CLICKED(IDC_TRACK_TREE_NONE, &CTrackTreeDlg::OnClearAll)
END_MESSAGE_MAP()

CTrackTreeDlg::CTrackTreeDlg(CPlugSysDoc* document, int withConductor, CWnd* parent)
    : CDialog(IDD_TRACK_TREE, parent), m_pDoc(document), m_withConductor(withConductor) {}

CTrackTreeDlg::~CTrackTreeDlg() {
  m_pairs.clear();
  // The tree goes before the image list it draws with.
  if (m_tree.GetSafeHwnd()) m_tree.DestroyWindow();
  m_images.DeleteImageList();
}

int CTrackTreeDlg::ItemImage(const CTreeCtrl& tree, HTREEITEM item) {
  int image = 0, selected = 0;
  if (!tree.GetItemImage(item, image, selected)) return 0;
  return image;
}

BOOL CTrackTreeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_TRACK_TREE, this);
  if (m_images.Create(13, 13, ILC_COLOR4, 3, 1)) {
    // The order fixes the image indexes 0, 1 and 2 that serve as tick states.
    for (UINT id : {IDB_TREE_CLEAR, IDB_TREE_TICKED, IDB_TREE_PARTLY}) {
      CBitmap bitmap;
      if (bitmap.LoadBitmap(id)) m_images.Add(&bitmap, RGB(0, 0, 0));
    }
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  }
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return TRUE;
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO record{};
  if (!m_pDoc->GetFirstTrack(&track, &record, &next, kAllFields)) return TRUE;
  // Must be set before AddTrack runs, which compares each track with it.
  m_conductorTrack = track;
  for (int index = 0; track; ++index) {
    CString name = TakeName(record);
    if (name.IsEmpty()) {
      if (index == 0) name = "Master Track";
      else name.Format("Track %d", index);
    }
    if (!AddTrack(track, name) || !next) break;
    if (!m_pDoc->GetNextTrack(&track, &record, &next, kAllFields)) break;
  }
  TakeName(record);
  return TRUE;
}

BOOL CTrackTreeDlg::AddTrack(POSITION track, const CString& name) {
  HTREEITEM item = m_tree.InsertItem(name, TVI_ROOT, TVI_LAST);
  if (!item) return FALSE;
  m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(track));
  const bool conductor = track == m_conductorTrack;
  if (conductor) {
    if (!m_withConductor) {
      m_tree.DeleteItem(item);
      return TRUE;
    }
    m_conductorItem = item;
  }
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO record{};
  if (!m_pDoc->GetFirstBlock(track, &block, &record, &next, kAllFields)) {
    TakeName(record);
    return FALSE;
  }
  int blocks = 0, ticked = 0;
  for (int position = 1; block; ++position) {
    CString blockName = TakeName(record);
    if (blockName.IsEmpty()) blockName.Format("%d", position);
    bool shown = false;
    // A matched pair is taken out of m_pairs, so each one ticks a single block and later searches
    // are shorter.
    for (auto it = m_pairs.begin(); it != m_pairs.end(); ++it) {
      if (it->first == track && it->second == block) {
        m_pairs.erase(it);
        shown = true;
        break;
      }
    }
    ++blocks;
    if (shown) ++ticked;
    if (conductor) {
      // The last block enumerated is the one kept, and OnOK pairs it with the conductor track.
      m_conductorBlock = block;
    } else {
      const int image = shown ? 1 : 0;
      HTREEITEM child = m_tree.InsertItem(blockName, image, image, item, TVI_LAST);
      if (child) m_tree.SetItemData(child, reinterpret_cast<DWORD_PTR>(block));
    }
    if (!next || !m_pDoc->GetNextBlock(track, &block, &record, &next, kAllFields)) break;
  }
  TakeName(record);
  if (blocks == 0) {
    // A track without blocks is not listed; the conductor's handle is cleared so OnOK does not
    // read a deleted item.
    if (item == m_conductorItem) m_conductorItem = nullptr;
    m_tree.DeleteItem(item);
    return TRUE;
  }
  // One ticked block of three gives 2, partly ticked.
  const int image = ticked == 0 ? 0 : ticked == blocks ? 1 : 2;
  m_tree.SetItemImage(item, image, image);
  return TRUE;
}

void CTrackTreeDlg::ToggleItem(HTREEITEM item) {
  if (!item || IsLocked(item)) return;
  // A partly ticked item becomes clear, as a ticked one does.
  const int state = ItemImage(m_tree, item) == 0 ? 1 : 0;
  m_tree.SetItemImage(item, state, state);
  HTREEITEM parent = m_tree.GetParentItem(item);
  if (!parent) {
    for (HTREEITEM c = m_tree.GetChildItem(item); c; c = m_tree.GetNextSiblingItem(c)) m_tree.SetItemImage(c, state, state);
    return;
  }
  // Children with 1 and 1 give the parent 1; 1 and 0 give it 2.
  int common = -1;
  for (HTREEITEM c = m_tree.GetChildItem(parent); c; c = m_tree.GetNextSiblingItem(c)) {
    const int image = ItemImage(m_tree, c);
    if (common == -1) common = image;
    else if (common != image) common = 2;
  }
  if (common < 0) common = state;
  m_tree.SetItemImage(parent, common, common);
}

void CTrackTreeDlg::SetAllChecks(int state) {
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
    if (IsLocked(root)) continue;
    m_tree.SetItemImage(root, state, state);
    for (HTREEITEM c = m_tree.GetChildItem(root); c; c = m_tree.GetNextSiblingItem(c)) m_tree.SetItemImage(c, state, state);
  }
}

BOOL CTrackTreeDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_TRACK_TREE && header->code == NM_CLICK && m_tree.GetSafeHwnd()) {
    const DWORD where = ::GetMessagePos();
    // Screen coordinates are signed: a monitor left of or above the primary one gives negative
    // values, which the casts to short keep.
    CPoint point(static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where)));
    m_tree.ScreenToClient(&point);
    UINT flags = 0;
    HTREEITEM item = m_tree.HitTest(point, &flags);
    // Only the icon toggles; a click on the label leaves the ticks alone.
    if (item && (flags & TVHT_ONITEMICON)) ToggleItem(item);
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CTrackTreeDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && m_tree.GetSafeHwnd() && pMsg->hwnd == m_tree.m_hWnd) {
    ToggleItem(m_tree.GetSelectedItem());
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CTrackTreeDlg::OnOK() {
  m_pairs.clear();
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) {
    const auto track = reinterpret_cast<POSITION>(m_tree.GetItemData(root));
    for (HTREEITEM c = m_tree.GetChildItem(root); c; c = m_tree.GetNextSiblingItem(c))
      if (ItemImage(m_tree, c) != 0) m_pairs.emplace_back(track, reinterpret_cast<POSITION>(m_tree.GetItemData(c)));
  }
  // The conductor has no children, so the loop above adds nothing for it; its own image decides,
  // and its pair goes to the front.
  if (m_conductorItem && ItemImage(m_tree, m_conductorItem) != 0) m_pairs.emplace_front(m_conductorTrack, m_conductorBlock);
  CDialog::OnOK();
}
