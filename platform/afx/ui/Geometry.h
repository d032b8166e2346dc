// Point, size and rectangle value classes over the fixed-width POINT, SIZE and RECT records.
#pragma once

#include "platform/win32/Types.h"

// Adds no data to SIZE, so either type can stand where the other is expected. CPoint and CRect
// keep the same rule, and casts further down rely on it.
class CSize : public SIZE {
 public:
  CSize() : SIZE{0, 0} {}
  CSize(int x, int y) : SIZE{x, y} {}
  CSize(SIZE s) : SIZE(s) {}
  bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const CSize& o) const { return !(*this == o); }
  CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
  CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
  CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
 public:
  CPoint() : POINT{0, 0} {}
  CPoint(int x0, int y0) : POINT{x0, y0} {}
  CPoint(POINT p) : POINT(p) {}
  // Implicit, so a size can be used as a point measured from the origin: cx becomes x and cy
  // becomes y.
  CPoint(SIZE s) : POINT{s.cx, s.cy} {}
  // Packed lParam form: signed 16-bit x in the low word, y in the high word.
  explicit CPoint(LPARAM lp) : POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)} {}
  void Offset(int dx, int dy) { x += dx; y += dy; }
  void Offset(POINT p) { Offset(p.x, p.y); }
  void SetPoint(int x0, int y0) { x = x0; y = y0; }
  bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CPoint& o) const { return !(*this == o); }
  CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
  CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
  CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
  // The difference of two points is a size, while a point less a size is a point: (10, 8) - (4, 3)
  // is CSize(6, 5).
  CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
  CPoint operator-() const { return CPoint(-x, -y); }
  CPoint& operator+=(SIZE s) { x += s.cx; y += s.cy; return *this; }
  CPoint& operator-=(SIZE s) { x -= s.cx; y -= s.cy; return *this; }
  CPoint& operator+=(POINT p) { x += p.x; y += p.y; return *this; }
  CPoint& operator-=(POINT p) { x -= p.x; y -= p.y; return *this; }
};

class CRect : public RECT {
 public:
  CRect() : RECT{0, 0, 0, 0} {}
  CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
  CRect(const RECT& r) : RECT(r) {}
  // Reads through the pointer at once, so it must not be null.
  CRect(LPCRECT r) : RECT(*r) {}
  // The second argument is an extent here and a corner in the next constructor: from (10, 20), a
  // SIZE of 30 by 40 ends at (40, 60), a POINT of (30, 40) ends there.
  CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
  CRect(POINT tl, POINT br) : RECT{tl.x, tl.y, br.x, br.y} {}

