/*
 * Runs an editor frame as a COM property page whose object lives by its reference count while its
 * window may go earlier. A low-priority thread posts a message to the frame at intervals, and the
 * frame then refreshes its toolbar on its own thread. Keys from the host pass through the frame,
 * the focus chain, the accelerator table and last the page site. Each block list entry owns a heap
 * pair held as item data, so entries must be removed through the methods here. Catalogued plug-ins
 * become menu commands numbered by their index.
 */
#include "framework/plugins/PlugPropPage.h"

#include <algorithm>
#include <new>

#include "framework/doc/PlugApp.h"
#include "framework/plugins/PluginJob.h"
#include "framework/ui/MenuBarFit.h"
#include "framework/ui/MenuKeyText.h"
#include "platform/afx/ui/MessageLoop.h"
#include "platform/afx/ui/Resource.h"
#include "platform/com/Module.h"
#include "platform/com/Register.h"
#include "platform/win32/Kernel.h"

namespace {
// This sleep also bounds roughly how long StopIdleThread waits before the loop sees the stop flag.
constexpr DWORD kIdleIntervalMs = 250;
constexpr DWORD kStopPollMs = 10;
// Bits of a catalogue entry's m_type. The default of 2 has neither, so an entry without a Type
// value stays out of the menus.
constexpr DWORD kPluginEnabled = 0x01, kPluginForMenus = 0x400;
constexpr DWORD kExControlParent = 0x00010000;  // the dialog-navigation style frames drop
}  // namespace

// ---------------------------------------------------------------- idle thread

IMPLEMENT_DYNCREATE(CIdleUpdateCmdUI, CWinThread)

int CIdleUpdateCmdUI::Run() {
  while (!m_stop) {
    // The handle is set after the thread has started, so the first rounds may find null. The
    // message must be posted, not sent: the window's thread waits in StopIdleThread and could not
    // answer.
    if (HWND frame = m_hFrame) ::PostMessage(frame, WM_IDLEUPDATECMDUI, 0, 0);
    ::Sleep(kIdleIntervalMs);
  }
  return ExitInstance();
}

void CIdleUpdateCmdUI::Stop() {
  // Must come before the stop flag, or the thread object could delete itself at exit while
  // StopIdleThread still uses its handle.
  m_bAutoDelete = FALSE;
  m_stop = TRUE;
}

// ---------------------------------------------------------------- the page

IMPLEMENT_DYNCREATE(CPlugPropPage, CTbBarFrm)

BEGIN_MESSAGE_MAP(CPlugPropPage, CTbBarFrm)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_SYSCOLORCHANGE()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, &CPlugPropPage::OnIdleUpdate)
  ON_WM_INITMENUPOPUP()
  ON_WM_MEASUREITEM()
  ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CPlugPropPage::CPlugPropPage() { zep::com::Module::Lock(); }

CPlugPropPage::~CPlugPropPage() {
  // Returns at once when OnDestroy has already stopped the thread.
  StopIdleThread();
  m_popupMenu.DestroyMenu();
  delete m_pPlugins;
  m_pPlugins = nullptr;
  if (m_pPageSite) m_pPageSite->Release();
  m_pPageSite = nullptr;
  // Balances the constructor's Lock, last in the body so the module stays locked during the
  // cleanup above.
  zep::com::Module::Unlock();
}

ULONG CPlugPropPage::InternalRelease() {
  // A Release with the count already at 0 changes nothing, so one arriving during OnFinalRelease
  // starts no second teardown.
  if (m_refs == 0) return 0;
  const ULONG left = --m_refs;
  if (left == 0) OnFinalRelease();
  return left;
}

HRESULT CPlugPropPage::InternalQueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Both ids give the same pointer, as COM identity needs, and the part sends its counting back to
  // this object.
  if (iid == IID_IUnknown || iid == IID_IPropertyPage) *out = static_cast<IPropertyPage*>(&m_pagePart);
  if (!*out) return E_NOINTERFACE;
  InternalAddRef();
  return S_OK;
}

