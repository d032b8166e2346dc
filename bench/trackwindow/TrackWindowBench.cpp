// The track window: a full repaint of the block area over the one-million-note, 16-track MIDI
// file, at its start and scrolled to its middle, against the 16.7 ms of one 60 Hz frame
// ("frame_ms" is the budget); with 100,000 controller values added on the first track, one edit
// (a block moved, a value changed) from its notifications to the repainted area, through the
// pending changes beside a rebuild of every record and a full repaint; the controller lane and a
// note lane repainted from their block's start in the song's middle; the peak cache of a minute of stereo built from the wave beside
// `sox file -n stat` reading the same wave, and loaded from its ".awc" file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/midifile/MillionNoteFile.h"
#include "main/files/FileManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/MainFrame.h"
#include "main/shell/SongDocument.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "main/trackwin/WavePeakCache.h"

namespace {

CBrevanoApp theApp;

void StartApp() {
  static bool started = false;
  if (started) return;
  started = true;
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!std::getenv("ZEP_REGISTRY_DIR")) {
    static const std::string dir = "/tmp/zep-bench-trackwindow-" + std::to_string(getpid());
    setenv("ZEP_REGISTRY_DIR", dir.c_str(), 1);
  }
  static char arg0[] = "bench_trackwindow";
  static char* argv[] = {arg0, nullptr};
  AfxWinInit(1, argv);
  theApp.m_lpCmdLine = nullptr;
  theApp.SetRegistryKey("VELTRA");
  theApp.CreatePluginList();
  theApp.AddDocTemplate(new CSongDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CTrkParamView)));
  SetFileMessageSink([](const char*) {});
}

// The million-note song in a 1280 x 720 frame, opened once.
CTrkBlkRoll* MillionNoteRoll() {
  static CTrkBlkRoll* roll = [] () -> CTrkBlkRoll* {
    StartApp();
    CSongDocument* doc = nullptr;
    if (theApp.OpenSong(zep::bench::MillionNoteFile().c_str(), &doc) != 0 || !doc) return nullptr;
    auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    if (!frame) return nullptr;
    frame->SetWindowPos(nullptr, 0, 0, 1280, 720, SWP_NOZORDER);
    frame->RecalcLayout();
    AfxPumpPending();
    auto* view = dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1));
    if (auto* params = view ? view->GetParamView() : nullptr) params->SetRowZoom(2);  // all 16 rows in view
    return view ? view->GetRoll() : nullptr;
  }();
  return roll;
}

void Repaint(benchmark::State& state, bool middle) {
  CTrkBlkRoll* roll = MillionNoteRoll();
  if (!roll) {
    state.SkipWithError("the song did not open");
    return;
  }
  CRect client;
  roll->GetClientRect(&client);
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
  CBitmap* old = dc.SelectObject(&bitmap);
  const int origin = middle ? roll->ContentXOfTick(zep::bench::kMillionFileNotesPerTrack * 240 / 2) : 0;
  roll->SetScrollOrigin(origin, 0);
  for (auto _ : state) {
    // A full repaint from scratch: no drawing cache to resume from.
    roll->ClearDrawingCache();
    dc.FillSolidRect(&client, roll->m_background);
    roll->Draw(&dc, client);
  }
  dc.SelectObject(old);
  state.counters["frame_ms"] = 1000.0 / 60.0;
  state.counters["width"] = client.Width();
  state.counters["height"] = client.Height();
}

void BM_RepaintBlockAreaAtStart(benchmark::State& state) { Repaint(state, false); }
void BM_RepaintBlockAreaInTheMiddle(benchmark::State& state) { Repaint(state, true); }

// An off-screen picture of the roll's client size.
struct Canvas {
  explicit Canvas(CTrkBlkRoll* roll) {
    roll->GetClientRect(&client);
    CClientDC screen(nullptr);
    dc.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, client.Width(), client.Height());
    old = dc.SelectObject(&bitmap);
  }
  ~Canvas() { dc.SelectObject(old); }
  void Paint(CTrkBlkRoll* roll, const CRect& area) {
    dc.FillSolidRect(&area, roll->m_background);
    roll->Draw(&dc, area);
  }
  CRect client;
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

