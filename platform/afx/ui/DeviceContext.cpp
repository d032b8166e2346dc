// Device contexts by handle: window, paint, memory DCs, their state, and the drawing functions
// by handle.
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
#include "platform/afx/ui/internal/PrintSpool.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

namespace zep::ui {

// ---------------------------------------------------------------- device contexts

void InitState(DcRec* d) {
  d->s.pen = ::GetStockObject(BLACK_PEN);
  d->s.brush = ::GetStockObject(WHITE_BRUSH);
  d->s.font = ::GetStockObject(SYSTEM_FONT);
  d->s.bitmap = nullptr;
  d->s.text = RGB(0, 0, 0);
  d->s.bk = RGB(255, 255, 255);
  d->s.bkMode = OPAQUE;
  d->s.rop = R2_COPYPEN;
  d->s.mapMode = MM_TEXT;
  d->s.stretchMode = BLACKONWHITE;
  d->s.align = TA_TOP | TA_LEFT;
  d->s.winOrg = d->s.vpOrg = QPoint(0, 0);
  // Extents of 1 by 1 give a scale of 1 and keep the divisor in Mapping() from being zero.
  d->s.winExt = d->s.vpExt = QSize(1, 1);
  d->s.hasClip = false;
}

// Builds the logical-to-device transform. Qt applies the call made last first, so a point loses
// the window origin, is scaled, then gains the viewport origin. With window origin 10, window
// extent 100, viewport extent 200 and viewport origin 5, x = 30 becomes (30 - 10) * 2 + 5 = 45.
// MM_TEXT ignores the extents but still honours both origins, and a zero window extent counts as
// 1.
QTransform Mapping(const DcRec* d) {
  const DcState& s = d->s;
  double sx = 1, sy = 1;
  if (s.mapMode != MM_TEXT) {
    sx = static_cast<double>(s.vpExt.width()) / (s.winExt.width() ? s.winExt.width() : 1);
    sy = static_cast<double>(s.vpExt.height()) / (s.winExt.height() ? s.winExt.height() : 1);
  }
  QTransform t;
  t.translate(s.vpOrg.x(), s.vpOrg.y());
  t.scale(sx, sy);
  t.translate(-s.winOrg.x(), -s.winOrg.y());
  return t;
}

// Makes the painter show the DC's mapping and clipping.
QPainter* P(DcRec* d) {
  QPainter* p = d->painter;
  if (!p) return nullptr;
  // Several DCs may share one painter (a window's client DCs and its paint DC).
  static thread_local const QPainter* lastPainter = nullptr;
  static thread_local const DcRec* lastUser = nullptr;
  // A shared painter carries the settings of whichever DC used it last, so they are applied again
  // when this DC changed or when another DC or painter was in use. Code that changes the mapping
  // or clip in the state must set dirty, or the painter keeps the old values.
  if (d->dirty || lastPainter != p || lastUser != d) {
    lastPainter = p;
    lastUser = d;
    // Qt reads a clip region through the current transform. The clips here are in device pixels,
    // so the transform is reset first and the DC's mapping is set only after the clip.
    p->setWorldTransform(QTransform());
    // The selected clip can only narrow the base clip: drawing stays inside the region being
    // painted whatever the caller selects.
    if (d->s.hasClip && d->hasBaseClip) p->setClipRegion(d->s.clip & d->baseClip);
    else if (d->s.hasClip) p->setClipRegion(d->s.clip);
    else if (d->hasBaseClip) p->setClipRegion(d->baseClip);
    else p->setClipping(false);
    p->setWorldTransform(Mapping(d));
    d->dirty = false;
  }
  return p;
}

// R2_BLACK and R2_WHITE take the default mode, because RopColor() already replaces the colour;
// R2_NOP never gets here from Prepare(), which stops before the call.
QPainter::CompositionMode ModeOfRop2(int rop) {
  switch (rop) {
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

// The colour a pen or brush draws with under the DC's mix mode.
QColor RopColor(const DcRec* d, COLORREF c) {
  if (d->s.rop == R2_BLACK) return Qt::black;
  if (d->s.rop == R2_WHITE) return Qt::white;
  return ToQColor(c);
}

// Pens of width 0 or 1 are cosmetic: they stay one device pixel wide under any mapping, while
// wider pens scale with it and get round caps and joins. A style not listed in the switch draws
// solid.
QPen MakePen(DcRec* d) {
  GdiObj* o = Obj(d->s.pen);
  if (!o || o->style == PS_NULL) return QPen(Qt::NoPen);
  QPen pen(RopColor(d, o->color));
  pen.setWidth(std::max(o->width, 1));
  pen.setCosmetic(o->width <= 1);
  pen.setCapStyle(o->width <= 1 ? Qt::FlatCap : Qt::RoundCap);
  pen.setJoinStyle(o->width <= 1 ? Qt::MiterJoin : Qt::RoundJoin);
  switch (o->style) {
    case PS_DASH: pen.setStyle(Qt::DashLine); break;
    case PS_DOT: pen.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
    case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
  }
  return pen;
}

QBrush MakeBrushOf(const DcRec* d, HGDIOBJ h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  // Win32 lets a system colour index plus one stand in for a brush handle, so values 1 to 31 are
  // never looked up as objects. The value 16, for example, means GetSysColor(15).
  if (v > 0 && v <= 31) return QBrush(RopColor(d, ::GetSysColor(static_cast<int>(v - 1))));
  GdiObj* o = Obj(h);
  if (!o || o->kind != GdiKind::Brush || o->style == BS_NULL) return QBrush(Qt::NoBrush);
  if (o->style == kBrushPattern) return QBrush(o->image);
  if (o->style == BS_HATCHED) {
    static const Qt::BrushStyle hs[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                        Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The array is indexed by the hatch number, so its order matters; the clamp keeps an
    // out-of-range hatch inside it.
    return QBrush(RopColor(d, o->color), hs[std::clamp(o->hatch, 0, 5)]);
  }
  return QBrush(RopColor(d, o->color));
}

// To be called before drawing: false means draw nothing, either because the DC has no painter or
// because the mix mode is R2_NOP. The composition mode is set on each call since P() does not
// track it.
bool Prepare(DcRec* d) {
  QPainter* p = P(d);
  if (!p || d->s.rop == R2_NOP) return false;
  p->setCompositionMode(ModeOfRop2(d->s.rop));
  return true;
}

// The backing image is looked up through the window handle on each call rather than kept in the
// DC, so a window that is no longer found gives null.
QImage* SurfaceOf(DcRec* d) {
  if (d->type == DcType::Window || d->type == DcType::Paint) {
    WndRecord* r = Find(d->hwnd);
    return r ? &r->backing : nullptr;
  }
  return d->image;
}

// Ends and deletes the painter only if this DC created it. A painter borrowed from a window is
// merely forgotten, as other DCs may still be drawing with it. A second call does nothing.
void EndPainter(DcRec* d) {
  if (d->painter && d->ownsPainter) {
    if (d->painter->isActive()) d->painter->end();
    delete d->painter;
  }
  d->painter = nullptr;
  d->ownsPainter = false;
}

// The old painter goes first, because a paint device can have only one active painter at a time.
// The new one starts with default settings, hence dirty.
void BeginOn(DcRec* d, QPaintDevice* dev) {
  EndPainter(d);
  d->painter = new QPainter(dev);
  d->ownsPainter = true;
  d->dirty = true;
}

UINT TextCodePage(DcRec* d) {
  GdiObj* f = Obj(d->s.font);
  return f && f->lf.lfCharSet == SHIFTJIS_CHARSET ? 932 : CP_ACP;
}

// Turns n bytes in the DC's character set into Unicode; a negative n means the text ends at its
// NUL. The selected font decides the reading: in a symbol font byte 0xB7 becomes U+F0B7, while
// elsewhere pure ASCII skips the code page conversion.
QString Text(DcRec* d, const char* s, int n) {
  if (!s) return QString();
  if (n < 0) n = static_cast<int>(strlen(s));
  // A symbol font's bytes are its own codes, whatever the code page: each byte b is the
  // character U+F000 + b, where a symbol font's table puts it (no byte then falls on a
  // character the text layout drops, as it drops U+00AD).
  if (const GdiObj* f = Obj(d->s.font); f && f->kind == GdiKind::Font && f->lf.lfCharSet == SYMBOL_CHARSET) {
    QString t(n, QChar());
    for (int i = 0; i < n; ++i) t[i] = QChar(static_cast<char16_t>(0xF000 + static_cast<unsigned char>(s[i])));
    return t;
  }
  bool ascii = true;
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) { ascii = false; break; }
  if (ascii) return QString::fromLatin1(s, n);
  std::string u = zep::AnsiToUtf8(std::string_view(s, static_cast<size_t>(n)), TextCodePage(d));
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

QFont CurrentFont(DcRec* d) { return FontOf(static_cast<HFONT>(d->s.font)); }

// The metrics are made on first use and kept in the font object, so DCs that select the same font
// share them. The reference points into that object and must not outlive it. A DC without a valid
// font measures with DEFAULT_GUI_FONT.
const QFontMetrics& CurrentMetrics(DcRec* d) {
  GdiObj* o = Obj(d->s.font);
  if (!o || o->kind != GdiKind::Font) o = Obj(::GetStockObject(DEFAULT_GUI_FONT));
  if (!o->metrics) o->metrics = std::make_unique<QFontMetrics>(o->font);
  return *o->metrics;
}

// Each window has one paint DC record, reused from paint to paint. Its state and saved states are
// reset here so that nothing selected in an earlier paint carries over; the window's font must
// therefore be set after InitState().
HDC PaintDC(WndRecord* rec) {
  auto* d = static_cast<DcRec*>(rec->extraPaintDc);
  if (!d) {
    d = new DcRec;
    rec->extraPaintDc = d;
  }
  InitState(d);
  d->saved.clear();
  d->type = DcType::Paint;
  d->hwnd = rec->hwnd;
  d->painter = rec->paintPainter;
  d->ownsPainter = false;
  d->hasBaseClip = true;
  d->baseClip = rec->paintRegion;
  d->dirty = true;
  if (rec->font) d->s.font = rec->font;
  return ToHdc(d);
}

void ReleasePaintDC(WndRecord* rec) {
  if (auto* d = static_cast<DcRec*>(rec->extraPaintDc)) {
    // The record stays for the next paint, but its borrowed painter must not be used once the
    // paint is over; with null, P() and Prepare() refuse to draw.
    d->painter = nullptr;
  }
}

// Detaches DCs that callers still hold without deleting them, since ReleaseDC() does that. They
// lose the painter before it is deleted, and their client reference, so that a later release does
// not count down again.
void FreeWindowDCs(WndRecord* rec) {
  for (HDC h : rec->windowDcs) {
    DcRec* d = Dc(h);
    d->painter = nullptr;
    d->holdsClientRef = false;
  }
  rec->windowDcs.clear();
  if (rec->clientPainter) {
    rec->clientPainter->end();
    delete rec->clientPainter;
    rec->clientPainter = nullptr;
  }
  rec->clientRefs = 0;
  delete static_cast<DcRec*>(rec->extraPaintDc);
  rec->extraPaintDc = nullptr;
}

}  // namespace zep::ui

HDC CreateCompatibleDC(HDC hdc) {
  EnsureApp();
  auto* d = new DcRec;
  InitState(d);
  d->type = DcType::Memory;
  // A memory DC made for a printer has the printer's resolution, so that its mapping modes
  // measure as the printer's do.
  if (const DcRec* like = Dc(hdc); like && like->type == DcType::Printer) d->dpi = like->dpi;
  // A new memory DC holds a one-pixel monochrome bitmap until another is selected.
  d->defaultBitmap = QImage(1, 1, QImage::Format_RGB32);
  d->defaultBitmap.fill(Qt::black);
  // The image pointer refers to a member of the record itself, so it stays valid as long as the DC
  // does.
  d->image = &d->defaultBitmap;
  BeginOn(d, d->image);
  return ToHdc(d);
}

BOOL DeleteDC(HDC hdc) {
  DcRec* d = Dc(hdc);
  if (!d) return FALSE;
  // The painter must end before the image it draws on can go away with the record or its bitmap.
  EndPainter(d);
  if (GdiObj* b = Obj(d->s.bitmap)) b->selectedIn = nullptr;
  // Saved states can name bitmaps too. Such a bitmap may have been selected into another DC since,
  // so its mark is cleared only if it still points here.
  for (auto& st : d->saved)
    if (GdiObj* b = Obj(st.bitmap); b && b->selectedIn == d) b->selectedIn = nullptr;
  if (d->pdf) {
    // A document never ended goes nowhere.
    d->pdf.reset();
    zep::ui::DropSpool(d->spoolPath);
  }
  if (d->temp) d->temp->m_hDC = nullptr;
  delete d;
  return TRUE;
}

// Returns a DC even for an unknown window, but without a painter, so drawing on it does nothing.
// Outside a paint, a window's DCs share one painter on the backing image, counted by clientRefs:
// after two GetDC() calls the count is 2, the first ReleaseDC() leaves 1 and the second ends the
// painter.
HDC GetDC(HWND hWnd) {
  EnsureApp();
  WndRecord* r = Find(hWnd);
  auto* d = new DcRec;
  InitState(d);
  d->type = DcType::Window;
  d->hwnd = hWnd;
  if (r) {
    r->windowDcs.push_back(ToHdc(d));
    if (r->font) d->s.font = r->font;
    if (r->paintPainter) {
      // Inside WM_PAINT the window's painter is shared.
      d->painter = r->paintPainter;
      d->ownsPainter = false;
    } else {
      if (!r->clientPainter) {
        QSize sz = r->widget ? r->widget->size() : QSize();
        // The backing image gets its size before a painter opens on it; if it is still null, the
        // DC stays without a painter.
        ResizeBacking(r, sz.width(), sz.height());
        if (!r->backing.isNull()) r->clientPainter = new QPainter(&r->backing);
      }
      if (r->clientPainter) {
        ++r->clientRefs;
        d->painter = r->clientPainter;
        d->ownsPainter = false;
        d->holdsClientRef = true;
      }
    }
  }
  return ToHdc(d);
}

int ReleaseDC(HWND hWnd, HDC hdc) {
  DcRec* d = Dc(hdc);
  if (!d) return 0;
  EndPainter(d);
  if (d->holdsClientRef) {
    if (WndRecord* r = Find(hWnd); r && r->clientPainter && --r->clientRefs == 0) {
      r->clientPainter->end();
      delete r->clientPainter;
      r->clientPainter = nullptr;
    }
  }
  if (WndRecord* r = Find(hWnd)) {
    // The handle leaves the window's list before the record is deleted, or FreeWindowDCs() would
    // reach a freed record.
    std::erase(r->windowDcs, hdc);
    BlitChanged(r, QRect(QPoint(0, 0), r->backing.size()));
  }
  if (d->temp) d->temp->m_hDC = nullptr;
  delete d;
  return 1;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
  WndRecord* r = Find(hWnd);
  if (!r) return nullptr;
  HDC hdc = nullptr;
  QRect box;
  if (r->paintPainter) {
    hdc = PaintDC(r);
    box = r->paintRegion.boundingRect();
  } else {
    // Painting outside a toolkit paint event (e.g. a WM_PAINT sent directly): paint the
    // invalid part into the backing image and validate it.
    hdc = ::GetDC(hWnd);
    DcRec* d = Dc(hdc);
    d->type = DcType::Paint;
    // With nothing invalid there is no base clip, and the reported box is the whole backing image.
    d->hasBaseClip = !r->invalid.isEmpty();
    d->baseClip = r->invalid;
    box = r->invalid.isEmpty() ? QRect(QPoint(0, 0), r->backing.size()) : r->invalid.boundingRect();
    // Cleared only after the clip and the box have been taken from it.
    r->invalid = QRegion();
    d->dirty = true;
  }
  if (ps) {
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->fErase = FALSE;
    // RECT's right and bottom are exclusive, while QRect::right() is the last pixel inside. A box
    // at left 10 and 20 wide gives right = 30, where QRect::right() would give 29.
    ps->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  }
  return hdc;
}

// Matches the two ways of BeginPaint(): the window's own paint DC is kept, and one obtained
// through GetDC() is released and deleted.
BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  WndRecord* r = Find(hWnd);
  DcRec* d = Dc(ps->hdc);
  if (r && d && r->extraPaintDc == d) return TRUE;  // the shared paint DC stays with the window
  return ::ReleaseDC(hWnd, ps->hdc);
}

// The object's kind decides which slot it fills, and the previous handle is returned so that the
// caller can restore it. Null means failure. Pens, brushes and fonts need no dirty flag, as they
// are read from the state when used.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h) {
  DcRec* d = Dc(hdc);
  GdiObj* o = Obj(h);
  if (!d || !o) return nullptr;
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case GdiKind::Pen: old = d->s.pen; d->s.pen = h; break;
    case GdiKind::Brush: old = d->s.brush; d->s.brush = h; break;
    case GdiKind::Font: old = d->s.font; d->s.font = h; break;
    case GdiKind::Bitmap: {
      if (d->type != DcType::Memory) return nullptr;
      GdiObj* initial = DefaultBitmapObj();
      // A bitmap can be selected into one DC at a time; selecting it again into the same DC is
      // allowed. The initial bitmap is exempt because all memory DCs answer with the same object.
      if (o != initial && o->selectedIn && o->selectedIn != d) return nullptr;
      // A DC that holds no bitmap of its own answers its initial one, so that selecting the
      // answer back releases the bitmap selected now.
      old = d->s.bitmap ? d->s.bitmap : static_cast<HGDIOBJ>(initial);
      // Must come before the new mark is set: if the same bitmap is selected again, clearing
      // afterwards would leave it looking free.
      if (GdiObj* ob = Obj(d->s.bitmap)) ob->selectedIn = nullptr;
      if (o == initial) {
        d->s.bitmap = nullptr;
        d->image = &d->defaultBitmap;
      } else {
        d->s.bitmap = h;
        o->selectedIn = d;
        // The DC draws straight into the bitmap object's image, so that object has to live for as
        // long as it is selected.
        d->image = &o->image;
      }
      BeginOn(d, d->image);
      break;
    }
    case GdiKind::Rgn:
      d->s.hasClip = true;
      // The DC keeps its own copy of the region, so the region object may change or be deleted
      // afterwards without affecting the clip.
      d->s.clip = o->region.translated(0, 0);
      d->dirty = true;
      // For a region the result is a region type code, as in Win32, not the previous object, so it
      // must not be selected back.
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(o->region.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION));
    default:
      return nullptr;
  }
  return old;
}

