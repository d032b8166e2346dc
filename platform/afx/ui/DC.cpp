// CDC: DC objects, saving and restoring, selection, colours and modes, mapping.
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

// ================================================================ CDC

IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CClientDC)


CDC::~CDC() {
  // Only the CDC recorded as owner may end the DC. FromHandle does not make its wrapper an owner,
  // so destroying that wrapper leaves the DC alone. Memory and printer DCs are deleted here; for
  // other types only the owner link is cleared, so that the record does not keep a pointer to a
  // dead object.
  if (m_hDC) {
    DcRec* d = Dc(m_hDC);
    if (d->owner == this) {
      d->owner = nullptr;
      if (d->type == DcType::Memory || d->type == DcType::Printer) ::DeleteDC(m_hDC);
    }
  }
}

HDC CDC::GetSafeHdc() const {
  // The compiler may assume that this is non-null and drop the test; reading it through a volatile
  // copy keeps the test in place.
  const void* volatile self = this;
  return self ? m_hDC : nullptr;
}

CDC* CDC::FromHandle(HDC h) {
  DcRec* d = Dc(h);
  if (!d) return nullptr;
  // The owning object comes first, so the caller gets back the very CDC, derived class included,
  // that holds the DC. Otherwise one wrapper is made on first use and kept in the DC's record:
  // repeated calls return the same pointer, which must not be used after the record is gone.
  if (d->owner) return d->owner;
  if (!d->temp) {
    d->temp = std::make_unique<CDC>();
    d->temp->m_hDC = d->temp->m_hAttribDC = h;
  }
  return d->temp.get();
}

BOOL CDC::Attach(HDC h) {
  if (!h) return FALSE;
  m_hDC = m_hAttribDC = h;
  // A memory or printer DC nobody holds (one handed out by the print dialog) is this object's
  // to delete, as the destructor does for the DCs it owns.
  if (DcRec* d = Dc(h); d && !d->owner && (d->type == DcType::Memory || d->type == DcType::Printer))
    d->owner = this;
  return TRUE;
}
HDC CDC::Detach() {
  HDC h = m_hDC;
  // Ownership ends here without deleting anything; from now on the caller has to delete a memory
  // or printer DC.
  if (DcRec* d = Dc(h); d && d->owner == this) d->owner = nullptr;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}
BOOL CDC::CreateCompatibleDC(CDC* pDC) {
  m_hDC = m_hAttribDC = ::CreateCompatibleDC(pDC ? pDC->m_hAttribDC : nullptr);
  // Recording the owner is what makes the destructor delete this DC and FromHandle return this
  // object.
  Dc(m_hDC)->owner = this;
  return TRUE;
}
BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  // Detaching first clears the handle and the owner link, so the destructor cannot delete the same
  // DC a second time.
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

int CDC::SaveDC() {
  DC_OR(0);
  d->saved.push_back(d->s);
  // The new depth, counted from 1, is the number RestoreDC takes to return to this state.
  return static_cast<int>(d->saved.size());
}
BOOL CDC::RestoreDC(int n) {
  DC_OR(FALSE);
  // A negative n counts back from the newest state, a positive one is a level from SaveDC. With
  // three states saved, -1 gives index 2 and 1 gives index 0; n = 0 gives -1 and fails.
  int idx = n < 0 ? static_cast<int>(d->saved.size()) + n : n - 1;
  if (idx < 0 || idx >= static_cast<int>(d->saved.size())) return FALSE;
  HGDIOBJ bmp = d->s.bitmap;
  d->s = d->saved[static_cast<size_t>(idx)];
  // The restored state is dropped together with all those saved after it, so a level can be
  // restored only once.
  d->saved.resize(static_cast<size_t>(idx));
  // Copying the state brings back the bitmap handle only. The links outside it must follow: the
  // old bitmap is released from this DC, the restored one is tied to it, and painting starts again
  // on its image, or on the default bitmap if there is none.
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
      // Millimetres are pixels * 25.4 / dpi, in integers, with half the divisor added. At 600 dpi,
      // 7015 pixels give 1784810 / 6000 = 297; without the added half it would be 296.
      case VERTSIZE: return (d->pageSize.height() * 254 + d->dpi * 5) / (d->dpi * 10);
      case BITSPIXEL: return 24;
      case PLANES: return 1;
      default: return 0;
    }
  }
  switch (i) {
    case LOGPIXELSX: case LOGPIXELSY: return d->dpi;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // Millimetres at 96 pixels per inch, cut to a whole number: 1920 * 254 / 960 = 508.
    case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    default: return 0;
  }
}

