/*
 * Keeps a time-ordered list of rows, one for each shown event of the listed blocks, and paints,
 * selects, edits and plays them. A row holds a time, an event handle and its block; the event's
 * record is read from the document when the row is formatted. Commands write to the document
 * inside a CDocEdit, and its notifications come back through OnHint, which drops stale rows at
 * once and queues what must be read again for ProcessQueue. Selected events of the current block
 * also have items in m_selected, which cell editing changes before CommitEdit writes them. A
 * CDocAccess bracket must be closed before an edit opens.
 */
#include "plugins/list/ListWnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "framework/doc/PlugApp.h"
#include "framework/ui/EditorBars.h"
#include "framework/view/EditCmd.h"
#include "framework/view/EventTransform.h"
#include "framework/view/PaneTracker.h"
#include "interfaces/MPGuids.h"
#include "plugins/list/EventInsertDlg.h"
#include "plugins/list/ListDoc.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/LocationDlg.h"
#include "plugins/list/ListPropPage.h"
#include "plugins/list/ListVariant.h"
#include "plugins/list/ListVw.h"
#include "plugins/list/ValueBox.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {

constexpr LPCTSTR kSettings = "Settings";
constexpr DWORD kAllEvents = MPFILTER_ALLKINDS;
// The field choice used for the track and block records that the list keeps, whose names are shown
// in the combo.
constexpr DWORD kRecordFields = MPFILTER_NAME;
// COLORREF holds blue in the high byte and red in the low one: 0xD5FF00 is red 0, green 255, blue
// 213.
constexpr COLORREF kBackground = 0xE6E6E6, kSelectionBand = 0xD5FF00, kOtherBlockText = 0xA4A0A0,
                   kLineColour = 0xC0C0C0;
// Both timers arrive in OnTimer and are told apart there by these numbers.
constexpr UINT_PTR kMonitorTimer = 6, kMeasureTimer = 7;

struct BuiltInColour {
  const char* name;
  COLORREF colour;
};
// The position matters: FormatRow picks colours by index, and the settings store them as "Event0"
// to "Event12". The order differs from that of the filter kinds below, so the two indices cannot
// be exchanged.
const BuiltInColour kColours[13] = {
    {"Note", RGB(0, 0, 0)},           {"Control Change", RGB(0, 0, 255)}, {"Pitch Bend", RGB(0, 128, 0)},
    {"Program Change", RGB(128, 0, 0)}, {"Poly AfterTouch", RGB(255, 0, 255)}, {"CH AfterTouch", RGB(255, 0, 255)},
    {"System Exclusive", RGB(255, 0, 255)}, {"Meta", RGB(0, 0, 128)},      {"Packed NRPN", RGB(0, 0, 255)},
    {"Packed RRN", RGB(0, 0, 255)},     {"Packed Voice", RGB(128, 0, 0)},   {"MCI", RGB(255, 0, 255)},
    {"Audio", RGB(255, 0, 255)}};

// The kinds of the display filter's first eleven flags.
constexpr DWORD kFilterKinds[11] = {MPEVENT_NOTE,  MPEVENT_PITCHBEND,    MPEVENT_PROGRAM, MPEVENT_SYSEX,
                                    MPEVENT_CHANPRESSURE, MPEVENT_POLYPRESSURE, MPEVENT_NRPN, MPEVENT_RPN,
                                    MPEVENT_VOICE, MPEVENT_MCI,          MPEVENT_AUDIO};
// The entry at position i belongs to filter byte 139 + i; type 0x51, at position 7, is governed by
// byte 146. A meta type missing from this table is not hidden by the filter.
constexpr BYTE kFilterMetaTypes[12] = {1, 2, 3, 4, 5, 6, 7, 0x51, 0x54, 0x58, 0x59, 0x7F};

// Frees what a track record owns, its name and its attached object, and clears both pointers so
// that a second call does nothing. The plain numbers stay readable, which callers use.
void FreeTrack(_MPTRACKINFO& t) {
  CoTaskMemFree(t.name);
  t.name = nullptr;
  if (t.attach) t.attach->Release();
  t.attach = nullptr;
}
// The same for a block record. Its start, end and type can still be read afterwards, as
// ReloadSelection does with the start.
void FreeBlock(_MPBLOCKINFO& b) {
  CoTaskMemFree(b.name);
  b.name = nullptr;
  if (b.attach) b.attach->Release();
  b.attach = nullptr;
}
CString WideText(const WCHAR* text) {
  return text ? CString(zep::FromUtf16(std::u16string(text)).c_str()) : CString();
}
CString Str(UINT id, const char* fallback) { return ListString(id, fallback); }

// Appends data bytes as hex, with "..." when the record is longer than the limit. The limit is an
// index, not a count: from 1 to a limit of 32 shows at most 31 bytes. A record without data adds
// nothing.
int DataLimitText(CString& out, const tagMPEVENT& r, DWORD from, DWORD limit) {
  for (DWORD i = from; r.data && i < r.length && i < limit; ++i) {
    CString b;
    b.Format("%02X ", r.data[i]);
    out += b;
  }
  if (r.data && r.length > limit) out += "...";
  return 0;
}

// The pane's text tracker: a move extends the drag range to the row under the mouse.
int TrackMove(CRollWnd* pane, int x, int y);
int TrackScroll(CRollWnd* pane, BYTE edges);

}  // namespace

CString ListString(UINT id, const char* fallback) {
  CString s;
  // An empty string resource counts as missing, so a caller gets the fallback in both cases.
  if (!s.LoadString(id) || s.IsEmpty()) s = fallback;
  return s;
}

BEGIN_MESSAGE_MAP(CListWnd, CDragRollWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_TIMER()
  ON_WM_CHAR()
  ON_WM_CONTEXTMENU()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_SIZE()
  ON_MESSAGE(WM_LIST_REFRESH, &CListWnd::ProcessQueue)
  ON_MESSAGE(WM_LIST_RETIRE, &CListWnd::OnRetire)
END_MESSAGE_MAP()

CListWnd::CListWnd() {
  m_background = kBackground;
  // Built-in colours serve until OnCreate reads the stored ones. The name is cut to its buffer and
  // terminated by hand, since strncpy leaves a full buffer without an end.
  for (int i = 0; i < 13; ++i) {
    m_colours[i].colour = kColours[i].colour;
    strncpy(m_colours[i].name, kColours[i].name, sizeof m_colours[i].name - 1);
    m_colours[i].name[sizeof m_colours[i].name - 1] = 0;
  }
  // Runs before the window exists. A stored font can be made here already; the default one needs
  // the window and waits for OnCreate.
  LoadSettings();
  Reset();
}

CListWnd::~CListWnd() {
  // Frees the block and track records, whose names and objects are not released by their
  // containers.
  Reset();
  m_retired.clear();
  if (m_database) m_database->Release();
}

void CListWnd::LoadSettings() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  m_sysexAnalysis = app->GetProfileInt(kSettings, "SysEx Analysis", 1) != 0;
  m_monitor = app->GetProfileInt(kSettings, "Monitor", 1) != 0;
  m_link = app->GetProfileInt(kSettings, "Link", 0) != 0;
  m_scrollOff = app->GetProfileInt(kSettings, "Scroll Lock", 0) != 0;
  m_gridLines = app->GetProfileInt(kSettings, "Grid Line", 1) != 0;
  LPBYTE data = nullptr;
  UINT size = 0;
  // A stored font of another size than a LOGFONT's is not one.
  if (app->GetProfileBinary(kSettings, "Font Settings", &data, &size) && data && size == sizeof(LOGFONT)) {
    LOGFONT lf{};
    memcpy(&lf, data, sizeof lf);
    // The bytes come from the settings, so the face name is given an end before the font is made
    // from it.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    m_font.CreateFontIndirect(&lf);
  }
  // GetProfileBinary hands over an array made with new[]. It is freed whether or not it was of the
  // right size; null is fine.
  delete[] data;
}

void CListWnd::SaveSettings() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  WriteListSetting(app, kSettings, "SysEx Analysis", m_sysexAnalysis ? 1 : 0);
  WriteListSetting(app, kSettings, "Monitor", m_monitor ? 1 : 0);
  WriteListSetting(app, kSettings, "Link", m_link ? 1 : 0);
  WriteListSetting(app, kSettings, "Scroll Lock", m_scrollOff ? 1 : 0);
  WriteListSetting(app, kSettings, "Grid Line", m_gridLines ? 1 : 0);
  LOGFONT lf{};
  // Without a font object there is nothing to store, and the earlier setting stays.
  if (m_font.m_hObject && m_font.GetLogFont(&lf))
    WriteListSetting(app, kSettings, "Font Settings", reinterpret_cast<const BYTE*>(&lf), sizeof lf);
  for (int i = 0; i < 13; ++i) {
    CString key;
    key.Format("Event%d", i);
    WriteListSetting(app, "Event Color", key, static_cast<int>(m_colours[i].colour));
  }
}

int CListWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CDragRollWnd::OnCreate(cs) == -1) return -1;
  // A font restored by LoadSettings is kept; the default is made only when there was none or it
  // could not be created.
  if (!m_font.m_hObject)
    CreateLocalizedFont(&m_font, 10, this, 400, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  if (CWinApp* app = AfxGetApp())
    for (int i = 0; i < 13; ++i) {
      CString key;
      key.Format("Event%d", i);
      // Read under the same keys SaveSettings writes, with the built-in colour as the default for
      // a missing entry.
      m_colours[i].colour = static_cast<COLORREF>(app->GetProfileInt("Event Color", key, static_cast<int>(kColours[i].colour)));
    }
  return 0;
}

void CListWnd::OnDestroy() {
  // The order matters. The monitor sends its note-off and stops its timer while window and
  // document are there, and CloseEditor puts the value box on the retired list. That list is then
  // emptied directly, because the message meant to do it would find no window any more.
  StopMonitor();
  if (m_measureTimer) KillTimer(m_measureTimer);
  m_measureTimer = 0;
  CloseEditor();
  m_retired.clear();
  SaveSettings();
  CDragRollWnd::OnDestroy();
}

LRESULT CListWnd::OnRetire(WPARAM, LPARAM) {
  // Runs from the message loop, apart from the call that closed the box, so a value box can cause
  // its own closing and still return through its own code.
  m_retired.clear();
  return 0;
}

// ---------------------------------------------------------------- rows

void CListWnd::ClearRows() {
  // Empties everything derived from the events but keeps blocks and tracks, so RebuildRows can
  // fill the list again from them. The edited item is a bare pointer into m_selected and has to be
  // cleared along with it.
  CloseEditor();
  m_topCache = -1;
  m_editItem = nullptr;
  m_selected.clear();
  m_rows.clear();
  m_bankMsb.clear();
  m_bankLsb.clear();
  m_programs.clear();
}

// Tears down in the order of the pointers: rows point to blocks and blocks to tracks, so rows go
// first and tracks last. The records are freed by hand before their entries disappear.
void CListWnd::Reset() {
  ClearRows();
  for (auto& b : m_blocks) FreeBlock(b->record);
  m_blocks.clear();
  for (auto& t : m_tracks) FreeTrack(t->record);
  m_tracks.clear();
  // Column 5 is the first value column, where typing is most often wanted; -1 means no cursor row.
  m_cursorColumn = 5;
  m_cursorRow = -1;
  m_dragAnchor = m_dragFirst = m_dragLast = -1;
  m_topRow = 0;
  m_mouseFlags[0] = m_mouseFlags[1] = FALSE;
}

void CListWnd::MeasureRows() {
  if (!GetSafeHwnd()) return;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  dc.GetTextMetrics(&m_metrics);
  dc.SelectObject(old);
  // Three pixels are added to the text height for the grid line and some air. The minimum of 1
  // matters because the height is used as a divisor.
  m_rowHeight = std::max<int>(1, m_metrics.tmHeight + 3);
}

// Takes over a document, or none, and returns the number of rows built. It returns 0 when the
// document cannot be read or has no first track.
int CListWnd::AttachDocument(CListDoc* doc) {
  m_doc = doc;
  MeasureRows();
  if (m_database) m_database->Release();
  // The database reference belongs to this object: it is released when another document is
  // attached and in the destructor.
  m_database = doc ? doc->GetEntryDatabase() : nullptr;
  // Ticks to a quarter note. Presets shift four times this value to get note lengths, so a missing
  // or senseless answer is replaced by 480.
  if (!doc || !doc->GetTimeValue(2, &m_resolution) || m_resolution <= 0) m_resolution = 480;
  if (!doc) return 0;
  std::vector<std::pair<POSITION, POSITION>> blocks;
  {
    CDocAccess read(doc);
    if (!read.IsOpen()) return 0;
    POSITION track = nullptr, next = nullptr;
    _MPTRACKINFO t{};
    if (!doc->GetFirstTrack(&track, &t, &next, MPFILTER_ALLTYPES) || !track) return 0;
    FreeTrack(t);
    // The song's first track is taken as the conductor. It gets its fixed title, its own transform
    // class and the restriction to meta events from this handle.
    m_conductor = track;
    // The blocks come from one of three sources: the conductor's first block in the conductor
    // build, else the blocks restored with the document, else the song's block selection.
    if (ListBuildVariant().conductorOnly) {
      POSITION block = nullptr, nextBlock = nullptr;
      _MPBLOCKINFO b{};
      if (!doc->GetFirstBlock(track, &block, &b, &nextBlock, MPFILTER_ALLTYPES) || !block) return 0;
      FreeBlock(b);
      blocks.emplace_back(track, block);
    } else if (!doc->m_restoredBlocks.IsEmpty()) {
      for (POSITION p = doc->m_restoredBlocks.GetHeadPosition(); p;) {
        // The restored list is read without emptying it; the view's FillBlockCombo still needs it
        // to choose the combo entry and clears it then.
        const CBlockListEntry& e = doc->m_restoredBlocks.GetNext(p);
        blocks.emplace_back(e.track, e.block);
      }
    } else {
      for (POSITION p = doc->RebuildBlockSelection(); p;) {
        POSITION t2 = nullptr, b2 = nullptr;
        doc->GetNextSelBlock(p, &t2, &b2);
        blocks.emplace_back(t2, b2);
      }
    }
  }
  // Called after the read bracket above has closed; BuildRows opens its own.
  return BuildRows(blocks);
}

// Replaces the whole list by the events of the given blocks. It stops at the first track or block
// that cannot be read and keeps those before it. The argument must not refer into m_blocks, which
// Reset empties first.
int CListWnd::BuildRows(const std::vector<std::pair<POSITION, POSITION>>& blocks) {
  Reset();
  if (m_doc) {
    CDocAccess read(m_doc);
    for (const auto& [track, block] : blocks) {
      if (!read.IsOpen()) break;
      _MPTRACKINFO t{};
      _MPBLOCKINFO b{};
      if (!m_doc->GetTrack(track, &t, kRecordFields)) break;
      if (!m_doc->GetBlock(track, block, &b, kRecordFields)) {
        // The track record has no owner yet at this point and would leak without this.
        FreeTrack(t);
        break;
      }
      ListTrack* entry = nullptr;
      for (auto& existing : m_tracks)
        if (existing->track == track) entry = existing.get();
      if (!entry) {
        // The entry takes over the record with its name and object. Blocks of one track share an
        // entry: two blocks on track A and one on B make two tracks and three blocks. Entries live
        // behind unique_ptr, so the pointers held by blocks and rows survive the vector's growth.
        m_tracks.push_back(std::make_unique<ListTrack>(ListTrack{track, t}));
        entry = m_tracks.back().get();
      } else {
        // The track is known already, so this second copy of its record is dropped.
        FreeTrack(t);
      }
      AddBlockRows(entry, block, b);
    }
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
  return RowCount();
}

// The new entry owns the given record from here on, and it stays in the list even when its events
// cannot be read.
BOOL CListWnd::AddBlockRows(ListTrack* track, POSITION block, const _MPBLOCKINFO& record) {
  m_blocks.push_back(std::make_unique<ListBlock>(ListBlock{track, block, record}));
  return InsertBlockEvents(m_blocks.back().get(), true);
}

// Files the events of one block and returns FALSE when the walk breaks off. With skipMarked, empty
// and note-off records get no row.
BOOL CListWnd::InsertBlockEvents(ListBlock* entry, bool skipMarked) {
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return FALSE;
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  // The block's events come in time order: each search goes on from the row filed last.
  size_t hint = 0;
  BOOL ok = m_doc->GetFirstEventEx(entry->track->track, entry->block, &event, &e, &next, kAllEvents);
  while (ok && event) {
    if (!skipMarked || !(e.kind & (MPEVENT_EMPTY | MPEVENT_NOTEOFF))) {
      // Filed at its song time; the record itself is not copied (the host has just written it,
      // and reading it back whole stalls on those writes).
      e.time += entry->record.start;
      InsertRow(entry, event, e, &hint);
      // The same record goes back into the next step of the walk, so it gets its block-relative
      // time back. Rows keep song time.
      e.time -= entry->record.start;
    }
    // No next event: the last one has been filed. Asking for another would turn a complete walk
    // into a failed one.
    if (!next) break;
    ok = m_doc->GetNextEventEx(entry->track->track, entry->block, &event, &e, &next, kAllEvents);
  }
  // The record is reused through the walk and whatever it still holds is freed once, here.
  CEventTransform::ClearEventRecord(e);
  return ok;
}

// The first matching test decides: listed kinds, then the controller number, then the meta type.
// Controller 7 is looked up in byte 11 + 7 = 18. Kinds outside these tests, and metas without
// data, are shown.
BOOL CListWnd::IsHidden(const tagMPEVENT& r) const {
  const BYTE* filter = m_view ? m_view->m_filter : nullptr;
  if (!filter) return FALSE;
  for (int i = 0; i < 11; ++i)
    if (r.kind == kFilterKinds[i]) return filter[i] != 0;
  // The mask keeps the index within the 128 controller flags, whatever the data byte holds.
  if (r.kind == MPEVENT_CONTROL) return filter[11 + (r.bytes[0] & 0x7F)] != 0;
  if (r.kind == MPEVENT_META && r.data && r.length) {
    for (int i = 0; i < 12; ++i)
      if (r.data[0] == kFilterMetaTypes[i]) return filter[139 + i] != 0;
  }
  return FALSE;
}

// Tells whether the first event stands before the second in the block, for two events at the same
// time. With A, B, C on one tick, asking for A before C walks back over B to A and says yes.
// Asking for C before A leaves the tick without meeting C and says no.
bool CListWnd::ComesBefore(const ListBlock* block, POSITION first, POSITION second, int64_t time) {
  // The walk back starts at the second event itself (the host's cursor reads where it stands).
  POSITION walk = nullptr, next = second;
  tagMPEVENT e{};
  bool before = false;
  while (next && m_doc->GetPrevEventEx(block->track->track, block->block, &walk, &e, &next, kAllEvents) && walk) {
    if (walk == second) continue;
    // Events of another time end the search, so it costs no more than the events sharing the tick.
    // Records carry block time and need the start added to compare.
    if (e.time + block->record.start != time) break;
    if (walk == first) {
      before = true;
      break;
    }
  }
  CEventTransform::ClearEventRecord(e);
  return before;
}

// Finds the event in force at a row among one of the bank or program lists, searching backwards.
// With bank selects at 0 and 960 and a program at 960 that stands before the later one in its
// block, the select at 0 is the answer.
bool CListWnd::LatestBefore(const std::vector<ListRow>& list, const ListRow& row, const tagMPEVENT& r, tagMPEVENT* found) {
  // A channel of -1 means the events carry their own. On a track with a fixed channel it plays no
  // part in the comparison.
  const bool anyChannel = row.block->track->record.channel == static_cast<DWORD>(-1);
  // The list is in time order. At the row's own time only the events before the row's event in
  // the block are in force (the bank selects of a voice usually share the program's tick), and
  // of those the last in the block; the list's order among them need not be the block's.
  const ListRow* best = nullptr;
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->block != row.block || it->time > r.time || it->event == row.event) continue;
    // Once something at the row's own time has matched, an earlier time cannot be more recent.
    if (best && it->time < r.time) break;
    tagMPEVENT e{};
    if (!m_doc->GetEventEx(it->block->track->track, it->block->block, it->event, &e, 0)) continue;
    const bool sameTime = it->time == r.time;
    const bool match = (!anyChannel || e.channel == r.channel) &&
                       (!sameTime || (ComesBefore(row.block, it->event, row.event, r.time) &&
                                      (!best || ComesBefore(row.block, best->event, it->event, r.time))));
    if (match) {
      *found = tagMPEVENT{};
      // Kind, channel and the data bytes are copied, but no pointers, because the record read here
      // is freed below. The caller has nothing to free.
      found->kind = e.kind;
      found->channel = e.channel;
      memcpy(found->bytes, e.bytes, sizeof found->bytes);
      best = &*it;
    }
    CEventTransform::ClearEventRecord(e);
    // Before the row's time the first match from the back is the latest. At the row's own time the
    // search goes on, since a better one on the same tick may still follow.
    if (match && !sameTime) break;
  }
  return best != nullptr;
}

