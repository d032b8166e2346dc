/*
 * Runs the staff editor's frame window: it takes the document from the host, builds the views,
 * bars and note palette around it, and passes user input on to the staff view, its pane and the
 * control-section view. OnSetObjects must supply a document before CreatePage can build the
 * window, and OnDeactivate saves the settings and takes the window down again. Menu and toolbar
 * commands arrive through the message map, while notifications from the combos and the interval
 * edit arrive in OnCommand. In the other direction, the pane and the view call the track, block
 * and grid methods to keep the boxes in step with what they show. The view and the pane are looked
 * up when needed rather than stored, and either can be null.
 */
#include "plugins/staff/plugin/StaffPropPage.h"

#include <algorithm>

#include "framework/doc/PlugApp.h"
#include "framework/doc/PlugModule.h"
#include "interfaces/MPGuids.h"
#include "interfaces/NotePalette.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/com/Register.h"
#include "platform/win32/Registry.h"
#include "platform/win32/ShellFolder.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaveHeaderWnd.h"

using namespace zep::staff;

namespace {
// Height kept for the lower splitter row when the window opens; the upper row gets what remains.
constexpr int kLowerRowHeight = 110;
// Width shared by the block box and the track box on the grid bar.
constexpr int kBoxWidth = 160;

}  // namespace

