// Standard icons, drawn by the layer.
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
#include <cstdio>
#include <vector>
#include <map>
#include <memory>
#include <mutex>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Drawing.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

// ---------------------------------------------------------------- icons

namespace {
// Makes icons from embedded resources, from .ico files on disk or by drawing, and hands out the
// address of an IconRec as the HICON. Resource and standard icons are cached in maps under
// g_iconLock and shared for the life of the process. Icons made by CreateIconFromImage are marked
// owned and belong to the caller, who frees them with DestroyIcon. Size and image queries cast the
// handle straight back to the record, so it must be one of these handles or null.
struct IconRec {
  QImage image;
  bool owned = false;  // made from an image: DestroyIcon frees it
};
QImage DrawStandardIcon(int kind) {
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined pixels, so the area around the shape has to be cleared first.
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
    // Any other id gets a plain disc without a mark.
    default: mark = ""; p.setBrush(QColor(90, 120, 160)); break;
  }
  p.setPen(QPen(QColor(20, 40, 100), 1));
  p.drawEllipse(1, 1, 30, 30);
  p.setPen(Qt::white);
  p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, mark);
  return img;
}
}  // namespace

namespace {
std::mutex g_iconLock;

// The icon of an embedded .ico file, made once.
HICON IconOfFile(const unsigned char* data, size_t size) {
  static std::map<const unsigned char*, std::unique_ptr<IconRec>> resources;
  std::lock_guard<std::mutex> g(g_iconLock);
  // The key is the address of the bytes, not their content, so the data must stay in place. A
  // failed decode leaves an empty entry, and the next call tries again.
  auto& rec = resources[data];
  if (!rec) {
    QImage image = QImage::fromData(data, static_cast<int>(size));
    if (image.isNull()) return nullptr;
    rec = std::make_unique<IconRec>();
    rec->image = image.convertToFormat(QImage::Format_ARGB32);
  }
  return reinterpret_cast<HICON>(rec.get());
}
}  // namespace

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  EnsureApp();
  // An ICON resource of the modules first; the standard icons are drawn.
  const unsigned char* data = nullptr;
  size_t size = 0;
  // This return comes before g_iconLock is taken below; IconOfFile locks the same mutex, which is
  // not recursive.
  if (IS_INTRESOURCE(name) && AfxFindIcon(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)), &data, &size))
    return IconOfFile(data, size);
  // Shared for the process, as standard icons are (DestroyIcon leaves them).
  static std::map<uintptr_t, std::unique_ptr<IconRec>> icons;
  std::lock_guard<std::mutex> g(g_iconLock);
  // A name given as a string shares the entry of id 32512.
  uintptr_t key = IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 32512;
  auto& rec = icons[key];
  if (!rec) {
    rec = std::make_unique<IconRec>();
    rec->image = DrawStandardIcon(static_cast<int>(key));
  }
  return reinterpret_cast<HICON>(rec.get());
}

UINT ExtractIconEx(LPCSTR file, int index, HICON* large, HICON* small, UINT count) {
  EnsureApp();
  const unsigned char* data = nullptr;
  size_t size = 0;
  const int icons = AfxFindModuleIcon(file, -1, &data, &size);
  // Index -1 without output arrays only asks how many icons there are.
  if (index == -1 && !large && !small) return static_cast<UINT>(icons);
  UINT made = 0;
  // Stops at the end of the module's icons: with 3 icons, index 1 and count 5, it fills two slots
  // and returns 2.
  for (UINT i = 0; i < count && index >= 0 && index + static_cast<int>(i) < icons; ++i) {
    if (!AfxFindModuleIcon(file, index + static_cast<int>(i), &data, &size)) break;
    HICON icon = IconOfFile(data, size);
    if (!icon) break;
    if (large) large[i] = icon;
    // Both arrays get the same shared handle; no separate small image is made.
    if (small) small[i] = icon;
    ++made;
  }
  return made;
}

HICON LoadIconFromFile(LPCSTR file, int index) {
  EnsureApp();
  if (!file || index < 0) return nullptr;
  std::FILE* f = std::fopen(file, "rb");
  if (!f) return nullptr;
  std::vector<unsigned char> data;
  unsigned char chunk[65536];
  // Reading stops at 64 MiB. An entry whose image lies beyond what was read is refused by the
  // range check further down.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && data.size() < (64u << 20);)
    data.insert(data.end(), chunk, chunk + n);
  std::fclose(f);
  // Little-endian reads without a bounds check of their own; the tests below must establish the
  // size before each use.
  auto word = [&](size_t at) { return static_cast<unsigned>(data[at] | data[at + 1] << 8); };
  auto dword = [&](size_t at) { return static_cast<size_t>(word(at) | word(at + 2) << 16); };
  // ICONDIR: reserved, type 1, count; then 16-byte entries naming each image's bytes.
  if (data.size() < 6 || word(0) != 0 || word(2) != 1 || static_cast<unsigned>(index) >= word(4)) return nullptr;
  // Index 2 has its entry at byte 6 + 32 = 38, so the file must hold at least 54 bytes.
  const size_t entry = 6 + 16 * static_cast<size_t>(index);
  if (entry + 16 > data.size()) return nullptr;
  const size_t bytes = dword(entry + 8), offset = dword(entry + 12);
  // The offset is tested first, so the unsigned subtraction cannot wrap; adding offset and bytes
  // instead could overflow.
  if (offset > data.size() || bytes > data.size() - offset || bytes == 0) return nullptr;
  // The one image as an icon file of its own, for the image reader.
  std::vector<unsigned char> one(data.begin(), data.begin() + 6);
  one[4] = 1, one[5] = 0;
  one.insert(one.end(), data.begin() + static_cast<long>(entry), data.begin() + static_cast<long>(entry) + 12);
  // The first 12 bytes of the entry are kept and its last 4, the image offset, are rewritten: 6
  // header bytes plus one 16-byte entry put the image at 22.
  for (unsigned v : {22u, 0u, 0u, 0u}) one.push_back(static_cast<unsigned char>(v));
  one.insert(one.end(), data.begin() + static_cast<long>(offset), data.begin() + static_cast<long>(offset + bytes));
  const QImage image = QImage::fromData(one.data(), static_cast<int>(one.size()), "ICO");
  return zep::ui::CreateIconFromImage(image);
}

BOOL DestroyIcon(HICON hIcon) {
  auto* r = reinterpret_cast<IconRec*>(hIcon);
  // Shared icons are left alone because the cache maps own them and other callers hold the same
  // handle.
  if (r && r->owned) delete r;
  return TRUE;
}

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
// Gives each caller a new record to free with DestroyIcon; a null image gives a null handle.
HICON CreateIconFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto* r = new IconRec;
  r->image = image.convertToFormat(QImage::Format_ARGB32);
  r->owned = true;
  return reinterpret_cast<HICON>(r);
}
QImage IconImage(HICON h) {
  auto* r = reinterpret_cast<IconRec*>(h);
  return r ? r->image : QImage();
}
}  // namespace zep::ui

