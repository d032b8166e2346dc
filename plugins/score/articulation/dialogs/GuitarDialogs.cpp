/*
 * Builds setup dialogs from rows of number fields, some switched on and off by a check box, plus
 * an optional radio pair. The constructors register the rows and point them at member variables;
 * CSwitchedSetupDlg shows the switches and the pair when the dialog opens and updates their values
 * on a click. CBendTimingDlg adds three timing rows for the dialogs built on it, and
 * CGuitarTrillDlg a combo box for its depth.
 */
#include "plugins/score/articulation/dialogs/GuitarDialogs.h"

#include <algorithm>

#include "platform/afx/ui/Controls.h"

namespace zep::score {

// ---- Switched rows and the radio pair ----

BEGIN_MESSAGE_MAP(CSwitchedSetupDlg, CSetupDialog)
  ON_CONTROL_RANGE(BN_CLICKED, 31728, 31736, &CSwitchedSetupDlg::OnButton)
END_MESSAGE_MAP()

CSwitchedSetupDlg::CSwitchedSetupDlg(UINT id, LONG maximum, CWnd* parent)
    : CSetupDialog(id, parent), m_maximum(std::max<LONG>(maximum, 1)) {}

BOOL CSwitchedSetupDlg::OnInitDialog() {
  CSetupDialog::OnInitDialog();
  for (const Switch& s : m_switches) ShowSwitch(s);
  if (m_radio) CheckRadioButton(kFirstRadio, kSecondRadio, *m_radio == 0 ? kFirstRadio : kSecondRadio);
  return TRUE;
}

// The flag decides and the check box follows it. Switching a row off disables its edit and spin
// but leaves its number alone.
void CSwitchedSetupDlg::ShowSwitch(const Switch& s) {
  CheckDlgButton(s.check, *s.flag ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(s.edit)->EnableWindow(*s.flag != 0);
  GetDlgItem(s.spin)->EnableWindow(*s.flag != 0);
}

void CSwitchedSetupDlg::OnButton(UINT id) {
  if (m_radio && (id == kFirstRadio || id == kSecondRadio)) {
    CheckRadioButton(kFirstRadio, kSecondRadio, id);
    *m_radio = id == kFirstRadio ? 0 : 1;
    return;
  }
  for (const Switch& s : m_switches) {
    if (s.check != id) continue;
    *s.flag = *s.flag ? 0 : 1;
    ShowSwitch(s);
  }
}

// ---- The timing rows ----

CBendTimingDlg::CBendTimingDlg(UINT id, LONG maximum, bool signedAdvance, CWnd* parent)
    : CSwitchedSetupDlg(id, maximum, parent) {
  AddField({kResetEdit, kResetSpin, 0, kCount, 0, m_maximum, &m_resetDelay});
  AddField({kStartEdit, kStartSpin, 0, kCount, 0, m_maximum, &m_startDelay});
  if (signedAdvance)
    AddField({kAdvanceEdit, kAdvanceSpin, 0, kSigned, -m_maximum, m_maximum, &m_endAdvance});
  else
    AddField({kAdvanceEdit, kAdvanceSpin, 0, kCount, 0, m_maximum, &m_endAdvance});
  // A switch holds a pointer to its flag, so a flag changed between construction and OnInitDialog
  // is shown with its new value.
  AddSwitch({kResetCheck, kResetEdit, kResetSpin, &m_resetOn});
  AddSwitch({kStartCheck, kStartEdit, kStartSpin, &m_startOn});
  AddSwitch({kAdvanceCheck, kAdvanceEdit, kAdvanceSpin, &m_advanceOn});
}

// ---- Dialogs 31770 and 31749 ----

CBendVibratoDlg::CBendVibratoDlg(UINT id, LONG maximum, CWnd* parent) : CBendTimingDlg(id, maximum, false, parent) {
  AddField({kSpeedEdit, kSpeedSpin, 0, kCount, 1, 240, &m_speed});
  AddField({kDepthEdit, kDepthSpin, 0, kCount, 0, 500, &m_depth});
  // The base constructor has raised m_maximum to at least 1, so the range 1 .. m_maximum holds a
  // value even when 0 was passed.
  AddField({kIntervalEdit, kIntervalSpin, 0, kCount, 1, m_maximum, &m_interval});
  AddField({kUpEdit, kUpSpin, kUpSlider, kCurve, -16, 16, &m_upCurve});
  AddField({kDownEdit, kDownSpin, kDownSlider, kCurve, -16, 16, &m_downCurve});
}

// ---- Dialog 31733 ----

CBendLinkDlg::CBendLinkDlg(LONG maximum, CWnd* parent) : CBendTimingDlg(IDD, maximum, true, parent) {
  AddField({kCurveEdit, kCurveSpin, kCurveSlider, kCurve, -16, 16, &m_curve});
  AddField({kIntervalEdit, kIntervalSpin, 0, kCount, 1, m_maximum, &m_interval});
}

// ---- Dialog 31738 ----

CHammerOnDlg::CHammerOnDlg(LONG maximum, CWnd* parent) : CSwitchedSetupDlg(IDD, maximum, parent) {
  AddField({kResetEdit, kResetSpin, 0, kCount, 0, m_maximum, &m_resetDelay});
  AddField({kAdvanceEdit, kAdvanceSpin, 0, kCount, 0, m_maximum, &m_endAdvance});
  AddSwitch({kResetCheck, kResetEdit, kResetSpin, &m_resetOn});
  AddSwitch({kAdvanceCheck, kAdvanceEdit, kAdvanceSpin, &m_advanceOn});
}

// ---- Dialog 31747 ----

namespace {

// The strings of the six bend amounts of the trill depth.
constexpr UINT kFirstDepthItem = 31780;

}  // namespace

// Naming CBendTimingDlg as the base keeps the check box and radio clicks reaching
// CSwitchedSetupDlg::OnButton.
BEGIN_MESSAGE_MAP(CGuitarTrillDlg, CBendTimingDlg)
  ON_CBN_SELCHANGE(kDepth, &CGuitarTrillDlg::OnDepthChanged)
END_MESSAGE_MAP()

CGuitarTrillDlg::CGuitarTrillDlg(LONG maximum, CWnd* parent) : CBendTimingDlg(IDD, maximum, false, parent) {
  AddField({kSpeedEdit, kSpeedSpin, 0, kCount, 1, 240, &m_speed});
  m_radio = &m_movement;
}

// The item is the number of whole hundreds: 75 gives 0 and 250 gives 2. Values outside 50 .. 599
// fall back to item 2, as 730 does.
int CGuitarTrillDlg::DepthItem(int cents) {
  if (cents >= 50 && cents <= 99) return 0;
  if (cents >= 100 && cents <= 499) return cents / 100;
  if (cents >= 500 && cents <= 599) return 5;
  return 2;
}

// Not an exact inverse of DepthItem: 75 is shown as item 0, which comes back as 50, and 250 comes
// back as 200. A selection of -1, meaning none, also ends at 50.
int CGuitarTrillDlg::ItemDepth(int item) {
  const int depth = item * 100;
  return depth <= 96 ? 50 : depth;
}

BOOL CGuitarTrillDlg::OnInitDialog() {
  CBendTimingDlg::OnInitDialog();
  auto* depth = static_cast<CComboBox*>(GetDlgItem(kDepth));
  depth->ResetContent();
  // The position in the box carries the meaning, so the strings must stay in this order; a sorted
  // combo box would break the mapping.
  for (UINT i = 0; i < 6; ++i) {
    CString item;
    item.LoadString(kFirstDepthItem + i);
    depth->AddString(item);
  }
  // Setting the selection from code sends no change message, so a depth of 250 stays 250 until the
  // user picks an item.
  depth->SetCurSel(DepthItem(m_depth));
  return TRUE;
}

void CGuitarTrillDlg::OnDepthChanged() {
  m_depth = ItemDepth(static_cast<CComboBox*>(GetDlgItem(kDepth))->GetCurSel());
}

// ---- Dialog 31748 ----

CConnectedTrillDlg::CConnectedTrillDlg(LONG maximum, CWnd* parent) : CBendTimingDlg(IDD, maximum, false, parent) {
  AddField({kSpeedEdit, kSpeedSpin, 0, kCount, 1, 240, &m_speed});
  // Set before the dialog opens, since OnInitDialog and OnButton ignore the pair while m_radio is
  // null.
  m_radio = &m_order;
}

}  // namespace zep::score
