// The score data against the song it sits beside: 100,000 performance events written through
// the host interface beside the song inserting the same events itself, and the score archive of
// 100,000 groups saved and loaded beside the song file of the same song; the ornament templates
// read beside midicsv reading them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <vector>
#include <memory>
#include <string>

#include <unistd.h>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/host/PluginManager.h"
#include "main/shell/fixtures/StandInApp.h"
#include "main/shell/fixtures/StandInFrame.h"
#include "main/song/BrevanoDoc.h"
#include "platform/com/storage/Storage.h"
#include "plugins/score/articulation/Articulation.h"
#include "plugins/score/articulation/Placement.h"
#include "plugins/score/data/Evnt.h"
#include "plugins/score/articulation/TemplateReader.h"
#include "plugins/score/data/ScoreDoc.h"
#include "plugins/score/data/SideThread.h"
#include "plugins/score/data/Track.h"

namespace {

constexpr int kEvents = 100000;
constexpr int kNotesPerGroup = 4;

// A default song with one block on its first MIDI track, and a score object connected to it.
class Bench {
 public:
  Bench() {
    m_doc = std::make_unique<CBrevanoDoc>();
    m_doc->SetMainWindow(&m_window);
    m_window.SetDocument(m_doc.get());
    m_doc->CreateDefaultSong();
    POSITION t = m_doc->Tracks().GetHeadPosition();
    SongList<::CTrack>::GetNext(t);
    while (t && !m_midi) {
      const POSITION here = t;
      SongList<::CTrack>::GetNext(t);
      TrackData d;
      m_doc->GetTrackData(here, &d);
      if (d.type == TRACK_MIDI) m_midi = here;
    }
    BlockData bd;
    InitBlockData(&bd);
    bd.start = 0;
    bd.end = kEvents * 120;
    m_doc->BeginUndo("block");
    m_block = m_doc->InsertBlock(m_midi, &bd, TRUE, 0, nullptr);
    m_doc->EndUndo(TRUE);
  }
  ~Bench() {
    if (m_score) {
      m_score->Disconnect();
      m_score->Release();
    }
    m_doc.reset();
  }
  CScoreDoc* Score() {
    if (!m_score) {
      m_score = new CScoreDoc;
      m_score->AddRef();
      DWORD flags = 0;
      m_score->Connect(m_doc->GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &flags);
    }
    return m_score;
  }
  // Groups of four notes each, regenerated, ready to be written.
  std::vector<zep::score::CArt*> Groups(int events) {
    std::vector<zep::score::CArt*> groups;
    for (int i = 0; i < events / kNotesPerGroup; ++i) {
      zep::score::CArt* g = Score()->NewArt(m_midi, m_block);
      g->m_groupTime = i * kNotesPerGroup * 120;
      for (int n = 0; n < kNotesPerGroup; ++n) {
        auto* note = new zep::score::CNote;
        note->m_timeOffset = n * 120;
        note->m_pitch = static_cast<BYTE>(48 + (i + n) % 36);
        note->m_velocity = 100;
        note->m_length = 100;
        g->m_objects.Append(note);
      }
      Score()->FindTrack(m_midi)->AddItem(g->m_art, g->m_groupTime);
      Score()->RegenerateGroup(m_midi, m_block, g);
      groups.push_back(g);
    }
    return groups;
  }