void CPlugPropPage::OnFinalRelease() {
  // Done before the delete, while the object is still whole, so that OnDestroy and overrides in
  // derived classes still run.
  if (GetSafeHwnd()) DestroyWindow();
  delete this;
}

BOOL CPlugPropPage::PreCreateWindow(CREATESTRUCT& cs) {
  CTbBarFrm::PreCreateWindow(cs);
  // Cleared after the base call, so styles the base adds are removed too.
  cs.dwExStyle &= ~(WS_EX_CLIENTEDGE | kExControlParent);
  return TRUE;
}

BOOL CPlugPropPage::PreTranslateMessage(MSG* pMsg) {
  if (m_menuBar.GetSafeHwnd() && m_menuBar.PreTranslateKey(pMsg)) return TRUE;
  return CTbBarFrm::PreTranslateMessage(pMsg);
}

void CPlugPropPage::OnSize(UINT type, int cx, int cy) {
  CTbBarFrm::OnSize(type, cx, cy);
  // Sizes that arrive before the bars have windows go no further than the base.
  if (!m_reBar.GetSafeHwnd() || !m_menuBar.GetSafeHwnd()) return;
  // The menu bar's rows are fitted first, as their height affects the layout computed next.
  LayoutMenuBar(cx);
  RecalcLayout();
}

void CPlugPropPage::LayoutMenuBar(int cx) { FitMenuBarRows(m_reBar, m_menuBar, cx); }

void CPlugPropPage::OnSysColorChange() {
  CTbBarFrm::OnSysColorChange();
  if (m_menuBar.GetSafeHwnd()) RenewMenuBarLook(*this, m_menuBar);
}

// The base version is not called: an MFC frame deletes itself there, but here the delete belongs
// to OnFinalRelease.
void CPlugPropPage::PostNcDestroy() {
  // The window goes, the page stays: only the accelerator table is let go with it.
  if (m_hAccel) ::DestroyAcceleratorTable(m_hAccel);
  m_hAccel = nullptr;
}

int CPlugPropPage::OnCreate(LPCREATESTRUCT cs) {
  if (CTbBarFrm::OnCreate(cs) == -1) return -1;
  // Activation and setting changes of the window that shows the page reach the frame.
  if (CPlugApp* app = CPlugApp::Current(); app && app->m_pHookOwner) {
    RegisterHookedFrame(this);
    m_hooked = TRUE;
  }
  // A thread that cannot be made does not fail the window; only the periodic toolbar refresh is
  // missing.
  auto* thread = new (std::nothrow) CIdleUpdateCmdUI;
  if (thread && thread->CreateThread(0, 0)) {
    thread->SetThreadPriority(THREAD_PRIORITY_IDLE);
    thread->m_hFrame = GetSafeHwnd();
    m_pIdleThread = thread;
  } else {
    delete thread;
  }
  return 0;
}

// Asks the thread to end, waits until its exit code shows that it has, and only then deletes its
// object. The window's thread is blocked meanwhile.
void CPlugPropPage::StopIdleThread() {
  if (!m_pIdleThread) return;
  m_pIdleThread->Stop();
  DWORD code = STILL_ACTIVE;
  do {
    ::WaitForSingleObject(m_pIdleThread->m_hThread, kStopPollMs);
    if (!::GetExitCodeThread(m_pIdleThread->m_hThread, &code)) break;
  } while (code == STILL_ACTIVE);
  delete m_pIdleThread;
  m_pIdleThread = nullptr;
}

void CPlugPropPage::OnDestroy() {
  // The flag records that OnCreate registered the frame, so a frame that was never registered is
  // not unregistered.
  if (m_hooked) {
    if (CPlugApp* app = CPlugApp::Current(); app && app->m_pHookOwner) UnregisterHookedFrame(this);
    m_hooked = FALSE;
  }
  // Stopped while the window handle is still valid, so nothing is posted to a dead or reused
  // handle.
  StopIdleThread();
  // The pairs can only be reached through the combo box, so they are freed while it still has its
  // window.
  ResetBlockCombo();
  CTbBarFrm::OnDestroy();
}

