// CDC: text output, measuring and DrawText layout.
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGlyphRun>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

// ---------------------------------------------------------------- text

// Fonts are sized in logical units and drawn through the mapping. Under a mapping whose y grows
// upward (the metric modes) text is laid out in a y-down frame, (x, -y), whose painter transform
// puts the flip back, so that the glyphs stand upright and run down the page line by line.
static bool FlipsY(const DcRec* d) { return Mapping(d).m22() < 0; }
static void UseUprightFrame(DcRec* d) {
  d->painter->setWorldTransform(QTransform(1, 0, 0, -1, 0, 0) * Mapping(d));
  d->dirty = true;  // the next call sets the DC's own mapping again
}

// The width of s in the DC's font (fm its metrics): short texts are measured once per font, as
// canvases draw the same few names thousands of times.
static int Advance(DcRec* d, const QFontMetrics& fm, const QString& s) {
  GdiObj* o = Obj(d->s.font);
  if (!o || o->kind != GdiKind::Font || s.size() > 64) return fm.horizontalAdvance(s);
  if (auto it = o->advances.find(s); it != o->advances.end()) return it->second;
  if (o->advances.size() > 4096) o->advances.clear();
  const int w = fm.horizontalAdvance(s);
  o->advances.emplace(s, w);
  return w;
}

// The glyphs of a short text in the DC's font, laid out once per font: shaping is most of the
// cost of a text, and canvases draw the same few names thousands of times a paint. None where
// drawing the text itself gives other pixels or the text is seldom the same: a printer or PDF
// device, a painter that scales or turns, a font with lines through or under its text.
static const ShapedText* Shaped(DcRec* d, const QString& s) {
  GdiObj* o = Obj(d->s.font);
  if (!o || o->kind != GdiKind::Font || s.isEmpty() || s.size() > 64) return nullptr;
  QPainter* p = d->painter;
  if (!p->paintEngine() || p->paintEngine()->type() != QPaintEngine::Raster) return nullptr;
  if (p->transform().type() > QTransform::TxTranslate) return nullptr;
  if (o->font.underline() || o->font.strikeOut() || o->font.overline()) return nullptr;
  if (auto it = o->shaped.find(s); it != o->shaped.end()) return &it->second;
  if (o->shaped.size() > 4096) o->shaped.clear();
  QTextLayout layout(s, o->font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  ShapedText shaped;
  if (line.isValid()) {
    shaped.runs = layout.glyphRuns();
    shaped.ascent = line.ascent();
    for (const QGlyphRun& run : shaped.runs) {
      const QRawFont raw = run.rawFont();
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> at = run.positions();
      for (qsizetype i = 0; i < glyphs.size() && i < at.size(); ++i)
        shaped.ink |= raw.boundingRect(glyphs[i]).translated(at[i]);
    }
  }
  return &o->shaped.emplace(s, std::move(shaped)).first->second;
}

// Whether the DC draws into a one-bit bitmap, which holds no greys.
static bool OneBitTarget(DcRec* d) {
  if (d->type != DcType::Memory) return false;
  const GdiObj* b = Obj(d->s.bitmap);
  return b && b->kind == GdiKind::Bitmap && b->mono;
}

// Which pixels of a one-bit image text of coverage `a` (0-255, w x h) sets. A pixel covered at
// least half is set; so is, across a stroke thinner than a pixel, its most covered pixel (the
// lower or right one of two alike), once the stroke covers a quarter of a pixel across and the
// pixel before or after it along the stroke is set too. Across is the way the coverage sums
// smaller: down a horizontal stroke, along the row of an upright one. Cut at half alone, a stroke
// under a pixel wide that falls between two rows or columns left neither of them set, and a staff
// line broke up into dashes; without the neighbour along it, a stroke's partly covered end could
// set a lone pixel beside the line.
static std::vector<bool> OneBitCoverage(const std::vector<uint8_t>& a, int w, int h) {
  enum Kind : uint8_t { kNone, kFull, kAcrossRows, kAcrossColumns };
  std::vector<uint8_t> kind(a.size(), kNone);
  auto at = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? 0 : int{a[static_cast<size_t>(y) * w + x]}; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = at(x, y);
      uint8_t& k = kind[static_cast<size_t>(y) * w + x];
      if (c >= 128) k = kFull;
      if (c == 0 || c >= 128) continue;
      const int up = at(x, y - 1), down = at(x, y + 1), left = at(x - 1, y), right = at(x + 1, y);
      const int vertical = up + c + down, horizontal = left + c + right;
      if (vertical <= horizontal) {
        if (c >= up && c > down && vertical >= 64) k = kAcrossRows;
      } else if (c >= left && c > right && horizontal >= 64) {
        k = kAcrossColumns;
      }
    }
  auto kindAt = [&](int x, int y) { return x < 0 || y < 0 || x >= w || y >= h ? kNone : kind[static_cast<size_t>(y) * w + x]; };
  std::vector<bool> set(a.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t k = kindAt(x, y);
      bool on = k == kFull;
      if (k == kAcrossRows)
        on = kindAt(x - 1, y) == kFull || kindAt(x - 1, y) == k || kindAt(x + 1, y) == kFull || kindAt(x + 1, y) == k;
      else if (k == kAcrossColumns)
        on = kindAt(x, y - 1) == kFull || kindAt(x, y - 1) == k || kindAt(x, y + 1) == kFull || kindAt(x, y + 1) == k;
      set[static_cast<size_t>(y) * w + x] = on;
    }
  return set;
}

