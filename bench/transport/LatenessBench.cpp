// Lateness spread of a song played by the transport on a private JACK server (dummy backend,
// 256-frame periods): note-ons every 50 ms to the tree's MIDI recorder and, in the same run, to a
// loopback device of the bridge, one row each. A row's time is the 99th percentile of the
// lateness beyond its median (the constant offset); goal at the recorder: within one period
// (5.3 ms). The recorder writes frames; a client of the bench keeps the server's time of every
// cycle, so frames become server microseconds (the dummy backend's frames run slower than the
// clock when its cycles wake late). The server runs its clients in step (--sync): a message is
// heard in the cycle it was written for, not a cycle or two later when a client lags behind.
// Needs jackd and the tree's MIDI recorder (zepmidirec); without them the rows say so.
#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "engine/CoreMain.h"
#include "main/song/PortMap.h"
#include "main/transport/DocTransport.h"
#include "main/transport/FrameLink.h"
#include "main/transport/tests/e2e/JackPeers.h"
#include "platform/com/Com.h"
#include "platform/media/midi/MidiDevices.h"
#include "testing/MidiRecorder.h"

namespace {

using namespace transporte2e;
using namespace songtest;

constexpr int kRate = 48000, kPeriod = 256, kNotes = 200, kSpacing = 96;  // 50 ms at 120 bpm

// The 99th percentile of the lateness beyond its median, in milliseconds, of arrivals meant to
// be 50 ms apart (times in milliseconds); a note the receiver missed leaves a gap, so each
// arrival's place in the row is read from its time.
double Spread(const std::vector<double>& times) {
  if (times.empty()) return -1;
  std::vector<double> late;
  for (double t : times) {
    const double since = t - times.front();
    late.push_back(since - std::round(since / 50.0) * 50.0);
  }
  std::sort(late.begin(), late.end());
  return late[static_cast<size_t>(0.99 * (late.size() - 1))] - late[late.size() / 2];
}

// The server's time of each cycle, kept by a client of the bench from its process callback.
class CycleClock {
 public:
  bool Open() {
    m_client = jack_client_open("zepclock", JackNoStartServer, nullptr);
    if (!m_client) return false;
    m_cycles.resize(1 << 16);
    jack_set_process_callback(m_client, &CycleClock::Process, this);
    return jack_activate(m_client) == 0;
  }
  void Close() {
    if (m_client) jack_client_close(m_client);
    m_client = nullptr;
  }
  // The server's time in milliseconds of an absolute frame; -1 before the first cycle kept.
  double MsOfFrame(int64_t frame) const {
    const size_t n = m_count.load(std::memory_order_acquire);
    const auto end = m_cycles.begin() + static_cast<long>(n);
    auto it = std::upper_bound(m_cycles.begin(), end, frame,
                               [](int64_t f, const Cycle& c) { return f < static_cast<int64_t>(c.frames); });
    if (it == m_cycles.begin()) return -1;
    --it;
    return (static_cast<double>(it->usecs) + static_cast<double>(frame - it->frames) * it->periodUsecs / kPeriod) / 1000.0;
  }

