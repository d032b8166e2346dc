/*
 * Shows a tree row for each message kind and keeps its blocked state in the row's icon, image 1
 * when the kind's bit is set in the mask. Clicks on the icon, the space key and the two buttons
 * change icons only; the settings stay as they were until OnOK reads the icons back. The pointer
 * to member m_mask picks the field, so the out, in and thru pages share all of this code.
 */
#include "main/dialogs/midi/MidiFilterPropPage.h"

#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/midi/MidiDevPropPage.h"
#include "platform/afx/ui/GdiObject.h"
#include "platform/afx/ui/TreeCtrl.h"

using namespace zep::dialogs;

const char* const CMidiFilterPropPage::kKindNames[kKinds] = {"Note", "Poly After Touch", "Control Change", "Program Change",
                                                             "Ch After Touch", "Pitch Bend", "System Exclusive"};
// Parallel to kKindNames: the row number indexes both tables and is also the tree item's data, so
// their order must stay the same.
const int CMidiFilterPropPage::kKindBits[kKinds] = {FILTER_NOTE, FILTER_KEY_PRESSURE, FILTER_CONTROL, FILTER_PROGRAM,
                                                    FILTER_CHANNEL_PRESSURE, FILTER_PITCH_BEND, FILTER_SYSEX};

IMPLEMENT_DYNCREATE(CMidiFilterPropPage, CPropertyPage)
IMPLEMENT_DYNCREATE(CMidiOutFilterPropPage, CMidiFilterPropPage)
IMPLEMENT_DYNCREATE(CMidiInFilterPropPage, CMidiFilterPropPage)
IMPLEMENT_DYNCREATE(CMidiThruFilterPropPage, CMidiFilterPropPage)

BEGIN_MESSAGE_MAP(CMidiFilterPropPage, CPropertyPage)
  ON_NOTIFY(NM_CLICK, kTree, &CMidiFilterPropPage::OnTreeClick)
  ON_BN_CLICKED(kSelectAll, &CMidiFilterPropPage::OnSelectAll)
  ON_BN_CLICKED(kClearAll, &CMidiFilterPropPage::OnClearAll)
END_MESSAGE_MAP()

CMidiFilterPropPage::CMidiFilterPropPage() : CPropertyPage(IDD) {}
CMidiFilterPropPage::CMidiFilterPropPage(ISettingsApp* app, UINT nIDCaption, int FilterSettings::*mask)
    : CPropertyPage(IDD, nIDCaption), m_app(app), m_mask(mask) {}

// Leaves the other bits of the mask alone: with mask 5 and bit 4, blocked gives 5 and not blocked
// gives 1.
void CMidiFilterPropPage::SetFilterBit(bool blocked, FilterSettings* settings, int bit) {
  if (!m_mask) return;
  int& mask = settings->*m_mask;
  mask = blocked ? mask | bit : mask & ~bit;
}

CTreeCtrl* CMidiFilterPropPage::Tree() const { return static_cast<CTreeCtrl*>(GetDlgItem(kTree)); }

BOOL CMidiFilterPropPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CTreeCtrl* tree = Tree();
  if (!tree) return TRUE;
  // The list is a member because the tree only refers to it and needs it as long as its window
  // lives.
  m_images.Create(13, 13, ILC_COLOR24, 3, 0);
  // The order of loading gives the image indexes, box 0 and checked 1. The image list copies each
  // bitmap, so the local one may go.
  for (UINT id : {IDB_BOX, IDB_CHECKED, IDB_GREYED}) {
    CBitmap bitmap;
    bitmap.LoadBitmap(id);
    m_images.Add(&bitmap, static_cast<CBitmap*>(nullptr));
  }
  tree->SetImageList(&m_images, TVSIL_NORMAL);
  if (!m_mask) return TRUE;
  const int mask = (m_app ? m_app->GetFilterSettings() : FilterSettings{}).*m_mask;
  for (int row = 0; row < kKinds; ++row) {
    const int image = (mask & kKindBits[row]) ? 1 : 0;
    HTREEITEM item = tree->InsertItem(kKindNames[row], image, image);
    tree->SetItemData(item, static_cast<DWORD_PTR>(row));
  }
  return TRUE;
}

// Image 0 becomes 1 and every other image becomes 0. Both the normal and the selected image are
// set, so selecting a row does not change its look.
void CMidiFilterPropPage::Toggle(HTREEITEM item) {
  int image = 0, selected = 0;
  CTreeCtrl* tree = Tree();
  if (!item || !tree->GetItemImage(item, image, selected)) return;
  const int now = image == 0 ? 1 : 0;
  tree->SetItemImage(item, now, now);
}

void CMidiFilterPropPage::OnTreeClick(NMHDR*, LRESULT* result) {
  *result = 0;
  CTreeCtrl* tree = Tree();
  CPoint at;
  ::GetCursorPos(&at);
  // The click notification carries no position, so the cursor's is used, and HitTest wants it in
  // client coordinates.
  tree->ScreenToClient(&at);
  UINT flags = 0;
  HTREEITEM item = tree->HitTest(at, &flags);
  if (item && (flags & TVHT_ONITEMICON)) Toggle(item);
}

BOOL CMidiFilterPropPage::PreTranslateMessage(MSG* pMsg) {
  CTreeCtrl* tree = Tree();
  // Taken before the tree sees the key; TRUE ends its handling.
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && tree && pMsg->hwnd == tree->m_hWnd) {
    Toggle(tree->GetSelectedItem());
    return TRUE;
  }
  return CPropertyPage::PreTranslateMessage(pMsg);
}

void CMidiFilterPropPage::SetAll(int image) {
  CTreeCtrl* tree = Tree();
  for (HTREEITEM root = tree->GetRootItem(); root; root = tree->GetNextSiblingItem(root)) {
    tree->SetItemImage(root, image, image);
    for (HTREEITEM child = tree->GetChildItem(root); child; child = tree->GetNextSiblingItem(child))
      tree->SetItemImage(child, image, image);
  }
}

void CMidiFilterPropPage::OnSelectAll() { SetAll(1); }
void CMidiFilterPropPage::OnClearAll() { SetAll(0); }

void CMidiFilterPropPage::OnOK() {
  if (!m_app || !m_app->HasActiveSong() || !SongIsStopped(m_app)) return;
  // Starts from the current settings, so whatever the rows do not cover is written back unchanged.
  FilterSettings s = m_app->GetFilterSettings();
  CTreeCtrl* tree = Tree();
  for (HTREEITEM item = tree ? tree->GetRootItem() : nullptr; item; item = tree->GetNextSiblingItem(item)) {
    const DWORD_PTR row = tree->GetItemData(item);
    // Keeps the index into kKindBits within 0 to 6.
    if (row >= kKinds) continue;
    int image = 0, selected = 0;
    tree->GetItemImage(item, image, selected);
    SetFilterBit(image != 0, &s, kKindBits[row]);
  }
  m_app->SongSetFilterSettings(s);
  m_app->SetFilterSettings(s);
}