// Puts together the voice chosen by a program change: bank MSB in byte 0, LSB in byte 1, program
// in byte 2. Parts with nothing in force before the row stay 0.
tagMPEVENT CListWnd::VoiceAt(const ListRow& row, const tagMPEVENT& r) {
  tagMPEVENT voice{};
  voice.kind = MPEVENT_VOICE;
  voice.channel = r.channel;
  voice.time = r.time;
  voice.bytes[2] = r.bytes[0];
  if (!m_doc) return voice;
  tagMPEVENT e{};
  if (LatestBefore(m_bankMsb, row, r, &e)) {
    // A voice event carries both bank bytes itself, so the separate LSB list is not consulted
    // after it. In a controller event byte 0 is the controller number, and the bank value is byte
    // 1.
    const bool both = e.kind == MPEVENT_VOICE;
    voice.bytes[0] = both ? e.bytes[0] : e.bytes[1];
    if (both) {
      voice.bytes[1] = e.bytes[1];
      return voice;
    }
  }
  if (LatestBefore(m_bankLsb, row, r, &e)) voice.bytes[1] = e.bytes[1];
  return voice;
}

// The voice that sounds at a note. A voice event found last is complete and returned as it is. A
// plain program change gives the number, and the bank bytes are looked up as they stand at the
// note.
tagMPEVENT CListWnd::VoiceInForce(const ListRow& row, const tagMPEVENT& r) {
  tagMPEVENT program{};
  program.kind = MPEVENT_PROGRAM;
  program.channel = r.channel;
  program.time = r.time;
  tagMPEVENT e{};
  if (m_doc && LatestBefore(m_programs, row, r, &e)) {
    if (e.kind == MPEVENT_VOICE) {
      e.time = r.time;
      return e;
    }
    program.bytes[0] = e.bytes[0];
  }
  return VoiceAt(row, program);
}

// Files an event in the lists LatestBefore searches: controller 0 and voices as MSB, controller 32
// as LSB, programs and voices as programs. upper_bound keeps them in time order, with a newcomer
// after those of equal time.
void CListWnd::NoteBank(ListBlock* block, POSITION event, const tagMPEVENT& r) {
  auto file = [&](std::vector<ListRow>& list) {
    auto at = std::upper_bound(list.begin(), list.end(), r.time, [](int64_t t, const ListRow& row) { return t < row.time; });
    list.insert(at, ListRow{r.time, event, block});
  };
  if ((r.kind == MPEVENT_CONTROL && r.bytes[0] == 0) || r.kind == MPEVENT_VOICE) file(m_bankMsb);
  else if (r.kind == MPEVENT_CONTROL && r.bytes[0] == 32) file(m_bankLsb);
  if (r.kind == MPEVENT_PROGRAM || r.kind == MPEVENT_VOICE) file(m_programs);
}

BOOL CListWnd::InsertRow(ListBlock* block, POSITION event, const tagMPEVENT& record, size_t* hint) {
  // Done before the filter is asked: a hidden bank or program change still decides what the
  // visible notes and programs are called.
  if (record.kind & (MPEVENT_CONTROL | MPEVENT_VOICE | MPEVENT_PROGRAM)) NoteBank(block, event, record);
  // A hidden event is no failure, so the walk that files a block goes on.
  if (IsHidden(record)) return TRUE;
  if (hint) {
    // Events of one block arrive in time order: the search goes on from the last one filed.
    const size_t rows = m_rows.size();
    // The stored place is limited to the current size. From there the search passes rows of
    // earlier or equal time, which puts a later block's event behind those of the blocks before it
    // on the same tick.
    size_t at = std::min(*hint, rows);
    while (at < rows && m_rows[at].time <= record.time) ++at;
    // The first block's rows all go at the end.
    if (at == rows) m_rows.emplace_back(record.time, event, block);
    else m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), ListRow{record.time, event, block});
    *hint = at + 1;
    return TRUE;
  }
  // Without a hint a single event is placed exactly: by time, then by the order of the blocks,
  // then by its place in the block.
  const ListRow row{record.time, event, block};
  const int order = EditedBlockIndex(block);
  size_t at = static_cast<size_t>(std::lower_bound(m_rows.begin(), m_rows.end(), row.time,
                                                   [](const ListRow& r, int64_t t) { return r.time < t; }) -
                                  m_rows.begin());
  for (; at < m_rows.size(); ++at) {
    const ListRow& other = m_rows[at];
    if (other.time > row.time) break;
    if (other.time < row.time) continue;
    if (other.block != block) {
      // At equal times the block listed earlier has its rows first. A new event of block 0 at tick
      // 480 stops before the row block 1 has there.
      if (order < EditedBlockIndex(other.block)) break;
      continue;
    }
    // Same block and time: the new event goes first when it lies before the other in the block.
    if (ComesBefore(block, event, other.event, row.time)) break;
  }
  m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(at), row);
  return TRUE;
}

// Fills the list again from the same blocks, as after a change of the filter. ReloadSelection
// comes last, because it looks up the rows to put the cursor on the selection.
void CListWnd::RebuildRows() {
  CWaitCursor wait;
  ClearRows();
  m_topRow = 0;
  for (auto& block : m_blocks)
    if (!m_doc || !InsertBlockEvents(block.get(), false)) break;
  m_cursorRow = -1;
  if (m_view) m_view->SetRowRange(RowCount(), 0);
  ReloadSelection();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CListWnd::SetCurrentBlock(POSITION track, POSITION block) {
  // The document is told first: ReloadSelection and the colouring of rows both ask it for the
  // current block. The old items belong to the block just left and are dropped.
  if (m_doc) m_doc->SetCurrentBlock(track, block);
  if (GetSafeHwnd()) Invalidate(FALSE);
  m_selected.clear();
  CloseEditor();
  m_editItem = nullptr;
  ReloadSelection();
}

const ListRow* CListWnd::RowAt(int index) const {
  // Null for any index outside the list, including the -1 that means no row. The pointer holds
  // until rows are inserted or erased, so copy the handles before writing to the document.
  return index >= 0 && index < RowCount() ? &m_rows[static_cast<size_t>(index)] : nullptr;
}

// The position in m_blocks, which is also the entry's index in the frame's combo and its rank
// among rows of equal time; -1 if not listed.
int CListWnd::EditedBlockIndex(const ListBlock* entry) const {
  for (size_t i = 0; i < m_blocks.size(); ++i)
    if (m_blocks[i].get() == entry) return static_cast<int>(i);
  return -1;
}

ListBlock* CListWnd::FindBlock(POSITION track, POSITION block) const {
  for (const auto& b : m_blocks)
    if (b->block == block && b->track->track == track) return b.get();
  return nullptr;
}

ListBlock* CListWnd::CurrentBlockEntry() const {
  // Null without a document and also when the document's current block is not among the listed
  // ones.
  return m_doc ? FindBlock(m_doc->m_posCurTrack, m_doc->m_posCurBlock) : nullptr;
}

BOOL CListWnd::IsCurrentBlockRow(const ListRow& row) const {
  // Other blocks' rows are drawn grey, cannot be selected by range and offer no cell editing.
  return m_doc && row.block->block == m_doc->m_posCurBlock && row.block->track->track == m_doc->m_posCurTrack;
}

// Refuses link blocks, type 4, with a message box. It therefore belongs at the start of a user's
// command, outside any read or edit bracket.
BOOL CListWnd::CanEditCurrentBlock() {
  ListBlock* entry = CurrentBlockEntry();
  if (!entry) return FALSE;
  if (entry->record.type == 4) {
    AfxMessageBox(Str(list::kStrLinkBlock, "Unable to edit Link Block"), MB_ICONEXCLAMATION);
    return FALSE;
  }
  return TRUE;
}

std::vector<std::pair<POSITION, POSITION>> CListWnd::EditedBlocks() const {
  std::vector<std::pair<POSITION, POSITION>> out;
  for (const auto& b : m_blocks) out.emplace_back(b->track->track, b->block);
  return out;
}

int CListWnd::RowOfEvent(POSITION track, POSITION block, POSITION event) const {
  // Searches from the start and works without knowing the time; FindRow is quicker when the time
  // is known. A filtered event gives -1.
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i].event == event && m_rows[i].block->block == block && m_rows[i].block->track->track == track)
      return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------- texts

namespace {
// A column of the row being formatted, emptied for a text written or appended in place.
CString& Column(RowTexts& out, int column) {
  // The bit marks the column as filled, so the end of FormatRow does not empty it.
  out.written |= 1u << column;
  out.text[column].Empty();
  return out.text[column];
}
// Whether a text holds the characters from `from` to `to` (a few: compared in place).
bool Holds(const CString& s, const char* from, const char* to) {
  if (s.GetLength() != to - from) return false;
  for (const char* held = s; from != to; ++from, ++held)
    if (*held != *from) return false;
  return true;
}
// The characters from `from` to `to` become a column's text; a column that holds them already
// is left as it is, so that texts repeated from row to row are not copied again.
void Put(RowTexts& out, int column, const char* from, const char* to) {
  out.written |= 1u << column;
  CString& s = out.text[column];
  if (Holds(s, from, to)) return;
  s = CString(from, static_cast<int>(to - from));
}
void PutText(RowTexts& out, int column, const char* text) {
  out.written |= 1u << column;
  CString& s = out.text[column];
  if (!Holds(s, text, text + strlen(text))) s = text;
}
void PutNumber(RowTexts& out, int column, int64_t value, int width, char pad) {
  char text[48];
  // WriteNumber returns the end of what it wrote, and Put works on that range, so no terminator is
  // needed.
  Put(out, column, text, WriteNumber(text, value, width, pad));
}
// A name followed by a number in brackets, "Volume [7]" (" [7]" without a name).
void PutNamedNumber(RowTexts& out, int column, const CString& name, int64_t value) {
  // The bracketed part is made once at the front of the buffer. Without a name it is the whole
  // text, otherwise it is terminated and appended.
  char text[48];
  char* at = text;
  *at++ = ' ';
  *at++ = '[';
  at = WriteNumber(at, value, 0, ' ');
  *at++ = ']';
  if (name.IsEmpty()) {
    Put(out, column, text, at);
    return;
  }
  *at = 0;
  CString& s = Column(out, column);
  s = name;
  s += text;
}
}  // namespace

// Writes measure, beat and tick only where they differ from the row formatted before; a change in
// one also forces those to its right. After 0003 01 240, the position 0003 02 000 shows a blank
// measure, then "02" and "000". Rows must therefore be formatted in order.
void CListWnd::FormatLocation(RowTexts& out, int64_t time) {
  int parts[3];
  LocationParts(m_doc, time, parts);
  const bool first = parts[0] != out.lastMeasure;
  const bool second = first || parts[1] != out.lastBeat;
  const bool third = second || parts[2] != out.lastTick;
  if (first) PutNumber(out, 0, parts[0], 4, '0');
  if (second) PutNumber(out, 1, parts[1], 2, '0');
  if (third) PutNumber(out, 2, parts[2], 3, '0');
  out.lastMeasure = parts[0];
  out.lastBeat = parts[1];
  out.lastTick = parts[2];
}

// Turns one record into the nine column texts and a colour. The record must carry song time. The
// texts object keeps state from the row before, which lets repeated measures, beats, ticks and
// channels stay blank.
void CListWnd::FormatRow(RowTexts& out, const tagMPEVENT& r, const ListRow& row) {
  // Columns are written as the row needs them and emptied at the end when it has none.
  out.written = 0;
  FormatLocation(out, r.time);
  // The channel for the name look-up: the track's own if it has one, else the event's. The column
  // below shows the event's channel, counted from 1.
  const int channel = row.block->track->record.channel != static_cast<DWORD>(-1)
                          ? static_cast<int>(row.block->track->record.channel)
                          : static_cast<int>(r.channel);
  if (static_cast<int>(r.channel) != out.lastChannel) PutNumber(out, 3, static_cast<int>(r.channel) + 1, 0, ' ');
  out.lastChannel = static_cast<int>(r.channel);
  const BOOL c3 = m_doc ? m_doc->m_middleC3 : TRUE;
  // The database's name for the event; empty without one.
  auto lookup = [&](DWORD subKey, CString& name, const tagMPEVENT* asked = nullptr) -> bool {
    name.Empty();
    if (!m_database || !m_doc) return false;
    DatabaseRequest request{};
    // The port and channel lead to the device whose names apply. Without one there is no name, and
    // the numbers alone are shown.
    if (!m_doc->GetPortChannelInfo(static_cast<int>(row.block->track->record.port), static_cast<UINT>(channel),
                                   reinterpret_cast<BYTE*>(&request.device)))
      return false;
    // A sub-key of 0xFF asks for the event's own name; any other value is a key number and asks
    // for the drum instrument on it.
    request.flags = subKey != 0xFF ? DBREQ_DRUMKEY : 0;
    request.id = {row.block->track->track, row.block->block, row.event};
    // A caller may ask about another record than the row's: a note asks with its voice in force, a
    // program change with its bank bytes filled in.
    request.event = asked ? *asked : r;
    request.key = subKey;
    const HRESULT hr = m_database->GetName(&request);
    if (FAILED(hr)) {
      CoTaskMemFree(request.name);
      return false;
    }
    // Not found is a success code here, so it has to be told apart before the text is used. The
    // text is freed in either case, and the icon, which the list does not show, is destroyed.
    if (hr != DB_S_NOTFOUND) name = WideText(request.name);
    CoTaskMemFree(request.name);
    if (request.icon) DestroyIcon(request.icon);
    return !name.IsEmpty();
  };
  auto noteName = [&](int number) {
    char text[64];
    Put(out, 5, text, WriteNoteName(text, number & 0x7F, c3));
  };
  auto note = [&](int number, int64_t gate, int velocity, int off) {
    noteName(number);
    // Worked out once and kept in the texts object, so a pass over many rows asks the document a
    // single time.
    if (!out.clockUnit) out.clockUnit = ClockUnit(m_doc);
    char text[96];
    Put(out, 6, text, WriteGate(text, gate, m_resolution, out.clockUnit));
    PutNumber(out, 7, velocity, 3, ' ');
    PutNumber(out, 8, off, 3, ' ');
  };
  CString name;
  switch (r.kind) {
    case MPEVENT_NOTE:
      PutText(out, 4, "Note");
      note(r.bytes[0], r.duration, r.bytes[1], r.bytes[2]);
      if (m_view && m_view->m_drumNames && m_database) {
        // The instrument of the voice in force at this key.
        const tagMPEVENT voice = VoiceInForce(row, r);
        if (lookup(r.bytes[0], name, &voice)) Column(out, 5).Format("%s [%2d]", static_cast<LPCTSTR>(name), r.bytes[0]);
      }
      out.colour = m_colours[0].colour;
      break;
    case MPEVENT_POLYPRESSURE:
      PutText(out, 4, "Poly AfterTouch");
      noteName(r.bytes[0]);
      PutNumber(out, 6, r.bytes[1], 3, ' ');
      out.colour = m_colours[4].colour;
      break;
    case MPEVENT_CONTROL:
      PutText(out, 4, "Control");
      lookup(0xFF, name);
      PutNamedNumber(out, 5, name, r.bytes[0]);
      PutNumber(out, 6, r.bytes[1], 3, ' ');
      out.colour = m_colours[1].colour;
      break;
    case MPEVENT_PROGRAM:
      PutText(out, 4, "Program");
      if (m_database) {
        // A program's name depends on the bank, so the question carries the voice put together
        // from the bank selects before this row.
        const tagMPEVENT voice = VoiceAt(row, r);
        lookup(0xFF, name, &voice);
      }
      PutNamedNumber(out, 5, name, r.bytes[0] + 1);
      out.colour = m_colours[3].colour;
      break;
    case MPEVENT_CHANPRESSURE:
      PutText(out, 4, "Ch AfterTouch");
      PutNumber(out, 5, r.bytes[0], 3, ' ');
      out.colour = m_colours[5].colour;
      break;
    case MPEVENT_PITCHBEND:
      PutText(out, 4, "Pitch");
      // The two 7-bit halves make a value around zero, low byte first: 0 and 64 give 0, 0 and 0
      // give -8192, 127 and 127 give 8191.
      PutNumber(out, 5, (r.bytes[1] - 64) * 128 + (r.bytes[0] & 0x7F), 5, ' ');
      out.colour = m_colours[2].colour;
      break;
    case MPEVENT_NRPN:
    case MPEVENT_RPN:
      lookup(0xFF, name);
      Column(out, 4) = CString(r.kind == MPEVENT_NRPN ? "NRPN " : "RPN ") + name;
      for (int i = 0; i < 4; ++i) PutNumber(out, 5 + i, r.bytes[i], 3, ' ');
      out.colour = m_colours[r.kind == MPEVENT_NRPN ? 8 : 9].colour;
      break;
    case MPEVENT_VOICE:
      PutText(out, 4, "Voice");
      Column(out, 5).Format("MSB [%d]", r.bytes[0]);
      Column(out, 6).Format("LSB [%d]", r.bytes[1]);
      if (lookup(0xFF, name)) Column(out, 7).Format("%s [%d]", static_cast<LPCTSTR>(name), r.bytes[2] + 1);
      else Column(out, 7).Format("PC [%d]", r.bytes[2] + 1);
      out.colour = m_colours[10].colour;
      break;
    case MPEVENT_SYSEX: {
      PutText(out, 4, "SysEx");
      if (m_sysexAnalysis && lookup(0xFF, name)) {
        // A name of the form "Reset:All" is split, "Reset" to the type column and "All" to the
        // first value. A colon at the very start keeps "SysEx" as the type, and a name without one
        // is not shown.
        const int colon = name.Find(':');
        if (colon >= 0) {
          Column(out, 4) = colon > 0 ? name.Left(colon) : CString("SysEx");
          Column(out, 5) = name.Mid(colon + 1);
        }
      }
      DataLimitText(Column(out, 6), r, 0, 32);
      out.colour = m_colours[6].colour;
      break;
    }
    case MPEVENT_MCI:
      PutText(out, 4, "MCI");
      if (r.data) Column(out, 5) = CString(std::string(reinterpret_cast<const char*>(r.data), r.length).c_str());
      out.colour = m_colours[11].colour;
      break;
    case MPEVENT_SEQDATA:
      if (HoldsTrailingNote(r)) {
        // A note can be packed into sequencer data: key, velocity and off velocity in bytes 1 to
        // 3, the gate in the four bytes after. It is copied out, as the address need not be
        // aligned for a DWORD.
        DWORD gate = 0;
        memcpy(&gate, r.data + 4, 4);
        PutText(out, 4, "Note+");
        note(r.data[1], gate, r.data[2], r.data[3]);
      } else {
        PutText(out, 4, "SeqSpecfic");
        DataLimitText(Column(out, 6), r, 0, 0xFFFFFFFF);
      }
      out.colour = 0;
      break;
    case MPEVENT_META:
      // ZWMetaTexts is asked first and writes straight into the two columns. When it declines,
      // both are written afresh with the general type name and value.
      if (!ZWMetaTexts(m_doc, r, &Column(out, 5), &Column(out, 4))) {
        Column(out, 4) = r.data && r.length ? MetaTypeName(r.data[0]) : "Meta Event";
        Column(out, 5) = MetaValueText(r.data, r.length);
      }
      // Starts at 1 because byte 0 is the meta type, already shown in the type column.
      DataLimitText(Column(out, 6), r, 1, 32);
      out.colour = m_colours[7].colour;
      break;
    case MPEVENT_AUDIO: {
      PutText(out, 4, "Wave");
      Column(out, 5) = WideText(r.path);
      // The four region words hold two 64-bit numbers, start and length, as InsertAudioFile writes
      // them.
      int64_t a = 0, b = 0;
      memcpy(&a, &r.region[0], sizeof a);
      memcpy(&b, &r.region[2], sizeof b);
      PutNumber(out, 6, a, 0, ' ');
      PutNumber(out, 7, b, 0, ' ');
      out.colour = m_colours[12].colour;
      break;
    }
    default:
      break;
  }
  // The texts are reused from row to row, so a column this row did not fill would still show the
  // text of an earlier one.
  for (int i = 0; i < kListColumns; ++i)
    if (!(out.written & (1u << i))) out.text[i].Empty();
}

