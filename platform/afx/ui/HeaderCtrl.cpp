// Header controls: items kept in the object, drawn as raised buttons, dividers dragged with the
// mouse held.
#include "platform/afx/ui/HeaderCtrl.h"

#include <algorithm>
#include <cstring>

#include "platform/afx/ui/WindowDC.h"

namespace {
// How far from a divider a press still grabs it.
constexpr int kGrip = 4;
}  // namespace

// Keeps a row of column items, draws them and answers the header messages itself. The public
// methods only wrap SendMessage, so WindowProc is where items are inserted, removed or set, while
// a mouse drag writes widths directly. An item stores its width but no position: its left edge is
// the sum of the widths before it, which painting, hit testing and rectangles each add up afresh.
// Button down starts either a divider drag or a button press and takes the capture; button up ends
// it. Tell reports to the parent, whose answer can refuse the start or the end of a drag.
IMPLEMENT_DYNAMIC(CHeaderCtrl, CWnd)

BEGIN_MESSAGE_MAP(CHeaderCtrl, CWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BOOL CHeaderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, nullptr, style | WS_CHILD, rect, parent, id);
}

int CHeaderCtrl::GetItemCount() const {
  return static_cast<int>(const_cast<CHeaderCtrl*>(this)->SendMessage(HDM_GETITEMCOUNT, 0, 0));
}
int CHeaderCtrl::InsertItem(int pos, HDITEM* item) {
  return static_cast<int>(SendMessage(HDM_INSERTITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::DeleteItem(int pos) { return static_cast<BOOL>(SendMessage(HDM_DELETEITEM, static_cast<WPARAM>(pos), 0)); }
BOOL CHeaderCtrl::GetItem(int pos, HDITEM* item) const {
  return static_cast<BOOL>(
      const_cast<CHeaderCtrl*>(this)->SendMessage(HDM_GETITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::SetItem(int pos, HDITEM* item) {
  return static_cast<BOOL>(SendMessage(HDM_SETITEM, static_cast<WPARAM>(pos), reinterpret_cast<LPARAM>(item)));
}
BOOL CHeaderCtrl::GetItemRect(int index, LPRECT rect) const {
  return static_cast<BOOL>(const_cast<CHeaderCtrl*>(this)->SendMessage(HDM_GETITEMRECT, static_cast<WPARAM>(index),
                                                                        reinterpret_cast<LPARAM>(rect)));
}

// The caller's mask picks the fields to fill; the others in out stay as they were.
void CHeaderCtrl::Fill(const Item& item, HDITEM* out) const {
  if (out->mask & HDI_WIDTH) out->cxy = item.width;
  if (out->mask & HDI_FORMAT) out->fmt = item.format;
  if (out->mask & HDI_LPARAM) out->lParam = item.data;
  if ((out->mask & HDI_TEXT) && out->pszText && out->cchTextMax > 0) {
    // One byte is kept back for the terminating zero: an 8-character title read with cchTextMax 5
    // gives 4 characters and the zero.
    const size_t n = std::min<size_t>(static_cast<size_t>(item.text.GetLength()), static_cast<size_t>(out->cchTextMax - 1));
    memcpy(out->pszText, static_cast<LPCSTR>(item.text), n);
    out->pszText[n] = 0;
  }
}

LRESULT CHeaderCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const int index = static_cast<int>(wParam);
  // Worked out for whatever message arrives, but meaningful only where wParam is an item index.
  // The cast of lParam below is likewise harmless until a case reads through it.
  const bool valid = index >= 0 && index < static_cast<int>(m_items.size());
  auto* item = reinterpret_cast<HDITEM*>(lParam);
  switch (message) {
    case HDM_GETITEMCOUNT:
      return static_cast<LRESULT>(m_items.size());
    case HDM_INSERTITEM: {
      if (!item || index < 0) return -1;
      Item made;
      // A negative width becomes 0, so the running sums of widths never step backwards.
      if (item->mask & HDI_WIDTH) made.width = std::max(0, item->cxy);
      if ((item->mask & HDI_TEXT) && item->pszText) made.text = item->pszText;
      if (item->mask & HDI_FORMAT) made.format = item->fmt;
      if (item->mask & HDI_LPARAM) made.data = item->lParam;
      // A position past the end appends: with 3 items, position 10 inserts at 3, and 3 is
      // returned.
      const size_t at = std::min(static_cast<size_t>(index), m_items.size());
      m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), made);
      if (m_hWnd) Invalidate(FALSE);
      return static_cast<LRESULT>(at);
    }
    case HDM_DELETEITEM:
      if (!valid) return FALSE;
      m_items.erase(m_items.begin() + index);
      if (m_hWnd) Invalidate(FALSE);
      return TRUE;
    case HDM_GETITEM:
      if (!valid || !item) return FALSE;
      Fill(m_items[static_cast<size_t>(index)], item);
      return TRUE;
    case HDM_SETITEM: {
      if (!valid || !item) return FALSE;
      Item& it = m_items[static_cast<size_t>(index)];
      if (item->mask & HDI_WIDTH) it.width = std::max(0, item->cxy);
      if ((item->mask & HDI_TEXT) && item->pszText) it.text = item->pszText;
      if (item->mask & HDI_FORMAT) it.format = item->fmt;
      if (item->mask & HDI_LPARAM) it.data = item->lParam;
      if (m_hWnd) Invalidate(FALSE);
      // Sent after the item has changed, so the format and data that Tell copies into the
      // notification are the new ones.
      Tell(HDN_ITEMCHANGED, index, it.width, item->mask);
      return TRUE;
    }
    case HDM_GETITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!valid || !r) return FALSE;
      CRect client;
      GetClientRect(&client);
      const int left = LeftOf(index);
      *r = CRect(left, 0, left + m_items[static_cast<size_t>(index)].width, client.bottom);
      return TRUE;
    }
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

int CHeaderCtrl::LeftOf(int index) const {
  int x = 0;
  for (int i = 0; i < index; ++i) x += m_items[static_cast<size_t>(i)].width;
  return x;
}

int CHeaderCtrl::DividerAt(int x) const {
  // The last divider that is near wins, so a column dragged to 0 width can be widened again.
  int found = -1, right = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    right += m_items[i].width;
    // The grip includes both ends. Widths 50, 0 and 30 put the dividers at 50, 50 and 80, so x =
    // 52 matches items 0 and 1, and 1 is kept.
    if (x >= right - kGrip && x <= right + kGrip) found = static_cast<int>(i);
  }
  return found;
}

int CHeaderCtrl::ItemAt(int x) const {
  int left = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    // The right edge is excluded, so a border pixel belongs to the next item and an item of width
    // 0 is never hit. With widths 50, 0 and 30, x = 50 gives item 2.
    if (x >= left && x < left + m_items[i].width) return static_cast<int>(i);
    left += m_items[i].width;
  }
  return -1;
}

// The width is a parameter because during a drag the width reported can differ from the one
// stored. The HDITEM and NMHEADER live on this stack frame, so the parent may use their addresses
// only while it handles the message.
LRESULT CHeaderCtrl::Tell(UINT code, int index, int width, UINT mask) {
  CWnd* parent = GetParent();
  if (!parent || !m_hWnd) return 0;
  HDITEM hd{};
  hd.mask = mask;
  hd.cxy = width;
  if (index >= 0 && index < static_cast<int>(m_items.size())) {
    hd.fmt = m_items[static_cast<size_t>(index)].format;
    hd.lParam = m_items[static_cast<size_t>(index)].data;
  }
  NMHEADER nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
  nm.hdr.code = code;
  nm.iItem = index;
  nm.pitem = &hd;
  return parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

// OnPaint fills the whole client area, so erasing first would only add flicker.
BOOL CHeaderCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CHeaderCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
  CFont* old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
  int left = 0;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const Item& it = m_items[i];
    CRect r(left, 0, left + it.width, client.bottom);
    // Advance before the zero-width test below, so left is right for the next item on either path.
    left += it.width;
    if (r.Width() <= 0) continue;
    dc.DrawEdge(&r, static_cast<int>(i) == m_pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    CRect text(r.left + 4, r.top + 1, r.right - 4, r.bottom - 1);
    UINT align = DT_LEFT;
    // The low two bits hold the alignment; the mask drops flags such as HDF_STRING. 0x4001 & 0x3
    // is 1, HDF_RIGHT.
    if ((it.format & 0x3) == HDF_RIGHT) align = DT_RIGHT;
    else if ((it.format & 0x3) == HDF_CENTER) align = DT_CENTER;
    if (text.Width() > 0)
      dc.DrawText(it.text, &text, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // The control's font must be out of the DC before dc is destroyed at the end of the function.
  if (old) dc.SelectObject(old);
}

void CHeaderCtrl::OnLButtonDown(UINT, CPoint point) {
  // Dividers are tested before buttons, so a press within the grip starts a drag and never a
  // click.
  const int divider = DividerAt(point.x);
  if (divider >= 0) {
    // A nonzero answer refuses the drag; nothing has been stored or captured by then.
    if (Tell(HDN_BEGINTRACK, divider, m_items[static_cast<size_t>(divider)].width, HDI_WIDTH)) return;
    m_tracking = divider;
    m_trackStart = point.x;
    m_trackWidth = m_items[static_cast<size_t>(divider)].width;
    SetCapture();
    return;
  }
  if (!(GetStyle() & HDS_BUTTONS)) return;
  m_pressed = ItemAt(point.x);
  if (m_pressed < 0) return;
  SetCapture();
  Invalidate(FALSE);
}

void CHeaderCtrl::OnMouseMove(UINT, CPoint point) {
  if (m_tracking < 0) return;
  // Measured from the start of the drag, not from the last move, so going below 0 and back loses
  // no distance. Width 50 grabbed at x = 48 becomes 80 at x = 78, and 0 at x = -10.
  const int width = std::max(0, m_trackWidth + point.x - m_trackStart);
  Tell(HDN_TRACK, m_tracking, width, HDI_WIDTH);
  m_items[static_cast<size_t>(m_tracking)].width = width;
  Invalidate(FALSE);
}

void CHeaderCtrl::OnLButtonUp(UINT, CPoint point) {
  if (m_tracking >= 0) {
    const int index = m_tracking;
    // Cleared before the capture is released and the parent is told, so a mouse move handled
    // meanwhile no longer resizes the item.
    m_tracking = -1;
    ::ReleaseCapture();
    const int width = std::max(0, m_trackWidth + point.x - m_trackStart);
    // OnMouseMove has been changing the stored width all along. Putting the starting width back
    // means that a refusal below leaves the column as it was before the drag.
    m_items[static_cast<size_t>(index)].width = m_trackWidth;
    // The parent reads the width from the notification; the item takes it afterwards unless the
    // parent refuses.
    if (!Tell(HDN_ENDTRACK, index, width, HDI_WIDTH)) {
      m_items[static_cast<size_t>(index)].width = width;
      Tell(HDN_ITEMCHANGED, index, width, HDI_WIDTH);
    }
    Invalidate(FALSE);
    return;
  }
  if (m_pressed < 0) return;
  const int pressed = m_pressed;
  m_pressed = -1;
  ::ReleaseCapture();
  Invalidate(FALSE);
  // Letting go over another item, or outside them all, cancels the click.
  if (ItemAt(point.x) == pressed) Tell(HDN_ITEMCLICK, pressed, m_items[static_cast<size_t>(pressed)].width, 0);
}

void CHeaderCtrl::OnLButtonDblClk(UINT, CPoint point) {
  const int divider = DividerAt(point.x);
  if (divider >= 0) Tell(HDN_DIVIDERDBLCLICK, divider, m_items[static_cast<size_t>(divider)].width, 0);
}

BOOL CHeaderCtrl::OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
  CPoint p;
  ::GetCursorPos(&p);
  ScreenToClient(&p);
  // During a drag the sizing cursor stays even when the pointer is away from the divider, as
  // happens once the width stops at 0.
  if (m_tracking >= 0 || DividerAt(p.x) >= 0) {
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return CWnd::OnSetCursor(wnd, hit, message);
}
