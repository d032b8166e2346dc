// Drawing into a memory DC and dispatching posted messages.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"

namespace {

CWinApp theApp("ZepBench");

// The bitmap stays selected for the canvas's whole life, so everything a benchmark draws through
// dc lands in its 1024 x 768 pixels.
struct Canvas {
  CDC dc;
  CBitmap bmp;
  Canvas() {
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, 1024, 768);
    dc.SelectObject(&bmp);
  }
};

void BM_FillRects20k(benchmark::State& state) {
  Canvas c;
  for (auto _ : state) {
    for (int i = 0; i < 20000; ++i) {
      // x stays below 1000 and y below 740, so a 24 x 12 rectangle ends by 1024 and 752, inside
      // the bitmap; i = 100 gives (700, 120).
      int x = (i * 37) % 1000, y = (i * 53) % 740;
      c.dc.FillSolidRect(x, y, 24, 12, RGB(i & 0xFF, (i >> 3) & 0xFF, 160));
    }
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_FillRects20k)->Unit(benchmark::kMillisecond);

void BM_TextRuns20k(benchmark::State& state) {
  Canvas c;
  CFont font;
  font.CreatePointFont(90, "MS Sans Serif");
  c.dc.SelectObject(&font);
  c.dc.SetBkMode(TRANSPARENT);
  std::string labels[8];
  // Built ahead of the timed loop, so string formatting is not measured; i & 7 below cycles
  // through the eight.
  for (int k = 0; k < 8; ++k) labels[k] = "Track " + std::to_string(k + 1) + " C4 96";
  for (auto _ : state) {
    for (int i = 0; i < 20000; ++i) {
      const std::string& s = labels[i & 7];
      c.dc.TextOut((i * 41) % 960, (i * 29) % 750, s.c_str(), static_cast<int>(s.size()));
    }
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_TextRuns20k)->Unit(benchmark::kMillisecond);

class Counter : public CWnd {
 public:
  long count = 0;
  afx_msg LRESULT OnTick(WPARAM, LPARAM) { ++count; return 0; }
  DECLARE_MESSAGE_MAP()
};
// The number here must match the one posted below, or count never rises.
BEGIN_MESSAGE_MAP(Counter, CWnd)
  ON_MESSAGE(WM_USER + 100, &Counter::OnTick)
END_MESSAGE_MAP()

void BM_PostedMessages1M(benchmark::State& state) {
  Counter w;
  w.CreateEx(0, nullptr, "bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
  for (auto _ : state) {
    // Without this reset the second round would start at 1000000 and skip the pumping.
    w.count = 0;
    // The whole million is queued before the first pump, so the time covers both posting and
    // dispatch.
    for (int i = 0; i < 1000000; ++i) w.PostMessage(WM_USER + 100, static_cast<WPARAM>(i), 0);
    while (w.count < 1000000) AfxPumpPending();
  }
  state.SetItemsProcessed(state.iterations() * 1000000);
  w.DestroyWindow();
}
BENCHMARK(BM_PostedMessages1M)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
