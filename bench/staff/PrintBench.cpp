// Printing the million-note file's sixteen tracks: one pagination (what the set-up's track grid
// runs on every click) beside a bare walk of the same measures' meter records through the
// document, against one 60 Hz frame; fifty A4 pages printed to a PDF beside pdftoppm
// rasterising that PDF at 72 dpi.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "bench/staff/BenchSong.h"
#include "platform/afx/ui/Print.h"
#include "plugins/staff/print/StaffPrintWnd.h"
#include "plugins/staff/window/StaffEditWnd.h"

namespace {

using zep::bench::staff::TheSong;

// Measures pagination and PDF output of the staff print window, using one shared Printing object
// set up before the timed loops. The measure walk and the pagination report the same measure count
// and the frame time, so their results can be set side by side. Both PDF benchmarks go through
// PrintPdf() and the same path; the rasterising one writes the file itself first, so it does not
// depend on the other having run.
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr int kPdfPages = 50;

struct Printing {
  Printing() : pane(TheSong().m_staff), print(TheSong().m_staff) {
    zep::bench::staff::AddStaffFonts();
    // The pane gets its tracks before SetUpForPrint receives it, and only after that is the last
    // measure asked for.
    pane.SetShownTracks(TheSong().m_tracks);
    print.SetUpForPrint(&pane);
    lastMeasure = print.GetLastMeasure(print.m_printTrack);
    pdf = "/tmp/zep-bench-staff-" + std::to_string(getpid()) + ".pdf";
  }
  ~Printing() { std::remove(pdf.c_str()); }
  BOOL Paginate() { return print.Paginate(print.m_printTrack, FALSE, FALSE, FALSE, FALSE, FALSE); }
  // The first fifty pages of the job, written to the PDF.
  bool PrintPdf() {
    CDC dc;
    // A4 in tenths of a millimetre: at 254 dots per inch there are 10 dots per millimetre, so 2100
    // dots make 210 mm.
    if (!dc.CreatePdfDC(pdf.c_str(), 2100, 2970, 254)) return false;
    CPrintInfo info;
    print.BeginPrinting(&dc, &info);
    if (dc.StartDoc("Staff") <= 0) return false;
    // A job with fewer than fifty pages ends at its own page count.
    for (int page = 1; page <= kPdfPages && page <= print.m_nPageCount; ++page) {
      dc.StartPage();
      // Saving and restoring around the page undoes the mapping mode, so the next page starts from
      // the same DC state.
      const int saved = dc.SaveDC();
      dc.SetMapMode(MM_LOMETRIC);
      info.m_nCurPage = static_cast<UINT>(page);
      // In MM_LOMETRIC y grows upwards from the top-left origin, so the bottom of the page is
      // -2970.
      info.m_rectDraw.SetRect(0, 0, 2100, -2970);
      print.PrintPage(&dc, &info);
      dc.RestoreDC(saved);
      dc.EndPage();
    }
    return dc.EndDoc() > 0;
  }
  CStaffEditWnd pane;
  zep::staff::CStaffPrintWnd print;
  int lastMeasure = 1;
  std::string pdf;
};

// The constructor calls TheSong(), so the song is complete first and, as statics go in reverse
// order, is destroyed after this object.
Printing& ThePrinting() {
  static Printing printing;
  return printing;
}

void BM_MeasureInfoWalk(benchmark::State& state) {
  Printing& p = ThePrinting();
  for (auto _ : state) {
    DWORD sum = 0;
    for (int m = 1; m <= p.lastMeasure; ++m) {
      StaffMeasureInfo info{};
      TheSong().m_staff->GetMeasureInfo(m, &info);
      sum += info.measureLength;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["measures"] = p.lastMeasure;
  state.counters["frame_ms"] = kFrameMs;
}

void BM_Paginate(benchmark::State& state) {
  Printing& p = ThePrinting();
  for (auto _ : state) benchmark::DoNotOptimize(p.Paginate());
  state.counters["measures"] = p.lastMeasure;
  state.counters["pages"] = p.print.m_nPageCount;
  state.counters["tracks"] = p.print.TrackCount();
  state.counters["frame_ms"] = kFrameMs;
}

void BM_PrintFiftyPagesToPdf(benchmark::State& state) {
  Printing& p = ThePrinting();
  for (auto _ : state)
    if (!p.PrintPdf()) state.SkipWithError("the PDF could not be written");
}

void BM_PdftoppmFiftyPagesAt72Dpi(benchmark::State& state) {
  Printing& p = ThePrinting();
  if (!p.PrintPdf()) {
    state.SkipWithError("the PDF could not be written");
    return;
  }
  // The images are removed only if pdftoppm succeeds, and that removal is part of the measured
  // time.
  const std::string command = "pdftoppm -r 72 -gray '" + p.pdf + "' /tmp/zep-bench-staff-ppm-" + std::to_string(getpid()) +
                              " && rm -f /tmp/zep-bench-staff-ppm-" + std::to_string(getpid()) + "*";
  // The work runs in a child process, so the wall time shows it and this thread's CPU time does
  // not.
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("pdftoppm failed (package poppler-utils)");
}

}  // namespace

BENCHMARK(BM_MeasureInfoWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Paginate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintFiftyPagesToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PdftoppmFiftyPagesAt72Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);
