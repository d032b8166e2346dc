/*
 * Builds the editor page's two-row splitter and keeps its rows in step in height, current block,
 * channel and keyboard input. GetMainView and GetSectionView look the panes up afresh on each call
 * and answer null while the splitter has no window or the pane is of another class, so their
 * callers test the result. The height logic rests on m_lowerHeight, which stays at -1 until the
 * page is shown or is sized while maximized, and is then refreshed before the page's layout
 * passes. Undo, Redo and Select All open the document themselves, while the other Edit commands go
 * through the main view.
 */
#include "framework/view/ScrlPlugPropPage.h"

#include <algorithm>
#include <string>

#include "framework/doc/PlugModule.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Register.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
constexpr int kSectionStep = 97;          // a lane and its separator
constexpr int kUpperRowRoom = 110;        // above this the upper row gives the room
constexpr int kMaximizedLowerRow = 90;
constexpr int kMaxSections = 3;
constexpr DWORD kAllEventKinds = 0x3F0FFF;
constexpr UINT kFirstPane = 0xE900;

}  // namespace

IMPLEMENT_DYNCREATE(CScrlPlugPropPage, CPlugPropPage)
IMPLEMENT_DYNCREATE(CNoSectionView, CView)

void CNoSectionView::OnDraw(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  pDC->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
}

// Cut and Clear share OnUpdateCut because both remove events and so need a selection in an
// editable block. The two ranges cover 21 ids each: 5000 to 5020 go to the view unchanged, while
// 5050 to 5070 become an index from 0 to 20.
BEGIN_MESSAGE_MAP(CScrlPlugPropPage, CPlugPropPage)
  ON_WM_SIZE()
  ON_WM_SHOWWINDOW()
  ON_WM_DESTROY()
  ON_COMMAND(ID_EDIT_UNDO_CMD, &CScrlPlugPropPage::OnUndo)
  ON_COMMAND(ID_EDIT_REDO_CMD, &CScrlPlugPropPage::OnRedo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO_CMD, &CScrlPlugPropPage::OnUpdateUndo)
  ON_UPDATE_COMMAND_UI(ID_EDIT_REDO_CMD, &CScrlPlugPropPage::OnUpdateRedo)
  ON_COMMAND(ID_EDIT_CUT_CMD, &CScrlPlugPropPage::OnCut)
  ON_COMMAND(ID_EDIT_COPY_CMD, &CScrlPlugPropPage::OnCopy)
  ON_COMMAND(ID_EDIT_PASTE_CMD, &CScrlPlugPropPage::OnPaste)
  ON_COMMAND(ID_EDIT_CLEAR_CMD, &CScrlPlugPropPage::OnDelete)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CUT_CMD, &CScrlPlugPropPage::OnUpdateCut)
  ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR_CMD, &CScrlPlugPropPage::OnUpdateCut)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY_CMD, &CScrlPlugPropPage::OnUpdateCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE_CMD, &CScrlPlugPropPage::OnUpdatePaste)
  ON_COMMAND(ID_EDIT_SELECT_ALL_CMD, &CScrlPlugPropPage::OnSelectAll)
  ON_COMMAND(ID_ADD_CONTROL_SECTION, &CScrlPlugPropPage::OnAddSection)
  ON_COMMAND(ID_DELETE_CONTROL_SECTION, &CScrlPlugPropPage::OnDeleteSection)
  ON_UPDATE_COMMAND_UI(ID_ADD_CONTROL_SECTION, &CScrlPlugPropPage::OnUpdateAddSection)
  ON_UPDATE_COMMAND_UI(ID_DELETE_CONTROL_SECTION, &CScrlPlugPropPage::OnUpdateDeleteSection)
  ON_COMMAND_RANGE(5000, 5020, &CScrlPlugPropPage::OnCondTrackItem)
  ON_COMMAND_RANGE(5050, 5070, &CScrlPlugPropPage::OnCondTrackItemDialog)
END_MESSAGE_MAP()

