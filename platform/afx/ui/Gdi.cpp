// GDI objects and device contexts over QPainter: windows paint into their backing image,
// memory DCs into the selected bitmap's image, printer DCs into a PDF writer.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScreen>
#include <QStyle>
#include <QApplication>

#include <cmath>
#include <memory>
#include <mutex>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Internal.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

namespace zep::ui {

// ---------------------------------------------------------------- objects

enum class GdiKind { Pen, Brush, Font, Bitmap, Rgn, Icon };

// Backing record for every handle in this module: HPEN, HBRUSH, HFONT, HBITMAP and region handles
// are pointers to a GdiObj cast to the handle type. The fields form one flat set shared by the
// kinds, so a pen uses style, width and color, a font uses lf and font, and a bitmap uses image.
struct GdiObj {
  GdiKind kind;
  // Marks a record shared by the whole program. DeleteObject refuses or ignores such records, and
  // Attach does not record an owner for them.
  bool stock = false;
  CGdiObject* owner = nullptr;              // the object that created it
  // Owned by the record itself, so the pointer FromHandle gives out stays valid for as long as the
  // GDI object lives. Its handle has to be cleared before the record is deleted through
  // CGdiObject::DeleteObject, because its own destructor calls DeleteObject again.
  std::unique_ptr<CGdiObject> temp;         // stand-in for FromHandle
  int style = 0;
  int width = 0;
  COLORREF color = 0;
  int hatch = 0;
  LOGFONT lf{};
  QFont font;
  QImage image;
  QRegion region;
  struct DcRec* selectedIn = nullptr;       // a bitmap is selected into at most one DC
  // Built by CurrentMetrics and kept with the font, so measuring text repeatedly does not
  // construct QFontMetrics again.
  std::unique_ptr<QFontMetrics> metrics;   // fonts: made on first use
};

// A plain cast without a check. Callers that may receive a small system colour value instead of a
// pointer must test the numeric range before they dereference the result.
static GdiObj* Obj(HGDIOBJ h) { return static_cast<GdiObj*>(h); }

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(QRgb c) { return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c))); }

// Resolves both forms of brush handle to a colour. The small-number test has to come first because
// such a value is not an address: 6 means system colour index 5, which GetSysColor reports as
// white. Null, or a handle of another kind, gives white as well.
QColor BrushColor(HBRUSH brush) {
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // (HBRUSH)(COLOR_xxx + 1) is the class library's way to name a system colour brush.
  if (v > 0 && v <= 31) return ToQColor(::GetSysColor(static_cast<int>(v - 1)));
  GdiObj* o = Obj(brush);
  return o && o->kind == GdiKind::Brush ? ToQColor(o->color) : QColor(Qt::white);
}

// Windows faces the system names, mapped to the installed fonts; Japanese faces (as bytes in
// code page 932 or as their Latin names) go to the IPA fonts.
static QString MapFace(const LOGFONT& lf) {
  bool sjis = lf.lfCharSet == SHIFTJIS_CHARSET;
  // The length is bounded by LF_FACESIZE because a face name may fill the array with no
  // terminating zero.
  std::string raw(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  QString face;
  // Pure ASCII names mean the same in the code pages involved, so they skip the conversion. One
  // byte of 0x80 or above sends the whole name through AnsiToUtf8 with the page chosen from the
  // charset.
  bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) face = QString::fromLatin1(raw.c_str());
  else {
    std::string u = zep::AnsiToUtf8(raw, sjis ? 932 : CP_ACP);
    face = QString::fromUtf8(u.c_str());
  }
  QString lower = face.toLower();
  // The charset alone is enough to pick a Japanese font, and so is a name with non-ASCII bytes
  // under another charset. This runs before the Latin table, so Arial requested with
  // SHIFTJIS_CHARSET still ends up on an IPA font that has the glyphs.
  bool japanese = sjis || !ascii || lower.contains("gothic") || lower.contains("mincho") ||
                  lower.contains("meiryo") || lower.contains("ui gothic");
  if (japanese) {
    if (lower.contains("mincho") || face.contains(QString::fromUtf8("明朝"))) return "IPAMincho";
    // A full-width P in the name, or its Latin spelling, selects the proportional face: MS PGothic
    // becomes IPAPGothic, while MS Gothic becomes the fixed-pitch IPAGothic.
    bool prop = lower.contains("ui gothic") || lower.contains("pgothic") || face.contains(QString::fromUtf8("Ｐ"));
    return prop ? "IPAPGothic" : "IPAGothic";
  }
  if (lower.isEmpty() || lower == "ms sans serif" || lower == "ms shell dlg" || lower == "ms shell dlg 2" ||
      lower == "tahoma" || lower == "arial" || lower == "verdana" || lower == "segoe ui" || lower == "system")
    return "DejaVu Sans";
  if (lower.contains("courier") || lower == "fixedsys" || lower == "terminal" || lower == "consolas" ||
      lower == "lucida console")
    return "DejaVu Sans Mono";
  if (lower.contains("times") || lower.contains("serif")) return "DejaVu Serif";
  // Names the table does not know go to Qt unchanged, and Qt's own font matching decides what is
  // used.
  return face;
}

// Turns a LOGFONT into a QFont sized in pixels. The sign of lfHeight selects the meaning: -12 asks
// for a 12 pixel em, 12 asks for a whole cell of at most 12 pixels, and 0 is treated as -12.
// Escapement and orientation are not carried over.
static QFont MakeFont(const LOGFONT& lf) {
  QFont f(MapFace(lf));
  f.setStyleStrategy(lf.lfQuality == ANTIALIASED_QUALITY ? QFont::PreferAntialias : QFont::PreferDefault);
  int h = lf.lfHeight;
  if (h == 0) h = -12;
  if (h < 0) {
    f.setPixelSize(-h);  // character height (em) in pixels
  } else {
    // Cell height: shrink the em until ascent + descent fits.
    int px = h;
    f.setPixelSize(px);
    while (px > 1 && QFontMetrics(f).height() > h) f.setPixelSize(--px);
  }
  // Windows weights fall into four steps: 600 and above is bold, 500 to 599 medium, 1 to 300
  // light, and the rest normal. Weight 0, which means no preference, therefore gives normal.
  f.setWeight(lf.lfWeight >= 600 ? QFont::Bold : lf.lfWeight >= 500 ? QFont::Medium
              : lf.lfWeight > 0 && lf.lfWeight <= 300 ? QFont::Light : QFont::Normal);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfWidth > 0) {
    // Width is measured after weight and italic have been set, since both can change the average
    // advance. With a natural average of 6 pixels, lfWidth 12 gives a stretch of 200 percent. The
    // lower bound of 1 on the average prevents a division by zero.
    QFontMetrics fm(f);
    int avg = std::max(1, fm.averageCharWidth());
    f.setStretch(std::clamp(lf.lfWidth * 100 / avg, 1, 4000));
  }
  return f;
}

// Null or a handle of another kind falls back to the default GUI font, so callers receive a usable
// QFont in those cases.
QFont FontOf(HFONT font) {
  GdiObj* o = Obj(font);
  if (!o || o->kind != GdiKind::Font) o = Obj(::GetStockObject(DEFAULT_GUI_FONT));
  return o->font;
}

void ApplyFontToWidget(WndRecord* rec) {
  if (rec->widget && rec->font) rec->widget->setFont(FontOf(rec->font));
}

static GdiObj* NewObj(GdiKind k) {
  auto* o = new GdiObj;
  o->kind = k;
  return o;
}

// Builds the stock table once, on first use, under call_once so that threads racing for it see one
// finished table. Slots without an entry stay null, and so does an index outside 0 to 19. Several
// font indexes share one record, so handles for different indexes can compare equal.
static GdiObj* StockObj(int i) {
  static std::once_flag once;
  static GdiObj* stock[20] = {};
  std::call_once(once, []() {
    auto brush = [](COLORREF c, int style) {
      GdiObj* o = NewObj(GdiKind::Brush);
      o->color = c;
      o->style = style;
      o->stock = true;
      return o;
    };
    auto pen = [](COLORREF c, int style) {
      GdiObj* o = NewObj(GdiKind::Pen);
      o->color = c;
      o->style = style;
      o->width = 1;
      o->stock = true;
      return o;
    };
    auto font = [](int h, const char* face, int weight) {
      GdiObj* o = NewObj(GdiKind::Font);
      o->lf.lfHeight = h;
      o->lf.lfWeight = weight;
      // The LOGFONT starts zeroed and at most LF_FACESIZE - 1 bytes are copied, which keeps the
      // last byte as terminator.
      strncpy(o->lf.lfFaceName, face, LF_FACESIZE - 1);
      o->font = MakeFont(o->lf);
      o->stock = true;
      return o;
    };
    stock[WHITE_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
    stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), BS_SOLID);
    stock[GRAY_BRUSH] = brush(RGB(128, 128, 128), BS_SOLID);
    stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), BS_SOLID);
    stock[BLACK_BRUSH] = brush(RGB(0, 0, 0), BS_SOLID);
    stock[NULL_BRUSH] = brush(0, BS_NULL);
    stock[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
    stock[BLACK_PEN] = pen(0, PS_SOLID);
    stock[NULL_PEN] = pen(0, PS_NULL);
    stock[OEM_FIXED_FONT] = font(-12, "Courier New", FW_NORMAL);
    stock[ANSI_FIXED_FONT] = stock[OEM_FIXED_FONT];
    stock[SYSTEM_FIXED_FONT] = stock[OEM_FIXED_FONT];
    stock[ANSI_VAR_FONT] = font(-11, "MS Sans Serif", FW_NORMAL);
    stock[SYSTEM_FONT] = font(-12, "System", FW_BOLD);
    stock[DEVICE_DEFAULT_FONT] = stock[SYSTEM_FONT];
    stock[DEFAULT_GUI_FONT] = font(-11, "MS Shell Dlg", FW_NORMAL);
    stock[DC_BRUSH] = brush(RGB(255, 255, 255), BS_SOLID);
    stock[DC_PEN] = pen(0, PS_SOLID);
  });
  return i >= 0 && i < 20 ? stock[i] : nullptr;
}

// ---------------------------------------------------------------- device contexts

enum class DcType { Window, Paint, Memory, Printer };

// The part of a device context that SaveDC copies and RestoreDC puts back as a whole. A new
// attribute belongs here if it must survive a save and restore; painter, surface and printing data
// stay in DcRec because they describe the target, not the drawing settings.
struct DcState {
  HGDIOBJ pen, brush, font, bitmap;
  COLORREF text, bk;
  int bkMode, rop, mapMode;
  UINT align;
  QPoint winOrg, vpOrg;
  QSize winExt, vpExt;
  QPoint cur;
  // While false, clip is ignored and drawing is limited by the paint region, if there is one, and
  // the surface itself. This differs from an empty clip with hasClip set, which lets nothing
  // through.
  bool hasClip;
  QRegion clip;
};

