/*
 * Runs the top-level windows in which plug-in instances show their property pages. CPluginFrames
 * opens a CPluginFrame, whose view asks the plug-in for its page classes, creates the pages and
 * keeps at most one active. Page sizes drive the frame: the view resizes its parent to fit, and a
 * size change of the view goes back to the page through OnSize. The owner is kept as a window
 * handle and looked up at each use, so calls to it are skipped once the handle is dead or cleared.
 * Following the song and the end of an activation use posted messages, so that they run after the
 * message being handled.
 */
#include "main/shell/PluginFrameWnd.h"

#include <algorithm>
#include <cstring>

#include "main/host/PluginManager.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Com.h"
#include "platform/com/Object.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/RegistryBatch.h"

namespace {
// The first pane's id is the one a frame's layout stretches over the client area, so the view
// fills the frame.
constexpr UINT kViewId = AFX_IDW_PANE_FIRST, kTabsId = 1000;
// Placements are copied as raw bytes to and from a buffer of this size; a mismatch would make
// those copies overrun.
static_assert(sizeof(WINDOWPLACEMENT) == kPlacementSize);

CString ResourceStringOr(UINT id, const char* fallback) {
  // A longer text is cut to 255 bytes and the terminator; a missing string loads as length 0 and
  // gives the fallback.
  char text[256];
  return ::LoadString(AfxGetResourceHandle(), id, text, sizeof text) > 0 ? CString(text) : CString(fallback);
}

// A key message given to the main window's accelerator table, unless a window holds the mouse.
BOOL TranslateByMainWindow(MSG* msg) {
  // With the mouse captured a drag or a menu may be in progress, and a shortcut must not run in
  // the middle of it.
  if (!msg || ::GetCapture()) return FALSE;
  // An owner that has the interface decides alone: when it does not answer S_OK, the accelerator
  // table below is not tried.
  if (auto* owner = dynamic_cast<IPluginFrameOwner*>(AfxGetMainWnd())) return owner->TranslatePluginKey(msg) == S_OK;
  auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
  if (!frame || !frame->m_hWnd || !frame->m_hAccelTable) return FALSE;
  return ::TranslateAccelerator(frame->m_hWnd, frame->m_hAccelTable, msg) != 0;
}

// Ends a page that has been given its site. It lets go of the plug-in and of the site while this
// reference still keeps it alive, so Release comes last.
void ForgetPage(IPropertyPage* page) {
  page->SetObjects(0, nullptr);
  page->SetPageSite(nullptr);
  page->Release();
}
}  // namespace

// ---------------------------------------------------------------- the pin frame

BEGIN_MESSAGE_MAP(CPinFrame, CFrameWnd)
  ON_WM_ACTIVATE()
  ON_WM_CLOSE()
  ON_WM_INITMENU()
  ON_WM_DRAWITEM()
  ON_WM_SYSCOMMAND()
  ON_COMMAND(ID_PIN_FRAME, &CPinFrame::OnPin)
  ON_UPDATE_COMMAND_UI(ID_PIN_FRAME, &CPinFrame::OnUpdatePin)
  ON_MESSAGE(WM_PIN_SHOW, &CPinFrame::OnShowRequest)
  ON_MESSAGE(WM_PIN_ACTIVATE, &CPinFrame::OnActivateRequest)
END_MESSAGE_MAP()

CPinFrame::CPinFrame() = default;

BOOL CPinFrame::CreatePinFrame(LPCTSTR title, DWORD style) {
  // Only the handle is kept, since GetOwnerFrame can test a handle after the window has gone.
  if (CWnd* main = AfxGetMainWnd()) m_owner = main->m_hWnd;
  // The default place: the window layer opens the frame below its owner's menu and bars.
  if (!Create(nullptr, title, style, rectDefault)) return FALSE;
  if (CMenu* system = GetSystemMenu(FALSE)) {
    system->AppendMenu(MF_SEPARATOR);
    // The id 32701 lies below 0xF000, where the system's own menu commands start, so OnSysCommand
    // can tell them apart.
    system->AppendMenu(MF_STRING, ID_PIN_FRAME, ResourceStringOr(ID_PIN_FRAME, "Pin"));
  }
  const int side = GetSystemMetrics(SM_CXVSCROLL);
  if (!m_pinButton.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, side, side), this, ID_PIN_FRAME))
    return FALSE;
  // The tip is optional: without it the frame still opens, and PreTranslateMessage checks for its
  // window.
  if (m_pinTip.Create(this)) m_pinTip.AddTool(&m_pinButton, ResourceStringOr(ID_PIN_FRAME, "Pin"));
  return TRUE;
}

