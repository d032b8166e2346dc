/*
 * Turning a track on, applying a staff setting and pressing OK are each tried as a pagination on
 * the printing pane, and go through only when the page can hold the result. SaveControls moves the
 * controls into m_settings, and both trial methods call it first, so a trial works with what is on
 * the screen. GridFlags reads the ticks from the grid, while m_printFlags holds the set taken over
 * last. CPrintStaffSettingDlg, opened from the set-up dialog, shares that dialog's m_settings and
 * m_printFlags through its back pointer.
 */
#include "plugins/staff/dialogs/StaffPrintSetupDlg.h"

#include "plugins/staff/dialogs/TabSettingDlg.h"

#include <algorithm>

#include "platform/afx/ui/ComboBox.h"

using zep::staff::CStaffPrintWnd;

BEGIN_MESSAGE_MAP(CStaffPrintSetupDlg, CDialog)
  ON_BN_CLICKED(IDC_PRINT_TRACK_NAMES, &CStaffPrintSetupDlg::OnTrackNames)
  ON_EN_KILLFOCUS(IDC_START_MEASURE, &CStaffPrintSetupDlg::OnStartMeasureKillFocus)
  ON_BN_CLICKED(IDC_STAFF_SETTING, &CStaffPrintSetupDlg::OnStaffSetting)
  ON_BN_CLICKED(IDC_SAME_AS_SCREEN, &CStaffPrintSetupDlg::OnSameAsScreen)
END_MESSAGE_MAP()

namespace {
struct CheckField {
  UINT id;
  BOOL zep::staff::StaffPrintSettings::*field;
};
// OnInitDialog and SaveControls both walk this table, so a yes/no option listed here is shown and
// read back without further code.
constexpr CheckField kChecks[] = {
    {IDC_PRINT_CHORDS, &zep::staff::StaffPrintSettings::printChords},
    {IDC_PRINT_LYRICS, &zep::staff::StaffPrintSettings::printLyrics},
    {IDC_PRINT_MARKERS, &zep::staff::StaffPrintSettings::printMarkers},
    {IDC_PRINT_MEASURE_NUMBERS, &zep::staff::StaffPrintSettings::measureNumbers},
    {IDC_PRINT_PAGE_NUMBERS, &zep::staff::StaffPrintSettings::pageNumbers},
    {IDC_SONG_NAME_AFTER, &zep::staff::StaffPrintSettings::songNameAfterPage1},
    {IDC_PRINT_TEMPO, &zep::staff::StaffPrintSettings::printTempo},
    {IDC_PRINT_TRACK_NAMES, &zep::staff::StaffPrintSettings::trackNames},
    {IDC_TRACK_NAMES_AFTER, &zep::staff::StaffPrintSettings::trackNamesAfterPage1},
};
}  // namespace

CStaffPrintSetupDlg::CStaffPrintSetupDlg(CStaffPrintWnd* owner, CWnd* parent)
    : CDialog(IDD_STAFF_PRINT_SETUP, parent), m_pOwner(owner) {}

// The grid is a member, so a window it still has is destroyed here, before the members go.
CStaffPrintSetupDlg::~CStaffPrintSetupDlg() {
  if (m_grid.GetSafeHwnd()) m_grid.DestroyWindow();
}

// Tracks must be added before DoModal, because OnInitDialog builds the grid rows from these two
// lists. They grow together, so one index serves both, and any nonzero flag is stored as 1.
void CStaffPrintSetupDlg::AddTrack(const CString& name, BYTE printFlag) {
  m_trackNames.push_back(name);
  m_printFlags.push_back(printFlag ? 1 : 0);
}