// The downcast is unchecked. It relies on selection handing back the replaced object, which is of
// the same kind as the new one.
template <class T> static T* SelectTyped(CDC* dc, T* obj) {
  HGDIOBJ old = ::SelectObject(dc->m_hDC, obj ? obj->m_hObject : nullptr);
  return static_cast<T*>(CGdiObject::FromHandle(old));
}
CPen* CDC::SelectObject(CPen* p) { return SelectTyped(this, p); }
CBrush* CDC::SelectObject(CBrush* p) { return SelectTyped(this, p); }
CFont* CDC::SelectObject(CFont* p) { return SelectTyped(this, p); }
CBitmap* CDC::SelectObject(CBitmap* p) { return SelectTyped(this, p); }
// A region becomes the clipping region, so the int is the result of SelectClipRgn and not a
// previous object.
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
int CDC::SetStretchBltMode(int m) { DC_OR(0); int o = d->s.stretchMode; d->s.stretchMode = m; return o; }
int CDC::GetStretchBltMode() const { DC_OR(0); return d->s.stretchMode; }
UINT CDC::SetTextAlign(UINT f) { DC_OR(0); UINT o = d->s.align; d->s.align = f; return o; }
UINT CDC::GetTextAlign() const { DC_OR(0); return d->s.align; }

int CDC::SetMapMode(int m) {
  DC_OR(0);
  int o = d->s.mapMode;
  d->s.mapMode = m;
  // Fixed modes: logical units of 0.1 mm, 0.01 mm, 0.01 in, 0.001 in, 1/1440 in; y grows up.
  int dpi = GetDeviceCaps(LOGPIXELSX);
  switch (m) {
    // Each fixed mode sets one inch of logical units against dpi pixels. At 96 dpi, 254 units of
    // 0.1 mm cover 96 pixels, and the negative height turns y upwards.
    case MM_LOMETRIC: d->s.winExt = QSize(254, 254); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_HIMETRIC: d->s.winExt = QSize(2540, 2540); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_LOENGLISH: d->s.winExt = QSize(100, 100); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_HIENGLISH: d->s.winExt = QSize(1000, 1000); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_TWIPS: d->s.winExt = QSize(1440, 1440); d->s.vpExt = QSize(dpi, -dpi); break;
    case MM_TEXT: d->s.winExt = d->s.vpExt = QSize(1, 1); break;
    // MM_ISOTROPIC and MM_ANISOTROPIC start from the extents of the previous mode until the caller
    // sets new ones.
    default: break;
  }
  d->dirty = true;
  return o;
}
int CDC::GetMapMode() const { DC_OR(0); return d->s.mapMode; }

CPoint CDC::SetWindowOrg(int x, int y) {
  DC_OR(CPoint());
  CPoint o(d->s.winOrg.x(), d->s.winOrg.y());
  // The window origin is the logical point that falls on the viewport origin: with window (100,
  // 50) and viewport (10, 10), logical (100, 50) lands on device (10, 10).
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
  // The other modes own their extents, so there the call changes nothing and just reports the
  // current ones. In MM_ISOTROPIC set the window extent before the viewport extent, which is
  // fitted to it only in SetViewportExt.
  if (d->s.mapMode == MM_ISOTROPIC || d->s.mapMode == MM_ANISOTROPIC) {
    // Zero becomes 1 because the extent is used as a divisor.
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
    if (d->s.mapMode == MM_ISOTROPIC) {
      // Same scale on both axes: the smaller one wins, signs kept.
      double sx = static_cast<double>(cx) / d->s.winExt.width();
      double sy = static_cast<double>(cy) / d->s.winExt.height();
      // With a window of 100 x 100, a request for 200 x -100 gives scales 2 and -1; the smaller
      // size, 1, makes the viewport 100 x -100.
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
    // Rounding loses detail: in MM_LOMETRIC at 96 dpi one unit is 0.38 pixel and becomes 0, so
    // DPtoLP need not return the starting point.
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
void CDC::LPtoDP(LPSIZE s) const {
  DC_OR();
  QTransform t = Mapping(d);
  s->cx = static_cast<LONG>(std::lround(s->cx * t.m11()));
  // A size takes the scale but no origin. The y scale is negative in the modes where y grows up,
  // and fabs keeps a height of 254 units at 96 pixels instead of -96.
  s->cy = static_cast<LONG>(std::lround(s->cy * std::fabs(t.m22())));
}
void CDC::DPtoLP(LPSIZE s) const {
  DC_OR();
  QTransform t = Mapping(d);
  s->cx = static_cast<LONG>(std::lround(s->cx / t.m11()));
  s->cy = static_cast<LONG>(std::lround(s->cy / std::fabs(t.m22())));
}

// Clipping regions are kept in device coordinates.
