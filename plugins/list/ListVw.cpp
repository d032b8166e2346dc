/*
 * Builds the list window's frame around the grid and routes input to it. OnCreate makes the scroll
 * bars, the grid and the header; OnInitialUpdate then lets the grid read the document and fills
 * the frame's block combo from the result. Menu, key, wheel and scroll messages become calls on
 * m_grid, which owns the rows, the cursor and the selection, while this class keeps the filter
 * flags and the header. Column widths exist twice, in the header and in m_grid.m_widths, and the
 * handlers here keep both in step. Song positions and document hints pass through to the grid,
 * whose answers set the vertical bar.
 */
#include "plugins/list/ListVw.h"

#include <algorithm>
#include <cstring>

#include "framework/doc/ViewHints.h"
#include "framework/ui/ColorListDlg.h"
#include "framework/ui/EditorBars.h"
#include "framework/ui/TrackTreeDlg.h"
#include "framework/view/EventRepeatDlg.h"
#include "plugins/list/ListDoc.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ListPropPage.h"
#include "plugins/list/ListVariant.h"
#include "plugins/list/ToneMapDlg.h"
#include "plugins/list/ValueBox.h"
#include "platform/afx/ui/FontDialog.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
// The index is the column number the grid uses: 0 to 2 are measure, beat and tick, 3 the channel,
// 4 the event type and 5 to 8 its values. Reordering the titles alone would put them over the
// wrong cells.
const char* const kTitles[kListColumns] = {"L1", "L2", "L3", "CH", "Type", "Value1", "Value2", "Value3", "Value4"};
// Height in pixels of the header strip above the grid. The 20 that divides widths for the
// horizontal bar is a separate scroll unit and need not change with it.
constexpr int kBand = 20;
constexpr LPCTSTR kSettings = "Settings";
constexpr LPCSTR kJapaneseFace = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";
}  // namespace

// The framework creates the view through its runtime class, so the default constructor has to stay
// enough to build one.
IMPLEMENT_DYNCREATE(CListVw, CView)

