// CDC: block transfers, and the owner-draw bitmaps drawn through a memory DC.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <memory>
#include <mutex>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

// ---------------------------------------------------------------- block transfers

static bool BlitMode(DWORD rop, QPainter::CompositionMode* mode) {
  // Each code becomes the painter mode with the same bitwise result. With SRCAND, white source
  // pixels keep the destination and black ones make it black, which is how masks are drawn. An
  // unlisted code returns false and StretchBlt draws nothing.
  switch (rop) {
    case SRCCOPY: *mode = QPainter::CompositionMode_Source; return true;
    case SRCAND: *mode = QPainter::RasterOp_SourceAndDestination; return true;
    case SRCPAINT: *mode = QPainter::RasterOp_SourceOrDestination; return true;
    case SRCINVERT: *mode = QPainter::RasterOp_SourceXorDestination; return true;
    case SRCERASE: *mode = QPainter::RasterOp_SourceAndNotDestination; return true;
    case NOTSRCCOPY: *mode = QPainter::RasterOp_NotSource; return true;
    case NOTSRCERASE: *mode = QPainter::RasterOp_NotSourceAndNotDestination; return true;
    case MERGEPAINT: *mode = QPainter::RasterOp_NotSourceOrDestination; return true;
    default: return false;
  }
}

BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  // A negative width or height extends left or up from the start point, so the rectangle is put in
  // order before filling.
  QRect r = QRect(x, y, w, h).normalized();
  switch (rop) {
    case PATCOPY:
      d->painter->setCompositionMode(QPainter::CompositionMode_Source);
      d->painter->fillRect(r, MakeBrushOf(d, d->s.brush));
      break;
    case PATINVERT:
      // Exclusive or: the same fill made a second time restores the pixels.
      d->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      d->painter->fillRect(r, MakeBrushOf(d, d->s.brush));
      break;
    case DSTINVERT:
      // The result depends on the destination alone; the black fill only names the pixels to
      // invert.
      d->painter->setCompositionMode(QPainter::RasterOp_NotDestination);
      d->painter->fillRect(r, Qt::black);
      break;
    case BLACKNESS:
      d->painter->setCompositionMode(QPainter::CompositionMode_Source);
      d->painter->fillRect(r, Qt::black);
      break;
    case WHITENESS:
      d->painter->setCompositionMode(QPainter::CompositionMode_Source);
      d->painter->fillRect(r, Qt::white);
      break;
    default:
      return FALSE;
  }
  // The mode stays with the painter, so later drawing would inherit it if it were not put back.
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
  DC_OR(FALSE);
  // These codes use no source, so src may be null for them and is not looked at.
  if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
    return PatBlt(x, y, w, h, rop);
  DcRec* s = src ? Dc(src->m_hDC) : nullptr;
  QImage* simg = s ? SurfaceOf(s) : nullptr;
  QPainter::CompositionMode mode;
  // Every reason to fail is tested before the painter's state is changed, so there is nothing to
  // undo.
  if (!simg || !BlitMode(rop, &mode) || !P(d)) return FALSE;
  // Both rectangles are logical in their DC; the picture turns over along an axis where the two
  // run opposite ways on their devices (a negative extent, or a mapping mode's upward y).
  const QTransform sm = Mapping(s), dm = Mapping(d);
  // The start and end corners are mapped separately to keep their order. Under a plain mapping sx
  // = 20, sw = -10 gives s1.x = 20 and s2.x = 10, a source running leftwards.
  const QPointF s1 = sm.map(QPointF(sx, sy)), s2 = sm.map(QPointF(sx + sw, sy + sh));
  const QPointF d1 = dm.map(QPointF(x, y)), d2 = dm.map(QPointF(x + w, y + h));
  // Only a difference in direction mirrors the picture; when both run backwards they cancel out.
  const bool flipX = (s2.x() < s1.x()) != (d2.x() < d1.x()), flipY = (s2.y() < s1.y()) != (d2.y() < d1.y());
  QRect srect = QRectF(s1, s2).normalized().toAlignedRect();
  const GdiObj* bitmap = s->type == DcType::Memory ? Obj(s->s.bitmap) : nullptr;
  const QRectF target = QRectF(d1, d2).normalized();
  const bool mono = bitmap && bitmap->mono;
  const bool shrunk = d->s.stretchMode == HALFTONE && (target.width() < srect.width() || target.height() < srect.height());
  // The direct way needs pixels that require no change and a source wholly inside another surface.
  // One-bit recolouring, mirroring, averaging and overlap within one surface all need the copy
  // made further down.
  if (!mono && !flipX && !flipY && !shrunk && simg != SurfaceOf(d) && simg->rect().contains(srect)) {
    // From inside another surface as it is: drawn straight from it, without a copy first.
    const QTransform world = d->painter->worldTransform();
    // target is already in device pixels; with the mapping left on it would be applied twice.
    d->painter->setWorldTransform(QTransform());
    d->painter->setCompositionMode(mode);
    d->painter->drawImage(target, *simg, QRectF(srect));
    d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d->painter->setWorldTransform(world);
    return TRUE;
  }
  QImage part = simg->copy(srect);  // a copy also makes blits within one surface safe
  if (mono) {
    // What was drawn into a one-bit bitmap has two colours: its light pixels are the
    // destination's background colour, the others its text colour.
    const QRgb text = qRgb(GetRValue(d->s.text), GetGValue(d->s.text), GetBValue(d->s.text));
    // Channels are moved one by one because COLORREF keeps red in its low byte and QRgb keeps blue
    // there.
    const QRgb back = qRgb(GetRValue(d->s.bk), GetGValue(d->s.bk), GetBValue(d->s.bk));
    for (int yy = 0; yy < part.height(); ++yy) {
      auto* line = reinterpret_cast<QRgb*>(part.scanLine(yy));
      // qGray weighs the channels: yellow gives 215 and becomes background, pure red gives 87 and
      // becomes text colour.
      for (int xx = 0; xx < part.width(); ++xx) line[xx] = qGray(line[xx]) >= 128 ? back : text;
    }
  }
  if (flipX || flipY) part = part.mirrored(flipX, flipY);
  // Drawn in device units, so that the destination's mapping does not turn it again.
  const QTransform world = d->painter->worldTransform();
  d->painter->setWorldTransform(QTransform());
  d->painter->setCompositionMode(mode);
  if (shrunk) {
    // Shrunk by averaging: a thin line turns grey instead of dropping out.
    const QSize size = target.toAlignedRect().size();
    // At least one pixel each way, since scaling to an empty size would give a null image and
    // nothing would be drawn.
    part = part.scaled(size.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  d->painter->drawImage(target, part);
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->painter->setWorldTransform(world);
  return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
  // Equal logical sizes can still differ in device pixels when the two mappings differ, so the
  // stretching code serves here too.
  return StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key) {
  DC_OR(FALSE);
  DcRec* s = src ? Dc(src->m_hDC) : nullptr;
  QImage* simg = s ? SurfaceOf(s) : nullptr;
  if (!simg || !P(d)) return FALSE;
  // Works on a copy, so the source bitmap keeps its key pixels. The format needs an alpha channel
  // for pixels to become clear.
  QImage part = simg->copy(Mapping(s).mapRect(QRectF(QR(sx, sy, sx + sw, sy + sh))).toAlignedRect())
                    .convertToFormat(QImage::Format_ARGB32);
  QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
  // The key is compared exactly, ignoring alpha, and before any scaling, so blended edge colours
  // cannot hide it.
  for (int yy = 0; yy < part.height(); ++yy) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(yy));
    for (int xx = 0; xx < part.width(); ++xx)
      if ((line[xx] & 0xFFFFFF) == (k & 0xFFFFFF)) line[xx] = 0;
  }
  // Clear pixels leave the destination alone only in this mode; CompositionMode_Source would write
  // them.
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Unlike in StretchBlt the target is logical here, and the painter's own mapping places it.
  d->painter->drawImage(QRectF(x, y, w, h), part);
  return TRUE;
}

