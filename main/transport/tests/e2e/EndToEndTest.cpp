// The transport end to end: a private JACK server on its dummy backend, the tree's MIDI recorder and
// a synthesizer as peers, the real engine core sending to them through the JACK MIDI devices.
// A standard MIDI file plays to the recorder with every note on time; a locate chases the last
// values; a loop plays its passes without a seam; the synthesizer's output, recorded to WAVE,
// holds the notes where they were played and falls silent after the stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/CoreMain.h"
#include "main/files/SongFile.h"
#include "main/files/tests/SongBuilder.h"
#include "main/song/PortMap.h"
#include "main/transport/DocTransport.h"
#include "main/transport/FrameLink.h"
#include "main/transport/tests/e2e/DropBuffers.h"
#include "main/transport/tests/e2e/JackPeers.h"
#include "platform/com/Com.h"
#include "platform/media/asio/tests/JackServer.h"
#include "platform/media/asio/tests/XrunWindow.h"
#include "platform/media/midi/MidiDevices.h"
#include "testing/MidiRecorder.h"
#include "testing/ToolCheck.h"

namespace {

using namespace songtest;
using namespace transporte2e;
using namespace std::chrono_literals;

constexpr int kRate = 48000;
constexpr int kPeriod = 256;
constexpr const char* kSong = "/usr/share/games/openttd/baseset/openmsx/midnight_snow_run.mid";
constexpr const char* kFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
// How far a message may sit from its time at the monitor: the dummy backend's cycles come from
// a timer of its own and wander by tens of milliseconds on a loaded machine (the benchmark
// measures the lateness itself). Notes of the songs here are 150 ms and more apart.
constexpr double kSlackMs = 100;

// A note message of the song as midicsv reads the file, with its time in milliseconds.
struct Expected {
  double ms;
  int status, key, velocity;
};
struct CsvSong {
  std::vector<Expected> notes;
  std::vector<std::tuple<int, int, int, int>> controls;  // tick, channel, controller, value
  int division = 480;
  std::vector<std::pair<int, int>> tempos;  // tick, microseconds per quarter
  double TickMs(int tick) const {
    double ms = 0;
    int at = 0, tempo = 500000;
    for (const auto& [t, us] : tempos) {
      if (t >= tick) break;
      ms += double(t - at) * tempo / 1000.0 / division;
      at = t;
      tempo = us;
    }
    return ms + double(tick - at) * tempo / 1000.0 / division;
  }
};
CsvSong ReadCsv(const std::string& path) {
  CsvSong song;
  struct Row {
    int tick;
    std::string kind;
    std::vector<int> v;
  };
  std::vector<Row> rows;
  std::istringstream in(RunCommand("midicsv '" + path + "'"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream s(line);
    std::string part;
    while (std::getline(s, part, ',')) f.push_back(part.substr(part.find_first_not_of(' ')));
    if (f.size() < 3) continue;
    Row r{std::atoi(f[1].c_str()), f[2], {}};
    for (size_t i = 3; i < f.size(); ++i) r.v.push_back(std::atoi(f[i].c_str()));
    if (r.kind == "Header") song.division = r.v.at(2);
    if (r.kind == "Tempo") song.tempos.emplace_back(r.tick, r.v.at(0));
    rows.push_back(r);
  }
  std::stable_sort(song.tempos.begin(), song.tempos.end());
  for (const Row& r : rows) {
    if (r.kind == "Note_on_c" || r.kind == "Note_off_c") {
      const bool on = r.kind == "Note_on_c" && r.v[2] > 0;
      song.notes.push_back({song.TickMs(r.tick), (on ? 0x90 : 0x80) | r.v[0], r.v[1], r.v[2]});
    } else if (r.kind == "Control_c") {
      song.controls.emplace_back(r.tick, r.v[0], r.v[1], r.v[2]);
    }
  }
  std::stable_sort(song.notes.begin(), song.notes.end(), [](const Expected& a, const Expected& b) { return a.ms < b.ms; });
  return song;
}

// Matches each expected message to the monitor's message of the same bytes nearest to its time
// (after the constant offset of the first one) and checks it against the monitor's clock as it
// ran around it: the median gap of the messages within a second. The dummy backend keeps time
// with a timer of its own, which wanders on a loaded machine; the benchmark measures lateness.
// Returns the messages that did not come and the ones off their times, empty when nothing is.
media::test::Verdict CheckTimes(const std::vector<Expected>& expected, const std::vector<Dumped>& got, double frameMs) {
  if (expected.empty() || got.empty()) return {"nothing heard; ", "", ""};
  const double offset = got[0].frame * frameMs - expected[0].ms;
  std::vector<bool> used(got.size(), false);
  std::vector<std::pair<double, double>> gaps;  // expected ms, gap
  std::ostringstream wrong;
  for (const Expected& e : expected) {
    int best = -1;
    double bestGap = 1e9;
    for (size_t i = 0; i < got.size(); ++i) {
      if (used[i] || got[i].bytes != std::vector<int>{e.status, e.key, e.velocity}) continue;
      const double gap = got[i].frame * frameMs - offset - e.ms;
      if (std::abs(gap) < std::abs(bestGap)) {
        best = static_cast<int>(i);
        bestGap = gap;
      }
    }
    if (best < 0) {
      wrong << "no " << std::hex << e.status << std::dec << " " << e.key << " near " << e.ms << " ms; ";
      continue;
    }
    used[best] = true;
    gaps.emplace_back(e.ms, bestGap);
  }
  std::ostringstream late;
  for (const auto& [ms, gap] : gaps) {
    std::vector<double> near;
    for (const auto& [m2, g2] : gaps)
      if (std::abs(m2 - ms) <= 1000) near.push_back(g2);
    std::nth_element(near.begin(), near.begin() + static_cast<long>(near.size() / 2), near.end());
    const double residual = gap - near[near.size() / 2];
    if (residual <= -kSlackMs) late << "early by " << -residual << " ms at " << ms << " ms; ";
    if (residual >= kSlackMs) late << "late by " << residual << " ms at " << ms << " ms; ";
  }
  return {wrong.str(), late.str(), ""};
}

// A run in which the server missed a cycle (on a loaded machine, most of all without real-time
// scheduling, the monitor, the synthesizer or the recorder can miss one and what it carried) or
// began one later than the times here can bear is played again, up to four runs.
constexpr int64_t kLateCycleNs = 10'000'000;
constexpr int kTries = 4;

class EndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!media::test::JackServer::Installed() || !zep::testing::HaveMidiRecorder() ||
        !zep::testing::HaveCommand("fluidsynth") || !zep::testing::HaveCommand("midicsv") ||
        !zep::testing::HaveCommand("jack_rec") || access(kFont, R_OK) != 0 || access(kSong, R_OK) != 0)
      return;
    dir = "/tmp/zep-transport-e2e-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    server = new media::test::JackServer;
    if (!server->Start(kRate, kPeriod) || !server->StartProbe()) return;
    const std::string& name = server->Name();
    dump = Spawn(name, zep::testing::MidiRecorderCommand("zepdump", dir + "/dump.txt"), dir + "/recorder.txt");
    // The synthesizer reads its commands from a pipe of ours and ends when it closes: no shell
    // on a network port (which a user's own synthesizer may hold, and without which it would
    // end at once), no connection made by itself, and only the private server by name.
    synth = Spawn(name,
                  {"fluidsynth", "-a", "jack", "-m", "jack", "-r", std::to_string(kRate), "-o", "audio.jack.server=" + name,
                   "-o", "midi.jack.server=" + name, "-o", "audio.jack.id=zepsynth", "-o", "midi.jack.id=zepsynth", "-o",
                   "audio.jack.autoconnect=0", "-o", "midi.autoconnect=0", kFont},
                  dir + "/synth.txt", &synthIn);
    if (!WaitForPort(name, "zepdump:input") || !WaitForPort(name, "zepsynth:midi_00")) return;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    void* p = nullptr;
    if (zep::com::CreateObject<engine::CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p) != S_OK) return;
    core = static_cast<IEngineCore*>(p);
    CMidiPortMap outs, ins;
    zep::transport::BuildPortMaps(core, &outs, &ins);  // opens every device
    ready = true;
  }
  static void TearDownTestSuite() {
    if (core) core->Release();
    core = nullptr;
    End(dump);
    if (synthIn >= 0) close(synthIn);
    synthIn = -1;
    End(synth, SIGTERM);
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ZEP_REQUIRE_TOOL(ready, "jackd, zepmidirec (built with the tree), jack_rec, fluidsynth with fluid-soundfont-gm, midicsv and "
                            "openttd-openmsx");
    doc.SetMainWindow(&window);
    doc.MutableSettings().sync.words[3] = -1;  // no MIDI clock out: the monitor sees the song only
  }
  void TearDown() override { doc.SetEngine(nullptr); }

  // Every MIDI track of the song plays to the named device. A MIDI file's tracks carry port
  // indexes until the song's first engine attachment binds them: the file's songs are routed
  // once attached.
  void RouteTo(const std::string& name) {
    MidiPortData d;
    d.type = PORT_DEVICE;
    d.name = name;
    d.device = static_cast<DWORD>(OutputDeviceNamed(name));
    d.present = d.open = 1;
    const WORD port = doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
    for (POSITION p = doc.Tracks().GetHeadPosition(); p;) SongList<CTrack>::GetNext(p)->m_data.port = port;
    doc.RebuildOutputDeviceMap();
  }
  // Returns how the server's cycles were disturbed while it played, empty when they were not.
  std::string Play(std::chrono::milliseconds length) {
    const int cycles = server->Cycles();
    const auto started = std::chrono::steady_clock::now();
    media::test::XrunWindow window(*server, kLateCycleNs);
    doc.SetTransportMode(MPTRANSPORT_PLAY);
    std::this_thread::sleep_for(length);
    doc.SetTransportMode(0);
    for (int i = 0; i < 300 && (doc.GetTransportFlags() & MPTRANSPORT_PLAY); ++i) std::this_thread::sleep_for(10ms);
    const std::string disturbed = window.Close();
    // The dummy backend keeps time with a timer of its own: its frames are converted to
    // milliseconds at the rate it kept during the run.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    frameMs = 1000.0 * seconds / ((server->Cycles() - cycles) * double(kPeriod));
    return disturbed;
  }
  // What the monitor printed since the last call, once it has stopped printing: on a loaded
  // machine it can still be writing out a run's notes well after the run.
  std::vector<Dumped> Dump() {
    std::this_thread::sleep_for(300ms);
    std::vector<Dumped> all = ReadDump(dir + "/dump.txt");
    for (int i = 0; i < 25; ++i) {
      std::this_thread::sleep_for(200ms);
      std::vector<Dumped> later = ReadDump(dir + "/dump.txt");
      if (later.size() == all.size()) break;
      all = std::move(later);
    }
    std::vector<Dumped> fresh(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return fresh;
  }
  static std::vector<Dumped> NotesOf(const std::vector<Dumped>& d) {
    std::vector<Dumped> out;
    for (const Dumped& m : d)
      if (m.bytes.size() == 3 && (m.bytes[0] & 0xE0) == 0x80) out.push_back(m);
    return out;
  }

  static inline std::string dir;
  static inline media::test::JackServer* server = nullptr;
  static inline pid_t dump = 0, synth = 0;
  static inline int synthIn = -1;
  static inline IEngineCore* core = nullptr;
  static inline bool ready = false;
  static inline size_t seen = 0;
  double frameMs = 1000.0 / kRate;
  struct Window : ISongWindow {
    BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
      FreeSongWindowPayload(message, wParam, lParam);
      return TRUE;
    }
    LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
      FreeSongWindowPayload(message, wParam, lParam);
      return 0;
    }
  } window;
  CBrevanoDoc doc;
};