BEGIN_MESSAGE_MAP(CListVw, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_VSCROLL()
  ON_WM_HSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETFOCUS()
  ON_MESSAGE(WM_USER + 100, &CListVw::OnPosition)
  ON_COMMAND(list::kCmdUndo, &CListVw::OnUndo)
  ON_COMMAND(list::kCmdRedo, &CListVw::OnRedo)
  ON_UPDATE_COMMAND_UI(list::kCmdUndo, &CListVw::OnUpdateUndo)
  ON_UPDATE_COMMAND_UI(list::kCmdRedo, &CListVw::OnUpdateRedo)
  ON_COMMAND(list::kCmdDelete, &CListVw::OnDelete)
  ON_UPDATE_COMMAND_UI(list::kCmdDelete, &CListVw::OnUpdateSelectionCommand)
  ON_COMMAND(list::kCmdCopy, &CListVw::OnCopy)
  ON_UPDATE_COMMAND_UI(list::kCmdCopy, &CListVw::OnUpdateSelectionCommand)
  ON_COMMAND(list::kCmdCut, &CListVw::OnCut)
  ON_UPDATE_COMMAND_UI(list::kCmdCut, &CListVw::OnUpdateSelectionCommand)
  ON_COMMAND(list::kCmdPaste, &CListVw::OnPaste)
  ON_COMMAND(list::kCmdRepeat, &CListVw::OnRepeat)
  ON_COMMAND_RANGE(list::kCmdInsertFirst, list::kCmdInsertLast, &CListVw::OnInsertEvent)
  ON_UPDATE_COMMAND_UI_RANGE(list::kCmdInsertFirst, list::kCmdInsertLast, &CListVw::OnUpdateInsertEvent)
  ON_COMMAND(list::kCmdInsertAudio, &CListVw::OnInsertAudio)
  ON_UPDATE_COMMAND_UI(list::kCmdInsertAudio, &CListVw::OnUpdateInsertAudio)
  ON_UPDATE_COMMAND_UI(list::kCmdPaste, &CListVw::OnUpdatePaste)
  ON_COMMAND_RANGE(list::kCmdSelectFirst, list::kCmdSelectLast, &CListVw::OnSelectCommand)
  ON_COMMAND_RANGE(list::kCmdStepPlus, list::kCmdOpenEditor, &CListVw::OnKeyCommand)
  // Not the next-block key between them: the page's.
  ON_COMMAND_RANGE(list::kCmdUp, list::kCmdCancelSelect, &CListVw::OnKeyCommand)
  ON_COMMAND_RANGE(list::kCmdRowBlock, list::kCmdRowBlock, &CListVw::OnKeyCommand)
  ON_COMMAND_RANGE(list::kCmdVelocityFirst, list::kCmdVelocityLast, &CListVw::OnKeyCommand)
  ON_COMMAND_RANGE(list::kCmdNoteFirst, list::kCmdNoteLast, &CListVw::OnKeyCommand)
  ON_COMMAND_RANGE(list::kCmdGateFirst, list::kCmdGateLast, &CListVw::OnKeyCommand)
  ON_COMMAND_RANGE(list::kCmdMeasurePlay, list::kCmdMeasurePlay, &CListVw::OnKeyCommand)
  ON_COMMAND_RANGE(list::kCmdSetLocation, list::kCmdSetLocation, &CListVw::OnKeyCommand)
  ON_COMMAND_RANGE(list::kCmdSysexAnalysis, list::kCmdMonitor, &CListVw::OnToggle)
  ON_COMMAND_RANGE(list::kCmdLink, list::kCmdScrollOff, &CListVw::OnToggle)
  ON_COMMAND_RANGE(list::kCmdDrumNames, list::kCmdDrumNames, &CListVw::OnToggle)
  ON_COMMAND_RANGE(list::kCmdGridLine, list::kCmdGridLine, &CListVw::OnToggle)
  ON_UPDATE_COMMAND_UI_RANGE(list::kCmdSysexAnalysis, list::kCmdMonitor, &CListVw::OnUpdateToggle)
  ON_UPDATE_COMMAND_UI_RANGE(list::kCmdLink, list::kCmdScrollOff, &CListVw::OnUpdateToggle)
  ON_UPDATE_COMMAND_UI(list::kCmdDrumNames, &CListVw::OnUpdateToggle)
  ON_UPDATE_COMMAND_UI(list::kCmdGridLine, &CListVw::OnUpdateToggle)
  ON_COMMAND(list::kCmdDisplayFilter, &CListVw::OnDisplayFilter)
  ON_COMMAND(list::kCmdEventColor, &CListVw::OnEventColor)
  ON_COMMAND(list::kCmdToneMap, &CListVw::OnToneMap)
  ON_UPDATE_COMMAND_UI(list::kCmdToneMap, &CListVw::OnUpdateToneMap)
  ON_COMMAND_RANGE(list::kCmdKindFilterFirst, list::kCmdKindFilterLast, &CListVw::OnKindFilter)
  ON_UPDATE_COMMAND_UI_RANGE(list::kCmdKindFilterFirst, list::kCmdKindFilterLast, &CListVw::OnUpdateKindFilter)
  ON_COMMAND_RANGE(list::kCmdControlFilter, list::kCmdMetaFilter, &CListVw::OnGroupFilter)
  ON_UPDATE_COMMAND_UI_RANGE(list::kCmdControlFilter, list::kCmdMetaFilter, &CListVw::OnUpdateGroupFilter)
  ON_COMMAND(list::kCmdFont, &CListVw::OnFont)
  ON_COMMAND(list::kCmdSelectBlock, &CListVw::OnSelectBlock)
  ON_UPDATE_COMMAND_UI_RANGE(list::kCmdNoteFirst, list::kCmdNoteLast, &CListVw::OnUpdateInsertNote)
END_MESSAGE_MAP()

CListVw::CListVw() {
  CWinApp* app = AfxGetApp();
  // Restores the filter, where 1 hides. Flags 0 to 10 are event kinds, 11 to 138 are controllers 0
  // to 127, and the rest are meta types: index 18 is stored as "Ctrl7". OnDestroy writes the same
  // keys, so both loops must change together.
  for (int i = 0; app && i < kFilterBytes; ++i) {
    CString key;
    const char* section = "Filter";
    if (i < 11) key.Format("Flags%d", i);
    else if (i < 139) key.Format("Ctrl%d", i - 11);
    else key.Format("Meta%d", i - 139);
    m_filter[i] = app->GetProfileInt(section, key, 0) ? 1 : 0;
  }
  if (app) m_drumNames = app->GetProfileInt(kSettings, "Inst Display", 0) != 0;
  // The grid reads the filter and the drum name setting through this pointer and reports scrolling
  // to it. Without it no event is hidden.
  m_grid.m_view = this;
}

CListVw::~CListVw() = default;

// Null while no document is attached or when it is of another class, so callers test the result.
CListDoc* CListVw::GetListDoc() const { return dynamic_cast<CListDoc*>(m_pDocument); }

BOOL CListVw::PreCreateWindow(CREATESTRUCT& cs) {
  // Keeps OnDraw's background fill off the child windows, which would otherwise be painted over
  // and flicker.
  cs.style |= WS_CLIPCHILDREN;
  return CView::PreCreateWindow(cs);
}

// Returning -1 from any step makes the creation of the view fail. The sizes given to the children
// are provisional; OnSize lays them out.
int CListVw::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  CreateLocalizedFont(&m_headerFont, 8, this, 400, kJapaneseFace, "Arial");
  if (!m_horz.Create(this, list::kHorzBar) || !m_vert.Create(this, list::kVertBar)) return -1;
  if (!m_grid.CreatePane(this, 0, kBand, 100, 100, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL))
    return -1;
  if (!m_header.Create(WS_CHILD | WS_VISIBLE | CCS_TOP | HDS_BUTTONS, CRect(0, 0, 0, kBand), this, list::kHeader))
    return -1;
  // The grid reaches under the vertical bar (where its own bar would be); the bars, made before
  // it, lie over it, seen and under the pointer.
  for (CWnd* bar : {static_cast<CWnd*>(&m_vert), static_cast<CWnd*>(&m_horz)})
    bar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CWinApp* app = AfxGetApp();
  int total = 0;
  for (int i = 0; i < kListColumns; ++i) {
    CString key;
    key.Format("%d", i);
    int width = app ? static_cast<int>(app->GetProfileInt("Header", key, 50)) : 50;
    // A column dragged to nothing is saved with width 0. It comes back 50 pixels wide, so a hidden
    // column can be reached again after reopening.
    if (width <= 0) width = 50;
    HDITEM item{};
    item.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
    item.cxy = width;
    item.pszText = const_cast<LPSTR>(kTitles[i]);
    item.fmt = HDF_LEFT | HDF_STRING;
    if (m_header.InsertItem(i, &item) < 0) return -1;
    // Pushed in the order of the header items, so that a header index can be used directly as an
    // index into the grid's widths.
    m_grid.m_widths.push_back(width);
    total += width;
  }
  m_header.SetFont(&m_headerFont);
  // The horizontal bar counts in units of 20 pixels: nine columns of 50 make 450 pixels and a
  // range of 0 to 22. ScrollColumns multiplies the position by 20 again.
  m_horz.SetRange(0, total / 20);
  return 0;
}

