// GDI objects: pens, brushes, fonts (faces mapped to the installed fonts), bitmaps and regions,
// the stock objects, and the CGdiObject family over them.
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
#include "platform/afx/ui/HalftoneBrush.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

namespace zep::ui {


// A COLORREF holds red in its lowest byte, while Qt's QRgb holds blue there, so colours cross
// between the two only through this pair and never by a plain cast: 0x000000FF is pure red as a
// COLORREF and pure blue as a QRgb.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// The alpha of the QRgb is dropped, as a COLORREF has no place for it.
COLORREF FromQColor(QRgb c) { return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c))); }

// Resolves a brush handle to one plain colour. Null and handles of another kind give white.
QColor BrushColor(HBRUSH brush) {
  // The small values are tested before the handle is used as a record pointer, since they are no
  // address. A handle of 16 stands for system colour 15, and the colour is looked up at each call,
  // so it follows a change of the system colours.
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // (HBRUSH)(COLOR_xxx + 1) is the class library's way to name a system colour brush.
  if (v > 0 && v <= 31) return ToQColor(::GetSysColor(static_cast<int>(v - 1)));
  GdiObj* o = Obj(brush);
  return o && o->kind == GdiKind::Brush ? ToQColor(o->color) : QColor(Qt::white);
}

// Windows faces the system names, mapped to the installed fonts; Japanese faces (as bytes in
// code page 932 or as their Latin names) go to the IPA fonts. The faces the program names take
// faces of their own widths, so that a text fits where it was laid out for them: "Arial",
// "Times New Roman" and "Courier New" the Liberation faces of their metrics, "MS Sans Serif"
// (and "MS Shell Dlg", which stands for it) the installed face nearest its average width of 5
// pixels at 8 points (DejaVu Sans Condensed, within 1 %; DejaVu Sans is an eighth wider).
QString MapFace(const LOGFONT& lf) {
  // The charset matters twice: it chooses the code page for the bytes of the name, and it alone
  // sends any face, even one with a Latin name, to the Japanese fonts.
  bool sjis = lf.lfCharSet == SHIFTJIS_CHARSET;
  // A name may fill the whole array with no terminator, so its length is bounded by LF_FACESIZE.
  std::string raw(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  QString face;
  bool ascii = std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) face = QString::fromLatin1(raw.c_str());
  else {
    std::string u = zep::AnsiToUtf8(raw, sjis ? 932 : CP_ACP);
    face = QString::fromUtf8(u.c_str());
  }
  QString lower = face.toLower();
  bool japanese = sjis || !ascii || lower.contains("gothic") || lower.contains("mincho") ||
                  lower.contains("meiryo") || lower.contains("ui gothic");
  if (japanese) {
    if (lower.contains("mincho") || face.contains(QString::fromUtf8("明朝"))) return "IPAMincho";
    // Proportional faces are told by "pgothic", "ui gothic" or the full-width P in the name: "MS
    // PGothic" gives IPAPGothic, "MS Gothic" gives IPAGothic.
    bool prop = lower.contains("ui gothic") || lower.contains("pgothic") || face.contains(QString::fromUtf8("Ｐ"));
    return prop ? "IPAPGothic" : "IPAGothic";
  }
  // The exact names must stay ahead of the substring tests below: "ms sans serif" would otherwise
  // match "serif" and become DejaVu Serif, and "courier new" would match "courier" and lose the
  // widths of Liberation Mono.
  if (lower == "arial") return "Liberation Sans";
  if (lower == "times new roman") return "Liberation Serif";
  if (lower == "courier new") return "Liberation Mono";
  if (lower == "ms sans serif" || lower == "ms shell dlg") return "DejaVu Sans Condensed";
  if (lower.isEmpty() || lower == "ms shell dlg 2" || lower == "tahoma" || lower == "verdana" || lower == "segoe ui" ||
      lower == "system")
    return "DejaVu Sans";
  if (lower.contains("courier") || lower == "fixedsys" || lower == "terminal" || lower == "consolas" ||
      lower == "lucida console")
    return "DejaVu Sans Mono";
  if (lower.contains("times") || lower.contains("serif")) return "DejaVu Serif";
  // A name that no rule covers is passed on unchanged, so an installed font can still be asked for
  // by its own name.
  return face;
}

