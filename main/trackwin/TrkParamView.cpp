/*
 * Runs the track list side of the track window: row numbers, level meters, parameter cells with
 * their header strip, and the information pane, all children of CTrkParamView. The view owns the
 * row tree, the row zoom and the layout, and the panes read the tree through it. A click copies a
 * TrackData, lets a column change it and writes it back under an edit. Song notifications then
 * repaint rows or post a rebuild, which refills the tree and stores the view parameters with the
 * song. In-place editors are finished by a posted message after they lose the focus.
 */
#include "main/trackwin/TrkParamView.h"
#include "main/trackwin/ResBitmap.h"

#include <algorithm>
#include <cstdio>

#include "framework/doc/ViewHints.h"
#include "framework/ui/EditorBars.h"
#include "interfaces/MPGuids.h"
#include "interfaces/TrackWindowHost.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "main/transport/DocTransport.h"
#include "main/trackwin/TrackViewStream.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkGeometry.h"
#include "platform/afx/ui/App.h"
#include "platform/win32/CodePage.h"
#include "platform/afx/ui/Edit.h"
#include "platform/afx/ui/Menu.h"

IMPLEMENT_DYNCREATE(CTrkParamView, CView)

using namespace zep::trackwin;

namespace {
// Posted when an in-place editor loses the focus: the cell pane sends it to the view, the
// information pane to itself with the editor's window handle in WPARAM.
constexpr UINT WM_TRK_FINISH_EDIT = 0x0400 + 120;
// One-shot retry: RebuildRows starts it when the song cannot be read, and OnTimer kills it before
// posting the next attempt.
constexpr UINT_PTR kRowsRetryTimer = 8;
constexpr COLORREF kPaneBackground = RGB(185, 185, 196);

// Collects the data of the tracks a row stands for, in the tree's order. A track whose data cannot
// be read is left out, so the result can be shorter than the row's track list, or empty. Callers
// hold a song read open around the call.
std::vector<TrackData> FolderTracks(CBrevanoDoc* song, const CTrkObj* row, const CTrkRowTree& tree) {
  std::vector<TrackData> out;
  for (POSITION t : tree.TracksOfRow(row)) {
    TrackData d;
    if (song->GetTrackData(t, &d)) out.push_back(d);
  }
  return out;
}
}  // namespace

// ---------------------------------------------------------------- cell pane

BEGIN_MESSAGE_MAP(CTrkParamPane, CRollWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_EN_KILLFOCUS(kInPlaceEditId, &CTrkParamPane::OnEditKillFocus)
END_MESSAGE_MAP()

CTrkParamPane::CTrkParamPane(CTrkParamView* view) : CTrkPaneBase(view) { m_background = kPaneBackground; }

// The in-place editor is reached through static CTrkColumn calls and is not a member here, so it
// is ended explicitly before the columns go. The column set is written only when one was loaded: a
// pane whose window was never created has no columns and would otherwise overwrite the saved set
// with nothing.
CTrkParamPane::~CTrkParamPane() {
  CTrkColumn::EndInPlaceEdit();
  if (!m_columns.empty()) SaveColumnSet(m_columns);
}

int CTrkParamPane::OnCreate(LPCREATESTRUCT cs) {
  if (CRollWnd::OnCreate(cs) == -1) return -1;
  m_columns = LoadColumnSet(m_view->GetSong());
  // The view's sideways bar spans the columns, one step past them.
  if (m_view->GetSafeHwnd()) m_view->SetScrollRange(SB_HORZ, 0, TotalWidth() / kScrollUnit + 1, FALSE);
  CreateLocalizedFont(&m_font, 9, this, 600, "ＭＳ Ｐゴシック", "Arial");
  return 0;
}

// Takes x in content coordinates, so callers add the horizontal origin first. A column covers its
// left edge up to but not including its right edge: with two columns of 80 and 30, x = 80 is
// column 1 and x = 110 gives -1.
int CTrkParamPane::ColumnIndexAtX(int x) const {
  int left = 0;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    if (x >= left && x < left + m_columns[i]->Width()) return static_cast<int>(i);
    left += m_columns[i]->Width();
  }
  return -1;
}

// The summed width of the columns before `index`, in content coordinates. An index past the end
// stops at the last column, so ColumnLeft(i + 1) is a column's right edge even for the last one,
// and TotalWidth can pass the column count.
int CTrkParamPane::ColumnLeft(int index) const {
  int left = 0;
  for (int i = 0; i < index && i < static_cast<int>(m_columns.size()); ++i) left += m_columns[static_cast<size_t>(i)]->Width();
  return left;
}

int CTrkParamPane::TotalWidth() const { return ColumnLeft(static_cast<int>(m_columns.size())); }

