// Private to the window layer's drawing: the records behind GDI object and DC handles, and the
// helpers the DC code shares.
#pragma once

#include <unordered_map>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegion>
#include <QTransform>

#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/Internal.h"

namespace zep::ui {

// ---------------------------------------------------------------- objects

enum class GdiKind { Pen, Brush, Font, Bitmap, Rgn, Icon, Palette };

// A symbol font's glyph of each byte, shaped once: a score draws thousands of single glyphs a
// frame, and shaping each again is most of their cost.
struct SymbolGlyphs {
  QRawFont raw;
  QGlyphRun runs[256];
  int advance[256] = {};
  bool made[256] = {};
};

// A short text laid out once in a font: its glyph runs with the baseline at `ascent`.
struct ShapedText {
  QList<QGlyphRun> runs;
  qreal ascent = 0;
  QRectF ink;  // the glyphs' outlines, in the frame of the runs
};

struct GdiObj {
  GdiKind kind;
  bool stock = false;
  CGdiObject* owner = nullptr;              // the object that created it
  std::unique_ptr<CGdiObject> temp;         // stand-in for FromHandle
  int style = 0;
  int width = 0;
  COLORREF color = 0;
  int hatch = 0;
  LOGFONT lf{};
  QFont font;
  QImage image;
  bool mono = false;                        // a one-bit bitmap: read as black and white
  QRegion region;
  std::vector<QRgb> colors;                 // palettes
  struct DcRec* selectedIn = nullptr;       // a bitmap is selected into at most one DC
  std::unique_ptr<QFontMetrics> metrics;   // fonts: made on first use
  std::unique_ptr<SymbolGlyphs> symbols;   // symbol fonts: made on first single-byte output
  std::unordered_map<QString, int> advances;  // fonts: widths of short texts already measured
  std::unordered_map<QString, ShapedText> shaped;  // fonts: short texts already laid out for drawing
};


// A brush filled from its image, repeated from the device's origin.
inline constexpr int kBrushPattern = 3;

inline GdiObj* Obj(HGDIOBJ h) { return static_cast<GdiObj*>(h); }
GdiObj* NewObj(GdiKind k);
GdiObj* StockObj(int i);
// The one-pixel bitmap a memory DC holds until another is selected: selecting it back lets the
// other go (it is in every such DC at once and is never deleted).
GdiObj* DefaultBitmapObj();
COLORREF FromQColor(QRgb c);
QFont MakeFont(const LOGFONT& lf);
// A font's average character width as the system gives it: the widths of the lowercase letters
// and the space, each weighted by how often it comes in English text, rounded.
int AverageCharWidth(const QFont& font);
QRegion RegionOf(const CRgn* r);
int RegionKind(const QRegion& r);
inline QRect QR(int x1, int y1, int x2, int y2) { return QRect(x1, y1, x2 - x1, y2 - y1); }

// ---------------------------------------------------------------- device contexts

enum class DcType { Window, Paint, Memory, Printer };

struct DcState {
  HGDIOBJ pen, brush, font, bitmap;
  COLORREF text, bk;
  int bkMode, rop, mapMode, stretchMode;
  UINT align;
  QPoint winOrg, vpOrg;
  QSize winExt, vpExt;
  QPoint cur;
  bool hasClip;
  QRegion clip;
};

struct DcRec {
  DcType type = DcType::Memory;
  HWND hwnd = nullptr;
  QPainter* painter = nullptr;
  bool ownsPainter = false;
  QImage* image = nullptr;     // the surface, when it is an image
  DcState s{};
  std::vector<DcState> saved;
  std::unique_ptr<CDC> temp;
  CDC* owner = nullptr;
  QRegion baseClip;            // paint DCs: the region being painted
  bool hasBaseClip = false;
  bool dirty = true;
  std::unique_ptr<QPdfWriter> pdf;
  std::string pdfPath;         // printers: the file the pages go to (none: a queue's job)
  std::string queue;           // printers: the print server's queue the pages go to
  std::string spoolPath;       // printers: the spool file of the document being printed
  std::string docName;
  int copies = 1;              // printers: copies a queue's job asks for
  std::string printError;      // why the last StartDoc or EndDoc failed
  int dpi = 96;
  QSize pageSize;
  int pages = 0;
  HBITMAP previewPage = nullptr;  // preview DCs: the bitmap each page is drawn into
  bool inDoc = false;
  QImage defaultBitmap;
  bool holdsClientRef = false;
  // Between BeginPath and EndPath lines and curves go into the path, in logical units, instead
  // of being drawn; EndPath keeps it for one fill or stroke.
  bool pathOpen = false;
  bool hasPath = false;
  QPainterPath path;
};


inline DcRec* Dc(HDC h) { return reinterpret_cast<DcRec*>(h); }
inline HDC ToHdc(DcRec* d) { return reinterpret_cast<HDC>(d); }

void InitState(DcRec* d);
QTransform Mapping(const DcRec* d);
// Makes the painter show the DC's mapping and clipping; null when the DC has none.
QPainter* P(DcRec* d);
QPainter::CompositionMode ModeOfRop2(int rop);
// The colour a pen or brush draws with under the DC's mix mode.
QColor RopColor(const DcRec* d, COLORREF c);
QPen MakePen(DcRec* d);
QBrush MakeBrushOf(const DcRec* d, HGDIOBJ h);
// The painter set up for a drawing call; false when nothing is to be drawn.
bool Prepare(DcRec* d);
QImage* SurfaceOf(DcRec* d);
void EndPainter(DcRec* d);
void BeginOn(DcRec* d, QPaintDevice* dev);
UINT TextCodePage(DcRec* d);
QString Text(DcRec* d, const char* s, int n);
QFont CurrentFont(DcRec* d);
const QFontMetrics& CurrentMetrics(DcRec* d);

}  // namespace zep::ui

// The DC record of a CDC member function, or return ret when it has none.
#define DC_OR(ret) DcRec* d = Dc(m_hDC); if (!d) return ret
