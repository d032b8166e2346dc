// A 1000 x 600 pane scrolled one pixel by moving its shown pixels, side by side with a full
// repaint of the same pane; the pane draws a grid of lines and note bars as an editor would.
#include <benchmark/benchmark.h>

#include "framework/view/RollWnd.h"
#include "platform/afx/ui/App.h"

namespace {

CWinApp theApp("ZepViewBench");

class GridPane : public CRollWnd {
 public:
  void Draw(CDC* dc, const CRect& clip) override {
    const int x0 = clip.left + m_originX, x1 = clip.right + m_originX;
    for (int x = x0 - x0 % 12; x < x1; x += 12)
      dc->FillSolidRect(x - m_originX, clip.top, 1, clip.Height(), x % 48 ? RGB(220, 220, 220) : RGB(150, 150, 150));
    for (int y = clip.top - clip.top % 8; y < clip.bottom; y += 8) {
      dc->FillSolidRect(clip.left, y, clip.Width(), 1, RGB(230, 230, 240));
      const int start = ((y * 37) % 500) - m_originX % 500;
      if (start < clip.right && start + 90 > clip.left) dc->FillSolidRect(start, y + 1, 90, 6, RGB(40, 90, 200));
    }
  }
};

struct Scene {
  CWnd view;
  GridPane pane;
  Scene() {
    view.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 600, nullptr, nullptr);
    pane.CreatePane(&view, 0, 0, 1000, 600, WS_CHILD | WS_VISIBLE);
    pane.UpdateWindow();
  }
};

void BM_ScrollByOnePixel(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.pane.ScrollBy(1, 0);
    s.pane.UpdateWindow();
  }
}
BENCHMARK(BM_ScrollByOnePixel)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.pane.SetScrollOrigin(s.pane.m_originX + 1, 0);
    s.pane.UpdateWindow();
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
