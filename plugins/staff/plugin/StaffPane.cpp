// The stand-in staff pane: a row of one five-line stave per shown track with its bar lines and
// note heads on treble-clef positions, the current row and chosen block, and the cursor.
#include "plugins/staff/plugin/StaffPane.h"

#include <algorithm>

#include "framework/view/EventTransform.h"
#include "plugins/staff/plugin/StaffDoc.h"

namespace {

// Null means the pane defined here is used.
StaffPaneFactory g_factory = nullptr;

// Pixels between two staff lines for vertical zoom 1 to 4, so a higher level draws smaller staves.
constexpr int kSpaces[4] = {12, 10, 8, 6};
// Pixels left free before time 0; every conversion between time and x has to allow for it.
constexpr int kLeft = 24;
// Diatonic steps of the twelve pitch classes.
constexpr int kStep[12] = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

struct StandInNote {
  int time, length, pitch;
};

struct StandInRow {
  POSITION track;
  CString name;
  std::vector<StandInNote> notes;
};

// Draws from its own copy of the notes, held per row, so a change in the song shows only after
// Reload has run. m_current is -1 while there are no rows and otherwise a valid row index.
class CStandInStaffPane : public CCaretRollWnd {
 public:
  explicit CStandInStaffPane(CStaffDoc* document) : CCaretRollWnd(document) {}

  void BuildTrackList() override;
  void SetShownTracks(const std::vector<POSITION>& tracks) override;
  int GetRowCount() override { return static_cast<int>(m_rows.size()); }
  POSITION GetRowTrack(int row) override { return Valid(row) ? m_rows[static_cast<size_t>(row)].track : nullptr; }
  CString GetRowName(int row) override { return Valid(row) ? m_rows[static_cast<size_t>(row)].name : CString(); }
  int GetCurrentRow() override { return m_current; }
  BOOL SetCurrentRow(int row, BOOL keepView) override;
  // In unscrolled pixels; callers subtract m_originY. At zoom 1 a space is 12, so row 0 starts at
  // 48 and row 1 at 48 + 144 = 192.
  int GetRowTop(int row) override { return Space() * 4 + row * RowExtent(); }
  int GetRowExtent(int) override { return RowExtent(); }
  int GetStaffSpace() override { return Space(); }
  int GetRowHeight() override { return std::max(1, Space() / 2); }
  int GetLineHeight() override { return RowExtent(); }
  void SetChosenBlock(POSITION block) override { m_block = block; }
  POSITION GetChosenBlock() override { return m_block; }
  void SetVerticalZoom(int level) override { m_zoomY = std::clamp(level, 1, 4); }
  void GetCursorPoint(CPoint* out) override {
    // Positions count down from 74 - row; 45 upwards is the top line.
    const int s = Space(), up = m_cursorRow;
    out->x = kLeft + TimeToX(m_cursorTime) - m_originX;
    // One position is half a space. With a space of 12, position 37 lies (45 - 37) * 12 / 2 = 48
    // below the row's top, on the bottom line, and the point is then raised by 3. Without a
    // current row the first row's place is used.
    out->y = GetRowTop(std::max(0, m_current)) + (45 - up) * s / 2 - s / 4 - m_originY;
  }
  int PaneOnNotify(const tagMPNOTIFY*) override {
    // The notification is not examined: any change reads the notes of every row again.
    Reload();
    InvalidatePane();
    return 1;
  }
  std::vector<ShownBlock> PaneShownBlocks() override;
  void PaneSelectBlock(POSITION track, POSITION block) override { m_block = block; }
  void Draw(CDC* pDC, const CRect& clip) override;

 private:
  bool Valid(int row) const { return row >= 0 && row < static_cast<int>(m_rows.size()); }
  int Space() const { return kSpaces[std::clamp(m_zoomY, 1, 4) - 1]; }
  int RowExtent() const { return Space() * 12; }
  void AddRow(POSITION track, const CString& name);
  void Reload();

