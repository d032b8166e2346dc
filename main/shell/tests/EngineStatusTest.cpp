// Engine status 1 and 3 in the program on the real engine (null driver) and a real song: audio
// switched off before the message, and the "Audio Device was changed." notice followed by Reset
// Audio, which makes the song's audio stream client again.
#include <gtest/gtest.h>

#include "main/files/ui/NoticeDialog.h"
#include "main/shell/tests/ShellFixture.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

struct NoticeAnswer {
  std::string text;
  int audioModeWhileShown = -1;
  bool iconShown = false;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* d = begin && modal ? dynamic_cast<CNoticeDialog*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    auto* a = static_cast<NoticeAnswer*>(self);
    CString t;
    d->GetDlgItemText(CNoticeDialog::kTextId, t);
    a->text = static_cast<LPCTSTR>(t);
    a->audioModeWhileShown = App().GetAudioMode();
    CWnd* icon = d->GetDlgItem(CNoticeDialog::kIconId);
    a->iconShown = icon && (icon->GetStyle() & WS_VISIBLE);
    d->PostMessage(WM_COMMAND, IDOK, 0);
  }
};

class EngineStatusTest : public zep::shell::test::EngineShellTest {};

TEST_F(EngineStatusTest, StatusOneSwitchesAudioOffBeforeItsMessage) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  ASSERT_EQ(App().GetAudioMode() & 1, 1);
  int modeAtMessage = -1;
  struct Probe {
    static int* Mode() {
      static int m;
      return &m;
    }
  };
  AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR caption, UINT type) {
    *Probe::Mode() = App().GetAudioMode();
    return MessageBoxes::Hook(text, caption, type);
  });
  frame->SendMessage(WM_ENGINE_STATUS, 1, 0x20);
  modeAtMessage = *Probe::Mode();
  AfxSetMessageBoxHook(&MessageBoxes::Hook);
  ASSERT_EQ(MessageBoxes::Shown().size(), 1u);
  EXPECT_EQ(modeAtMessage & 1, 0);
  EXPECT_EQ(App().GetAudioMode() & 1, 0);
}

TEST_F(EngineStatusTest, StatusThreeShowsTheNoticeThenResetsAudio) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  CBrevanoDoc* song = App().GetActiveSong();
  IUnknown* before = song->GetAudioStreamClient();
  ASSERT_NE(before, nullptr);
  NoticeAnswer answer;
  AfxAddModalListener(&NoticeAnswer::OnModal, &answer);
  frame->SendMessage(WM_ENGINE_STATUS, 3, 0);
  AfxRemoveModalListener(&NoticeAnswer::OnModal, &answer);
  EXPECT_EQ(answer.text, "Audio Device was changed.");
  EXPECT_TRUE(answer.iconShown) << "the exclamation icon";
  EXPECT_EQ(App().GetAudioMode() & 1, 1);
  EXPECT_NE(song->GetAudioStreamClient(), nullptr) << "made again";
  EXPECT_TRUE(MessageBoxes::Shown().empty());
  // Reset Audio's rule: enabled while audio is on and the song does not play.
  zep::shell::test::UpdateProbe probe;
  probe.m_nID = 33462;
  probe.DoUpdate(frame, FALSE);
  EXPECT_EQ(probe.enabled, 1);
}

}  // namespace
