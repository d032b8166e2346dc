// The staff frame's commands: tools, flags, display quantize, selection, the staff pane's
// commands, properties, Select Track, the MIDI plug-ins, the shortcut keys, help and About;
// its settings and the note palette's values.
#include <algorithm>
#include <cstring>

#include "framework/doc/PlugApp.h"
#include "framework/ui/BlockPage.h"
#include "framework/ui/KeyAssignDlg.h"
#include "interfaces/NotePalette.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/win32/ShellFolder.h"
#include "plugins/staff/dialogs/SelectTrackDlg.h"
#include "plugins/staff/dialogs/StaffAboutDlg.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffPropPage.h"

using namespace zep::staff;

namespace {
// Command ids as inclusive first and last pairs, so {40310, 40310} stands for a single id.
// BuildCommandList passes each id in them to AddCommand after it has gone through the menu, so a
// command with no menu item can get an entry in the key list too.
const UINT kKeyRanges[][2] = {{40190, 40193}, {40200, 40211}, {40226, 40229}, {40250, 40262}, {40270, 40277},
                              {40231, 40236}, {40300, 40301}, {40310, 40310}, {32775, 32780}, {40197, 40199},
                              {40320, 40321}, {40350, 40355}, {40371, 40375}, {40380, 40385}, {40401, 40405},
                              {40410, 40415}, {40431, 40435}, {40440, 40442}, {40237, 40240}, {40214, 40217},
                              {40280, 40292}, {40302, 40302}};
}  // namespace

// ---------------------------------------------------------------- menus

void CMPStaffPropPage::OnPrepareMenu(CMenu* menu) {
  // An empty popup has no first id to tell it by. The popup is recognised by that id alone, so the
  // first item of each of these menus must keep its place in the menu resource.
  if (!menu || menu->GetMenuItemCount() == 0) return;
  const UINT first = menu->GetMenuItemID(0);
  if (first == ID_JOB_PLACEHOLDER) {
    // The placeholder goes before the plug-in items are added, so a second call on the same popup
    // no longer finds it and does not add the list again. `first` still holds the old id for the
    // tests below.
    menu->DeleteMenu(0, MF_BYPOSITION);
    AppendPluginMenu(menu, 0xFFFFFFFF, ID_PLUGIN_FIRST, ID_PLUGIN_LAST);
  }
  zep::staff::CPianoView* view = StaffView();
  if (!view) return;
  // The conductor track's insert items replace the placeholder; its rows join the View menu.
  if (first == ID_CONDTRACK_INSERT) view->m_condTrackPane.FillInsertMenu(menu, 0);
  if (first == ID_ADD_SECTION) view->m_condTrackPane.FillShowMenu(menu, 3);
}

// The item number is the distance of the id from the first one of its range, so these ids must
// stay consecutive and in the order of the items. The insert commands below work the same way.
void CMPStaffPropPage::OnCondTrackShow(UINT id) {
  if (zep::staff::CPianoView* view = StaffView()) view->ShowCondTrackItem(static_cast<int>(id - ID_CONDTRACK_SHOW));
}

void CMPStaffPropPage::OnCondTrackInsert(UINT id) {
  if (zep::staff::CPianoView* view = StaffView()) view->m_condTrackPane.ShowItemDialog(static_cast<int>(id - ID_CONDTRACK_INSERT));
}

// ---------------------------------------------------------------- flags and tools

void CMPStaffPropPage::OnViewCommand(UINT id) {
  if (zep::staff::CPianoView* view = StaffView()) view->RunCommand(id);
}

void CMPStaffPropPage::OnTool(UINT id) {
  // NotifyViews and the pane get the same number, counted from 0 at ID_TOOL_ARROW. With no
  // document, or one that is not a CPlugDoc, the cast gives null and only the pane changes its
  // tool.
  if (auto* doc = dynamic_cast<CPlugDoc*>(m_doc)) doc->NotifyViews(static_cast<int>(id - ID_TOOL_ARROW));
  if (CCaretRollWnd* pane = StaffPane()) pane->SelectTool(static_cast<int>(id - ID_TOOL_ARROW));
}

void CMPStaffPropPage::OnUpdateTool(CCmdUI* ui) {
  CCaretRollWnd* pane = StaffPane();
  ui->SetCheck(pane && pane->IsCurrentTool(static_cast<int>(ui->m_nID - ID_TOOL_ARROW)));
}

// The mode comes from the low byte of the id, so 0x10 gives 0 and 0x12 gives 2. The update handler
// below subtracts ID_SECTION_TOOL_FIRST instead, and the two agree only while the low byte of that
// id is 0x10.
void CMPStaffPropPage::OnSectionTool(UINT id) { SetSectionMode(static_cast<BYTE>((id & 0xFF) - 0x10)); }