// Gives the mean character width as a weighted sum over the lower-case letters and the space. The
// weights add up to 1000, hence the division: if every glyph were 7 pixels wide, the sum would be
// 7000 and the result 7. The result is at least 1 because MakeFont divides by it.
int AverageCharWidth(const QFont& font) {
  static const std::pair<char, int> kWeights[] = {
      {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
      {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
      {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166}};
  const QFontMetricsF fm(font);
  double sum = 0;
  for (const auto& [ch, weight] : kWeights) sum += fm.horizontalAdvance(QChar(ch)) * weight;
  return std::max(1, static_cast<int>(std::lround(sum / 1000)));
}

// Builds the Qt font for a LOGFONT. The order counts: size, weight and slant are set before the
// stretch, since the stretch is worked out from the width that the font has with them.
QFont MakeFont(const LOGFONT& lf) {
  QFont f(MapFace(lf));
  f.setStyleStrategy(lf.lfQuality == ANTIALIASED_QUALITY ? QFont::PreferAntialias : QFont::PreferDefault);
  // A symbol font draws its own glyphs or none: no other face fills in for a missing one.
  if (lf.lfCharSet == SYMBOL_CHARSET) f.setStyleStrategy(QFont::StyleStrategy(f.styleStrategy() | QFont::NoFontMerging));
  int h = lf.lfHeight;
  // A height of 0 asks for a default size, taken here as an em of 12 pixels.
  if (h == 0) h = -12;
  if (h < 0) {
    f.setPixelSize(-h);  // character height (em) in pixels
  } else {
    // Cell height: shrink the em until ascent + descent fits.
    int px = h;
    // The first try takes the cell height as the em. A font whose ascent and descent come to more
    // than that is reduced one pixel at a time, down to 1 at the least.
    f.setPixelSize(px);
    while (px > 1 && QFontMetrics(f).height() > h) f.setPixelSize(--px);
  }
  // Weights from 600 up are bold, 500 to 599 medium, 1 to 300 light. Weight 0, which means no
  // preference, and 301 to 499 are normal.
  f.setWeight(lf.lfWeight >= 600 ? QFont::Bold : lf.lfWeight >= 500 ? QFont::Medium
              : lf.lfWeight > 0 && lf.lfWeight <= 300 ? QFont::Light : QFont::Normal);
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfWidth > 0) {
    // The stretch is a percentage of the natural average width: a requested width of 6 on a font
    // averaging 5 gives 120. The clamp keeps the value within what QFont::setStretch accepts. A
    // width of 0 leaves the font unstretched.
    f.setStretch(std::clamp(lf.lfWidth * 100 / AverageCharWidth(f), 1, 4000));
  }
  return f;
}

// A null handle or one of another kind falls back to the stock GUI font, so callers get a usable
// font in each case.
QFont FontOf(HFONT font) {
  GdiObj* o = Obj(font);
  if (!o || o->kind != GdiKind::Font) o = Obj(::GetStockObject(DEFAULT_GUI_FONT));
  return o->font;
}

// Without a widget or a font in the record nothing happens, and the widget keeps the font it has.
void ApplyFontToWidget(WndRecord* rec) {
  if (rec->widget && rec->font) rec->widget->setFont(FontOf(rec->font));
}

// Makes the record behind a handle. The handle is the address of the record itself, so it stays
// valid only until the record is deleted, and whoever receives the pointer has to pass it on or
// free it.
GdiObj* NewObj(GdiKind k) {
  auto* o = new GdiObj;
  o->kind = k;
  return o;
}

// The stock records are made together on the first request, once even when several threads ask,
// and are then shared by all callers. An index outside 0 to 19, or a slot that is not filled
// below, gives null.
GdiObj* StockObj(int i) {
  static std::once_flag once;
  static GdiObj* stock[20] = {};
  std::call_once(once, []() {
    auto brush = [](COLORREF c, int style) {
      GdiObj* o = NewObj(GdiKind::Brush);
      o->color = c;
      o->style = style;
      // The stock mark makes both forms of DeleteObject leave the record alone and keeps Attach
      // from giving it an owner.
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
    // The fixed fonts share one record, so their handles compare equal.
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

// A single black pixel shared by all callers. It is marked as stock, so deleting its handle does
// not free it.
GdiObj* DefaultBitmapObj() {
  static GdiObj* bitmap = [] {
    GdiObj* o = NewObj(GdiKind::Bitmap);
    o->image = QImage(1, 1, QImage::Format_RGB32);
    o->image.fill(Qt::black);
    o->stock = true;
    return o;
  }();
  return bitmap;
}

// A null pointer or an object without a handle counts as an empty region, which lets the region
// methods below work without checks of their own. The region is returned by value, so changing the
// result leaves the source as it was.
QRegion RegionOf(const CRgn* r) {
  GdiObj* o = r ? Obj(r->m_hObject) : nullptr;
  return o ? o->region : QRegion();
}
// Turns a region into the return code of the region calls: empty, a single rectangle, or anything
// made of several.
int RegionKind(const QRegion& r) {
  return r.isEmpty() ? NULLREGION : r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace zep::ui

HGDIOBJ GetStockObject(int i) { return StockObj(i); }

BOOL DeleteObject(HGDIOBJ h) {
  GdiObj* o = Obj(h);
  // Null and stock handles are refused with FALSE; CGdiObject::DeleteObject differs, as it reports
  // TRUE for a stock object after letting go of it.
  if (!o || o->stock) return FALSE;
  if (o->selectedIn) o->selectedIn->s.bitmap = nullptr;
  // The owning wrapper forgets the handle, or its destructor would try to delete the same record
  // again.
  if (o->owner) o->owner->m_hObject = nullptr;
  delete o;
  return TRUE;
}

// The caller owns the returned handle and must free it with DeleteObject or hand it to a wrapper
// through Attach.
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
  // The request is kept as given, beside the font made from it, so that GetObject reports the face
  // name that was asked for and not the mapped one.
  o->lf = *lf;
  // Qt's font classes need the application object, so this must come before MakeFont.
  EnsureApp();
  o->font = MakeFont(*lf);
  return reinterpret_cast<HFONT>(o);
}

// The device context is ignored, as bitmaps are held as 32-bit RGB images whatever the device.
// Sizes below 1 become 1, so 0 by 20 gives 1 by 20. The fill is needed because a new QImage has
// undefined contents.
HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) {
  GdiObj* o = NewObj(GdiKind::Bitmap);
  o->image = QImage(std::max(cx, 1), std::max(cy, 1), QImage::Format_RGB32);
  o->image.fill(Qt::black);
  return reinterpret_cast<HBITMAP>(o);
}

// Goes through the wrapper of the handle, where the work by kind is done; a handle that has no
// wrapper gives 0.
int GetObject(HGDIOBJ h, int c, LPVOID pv) {
  CGdiObject* o = CGdiObject::FromHandle(h);
  return o ? o->GetObject(c, pv) : 0;
}


// ================================================================ CGdiObject family

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

CGdiObject::~CGdiObject() { DeleteObject(); }

// May be called through a null pointer and then returns null. A compiler may assume that this is
// never null and drop a plain test; reading it back from a volatile keeps the test in place.
HGDIOBJ CGdiObject::GetSafeHandle() const {
  const void* volatile self = this;
  return self ? m_hObject : nullptr;
}

// Makes this wrapper the owner, which FromHandle will then return for the handle. A null handle
// gives FALSE, so the Create methods can pass on a failed creation directly.
BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h) return FALSE;
  m_hObject = h;
  GdiObj* o = Obj(h);
  // A stock object gets no owner, because many wrappers may hold it at once.
  if (!o->stock) o->owner = this;
  return TRUE;
}

// Gives up the handle without freeing the record; the caller becomes responsible for it. The owner
// link is cleared only when it points here, so a temporary wrapper cannot cut the link to the real
// owner.
HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (GdiObj* o = Obj(h); o && o->owner == this) o->owner = nullptr;
  m_hObject = nullptr;
  return h;
}

// Frees the record unless it is stock, in which case only this wrapper's hold on it ends. Called
// on a temporary wrapper, it destroys that wrapper along with the record, so no member may be
// touched after the delete.
BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  HGDIOBJ h = Detach();
  GdiObj* o = Obj(h);
  if (o->stock) return TRUE;
  // The record owns its temporary wrapper and destroys it with itself. With the handle still set,
  // that wrapper's destructor would come back here and delete the record a second time.
  if (o->temp) o->temp->m_hObject = nullptr;
  if (o->selectedIn) {
    // Deleting a bitmap still selected: the DC falls back to its own bitmap.
    DcRec* d = o->selectedIn;
    d->s.bitmap = nullptr;
    // The context must be moved off this image before the record goes, since the image is freed
    // with it.
    d->image = &d->defaultBitmap;
    BeginOn(d, d->image);
    o->selectedIn = nullptr;
  }
  delete o;
  return TRUE;
}

