// The audio stream client rendering and mixing 32 stereo tracks of 44.1 kHz files on a 48 kHz
// device, pinned to one core, beside `sox -m` mixing the same files to the same rate in the same
// run; and one device callback of 256 frames with the 32 tracks playing, as its share of the
// buffer's duration.
//   BM_ClientRenderAndMix  ring refills (reading, converting, resampling) and the callbacks that
//                          mix them, 10 s of song; counters realtime_factor (wall) and
//                          realtime_factor_cpu (the process's CPU time; goal: 50 and more)
//   BM_SoxMix              `sox -m` of the 32 files to 48 kHz, 16 bits; the same two counters
//                          (the child's CPU time)
//   BM_Callback            one callback; counter share_of_buffer (goal: below 0.02)
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/files/tests/SongBuilder.h"
#include "main/host/StandInMixer.h"
#include "main/transport/AudioStreamClient.h"
#include "main/transport/DocTransport.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "main/transport/testing/FakeEngineLink.h"

namespace {

using namespace songtest;
using namespace zep::transport;

constexpr int kTracks = 32;
constexpr double kSeconds = 10.0;
constexpr UINT kRate = 48000;
constexpr int64_t kUnits = 10000000;

std::string Folder() {
  static const std::string dir = [] {
    std::string d = "/tmp/zep-audioclient-bench-" + std::to_string(getpid());
    RunCommand("mkdir -p " + d);
    for (int i = 0; i < kTracks; ++i)
      RunCommand("sox -n -r 44100 -b 16 -c 2 " + d + "/t" + std::to_string(i) + ".wav synth " +
                 std::to_string(kSeconds) + " sine " + std::to_string(200 + 20 * i) + " vol 0.02");
    return d;
  }();
  return dir;
}

// CPU seconds of this process (every thread) and of its finished children: the machine is shared,
// so wall time carries other processes' work.
double ProcessCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}
double ChildrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

void PinToOneCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(sched_getcpu(), &set);
  sched_setaffinity(0, sizeof set, &set);
}

// A song of 32 audio tracks on 16 joined mixer pairs, a client on the logging link (2048- or
// 256-frame buffers) with every track's file submitted for the whole stretch.
struct Rig {
  explicit Rig(int frames) {
    std::vector<TrackSpec> tracks = {Conductor()};
    for (int t = 0; t < kTracks; ++t) tracks.push_back(Track(static_cast<DWORD>(2 * (t % 16)), {}, TRACK_AUDIO));
    Build(doc, tracks);
    doc.SetSampleRate(kRate);
    link.SetOpenResult(64, 128, frames);
    engine.SetLink(&link);
    engine.FollowCommands(true);
    doc.SetEngine(&engine);
    client = doc.Transport().audio;
    const DWORD join[2] = {1, 4};
    for (int c = 0; c < 32; c += 2) doc.GetMixerClient()->SetChannel(c, MIXER_SET_JOIN, join);
    doc.ReadMixerChannels();
    client->SetChannelCount(static_cast<UINT>(doc.Transport().mixerChannels.size()));
    doc.RenumberTracks();
    std::vector<INT> states(kTracks + 1, 0);
    client->SetTrackStates(static_cast<UINT>(states.size()), states.data());
    engine.SetState(ENGINE_STATE_RUNNING);
  }
  ~Rig() { doc.SetEngine(nullptr); }
  void Start(double seconds) {
    client->SetTransportBits(0);
    client->RemoveAllSourceSets();
    client->ResetPosition();
    int i = 0;
    for (POSITION p = doc.Tracks().GetHeadPosition(); p; ++i) {
      const POSITION here = p;
      CTrack* t = SongList<CTrack>::GetNext(p);
      if (t->m_data.type != TRACK_AUDIO) continue;
      AudioSourceRequest r;
      r.trackNumber = i;
      r.mixerChannel = t->m_data.channel;
      r.key = here;
      r.sourceId = here;
      r.path = Folder() + "/t" + std::to_string(i - 1) + ".wav";
      r.fileEnd = static_cast<int64_t>(seconds * kUnits);
      r.channelCount = 2;
      client->SubmitSource(r);
    }
    client->AdvanceSchedule(0, static_cast<int64_t>(seconds * kUnits), TRUE);
    for (UINT n = 0; n < client->GetRingBlocks() / client->GetBlocksPerRefill(); ++n) client->RefillChunk();
    client->SetTransportBits(ACS_PLAYING);
  }
  testing::FakeEngineCore engine;
  testing::FakeEngineLink link;
  CBrevanoDoc doc;
  AudioStreamClient* client = nullptr;
};

void BM_ClientRenderAndMix(benchmark::State& state) {
  PinToOneCore();
  Rig rig(2048);
  const int buffers = static_cast<int>(kSeconds * kRate / 2048) - rig.client->GetRingBlocks();
  double played = 0, spent = 0, cpu = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rig.Start(kSeconds);
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ProcessCpu();
    // The prefill above is part of the work: it is timed too.
    for (int i = 0; i < buffers; ++i) {
      while (rig.client->GetBlocksRendered() <= rig.client->GetBlocksTaken()) rig.client->RefillChunk();
      rig.link.Buffer();
    }
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += ProcessCpu() - c0;
    played += kSeconds;
  }
  state.counters["realtime_factor"] = played / spent;
  state.counters["realtime_factor_cpu"] = played / cpu;
}

void BM_SoxMix(benchmark::State& state) {
  PinToOneCore();
  std::string cmd = "sox -m";
  for (int i = 0; i < kTracks; ++i) cmd += " " + Folder() + "/t" + std::to_string(i) + ".wav";
  cmd += " -r 48000 -b 16 " + Folder() + "/mix.wav";
  double played = 0, spent = 0, cpu = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ChildrenCpu();
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sox failed");
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += ChildrenCpu() - c0;
    played += kSeconds;
  }
  state.counters["realtime_factor"] = played / spent;
  state.counters["realtime_factor_cpu"] = played / cpu;
}

void BM_Callback(benchmark::State& state) {
  Rig rig(256);
  rig.Start(kSeconds);
  const double bufferSeconds = 256.0 / kRate;
  double spent = 0;
  int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (rig.client->GetBlocksRendered() <= rig.client->GetBlocksTaken() + 1) {
      if (!rig.client->RefillChunk()) rig.Start(kSeconds);
    }
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    rig.link.Buffer();
    spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++n;
  }
  state.counters["share_of_buffer"] = n ? spent / n / bufferSeconds : 0;
}

BENCHMARK(BM_ClientRenderAndMix)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SoxMix)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Callback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
