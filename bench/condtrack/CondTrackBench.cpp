// The conductor-track section over 10,000 tempo events, each case beside its peer:
// - repainting the ruler and all six lanes, 1,000 pixels wide, against one 60 Hz frame
//   (16.7 ms, the frame_ms counter);
// - a repaint of the right edge of a lane scrolled far into the song, starting where the last
//   painting started beside walking from the first item (at least 10 times faster);
// - 1,000 notices of inserted tempo events worked off in one queued pass beside a rebuild of
//   the tempo lane from the song, which the notices would otherwise cost 1,000 times (the pass
//   should take less than 50 rebuilds).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/tests/support/FakeHost.h"
#include "interfaces/MPGuids.h"
#include "interfaces/Sections.h"
#include "plugins/condtrack/CondTrackLanes.h"
#include "plugins/condtrack/CondTrackPage.h"
#include "plugins/condtrack/CondTrackView.h"
#include "framework/tests/support/SiteHost.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"

namespace {

using namespace condtrack;

CWinApp theApp("ZepCondTrackBench");

constexpr int kTempos = 10000, kStep = 96, kTicksPerPixel = 8, kWidth = 1000, kNotices = 1000;

using zep::fwtest::SiteHost;

// The section on a conductor track of 10,000 tempo events, every lane shown, 1,000 pixels wide.
struct Section {
  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  SiteHost site{host};
  CCondTrackDoc* doc = new CCondTrackDoc;
  CCondTrackPropPage* page = new CCondTrackPropPage;
  zep::fwtest::FakeBlock* block = nullptr;
  CWnd parent;
  Section() {
    auto& t = host->AddTrack("conductor");
    block = &host->AddBlock(t, 0, static_cast<int64_t>(kTempos) * kStep + 3840);
    for (int i = 0; i < kTempos; ++i) AddTempo(static_cast<int64_t>(i) * kStep, 500000 - i);
    static_cast<IUnknown*>(doc->GetIdentity())->AddRef();
    DWORD occasions = 0;
    static_cast<IMPClient*>(doc->GetIdentity())->Connect(&site, nullptr, 1, 0, &occasions);
    page->GetIdentity()->AddRef();
    IUnknown* object = doc->GetIdentity();
    IPropertyPage* pp = nullptr;
    page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp));
    pp->SetObjects(1, &object);
    parent.CreateEx(0, nullptr, "bench", WS_POPUP, CRect(0, 0, kWidth, 200), nullptr, 0);
    const RECT r{0, 0, kWidth, kRulerHeight};
    pp->Activate(parent.GetSafeHwnd(), &r, FALSE);
    pp->Release();
    for (int type : {0, 1, 2, 3, 4, 5}) page->m_view->ShowLane(type);
    page->MoveWindow(0, 0, kWidth, kRulerHeight + 6 * kLaneHeight, TRUE);
    page->m_view->MoveWindow(0, 0, kWidth, kRulerHeight + 6 * kLaneHeight, TRUE);
  }
  zep::fwtest::FakeEvent& AddTempo(int64_t time, DWORD micro) {
    auto& e = host->AddEvent(*block, time, MPEVENT_META);
    e.data = {0x51, static_cast<BYTE>(micro >> 16), static_cast<BYTE>(micro >> 8), static_cast<BYTE>(micro)};
    return e;
  }
  CCondTrackView* View() const { return page->m_view; }
  CCondTrackLane* Lane(int type) const {
    for (CLaneRollWnd* l : View()->m_panes)
      if (static_cast<int>(l->GetDlgCtrlID()) == type && !dynamic_cast<CPositionRuler*>(l)) return static_cast<CCondTrackLane*>(l);
    return nullptr;
  }
  ~Section() {
    IPropertyPage* pp = nullptr;
    page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp));
    pp->Deactivate();
    pp->SetObjects(0, nullptr);
    pp->Release();
    page->GetIdentity()->Release();
    static_cast<IMPClient*>(doc->GetIdentity())->Disconnect();
    static_cast<IUnknown*>(doc->GetIdentity())->Release();
    if (parent.GetSafeHwnd()) parent.DestroyWindow();
    host->Release();
  }
};