LRESULT CPlugPropPage::OnIdleUpdate(WPARAM, LPARAM) {
  UpdateBarCmdUI(nullptr);
  return 0;
}

void CPlugPropPage::UpdateBarCmdUI(CControlBar* bar) {
  if (!bar) bar = m_pMainToolBar;
  // TRUE also disables buttons whose command has no handler.
  if (bar && bar->GetSafeHwnd()) bar->OnUpdateCmdUI(this, TRUE);
}

// ---- keys and menus

HRESULT CPlugPropPage::OnTranslateAccelerator(MSG* msg) {
  if (!msg || msg->message < WM_KEYDOWN || msg->message > WM_KEYLAST) return S_FALSE;
  if (PreTranslateMessage(msg)) return S_OK;
  // The focus chain inside the page only: above it lies the host, which handed the key here.
  CWnd* focus = CWnd::GetFocus();
  // The walk stops below the page itself, which had its turn in the PreTranslateMessage call
  // above.
  if (focus && GetSafeHwnd() && ::IsChild(m_hWnd, focus->m_hWnd))
    for (CWnd* w = focus; w && w != this; w = w->GetParent())
      if (w->PreTranslateMessage(msg)) return S_OK;
  // While the mouse is captured, as in a drag, accelerators are not run and the key goes on to the
  // site.
  if (!CWnd::GetCapture() && m_hAccel && GetSafeHwnd() && ::TranslateAccelerator(GetSafeHwnd(), m_hAccel, msg))
    return S_OK;
  return m_pPageSite ? m_pPageSite->TranslateAccelerator(msg) : S_FALSE;
}

void CPlugPropPage::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  CTbBarFrm::OnInitMenuPopup(popup, index, sysMenu);
  // While ShowContextMenu is tracking, popups that open are not prepared here.
  if (!popup || sysMenu || m_trackingPopup) return;
  PrepareShownMenu(popup);
  ShowMenuKeyTexts(popup, *this);
}

void CPlugPropPage::PrepareShownMenu(CMenu* menu) {
  if (!menu) return;
  CString placeholder;
  UINT id = 0;
  // The first item is remembered because OnPrepareMenu may remove it. If the menu is then empty,
  // the item comes back greyed, so the popup still has something to show.
  if (menu->GetMenuItemCount() > 0 && !menu->GetSubMenu(0)) {
    id = menu->GetMenuItemID(0);
    menu->GetMenuString(0, placeholder, MF_BYPOSITION);
  }
  OnPrepareMenu(menu);
  if (menu->GetMenuItemCount() == 0 && !placeholder.IsEmpty()) menu->AppendMenu(MF_STRING | MF_GRAYED, id, placeholder);
}

void CPlugPropPage::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis) {
  if (mis && mis->CtlType == ODT_MENU && m_popupMenu.GetSafeHmenu()) m_popupMenu.MeasureItem(mis);
  else CTbBarFrm::OnMeasureItem(id, mis);
}

void CPlugPropPage::OnDrawItem(int id, LPDRAWITEMSTRUCT dis) {
  if (dis && dis->CtlType == ODT_MENU && m_popupMenu.GetSafeHmenu()) m_popupMenu.DrawItem(dis);
  else CTbBarFrm::OnDrawItem(id, dis);
}

CMenu* CPlugPropPage::LoadContextMenu(UINT menuId, UINT toolbarId) {
  m_popupMenu.DestroyMenu();
  if (!m_popupMenu.LoadMenu(menuId)) return nullptr;
  m_popupMenu.LoadToolBarImages(this, toolbarId);
  // The submenu belongs to m_popupMenu and is valid only until the next load destroys it.
  return m_popupMenu.GetSubMenu(0);
}