// The record behind an HDC. It joins the drawing attributes with the QPainter that carries them
// out, and the type decides where the pixels are: the window's backing image, a selected bitmap,
// or a page. With no painter the attributes can still be set and text can still be measured, but
// drawing has no effect.
struct DcRec {
  DcType type = DcType::Memory;
  HWND hwnd = nullptr;
  QPainter* painter = nullptr;
  // True when the painter was made by BeginOn and must be ended and deleted here. Painters
  // borrowed from a window record leave it false, and EndPainter then just drops the pointer.
  bool ownsPainter = false;
  QImage* image = nullptr;     // the surface, when it is an image
  DcState s{};
  std::vector<DcState> saved;
  std::unique_ptr<CDC> temp;
  // The CDC that destroys this DC in its destructor. CreateCompatibleDC and CreatePdfDC set it;
  // CDC::Attach does not, so an attached window DC stays the responsibility of whoever got it.
  CDC* owner = nullptr;
  QRegion baseClip;            // paint DCs: the region being painted
  bool hasBaseClip = false;
  // Set after a change to the mapping or clipping so that the next call of P pushes them to the
  // painter. Code that alters clip, origins, extents or map mode without setting it would go on
  // drawing with the old values.
  bool dirty = true;
  std::unique_ptr<QPdfWriter> pdf;
  std::string pdfPath;
  int dpi = 96;
  QSize pageSize;
  int pages = 0;
  HBITMAP previewPage = nullptr;  // preview DCs: the bitmap each page is drawn into
  bool inDoc = false;
  // The surface of a memory DC while no bitmap is selected. image may point at this member, so the
  // record must stay at one address.
  QImage defaultBitmap;
  // Records that GetDC counted this DC in the window's clientRefs, so ReleaseDC lowers the count
  // just for DCs that raised it.
  bool holdsClientRef = false;
};

static DcRec* Dc(HDC h) { return reinterpret_cast<DcRec*>(h); }
static HDC ToHdc(DcRec* d) { return reinterpret_cast<HDC>(d); }

// Gives a new or reused record the default attributes. The current position and the stored clip
// region are not reset; the clip has no effect once hasClip is false.
static void InitState(DcRec* d) {
  d->s.pen = ::GetStockObject(BLACK_PEN);
  d->s.brush = ::GetStockObject(WHITE_BRUSH);
  d->s.font = ::GetStockObject(SYSTEM_FONT);
  d->s.bitmap = nullptr;
  d->s.text = RGB(0, 0, 0);
  d->s.bk = RGB(255, 255, 255);
  d->s.bkMode = OPAQUE;
  d->s.rop = R2_COPYPEN;
  d->s.mapMode = MM_TEXT;
  d->s.align = TA_TOP | TA_LEFT;
  d->s.winOrg = d->s.vpOrg = QPoint(0, 0);
  d->s.winExt = d->s.vpExt = QSize(1, 1);
  d->s.hasClip = false;
}

// Builds the logical to device transform. Qt applies the last call first, so a point has the
// window origin subtracted, is scaled, and then has the viewport origin added. With winOrg.x 10,
// scale 2 and vpOrg.x 100, x = 15 becomes (15 - 10) * 2 + 100 = 110. MM_TEXT ignores the extents,
// and a zero window extent counts as 1.
static QTransform Mapping(const DcRec* d) {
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
static QPainter* P(DcRec* d) {
  QPainter* p = d->painter;
  if (!p) return nullptr;
  // Several DCs may share one painter (a window's client DCs and its paint DC).
  static thread_local const QPainter* lastPainter = nullptr;
  static thread_local const DcRec* lastUser = nullptr;
  // Besides the dirty flag, the last painter and last user of this thread are compared. When two
  // DCs share a painter, the second one would otherwise draw with the transform and clip the first
  // one left there.
  if (d->dirty || lastPainter != p || lastUser != d) {
    lastPainter = p;
    lastUser = d;
    // The clip is set under the identity transform because setClipRegion reads its region through
    // the current transform, and these regions are already in device pixels. The DC's mapping is
    // installed afterwards.
    p->setWorldTransform(QTransform());
    if (d->s.hasClip && d->hasBaseClip) p->setClipRegion(d->s.clip & d->baseClip);
    else if (d->s.hasClip) p->setClipRegion(d->s.clip);
    else if (d->hasBaseClip) p->setClipRegion(d->baseClip);
    else p->setClipping(false);
    p->setWorldTransform(Mapping(d));
    d->dirty = false;
  }
  return p;
}

// R2_COPYPEN, R2_BLACK and R2_WHITE reach the default branch: plain source-over is right for them
// because RopColor has already replaced the colour for the last two. R2_NOP is stopped earlier, in
// Prepare.
static QPainter::CompositionMode ModeOfRop2(int rop) {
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
static QColor RopColor(const DcRec* d, COLORREF c) {
  if (d->s.rop == R2_BLACK) return Qt::black;
  if (d->s.rop == R2_WHITE) return Qt::white;
  return ToQColor(c);
}

// Converts the selected pen under the current mix mode. Widths 0 and 1 become a cosmetic pen, one
// device pixel wide whatever the mapping, while wider pens scale with the mapping and get round
// caps and joins.
static QPen MakePen(DcRec* d) {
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

// Accepts a real brush handle or the small system colour form, which has to be tested before the
// value is used as a pointer. Null, a handle of another kind and a BS_NULL brush give NoBrush,
// which callers take to mean no fill.
static QBrush MakeBrushOf(const DcRec* d, HGDIOBJ h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (v > 0 && v <= 31) return QBrush(RopColor(d, ::GetSysColor(static_cast<int>(v - 1))));
  GdiObj* o = Obj(h);
  if (!o || o->kind != GdiKind::Brush || o->style == BS_NULL) return QBrush(Qt::NoBrush);
  if (o->style == BS_HATCHED) {
    static const Qt::BrushStyle hs[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                        Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // Hatch indexes outside 0 to 5 are pulled to the nearest valid entry, so the array is not read
    // past its ends.
    return QBrush(RopColor(d, o->color), hs[std::clamp(o->hatch, 0, 5)]);
  }
  return QBrush(RopColor(d, o->color));
}

// Common gate of the pen and brush shapes: it syncs the painter through P and sets the raster
// operation. False means there is nothing to draw, either for lack of a painter or because of
// R2_NOP, and the shapes still report success to their caller.
static bool Prepare(DcRec* d) {
  QPainter* p = P(d);
  if (!p || d->s.rop == R2_NOP) return false;
  p->setCompositionMode(ModeOfRop2(d->s.rop));
  return true;
}

// Finds the pixels for reading. Window and paint DCs look the window up again on each call, so a
// window that is gone gives null instead of a stale pointer. Printer and preview DCs do not set
// image, so they give null as well.
static QImage* SurfaceOf(DcRec* d) {
  if (d->type == DcType::Window || d->type == DcType::Paint) {
    WndRecord* r = Find(d->hwnd);
    return r ? &r->backing : nullptr;
  }
  return d->image;
}

// Can be called with or without a painter. A borrowed painter is just forgotten, since the window
// record or another DC may still be using it.
static void EndPainter(DcRec* d) {
  if (d->painter && d->ownsPainter) {
    if (d->painter->isActive()) d->painter->end();
    delete d->painter;
  }
  d->painter = nullptr;
  d->ownsPainter = false;
}

// Points the DC at a new surface. The old painter is ended first, because Qt allows one active
// painter on a device, and dirty is set since a new QPainter knows nothing of the DC's mapping or
// clip.
static void BeginOn(DcRec* d, QPaintDevice* dev) {
  EndPainter(d);
  d->painter = new QPainter(dev);
  d->ownsPainter = true;
  d->dirty = true;
}

// The selected font's charset decides how text bytes are decoded, so the same string can come out
// differently after another font is selected.
static UINT TextCodePage(DcRec* d) {
  GdiObj* f = Obj(d->s.font);
  return f && f->lf.lfCharSet == SHIFTJIS_CHARSET ? 932 : CP_ACP;
}

// Decodes n bytes, or up to the terminating zero when n is negative. n counts bytes and not
// characters, so in code page 932 a two-byte character takes two of them. Plain ASCII avoids the
// conversion.
static QString Text(DcRec* d, const char* s, int n) {
  if (!s) return QString();
  if (n < 0) n = static_cast<int>(strlen(s));
  bool ascii = true;
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) { ascii = false; break; }
  if (ascii) return QString::fromLatin1(s, n);
  std::string u = zep::AnsiToUtf8(std::string_view(s, static_cast<size_t>(n)), TextCodePage(d));
  return QString::fromUtf8(u.data(), static_cast<qsizetype>(u.size()));
}

static QFont CurrentFont(DcRec* d) { return FontOf(static_cast<HFONT>(d->s.font)); }

// The reference points into the font record, or the default GUI font when none is selected, and is
// valid until that font is deleted.
static const QFontMetrics& CurrentMetrics(DcRec* d) {
  GdiObj* o = Obj(d->s.font);
  if (!o || o->kind != GdiKind::Font) o = Obj(::GetStockObject(DEFAULT_GUI_FONT));
  if (!o->metrics) o->metrics = std::make_unique<QFontMetrics>(o->font);
  return *o->metrics;
}

// Prepares the DC used during a toolkit paint event. One record per window is kept in extraPaintDc
// and reused, so attributes and saved states from the previous paint are cleared here. The painter
// is borrowed from the window, and drawing is limited to the region being painted.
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
  // Needed although the record may be the same as last time, because the painter and the paint
  // region are new.
  d->dirty = true;
  if (rec->font) d->s.font = rec->font;
  return ToHdc(d);
}

void ReleasePaintDC(WndRecord* rec) {
  // Keeps the record for the next paint but cuts it off from the painter. Drawing through an HDC
  // held past the paint event then finds no painter and does nothing.
  if (auto* d = static_cast<DcRec*>(rec->extraPaintDc)) {
    d->painter = nullptr;
  }
}

void FreePaintDC(WndRecord* rec) {
  delete static_cast<DcRec*>(rec->extraPaintDc);
  rec->extraPaintDc = nullptr;
}

}  // namespace zep::ui

// ================================================================ public functions

HGDIOBJ GetStockObject(int i) { return StockObj(i); }

BOOL DeleteObject(HGDIOBJ h) {
  GdiObj* o = Obj(h);
  if (!o || o->stock) return FALSE;
  if (o->selectedIn) o->selectedIn->s.bitmap = nullptr;
  if (o->owner) o->owner->m_hObject = nullptr;
  delete o;
  return TRUE;
}

COLORREF GetSysColor(int i) {
  static const COLORREF colors[31] = {
      RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
      RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
      RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
      RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
      RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
      RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
      RGB(215, 228, 242), RGB(51, 153, 255),  RGB(240, 240, 240)};
  return i >= 0 && i < 31 ? colors[i] : 0;
}

// Creates each system brush on first request and hands out the same handle afterwards; the mutex
// covers that first creation. The stock flag makes DeleteObject refuse these shared brushes. An
// index outside 0 to 30 gives null.
HBRUSH GetSysColorBrush(int i) {
  static std::mutex lock;
  static GdiObj* brushes[31] = {};
  if (i < 0 || i >= 31) return nullptr;
  std::lock_guard<std::mutex> g(lock);
  if (!brushes[i]) {
    brushes[i] = NewObj(GdiKind::Brush);
    brushes[i]->color = ::GetSysColor(i);
    brushes[i]->stock = true;
  }
  return reinterpret_cast<HBRUSH>(brushes[i]);
}

int GetSystemMetrics(int i) {
  EnsureApp();
  // Without a primary screen, a 1024 by 768 desktop is assumed, so layout code still gets non-zero
  // sizes.
  QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
  QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : screen;
  int sb = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  switch (i) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: return screen.width();
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return screen.height();
    case SM_CXFULLSCREEN: case SM_CXMAXIMIZED: return avail.width();
    case SM_CYFULLSCREEN: case SM_CYMAXIMIZED: return avail.height() - 20;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return sb;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return sb;
    case SM_CYCAPTION: return 23;
    case SM_CYSMCAPTION: return 17;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 20;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return QApplication::startDragDistance();
    case SM_CMONITORS: return static_cast<int>(QGuiApplication::screens().size());
    default: return 0;
  }
}

