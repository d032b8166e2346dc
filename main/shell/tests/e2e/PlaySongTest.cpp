// The program's engine and devices end to end: a private JACK server on its dummy backend and
// the tree's MIDI recorder as the user's synthesizer. The application brings the engine up with the
// JACK audio driver and the recorder as its MIDI output, opens a MIDI file made by csvmidi, and
// Space plays it: the recorder hears the file's notes in their order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "engine/tests/TestHost.h"
#include "interfaces/EngineCore.h"
#include "main/dialogs/midi/RemoteDlg.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/transport/tests/e2e/JackPeers.h"
#include "platform/media/asio/tests/JackServer.h"
#include "platform/media/midi/MidiDevices.h"
#include "testing/MidiRecorder.h"

namespace {
using namespace std::chrono_literals;
using zep::shell::test::App;
using zep::shell::test::MessageBoxes;
using zep::shell::test::ShellTest;

constexpr UINT ID_PLAY_STOP = 50012;  // Space

// Three notes a quarter apart at 120 beats a minute, then the end of the track.
constexpr const char* kTune =
    "0, 0, Header, 1, 2, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Lead\"\n"
    "2, 0, Note_on_c, 0, 60, 100\n2, 240, Note_off_c, 0, 60, 0\n"
    "2, 480, Note_on_c, 0, 62, 101\n2, 720, Note_off_c, 0, 62, 0\n"
    "2, 960, Note_on_c, 0, 64, 102\n2, 1200, Note_off_c, 0, 64, 0\n"
    "2, 1200, End_track\n0, 0, End_of_file\n";

class PlaySongTest : public ShellTest {
 protected:
  static void SetUpTestSuite() {
    if (!media::test::JackServer::Installed() || !zep::testing::HaveMidiRecorder() ||
        !zep::testing::HaveCommand("csvmidi"))
      return;
    dir = "/tmp/zep-shell-e2e-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    server = new media::test::JackServer;
    if (!server->Start(48000, 256)) return;
    dump = transporte2e::Spawn(server->Name(), zep::testing::MidiRecorderCommand("zepdump", dir + "/dump.txt"),
                               dir + "/recorder.txt");
    ready = transporte2e::WaitForPort(server->Name(), "zepdump:input");
  }
  static void TearDownTestSuite() {
    transporte2e::End(dump);
    delete server;
    server = nullptr;
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  void SetUp() override {
    ShellTest::SetUp();
    ZEP_REQUIRE_TOOL(ready, "jackd (package jackd2), zepmidirec (built with the tree) and csvmidi (package midicsv)");
    ASSERT_EQ(engine::test::RegisterModule("EngineHub.so"), S_OK);
    ASSERT_EQ(engine::test::RegisterModule("zepasio.so"), S_OK);
  }
  void TearDown() override {
    CloseAllSongs();
    App().StopEngine();
    ShellTest::TearDown();
  }
  static std::vector<std::vector<int>> NoteOnsHeard() {
    std::vector<std::vector<int>> out;
    for (const transporte2e::Dumped& m : transporte2e::ReadDump(dir + "/dump.txt"))
      if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) out.push_back(m.bytes);
    return out;
  }
  // Runs the window loop for a while, as the program does between key presses; with `done`, only
  // until it holds.
  static void RunFor(std::chrono::milliseconds length, const std::function<bool()>& done = {}) {
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end && !(done && done())) {
      AfxPumpPending();
      std::this_thread::sleep_for(10ms);
    }
  }

  static inline std::string dir;
  static inline media::test::JackServer* server = nullptr;
  static inline pid_t dump = 0;
  static inline bool ready = false;
};

