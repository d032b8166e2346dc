/*
 * Runs the piano page from attachment to teardown: it takes a document, builds a window of bars
 * over a two-row splitter, and passes commands on to the view, the note pane and the control
 * section. OnSetObjects must have supplied a document before CreatePage, which fails without one.
 * Link, middle C, cursor and scroll settings are held as flags on the page, and the handlers that
 * change them also tell the panes, so a new handler has to do both. LoadSettings and SaveSettings
 * carry this state through the profile. OnDeactivate saves the parameters and then destroys the
 * window, holding the document lock throughout.
 */
#include "plugins/piano/PianoPropPage.h"

#include <algorithm>

#include "framework/doc/PlugApp.h"
#include "framework/ui/KeyAssignDlg.h"
#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Register.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/ShellFolder.h"
#include "plugins/piano/PianoIds.h"

using namespace zep::piano;

namespace {
// First and last command id of each range, both included, so a single id is written twice.
// BuildKeyCommands offers these for key assignment besides the menu commands, after IsKeyCommand
// has filtered them.
const UINT kKeyRanges[][2] = {{40190, 40193}, {40200, 40213}, {40226, 40232}, {40250, 40262}, {40270, 40290},
                              {40300, 40302}, {40310, 40310}, {32775, 32780}, {40320, 40321}, {40330, 40333},
                              {40340, 40340}, {40350, 40355}, {40371, 40375}, {40380, 40385}, {40401, 40405},
                              {40410, 40415}, {40431, 40435}, {40440, 40442}};

// Copies text into task memory, which the receiver releases with CoTaskMemFree. The terminator is
// copied too, so a five-character title takes six WCHARs and an empty text still gives a valid
// empty string. Null comes back only when the allocation fails.
WCHAR* TaskText(const CString& text) {
  const std::u16string wide = text.ToWide();
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (out) std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
  return out;
}
}  // namespace

