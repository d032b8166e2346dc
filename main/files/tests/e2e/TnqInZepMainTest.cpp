// A Tonaria song in ZepMain itself, end to end: the program, registered as scripts/run.sh does,
// runs on a private X server (xvfb-run) with a private JACK server on its dummy backend and the tree's
// MIDI recorder as the profile's MIDI output. File > Open takes a .tnq with one MIDI track and an
// embedded wave, Space plays it (the recorder hears its notes in order), File > Close and
// File > Exit end it: status 0, nothing reported on stderr by a sanitizer, the wave gone.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "main/files/tests/TnqBuilder.h"
#include "main/files/tests/WaveTestUtil.h"
#include "main/transport/tests/e2e/JackPeers.h"
#include "platform/media/asio/tests/JackServer.h"
#include "testing/MidiRecorder.h"
#include "testing/ToolCheck.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using songtest::RunCommand;

// xdotool's answer, as words.
std::vector<std::string> Xdotool(const std::string& args) {
  std::istringstream words(RunCommand("xdotool " + args + " 2>/dev/null"));
  std::vector<std::string> out;
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

// The first visible window whose title holds `name`, "" when none shows in time.
std::string WaitWindow(const std::string& name, std::chrono::milliseconds limit = 30s) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    const auto ids = Xdotool("search --onlyvisible --name '" + name + "'");
    if (!ids.empty()) return ids.front();
    std::this_thread::sleep_for(200ms);
  }
  return "";
}

// The titles of the visible windows, for the failure messages; the screen goes to the
// screenshot folder as an xwd dump when one is given.
std::string Windows() {
  if (const char* shots = std::getenv("ZEP_SHOT_DIR"))
    RunCommand(std::string("xwd -root -silent > '") + shots + "/tnq_in_zepmain.xwd' 2>/dev/null");
  std::string out;
  for (const std::string& id : Xdotool("search --onlyvisible --name .")) {
    out += "[" + RunCommand("xdotool getwindowname " + id + " 2>/dev/null") + "] ";
    if (const char* shots = std::getenv("ZEP_SHOT_DIR"))
      RunCommand("xwd -id " + id + " -silent > '" + shots + "/tnq_in_zepmain_" + id + ".xwd' 2>/dev/null");
  }
  return out;
}

void Keys(const std::string& window, const std::string& keys) {
  Xdotool("windowactivate --sync " + window);
  Xdotool("windowfocus --sync " + window);
  Xdotool("key --delay 200 " + keys);
}

// A second of a 1 kHz tone, 16-bit mono at 48 kHz.
tnqtest::Bytes Tone() {
  std::vector<int16_t> samples(48000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i % 48 < 24 ? 8000 : -8000);
  wavetest::Fmt fmt;
  fmt.rate = 48000;
  return wavetest::wave(fmt, wavetest::pcm16(samples));
}

// The conductor (4/4, 120 bpm), a MIDI track of three notes a quarter apart on the first port
// and an audio track whose block plays the embedded wave.
tnqtest::Bytes Song(const std::string& storedWave) {
  using tnqtest::Events;
  tnqtest::File f;
  f.blocks.push_back(Events().Meter(0, 4, 2).Tempo(0, 500000).b);
  f.blocks.push_back(Events().Note(0, 60, 100, 120).Note(480, 62, 101, 120).Note(480, 64, 102, 120).b);
  f.blocks.push_back(Events().Audio(0, storedWave).b);
  tnqtest::Track conductor, midi, audio;
  conductor.placements.push_back({1, 0, 4 * 1920, 0, "Conductor"});
  midi.name = "Lead";
  midi.port = 0;  // a port index: the first connected output port
  midi.placements.push_back({1, 0, 1920, 1, "Notes"});
  audio.type = 2;
  audio.name = "Hit";
  audio.placements.push_back({1, 0, 1920, 2, "Hit"});
  f.tracks = {conductor, midi, audio};
  f.waves = true;
  f.waveList = {{storedWave, Tone()}};
  return f.Build();
}

