// Lateness spread of a song played by the transport on a private JACK server (dummy backend,
// 256-frame periods): note-ons every 50 ms to JACK's MIDI monitor and, in the same run, to a
// loopback device of the bridge. For each the counter is the 99th percentile of the lateness
// beyond its median (the constant offset), in milliseconds; goal at the monitor: within one
// period (5.3 ms). Needs jackd and jack_midi_dump; without them the benchmark says so and skips.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "engine/CoreMain.h"
#include "main/song/PortMap.h"
#include "main/transport/DocTransport.h"
#include "main/transport/FrameLink.h"
#include "main/transport/tests/e2e/JackPeers.h"
#include "platform/com/Com.h"
#include "platform/media/midi/MidiDevices.h"

namespace {

using namespace transporte2e;
using namespace songtest;

constexpr int kRate = 48000, kPeriod = 256, kNotes = 200, kSpacing = 96;  // 50 ms at 120 bpm

double Spread(std::vector<double> late) {
  if (late.empty()) return -1;
  std::sort(late.begin(), late.end());
  const double median = late[late.size() / 2];
  return late[static_cast<size_t>(0.99 * (late.size() - 1))] - median;
}

void BM_LatenessAtTheMonitorAndTheLoopback(benchmark::State& state) {
  const std::string dir = "/tmp/zep-transport-bench-" + std::to_string(getpid());
  const std::string server = "zepbench" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
  setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
  RunCommand("mkdir -p " + dir);
  pid_t jackd = Spawn({"jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", std::to_string(kRate), "-p",
                       std::to_string(kPeriod)},
                      dir + "/jackd.txt");
  pid_t dump = 0;
  if (jackd > 0 && WaitForPort("system:playback_1"))
    dump = Spawn({"stdbuf", "-oL", "jack_midi_dump", "-a", "zepdump"}, dir + "/dump.txt");
  if (!dump || !WaitForPort("zepdump:input")) {
    End(dump);
    End(jackd, SIGTERM);
    state.SkipWithError("jackd and jack_midi_dump are needed (packages jackd2, jack tools)");
    return;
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
  std::vector<int64_t> arrivals;
  devices.SetLoopbackObserver([&](const media::MidiInput& in) {
    if (in.device != loop || in.length != 3 || (in.bytes[0] & 0xF0) != 0x90) return;
    std::lock_guard<std::mutex> g(lock);
    arrivals.push_back(in.timeNs);
  });
  for (auto _ : state) {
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
  std::vector<double> atMonitor, atLoopback;
  std::vector<Dumped> dumped;
  for (const Dumped& d : ReadDump(dir + "/dump.txt"))
    if (d.bytes.size() == 3 && (d.bytes[0] & 0xF0) == 0x90) dumped.push_back(d);
  // A message the monitor missed (it runs without real-time scheduling) leaves a gap: each note's
  // place in the row is read from its time.
  for (size_t i = 0; i < dumped.size(); ++i) {
    const double ms = (dumped[i].frame - dumped[0].frame) * 1000.0 / kRate;
    atMonitor.push_back(ms - std::round(ms / 50.0) * 50.0);
  }
  {
    std::lock_guard<std::mutex> g(lock);
    for (size_t i = 0; i < arrivals.size(); ++i) atLoopback.push_back((arrivals[i] - arrivals[0]) / 1e6 - i * 50.0);
  }
  devices.SetLoopbackObserver(nullptr);
  state.counters["monitor_notes"] = static_cast<double>(dumped.size());
  state.counters["monitor_p99_spread_ms"] = Spread(atMonitor);
  state.counters["loopback_notes"] = static_cast<double>(atLoopback.size());
  state.counters["loopback_p99_spread_ms"] = Spread(atLoopback);
  state.counters["period_ms"] = kPeriod * 1000.0 / kRate;
  core->Release();
  CoUninitialize();
  End(dump);
  End(jackd, SIGTERM);
}
BENCHMARK(BM_LatenessAtTheMonitorAndTheLoopback)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
