/*
 * Draws the arranger's scrolling timeline (ruler, chord names, chord boxes, style blocks, play
 * cursor) and turns edits made on it into changes of the song. The measure grid built from the
 * editor is the basis of the layout: time and pixel conversions go through it, and it must be
 * rebuilt before items are laid out. Chords are kept in a time-ordered cache that the document's
 * notifications update, and both painting and playback read that cache. Edits go the other way:
 * they write events into the marker track between OpenEdit and CloseEdit and leave the cache to
 * follow. A guard counter keeps the canvas's own chord writes from deselecting the boxes they came
 * from.
 */
#include "plugins/arrange/ui/ArrangeCanvas.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/Lists.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/CriticalSection.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/FrameWnd.h"
#include "platform/afx/ui/MenuIcons.h"
#include "platform/afx/ui/StatusBar.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/com/Com.h"
#include "plugins/arrange/chord/ChordNames.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/style/StylePlayer.h"
#include "plugins/arrange/ui/ArrangeFrm.h"
#include "plugins/arrange/ui/UiIds.h"
#include "plugins/arrange/ui/UiText.h"

namespace {

// Indexed by m_zoom. The range 0 to 5 is repeated in the constructor, SetZoom and ZoomFactor, so
// adding a step means changing those too.
constexpr double kZoomTable[6] = {0.75, 1.0, 1.5, 2.0, 2.5, 3.0};
// The position in this table is the section kind that also indexes m_colours. SectionKindOf
// compares first letters only, so the six names must keep different initials.
constexpr const char* kSectionNames[6] = {"Intro", "Main", "Fill", "Ending", "Solo", "Break"};
constexpr char kSetupSection[] = "StyleWeaver Setup";
// The chord box rows by whole measures: a half measure, any other part, then 1, 2 and 4 (and
// more) measures.
constexpr int kRowHalf = 122, kRowPart = 144, kRow1 = 99, kRow2 = 77, kRow4 = 55;
constexpr UINT IDS_INSERT_CHORD = 22039, IDS_DELETE_CHORD = 22040, IDS_DELETE_BLOCK = 816, IDS_DELETE_CHORDS = 831,
               IDS_EXPAND = 840, IDS_DIVIDE = 847, IDS_CONNECT = 848;

using arrange::LoadText;
using arrange::UndoText;

}  // namespace

BEGIN_MESSAGE_MAP(CArrangeCanvas, CWnd)
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_WM_CONTEXTMENU()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
  ON_MESSAGE(WM_MENUCHAR, &CArrangeCanvas::OnMenuChar)
  ON_WM_DESTROY()
  ON_MESSAGE(arrange::WM_LIST_CLOSED, &CArrangeCanvas::OnRowListClosed)
END_MESSAGE_MAP()

CArrangeCanvas::CArrangeCanvas() {
  for (COLORREF& c : m_colours) c = kDefaultSection;
  if (CWinApp* app = AfxGetApp()) {
    // Stored settings are checked before use, because the zoom becomes a table index. A value
    // outside its range falls back to the default rather than to the nearest limit: a stored zoom
    // of 9 gives 1, not 5.
    const int zoom = static_cast<int>(app->GetProfileInt(kSetupSection, "Zoom X", 1));
    m_zoom = static_cast<short>(zoom < 0 || zoom > 5 ? 1 : zoom);
    const int mode = static_cast<int>(app->GetProfileInt(kSetupSection, "Scroll Mode", 2));
    m_scrollMode = mode < 0 || mode > 2 ? 2 : mode;
    const auto tool = static_cast<short>(app->GetProfileInt(kSetupSection, "CS Tool", 0));
    m_tool = tool < 0 || tool > 4 ? 0 : tool;
  }
  if (m_icons.Create(12, 12, ILC_COLOR24 | ILC_MASK, 2, 0)) {
    // The order fixes the image indexes: DrawStyleBlockFace draws image 0 for a normal block and
    // image 1 for a muted one. Magenta in the bitmaps becomes the transparent colour.
    for (UINT id : {arrange::IDB_BLOCK, arrange::IDB_BLOCK_MUTED}) {
      CBitmap bitmap;
      if (bitmap.LoadBitmap(id)) m_icons.Add(&bitmap, RGB(255, 0, 255));
    }
  }
}

// The order matters. A style preview still in place is taken back while the editor and document
// are attached, and then both drop their pointers to this canvas. The window is destroyed here and
// not left to the base destructor, since by then messages would no longer reach this class's
// OnDestroy.
CArrangeCanvas::~CArrangeCanvas() {
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(kSetupSection, "Zoom X", m_zoom);
    app->WriteProfileInt(kSetupSection, "Scroll Mode", m_scrollMode);
    app->WriteProfileInt(kSetupSection, "CS Tool", m_tool);
  }
  if (!m_preview.empty()) ReplaceSelectedWithStyle(nullptr, FALSE);
  if (m_doc) m_doc->SetChordLane(nullptr);
  if (m_editor) m_editor->SetCanvas(nullptr);
  if (GetSafeHwnd()) DestroyWindow();
}

// Uses the window that is already attached if there is one and only moves it; otherwise it creates
// a child window. The class needs CS_DBLCLKS, because without that style Windows sends no
// double-click messages. FALSE means that no window could be created.
BOOL CArrangeCanvas::CreateCanvas(CWnd* parent, const CRect& rect, UINT id) {
  // The canvas of the form's template is already there.
  if (GetSafeHwnd()) MoveWindow(&rect);
  else if (!Create(AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE, rect, parent, id)) return FALSE;
  // Registration needs a window handle, so it comes after both ways of getting one. OnDestroy
  // revokes it.
  m_dropTarget.Register(this);
  return TRUE;
}

void CArrangeCanvas::OnDestroy() {
  // The row list and the drop registration both depend on this window, so they go before the base
  // class handles its destruction.
  CloseRowList();
  m_dropTarget.Revoke();
  CWnd::OnDestroy();
}

// Binds the canvas to an editor and its document, or only drops the pointers when editor is null.
// It can run again for another editor: the fonts are deleted and remade, and the names fitted with
// the old font are thrown away.
void CArrangeCanvas::AttachEditor(CEditor* editor) {
  m_editor = editor;
  m_doc = editor ? editor->GetDocument() : nullptr;
  if (!Attached()) return;
  m_scroll = 0;
  // Rebuilds the measure grid for the new song. BuildChordEventItems below places its items
  // through that grid, so this has to come first.
  SetZoom(m_zoom);
  CString face = LoadText(arrange::IDS_BLOCK_FONT_FACE, "MS Sans Serif");
  const int height = atoi(LoadText(arrange::IDS_BLOCK_FONT_HEIGHT, "-9"));
  const int charset = atoi(LoadText(arrange::IDS_BLOCK_FONT_CHARSET, "0"));
  m_blockFont.DeleteObject();
  m_blockFont.CreateFont(height, 0, 0, 0, 600, 0, 0, 0, static_cast<BYTE>(charset), 0, 0, 0, 0x30, face);
  const bool japanese = AfxGetUILanguage() == 1041;
  m_chordFont.DeleteObject();
  // Nine points at the screen's resolution.
  int dpi = 96;
  if (GetSafeHwnd()) {
    CClientDC screen(this);
    if (const int caps = screen.GetDeviceCaps(LOGPIXELSY); caps > 0) dpi = caps;
  }
  // The negative height asks for a character height in pixels instead of a cell height. At 96 dots
  // per inch nine points give 9 * 96 / 72 = 12 pixels.
  m_chordFont.CreateFont(-MulDiv(9, dpi, 72), 0, 0, 0, 600, 0, 0, 0, japanese ? 128 : 0, 0, 0, 0, 0x30,
                         japanese ? "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e" : "Arial");
  m_fittedNames.clear();
  BuildChordEventItems();
  LoadChordCache();
  // The canvas registers for chord notifications only after the cache is loaded, so the first one
  // finds entries to work on.
  m_doc->SetChordLane(this);
  m_editor->SetCanvas(this);
  RecreateSurface();
}

BOOL CArrangeCanvas::IsFrameMeasuring() const {
  const auto* frame = dynamic_cast<const CArrangeFrm*>(GetParentFrame());
  return frame && frame->IsMeasuring();
}

// ---------------------------------------------------------------- geometry

double CArrangeCanvas::ZoomFactor(int zoom) { return kZoomTable[std::clamp(zoom, 0, 5)]; }

// Pixels for a beat of 480 ticks. The lower limit takes effect at the smallest zoom only: 0.75 *
// 10 is cut to 7 and raised to 8, while the other steps give 10, 15, 20, 25 and 30.
int CArrangeCanvas::PixelScale(int zoom) { return std::max(8, static_cast<int>(ZoomFactor(zoom) * 10.0)); }

