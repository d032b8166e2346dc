// The piano roll's song mirror reading a block of 100,000 notes, beside the bare walk of the
// same events through the host's event list in one read bracket (the mirror should stay within
// twice the walk); and the note pane's full repaint with all 10,000 notes in view, beside a
// bare fill of the same area (the repaint should fit in one frame at 60 Hz, 16.7 ms); and the
// update message's pass after one inserted note with the repaint of the area it covers, beside
// that full repaint (at least 20 times faster).
#include <benchmark/benchmark.h>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/FakeHost.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/GdiObject.h"
#include "plugins/piano/NoteRollWnd.h"
#include "plugins/piano/PianoDoc.h"

namespace {

CWinApp theApp("ZepPianoBench");
constexpr int kMirrorNotes = 100000;  // the block the mirror reads
constexpr int kNotes = 10000;         // the notes in view for the repaints

// A document connected to a fake host whose one block holds `notes` notes.
struct Song {
  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  CPianoDoc* doc = new CPianoDoc;
  IMPClient* client = static_cast<IMPClient*>(doc->GetIdentity());
  POSITION track = nullptr, block = nullptr;
  explicit Song(int notes = kNotes) {
    client->AddRef();
    auto& t = host->AddTrack("piano");
    auto& b = host->AddBlock(t, 0, static_cast<int64_t>(notes) * 120 + 3840);
    for (int i = 0; i < notes; ++i) {
      auto& e = host->AddEvent(b, static_cast<int64_t>(i) * 120);
      e.note = static_cast<BYTE>(36 + i % 48);
      e.duration = 100;
    }
    track = zep::fwtest::FakeHost::Handle(&t);
    block = zep::fwtest::FakeHost::Handle(&b);
    DWORD occasions = 0;
    client->Connect(host->Identity(), nullptr, 1, 0, &occasions);
  }
  ~Song() {
    client->Disconnect();
    client->Release();
    host->Release();
  }
};

void BM_MirrorLoad100kNotes(benchmark::State& state) {
  Song song(kMirrorNotes);
  CNoteRollWnd pane(song.doc);
  pane.m_track = song.track;
  pane.m_block = song.block;
  for (auto _ : state) {
    pane.LoadBlocks({{song.track, song.block}});
    benchmark::DoNotOptimize(pane.Lists().front().notes.data());
  }
  state.counters["notes"] = static_cast<double>(pane.CurrentList() ? pane.CurrentList()->notes.size() : 0);
}
BENCHMARK(BM_MirrorLoad100kNotes)->Unit(benchmark::kMillisecond);

void BM_RawEventWalk100kNotes(benchmark::State& state) {
  Song song(kMirrorNotes);
  size_t n = 0;
  for (auto _ : state) {
    CDocAccess read(song.doc);
    n = 0;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    BOOL ok = song.doc->GetFirstEventEx(song.track, song.block, &event, &e, &next, MPFILTER_ALLKINDS);
    while (ok && event) {
      n += e.kind == MPEVENT_NOTE;
      CEventTransform::ClearEventRecord(e);
      if (!next) break;
      ok = song.doc->GetNextEventEx(song.track, song.block, &event, &e, &next, MPFILTER_ALLKINDS);
    }
    benchmark::DoNotOptimize(n);
  }
  state.counters["notes"] = static_cast<double>(n);
}
BENCHMARK(BM_RawEventWalk100kNotes)->Unit(benchmark::kMillisecond);

// The pane zoomed out so the whole block is in view, and a memory DC of the pane's size.
struct Canvas {
  Song song;
  CNoteRollWnd pane{song.doc};
  CBitmap bitmap;
  CDC dc;
  CRect area;
  Canvas() {
    pane.m_track = song.track;
    pane.m_block = song.block;
    pane.LoadBlocks({{song.track, song.block}});
    pane.SetZoom(512);
    area = CRect(0, 0, pane.TimeToX(kNotes * 120 + 3840) + 1, 128 * pane.GetRowHeight());
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateBitmap(area.Width(), area.Height(), 1, 32, nullptr);
    dc.SelectObject(&bitmap);
  }
};

void BM_RepaintAllNotesInView(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) c.pane.Draw(&c.dc, c.area);
  state.counters["notes"] = static_cast<double>(c.pane.CurrentList() ? c.pane.CurrentList()->notes.size() : 0);
  state.counters["width"] = c.area.Width();
}
BENCHMARK(BM_RepaintAllNotesInView)->Unit(benchmark::kMillisecond);

// The song's notice of one inserted note, the update message's read of it and the repaint of
// the area it covers. The note stays in the host: each notice replaces the pane's item for it.
void BM_InsertPassAndRepaint(benchmark::State& state) {
  Canvas c;
  auto& block = *reinterpret_cast<zep::fwtest::FakeBlock*>(c.song.block);
  auto& e = c.song.host->AddEvent(block, kNotes / 2 * 120 + 60);
  e.note = 90;
  e.duration = 100;
  tagMPNOTIFY inserted{};
  inserted.kind = MPNOTIFY_EDIT;
  inserted.level = MPLEVEL_EVENT;
  inserted.code = 0x20000;
  inserted.second = {c.song.track, c.song.block, zep::fwtest::FakeHost::Handle(&e)};
  CRect changed;
  for (auto _ : state) {
    c.pane.PaneOnNotify(&inserted);
    c.pane.ApplyQueuedChanges(&changed);
    c.pane.Draw(&c.dc, changed);
  }
  state.counters["notes"] = static_cast<double>(c.pane.CurrentList() ? c.pane.CurrentList()->notes.size() : 0);
  state.counters["area"] = changed.Width() * changed.Height();
}
BENCHMARK(BM_InsertPassAndRepaint)->Unit(benchmark::kMillisecond);

void BM_BareFillOfThePane(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) c.dc.FillSolidRect(&c.area, RGB(250, 250, 250));
  state.counters["width"] = c.area.Width();
}
BENCHMARK(BM_BareFillOfThePane)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