TEST_F(EndToEnd, AMidiFilePlaysEveryNoteOnTimeToTheMonitor) {
  SongFileState state;
  ASSERT_TRUE(OpenSongFile(doc, kSong, &state));
  doc.SetEngine(core);
  RouteTo("zepdump:input");
  const CsvSong csv = ReadCsv(kSong);
  std::vector<Expected> expected;
  for (const Expected& e : csv.notes)
    if (e.ms <= 19000) expected.push_back(e);  // the run's last second may be cut by the stop
  ASSERT_GT(expected.size(), 100u);
  EXPECT_EQ(media::test::UntilUndisturbed(kTries, [&] {
              doc.Locate(0);
              Dump();
              const std::string disturbed = Play(20000ms);
              media::test::Verdict v = CheckTimes(expected, NotesOf(Dump()), frameMs);
              v.disturbed = disturbed;
              return v;
            }),
            "");
}

TEST_F(EndToEnd, ALocateChasesTheLastValues) {
  SongFileState state;
  ASSERT_TRUE(OpenSongFile(doc, kSong, &state));
  doc.SetEngine(core);
  RouteTo("zepdump:input");
  Dump();
  const CsvSong csv = ReadCsv(kSong);
  const int fileTick = 30000;  // in the file's division
  doc.Locate(fileTick * 960 / csv.division);
  std::map<std::pair<int, int>, int> last;  // (channel, controller) -> value
  for (const auto& [tick, ch, cc, v] : csv.controls)
    if (tick < fileTick) last[{ch, cc}] = v;
  std::map<std::pair<int, int>, int> sent;
  for (const Dumped& m : Dump())
    if (m.bytes.size() == 3 && (m.bytes[0] & 0xF0) == 0xB0) {
      const auto key = std::make_pair(m.bytes[0] & 0x0F, m.bytes[1]);
      EXPECT_FALSE(sent.count(key)) << "controller " << key.second << " sent twice";
      sent[key] = m.bytes[2];
    }
  EXPECT_EQ(sent, last);
}

