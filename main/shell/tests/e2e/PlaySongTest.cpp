// The program's engine and devices end to end: a private JACK server on its dummy backend and
// JACK's MIDI monitor as the user's synthesizer. The application brings the engine up with the
// JACK audio driver and the monitor as its MIDI output, opens a MIDI file made by csvmidi, and
// Space plays it: the monitor hears the file's notes in their order.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "engine/tests/TestHost.h"
#include "interfaces/EngineCore.h"
#include "main/shell/tests/ShellFixture.h"
#include "main/transport/tests/e2e/JackPeers.h"
#include "platform/media/asio/tests/JackServer.h"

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
    if (!media::test::JackServer::Installed() || !zep::testing::HaveCommand("jack_midi_dump") ||
        !zep::testing::HaveCommand("csvmidi"))
      return;
    dir = "/tmp/zep-shell-e2e-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    server = new media::test::JackServer;
    if (!server->Start(48000, 256)) return;
    dump = transporte2e::Spawn(server->Name(), {"stdbuf", "-oL", "jack_midi_dump", "-a", "zepdump"}, dir + "/dump.txt");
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
    ZEP_REQUIRE_TOOL(ready, "jackd (package jackd2), jack_midi_dump (package jackd2) and csvmidi (package midicsv)");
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
