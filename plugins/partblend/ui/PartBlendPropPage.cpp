/*
 * Presents the mixer as an OLE property page with a menu bar, tool bar, port selector, status bar
 * and two fixed-width panes. OnSetObjects supplies the document, CreatePage then makes the window,
 * whose OnCreate builds the bars and loads the keys, and adds the panes last. Commands are routed
 * here and passed on to the document or to the pane with the focus, while keystrokes arrive
 * through OnTranslateAccelerator. OnDeactivate detaches the panes from the document and destroys
 * the window, and OnDestroy then saves the keys and the window size. The page holds one reference
 * on the document until another is set or the page is deleted.
 */
#include "plugins/partblend/ui/PartBlendPropPage.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "framework/ui/KeyAssignDlg.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ShellOpen.h"
#include "plugins/partblend/doc/PartBlendIds.h"
#include "plugins/partblend/ui/MixDialogs.h"

using namespace partblend;

IMPLEMENT_DYNCREATE(CPartBlendPropPage, CPlugSysPropPage)

BEGIN_MESSAGE_MAP(CMixPaneHost, CSplitterWnd)
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CPartBlendPropPage, CPlugSysPropPage)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_COMMAND(kCmdInsert, &CPartBlendPropPage::OnInsertParameters)
  ON_COMMAND(kCmdSetting, &CPartBlendPropPage::OnSetting)
  ON_COMMAND(kCmdGet, &CPartBlendPropPage::OnGetParameters)
  ON_COMMAND(kCmdTransmit, &CPartBlendPropPage::OnTransmitParameters)
  ON_COMMAND_RANGE(kCmdAutomationRead, kCmdAutomationWrite, &CPartBlendPropPage::OnAutomation)
  ON_COMMAND(kCmdManual, &CPartBlendPropPage::OnManual)
  ON_COMMAND(kCmdIndex, &CPartBlendPropPage::OnManual)
  ON_COMMAND(kCmdAbout, &CPartBlendPropPage::OnAbout)
  ON_COMMAND(kCmdShortcutKey, &CPartBlendPropPage::OnShortcutKey)
  ON_WM_SYSCOLORCHANGE()
  ON_WM_ACTIVATE()
  ON_UPDATE_COMMAND_UI(kCmdInsert, &CPartBlendPropPage::OnUpdateByBit)
  ON_UPDATE_COMMAND_UI(kCmdGet, &CPartBlendPropPage::OnUpdateByBit)
  ON_UPDATE_COMMAND_UI(kCmdTransmit, &CPartBlendPropPage::OnUpdateByBit)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdAutomationRead, kCmdAutomationWrite, &CPartBlendPropPage::OnUpdateByBit)
  ON_COMMAND_RANGE(kCmdPortUp, kCmdPortDown, &CPartBlendPropPage::OnChangePort)
  ON_COMMAND(kCmdMaster, &CPartBlendPropPage::OnMoveToMaster)
  ON_COMMAND_RANGE(kCmdRight, kCmdSub10, &CPartBlendPropPage::OnNavigate)
  ON_MESSAGE(kMsgPortsChanged, &CPartBlendPropPage::OnPortsChanged)
END_MESSAGE_MAP()

namespace {
// Used for a page without a saved size and when CreatePage gets no rectangle.
constexpr int kDefaultWidth = 965, kDefaultHeight = 516;
constexpr char kSettings[] = "Settings";
// Plain pointers to the pages whose window is up: OnCreate adds a page and OnDestroy must remove
// it, or InWindow would touch a deleted page.
std::vector<CPartBlendPropPage*> g_shown;
}  // namespace

// Accepts the page's own window as well as any window above it, since IsChild alone is false for
// the window itself. Null when no listed page matches.
CPartBlendPropPage* CPartBlendPropPage::InWindow(HWND host) {
  for (CPartBlendPropPage* page : g_shown)
    if (page->GetSafeHwnd() && (page->m_hWnd == host || ::IsChild(host, page->m_hWnd))) return page;
  return nullptr;
}

// The panes start with empty rectangles because OnSize gives them their sizes. Their ids must come
// from IdFromRowCol, by which the splitter finds a pane again, as the master pane's OnSetFocus
// does with GetPane(0, 0).
BOOL CMixPaneHost::Create(CWnd* parent, IPartBlendDoc* document) {
  return CreateStatic(parent, 1, 2, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL, AFX_IDW_PANE_FIRST) &&
         m_channels.Create(this, CRect(0, 0, 0, 0), document, static_cast<UINT>(IdFromRowCol(0, 0))) &&
         m_master.Create(this, CRect(0, 0, 0, 0), document, static_cast<UINT>(IdFromRowCol(0, 1)));
}