TEST_F(EndToEnd, ALoopPlaysThreePassesWithoutASeam) {
  SongFileState state;
  ASSERT_TRUE(OpenSongFile(doc, kSong, &state));
  doc.SetEngine(core);
  RouteTo("zepdump:input");
  const int start = 3840 * 4, end = 3840 * 6;  // measures 5 and 6: four seconds
  doc.SetLocatorRange({TRUE, start, end});
  const CsvSong csv = ReadCsv(kSong);
  const double from = csv.TickMs(start * csv.division / 960), to = csv.TickMs(end * csv.division / 960);
  // Three passes: the loop's notes, each pass one loop length after the one before.
  std::vector<Expected> expected;
  for (int k = 0; k < 3; ++k)
    for (const Expected& e : csv.notes)
      if (e.ms >= from && e.ms < to && (e.status & 0xF0) == 0x90)  // note ends are cut at the loop end
        expected.push_back({e.ms - from + k * (to - from), e.status, e.key, e.velocity});
  std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) { return a.ms < b.ms; });
  std::vector<Expected> played;
  for (const Expected& e : expected)
    if (e.ms < 3 * (to - from) - 250) played.push_back(e);
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(media::test::UntilUndisturbed(kTries, [&] {
              doc.Locate(start);
              Dump();
              const std::string disturbed = Play(13000ms);  // three passes and a little
              media::test::Verdict v = CheckTimes(played, NotesOf(Dump()), frameMs);
              v.disturbed = disturbed;
              return v;
            }),
            "");
}

