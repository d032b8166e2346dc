// CDC: clipping, lines, curves, shapes, fills and pixels.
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
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

static QRegion ToDevice(const DcRec* d, const QRect& logical) {
  return QRegion(Mapping(d).mapRect(QRectF(logical)).toAlignedRect());
}
namespace {

// The pixels a painter draws into, when they may be written in place: an image of 32 bits of
// opaque colour per pixel, one pixel a unit, the DC's mapping a move by whole pixels.
struct Surface {
  uchar* bits = nullptr;
  qsizetype stride = 0;
  QRect rect;
  QPoint offset;  // the mapping: device = logical + offset
  explicit operator bool() const { return bits != nullptr; }
  QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * stride); }
};
Surface DirectSurface(QPainter* p) {
  QPaintDevice* dev = p->device();
  if (!dev || dev->devType() != QInternal::Image) return {};
  auto* img = static_cast<QImage*>(dev);
  const QImage::Format f = img->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) return {};
  // Writing in place must not reach a copy the image shares its pixels with; the painter writes
  // the same pixels, so the image is not detached here.
  if (!img->isDetached() || img->devicePixelRatio() != 1) return {};
  const QTransform& t = p->worldTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return {};
  return {const_cast<uchar*>(img->constBits()), img->bytesPerLine(), img->rect(),
          QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()))};
}

// Fills a part of the surface: the first row by doubling copies, the others from it.
void FillPixels(const Surface& s, const QRect& part, QRgb value) {
  const int w = part.width();
  if (w == 1) {
    for (int y = part.top(); y <= part.bottom(); ++y) s.Row(y)[part.left()] = value;
    return;
  }
  QRgb* first = s.Row(part.top()) + part.left();
  int done = std::min(w, 16);
  std::fill_n(first, done, value);
  for (int n = 0; done < w; done += n) {
    n = std::min(done, w - done);
    std::memcpy(first + done, first, sizeof(QRgb) * static_cast<size_t>(n));
  }
  for (int y = part.top() + 1; y <= part.bottom(); ++y)
    std::memcpy(s.Row(y) + part.left(), first, sizeof(QRgb) * static_cast<size_t>(w));
}

// Calls f with each part of `area` (device pixels) the DC's clipping lets through, inside the
// surface: the same pixels the painter's clip region passes.
template <class F>
void ForEachClipRect(const DcRec* d, const Surface& surface, const QRect& area, F&& f) {
  const QRect bound = area & surface.rect;
  if (bound.isEmpty()) return;
  const QRegion* a = d->s.hasClip ? &d->s.clip : nullptr;
  const QRegion* b = d->hasBaseClip ? &d->baseClip : nullptr;
  if (!a) std::swap(a, b);
  if (!a) return f(bound);
  for (const QRect& ra : *a) {
    const QRect x = ra & bound;
    if (x.isEmpty()) continue;
    if (!b) {
      f(x);
      continue;
    }
    for (const QRect& rb : *b)
      if (const QRect y = x & rb; !y.isEmpty()) f(y);
  }
}

// What a one-pixel solid line along an axis is written with in place: the surface, the pen's
// colour and whether it mixes by exclusive or; no surface when the pen or the mode is another.
struct AxisPen {
  Surface surface;
  QRgb colour = 0;
  bool mix = false;
  explicit operator bool() const { return static_cast<bool>(surface); }
};
AxisPen AxisPenOf(const DcRec* d) {
  if (d->s.rop != R2_COPYPEN && d->s.rop != R2_XORPEN) return {};
  const GdiObj* pen = Obj(d->s.pen);
  if (!pen || pen->kind != GdiKind::Pen || pen->style != PS_SOLID || pen->width > 1) return {};
  return {DirectSurface(d->painter), ToQColor(pen->color).rgba(), d->s.rop == R2_XORPEN};
}

