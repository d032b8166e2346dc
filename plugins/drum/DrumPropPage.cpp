/*
 * Adapts the piano roll's frame to the drum editor by overriding its settings, tool and menu hooks
 * and routing the drum commands. Commands about instruments go to the instrument pane, which is
 * looked up through the current view at every use and may be absent. Menus are first prepared by
 * the piano frame and then adjusted here, so the drum's changes work on the finished menu. The
 * follow flag is held here and handed to the pane whenever it is toggled.
 */
#include "plugins/drum/DrumPropPage.h"

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Menu.h"
#include "plugins/drum/DrumDoc.h"
#include "plugins/drum/DrumIds.h"
#include "plugins/piano/PianoIds.h"

using namespace zep::drum;

BEGIN_MESSAGE_MAP(CDrumPropPage, CPianoPropPage)
  ON_WM_CREATE()
  ON_COMMAND(ID_INSTRUMENT_COLOR, &CDrumPropPage::OnInstrumentColor)
  ON_COMMAND(ID_CHANGE_KIT, &CDrumPropPage::OnChangeKit)
  ON_COMMAND(ID_FOLLOW_PROGRAM, &CDrumPropPage::OnFollow)
  ON_UPDATE_COMMAND_UI(ID_FOLLOW_PROGRAM, &CDrumPropPage::OnUpdateFollow)
  ON_UPDATE_COMMAND_UI(ID_INSTRUMENT_COLOR, &CDrumPropPage::OnUpdateEnabled)
  ON_UPDATE_COMMAND_UI(ID_CHANGE_KIT, &CDrumPropPage::OnUpdateEnabled)
  ON_COMMAND(zep::piano::ID_ABOUT, &CDrumPropPage::OnAbout)
  ON_COMMAND(ID_DRUM_BLOCK_PROPERTIES, &CDrumPropPage::OnBlockProperties)
  ON_UPDATE_COMMAND_UI(ID_DRUM_BLOCK_PROPERTIES, &CDrumPropPage::OnUpdateBlockProperties)
END_MESSAGE_MAP()

REFIID CDrumPropPage::GetDocumentIid() const { return IID_IDrumDocObject; }
LPCTSTR CDrumPropPage::GetSettingsSection() const { return kSettingsSection; }
LPCTSTR CDrumPropPage::GetSettingsFolder() const { return kSettingsFolder; }

// The drum has no scissors and no glue.
BOOL CDrumPropPage::IsKeyCommand(UINT id) const { return id != 32778 && id != 32779; }

// Gives the tool's position on the drum's bar; a command not listed falls back to the arrow at 0.
int CDrumPropPage::GetToolIndex(UINT command) const {
  switch (command) {
    case 32776: return 1;
    case 32777: return 2;
    case 32780: return 3;
    default: return 0;
  }
}

int CDrumPropPage::OnCreate(LPCREATESTRUCT cs) {
  // The base creates the grid bar whose boxes are changed below, so it runs first, and its failure
  // ends the creation.
  if (CPianoPropPage::OnCreate(cs) == -1) return -1;
  // The drum's grid boxes have no tips of their own.
  for (CImageCombo* box : {&m_gridBar.m_length, &m_gridBar.m_tuplet})
    if (box->m_toolTip.GetSafeHwnd()) box->m_toolTip.Activate(FALSE);
  return 0;
}

// Null while the main view is missing or is not a drum view, so callers test the result.
CDrumInstWnd* CDrumPropPage::Instruments() const {
  CDrumView* view = DrumView();
  return view ? view->Instruments() : nullptr;
}

BOOL CDrumPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A new channel in the channel box names the rows for it before the view takes it.
  if (lParam && HIWORD(wParam) == CBN_SELCHANGE && LOWORD(wParam) == 8005)
    if (CDrumInstWnd* inst = Instruments()) inst->RereadCurrentKit();
  // The base still gets the message, whether or not the rows were renamed.
  return CPianoPropPage::OnCommand(wParam, lParam);
}

