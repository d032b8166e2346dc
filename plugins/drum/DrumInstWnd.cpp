/*
 * Keeps the order, names and colours of the drum keys and paints them as a column of rows.
 * BuildRows and MoveRow change the row list and end with RebuildRowMap, which keeps the
 * note-to-row table in step. Song edits reach TakeNotification, which alters m_cache at once or
 * queues a notice and posts a message; DrainNotices then applies the queue and re-reads the kit if
 * m_reread is set. RereadKit finds the kit in the cached program events, and SetKit names the rows
 * from it. Layout and colour edits change m_store first, then the file through SaveChange.
 */
#include "plugins/drum/DrumInstWnd.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <unordered_map>

#include "framework/doc/EntryDatabase.h"
#include "framework/ui/EditorBars.h"
#include "framework/view/ScrlPlugPropPage.h"
#include "interfaces/Database.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Resource.h"
#include "plugins/drum/DrumColorDlg.h"
#include "plugins/drum/DrumIds.h"
#include "plugins/drum/DrumRollWnd.h"
#include "framework/ui/VoiceListDlg.h"
#include "framework/view/EventTransform.h"
#include "framework/view/PaneTracker.h"
#include "framework/view/ScrlPlugView.h"

using namespace zep::drum;

namespace {
constexpr int kPaneWidth = 127;
constexpr COLORREF kRowFace = RGB(232, 232, 240), kRowLine = RGB(176, 176, 184);
// A block of this type repeats another block; BeginEntry records which one, so edits to the source
// reach the repeating entry too.
constexpr DWORD kBlockLink = 4;
// Several of these masks hold more than one bit and are tested with a plain &, so any one of the
// bits is enough. kTrackGone contains the kDelete bit, so a track record carrying 0x40000 alone
// counts as gone.
constexpr DWORD kTrackGone = 0x240000, kDataChange = 0x10000, kRenamed = 0x30, kDelete = 0x40000;
constexpr DWORD kEventReplaced = 0x290000, kEventChanged = 0x120000, kBlockMoved = 0x280010;

// Level 1 compares the track only, 2 adds the block and 3 the event; ids below the level are
// ignored.
bool SameIds(const MPOBJECTID& a, const MPOBJECTID& b, int level) {
  return a.track == b.track && (level < 2 || a.block == b.block) && (level < 3 || a.event == b.event);
}
}  // namespace

BEGIN_MESSAGE_MAP(CDrumInstWnd, CRollWnd)
  ON_WM_CREATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(WM_DRUM_DRAIN, &CDrumInstWnd::OnDrain)
END_MESSAGE_MAP()

CDrumInstWnd::CDrumInstWnd(CPlugSysDoc* doc) : m_doc(doc), m_store(DefaultInstSetting()) {
  m_background = kRowFace;
  // m_rowOfNote has no initializer and is first filled here, so the map answers from the default
  // layout before OnCreate reads the stored one.
  BuildRows(m_store.layouts.front());
}

CDrumInstWnd::~CDrumInstWnd() {
  // The pointer got from GetEntryDatabase is released here, and the cache it came through after
  // it.
  if (m_database) m_database->Release();
  ReleaseEntryDatabase(&m_databaseCache);
}

// ---------------------------------------------------------------- the map

int CDrumInstWnd::RowHeight() const { return std::max(1, m_grid ? m_grid->GetRowHeight() : 23); }

// Notes outside 0 to 127, and notes that no row shows, give row 0; a caller cannot tell them from
// the note of the first row.
int CDrumInstWnd::RowOfNote(int note) const { return note >= 0 && note < 128 ? m_rowOfNote[note] : 0; }

int CDrumInstWnd::NoteOfRow(int row) const {
  // With no rows the upper bound of the clamp would be -1, below its lower bound.
  if (m_rows.empty()) return 0;
  return m_rows[static_cast<size_t>(std::clamp(row, 0, RowCount() - 1))].note;
}

COLORREF CDrumInstWnd::ColourOfNote(int note) const {
  // The map covers notes placed in rows; a note without an entry takes the default colour.
  const auto at = m_colourOfNote.find(note);
  return at == m_colourOfNote.end() ? kDefaultNoteColour : at->second;
}

void CDrumInstWnd::RebuildRowMap() {
  std::fill(std::begin(m_rowOfNote), std::end(m_rowOfNote), 0);
  // The mask keeps the index inside the 128 entries. If two rows show the same note, the lower one
  // on screen wins. Rows 36, 38, 40 give m_rowOfNote[38] = 1.
  for (size_t r = 0; r < m_rows.size(); ++r) m_rowOfNote[m_rows[r].note & 0x7F] = static_cast<int>(r);
}