// Draws text in the DC's text colour with draw, which paints it on the painter it is given. The
// cell is the text's box in the painter's frame; ink may stand out of it by its height. Into a
// one-bit bitmap the text is drawn set pixel by set pixel (above), with no edge smoothing.
static void DrawInk(DcRec* d, const QRect& cell, const std::function<void(QPainter*)>& draw) {
  QPainter* p = d->painter;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (!OneBitTarget(d)) {
    draw(p);
    return;
  }
  const QPaintDevice* dev = p->device();
  const int m = cell.height();
  const QRect box = p->worldTransform().mapRect(QRectF(cell.adjusted(-m, -m, m, m))).toAlignedRect().adjusted(-1, -1, 1, 1)
                        & QRect(0, 0, dev ? dev->width() : 0, dev ? dev->height() : 0);
  if (box.isEmpty()) return;
  QImage cover(box.size(), QImage::Format_ARGB32_Premultiplied);
  cover.fill(Qt::transparent);
  {
    QPainter q(&cover);
    q.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    q.setWorldTransform(p->worldTransform() * QTransform::fromTranslate(-box.left(), -box.top()));
    q.setFont(p->font());
    q.setPen(Qt::black);
    draw(&q);
  }
  std::vector<uint8_t> alpha(static_cast<size_t>(box.width()) * box.height());
  for (int y = 0; y < box.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
    for (int x = 0; x < box.width(); ++x) alpha[static_cast<size_t>(y) * box.width() + x] = static_cast<uint8_t>(qAlpha(line[x]));
  }
  const std::vector<bool> set = OneBitCoverage(alpha, box.width(), box.height());
  const QRgb colour = ToQColor(d->s.text).rgba() | 0xFF000000u;
  for (int y = 0; y < box.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(cover.scanLine(y));
    for (int x = 0; x < box.width(); ++x) line[x] = set[static_cast<size_t>(y) * box.width() + x] ? colour : 0;
  }
  // In device pixels: the clip, set in the DC's frame, stays where it was.
  const QTransform world = p->worldTransform();
  p->setWorldTransform(QTransform());
  p->drawImage(box.topLeft(), cover);
  p->setWorldTransform(world);
}