// Each RANGE entry covers every id between its two ends, so the ids of a range must stay
// consecutive and in the order its handler expects. Some ranges hold a single id because their
// handler takes the id as a parameter, which plain ON_COMMAND does not pass. The combos' IDC_ ids
// have update entries but no command entry: without them, MFC's idle update would grey the items
// as having no handler. Ids not listed here go on to the base page's map.
BEGIN_MESSAGE_MAP(CMPStaffPropPage, CScrlPlugPropPage)
  ON_WM_CREATE()
  ON_WM_ACTIVATE()
  ON_COMMAND(ID_EDIT_UNDO_CMD, &CMPStaffPropPage::OnStaffUndo)
  ON_COMMAND(ID_EDIT_REDO_CMD, &CMPStaffPropPage::OnStaffRedo)
  ON_COMMAND(ID_EDIT_CUT_CMD, &CMPStaffPropPage::OnCut)
  ON_COMMAND(ID_EDIT_COPY_CMD, &CMPStaffPropPage::OnCopy)
  ON_COMMAND(ID_EDIT_CLEAR_CMD, &CMPStaffPropPage::OnDelete)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT_CMD, &CMPStaffPropPage::OnUpdateCutCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_CMD, &CMPStaffPropPage::OnUpdateCutCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR_CMD, &CMPStaffPropPage::OnUpdateCutCopy)
  ON_COMMAND(ID_ADD_SECTION, &CMPStaffPropPage::OnAddSection)
  ON_COMMAND(ID_DELETE_SECTION, &CMPStaffPropPage::OnDeleteSection)
  ON_UPDATE_COMMAND_UI(ID_ADD_SECTION, &CMPStaffPropPage::OnUpdateAddSection)
  ON_UPDATE_COMMAND_UI(ID_DELETE_SECTION, &CMPStaffPropPage::OnUpdateDeleteSection)
  ON_COMMAND_RANGE(ID_ZOOM_H_IN, ID_ZOOM_V_OUT, &CMPStaffPropPage::OnZoomCommand)
  ON_COMMAND_RANGE(ID_PLAY_START, ID_LOCATION_TOP, &CMPStaffPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_APPEND_FORWARD, ID_SELECTION_RIGHT, &CMPStaffPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_INSERT_NOTE, ID_BLOCK_DOWN, &CMPStaffPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_FORWARD, ID_LOCATE_CURSOR, &CMPStaffPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_MEASURE_PLAY, ID_MEASURE_PLAY, &CMPStaffPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_MARKER_PREVIOUS, ID_MARKER_NEXT, &CMPStaffPropPage::OnViewCommand)
  ON_COMMAND_RANGE(ID_TOOL_ARROW, ID_TOOL_BRUSH, &CMPStaffPropPage::OnTool)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_ARROW, ID_TOOL_BRUSH, &CMPStaffPropPage::OnUpdateTool)
  ON_COMMAND_RANGE(ID_SECTION_TOOL_FIRST, ID_SECTION_TOOL_LAST, &CMPStaffPropPage::OnSectionTool)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SECTION_TOOL_FIRST, ID_SECTION_TOOL_LAST, &CMPStaffPropPage::OnUpdateSectionTool)
  ON_COMMAND(ID_LINK, &CMPStaffPropPage::OnLink)
  ON_UPDATE_COMMAND_UI(ID_LINK, &CMPStaffPropPage::OnUpdateLink)
  ON_COMMAND(ID_MIDDLE_C, &CMPStaffPropPage::OnMiddleC)
  ON_UPDATE_COMMAND_UI(ID_MIDDLE_C, &CMPStaffPropPage::OnUpdateMiddleC)
  ON_COMMAND(ID_REPEAT_UPDATE, &CMPStaffPropPage::OnRepeatUpdate)
  ON_UPDATE_COMMAND_UI(ID_REPEAT_UPDATE, &CMPStaffPropPage::OnUpdateRepeatUpdate)
  ON_COMMAND(ID_CURSOR_SHOW, &CMPStaffPropPage::OnCursor)
  ON_UPDATE_COMMAND_UI(ID_CURSOR_SHOW, &CMPStaffPropPage::OnUpdateCursor)
  ON_COMMAND(ID_SCROLL_OFF, &CMPStaffPropPage::OnScrollOff)
  ON_UPDATE_COMMAND_UI(ID_SCROLL_OFF, &CMPStaffPropPage::OnUpdateScrollOff)
  ON_COMMAND_RANGE(ID_QUANTIZE_FIRST, ID_QUANTIZE_LAST, &CMPStaffPropPage::OnQuantize)
  ON_UPDATE_COMMAND_UI_RANGE(ID_QUANTIZE_FIRST, ID_QUANTIZE_LAST, &CMPStaffPropPage::OnUpdateQuantize)
  ON_COMMAND_RANGE(ID_GRID_WIDER, ID_TUPLET_NARROWER, &CMPStaffPropPage::OnGridStep)
  ON_COMMAND_RANGE(ID_SELECT_ALL, ID_SELECT_NOTES, &CMPStaffPropPage::OnSelectMode)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SELECT_ALL, ID_SELECT_NOTES, &CMPStaffPropPage::OnUpdateSelectMode)
  ON_COMMAND_RANGE(ID_INVERT, ID_BEFORE, &CMPStaffPropPage::OnSelectMode)
  ON_UPDATE_COMMAND_UI_RANGE(ID_INVERT, ID_BEFORE, &CMPStaffPropPage::OnUpdateSelectMode)
  ON_COMMAND_RANGE(ID_SELECT_SECTION_FIRST, ID_SELECT_SECTION_LAST, &CMPStaffPropPage::OnSelectSection)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SELECT_SECTION_FIRST, ID_SELECT_SECTION_LAST, &CMPStaffPropPage::OnUpdateAlways)
  // Commands the staff pane carries out and whose state it answers.
  ON_COMMAND_RANGE(ID_DIRECTION_UP, ID_STAVE_AUTO, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_DIRECTION_UP, ID_STAVE_AUTO, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_EXPAND_TO_MIDI, ID_EXPAND_TO_MIDI, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_EXPAND_TO_MIDI, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_CHANGE_TO_SCORE, ID_SCORE_ARTICULATION, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CHANGE_TO_SCORE, ID_SCORE_ARTICULATION, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_SEMITONE_UP, ID_SEMITONE_DOWN, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_SEMITONE_UP, ID_SEMITONE_DOWN, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_CHANGE_PERCUSSION, ID_CHANGE_PERCUSSION, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_CHANGE_PERCUSSION, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_GRACE_BEAM, ID_GRACE_BEAM, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_GRACE_BEAM, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_CHANGE_TEXT, ID_CHANGE_TEXT, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_CHANGE_TEXT, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_REDRAW_REPEATS, ID_REDRAW_REPEATS, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_REDRAW_REPEATS, &CMPStaffPropPage::OnUpdateHasData)
  ON_COMMAND_RANGE(ID_SAME_TYPE, ID_SAME_TYPE, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_SAME_TYPE, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_SAME_EVENT, ID_SAME_EVENT, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_SAME_EVENT, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_SAME_CHANNEL, ID_SAME_CHANNEL, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_SAME_CHANNEL, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_NOTE_OVERLAP, ID_SAME_LOCATION, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_NOTE_OVERLAP, ID_SAME_LOCATION, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_STAFF_SETTING, ID_STAFF_SETTING, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_STAFF_SETTING, &CMPStaffPropPage::OnUpdateHasRows)
  ON_COMMAND_RANGE(ID_KEY_TIME_SIGNATURE, ID_CLEF_SETTING, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_KEY_TIME_SIGNATURE, ID_CLEF_SETTING, &CMPStaffPropPage::OnUpdateHasRows)
  ON_COMMAND_RANGE(ID_NOTE_PROPERTIES, ID_NOTE_PROPERTIES, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_NOTE_PROPERTIES, &CMPStaffPropPage::OnUpdatePaneCommand)
  ON_COMMAND_RANGE(ID_REPEAT, ID_REPEAT, &CMPStaffPropPage::OnPaneCommand)
  ON_UPDATE_COMMAND_UI(ID_REPEAT, &CMPStaffPropPage::OnUpdateHasData)
  ON_COMMAND_RANGE(ID_PRINT, ID_PRINT, &CMPStaffPropPage::OnPrintCommand)
  ON_UPDATE_COMMAND_UI(ID_PRINT, &CMPStaffPropPage::OnUpdateHasRows)
  ON_COMMAND_RANGE(ID_PRINT_PREVIEW, ID_PRINT_PREVIEW, &CMPStaffPropPage::OnPrintCommand)
  ON_UPDATE_COMMAND_UI(ID_PRINT_PREVIEW, &CMPStaffPropPage::OnUpdateHasRows)
  ON_COMMAND(ID_PRINT_SETUP, &CMPStaffPropPage::OnPrintSetup)
  ON_UPDATE_COMMAND_UI(ID_PRINT_SETUP, &CMPStaffPropPage::OnUpdateAlways)
  ON_COMMAND(ID_BLOCK_PROPERTIES, &CMPStaffPropPage::OnBlockProperties)
  ON_UPDATE_COMMAND_UI(ID_BLOCK_PROPERTIES, &CMPStaffPropPage::OnUpdateBlockProperties)
  ON_COMMAND(ID_SELECT_TRACK, &CMPStaffPropPage::OnSelectTrack)
  ON_UPDATE_COMMAND_UI(ID_SELECT_TRACK, &CMPStaffPropPage::OnUpdateSelectTrack)
  ON_COMMAND_RANGE(ID_PLUGIN_FIRST, ID_PLUGIN_LAST, &CMPStaffPropPage::OnPlugin)
  ON_COMMAND(ID_SHORTCUT_KEY, &CMPStaffPropPage::OnShortcutKey)
  ON_UPDATE_COMMAND_UI(ID_SHORTCUT_KEY, &CMPStaffPropPage::OnUpdateAlways)
  ON_COMMAND(ID_HELP_MANUAL, &CMPStaffPropPage::OnHelpManual)
  ON_UPDATE_COMMAND_UI(ID_HELP_MANUAL, &CMPStaffPropPage::OnUpdateAlways)
  ON_COMMAND(ID_HELP_INDEX, &CMPStaffPropPage::OnHelpIndex)
  ON_UPDATE_COMMAND_UI(ID_HELP_INDEX, &CMPStaffPropPage::OnUpdateAlways)
  ON_COMMAND(ID_ABOUT, &CMPStaffPropPage::OnAbout)
  ON_UPDATE_COMMAND_UI(ID_ABOUT, &CMPStaffPropPage::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI_RANGE(IDC_INPUT_CHANNEL, IDC_BLOCK_BOX, &CMPStaffPropPage::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI_RANGE(IDC_GRID_LENGTH, IDC_QUANTIZE, &CMPStaffPropPage::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_CONDTRACK_SHOW, ID_CONDTRACK_SHOW_LAST, &CMPStaffPropPage::OnCondTrackShow)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CONDTRACK_SHOW, ID_CONDTRACK_SHOW_LAST, &CMPStaffPropPage::OnUpdateAlways)
  ON_COMMAND_RANGE(ID_CONDTRACK_INSERT, ID_CONDTRACK_INSERT_LAST, &CMPStaffPropPage::OnCondTrackInsert)
  ON_UPDATE_COMMAND_UI_RANGE(ID_CONDTRACK_INSERT, ID_CONDTRACK_INSERT_LAST, &CMPStaffPropPage::OnUpdateAlways)
  ON_COMMAND(ID_PALETTE_BAR, &CMPStaffPropPage::OnPaletteBar)
  ON_UPDATE_COMMAND_UI(ID_PALETTE_BAR, &CMPStaffPropPage::OnUpdatePaletteBar)
  ON_COMMAND_RANGE(ID_PALETTE_NOTE_FIRST, ID_PALETTE_TUPLET_LAST, &CMPStaffPropPage::OnPaletteCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_PALETTE_NOTE_FIRST, ID_PALETTE_TUPLET_LAST, &CMPStaffPropPage::OnUpdateAlways)
END_MESSAGE_MAP()

CMPStaffPropPage::CMPStaffPropPage() {
  m_jobTabs = {IDD_PLUGIN_PAGES, IDC_PLUGIN_PAGE_TABS};
  // The set holds plain pointers and owns nothing; the destructor takes this one out again.
  Pages().insert(this);
}

CMPStaffPropPage::~CMPStaffPropPage() {
  // Normally null by now, since OnDeactivate deletes the bar; this covers a page destroyed without
  // it. The bar was built with the document's pointer, so it goes before the document reference is
  // released.
  delete m_pPaletteBar;
  Pages().erase(this);
  SetDocument(nullptr);
}

std::set<CMPStaffPropPage*>& CMPStaffPropPage::Pages() {
  // Built on first use, so it exists before the first page enters itself, whatever the order in
  // which the module's statics are set up.
  static std::set<CMPStaffPropPage*> pages;
  return pages;
}

CCaretRollWnd* CMPStaffPropPage::StaffPane() const {
  // Null while there is no main view, or when the main view is of another class, so callers test
  // the result.
  zep::staff::CPianoView* view = StaffView();
  return view ? view->GetStaffPane() : nullptr;
}

void CMPStaffPropPage::SetDocument(CStaffDoc* doc) {
  // The new reference is taken before the old one is dropped. Setting the same document again
  // therefore cannot bring its count to zero in between.
  if (doc) doc->GetIdentity()->AddRef();
  if (m_doc) m_doc->GetIdentity()->Release();
  m_doc = doc;
}

HRESULT CMPStaffPropPage::OnSetObjects(ULONG count, IUnknown** objects) {
  // An empty call is the host taking its objects back: the page lets go of the document.
  if (count == 0) {
    SetDocument(nullptr);
    return S_OK;
  }
  // The page edits one document at a time, so any count other than 0 or 1 is refused and the
  // document held so far is kept.
  if (count != 1 || !objects || !objects[0]) return E_UNEXPECTED;
  // The host's object is not the document itself but answers an interface that yields it. That
  // interface is released at once; SetDocument takes the page's own reference on the document.
  StaffDocPointer* pointer = nullptr;
  if (FAILED(objects[0]->QueryInterface(IID_StaffDocPointer, reinterpret_cast<void**>(&pointer))) || !pointer)
    return E_NOINTERFACE;
  CStaffDoc* doc = nullptr;
  const HRESULT hr = pointer->GetDocument(&doc);
  pointer->Release();
  if (FAILED(hr) || !doc) return E_FAIL;
  SetDocument(doc);
  RebuildPluginList();
  return S_OK;
}

UINT CMPStaffPropPage::GetEditMenuId() { return IDR_STAFF_MENU; }

HRESULT CMPStaffPropPage::OnGetPageInfo(PROPPAGEINFO* info) { return FillEditorPageInfo(info, kSettingsSection, CString()); }

BOOL CMPStaffPropPage::CreatePage(HWND parent, const RECT* rect) {
  // The views and the palette bar are built on the document, so without one no window is made.
  if (!m_doc) return FALSE;
  // The lock spans the loading of the parameters and the whole creation. A failed Create still
  // runs down to the Unlock at the end, so keep early returns out of this stretch.
  m_doc->Lock();
  m_doc->LoadParams();
  CCreateContext context;
  using zep::staff::CPianoView;
  context.m_pNewViewClass = RUNTIME_CLASS(CPianoView);
  context.m_pCurrentDoc = m_doc;
  // A host that passes no rectangle gets a page of 640 by 480.
  const CRect r = rect ? CRect(*rect) : CRect(0, 0, 640, 480);
  const BOOL made = Create(nullptr, CString(), WS_CHILD, r, CWnd::FromHandle(parent), nullptr, 0, &context);
  if (made) {
    // Only a window that was really made gets its keys and its first update; InitialUpdateFrame is
    // what sends the views their initial update.
    LoadKeys();
    InitialUpdateFrame(m_doc, TRUE);
    // The first layout gives the splitter its real size, which the row height is then computed
    // from. A client height of 400 gives the upper row 400 - 110 = 290; a height below 110 gives 0
    // rather than a negative row. The layout at the end fits the frame to the new rows.
    RecalcLayout();
    CRect inside;
    m_pSplitter->GetClientRect(&inside);
    m_pSplitter->SetRowInfo(0, std::max(0, inside.Height() - kLowerRowHeight), 0);
    m_pSplitter->RecalcLayout();
    RecalcLayout();
  }
  m_doc->Unlock();
  return made;
}

BOOL CMPStaffPropPage::OnDeactivate() {
  // The size and the palette's state can only be read while the window still exists, so they are
  // saved before anything is torn down.
  if (GetSafeHwnd())
    if (CWinApp* app = AfxGetApp()) {
      CRect r;
      GetWindowRect(&r);
      app->WriteProfileInt(kSettingsSection, "Window Width", r.Width());
      app->WriteProfileInt(kSettingsSection, "Window Height", r.Height());
      SavePaletteSettings(kSettingsSection);
    }
  // Deleted after its settings are saved and before its frame goes. The pointer is cleared because
  // the destructor deletes it too.
  delete m_pPaletteBar;
  m_pPaletteBar = nullptr;
  // The lock is held from saving the parameters until the window is gone. The document is tested
  // twice because the window has to be destroyed even when there is none; the document reference
  // itself outlives the window.
  if (m_doc) {
    m_doc->Lock();
    m_doc->SaveParams();
  }
  if (GetSafeHwnd()) DestroyWindow();
  if (m_doc) m_doc->Unlock();
  return TRUE;
}

BOOL CMPStaffPropPage::DestroyWindow() {
  // Undoes the registration made at the end of OnCreate while the window handle is still valid.
  UnregisterHookedFrame(this);
  return CScrlPlugPropPage::DestroyWindow();
}

// ---------------------------------------------------------------- creation


int CMPStaffPropPage::OnCreate(LPCREATESTRUCT cs) {
  // Every return of -1 in this handler makes Windows abandon the window, so Create fails and
  // CreatePage returns FALSE.
  if (CScrlPlugPropPage::OnCreate(cs) == -1) return -1;
  // Made before the bars, because the channel combo and the block and track boxes are given its
  // address. It is a member so that it lasts as long as they do.
  CreateLocalizedFont(&m_pageFont, 8, this, 400, "\x82\x6c\x82\x72 \x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "Arial");
  EnableDocking(CBRS_ALIGN_ANY);
  if (!m_reBar.Create(this)) return -1;
  if (!m_menuBar.Create(this, IDD_MENUBAR, IDR_STAFF_MENU) || !m_reBar.AddBar(&m_menuBar, nullptr, nullptr, RBBS_FIXEDSIZE))
    return -1;
  if (!m_gridBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, CRect(0, 0, 0, 0),
                          IDR_STAFF_TOOLBAR) ||
      !m_gridBar.LoadToolBar(IDR_STAFF_TOOLBAR) || !m_gridBar.CreateCombos(IDC_GRID_LENGTH, IDC_GRID_TUPLET))
    return -1;
  // The pictures can be loaded only now that CreateCombos has made the two combos.
  m_gridBar.m_length.LoadImages(IDR_GRID_LENGTH);
  m_gridBar.m_tuplet.LoadImages(IDR_GRID_TUPLET);
  if (!m_gridBar.CreateChannelCombo(IDC_INPUT_CHANNEL, &m_pageFont)) return -1;
  // This inherited pointer is aimed at a member of the page, as m_pIntervalBar is further down, so
  // nothing may delete through it.
  m_pMainToolBar = &m_gridBar;
  if (!m_gridBar.AddQuantizeCombo(IDC_QUANTIZE)) return -1;
  m_gridBar.m_quantize.LoadImages(IDR_QUANTIZE_IMAGES);
  if (!m_gridBar.AddBox(m_blockCombo, IDC_BLOCK_BOX, kBoxWidth, &m_pageFont) ||
      !m_gridBar.AddBox(m_trackBox, IDC_TRACK_BOX, kBoxWidth, &m_pageFont))
    return -1;
  // The grid bar joins the rebar only when all its combos and boxes are in place, since its band
  // is fixed in size.
  if (!m_reBar.AddBar(&m_gridBar, nullptr, nullptr, RBBS_FIXEDSIZE)) return -1;
  // ID_SEPARATOR gives panes that have no string resource of their own. The first takes all spare
  // width, the other two are 100 wide.
  static const UINT indicators[] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
  if (!m_statusBar.Create(this) || !m_statusBar.SetIndicators(indicators, 3)) return -1;
  m_statusBar.SetPaneInfo(0, 0, SBPS_STRETCH, 100);
  for (int i = 1; i < 3; ++i) m_statusBar.SetPaneInfo(i, 0, SBPS_NORMAL, 100);
  if (!m_intervalBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(0, 0, 0, 0), IDR_INTERVAL_BAR) ||
      !m_intervalBar.LoadToolBar(IDR_INTERVAL_BAR) || !m_intervalBar.CreateControls(IDC_INTERVAL_EDIT, IDC_INTERVAL_SPIN))
    return -1;
  m_pIntervalBar = &m_intervalBar;
  // A palette that cannot be made leaves the window without one; the frame is still hooked.
  CStringArray palettes;
  if (EnumRegSubKeys(kStaffPaletteKey, palettes) && palettes.GetSize() > 0) {
    // The bar is handed the document here, which is why the document must be set before the window
    // is created.
    m_pPaletteBar = new zep::staff::CNotePaletteBar(m_doc);
    m_pPaletteBar->SetOwnerPage(this);
    constexpr DWORD kPaletteStyle = 0x50402834;
    if (!m_pPaletteBar->CreateEx(this, TBSTYLE_FLAT, kPaletteStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) {
      delete m_pPaletteBar;
      m_pPaletteBar = nullptr;
    } else {
      // A bar docks only on a side that both the bar and the frame allow. The frame allows every
      // side, so the bar's own setting limits it to top and bottom.
      m_pPaletteBar->EnableDockingEx(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
      EnableDocking(CBRS_ALIGN_ANY);
      DockControlBar(m_pPaletteBar);
    }
  }
  RegisterHookedFrame(this);
  return 0;
}

BOOL CMPStaffPropPage::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* context) {
  // MFC calls this while the frame is being created, so the splitter and its panes already exist
  // when Create returns to CreatePage.
  if (!CreateClientRows(lpcs, context)) return FALSE;
  if (CCtrlChngView* section = GetSectionView()) {
    section->SetSectionParam(0, 1);
    section->SetSectionParam(1, 2);
  }
  // The splitter keeps a plain function pointer, so the callback is static and finds its page
  // again from the parent window it is given.
  m_pSplitter->m_callback = &CMPStaffPropPage::OnZoomButton;
  // The third argument is 0 for the horizontal zoom pair and 1 for the vertical pair. The chain
  // stops at the first button that fails, and the FALSE then fails the creation of the window.
  return m_pSplitter->AddZoomButton(0, 0, 0, IDC_ZOOM_H_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT_TIP) &&
         m_pSplitter->AddZoomButton(0, 0, 0, IDC_ZOOM_H_IN, IDB_ZOOM_IN, IDB_ZOOM_IN, IDB_ZOOM_IN_TIP) &&
         m_pSplitter->AddZoomButton(0, 0, 1, IDC_ZOOM_V_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT, IDB_ZOOM_OUT_TIP) &&
         m_pSplitter->AddZoomButton(0, 0, 1, IDC_ZOOM_V_IN, IDB_ZOOM_IN, IDB_ZOOM_IN, IDB_ZOOM_IN_TIP);
}

int CMPStaffPropPage::OnZoomButton(CWnd* parent, UINT id) {
  // The cast yields null for a parent that is not a staff page, and the click is then ignored.
  auto* page = dynamic_cast<CMPStaffPropPage*>(parent);
  return page ? page->Zoom(static_cast<int>(id)) : 0;
}

int CMPStaffPropPage::Zoom(int code) {
  zep::staff::CPianoView* view = StaffView();
  switch (code) {
    case IDC_ZOOM_H_IN:
      if (view) view->ZoomHorizontal(TRUE);
      return 0;
    case IDC_ZOOM_H_OUT:
      if (view) view->ZoomHorizontal(FALSE);
      return 0;
    case IDC_ZOOM_V_IN:
      if (view) view->ZoomVertical(TRUE);
      return 0;
    case IDC_ZOOM_V_OUT:
      if (view) view->ZoomVertical(FALSE);
      return 0;
    // Codes outside the four buttons zoom nothing and return their distance from IDC_ZOOM_H_IN.
    default: return code - IDC_ZOOM_H_IN;
  }
}

void CMPStaffPropPage::OnZoomCommand(UINT id) {
  // Indexed by the distance from ID_ZOOM_H_IN, so the table must keep the order of the command ids
  // that the message map routes here.
  static const int codes[] = {IDC_ZOOM_H_IN, IDC_ZOOM_H_OUT, IDC_ZOOM_V_IN, IDC_ZOOM_V_OUT};
  Zoom(codes[id - ID_ZOOM_H_IN]);
}

BOOL CMPStaffPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A non-zero lParam is the handle of a control sending a notification. Menu and accelerator
  // commands carry zero and go straight to the base, which routes them through the message map.
  if (lParam) {
    zep::staff::CPianoView* view = StaffView();
    switch (id) {
      case IDC_INTERVAL_EDIT:
        // Setting the current mode again makes the section view go by the edited interval, both
        // while typing and on leaving the field.
        if (code == EN_KILLFOCUS || code == EN_CHANGE) SetSectionMode(m_sectionMode);
        return TRUE;
      case IDC_GRID_LENGTH:
      case IDC_GRID_TUPLET:
        if (code == CBN_SELCHANGE) {
          // A new length or tuplet goes to the staff pane and to the section view alike, so both
          // work on the same grid.
          const WORD grid = m_gridBar.GetGrid();
          if (view) view->SetPaneGrid(grid);
          if (CCtrlChngView* section = GetSectionView()) section->SendGridSetting(grid);
        }
        return TRUE;
      case IDC_QUANTIZE:
        // List entry 0 stands for display quantize 3, entry 1 for 4 and so on;
        // SetDisplayQuantizeSel subtracts the same 3.
        if (const int sel = m_gridBar.m_quantize.GetCurSel(); sel >= 0 && StaffPane()) StaffPane()->SetDisplayQuantize(sel + 3);
        return TRUE;
      case IDC_INPUT_CHANNEL:
        if (code == CBN_SELCHANGE) OnChannelBoxChange();
        return TRUE;
      case IDC_TRACK_BOX:
        if (code == CBN_SELCHANGE && view && m_trackBox.GetCurSel() >= 0) view->SelectTrackEntry(m_trackBox.GetCurSel());
        return TRUE;
      case IDC_BLOCK_BOX:
        if (code == CBN_SELCHANGE) {
          // The base page updates its selection first; the pane is then told the block that the
          // box now names.
          OnBlockSelChange();
          if (CCaretRollWnd* pane = StaffPane()) pane->SetChosenBlock(GetBlockSelHandle());
        }
        return TRUE;
      default: break;
    }
  }
  return CScrlPlugPropPage::OnCommand(wParam, lParam);
}