void CMPStaffPropPage::OnUpdateSectionTool(CCmdUI* ui) { ui->SetCheck(ui->m_nID - ID_SECTION_TOOL_FIRST == m_sectionMode); }

void CMPStaffPropPage::OnLink() {
  m_link = !m_link;
  if (CCaretRollWnd* pane = StaffPane()) pane->SetLink(m_link);
}

void CMPStaffPropPage::OnUpdateLink(CCmdUI* ui) {
  ui->Enable(m_doc != nullptr);
  ui->SetCheck(m_link);
}

void CMPStaffPropPage::OnMiddleC() {
  m_middleCIsC3 = !m_middleCIsC3;
  if (zep::staff::CPianoView* view = StaffView()) view->Invalidate(FALSE);
  if (CCaretRollWnd* pane = StaffPane()) pane->InvalidatePane();
}

void CMPStaffPropPage::OnUpdateMiddleC(CCmdUI* ui) {
  ui->Enable(StaffView() && StaffView()->HasStaffData());
  ui->SetCheck(m_middleCIsC3);
}

void CMPStaffPropPage::OnRepeatUpdate() { m_repeatUpdate = !m_repeatUpdate; }
void CMPStaffPropPage::OnUpdateRepeatUpdate(CCmdUI* ui) { ui->SetCheck(m_repeatUpdate); }

// LoadSettings also calls this to apply the stored mode, so it has to stay a plain toggle that
// passes the new value on to the view.
void CMPStaffPropPage::OnCursor() {
  m_cursorMode = !m_cursorMode;
  if (zep::staff::CPianoView* view = StaffView()) {
    view->SetCursorMode(m_cursorMode);
    view->Invalidate(FALSE);
  }
}

void CMPStaffPropPage::OnUpdateCursor(CCmdUI* ui) {
  ui->Enable(StaffView() && StaffView()->HasStaffData());
  ui->SetCheck(m_cursorMode);
}

void CMPStaffPropPage::OnScrollOff() {
  if (zep::staff::CPianoView* view = StaffView()) view->ToggleScrollOff();
}

void CMPStaffPropPage::OnUpdateScrollOff(CCmdUI* ui) {
  CCaretRollWnd* pane = StaffPane();
  ui->SetCheck(pane && pane->m_scrollOff);
}

// The pane and SetDisplayQuantizeSel get the same number, so id 33081 gives 3 to both; without a
// pane neither is called. OnUpdateQuantize subtracts the same base, and the two must change
// together.
void CMPStaffPropPage::OnQuantize(UINT id) {
  if (CCaretRollWnd* pane = StaffPane()) {
    pane->SetDisplayQuantize(static_cast<int>(id - 33078));
    SetDisplayQuantizeSel(static_cast<int>(id - 33078));
  }
}

void CMPStaffPropPage::OnUpdateQuantize(CCmdUI* ui) {
  CCaretRollWnd* pane = StaffPane();
  ui->SetCheck(pane && pane->GetDisplayQuantize() == static_cast<int>(ui->m_nID - 33078));
}

void CMPStaffPropPage::OnGridStep(UINT id) {
  if (!m_gridBar.GetSafeHwnd()) return;
  switch (id) {
    case ID_GRID_WIDER: m_gridBar.GridUp(); break;
    case ID_GRID_NARROWER: m_gridBar.GridDown(); break;
    case ID_TUPLET_WIDER: m_gridBar.TupletGridUp(); break;
    case ID_TUPLET_NARROWER: m_gridBar.TupletGridDown(); break;
    default: break;
  }
}

void CMPStaffPropPage::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

// ---------------------------------------------------------------- edit and selection

void CMPStaffPropPage::OnStaffUndo() {
  if (zep::staff::CPianoView* view = StaffView()) view->ClearPaneRanges();
  UndoOrRedo(FALSE);
}

void CMPStaffPropPage::OnStaffRedo() {
  if (zep::staff::CPianoView* view = StaffView()) view->ClearPaneRanges();
  UndoOrRedo(TRUE);
}

void CMPStaffPropPage::OnCut() {
  zep::staff::CPianoView* view = StaffView();
  CCaretRollWnd* pane = StaffPane();
  // Both are needed: with no view nothing would be copied, and deleting would then lose the notes.
  // For the same reason the copy comes before the deletion.
  if (!view || !pane) return;
  view->Copy();
  pane->DeleteSelection();
}

void CMPStaffPropPage::OnCopy() {
  if (zep::staff::CPianoView* view = StaffView()) view->Copy();
}

void CMPStaffPropPage::OnDelete() {
  if (CCaretRollWnd* pane = StaffPane()) pane->DeleteSelection();
}

void CMPStaffPropPage::OnUpdateCutCopy(CCmdUI* ui) {
  zep::staff::CPianoView* view = StaffView();
  CCaretRollWnd* pane = StaffPane();
  ui->Enable(m_doc && pane && view && (pane->HasNoteSelection() || pane->HasMarkSelection() || view->HasSelection()));
}

