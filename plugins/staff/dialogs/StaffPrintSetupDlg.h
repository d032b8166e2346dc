// "Staff Print Setup": measures per line, size, start measure, what is printed besides the
// notes, and which tracks (a grid of number, name and print tick per track). The printing pane owns the answers:
// it says whether a choice fits the page, how many staves it makes and which measure is last.
// "StaffSetting" opens the print staff setting of the chosen track; a setting that does not fit
// keeps that dialog open.
#pragma once

#include <vector>

#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Dialog.h"
#include "plugins/staff/dialogs/ParamBox.h"
#include "plugins/staff/dialogs/StaffSettingDlg.h"
#include "plugins/staff/print/StaffPrintWnd.h"

inline constexpr UINT IDD_STAFF_PRINT_SETUP = 1045;
inline constexpr UINT IDC_PRINT_CHORDS = 1091, IDC_PRINT_LYRICS = 1092, IDC_PRINT_MARKERS = 1093,
                      IDC_MEASURES_PER_LINE = 1094, IDC_START_MEASURE = 1095, IDC_PRINT_MEASURE_NUMBERS = 1096,
                      IDC_PRINT_PAGE_NUMBERS = 1097, IDC_SONG_NAME_AFTER = 1098, IDC_PRINT_TEMPO = 1099,
                      IDC_PRINT_TRACK_NAMES = 1100, IDC_TRACK_NAMES_AFTER = 1101, IDC_SIZE_NORMAL = 1102,
                      IDC_SIZE_SMALL = 1103, IDC_STAFF_SETTING = 1104, IDC_TRACK_GRID_FRAME = 1105,
                      IDC_STAFF_COUNT = 1106, IDC_SAME_AS_SCREEN = 1107, IDC_TRACK_GRID = 100;
// The grid's column headers.
inline constexpr UINT IDS_GRID_NUMBER = 5965;

class CStaffPrintSetupDlg;

// The track grid: its print ticks go through the dialog, which may refuse turning one on.
class CPrintTrackGrid : public CParamBox {
 public:
  void ApplyEdit(int column, int row) override;
  CStaffPrintSetupDlg* m_pDlg = nullptr;
};

class CStaffPrintSetupDlg : public CDialog {
 public:
  CStaffPrintSetupDlg(zep::staff::CStaffPrintWnd* owner, CWnd* parent);
  ~CStaffPrintSetupDlg() override;
  CStaffPrintSetupDlg(const CStaffPrintSetupDlg&) = delete;
  CStaffPrintSetupDlg& operator=(const CStaffPrintSetupDlg&) = delete;

  void AddTrack(const CString& name, BYTE printFlag);
  BYTE GetPrintFlag(int i) const { return static_cast<size_t>(i) < m_printFlags.size() ? m_printFlags[static_cast<size_t>(i)] : 0; }
  // The controls into m_settings, the start measure kept inside 1..last measure.
  void SaveControls();
  // Whether the flags fit the page with the dialog's size and rows; warns when asked.
  BOOL TryPrintFlags(const std::vector<BYTE>& flags, BOOL warn);
  void ShowStaffCount(const std::vector<BYTE>& flags);
  // The print flags as the list shows them.
  std::vector<BYTE> GridFlags() const;
  // The user's tick of a track: turning it on stays only when it fits; off always works.
  void OnGridCheck(int row, BOOL on);
  // The print staff setting of a track tried with the dialog's values; TRUE when it fits.
  BOOL TryStaffSetting(int track, int kind, int additional, int strings);

  BOOL OnInitDialog() override;
  void OnOK() override;

  zep::staff::StaffPrintSettings m_settings;
  std::vector<CString> m_trackNames;
  std::vector<BYTE> m_printFlags;
  CPrintTrackGrid m_grid;
  zep::staff::CStaffPrintWnd* m_pOwner;

 protected:
  void ValidateStartMeasure();
  afx_msg void OnTrackNames();
  afx_msg void OnStartMeasureKillFocus();
  afx_msg void OnStaffSetting();
  afx_msg void OnSameAsScreen();
  DECLARE_MESSAGE_MAP()

 private:
};

// The staff setting of one printed track: the staff setting dialog on the printing pane's
// settings. OK and Apply hand the setting to the printing pane when the page can hold it (OK
// then closes); a refused one changes nothing and the dialog stays open. The score data and
// the window's own settings are left alone, and its Tab dialog never asks for a split.
class CPrintStaffSettingDlg : public CStaffSettingDlg {
 public:
  explicit CPrintStaffSettingDlg(CStaffPrintSetupDlg* setup);
  void OnOK() override;

 protected:
  int RowCount() override;
  CString RowName(int row) override;
  void LoadRow(int row) override;
  void EditTablature() override;
  void Apply() override;

 private:
  // The controls tried on the page and, when they fit, given to the printing pane.
  BOOL ApplyToPrint();
  CStaffPrintSetupDlg* m_pSetup;
  zep::staff::CStaffPrintWnd* m_pPrint;
};