void CMPStaffPropPage::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  CScrlPlugPropPage::OnActivate(state, other, minimized);
  // A floating palette has a window of its own, so it does not go away with the page. If it is set
  // to hide with the frame, it is shown and hidden here, and the posted message refreshes the
  // state of its buttons.
  if (m_pPaletteBar && m_pPaletteBar->GetSafeHwnd() && m_pPaletteBar->IsFloating() && m_pPaletteBar->GetHideWithFrame()) {
    ShowControlBar(m_pPaletteBar, state != WA_INACTIVE, TRUE);
    if (CFrameWnd* holder = m_pPaletteBar->GetParentFrame()) holder->PostMessage(WM_IDLEUPDATECMDUI, 1);
  }
  CCaretRollWnd* pane = StaffPane();
  if (m_cursorMode && pane) {
    // A window with a modal dialog frame that is not a tool window counts as a dialog. Moving to
    // or from one leaves the cursor as it is, so it stays visible behind the dialog.
    const bool dialog = other && ::IsWindow(other->m_hWnd) && (other->GetStyle() & DS_MODALFRAME) &&
                        !(other->GetExStyle() & WS_EX_TOOLWINDOW);
    if (!dialog) {
      if (state != WA_INACTIVE) {
        // Switched off first and then on, so that the cursor is shown afresh rather than left in a
        // state from before the activation.
        pane->ShowCursor(FALSE);
        pane->ShowCursor(TRUE);
      } else {
        pane->ShowCursor(FALSE);
      }
    }
  }
  // A drag or a marked range cannot be carried on from another window, so its traces are wiped
  // from the pane.
  if (state == WA_INACTIVE) {
    if (pane) pane->ClearDragFeedback();
    if (zep::staff::CPianoView* view = StaffView()) view->ClearPaneRanges();
  }
}