void CMPStaffPropPage::OnSelectMode(UINT id) {
  CCaretRollWnd* pane = StaffPane();
  if (!pane || !m_doc) return;
  int now = 0;
  // Following and Before are measured from the song's current time; the other modes do not use it.
  m_doc->GetCurrentTime(&now);
  switch (id) {
    // SelectByMode takes 0 for everything, 1 for what lies before the time and 2 for what follows
    // it. OnUpdateSelectMode passes the same numbers to CanSelect, so that an item is enabled by
    // the test that fits its command; a new mode has to be added in both.
    case ID_SELECT_ALL: pane->SelectByMode(0, 0); break;
    case ID_SELECT_NOTES: pane->RunEditCommand(id); break;
    case ID_INVERT: pane->InvertSelection(); break;
    case ID_FOLLOWING: pane->SelectByMode(2, now); break;
    case ID_BEFORE: pane->SelectByMode(1, now); break;
    default: break;
  }
  pane->InvalidatePane();
}

void CMPStaffPropPage::OnUpdateSelectMode(CCmdUI* ui) {
  CCaretRollWnd* pane = StaffPane();
  int now = 0;
  if (m_doc) m_doc->GetCurrentTime(&now);
  const int mode = ui->m_nID == ID_FOLLOWING ? 2 : ui->m_nID == ID_BEFORE ? 1 : 0;
  // Select Note takes notes only; the others the marks of the score data too.
  ui->Enable(pane && pane->CanSelect(mode, mode ? now : 0, ui->m_nID != ID_SELECT_NOTES));
}

void CMPStaffPropPage::OnSelectSection(UINT id) {
  if (CCtrlChngView* section = GetSectionView()) section->SelectAllInSection(static_cast<int>(id - ID_SELECT_SECTION_FIRST));
}

void CMPStaffPropPage::OnPaneCommand(UINT id) {
  CCaretRollWnd* pane = StaffPane();
  if (!pane) return;
  pane->RunEditCommand(id);
  pane->InvalidatePane();
}

void CMPStaffPropPage::OnUpdatePaneCommand(CCmdUI* ui) {
  CCaretRollWnd* pane = StaffPane();
  // A value of -1 means that the pane reported no check state. The item then keeps its mark as it
  // is, where SetCheck(0) would clear it.
  int checked = -1;
  ui->Enable(pane && pane->IsEditCommandEnabled(ui->m_nID, &checked));
  if (checked >= 0) ui->SetCheck(checked);
}

void CMPStaffPropPage::OnUpdateHasData(CCmdUI* ui) { ui->Enable(m_doc && StaffView() && StaffView()->HasStaffData()); }
void CMPStaffPropPage::OnUpdateHasRows(CCmdUI* ui) { ui->Enable(StaffView() && StaffView()->HasStaffData()); }

void CMPStaffPropPage::OnPlugin(UINT id) {
  OnPluginCommand(static_cast<int>(id - ID_PLUGIN_FIRST));
  // The ranges are cleared after the plug-in command returns, so they are still set when it
  // starts. Undo and redo do it the other way round and clear them first.
  if (zep::staff::CPianoView* view = StaffView()) view->ClearPaneRanges();
}

// ---------------------------------------------------------------- properties and tracks

void CMPStaffPropPage::OnBlockProperties() {
  CCaretRollWnd* pane = StaffPane();
  const POSITION block = GetBlockSelHandle();
  // GetRowTrack needs an existing row and the page a block, so with no current row or no selected
  // block the command does nothing.
  if (!m_doc || !pane || pane->GetCurrentRow() < 0 || !block) return;
  CBlkPropPage page(IDD_BLOCK_PAGE, zep::staff::IDS_SEQUENCE_BLOCK, zep::staff::IDS_LINK_BLOCK, zep::staff::IDS_RESIZE_BLOCK);
  page.m_staffForm = TRUE;
  page.m_pDoc = m_doc;
  page.m_track = pane->GetRowTrack(pane->GetCurrentRow());
  page.m_block = block;
  CString caption;
  caption.LoadString(IDS_BLOCK_PROPERTIES);
  // The sheet is declared after the page it refers to, so it is destroyed first; the page has to
  // stay alive for the whole modal run.
  CPropertySheet sheet(caption, this);
  sheet.AddPage(&page);
  sheet.DoModal();
}

void CMPStaffPropPage::OnUpdateBlockProperties(CCmdUI* ui) { ui->Enable(StaffView() && StaffView()->HasStaffData()); }

void CMPStaffPropPage::OnSelectTrack() {
  CSelectTrackDlg dialog(m_doc, this);
  FillTrackDialog(&dialog);
  // The pane is touched only on OK, so Cancel leaves the shown tracks as they were.
  if (dialog.DoModal() == IDOK) ApplyTrackDialog(dialog);
}