// Such a line from `from` to `to`: the pixels from the start up to the end, the end left out, as
// the painter's line would be. False when the line is not along an axis (the painter draws it).
bool AxisLineInPlace(const DcRec* d, const AxisPen& pen, QPoint from, QPoint to) {
  if (!pen || (from.x() != to.x() && from.y() != to.y())) return false;
  const Surface& surface = pen.surface;
  // The covered pixels as a rectangle, in device pixels: the painter leaves out the pixel at
  // the greater end of either direction, and a line of no length is its one point.
  const QRect r = from.x() == to.x()
                      ? QRect(from.x(), std::min(from.y(), to.y()), 1, std::max(1, std::abs(to.y() - from.y())))
                      : QRect(std::min(from.x(), to.x()), from.y(), std::max(1, std::abs(to.x() - from.x())), 1);
  ForEachClipRect(d, surface, r.translated(surface.offset), [&](const QRect& part) {
    if (!pen.mix) return FillPixels(surface, part, pen.colour);
    for (int y = part.top(); y <= part.bottom(); ++y) {
      QRgb* line = surface.Row(y);
      for (int x = part.left(); x <= part.right(); ++x) line[x] ^= pen.colour & 0xFFFFFF;
    }
  });
  return true;
}

}  // namespace

int CDC::SelectClipRgn(CRgn* pRgn) { return SelectClipRgn(pRgn, RGN_COPY); }
int CDC::SelectClipRgn(CRgn* pRgn, int mode) {
  DC_OR(ERROR);
  QRegion r = RegionOf(pRgn);
  if (!pRgn && mode == RGN_COPY) {
    d->s.hasClip = false;
    d->dirty = true;
    return SIMPLEREGION;
  }
  QRegion cur = d->s.hasClip ? d->s.clip : QRegion(QRect(-100000, -100000, 200000, 200000));
  switch (mode) {
    case RGN_AND: r = cur & r; break;
    case RGN_OR: r = cur | r; break;
    case RGN_XOR: r = cur ^ r; break;
    case RGN_DIFF: r = cur - r; break;
    default: break;
  }
  d->s.hasClip = true;
  d->s.clip = r;
  d->dirty = true;
  return RegionKind(r);
}
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
  DC_OR(ERROR);
  QRegion r = ToDevice(d, QR(x1, y1, x2, y2));
  d->s.clip = d->s.hasClip ? d->s.clip & r : r;
  d->s.hasClip = true;
  d->dirty = true;
  return RegionKind(d->s.clip);
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
  DC_OR(ERROR);
  QRegion all = d->s.hasClip ? d->s.clip : QRegion(QRect(-100000, -100000, 200000, 200000));
  d->s.clip = all - ToDevice(d, QR(x1, y1, x2, y2));
  d->s.hasClip = true;
  d->dirty = true;
  return RegionKind(d->s.clip);
}
int CDC::GetClipBox(LPRECT r) const {
  DC_OR(ERROR);
  QImage* img = SurfaceOf(d);
  QRect dev = img ? QRect(QPoint(0, 0), img->size()) : QRect(QPoint(0, 0), d->pageSize);
  QRegion reg(dev);
  if (d->hasBaseClip) reg &= d->baseClip;
  if (d->s.hasClip) reg &= d->s.clip;
  QRect b = Mapping(d).inverted().mapRect(QRectF(reg.boundingRect())).toAlignedRect();
  if (r) *r = reg.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return RegionKind(reg);
}
BOOL CDC::PtVisible(int x, int y) const {
  CRect box;
  GetClipBox(&box);
  return box.PtInRect(CPoint(x, y));
}
BOOL CDC::RectVisible(LPCRECT r) const {
  CRect box, i;
  GetClipBox(&box);
  return i.IntersectRect(&box, r);
}

CPoint CDC::MoveTo(int x, int y) {
  DC_OR(CPoint());
  CPoint o(d->s.cur.x(), d->s.cur.y());
  d->s.cur = QPoint(x, y);
  if (d->pathOpen) d->path.moveTo(x, y);
  return o;
}
BOOL CDC::LineTo(int x, int y) {
  DC_OR(FALSE);
  QPoint from = d->s.cur;
  d->s.cur = QPoint(x, y);
  if (d->pathOpen) {
    if (d->path.elementCount() == 0) d->path.moveTo(from);
    d->path.lineTo(x, y);
    return TRUE;
  }
  if (!Prepare(d)) return TRUE;
  if (AxisLineInPlace(d, AxisPenOf(d), from, QPoint(x, y))) return TRUE;
  QPen pen = MakePen(d);
  if (pen.style() == Qt::NoPen) return TRUE;
  d->painter->setPen(pen);
  d->painter->drawLine(from, QPoint(x, y));
  return TRUE;
}
CPoint CDC::GetCurrentPosition() const { DC_OR(CPoint()); return CPoint(d->s.cur.x(), d->s.cur.y()); }

