/*
 * Moves the mixer's settings between the profile, the setup dialog and the pair question. The
 * setup dialog works on its own members, which a caller fills before it opens and reads after OK;
 * nothing here copies them to or from the profile structure. The pair question does use the
 * profile: it loads the settings, may answer from them without showing a dialog, and saves them
 * only when the user wants the choice kept.
 */
#include "plugins/waveblend/views/MixerSettingDlg.h"

#include <algorithm>
#include <cctype>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/SpinButtonCtrl.h"

namespace zep::mixview {
namespace {

constexpr char kSection[] = "WaveBlend Setup";
constexpr UINT kStrNotInteger = 32968, kStrNotEvenCount = 32969;

// The fallback keeps a message readable when the string resource cannot be loaded.
CString Text(UINT id, const char* fallback) {
  CString text;
  if (!text.LoadString(id)) text = fallback;
  return text;
}

// The channel field: digits only, then an even number from 2 to the largest.
void DDX_ChannelCount(CDataExchange* dx, int id, int& count, int largest) {
  const HWND field = dx->PrepareEditCtrl(id);
  if (!dx->m_bSaveAndValidate) {
    if (count >= 2 && count <= largest) ::SetWindowText(field, std::to_string(count).c_str());
    return;
  }
  char text[32] = {};
  ::GetWindowText(field, text, sizeof text);
  const std::string typed = text;
  // The empty test is needed because all_of is true for an empty range. A minus sign or a space is
  // refused here too, as neither is a digit.
  if (typed.empty() || !std::all_of(typed.begin(), typed.end(), [](unsigned char c) { return std::isdigit(c); })) {
    AfxMessageBox(Text(kStrNotInteger, "Please enter an integer"), MB_ICONEXCLAMATION);
    dx->Fail();
  }
  // Up to six digits fit an int, so stoi cannot overflow. Longer input becomes largest + 1, which
  // the range check then refuses: with 128, "1000000" gives 129.
  count = typed.size() > 6 ? largest + 1 : std::stoi(typed);
}

// Must directly follow the field's exchange, since a failed check returns the focus to the control
// prepared last.
void DDV_EvenChannelCount(CDataExchange* dx, int count, int largest) {
  if (!dx->m_bSaveAndValidate || (count % 2 == 0 && count >= 2 && count <= largest)) return;
  AfxMessageBox(Text(kStrNotEvenCount, "Please enter an even number between 2 and 128."), MB_ICONEXCLAMATION);
  dx->Fail();
}

}  // namespace

// The present member values serve as defaults, so a missing entry changes nothing.
void CMixerSetup::Load() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  eventInterval = static_cast<int>(app->GetProfileInt(kSection, "PrmInsIntvl", eventInterval));
  knobOperation = static_cast<int>(app->GetProfileInt(kSection, "KnobOp", knobOperation));
  pairOperation = static_cast<int>(app->GetProfileInt(kSection, "PairOp", pairOperation));
  levelMeter = app->GetProfileInt(kSection, "LevelMeter", levelMeter) ? 1 : 0;
  windowMode = static_cast<int>(app->GetProfileInt(kSection, "WindowMode", windowMode));
  returnTime = static_cast<int>(app->GetProfileInt(kSection, "ReturnTime", returnTime));
}

void CMixerSetup::Save() const {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileInt(kSection, "PrmInsIntvl", eventInterval);
  app->WriteProfileInt(kSection, "KnobOp", knobOperation);
  app->WriteProfileInt(kSection, "PairOp", pairOperation);
  app->WriteProfileInt(kSection, "LevelMeter", levelMeter ? 1 : 0);
  app->WriteProfileInt(kSection, "WindowMode", windowMode);
  app->WriteProfileInt(kSection, "ReturnTime", returnTime);
}

// Rounding comes before clamping: 7 gives 8, 0 gives 2, and 300 with a largest of 128 gives 128.
int FitChannelCount(int count, int largest) {
  if (count % 2) ++count;
  return std::clamp(count, 2, std::max(2, largest));
}

