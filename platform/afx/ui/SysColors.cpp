// System colours, metrics and parameters.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScreen>
#include <QStyle>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/win32/CodePage.h"

using namespace zep::ui;

// A fixed light palette indexed by the COLOR_ constants, so the desktop's theme has no effect. An
// index outside 0 to 30 gives 0, which can't be told from black.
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

// Each brush is made at first use and kept for the life of the process, so an index gives the same
// handle every time and callers don't own it. The lock keeps two threads from making the same
// brush twice. An index out of range gives null.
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
  // The style and screen queries below need the Qt application object.
  EnsureApp();
  // Without a primary screen, sizes are answered as for a 1024 x 768 one.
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
    // A metric not listed gives 0, the same as a real zero.
    default: return 0;
  }
}

// Answers two queries; another action or a null buffer returns FALSE and writes nothing.
BOOL SystemParametersInfo(UINT action, UINT, PVOID pv, UINT) {
  if (action == SPI_GETWORKAREA && pv) {
    EnsureApp();
    // A RECT's right and bottom lie just past the area, while QRect::right() is left + width - 1.
    // Adding the size gives 1920 for a screen 1920 wide at 0, not 1919.
    QRect a = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    *static_cast<RECT*>(pv) = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    return TRUE;
  }
  if (action == SPI_GETNONCLIENTMETRICS && pv) {
    EnsureApp();
    auto* m = static_cast<NONCLIENTMETRICS*>(pv);
    // The caller's size is saved across the clearing. The whole structure is cleared whatever
    // cbSize says, so the buffer must be a full NONCLIENTMETRICS.
    const UINT size = m->cbSize;
    std::memset(m, 0, sizeof *m);
    m->cbSize = size;
    m->iBorderWidth = 1;
    m->iScrollWidth = m->iScrollHeight = GetSystemMetrics(SM_CXVSCROLL);
    m->iMenuHeight = GetSystemMetrics(SM_CYMENU);
    m->iMenuWidth = m->iMenuHeight;
    // Every font is the toolkit's menu font: its pixel height and family.
    const QFont menu = QApplication::font("QMenu");
    const QFontInfo info(menu);
    LOGFONT lf{};
    // A negative height asks for the character height; a positive one would mean the cell height,
    // with internal leading, and give smaller text.
    lf.lfHeight = -info.pixelSize();
    lf.lfWeight = menu.bold() ? 700 : 400;
    const std::string face = menu.family().toStdString();
    // lf starts zeroed and the last byte is never written, so a long family name is cut but still
    // ended.
    std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
    m->lfCaptionFont = m->lfSmCaptionFont = m->lfMenuFont = m->lfStatusFont = m->lfMessageFont = lf;
    m->iCaptionHeight = m->iSmCaptionHeight = m->iMenuHeight;
    m->iCaptionWidth = m->iSmCaptionWidth = m->iMenuHeight;
    return TRUE;
  }
  return FALSE;
}

// Rounds to the nearest integer, halves away from zero: 7 * 3 / 2 adds 1 to 21 and gives 11, and
// -7 * 3 / 2 gives -11. A zero divisor returns -1, which is also a possible result.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // Widened before multiplying, since the product of two ints can overflow an int.
  long long r = static_cast<long long>(a) * b;
  long long half = (c < 0 ? -c : c) / 2;
  r = (r >= 0) == (c > 0) ? (r + (r >= 0 ? half : -half)) / c : (r + (r >= 0 ? half : -half)) / c;
  return static_cast<int>(r);
}