int FillRect(HDC hdc, const RECT* r, HBRUSH hbr) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc || !r) return 0;
  dc->FillRect(r, CBrush::FromHandle(hbr));
  // Reports success once the DC and rectangle are present, whatever the fill itself did.
  return 1;
}

int DrawText(HDC hdc, LPCSTR text, int n, LPRECT r, UINT f) {
  CDC* dc = CDC::FromHandle(hdc);
  return dc ? dc->DrawText(text, n, r, f) : 0;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR text, int n, LPSIZE size) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc || !size) return FALSE;
  *size = dc->GetTextExtent(text, n);
  return TRUE;
}

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
  CDC* dc = CDC::FromHandle(hdc);
  return dc ? dc->GetTextMetrics(tm) : FALSE;
}

BOOL BitBlt(HDC dst, int x, int y, int cx, int cy, HDC src, int x1, int y1, DWORD rop) {
  CDC* d = CDC::FromHandle(dst);
  // Only the destination is checked here; the source goes on as FromHandle() gives it, since some
  // raster operations use no source.
  return d ? d->BitBlt(x, y, cx, cy, CDC::FromHandle(src), x1, y1, rop) : FALSE;
}

int GetDeviceCaps(HDC hdc, int index) {
  CDC* dc = CDC::FromHandle(hdc);
  return dc ? dc->GetDeviceCaps(index) : 0;
}