BOOL CPlugPropPage::ShowContextMenu(UINT menuId, UINT toolbarId, CWnd* pane, CPoint point) {
  CMenu* popup = LoadContextMenu(menuId, toolbarId);
  if (!popup || !pane) return FALSE;
  CPoint inside = point;
  pane->ScreenToClient(&inside);
  // A point left of or above the pane moves to its edge. The keyboard's menu key gives screen
  // point (-1, -1): with the pane at (200, 100) that is (-201, -101) inside, clamped to (0, 0), so
  // the menu opens at (200, 100).
  if (inside.x < 0 || inside.y < 0) {
    inside.x = std::max<LONG>(0, inside.x);
    inside.y = std::max<LONG>(0, inside.y);
    point = inside;
    pane->ClientToScreen(&point);
  }
  // TrackPopupMenu returns only when the menu has closed, so the flag covers its whole life,
  // submenus included.
  m_trackingPopup = TRUE;
  popup->TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, this);
  m_trackingPopup = FALSE;
  return TRUE;
}

// ---- the block list

int CPlugPropPage::FindBlockItem(POSITION track, POSITION block) const {
  if (!m_blockCombo.GetSafeHwnd()) return -1;
  const int count = m_blockCombo.GetCount();
  for (int i = 0; i < count; ++i) {
    const auto* pair = reinterpret_cast<const CBlockListEntry*>(m_blockCombo.GetItemDataPtr(i));
    // The combo box reports an error as the pointer value -1, so both that and null are ruled out
    // before the pair is read.
    if (pair && pair != reinterpret_cast<const CBlockListEntry*>(-1) && pair->track == track && pair->block == block)
      return i;
  }
  return -1;
}

void CPlugPropPage::ReplaceBlockItem(LPCTSTR text, POSITION track, POSITION block) {
  if (!m_blockCombo.GetSafeHwnd()) return;
  // Read before the entry is deleted, since deleting the selected entry clears the selection.
  int selection = m_blockCombo.GetCurSel();
  const int at = FindBlockItem(track, block);
  if (at >= 0) {
    auto* pair = static_cast<CBlockListEntry*>(m_blockCombo.GetItemDataPtr(at));
    // Deleting the string does not free the pair, which moves to the new entry at the same index,
    // so the saved selection still fits.
    m_blockCombo.DeleteString(static_cast<UINT>(at));
    const int inserted = m_blockCombo.InsertString(at, text);
    if (inserted < 0 || m_blockCombo.SetItemDataPtr(inserted, pair) == CB_ERR) {
      if (inserted >= 0) m_blockCombo.DeleteString(static_cast<UINT>(inserted));
      // No entry refers to the pair any more, so it is freed here and the selection is cleared.
      delete pair;
      selection = -1;
    }
    m_blockCombo.SetCurSel(selection);
    return;
  }
  const int added = m_blockCombo.AddString(text);
  if (added < 0) return;
  auto* pair = new (std::nothrow) CBlockListEntry{track, block};
  if (!pair || m_blockCombo.SetItemDataPtr(added, pair) == CB_ERR) {
    // An entry without its pair is taken out again, so FindBlockItem can find every entry that
    // stays.
    m_blockCombo.DeleteString(static_cast<UINT>(added));
    delete pair;
  }
}

void CPlugPropPage::UpdateBlockItem(LPCTSTR text, POSITION track, POSITION block, POSITION newTrack,
                                    POSITION newBlock) {
  const int at = FindBlockItem(track, block);
  if (at < 0) return;
  int selection = m_blockCombo.GetCurSel();
  auto* pair = static_cast<CBlockListEntry*>(m_blockCombo.GetItemDataPtr(at));
  int entry = at;
  // With a null text the entry stays in place and only its pair changes.
  if (text) {
    m_blockCombo.DeleteString(static_cast<UINT>(at));
    entry = m_blockCombo.InsertString(at, text);
    if (entry < 0) {
      delete pair;
      m_blockCombo.SetCurSel(-1);
      return;
    }
  }
  pair->track = newTrack;
  pair->block = newBlock;
  // An entry that was inserted again starts without item data, so the pair has to be attached
  // anew.
  if (m_blockCombo.SetItemDataPtr(entry, pair) == CB_ERR) {
    m_blockCombo.DeleteString(static_cast<UINT>(entry));
    delete pair;
    selection = -1;
  }
  m_blockCombo.SetCurSel(selection);
}