static void DrawTextRun(DcRec* d, const QString& s, QPoint topLeft, const QFontMetrics& fm) {
  QPainter* p = d->painter;
  const QRect cell(topLeft, QSize(Advance(d, fm, s), fm.height()));
  if (d->s.bkMode == OPAQUE) {
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(cell, ToQColor(d->s.bk));
  }
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Text takes the pen's colour: a pen of that colour already set stays.
  const QColor colour = ToQColor(d->s.text);
  const QPen& pen = p->pen();
  if (pen.style() == Qt::NoPen || pen.brush().style() != Qt::SolidPattern || pen.color() != colour) p->setPen(colour);
  const int baseline = topLeft.y() + fm.ascent();
  if (const ShapedText* shaped = Shaped(d, s)) {
    // The runs lie on the line's baseline; they go down onto the DC's.
    const QPointF at(topLeft.x(), baseline - shaped->ascent);
    DrawInk(d, cell, [&](QPainter* q) {
      for (const QGlyphRun& run : shaped->runs) q->drawGlyphRun(at, run);
    });
    return;
  }
  p->setFont(CurrentFont(d));
  DrawInk(d, cell, [&](QPainter* q) { q->drawText(QPoint(topLeft.x(), baseline), s); });
}

// The text's pixels, drawn from topLeft, all lie inside box: no clip is needed for them.
static bool InkInside(DcRec* d, const QString& s, QPoint topLeft, const QFontMetrics& fm, const QRect& box) {
  const ShapedText* shaped = Shaped(d, s);
  if (!shaped) return false;
  // A pixel of edge smoothing round the outlines.
  const QRect ink = shaped->ink.translated(topLeft.x(), topLeft.y() + fm.ascent() - shaped->ascent)
                        .toAlignedRect()
                        .adjusted(-1, -1, 1, 1);
  return box.contains(ink);
}

// The shaped glyph of one byte of a symbol font for a raster device, or none (another font, a
// printer or PDF device, a byte the font lacks): the caller takes the ordinary road.
static const QGlyphRun* SymbolGlyph(DcRec* d, unsigned char byte, const QFontMetrics& fm, int* advance) {
  GdiObj* o = Obj(d->s.font);
  if (!o || o->kind != GdiKind::Font || o->lf.lfCharSet != SYMBOL_CHARSET) return nullptr;
  if (!d->painter->paintEngine() || d->painter->paintEngine()->type() != QPaintEngine::Raster) return nullptr;
  if (!o->symbols) {
    o->symbols = std::make_unique<SymbolGlyphs>();
    o->symbols->raw = QRawFont::fromFont(o->font);
  }
  SymbolGlyphs& g = *o->symbols;
  if (!g.raw.isValid()) return nullptr;
  if (!g.made[byte]) {
    g.made[byte] = true;
    const QString ch(QChar(static_cast<char16_t>(0xF000 + byte)));
    const QList<quint32> index = g.raw.glyphIndexesForString(ch);
    if (index.size() == 1 && index[0] != 0) {
      g.runs[byte].setRawFont(g.raw);
      g.runs[byte].setGlyphIndexes(index);
      g.runs[byte].setPositions({QPointF(0, 0)});
    }
    g.advance[byte] = fm.horizontalAdvance(ch);
  }
  if (g.runs[byte].isEmpty()) return nullptr;
  *advance = g.advance[byte];
  return &g.runs[byte];
}

// The top left of a text of width w output at (x, y) under the DC's alignment, in the frame it
// is drawn in (the upright one, made current, under a y-up mapping); `at` is the point it is
// measured from (the current position with TA_UPDATECP).
static QPoint TextTopLeft(DcRec* d, int x, int y, int w, const QFontMetrics& fm, QPoint* at) {
  const UINT a = d->s.align;
  *at = (a & TA_UPDATECP) ? d->s.cur : QPoint(x, y);
  int left = at->x();
  if ((a & TA_CENTER) == TA_CENTER) left -= w / 2;
  else if (a & TA_RIGHT) left -= w;
  const bool flip = FlipsY(d);
  int top = flip ? -at->y() : at->y();
  if ((a & TA_BASELINE) == TA_BASELINE) top -= fm.ascent();
  else if (a & TA_BOTTOM) top -= fm.height();
  if (flip) UseUprightFrame(d);
  return QPoint(left, top);
}