// Caches width, beat count, beat length and start of each measure for the current zoom, so
// conversions need no call into the song. It must run again whenever the zoom, the metre or the
// song's length changes. Without an editor the tables stay empty, which the readers take as "no
// grid".
void CArrangeCanvas::RebuildMeasureGrid() {
  m_beatWidths.clear();
  m_beatsPerMeasure.clear();
  m_beatTicks.clear();
  m_measureX.assign(1, 0);
  m_measureTicks.clear();
  if (!m_editor) return;
  const unsigned p = static_cast<unsigned>(PixelScale(m_zoom));
  _EDT_MEAS end{};
  m_songEnd = m_editor->GetSongEnd();
  m_editor->TimeToMeas(m_songEnd, end);
  // The grid reaches 50 measures past the song's end and has at least 100, which leaves room to
  // scroll and to drop blocks behind the last one.
  const int n = std::max(100, end.measure + 50);
  for (int m = 1; m <= n; ++m) {
    _EDT_MEASINFO info{};
    m_editor->GetMeasInfo(m, info);
    m_measureTicks.push_back(info.start);
    // A beat's width follows its length in ticks. At scale 10 a beat of 480 ticks is 10 pixels
    // wide and one of 240 ticks is 5, so a 4/4 measure takes 40 pixels and a 6/8 measure 30.
    m_beatWidths.push_back(info.beatTicks * p / 480);
    m_beatsPerMeasure.push_back(info.numerator);
    m_beatTicks.push_back(info.beatTicks);
    m_measureX.push_back(m_measureX.back() + static_cast<int>(m_beatWidths.back() * info.numerator));
  }
  // One extra entry marks where the last measure ends. TimeToX uses it as the limit of the grid,
  // and m_measureX likewise holds one more entry than there are measures.
  m_measureTicks.push_back(m_measureTicks.back() + static_cast<int64_t>(m_beatTicks.back()) * m_beatsPerMeasure.back());
}

// Takes a zero-based measure. An index before the grid reads the first measure and one past it
// reads the last, so the song appears to go on in its last metre. Zero means that there is no
// grid. BeatsOf and BeatTicksOf follow the same rule.
unsigned CArrangeCanvas::BeatWidthOf(int m0) const {
  if (m_beatWidths.empty()) return 0;
  return m_beatWidths[std::clamp<size_t>(m0 < 0 ? 0 : m0, 0, m_beatWidths.size() - 1)];
}
unsigned CArrangeCanvas::BeatsOf(int m0) const {
  if (m_beatsPerMeasure.empty()) return 0;
  return m_beatsPerMeasure[std::clamp<size_t>(m0 < 0 ? 0 : m0, 0, m_beatsPerMeasure.size() - 1)];
}
unsigned CArrangeCanvas::BeatTicksOf(int m0) const {
  if (m_beatTicks.empty()) return 0;
  return m_beatTicks[std::clamp<size_t>(m0 < 0 ? 0 : m0, 0, m_beatTicks.size() - 1)];
}

void CArrangeCanvas::SetZoom(int index) {
  m_zoom = static_cast<short>(std::clamp(index, 0, 5));
  // The boxes and items are laid out from the grid, so it is rebuilt before their geometry is
  // refreshed. The open row list was placed for the old zoom and is closed.
  RebuildMeasureGrid();
  RefreshItemGeometry();
  CloseRowList();
}

void CArrangeCanvas::RefreshItemGeometry() {
  // Before the window exists there is no device context, and the items are given a null one.
  CClientDC* dc = GetSafeHwnd() ? new CClientDC(this) : nullptr;
  for (auto& box : m_boxes) box->UpdateLayout(dc);
  for (auto& item : m_eventItems) item->UpdateLayout(dc);
  delete dc;
}

void CArrangeCanvas::SetScroll(int x) {
  m_scroll = x;
  CloseRowList();
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    // Paints at once instead of waiting for the next paint message, so the picture keeps up with a
    // drag or with playback.
    UpdateWindow();
  }
}

// Turns a position in the whole song into a window position. It fails for anything left of the
// window and leaves visibleX untouched then; the right edge is the caller's to check.
BOOL CArrangeCanvas::ToVisibleX(int absoluteX, int* visibleX) const {
  if (absoluteX < m_scroll) return FALSE;
  *visibleX = absoluteX - m_scroll;
  return TRUE;
}

// Walks measure by measure, then beat by beat, to the beat that holds the pixel. Measure and beat
// count from 1, the tick from 0. With 4/4 measures 40 pixels wide, x = 57 passes measure 1 at 40;
// beat 2 of measure 2 ends at 60, so the tick is 480 - 3 * 480 / 10 = 336. A position left of the
// song's start counts as 0.
_EDT_MEAS CArrangeCanvas::XToMeasPos(int visibleX) const {
  const int64_t x = std::max<int64_t>(0, static_cast<int64_t>(visibleX) + m_scroll);
  if (m_beatWidths.empty()) return {1, 1, 0};
  int64_t s = 0;
  const int n = GetMeasureCount();
  for (int m = 0;; ++m) {
    const int64_t b = BeatsOf(m), w = BeatWidthOf(m);
    // Each measure's own beat length: a change of denominator changes the ticks of a beat.
    const int64_t tpb = BeatTicksOf(m);
    // The loop has no upper bound of its own, because a position past the grid goes on in measures
    // like the last one. If that measure has no width the walk could not advance, so it stops
    // here.
    if (m >= n - 1 && b * w == 0) return {m + 1, 1, 0};
    if (s + b * w <= x) {
      s += b * w;
      continue;
    }
    for (int j = 1; j <= b; ++j) {
      s += w;
      if (s > x) return {m + 1, j, static_cast<int>(tpb - (s - x) * tpb / w)};
    }
  }
}

// The inverse of XToMeasPos, giving a position in the whole song without the scroll taken off. The
// measure counts from 0 here, but the beat from 1. Measure index 1, beat 2, tick 336 gives 40 +
// 336 * 10 / 480 + 10 = 57. A beat beyond the metre is allowed and runs into the next measure,
// which AddChordBox relies on.
int CArrangeCanvas::MeasPosToX(int m0, int beat, int tick) const {
  if (m_beatWidths.empty()) return 0;
  const int n = GetMeasureCount();
  int x = m_measureX[std::clamp(m0, 0, n)];
  // Past the grid every measure is as wide as the last one.
  if (m0 > n) x += (m0 - n) * static_cast<int>(BeatsOf(n - 1) * BeatWidthOf(n - 1));
  const unsigned w = BeatWidthOf(m0), tpb = BeatTicksOf(m0);
  if (tpb) x += static_cast<int>(static_cast<uint32_t>(static_cast<uint32_t>(tick) * w) / tpb);
  return x + (beat - 1) * static_cast<int>(w);
}

int CArrangeCanvas::TimeToX(int64_t time) const {
  if (!m_editor) return 0;
  // Inside the grid the measure starts it keeps give the position without asking the song:
  // a paint converts every block and chord it shows.
  if (m_measureTicks.size() > 1 && time >= 0 && time < m_measureTicks.back()) {
    // The first start later than the time, minus one, is the measure that contains it. A time
    // exactly on a measure line therefore belongs to the measure that begins there.
    const auto it = std::upper_bound(m_measureTicks.begin(), m_measureTicks.end(), time);
    const int m0 = static_cast<int>(it - m_measureTicks.begin()) - 1;
    const int64_t tpb = BeatTicksOf(m0), into = time - m_measureTicks[m0];
    if (tpb > 0) return MeasPosToX(m0, static_cast<int>(into / tpb) + 1, static_cast<int>(into % tpb));
  }
  // Times before 0 or past the grid are still converted, through the song's own measure map.
  _EDT_MEAS m{};
  m_editor->TimeToMeas(time, m);
  return MeasPosToX(m.measure - 1, m.beat, m.tick);
}

// Snap 1 goes to the nearest measure line, 2 to the nearest beat, and any other value keeps the
// exact time. In a measure from 0 to 1920 the middle is 960: 959 goes back to 0, while 960 already
// goes on to 1920.
int64_t CArrangeCanvas::XToTime(int visibleX, int snap) const {
  if (!m_editor) return 0;
  const _EDT_MEAS m = XToMeasPos(visibleX);
  const int64_t exact = m_editor->MeasToTime(m);
  int64_t a = 0, b = 0;
  if (snap == 1) {
    a = m_editor->MeasToTime({m.measure, 1, 0});
    b = m_editor->MeasToTime({m.measure + 1, 1, 0});
  } else if (snap == 2) {
    a = m_editor->MeasToTime({m.measure, m.beat, 0});
    b = m_editor->MeasToTime({m.measure, m.beat + 1, 0});
  } else {
    return exact;
  }
  const int64_t mid = a + (b - a) / 2;
  return exact < mid ? a : b;
}

void CArrangeCanvas::GetVisibleTimeRange(int64_t* start, int64_t* end) const {
  CRect r(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&r);
  *start = XToTime(0, 0);
  *end = XToTime(r.Width(), 0);
}