void CListVw::OnDestroy() {
  // The children still exist while their parent handles its destruction, so the header's widths
  // can be read below.
  CView::OnDestroy();
  CWinApp* app = AfxGetApp();
  if (!app) return;
  for (int i = 0; i < kListColumns && m_header.GetSafeHwnd(); ++i) {
    CRect r;
    // An item that cannot be measured is passed over, which leaves its stored width as it was.
    if (!m_header.GetItemRect(i, &r)) continue;
    CString key;
    key.Format("%d", i);
    WriteListSetting(app, "Header", key, r.Width());
  }
  for (int i = 0; i < kFilterBytes; ++i) {
    CString key;
    if (i < 11) key.Format("Flags%d", i);
    else if (i < 139) key.Format("Ctrl%d", i - 11);
    else key.Format("Meta%d", i - 139);
    WriteListSetting(app, "Filter", key, m_filter[i]);
  }
  WriteListSetting(app, kSettings, "Inst Display", m_drumNames ? 1 : 0);
}

void CListVw::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  const int band = m_header.GetSafeHwnd() ? kBand : 0;
  const int sbh = ::GetSystemMetrics(SM_CYHSCROLL), sbw = ::GetSystemMetrics(SM_CXVSCROLL);
  // The header is moved left by the scroll origin and widened by the same amount, so its right
  // edge stays at the window's. With origin 40 and a client width of 500 it starts at -40 and is
  // 540 wide.
  if (m_header.GetSafeHwnd()) m_header.MoveWindow(-m_grid.m_originX, 0, cx + m_grid.m_originX, kBand);
  // The grid gets the full width and lies under the vertical bar; its DrawingWidth takes the bar
  // off again. The max calls keep a very small window from giving negative sizes.
  if (m_grid.GetSafeHwnd()) m_grid.MovePane(0, band, cx, std::max(0, cy - band - sbh), TRUE);
  if (m_horz.GetSafeHwnd()) m_horz.MoveWindow(0, cy - sbh, std::max(0, cx - sbw), sbh);
  if (m_vert.GetSafeHwnd()) m_vert.MoveWindow(cx - sbw, band, sbw, std::max(0, cy - band - sbh));
}

