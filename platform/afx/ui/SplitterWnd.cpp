// The static splitter.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Controls.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;


// ---------------------------------------------------------------- CSplitterWnd

struct CSplitterWnd::Impl {
  // Ideal is the wished size, min its lower bound and cur what the last layout gave. CreateStatic
  // sizes the vectors to one entry per row or column, and the code that indexes them relies on
  // that.
  std::vector<int> rowIdeal, rowMin, colIdeal, colMin, rowCur, colCur;
  std::vector<std::unique_ptr<CScrollBar>> bars;  // those the default CreateScrollBarCtrl made
  int reserveLeft = 0, reserveRight = 0;
  int dragBar = -1;  // 0..cols-2 vertical splitters, 100+ horizontal
  // The mouse position at the last move handled, not at the press, once a drag is under way.
  CPoint dragStart;
  CRect tracker;  // the tracker drawn at the moment, empty when none
  // Changed by SetActivePane alone; moving the focus does not touch them.
  int activeRow = 0, activeCol = 0;
};

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)
BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() : m_pImpl(new Impl) {}
// Also destroys the scroll bars held in bars.
CSplitterWnd::~CSplitterWnd() { delete m_pImpl; }

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id) {
  // There is at least one row and one column, so the vectors are never empty after this call.
  m_nRows = std::max(1, rows);
  m_nCols = std::max(1, cols);
  // Filled before the window exists, because creating it can deliver a size message, and OnSize
  // leads to Distribute, which indexes these vectors.
  m_pImpl->rowIdeal.assign(static_cast<size_t>(m_nRows), 0);
  m_pImpl->rowMin.assign(static_cast<size_t>(m_nRows), 0);
  m_pImpl->rowCur.assign(static_cast<size_t>(m_nRows), 0);
  m_pImpl->colIdeal.assign(static_cast<size_t>(m_nCols), 0);
  m_pImpl->colMin.assign(static_cast<size_t>(m_nCols), 0);
  m_pImpl->colCur.assign(static_cast<size_t>(m_nCols), 0);
  // The scroll styles are kept off the window itself. They ask for separate bar controls, one per
  // column or row, shared by the panes there.
  DWORD scroll = style & (WS_HSCROLL | WS_VSCROLL);
  if (!CWnd::Create(AfxRegisterWndClass(CS_DBLCLKS), nullptr, (style & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CHILD, CRect(0, 0, 0, 0), parent, id))
    return FALSE;
  m_bHasHScroll = (scroll & WS_HSCROLL) != 0;
  m_bHasVScroll = (scroll & WS_VSCROLL) != 0;
  // Column c gets the id AFX_IDW_HSCROLL_FIRST + c. RecalcLayout and GetScrollBarCtrl find the bar
  // by that id, and OnHScroll gets the column back from it. Vertical bars do the same with rows.
  if (m_bHasHScroll)
    for (int c = 0; c < m_nCols; ++c) CreateScrollBarCtrl(SBS_HORZ, AFX_IDW_HSCROLL_FIRST + static_cast<UINT>(c));
  if (m_bHasVScroll)
    for (int r = 0; r < m_nRows; ++r) CreateScrollBarCtrl(SBS_VERT, AFX_IDW_VSCROLL_FIRST + static_cast<UINT>(r));
  return TRUE;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD style, UINT id) {
  auto sb = std::make_unique<CScrollBar>();
  // The bar starts with an empty rectangle and gets its place in RecalcLayout. If creation fails,
  // the unique_ptr frees the object.
  if (!sb->Create(WS_CHILD | WS_VISIBLE | style, CRect(0, 0, 0, 0), this, id)) return FALSE;
  m_pImpl->bars.push_back(std::move(sb));
  return TRUE;
}

void CSplitterWnd::GetInsideRect(CRect& rect) const {
  GetClientRect(&rect);
  rect.DeflateRect(m_cxBorder, m_cyBorder);
  if (m_bHasHScroll) rect.bottom -= ::GetSystemMetrics(SM_CXHSCROLL);
  if (m_bHasVScroll) rect.right -= ::GetSystemMetrics(SM_CYVSCROLL);
}

void CSplitterWnd::DrawAllSplitBars(CDC* dc, int, int) {
  CRect client;
  GetClientRect(&client);
  // Fills the whole client area and not just the gaps, so the two size arguments are not needed
  // here. Panes and bars are child windows lying over the rest.
  dc->FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnInvertTracker(const CRect& rect) {
  CClientDC dc(this);
  // Inverting the same rectangle twice restores the pixels, so a drawn tracker must be erased with
  // exactly the rectangle it was drawn with.
  dc.PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), DSTINVERT);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* cls, SIZE init, CCreateContext* ctx) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return FALSE;
  // Panes in one row share its height, so the size can grow here but not shrink: initial heights
  // of 100 and 150 leave 150, in either order.
  m_pImpl->rowIdeal[static_cast<size_t>(row)] = std::max(m_pImpl->rowIdeal[static_cast<size_t>(row)], static_cast<int>(init.cy));
  m_pImpl->colIdeal[static_cast<size_t>(col)] = std::max(m_pImpl->colIdeal[static_cast<size_t>(col)], static_cast<int>(init.cx));
  CCreateContext local;
  // Works on a copy, so that setting the view class does not alter the caller's context.
  if (ctx) local = *ctx;
  local.m_pNewViewClass = cls;
  CObject* o = cls ? cls->CreateObject() : nullptr;
  auto* w = dynamic_cast<CWnd*>(o);
  // Reached with no class, with a failed creation, or with an object that is not a window;
  // deleting a null o does nothing.
  if (!w) {
    delete o;
    return FALSE;
  }
  // The id carries the row and column; GetPane and IsChildPane depend on it.
  if (!w->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, init.cx, init.cy), this,
                 static_cast<UINT>(IdFromRowCol(row, col)), &local))
    return FALSE;
  if (m_hWnd) RecalcLayout();
  return TRUE;
}