// Sets the handle without going through Attach; the shared object has no owner to record.
BOOL CGdiObject::CreateStockObject(int i) {
  HGDIOBJ h = ::GetStockObject(i);
  if (!h) return FALSE;
  m_hObject = h;
  return TRUE;
}

// Finds the wrapper for a handle: the owner if there is one, otherwise a temporary wrapper made on
// first use and kept in the record. Later calls return the same pointer, which is valid only as
// long as the record lives, so callers should not store or delete it.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  GdiObj* o = Obj(h);
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  // Values up to 31 name system colour brushes and have no record to wrap.
  if (!o || v <= 31) return nullptr;
  if (o->owner) return o->owner;
  if (!o->temp) {
    // The wrapper takes the class that matches the kind, so that a caller's cast to CPen, CBrush
    // and so on holds.
    switch (o->kind) {
      case GdiKind::Pen: o->temp = std::make_unique<CPen>(); break;
      case GdiKind::Brush: o->temp = std::make_unique<CBrush>(); break;
      case GdiKind::Font: o->temp = std::make_unique<CFont>(); break;
      case GdiKind::Bitmap: o->temp = std::make_unique<CBitmap>(); break;
      case GdiKind::Rgn: o->temp = std::make_unique<CRgn>(); break;
      default: o->temp = std::make_unique<CGdiObject>(); break;
    }
    // Set directly and not by Attach, so that the temporary wrapper is not taken for the owner.
    o->temp->m_hObject = h;
  }
  return o->temp.get();
}