// Gives one row's texts and, if asked, its colour. FALSE means no such row, or a document or event
// that cannot be read; the caller's texts are then not filled.
BOOL CListWnd::RowText(int index, CString out[kListColumns], COLORREF* colour) {
  const ListRow* row = RowAt(index);
  if (!row || !m_doc) return FALSE;
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return FALSE;
  tagMPEVENT e{};
  if (!m_doc->GetEventEx(row->block->track->track, row->block->block, row->event, &e, 0)) return FALSE;
  e.time += row->block->record.start;
  // Formatted straight into the caller's texts: one asking row after row with the same texts
  // has their buffers reused, and nothing is copied.
  RowTexts texts(out);
  FormatRow(texts, e, *row);
  CEventTransform::ClearEventRecord(e);
  if (colour) *colour = texts.colour;
  return TRUE;
}

// ---------------------------------------------------------------- painting

int CListWnd::DrawingWidth() const {
  // The pane reaches under the vertical bar, so the bar's width is taken off to get the part that
  // can be seen.
  CRect r;
  GetClientRect(&r);
  return std::max(0, r.Width() - ::GetSystemMetrics(SM_CXVSCROLL));
}
int CListWnd::DrawingHeight() const {
  CRect r;
  GetClientRect(&r);
  return r.Height();
}
// Whole rows that fit in the pane: 300 pixels at 16 a row make 18. At least 1, so paging moves
// even in a tiny window.
int CListWnd::Page() const { return std::max(1, DrawingHeight() / std::max(1, m_rowHeight)); }

int CListWnd::ColumnWidth(int column) const {
  // Falls back to 50 for a column without a stored width.
  return column >= 0 && m_widths.size() > static_cast<size_t>(column) ? m_widths[static_cast<size_t>(column)] : 50;
}
int CListWnd::AverageCharWidth() const { return std::max<int>(1, m_metrics.tmAveCharWidth); }
CString CListWnd::CellText(CDC* dc, const RowTexts& texts, int column) const {
  return FitText(dc, texts.text[column], ColumnWidth(column), AverageCharWidth());
}

// Shortens a text until it fits with one average character to spare. The last two characters that
// fit give way to dots: if 10 of "Program Change" fit, it becomes "Program ..". With fewer than 4
// fitting, dots alone are shown.
CString CListWnd::FitText(CDC* dc, const CString& text, int width, int average) const {
  if (dc->GetTextExtent(text).cx + average < width) return text;
  int n = text.GetLength();
  while (n > 0 && dc->GetTextExtent(text.Left(n)).cx + average >= width) --n;
  if (n < 4) return CString('.', n);
  return text.Left(n - 2) + "..";
}

// Formats the rows from the top one down to the given height and hands each to the function. The
// caller must hold an open read bracket. It starts at the top row even for a small clip, because
// blank repeats depend on the rows above.
void CListWnd::PaintPass(int bottom, const PassRowFn& fn) {
  OwnRowTexts texts;
  // A row's event is read by a step of a walk from it: where the step before left the walk (the
  // rows of a block mostly follow each other), the host takes it without checking the position
  // again, which a look-up of the event would. Each step frees what the record held.
  tagMPEVENT walked{};
  int y = 0;
  for (int index = m_topRow; index < RowCount() && y < bottom; ++index, y += m_rowHeight) {
    const ListRow& row = m_rows[static_cast<size_t>(index)];
    const bool current = IsCurrentBlockRow(row);
    // A selected row is drawn from its item, not from the song, so a value being stepped or typed
    // is seen before it is written. The item's record keeps its own data and is not freed here.
    const CRowItem* item = current ? FindSelectedItem(row.event) : nullptr;
    if (item || index == m_cursorRow) texts.Forget();
    if (item) {
      tagMPEVENT e{};
      item->GetRecord(&e);
      FormatRow(texts, e, row);
    } else {
      POSITION event = nullptr, next = row.event;
      // The step starts at the row's own event and must return that very event. If it does not,
      // the row no longer matches the song, and painting stops until the pending refresh has
      // sorted it out.
      if (!m_doc->GetNextEventEx(row.block->track->track, row.block->block, &event, &walked, &next, kAllEvents) ||
          event != row.event)
        break;
      walked.time += row.block->record.start;
      FormatRow(texts, walked, row);
    }
    fn(index, y, texts, current, item != nullptr);
  }
  CEventTransform::ClearEventRecord(walked);
}

void CListWnd::Draw(CDC* dc, const CRect& clipIn) {
  CRect clip = clipIn;
  // Nothing is drawn under the vertical bar.
  clip.right = std::min<LONG>(clip.right, DrawingWidth());
  if (!m_doc) return;
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return;
  CFont* oldFont = dc->SelectObject(&m_font);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, kLineColour);
  CPen* oldPen = dc->SelectObject(&pen);
  const int average = AverageCharWidth();
  // Rows above the clip are formatted all the same: what a row shows depends on the rows above.
  PaintPass(clip.bottom, [&](int, int y, const RowTexts& texts, bool current, bool banded) {
    // The band goes down before the text. A row of another block has no item and so gets no band.
    if (banded) dc->FillSolidRect(clip.left, y, clip.Width(), m_rowHeight, kSelectionBand);
    // Rows above the clip have been formatted for the sake of the next ones, and need no drawing.
    if (y + m_rowHeight < clip.top) return;
    const COLORREF oldColour = dc->SetTextColor(current ? texts.colour : kOtherBlockText);
    int x = -m_originX;
    for (int column = 0; column < kListColumns && x <= clip.right; ++column) {
      const int width = ColumnWidth(column);
      const CRect cell(x, y, x + width, y + m_rowHeight);
      x += width;
      if (cell.right < clip.left) continue;
      CRect textRect(cell.left + average, cell.top, cell.right, cell.bottom);
      dc->DrawText(CellText(dc, texts, column), &textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
      if (m_gridLines) {
        dc->MoveTo(cell.left, cell.bottom - 1);
        // The line stops 4 pixels short of the cell's edge, which leaves gaps that show the
        // columns.
        dc->LineTo(cell.right - 4, cell.bottom - 1);
      }
    }
    dc->SetTextColor(oldColour);
  });
  dc->SelectObject(oldPen);
  dc->SetBkMode(oldMode);
  dc->SelectObject(oldFont);
  // Drawn after the texts and bands, so that they do not cover the frame.
  DrawCursorCell(dc);
  if (m_dragFirst >= 0 && m_dragLast >= 0) {
    CBrush band(kSelectionBand);
    CBrush* oldBrush = dc->SelectObject(&band);
    // Blends the range of a running drag over the finished rows: this mode gives the band's colour
    // on white pixels and its inverse on black ones, so text stays legible.
    const int oldRop = dc->SetROP2(R2_NOTXORPEN);
    // The range may start above the pane. With top row 10, a drag over rows 8 to 12 and 16 pixels
    // a row, the band runs from 0 to 48.
    const int top = std::max(0, (m_dragFirst - m_topRow) * m_rowHeight);
    const int bottom = std::min<int>(clip.bottom, (m_dragLast - m_topRow + 1) * m_rowHeight);
    if (bottom > top) dc->Rectangle(clip.left, top, clip.right, bottom);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldBrush);
  }
}

CRect CListWnd::CellRect(int row, int column) const {
  int left = -m_originX;
  for (int i = 0; i < column && i < static_cast<int>(m_widths.size()); ++i) left += m_widths[static_cast<size_t>(i)];
  const int right = column < static_cast<int>(m_widths.size()) ? left + m_widths[static_cast<size_t>(column)] : DrawingWidth();
  const int top = m_rowHeight * (row - m_topRow);
  // A row out of view gives a rectangle of no height whose left and right edges are still right.
  // OnSize relies on that when it asks for row 0 just to get a column's edge; others test for an
  // empty rectangle.
  if (row < m_topRow || top >= DrawingHeight()) return CRect(left, 0, right, 0);
  return CRect(left, top, right, top + m_rowHeight + 1);
}

void CListWnd::DrawCursorCell(CDC* dc) {
  // The row just past the full page is included, because part of it may be showing.
  if (m_cursorRow < m_topRow || m_cursorRow > m_topRow + Page()) return;
  CRect r = CellRect(m_cursorRow, m_cursorColumn);
  if (r.IsRectEmpty()) return;
  r.bottom -= 1;
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
  dc->Rectangle(&r);
  if (oldPen) dc->SelectObject(oldPen);
  if (oldBrush) dc->SelectObject(oldBrush);
}

void CListWnd::RepaintRow(int row) {
  if (!GetSafeHwnd() || row < m_topRow || row > m_topRow + Page()) return;
  // One pixel more than the row, so the lower edge of the cursor's frame is repainted as well.
  CRect r(0, (row - m_topRow) * m_rowHeight, DrawingWidth(), (row - m_topRow + 1) * m_rowHeight + 1);
  InvalidateRect(&r, FALSE);
}

// Widens columns to their texts, -1 meaning all of them. Just the visible rows are measured, which
// keeps it quick on a long list. A later row may still be cut.
void CListWnd::FitColumns(int column) {
  const ListRow* first = RowAt(m_topRow);
  if (!first || !m_doc || !GetSafeHwnd()) return;
  CWaitCursor wait;
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return;
  std::vector<int> widths = m_widths;
  // Fitting starts from 40 pixels, so a column can shrink but not vanish.
  for (int c = 0; c < kListColumns && c < static_cast<int>(widths.size()); ++c)
    if (column < 0 || c == column) widths[static_cast<size_t>(c)] = 40;
  CClientDC dc(this);
  CFont* old = dc.SelectObject(&m_font);
  const int average = AverageCharWidth();
  OwnRowTexts texts;
  for (int index = m_topRow, y = 0; index < RowCount() && y < DrawingHeight(); ++index, y += m_rowHeight) {
    const ListRow& row = m_rows[static_cast<size_t>(index)];
    tagMPEVENT e{};
    if (!m_doc->GetEventEx(row.block->track->track, row.block->block, row.event, &e, 0)) break;
    e.time += row.block->record.start;
    FormatRow(texts, e, row);
    CEventTransform::ClearEventRecord(e);
    for (int c = 0; c < kListColumns && c < static_cast<int>(widths.size()); ++c) {
      if (column >= 0 && c != column) continue;
      // Two average characters are added for the left margin and for the spare FitText demands; a
      // 70-pixel text with an average of 7 asks for 84.
      const int wanted = dc.GetTextExtent(texts.text[c]).cx + 2 * average;
      widths[static_cast<size_t>(c)] = std::max(widths[static_cast<size_t>(c)], wanted);
    }
  }
  dc.SelectObject(old);
  m_widths = widths;
  if (m_view)
    for (int c = 0; c < kListColumns && c < static_cast<int>(m_widths.size()); ++c)
      if (column < 0 || c == column) m_view->SetHeaderWidth(c, m_widths[static_cast<size_t>(c)]);
  Invalidate(FALSE);
}

void CListWnd::SetFont(const LOGFONT& font) {
  m_font.DeleteObject();
  m_font.CreateFontIndirect(&font);
  // Row height and character width must be those of the new font before the columns are fitted
  // with them. The editor goes because its box has the old cell's place.
  MeasureRows();
  FitColumns(-1);
  CloseEditor();
  EnsureCursorVisible();
}

void CListWnd::OnSize(UINT type, int cx, int cy) {
  CDragRollWnd::OnSize(type, cx, cy);
  if (m_valueBox && m_valueBox->GetSafeHwnd() && m_editColumn >= 0) {
    CRect box;
    m_valueBox->GetWindowRect(&box);
    ScreenToClient(&box);
    // Only the box's right edge follows the new size, so it does not reach under the vertical bar.
    box.right = std::min<LONG>(CellRect(0, m_editColumn).right, DrawingWidth());
    m_valueBox->MoveWindow(&box);
  }
}

// ---------------------------------------------------------------- cursor and scrolling

void CListWnd::EnsureCursorVisible() {
  // Scrolls as little as needed: a cursor above the page becomes its top row, one below it the
  // last row. With 10 rows a page, top 0 and cursor 12, the top becomes 3. Without a cursor the
  // position stays, but the bar is still updated.
  if (m_cursorRow >= 0 && !(m_topRow <= m_cursorRow && m_cursorRow < m_topRow + Page())) {
    if (m_topRow >= m_cursorRow) m_topRow = m_cursorRow;
    else
      while (m_cursorRow >= m_topRow + Page() && m_topRow < RowCount()) ++m_topRow;
    m_topRow = std::max(0, std::min(m_topRow, RowCount()));
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
  if (m_view) m_view->SetRowRange(RowCount(), m_topRow);
}

// Moves the top row and returns it. The editor closes first, since its box would stay where the
// cell was. An unknown code changes nothing.
int CListWnd::ScrollRows(UINT code, int position) {
  CloseEditor();
  const int before = m_topRow;
  switch (code) {
    case SB_LINEUP:
      if (m_topRow > 0) --m_topRow;
      break;
    case SB_LINEDOWN:
      if (m_topRow < RowCount()) ++m_topRow;
      break;
    case SB_PAGEUP: m_topRow = m_topRow < Page() ? 0 : m_topRow - Page(); break;
    case SB_PAGEDOWN: m_topRow += Page(); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: m_topRow = position; break;
    // Going to the start or end also moves the cursor and selects its row, unlike the other codes,
    // which leave both alone.
    case SB_TOP:
      m_topRow = 0;
      m_cursorRow = RowCount() ? 0 : -1;
      if (RowCount()) SelectRows(0, 0);
      break;
    case SB_BOTTOM:
      if (RowCount()) {
        m_topRow = RowCount() - 1;
        m_cursorRow = m_topRow;
        SelectRows(m_cursorRow, m_cursorRow);
      } else {
        m_topRow = 0;
        m_cursorRow = -1;
      }
      break;
    default: return m_topRow;
  }
  // Page down and the thumb may have left the range; this brings them back. The top row may equal
  // the row count, which shows an empty pane.
  m_topRow = std::max(0, std::min(m_topRow, RowCount()));
  // Home and End repaint even if the top row stayed, because the cursor moved.
  if (m_topRow != before || code == SB_TOP || code == SB_BOTTOM) {
    if (GetSafeHwnd()) Invalidate(FALSE);
    if (m_view) m_view->SetRowRange(RowCount(), m_topRow);
  }
  return m_topRow;
}

void CListWnd::ScrollColumns(UINT code, int position) {
  CloseEditor();
  // The numbers are the scroll bar's codes, with 4 and 5 for the thumb. Higher ones, such as the
  // end of scrolling, move nothing.
  if (code > 5) return;
  // A page is the visible width rounded down to the 20-pixel unit, so the origin stays a multiple
  // of it: 455 visible pixels scroll by 440.
  const int step = std::max(20, DrawingWidth() / 20 * 20);
  int origin = m_originX;
  switch (code) {
    case 0:
      if (origin == 0) return;
      origin -= 20;
      break;
    case 1: origin += 20; break;
    case 2: origin -= step; break;
    case 3: origin += step; break;
    default: origin = position * 20; break;
  }
  origin = std::max(0, origin);
  if (origin == m_originX) return;
  // The origin is set before the view is told, because header and bar are placed from it.
  m_originX = origin;
  Invalidate(FALSE);
  if (m_view) m_view->OnColumnsScrolled(m_originX);
}

// Brings the cursor's column into view in steps of 20 pixels. With columns of 50, a pane of 300
// and the cursor in column 8, its right edge is 450 and the origin goes from 0 to 160.
void CListWnd::EnsureColumnVisible() {
  CloseEditor();
  int left = 0;
  for (int i = 0; i < m_cursorColumn && i < static_cast<int>(m_widths.size()); ++i) left += m_widths[static_cast<size_t>(i)];
  const int right = left + (m_cursorColumn < static_cast<int>(m_widths.size()) ? m_widths[static_cast<size_t>(m_cursorColumn)] : 0);
  int origin = m_originX;
  while (left < origin) origin -= 20;
  while (right > origin + DrawingWidth() && origin < right) origin += 20;
  origin = std::max(0, origin);
  if (origin == m_originX) return;
  m_originX = origin;
  Invalidate(FALSE);
  if (m_view) m_view->OnColumnsScrolled(m_originX);
}

// Moves the cursor by one cell; at an edge it returns with nothing changed. Mode 0 selects the new
// row alone, 1 adds it to the selection, 2 leaves the selection.
void CListWnd::MoveCursor(UINT key, int mode) {
  if (!RowCount()) return;
  const int oldRow = m_cursorRow;
  bool sideways = false;
  switch (key) {
    case list::kCmdUp:
      if (m_cursorRow <= 0) return;
      --m_cursorRow;
      // The page follows by one line when the cursor leaves it. ScrollRows with a line code does
      // not touch the cursor.
      if (m_cursorRow < m_topRow) ScrollRows(SB_LINEUP, 0);
      MonitorRow(m_cursorRow);
      break;
    case list::kCmdDown:
      if (m_cursorRow + 1 >= RowCount()) return;
      ++m_cursorRow;
      if (m_cursorRow >= m_topRow + Page()) ScrollRows(SB_LINEDOWN, 0);
      MonitorRow(m_cursorRow);
      break;
    case list::kCmdLeft:
    case list::kCmdRight:
      if (m_cursorRow < 0 || m_cursorRow >= RowCount()) return;
      if (key == list::kCmdLeft ? m_cursorColumn == 0 : m_cursorColumn == kListColumns - 1) return;
      m_cursorColumn += key == list::kCmdLeft ? -1 : 1;
      EnsureColumnVisible();
      sideways = true;
      break;
    default: return;
  }
  CloseEditor();
  // If the cursor was off the page, as after wheel scrolling, one line was not enough, and it is
  // taken to the top visible row instead.
  if (m_cursorRow < m_topRow || m_cursorRow >= m_topRow + Page()) {
    m_cursorRow = m_topRow;
    EnsureCursorVisible();
  }
  RepaintRow(oldRow);
  RepaintRow(m_cursorRow);
  UpdateWindow();
  // Moving sideways within a selected row keeps the selection, so a cell of several selected
  // events can be reached with the arrow keys.
  if (mode == 1) SelectRowEvent(m_cursorRow);
  else if (mode == 0 && !(sideways && IsRowSelected(m_cursorRow))) SelectRows(m_cursorRow, m_cursorRow);
  m_dragAnchor = -1;
}

// Makes the current block's events in the range the whole selection; rows of other blocks within
// it are passed over. FALSE for an empty range or when no edit can be opened.
BOOL CListWnd::SelectRows(int first, int last) {
  if (last < first || !m_doc) return FALSE;
  // Edits that change just the selection carry an empty name, while those that change events get a
  // text from the resources.
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return FALSE;
  // The song tells the list of each write at once, and the list takes the written event's row
  // out until its refresh files it again: the rows' events are named before the first write.
  std::vector<POSITION> events;
  for (int row = first; row <= last && row < RowCount(); ++row)
    if (const ListRow* r = RowAt(row); r && IsCurrentBlockRow(*r)) events.push_back(r->event);
  m_doc->ClearEventSelection();
  for (POSITION event : events) SelectCurrentBlockEvent(event);
  return TRUE;
}

void CListWnd::SelectRowEvent(int index) {
  const ListRow* row = RowAt(index);
  if (row && IsCurrentBlockRow(*row)) SelectCurrentBlockEvent(row->event);
}

void CListWnd::SelectCurrentBlockEvent(POSITION event) {
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return;
  tagMPEVENT e{};
  // Flag 4 marks the event as selected, and 0x8000 restricts the write to the flags. The rest of
  // the record is zero here, so a wider mask would wipe the event.
  e.flags = 4;
  m_doc->SetEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &event, &e, 0x8000, FALSE);
}