// The tracks go in by row, so the dialog starts from what the pane holds now. ApplyTrackDialog
// later hands the dialog's whole list back, not just the changes.
void CMPStaffPropPage::FillTrackDialog(CSelectTrackDlg* dialog) {
  if (CCaretRollWnd* pane = StaffPane())
    for (int r = 0; r < pane->GetRowCount(); ++r) dialog->m_tracks.push_back(pane->GetRowTrack(r));
}

void CMPStaffPropPage::ApplyTrackDialog(const CSelectTrackDlg& dialog) {
  CCaretRollWnd* pane = StaffPane();
  if (!pane) return;
  pane->SetShownTracks(std::vector<POSITION>(dialog.m_tracks.begin(), dialog.m_tracks.end()));
  // The track box is refilled last, when the pane already has its new tracks.
  if (zep::staff::CPianoView* view = StaffView()) view->RefillTrackBox();
}

void CMPStaffPropPage::OnUpdateSelectTrack(CCmdUI* ui) { ui->Enable(TRUE); }

// ---------------------------------------------------------------- the note palette

namespace {
// The bar can exist without holding a palette, so both are tested. The getters below then return a
// default-made setting, and their callers need no test of their own.
bool PaletteReady(zep::staff::CNotePaletteBar* bar) { return bar && bar->HasPalette(); }
}  // namespace

StaffInputSetting CMPStaffPropPage::GetPaletteInputSetting() {
  StaffInputSetting s;
  if (PaletteReady(m_pPaletteBar)) m_pPaletteBar->GetInputSetting(&s);
  return s;
}

StaffInputSetting CMPStaffPropPage::GetPaletteDrumInputSetting() {
  StaffInputSetting s;
  if (PaletteReady(m_pPaletteBar)) m_pPaletteBar->GetDrumInputSetting(&s);
  return s;
}

StaffNoteSetting CMPStaffPropPage::GetPaletteNoteSetting() {
  StaffNoteSetting s;
  if (PaletteReady(m_pPaletteBar)) m_pPaletteBar->GetNoteSetting(&s);
  return s;
}

// Both outputs are zeroed first, so the caller reads 0 and 0 when there is no palette.
void CMPStaffPropPage::GetPalettePair(int* first, int* second) {
  *first = *second = 0;
  if (PaletteReady(m_pPaletteBar)) m_pPaletteBar->GetPair(first, second);
}

void* CMPStaffPropPage::GetPaletteObject() {
  void* object = nullptr;
  if (PaletteReady(m_pPaletteBar)) m_pPaletteBar->GetObject(&object);
  return object;
}

int CMPStaffPropPage::GetPalettePage() { return m_pPaletteBar ? m_pPaletteBar->GetPage() : 0; }

// The detail of the note setting counts only on the percussion page; on any other page the entry
// is 0, whatever the setting holds.
int CMPStaffPropPage::GetPercussionPaletteEntry() {
  return GetPalettePage() == kStaffPalettePercussionPage ? GetPaletteNoteSetting().detail : 0;
}

// Packs the note setting into a notification record, in the layout that ApplyPaletteNotification
// unpacks. Nothing is sent from a page other than 0, nor for a note above 6.
void CMPStaffPropPage::BroadcastPaletteSetting() {
  if (!m_doc || GetPalettePage() != 0) return;
  const StaffInputSetting s = GetPaletteInputSetting();
  if (s.note > 6) return;
  auto* record = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(tagMPNOTIFY)));
  if (!record) return;
  // CoTaskMemAlloc does not clear its memory, and the bytes not filled below have to go out as 0.
  std::fill(record, record + sizeof(tagMPNOTIFY), BYTE{0});
  std::memcpy(record, &MPNOTIFY_NOTEPALETTE, sizeof(GUID));
  // Bytes 36 to 39 hold the dot in the lowest byte and the tuplet above it: dot 1 and tuplet 255
  // give 0xFF01.
  const DWORD code = static_cast<DWORD>(s.tuplet) << 8 | static_cast<BYTE>(s.dot);
  // Bytes 40 to 43 hold note, gate, velocity and velocity value from the lowest up: 2, 100, 5 and
  // 88 give 0x58056402, which lies in memory as 02 64 05 58, the order the receiving side indexes.
  const DWORD value = static_cast<DWORD>(s.velocityValue) << 24 | static_cast<DWORD>(s.velocity) << 16 | static_cast<DWORD>(s.gate) << 8 | s.note;
  std::memcpy(record + 36, &code, 4);
  std::memcpy(record + 40, &value, 4);
  m_doc->SetSongData(MPDATA_NOTIFY, 0, sizeof(tagMPNOTIFY), record);
  CoTaskMemFree(record);
}

