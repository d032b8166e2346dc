// The arranger's work on a song in the program's host, each beside its peer in the same run:
// - sixteen style blocks of four measures (sixteenths on four parts) expanded into new MIDI
//   tracks in one edit (`BM_ExpandSixteenBlocks`), beside the same number of note events, in as
//   many new tracks and blocks, inserted one by one through the host's event list
//   (`BM_InsertEventsPeer`; goal: the expansion within 2 times);
// - the analysis of a 349-measure melody, every step of an auto-arrangement run
//   (`BM_Analysis349Measures`), beside the engine's reading of the melody's notes alone
//   (`BM_ReadBlockDataPeer`; goal: the analysis within 30 times).
// Each edit is undone outside the timing.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/arrange/BenchArranger.h"
#include "plugins/arrange/analysis/SwEngine.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/style/StyleWriter.h"

namespace {

constexpr int kBlocks = 16, kBlockMeasures = 4, kMeasureTicks = 3840, kMelodyMeasures = 349;
constexpr BYTE kParts[4] = {10, 11, 12, 13};

// A song with a melody track and an arranger connected to it.
struct Song {
  CBrevanoDoc song;
  CArrangeDoc* doc = nullptr;

  Song() {
    song.CreateDefaultSong();
    doc = ConnectArranger(song);
  }
  CEditor* Editor() const { return doc->GetEditor(); }
  void UndoLast() {
    doc->Undo(FALSE);
    Editor()->ClearNotify();
  }
};

// Sixteen blocks of a style whose Main A has sixteenths on four parts.
struct Expansion : Song {
  arrange::CStyleFile style;
  size_t events = 0;

  Expansion() {
    arrange::StyleSpec spec;
    spec.division = 480;
    arrange::StyleSectionSpec main{"Main A", 4 * 1920, {}, {}};
    for (DWORD t = 0; t < 4 * 1920; t += 120)
      for (BYTE c = 0; c < 4; ++c) main.notes.push_back({t, static_cast<BYTE>(2 + c), static_cast<BYTE>(48 + (t / 120 + c) % 24), 90, 100});
    spec.sections.push_back(main);
    spec.tables.push_back({{"Main A"}, {arrange::OpenTable(2, 10, 0, 0), arrange::OpenTable(3, 11, 0, 0),
                                        arrange::OpenTable(4, 12, 0, 0), arrange::OpenTable(5, 13, 0, 0)}});
    style.ReadImage(arrange::WriteStyleFile(spec), "bench.sty", 960);
    CEditor* ed = Editor();
    ed->CreateStyleTracks();
    ed->OpenEdit("Create Style Block");
    for (int i = 0; i < kBlocks; ++i) {
      const DWORD top = static_cast<DWORD>(i * kBlockMeasures * kMeasureTicks);
      CStyleBlk* blk = nullptr;
      ed->NewStyle(&blk, 0, 0, 0);
      blk->LoadSection(style, 0, top, top + kBlockMeasures * kMeasureTicks, 960, ed->GetPartTrkArray(), *ed->GetPortRef());
      ed->AddStyle(top, blk, TRUE);
      blk->m_visible = TRUE;
    }
    ed->CloseEdit(FALSE);
    ed->ClearNotify();
    const int before = song.Tracks().GetCount();
    Expand();
    for (POSITION t = song.Tracks().FindIndex(before); t;)
      for (POSITION b = SongList<CTrack>::GetNext(t)->Blocks().GetHeadPosition(); b;)
        events += static_cast<size_t>(SongList<CBlock>::GetNext(b)->Events().GetCount());
    UndoLast();
  }
  void Expand() {
    CEditor* ed = Editor();
    ed->OpenEdit("Expand to MIDI Track");
    arrange::StyleRun run;
    ed->ForgetPreparedBlock();
    for (POSITION p = ed->GetHeadStylePos(); p;) {
      CStyleBlk* blk = nullptr;
      if (!ed->GetNextStyle(p, &blk)) break;
      blk->Expand(ed, &run);
    }
    ed->CloseEdit(FALSE);
  }
  // The peer: as many notes in a new track and block per part, through the host's event list.
  void Insert() {
    CEditor* ed = Editor();
    ed->OpenEdit("Insert");
    const size_t each = events / 4;
    for (BYTE part : kParts) {
      _MPTRACKINFO t{};
      t.type = 2;
      t.channel = part;
      t.index = static_cast<DWORD>(ed->GetMaxTrkNo() + 1);
      unsigned long track = 0, block = 0;
      ed->InsertTrk(&track, t);
      _MPBLOCKINFO b{};
      b.type = 2;
      b.end = kBlocks * kBlockMeasures * kMeasureTicks;
      b.format = MPTIME_TICKS;
      ed->InsertBlk(track, &block, b);
      for (size_t i = 0; i < each; ++i) {
        tagMPEVENT e{};
        e.kind = MPEVENT_NOTE;
        e.channel = part;
        e.time = static_cast<int64_t>(i) * 240;
        e.format = MPTIME_TICKS;
        e.duration = 200;
        e.bytes[0] = static_cast<BYTE>(48 + i % 24);
        e.bytes[1] = 90;
        ed->InsertEvnt(track, block, nullptr, e);
      }
    }
    ed->CloseEdit(FALSE);
  }
};

Expansion& TheExpansion() {
  static Expansion* e = new Expansion;
  return *e;
}

void BM_ExpandSixteenBlocks(benchmark::State& state) {
  Expansion& x = TheExpansion();
  for (auto _ : state) {
    x.Expand();
    state.PauseTiming();
    x.UndoLast();
    state.ResumeTiming();
  }
  state.counters["events"] = static_cast<double>(x.events);
}
BENCHMARK(BM_ExpandSixteenBlocks)->Unit(benchmark::kMillisecond);

void BM_InsertEventsPeer(benchmark::State& state) {
  Expansion& x = TheExpansion();
  for (auto _ : state) {
    x.Insert();
    state.PauseTiming();
    x.UndoLast();
    state.ResumeTiming();
  }
  state.counters["events"] = static_cast<double>(x.events / 4 * 4);
}
BENCHMARK(BM_InsertEventsPeer)->Unit(benchmark::kMillisecond);

// A melody of 349 measures, one chord of I-vi-IV-V a measure, its tones in quarter notes.
struct Analysis : Song {
  SW_INFO info{0, 0, 0, 0, 0, 0, 0, 2};

