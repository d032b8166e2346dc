// Image lists: images of one size, drawn into DCs and shown by list and tree views.
#include <QPainter>

#include "platform/afx/ui/ImageList.h"
#include "platform/afx/ui/internal/ControlKit.h"
#include "platform/afx/ui/internal/GdiRecords.h"

using namespace zep::ui;

// ---------------------------------------------------------------- CImageList

namespace {
// Keeps equally sized images in a heap record that m_hImageList points to and the CImageList
// object owns. Bitmaps are read as strips and cut into tiles, with the mask colour made
// transparent on the way in, while icons are scaled to the list's size. Drawing therefore needs no
// mask, just a blend of the stored image over the destination. A list must be created before
// images are added; without a record, adding returns -1.
struct ImageListRec {
  int cx = 16, cy = 16;
  std::vector<QImage> images;
};
ImageListRec* IL(HIMAGELIST h) { return reinterpret_cast<ImageListRec*>(h); }
QImage ImageOfBitmap(CBitmap* b) {
  if (!b) return QImage();
  CSize s = b->GetBitmapDimension();
  QImage img(s.cx, s.cy, QImage::Format_RGB32);
  // At 4 bytes per pixel the rows of an RGB32 image have no padding, so the whole bitmap fits in
  // one copy.
  b->GetBitmapBits(static_cast<DWORD>(s.cx * s.cy * 4), img.bits());
  return img;
}
QImage Keyed(const QImage& src, COLORREF key) {
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked off here and in the comparison, so only the colour decides. A matching pixel
  // becomes 0, fully transparent.
  QRgb k = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == k) line[x] = 0;
  }
  return img;
}
}  // namespace

CImageList::~CImageList() { DeleteImageList(); }
HIMAGELIST CImageList::GetSafeHandle() const {
  const void* volatile self = this;
  return self ? m_hImageList : nullptr;
}
BOOL CImageList::Create(int cx, int cy, UINT, int, int) {
  // Frees the record of an earlier Create, which the new handle would otherwise leak. The new list
  // starts empty; flags, initial size and growth are not used.
  DeleteImageList();
  auto* r = new ImageListRec;
  r->cx = cx;
  r->cy = cy;
  m_hImageList = reinterpret_cast<HIMAGELIST>(r);
  return TRUE;
}
BOOL CImageList::Create(UINT id, int cx, int, COLORREF mask) {
  CBitmap b;
  if (!b.LoadBitmap(id)) return FALSE;
  CSize s = b.GetBitmapDimension();
  // The image height comes from the bitmap, the width from the caller: an 80 by 16 strip with cx
  // 16 gives five images.
  Create(cx, s.cy, ILC_MASK, 0, 0);
  Add(&b, mask);
  return TRUE;
}
BOOL CImageList::DeleteImageList() {
  delete IL(m_hImageList);
  // Clearing the handle lets the destructor or another Create call this again without deleting the
  // record twice.
  m_hImageList = nullptr;
  return TRUE;
}
int CImageList::Add(CBitmap* img, CBitmap*) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return -1;
  QImage strip = ImageOfBitmap(img);
  int first = static_cast<int>(r->images.size());
  // A remainder narrower than cx is dropped: a strip 70 wide with cx 16 gives images at 0, 16, 32
  // and 48, and the last 6 columns are left out. The mask bitmap is not used in this overload, so
  // the tiles stay opaque.
  for (int x = 0; x + r->cx <= strip.width(); x += r->cx) r->images.push_back(strip.copy(x, 0, r->cx, r->cy));
  return first;
}
int CImageList::Add(CBitmap* img, COLORREF mask) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return -1;
  QImage strip = Keyed(ImageOfBitmap(img), mask);
  int first = static_cast<int>(r->images.size());
  for (int x = 0; x + r->cx <= strip.width(); x += r->cx) r->images.push_back(strip.copy(x, 0, r->cx, r->cy));
  return first;
}
int CImageList::Add(HICON h) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return -1;
  // The icon is stretched to the list's size without keeping its proportions, so an image drawn
  // later needs no scaling.
  r->images.push_back(IconImage(h).scaled(r->cx, r->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  return static_cast<int>(r->images.size()) - 1;
}
int CImageList::Replace(int n, HICON h) {
  ImageListRec* r = IL(m_hImageList);
  if (!r || !h) return -1;
  if (n == -1) return Add(h);
  if (n < 0 || n >= static_cast<int>(r->images.size())) return -1;
  r->images[static_cast<size_t>(n)] = IconImage(h).scaled(r->cx, r->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return n;
}
BOOL CImageList::Remove(int n) {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return FALSE;
  if (n == -1) { r->images.clear(); return TRUE; }
  if (n < 0 || n >= static_cast<int>(r->images.size())) return FALSE;
  // Later images move down by one, so indices kept elsewhere for them must be adjusted.
  r->images.erase(r->images.begin() + n);
  return TRUE;
}
int CImageList::GetImageCount() const { ImageListRec* r = IL(m_hImageList); return r ? static_cast<int>(r->images.size()) : 0; }
BOOL CImageList::GetImageSize(int* cx, int* cy) const {
  ImageListRec* r = IL(m_hImageList);
  if (!r) return FALSE;
  if (cx) *cx = r->cx;
  if (cy) *cy = r->cy;
  return TRUE;
}
namespace zep::ui {
QImage ImageListImage(HIMAGELIST h, int n) {
  ImageListRec* r = IL(h);
  // A null list or an index out of range gives a null image, which ExtractIcon turns into a null
  // handle.
  return r && n >= 0 && n < static_cast<int>(r->images.size()) ? r->images[static_cast<size_t>(n)] : QImage();
}
}  // namespace zep::ui
HICON CImageList::ExtractIcon(int n) { return CreateIconFromImage(ImageListImage(m_hImageList, n)); }

BOOL CImageList::Draw(CDC* pDC, int n, POINT pt, UINT) {
  ImageListRec* r = IL(m_hImageList);
  if (!r || n < 0 || n >= static_cast<int>(r->images.size()) || !pDC) return FALSE;
  DcRec* d = Dc(pDC->GetSafeHdc());
  if (!d || !P(d)) return FALSE;
  // Transparent pixels keep the destination; the image is drawn as it is kept, not copied first.
  d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // QPainter applies its own transform to pt; the style argument has no effect on the drawing.
  d->painter->drawImage(QPointF(pt.x, pt.y), r->images[static_cast<size_t>(n)]);
  return TRUE;
}