// ---------------------------------------------------------------- the staff pane's services

void CMPStaffPropPage::AddTrackItem(LPCTSTR text, DWORD_PTR data) {
  // The box decides where the entry lands, so the data is attached to the index it returns. A
  // negative index means the entry was not added.
  const int at = m_trackBox.AddString(text);
  if (at >= 0) m_trackBox.SetItemData(at, data);
}

void CMPStaffPropPage::RemoveTrackItem(DWORD_PTR data) {
  // Only the first match is removed. The loop ends there, since deleting shifts the indices behind
  // it.
  for (int i = 0; i < m_trackBox.GetCount(); ++i)
    if (m_trackBox.GetItemData(i) == data) {
      m_trackBox.DeleteString(static_cast<UINT>(i));
      return;
    }
}

void CMPStaffPropPage::ResetTrackBox() { m_trackBox.ResetContent(); }

// An index outside the list clears the selection.
void CMPStaffPropPage::SetTrackSel(int index) { m_trackBox.SetCurSel(index >= 0 && index < m_trackBox.GetCount() ? index : -1); }

BOOL CMPStaffPropPage::StepTrack(BOOL up) {
  const int current = m_trackBox.GetCurSel();
  const int next = current + (up ? -1 : 1);
  // Fails when nothing is selected and at both ends of the list; the step does not wrap round.
  if (current < 0 || next < 0 || next >= m_trackBox.GetCount()) return FALSE;
  m_trackBox.SetCurSel(next);
  // SetCurSel sends no CBN_SELCHANGE, so the view has to be told here what OnCommand would tell it
  // after a user's choice.
  if (zep::staff::CPianoView* view = StaffView()) view->SelectTrackEntry(next);
  return TRUE;
}