void CPlugPropPage::RemoveBlockItem(POSITION track, POSITION block) {
  const int at = FindBlockItem(track, block);
  if (at < 0) return;
  // The entry holds the only pointer to the pair, so the pair is freed first.
  delete static_cast<CBlockListEntry*>(m_blockCombo.GetItemDataPtr(at));
  m_blockCombo.DeleteString(static_cast<UINT>(at));
  m_blockCombo.Invalidate();
}

void CPlugPropPage::SelectBlockItem(POSITION track, POSITION block) {
  if (!m_blockCombo.GetSafeHwnd()) return;
  const int count = m_blockCombo.GetCount();
  for (int i = 0; i < count; ++i) {
    const auto* pair = static_cast<const CBlockListEntry*>(m_blockCombo.GetItemDataPtr(i));
    if (!pair || pair->track != track || pair->block != block) continue;
    m_blockCombo.SetCurSel(i);
    // The combo box sends no notification for a selection set by the program, so the handler is
    // called directly.
    OnBlockSelChange();
  }
}

void CPlugPropPage::SetBlockSel(int index) {
  if (!m_blockCombo.GetSafeHwnd()) return;
  // An index outside the list clears the selection, and the hook then gets two null handles.
  m_blockCombo.SetCurSel(index >= 0 && index < m_blockCombo.GetCount() ? index : -1);
  OnBlockSelChange();
}

void CPlugPropPage::ResetBlockCombo() {
  if (!m_blockCombo.GetSafeHwnd()) return;
  const int count = m_blockCombo.GetCount();
  // ResetContent would drop the only pointers to the pairs, so they are freed before it.
  for (int i = 0; i < count; ++i) delete static_cast<CBlockListEntry*>(m_blockCombo.GetItemDataPtr(i));
  m_blockCombo.ResetContent();
}

int CPlugPropPage::OnBlockSelChange() {
  const int sel = m_blockCombo.GetSafeHwnd() ? m_blockCombo.GetCurSel() : -1;
  const auto* pair = sel >= 0 ? static_cast<const CBlockListEntry*>(m_blockCombo.GetItemDataPtr(sel)) : nullptr;
  return pair ? OnBlockSelected(pair->track, pair->block) : OnBlockSelected(nullptr, nullptr);
}

// ---- MIDI plug-ins

namespace {
// Copies a text, terminator included, into task memory, because the receiver of the page info
// frees its strings with CoTaskMemFree. Null when the allocation fails.
WCHAR* PageTaskText(const CString& text) {
  const std::u16string wide = text.ToWide();
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (out) std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
  return out;
}

// Records the state that update handlers choose without touching a menu or button.
class CommandStateProbe : public CCmdUI {
 public:
  void Enable(BOOL on) override {
    enabled = on;
    // Tells DoUpdate that a handler has decided; otherwise it would set the state by whether the
    // command has a handler.
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
  BOOL enabled = TRUE;
  int checked = 0;
};
}  // namespace

HRESULT CPlugPropPage::FillEditorPageInfo(PROPPAGEINFO* info, LPCTSTR section, const CString& title) {
  if (!info) return E_POINTER;
  info->cb = 28;
  info->pszTitle = PageTaskText(title);
  WCHAR* songTitle = nullptr;
  WCHAR* songPath = nullptr;
  CString docText;
  if (CPlugSysDoc* doc = GetDocument(); doc && doc->GetSongData2(&songTitle, &songPath) && songTitle) docText = CString(songTitle);
  // Both strings are the caller's to free, even though the path is not used; null is accepted.
  CoTaskMemFree(songTitle);
  CoTaskMemFree(songPath);
  info->pszDocString = PageTaskText(docText);
  info->pszHelpFile = PageTaskText(CString());
  info->dwHelpContext = 3;
  // An open page reports its present size; otherwise the size stored in the profile section
  // counts, with 500 by 400 as the default.
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = {r.Width(), r.Height()};
  } else {
    CWinApp* app = AfxGetApp();
    info->size = {app ? static_cast<LONG>(app->GetProfileInt(section, "Window Width", 500)) : 500,
                  app ? static_cast<LONG>(app->GetProfileInt(section, "Window Height", 400)) : 400};
  }
  return S_OK;
}

