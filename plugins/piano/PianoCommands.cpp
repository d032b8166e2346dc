// The piano frame's commands of the Edit, Setup and Help menus beside the editing ones: the
// Select commands, the MIDI plug-ins of the Job submenu, the block sheet, the shortcut keys, the
// manual and the About box, and the note pane's context menu; and the control sections' pens,
// contents and selection.
#include "framework/doc/PlugApp.h"
#include "framework/ui/BlockPage.h"
#include "framework/ui/KeyAssignDlg.h"
#include "framework/view/EditCmd.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ShellOpen.h"
#include "plugins/piano/PianoIds.h"
#include "plugins/piano/PianoPropPage.h"

using namespace zep::piano;

namespace {
// The events the Select commands consider.
constexpr DWORD kSelectFilter = 0x3F0FFF;
// A section's content commands: a block of this many ids a section (30 apart), of which these
// offsets name a content (a controller's code is its number plus one).
constexpr UINT kContentBlock = 26, kContentStride = 30;
struct Content {
  UINT offset;
  int code;
};
constexpr Content kContents[] = {{0, 129}, {1, 130}, {2, 2},    {3, 8},    {4, 11},  {5, 12},
                                 {21, 140}, {22, 146}, {23, 144}, {24, 145}, {25, 143}};
}  // namespace

void CPianoPropPage::OnPenShape(UINT id) { SetSectionMode(static_cast<BYTE>((id & 0xFF) - 0x10)); }

void CPianoPropPage::OnUpdatePenShape(CCmdUI* ui) { ui->SetCheck((ui->m_nID & 0xFF) - 0x10 == m_sectionMode); }

void CPianoPropPage::OnSelectSection(UINT id) {
  CWaitCursor wait;
  if (CCtrlChngView* section = GetSectionView()) section->SelectAllInSection(0x9C00 + static_cast<int>(id - ID_SELECT_SECTION_FIRST));
}

void CPianoPropPage::OnSectionContent(UINT id) {
  const UINT index = (id - ID_SECTION_CONTENT_FIRST) / kContentStride, offset = (id - ID_SECTION_CONTENT_FIRST) % kContentStride;
  if (offset >= kContentBlock) return;
  for (const Content& c : kContents)
    if (c.offset == offset) {
      if (CCtrlChngView* section = GetSectionView()) section->SetLaneController(static_cast<int>(index), c.code);
      return;
    }
}

void CPianoPropPage::OnSectionMenu(UINT id) {
  if (CCtrlChngView* section = GetSectionView()) section->ShowLaneMenu(static_cast<int>(id - ID_SECTION_MENU_FIRST));
}

void CPianoPropPage::OnPrepareMenu(CMenu* menu) {
  if (!menu || menu->GetMenuItemCount() == 0) return;
  // The View menu shows and hides the conductor-track rows, below the control sections' items.
  if (menu->GetMenuItemID(0) == ID_ADD_CONTROL_SECTION) {
    if (CScrlPlugView* view = GetMainView()) view->AppendSectionMenu(menu, 3);
    return;
  }
  // The Insert menu opens the conductor track's edit pages.
  if (menu->GetMenuItemID(0) == ID_INSERT_PLACEHOLDER) {
    menu->DeleteMenu(0, MF_BYPOSITION);
    if (CScrlPlugView* view = GetMainView()) view->AppendInsertMenu(menu, 0);
    return;
  }
  if (menu->GetMenuItemID(0) != ID_JOB_PLACEHOLDER) return;
  menu->DeleteMenu(0, MF_BYPOSITION);
  AppendPluginMenu(menu, 0xFFFFFFFF, ID_PLUGIN_FIRST, ID_PLUGIN_LAST);
}

void CPianoPropPage::OnPlugin(UINT id) {
  CNoteRollWnd* notes = Notes();
  if (notes && notes->IsBlockEditable(TRUE)) OnPluginCommand(static_cast<int>(id - ID_PLUGIN_FIRST));
}