// Looked up by child id on each call and not stored, so a window given the same id takes over as
// the pane.
CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

BOOL CSplitterWnd::IsChildPane(CWnd* w, int* row, int* col) {
  // Direct children only; a window nested inside a pane does not count as one.
  if (!w || w->GetParent() != this) return FALSE;
  int id = static_cast<int>(w->GetDlgCtrlID()) - static_cast<int>(AFX_IDW_PANE_FIRST);
  if (id < 0 || id >= 256) return FALSE;
  // The offset is read as row * 16 + column: 35 is row 2, column 3. It is checked against the 16
  // by 16 limit and not against the splitter's real size. Either output may be null.
  if (row) *row = id / 16;
  if (col) *col = id % 16;
  return TRUE;
}

void CSplitterWnd::SetRowInfo(int r, int ideal, int mn) {
  if (r < 0 || r >= m_nRows) return;
  // Just recorded; the panes move at the next RecalcLayout.
  m_pImpl->rowIdeal[static_cast<size_t>(r)] = ideal;
  m_pImpl->rowMin[static_cast<size_t>(r)] = mn;
}
void CSplitterWnd::SetColumnInfo(int c, int ideal, int mn) {
  if (c < 0 || c >= m_nCols) return;
  m_pImpl->colIdeal[static_cast<size_t>(c)] = ideal;
  m_pImpl->colMin[static_cast<size_t>(c)] = mn;
}
void CSplitterWnd::GetRowInfo(int r, int& cur, int& mn) const {
  // The size from the last layout, which can differ from the ideal given to SetRowInfo. A row out
  // of range gives 0 for both.
  cur = r >= 0 && r < m_nRows ? m_pImpl->rowCur[static_cast<size_t>(r)] : 0;
  mn = r >= 0 && r < m_nRows ? m_pImpl->rowMin[static_cast<size_t>(r)] : 0;
}
void CSplitterWnd::GetColumnInfo(int c, int& cur, int& mn) const {
  cur = c >= 0 && c < m_nCols ? m_pImpl->colCur[static_cast<size_t>(c)] : 0;
  mn = c >= 0 && c < m_nCols ? m_pImpl->colMin[static_cast<size_t>(c)] : 0;
}
void CSplitterWnd::SetScrollBarReserve(int l, int r) {
  // Pixels kept free left of the first horizontal bar and right of the last one.
  m_pImpl->reserveLeft = l;
  m_pImpl->reserveRight = r;
  RecalcLayout();
}

