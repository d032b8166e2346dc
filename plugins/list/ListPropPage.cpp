/*
 * Runs the list window as both a COM property page and an MFC frame. The host first hands over the
 * document through OnSetObjects; CreatePage then builds the frame and its view on it, during which
 * OnCreate adds the bars and the keys; OnDeactivate stores size and settings and destroys the
 * window. The page keeps the document through the counted m_pointer, while m_doc is a plain
 * pointer that is good only as long as that reference is held. Choosing a block moves the grid to
 * it and decides whether the channel box can be used.
 */
#include "plugins/list/ListPropPage.h"
#include "plugins/list/ListModule.h"

#include <algorithm>

#include "framework/doc/PlugApp.h"
#include "framework/ui/EditorBars.h"
#include "framework/ui/KeyAssignDlg.h"
#include "plugins/list/ListIds.h"
#include "plugins/list/ListVw.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/ShellFolder.h"

namespace {
constexpr LPCTSTR kSettings = "Settings";
constexpr LPCSTR kJapaneseFace = "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e";

// Copies the text as UTF-16 into COM task memory, because whoever receives a PROPPAGEINFO frees
// its strings with CoTaskMemFree. "List" takes (4 + 1) * 2 = 10 bytes with its terminator. Null
// when the allocation fails.
LPOLESTR TaskText(const CString& text) {
  const std::u16string wide = zep::ToUtf16(static_cast<LPCTSTR>(text));
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(wide[0])));
  if (out) {
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = 0;
  }
  return out;
}

// The commands that exist only as keys, in the order the shortcut-key dialog lists them.
const std::pair<UINT, UINT> kKeyOnly[] = {{40000, 40006}, {40020, 40034}, {40040, 40041}, {40050, 40057},
                                          {40060, 40072}, {40100, 40100}, {40075, 40087}, {40200, 40200}};

// The toolbar hands the boxes' commands to its frame.
class ListToolBar : public CToolTipToolBar {};
}  // namespace

BEGIN_MESSAGE_MAP(CListPropPage, CPlugPropPage)
  ON_WM_CREATE()
  ON_COMMAND(list::kCmdShortcutKey, &CListPropPage::OnShortcutKey)
  ON_CBN_SELCHANGE(list::kBlockCombo, &CListPropPage::OnBlockChange)
  ON_COMMAND(list::kCmdNextBlock, &CListPropPage::OnNextBlock)
  ON_COMMAND_RANGE(list::kCmdPluginFirst, list::kCmdPluginLast, &CListPropPage::OnPlugin)
  ON_COMMAND_RANGE(list::kCmdIgnoredFirst, list::kCmdIgnoredLast, &CListPropPage::OnIgnored)
  ON_UPDATE_COMMAND_UI(list::kChannelCombo, &CListPropPage::OnUpdateChannelBox)
  ON_UPDATE_COMMAND_UI(list::kBlockCombo, &CListPropPage::OnUpdateAlways)
END_MESSAGE_MAP()

namespace {
// Plain pointers, not owned: the constructor adds a page and the destructor takes it out, so an
// entry never outlives its page.
std::vector<CListPropPage*> g_pages;
}  // namespace

CListPropPage::CListPropPage() { g_pages.push_back(this); }

const std::vector<CListPropPage*>& CListPropPage::Pages() { return g_pages; }

CListPropPage::~CListPropPage() {
  // The constructor has always added this page, so find cannot return end, which erase would not
  // accept.
  g_pages.erase(std::find(g_pages.begin(), g_pages.end(), this));
  if (m_pointer) m_pointer->Release();
  m_pointer = nullptr;
  m_doc = nullptr;
}

HRESULT CListPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  // A count of zero is the host's way of telling a property page to let go of its objects.
  if (count == 0) {
    if (m_pointer) m_pointer->Release();
    m_pointer = nullptr;
    m_doc = nullptr;
    return S_OK;
  }
  if (count != 1) return E_UNEXPECTED;
  if (!objects) return E_POINTER;
  // The old document is dropped before the new object is tried. If that fails, the page has no
  // document and CreatePage refuses to run.
  if (m_pointer) m_pointer->Release();
  m_pointer = nullptr;
  m_doc = nullptr;
  IListDocPointer* pointer = nullptr;
  if (!objects[0] || FAILED(objects[0]->QueryInterface(IID_IListDocPointer, reinterpret_cast<void**>(&pointer))) ||
      !pointer)
    return E_NOINTERFACE;
  void* doc = nullptr;
  if (FAILED(pointer->GetDocument(&doc)) || !doc) {
    pointer->Release();
    return E_FAIL;
  }
  m_pointer = pointer;
  // A cast from void* adjusts nothing, so GetDocument has to hand out exactly a CListDoc pointer,
  // not one to a base or an inner part.
  m_doc = static_cast<CListDoc*>(doc);
  RebuildPluginList();
  return S_OK;
}