namespace {
// The piano roll's Properties > Block, wherever the menu holds it, under the drum's command.
void RenameBlockCommand(CMenu* menu) {
  // Submenus are searched recursively, so the depth of the command does not matter.
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* inner = menu->GetSubMenu(i)) {
      RenameBlockCommand(inner);
      continue;
    }
    if (menu->GetMenuItemID(i) != ID_PIANO_BLOCK_PROPERTIES) continue;
    // The item's text is read first because ModifyMenu replaces text and command together. Once
    // changed, the item no longer matches, so preparing the same menu again leaves it alone.
    CString text;
    menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
    menu->ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, ID_DRUM_BLOCK_PROPERTIES, text);
  }
}
}  // namespace

void CDrumPropPage::OnPrepareMenu(CMenu* menu) {
  CPianoPropPage::OnPrepareMenu(menu);
  if (!menu) return;
  RenameBlockCommand(menu);
  // The Setup popup is recognised by an item it holds directly, not by its position or title.
  // Other menus are left with just the renamed block command.
  bool setup = false;
  for (int i = 0; i < menu->GetMenuItemCount(); ++i)
    if (menu->GetMenuItemID(i) == ID_SETUP_MARK) setup = true;
  if (!setup) return;
  // Prepared afresh each time: one Instrument Color item, and no middle C.
  menu->RemoveMenu(ID_INSTRUMENT_COLOR, MF_BYCOMMAND);
  menu->RemoveMenu(ID_PIANO_MIDDLE_C, MF_BYCOMMAND);
  CString text;
  text.LoadString(IDS_INSTRUMENT_COLOR);
  // When the resource string has two parts split by a newline, the second is the item's text;
  // without a newline the whole string is used.
  const int line = text.Find('\n');
  menu->InsertMenu(0, MF_BYPOSITION | MF_STRING, ID_INSTRUMENT_COLOR, line >= 0 ? text.Mid(line + 1) : text);
}

void CDrumPropPage::ShowGridMenu(CPoint point) {
  CMenu* popup = LoadContextMenu(IDR_GRID_MENU, IDR_GRID_MENU);
  if (!popup) return;
  // The popups inside the loaded menu are prepared here, before it is shown, so they get the same
  // changes as the frame's own menus.
  for (int i = 0; i < popup->GetMenuItemCount(); ++i)
    if (CMenu* inner = popup->GetSubMenu(i)) OnPrepareMenu(inner);
  popup->TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, this);
}

namespace {
// The piano roll's About box with the drum's version on its first line.
class CDrumAboutDlg : public CDialog {
 public:
  explicit CDrumAboutDlg(CWnd* parent) : CDialog(zep::piano::IDD_ABOUT, parent) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CString version;
    // The first child window in the dialog's order takes the version, so the order of controls in
    // the shared template matters. If the string cannot be loaded, the template's text stays.
    if (CWnd* first = GetWindow(GW_CHILD); first && version.LoadString(IDS_DRUM_VERSION)) first->SetWindowText(version);
    return TRUE;
  }
};
}  // namespace

void CDrumPropPage::OnAbout() {
  CDrumAboutDlg about(this);
  about.DoModal();
}

void CDrumPropPage::OnInstrumentColor() {
  if (CDrumInstWnd* inst = Instruments()) inst->EditColours();
}

void CDrumPropPage::OnChangeKit() {
  // Choosing a kit needs a document as well as the pane; the colour command above needs just the
  // pane.
  if (CDrumInstWnd* inst = Instruments(); inst && m_doc) inst->ChooseKit();
}

void CDrumPropPage::OnFollow() {
  // The flag changes even without a pane, while the pane is told the new value when there is one.
  m_follow = !m_follow;
  if (CDrumInstWnd* inst = Instruments()) inst->SetFollow(m_follow);
}

void CDrumPropPage::OnUpdateFollow(CCmdUI* ui) {
  ui->Enable(Instruments() != nullptr);
  ui->SetCheck(m_follow);
}

void CDrumPropPage::OnUpdateEnabled(CCmdUI* ui) { ui->Enable(Instruments() != nullptr); }

HRESULT CreateDrumPage(IUnknown* outer, REFIID riid, void** ppv) { return CreatePianoObject<CDrumPropPage>(outer, riid, ppv); }