// The energy of a 16-bit mono WAVE in 5 ms windows.
std::vector<double> Energy(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<double> energy;
  size_t data = 12;
  uint32_t size = 0;
  while (data + 8 <= bytes.size()) {
    std::memcpy(&size, &bytes[data + 4], 4);
    if (std::string(&bytes[data], 4) == "data") break;
    data += 8 + size;
  }
  if (data + 8 >= bytes.size()) return energy;
  const int16_t* s = reinterpret_cast<const int16_t*>(&bytes[data + 8]);
  const size_t n = std::min<size_t>(size, bytes.size() - data - 8) / 2;
  const size_t window = kRate / 200;
  for (size_t i = 0; i + window <= n; i += window) {
    double e = 0;
    for (size_t j = 0; j < window; ++j) e += double(s[i + j]) * s[i + j];
    energy.push_back(e / window);
  }
  return energy;
}

// Sound: notes 150 ms apart into the synthesizer, recorded; the energy rises at each note and
// is gone after the stop.
TEST_F(EndToEnd, TheSynthesizerSoundsEachNoteAndFallsSilentAfterTheStop) {
  constexpr size_t kNotes = 12;
  std::vector<Ev> notes;
  for (size_t i = 0; i < kNotes; ++i) notes.push_back(Note(960 + static_cast<int>(i) * 288, 0, 72, 127, 100));
  notes.push_back(Note(960 + kNotes * 288, 0, 60, 127, 96000));  // held past the stop
  ASSERT_TRUE(Build(doc, {Conductor(), Track(0, {Block(0, 3840 * 30, notes)})}));
  RouteTo("zepsynth:midi_00");
  doc.SetEngine(core);
  int run = 0, runs = 0;
  const std::string wrong = media::test::UntilUndisturbed(kTries, [&] {
    media::test::Verdict v;
    doc.Locate(0);
    const std::string wave = dir + "/synth" + std::to_string(run++) + ".wav";
    pid_t rec = Spawn(server->Name(), {"jack_rec", "-f", wave, "-d", "6", "zepsynth:left"}, dir + "/rec.txt");
    if (rec <= 0) {
      v.wrong = "jack_rec did not start";
      return v;
    }
    std::this_thread::sleep_for(500ms);
    const auto started = std::chrono::steady_clock::now();
    v.disturbed = Play(3500ms);
    const double stopAt = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    int status = 0;
    for (int i = 0; i < 500 && waitpid(rec, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
    End(rec);
    // The recorder's disk thread fell behind its ring and lost a stretch of the recording.
    if (v.disturbed.empty() && RunCommand("cat '" + dir + "/rec.txt'").find("overrun") != std::string::npos)
      v.disturbed = "the recorder overran";
    const std::vector<double> energy = Energy(wave);
    std::ostringstream out, times;
    const double peak = energy.empty() ? 0 : *std::max_element(energy.begin(), energy.end());
    // Onsets: a window whose energy jumps to several times the one 10 ms before.
    std::vector<double> onsets;
    for (size_t i = 2; i < energy.size(); ++i)
      if (energy[i] > 0.05 * peak && energy[i] > 4 * energy[i - 2] && (onsets.empty() || i * 5.0 - onsets.back() > 60))
        onsets.push_back(i * 5.0);
    if (peak < 1e4 || onsets.size() < kNotes) out << "heard " << onsets.size() << " notes (peak energy " << peak << "); ";
    for (size_t i = 1; i < std::min(kNotes, onsets.size()); ++i)
      if (std::abs(onsets[i] - onsets[i - 1] - 150.0) > 20.0)
        times << "note " << i << " " << onsets[i] - onsets[i - 1] << " ms after the one before; ";
    // Silence once the stop's note-offs and the sound's release have passed.
    double after = 0;
    for (size_t i = static_cast<size_t>((500 + stopAt + 1500) / 5); i < energy.size(); ++i) after = std::max(after, energy[i]);
    if (peak > 0 && after >= 0.001 * peak) out << "sound after the stop: " << after / peak << " of the peak; ";
    v.wrong = out.str();
    v.wrongTimes = times.str();
    return v;
  }, &runs);
  std::printf("runs: %d; buffers dropped on purpose: %d\n", runs, BuffersDropped().load());
  EXPECT_EQ(wrong, "");
}

}  // namespace