void CMixPaneHost::OnSize(UINT type, int cx, int cy) {
  // The shared vertical bar only while the panes are lower than the master section.
  const bool bar = cy < mixlayout::kCanvasHeight;
  // The flag and the column widths are set before the base OnSize, which lays the panes out from
  // them.
  m_bHasVScroll = bar;
  if (CWnd* vertical = GetDlgItem(AFX_IDW_VSCROLL_FIRST)) vertical->ShowWindow(bar ? SW_SHOW : SW_HIDE);
  // For example, with 900 pixels of room, a master width of 300 and a splitter bar of 7, the
  // channel column gets 593. In a window narrower than the master column it gets 0 instead of a
  // negative width.
  const int room = cx - (bar ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
  // The master column last, whole: the channel column gives up the bars' widths.
  SetColumnInfo(0, std::max(0, room - mixlayout::kMasterWidth - m_cxSplitter), 0);
  SetColumnInfo(1, mixlayout::kMasterWidth, 0);
  CSplitterWnd::OnSize(type, cx, cy);
}

// Over the bar a press, a move and the cursor get the default handling: the panes keep their
// widths.
void CMixPaneHost::OnLButtonDown(UINT flags, CPoint point) { CWnd::OnLButtonDown(flags, point); }
void CMixPaneHost::OnMouseMove(UINT flags, CPoint point) { CWnd::OnMouseMove(flags, point); }
BOOL CMixPaneHost::OnSetCursor(CWnd* window, UINT hit, UINT message) {
  return CWnd::OnSetCursor(window, hit, message);
}

CPartBlendPropPage::~CPartBlendPropPage() {
  if (m_document) m_document->Release();
}

// More than one object is refused before anything changes. Otherwise the old document is released
// first, so on a failure the page is left with none; a count of 0 simply disconnects it. A
// successful QueryInterface adds the reference that m_document holds.
HRESULT CPartBlendPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  if (count > 1) return E_UNEXPECTED;
  if (m_document) m_document->Release();
  m_document = nullptr;
  if (count == 0) return S_OK;
  if (!objects || !objects[0] ||
      FAILED(objects[0]->QueryInterface(IID_IPartBlendDoc, reinterpret_cast<void**>(&m_document))))
    return E_NOINTERFACE;
  if (FAILED(m_document->CheckConnection())) {
    // The reference just gained is given back, and the pointer cleared so that the destructor does
    // not release it a second time.
    m_document->Release();
    m_document = nullptr;
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CPartBlendPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  info->cb = 28;
  CString title;
  if (!title.LoadString(kStrMixerName)) title = "MIDI Mixer";
  // The caller frees these strings with the task allocator, so the empty ones are allocated as
  // well.
  info->pszTitle = TaskWide(title);
  info->pszDocString = TaskWide("");
  info->pszHelpFile = TaskWide("");
  info->dwHelpContext = 3;
  // An existing window reports its actual size. Before that the default applies, or the saved size
  // if the document says to keep it.
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = SIZE{r.Width(), r.Height()};
    return S_OK;
  }
  info->size = SIZE{kDefaultWidth, kDefaultHeight};
  int keep = 0;
  if (m_document && SUCCEEDED(m_document->GetKeepWindowSize(&keep)) && keep)
    if (CWinApp* app = AfxGetApp())
      info->size = SIZE{static_cast<LONG>(app->GetProfileInt(kSettings, "Window Width", kDefaultWidth)),
                        static_cast<LONG>(app->GetProfileInt(kSettings, "Window Height", kDefaultHeight))};
  return S_OK;
}

// The window is made without WS_VISIBLE and stays hidden until it is shown. OnCreate runs inside
// Create, so the bars already exist when the panes are added.
BOOL CPartBlendPropPage::CreatePage(HWND parent, const RECT* rect) {
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, kDefaultWidth, kDefaultHeight);
  if (!Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0, nullptr)) return FALSE;
  if (!m_panes.Create(this, m_document)) {
    // Runs OnDestroy, which takes the page off the list and undoes the frame hook.
    DestroyWindow();
    return FALSE;
  }
  RecalcLayout();
  CRect client;
  m_panes.GetClientRect(&client);
  // Sends the panes their present size once more, so that the column widths are worked out now
  // that both panes exist, even if the layout above left the size unchanged.
  m_panes.SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
  return TRUE;
}