CRowItem* CListWnd::FindSelectedItem(POSITION event) const {
  // Finds the item among the current block's selection; the pointer is good until m_selected
  // changes, which any write to the document may cause.
  for (const auto& item : m_selected)
    if (item->m_event == event) return item.get();
  return nullptr;
}

BOOL CListWnd::IsRowSelected(int index) const {
  const ListRow* row = RowAt(index);
  // Answers for rows on the page, with one more for a partly visible one. A row scrolled out of
  // sight counts as not selected here, whatever the song says.
  if (!row || index < m_topRow || index >= m_topRow + Page() + 1) return FALSE;
  return IsCurrentBlockRow(*row) && FindSelectedItem(row->event) != nullptr;
}

// Both outputs are set even on a miss, with -1 for the part that was not hit. At 16 pixels a row
// and top row 10, y 40 is row 12. TRUE needs a column and a row.
BOOL CListWnd::HitTest(int x, int y, int* column, int* row) const {
  *column = -1;
  int left = -m_originX;
  for (int i = 0; i < static_cast<int>(m_widths.size()); ++i) {
    if (x >= left && x < left + m_widths[static_cast<size_t>(i)]) {
      *column = i;
      break;
    }
    left += m_widths[static_cast<size_t>(i)];
  }
  *row = y / std::max(1, m_rowHeight) + m_topRow;
  if (*row >= RowCount() || y < 0) *row = -1;
  return *column >= 0 && *row >= 0;
}

// Rebuilds the items from the song's own selection in the current block. The song is the
// authority; m_selected is a working copy that can be thrown away and read again.
void CListWnd::ReloadSelection() {
  m_selected.clear();
  m_editItem = nullptr;
  if (!m_doc || !m_doc->m_posCurBlock) return;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    _MPBLOCKINFO b{};
    if (!m_doc->GetBlock(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &b, 0)) return;
    // Frees the name and object early; the start read below stays valid.
    FreeBlock(b);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT e{};
    BOOL ok = m_doc->GetFirstEventEx(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &event, &e, &next,
                                     kAllEvents | MPFILTER_SELECTED);
    while (ok && event) {
      tagMPEVENT absolute = e;
      // Items hold song time like the rows, while the record being walked must keep block time for
      // the next step.
      absolute.time += b.start;
      if (auto item = MakeRowItemFor(m_doc, absolute, event)) m_selected.push_back(std::move(item));
      if (!next) break;
      ok = m_doc->GetNextEventEx(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &event, &e, &next,
                                 kAllEvents | MPFILTER_SELECTED);
    }
    CEventTransform::ClearEventRecord(e);
  }
  MoveCursorToSelection();
}

void CListWnd::MoveCursorToSelection() {
  // Puts the cursor on the first selected item and scrolls if it is off the page. An event hidden
  // by the filter has no row, and then the cursor stays.
  if (m_selected.empty() || !m_doc) return;
  const int row = RowOfEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, m_selected.front()->m_event);
  if (row < 0) return;
  m_cursorRow = row;
  if (row < m_topRow || row >= m_topRow + Page()) {
    m_topRow = row;
    if (m_view) m_view->SetRowRange(RowCount(), m_topRow);
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CListWnd::ToggleCursorSelection() {
  const ListRow* row = RowAt(m_cursorRow);
  if (!row || !IsCurrentBlockRow(*row)) return;
  BOOL selected = FALSE;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    // Asked in a read bracket of its own, which closes before the edit opens.
    selected = m_doc->IsEventSelected(row->block->track->track, row->block->block, row->event);
  }
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return;
  // MarkEvent takes the handle's address, so it gets a local copy and not the row's own field.
  POSITION event = row->event;
  if (selected) m_doc->UnmarkEvent(row->block->track->track, row->block->block, event);
  else m_doc->MarkEvent(row->block->track->track, row->block->block, &event);
}

void CListWnd::CancelSelection() {
  if (!m_doc) return;
  CDocEdit edit(m_doc, "");
  if (edit.IsOpen()) m_doc->ClearEventSelection();
}

void CListWnd::SwitchToRowBlock(int index) {
  const ListRow* row = RowAt(index);
  if (!row || IsCurrentBlockRow(*row) || !m_view) return;
  // Goes through the frame's combo, so that the combo and the document's current block change
  // together. Combo indices follow the order of m_blocks.
  if (auto* frame = dynamic_cast<CPlugPropPage*>(m_view->GetParentFrame())) frame->SetBlockSel(EditedBlockIndex(row->block));
}

void CListWnd::SelectCommand(UINT id) {
  CloseEditor();
  // The cursor is taken away during the command, as the selection it leaves behind will place it
  // again. The old row is kept as a possible model for the comparison commands.
  const int remembered = m_cursorRow;
  m_cursorRow = -1;
  if (GetSafeHwnd()) UpdateWindow();
  if (!m_doc) return;
  CWaitCursor wait;
  DWORD mask = 0x100100;
  const BYTE* filter = m_view ? m_view->m_filter : nullptr;
  // Kinds the filter hides are left out of the mask, so a command cannot select events the user
  // does not see. The same is done for controllers and meta types through the exclusions.
  for (int i = 0; i < 11; ++i)
    if (!filter || !filter[i]) mask |= kFilterKinds[i];
  CEditCmd command(m_doc, mask);
  for (int c = 0; filter && c < 128; ++c)
    if (filter[11 + c]) command.m_ctrlExclusions.SetAt(static_cast<BYTE>(c), 1);
  for (int m = 0; filter && m < 12; ++m)
    if (filter[139 + m]) command.m_metaExclusions.SetAt(kFilterMetaTypes[m], 1);
  if (id == list::kCmdSelectFirst) {
    m_selected.clear();
    m_editItem = nullptr;
    CDocEdit edit(m_doc, "");
    if (edit.IsOpen()) command.SelectAllWanted();
    return;
  }
  {
    CDocAccess read(m_doc);
    POSITION found = nullptr;
    const ListRow* row = RowAt(remembered);
    // Commands like selecting the same type compare with what is selected. With nothing selected,
    // the cursor's row is selected first to serve as the example.
    const bool none = read.IsOpen() && !m_doc->FindSelEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &found);
    // Closed early because SelectRows opens an edit.
    read.End();
    if (none && row && IsCurrentBlockRow(*row)) SelectRows(remembered, remembered);
  }
  switch (id) {
    case 32851: command.SelectSameType(); break;
    case 32852: command.SelectSameEvent(); break;
    case 32853: command.SelectSameChannel(); break;
    case 32854: command.InvertSelection(); break;
    case 32855: command.SelectByPlayPosition(FALSE); break;
    case 32856: command.SelectByPlayPosition(TRUE); break;
    case 32857: command.SelectOverlappingNotes(); break;
    case 32858: command.SelectSameLocation(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- mouse

void CListWnd::OnLButtonDown(UINT flags, CPoint point) {
  SetFocus();
  CloseEditor();
  int column = -1, row = -1;
  // A press beside the rows or columns clears the selection.
  if (!HitTest(point.x, point.y, &column, &row)) {
    CancelSelection();
    return;
  }
  // Ctrl toggles the row, Shift extends from the selection or the cursor.
  if (flags & MK_CONTROL) {
    const ListRow* r = RowAt(row);
    CDocEdit edit(m_doc, "");
    if (!edit.IsOpen() || !r) return;
    tagMPEVENT e{};
    // Flag 4 selects and 0 deselects; the mask 0x8000 again limits the write to the flags, and the
    // other selected events stay.
    e.flags = IsRowSelected(row) ? 0 : 4;
    POSITION event = r->event;
    m_doc->SetEvent(r->block->track->track, r->block->block, &event, &e, 0x8000, FALSE);
    return;
  }
  if (flags & MK_SHIFT) {
    // With rows 5 to 8 selected, a press on row 2 gives 2 to 8, on row 12 gives 5 to 12 and on row
    // 6 gives 5 to 6. Without a selection the range starts at the cursor, or at the pressed row if
    // there is none.
    int from = m_cursorRow < 0 ? row : m_cursorRow, to = row;
    if (!m_selected.empty()) {
      const int first = RowOfEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, m_selected.front()->m_event);
      const int last = RowOfEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, m_selected.back()->m_event);
      if (row < first) {
        from = row;
        to = last;
      } else {
        from = first;
      }
    }
    m_selected.clear();
    m_editItem = nullptr;
    SelectRows(std::min(from, to), std::max(from, to));
    return;
  }
  // A press on a selected row keeps the selection, so that dragging can change the value of
  // several events at once. A press on the cursor's cell whose row is not selected just selects
  // it.
  const bool onCursor = row == m_cursorRow && column == m_cursorColumn;
  if (onCursor || IsRowSelected(row)) {
    if (onCursor && !IsRowSelected(row)) {
      SelectRows(row, row);
      return;
    }
    RepaintRow(m_cursorRow);
    m_cursorRow = row;
    m_cursorColumn = column;
    RepaintRow(row);
    // The first flag says a press is waiting to become a drag, the second that the next mouse move
    // is to be ignored.
    m_mouseFlags[0] = m_mouseFlags[1] = TRUE;
    SetCapture();
    return;
  }
  // A drag selection from the pressed row.
  MonitorRow(row);
  Invalidate(FALSE);
  m_selected.clear();
  m_editItem = nullptr;
  m_cursorRow = -1;
  // The anchor stays at the pressed row while first and last span the range under the mouse, in
  // either direction.
  m_dragAnchor = m_dragFirst = m_dragLast = row;
  CRect area(0, 0, DrawingWidth(), DrawingHeight());
  CPaneTracker tracker(this, area, CPaneTracker::kTop | CPaneTracker::kBottom, &TrackScroll, &TrackMove);
  POINT end{};
  // Returns when the drag is over. Meanwhile TrackMove and TrackScroll update the range and Draw
  // shows it as a band.
  tracker.Track(point.x, point.y, &end);
  Invalidate(FALSE);
  m_cursorColumn = column;
  // The cursor goes to the end away from the anchor: anchored at 5 and dragged to 9 it is row 9,
  // dragged to 2 it is row 2.
  m_cursorRow = m_dragFirst == m_dragAnchor ? m_dragLast : m_dragFirst;
  if (m_cursorRow >= RowCount()) m_cursorRow = -1;
  const int first = m_dragFirst, last = m_dragLast;
  // Cleared before the selection is written, so that a repaint no longer shows the drag band over
  // the selected rows.
  m_dragAnchor = m_dragFirst = m_dragLast = -1;
  SelectRows(first, last);
}

namespace {
int TrackMove(CRollWnd* pane, int, int y) {
  auto* list = static_cast<CListWnd*>(pane);
  int row = y / std::max(1, list->m_rowHeight) + list->m_topRow;
  // Kept within the list, so a mouse above the first or below the last row counts as on it.
  row = std::max(0, std::min(row, list->RowCount() - 1));
  list->m_dragFirst = std::min(list->m_dragAnchor, row);
  list->m_dragLast = std::max(list->m_dragAnchor, row);
  list->Invalidate(FALSE);
  return 1;
}
int TrackScroll(CRollWnd* pane, BYTE edges) {
  auto* list = static_cast<CListWnd*>(pane);
  // Holding the mouse past an edge scrolls one line and extends the range to the row now at that
  // edge. At the bottom this is the last full row of the page or the last row of the list,
  // whichever comes first.
  if (edges & CPaneTracker::kTop) {
    list->ScrollRows(SB_LINEUP, 0);
    list->m_dragFirst = std::min(list->m_dragAnchor, list->m_topRow);
    list->m_dragLast = std::max(list->m_dragAnchor, list->m_topRow);
  } else if (edges & CPaneTracker::kBottom) {
    list->ScrollRows(SB_LINEDOWN, 0);
    const int last = std::min(list->RowCount() - 1, list->m_topRow + list->Page() - 1);
    list->m_dragFirst = std::min(list->m_dragAnchor, last);
    list->m_dragLast = std::max(list->m_dragAnchor, last);
  }
  list->Invalidate(FALSE);
  return 1;
}
}  // namespace

void CListWnd::OnMouseMove(UINT flags, CPoint point) {
  if (m_mouseFlags[0]) {
    // The first move after the press is skipped, because one can arrive without the mouse having
    // been moved. The second opens the cell's editor.
    if (m_mouseFlags[1]) {
      m_mouseFlags[1] = FALSE;
    } else {
      m_mouseFlags[0] = FALSE;
      ::ReleaseCapture();
      if (OpenEditor(m_cursorColumn, m_cursorRow) && m_valueBox) {
        CPoint inBox = point;
        ClientToScreen(&inBox);
        m_valueBox->ScreenToClient(&inBox);
        // The press is repeated for the value box in its own coordinates, so it takes over the
        // drag with the button still held.
        m_valueBox->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inBox.x, inBox.y));
      }
    }
  }
  CDragRollWnd::OnMouseMove(flags, point);
}

void CListWnd::OnLButtonUp(UINT flags, CPoint point) {
  // A press released without a drag ends here and opens no editor.
  m_mouseFlags[0] = FALSE;
  ::ReleaseCapture();
  CDragRollWnd::OnLButtonUp(flags, point);
}

void CListWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  int column = -1, row = -1;
  if (!HitTest(point.x, point.y, &column, &row)) return;
  CRowItem* item = nullptr;
  // A row that cannot be edited from here, typically one of another block, makes its block the
  // current one instead.
  if (!EditModeOf(column, row, &item)) {
    SwitchToRowBlock(row);
    return;
  }
  // While the dialog is open, FollowPosition leaves the rows alone, so the edited row is not
  // scrolled or its item dropped by playback.
  m_modalEdit = TRUE;
  BOOL changed = FALSE;
  const BOOL handled = item->RunDialog(this, column, &changed);
  m_modalEdit = FALSE;
  if (handled) {
    // CommitEdit takes its item and column from these members. A dialog sets none of them, so they
    // are filled in for it and the item is cleared after.
    m_editItem = item;
    m_editColumn = column;
    if (changed) CommitEdit();
    m_editItem = nullptr;
    return;
  }
  // No dialog for this cell: its text field is opened instead.
  if (OpenEditor(column, row) && m_valueBox) m_valueBox->OpenText();
  if (row != m_cursorRow || column != m_cursorColumn) {
    RepaintRow(m_cursorRow);
    m_cursorRow = row;
    m_cursorColumn = column;
    RepaintRow(row);
  }
  CDragRollWnd::OnLButtonDblClk(flags, point);
}

void CListWnd::OnVScroll(UINT code, UINT pos, CScrollBar*) { ScrollRows(code, static_cast<int>(pos)); }
void CListWnd::OnHScroll(UINT code, UINT pos, CScrollBar*) { ScrollColumns(code, static_cast<int>(pos)); }

BOOL CListWnd::PreTranslateMessage(MSG* msg) {
  // A key pressed while a value box without a text field is open goes to the box, though the focus
  // may be elsewhere. The message then takes its usual way as well.
  if (msg->message == WM_KEYDOWN && m_valueBox && m_valueBox->GetSafeHwnd() && !m_valueBox->HasText())
    m_valueBox->SendMessage(WM_KEYDOWN, msg->wParam, msg->lParam);
  // Characters for the grid itself are handled here and swallowed, before the usual translation
  // can use them.
  if (msg->message == WM_CHAR && msg->hwnd == m_hWnd && !m_valueBox) {
    OnChar(static_cast<UINT>(msg->wParam), 1, 0);
    return TRUE;
  }
  return CDragRollWnd::PreTranslateMessage(msg);
}

// The context menu at the mouse (within the pane); its commands go to the frame and the view.
void CListWnd::OnContextMenu(CWnd*, CPoint point) {
  if (auto* frame = m_view ? dynamic_cast<CPlugPropPage*>(m_view->GetParentFrame()) : nullptr)
    frame->ShowContextMenu(list::kContextMenu, list::kToolBar, this, point);
}

// A character typed on the grid opens the cursor cell's text field with it.
void CListWnd::OnChar(UINT ch, UINT, UINT) {
  // Control characters such as Enter and Escape open no text field.
  if (m_valueBox || ch < 0x20) return;
  if (OpenEditor(m_cursorColumn, m_cursorRow) && m_valueBox) m_valueBox->OpenTextWith(ch);
}

// ---------------------------------------------------------------- editing