// The range entries rely on consecutive ids: an id inserted between two ends is routed to that
// range's handler as well. ID_MEASURE_PLAY is a range of one because OnViewCommand needs the id,
// which a plain ON_COMMAND handler does not receive.
BEGIN_MESSAGE_MAP(CPianoPropPage, CScrlPlugPropPage)
  ON_WM_CREATE()
  ON_WM_ACTIVATE()
  ON_COMMAND_RANGE(ID_PALETTE_WHOLE, ID_PALETTE_15TUPLET, &CPianoPropPage::OnPaletteValue)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PALETTE_WHOLE, ID_PALETTE_15TUPLET, &CPianoPropPage::OnUpdatePaletteValue)
  ON_COMMAND(ID_PALETTE_BAR, &CPianoPropPage::OnPaletteBar)
  ON_UPDATE_COMMAND_UI(ID_PALETTE_BAR, &CPianoPropPage::OnUpdatePaletteBar)
  ON_COMMAND_RANGE(ID_TOOL_ARROW, ID_TOOL_BRUSH, &CPianoPropPage::OnTool)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_ARROW, ID_TOOL_BRUSH, &CPianoPropPage::OnUpdateTool)
  ON_COMMAND_RANGE(ID_ZOOM_H_IN, ID_ZOOM_V_OUT, &CPianoPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_JOIN_PREVIOUS, ID_JOIN_SELECTED, &CPianoPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_CURSOR_UP, ID_RANGE_RIGHT, &CPianoPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_INSERT_NOTE, ID_INSERT_SAME_MOVE, &CPianoPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_FORWARD, ID_LOCATE_CURSOR, &CPianoPropPage::OnViewCommand)
  ON_COMMAND(ID_CURSOR_SHOW, &CPianoPropPage::OnCursor)
  ON_COMMAND(ID_SHORTCUT_KEY, &CPianoPropPage::OnShortcutKey)
  ON_COMMAND(ID_HELP_MANUAL, &CPianoPropPage::OnHelpManual)
  ON_COMMAND(ID_HELP_INDEX, &CPianoPropPage::OnHelpIndex)
  ON_COMMAND(ID_ABOUT, &CPianoPropPage::OnAbout)
  ON_UPDATE_COMMAND_UI(ID_SHORTCUT_KEY, &CPianoPropPage::OnUpdateBox)
  ON_UPDATE_COMMAND_UI(ID_HELP_MANUAL, &CPianoPropPage::OnUpdateBox)
  ON_UPDATE_COMMAND_UI(ID_HELP_INDEX, &CPianoPropPage::OnUpdateBox)
  ON_UPDATE_COMMAND_UI(ID_ABOUT, &CPianoPropPage::OnUpdateBox)
  ON_COMMAND_RANGE(ID_PLUGIN_FIRST, ID_PLUGIN_LAST, &CPianoPropPage::OnPlugin)
  ON_COMMAND_RANGE(ID_SELECT_SAME_TYPE, ID_SELECT_SAME_LOCATION, &CPianoPropPage::OnSelectCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SELECT_SAME_TYPE, ID_SELECT_SAME_LOCATION, &CPianoPropPage::OnUpdateAlways)
  ON_COMMAND(ID_BLOCK_PROPERTIES, &CPianoPropPage::OnBlockProperties)
  ON_UPDATE_COMMAND_UI(ID_BLOCK_PROPERTIES, &CPianoPropPage::OnUpdateBlockProperties)
  ON_COMMAND(ID_REPEAT, &CPianoPropPage::OnRepeat)
  ON_UPDATE_COMMAND_UI(ID_REPEAT, &CPianoPropPage::OnUpdateRepeat)
  ON_COMMAND_RANGE(ID_MEASURE_PLAY, ID_MEASURE_PLAY, &CPianoPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_MARKER_PREVIOUS, ID_MARKER_NEXT, &CPianoPropPage::OnViewCommand)
  ON_UPDATE_COMMAND_UI(ID_CURSOR_SHOW, &CPianoPropPage::OnUpdateCursor)
  ON_COMMAND(ID_LINK, &CPianoPropPage::OnLink)
  ON_UPDATE_COMMAND_UI(ID_LINK, &CPianoPropPage::OnUpdateLink)
  ON_COMMAND(ID_MIDDLE_C, &CPianoPropPage::OnMiddleC)
  ON_UPDATE_COMMAND_UI(ID_MIDDLE_C, &CPianoPropPage::OnUpdateMiddleC)
  ON_COMMAND_RANGE(ID_SCROLL_OFF, ID_PLAY_SCROLL_OFF, &CPianoPropPage::OnScrollMode)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SCROLL_OFF, ID_PLAY_SCROLL_OFF, &CPianoPropPage::OnUpdateScrollMode)
  ON_COMMAND(ID_SCROLL_SWITCH, &CPianoPropPage::OnScrollSwitch)
  ON_COMMAND_RANGE(ID_GRID_WIDER, ID_TUPLET_NARROWER, &CPianoPropPage::OnGridStep)
  ON_COMMAND(ID_NEXT_BLOCK, &CPianoPropPage::OnNextBlock)
  ON_COMMAND(ID_SELECT_NOTES, &CPianoPropPage::OnSelectNotes)
  ON_COMMAND(ID_SELECT_BLOCKS, &CPianoPropPage::OnSelectBlocks)
  ON_UPDATE_COMMAND_UI(IDC_BLOCK_LIST, &CPianoPropPage::OnUpdateBox)
  ON_UPDATE_COMMAND_UI(IDC_INPUT_CHANNEL, &CPianoPropPage::OnUpdateBox)
  ON_UPDATE_COMMAND_UI(ID_SELECT_NOTES, &CPianoPropPage::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_SELECT_BLOCKS, &CPianoPropPage::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_PEN_LINE, ID_PEN_RANDOM, &CPianoPropPage::OnPenShape)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PEN_LINE, ID_PEN_RANDOM, &CPianoPropPage::OnUpdatePenShape)
  ON_COMMAND_RANGE(ID_SELECT_SECTION_FIRST, ID_SELECT_SECTION_LAST, &CPianoPropPage::OnSelectSection)
  ON_COMMAND_RANGE(ID_SECTION_CONTENT_FIRST, ID_SECTION_CONTENT_LAST, &CPianoPropPage::OnSectionContent)
  ON_COMMAND_RANGE(ID_SECTION_MENU_FIRST, ID_SECTION_MENU_LAST, &CPianoPropPage::OnSectionMenu)
  ON_COMMAND(ID_NOTE_PROPERTIES, &CPianoPropPage::OnNoteProperties)
  ON_UPDATE_COMMAND_UI(ID_NOTE_PROPERTIES, &CPianoPropPage::OnUpdateNoteProperties)