// Returning -1 makes the window creation fail, and with it CreatePage.
int CPartBlendPropPage::OnCreate(LPCREATESTRUCT cs) {
  if (CPlugSysPropPage::OnCreate(cs) == -1) return -1;
  if (!m_reBar.Create(this) || !m_menuBar.Create(this, kMenuBarTemplate, kMenu) ||
      !m_reBar.AddBar(&m_menuBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDSIZE))
    return -1;
  // The tool bar on a row of its own, the port selector on it right of its buttons.
  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                          CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
      !m_toolBar.LoadToolBar(kToolBar) || !m_ports.Create(&m_toolBar, CRect(180, 1, 461, 24), kPortSelector, m_document) ||
      !m_reBar.AddBar(&m_toolBar, nullptr, nullptr, RBBS_BREAK | RBBS_FIXEDSIZE))
    return -1;
  static const UINT panes[] = {ID_SEPARATOR};
  if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(panes, 1)) return -1;
  // The saved keys, else the defaults.
  if (!LoadKeyTableFile(m_keys, KeyFilePath()) || m_keys.m_groups.IsEmpty()) {
    // Clears whatever an unsuccessful load may have left, so the defaults do not mix with it.
    m_keys.m_groups.RemoveAll();
    SetDefaultKeys(nullptr);
  }
  // Built after either path, because OnTranslateAccelerator uses the table and not the groups.
  m_keys.BuildAcceleratorTable();
  // The host window's activation and colour changes come through the module's frame hook.
  if (CPlugApp* app = CPlugApp::Current(); app && app->m_pHookOwner) {
    RegisterHookedFrame(this);
    // Remembered so that OnDestroy unregisters only what was registered.
    m_hooked = TRUE;
  }
  // Added last, so InWindow does not find a page whose bars failed to be created.
  g_shown.push_back(this);
  return 0;
}

// The document lets go of both pane windows before they are destroyed, so it is not left holding
// dead handles. Without a window there is nothing to destroy, and the call still succeeds.
BOOL CPartBlendPropPage::OnDeactivate() {
  if (m_document) {
    m_document->SetViewWindow(0, nullptr);
    m_document->SetViewWindow(1, nullptr);
  }
  if (GetSafeHwnd()) DestroyWindow();
  return TRUE;
}

void CPartBlendPropPage::OnDestroy() {
  // Off the list first, so that InWindow no longer returns a page that is going away. The key
  // file's path comes from the document, which is why m_document must still be held at this point.
  std::erase(g_shown, this);
  // Written beside the file and moved over it only when complete.
  SaveKeyTableFile(m_keys, KeyFilePath());
  if (m_hooked) UnregisterHookedFrame(this);
  m_hooked = FALSE;
  CRect r;
  // Measured while the window still exists. The size is written whatever the keep setting says;
  // OnGetPageInfo decides whether to use it.
  GetWindowRect(&r);
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(kSettings, "Window Width", r.Width());
    app->WriteProfileInt(kSettings, "Window Height", r.Height());
  }
  CPlugSysPropPage::OnDestroy();
}

// Gives 0 without a document, so the commands that ask here are then disabled.
int CPartBlendPropPage::Available(int bits) const {
  int result = 0;
  if (m_document) m_document->IsCommandAvailable(bits, &result);
  return result;
}

void CPartBlendPropPage::OnUpdateByBit(CCmdUI* cmd) {
  const UINT id = cmd->m_nID;
  // Whatever is not matched by name is treated as the automation write command, so a new id mapped
  // to this handler needs its own case.
  const int bit = id == kCmdInsert ? kCanInsert : id == kCmdGet ? kCanGet : id == kCmdTransmit ? kCanTransmit
                  : id == kCmdAutomationRead ? kCanAutomationRead : kCanAutomationWrite;
  cmd->Enable(Available(bit) != 0);
  if (id == kCmdAutomationRead || id == kCmdAutomationWrite) {
    int on = 0;
    if (m_document) m_document->GetAutomation(id == kCmdAutomationWrite ? 1 : 0, &on);
    cmd->SetCheck(on ? 1 : 0);
  }
}