  std::vector<StandInRow> m_rows;
  int m_current = -1;
  POSITION m_block = nullptr;
};

CString TrackName(int index, const _MPTRACKINFO& info) {
  CString name;
  // The temporary CString lives until the end of the full statement, so its text is still valid
  // while Format reads it.
  name.Format("%d %s", index, info.name ? static_cast<LPCSTR>(CString(info.name)) : "");
  return name;
}

void CStandInStaffPane::AddRow(POSITION track, const CString& name) { m_rows.push_back({track, name, {}}); }

void CStandInStaffPane::BuildTrackList() {
  // The rows are emptied first, so a document that is missing or cannot be opened leaves an empty
  // pane with no current row.
  m_rows.clear();
  m_current = -1;
  auto* doc = dynamic_cast<CStaffDoc*>(m_pDoc);
  if (!doc) return;
  CDocAccess read(doc);
  if (!read.IsOpen()) return;
  for (POSITION track : ShownStaffTracks(doc)) {
    _MPTRACKINFO info{};
    if (doc->GetTrack(track, &info, 2 | MPFILTER_NAME)) AddRow(track, TrackName(static_cast<int>(info.index), info));
    CoTaskMemFree(info.name);
  }
  Reload();
  // The saved selection may exceed the rows now shown: 5 with three rows becomes 2.
  if (!m_rows.empty()) m_current = std::clamp(static_cast<int>(doc->m_nSavedTrackSel), 0, GetRowCount() - 1);
}

void CStandInStaffPane::SetShownTracks(const std::vector<POSITION>& tracks) {
  // The new list is built aside because the lookup still searches the old rows. It follows the
  // order given, and a track whose information cannot be read is left out.
  std::vector<StandInRow> rows;
  for (POSITION t : tracks) {
    auto same = std::find_if(m_rows.begin(), m_rows.end(), [t](const StandInRow& r) { return r.track == t; });
    if (same != m_rows.end()) {
      rows.push_back(*same);
      continue;
    }
    CDocAccess read(m_pDoc);
    _MPTRACKINFO info{};
    if (read.IsOpen() && m_pDoc->GetTrack(t, &info, 2 | MPFILTER_NAME)) rows.push_back({t, TrackName(static_cast<int>(info.index), info), {}});
    CoTaskMemFree(info.name);
  }
  m_rows = std::move(rows);
  // The current row goes back to the first, even if the track that was current is still shown.
  m_current = m_rows.empty() ? -1 : 0;
  Reload();
  InvalidatePane(TRUE);
}

void CStandInStaffPane::Reload() {
  CDocAccess read(m_pDoc);
  // If the document cannot be opened, the rows keep the notes they had.
  if (!read.IsOpen()) return;
  for (StandInRow& row : m_rows) {
    row.notes.clear();
    POSITION block = nullptr, nextBlock = nullptr;
    _MPBLOCKINFO b{};
    BOOL okBlock = m_pDoc->GetFirstBlock(row.track, &block, &b, &nextBlock, 31);
    while (okBlock && block) {
      const int start = static_cast<int>(b.start);
      // Each block record brings its own reference, which must be released before the next fetch
      // overwrites it.
      if (b.attach) b.attach->Release();
      b.attach = nullptr;
      POSITION event = nullptr, next = nullptr;
      tagMPEVENT e{};
      BOOL ok = m_pDoc->GetFirstEventEx(row.track, block, &event, &e, &next, MPFILTER_ALLKINDS);
      while (ok && event) {
        // Event times count from the block's start: a block at 1920 with an event at 240 gives a
        // note at 2160. The mask keeps pitch within 0..127, which the kStep lookup in Draw relies
        // on.
        if (e.kind == MPEVENT_NOTE) row.notes.push_back({start + static_cast<int>(e.time), static_cast<int>(e.duration), e.bytes[0] & 0x7F});
        CEventTransform::ClearEventRecord(e);
        if (!next) break;
        ok = m_pDoc->GetNextEventEx(row.track, block, &event, &e, &next, MPFILTER_ALLKINDS);
      }
      // Covers a fetch that ended the loop by failing or finding no event, since the loop body did
      // not clear that record.
      CEventTransform::ClearEventRecord(e);
      if (!nextBlock) break;
      okBlock = m_pDoc->GetNextBlock(row.track, &block, &b, &nextBlock, 31);
    }
    if (b.attach) b.attach->Release();
  }
}

BOOL CStandInStaffPane::SetCurrentRow(int row, BOOL keepView) {
  // FALSE also means the row was already current, so TRUE reports a real change.
  if (!Valid(row) || row == m_current) return FALSE;
  m_current = row;
  // Comes after the assignment, so the reset already sees the new row.
  ResetCursorRow();
  InvalidatePane();
  return TRUE;
}

std::vector<CEditorPane::ShownBlock> CStandInStaffPane::PaneShownBlocks() {
  CDocAccess read(m_pDoc);
  const POSITION track = GetRowTrack(m_current);
  // The access opened above stays open during the call, as TrackShownBlocks opens none itself.
  return track && read.IsOpen() ? TrackShownBlocks(m_pDoc, track) : std::vector<ShownBlock>{};
}

void CStandInStaffPane::Draw(CDC* pDC, const CRect& clip) {
  pDC->FillSolidRect(&clip, m_background);
  const int s = Space();
  CRect client;
  GetClientRect(&client);
  // The clip edges become times so that bar lines and notes outside can be skipped. The right edge
  // leaves out the margin and so reaches a little further than needed.
  const int t0 = XToTime(m_originX + clip.left - kLeft), t1 = XToTime(m_originX + clip.right);
  for (int r = 0; r < GetRowCount(); ++r) {
    const int top = GetRowTop(r) - m_originY;
    if (top > clip.bottom || top + 4 * s < clip.top) continue;
    const COLORREF ink = r == m_current ? RGB(0, 0, 128) : RGB(0, 0, 0);
    for (int line = 0; line < 5; ++line) pDC->FillSolidRect(clip.left, top + line * s, clip.Width(), 1, ink);
    // Bar lines at every measure start in view.
    int measure = 0, beat = 0;
    UINT tick = 0;
    // In the left margin t0 is negative, hence the floor at 0. The search gives the measure
    // containing that time, and each following start is asked of the document, so measures may
    // differ in length. The guard bounds the loop at 2000 measures.
    if (m_pDoc->TicksToPosition(std::max(0, t0), &measure, &beat, &tick, MPTIME_TICKS, 0))
      for (int guard = 0; guard < 2000; ++guard, ++measure) {
        int64_t start = 0;
        if (!m_pDoc->PositionToTicks(measure, 1, 0, &start, MPTIME_TICKS, 0) || start > t1) break;
        pDC->FillSolidRect(kLeft + TimeToX(static_cast<int>(start)) - m_originX, top, 1, 4 * s + 1, ink);
      }
    // Heads on treble positions: 45 is the top line, 37 the bottom line.
    CBrush head(ink);
    CBrush* old = pDC->SelectObject(&head);
    for (const StandInNote& n : m_rows[static_cast<size_t>(r)].notes) {
      if (n.time < t0 || n.time > t1) continue;
      // Pitch 60 gives 35; 64 gives 35 + 2 = 37, the bottom line; 77 gives 7 + 35 + 3 = 45, the
      // top line. Pitch 61 shares the place of 60, as no accidentals are drawn.
      const int position = (n.pitch / 12 - 5) * 7 + 35 + kStep[n.pitch % 12];
      const int x = kLeft + TimeToX(n.time) - m_originX, y = top + (45 - position) * s / 2;
      // The head is one space high, centred on y, and a third wider than high: 16 by 12 pixels at
      // zoom 1.
      pDC->Ellipse(x, y - s / 2, x + s + s / 3, y + s / 2);
    }
    // The old brush goes back before head is destroyed, because GDI must not delete a selected
    // object.
    pDC->SelectObject(old);
  }
  // Runs last, so whatever the base class draws lies over the staves.
  CEditorPane::Draw(pDC, clip);
}

}  // namespace

