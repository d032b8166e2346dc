// The drum grid beside the piano roll's note pane, each painting the same 20,000 notes all in
// view (the grid should stay within 1.5 times the note pane); and the instrument pane's posted
// pass over the notices of 1,000 program changes inserted in a drum track beside one walk of
// that track's events through the host's event list (the pass should be no slower).
#include <benchmark/benchmark.h>

#include <memory>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/FakeHost.h"
#include "framework/view/EventTransform.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "plugins/drum/DrumDoc.h"
#include "plugins/drum/DrumInstWnd.h"
#include "plugins/drum/DrumRollWnd.h"

namespace {

CWinApp theApp("ZepDrumBench");

// A drum document connected to a fake host whose one block holds the events made by fill.
struct Song {
  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  CDrumDoc* doc = new CDrumDoc;
  IMPClient* client = static_cast<IMPClient*>(doc->GetIdentity());
  POSITION track = nullptr, block = nullptr;
  zep::fwtest::FakeBlock* fake = nullptr;
  explicit Song(int64_t end) {
    client->AddRef();
    auto& t = host->AddTrack("kit");
    fake = &host->AddBlock(t, 0, end);
    track = zep::fwtest::FakeHost::Handle(&t);
    block = zep::fwtest::FakeHost::Handle(fake);
  }
  void Connect() {
    DWORD occasions = 0;
    client->Connect(host->Identity(), nullptr, 1, 0, &occasions);
  }
  ~Song() {
    client->Disconnect();
    client->Release();
    host->Release();
  }
};

// 20,000 notes over the 128 keys, every 48 ticks: at 512 ticks a pixel they span 1,875 pixels.
constexpr int kHits = 20000, kStep = 48;
constexpr WORD kZoom = 512;

std::unique_ptr<Song> HitSong() {
  auto song = std::make_unique<Song>(static_cast<int64_t>(kHits) * kStep + 3840);
  for (int i = 0; i < kHits; ++i) {
    auto& e = song->host->AddEvent(*song->fake, static_cast<int64_t>(i) * kStep);
    e.note = static_cast<BYTE>((i * 7) % 128);
    e.velocity = static_cast<BYTE>(1 + (i * 13) % 127);
    e.duration = 40;
  }
  song->Connect();
  return song;
}

// Paints the pane's whole content (every row, every hit) into an off-screen picture.
void Repaint(benchmark::State& state, CNoteRollWnd& pane) {
  const CRect all(0, 0, 1900, 128 * pane.GetRowHeight());
  CClientDC screen(nullptr);
  CDC dc;
  dc.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, all.Width(), all.Height());
  CBitmap* old = dc.SelectObject(&bitmap);
  for (auto _ : state) {
    dc.FillSolidRect(&all, pane.m_background);
    pane.Draw(&dc, all);
  }
  dc.SelectObject(old);
  state.counters["notes"] = static_cast<double>(pane.CurrentList() ? pane.CurrentList()->notes.size() : 0);
}

void BM_DrumGridRepaint20kHits(benchmark::State& state) {
  auto song = HitSong();
  CDrumRollWnd grid(song->doc);
  CDrumInstWnd inst(song->doc);
  grid.m_inst = &inst;
  inst.m_grid = &grid;
  grid.m_zoom = kZoom;
  grid.m_track = song->track;
  grid.m_block = song->block;
  grid.LoadBlocks({{song->track, song->block}});
  Repaint(state, grid);
}
BENCHMARK(BM_DrumGridRepaint20kHits)->Unit(benchmark::kMillisecond);

void BM_NotePaneRepaint20kNotes(benchmark::State& state) {
  auto song = HitSong();
  CNoteRollWnd pane(song->doc);
  pane.m_zoom = kZoom;
  pane.m_zoomY = 14;  // the drum's rows, 23 pixels
  pane.m_track = song->track;
  pane.m_block = song->block;
  pane.LoadBlocks({{song->track, song->block}});
  Repaint(state, pane);
}
BENCHMARK(BM_NotePaneRepaint20kNotes)->Unit(benchmark::kMillisecond);

// A drum track of 2,000 hits into which 1,000 program changes were inserted, one notice each.
constexpr int kTrackHits = 2000, kEdits = 1000;

std::unique_ptr<Song> BurstSong(std::vector<POSITION>* inserted) {
  auto song = std::make_unique<Song>(static_cast<int64_t>(kTrackHits) * 96 + 3840);
  for (int i = 0; i < kTrackHits; ++i) song->host->AddEvent(*song->fake, static_cast<int64_t>(i) * 96).note = 36;
  for (int i = 0; i < kEdits; ++i) {
    auto& e = song->host->AddEvent(*song->fake, static_cast<int64_t>(i) * 192, MPEVENT_PROGRAM);
    e.note = static_cast<BYTE>(i % 128);
    e.channel = 9;
    inserted->push_back(zep::fwtest::FakeHost::Handle(&e));
  }
  song->Connect();
  return song;
}

void BM_ProgramPassAfter1000Edits(benchmark::State& state) {
  std::vector<POSITION> inserted;
  auto song = BurstSong(&inserted);
  CDrumRollWnd grid(song->doc);
  CDrumInstWnd inst(song->doc);
  inst.m_grid = &grid;
  grid.m_track = song->track;
  grid.m_block = song->block;
  for (auto _ : state) {
    state.PauseTiming();
    inst.BeginEntry(song->track, song->block);
    for (POSITION event : inserted) {
      tagMPNOTIFY n{};
      n.kind = MPNOTIFY_EDIT;
      n.code = 0x20000;  // inserted
      n.level = MPLEVEL_EVENT;
      n.first = {song->track, song->block, event};
      inst.TakeNotification(n);
    }
    state.ResumeTiming();
    inst.DrainNotices();
  }
  state.counters["kit_program"] = KitProgram(inst.Kit());
}
BENCHMARK(BM_ProgramPassAfter1000Edits)->Unit(benchmark::kMillisecond);

void BM_RawTrackScan(benchmark::State& state) {
  std::vector<POSITION> inserted;
  auto song = BurstSong(&inserted);
  for (auto _ : state) {
    CDocAccess read(song->doc);
    size_t n = 0;
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    BOOL ok = song->doc->GetFirstEventEx(song->track, song->block, &event, &e, &next, MPFILTER_ALLKINDS);
    while (ok && event) {
      n += e.kind == MPEVENT_PROGRAM;
      CEventTransform::ClearEventRecord(e);
      if (!next) break;
      ok = song->doc->GetNextEventEx(song->track, song->block, &event, &e, &next, MPFILTER_ALLKINDS);
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_RawTrackScan)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
