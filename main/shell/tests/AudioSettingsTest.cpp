// The audio sheet opened by Setup > Audio Device and Other Audio Settings in the program on the
// real engine module and a real song: the song's audio client let go while the sheet is open and
// made again after it, audio left on, the rate the song and the program take, the driver kinds
// of the engine's own devices, latency correction reaching the song, and the others page.
#include <gtest/gtest.h>

#include <functional>

#include "main/dialogs/settings/AudioPropSheet.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ComboBox.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;

struct SheetScript {
  std::function<void(CAudioPropSheet&)> script;
  int button = IDOK;
  int shown = 0;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<SheetScript*>(self);
    auto* sheet = begin && modal ? dynamic_cast<CAudioPropSheet*>(CWnd::FromHandle(modal)) : nullptr;
    if (!sheet) return;
    ++s->shown;
    if (s->script) s->script(*sheet);
    sheet->PostMessage(WM_COMMAND, MAKEWPARAM(s->button, BN_CLICKED), 0);
  }
};

class AudioSettingsTest : public zep::shell::test::EngineShellTest {
 protected:
  int Run(CMainFrame* frame, UINT command, SheetScript& s) {
    AfxAddModalListener(&SheetScript::OnModal, &s);
    frame->SendMessage(WM_COMMAND, command, 0);
    AfxRemoveModalListener(&SheetScript::OnModal, &s);
    return s.shown;
  }
  static std::string Chosen(CWnd* page, UINT id) {
    auto* c = static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
    CString t;
    if (c && c->GetCurSel() >= 0) c->GetLBText(c->GetCurSel(), t);
    return static_cast<LPCTSTR>(t);
  }
  static void Choose(CWnd* page, UINT id, const char* text) {
    auto* c = static_cast<CComboBox*>(page->GetDlgItem(static_cast<int>(id)));
    ASSERT_GE(c->SelectString(-1, text), 0) << text;
    page->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(c->m_hWnd));
  }
};

TEST_F(AudioSettingsTest, OkWithAudioOnLeavesAudioOnWithTheNewRate) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  CBrevanoDoc* song = App().GetActiveSong();
  ASSERT_EQ(App().GetAudioMode() & 1, 1);
  ASSERT_NE(song->GetAudioStreamClient(), nullptr);
  bool clientWhileOpen = true;
  std::string driver;
  SheetScript s;
  s.script = [&](CAudioPropSheet& sheet) {
    clientWhileOpen = song->GetAudioStreamClient() != nullptr;
    driver = Chosen(&sheet.m_device, CAudioDevPropPage::kAsioList);
    Choose(&sheet.m_device, CAudioDevPropPage::kRate, "48.000 kHz");
  };
  ASSERT_EQ(Run(frame, 32795, s), 1);
  EXPECT_FALSE(clientWhileOpen) << "the devices are free while the sheet is open";
  EXPECT_EQ(driver, "Null Audio Driver");
  EXPECT_EQ(App().GetAudioMode() & 1, 1);
  EXPECT_NE(song->GetAudioStreamClient(), nullptr);
  EXPECT_EQ(song->GetSampleRate(), 48000u);
  EXPECT_EQ(App().Profile().sampleRate, 48000);
  EXPECT_EQ(App().GetAudioSetup().asioDevice, "Null Audio Driver");
  EXPECT_GT(App().GetAudioPortMap(1)->Ports().size(), 0u);
  EXPECT_TRUE(MessageBoxes::Shown().empty());
}

TEST_F(AudioSettingsTest, CancelGivesTheSongItsClientBackAndKeepsTheRate) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  CBrevanoDoc* song = App().GetActiveSong();
  const DWORD rate = song->GetSampleRate();
  SheetScript s;
  s.button = IDCANCEL;
  s.script = [&](CAudioPropSheet& sheet) { Choose(&sheet.m_device, CAudioDevPropPage::kRate, "48.000 kHz"); };
  ASSERT_EQ(Run(frame, 32795, s), 1);
  EXPECT_NE(song->GetAudioStreamClient(), nullptr);
  EXPECT_EQ(song->GetSampleRate(), rate);
  EXPECT_EQ(App().GetAudioMode() & 1, 1);
}