HRESULT CListPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  CString title;
  if (!title.LoadString(list::kStrListName)) title = "List";
  info->pszTitle = TaskText(title);
  WCHAR* songTitle = nullptr;
  WCHAR* path = nullptr;
  if (m_doc && m_doc->GetSongData2(&songTitle, &path) && songTitle)
    info->pszDocString = TaskText(CString(zep::FromUtf16(std::u16string(songTitle)).c_str()));
  // Both strings belong to this function once GetSongData2 has filled them. CoTaskMemFree accepts
  // null, so no test is needed.
  CoTaskMemFree(songTitle);
  CoTaskMemFree(path);
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 3;
  // An open window reports its present size; otherwise the size OnDeactivate last stored is used,
  // or 500 by 400 when there is none.
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = {r.Width(), r.Height()};
  } else {
    CWinApp* app = AfxGetApp();
    info->size = {app ? static_cast<LONG>(app->GetProfileInt(kSettings, "Window Width", 500)) : 500,
                  app ? static_cast<LONG>(app->GetProfileInt(kSettings, "Window Height", 400)) : 400};
  }
  return S_OK;
}

BOOL CListPropPage::CreatePage(HWND parent, const RECT* rect) {
  if (!m_doc) return FALSE;
  m_doc->Lock();
  // Settings are loaded before the window exists, so the view can already use them while it is
  // being created.
  m_doc->LoadParams();
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CListVw);
  context.m_pCurrentDoc = m_doc;
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, 500, 400);
  // WS_VISIBLE is left out, so the window stays hidden until it is shown separately.
  const BOOL made = Create(nullptr, "", WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0x10000, &context);
  if (made) {
    InitialUpdateFrame(m_doc, TRUE);
    RecalcLayout();
    m_doc->m_activeView = ActiveListView();
  }
  m_doc->Unlock();
  return made;
}

BOOL CListPropPage::OnHelp() {
  // What the module's Online Manual command opens, asked of the running module without naming
  // its class, so that the page needs nothing of the module's own source.
  if (CPlugApp* app = CPlugApp::Current()) app->OpenManual("List.html");
  return TRUE;
}

// The order matters: the size can be read only while the window exists, and the document's view
// pointer is cleared before the view is destroyed, so nobody finds a dead view through it. The
// document stays locked until the window is gone.
BOOL CListPropPage::OnDeactivate() {
  if (GetSafeHwnd())
    if (CWinApp* app = AfxGetApp()) {
      CRect r;
      GetWindowRect(&r);
      WriteListSetting(app, kSettings, "Window Width", r.Width());
      WriteListSetting(app, kSettings, "Window Height", r.Height());
    }
  if (m_doc) {
    m_doc->Lock();
    m_doc->SaveParams();
    m_doc->m_activeView = nullptr;
  }
  if (GetSafeHwnd()) DestroyWindow();
  if (m_doc) m_doc->Unlock();
  return TRUE;
}

// Replaces the placeholder with the plug-in commands. A menu already filled no longer starts with
// the placeholder, so a second call leaves it alone.
void CListPropPage::OnPrepareMenu(CMenu* menu) {
  if (!menu || menu->GetMenuItemCount() == 0 || menu->GetMenuItemID(0) != list::kCmdJobPlaceholder) return;
  menu->DeleteMenu(0, MF_BYPOSITION);
  AppendPluginMenu(menu, 0xFFFFFFFF, list::kCmdPluginFirst, list::kCmdPluginLast);
}

CListVw* CListPropPage::ActiveListView() { return dynamic_cast<CListVw*>(GetActiveView()); }

int CListPropPage::ChannelSelection() { return m_toolBar.GetSafeHwnd() ? GetComboCurSel(&m_toolBar) : 0; }

// Returns 0 without a view, else 1, even when the track cannot be read; the channel box is then
// closed.
int CListPropPage::OnBlockSelected(POSITION track, POSITION block) {
  CListVw* view = ActiveListView();
  if (!view) return 0;
  view->m_grid.SetCurrentBlock(track, block);
  CDocAccess read(m_doc);
  _MPTRACKINFO t{};
  if (read.IsOpen() && track && m_doc->GetTrack(track, &t, 0)) {
    EnableChannelBox(t);
    // GetTrack's name string is the caller's to free.
    CoTaskMemFree(t.name);
  } else {
    m_channelBoxOpen = FALSE;
    if (m_toolBar.m_channels.GetSafeHwnd()) m_toolBar.m_channels.EnableWindow(FALSE);
  }
  return 1;
}

void CListPropPage::EnableChannelBox(const _MPTRACKINFO& track) {
  // A track set to channel 3 closes the box; only the value -1, meaning any channel, on a track of
  // type 2 opens it. The result is kept because OnUpdateChannelBox applies it again at each update
  // of the bar.
  m_channelBoxOpen = track.type == 2 && track.channel == static_cast<DWORD>(-1);
  if (m_toolBar.m_channels.GetSafeHwnd()) m_toolBar.m_channels.EnableWindow(m_channelBoxOpen);
}