// The million-note song with 100,000 values of controller 7 across the first track's block, which
// shows them as its curve, and a one-beat block on the second track that the edit moves.
struct EditScene {
  CTrkBlkRoll* roll = nullptr;
  CTrkParamView* params = nullptr;
  CBrevanoDoc* song = nullptr;
  POSITION lane = nullptr, laneBlock = nullptr, value = nullptr;
  POSITION moved = nullptr, movedBlock = nullptr;
  int edits = 0;
};

EditScene* Scene() {
  static EditScene* scene = []() -> EditScene* {
    CTrkBlkRoll* roll = MillionNoteRoll();
    auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    auto* view = frame ? dynamic_cast<CTrkBlkView*>(frame->Splitter().GetPane(0, 1)) : nullptr;
    if (!roll || !view) return nullptr;
    auto* s = new EditScene;
    s->roll = roll;
    s->params = view->GetParamView();
    s->song = frame->GetSong();
    CBrevanoDoc* song = s->song;
    s->lane = song->Tracks().FindIndex(1);
    s->laneBlock = song->GetFirstBlockPosition(s->lane);
    s->moved = song->Tracks().FindIndex(2);
    {
      CSongEdit edit(song, 1, "bench");
      TrackData td;
      song->GetTrackData(s->lane, &td);
      td.paramKinds = 0x100;
      td.paramController = 7;
      song->SetTrackData(s->lane, &td, TRUE);
      BlockData bd;
      song->GetBlockData(s->lane, s->laneBlock, &bd);
      const int span = bd.end - bd.start;
      for (int i = 0; i < 100000; ++i) {
        SongEventData e{};
        e.kind = EVK_CONTROL;
        e.time = static_cast<int>(static_cast<int64_t>(span) * i / 100000);
        e.bytes[0] = 7;
        e.bytes[1] = static_cast<BYTE>((i * 13) % 128);
        POSITION p = song->InsertEvent(s->lane, s->laneBlock, &e, FALSE, 0);
        if (!s->value && e.time >= 19200) s->value = p;  // beside the moved block
      }
      BlockData beat;
      beat.start = 19200;
      beat.end = 20160;
      s->movedBlock = song->InsertBlock(s->moved, &beat, FALSE, 0, nullptr);
    }
    song->ClearUndoHistory();
    AfxPumpPending();
    if (!s->value || !s->movedBlock) return nullptr;
    return s;
  }();
  return scene;
}

// The block moves by a beat and back, the value goes up and down, as one step each time.
void EditOnce(EditScene& s) {
  CSongEdit edit(s.song, 1, "bench");
  s.song->MoveBlock(s.moved, s.movedBlock, s.moved, (s.edits & 1) ? 19200 : 19680);
  SongEventData d{};
  s.song->GetEventData(s.lane, s.laneBlock, s.value, &d, FALSE);
  d.bytes[1] ^= 0x20;
  s.song->ModifyEvent(s.lane, s.laneBlock, s.value, &d, FALSE);
  ++s.edits;
}

void EditToRepaint(benchmark::State& state, bool incremental) {
  EditScene* s = Scene();
  if (!s) {
    state.SkipWithError("the song did not open");
    return;
  }
  CTrkBlkRoll* roll = s->roll;
  roll->SetScrollOrigin(0, 0);
  Canvas canvas(roll);
  canvas.Paint(roll, canvas.client);
  roll->ValidateRect(nullptr);
  double area = 0;
  for (auto _ : state) {
    // The song's own change is the same for both; the time runs from its notifications on.
    state.PauseTiming();
    EditOnce(*s);
    state.ResumeTiming();
    CRect update;
    if (incremental) {
      roll->SendMessage(WM_TRK_REBUILD, 0, 0);
      roll->GetUpdateRect(&update);
    } else {
      // Every record made again and the whole pane drawn from each block's start.
      roll->ClearDrawingCache();
      roll->RebuildAll();
      update = canvas.client;
    }
    if (!update.IsRectEmpty()) canvas.Paint(roll, update);
    area += static_cast<double>(update.Width()) * update.Height();
    state.PauseTiming();
    roll->SendMessage(WM_TRK_REBUILD, 0, 0);
    roll->ValidateRect(nullptr);
    AfxPumpPending();
    s->song->ClearUndoHistory();
    roll->ValidateRect(nullptr);
    state.ResumeTiming();
  }
  state.counters["frame_ms"] = 1000.0 / 60.0;
  state.counters["repainted_px"] = benchmark::Counter(area, benchmark::Counter::kAvgIterations);
}