// Both pages of the audio sheet open on a stopped song: the playing song is stopped first.
TEST_F(AudioSettingsTest, TheSheetOpensOnAStoppedSong) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  CBrevanoDoc* song = App().GetActiveSong();
  for (UINT command : {32795u, 32796u}) {
    SCOPED_TRACE(command);
    song->SetTransportMode(MPTRANSPORT_PLAY);
    for (int i = 0; i < 200 && !(song->GetTransportFlags() & MPTRANSPORT_PLAY); ++i) Sleep(10);
    ASSERT_TRUE(song->GetTransportFlags() & MPTRANSPORT_PLAY);
    DWORD flagsWhileOpen = ~0u;
    SheetScript s;
    s.button = IDCANCEL;
    s.script = [&](CAudioPropSheet&) { flagsWhileOpen = song->GetTransportFlags(); };
    ASSERT_EQ(Run(frame, command, s), 1);
    EXPECT_EQ(flagsWhileOpen & (MPTRANSPORT_PLAY | MPTRANSPORT_RECORD), 0u);
  }
}

// The engine's own wave and kernel-streaming devices chosen on the page and applied.
TEST_F(AudioSettingsTest, TheEnginesOtherDriverKinds) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  for (UINT radio : {CAudioDevPropPage::kMme, CAudioDevPropPage::kWdm}) {
    SCOPED_TRACE(radio);
    std::string rate, latency;
    SheetScript s;
    s.script = [&](CAudioPropSheet& sheet) {
      sheet.m_device.SendMessage(WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED), 0);
      rate = Chosen(&sheet.m_device, CAudioDevPropPage::kRate);
      CString t;
      sheet.m_device.GetDlgItemText(radio == CAudioDevPropPage::kMme ? CAudioDevPropPage::kMmeLatency : CAudioDevPropPage::kWdmLatency, t);
      latency = static_cast<LPCTSTR>(t);
    };
    ASSERT_EQ(Run(frame, 32795, s), 1);
    EXPECT_FALSE(rate.empty());
    EXPECT_NE(latency.find(" msec"), std::string::npos) << latency;
    EXPECT_EQ(App().GetAudioSetup().ioMode, radio == CAudioDevPropPage::kMme ? 1 : 2);
    EXPECT_TRUE(MessageBoxes::Shown().empty());
    EXPECT_NE(App().GetActiveSong()->GetAudioStreamClient(), nullptr);
  }
}

// The latency correction box is the song's and the program's latency adjustment: each OK hands
// the song the box's state, which playback starts use, and the profile keeps it.
TEST_F(AudioSettingsTest, LatencyCorrectionReachesTheSong) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  CBrevanoDoc* song = App().GetActiveSong();
  for (int on : {0, 1, 0}) {
    SCOPED_TRACE(on);
    SheetScript s;
    s.script = [&](CAudioPropSheet& sheet) { sheet.m_device.CheckDlgButton(CAudioDevPropPage::kVstLatency, on); };
    ASSERT_EQ(Run(frame, 32795, s), 1);
    EXPECT_EQ(song->Settings().latencyAdjust, on);
    EXPECT_EQ(App().Profile().adjustLatencyMode, on);
    EXPECT_TRUE(MessageBoxes::Shown().empty());
  }
}

// A new song starts with the program's latency adjustment, on by default.
TEST_F(AudioSettingsTest, ANewSongTakesTheProgramsLatencyAdjustment) {
  App().StartEngine();
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    App().Profile().adjustLatencyMode = mode;
    NewSong();
    EXPECT_EQ(App().GetActiveSong()->Settings().latencyAdjust, mode);
  }
}

TEST_F(AudioSettingsTest, OtherAudioSettingsOpenOnTheOthersPage) {
  App().StartEngine();
  CMainFrame* frame = NewSong();
  int page = -1;
  SheetScript s;
  s.script = [&](CAudioPropSheet& sheet) {
    page = sheet.GetActiveIndex();
    sheet.m_others.SetDlgItemText(CMixerSelectPropPage::kFolder, "/usr/lib/lxvst");
  };
  ASSERT_EQ(Run(frame, 32796, s), 1);
  EXPECT_EQ(page, CAudioPropSheet::kOthers);
  EXPECT_EQ(App().Profile().vstFolder, "/usr/lib/lxvst");
  EXPECT_EQ(MessageBoxes::Shown().size(), 1u) << "the folder takes effect after a restart";
}

}  // namespace