void CListWnd::CloseEditor() {
  // The box is not deleted here, because the call may come from its own code. It is moved to the
  // retired list, and a posted message deletes it later. m_editItem is left as it is; callers that
  // are finished with it clear it themselves.
  if (m_valueBox) {
    m_valueBox->Retire();
    m_retired.push_back(std::move(m_valueBox));
    if (GetSafeHwnd()) PostMessage(WM_LIST_RETIRE);
    else m_retired.clear();
  }
  m_editColumn = m_editRow = -1;
}

// Makes an item for a row of the current block and appends it to m_selected, which owns it,
// whether or not the song has the event selected. Null for another block's row or one that cannot
// be read.
CRowItem* CListWnd::MakeRowItem(int index) {
  const ListRow* row = RowAt(index);
  if (!row || !IsCurrentBlockRow(*row) || !m_doc) return nullptr;
  CDocAccess read(m_doc);
  tagMPEVENT e{};
  if (!read.IsOpen() || !m_doc->GetEventEx(row->block->track->track, row->block->block, row->event, &e, 0))
    return nullptr;
  e.time += row->block->record.start;
  std::unique_ptr<CRowItem> item = MakeRowItemFor(m_doc, e, row->event);
  CEventTransform::ClearEventRecord(e);
  if (!item) return nullptr;
  m_selected.push_back(std::move(item));
  return m_selected.back().get();
}

// Returns how a cell is edited: 0 not at all, 2 in a dialog, anything else in the value box. The
// item is handed out only when the block may be edited, so callers must check the mode before
// using it.
int CListWnd::EditModeOf(int column, int index, CRowItem** out) {
  *out = nullptr;
  const ListRow* row = RowAt(index);
  if (!row) return 0;
  CRowItem* item = IsCurrentBlockRow(*row) ? FindSelectedItem(row->event) : nullptr;
  // An event without an item gets one now, as editing works on items.
  if (!item) item = MakeRowItem(index);
  if (!item) return 0;
  ListBlock* current = CurrentBlockEntry();
  if (!current) return 0;
  if (current->record.type == 4) {
    AfxMessageBox(Str(list::kStrLinkBlock, "Unable to edit Link Block"), MB_ICONEXCLAMATION);
    return 0;
  }
  *out = item;
  return item->GetEditMode(column);
}

// Opens the value box over a cell and returns TRUE when it stands there. FALSE also covers a cell
// edited by dialog, whose change has been committed by then.
BOOL CListWnd::OpenEditor(int column, int index) {
  CloseEditor();
  CRowItem* item = nullptr;
  const int mode = EditModeOf(column, index, &item);
  if (!mode) return FALSE;
  const ListRow* row = RowAt(index);
  BOOL selected = FALSE;
  {
    CDocAccess read(m_doc);
    selected = read.IsOpen() && m_doc->IsEventSelected(row->block->track->track, row->block->block, row->event);
  }
  // Editing changes the selected events, so an unselected one becomes the whole selection first.
  if (!selected) {
    // Copied before the write: the row pointer may not outlive the notifications that follow.
    const POSITION event = row->event;
    {
      CDocEdit edit(m_doc, "");
      if (edit.IsOpen()) {
        m_doc->ClearEventSelection();
        POSITION marked = event;
        m_doc->MarkEvent(row->block->track->track, row->block->block, &marked);
      }
    }
    // The selection's notifications may have rebuilt the items.
    item = FindSelectedItem(event);
    if (!item) {
      CRowItem* again = nullptr;
      // Still no item after the selection changed: the cell is looked up afresh, which makes one
      // if the row can be edited.
      if (!EditModeOf(column, index, &again)) return FALSE;
      item = again;
    }
  }
  m_editItem = item;
  if (mode == 2) {
    m_modalEdit = TRUE;
    BOOL changed = FALSE;
    m_editColumn = column;
    if (item->RunDialog(this, column, &changed) && changed) CommitEdit();
    m_modalEdit = FALSE;
    m_editItem = nullptr;
    m_editColumn = -1;
    // No box is open, and callers must not go on to use one.
    return FALSE;
  }
  CRect cell = CellRect(index, column);
  cell.right = std::min<LONG>(cell.right, DrawingWidth());
  auto box = std::make_unique<CValueBox>(this);
  // A row scrolled out of view has an empty cell and gets no box.
  if (cell.IsRectEmpty() || !box->Open(cell)) {
    m_editItem = nullptr;
    return FALSE;
  }
  // Stored only once the box stands, since other methods take a non-null m_valueBox as an editor
  // in use.
  m_valueBox = std::move(box);
  m_editColumn = column;
  m_editRow = index;
  m_valueBox->SetFocus();
  return TRUE;
}

BOOL CListWnd::EditorReady() {
  // An open box counts only when it is on the cursor's row. With none open, one is opened at the
  // cursor.
  if (m_valueBox && m_valueBox->GetSafeHwnd()) return m_editRow == m_cursorRow;
  return OpenEditor(m_cursorColumn, m_cursorRow);
}

// Steps the edited column in the items of the selection; the song is not touched until CommitEdit.
// Time and channel change in all of them, values only in those of the edited event's kind, so a
// velocity step does not alter a controller. The type column cannot be stepped.
int CListWnd::StepValue(int64_t amount) {
  if (!m_editItem) return 0;
  const int column = m_editColumn;
  if (column == 4) return 0;
  tagMPEVENT edited{};
  m_editItem->GetRecord(&edited);
  int result = 0;
  for (auto& item : m_selected) {
    if (column <= 2) result = item->StepLocation(column, amount);
    else if (column == 3) result = item->SetChannel(static_cast<int>(amount), true);
    else if (item->IsSameKind(edited)) result = item->StepValue(column, amount, true);
  }
  if (result) {
    // Just the edited column is repainted, over the full height, since rows anywhere on the page
    // may have changed.
    CRect band = CellRect(m_topRow, column);
    band.top = 0;
    band.bottom = DrawingHeight();
    InvalidateRect(&band, FALSE);
    UpdateWindow();
    MonitorEditedItem();
  }
  return result;
}

// The same spread over the selection as StepValue, with a typed text. Like it, this changes the
// items, and CommitEdit does the writing.
BOOL CListWnd::CommitText(const CString& text) {
  if (!m_editItem) return FALSE;
  const int column = m_editColumn;
  if (column == 4) return FALSE;
  tagMPEVENT edited{};
  m_editItem->GetRecord(&edited);
  BOOL result = FALSE;
  for (auto& item : m_selected) {
    if (column <= 2) result = item->SetLocationText(column, text);
    else if (column == 3) result = item->SetChannel(atoi(text), false) || TRUE;
    else if (item->IsSameKind(edited)) result = item->SetValueText(column, text);
  }
  if (result && GetSafeHwnd()) Invalidate(FALSE);
  if (result) MonitorEditedItem();
  return result;
}

CString CListWnd::GetEditText() { return m_editItem ? m_editItem->GetValueText(m_editColumn) : CString(); }

int CListWnd::EditModeOfEditCell() { return m_editItem && m_editColumn >= 0 ? m_editItem->GetEditMode(m_editColumn) : 0; }

// Writes the edited items to the song. Record, event and column are copied first, because closing
// the editor resets the column, and writing can remove the very items being edited.
void CListWnd::CommitEdit() {
  if (!m_editItem || !m_doc) return;
  tagMPEVENT edited{};
  m_editItem->GetRecord(&edited);
  const POSITION editedEvent = m_editItem->m_event;
  const int column = m_editColumn;
  m_editItem = nullptr;
  if (edited.kind == MPEVENT_AUDIO) {
    // An audio event keeps its place in its block: the block moves by what the time changed.
    ListBlock* block = CurrentBlockEntry();
    int64_t inBlock = 0, blockStart = 0, blockEnd = 0;
    bool moved = false;
    if (block) {
      CDocAccess read(m_doc);
      tagMPEVENT e{};
      _MPBLOCKINFO b{};
      if (read.IsOpen() && m_doc->GetEventEx(block->track->track, block->block, editedEvent, &e, 0) &&
          m_doc->GetBlock(block->track->track, block->block, &b, 0)) {
        inBlock = e.time;
        blockStart = b.start;
        blockEnd = b.end;
        // Compares the event's stored place in the block with the edited song time less the
        // block's start. If they agree, another column was edited and the usual way is taken.
        moved = inBlock != edited.time - blockStart;
      }
      CEventTransform::ClearEventRecord(e);
      FreeBlock(b);
    }
    if (moved) {
      CloseEditor();
      CDocEdit edit(m_doc, Str(list::kStrChangeEvent, "Change Event"));
      if (!edit.IsOpen()) return;
      // With the block at 960 to 1920, its event at 0 and an edited time of 1440, the difference
      // is 480 and the block becomes 1440 to 2400.
      const int64_t difference = (edited.time - inBlock) - blockStart;
      _MPBLOCKINFO b{};
      b.start = blockStart + difference;
      b.end = blockEnd + difference;
      POSITION handle = block->block;
      // The mask covers start and end, the two fields filled in; the block's other settings stay.
      m_doc->SetBlock(block->track->track, &handle, &b, 48);
      return;
    }
  }
  std::vector<CRowItem*> items;
  // Time and channel edits reach every selected item, value edits those of the same kind, matching
  // what StepValue and CommitText changed.
  for (auto& item : m_selected)
    if (column <= 3 || item->IsSameKind(edited)) items.push_back(item.get());
  CloseEditor();
  std::vector<CRowItem*> failed;
  {
    CDocEdit edit(m_doc, Str(list::kStrChangeEvent, "Change Event"));
    if (!edit.IsOpen()) return;
    // The writes share one edit, so they are undone together. A successful write can make the list
    // drop that item through its notification, so an item is not used again after it was written.
    for (CRowItem* item : items) {
      tagMPEVENT record{};
      item->GetRecord(&record);
      POSITION event = item->m_event;
      ListBlock* block = CurrentBlockEntry();
      if (!block || !m_doc->SetEvent(block->track->track, block->block, &event, &record, 0xFFFF, TRUE))
        failed.push_back(item);
    }
  }
  if (failed.empty()) return;
  CDocAccess read(m_doc);
  for (CRowItem* item : failed) {
    tagMPEVENT e{};
    // What could not be written is read back, so the item shows the song's value and not the
    // refused one.
    if (read.IsOpen() && m_doc->GetEventEx(m_doc->m_posCurTrack, m_doc->m_posCurBlock, item->m_event, &e, 0)) {
      if (ListBlock* block = CurrentBlockEntry()) e.time += block->record.start;
      item->Load(e, TRUE);
    }
    CEventTransform::ClearEventRecord(e);
  }
  Invalidate(FALSE);
}

void CListWnd::StepKey(int64_t amount) {
  // Steps and writes at once, so a key press is a complete edit.
  if (EditorReady() && StepValue(amount)) CommitEdit();
}

// Applies a change to the selected events of the current block within one edit. The function
// returns whether it changed the record; others are not written. The handles are collected before
// the edit opens, as writing can alter the selection being walked.
BOOL CListWnd::ChangeSelectedEvents(const std::function<bool(tagMPEVENT&)>& change) {
  if (!m_doc || !CanEditCurrentBlock()) return FALSE;
  CPtrList events;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen() || !m_doc->CollectSelEvents(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &events)) return FALSE;
  }
  CDocEdit edit(m_doc, Str(list::kStrChangeEvent, "Change Event"));
  if (!edit.IsOpen()) return FALSE;
  for (POSITION p = events.GetHeadPosition(); p;) {
    POSITION event = static_cast<POSITION>(events.GetNext(p));
    tagMPEVENT e{};
    if (!m_doc->GetEventEx(m_doc->m_posCurTrack, m_doc->m_posCurBlock, event, &e, 0)) continue;
    const bool failed =
        change(e) && !m_doc->SetEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &event, &e, 0xFFFF, FALSE);
    CEventTransform::ClearEventRecord(e);
    if (failed) {
      // One failed write ends the edit with FALSE and the remaining events are left.
      m_doc->EndEdit(FALSE);
      return FALSE;
    }
  }
  return TRUE;
}

void CListWnd::VelocityPreset(UINT id) {
  static const BYTE kVelocity[8] = {8, 24, 40, 56, 72, 88, 104, 120};
  // The command's offset from the first one picks the entry, so the table follows the order of the
  // ids. The values lie 16 apart, from 8 to 120.
  const BYTE velocity = kVelocity[id - list::kCmdVelocityFirst];
  ChangeSelectedEvents([velocity](tagMPEVENT& e) {
    if (e.kind != MPEVENT_NOTE) return false;
    e.bytes[1] = velocity;
    return true;
  });
}

void CListWnd::GatePreset(UINT id) {
  // The ids come in pairs, an even dotted one followed by a plain one, each pair half as long as
  // the last. At 480 ticks to the quarter, 40075 gives 1920, 40074 gives 2880 and 40078 gives 720.
  const int step = static_cast<int>(id - 40074) / 2;
  DWORD gate = static_cast<DWORD>((m_resolution * 4) >> step);
  if (id % 2 == 0) gate += gate / 2;
  ChangeSelectedEvents([gate](tagMPEVENT& e) {
    if (e.kind == MPEVENT_NOTE) e.duration = gate;
    else if (HoldsTrailingNote(e)) memcpy(e.data + 4, &gate, 4);
    else return false;
    return true;
  });
}

int CListWnd::Channel() {
  if (!m_doc) return 0;
  _MPTRACKINFO t{};
  int channel = 0;
  if (m_doc->GetTrack(m_doc->m_posCurTrack, &t, 0)) {
    channel = static_cast<int>(t.channel);
    FreeTrack(t);
  }
  // A track without a fixed channel gives a number outside 0 to 15. The frame's channel box
  // decides then, and 0 when it has no selection. Callers hold a read bracket around this.
  if (channel < 0 || channel > 15) {
    channel = 0;
    if (m_view)
      if (auto* frame = dynamic_cast<CListPropPage*>(m_view->GetParentFrame())) channel = std::max(0, frame->ChannelSelection());
  }
  return channel;
}

// Inserts an event as the only selected one, clearing the old selection in the same edit. It is
// played afterwards if the caller wants it and the monitor is on.
BOOL CListWnd::InsertSelected(const tagMPEVENT& record, POSITION, BOOL playIt) {
  CDocEdit edit(m_doc, Str(list::kStrInsertEvent, "Insert Event"));
  if (!edit.IsOpen()) return FALSE;
  m_doc->ClearEventSelection();
  tagMPEVENT e = record;
  e.flags = 4;
  const BOOL made = m_doc->InsertEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &e, nullptr, FALSE);
  if (made && playIt && m_monitor) {
    StopMonitor();
    PlayEvent(record);
  }
  return made;
}

void CListWnd::InsertNote(UINT id) {
  if (!m_doc || !m_doc->m_posCurTrack || !m_doc->m_posCurBlock) {
    AfxMessageBox(Str(list::kStrSelectBlock, "Select Block to be edited"), MB_ICONEXCLAMATION);
    return;
  }
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.format = MPTIME_TICKS;
  // Without a note at the cursor the new one gets key 60, velocity 100 and off velocity 64.
  e.bytes[0] = 60;
  e.bytes[1] = 100;
  e.bytes[2] = 64;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    if (const ListRow* row = RowAt(m_cursorRow)) {
      tagMPEVENT c{};
      if (m_doc->GetEventEx(row->block->track->track, row->block->block, row->event, &c, 0)) {
        e.time = c.time;
        if (c.kind == MPEVENT_NOTE) {
          memcpy(e.bytes, c.bytes, 3);
          // After a note, the new one starts where that ends and takes its key and velocities: a
          // note at 480 lasting 240 is followed at 720. Repeating the command therefore builds a
          // run of notes.
          e.time = c.time + c.duration;
        }
      }
      CEventTransform::ClearEventRecord(c);
    }
    e.channel = static_cast<DWORD>(Channel());
  }
  // Again pairs of ids, but here the odd one is dotted: at 480 ticks to the quarter, 40059 gives
  // 2880 and 40060 gives 1920.
  const int step = static_cast<int>(id - 40059) / 2;
  e.duration = static_cast<DWORD>((m_resolution * 4) >> step);
  if (id % 2 == 1) e.duration += e.duration / 2;
  InsertSelected(e, nullptr, FALSE);
}

void CListWnd::InsertCopy(UINT id) {
  if (!m_doc || !m_doc->m_posCurTrack || !m_doc->m_posCurBlock) {
    AfxMessageBox(Str(list::kStrSelectBlock, "Select Block to be edited"), MB_ICONEXCLAMATION);
    return;
  }
  if (!CanEditCurrentBlock()) return;
  const bool onConductor = m_doc->m_posCurTrack == m_conductor;
  tagMPEVENT model{};
  // Holds the model's data until it has been inserted, since the record it came from is freed or
  // belongs to an item.
  std::vector<BYTE> data;
  bool have = false;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    if (m_editItem) {
      m_editItem->GetRecord(&model);
      // Items carry song time and an insertion needs block time, so the start is taken off. The
      // record read in the other branch is in block time already.
      if (ListBlock* block = CurrentBlockEntry()) model.time = std::max<int64_t>(0, model.time - block->record.start);
      have = true;
    } else if (const ListRow* row = RowAt(m_cursorRow);
               row && (row->block->track->track == m_conductor) == onConductor) {
      have = m_doc->GetEventEx(row->block->track->track, row->block->block, row->event, &model, 0) != FALSE;
    }
    if (have && (model.kind & MPEVENT_AUDIO) == 0 && (model.kind & 0x3F0000) && model.data) {
      data.assign(model.data, model.data + model.length);
      // Freed only if it was read from the song; the item's data stay the item's.
      if (!m_editItem) CoTaskMemFree(model.data);
      model.data = data.data();
    }
    // One command puts the copy after the note's end, the other at the model's own time.
    if (have && id == list::kCmdInsertCopy && (model.kind & MPEVENT_NOTE)) model.time += model.duration;
    if (!have) {
      model = tagMPEVENT{};
      model.format = MPTIME_TICKS;
      // With no model the conductor gets a meta event of type 1 without text, other tracks a
      // quarter note.
      if (onConductor) {
        model.kind = MPEVENT_META;
        data = {1};
        model.data = data.data();
        model.length = 1;
      } else {
        model.kind = MPEVENT_NOTE;
        model.duration = static_cast<DWORD>(m_resolution);
        model.bytes[0] = 60;
        model.bytes[1] = 100;
        model.bytes[2] = 64;
        model.channel = static_cast<DWORD>(Channel());
      }
    }
    model.attach = nullptr;
  }
  InsertSelected(model, nullptr, TRUE);
}

BOOL CListWnd::CurrentTrackIsAudio() {
  if (!m_doc || !m_doc->m_posCurTrack) return FALSE;
  CDocAccess read(m_doc);
  _MPTRACKINFO t{};
  if (!read.IsOpen() || !m_doc->GetTrack(m_doc->m_posCurTrack, &t, 0)) return FALSE;
  FreeTrack(t);
  // Track type 4 is audio; the same number as a block type means a link. The type can be read
  // after FreeTrack, which frees pointers only.
  return t.type == 4;
}