static QPolygon Poly(const POINT* pts, int n) {
  QPolygon p(n);
  for (int i = 0; i < n; ++i) p.setPoint(i, pts[i].x, pts[i].y);
  return p;
}

BOOL CDC::Polyline(const POINT* pts, int n) {
  DC_OR(FALSE);
  if (n < 2) return FALSE;
  if (d->pathOpen) {
    d->path.moveTo(pts[0].x, pts[0].y);
    for (int i = 1; i < n; ++i) d->path.lineTo(pts[i].x, pts[i].y);
    return TRUE;
  }
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->drawPolyline(Poly(pts, n));
  return TRUE;
}
BOOL CDC::PolylineTo(const POINT* pts, int n) {
  DC_OR(FALSE);
  for (int i = 0; i < n; ++i) LineTo(pts[i].x, pts[i].y);
  return TRUE;
}
BOOL CDC::Polygon(const POINT* pts, int n) {
  DC_OR(FALSE);
  if (n < 2) return FALSE;
  if (d->pathOpen) {
    d->path.addPolygon(QPolygonF(Poly(pts, n)));
    d->path.closeSubpath();
    return TRUE;
  }
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(MakeBrushOf(d, d->s.brush));
  d->painter->drawPolygon(Poly(pts, n));
  return TRUE;
}
BOOL CDC::PolyPolyline(const POINT* pts, const DWORD* counts, int n) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  // One pen for all of them, set once a line needs the painter: callers draw hundreds of lines
  // in one call, most of them single lines along an axis, written in place.
  const AxisPen inPlace = AxisPenOf(d);
  bool penSet = false;
  auto painterPen = [&] {
    if (!penSet) d->painter->setPen(MakePen(d));
    penSet = true;
  };
  for (int i = 0; i < n; ++i) {
    if (counts[i] == 2) {
      // Single lines: no list to make for them.
      const QPoint line[2] = {QPoint(pts[0].x, pts[0].y), QPoint(pts[1].x, pts[1].y)};
      // A polyline of one point draws nothing, unlike a line of no length: the painter's.
      if (line[0] == line[1] || !AxisLineInPlace(d, inPlace, line[0], line[1])) {
        painterPen();
        d->painter->drawPolyline(line, 2);
      }
    } else if (counts[i] > 2) {
      painterPen();
      d->painter->drawPolyline(Poly(pts, static_cast<int>(counts[i])));
    }
    pts += counts[i];
  }
  return TRUE;
}
static void AppendCurves(QPainterPath& path, const POINT* pts, int n) {
  for (int i = 0; i + 2 < n; i += 3)
    path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y), QPointF(pts[i + 2].x, pts[i + 2].y));
}
static QPainterPath BezierPath(QPoint start, const POINT* pts, int n) {
  QPainterPath path(start);
  AppendCurves(path, pts, n);
  return path;
}
BOOL CDC::PolyBezier(const POINT* pts, int n) {
  DC_OR(FALSE);
  if (n < 4 || (n - 1) % 3) return FALSE;
  if (d->pathOpen) {
    d->path.moveTo(pts[0].x, pts[0].y);
    AppendCurves(d->path, pts + 1, n - 1);
    return TRUE;
  }
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(Qt::NoBrush);
  d->painter->drawPath(BezierPath(QPoint(pts[0].x, pts[0].y), pts + 1, n - 1));
  return TRUE;
}
BOOL CDC::PolyBezierTo(const POINT* pts, int n) {
  DC_OR(FALSE);
  if (n < 3 || n % 3) return FALSE;
  QPoint start = d->s.cur;
  d->s.cur = QPoint(pts[n - 1].x, pts[n - 1].y);
  if (d->pathOpen) {
    if (d->path.elementCount() == 0) d->path.moveTo(start);
    AppendCurves(d->path, pts, n);
    return TRUE;
  }
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(Qt::NoBrush);
  d->painter->drawPath(BezierPath(start, pts, n));
  return TRUE;
}

