// The guitar technique setups: the pitch-bend timing rows with their switches, shared by the
// vibrato, bend link, hammer-on and the two guitar trill dialogs.
#pragma once

#include <vector>

#include "plugins/score/articulation/dialogs/SetupDialog.h"

namespace zep::score {

// A setup dialog with switched rows (a check box turning its edit and spin on and off) and at
// most one pair of radio buttons (31728 for 0, 31729 for 1).
class CSwitchedSetupDlg : public CSetupDialog {
 public:
  static constexpr UINT kFirstRadio = 31728, kSecondRadio = 31729;
  CSwitchedSetupDlg(UINT id, LONG maximum, CWnd* parent);
  BOOL OnInitDialog() override;
  LONG m_maximum;

 protected:
  struct Switch {
    UINT check, edit, spin;
    int* flag;
  };
  void AddSwitch(const Switch& s) { m_switches.push_back(s); }
  void ShowSwitch(const Switch& s);
  afx_msg void OnButton(UINT id);
  DECLARE_MESSAGE_MAP()

  std::vector<Switch> m_switches;
  int* m_radio = nullptr;  // the value the radio pair holds
};

// The three timing rows of the guitar setups: reset delay, start delay, end advance.
class CBendTimingDlg : public CSwitchedSetupDlg {
 public:
  static constexpr UINT kResetCheck = 31734, kResetEdit = 31706, kResetSpin = 31721;
  static constexpr UINT kStartCheck = 31735, kStartEdit = 31707, kStartSpin = 31708;
  static constexpr UINT kAdvanceCheck = 31736, kAdvanceEdit = 31711, kAdvanceSpin = 31712;
  // `signedAdvance`: the end advance may be negative, down to -maximum.
  CBendTimingDlg(UINT id, LONG maximum, bool signedAdvance, CWnd* parent);
  int m_resetOn = 0, m_startOn = 0, m_advanceOn = 0;
  int m_resetDelay = 0, m_startDelay = 0, m_endAdvance = 0;
};

// Dialogs 31770 "Choking Vibrato Setup" and 31749 "Guitar Vibrato Setup": speed, depth, data
// interval, the up and down curves and the timing.
class CBendVibratoDlg : public CBendTimingDlg {
 public:
  static constexpr UINT kSpeedEdit = 31703, kSpeedSpin = 31704, kDepthEdit = 31751, kDepthSpin = 31752;
  static constexpr UINT kIntervalEdit = 31754, kIntervalSpin = 31755;
  static constexpr UINT kUpSlider = 31728, kUpEdit = 31732, kUpSpin = 31759;
  static constexpr UINT kDownSlider = 31729, kDownEdit = 31709, kDownSpin = 31760;
  CBendVibratoDlg(UINT id, LONG maximum, CWnd* parent = nullptr);
  int m_speed = 0, m_depth = 0, m_interval = 0, m_upCurve = 0, m_downCurve = 0;
};
// Constructed with the maximum and the parent.
using CChokeVibratoDlg = TDialogOf<31770, CBendVibratoDlg>;
using CGuitarVibratoDlg = TDialogOf<31749, CBendVibratoDlg>;

// Dialog 31733 "Cho. Slide Gliss. Arm. Port. Setup": the curve, the data interval and the
// timing of a bend link (or of a single note's choke).
class CBendLinkDlg : public CBendTimingDlg {
 public:
  static constexpr UINT IDD = 31733;
  static constexpr UINT kCurveSlider = 31713, kCurveEdit = 31709, kCurveSpin = 31710;
  static constexpr UINT kIntervalEdit = 31703, kIntervalSpin = 31704;
  explicit CBendLinkDlg(LONG maximum, CWnd* parent = nullptr);
  int m_curve = 0, m_interval = 0;
};

// Dialog 31738 "h. p. R.H. Setup": the reset delay and the end advance of a hammer-on,
// pull-off or right-hand tapping.
class CHammerOnDlg : public CSwitchedSetupDlg {
 public:
  static constexpr UINT IDD = 31738;
  static constexpr UINT kResetCheck = 31734, kResetEdit = 31706, kResetSpin = 31721;
  static constexpr UINT kAdvanceCheck = 31735, kAdvanceEdit = 31707, kAdvanceSpin = 31708;
  explicit CHammerOnDlg(LONG maximum, CWnd* parent = nullptr);
  int m_resetOn = 0, m_advanceOn = 0, m_resetDelay = 0, m_endAdvance = 0;
};

// Dialog 31747 "Guitar Trill (single note type) Setup": speed, depth (one of six bend amounts),
// first movement and timing.
class CGuitarTrillDlg : public CBendTimingDlg {
 public:
  static constexpr UINT IDD = 31747;
  static constexpr UINT kSpeedEdit = 31703, kSpeedSpin = 31704, kDepth = 31724;
  explicit CGuitarTrillDlg(LONG maximum, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // The depth item of a depth in cents, and the depth an item stands for.
  static int DepthItem(int cents);
  static int ItemDepth(int item);
  int m_speed = 0, m_depth = 0, m_movement = 0;

 protected:
  afx_msg void OnDepthChanged();
  DECLARE_MESSAGE_MAP()
};

// Dialog 31748 "Guitar Trill (2 notes type) Setup": speed, the note it starts from and timing.
class CConnectedTrillDlg : public CBendTimingDlg {
 public:
  static constexpr UINT IDD = 31748;
  static constexpr UINT kSpeedEdit = 31703, kSpeedSpin = 31704;
  explicit CConnectedTrillDlg(LONG maximum, CWnd* parent = nullptr);
  int m_speed = 0, m_order = 0;
};

}  // namespace zep::score