// Claims the background as erased, so it is not painted twice; OnDraw fills whatever the children
// leave open.
BOOL CListVw::OnEraseBkgnd(CDC*) { return TRUE; }

void CListVw::OnDraw(CDC* pDC) {
  CRect clip;
  pDC->GetClipBox(&clip);
  pDC->FillSolidRect(&clip, ::GetSysColor(COLOR_BTNFACE));
}

void CListVw::OnSetFocus(CWnd*) {
  // The view has no use for the keyboard itself. Passing the focus on lets typed characters reach
  // the grid, which opens a cell with them.
  if (m_grid.GetSafeHwnd()) m_grid.SetFocus();
}

void CListVw::OnInitialUpdate() {
  CView::OnInitialUpdate();
  // AttachDocument must finish first: it builds the blocks that FillBlockCombo lists, and its row
  // count sets the range of the vertical bar.
  FillBlockCombo(m_grid.AttachDocument(GetListDoc()));
}

void CListVw::OnUpdate(CView*, LPARAM, CObject* object) {
  if (!m_grid.GetSafeHwnd()) return;
  // Hints of another type, such as a plain update without an object, are ignored, since the grid
  // learns of changes from the notification record alone.
  if (auto* msg = dynamic_cast<CMPmsg*>(object)) m_grid.OnHint(msg->m_record);
}

LRESULT CListVw::OnPosition(WPARAM, LPARAM lParam) {
  const int64_t time = static_cast<int64_t>(lParam);
  // FollowPosition returns the top row after any scrolling, and also when following is off, so the
  // bar can be set from it in either case.
  SetRowRange(m_grid.RowCount(), m_grid.FollowPosition(time));
  return 1;
}

BOOL CListVw::PreTranslateMessage(MSG* msg) {
  // The grid looks first because it turns typed characters into cell input and hands keys to an
  // open value box before the usual translation.
  if (m_grid.GetSafeHwnd() && m_grid.PreTranslateMessage(msg)) return TRUE;
  return CView::PreTranslateMessage(msg);
}

BOOL CListVw::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* nm = reinterpret_cast<NMHEADER*>(lParam);
  if (nm && nm->hdr.idFrom == list::kHeader && m_grid.GetSafeHwnd()) {
    const int column = nm->iItem;
    // The user let go of a divider: the new width is copied to the grid. The editor is closed
    // because its box was placed by the old column edges.
    if (nm->hdr.code == HDN_ENDTRACK && nm->pitem && column >= 0 && column < kListColumns) {
      m_grid.m_widths[static_cast<size_t>(column)] = std::max(0, nm->pitem->cxy);
      m_grid.CloseEditor();
      m_grid.Invalidate(FALSE);
    } else if (nm->hdr.code == HDN_DIVIDERDBLCLICK) {
      m_grid.FitColumns(column);
    } else if (nm->hdr.code == HDN_ITEMCHANGED) {
      // The sum is taken from the header itself, so widths set by SetHeaderWidth count as well as
      // dragged ones, and the bar's range follows both.
      int total = 0;
      for (int i = 0; i < m_header.GetItemCount(); ++i) {
        HDITEM item{};
        item.mask = HDI_WIDTH;
        if (m_header.GetItem(i, &item)) total += item.cxy;
      }
      m_horz.SetRange(0, total / 20);
    }
  }
  return CView::OnNotify(wParam, lParam, result);
}

void CListVw::SetHeaderWidth(int column, int width) {
  HDITEM item{};
  item.mask = HDI_WIDTH;
  // The item is read first and left alone if it does not exist, so a column index out of range has
  // no effect.
  if (!m_header.GetItem(column, &item)) return;
  item.cxy = width;
  m_header.SetItem(column, &item);
}

