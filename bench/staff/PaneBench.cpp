// The staff pane over the million-note file: its rebuild and repaint of a 1600 x 1000 pane of
// sixteen staffs beside a bare fill of the same DC and the line driver drawing the same
// measures; a pass over a thousand queued edit notifications beside one rebuild; a range
// selection over a hundred measures beside the same measures built and drawn; a scrolling cursor
// step on eight staffs beside the bare fill.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/staff/BenchSong.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/Gdi.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace {

using zep::bench::staff::TheSong;

constexpr int kWidth = 1600, kHeight = 1000, kSize = 3;

struct Pane {
  explicit Pane(size_t staffs = 16) : layout(TheSong().m_staff) {
    zep::bench::staff::AddStaffFonts();
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    old = dc.SelectObject(&bmp);
    layout.SetSizeIndex(kSize);
    layout.SetZoom(TheSong().m_q / 24);
    // The song is connected to its events only: the staffs take default settings.
    for (size_t i = 0; i < TheSong().m_tracks.size() && i < staffs; ++i) {
      CStaffLayout::Row row;
      row.track = TheSong().m_tracks[i];
      row.setting = std::make_unique<CStaffSetting>();
      layout.m_rows.push_back(std::move(row));
    }
    // The file's one meter, 4/4 from the start (its conductor tables need the score data).
    layout.m_segments = {{0, 4, TheSong().m_q, 0}};
  }
  ~Pane() { dc.SelectObject(old); }
  void Repaint() {
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    layout.Paint(&dc, CRect(0, 0, kWidth, kHeight), kWidth);
  }
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  CStaffLayout layout;
};

Pane& ThePane() {
  static Pane pane;
  return pane;
}

void BM_PaneBareFill(benchmark::State& state) {
  Pane& p = ThePane();
  for (auto _ : state) {
    p.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    benchmark::DoNotOptimize(p.dc.GetPixel(0, 0));
  }
}

void BM_PaneRebuildAndRepaint(benchmark::State& state) {
  Pane& p = ThePane();
  for (auto _ : state) {
    p.layout.Rebuild(kWidth);
    p.Repaint();
    benchmark::DoNotOptimize(p.dc.GetPixel(0, 0));
  }
  state.counters["staffs"] = static_cast<double>(p.layout.m_rows.size());
}

// The same measures drawn by the line driver alone, at the pane's scale.
void BM_PaneLinesDrawnByTheLineDriver(benchmark::State& state) {
  Pane& p = ThePane();
  p.layout.Rebuild(kWidth);
  const int ls = p.layout.LineSpace();
  for (auto _ : state) {
    p.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    for (size_t i = 0; i < p.layout.m_rows.size(); ++i) {
      CStaffLine& line = *p.layout.m_rows[i].line;
      line.Layout(0, 1.0 / p.layout.m_zoom);
      line.Draw(&p.dc, &p.layout.m_font, &p.layout.m_screenFont, p.layout.StaffTop(static_cast<int>(i)) - 15 * ls, 0,
                kWidth, nullptr);
    }
    benchmark::DoNotOptimize(p.dc.GetPixel(0, 0));
  }
}

// The pane's pass over a thousand notifications, then the rebuild they ask for.
void BM_PanePassOverAThousandEdits(benchmark::State& state) {
  Pane& p = ThePane();
  CStaffEditWnd pane(TheSong().m_staff);
  tagMPNOTIFY edit{};
  edit.kind = MPNOTIFY_EDIT;
  edit.level = 3;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) pane.PaneOnNotify(&edit);
    pane.WorkPending();
    if (pane.m_needBuild) p.layout.Rebuild(kWidth);
    pane.m_needBuild = FALSE;
  }
}

void BM_PaneOneRebuild(benchmark::State& state) {
  Pane& p = ThePane();
  for (auto _ : state) p.layout.Rebuild(kWidth);
}

// A range over the first hundred measures of every staff selected, beside the same measures
// built and drawn.
int HundredMeasuresEnd() {
  int64_t end = 0;
  TheSong().m_staff->PositionToTicks(101, 1, 0, &end, MPTIME_TICKS, 0);
  return static_cast<int>(end);
}

void BM_PaneRangeSelectionOfAHundredMeasures(benchmark::State& state) {
  Pane& p = ThePane();
  const int end = HundredMeasuresEnd();
  int selected = 0;
  for (auto _ : state) selected = p.layout.SelectRange(0, end, 0, 1 << 30);
  state.counters["notes"] = selected;
}

void BM_PaneHundredMeasuresBuiltAndDrawn(benchmark::State& state) {
  Pane& p = ThePane();
  const int ls = p.layout.LineSpace();
  for (auto _ : state) {
    for (size_t i = 0; i < p.layout.m_rows.size(); ++i) {
      CStaffLine line;
      line.Build(p.layout.LineSpec(p.layout.m_rows[i], 1, 100), &p.layout.m_font);
      const int areaTop = p.layout.StaffTop(static_cast<int>(i)) - 15 * ls;
      p.layout.m_font.m_baseY = areaTop + 37 * ls;
      for (auto& bar : line.m_bars)
        if (bar.built && bar.beatLength > 0)
          bar.built->Draw(&p.dc, &p.layout.m_font, p.layout.CalcTimeX(bar.start), areaTop, 1,
                          bar.length / bar.beatLength, 1.0 / p.layout.m_zoom, nullptr, 0, 32757);
    }
    benchmark::DoNotOptimize(p.dc.GetPixel(0, 0));
  }
}

// A cursor step to the right that scrolls the pane by one sixteenth, on eight staffs: the
// measures in view built again and the pane repainted, beside the bare fill above.
void BM_PaneScrollingCursorStepOnEightStaffs(benchmark::State& state) {
  static Pane p(8);
  const int q = TheSong().m_q;
  int time = 0;
  p.layout.m_scrollX = 0;
  for (auto _ : state) {
    const int next = time + q / 4 < 400 * q ? time + q / 4 : 0;
    p.layout.m_scrollX += p.layout.TimeToX(next) - p.layout.TimeToX(time);
    time = next;
    p.layout.Rebuild(kWidth);
    p.Repaint();
    benchmark::DoNotOptimize(p.dc.GetPixel(0, 0));
  }
  state.counters["staffs"] = static_cast<double>(p.layout.m_rows.size());
}

BENCHMARK(BM_PaneBareFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneScrollingCursorStepOnEightStaffs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneRebuildAndRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneLinesDrawnByTheLineDriver)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneOneRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanePassOverAThousandEdits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneRangeSelectionOfAHundredMeasures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaneHundredMeasuresBuiltAndDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