void CListWnd::OpenInsertSheet(UINT id) {
  // The sheet's templates are the list's own, whatever module handed the command on; most
  // are English only, and in Japanese those come before another module's of the same numbers.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  AfxSetResourceFallbackLanguage(AfxGetResourceHandle(), 1033);
  if (!m_doc || !m_doc->m_posCurTrack || !m_doc->m_posCurBlock) {
    AfxMessageBox(Str(list::kStrSelectBlock, "Select Block to be edited"), MB_ICONEXCLAMATION);
    return;
  }
  if (!CanEditCurrentBlock()) return;
  int location = 0;
  // Starts from the song's position, or from 0 if it cannot be had.
  if (!m_doc->GetCurrentTime(&location)) location = 0;
  int channel = 0;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    channel = Channel();
    _MPBLOCKINFO block{};
    if (!m_doc->GetBlock(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &block, 0)) return;
    if (!m_selected.empty()) {
      tagMPEVENT first{};
      m_selected.front()->GetRecord(&first);
      location = static_cast<int>(block.start + first.time);
    }
    // Nothing is inserted ahead of the block, so an earlier position is raised to its start.
    if (location < block.start) location = static_cast<int>(block.start);
    FreeBlock(block);
  }
  // The last argument is the command's offset from the first insert command and chooses the page
  // the sheet opens on.
  CEventInsertDlg sheet(m_doc, location, m_doc->m_posCurTrack, m_doc->m_posCurBlock, channel, list::kStrInsertEvent, this,
                        id - list::kCmdInsertFirst);
  // The sheet's flag has the opposite sense of the document's.
  sheet.m_notePage.m_middleCIsC4 = !m_doc->m_middleC3;
  sheet.m_patPage.m_middleCIsC4 = !m_doc->m_middleC3;
  sheet.m_monitor = m_monitor;
  sheet.DoModal();
}

void CListWnd::InsertAudio() {
  if (!CanEditCurrentBlock()) return;
  CFileDialog dialog(TRUE, "wav", nullptr, OFN_HIDEREADONLY, "Wave Files (*.wav)|*.wav||", this);
  dialog.m_ofn.lpstrTitle = "Wave";
  if (dialog.DoModal() != IDOK) return;
  InsertAudioFile(dialog.GetPathName());
}

// Inserts an audio event for the whole of a wave file and removes the audio events the block had.
// FALSE, after a message, for a file that has no readable wave length.
BOOL CListWnd::InsertAudioFile(const CString& path) {
  int64_t length = 0;
  if (!WaveFileLength(path, &length)) {
    AfxMessageBox(Str(61728, "Unexpected file format."), MB_ICONEXCLAMATION);
    return FALSE;
  }
  const std::u16string wide = zep::ToUtf16(static_cast<LPCTSTR>(path));
  // Allocated as COM memory with room for the terminator. It stays this method's and is freed at
  // the end, whether or not the event went in.
  auto* text = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!text) {
    AfxMessageBox(Str(61706, "Out of memory."), MB_ICONEXCLAMATION);
    return FALSE;
  }
  std::copy(wide.begin(), wide.end(), text);
  text[wide.size()] = 0;
  tagMPEVENT e{};
  e.kind = MPEVENT_AUDIO;
  e.format = MPTIME_TICKS;
  e.path = text;
  e.flags = 4;
  // The region is the whole file: start 0 and the file's length, stored as two 64-bit numbers in
  // four words.
  const int64_t start = 0;
  memcpy(&e.region[0], &start, sizeof start);
  memcpy(&e.region[2], &length, sizeof length);
  std::vector<POSITION> old;
  {
    CDocAccess read(m_doc);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT r{};
    BOOL ok = read.IsOpen() && m_doc->GetFirstEventEx(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &event, &r, &next, kAllEvents);
    while (ok && event) {
      // Collected before the insertion, so the new event cannot be among those deleted.
      if (r.kind == MPEVENT_AUDIO) old.push_back(event);
      if (!next) break;
      ok = m_doc->GetNextEventEx(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &event, &r, &next, kAllEvents);
    }
    CEventTransform::ClearEventRecord(r);
  }
  BOOL made = FALSE;
  {
    CDocEdit edit(m_doc, Str(list::kStrInsertEvent, "Insert Event"));
    if (edit.IsOpen()) {
      m_doc->ClearEventSelection();
      // Insertion and deletions share one edit, so a single undo brings the old audio back.
      made = m_doc->InsertEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &e, nullptr, FALSE);
      // The block's audio event it had goes only once the new one is in.
      for (POSITION event : old)
        if (made) m_doc->DeleteEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, event);
    }
  }
  CoTaskMemFree(text);
  return made;
}

BOOL CListWnd::CanDelete() const {
  // Items answer first. The cursor's row is a second chance, and it counts only while it is on the
  // page.
  return !m_selected.empty() || IsRowSelected(m_cursorRow);
}

void CListWnd::DeleteSelection() {
  if (!m_doc || !CanEditCurrentBlock()) return;
  CWaitCursor wait;
  CPtrList events;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen() || !m_doc->CollectSelEvents(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &events)) return;
  }
  // The row that takes the selection afterwards.
  const POSITION last = static_cast<POSITION>(events.GetTail());
  // The row after the last selected event is the one to select next. At the end of the list the
  // search goes back to the nearest unselected row: with 8 and 9 selected of rows 0 to 9, row 7 is
  // taken.
  const int lastRow = RowOfEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, last);
  const ListRow* follow = nullptr;
  if (lastRow >= 0 && lastRow + 1 < RowCount()) {
    follow = RowAt(lastRow + 1);
  } else {
    for (int r = lastRow; r >= 0; --r) {
      const ListRow* row = RowAt(r);
      // The backward search ends at another block's row, since the selection belongs to the
      // current block.
      if (!IsCurrentBlockRow(*row)) break;
      if (!events.Find(row->event)) {
        follow = row;
        break;
      }
    }
  }
  // The rows change while the events go: the follow-up is kept by its handles.
  const bool followed = follow && IsCurrentBlockRow(*follow);
  const POSITION followTrack = followed ? follow->block->track->track : nullptr;
  const POSITION followBlock = followed ? follow->block->block : nullptr;
  const POSITION followEvent = followed ? follow->event : nullptr;
  CDocEdit edit(m_doc, Str(list::kStrDeleteEvent, "Delete Event"));
  if (!edit.IsOpen()) return;
  for (POSITION p = events.GetHeadPosition(); p;)
    if (!m_doc->DeleteEvent(m_doc->m_posCurTrack, m_doc->m_posCurBlock, static_cast<POSITION>(events.GetNext(p)))) break;
  // Value 1 asks ProcessQueue to mark this event when the rest of the queue is done. By then the
  // deleted rows are gone and the mark cannot be lost to their clean-up.
  if (followed) Queue(3, MPOBJECTID{followTrack, followBlock, followEvent}, 1);
}

// The object that writes and reads clipboard data, aimed at the current track and block. The
// conductor needs a class of its own.
std::unique_ptr<CEventTransform> CListWnd::MakeTransform() {
  std::unique_ptr<CEventTransform> transform;
  if (m_doc && m_doc->m_posCurTrack == m_conductor) transform = std::make_unique<CCondTrackTransform>(m_doc);
  else transform = std::make_unique<CEventTransform>(m_doc);
  if (m_doc) {
    transform->m_track = m_doc->m_posCurTrack;
    transform->m_block = m_doc->m_posCurBlock;
  }
  return transform;
}

// Writes the selection into a storage in memory, wraps it in a data source and puts that on the
// clipboard. TRUE only when the clipboard took it, which Cut depends on before deleting.
BOOL CListWnd::Copy() {
  if (!m_doc || !m_doc->m_posCurBlock) return FALSE;
  IStorage* root = CreateMemoryStorage();
  if (!root) return FALSE;
  std::unique_ptr<CEventTransform> transform = MakeTransform();
  BOOL written = FALSE;
  {
    CDocAccess read(m_doc);
    written = read.IsOpen() && transform->WriteToStorage(root, 1);
  }
  if (!written) {
    root->Release();
    return FALSE;
  }
  COleDataSource* source = m_clipFormat.CreateDataSource(root);
  if (!source) return FALSE;
  const HRESULT hr = OleSetClipboard(source->GetDataObject());
  // Gives up this method's own reference; the clipboard holds one for as long as it needs the
  // data.
  source->InternalRelease();
  return SUCCEEDED(hr);
}

void CListWnd::Cut() {
  // What did not reach the clipboard stays in the song.
  if (Copy()) DeleteSelection();
}

BOOL CListWnd::CanPaste(COleDataObject* data) {
  // The cheap tests come first; after them the data are really loaded, as a trial, with the
  // transform the current track calls for.
  if (!data || !m_doc || !m_doc->m_posCurBlock || !data->IsDataAvailable(m_clipFormat.m_format)) return FALSE;
  IStorage* storage = m_clipFormat.GetStorage(data);
  return storage && MakeTransform()->LoadFromStorage(storage, 1);
}

// Asks for a location and pastes there, for the clipboard and for drops alike. The old selection
// is cleared in the same edit.
BOOL CListWnd::Paste(COleDataObject* data, DROPEFFECT effect) {
  if (!m_doc || !m_doc->m_posCurTrack || !m_doc->m_posCurBlock) {
    AfxMessageBox(Str(list::kStrSelectBlock, "Select Block to be edited"), MB_ICONEXCLAMATION);
    return FALSE;
  }
  int64_t location = 0, blockStart = 0;
  {
    CDocAccess read(m_doc);
    _MPBLOCKINFO b{};
    if (!read.IsOpen() || !m_doc->GetBlock(m_doc->m_posCurTrack, m_doc->m_posCurBlock, &b, 0)) return FALSE;
    FreeBlock(b);
    if (b.type == 4) {
      AfxMessageBox(Str(list::kStrLinkBlock, "Unable to edit Link Block"), MB_ICONEXCLAMATION);
      return FALSE;
    }
    blockStart = b.start;
    // The dialog proposes the cursor row's time, or the song's position without a cursor, but
    // nothing before the start of the block.
    if (const ListRow* row = RowAt(m_cursorRow)) {
      location = row->time;
    } else {
      int now = 0;
      m_doc->GetCurrentTime(&now);
      location = now;
    }
    location = std::max(location, blockStart);
  }
  CLocationDlg dialog(m_doc, static_cast<int>(location), this);
  // The read bracket has closed by now, so none is held while the user decides.
  if (dialog.DoModal() != IDOK) return FALSE;
  CWaitCursor wait;
  IStorage* storage = m_clipFormat.GetStorage(data);
  if (!storage) return FALSE;
  std::unique_ptr<CEventTransform> transform = MakeTransform();
  CDocEdit edit(m_doc, (effect & DROPEFFECT_COPY) ? "Copy" : "Paste");
  if (!edit.IsOpen()) return FALSE;
  m_doc->ClearEventSelection();
  if (transform->PasteFromStorage(storage, dialog.GetLocation())) return TRUE;
  // Ends the edit as failed, so a paste that broke off is not kept as a finished one.
  m_doc->EndEdit(FALSE);
  return FALSE;
}

DROPEFFECT CListWnd::OnDragEnter(COleDataObject* data, DWORD, int, int) {
  return CanPaste(data) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}
DROPEFFECT CListWnd::OnDragOver(COleDataObject* data, DWORD keyState, int x, int y) {
  return OnDragEnter(data, keyState, x, y);
}
BOOL CListWnd::OnDrop(COleDataObject* data, DROPEFFECT effect, int, int) {
  // The base class's drag state is ended before the location dialog comes up.
  OnDragLeave();
  return Paste(data, effect);
}

void CListWnd::Undo(BOOL redo) {
  if (!m_doc) return;
  CDocEdit edit(m_doc, "");
  if (!edit.IsOpen()) return;
  CWaitCursor wait;
  // The document changes its events itself; the list follows through the notifications, as with
  // any other edit.
  m_doc->Undo(redo);
}

// ---------------------------------------------------------------- notifications

namespace {
// Bits of a notification's code, combined freely in one word. OnEditNotify tests them in a fixed
// order of precedence.
constexpr DWORD kChanged = 0x10000, kInserted = 0x20000, kDeleted = 0x40000, kBlockMoved = 0x80000,
                kInsertedToo = 0x100000, kReplaced = 0x200000, kBlockSelection = 0x8000, kBlockStart = 0x10;
constexpr DWORD kSelectedFlag = 4;
// Selected events of every kind.
constexpr DWORD kSelectedEvents = 0x803F0FFF;
// A selection range in the four words of a queued selection: start and end, low half first.
void PackRange(int out[4], int64_t start, int64_t end) {
  // Unsigned types are used on the way so that shifting and cutting a negative time is well
  // defined.
  const auto s = static_cast<uint64_t>(start), e = static_cast<uint64_t>(end);
  out[0] = static_cast<int>(static_cast<uint32_t>(s));
  out[1] = static_cast<int>(static_cast<uint32_t>(s >> 32));
  out[2] = static_cast<int>(static_cast<uint32_t>(e));
  out[3] = static_cast<int>(static_cast<uint32_t>(e >> 32));
}
int64_t RangeWord(const int* halves) {
  // Each half passes through a 32-bit unsigned type first. Otherwise a low half with its top bit
  // set would be sign-extended and spoil the high half.
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(halves[0])) |
                              (static_cast<uint64_t>(static_cast<uint32_t>(halves[1])) << 32));
}
}  // namespace

CPlugPropPage* CListWnd::Frame() const {
  return m_view ? dynamic_cast<CPlugPropPage*>(m_view->GetParentFrame()) : nullptr;
}

// A link block shows the events of the block it refers to. One event of the song can therefore
// have several rows, and changes to it must be applied to each block this accepts.
bool CListWnd::ShowsBlock(const ListBlock& entry, POSITION track, POSITION block) {
  if (entry.block == block && entry.track->track == track) return true;
  return entry.record.type == 4 && entry.record.linkBlock == block && entry.record.linkTrack == track;
}

void CListWnd::MarkAllDirty() {
  // Marks the pane for repainting without doing it yet. Without a window a 1 by 1 rectangle still
  // says that something changed.
  if (GetSafeHwnd()) GetClientRect(&m_dirty);
  else m_dirty.SetRect(0, 0, 1, 1);
}

void CListWnd::FlushDirtyRect() {
  // Repaints what was marked since the last call and sets the bar to the new row count. With
  // nothing marked it does nothing.
  if (m_dirty.IsRectEmpty()) return;
  if (GetSafeHwnd()) InvalidateRect(&m_dirty, FALSE);
  m_dirty.SetRectEmpty();
  if (m_view) m_view->SetRowRange(RowCount(), m_topRow);
}

void CListWnd::ClampCursor() {
  if (m_cursorRow < RowCount()) return;
  // Rows were removed and the cursor fell off the end: it goes to the last row, or to -1 in an
  // empty list, and the top row follows if needed.
  m_cursorRow = RowCount() - 1;
  if (m_cursorRow >= 0 && (m_cursorRow < m_topRow || m_cursorRow >= m_topRow + Page())) m_topRow = m_cursorRow;
  if (m_topRow >= RowCount()) m_topRow = std::max(0, RowCount() - 1);
}

// Adds a hint for ProcessQueue: level 0 is ports, 1 a track, 2 a block, 3 an event. Value 0 asks
// for adding the object; 1 asks for refreshing a track or block, or selecting an event. The queue
// owns the entry, and m_pending notes that a refresh message is due.
void CListWnd::Queue(int level, const MPOBJECTID& ids, int value) {
  m_queue.AddTail(new CNotifyObj(level, &ids, value));
  m_pending = TRUE;
}

void CListWnd::QueueSelection(int level, const MPOBJECTID& ids, int64_t start, int64_t end) {
  // Four times -1 stands for no range, which a negative start asks for.
  int range[4] = {-1, -1, -1, -1};
  if (start >= 0) PackRange(range, start, end);
  m_queue.AddTail(new CSelectNotifyObj(level, &ids, 1, range[0], range[1], range[2], range[3]));
  m_pending = TRUE;
}

void CListWnd::QueueReload() {
  for (POSITION p = m_queue.GetHeadPosition(); p;) {
    const CNotifyObj* hint = m_queue.GetNext(p);
    // A reload reads the blocks afresh from the song, so one waiting in the queue covers any
    // number of requests.
    if (hint->m_kind == 2 && hint->IsKindOf(RUNTIME_CLASS(CSelectNotifyObj))) return;
  }
  QueueSelection(2, MPOBJECTID{nullptr, nullptr, nullptr}, -1, -1);
}

// Entry point for the document's notifications, which can arrive in the middle of this class's own
// edits. Rows are removed on the spot, but reading and adding wait in the queue.
void CListWnd::OnHint(const tagMPNOTIFY& record) {
  const GUID& kind = record.kind;
  if (IsEqualGUID(kind, MPNOTIFY_EDIT) || IsEqualGUID(kind, MPNOTIFY_METER) || IsEqualGUID(kind, MPNOTIFY_TEMPO) ||
      IsEqualGUID(kind, MPNOTIFY_KEYSIG)) {
    OnEditNotify(record);
    // A new meter renumbers measures and beats everywhere, so the whole pane is drawn again. A new
    // tempo matters only when positions are shown as time.
    if (GetSafeHwnd() && (IsEqualGUID(kind, MPNOTIFY_METER) ||
                          (IsEqualGUID(kind, MPNOTIFY_TEMPO) && m_doc && m_doc->m_timeDisplay)))
      Invalidate(FALSE);
  } else if (IsEqualGUID(kind, MPNOTIFY_SELECT)) {
    OnSelectNotify(record);
  } else if (IsEqualGUID(kind, MPNOTIFY_PORTS) || IsEqualGUID(kind, MPNOTIFY_DEVICE)) {
    Queue(0, MPOBJECTID{nullptr, nullptr, nullptr}, 0);
    PostRefresh();
  } else if (IsEqualGUID(kind, MPNOTIFY_UNDO)) {
    // Repaints at once when no change of rows is marked, and otherwise leaves it to the refresh,
    // which is posted if hints are waiting.
    if (m_dirty.IsRectEmpty() && GetSafeHwnd()) Invalidate(FALSE);
    if (m_pending) PostRefresh();
  } else if (IsEqualGUID(kind, MPNOTIFY_TRANSPORT)) {
    m_running = (record.value & 1) != 0;
    if (m_running) {
      // While the song runs, the row search starts from the row found last, here first from the
      // top row.
      m_topCache = m_topRow;
      m_measureReturn = false;
    } else {
      // Stopped, by measure play's end or by anyone else: measure play is over either way, and
      // the song goes back to the row only when measure play stopped it.
      m_topCache = -1;
      if (m_measureTimer && GetSafeHwnd()) KillTimer(m_measureTimer);
      m_measureTimer = 0;
      if (m_measureReturn && m_doc) m_doc->SetCurrentTime(static_cast<int>(m_measureStart));
      m_measureReturn = false;
    }
    if (GetSafeHwnd()) Invalidate(FALSE);
  } else if (IsEqualGUID(kind, MPNOTIFY_SCORE)) {
    // The resolution may differ in the changed score; gates and presets are worked out from it.
    if (!m_doc || !m_doc->GetTimeValue(2, &m_resolution) || m_resolution <= 0) m_resolution = 480;
    if (GetSafeHwnd()) Invalidate(FALSE);
  }
}