// SPI_GETWORKAREA with an output pointer is the one request answered; other actions return FALSE
// and leave pv alone. The right and bottom edges are computed as left + width and top + height
// because RECT excludes them while QRect::right() is the last column inside.
BOOL SystemParametersInfo(UINT action, UINT, PVOID pv, UINT) {
  if (action == SPI_GETWORKAREA && pv) {
    EnsureApp();
    QRect a = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    *static_cast<RECT*>(pv) = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    return TRUE;
  }
  return FALSE;
}

// Multiplies in 64 bits and rounds halves away from zero by moving the product half a divisor
// further from zero before dividing. MulDiv(7, 1, 2) gives (7 + 1) / 2 = 4, and MulDiv(-7, 1, 2)
// gives (-7 - 1) / 2 = -4. A zero divisor gives -1.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long r = static_cast<long long>(a) * b;
  long long half = (c < 0 ? -c : c) / 2;
  r = (r >= 0) == (c > 0) ? (r + (r >= 0 ? half : -half)) / c : (r + (r >= 0 ? half : -half)) / c;
  return static_cast<int>(r);
}

HPEN CreatePen(int style, int width, COLORREF c) {
  GdiObj* o = NewObj(GdiKind::Pen);
  o->style = style;
  o->width = width;
  o->color = c;
  return reinterpret_cast<HPEN>(o);
}

HBRUSH CreateSolidBrush(COLORREF c) {
  GdiObj* o = NewObj(GdiKind::Brush);
  o->color = c;
  o->style = BS_SOLID;
  return reinterpret_cast<HBRUSH>(o);
}

HFONT CreateFontIndirect(const LOGFONT* lf) {
  if (!lf) return nullptr;
  GdiObj* o = NewObj(GdiKind::Font);
  o->lf = *lf;
  // The application object must exist before MakeFont runs, since Qt's font classes depend on it.
  EnsureApp();
  o->font = MakeFont(*lf);
  return reinterpret_cast<HFONT>(o);
}

HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
  GdiObj* o = NewObj(GdiKind::Bitmap);
  // Zero or negative sizes become 1, because a QImage with an empty side is null and cannot be
  // painted on. The RGB32 format is fixed, as the bit-copying functions count four bytes per
  // pixel.
  o->image = QImage(std::max(cx, 1), std::max(cy, 1), QImage::Format_RGB32);
  o->image.fill(Qt::black);
  return reinterpret_cast<HBITMAP>(o);
}

// The DC argument is ignored, since the surfaces made here share one pixel format. EnsureApp comes
// before InitState because the first request for a stock object builds the stock fonts.
HDC CreateCompatibleDC(HDC) {
  EnsureApp();
  auto* d = new DcRec;
  InitState(d);
  d->type = DcType::Memory;
  // A new memory DC holds a one-pixel monochrome bitmap until another is selected.
  d->defaultBitmap = QImage(1, 1, QImage::Format_RGB32);
  d->defaultBitmap.fill(Qt::black);
  d->image = &d->defaultBitmap;
  BeginOn(d, d->image);
  return ToHdc(d);
}

// Releases the record in dependency order: the painter goes first because it still refers to the
// bitmap image or the PDF writer, then bitmaps are marked as free to be selected elsewhere, and
// then the writer is closed.
BOOL DeleteDC(HDC hdc) {
  DcRec* d = Dc(hdc);
  if (!d) return FALSE;
  EndPainter(d);
  if (GdiObj* b = Obj(d->s.bitmap)) b->selectedIn = nullptr;
  for (auto& st : d->saved)
    if (GdiObj* b = Obj(st.bitmap); b && b->selectedIn == d) b->selectedIn = nullptr;
  if (d->pdf) {
    d->pdf.reset();
  }
  // The temporary wrapper is destroyed together with the record. Clearing its handle first makes
  // its destructor skip the DC that is being deleted.
  if (d->temp) d->temp->m_hDC = nullptr;
  delete d;
  return TRUE;
}

// Creates a new record per call, but the DCs of a window share one painter on the backing image,
// since Qt permits a single active painter there. During WM_PAINT that is the paint event's
// painter, otherwise clientPainter, counted in clientRefs. For an unknown window the DC is
// returned without a painter.
HDC GetDC(HWND hWnd) {
  EnsureApp();
  WndRecord* r = Find(hWnd);
  auto* d = new DcRec;
  InitState(d);
  d->type = DcType::Window;
  d->hwnd = hWnd;
  if (r) {
    if (r->font) d->s.font = r->font;
    if (r->paintPainter) {
      // Inside WM_PAINT the window's painter is shared.
      d->painter = r->paintPainter;
      d->ownsPainter = false;
    } else {
      // The backing image is resized just when no client painter is open, because an active
      // painter is bound to the image as it is. A window with no size leaves the image null, and
      // then no painter is made.
      if (!r->clientPainter) {
        QSize sz = r->widget ? r->widget->size() : QSize();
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

// Must be called once for each GetDC, since it frees the record and gives back its share of the
// client painter. The window handle has to be the one passed to GetDC, because the count is kept
// in that window's record.
int ReleaseDC(HWND hWnd, HDC hdc) {
  DcRec* d = Dc(hdc);
  if (!d) return 0;
  EndPainter(d);
  if (d->holdsClientRef) {
    // The last DC to be released ends the client painter. Until then the other DCs from GetDC
    // still draw through it.
    if (WndRecord* r = Find(hWnd); r && r->clientPainter && --r->clientRefs == 0) {
      r->clientPainter->end();
      delete r->clientPainter;
      r->clientPainter = nullptr;
    }
  }
  // Runs after the painter count has been settled and hands the full backing rectangle to
  // BlitChanged, whatever part was really drawn.
  if (WndRecord* r = Find(hWnd)) BlitChanged(r, QRect(QPoint(0, 0), r->backing.size()));
  if (d->temp) d->temp->m_hDC = nullptr;
  delete d;
  return 1;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT ps) {
  WndRecord* r = Find(hWnd);
  if (!r) return nullptr;
  HDC hdc = nullptr;
  QRect box;
  // Within a toolkit paint event the window's reusable paint DC is given out, already clipped to
  // paintRegion. EndPaint recognises that record and leaves it in place, whereas a DC from the
  // other branch is released there.
  if (r->paintPainter) {
    hdc = PaintDC(r);
    box = r->paintRegion.boundingRect();
  } else {
    // Painting outside a toolkit paint event (e.g. a WM_PAINT sent directly): paint the
    // invalid part into the backing image and validate it.
    hdc = ::GetDC(hWnd);
    DcRec* d = Dc(hdc);
    d->type = DcType::Paint;
    // The invalid region becomes the base clip just when it is not empty. An empty base clip would
    // suppress all drawing, so with nothing invalid the whole backing image can be painted.
    d->hasBaseClip = !r->invalid.isEmpty();
    d->baseClip = r->invalid;
    box = r->invalid.isEmpty() ? QRect(QPoint(0, 0), r->backing.size()) : r->invalid.boundingRect();
    // Cleared after both the clip and the box have been taken from it.
    r->invalid = QRegion();
    d->dirty = true;
  }
  if (ps) {
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    ps->fErase = FALSE;
    ps->rcPaint = RECT{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
  }
  return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  WndRecord* r = Find(hWnd);
  DcRec* d = Dc(ps->hdc);
  if (r && d && r->extraPaintDc == d) return TRUE;  // the shared paint DC stays with the window
  return ::ReleaseDC(hWnd, ps->hdc);
}

// Selects by the kind stored in the object, so one function serves pens, brushes, fonts, bitmaps
// and regions. It returns the previous object, or null on failure. The first bitmap selected into
// a memory DC also gives null, because the built-in default image has no handle.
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
      // A bitmap already selected into another DC is refused, since two painters cannot be active
      // on one image.
      if (o->selectedIn && o->selectedIn != d) return nullptr;
      old = d->s.bitmap;
      // The old link is cleared before the new one is set. If h is the bitmap already selected,
      // the reverse order would leave it marked as unselected.
      if (GdiObj* ob = Obj(old)) ob->selectedIn = nullptr;
      d->s.bitmap = h;
      o->selectedIn = d;
      d->image = &o->image;
      BeginOn(d, d->image);
      if (!old) old = nullptr;
      break;
    }
    // A region is copied into the clip and not held as the selected object, so the caller may
    // change or delete it afterwards. The return value is the region's complexity as a small
    // number, not a handle; CGdiObject::FromHandle turns such numbers into null.
    case GdiKind::Rgn:
      d->s.hasClip = true;
      d->s.clip = o->region.translated(0, 0);
      d->dirty = true;
      return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(o->region.rectCount() > 1 ? COMPLEXREGION : SIMPLEREGION));
    default:
      return nullptr;
  }
  return old;
}

// The flat functions from here to GetDeviceCaps go through the wrapper object that FromHandle
// finds or creates, so the drawing logic exists once, in the classes.
int FillRect(HDC hdc, const RECT* r, HBRUSH hbr) {
  CDC* dc = CDC::FromHandle(hdc);
  if (!dc || !r) return 0;
  dc->FillRect(r, CBrush::FromHandle(hbr));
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
  return d ? d->BitBlt(x, y, cx, cy, CDC::FromHandle(src), x1, y1, rop) : FALSE;
}

int GetObject(HGDIOBJ h, int c, LPVOID pv) {
  CGdiObject* o = CGdiObject::FromHandle(h);
  return o ? o->GetObject(c, pv) : 0;
}

int GetDeviceCaps(HDC hdc, int index) {
  CDC* dc = CDC::FromHandle(hdc);
  return dc ? dc->GetDeviceCaps(index) : 0;
}

// ---------------------------------------------------------------- icons

namespace {
struct IconRec {
  QImage image;
};
// Paints a 32 by 32 icon with a transparent background for a system icon number. The cross and the
// triangle return early; the others share the tail, which draws a disc in the brush chosen by the
// switch and writes the mark over it. Unknown numbers give a disc without a mark.
QImage DrawStandardIcon(int kind) {
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QFont f("DejaVu Sans");
  f.setPixelSize(20);
  f.setBold(true);
  p.setFont(f);
  QString mark;
  switch (kind) {
    case 32513:  // hand: a red disc with a cross
      p.setBrush(QColor(200, 30, 30));
      p.setPen(QPen(QColor(120, 0, 0), 1));
      p.drawEllipse(1, 1, 30, 30);
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(10, 10, 22, 22);
      p.drawLine(22, 10, 10, 22);
      return img;
    case 32514: mark = "?"; p.setBrush(QColor(40, 90, 200)); break;
    case 32515: {  // exclamation: a yellow triangle
      QPolygonF tri;
      tri << QPointF(16, 1) << QPointF(31, 30) << QPointF(1, 30);
      p.setBrush(QColor(250, 200, 20));
      p.setPen(QPen(QColor(140, 100, 0), 1));
      p.drawPolygon(tri);
      p.setPen(Qt::black);
      p.drawText(QRect(0, 6, 32, 26), Qt::AlignCenter, "!");
      return img;
    }
    case 32516: mark = "i"; p.setBrush(QColor(40, 90, 200)); break;
    default: mark = ""; p.setBrush(QColor(90, 120, 160)); break;
  }
  p.setPen(QPen(QColor(20, 40, 100), 1));
  p.drawEllipse(1, 1, 30, 30);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, mark);
  return img;
}
}  // namespace

