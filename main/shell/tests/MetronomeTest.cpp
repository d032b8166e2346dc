// Setup > Metronome in the program on the real engine module and a real song: OK's record taken
// by the song on its own port and kept by the application by port name.
#include <gtest/gtest.h>

#include <functional>

#include "main/dialogs/settings/MetronomeDlg.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ComboBox.h"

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

}  // namespace