BOOL CDC::BeginPath() {
  DC_OR(FALSE);
  d->path = QPainterPath();
  d->path.setFillRule(Qt::OddEvenFill);
  d->pathOpen = true;
  d->hasPath = false;
  return TRUE;
}
BOOL CDC::EndPath() {
  DC_OR(FALSE);
  if (!d->pathOpen) return FALSE;
  d->pathOpen = false;
  d->hasPath = true;
  return TRUE;
}
// Fills (and strokes) the closed path; the path is used up either way.
static BOOL DrawPath(DcRec* d, bool stroke) {
  if (!d->hasPath) return FALSE;
  d->hasPath = false;
  QPainterPath path = d->path;
  d->path = QPainterPath();
  path.closeSubpath();
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(stroke ? MakePen(d) : QPen(Qt::NoPen));
  d->painter->setBrush(MakeBrushOf(d, d->s.brush));
  d->painter->drawPath(path);
  return TRUE;
}
BOOL CDC::FillPath() {
  DC_OR(FALSE);
  return DrawPath(d, false);
}
BOOL CDC::StrokeAndFillPath() {
  DC_OR(FALSE);
  return DrawPath(d, true);
}

// Shapes cover [x1, x2) x [y1, y2): the outline runs on the inside of the right and bottom edges.
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  QRect r = QR(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  QPen pen = MakePen(d);
  QBrush br = MakeBrushOf(d, d->s.brush);
  if (pen.style() == Qt::NoPen) {
    // Without a pen the filled area is one pixel smaller, as the system draws it.
    if (br.style() != Qt::NoBrush) d->painter->fillRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), br);
    return TRUE;
  }
  if (br.style() != Qt::NoBrush) d->painter->fillRect(r.adjusted(1, 1, -1, -1), br);
  d->painter->setPen(pen);
  d->painter->setBrush(Qt::NoBrush);
  d->painter->drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
  return TRUE;
}
namespace {

// Rounded rectangles of one size and look, drawn once into an image with clear corners. Editors
// draw thousands of equal note bars a screen; a copy of the image is the same pixels as drawing
// the outline and fill again (opaque colours, no smoothing, a whole-pixel offset), at a fraction
// of the cost of building and filling the curve each time.
struct RoundShape {
  int w, h, rx, ry;
  QRgb pen, brush;  // 0: none (the colours drawn are opaque)
  bool operator==(const RoundShape&) const = default;
};
struct RoundShapeHash {
  size_t operator()(const RoundShape& k) const {
    size_t v = static_cast<size_t>(k.w) * 0x9E3779B1u ^ static_cast<size_t>(k.h) << 16 ^ static_cast<size_t>(k.rx) << 40 ^
               static_cast<size_t>(k.ry) << 48;
    return v ^ (static_cast<size_t>(k.pen) * 0x85EBCA6Bu) ^ (static_cast<size_t>(k.brush) << 7);
  }
};
constexpr int kShapePad = 1;
constexpr size_t kMaxShapes = 512;
constexpr int kMaxShapePixels = 256 * 256;

// A shape's image and, row by row, the runs of its opaque pixels, which are all a copy changes.
struct ShapeImage {
  QImage image;
  struct Run {
    int x, n;
  };
  std::vector<Run> runs;
  std::vector<int> rowRuns;  // where each row's runs start in `runs`, and one past the last
  bool twoLevel = true;      // every pixel clear or opaque: the runs stand for the image
};

ShapeImage MakeShapeImage(QImage image) {
  ShapeImage shape{std::move(image), {}, {}, true};
  shape.rowRuns.reserve(static_cast<size_t>(shape.image.height()) + 1);
  for (int y = 0; y < shape.image.height(); ++y) {
    shape.rowRuns.push_back(static_cast<int>(shape.runs.size()));
    const auto* line = reinterpret_cast<const QRgb*>(shape.image.constScanLine(y));
    for (int x = 0; x < shape.image.width();) {
      const int alpha = qAlpha(line[x]);
      if (alpha != 0 && alpha != 255) shape.twoLevel = false;
      if (alpha != 255) {
        ++x;
        continue;
      }
      const int from = x;
      while (x < shape.image.width() && qAlpha(line[x]) == 255) ++x;
      shape.runs.push_back({from, x - from});
    }
  }
  shape.rowRuns.push_back(static_cast<int>(shape.runs.size()));
  return shape;
}

// Whether the painter's state lets a drawing come from a shape's image.
bool ShapesAllowed(QPainter* p) {
  if (p->compositionMode() != QPainter::CompositionMode_SourceOver || p->testRenderHint(QPainter::Antialiasing))
    return false;
  const QTransform& t = p->worldTransform();
  if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) return false;
  return p->device() && p->device()->devicePixelRatio() == 1;
}