// Icons are drawn on first request and cached under their number, so repeated calls return the
// same handle. A name that is a string, not a number, is treated as 32512 and gives the plain
// disc.
HICON LoadIcon(HINSTANCE, LPCSTR name) {
  EnsureApp();
  static std::mutex lock;
  static std::map<uintptr_t, IconRec*> icons;
  std::lock_guard<std::mutex> g(lock);
  uintptr_t key = IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 32512;
  auto& rec = icons[key];
  if (!rec) {
    rec = new IconRec;
    rec->image = DrawStandardIcon(static_cast<int>(key));
  }
  return reinterpret_cast<HICON>(rec);
}

// Nothing is freed, since icon handles come from the cache in LoadIcon and are shared by their
// users.
BOOL DestroyIcon(HICON) { return TRUE; }

BOOL DrawIcon(HDC hdc, int x, int y, HICON hIcon) {
  CDC* dc = CDC::FromHandle(hdc);
  return dc ? dc->DrawIcon(x, y, hIcon) : FALSE;
}

BOOL GetIconInfo(HICON hIcon, ICONINFO* info) {
  if (!hIcon || !info) return FALSE;
  *info = ICONINFO{TRUE, 16, 16, nullptr, nullptr};
  return TRUE;
}

SIZE GetIconSize(HICON hIcon) {
  auto* r = reinterpret_cast<IconRec*>(hIcon);
  return r ? SIZE{r->image.width(), r->image.height()} : SIZE{0, 0};
}

namespace zep::ui {
QImage IconImage(HICON h) {
  auto* r = reinterpret_cast<IconRec*>(h);
  return r ? r->image : QImage();
}
}  // namespace zep::ui

// ================================================================ CGdiObject family

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

HGDIOBJ CGdiObject::GetSafeHandle() const {
  const void* volatile self = this;
  return self ? m_hObject : nullptr;
}

// Makes this wrapper the owner, so FromHandle returns it for the handle from now on and its
// destructor deletes the object. Stock objects are shared and get no owner. A null handle is
// refused and leaves the current one in place.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h) return FALSE;
  m_hObject = h;
  GdiObj* o = Obj(h);
  if (!o->stock) o->owner = this;
  return TRUE;
}

// Gives up the handle without deleting the object; the caller becomes responsible for it. The
// owner link is cleared just when it points here, so another wrapper's ownership is left intact.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (GdiObj* o = Obj(h); o && o->owner == this) o->owner = nullptr;
  m_hObject = nullptr;
  return h;
}

// Detaches first, so the wrapper holds no handle whatever happens next and a second call returns
// FALSE. For a stock object that is the whole job and the shared record survives.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ h = Detach();
  GdiObj* o = Obj(h);
  if (o->stock) return TRUE;
  if (o->temp) o->temp->m_hObject = nullptr;
  if (o->selectedIn) {
    // Deleting a bitmap still selected: the DC falls back to its own bitmap.
    DcRec* d = o->selectedIn;
    d->s.bitmap = nullptr;
    d->image = &d->defaultBitmap;
    // BeginOn ends the painter that still targets this bitmap's image. That has to happen before
    // delete o, which destroys the image.
    BeginOn(d, d->image);
    o->selectedIn = nullptr;
  }
  delete o;
  return TRUE;
}

BOOL CGdiObject::CreateStockObject(int i) {
  HGDIOBJ h = ::GetStockObject(i);
  if (!h) return FALSE;
  m_hObject = h;
  return TRUE;
}

// Returns the wrapper that owns the handle, or a temporary one kept inside the record. Values up
// to 31 are system colour numbers or region results, not pointers, and are turned away before the
// record is read. Repeated calls for one handle give the same pointer.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  GdiObj* o = Obj(h);
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  if (!o || v <= 31) return nullptr;
  if (o->owner) return o->owner;
  if (!o->temp) {
    switch (o->kind) {
      case GdiKind::Pen: o->temp = std::make_unique<CPen>(); break;
      case GdiKind::Brush: o->temp = std::make_unique<CBrush>(); break;
      case GdiKind::Font: o->temp = std::make_unique<CFont>(); break;
      case GdiKind::Bitmap: o->temp = std::make_unique<CBitmap>(); break;
      case GdiKind::Rgn: o->temp = std::make_unique<CRgn>(); break;
      default: o->temp = std::make_unique<CGdiObject>(); break;
    }
    o->temp->m_hObject = h;
  }
  return o->temp.get();
}

// Returns the size of the structure for the object's kind even if p is null or n is too small, in
// which case nothing is written. A caller can therefore ask for the size first.
int CGdiObject::GetObject(int n, LPVOID p) const {
  GdiObj* o = Obj(m_hObject);
  if (!o) return 0;
  switch (o->kind) {
    case GdiKind::Pen:
      if (p && n >= static_cast<int>(sizeof(LOGPEN)))
        *static_cast<LOGPEN*>(p) = LOGPEN{static_cast<UINT>(o->style), POINT{o->width, 0}, o->color};
      return sizeof(LOGPEN);
    case GdiKind::Brush:
      if (p && n >= static_cast<int>(sizeof(LOGBRUSH)))
        *static_cast<LOGBRUSH*>(p) = LOGBRUSH{static_cast<UINT>(o->style), o->color, static_cast<ULONG_PTR>(o->hatch)};
      return sizeof(LOGBRUSH);
    case GdiKind::Font:
      if (p && n >= static_cast<int>(sizeof(LOGFONT))) *static_cast<LOGFONT*>(p) = o->lf;
      return sizeof(LOGFONT);
    case GdiKind::Bitmap:
      if (p && n >= static_cast<int>(sizeof(BITMAP)))
        *static_cast<BITMAP*>(p) = BITMAP{0, o->image.width(), o->image.height(),
                                          static_cast<LONG>(o->image.bytesPerLine()), 1, 32, nullptr};
      return sizeof(BITMAP);
    default:
      return 0;
  }
}

BOOL CPen::CreatePen(int style, int width, COLORREF c) { return Attach(::CreatePen(style, width, c)); }
BOOL CPen::CreatePenIndirect(const LOGPEN* lp) {
  return lp ? CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor) : FALSE;
}
int CPen::GetLogPen(LOGPEN* p) const { return GetObject(sizeof(LOGPEN), p); }

BOOL CBrush::CreateSolidBrush(COLORREF c) { return Attach(::CreateSolidBrush(c)); }
// Built directly, since the flat functions here offer just solid brushes. The index is stored as
// given and brought into range in MakeBrushOf when the brush is used.
BOOL CBrush::CreateHatchBrush(int idx, COLORREF c) {
  GdiObj* o = NewObj(GdiKind::Brush);
  o->style = BS_HATCHED;
  o->hatch = idx;
  o->color = c;
  return Attach(o);
}
BOOL CBrush::CreateSysColorBrush(int idx) { return CreateSolidBrush(::GetSysColor(idx)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return FALSE;
  if (lb->lbStyle == BS_HATCHED) return CreateHatchBrush(static_cast<int>(lb->lbHatch), lb->lbColor);
  GdiObj* o = NewObj(GdiKind::Brush);
  o->style = static_cast<int>(lb->lbStyle);
  o->color = lb->lbColor;
  return Attach(o);
}
int CBrush::GetLogBrush(LOGBRUSH* p) const { return GetObject(sizeof(LOGBRUSH), p); }

BOOL CFont::CreateFontIndirect(const LOGFONT* lf) { return Attach(::CreateFontIndirect(lf)); }
BOOL CFont::CreateFont(int h, int w, int esc, int ori, int weight, BYTE italic, BYTE underline,
                       BYTE strike, BYTE charset, BYTE outp, BYTE clipp, BYTE quality, BYTE pitch,
                       LPCTSTR face) {
  LOGFONT lf{h, w, esc, ori, weight, italic, underline, strike, charset, outp, clipp, quality, pitch, {}};
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
// pt10 is in tenths of a point, and there are 720 of those to the inch. 90 (9 pt) at 96 dpi gives
// MulDiv(90, 96, 720) = 12, negated so that MakeFont reads it as the em height and not the cell
// height.
BOOL CFont::CreatePointFont(int pt10, LPCTSTR face, CDC* pDC) {
  int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
  LOGFONT lf{};
  lf.lfHeight = -MulDiv(pt10, dpi, 720);
  lf.lfWeight = FW_NORMAL;
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  // A face name that begins with a byte of 0x80 or above is taken as Shift-JIS, so that MapFace
  // decodes it with code page 932.
  if (face && static_cast<unsigned char>(face[0]) >= 0x80) lf.lfCharSet = SHIFTJIS_CHARSET;
  return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* p) const { return GetObject(sizeof(LOGFONT), p); }

// Bits are read for 32 and 1 bit per pixel; with another depth, or without bits, the bitmap stays
// black. The source buffer must hold h full rows of the stated width, as its length is not known
// here.
BOOL CBitmap::CreateBitmap(int w, int h, UINT, UINT bpp, const void* bits) {
  GdiObj* o = NewObj(GdiKind::Bitmap);
  o->image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  o->image.fill(Qt::black);
  if (bits && bpp == 32) {
    for (int y = 0; y < h; ++y) memcpy(o->image.scanLine(y), static_cast<const BYTE*>(bits) + y * w * 4, static_cast<size_t>(w) * 4);
  } else if (bits && bpp == 1) {
    // A row takes a whole number of 16-bit words: 17 pixels need ((17 + 15) / 16) * 2 = 4 bytes.
    int stride = ((w + 15) / 16) * 2;  // monochrome rows are WORD aligned
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The leftmost pixel is the highest bit of its byte, so x = 0 tests 0x80 and x = 7 tests
        // 0x01. Set bits become white and clear bits black.
        bool set = static_cast<const BYTE*>(bits)[y * stride + x / 8] & (0x80 >> (x % 8));
        o->image.setPixel(x, y, set ? 0xFFFFFFFF : 0xFF000000);
      }
  }
  return Attach(o);
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int w, int h) {
  return Attach(::CreateCompatibleBitmap(pDC ? pDC->GetSafeHdc() : nullptr, w, h));
}
BOOL CBitmap::LoadFromMemory(const void* data, size_t size) {
  QImage img;
  if (!img.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size))) return FALSE;
  GdiObj* o = NewObj(GdiKind::Bitmap);
  // Decoded pictures may come in another pixel format. The conversion keeps the rule that a bitmap
  // has four bytes per pixel, which GetBitmapBits, SetBitmapBits and GetObject rely on.
  o->image = img.convertToFormat(QImage::Format_RGB32);
  return Attach(o);
}
int CBitmap::GetBitmap(BITMAP* p) const { return GetObject(sizeof(BITMAP), p); }
CSize CBitmap::GetBitmapDimension() const {
  GdiObj* o = Obj(m_hObject);
  return o ? CSize(o->image.width(), o->image.height()) : CSize();
}
// Copies rows from the top, packed at width * 4 bytes, and returns the number of bytes written.
// The copy may stop within a row: a 2 by 2 bitmap with n = 10 gives one row of 8 bytes and 2 bytes
// of the next.
DWORD CBitmap::GetBitmapBits(DWORD n, LPVOID bits) const {
  GdiObj* o = Obj(m_hObject);
  if (!o || !bits) return 0;
  DWORD total = static_cast<DWORD>(o->image.width() * o->image.height() * 4);
  DWORD copy = std::min(n, total);
  DWORD done = 0;
  for (int y = 0; y < o->image.height() && done < copy; ++y) {
    DWORD row = std::min<DWORD>(copy - done, static_cast<DWORD>(o->image.width() * 4));
    memcpy(static_cast<BYTE*>(bits) + done, o->image.constScanLine(y), row);
    done += row;
  }
  return done;
}
// The counterpart of GetBitmapBits, with the same packed row layout. It stops at the end of the
// input or of the image, whichever comes first, and pixels beyond that keep their value.
DWORD CBitmap::SetBitmapBits(DWORD n, const void* bits) {
  GdiObj* o = Obj(m_hObject);
  if (!o || !bits) return 0;
  DWORD done = 0;
  for (int y = 0; y < o->image.height() && done < n; ++y) {
    DWORD row = std::min<DWORD>(n - done, static_cast<DWORD>(o->image.width() * 4));
    memcpy(o->image.scanLine(y), static_cast<const BYTE*>(bits) + done, row);
    done += row;
  }
  return done;
}
COLORREF CBitmap::GetPixel(int x, int y) const {
  GdiObj* o = Obj(m_hObject);
  if (!o || !o->image.valid(x, y)) return 0xFFFFFFFF;
  return FromQColor(o->image.pixel(x, y));
}