// In scroll mode 2 the view moves only once the play position has passed the middle of the window,
// and then so that it lies in the middle. It does not move back for an earlier time. In the other
// cases the window is just repainted, which moves the cursor.
void CArrangeCanvas::FollowPlayPosition(int64_t t) {
  CRect r(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&r);
  if (GetEffectiveScrollMode() == 2 && m_editor) {
    const int64_t middle = m_editor->MeasToTime(XToMeasPos(r.Width() / 2));
    if (middle < t) {
      const int x = std::max(0, TimeToX(t) - r.Width() / 2);
      // With m_scrollTo set, the scroll goes through that callback in place of SetScroll.
      if (m_scrollTo) m_scrollTo(x);
      else SetScroll(x);
      return;
    }
  }
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

// ---------------------------------------------------------------- sections

int CArrangeCanvas::SectionKindOf(const CString& name) {
  // Matches the first character only, and case counts: "Main A" gives 1, while "main" matches
  // nothing. An empty or unmatched name is given kind 5, so the result is always a valid index for
  // the colours and names.
  if (name.IsEmpty()) return 5;
  for (int i = 0; i < 6; ++i)
    if (name[0] == kSectionNames[i][0]) return i;
  return 5;
}

const char* CArrangeCanvas::SectionKindName(int kind) { return kSectionNames[std::clamp(kind, 0, 5)]; }

void CArrangeCanvas::SetSectionColour(int kind, COLORREF colour) {
  if (kind >= 0 && kind < 6) m_colours[kind] = colour;
}

COLORREF CArrangeCanvas::GetSectionColour(int kind) const { return kind >= 0 && kind < 6 ? m_colours[kind] : 0; }

// ---------------------------------------------------------------- surface and painting

void CArrangeCanvas::RecreateSurface() {
  CRect r(0, 0, 10, 10);
  if (GetSafeHwnd()) GetClientRect(&r);
  m_surface.reset();
  // At least 10 by 10 pixels, so that a window of no size still asks for a real surface.
  const int w = std::max(10, r.Width()), h = std::max(10, r.Height());
  auto surface = std::make_unique<CDDBitmap>();
  // A surface that cannot be made leaves nothing to draw into until a later rebuild works.
  if (!surface->CreateWindowed(GetSafeHwnd(), CRect(0, 0, w, h))) return;
  surface->LoadSurfaceBitmap(arrange::IDB_CANVAS, w, h, 0x00FFFF00);
  m_surface = std::move(surface);
}

void CArrangeCanvas::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // No surface is made while the frame is only measuring its layout, nor before an editor is
  // attached.
  if (Attached() && !IsFrameMeasuring()) RecreateSurface();
}

// Draws the whole picture into the off-screen surface, back to front: ruler, rubber band, boxes
// and items, chord names, style blocks and last the play cursor. FALSE means that there is nothing
// to present.
BOOL CArrangeCanvas::Render(const CRect& drawable) {
  // A surface that could not be made is tried again at every paint.
  if (!m_surface) RecreateSurface();
  if (!m_surface) return FALSE;
  CDC* dc = nullptr;
  // A surface can stop working after it was made. A failed background copy or a missing device
  // context leads to one rebuild and one more try; after that this paint is given up.
  if (FAILED(m_surface->BltBackground(0, 0, drawable, 0)) || !(dc = m_surface->GetSurfaceDC())) {
    RecreateSurface();
    if (!m_surface) return FALSE;
    m_surface->BltBackground(0, 0, drawable, 0);
    dc = m_surface->GetSurfaceDC();
    if (!dc) return FALSE;
  }
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&drawable);
  DrawRuler(dc, drawable);
  DrawRubberBand(dc, drawable);
  if (Attached()) {
    for (auto& box : m_boxes) box->Draw(dc, m_scroll, drawable);
    for (auto& item : m_eventItems) item->Draw(dc, m_scroll, drawable);
    DrawChordNames(dc, drawable);
    DrawStyleBlocks(dc, drawable);
    m_lastCursorX = -1;
    DrawPlayCursor(dc, TimeToX(m_editor->GetCurPos()));
  }
  // The clip region and any other state must be put back before the device context returns to the
  // surface.
  dc->RestoreDC(saved);
  m_surface->ReleaseSurfaceDC(dc);
  return TRUE;
}

void CArrangeCanvas::OnPaint() {
  // The paint context marks the window as painted even if Render fails. Without it Windows would
  // go on sending paint messages.
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  const CRect drawable(0, 0, client.Width(), client.Height());
  if (Render(drawable)) m_surface->Present(&paint, drawable, drawable);
}

// The band's left and right edges are kept as times, so it stays on the same music when the view
// scrolls or zooms; only top and bottom come from the stored rectangle. The two times can be in
// either order after a drag to the left, hence the normalising.
void CArrangeCanvas::DrawRubberBand(CDC* dc, const CRect& drawable) {
  if (m_rubberBand.rect.IsRectEmpty() || m_rubberBand.from == m_rubberBand.to) return;
  CRect band(TimeToX(m_rubberBand.from) - m_scroll, m_rubberBand.rect.top, TimeToX(m_rubberBand.to) - m_scroll,
             m_rubberBand.rect.bottom);
  band.NormalizeRect();
  if (!band.IntersectRect(&band, &drawable)) return;
  CPen pen(PS_SOLID, 1, kSelected);
  CBrush brush(kSelected);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  // This raster mode mixes the colour with what is already there, so the ruler lines stay visible
  // through the band.
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  dc->Rectangle(&band);
  dc->SetROP2(rop);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
}

// Collects all lines by pen first, then draws each pen's batch, and writes the measure numbers
// last. Beat lines start at beat 2, because beat 1 is the measure line itself.
void CArrangeCanvas::DrawRuler(CDC* dc, const CRect& drawable) {
  // The lines of one pen go out in one call: a paint draws hundreds of them.
  struct Lines {
    std::vector<POINT> points;
    std::vector<DWORD> counts;
    void Add(int x, int top, int bottom) {
      points.push_back({x, top});
      points.push_back({x, bottom});
      counts.push_back(2);
    }
  } white, lower, beats, dashes;
  static const int kDashes[10] = {45, 67, 89, 111, 133, 155, 177, 199, 220, 243};
  struct Number {
    int x, measure;
  };
  std::vector<Number> numbers;
  int x = 0;
  for (int m = 0; m < GetMeasureCount(); ++m) {
    const int count = static_cast<int>(BeatsOf(m)), w = static_cast<int>(BeatWidthOf(m));
    int vx = 0;
    if (ToVisibleX(x, &vx)) {
      white.Add(vx, 2, 20);
      white.Add(vx, 22, 39);
      lower.Add(vx, 42, kCanvasBottom + 1);
      numbers.push_back({vx, m + 1});
    }
    int bx = x;
    for (int j = 2; j <= count; ++j) {
      bx += w;
      int v = 0;
      if (!ToVisibleX(bx, &v)) continue;
      beats.Add(v, 2, 38);
      for (int top : kDashes) dashes.Add(v, top, top + 14);
    }
    int last = 0;
    // Once the last beat of a measure lies at or beyond the right edge, later measures cannot be
    // seen. Measures left of the window are still walked, since x is summed up from the start.
    if (ToVisibleX(bx, &last) && last >= drawable.Width()) break;
    x = count == 0 || w == 0 ? bx : bx + w;
  }
  CPen whitePen(PS_SOLID, 1, RGB(255, 255, 255)), lowerPen(PS_SOLID, 1, 0x868686), beatPen(PS_SOLID, 1, 0x625250),
      dashPen(PS_SOLID, 1, 0xB2B2B2);
  CPen* oldPen = dc->SelectObject(&dashPen);
  // Batches drawn later cover earlier ones where they cross, so the dashes come first and the
  // white measure lines last.
  for (auto [lines, pen] : {std::pair{&dashes, &dashPen}, std::pair{&beats, &beatPen}, std::pair{&lower, &lowerPen},
                            std::pair{&white, &whitePen}}) {
    if (lines->counts.empty()) continue;
    dc->SelectObject(pen);
    dc->PolyPolyline(lines->points.data(), lines->counts.data(), static_cast<int>(lines->counts.size()));
  }
  dc->SelectObject(oldPen);
  CFont* oldFont = dc->SelectObject(&m_blockFont);
  const COLORREF oldColour = dc->SetTextColor(0x2EA8FF);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  for (const Number& n : numbers) {
    CString text;
    text.Format("%d", n.measure);
    dc->TextOut(n.x + 3, 24, text);
  }
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldColour);
  dc->SelectObject(oldFont);
}

// Finds the first chord to draw for a visible range, or -1 if there is none. Normally that is a
// chord starting at or before the left edge, since it still sounds there. With chords at 0, 960
// and 1920 and left = 1000, the search moves lo to 1 and settles on index 1, the chord at 960.
int CArrangeCanvas::ChordStartIndex(int64_t left, int64_t right) const {
  if (m_chords.empty() || m_chords.front().time > right) return -1;
  // The last chord still sounds right of its start: its name shows while it lies near the edge.
  if (m_chords.back().time < left) return static_cast<int>(m_chords.size() - 1);
  size_t lo = 0, hi = m_chords.size() - 1, mid = (lo + hi) / 2;
  for (;;) {
    if (left < m_chords[mid].time) hi = mid;
    else if (left > m_chords[mid].time) lo = mid;
    else break;
    const size_t next = (lo + hi) / 2;
    if (next == mid) break;
    mid = next;
  }
  return static_cast<int>(mid);
}

