// The event list over one block of 100,000 events in the program's own song and host (a
// csvmidi-made file), each case beside its peer:
// - the list's rows of the block beside one walk of the block through the host's event list
//   (within 1.5x);
// - the file opened and every row's nine texts formatted beside midicsv's whole run on the
//   same file (no slower);
// - the pass that follows one changed event beside building the block's rows again (at least
//   100x faster).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/support/Spawn.h"
#include "framework/view/EventTransform.h"
#include "main/files/SongFile.h"
#include "main/host/PluginManager.h"
#include "main/song/Block.h"
#include "main/song/BrevanoDoc.h"
#include "plugins/list/ListDoc.h"
#include "plugins/list/ListVariant.h"
#include "plugins/list/ListWnd.h"
#include "platform/afx/ui/App.h"

// The benchmark links the list's library on its own: it is the event list.
const ListVariant& ListBuildVariant() {
  static const ListVariant variant{&kListDocument, &kListPage, false, 1, 0, "", [] { return "List"; }};
  return variant;
}

namespace {

CWinApp theApp("ZepListBench");

constexpr int kEvents = 100000;

// The folder the song is made in, removed when the program ends.
struct SongFolder {
  std::string dir;
  ~SongFolder() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

// A type 1 file: a conductor track, and one MIDI track of notes with controllers and program
// changes between them, 100,000 events in all once note-offs are joined to their notes.
const std::string& SongFile() {
  static std::string path;
  if (!path.empty()) return path;
  const std::string dir = (std::filesystem::temp_directory_path() / ("zep_bench_list_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  static SongFolder folder;
  folder.dir = dir;
  std::ofstream csv(dir + "/song.csv");
  csv << "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n2, 0, Start_track\n";
  int64_t t = 0;
  for (int i = 0; i < kEvents; ++i, t += 60) {
    if (i % 10 == 9) csv << "2, " << t << ", Control_c, 0, 7, " << i % 128 << "\n";
    else if (i % 50 == 0) csv << "2, " << t << ", Program_c, 0, " << i % 128 << "\n";
    else csv << "2, " << t << ", Note_on_c, 0, " << 36 + i % 48 << ", 90\n2, " << t + 50 << ", Note_off_c, 0, " << 36 + i % 48 << ", 0\n";
  }
  csv << "2, " << t + 60 << ", End_track\n0, 0, End_of_file\n";
  csv.close();
  const std::string mid = dir + "/song.mid";
  if (std::system(("csvmidi '" + dir + "/song.csv' '" + mid + "'").c_str()) != 0) return path;
  path = mid;
  return path;
}

// The song read from the file and a list document connected to its host, as a window plug-in
// is; the list's grid on the MIDI track's block.
struct Listed {
  CBrevanoDoc* song = new CBrevanoDoc;
  CListDoc* doc = new CListDoc;
  CListWnd grid;
  POSITION track = nullptr, block = nullptr;
  bool ok = false;
  explicit Listed(const std::string& path) {
    SongFileState state;
    if (path.empty() || !OpenSongFile(*song, path.c_str(), &state)) return;
    static_cast<IUnknown*>(doc->GetIdentity())->AddRef();
    DWORD occasions = 0;
    if (FAILED(static_cast<IMPClient*>(doc->GetIdentity())
                   ->Connect(song->GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &occasions)))
      return;
    track = song->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(track);
    block = track ? song->GetFirstBlockPosition(track) : nullptr;
    grid.m_doc = doc;
    ok = block != nullptr;
  }
  ~Listed() {
    grid.m_doc = nullptr;
    static_cast<IMPClient*>(doc->GetIdentity())->Disconnect();
    static_cast<IUnknown*>(doc->GetIdentity())->Release();
    delete song;
  }
};

// False, the case skipped, without the song.
bool Ready(benchmark::State& state, bool ok) {
  if (!ok) state.SkipWithError("no song (csvmidi missing?)");
  return ok;
}

void BM_ListRowsOf100kEventBlock(benchmark::State& state) {
  Listed l(SongFile());
  if (!Ready(state, l.ok)) return;
  int rows = 0;
  for (auto _ : state) rows = l.grid.BuildRows({{l.track, l.block}});
  state.counters["rows"] = rows;
}
BENCHMARK(BM_ListRowsOf100kEventBlock)->Unit(benchmark::kMillisecond);

void BM_HostEventListWalkOf100kEventBlock(benchmark::State& state) {
  Listed l(SongFile());
  if (!Ready(state, l.ok)) return;
  size_t n = 0;
  for (auto _ : state) {
    CDocAccess read(l.doc);
    n = 0;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    BOOL more = l.doc->GetFirstEventEx(l.track, l.block, &event, &e, &next, MPFILTER_ALLKINDS);
    while (more && event) {
      ++n;
      CEventTransform::ClearEventRecord(e);
      if (!next) break;
      more = l.doc->GetNextEventEx(l.track, l.block, &event, &e, &next, MPFILTER_ALLKINDS);
    }
    benchmark::DoNotOptimize(n);
  }
  state.counters["events"] = static_cast<double>(n);
}
BENCHMARK(BM_HostEventListWalkOf100kEventBlock)->Unit(benchmark::kMillisecond);

// One note in the middle of the block is changed; the host's notification of it is handed to
// the grid and the pass it queues is run, as the posted message would run it.
void BM_ListOneNotificationPass(benchmark::State& state) {
  Listed l(SongFile());
  if (!Ready(state, l.ok)) return;
  l.grid.BuildRows({{l.track, l.block}});
  POSITION changed = nullptr;
  SongEventData d;
  int index = 0;
  for (POSITION p = l.song->GetFirstEventPosition(l.track, l.block); p && !changed; ++index) {
    const POSITION here = p;
    if (!l.song->GetNextEvent(l.track, l.block, &p, &d, FALSE)) break;
    if (index >= kEvents / 2 && d.kind == MPEVENT_NOTE) changed = here;
  }
  if (!changed) {
    state.SkipWithError("no note");
    return;
  }
  {
    CSongDocEdit edit(l.song, 1, "Change");
    d.bytes[1] = 64;
    l.song->ModifyEvent(l.track, l.block, changed, &d, FALSE);
  }
  tagMPNOTIFY record{};
  record.kind = MPNOTIFY_EDIT;
  record.code = 0x210000;
  record.level = MPLEVEL_EVENT;
  record.first = {l.track, l.block, changed};
  for (auto _ : state) {
    l.grid.OnHint(record);
    l.grid.ProcessQueue(0, 0);
  }
  state.counters["rows"] = l.grid.RowCount();
}
BENCHMARK(BM_ListOneNotificationPass)->Unit(benchmark::kMicrosecond);

// Every row's nine texts as a paint pass over a page long enough for all of them writes them,
// in one read of the song; the characters they hold.
size_t FormatEveryRow(Listed& l) {
  l.grid.BuildRows({{l.track, l.block}});
  size_t characters = 0;
  CDocAccess read(l.doc);
  l.grid.PaintPass(INT_MAX, [&](int, int, const RowTexts& texts, bool, bool) {
    for (int c = 0; c < kListColumns; ++c) characters += static_cast<size_t>(texts.text[c].GetLength());
  });
  return characters;
}

void BM_ListOpenAndFormatEveryRow(benchmark::State& state) {
  const std::string& path = SongFile();
  if (!Ready(state, !path.empty())) return;
  size_t characters = 0;
  for (auto _ : state) {
    Listed l(path);
    characters = FormatEveryRow(l);
    benchmark::DoNotOptimize(characters);
  }
  state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_ListOpenAndFormatEveryRow)->Unit(benchmark::kMillisecond);

// The same without the file's reading: where the time of the case above goes.
void BM_ListFormatEveryRow(benchmark::State& state) {
  Listed l(SongFile());
  if (!Ready(state, l.ok)) return;
  size_t characters = 0;
  for (auto _ : state) benchmark::DoNotOptimize(characters = FormatEveryRow(l));
  state.counters["characters"] = static_cast<double>(characters);
}
BENCHMARK(BM_ListFormatEveryRow)->Unit(benchmark::kMillisecond);

// The processor time of the finished child processes, in seconds.
double ChildSeconds() {
  rusage use{};
  getrusage(RUSAGE_CHILDREN, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// One run of midicsv on the file, its text to /dev/null, as a process of its own. False when it
// failed.
bool RunMidicsv(const std::string& path) { return zep::bench::RunProgram({"midicsv", path}).ok; }

// Its processor time is the child's (the counter "cpu_ms", beside the list's CPU column); the
// time column is the wall time of the whole run, process start included.
void BM_MidicsvWholeRun(benchmark::State& state) {
  const std::string& path = SongFile();
  if (!Ready(state, !path.empty())) return;
  const double before = ChildSeconds();
  for (auto _ : state)
    if (!RunMidicsv(path)) state.SkipWithError("midicsv failed");
  state.counters["cpu_ms"] = benchmark::Counter((ChildSeconds() - before) * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MidicsvWholeRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