 private:
  struct Cycle {
    jack_nframes_t frames = 0;
    jack_time_t usecs = 0;
    float periodUsecs = 0;
  };
  static int Process(jack_nframes_t, void* self) {
    auto* clock = static_cast<CycleClock*>(self);
    const size_t n = clock->m_count.load(std::memory_order_relaxed);
    if (n >= clock->m_cycles.size()) return 0;
    Cycle& c = clock->m_cycles[n];
    jack_time_t next = 0;
    if (jack_get_cycle_times(clock->m_client, &c.frames, &c.usecs, &next, &c.periodUsecs) == 0)
      clock->m_count.store(n + 1, std::memory_order_release);
    return 0;
  }
  jack_client_t* m_client = nullptr;
  std::vector<Cycle> m_cycles;
  std::atomic<size_t> m_count{0};
};

// One playback of the song to both receivers: the note-ons' arrival times in milliseconds.
struct Arrivals {
  std::string error;  // empty when the run took place
  std::vector<double> monitor, loopback;
};

Arrivals Play() {
  Arrivals out;
  const std::string dir = "/tmp/zep-transport-bench-" + std::to_string(getpid());
  const std::string server = "zepbench" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  RunCommand("mkdir -p " + dir);
  pid_t jackd = Spawn(server, {"jackd", "--no-realtime", "--sync", "-n", server, "-d", "dummy", "-r", std::to_string(kRate), "-p",
                       std::to_string(kPeriod)},
                      dir + "/jackd.txt");
  pid_t dump = 0;
  if (jackd > 0 && WaitForPort(server, "system:playback_1"))
    dump = Spawn(server, zep::testing::MidiRecorderCommand("zepdump", dir + "/dump.txt"), dir + "/recorder.txt");
  CycleClock clock;
  if (!dump || !WaitForPort(server, "zepdump:input") || !clock.Open()) {
    clock.Close();
    End(dump);
    End(jackd, SIGTERM);
    out.error = "jackd (package jackd2) and zepmidirec (built with the tree) are needed";
    return out;
  }
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  void* p = nullptr;
  zep::com::CreateObject<engine::CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p);
  auto* core = static_cast<IEngineCore*>(p);
  {
    CMidiPortMap outs, ins;
    zep::transport::BuildPortMaps(core, &outs, &ins);
  }
  auto& devices = media::MidiDevices::Instance();
  const int loop = devices.FirstLoopback();
  std::mutex lock;
  devices.SetLoopbackObserver([&](const media::MidiInput& in) {
    if (in.device != loop || in.length != 3 || (in.bytes[0] & 0xF0) != 0x90) return;
    std::lock_guard<std::mutex> g(lock);
    out.loopback.push_back(static_cast<double>(in.timeNs) / 1e6);
  });
  {
    std::vector<Ev> notes;
    for (int i = 0; i < kNotes; ++i) notes.push_back(Note(960 + i * kSpacing, 0, static_cast<BYTE>(40 + i % 40), 100, 48));
    CBrevanoDoc doc;
    Build(doc, {Conductor(), Track(0, {Block(0, 3840 * 10, notes)}), Track(1, {Block(0, 3840 * 10, notes)})});
    WORD ports[2] = {};
    for (int t = 0; t < 2; ++t) {
      MidiPortData d;
      d.type = PORT_DEVICE;
      d.name = t ? "Loopback MIDI 1" : "zepdump:input";
      d.device = static_cast<DWORD>(t ? loop : OutputDeviceNamed("zepdump:input"));
      d.present = d.open = 1;
      ports[t] = doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
    }
    doc.Tracks().GetAt(doc.Tracks().FindIndex(1))->m_data.port = ports[0];
    doc.Tracks().GetAt(doc.Tracks().FindIndex(2))->m_data.port = ports[1];
    doc.MutableSettings().sync.words[3] = -1;
    doc.SetEngine(core);
    doc.SetTransportMode(MPTRANSPORT_PLAY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500 + kNotes * 50 + 1000));
    doc.SetTransportMode(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    doc.SetEngine(nullptr);
  }
  devices.SetLoopbackObserver(nullptr);
  core->Release();
  CoUninitialize();
  End(dump);
  clock.Close();
  for (const Dumped& d : ReadDump(dir + "/dump.txt"))
    if (d.bytes.size() == 3 && (d.bytes[0] & 0xF0) == 0x90)
      if (const double ms = clock.MsOfFrame(d.frame); ms >= 0) out.monitor.push_back(ms);
  End(jackd, SIGTERM);
  return out;
}

const Arrivals& TheRun() {
  static const Arrivals run = Play();
  return run;
}

void Report(benchmark::State& state, std::vector<double> Arrivals::*side) {
  const Arrivals& run = TheRun();
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  const double spread = Spread(run.*side);
  for (auto _ : state) state.SetIterationTime(std::max(0.0, spread) / 1000.0);
  state.counters["notes"] = static_cast<double>((run.*side).size());
  state.counters["p99_spread_ms"] = spread;
  state.counters["period_ms"] = kPeriod * 1000.0 / kRate;
}

void BM_LatenessAtTheMidiRecorder(benchmark::State& state) { Report(state, &Arrivals::monitor); }
void BM_LatenessAtTheBridgesLoopback(benchmark::State& state) { Report(state, &Arrivals::loopback); }
BENCHMARK(BM_LatenessAtTheMidiRecorder)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LatenessAtTheBridgesLoopback)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
