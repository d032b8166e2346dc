/*
 * Keeps one record per block for the tracks after the conductor, and paints the rows from the song
 * together with these records. Song notifications do not touch the display at once: they correct
 * or drop records, queue changes and post a single message, whose handler reads the song and
 * applies the queue. Mouse gestures, drops, pastes and commands go the other way, into undoable
 * song steps, and their effect on the records comes back as notifications. Painting also keeps a
 * resume point per block so that long blocks need not be read from their first event; whatever
 * moves the view left or changes the scale must clear it.
 */
#include "main/trackwin/TrkBlkRoll.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

#include "framework/ui/EditorBars.h"
#include "framework/ui/TimeEdit.h"
#include "framework/view/CurveTracker.h"
#include "framework/view/EditTools.h"
#include "framework/view/PaneTracker.h"
#include "framework/view/EventTransform.h"
#include "interfaces/MPGuids.h"
#include "interfaces/TrackWindowHost.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/host/EventConversion.h"
#include "main/trackwin/BlkDoc.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/BlockTransform.h"
#include "main/trackwin/SongBlocks.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/TrkGeometry.h"
#include "main/trackwin/TrkParamView.h"
#include "main/trackwin/ToolCursors.h"
#include "main/trackwin/TrkArrowTool.h"
#include "main/trackwin/TrkAuditionTool.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Edit.h"
#include "platform/win32/CodePage.h"

IMPLEMENT_DYNAMIC(CTrkBlkRoll, CRollWnd)  // the event pane has no class record of its own

namespace {
// 0x0400 is WM_USER, so the rename message is private to this window class. The edit control's id
// ties its kill-focus notification to OnNameKillFocus through the message map, so the id given to
// the control and the id in the map must be the same constant.
constexpr UINT kNameEditorId = 119, kFinishRename = 0x0400 + 121;
}

BEGIN_MESSAGE_MAP(CTrkBlkRoll, CEventRollWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_KILLFOCUS()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SETCURSOR()
  ON_WM_CONTEXTMENU()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TRK_REBUILD, &CTrkBlkRoll::OnRebuild)
  ON_MESSAGE(kFinishRename, &CTrkBlkRoll::OnFinishRename)
  ON_EN_KILLFOCUS(kNameEditorId, &CTrkBlkRoll::OnNameKillFocus)
END_MESSAGE_MAP()

using namespace zep::trackwin;

namespace {
// {D9AB8261-755A-11D5-BB24-00B0D0D2CEA4}: a block being recorded reports its extent.
const GUID kRecBlockKind = {0xD9AB8261, 0x755A, 0x11D5, {0xBB, 0x24, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4}};
// OnTimer answers to this id and ignores all others. The audition tool defines id 8 for its cursor
// timer, so a new timer here needs a number that differs from both.
constexpr UINT_PTR kRebuildRetryTimer = 7;
// COLORREF values hold blue in the high byte and red in the low one. 0xD5FF00 is therefore red 0,
// green 255, blue 213, not the red-first reading usual in web notation.
constexpr COLORREF kSelectedFill = 0xD5FF00, kFrameLight = 0xAAAAAA, kFrameDark = 0x505050;
constexpr UINT kStartWaveEditor = 33110;  // the main frame's command: the wave editor on the selection

int RowMarginOf(int top, int bottom) { return RowMargin(bottom - top); }

// The progress of a peak build in the active song's status bar: the text in pane 0, the bar in
// pane 1, both blanked when the build ends.
class StatusPeakProgress : public IPeakProgress {
 public:
  void Begin(UINT total) override {
    auto* app = dynamic_cast<ITrackWindowApp*>(AfxGetApp());
    // Without a suitable application object there is no progress display, and Step then does
    // nothing. The range's upper end is kept at 1 or more, so an empty build does not set up a
    // range that ends at zero.
    m_progress = app ? app->CreateStatusProgress() : nullptr;
    if (!m_progress) return;
    m_progress->SetRange(1, static_cast<int>(std::max<UINT>(total, 1)));
    m_progress->SetText(0, "Converting wave data...");
  }
  void Step(UINT done) override {
    if (m_progress) m_progress->SetPos(1, static_cast<int>(done));
  }
  void End() override { m_progress.reset(); }

 private:
  std::unique_ptr<IStatusProgress> m_progress;
};

// The audio event at a block's start: its region and the tick where the region ends.
bool FindWaveEvent(const CBrevanoDoc* song, POSITION track, POSITION block, int start, SongEventData* out,
                   POSITION* where, int* audioEnd) {
  if (!FindWaveEventAtStart(song, track, block, out, where)) return false;
  // The region's length is a time, so its end is found by going from the start tick to time,
  // adding the length and converting back. The same sound therefore covers more ticks where the
  // tempo is faster, and the result must be worked out again whenever the tempo map or the block's
  // start changes.
  if (audioEnd) *audioEnd = song->TimeToTick(song->TickToTime(start) + AudioRegionEnd(out) - AudioRegionStart(out));
  return true;
}
}  // namespace

CTrkBlkRoll::CTrkBlkRoll(CBlkDoc* doc, CBrevanoDoc* song) : CEventRollWnd(doc), m_doc(doc), m_song(song) {
  // The zoom is in ticks per pixel: at 64 a stretch of 3840 ticks is 60 pixels wide, and a larger
  // number shows more of the song. SetZoom keeps it at 1 or above.
  m_zoom = 64;
  m_grid = 0;
  m_background = 6836559;
  // In tool-index order: arrow, pen, eraser, scissors, glue, audition.
  m_tools = {new CTrkArrowTool(this),
             new CPenTool(this, 0U),
             new CEraserTool(this, 0U),
             new CScissorsTool(this, 0U, static_cast<CScissorsTool::CutOp>(&CTrkBlkRoll::Cut)),
             new CGlueTool(this, 0U, static_cast<CGlueTool::JoinOp>(&CTrkBlkRoll::Join)),
             new CTrkAuditionTool(this, song)};
  // A tool's place in the list is its index everywhere: GetTool reports it, SelectTool takes it
  // and the cursor is chosen by it. Inserting or reordering tools means changing the index
  // constants and cursors along with the list. The arrow, index 0, gets no cursor here.
  for (size_t i = 1; i < m_tools.size(); ++i) m_tools[i]->m_cursor = TrkToolCursor(static_cast<int>(i));
  SelectTool(kToolArrow);
  if (CWinApp* app = AfxGetApp()) {
    UINT grid = app->GetProfileInt("Settings", "Grid", 0);
    // The low 15 bits are the grid index and bit 0x8000 turns snapping off. An index above 104
    // falls back to 0 while the bit is kept, so a stored 0x8000 + 200 becomes 0x8000: still no
    // snapping, with the coarsest grid underneath.
    if ((grid & 0x7FFF) > 104) grid &= 0x8000;
    m_grid = static_cast<WORD>(grid);
    m_background = app->GetProfileInt("Settings", "Background Color", 6836559);
    m_scrollOff = app->GetProfileInt("Settings", "Scroll Lock", 0) ? TRUE : FALSE;
  }
}

CTrkBlkRoll::~CTrkBlkRoll() {
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt("Settings", "Grid", m_grid);
    app->WriteProfileInt("Settings", "Background Color", static_cast<int>(m_background));
    app->WriteProfileInt("Settings", "Scroll Lock", m_scrollOff ? 1 : 0);
  }
  ReleaseItems();
  // OnDestroy has normally ended a rename already and set the pointer to null, in which case this
  // does nothing. It matters when an editor object is left over without that call.
  delete m_nameEditor;
}

int CTrkBlkRoll::OnCreate(LPCREATESTRUCT cs) {
  // The row source must be set before the window is created, because creation is refused without
  // it. The other methods still test m_rows, as they can be called on the object while it has no
  // rows.
  if (!m_rows) return -1;
  if (CEventRollWnd::OnCreate(cs) == -1) return -1;
  CreateLocalizedFont(&m_font, 9, this, 700, "ＭＳ Ｐゴシック", "Arial");
  return 0;
}

void CTrkBlkRoll::OnSize(UINT type, int cx, int cy) {
  CEventRollWnd::OnSize(type, cx, cy);
  ClearDrawingCache();
}