void CPlugPropPage::QueryCommandState(UINT command, int* enabled, int* checked) {
  CommandStateProbe state;
  state.m_nID = command;
  state.DoUpdate(this, TRUE);
  if (enabled) *enabled = state.enabled;
  if (checked) *checked = state.checked;
}

namespace {
void CollectMenu(CPlugPropPage* page, CMenu* menu, std::vector<UINT>* out) {
  // Each level is prepared before it is read, so entries built at run time are collected too.
  // Separators (id 0) and items without an id are skipped.
  page->OnPrepareMenu(menu);
  for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
    if (CMenu* inner = menu->GetSubMenu(i)) CollectMenu(page, inner, out);
    else if (const UINT id = menu->GetMenuItemID(i); id != 0 && id != static_cast<UINT>(-1)) out->push_back(id);
  }
}
}  // namespace

int CPlugPropPage::MenuCommands(UINT menuId, std::vector<UINT>* out) {
  CMenu menu;
  if (!out || !menu.LoadMenu(menuId)) return -1;
  CollectMenu(this, &menu, out);
  menu.DestroyMenu();
  // Ids are appended, so the result also counts those already in the vector.
  return static_cast<int>(out->size());
}

BOOL CPlugPropPage::RebuildPluginList() {
  // Deleting the old list disconnects its running instances, so pointers to them end here.
  delete m_pPlugins;
  m_pPlugins = new (std::nothrow) CMidiPluginList(GetDocument());
  if (!m_pPlugins) return FALSE;
  // The order of the two roots fixes the entries' indexes, and with them the menu command ids.
  m_pPlugins->AddFromRegistry(zep::com::kMidiPluginsKey);
  m_pPlugins->AddFromRegistry(zep::com::kPluginsKey);
  return TRUE;
}

void CPlugPropPage::AppendPluginMenu(CMenu* menu, DWORD typeMask, UINT firstId, UINT lastId) {
  if (!m_pPlugins || !menu) return;
  for (POSITION p = m_pPlugins->m_catalogue.GetHeadPosition(); p;) {
    const CMidiPluginInfo* e = m_pPlugins->m_catalogue.GetNext(p);
    // The id follows the index and not the place in the menu: with firstId 100, index 3 gets 103
    // even if entries before it are left out. Subtracting firstId gives the index OnPluginCommand
    // looks for.
    const UINT id = firstId + static_cast<UINT>(e->m_index);
    if ((e->m_type & kPluginEnabled) && (e->m_type & kPluginForMenus) && (e->m_type & typeMask) && id <= lastId)
      menu->AppendMenu(MF_STRING, id, e->m_displayName);
  }
}

void CPlugPropPage::OnPluginCommand(int index) {
  if (!m_pPlugins) return;
  for (POSITION p = m_pPlugins->m_catalogue.GetHeadPosition(); p;) {
    const CMidiPluginInfo* e = m_pPlugins->m_catalogue.GetNext(p);
    if (e->m_index != index) continue;
    CSelectionPageEntry job(GetDocument(), e->m_clsidText);
    // The tabs are set before OpenPage, and an index found in no entry opens nothing.
    job.m_tabIds = m_jobTabs;
    job.OpenPage();
    return;
  }
}
