// CToolTipCtrl, CDialogBar and CReBar.
#include <QCursor>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Bars.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Frame.h"
#include "platform/afx/ui/ToolTipText.h"
#include "platform/afx/ui/internal/Internal.h"

using namespace zep::ui;

// ---------------------------------------------------------------- CToolTipCtrl

struct CToolTipCtrl::Impl {
  struct Tool {
    HWND hwnd;
    UINT_PTR id;
    CRect rect;
    bool wholeWindow;
    std::string text;
    bool callback = false;  // the text is asked of the tool's window each time it is shown
  };
  // Compares the pointer before building a string from it, because LPSTR_TEXTCALLBACK is a marker
  // and not readable text. A null text is stored as an empty one.
  static Tool MakeTool(HWND hwnd, UINT_PTR id, const CRect& rect, bool whole, LPCSTR text) {
    const bool callback = text == LPSTR_TEXTCALLBACK;
    return Tool{hwnd, id, rect, whole, callback || !text ? std::string() : std::string(text), callback};
  }
  // The tool's text, from its window when it answers the text request.
  static std::string TextOf(HWND tip, const Tool& t) {
    if (!t.callback) return t.text;
    TOOLTIPTEXT request{};
    request.hdr.hwndFrom = tip;
    request.hdr.idFrom = t.id;
    request.hdr.code = TTN_NEEDTEXT;
    // The handler may fill szText or point lpszText at its own string; the code after the call
    // copes with both.
    request.lpszText = request.szText;
    ::SendMessage(t.hwnd, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&request));
    // A handler may fill the buffer to its last byte, so the end is set here before the text is
    // read as a C string.
    request.szText[sizeof request.szText - 1] = '\0';
    // A handler that leaves null or the marker again has no text to offer, and RelayEvent shows no
    // tip for an empty string.
    if (!request.lpszText || request.lpszText == LPSTR_TEXTCALLBACK) return std::string();
    return std::string(request.lpszText);
  }
  std::vector<Tool> tools;
  bool active = true;
  UINT delay = 500;
  std::string shown;
  const Tool* current = nullptr;
};

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::CToolTipCtrl() : m_pImpl(std::make_unique<Impl>()) {}
CToolTipCtrl::~CToolTipCtrl() {
  Pop();
  // Destroyed here in the body, while m_pImpl still exists, because WindowProc uses it for
  // messages that arrive during the destruction.
  if (m_hWnd) DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  // A hidden window, so that the tool-tip messages have an address.
  return CWnd::CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | (style & 0xFF), 0, 0, 0, 0,
                        parent ? parent->GetSafeHwnd() : nullptr, nullptr, nullptr);
}

// Needs a window that already exists. Nothing is checked for duplicates: adding the same window
// and id twice makes two tools, and DelTool removes the first of them per call.
BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCTSTR text, LPCRECT rect, UINT_PTR id) {
  if (!wnd || !wnd->m_hWnd) return FALSE;
  Impl::Tool t = Impl::MakeTool(wnd->m_hWnd, id, rect ? CRect(rect) : CRect(), rect == nullptr, text);
  m_pImpl->tools.push_back(t);
  return TRUE;
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, UINT textId, LPCRECT rect, UINT_PTR id) {
  CString text;
  text.LoadString(textId);
  return AddTool(wnd, text, rect, id);
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id) {
  auto& tools = m_pImpl->tools;
  for (auto it = tools.begin(); it != tools.end(); ++it) {
    if (it->hwnd != (wnd ? wnd->m_hWnd : nullptr) || it->id != id) continue;
    // The current tool is a pointer into the vector, so the tip comes down before the entry it
    // points to is erased.
    if (m_pImpl->current == &*it) Pop();
    tools.erase(it);
    return;
  }
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(m_pImpl->tools.size()); }

// Switching off takes the tip down but keeps the tools, so switching on again needs no new AddTool
// calls.
void CToolTipCtrl::Activate(BOOL on) {
  m_pImpl->active = on != FALSE;
  if (!on) Pop();
}

void CToolTipCtrl::SetDelayTime(UINT delay) { m_pImpl->delay = delay; }
void CToolTipCtrl::SetDelayTime(DWORD which, int time) {
  // Just the automatic and initial delays are stored; for the other kinds GetDelayTime goes on
  // returning the earlier value.
  if (which == TTDT_AUTOMATIC || which == TTDT_INITIAL) m_pImpl->delay = static_cast<UINT>(time);
}
UINT CToolTipCtrl::GetDelayTime() const { return m_pImpl->delay; }

void CToolTipCtrl::Pop() {
  // The toolkit has one tip for the whole program. Hiding it when this control shows none could
  // take down the tip of some other widget.
  if (!m_pImpl->shown.empty()) QToolTip::hideText();
  m_pImpl->shown.clear();
  m_pImpl->current = nullptr;
}

CString CToolTipCtrl::GetShownText() const { return CString(m_pImpl->shown.c_str()); }