// `to` is the column's index after the move, since it is inserted once it is already out of the
// list: in A B C D E, moving 1 to 3 gives A C D B E. A negative or too large `to` puts the column
// last. The new order is saved at once.
void CTrkParamPane::MoveColumn(int from, int to) {
  const int n = static_cast<int>(m_columns.size());
  if (from < 0 || from >= n || from == to) return;
  auto column = std::move(m_columns[static_cast<size_t>(from)]);
  m_columns.erase(m_columns.begin() + from);
  if (to < 0 || to >= n) m_columns.push_back(std::move(column));
  else m_columns.insert(m_columns.begin() + to, std::move(column));
  SaveColumnSet(m_columns);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// `delta` is relative: a border drag passes the pixels moved since the previous mouse message. The
// column set is saved after each call, also in the middle of a drag.
void CTrkParamPane::ResizeColumn(int index, int delta) {
  if (index < 0 || index >= static_cast<int>(m_columns.size())) return;
  CTrkColumn& c = *m_columns[static_cast<size_t>(index)];
  c.SetWidth(c.Width() + delta);
  SaveColumnSet(m_columns);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Measures the title and the text of the visible track rows in the pane's font, then turns the
// widest into a delta for ResizeColumn: a widest text of 60 in an 80-pixel column gives 60 + 8 -
// 80 = -12, so the column becomes 68. Rows without a track are left out. When the song cannot be
// read, the title alone decides.
void CTrkParamPane::FitColumn(int index) {
  CBrevanoDoc* song = m_view->GetSong();
  if (!song || index < 0 || index >= static_cast<int>(m_columns.size()) || !GetSafeHwnd()) return;
  CTrkColumn& column = *m_columns[static_cast<size_t>(index)];
  CClientDC dc(this);
  CFont* oldFont = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  const auto width = [&](const std::string& text) {
    return text.empty() ? 0 : static_cast<int>(dc.GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx);
  };
  int widest = width(column.Title());
  {
    // The read ends with this block, before ResizeColumn saves and repaints.
    CSongEdit read(song, 0);
    if (read.IsOpen())
      for (const TrkRowSpan& row : m_view->Tree().VisibleRows()) {
        TrackData data;
        if (row.row->GetTrack() && song->GetTrackData(row.row->GetTrack(), &data))
          widest = std::max(widest, width(column.GetText(data)));
      }
  }
  if (oldFont) dc.SelectObject(oldFont);
  // Room for the cell's frame and margins on both sides.
  ResizeColumn(index, widest + 8 - column.Width());
}

// Paints rows top down, a track's cells from its own data and a folder's from the data of the
// tracks under it. After the cells come two frames: blue around the cursor cell, and a second one
// around the rows a press has been dragged over. Subtracting the pane's origin turns content
// coordinates into client ones throughout.
void CTrkParamPane::Draw(CDC* dc, const CRect& clip) {
  CBrevanoDoc* song = m_view->GetSong();
  if (!song) return;
  CFont* oldFont = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  CPen line(PS_SOLID, 1, RGB(140, 142, 158));
  CPen* oldPen = dc->SelectObject(&line);
  CSongEdit read(song, 0);
  if (read.IsOpen()) {
    const POSITION current = song->GetCurrentTrack();
    for (const TrkRowSpan& row : m_view->Tree().VisibleRows()) {
      const int top = row.top - m_originY, h = row.bottom - row.top;
      // Relies on VisibleRows running from top to bottom: the first row below the clip ends the
      // loop.
      if (top > clip.bottom) break;
      if (top + h < clip.top) continue;
      const POSITION track = row.row->GetTrack();
      TrackData data;
      std::vector<TrackData> group;
      if (track) song->GetTrackData(track, &data);
      else group = FolderTracks(song, row.row, m_view->Tree());
      if (!track) dc->FillSolidRect(clip.left, top, clip.Width(), h, RGB(160, 160, 176));
      int x = -m_originX;
      for (const auto& column : m_columns) {
        if (x + column->Width() >= clip.left && x <= clip.right) {
          if (track) column->Draw(dc, x, top, h, data, track == current ? kCellFrame | kCellSelected : kCellFrame);
          else column->DrawGroup(dc, x, top, h, group, kCellFrame);
        }
        // Advances for columns outside the clip as well, so the ones after them keep their places.
        x += column->Width();
      }
    }
    if (m_cursorRow >= 0 && m_cursorColumn >= 0 && m_cursorColumn < static_cast<int>(m_columns.size())) {
      const TrkRowSpan span = m_view->Tree().RowSpan(m_cursorRow);
      CRect cursor(ColumnLeft(m_cursorColumn) - m_originX, span.top - m_originY,
                   ColumnLeft(m_cursorColumn + 1) - m_originX, span.bottom - m_originY);
      CBrush blue(RGB(0, 0, 255));
      dc->FrameRect(&cursor, &blue);
    }
    // The range frame shows only while the drag is on another row than the one pressed. The anchor
    // may be above or below the last row, so the two are ordered before their spans give the top
    // and the bottom.
    if (m_pressed && m_rangeLast != m_anchorRow && m_pressColumn >= 0) {
      const TrkRowSpan a = m_view->Tree().RowSpan(std::min(m_anchorRow, m_rangeLast));
      const TrkRowSpan b = m_view->Tree().RowSpan(std::max(m_anchorRow, m_rangeLast));
      CRect range(ColumnLeft(m_pressColumn) - m_originX, a.top - m_originY, ColumnLeft(m_pressColumn + 1) - m_originX,
                  b.bottom - m_originY);
      CBrush highlight(RGB(185, 70, 17));
      dc->FrameRect(&range, &highlight);
    }
  }
  dc->SelectObject(oldPen);
  if (oldFont) dc->SelectObject(oldFont);
}

// Applies a click to a cell. `row` is the pressed row and `lastRow` the one the drag ended on; the
// value the column gives for `row` is copied to the track rows between them. A folder row applies
// the column to its whole group instead, and an undragged click on a text column opens an editor
// and leaves the writing to FinishEdit. TRUE means that the track data was written or an editor
// opened.
BOOL CTrkParamPane::ClickCell(int columnIndex, int row, int lastRow, CPoint point) {
  CBrevanoDoc* song = m_view->GetSong();
  if (!song || columnIndex < 0 || columnIndex >= static_cast<int>(m_columns.size())) return FALSE;
  CTrkColumn* column = m_columns[static_cast<size_t>(columnIndex)].get();
  const CTrkRowTree& tree = m_view->Tree();
  CTrkObj* rowObj = tree.RowObjectAt(row);
  if (!rowObj) return FALSE;
  m_cursorColumn = columnIndex;
  m_cursorRow = row;
  // Has to come before the click handlers below, so the type column already holds a free folder
  // number from the tree when they run.
  if (auto* type = dynamic_cast<CTrkTypeColumn*>(column)) type->m_newFolder = tree.NewFolderNumber();
  const POSITION track = rowObj->GetTrack();
  BOOL changed = FALSE;
  if (!track) {
    if (!column->ActsOnFolders()) return FALSE;
    std::vector<TrackData> group;
    {
      // The group is copied under a read that closes with this block. No read is held while
      // OnGroupClick runs, and the edit opens only when the column reports a change.
      CSongEdit read(song, 0);
      if (!read.IsOpen()) return FALSE;
      group = FolderTracks(song, rowObj, tree);
    }
    if (group.empty()) return FALSE;
    TrackData result = group.front();
    if (!column->OnGroupClick(group, &result)) return FALSE;
    CSongEdit edit(song, 1, "Change Track Parameter");
    if (!edit.IsOpen()) return FALSE;
    // Each track's data is read again inside the edit, and CopyValue carries the column's value
    // from `result` into it before it is written back. A track that cannot be read is skipped.
    for (POSITION t : tree.TracksOfRow(rowObj)) {
      TrackData d;
      if (!song->GetTrackData(t, &d)) continue;
      column->CopyValue(result, &d);
      song->SetTrackData(t, &d, TRUE);
    }
    changed = TRUE;
  } else {
    TrackData data;
    {
      CSongEdit read(song, 0);
      if (!read.IsOpen() || !song->GetTrackData(track, &data)) return FALSE;
    }
    // Done before the column is asked, so a click that changes no value still makes its track
    // current and shows it in the information pane.
    song->SetCurrentTrack(track);
    m_view->ShowTrackInInformation(track);
    // An editor opens for one cell only: a press dragged to another row goes on to OnClick, whose
    // result can be copied along the range.
    if (lastRow == row && column->EditsText()) {
      const TrkRowSpan span = tree.RowSpan(row);
      CRect cell(ColumnLeft(columnIndex) - m_originX, span.top - m_originY, ColumnLeft(columnIndex + 1) - m_originX,
                 span.bottom - m_originY);
      if (column->BeginEdit(this, cell, data, kInPlaceEditId, &m_font)) {
        // FinishEdit runs later from a posted message, when another track may be current, so the
        // column and the track are remembered here.
        m_editing = column;
        m_editTrack = track;
        return TRUE;
      }
    }
    // Even without a new value the click has moved the cursor and the current track, so the panes
    // are repainted before returning.
    if (!column->OnClick(this, point.x, point.y, &data)) {
      m_view->InvalidateAll();
      return FALSE;
    }
    CSongEdit edit(song, 1, "Change Track Parameter");
    if (!edit.IsOpen()) return FALSE;
    song->SetTrackData(track, &data, TRUE);
    // The range may run upwards, hence min and max. The pressed row already has its data, and rows
    // without a track are skipped: a press on row 5 released on row 3 copies to rows 3 and 4.
    for (int r = std::min(row, lastRow); r <= std::max(row, lastRow); ++r) {
      POSITION other = tree.TrackAtRow(r);
      TrackData d;
      if (r == row || !other || !song->GetTrackData(other, &d)) continue;
      column->CopyValue(data, &d);
      song->SetTrackData(other, &d, TRUE);
    }
    changed = TRUE;
  }
  m_view->InvalidateAll();
  return changed;
}

// Writes the edited value into the track remembered by ClickCell. Both members are cleared first,
// so a focus loss caused by removing the editor finds no edit pending and posts nothing, and a
// second call returns FALSE at once. TRUE is returned only after the track was written.
BOOL CTrkParamPane::FinishEdit(bool cancelled) {
  CTrkColumn* column = m_editing;
  POSITION track = m_editTrack;
  m_editing = nullptr;
  m_editTrack = nullptr;
  CBrevanoDoc* song = m_view->GetSong();
  if (!column || !song || !track) return FALSE;
  TrackData data;
  {
    CSongEdit read(song, 0);
    // With the song busy or the track unreadable the typed text is dropped, but the editor still
    // has to go.
    if (!read.IsOpen() || !song->GetTrackData(track, &data)) {
      CTrkColumn::EndInPlaceEdit();
      return FALSE;
    }
  }
  // EndEdit stands first in the condition because it has to run for a cancelled edit too; the
  // second test then keeps such an edit from being written.
  if (!column->EndEdit(&data, cancelled) || cancelled) return FALSE;
  CSongEdit edit(song, 1, "Change Track Parameter");
  if (!edit.IsOpen()) return FALSE;
  song->SetTrackData(track, &data, TRUE);
  m_view->InvalidateAll();
  return TRUE;
}

void CTrkParamPane::OnDestroy() {
  // The editor is a child of this pane: it goes before the pane.
  if (CEdit* editor = CTrkColumn::InPlaceEditor(); editor && editor->GetParent() == this) CTrkColumn::EndInPlaceEdit();
  m_editing = nullptr;
  CRollWnd::OnDestroy();
}

void CTrkParamPane::OnEditKillFocus() {
  // The editor goes after its own notification has returned.
  if (m_editing) GetParent()->PostMessage(WM_TRK_FINISH_EDIT, 0, 0);
}

// A press only records its cell and captures the mouse; the column acts on release, when the row
// range is known. The capture keeps moves and the release coming while the pointer is outside the
// pane. Presses that hit no row or no column are ignored.
void CTrkParamPane::OnLButtonDown(UINT, CPoint point) {
  // Taking the focus also takes it from an open editor, which starts the finish of that edit.
  SetFocus();
  const int row = m_view->Tree().RowAtY(point.y + m_originY, false);
  const int column = ColumnIndexAtX(point.x + m_originX);
  if (row < 0 || column < 0) return;
  m_pressed = true;
  m_anchorRow = m_rangeLast = row;
  m_pressColumn = column;
  m_pressPoint = point;
  SetCapture();
}

void CTrkParamPane::OnMouseMove(UINT, CPoint point) {
  if (!m_pressed) return;
  const int row = m_view->Tree().RowAtY(point.y + m_originY, true);
  if (row >= 0 && row != m_rangeLast) {
    m_rangeLast = row;
    Invalidate(FALSE);
  }
}

void CTrkParamPane::OnLButtonUp(UINT, CPoint) {
  if (!m_pressed) return;
  // Cleared before ClickCell, whose column may run a menu: mouse moves arriving meanwhile must not
  // extend the range.
  m_pressed = false;
  if (GetCapture() == this) ReleaseCapture();
  // The column gets the point of the press, not that of the release.
  ClickCell(m_pressColumn, m_anchorRow, m_rangeLast, m_pressPoint);
  Invalidate(FALSE);
}

namespace {
// The track-row menu (199) of a pane at a client point: over a track row, its one item opens the
// row's track page through the frame (which pages the current track); elsewhere nothing.
void OfferTrackRowMenu(CWnd* pane, CTrkParamView* view, CPoint point, int originY) {
  constexpr UINT kTrackRowMenu = 199;
  const POSITION track = view->Tree().TrackAtY(point.y + originY);
  CBrevanoDoc* song = view->GetSong();
  CWnd* frame = pane->GetParentFrame();
  CMenu menu;
  if (!track || !song || !frame || !menu.LoadMenu(kTrackRowMenu)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  CPoint screen = point;
  pane->ClientToScreen(&screen);
  // TPM_RETURNCMD makes the call wait for the choice and return its id, or 0 when the menu is
  // dismissed, instead of sending a command itself.
  const UINT chosen = static_cast<UINT>(popup->TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, screen.x, screen.y, pane));
  if (!chosen) return;
  // Has to be set before the command goes out, because the frame acts on whichever track is
  // current by then.
  song->SetCurrentTrack(track);
  view->InvalidateAll();
  frame->SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}
}  // namespace

void CTrkParamPane::OnRButtonDown(UINT, CPoint point) { OfferTrackRowMenu(this, m_view, point, m_originY); }

// ---------------------------------------------------------------- number and meter panes

BEGIN_MESSAGE_MAP(CTrkDragPane, CRollWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_SETCURSOR()
  ON_MESSAGE(WM_CANCELMODE, &CTrkDragPane::OnCancelMode)
END_MESSAGE_MAP()

void CTrkDragPane::OnLButtonDown(UINT, CPoint point) {
  SetFocus();
  const CPoint at = point + Origin();
  // The hit packs two values: the low word is the kind, kItem or kBorder, and the high word the
  // index of the row or column. Index 0 is valid, so the test for a miss looks at the low word
  // only. m_state keeps the hit for the whole drag and is 0 when none runs.
  m_state = HitTestItem(at.x, at.y);
  if (!(m_state & 0xFFFF)) {
    m_state = 0;
    return;
  }
  SetCapture();
  m_drawn = false;
  m_press = m_last = at;
  if ((m_state & 0xFFFF) == kItem) {
    // The item's rectangle comes in content coordinates. m_grab, the point inside the item where
    // it was caught, is taken from it before the rectangle is shifted to the client coordinates
    // the outline is drawn in.
    m_feedback = GetItemRect(at.x, at.y);
    m_grab = at - m_feedback.TopLeft();
    m_feedback.OffsetRect(-Origin());
  }
}

// With R2_NOTXORPEN a second identical call restores the pixels. Callers therefore pair the calls,
// with m_drawn telling whether an outline is on the screen, and m_feedback must not change between
// drawing and erasing.
void CTrkDragPane::XorFeedback() {
  CClientDC dc(this);
  const int old = dc.SetROP2(R2_NOTXORPEN);
  CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(&m_feedback);
  if (oldBrush) dc.SelectObject(oldBrush);
  dc.SetROP2(old);
}

// An item drag only moves an outline and acts on release; a border drag acts at once on each move.
// For a border, m_last must be updated after OnAction, since the derived panes take their step
// from the difference between the new point and m_last.
void CTrkDragPane::OnMouseMove(UINT, CPoint point) {
  const CPoint at = point + Origin();
  switch (m_state & 0xFFFF) {
    case kItem: {
      if (m_drawn) XorFeedback();
      // The outline moves along the strip only, held where it was grabbed.
      const CPoint origin = Origin();
      // The offset is the wanted edge less the present one: a pointer at 130, grabbed 10 into the
      // item, with origin 0 and the outline's top at 100, gives 130 - 10 - 0 - 100 = 20 down.
      if (m_vertical) m_feedback.OffsetRect(0, at.y - m_grab.y - origin.y - m_feedback.top);
      else m_feedback.OffsetRect(at.x - m_grab.x - origin.x - m_feedback.left, 0);
      XorFeedback();
      m_drawn = true;
      break;
    }
    case kBorder:
      OnAction(kSize, m_state, at.x, at.y);
      m_last = at;
      Invalidate(FALSE);
      break;
    default:
      break;
  }
}

// The outline is erased and the state cleared before OnAction, because a drop can rebuild and
// repaint the rows. A release at the press point is a plain click and drops nothing; a border drag
// has already done its work while moving.
void CTrkDragPane::OnLButtonUp(UINT, CPoint point) {
  if (!m_state) return;
  if (GetCapture() == this) ReleaseCapture();
  const CPoint at = point + Origin();
  const DWORD state = m_state;
  const bool drawn = m_drawn;
  if (drawn) XorFeedback();
  m_state = 0;
  m_drawn = false;
  if ((state & 0xFFFF) == kItem && at != m_press) OnAction(kDrop, state, at.x, at.y);
  Invalidate(FALSE);
}

// Acts on borders alone. The header strip fits the column to its text on this action, while the
// number pane has no case for it.
void CTrkDragPane::OnLButtonDblClk(UINT, CPoint point) {
  const CPoint at = point + Origin();
  const DWORD hit = HitTestItem(at.x, at.y);
  if ((hit & 0xFFFF) == kBorder) OnAction(kBorderDoubleClick, hit, at.x, at.y);
}

// Ends a drag without an action: an item stays where it was, while a border keeps the size reached
// so far. Without a drag it does nothing. `release` says whether the mouse capture is given up
// here.
void CTrkDragPane::CancelDrag(bool release) {
  if (!m_state) return;
  if (m_drawn) XorFeedback();
  if (release && GetCapture() == this) ReleaseCapture();
  if ((m_state & 0xFFFF) == kItem) Invalidate(FALSE);
  m_state = 0;
  m_drawn = false;
}

void CTrkDragPane::OnRButtonDown(UINT, CPoint) { CancelDrag(true); }

LRESULT CTrkDragPane::OnCancelMode(WPARAM, LPARAM) {
  CancelDrag(false);
  return 0;
}

// WM_SETCURSOR brings no position, so the pointer is read and taken from screen through client to
// content coordinates for the hit test. A border gets the resize cursor that fits the strip's
// direction, and TRUE stops further cursor handling; everything else goes to the base class.
BOOL CTrkDragPane::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) {
  if (hitTest == HTCLIENT) {
    CPoint p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    p += Origin();
    if ((HitTestItem(p.x, p.y) & 0xFFFF) == kBorder) {
      SetCursor(AfxGetApp()->LoadStandardCursor(m_vertical ? IDC_SIZENS : IDC_SIZEWE));
      return TRUE;
    }
  }
  return CRollWnd::OnSetCursor(wnd, hitTest, message);
}

// ---------------------------------------------------------------- number and meter panes

BEGIN_MESSAGE_MAP(CTrkNumberPane, CTrkDragPane)
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONDOWN()
  ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()

void CTrkNumberPane::OnContextMenu(CWnd*, CPoint screen) {
  CPoint point = screen;
  ScreenToClient(&point);
  // A request from the keyboard arrives as (-1, -1). A point left of or above the pane is moved to
  // its edge, so the menu is then offered for the row at the top.
  point.x = std::max(0, static_cast<int>(point.x));
  point.y = std::max(0, static_cast<int>(point.y));
  OfferTrackRowMenu(this, m_view, point, m_originY);
}

// Draws a box for each row in the clip: the track index, or - for an open and + for a closed
// folder, and then the tree line of a track inside a folder. When the song cannot be read, the
// boxes still appear, but without numbers or a current track. What lies below the last row is
// filled at the end.
void CTrkNumberPane::Draw(CDC* dc, const CRect& clip) {
  CRect client;
  GetClientRect(&client);
  dc->SetBkMode(TRANSPARENT);
  CFont* font = m_view->CellPane() ? &m_view->CellPane()->m_font : nullptr;
  CFont* oldFont = font && font->GetSafeHandle() ? dc->SelectObject(font) : nullptr;
  CPen line(PS_SOLID, 1, RGB(100, 100, 116));
  CPen tree(PS_SOLID, 1, RGB(255, 106, 0));
  CPen* oldPen = dc->SelectObject(&line);
  CBrevanoDoc* song = m_view->GetSong();
  CSongEdit read(song, 0);
  const POSITION current = song && read.IsOpen() ? song->GetCurrentTrack() : nullptr;
  const auto rows = m_view->Tree().VisibleRows();
  // Follows the lower edge of the last row reached. It starts at the top of the content, so a tree
  // without rows has the whole clip filled; a loop left early leaves it below the clip, so nothing
  // is filled.
  int bottom = -m_originY;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrkRowSpan& row = rows[i];
    CRect r(0, row.top - m_originY, client.right - 1, row.bottom - m_originY);
    bottom = r.bottom;
    if (r.top > clip.bottom) break;
    if (r.bottom < clip.top) continue;
    // A track's number is its place in the song's track list; a folder shows whether it is open.
    auto* folder = dynamic_cast<CTrkFolder*>(row.row);
    const POSITION track = row.row->GetTrack();
    char text[24] = "";
    int index = 0;
    if (folder) std::snprintf(text, sizeof text, "%s", folder->IsOpen() ? "-" : "+");
    else if (track && read.IsOpen() && song->GetTrackIndex(track, &index)) std::snprintf(text, sizeof text, "%d", index);
    const bool isCurrent = track && track == current;
    dc->SelectObject(&line);
    dc->MoveTo(r.left, r.bottom - 1);
    dc->LineTo(r.right, r.bottom - 1);
    CRect box = r;
    box.bottom -= 1;
    dc->FillSolidRect(&box, isCurrent ? RGB(45, 185, 160) : RGB(150, 150, 166));
    dc->Draw3dRect(&box, isCurrent ? RGB(69, 218, 191) : RGB(219, 219, 219),
                   isCurrent ? RGB(22, 137, 116) : RGB(140, 142, 158));
    // Dark blue for a folder and the tracks in one, white for a track at the top level.
    dc->SetTextColor(row.row->GetFolderNumber() != 0 ? RGB(0, 0, 106) : RGB(255, 255, 255));
    CRect textBox = r;
    textBox.left += 1;
    dc->DrawText(text, -1, &textBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (!folder && row.row->GetFolderNumber() != 0) {
      // A track shown under its open folder: a tree line, shorter for the folder's last track.
      const bool last = i + 1 == rows.size() || dynamic_cast<CTrkFolder*>(rows[i + 1].row) ||
                        rows[i + 1].row->GetFolderNumber() != row.row->GetFolderNumber();
      // The last child's upright stops at the middle and forms a corner; the others run on to the
      // next row.
      const int middle = r.top + (r.bottom - r.top) / 2;
      dc->SelectObject(&tree);
      dc->MoveTo(0, middle);
      dc->LineTo(5, middle);
      dc->MoveTo(0, r.top);
      dc->LineTo(0, last ? middle : r.bottom);
    }
  }
  const CRect rest(clip.left, std::max(bottom, static_cast<int>(clip.top)), clip.right, clip.bottom);
  if (!rest.IsRectEmpty()) dc->FillSolidRect(&rest, RGB(185, 185, 196));
  dc->SelectObject(&line);
  dc->MoveTo(client.right - 1, clip.top);
  dc->LineTo(client.right - 1, clip.bottom);
  dc->SelectObject(oldPen);
  if (oldFont) dc->SelectObject(oldFont);
}

// Finds what lies under a content y; x plays no part. A negative row is a miss and gives 0. The
// lower border is tested before the row itself: in a row from 40 to 60, y = 56 is its border and y
// = 55 the item.
DWORD CTrkNumberPane::HitTestItem(int, int y) const {
  const CTrkRowTree& tree = m_view->Tree();
  const int row = tree.RowAtY(y, false);
  if (row < 0) return 0;
  const TrkRowSpan span = tree.RowSpan(row);
  const DWORD index = static_cast<DWORD>(row) << 16;
  // A row's lowest four pixels are its border; a track inside a folder also takes the four
  // pixels under it.
  if (span.bottom < y + 5) return index | kBorder;
  const bool child = span.row && span.row->GetTrack() && span.row->GetFolderNumber() != 0;
  // Just under the seam between two tracks in folders the upper row is meant: the index returned
  // is row - 1, so the drag resizes that one.
  if (child && row > 0 && tree.RowSpan(row - 1).row && y - 5 < span.top) {
    const TrkRowSpan above = tree.RowSpan(row - 1);
    if (above.row->GetTrack() && above.row->GetFolderNumber() != 0) return static_cast<DWORD>(row - 1) << 16 | kBorder;
  }
  return index | kItem;
}

// The top and bottom are content coordinates, as the press handler expects before it takes off the
// origin; the width is the pane's.
CRect CTrkNumberPane::GetItemRect(int, int y) const {
  const TrkRowSpan span = m_view->Tree().RowSpanAtY(y);
  CRect client;
  GetClientRect(&client);
  return CRect(client.left, span.top, client.right, span.bottom);
}

// Turns drag results into calls to the view. A drop passes the raw content y, which DropRowAt maps
// to a target row. A resize passes the step since the last move and is skipped when the pointer
// moved only sideways.
void CTrkNumberPane::OnAction(int action, DWORD hit, int, int y) {
  const int row = static_cast<int>(hit >> 16);
  if (action == kDrop) {
    m_view->DropRowAt(row, y);
  } else if (action == kSize && y != m_last.y) {
    m_view->ResizeRow(row, y - m_last.y);
  }
}

// A press on a folder's box opens or closes it and starts no drag; its border still resizes. For a
// track row the drag starts first and the track then becomes current. One press can do both, as
// only a release at another point makes it a drop.
void CTrkNumberPane::OnLButtonDown(UINT flags, CPoint point) {
  const int y = point.y + m_originY;
  const CTrkRowTree& tree = m_view->Tree();
  const int row = tree.RowAtY(y, false);
  if (row < 0) return;
  const TrkRowSpan span = tree.RowSpan(row);
  if (auto* folder = dynamic_cast<CTrkFolder*>(span.row); folder && (HitTestItem(0, y) & 0xFFFF) != kBorder) {
    folder->ToggleOpen();
    m_view->InvalidateAll();
    return;
  }
  CTrkDragPane::OnLButtonDown(flags, point);
  // A track's number makes it the song's current track: its box lights and the information
  // pane shows it.
  CBrevanoDoc* song = m_view->GetSong();
  const POSITION track = span.row ? span.row->GetTrack() : nullptr;
  if (!song || !track) return;
  {
    // The edit closes with this block, before the information pane is refreshed and the panes are
    // repainted.
    CSongEdit edit(song, 1);
    if (!edit.IsOpen()) return;
    song->SetCurrentTrack(track);
  }
  m_view->ShowTrackInInformation(track);
  m_view->InvalidateAll();
}

void CTrkNumberPane::OnLButtonDblClk(UINT flags, CPoint point) {
  // A track's header: its blocks become the selection (with Ctrl added or taken out).
  POSITION track = m_view->Tree().TrackAtY(point.y + m_originY);
  if (track && m_view->GetBlockView()) m_view->GetBlockView()->SelectTrackFromHeader(track, flags);
  CTrkDragPane::OnLButtonDblClk(flags, point);
}

namespace {
constexpr UINT_PTR kMeterTimer = 3;
constexpr UINT WM_TRK_METER_REFRESH = 0x0400 + 146;

// The bar inside a meter cell: the cell less its frame, 13 pixels high at most, centred.
CRect MeterBar(CRect cell) {
  // A cell from 0 to 24 shrinks to 1..22, which is 21 high; its middle is 11, so the bar becomes
  // 5..18, exactly 13 pixels.
  cell.bottom -= 1;
  cell.DeflateRect(1, 1);
  if (cell.Height() > 13) {
    const int middle = (cell.top + cell.bottom) / 2;
    cell.top = middle - 6;
    cell.bottom = middle + 7;
  }
  cell.DeflateRect(1, 0);
  return cell;
}
}  // namespace

// Fills both outputs and returns true, or returns false and leaves them untouched when a pointer
// is null.
bool SongTrackLevel(CBrevanoDoc* song, POSITION track, int* kind, double* level) {
  if (!song || !track || !kind || !level) return false;
  *level = song->GetTrackLevel(track, kind);
  return true;
}

BEGIN_MESSAGE_MAP(CTrkMeterPane, CRollWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_TRK_METER_REFRESH, &CTrkMeterPane::OnRefresh)
END_MESSAGE_MAP()

void CTrkMeterPane::Draw(CDC* dc, const CRect& clip) {
  // Only the frames and lines are drawn here. The bars are left to DrawBars, which the timer's
  // refresh also calls by itself, so a refresh does not redraw the frames.
  CRect client;
  GetClientRect(&client);
  CBrevanoDoc* song = m_view->GetSong();
  const POSITION current = song ? song->GetCurrentTrack() : nullptr;
  CPen pen(PS_SOLID, 1, RGB(140, 142, 158));
  CPen* old = dc->SelectObject(&pen);
  for (const TrkRowSpan& row : m_view->Tree().VisibleRows()) {
    CRect cell(0, row.top - m_originY, client.right - 1, row.bottom - m_originY);
    if (cell.top > clip.bottom) break;
    if (cell.bottom < clip.top) continue;
    dc->MoveTo(0, cell.bottom - 1);
    dc->LineTo(client.right, cell.bottom - 1);
    const bool isCurrent = row.row->GetTrack() && row.row->GetTrack() == current;
    CRect frame = cell;
    frame.bottom -= 1;
    dc->Draw3dRect(&frame, isCurrent ? RGB(69, 218, 191) : RGB(219, 219, 219),
                   isCurrent ? RGB(22, 137, 116) : RGB(140, 142, 158));
    CRect bar = MeterBar(cell);
    dc->Draw3dRect(&bar, RGB(56, 57, 61), RGB(102, 110, 124));
  }
  dc->MoveTo(client.right - 1, clip.top);
  dc->LineTo(client.right - 1, clip.bottom);
  dc->SelectObject(old);
  DrawBars(dc, clip);
}

// Blackens each bar and, while the song plays, draws its segments over it. The black fill comes
// before the checks, so a stopped transport, a row without a track or a missing level leaves an
// empty bar. The cell is computed as in Draw, so the bar lands one pixel inside its frame.
void CTrkMeterPane::DrawBars(CDC* dc, const CRect& clip) {
  CRect client;
  GetClientRect(&client);
  CBrevanoDoc* song = m_view->GetSong();
  const bool playing = song && (song->GetTransportFlags() & MPTRANSPORT_PLAY);
  for (const TrkRowSpan& row : m_view->Tree().VisibleRows()) {
    CRect bar = MeterBar(CRect(0, row.top - m_originY, client.right - 1, row.bottom - m_originY));
    if (bar.top > clip.bottom) break;
    bar.DeflateRect(1, 1);
    if (bar.bottom < clip.top || bar.Height() <= 0) continue;
    dc->FillSolidRect(&bar, RGB(0, 0, 0));
    const POSITION track = row.row->GetTrack();
    int kind = 0;
    double level = 0;
    if (!playing || !track || !m_levelSource || !m_levelSource(track, &kind, &level)) continue;
    int shown = 0;
    // Kind 2 is metered as MIDI: its raw level runs through a peak entry kept for each track, with
    // -1 for a track not seen yet, so its first level shows at once. Other kinds take the level as
    // a fraction of full scale.
    if (kind == 2) {
      auto it = m_peaks.find(track);
      int entry = it != m_peaks.end() ? it->second : -1;
      shown = MidiMeterStep(&entry, static_cast<int>(level));
      m_peaks[track] = entry;
    } else {
      shown = AudioMeterValue(level);
    }
    const MeterSegments s = MeterSegmentsOf(shown);
    int x = bar.left;
    // One pixel of colour and one of gap for each segment, so nine segments reach 17 pixels.
    auto segment = [&](COLORREF c) {
      dc->FillSolidRect(x, bar.top + 1, 1, std::max(0, bar.Height() - 2), c);
      x += 2;
    };
    for (int i = 0; i < s.green; ++i) segment(RGB(26, 255, 75));
    for (int i = 0; i < s.orange; ++i) segment(RGB(255, 101, 35));
    for (int i = 0; i < s.red; ++i) segment(RGB(255, 0, 0));
  }
}

// TRUE starts a 20 ms timer; further calls change nothing while it runs, and without a window
// nothing starts. FALSE also forgets the MIDI peaks, so the next playback begins with fresh
// entries, and repaints to clear the bars.
void CTrkMeterPane::EnableMetering(BOOL on) {
  if (on) {
    if (!m_timer && GetSafeHwnd()) m_timer = SetTimer(kMeterTimer, 20, nullptr);
    return;
  }
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  m_peaks.clear();
  if (GetSafeHwnd()) Invalidate(FALSE);
}

void CTrkMeterPane::OnTimer(UINT_PTR id) {
  // At most one refresh message is queued at a time. The flag is set only when posting worked, and
  // OnRefresh clears it, so slow drawing drops ticks instead of piling up messages.
  if (id != kMeterTimer || m_refreshPending) return;
  if (PostMessage(WM_TRK_METER_REFRESH, 0, 0)) m_refreshPending = true;
}

LRESULT CTrkMeterPane::OnRefresh(WPARAM, LPARAM) {
  m_refreshPending = false;
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  DrawBars(&dc, client);
  return 0;
}

// ---------------------------------------------------------------- column header strip

BEGIN_MESSAGE_MAP(CTrkColumnHeader, CTrkDragPane)
  ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

void CTrkColumnHeader::Draw(CDC* dc, const CRect& clip) {
  CTrkParamPane* cells = m_view->CellPane();
  // The strip has no scroll position of its own: it starts at the cells' origin, so the titles
  // stay over their columns.
  int x = cells ? -cells->m_originX : 0;
  if (cells) {
    if (!m_font.GetSafeHandle()) CreateLocalizedFont(&m_font, 9, this, 700, "ＭＳ Ｐゴシック", "Arial");
    CFont* oldFont = m_font.GetSafeHandle() ? dc->SelectObject(&m_font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    CRect client;
    GetClientRect(&client);
    // The titles sit centred on the client area reaching two pixels below its bottom.
    TEXTMETRIC metrics{};
    dc->GetTextMetrics(&metrics);
    const int textTop = (client.Height() + 2 - metrics.tmHeight) / 2;
    for (const auto& column : cells->Columns()) {
      const int right = x + column->Width();
      if (right >= clip.left) {
        const CRect box(x, client.top, right, client.bottom);
        dc->Draw3dRect(&box, RGB(219, 219, 219), RGB(140, 142, 158));
        // The face is two pixels narrower than its column, so a column of two pixels or less has
        // none to draw.
        if (box.Width() > 2) {
          CResBitmap face(dc, kHeaderBitmap, box.Width() - 2, box.Height(), TRUE);
          face.Draw(dc, x + 1, box.top);
        }
        // The title with its shadow: first the shadow two pixels right and one lower.
        CRect shadow(x + 5, textTop, right, textTop + metrics.tmHeight);
        dc->SetTextColor(RGB(115, 115, 135));
        dc->DrawText(column->Title().c_str(), -1, &shadow, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        CRect title(x + 3, textTop - 1, right, textTop - 1 + metrics.tmHeight);
        dc->SetTextColor(RGB(255, 255, 255));
        dc->DrawText(column->Title().c_str(), -1, &title, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        dc->MoveTo(right, clip.top);
        dc->LineTo(right, clip.bottom);
      }
      x = right;
    }
    if (oldFont) dc->SelectObject(oldFont);
  }
  // By now x is the right edge of the last column, or 0 without a cell pane; only what lies to its
  // right is filled.
  if (x < clip.right) {
    const int left = std::max(x, static_cast<int>(clip.left));
    dc->FillSolidRect(left, clip.top, clip.right - left, clip.Height(), RGB(185, 185, 196));
  }
}

CPoint CTrkColumnHeader::Origin() const {
  const CTrkParamPane* cells = m_view->CellPane();
  return CPoint(cells ? cells->m_originX : 0, 0);
}

// Walks the columns' right edges in content coordinates. A border reaches four pixels to each side
// and is tested before the item: with an edge at 100, x from 96 to 104 gives that column's border
// and x = 95 the column itself. Only right edges count, so the first column's left edge is no
// border.
DWORD CTrkColumnHeader::HitTestItem(int x, int) const {
  const CTrkParamPane* cells = m_view->CellPane();
  if (!cells) return 0;
  int right = 0;
  for (size_t i = 0; i < cells->Columns().size(); ++i) {
    right += cells->Columns()[i]->Width();
    const DWORD index = static_cast<DWORD>(i) << 16;
    if (x - 5 < right && right < x + 5) return index | kBorder;
    if (x < right) return index | kItem;
  }
  return 0;
}

CRect CTrkColumnHeader::GetItemRect(int x, int) const {
  const CTrkParamPane* cells = m_view->CellPane();
  const int index = cells ? cells->ColumnIndexAtX(x) : -1;
  if (index < 0) return CRect(0, 0, 0, 0);
  CRect client;
  GetClientRect(&client);
  return CRect(cells->ColumnLeft(index), client.top, cells->ColumnLeft(index + 1), client.bottom);
}

// Forwards drag results to the cell pane, which holds the columns and saves changes to them. The
// drop target is the column under the release point; when there is none, ColumnIndexAtX gives -1
// and MoveColumn puts the column last. Both windows are repainted because the strip and the cells
// share order and widths.
void CTrkColumnHeader::OnAction(int action, DWORD hit, int x, int) {
  CTrkParamPane* cells = m_view->CellPane();
  if (!cells) return;
  const int index = static_cast<int>(hit >> 16);
  switch (action) {
    case kDrop: cells->MoveColumn(index, cells->ColumnIndexAtX(x)); break;
    case kSize: cells->ResizeColumn(index, x - m_last.x); break;
    case kBorderDoubleClick: cells->FitColumn(index); break;
    default: return;
  }
  Invalidate(FALSE);
  cells->Invalidate(FALSE);
}

void CTrkColumnHeader::OnRButtonDown(UINT flags, CPoint point) {
  // The right button during a drag only cancels it.
  if (IsDragging()) return CTrkDragPane::OnRButtonDown(flags, point);
  CTrkParamPane* cells = m_view->CellPane();
  if (!cells) return;
  const int index = cells->ColumnIndexAtX(point.x + cells->m_originX);
  if (index < 0) return;
  CTrkColumn* column = cells->Columns()[static_cast<size_t>(index)].get();
  const auto items = column->HeaderMenu();
  if (items.empty()) return;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (const auto& item : items) menu.AppendMenu(MF_STRING, item.id, item.text.c_str());
  CPoint screen = point;
  ClientToScreen(&screen);
  const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, screen.x, screen.y, this));
  if (chosen && column->ApplyHeaderChoice(m_view->GetSong(), chosen)) m_view->InvalidateAll();
}

// ---------------------------------------------------------------- information pane

void CTrkInfoLayout::SetSong(CBrevanoDoc* song) {
  for (const Item& item : m_items) item.column->m_song = song;
}

// Returns the first item whose click rectangle holds the point; with `orDraw` a second pass tries
// the drawing rectangles. Single clicks use the first form and double clicks the second, so the
// value of a field with a button reacts to a double click but not to a single one.
int CTrkInfoLayout::ItemAt(CPoint point, bool orDraw) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].hit.PtInRect(point)) return static_cast<int>(i);
  if (orDraw)
    for (size_t i = 0; i < m_items.size(); ++i)
      if (m_items[i].draw.PtInRect(point)) return static_cast<int>(i);
  return -1;
}