class TnqInZepMain : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zepmain = std::getenv("ZEP_ZEPMAIN");
    ASSERT_NE(zepmain, nullptr) << "ZEP_ZEPMAIN names the program";
    program = zepmain;
    bin = fs::path(program).parent_path().string();
    ZEP_REQUIRE_TOOL(media::test::JackServer::Installed() && zep::testing::HaveMidiRecorder() &&
                         zep::testing::HaveCommand("xdotool") && std::getenv("DISPLAY"),
                     "jackd (package jackd2), zepmidirec (built with the tree), xdotool and an X server (xvfb-run, package xvfb)");
    work = fs::temp_directory_path() / ("zep-tnq-e2e-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "reg");
    fs::permissions(work, fs::perms::owner_all);
    fs::create_directories(work / "waves");
    ASSERT_TRUE(server.Start(48000, 256));
    dump = transporte2e::Spawn(server.Name(), zep::testing::MidiRecorderCommand("zepdump", (work / "dump.txt").string()),
                               (work / "recorder.txt").string());
    ASSERT_TRUE(transporte2e::WaitForPort(server.Name(), "zepdump:input"));
  }
  void TearDown() override {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    transporte2e::End(dump);
    server.Stop();
    if (!work.empty()) fs::remove_all(work);
  }

  // The user's choices: audio through the JACK driver at the server's rate, MIDI out to the
  // monitor only, the wave folder a folder of the test's own.
  void WriteProfile() {
    std::ofstream reg(work / "reg" / "user.reg");
    const std::string key = "[HKEY_CURRENT_USER\\Software\\VELTRA\\MERLUNE";
    reg << "REGEDIT4\n\n"
        << key << "\\Audio Setup]\n\"I/O Mode\"=dword:00000000\n\"Sample Rate\"=dword:0000bb80\n\"Asio Device\"=\"JACK Audio Driver\"\n\n"
        << key << "\\MIDI Setup]\n\"Out\"=dword:00000001\n\n"
        << key << "\\MIDI Setup\\Out Driver]\n\"0\"=\"zepdump:input\"\n\n"
        << key << "\\RecPlay]\n\"Rec Folder\"=\"" << (work / "waves").string() << "\"\n\n";
  }
  // Every module of the program's folder registered, as scripts/run.sh registers them.
  void RegisterModules() {
    const std::string env = "ZEP_REGISTRY_DIR='" + (work / "reg").string() + "' ";
    for (const auto& entry : fs::directory_iterator(bin)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".so" || name.rfind("lib", 0) == 0) continue;
      int status = 0;
      RunCommand(env + "'" + bin + "/zepregsvr' -s '" + entry.path().string() + "' >/dev/null 2>&1", &status);
      // Test modules carry no registration entry points: code 3.
      EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3)) << name;
    }
    if (fs::exists(bin + "/EntryBank.so"))
      RunCommand(env + "'" + bin + "/zepregkey' 'Software\\Veltra\\DatabaseManager' '{9815CF9D-B24E-40E8-8450-9B63E8BF9C89}'");
  }
  // ZepMain in the private session, its stdout and stderr to a file.
  void Start() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("JACK_", 0) == 0 || v.rfind("ZEP_REGISTRY_DIR=", 0) == 0 || v.rfind("QT_QPA_PLATFORM=", 0) == 0 ||
          v.rfind("XDG_", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("XDG_RUNTIME_DIR=" + work.string());
    env.push_back("XDG_DATA_HOME=" + (work / "data").string());
    env.push_back("ZEP_REGISTRY_DIR=" + (work / "reg").string());
    env.push_back("JACK_DEFAULT_SERVER=" + server.Name());
    env.push_back("JACK_NO_START_SERVER=1");
    env.push_back("JACK_NO_AUDIO_RESERVATION=1");
    std::vector<char*> envp, argv = {program.data(), nullptr};
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    const std::string log = (work / "zepmain.log").string();
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&files);
  }
  // The program's status once it ended by itself, -1 when it did not end in time.
  int Ended(std::chrono::milliseconds limit) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(100ms);
    }
    return -1;
  }
  std::string Log() {
    std::ifstream f(work / "zepmain.log");
    return {std::istreambuf_iterator<char>(f), {}};
  }
  std::vector<std::vector<int>> NoteOnsHeard() {
    std::vector<std::vector<int>> out;
    for (const transporte2e::Dumped& m : transporte2e::ReadDump((work / "dump.txt").string()))
      if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) out.push_back(m.bytes);
    return out;
  }

  std::string program, bin;
  fs::path work;
  media::test::JackServer server;
  pid_t dump = 0, pid = 0;
};