void CToolTipCtrl::RelayEvent(LPMSG msg) {
  if (!msg || !m_pImpl->active) return;
  if (msg->message < WM_MOUSEMOVE || msg->message > WM_MBUTTONUP) return;
  if (msg->message != WM_MOUSEMOVE) {
    Pop();  // a click ends the tip
    return;
  }
  // The coordinates are signed 16-bit values: with the mouse captured, a point 5 pixels left of
  // the window arrives as 0xFFFB and must become -5, not 65531.
  const CPoint pt(static_cast<short>(LOWORD(msg->lParam)), static_cast<short>(HIWORD(msg->lParam)));
  const Impl::Tool* hit = nullptr;
  // Where tools overlap, the one added first wins.
  for (const Impl::Tool& t : m_pImpl->tools) {
    if (t.hwnd != msg->hwnd) continue;
    CRect r = t.rect;
    // Asked at each move instead of stored, so a whole-window tool follows its window when that is
    // resized.
    if (t.wholeWindow) ::GetClientRect(t.hwnd, &r);
    if (r.PtInRect(pt)) {
      hit = &t;
      break;
    }
  }
  if (!hit) {
    Pop();
    return;
  }
  // While the pointer stays on one tool, further moves end here, so a callback tool is asked for
  // its text once per entry and not at every move.
  if (hit == m_pImpl->current) return;
  m_pImpl->current = hit;
  m_pImpl->shown = Impl::TextOf(m_hWnd, *hit);
  // The tip goes 20 pixels below the pointer, converted from client to widget to screen
  // coordinates. A window without a record or widget gets none.
  if (WndRecord* rec = Find(hit->hwnd); rec && rec->widget && !m_pImpl->shown.empty())
    QToolTip::showText(rec->widget->mapToGlobal(ClientToWidget(rec->widget, QPoint(pt.x, pt.y + 20))), QString::fromLocal8Bit(m_pImpl->shown.c_str()),
                       rec->widget);
}

// The messages end in the same methods that C++ callers use, so both ways work on one tool list
// and one active flag.
LRESULT CToolTipCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case TTM_ACTIVATE:
      Activate(static_cast<BOOL>(wParam));
      return 0;
    case TTM_SETDELAYTIME:
      SetDelayTime(static_cast<DWORD>(wParam), static_cast<int>(static_cast<short>(LOWORD(lParam))));
      return 0;
    case TTM_ADDTOOL: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      if (!ti) return FALSE;
      Impl::Tool t = Impl::MakeTool(ti->hwnd, ti->uId, CRect(ti->rect), (ti->uFlags & TTF_IDISHWND) != 0, ti->lpszText);
      // With TTF_IDISHWND the id is itself the tool's window handle. It replaces hwnd because
      // RelayEvent compares hwnd with the window of the mouse message.
      if (t.wholeWindow) t.hwnd = reinterpret_cast<HWND>(ti->uId);
      m_pImpl->tools.push_back(t);
      return TRUE;
    }
    case TTM_DELTOOL: {
      const auto* ti = reinterpret_cast<const TOOLINFO*>(lParam);
      if (ti) DelTool(CWnd::FromHandle(ti->hwnd), ti->uId);
      return 0;
    }
    case TTM_RELAYEVENT:
      RelayEvent(reinterpret_cast<LPMSG>(lParam));
      return 0;
    case TTM_GETTOOLCOUNT:
      return GetToolCount();
    case TTM_POP:
      Pop();
      return 0;
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

// ---------------------------------------------------------------- CDialogBar

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

CDialogBar::CDialogBar() = default;
CDialogBar::~CDialogBar() = default;

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
  if (!parent) return FALSE;
  // The CBRS_ bits are kept in m_dwStyle and masked out of the window style below, where they
  // would be read as window style bits.
  m_dwStyle = style & CBRS_ALL;
  // The 10 by 10 rectangle is a placeholder: the template's size is known once its controls are
  // created, and SetWindowPos applies it then.
  if (!CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, id))
    return FALSE;
  // Without the template's controls the bar is of no use, so its window is destroyed and a FALSE
  // result leaves none behind.
  if (!CreateDialogControls(this, templateId, &m_sizeDefault)) {
    DestroyWindow();
    return FALSE;
  }
  SetWindowPos(nullptr, 0, 0, m_sizeDefault.cx, m_sizeDefault.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_pDockSite = parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
  // Registered last, so the frame never gets a bar whose creation failed. Under a parent that is
  // no frame window, m_pDockSite stays null.
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
  // 32767 stands for "as long as there is room". A template of 200 by 40 gives 32767 by 40 when
  // stretched horizontally and 200 by 32767 when stretched vertically.
  if (stretch) return horz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
  return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  if (target) UpdateDialogControls(target, disableIfNoHandler);
}

// ---------------------------------------------------------------- CReBar

IMPLEMENT_DYNAMIC(CReBar, CControlBar)
BEGIN_MESSAGE_MAP(CReBar, CControlBar)
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
constexpr int kRebarGripper = 10, kRebarGap = 4, kRebarLabelGap = 4;
}  // namespace