void CTrkBlkRoll::SetBackgroundColor(COLORREF c) {
  m_background = c;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The index holds two choices. Its remainder by 7 halves the whole 3840 ticks that many times, and
// its quotient picks plain, dotted or two-thirds values. Index 3 gives 480; index 9 gives 960
// dotted, that is 1440; index 16 gives 960 * 2 / 3 = 640. All indexes from 14 up are of the
// two-thirds kind.
int CTrkBlkRoll::GridTicks() const {
  const int index = m_grid & 0x7FFF;
  int ticks = 3840 >> (index % 7);
  switch (index / 7) {
    case 0: break;
    case 1: ticks = ticks * 3 / 2; break;  // dotted
    default: ticks = ticks * 2 / 3; break;  // tuplets
  }
  return std::max(1, ticks);
}

// Rounds to the nearest grid line, with a tie going up: on a 480 grid 700 becomes 480 and 720
// becomes 960. A negative tick becomes 0 when snapping is on, but comes back unchanged when it is
// off, so callers that need a valid song time clamp the value themselves before they call.
int CTrkBlkRoll::Snap(int tick) const {
  if (m_grid & 0x8000) return tick;
  const int g = GridTicks();
  if (tick < 0) return 0;
  return (tick + g / 2) / g * g;
}

void CTrkBlkRoll::SetZoom(WORD zoom) {
  if (zoom < 1) zoom = 1;
  // The anchor: the first selected block in view, else the song position when it is in view.
  CRect client;
  GetClientRect(&client);
  const int left = TickAtClientX(0), right = TickAtClientX(client.Width());
  int anchor = -1;
  {
    CSongEdit read(m_song, 0);
    if (read.IsOpen()) {
      for (const auto& item : m_items) {
        if (item.track == m_song->GetConductorTrack() || !m_song->IsBlockSelected(item.block)) continue;
        CRect r = GetBlockItemRect(item.track, item.block), both;
        if (both.IntersectRect(&r, &client)) {
          // A block that began left of the view is anchored at the view's left edge, since its own
          // start is not on screen. The search takes the first match in record order, which need
          // not be the earliest block, as rebuilt records are appended at the end.
          anchor = std::max(item.start, left);
          break;
        }
      }
    }
  }
  if (anchor < 0) {
    const int position = m_song->GetSongPosition();
    if (position > left && position < right) anchor = position;
  }
  // The anchor's distance from the left edge is noted under the old scale and restored under the
  // new one. With the anchor at content x 500 and the origin at 300 the distance is 200; if the
  // new scale puts it at 1000, the origin becomes 800. Reading the distance after m_zoom changes
  // would lose the place. Near the song's start the origin stops at 0 and the anchor shifts.
  const int noted = anchor >= 0 ? ContentXOfTick(anchor) - m_originX : 0;
  ClearDrawingCache();
  m_zoom = zoom;
  if (anchor >= 0) m_originX = std::max(0, ContentXOfTick(anchor) - noted);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CTrkBlkRoll::ScrollBy(int dx, int dy) {
  // Resume points found for one left edge still lie before anything needed further right, so
  // scrolling right can keep them. Scrolling left may bring back events that lie before a resume
  // point, which would then be missing from the drawing.
  if (dx < 0 || dy != 0) ClearDrawingCache();
  CEventRollWnd::ScrollBy(dx, dy);
}

void CTrkBlkRoll::SetPlayPosition(int tick) {
  if (tick < m_playPosition) ClearDrawingCache();
  const int old = m_playPosition;
  m_playPosition = tick;
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // Both the old and the new place of the line are repainted, each as a strip three pixels wide,
  // so that the line is removed from one and drawn in the other without painting the whole pane at
  // every step of playback.
  for (int t : {old, tick}) {
    const int x = ContentXOfTick(t) - m_originX;
    CRect line(x - 1, 0, x + 2, client.bottom);
    InvalidateRect(&line, FALSE);
  }
  if (m_playScroll && !m_scrollOff) {
    const int x = ContentXOfTick(tick) - m_originX;
    // When the position leaves the view, the view jumps so that the line stands 20 pixels from the
    // left edge, leaving nearly the whole width for what comes next. Close to the song's start the
    // origin stays at 0 and the line stands further left.
    if (x < 0 || x >= client.Width()) SetScrollOrigin(std::max(0, ContentXOfTick(tick) - 20), m_originY);
  }
}

// ---- Records ----

void CTrkBlkRoll::ReleaseItems() {
  // Each record holds its own hold on a peak cache, taken by AttachWave. Clearing the list without
  // giving these back would leave the caches acquired, so records are removed through here or
  // through EraseRecords.
  for (auto& item : m_items) CWavePeakCacheList::Release(item.cache);
  m_items.clear();
}

void CTrkBlkRoll::AttachWave(TrkBlockItem* item, DWORD trackType) {
  SongEventData wave{};
  POSITION where = nullptr;
  int audioEnd = 0;
  if (trackType != TRACK_AUDIO || !FindWaveEvent(m_song, item->track, item->block, item->start, &wave, &where, &audioEnd))
    return;
  // The old cache is given back before another is acquired, which lets the method run again on a
  // record whose wave has changed. The early return above leaves the record untouched when the
  // track is not an audio track or no wave event stands at the block's start.
  CWavePeakCacheList::Release(item->cache);
  item->cache = nullptr;
  item->waveEvent = where;
  item->audioEnd = audioEnd;
  item->regionStart = AudioRegionStart(&wave);
  item->regionEnd = AudioRegionEnd(&wave);
  StatusPeakProgress progress;
  // Acquiring may build the peaks, which is why a progress display is at hand. A wave without a
  // path keeps its region and end in the record but gets no cache; DrawAudioBlock then draws the
  // frame at the sound's length and leaves out the waveform.
  if (const WCHAR* path = AudioPath(&wave)) item->cache = m_caches.Acquire(zep::FromUtf16(path), &progress);
}

bool CTrkBlkRoll::AddBlockItem(const BlockData& data, POSITION track, POSITION block) {
  TrkBlockItem item;
  item.type = data.type;
  item.start = data.start;
  item.end = data.end;
  item.value = data.recordState;
  item.linkTrack = data.linkTrack;
  item.linkBlock = data.linkBlock;
  item.name = data.name;
  item.colour = data.colour;
  item.track = track;
  item.block = block;
  TrackData td;
  if (m_song->GetTrackData(track, &td)) AttachWave(&item, td.type);
  m_items.push_back(std::move(item));
  return true;
}

namespace {
TrkTrackView TrackViewOfData(const TrackData& data) {
  // The channel filter applies only to a track that plays every channel: its display channel.
  const DWORD shown = data.channel == 0xFFFFFFFF ? data.paramChannel : kNoChannelFilter;
  return TrkTrackView{data.type, data.paramKinds, shown, data.paramController, data.folder};
}
}  // namespace

// Appends records without looking for old ones of the same track. Callers clear them first,
// RebuildAll by releasing everything and ApplyPending by erasing the track's records; otherwise
// blocks would be listed twice.
void CTrkBlkRoll::RebuildTrackItems(POSITION track) {
  CSongEdit read(m_song, 0);
  if (!read.IsOpen()) return;
  TrackData data;
  if (track == m_song->GetConductorTrack() || !m_song->GetTrackData(track, &data)) return;
  m_show[track] = TrackViewOfData(data);
  for (POSITION b = m_song->GetFirstBlockPosition(track); b;) {
    // GetNextBlockData moves the position on to the next block, so the handle of the block being
    // read has to be saved first. The same pattern recurs in the other walks over blocks and
    // events.
    POSITION block = b;
    BlockData bd;
    if (!m_song->GetNextBlockData(track, &b, &bd) || !AddBlockItem(bd, track, block)) break;
  }
}

void CTrkBlkRoll::RebuildAll() {
  m_doc->SendToolHint(0);
  CSongEdit read(m_song, 0);
  // The song is opened before the old records are released, so a song that cannot be read leaves
  // the display as it was instead of empty.
  if (!read.IsOpen()) return;
  ReleaseItems();
  m_show.clear();
  POSITION p = m_song->Tracks().GetHeadPosition();
  // The head of the track list is stepped over, as the conductor track has no rows of blocks here.
  // Track index 1 is thus the first track that drops and pastes can use.
  if (p) m_song->Tracks().GetNext(p);
  while (p) {
    POSITION track = p;
    m_song->Tracks().GetNext(p);
    RebuildTrackItems(track);
  }
  read.Close();
  if (m_view) m_view->UpdateHorizontalRange();
}

void CTrkBlkRoll::RebuildPeakCaches() {
  StatusPeakProgress progress;
  m_caches.RebuildAll(&progress);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

const TrkBlockItem* CTrkBlkRoll::FindItem(POSITION track, POSITION block) const {
  for (const auto& item : m_items)
    if (item.track == track && item.block == block) return &item;
  return nullptr;
}

// The pointer is good for the change at hand and no longer. Callers look the record up anew each
// time and do not hold it across AddBlockItem or EraseRecords, which alter the list it points
// into.
TrkBlockItem* CTrkBlkRoll::MutableItem(POSITION track, POSITION block) {
  return const_cast<TrkBlockItem*>(FindItem(track, block));
}

const TrkTrackView* CTrkBlkRoll::TrackViewOf(POSITION track) const {
  auto it = m_show.find(track);
  return it != m_show.end() ? &it->second : nullptr;
}

TrkTrackView CTrkBlkRoll::ShowOf(POSITION track) const {
  const TrkTrackView* v = TrackViewOf(track);
  return v ? *v : TrkTrackView{};
}

int CTrkBlkRoll::RowTop(POSITION track, int* bottom) const {
  const TrkRowSpan span = m_rows ? m_rows->Tree().TrackRowSpan(track) : TrkRowSpan{};
  if (bottom) *bottom = span.bottom;
  return span.top;
}

// Gives client coordinates, and an empty rectangle when the block has no record or its track no
// row, which AddInvalid ignores. An audio block reaches to the end of its sound if that is later
// than its own end. Since the place comes from the record, a change has to ask for the old
// rectangle before it alters or erases the record.
CRect CTrkBlkRoll::GetBlockItemRect(POSITION track, POSITION block) const {
  const TrkBlockItem* item = FindItem(track, block);
  int bottom = -1;
  const int top = RowTop(track, &bottom);
  if (!item || top < 0) return CRect(0, 0, 0, 0);
  const int end = item->waveEvent ? std::max(item->end, item->audioEnd) : item->end;
  CRect r(ContentXOfTick(item->start), top, ContentXOfTick(end), bottom);
  r.OffsetRect(-m_originX, -m_originY);
  r.InflateRect(1, 1);
  return r;
}

// ---- Change tracking ----

void CTrkBlkRoll::AddInvalid(const CRect& r) {
  if (r.IsRectEmpty()) return;
  // Changes are gathered into one bounding rectangle, and a single call in FlushInvalidRect passes
  // it to the window. Two distant changes therefore repaint what lies between them too. Collecting
  // first keeps the window from painting halfway through a group of changes.
  if (m_invalid.IsRectEmpty()) m_invalid = r;
  else m_invalid.UnionRect(&m_invalid, &r);
}

void CTrkBlkRoll::FlushInvalidRect() {
  if (m_invalid.IsRectEmpty()) return;
  if (GetSafeHwnd()) InvalidateRect(&m_invalid, FALSE);
  m_invalid.SetRectEmpty();
}

void CTrkBlkRoll::InvalidateClient() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  AddInvalid(client);
}

void CTrkBlkRoll::InvalidateTrackRow(POSITION track) {
  int bottom = -1;
  const int top = RowTop(track, &bottom);
  if (top < 0 || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // The extra pixel at the bottom takes in the line that Draw puts exactly on the row's lower
  // edge.
  AddInvalid(CRect(client.left, top - m_originY, client.right, bottom - m_originY + 1));
}

// The value tells ApplyPending how much work to do: 0 reads the object anew and replaces its
// records, 1 refreshes what is already there. The handles are stored, not the data, so the song's
// state at the time of the rebuild is what gets shown.
void CTrkBlkRoll::Queue(int level, POSITION track, POSITION block, POSITION event, int value) {
  const MPOBJECTID ids{track, block, event};
  m_changes.AddTail(new CNotifyObj(level, &ids, value));
  m_changesPending = true;
}

void CTrkBlkRoll::RemovePending(int level, POSITION track, POSITION block, POSITION event) {
  const MPOBJECTID ids{track, block, event};
  // Only the changes of that level: a block's removal leaves its events' changes alone.
  for (POSITION p = m_changes.GetHeadPosition(); p;) {
    // The position is advanced before the entry is removed, because the removed entry's position
    // can no longer be used to go on. At track level only the track handle is compared, at block
    // level also the block, at event level all three.
    POSITION here = p;
    const CNotifyObj* c = m_changes.GetNext(p);
    if (c->m_kind == level && c->m_ids.track == ids.track && (level < 2 || c->m_ids.block == ids.block) &&
        (level < 3 || c->m_ids.event == ids.event))
      m_changes.RemoveAt(here);
  }
}

namespace {
bool IsOwn(const TrkBlockItem& i, POSITION track, POSITION block) { return i.track == track && i.block == block; }
// A link shows the content of the block it points to, so a change to that block concerns the
// link's record as well. Both handles of the source are compared.
bool IsOwnOrLink(const TrkBlockItem& i, POSITION track, POSITION block) {
  return IsOwn(i, track, block) || (i.type == BLOCK_LINK && i.linkTrack == track && i.linkBlock == block);
}
}  // namespace

std::vector<TrkBlockItem*> CTrkBlkRoll::RecordsShowing(POSITION track, POSITION block) {
  std::vector<TrkBlockItem*> out;
  for (auto& item : m_items)
    if (IsOwnOrLink(item, track, block)) out.push_back(&item);
  return out;
}

void CTrkBlkRoll::EraseRecords(const std::function<bool(const TrkBlockItem&)>& pick, bool invalidate) {
  for (auto it = m_items.begin(); it != m_items.end();) {
    if (!pick(*it)) {
      ++it;
      continue;
    }
    // The rectangle is looked up through the record, so it must be taken before the erase below.
    // Callers that repaint the area themselves pass false. The resume point and the peak cache go
    // with the record, as nothing else would remove them.
    if (invalidate) AddInvalid(GetBlockItemRect(it->track, it->block));
    m_drawCache.erase(it->block);
    CWavePeakCacheList::Release(it->cache);
    it = m_items.erase(it);
  }
}

void CTrkBlkRoll::RemoveBlockRecords(POSITION track, POSITION block) {
  EraseRecords([&](const TrkBlockItem& i) { return IsOwnOrLink(i, track, block); }, true);
}

// Link records are removed along with the block's own, because their source handles may be out of
// date. The queued change carries the value 0, and RebuildBlock then searches the song for the
// links again and gives each its record back. A change still waiting for the old handle is
// dropped, as it would be looked up in vain.
void CTrkBlkRoll::ReplaceBlock(POSITION track, POSITION block, POSITION newTrack, POSITION newBlock) {
  RemovePending(MPLEVEL_BLOCK, track, block, nullptr);
  RemoveBlockRecords(track, block);
  Queue(MPLEVEL_BLOCK, newTrack, newBlock, nullptr, 0);
}

// The first matching branch decides, so the order of the tests counts. Bit 0x200000 drops the old
// records and queues a rebuild, 0x20000 only queues one, 0x40000 only drops, and 0x10000 adjusts a
// track that already has a view entry, with no effect on one that has none.
void CTrkBlkRoll::OnTrackEdit(const tagMPNOTIFY& r) {
  POSITION track = r.first.track, newTrack = r.second.track;
  auto deleted = [&] {
    m_show.erase(track);
    EraseRecords([&](const TrkBlockItem& i) { return i.track == track || (i.type == BLOCK_LINK && i.linkTrack == track); },
                 false);
    InvalidateClient();
    RemovePending(MPLEVEL_TRACK, track, nullptr, nullptr);
    // Dropping records queues nothing by itself, so the flag is set by hand. The posted rebuild
    // then still runs and flushes the invalid area.
    m_changesPending = true;
  };
  if (r.code & 0x200000) {
    deleted();
    Queue(MPLEVEL_TRACK, newTrack ? newTrack : track, nullptr, nullptr, 0);
  } else if (r.code & 0x20000) {
    Queue(MPLEVEL_TRACK, newTrack, nullptr, nullptr, 0);
  } else if (r.code & 0x40000) {
    deleted();
  } else if ((r.code & 0x10000) && m_show.count(track)) {
    // The block handles are collected before the loop below gives the records their new track,
    // since afterwards no record would match the old handle any more. They are needed further down
    // to drop the blocks' resume points.
    std::vector<POSITION> blocks;
    for (auto& item : m_items)
      if (item.track == track) blocks.push_back(item.block);
    if (newTrack && newTrack != track) {
      // When the track's handle changes, its records stay and are merely pointed at the new
      // handle, as are links on other tracks whose source lies on it. The view entry moves with
      // them; without that ShowOf would find nothing under the new handle.
      for (auto& item : m_items) {
        if (item.track == track) item.track = newTrack;
        if (item.type == BLOCK_LINK && item.linkTrack == track) item.linkTrack = newTrack;
      }
      RemovePending(MPLEVEL_TRACK, track, nullptr, nullptr);
      m_show[newTrack] = m_show[track];
      m_show.erase(track);
    }
    if (r.code & (0x01 | 0x02 | 0x20)) {
      Queue(MPLEVEL_TRACK, newTrack ? newTrack : track, nullptr, nullptr, 1);
      for (POSITION b : blocks) m_drawCache.erase(b);
    }
    if (r.code & 0x100) {
      ClearDrawingCache();
      InvalidateClient();
    }
  }
}

void CTrkBlkRoll::OnBlockEdit(const tagMPNOTIFY& r) {
  POSITION track = r.first.track, block = r.first.block;
  // A notification that gives no second track or block means the same one, so the old handles
  // stand in. This lets the branches below use the new handles without testing them for null.
  POSITION newTrack = r.second.track ? r.second.track : track;
  POSITION newBlock = r.second.block ? r.second.block : block;
  m_recorded.erase(block);
  if ((r.code & 0x200000) || (r.second.block && r.second.block != block)) {
    ReplaceBlock(track, block, newTrack, newBlock);
    return;
  }
  if (r.code & 0x20000) Queue(MPLEVEL_BLOCK, newTrack, newBlock, nullptr, 0);
  if ((r.code & 0x10000) && (r.code & 0x8233)) {
    TrkBlockItem* own = MutableItem(track, block);
    if (!own) return;
    // An ordinary block may have links that repeat it, so it is replaced as a whole and its links
    // are rebuilt with it. A link has no such followers: its record is kept, given the new handles
    // and refreshed in place. The old rectangle is taken first, while the record still answers to
    // the old handles.
    if (own->type != BLOCK_LINK) {
      ReplaceBlock(track, block, newTrack, newBlock);
      return;
    }
    AddInvalid(GetBlockItemRect(track, block));
    own->track = newTrack;
    own->block = newBlock;
    Queue(MPLEVEL_BLOCK, newTrack, newBlock, nullptr, 1);
    m_drawCache.erase(block);
  } else if (r.code & 0x40000) {
    RemovePending(MPLEVEL_BLOCK, track, block, nullptr);
    // Unlike ReplaceBlock, this takes away only the record of the block itself and leaves the
    // records of links that point to it.
    EraseRecords([&](const TrkBlockItem& i) { return IsOwn(i, track, block); }, true);
  } else if (r.code & 0x80000) {
    ReplaceBlock(track, block, newTrack, newBlock);
  } else if (r.code & 0x100000) {
    Queue(MPLEVEL_BLOCK, r.second.track, newBlock, nullptr, 0);
  }
}

void CTrkBlkRoll::OnEventEdit(const tagMPNOTIFY& r) {
  POSITION track = r.first.track, block = r.first.block, event = r.first.event;
  auto deleted = [&] {
    // An event belongs to one block but is visible in each link to that block, so every record
    // showing it is handled. A resume point that names the deleted event must go, as its handle is
    // no longer good for reading, and if the event was the block's wave, its peak cache is given
    // back.
    for (TrkBlockItem* item : RecordsShowing(track, block)) {
      auto c = m_drawCache.find(item->block);
      if (c != m_drawCache.end() && c->second.event == event) m_drawCache.erase(c);
      AddInvalid(GetBlockItemRect(item->track, item->block));
      if (item->waveEvent == event) {
        CWavePeakCacheList::Release(item->cache);
        item->cache = nullptr;
      }
    }
    RemovePending(MPLEVEL_EVENT, track, block, event);
    m_changesPending = true;
  };
  if (r.code & 0x40000) {
    deleted();
  } else if ((r.code & 0x210000) && !(r.code & 0x10) && !r.second.event) {
    // Changed where it stands: only its stretch of the drawing changes, read at the rebuild.
    RemovePending(MPLEVEL_EVENT, track, block, event);
    // An earlier change of the same event is removed first, so an event altered many times before
    // the rebuild runs is redrawn once.
    Queue(MPLEVEL_EVENT, track, block, event, 1);
  } else if (r.code & (0x10000 | 0x200000)) {
    deleted();
    Queue(MPLEVEL_EVENT, track, block, r.second.event ? r.second.event : event, 0);
  } else if (r.code & 0x20000) {
    Queue(MPLEVEL_EVENT, r.second.track, r.second.block, r.second.event, 0);
  }
}

// Selection does not alter the records, so the affected area is flushed at once with no rebuild. A
// hint without a block stands for its whole track row at level 1, and one without a track for the
// whole pane at level 2.
void CTrkBlkRoll::OnSelectHint(const tagMPNOTIFY& r) {
  if (r.level == 1 && r.value == 1) {
    if (r.first.block) AddInvalid(GetBlockItemRect(r.first.track, r.first.block));
    else InvalidateTrackRow(r.first.track);
  } else if (r.level == 2 && r.value == 0) {
    if (r.first.track) AddInvalid(GetBlockItemRect(r.first.track, r.first.block));
    else InvalidateClient();
  }
  FlushInvalidRect();
}

LRESULT CTrkBlkRoll::OnSongHint(const tagMPNOTIFY& r) {
  if (r.kind == kRecBlockKind) {
    // A block being recorded: its extent so far, read from the block, shown until the block
    // changes.
    BlockData bd;
    {
      CSongEdit read(m_song, 0);
      if (!read.IsOpen() || !m_song->GetBlockData(r.first.track, r.first.block, &bd)) return 0;
    }
    // The pair holds the end first and the start second, and DrawStrip reads it back in that
    // order. The entry stays until the block itself or any track is edited.
    m_recorded[r.first.block] = {bd.end, bd.start};
    int bottom = -1;
    const int top = RowTop(r.first.track, &bottom);
    if (top >= 0) {
      CRect extent(ContentXOfTick(bd.start), top, ContentXOfTick(bd.end), bottom);
      extent.OffsetRect(-m_originX, -m_originY);
      extent.InflateRect(1, 1);
      AddInvalid(extent);
    }
    // A negative value means the top bit of the code is set. Without that bit the area is only
    // collected, and it is painted by a later flush.
    if (static_cast<int32_t>(r.code) < 0) FlushInvalidRect();
    return 0;
  }
  if (r.kind == MPNOTIFY_EDIT) {
    switch (r.level) {
      case MPLEVEL_TRACK:
        m_recorded.clear();
        OnTrackEdit(r);
        break;
      case MPLEVEL_BLOCK: OnBlockEdit(r); break;
      case MPLEVEL_EVENT: OnEventEdit(r); break;
      default: break;
    }
    if (!HasPendingChanges()) {
      FlushInvalidRect();
      return 0;
    }
    PostRebuild();
    // The result is 1 while a rebuild message is on its way and 0 when there is nothing left to
    // do. In the first case the collected area is not flushed here, since OnRebuild does it after
    // the records are up to date.
    return m_rebuildPosted ? 1 : 0;
  }
  if (r.kind == MPNOTIFY_SELECT) {
    OnSelectHint(r);
  } else if (r.kind == MPNOTIFY_UNDO) {
    FlushInvalidRect();
  } else if (r.kind == MPNOTIFY_TEMPO || r.kind == MPNOTIFY_METER) {
    // The measure lines and the waveforms follow the tempo and meter maps.
    ClearDrawingCache();
    InvalidateClient();
    if (static_cast<int32_t>(r.code) < 0) FlushInvalidRect();
  }
  return 0;
}

// At most one message is under way however many notifications arrive, so a large edit leads to a
// single pass over the queue. If posting fails, neither flag changes and the next notification
// tries again.
void CTrkBlkRoll::PostRebuild() {
  if (m_rebuildPosted || !GetSafeHwnd()) return;
  if (!PostMessage(WM_TRK_REBUILD, 0, 0)) return;
  m_rebuildPosted = true;
  m_changesPending = false;
}

void CTrkBlkRoll::RebuildBlock(POSITION track, POSITION block) {
  // The block's own record goes first, so rebuilding a block that is already listed does not list
  // it twice. Runs inside OnRebuild's open song, as do the other methods reached from
  // ApplyPending.
  EraseRecords([&](const TrkBlockItem& i) { return IsOwn(i, track, block); }, false);
  BlockData bd;
  if (track == m_song->GetConductorTrack() || !m_song->GetBlockData(track, block, &bd)) return;
  if (!AddBlockItem(bd, track, block)) return;
  AddInvalid(GetBlockItemRect(track, block));
  if (bd.type == BLOCK_NORMAL) {
    // The links of a block repeat it: each gets its record again.
    ForEachSongBlock(m_song, false, [&](POSITION t, POSITION b, const BlockData& d) {
      if (d.type != BLOCK_LINK || d.linkTrack != track || d.linkBlock != block) return true;
      EraseRecords([&](const TrkBlockItem& i) { return IsOwn(i, t, b); }, false);
      if (!AddBlockItem(d, t, b)) return false;
      AddInvalid(GetBlockItemRect(t, b));
      return true;
    });
  }
  if (m_view) m_view->UpdateHorizontalRange();
}

void CTrkBlkRoll::RebuildEvent(POSITION track, POSITION block, POSITION event) {
  SongEventData d{};
  // The last argument chooses the time base. FALSE gives times counted from the block's start,
  // which is why the test for the block's wave below compares with 0; the calls with TRUE give
  // song times, which can be compared with the visible ticks.
  if (!m_song->GetEventData(track, block, event, &d, FALSE)) return;
  bool rangeChanged = false;
  for (TrkBlockItem* item : RecordsShowing(track, block)) {
    m_drawCache.erase(item->block);
    TrackData td;
    const bool haveTrack = m_song->GetTrackData(item->track, &td);
    if (haveTrack && d.kind == EVK_AUDIO && d.time == 0) {
      CWaitCursor wait;
      // Attaching the wave can build a peak cache, hence the wait cursor. The sound's end may have
      // moved as well, so the horizontal range is worked out again once all records are done.
      AttachWave(item, td.type);
      rangeChanged = true;
    }
    const DWORD kinds = ShowOf(item->track).kinds;
    if ((kinds & d.kind) || ((kinds & kShowNotes) && IsPackedNoteEvent(&d)))
      AddInvalid(GetBlockItemRect(item->track, item->block));
  }
  if (rangeChanged && m_view) m_view->UpdateHorizontalRange();
}

void CTrkBlkRoll::UpdateEventInPlace(POSITION track, POSITION block, POSITION event) {
  SongEventData d{};
  if (!m_song->GetEventData(track, block, event, &d, FALSE)) return;
  if (d.kind != EVK_NOTE && d.kind != EVK_CONTROL && d.kind != EVK_PITCHBEND) {
    RebuildEvent(track, block, event);
    return;
  }
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  const int lastVisible = TickAtClientX(client.right);
  for (TrkBlockItem* item : RecordsShowing(track, block)) {
    SongEventData at{};
    // The event is read once for each record, through that record's own block, because a link
    // stands at another place in the song and so shows the same event at another time.
    if (!m_song->GetEventData(item->track, item->block, event, &at, TRUE)) continue;
    // Drawing resumes before the event only when it resumes at an earlier time.
    auto c = m_drawCache.find(item->block);
    SongEventData resume{};
    // A resume point at 1920 is still good after a change at 2400, since the events before it and
    // the curve value saved with it are untouched. After a change at 1920 or earlier it is
    // dropped, as is one without a readable event.
    if (c != m_drawCache.end() && (!c->second.event ||
                                   !m_song->GetEventData(item->track, item->block, c->second.event, &resume, TRUE) ||
                                   resume.time >= at.time))
      m_drawCache.erase(c);
    const TrkTrackView show = ShowOf(item->track);
    const bool notes = (show.kinds & kShowNotes) != 0;
    // A view that shows notes draws no curves, which matches the choice DrawStrip makes for MIDI
    // tracks. An event that is not drawn still had its resume point checked above, but causes no
    // repaint.
    const bool drawn = at.kind == EVK_NOTE ? notes
                       : at.kind == EVK_CONTROL
                           ? !notes && (show.kinds & kShowController) && at.bytes[0] == show.controller
                           : !notes && (show.kinds & kShowPitchBend);
    if (!drawn) continue;
    // A note covers its length; a curve value holds until the next value of its kind.
    int end = item->end;
    if (at.kind == EVK_NOTE) {
      end = at.time + static_cast<int>(at.value);
    } else {
      POSITION e = event;
      SongEventData next{};
      // This first step passes over the changed event itself and its result is not used. The loop
      // then looks for the next event of the same kind, and for controllers the same controller
      // number, giving up beyond the last visible tick because nothing there is on screen.
      m_song->GetNextEvent(item->track, item->block, &e, &next, TRUE);
      bool found = false;
      while (!found && e && m_song->GetNextEvent(item->track, item->block, &e, &next, TRUE)) {
        if (next.time > lastVisible) break;
        found = next.kind == at.kind && (at.kind != EVK_CONTROL || next.bytes[0] == at.bytes[0]);
      }
      end = found ? next.time : std::min(item->end, std::max(lastVisible, at.time));
    }
    CRect stretch = GetBlockItemRect(item->track, item->block);
    stretch.left = std::max<int>(stretch.left, ContentXOfTick(at.time) - m_originX - 1);
    // The stretch is cut to the block's rectangle, then widened by a pixel on the left and two on
    // the right, so that the vertical steps of a curve and the ends of note lines fall inside it.
    stretch.right = std::min<int>(stretch.right, ContentXOfTick(std::max(end, at.time)) - m_originX + 2);
    AddInvalid(stretch);
  }
}

void CTrkBlkRoll::ApplyPending(const CNotifyObj& c) {
  POSITION track = c.m_ids.track, block = c.m_ids.block;
  if (c.m_kind == MPLEVEL_TRACK && c.m_value == 1) {
    InvalidateTrackRow(track);
    TrackData data;
    auto it = m_show.find(track);
    if (it == m_show.end() || !m_song->GetTrackData(track, &data)) return;
    const TrkTrackView now = TrackViewOfData(data);
    // Going into or out of a folder can alter the layout of other rows, so the whole pane is
    // repainted and not just this row.
    if (now.folder != it->second.folder) InvalidateClient();
    it->second = now;
  } else if (c.m_kind == MPLEVEL_TRACK) {
    // A rebuilt track replaces whatever records it had.
    EraseRecords([&](const TrkBlockItem& i) { return i.track == track; }, false);
    RebuildTrackItems(track);
    InvalidateClient();
  } else if (c.m_kind == MPLEVEL_BLOCK && c.m_value == 1) {
    BlockData bd;
    TrkBlockItem* item = MutableItem(track, block);
    if (!item || !m_song->GetBlockData(track, block, &bd)) return;
    // The area is taken once with the old extent and again after the fields are copied. A block
    // shortened from 3840 to 1920 ticks would otherwise leave its old right half on the screen.
    AddInvalid(GetBlockItemRect(track, block));
    item->type = bd.type;
    item->start = bd.start;
    item->end = bd.end;
    item->value = bd.recordState;
    item->linkTrack = bd.linkTrack;
    item->linkBlock = bd.linkBlock;
    item->name = bd.name;
    item->colour = bd.colour;
    AddInvalid(GetBlockItemRect(track, block));
    m_drawCache.erase(block);
  } else if (c.m_kind == MPLEVEL_BLOCK) {
    RebuildBlock(track, block);
  } else if (c.m_kind == MPLEVEL_EVENT && c.m_value == 1) {
    UpdateEventInPlace(track, block, c.m_ids.event);
  } else if (c.m_kind == MPLEVEL_EVENT) {
    RebuildEvent(track, block, c.m_ids.event);
  }
}

LRESULT CTrkBlkRoll::OnRebuild(WPARAM, LPARAM) {
  // Cleared before the song is opened, so that the retry timer or a new notification can post
  // another message. With the flag left set, PostRebuild would refuse from then on and the display
  // would no longer follow the song.
  m_rebuildPosted = false;
  CSongEdit read(m_song, 0);
  if (!read.IsOpen()) {
    // The song is busy: try again shortly rather than leave the display stale.
    m_changesPending = true;
    SetTimer(kRebuildRetryTimer, 50, nullptr);
    return 0;
  }
  // Changes are applied in the order they arrived, since a later one may concern a record that an
  // earlier one creates. Nothing called from here adds to or removes from the queue while it is
  // being walked.
  for (POSITION p = m_changes.GetHeadPosition(); p;) ApplyPending(*m_changes.GetNext(p));
  m_changes.RemoveAll();
  m_changesPending = false;
  read.Close();
  FlushInvalidRect();
  return 0;
}

void CTrkBlkRoll::OnTimer(UINT_PTR id) {
  if (id != kRebuildRetryTimer) return;
  // The timer serves as a single delay: it is stopped at its first tick, and OnRebuild sets it
  // again if the song is still busy.
  KillTimer(id);
  PostRebuild();
}

// ---- Painting ----

void CTrkBlkRoll::ForEachMeasure(int fromTick, int right, const std::function<void(int, int)>& f) const {
  auto meters = m_song->GetMeterMap();
  if (!meters) return;
  // From the measure holding fromTick, each measure start through the meter entries.
  const auto& entries = meters->Entries();
  // Finds the last meter entry at or before the starting tick. The whole measures up to that tick
  // are then skipped by division: with an entry at 7680, measure 3, and 2880 ticks a measure, a
  // start at 14000 skips 2 and begins with measure 5 at tick 13440.
  size_t n = 0;
  while (n + 1 < entries.size() && entries[n + 1].tick <= fromTick) ++n;
  int tick = entries.empty() ? 0 : entries[n].tick;
  int measure = entries.empty() ? 1 : entries[n].measure;
  // A length of at least 1 keeps the division below from dividing by zero and makes the loop move
  // forward at every turn. Without any entries, measures of 3840 ticks are counted from tick 0.
  const auto length = [&](size_t i) { return std::max(1, entries.empty() ? 3840 : entries[i].ticksPerMeasure); };
  if (fromTick > tick) {
    const int skipped = (fromTick - tick) / length(n);
    tick += skipped * length(n);
    measure += skipped;
  }
  for (int guard = 0; guard < 100000; ++guard, ++measure) {
    const int x = ContentXOfTick(tick) - m_originX;
    if (x > right) break;
    f(measure, x);
    tick += length(n);
    if (n + 1 < entries.size() && tick >= entries[n + 1].tick) {
      // When a step reaches or passes the next entry, counting goes on from that entry's own tick
      // and number, so a meter change inside a measure cuts it short. The number is set one too
      // low because the loop's increment follows: for an entry that begins measure 3 it is 2 here
      // and 3 at the next call.
      tick = entries[++n].tick;
      measure = entries[n].measure - 1;
    }
  }
}

void CTrkBlkRoll::DrawRuler(CDC* dc, const CRect& r) {
  dc->FillSolidRect(&r, RGB(225, 225, 232));
  CFont* oldFont = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(RGB(81, 86, 102));
  CPen pen(PS_SOLID, 1, RGB(140, 142, 158));
  CPen* oldPen = dc->SelectObject(&pen);
  ForEachMeasure(TickAtClientX(0), r.right, [&](int measure, int x) {
    dc->MoveTo(x, r.bottom - 8);
    dc->LineTo(x, r.bottom);
    CRect label(x + 3, r.top, x + 60, r.bottom);
    dc->DrawText(std::to_string(measure).c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  });
  dc->MoveTo(r.left, r.bottom - 1);
  dc->LineTo(r.right, r.bottom - 1);
  dc->SelectObject(oldPen);
  if (oldFont) dc->SelectObject(oldFont);
}

void CTrkBlkRoll::Draw(CDC* dc, const CRect& clip) {
  // Painting an area further left than the last one needs events that the stored resume points may
  // pass over, so they are dropped. The edge is kept in content coordinates to be comparable after
  // a scroll.
  if (clip.left + m_originX < m_paintedLeft) ClearDrawingCache();
  m_paintedLeft = clip.left + m_originX;
  CFont* oldFont = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  const int t1 = TickAtClientX(clip.left), t2 = TickAtClientX(clip.right);
  CSongEdit read(m_song, 0);
  if (read.IsOpen()) {
    CPen measurePen(PS_SOLID, 1, RGB(192, 192, 192));
    CPen* oldPen = dc->SelectObject(&measurePen);
    ForEachMeasure(t1, clip.right, [&](int, int x) {
      dc->MoveTo(x, clip.top);
      dc->LineTo(x, clip.bottom);
    });
    CPen rowPen(PS_SOLID, 1, RGB(80, 82, 98));
    dc->SelectObject(&rowPen);
    if (m_rows) {
      for (const TrkRowSpan& row : m_rows->Tree().VisibleRows()) {
        const int top = row.top - m_originY, bottom = row.bottom - m_originY;
        // The rows come in order from top to bottom, so the first one below the clip ends the
        // loop, while rows above it are merely skipped. Rows without a track get their line but no
        // strip.
        if (clip.bottom < top) break;
        if (bottom < clip.top) continue;
        dc->MoveTo(clip.left, bottom);
        dc->LineTo(clip.right + 1, bottom);
        if (!row.row->GetTrack()) continue;
        const int margin = RowMargin(bottom - top);
        CRect strip(clip.left, top + margin, clip.right + 1, bottom - margin);
        DrawStrip(dc, strip, row.row->GetTrack(), t1, t2);
      }
    }
    // The old pen must be back in the device context before the local pens are destroyed at the
    // end of this scope. A song that cannot be read leaves out measures, rows and blocks, while
    // the play line and the range are still drawn.
    dc->SelectObject(oldPen);
    read.Close();
  }
  // The play line.
  CPen playPen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* old = dc->SelectObject(&playPen);
  const int px = ContentXOfTick(m_playPosition) - m_originX;
  dc->MoveTo(px, clip.top);
  dc->LineTo(px, clip.bottom);
  dc->SelectObject(old);
  DrawRange(dc, clip);
  if (oldFont) dc->SelectObject(oldFont);
}

// Works in two passes so that selected blocks lie on top. The first draws the others and sets the
// selected ones aside, and the second draws those over the full strip. Each step also reads the
// block after the current one, as an overlap decides how far the current one may be drawn.
void CTrkBlkRoll::DrawStrip(CDC* dc, const CRect& strip, POSITION track, int t1, int t2) {
  const TrkTrackView show = ShowOf(track);
  std::vector<std::pair<POSITION, BlockData>> selected;
  POSITION b = m_song->GetFirstBlockPosition(track);
  BlockData current;
  POSITION currentPos = b;
  bool have = b && m_song->GetNextBlockData(track, &b, &current);
  while (have) {
    BlockData next;
    POSITION nextPos = b;
    const bool haveNext = b && m_song->GetNextBlockData(track, &b, &next);
    if (m_song->IsBlockSelected(currentPos)) {
      selected.emplace_back(currentPos, current);
    } else {
      CRect limited = strip;
      int limit = t2;
      // A following block that starts inside this one and ends no earlier covers its tail, so this
      // one is drawn only up to that start. With 0 to 3840 followed by 1920 to 5760 the limit is
      // 1920. A follower from 1920 to 2880 lies wholly inside, so nothing is cut and it is simply
      // drawn afterwards, on top.
      if (haveNext && next.start < current.end && next.end >= current.end) {
        limit = std::min(t2, next.start);
        limited.right = std::min<int>(strip.right, ContentXOfTick(limit) - m_originX);
      }
      int result = 0;
      const auto rec = m_recorded.find(currentPos);
      if (rec != m_recorded.end())
        result = DrawBlockFrame(dc, limited, t1, limit, rec->second.second, rec->second.first, false, current.colour,
                                current.name);
      // A result of 1 means the block starts beyond the visible end. Blocks come in order of their
      // start, so the rest of the track, selected or not, is out of view as well.
      if (result == 1) break;
      if (show.type == TRACK_AUDIO) {
        result = DrawAudioBlock(dc, limited, track, currentPos, t1, limit, show.kinds & kShowWave);
        if (result == 0) DrawAudioEnvelope(dc, limited, track, currentPos, show, current, t1, limit);
      } else if (show.type == TRACK_MIDI) {
        result = DrawBlockFrame(dc, limited, t1, limit, current.start, current.end, false, current.colour, current.name);
        if (result == 0 && current.end >= t1) {
          if (show.kinds & kShowNotes) DrawNotes(dc, limited, track, currentPos, t1, limit);
          else if (show.kinds & (kShowController | kShowPitchBend))
            DrawCurve(dc, limited, track, currentPos, show, current.start, current.end, t1, limit,
                      show.channel != kNoChannelFilter);
        }
      }
      if (result == 1) break;
    }
    current = next;
    currentPos = nextPos;
    have = haveNext;
  }
  for (auto& [pos, data] : selected) {
    if (show.type == TRACK_AUDIO) {
      if (DrawAudioBlock(dc, strip, track, pos, t1, t2, show.kinds & kShowWave) == 0)
        DrawAudioEnvelope(dc, strip, track, pos, show, data, t1, t2);
      continue;
    }
    if (DrawBlockFrame(dc, strip, t1, t2, data.start, data.end, true, data.colour, data.name) == 0 && data.end >= t1) {
      if (show.kinds & kShowNotes) DrawNotes(dc, strip, track, pos, t1, t2);
      else if (show.kinds & (kShowController | kShowPitchBend))
        DrawCurve(dc, strip, track, pos, show, data.start, data.end, t1, t2, show.channel != kNoChannelFilter);
    }
  }
}

int CTrkBlkRoll::DrawBlockFrame(CDC* dc, const CRect& strip, int t1, int t2, int s, int e, bool selected,
                                COLORREF colour, const std::string& name) {
  // Returns 1 when the block starts past the drawn area, which tells the caller to stop, and 0 in
  // every other case, including a block that has already ended or a strip without height.
  if (s > t2) return 1;
  if (e < t1) return 0;
  CRect r;
  // An end that lies outside the drawn ticks is placed beyond the strip's edge, so that the frame
  // shows no border line where the block in fact continues.
  r.left = s < t1 ? strip.left - 1 : ContentXOfTick(s) - m_originX;
  r.right = (e >= t2 ? strip.right : ContentXOfTick(e) - m_originX) + 1;
  r.top = strip.top;
  r.bottom = strip.bottom;
  if (r.Height() <= 0) return 0;
  dc->Draw3dRect(&r, kFrameLight, kFrameDark);
  r.DeflateRect(1, 1);
  dc->FillSolidRect(&r, selected ? kSelectedFill : colour);
  // The name gets the block's full extent rather than the visible part, so that it begins at the
  // block's true start and moves out of view with it when scrolling.
  DrawBlockName(dc, CRect(ContentXOfTick(s) - m_originX, r.top, ContentXOfTick(e) - m_originX, r.bottom), strip, name);
  return 0;
}

void CTrkBlkRoll::DrawBlockName(CDC* dc, CRect nameRect, const CRect& strip, const std::string& name) {
  nameRect.DeflateRect(1, 1);
  if (nameRect.right < 0 || name.empty() || nameRect.left > strip.right) return;
  // Shaping text is dear: a name that ends left of the area drawn is not drawn at all.
  auto width = m_nameWidths.find(name);
  if (width == m_nameWidths.end())
    width = m_nameWidths.emplace(name, dc->GetTextExtent(name.c_str(), static_cast<int>(name.size())).cx).first;
  if (nameRect.left + width->second < strip.left) return;
  // A block at close zoom can be very wide, so the width handed to DrawText is limited to 32766,
  // which still fits a signed 16-bit number.
  if (nameRect.Width() > 32766) nameRect.right = nameRect.left + 32766;
  const COLORREF old = dc->SetTextColor(RGB(255, 255, 255));
  dc->DrawText(name.c_str(), -1, &nameRect, DT_SINGLELINE | DT_END_ELLIPSIS);
  dc->SetTextColor(old);
}

// A resume point is the event from which a block's drawing may start, with the curve value that
// held before it. It is used only if the event can still be read; otherwise the entry is erased
// and drawing starts at the first event. With *cached false the drawing method finds a new point
// and stores it.
TrkDrawResume CTrkBlkRoll::ResumeAt(POSITION track, POSITION block, bool* cached) {
  auto it = m_drawCache.find(block);
  SongEventData d{};
  if (it != m_drawCache.end() && it->second.event && m_song->GetEventData(track, block, it->second.event, &d, FALSE)) {
    *cached = true;
    return it->second;
  }
  if (it != m_drawCache.end()) m_drawCache.erase(it);
  *cached = false;
  return TrkDrawResume{m_song->GetFirstEventPosition(track, block)};
}

void CTrkBlkRoll::DrawNotes(CDC* dc, const CRect& stripIn, POSITION track, POSITION block, int t1, int t2) {
  CRect strip = stripIn;
  strip.DeflateRect(1, 1);
  const int height = strip.Height();
  if (height <= 0) return;
  bool stored = false;
  POSITION e = ResumeAt(track, block, &stored).event;
  while (e) {
    POSITION here = e;
    SongEventData d{};
    if (!m_song->GetNextEvent(track, block, &e, &d, TRUE)) break;
    if (d.time > t2) {
      // Reaching the first event past the view without a note to draw means that all before it
      // ended earlier than the view, so the next paint can begin here.
      if (!stored) m_drawCache[block] = TrkDrawResume{here};
      return;
    }
    int note = -1, length = 0;
    if (d.kind == EVK_NOTE) {
      note = d.bytes[0];
      length = d.value;
    } else if (IsPackedNoteEvent(&d)) {
      SongEventData n{}, x{};
      if (UnpackNoteEvent(&d, &n, &x)) {
        note = n.bytes[0];
        length = n.value;
      }
    }
    // Events that are not notes keep the note number -1 and drop out here, as do notes that ended
    // before the view. The first note that passes the test becomes the resume point: every note
    // before it has ended, while a long note that began left of the view is still included.
    if (note < 0 || d.time + length < t1) continue;
    if (!stored) {
      m_drawCache[block] = TrkDrawResume{here};
      stored = true;
    }
    // Pitch runs upwards over 128 steps: in a strip 64 pixels high note 60 lies at 64 * 68 / 128 =
    // 34 pixels from the top. No pen is selected here, so notes are drawn with the row pen that
    // Draw has in place, and changing that pen changes them too.
    const int y = strip.top + height * (128 - note) / 128;
    const int x1 = ContentXOfTick(d.time) - m_originX;
    const int x2 = std::max(x1 + 1, ContentXOfTick(d.time + length) - m_originX);
    dc->MoveTo(x1, y);
    dc->LineTo(x2, y);
  }
}

// Draws a staircase: each value is held as a level line until the next event and then joined to it
// by a vertical one. Events left of the view are not drawn, but the last of them gives the height
// at which the line enters the view.
void CTrkBlkRoll::DrawCurve(CDC* dc, const CRect& stripIn, POSITION track, POSITION block, const TrkTrackView& show,
                            int s, int e, int t1, int t2, bool channelFilter) {
  CRect strip = stripIn;
  if (s >= t1) strip.left = std::max<int>(strip.left, ContentXOfTick(s) - m_originX);
  strip.DeflateRect(1, 1);
  const int height = strip.Height();
  if (height <= 0) return;
  CPen pen(PS_SOLID, 1, RGB(255, 0, 255));
  CPen* old = dc->SelectObject(&pen);
  bool stored = false;
  const TrkDrawResume resume = ResumeAt(track, block, &stored);
  POSITION ev = resume.event;
  bool haveY = resume.haveY, started = false;
  int lastX = strip.left, lastY = resume.lastY;
  while (ev) {
    POSITION here = ev;
    SongEventData d{};
    if (!m_song->GetNextEvent(track, block, &ev, &d, TRUE)) break;
    if (channelFilter && d.channel != show.channel) continue;
    int y = 0;
    if (d.kind == EVK_CONTROL && (show.kinds & kShowController)) {
      if (d.bytes[0] != show.controller) continue;
      // Controller values run from 0 at the strip's foot to 127 just under its top. The pitch bend
      // below joins two 7-bit bytes, the low one first: bytes 0 and 64 make 8192, half of 0x4000,
      // and so land in the middle of the strip.
      y = strip.top + height * (128 - d.bytes[1]) / 128;
    } else if (d.kind == EVK_PITCHBEND && (show.kinds & kShowPitchBend)) {
      y = strip.top + (0x4000 - (d.bytes[1] * 128 + d.bytes[0])) * height / 0x4000;
    } else {
      continue;
    }
    const int x = ContentXOfTick(d.time) - m_originX;
    if ((d.time > t2 || d.time >= t1) && !stored) {
      // Stored at the first matching event that is not left of the view, together with the value
      // in force before it. A resume point without that value would let the line begin at this
      // event instead of at the view's left edge.
      m_drawCache[block] = TrkDrawResume{here, haveY, lastY};
      stored = true;
    }
    if (d.time > t2) {
      if (haveY) {
        dc->MoveTo(lastX, lastY);
        dc->LineTo(strip.right, lastY);
      }
      dc->SelectObject(old);
      return;
    }
    if (d.time < t1) {
      lastX = x;
      lastY = y;
      haveY = true;
      continue;
    }
    if (haveY || started) {
      dc->MoveTo(std::max(lastX, strip.left), lastY);
      dc->LineTo(x, lastY);
      dc->LineTo(x, y);
    } else {
      dc->MoveTo(x, y);
    }
    started = true;
    haveY = true;
    lastX = x;
    lastY = y;
  }
  if (haveY) {
    // After the last event its value holds to the end of the block, or to the strip's edge if that
    // comes first.
    dc->MoveTo(std::max(lastX, strip.left), lastY);
    dc->LineTo(std::min<int>(strip.right, ContentXOfTick(e) - m_originX), lastY);
  }
  dc->SelectObject(old);
}

// The volume or pan envelope over an audio block: the controller's curve, whatever its channel.
void CTrkBlkRoll::DrawAudioEnvelope(CDC* dc, const CRect& strip, POSITION track, POSITION block, const TrkTrackView& show,
                                    const BlockData& data, int t1, int t2) {
  if (!(show.kinds & kShowController) || data.end < t1) return;
  DrawCurve(dc, strip, track, block, show, data.start, data.end, t1, t2, false);
}

int CTrkBlkRoll::DrawAudioBlock(CDC* dc, const CRect& strip, POSITION track, POSITION block, int t1, int t2, bool wave) {
  BlockData bd;
  if (!m_song->GetBlockData(track, block, &bd)) return 0;
  const bool selected = m_song->IsBlockSelected(block);
  if (bd.start > t2) return 1;
  const TrkBlockItem* item = FindItem(track, block);
  // Without a wave in the record the block is drawn by its own start and end like any other. With
  // one, the frame runs to the end of the sound, and the return values keep the meaning they have
  // in DrawBlockFrame.
  if (!item || !item->waveEvent) return DrawBlockFrame(dc, strip, t1, t2, bd.start, bd.end, selected, bd.colour, bd.name);
  const int a = item->audioEnd;
  if (a < t1) return 0;
  CRect r(ContentXOfTick(bd.start) - m_originX, strip.top, ContentXOfTick(a) - m_originX + 1, strip.bottom);
  r.left = std::max<int>(r.left, strip.left - 1);
  r.right = std::min<int>(r.right, strip.right + 1);
  if (r.Height() <= 0 || r.Width() <= 0) return 0;
  dc->Draw3dRect(&r, kFrameLight, kFrameDark);
  r.DeflateRect(1, 1);
  dc->FillSolidRect(&r, selected ? kSelectedFill : bd.colour);
  if (wave && item->cache) {
    PeakDrawInfo info;
    info.dc = dc;
    info.song = m_song;
    info.ticksPerPixel = m_zoom;
    info.left = r.left;
    info.top = r.top;
    info.right = r.right;
    info.bottom = r.bottom;
    info.regionStart = item->regionStart;
    info.regionEnd = item->regionEnd;
    // Drawing starts at the later of the block's start and the visible start, and the left pixel
    // is worked out from that same tick, so the two describe the same point. The block's start is
    // given as a time, as the place within the sound follows from elapsed time and not from ticks.
    info.firstTick = std::max(bd.start, t1);
    info.left = ContentXOfTick(info.firstTick) - m_originX;
    info.blockStartTime = m_song->TickToTime(bd.start);
    item->cache->Draw(info);
  }
  DrawBlockName(dc, CRect(ContentXOfTick(bd.start) - m_originX, r.top, ContentXOfTick(a) - m_originX, r.bottom), strip,
                bd.name);
  return 0;
}

// ---- Tools and editing ----

void CTrkBlkRoll::SelectToolByIndex(int index) {
  if (index < 0 || index > 5) index = 0;
  m_doc->SendToolHint(kToolHintValues[index]);
}

bool CTrkBlkRoll::HitTest(DWORD flags, int x, int y, TrkBlockHit* hit) {
  if (!m_rows) return false;
  const int t = TickAtClientX(x);
  const int cy = y + m_originY;
  POSITION track = m_rows->Tree().TrackAtY(cy);
  if (!track) return false;
  const TrkRowSpan span = m_rows->Tree().RowSpanAtY(cy);
  const int m = RowMarginOf(span.top, span.bottom);
  // The margins above and below the drawn strip count as empty, by the same RowMargin that Draw
  // uses, so a press there can start a range instead of hitting a block.
  if (cy <= span.top + m || cy >= span.bottom - m) return false;
  if (flags & HITF_SELECT) DeselectConductorEvents();
  POSITION candidate = nullptr;
  int start = 0, end = 0;
  DWORD type = TRACK_MIDI;
  {
    CSongEdit read(m_song, 0);
    if (!read.IsOpen()) return false;
    TrackData td;
    m_song->GetTrackData(track, &td);
    type = td.type;
    // Walks from the last block backwards, because of two overlapping blocks the later one is
    // drawn on top and should be hit first.
    POSITION b = m_song->GetLastBlockPosition(track);
    while (b) {
      POSITION here = b;
      BlockData bd;
      if (!m_song->GetPrevBlockData(track, &b, &bd)) break;
      int e = bd.end;
      if (type == TRACK_AUDIO)
        if (const TrkBlockItem* item = FindItem(track, here); item && item->waveEvent) e = std::max(e, item->audioEnd);
      const bool contains = bd.start <= t && t <= e;
      if (!candidate) {
        if (contains) {
          candidate = here;
          start = bd.start;
          end = e;
        }
        continue;
      }
      if (e < t) break;
      // Selected blocks are drawn over the others, so one that also contains the point wins over a
      // candidate that is not selected. The search goes on until a block that ends before the
      // point.
      if (contains && m_song->IsBlockSelected(here) && !m_song->IsBlockSelected(candidate)) {
        candidate = here;
        start = bd.start;
        end = e;
      }
    }
  }
  if (!candidate) return false;
  DWORD code = 0;
  const bool ctrl = (flags & HITF_CTRL) != 0;
  if (flags & HITF_SELECT) {
    // A click on a block already selected leaves the selection alone, so that a whole group can be
    // dragged. With Ctrl this is only reported in the code, and taking the block out of the
    // selection is left to SelectHit. A block not yet selected is selected here and reported as
    // such.
    if (m_song->IsBlockSelected(candidate)) {
      code = ctrl ? HIT_CTRL_SELECTED : 0;
    } else {
      CSongEdit edit(m_song, 1, "");
      if (!edit.IsOpen()) return false;
      if (!ctrl) m_song->ClearBlockSelection();
      m_song->SelectBlock(track, candidate);
      RepaintSelection();
      code = HIT_SELECTED_NOW;
    }
  }
  // The edge zone is 6 pixels wide, turned into ticks: at zoom 64 it is 384. A MIDI block from 0
  // to 3840 is hit at its right edge at tick 3500, but in its body at 3400. Only audio blocks have
  // a left edge, and it is tested first, so it wins on a very short block.
  const int w = 6 * m_zoom;
  if (type == TRACK_AUDIO && t < start + w) code |= HIT_LEFT;
  else if (end < t + w) code |= HIT_RIGHT;
  else if (IsCurrentTool(kToolPen) && (ShowOf(track).kinds & (kShowController | kShowPitchBend))) code |= HIT_CURVE;
  else code |= HIT_BODY;
  int index = 0;
  m_song->GetTrackIndex(track, &index);
  *hit = TrkBlockHit{track, candidate, code, index, x, y, start, end - start};
  return true;
}

void CTrkBlkRoll::SelectHit(const TrkBlockHit& hit, DWORD flags) {
  CSongEdit edit(m_song, 1, "");
  if (!edit.IsOpen()) return;
  // With Ctrl this takes the block out of the selection and never adds it; without Ctrl the block
  // becomes the sole selection. Only the track and block of the hit are read, which is what lets
  // SelectEvent pass a hit with nothing else filled in.
  if (flags & HITF_CTRL) {
    m_song->DeselectBlock(hit.block);
  } else {
    m_song->ClearBlockSelection();
    m_song->SelectBlock(hit.track, hit.block);
  }
  RepaintSelection();
}

void CTrkBlkRoll::RepaintSelection() {
  // The song tells no window of selections made on it directly.
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CTrkBlkRoll::DeselectAll() {
  CSongEdit edit(m_song, 1, "");
  if (!edit.IsOpen()) return;
  m_song->ClearBlockSelection();
  m_song->ClearEventSelection();
  RepaintSelection();
}

void CTrkBlkRoll::SelectInBand(int x1, int y1, int x2, int y2) {
  if (!m_rows) return;
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  CSongEdit edit(m_song, 1, "");
  if (!edit.IsOpen()) return;
  // The band comes in content coordinates and its sides are snapped before blocks are compared
  // with them. The old selection is cleared even if the band then turns out to touch no row.
  const int from = Snap(TickAtContentX(x1)), to = Snap(TickAtContentX(x2));
  m_song->ClearBlockSelection();
  RepaintSelection();
  const CTrkRowTree& tree = m_rows->Tree();
  int first = tree.RowAtY(y1, false);
  if (first < 0) return;
  int last = tree.RowAtY(y2, true);
  const TrkRowSpan firstSpan = tree.RowSpan(first);
  // A band that begins in the lower margin of its first row, or ends in the upper margin of its
  // last, does not touch the blocks there, so that row is left out.
  if (y1 >= firstSpan.bottom - RowMarginOf(firstSpan.top, firstSpan.bottom)) ++first;
  const TrkRowSpan lastSpan = tree.RowSpan(last);
  if (last > 0 && y2 <= lastSpan.top + RowMarginOf(lastSpan.top, lastSpan.bottom)) --last;
  for (int row = first; row <= last; ++row) {
    POSITION track = tree.TrackAtRow(row);
    if (!track) continue;
    POSITION b = m_song->GetFirstBlockPosition(track);
    while (b) {
      POSITION here = b;
      BlockData bd;
      if (!m_song->GetNextBlockData(track, &b, &bd) || bd.start >= to) break;
      int end = bd.end;
      if (const TrkBlockItem* item = FindItem(track, here); item && item->waveEvent) end = std::max(end, item->audioEnd);
      // Any overlap selects the block. For a band from 960 to 1920, a block from 900 to 1000 is
      // taken, one from 0 to 960 is not, and the walk has already stopped at a block that starts
      // at 1920.
      if (end > from) m_song->SelectBlock(track, here);
    }
  }
}

namespace {
using Selected = SongBlockRef;
std::vector<Selected> SelectedInStartOrder(CBrevanoDoc* song) { return SelectedBlocksInStartOrder(song); }
}  // namespace

BOOL CTrkBlkRoll::DeleteSelectedBlocks() {
  CSongEdit edit(m_song, 1, "Delete Block");
  if (!edit.IsOpen()) return FALSE;
  auto list = SelectedInStartOrder(m_song);
  // The conductor track's selected events go with the blocks (taken first: a block's deletion
  // clears the event selection).
  const auto events = SelectedConductorEvents();
  // Links go first, so that at no point a link from this list refers to a block already deleted in
  // the same step.
  for (const auto& s : list)
    if (s.data.type == BLOCK_LINK) m_song->DeleteBlock(s.track, s.block);
  for (const auto& s : list)
    if (s.data.type != BLOCK_LINK) m_song->DeleteBlock(s.track, s.block);
  for (const auto& [track, block, event] : events) m_song->DeleteEvent(track, block, event, FALSE);
  return TRUE;
}

std::vector<std::tuple<POSITION, POSITION, POSITION>> CTrkBlkRoll::SelectedConductorEvents() const {
  std::vector<std::tuple<POSITION, POSITION, POSITION>> out;
  const POSITION conductor = m_song->GetConductorTrack();
  for (POSITION p = m_song->GetFirstSelectedEventPosition(); p;) {
    POSITION track = nullptr, block = nullptr, event = nullptr;
    m_song->GetNextSelectedEvent(&p, &track, &block, &event);
    if (track == conductor) out.emplace_back(track, block, event);
  }
  return out;
}

void CTrkBlkRoll::DeselectConductorEvents() {
  auto events = SelectedConductorEvents();
  if (events.empty()) return;
  CSongEdit edit(m_song, 1, "");
  if (!edit.IsOpen()) return;
  for (const auto& e : events) m_song->DeselectEvent(std::get<2>(e));
}

BOOL CTrkBlkRoll::DivideAt(int x) {
  CSongEdit edit(m_song, 1, "Divide Block");
  if (!edit.IsOpen()) return FALSE;
  // The cut is snapped once, so all the selected blocks are divided at the same song time.
  const int t = Snap(TickAtContentX(std::max(0, x + m_originX)));
  for (const auto& s : SelectedInStartOrder(m_song)) m_song->SplitBlock(s.track, s.block, t);
  return TRUE;
}

BOOL CTrkBlkRoll::ConnectSelected() {
  CSongEdit edit(m_song, 1, "Connect Block");
  if (!edit.IsOpen()) return FALSE;
  auto list = SelectedInStartOrder(m_song);
  std::vector<Selected> joined;
  for (size_t a = 0; a < list.size(); ++a) {
    // Each block takes in the later selected ones on its track. One that was joined leaves the
    // list, so it cannot serve as a base itself, and the index stays put because the next block
    // has moved into its place. With A, B and C on one track and D on another, A receives B and C
    // while D stays alone.
    for (size_t b = a + 1; b < list.size();) {
      if (list[b].track == list[a].track &&
          m_song->ConnectBlocks(list[b].track, list[b].block, list[a].track, list[a].block, list[b].data.start)) {
        joined.push_back(list[b]);
        list.erase(list.begin() + static_cast<long>(b));
      } else {
        ++b;
      }
    }
  }
  // The joined blocks are deleted only after all joining is done, so no handle in the list goes
  // stale while it is still in use.
  for (const auto& s : joined) m_song->DeleteBlock(s.track, s.block);
  return TRUE;
}

BOOL CTrkBlkRoll::ResizeSelected(int delta, const TrkBlockHit* create, int edge) {
  CBlockCommand command(m_song);
  if (!create) {
    bool link = false;
    const BOOL done = command.ResizeBlocks(delta, edge, FALSE, &link);
    if (link) m_song->ShowMessageBox(IDS_LINK_BLOCK, MB_OK);
    return done;
  }
  CSongEdit edit(m_song, 1, "Insert Block");
  if (!edit.IsOpen()) return FALSE;
  BlockData bd;
  InitBlockData(&bd);
  bd.start = create->start;
  bd.end = create->start + create->length;
  // A new block is inserted with its starting length, becomes the sole selection and is then
  // resized by the drag's distance within the same open step, so that undo takes both back
  // together. The edge is 0 for the end and 1 for the start, as DragEdge passes it.
  POSITION block = m_song->InsertBlock(create->track, &bd, FALSE, 0, nullptr);
  if (!block) return FALSE;
  m_song->ClearBlockSelection();
  m_song->SelectBlock(create->track, block);
  if (delta != 0) command.ResizeBlocks(delta, 0, TRUE);
  return TRUE;
}

BOOL CTrkBlkRoll::MoveSelected(int ticks, int rows) {
  if (!m_rows || (ticks == 0 && rows == 0)) return FALSE;
  CSongEdit edit(m_song, 1, "Move Block");
  if (!edit.IsOpen()) return FALSE;
  auto list = SelectedInStartOrder(m_song);
  // Later blocks first when moving right, so that no block passes one still to move.
  if (ticks > 0) std::reverse(list.begin(), list.end());
  for (const auto& s : list) {
    if (s.track == m_song->GetConductorTrack()) continue;
    POSITION target = s.track;
    if (rows) {
      const int row = m_rows->Tree().RowOfTrack(s.track);
      POSITION t = row >= 0 ? m_rows->Tree().TrackAtRow(row + rows) : nullptr;
      TrackData from, to;
      // A block whose target row has no track, or one of another type, stays where it is while the
      // others still move. MIDI blocks can thus not land on an audio track.
      if (!t || !m_song->GetTrackData(s.track, &from) || !m_song->GetTrackData(t, &to) || from.type != to.type) continue;
      target = t;
    }
    // Each start is kept at 0 or above on its own: blocks at 0 and 480 moved by -960 both end up
    // at 0.
    m_song->MoveBlock(s.track, s.block, target, std::max(0, s.data.start + ticks));
  }
  return TRUE;
}

int CTrkBlkRoll::EditInterval() {
  auto* frame = dynamic_cast<IPenTrackerFrame*>(GetParentFrame());
  return frame ? frame->GetEditInterval() : m_editInterval;
}

std::unique_ptr<CCurveTracker> CTrkBlkRoll::CreatePenTracker(const RECT& target) {
  auto* frame = dynamic_cast<IPenTrackerFrame*>(GetParentFrame());
  if (!frame) return nullptr;
  return frame->CreatePenTracker(this, target, &CTrkBlkRoll::ScrollForTracker, &CTrkBlkRoll::ShowTrackerTime);
}

int CTrkBlkRoll::ScrollForTracker(CRollWnd* pane, BYTE edges) {
  auto* roll = static_cast<CTrkBlkRoll*>(pane);
  // Only sideways scrolling is answered here. The return value tells the tracker which edges led
  // to a scroll, and 0 means that the view did not move.
  if (!roll->m_view || !(edges & (CPaneTracker::kLeft | CPaneTracker::kRight))) return 0;
  roll->m_view->HScroll((edges & CPaneTracker::kLeft) ? SB_LINELEFT : SB_LINERIGHT, 0);
  return edges;
}

int CTrkBlkRoll::ShowTrackerTime(CRollWnd* pane, int dx, int) {
  auto* roll = static_cast<CTrkBlkRoll*>(pane);
  roll->ShowTime(roll->TickAtClientX(roll->m_edgeHit.x + dx));
  return 0;
}

BOOL CTrkBlkRoll::DrawCurve(const TrkBlockHit& hit) {
  if (!m_rows) return FALSE;
  const DWORD kinds = ShowOf(hit.track).kinds;
  if (!(kinds & (kShowController | kShowPitchBend))) return FALSE;
  std::unique_ptr<CCurveTracker> tracker = CreatePenTracker(GetBlockItemRect(hit.track, hit.block));
  if (!tracker) return FALSE;
  // Must be stored before the tracker begins, because ShowTrackerTime adds the pointer's distance
  // to the press point kept here.
  m_edgeHit = hit;
  POINT press{hit.x, hit.y}, end{};
  if (tracker->Begin(&press, &end)) {
    CWaitCursor wait;
    // The values run from the row's foot (0) to its head (full scale) within its margins.
    const TrkRowSpan span = m_rows->Tree().RowSpanAtY(hit.y + m_originY);
    const int margin = RowMargin(span.bottom - span.top);
    const int top = span.top + margin, bottom = span.bottom - margin;
    if (bottom > top) {
      const int full = (kinds & kShowPitchBend) ? 0x4000 : 128;
      const int t0 = TickAtClientX(press.x), t1 = TickAtClientX(end.x);
      // Height is turned into a value in content coordinates: between 100 and 200, a press at 150
      // gives 50 * 128 / 100 = 64 for a controller. A pointer outside the row gives values below 0
      // or above full scale, which WriteCurveEvents limits when it writes.
      tracker->SetRange(t0, t1, (bottom - (press.y + m_originY)) * full / (bottom - top),
                        (bottom - (end.y + m_originY)) * full / (bottom - top));
      WriteCurveEvents(hit, t0, t1, [&](int t) { return static_cast<double>(tracker->Evaluate(t)); },
                       CurveStep(EditInterval(), m_displayResolution));
    }
  }
  tracker.reset();
  Invalidate(FALSE);
  return TRUE;
}

BOOL CTrkBlkRoll::WriteCurveEvents(const TrkBlockHit& hit, int a, int b, const std::function<double(int)>& value,
                                   int step) {
  if (b < a) std::swap(a, b);
  CSongEdit edit(m_song, 1, "Insert Event");
  if (!edit.IsOpen()) return FALSE;
  TrackData td;
  BlockData bd;
  if (!m_song->GetTrackData(hit.track, &td) || !m_song->GetBlockData(hit.track, hit.block, &bd)) return FALSE;
  const bool bend = (td.paramKinds & kShowPitchBend) != 0;
  const DWORD kind = bend ? EVK_PITCHBEND : EVK_CONTROL;
  int end = bd.end;
  if (const TrkBlockItem* item = FindItem(hit.track, hit.block); item && item->waveEvent) end = std::max(end, item->audioEnd);
  // Nothing lands before the block's start.
  a = std::max(a, bd.start);
  const int limit = std::min(b, end);
  if (limit < a) return TRUE;
  // The curve's stretch within the block is drawn anew; what lies past its end stays.
  for (POSITION e = m_song->GetFirstEventPosition(hit.track, hit.block); e;) {
    POSITION here = e;
    SongEventData d{};
    if (!m_song->GetNextEvent(hit.track, hit.block, &e, &d, TRUE)) break;
    // Events of the drawn kind within the stretch, both ends included, make way for the new ones;
    // for controllers the number has to match too. The times are song times here, as are a and
    // limit.
    if (d.kind == kind && (bend || d.bytes[0] == td.paramController) && d.time >= a && d.time <= limit)
      m_song->DeleteEvent(hit.track, hit.block, here, FALSE);
  }
  SongEventData ev;
  InitSongEventData(&ev);
  ev.kind = kind;
  ev.channel = td.channel == 0xFFFFFFFF ? td.paramChannel : td.channel;
  auto write = [&](int t, double v) {
    if (v < 0) v = 0;
    const int n = static_cast<int>(v);
    if (bend) {
      // The value is cut to 14 bits and split into two 7-bit bytes, low first: 8192 becomes 0 and
      // 64. DrawCurve puts them together in the same order, so the two must be changed together.
      const int w = std::min(n, 0x3FFF);
      ev.bytes[0] = static_cast<BYTE>(w & 0x7F);
      ev.bytes[1] = static_cast<BYTE>(w >> 7);
    } else {
      ev.bytes[0] = td.paramController;
      ev.bytes[1] = static_cast<BYTE>(std::min(n, 127));
    }
    // Inserted events are timed from the block's start, while the curve is computed in song time.
    ev.time = t - bd.start;
    m_song->InsertEvent(hit.track, hit.block, &ev, FALSE, 0);
  };
  int last = -1;
  // Only changes of the whole-number value are written: 10, 10, 12 gives two events. Starting from
  // -1 ensures the first one is written. The loop stops short of the limit, where one event is
  // written in any case, so no time gets two. The step must be above 0 for the loop to end.
  for (int t = a; t < limit; t += step) {
    const int v = static_cast<int>(std::max(0.0, value(t)));
    if (v != last) write(t, v);
    last = v;
  }
  // The end takes the curve's own value there, not that of the step past it.
  write(limit, value(limit));
  return TRUE;
}

BOOL CTrkBlkRoll::PerformDrop(CBlockTransform& transfer, int time, int trackIndex, const char* undoName) {
  if (transfer.m_blocks.empty()) return FALSE;
  CSongEdit edit(m_song, 1, undoName);
  if (!edit.IsOpen()) return FALSE;
  // A negative time puts the blocks back at the time they were taken from, and a track index below
  // 1 on their original track. The blocks keep their distances from this base in time and in
  // tracks: with anchor 3 a block with relative track 1 goes to track 4, and blocks whose track
  // does not exist are left out.
  const int base = time >= 0 ? time : std::max(0, transfer.m_baseTime);
  const int anchor = trackIndex >= 1 ? trackIndex : transfer.m_anchorTrack;
  auto* colours = dynamic_cast<CTrkBlockTransform*>(&transfer);
  m_song->ClearBlockSelection();
  for (size_t i = 0; i < transfer.m_blocks.size(); ++i) {
    const CClipBlock& clip = *transfer.m_blocks[i];
    const int index = anchor + clip.relativeTrack;
    POSITION track = index >= 1 ? m_song->Tracks().FindIndex(index) : nullptr;
    if (!track) continue;
    BlockData bd;
    InitBlockData(&bd);
    bd.start = std::max(0, base + clip.relativeStart);
    bd.end = bd.start + std::max(0, clip.length);
    bd.name = clip.name;
    // Colours are kept in a list parallel to the blocks and matched by index, with 0xFFFFFFFF for
    // none. Data read by another kind of transfer has no such list, and its blocks are inserted
    // without a colour of their own.
    const bool withColour = colours && i < colours->m_colours.size() && colours->m_colours[i] != 0xFFFFFFFF;
    if (withColour) bd.colour = colours->m_colours[i];
    POSITION block = m_song->InsertBlock(track, &bd, withColour ? TRUE : FALSE, 0, nullptr);
    if (!block) continue;
    for (const tagMPEVENT& rec : clip.events) {
      SongEventData d;
      if (FAILED(RecordToSongEvent(&rec, &d, 0))) continue;
      m_song->InsertEvent(track, block, &d, FALSE, 0);
      // The converted event belongs to this loop and is freed after insertion, whether or not the
      // insertion succeeded.
      FreeSongEventData(&d);
    }
    m_song->SelectBlock(track, block);
  }
  return TRUE;
}

// ---- Drops ----

namespace {
constexpr DWORD kDragKeyAlt = 0x20;  // the Alt key in a drag's key state
}  // namespace

BOOL CTrkBlkRoll::CanAccept(COleDataObject* data) {
  CClipFormat format;
  IStorage* storage = data ? format.GetStorage(data) : nullptr;
  if (!storage) return FALSE;
  CTrkBlockTransform blocks(m_song, m_doc);
  CEventTransform events(m_doc);
  CCondTrackTransform conductor(m_doc);
  // The transforms serve only to find out whether one of them recognises the data, and are then
  // thrown away. Drop reads the storage again when the contents are really needed.
  return blocks.Read(storage, 1) || events.LoadFromStorage(storage, 1) || conductor.LoadFromStorage(storage, 1);
}

DROPEFFECT CTrkBlkRoll::DragEffect(COleDataObject* data, DWORD keys, int x, int y) {
  if (!CanAccept(data) || !m_rows) return DROPEFFECT_NONE;
  if (m_rows->Tree().TrackNumberAtY(y + m_originY, false) < 0) return DROPEFFECT_NONE;
  // The keys are coded in the effect that Drop receives: none moves, Ctrl copies, Alt links, and
  // both together set all three bits, which means merge. For a drag that began elsewhere, Drop
  // inserts the blocks whichever keys are held.
  DROPEFFECT effect = (keys & MK_CONTROL) ? DROPEFFECT_COPY | DROPEFFECT_MOVE : DROPEFFECT_MOVE;
  if (keys & kDragKeyAlt) effect |= DROPEFFECT_LINK;
  return effect;
}

BOOL CTrkBlkRoll::Drop(COleDataObject* data, DROPEFFECT effect, int x, int y) {
  CClipFormat format;
  IStorage* storage = data ? format.GetStorage(data) : nullptr;
  if (!storage || !m_rows) return FALSE;
  const int tick = TickAtClientX(x);
  const int number = m_rows->Tree().TrackNumberAtY(y + m_originY, false);
  CEventTransform events(m_doc);
  if (events.LoadFromStorage(storage, 0)) return DropEvents(events, Snap(tick), number, effect);
  CTrkBlockTransform blocks(m_song, m_doc);
  CCondTrackTransform conductor(m_doc);
  if (!m_ownDrag && conductor.LoadFromStorage(storage, 1)) {
    // Conductor-track events land at the snapped time, with the blocks that came along.
    const bool withBlocks = blocks.Read(storage, 0) && number >= 0;
    return PasteConductorEvents(storage, conductor, Snap(tick), "Drag&Drop Event", withBlocks ? &blocks : nullptr,
                                Snap(std::max(0, tick - blocks.m_grabOffset)), number);
  }
  if (!blocks.Read(storage, 0) || number < 0) return FALSE;
  // The blocks land with the point they were grabbed by under the pointer; this area's own
  // blocks dragged with Shift held keep their times and change only their tracks.
  const bool keepTimes = m_ownDrag && (::GetKeyState(VK_SHIFT) & 0x8000);
  // The grab offset is taken off before snapping, so that the block's start falls on the grid
  // rather than the pointer. With the pointer at 2000 and a grab 500 ticks into the block, the
  // start is 1500, which becomes 1440 on a 480 grid.
  const int start = keepTimes ? blocks.m_baseTime : Snap(std::max(0, tick - blocks.m_grabOffset));
  const DROPEFFECT all = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  if (m_ownDrag && (effect == all || ((effect & DROPEFFECT_LINK) && !(effect & DROPEFFECT_COPY))))
    return MergeOrLinkOwnBlocks(blocks, start, number, effect == all);
  if (m_ownDrag && !(effect & DROPEFFECT_COPY)) {
    // Dragged out and back: the selected blocks move by the distance from where they were.
    const int rows = m_rows->Tree().RowAtY(y + m_originY, true) -
                     m_rows->Tree().RowOfTrack(m_song->Tracks().FindIndex(blocks.m_anchorTrack));
    return MoveSelected(start - blocks.m_baseTime, rows);
  }
  return PerformDrop(blocks, start, number, m_ownDrag ? "Copy" : "Drag&Drop Block");
}

BOOL CTrkBlkRoll::PasteConductorEvents(IStorage* storage, CCondTrackTransform& conductor, int time, const char* undoName,
                                       CBlockTransform* blocks, int blockTime, int track) {
  // The transfer inserts through the window's document, so the step is opened there.
  CDocEdit edit(m_doc, undoName);
  if (!edit.IsOpen()) return FALSE;
  m_song->ClearBlockSelection();
  conductor.m_track = m_song->GetConductorTrack();
  conductor.m_block = conductor.m_track ? m_song->GetFirstBlockPosition(conductor.m_track) : nullptr;
  // The conductor events are pasted first, and a failure there ends the paste before any block is
  // inserted. PerformDrop opens its own step under the same name inside the one already open.
  if (!conductor.PasteFromStorage(storage, time)) return FALSE;
  if (blocks) PerformDrop(*blocks, blockTime, track, undoName);
  return TRUE;
}

BOOL CTrkBlkRoll::PasteFromStorage(IStorage* storage, int time, int track) {
  if (!storage) return FALSE;
  CWaitCursor wait;
  CEventTransform events(m_doc);
  if (events.LoadFromStorage(storage, 0)) return DropEvents(events, Snap(time), track, DROPEFFECT_NONE);
  CTrkBlockTransform blocks(m_song, m_doc);
  const bool withBlocks = blocks.Read(storage, 0);
  // The point the blocks were copied from lands at the paste time.
  if (withBlocks) time += blocks.m_grabOffset;
  CCondTrackTransform conductor(m_doc);
  if (conductor.LoadFromStorage(storage, 1))
    return PasteConductorEvents(storage, conductor, time, "Paste", withBlocks ? &blocks : nullptr, time, track);
  return withBlocks && PerformDrop(blocks, time, track, "Paste");
}

BOOL CTrkBlkRoll::MergeOrLinkOwnBlocks(CBlockTransform& blocks, int start, int number, bool merge) {
  CSongEdit edit(m_song, 1, merge ? "Merge Block" : "Link Block");
  if (!edit.IsOpen()) return FALSE;
  // The clip at index i is taken to stand for the selected block at index i, so both lists must be
  // in the same order and the selection unchanged since the drag began. It is read before the
  // selection is cleared for linking.
  const std::vector<SongBlockRef> own = SelectedBlocksInStartOrder(m_song);
  if (!merge) m_song->ClearBlockSelection();
  for (size_t i = 0; i < blocks.m_blocks.size() && i < own.size(); ++i) {
    const CClipBlock& clip = *blocks.m_blocks[i];
    const int index = number + clip.relativeTrack;
    POSITION track = index >= 1 ? m_song->Tracks().FindIndex(index) : nullptr;
    if (!track) continue;
    const int at = std::max(0, start + clip.relativeStart);
    if (merge) {
      // The dragged block's events join the target track's block that holds the drop time.
      for (POSITION b = m_song->GetFirstBlockPosition(track); b;) {
        const POSITION target = b;
        BlockData d;
        if (!m_song->GetNextBlockData(track, &b, &d)) break;
        // Both ends count as inside, and the first block that holds the time receives the events.
        // The dragged block itself is not deleted here, unlike in ConnectSelected.
        if (d.start > at || at > d.end) continue;
        m_song->ConnectBlocks(own[i].track, own[i].block, track, target, at);
        break;
      }
      continue;
    }
    // A link to the dragged block, or to its source when it is a link itself.
    BlockData link;
    InitBlockData(&link);
    link.type = BLOCK_LINK;
    link.start = at;
    link.end = at + std::max(0, clip.length);
    link.name = "*" + clip.name;
    const bool isLink = own[i].data.type == BLOCK_LINK;
    // Pointing at the source of a dragged link, rather than at the link, keeps links one step
    // deep. RecordsShowing and RebuildBlock depend on that, as they compare just one level.
    link.linkTrack = isLink ? own[i].data.linkTrack : own[i].track;
    link.linkBlock = isLink ? own[i].data.linkBlock : own[i].block;
    m_song->InsertBlock(track, &link, FALSE, 4, nullptr);
  }
  return TRUE;
}

COleDataSource* CTrkBlkRoll::CreateDataSource(const TrkBlockHit* hit) {
  IStorage* storage = CreateMemoryStorage();
  if (!storage) return nullptr;
  CTrkBlockTransform transfer(m_song, m_doc);
  BOOL written = FALSE;
  if (hit) {
    transfer.m_baseTime = hit->start;
    // For a drag the offset runs from the block's start to the pointer and is subtracted on
    // dropping. For a copied range it runs from the range's side to the first block and is added
    // on pasting, so the two are not interchangeable.
    transfer.m_grabOffset = TickAtClientX(hit->x) - hit->start;
    transfer.m_anchorTrack = hit->trackIndex;
  } else {
    CCondTrackTransform conductor(m_doc);
    written = conductor.WriteToStorage(storage, 1);
    if (m_range.left >= 0 && m_range.left != m_range.right) {
      CSongEdit read(m_song, 0);
      const std::vector<SongBlockRef> selected = read.IsOpen() ? SelectedBlocksInStartOrder(m_song) : std::vector<SongBlockRef>();
      if (!selected.empty()) transfer.m_grabOffset = selected.front().data.start - Snap(TickAtClientX(m_range.left - m_originX));
    }
  }
  {
    CSongEdit read(m_song, 0);
    if (read.IsOpen() && transfer.Write(storage)) written = TRUE;
  }
  if (!written) {
    // When nothing was written, the storage is given back here and the caller receives null.
    // Otherwise it is handed on to the data source.
    storage->Release();
    return nullptr;
  }
  CClipFormat format;
  return format.CreateDataSource(storage);
}

BOOL CTrkBlkRoll::DropEvents(CEventTransform& events, int tick, int trackNumber, DROPEFFECT effect) {
  if (events.m_events.IsEmpty()) return FALSE;
  CSongEdit edit(m_song, 1, effect ? "Drag&Drop Event" : "Paste");
  if (!edit.IsOpen()) return FALSE;
  // A number above 0 names the track. Without one the current track is used, and if neither exists
  // the first track after the conductor.
  POSITION track = trackNumber > 0 ? m_song->Tracks().FindIndex(trackNumber) : nullptr;
  if (!track && trackNumber <= 0) track = m_song->GetCurrentTrack();
  if (!track) track = m_song->Tracks().FindIndex(1);
  if (!track) return FALSE;
  BlockData bd;
  InitBlockData(&bd);
  bd.start = std::max(0, tick);
  bd.end = bd.start + 960;
  POSITION block = m_song->InsertBlock(track, &bd, FALSE, 0, nullptr);
  if (!block) return FALSE;
  int64_t earliest = 0;
  // The search starts from 0, so events at or after 0 keep their gap from the block's start. Only
  // negative times shift the lot: -120 and 240 become 0 and 360. The shift is applied to a copy of
  // each record, leaving the list as it was.
  for (POSITION p = events.m_events.GetHeadPosition(); p;) earliest = std::min(earliest, events.m_events.GetNext(p)->time);
  for (POSITION p = events.m_events.GetHeadPosition(); p;) {
    tagMPEVENT rec = *events.m_events.GetNext(p);
    rec.time -= earliest;
    SongEventData d;
    if (FAILED(RecordToSongEvent(&rec, &d, 0))) return FALSE;
    const bool inserted = m_song->InsertEvent(track, block, &d, FALSE, 0) != nullptr;
    FreeSongEventData(&d);
    if (!inserted) return FALSE;
  }
  return TRUE;
}

DROPEFFECT CTrkBlkRoll::OnDragEnter(COleDataObject* data, DWORD, int x, int y) {
  m_lastFeedback = {-1, -1};
  if (!CanAccept(data)) return DROPEFFECT_NONE;
  m_dragEnterPoint = CPoint(x + m_originX, y + m_originY);
  return DROPEFFECT_MOVE;
}

DROPEFFECT CTrkBlkRoll::OnDragOver(COleDataObject* data, DWORD keys, int x, int y) {
  if (!CanAccept(data)) return DROPEFFECT_NONE;
  // The move the system reports at once where the drag came in shows nothing yet.
  if (CPoint(x + m_originX, y + m_originY) == m_dragEnterPoint) return DROPEFFECT_MOVE;
  // Once the pointer has moved, the stored point is made unreachable, so that coming back to the
  // place of entry shows the outlines like any other place.
  m_dragEnterPoint = CPoint(-1, -1);
  // The outlines follow the pointer, or the area scrolls when it nears an edge.
  DragAutoScroll(data, x, y);
  return DragEffect(data, keys, x, y);
}

BOOL CTrkBlkRoll::OnDrop(COleDataObject* data, DROPEFFECT effect, int x, int y) {
  EraseFeedback();
  m_lastFeedback = {-1, -1};
  return Drop(data, effect, x, y);
}

void CTrkBlkRoll::ShowDragFeedback(COleDataObject* data, int x, int y) {
  CClipFormat format;
  IStorage* storage = data ? format.GetStorage(data) : nullptr;
  if (!storage || !m_rows) return;
  CEventTransform events(m_doc);
  CCondTrackTransform conductor(m_doc);
  if (events.LoadFromStorage(storage, 1) || conductor.LoadFromStorage(storage, 1)) {
    ShowTime(Snap(TickAtClientX(x)));
    return;
  }
  CTrkBlockTransform blocks(m_song, m_doc);
  if (!blocks.Read(storage, 2)) return;
  // Start time and row are worked out by the rules that Drop uses, so the outline shows where the
  // blocks will land. A change to one has to be made in the other.
  const bool keepTimes = m_ownDrag && (::GetKeyState(VK_SHIFT) & 0x8000);
  const int start = keepTimes ? blocks.m_baseTime : Snap(std::max(0, TickAtClientX(x) - blocks.m_grabOffset));
  const std::pair<int, int> place{start, m_rows->Tree().RowAtY(y + m_originY, true)};
  // While the snapped start and the row stay the same, nothing is drawn, which avoids flicker.
  // Otherwise the old outlines are erased before new ones are drawn: DrawFocusRect inverts pixels,
  // so a second drawing in the same place removes the first.
  if (place == m_lastFeedback) return;
  ShowTime(start);
  m_lastFeedback = place;
  EraseFeedback();
  const int number = m_rows->Tree().TrackNumberAtY(y + m_originY, false);
  if (number < 0 || !GetSafeHwnd()) return;
  CClientDC dc(this);
  for (const auto& block : blocks.m_blocks) {
    const int from = start + block->relativeStart;
    // An audio block is as long as its sound, through the tempo map.
    const int to = block->audioDuration != -1 ? m_song->TimeToTick(m_song->TickToTime(from) + block->audioDuration)
                                              : from + block->length;
    const TrkRowSpan row = m_rows->Tree().TrackNumberSpan(number + block->relativeTrack);
    if (row.top < 0) continue;
    CRect outline(ContentXOfTick(from), row.top, ContentXOfTick(to), row.bottom);
    // Outlines are kept in content coordinates and shifted by the origin only for drawing, so the
    // list does not depend on where the view is scrolled.
    m_feedback.AddTail(outline);
    outline.OffsetRect(-m_originX, -m_originY);
    dc.DrawFocusRect(&outline);
  }
}

BOOL CTrkBlkRoll::BeginRename() {
  if (m_nameEditor) return FALSE;
  CSongEdit read(m_song, 0);
  if (!read.IsOpen()) return FALSE;
  POSITION p = m_song->GetFirstSelectedBlockPosition();
  if (!p) return FALSE;
  POSITION track = nullptr, block = nullptr;
  m_song->GetNextSelectedBlock(&p, &track, &block);
  BlockData d;
  if (!m_song->GetBlockData(track, block, &d)) return FALSE;
  CRect r = GetBlockItemRect(track, block);
  r.left += 1;
  // A narrow block or a low row still gets an edit field of a usable size, at least 40 by 20
  // before the frame is taken off.
  r.bottom = std::max<int>(r.bottom, r.top + 20);
  r.right = std::max<int>(r.right, r.left + 40);
  r.DeflateRect(1, 1);
  auto* editor = new CFontEdit;
  if (!CreateEditWithFont(editor, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, this, kNameEditorId,
                          m_font.GetSafeHandle() ? &m_font : nullptr)) {
    delete editor;
    return FALSE;
  }
  editor->SetWindowText(d.name.c_str());
  editor->SetSel(0, -1);
  // Set only once the control exists, and it also marks that a rename is in progress: a second
  // rename is refused while it is not null. The handles are kept because the selection may change
  // before the name is taken.
  m_nameEditor = editor;
  m_renameTrack = track;
  m_renameBlock = block;
  return TRUE;
}

void CTrkBlkRoll::OnDestroy() {
  // The edit is a child of this window, so it is closed without taking the name while the parent
  // still exists.
  EndRename(true);
  CEventRollWnd::OnDestroy();
}

void CTrkBlkRoll::OnNameKillFocus() {
  // The editor goes after its own notification has returned.
  if (m_nameEditor) PostMessage(kFinishRename, 0, 0);
}

LRESULT CTrkBlkRoll::OnFinishRename(WPARAM, LPARAM) {
  // Enter (or an arrow key) takes the name; Escape, or a click elsewhere, keeps the old one.
  if (m_nameEditor) EndRename(m_nameEditor->IsCancelled() != FALSE);
  return 0;
}

BOOL CTrkBlkRoll::EndRename(bool cancelled) {
  CFontEdit* editor = m_nameEditor;
  if (!editor) return FALSE;
  // Cleared before the control is destroyed. Destroying a focused edit sends a kill-focus
  // notification, and OnNameKillFocus would otherwise post another finish message for an editor
  // that is going away.
  m_nameEditor = nullptr;
  CString text;
  editor->GetWindowText(text);
  editor->DestroyWindow();
  delete editor;
  if (cancelled) return FALSE;
  CSongEdit edit(m_song, 1, "");
  if (!edit.IsOpen()) return FALSE;
  BlockData d;
  // The block is read again rather than remembered from the start of the rename, so that only its
  // name is changed and other edits made since are kept. If the block is gone, the rename ends
  // without effect.
  if (!m_song->GetBlockData(m_renameTrack, m_renameBlock, &d)) return FALSE;
  d.name = text.str();
  return m_song->SetBlockData(m_renameTrack, m_renameBlock, &d, FALSE) != nullptr;
}

void CTrkBlkRoll::ShowTime(int tick) {
  int measure = 0, beat = 0;
  UINT t = 0;
  if (!m_doc->TicksToPosition(tick, &measure, &beat, &t, static_cast<_MPTIME_FORMAT>(2), 0)) return;
  char text[48];
  std::snprintf(text, sizeof text, "%d:%d:%u", measure, beat, t);
  if (auto* frame = dynamic_cast<IPenTrackerFrame*>(GetParentFrame())) frame->SetStatusText(4, text);
}

void CTrkBlkRoll::OnMouseMove(UINT, CPoint point) { ShowTime(Snap(TickAtClientX(point.x))); }

BOOL CTrkBlkRoll::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest != HTCLIENT) return CRollWnd::OnSetCursor(wnd, hitTest, message);
  return CEventRollWnd::OnSetCursor(wnd, hitTest, message);
}

void CTrkBlkRoll::OnKillFocus(CWnd* newWnd) {
  CEventRollWnd::OnKillFocus(newWnd);
  ResetRange();
}

void CTrkBlkRoll::OnLButtonDblClk(UINT flags, CPoint point) {
  TrkBlockHit hit;
  if (!HitTest(flags & MK_CONTROL ? HITF_CTRL : 0, point.x, point.y, &hit)) return;
  TrackData td;
  {
    // The read is closed at the end of this scope, before SelectHit opens an undoable step and the
    // frame's command runs.
    CSongEdit read(m_song, 0);
    if (!read.IsOpen() || !m_song->GetTrackData(hit.track, &td)) return;
  }
  if (td.type == TRACK_AUDIO) {
    // The wave editor opens on the selection, which the block joins.
    SelectHit(hit, 0);
    if (CWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, MAKEWPARAM(kStartWaveEditor, 0), 0);
  } else if (td.type == TRACK_MIDI) {
    // The default editor window opens on the selection, which the block joins.
    SelectHit(hit, 0);
    if (CWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, MAKEWPARAM(kOpenDefaultWindowCommand, 0), 0);
  }
}

void CTrkBlkRoll::OnContextMenu(CWnd*, CPoint screen) {
  CPoint p = screen;
  ScreenToClient(&p);
  // The context-menu key reports -1, -1 instead of a pointer position, which can turn negative in
  // client coordinates. Clamping gives the paste a valid place at the pane's upper left.
  p.x = std::max(0, static_cast<int>(p.x));
  p.y = std::max(0, static_cast<int>(p.y));
  if (!m_view) return;
  // A paste chosen from the menu lands at the pointer: its track row and snapped time.
  m_view->m_pasteTrack = m_rows ? m_rows->Tree().TrackNumberAtY(p.y + m_originY, true) : -1;
  m_view->m_pasteTime = Snap(TickAtClientX(p.x));
  CWnd* frame = GetParentFrame();
  CMenu* menu = m_view->m_contextMenuBuilder ? m_view->m_contextMenuBuilder() : nullptr;
  if (menu && frame) {
    if (CMenu* first = menu->GetSubMenu(0)) {
      const UINT chosen =
          static_cast<UINT>(first->TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, screen.x, screen.y, frame));
      // The command is sent and not posted, so a paste runs while the track and time set above
      // still hold. Both go back to -1 afterwards, which keeps a later paste from another route
      // from landing at this old pointer position.
      if (chosen) frame->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
  }
  if (menu) menu->DestroyMenu();
  m_view->m_pasteTrack = m_view->m_pasteTime = -1;
}

// ---- The framework's tools on this pane ----

void CTrkBlkRoll::SetTool(int index) { SelectTool(index); }

int CTrkBlkRoll::GetTool() const {
  for (int i = 0; i < static_cast<int>(m_tools.size()); ++i)
    if (IsCurrentTool(i)) return i;
  return kToolArrow;
}

CRollHit* CTrkBlkRoll::HitTest(UINT flags, int x, int y) {
  TrkBlockHit hit;
  if (!HitTest(static_cast<DWORD>(flags), x, y, &hit)) return nullptr;
  auto* out = new TrkRollHit;
  out->hit = hit;
  out->id.track = hit.track;
  out->id.block = hit.block;
  out->flags = hit.code;
  return out;
}

BOOL CTrkBlkRoll::ClickHit(CRollHit* hit) {
  auto* block = dynamic_cast<TrkRollHit*>(hit);
  return block ? ApplyDrag(block->hit) : FALSE;
}

void CTrkBlkRoll::SelectEvent(const MPOBJECTID* event, UINT flags) {
  if (!event) return;
  TrkBlockHit hit;
  hit.track = event->track;
  hit.block = event->block;
  SelectHit(hit, (flags & MK_CONTROL) ? HITF_CTRL : 0);
}

void CTrkBlkRoll::OnRangeSelected() {
  if (m_range.left == -1) return;
  SelectInBand(m_range.left, m_range.top, m_range.right, m_range.bottom);
}

COleDataSource* CTrkBlkRoll::CreateDragSource(CRollHit* hit) {
  auto* block = dynamic_cast<TrkRollHit*>(hit);
  return CreateDataSource(block ? &block->hit : nullptr);
}

void CTrkBlkRoll::SetDragSource(int flag) {
  CEventRollWnd::SetDragSource(flag);
  // Drop and ShowDragFeedback use this to tell blocks dragged from this pane from those dragged
  // from elsewhere: moving, linking, merging and keeping times with Shift apply to the pane's own
  // blocks only.
  m_ownDrag = flag != 0;
}

void CTrkBlkRoll::OnAutoScroll(BYTE edges) {
  // The view scrolls the conductor pane and the track list along.
  if (m_view && m_view->GetSafeHwnd()) m_view->SendMessage(WM_USER + 101, 0, edges);
}

void CTrkBlkRoll::ClearDragFeedback() { EraseFeedback(); }

void CTrkBlkRoll::CreateAt(int x, int y) {
  POSITION track = m_rows ? m_rows->Tree().TrackAtY(y + m_originY) : nullptr;
  if (!track) return;
  TrackData td;
  int s = 0;
  {
    CSongEdit read(m_song, 0);
    if (!read.IsOpen() || !m_song->GetTrackData(track, &td)) return;
    s = Snap(TickAtClientX(x));
  }
  if (td.type == TRACK_AUDIO) {
    // An audio track takes a wave file, chosen by the user, at the pressed time.
    if (!m_view || !m_view->m_chooseAudioFile) return;
    const std::string file = m_view->m_chooseAudioFile();
    UpdateWindow();
    if (!file.empty()) m_view->ImportAudio({file}, s, track);
    return;
  }
  // The new block is treated as a hit on its right edge, so the same drag code sets its length. It
  // starts with 3840 ticks fitted to the grid: on a 2560 grid with a start of 2560, 6400 snaps to
  // 7680 and the length is 5120.
  TrkBlockHit create{track, nullptr, HIT_RIGHT, 0, x, y, s, Snap(s + 3840) - s};
  DragEdge(create, true);
}

BOOL CTrkBlkRoll::ApplyDrag(const TrkBlockHit& hit) {
  if (hit.code & (HIT_LEFT | HIT_RIGHT)) return DragEdge(hit, false);
  return DrawCurve(hit);
}

namespace {
int EdgeFeedback(CRollWnd* pane, int dx, int) {
  static_cast<CTrkBlkRoll*>(pane)->DrawEdgeFeedback(dx);
  return 0;
}
}  // namespace

BOOL CTrkBlkRoll::DragEdge(const TrkBlockHit& hit, bool create) {
  if (!GetSafeHwnd()) return FALSE;
  CRect client;
  GetClientRect(&client);
  m_edgeHit = hit;
  m_edgeDragging = true;
  m_feedback.RemoveAll();
  CPaneTracker tracker(this, client, CPaneTracker::kLeft | CPaneTracker::kRight, &CTrkBlkRoll::ScrollForTracker,
                       &EdgeFeedback);
  if (create) {
    // The new block shows from the press on; the first move erases this outline.
    UpdateWindow();
    DrawEdgeFeedback(0);
    // Tells the tracker that an outline is already on the screen, so the first one is erased and
    // not left behind when the pointer moves.
    tracker.m_feedbackShown = 1;
  }
  const BOOL ended = tracker.Track(hit.x, hit.y, nullptr);
  const int dx = tracker.m_lastX;
  // Drawing the outline again with the last distance removes it, as it inverts the pixels. This
  // must come before the list is emptied, or the outline would be set up anew.
  if (tracker.m_feedbackShown) DrawEdgeFeedback(dx);
  m_feedback.RemoveAll();
  m_edgeDragging = false;
  // A cancelled drag changes nothing, and neither does an edge that was not moved. A new block is
  // made even without movement, with its starting length.
  if (!ended || (!create && dx == 0)) return FALSE;
  const bool left = (hit.code & HIT_LEFT) != 0;
  const int d = left ? hit.start : hit.start + hit.length;
  // Pixels become ticks through the zoom, and the edge itself is snapped, not the distance. An end
  // at 3840 dragged 10 pixels at zoom 64 reaches 4480, which a 480 grid makes 4320, so the blocks
  // are resized by 480.
  const int e = Snap(std::max(0, d + dx * static_cast<int>(m_zoom)));
  ResizeSelected(e - d, create ? &hit : nullptr, left ? 1 : 0);
  return TRUE;
}

void CTrkBlkRoll::DrawEdgeFeedback(int dx) {
  if (!GetSafeHwnd()) return;
  const TrkBlockHit& hit = m_edgeHit;
  // The list is filled at the first call of a drag and then reused, so that each erasing call
  // inverts the very outlines that were drawn. DragEdge empties it before and after. A new block
  // has no handle yet, which leads to the single outline from the stored hit.
  if (m_feedback.IsEmpty()) {
    // The outlines, in content coordinates: every selected block, else the hit (or new) block.
    for (const auto& item : m_items)
      if (m_song->IsBlockSelected(item.block) && hit.block) {
        CRect r = GetBlockItemRect(item.track, item.block);
        r.OffsetRect(m_originX, m_originY);
        m_feedback.AddTail(r);
      }
    if (m_feedback.IsEmpty()) {
      int bottom = 0;
      const int top = RowTop(hit.track, &bottom);
      m_feedback.AddTail(CRect(ContentXOfTick(hit.start), top, ContentXOfTick(hit.start + hit.length), bottom));
    }
  }
  const bool left = (hit.code & HIT_LEFT) != 0;
  const int old = left ? hit.start : hit.start + hit.length;
  const int e = Snap(std::max(0, old + dx * static_cast<int>(m_zoom)));
  // The shift is taken from the snapped edge, so the outline moves in grid steps as the final
  // resize will. It is the same for all outlines, and each stays at least one pixel wide.
  const int shift = ContentXOfTick(e) - ContentXOfTick(old);
  CClientDC dc(this);
  for (POSITION p = m_feedback.GetHeadPosition(); p;) {
    CRect r = m_feedback.GetNext(p);
    r.OffsetRect(-m_originX, -m_originY);
    if (hit.code & HIT_RIGHT) r.right = std::max(r.left + 1, r.right + shift);
    else r.left = std::min(r.right - 1, r.left + shift);
    dc.DrawFocusRect(&r);
  }
  ShowTime(e);
}

void CTrkBlkRoll::SetTimeSelection(int x, int y, int mode) {
  TrackTimeRange(x, y, mode);
  if ((mode & 0xFF) != 0 || m_range.left == -1 || !m_rows) return;
  CRect client(0, 0, 0, 0);
  if (GetSafeHwnd()) GetClientRect(&client);
  int rows = 0;
  const CTrkRowList& top = m_rows->Tree().Rows();
  for (POSITION p = top.GetHeadPosition(); p;) rows += top.GetNext(p)->GetHeight();
  // When the low byte of the mode is 0 and a range exists, its bottom is pushed below the total
  // height of the rows, so that the selection made from it reaches down to the last track whatever
  // the pointer's height was.
  m_range.bottom = client.Height() + rows;
}
