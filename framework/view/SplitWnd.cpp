/*
 * Panes, scroll bars and buttons are laid out in layers: the base splitter places the panes,
 * CSplitWnd moves its bars into the margin left over, and CZoomSplitWnd cuts room for its buttons
 * out of the bars. CreateStatic records which directions have bars, and the later layout steps go
 * by those two flags. Bars are found by control id, the first id plus the column or row. A scroll
 * message travels from the bar to the splitter and on to the panes of that column or row, one
 * after another. Destroying the splitter window also ends its bars and buttons.
 */
#include "framework/view/SplitWnd.h"

#include <algorithm>

namespace {
constexpr DWORD kSizeBox = 0x08, kSizeGrip = 0x10;  // SBS_SIZEBOX, SBS_SIZEGRIP
constexpr UINT kCtlColorBtn = 0x0135;
constexpr int kMaxPanes = 16;  // panes per row and per column the pane ids leave room for
}  // namespace

IMPLEMENT_DYNCREATE(CSplitWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CSplitWnd, CSplitterWnd)
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CSplitWnd::CreateStatic(CWnd* parent, int rows, int columns, DWORD style, UINT id) {
  m_horzBars = (style & WS_HSCROLL) != 0;
  m_vertBars = (style & WS_VSCROLL) != 0;
  // The scroll bits are held back from the base class, since the loops below make the bars; the
  // flags above are what remembers them.
  if (!CSplitterWnd::CreateStatic(parent, rows, columns, style & ~(WS_HSCROLL | WS_VSCROLL), id)) return FALSE;
  // The base layout and the views' bar lookup go by these.
  m_bHasHScroll = m_horzBars;
  m_bHasVScroll = m_vertBars;
  for (int c = 0; c < m_nCols; ++c) {
    // Every column gets a bar even when the direction has none, which is then merely hidden. A bar
    // already present under the id is reused, so no id is given out twice.
    const UINT barId = AFX_IDW_HSCROLL_FIRST + static_cast<UINT>(c);
    CWnd* bar = GetDlgItem(barId);
    if (!bar && CreateScrollBarCtrl(SBS_HORZ, barId)) bar = GetDlgItem(barId);
    if (bar) bar->ShowWindow(m_horzBars ? SW_SHOW : SW_HIDE);
  }
  for (int r = 0; r < m_nRows; ++r) {
    const UINT barId = AFX_IDW_VSCROLL_FIRST + static_cast<UINT>(r);
    CWnd* bar = GetDlgItem(barId);
    if (!bar && CreateScrollBarCtrl(SBS_VERT, barId)) bar = GetDlgItem(barId);
    if (bar) bar->ShowWindow(m_vertBars ? SW_SHOW : SW_HIDE);
  }
  CWnd* sizeBox = GetDlgItem(AFX_IDW_SIZE_BOX);
  if (m_horzBars && m_vertBars) {
    // The box starts disabled; RecalcLayout enables it once it knows that the frame can be sized.
    if (!sizeBox && CreateScrollBarCtrl(kSizeBox | WS_DISABLED, AFX_IDW_SIZE_BOX)) sizeBox = GetDlgItem(AFX_IDW_SIZE_BOX);
    if (sizeBox) sizeBox->ShowWindow(SW_SHOW);
  } else if (sizeBox) {
    sizeBox->DestroyWindow();
  }
  return TRUE;
}

BOOL CSplitWnd::CreateScrollBarCtrl(DWORD style, UINT id) {
  std::unique_ptr<CWnd> bar;
  // SBS_HORZ is 0, so these are exact comparisons and not bit tests: any further style bit, as the
  // size box has, leads to the system control below.
  if (style == SBS_HORZ || style == SBS_VERT) {
    std::unique_ptr<CScrlBar> own;
    if (style == SBS_HORZ) own = std::make_unique<CHorzScrlBar>();
    else own = std::make_unique<CVertScrlBar>();
    if (!own->Create(this, id)) return FALSE;
    bar = std::move(own);
  } else {
    auto system = std::make_unique<CScrollBar>();
    if (!system->Create(style | WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), this, id)) return FALSE;
    bar = std::move(system);
  }
  // Only a bar whose window exists is kept; on the failure paths above the unique_ptr frees the
  // object.
  m_bars.push_back(std::move(bar));
  return TRUE;
}