thread_local std::unordered_map<RoundShape, ShapeImage, RoundShapeHash> t_shapes;
thread_local unsigned t_shapesCleared = 0;  // images handed out before a clear are gone

// The image of a shape, made when first asked; null when this drawing cannot come from one.
const ShapeImage* RoundShapeImage(const QRect& r, int x3, int y3, const QPen& pen, const QBrush& brush) {
  const bool solidPen = pen.style() == Qt::SolidLine && pen.isCosmetic() && pen.width() <= 1 && pen.color().alpha() == 255;
  if (!solidPen && pen.style() != Qt::NoPen) return nullptr;
  const bool solidBrush = brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
  if (!solidBrush && brush.style() != Qt::NoBrush) return nullptr;
  if (r.width() < 1 || r.height() < 1 || (r.width() + 2 * kShapePad) * (r.height() + 2 * kShapePad) > kMaxShapePixels)
    return nullptr;
  // A zero colour stands for none; an opaque colour is never zero.
  const RoundShape key{r.width(), r.height(), x3, y3, solidPen ? pen.color().rgba() : 0, solidBrush ? brush.color().rgba() : 0};
  if (auto it = t_shapes.find(key); it != t_shapes.end()) return &it->second;
  if (t_shapes.size() >= kMaxShapes) {
    t_shapes.clear();
    ++t_shapesCleared;
  }
  QImage image(r.width() + 2 * kShapePad, r.height() + 2 * kShapePad, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter q(&image);
    q.setPen(pen);
    q.setBrush(brush);
    q.drawRoundedRect(QRect(kShapePad, kShapePad, r.width(), r.height()), x3 / 2.0, y3 / 2.0);
  }
  return &t_shapes.emplace(key, MakeShapeImage(std::move(image))).first->second;
}

// What a rounded rectangle's pixels depend on besides the painter: its size and corner, the mix
// mode and the fields of the pen and brush objects. Equal to the last call's, the last image
// serves again without making the pen and brush and looking it up (a screen of notes asks for
// one shape many times running).
struct ShapeLook {
  int w = -1, h = 0, x3 = 0, y3 = 0, rop = 0;
  int penStyle = 0, penWidth = 0;
  COLORREF penColour = 0;
  int brushStyle = 0, brushHatch = 0;
  COLORREF brushColour = 0;
  bool operator==(const ShapeLook&) const = default;
};
bool LookOf(const DcRec* d, const QRect& r, int x3, int y3, ShapeLook* look) {
  // System-colour brushes are numbers, not objects.
  if (reinterpret_cast<uintptr_t>(d->s.brush) <= 31) return false;
  const GdiObj* pen = Obj(d->s.pen);
  const GdiObj* brush = Obj(d->s.brush);
  if (!pen || pen->kind != GdiKind::Pen || brush->kind != GdiKind::Brush) return false;
  *look = {r.width(), r.height(), x3, y3, d->s.rop, pen->style, pen->width, pen->color, brush->style, brush->hatch, brush->color};
  return true;
}
struct LastShape {
  ShapeLook look;
  unsigned cleared = 0;
  const ShapeImage* shape = nullptr;
};
thread_local LastShape t_lastShape;

