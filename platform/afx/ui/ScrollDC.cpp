// Moving the pixels of a device context's surface.
#include "platform/afx/ui/ScrollDC.h"

#include <QPainter>
#include <QRegion>

#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;

namespace {
// Shifts pixels inside the image behind a device context by copying the source area out and
// drawing it back at an offset, then reports the part of that area the shifted copy did not cover.
// Rectangles come in and go out in the context's logical coordinates, and the work between is done
// in image pixels. RECT excludes its right and bottom edges while QRect includes them, hence the
// corrections by one at both ends.
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }
}  // namespace

BOOL ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip, HRGN hrgnUpdate,
              LPRECT lprcUpdate) {
  DcRec* d = Dc(hDC);
  QImage* image = d ? SurfaceOf(d) : nullptr;
  if (!image || image->isNull()) return FALSE;
  const QTransform map = Mapping(d);
  const QRect whole(QPoint(0, 0), image->size());
  QRect area = lprcScroll ? map.mapRect(ToQRect(*lprcScroll)) & whole : whole;
  const QRect clip = lprcClip ? map.mapRect(ToQRect(*lprcClip)) & whole : whole;
  area &= clip;
  QRect uncovered;
  if (area.isValid()) {
    // A separate copy, since source and destination usually overlap in the same image.
    const QImage copy = image->copy(area);
    QPainter own;
    // An image takes one active painter at a time, so a painter already open on it is borrowed and
    // its state put back afterwards.
    const bool shared = d->painter && d->painter->isActive() && d->painter->device() == image;
    QPainter& p = shared ? *d->painter : own;
    if (!shared) p.begin(image);
    p.save();
    // Area and clip are already in pixels; the context's own mapping would apply a second time.
    p.resetTransform();
    p.setClipRect(clip);
    // Replaces the destination pixels, alpha included, instead of blending over them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(area.topLeft() + QPoint(dx, dy), copy);
    p.restore();
    if (!shared) p.end();
    // With an area of x 0 to 99 and dx -10, the copy covers 0 to 89 and the strip 90 to 99 is
    // exposed. A diagonal shift exposes an L shape, whose bounding rectangle is the whole area.
    const QRegion exposed = QRegion(area) - (QRegion(area.translated(dx, dy)) & QRegion(area));
    uncovered = map.inverted().mapRect(exposed.boundingRect());
    if (d->type == DcType::Window || d->type == DcType::Paint)
      if (WndRecord* r = Find(d->hwnd); r && r->widget) r->widget->update(area);
  }
  const RECT out = uncovered.isValid()
                       ? RECT{uncovered.left(), uncovered.top(), uncovered.right() + 1, uncovered.bottom() + 1}
                       : RECT{0, 0, 0, 0};
  // Written even when nothing was moved, then as an all-zero rectangle.
  if (lprcUpdate) *lprcUpdate = out;
  if (hrgnUpdate)
    if (CRgn* rgn = CRgn::FromHandle(hrgnUpdate)) rgn->SetRectRgn(out.left, out.top, out.right, out.bottom);
  return TRUE;
}