void CDrumInstWnd::BuildRows(const std::vector<BYTE>& layout) {
  // The old rows are set aside so that a note keeps its name and image in the new order without
  // another kit lookup.
  std::vector<DrumRow> old = std::move(m_rows);
  m_rows.clear();
  m_colourOfNote.clear();
  const std::vector<COLORREF>* table = m_store.colours.empty() ? nullptr : &m_store.colours.front();
  for (BYTE note : layout) {
    DrumRow row{note, CString(), -1};
    const auto same = std::find_if(old.begin(), old.end(), [&](const DrumRow& o) { return o.note == note; });
    if (same != old.end()) {
      row.name = same->name;
      row.image = same->image;
      // Each old row is used once, so a note listed twice in the layout finds a second old row or
      // starts without a name.
      old.erase(same);
    }
    m_rows.push_back(row);
    // A note beyond the end of the table gets no entry, and ColourOfNote then answers with the
    // default.
    if (table && note < table->size()) m_colourOfNote[note] = (*table)[note];
  }
  RebuildRowMap();
}

// Rows A B C D E with from 1, to 3: the target is D, B is taken out, and the insert before D gives
// A C B D E. With from 3, to 1 the insert before B gives A D B C E.
void CDrumInstWnd::MoveRow(int from, int to) {
  if (from < 0 || from >= RowCount() || to == from) return;
  const int target = std::clamp(to, 0, RowCount() - 1);
  if (target == from) return;
  // The target is remembered by its note because the erase below shifts the index of each row
  // after from.
  const int targetNote = m_rows[static_cast<size_t>(target)].note;
  DrumRow moved = m_rows[static_cast<size_t>(from)];
  m_rows.erase(m_rows.begin() + from);
  const auto before = std::find_if(m_rows.begin(), m_rows.end(), [&](const DrumRow& r) { return r.note == targetNote; });
  m_rows.insert(before, moved);
  // The rows from the lower of the two places on have new indices, so the note table has to follow
  // before anything is painted.
  RebuildRowMap();
  if (CWnd* view = GetParent()) view->Invalidate(TRUE);
}

// ---------------------------------------------------------------- layouts and colours

BOOL CDrumInstWnd::SaveChange(int layout, const std::vector<BYTE>* order, BOOL colours) {
  // The path is normally set in OnCreate; a save made before the window exists finds it here.
  if (m_path.IsEmpty()) m_path = InstSettingPath();
  const std::vector<COLORREF>* table = colours && !m_store.colours.empty() ? &m_store.colours.front() : nullptr;
  // Layout -1 with an empty list stands for no change of order, and a null table for no change of
  // colours. Callers alter m_store beforehand, so after a failure the change still holds in
  // memory.
  if (UpdateInstSetting(m_path, order ? layout : -1, order ? *order : std::vector<BYTE>(), table)) return TRUE;
  CString text, caption;
  text.Format("The drum map could not be written to %s; the file keeps what it held.", static_cast<LPCSTR>(m_path));
  caption.LoadString(IDS_DRUM_NAME);
  ::MessageBox(GetSafeHwnd(), text, caption, MB_OK | MB_ICONEXCLAMATION);
  return FALSE;
}

void CDrumInstWnd::ShowLayout(int n) {
  if (n < 0 || n >= static_cast<int>(m_store.layouts.size())) return;
  // Names and images travel with their notes, so showing another layout needs no new kit search.
  BuildRows(m_store.layouts[static_cast<size_t>(n)]);
  m_currentLayout = n;
  if (CWnd* view = GetParent()) view->Invalidate(TRUE);
}

BOOL CDrumInstWnd::AssignLayout(int n) {
  if (n < 0 || n >= kLayoutCount) return FALSE;
  // The store is filled up with default layouts until index n exists: with one layout held and n =
  // 3, three are appended and the last is then overwritten. Only layout n is passed on for saving,
  // and m_currentLayout stays as it is.
  std::vector<BYTE> order;
  for (const DrumRow& r : m_rows) order.push_back(static_cast<BYTE>(r.note));
  while (static_cast<int>(m_store.layouts.size()) <= n) m_store.layouts.push_back(DefaultLayout());
  m_store.layouts[static_cast<size_t>(n)] = order;
  return SaveChange(n, &order, FALSE);
}

BOOL CDrumInstWnd::ResetLayout(int n) {
  if (n < 0 || n >= kLayoutCount) return FALSE;
  while (static_cast<int>(m_store.layouts.size()) <= n) m_store.layouts.push_back(DefaultLayout());
  m_store.layouts[static_cast<size_t>(n)] = DefaultLayout();
  // The rows on screen change only when the layout being reset is the one shown.
  if (n == m_currentLayout) {
    BuildRows(m_store.layouts[static_cast<size_t>(n)]);
    if (CWnd* view = GetParent()) view->Invalidate(TRUE);
  }
  const std::vector<BYTE> order = DefaultLayout();
  return SaveChange(n, &order, FALSE);
}

BOOL CDrumInstWnd::ApplyRowColours(const std::vector<COLORREF>& rowColours) {
  // Index r means the same row in both lists; entries beyond the shorter one are ignored.
  for (size_t r = 0; r < m_rows.size() && r < rowColours.size(); ++r) m_colourOfNote[m_rows[r].note] = rowColours[r];
  if (m_store.colours.empty()) m_store.colours.push_back(DefaultColourTable());
  // The store is brought up to date before SaveChange, which writes the first colour table from
  // there. The table is indexed by note number, not by row.
  for (const auto& [note, colour] : m_colourOfNote) m_store.colours.front()[static_cast<size_t>(note)] = colour;
  if (CWnd* view = GetParent()) view->Invalidate(TRUE);
  SendColours();
  return SaveChange(-1, nullptr, TRUE);
}