CString CListPropPage::KeyFilePath() { return CListDoc::SettingsFolder() + "List2.stg"; }

void CListPropPage::BuildKeyCommands(CKeyCommandGroupList* target, BOOL withDefaults) {
  CMenu menu;
  if (!menu.LoadMenu(list::kMenu)) return;
  // The job menu is found by position, as item 12 of the first menu, so adding items above it in
  // the resource means changing this number. It is filled first so that its plug-in commands are
  // collected too.
  if (CMenu* edit = menu.GetSubMenu(0))
    if (CMenu* job = edit->GetSubMenu(12)) OnPrepareMenu(job);
  AddMenuCommands(&menu, target);
  // Both ends count: {40040, 40041} adds two commands.
  for (const auto& [first, last] : kKeyOnly)
    for (UINT id = first; id <= last; ++id) AddCommand(id, target);
  if (withDefaults) ApplyAcceleratorResource(list::kKeys, target);
  menu.DestroyMenu();
}

// Returning -1 makes the creation of the window fail, so a missing bar means no page at all.
int CListPropPage::OnCreate(LPCREATESTRUCT cs) {
  if (CPlugPropPage::OnCreate(cs) == -1) return -1;
  CreateLocalizedFont(&m_font, 8, this, 400, kJapaneseFace, "Arial");
  EnableDocking(CBRS_ALIGN_ANY);
  if (!m_reBar.Create(this) || !m_menuBar.Create(this, list::kMenuBarTemplate, list::kMenu) ||
      !m_reBar.AddBar(&m_menuBar, nullptr, nullptr, RBBS_FIXEDSIZE))
    return -1;
  if (!m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, CRect(0, 0, 0, 0),
                          list::kToolBar) ||
      !m_toolBar.LoadToolBar(list::kToolBar) || !m_toolBar.CreateChannelCombo(list::kChannelCombo, &m_font))
    return -1;
  m_pMainToolBar = &m_toolBar;
  CRect last;
  // The block list sits on the toolbar, 4 pixels right of its last button and 160 wide: a button
  // ending at 300 puts it at 304 to 464. The extra 400 in height is room for the dropped-down
  // list.
  m_toolBar.GetItemRect(m_toolBar.GetCount() - 1, &last);
  if (!m_blockCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                           CRect(last.right + 4, last.top, last.right + 164, last.top + 400), &m_toolBar, list::kBlockCombo))
    return -1;
  m_blockCombo.SetFont(&m_font);
  static const UINT panes[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
  if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(panes, 3)) return -1;
  // The saved keys, else the defaults.
  if (LoadKeyTableFile(*this, KeyFilePath())) {
    // The defaults are left out here, so they are not applied over the keys read from the file.
    BuildKeyCommands(nullptr, FALSE);
    BuildAcceleratorTable();
  } else {
    // A failed load may have left some groups behind, so they are cleared before the defaults are
    // built.
    m_groups.RemoveAll();
    BuildKeyCommands(nullptr, TRUE);
  }
  if (CPlugApp* app = CPlugApp::Current(); app && app->m_pHookOwner) {
    RegisterHookedFrame(this);
    m_hooked = TRUE;
  }
  return 0;
}

// The dialog works on a copy of the keys and gets a second set with the defaults. Cancel therefore
// changes nothing; OK takes over the copy and saves it to the key file.
void CListPropPage::OnShortcutKey() {
  CKeyAssignDlg dialog(this);
  CopyGroupsTo(&dialog.m_workGroups);
  BuildKeyCommands(&dialog.m_workGroups, FALSE);
  BuildKeyCommands(&dialog.m_defaultGroups, TRUE);
  if (dialog.DoModal() != IDOK) return;
  SetGroups(&dialog.m_workGroups);
  SaveKeyTableFile(*this, KeyFilePath());
}

// Goes round: with three blocks, entry 2 is followed by entry 0. With no selection, -1 + 1 also
// gives entry 0. A single block already selected is left as it is.
void CListPropPage::OnNextBlock() {
  const int count = m_blockCombo.GetCount(), current = m_blockCombo.GetCurSel();
  if (count < 2 && current >= 0) return;
  SetBlockSel(current + 1 >= count ? 0 : current + 1);
}

void CListPropPage::OnPlugin(UINT id) {
  CListVw* view = ActiveListView();
  // Without a current block there is nothing for the plug-in to work on, so the command is
  // dropped.
  if (view && view->m_grid.CurrentBlockEntry()) OnPluginCommand(static_cast<int>(id - list::kCmdPluginFirst));
}

HRESULT CreateListPage(IUnknown* outer, REFIID riid, void** ppv) { return CreateThroughIdentity<CListPropPage>(outer, riid, ppv); }
HRESULT CreateListDocument(IUnknown* outer, REFIID riid, void** ppv) { return CreateThroughIdentity<CListDoc>(outer, riid, ppv); }
