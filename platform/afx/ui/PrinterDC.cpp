// Printer DCs that write PDF, and preview DCs that draw each page into a bitmap.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/afx/ui/internal/PrintSpool.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

// ---------------------------------------------------------------- printing

BOOL CDC::CreatePdfDC(LPCTSTR path, int paperW, int paperH, int dpi) {
  EnsureApp();
  auto* d = new DcRec;
  InitState(d);
  d->type = DcType::Printer;
  d->pdfPath = path ? path : "";
  d->dpi = dpi;
  // Paper sizes arrive in tenths of a millimetre and 254 of them make an inch; adding 1270, half
  // the divisor, rounds to the nearest dot. A4 width 2100 at 600 dpi gives 12601270 / 2540 = 4961.
  d->pageSize = QSize((paperW * dpi * 10 + 1270) / 2540, (paperH * dpi * 10 + 1270) / 2540);
  d->owner = this;
  d->s.font = ::GetStockObject(DEFAULT_GUI_FONT);
  m_hDC = m_hAttribDC = ToHdc(d);
  return TRUE;
}

BOOL CDC::CreateQueueDC(LPCTSTR queue, int paperW, int paperH, int dpi, int copies) {
  // A queue DC is a PDF DC without a path; a non-empty queue makes StartDoc ignore the caller's
  // output file.
  if (!CreatePdfDC(nullptr, paperW, paperH, dpi)) return FALSE;
  Dc(m_hDC)->queue = queue ? queue : "";
  Dc(m_hDC)->copies = std::max(copies, 1);
  return TRUE;
}

CString CDC::GetPrintError() const {
  // Holds the outcome of the last StartDoc that reached the spool, or of the last EndDoc; empty
  // when there is no DC.
  const DcRec* d = Dc(m_hDC);
  return d ? CString(d->printError.c_str()) : CString();
}

BOOL CDC::CreatePreviewDC(CBitmap* page, int paperW, int paperH, int dpi) {
  if (!page || !CreatePdfDC(nullptr, paperW, paperH, dpi)) return FALSE;
  DcRec* d = Dc(m_hDC);
  d->previewPage = static_cast<HBITMAP>(page->GetSafeHandle());
  // A bitmap that already has a handle is kept whatever its size, since StartPage gives it a new
  // image of the page's size.
  if (!d->previewPage) {
    page->CreateBitmap(d->pageSize.width(), d->pageSize.height(), 1, 32, nullptr);
    d->previewPage = static_cast<HBITMAP>(page->GetSafeHandle());
  }
  return d->previewPage != nullptr;
}

int CDC::StartDoc(LPCTSTR name) {
  DOCINFO di{sizeof(DOCINFO), name, nullptr, nullptr, 0};
  return StartDoc(&di);
}

int CDC::StartDoc(DOCINFO* di) {
  DC_OR(-1);
  if (d->type != DcType::Printer) return -1;
  // A preview opens no spool file and no writer; inDoc alone marks the document as open, and
  // StartPage refuses without it.
  if (d->previewPage) {
    d->inDoc = true;
    d->pages = 0;
    return 1;
  }
  if (di && di->lpszOutput && d->queue.empty()) d->pdfPath = di->lpszOutput;
  d->docName = di && di->lpszDocName ? di->lpszDocName : "";
  // Drops the spool file of an earlier document that never reached EndDoc or AbortDoc, before its
  // path is overwritten.
  DropSpool(d->spoolPath);
  const SpoolResult opened = OpenSpool(d->queue, d->pdfPath, &d->spoolPath);
  d->printError = opened.why;
  if (!opened.ok) return -1;
  d->pdf = std::make_unique<QPdfWriter>(QString::fromUtf8(d->spoolPath.c_str()));
  d->pdf->setResolution(d->dpi);
  // Turns dots back into millimetres for Qt: 4961 dots at 600 dpi become about 210.02 mm.
  d->pdf->setPageSize(QPageSize(QSizeF(d->pageSize.width() * 25.4 / d->dpi, d->pageSize.height() * 25.4 / d->dpi),
                                QPageSize::Millimeter));
  // Without margins the origin is the corner of the paper and the whole pageSize can be drawn on.
  d->pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
  if (di && di->lpszDocName) d->pdf->setTitle(FromAnsi(di->lpszDocName));
  d->pages = 0;
  return 1;
}

int CDC::StartPage() {
  DC_OR(-1);
  if (d->previewPage) {
    GdiObj* o = Obj(d->previewPage);
    // A bitmap selected into a memory DC cannot take a new page.
    if (!d->inDoc || !o || o->kind != GdiKind::Bitmap || o->selectedIn) return -1;
    // The painter must end before the image it draws on is replaced. Each page overwrites the
    // last, so a caller has to use the bitmap before the next StartPage.
    EndPainter(d);
    o->image = QImage(d->pageSize, QImage::Format_RGB32);
    o->image.fill(Qt::white);
    BeginOn(d, &o->image);
    ++d->pages;
    return 1;
  }
  if (!d->pdf) return -1;
  // Starting to paint on the writer opens its first page by itself; calling newPage there too
  // would leave a blank sheet in front.
  if (d->pages == 0) {
    BeginOn(d, d->pdf.get());
  } else {
    d->pdf->newPage();
    d->dirty = true;
  }
  ++d->pages;
  return 1;
}

int CDC::EndPage() {
  DC_OR(-1);
  if (d->previewPage) {
    EndPainter(d);
    return d->inDoc ? 1 : -1;
  }
  // Nothing is written here for a PDF: the page break comes with the next StartPage, so the last
  // page is not followed by an empty one.
  return d->pdf ? 1 : -1;
}

int CDC::EndDoc() {
  DC_OR(-1);
  if (d->previewPage) {
    EndPainter(d);
    bool was = d->inDoc;
    d->inDoc = false;
    return was ? 1 : -1;
  }
  if (!d->pdf) return -1;
  // The order matters: the painter ends while its device still exists, then destroying the writer
  // finishes the file, and only then is the spool file handed on.
  EndPainter(d);
  d->pdf.reset();
  const SpoolResult closed = CloseSpool(d->queue, d->pdfPath, d->spoolPath, d->docName, d->copies);
  d->spoolPath.clear();
  d->printError = closed.why;
  return closed.ok ? 1 : -1;
}

int CDC::AbortDoc() {
  DC_OR(-1);
  // Also succeeds when no document is open. The spool file is dropped without CloseSpool, so
  // nothing is delivered to the queue or the output path.
  EndPainter(d);
  d->inDoc = false;
  if (d->previewPage) return 1;
  d->pdf.reset();
  DropSpool(d->spoolPath);
  d->spoolPath.clear();
  return 1;
}

