// Font files added for the process, and glyph boxes measured from the font's outlines.
#include "platform/afx/ui/FontResources.h"

#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "platform/afx/ui/internal/GdiRecords.h"
#include "platform/afx/ui/internal/WndRecord.h"

using namespace zep::ui;

namespace {

// Each file once, by the name it was added under: the faces it gave.
std::map<std::string, int>& AddedFonts() {
  static std::map<std::string, int> fonts;
  return fonts;
}

// Set when the thread that added fonts ends its thread storage, as the process does first when
// it exits: the toolkit's font caches are gone then, and a font is only forgotten.
bool g_threadStorageEnded = false;
struct ThreadStorageWatch {
  ~ThreadStorageWatch() { g_threadStorageEnded = true; }
};
thread_local ThreadStorageWatch t_watch;

}  // namespace

int AddFontResourceEx(LPCSTR file, DWORD, void*) {
  if (!file || !*file) return 0;
  EnsureApp();
  (void)&t_watch;
  auto& added = AddedFonts();
  if (const auto it = added.find(file); it != added.end()) {
    ++it->second;
    return static_cast<int>(QFontDatabase::applicationFontFamilies(it->second >> 8).size());
  }
  const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
  if (id < 0) return 0;
  // The id in the high bits, the times the file was added in the low ones.
  added[file] = (id << 8) | 1;
  return static_cast<int>(QFontDatabase::applicationFontFamilies(id).size());
}

int EnumFontFamiliesEx(HDC, const LOGFONT* match, FONTENUMPROC proc, LPARAM data, DWORD) {
  if (!proc) return 0;
  EnsureApp();
  const QString wanted = match && match->lfFaceName[0] ? FromAnsi(match->lfFaceName) : QString();
  QStringList families = QFontDatabase::families();
  families.sort(Qt::CaseInsensitive);
  families.removeDuplicates();
  int last = 1;
  for (const QString& family : families) {
    if (!wanted.isEmpty() && family.compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const std::string face = ToAnsi(family);
    LOGFONT font{};
    if (face.empty() || face.size() >= sizeof font.lfFaceName) continue;
    std::memcpy(font.lfFaceName, face.data(), face.size());
    font.lfWeight = 400;
    font.lfCharSet = match ? match->lfCharSet : DEFAULT_CHARSET;
    last = proc(&font, nullptr, 4 /* a TrueType family */, data);
    if (!last) break;
  }
  return last;
}

BOOL RemoveFontResourceEx(LPCSTR file, DWORD, void*) {
  if (!file) return FALSE;
  auto& added = AddedFonts();
  const auto it = added.find(file);
  if (it == added.end()) return FALSE;
  if ((--it->second & 0xFF) == 0) {
    if (!g_threadStorageEnded) QFontDatabase::removeApplicationFont(it->second >> 8);
    added.erase(it);
  }
  return TRUE;
}

DWORD GetGlyphOutline(HDC dc, UINT ch, UINT format, GLYPHMETRICS* metrics, DWORD, void*, const MAT2*) {
  DcRec* d = Dc(dc);
  if (!d || !metrics || (format != GGO_METRICS && format != GGO_BITMAP && format != GGO_NATIVE)) return GDI_ERROR;
  const QRawFont raw = QRawFont::fromFont(CurrentFont(d));
  if (!raw.isValid()) return GDI_ERROR;
  char bytes[2] = {static_cast<char>(ch & 0xFF), 0};
  const QString text = ch > 0xFF ? QString(QChar(static_cast<char16_t>(ch))) : Text(d, bytes, 1);
  const QList<quint32> glyphs = raw.glyphIndexesForString(text);
  if (glyphs.isEmpty() || glyphs[0] == 0) return GDI_ERROR;
  const QRectF box = raw.pathForGlyph(glyphs[0]).boundingRect();
  const QList<QPointF> advance = raw.advancesForGlyphIndexes(glyphs);
  *metrics = GLYPHMETRICS{};
  if (box.isEmpty()) {
    // No ink: the one-pixel box at the origin.
    metrics->gmBlackBoxX = metrics->gmBlackBoxY = 1;
  } else {
    const int left = static_cast<int>(std::floor(box.left())), top = static_cast<int>(std::floor(box.top()));
    metrics->gmBlackBoxX = static_cast<UINT>(static_cast<int>(std::ceil(box.right())) - left);
    metrics->gmBlackBoxY = static_cast<UINT>(static_cast<int>(std::ceil(box.bottom())) - top);
    metrics->gmptGlyphOrigin = {left, -top};
  }
  metrics->gmCellIncX = static_cast<SHORT>(std::lround(advance.isEmpty() ? 0.0 : advance[0].x()));
  if (format == GGO_METRICS) return 0;
  // A 1-bit bitmap's rows are padded to four bytes.
  return ((metrics->gmBlackBoxX + 31) / 32) * 4 * metrics->gmBlackBoxY;
}