void BM_EditToRepaintIncremental(benchmark::State& state) { EditToRepaint(state, true); }
void BM_EditToRepaintRebuildAll(benchmark::State& state) { EditToRepaint(state, false); }

// One lane in the song's middle, drawn from its block's first event.
void LaneMidSong(benchmark::State& state, int trackIndex) {
  EditScene* s = Scene();
  if (!s) {
    state.SkipWithError("the song did not open");
    return;
  }
  CTrkBlkRoll* roll = s->roll;
  BlockData bd;
  s->song->GetBlockData(s->lane, s->laneBlock, &bd);
  roll->SetScrollOrigin(roll->ContentXOfTick((bd.start + bd.end) / 2), 0);
  Canvas canvas(roll);
  const TrkRowSpan span = s->params->Tree().TrackRowSpan(s->song->Tracks().FindIndex(trackIndex));
  const CRect lane(canvas.client.left, span.top - roll->m_originY, canvas.client.right, span.bottom - roll->m_originY);
  for (auto _ : state) {
    roll->ClearDrawingCache();
    canvas.Paint(roll, lane);
  }
  roll->SetScrollOrigin(0, 0);
  state.counters["frame_ms"] = 1000.0 / 60.0;
}

void BM_RepaintControllerLaneMidSong(benchmark::State& state) { LaneMidSong(state, 1); }
void BM_RepaintNoteLaneMidSong(benchmark::State& state) { LaneMidSong(state, 3); }

// A minute of 44.1 kHz 16-bit stereo, written once.
const std::string& MinuteWave() {
  static const std::string path = [] {
    const std::string p = "/tmp/zep-bench-trackwindow-" + std::to_string(getpid()) + ".wav";
    const int rate = 44100, frames = 2646000;
    FILE* f = std::fopen(p.c_str(), "wb");
    auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    const uint32_t data = frames * 4u;
    std::fwrite("RIFF", 1, 4, f);
    put32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(2);
    put32(rate);
    put32(rate * 4);
    put16(4);
    put16(16);
    std::fwrite("data", 1, 4, f);
    put32(data);
    std::vector<int16_t> buf(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
      buf[2 * static_cast<size_t>(i)] = static_cast<int16_t>(20000 * std::sin(i * 0.0628));
      buf[2 * static_cast<size_t>(i) + 1] = static_cast<int16_t>(15000 * std::sin(i * 0.031));
    }
    std::fwrite(buf.data(), 2, buf.size(), f);
    std::fclose(f);
    // The wave is older than any peak file made from it.
    const std::string touch = "touch -d '1 minute ago' '" + p + "'";
    if (std::system(touch.c_str()) != 0) std::fprintf(stderr, "touch failed\n");
    return p;
  }();
  return path;
}

void BM_BuildPeakCache(benchmark::State& state) {
  const std::string& wave = MinuteWave();
  const std::string awc = CWavePeakCache::CacheFileName(wave);
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(awc.c_str());
    state.ResumeTiming();
    CWavePeakCache cache(WaveFormat{1, 2, 44100, 176400, 4, 16});
    if (!cache.Build(wave)) state.SkipWithError("build failed");
  }
}

void BM_SoxStat(benchmark::State& state) {
  const std::string cmd = "sox '" + MinuteWave() + "' -n stat 2>/dev/null";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sox failed");
}

void BM_LoadPeakCache(benchmark::State& state) {
  const std::string& wave = MinuteWave();
  {
    CWavePeakCache first(WaveFormat{1, 2, 44100, 176400, 4, 16});
    first.Build(wave);
  }
  for (auto _ : state) {
    CWavePeakCache cache(WaveFormat{1, 2, 44100, 176400, 4, 16});
    if (!cache.Load(wave)) state.SkipWithError("load failed");
  }
}

}  // namespace

BENCHMARK(BM_RepaintBlockAreaAtStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintBlockAreaInTheMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPeakCache)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SoxStat)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadPeakCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditToRepaintIncremental)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditToRepaintRebuildAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintControllerLaneMidSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintNoteLaneMidSong)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