void CTrkInfoLayout::Draw(CDC* dc, const CRect& clip, const TrackData& data) const {
  for (const Item& item : m_items) {
    CRect meet;
    if (!meet.IntersectRect(&item.draw, &clip)) continue;
    item.column->Draw(dc, item.draw.left, item.draw.top, item.draw.Height(), data, 0);
  }
}

// Runs the click of the item that was hit and returns what its column reports. The change is left
// in `data` and nothing is written to the song here; that is up to the caller.
BOOL CTrkInfoLayout::Click(CWnd* pane, CPoint point, TrackData* data) {
  const int index = ItemAt(point, false);
  if (index < 0) return FALSE;
  const Item& item = m_items[static_cast<size_t>(index)];
  if (item.button && pane->GetSafeHwnd()) {
    // Pressed for as long as the click's menu or action runs.
    pane->UpdateWindow();
    // Painted straight to the window once pending paints are done, since a paint coming afterwards
    // would wipe the pressed look.
    CClientDC dc(pane);
    CTrkInfoPane::DrawPressedButton(&dc, item.hit.left, item.hit.top);
  }
  const BOOL changed = item.column->OnClick(pane, point.x, point.y, data);
  // Asked again because a click can run a menu, and the pane's window may have gone while it was
  // open.
  if (pane->GetSafeHwnd()) {
    pane->InvalidateRect(&item.draw, FALSE);
    if (item.button) pane->InvalidateRect(&item.hit, FALSE);
  }
  return changed;
}

