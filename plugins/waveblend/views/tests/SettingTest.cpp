// The Audio Mixer Setting dialog run modally: what it takes back on OK, the channel counts it
// refuses (the dialog stays open), the stereo-pair radios, and the channel field disabled but
// still exchanged; and the count OK makes of a typed one. The About box's layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/SpinButtonCtrl.h"
#include "platform/afx/ui/Static.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/views/MixerSettingDlg.h"

using namespace zep::mixview;

namespace {

CWinApp theApp("ZepWaveBlendSettingTest");

struct DialogRun {
  std::string channels;  // typed into the channel field (empty: left as shown)
  std::vector<std::string> messages;
  BOOL pairAsk = FALSE, channelsEnabled = TRUE;
  // Arrows of the up-down controls pressed before OK: the control and the direction.
  std::vector<std::pair<UINT, int>> presses;
  HWND modal = nullptr;
};
DialogRun* g_run = nullptr;

// A refusal is told by a message box; the dialog then stays open, and is cancelled.
int Answer(LPCTSTR text, LPCTSTR, UINT) {
  if (g_run) {
    g_run->messages.push_back(text);
    ::PostMessage(g_run->modal, WM_COMMAND, IDCANCEL, 0);
  }
  return IDOK;
}

void TypeAndOk(void*, HWND modal, BOOL begin) {
  // Only the setting dialog itself (a message box it shows is a modal too).
  if (!begin || !g_run || !modal || g_run->modal) return;
  g_run->modal = modal;
  CWnd* dialog = CWnd::FromHandle(modal);
  g_run->pairAsk = dialog->IsDlgButtonChecked(CMixerSettingDlg::kPairAsk) == BST_CHECKED;
  g_run->channelsEnabled = dialog->GetDlgItem(CMixerSettingDlg::kChannels)->IsWindowEnabled();
  if (!g_run->channels.empty()) dialog->SetDlgItemText(CMixerSettingDlg::kChannels, g_run->channels.c_str());
  for (const auto& [spin, direction] : g_run->presses)
    static_cast<CSpinButtonCtrl*>(dialog->GetDlgItem(spin))->Step(direction);
  ::PostMessage(modal, WM_COMMAND, IDOK, 0);
}

INT_PTR RunDialog(CMixerSettingDlg& dialog, DialogRun& run) {
  g_run = &run;
  AfxSetMessageBoxHook(Answer);
  AfxAddModalListener(TypeAndOk, nullptr);
  const INT_PTR result = dialog.DoModal();
  AfxRemoveModalListener(TypeAndOk, nullptr);
  AfxSetMessageBoxHook(nullptr);
  g_run = nullptr;
  return result;
}

TEST(MixerSetting, EvenCountsFrom2To128AreTakenAndOthersKeepTheDialogOpen) {
  struct Case {
    const char* typed;
    INT_PTR result;
    int channels;
    const char* message;
  };
  const Case cases[] = {{"24", IDOK, 24, nullptr},
                        {"2", IDOK, 2, nullptr},
                        {"128", IDOK, 128, nullptr},
                        {"7", IDCANCEL, 16, "Please enter an even number between 2 and 128."},
                        {"130", IDCANCEL, 16, "Please enter an even number between 2 and 128."},
                        {"0", IDCANCEL, 16, "Please enter an even number between 2 and 128."}};
  for (const Case& c : cases) {
    CMixerSettingDlg dialog;
    dialog.channels = 16;
    dialog.knobOperation = 0;
    dialog.windowSize = 1;
    DialogRun run;
    run.channels = c.typed;
    EXPECT_EQ(RunDialog(dialog, run), c.result) << c.typed;
    if (c.result == IDOK) {
      EXPECT_EQ(dialog.channels, c.channels) << c.typed;
    }
    EXPECT_EQ(run.messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.typed;
  }
}

TEST(MixerSetting, APairModeOutsideTheChoicesShowsAskAndADisabledFieldIsStillExchanged) {
  CMixerSettingDlg dialog;
  dialog.pairMode = 7;
  dialog.channels = 32;
  dialog.knobOperation = 1;
  dialog.windowSize = 0;
  dialog.eventInterval = 40;
  dialog.channelsEditable = FALSE;
  DialogRun run;
  ASSERT_EQ(RunDialog(dialog, run), IDOK);
  EXPECT_TRUE(run.pairAsk) << "Always open dialog";
  EXPECT_FALSE(run.channelsEnabled);
  EXPECT_EQ(dialog.channels, 32);
  EXPECT_EQ(dialog.knobOperation, 1);
  EXPECT_EQ(dialog.windowSize, 0);
  EXPECT_EQ(dialog.eventInterval, 40);
  EXPECT_TRUE(run.messages.empty());
}

// The channel count's arrows step by two, through the even counts the field takes; the event
// interval's and the return time's by one.
TEST(MixerSetting, TheChannelArrowsStepByTwoAndTheOthersByOne) {
  CMixerSettingDlg dialog;
  dialog.channels = 8;
  dialog.eventInterval = 1;
  dialog.returnTime = 0;
  dialog.knobOperation = 0;
  dialog.windowSize = 1;
  DialogRun run;
  run.presses = {{CMixerSettingDlg::kChannelsSpin, 1}, {CMixerSettingDlg::kChannelsSpin, 1},
                 {CMixerSettingDlg::kChannelsSpin, -1}, {CMixerSettingDlg::kIntervalSpin, 1},
                 {CMixerSettingDlg::kReturnSpin, 1}};
  ASSERT_EQ(RunDialog(dialog, run), IDOK);
  EXPECT_TRUE(run.messages.empty());
  EXPECT_EQ(dialog.channels, 10);
  EXPECT_EQ(dialog.eventInterval, 2);
  EXPECT_EQ(dialog.returnTime, 1);
}

TEST(MixerSetting, OkMakesACountEvenAndKeepsItWithinTheLimits) {
  const std::pair<int, int> cases[] = {{7, 8}, {8, 8}, {1, 2}, {-3, 2}, {127, 128}, {200, 128}};
  for (const auto& [typed, made] : cases) EXPECT_EQ(FitChannelCount(typed, 128), made) << typed;
}

}  // namespace

// The About box as its template lays it out (dialog units): the OK button at the top right, the
// mixer's icon at the left, the three lines of text beside it.
TEST(MixerAbout, TheBoxLaysOutItsButtonIconAndThreeLines) {
  struct Seen {
    CString caption;
    CRect client, ok, icon;
    std::vector<CRect> texts;
    bool iconShown = false;
  };
  static Seen seen;
  seen = {};
  static CRect (*const units)(CWnd*, CRect) = [](CWnd* dialog, CRect r) {
    static_cast<CDialog*>(dialog)->MapDialogRect(&r);
    return r;
  };
  const auto look = [](void*, HWND modal, BOOL begin) {
    if (!begin || !modal) return;
    CWnd* dialog = CWnd::FromHandle(modal);
    dialog->GetWindowText(seen.caption);
    dialog->GetClientRect(&seen.client);
    const auto place = [&](CWnd* child) {
      CRect r;
      child->GetWindowRect(&r);
      dialog->ScreenToClient(&r);
      return r;
    };
    for (CWnd* child = dialog->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT)) {
      const LONG style = ::GetWindowLong(child->m_hWnd, GWL_STYLE);
      if (child->GetDlgCtrlID() == IDOK) seen.ok = place(child);
      else if ((style & SS_TYPEMASK) == SS_ICON) {
        seen.icon = place(child);
        CStatic icon;
        icon.m_hWnd = child->m_hWnd;
        seen.iconShown = icon.GetIcon() != nullptr;
        icon.m_hWnd = nullptr;
      } else {
        seen.texts.push_back(place(child));
      }
    }
    ::PostMessage(modal, WM_COMMAND, IDOK, 0);
  };
  AfxAddModalListener(look, nullptr);
  CDialog about(27044);
  EXPECT_EQ(about.DoModal(), IDOK);
  AfxRemoveModalListener(look, nullptr);
  CDialog metrics(27044);
  ASSERT_TRUE(metrics.Create(27044));
  EXPECT_EQ(std::string(seen.caption), "About");
  EXPECT_EQ(seen.client.Size(), units(&metrics, CRect(0, 0, 222, 55)).Size());
  EXPECT_EQ(seen.ok, units(&metrics, CRect(183, 7, 215, 21)));
  EXPECT_EQ(seen.icon.TopLeft(), units(&metrics, CRect(7, 17, 27, 37)).TopLeft());
  EXPECT_TRUE(seen.iconShown) << "the mixer's icon";
  const std::vector<CRect> lines = {units(&metrics, CRect(40, 10, 159, 18)), units(&metrics, CRect(40, 25, 217, 33)),
                                    units(&metrics, CRect(40, 38, 125, 46))};
  EXPECT_EQ(seen.texts, lines);
  metrics.DestroyWindow();
}