// Whether a glyph's cell (logical units), widened by its height on every side for ink that
// overhangs it, lies wholly off the image the painter draws on: nothing of it would show.
static bool OffImage(QPainter* p, const QRect& cell) {
  const QPaintDevice* dev = p->device();
  if (!dev || dev->devType() != QInternal::Image || dev->devicePixelRatio() != 1) return false;
  const int m = cell.height();
  const QRect reach = p->worldTransform().mapRect(cell.adjusted(-m, -m, m, m));
  return !reach.intersects(QRect(0, 0, dev->width(), dev->height()));
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  const QFontMetrics& fm = CurrentMetrics(d);
  QPoint at;
  int w = 0;
  if (n == 1 && s) {
    if (const QGlyphRun* run = SymbolGlyph(d, static_cast<unsigned char>(s[0]), fm, &w)) {
      const QPoint topLeft = TextTopLeft(d, x, y, w, fm, &at);
      QPainter* p = d->painter;
      if (OffImage(p, QRect(topLeft, QSize(w, fm.height())))) {
        if (d->s.align & TA_UPDATECP) d->s.cur.setX(at.x() + w);
        return TRUE;
      }
      if (d->s.bkMode == OPAQUE) {
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(QRect(topLeft, QSize(w, fm.height())), ToQColor(d->s.bk));
      }
      p->setPen(ToQColor(d->s.text));
      DrawInk(d, QRect(topLeft, QSize(w, fm.height())),
              [&](QPainter* q) { q->drawGlyphRun(QPointF(topLeft.x(), topLeft.y() + fm.ascent()), *run); });
      if (d->s.align & TA_UPDATECP) d->s.cur.setX(at.x() + w);
      return TRUE;
    }
  }
  QString t = Text(d, s, n);
  w = Advance(d, fm, t);
  DrawTextRun(d, t, TextTopLeft(d, x, y, w, fm, &at), fm);
  if (d->s.align & TA_UPDATECP) d->s.cur.setX(at.x() + w);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& s) { return TextOut(x, y, s, s.GetLength()); }

BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, LPCTSTR s, UINT n, LPINT dx) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  if (r && (opts & ETO_OPAQUE)) {
    d->painter->setCompositionMode(QPainter::CompositionMode_Source);
    d->painter->fillRect(QR(r->left, r->top, r->right, r->bottom), ToQColor(d->s.bk));
  }
  if (!s || n == 0) return TRUE;
  d->painter->save();
  if (r && (opts & ETO_CLIPPED)) d->painter->setClipRect(QR(r->left, r->top, r->right, r->bottom), Qt::IntersectClip);
  int mode = d->s.bkMode;
  if (r && (opts & ETO_OPAQUE)) d->s.bkMode = TRANSPARENT;
  if (dx) {
    // Explicit advances: one character at a time.
    int cx = x;
    const char* p = s;
    for (UINT i = 0; i < n;) {
      int len = (TextCodePage(d) == 932 && IsDBCSLeadByteEx(932, static_cast<BYTE>(p[i])) && i + 1 < n) ? 2 : 1;
      TextOut(cx, y, p + i, len);
      cx += dx[i];
      if (len == 2) cx += dx[i + 1];
      i += static_cast<UINT>(len);
    }
  } else {
    TextOut(x, y, s, static_cast<int>(n));
  }
  d->s.bkMode = mode;
  d->painter->restore();
  d->dirty = true;
  return TRUE;
}