void CMPStaffPropPage::ApplyPaletteNotification(const tagMPNOTIFY& record) {
  if (!PaletteReady(m_pPaletteBar)) return;
  const auto* bytes = reinterpret_cast<const BYTE*>(&record);
  // Starting from the current setting keeps the fields that the record does not carry, such as
  // addNote. This method does not broadcast in turn: the values came from a notification, and
  // sending them again would only echo it.
  StaffInputSetting s = GetPaletteInputSetting();
  s.dot = bytes[36];
  s.tuplet = bytes[37];
  s.note = bytes[40];
  s.gate = bytes[41];
  s.velocity = bytes[42];
  s.velocityValue = bytes[43];
  m_pPaletteBar->SetInputSetting(s);
}

void CMPStaffPropPage::OnPaletteCommand(UINT id) {
  if (!PaletteReady(m_pPaletteBar)) return;
  // The first test has no lower bound and the last no upper one, so only palette ids may be routed
  // here. The page command is tested before the open-ended tuplet range for the same reason.
  if (id <= ID_PALETTE_NOTE_LAST) {
    // The page is set first, since BroadcastPaletteSetting sends nothing while another page is
    // open.
    m_pPaletteBar->SetPage(0);
    StaffInputSetting s = GetPaletteInputSetting();
    // The ids alternate between dotted and plain values: offset 0 gives note 0 plain, 1 gives note
    // 1 dotted, 2 gives note 1 plain, 3 gives note 2 dotted and 4 gives note 2 plain.
    const int a = static_cast<int>(id - ID_PALETTE_NOTE_FIRST);
    s.note = static_cast<BYTE>(a / 2 + a % 2);
    s.dot = a % 2;
    // Choosing a note value also puts the tuplet back to 255, the value it has when the profile
    // holds none.
    s.tuplet = 255;
    m_pPaletteBar->SetInputSetting(s);
    BroadcastPaletteSetting();
    // The selected notes take the value's length.
    if (CCaretRollWnd* pane = StaffPane()) pane->RunEditCommand(id);
  } else if (id >= ID_PALETTE_DYNAMICS_FIRST && id <= ID_PALETTE_DYNAMICS_LAST) {
    m_pPaletteBar->SetPage(0);
    m_pPaletteBar->SetDynamics(static_cast<int>(id - ID_PALETTE_DYNAMICS_FIRST));
    BroadcastPaletteSetting();
    // And the dynamics' velocity.
    if (CCaretRollWnd* pane = StaffPane()) pane->RunEditCommand(id);
  } else if (id == ID_PALETTE_PAGE) {
    const int next = m_pPaletteBar->GetPage() + 1;
    // Going past the percussion page wraps round to page 0.
    m_pPaletteBar->SetPage(next > kStaffPalettePercussionPage ? 0 : next);
  } else if (id >= ID_PALETTE_TUPLET_FIRST) {
    // The percussion page stays open for a tuplet, while any other page gives way to page 0. With
    // the percussion page open the broadcast below sends nothing.
    if (m_pPaletteBar->GetPage() != kStaffPalettePercussionPage) m_pPaletteBar->SetPage(0);
    m_pPaletteBar->SetTuplet(static_cast<int>(id - ID_PALETTE_TUPLET_FIRST));
    BroadcastPaletteSetting();
  }
}

void CMPStaffPropPage::OnPaletteBar() {
  if (!m_pPaletteBar || !m_pPaletteBar->GetSafeHwnd()) return;
  const BOOL shown = m_pPaletteBar->IsWindowVisible();
  if (m_pPaletteBar->IsFloating()) {
    m_pPaletteBar->ShowWindow(shown ? SW_HIDE : SW_SHOWNA);
    // A floating bar sits in a small frame of its own, which is hidden and shown with it, or an
    // empty frame would stay on the screen. The test against `this` keeps the staff frame itself
    // from being hidden.
    if (CFrameWnd* holder = m_pPaletteBar->GetParentFrame(); holder && holder != this) holder->ShowWindow(shown ? SW_HIDE : SW_SHOWNA);
  } else {
    m_pPaletteBar->ShowWindow(shown ? SW_HIDE : SW_SHOWNA);
    // A docked bar shares the room inside the frame, so the layout is redone to give that room up
    // or take it back.
    RecalcLayout();
  }
}

void CMPStaffPropPage::OnUpdatePaletteBar(CCmdUI* ui) {
  ui->SetCheck(!m_pPaletteBar || !m_pPaletteBar->GetSafeHwnd() || m_pPaletteBar->IsWindowVisible());
}

void CMPStaffPropPage::DockPaletteBar() {
  if (!m_pPaletteBar || !m_pPaletteBar->GetSafeHwnd()) return;
  DockControlBar(m_pPaletteBar);
  RecalcLayout();
}