void CArrangeCanvas::DrawChordNames(CDC* dc, const CRect& drawable) {
  int64_t left = 0, right = 0;
  left = XToTime(0, 0);
  right = XToTime(drawable.Width(), 0);
  int i = ChordStartIndex(left, right);
  if (i < 0) return;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&m_chordFont);
  const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255));
  CPen line(PS_SOLID, 1, 0xCCCCCC), selectedLine(PS_SOLID, 1, 0xCFFF00);
  CPen* oldPen = dc->SelectObject(&line);
  struct Shown {
    CString name;
    int x;
  };
  std::vector<Shown> selected;
  // Names come from the cache, which the song's notifications keep in step: a paint asks the
  // song nothing.
  for (; i < static_cast<int>(m_chords.size()) && m_chords[i].time <= right; ++i) {
    const CString& name = m_chords[i].name;
    const BOOL isSelected = m_doc->IsEventSelected(m_chords[i].event);
    const bool hasNext = i + 1 < static_cast<int>(m_chords.size());
    const int x = TimeToX(m_chords[i].time) - m_scroll;
    if (x >= 0) {
      dc->MoveTo(x, 2);
      dc->LineTo(x, 20);
    }
    // A name whose chord starts up to 50 pixels left of the window is still drawn, since its tail
    // may reach into view. Farther out it is skipped.
    if (x >= -50) {
      if (hasNext) {
        // The name is cut off where the next chord begins, so close chords do not write over each
        // other. The last chord has no such limit.
        CRect clip(x + 3, 5, TimeToX(m_chords[i + 1].time) - m_scroll + 1, 25);
        dc->DrawText(name, &clip, DT_LEFT | DT_TOP | DT_SINGLELINE);
      } else {
        dc->TextOut(x + 3, 5, name);
      }
    }
    if (isSelected) selected.push_back({name, x});
  }
  dc->SelectObject(&selectedLine);
  dc->SetTextColor(kSelected);
  // Selected chords are drawn again after all others and without clipping, so their names can be
  // read in full even in a crowded lane.
  for (const Shown& s : selected) {
    dc->MoveTo(s.x, 2);
    dc->LineTo(s.x, 20);
    dc->TextOut(s.x + 3, 5, s.name);
  }
  dc->SelectObject(oldPen);
  dc->SetTextColor(oldColour);
  dc->SelectObject(oldFont);
  dc->SetBkMode(oldMode);
}

// Draws the visible blocks from longest to shortest, so a short block lying over a long one is not
// hidden by it. Blocks without a positive length are left out. The selected blocks are drawn once
// more at the end and so lie on top.
void CArrangeCanvas::DrawStyleBlocks(CDC* dc, const CRect& drawable) {
  struct Entry {
    CStyleBlk* block;
    int64_t length;
    bool drawn;
  };
  // Growable: any number of blocks takes part.
  std::vector<Entry> table;
  for (POSITION p = m_editor->GetHeadStylePos(); p;) {
    CStyleBlk* b = nullptr;
    if (!m_editor->GetNextStyle(p, &b) || !b) break;
    if (!b->m_visible) continue;
    if (b->GetTimeTop() < b->GetTimeEnd())
      table.push_back({b, static_cast<int64_t>(b->GetTimeEnd()) - static_cast<int64_t>(b->GetTimeTop()), false});
  }
  // The stable sort keeps blocks of equal length in the song's order, so their stacking does not
  // change from paint to paint.
  std::stable_sort(table.begin(), table.end(), [](const Entry& a, const Entry& b) { return a.length > b.length; });
  const int64_t left = XToTime(0, 0), right = XToTime(drawable.Width(), 0);
  const COLORREF oldColour = dc->SetTextColor(RGB(255, 255, 255));
  CFont* oldFont = dc->SelectObject(&m_blockFont);
  for (size_t i = 0; i < table.size(); ++i) {
    Entry& e = table[i];
    const int64_t top = e.block->GetTimeTop(), end = e.block->GetTimeEnd();
    if (e.drawn || end < left || top > right) continue;
    for (size_t j = i + 1; j < table.size(); ++j) {
      Entry& under = table[j];
      if (!under.drawn && static_cast<int64_t>(under.block->GetTimeTop()) < top &&
          static_cast<int64_t>(under.block->GetTimeEnd()) > end) {
        DrawBlock(dc, under.block, drawable);
        under.drawn = true;
      }
    }
    DrawBlock(dc, e.block, drawable);
    e.drawn = true;
  }
  for (auto it = m_selectedBlocks.begin(); it != m_selectedBlocks.end();) {
    // Painting also tidies the selection: a block that has been hidden since it was selected is
    // dropped here.
    if (!(*it)->m_visible) {
      it = m_selectedBlocks.erase(it);
      continue;
    }
    DrawBlock(dc, *it, drawable);
    ++it;
  }
  dc->SelectObject(oldFont);
  dc->SetTextColor(oldColour);
}

void CArrangeCanvas::DrawBlock(CDC* dc, CStyleBlk* b, const CRect& drawable) {
  const CRect r(TimeToX(b->GetTimeTop()) - m_scroll, kBlockTop, TimeToX(b->GetTimeEnd()) - m_scroll, kBlockBottom);
  if (r.right < 0 || r.left > drawable.Width()) return;
  const bool selected = std::find(m_selectedBlocks.begin(), m_selectedBlocks.end(), b) != m_selectedBlocks.end();
  BOOL muted = FALSE;
  // One muted part out of the 16 is enough for the block to show the muted icon.
  for (int i = 0; i < 16; ++i) muted |= b->GetMute(i) != 0;
  DrawStyleBlockFace(dc, r, b->GetSectionName(), selected ? kSelected : m_colours[SectionKindOf(b->GetSectionName())],
                     muted);
}

// Paints one block into any device context, clipped to its rectangle. The block font must already
// be selected, because the name is measured with whatever font dc holds.
void CArrangeCanvas::DrawStyleBlockFace(CDC* dc, const CRect& rect, const CString& name, COLORREF colour, BOOL muted) {
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&rect);
  CRect r = rect;
  dc->FillSolidRect(&r, colour);
  dc->DrawEdge(&r, EDGE_RAISED, BF_RECT);
  m_icons.Draw(dc, muted ? 1 : 0, CPoint(rect.left + 6, rect.top + 5), ILD_TRANSPARENT);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CRect text = rect;
  text.DeflateRect(4, 0);
  text.top += 1;
  // Leaves room for the 12-pixel icon, which starts 6 pixels in. A block 100 pixels wide loses 4
  // on each side and 18 here, so its name gets 74 pixels.
  text.left += 18;
  // Fitting a name takes many text measurements, so the result is kept by name and available
  // width. The font is not part of the key, which is why AttachEditor empties the table when it
  // makes a new one.
  const auto key = std::make_pair(std::string(static_cast<const char*>(name)), text.Width());
  auto fitted = m_fittedNames.find(key);
  if (fitted == m_fittedNames.end()) {
    // The names of a song are few; a font change would start the table again.
    if (m_fittedNames.size() > 4096) m_fittedNames.clear();
    fitted = m_fittedNames.emplace(key, FitText(dc, name, text.Width(), 1)).first;
  }
  dc->DrawText(fitted->second, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  dc->SetBkMode(oldMode);
  dc->RestoreDC(saved);
}

// Returns the text unchanged if it fits; otherwise it drops characters from the end until the rest
// fits together with three dots. In a very narrow space no character is left and the result is
// just "...", even if that is too wide as well.
CString CArrangeCanvas::FitText(CDC* dc, const CString& text, int width, int margin) {
  if (text.IsEmpty() || dc->GetTextExtent(text).cx + margin <= width) return text;
  const int dots = dc->GetTextExtent(CString("...")).cx;
  int keep = text.GetLength() - 1;
  while (keep > 0 && dc->GetTextExtent(text.Left(keep)).cx + dots + margin > width) --keep;
  return text.Left(keep) + "...";
}

void CArrangeCanvas::DrawPlayCursor(CDC* dc, int x) {
  int v = 0;
  if (!ToVisibleX(x, &v)) return;
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  // While playing in scroll mode 2 the cursor is held at the middle, so it does not run ahead of
  // the view between two scroll steps.
  if (GetEffectiveScrollMode() == 2 && m_playing) v = std::min(v, client.Width() / 2);
  CPen shade(PS_SOLID, 1, 0x918585), pen(PS_SOLID, 1, 0x4BB4FF);
  CPen* old = dc->SelectObject(&shade);
  for (auto [top, bottom] : {std::pair{1, 26}, std::pair{30, kCanvasBottom + 1}}) {
    dc->SelectObject(&shade);
    dc->MoveTo(v + 1, top);
    dc->LineTo(v + 1, bottom);
    dc->SelectObject(&pen);
    dc->MoveTo(v, top);
    dc->LineTo(v, bottom);
  }
  dc->SelectObject(&pen);
  const int c = v + 1;
  // Stacked lines form two triangles pointing away from each other, one down from 30 and one up
  // from 28. Their width falls from 13 pixels at i = 0 to 1 at i = 6; the extra + 1 is there
  // because LineTo leaves out its end point.
  for (int i = 0; i <= 6; ++i) {
    dc->MoveTo(c - 6 + i, 30 + i);
    dc->LineTo(c + 6 - i + 1, 30 + i);
    dc->MoveTo(c - 6 + i, 28 - i);
    dc->LineTo(c + 6 - i + 1, 28 - i);
  }
  dc->SelectObject(old);
  m_lastCursorX = v;
}