BOOL CDC::ExtTextOut(int x, int y, UINT o, LPCRECT r, const CString& s, LPINT dx) {
  return ExtTextOut(x, y, o, r, s, static_cast<UINT>(s.GetLength()), dx);
}

// Removes the '&' markers of a label; *underline gets the index of the marked character.
static QString StripPrefix(const QString& s, int* underline) {
  QString out;
  *underline = -1;
  for (int i = 0; i < s.size(); ++i) {
    if (s[i] == '&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != '&' && *underline < 0) *underline = static_cast<int>(out.size());
    }
    out += s[i];
  }
  return out;
}

static QStringList WrapLine(const QString& line, const QFontMetrics& fm, int width) {
  QStringList out;
  if (width <= 0 || fm.horizontalAdvance(line) <= width) { out << line; return out; }
  QString cur;
  int i = 0;
  while (i < line.size()) {
    int j = i;
    while (j < line.size() && line[j] != ' ') ++j;  // next word [i, j)
    QString word = line.mid(i, j - i);
    QString trial = cur.isEmpty() ? word : cur + ' ' + word;
    if (!cur.isEmpty() && fm.horizontalAdvance(trial) > width) {
      out << cur;
      cur = word;
    } else {
      cur = trial;
    }
    // A single word wider than the line breaks between characters (Japanese text has no spaces).
    while (fm.horizontalAdvance(cur) > width && cur.size() > 1) {
      int k = static_cast<int>(cur.size()) - 1;
      while (k > 1 && fm.horizontalAdvance(cur.left(k)) > width) --k;
      out << cur.left(k);
      cur = cur.mid(k);
    }
    i = j + 1;
  }
  if (!cur.isEmpty()) out << cur;
  return out;
}

int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT f) {
  DC_OR(0);
  if (!r) return 0;
  QString text = Text(d, s, n);
  const QFontMetrics& fm = CurrentMetrics(d);
  if (f & DT_EXPANDTABS) text.replace('\t', QString(8, ' '));
  int underline = -1;
  if (!(f & DT_NOPREFIX) && text.contains('&')) text = StripPrefix(text, &underline);
  QStringList lines;
  int width = r->right - r->left;
  if (f & DT_SINGLELINE) {
    QString one = text;
    if (one.contains('\n') || one.contains('\r')) one.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
    lines << one;
  } else {
    QString norm = text;
    norm.replace("\r\n", "\n");
    for (const QString& l : norm.split('\n')) {
      if (f & DT_WORDBREAK) lines << WrapLine(l, fm, width);
      else lines << l;
    }
  }
  int lineH = fm.height() + ((f & DT_EXTERNALLEADING) ? std::max(0, fm.leading()) : 0);
  int total = lineH * static_cast<int>(lines.size());
  if (f & DT_CALCRECT) {
    int w = 0;
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    if (!(f & DT_WORDBREAK) || r->right <= r->left) r->right = r->left + w;
    else r->right = r->left + std::min(w, width);
    r->bottom = r->top + total;
    return total;
  }
  if (!P(d)) return 0;
  // The rectangle in the frame the lines are laid out in (top above bottom on the page).
  QRect box = QR(r->left, r->top, r->right, r->bottom);
  const bool flip = FlipsY(d);
  if (flip) box = QR(r->left, -r->top, r->right, -r->bottom);
  int y = box.top();
  if (f & DT_SINGLELINE) {
    if (f & DT_VCENTER) y = box.top() + (box.height() - lineH) / 2;
    else if (f & DT_BOTTOM) y = box.top() + box.height() - lineH;
  }
  // One line whose pixels stay inside the rectangle needs no clip of its own: a canvas writes
  // thousands of such names a paint.
  if (lines.size() == 1 && underline < 0 && !flip && !(f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS))) {
    const QString& l = lines.front();
    int x = box.left();
    if (f & DT_CENTER) x = box.left() + (width - Advance(d, fm, l)) / 2;
    else if (f & DT_RIGHT) x = box.left() + width - Advance(d, fm, l);
    if ((f & DT_NOCLIP) || InkInside(d, l, QPoint(x, y), fm, box)) {
      DrawTextRun(d, l, QPoint(x, y), fm);
      d->dirty = true;
      return total;
    }
  }
  d->painter->save();
  if (flip) UseUprightFrame(d);
  if (!(f & DT_NOCLIP)) d->painter->setClipRect(box, Qt::IntersectClip);
  for (QString l : lines) {
    if (f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) l = fm.elidedText(l, Qt::ElideRight, width);
    else if (f & DT_PATH_ELLIPSIS) l = fm.elidedText(l, Qt::ElideMiddle, width);
    // Left-aligned lines need no measuring.
    int x = box.left();
    if (f & DT_CENTER) x = box.left() + (width - Advance(d, fm, l)) / 2;
    else if (f & DT_RIGHT) x = box.left() + width - Advance(d, fm, l);
    DrawTextRun(d, l, QPoint(x, y), fm);
    if (underline >= 0 && underline < l.size()) {
      int ux = x + fm.horizontalAdvance(l.left(underline));
      int uw = fm.horizontalAdvance(l.mid(underline, 1));
      d->painter->fillRect(QRect(ux, y + fm.ascent() + 1, uw, 1), ToQColor(d->s.text));
      underline = -1;
    }
    y += lineH;
  }
  d->painter->restore();
  d->dirty = true;
  return total;
}

