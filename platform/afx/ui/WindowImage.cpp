/*
 * Turns windows into plain 32-bit pixel buffers: the grab functions find a widget by caption or
 * handle, and FromWidget renders it and copies its rows into a tightly packed vector. The result
 * can be cropped, or written as PNG through a QImage that borrows the vector's memory. A missing
 * or hidden window yields an image without pixels, which IsNull reports. The free functions call
 * EnsureApp first, since widgets and the platform name need a QApplication.
 */
#include "platform/afx/ui/WindowImage.h"

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/afx/ui/internal/WndRecord.h"  // EnsureApp
#include "platform/win32/CodePage.h"

namespace {

CWindowImage FromWidget(QWidget* w) {
  CWindowImage out;
  if (!w) return out;
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return out;
  out.width = image.width();
  out.height = image.height();
  // The widget's width is in logical units and the image's in device pixels: 200 units grabbed as
  // 400 pixels give 2.0.
  out.scale = image.width() / double(std::max(1, w->width()));
  out.pixels.resize(size_t(out.width) * size_t(out.height));
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    std::copy(row, row + out.width, out.pixels.begin() + std::ptrdiff_t(y) * out.width);
  }
  return out;
}

}  // namespace

BOOL CWindowImage::SavePng(const std::string& path) const {
  if (IsNull()) return FALSE;
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_ARGB32);
  return image.save(QString::fromStdString(path), "PNG") ? TRUE : FALSE;
}

CWindowImage CWindowImage::Copy(int x, int y, int w, int h) const {
  CWindowImage out;
  x = std::max(0, x);
  y = std::max(0, y);
  // On a 100-wide image x = 90 and w = 30 leave 10 columns; x = 100 leaves none and returns the
  // null image.
  w = std::min(w, width - x);
  h = std::min(h, height - y);
  if (w <= 0 || h <= 0) return out;
  out.width = w;
  out.height = h;
  out.scale = scale;
  out.pixels.resize(size_t(w) * size_t(h));
  for (int row = 0; row < h; ++row) {
    const auto from = pixels.begin() + std::ptrdiff_t(y + row) * width + x;
    std::copy(from, from + w, out.pixels.begin() + std::ptrdiff_t(row) * w);
  }
  return out;
}

CWindowImage CWindowImage::FromRgb32(const void* data, int width, int height) {
  CWindowImage out;
  if (!data || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  const auto* in = static_cast<const uint32_t*>(data);
  out.pixels.assign(in, in + size_t(width) * size_t(height));
  // Without an alpha byte the saved PNG would be transparent: 0x00102030 becomes 0xFF102030.
  for (uint32_t& p : out.pixels) p |= 0xFF000000u;
  return out;
}

CWindowImage AfxGrabShownTopLevel(LPCTSTR title) {
  zep::ui::EnsureApp();
  const QString want = QString::fromUtf8(zep::AnsiToUtf8(title ? title : "").c_str());
  // The loop does not stop at a match, so among visible windows with the same caption the last one
  // listed wins.
  QWidget* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == want) shown = w;
  return FromWidget(shown);
}

CWindowImage AfxGrabWindow(HWND window) {
  zep::ui::EnsureApp();
  zep::ui::WndRecord* rec = zep::ui::Find(window);
  if (!rec) return {};
  QWidget* w = rec->outer ? rec->outer.data() : rec->widget.data();
  return w && w->isVisible() ? FromWidget(w) : CWindowImage{};
}

void AfxProcessEvents(int ms) {
  zep::ui::EnsureApp();
  QApplication::processEvents(QEventLoop::AllEvents, ms);
}

std::string AfxPlatformName() {
  zep::ui::EnsureApp();
  return QGuiApplication::platformName().toStdString();
}