TEST_F(TnqInZepMain, OpenedFromTheMenuItPlaysClosesAndTakesItsWaveAlong) {
  WriteProfile();
  RegisterModules();
  const fs::path song = work / "tune.tnq";
  {
    const tnqtest::Bytes bytes = Song("C:\\Songs\\hit.wav");
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ASSERT_NO_FATAL_FAILURE(Start());
  // A sanitized ZepMain on a loaded machine can take well over half a minute to show its first frame.
  const std::string first = WaitWindow("Song", 90s);
  ASSERT_FALSE(first.empty()) << "no frame came up\n" << Log();
  std::this_thread::sleep_for(1s);  // painted

  Keys(first, "alt+f o");
  const std::string dialog = WaitWindow("Open", 15s);
  ASSERT_FALSE(dialog.empty()) << "File > Open showed no dialog: " << Windows() << "\n" << Log();
  // The name is typed once the dialog has the keyboard; a loaded machine opens the song about as
  // slowly as it showed the first frame. While the dialog stays, its name field had not taken the
  // keys yet (the window had the focus, its field not): the name is typed again over what is there.
  std::string frame;
  for (int attempt = 0; attempt < 3 && frame.empty(); ++attempt) {
    for (auto end = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < end;) {
      const auto focus = Xdotool("getwindowfocus");
      if (!focus.empty() && focus.front() == dialog) break;
      Xdotool("windowfocus --sync " + dialog);
      std::this_thread::sleep_for(200ms);
    }
    std::this_thread::sleep_for(500ms);
    Xdotool("key ctrl+a");
    Xdotool("type --delay 20 '" + song.string() + "'");
    Xdotool("key Return");
    frame = WaitWindow("tune.tnq", 20s);
    if (frame.empty() && Xdotool("search --onlyvisible --name '^Open$'").empty()) {
      frame = WaitWindow("tune.tnq", 90s);  // the dialog took the name: the song is loading
      break;
    }
  }
  ASSERT_FALSE(frame.empty()) << "the song did not open: " << Windows() << "\n" << Log();
  const fs::path wave = work / "waves" / "hit.wav";
  EXPECT_TRUE(fs::exists(wave)) << "the embedded wave was not taken out";
  std::this_thread::sleep_for(1s);

  const size_t before = NoteOnsHeard().size();
  Keys(frame, "space");
  // The three notes lie within the song's first second; a busy machine only makes them later.
  for (auto end = std::chrono::steady_clock::now() + 20s;
       NoteOnsHeard().size() < before + 3 && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(100ms);
  Keys(frame, "space");
  std::this_thread::sleep_for(500ms);
  std::vector<std::vector<int>> heard = NoteOnsHeard();
  heard.erase(heard.begin(), heard.begin() + static_cast<long>(std::min(before, heard.size())));
  EXPECT_EQ(heard, (std::vector<std::vector<int>>{{0x90, 60, 100}, {0x90, 62, 101}, {0x90, 64, 102}}));

  Keys(frame, "alt+f c");
  for (int i = 0; i < 200 && fs::exists(wave); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(fs::exists(wave)) << "the wave stayed after the song closed";
  const std::string left = WaitWindow("Song", 10s);
  ASSERT_FALSE(left.empty()) << "no frame left after File > Close: " << Windows() << "\n" << Log();
  Keys(left, "alt+f x");
  const int status = Ended(30s);
  const std::string log = Log();
  EXPECT_EQ(status, 0) << log;
  EXPECT_EQ(log.find("Sanitizer"), std::string::npos) << log;
}

}  // namespace