TEST_F(PlaySongTest, AnOpenedMidiFilePlaysToTheChosenOutputOnSpace) {
  // The user's choice: audio through the JACK driver, MIDI to the monitor only.
  App().WriteProfileInt("Audio Setup", "I/O Mode", 0);
  App().WriteProfileString("Audio Setup", "Asio Device", "JACK Audio Driver");
  App().WriteProfileInt("MIDI Setup", "Out", 1);
  App().WriteProfileString("MIDI Setup\\Out Driver", "0", "zepdump:input");
  App().StartEngine();
  ASSERT_NE(App().GetEngineCore(), nullptr);
  EXPECT_EQ(App().GetAudioSetup().asioDevice, "JACK Audio Driver");
  EXPECT_GT(App().GetAudioPortMap(1)->GetCount(), 0);
  std::vector<std::string> open;
  for (const auto& [number, port] : App().GetMidiPortMap(true)->Ports())
    if (port->m_data.open) open.push_back(port->m_data.name);
  ASSERT_EQ(open, (std::vector<std::string>{"zepdump:input"}));
  EXPECT_TRUE(MessageBoxes::Shown().empty());

  const std::string song = MakeMidi("tune.mid", kTune);
  ASSERT_FALSE(song.empty());
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(song.c_str(), &doc), 0);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(App().GetActiveSong(), &doc->Song());
  ASSERT_EQ(doc->Song().GetEngine(), App().GetEngineCore());
  auto* frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  const size_t before = NoteOnsHeard().size();
  frame->SendMessage(WM_COMMAND, ID_PLAY_STOP, 0);
  // The tune lasts 1.25 s; a busy machine only makes its notes later.
  RunFor(20s, [&] { return NoteOnsHeard().size() >= before + 3; });
  frame->SendMessage(WM_COMMAND, ID_PLAY_STOP, 0);
  RunFor(300ms);
  std::vector<std::vector<int>> heard = NoteOnsHeard();
  heard.erase(heard.begin(), heard.begin() + static_cast<long>(before));
  EXPECT_EQ(heard, (std::vector<std::vector<int>>{{0x90, 60, 100}, {0x90, 62, 101}, {0x90, 64, 102}}));
}

// The remote surface's K4D set-up takes four ports each way at most. Five JACK ports of another
// client and the two loopbacks are open both ways; choosing more than four inputs or outputs
// brings "Up to 4 Devices can be selected." and keeps the dialog open with the choice as made,
// while the stored set-up and mode stay as they were; four each way are taken.
TEST_F(PlaySongTest, TheRemoteSurfaceTakesAtMostFourPortsEachWay) {
  jack_client_t* peer = jack_client_open("zepk4d", JackNoStartServer, nullptr);
  ASSERT_NE(peer, nullptr);
  std::vector<std::string> ins, outs;  // the program's inputs and outputs
  for (int k = 1; k <= 5; ++k) {
    const std::string n = std::to_string(k);
    ASSERT_NE(jack_port_register(peer, ("to_zep_" + n).c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0), nullptr);
    ASSERT_NE(jack_port_register(peer, ("from_zep_" + n).c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0), nullptr);
    ins.push_back("zepk4d:to_zep_" + n);
    outs.push_back("zepk4d:from_zep_" + n);
  }
  ASSERT_EQ(jack_activate(peer), 0);
  for (auto* names : {&ins, &outs})
    for (const char* loop : {"Loopback MIDI 1", "Loopback MIDI 2"}) names->push_back(loop);
  for (auto [direction, names] : {std::pair<const char*, std::vector<std::string>*>{"In", &ins}, {"Out", &outs}}) {
    App().WriteProfileInt("MIDI Setup", direction, static_cast<int>(names->size()));
    const std::string section = std::string("MIDI Setup\\") + direction + " Driver";
    for (size_t i = 0; i < names->size(); ++i)
      App().WriteProfileString(section.c_str(), std::to_string(i).c_str(), (*names)[i].c_str());
  }
  App().WriteProfileString("Audio Setup", "Asio Device", "Null Audio Driver");
  App().StartEngine();
  App().LoadRemoteSetups();
  for (bool output : {false, true}) {
    int open = 0;
    for (const auto& [number, port] : App().GetMidiPortMap(output)->Ports()) open += port->m_data.open != 0;
    ASSERT_EQ(open, 7) << (output ? "outputs" : "inputs");
  }
  CMainFrame* frame = NewSong();
  ASSERT_NE(frame, nullptr);
  using Dialog = CRemoteDlg;
  auto lists = [](Dialog& d) {
    return std::pair{static_cast<CListBox*>(d.GetDlgItem(Dialog::kK4DInputs)), static_cast<CListBox*>(d.GetDlgItem(Dialog::kK4DOutputs))};
  };
  auto choose = [](CListBox* list, int count) {
    for (int i = 0; i < list->GetCount(); ++i) list->SetSel(i, i < count);
  };
  auto chooseK4D = [](Dialog& d) {
    auto* mode = static_cast<CComboBox*>(d.GetDlgItem(Dialog::kMode));
    mode->SetCurSel(2);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(Dialog::kMode, CBN_SELCHANGE), reinterpret_cast<LPARAM>(mode->m_hWnd));
  };
  // A first set-up of two ports each way, to be kept by the refused choices below.
  zep::shell::test::DialogScript<Dialog>::Run(frame, 32801, [&](Dialog& d) {
    chooseK4D(d);
    auto [in, out] = lists(d);
    EXPECT_EQ(in->GetCount(), 7);
    EXPECT_EQ(out->GetCount(), 7);
    choose(in, 2);
    choose(out, 2);
    zep::shell::test::ClickButton(d, IDOK);
  });
  ASSERT_TRUE(MessageBoxes::Shown().empty());
  RemoteSetup first;
  ASSERT_TRUE(App().GetRemoteSetup(&first, 2));
  ASSERT_EQ(first.length, 56);
  const std::vector<BYTE> kept(first.data, first.data + first.length);
  ASSERT_EQ(App().Profile().remoteMode, 2);

  struct Case {
    int inputs, outputs;
    bool taken;
  };
  const Case cases[] = {{5, 5, false}, {5, 4, false}, {4, 5, false}, {7, 7, false}, {4, 4, true}};
  zep::shell::test::DialogScript<Dialog>::Run(frame, 32801, [&](Dialog& d) {
    auto [in, out] = lists(d);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
      MessageBoxes::Shown().clear();
      choose(in, c.inputs);
      choose(out, c.outputs);
      zep::shell::test::ClickButton(d, IDOK);
      if (c.taken) {
        EXPECT_TRUE(MessageBoxes::Shown().empty());
        continue;
      }
      EXPECT_EQ(MessageBoxes::Shown(), std::vector<std::string>{"Up to 4 Devices can be selected."});
      EXPECT_TRUE(d.IsWindowVisible()) << "the dialog stays open";
      EXPECT_EQ(in->GetSelCount(), c.inputs);
      EXPECT_EQ(out->GetSelCount(), c.outputs);
      RemoteSetup now;
      ASSERT_TRUE(App().GetRemoteSetup(&now, 2));
      EXPECT_EQ(std::vector<BYTE>(now.data, now.data + now.length), kept);
      EXPECT_EQ(App().Profile().remoteMode, 2);
    }
  });
  // Four each way, in list order: the JACK ports come before the loopbacks.
  for (int i = 0; i < 4; ++i) {
    const std::string key = std::to_string(i);
    EXPECT_EQ(App().GetProfileString("Remote\\K4D", ("In Driver" + key).c_str(), "").str(), ins[static_cast<size_t>(i)]);
    EXPECT_EQ(App().GetProfileString("Remote\\K4D", ("Out Driver" + key).c_str(), "").str(), outs[static_cast<size_t>(i)]);
  }
  RemoteSetup last;
  ASSERT_TRUE(App().GetRemoteSetup(&last, 2));
  int fourth = -1;
  std::memcpy(&fourth, last.data + 12, sizeof fourth);
  EXPECT_NE(fourth, -1);
  CloseAllSongs();
  App().StopEngine();
  jack_client_close(peer);
  // Listed again with every device closed, so that the suite's next test does not find the
  // peer's ports among the devices.
  for (bool output : {true, false}) media::MidiDevices::Instance().Refresh(output);
}

