/*
 * Puts the mixer into a host's property page: a splitter with the channel view and the master
 * column, the menu, tool and status bars, the shortcut keys and the separate AUX/BUS window.
 * OnSetObjects supplies the document, CreatePage builds the window, and OnCreate fills m_state
 * with settings and callbacks through which the views reach the page and the document. Commands
 * change m_state and the document and then update the views, while refresh messages redraw single
 * strips under the document's lock. A timer moves the meters and serves requests to show a strip.
 */
#include "plugins/waveblend/views/WaveBlendPropPage.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "framework/ui/KeyAssignDlg.h"
#include "framework/ui/MenuBarFit.h"
#include "framework/ui/MenuKeyText.h"
#include "framework/ui/TimeEdit.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/win32/CodePage.h"
#include "plugins/waveblend/WaveBlendDoc.h"
#include "plugins/waveblend/model/SynthUnit.h"
#include "plugins/waveblend/views/MixerSettingDlg.h"
#include "plugins/waveblend/views/RemoteControlDlg.h"
#include "plugins/waveblend/views/ShortcutKeyDialog.h"

using namespace zep::mixer;

namespace zep::mixview {

BEGIN_MESSAGE_MAP(CFixedSplitter, CSplitterWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CWaveBlendPropPage, CPlugSysPropPage)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_SHOWWINDOW()
  ON_WM_INITMENUPOPUP()
  ON_COMMAND(kCmdAuxBus, &CWaveBlendPropPage::OnAuxBus)
  ON_COMMAND(kCmdSynthRack, &CWaveBlendPropPage::OnSynthRack)
  ON_COMMAND(kCmdSendSection, &CWaveBlendPropPage::OnSendSection)
  ON_COMMAND_RANGE(kCmdSendEff, kCmdSendRouting, &CWaveBlendPropPage::OnSendMode)
  ON_COMMAND_RANGE(kCmdModeUp, kCmdModeDown, &CWaveBlendPropPage::OnStepSendMode)
  ON_COMMAND(kCmdPeakHold, &CWaveBlendPropPage::OnPeakHold)
  ON_COMMAND_RANGE(kCmdMuteOff, kCmdSoloOff, &CWaveBlendPropPage::OnAllOff)
  ON_COMMAND(kCmdCopy, &CWaveBlendPropPage::OnCopy)
  ON_COMMAND(kCmdPaste, &CWaveBlendPropPage::OnPaste)
  ON_COMMAND(kCmdAbout, &CWaveBlendPropPage::OnAbout)
  ON_COMMAND_RANGE(kCmdManual, kCmdIndex, &CWaveBlendPropPage::OnManual)
  ON_COMMAND(kCmdSetting, &CWaveBlendPropPage::OnSetting)
  ON_COMMAND(kCmdShortcutKey, &CWaveBlendPropPage::OnShortcutKey)
  ON_COMMAND(kCmdRemoteControl, &CWaveBlendPropPage::OnRemoteControl)
  ON_COMMAND(kCmdInsertParams, &CWaveBlendPropPage::OnInsertParams)
  ON_COMMAND(kCmdGetParams, &CWaveBlendPropPage::OnGetParams)
  ON_COMMAND_RANGE(kCmdAutomationRead, kCmdAutomationWrite, &CWaveBlendPropPage::OnAutomationSwitch)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdAutomationRead, kCmdAutomationWrite, &CWaveBlendPropPage::OnUpdateAutomationSwitch)
  ON_UPDATE_COMMAND_UI(kCmdSendSection, &CWaveBlendPropPage::OnUpdateSendSection)
  ON_UPDATE_COMMAND_UI_RANGE(kCmdSendEff, kCmdSendRouting, &CWaveBlendPropPage::OnUpdateSendMode)
  ON_UPDATE_COMMAND_UI(kCmdPeakHold, &CWaveBlendPropPage::OnUpdatePeakHold)
  ON_UPDATE_COMMAND_UI(kCmdAuxBus, &CWaveBlendPropPage::OnUpdateAuxBus)
  ON_UPDATE_COMMAND_UI(kCmdPaste, &CWaveBlendPropPage::OnUpdatePaste)
  ON_MESSAGE(WM_MIX_REFRESH, &CWaveBlendPropPage::OnRefresh)
  ON_MESSAGE(WM_MIX_REFRESHVOLUME, &CWaveBlendPropPage::OnRefreshVolume)
  ON_MESSAGE(WM_MIX_REFRESHSYNTH, &CWaveBlendPropPage::OnRefreshSynth)
  ON_MESSAGE(WM_MIX_REFRESHSYNTHVOLUME, &CWaveBlendPropPage::OnRefreshSynthVolume)
  ON_MESSAGE(WM_MIX_RACKCHANGED, &CWaveBlendPropPage::OnRackChanged)
  ON_MESSAGE(WM_MIX_LAYOUTRESET, &CWaveBlendPropPage::OnLayoutReset)
  ON_MESSAGE(WM_MIX_SHOWUNIT, &CWaveBlendPropPage::OnShowUnit)
  ON_MESSAGE(WM_MIX_SHOWUNITACTIVATE, &CWaveBlendPropPage::OnShowUnitActivate)
  ON_MESSAGE(WM_MIX_SHOWAUXBUS, &CWaveBlendPropPage::OnShowAuxBus)
  ON_MESSAGE(WM_MIX_SELCHANGE, &CWaveBlendPropPage::OnReselect)
  ON_MESSAGE(WM_MIX_RESELECT, &CWaveBlendPropPage::OnReselect)
  ON_MESSAGE(WM_MIX_RESELECT2, &CWaveBlendPropPage::OnReselect)
  ON_COMMAND_RANGE(kCmdSynthFirst, kCmdSynthLast, &CWaveBlendPropPage::OnSoftSynth)
END_MESSAGE_MAP()