BOOL CDrumInstWnd::EditColours() {
  CInstrumentColorDlg dlg(GetParentFrame());
  // Names and colours go in by row order, which ApplyRowColours relies on when it reads the
  // colours back by index.
  for (const DrumRow& r : m_rows) {
    dlg.m_names.push_back(r.name);
    dlg.m_colours.push_back(ColourOfNote(r.note));
  }
  if (dlg.DoModal() != IDOK) return FALSE;
  // The result of the save is not passed on, since SaveChange has already told the user of a
  // failure.
  ApplyRowColours(dlg.m_colours);
  return TRUE;
}

std::vector<COLORREF> CDrumInstWnd::NoteColourTable() const {
  std::vector<COLORREF> table(128, RGB(255, 255, 255));
  for (const auto& [note, colour] : m_colourOfNote) table[static_cast<size_t>(note)] = colour;
  return table;
}

void CDrumInstWnd::SendColours() {
  // Without a frame of this type, or without a section view in it, nothing is sent.
  auto* page = dynamic_cast<CScrlPlugPropPage*>(GetParentFrame());
  CCtrlChngView* section = page ? page->GetSectionView() : nullptr;
  if (section) section->SendNoteColours(NoteColourTable());
}

// ---------------------------------------------------------------- window

int CDrumInstWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_database = GetEntryDatabase(dynamic_cast<CPlugDoc*>(m_doc), &m_databaseCache);
  m_path = InstSettingPath();
  ReadInstSetting(m_path, &m_store);
  // Replaces the default rows built by the constructor; names stay empty until SetKit runs.
  BuildRows(m_store.layouts.front());
  CreateLocalizedFont(&m_font, 9, this, 500, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  return 0;
}