// Returns a copy, so the caller can modify the result without changing the object. A null pointer
// or a CRgn with no handle counts as an empty region.
static QRegion RegionOf(const CRgn* r) {
  GdiObj* o = r ? Obj(r->m_hObject) : nullptr;
  return o ? o->region : QRegion();
}
static int RegionKind(const QRegion& r) {
  return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// Windows rectangles exclude their right and bottom edges, so the width is x2 - x1. QR(0, 0, 10,
// 10) covers pixels 0 to 9, and its right() is 9.
static QRect QR(int x1, int y1, int x2, int y2) { return QRect(x1, y1, x2 - x1, y2 - y1); }

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
  GdiObj* o = NewObj(GdiKind::Rgn);
  o->region = QRegion(QR(x1, y1, x2, y2).normalized());
  return Attach(o);
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT r) { return CreateRectRgn(r->left, r->top, r->right, r->bottom); }
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  GdiObj* o = NewObj(GdiKind::Rgn);
  o->region = QRegion(QR(x1, y1, x2, y2).normalized(), QRegion::Ellipse);
  return Attach(o);
}
BOOL CRgn::CreatePolygonRgn(const POINT* pts, int n, int mode) {
  QPolygon poly;
  for (int i = 0; i < n; ++i) poly << QPoint(pts[i].x, pts[i].y);
  GdiObj* o = NewObj(GdiKind::Rgn);
  o->region = QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return Attach(o);
}
// x3 and y3 are the full width and height of the corner ellipse, while Qt wants radii, hence the
// halves. The outline is flattened to an integer polygon before it becomes a region.
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
  QPainterPath path;
  path.addRoundedRect(QRectF(QR(x1, y1, x2, y2)), x3 / 2.0, y3 / 2.0);
  GdiObj* o = NewObj(GdiKind::Rgn);
  o->region = QRegion(path.toFillPolygon().toPolygon());
  return Attach(o);
}
// The inputs are copied before the result is stored, so this object may also be one of the
// sources. Without a handle it gets a new region first. An unknown mode returns ERROR and changes
// nothing.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  QRegion ra = RegionOf(a), rb = RegionOf(b), r;
  switch (mode) {
    case RGN_AND: r = ra & rb; break;
    case RGN_OR: r = ra | rb; break;
    case RGN_XOR: r = ra ^ rb; break;
    case RGN_DIFF: r = ra - rb; break;
    case RGN_COPY: r = ra; break;
    default: return ERROR;
  }
  if (!m_hObject) Attach(NewObj(GdiKind::Rgn));
  Obj(m_hObject)->region = r;
  return RegionKind(r);
}
int CRgn::CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
BOOL CRgn::EqualRgn(const CRgn* r) const { return RegionOf(this) == RegionOf(r); }
int CRgn::OffsetRgn(int x, int y) {
  GdiObj* o = Obj(m_hObject);
  if (!o) return ERROR;
  o->region.translate(x, y);
  return RegionKind(o->region);
}
int CRgn::GetRgnBox(LPRECT r) const {
  QRegion q = RegionOf(this);
  QRect b = q.boundingRect();
  if (r) *r = q.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return RegionKind(q);
}
BOOL CRgn::PtInRegion(int x, int y) const { return RegionOf(this).contains(QPoint(x, y)); }
BOOL CRgn::RectInRegion(LPCRECT r) const { return RegionOf(this).intersects(QR(r->left, r->top, r->right, r->bottom)); }
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
  if (!m_hObject) { CreateRectRgn(x1, y1, x2, y2); return; }
  Obj(m_hObject)->region = QRegion(QR(x1, y1, x2, y2).normalized());
}

// ================================================================ CDC

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CClientDC)

#define DC_OR(ret) DcRec* d = Dc(m_hDC); if (!d) return ret

CDC::~CDC() {
  if (m_hDC) {
    DcRec* d = Dc(m_hDC);
    if (d->owner == this) {
      d->owner = nullptr;
      if (d->type == DcType::Memory || d->type == DcType::Printer) ::DeleteDC(m_hDC);
    }
  }
}

HDC CDC::GetSafeHdc() const {
  const void* volatile self = this;
  return self ? m_hDC : nullptr;
}

// Returns the owning CDC, or a wrapper stored in the DC record and reused for later calls. That
// wrapper dies with the record, so the pointer must not be kept past DeleteDC or ReleaseDC.
CDC* CDC::FromHandle(HDC h) {
  DcRec* d = Dc(h);
  if (!d) return nullptr;
  if (d->owner) return d->owner;
  if (!d->temp) {
    d->temp = std::make_unique<CDC>();
    d->temp->m_hDC = d->temp->m_hAttribDC = h;
  }
  return d->temp.get();
}

// Stores the handle without becoming the owner, unlike CGdiObject::Attach: the destructor will not
// delete an attached DC.
BOOL CDC::Attach(HDC h) {
  if (!h) return FALSE;
  m_hDC = m_hAttribDC = h;
  return TRUE;
}
HDC CDC::Detach() {
  HDC h = m_hDC;
  if (DcRec* d = Dc(h); d && d->owner == this) d->owner = nullptr;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}
BOOL CDC::CreateCompatibleDC(CDC*) {
  m_hDC = m_hAttribDC = ::CreateCompatibleDC(nullptr);
  Dc(m_hDC)->owner = this;
  return TRUE;
}
// Detaches before deleting, so neither this object nor its destructor is left holding a handle to
// a freed record.
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  HDC h = Detach();
  return ::DeleteDC(h);
}
CWnd* CDC::GetWindow() const {
  DC_OR(nullptr);
  return CWnd::FromHandle(d->hwnd);
}
BOOL CDC::IsPrinting() const {
  DC_OR(FALSE);
  return d->type == DcType::Printer;
}

// Returns the depth of the stack after the push, which is the number RestoreDC accepts for
// returning to this state.
int CDC::SaveDC() {
  DC_OR(0);
  d->saved.push_back(d->s);
  return static_cast<int>(d->saved.size());
}
// A positive n names a saved state counted from 1, a negative n counts back from the newest. With
// three states saved, -1 gives index 2, while 1 gives index 0 and also discards the two newer
// ones. Zero and values out of range return FALSE without a change.
BOOL CDC::RestoreDC(int n) {
  DC_OR(FALSE);
  int idx = n < 0 ? static_cast<int>(d->saved.size()) + n : n - 1;
  if (idx < 0 || idx >= static_cast<int>(d->saved.size())) return FALSE;
  HGDIOBJ bmp = d->s.bitmap;
  d->s = d->saved[static_cast<size_t>(idx)];
  d->saved.resize(static_cast<size_t>(idx));
  // The painter of a memory DC is tied to one image, so if the restored state names another
  // bitmap, the selection links, the image pointer and the painter all have to follow. A state
  // saved before a bitmap was selected leads back to the default image.
  if (d->type == DcType::Memory && d->s.bitmap != bmp) {
    if (GdiObj* o = Obj(bmp)) o->selectedIn = nullptr;
    GdiObj* nb = Obj(d->s.bitmap);
    d->image = nb ? &nb->image : &d->defaultBitmap;
    if (nb) nb->selectedIn = d;
    BeginOn(d, d->image);
  }
  d->dirty = true;
  return TRUE;
}

int CDC::GetDeviceCaps(int i) const {
  DC_OR(0);
  if (d->type == DcType::Printer) {
    switch (i) {
      case LOGPIXELSX: case LOGPIXELSY: return d->dpi;
      case HORZRES: case PHYSICALWIDTH: return d->pageSize.width();
      case VERTRES: case PHYSICALHEIGHT: return d->pageSize.height();
      // Rounded: the pixel size is itself rounded, and A4 must stay 210 x 297 mm.
      case HORZSIZE: return (d->pageSize.width() * 254 + d->dpi * 5) / (d->dpi * 10);
      case VERTSIZE: return (d->pageSize.height() * 254 + d->dpi * 5) / (d->dpi * 10);
      case BITSPIXEL: return 24;
      case PLANES: return 1;
      default: return 0;
    }
  }
  switch (i) {
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

// Typed front end of ::SelectObject. A null object passes a null handle, which selects nothing and
// returns null. The previous object comes back through FromHandle, so it is either its owner's
// wrapper or the temporary one.
template <class T> static T* SelectTyped(CDC* dc, T* obj) {
  HGDIOBJ old = ::SelectObject(dc->m_hDC, obj ? obj->m_hObject : nullptr);
  return static_cast<T*>(CGdiObject::FromHandle(old));
}
CPen* CDC::SelectObject(CPen* p) { return SelectTyped(this, p); }
CBrush* CDC::SelectObject(CBrush* p) { return SelectTyped(this, p); }
CFont* CDC::SelectObject(CFont* p) { return SelectTyped(this, p); }
CBitmap* CDC::SelectObject(CBitmap* p) { return SelectTyped(this, p); }
int CDC::SelectObject(CRgn* p) { return SelectClipRgn(p); }
CGdiObject* CDC::SelectObject(CGdiObject* p) { return SelectTyped(this, p); }
HGDIOBJ CDC::SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
CGdiObject* CDC::SelectStockObject(int i) { return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(i))); }
CPen* CDC::GetCurrentPen() const { DC_OR(nullptr); return static_cast<CPen*>(CGdiObject::FromHandle(d->s.pen)); }
CBrush* CDC::GetCurrentBrush() const { DC_OR(nullptr); return static_cast<CBrush*>(CGdiObject::FromHandle(d->s.brush)); }
CFont* CDC::GetCurrentFont() const { DC_OR(nullptr); return static_cast<CFont*>(CGdiObject::FromHandle(d->s.font)); }
CBitmap* CDC::GetCurrentBitmap() const { DC_OR(nullptr); return static_cast<CBitmap*>(CGdiObject::FromHandle(d->s.bitmap)); }