namespace {
// The profile section of the window size, which OnDestroy writes and OnGetPageInfo reads.
constexpr char kSettings[] = "Settings";
constexpr UINT kStrSynthRackMissing = 32971;
constexpr UINT_PTR kMeterTimer = 1;
// The pages that have a window, not owned: OnCreate adds a page at its end and OnDestroy takes it
// out.
std::vector<CWaveBlendPropPage*> g_shown;
}  // namespace

// The page whose window is the host itself or lies anywhere inside it, the earliest created one
// first; null when there is none.
CWaveBlendPropPage* CWaveBlendPropPage::InWindow(HWND host) {
  for (CWaveBlendPropPage* page : g_shown)
    if (page->GetSafeHwnd() && (page->m_hWnd == host || ::IsChild(host, page->m_hWnd))) return page;
  return nullptr;
}

CWaveBlendPropPage::~CWaveBlendPropPage() = default;

// Null until OnSetObjects has supplied a document, and again after it was called with no objects.
CMixer* CWaveBlendPropPage::Mixer() const { return m_document ? m_document->Mixer() : nullptr; }

// The address holds the synth's position as its unit and the strip within it as its index: two
// synths with 2 and 1 strips give (0, 0), (0, 1) and (1, 0). Without a mixer nothing is called.
void CWaveBlendPropPage::ForEachSynthStrip(const std::function<void(const MixerUnitAddress&)>& act) const {
  const CMixer* mixer = Mixer();
  for (int r = 0; mixer && r < mixer->GetSynthCount(); ++r) {
    SynthUnitInfo info;
    mixer->GetSynthInfo(r, &info);
    for (int s = 0; s < info.stripCount; ++s) act({kSynth, r, s});
  }
}

MixerUnitAddress CWaveBlendPropPage::StoredSelection() const {
  return m_document ? m_document->GetSelectedUnit() : MixerUnitAddress{kCh, 0, 0};
}

// Accepts exactly one object, which has to offer IMixerPageLink; a count of 0 lets go of the
// document. On a failure the earlier document stays set.
HRESULT CWaveBlendPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  if (count == 0) {
    m_document = nullptr;
    return S_OK;
  }
  if (count != 1) return E_UNEXPECTED;
  IMixerPageLink* link = nullptr;
  if (!objects || !objects[0] ||
      FAILED(objects[0]->QueryInterface(IID_IMixerPageLink, reinterpret_cast<void**>(&link))))
    return E_NOINTERFACE;
  CWaveBlendDoc* document = nullptr;
  const HRESULT hr = link->GetDocument(&document);
  // The link is needed just for this one question, so it is released before the result is looked
  // at.
  link->Release();
  if (FAILED(hr) || !document) return E_FAIL;
  m_document = document;
  return S_OK;
}

CSize CWaveBlendPropPage::GetChannelAreaSize() const {
  const CMixer* mixer = Mixer();
  // Before a document is set, default counts stand in, so that a host can ask for the size early.
  const int ch = mixer ? mixer->GetStripCount(kCh) : kDefaultChannelCount, eff = mixer ? mixer->GetStripCount(kEff) : 4;
  int synths = 0;
  ForEachSynthStrip([&synths](const MixerUnitAddress&) { ++synths; });
  return CSize(CWaveBlendChView::kChWidth * (ch + synths) + CWaveBlendChView::kEffWidth * eff + 2,
               m_state.sendShown ? 501 : 351);
}

// The height is 90 more than the channel area's, with the send section (591 against 501) as
// without it (441 against 351).
CSize CWaveBlendPropPage::GetIdealSize() const {
  const CSize area = GetChannelAreaSize();
  return CSize(area.cx + CWaveBlendMstrView::kWidth, m_state.sendShown ? 591 : 441);
}

// A width that reaches the screen's becomes 42 less than it, and the height is kept to 90 less
// than the screen's: 2000 x 700 on a 1920 x 1080 screen becomes 1878 x 700.
CSize CWaveBlendPropPage::ClampToScreen(CSize size, CSize screen) {
  if (size.cx >= screen.cx) size.cx = screen.cx - 42;
  if (size.cy >= screen.cy - 90) size.cy = screen.cy - 90;
  return size;
}

HRESULT CWaveBlendPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  info->cb = 28;
  info->pszTitle = SectionTaskText("Audio Mixer");
  info->pszDocString = nullptr;
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 0;
  const CSize ideal = GetIdealSize();
  // While the window exists it keeps its present width and only the height follows the ideal, so
  // showing or hiding the send section does not undo a width the user chose.
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = SIZE{r.Width(), ideal.cy};
    return S_OK;
  }
  CSize size = ideal;
  // "Last size": the size the page had when it last closed, where the profile has one.
  CMixerSetup setup;
  setup.Load();
  if (CWinApp* app = AfxGetApp(); app && setup.windowMode == 1) {
    const int w = app->GetProfileInt(kSettings, "Window Width", 0), h = app->GetProfileInt(kSettings, "Window Height", 0);
    // The profile gives 0 for a missing entry, and then the ideal size stands.
    if (w > 0 && h > 0) size = CSize(w, h);
  }
  const CSize screen(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
  info->size = ClampToScreen(size, screen);
  return S_OK;
}

// The order matters: Create runs OnCreate, which fills m_state, and the views made after it
// receive pointers to m_state and m_art. A null rect means the ideal size at the origin.
BOOL CWaveBlendPropPage::CreatePage(HWND parent, const RECT* rect) {
  const CSize ideal = GetIdealSize();
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, ideal.cx, ideal.cy);
  if (!Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0, nullptr)) return FALSE;
  m_splitter.m_cxSplitter = m_splitter.m_cySplitter = 0;
  if (!m_splitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_VSCROLL, AFX_IDW_PANE_FIRST) ||
      !m_channels.CreateView(&m_splitter, static_cast<UINT>(m_splitter.IdFromRowCol(0, 0)), Mixer(), &m_state, &m_art) ||
      !m_master.CreateView(&m_splitter, static_cast<UINT>(m_splitter.IdFromRowCol(0, 1)), Mixer(), &m_state, &m_art, FALSE)) {
    // This runs OnDestroy, which takes back what OnCreate registered.
    DestroyWindow();
    return FALSE;
  }
  m_splitter.m_locked = TRUE;
  m_master.m_channelView = &m_channels;
  // From here on sizing, refreshes and meters may touch the views; until then those handlers
  // return or skip them.
  m_clientReady = TRUE;
  // The document learns of the window once the views behind it are ready.
  if (m_document) m_document->SetMainPage(m_hWnd);
  RecalcLayout();
  LayOutPanes();
  return TRUE;
}