// An off-screen picture a lane paints into.
struct Picture {
  CClientDC screen{nullptr};
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  Picture() {
    dc.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, kWidth, kRulerHeight);
    old = dc.SelectObject(&bitmap);
  }
  ~Picture() { dc.SelectObject(old); }
};

void BM_RepaintRulerAndSixLanes(benchmark::State& state) {
  Section s;
  Picture p;
  const CRect all(0, 0, kWidth, kRulerHeight);
  for (auto _ : state)
    for (CLaneRollWnd* lane : s.View()->m_panes) {
      p.dc.FillSolidRect(&all, lane->m_background);
      lane->Draw(&p.dc, all);
    }
  state.counters["lanes"] = static_cast<double>(s.View()->m_panes.size());
  state.counters["frame_ms"] = 16.7;
}
BENCHMARK(BM_RepaintRulerAndSixLanes)->Unit(benchmark::kMillisecond);

// The tempo lane scrolled to the last tenth of the song, its right 20 pixels repainted.
void RightEdge(benchmark::State& state, bool fromCache) {
  Section s;
  const int origin = kTempos * kStep / kTicksPerPixel * 9 / 10;
  s.View()->SetScrollOrigin(origin);
  CCondTrackLane* lane = s.Lane(kLaneTempo);
  Picture p;
  const CRect all(0, 0, kWidth, kLaneHeight), edge(kWidth - 20, 0, kWidth, kLaneHeight);
  lane->Draw(&p.dc, all);
  for (auto _ : state) {
    if (!fromCache) lane->ResetDrawCache();
    lane->Draw(&p.dc, edge);
  }
  state.counters["items"] = static_cast<double>(lane->GetItemCount());
}
void BM_RightEdgeRepaintFromTheCache(benchmark::State& state) { RightEdge(state, true); }
void BM_RightEdgeRepaintFromTheFirstItem(benchmark::State& state) { RightEdge(state, false); }
BENCHMARK(BM_RightEdgeRepaintFromTheCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RightEdgeRepaintFromTheFirstItem)->Unit(benchmark::kMicrosecond);

// 1,000 tempo events inserted between the others, and their notices.
std::vector<POSITION> InsertBurst(Section& s) {
  std::vector<POSITION> events;
  for (int i = 0; i < kNotices; ++i)
    events.push_back(zep::fwtest::FakeHost::Handle(&s.AddTempo(static_cast<int64_t>(i) * kStep * 10 + 48, 400000)));
  return events;
}

void BM_OneQueuedPassOver1000Notices(benchmark::State& state) {
  Section s;
  const std::vector<POSITION> events = InsertBurst(s);
  CCondTrackLane* lane = s.Lane(kLaneTempo);
  const POSITION track = lane->m_track1, block = lane->m_block1;
  for (auto _ : state) {
    state.PauseTiming();
    for (POSITION e : events) lane->RemoveItem(e);
    state.ResumeTiming();
    for (POSITION e : events) {
      tagMPNOTIFY n{};
      n.kind = MPNOTIFY_EDIT;
      n.code = 0x20000;
      n.level = 3;
      n.second = {track, block, e};
      CMPmsg hint(n);
      s.View()->OnUpdate(nullptr, 0, &hint);
    }
    s.View()->ProcessQueue();
  }
  state.counters["items"] = static_cast<double>(lane->GetItemCount());
}
BENCHMARK(BM_OneQueuedPassOver1000Notices)->Unit(benchmark::kMillisecond);

void BM_OneRebuildOfTheTempoLane(benchmark::State& state) {
  Section s;
  InsertBurst(s);
  CCondTrackLane* lane = s.Lane(kLaneTempo);
  for (auto _ : state) lane->BuildItems();
  state.counters["items"] = static_cast<double>(lane->GetItemCount());
  state.counters["rebuilds_per_pass"] = kNotices;
}
BENCHMARK(BM_OneRebuildOfTheTempoLane)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