BOOL CStaffPrintSetupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_MEASURES_PER_LINE))) {
    for (int i = 1; i <= 8; ++i) {
      CString n;
      n.Format("%d", i);
      combo->AddString(n);
    }
    // The list index is the value less one. A stored 12 is clamped to 8 and selects index 7; a
    // stored 0 becomes 1 and selects index 0.
    combo->SetCurSel(std::clamp(m_settings.measuresPerLine, 1, 8) - 1);
  }
  CheckRadioButton(IDC_SIZE_NORMAL, IDC_SIZE_SMALL, m_settings.smallSize ? IDC_SIZE_SMALL : IDC_SIZE_NORMAL);
  for (const CheckField& c : kChecks) CheckDlgButton(c.id, m_settings.*c.field ? BST_CHECKED : BST_UNCHECKED);
  if (CWnd* after = GetDlgItem(IDC_TRACK_NAMES_AFTER)) after->EnableWindow(m_settings.trackNames);
  // The track grid in the place of its frame: number, name and print tick.
  CRect frame(7, 120, 200, 220);
  // The frame control only marks the place. Its rectangle comes in screen coordinates and must be
  // converted to the dialog's before the grid is created in it; without the control the fixed
  // rectangle above is used.
  if (CWnd* f = GetDlgItem(IDC_TRACK_GRID_FRAME)) {
    f->GetWindowRect(&frame);
    ScreenToClient(&frame);
    f->ShowWindow(SW_HIDE);
  }
  // Without this pointer ApplyEdit would pass a click on a tick to the base class, and the page
  // would not be asked.
  m_grid.m_pDlg = this;
  m_grid.Create(0x10B10016 | WS_CHILD, frame, this, IDC_TRACK_GRID);
  // Widths in tenths of each header's own width.
  const struct {
    int kind;
    int width;
  } columns[3] = {{PBK_RIGHT | PBK_TEXT, -15}, {PBK_LEFT | PBK_TEXT, -35}, {PBK_CENTER | PBK_NUMBER | PBE_CHECK, -11}};
  for (int i = 0; i < 3; ++i) {
    CString header;
    // The three header strings must have consecutive ids starting at IDS_GRID_NUMBER: 5965, 5966
    // and 5967.
    header.LoadString(IDS_GRID_NUMBER + static_cast<UINT>(i));
    CPbColumn column;
    column.SetText(header);
    column.m_nSize = columns[i].width;
    column.m_template.SetKind(columns[i].kind);
    m_grid.AddColumn(column);
  }
  // Row i is track i. GridFlags, OnGridCheck and OnStaffSetting use the row number as the track
  // index, so the rows must stay in this order.
  for (size_t i = 0; i < m_trackNames.size(); ++i) {
    m_grid.AddRow(CPbRow());
    const int row = static_cast<int>(i);
    CString n;
    n.Format("%d ", row + 1);
    if (CPbCell* c = m_grid.GetCell(0, row)) c->SetText(n);
    if (CPbCell* c = m_grid.GetCell(1, row)) c->SetText(m_trackNames[i]);
    if (CPbCell* c = m_grid.GetCell(2, row)) c->SetValue(m_printFlags[i]);
  }
  ShowStaffCount(m_printFlags);
  SetDlgItemInt(IDC_START_MEASURE, static_cast<UINT>(m_settings.startMeasure));
  return TRUE;
}

// Starts from m_printFlags, so a track without a cell, or a grid without a window, keeps its last
// known flag. The result has the length of m_printFlags.
std::vector<BYTE> CStaffPrintSetupDlg::GridFlags() const {
  std::vector<BYTE> flags = m_printFlags;
  for (size_t i = 0; i < flags.size(); ++i)
    if (const CPbCell* c = m_grid.GetSafeHwnd() ? m_grid.GetCell(2, static_cast<int>(i)) : nullptr)
      flags[i] = c->m_nValue ? 1 : 0;
  return flags;
}

void CPrintTrackGrid::ApplyEdit(int column, int row) {
  CPbCell* cell = GetCell(column, row);
  // The tick is not flipped here: the wanted value goes to the dialog, which changes the cell only
  // if it accepts. Edits in the other columns take the base class's way.
  if (column == 2 && cell && m_pDlg) {
    m_pDlg->OnGridCheck(row, !cell->m_nValue);
    return;
  }
  CParamBox::ApplyEdit(column, row);
}

void CStaffPrintSetupDlg::ValidateStartMeasure() {
  BOOL ok = FALSE;
  const int v = static_cast<int>(GetDlgItemInt(IDC_START_MEASURE, &ok, TRUE));
  if (!ok || v < 1) {
    SetDlgItemInt(IDC_START_MEASURE, 1);
    m_settings.startMeasure = 1;
    return;
  }
  // The last measure depends on which tracks are ticked. With a last measure of 40, a typed 55
  // becomes 40; a result below 1 sets no limit, and without an owner the typed number stands.
  const int last = m_pOwner ? m_pOwner->GetLastMeasure(GridFlags()) : v;
  if (last >= 1 && last < v) {
    SetDlgItemInt(IDC_START_MEASURE, static_cast<UINT>(last));
    m_settings.startMeasure = last;
  } else {
    m_settings.startMeasure = v;
  }
}

