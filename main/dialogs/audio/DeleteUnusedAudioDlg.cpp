/*
 * Lists files in a flat tree whose item image doubles as the check mark: 0 is unchecked, 1 is
 * checked. Opening the dialog fills the tree from the files interface, clicks and the two buttons
 * change just the images, and OK reads the images back and passes the checked paths on. Until OK
 * nothing reaches the interface, so cancelling leaves files and option as they were.
 */
#include "main/dialogs/audio/DeleteUnusedAudioDlg.h"

#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/TreeCtrl.h"

BEGIN_MESSAGE_MAP(CDeleteUnusedAudioDlg, CDialog)
  ON_COMMAND(kSelectAll, &CDeleteUnusedAudioDlg::OnSelectAll)
  ON_COMMAND(kClearAll, &CDeleteUnusedAudioDlg::OnClearAll)
  ON_NOTIFY(NM_CLICK, kFiles, &CDeleteUnusedAudioDlg::OnTreeClick)
END_MESSAGE_MAP()

CDeleteUnusedAudioDlg::CDeleteUnusedAudioDlg(IUnusedAudioFiles* files, CWnd* parent)
    : CDialog(IDD, parent), m_files(files) {}

CTreeCtrl* CDeleteUnusedAudioDlg::Tree() const { return static_cast<CTreeCtrl*>(GetDlgItem(kFiles)); }

BOOL CDeleteUnusedAudioDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CTreeCtrl* tree = Tree();
  if (!tree || !m_files) return TRUE;
  // The order of loading fixes the image numbers the other methods test, unchecked first. The list
  // is a member because the tree merely borrows it.
  m_images.Create(13, 13, ILC_COLOR24, 2, 1);
  for (UINT id : {IDB_UNCHECKED, IDB_CHECKED}) {
    CBitmap bitmap;
    bitmap.LoadBitmap(id);
    m_images.Add(&bitmap, static_cast<CBitmap*>(nullptr));
  }
  tree->SetImageList(&m_images, TVSIL_NORMAL);
  for (const CreatedAudioFile& f : m_files->ListFiles()) {
    // The item text is the full path, and OnOK takes it back from there as the file's identity.
    const int image = f.unused ? 1 : 0;
    tree->InsertItem(f.path.c_str(), image, image);
  }
  CheckDlgButton(kOpenAtClose, m_files->GetOpenAtClose() ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDeleteUnusedAudioDlg::Toggle(void* item) {
  CTreeCtrl* tree = Tree();
  auto* handle = static_cast<HTREEITEM>(item);
  int image = 0, selected = 0;
  if (!tree || !handle || !tree->GetItemImage(handle, image, selected)) return;
  // Both the normal and the selected image are set, or the mark would change its look when the
  // item is selected.
  const int now = image == 0 ? 1 : 0;
  tree->SetItemImage(handle, now, now);
}

void CDeleteUnusedAudioDlg::OnTreeClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CTreeCtrl* tree = Tree();
  if (!tree) return;
  // The click notification carries no position, so the cursor's is converted to tree coordinates.
  // A hit on the icon toggles; one on the label just selects.
  CPoint at;
  ::GetCursorPos(&at);
  tree->ScreenToClient(&at);
  UINT flags = 0;
  HTREEITEM item = tree->HitTest(at, &flags);
  if (item && (flags & TVHT_ONITEMICON)) Toggle(item);
}

void CDeleteUnusedAudioDlg::SetAll(int image) {
  CTreeCtrl* tree = Tree();
  // Walking the root's siblings reaches every item, since all are inserted at the top level.
  for (HTREEITEM root = tree ? tree->GetRootItem() : nullptr; root; root = tree->GetNextSiblingItem(root))
    tree->SetItemImage(root, image, image);
}

void CDeleteUnusedAudioDlg::OnSelectAll() { SetAll(1); }

void CDeleteUnusedAudioDlg::OnClearAll() { SetAll(0); }

void CDeleteUnusedAudioDlg::OnOK() {
  // The paths are gathered before anything is deleted, so the walk does not depend on what the
  // deletion does.
  std::vector<std::string> doomed;
  CTreeCtrl* tree = Tree();
  for (HTREEITEM root = tree ? tree->GetRootItem() : nullptr; root; root = tree->GetNextSiblingItem(root)) {
    int image = 0, selected = 0;
    if (tree->GetItemImage(root, image, selected) && image == 1)
      doomed.emplace_back(static_cast<LPCTSTR>(tree->GetItemText(root)));
  }
  if (m_files) {
    m_files->DeleteFiles(doomed);
    m_files->SetOpenAtClose(IsDlgButtonChecked(kOpenAtClose) == BST_CHECKED);
  }
  EndDialog(IDOK);
}

INT_PTR RunDeleteUnusedAudioDlg(IUnusedAudioFiles* files, CWnd* parent) {
  // Switches to this module's resources before the dialog is built and its template is loaded.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDeleteUnusedAudioDlg dialog(files, parent);
  return dialog.DoModal();
}