COLORREF CDC::SetTextColor(COLORREF c) { DC_OR(0); COLORREF o = d->s.text; d->s.text = c; return o; }
COLORREF CDC::GetTextColor() const { DC_OR(0); return d->s.text; }
COLORREF CDC::SetBkColor(COLORREF c) { DC_OR(0); COLORREF o = d->s.bk; d->s.bk = c; return o; }
COLORREF CDC::GetBkColor() const { DC_OR(0); return d->s.bk; }
int CDC::SetBkMode(int m) { DC_OR(0); int o = d->s.bkMode; d->s.bkMode = m; return o; }
int CDC::GetBkMode() const { DC_OR(0); return d->s.bkMode; }
int CDC::SetROP2(int m) { DC_OR(0); int o = d->s.rop; d->s.rop = m; return o; }
int CDC::GetROP2() const { DC_OR(0); return d->s.rop; }
UINT CDC::SetTextAlign(UINT f) { DC_OR(0); UINT o = d->s.align; d->s.align = f; return o; }
UINT CDC::GetTextAlign() const { DC_OR(0); return d->s.align; }

// For the fixed modes the extents hold the ratio of units to pixels: in MM_LOMETRIC 254 units, one
// inch, span dpi pixels, so 100 units at 96 dpi are about 38 pixels. The negative vertical extent
// turns the y axis upwards. MM_ISOTROPIC and MM_ANISOTROPIC keep the present extents until the
// caller sets new ones.
int CDC::SetMapMode(int m) {
  DC_OR(0);
  int o = d->s.mapMode;
  d->s.mapMode = m;
  // Fixed modes: logical units of 0.1 mm, 0.01 mm, 0.01 in, 0.001 in, 1/1440 in; y grows up.
  int dpi = GetDeviceCaps(LOGPIXELSX);
  switch (m) {
    case MM_LOMETRIC: d->s.winExt = QSize(254, 254); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_HIMETRIC: d->s.winExt = QSize(2540, 2540); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_LOENGLISH: d->s.winExt = QSize(100, 100); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_HIENGLISH: d->s.winExt = QSize(1000, 1000); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_TWIPS: d->s.winExt = QSize(1440, 1440); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_TEXT: d->s.winExt = d->s.vpExt = QSize(1, 1); break;
    default: break;
  }
  d->dirty = true;
  return o;
}
int CDC::GetMapMode() const { DC_OR(0); return d->s.mapMode; }

CPoint CDC::SetWindowOrg(int x, int y) {
  DC_OR(CPoint());
  CPoint o(d->s.winOrg.x(), d->s.winOrg.y());
  d->s.winOrg = QPoint(x, y);
  d->dirty = true;
  return o;
}
CPoint CDC::GetWindowOrg() const { DC_OR(CPoint()); return CPoint(d->s.winOrg.x(), d->s.winOrg.y()); }
CPoint CDC::SetViewportOrg(int x, int y) {
  DC_OR(CPoint());
  CPoint o(d->s.vpOrg.x(), d->s.vpOrg.y());
  d->s.vpOrg = QPoint(x, y);
  d->dirty = true;
  return o;
}
CPoint CDC::GetViewportOrg() const { DC_OR(CPoint()); return CPoint(d->s.vpOrg.x(), d->s.vpOrg.y()); }
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
  CPoint o = GetViewportOrg();
  SetViewportOrg(o.x + dx, o.y + dy);
  return o;
}
CPoint CDC::OffsetWindowOrg(int dx, int dy) {
  CPoint o = GetWindowOrg();
  SetWindowOrg(o.x + dx, o.y + dy);
  return o;
}
CSize CDC::SetWindowExt(int cx, int cy) {
  DC_OR(CSize());
  CSize o(d->s.winExt.width(), d->s.winExt.height());
  // Extents can be changed just in the two free modes; in the others the call returns the old
  // value and does nothing. A zero extent is stored as 1, since Mapping divides by it.
  if (d->s.mapMode == MM_ISOTROPIC || d->s.mapMode == MM_ANISOTROPIC) {
    d->s.winExt = QSize(cx ? cx : 1, cy ? cy : 1);
    d->dirty = true;
  }
  return o;
}
CSize CDC::GetWindowExt() const { DC_OR(CSize()); return CSize(d->s.winExt.width(), d->s.winExt.height()); }
CSize CDC::SetViewportExt(int cx, int cy) {
  DC_OR(CSize());
  CSize o(d->s.vpExt.width(), d->s.vpExt.height());
  if (d->s.mapMode == MM_ISOTROPIC || d->s.mapMode == MM_ANISOTROPIC) {
    // The window extent must be set before this call, because the scale is computed from it here
    // and is not worked out again later. With a window of 100 by 100 and a request for 200 by 100,
    // the scales are 2 and 1, the smaller wins, and the viewport becomes 100 by 100.
    if (d->s.mapMode == MM_ISOTROPIC) {
      // Same scale on both axes: the smaller one wins, signs kept.
      double sx = static_cast<double>(cx) / d->s.winExt.width();
      double sy = static_cast<double>(cy) / d->s.winExt.height();
      double s = std::min(std::fabs(sx), std::fabs(sy));
      cx = static_cast<int>(std::lround(s * d->s.winExt.width() * (sx < 0 ? -1 : 1)));
      cy = static_cast<int>(std::lround(s * d->s.winExt.height() * (sy < 0 ? -1 : 1)));
    }
    d->s.vpExt = QSize(cx, cy);
    d->dirty = true;
  }
  return o;
}
CSize CDC::GetViewportExt() const { DC_OR(CSize()); return CSize(d->s.vpExt.width(), d->s.vpExt.height()); }

void CDC::LPtoDP(LPPOINT pts, int n) const {
  DC_OR();
  QTransform t = Mapping(d);
  for (int i = 0; i < n; ++i) {
    QPointF p = t.map(QPointF(pts[i].x, pts[i].y));
    pts[i] = POINT{static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
  }
}
void CDC::DPtoLP(LPPOINT pts, int n) const {
  DC_OR();
  QTransform t = Mapping(d).inverted();
  for (int i = 0; i < n; ++i) {
    QPointF p = t.map(QPointF(pts[i].x, pts[i].y));
    pts[i] = POINT{static_cast<LONG>(std::lround(p.x())), static_cast<LONG>(std::lround(p.y()))};
  }
}
// A size has no position, so just the scale factors apply and the origins play no part. The
// vertical factor is taken without its sign, so that a height stays positive in the modes where y
// grows upwards.
void CDC::LPtoDP(LPSIZE s) const {
  DC_OR();
  QTransform t = Mapping(d);
  s->cx = static_cast<LONG>(std::lround(s->cx * t.m11()));
  s->cy = static_cast<LONG>(std::lround(s->cy * std::fabs(t.m22())));
}
void CDC::DPtoLP(LPSIZE s) const {
  DC_OR();
  QTransform t = Mapping(d);
  s->cx = static_cast<LONG>(std::lround(s->cx / t.m11()));
  s->cy = static_cast<LONG>(std::lround(s->cy / std::fabs(t.m22())));
}

// Clipping regions are kept in device coordinates.
static QRegion ToDevice(const DcRec* d, const QRect& logical) {
  return QRegion(Mapping(d).mapRect(QRectF(logical)).toAlignedRect());
}
int CDC::SelectClipRgn(CRgn* pRgn) { return SelectClipRgn(pRgn, RGN_COPY); }
// Combines a region, already in device pixels, with the current clip. A null region with RGN_COPY
// removes the clip; a null region with another mode acts as an empty one.
int CDC::SelectClipRgn(CRgn* pRgn, int mode) {
  DC_OR(ERROR);
  QRegion r = RegionOf(pRgn);
  if (!pRgn && mode == RGN_COPY) {
    d->s.hasClip = false;
    d->dirty = true;
    return SIMPLEREGION;
  }
  // A large rectangle around the origin stands for no clip, so that the set operations have
  // something to work on. RGN_DIFF on an unclipped DC, for example, leaves everything but the
  // given region.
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
// Takes logical coordinates, unlike SelectClipRgn, and converts them when called. Later changes of
// the mapping therefore do not move the clip.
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
// Intersects the surface, the paint region and the clip in device pixels, then maps the bounding
// box back to logical units. Printer DCs have no image to ask, so the page size stands in for the
// surface. An empty result gives a zero rectangle and NULLREGION.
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
  return o;
}
BOOL CDC::LineTo(int x, int y) {
  DC_OR(FALSE);
  QPoint from = d->s.cur;
  // The position moves before the drawing checks, so a NULL_PEN, R2_NOP or a missing painter still
  // advances it and a following LineTo starts in the right place.
  d->s.cur = QPoint(x, y);
  if (!Prepare(d)) return TRUE;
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
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->drawPolyline(Poly(pts, n));
  return TRUE;
}
// Goes through LineTo, so the current position ends at the last point. As each segment is a
// separate line, a dash pattern starts again at each point.
BOOL CDC::PolylineTo(const POINT* pts, int n) {
  DC_OR(FALSE);
  for (int i = 0; i < n; ++i) LineTo(pts[i].x, pts[i].y);
  return TRUE;
}
BOOL CDC::Polygon(const POINT* pts, int n) {
  DC_OR(FALSE);
  if (n < 2) return FALSE;
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(MakeBrushOf(d, d->s.brush));
  d->painter->drawPolygon(Poly(pts, n));
  return TRUE;
}
// pts holds the points of the lines one after another, and counts tells how many belong to each.
// The pointer moves on even if Polyline rejects a line with fewer than two points.
BOOL CDC::PolyPolyline(const POINT* pts, const DWORD* counts, int n) {
  for (int i = 0; i < n; ++i) {
    Polyline(pts, static_cast<int>(counts[i]));
    pts += counts[i];
  }
  return TRUE;
}
// Takes points in threes: two control points and an end point, which is also where the next curve
// starts. Leftover points at the end are ignored, and the callers check the count beforehand.
static QPainterPath BezierPath(QPoint start, const POINT* pts, int n) {
  QPainterPath path(start);
  for (int i = 0; i + 2 < n; i += 3)
    path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y), QPointF(pts[i + 2].x, pts[i + 2].y));
  return path;
}
BOOL CDC::PolyBezier(const POINT* pts, int n) {
  DC_OR(FALSE);
  // The first point is the start and each curve adds three, so valid counts are 4, 7, 10 and so
  // on.
  if (n < 4 || (n - 1) % 3) return FALSE;
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(Qt::NoBrush);
  d->painter->drawPath(BezierPath(QPoint(pts[0].x, pts[0].y), pts + 1, n - 1));
  return TRUE;
}
BOOL CDC::PolyBezierTo(const POINT* pts, int n) {
  DC_OR(FALSE);
  // The current position serves as the start here, so the count must be a multiple of three.
  if (n < 3 || n % 3) return FALSE;
  QPoint start = d->s.cur;
  d->s.cur = QPoint(pts[n - 1].x, pts[n - 1].y);
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(Qt::NoBrush);
  d->painter->drawPath(BezierPath(start, pts, n));
  return TRUE;
}

