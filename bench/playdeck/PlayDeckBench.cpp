// The location bar following a playing song: one position and tempo notification pair, the
// panel refreshed and repainted, beside the 20 ms period at which the host sends them. The
// bars' time converter formatting and parsing a million positions on a fake host, beside
// snprintf and strtol of the same numbers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/playdeck/BarDoc.h"
#include "plugins/playdeck/BarPage.h"
#include "plugins/playdeck/tests/FakeHost.h"

namespace {

CWinApp theApp("ZepPlayDeckBench");
using zep::playdeck::test::FakeHost;

constexpr double kPeriodSeconds = 0.020;
constexpr int kPositions = 1000000;

void BM_LocationBarPositionAndTempoPair(benchmark::State& state) {
  FakeHost host;
  auto* frame = new CFrameWnd;
  frame->Create(nullptr, "bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 100));
  ITransportBar* bar = nullptr;
  CreateLocBarDoc(nullptr, IID_ITransportBar, reinterpret_cast<void**>(&bar));
  bar->Connect(static_cast<ITransportHost*>(&host));
  IPropertyPage* page = nullptr;
  CreateLocBarPage(nullptr, IID_IPropertyPage, reinterpret_cast<void**>(&page));
  IUnknown* object = bar;
  page->SetObjects(1, &object);
  const RECT none{0, 0, 0, 0};
  page->Activate(frame->m_hWnd, &none, FALSE);
  page->Show(SW_SHOW);
  CBarPanel* panel = static_cast<CBarPage*>(page)->Panel();
  UINT tick = 0;
  for (auto _ : state) {
    tick += 48;  // 20 ms at 120 beats a minute
    host.position = tick;
    host.tempo = 500000 + (tick & 1);
    const TransportBarNotify position{10, static_cast<INT>(tick)}, tempo{13, static_cast<INT>(host.tempo)};
    bar->Notify(&position);
    bar->Notify(&tempo);
    panel->UpdateWindow();
    for (CWnd* w : panel->Controls()) w->UpdateWindow();
  }
  // Per cent of the period: the time of one pair over 20 ms.
  state.counters["percent_of_20ms"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPeriodSeconds / 100.0,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  page->Deactivate();
  page->Release();
  bar->Disconnect();
  bar->Release();
  frame->DestroyWindow();
}
BENCHMARK(BM_LocationBarPositionAndTempoPair)->Unit(benchmark::kMicrosecond);

// Ticks spread over a long song in 4/4 at 960.
int TickOf(int i) { return static_cast<int>(i * 7919LL % (960 * 4 * 2000)); }

void BM_ConverterFormatAndParse(benchmark::State& state) {
  FakeHost host;
  CTimeConverter converter(&host);
  CString text;
  long long sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPositions; ++i) {
      converter.Format(FALSE, TickOf(i), &text);
      sum += converter.Parse(FALSE, text);
    }
    host.log.clear();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_ConverterFormatAndParse)->Unit(benchmark::kMillisecond);

// The peer: the same three numbers of each position through snprintf and strtol.
void BM_SnprintfAndStrtol(benchmark::State& state) {
  char text[32];
  long long sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPositions; ++i) {
      const int t = TickOf(i);
      std::snprintf(text, sizeof text, "%04d : %d : %03d", t / 3840 + 1, t % 3840 / 960 + 1, t % 960);
      char* end = nullptr;
      const long m = std::strtol(text, &end, 10);
      const long b = std::strtol(end + 3, &end, 10);
      const long k = std::strtol(end + 3, &end, 10);
      sum += (m - 1) * 3840 + (b - 1) * 960 + k;
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kPositions);
}
BENCHMARK(BM_SnprintfAndStrtol)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