void CPinFrame::RecalcLayout(BOOL notify) {
  CFrameWnd::RecalcLayout(notify);
  // Layout can run while the frame is still being created, before there is a button.
  if (!m_pinButton.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int side = GetSystemMetrics(SM_CXVSCROLL);
  // Raised to the top because the view covers the same corner. With a client area of 400 by 300
  // and a side of 17, the button goes to (383, 283).
  m_pinButton.SetWindowPos(&CWnd::wndTop, client.right - side, client.bottom - side, side, side, SWP_NOACTIVATE);
}

BOOL CPinFrame::PreTranslateMessage(MSG* msg) {
  // The tip sees the button's mouse messages only through this relay.
  if (m_pinTip.m_hWnd && msg->hwnd == m_pinButton.m_hWnd) m_pinTip.RelayEvent(msg);
  return CFrameWnd::PreTranslateMessage(msg);
}

// The button: a pin lying on its side while the frame follows its song, stuck in while pinned.
void CPinFrame::OnDrawItem(int id, LPDRAWITEMSTRUCT item) {
  if (static_cast<UINT>(id) != ID_PIN_FRAME || !item) return CFrameWnd::OnDrawItem(id, item);
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect r(item->rcItem);
  const bool down = m_pinned || (item->itemState & ODS_SELECTED);
  dc->FillSolidRect(&r, GetSysColor(down ? COLOR_3DLIGHT : COLOR_BTNFACE));
  // Swapping the highlight and shadow colours turns the raised edge into a sunken one.
  dc->Draw3dRect(&r, GetSysColor(down ? COLOR_3DSHADOW : COLOR_3DHILIGHT), GetSysColor(down ? COLOR_3DHILIGHT : COLOR_3DSHADOW));
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  // The drawing unit is a sixth of the width but at least 2 pixels: a 17 pixel button gives 2, a
  // 24 pixel one gives 4. The pin is 4 units long in both positions.
  const int cx = r.CenterPoint().x, cy = r.CenterPoint().y, u = std::max(2, r.Width() / 6);
  CPen pen(PS_SOLID, 1, ink);
  CPen* old = dc->SelectObject(&pen);
  if (m_pinned) {  // head above, needle down into the page
    dc->FillSolidRect(cx - u, cy - 2 * u, 2 * u, 2 * u, ink);
    dc->MoveTo(cx - 2 * u, cy);
    dc->LineTo(cx + 2 * u, cy);
    dc->MoveTo(cx, cy);
    dc->LineTo(cx, cy + 2 * u);
  } else {  // head to the right, needle to the left
    dc->FillSolidRect(cx, cy - u, 2 * u, 2 * u, ink);
    dc->MoveTo(cx, cy - 2 * u);
    dc->LineTo(cx, cy + 2 * u);
    dc->MoveTo(cx, cy);
    dc->LineTo(cx - 2 * u, cy);
  }
  // The old pen goes back before `pen` is destroyed, as a pen still selected into a device context
  // cannot be deleted.
  dc->SelectObject(old);
}

IPluginFrameOwner* CPinFrame::GetOwnerFrame() const {
  // The owner's window can go before this frame. Null also means an owner without the interface,
  // and callers then skip what they had to tell it.
  if (!m_owner || !::IsWindow(m_owner)) return nullptr;
  return dynamic_cast<IPluginFrameOwner*>(CWnd::FromHandle(m_owner));
}

void CPinFrame::SetPinned(BOOL pinned) {
  m_pinned = pinned ? TRUE : FALSE;
  // No erase is needed, since OnDrawItem fills the whole rectangle. The flag can also be set
  // before the button exists.
  if (m_pinButton.m_hWnd) m_pinButton.Invalidate(FALSE);
}

void CPinFrame::OnPin() { SetPinned(!m_pinned); }

// "Pin" of the system menu flips the pin as the button does (the frame's own command for it).
void CPinFrame::OnSysCommand(UINT id, LPARAM lParam) {
  // Sent as a command rather than as a call to OnPin, so that a derived frame's own handler for
  // the id runs, such as the one that also redraws the window list.
  if (id == ID_PIN_FRAME)
    SendMessage(WM_COMMAND, ID_PIN_FRAME, 0);
  else
    CFrameWnd::OnSysCommand(id, lParam);
}
void CPinFrame::OnUpdatePin(CCmdUI* cmd) { cmd->SetCheck(m_pinned ? 1 : 0); }

void CPinFrame::OnInitMenu(CMenu* menu) {
  // The check mark is taken from the flag each time the menu opens, so the places that change the
  // flag need not touch the menu.
  if (menu) menu->CheckMenuItem(ID_PIN_FRAME, MF_BYCOMMAND | (m_pinned ? MF_CHECKED : MF_UNCHECKED));
}

CPinFrame::~CPinFrame() {
  if (m_icon) DestroyIcon(m_icon);
}

void CPinFrame::TakeIcon(HICON icon) {
  // The frame owns the handle from here and destroys the one before it, so each call must bring a
  // new handle. Null leaves the present icon in place.
  if (!icon) return;
  if (m_icon) DestroyIcon(m_icon);
  m_icon = icon;
  SendMessage(WM_SETICON, TRUE, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, FALSE, reinterpret_cast<LPARAM>(icon));
}

bool CPinFrame::IsModalFrameDialog(HWND window) {
  if (!window || !::IsWindow(window)) return false;
  const auto style = static_cast<DWORD>(::GetWindowLong(window, GWL_STYLE));
  const auto extended = static_cast<DWORD>(::GetWindowLong(window, GWL_EXSTYLE));
  return (style & DS_MODALFRAME) && !(extended & WS_EX_TOOLWINDOW);
}

void CPinFrame::BringModalDialogsForward() {
  const DWORD process = GetCurrentProcessId();
  EnumWindows(
      [](HWND window, LPARAM p) -> BOOL {
        // The callback can capture nothing, so the process id travels in its parameter.
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == static_cast<DWORD>(p) && ::IsWindowVisible(window) && IsModalFrameDialog(window))
          ::SetForegroundWindow(window);
        // TRUE keeps the enumeration going, so it does not stop at the first dialog found.
        return TRUE;
      },
      static_cast<LPARAM>(process));
}