void CDrumInstWnd::Draw(CDC* pDC, const CRect& clip) {
  const int h = RowHeight();
  // If the font could not be created, the text is drawn in the font the DC already has.
  CFont* oldFont = m_font.GetSafeHandle() ? pDC->SelectObject(&m_font) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  // Starts at the first row that is at least partly visible. With a row height of 23 and an origin
  // of 50 this is row 2, whose top lies at 46 - 50 = -4.
  for (int r = std::max(0, m_originY / h); r < RowCount(); ++r) {
    const int top = r * h - m_originY;
    if (top > clip.bottom) break;
    const DrumRow& row = m_rows[static_cast<size_t>(r)];
    // One pixel is left at the bottom of the row for the separating line drawn last.
    pDC->FillSolidRect(0, top, kPaneWidth, h - 1, kRowFace);
    // Centres a 16 pixel image: a height of 23 puts it 11 - 8 = 3 pixels below the row's top.
    if (row.image >= 0 && m_images.GetSafeHandle()) m_images.Draw(pDC, row.image, CPoint(1, top + h / 2 - 8), ILD_TRANSPARENT);
    CRect text(18, top, kPaneWidth, top + h);
    pDC->DrawText(row.name, &text, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    pDC->FillSolidRect(0, top + h - 1, kPaneWidth, 1, kRowLine);
  }
  // A font still selected into a DC must not be deleted, so m_font is taken out again before the
  // DC goes back to the caller.
  if (oldFont) pDC->SelectObject(oldFont);
}

void CDrumInstWnd::OnLButtonDown(UINT, CPoint point) {
  auto* view = dynamic_cast<CScrlPlugView*>(GetParent());
  if (view) view->ClearPaneRanges();
  const int h = RowHeight();
  const int y = point.y + m_originY;
  // Integer division rounds towards zero, so without the test a y of -5 would count as row 0.
  const int r = y < 0 ? -1 : y / h;
  if (r < 0 || r >= RowCount()) return;
  m_pressRow = r;
  m_moved = false;
  // The distance from the pointer to the row's top. With rows of 23, no scrolling and a press at
  // 50 in row 2 it is 46 - 50 = -4, so a pointer at 80 puts the focus rectangle at 76.
  m_dragOffset = r * h - point.y - m_originY;
  m_auditionNote = NoteOfRow(r);
  Audition(m_auditionNote, TRUE);
  CRect client;
  GetClientRect(&client);
  CPaneTracker tracker(this, client, CPaneTracker::kTop | CPaneTracker::kBottom, &OnRowDragScroll, &OnRowDragMove);
  POINT end{};
  // Track runs the whole drag and calls the two static callbacks meanwhile; they reach the drag
  // state through the pane's members.
  const BOOL released = tracker.Track(point.x, point.y, &end);
  // The key is ended before any of the returns below, so a cancelled drag or a plain click does
  // not leave it sounding.
  Audition(m_auditionNote, FALSE);
  // The rectangle has to go before MoveRow repaints, while its pixels on screen still match
  // m_focus.
  ShowDragFocus(INT_MIN);
  const int from = m_pressRow;
  m_pressRow = -1;
  if (!released || !m_moved) return;
  // The origin is read again here because the drag may have scrolled the view since the press.
  const int at = end.y + m_originY;
  // Released above the top: the first row's place.
  MoveRow(from, at < 0 ? 0 : at / h);
}

// The focus rectangle one row high at `top` (client pixels), the one shown before erased;
// INT_MIN erases it only.
void CDrumInstWnd::ShowDragFocus(int top) {
  CClientDC dc(this);
  // DrawFocusRect inverts pixels, so drawing the same rectangle a second time removes it. m_focus
  // must therefore be exactly what is on screen, or empty.
  if (!m_focus.IsRectEmpty()) dc.DrawFocusRect(&m_focus);
  m_focus.SetRectEmpty();
  if (top == INT_MIN) return;
  m_focus = CRect(0, top, kPaneWidth, top + RowHeight());
  dc.DrawFocusRect(&m_focus);
}

int CDrumInstWnd::OnRowDragMove(CRollWnd* pane, int, int y) {
  auto* inst = static_cast<CDrumInstWnd*>(pane);
  inst->m_moved = true;
  // The offset keeps the row under the pointer at the point where it was grabbed.
  inst->ShowDragFocus(y + inst->m_dragOffset);
  return 0;
}

int CDrumInstWnd::OnRowDragScroll(CRollWnd* pane, BYTE edges) {
  auto* inst = static_cast<CDrumInstWnd*>(pane);
  // The pointer has left the pane: the row is being dragged.
  inst->m_moved = true;
  // A copy, because erasing the rectangle empties m_focus.
  const CRect shown = inst->m_focus;
  // The rectangle is erased before the scroll, which could otherwise carry its inverted pixels
  // along and leave them behind.
  inst->ShowDragFocus(INT_MIN);
  if (auto* view = dynamic_cast<CScrlPlugView*>(inst->GetParent()))
    view->OnScrlBarVScroll((edges & CPaneTracker::kTop) ? SB_LINEUP : SB_LINEDOWN, 0);
  // The uncovered rows are painted now; a later paint would wipe part of the rectangle drawn next,
  // and the following erase would then leave traces.
  inst->UpdateWindow();
  if (!shown.IsRectEmpty()) inst->ShowDragFocus(shown.top);
  return edges;
}

void CDrumInstWnd::OnLButtonDblClk(UINT flags, CPoint point) {
  const int y = point.y + m_originY;
  // A double click below the last row selects nothing; the message still gets its default
  // handling.
  if (y >= 0 && y / RowHeight() < RowCount() && m_drumGrid) m_drumGrid->SelectInstrument(NoteOfRow(y / RowHeight()));
  Default();
}

void CDrumInstWnd::OnContextMenu(CWnd*, CPoint point) {
  CPoint at = point;
  ScreenToClient(&at);
  // A menu opened from the keyboard comes with the point (-1, -1), which usually falls outside the
  // pane; the clamp brings it to the top left edge.
  at.x = std::max<int>(0, at.x);
  at.y = std::max<int>(0, at.y);
  ClientToScreen(&at);
  CMenu menu;
  if (!menu.LoadMenu(IDR_INSTRUMENT_MENU)) return;
  if (CMenu* popup = menu.GetSubMenu(0)) {
    CWnd* frame = GetParentFrame();
    // The frame gets the chance to set the items' states before the popup is shown. It also owns
    // the popup, so the chosen command goes to it.
    if (frame) frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup->GetSafeHmenu()), 0);
    popup->TrackPopupMenu(TPM_LEFTBUTTON, at.x, at.y, frame ? frame : this);
  }
  menu.DestroyMenu();
}

// ---------------------------------------------------------------- kit names

POSITION CDrumInstWnd::CurrentTrack() const { return m_grid ? m_grid->m_track : nullptr; }
POSITION CDrumInstWnd::CurrentBlock() const { return m_grid ? m_grid->m_block : nullptr; }

int CDrumInstWnd::ChannelKey(const _MPTRACKINFO& track) {
  // A channel of -1 means that the events keep their own channels; the toolbar's channel box then
  // decides, and no selection there counts as index 0.
  if (static_cast<int>(track.channel) != -1) return kAnyChannel;
  auto* page = dynamic_cast<CPlugPropPage*>(GetParentFrame());
  return page && page->m_pMainToolBar ? std::max(0, GetComboCurSel(page->m_pMainToolBar)) : 0;
}

int CDrumInstWnd::PlayChannel(const _MPTRACKINFO& track) {
  // ChannelKey is asked only for a channel of -1, so kAnyChannel cannot come out here. Channel 9
  // gives 9; channel -1 with index 2 selected gives 2.
  return static_cast<int>(track.channel) == -1 ? ChannelKey(track) : static_cast<int>(track.channel);
}

GUID CDrumInstWnd::DeviceOf(const _MPTRACKINFO& track) {
  // Stays all zero when the document is not a CPlugDoc.
  GUID device{};
  if (auto* plug = dynamic_cast<CPlugDoc*>(m_doc))
    plug->GetChannelToneGenerator(static_cast<int>(track.port), static_cast<UINT>(PlayChannel(track)), &device);
  return device;
}