// Compares truth values, as two BOOLs can both be true and still differ as numbers. No change
// means no new layout.
void CFixedSplitter::ShowVerticalBar(BOOL shown) {
  if (!shown == !m_bHasVScroll) return;
  m_bHasVScroll = shown;
  RecalcLayout();
}

// Takes the place of the base class's layout: the master column keeps its fixed width, the
// channels get the width ChannelColumnWidth leaves them, and the shared scroll bar sits at the
// right edge.
void CFixedSplitter::RecalcLayout() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  const int bar = m_bHasVScroll ? ::GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int channels = CWaveBlendPropPage::ChannelColumnWidth(client.Width(), bar);
  if (CWnd* pane = GetPane(0, 0)) pane->MoveWindow(0, 0, channels, client.Height());
  if (CWnd* pane = GetPane(0, 1)) pane->MoveWindow(channels, 0, CWaveBlendMstrView::kWidth, client.Height());
  if (CWnd* shared = GetDlgItem(AFX_IDW_VSCROLL_FIRST)) {
    if (bar) shared->MoveWindow(client.Width() - bar, 0, bar, client.Height());
    shared->ShowWindow(bar ? SW_SHOW : SW_HIDE);
  }
}

void CFixedSplitter::OnLButtonDown(UINT flags, CPoint at) {
  if (!m_locked) CSplitterWnd::OnLButtonDown(flags, at);
}

void CFixedSplitter::OnMouseMove(UINT flags, CPoint at) {
  // The splitter's own handler would track the divider and change the pointer; a locked splitter
  // goes past it to CWnd.
  if (m_locked) CWnd::OnMouseMove(flags, at);
  else CSplitterWnd::OnMouseMove(flags, at);
}

BOOL CFixedSplitter::OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
  return m_locked ? CWnd::OnSetCursor(wnd, hit, message) : CSplitterWnd::OnSetCursor(wnd, hit, message);
}

void CFixedSplitter::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
  // The row is the bar's id counted from the first vertical bar's. Without a bar it is -1, and the
  // message is dropped.
  const int row = bar ? static_cast<int>(bar->GetDlgCtrlID()) - static_cast<int>(AFX_IDW_VSCROLL_FIRST) : -1;
  if (row < 0 || row >= m_nRows) return;
  const int from = bar->GetScrollPos();
  for (int c = 0; c < m_nCols; ++c)
    if (CWnd* pane = GetPane(row, c)) {
      // A pane may move the shared bar while it scrolls, so the bar is put back before each one;
      // otherwise the second pane would start from where the first one ended.
      bar->SetScrollPos(from, FALSE);
      pane->SendMessage(WM_VSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(bar->GetSafeHwnd()));
    }
}

BOOL CWaveBlendPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // These commands are swallowed while a strip's name is being typed or the page is disabled. TRUE
  // reports them as handled, so they go no further.
  if (id >= kCmdModeUp && id <= kCmdLast && (NameEditHasFocus() || !IsWindowEnabled())) return TRUE;
  return CPlugSysPropPage::OnCommand(wParam, lParam);
}

void CWaveBlendPropPage::OnSize(UINT type, int cx, int cy) {
  CPlugSysPropPage::OnSize(type, cx, cy);
  // The menu bar as many rows high as its items need at this width, never wider than its
  // template (the tool bar's band beside it).
  if (m_reBar.GetSafeHwnd() && m_menuBar.GetSafeHwnd()) {
    // Taken once, so that later fits are all measured against the same width.
    if (!m_menuBarWidth) m_menuBarWidth = m_menuBar.m_sizeDefault.cx;
    FitMenuBarRows(m_reBar, m_menuBar, cx, m_menuBarWidth);
    RecalcLayout();
  }
  LayOutPanes();
}

void CWaveBlendPropPage::OnSysColorChange() {
  CPlugSysPropPage::OnSysColorChange();
  if (m_menuBar.GetSafeHwnd()) RenewMenuBarLook(*this, m_menuBar);
}

// The bar is settled first because it takes width from the panes; the views then work out their
// scrolling from their final sizes. The bar comes when the column is at least 2 pixels short of
// the needed height: at 1 short, Height() + 1 equals it and no bar is shown.
void CWaveBlendPropPage::LayOutPanes() {
  if (!m_clientReady || !m_master.GetSafeHwnd()) return;
  CRect column;
  m_master.GetClientRect(&column);
  const int need = m_state.sendShown ? CRollView::kPaneHeightShown : CRollView::kPaneHeightHidden;
  m_splitter.ShowVerticalBar(column.Height() + 1 < need);
  m_splitter.RecalcLayout();
  m_channels.UpdateScrollBars();
  m_master.UpdateScrollBars();
}