BOOL CScrlPlugPropPage::CreateClientRows(LPCREATESTRUCT lpcs, CCreateContext* context) {
  CStringArray sections;
  // A failed enumeration and an empty list are treated alike. The call names the class explicitly
  // and so bypasses virtual dispatch; otherwise an OnCreateClient override that calls
  // CreateClientRows would be entered again without end.
  if (EnumRegSubKeys(zep::com::kControlSectionKey, sections) && sections.GetSize() > 0)
    return CScrlPlugPropPage::OnCreateClient(lpcs, context);
  // Frees a splitter left by an earlier call before the pointer is replaced; on first use it is
  // null, which delete accepts.
  delete m_pSplitter;
  m_pSplitter = new CZoomSplitWnd;
  CRuntimeClass* upper = context ? context->m_pNewViewClass : nullptr;
  // The chain stops at the first failure and returns FALSE, with the splitter still in m_pSplitter
  // for OnDestroy or the destructor to delete. CreateStatic has to come first, since CreateView
  // fills cells of an existing grid, and TakeMainView last, since it looks up the upper pane.
  return upper &&
         m_pSplitter->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL, kFirstPane) &&
         m_pSplitter->CreateView(0, 0, upper, CSize(0, 100), context) &&
         m_pSplitter->CreateView(1, 0, RUNTIME_CLASS(CNoSectionView), CSize(0, 0), context) && TakeMainView();
}

BOOL CScrlPlugPropPage::TakeMainView() {
  // The upper row's view is the active one from the start: the menus' commands reach it before
  // a click in it does.
  if (CScrlPlugView* view = GetMainView()) SetActiveView(view, FALSE);
  // A missing main view is not a failure here. The constant TRUE lets both creation methods end
  // their condition with this call.
  return TRUE;
}

CScrlPlugPropPage::~CScrlPlugPropPage() {
  // After OnDestroy the pointer is already null; this delete matters for a page whose window was
  // never destroyed through that handler.
  delete m_pSplitter;
  m_pSplitter = nullptr;
}

BOOL CScrlPlugPropPage::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  m_pSplitter = new CZoomSplitWnd;
  if (!m_pSplitter->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_VSCROLL, kFirstPane))
    return FALSE;
  // The upper view's class comes from the create context. Without one the creation fails instead
  // of leaving the row without a view.
  CRuntimeClass* upper = context ? context->m_pNewViewClass : nullptr;
  if (!upper || !m_pSplitter->CreateView(0, 0, upper, CSize(0, 100), context)) return FALSE;
  return m_pSplitter->CreateView(1, 0, RUNTIME_CLASS(CCtrlChngView), CSize(0, 0), context) && TakeMainView();
}

CScrlPlugView* CScrlPlugPropPage::GetMainView() const {
  // GetPane finds a pane among the splitter's child windows, so the splitter's own window is
  // checked first.
  return m_pSplitter && m_pSplitter->GetSafeHwnd() ? dynamic_cast<CScrlPlugView*>(m_pSplitter->GetPane(0, 0)) : nullptr;
}

// Null also where CreateClientRows put a CNoSectionView in the lower row; the cast is what lets
// callers treat such a page as one without sections.
CCtrlChngView* CScrlPlugPropPage::GetSectionView() const {
  return m_pSplitter && m_pSplitter->GetSafeHwnd() ? dynamic_cast<CCtrlChngView*>(m_pSplitter->GetPane(1, 0)) : nullptr;
}

BOOL CScrlPlugPropPage::IsCurrentBlockEditable() {
  CScrlPlugView* view = GetMainView();
  auto* doc = view ? dynamic_cast<CPlugDoc*>(view->GetDocument()) : nullptr;
  if (!doc) return FALSE;
  CDocAccess read(doc);
  if (!read.IsOpen()) return FALSE;
  // Zeroed so that the clean-up below also holds when GetBlock fails: CoTaskMemFree accepts null
  // and attach is tested. Both are given back before the result is judged, so no return path keeps
  // them.
  _MPBLOCKINFO info{};
  const BOOL got = doc->GetBlock(doc->m_posCurTrack, doc->m_posCurBlock, &info, 0);
  CoTaskMemFree(info.name);
  if (info.attach) info.attach->Release();
  // A block of type 4 counts as not editable, as does one that cannot be read. This greys Cut,
  // Clear and Paste but leaves Copy alone.
  return got && info.type != 4;
}

// ---- the lower row's height

void CScrlPlugPropPage::OnShowWindow(BOOL show, UINT status) {
  CPlugPropPage::OnShowWindow(show, status);
  // The test for -1 makes this a one-time reading; later shows must not replace a height that is
  // already being kept.
  if (m_pSplitter && m_pSplitter->GetSafeHwnd() && m_pSplitter->GetRowCount() > 1 && m_lowerHeight == -1) {
    int cur = 0, min = 0;
    m_pSplitter->GetRowInfo(1, cur, min);
    m_lowerHeight = cur;
  }
}