void CStaffPrintSetupDlg::SaveControls() {
  // With nothing selected GetCurSel gives -1, which ends up as 1 measure per line.
  if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_MEASURES_PER_LINE)))
    m_settings.measuresPerLine = std::max(0, combo->GetCurSel()) + 1;
  m_settings.smallSize = IsDlgButtonChecked(IDC_SIZE_SMALL) == BST_CHECKED;
  for (const CheckField& c : kChecks) m_settings.*c.field = IsDlgButtonChecked(c.id) == BST_CHECKED;
  ValidateStartMeasure();
}

BOOL CStaffPrintSetupDlg::TryPrintFlags(const std::vector<BYTE>& flags, BOOL warn) {
  SaveControls();
  if (!m_pOwner) return TRUE;
  // Paginate takes no start measure or measures per line as arguments, so the pane's own fields
  // are lent the dialog's values for the trial. They must be put back whether it fits or not, or a
  // mere trial would alter the pane.
  const int start = m_pOwner->m_nStartMeasure, perLine = m_pOwner->m_nMeasuresPerLine;
  m_pOwner->m_nStartMeasure = m_settings.startMeasure;
  m_pOwner->m_nMeasuresPerLine = m_settings.measuresPerLine;
  const BOOL fits = m_pOwner->Paginate(flags, m_settings.smallSize, m_settings.printMarkers, m_settings.printChords,
                                       m_settings.pageNumbers, warn);
  m_pOwner->m_nStartMeasure = start;
  m_pOwner->m_nMeasuresPerLine = perLine;
  return fits;
}

void CStaffPrintSetupDlg::ShowStaffCount(const std::vector<BYTE>& flags) {
  CString n;
  n.Format("%d", m_pOwner ? m_pOwner->CountPrintStaves(flags) : 0);
  SetDlgItemText(IDC_STAFF_COUNT, n);
}

void CStaffPrintSetupDlg::OnGridCheck(int row, BOOL on) {
  CPbCell* cell = m_grid.GetCell(2, row);
  // A negative row turns into a huge number in the cast and is refused by the same test as one
  // past the end.
  if (!cell || static_cast<size_t>(row) >= m_printFlags.size()) return;
  std::vector<BYTE> flags = GridFlags();
  flags[static_cast<size_t>(row)] = on ? 1 : 0;
  // Turning a track off always works; turning one on only when the page still holds a system.
  if (on && !TryPrintFlags(flags, TRUE)) return;
  // Cell and m_printFlags change together and only after the trial, so a refused tick leaves both
  // as they were.
  cell->m_nValue = on ? 1 : 0;
  m_printFlags = flags;
  m_grid.RedrawCell(2, row);
  ShowStaffCount(m_printFlags);
}

void CStaffPrintSetupDlg::OnTrackNames() {
  if (CWnd* after = GetDlgItem(IDC_TRACK_NAMES_AFTER))
    after->EnableWindow(IsDlgButtonChecked(IDC_PRINT_TRACK_NAMES) == BST_CHECKED);
}

void CStaffPrintSetupDlg::OnStartMeasureKillFocus() { ValidateStartMeasure(); }

void CStaffPrintSetupDlg::OnOK() {
  // The flags are taken over only after the trial succeeds; a refusal leaves the dialog open.
  // TryPrintFlags has by then filled m_settings, which the caller can read once the dialog closes.
  const std::vector<BYTE> flags = GridFlags();
  // The owner has told the user when the page holds no system.
  if (!TryPrintFlags(flags, TRUE)) return;
  m_printFlags = flags;
  EndDialog(IDOK);
}