BEGIN_MESSAGE_MAP(CMixerSettingDlg, CDialog)
  ON_BN_CLICKED(CMixerSettingDlg::kPairAsk, &CMixerSettingDlg::OnPairAsk)
  ON_BN_CLICKED(CMixerSettingDlg::kPairLeft, &CMixerSettingDlg::OnPairLeft)
  ON_BN_CLICKED(CMixerSettingDlg::kPairRight, &CMixerSettingDlg::OnPairRight)
  ON_BN_CLICKED(CMixerSettingDlg::kPairReset, &CMixerSettingDlg::OnPairReset)
END_MESSAGE_MAP()

void CMixerSettingDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, kKnobRotate, knobOperation);
  DDX_Text(pDX, kInterval, eventInterval);
  DDV_MinMaxInt(pDX, eventInterval, 0, eventIntervalMaximum);
  DDX_Check(pDX, kLevelMeter, levelMeter);
  DDX_Radio(pDX, kWindowDefault, windowSize);
  DDX_Text(pDX, kReturn, returnTime);
  DDV_MinMaxInt(pDX, returnTime, 0, returnTimeMaximum);
  DDX_ChannelCount(pDX, kChannels, channels, channelMaximum);
  DDV_EvenChannelCount(pDX, channels, channelMaximum);
}

BOOL CMixerSettingDlg::OnInitDialog() {
  // The base class runs the first data exchange, which fills the fields from the members.
  CDialog::OnInitDialog();
  // The channels step by two, the even counts the field takes.
  const auto spin = [this](UINT id, int low, int high, int pos, UINT step) {
    if (auto* s = static_cast<CSpinButtonCtrl*>(GetDlgItem(id))) {
      s->SetRange32(low, high);
      const UDACCEL accel{0, step};
      s->SetAccel(1, &accel);
      s->SetPos(pos);
    }
  };
  spin(kIntervalSpin, 0, eventIntervalMaximum, eventInterval, 1);
  spin(kChannelsSpin, 2, channelMaximum, channels, 2);
  spin(kReturnSpin, 0, returnTimeMaximum, returnTime, 1);
  // The pair buttons' order (ask, left, right, reset) differs from the mode values 3, 1, 2, 0, so
  // they are mapped by hand and not exchanged as a radio index. The click handlers keep pairMode
  // current, even before OK.
  const UINT pair = pairMode == 0 ? kPairReset : pairMode == 1 ? kPairLeft : pairMode == 2 ? kPairRight : kPairAsk;
  CheckRadioButton(kPairAsk, kPairReset, pair);
  for (UINT id : {kChannels, kChannelsSpin})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(channelsEditable);
  return TRUE;
}

BOOL CStereoPairDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CheckRadioButton(kLeft, kReset, kReset);
  return TRUE;
}

void CStereoPairDlg::OnOK() {
  // Read before the base class ends the dialog; on Cancel both members keep their earlier values.
  choice = IsDlgButtonChecked(kLeft) == BST_CHECKED ? 1 : IsDlgButtonChecked(kRight) == BST_CHECKED ? 2 : 0;
  always = IsDlgButtonChecked(kAlways) == BST_CHECKED;
  CDialog::OnOK();
}

int AskPairOperation(int request, HWND owner) {
  CMixerSetup setup;
  setup.Load();
  // With a standing choice of 1, request 4 returns 1 unasked, while request 3 opens the dialog
  // regardless.
  const int answer = request == 4 ? setup.pairOperation : request;
  if (answer != 3) return answer;
  CStereoPairDlg dialog(owner ? CWnd::FromHandle(owner) : AfxGetMainWnd());
  switch (dialog.DoModal()) {
    case IDOK:
      if (dialog.always) {
        // The whole setup was loaded above, so saving it writes the other settings back unchanged.
        setup.pairOperation = dialog.choice;
        setup.Save();
      }
      return dialog.choice;
    case IDCANCEL: return 4;
    default: return 3;
  }
}

}  // namespace zep::mixview