HWND CPinFrame::OfThisProcess(CWnd* window) {
  if (!window || !window->m_hWnd) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(window->m_hWnd, &process);
  return process == GetCurrentProcessId() ? window->m_hWnd : nullptr;
}

// Decides, in this order, whether an activation stays behind a dialog, is the echo of one passed
// on, goes to a restored window of the program, or moves the active song to this frame's owner
// first. Only what is left activates the frame itself.
void CPinFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  IPluginFrameOwner* owner = GetOwnerFrame();
  CWnd* main = AfxGetMainWnd();
  const bool ownerIsMain = main && main->m_hWnd == m_owner;
  // Done before the early returns, so the bars are told in each of those cases too. On
  // deactivation they get the window that takes over, or null when it belongs to another program.
  if (owner) owner->TellBarsActiveFrame(state != WA_INACTIVE ? m_hWnd : OfThisProcess(other));
  const BOOL modal = owner && owner->IsModalDialogUp();
  // While a dialog waits for its answer, the frame only comes up behind it.
  if (modal && state == WA_ACTIVE) {
    SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    BringModalDialogsForward();
    return;
  }
  // The flag is used up by the next message that gets this far, whether it activates or
  // deactivates; this keeps frame and owner from activating each other in a loop.
  if (m_forwarded) {  // the activation this frame passed on comes back
    m_forwarded = FALSE;
    return;
  }
  if (minimized) return;
  if (state != WA_INACTIVE && owner && CWnd::FromHandle(m_owner)->IsIconic()) {
    // With the owner minimised and another window as main window, the owner is restored and this
    // frame posts itself a deactivation.
    if (!ownerIsMain) {
      PostMessage(WM_ACTIVATE, WA_INACTIVE, 0);
      ::ShowWindow(m_owner, SW_SHOWNORMAL);
      return;
    }
    // When the minimised owner is the main window itself, another song's open frame is activated
    // instead. If there is none, the frame is activated in the normal way below.
    if (HWND restored = owner->OtherRestoredSongFrame()) {
      PostMessage(WM_ACTIVATE, WA_INACTIVE, 0);
      ::PostMessage(restored, WM_ACTIVATE, WA_ACTIVE, 0);
      return;
    }
  }
  if (!modal && IsWindowEnabled() && owner) {
    // When the activation goes to another program, the bars are left as they are.
    if (state != WA_INACTIVE || OfThisProcess(other)) owner->ShowFloatingBars(TRUE);
  }
  CFrameWnd::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) return;
  if (!modal && owner && !ownerIsMain) {
    // A window of another song brought forward: its song becomes the active one first.
    m_forwarded = TRUE;
    // The flag is set before the owner is called, so an activation that comes back during that
    // call is already absorbed.
    PostMessage(WM_ACTIVATE, WA_INACTIVE, 0);
    owner->OnPluginFrameActivated(m_hWnd);
    // Posted, so a pinned frame asks for activation again only after the owner has made its song
    // the active one.
    if (m_pinned) PostMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    return;
  }
  // Activating the frame from here would start another activation inside this one; the posted
  // request runs afterwards.
  PostMessage(WM_PIN_ACTIVATE, 0, 0);
  if (owner) owner->OnPluginFrameListChange(m_hWnd, nullptr, IPluginFrameOwner::ListChange::Show);
}