void CListWnd::OnEditNotify(const tagMPNOTIFY& record) {
  // The top bit is stripped, because it does not describe the kind of change; OnSelectNotify reads
  // it as select or deselect.
  const DWORD code = record.code & 0x7FFFFFFFu;
  const MPOBJECTID& old = record.first;
  const MPOBJECTID& now = record.second;
  if (record.level == 1) {
    // Several bits can be set at once. Replacement is tested first because it makes the old record
    // useless, which a mere refresh would miss.
    if (code & kReplaced) OnTrackModified(old, now);
    else if (code & kChanged) OnTrackMoved(old, now);
    else if (code & kDeleted) OnTrackRemoved(old);
  } else if (record.level == 2) {
    // A new start changes the time of every row in the block, and a new handle makes the stored
    // one useless. In both cases the block is taken out and read again.
    if ((code & (kReplaced | kBlockMoved | kBlockStart)) || (now.block && now.block != old.block)) {
      OnBlockMoved(old, now);
    } else if (code & kChanged) {
      Queue(2, old, 1);
      // With the list linked to the song's block selection, a change there changes which blocks
      // are listed.
      if (m_link && (code & kBlockSelection)) QueueReload();
    } else if (code & kDeleted) {
      OnBlockRemoved(old, true);
    }
  } else if (record.level == 3) {
    // Insertion and deletion are recognised only on their own; a code carrying both at once
    // matches neither branch.
    const DWORD kindBits = code & (kInserted | kDeleted | kInsertedToo);
    if (code & (kReplaced | kBlockMoved | kChanged)) OnEventReplaced(old, now);
    else if (kindBits == kInserted || kindBits == kInsertedToo) Queue(3, now, 0);
    else if (kindBits == kDeleted) RemoveEvent(old);
  }
  if (m_pending) PostRefresh();
}

BOOL CListWnd::PostRefresh() {
  if (!GetSafeHwnd() || !m_doc) return FALSE;
  // The document's lock guards m_posted, so at most one refresh message is under way however many
  // hints arrive. ProcessQueue clears the flag under the same lock. If posting fails, m_pending
  // stays set and a later hint tries again.
  m_doc->Lock();
  if (!m_posted) m_posted = PostMessage(WM_LIST_REFRESH) ? TRUE : FALSE;
  const BOOL posted = m_posted;
  m_doc->Unlock();
  if (posted) m_pending = FALSE;
  return posted;
}

// ---- tracks

void CListWnd::OnTrackRemoved(const MPOBJECTID& ids) {
  auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t->track == ids.track; });
  if (it != m_tracks.end()) {
    // Runs backwards and checks the index again, because removing a block shortens the vector.
    for (size_t i = m_blocks.size(); i-- > 0;)
      if (i < m_blocks.size() && m_blocks[i]->track == it->get()) {
        const MPOBJECTID block{ids.track, m_blocks[i]->block, nullptr};
        OnBlockRemoved(block, true);
      }
    // Looked up again rather than keeping the iterator across the calls above.
    it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t->track == ids.track; });
    if (it != m_tracks.end()) {
      FreeTrack((*it)->record);
      m_tracks.erase(it);
    }
    const MPOBJECTID track{ids.track, nullptr, nullptr};
    // Hints still waiting for the track would ask the song for something that is gone.
    m_queue.RemoveMatching(1, &track);
  }
  if (ids.track == m_conductor) m_conductor = nullptr;
}

// Takes out the link blocks that refer to a track, or to one block of it when a block is given.
// With requeue they stay in the combo and are read again.
void CListWnd::RemoveLinksTo(POSITION track, POSITION block, bool requeue) {
  for (size_t i = m_blocks.size(); i-- > 0;) {
    if (i >= m_blocks.size()) continue;
    const ListBlock& entry = *m_blocks[i];
    if (entry.record.type != 4 || entry.record.linkTrack != track || (block && entry.record.linkBlock != block))
      continue;
    // The handles are copied, as the entry is destroyed by the next call.
    const MPOBJECTID link{entry.track->track, entry.block, nullptr};
    OnBlockRemoved(link, !requeue);
    m_pending = TRUE;
    if (requeue) {
      Queue(2, link, 0);
      if (CPlugPropPage* frame = Frame()) frame->UpdateBlockItem("", link.track, link.block, link.track, link.block);
    }
  }
}

void CListWnd::OnTrackModified(const MPOBJECTID& old, const MPOBJECTID& now) {
  const bool listed = std::any_of(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t->track == old.track; });
  if (listed) {
    // Remembered first, because OnTrackRemoved forgets the conductor's handle. The conductor is
    // then queued to be added again; other tracks stay out of the list.
    const bool conductor = old.track == m_conductor;
    OnTrackRemoved(old);
    if (conductor) {
      m_conductor = now.track ? now.track : old.track;
      Queue(1, MPOBJECTID{m_conductor, nullptr, nullptr}, 0);
    }
  } else if (old.track == m_conductor && now.track) {
    m_conductor = now.track;
  }
  RemoveLinksTo(old.track, nullptr, false);
}

void CListWnd::OnTrackMoved(const MPOBJECTID& old, const MPOBJECTID& now) {
  if (now.track && old.track == m_conductor) m_conductor = now.track;
  // Links name their target by handle, so they are changed to the track's new one.
  if (now.track)
    for (auto& entry : m_blocks)
      if (entry->record.type == 4 && entry->record.linkTrack == old.track) entry->record.linkTrack = now.track;
  auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t->track == old.track; });
  if (it == m_tracks.end()) {
    if (now.track) Queue(1, MPOBJECTID{now.track, nullptr, nullptr}, 1);
    return;
  }
  Queue(1, MPOBJECTID{now.track ? now.track : old.track, nullptr, nullptr}, 1);
  if (now.track) {
    // Must come before the track's own handle is changed, as the entries are matched by the old
    // one.
    RenameBlockEntries(MPOBJECTID{old.track, nullptr, nullptr}, MPOBJECTID{now.track, nullptr, nullptr}, nullptr);
    (*it)->track = now.track;
  }
}

// Updates the combo entries of one block, or of a whole track when no block is given. A null
// handle in the new ids means it stayed the same.
void CListWnd::RenameBlockEntries(const MPOBJECTID& old, const MPOBJECTID& now, LPCTSTR text) {
  CPlugPropPage* frame = Frame();
  for (auto& entry : m_blocks) {
    if (entry->track->track != old.track || (old.block && entry->block != old.block)) continue;
    const POSITION track = now.track ? now.track : old.track;
    const POSITION block = now.block ? now.block : entry->block;
    if (frame) frame->UpdateBlockItem(text, entry->track->track, entry->block, track, block);
    // An entry got other handles; ProcessQueue then sets the combo's selection once more.
    if (track != entry->track->track || block != entry->block) m_comboRefresh = TRUE;
  }
}

BOOL CListWnd::RefreshTrack(const MPOBJECTID& ids) {
  auto it = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t->track == ids.track; });
  if (it == m_tracks.end()) return FALSE;
  _MPTRACKINFO t{};
  if (!m_doc->GetTrack(ids.track, &t, kRecordFields)) return FALSE;
  // The record is replaced inside the existing entry, because blocks point to it. The channel and
  // port in it are used at once by formatting and playing.
  FreeTrack((*it)->record);
  (*it)->record = t;
  if (ids.track == m_doc->m_posCurTrack) EnableChannelBox(t);
  MarkAllDirty();
  return TRUE;
}

void CListWnd::EnableChannelBox(const _MPTRACKINFO& track) {
  if (auto* page = dynamic_cast<CListPropPage*>(Frame())) page->EnableChannelBox(track);
}

BOOL CListWnd::AddConductorTrack(const MPOBJECTID& ids) {
  // Refuses any track but the conductor, and then lists its first block alone.
  if (!ids.track || ids.track != m_conductor) return FALSE;
  _MPTRACKINFO t{};
  if (!m_doc->GetTrack(ids.track, &t, kRecordFields)) return FALSE;
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO b{};
  // The type bits choose the blocks the walk passes: without them it passes none.
  if (!m_doc->GetFirstBlock(ids.track, &block, &b, &next, kRecordFields | MPFILTER_ALLTYPES) || !block) {
    FreeTrack(t);
    return FALSE;
  }
  m_tracks.push_back(std::make_unique<ListTrack>(ListTrack{ids.track, t}));
  // The new entry takes over the block record; the track's went to its own entry just before.
  AddBlockRows(m_tracks.back().get(), block, b);
  MarkAllDirty();
  if (CPlugPropPage* frame = Frame()) frame->ReplaceBlockItem("Master Track", ids.track, block);
  return TRUE;
}

// ---- blocks

void CListWnd::OnBlockRemoved(const MPOBJECTID& ids, bool removeCombo) {
  RemoveBlock(ids.track, ids.block, removeCombo);
  const MPOBJECTID block{ids.track, ids.block, nullptr};
  // Dropped from the queue too, or a waiting hint would read the removed block again. Callers that
  // want it back must queue it after this.
  m_queue.RemoveMatching(2, &block);
}

// Takes a block out with everything that points to it. The bank lists, rows and items go first,
// since they hold its address, and the entry is destroyed last.
void CListWnd::RemoveBlock(POSITION track, POSITION block, bool removeCombo) {
  ListBlock* entry = FindBlock(track, block);
  if (!entry) return;
  bool removed = false;
  auto dropBank = [&](std::vector<ListRow>& list) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ListRow& r) { return r.block == entry; }), list.end());
  };
  dropBank(m_bankMsb);
  dropBank(m_bankLsb);
  dropBank(m_programs);
  const bool current = IsCurrentBlockEntry(*entry);
  for (size_t i = m_rows.size(); i-- > 0;) {
    if (m_rows[i].block != entry) continue;
    // Items exist for the current block's events only.
    if (current) ForgetSelectedItem(m_rows[i].event);
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
    removed = true;
  }
  MarkAllDirty();
  CloseEditor();
  ClampCursor();
  if (removeCombo)
    if (CPlugPropPage* frame = Frame()) frame->RemoveBlockItem(track, block);
  FreeBlock(entry->record);
  m_blocks.erase(std::find_if(m_blocks.begin(), m_blocks.end(), [&](const auto& b) { return b.get() == entry; }));
  if (removed) m_pending = TRUE;
}

void CListWnd::OnBlockMoved(const MPOBJECTID& old, const MPOBJECTID& now) {
  const MPOBJECTID target = now.block ? now : old;
  if (FindBlock(old.track, old.block)) {
    // The combo keeps its entry, which is renamed below, so the order of the entries does not
    // change.
    OnBlockRemoved(old, false);
    Queue(2, target, 0);
  } else if (now.block) {
    // The block is not listed but may be waiting to be. If removing hints for the old handle
    // shortened the queue, one is added for the new handle.
    const int before = m_queue.GetCount();
    const MPOBJECTID block{old.track, old.block, nullptr};
    m_queue.RemoveMatching(2, &block);
    if (m_queue.GetCount() != before) Queue(2, now, 0);
  }
  if (CPlugPropPage* frame = Frame())
    frame->UpdateBlockItem("", old.track, old.block, target.track, target.block);
  RemoveLinksTo(old.track, old.block, true);
}

// Reads a block and adds it with its events, replacing an entry it already has. FALSE leaves the
// list without a new entry.
BOOL CListWnd::AddBlockFromSong(const MPOBJECTID& ids) {
  _MPBLOCKINFO b{};
  if (!m_doc->GetBlock(ids.track, ids.block, &b, kRecordFields)) return FALSE;
  // In linked mode the list mirrors the song's selection, so an unselected block is not added.
  if (m_link && !(b.flags & kSelectedFlag)) {
    FreeBlock(b);
    return FALSE;
  }
  RemoveBlock(ids.track, ids.block, false);
  ListTrack* track = nullptr;
  for (auto& t : m_tracks)
    if (t->track == ids.track) track = t.get();
  if (!track) {
    _MPTRACKINFO t{};
    if (!m_doc->GetTrack(ids.track, &t, kRecordFields)) {
      FreeBlock(b);
      return FALSE;
    }
    m_tracks.push_back(std::make_unique<ListTrack>(ListTrack{ids.track, t}));
    track = m_tracks.back().get();
  }
  const CString name = ids.track == m_conductor ? CString("Master Track") : WideText(b.name);
  AddBlockRows(track, ids.block, b);
  MarkAllDirty();
  if (CPlugPropPage* frame = Frame()) frame->ReplaceBlockItem(name, ids.track, ids.block);
  if (ids.track == m_doc->m_posCurTrack && ids.block == m_doc->m_posCurBlock) EnableChannelBox(track->record);
  return TRUE;
}

void CListWnd::RefreshBlock(const MPOBJECTID& ids) {
  ListBlock* entry = FindBlock(ids.track, ids.block);
  if (!entry) return;
  _MPBLOCKINFO b{};
  if (!m_doc->GetBlock(ids.track, ids.block, &b, kRecordFields)) return;
  // Both names are copied into strings before the old record is freed. Rows are not touched here:
  // a changed start goes to OnBlockMoved instead, as it shifts them.
  const CString was = WideText(entry->record.name), name = WideText(b.name);
  FreeBlock(entry->record);
  entry->record = b;
  if (name != was && ids.track != m_conductor) RenameBlockEntries(ids, ids, name);
}

// ---- events

void CListWnd::ForgetSelectedItem(POSITION event) {
  // Removes the event's item and clears the edit pointer if it pointed there, so no editing method
  // works on a destroyed item.
  m_selected.erase(std::remove_if(m_selected.begin(), m_selected.end(),
                                  [&](const std::unique_ptr<CRowItem>& item) {
                                    if (item->m_event != event) return false;
                                    if (m_editItem == item.get()) m_editItem = nullptr;
                                    return true;
                                  }),
                   m_selected.end());
}

// Files an item by time, replacing an earlier one of the same event. The selection then has one
// item for an event, and its first and last items bound the range for a Shift press.
void CListWnd::PutSelectedItem(std::unique_ptr<CRowItem> item) {
  if (!item) return;
  ForgetSelectedItem(item->m_event);
  auto at = std::upper_bound(m_selected.begin(), m_selected.end(), item->m_record.time,
                             [](int64_t t, const std::unique_ptr<CRowItem>& other) { return t < other->m_record.time; });
  m_selected.insert(at, std::move(item));
}

bool CListWnd::IsCurrentBlockEntry(const ListBlock& entry) const {
  return m_doc && entry.block == m_doc->m_posCurBlock && entry.track->track == m_doc->m_posCurTrack;
}

GapVector<ListRow>::iterator CListWnd::FindRow(const ListBlock* entry, POSITION event, int64_t time,
                                                 bool anywhere) {
  // With a known time a binary search leads to the rows of that tick. If that fails or the time is
  // negative, the whole list is searched when the caller allows it. The iterator is good until
  // rows change.
  if (time >= 0) {
    auto at = std::lower_bound(m_rows.begin(), m_rows.end(), time,
                               [](const ListRow& r, int64_t t) { return r.time < t; });
    for (; at != m_rows.end() && at->time == time; ++at)
      if (at->block == entry && at->event == event) return at;
  }
  if (!anywhere) return m_rows.end();
  return std::find_if(m_rows.begin(), m_rows.end(), [&](const ListRow& r) { return r.block == entry && r.event == event; });
}

// Removes an event's rows, items and bank entries wherever it is shown. It is safe to call for an
// event without rows, and drops its waiting hints all the same.
void CListWnd::RemoveEvent(const MPOBJECTID& ids) {
  bool removed = false;
  // A changed event that kept its time has its row there; a deleted or moved one is looked for.
  int64_t time = -1;
  if (m_doc) {
    CDocAccess read(m_doc);
    tagMPEVENT e{};
    if (read.IsOpen() && m_doc->GetEventEx(ids.track, ids.block, ids.event, &e, 0)) time = e.time;
    CEventTransform::ClearEventRecord(e);
  }
  for (auto& entry : m_blocks) {
    if (!ShowsBlock(*entry, ids.track, ids.block)) continue;
    ListBlock* shown = entry.get();
    auto dropBank = [&](std::vector<ListRow>& list) {
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const ListRow& r) { return r.block == shown && r.event == ids.event; }),
                 list.end());
    };
    dropBank(m_bankMsb);
    dropBank(m_bankLsb);
    dropBank(m_programs);
    // The record gives block time, so each showing block adds its own start; a link block's start
    // differs from the original's.
    auto row = FindRow(shown, ids.event, time < 0 ? -1 : time + shown->record.start, true);
    if (row == m_rows.end()) continue;
    if (IsCurrentBlockEntry(*shown)) ForgetSelectedItem(ids.event);
    m_rows.erase(row);
    // The rows below have moved up, so the cached search row no longer fits.
    m_topCache = -1;
    removed = true;
  }
  m_queue.RemoveMatching(3, &ids);
  if (!removed) return;
  MarkAllDirty();
  CloseEditor();
  ClampCursor();
}

void CListWnd::OnEventReplaced(const MPOBJECTID& old, const MPOBJECTID& now) {
  // The old row goes at once, while the changed event waits in the queue. Until the refresh the
  // list is short of this row, which is why handlers collect handles before they write.
  RemoveEvent(old);
  Queue(3, now.event ? now : old, 0);
}

// Reads an event again and files it in each block that shows it. TRUE when at least one block took
// it.
BOOL CListWnd::AddEvent(const MPOBJECTID& ids) {
  tagMPEVENT e{};
  if (!m_doc->GetEventEx(ids.track, ids.block, ids.event, &e, 0)) return FALSE;
  bool filed = false;
  for (auto& entry : m_blocks) {
    if (!ShowsBlock(*entry, ids.track, ids.block)) continue;
    ListBlock* shown = entry.get();
    // A row the event has was filed from the song as it is now: at its time.
    auto row = FindRow(shown, ids.event, e.time + shown->record.start, false);
    // Removes a row and bank entries the event may still have, since several hints for one event
    // would file it twice.
    if (row != m_rows.end()) m_rows.erase(row);
    for (auto* list : {&m_bankMsb, &m_bankLsb, &m_programs})
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [&](const ListRow& r) { return r.block == shown && r.event == ids.event; }),
                  list->end());
    // After the old row is gone, a record that is now empty or a note-off gets no new one.
    if (e.kind & (MPEVENT_EMPTY | MPEVENT_NOTEOFF)) continue;
    // A plain copy that shares the data pointer with the record read; only the latter is freed, at
    // the end.
    tagMPEVENT absolute = e;
    absolute.time += shown->record.start;
    // Without a hint the row is put in its exact place, also among events of the same tick.
    InsertRow(shown, ids.event, absolute, nullptr);
    filed = true;
  }
  if (filed) {
    MarkAllDirty();
    if (ids.track == m_doc->m_posCurTrack && ids.block == m_doc->m_posCurBlock) {
      if (ListBlock* current = CurrentBlockEntry()) {
        if (e.flags & kSelectedFlag) {
          tagMPEVENT absolute = e;
          absolute.time += current->record.start;
          PutSelectedItem(MakeRowItemFor(m_doc, absolute, ids.event));
        }
        // The cursor follows an event added to or changed in the current block, and the page
        // follows the cursor. An event hidden by the filter leaves no cursor.
        m_cursorRow = RowOfEvent(ids.track, ids.block, ids.event);
        if (m_cursorRow >= 0 && (m_cursorRow < m_topRow || m_cursorRow >= m_topRow + Page())) m_topRow = m_cursorRow;
      }
    }
  }
  CEventTransform::ClearEventRecord(e);
  return filed;
}