CString CDrumInstWnd::NameOf(int note, const GUID& device, HICON* icon) {
  *icon = nullptr;
  // Without a program there is nothing to ask the database for. An icon handed out further down
  // belongs to the caller, who must destroy it.
  if (KitProgram(m_kit) == kNoProgram) return UnknownKitDrumName(note);
  if (!m_database) return CString();
  DatabaseRequest request{};
  request.device = device;
  request.flags = DBREQ_DRUMKEY | DBREQ_ICON;
  // The request carries m_kit itself, so SetKit has to store the new kit before it asks for names.
  request.event = m_kit;
  request.key = static_cast<DWORD>(note);
  const HRESULT hr = m_database->GetName(&request);
  CString name;
  if (SUCCEEDED(hr) && request.name) name = CString(request.name);
  // The text has been copied by now; a null pointer is allowed here.
  CoTaskMemFree(request.name);
  // A key the database does not know keeps the text it gives for it, without a picture.
  if (FAILED(hr) || hr == DB_S_NOTFOUND) {
    if (request.icon) ::DestroyIcon(request.icon);
  } else {
    *icon = request.icon;
  }
  return name;
}

void CDrumInstWnd::SetKit(const tagMPEVENT& kit) {
  m_kit = kit;
  // m_kit outlives the caller's record, so it must not hold on to the data pointer.
  m_kit.data = nullptr;
  m_kit.bytes[0] = kit.bytes[0];
  m_kit.bytes[1] = kit.bytes[1];
  m_kit.bytes[2] = kit.bytes[2];
  GUID device{};
  POSITION track = CurrentTrack();
  if (m_doc && track) {
    CDocAccess read(m_doc);
    _MPTRACKINFO t{};
    // If the document cannot be read, the names are still looked up, with a zero device.
    if (read.IsOpen() && m_doc->GetTrack(track, &t, 0)) device = DeviceOf(t);
  }
  // Kept so that a later track or port notice can tell whether the tone generator really changed.
  m_device = device;
  // The list must be detached before Create can fill the same object again. Old image indices end
  // with it, so the loop below assigns each row a new one.
  m_images.DeleteImageList();
  const BOOL images = m_images.Create(16, 16, ILC_COLOR4 | ILC_MASK, 127, 1);
  for (DrumRow& row : m_rows) {
    HICON icon = nullptr;
    CString name = NameOf(row.note, device, &icon);
    row.image = -1;
    if (icon) {
      // The list keeps its own copy of the picture, so the icon can be destroyed right after.
      if (images) row.image = m_images.Add(icon);
      ::DestroyIcon(icon);
    }
    row.name = name.IsEmpty() ? FallbackDrumName(row.note) : name;
  }
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CDrumInstWnd::SetFollow(BOOL follow) {
  m_follow = follow;
  // Switching off leaves the present names standing, because RereadKit returns at once when not
  // following.
  RereadCurrentKit();
}

void CDrumInstWnd::RereadCurrentKit() { RereadKit(CurrentTrack(), CurrentBlock()); }

void CDrumInstWnd::RereadKit(POSITION track, POSITION block) {
  if (!m_follow || !m_doc || !track) return;
  const auto entry = m_cache.find({block, track});
  // A block that has not been read yet leaves the rows as they are.
  if (entry == m_cache.end()) return;
  tagMPEVENT kit{};
  bool patch = false;
  {
    // Reading ends with this scope, before SetKit opens its own access to the document.
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    _MPTRACKINFO t{};
    if (!m_doc->GetTrack(track, &t, 0)) return;
    const int key = ChannelKey(t);
    m_trackChannel = static_cast<int>(t.channel);
    kit = KitFromItems(entry->second.items, key, &patch);
    if (KitProgram(kit) == kNoProgram) {
      POSITION b = nullptr, next = nullptr;
      _MPBLOCKINFO info{};
      // Blocks are tried from the track's first up to, but not including, the one asked for; the
      // first that yields a program ends the search.
      for (BOOL ok = m_doc->GetFirstBlock(track, &b, &info, &next, MPFILTER_ALLTYPES); ok && b && b != block;
           ok = next ? m_doc->GetNextBlock(track, &b, &info, &next, MPFILTER_ALLTYPES) : FALSE) {
        const auto earlier = m_cache.find({b, track});
        // Blocks without an entry are passed over here; RescanCache is what adds them.
        if (earlier == m_cache.end()) continue;
        kit = KitFromItems(earlier->second.items, key, &patch);
        if (KitProgram(kit) != kNoProgram) break;
      }
    }
  }
  // NameOf hands the record to the database as it stands, so it gets the patch kind even when no
  // patch was found.
  if (!patch) kit.kind = kPatchKind;
  SetKit(kit);
}

void CDrumInstWnd::BeginEntry(POSITION track, POSITION block) {
  ProgramEntry entry;
  _MPBLOCKINFO b{};
  if (m_doc && m_doc->GetBlock(track, block, &b, 0) && b.type == kBlockLink) {
    entry.sourceTrack = b.linkTrack;
    entry.sourceBlock = b.linkBlock;
  }
  // The name is ours to free. The record starts zeroed, so this also holds when GetBlock was not
  // reached or failed.
  CoTaskMemFree(b.name);
  // Replaces an entry already there, so a new reading starts with an empty item list.
  m_cache[{block, track}] = std::move(entry);
}

void CDrumInstWnd::OfferEvent(POSITION track, POSITION block, int blockStart, POSITION handle, const tagMPEVENT& e) {
  ProgramItem item{};
  if (!ToProgramItem(e, blockStart, handle, &item)) return;
  // Without a preceding BeginEntry for this block the event is dropped.
  const auto entry = m_cache.find({block, track});
  if (entry != m_cache.end()) InsertProgramItem(entry->second.items, item);
}

void CDrumInstWnd::ScanBlock(POSITION track, POSITION block) {
  // The caller must have the document open for reading, as RescanCache and DrainNotices do.
  BeginEntry(track, block);
  POSITION event = nullptr, next = nullptr;
  tagMPEVENT e{};
  for (BOOL ok = m_doc->GetFirstEventEx(track, block, &event, &e, &next, kPatchKind | kControlKind | kProgramKind); ok && event;
       ok = next ? m_doc->GetNextEventEx(track, block, &event, &e, &next, kPatchKind | kControlKind | kProgramKind) : FALSE) {
    OfferEvent(track, block, 0, event, e);
    // Each record is cleared before the next read writes over it; the call after the loop covers
    // the read that ended it.
    CEventTransform::ClearEventRecord(e);
  }
  CEventTransform::ClearEventRecord(e);
}

void CDrumInstWnd::RescanCache() {
  if (!m_doc) return;
  CDocAccess read(m_doc);
  if (!read.IsOpen()) return;
  // The tracks are collected first because ScanBlock adds entries to m_cache. Only tracks with at
  // least one entry are completed, and blocks already cached are not read again.
  std::vector<POSITION> tracks;
  for (const auto& [key, entry] : m_cache)
    if (std::find(tracks.begin(), tracks.end(), key.second) == tracks.end()) tracks.push_back(key.second);
  for (POSITION track : tracks) {
    POSITION b = nullptr, next = nullptr;
    _MPBLOCKINFO info{};
    for (BOOL ok = m_doc->GetFirstBlock(track, &b, &info, &next, MPFILTER_ALLTYPES); ok && b;
         ok = next ? m_doc->GetNextBlock(track, &b, &info, &next, MPFILTER_ALLTYPES) : FALSE)
      if (!m_cache.count({b, track})) ScanBlock(track, b);
  }
}

void CDrumInstWnd::DropEntry(POSITION track, POSITION block) {
  if (m_cache.erase({block, track})) m_reread = true;
  const MPOBJECTID ids{track, block, nullptr};
  // Removes queued block and event notices of this block; track notices, action 1, stay.
  std::erase_if(m_notices, [&](const Notice& n) { return n.action >= 2 && SameIds(n.ids, ids, 2); });
}

void CDrumInstWnd::Queue(int action, const MPOBJECTID& ids, int flag) {
  m_notices.push_back({action, flag, ids});
  Post();
}

void CDrumInstWnd::Post() {
  // At most one message is outstanding. Without a window nothing is posted and m_pending stays
  // false, so the notices wait for a later call.
  if (!m_pending && GetSafeHwnd()) {
    m_pending = true;
    PostMessage(WM_DRUM_DRAIN);
  }
}

void CDrumInstWnd::TakeNotification(const tagMPNOTIFY& r) {
  if (r.kind == MPNOTIFY_PORTS) {
    Queue(1, {CurrentTrack(), nullptr, nullptr}, 0);
    return;
  }
  if (r.kind != MPNOTIFY_EDIT) return;
  const DWORD flags = r.code;
  const MPOBJECTID& old = r.first;
  const MPOBJECTID& now = r.second;
  switch (r.level) {
    case MPLEVEL_TRACK:
      if (flags & kTrackGone) {
        // Entries that repeat a block of the vanished track go along with the track's own.
        std::erase_if(m_cache, [&](const auto& e) { return e.first.second == old.track || e.second.sourceTrack == old.track; });
        std::erase_if(m_notices, [&](const Notice& n) { return n.ids.track == old.track; });
      } else if ((flags & kDataChange) && now.track) {
        // Entries under the new track are gathered apart, so the loop does not meet them again in
        // m_cache.
        std::map<Key, ProgramEntry> moved;
        for (auto it = m_cache.begin(); it != m_cache.end();) {
          if (it->second.sourceTrack == old.track) it->second.sourceTrack = now.track;
          if (it->first.second == old.track && now.track != old.track) {
            moved[{it->first.first, now.track}] = std::move(it->second);
            it = m_cache.erase(it);
          } else {
            ++it;
          }
        }
        // merge leaves an entry already present under the same key in place.
        m_cache.merge(moved);
        if (old.track == CurrentTrack() && (flags & kRenamed)) Queue(1, {now.track, nullptr, nullptr}, 0);
      }
      break;
    case MPLEVEL_BLOCK: {
      // A move is recognised first and outranks the other two cases, even when their bits are set
      // too.
      const bool movedBlock = (flags & kBlockMoved) || (now.block && now.block != old.block);
      if (!movedBlock && (flags & kDataChange)) {
        // Flag 1 asks the pass only whether the block has stopped being a link; flag 0 asks it to
        // read the block anew.
        Queue(2, old, 1);
      } else if (!movedBlock && (flags & kDelete)) {
        DropEntry(old.track, old.block);
      } else if (movedBlock) {
        // The repeating entries are listed before any is dropped, since DropEntry erases from the
        // map being walked.
        std::vector<Key> sources;
        for (const auto& [key, entry] : m_cache)
          if (entry.sourceTrack == old.track && entry.sourceBlock == old.block) sources.push_back(key);
        DropEntry(old.track, old.block);
        Queue(2, now.block ? MPOBJECTID{now.track ? now.track : old.track, now.block, nullptr} : old, 0);
        for (const Key& k : sources) {
          // The drop must come before the queueing: DropEntry also removes the block's queued
          // notices and would take the new one with it.
          DropEntry(k.second, k.first);
          Queue(2, {k.second, k.first, nullptr}, 0);
        }
      }
      break;
    }
    case MPLEVEL_EVENT: {
      auto removeEvent = [&](const MPOBJECTID& id) {
        for (auto& [key, entry] : m_cache) {
          const bool own = key.first == id.block && key.second == id.track;
          const bool source = entry.sourceBlock == id.block && entry.sourceTrack == id.track;
          if (!own && !source) continue;
          const size_t before = entry.items.size();
          std::erase_if(entry.items, [&](const ProgramItem& i) { return i.event == id.event; });
          // The kit is searched again only if an item really went away and the entry concerns the
          // current track or repeats the event's block.
          if (entry.items.size() != before && (id.track == CurrentTrack() || entry.sourceTrack == id.track)) m_reread = true;
        }
        // A queued change of this event would have nothing left to read.
        std::erase_if(m_notices, [&](const Notice& n) { return n.action == 3 && SameIds(n.ids, id, 3); });
      };
      if (flags & kEventReplaced) {
        removeEvent(old);
        // Only the new handle is queued; the event's content is read in the posted pass. Ids the
        // record leaves null are taken from the old one.
        Queue(3, now.event ? MPOBJECTID{now.track ? now.track : old.track, now.block ? now.block : old.block, now.event} : old, 0);
      } else if (flags & kEventChanged) {
        Queue(3, old, 0);
      } else if (flags & kDelete) {
        removeEvent(old);
      }
      break;
    }
    default:
      break;
  }
  // A re-read waits for the posted pass, so that a burst of edits names the rows once.
  if (m_reread) Post();
}

LRESULT CDrumInstWnd::OnDrain(WPARAM, LPARAM) {
  DrainNotices();
  return 0;
}

void CDrumInstWnd::DrainNotices() {
  // Cleared first, so that a notice arriving during the pass posts a message of its own.
  m_pending = false;
  if (!m_doc) return;
  std::vector<Notice> notices;
  // The pass walks its own list; notices queued meanwhile go into the emptied member for the next
  // pass.
  notices.swap(m_notices);
  {
    CDocAccess read(m_doc);
    if (!read.IsOpen()) return;
    // Program events changed by a run of notices go into each entry in one pass; any other
    // notice takes the entries as that run leaves them.
    std::vector<ChangedItem> changed;
    for (const Notice& n : notices) {
      if (n.action != 3) ApplyChangedItems(changed);
      switch (n.action) {
        case 1: {
          // The grid may have changed tracks since the notice was queued.
          if (n.ids.track != CurrentTrack()) break;
          _MPTRACKINFO t{};
          if (!m_doc->GetTrack(n.ids.track, &t, 0)) break;
          const GUID device = DeviceOf(t);
          if (!IsEqualGUID(device, m_device) || static_cast<int>(t.channel) != m_trackChannel) m_reread = true;
          break;
        }
        case 2: {
          if (n.flag) {
            const auto entry = m_cache.find({n.ids.block, n.ids.track});
            _MPBLOCKINFO b{};
            if (entry != m_cache.end() && m_doc->GetBlock(n.ids.track, n.ids.block, &b, 0) && b.type != kBlockLink)
              entry->second.sourceTrack = entry->second.sourceBlock = nullptr;
            CoTaskMemFree(b.name);
          } else {
            _MPBLOCKINFO b{};
            // A block that cannot be read any more is not given a new entry.
            if (m_doc->GetBlock(n.ids.track, n.ids.block, &b, 0)) {
              ScanBlock(n.ids.track, n.ids.block);
              if (n.ids.track == CurrentTrack()) m_reread = true;
            }
            CoTaskMemFree(b.name);
          }
          break;
        }
        case 3: {
          tagMPEVENT e{};
          if (!m_doc->GetEventEx(n.ids.track, n.ids.block, n.ids.event, &e, MPFILTER_ALLKINDS)) break;
          ProgramItem item{};
          if (ToProgramItem(e, 0, n.ids.event, &item)) changed.push_back({n.ids, item});
          CEventTransform::ClearEventRecord(e);
          break;
        }
        default:
          break;
      }
    }
    // Applies the last run, which no other notice followed.
    ApplyChangedItems(changed);
  }
  if (m_reread) {
    // Reset before the re-read, and done outside the scope above because RereadKit opens the
    // document itself.
    m_reread = false;
    RereadCurrentKit();
  }
}

// Entry A at 10 and B at 20, with notices B at 5, B at 20, C at 10: the old B is removed, the B at
// 5 is superseded, and the result is A 10, C 10, B 20.
void CDrumInstWnd::ApplyChangedItems(std::vector<ChangedItem>& changed) {
  if (changed.empty()) return;
  for (auto& [key, entry] : m_cache) {
    // The last notice of an event holds; the entry is the block's own or one repeating it.
    std::unordered_map<POSITION, const ProgramItem*> latest;
    for (const ChangedItem& c : changed) {
      const bool own = key.first == c.ids.block && key.second == c.ids.track;
      const bool source = entry.sourceBlock == c.ids.block && entry.sourceTrack == c.ids.track;
      if (!own && !source) continue;
      // These pointers lead into changed, which must not grow or shrink until the loop over the
      // entries is done.
      latest[c.ids.event] = &c.item;
      if (c.ids.track == CurrentTrack() || entry.sourceTrack == c.ids.track) m_reread = true;
    }
    if (latest.empty()) continue;
    std::erase_if(entry.items, [&](const ProgramItem& i) { return latest.count(i.event) != 0; });
    // An item is taken only if it is the very one that latest points to, so an event with several
    // notices is added once.
    std::vector<ProgramItem> added;
    for (const ChangedItem& c : changed)
      if (const auto it = latest.find(c.ids.event); it != latest.end() && it->second == &c.item) added.push_back(c.item);
    // After the items of the same time already there, in the notices' order.
    std::stable_sort(added.begin(), added.end(), [](const ProgramItem& a, const ProgramItem& b) { return a.time < b.time; });
    std::vector<ProgramItem> merged;
    merged.reserve(entry.items.size() + added.size());
    // Both lists must be ordered by time. On equal times merge takes from the first list, which
    // keeps the existing items in front.
    std::merge(entry.items.begin(), entry.items.end(), added.begin(), added.end(), std::back_inserter(merged),
               [](const ProgramItem& a, const ProgramItem& b) { return a.time < b.time; });
    entry.items = std::move(merged);
  }
  // Emptied so that the next run of notices does not apply these items again.
  changed.clear();
}

// ---------------------------------------------------------------- choosing a kit, audition

void CDrumInstWnd::ChooseKit() {
  POSITION track = CurrentTrack();
  if (!m_doc || !track) return;
  GUID device{};
  {
    // The document is released before the modal dialog opens, so it is not held while the user
    // chooses.
    CDocAccess read(m_doc);
    _MPTRACKINFO t{};
    if (!read.IsOpen() || !m_doc->GetTrack(track, &t, 0)) return;
    device = DeviceOf(t);
  }
  IDatabaseManager* database = GetEntryDatabase(dynamic_cast<CPlugDoc*>(m_doc), &m_databaseCache);
  CVoiceListDlg dlg(GetParentFrame());
  dlg.m_pDatabase = database;
  std::memcpy(dlg.m_toneGenerator, &device, sizeof dlg.m_toneGenerator);
  dlg.m_voice = m_kit;
  dlg.m_voice.kind = kPatchKind;
  dlg.m_showMonitor = 0;
  const INT_PTR answer = dlg.DoModal();
  // Released before the answer is looked at, so cancelling gives the reference back too.
  if (database) database->Release();
  if (answer != IDOK) return;
  // Only the three bytes come from the dialog; the rest of the record starts at zero. While
  // program changes are followed, a later re-read replaces this choice.
  tagMPEVENT kit{};
  kit.kind = kPatchKind;
  kit.bytes[0] = dlg.m_voice.bytes[0];
  kit.bytes[1] = dlg.m_voice.bytes[1];
  kit.bytes[2] = dlg.m_voice.bytes[2];
  SetKit(kit);
}

BOOL CDrumInstWnd::Audition(int note, BOOL on) {
  POSITION track = CurrentTrack();
  if (!m_doc || !track || note < 0) return FALSE;
  tagMPEVENT e{};
  {
    // Access ends with this scope, before the event is handed to the host.
    CDocAccess read(m_doc);
    _MPTRACKINFO t{};
    if (!read.IsOpen() || !m_doc->GetTrack(track, &t, 0)) return FALSE;
    e.kind = MPEVENT_NOTE;
    e.track = track;
    e.port = t.port;
    e.channel = static_cast<DWORD>(PlayChannel(t));
  }
  e.format = MPTIME_TICKS;
  e.duration = 0;
  e.bytes[0] = static_cast<BYTE>(note);
  // A note with velocity 0 ends the key, following the MIDI convention.
  e.bytes[1] = on ? 120 : 0;
  e.bytes[2] = 64;
  return SUCCEEDED(m_doc->CallHostObject(&e, 1));
}