void CPianoPropPage::OnSelectCommand(UINT id) {
  if (!m_doc) return;
  CWaitCursor wait;
  CEditCmd command(m_doc, kSelectFilter);
  switch (id) {
    case ID_SELECT_SAME_TYPE: command.SelectSameType(); break;
    case ID_SELECT_SAME_TYPE + 1: command.SelectSameEvent(); break;
    case ID_SELECT_SAME_TYPE + 2: command.SelectSameChannel(); break;
    case ID_SELECT_SAME_TYPE + 3: command.InvertSelection(); break;
    case ID_SELECT_SAME_TYPE + 4: command.SelectByPlayPosition(FALSE); break;
    case ID_SELECT_SAME_TYPE + 5: command.SelectByPlayPosition(TRUE); break;
    case ID_SELECT_SAME_TYPE + 6: command.SelectOverlappingNotes(); break;
    case ID_SELECT_SAME_LOCATION: command.SelectSameLocation(); break;
    default: break;
  }
}

void CPianoPropPage::OnBlockProperties() {
  CNoteRollWnd* notes = Notes();
  if (!m_doc || !notes || !notes->m_track || !notes->m_block) return;
  CBlkPropPage page;
  page.m_pDoc = m_doc;
  page.m_track = notes->m_track;
  page.m_block = notes->m_block;
  CString caption;
  caption.LoadString(IDS_BLOCK_PROPERTY);
  CPropertySheet sheet(caption, this);
  sheet.AddPage(&page);
  sheet.DoModal();
}

void CPianoPropPage::OnUpdateBlockProperties(CCmdUI* ui) {
  CNoteRollWnd* notes = Notes();
  ui->Enable(notes && notes->m_track && notes->m_block);
}

void CPianoPropPage::OnRepeat() {
  if (CNoteRollWnd* notes = Notes()) notes->Repeat();
}

void CPianoPropPage::OnUpdateRepeat(CCmdUI* ui) { ui->Enable(m_doc && m_doc->m_posCurTrack && m_doc->m_posCurBlock); }

void CPianoPropPage::OnShortcutKey() {
  CKeyAssignDlg dialog(this);
  CopyGroupsTo(&dialog.m_workGroups);
  BuildKeyCommands(FALSE, &dialog.m_workGroups);
  BuildKeyCommands(TRUE, &dialog.m_defaultGroups);
  if (dialog.DoModal() != IDOK) return;
  SetGroups(&dialog.m_workGroups);
  SaveKeyTableFile(*this, KeyFilePath());
}

CString CPianoPropPage::GetHelpFileName() const { return kHelpFileName; }

BOOL CPianoPropPage::OnHelp() {
  OnHelpManual();
  return TRUE;
}

void CPianoPropPage::OnHelpManual() {
  if (CPlugApp* app = CPlugApp::Current()) app->OpenManual(GetHelpFileName());
}

void CPianoPropPage::OnHelpIndex() {
  if (CPlugApp* app = CPlugApp::Current()) app->OpenManual(GetHelpFileName(), "index");
}

void CPianoPropPage::OnAbout() {
  CDialog about(IDD_ABOUT, this);
  about.DoModal();
}

void CPianoPropPage::ShowNoteMenu(CWnd* pane, CPoint point) {
  CMenu* popup = LoadContextMenu(IDR_CONTEXT_MENU, GetToolBarResource());
  if (!popup || !pane) return;
  for (int i = 0; i < popup->GetMenuItemCount(); ++i)
    if (CMenu* inner = popup->GetSubMenu(i)) PrepareShownMenu(inner);
  const UINT chosen = popup->TrackPopupMenu(TPM_LEFTBUTTON | TPM_RETURNCMD, point.x, point.y, this);
  if (chosen) SendMessage(WM_COMMAND, chosen, 0);
}