void CScrlPlugPropPage::RecalcLayout(BOOL notify) {
  // The row is read before the base lays the page out, so a divider position set since the last
  // pass is picked up. At -1 nothing is read: the first value comes from OnShowWindow or OnSize.
  if (m_pSplitter && m_pSplitter->GetSafeHwnd() && m_pSplitter->GetRowCount() > 1 && m_lowerHeight >= 0) {
    int cur = 0, min = 0;
    m_pSplitter->GetRowInfo(1, cur, min);
    m_lowerHeight = cur;
  }
  CPlugPropPage::RecalcLayout(notify);
}

void CScrlPlugPropPage::OnSize(UINT type, int cx, int cy) {
  // The base's layout passes give the splitter's new height to its last row and note that row
  // as the one to keep: the height kept is the one from before the resize.
  const int keep = m_lowerHeight;
  CPlugPropPage::OnSize(type, cx, cy);
  if (keep >= 0) m_lowerHeight = keep;
  if (!m_pSplitter || !m_pSplitter->GetSafeHwnd() || m_pSplitter->GetRowCount() < 2) return;
  int u = 0, l = 0, minU = 0, minL = 0;
  m_pSplitter->GetRowInfo(0, u, minU);
  m_pSplitter->GetRowInfo(1, l, minL);
  if (m_lowerHeight >= 0) {
    // The sum of both rows is the room available, and the upper row gets what the kept height
    // leaves. If rows of 300 and 100 gain 50 pixels, the base makes them 300 and 150; 450 - 100
    // then sets the upper row to 350, and the lower returns to 100. Where the room does not exceed
    // the kept height, the rows stay as the base left them.
    if (u + l - m_lowerHeight > 0) {
      m_pSplitter->SetRowInfo(0, std::max(0, u + l - m_lowerHeight), minU);
      m_pSplitter->RecalcLayout();
    }
  } else if (IsZoomed()) {
    // Reached while no height is known, so a page that opens maximized starts with a 90 pixel
    // lower row. Storing the 90 makes later resizes keep it and stops OnShowWindow from taking
    // another value.
    m_pSplitter->SetRowInfo(0, std::max(0, u + l - kMaximizedLowerRow), minU);
    m_pSplitter->RecalcLayout();
    m_lowerHeight = kMaximizedLowerRow;
  }
}

// The splitter is not tested here: OnAddSection checks it, and OnDeleteSection holds a section
// view, which implies it. Both sizes are read before the first layout pass, because that pass can
// change them. With rows of 203 and 194 and d = 97, the requests are 97 for the lower row and 300
// for the upper.
void CScrlPlugPropPage::GiveBack(int d) {
  int u = 0, l = 0, minU = 0, minL = 0;
  m_pSplitter->GetRowInfo(0, u, minU);
  m_pSplitter->GetRowInfo(1, l, minL);
  m_pSplitter->SetRowInfo(1, std::max(0, l - d), minL);
  m_pSplitter->RecalcLayout();
  m_pSplitter->SetRowInfo(0, u + d, minU);
  m_pSplitter->RecalcLayout();
}

void CScrlPlugPropPage::OnAddSection() {
  if (!m_pSplitter || !m_pSplitter->GetSafeHwnd()) return;
  int u = 0, minU = 0;
  m_pSplitter->GetRowInfo(0, u, minU);
  // At 111 pixels or more, taking 97 still leaves the upper row at least 14.
  if (u > kUpperRowRoom) {
    m_pSplitter->SetRowInfo(0, u - kSectionStep, minU);
  } else {
    int l = 0, minL = 0;
    m_pSplitter->GetRowInfo(1, l, minL);
    m_pSplitter->SetRowInfo(1, std::max(0, l - kSectionStep), minL);
  }
  m_pSplitter->RecalcLayout();
  int unused = 0;
  CCtrlChngView* section = GetSectionView();
  // The rows are changed before the lane is asked for. Without a section view, or when it refuses,
  // the count stays as it was and GiveBack follows.
  if (section && section->AddOrRemoveLane(TRUE, &unused)) {
    ++m_sectionCount;
    UpdateBarCmdUI(nullptr);
    return;
  }
  GiveBack(kSectionStep);
}

void CScrlPlugPropPage::OnDeleteSection() {
  CCtrlChngView* section = GetSectionView();
  int freed = 0;
  // The height to return comes from the section view through freed, not from the fixed step used
  // when adding. If the removal fails, neither the count nor the rows change.
  if (!section || !section->AddOrRemoveLane(FALSE, &freed)) return;
  --m_sectionCount;
  UpdateBarCmdUI(nullptr);
  GiveBack(freed);
}