  StandInApp m_app;
  StandInFrame m_window;
  std::unique_ptr<CBrevanoDoc> m_doc;
  POSITION m_midi = nullptr, m_block = nullptr;
  CScoreDoc* m_score = nullptr;
};

// The score data writes its groups' events into the song in one host edit.
void BM_WriteGroupEventsThroughHost(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto bench = std::make_unique<Bench>();
    const auto groups = bench->Groups(kEvents);
    CScoreDoc* score = bench->Score();
    state.ResumeTiming();
    score->BeginHostEdit(u"Score");
    for (zep::score::CArt* g : groups)
      if (!score->WriteGroup(bench->m_midi, bench->m_block, g)) state.SkipWithError("write failed");
    score->EndHostEdit(TRUE);
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// The song inserting `count` notes, each with its score bytes, in one undo step; `flags` are
// the events' state flags (4: marked, as the score data's own writes mark theirs).
bool InsertNotes(Bench& bench, int count, int flags = 0) {
  bench.m_doc->BeginUndo("insert");
  bool ok = true;
  for (int i = 0; i < count; ++i) {
    SongEventData e;
    InitSongEventData(&e);
    e.time = i * 120;
    e.kind = MPEVENT_NOTE;
    e.bytes[0] = static_cast<BYTE>(48 + i % 36);
    e.bytes[1] = 100;
    e.bytes[2] = 64;
    e.value = 100;
    e.score.word0 = i / kNotesPerGroup;
    ok = bench.m_doc->InsertEvent(bench.m_midi, bench.m_block, &e, TRUE, flags) && ok;
  }
  bench.m_doc->EndUndo(TRUE);
  return ok;
}

void BM_InsertEventsIntoSong(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int flags = state.range(1) ? 4 : 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bench = std::make_unique<Bench>();
    state.ResumeTiming();
    if (!InsertNotes(*bench, count, flags)) state.SkipWithError("insert failed");
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// The articulation generators rebuilding marked notes (staccato, an accent, a voice line) in
// groups of four, each group's events made anew.
void BM_RebuildMarkedNotes(benchmark::State& state) {
  constexpr int kMarked = 10000;
  auto bench = std::make_unique<Bench>();
  const auto groups = bench->Groups(kMarked);
  for (zep::score::CArt* g : groups)
    for (POSITION p = g->m_objects.GetHeadPosition(); p;) {
      auto* n = static_cast<zep::score::CNote*>(g->m_objects.GetNext(p));
      n->m_staccato = 1;
      n->m_accent = 9;
      n->SetLine(3, 3, 0);
    }
  CScoreDoc* score = bench->Score();
  zep::score::CArtGenerators generators(score->m_nTicksPerQuarter);
  CHostAccess access(score);
  for (auto _ : state)
    for (zep::score::CArt* g : groups)
      if (!generators.Rebuild(bench->m_midi, bench->m_block, g, score)) state.SkipWithError("rebuild failed");
  state.SetItemsProcessed(state.iterations() * kMarked);
}

// A song whose 100,000 notes belong to 100,000 one-note groups, written once.
Bench& Notated() {
  static Bench* bench = [] {
    SetFileMessageSink([](const char*) {});
    auto* b = new Bench;
    CScoreDoc* score = b->Score();
    score->BeginHostEdit(u"Score");
    for (int i = 0; i < kEvents; ++i) {
      zep::score::CArt* g = score->NewArt(b->m_midi, b->m_block);
      g->m_groupTime = i * 120;
      auto* note = new zep::score::CNote;
      note->m_pitch = static_cast<BYTE>(48 + i % 36);
      note->m_velocity = 100;
      note->m_length = 100;
      g->m_objects.Append(note);
      score->FindTrack(b->m_midi)->AddItem(g->m_art, g->m_groupTime);
      score->RegenerateGroup(b->m_midi, b->m_block, g);
      score->WriteGroup(b->m_midi, b->m_block, g);
    }
    score->EndHostEdit(TRUE);
    return b;
  }();
  return *bench;
}

IStream* NewStream() {
  IStream* s = nullptr;
  CreateStreamOnHGlobal(nullptr, TRUE, &s);
  return s;
}

void BM_SaveScoreArchive(benchmark::State& state) {
  CScoreDoc* score = Notated().Score();
  for (auto _ : state) {
    IStream* s = NewStream();
    if (score->Save(s, FALSE) != S_OK) state.SkipWithError("save failed");
    s->Release();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// `state.range(0)` 1: the side thread is kept busy, so that the load walks the song itself.
void BM_LoadScoreArchive(benchmark::State& state) {
  std::promise<void> release;
  if (state.range(0) && !zep::score::CSideThread::Get().Start([done = release.get_future().share()] { done.wait(); }))
    return state.SkipWithError("side thread busy");
  Bench& b = Notated();
  IStream* s = NewStream();
  b.Score()->Save(s, FALSE);
  {
    STATSTG st{};
    s->Stat(&st, STATFLAG_NONAME);
    state.counters["bytes_per_event"] = static_cast<double>(st.cbSize.QuadPart) / kEvents;
  }
  for (auto _ : state) {
    state.PauseTiming();
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    auto* fresh = new CScoreDoc;
    fresh->AddRef();
    DWORD flags = 0;
    fresh->Connect(b.m_doc->GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &flags);
    state.ResumeTiming();
    if (fresh->Load(s) != S_OK) state.SkipWithError("load failed");
    state.PauseTiming();
    fresh->Disconnect();
    fresh->Release();
    state.ResumeTiming();
  }
  s->Release();
  if (state.range(0)) {
    release.set_value();
    zep::score::CSideThread::Get().Wait();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}

std::string Temp(const char* name) { return "/tmp/zep-bench-score-" + std::to_string(getpid()) + "-" + name; }

void BM_SaveSongFile(benchmark::State& state) {
  CBrevanoDoc& doc = *Notated().m_doc;
  SongFileState st;
  const std::string path = Temp("save.amq");
  for (auto _ : state)
    if (!SaveSongFile(doc, path.c_str(), FILETYPE_SONG, st)) state.SkipWithError("save failed");
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_LoadSongFile(benchmark::State& state) {
  CBrevanoDoc& doc = *Notated().m_doc;
  SongFileState st;
  const std::string path = Temp("load.amq");
  SaveSongFile(doc, path.c_str(), FILETYPE_SONG, st);
  state.counters["bytes_per_event"] = static_cast<double>(std::filesystem::file_size(path)) / kEvents;
  // As with the score archive above, only the load is timed: the fresh document is made and
  // torn down with the clock stopped.
  for (auto _ : state) {
    state.PauseTiming();
    auto back = std::make_unique<CBrevanoDoc>();
    SongFileState loaded;
    state.ResumeTiming();
    if (!LoadSongFile(*back, path.c_str(), &loaded)) state.SkipWithError("load failed");
    state.PauseTiming();
    back.reset();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kEvents);
}

// An ornament template of two notes repeated to the given number of notes: each copy is placed
// from the end of the one before, so the time per note stays the same however many there are.
void BM_RepeatTemplate(benchmark::State& state) {
  zep::score::CPosList1 tpl;
  for (LONG t : {0, 120}) {
    zep::score::CPos1* e = nullptr;
    if (!tpl.AddNew(&e)) {
      state.SkipWithError("no memory");
      return;
    }
    e->m_kind = zep::score::kEvNote;
    e->m_time = t;
    e->m_duration = 100;
    e->m_bytes[0] = 60;
    e->m_bytes[1] = 90;
  }
  const LONG notes = static_cast<LONG>(state.range(0));
  for (auto _ : state) {
    zep::score::PosListPtr out = zep::score::CPhrasePlacer::RepeatTemplate(tpl, notes);
    benchmark::DoNotOptimize(out.get());
  }
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_WriteGroupEventsThroughHost)->Unit(benchmark::kMillisecond)->Iterations(3);
// The same events as the write above: marked, as the score data writes them (the second
// argument 1), and plain.
BENCHMARK(BM_InsertEventsIntoSong)->Args({kEvents, 1})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertEventsIntoSong)->Args({kEvents, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RebuildMarkedNotes)->Unit(benchmark::kMillisecond)->Iterations(3);
// A template repeated to 1,000 .. 64,000 notes: linear in the copies (fitted to N, with the fit's error).
BENCHMARK(BM_RepeatTemplate)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_InsertEventsIntoSong)->Args({10000, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveScoreArchive)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveSongFile)->Unit(benchmark::kMillisecond)->Iterations(5);
// The score archive's load walks the song on a second thread while it reads: its CPU time is
// the process's, both threads', beside the wall time.
BENCHMARK(BM_LoadScoreArchive)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();
// The same load with the side thread busy: the song is walked after the groups are read, on the
// load's own thread.
BENCHMARK(BM_LoadScoreArchive)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();
BENCHMARK(BM_LoadSongFile)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime();
// The shipped ornament templates (ArtData beside the module), each read per iteration by the
// template reader beside midicsv dumping the same file.
std::vector<std::string> TemplateFiles() {
  std::vector<std::string> files;
  const char* root = std::getenv("ZEP_ARTDATA");
  std::error_code ec;
  // Beside the benchmark in the build tree, as beside the module.
  const std::filesystem::path here = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "ArtData";
  for (const auto& e : std::filesystem::recursive_directory_iterator(root ? std::filesystem::path(root) : here, ec))
    if (e.path().extension() == ".mid") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void BM_ReadTemplates(benchmark::State& state) {
  const std::vector<std::string> files = TemplateFiles();
  if (files.empty()) return state.SkipWithError("no ArtData templates (set ZEP_ARTDATA)");
  size_t entries = 0;
  for (auto _ : state)
    for (const std::string& f : files) {
      zep::score::CPosList1 list;
      zep::score::CTemplateReader(960).Read(f.c_str(), &list);
      entries += static_cast<size_t>(list.GetCount());
    }
  benchmark::DoNotOptimize(entries);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
}

void BM_MidicsvTemplates(benchmark::State& state) {
  const std::vector<std::string> files = TemplateFiles();
  if (files.empty()) return state.SkipWithError("no ArtData templates (set ZEP_ARTDATA)");
  for (auto _ : state)
    for (const std::string& f : files)
      if (std::system(("midicsv '" + f + "' >/dev/null 2>&1").c_str()) != 0)
        return state.SkipWithError("midicsv failed (package midicsv)");
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * files.size()));
}

BENCHMARK(BM_ReadTemplates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MidicsvTemplates)->Unit(benchmark::kMicrosecond)->Iterations(20);
BENCHMARK_MAIN();