// Ideal sizes are kept for all but the last pane, which takes the rest.
static void Distribute(int total, const std::vector<int>& ideal, const std::vector<int>& mn, std::vector<int>& cur, int gap) {
  int n = static_cast<int>(ideal.size());
  // There is one gap fewer than there are panes.
  int left = total - gap * (n - 1);
  for (int i = 0; i < n; ++i) {
    int want = i == n - 1 ? left : std::max(ideal[static_cast<size_t>(i)], mn[static_cast<size_t>(i)]);
    // A pane with neither ideal nor minimum takes an even share of what is left. For three such
    // panes in 312 pixels with gaps of 6, 300 remain and the shares are 300 / 3, then 200 / 2,
    // then the last 100.
    if (i < n - 1 && want == 0) want = left / (n - i);
    // Panes are served in order, so when space is short the later ones shrink first, down to 0,
    // even below their minimum. The outer max covers a total smaller than the gaps.
    want = std::max(0, std::min(want, left));
    cur[static_cast<size_t>(i)] = want;
    left -= want;
  }
}

void CSplitterWnd::RecalcLayout() {
  // Setters such as SetScrollBarReserve may be called before the window exists.
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  int sbw = ::GetSystemMetrics(SM_CXVSCROLL), sbh = ::GetSystemMetrics(SM_CYHSCROLL);
  // The shared bars take their strip off the right and bottom before the panes divide the rest.
  int w = client.Width() - (m_bHasVScroll ? sbw : 0);
  int h = client.Height() - (m_bHasHScroll ? sbh : 0);
  Distribute(w, m_pImpl->colIdeal, m_pImpl->colMin, m_pImpl->colCur, m_cxSplitter);
  Distribute(h, m_pImpl->rowIdeal, m_pImpl->rowMin, m_pImpl->rowCur, m_cySplitter);
  int y = 0;
  for (int r = 0; r < m_nRows; ++r) {
    int x = 0;
    int rh = m_pImpl->rowCur[static_cast<size_t>(r)];
    for (int c = 0; c < m_nCols; ++c) {
      int cw = m_pImpl->colCur[static_cast<size_t>(c)];
      if (CWnd* p = GetPane(r, c)) p->MoveWindow(x, y, cw, rh);
      CWnd* hbar = m_bHasHScroll ? GetDlgItem(AFX_IDW_HSCROLL_FIRST + c) : nullptr;
      // A column has one horizontal bar, so it is placed once, on the last row's pass, at y = h
      // just below the panes.
      if (r == m_nRows - 1 && hbar) {
        int l = c == 0 ? m_pImpl->reserveLeft : 0;
        int rr = c == m_nCols - 1 ? m_pImpl->reserveRight : 0;
        // The reserves shorten the outer ends only: a first column 200 wide with 30 reserved at
        // the left gets a bar at x 30, 170 wide. The max keeps a narrow column from giving a
        // negative width.
        hbar->MoveWindow(x + l, h, std::max(0, cw - l - rr), sbh);
      }
      x += cw + m_cxSplitter;
    }
    if (CWnd* vbar = m_bHasVScroll ? GetDlgItem(AFX_IDW_VSCROLL_FIRST + r) : nullptr) vbar->MoveWindow(w, y, sbw, rh);
    y += rh + m_cySplitter;
  }
  // The gaps have moved along with the panes and need repainting.
  Invalidate();
}

CScrollBar* CSplitterWnd::GetScrollBarCtrl(CWnd* pane, int bar) const {
  int row = 0, col = 0;
  // The cast is needed because IsChildPane is not const; it changes nothing in the splitter.
  if (!const_cast<CSplitterWnd*>(this)->IsChildPane(pane, &row, &col)) return nullptr;
  // A horizontal bar belongs to the pane's column and a vertical one to its row. The result is
  // null if the control under that id is not a CScrollBar.
  if (bar == SB_HORZ && m_bHasHScroll) return dynamic_cast<CScrollBar*>(GetDlgItem(AFX_IDW_HSCROLL_FIRST + col));
  if (bar == SB_VERT && m_bHasVScroll) return dynamic_cast<CScrollBar*>(GetDlgItem(AFX_IDW_VSCROLL_FIRST + row));
  return nullptr;
}
// The splitter has no bar for its own scrolling; its bars are reached per pane through the
// overload above.
CScrollBar* CSplitterWnd::GetScrollBarCtrl(int) const { return nullptr; }