CReBar::CReBar() = default;
CReBar::~CReBar() = default;

BOOL CReBar::Create(CWnd* parent, DWORD, DWORD style, UINT id) {
  if (!parent) return FALSE;
  m_dwStyle = style & CBRS_ALL;
  if (!CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, CRect(0, 0, 100, 10), parent, id)) return FALSE;
  m_pDockSite = parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(parent) : nullptr;
  if (m_pDockSite) m_pDockSite->AddControlBar(this);
  return TRUE;
}

BOOL CReBar::AddBar(CWnd* bar, LPCTSTR text, CBitmap*, DWORD style) {
  if (!bar || !bar->m_hWnd || !m_hWnd) return FALSE;
  // The window becomes a child first, because LayoutBands positions it in the rebar's client
  // coordinates. The band keeps the bare pointer and does not own it, so the caller's object must
  // live as long as the rebar uses the band.
  bar->SetParent(this);
  m_bands.push_back({bar, text ? text : "", style, CRect()});
  LayoutBands();
  return TRUE;
}

int CReBar::GetBandCount() const { return static_cast<int>(m_bands.size()); }

BOOL CReBar::GetRect(int n, LPRECT r) const {
  // On failure the caller's rectangle is left as it was.
  if (n < 0 || n >= GetBandCount() || !r) return FALSE;
  *r = m_bands[static_cast<size_t>(n)].rect;
  return TRUE;
}

// Counts the changes of the top edge among the visible bands, which works because LayoutBands
// gives the bands of a row the same top. Tops of 0, 0 and 26 make two rows; the start value -1 is
// no band's top, so the first visible band counts.
int CReBar::GetRowCount() const {
  int rows = 0;
  int lastTop = -1;
  for (const Band& b : m_bands) {
    if (b.style & RBBS_HIDDEN) continue;
    if (b.rect.top != lastTop) ++rows;
    lastTop = b.rect.top;
  }
  return rows;
}

// Places the visible bands from left to right and wraps them into rows, then records the total
// height for CalcFixedLayout. It must run again whenever the bands or the width change.
void CReBar::LayoutBands() {
  CClientDC dc(this);
  CRect client;
  GetClientRect(&client);
  int x = 0, y = 0, rowHeight = 0;
  bool first = true;
  for (Band& b : m_bands) {
    if (b.style & RBBS_HIDDEN) {
      b.wnd->ShowWindow(SW_HIDE);
      continue;
    }
    CSize size;
    // A control bar is asked for its unstretched horizontal size; any other window keeps the size
    // it has now.
    if (auto* cb = dynamic_cast<CControlBar*>(b.wnd)) size = cb->CalcFixedLayout(FALSE, TRUE);
    else {
      CRect wr;
      b.wnd->GetWindowRect(&wr);
      size = wr.Size();
    }
    // A bar that wants all the room gets the client width, or 100 while the rebar has no width
    // yet.
    if (size.cx >= 32767) size.cx = client.Width() > 0 ? client.Width() : 100;
    const int label = b.text.empty() ? 0 : dc.GetTextExtent(b.text.c_str(), static_cast<int>(b.text.size())).cx + kRebarLabelGap;
    // For example, a label 30 pixels wide and a window of 200 make 10 + (30 + 4) + 200 + 4 = 248.
    const int width = kRebarGripper + label + size.cx + kRebarGap;
    // The first visible band never wraps, since that would leave an empty row above it. While the
    // client width is still 0, only RBBS_BREAK starts a new row.
    if (!first && ((b.style & RBBS_BREAK) || (client.Width() > 0 && x + width > client.Width()))) {
      x = 0;
      y += rowHeight;
      rowHeight = 0;
    }
    // The band is 2 pixels taller than its window, which sits at y + 1 and so has one pixel free
    // above and below.
    b.rect = CRect(x, y, x + width, y + size.cy + 2);
    b.wnd->SetWindowPos(nullptr, x + kRebarGripper + label, y + 1, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    b.wnd->ShowWindow(SW_SHOWNA);
    x += width;
    rowHeight = std::max(rowHeight, static_cast<int>(b.rect.Height()));
    first = false;
  }
  // Finished rows plus the last one: rows of 26 and 30 pixels give 56.
  m_sizeRows = y + rowHeight;
}

CSize CReBar::CalcFixedLayout(BOOL, BOOL horz) {
  // Uses the height from the last LayoutBands, which is 0 until a band has been laid out.
  return horz ? CSize(32767, m_sizeRows) : CSize(m_sizeRows, 32767);
}

// Passes the update on to the bands that hold control bars; bands with other windows are skipped.
void CReBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
  for (Band& b : m_bands)
    if (auto* cb = dynamic_cast<CControlBar*>(b.wnd)) cb->OnUpdateCmdUI(target, disableIfNoHandler);
}

// A new width can change where rows wrap. The layout moves the bands' windows and not the rebar
// itself, so it does not set off another size message here.
void CReBar::OnSize(UINT, int, int) { LayoutBands(); }