  // Negative while left and right are swapped; NormalizeRect puts them in order.
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  CSize Size() const { return CSize(Width(), Height()); }
  // A live view of left and top, which works because they are adjacent in RECT and laid out like a
  // POINT. Writing through it moves this corner only and so changes the size. The const form
  // returns a copy.
  CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(&left); }
  CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
  CPoint TopLeft() const { return CPoint(left, top); }
  CPoint BottomRight() const { return CPoint(right, bottom); }
  // Division drops the fraction towards zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
  CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
  operator LPRECT() { return this; }
  operator LPCRECT() const { return this; }

  // Swapped edges count as empty too. {5, 5, 5, 5} is empty but not null, since IsRectNull wants
  // four zeros.
  bool IsRectEmpty() const { return left >= right || top >= bottom; }
  bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  // The right and bottom edges are outside: {0, 0, 10, 10} holds (9, 9) but not (10, 10).
  // Rectangles that share an edge therefore never both claim a point.
  bool PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void SetRect(int l, int t, int r, int b) { left = l; top = t; right = r; bottom = b; }
  void SetRectEmpty() { SetRect(0, 0, 0, 0); }
  void CopyRect(LPCRECT r) { *static_cast<RECT*>(this) = *r; }
  bool EqualRect(LPCRECT r) const {
    return left == r->left && top == r->top && right == r->right && bottom == r->bottom;
  }
  void OffsetRect(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
  void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
  void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
  // Each side moves, so the width grows by twice dx: {10, 10, 20, 20} by 2 and 3 becomes {8, 7,
  // 22, 23}.
  void InflateRect(int dx, int dy) { left -= dx; right += dx; top -= dy; bottom += dy; }
  void InflateRect(int l, int t, int r, int b) { left -= l; top -= t; right += r; bottom += b; }
  // Nothing stops the edges from crossing: {0, 0, 4, 4} deflated by 3 is {3, 3, 1, 1}, which
  // IsRectEmpty reports as empty.
  void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
  void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
  void NormalizeRect() {
    if (left > right) { LONG t = left; left = right; right = t; }
    if (top > bottom) { LONG t = top; top = bottom; bottom = t; }
  }
  // right has to move first, while left still holds the old position. From 10..30, moving to 15
  // gives right 35, then left 15, and the width stays 20.
  void MoveToX(int x) { right += x - left; left = x; }
  void MoveToY(int y) { bottom += y - top; top = y; }
  void MoveToXY(int x, int y) { MoveToX(x); MoveToY(y); }
  // Windows rules: an empty result is all zero and the call answers FALSE.
  BOOL IntersectRect(LPCRECT a, LPCRECT b) {
    // Built in a local so that a or b may be this very rectangle.
    CRect r(a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
            a->right < b->right ? a->right : b->right, a->bottom < b->bottom ? a->bottom : b->bottom);
    // Rectangles that only touch do not intersect: 0..10 and 10..20 leave left and right both 10.
    if (r.IsRectEmpty()) { SetRectEmpty(); return FALSE; }
    *this = r;
    return TRUE;
  }
  BOOL UnionRect(LPCRECT a, LPCRECT b) {
    CRect ra(a), rb(b);
    // An empty rectangle adds nothing to a union, wherever it lies. With both empty, this one
    // takes b's coordinates as they are and the answer is FALSE.
    if (ra.IsRectEmpty()) { *this = rb; return !rb.IsRectEmpty(); }
    if (rb.IsRectEmpty()) { *this = ra; return TRUE; }
    // The smallest rectangle around both, including any gap between them: 0..10 and 20..30 give
    // 0..30.
    SetRect(ra.left < rb.left ? ra.left : rb.left, ra.top < rb.top ? ra.top : rb.top,
            ra.right > rb.right ? ra.right : rb.right, ra.bottom > rb.bottom ? ra.bottom : rb.bottom);
    return TRUE;
  }
  bool operator==(const RECT& r) const { return EqualRect(&r); }
  bool operator!=(const RECT& r) const { return !EqualRect(&r); }
  // Two rectangles of this class compare without a conversion either way, so that C++20's
  // reversed candidates do not compete with these.
  bool operator==(const CRect& r) const { return EqualRect(&r); }
  bool operator!=(const CRect& r) const { return !EqualRect(&r); }
  CRect operator+(POINT p) const { CRect r(*this); r.OffsetRect(p); return r; }
  CRect operator-(POINT p) const { CRect r(*this); r.OffsetRect(-p.x, -p.y); return r; }
  CRect& operator+=(POINT p) { OffsetRect(p); return *this; }
  CRect& operator-=(POINT p) { OffsetRect(-p.x, -p.y); return *this; }
  // The BOOL is dropped; without an overlap the result is all zero, so test it with IsRectEmpty.
  CRect operator&(const RECT& o) const { CRect r; r.IntersectRect(this, &o); return r; }
  CRect operator|(const RECT& o) const { CRect r; r.UnionRect(this, &o); return r; }
};

inline BOOL SetRect(LPRECT r, int l, int t, int rr, int b) { *r = RECT{l, t, rr, b}; return TRUE; }
inline BOOL PtInRect(const RECT* r, POINT p) { return CRect(r).PtInRect(p); }
inline BOOL IsRectEmpty(const RECT* r) { return CRect(r).IsRectEmpty(); }
// The cast works on the caller's record in place, and holds only while CRect has no data or
// virtual methods of its own.
inline BOOL OffsetRect(LPRECT r, int dx, int dy) { static_cast<CRect*>(r)->OffsetRect(dx, dy); return TRUE; }
inline BOOL InflateRect(LPRECT r, int dx, int dy) { static_cast<CRect*>(r)->InflateRect(dx, dy); return TRUE; }
// d may be the same record as a or b, as the method writes it only after reading both.
inline BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) { return static_cast<CRect*>(d)->IntersectRect(a, b); }
inline BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) { return static_cast<CRect*>(d)->UnionRect(a, b); }
inline BOOL EqualRect(const RECT* a, const RECT* b) { return CRect(a).EqualRect(b); }
inline BOOL CopyRect(LPRECT d, const RECT* s) { *d = *s; return TRUE; }
inline BOOL SetRectEmpty(LPRECT r) { *r = RECT{0, 0, 0, 0}; return TRUE; }