// Besides the trial, this brings m_settings and m_printFlags up to date, even when the setting is
// refused. ApplyToPrint hands both on right after, so it depends on this call. As in
// TryPrintFlags, the pane's two fields are lent and restored.
BOOL CStaffPrintSetupDlg::TryStaffSetting(int track, int kind, int additional, int strings) {
  SaveControls();
  m_printFlags = GridFlags();
  if (!m_pOwner) return TRUE;
  const int start = m_pOwner->m_nStartMeasure, perLine = m_pOwner->m_nMeasuresPerLine;
  m_pOwner->m_nStartMeasure = m_settings.startMeasure;
  m_pOwner->m_nMeasuresPerLine = m_settings.measuresPerLine;
  const BOOL fits = m_pOwner->PaginateTrial(m_printFlags, m_settings.smallSize, m_settings.printMarkers,
                                            m_settings.printChords, m_settings.pageNumbers, track, kind, additional,
                                            strings);
  m_pOwner->m_nStartMeasure = start;
  m_pOwner->m_nMeasuresPerLine = perLine;
  return fits;
}

void CStaffPrintSetupDlg::OnStaffSetting() {
  // A negative selection counts as the first row, so the button works before a track has been
  // chosen.
  const int row = std::max(0, m_grid.m_selFirst);
  if (!m_pOwner || row >= m_pOwner->TrackCount()) return;
  CPrintStaffSettingDlg dlg(this);
  dlg.m_track = row;
  if (const CStaffSetting* s = m_pOwner->GetStaffTrack(row)) dlg.LoadSetting(*s);
  // The dialog hands its settings to the printing pane itself (OK and Apply).
  dlg.DoModal();
  SaveControls();
  m_printFlags = GridFlags();
  // The staff setting may have changed, so the page is tried again to warn the user. The result is
  // not needed, since nothing is being accepted here; OK makes its own trial.
  TryPrintFlags(m_printFlags, TRUE);
  ShowStaffCount(m_printFlags);
}

void CStaffPrintSetupDlg::OnSameAsScreen() {
  SaveControls();
  const std::vector<BYTE> flags = GridFlags();
  // The staff count is refreshed only when the pane reports that it copied the settings, using the
  // ticks as the grid shows them.
  if (m_pOwner && m_pOwner->CopyScreenStaffSettings(m_settings, flags))
    ShowStaffCount(flags);
}

// ---------------------------------------------------------------- print staff setting

CPrintStaffSettingDlg::CPrintStaffSettingDlg(CStaffPrintSetupDlg* setup)
    : CStaffSettingDlg(nullptr, setup && setup->m_pOwner ? setup->m_pOwner->m_doc : nullptr, setup),
      m_pSetup(setup),
      m_pPrint(setup ? setup->m_pOwner : nullptr) {}

int CPrintStaffSettingDlg::RowCount() { return m_pPrint ? m_pPrint->TrackCount() : 0; }

CString CPrintStaffSettingDlg::RowName(int row) { return m_pPrint ? m_pPrint->TrackName(row) : CString(); }

void CPrintStaffSettingDlg::LoadRow(int row) {
  if (const CStaffSetting* s = m_pPrint ? m_pPrint->GetStaffTrack(row) : nullptr) LoadSetting(*s);
}

// The base class's overload does the copying in and out; only the dialog it runs is a different
// one.
void CPrintStaffSettingDlg::EditTablature() {
  CTabNoSplitDlg dlg(this);
  CStaffSettingDlg::EditTablature(dlg);
}

BOOL CPrintStaffSettingDlg::ApplyToPrint() {
  // The controls must be read first, because the trial takes kind, staves and variation from the
  // members.
  ReadControls();
  if (!m_pSetup || !m_pPrint) return FALSE;
  if (!m_pSetup->TryStaffSetting(m_track, m_kind, static_cast<int>(m_staves), TabStringCount(m_variation))) return FALSE;
  STAFFINFORECORD record;
  // Built only after the trial has passed, since BuildRecord allocates copies of the names, which
  // a refusal would leave without a taker.
  BuildRecord(&record);
  // The set-up's values as they stand go with it (TryStaffSetting read them).
  m_pPrint->ApplyPrintStaffSetting(m_track, record, m_pSetup->m_settings, m_pSetup->m_printFlags);
  return TRUE;
}

void CPrintStaffSettingDlg::Apply() { ApplyToPrint(); }

// The base class's OnOK is not called, as it would close the dialog even after a refusal.
void CPrintStaffSettingDlg::OnOK() {
  if (ApplyToPrint()) EndDialog(IDOK);
}