// FloatBar, DockBar and ReDockBar call this after matching the bar against m_pPaletteBar, so the
// pointer is used here without a test. The position is written only for a floating bar; docking
// changes the flag alone and leaves the last floating place in the profile.
void CMPStaffPropPage::RememberPaletteFloating(BOOL floating) {
  CWinApp* app = AfxGetApp();
  zep::staff::CPianoView* view = StaffView();
  if (!app || !view) return;
  const CString section = view->GetSettingsSection();
  app->WriteProfileInt(section, "NP Floating", floating ? 1 : 0);
  if (!floating) return;
  CRect r;
  CWnd* holder = m_pPaletteBar->GetParentFrame();
  (holder && holder != this ? holder : static_cast<CWnd*>(m_pPaletteBar))->GetWindowRect(&r);
  app->WriteProfileInt(section, "NP Float x", r.left);
  app->WriteProfileInt(section, "NP Float y", r.top);
}

void CMPStaffPropPage::FloatBar(CControlBar* bar, CPoint point, DWORD style) {
  // The base class moves the bar first, because the rectangle to remember is read from the window
  // at its new place.
  CScrlPlugPropPage::FloatBar(bar, point, style);
  if (bar && bar == m_pPaletteBar) RememberPaletteFloating(TRUE);
}

void CMPStaffPropPage::DockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) {
  CScrlPlugPropPage::DockBar(bar, dockBar, rect);
  if (bar && bar == m_pPaletteBar) RememberPaletteFloating(FALSE);
}

void CMPStaffPropPage::ReDockBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) {
  CScrlPlugPropPage::ReDockBar(bar, dockBar, rect);
  if (bar && bar == m_pPaletteBar) RememberPaletteFloating(FALSE);
}

namespace {
// The profile names of an input setting's fields; the percussion setting has no add-note value.
struct InputNames {
  const char *note, *dot, *tuplet, *velocity, *gate, *addNote, *velocityValue;
  int noteDefault;
};
// Apart from the names, the two sets differ in the note taken when the profile has none: 2 here
// and 4 for percussion.
constexpr InputNames kNoteNames{"NP Note", "NP Dot", "NP Tuplet", "NP Velo", "NP Gate", "NP AddNote", "NP Velo Value", 2};
constexpr InputNames kDrumNames{"DRNP Note", "DRNP Dot", "DRNP Tuplet", "DRNP Velo", "DRNP Gate", nullptr, "DRNP Velo Value", 4};

// Fills a setting that the caller has prepared, so a field without a profile name keeps its value.
// Missing entries give dot 0, tuplet 255, velocity 5, gate 100 and velocity value 88. WriteInput
// goes through the same names, and a new field has to be added to both.
void ReadInput(CWinApp* app, LPCTSTR section, const InputNames& n, StaffInputSetting* s) {
  s->note = static_cast<BYTE>(app->GetProfileInt(section, n.note, static_cast<UINT>(n.noteDefault)));
  s->dot = static_cast<LONG>(app->GetProfileInt(section, n.dot, 0));
  s->tuplet = static_cast<BYTE>(app->GetProfileInt(section, n.tuplet, 255));
  s->velocity = static_cast<BYTE>(app->GetProfileInt(section, n.velocity, 5));
  s->gate = static_cast<BYTE>(app->GetProfileInt(section, n.gate, 100));
  if (n.addNote) s->addNote = static_cast<BYTE>(app->GetProfileInt(section, n.addNote, 255));
  s->velocityValue = static_cast<BYTE>(app->GetProfileInt(section, n.velocityValue, 88));
}

void WriteInput(CWinApp* app, LPCTSTR section, const InputNames& n, const StaffInputSetting& s) {
  app->WriteProfileInt(section, n.note, s.note);
  app->WriteProfileInt(section, n.dot, s.dot);
  app->WriteProfileInt(section, n.tuplet, s.tuplet);
  app->WriteProfileInt(section, n.velocity, s.velocity);
  app->WriteProfileInt(section, n.gate, s.gate);
  if (n.addNote) app->WriteProfileInt(section, n.addNote, s.addNote);
  app->WriteProfileInt(section, n.velocityValue, s.velocityValue);
}
}  // namespace

void CMPStaffPropPage::LoadPaletteSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app || !PaletteReady(m_pPaletteBar) || !m_pPaletteBar->GetSafeHwnd()) return;
  // The current setting is the starting point because ReadInput leaves the percussion addNote
  // alone; a fresh setting would lose it.
  StaffInputSetting drum = GetPaletteDrumInputSetting();
  ReadInput(app, section, kDrumNames, &drum);
  m_pPaletteBar->SetDrumInputSetting(drum);
  StaffInputSetting notes = GetPaletteInputSetting();
  ReadInput(app, section, kNoteNames, &notes);
  // A stored 255 is above the 6 that BroadcastPaletteSetting lets through, so it is replaced by
  // the default note before the setting is used.
  if (notes.note == 255) notes.note = 2;
  m_pPaletteBar->SetInputSetting(notes);
  BroadcastPaletteSetting();
}

