// A printing pane's pages written to an A4 PDF, and a page of it read back as a raster of
// 0.1 mm pixels by poppler's pdftoppm.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/staff/print/StaffPrintWnd.h"
#include "testing/ToolCheck.h"
#include <gtest/gtest.h>

namespace zep::staff::test {

// Every page of the pane's job; false (with a failure) when the PDF could not be written.
inline bool PrintToPdf(CStaffPrintWnd* print, const std::string& pdf) {
  CDC dc;
  if (!dc.CreatePdfDC(pdf.c_str(), 2100, 2970, 254)) return ADD_FAILURE() << "no PDF DC", false;
  CPrintInfo info;
  print->BeginPrinting(&dc, &info);
  if (dc.StartDoc("Staff") <= 0) return ADD_FAILURE() << "StartDoc", false;
  for (int page = 1; page <= print->m_nPageCount; ++page) {
    if (dc.StartPage() <= 0) return ADD_FAILURE() << "StartPage", false;
    const int saved = dc.SaveDC();
    dc.SetMapMode(MM_LOMETRIC);
    info.m_nCurPage = static_cast<UINT>(page);
    info.m_rectDraw.SetRect(0, 0, 2100, -2970);
    print->PrintPage(&dc, &info);
    dc.RestoreDC(saved);
    dc.EndPage();
  }
  return dc.EndDoc() > 0;
}

struct PageRaster {
  int w = 0, h = 0, channels = 1;
  std::vector<unsigned char> px;
  const unsigned char* At(int x, int y) const {
    return &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * static_cast<size_t>(channels)];
  }
  bool Dark(int x, int y) const { return *At(x, y) < 128; }
};

// Page `page` of the PDF at 254 dpi, grey or in colour; `base` names the raster file (removed).
inline PageRaster RasterisePage(const std::string& pdf, const std::string& base, int page, bool gray) {
  PageRaster r;
  const std::string p = std::to_string(page);
  const std::string cmd = "pdftoppm -r 254 " + std::string(gray ? "-gray " : "") + "-f " + p + " -l " + p +
                          " -singlefile " + pdf + " " + base;
  if (std::system(cmd.c_str()) != 0) return ADD_FAILURE() << cmd, r;
  const std::string file = base + (gray ? ".pgm" : ".ppm");
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maxv = 0;
  in >> magic >> r.w >> r.h >> maxv;
  in.get();
  r.channels = magic == "P6" ? 3 : 1;
  r.px.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h) * static_cast<size_t>(r.channels));
  in.read(reinterpret_cast<char*>(r.px.data()), static_cast<std::streamsize>(r.px.size()));
  std::remove(file.c_str());
  return r;
}

// The words of a PDF page as poppler's pdftotext finds them, in points from the page's top left
// (a point is 254 / 72 pixels of the raster), in the order it reads them.
struct PdfWord {
  double x0, y0, x1, y1;
  std::string text;
};
inline std::vector<PdfWord> PdfWords(const std::string& pdf, int page) {
  std::vector<PdfWord> words;
  const std::string p = std::to_string(page);
  std::istringstream in(::zep::testing::CommandOutput("pdftotext -f " + p + " -l " + p + " -bbox " + pdf + " -"));
  std::string line;
  while (std::getline(in, line)) {
    PdfWord w{};
    char text[256] = {};
    if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%255[^<]", &w.x0, &w.y0,
                    &w.x1, &w.y1, text) == 5) {
      w.text = text;
      words.push_back(w);
    }
  }
  return words;
}

}  // namespace zep::staff::test