// Affects only panes created afterwards; null brings back the built-in pane.
void SetStaffPaneFactory(StaffPaneFactory factory) { g_factory = factory; }

// Chooses by the first source that has anything: the document's list of track numbers, then the
// tracks of the selected blocks, then a default. The caller must already have the document open.
std::vector<POSITION> ShownStaffTracks(CStaffDoc* doc) {
  std::vector<LONG> numbers;
  for (POSITION p = doc->m_shownTracks.GetHeadPosition(); p;) numbers.push_back(doc->m_shownTracks.GetNext(p));
  std::vector<POSITION> selected;
  if (numbers.empty())
    for (POSITION p = doc->RebuildBlockSelection(); p;) {
      POSITION track = nullptr, block = nullptr;
      doc->GetNextSelBlock(p, &track, &block);
      // Several selected blocks on one track count once.
      if (std::find(selected.begin(), selected.end(), track) == selected.end()) selected.push_back(track);
    }
  std::vector<POSITION> rows;
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO info{};
  BOOL ok = doc->GetFirstTrack(&track, &info, &next, 31);
  for (int index = 0; ok && track; ++index) {
    if (info.attach) info.attach->Release();
    info.attach = nullptr;
    CoTaskMemFree(info.name);
    info.name = nullptr;
    // Numbers are matched against the zero-based place in the song, and the default takes tracks
    // of type 2 except the first track. Rows come out in song order, whatever the order of the
    // list or selection.
    const bool wanted = !numbers.empty() ? std::find(numbers.begin(), numbers.end(), index) != numbers.end()
                        : !selected.empty() ? std::find(selected.begin(), selected.end(), track) != selected.end()
                                            : index > 0 && info.type == 2;
    if (wanted) rows.push_back(track);
    if (!next) break;
    ok = doc->GetNextTrack(&track, &info, &next, 31);
  }
  return rows;
}

std::vector<CEditorPane::ShownBlock> TrackShownBlocks(CPlugSysDoc* doc, POSITION track) {
  std::vector<CEditorPane::ShownBlock> result;
  POSITION block = nullptr, next = nullptr;
  _MPBLOCKINFO b{};
  BOOL ok = doc->GetFirstBlock(track, &block, &b, &next, 31 | MPFILTER_NAME);
  // An unnamed block is "Block" and a count of the unnamed ones.
  for (int unnamed = 0; ok && block;) {
    // The name is copied before its buffer is freed below.
    CString name = b.name ? CString(b.name) : CString();
    if (name.IsEmpty()) name.Format("Block %d", ++unnamed);
    CoTaskMemFree(b.name);
    b.name = nullptr;
    if (b.attach) b.attach->Release();
    b.attach = nullptr;
    result.push_back({name, track, block});
    if (!next) break;
    ok = doc->GetNextBlock(track, &block, &b, &next, 31 | MPFILTER_NAME);
  }
  // Frees what a failed last fetch may have left; after a normal end both pointers are already
  // null.
  CoTaskMemFree(b.name);
  if (b.attach) b.attach->Release();
  return result;
}

CCaretRollWnd* CreateStaffPane(CStaffDoc* document) {
  // The built-in pane is allocated with new and kept nowhere here, so the caller takes charge of
  // it.
  return g_factory ? g_factory(document) : new CStandInStaffPane(document);
}