void CListVw::SetRowRange(int count, int position) {
  if (!m_vert.GetSafeHwnd()) return;
  // The range is set again only when the row count changed; during plain scrolling just the
  // position moves.
  if (m_vert.m_max != count) m_vert.SetRange(0, count);
  m_vert.SetPos(position, TRUE);
}

// The grid calls this after it changed its origin. The header gets the same shift and widening as
// in OnSize, and the bar's position is the origin in units of 20 pixels.
void CListVw::OnColumnsScrolled(int origin) {
  CRect client;
  GetClientRect(&client);
  if (m_header.GetSafeHwnd()) m_header.MoveWindow(-origin, 0, client.Width() + origin, kBand);
  if (m_horz.GetSafeHwnd()) m_horz.SetPos(origin / 20, TRUE);
}

// Lists the grid's blocks in the frame's combo in the order of m_grid.m_blocks. EditedBlockIndex
// relies on that order to turn a row's block into a combo index.
void CListVw::FillBlockCombo(int count) {
  SetRowRange(count, m_grid.m_topRow);
  auto* frame = dynamic_cast<CPlugPropPage*>(GetParentFrame());
  CListDoc* doc = GetListDoc();
  if (!frame || !doc) return;
  int select = 0;
  {
    CDocAccess read(doc);
    frame->ResetBlockCombo();
    POSITION firstTrack = nullptr, firstBlock = nullptr;
    // Blocks restored with the document bring their own selected index, used below. Otherwise the
    // block holding the first selected events is preselected, and index 0 when it is not in the
    // list.
    if (doc->m_restoredBlocks.IsEmpty()) {
      POSITION p = doc->RebuildEventSelection();
      CSelEventMap* map = nullptr;
      if (p) doc->GetNextSelBlockMap(p, &firstTrack, &firstBlock, &map);
    }
    int index = 0;
    for (const auto& block : m_grid.m_blocks) {
      // The conductor's block is shown under a fixed title, whatever name its record holds.
      CString name = block->track->track == m_grid.ConductorTrack()
                         ? CString("Master Track")
                         : CString(block->record.name ? zep::FromUtf16(std::u16string(block->record.name)).c_str() : "");
      frame->ReplaceBlockItem(name, block->track->track, block->block);
      if (block->track->track == firstTrack && block->block == firstBlock) select = index;
      ++index;
    }
  }
  if (!doc->m_restoredBlocks.IsEmpty()) {
    select = doc->m_nRestoredSel;
    // The restored list serves one opening. AttachDocument reads it before this and leaves it
    // filled; once it is emptied here, later calls choose the entry by the event selection.
    doc->m_restoredBlocks.RemoveAll();
  }
  frame->SetBlockSel(select);
}

void CListVw::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The handle is compared so that scroll messages which do not come from the view's own bar move
  // nothing.
  if (bar && bar->GetSafeHwnd() == m_vert.GetSafeHwnd()) SetRowRange(m_grid.RowCount(), m_grid.ScrollRows(code, static_cast<int>(pos)));
}

void CListVw::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  if (bar && bar->GetSafeHwnd() == m_horz.GetSafeHwnd()) m_grid.ScrollColumns(code, static_cast<int>(pos));
}

BOOL CListVw::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (flags & MK_CONTROL) {
    LOGFONT lf{};
    if (m_grid.m_font.GetLogFont(&lf)) {
      // A negative LOGFONT height is a character height, so counting down enlarges the text: -13
      // becomes -14 when the wheel turns down. Turning up shrinks it and stops at -7, which keeps
      // the rows legible.
      if (delta < 0) --lf.lfHeight;
      else if (lf.lfHeight < -7) ++lf.lfHeight;
      m_grid.SetFont(lf);
    }
    return TRUE;
  }
  if (flags & MK_SHIFT) {
    // Works on the column under the cursor: down fits it to its text, up narrows it by 10 pixels
    // and stops at 0. Without a cursor row nothing changes, though the message still counts as
    // handled.
    if (m_grid.m_cursorRow >= 0) {
      if (delta < 0) {
        m_grid.FitColumns(m_grid.m_cursorColumn);
      } else {
        int& width = m_grid.m_widths[static_cast<size_t>(m_grid.m_cursorColumn)];
        width = std::max(0, width - 10);
        // The reference above changes the grid's width alone; the header has to be told
        // separately.
        SetHeaderWidth(m_grid.m_cursorColumn, width);
        m_grid.Invalidate(FALSE);
      }
    }
    return TRUE;
  }
  if (m_vert.GetSafeHwnd() && delta != 0) {
    // One message scrolls one row, however large its delta is.
    SetRowRange(m_grid.RowCount(), m_grid.ScrollRows(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0));
    return TRUE;
  }
  return CView::OnMouseWheel(flags, delta, point);
}

