// The arranger canvas's full repaint into its drawing surface (1000 by 260 pixels), on a song
// of 350 measures with 400 style blocks, 2,000 chord events and 350 chord boxes
// (`BM_CanvasRepaint`, at zoom 0 and 1; goal: within one 60 Hz frame, 16.7 ms: the counter
// "share_of_frame" below 1), beside the copy of the finished surface to the window
// (`BM_SurfaceBlit`, the peer; goal: the repaint within 30 times the copy).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "interfaces/MPClient.h"
#include "main/host/PluginManager.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowDC.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/style/StyleWriter.h"
#include "plugins/arrange/ui/ArrangeCanvas.h"
#include "bench/arrange/BenchArranger.h"

CWinApp theApp("ZepArrangeBench");

namespace {

// Without a display the window layer draws off screen.
const bool kOffscreen = [] {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  return true;
}();

constexpr int kMeasures = 350, kBlocks = 400, kChords = 2000, kBoxes = 350, kMeasureTicks = 3840;
const CRect kDrawable(0, 0, 1000, 260);

struct Scene {
  CBrevanoDoc song;
  CArrangeDoc* doc = nullptr;
  CWnd parent;
  std::unique_ptr<CArrangeCanvas> canvas;
  arrange::CStyleFile style;

  Scene() {
    song.CreateDefaultSong();
    {
      // A melody block over the whole song, so that it ends after 350 measures.
      CSongDocEdit edit(&song, 1, "Build");
      POSITION track = song.Tracks().FindIndex(1);
      BlockData bd;
      bd.end = kMeasures * kMeasureTicks;
      POSITION block = song.InsertBlock(track, &bd, FALSE, 0, nullptr);
      SongEventData d;
      InitSongEventData(&d);
      d.kind = EVK_NOTE;
      d.time = bd.end - 480;
      d.bytes[0] = 60;
      d.bytes[1] = 100;
      d.value = 240;
      song.InsertEvent(track, block, &d, FALSE, 0);
    }
    doc = ConnectArranger(song);
    CEditor* ed = doc->GetEditor();
    parent.CreateEx(0, nullptr, "arranger bench", WS_POPUP, CRect(0, 0, 1100, 300), nullptr, 0);
    canvas = std::make_unique<CArrangeCanvas>();
    canvas->CreateCanvas(&parent, kDrawable, 2007);
    canvas->AttachEditor(ed);
    canvas->SetZoom(0);
    canvas->RecreateSurface();
    // Chords: one every 672 ticks (seven eighths), C, Am, F and G in turn.
    const BYTE roots[4] = {0x31, 0x36, 0x34, 0x35}, types[4] = {0, 8, 0, 0};
    ed->OpenEdit("Insert Chord Event");
    for (int i = 0; i < kChords; ++i) canvas->WriteChordEvent(i * 672, roots[i % 4], types[i % 4], 0x7F, 0x7F);
    ed->CloseEdit(FALSE);
    canvas->LoadChordCache();
    // Style blocks: one a measure from measure 1, and 50 longer ones over them.
    spec();
    ed->OpenEdit("Create Style Block");
    for (int i = 0; i < kBlocks; ++i) {
      const DWORD top = i < kMeasures ? i * kMeasureTicks : (i - kMeasures) * 7 * kMeasureTicks;
      const DWORD end = top + (i < kMeasures ? kMeasureTicks : 4 * kMeasureTicks);
      CStyleBlk* blk = nullptr;
      ed->NewStyle(&blk, 0, 0, 0);
      blk->LoadSection(style, i % 2, top, end, 960, ed->GetPartTrkArray(), *ed->GetPortRef());
      ed->AddStyle(top, blk, TRUE);
      blk->m_visible = TRUE;
    }
    ed->CloseEdit(FALSE);
    // Chord boxes: one a measure with three candidate rows of four chords, the first chosen.
    for (int i = 0; i < kBoxes; ++i) {
      CChordBoxItem* box = canvas->AddChordBox(i + 1, 1, 1, 1, 3);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
          box->SetRowCode(r, c, roots[(r + c) % 4]);
          box->SetRowType(r, c, types[(r + c) % 4]);
          box->AddRowName(r, "Am7");
        }
      box->SetSelected(i % 2);
    }
    // Shown from measure 100 on.
    canvas->SetScroll(canvas->MeasPosToX(99, 1, 0));
  }

  void spec() {
    arrange::StyleSpec s;
    s.division = 480;
    s.name = "Bench";
    for (const char* name : {"Main A", "Fill In AA"}) s.sections.push_back({name, 1920, {{0, 2, 48, 100, 240}}, {}});
    s.tables.push_back({{"Main A", "Fill In AA"}, {arrange::OpenTable(2, 10, 0, 0)}});
    style.ReadImage(arrange::WriteStyleFile(s), "bench.sty", 960);
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;
  return *scene;
}

void BM_CanvasRepaint(benchmark::State& state) {
  Scene& s = TheScene();
  s.canvas->SetZoom(static_cast<int>(state.range(0)));
  s.canvas->SetScroll(s.canvas->MeasPosToX(99, 1, 0));
  for (auto _ : state)
    if (!s.canvas->Render(kDrawable)) state.SkipWithError("no surface");
  // The repaint's time as a part of one 60 Hz frame (goal: below 1).
  state.counters["share_of_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// At the narrowest zoom (0) and at the window's default (1).
BENCHMARK(BM_CanvasRepaint)->ArgName("zoom")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SurfaceBlit(benchmark::State& state) {
  Scene& s = TheScene();
  s.canvas->Render(kDrawable);
  CClientDC dc(s.canvas.get());
  for (auto _ : state) s.canvas->Surface()->Present(&dc, kDrawable, kDrawable);
}
BENCHMARK(BM_SurfaceBlit)->Unit(benchmark::kMillisecond);

}  // namespace