END_MESSAGE_MAP()

CPianoPropPage::CPianoPropPage() { Pages().insert(this); }

UINT CPianoPropPage::GetTitleString() const { return IDS_PIANO_NAME; }
LPCTSTR CPianoPropPage::GetSettingsSection() const { return kSettingsSection; }

CPianoPropPage::~CPianoPropPage() {
  // Leaves the set first, so a walk over Pages() cannot meet a page that has already let go of its
  // document.
  Pages().erase(this);
  SetDocument(nullptr);
}

// The set of live pages: the constructor adds a page and the destructor removes it. It holds plain
// pointers and owns none of them. Being a local static, it is built on first use, before the first
// page is inserted.
std::set<CPianoPropPage*>& CPianoPropPage::Pages() {
  static std::set<CPianoPropPage*> pages;
  return pages;
}

// Null while there is no view, for instance before the window is created, so callers test the
// result.
CNoteRollWnd* CPianoPropPage::Notes() const {
  CPianoView* view = PianoView();
  return view ? view->Notes() : nullptr;
}

// Keeps one reference on the current document. The new one is referenced before the old one is
// released: setting the same document again goes from one reference to two and back, where the
// other order could destroy it halfway. Null detaches.
void CPianoPropPage::SetDocument(CPianoDocBase* doc) {
  if (doc) doc->GetIdentity()->AddRef();
  if (m_doc) m_doc->GetIdentity()->Release();
  m_doc = doc;
}

HRESULT CPianoPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  // A count of zero with no array is the host's way to detach the page. Any other call must bring
  // exactly one object.
  if (count == 0 && !objects) {
    SetDocument(nullptr);
    return S_OK;
  }
  if (count != 1 || !objects || !objects[0]) return E_UNEXPECTED;
  IPianoDocPointer* pointer = nullptr;
  if (FAILED(objects[0]->QueryInterface(GetDocumentIid(), reinterpret_cast<void**>(&pointer))) || !pointer)
    return E_NOINTERFACE;
  CPianoDocBase* doc = nullptr;
  const HRESULT hr = pointer->GetDocument(&doc);
  pointer->Release();
  if (FAILED(hr) || !doc) return E_FAIL;
  // Reached only with a document in hand, so a failed call leaves the previous one attached. The
  // plug-in list is rebuilt after the switch and therefore sees the new document.
  SetDocument(doc);
  RebuildPluginList();
  return S_OK;
}

HRESULT CPianoPropPage::OnGetPageInfo(PROPPAGEINFO* info) {
  info->cb = 28;
  CString title;
  if (GetTitleString()) title.LoadString(GetTitleString());
  // The title and document strings are allocated here and passed to the caller, who frees them.
  // The song's title and path are released below on every path, which is harmless when they are
  // still null.
  info->pszTitle = TaskText(title);
  WCHAR* songTitle = nullptr;
  WCHAR* songPath = nullptr;
  CString docText;
  if (m_doc && m_doc->GetSongData2(&songTitle, &songPath) && songTitle) docText = CString(songTitle);
  CoTaskMemFree(songTitle);
  CoTaskMemFree(songPath);
  info->pszDocString = TaskText(docText);
  info->pszHelpFile = nullptr;
  info->dwHelpContext = 3;
  // A live window reports its real size. Before creation the size comes from the profile values
  // that OnDeactivate wrote, or 500 by 400 when there are none.
  if (GetSafeHwnd()) {
    CRect r;
    GetWindowRect(&r);
    info->size = {r.Width(), r.Height()};
  } else {
    CWinApp* app = AfxGetApp();
    info->size = {app ? static_cast<LONG>(app->GetProfileInt(GetSettingsSection(), "Window Width", 500)) : 500,
                  app ? static_cast<LONG>(app->GetProfileInt(GetSettingsSection(), "Window Height", 400)) : 400};
  }
  return S_OK;
}

UINT CPianoPropPage::GetEditMenuId() { return IDR_PIANO_MENU; }

CString CPianoPropPage::KeyFilePath() const {
  CString folder;
  if (!MakeSettingsFolder(folder, CSIDL_LOCAL_APPDATA, GetSettingsFolder())) {
    // Without a settings folder, the key file is looked for beside the module. Only this fallback
    // gets a slash added; the settings folder is joined to the file name as it comes. With no
    // current app the result is the bare file name.
    folder = CPlugApp::Current() ? CPlugApp::Current()->m_moduleFolder : CString();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '/') folder += "/";
  }
  return folder + GetKeyFileName();
}