// ---- selection

void CListWnd::OnSelectNotify(const tagMPNOTIFY& record) {
  // The top bit of the code says whether the events were selected or deselected.
  const bool select = (record.code & 0x80000000u) != 0;
  const DWORD op = record.value;
  if (record.level == 1) {
    // The meaning of the operation depends on the level: what concerns tracks or blocks leads to a
    // reload, what concerns events goes to the event or range handler.
    if (op == 1 || op == 3) QueueReload();
  } else if (record.level == 2) {
    if (op == 1) OnEventSelection(record.first, select);
    else if (op == 3) OnRangeSelection(record, select);
    else if (op == 0 || op == 2) QueueReload();
  } else if (record.level == 3) {
    if (op == 0) OnEventSelection(record.first, select);
    else if (op == 2) OnRangeSelection(record, select);
  }
  if (m_pending) PostRefresh();
}

bool CListWnd::NamesCurrentBlock(const MPOBJECTID& ids) const {
  if (!m_doc) return false;
  // A null track or block in the ids stands for the current one.
  return (!ids.track || ids.track == m_doc->m_posCurTrack) && (!ids.block || ids.block == m_doc->m_posCurBlock);
}

void CListWnd::OnEventSelection(const MPOBJECTID& ids, bool select) {
  if (!NamesCurrentBlock(ids)) return;
  if (ids.event) {
    // Deselecting needs nothing from the song and is done at once. Selecting needs the event's
    // record, so it waits for the refresh.
    if (!select) {
      if (FindSelectedItem(ids.event)) {
        ForgetSelectedItem(ids.event);
        MarkAllDirty();
      }
    } else {
      QueueSelection(3, ids, -1, -1);
    }
  } else {
    // Without an event the whole selection is meant: the items are dropped, and after a selection
    // they are all read again.
    m_selected.clear();
    m_editItem = nullptr;
    MarkAllDirty();
    if (select) {
      FlushDirtyRect();
      QueueSelection(3, ids, -1, -1);
    }
  }
  m_pending = TRUE;
}

void CListWnd::OnRangeSelection(const tagMPNOTIFY& record, bool select) {
  if (!m_doc || record.first.track != m_doc->m_posCurTrack || record.first.block != m_doc->m_posCurBlock) return;
  // The range: the record's time to the end its two reserved words hold.
  int64_t start = record.time;
  // The end comes as two 32-bit words, low one first.
  int64_t end = static_cast<int64_t>(static_cast<uint64_t>(record.reserved[0]) |
                                     (static_cast<uint64_t>(record.reserved[1]) << 32));
  // Times in another format are converted to ticks before they are compared. If that fails, the
  // notification is ignored.
  if (record.format != MPTIME_TICKS &&
      (!m_doc->ConvertTime(start, record.format, 0, &start, MPTIME_TICKS, 0) ||
       !m_doc->ConvertTime(end, record.format, 0, &end, MPTIME_TICKS, 0)))
    return;
  if (select) {
    QueueSelection(3, MPOBJECTID{record.first.track, record.first.block, nullptr}, start, end);
  } else {
    const size_t before = m_selected.size();
    m_selected.erase(std::remove_if(m_selected.begin(), m_selected.end(),
                                    [&](const std::unique_ptr<CRowItem>& item) {
                                      const int64_t t = item->m_record.time;
                                      // Both ends belong to the range.
                                      if (t < start || t > end) return false;
                                      if (m_editItem == item.get()) m_editItem = nullptr;
                                      return true;
                                    }),
                     m_selected.end());
    if (m_selected.size() != before) MarkAllDirty();
  }
  m_pending = TRUE;
}

// Carries out a queued selection in one of three forms: a single event, a range of time, or
// neither, which reads the whole selection of the block. The current block may have changed since,
// so it is checked again.
BOOL CListWnd::ApplyEventSelection(const CSelectNotifyObj& entry) {
  if (!NamesCurrentBlock(entry.m_ids)) return FALSE;
  ListBlock* current = CurrentBlockEntry();
  if (!current) return FALSE;
  if (entry.m_ids.event) {
    CRowItem* made = nullptr;
    const int row = RowOfEvent(current->track->track, current->block, entry.m_ids.event);
    if (row >= 0) made = MakeRowItem(row);
    // The event has no row, for example because the filter hides it, and gets no item this way.
    if (!made) return FALSE;
    MoveCursorToSelection();
    MarkAllDirty();
    return TRUE;
  }
  if (entry.m_range[0] != -1 || entry.m_range[1] != -1) {
    const int64_t start = RangeWord(entry.m_range), end = RangeWord(entry.m_range + 2);
    bool added = false;
    // The rows are in time order, so the scan ends at the first one past the range.
    for (size_t i = 0; i < m_rows.size() && m_rows[i].time <= end; ++i)
      if (m_rows[i].time >= start && m_rows[i].block == current && MakeRowItem(static_cast<int>(i))) added = true;
    if (added) MarkAllDirty();
    return added;
  }
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  BOOL ok = m_doc->GetFirstEventEx(current->track->track, current->block, &event, &e, &next, kSelectedEvents);
  while (ok && event) {
    tagMPEVENT absolute = e;
    absolute.time += current->record.start;
    // Replaces any item the event already has, so reading the selection twice makes no duplicates.
    PutSelectedItem(MakeRowItemFor(m_doc, absolute, event));
    if (!next) break;
    ok = m_doc->GetNextEventEx(current->track->track, current->block, &event, &e, &next, kSelectedEvents);
  }
  CEventTransform::ClearEventRecord(e);
  MarkAllDirty();
  return TRUE;
}

void CListWnd::ToggleLink() {
  // Switching the link on loads the song's selected blocks. Switching it off leaves the listed
  // blocks as they are.
  m_link = !m_link;
  ReloadLinkedBlocks();
}

BOOL CListWnd::ReloadLinkedBlocks() {
  if (!m_link || !m_doc) return FALSE;
  std::vector<std::pair<POSITION, POSITION>> blocks;
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return FALSE;
    POSITION track = nullptr, next = nullptr;
    _MPTRACKINFO t{};
    if (m_doc->GetFirstTrack(&track, &t, &next, MPFILTER_ALLTYPES) && track) {
      FreeTrack(t);
      m_conductor = track;
      // The conductor's block is kept if it was listed before, though the block selection need not
      // contain it.
      if (std::any_of(m_tracks.begin(), m_tracks.end(), [&](const auto& e) { return e->track == track; })) {
        POSITION block = nullptr, nextBlock = nullptr;
        _MPBLOCKINFO b{};
        if (m_doc->GetFirstBlock(track, &block, &b, &nextBlock, MPFILTER_ALLTYPES) && block) blocks.emplace_back(track, block);
        FreeBlock(b);
      }
    }
    for (POSITION p = m_doc->RebuildBlockSelection(); p;) {
      POSITION t2 = nullptr, b2 = nullptr;
      m_doc->GetNextSelBlock(p, &t2, &b2);
      blocks.emplace_back(t2, b2);
    }
  }
  const int count = BuildRows(blocks);
  // The combo has to list the new entries, because the old ones belong to blocks that no longer
  // exist here.
  if (m_view) m_view->FillBlockCombo(count);
  return TRUE;
}

// Handles the posted refresh: takes the waiting hints in order, reads from the song what they
// name, and repaints once at the end.
LRESULT CListWnd::ProcessQueue(WPARAM, LPARAM) {
  if (!m_doc) return 0;
  m_doc->Lock();
  BOOL repaint = m_posted;
  // Cleared before the queue is worked through, so that a hint arriving meanwhile posts a message
  // of its own instead of being left behind.
  m_posted = FALSE;
  m_doc->Unlock();
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return 0;
  BOOL reread = FALSE;
  MPOBJECTID selectAfter{nullptr, nullptr, nullptr};
  while (!m_queue.IsEmpty()) {
    std::unique_ptr<CNotifyObj> hint(static_cast<CNotifyObj*>(m_queue.RemoveHead()));
    if (!hint) continue;
    // Selection hints share the level numbers with the others, so the class decides which way an
    // entry goes.
    const auto* selection = dynamic_cast<const CSelectNotifyObj*>(hint.get());
    const MPOBJECTID& ids = hint->m_ids;
    switch (hint->m_kind) {
      case 0:
        if (m_doc) m_doc->RebuildPortMap();
        repaint = TRUE;
        MarkAllDirty();
        break;
      case 1:
        if (selection) repaint |= ReloadLinkedBlocks();
        else if (hint->m_value == 1) reread |= RefreshTrack(ids);
        else reread |= AddConductorTrack(ids);
        break;
      case 2:
        if (selection) repaint |= ReloadLinkedBlocks();
        else if (hint->m_value == 1) RefreshBlock(ids);
        else reread |= AddBlockFromSong(ids);
        break;
      case 3:
        if (selection) ApplyEventSelection(*selection);
        else if (hint->m_value == 1) selectAfter = ids;
        else AddEvent(ids);
        break;
      default: break;
    }
  }
  m_queue.RemoveAll();
  if (repaint) FlushDirtyRect();
  if (m_comboRefresh) {
    // Cleared first; the combo's present entry is then selected again, which passes on its new
    // handles.
    m_comboRefresh = FALSE;
    if (CPlugPropPage* frame = Frame(); frame && frame->m_blockCombo.GetSafeHwnd())
      frame->SetBlockSel(frame->m_blockCombo.GetCurSel());
  }
  // Blocks or tracks were read anew, so the items are rebuilt to match, and the cursor goes to the
  // first of them.
  if (reread) ReloadSelection();
  // The host opens no edit inside a read bracket.
  read.End();
  if (selectAfter.event) {
    CDocEdit edit(m_doc, "");
    if (edit.IsOpen()) m_doc->MarkEvent(selectAfter.track, selectAfter.block, &selectAfter.event);
  }
  return 0;
}

// ---------------------------------------------------------------- position and monitor

int CListWnd::FollowPosition(int64_t time) {
  // Not under the user's hands: a dialog editing a row, a value being typed or dragged.
  if (m_modalEdit || m_scrollOff || RowCount() == 0) return m_topRow;
  if (m_valueBox && m_valueBox->GetSafeHwnd() && (m_valueBox->HasText() || m_valueBox->IsDragging())) return m_topRow;
  CloseEditor();
  // While the song runs, the search starts from the row found last, so it mostly looks at a few
  // rows.
  int start = m_topCache >= 0 ? m_topCache : m_topRow;
  const int row = FindRowAtTime(time, &start);
  if (row < m_topRow || row >= m_topRow + Page()) {
    // A row off the page becomes the top row with a full repaint. On the page, just the old and
    // new cursor rows are drawn again.
    m_topRow = row;
    m_cursorRow = row;
    if (m_running) m_topCache = row;
    if (GetSafeHwnd()) Invalidate(FALSE);
  } else if (row != m_cursorRow) {
    RepaintRow(m_cursorRow);
    RepaintRow(row);
    m_cursorRow = row;
  }
  return m_topRow;
}

// Finds the first row at exactly this time, else the last one before it. With rows at 0, 480, 480
// and 960, time 480 gives row 1, time 500 gives row 2, and a time before the first row gives row
// 0.
int CListWnd::FindRowAtTime(int64_t time, int* start) const {
  const int count = RowCount();
  if (count == 0) return 0;
  // The starting row is only a hint: the search goes back and then forward from it, so a stale one
  // costs time but not correctness.
  int at = *start < 0 ? count - 1 : std::min(*start, count - 1);
  while (at > 0 && m_rows[static_cast<size_t>(at)].time >= time) --at;
  while (at < count && m_rows[static_cast<size_t>(at)].time < time) ++at;
  *start = std::min(at, count - 1);
  if (at < count && m_rows[static_cast<size_t>(at)].time == time) return at;
  return std::max(0, at - 1);
}

void CListWnd::MonitorRow(int index) {
  if (!m_monitor || !m_doc) return;
  const ListRow* row = RowAt(index);
  // Rows of other blocks stay silent.
  if (!row || !IsCurrentBlockRow(*row)) return;
  CDocAccess read(m_doc);
  tagMPEVENT e{};
  if (!read.IsOpen() || !m_doc->GetEventEx(row->block->track->track, row->block->block, row->event, &e, 0)) return;
  read.End();
  // Every kind goes to the host, which sends what it can; the row's data live until after.
  e.track = row->block->track->track;
  // The previous note is ended before the next one starts, as only one monitored note is
  // remembered.
  StopMonitor();
  PlayEvent(e);
  CEventTransform::ClearEventRecord(e);
}

void CListWnd::MonitorEditedItem() {
  if (!m_monitor || !m_editItem) return;
  // The item's record as the edit left it; its data stay the item's.
  tagMPEVENT e{};
  m_editItem->GetRecord(&e);
  if (const ListRow* row = RowAt(m_editRow)) e.track = row->block->track->track;
  StopMonitor();
  PlayEvent(e);
}

void CListWnd::PlayEvent(const tagMPEVENT& record) {
  if (!m_doc) return;
  // A record that names no track is played on the document's current one.
  const POSITION trackHandle = record.track ? record.track : m_doc->m_posCurTrack;
  const auto track = std::find_if(m_tracks.begin(), m_tracks.end(), [&](const auto& t) { return t->track == trackHandle; });
  auto send = [&](tagMPEVENT& e) {
    // The track gives the port, and its fixed channel, if any, replaces the event's own.
    if (track != m_tracks.end()) {
      e.port = (*track)->record.port;
      if ((*track)->record.channel != static_cast<DWORD>(-1)) e.channel = (*track)->record.channel;
    }
    m_doc->CallHostObject(&e, 1);
  };
  tagMPEVENT e = record;
  e.attach = nullptr;
  if (HoldsTrailingNote(record)) {
    // The note's trailing bytes go out first, as an exclusive message of their own.
    tagMPEVENT sysex = e;
    sysex.kind = MPEVENT_SYSEX;
    // The first 8 bytes hold the packed note; the exclusive message is the rest.
    sysex.length = record.length - 8;
    sysex.data = record.data + 8;
    send(sysex);
    DWORD gate = 0;
    memcpy(&gate, record.data + 4, 4);
    e.kind = MPEVENT_NOTE;
    const BYTE note = record.data[1], velocity = record.data[2], off = record.data[3];
    e.duration = gate;
    // Cleared before the bytes are set, because they share the same memory; the other way round
    // the key and velocity would be wiped. The values were read from the original record above.
    e.data = nullptr;
    e.bytes[0] = note;
    e.bytes[1] = velocity;
    e.bytes[2] = off;
    e.bytes[3] = 0;
  }
  send(e);
  if (e.kind != MPEVENT_NOTE) return;
  // A note holds no data: its bytes share the data pointer's place and are kept.
  m_monitored = e;
  // The note sounds as long as its gate lasts at the song's tempo.
  int64_t real = 0;
  // Half a second serves when the length cannot be converted.
  UINT gate = 500;
  if (m_doc->ConvertTime(e.duration, MPTIME_TICKS, 0, &real, MPTIME_REALTIME, 0) && real >= 0)
    gate = static_cast<UINT>(std::min<int64_t>(std::max<int64_t>(real / 10000, 1), 0x7FFFFFFF));
  if (GetSafeHwnd()) m_monitorTimer = SetTimer(kMonitorTimer, gate, nullptr);
}

// Ends the sounding note, if there is one. It is called before each new one, by the timer and when
// the window closes.
void CListWnd::StopMonitor() {
  if (m_monitorTimer && GetSafeHwnd()) KillTimer(m_monitorTimer);
  m_monitorTimer = 0;
  if (m_monitored.kind == MPEVENT_NOTE && m_doc) {
    tagMPEVENT off = m_monitored;
    off.kind = MPEVENT_NOTEOFF;
    // A note-off has its velocity in byte 1, while the note kept its off velocity in byte 2.
    off.bytes[1] = off.bytes[2];
    m_doc->CallHostObject(&off, 1);
  }
  m_monitored = tagMPEVENT{};
  // Marked empty, so a second call sends no further note-off.
  m_monitored.kind = MPEVENT_EMPTY;
}

void CListWnd::OnTimer(UINT_PTR id) {
  if (id == kMonitorTimer && m_monitorTimer) {
    StopMonitor();
    return;
  }
  if (id == kMeasureTimer && m_measureTimer) {
    int now = 0;
    // Polled by the timer: the end is noticed up to one interval late, so the song may run
    // slightly past the bar line.
    if (m_doc && m_doc->GetCurrentTime(&now) && now >= m_measureEnd) {
      KillTimer(m_measureTimer);
      m_measureTimer = 0;
      DWORD transport = 0;
      m_doc->GetSongValueDD7(&transport);
      // Only the run bit is cleared; the rest of the value goes back as it was read.
      m_doc->SetSongValueDD7(transport & ~1u);
      // A locate while the song still runs would run it on from there: until the song has
      // stopped, going back to the row waits for the run state to say so.
      DWORD after = 0;
      if (m_doc->GetSongValueDD7(&after) && !(after & 1)) m_doc->SetCurrentTime(static_cast<int>(m_measureStart));
      else m_measureReturn = true;
    }
    return;
  }
  CDragRollWnd::OnTimer(id);
}

// Plays the measure that holds the cursor's row and then returns to that row. It does nothing
// while the song runs already.
void CListWnd::PlayMeasure() {
  const ListRow* row = RowAt(m_cursorRow);
  DWORD transport = 0;
  if (!row || !m_doc || !m_doc->GetSongValueDD7(&transport) || (transport & 1)) return;
  m_measureRow = m_cursorRow;
  m_measureTop = m_topRow;
  // The place to return to is the row's own time, not the start of its measure.
  m_measureStart = row->time;
  int measure = 0, beat = 0;
  UINT tick = 0;
  int64_t start = 0, end = 0;
  // Beats count from 1. For a row in measure 5, playback runs from beat 1 of measure 5 to beat 1
  // of measure 6.
  if (!m_doc->TicksToPosition(row->time, &measure, &beat, &tick, MPTIME_TICKS, 0) ||
      !m_doc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0) ||
      !m_doc->PositionToTicks(measure + 1, 1, 0, &end, MPTIME_TICKS, 0))
    return;
  m_measureEnd = end;
  m_doc->SetCurrentTime(static_cast<int>(start));
  // The timer starts only if the song did; it checks the position every 50 milliseconds.
  if (m_doc->SetSongValueDD7(transport | 1)) m_measureTimer = SetTimer(kMeasureTimer, 50, nullptr);
}

void CListWnd::NextMeasure() {
  const ListRow* row = RowAt(m_cursorRow);
  if (!row || !m_doc) return;
  CDocAccess read(m_doc);
  int measure = 0, beat = 0;
  UINT tick = 0;
  int64_t next = 0;
  if (m_doc->TicksToPosition(row->time, &measure, &beat, &tick, MPTIME_TICKS, 0) &&
      m_doc->PositionToTicks(measure + 1, 1, 0, &next, MPTIME_TICKS, 0))
    m_doc->SetCurrentTime(static_cast<int>(next));
}

void CListWnd::SetLocation() {
  // Song time goes to the document as it is, since rows already include their block's start.
  if (const ListRow* row = RowAt(m_cursorRow); row && m_doc) m_doc->SetCurrentTime(static_cast<int>(row->time));
}
