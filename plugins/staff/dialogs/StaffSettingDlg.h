// "staff setting": how one shown track of the staff pane is notated (one or two staves and their
// split, staves by channel, display quantize, clefs, spacing, instrument type, and the percussion,
// tablature and three-staff organ kinds). The dialog edits a copy; OK and Apply write it for the
// chosen track through the score data, whose staff notification makes the pane reload the track.
#pragma once

#include "platform/afx/List.h"
#include "platform/afx/String.h"
#include "platform/afx/ui/Dialog.h"
#include "interfaces/ScoreData.h"

class CStaffDoc;
class CStaffEditWnd;
class CStaffSetting;
class CTabSettingDlg;

namespace zep::staff {
inline constexpr UINT IDD_STAFF_SETTING = 1006;
inline constexpr UINT IDC_SET_SINGLE = 1002, IDC_SET_BOTH = 1003, IDC_SET_SPLIT = 1004, IDC_SET_SPLIT_SPIN = 1005,
                      IDC_SET_PERCUSSION = 1007, IDC_SET_TAB = 1008, IDC_SET_ORGAN = 1009,
                      IDC_SET_PERCUSSION_EDIT = 1013, IDC_SET_TAB_EDIT = 1014, IDC_SET_QUANTIZE = 1017,
                      IDC_SET_TRACK = 1018, IDC_SET_CLEF = 1048, IDC_SET_CLEF_DOWN = 1049, IDC_SET_STAVE_SPACE = 1051,
                      IDC_SET_TRACK_SPACE = 1052, IDC_SET_PART = 1055, IDC_SET_PART1 = 1056, IDC_SET_PART1_SPIN = 1057,
                      IDC_SET_PART2 = 1058, IDC_SET_PART2_SPIN = 1059, IDC_SET_UPPER = 1060, IDC_SET_LOWER = 1061,
                      IDC_SET_PEDAL = 1062, IDC_SET_UPPER_SPIN = 1066, IDC_SET_LOWER_SPIN = 1067,
                      IDC_SET_PEDAL_SPIN = 1068, IDC_SET_UP_FIVE = 1073, IDC_SET_UP_LINE = 1074,
                      IDC_SET_DOWN_FIVE = 1075, IDC_SET_DOWN_LINE = 1076, IDC_SET_INSTRUMENT = 1086,
                      IDC_SET_APPLY = 10016;
}  // namespace zep::staff

class CStaffSettingDlg : public CDialog {
 public:
  CStaffSettingDlg(CStaffEditWnd* pane, CStaffDoc* doc, CWnd* parent = nullptr);
  ~CStaffSettingDlg() override;
  CStaffSettingDlg(const CStaffSettingDlg&) = delete;
  CStaffSettingDlg& operator=(const CStaffSettingDlg&) = delete;

  // The edited settings from a track's staff settings, its percussion set copied.
  void LoadSetting(const CStaffSetting& s);
  void CopyPercussionSet(const CStaffSetting& s);
  // The percussion part of a record (names as task-memory copies the receiver frees) and the
  // staff-use flags it gives.
  BYTE FillRecord(STAFFINFORECORD* record) const;
  // The whole record of the edited settings.
  void BuildRecord(STAFFINFORECORD* record) const;
  // After the settings were stored: a tablature staff whose Tab dialog asked for the split has
  // its notes moved to their strings' channels.
  void SplitIfAsked();
  // The record written for the edited track; TRUE when the score data took it.
  BOOL StoreRecord();
  void ReadControls();
  void ShowSettings();

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  CStaffEditWnd* m_pane;
  CStaffDoc* m_doc;
  int m_track = 0;  // the row of the pane being edited
  BYTE m_split = 60;
  BYTE m_kind = 0;
  DWORD m_staves = 0;  // minus one
  WORD m_percLines = 0;
  BYTE m_quantize = 5;
  WORD m_clefs = 0x110, m_savedClefs = 0x110;
  BYTE m_partChannels[2] = {0, 1};
  BYTE m_variation = 0;
  BYTE m_stringChannels[6] = {0, 1, 2, 3, 4, 5};
  BYTE m_tunings[6] = {64, 59, 55, 50, 45, 40};
  BOOL m_splitStrings = FALSE;
  BYTE m_organChannels[3] = {0, 1, 2};
  BYTE m_staveSpace = 2, m_trackSpace = 6;
  CString m_instrumentName;
  LONG m_instrumentType = 0;
  // Copies of the track's percussion set: 26 CStaffPercGroup with their notes, 128 CStaffPercNote.
  CObList m_groups, m_notes;

 protected:
  // The tracks offered: the pane's rows, each named from the song.
  virtual int RowCount();
  virtual CString RowName(int row);
  // The edited settings from the stored ones of a row.
  virtual void LoadRow(int row);
  // Runs the Tab dialog on the edited tablature and takes its answers back on OK.
  void EditTablature(CTabSettingDlg& dlg);
  virtual void EditTablature();
  virtual void Apply();

 private:
  void DeletePercussionSet();
  void ChooseTrack(int index);
  void OnCheck(UINT id);
  void ShowClef();
  void ChooseClef();
  void Enable(std::initializer_list<UINT> ids, BOOL enable);
  void EditPercussionSet();
  // The channel a channel edit shows (1-16) stored 0-based; anything else counts as channel 1.
  BYTE ChannelOf(UINT edit) const;
};