void CSplitWnd::OnInvertTracker(const CRect& rect) {
  if (!m_noTracker) CSplitterWnd::OnInvertTracker(rect);
}

void CSplitWnd::RecalcLayout() {
  CSplitterWnd::RecalcLayout();
  if (!m_hWnd) return;
  CRect client, inside;
  GetClientRect(&client);
  GetInsideRect(inside);
  if (m_horzBars) {
    if (m_vertBars) {
      if (CWnd* box = GetDlgItem(AFX_IDW_SIZE_BOX)) {
        CFrameWnd* frame = GetParentFrame();
        // The grip shows only while dragging it could resize the frame, that is with a sizing
        // border and not maximized. Otherwise the plain, disabled box fills the corner.
        const bool sizing = frame && (frame->GetStyle() & WS_THICKFRAME) && !frame->IsZoomed();
        const DWORD before = box->GetStyle();
        box->ModifyStyle(sizing ? kSizeBox : kSizeGrip, sizing ? kSizeGrip : kSizeBox);
        box->MoveWindow(inside.right, inside.bottom, ::GetSystemMetrics(SM_CXVSCROLL), ::GetSystemMetrics(SM_CYHSCROLL));
        if (box->GetStyle() != before) box->Invalidate();
        box->EnableWindow(sizing);
      }
    }
    // The bar fills the strip between the panes and the border: client bottom 400, border 2 and
    // inside.bottom 382 give a height of 16. With a border of 2, a splitter of 7 and a first
    // column of 100, the second bar starts at x = 2 + 100 + 7 = 109.
    const int height = (client.bottom - m_cyBorder) - inside.bottom;
    int x = client.left + m_cxBorder;
    for (int c = 0; c < m_nCols; ++c) {
      int width = 0, minimum = 0;
      GetColumnInfo(c, width, minimum);
      if (CWnd* bar = GetDlgItem(AFX_IDW_HSCROLL_FIRST + c)) bar->MoveWindow(x, inside.bottom, width, height);
      x += width + m_cxSplitter;
    }
  }
  if (m_vertBars) {
    const int width = (client.right - m_cxBorder) - inside.right;
    int y = client.top + m_cyBorder;
    for (int r = 0; r < m_nRows; ++r) {
      int height = 0, minimum = 0;
      GetRowInfo(r, height, minimum);
      if (CWnd* bar = GetDlgItem(AFX_IDW_VSCROLL_FIRST + r)) bar->MoveWindow(inside.right, y, width, height);
      y += height + m_cySplitter;
    }
  }
}

namespace {
// Hands one bar's message to each pane of its column (or row), every pane starting from the
// position the bar had when the message came.
void FanOut(CScrollBar* bar, UINT message, UINT code, UINT pos, const std::vector<CWnd*>& panes) {
  auto* own = dynamic_cast<CScrlBar*>(bar);
  const int start = own ? own->GetPos() : bar->GetScrollPos();
  for (size_t i = 0; i < panes.size(); ++i) {
    panes[i]->SendMessage(message, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
    // The bar is put back between panes but not after the last one, whose position stays. If a
    // pane moves the bar from 10 to 11, the next pane must start from 10 again, or it would end at
    // 12 and fall out of step. No redraw is asked for, as the reset is only temporary.
    if (i + 1 == panes.size()) break;
    if (own) own->SetPos(start, FALSE);
    else bar->SetScrollPos(start, FALSE);
  }
}
}  // namespace

void CSplitWnd::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
  // A message without a bar gives -1 and is dropped, as is an id outside the columns.
  const int c = bar ? static_cast<int>(bar->GetDlgCtrlID()) - static_cast<int>(AFX_IDW_HSCROLL_FIRST) : -1;
  if (c < 0 || c >= m_nCols) return;
  std::vector<CWnd*> panes;
  for (int r = 0; r < m_nRows; ++r)
    if (CWnd* pane = GetPane(r, c)) panes.push_back(pane);
  FanOut(bar, WM_HSCROLL, code, pos, panes);
}