// Opens the item's editor over its drawing rectangle and returns the column now being edited, or
// null when nothing was hit or BeginEdit declined. The pane keeps the result in m_editing.
CTrkColumn* CTrkInfoLayout::DoubleClick(CWnd* pane, CPoint point, const TrackData& data, CFont* font) {
  const int index = ItemAt(point, true);
  if (index < 0) return nullptr;
  const Item& item = m_items[static_cast<size_t>(index)];
  return item.column->BeginEdit(pane, item.draw, data, CTrkInfoPane::kEditId, font) ? item.column.get() : nullptr;
}

BEGIN_MESSAGE_MAP(CTrkInfoPane, CRollWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_EN_KILLFOCUS(CTrkInfoPane::kEditId, &CTrkInfoPane::OnEditKillFocus)
  ON_MESSAGE(WM_TRK_FINISH_EDIT, &CTrkInfoPane::OnFinishEdit)
END_MESSAGE_MAP()

CTrkInfoPane::CTrkInfoPane(CTrkParamView* view) : CTrkPaneBase(view) {
  using std::make_unique;
  // The places on the two pictures; a button flag marks the small button right of a field.
  const auto head = [](CTrkInfoLayout& l) {
    // An item consists of a column, its label, the rectangle its value is drawn in, the rectangle
    // that reacts to clicks, and the button flag. A field without a button reacts around its own
    // value, one with a button only on the button.
    l.Add(make_unique<CTrkTypeColumn>(79), "Type", CRect(16, 53, 95, 64), CRect(96, 51, 111, 65), 1);
    l.Add(make_unique<CTrkNameColumn>(79), "Name", CRect(16, 84, 111, 95), CRect(16, 83, 111, 98), 0);
  };
  const auto switches = [](CTrkInfoLayout& l, int top, int soloRight, int muteRight) {
    l.Add(make_unique<CTrkRecButton>(), "", CRect(20, top, 46, top + 15), CRect(20, top, 46, top + 15), 0);
    l.Add(make_unique<CTrkSoloButton>(), "", CRect(51, top, soloRight, top + 15), CRect(51, top, soloRight, top + 15), 0);
    l.Add(make_unique<CTrkMuteButton>(), "", CRect(82, top, muteRight, top + 15), CRect(82, top, muteRight, top + 15), 0);
  };
  // A field of the left column with its button, `top` its draw rectangle's top.
  const auto field = [](CTrkInfoLayout& l, auto column, const char* label, int top) {
    // A top of 115 puts the value at 16,115 to 95,126 and the button at 96,113 to 111,127.
    return l.Add(std::move(column), label, CRect(16, top, 95, top + 11), CRect(96, top - 2, 111, top + 12), 1);
  };
  head(m_midi);
  field(m_midi, make_unique<CTrkPortColumn>(79), "Port", 115);
  m_midi.Add(make_unique<CTrkChannelColumn>(28), "Ch", CRect(16, 146, 55, 157), CRect(55, 144, 70, 158), 1);
  m_midi.Add(make_unique<CTrkTransColumn>(28), "Trans", CRect(73, 146, 111, 157), CRect(60, 145, 111, 160), 0);
  switches(m_midi, 175, 76, 107);
  m_midi.Add(make_unique<CTrkOffsetColumn>(79), "Offset", CRect(16, 208, 111, 219), CRect(16, 206, 111, 221), 0);
  field(m_midi, make_unique<CTrkParameterColumn>(79), "Parameter", 239);
  static const char* const kSlots[] = {"Slot 1", "Slot 2", "Slot 3", "Slot 4"};
  // The slots sit 31 pixels apart, at 270, 301, 332 and 363, which puts the field after them at
  // 394.
  for (int slot = 1; slot <= 4; ++slot)
    field(m_midi, make_unique<CTrkInsertColumn>(79, slot, nullptr, true), kSlots[slot - 1], 270 + 31 * (slot - 1));
  auto toneGen = make_unique<CTrkToneGenColumn>(79);
  toneGen->m_followApp = true;
  m_toneGen = field(m_midi, std::move(toneGen), "Tone Generator", 394);
  m_voice = field(m_midi, make_unique<CTrkVoiceColumn>(79), "Voice", 425);

  head(m_audio);
  field(m_audio, make_unique<CTrkChannelColumn>(79), "Ch", 115);
  switches(m_audio, 144, 77, 108);
  m_audio.Add(make_unique<CTrkOffsetColumn>(79), "Offset", CRect(16, 177, 111, 188), CRect(16, 176, 111, 191), 0);
  field(m_audio, make_unique<CTrkParameterColumn>(79), "Parameter", 208);
  m_input = field(m_audio, make_unique<CTrkInputColumn>(79), "Input", 239);
  m_stereo = field(m_audio, make_unique<CTrkStereoColumn>(79), "Mono/Stereo", 270);

  switches(m_folder, 51, 76, 107);
}

CTrkInfoPane::~CTrkInfoPane() = default;

BOOL CTrkInfoPane::PreCreateWindow(CREATESTRUCT& cs) {
  // CS_DBLCLKS is what makes OnLButtonDblClk arrive; without it Windows sends a second button-down
  // message instead.
  if (!cs.lpszClass) cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
  return CRollWnd::PreCreateWindow(cs);
}

int CTrkInfoPane::OnCreate(LPCREATESTRUCT cs) {
  if (CRollWnd::OnCreate(cs) == -1) return -1;
  CreateLocalizedFont(&m_font, 9, this, 600, "ＭＳ Ｐゴシック", "Arial");
  return 0;
}

void CTrkInfoPane::OnDestroy() {
  // The editor is a child of this pane: it goes before the pane.
  if (CEdit* editor = CTrkColumn::InPlaceEditor(); editor && editor->GetParent() == this) CTrkColumn::EndInPlaceEdit();
  m_editing = nullptr;
  CRollWnd::OnDestroy();
}

// Only MIDI and audio tracks get a layout. Null for any other type tells callers that there are no
// fields to draw or click.
CTrkInfoLayout* CTrkInfoPane::LayoutFor(DWORD kind) {
  if (kind == TRACK_MIDI) return &m_midi;
  if (kind == TRACK_AUDIO) return &m_audio;
  return nullptr;
}

void CTrkInfoPane::DrawPressedButton(CDC* dc, int x, int y) {
  const CRect face(x, y, x + kButtonWidth, y + kButtonHeight);
  dc->FillSolidRect(&face, RGB(70, 78, 94));
  dc->Draw3dRect(&face, RGB(30, 34, 44), RGB(200, 204, 214));
  // Three rows of 5, 3 and 1 pixels, each starting one further in, form an arrow pointing down.
  for (int row = 0; row < 3; ++row) dc->FillSolidRect(x + 5 + row, y + 6 + row, 5 - 2 * row, 1, kText);
}

// Paints the panel, labels and empty value boxes for a MIDI or audio track and returns the height
// used, or 0 when the type has no picture; the caller then fills the clip itself. It has to run
// before the layout's Draw, because the columns put their values on top.
int CTrkInfoPane::DrawPicture(CDC* dc, DWORD kind, CTrkInfoLayout* layout) {
  const int height = kind == TRACK_MIDI ? kMidiPictureHeight : kind == TRACK_AUDIO ? kAudioPictureHeight : 0;
  if (!height || !layout) return 0;
  const CRect panel(0, 0, kInfoWidth, height);
  dc->FillSolidRect(&panel, RGB(74, 82, 98));
  dc->Draw3dRect(2, 2, kInfoWidth - 4, height - 4, RGB(132, 140, 156), RGB(36, 40, 50));
  // The panel's name plate.
  CRect plate(8, 10, kInfoWidth - 8, 34);
  dc->FillSolidRect(&plate, RGB(44, 50, 62));
  dc->Draw3dRect(&plate, RGB(30, 34, 44), RGB(132, 140, 156));
  dc->SetTextColor(RGB(228, 232, 240));
  dc->DrawText(kind == TRACK_MIDI ? "MIDI TRACK" : "AUDIO TRACK", -1, &plate, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  for (const CTrkInfoLayout::Item& item : layout->Items()) {
    if (dynamic_cast<CTrkRecColumn*>(item.column.get())) {
      // A switch's raised face with its letter; lit, the switch covers it with its own.
      dc->FillSolidRect(&item.draw, RGB(200, 200, 210));
      dc->Draw3dRect(&item.draw, RGB(255, 255, 255), RGB(104, 104, 118));
      dc->SetTextColor(RGB(81, 86, 102));
      CRect face = item.draw;
      dc->DrawText(item.column->GetText(TrackData{}).c_str(), -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      continue;
    }
    CRect label(item.draw.left, item.draw.top - 15, kInfoWidth - 8, item.draw.top - 2);
    dc->SetTextColor(RGB(196, 202, 214));
    dc->DrawText(item.label.c_str(), -1, &label, DT_LEFT | DT_BOTTOM | DT_SINGLELINE);
    // The value's sunken box stops one pixel short of a button on its right: the MIDI channel's
    // value ends at 55, where its button starts, so the box ends at 54.
    const int right = item.button && item.hit.left >= item.draw.right ? item.hit.left - 1 : item.draw.right;
    CRect well(item.draw.left - 2, item.draw.top - 2, right, item.draw.bottom + 2);
    dc->FillSolidRect(&well, RGB(14, 22, 30));
    dc->Draw3dRect(&well, RGB(30, 34, 44), RGB(150, 156, 170));
    if (!item.button) continue;
    const CRect face(item.hit.left, item.hit.top, item.hit.left + kButtonWidth, item.hit.top + kButtonHeight);
    dc->FillSolidRect(&face, RGB(150, 158, 174));
    dc->Draw3dRect(&face, RGB(220, 224, 232), RGB(44, 50, 62));
    for (int row = 0; row < 3; ++row)
      dc->FillSolidRect(face.left + 5 + row, face.top + 5 + row, 5 - 2 * row, 1, RGB(30, 34, 44));
  }
  return height;
}

// Decides what the pane shows: the current track or, when there is none, the folder under the cell
// pane's cursor. For a folder it returns true with a null track and type 0, so callers that write
// must test the track as well. The outputs are reset first, and the layouts are handed the song
// before anything is drawn or clicked. The callers hold a song read open.
bool CTrkInfoPane::ShownData(POSITION* track, TrackData* data) {
  CBrevanoDoc* song = m_view->GetSong();
  *track = nullptr;
  *data = TrackData{};
  if (!song) return false;
  m_midi.SetSong(song);
  m_audio.SetSong(song);
  m_folder.SetSong(song);
  if (const POSITION current = song->GetCurrentTrack()) {
    if (!song->GetTrackData(current, data)) return false;
    *track = current;
    return true;
  }
  CTrkParamPane* cells = m_view->CellPane();
  if (!cells || cells->m_cursorRow < 0) return false;
  data->type = 0;
  return dynamic_cast<CTrkFolder*>(m_view->Tree().RowObjectAt(cells->m_cursorRow)) != nullptr;
}

void CTrkInfoPane::Draw(CDC* pDC, const CRect& clip) {
  CDC& dc = *pDC;
  CRect client;
  GetClientRect(&client);
  CBrevanoDoc* song = m_view->GetSong();
  CSongEdit read(song, 0);
  if (!song || !read.IsOpen()) return;
  POSITION track = nullptr;
  TrackData data;
  if (!ShownData(&track, &data)) {
    dc.FillSolidRect(&clip, kPlain);
    return;
  }
  CTrkInfoLayout* layout = LayoutFor(data.type);
  CFont* oldFont = m_font.GetSafeHandle() ? dc.SelectObject(&m_font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  const int height = DrawPicture(&dc, data.type, layout);
  if (!height) {
    dc.FillSolidRect(&clip, kPlain);
  } else {
    CRect below(client.left, height, client.right, client.bottom);
    // Below the picture only the part inside the clip is painted: a black line at the left, an
    // edge line when the strip reaches the pane's right side, and the plain ground between them.
    if (below.IntersectRect(&below, &clip)) {
      dc.FillSolidRect(0, below.top, 1, below.Height(), RGB(0, 0, 0));
      if (below.right >= client.right) {
        dc.FillSolidRect(client.right - 1, below.top, 1, below.Height(), kEdge);
        below.right -= 1;
      }
      dc.FillSolidRect(&below, kPlain);
    }
  }
  if (layout) {
    dc.SetTextColor(kText);
    layout->Draw(&dc, clip, data);
  }
  // Comes last, since the picture starts at x = 0 and has covered the left line.
  dc.FillSolidRect(0, clip.top, 1, clip.Height(), RGB(0, 0, 0));
  if (oldFont) dc.SelectObject(oldFont);
}

// Handles a single click. A text field without a button opens its editor and gives FALSE, because
// nothing changes before FinishEdit; other items run their column's click, and changed data is
// written under an edit. The read is closed before the column runs, as the click may wait in a
// menu.
BOOL CTrkInfoPane::ClickAt(CPoint point) {
  // The field being typed into keeps its text before the click reads the track.
  if (m_editing) FinishEdit();
  CBrevanoDoc* song = m_view->GetSong();
  POSITION track = nullptr;
  TrackData data;
  {
    CSongEdit read(song, 0);
    if (!song || !read.IsOpen() || !ShownData(&track, &data)) return FALSE;
  }
  CTrkInfoLayout* layout = LayoutFor(data.type);
  if (!layout || !track) return FALSE;
  // A text field takes its editor at once: typing then goes into the field, never elsewhere.
  if (const int index = layout->ItemAt(point, false); index >= 0) {
    const CTrkInfoLayout::Item& item = layout->Items()[static_cast<size_t>(index)];
    if (!item.button && item.column->EditsText()) {
      m_editing = layout->DoubleClick(this, point, data, &m_font);
      return FALSE;
    }
  }
  if (!layout->Click(this, point, &data)) return FALSE;
  CSongEdit edit(song, 1, "Change Track Parameter");
  if (!edit.IsOpen()) return FALSE;
  song->SetTrackData(track, &data, TRUE);
  m_view->InvalidateAll();
  return TRUE;
}

// Unlike ClickAt this also accepts the value area of a field with a button, so such a field can be
// typed into. TRUE means that an editor is now open.
BOOL CTrkInfoPane::DoubleClickAt(CPoint point) {
  CBrevanoDoc* song = m_view->GetSong();
  POSITION track = nullptr;
  TrackData data;
  {
    CSongEdit read(song, 0);
    if (!song || !read.IsOpen() || !ShownData(&track, &data) || !track) return FALSE;
  }
  CTrkInfoLayout* layout = LayoutFor(data.type);
  if (!layout) return FALSE;
  m_editing = layout->DoubleClick(this, point, data, &m_font);
  return m_editing != nullptr;
}

// The text and the cancel flag are read before EndInPlaceEdit takes the editor away. m_editing is
// cleared at the start, so the focus loss during that removal posts no second finish. ApplyText
// puts the text into the track data; when it returns false, nothing is written.
BOOL CTrkInfoPane::FinishEdit() {
  CTrkColumn* column = m_editing;
  m_editing = nullptr;
  CBrevanoDoc* song = m_view->GetSong();
  const POSITION track = song ? song->GetCurrentTrack() : nullptr;
  if (!column || !track) {
    CTrkColumn::EndInPlaceEdit();
    return FALSE;
  }
  CSongEdit edit(song, 1);
  TrackData data;
  if (!edit.IsOpen() || !song->GetTrackData(track, &data)) {
    CTrkColumn::EndInPlaceEdit();  // the song is busy: the text goes
    return FALSE;
  }
  CEdit* editor = CTrkColumn::InPlaceEditor();
  if (!editor) return FALSE;
  const bool cancelled = CTrkColumn::InPlaceEditCancelled();
  CString text;
  editor->GetWindowText(text);
  CTrkColumn::EndInPlaceEdit();
  if (cancelled || !column->ApplyText(text.str(), &data)) return FALSE;
  song->SetTrackData(track, &data, TRUE);
  m_view->InvalidateAll();
  return TRUE;
}

void CTrkInfoPane::OnEditKillFocus() {
  // The editor goes after its own notification has returned; one already going (ended, or
  // replaced by the next field's) has nothing left to finish.
  CEdit* editor = CTrkColumn::InPlaceEditor();
  // The window handle goes along so that OnFinishEdit can tell this editor from one opened in the
  // meantime.
  if (m_editing && editor) PostMessage(WM_TRK_FINISH_EDIT, reinterpret_cast<WPARAM>(editor->GetSafeHwnd()), 0);
}

LRESULT CTrkInfoPane::OnFinishEdit(WPARAM editor, LPARAM) {
  // Only for the editor that lost the focus: a later field's editor may stand in its place.
  CEdit* now = CTrkColumn::InPlaceEditor();
  if (now && reinterpret_cast<WPARAM>(now->GetSafeHwnd()) == editor) FinishEdit();
  return 0;
}

void CTrkInfoPane::OnLButtonDown(UINT, CPoint point) { ClickAt(point); }

void CTrkInfoPane::OnLButtonDblClk(UINT, CPoint point) { DoubleClickAt(point); }

// ---------------------------------------------------------------- the view

BEGIN_MESSAGE_MAP(CTrkParamView, CView)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
  ON_WM_HSCROLL()
  ON_WM_TIMER()
  ON_MESSAGE(WM_TRK_REBUILD_ROWS, &CTrkParamView::OnRebuildRows)
  ON_MESSAGE(WM_TRK_FINISH_EDIT, &CTrkParamView::OnFinishEdit)
END_MESSAGE_MAP()

CTrkParamView::CTrkParamView() = default;

// The view owns the five panes that OnCreate makes with new, also when creating one of their
// windows failed.
CTrkParamView::~CTrkParamView() {
  delete m_cells;
  delete m_numbers;
  delete m_meter;
  delete m_header;
  delete m_info;
}

// The song is reached through the ISongDocument interface. A document without that interface, or
// no document at all, gives null.
CBrevanoDoc* CTrkParamView::GetSong() const {
  auto* doc = dynamic_cast<ISongDocument*>(GetDocument());
  return doc ? &doc->Song() : nullptr;
}

int CTrkParamView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  CWinApp* app = AfxGetApp();
  // The setting defaults to 1, so the information pane is hidden, with width 0, only when a 0 has
  // been stored.
  m_infoWidth = app && !app->GetProfileInt("Track View Setup", "Show Track Info", 1) ? 0 : kInfoWidth;
  m_cells = new CTrkParamPane(this);
  m_numbers = new CTrkNumberPane(this);
  m_meter = new CTrkMeterPane(this);
  // The meter pane asks for levels through this function, which looks up the song anew on each
  // call. It captures the view, which outlives the pane because its destructor deletes it.
  m_meter->m_levelSource = [this](POSITION track, int* kind, double* level) {
    return SongTrackLevel(GetSong(), track, kind, level);
  };
  m_header = new CTrkColumnHeader(this);
  m_info = new CTrkInfoPane(this);
  // From left to right: the information pane of width W, the numbers at W, the meters at W + 25,
  // and the cells with their header strip at W + 50. LayoutPanes uses the same offsets, and the
  // two must agree.
  const int W = m_infoWidth, H = m_headerHeight;
  if (!m_cells->CreatePane(this, W + 50, H, 100, 100, WS_CHILD | WS_VISIBLE)) return -1;
  if (!m_header->CreatePane(this, W + 50, H - kColumnHeaderHeight, 100, kColumnHeaderHeight, WS_CHILD | WS_VISIBLE))
    return -1;
  // Created even when hidden, and at least one pixel wide, so ShowInformation only has to show and
  // place it.
  if (!m_info->CreatePane(this, 0, 0, std::max(W, 1), 300, WS_CHILD | (W ? WS_VISIBLE : 0))) return -1;
  if (!m_meter->CreatePane(this, W + 25, H, kMeterWidth, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS)) return -1;
  if (!m_numbers->CreatePane(this, W, H, kNumberWidth, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS)) return -1;
  return 0;
}

// Sizes are cut to 0 when the view is smaller than the fixed parts: cx = 40 with W = 0 would
// otherwise give the cells a width of -10. The handle checks let this run before all the panes
// have windows.
void CTrkParamView::LayoutPanes(int cx, int cy) {
  const int W = m_infoWidth, H = m_headerHeight;
  if (m_header && m_header->GetSafeHwnd()) m_header->MovePane(W + 50, H - kColumnHeaderHeight, std::max(0, cx - W - 50), kColumnHeaderHeight, TRUE);
  if (m_info && m_info->GetSafeHwnd()) m_info->MovePane(0, 0, W, cy, TRUE);
  if (m_numbers && m_numbers->GetSafeHwnd()) m_numbers->MovePane(W, H, kNumberWidth, std::max(0, cy - H), TRUE);
  if (m_meter && m_meter->GetSafeHwnd()) m_meter->MovePane(W + 25, H, kMeterWidth, std::max(0, cy - H), TRUE);
  if (m_cells && m_cells->GetSafeHwnd()) m_cells->MovePane(W + 50, H, std::max(0, cx - W - 50), std::max(0, cy - H), TRUE);
}

void CTrkParamView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  LayoutPanes(cx, cy);
}

// The height covers the column header strip and the area above it, so it is not allowed below the
// strip's own height. Before the window exists only the value is kept, and OnCreate places the
// panes by it.
void CTrkParamView::SetHeaderHeight(int h) {
  m_headerHeight = std::max(h, kColumnHeaderHeight);
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  LayoutPanes(client.Width(), client.Height());
  Invalidate(FALSE);
}

void CTrkParamView::ShowInformation(BOOL show) {
  // The positions of the other panes start from this width, so the layout has to follow the
  // change.
  m_infoWidth = show ? kInfoWidth : 0;
  if (m_info && m_info->GetSafeHwnd()) m_info->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  CRect client;
  GetClientRect(&client);
  LayoutPanes(client.Width(), client.Height());
  Invalidate(FALSE);
}

void CTrkParamView::OnDraw(CDC* dc) {
  const int W = m_infoWidth, H = m_headerHeight;
  // The strip above the column headers grows and shrinks with the conductor lanes: clear it, so
  // the header drawn at an earlier height does not stay behind.
  CRect client;
  GetClientRect(&client);
  CRect above(W, 0, client.right, H - kColumnHeaderHeight);
  if (!above.IsRectEmpty()) dc->FillSolidRect(&above, ::GetSysColor(COLOR_WINDOW));
  CRect corner(W, H - kColumnHeaderHeight, W + 50, H);
  dc->FillSolidRect(&corner, RGB(225, 225, 232));
  CPen pen(PS_SOLID, 1, RGB(219, 219, 219));
  CPen* old = dc->SelectObject(&pen);
  dc->MoveTo(W + 25, H - kColumnHeaderHeight);
  dc->LineTo(W + 25, H);
  dc->SelectObject(old);
  CFont font;
  CreateLocalizedFont(&font, 9, this, 700, "ＭＳ Ｐゴシック", "Arial");
  CFont* oldFont = dc->SelectObject(&font);
  dc->SetBkMode(TRANSPARENT);
  // Draws the shadow first and then the white text two pixels to the left and one up, the same
  // offsets as the titles in the header strip.
  auto label = [&](const char* text, int left) {
    CRect cell(left + 5, H - kColumnHeaderHeight, left + 25, H);
    dc->SetTextColor(RGB(115, 115, 135));
    dc->DrawText(text, -1, &cell, DT_SINGLELINE | DT_VCENTER);
    cell.OffsetRect(-2, -1);
    dc->SetTextColor(RGB(255, 255, 255));
    dc->DrawText(text, -1, &cell, DT_SINGLELINE | DT_VCENTER);
  };
  label("Trk", W);
  label("Lv", W + 25);
  dc->SelectObject(oldFont);
}

int CTrkParamView::OriginY() const { return m_cells ? m_cells->m_originY : 0; }

void CTrkParamView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  {
    CSongEdit read(song, 0);
    POSITION first = song->Tracks().GetHeadPosition();
    if (first) song->Tracks().GetNext(first);
    if (first && !song->GetCurrentTrack()) song->SetCurrentTrack(first);
  }
  // The saved view is read first, because the zoom and row heights must be known when the rows are
  // built. RebuildRows follows in any case, as loading rebuilds only after a readable stream.
  LoadFromSongFile();
  RebuildRows();
}

void CTrkParamView::OnUpdate(CView*, LPARAM, CObject* object) {
  // A track edit repaints its own row (OnSongNotify); everything else may show in any row.
  if (auto* msg = dynamic_cast<CMPmsg*>(object);
      msg && msg->m_record.kind == MPNOTIFY_EDIT && msg->m_record.level == MPLEVEL_TRACK)
    return;
  InvalidateAll();
}

void CTrkParamView::SetMetering(DWORD transport) {
  if (m_meter) m_meter->EnableMetering((transport & MPTRANSPORT_PLAY) ? TRUE : FALSE);
}

void CTrkParamView::InvalidateAll() {
  Invalidate(FALSE);
  for (CWnd* w : {static_cast<CWnd*>(m_cells), static_cast<CWnd*>(m_numbers), static_cast<CWnd*>(m_meter),
                  static_cast<CWnd*>(m_header), static_cast<CWnd*>(m_info)})
    if (w && w->GetSafeHwnd()) w->Invalidate(FALSE);
}

void CTrkParamView::InvalidateWithBlockArea() {
  InvalidateAll();
  if (m_blockView && m_blockView->GetRoll() && m_blockView->GetRoll()->GetSafeHwnd())
    m_blockView->GetRoll()->Invalidate(FALSE);
}

// Records that `oldTrack` now stands at `newTrack` and marks a rebuild as due; PostRebuild has to
// follow to get it. An earlier hint that ended at `oldTrack` is dropped, as the new one replaces
// it. GetNext has already moved p on, so removing `here` does not break the walk.
void CTrkParamView::ScheduleRebuild(POSITION oldTrack, POSITION newTrack) {
  for (POSITION p = m_hints.GetHeadPosition(); p;) {
    POSITION here = p;
    const CNotifyObj* hint = m_hints.GetNext(p);
    if (hint->m_kind == NOTIFYOBJ_CHANGED && hint->m_ids.track == oldTrack) m_hints.RemoveAt(here);
  }
  const MPOBJECTID ids{newTrack, nullptr, nullptr};
  m_hints.AddTail(new CNotifyObj(NOTIFYOBJ_CHANGED, &ids, 0));
  m_rebuildPending = true;
}

// Visits the voice columns of the cell pane and then the voice item of the information pane. That
// item is given the song first, since it can be needed before ShownData has handed the song to the
// layouts.
void CTrkParamView::ForEachVoiceColumn(const std::function<void(CTrkVoiceColumn&)>& f) {
  if (!m_cells) return;
  for (auto& column : m_cells->Columns())
    if (auto* voice = dynamic_cast<CTrkVoiceColumn*>(column.get())) f(*voice);
  if (m_info) {
    m_info->GetVoiceItem().m_song = GetSong();
    f(m_info->GetVoiceItem());
  }
}

void CTrkParamView::ShowTrackInInformation(POSITION track) {
  ForEachVoiceColumn([&](CTrkVoiceColumn& v) { v.RefreshVoice(track); });
  if (m_info && m_info->GetSafeHwnd()) m_info->Invalidate(FALSE);
}

void CTrkParamView::ReplaceTrack(POSITION oldTrack, POSITION newTrack) {
  // The row keeps its height and folder under the track's new position.
  if (CTrkObj* row = m_tree.FindRowOfTrack(oldTrack); row && newTrack) row->SetTrack(newTrack);
  ScheduleRebuild(oldTrack, newTrack);
}

// Turns a pending rebuild into a single posted message, however many changes ask for it before the
// message runs. If posting fails, m_rebuildPending stays set and a later track notification tries
// again.
void CTrkParamView::PostRebuild() {
  if (!m_rebuildPosted && GetSafeHwnd()) {
    if (!PostMessage(WM_TRK_REBUILD_ROWS, 0, 0)) return;
    m_rebuildPosted = true;
  }
  m_rebuildPending = false;
}

void CTrkParamView::OnTimer(UINT_PTR id) {
  if (id != kRowsRetryTimer) return;
  KillTimer(id);
  PostRebuild();
}

LRESULT CTrkParamView::OnFinishEdit(WPARAM, LPARAM) {
  // A press on the editor's own spin arrows takes the focus for a moment: the edit goes on, and
  // the arrows hand the focus back once they have stepped.
  if (const CWnd* spin = CTrkColumn::InPlaceSpin(); spin && spin->GetSafeHwnd() && (::GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
    CPoint cursor;
    CRect arrows;
    ::GetCursorPos(&cursor);
    spin->GetWindowRect(&arrows);
    if (arrows.PtInRect(cursor)) return 0;
  }
  if (m_cells) m_cells->FinishEdit(CTrkColumn::InPlaceEditCancelled());
  return 0;
}

LRESULT CTrkParamView::OnRebuildRows(WPARAM, LPARAM) {
  // Cleared before the rebuild, so a change notified from now on can post a new message.
  m_rebuildPosted = false;
  RebuildRows();
  return 0;
}

// Refills the row tree from the song's track list. A song that cannot be read leaves the old rows
// in place and starts the retry timer. Heights from a loaded stream are used once and cleared only
// after the tree was rebuilt, so a retry still has them.
void CTrkParamView::RebuildRows() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  CSongEdit read(song, 0);
  if (!read.IsOpen()) {
    // The song is busy: again shortly, not at once (that would never let the song go).
    if (GetSafeHwnd()) SetTimer(kRowsRetryTimer, 50, nullptr);
    return;
  }
  std::vector<TrkRowSource> tracks;
  POSITION p = song->Tracks().GetHeadPosition();
  // The first entry of the track list gets no row; rows begin with the second.
  if (p) song->Tracks().GetNext(p);
  while (p) {
    POSITION track = p;
    TrackData d;
    if (!song->GetNextTrackData(&p, &d)) break;
    tracks.push_back({track, static_cast<int>(d.folder)});
  }
  m_tree.Rebuild(tracks, m_savedHeights, m_zoom);
  m_savedHeights.clear();
  m_hints.RemoveAll();
  // Ends the read here, before the parameters are stored and the panes repainted, rather than at
  // the end of the method.
  read.Close();
  StoreParametersInSong();
  InvalidateWithBlockArea();
}

// Picks the track whose row should stay put during a row zoom: first one with a selected block in
// sight, then the current track if its row is in sight, then the first track of the first row
// reaching into sight. Null means that there is no anchor, as with no block area window or a busy
// song.
POSITION CTrkParamView::RowZoomAnchor(int originY) const {
  CBrevanoDoc* song = GetSong();
  CTrkBlkRoll* roll = m_blockView ? m_blockView->GetRoll() : nullptr;
  if (!song || !roll || !roll->GetSafeHwnd()) return nullptr;
  CSongEdit read(song, 0);
  if (!read.IsOpen()) return nullptr;
  CRect client;
  roll->GetClientRect(&client);
  // A selected block in sight holds its track's row in place.
  POSITION p = song->Tracks().GetHeadPosition();
  if (p) song->Tracks().GetNext(p);
  for (; p; song->Tracks().GetNext(p))
    for (POSITION b = song->GetFirstBlockPosition(p); b;) {
      const POSITION block = b;
      BlockData bd;
      if (!song->GetNextBlockData(p, &b, &bd)) break;
      CRect r = roll->GetBlockItemRect(p, block), both;
      if (song->IsBlockSelected(block) && both.IntersectRect(&r, &client)) return p;
    }
  // Else the current track in sight, else the first row reaching into sight.
  if (const POSITION current = song->GetCurrentTrack()) {
    const TrkRowSpan span = m_tree.TrackRowSpan(current);
    if (span.top >= 0 && span.bottom - originY > 0 && span.top - originY < client.bottom) return current;
  }
  for (const TrkRowSpan& row : m_tree.VisibleRows())
    if (row.bottom - originY > 0) {
      const std::vector<POSITION> tracks = m_tree.TracksOfRow(row.row);
      return tracks.empty() ? nullptr : tracks.front();
    }
  return nullptr;
}

void CTrkParamView::SetRowZoom(int level) {
  level = std::clamp(level, kMinRowZoom, kMaxRowZoom);
  if (level == m_zoom) return;
  CTrkBlkRoll* roll = m_blockView ? m_blockView->GetRoll() : nullptr;
  const int originY = roll ? roll->m_originY : 0;
  // The anchor's row stays where it is on the screen.
  const POSITION anchor = RowZoomAnchor(originY);
  // The anchor is measured before ZoomRows changes the heights. With its top at 200 and the origin
  // at 150 it shows at 50; if the zoom moves the top to 400, the new origin is 400 - 50 = 350 and
  // it shows at 50 again. Without an anchor the present scroll position is kept, at 20 pixels a
  // step.
  const int offset = anchor ? m_tree.TrackRowSpan(anchor).top - originY : 0;
  m_tree.ZoomRows(m_zoom, level);
  m_zoom = level;
  if (m_blockView)
    m_blockView->ScrollRowsTo(anchor ? m_tree.TrackRowSpan(anchor).top - offset : m_blockView->GetVScrollPos() * 20,
                              m_tree.TotalVisibleHeight());
  StoreParametersInSong();
  InvalidateWithBlockArea();
}

void CTrkParamView::ScrollPanes(int dx, int dy) {
  // The panes that draw rows scroll together, so their rows stay level with each other.
  for (CRollWnd* pane : {static_cast<CRollWnd*>(m_cells), static_cast<CRollWnd*>(m_numbers), static_cast<CRollWnd*>(m_meter)})
    if (pane) pane->ScrollBy(dx, dy);
}

void CTrkParamView::OnHScroll(UINT code, UINT pos, CScrollBar*) { HScroll(code, static_cast<int>(pos)); }

void CTrkParamView::HScroll(UINT code, int position) {
  if (!m_cells) return;
  CRect client;
  GetClientRect(&client);
  int next = 0, shift = 0;
  if (!HorizontalScrollStep(code, position, GetScrollPos(SB_HORZ), client.Width() / kScrollUnit, m_cells->m_originX,
                            &next, &shift))
    return;
  int low = 0, high = 0;
  GetScrollRange(SB_HORZ, &low, &high);
  // A step to the right can pass the present end of the bar. The range has to grow first, as
  // Windows would otherwise hold the position at the old end.
  if (next > high) SetScrollRange(SB_HORZ, low, next, FALSE);
  SetScrollPos(SB_HORZ, next, TRUE);
  // The header strip draws at the cells' origin.
  m_cells->ScrollBy(shift, 0);
  if (m_header && m_header->GetSafeHwnd()) m_header->Invalidate(FALSE);
}

void CTrkParamView::ResizeRow(int row, int delta) {
  CTrkObj* r = m_tree.RowObjectAt(row);
  if (!r) return;
  r->SetHeight(r->GetHeight() + delta);
  // The block area shares these row heights, so what it has cached for drawing is dropped before
  // the repaint.
  if (m_blockView && m_blockView->GetRoll()) m_blockView->GetRoll()->ClearDrawingCache();
  StoreParametersInSong();
  InvalidateWithBlockArea();
}

BOOL CTrkParamView::DropRowAt(int row, int y) {
  CTrkObj* dragged = m_tree.RowObjectAt(row);
  if (!dragged) return FALSE;
  // Above the first row is the first track's row: a track never goes before track 1's place.
  CTrkObj* target = y < 0 ? m_tree.RowObjectAt(0) : m_tree.RowObjectAt(m_tree.RowAtY(y, true));
  // A drop on the dragged row itself, or where no row is found, changes nothing.
  if (!target || target == dragged) return FALSE;
  return MoveRowToFolder(dragged, target);
}

// Moves the tracks of the dragged row behind the last track of the target row and gives them the
// target's folder number; a folder row takes all its tracks along. The move is refused when the
// track to go behind is itself among those moved, as when a folder is dropped on one of its own
// tracks.
BOOL CTrkParamView::MoveRowToFolder(CTrkObj* dragged, CTrkObj* target) {
  CBrevanoDoc* song = GetSong();
  if (!song || !dragged || !target) return FALSE;
  const std::vector<POSITION> moving = m_tree.TracksOfRow(dragged);
  const std::vector<POSITION> targets = m_tree.TracksOfRow(target);
  if (moving.empty() || targets.empty()) return FALSE;
  POSITION after = targets.back();
  if (std::find(moving.begin(), moving.end(), after) != moving.end()) return FALSE;
  const DWORD folder = static_cast<DWORD>(target->GetFolderNumber());
  CSongEdit edit(song, 1, "Arrange Tracks");
  if (!edit.IsOpen()) return FALSE;
  for (POSITION t : moving) {
    TrackData d;
    if (!song->GetTrackData(t, &d)) continue;
    d.folder = folder;
    song->SetTrackData(t, &d, TRUE);
    // Each moved track becomes the place for the next, which keeps their order: A and B moved
    // behind T give T, A, B. The folder is written before the move, while t is still the track's
    // position, and MoveTrack returns the new one.
    if (POSITION moved = song->MoveTrack(t, after)) after = moved;
  }
  // Closed before RebuildRows, which opens a read of its own.
  edit.Close();
  RebuildRows();
  return TRUE;
}

// Decides how much a song change repaints: a ports notice all panes, a track edit that track's row
// and the information pane, other kinds the information pane alone. The row is looked up under the
// track's first position before ReplaceTrack puts the second one into the tree.
void CTrkParamView::OnSongNotify(const tagMPNOTIFY& r) {
  // The idle tick changes nothing; repainting on it would also wipe a button shown pressed
  // while its menu runs.
  if (r.kind == MPNOTIFY_IDLE) return;
  // Any change may show on the information pane: the mixer's routing as much as the track's.
  if (m_info && m_info->GetSafeHwnd()) m_info->Invalidate(FALSE);
  if (r.kind == MPNOTIFY_PORTS) {
    InvalidateAll();
    return;
  }
  if (r.kind != MPNOTIFY_EDIT || r.level != MPLEVEL_TRACK) return;
  // The track's own row in the panes that draw rows, and the information pane that shows it.
  const TrkRowSpan span = m_tree.TrackRowSpan(r.first.track);
  if (span.top >= 0) {
    for (CWnd* pane : {static_cast<CWnd*>(m_cells), static_cast<CWnd*>(m_numbers), static_cast<CWnd*>(m_meter)}) {
      if (!pane || !pane->GetSafeHwnd()) continue;
      CRect client;
      pane->GetClientRect(&client);
      CRect row(client.left, span.top - OriginY(), client.right, span.bottom - OriginY() + 1);
      pane->InvalidateRect(&row, FALSE);
    }
  }
  // A remembered voice name follows its track to a new position and goes with a deleted one.
  if (r.code & 0x40000) ForEachVoiceColumn([&](CTrkVoiceColumn& v) { v.MoveCachedVoice(r.first.track, nullptr); });
  else if (r.second.track && r.second.track != r.first.track)
    ForEachVoiceColumn([&](CTrkVoiceColumn& v) { v.MoveCachedVoice(r.first.track, r.second.track); });
  // The bit 0x40000 tested above is part of this mask, so forgetting a remembered voice also
  // schedules a rebuild. Bit 0x100 is looked at only when no bit of the mask is set; ReplaceTrack
  // then schedules the rebuild itself.
  if (r.code & 0x260002) ScheduleRebuild(r.first.track, r.second.track);
  else if (r.code & 0x100) ReplaceTrack(r.first.track, r.second.track);
  if (m_rebuildPending) PostRebuild();
}

// Ctrl zooms horizontally, Shift zooms the rows, and the plain wheel scrolls the block area by one
// line for each message, whatever the size of delta. Ctrl is tested first, so it wins when both
// keys are held. Without a block view the message counts as unhandled.
BOOL CTrkParamView::OnMouseWheel(UINT keys, short delta, CPoint) {
  if (!m_blockView) return FALSE;
  if (keys & MK_CONTROL) {
    m_blockView->ZoomHorizontally(delta > 0);
    return TRUE;
  }
  if (keys & MK_SHIFT) {
    m_blockView->ZoomVertically(delta < 0);
    return TRUE;
  }
  if (delta == 0) return FALSE;
  m_blockView->VScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  return TRUE;
}

// ---- The stream ----

std::vector<uint8_t> CTrkParamView::WriteParameters() const {
  TrackViewParams p;
  p.zoom = m_zoom;
  p.heights = m_tree.TrackRowHeights();
  // Without a song or a current track, currentTrack keeps the value TrackViewParams starts with.
  if (CBrevanoDoc* song = GetSong()) {
    int index = -1;
    if (song->GetCurrentTrack() && song->GetTrackIndex(song->GetCurrentTrack(), &index)) p.currentTrack = index;
  }
  return WriteTrackViewParams(p);
}

// Applies a saved view: current track, zoom and row heights. Nothing is touched unless the stream
// can be read for this song's track count, so false leaves the view as it was. The heights only
// wait in m_savedHeights; the caller has to run RebuildRows to bring them to the rows.
bool CTrkParamView::ReadParameters(const std::vector<uint8_t>& bytes) {
  CBrevanoDoc* song = GetSong();
  if (!song) return false;
  TrackViewParams p;
  if (!ReadTrackViewParams(bytes.data(), bytes.size(), song->Tracks().GetCount(), &p)) return false;
  if (p.currentTrack >= 0) {
    int i = 0;
    // The stream holds a place in the track list and not a position, so the list is walked and
    // counted from 0 at its head.
    for (POSITION t = song->Tracks().GetHeadPosition(); t; ++i) {
      POSITION here = t;
      song->Tracks().GetNext(t);
      if (i == p.currentTrack) song->SetCurrentTrack(here);
    }
  }
  m_zoom = p.zoom;
  m_savedHeights = p.heights;
  if (m_blockView) m_blockView->SetRowZoom(m_zoom);
  return true;
}

HRESULT CTrkParamView::SaveParameters(IStorage* storage) const {
  if (!storage) return E_POINTER;
  return WriteTrackViewParameters(storage, WriteParameters());
}

HRESULT CTrkParamView::LoadFromSongFile() {
  CBrevanoDoc* song = GetSong();
  auto* doc = dynamic_cast<ISongDocument*>(GetDocument());
  if (!song || !doc || (song->GetLoadedFileType() != FILETYPE_SONG && song->GetLoadedFileType() != FILETYPE_SONG_WAVES))
    return S_FALSE;
  // The stream as it was read with the song from its own storage of the file (a file holds one
  // storage a song, and stays open while its songs are made).
  const SongFileState& state = doc->FileState();
  // Reports that the song brought no track view with it. OnInitialUpdate ignores the result and
  // goes on to build the rows with the values the view already has.
  if (!state.hasTrackView) return E_FAIL;
  // A damaged stream leaves the defaults; the song opens all the same.
  if (ReadParameters(state.trackView)) RebuildRows();
  return S_OK;
}

// Works like LoadFromSongFile, but from a storage the caller supplies. S_OK says that the stream
// was read, not that its contents could be used.
HRESULT CTrkParamView::LoadParameters(IStorage* storage) {
  if (!storage) return E_POINTER;
  std::vector<BYTE> bytes;
  if (FAILED(ReadTrackViewParameters(storage, &bytes))) return E_FAIL;
  // A damaged stream leaves the defaults; the song opens all the same.
  if (ReadParameters(bytes)) RebuildRows();
  return S_OK;
}

// Keeps the copy held with the document up to date; RebuildRows, SetRowZoom and ResizeRow call it
// after their changes. The flag is set along with the bytes because LoadFromSongFile tests it
// before it looks at them.
void CTrkParamView::StoreParametersInSong() {
  auto* doc = dynamic_cast<ISongDocument*>(GetDocument());
  if (!doc) return;
  doc->FileState().trackView = WriteParameters();
  doc->FileState().hasTrackView = true;
}
