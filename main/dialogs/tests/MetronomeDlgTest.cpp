// The metronome dialog against an engine core that logs the notes it is sent: the speaker
// buttons' notes on the chosen port and typed channel, the auto monitor, and what OK hands the
// song and the application.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "main/dialogs/settings/MetronomeDlg.h"
#include "main/dialogs/tests/SettingsAppStubs.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"

namespace {

// Runs the real metronome dialog modally, with a script in the user's place, and compares the
// notes, settings and message boxes that result. A test prepares the application object, then Run
// registers a listener that is told when the dialog opens, lets the script work the controls and
// posts the button that closes it. Notes end as text lines in the core, settings in the
// application's members and its profile map. Those live as long as the fixture, so tests that loop
// over rows reset what they compare before each run.
CWinApp theApp("ZepMetronomeDlgTest");
// Texts of the message boxes in the order shown. It is global because the hook is a lambda without
// captures.
std::vector<std::string> g_boxes;

class NoteCore : public zep::transport::testing::FakeEngineCore {
 public:
  std::vector<std::string> notes;
  STDMETHODIMP SendShortEvent(MidiEventRecord* r) override {
    char line[48];
    // The status byte is written in hex and the data in decimal: a note on for channel 10, note
    // 22, velocity 100 on device 5 reads "device 5: 99 22 100".
    std::snprintf(line, sizeof line, "device %d: %02X %d %d", r->device, r->status, r->data1, r->data2);
    notes.emplace_back(line);
    return S_OK;
  }
};

// Two open outputs: "Out A" on device 3, "Out B" on device 5.
class MetronomeApp final : public SettingsAppStubs {
 public:
  NoteCore core;
  CMidiPortMap outs;
  ClickSettings click, songClick;
  bool running = false;
  int songSwitch = 1;
  std::map<std::string, int> profile;

  // Sets the state the expected values are worked out from: stored channel 9 is the typed channel
  // 10, the high note is 22 at velocity 100, the low note 21 at 80, and the port is Out A.
  MetronomeApp() {
    click.channel = 9;
    click.hiNote = 22;
    click.hiVelocity = 100;
    click.loNote = 21;
    click.loVelocity = 80;
    click.flags = 3;
    for (auto [name, device] : {std::pair<const char*, int>{"Out A", 3}, {"Out B", 5}}) {
      MidiPortData d;
      d.name = name;
      d.device = static_cast<DWORD>(device);
      d.present = d.open = 1;
      keys.push_back(outs.AddPort(new CMidiPort(d)));
    }
    click.port = keys[0];
  }
  std::vector<int> keys;
  IEngineCore* GetEngineCore() override { return &core; }
  bool HasActiveSong() override { return true; }
  bool IsSongRunning() override { return running; }
  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &outs : SettingsAppStubs::GetMidiPortMap(false); }
  std::vector<OpenPort> GetOpenPortList(bool) override { return {{keys[0], 3, "Out A"}, {keys[1], 5, "Out B"}}; }
  ClickSettings GetMetronomeSettings() override { return click; }
  void SetMetronomeSettings(const ClickSettings& c) override { click = c; }
  int SongGetClickSwitch() override { return songSwitch; }
  BOOL SongSetMetronomeSettings(const ClickSettings& c) override { return songClick = c, TRUE; }
  // Values are kept under section and key joined by a slash, the form in which tests set and read
  // "Metronome/Auto Monitor".
  int GetProfileInt(const char* section, const char* key, int fallback) override {
    const auto it = profile.find(std::string(section) + "/" + key);
    return it == profile.end() ? fallback : it->second;
  }
  void WriteProfileInt(const char* section, const char* key, int value) override { profile[std::string(section) + "/" + key] = value; }
};

struct Script {
  std::function<void(CMetronomeDlg&)> fn;
  int button = IDCANCEL;
  static void OnModal(void* self, HWND modal, BOOL begin) {
    auto* s = static_cast<Script*>(self);
    auto* d = begin && modal ? dynamic_cast<CMetronomeDlg*>(CWnd::FromHandle(modal)) : nullptr;
    // The listener also hears of a modal window closing and of other windows; the cast lets only
    // an opening metronome dialog through.
    if (!d) return;
    if (s->fn) s->fn(*d);
    // Posted rather than sent, so the click is handled by the dialog's own message loop after the
    // script has finished.
    d->PostMessage(WM_COMMAND, MAKEWPARAM(s->button, BN_CLICKED), 0);
  }
};

class MetronomeDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_boxes.clear();
    AfxSetMessageBoxHook([](LPCTSTR text, LPCTSTR, UINT) {
      g_boxes.emplace_back(text);
      return IDOK;
    });
  }
  void TearDown() override { AfxSetMessageBoxHook(nullptr); }
  // Opens the dialog, runs fn in it and returns the button that closed it, Cancel by default. The
  // script object lives on this stack frame, so the listener has to be removed before returning.
  INT_PTR Run(std::function<void(CMetronomeDlg&)> fn, int button = IDCANCEL) {
    Script s{std::move(fn), button};
    AfxAddModalListener(&Script::OnModal, &s);
    const INT_PTR result = RunMetronomeDlg(&app, nullptr);
    AfxRemoveModalListener(&Script::OnModal, &s);
    return result;
  }
  static void Choose(CMetronomeDlg& d, const char* port) {
    static_cast<CComboBox*>(d.GetDlgItem(CMetronomeDlg::kDevice))->SelectString(-1, port);
  }
  // A press on a speaker button and a release with the mouse far off it.
  static void PressAndRelease(CMetronomeDlg& d, UINT button) {
    CWnd* b = d.GetDlgItem(static_cast<int>(button));
    b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    // The point (400, 300) lies outside the button, which must end its note all the same.
    b->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
  }
  MetronomeApp app;
};

TEST_F(MetronomeDlgTest, SpeakerButtonsSoundTheirNoteOnTheChosenPortAndTypedChannel) {
  struct Row {
    const char* port;
    const char* channel;
    UINT button;
    std::vector<std::string> notes;
  };
  // The typed channel counts from 1 and the status byte from 0: 10 gives 99 for the press and 89
  // for the release. For a number out of range the release uses the nearest channel, so 20 becomes
  // 16 (8F) and 0 becomes 1 (80). With the port "---" nothing is sent.
  const Row rows[] = {
      {"Out B", "10", CMetronomeDlg::kHiPreview, {"device 5: 99 22 100", "device 5: 89 22 100"}},
      {"Out A", "10", CMetronomeDlg::kLoPreview, {"device 3: 99 21 80", "device 3: 89 21 80"}},
      // Outside 1 to 16 the press sounds nothing (the channel does not validate); the release
      // still ends the note, on the channel the typed number comes nearest.
      {"Out A", "20", CMetronomeDlg::kLoPreview, {"device 3: 8F 21 80"}},
      {"Out A", "0", CMetronomeDlg::kHiPreview, {"device 3: 80 22 100"}},
      {"---", "10", CMetronomeDlg::kHiPreview, {}},
  };
  for (const Row& r : rows) {
    app.core.notes.clear();
    Run([&](CMetronomeDlg& d) {
      Choose(d, r.port);
      d.SetDlgItemText(CMetronomeDlg::kChannel, r.channel);
      PressAndRelease(d, r.button);
    });
    EXPECT_EQ(app.core.notes, r.notes) << r.port << " channel " << r.channel;
  }
}

TEST_F(MetronomeDlgTest, AutoMonitorEndsTheSoundingNoteBeforeTheNext) {
  for (int monitor : {1, 0}) {
    app.core.notes.clear();
    // Has to be set before Run, since the dialog takes the choice from the profile.
    app.profile["Metronome/Auto Monitor"] = monitor;
    Run([&](CMetronomeDlg& d) {
      for (int i = 0; i < 2; ++i) {
        NMUPDOWN nm{};
        // Imitates the notification an up-down control sends its parent. Two steps of 1 from note
        // 22 sound 23 and then 24, each ended by a note off with velocity 0, where the speaker
        // buttons' note off repeats the note's velocity.
        nm.hdr = {d.GetDlgItem(CMetronomeDlg::kHiNoteSpin)->m_hWnd, CMetronomeDlg::kHiNoteSpin, UDN_DELTAPOS};
        nm.iDelta = 1;
        d.SendMessage(WM_NOTIFY, CMetronomeDlg::kHiNoteSpin, reinterpret_cast<LPARAM>(&nm));
      }
    });
    const std::vector<std::string> expected =
        monitor ? std::vector<std::string>{"device 3: 99 23 100", "device 3: 89 23 0", "device 3: 99 24 100", "device 3: 89 24 0"}
                : std::vector<std::string>{};
    EXPECT_EQ(app.core.notes, expected) << "auto monitor " << monitor;
  }
}