  Analysis() {
    POSITION track = song.Tracks().FindIndex(1);
    POSITION block = nullptr;
    {
      CSongDocEdit edit(&song, 1, "Build");
      BlockData bd;
      bd.end = kMelodyMeasures * kMeasureTicks;
      block = song.InsertBlock(track, &bd, FALSE, 0, nullptr);
      const int chords[4][4] = {{60, 64, 67, 72}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}};
      for (int m = 0; m < kMelodyMeasures; ++m)
        for (int beat = 0; beat < 4; ++beat) {
          SongEventData d;
          InitSongEventData(&d);
          d.kind = EVK_NOTE;
          d.time = m * kMeasureTicks + beat * 960;
          d.bytes[0] = static_cast<BYTE>(chords[m % 4][beat]);
          d.bytes[1] = 90;
          d.value = 900;
          song.InsertEvent(track, block, &d, FALSE, 0);
        }
    }
    Editor()->GetSelBlockList().AddTail({track, block});
  }
};

Analysis& TheAnalysis() {
  static Analysis* a = new Analysis;
  return *a;
}

void BM_Analysis349Measures(benchmark::State& state) {
  Analysis& a = TheAnalysis();
  for (auto _ : state) {
    CSwEngine engine(a.Editor(), &a.info);
    int failed = engine.CheckEditorNG();
    CDocReadGuard read(a.doc);
    engine.DoReadBlockData();
    failed |= engine.CheckScoreNG();
    engine.DoKeySignatureRead();
    engine.DoKeySSA();
    failed |= engine.CheckKeyNG();
    engine.DoSceneSSA();
    failed |= engine.CheckSceneNG();
    engine.DoChdRhythmNoteDetect();
    failed |= engine.CheckRhythmNoteNG();
    engine.DoChdDetect();
    failed |= engine.CheckChdDetectNG();
    engine.DoAutoAssign();
    if (failed) state.SkipWithError("a check failed");
    benchmark::DoNotOptimize(engine.ChosenChords().size());
  }
}
BENCHMARK(BM_Analysis349Measures)->Unit(benchmark::kMillisecond);

void BM_ReadBlockDataPeer(benchmark::State& state) {
  Analysis& a = TheAnalysis();
  for (auto _ : state) {
    CSwEngine engine(a.Editor(), &a.info);
    CDocReadGuard read(a.doc);
    engine.DoReadBlockData();
    benchmark::DoNotOptimize(engine.Melody().size());
  }
  state.counters["measures"] = kMelodyMeasures;
}
BENCHMARK(BM_ReadBlockDataPeer)->Unit(benchmark::kMillisecond);

}  // namespace
