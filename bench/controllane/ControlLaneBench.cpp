// The control section's lanes on the framework's fake host, each case beside its peer:
// - the paint of one screen of a controller lane after a one-screen scroll near the end of a
//   block of 1,000,000 events beside the paint of its first screen (within 2x, and both inside
//   one 60 Hz frame: the frame_ms counter);
// - a pencil line of 10,000 events through the lane's InsertCurve beside inserting the same
//   records straight through CPlugSysDoc::InsertEvent (within 2x).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/tests/support/FakeHost.h"
#include "framework/tests/support/SiteHost.h"
#include "plugins/controllane/CtrlPropPage.h"
#include "plugins/controllane/CtrlVw.h"
#include "plugins/controllane/LaneSlot.h"
#include "plugins/controllane/LaneWnd.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/WindowDC.h"

namespace {

CWinApp theApp("ZepControlLaneBench");

constexpr int kEvents = 1000000, kStep = 8, kWidth = 1000, kHeight = 90, kLine = 10000, kInterval = 96;

// The section with one controller lane (controller 7) over a block of events every 8 ticks
// (one a pixel at the site's 8 ticks a pixel), 1,000 pixels wide.
struct Section {
  zep::fwtest::FakeHost* host = zep::fwtest::NewFakeHost();
  zep::fwtest::SiteHost site{host};
  CCtrlDoc* doc = new CCtrlDoc;
  CCtrlPropPage* page = new CCtrlPropPage;
  zep::fwtest::FakeBlock* block = nullptr;
  CWnd parent;
  CLaneWnd* lane = nullptr;
  explicit Section(int events) {
    host->AddTrack("conductor");
    auto& t = host->AddTrack("midi");
    block = &host->AddBlock(t, 0, static_cast<int64_t>(events + kLine) * kStep * 16);
    static_cast<IUnknown*>(doc->GetIdentity())->AddRef();
    DWORD occasions = 0;
    static_cast<IMPClient*>(doc->GetIdentity())->Connect(&site, nullptr, 1, 0, &occasions);
    page->GetIdentity()->AddRef();
    IUnknown* object = doc->GetIdentity();
    IPropertyPage* pp = nullptr;
    page->GetIdentity()->QueryInterface(IID_IPropertyPage, reinterpret_cast<void**>(&pp));
    pp->SetObjects(1, &object);
    parent.CreateEx(0, nullptr, "bench", WS_POPUP, CRect(0, 0, kWidth, 200), nullptr, 0);
    const RECT r{0, 0, kWidth, kHeight};
    pp->Activate(parent.GetSafeHwnd(), &r, FALSE);
    pp->Release();
    CCtrlVw* view = page->m_view;
    view->SetBlock(zep::fwtest::FakeHost::Handle(&t), zep::fwtest::FakeHost::Handle(block), -1);
    view->ReplaceLane(view->m_slots[0], 8);
    lane = view->LaneAt(0);
    // The items as the view's load files them (the fake host's walk is too slow for a million).
    tagMPEVENT r2{};
    r2.kind = MPEVENT_CONTROL;
    r2.bytes[0] = 7;
    for (int i = 0; i < events; ++i) {
      auto& e = host->AddEvent(*block, static_cast<int64_t>(i) * kStep, MPEVENT_CONTROL);
      e.note = 7;
      e.velocity = static_cast<BYTE>(i % 128);
      r2.time = e.time;
      r2.bytes[1] = e.velocity;
      lane->AddItem(&r2, zep::fwtest::FakeHost::Handle(&e), 1);
    }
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

struct Picture {
  CClientDC screen{nullptr};
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
  Picture() {
    dc.CreateCompatibleDC(&screen);
    bitmap.CreateCompatibleBitmap(&screen, kWidth, kHeight);
    old = dc.SelectObject(&bitmap);
  }
  ~Picture() { dc.SelectObject(old); }
};

// Made once for both paint cases, and gone before the window layer is.
std::unique_ptr<Section> g_million;
Section& Million() {
  if (!g_million) g_million = std::make_unique<Section>(kEvents);
  return *g_million;
}

// One screen painted at an origin reached by a one-screen scroll from the screen before it.
void PaintAfterScroll(benchmark::State& state, int origin) {
  Section& s = Million();
  Picture p;
  const CRect all(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    state.PauseTiming();
    s.lane->m_originX = origin - kWidth;
    s.lane->Draw(&p.dc, all);
    s.lane->m_originX = origin;
    state.ResumeTiming();
    s.lane->Draw(&p.dc, all);
  }
  state.counters["items"] = static_cast<double>(s.lane->GetItemCount());
  state.counters["frame_ms"] = 16.7;
}
void BM_PaintOfTheFirstScreen(benchmark::State& state) { PaintAfterScroll(state, kWidth); }
void BM_PaintAfterAScrollNearTheEnd(benchmark::State& state) {
  PaintAfterScroll(state, kEvents * kStep / 8 - 2 * kWidth);
}
BENCHMARK(BM_PaintOfTheFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintAfterAScrollNearTheEnd)->Unit(benchmark::kMillisecond);

// A pencil line: a new value every step, so that every step inserts.
int Saw(int t) { return (t / kInterval) % 128; }

void BM_PencilLineThroughInsertCurve(benchmark::State& state) {
  Section s(0);
  s.page->m_view->SetPenStyle(kInterval, 0);
  for (auto _ : state) {
    state.PauseTiming();
    s.block->events.clear();
    s.lane->ClearItems();
    state.ResumeTiming();
    s.lane->InsertCurve(&Saw, 0, (kLine - 1) * kInterval);
  }
  state.counters["events"] = static_cast<double>(s.block->events.size());
}
BENCHMARK(BM_PencilLineThroughInsertCurve)->Unit(benchmark::kMillisecond);

void BM_TheSameRecordsThroughInsertEvent(benchmark::State& state) {
  Section s(0);
  std::vector<tagMPEVENT> records(kLine);
  for (int i = 0; i < kLine; ++i) {
    records[i].kind = MPEVENT_CONTROL;
    records[i].bytes[0] = 7;
    records[i].bytes[1] = static_cast<BYTE>(Saw(i * kInterval));
    records[i].time = static_cast<int64_t>(i) * kInterval;
    records[i].format = MPTIME_TICKS;
  }
  POSITION track = s.lane->m_track1, block = s.lane->m_block1;
  for (auto _ : state) {
    state.PauseTiming();
    s.block->events.clear();
    state.ResumeTiming();
    CDocEdit edit(s.doc, "Change Event");
    for (const tagMPEVENT& r : records) s.doc->InsertEvent(track, block, &r, nullptr, FALSE);
  }
  state.counters["events"] = static_cast<double>(s.block->events.size());
}
BENCHMARK(BM_TheSameRecordsThroughInsertEvent)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  g_million.reset();
  benchmark::Shutdown();
  return 0;
}