// Serves undo and redo alike and tells them apart by the command's number. The command is enabled
// when the document can be read and gives a name that is not empty.
void CListVw::OnUpdateUndo(CCmdUI* ui) {
  CListDoc* doc = GetListDoc();
  WCHAR* name = nullptr;
  BOOL ok = FALSE;
  if (doc) {
    CDocAccess read(doc);
    ok = read.IsOpen() && doc->GetUndoName(&name, ui->m_nID == list::kCmdRedo) && name && name[0];
  }
  if (ok) {
    CString label;
    if (!label.LoadString(ui->m_nID == list::kCmdRedo ? list::kStrRedo : list::kStrUndo))
      label = ui->m_nID == list::kCmdRedo ? "&Redo" : "&Undo";
    ui->SetText(label + " " + CString(zep::FromUtf16(std::u16string(name)).c_str()));
  }
  // The name was handed over in COM memory and is freed here on both paths; a null pointer is
  // allowed.
  CoTaskMemFree(name);
  ui->Enable(ok);
}
void CListVw::OnUpdateRedo(CCmdUI* ui) { OnUpdateUndo(ui); }

void CListVw::OnRepeat() {
  CListDoc* doc = GetListDoc();
  if (!doc || !m_grid.CanEditCurrentBlock()) return;
  // Titled by the command's short name, the second line of its string.
  CString title = ListString(list::kCmdRepeat, "Repeat\nRepeat");
  // Keeps the second line and drops any after it: "A\nB\nC" gives "B". A string without a line
  // break is used whole.
  if (const int nl = title.Find('\n'); nl >= 0) title = title.Mid(nl + 1);
  if (const int nl = title.Find('\n'); nl >= 0) title = title.Left(nl);
  CEventRepeatDlg dialog(doc, title, this);
  dialog.DoModal();
}

void CListVw::OnPaste() {
  COleDataObject data;
  // With no drop effect, Paste names the edit "Paste"; a dropped copy names it "Copy".
  if (data.AttachClipboard()) m_grid.Paste(&data, DROPEFFECT_NONE);
}

void CListVw::OnUpdatePaste(CCmdUI* ui) {
  COleDataObject data;
  // CanPaste loads the clipboard's content as a trial, so the command is enabled for data that can
  // be read and not merely for a matching format.
  ui->Enable(data.AttachClipboard() && m_grid.CanPaste(&data));
}

void CListVw::OnKeyCommand(UINT id) {
  using namespace list;
  switch (id) {
    case kCmdStepPlus: m_grid.StepKey(1); break;
    case kCmdStepMinus: m_grid.StepKey(-1); break;
    case kCmdStepPlus10: m_grid.StepKey(10); break;
    case kCmdStepMinus10: m_grid.StepKey(-10); break;
    case kCmdInsertCopy:
    case kCmdInsertCopySame: m_grid.InsertCopy(id); break;
    case kCmdOpenEditor:
      // OpenEditor returns FALSE for a cell edited in a dialog, since the dialog has already run
      // by then. The text field is opened for a cell that got a value box.
      if (m_grid.OpenEditor(m_grid.m_cursorColumn, m_grid.m_cursorRow) && m_grid.m_valueBox) m_grid.m_valueBox->OpenText();
      break;
    case kCmdUp:
    case kCmdDown:
    case kCmdLeft:
    case kCmdRight: m_grid.MoveCursor(id, 0); break;
    // MoveCursor's last argument says what happens to the selection: 0 selects the new row alone,
    // 1 adds it, and 2 moves the cursor and leaves the selection as it is.
    case kCmdExtendUp: m_grid.MoveCursor(kCmdUp, 1); break;
    case kCmdExtendDown: m_grid.MoveCursor(kCmdDown, 1); break;
    case kCmdCursorUp: m_grid.MoveCursor(kCmdUp, 2); break;
    case kCmdCursorDown: m_grid.MoveCursor(kCmdDown, 2); break;
    case kCmdPageUp: SetRowRange(m_grid.RowCount(), m_grid.ScrollRows(SB_PAGEUP, 0)); break;
    case kCmdPageDown: SetRowRange(m_grid.RowCount(), m_grid.ScrollRows(SB_PAGEDOWN, 0)); break;
    case kCmdHome: m_grid.ScrollRows(SB_TOP, 0); break;
    case kCmdEnd: m_grid.ScrollRows(SB_BOTTOM, 0); break;
    case kCmdNextMeasure: m_grid.NextMeasure(); break;
    case kCmdToggleSelect: m_grid.ToggleCursorSelection(); break;
    case kCmdCancelSelect: m_grid.CancelSelection(); break;
    case kCmdRowBlock: m_grid.SwitchToRowBlock(m_grid.m_cursorRow); break;
    case kCmdMeasurePlay: m_grid.PlayMeasure(); break;
    case kCmdSetLocation: m_grid.SetLocation(); break;
    default:
      if (id >= kCmdVelocityFirst && id <= kCmdVelocityLast) m_grid.VelocityPreset(id);
      else if (id >= kCmdNoteFirst && id <= kCmdNoteLast) m_grid.InsertNote(id);
      else if (id >= kCmdGateFirst && id <= kCmdGateLast) m_grid.GatePreset(id);
      break;
  }
}