void CSplitWnd::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  const int r = bar ? static_cast<int>(bar->GetDlgCtrlID()) - static_cast<int>(AFX_IDW_VSCROLL_FIRST) : -1;
  if (r < 0 || r >= m_nRows) return;
  std::vector<CWnd*> panes;
  for (int c = 0; c < m_nCols; ++c)
    if (CWnd* pane = GetPane(r, c)) panes.push_back(pane);
  FanOut(bar, WM_VSCROLL, code, pos, panes);
}

// The wheel message ends here, without scrolling a pane or reaching the base class.
BOOL CSplitWnd::OnMouseWheel(UINT, short, CPoint) { return TRUE; }

void CSplitWnd::OnDestroy() {
  // A size box that CreateStatic destroyed is still listed here without a window, hence the handle
  // check.
  for (auto& bar : m_bars)
    if (bar->GetSafeHwnd()) bar->DestroyWindow();
  m_bars.clear();
  CSplitterWnd::OnDestroy();
}

// ---- Zoom buttons ----

BEGIN_MESSAGE_MAP(CZoomSplitWnd, CSplitWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(kCtlColorBtn, &CZoomSplitWnd::OnCtlColorBtn)
END_MESSAGE_MAP()

int CZoomSplitWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CSplitWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The lists get their full size once, so AddZoomButton can check its index against it. Before
  // the window is created they are empty and no button can be added.
  m_columnButtons.assign(kMaxPanes, {});
  m_rowButtons.assign(kMaxPanes, {});
  return 0;
}

// An object that goes before its window never sees OnDestroy: its buttons go with it.
CZoomSplitWnd::~CZoomSplitWnd() { DeleteButtons(); }

void CZoomSplitWnd::OnDestroy() {
  CSplitWnd::OnDestroy();
  DeleteButtons();
}

void CZoomSplitWnd::DeleteButtons() {
  for (auto* lists : {&m_columnButtons, &m_rowButtons}) {
    for (auto& list : *lists) {
      for (CZoomBtn* button : list) {
        if (button->GetSafeHwnd()) button->DestroyWindow();
        delete button;
      }
      // Emptying each list makes a second call harmless, which happens when the destructor follows
      // OnDestroy.
      list.clear();
    }
  }
}

int CZoomSplitWnd::Forward(CWnd* splitter, UINT id) {
  auto* self = dynamic_cast<CZoomSplitWnd*>(splitter);
  if (!self || !self->m_callback) return 0;
  return self->m_callback(self->GetParent(), id);
}

BOOL CZoomSplitWnd::AddZoomButton(int row, int column, int orientation, UINT id, UINT normalBitmap,
                                  UINT pushedBitmap, UINT disabledBitmap) {
  const bool horizontal = orientation == 0;
  const int w = ::GetSystemMetrics(horizontal ? SM_CXHSCROLL : SM_CXVSCROLL);
  const int h = ::GetSystemMetrics(horizontal ? SM_CYHSCROLL : SM_CYVSCROLL);
  auto* button = new CZoomBtn(normalBitmap, pushedBitmap, disabledBitmap);
  std::vector<CZoomBtn*>* list = nullptr;
  // Orientation 0 looks only at column and 1 only at row. Without bars in that direction, or with
  // an index out of range, list stays null and the button is discarded below.
  if (orientation == 0 && m_horzBars && column >= 0 && static_cast<size_t>(column) < m_columnButtons.size())
    list = &m_columnButtons[static_cast<size_t>(column)];
  if (orientation == 1 && m_vertBars && row >= 0 && static_cast<size_t>(row) < m_rowButtons.size())
    list = &m_rowButtons[static_cast<size_t>(row)];
  // The list takes ownership only after both steps succeed. The button is created at 0,0 and gets
  // its real place at the next RecalcLayout.
  if (list && button->Create(this, id, CRect(0, 0, w, h), &CZoomSplitWnd::Forward) && button->MakeBitmaps(w, h)) {
    list->push_back(button);
    return TRUE;
  }
  if (button->GetSafeHwnd()) button->DestroyWindow();
  delete button;
  return FALSE;
}