// Collects the commands that can have a key: first those of a temporary copy of the menu, then the
// ids of kKeyRanges. With defaults set, the accelerator resource is applied last, when the
// commands are already in the list.
void CPianoPropPage::BuildKeyCommands(BOOL defaults, CKeyCommandGroupList* target) {
  CMenu menu;
  if (menu.LoadMenu(IDR_PIANO_MENU)) {
    // The menus as they show: the Job submenu lists the plug-ins.
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
      if (CMenu* popup = menu.GetSubMenu(i))
        for (int j = 0; j < popup->GetMenuItemCount(); ++j)
          if (CMenu* inner = popup->GetSubMenu(j)) OnPrepareMenu(inner);
    AddMenuCommands(&menu, target);
    menu.DestroyMenu();
  }
  for (const auto& range : kKeyRanges)
    for (UINT id = range[0]; id <= range[1]; ++id)
      if (IsKeyCommand(id)) AddCommand(id, target);
  if (defaults) ApplyAcceleratorResource(IDR_PIANO_KEYS, target);
}

BOOL CPianoPropPage::CreatePage(HWND parent, const RECT* rect) {
  if (!m_doc) return FALSE;
  // The document stays locked until the Unlock at the end. There is no return in between, and one
  // added there would leave it locked.
  m_doc->Lock();
  if (RestoresParams()) m_doc->LoadParams();
  CCreateContext context;
  context.m_pNewViewClass = GetViewClass();
  context.m_pCurrentDoc = m_doc;
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, 640, 480);
  CString title;
  if (GetTitleString()) title.LoadString(GetTitleString());
  BOOL made = Create(nullptr, title, WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0, &context);
  if (made) {
    // A missing or damaged key file leaves the default keys.
    if (LoadKeyTableFile(*this, KeyFilePath())) {
      // The keys have just come from the file, so the commands are added without the defaults,
      // which would otherwise be laid over the user's own assignments. The accelerator table is
      // built after that.
      BuildKeyCommands(FALSE);
      BuildAcceleratorTable();
    } else {
      BuildKeyCommands(TRUE);
    }
    InitialUpdateFrame(m_doc, TRUE);
    RecalcLayout();
    // The first layout gives the splitter its size, then the stored row height is applied, and the
    // second layout settles the frame around it.
    ApplyUpperHeight();
    RecalcLayout();
  }
  m_doc->Unlock();
  return made;
}

// The size is read while the window still exists, and the parameters are saved before it is
// destroyed. Without a window both the size and the destruction are skipped, but an attached
// document still saves its parameters.
BOOL CPianoPropPage::OnDeactivate() {
  if (GetSafeHwnd())
    if (CWinApp* app = AfxGetApp()) {
      CRect r;
      GetWindowRect(&r);
      app->WriteProfileInt(GetSettingsSection(), "Window Width", r.Width());
      app->WriteProfileInt(GetSettingsSection(), "Window Height", r.Height());
    }
  if (m_doc) {
    m_doc->Lock();
    if (RestoresParams()) m_doc->SaveParams();
  }
  if (GetSafeHwnd()) DestroyWindow();
  if (m_doc) m_doc->Unlock();
  return TRUE;
}