void CListVw::OnInsertEvent(UINT id) { m_grid.OpenInsertSheet(id); }

void CListVw::OnUpdateInsertEvent(CCmdUI* ui) {
  // The conductor track takes meta events only.
  CListDoc* doc = GetListDoc();
  // The document's current track decides, not the row under the cursor. A null current track
  // disables the command before the comparison matters.
  const bool onConductor = doc && doc->m_posCurTrack == m_grid.ConductorTrack();
  ui->Enable(doc && doc->m_posCurTrack && (!onConductor || ui->m_nID == list::kCmdInsertFirst + 7));
}

void CListVw::OnUpdateInsertNote(CCmdUI* ui) {
  CListDoc* doc = GetListDoc();
  ui->Enable(doc && doc->m_posCurTrack && doc->m_posCurTrack != m_grid.ConductorTrack());
}

void CListVw::OnToggle(UINT id) {
  using namespace list;
  CListDoc* doc = GetListDoc();
  switch (id) {
    case kCmdSysexAnalysis: m_grid.m_sysexAnalysis = !m_grid.m_sysexAnalysis; break;
    // Monitor and scroll lock change nothing that is drawn, so they return before the repaint; the
    // other toggles break out to it.
    case kCmdMonitor: m_grid.m_monitor = !m_grid.m_monitor; return;
    case kCmdGridLine: m_grid.m_gridLines = !m_grid.m_gridLines; break;
    case kCmdScrollOff: m_grid.m_scrollOff = !m_grid.m_scrollOff; return;
    case kCmdLink: m_grid.ToggleLink(); break;
    case kCmdDrumNames: m_drumNames = !m_drumNames; break;
    case kCmdTimeDisplay:
      if (doc) doc->m_timeDisplay = !doc->m_timeDisplay;
      break;
    case kCmdMiddleC3:
      if (doc) doc->m_middleC3 = !doc->m_middleC3;
      break;
    default: return;
  }
  m_grid.Invalidate(FALSE);
}

void CListVw::OnUpdateToggle(CCmdUI* ui) {
  using namespace list;
  CListDoc* doc = GetListDoc();
  BOOL on = FALSE;
  switch (ui->m_nID) {
    case kCmdSysexAnalysis: on = m_grid.m_sysexAnalysis; break;
    case kCmdMonitor: on = m_grid.m_monitor; break;
    case kCmdGridLine: on = m_grid.m_gridLines; break;
    case kCmdScrollOff: on = m_grid.m_scrollOff; break;
    case kCmdLink: on = m_grid.m_link; break;
    case kCmdDrumNames: on = m_drumNames; break;
    case kCmdTimeDisplay: on = doc && doc->m_timeDisplay; break;
    case kCmdMiddleC3: on = doc && doc->m_middleC3; break;
    default: break;
  }
  ui->SetCheck(on ? 1 : 0);
}

void CListVw::FilterChanged() {
  if (auto* frame = dynamic_cast<CPlugPropPage*>(GetParentFrame())) frame->UpdateBarCmdUI(nullptr);
  m_grid.RebuildRows();
}