// Last of the suite: it ends the server.
TEST_F(PlaySongTest, WithTheServerGoneTheUserIsToldAndTheProgramGoesOn) {
  server->Kill();
  App().WriteProfileInt("Audio Setup", "I/O Mode", 0);
  App().WriteProfileString("Audio Setup", "Asio Device", "JACK Audio Driver");
  App().WriteProfileInt("MIDI Setup", "Out", 1);
  App().WriteProfileString("MIDI Setup\\Out Driver", "0", "zepdump:input");
  App().StartEngine();
  ASSERT_NE(App().GetEngineCore(), nullptr);
  // Another driver carries the audio.
  EXPECT_NE(App().GetAudioSetup().asioDevice, "JACK Audio Driver");
  EXPECT_GT(App().GetAudioPortMap(1)->GetCount(), 0);
  // The monitor's port is either no longer offered or reported as failing to open.
  bool listed = false;
  for (const auto& [number, port] : App().GetMidiPortMap(true)->Ports())
    if (port->m_data.name == "zepdump:input") {
      listed = true;
      EXPECT_EQ(port->m_data.open, 0u);
    }
  if (listed) {
    EXPECT_EQ(MessageBoxes::Shown(), (std::vector<std::string>{"Failed to Open zepdump:input"}));
  } else {
    EXPECT_TRUE(MessageBoxes::Shown().empty());
  }
  // A song still opens and plays to what is there.
  const std::string song = MakeMidi("tune.mid", kTune);
  CSongDocument* doc = nullptr;
  ASSERT_EQ(App().OpenSong(song.c_str(), &doc), 0);
  auto* frame = dynamic_cast<CMainFrame*>(App().m_pMainWnd);
  ASSERT_NE(frame, nullptr);
  frame->SendMessage(WM_COMMAND, ID_PLAY_STOP, 0);
  RunFor(300ms);
  frame->SendMessage(WM_COMMAND, ID_PLAY_STOP, 0);
  RunFor(100ms);
}

}  // namespace