void CMPStaffPropPage::SavePaletteSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app || !PaletteReady(m_pPaletteBar)) return;
  WriteInput(app, section, kNoteNames, GetPaletteInputSetting());
  WriteInput(app, section, kDrumNames, GetPaletteDrumInputSetting());
}

// ---------------------------------------------------------------- settings

void CMPStaffPropPage::LoadSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // OnCursor flips the flag, so the opposite of the stored value goes in first: a stored 1 sets
  // false here, and the flip makes it true and tells the view.
  m_cursorMode = app->GetProfileInt(section, "Cursor", 1) == 0;
  OnCursor();
  m_intervalBar.SetInterval(static_cast<int>(app->GetProfileInt(section, "CS Interval", 240)));
  // Used now and again after the sections are added, so that the stored height also holds if
  // adding them has changed the layout. Without a splitter window it does nothing.
  auto rowHeight = [&] {
    if (!m_pSplitter || !m_pSplitter->GetSafeHwnd()) return;
    m_pSplitter->SetRowInfo(0, static_cast<int>(app->GetProfileInt(section, "PlugView Height", 160)), 0);
    m_pSplitter->RecalcLayout();
  };
  rowHeight();
  m_link = app->GetProfileInt(section, "Link", 0) != 0;
  // Read here but applied only after the sections have been added, by SetSectionMode below.
  UINT tool = app->GetProfileInt(section, "CS Tool", 0);
  m_middleCIsC3 = app->GetProfileInt(section, "Middle C", 1) != 0;
  // The minimum is taken on unsigned numbers, so a stored negative count also becomes 3 and not a
  // negative loop bound.
  const int sections = static_cast<int>(std::min<UINT>(app->GetProfileInt(section, "CS Num", 0), 3));
  for (int i = 0; i < sections; ++i) {
    // The first section needs no adding, so three stored sections lead to two calls.
    if (i > 0) OnAddSection();
    CString name;
    name.Format("CS Param%d", i);
    if (CCtrlChngView* view = GetSectionView())
      view->SetLaneController(i, static_cast<int>(app->GetProfileInt(section, name, 129)));
  }
  rowHeight();
  m_repeatUpdate = app->GetProfileInt(section, "Repmark Update", 1) != 0;
  SetSectionMode(static_cast<BYTE>(std::min<UINT>(tool, 4)));
  LoadPaletteSettings(section);
  const UINT stored = app->GetProfileInt(section, "Grid", 3);
  WORD grid = static_cast<WORD>(stored & 0xFFFF);
  // The low 15 bits are the grid value and the top bit is kept apart: 0x80C8 holds 200, which is
  // above 104, and becomes 0x8003, while 0x0008 passes unchanged.
  if ((grid & 0x7FFF) > 104) grid = static_cast<WORD>(3 | (stored & 0x8000));
  // The bar, the pane and the section view each receive the same corrected value, so that they
  // agree from the start.
  m_gridBar.SetGrid(grid);
  if (zep::staff::CPianoView* view = StaffView()) view->SetPaneGrid(grid);
  if (CCtrlChngView* view = GetSectionView()) view->SendGridSetting(grid);
  // A palette that was not floating ends the loading here, so any other setting has to be read
  // above this line.
  if (!m_pPaletteBar || !m_pPaletteBar->GetSafeHwnd() || !app->GetProfileInt(section, "NP Floating", 0)) return;
  // At least 20 pixels of the floating palette stay inside the work area.
  CPoint at(static_cast<int>(app->GetProfileInt(section, "NP Float x", 0)), static_cast<int>(app->GetProfileInt(section, "NP Float y", 0)));
  CRect work;
  if (SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0)) {
    // With a work area from 0 to 1920, a stored x of 5000 becomes 1900 and one of -50 becomes 0.
    at.x = std::min<int>(std::max<int>(at.x, work.left), work.right - 20);
    at.y = std::min<int>(std::max<int>(at.y, work.top), work.bottom - 20);
  }
  // This goes through the override above, which writes the flag and the resulting position back to
  // the profile.
  FloatBar(m_pPaletteBar, at, CBRS_ALIGN_LEFT);
}