void CPartBlendPropPage::OnInsertParameters() {
  // Availability is asked again, because the button's look dates from the last update and the
  // state may have changed since.
  if (!m_document || !Available(kCanInsert)) return;
  CInsertParamDlg dialog(m_document, this);
  if (dialog.DoModal() != IDOK) return;
  // Made after the dialog has closed, so the hourglass covers just the insertion; it ends with the
  // function.
  CWaitCursor wait;
  m_document->InsertParameters(dialog.m_track, dialog.m_time);
}

void CPartBlendPropPage::OnSetting() {
  if (!m_document) return;
  CMixSettingDlg dialog(this);
  // The dialog works on its own copy of the settings, so cancelling leaves the document as it was.
  m_document->GetSettings(&dialog.m_settings);
  if (dialog.DoModal() == IDOK) m_document->SetSettings(&dialog.m_settings);
}

void CPartBlendPropPage::OnGetParameters() {
  if (!m_document || !Available(kCanGet)) return;
  CWaitCursor wait;
  m_document->GetParameters();
}

void CPartBlendPropPage::OnTransmitParameters() {
  if (!m_document || !Available(kCanTransmit)) return;
  CWaitCursor wait;
  m_document->TransmitParameters();
}

// Toggles one of two switches, 0 for reading and 1 for writing: the present state is asked for and
// its opposite set, so a switch that is on (1) is sent 0.
void CPartBlendPropPage::OnAutomation(UINT id) {
  if (!m_document) return;
  const int which = id == kCmdAutomationWrite ? 1 : 0;
  int on = 0;
  m_document->GetAutomation(which, &on);
  m_document->SetAutomation(which, on ? 0 : 1);
  // The button's pressed look follows at once.
  m_toolBar.OnUpdateCmdUI(this, TRUE);
}

// The manual: HTML pages beside the module, opened by the desktop's browser.
void CPartBlendPropPage::OnManual() {
  // Also serves the index command and OnHelp. If the document gives no path, the bare file name is
  // opened instead.
  WCHAR* path = nullptr;
  CString file;
  if (m_document && SUCCEEDED(m_document->GetModuleFilePath(TaskWide("PartBlend.html"), &path, 0)) && path) {
    file = CString(path);
    CoTaskMemFree(path);
  }
  AfxOpenHelpPage(file.IsEmpty() ? "PartBlend.html" : static_cast<LPCTSTR>(file));
}

// Empty when there is no document or it gives no path. The text is copied before the path's memory
// is freed.
CString CPartBlendPropPage::KeyFilePath() const {
  WCHAR* path = nullptr;
  CString file;
  if (m_document && SUCCEEDED(m_document->GetModuleFilePath(TaskWide("PartBlendKey2.stg"), &path, 1)) && path) {
    file = CString(path);
    CoTaskMemFree(path);
  }
  return file;
}

// OnCreate passes null to fill the page's own table; OnShortcutKey passes the dialog's list, so
// the user can return to the defaults. The commands are added first, and the keys of the
// accelerator resource are then applied to them.
void CPartBlendPropPage::SetDefaultKeys(CKeyCommandGroupList* list) {
  static const UINT kCommands[] = {kCmdInsert, kCmdSetting, kCmdShortcutKey, kCmdGet, kCmdTransmit,
                                   kCmdAutomationRead, kCmdAutomationWrite, kCmdManual, kCmdIndex, kCmdAbout,
                                   kCmdRight, kCmdLeft, kCmdUp, kCmdDown, kCmdPortDown, kCmdPortUp, kCmdMaster,
                                   kCmdAdd1, kCmdSub1, kCmdAdd10, kCmdSub10};
  for (UINT id : kCommands) m_keys.AddCommand(id, list);
  m_keys.ApplyAcceleratorResource(kKeys, list);
}

// The menu bar's keys, the focus chain, then the window's shortcut keys; the host's last.
HRESULT CPartBlendPropPage::OnTranslateAccelerator(MSG* msg) {
  if (!msg) return E_POINTER;
  // S_FALSE tells the caller that the message was not used; S_OK from any step below ends the
  // search, so the order of the steps is the priority of the keys.
  if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !GetSafeHwnd()) return S_FALSE;
  if (m_menuBar.GetSafeHwnd() && m_menuBar.PreTranslateKey(msg)) return S_OK;
  if (PreTranslateMessage(msg)) return S_OK;
  CWnd* focus = CWnd::GetFocus();
  // Walks from the focused window up through its parents and stops short of the page, which had
  // its turn just above. A focus outside the page is skipped.
  if (focus && ::IsChild(m_hWnd, focus->m_hWnd))
    for (CWnd* w = focus; w && w != this; w = w->GetParent())
      if (w->PreTranslateMessage(msg)) return S_OK;
  // While a window has the mouse captured, as during a drag, the shortcut keys are held back.
  if (!CWnd::GetCapture() && m_keys.m_hAccel && ::TranslateAccelerator(m_hWnd, m_keys.m_hAccel, msg)) return S_OK;
  return m_pPageSite ? m_pPageSite->TranslateAccelerator(msg) : S_FALSE;
}