void CZoomSplitWnd::EnableButton(UINT id, BOOL enable) {
  for (auto* lists : {&m_columnButtons, &m_rowButtons})
    for (auto& list : *lists)
      for (CZoomBtn* button : list)
        if (button->GetDlgCtrlID() == id) {
          button->EnableWindow(enable);
          return;
        }
}

void CZoomSplitWnd::PlaceButtons(CWnd* bar, std::vector<CZoomBtn*>& buttons, bool vertical) {
  CRect rect;
  bar->GetWindowRect(&rect);
  ScreenToClient(&rect);
  const int k = static_cast<int>(buttons.size());
  const int length = vertical ? rect.Height() : rect.Width();
  // Halving goes on until the buttons fit: three of 17 on a bar of 40 need 51, so they shrink to
  // 8, take 24 and leave the bar 16.
  int size = ::GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
  // A bar too short (or of no length at all in a tiny window) gets narrower buttons, down to a
  // pixel.
  while (k > 0 && length - k * size < 0 && size > 1) size /= 2;
  const int across = ::GetSystemMetrics(vertical ? SM_CXVSCROLL : SM_CYHSCROLL);
  int at = (vertical ? rect.top : rect.left) + length - k * size;
  for (CZoomBtn* button : buttons) {
    CRect old;
    button->GetWindowRect(&old);
    const CRect place = vertical ? CRect(rect.left, at, rect.left + across, at + size)
                                 : CRect(at, rect.top, at + size, rect.top + across);
    button->MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
    // Bitmaps are made for one size, so they are rebuilt only when the size changes.
    if (old.Size() != place.Size()) button->MakeBitmaps(place.Width(), place.Height());
    at += size;
  }
  // At one pixel each the buttons may still exceed the bar, and the length must not go negative.
  const int rest = std::max(0, length - k * size);
  if (vertical) bar->MoveWindow(rect.left, rect.top, rect.Width(), rest);
  else bar->MoveWindow(rect.left, rect.top, rest, rect.Height());
}

void CZoomSplitWnd::RecalcLayout() {
  // This must come first, because it restores the bars to full length; PlaceButtons shortens
  // whatever it finds, so repeated layouts would otherwise shrink them further.
  CSplitWnd::RecalcLayout();
  if (!m_hWnd) return;
  if (m_horzBars)
    for (int c = 0; c < m_nCols && static_cast<size_t>(c) < m_columnButtons.size(); ++c)
      if (CWnd* bar = GetDlgItem(AFX_IDW_HSCROLL_FIRST + c)) PlaceButtons(bar, m_columnButtons[static_cast<size_t>(c)], false);
  if (m_vertBars)
    for (int r = 0; r < m_nRows && static_cast<size_t>(r) < m_rowButtons.size(); ++r)
      if (CWnd* bar = GetDlgItem(AFX_IDW_VSCROLL_FIRST + r)) PlaceButtons(bar, m_rowButtons[static_cast<size_t>(r)], true);
}

LRESULT CZoomSplitWnd::OnCtlColorBtn(WPARAM, LPARAM lParam) {
  // The cast leaves other controls alone and also covers a null result from FromHandle.
  if (auto* button = dynamic_cast<CZoomBtn*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))) {
    CRect rect;
    button->GetClientRect(&rect);
    button->MakeBitmaps(rect.Width(), rect.Height());
  }
  return 1;
}