// Returning -1 makes the window's creation fail, and with it CreatePage. The settings and
// callbacks are set before the bars, since the synth menu already reads m_state.plugs.
int CWaveBlendPropPage::OnCreate(LPCREATESTRUCT cs) {
  if (CPlugSysPropPage::OnCreate(cs) == -1) return -1;
  if (m_document) {
    m_state.peakHold = m_document->PeakHold();
    m_state.sendShown = m_document->SendShown();
    m_state.sendMode = m_document->SendMode();
    m_state.plugs = &m_document->Plugs();
    // The callbacks keep this pointer, not the member, so they go on using the document the window
    // was created with, and that document has to outlive them.
    CWaveBlendDoc* doc = m_document;
    m_state.canEdit = [doc](const MixerUnitAddress& a, int slot) { return doc->CanEditInsert(a, slot); };
    m_state.openEditor = [doc](const MixerUnitAddress& a, int slot, bool generic) {
      doc->OpenInsertEditor(a, slot, generic);
    };
    m_state.setInsert = [doc](const MixerUnitAddress& a, int slot, const zep::mixer::InsertEffectSpec* spec) {
      doc->SetInsertBySpec(a, slot, spec);
    };
    m_state.ports = [doc](bool input, CPortList* list) {
      if (input) doc->BuildInputPortList(list);
      else doc->BuildOutputPortList(list);
    };
    m_state.requestMixdown = [doc](int on) { doc->RequestMixDown(on); };
    m_state.mixdownRunning = [doc] { return doc->MixDownRunning(); };
    m_state.sendModeChosen = [doc](int mode) { doc->SetDisplayMode(mode); };
    // Layer 3 of the surface is its BUS/AUX layer.
    m_state.surfaceWantsAuxBus = [this, doc] { return doc->GetSurfaceState() == 3 && !(m_auxBus && m_auxBus->GetSafeHwnd()); };
  }
  // The views pass on the commands they do not take; Tab goes between the channels and the
  // master column; the unit the keyboard cursor reaches is selected.
  m_state.pageCommand = [this](UINT id) {
    if (GetSafeHwnd()) SendMessage(WM_COMMAND, id, 0);
  };
  // A view other than these two, such as the AUX/BUS window's, gets null.
  m_state.tabTarget = [this](const CRollView* from) -> CRollView* {
    if (from == &m_channels) return &m_master;
    if (from == &m_master) return &m_channels;
    return nullptr;
  };
  m_state.status = [this](const CString& text) {
    if (m_statusBar.GetSafeHwnd()) m_statusBar.SetPaneText(0, text);
  };
  // The page starts on the first channel, which the document keeps as its selection.
  if (m_document) m_document->SetSelectedUnit({kCh, 0, 0});
  // Read back from the document rather than assumed, so both start as the unit it actually holds.
  m_current = m_previous = StoredSelection();
  m_state.select = [this](const MixerUnitAddress& a) { SelectUnitAddress(a); };
  m_state.selection = [this](int which) { return GetSelection(which); };
  if (!m_reBar.Create(this) || !m_menuBar.Create(this, kMenuBarTemplate, kMenu) ||
      !m_reBar.AddBar(&m_menuBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDSIZE))
    return -1;
  // The soft-synth menu lists what is installed.
  if (m_state.plugs) m_synthMenu.RegisterInstruments(&m_menuBar, *m_state.plugs);
  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY,
                          CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
      !m_toolBar.LoadToolBar(kToolBar) ||
      !m_reBar.AddBar(&m_toolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDSIZE))
    return -1;
  static const UINT panes[] = {ID_SEPARATOR};
  if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(panes, 1)) return -1;
  // The saved keys, else the defaults; the views translate with them. The groups read before a
  // damaged one stay. A key file that is there but does not read whole is left as it is.
  m_keys.m_groups.RemoveAll();
  const bool loaded = LoadKeyTableFile(m_keys, KeyFilePath()) != FALSE;
  std::error_code absent;
  // Decides whether OnDestroy may write the file: yes after a full load or when no file exists, no
  // when one exists but did not load. With the error_code form a failing look-up counts as absent
  // instead of throwing.
  m_writeKeys = loaded || !std::filesystem::exists(std::string(KeyFilePath()), absent);
  if (m_keys.m_groups.IsEmpty()) SetDefaultKeys(nullptr);
  m_keys.BuildAcceleratorTable();
  // The handle is read at each call, not copied, so the views pick up a table that was built anew.
  m_state.keys = [this] { return m_keys.m_hAccel; };
  // The effect editors the mixer draws take them too.
  SetUserMixerKeys(this, [this] { return m_keys.m_hAccel; });
  m_ticks = 0;
  CMixerSetup setup;
  setup.Load();
  // Any value but 0 shows the meters, while only a knobOperation of 1 turns the knobs linear.
  m_levelMeter = setup.levelMeter != 0;
  m_state.linearKnobs = setup.knobOperation == 1;
  m_channels.ApplyKnobMode();
  m_master.ApplyKnobMode();
  m_timer = SetTimer(kMeterTimer, 50, nullptr);
  // Reached only when all the steps that can fail are done.
  g_shown.push_back(this);
  // The host's container passes its colour changes on to the page, not its activation.
  SetFrameHookPassesActivation(FALSE);
  SetFrameHookForwardsColourChange(TRUE);
  RegisterHookedFrame(this);
  return 0;
}

// The document forgets the window first, so it no longer addresses it while the editors close and
// the window goes. OnDestroy repeats that step for a window destroyed by another path.
BOOL CWaveBlendPropPage::OnDeactivate() {
  if (m_document) {
    m_document->SetMainPage(nullptr);
    m_document->CloseEffectEditors();
  }
  if (GetSafeHwnd()) DestroyWindow();
  return TRUE;
}

