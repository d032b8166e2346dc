// "Tab": a tablature staff's tuning variation and, for each of up to six strings (string 1 the
// highest), the MIDI channel whose notes it plays and its open tuning. The caller sets the
// members, runs DoModal and after IDOK reads them back with the split request.
#pragma once

#include "platform/afx/ui/Dialog.h"

inline constexpr UINT IDD_TAB_SETTING = 24001, IDC_TAB_VARIATION = 24386, IDC_TAB_SPLIT = 1069, IDS_SAME_CHANNEL = 59483;
inline constexpr int kTabStrings = 6, kTabVariations = 13;
// The channel edit of string i is IDC_TAB_CHANNEL + 2 i (its spin + 1), the tuning edit
// IDC_TAB_TUNING + 2 i (its spin + 1).
inline constexpr UINT IDC_TAB_CHANNEL = 24241, IDC_TAB_TUNING = 24387;

// A variation's open strings (128: the string does not exist) and how many strings it has.
const BYTE* TabTuning(int variation);
int TabStringCount(int variation);

class CTabSettingDlg : public CDialog {
 public:
  explicit CTabSettingDlg(CWnd* parent = nullptr) : CDialog(IDD_TAB_SETTING, parent) {}

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  BYTE m_variation = 0;
  BYTE m_channels[kTabStrings] = {};  // 0-based
  BYTE m_tunings[kTabStrings] = {64, 59, 55, 50, 45, 40};
  int m_split = 0;
  BOOL m_middleCIsC3 = TRUE;

 protected:
  void ChooseVariation(int variation);
  void EnableString(int string, BOOL enable);
  void ShowTuning(int string);
  // 1..16 when the channel edit holds one, else 0.
  int ChannelShown(int string);
};

// The Tab dialog of the print staff setting: the same dialog whose "split" box cannot be ticked,
// since printing never moves notes to other channels.
class CTabNoSplitDlg : public CTabSettingDlg {
 public:
  using CTabSettingDlg::CTabSettingDlg;
  BOOL OnInitDialog() override;
};