CWnd* CSplitterWnd::GetActivePane(int* row, int* col) {
  if (row) *row = m_pImpl->activeRow;
  if (col) *col = m_pImpl->activeCol;
  // Null when no window has the id of the recorded position.
  return GetPane(m_pImpl->activeRow, m_pImpl->activeCol);
}
void CSplitterWnd::SetActivePane(int row, int col, CWnd* w) {
  // Recorded even if no pane exists there yet.
  m_pImpl->activeRow = row;
  m_pImpl->activeCol = col;
  CWnd* pane = w ? w : GetPane(row, col);
  if (!pane) return;
  // A view is activated through its frame, so that the frame knows its active view; other panes
  // just take the focus.
  if (CFrameWnd* f = GetParentFrame(); f && pane->IsKindOf(RUNTIME_CLASS(CView))) f->SetActiveView(static_cast<CView*>(pane));
  else pane->SetFocus();
}

BOOL CSplitterWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) { return CWnd::OnCmdMsg(id, code, extra, info); }

void CSplitterWnd::OnSize(UINT t, int cx, int cy) {
  CWnd::OnSize(t, cx, cy);
  RecalcLayout();
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect inside;
  GetInsideRect(inside);
  DrawAllSplitBars(&dc, inside.Width(), inside.Height());
}

static int SplitterHit(const CSplitterWnd::Impl& d, int cx, int cy, CPoint pt) {
  int x = 0;
  // The last column has no bar after it. With widths 100 and 200 and a bar of 6, x from 100 to 105
  // hits bar 0.
  for (size_t c = 0; c + 1 < d.colCur.size(); ++c) {
    x += d.colCur[c];
    if (pt.x >= x && pt.x < x + cx) return static_cast<int>(c);
    x += cx;
  }
  int y = 0;
  for (size_t r = 0; r + 1 < d.rowCur.size(); ++r) {
    y += d.rowCur[r];
    // Row bars are numbered from 100 so that one int tells both kinds apart. Columns are tested
    // first, so a column bar wins where two bars cross.
    if (pt.y >= y && pt.y < y + cy) return 100 + static_cast<int>(r);
    y += cy;
  }
  return -1;
}