void CMPStaffPropPage::ReplaceTrackItem(LPCTSTR text, DWORD_PTR data, int index, BOOL select) {
  // The index must still hold the entry the caller means; if the list has changed since, nothing
  // is replaced.
  if (index < 0 || index >= m_trackBox.GetCount() || m_trackBox.GetItemData(index) != data) return;
  // A combo box cannot change an entry's text, so the entry is deleted and put back at the same
  // index. That loses its data and, if it was the selected one, the selection; both are restored
  // below.
  m_trackBox.DeleteString(static_cast<UINT>(index));
  const int at = m_trackBox.InsertString(index, text);
  if (at >= 0) m_trackBox.SetItemData(at, data);
  if (select) m_trackBox.SetCurSel(at);
}

void CMPStaffPropPage::SetTrackItemData(DWORD_PTR data, int index) { m_trackBox.SetItemData(index, data); }

DWORD_PTR CMPStaffPropPage::GetTrackSelData() {
  const int sel = m_trackBox.GetCurSel();
  // With no selection the result is CB_ERR widened to all ones, which callers must tell apart from
  // real item data.
  return sel < 0 ? static_cast<DWORD_PTR>(CB_ERR) : m_trackBox.GetItemData(sel);
}

POSITION CMPStaffPropPage::GetBlockSelHandle() {
  const int sel = m_blockCombo.GetCurSel();
  if (sel < 0) return nullptr;
  const auto* entry = static_cast<const CBlockListEntry*>(m_blockCombo.GetItemDataPtr(sel));
  // GetItemDataPtr reports failure as -1 rather than null, so both are ruled out before the entry
  // is read.
  return entry && entry != reinterpret_cast<const CBlockListEntry*>(-1) ? entry->block : nullptr;
}

