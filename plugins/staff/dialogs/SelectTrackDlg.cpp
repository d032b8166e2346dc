/*
 * Lists a song's tracks in a flat tree and lets the user tick them. The image index of an item is
 * its only tick state: 0 is clear, anything else counts as ticked. OnInitDialog walks the tracks
 * and AddTrack appends the suitable ones, using the caller's list to set the first ticks; clicks,
 * the space key and the two buttons then change images, and OnOK rebuilds the list from them.
 */
#include "plugins/staff/dialogs/SelectTrackDlg.h"

#include <algorithm>
#include <string>

#include "framework/ui/TrackTreeDlg.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
constexpr DWORD kTrackFields = 0x1000001F;

int Image(const CTreeCtrl& tree, HTREEITEM item) { return CTrackTreeDlg::ItemImage(tree, item); }
}  // namespace

BEGIN_MESSAGE_MAP(CSelectTrackDlg, CDialog)
  ON_BN_CLICKED(IDC_SELECT_TRACK_ALL, &CSelectTrackDlg::OnSelectAll)
  ON_BN_CLICKED(IDC_SELECT_TRACK_NONE, &CSelectTrackDlg::OnClearAll)
END_MESSAGE_MAP()

CSelectTrackDlg::CSelectTrackDlg(CPlugSysDoc* document, CWnd* parent) : CDialog(IDD_SELECT_TRACK, parent), m_pDoc(document) {}

CSelectTrackDlg::~CSelectTrackDlg() {
  if (m_tree.GetSafeHwnd()) m_tree.DestroyWindow();
  // The tree view does not own its image list, so it is deleted here, after the window that draws
  // from it.
  m_images.DeleteImageList();
}

BOOL CSelectTrackDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tree.SubclassDlgItem(IDC_SELECT_TRACK_TREE, this);
  if (m_images.Create(13, 13, ILC_COLOR4, 3, 1)) {
    // The loading order fixes the image indexes the rest of the code uses as states: 0 clear, 1
    // ticked, 2 partly.
    for (UINT id : {IDB_TREE_CLEAR, IDB_TREE_TICKED, IDB_TREE_PARTLY}) {
      CBitmap bitmap;
      if (bitmap.LoadBitmap(id)) m_images.Add(&bitmap, RGB(0, 0, 0));
    }
    m_tree.SetImageList(&m_images, TVSIL_NORMAL);
  }
  if (!m_pDoc) return TRUE;
  CDocAccess read(m_pDoc);
  if (!read.IsOpen()) return TRUE;
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO record{};
  // The conductor track, the first, is never offered.
  BOOL ok = m_pDoc->GetFirstTrack(&track, &record, &next, kTrackFields) && next;
  CoTaskMemFree(record.name);
  record.name = nullptr;
  if (ok) ok = m_pDoc->GetNextTrack(&track, &record, &next, kTrackFields);
  // The index counts tracks of every type after the first, so an unnamed track keeps its place in
  // the song: "Track 3" even if track 2 is not listed.
  for (int index = 1; ok && track; ++index) {
    std::string name;
    if (record.name) name = zep::FromUtf16(std::u16string(record.name));
    CoTaskMemFree(record.name);
    // The record is reused for each track; the cleared pointer keeps the free after the loop from
    // releasing the same name twice.
    record.name = nullptr;
    CString text(name.c_str());
    if (text.IsEmpty()) text.Format("Track %d", index);
    if (record.type == 2 && !AddTrack(track, text)) break;
    if (!next) break;
    ok = m_pDoc->GetNextTrack(&track, &record, &next, kTrackFields);
  }
  CoTaskMemFree(record.name);
  return TRUE;
}

BOOL CSelectTrackDlg::AddTrack(POSITION track, const CString& name) {
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO record{};
  BOOL ok = m_pDoc->GetFirstBlock(track, &block, &record, &next, 6);
  if (!ok) return FALSE;
  bool offered = false;
  while (ok && block && !offered) {
    offered = record.type == 2 || record.type == 4;
    CoTaskMemFree(record.name);
    record.name = nullptr;
    if (record.attach) record.attach->Release();
    record.attach = nullptr;
    if (offered || !next) break;
    ok = m_pDoc->GetNextBlock(track, &block, &record, &next, 31);
  }
  CoTaskMemFree(record.name);
  if (record.attach) record.attach->Release();
  // A track without a suitable block is skipped, yet the listing goes on.
  if (!offered) return TRUE;
  const auto shown = std::find(m_tracks.begin(), m_tracks.end(), track);
  const int image = shown != m_tracks.end() ? 1 : 0;
  // Found entries are taken out of the list, so it is complete again only after OnOK.
  if (shown != m_tracks.end()) m_tracks.erase(shown);
  HTREEITEM item = m_tree.InsertItem(name, image, image, TVI_ROOT, TVI_LAST);
  if (!item) return FALSE;
  m_tree.SetItemData(item, reinterpret_cast<DWORD_PTR>(track));
  return TRUE;
}

void CSelectTrackDlg::ToggleItem(HTREEITEM item) {
  if (!item) return;
  // A partly ticked item (2) also goes to 0.
  const int state = Image(m_tree, item) == 0 ? 1 : 0;
  m_tree.SetItemImage(item, state, state);
}

void CSelectTrackDlg::SetAllChecks(int state) {
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root)) m_tree.SetItemImage(root, state, state);
}

BOOL CSelectTrackDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_SELECT_TRACK_TREE && header->code == NM_CLICK && m_tree.GetSafeHwnd()) {
    const DWORD where = ::GetMessagePos();
    // The click notification carries no point, so the message position is used. The casts to short
    // keep screen coordinates left of or above the primary monitor negative: 0xFFF6 is -10.
    CPoint point(static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where)));
    m_tree.ScreenToClient(&point);
    UINT flags = 0;
    if (HTREEITEM item = m_tree.HitTest(point, &flags); item && (flags & TVHT_ONITEMICON)) ToggleItem(item);
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CSelectTrackDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && m_tree.GetSafeHwnd() && pMsg->hwnd == m_tree.m_hWnd) {
    ToggleItem(m_tree.GetSelectedItem());
    // The key is consumed here, so the tree does not handle the space itself.
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CSelectTrackDlg::OnOK() {
  m_tracks.clear();
  // Items were appended in song order, so the walk over siblings returns them in that order.
  for (HTREEITEM root = m_tree.GetRootItem(); root; root = m_tree.GetNextSiblingItem(root))
    if (Image(m_tree, root) != 0) m_tracks.push_back(reinterpret_cast<POSITION>(m_tree.GetItemData(root)));
  CDialog::OnOK();
}