void CScrlPlugPropPage::LoadSectionContents(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  // The cap compares unsigned values, so a stored -1 also ends up as 3. With 0 the loop does not
  // run and the first section keeps the controller it has.
  const UINT count = std::min<UINT>(app->GetProfileInt(section, "CS Num", 0), kMaxSections);
  for (UINT i = 0; i < count; ++i) {
    // The page starts with one section, which index 0 reuses: a count of 3 adds two.
    if (i > 0) OnAddSection();
    CString name;
    name.Format("CS Param%d", i);
    if (CCtrlChngView* view = GetSectionView())
      view->SetLaneController(static_cast<int>(i), static_cast<int>(app->GetProfileInt(section, name, 129)));
  }
}

void CScrlPlugPropPage::SaveSectionContents(LPCTSTR section) {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  app->WriteProfileInt(section, "CS Num", m_sectionCount);
  CCtrlChngView* view = GetSectionView();
  if (!view) return;
  for (int i = 0; i < m_sectionCount; ++i) {
    int info[2] = {0, 0};
    // A section that cannot be queried is skipped, which leaves its earlier profile entry in
    // place. info[0] is the value that goes back through SetLaneController on load.
    if (!view->QuerySection(i, info)) continue;
    CString name;
    name.Format("CS Param%d", i);
    app->WriteProfileInt(section, name, info[0]);
  }
}

// Greying the two items is what holds the menu commands to between 1 and 3 sections; the handlers
// do not test the count themselves.
void CScrlPlugPropPage::OnUpdateAddSection(CCmdUI* ui) { ui->Enable(m_sectionCount < kMaxSections); }
void CScrlPlugPropPage::OnUpdateDeleteSection(CCmdUI* ui) { ui->Enable(m_sectionCount > 1); }

void CScrlPlugPropPage::OnDestroy() {
  if (m_pSplitter) {
    // The splitter goes before the base handles the destruction. Clearing the pointer makes
    // GetMainView and GetSectionView answer null to any later caller.
    if (m_pSplitter->GetSafeHwnd()) m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
  }
  CPlugPropPage::OnDestroy();
}

// ---- channel, block, keys

int CScrlPlugPropPage::EffectiveChannel(int trackChannel) {
  // Input and result use -1 in different senses. A track with its own channel, say 3, gives -1; a
  // track at -1 gives the box's selection, or 0 without a toolbar.
  if (trackChannel != -1) return -1;
  return m_pMainToolBar ? GetComboCurSel(m_pMainToolBar) : 0;
}

void CScrlPlugPropPage::OnChannelChange(int channel) {
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionIndex(EffectiveChannel(channel));
}

BOOL CScrlPlugPropPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // lParam is the control's window for a notification and 0 for a menu or accelerator command.
  // Comparing it with the channel box keeps other combo boxes' selection changes on the base's
  // path.
  if (lParam && HIWORD(wParam) == CBN_SELCHANGE && m_pMainToolBar &&
      reinterpret_cast<HWND>(lParam) == m_pMainToolBar->m_channels.GetSafeHwnd()) {
    OnChannelBoxChange();
    return TRUE;
  }
  return CPlugPropPage::OnCommand(wParam, lParam);
}

void CScrlPlugPropPage::OnChannelBoxChange() {
  const int channel = GetComboCurSel(m_pMainToolBar);
  if (channel < 0) return;
  if (CCtrlChngView* section = GetSectionView()) section->SendSectionIndex(channel);
}

int CScrlPlugPropPage::OnBlockSelected(POSITION track, POSITION block) {
  CScrlPlugView* view = GetMainView();
  // This has to come first, because the channel it returns decides what the section is given.
  // Without a main view the 0 used here becomes -1 in EffectiveChannel.
  const int channel = view ? view->SetCurrentBlock(track, block) : 0;
  CCtrlChngView* section = GetSectionView();
  if (!section) return 0;
  return section->SendSectionBlock(track, block, EffectiveChannel(channel));
}

void CScrlPlugPropPage::SetSectionMode(BYTE mode) {
  m_sectionMode = mode;
  if (CCtrlChngView* section = GetSectionView())
    section->SendSectionInterval(m_pIntervalBar ? m_pIntervalBar->GetInterval() : 480, mode);
  UpdateBarCmdUI(m_pIntervalBar);
}

HRESULT CScrlPlugPropPage::OnTranslateAccelerator(MSG* msg) {
  if (PreTranslateMessage(msg)) return S_OK;
  if (CScrlPlugView* view = GetMainView()) {
    CCtrlChngView* section = GetSectionView();
    auto condTrack = [&] { return view->m_condTrackPane.TranslateSectionKey(msg) == S_OK; };
    auto lanes = [&] { return section && section->TranslateSectionKey(msg) == S_OK; };
    // The active view decides who is asked first: the cond-track pane when the main view is
    // active, the lanes otherwise. The test stops at the first S_OK, so one key is not handled
    // twice, and a key neither takes goes to the base.
    if (GetActiveView() == view ? (condTrack() || lanes()) : (lanes() || condTrack())) return S_OK;
  }
  return CPlugPropPage::OnTranslateAccelerator(msg);
}