// Shapes cover [x1, x2) x [y1, y2): the outline runs on the inside of the right and bottom edges.
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  // The corners may be given in either order; they are sorted before the edges are worked out.
  QRect r = QR(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  QPen pen = MakePen(d);
  QBrush br = MakeBrushOf(d, d->s.brush);
  if (pen.style() == Qt::NoPen) {
    // Without a pen the filled area is one pixel smaller, as the system draws it.
    if (br.style() != Qt::NoBrush) d->painter->fillRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1), br);
    return TRUE;
  }
  // The fill leaves out the one pixel border that the outline then covers, so with a thin pen no
  // pixel is touched twice. That matters for mix modes such as XOR, where a second pass would
  // change the result. Rectangle(0, 0, 10, 10) fills 1 to 8 and outlines 0 and 9.
  if (br.style() != Qt::NoBrush) d->painter->fillRect(r.adjusted(1, 1, -1, -1), br);
  d->painter->setPen(pen);
  d->painter->setBrush(Qt::NoBrush);
  d->painter->drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
  return TRUE;
}
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  DC_OR(FALSE);
  if (!Prepare(d)) return TRUE;
  d->painter->setPen(MakePen(d));
  d->painter->setBrush(MakeBrushOf(d, d->s.brush));
  // The size is one less in each direction because Qt draws the outline of a rectangle one pixel
  // beyond its width and height. x3 and y3 are corner diameters, so they are halved into radii.
  d->painter->drawRoundedRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), x3 / 2.0, y3 / 2.0);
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
// Angle of the ray from the centre through (x, y), in the sixteenths of a degree that Qt's arc
// functions use; a point straight above the centre gives 90 * 16 = 1440. y is negated because
// device y grows downwards. Multiplying by the other side's length turns the direction into the
// ellipse's own parameter, which differs from the plain angle when the box is not square.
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
  // Equal start and end directions give a span of 0, which becomes 5760, the full ellipse.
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

// Fills with a plain colour, independent of the brush and the mix mode.
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF c) {
  DC_OR();
  // The background colour is the fill colour afterwards, as the class library leaves it.
  d->s.bk = c;
  if (!P(d)) return;
  QRect r = QRect(x, y, cx, cy).normalized();
  if (cx < 0) r.translate(1, 0);
  if (cy < 0) r.translate(0, 1);
  d->painter->setCompositionMode(QPainter::CompositionMode_Source);
  // Negative sizes extend to the left and upwards: x = 10 with cx = -5 fills columns 5 to 9.
  d->painter->fillRect(QRect(std::min(x, x + cx), std::min(y, y + cy), std::abs(cx), std::abs(cy)), ToQColor(c));
}

// Draws the four sides as filled strips one unit thick, inside the rectangle. The brush is used
// and not the pen, so width and style of the selected pen do not matter.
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
  // This mode computes the result from the destination alone, so the fill colour is irrelevant and
  // a second call on the same rectangle restores the pixels. The mode is put back afterwards.
  d->painter->setCompositionMode(QPainter::RasterOp_NotDestination);
  d->painter->fillRect(QR(r->left, r->top, r->right, r->bottom), Qt::black);
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
  Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

// The top and left strips stop one pixel short, so the top right and bottom left corner pixels
// belong to the bottom-right colour.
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
  // Draws one ring and then shrinks rc by a pixel, so the outer edge has to be drawn before the
  // inner one. EDGE_RAISED on a 10 pixel box puts face and dark on pixels 0 and 9, light and
  // shadow on 1 and 8. Right and bottom are drawn last and win the shared corners.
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
  // White combined by XOR inverts the dots, so the frame is visible on light and dark ground, and
  // drawing it again at the same place removes it. Callers use that second call to erase the
  // focus.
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
// The inner part is the set of pixels that remain covered when the region is shifted by w to both
// sides and by h up and down. What is left over is the frame: a 10 by 10 region with w = h = 1 has
// the inner part 1 to 8 and a frame one pixel wide.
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

// Reads from the image and not through the painter, so the point is mapped to device pixels by
// hand. A point outside the image, or a DC without one, gives 0xFFFFFFFF.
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

// ---------------------------------------------------------------- text

static void DrawTextRun(DcRec* d, const QString& s, QPoint topLeft, const QFontMetrics& fm) {
  QPainter* p = d->painter;
  if (d->s.bkMode == OPAQUE) {
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(topLeft, QSize(fm.horizontalAdvance(s), fm.height())), ToQColor(d->s.bk));
  }
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setPen(ToQColor(d->s.text));
  p->drawText(QPoint(topLeft.x(), topLeft.y() + fm.ascent()), s);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int n) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  QString t = Text(d, s, n);
  QFont f = CurrentFont(d);
  d->painter->setFont(f);
  const QFontMetrics& fm = CurrentMetrics(d);
  int w = fm.horizontalAdvance(t);
  // The alignment flags overlap: TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of
  // TA_BOTTOM. The wider value is therefore compared in full before the single bit is tested; the
  // other order would treat centred text as right-aligned.
  UINT a = d->s.align;
  QPoint at(x, y);
  if (a & TA_UPDATECP) at = d->s.cur;
  int left = at.x();
  if ((a & TA_CENTER) == TA_CENTER) left -= w / 2;
  else if (a & TA_RIGHT) left -= w;
  int top = at.y();
  if ((a & TA_BASELINE) == TA_BASELINE) top -= fm.ascent();
  else if (a & TA_BOTTOM) top -= fm.height();
  DrawTextRun(d, t, QPoint(left, top), fm);
  // With TA_UPDATECP the x and y arguments are ignored, and the current position moves on by the
  // text width, so successive calls continue the line.
  if (a & TA_UPDATECP) d->s.cur.setX(at.x() + w);
  return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& s) { return TextOut(x, y, s, s.GetLength()); }

// Fills the optional rectangle, clips to it if asked, and then lets TextOut draw. A null or empty
// string with ETO_OPAQUE is a valid way to paint just the rectangle.
BOOL CDC::ExtTextOut(int x, int y, UINT opts, LPCRECT r, LPCTSTR s, UINT n, LPINT dx) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  if (r && (opts & ETO_OPAQUE)) {
    d->painter->setCompositionMode(QPainter::CompositionMode_Source);
    d->painter->fillRect(QR(r->left, r->top, r->right, r->bottom), ToQColor(d->s.bk));
  }
  if (!s || n == 0) return TRUE;
  // P has to run before this save. The TextOut calls below then find the DC already in step with
  // the painter and do not reinstall its clip, which would undo the temporary one.
  d->painter->save();
  if (r && (opts & ETO_CLIPPED)) d->painter->setClipRect(QR(r->left, r->top, r->right, r->bottom), Qt::IntersectClip);
  int mode = d->s.bkMode;
  // The rectangle has already been filled, so the background behind the characters is switched off
  // for this call. Otherwise the cells would be painted again, and could cover part of a
  // neighbouring character when the advances are tight. The old mode is put back below.
  if (r && (opts & ETO_OPAQUE)) d->s.bkMode = TRANSPARENT;
  if (dx) {
    // Explicit advances: one character at a time.
    int cx = x;
    const char* p = s;
    for (UINT i = 0; i < n;) {
      // In code page 932 a lead byte and its successor must be decoded together. A lead byte that
      // is the last one in the string is passed alone, so nothing beyond n is read.
      int len = (TextCodePage(d) == 932 && IsDBCSLeadByteEx(932, static_cast<BYTE>(p[i])) && i + 1 < n) ? 2 : 1;
      TextOut(cx, y, p + i, len);
      // dx has one entry per byte, so a two-byte character moves on by the sum of both entries.
      cx += dx[i];
      if (len == 2) cx += dx[i + 1];
      i += static_cast<UINT>(len);
    }
  } else {
    TextOut(x, y, s, static_cast<int>(n));
  }
  d->s.bkMode = mode;
  d->painter->restore();
  // Makes the next drawing call install the DC's own clip and mapping again after the temporary
  // changes.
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

// Breaks one line greedily at spaces; the space at a break is dropped. A width of zero or less
// turns wrapping off, and a line that fits is returned as it is, so empty lines survive as empty
// entries.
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
      // Looks for the longest beginning that fits, but takes at least one character, so the loop
      // makes progress even if the width is smaller than a character. The remainder stays in cur
      // and may be joined by the next word.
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

