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
#include "plugins/staff/print/StaffPrintWnd.h"

inline constexpr UINT IDD_STAFF_PRINT_SETUP = 1045, IDD_PRINT_STAFF_SETTING = 1046;
inline constexpr UINT IDC_PRINT_CHORDS = 1091, IDC_PRINT_LYRICS = 1092, IDC_PRINT_MARKERS = 1093,
                      IDC_MEASURES_PER_LINE = 1094, IDC_START_MEASURE = 1095, IDC_PRINT_MEASURE_NUMBERS = 1096,
                      IDC_PRINT_PAGE_NUMBERS = 1097, IDC_SONG_NAME_AFTER = 1098, IDC_PRINT_TEMPO = 1099,
                      IDC_PRINT_TRACK_NAMES = 1100, IDC_TRACK_NAMES_AFTER = 1101, IDC_SIZE_NORMAL = 1102,
                      IDC_SIZE_SMALL = 1103, IDC_STAFF_SETTING = 1104, IDC_TRACK_GRID_FRAME = 1105,
                      IDC_STAFF_COUNT = 1106, IDC_SAME_AS_SCREEN = 1107, IDC_TRACK_GRID = 100;
// The grid's column headers.
inline constexpr UINT IDS_GRID_NUMBER = 5965;
inline constexpr UINT IDC_PRINT_STAFF_KIND = 1110, IDC_PRINT_STAFF_SECOND = 1111, IDC_PRINT_STAFF_STRINGS = 1112;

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

// The print-only staff setting of one printed track: its staff kind, a second staff and the
// tablature's strings. OK stays open when the owner refuses the setting ("Too Many Lines").
class CPrintStaffSettingDlg : public CDialog {
 public:
  CPrintStaffSettingDlg(CStaffPrintSetupDlg* owner, int track, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  int m_nKind = 0, m_nAdditional = 0, m_nStrings = 6;

 private:
  CStaffPrintSetupDlg* m_pOwner;
  int m_nTrack;
};