void CListVw::OnDisplayFilter() {
  CDisplayFilterDlg dlg(this);
  // The dialog works on a copy of the flags, so cancelling it leaves the filter untouched and no
  // rows are rebuilt.
  memcpy(dlg.DisplayFilterFlags, m_filter, sizeof m_filter);
  if (dlg.DoModal() != IDOK) return;
  memcpy(m_filter, dlg.DisplayFilterFlags, sizeof m_filter);
  FilterChanged();
}

void CListVw::OnEventColor() {
  CColorListDlg dialog(list::kEventColorTemplate, list::kEventColorList, list::kEventColorPick, this);
  for (const EventColorEntry& entry : m_grid.m_colours) {
    dialog.m_names.emplace_back(entry.name);
    dialog.m_colours.push_back(entry.colour);
  }
  if (dialog.DoModal() != IDOK) return;
  // Colours go back by position, bounded by both lists, so a dialog returning another number of
  // entries cannot write past the grid's table. The grid saves them when its window closes.
  for (size_t i = 0; i < dialog.m_colours.size() && i < std::size(m_grid.m_colours); ++i)
    m_grid.m_colours[i].colour = dialog.m_colours[i];
  m_grid.Invalidate(FALSE);
}

void CListVw::OnToneMap() {
  CListDoc* doc = GetListDoc();
  if (!doc) return;
  CToneMapDlg dialog(doc, this);
  if (dialog.DoModal() == IDOK) m_grid.Invalidate(FALSE);
}

void CListVw::OnUpdateToneMap(CCmdUI* ui) {
  // Only a document whose host names no tone generators keeps a tone map of its own.
  CListDoc* doc = GetListDoc();
  ui->Enable(doc && !doc->m_pServices2);
}

void CListVw::OnKindFilter(UINT id) {
  // The message map limits the id to the filter commands, which makes the offset from the first
  // one a valid flag index. Setting the flag hides the kind.
  BYTE& flag = m_filter[id - list::kCmdKindFilterFirst];
  flag = flag ? 0 : 1;
  FilterChanged();
}

void CListVw::OnUpdateKindFilter(CCmdUI* ui) { ui->SetCheck(m_filter[ui->m_nID - list::kCmdKindFilterFirst] ? 1 : 0); }

void CListVw::OnGroupFilter(UINT id) {
  const int first = id == list::kCmdControlFilter ? 11 : 139, count = id == list::kCmdControlFilter ? 128 : 12;
  // With none of the group hidden, the command hides the whole group; otherwise it shows it all.
  // With 3 of 128 controllers hidden, the first use shows everything and the next hides all 128.
  bool allClear = true;
  for (int i = 0; i < count; ++i) allClear = allClear && !m_filter[first + i];
  for (int i = 0; i < count; ++i) m_filter[first + i] = allClear ? 1 : 0;
  FilterChanged();
}

void CListVw::OnUpdateGroupFilter(CCmdUI* ui) {
  const int first = ui->m_nID == list::kCmdControlFilter ? 11 : 139, count = ui->m_nID == list::kCmdControlFilter ? 128 : 12;
  int set = 0;
  for (int i = 0; i < count; ++i) set += m_filter[first + i] ? 1 : 0;
  // Three states: 0 with nothing hidden, 1 with the whole group hidden, and 2, the undetermined
  // mark, for anything between.
  ui->SetCheck(set == 0 ? 0 : set == count ? 1 : 2);
}

void CListVw::OnFont() {
  LOGFONT lf{};
  m_grid.m_font.GetLogFont(&lf);
  CFontDialog dialog(&lf, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  dialog.GetCurrentFont(&lf);
  m_grid.SetFont(lf);
}

void CListVw::OnSelectBlock() {
  CListDoc* doc = GetListDoc();
  if (!doc) return;
  CTrackTreeDlg dialog(doc, 1, this);
  if (ListBuildVariant().conductorOnly) dialog.m_conductorSwitchable = 0;
  // The dialog starts from the blocks now listed. EditedBlocks returns copies of the handles,
  // which remain usable when BuildRows throws the old entries away.
  for (const auto& pair : m_grid.EditedBlocks()) dialog.m_pairs.push_back(pair);
  if (dialog.DoModal() != IDOK) return;
  CWaitCursor wait;
  std::vector<std::pair<POSITION, POSITION>> blocks(dialog.m_pairs.begin(), dialog.m_pairs.end());
  FillBlockCombo(m_grid.BuildRows(blocks));
}