int CDC::DrawText(const CString& s, LPRECT r, UINT f) { return DrawText(s, s.GetLength(), r, f); }

CSize CDC::GetTextExtent(LPCTSTR s, int n) const {
  DC_OR(CSize());
  const QFontMetrics& fm = CurrentMetrics(d);
  QString t = Text(d, s, n);
  // Logical units: the font's size is logical.
  return CSize(Advance(d, fm, t), fm.height());
}
CSize CDC::GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
CSize CDC::GetTabbedTextExtent(LPCTSTR s, int n, int, LPINT) const {
  DC_OR(CSize());
  QString t = Text(d, s, n);
  t.replace('\t', QString(8, ' '));
  QFontMetrics fm(CurrentFont(d));
  return CSize(fm.horizontalAdvance(t), fm.height());
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const {
  DC_OR(FALSE);
  if (!tm) return FALSE;
  QFont f = CurrentFont(d);
  QFontMetrics fm(f);
  *tm = TEXTMETRIC{};
  tm->tmHeight = fm.height();
  tm->tmAscent = fm.ascent();
  tm->tmDescent = fm.descent();
  int em = f.pixelSize() > 0 ? f.pixelSize() : fm.height();
  tm->tmInternalLeading = std::max(0, fm.height() - em);
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = AverageCharWidth(f);
  tm->tmMaxCharWidth = fm.maxWidth();
  tm->tmWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFF;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = f.italic() ? 1 : 0;
  tm->tmUnderlined = f.underline() ? 1 : 0;
  tm->tmStruckOut = f.strikeOut() ? 1 : 0;
  tm->tmPitchAndFamily = f.fixedPitch() ? 0 : 1;  // the low bit set means variable pitch
  GdiObj* o = Obj(d->s.font);
  tm->tmCharSet = o ? o->lf.lfCharSet : ANSI_CHARSET;
  return TRUE;
}

int CDC::GetTextFace(int n, LPTSTR face) const {
  DC_OR(0);
  GdiObj* o = Obj(d->s.font);
  if (!o || !face || n <= 0) return 0;
  int len = std::min(n - 1, static_cast<int>(strnlen(o->lf.lfFaceName, LF_FACESIZE)));
  memcpy(face, o->lf.lfFaceName, static_cast<size_t>(len));
  face[len] = 0;
  return len;
}