// Copies the shape's opaque pixels with its top left at `at` (device pixels), inside the clip.
void CopyShape(const DcRec* d, const Surface& surface, const ShapeImage& shape, QPoint at) {
  const uchar* bits = shape.image.constBits();
  const qsizetype stride = shape.image.bytesPerLine();
  ForEachClipRect(d, surface, QRect(at, shape.image.size()), [&](const QRect& part) {
    for (int y = part.top(); y <= part.bottom(); ++y) {
      QRgb* line = surface.Row(y);
      const size_t row = static_cast<size_t>(y - at.y());
      const auto* from = reinterpret_cast<const QRgb*>(bits + static_cast<qsizetype>(row) * stride);
      for (int i = shape.rowRuns[row]; i < shape.rowRuns[row + 1]; ++i) {
        const ShapeImage::Run& run = shape.runs[static_cast<size_t>(i)];
        const int x0 = std::max(part.left(), at.x() + run.x), x1 = std::min(part.right() + 1, at.x() + run.x + run.n);
        // Runs are a few pixels mostly: a loop, not a call.
        for (int x = x0; x < x1; ++x) line[x] = from[x - at.x()];
      }
    }
  });
}

}  // namespace

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  const QRect r(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  const ShapeImage* shape = nullptr;
  ShapeLook look;
  const bool known = LookOf(d, r, x3, y3, &look);
  const bool allowed = ShapesAllowed(d->painter);
  if (allowed && known && t_lastShape.shape && t_lastShape.look == look && t_lastShape.cleared == t_shapesCleared)
    shape = t_lastShape.shape;
  const QPen pen = shape ? QPen() : MakePen(d);
  const QBrush brush = shape ? QBrush() : MakeBrushOf(d, d->s.brush);
  if (!shape && allowed) {
    shape = RoundShapeImage(r, x3, y3, pen, brush);
    if (known) t_lastShape = {look, t_shapesCleared, shape};
  }
  if (shape) {
    const QPoint at(x1 - kShapePad, y1 - kShapePad);
    if (const Surface surface = DirectSurface(d->painter); surface && shape->twoLevel)
      CopyShape(d, surface, *shape, at + surface.offset);
    else
      d->painter->drawImage(at, shape->image);
    return TRUE;
  }
  d->painter->setPen(pen);
  d->painter->setBrush(brush);
  d->painter->drawRoundedRect(r, x3 / 2.0, y3 / 2.0);
  return TRUE;
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(MakeBrushOf(d, d->s.brush));
  d->painter->drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
  return TRUE;
}
static int AngleOf(QRectF r, int x, int y) {
  QPointF c = r.center();
  double a = std::atan2(-(y - c.y()) * r.width(), (x - c.x()) * r.height());
  return static_cast<int>(std::lround(a * 180.0 / M_PI * 16));
}
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  QRectF r(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  int a1 = AngleOf(r, x3, y3), a2 = AngleOf(r, x4, y4);
  int span = a2 - a1;
  if (span <= 0) span += 360 * 16;  // counter-clockwise, as the default arc direction
  d->painter->setPen(MakePen(d));
  d->painter->drawArc(r, a1, span);
  return TRUE;
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  QRectF r(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  int a1 = AngleOf(r, x3, y3), a2 = AngleOf(r, x4, y4);
  int span = a2 - a1;
  if (span <= 0) span += 360 * 16;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(MakeBrushOf(d, d->s.brush));
  d->painter->drawPie(r, a1, span);
  return TRUE;
}

void CDC::FillRect(LPCRECT r, CBrush* pBrush) {
  DC_OR();
  if (!r || !P(d)) return;
  HGDIOBJ h = pBrush ? pBrush->m_hObject : nullptr;
  QBrush br = MakeBrushOf(d, h ? h : reinterpret_cast<HGDIOBJ>(pBrush));
  if (br.style() == Qt::NoBrush) return;
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->painter->fillRect(QR(r->left, r->top, r->right, r->bottom), br);
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c) {
  FillSolidRect(r->left, r->top, r->right - r->left, r->bottom - r->top, c);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  DC_OR();
  // The background colour is the fill colour afterwards, as the class library leaves it.
  d->s.bk = c;
  if (!P(d)) return;
  const QRect r(std::min(x, x + cx), std::min(y, y + cy), std::abs(cx), std::abs(cy));
  const QColor colour = ToQColor(c);
  if (const Surface surface = DirectSurface(d->painter); surface && colour.alpha() == 255) {
    const QRgb value = colour.rgba();
    ForEachClipRect(d, surface, r.translated(surface.offset), [&](const QRect& part) { FillPixels(surface, part, value); });
    return;
  }
  d->painter->setCompositionMode(QPainter::CompositionMode_Source);
  d->painter->fillRect(r, colour);
}

void CDC::FrameRect(LPCRECT r, CBrush* pBrush) {
  DC_OR();
  if (!r || !P(d)) return;
  QBrush br = MakeBrushOf(d, pBrush ? pBrush->m_hObject : nullptr);
  QRect q = QR(r->left, r->top, r->right, r->bottom);
  if (q.isEmpty()) return;
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->painter->fillRect(QRect(q.left(), q.top(), q.width(), 1), br);
  d->painter->fillRect(QRect(q.left(), q.bottom(), q.width(), 1), br);
  d->painter->fillRect(QRect(q.left(), q.top(), 1, q.height()), br);
  d->painter->fillRect(QRect(q.right(), q.top(), 1, q.height()), br);
}

void CDC::InvertRect(LPCRECT r) {
  DC_OR();
  if (!r || !P(d)) return;
  d->painter->setCompositionMode(QPainter::RasterOp_NotDestination);
  d->painter->fillRect(QR(r->left, r->top, r->right, r->bottom), Qt::black);
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
  FillSolidRect(x, y, cx - 1, 1, tl);
  FillSolidRect(x, y, 1, cy - 1, tl);
  FillSolidRect(x + cx - 1, y, 1, cy, br);
  FillSolidRect(x, y + cy - 1, cx, 1, br);
}

BOOL CDC::DrawEdge(LPRECT r, UINT edge, UINT flags) {
  if (!r) return FALSE;
  COLORREF light = ::GetSysColor(COLOR_3DHIGHLIGHT), shadow = ::GetSysColor(COLOR_3DSHADOW);
  COLORREF dark = ::GetSysColor(COLOR_3DDKSHADOW), face = ::GetSysColor(COLOR_3DLIGHT);
  CRect rc(r);
  auto side = [&](COLORREF tl, COLORREF brc) {
    if (flags & BF_TOP) FillSolidRect(rc.left, rc.top, rc.Width(), 1, tl);
    if (flags & BF_LEFT) FillSolidRect(rc.left, rc.top, 1, rc.Height(), tl);
    if (flags & BF_BOTTOM) FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, brc);
    if (flags & BF_RIGHT) FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), brc);
    rc.DeflateRect(1, 1);
  };
  if (edge & BDR_RAISEDOUTER) side(face, dark);
  else if (edge & BDR_SUNKENOUTER) side(shadow, light);
  if (edge & BDR_RAISEDINNER) side(light, shadow);
  else if (edge & BDR_SUNKENINNER) side(dark, face);
  return TRUE;
}

