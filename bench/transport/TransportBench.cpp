// One half-second refill of a 16-track song of a million notes: the transport's scheduling
// step (collect, convert, queue to the engine) against a logging engine, reported as its share
// of the half second it covers (goal: below 1 %), beside a bare walk of the same events of the
// step over a plain array in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "main/files/tests/SongBuilder.h"
#include "main/song/PortMap.h"
#include "main/transport/DocTransport.h"
#include "main/transport/testing/FakeEngineCore.h"

namespace {

using namespace songtest;

constexpr int kTracks = 16;
constexpr int kNotesPerTrack = 62500;
constexpr int kSpacing = 60;  // ticks between a track's notes: 32 notes a second at 120 bpm
constexpr int64_t kHalfSecond = 5000000;

class Song {
 public:
  Song() {
    std::vector<TrackSpec> tracks = {Conductor()};
    for (int t = 0; t < kTracks; ++t) {
      std::vector<Ev> notes;
      notes.reserve(kNotesPerTrack);
      for (int i = 0; i < kNotesPerTrack; ++i)
        notes.push_back(Note(i * kSpacing + t, 0, static_cast<BYTE>(36 + (i + t) % 60), 100, kSpacing / 2));
      tracks.push_back(Track(static_cast<DWORD>(t), {Block(0, kNotesPerTrack * kSpacing + 960, notes)}));
    }
    Build(doc, tracks);
    MidiPortData d;
    d.type = PORT_DEVICE;
    d.name = "Out";
    d.device = 1;
    d.present = d.open = 1;
    const WORD port = doc.GetOutputPortMap()->AddPort(new CMidiPort(d));
    for (POSITION p = doc.Tracks().GetHeadPosition(); p;) SongList<CTrack>::GetNext(p)->m_data.port = port;
    doc.Transport().startTimer = [](CBrevanoDoc*) -> UINT { return 1; };
    doc.SetEngine(&engine);
  }
  ~Song() { doc.SetEngine(nullptr); }
  zep::transport::testing::FakeEngineCore engine;
  CBrevanoDoc doc;
};

Song& TheSong() {
  static Song song;
  return song;
}

void BM_HalfSecondRefill(benchmark::State& state) {
  Song& s = TheSong();
  s.engine.FollowCommands(true);
  s.doc.SetPosition(0, FALSE);
  s.doc.StartPlaybackA();
  int steps = 0;
  for (auto _ : state) {
    s.doc.AdvanceSchedule(kHalfSecond);
    if (++steps % 256 == 0) {
      state.PauseTiming();
      s.engine.Clear();  // the log of what the engine took
      state.ResumeTiming();
    }
  }
  s.doc.StopPlayback(0);
  s.engine.Clear();
  state.counters["share_of_half_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.5, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_HalfSecondRefill)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same events a step covers (16 tracks, 960 ticks), walked over a plain array.
void BM_PlainWalkOfAStep(benchmark::State& state) {
  std::vector<MidiEventRecord> records(static_cast<size_t>(kTracks) * kNotesPerTrack);
  for (size_t i = 0; i < records.size(); ++i) records[i].position = static_cast<int>(i / kTracks) * kSpacing;
  const size_t perStep = static_cast<size_t>(kTracks) * 960 / kSpacing;
  size_t at = 0;
  int64_t sum = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < perStep; ++i, at = (at + 1) % records.size()) sum += records[at].position + records[at].status;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["share_of_half_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 0.5, benchmark::Counter::kIsRate |
                                                                          benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainWalkOfAStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
