// Images and texts drawn in a state: normal, or embossed as the system shows disabled items.
#include <QPainter>

#include <cstring>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Drawing.h"
#include "platform/afx/ui/internal/GdiRecords.h"

using namespace zep::ui;

namespace {

// The icon's shape filled with one colour.
QImage Silhouette(const QImage& image, COLORREF colour) {
  // The conversion gives every pixel 32 bits with plain alpha, which the cast of each scan line to
  // QRgb relies on.
  QImage out = image.convertToFormat(QImage::Format_ARGB32);
  // A COLORREF has red in its lowest byte and a QRgb has blue there, so the colour is rebuilt part
  // by part.
  const QRgb c = qRgb(GetRValue(colour), GetGValue(colour), GetBValue(colour));
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    // The edge is hard: an alpha of 128 becomes fully opaque and 127 fully transparent.
    for (int x = 0; x < out.width(); ++x) line[x] = qAlpha(line[x]) >= 128 ? c : qRgba(0, 0, 0, 0);
  }
  return out;
}

BOOL DrawIconState(CDC* dc, int x, int y, int cx, int cy, HICON icon, UINT flags) {
  QImage image = IconImage(icon);
  if (image.isNull()) return FALSE;
  // Scaling needs both extents; when either is zero or negative the icon keeps its own size.
  if (cx > 0 && cy > 0 && (image.width() != cx || image.height() != cy)) image = image.scaled(cx, cy);
  DcRec* d = Dc(dc->GetSafeHdc());
  QPainter* p = d ? P(d) : nullptr;
  if (!p) return FALSE;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (flags & DSS_DISABLED) {
    // The highlight goes down first, one pixel right and below, and the shadow covers it except
    // along that edge. In the other order the highlight would hide part of the shadow.
    p->drawImage(QPoint(x + 1, y + 1), Silhouette(image, ::GetSysColor(COLOR_BTNHIGHLIGHT)));
    p->drawImage(QPoint(x, y), Silhouette(image, ::GetSysColor(COLOR_BTNSHADOW)));
  } else {
    p->drawImage(QPoint(x, y), image);
  }
  return TRUE;
}

BOOL DrawTextState(CDC* dc, int x, int y, int cx, int cy, LPCTSTR text, int length, UINT flags, bool prefix) {
  if (!text) return FALSE;
  // A length of zero or less means the text ends at its null byte.
  const int n = length > 0 ? length : static_cast<int>(std::strlen(text));
  UINT format = DT_SINGLELINE | DT_LEFT | DT_TOP | (prefix ? 0 : DT_NOPREFIX);
  CRect r(x, y, x + cx, y + cy);
  // If either extent is missing, both are measured: at x = 10 a text 40 pixels wide gets a right
  // edge of 50.
  if (cx <= 0 || cy <= 0) {
    CRect size(0, 0, 0, 0);
    dc->DrawText(text, n, &size, format | DT_CALCRECT);
    r.right = x + size.Width();
    r.bottom = y + size.Height();
  }
  // The background must be transparent, or the second pass of a disabled text would paint over the
  // highlight of the first.
  const int mode = dc->SetBkMode(TRANSPARENT);
  const COLORREF old = dc->GetTextColor();
  if (flags & DSS_DISABLED) {
    CRect lit = r;
    lit.OffsetRect(1, 1);
    dc->SetTextColor(::GetSysColor(COLOR_BTNHIGHLIGHT));
    dc->DrawText(text, n, &lit, format);
    // The shadow colour stays set for the DrawText below, which serves both states.
    dc->SetTextColor(::GetSysColor(COLOR_BTNSHADOW));
  }
  dc->DrawText(text, n, &r, format);
  dc->SetTextColor(old);
  dc->SetBkMode(mode);
  return TRUE;
}

}  // namespace

// The low four bits of the flags choose what the data parameter is, an icon handle or a text; the
// other bits carry the state. The brush and the callback are ignored, and other kinds return
// FALSE.
BOOL DrawState(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM wdata, int x, int y, int cx, int cy, UINT flags) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc) return FALSE;
  switch (flags & 0xF) {
    case DST_ICON:
      return DrawIconState(dc, x, y, cx, cy, reinterpret_cast<HICON>(data), flags);
    case DST_TEXT:
    case DST_PREFIXTEXT:
      return DrawTextState(dc, x, y, cx, cy, reinterpret_cast<LPCTSTR>(data), static_cast<int>(wdata), flags,
                           (flags & 0xF) == DST_PREFIXTEXT);
    default:
      return FALSE;
  }
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON icon, UINT flags, HBRUSH brush) {
  // The caller's kind bits are cleared first, since a leftover bit combined with DST_ICON could
  // select another kind.
  return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(icon), 0, pt.x, pt.y, size.cx, size.cy,
                     (flags & ~0xFu) | DST_ICON);
}

BOOL CDC::DrawState(CPoint pt, CSize size, LPCTSTR text, UINT flags, BOOL prefix, int length, HBRUSH brush) {
  return ::DrawState(m_hDC, brush, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length), pt.x, pt.y,
                     size.cx, size.cy, (flags & ~0xFu) | (prefix ? DST_PREFIXTEXT : DST_TEXT));
}