void CPinFrame::OnClose() {
  // The editor's settings, stored as it closes, go out as one rewrite of each profile file.
  zep::RegistryWriteBatch closing;
  // The owner is told while the handle still names a window.
  if (IPluginFrameOwner* owner = GetOwnerFrame()) owner->OnPluginFrameClosing(m_hWnd);
  // Closing can destroy the window and, for a CPluginFrame, delete this object, so no member may
  // be used after the call. The batch is a local and ends after the destruction.
  CFrameWnd::OnClose();
}

LRESULT CPinFrame::OnShowRequest(WPARAM, LPARAM show) {
  // The pin is tested when the message runs, not when it was posted: a frame pinned in between
  // stays visible. Showing does not activate.
  if (show) {
    if (!IsWindowVisible()) ShowWindow(SW_SHOWNA);
  } else if (!m_pinned) {
    ShowWindow(SW_HIDE);
  }
  return 0;
}

LRESULT CPinFrame::OnActivateRequest(WPARAM, LPARAM) {
  // Posted when the frame was activated; a frame hidden since (its song gave way to another)
  // stays hidden.
  if (IsWindowVisible()) ActivateFrame(SW_SHOWNA);
  return 0;
}

// ---------------------------------------------------------------- the view and its pages

// The pages' site: status changes resize the view to the page; keys go to the main window.
struct CPluginView::Site final : public zep::com::Implements<IPropertyPageSite> {
  explicit Site(CPluginView* v) : view(v) {}
  // Set to null when the view is destroyed, since a page that still holds the site can call it
  // later.
  CPluginView* view;
  STDMETHODIMP OnStatusChange(DWORD flags) override {
    // Status flags other than the resize one are accepted without action. A resize fails when the
    // view has gone or no page is active.
    if ((flags & kPageStatusResize) && (!view || !view->ResizeToActivePage())) return E_FAIL;
    return S_OK;
  }
  STDMETHODIMP GetLocaleID(LCID* id) override {
    if (!id) return E_POINTER;
    *id = GetThreadLocale();
    return S_OK;
  }
  STDMETHODIMP GetPageContainer(IUnknown** pp) override {
    if (pp) *pp = nullptr;
    return E_FAIL;
  }
  // S_FALSE tells the page that the key is still free.
  STDMETHODIMP TranslateAccelerator(MSG* msg) override { return TranslateByMainWindow(msg) ? S_OK : S_FALSE; }
};

BEGIN_MESSAGE_MAP(CPluginView, CWnd)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_NOTIFY(TCN_SELCHANGE, kTabsId, &CPluginView::OnTabChange)
END_MESSAGE_MAP()