// The insert effects' editors and the AUX/BUS window show and hide with the page.
void CWaveBlendPropPage::OnShowWindow(BOOL show, UINT status) {
  CPlugSysPropPage::OnShowWindow(show, status);
  if (m_document) m_document->ShowEffectEditors(show ? SW_SHOW : SW_HIDE);
  if (m_auxBus && m_auxBus->GetSafeHwnd()) m_auxBus->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CWaveBlendPropPage::OnInitMenuPopup(CMenu* menu, UINT index, BOOL sysMenu) {
  CPlugSysPropPage::OnInitMenuPopup(menu, index, sysMenu);
  // Put in each time a menu opens, so the texts follow keys changed in the Shortcut Key dialog.
  if (!sysMenu) ShowMenuKeyTexts(menu, m_keys);
}

// Undoes OnCreate while the window still exists: the base class's handler runs last, after the key
// file, the timer and the window size have been dealt with.
void CWaveBlendPropPage::OnDestroy() {
  std::erase(g_shown, this);
  UnregisterHookedFrame(this);
  SetUserMixerKeys(this, nullptr);
  // Written beside the file and moved over it only when complete.
  if (m_writeKeys) SaveKeyTableFile(m_keys, KeyFilePath());
  if (m_auxBus && m_auxBus->GetSafeHwnd()) {
    // Otherwise the closing window would call OnAuxBusClosed, which moves the selection and posts
    // to the views.
    m_auxBus->closed = nullptr;  // the page's views go with it
    m_auxBus->DestroyWindow();
  }
  m_auxBus = nullptr;
  if (m_document) m_document->SetMainPage(nullptr);
  if (m_timer) KillTimer(m_timer);
  m_timer = 0;
  CRect r;
  GetWindowRect(&r);
  if (CWinApp* app = AfxGetApp()) {
    // Written in all window modes, but read back only when windowMode is 1.
    app->WriteProfileInt(kSettings, "Window Width", r.Width());
    app->WriteProfileInt(kSettings, "Window Height", r.Height());
  }
  CPlugSysPropPage::OnDestroy();
}

void CWaveBlendPropPage::OnTimer(UINT_PTR id) {
  if (id != kMeterTimer) {
    CPlugSysPropPage::OnTimer(id);
    return;
  }
  // Meters move every other tick, while the user shows them (the document reads the engine's).
  if (m_ticks % 2 == 0 && m_clientReady && m_levelMeter)
    if (Mixer()) {
      m_channels.UpdateMeters();
      m_master.UpdateMeters();
      if (m_auxBus) m_auxBus->m_view.UpdateMeters();
    }
  if (m_ticks == 0) ServeShowRequest();
  // Counts 0 to 7. At 50 ms a tick the meters move on 0, 2, 4 and 6, about every 100 ms, and a
  // show request is looked at on 0, about every 400 ms.
  m_ticks = (m_ticks + 1) % 8;
}

// A request for the MASTER alone is dropped; a later one replaces an earlier one.
void CWaveBlendPropPage::StoreShowRequest(WPARAM kinds, LPARAM unitAndIndex, bool activate) {
  const int mask = static_cast<int>(kinds);
  if (!(mask & (kAux | kBus | kEff | kCh | kSynth))) return;
  // One slot, not a queue, emptied by ServeShowRequest on the timer.
  m_show = {mask, unitAndIndex, activate};
}

LRESULT CWaveBlendPropPage::OnShowUnit(WPARAM kinds, LPARAM unitAndIndex) {
  StoreShowRequest(kinds, unitAndIndex, false);
  return 0;
}

LRESULT CWaveBlendPropPage::OnShowUnitActivate(WPARAM kinds, LPARAM unitAndIndex) {
  StoreShowRequest(kinds, unitAndIndex, true);
  return 0;
}

// A strip of the channel view is scrolled into view there; an AUX or BUS strip's window comes up.
void CWaveBlendPropPage::ServeShowRequest() {
  // Until the channel view has a window the request stays in its slot and waits for a later tick.
  if (!m_show.kinds || !m_channels.GetSafeHwnd()) return;
  const ShowRequest r = m_show;
  m_show = {};
  // The channel view has precedence: a request naming both kCh and kAux goes there alone. The
  // AUX/BUS path passes on just the activate flag, not the strip.
  if (r.kinds & (kEff | kCh | kSynth)) m_channels.PostMessage(WM_MIX_SHOWUNIT, static_cast<WPARAM>(r.kinds), r.unitAndIndex);
  else PostMessage(WM_MIX_SHOWAUXBUS, r.activate ? 1 : 0, 0);
}

LRESULT CWaveBlendPropPage::OnShowAuxBus(WPARAM activate, LPARAM) {
  // An AUX/BUS window that is already open is left where it is unless the request wants it
  // activated.
  if (!m_auxBus || !m_auxBus->GetSafeHwnd() || activate) OpenAuxBusWindow();
  return 0;
}

// `kinds` is a mask of strip kinds; an index below 0 means all strips of those kinds. The master
// ignores the index.
LRESULT CWaveBlendPropPage::OnRefresh(WPARAM kinds, LPARAM index) {
  const int mask = static_cast<int>(kinds), at = static_cast<int>(index);
  if (!m_clientReady) return 0;
  CDocLock lock(m_document);
  // Many full refreshes in the queue: the first one does the work.
  if (mask == kEveryKind && m_document && !m_document->TakeFullRefresh()) return 0;
  if (mask & kMaster) m_master.Refresh();
  // An index of 2 refreshes strip 2 alone, and -1 runs through 0 to 3, the four strips of each
  // kind.
  if (m_auxBus)
    for (int kind : {int(kAux), int(kBus)})
      if (mask & kind)
        for (int i = at >= 0 ? at : 0; i < (at >= 0 ? at + 1 : 4); ++i) m_auxBus->m_view.RefreshStrip({kind, 0, i});
  for (int kind : {int(kCh), int(kEff)}) {
    if (!(mask & kind)) continue;
    if (at >= 0) {
      m_channels.RefreshStrip({kind, 0, at});
    } else if (CMixer* mixer = Mixer()) {
      // The count is asked of the mixer here because, unlike the AUX and BUS strips, the number of
      // channels can change.
      for (int i = 0; i < mixer->GetStripCount(kind); ++i) m_channels.RefreshStrip({kind, 0, i});
    }
  }
  // The SYNTH strips all, whatever the index.
  if (mask & kSynth) ForEachSynthStrip([this](const MixerUnitAddress& a) { m_channels.RefreshStrip(a); });
  return 1;
}

// The lighter refresh, for volumes only. Here a negative index does not mean all: it passes over
// the AUX, BUS, channel and effect strips, while the master and the SYNTH strips are refreshed
// whatever it is.
LRESULT CWaveBlendPropPage::OnRefreshVolume(WPARAM kinds, LPARAM index) {
  const int mask = static_cast<int>(kinds), at = static_cast<int>(index);
  CDocLock lock(m_document);
  // Comes before the ready test, so the document hears that the message was taken even when
  // nothing can be drawn yet.
  if (m_document) m_document->TakeVolumeRefresh(mask, at);
  if (!m_clientReady) return 0;
  if (mask & kMaster) m_master.RefreshVolume();
  if (m_auxBus && at >= 0)
    for (int kind : {int(kAux), int(kBus)})
      if (mask & kind) m_auxBus->m_view.RefreshVolume({kind, 0, at});
  if (at >= 0)
    for (int kind : {int(kCh), int(kEff)})
      if (mask & kind) m_channels.RefreshVolume({kind, 0, at});
  if (mask & kSynth) ForEachSynthStrip([this](const MixerUnitAddress& a) { m_channels.RefreshVolume(a); });
  return 1;
}

// The first parameter is the synth's position, the address's unit, and the second the strip within
// it.
LRESULT CWaveBlendPropPage::OnRefreshSynth(WPARAM position, LPARAM index) {
  CDocLock lock(m_document);
  if (m_clientReady) m_channels.RefreshStrip({kSynth, static_cast<int>(position), static_cast<int>(index)});
  return 1;
}

LRESULT CWaveBlendPropPage::OnRefreshSynthVolume(WPARAM position, LPARAM index) {
  CDocLock lock(m_document);
  // As in OnRefreshVolume, the document is told whether or not the views are ready.
  if (m_document) m_document->TakeSynthVolumeRefresh(static_cast<int>(position), static_cast<int>(index));
  if (m_clientReady) m_channels.RefreshVolume({kSynth, static_cast<int>(position), static_cast<int>(index)});
  return 1;
}

LRESULT CWaveBlendPropPage::OnRackChanged(WPARAM, LPARAM) {
  if (!m_clientReady) return 0;
  CDocLock lock(m_document);
  m_channels.OnRackChanged();
  // The page's ideal size follows its strips.
  if (m_pPageSite) m_pPageSite->OnStatusChange(0x10000000);
  return 1;
}

void CWaveBlendPropPage::OnSoftSynth(UINT id) {
  InsertEffectSpec spec{};
  // A command id that stands for no synth in the menu does nothing.
  if (!m_document || !m_synthMenu.SynthOfCommand(id, &spec)) return;
  CWaitCursor wait;
  m_document->AddSynthRequest(spec.index);
}

// The one place where a new selection moves the old one to m_previous. Choosing the same unit
// again returns at once, which keeps m_previous meaningful and ends the round when OnReselect
// comes back with a unit already set.
void CWaveBlendPropPage::SetSelection(const MixerUnitAddress& a) {
  if (SameUnit(a, m_current)) return;
  m_previous = m_current;
  m_current = a;
  for (CWnd* view : {static_cast<CWnd*>(&m_channels), m_auxBus ? static_cast<CWnd*>(&m_auxBus->m_view) : nullptr,
                     static_cast<CWnd*>(&m_master)})
    if (view && view->GetSafeHwnd()) view->PostMessage(WM_MIX_SELCHANGE, 0, 0);
}

void CWaveBlendPropPage::SelectUnitAddress(const MixerUnitAddress& a) {
  if (m_document) m_document->SetSelectedUnit(a);
  // The document's answer is used when there is one, so the page shows the unit the document
  // really holds.
  SetSelection(m_document ? StoredSelection() : a);
}

// Serves three messages and ignores their parameters; the selection comes from the document.
LRESULT CWaveBlendPropPage::OnReselect(WPARAM, LPARAM) {
  CDocLock lock(m_document);
  SetSelection(StoredSelection());
  return 0;
}

// A closed AUX/BUS window leaves its selection to the channels' selected unit.
void CWaveBlendPropPage::OnAuxBusClosed() {
  m_auxBus = nullptr;
  // A selection in the channels or the master is not affected by the closing.
  if (!(m_current.kind & (kAux | kBus))) return;
  const MixerUnitAddress channels = m_channels.GetSafeHwnd() ? m_channels.Selected() : MixerUnitAddress{kCh, 0, 0};
  if (m_document) m_document->SetSelectedUnit(channels);
  // Set directly, not through SetSelection, which would keep a strip of the closed window in
  // m_previous.
  m_current = m_previous = m_document ? StoredSelection() : channels;
  for (CWnd* view : {static_cast<CWnd*>(&m_channels), static_cast<CWnd*>(&m_master)})
    if (view->GetSafeHwnd()) view->PostMessage(WM_MIX_SELCHANGE, 1, 0);
}

void CWaveBlendPropPage::OnAuxBus() { OpenAuxBusWindow(); }

void CWaveBlendPropPage::OnSynthRack() {
  if (!m_document || m_document->OpenSynthRackWindow()) return;
  // No window plug-in of the rack's class: the command says so instead of doing nothing.
  CString format, message;
  // Message.Format below fills in one text, so a resource string needs exactly one %s, as this
  // fallback has.
  if (!format.LoadString(kStrSynthRackMissing)) format = "The soft synth rack is not installed: no window plug-in of the class %s.";
  message.Format(format, "{F4987EE8-086F-42E8-A74A-0946CADE1BDD}");
  AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

// Brought forward when open, else made.
void CWaveBlendPropPage::OpenAuxBusWindow() {
  if (m_auxBus && m_auxBus->GetSafeHwnd()) {
    m_auxBus->ShowWindow(SW_RESTORE);
    m_auxBus->SetActiveWindow();
    return;
  }
  auto* frame = new CAuxBusFrame;
  // Set before Open, so that the frame can report its closing from the start.
  frame->closed = [this] { OnAuxBusClosed(); };
  if (!frame->Open(Mixer(), &m_state, &m_art)) {
    // Only a frame that failed to open is deleted here; one that opened is kept in m_auxBus until
    // it reports that it was closed.
    delete frame;
    return;
  }
  m_auxBus = frame;
}

// The flag in m_state changes first because the page's size and LayOutPanes are worked out from
// it. The views follow, then the panes, and the host is told last, when the ideal height is
// already the new one (591 or 441).
void CWaveBlendPropPage::OnSendSection() {
  m_state.sendShown = !m_state.sendShown;
  if (m_document) m_document->SetSendShown(m_state.sendShown);
  m_channels.ApplySendSection(m_state.sendShown, FALSE);
  m_master.SetSendSectionShown(m_state.sendShown, TRUE);
  m_channels.LeaveSendSection();
  LayOutPanes();
  // The host reads the page's size again and fits its frame to it.
  if (m_pPageSite) m_pPageSite->OnStatusChange(0x10000000);
}

void CWaveBlendPropPage::OnSendMode(UINT id) {
  // The three commands have consecutive ids, so the distance from the first is the mode, 0 to 2.
  m_state.sendMode = static_cast<int>(id - kCmdSendEff);
  if (m_document) m_document->SetDisplayMode(m_state.sendMode);
  m_channels.RefreshAll();
  m_master.RefreshSendMode();
}

// PageUp and PageDown step the send mode while the send section shows.
void CWaveBlendPropPage::OnStepSendMode(UINT id) {
  if (!m_state.sendShown) return;
  // Indexed by the present mode, and both wrap: up goes from 0 to 2, down from 2 to 0.
  static const int up[3] = {2, 0, 1}, down[3] = {1, 2, 0};
  // Keeps a stored mode outside 0 to 2 from indexing past the tables.
  const int mode = std::clamp(m_state.sendMode, 0, 2);
  OnSendMode(kCmdSendEff + static_cast<UINT>(id == kCmdModeUp ? up[mode] : down[mode]));
}

void CWaveBlendPropPage::OnPeakHold() {
  m_state.peakHold = !m_state.peakHold;
  if (m_document) m_document->SetPeakHold(m_state.peakHold);
  // Peaks already held would otherwise stay on the meters once holding is off.
  if (!m_state.peakHold) {
    m_channels.ClearPeaks();
    m_master.ClearPeaks();
    if (m_auxBus) m_auxBus->m_view.ClearPeaks();
  }
}

void CWaveBlendPropPage::OnAllOff(UINT id) {
  CMixer* mixer = Mixer();
  if (!mixer) return;
  if (id == kCmdMuteOff) mixer->SetMuteAll(kEveryKind, FALSE, 1);
  else mixer->SetSoloAll(kEveryKind, FALSE, 1);
}

// Copy and Paste act on the selection, whichever window holds it.
void CWaveBlendPropPage::OnCopy() {
  if (CMixer* mixer = Mixer()) mixer->CopyParams(m_current);
}

void CWaveBlendPropPage::OnPaste() {
  CMixer* mixer = Mixer();
  // A kind of 0 means nothing was copied; OnUpdatePaste greys the command by the same test, but a
  // shortcut key can still arrive here.
  if (!mixer || !mixer->ClipboardKind()) return;
  // A copy, so that the refresh names the strip that was pasted to even if the selection moves
  // meanwhile.
  const MixerUnitAddress a = m_current;
  mixer->PasteParams(a);
  if (m_document) m_document->PostRefresh(a.kind, a.index);
}

void CWaveBlendPropPage::OnManual(UINT id) {
  // The index is the page's section of that name.
  if (CPlugApp* app = CPlugApp::Current()) app->OpenManual("WaveBlend.html", id == kCmdIndex ? "index" : nullptr);
}

CString CWaveBlendPropPage::KeyFilePath() { return CWaveBlendDoc::DataFilePath("WaveBlendKey2.stg"); }

// The commands the keys can be given, in the dialog's order (those the mixer has), with the
// keys of the mixer's default table.
void CWaveBlendPropPage::SetDefaultKeys(CKeyCommandGroupList* list) {
  static const UINT kCommands[] = {kCmdCopy, kCmdPaste, kCmdInsertParams, kCmdModeUp, kCmdModeDown, kCmdSendSection,
                                   kCmdSynthRack, kCmdAuxBus, kCmdSetting, kCmdShortcutKey, kCmdRemoteControl, kCmdPeakHold, kCmdGetParams,
                                   kCmdAutomationRead, kCmdAutomationWrite, kCmdMuteOff, kCmdSoloOff, kCmdManual,
                                   kCmdIndex, kCmdAbout, kCmdRight, kCmdLeft, kCmdUp, kCmdDown, kCmdAdd1,
                                   kCmdSubtract1, kCmdOpenMenu, kCmdTab, kCmdAdd10, kCmdSubtract10};
  // The commands go in first, and the accelerator resource then gives them their keys.
  // OnShortcutKey passes the dialog's list of defaults here, OnCreate passes null.
  for (UINT id : kCommands) m_keys.AddCommand(id, list);
  m_keys.ApplyAcceleratorResource(kMixerKeys, list);
}

// The dialog edits a copy of the groups, so Cancel leaves the keys untouched.
void CWaveBlendPropPage::OnShortcutKey() {
  CKeyAssignDlg dialog(this, kShortcutKeyDialog, ShortcutKeyIds());
  m_keys.CopyGroupsTo(&dialog.m_workGroups);
  SetDefaultKeys(&dialog.m_defaultGroups);
  if (dialog.DoModal() == IDOK) {
    m_keys.SetGroups(&dialog.m_workGroups);
    // After a confirmed change the file may be written even if it could not be read at the start;
    // the writing itself waits for OnDestroy.
    m_writeKeys = true;
  }
}

void CWaveBlendPropPage::OnRemoteControl() {
  if (!m_document || !Mixer()) return;
  CRemoteControlDlg dialog(this);
  dialog.SetDocument(m_document);
  dialog.DoModal();
}

BOOL CWaveBlendPropPage::OnHelp() {
  OnManual(kCmdManual);
  return TRUE;
}

void CWaveBlendPropPage::OnAbout() {
  CDialog about(kAboutDialog, this);
  about.DoModal();
}

// Loads the stored setup anew, lets the dialog edit a copy of its values and takes them over on OK
// alone. The setup is handed to the document together with the channel count; the page itself
// applies the meter and knob settings.
void CWaveBlendPropPage::OnSetting() {
  CMixer* mixer = Mixer();
  if (!mixer || !m_document) return;
  CMixerSetup setup;
  setup.Load();
  CMixerSettingDlg dialog(this);
  dialog.knobOperation = setup.knobOperation;
  dialog.eventInterval = setup.eventInterval;
  dialog.levelMeter = setup.levelMeter;
  dialog.windowSize = setup.windowMode;
  dialog.returnTime = setup.returnTime;
  dialog.pairMode = setup.pairOperation;
  dialog.channels = mixer->GetStripCount(kCh);
  // The channels change only while the song does not play.
  dialog.channelsEditable = !m_document->IsPlaying();
  if (dialog.DoModal() != IDOK) return;
  setup.knobOperation = dialog.knobOperation;
  setup.eventInterval = dialog.eventInterval;
  setup.levelMeter = dialog.levelMeter ? 1 : 0;
  setup.windowMode = dialog.windowSize;
  setup.returnTime = dialog.returnTime;
  setup.pairOperation = dialog.pairMode;
  // The channels stay as they are while the song plays.
  const int count = dialog.channelsEditable ? FitChannelCount(dialog.channels, dialog.channelMaximum)
                                            : m_document->ChannelCount();
  // With the channels locked, the count passed is the present one, so only the setup carries
  // changes.
  m_document->ChangeChannelCount(count, setup);
  m_levelMeter = setup.levelMeter != 0;
  m_state.linearKnobs = setup.knobOperation == 1;
  m_channels.ApplyKnobMode();
  m_master.ApplyKnobMode();
  if (m_auxBus) m_auxBus->m_view.ApplyKnobMode();
}

// The channels were made anew: the channel view lays its strips out again from its first one
// and the master column goes back to its top.
LRESULT CWaveBlendPropPage::OnLayoutReset(WPARAM, LPARAM) {
  if (!m_clientReady) return 0;
  CDocLock lock(m_document);
  m_channels.Rebuild(TRUE);
  m_master.ResetScroll();
  // The host reads the page's size again and fits its frame to it.
  if (m_pPageSite) m_pPageSite->OnStatusChange(0x10000000);
  return 1;
}

namespace {
constexpr UINT kInsertParamsDialog = 27200;
// The position Insert Parameters writes from, as measure, beat and clock.
class CInsertParamsDlg final : public CDialog {
 public:
  CInsertParamsDlg(CPlugSysDoc* doc, CWnd* parent) : CDialog(kInsertParamsDialog, parent), m_times(doc) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    static constexpr UINT kFields[6] = {27010, 27011, 27012, 27013, 27014, 27015};
    m_times.Attach(this, 0, kFields);
    return TRUE;
  }
  void OnOK() override {
    // Read before the base class ends the dialog, because the fields are gone once DoModal
    // returns.
    m_position = m_times.GetTicks(0);
    CDialog::OnOK();
  }
  int m_position = 0;

 private:
  CTimeEditGroup m_times;
};
}  // namespace

void CWaveBlendPropPage::OnInsertParams() {
  if (!m_document) return;
  CInsertParamsDlg dialog(m_document, this);
  if (dialog.DoModal() != IDOK) return;
  // Set after the dialog has closed, so the hourglass covers just the writing.
  CWaitCursor wait;
  m_document->InsertParameters(dialog.m_position);
}

void CWaveBlendPropPage::OnGetParams() {
  if (m_document) m_document->ReadAutomation();
}

// The switches live in the document; the page keeps no copy, and the check marks are read from
// there too.
void CWaveBlendPropPage::OnAutomationSwitch(UINT id) {
  if (!m_document) return;
  if (id == kCmdAutomationRead) m_document->SetAutomationRead(!m_document->AutomationRead());
  else m_document->SetAutomationWrite(!m_document->AutomationWrite());
}

void CWaveBlendPropPage::OnUpdateAutomationSwitch(CCmdUI* cmd) {
  const bool on = m_document && (cmd->m_nID == kCmdAutomationRead ? m_document->AutomationRead() : m_document->AutomationWrite());
  cmd->SetCheck(on ? 1 : 0);
}

void CWaveBlendPropPage::OnUpdateSendSection(CCmdUI* cmd) { cmd->SetCheck(m_state.sendShown ? 1 : 0); }

void CWaveBlendPropPage::OnUpdateSendMode(CCmdUI* cmd) {
  // The modes can be chosen only while the send section shows, as with the keys in OnStepSendMode.
  cmd->Enable(m_state.sendShown);
  cmd->SetCheck(static_cast<int>(cmd->m_nID - kCmdSendEff) == m_state.sendMode ? 1 : 0);
}

void CWaveBlendPropPage::OnUpdatePeakHold(CCmdUI* cmd) { cmd->SetCheck(m_state.peakHold ? 1 : 0); }

void CWaveBlendPropPage::OnUpdatePaste(CCmdUI* cmd) {
  const CMixer* mixer = Mixer();
  cmd->Enable(mixer && mixer->ClipboardKind() != 0);
}

// The frame's own handling first; the host's last, except for a key typed into a strip's name.
HRESULT CWaveBlendPropPage::OnTranslateAccelerator(MSG* msg) {
  const HRESULT hr = CPlugSysPropPage::OnTranslateAccelerator(msg);
  // S_FALSE means the key was not used. The window is tested as well, since a command run by the
  // key may have closed the page.
  if (hr != S_FALSE || !GetSafeHwnd()) return hr;
  // The key is kept from the host, which could take a typed letter for one of its own shortcuts.
  if (NameEditHasFocus()) return S_FALSE;
  return m_pPageSite ? m_pPageSite->TranslateAccelerator(msg) : S_FALSE;
}

HRESULT CreateWaveBlendPage(IUnknown* outer, REFIID riid, void** ppv) {
  return CreateThroughIdentity<CWaveBlendPropPage>(outer, riid, ppv);
}

}  // namespace zep::mixview