// ---- Edit commands

void CScrlPlugPropPage::UndoOrRedo(BOOL redo) {
  CScrlPlugView* view = GetMainView();
  auto* doc = view ? dynamic_cast<CPlugSysDoc*>(view->GetDocument()) : nullptr;
  if (!doc) return;
  CDocEdit edit(doc, "");
  if (!edit.IsOpen()) return;
  CWaitCursor wait;
  doc->Undo(redo);
}

void CScrlPlugPropPage::UpdateUndoText(CCmdUI* ui, BOOL redo) {
  CScrlPlugView* view = GetMainView();
  auto* doc = view ? dynamic_cast<CPlugSysDoc*>(view->GetDocument()) : nullptr;
  if (!doc) return;
  CDocAccess read(doc);
  if (!read.IsOpen()) return;
  WCHAR* name = nullptr;
  // A failed call, a null name and an empty name all mean there is nothing to undo or redo. The
  // name is freed on this path too.
  if (!doc->GetUndoName(&name, redo) || !name || !*name) {
    CoTaskMemFree(name);
    ui->Enable(FALSE);
    return;
  }
  CString text;
  CMenu menu;
  // The caption is read from a freshly loaded menu, because SetText below changes the live item;
  // appending to that one would add another name on each update.
  if (GetEditMenuId() && menu.LoadMenu(GetEditMenuId())) {
    menu.GetMenuString(redo ? ID_EDIT_REDO_CMD : ID_EDIT_UNDO_CMD, text, MF_BYCOMMAND);
    menu.DestroyMenu();
  }
  text += " ";
  text += zep::FromUtf16(name).c_str();
  CoTaskMemFree(name);
  ui->Enable(TRUE);
  ui->SetText(text);
}

void CScrlPlugPropPage::OnCut() {
  if (CScrlPlugView* view = GetMainView()) {
    // Copy has to run while the selected events still exist.
    view->Copy();
    view->Delete();
  }
}
void CScrlPlugPropPage::OnCopy() {
  if (CScrlPlugView* view = GetMainView()) view->Copy();
}
void CScrlPlugPropPage::OnPaste() {
  if (CScrlPlugView* view = GetMainView()) view->Paste();
}
void CScrlPlugPropPage::OnDelete() {
  if (CScrlPlugView* view = GetMainView()) view->Delete();
}
void CScrlPlugPropPage::OnUpdateCut(CCmdUI* ui) {
  CScrlPlugView* view = GetMainView();
  ui->Enable(view && view->HasSelection() && IsCurrentBlockEditable());
}
void CScrlPlugPropPage::OnUpdateCopy(CCmdUI* ui) {
  CScrlPlugView* view = GetMainView();
  ui->Enable(view && view->HasSelection());
}
void CScrlPlugPropPage::OnUpdatePaste(CCmdUI* ui) {
  CScrlPlugView* view = GetMainView();
  // The clipboard is looked at last, and so only when the block could take a paste.
  ui->Enable(view && IsCurrentBlockEditable() && view->CanPaste());
}

void CScrlPlugPropPage::OnSelectAll() {
  CScrlPlugView* view = GetMainView();
  auto* doc = view ? dynamic_cast<CPlugDoc*>(view->GetDocument()) : nullptr;
  if (!doc) return;
  CWaitCursor wait;
  // Done before the document is opened, so the ranges are cleared even when the edit cannot start.
  view->ClearPaneRanges();
  CDocEdit edit(doc, "");
  if (!edit.IsOpen()) return;
  // Clearing first leaves the current block's events as the whole selection, even if events
  // elsewhere were selected before.
  doc->ClearEventSelection();
  doc->SelectBlockEvents(doc->m_posCurTrack, doc->m_posCurBlock, kAllEventKinds);
}

void CScrlPlugPropPage::OnCondTrackItem(UINT id) {
  if (CScrlPlugView* view = GetMainView()) view->OnCondTrackItem(id);
}

void CScrlPlugPropPage::OnCondTrackItemDialog(UINT id) {
  if (CScrlPlugView* view = GetMainView()) view->m_condTrackPane.ShowItemDialog(static_cast<int>(id - 5050));
}
