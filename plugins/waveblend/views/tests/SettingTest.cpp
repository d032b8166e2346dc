// The Audio Mixer Setting dialog run modally: what it takes back on OK, the channel counts it
// refuses (the dialog stays open), the stereo-pair radios, and the channel field disabled but
// still exchanged; and the count OK makes of a typed one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Button.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/views/MixerSettingDlg.h"

using namespace zep::mixview;

namespace {

CWinApp theApp("ZepWaveBlendSettingTest");

struct DialogRun {
  std::string channels;  // typed into the channel field (empty: left as shown)
  std::vector<std::string> messages;
  BOOL pairAsk = FALSE, channelsEnabled = TRUE;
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

TEST(MixerSetting, OkMakesACountEvenAndKeepsItWithinTheLimits) {
  const std::pair<int, int> cases[] = {{7, 8}, {8, 8}, {1, 2}, {-3, 2}, {127, 128}, {200, 128}};
  for (const auto& [typed, made] : cases) EXPECT_EQ(FitChannelCount(typed, 128), made) << typed;
}

}  // namespace