// The rectangle of split bar b (as SplitterHit numbers them) across the whole splitter.
static CRect SplitBarRect(const CSplitterWnd::Impl& d, int cx, int cy, int b, const CWnd* wnd) {
  CRect client;
  wnd->GetClientRect(&client);
  if (b < 100) {
    int x = 0;
    // Adds the columns up to and including b and the gaps between them: widths 100 and 80 with
    // gaps of 6 put bar 1 at 100 + 6 + 80 = 186.
    for (int c = 0; c <= b && static_cast<size_t>(c) < d.colCur.size(); ++c) x += d.colCur[static_cast<size_t>(c)] + (c < b ? cx : 0);
    return CRect(x, client.top, x + cx, client.bottom);
  }
  int y = 0;
  for (int r = 0; r <= b - 100 && static_cast<size_t>(r) < d.rowCur.size(); ++r) y += d.rowCur[static_cast<size_t>(r)] + (r < b - 100 ? cy : 0);
  return CRect(client.left, y, client.right, y + cy);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
  // Gives -1 for a press beside the bars, which leaves no drag running.
  m_pImpl->dragBar = SplitterHit(*m_pImpl, m_cxSplitter, m_cySplitter, pt);
  if (m_pImpl->dragBar >= 0) {
    m_pImpl->dragStart = pt;
    // Keeps mouse moves coming when the pointer leaves the splitter; OnLButtonUp releases it.
    SetCapture();
    m_pImpl->tracker = SplitBarRect(*m_pImpl, m_cxSplitter, m_cySplitter, m_pImpl->dragBar, this);
    OnInvertTracker(m_pImpl->tracker);
  }
}
void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
  int b = m_pImpl->dragBar;
  if (b < 0) return;
  if (b < 100) {
    int d = pt.x - m_pImpl->dragStart.x;
    int& cur = m_pImpl->colIdeal[static_cast<size_t>(b)];
    // Starts from the size laid out now and not from the old ideal, which may have been larger
    // than the space allowed. The column's minimum holds during the drag.
    cur = std::max(m_pImpl->colMin[static_cast<size_t>(b)], m_pImpl->colCur[static_cast<size_t>(b)] + d);
  } else {
    int r = b - 100;
    int d = pt.y - m_pImpl->dragStart.y;
    int& cur = m_pImpl->rowIdeal[static_cast<size_t>(r)];
    cur = std::max(m_pImpl->rowMin[static_cast<size_t>(r)], m_pImpl->rowCur[static_cast<size_t>(r)] + d);
  }
  // The next move counts from here. RecalcLayout takes this step into colCur or rowCur, so
  // measuring from the press again would add it twice.
  m_pImpl->dragStart = pt;
  // The old tracker is inverted away before the layout shifts the pixels beneath it.
  if (!m_pImpl->tracker.IsRectEmpty()) OnInvertTracker(m_pImpl->tracker);
  RecalcLayout();
  // Computed after RecalcLayout, because it sums the new sizes.
  m_pImpl->tracker = SplitBarRect(*m_pImpl, m_cxSplitter, m_cySplitter, b, this);
  OnInvertTracker(m_pImpl->tracker);
}
void CSplitterWnd::OnLButtonUp(UINT, CPoint) {
  // Removes the last tracker drawn; the panes already have their final sizes from the last move.
  if (m_pImpl->dragBar >= 0 && !m_pImpl->tracker.IsRectEmpty()) OnInvertTracker(m_pImpl->tracker);
  m_pImpl->tracker.SetRectEmpty();
  m_pImpl->dragBar = -1;
  // Left alone if another window has taken the capture meanwhile.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}
BOOL CSplitterWnd::OnSetCursor(CWnd* w, UINT hit, UINT msg) {
  CPoint pt;
  ::GetCursorPos(&pt);
  // The cursor position is in screen coordinates, while SplitterHit expects client ones.
  ScreenToClient(&pt);
  int b = SplitterHit(*m_pImpl, m_cxSplitter, m_cySplitter, pt);
  if (b < 0) return CWnd::OnSetCursor(w, hit, msg);
  ::SetCursor(::LoadCursor(nullptr, b < 100 ? IDC_SIZEWE : IDC_SIZENS));
  return TRUE;
}

// Scroll bars shared by a column (or row) send to every pane of it.
void CSplitterWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The column comes from the bar's id. Without a bar, or with an id from outside the range, the
  // message is dropped.
  const int c = bar ? static_cast<int>(bar->GetDlgCtrlID()) - static_cast<int>(AFX_IDW_HSCROLL_FIRST) : -1;
  if (c < 0 || c >= m_nCols) return;
  // The panes get the bar's handle too, so that they can tell a shared bar from one of their own.
  for (int r = 0; r < m_nRows; ++r)
    if (CWnd* p = GetPane(r, c)) p->SendMessage(WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar->m_hWnd));
}
void CSplitterWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The same for a row: its vertical bar scrolls the panes of all columns in it.
  const int r = bar ? static_cast<int>(bar->GetDlgCtrlID()) - static_cast<int>(AFX_IDW_VSCROLL_FIRST) : -1;
  if (r < 0 || r >= m_nRows) return;
  for (int c = 0; c < m_nCols; ++c)
    if (CWnd* p = GetPane(r, c)) p->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar->m_hWnd));
}

// Views in a splitter scroll with the splitter's shared bars.
CScrollBar* CView::GetScrollBarCtrl(int bar) const {
  CWnd* parent = GetParent();
  // The kind is checked first, which makes the static_cast below valid. Only the direct parent is
  // looked at, so a view nested deeper gets null.
  if (parent && parent->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
    return static_cast<CSplitterWnd*>(parent)->GetScrollBarCtrl(const_cast<CView*>(this), bar);
  return nullptr;
}
