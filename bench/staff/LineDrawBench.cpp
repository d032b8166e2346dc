// Eight tracks of sixteen measures of the million-note file laid out and drawn as staff lines
// into a 1600 x 1000 memory DC, beside a bare fill of the same DC; and the same lines built
// from the song as well, as a staff window does when it lays its lines out again.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/staff/BenchSong.h"
#include "platform/afx/ui/Gdi.h"
#include "plugins/staff/notation/StaffLine.h"

namespace {

using zep::bench::staff::TheSong;

constexpr int kWidth = 1600, kHeight = 1000, kTracks = 8, kMeasures = 16, kSize = 2;

// The memory DC, the music fonts at one display size, and the eight lines.
struct Frame {
  Frame() {
    zep::bench::staff::AddStaffFonts();
    dc.CreateCompatibleDC(nullptr);
    bmp.CreateCompatibleBitmap(&dc, kWidth, kHeight);
    old = dc.SelectObject(&bmp);
    font.SetupSize(kSize);
    music.CreateFont(kStaffDisplaySizes[kSize].musicFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET,
                     OUT_TT_PRECIS, CLIP_STROKE_PRECIS, 2, VARIABLE_PITCH, "ZVmusic3");
  }
  ~Frame() { dc.SelectObject(old); }
  void Build() {
    auto& song = TheSong();
    lines.clear();
    for (int t = 0; t < kTracks && t < static_cast<int>(song.m_tracks.size()); ++t) {
      auto line = std::make_unique<CStaffLine>();
      StaffLineSpec spec;
      spec.doc = song.m_staff;
      spec.track = song.m_tracks[static_cast<size_t>(t)];
      spec.firstMeasure = 1;
      spec.lastMeasure = kMeasures;
      spec.tpq = song.m_q;
      line->Build(spec, &font);
      lines.push_back(std::move(line));
    }
  }
  void Paint() {
    dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    const int beat = (kWidth / kMeasures - kMeasureGap) / 4;
    const int rowHeight = kHeight / kTracks, s = font.m_staffSpace;
    for (size_t i = 0; i < lines.size(); ++i) {
      lines[i]->Layout(0, beat / static_cast<double>(TheSong().m_q));
      // The staff's top line a little below the row's top.
      const int originY = static_cast<int>(i) * rowHeight + 2 * s - 15 * s;
      lines[i]->Draw(&dc, &font, &music, originY, 0, kWidth, nullptr);
    }
  }
  CDC dc;
  CBitmap bmp;
  CBitmap* old = nullptr;
  CStaffFont font;
  CFont music;
  std::vector<std::unique_ptr<CStaffLine>> lines;
};

Frame& TheFrame() {
  static Frame frame;
  return frame;
}

void BM_BareFill(benchmark::State& state) {
  Frame& f = TheFrame();
  for (auto _ : state) {
    f.dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(255, 255, 255));
    benchmark::DoNotOptimize(f.dc.GetPixel(0, 0));
  }
}

void BM_LineLayoutAndDraw(benchmark::State& state) {
  Frame& f = TheFrame();
  f.Build();
  for (auto _ : state) {
    f.Paint();
    benchmark::DoNotOptimize(f.dc.GetPixel(0, 0));
  }
  state.counters["lines"] = static_cast<double>(f.lines.size());
}

void BM_LineBuildLayoutAndDraw(benchmark::State& state) {
  Frame& f = TheFrame();
  for (auto _ : state) {
    f.Build();
    f.Paint();
    benchmark::DoNotOptimize(f.dc.GetPixel(0, 0));
  }
}

BENCHMARK(BM_BareFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineLayoutAndDraw)->Setup(zep::bench::staff::OpenTheSong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineBuildLayoutAndDraw)->Setup(zep::bench::staff::OpenTheSong)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