// ---------------------------------------------------------------- chord lane

BOOL CArrangeCanvas::IsChordData(const BYTE* data, DWORD length) { return chord::IsChordEvent(data, length); }

// Adds one chord to the cache in time order, behind entries with the same time. Returns 1, or -1
// if the event is no chord. With from given, the search starts there and from then points behind
// the new entry, so loading a sorted block needs no search from the front.
int CArrangeCanvas::AddChordEntry(POSITION event, const tagMPEVENT& rec, int* from) {
  if (rec.kind != MPEVENT_META || !rec.data || !IsChordData(rec.data, rec.length)) return -1;
  ChordEntry entry{rec.time, event, arrange::ChordCodeOf(rec.data[4], rec.data[5], rec.data[6], rec.data[7]), CString()};
  chord::FormatChordName(entry.name, rec.data, rec.length);
  size_t at = std::clamp<size_t>(from ? *from : 0, 0, m_chords.size());
  // The hint is only good while the entry before it is not later than the new one. Otherwise the
  // search starts over, as the order matters to ChordAt and ChordStartIndex.
  if (at > 0 && m_chords[at - 1].time > rec.time) at = 0;
  while (at < m_chords.size() && m_chords[at].time <= rec.time) ++at;
  // The playback thread reads the cache through ChordAt, so the vector is changed under the
  // document's lock. The name is formatted beforehand to keep the locked part short.
  CSingleLock hold(&m_doc->m_lock, TRUE);
  m_chords.insert(m_chords.begin() + static_cast<std::ptrdiff_t>(at), entry);
  if (from) *from = static_cast<int>(at + 1);
  return 1;
}

// Rebuilds the cache from the marker block and takes over the selection stored in the events'
// flags. If the document cannot be read or has no marker track or block, the cache is left empty.
void CArrangeCanvas::LoadChordCache() {
  {
    CSingleLock hold(&m_doc->m_lock, TRUE);
    m_chords.clear();
  }
  CDocReadGuard read(m_doc);
  const POSITION track = m_editor->m_markerTrack, block = m_editor->m_markerBlock;
  if (!read.IsOpen() || !track || !block) return;
  tagMPEVENT rec{};
  POSITION e = nullptr, next = nullptr;
  int from = 0;
  if (!m_doc->GetFirstEventEx(track, block, &e, &rec, &next, 0x3F0000)) return;
  while (e) {
    if (rec.flags & 4) m_doc->AddSelectedEvent(e);
    AddChordEntry(e, rec, &from);
    ClearEventRecord(&rec);
    if (!next || !m_doc->GetNextEventEx(track, block, &e, &rec, &next, 0x3F0000)) break;
  }
  ClearEventRecord(&rec);
}

int CArrangeCanvas::FindChordEntry(POSITION event) const {
  for (size_t i = 0; i < m_chords.size(); ++i)
    if (m_chords[i].event == event) return static_cast<int>(i);
  return -1;
}

// Events outside the marker block are ignored, as are events there that are not chords. A chord
// written by someone else also releases the selected boxes over its time, since the song no longer
// matches what they show.
void CArrangeCanvas::OnChordInserted(const tagMPNOTIFY& n) {
  if (!Attached() || n.second.track != m_editor->m_markerTrack || n.second.block != m_editor->m_markerBlock) return;
  CDocReadGuard read(m_doc);
  tagMPEVENT rec{};
  if (!read.IsOpen() || !m_doc->GetEventEx(n.second.track, n.second.block, n.second.event, &rec, 0x3F0000)) return;
  if (rec.kind == MPEVENT_META && IsChordData(rec.data, rec.length)) {
    if (rec.flags == 4) {
      m_selectedBlocks.clear();
      m_doc->AddSelectedEvent(n.second.event);
    }
    ReleaseBoxesAt(rec.time);
    if (AddChordEntry(n.second.event, rec, nullptr) == 1 && GetSafeHwnd()) Invalidate(FALSE);
  }
  ClearEventRecord(&rec);
}