TEST_F(MetronomeDlgTest, OkHandsTheRecordToTheSongAndTheApplication) {
  app.profile["Metronome/Auto Monitor"] = 1;
  ASSERT_EQ(Run([&](CMetronomeDlg& d) {
    Choose(d, "---");
    d.SetDlgItemText(CMetronomeDlg::kChannel, "16");
    d.SetDlgItemText(CMetronomeDlg::kLoVelocity, "127");
    d.CheckDlgButton(CMetronomeDlg::kAudioClick, 1);
    d.SetDlgItemText(CMetronomeDlg::kLevel, "64");
    d.CheckDlgButton(CMetronomeDlg::kWhilePlaying, 0);
    d.CheckDlgButton(CMetronomeDlg::kAutoMonitor, 0);
  }, IDOK), IDOK) << (g_boxes.empty() ? "" : g_boxes[0]);
  // Choosing "---" is stored as port -1.
  EXPECT_EQ(app.songClick.port, -1);
  EXPECT_EQ(app.songClick.on, 1) << "the song's own switch";
  EXPECT_EQ(app.songClick.channel, 15);
  EXPECT_EQ(app.songClick.loVelocity, 127);
  EXPECT_EQ(app.songClick.audioClick, 1);
  EXPECT_EQ(app.songClick.audioLevel, 64);
  // The flags began as 3; unticking kWhilePlaying clears the lowest bit and leaves the other,
  // hence 2.
  EXPECT_EQ(app.songClick.flags, 2);
  EXPECT_EQ(app.click.port, -1);
  EXPECT_EQ(app.profile["Metronome/Auto Monitor"], 0);
}

TEST_F(MetronomeDlgTest, OkThatCannotApply) {
  struct Row {
    const char* name;
    bool running;
    const char* velocity;
    const char* box;
  };
  // Each row has one obstacle only: the first a valid velocity while the song runs, the second a
  // stopped song with a velocity below the range.
  const Row rows[] = {{"the song plays", true, "100", "Unable to execute during record or playback."},
                      {"velocity 0", false, "0", "Please enter an integer between 1 and 127."}};
  for (const Row& r : rows) {
    g_boxes.clear();
    app.running = r.running;
    app.songClick = ClickSettings();
    // OK pressed, then Cancel once it stayed open.
    EXPECT_EQ(Run([&](CMetronomeDlg& d) {
      d.SetDlgItemText(CMetronomeDlg::kHiVelocity, r.velocity);
      // Sent, so OK is handled and refused within the script. The Cancel that Run posts then
      // closes the dialog, and IDCANCEL as the result shows that OK left it open.
      d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }), IDCANCEL) << r.name;
    EXPECT_EQ(g_boxes, std::vector<std::string>{r.box}) << r.name;
    EXPECT_EQ(app.click.port, app.keys[0]) << r.name;
  }
}

TEST_F(MetronomeDlgTest, CancelKeepsTheAutoMonitorChoice) {
  app.profile["Metronome/Auto Monitor"] = 1;
  bool shown = false;
  Run([&](CMetronomeDlg& d) {
    shown = d.IsDlgButtonChecked(CMetronomeDlg::kAutoMonitor);
    d.CheckDlgButton(CMetronomeDlg::kAutoMonitor, 0);
  });
  EXPECT_TRUE(shown);
  // The script changed the box from ticked to unticked and the run ended with Cancel, so the 0
  // shows that this choice is written without OK.
  EXPECT_EQ(app.profile["Metronome/Auto Monitor"], 0);
}

}  // namespace