int CPianoPropPage::OnCreate(LPCREATESTRUCT cs) {
  if (CScrlPlugPropPage::OnCreate(cs) == -1) return -1;
  // Made before the bars because the channel combo and the block list both use this font.
  CreateLocalizedFont(&m_barFont, 8, this, 400, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  EnableDocking(CBRS_ALIGN_ANY);
  // The order matters: the rebar must exist before the menu bar can be added to it. As elsewhere
  // in this method, a failed step returns -1, which makes window creation fail.
  if (!m_reBar.Create(this) || !m_menuBar.Create(this, IDD_PIANO_MENUBAR, IDR_PIANO_MENU) ||
      !m_reBar.AddBar(&m_menuBar, nullptr, nullptr, RBBS_FIXEDSIZE))
    return -1;
  if (!m_gridBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0),
                          GetToolBarResource()) ||
      !m_gridBar.LoadToolBar(GetToolBarResource()))
    return -1;
  if (!m_gridBar.CreateCombos(IDC_GRID_LENGTH, IDC_GRID_TUPLET)) return -1;
  m_gridBar.m_length.LoadImages(IDR_GRID_LENGTH);
  m_gridBar.m_tuplet.LoadImages(IDR_GRID_TUPLET);
  if (!m_gridBar.CreateChannelCombo(IDC_INPUT_CHANNEL, &m_barFont)) return -1;
  m_pMainToolBar = &m_gridBar;
  CRect last;
  // The block list is placed from the last button's rectangle, so the toolbar has to be complete
  // by now. If that button ends at 300, the box runs from 304 to 464. The height of 400 includes
  // the dropped list.
  m_gridBar.GetItemRect(m_gridBar.GetCount() - 1, &last);
  if (!m_blockCombo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                           CRect(last.right + 4, last.top, last.right + 164, last.top + 400), &m_gridBar, IDC_BLOCK_LIST))
    return -1;
  m_blockCombo.SetFont(&m_barFont);
  // Pane 0 stretches; panes 1 and 2 (position, pitch) are 100 pixels wide.
  static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
  if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 3)) return -1;
  // The separators carry no ids of their own, so panes 1 and 2 are given their index as id.
  for (int i = 1; i < 3; ++i) m_statusBar.SetPaneInfo(i, static_cast<UINT>(i), SBPS_NORMAL, 100);
  // The window needs its palette.
  if (!m_paletteBar.Create(this, IDW_PALETTE_BAR)) return -1;
  // The palette docks only at the top or bottom, though the frame accepts bars on all sides. This
  // has to be set before DockControlBar.
  m_paletteBar.EnableDockingEx(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  DockControlBar(&m_paletteBar);
  if (!m_intervalBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_SIZE_FIXED | CBRS_TOOLTIPS,
                              CRect(0, 0, 0, 0), IDR_INTERVAL_BAR) ||
      !m_intervalBar.LoadToolBar(IDR_INTERVAL_BAR) || !m_intervalBar.CreateControls(IDC_INTERVAL_EDIT, IDC_INTERVAL_SPIN))
    return -1;
  m_pIntervalBar = &m_intervalBar;
  // Comes after the steps that can fail, so a window whose creation is refused is not registered.
  // DestroyWindow takes the registration back.
  RegisterHookedFrame(this);
  return 0;
}

// Builds the splitter either through the base class or here, with the page's view above an empty
// pane. Both ways leave m_pSplitter set for the callback and the zoom buttons added at the end.
BOOL CPianoPropPage::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* context) {
  // The control sections where one is registered; without any the lower row stays empty.
  CStringArray sections;
  if (EnumRegSubKeys(zep::com::kControlSectionKey, sections) && sections.GetSize() > 0) {
    if (!CScrlPlugPropPage::OnCreateClient(lpcs, context)) return FALSE;
  } else {
    m_pSplitter = new CZoomSplitWnd;
    CRuntimeClass* upper = context ? context->m_pNewViewClass : nullptr;
    // The conditions run left to right: the splitter must exist before its two views, and a
    // context without a view class fails the whole creation.
    if (!upper ||
        !m_pSplitter->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL, AFX_IDW_PANE_FIRST) ||
        !m_pSplitter->CreateView(0, 0, upper, CSize(0, 100), context) ||
        !m_pSplitter->CreateView(1, 0, RUNTIME_CLASS(CEmptySectionView), CSize(0, 0), context))
      return FALSE;
  }
  if (CCtrlChngView* section = GetSectionView()) {
    section->SetSectionParam(0, 1);
    section->SetSectionParam(1, 2);
  }
  m_pSplitter->m_callback = &CPianoPropPage::OnZoomButton;
  // Two buttons for time and two for rows. The first one that cannot be made stops the chain, and
  // the FALSE it yields makes the client creation fail.
  return m_pSplitter->AddZoomButton(0, 0, 0, IDC_ZOOM_H_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT_OFF) &&
         m_pSplitter->AddZoomButton(0, 0, 0, IDC_ZOOM_H_IN, IDB_ZOOM_IN, IDB_ZOOM_IN, IDB_ZOOM_IN_OFF) &&
         m_pSplitter->AddZoomButton(0, 0, 1, IDC_ZOOM_V_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT_OFF) &&
         m_pSplitter->AddZoomButton(0, 0, 1, IDC_ZOOM_V_IN, IDB_ZOOM_IN, IDB_ZOOM_IN, IDB_ZOOM_IN_OFF);
}