CPluginView::CPluginView() : m_site(new Site(this)) { m_site->AddRef(); }

CPluginView::~CPluginView() {
  // Cleared before the release, which need not be the last one.
  m_site->view = nullptr;
  m_site->Release();
}

BOOL CPluginView::CreateFor(CWnd* frame, IUnknown* plugin) {
  CRect client;
  frame->GetClientRect(&client);
  // The brush is a system colour index plus one, a form a window class accepts in place of a brush
  // handle.
  if (!CWnd::Create(AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(15 + 1))), nullptr,
                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, client, frame, kViewId))
    return FALSE;
  // Created hidden; MeasureTabs shows the strip only for two pages or more.
  if (!m_tabs.Create(WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, client.Width(), 24), this, kTabsId)) return FALSE;
  m_plugin = plugin;
  ISpecifyPropertyPages* specify = nullptr;
  if (!plugin || FAILED(plugin->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
    return TRUE;  // an empty view
  CAUUID classes{};
  const HRESULT listed = specify->GetPages(&classes);
  specify->Release();
  // As with a plug-in that offers no pages, this is a success with an empty view, and
  // GetActivePage stays at -1.
  if (FAILED(listed)) return TRUE;
  for (ULONG i = 0; i < classes.cElems; ++i) {
    IPropertyPage* page = nullptr;
    if (FAILED(CoCreateInstance(classes.pElems[i], nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                                IID_IPropertyPage, reinterpret_cast<void**>(&page))))
      break;
    if (FAILED(page->SetPageSite(m_site))) {
      page->Release();
      break;
    }
    IUnknown* object = plugin;
    PROPPAGEINFO info{sizeof(PROPPAGEINFO), nullptr, {0, 0}, nullptr, nullptr, 0};
    // A page may keep its size and title to itself: it then fills the frame as it is, untitled.
    if (FAILED(page->GetPageInfo(&info))) info = {sizeof(PROPPAGEINFO), nullptr, {client.Width(), client.Height()}, nullptr, nullptr, 0};
    if (FAILED(page->SetObjects(1, &object))) {
      // The strings of the page info belong to the caller and are freed on both paths. They are
      // null when GetPageInfo failed, which CoTaskMemFree accepts.
      CoTaskMemFree(info.pszTitle);
      CoTaskMemFree(info.pszDocString);
      CoTaskMemFree(info.pszHelpFile);
      ForgetPage(page);
      break;
    }
    Page entry;
    entry.page = page;
    entry.size = info.size;
    entry.title = info.pszTitle ? zep::Utf16ToUtf8(info.pszTitle) : std::string();
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    // The tab is inserted at the index the page is about to get, so tab and page numbers stay
    // equal, as SelectPage and OnTabChange need.
    m_tabs.InsertItem(static_cast<int>(m_pages.size()), entry.title.c_str());
    m_pages.push_back(entry);
  }
  // Reached after an early end of the loop too, as the class list belongs to the caller.
  CoTaskMemFree(classes.pElems);
  if (m_pages.empty()) return TRUE;
  // The strip comes first because the next two steps use its height. With two pages, a tab item 18
  // high and a first page of 300 by 200, the strip is 28 high, the view 300 by 228, and the page
  // starts at y 28.
  MeasureTabs();
  const CSize first = m_pages[0].size;
  FitFrame(first.cx, m_tabHeight + first.cy);
  SelectPage(0);
  return TRUE;
}

void CPluginView::MeasureTabs() {
  // A single page needs no tabs; height 0 gives it the whole view.
  if (m_pages.size() < 2) {
    m_tabs.ShowWindow(SW_HIDE);
    m_tabHeight = 0;
    return;
  }
  CRect item;
  m_tabs.GetItemRect(0, &item);
  m_tabHeight = item.Height() + 10;
  CRect client;
  GetClientRect(&client);
  m_tabs.MoveWindow(0, 0, client.Width(), m_tabHeight);
  m_tabs.ShowWindow(SW_SHOW);
}

void CPluginView::FitFrame(int cx, int cy) {
  CWnd* frame = GetParent();
  if (!frame) return;
  // What the frame adds around its client area (borders, caption, menu) stays as it is.
  CRect window, client;
  frame->GetWindowRect(&window);
  frame->GetClientRect(&client);
  // For example, a window of 316 by 239 around a client area of 300 by 200, asked for 400 by 250,
  // becomes 416 by 289.
  frame->SetWindowPos(nullptr, 0, 0, cx + window.Width() - client.Width(), cy + window.Height() - client.Height(),
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (auto* f = dynamic_cast<CFrameWnd*>(frame)) f->RecalcLayout();
  // Comes after the frame's layout, so the view ends at exactly the size asked for.
  MoveWindow(0, 0, cx, cy);
}

BOOL CPluginView::SelectPage(int index) {
  if (index < 0 || index >= GetPageCount()) return FALSE;
  if (m_active >= 0) {
    IPropertyPage* shown = m_pages[static_cast<size_t>(m_active)].page;
    shown->Show(SW_HIDE);
    shown->Deactivate();
    // Reset before the new page is activated, so a failure below does not leave the index on a
    // page already hidden. Unlike CloseActivePage, a change of page does not ask whether the old
    // one agreed to go.
    m_active = -1;
  }
  CRect r;
  GetClientRect(&r);
  r.top += m_tabHeight;
  IPropertyPage* page = m_pages[static_cast<size_t>(index)].page;
  if (FAILED(page->Activate(m_hWnd, &r, FALSE))) return FALSE;
  m_active = index;
  page->Show(SW_SHOW);
  if (m_tabs.GetCurSel() != index) m_tabs.SetCurSel(index);
  return TRUE;
}

void CPluginView::ShowActivePage(UINT how) {
  if (m_active >= 0) m_pages[static_cast<size_t>(m_active)].page->Show(how);
}

BOOL CPluginView::CloseActivePage() {
  if (m_active < 0) return TRUE;
  if (FAILED(m_pages[static_cast<size_t>(m_active)].page->Deactivate())) return FALSE;
  // The page stays in the list with its site and object; OnDestroy releases it later and, with -1
  // here, does not deactivate it twice.
  m_active = -1;
  return TRUE;
}

BOOL CPluginView::ResizeToActivePage() {
  if (m_active < 0) return FALSE;
  Page& entry = m_pages[static_cast<size_t>(m_active)];
  PROPPAGEINFO info{sizeof(PROPPAGEINFO), nullptr, {0, 0}, nullptr, nullptr, 0};
  // On failure the last known size stays in force.
  if (FAILED(entry.page->GetPageInfo(&info))) return FALSE;
  CoTaskMemFree(info.pszTitle);
  CoTaskMemFree(info.pszDocString);
  CoTaskMemFree(info.pszHelpFile);
  entry.size = info.size;
  MeasureTabs();
  // This can run inside the page's own call to its site, and the resulting size change calls the
  // page's Move before that call returns.
  FitFrame(entry.size.cx, m_tabHeight + entry.size.cy);
  return TRUE;
}

void CPluginView::LayOut(int cx, int cy) {
  if (m_tabHeight) m_tabs.MoveWindow(0, 0, cx, m_tabHeight);
  if (m_active >= 0) {
    // The bottom is kept from rising above the top: with a strip of 28 and a view only 20 high,
    // the page gets an empty rectangle, not an inverted one.
    CRect r(0, m_tabHeight, cx, std::max(cy, m_tabHeight));
    m_pages[static_cast<size_t>(m_active)].page->Move(&r);
  }
}

void CPluginView::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  LayOut(cx, cy);
}

void CPluginView::OnTabChange(NMHDR*, LRESULT* result) {
  *result = 0;
  const int chosen = m_tabs.GetCurSel();
  if (chosen >= 0) SelectPage(chosen);
}

BOOL CPluginView::TranslateKey(MSG* msg) {
  // Key and character messages only; others do not reach the page's accelerators from here.
  if (!msg || msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
  // The page tries its own keys first (a page of the framework hands the rest to its site, which
  // gives them to the main window); a key no page took goes to the main window.
  if (m_active >= 0 && m_pages[static_cast<size_t>(m_active)].page->TranslateAccelerator(msg) == S_OK) return TRUE;
  return TranslateByMainWindow(msg);
}

BOOL CPluginView::PreTranslateMessage(MSG* msg) { return TranslateKey(msg) || CWnd::PreTranslateMessage(msg); }

void CPluginView::OnDestroy() {
  if (m_active >= 0) {
    IPropertyPage* shown = m_pages[static_cast<size_t>(m_active)].page;
    shown->Show(SW_HIDE);
    shown->Deactivate();
    m_active = -1;
  }
  // WM_DESTROY reaches the view before its child windows, so the pages are released while their
  // parent window still exists.
  for (Page& entry : m_pages) ForgetPage(entry.page);
  m_pages.clear();
  CWnd::OnDestroy();
}

BOOL CPluginView::ShowPageHelp(const CString& helpFolder) {
  if (m_active < 0) return FALSE;
  const std::u16string folder = zep::ToUtf16(static_cast<LPCTSTR>(helpFolder));
  // The path stays valid only during the call, as `folder` is a local. A page that offers no help
  // answers with a failure, returned as FALSE.
  return SUCCEEDED(m_pages[static_cast<size_t>(m_active)].page->Help(folder.c_str()));
}

// ---------------------------------------------------------------- the plug-in frame

BEGIN_MESSAGE_MAP(CPluginFrame, CPinFrame)
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_COMMAND(ID_HELP, &CPluginFrame::OnHelp)
  ON_COMMAND(ID_PIN_FRAME, &CPluginFrame::OnPinAndRedraw)
END_MESSAGE_MAP()

CPluginFrame::CPluginFrame(CPluginManager* manager, CPluginTable* instance) : m_manager(manager), m_instance(instance) {
  static unsigned long long made = 0;
  // The first frame gets 1. Frames whose creation fails later use up a number too, so the order
  // can have gaps.
  m_opened = ++made;
}

CPluginFrame* CPluginFrame::FromWindow(HWND window) {
  // A handle of some other kind of window also gives null, through the cast.
  return window ? dynamic_cast<CPluginFrame*>(CWnd::FromHandle(window)) : nullptr;
}

BOOL CPluginFrame::CreateFor() {
  // The title is the plug-in's display name and the separator before the page's own text.
  CString title = m_instance->GetName();
  title += " : ";
  if (!CreatePinFrame(title, WS_OVERLAPPEDWINDOW)) return FALSE;
  IPluginFrameOwner* owner = GetOwnerFrame();
  // Taken before the Add below, which passes the icon to the window list.
  if (owner) TakeIcon(owner->LoadFrameIcon(m_instance));
  if (!m_view.CreateFor(this, m_instance->m_info.client)) return FALSE;
  // Laid out again now that the view exists, which puts the Pin button above it.
  RecalcLayout();
  if (owner && m_view.GetActivePage() >= 0)
    owner->OnPluginFrameListChange(m_hWnd, m_icon, IPluginFrameOwner::ListChange::Add);
  return TRUE;
}

void CPluginFrame::OnDestroy() {
  // Sent even when no Add went out, for a frame without a page or one whose creation failed, so
  // the owner can get a Remove for a window it did not enter.
  if (IPluginFrameOwner* owner = GetOwnerFrame())
    owner->OnPluginFrameListChange(m_hWnd, nullptr, IPluginFrameOwner::ListChange::Remove);
  CPinFrame::OnDestroy();
}

void CPluginFrame::OnPinAndRedraw() {
  // The flag changes first, so the list is redrawn with the new state.
  OnPin();
  if (IPluginFrameOwner* owner = GetOwnerFrame())
    owner->OnPluginFrameListChange(m_hWnd, nullptr, IPluginFrameOwner::ListChange::Redraw);
}

BOOL CPluginFrame::PreTranslateMessage(MSG* msg) {
  // A key aimed at the frame itself or at its Pin button (where the focus is after a click on
  // the title bar or on the button) takes the route of a key inside the page; one inside the
  // view has been offered to it on the way up.
  const bool inView = m_view.m_hWnd && (msg->hwnd == m_view.m_hWnd || ::IsChild(m_view.m_hWnd, msg->hwnd));
  if (!inView && m_view.TranslateKey(msg)) return TRUE;
  return CPinFrame::PreTranslateMessage(msg);
}

void CPluginFrame::OnHelp() { m_view.ShowPageHelp(m_instance ? m_instance->m_info.folder : CString()); }

void CPluginFrame::FollowSong(BOOL songActive) {
  if (!songActive) {
    if (IsPinned()) return;
    // The frame's hiding waits in the queue, while the page is hidden at once.
    PostMessage(WM_PIN_SHOW, 0, 0);
    m_view.ShowActivePage(SW_HIDE);
    return;
  }
  m_view.ShowActivePage(SW_SHOW);
  // A minimised frame is shown as it is, neither restored nor activated.
  if (IsIconic())
    ShowWindow(SW_SHOWNA);
  else
    PostMessage(WM_PIN_SHOW, 0, 1);
}

void CPluginFrame::OnClose() {
  // The page stores its settings as it goes: with the frame's, one rewrite of each profile file.
  zep::RegistryWriteBatch closing;
  // Asked before the base class acts, so after a refusal the owner has not been told of any
  // closing.
  if (!m_view.CloseActivePage()) return;  // the page keeps its window open
  CPinFrame::OnClose();
}

void CPluginFrame::PostNcDestroy() {
  // Copied out because the members are gone after the delete. The manager is told last, when the
  // frame and its view no longer use the instance.
  CPluginManager* manager = m_manager;
  CPluginTable* instance = m_instance;
  delete this;
  if (manager) manager->OnPluginWindowDestroyed(instance);
}

// ---------------------------------------------------------------- the frames of a manager

HWND CPluginFrames::OpenPluginWindow(CPluginManager* manager, CPluginTable* instance) {
  auto* frame = new CPluginFrame(manager, instance);
  if (!frame->CreateFor()) {
    if (frame->m_hWnd) {
      // The window's end deletes the frame; the manager is not told about a window it never got.
      frame->DestroyWindow();
    } else {
      // Without a window there is no PostNcDestroy to delete the frame, so it is done here. Once
      // opened, a frame deletes itself.
      delete frame;
    }
    return nullptr;
  }
  frame->ShowWindow(SW_SHOW);
  return frame->m_hWnd;
}

void CPluginFrames::ActivatePluginWindow(HWND window) {
  if (CPluginFrame* f = CPluginFrame::FromWindow(window)) {
    f->ReshowActivePage();
    f->ActivateFrame();
  }
}

// Destroys the window without WM_CLOSE, so the page cannot refuse and OnPluginFrameClosing is not
// called. The list's Remove and the manager's notice still follow from the destruction.
BOOL CPluginFrames::DestroyPluginWindow(HWND window) { return ::DestroyWindow(window); }

void CPluginFrames::SetPluginWindowPlacement(HWND window, const BYTE placement[kPlacementSize]) {
  WINDOWPLACEMENT wp;
  // The bytes must be a complete structure with its length field filled in, as
  // GetPluginWindowPlacement writes it; nothing is set here.
  std::memcpy(&wp, placement, sizeof wp);
  if (CPluginFrame* f = CPluginFrame::FromWindow(window)) f->SetWindowPlacement(&wp);
}

BOOL CPluginFrames::GetPluginWindowPlacement(HWND window, BYTE placement[kPlacementSize]) {
  CPluginFrame* f = CPluginFrame::FromWindow(window);
  WINDOWPLACEMENT wp{};
  // The length must be set before the call. On failure the caller's buffer is left untouched.
  wp.length = sizeof wp;
  if (!f || !f->GetWindowPlacement(&wp)) return FALSE;
  std::memcpy(placement, &wp, sizeof wp);
  return TRUE;
}

BOOL CPluginFrames::GetPluginWindowRect(HWND window, RECT* rect) { return ::GetWindowRect(window, rect); }

BOOL CPluginFrames::MovePluginWindow(HWND window, const RECT& r) {
  // MoveWindow takes a width and a height: a rectangle from (100, 50) to (500, 350) becomes 400 by
  // 300.
  return ::MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

BOOL CPluginFrames::TranslateKeyMessage(const MPKEYMESSAGEREC* rec) {
  if (!rec) return FALSE;
  // The record is rebuilt as a message for the main window's shortcuts alone; no page is offered
  // the key on this route.
  MSG msg{rec->hwnd, rec->message, rec->wParam, rec->lParam, rec->time, rec->pt};
  return TranslateByMainWindow(&msg);
}