// Fills in the structure that fits the kind and returns its size. The size is returned even when
// the pointer is null or the buffer too small, and nothing is copied then, so a caller can ask for
// the size first. Regions and null handles give 0.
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
      // The image is stored with 32 bits per pixel, and that is what is reported, for a bitmap
      // created as monochrome too. The pointer to the bits stays null; GetBitmapBits reads them.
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
BOOL CBrush::CreateHatchBrush(int idx, COLORREF c) {
  GdiObj* o = NewObj(GdiKind::Brush);
  o->style = BS_HATCHED;
  o->hatch = idx;
  o->color = c;
  return Attach(o);
}
// A checkerboard of 8 by 8 pixels, made once: pixel (0,0) is black, (1,0) white, (0,1) white. The
// record is marked as stock and shared, and callers receive its temporary wrapper.
CBrush* GetHalftoneBrush() {
  static GdiObj* const halftone = [] {
    GdiObj* o = NewObj(GdiKind::Brush);
    o->style = kBrushPattern;
    o->stock = true;
    o->image = QImage(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) o->image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return o;
  }();
  return CBrush::FromHandle(static_cast<HBRUSH>(static_cast<HGDIOBJ>(halftone)));
}
// Takes the colour as it is now; unlike the small handles read by BrushColor, the brush does not
// follow a later change of the system colours.
BOOL CBrush::CreateSysColorBrush(int idx) { return CreateSolidBrush(::GetSysColor(idx)); }
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return FALSE;
  // Only a hatched brush uses lbHatch. Other styles are stored with their colour alone.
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
  // The array starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a long name is cut
  // and still ends in a zero.
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
// The size is in tenths of a point, and an inch has 720 of them: 90 at 96 dpi gives 90 * 96 / 720
// = 12 pixels. Without a device context 96 dpi is assumed.
BOOL CFont::CreatePointFont(int pt10, LPCTSTR face, CDC* pDC) {
  int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
  LOGFONT lf{};
  // The negative sign makes MakeFont take the value as the em height and not as the cell height.
  lf.lfHeight = -MulDiv(pt10, dpi, 720);
  lf.lfWeight = FW_NORMAL;
  if (face) strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  // A first byte outside ASCII is taken as the start of a Japanese name, so that MapFace decodes
  // it in code page 932.
  if (face && static_cast<unsigned char>(face[0]) >= 0x80) lf.lfCharSet = SHIFTJIS_CHARSET;
  return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* p) const { return GetObject(sizeof(LOGFONT), p); }