int CMPStaffPropPage::GetBlockCount() { return m_blockCombo.GetCount(); }

void CMPStaffPropPage::StepBlock(BOOL up) {
  const int count = m_blockCombo.GetCount();
  if (count <= 0) return;
  // The step stops at the ends instead of wrapping. With no selection (-1), either direction lands
  // on entry 0.
  const int next = std::clamp(m_blockCombo.GetCurSel() + (up ? -1 : 1), 0, count - 1);
  SetBlockSel(next);
  if (CCaretRollWnd* pane = StaffPane()) pane->SetChosenBlock(GetBlockSelHandle());
}

void CMPStaffPropPage::SetInputChannel(int value) {
  if (m_gridBar.m_channels.GetSafeHwnd()) m_gridBar.m_channels.SetCurSel(value);
  // The channel is a stave's own: the section shows it as it stands.
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionIndex(value);
}

void CMPStaffPropPage::SetDisplayQuantizeSel(int value) { m_gridBar.SelectQuantize(value - 3); }

void CMPStaffPropPage::SetGridValue(int length, int group) {
  // A group of -1 means the length is the code itself. Otherwise the codes start at 14 with 7 to a
  // group: group 1, length 2 gives 1 * 7 + 2 + 14 = 23.
  const WORD grid = static_cast<WORD>(group == -1 ? length : group * 7 + length + 14);
  m_gridBar.SetGrid(grid);
  if (zep::staff::CPianoView* view = StaffView()) view->SetPaneGrid(grid);
  if (CCtrlChngView* section = GetSectionView()) section->SendGridSetting(grid);
}