// Called by the splitter with its parent window. The cast rejects a parent that is not a piano
// page, and 0 tells that the button was not handled. Mind the flags: TRUE goes with the out button
// for time but with the in button for rows.
int CPianoPropPage::OnZoomButton(CWnd* parent, UINT id) {
  auto* page = dynamic_cast<CPianoPropPage*>(parent);
  CPianoView* view = page ? page->PianoView() : nullptr;
  if (!view) return 0;
  switch (id) {
    case IDC_ZOOM_H_OUT: view->ZoomTime(TRUE); break;
    case IDC_ZOOM_H_IN: view->ZoomTime(FALSE); break;
    case IDC_ZOOM_V_IN: view->ZoomRows(TRUE); break;
    case IDC_ZOOM_V_OUT: view->ZoomRows(FALSE); break;
    default: return 0;
  }
  return 1;
}

BOOL CPianoPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A non-zero lParam marks a message from a control, not a menu or key. A new grid choice goes to
  // the view and to the control section together, so both keep the same grid.
  if (lParam && code == CBN_SELCHANGE && (id == IDC_GRID_LENGTH || id == IDC_GRID_TUPLET)) {
    const WORD grid = m_gridBar.GetGrid();
    if (CScrlPlugView* view = GetMainView()) view->SetPaneGrid(grid);
    if (CCtrlChngView* section = GetSectionView()) section->SendGridSetting(grid);
    return TRUE;
  }
  // A typed interval reaches the section with the pen it goes with.
  if (lParam && (code == EN_KILLFOCUS || code == EN_UPDATE) && id == IDC_INTERVAL_EDIT) {
    SetSectionMode(m_sectionMode);
    return TRUE;
  }
  // The base class runs the command first, so its handler can still use the time band that is
  // cleared afterwards.
  const BOOL handled = CScrlPlugPropPage::OnCommand(wParam, lParam);
  // A command ends the time band of the panes, but for the selection moves that extend it.
  if (id < ID_RANGE_UP || id > ID_RANGE_RIGHT)
    if (CScrlPlugView* view = GetMainView()) view->ClearPaneRanges();
  return handled;
}

// ---------------------------------------------------------------- settings

void CPianoPropPage::LoadSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // The profile value is the reverse of the flag: 0 means play scroll is on, and the default of 1
  // leaves it off. SaveSettings writes it the same way round.
  const UINT scroll = app->GetProfileInt(section, "Scroll Mode", 1);
  m_playScroll = scroll == 0;
  if (CScrlPlugView* view = GetMainView()) view->SetPlayScroll(m_playScroll);
  UINT grid = app->GetProfileInt(section, "Grid", 2);
  if ((grid & 0xFFFF) > 104) grid = 2 | (grid & 0x8000);
  m_gridBar.SetGrid(static_cast<WORD>(grid));
  if (CScrlPlugView* view = GetMainView()) view->SetPaneGrid(static_cast<WORD>(grid));
  if (CCtrlChngView* sections = GetSectionView()) sections->SendGridSetting(static_cast<WORD>(grid));
  // Stored the other way round: the view's first update toggles it back once.
  m_cursorShown = app->GetProfileInt(section, "Cursor", 1) == 0;
  // Loaded before SetSectionMode below, which is also the call that passes a typed interval on to
  // the section.
  if (m_intervalBar.GetSafeHwnd()) m_intervalBar.SetInterval(static_cast<int>(app->GetProfileInt(section, "CS Interval", 240)));
  // Set once the window has its size (CreatePage): a row taller than the window's first
  // layout would take the whole splitter.
  m_upperHeight = static_cast<int>(app->GetProfileInt(section, "PlugView Height", 160));
  m_link = app->GetProfileInt(section, "Link", 0) != 0;
  // Limits the stored pen to 0 to 4. The comparison is unsigned, so a stored -1 counts as a huge
  // number and ends as 4.
  SetSectionMode(static_cast<BYTE>(std::min<UINT>(app->GetProfileInt(section, "CS Tool", 0), 4)));
  LoadPaletteSettings(section);
  LoadSectionContents(section);
  m_middleCIsC3 = app->GetProfileInt(section, "Middle C as C3", 1) != 0;
  // The pane has its own copies of these two flags and would keep its old values without this.
  if (CNoteRollWnd* notes = Notes()) {
    notes->m_link = m_link;
    notes->m_middleCIsC3 = m_middleCIsC3;
  }
}