// Creates a black image and copies the given bits over it. Only 32 and 1 bit per pixel are read;
// with another depth the image stays black.
BOOL CBitmap::CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits) {
  GdiObj* o = NewObj(GdiKind::Bitmap);
  o->image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  o->image.fill(Qt::black);
  o->mono = planes == 1 && bpp == 1;
  if (bits && bpp == 32) {
    // Source rows are packed with no padding, w * 4 bytes each. Copying row by row keeps the
    // result independent of the image's own row length.
    for (int y = 0; y < h; ++y) memcpy(o->image.scanLine(y), static_cast<const BYTE*>(bits) + y * w * 4, static_cast<size_t>(w) * 4);
  } else if (bits && bpp == 1) {
    // A width of 16 gives 2 bytes per row, a width of 17 gives 4.
    int stride = ((w + 15) / 16) * 2;  // monochrome rows are WORD aligned
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The leftmost pixel is the highest bit: x = 9 is read from the second byte of the row
        // with mask 0x40. Set bits become white, clear bits black.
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
  // Data that cannot be decoded returns FALSE before a record is made, so the object keeps what it
  // had.
  if (!img.loadFromData(static_cast<const uchar*>(data), static_cast<int>(size))) return FALSE;
  GdiObj* o = NewObj(GdiKind::Bitmap);
  // The format must be RGB32 as in the other bitmaps, because GetBitmapBits and SetBitmapBits
  // count on 4 bytes per pixel.
  o->image = img.convertToFormat(QImage::Format_RGB32);
  return Attach(o);
}
int CBitmap::GetBitmap(BITMAP* p) const { return GetObject(sizeof(BITMAP), p); }
CSize CBitmap::GetBitmapDimension() const {
  GdiObj* o = Obj(m_hObject);
  return o ? CSize(o->image.width(), o->image.height()) : CSize();
}
// Copies rows from the top, packed at width * 4 bytes, and stops at n even inside a row. For a 10
// by 2 image of 80 bytes, n = 50 copies 40 bytes and then 10, and returns 50.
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
// The reverse of GetBitmapBits with the same row layout. Bytes beyond the end of the image are
// ignored, and the return value tells how many were used.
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
  // A point outside the image gives 0xFFFFFFFF, which no real colour can equal because FromQColor
  // leaves the top byte zero.
  if (!o || !o->image.valid(x, y)) return 0xFFFFFFFF;
  return FromQColor(o->image.pixel(x, y));
}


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
  // The mode matters for outlines that cross themselves: the centre of a five-pointed star drawn
  // in one stroke is inside with WINDING and outside otherwise.
  o->region = QRegion(poly, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  return Attach(o);
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
  QPainterPath path;
  // The last two arguments are the full width and height of the corner ellipse while Qt takes
  // radii, hence the halves: 20 gives a radius of 10.
  path.addRoundedRect(QRectF(QR(x1, y1, x2, y2)), x3 / 2.0, y3 / 2.0);
  GdiObj* o = NewObj(GdiKind::Rgn);
  // The curves are flattened to a polygon and its points rounded to whole pixels, as a QRegion has
  // no finer grid.
  o->region = QRegion(path.toFillPolygon().toPolygon());
  return Attach(o);
}
// Combines a and b into this object, creating its region if it has none yet. The order of the
// operands counts for RGN_DIFF, which is a without b.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  // Both sources are copied first, so this object may itself be one of them.
  QRegion ra = RegionOf(a), rb = RegionOf(b), r;
  switch (mode) {
    case RGN_AND: r = ra & rb; break;
    case RGN_OR: r = ra | rb; break;
    case RGN_XOR: r = ra ^ rb; break;
    case RGN_DIFF: r = ra - rb; break;
    case RGN_COPY: r = ra; break;
    // An unknown mode leaves this object untouched.
    default: return ERROR;
  }
  if (!m_hObject) Attach(NewObj(GdiKind::Rgn));
  Obj(m_hObject)->region = r;
  return RegionKind(r);
}
// The second source is not used by RGN_COPY, and RegionOf turns the null into an empty region.
int CRgn::CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
// Compares the covered area and not the handles; an object without a region equals an empty one.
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
  // The right and bottom of a RECT lie just past the area, while QRect::right() is the last pixel
  // inside. They are therefore built from the size: left 10 and width 20 give right 30, not 29.
  if (r) *r = q.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return RegionKind(q);
}
BOOL CRgn::PtInRegion(int x, int y) const { return RegionOf(this).contains(QPoint(x, y)); }
// True as soon as some part of the rectangle overlaps the region; it need not lie inside it.
BOOL CRgn::RectInRegion(LPCRECT r) const { return RegionOf(this).intersects(QR(r->left, r->top, r->right, r->bottom)); }
// Replaces the area inside the existing record, so the handle stays the same for those who hold
// it. Only an object without a region gets a new one.
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) {
  if (!m_hObject) { CreateRectRgn(x1, y1, x2, y2); return; }
  Obj(m_hObject)->region = QRegion(QR(x1, y1, x2, y2).normalized());
}