// ---------------------------------------------------------------- owner drawing

QImage zep::ui::DrawItemImage(HWND hwnd, DRAWITEMSTRUCT dis, int w, int h, const RECT* item) {
  // An empty item still gets a bitmap of one pixel.
  w = std::max(w, 1);
  h = std::max(h, 1);
  CBitmap bmp;
  bmp.CreateBitmap(w, h, 1, 32, nullptr);
  // The bitmap is created without pixel data, so parts the owner leaves undrawn show white.
  Obj(bmp.m_hObject)->image.fill(Qt::white);
  // The bitmap and font are declared before the DC, so they are destroyed after the DC they are
  // selected into.
  CFont menuFont;
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  mem.SelectObject(&bmp);
  if (dis.CtlType == ODT_MENU) {
    // A menu item's DC holds the menu font, the font its owner measured the item in.
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) &&
        menuFont.CreateFontIndirect(&metrics.lfMenuFont))
      mem.SelectObject(&menuFont);
  }
  if (dis.CtlType == ODT_LISTVIEW)
    if (CWnd* list = CWnd::FromHandle(dis.hwndItem); list && list->GetFont()) mem.SelectObject(list->GetFont());
  // dis is passed by value, so the caller's structure keeps its own DC and rectangle.
  dis.hDC = mem.m_hDC;
  dis.rcItem = item ? *item : RECT{0, 0, w, h};
  // Moves the item's corner to the bitmap's origin: an item at top 40 is drawn with its own
  // coordinates and lands in row 0.
  mem.SetViewportOrg(-dis.rcItem.left, -dis.rcItem.top);
  ::SendMessage(hwnd, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  mem.DeleteDC();
  // A deep copy, because bmp and its image go away on return.
  return Obj(bmp.m_hObject)->image.copy();
}