void CPianoPropPage::SaveSettings(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileInt(section, "Scroll Mode", m_playScroll ? 0 : 1);
  // Written as it is, while LoadSettings reads it inverted on purpose; turning round only one of
  // the two would flip the cursor at each start.
  app->WriteProfileInt(section, "Cursor", m_cursorShown ? 1 : 0);
  if (m_intervalBar.GetSafeHwnd()) app->WriteProfileInt(section, "CS Interval", m_intervalBar.GetInterval());
  CRect upper(0, 0, 0, 0);
  if (CScrlPlugView* view = GetMainView()) view->GetClientRect(&upper);
  app->WriteProfileInt(section, "PlugView Height", upper.Height());
  if (m_gridBar.GetSafeHwnd()) app->WriteProfileInt(section, "Grid", m_gridBar.m_grid & 0xFFFF);
  app->WriteProfileInt(section, "Link", m_link);
  app->WriteProfileInt(section, "CS Tool", m_sectionMode);
  SavePaletteSettings(section);
  SaveSectionContents(section);
  app->WriteProfileInt(section, "Middle C as C3", m_middleCIsC3);
}

void CPianoPropPage::ApplyUpperHeight() {
  if (!m_pSplitter || !m_pSplitter->GetSafeHwnd()) return;
  // Negative heights become 0. SetRowInfo only stores the height, and the splitter's RecalcLayout
  // puts it into effect.
  m_pSplitter->SetRowInfo(0, std::max(0, m_upperHeight), 0);
  m_pSplitter->RecalcLayout();
}

// ---------------------------------------------------------------- commands

void CPianoPropPage::OnTool(UINT id) {
  if (CPianoView* view = PianoView()) view->SelectTool(GetToolIndex(id));
}

void CPianoPropPage::OnUpdateTool(CCmdUI* ui) {
  CNoteRollWnd* notes = Notes();
  ui->SetCheck(notes && notes->IsCurrentTool(GetToolIndex(ui->m_nID)));
}

void CPianoPropPage::OnViewCommand(UINT id) {
  if (CPianoView* view = PianoView()) view->RunCommand(id);
}

void CPianoPropPage::OnLink() {
  m_link = !m_link;
  if (CNoteRollWnd* notes = Notes()) {
    // The flag is set before Reload, so the pane reloads with the new setting.
    notes->m_link = m_link;
    notes->Reload();
  }
}

void CPianoPropPage::OnUpdateLink(CCmdUI* ui) {
  ui->Enable(m_doc != nullptr);
  ui->SetCheck(m_link);
}

// Changes the flag on the page and in the pane, then repaints both the view and the keyboard.
// Unlike OnLink it does not reload the notes.
void CPianoPropPage::OnMiddleC() {
  m_middleCIsC3 = !m_middleCIsC3;
  if (CNoteRollWnd* notes = Notes()) notes->m_middleCIsC3 = m_middleCIsC3;
  if (CPianoView* view = PianoView()) {
    view->Invalidate();
    if (view->Keys()) view->Keys()->Invalidate(FALSE);
  }
}

void CPianoPropPage::OnUpdateMiddleC(CCmdUI* ui) { ui->SetCheck(m_middleCIsC3); }

BOOL CPianoPropPage::DestroyWindow() {
  // Done while the window handle is still valid, before the base class destroys it.
  UnregisterHookedFrame(this);
  return CScrlPlugPropPage::DestroyWindow();
}

void CPianoPropPage::OnCursor() {
  m_cursorShown = !m_cursorShown;
  if (CNoteRollWnd* notes = Notes()) notes->ShowCaret(m_cursorShown);
}

void CPianoPropPage::OnUpdateCursor(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(m_cursorShown);
}