// Prepares the text in a fixed order: decode, expand tabs, remove prefix marks, split and wrap.
// Measuring therefore works on the same characters that are drawn. Returns the height of the lines
// together, or 0 without a rectangle or painter.
int CDC::DrawText(LPCTSTR s, int n, LPRECT r, UINT f) {
  DC_OR(0);
  if (!r) return 0;
  QString text = Text(d, s, n);
  QFont font = CurrentFont(d);
  QFontMetrics fm(font);
  if (f & DT_EXPANDTABS) text.replace('\t', QString(8, ' '));
  int underline = -1;
  if (!(f & DT_NOPREFIX)) text = StripPrefix(text, &underline);
  QStringList lines;
  int width = r->right - r->left;
  // In single-line mode line breaks become spaces and DT_WORDBREAK has no effect. Outside it, the
  // text is split at line feeds and then, if asked, wrapped to the width of the rectangle.
  if (f & DT_SINGLELINE) {
    QString one = text;
    one.replace("\r\n", " ").replace('\n', ' ').replace('\r', ' ');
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
  // Measures and adjusts the rectangle without drawing. It returns before P is called, so it also
  // works on a DC that has no painter yet. With DT_WORDBREAK the width can shrink to the longest
  // line but does not grow; otherwise it is set to the longest line.
  if (f & DT_CALCRECT) {
    int w = 0;
    for (const QString& l : lines) w = std::max(w, fm.horizontalAdvance(l));
    if (!(f & DT_WORDBREAK) || r->right <= r->left) r->right = r->left + w;
    else r->right = r->left + std::min(w, width);
    r->bottom = r->top + total;
    return total;
  }
  if (!P(d)) return 0;
  // As in ExtTextOut, P has synced the painter before this point, so the clip set next lasts until
  // the matching restore.
  d->painter->save();
  if (!(f & DT_NOCLIP)) d->painter->setClipRect(QR(r->left, r->top, r->right, r->bottom), Qt::IntersectClip);
  d->painter->setFont(font);
  int y = r->top;
  // Vertical alignment applies to single-line text; several lines start at the top. A 13 pixel
  // line in a 23 pixel box with DT_VCENTER starts (23 - 13) / 2 = 5 pixels down.
  if (f & DT_SINGLELINE) {
    if (f & DT_VCENTER) y = r->top + (r->bottom - r->top - lineH) / 2;
    else if (f & DT_BOTTOM) y = r->bottom - lineH;
  }
  for (QString l : lines) {
    // Shortened before it is measured, so that centring and right alignment use the width of the
    // text with its ellipsis.
    if (f & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) l = fm.elidedText(l, Qt::ElideRight, width);
    else if (f & DT_PATH_ELLIPSIS) l = fm.elidedText(l, Qt::ElideMiddle, width);
    int w = fm.horizontalAdvance(l);
    int x = r->left;
    if (f & DT_CENTER) x = r->left + (width - w) / 2;
    else if (f & DT_RIGHT) x = r->right - w;
    DrawTextRun(d, l, QPoint(x, y), fm);
    if (underline >= 0 && underline < l.size()) {
      int ux = x + fm.horizontalAdvance(l.left(underline));
      int uw = fm.horizontalAdvance(l.mid(underline, 1));
      // The mark under the shortcut character is a filled strip one unit high, just below the
      // baseline, in the text colour and as wide as that character.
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
  CSize sz(fm.horizontalAdvance(t), fm.height());
  if (d->s.mapMode != MM_TEXT) DPtoLP(&sz);
  return sz;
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
  // Internal leading is the part of the cell above the em size, so height minus internal leading
  // gives back the size the font was made with. It is held at 0 for fonts whose cell is smaller
  // than the em.
  tm->tmInternalLeading = std::max(0, fm.height() - em);
  tm->tmExternalLeading = std::max(0, fm.leading());
  tm->tmAveCharWidth = fm.averageCharWidth();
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

// Gives the name stored in the LOGFONT, not the installed font that MapFace chose, so callers get
// back what they asked for. The result is cut to fit and terminated: "Arial" with n = 4 yields
// "Ari" and returns 3.
int CDC::GetTextFace(int n, LPTSTR face) const {
  DC_OR(0);
  GdiObj* o = Obj(d->s.font);
  if (!o || !face || n <= 0) return 0;
  int len = std::min(n - 1, static_cast<int>(strnlen(o->lf.lfFaceName, LF_FACESIZE)));
  memcpy(face, o->lf.lfFaceName, static_cast<size_t>(len));
  face[len] = 0;
  return len;
}

// ---------------------------------------------------------------- block transfers

static bool BlitMode(DWORD rop, QPainter::CompositionMode* mode) {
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

// Handles the operations that need no source image. Negative sizes are normalised, an unknown code
// returns FALSE without drawing, and the composition mode goes back to source-over at the end.
BOOL CDC::PatBlt(int x, int y, int w, int h, DWORD rop) {
  DC_OR(FALSE);
  if (!P(d)) return FALSE;
  QRect r = QRect(x, y, w, h).normalized();
  switch (rop) {
    case PATCOPY:
      d->painter->setCompositionMode(QPainter::CompositionMode_Source);
      d->painter->fillRect(r, MakeBrushOf(d, d->s.brush));
      break;
    case PATINVERT:
      d->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      d->painter->fillRect(r, MakeBrushOf(d, d->s.brush));
      break;
    case DSTINVERT:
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
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return TRUE;
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop) {
  DC_OR(FALSE);
  // These operations do not read a source, so they are passed on before src is looked at. A call
  // such as BitBlt with BLACKNESS may thus have a null source DC.
  if (rop == PATCOPY || rop == PATINVERT || rop == DSTINVERT || rop == BLACKNESS || rop == WHITENESS)
    return PatBlt(x, y, w, h, rop);
  DcRec* s = src ? Dc(src->m_hDC) : nullptr;
  QImage* simg = s ? SurfaceOf(s) : nullptr;
  QPainter::CompositionMode mode;
  // The source must have readable pixels, so a printer DC cannot serve as one. BlitMode also fills
  // in mode, which is used below just when it returned true.
  if (!simg || !BlitMode(rop, &mode) || !P(d)) return FALSE;
  // Source coordinates are logical in the source DC.
  QRect srect = Mapping(s).mapRect(QRectF(QR(sx, sy, sx + sw, sy + sh))).toAlignedRect();
  QImage part = simg->copy(srect);  // a copy also makes blits within one surface safe
  if (sw < 0 || sh < 0) part = part.mirrored(sw < 0, sh < 0);
  QRectF dst(x, y, w, h);
  if (w < 0 || h < 0) {
    part = part.mirrored(w < 0, h < 0);
    dst = dst.normalized();
  }
  d->painter->setCompositionMode(mode);
  d->painter->drawImage(dst, part);
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop) {
  return StretchBlt(x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, UINT key) {
  DC_OR(FALSE);
  DcRec* s = src ? Dc(src->m_hDC) : nullptr;
  QImage* simg = s ? SurfaceOf(s) : nullptr;
  if (!simg || !P(d)) return FALSE;
  // Converted to a format with alpha, since the key works by making pixels transparent and bitmaps
  // here are stored without an alpha channel.
  QImage part = simg->copy(Mapping(s).mapRect(QRectF(QR(sx, sy, sx + sw, sy + sh))).toAlignedRect())
                    .convertToFormat(QImage::Format_ARGB32);
  QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
  for (int yy = 0; yy < part.height(); ++yy) {
    auto* line = reinterpret_cast<QRgb*>(part.scanLine(yy));
    for (int xx = 0; xx < part.width(); ++xx)
      if ((line[xx] & 0xFFFFFF) == (k & 0xFFFFFF)) line[xx] = 0;
  }
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  d->painter->drawImage(QRectF(x, y, w, h), part);
  return TRUE;
}

// ---------------------------------------------------------------- owner drawing

QImage zep::ui::DrawItemImage(HWND hwnd, DRAWITEMSTRUCT dis, int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  CBitmap bmp;
  bmp.CreateBitmap(w, h, 1, 32, nullptr);
  Obj(bmp.m_hObject)->image.fill(Qt::white);
  CDC mem;
  mem.CreateCompatibleDC(nullptr);
  mem.SelectObject(&bmp);
  dis.hDC = mem.m_hDC;
  dis.rcItem = RECT{0, 0, w, h};
  ::SendMessage(hwnd, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
  // Ends the painter and unselects the bitmap before its pixels are taken. The deep copy is
  // returned because bmp is destroyed when this function ends.
  mem.DeleteDC();
  return Obj(bmp.m_hObject)->image.copy();
}

// ---------------------------------------------------------------- printing

BOOL CDC::CreatePdfDC(LPCTSTR path, int paperW, int paperH, int dpi) {
  EnsureApp();
  auto* d = new DcRec;
  InitState(d);
  d->type = DcType::Printer;
  d->pdfPath = path ? path : "";
  d->dpi = dpi;
  d->pageSize = QSize((paperW * dpi * 10 + 1270) / 2540, (paperH * dpi * 10 + 1270) / 2540);
  d->owner = this;
  d->s.font = ::GetStockObject(DEFAULT_GUI_FONT);
  m_hDC = m_hAttribDC = ToHdc(d);
  return TRUE;
}

// A printer DC that draws its pages into a bitmap. The page object must outlive the DC's printing,
// since just its handle is kept. If it has no bitmap yet, one is created here, so that there is a
// handle to remember.
BOOL CDC::CreatePreviewDC(CBitmap* page, int paperW, int paperH, int dpi) {
  if (!page || !CreatePdfDC(nullptr, paperW, paperH, dpi)) return FALSE;
  DcRec* d = Dc(m_hDC);
  d->previewPage = static_cast<HBITMAP>(page->GetSafeHandle());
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

// Begins a document; pages must follow through StartPage. A preview just resets its counters. For
// a PDF an output name in di replaces the path given at creation, and with neither the call fails.
int CDC::StartDoc(DOCINFO* di) {
  DC_OR(-1);
  if (d->type != DcType::Printer) return -1;
  if (d->previewPage) {
    d->inDoc = true;
    d->pages = 0;
    return 1;
  }
  if (di && di->lpszOutput) d->pdfPath = di->lpszOutput;
  if (d->pdfPath.empty()) return -1;
  d->pdf = std::make_unique<QPdfWriter>(QString::fromUtf8(d->pdfPath.c_str()));
  d->pdf->setResolution(d->dpi);
  // The page size is computed back from the rounded pixel size and the margins are zero, so the
  // writer's page corresponds to pageSize and logical 0, 0 is the corner of the paper.
  d->pdf->setPageSize(QPageSize(QSizeF(d->pageSize.width() * 25.4 / d->dpi, d->pageSize.height() * 25.4 / d->dpi),
                                QPageSize::Millimeter));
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
    EndPainter(d);
    o->image = QImage(d->pageSize, QImage::Format_RGB32);
    o->image.fill(Qt::white);
    BeginOn(d, &o->image);
    ++d->pages;
    return 1;
  }
  if (!d->pdf) return -1;
  // The writer begins with its first page open, so newPage is called just for later ones. One
  // painter serves the whole PDF document, and dirty makes it take up the DC's clip and mapping
  // again on the new page.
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
    // Ending the painter here lets the caller read or select the finished preview bitmap. A PDF
    // keeps its painter open, because the next page continues with it.
    EndPainter(d);
    return d->inDoc ? 1 : -1;
  }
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
  // The painter has to end before the writer is destroyed, as it still draws to it. Destroying the
  // writer then completes the file.
  EndPainter(d);
  d->pdf.reset();
  return 1;
}

// Drops the document. The painter and then the writer are closed before the output file is
// removed, so that the writer does not put anything into it afterwards. A preview has no file and
// keeps what has been drawn in its bitmap.
int CDC::AbortDoc() {
  DC_OR(-1);
  EndPainter(d);
  d->inDoc = false;
  if (d->previewPage) return 1;
  d->pdf.reset();
  if (!d->pdfPath.empty()) remove(d->pdfPath.c_str());
  return 1;
}

// ---------------------------------------------------------------- window DCs

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) {
  Attach(::BeginPaint(m_hWnd, &m_ps));
}
CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd ? pWnd->GetSafeHwnd() : nullptr) { Attach(::GetDC(m_hWnd)); }
// Detach is evaluated as the argument, so the handle has left this object before ReleaseDC frees
// the record, and the base destructor then finds nothing to do.
CClientDC::~CClientDC() {
  ::ReleaseDC(m_hWnd, Detach());
}

// The CDC returned is the temporary wrapper inside the DC record, which CWnd::ReleaseDC frees. The
// caller must give it back there and must not delete it or use it afterwards.
CDC* CWnd::GetDC() {
  HDC h = ::GetDC(m_hWnd);
  return CDC::FromHandle(h);
}
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
CDC* CWnd::DCFromHandle(WPARAM h) { return CDC::FromHandle(reinterpret_cast<HDC>(h)); }