void CMPStaffPropPage::UpdateGridBarNow() {
  // Sent rather than left to the next idle pass, so the bar is up to date when this returns. The 1
  // asks for items without a handler to be disabled.
  if (m_gridBar.GetSafeHwnd()) m_gridBar.SendMessage(WM_IDLEUPDATECMDUI, 1, 0);
}

void CMPStaffPropPage::ResizeMainRow(BOOL grow) {
  if (!m_pSplitter || !m_pSplitter->GetSafeHwnd()) return;
  int height = 0, minimum = 0;
  // Each call moves the row by 10 and stops at 0. SetRowInfo only records the height; RecalcLayout
  // applies it.
  m_pSplitter->GetRowInfo(0, height, minimum);
  m_pSplitter->SetRowInfo(0, std::max(0, height + (grow ? 10 : -10)), 0);
  m_pSplitter->RecalcLayout();
}

void CMPStaffPropPage::StaffMessage(UINT stringId) {
  CString text, caption;
  text.LoadString(stringId);
  caption.LoadString(IDS_STAFF_NAME);
  MessageBox(text, caption, MB_OK | MB_ICONEXCLAMATION);
}

HRESULT CreateStaffPage(IUnknown* outer, REFIID riid, void** ppv) { return CreateThroughIdentity<CMPStaffPropPage>(outer, riid, ppv); }