// Turning scrolling off is a toggle, and m_playScroll keeps the mode that was in use meanwhile.
// From play scroll on, the first ID_SCROLL_OFF sets the view's flag and a second returns to play
// scroll on. The nested call passes one of the other ids, so it goes only one level deep.
void CPianoPropPage::OnScrollMode(UINT id) {
  CScrlPlugView* view = GetMainView();
  if (!view) return;
  if (id == ID_SCROLL_OFF) {
    // Left towards the play-scroll mode it was entered from, as that mode's own command goes.
    if (view->GetPaneFlag()) OnScrollMode(m_playScroll ? ID_PLAY_SCROLL_ON : ID_PLAY_SCROLL_OFF);
    else view->SetScrollOff(1);
    return;
  }
  view->SetScrollOff(0);
  m_playScroll = id == ID_PLAY_SCROLL_ON;
  view->SetPlayScroll(m_playScroll);
  if (CCtrlChngView* section = GetSectionView()) section->SendPlayScrollSetting(m_playScroll);
}

void CPianoPropPage::OnUpdateScrollMode(CCmdUI* ui) {
  CScrlPlugView* view = GetMainView();
  const BOOL off = view && view->GetPaneFlag();
  // While scrolling is off, only ID_SCROLL_OFF is checked. Otherwise the check follows
  // m_playScroll: when it is set, ID_PLAY_SCROLL_ON compares true with true and is checked, and
  // ID_PLAY_SCROLL_OFF compares false with true and is not.
  ui->SetCheck(ui->m_nID == ID_SCROLL_OFF ? off : !off && ((ui->m_nID == ID_PLAY_SCROLL_ON) == (m_playScroll != 0)));
}

void CPianoPropPage::OnScrollSwitch() {
  CScrlPlugView* view = GetMainView();
  if (!view) return;
  // Steps through three states in a ring: from off to play scroll on, from there to play scroll
  // off, and then back to off.
  if (view->GetPaneFlag()) OnScrollMode(ID_PLAY_SCROLL_ON);
  else if (m_playScroll) OnScrollMode(ID_PLAY_SCROLL_OFF);
  else OnScrollMode(ID_SCROLL_OFF);
}

void CPianoPropPage::OnGridStep(UINT id) {
  switch (id) {
    case ID_GRID_WIDER: m_gridBar.GridUp(); break;
    case ID_GRID_NARROWER: m_gridBar.GridDown(); break;
    case ID_TUPLET_WIDER: m_gridBar.TupletGridUp(); break;
    case ID_TUPLET_NARROWER: m_gridBar.TupletGridDown(); break;
    default: break;
  }
}

void CPianoPropPage::OnNextBlock() {
  const int count = m_blockCombo.GetCount(), current = m_blockCombo.GetCurSel();
  // Wraps round: with three blocks, index 2 is followed by 0. With no selection current is -1, so
  // the first entry is chosen. A single block that is already selected is left alone.
  if (count > 1 || current < 0) SetBlockSel(current + 1 < count ? current + 1 : 0);
}

void CPianoPropPage::OnSelectNotes() {
  CWaitCursor wait;
  if (CPianoView* view = PianoView()) view->SelectAllNotes();
}

void CPianoPropPage::OnSelectBlocks() {
  if (CScrlPlugView* view = GetMainView()) view->SelectBlocks();
}

// Enabled even without a document. The combo boxes need this entry because MFC disables toolbar
// items whose id has no handler.
void CPianoPropPage::OnUpdateBox(CCmdUI* ui) { ui->Enable(TRUE); }
void CPianoPropPage::OnUpdateAlways(CCmdUI* ui) { ui->Enable(m_doc != nullptr); }

HRESULT CreatePianoPage(IUnknown* outer, REFIID riid, void** ppv) { return CreatePianoObject<CPianoPropPage>(outer, riid, ppv); }

void CPianoPropPage::OnNoteProperties() {
  if (CPianoView* view = PianoView()) view->ShowNoteProperties();
}

void CPianoPropPage::OnUpdateNoteProperties(CCmdUI* ui) {
  CPianoView* view = PianoView();
  if (!view) {
    ui->Enable(FALSE);
    return;
  }
  tagMPEVENT e{};
  POSITION event = nullptr;
  // FindPropertyNote has three answers: positive for a note found, zero for none, and negative
  // when the document could not be read. The record is cleared in all three cases, before the
  // answer is used.
  const int found = view->FindPropertyNote(&e, &event);
  CEventTransform::ClearEventRecord(e);
  // Without a read bracket the state stays as it was.
  if (found >= 0) ui->Enable(found > 0);
}
