// Setup > Metronome in the program on the real engine module and a real song: OK's record taken
// by the song on its own port and kept by the application by port name, and a speaker button's
// note as it leaves the engine on the chosen loopback device.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "main/dialogs/settings/MetronomeDlg.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ComboBox.h"
#include "platform/media/midi/MidiDevices.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

struct Script {
  std::function<void(CMetronomeDlg&)> fn;
  int button = IDOK;
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<Script*>(self);
    auto* d = begin && modal ? dynamic_cast<CMetronomeDlg*>(CWnd::FromHandle(modal)) : nullptr;
    if (!d) return;
    ++s->shown;
    if (s->fn) s->fn(*d);
    d->PostMessage(WM_COMMAND, MAKEWPARAM(s->button, BN_CLICKED), 0);
  }
};

class MetronomeTest : public zep::shell::test::EngineShellTest {
 protected:
  int Run(CMainFrame* frame, Script& s) {
    AfxAddModalListener(&Script::OnModal, &s);
    frame->SendMessage(WM_COMMAND, 32798, 0);
    AfxRemoveModalListener(&Script::OnModal, &s);
    return s.shown;
  }
};

TEST_F(MetronomeTest, OkGivesTheSongItsPortAndTheApplicationKeepsItByName) {
  // The second loopback is the open output.
  App().WriteProfileString("MIDI Setup\\Out Driver", "0", "Loopback MIDI 2");
  App().WriteProfileInt("MIDI Setup", "Out", 1);
  App().StartEngine();
  CMainFrame* frame = NewSong();
  Script s;
  s.fn = [&](CMetronomeDlg& d) {
    auto* devices = static_cast<CComboBox*>(d.GetDlgItem(CMetronomeDlg::kDevice));
    ASSERT_GE(devices->SelectString(-1, "Loopback MIDI 2"), 0);
    d.SetDlgItemText(CMetronomeDlg::kChannel, "10");
    d.SetDlgItemText(CMetronomeDlg::kHiVelocity, "90");
  };
  ASSERT_EQ(Run(frame, s), 1);
  const ClickSettings& song = App().GetActiveSong()->Settings().click;
  EXPECT_EQ(song.hiVelocity, 90);
  EXPECT_EQ(song.channel, 9);
  EXPECT_EQ(App().GetActiveSong()->GetOutputPortMap()->Lookup(static_cast<WORD>(song.port))->m_data.name, "Loopback MIDI 2");
  EXPECT_EQ(App().Profile().metronomeDriver, "Loopback MIDI 2");
  EXPECT_EQ(App().Profile().metronomeChannel, 9);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

// Held, the high speaker sounds the typed note on the chosen port and channel; released, it
// ends it. Read back from what the second loopback device was sent.
TEST_F(MetronomeTest, TheSpeakerButtonsNoteLeavesTheEngineOnTheChosenPort) {
  App().WriteProfileString("MIDI Setup\\Out Driver", "0", "Loopback MIDI 2");
  App().WriteProfileInt("MIDI Setup", "Out", 1);
  App().StartEngine();
  CMainFrame* frame = NewSong();
  auto& devices = media::MidiDevices::Instance();
  const int second = devices.FirstLoopback() + 1;
  std::mutex lock;
  std::vector<std::vector<int>> heard;
  devices.SetLoopbackObserver([&](const media::MidiInput& in) {
    if (in.device != second) return;
    std::lock_guard<std::mutex> g(lock);
    heard.emplace_back(in.bytes, in.bytes + in.length);
  });
  Script s;
  s.button = IDCANCEL;
  s.fn = [&](CMetronomeDlg& d) {
    auto* ports = static_cast<CComboBox*>(d.GetDlgItem(CMetronomeDlg::kDevice));
    ASSERT_GE(ports->SelectString(-1, "Loopback MIDI 2"), 0);
    d.SetDlgItemText(CMetronomeDlg::kChannel, "10");
    d.SetDlgItemText(CMetronomeDlg::kHiNote, "22");
    d.SetDlgItemText(CMetronomeDlg::kHiVelocity, "100");
    CWnd* speaker = d.GetDlgItem(CMetronomeDlg::kHiPreview);
    speaker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    speaker->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
  };
  const int shown = Run(frame, s);
  devices.SetLoopbackObserver(nullptr);  // before any check can leave the test
  ASSERT_EQ(shown, 1);
  EXPECT_EQ(heard, (std::vector<std::vector<int>>{{0x99, 22, 100}, {0x89, 22, 100}}));
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

}  // namespace
