// The percussion set-up's two parameter grids, its 26 groups and its 128 notes with four columns
// each, filled from scratch and painted into a 600 x 400 memory DC, beside a bare fill of the
// same DC; frame_ms is one 60 Hz frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/staff/dialogs/ParamBox.h"

namespace {

constexpr int kWidth = 600, kHeight = 400;
constexpr double kFrameMs = 1000.0 / 60.0;

struct Canvas {
  Canvas() {
    // Windows without a screen when none is named.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    parent.CreateEx(0, nullptr, "grids", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr);
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    old = dc.SelectObject(&bmp);
  }
  ~Canvas() {
    dc.SelectObject(old);
    parent.DestroyWindow();
  }
  CWnd parent;
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
};

// A grid of `rows` rows: a name column, a check column, a drop-down and a number column.
void FillGrid(Canvas& canvas, CParamBox& grid, int rows, int x) {
  grid.Create(PBS_ROWTEMPLATE, CRect(x, 0, x + kWidth / 2, kHeight), &canvas.parent, 1000);
  const char* heads[] = {"Name", "Use", "Head", "Note"};
  const int editors[] = {PBE_TEXT, PBE_CHECK, PBE_DROPDOWN, PBE_NUMBER};
  for (int c = 0; c < 4; ++c) {
    CPbColumn column;
    column.SetText(heads[c]);
    column.m_nSize = c == 0 ? 90 : 40;
    grid.AddColumn(column);
  }
  for (int r = 0; r < rows; ++r) {
    CPbRow row;
    row.m_nSize = 18;
    grid.AddRow(row);
    for (int c = 0; c < 4; ++c) {
      CPbCell* cell = grid.GetCell(c, r);
      cell->SetEditor(editors[c]);
      if (c == 0) cell->SetText(("Drum " + std::to_string(r)).c_str());
      else if (c == 3) cell->SetValue(35 + r % 60);
      else cell->m_nValue = r & 1;
    }
  }
}

// Each benchmark has its own canvas, gone before the program ends: a window destroyed while the
// process exits would run after the thread's window state is gone.
void BM_GridsBareFill(benchmark::State& state) {
  Canvas canvas;
  for (auto _ : state) {
    canvas.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    benchmark::DoNotOptimize(canvas.dc.GetPixel(0, 0));
  }
  state.counters["frame_ms"] = kFrameMs;
}

void BM_PercussionGridsFilledAndPainted(benchmark::State& state) {
  Canvas canvas;
  for (auto _ : state) {
    CParamBox groups, notes;
    FillGrid(canvas, groups, 26, 0);
    FillGrid(canvas, notes, 128, kWidth / 2);
    canvas.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    const CRect half(0, 0, kWidth / 2, kHeight);
    groups.Paint(&canvas.dc, half);
    canvas.dc.SetViewportOrg(kWidth / 2, 0);
    notes.Paint(&canvas.dc, half);
    canvas.dc.SetViewportOrg(0, 0);
    benchmark::DoNotOptimize(canvas.dc.GetPixel(10, 10));
  }
  state.counters["frame_ms"] = kFrameMs;
}

BENCHMARK(BM_GridsBareFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PercussionGridsFilledAndPainted)->Unit(benchmark::kMillisecond);

}  // namespace