// New colours: everything laid out and drawn again (one pixel wider and back).
void CPartBlendPropPage::OnSysColorChange() {
  CPlugSysPropPage::OnSysColorChange();
  CRect r;
  GetWindowRect(&r);
  // GetWindowRect gives screen coordinates, but MoveWindow takes those of the parent for a child
  // window.
  if (CWnd* parent = GetParent()) parent->ScreenToClient(&r);
  // Moving to the same size would bring no WM_SIZE, so a 965 pixel wide page goes to 966 and back
  // to force the layout.
  MoveWindow(r.left, r.top, r.Width() + 1, r.Height(), TRUE);
  MoveWindow(r.left, r.top, r.Width(), r.Height(), TRUE);
}

// Activated with the host's frame: the strips are drawn again and get the focus back.
void CPartBlendPropPage::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CPlugSysPropPage::OnActivate(state, other, minimized);
  m_panes.m_channels.Invalidate(FALSE);
  m_panes.m_master.Invalidate(FALSE);
  // On deactivation the panes are only redrawn; taking the focus then would pull it away from the
  // window being activated.
  if (state != WA_INACTIVE && m_panes.m_channels.GetSafeHwnd()) m_panes.m_channels.SetFocus();
}

void CPartBlendPropPage::OnShortcutKey() {
  CKeyAssignDlg dialog(this);
  // The dialog edits a copy of the groups, which replaces the page's own only on OK.
  m_keys.CopyGroupsTo(&dialog.m_workGroups);
  SetDefaultKeys(&dialog.m_defaultGroups);
  if (dialog.DoModal() == IDOK) m_keys.SetGroups(&dialog.m_workGroups);
}

// The master section, or one of its controls.
bool CPartBlendPropPage::InMaster(CWnd* window) const {
  const HWND master = m_panes.m_master.GetSafeHwnd();
  // The handle is compared as well because IsChild is false for the master window itself. A null
  // window, when nothing has the focus, counts as not in the master.
  return window && master && (window->GetSafeHwnd() == master || ::IsChild(master, window->GetSafeHwnd()));
}

// The arrows and steps walk and step the controls of the pane that has the keyboard.
void CPartBlendPropPage::OnNavigate(UINT id) {
  // Without a focus in the master section the keys go to the channel pane, even when the focus is
  // in a bar or nowhere.
  CRollView& pane = InMaster(CWnd::GetFocus()) ? static_cast<CRollView&>(m_panes.m_master) : m_panes.m_channels;
  if (pane.GetSafeHwnd()) pane.Navigate(id);
}

// Up steps to the previous entry (-1), and the only other id mapped here by name steps to the next
// (+1).
void CPartBlendPropPage::OnChangePort(UINT id) { m_ports.Step(id == kCmdPortUp ? -1 : 1); }

// Tab: the focus goes to the other pane.
void CPartBlendPropPage::OnMoveToMaster() {
  CWnd* focus = CWnd::GetFocus();
  // Works in both directions: from the master section to the channels, and from anywhere else to
  // the master.
  CRollView& to = InMaster(focus) ? static_cast<CRollView&>(m_panes.m_channels) : m_panes.m_master;
  if (to.GetSafeHwnd()) to.SetFocus();
}

// The channel pane hears of port-list changes; the selector is refilled from the host's list.
LRESULT CPartBlendPropPage::OnPortsChanged(WPARAM, LPARAM) {
  if (m_document && m_ports.GetSafeHwnd()) m_document->RefillPortSelector(m_ports.GetSafeHwnd());
  return 0;
}

BOOL CPartBlendPropPage::OnHelp() {
  OnManual();
  return TRUE;
}

void CPartBlendPropPage::OnAbout() {
  CDialog about(kAboutDialog, this);
  about.DoModal();
}

HRESULT CreatePartBlendPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CPartBlendPropPage>(outer, riid, ppv);
}