// The notification names the event by position only, so its time is taken from the cache, before
// the entry is erased.
void CArrangeCanvas::OnChordDeleted(const tagMPNOTIFY& n) {
  const int i = FindChordEntry(n.first.event);
  if (i < 0) return;
  ReleaseBoxesAt(m_chords[i].time);
  {
    CSingleLock hold(&m_doc->m_lock, TRUE);
    m_chords.erase(m_chords.begin() + i);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Updates the entry in place: event position, code and name, but not the time. The entry keeps its
// place in the order; a chord whose time changes has to go through OnChordMoved.
void CArrangeCanvas::OnChordChanged(const tagMPNOTIFY& n) {
  const int i = FindChordEntry(n.first.event);
  if (i < 0) return;
  ReleaseBoxesAt(m_chords[i].time);
  // The chord's bytes may have changed: its code is read again.
  CDocReadGuard read(m_doc);
  tagMPEVENT rec{};
  const POSITION event = n.second.event ? n.second.event : n.first.event;
  if (read.IsOpen() && m_doc->GetEventEx(m_editor->m_markerTrack, m_editor->m_markerBlock, event, &rec, 0x3F0000)) {
    if (rec.kind == MPEVENT_META && IsChordData(rec.data, rec.length)) {
      CSingleLock hold(&m_doc->m_lock, TRUE);
      m_chords[i].event = event;
      m_chords[i].code = arrange::ChordCodeOf(rec.data[4], rec.data[5], rec.data[6], rec.data[7]);
      chord::FormatChordName(m_chords[i].name, rec.data, rec.length);
    }
    ClearEventRecord(&rec);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// A new time can change the order, so the entry is taken out and inserted afresh from the song. If
// the notification gives no second event, the chord kept its position handle and the first set of
// handles is used.
void CArrangeCanvas::OnChordMoved(const tagMPNOTIFY& n) {
  const int i = FindChordEntry(n.first.event);
  if (i < 0) return;
  ReleaseBoxesAt(m_chords[i].time);
  {
    CSingleLock hold(&m_doc->m_lock, TRUE);
    m_chords.erase(m_chords.begin() + i);
  }
  tagMPNOTIFY moved = n;
  if (!moved.second.event) {
    moved.second.track = n.first.track;
    moved.second.block = n.first.block;
    moved.second.event = n.first.event;
  }
  OnChordInserted(moved);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Follows a selection change made in the document. Selecting a chord empties the block selection,
// so that commands such as DeleteSelection work on one kind of thing.
void CArrangeCanvas::OnChordStateChanged(const tagMPNOTIFY& n) {
  CDocReadGuard read(m_doc);
  tagMPEVENT rec{};
  if (!read.IsOpen() || !m_doc->GetEventEx(n.first.track, n.first.block, n.first.event, &rec, 0x3F0FFF)) return;
  if (rec.flags & 4) {
    m_selectedBlocks.clear();
    m_doc->AddSelectedEvent(n.first.event);
  } else {
    m_doc->RemoveSelectedEvent(n.first.event);
  }
  ClearEventRecord(&rec);
}

// Gives the chord sounding at t and the one after it. With chords at 960 and 1920, t = 1000
// returns the chord from 960 with 1920 as the next time, and t = 500 returns no chord from 0 with
// 960 as the next time. With an empty cache it reports no chord up to the song's end.
BOOL CArrangeCanvas::ChordAt(int64_t t, int64_t* start, DWORD* code, int64_t* nextTime, DWORD* nextCode) {
  // Answered from the cache, never from the song: the playback thread calls it.
  const int64_t songEnd = m_editor ? m_songEnd : 0;
  if (m_chords.empty()) {
    *start = 0;
    *code = *nextCode = arrange::kNoChord;
    *nextTime = songEnd;
    return TRUE;
  }
  // From the last chord on there is no successor, so the same code is reported as the next one,
  // starting at the song's end. That end is the value RebuildMeasureGrid stored.
  if (m_chords.back().time <= t) {
    *start = m_chords.back().time;
    *code = *nextCode = m_chords.back().code;
    *nextTime = songEnd;
    return TRUE;
  }
  const auto it = std::upper_bound(m_chords.begin(), m_chords.end(), t,
                                   [](int64_t v, const ChordEntry& e) { return v < e.time; });
  *nextTime = it->time;
  *nextCode = it->code;
  if (it == m_chords.begin()) {
    *start = 0;
    *code = arrange::kNoChord;
  } else {
    *start = (it - 1)->time;
    *code = (it - 1)->code;
  }
  return TRUE;
}

// ---------------------------------------------------------------- chord boxes and items

void CArrangeCanvas::ClearChordBoxes() {
  CloseRowList();
  // The captured pointer may refer to one of the boxes, so it is reset before they are destroyed.
  m_captured = nullptr;
  m_boxes.clear();
}

// Start and length are fractions in measures, the start counted from 1. In 4/4, start 5/2 and
// length 1/2 mean measure 2, beat 3, for two beats: the box ends at beat 5 of measure 2, which is
// the start of measure 3. The returned pointer belongs to m_boxes and stays valid until the boxes
// are cleared.
CChordBoxItem* CArrangeCanvas::AddChordBox(int startNum, int startDen, int lengthNum, int lengthDen, int rows) {
  // A zero denominator names no stretch.
  if (!m_editor || startDen == 0 || lengthDen == 0) return nullptr;
  const int b = startNum / startDen;
  const double f = static_cast<double>(startNum % startDen) / startDen;
  const int n = static_cast<int>(BeatsOf(b - 1));
  const unsigned L = BeatTicksOf(b - 1);
  int d = 1;
  if (f > 0) {
    const int64_t t = m_editor->MeasToTime({b, 1, 0}) + static_cast<int64_t>(n * static_cast<double>(L) * f);
    _EDT_MEAS pos{};
    m_editor->TimeToMeas(t, pos);
    // A fraction that does not meet a beat exactly is cut down to the beat it falls in, unless it
    // lies in the last tenth, where it counts as the next beat.
    d = pos.beat + (pos.tick > 0.9 * L ? 1 : 0);
  }
  const int m = lengthNum / lengthDen;
  const double g = static_cast<double>(lengthNum % lengthDen) / lengthDen;
  const int e = g > 0 ? static_cast<int>(n * g) : 0;
  int top = kRow4;
  if (m == 0) top = g == 0.5 ? kRowHalf : kRowPart;
  else if (m == 1) top = kRow1;
  else if (m == 2) top = kRow2;
  // Three measures and five or more share the four-measure row: the chord lane above stays free.
  const CRect rect(MeasPosToX(b - 1, d, 0), top, MeasPosToX(b + m - 1, d + e, 0), top + kBoxHeight);
  auto box = std::make_unique<CChordBoxItem>(&rect, 0, this);
  box->AddRows(rows);
  box->SetMeasureCount(static_cast<short>(m));
  // The times are read back from the pixel edges, so box and picture agree. XToTime adds the
  // scroll itself, which is why it is taken off here.
  box->SetStartTime(XToTime(rect.left - m_scroll, 0));
  box->SetEndTime(XToTime(rect.right - m_scroll, 0));
  m_boxes.push_back(std::move(box));
  return m_boxes.back().get();
}

// Makes one item for each matching event in the first block of the first track. An item's end is
// known only when the next event is read, so the rectangles are set in a last pass over the
// finished list.
void CArrangeCanvas::BuildChordEventItems() {
  m_captured = nullptr;
  m_eventItems.clear();
  CDocReadGuard read(m_doc);
  if (!read.IsOpen()) return;
  _MPTRACKINFO ti{};
  POSITION track = nullptr, nextTrack = nullptr;
  if (!m_doc->GetFirstTrack(&track, &ti, &nextTrack, 0x1F)) return;
  FreeTrackRecord(&ti);
  _MPBLOCKINFO bi{};
  POSITION block = nullptr, nextBlock = nullptr;
  if (!m_doc->GetFirstBlock(track, &block, &bi, &nextBlock, 0x1F)) return;
  FreeBlockRecord(&bi);
  tagMPEVENT rec{};
  POSITION e = nullptr, next = nullptr;
  if (m_doc->GetFirstEventEx(track, block, &e, &rec, &next, 0x3F0FFF)) {
    while (e) {
      if (rec.kind == MPEVENT_META && rec.data && rec.length >= 8 && rec.data[0] == 0x7F && rec.data[3] == 0x01) {
        const CRect none(0, 0, 0, 0);
        auto item = std::make_unique<CChordEvntItem>(&none, 0, this);
        item->SetChordBytes(static_cast<int>(rec.length), rec.data);
        item->SetStartTime(rec.time);
        if (!m_eventItems.empty()) {
          // The previous item ends one tick before this one starts. If both start at the same time
          // the earlier one would have no length, so it is dropped and the later event wins.
          if (static_cast<int64_t>(m_eventItems.back()->GetStartTime()) < rec.time) m_eventItems.back()->SetEndTime(rec.time - 1);
          else m_eventItems.pop_back();
        }
        m_eventItems.push_back(std::move(item));
      }
      ClearEventRecord(&rec);
      if (!next || !m_doc->GetNextEventEx(track, block, &e, &rec, &next, 0x3F0FFF)) break;
    }
    ClearEventRecord(&rec);
  }
  if (!m_eventItems.empty()) {
    _EDT_MEAS m{};
    m_editor->TimeToMeas(m_eventItems.back()->GetStartTime(), m);
    // Nothing follows the last item, so it runs to the end of the measure it starts in.
    m_eventItems.back()->SetEndTime(m_editor->MeasToTime({m.measure + 1, 1, 0}));
  }
  CClientDC* dc = GetSafeHwnd() ? new CClientDC(this) : nullptr;
  for (auto& item : m_eventItems)
    item->SetRectAndText(CRect(TimeToX(item->GetStartTime()), kEventRowTop, TimeToX(item->GetEndTime()), kEventRowBottom), dc);
  delete dc;
}

// Items are stored in song coordinates, so the scroll is added to x. Boxes are asked before event
// items and win where both are hit. Returns null when nothing is there.
CChordBoxItem* CArrangeCanvas::HitTestItem(int visibleX, int y) const {
  for (const auto& box : m_boxes)
    if (box->ItemHitTest(visibleX + m_scroll, y) != -1) return box.get();
  for (const auto& item : m_eventItems)
    if (item->ItemHitTest(visibleX + m_scroll, y) != -1) return item.get();
  return nullptr;
}

// Deselects the boxes whose time contains a chord that changed from outside. While m_chordGuard is
// set the change is the canvas's own and the boxes stay selected. A box's end time is not part of
// it, so a chord at the next box's start does not touch this one.
void CArrangeCanvas::ReleaseBoxesAt(int64_t time) {
  if (m_chordGuard) return;
  for (auto& box : m_boxes)
    if (box->IsSelected() && box->GetStartTime() <= time && time < box->GetEndTime()) {
      box->SetSelected(0);
      box->ClearMarks();
    }
}

// Writes one chord into the marker block, within an edit that the caller has open. The buffer
// remains this method's and is freed whether or not the insert succeeds.
BOOL CArrangeCanvas::WriteChordEvent(int64_t time, BYTE root, BYTE type, BYTE bass, BYTE bassType) {
  auto* data = static_cast<BYTE*>(CoTaskMemAlloc(8));
  if (!data) return FALSE;
  chord::WriteChordRecord(data, root, type, bass, bassType);
  tagMPEVENT rec{};
  rec.kind = MPEVENT_META;
  rec.time = static_cast<int32_t>(time);
  rec.format = MPTIME_TICKS;
  rec.length = 8;
  rec.data = data;
  POSITION event = nullptr;
  const BOOL ok = m_doc->InsertEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, &rec, &event, FALSE);
  CoTaskMemFree(data);
  return ok;
}

// Replaces whatever chord stands at exactly this tick, so that no two chords share a time. The
// guard goes up first, as both the deletion and the insertion are the canvas's own changes.
void CArrangeCanvas::InsertChordAt(int64_t time, BYTE root, BYTE type) {
  const int old = m_chordGuard;
  m_chordGuard = 1;
  DeleteChordsInRange(time, time + 1);
  WriteChordEvent(time, root, type, 0x7F, 0x7F);
  if (old) m_chordGuard = old;
}

void CArrangeCanvas::InsertItemChord(CChordBoxItem* item) {
  const auto& c = item->GetChordBytes();
  if (c.size() >= 8) WriteChordEvent(item->GetStartTime(), c[4], c[5], c[6], c[7]);
}

// Moves the earliest chord at or after from to the time to. Returns FALSE if there is no such
// chord or the document refuses the change.
BOOL CArrangeCanvas::MoveFirstChordFrom(int64_t from, int64_t to) {
  const POSITION track = m_editor->m_markerTrack, block = m_editor->m_markerBlock;
  if (!track || !block) return FALSE;
  tagMPEVENT found{};
  POSITION event = nullptr;
  {
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    POSITION e = nullptr, next = nullptr;
    if (m_doc->GetFirstEventEx(track, block, &e, &rec, &next, 0x3F0000)) {
      while (e && !event) {
        if (rec.kind == MPEVENT_META && IsChordData(rec.data, rec.length) && rec.time >= from) {
          event = e;
          found = rec;
          // The data buffer now belongs to found. Emptying rec keeps the ClearEventRecord below
          // from releasing it while SetEvent still needs it.
          rec = tagMPEVENT{};
        }
        ClearEventRecord(&rec);
        if (event || !next || !m_doc->GetNextEventEx(track, block, &e, &rec, &next, 0x3F0000)) break;
      }
      ClearEventRecord(&rec);
    }
  }
  if (!event) return FALSE;
  found.time = static_cast<int32_t>(to);
  const BOOL moved = m_doc->SetEvent(track, block, &event, &found, 0xFFFF, FALSE);
  ClearEventRecord(&found);
  return moved;
}

// Deletes the chords with start <= time < end, so a chord exactly at end stays. The events are
// collected first and deleted after the read guard has closed, because deleting during the walk
// would change the list being walked.
void CArrangeCanvas::DeleteChordsInRange(int64_t start, int64_t end) {
  const POSITION track = m_editor->m_markerTrack, block = m_editor->m_markerBlock;
  if (!track || !block) return;
  std::vector<POSITION> doomed;
  {
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    POSITION e = nullptr, next = nullptr;
    if (m_doc->GetFirstEventEx(track, block, &e, &rec, &next, 0x3F0000)) {
      while (e) {
        if (rec.kind == MPEVENT_META && IsChordData(rec.data, rec.length) && start <= rec.time && rec.time < end)
          doomed.push_back(e);
        ClearEventRecord(&rec);
        if (!next || !m_doc->GetNextEventEx(track, block, &e, &rec, &next, 0x3F0000)) break;
      }
      ClearEventRecord(&rec);
    }
  }
  for (POSITION e : doomed) m_doc->DeleteEvent(track, block, e);
}

// Makes sure that each run of beats begins with a chord event. A chord already at the run's start
// is left as it is, whatever it is; empty runs are skipped.
void CArrangeCanvas::RestoreRunChords(const CChordBoxItem::Runs& runs) {
  for (size_t i = 0; i < runs.starts.size() && i < runs.ends.size(); ++i) {
    if (runs.starts[i] >= runs.ends[i]) continue;
    // The song's events, not the cache: the cache follows the edit only when it closes.
    bool present = false;
    {
      CDocReadGuard read(m_doc);
      tagMPEVENT rec{};
      POSITION e = nullptr, next = nullptr;
      if (m_doc->GetFirstEventEx(m_editor->m_markerTrack, m_editor->m_markerBlock, &e, &rec, &next, 0x3F0000)) {
        while (e) {
          if (rec.kind == MPEVENT_META && IsChordData(rec.data, rec.length) && rec.time == runs.starts[i]) present = true;
          ClearEventRecord(&rec);
          if (present || !next || !m_doc->GetNextEventEx(m_editor->m_markerTrack, m_editor->m_markerBlock, &e, &rec, &next, 0x3F0000))
            break;
        }
        ClearEventRecord(&rec);
      }
    }
    if (!present) InsertChordAt(runs.starts[i], runs.codes[i], runs.types[i]);
  }
}

// Clears the chords under an item but keeps the harmony behind it; the item's own chord is written
// elsewhere. If the last chord removed began at 0 and the item covers 0 to 1920, that chord is
// written again at 1920, where it would still have been sounding. This is not needed if a chord
// already stands at end or the removed one equals the item's.
void CArrangeCanvas::ReplaceChordsUnderItem(int64_t start, int64_t end, CChordBoxItem* item) {
  const POSITION track = m_editor->m_markerTrack, block = m_editor->m_markerBlock;
  std::vector<POSITION> doomed;
  std::vector<BYTE> lastData;
  int64_t lastTime = -1;
  bool atEnd = false;
  {
    CDocReadGuard read(m_doc);
    tagMPEVENT rec{};
    POSITION e = nullptr, next = nullptr;
    if (m_doc->GetFirstEventEx(track, block, &e, &rec, &next, 0x3F0000)) {
      while (e && rec.time <= end + 1) {
        if (rec.kind == MPEVENT_META && IsChordData(rec.data, rec.length)) {
          if (rec.time == end) atEnd = true;
          if (start <= rec.time && rec.time < end) {
            doomed.push_back(e);
            lastData.assign(rec.data, rec.data + rec.length);
            lastTime = rec.time;
          }
        }
        ClearEventRecord(&rec);
        if (!next || !m_doc->GetNextEventEx(track, block, &e, &rec, &next, 0x3F0000)) break;
      }
      ClearEventRecord(&rec);
    }
  }
  for (POSITION e : doomed) m_doc->DeleteEvent(track, block, e);
  if (!atEnd && lastTime >= 0 && lastData != item->GetChordBytes() && lastData.size() >= 8)
    WriteChordEvent(end, lastData[4], lastData[5], lastData[6], lastData[7]);
}

// Empties the box's time range in the song and marks that range as covered in the other selected
// boxes that overlap it. Those boxes then get missing chords back at the starts of their uncovered
// runs: with a box over measures 1 to 4 and this one over measure 2, a run from measure 3 has no
// event of its own and needs one.
void CArrangeCanvas::ClearRangeForBox(CChordBoxItem* box) {
  box->ClearMarks();
  DeleteChordsInRange(box->GetStartTime(), box->GetEndTime());
  for (auto& s : m_boxes) {
    if (s.get() == box || !s->IsSelected()) continue;
    CRect both;
    // Both rectangles are given the same height of one pixel, so only the overlap in time counts
    // and not the row the boxes lie in.
    const CRect a(box->m_rect.left, 0, box->m_rect.right, 1), b(s->m_rect.left, 0, s->m_rect.right, 1);
    if (!both.IntersectRect(&a, &b)) continue;
    if (s->MarkRange(box->GetStartTime(), box->GetEndTime()) == 1) {
      CChordBoxItem::Runs runs;
      s->CollectUnmarkedRuns(runs);
      RestoreRunChords(runs);
    }
  }
}

// Gives the time of a deselected box back to the boxes beneath it. For each of its own runs it
// looks, newest box first, for another selected box with a covered run that contains it; that
// box's chord is written there and the beats are unmarked. If no run finds such a box, the chords
// in the runs are deleted.
void CArrangeCanvas::ReleaseBoxChords(CChordBoxItem* box) {
  CChordBoxItem::Runs own;
  box->CollectUnmarkedRuns(own);
  bool restored = false;
  for (size_t i = 0; i < own.starts.size(); ++i) {
    for (auto it = m_boxes.rbegin(); it != m_boxes.rend(); ++it) {
      CChordBoxItem* s = it->get();
      if (s == box || !s->IsSelected()) continue;
      CRect both;
      const CRect a(box->m_rect.left, 0, box->m_rect.right, 1), b(s->m_rect.left, 0, s->m_rect.right, 1);
      if (!both.IntersectRect(&a, &b) || !s->HasMarkedBeats()) continue;
      CChordBoxItem::Runs marked;
      s->CollectMarkedRuns(marked);
      bool covered = false;
      for (size_t j = 0; j < marked.starts.size(); ++j)
        if (marked.starts[j] <= own.starts[i] && own.ends[i] <= marked.ends[j]) {
          DeleteChordsInRange(own.starts[i], own.ends[i]);
          InsertChordAt(own.starts[i], marked.codes[j], marked.types[j]);
          s->UnmarkRange(own.starts[i], own.ends[i]);
          restored = covered = true;
          break;
        }
      if (covered) break;
      if (restored) break;
    }
  }
  if (!restored)
    for (size_t i = 0; i < own.starts.size(); ++i) DeleteChordsInRange(own.starts[i], own.ends[i]);
}

// Carries a box's new selection state into the song, so the caller switches the state first. A
// deselected box gives up its chords and a selected one writes its chosen row. If the edit cannot
// be opened, the state is switched back and FALSE returned. With inside set, a selected box is
// written into an edit the caller already holds.
BOOL CArrangeCanvas::ApplyChordBox(CChordBoxItem* box, BOOL inside) {
  if (!box->IsSelected()) {
    if (!m_editor->OpenEdit(LoadText(IDS_DELETE_CHORD, "Delete Chord Event"))) {
      box->SetSelected(1);
      return FALSE;
    }
    const int old = m_chordGuard;
    m_chordGuard = 1;
    ReleaseBoxChords(box);
    m_editor->CloseEdit(FALSE);
    if (old) m_chordGuard = old;
    if (GetSafeHwnd()) {
      Invalidate(FALSE);
      UpdateWindow();
    }
    return TRUE;
  }
  const int old = m_chordGuard;
  if (!inside) {
    if (!m_editor->OpenEdit(LoadText(IDS_INSERT_CHORD, "Insert Chord Event"))) {
      box->SetSelected(0);
      return FALSE;
    }
    m_chordGuard = 1;
  }
  ClearRangeForBox(box);
  const int row = box->GetChosenRow(), c = box->GetRowLength(row);
  _EDT_MEAS start{};
  m_editor->TimeToMeas(box->GetStartTime(), start);
  const int n = box->GetMeasureCount();
  for (int i = 0; i < c; ++i) {
    int64_t t = box->GetStartTime();
    if (i > 0) {
      // The row's c chords are spread evenly over n measures, on measure starts or middles. For n
      // = 2 and c = 4, i = 1 gives measure 0 with remainder 2, so the middle of the first measure;
      // i = 2 gives the start of the second and i = 3 its middle.
      const int h = start.measure + i * n / c;
      t = m_editor->MeasToTime({h, 1, 0});
      if ((i * n) % c != 0) t += (m_editor->MeasToTime({h + 1, 1, 0}) - t) / 2;
    }
    InsertChordAt(t, box->GetRowCode(row, i), box->GetRowType(row, i));
  }
  if (!inside) {
    m_editor->CloseEdit(FALSE);
    if (old) m_chordGuard = old;
  }
  return TRUE;
}

// Writes the selected boxes again in list order, so a later box overrides an earlier one where
// they overlap. The edit has to be open already.
void CArrangeCanvas::ReapplySelectedBoxes() {
  for (auto& box : m_boxes)
    if (box->IsSelected()) ApplyChordBox(box.get(), TRUE);
}

void CArrangeCanvas::SelectAllBlocks() {
  m_selectedBlocks.clear();
  for (POSITION p = m_editor ? m_editor->GetHeadStylePos() : nullptr; p;) {
    CStyleBlk* b = nullptr;
    if (!m_editor->GetNextStyle(p, &b) || !b) break;
    if (b->m_visible) m_selectedBlocks.push_back(b);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---------------------------------------------------------------- commands on the selection

BOOL CArrangeCanvas::AnyChordSelected() const {
  for (const ChordEntry& c : m_chords)
    if (m_doc->IsEventSelected(c.event)) return TRUE;
  return FALSE;
}

// What is selected now decides what gets selected: with at least one block selected it takes all
// visible blocks, otherwise all chords.
void CArrangeCanvas::SelectAll() {
  if (!Attached()) return;
  if (!m_selectedBlocks.empty()) {
    SelectAllBlocks();
    return;
  }
  CDocEditGuard edit;
  if (!edit.Open(m_doc, "")) return;
  m_doc->ClearEventSelection();
  for (ChordEntry& c : m_chords) {
    POSITION event = c.event;
    // Marking can give the event a new position. The cache must take it over, because
    // FindChordEntry matches later notifications by that position.
    if (m_doc->MarkEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, &event) && event) {
      CSingleLock hold(&m_doc->m_lock, TRUE);
      c.event = event;
    }
    m_doc->AddSelectedEvent(c.event);
  }
  m_doc->EndEdit(TRUE);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CArrangeCanvas::DeleteSelection() {
  if (!Attached()) return;
  if (!m_selectedBlocks.empty()) {
    if (!m_editor->OpenEdit(UndoText(IDS_DELETE_BLOCK, "Delete StyleBlock"))) return;
    for (CStyleBlk* b : m_selectedBlocks) m_editor->RemoveAtStyle(b);
    m_editor->CloseEdit(FALSE);
    m_selectedBlocks.clear();
  } else if (AnyChordSelected()) {
    if (!m_editor->OpenEdit(UndoText(IDS_DELETE_CHORDS, "Delete Chord Event"))) return;
    // The positions are copied first, since a deletion notice makes OnChordDeleted erase from
    // m_chords. All deletions share one edit and so form one undo step.
    std::vector<POSITION> doomed;
    for (const ChordEntry& c : m_chords)
      if (m_doc->IsEventSelected(c.event)) doomed.push_back(c.event);
    for (POSITION e : doomed) m_doc->DeleteEvent(m_editor->m_markerTrack, m_editor->m_markerBlock, e);
    m_editor->CloseEdit(FALSE);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Writes the selected blocks out as MIDI tracks and returns the numbers of the new tracks for
// display, such as " 3, 5". The result is empty if nothing is selected, the edit cannot be opened
// or no track was added.
CString CArrangeCanvas::ExpandToMidiTrack() {
  CString list;
  if (!Attached() || m_selectedBlocks.empty()) return list;
  if (m_editor->IsPlaying()) {
    m_editor->Stop();
    ::Sleep(200);
  }
  CWaitCursor wait;
  if (!m_editor->OpenEdit(UndoText(IDS_EXPAND, "Expand to MIDI Track"))) return list;
  // One run object serves all blocks, so the tracks added by each of them are gathered in a single
  // list.
  arrange::StyleRun run;
  m_editor->ForgetPreparedBlock();
  for (CStyleBlk* b : m_selectedBlocks) b->Expand(m_editor, &run);
  m_editor->CloseEdit(FALSE);
  for (POSITION track : run.newTracks) {
    if (!track) continue;
    CString number;
    number.Format(list.IsEmpty() ? " %d" : ", %d", static_cast<int>(m_editor->GetTrkNo(track)));
    list += number;
  }
  return list;
}

// Removes overlaps between visible blocks, one at a time, until none is left, and returns whether
// anything changed. It opens no edit itself. After each change the scan starts again from the
// head, because moving or removing a block can create a new overlap or alter the list.
BOOL CArrangeCanvas::LineUpBlocks() {
  if (!m_editor) return FALSE;
  BOOL changed = FALSE;
  for (bool again = true; again;) {
    again = false;
    for (POSITION p = m_editor->GetHeadStylePos(); p && !again;) {
      CStyleBlk* b = nullptr;
      if (!m_editor->GetNextStyle(p, &b) || !b) break;
      if (!b->m_visible) continue;
      CStyleBlk* o = nullptr;
      for (POSITION q = m_editor->GetHeadStylePos(); q;) {
        CStyleBlk* c = nullptr;
        if (!m_editor->GetNextStyle(q, &c) || !c) break;
        // Looks for another block that starts inside b, its first tick included. Blocks that
        // merely touch, one ending where the next starts, do not count.
        if (c != b && c->m_visible && b->GetTimeTop() <= c->GetTimeTop() && c->GetTimeTop() < b->GetTimeEnd()) {
          o = c;
          break;
        }
      }
      if (!o) continue;
      if (o->GetTimeTop() > b->GetTimeTop()) {
        // The later block wins: b is cut to end where o starts. Blocks from 0 to 3840 and from
        // 1920 to 5760 become 0 to 1920 and 1920 to 5760.
        m_editor->StyleMove(b, b->GetTimeTop(), o->GetTimeTop());
      } else if (o->GetTimeEnd() == b->GetTimeEnd()) {
        // Both cover the same time, so one is enough. The removed block also leaves the selection,
        // which would otherwise keep pointing at it.
        m_editor->RemoveAtStyle(b);
        b->m_visible = FALSE;
        std::erase(m_selectedBlocks, b);
      } else {
        CStyleBlk* longer = o->GetTimeEnd() > b->GetTimeEnd() ? o : b;
        CStyleBlk* shorter = longer == o ? b : o;
        // Both start together, so the longer one keeps only the part behind the shorter: 0 to 1920
        // and 0 to 3840 become 0 to 1920 and 1920 to 3840.
        m_editor->StyleMove(longer, shorter->GetTimeEnd(), longer->GetTimeEnd());
      }
      changed = TRUE;
      again = true;
    }
  }
  if (changed && GetSafeHwnd()) Invalidate(FALSE);
  return changed;
}

// Stretches the earliest selected block up to the latest end and removes the others; gaps and
// unselected blocks between them are not considered. Blocks from 0 to 1920 and from 3840 to 5760
// become one from 0 to 5760. It becomes the only selected block.
BOOL CArrangeCanvas::ConnectSelectedBlocks() {
  if (m_selectedBlocks.empty() || !m_editor->OpenEdit(UndoText(IDS_CONNECT, "Connect Style Block"))) return FALSE;
  CStyleBlk* first = m_selectedBlocks.front();
  DWORD end = 0;
  for (CStyleBlk* b : m_selectedBlocks) {
    if (b->GetTimeTop() < first->GetTimeTop()) first = b;
    end = std::max<DWORD>(end, b->GetTimeEnd());
  }
  // The earliest block already reaches the latest end, as it does when only one is selected. There
  // is nothing to stretch, so the edit is closed unused and the others stay.
  if (end == first->GetTimeEnd()) {
    m_editor->CloseEdit(TRUE);
    return FALSE;
  }
  for (CStyleBlk* b : m_selectedBlocks)
    if (b != first) m_editor->RemoveAtStyle(b);
  m_editor->StyleMove(first, first->GetTimeTop(), end);
  m_selectedBlocks.assign(1, first);
  m_editor->CloseEdit(FALSE);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return TRUE;
}

// Splits a block at the measure line nearest to the given position. It refuses when that line is
// not inside the block, since one part would then be empty.
BOOL CArrangeCanvas::DivideBlockAt(CStyleBlk* block, int visibleX) {
  const int64_t t = XToTime(visibleX, 1);
  _EDT_MEAS at{}, end{};
  m_editor->TimeToMeas(t, at);
  m_editor->TimeToMeas(block->GetTimeEnd(), end);
  // The first measure line at or after the block's end. An end at 5:1:0 gives 5 and so does one at
  // 4:3:0, and in both cases the last line that can split the block is that of measure 4.
  const int endMeasure = end.beat == 1 && end.tick == 0 ? end.measure : end.measure + 1;
  if (t <= static_cast<int64_t>(block->GetTimeTop()) || at.measure >= endMeasure) return FALSE;
  if (!m_editor->OpenEdit(UndoText(IDS_DIVIDE, "Divide Style Block"))) return FALSE;
  const BOOL split = m_editor->SplitStyle(block, static_cast<unsigned long>(t));
  m_editor->CloseEdit(split ? FALSE : TRUE);
  if (GetSafeHwnd()) Invalidate(FALSE);
  return split;
}

// Formats the pointer's position for display; measure 2, beat 2, tick 336 reads "0002: 2: 336".
CString CArrangeCanvas::PositionText(int visibleX) const {
  const _EDT_MEAS m = XToMeasPos(visibleX);
  CString text;
  text.Format("%04d: %d: %03d", m.measure, m.beat, m.tick);
  return text;
}