void CMPStaffPropPage::SaveSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileInt(section, "Cursor", m_cursorMode ? 1 : 0);
  // A bar without a window is skipped, so that its stored value stays; the grid below is treated
  // likewise.
  if (m_intervalBar.GetSafeHwnd()) app->WriteProfileInt(section, "CS Interval", m_intervalBar.GetInterval());
  CRect r(0, 0, 0, 0);
  if (zep::staff::CPianoView* view = StaffView(); view && view->GetSafeHwnd()) view->GetClientRect(&r);
  app->WriteProfileInt(section, "PlugView Height", r.Height());
  if (m_gridBar.GetSafeHwnd()) app->WriteProfileInt(section, "Grid", m_gridBar.GetGrid() & 0xFFFF);
  app->WriteProfileInt(section, "Link", m_link);
  app->WriteProfileInt(section, "CS Tool", m_sectionMode);
  app->WriteProfileInt(section, "Middle C", m_middleCIsC3);
  app->WriteProfileInt(section, "CS Num", m_sectionCount);
  if (CCtrlChngView* view = GetSectionView())
    for (int i = 0; i < m_sectionCount; ++i) {
      int info[2] = {0, 0};
      // A section that cannot be queried keeps its old profile entry. The names are built as in
      // LoadSettings, which reads them back by the same index.
      if (!view->QuerySection(i, info)) continue;
      CString name;
      name.Format("CS Param%d", i);
      app->WriteProfileInt(section, name, info[0]);
    }
  app->WriteProfileInt(section, "Repmark Update", m_repeatUpdate);
}

// ---------------------------------------------------------------- keys

CString CMPStaffPropPage::KeyFilePath() const {
  CString folder;
  // When the settings folder cannot be had, the keys are kept in the module's folder, with a slash
  // added if it lacks one. With no folder at all the bare file name is left, which is then taken
  // relative to the current directory.
  if (!MakeSettingsFolder(folder, CSIDL_LOCAL_APPDATA, kSettingsFolder)) {
    folder = CPlugApp::Current() ? CPlugApp::Current()->m_moduleFolder : CString();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += "/";
  }
  return folder + kKeyFileName;
}

void CMPStaffPropPage::BuildCommandList(CKeyCommandGroupList* list, BOOL withDefaults) {
  CMenu menu;
  // The menu is loaded afresh and destroyed at the end, so filling its popups does not touch the
  // menu on the screen.
  if (!menu.LoadMenu(IDR_STAFF_MENU)) return;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i)
    if (CMenu* popup = menu.GetSubMenu(i)) {
      // Popups and their direct submenus are filled as they would be on opening, so that the
      // commands that stand in for placeholders, such as the plug-ins, reach the list as well.
      OnPrepareMenu(popup);
      for (int j = 0; j < popup->GetMenuItemCount(); ++j)
        if (CMenu* inner = popup->GetSubMenu(j)) OnPrepareMenu(inner);
    }
  AddMenuCommands(&menu, list);
  for (const auto& range : kKeyRanges)
    for (UINT id = range[0]; id <= range[1]; ++id) AddCommand(id, list);
  // The default keys come last, when the commands of the menu and the ranges have been added.
  if (withDefaults) ApplyAcceleratorResource(IDR_STAFF_KEYS, list);
  menu.DestroyMenu();
}

void CMPStaffPropPage::LoadKeys() {
  // A damaged file keeps the groups read before the damage; only an empty table takes the
  // defaults.
  LoadKeyTableFile(*this, KeyFilePath());
  // Groups read from the file win: the commands are added without the default keys, so that these
  // do not mix with the user's own, and the accelerators are built from the result.
  if (m_groups.GetCount() > 0) {
    BuildCommandList(nullptr, FALSE);
    BuildAcceleratorTable();
  } else {
    BuildCommandList(nullptr, TRUE);
  }
}

BOOL CMPStaffPropPage::SaveKeys() { return SaveKeyTableFile(*this, KeyFilePath()); }

void CMPStaffPropPage::OnShortcutKey() {
  CKeyAssignDlg dialog(this);
  // The dialog works on a copy, so Cancel leaves the page's own groups alone. Adding the command
  // list to that copy offers the current commands as well as what the key file held, while the
  // default keys go into a separate list.
  CopyGroupsTo(&dialog.m_workGroups);
  BuildCommandList(&dialog.m_workGroups, FALSE);
  BuildCommandList(&dialog.m_defaultGroups, TRUE);
  if (dialog.DoModal() == IDOK) AcceptKeyGroups(&dialog.m_workGroups);
}

// The groups are taken over before they are saved, so the new keys hold for this session even when
// the file cannot be written; the result tells only about the saving.
BOOL CMPStaffPropPage::AcceptKeyGroups(CKeyCommandGroupList* groups) {
  SetGroups(groups);
  return SaveKeys();
}

// ---------------------------------------------------------------- help and About

BOOL CMPStaffPropPage::OnHelp() {
  OnHelpManual();
  return TRUE;
}

void CMPStaffPropPage::OnHelpManual() {
  if (CPlugApp* app = CPlugApp::Current()) app->OpenManual(kHelpFileName);
}

void CMPStaffPropPage::OnHelpIndex() {
  if (CPlugApp* app = CPlugApp::Current()) app->OpenManual(kHelpFileName, "index");
}

void CMPStaffPropPage::OnAbout() {
  CStaffAboutDlg about(this);
  about.m_version.LoadString(IDS_ABOUT_TEXT);
  about.DoModal();
}