void CDC::DrawFocusRect(LPCRECT r) {
  DC_OR();
  if (!r || !P(d)) return;
  QPen pen(Qt::black, 1, Qt::DotLine);
  pen.setCosmetic(true);
  d->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  pen.setColor(Qt::white);
  d->painter->setPen(pen);
  d->painter->setBrush(Qt::NoBrush);
  d->painter->drawRect(QRect(r->left, r->top, r->right - r->left - 1, r->bottom - r->top - 1));
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

BOOL CDC::DrawFrameControl(LPRECT r, UINT type, UINT state) {
  if (!r) return FALSE;
  FillSolidRect(r, ::GetSysColor(COLOR_BTNFACE));
  if (type == DFC_BUTTON) {
    if (state & DFCS_PUSHED) DrawEdge(r, EDGE_SUNKEN, BF_RECT);
    else DrawEdge(r, EDGE_RAISED, BF_RECT);
  }
  return TRUE;
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  QBrush br = MakeBrushOf(d, pBrush ? pBrush->m_hObject : nullptr);
  for (const QRect& r : RegionOf(pRgn)) d->painter->fillRect(r, br);
  return TRUE;
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int w, int h) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  QRegion reg = RegionOf(pRgn);
  QRegion inner = reg & reg.translated(w, 0) & reg.translated(-w, 0) & reg.translated(0, h) & reg.translated(0, -h);
  QBrush br = MakeBrushOf(d, pBrush ? pBrush->m_hObject : nullptr);
  for (const QRect& r : reg - inner) d->painter->fillRect(r, br);
  return TRUE;
}
BOOL CDC::PaintRgn(CRgn* pRgn) {
  DC_OR(FALSE);
  return FillRgn(pRgn, static_cast<CBrush*>(CGdiObject::FromHandle(d->s.brush)));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF c) {
  DC_OR(0xFFFFFFFF);
  if (!P(d)) return 0xFFFFFFFF;
  d->painter->setCompositionMode(QPainter::CompositionMode_Source);
  d->painter->fillRect(QRect(x, y, 1, 1), ToQColor(c));
  return c;
}

COLORREF CDC::GetPixel(int x, int y) const {
  DC_OR(0xFFFFFFFF);
  QImage* img = SurfaceOf(d);
  if (!img) return 0xFFFFFFFF;
  QPoint p = Mapping(d).map(QPoint(x, y));
  if (!img->valid(p)) return 0xFFFFFFFF;
  return FromQColor(img->pixel(p));
}

BOOL CDC::DrawIcon(int x, int y, HICON h) {
  DC_OR(FALSE);
  QImage img = IconImage(h);
  if (img.isNull() || !P(d)) return FALSE;
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->painter->drawImage(QPoint(x, y), img);
  return TRUE;
}

