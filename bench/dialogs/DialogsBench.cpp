// The measure dialog's insertion into the one-million-note song beside the same shifts made
// directly on the song in one undoable step; each step is undone outside the timing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/midifile/MillionNoteFile.h"
#include "main/files/FileManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/MeasureEdit.h"
#include "main/shell/SongDocument.h"
#include "main/appstate/SongEdit.h"
#include "main/shell/SongPanes.h"
#include "main/song/BrevanoDoc.h"

namespace {

// Two cases edit the same song, which the first of them to run opens and both then share. Each
// timed edit is followed by UndoStep with the timer paused, so the next iteration starts from the
// unshifted song. One case goes through InsertMeasures; the other goes through ShiftDirectly,
// which makes the shifts with the song's own calls inside one CSongEdit. A song that fails to open
// stays null for the whole run, and each case then skips with an error.
CBrevanoApp theApp;
// At 960 ticks a quarter, 4 x 960 = 3840 is where measure 2 begins, and 2 x 3 x 960 = 5760 is the
// length inserted.
constexpr int kStart = 3840, kLength = 5760;  // measure 2 of 4/4; two measures of 3/4

CBrevanoDoc* OpenMillionNoteSong() {
  static CBrevanoDoc* song = [] {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("ZEP_REGISTRY_DIR")) {
      static const std::string dir = "/tmp/zep-bench-dialogs-" + std::to_string(getpid());
      setenv("ZEP_REGISTRY_DIR", dir.c_str(), 1);
    }
    static char arg0[] = "bench_dialogs";
    static char* argv[] = {arg0, nullptr};
    AfxWinInit(1, argv);
    theApp.m_lpCmdLine = nullptr;
    theApp.SetRegistryKey("VELTRA");
    theApp.CreatePluginList();
    theApp.AddDocTemplate(new CSongDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CMainFrame),
                                               RUNTIME_CLASS(CTrackParamPane)));
    SetFileMessageSink([](const char*) {});
    CSongDocument* doc = nullptr;
    if (theApp.OpenSong(zep::bench::MillionNoteFile().c_str(), &doc) != 0 || !doc) return static_cast<CBrevanoDoc*>(nullptr);
    auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    return frame ? frame->GetSong() : nullptr;
  }();
  return song;
}

void UndoStep(CBrevanoDoc* song) {
  CSongEdit edit(song, 1, "");
  if (edit.IsOpen()) song->Undo();
}

// What the dialog's edit does, written out directly: the conductor's events from the back,
// the new meter, then every track's straddling block split and the later blocks moved.
bool ShiftDirectly(CBrevanoDoc* song) {
  CSongEdit edit(song, 1, "Shift");
  if (!edit.IsOpen()) return false;
  POSITION conductor = song->GetConductorTrack();
  POSITION cblock = song->GetFirstBlockPosition(conductor);
  // GetPrevEvent moves p on, so `at` keeps the event to modify. Working from the back keeps the
  // order: an event at 7680 has gone to 13440 before the one at 3840 goes to 9600.
  for (POSITION p = song->GetLastEventPosition(conductor, cblock); p;) {
    POSITION at = p;
    SongEventData d;
    if (!song->GetPrevEvent(conductor, cblock, &p, &d, TRUE) || d.time < kStart) break;
    d.time += kLength;
    if (!song->ModifyEvent(conductor, cblock, at, &d, TRUE)) return false;
  }
  // A MIDI time signature: 3 over 2 to the power 2, so 3/4, with 24 clocks a click and 8
  // thirty-seconds a quarter. It goes in after the shift, so it stays at kStart.
  BYTE meter[5] = {0x58, 3, 2, 24, 8};
  SongEventData m;
  InitSongEventData(&m);
  m.kind = EVK_META;
  m.time = kStart;
  m.size = 5;
  m.data = meter;
  if (!song->InsertEvent(conductor, cblock, &m, TRUE, 0)) return false;
  POSITION t = conductor;
  TrackData td;
  // Steps past the conductor, whose events are already shifted.
  song->GetNextTrackData(&t, &td);
  while (t) {
    POSITION track = t;
    song->GetNextTrackData(&t, &td);
    std::vector<std::pair<POSITION, int>> later;
    for (POSITION b = song->GetFirstBlockPosition(track); b;) {
      POSITION at = b;
      BlockData bd;
      if (!song->GetNextBlockData(track, &b, &bd)) break;
      // A block from 0 to 7680 is split at 3840 and only its second half moves, to 9600. A block
      // ending exactly at kStart stays where it is.
      if (bd.start < kStart && bd.end > kStart) {
        POSITION second = song->SplitBlock(track, at, kStart);
        if (!second) return false;
        later.emplace_back(second, kStart);
      } else if (bd.start >= kStart) {
        later.emplace_back(at, bd.start);
      }
    }
    // The last block moves first, so that no block is put down on a later one still waiting to
    // move.
    for (auto it = later.rbegin(); it != later.rend(); ++it)
      if (!song->MoveBlock(track, it->first, track, it->second + kLength)) return false;
  }
  return true;
}

void BM_InsertMeasure(benchmark::State& state) {
  CBrevanoDoc* song = OpenMillionNoteSong();
  if (!song) {
    state.SkipWithError("the song did not open");
    return;
  }
  for (auto _ : state) {
    if (InsertMeasures(song, 2, 3, 2, 2, "Insert Measure") != MeasureEditResult::kDone) state.SkipWithError("refused");
    state.PauseTiming();
    UndoStep(song);
    state.ResumeTiming();
  }
}

void BM_SameShiftsDirectly(benchmark::State& state) {
  CBrevanoDoc* song = OpenMillionNoteSong();
  if (!song) {
    state.SkipWithError("the song did not open");
    return;
  }
  for (auto _ : state) {
    if (!ShiftDirectly(song)) state.SkipWithError("refused");
    state.PauseTiming();
    UndoStep(song);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(BM_InsertMeasure)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameShiftsDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
