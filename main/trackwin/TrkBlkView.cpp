#include "main/trackwin/TrkBlkView.h"

#include <algorithm>
#include <cstdio>

#include "framework/doc/ViewHints.h"
#include "interfaces/MPGuids.h"
#include "interfaces/TrackWindowHost.h"
#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/appstate/SongEdit.h"
#include "main/song/BrevanoDoc.h"
#include "framework/view/CondTrackPane.h"
#include "framework/view/EventTransform.h"
#include "main/trackwin/BlkDoc.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/BlockSelector.h"
#include "main/files/WaveFileReader.h"
#include "main/trackwin/WavePeakCache.h"
#include "platform/win32/CodePage.h"
#include "main/trackwin/BlockTransform.h"
#include "main/trackwin/TrkBlkRoll.h"
#include "main/trackwin/TrkGeometry.h"
#include "main/trackwin/TrkParamView.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/SplitterWnd.h"

IMPLEMENT_DYNCREATE(CTrkBlkView, CView)

namespace {
constexpr UINT kCommandCopy = 57634, kCommandCut = 57635, kCommandPaste = 57637, kCommandDelete = 57632;
constexpr UINT kCommandMoveLeft = 50093, kCommandMoveRight = 50094;
}

BEGIN_MESSAGE_MAP(CTrkBlkView, CView)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_TRK_SYNCSCROLL, &CTrkBlkView::OnSyncScroll)
  ON_MESSAGE(WM_TRK_TICKTOX, &CTrkBlkView::OnTickToX)
  ON_MESSAGE(WM_TRK_XTOTICK, &CTrkBlkView::OnXToTick)
  ON_MESSAGE(WM_MP_POSITION, &CTrkBlkView::OnPosition)
  ON_COMMAND_RANGE(ID_ZOOM_X_LARGER, ID_ZOOM_Y_SMALLER, &CTrkBlkView::OnZoom)
  ON_UPDATE_COMMAND_UI_RANGE(ID_ZOOM_X_LARGER, ID_ZOOM_Y_SMALLER, &CTrkBlkView::OnUpdateZoom)
  ON_COMMAND_RANGE(ID_TOOL_FIRST, ID_TOOL_LAST, &CTrkBlkView::OnTool)
  ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_FIRST, ID_TOOL_LAST, &CTrkBlkView::OnUpdateTool)
  ON_COMMAND(ID_REFRESH_WAVES, &CTrkBlkView::OnRefreshWaves)
  ON_COMMAND_RANGE(32778, 32782, &CTrkBlkView::OnSelectionCommand)
  ON_COMMAND_RANGE(50090, 50092, &CTrkBlkView::OnSelectionCommand)
  ON_COMMAND(57642, &CTrkBlkView::OnSelectAll)
  ON_COMMAND(ID_RENAME_BLOCK, &CTrkBlkView::OnRenameBlock)
  ON_COMMAND_RANGE(ID_SECTION_FIRST, ID_SECTION_LAST, &CTrkBlkView::OnToggleSection)
  ON_COMMAND_RANGE(ID_SECTION_SETTINGS_FIRST, ID_SECTION_SETTINGS_LAST, &CTrkBlkView::OnSectionSettings)
  ON_MESSAGE(WM_TRK_TIMESELECT, &CTrkBlkView::OnTimeSelect)
  ON_UPDATE_COMMAND_UI(ID_RENAME_BLOCK, &CTrkBlkView::OnUpdateRenameBlock)
  ON_COMMAND(33463, &CTrkBlkView::OnCreateBlock)
  ON_COMMAND(kCommandCopy, &CTrkBlkView::OnEditCopy)
  ON_COMMAND(kCommandCut, &CTrkBlkView::OnEditCut)
  ON_COMMAND(kCommandPaste, &CTrkBlkView::OnEditPaste)
  ON_COMMAND(kCommandDelete, &CTrkBlkView::OnEditDelete)
  ON_COMMAND_RANGE(kCommandMoveLeft, kCommandMoveRight, &CTrkBlkView::OnMoveByGrid)
END_MESSAGE_MAP()

using namespace zep::trackwin;

namespace {
constexpr const char* kSection = "Track View Setup";
}

CTrkBlkView::CTrkBlkView() = default;

CTrkBlkView::~CTrkBlkView() {
  delete m_roll;
  delete m_table;
  delete m_cond;
}

CBrevanoDoc* CTrkBlkView::GetSong() const {
  auto* doc = dynamic_cast<ISongDocument*>(GetDocument());
  return doc ? &doc->Song() : nullptr;
}

CTrkParamView* CTrkBlkView::GetParamView() const {
  auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
  return splitter ? dynamic_cast<CTrkParamView*>(splitter->GetPane(0, 0)) : nullptr;
}

BOOL CTrkBlkView::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CLIPCHILDREN;
  return CView::PreCreateWindow(cs);
}

int CTrkBlkView::OnCreate(LPCREATESTRUCT cs) {
  if (CView::OnCreate(cs) == -1) return -1;
  CBrevanoDoc* song = GetSong();
  // A frame made without a song shows an empty block area.
  if (!song) return 0;
  CPluginManager* manager = song->GetMasterPluginManager();
  if (!manager) return -1;
  m_table = new CPluginTable(manager);
  m_blkDoc = static_cast<CBlkDoc*>(RUNTIME_CLASS(CBlkDoc)->CreateObject());
  if (!m_blkDoc) return -1;
  if (FAILED(m_blkDoc->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&m_client))) || !m_client) {
    m_blkDoc->GetIdentity()->Release();
    m_blkDoc = nullptr;
    return -1;
  }
  DWORD occasions = 0;
  if (FAILED(m_client->Connect(manager->HostUnknown(), m_table->Site(), 1, 0, &occasions))) {
    m_client->Release();
    m_client = nullptr;
    m_blkDoc = nullptr;
    return -1;
  }
  m_blkDoc->SetView(this);
  m_roll = new CTrkBlkRoll(m_blkDoc, song);
  m_roll->SetView(this);
  if (auto* app = dynamic_cast<ITrackWindowApp*>(AfxGetApp())) m_roll->m_displayResolution = app->GetDisplayResolution();
  m_roll->SetRows(GetParamView());
  if (!m_roll->CreatePane(this, 0, kRulerHeight, 100, 100, WS_CHILD | WS_VISIBLE)) return -1;
  // The conductor pane stays empty until the initial update embeds the section.
  m_cond = new CCondTrackPane(ID_SECTION_FIRST, ID_SECTION_SETTINGS_FIRST);
  if (!m_cond->Create(this, 0, 0, 0, 0, WS_CHILD | WS_VISIBLE) || !m_cond->CreateSite(m_blkDoc)) return -1;
  m_cond->SetParam(0, 4);
  if (CTrkParamView* params = GetParamView()) {
    params->SetBlockView(this);
    params->SetHeaderHeight(kRulerHeight);
  }
  if (CSongRegistry* songs = CSongRegistry::Get()) {
    songs->RegisterSongDoc(song, m_blkDoc);
    m_registered = song;
  }
  return 0;
}

void CTrkBlkView::OnDestroy() {
  SaveProfile();
  if (m_registered)
    if (CSongRegistry* songs = CSongRegistry::Get(); songs && songs->FindSongDoc(m_registered) == m_blkDoc)
      songs->UnregisterSongDoc(m_registered);
  m_registered = nullptr;
  if (CTrkParamView* params = GetParamView()) params->SetBlockView(nullptr);
  if (m_cond && m_cond->GetSafeHwnd()) m_cond->DestroyWindow();
  if (m_roll) {
    m_roll->DestroyWindow();
    delete m_roll;
    m_roll = nullptr;
  }
  if (m_client) {
    m_client->Disconnect();
    m_client->Release();
    m_client = nullptr;
  }
  m_blkDoc = nullptr;
  delete m_table;
  m_table = nullptr;
  CView::OnDestroy();
}

void CTrkBlkView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  if (!m_roll) return;
  m_hasSection = m_cond && m_cond->CreateSection();
  if (m_hasSection) {
    SectionViewSettings settings{m_roll->m_grid, static_cast<BYTE>(m_roll->m_playScroll ? 1 : 0),
                                 static_cast<BYTE>(m_scrollOff ? 1 : 0), kViewGrid | kViewPlayScroll | kViewScrollOff};
    m_cond->SendViewSettings(&settings);
  }
  LoadProfile();
  CRect client;
  GetClientRect(&client);
  LayoutPanes(client.Width(), client.Height());
  m_roll->RebuildAll();
  m_roll->Invalidate(FALSE);
}

int CTrkBlkView::TopHeight() const {
  if (!m_hasSection || !m_cond->GetSafeHwnd()) return kRulerHeight;
  CRect r;
  m_cond->GetClientRect(&r);
  return r.Height();
}

void CTrkBlkView::LayoutPanes(int cx, int cy) {
  const int top = TopHeight();
  if (m_cond && m_cond->GetSafeHwnd() && m_hasSection) m_cond->MoveWindow(0, 0, cx, top, TRUE);
  if (m_roll && m_roll->GetSafeHwnd()) m_roll->MovePane(0, top, cx, std::max(0, cy - top), TRUE);
  if (CTrkParamView* params = GetParamView()) params->SetHeaderHeight(top);
}

BOOL CTrkBlkView::ToggleSection(int index) {
  int change = 0;
  if (!m_hasSection || !m_cond->ToggleRow(index, &change)) return FALSE;
  CRect pane, client;
  m_cond->GetClientRect(&pane);
  GetClientRect(&client);
  m_cond->SetWindowPos(nullptr, 0, 0, client.Width(), std::max(0, pane.Height() + change),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayoutPanes(client.Width(), client.Height());
  if (CFrameWnd* frame = GetParentFrame(); frame && m_sectionMenuPosition >= 0) FillSectionMenus(frame->GetMenu(), m_sectionMenuPosition);
  return TRUE;
}

void CTrkBlkView::ShowSectionSettings(int index) {
  if (m_hasSection) m_cond->ShowItemDialog(index);
}

void CTrkBlkView::FillSectionMenus(CMenu* bar, int viewPosition) {
  if (!bar || !m_hasSection) return;
  m_sectionMenuPosition = viewPosition;
  if (CMenu* view = bar->GetSubMenu(2)) m_cond->BuildRowMenu(view, viewPosition);
  CMenu* insert = bar->GetSubMenu(3);
  if (!insert || insert->GetMenuItemCount() == 0 || insert->GetMenuItemID(0) != 32805) return;
  for (UINT id = ID_SECTION_SETTINGS_FIRST; id < ID_SECTION_SETTINGS_LAST; ++id) insert->DeleteMenu(id, MF_BYCOMMAND);
  m_cond->BuildPageMenu(insert, 6);
}

void CTrkBlkView::SetGrid(WORD grid) {
  if (!m_roll) return;
  m_roll->m_grid = grid;
  m_roll->Invalidate(FALSE);
  if (m_hasSection) m_cond->SendGridSetting(grid);
}

void CTrkBlkView::SetPlayScroll(BOOL on) {
  if (!m_roll) return;
  m_roll->m_playScroll = on;
  m_roll->Invalidate(FALSE);
  if (m_hasSection) m_cond->SendPlayScrollSetting(on ? 1 : 0);
}

void CTrkBlkView::SetScrollOff(BOOL on) {
  if (m_scrollOff == on) return;
  m_scrollOff = on;
  if (m_hasSection) m_cond->SendScrollOffSetting(on ? 1 : 0);
}

LRESULT CTrkBlkView::OnTimeSelect(WPARAM phase, LPARAM range) {
  if (m_roll) m_roll->SetTimeSelection(static_cast<short>(LOWORD(range)), static_cast<short>(HIWORD(range)), static_cast<int>(phase));
  if (m_hasSection)
    m_cond->SendSectionRange(static_cast<short>(LOWORD(range)), static_cast<short>(HIWORD(range)), static_cast<int>(phase));
  return 1;
}

// The shown sections are kept newest first; the profile lists them oldest first, each by the
// identifier the section gives it, so that showing them in that order restores the strip.
void CTrkBlkView::LoadSections() {
  CWinApp* app = AfxGetApp();
  if (!app || !m_hasSection) return;
  if (!app->GetProfileInt(kSection, "FirstBoot", 0)) {
    app->WriteProfileInt(kSection, "FirstBoot", 1);
    for (int index : {1, 2, 3}) ToggleSection(index);
    // Stored at once: a program that never reaches its exit would otherwise start next time
    // past its first start with no section listed.
    SaveSections();
    return;
  }
  for (int n = 0;; ++n) {
    char key[48];
    std::snprintf(key, sizeof key, "Master Track Section%d", n);
    const int id = static_cast<int>(app->GetProfileInt(kSection, key, -1));
    if (id == -1) break;
    // A stored identifier names the section; the pane toggles by its place in the list.
    const int index = m_cond->m_available.Find(id);
    if (index >= 0 && m_cond->m_shown.Find(id) < 0) ToggleSection(index);
  }
}

void CTrkBlkView::SaveSections() {
  CWinApp* app = AfxGetApp();
  if (!app || !m_hasSection) return;
  const int k = m_cond->m_shown.GetSize();
  char key[48];
  for (int n = 0; n < k; ++n) {
    std::snprintf(key, sizeof key, "Master Track Section%d", n);
    app->WriteProfileInt(kSection, key, m_cond->GetItemId(k - 1 - n));
  }
  std::snprintf(key, sizeof key, "Master Track Section%d", k);
  app->WriteProfileInt(kSection, key, -1);
}

void CTrkBlkView::LoadProfile() {
  CWinApp* app = AfxGetApp();
  m_zoomX = app ? static_cast<int>(app->GetProfileInt(kSection, "Zoom X", kDefaultZoomX)) : kDefaultZoomX;
  m_zoomY = app ? static_cast<int>(app->GetProfileInt(kSection, "Zoom Y", kDefaultZoomY)) : kDefaultZoomY;
  const int maximum = ComputeZoomMaximum();
  if (m_zoomX < 1) m_zoomX = 1;
  if (m_zoomY < 1) m_zoomY = 1;
  if (m_zoomX >= maximum) {
    m_zoomX = maximum;
    m_buttons[0] = FALSE;
  }
  if (m_zoomX == 1) m_buttons[1] = FALSE;
  if (m_zoomY >= kMaxRowZoom) {
    m_zoomY = kMaxRowZoom;
    m_buttons[2] = FALSE;
  }
  if (m_zoomY == 1) m_buttons[3] = FALSE;
  m_roll->SetZoom(m_zoomX);
  m_roll->SetRowZoom(m_zoomY);
  if (CTrkParamView* params = GetParamView()) params->SetRowZoom(m_zoomY);
  if (m_hasSection) m_cond->SendSectionZoom(m_roll->m_originX);
  UpdateHorizontalRange();
  PublishZoomButtons();
  LoadSections();
}

void CTrkBlkView::SaveProfile() {
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt(kSection, "Zoom X", m_zoomX);
    app->WriteProfileInt(kSection, "Zoom Y", m_zoomY);
  }
  SaveSections();
}

int CTrkBlkView::ComputeZoomMaximum() {
  CBrevanoDoc* song = GetSong();
  if (!song) return 512;
  CSongEdit read(song, 0);
  if (!read.IsOpen()) return 512;
  CRect client;
  GetClientRect(&client);
  return HorizontalZoomMaximum(song->GetSongEndTick(), client.Width());
}

void CTrkBlkView::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  LayoutPanes(cx, cy);
  m_buttons[0] = m_zoomX < ComputeZoomMaximum();
  UpdateHorizontalRange();
  PublishZoomButtons();
}

void CTrkBlkView::ZoomHorizontally(BOOL larger) {
  ZoomButtons b;
  m_zoomX = StepHorizontalZoom(m_zoomX, ComputeZoomMaximum(), larger != FALSE, &b);
  if (b.larger >= 0) m_buttons[0] = b.larger;
  if (b.smaller >= 0) m_buttons[1] = b.smaller;
  if (m_roll) m_roll->SetZoom(m_zoomX);
  if (m_hasSection) m_cond->SendSectionZoom(m_roll->m_originX);
  UpdateHorizontalRange();
  PublishZoomButtons();
  SaveProfile();
}

void CTrkBlkView::ZoomVertically(BOOL larger) {
  ZoomButtons b;
  const int old = m_zoomY;
  m_zoomY = StepVerticalZoom(m_zoomY, larger != FALSE, &b);
  if (b.larger >= 0) m_buttons[2] = b.larger;
  if (b.smaller >= 0) m_buttons[3] = b.smaller;
  if (old != m_zoomY) {
    if (CTrkParamView* params = GetParamView()) params->SetRowZoom(m_zoomY);
    if (m_roll) {
      m_roll->SetRowZoom(m_zoomY);
      m_roll->ClearDrawingCache();
      m_roll->Invalidate(FALSE);
    }
  }
  PublishZoomButtons();
  SaveProfile();
}

void CTrkBlkView::SetRowZoom(int level) {
  m_zoomY = std::clamp(level, kMinRowZoom, kMaxRowZoom);
  m_buttons[2] = m_zoomY < kMaxRowZoom;
  m_buttons[3] = m_zoomY > kMinRowZoom;
  if (m_roll) {
    m_roll->SetRowZoom(m_zoomY);
    m_roll->ClearDrawingCache();
    m_roll->Invalidate(FALSE);
  }
  PublishZoomButtons();
}

// The frame's zoom buttons show which way each zoom can still go.
void CTrkBlkView::PublishZoomButtons() {
  auto* frame = dynamic_cast<ITrackWindowFrame*>(GetParentFrame());
  if (!frame) return;
  for (UINT id = ID_ZOOM_X_LARGER; id <= ID_ZOOM_Y_SMALLER; ++id) frame->EnableSplitterButton(id, m_buttons[id - ID_ZOOM_X_LARGER]);
}

void CTrkBlkView::UpdateHorizontalRange() {
  CBrevanoDoc* song = GetSong();
  if (!song || !m_roll) return;
  CSongEdit read(song, 0);
  if (!read.IsOpen()) return;
  int length = song->GetSongEndTick();
  length = length > 0 ? length + length / 2 : 384000;
  m_hMax = m_roll->ContentXOfTick(length) / kScrollUnit;
  m_hPos = ScrollPositionOf(m_roll->m_originX);
  // Every edit asks again; most change neither the range nor the position.
  if (GetSafeHwnd() && (m_hMax != m_shownHMax || m_hPos != m_shownHPos)) ShowHorizontalBar();
}

void CTrkBlkView::ShowHorizontalBar() {
  SetScrollRange(SB_HORZ, 0, m_hMax, FALSE);
  SetScrollPos(SB_HORZ, m_hPos, TRUE);
  m_shownHMax = m_hMax;
  m_shownHPos = m_hPos;
}

void CTrkBlkView::ScrollRoll(int dx, int dy) {
  if (!m_roll) return;
  m_roll->ScrollBy(dx, dy);
  m_roll->UpdateWindow();
  FollowRollAcross(dx);
}

void CTrkBlkView::FollowRollAcross(int dx) {
  if (dx && m_hasSection) m_cond->SendSectionScroll(dx, 0);
  if (dx && !m_hasSection) {
    CRect ruler(0, 0, 0, kRulerHeight);
    CRect client;
    GetClientRect(&client);
    ruler.right = client.right;
    InvalidateRect(&ruler, FALSE);
  }
}

void CTrkBlkView::OnDraw(CDC* dc) {
  CRect client;
  GetClientRect(&client);
  CRect ruler(0, 0, client.right, kRulerHeight);
  if (m_roll && !m_hasSection) m_roll->DrawRuler(dc, ruler);
  else dc->FillSolidRect(&client, RGB(225, 225, 232));
}

void CTrkBlkView::HScroll(UINT code, int position) {
  if (!m_roll) return;
  CRect client;
  GetClientRect(&client);
  int p = 0, dx = 0;
  if (!HorizontalScrollStep(code, position, m_hPos, client.Width() / kScrollUnit, m_roll->m_originX, &p, &dx)) return;
  if (p > m_hMax) m_hMax = p;
  m_hPos = p;
  ShowHorizontalBar();
  ScrollRoll(dx, 0);
}

void CTrkBlkView::VScroll(UINT code, int position) {
  if (!m_roll) return;
  CRect client;
  GetClientRect(&client);
  const int H = client.Height();
  const int h = H > 20 ? H - 20 : H;
  int p = m_vPos, dy = 0;
  switch (code) {
    case SB_LINEUP:
      if (p == 0) return;
      --p;
      dy = -kScrollUnit;
      break;
    case SB_LINEDOWN:
      ++p;
      dy = kScrollUnit;
      break;
    case SB_PAGEUP:
      if (p < h / kScrollUnit) {
        dy = -p * kScrollUnit;
        p = 0;
      } else {
        p -= h / kScrollUnit;
        dy = -(h / kScrollUnit) * kScrollUnit;
      }
      break;
    case SB_PAGEDOWN:
      p += h / kScrollUnit;
      dy = (h / kScrollUnit) * kScrollUnit;
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      p = position;
      dy = p * kScrollUnit - m_roll->m_originY;
      break;
    default:
      return;
  }
  if (p > m_vMax) m_vMax = p;
  m_vPos = p;
  SetScrollRange(SB_VERT, 0, m_vMax, FALSE);
  SetScrollPos(SB_VERT, m_vPos, TRUE);
  ScrollRoll(0, dy);
  if (CTrkParamView* params = GetParamView()) params->ScrollPanes(0, dy);
}

void CTrkBlkView::ScrollRowsTo(int y, int total) {
  if (!m_roll) return;
  y = std::max(0, y);
  const int dy = y - m_roll->m_originY;
  m_vMax = std::max(total / kScrollUnit, 0);
  m_vPos = (y + kScrollUnit - 1) / kScrollUnit;
  if (m_vPos > m_vMax) m_vMax = m_vPos;
  if (GetSafeHwnd()) {
    SetScrollRange(SB_VERT, 0, m_vMax, FALSE);
    SetScrollPos(SB_VERT, m_vPos, TRUE);
  }
  if (dy == 0) return;
  ScrollRoll(0, dy);
  if (CTrkParamView* params = GetParamView()) params->ScrollPanes(0, dy);
}

void CTrkBlkView::OnHScroll(UINT code, UINT pos, CScrollBar*) { HScroll(code, static_cast<int>(pos)); }
void CTrkBlkView::OnVScroll(UINT code, UINT pos, CScrollBar*) { VScroll(code, static_cast<int>(pos)); }

BOOL CTrkBlkView::Wheel(UINT keys, short delta, bool key1, bool key2, bool key3) {
  CBrevanoDoc* song = GetSong();
  if (key1) {
    if (CWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, delta > 0 ? 50093 : 50094, 0);
    return TRUE;
  }
  if (key2 || key3) {
    if (m_roll && song) {
      const int step = GridStep();
      m_roll->ResizeSelected(delta < 0 ? step : -step, nullptr, key2 ? 1 : 0);
    }
    return TRUE;
  }
  const bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
  if (ctrl && shift) {
    if (auto* frame = dynamic_cast<ITrackWindowFrame*>(GetParentFrame())) {
      frame->ResizeParamPane(delta >= 0 ? -10 : 10);
    } else if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent())) {
      int left = 0, minimum = 0;
      splitter->GetColumnInfo(0, left, minimum);
      splitter->SetColumnInfo(0, std::max(0, left + (delta >= 0 ? -10 : 10)), minimum);
      splitter->RecalcLayout();
    }
    return TRUE;
  }
  if (ctrl) {
    ZoomHorizontally(delta > 0);
    return TRUE;
  }
  if (shift) {
    ZoomVertically(delta < 0);
    return TRUE;
  }
  if (delta == 0) return FALSE;
  HScroll(delta < 0 ? SB_LINERIGHT : SB_LINELEFT, 0);
  return TRUE;
}

BOOL CTrkBlkView::OnMouseWheel(UINT keys, short delta, CPoint) {
  const auto held = [](int key) { return (::GetKeyState(key) & 0x8000) != 0; };
  return Wheel(keys, delta, held('1'), held('2'), held('3'));
}

LRESULT CTrkBlkView::OnSyncScroll(WPARAM, LPARAM flags) {
  const int dx = ((flags & 2) ? kScrollUnit : 0) - ((flags & 1) ? kScrollUnit : 0);
  const int dy = ((flags & 8) ? kScrollUnit : 0) - ((flags & 4) ? kScrollUnit : 0);
  if (!m_roll) return 1;
  const int oldY = m_roll->m_originY;
  ScrollRoll(dx, dy);
  m_hPos = ScrollPositionOf(m_roll->m_originX);
  m_vPos = ScrollPositionOf(m_roll->m_originY);
  if (m_hPos > m_hMax) m_hMax = m_hPos;
  if (m_vPos > m_vMax) m_vMax = m_vPos;
  ShowHorizontalBar();
  SetScrollRange(SB_VERT, 0, m_vMax, FALSE);
  SetScrollPos(SB_VERT, m_vPos, TRUE);
  if (m_roll->m_originY != oldY)
    if (CTrkParamView* params = GetParamView()) params->ScrollPanes(0, m_roll->m_originY - oldY);
  return 1;
}

LRESULT CTrkBlkView::OnTickToX(WPARAM tick, LPARAM out) {
  if (!out || !m_roll) return 0;
  // Content x, as every editor answers its sections: they subtract their own origin.
  *reinterpret_cast<int*>(out) = m_roll->ContentXOfTick(static_cast<int>(tick));
  return 1;
}

LRESULT CTrkBlkView::OnXToTick(WPARAM x, LPARAM out) {
  if (!out || !m_roll) return 0;
  *reinterpret_cast<int*>(out) = m_roll->TickAtContentX(static_cast<int>(x));
  return 1;
}

LRESULT CTrkBlkView::OnPosition(WPARAM, LPARAM tick) {
  SetPlayPosition(static_cast<int>(tick));
  return 0;
}

void CTrkBlkView::SetPlayPosition(int tick) {
  if (!m_roll) return;
  if (m_hasSection) m_cond->ForwardPlayPosition(tick);
  m_roll->SetPlayPosition(tick);
  const int p = ScrollPositionOf(m_roll->m_originX);
  if (p > m_hMax) m_hMax = p;
  m_hPos = p;
  ShowHorizontalBar();
}

void CTrkBlkView::OnUpdate(CView*, LPARAM hint, CObject* object) {
  // Host notifications come from the block document (hint 0), tool hints with hint 2.
  if (hint == 1 || !object || !object->IsKindOf(RUNTIME_CLASS(CMPmsg))) return;
  OnSongNotify(static_cast<CMPmsg*>(object)->m_record);
}

void CTrkBlkView::OnSongNotify(const tagMPNOTIFY& record) {
  // A recording block's extent is the block area's alone; the view hint (the tool) is the
  // block area's and the conductor pane's.
  if (record.kind == MPNOTIFY_BLOCK_EXTENT) {
    if (m_roll) m_roll->OnSongHint(record);
    return;
  }
  if (record.kind == MPHINT_TOOL) {
    if (m_roll) m_roll->SetTool(ToolIndexOfHintValue(record.value));
    if (m_hasSection) m_cond->ForwardNotification(&record);
    return;
  }
  if (m_roll) m_roll->OnSongHint(record);
  if (m_hasSection) m_cond->ForwardNotification(&record);
  if (CTrkParamView* params = GetParamView()) params->OnSongNotify(record);
  if (record.kind == MPNOTIFY_EDIT) UpdateHorizontalRange();
}

void CTrkBlkView::SelectTool(int index) {
  if (m_roll) m_roll->SelectToolByIndex(index);
}

BOOL CTrkBlkView::IsCurrentTool(int index) const { return m_roll && m_roll->GetTool() == index; }

void CTrkBlkView::OnZoom(UINT id) {
  switch (id) {
    case ID_ZOOM_X_LARGER: ZoomHorizontally(TRUE); break;
    case ID_ZOOM_X_SMALLER: ZoomHorizontally(FALSE); break;
    case ID_ZOOM_Y_LARGER: ZoomVertically(TRUE); break;
    default: ZoomVertically(FALSE); break;
  }
}

void CTrkBlkView::OnUpdateZoom(CCmdUI* ui) { ui->Enable(IsButtonEnabled(ui->m_nID)); }
void CTrkBlkView::OnTool(UINT id) { SelectTool(static_cast<int>(id - ID_TOOL_FIRST)); }
void CTrkBlkView::OnUpdateTool(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(IsCurrentTool(static_cast<int>(ui->m_nID - ID_TOOL_FIRST)));
}

void CTrkBlkView::OnRefreshWaves() {
  if (m_roll) m_roll->RebuildPeakCaches();
}

BOOL CTrkBlkView::Copy() {
  if (!GetSong() || !m_blkDoc || !m_roll) return FALSE;
  COleDataSource* source = m_roll->CreateDataSource(nullptr);
  if (!source) return FALSE;
  source->SetClipboard();
  return TRUE;
}

int CTrkBlkView::GridStep() const {
  if (!m_roll) return 1;
  return (m_roll->m_grid & 0x8000) ? 1 : m_roll->GridTicks();
}

void CTrkBlkView::OnEditDelete() {
  if (m_roll) m_roll->DeleteSelection();
}

void CTrkBlkView::OnMoveByGrid(UINT id) {
  CBrevanoDoc* song = GetSong();
  if (!song || !m_roll) return;
  const int step = GridStep();
  CBlockCommand(song).MoveBlocks(TRUE, id == kCommandMoveLeft ? -step : step, 960);
}

BOOL CTrkBlkView::Cut() { return Copy() && m_roll && m_roll->DeleteSelectedBlocks(); }

BOOL CTrkBlkView::CanPaste() const {
  COleDataObject data;
  CClipFormat format;
  return data.AttachClipboard() && data.IsDataAvailable(format.m_format);
}

BOOL CTrkBlkView::Paste() {
  CBrevanoDoc* song = GetSong();
  if (!song || !m_roll) return FALSE;
  COleDataObject data;
  CClipFormat format;
  if (!data.AttachClipboard()) return FALSE;
  IStorage* storage = format.GetStorage(&data);
  if (!storage) return FALSE;
  const int time = m_pasteTime >= 0 ? m_pasteTime : song->GetSongPosition();
  const BOOL done = m_roll->PasteFromStorage(storage, time, m_pasteTrack);
  m_pasteTime = m_pasteTrack = -1;
  return done;
}

BOOL CTrkBlkView::RunSelectionCommand(UINT id) {
  CBrevanoDoc* song = GetSong();
  if (!song) return FALSE;
  {
    CSongEdit edit(song, 1, "");
    if (!edit.IsOpen()) return FALSE;
    CBlockSelector selector(song);
    switch (id) {
      case 32778:
      case 50090: selector.SelectTrackBlocks(nullptr, 0); break;
      case 32779: selector.SelectAfterPosition(); break;
      case 32780: selector.SelectBeforePosition(); break;
      case 32781: selector.InvertSelection(); break;
      case 32782: selector.SelectSameColour(); break;
      case 50091: selector.SelectNextBlock(); break;
      case 50092: selector.SelectPrevBlock(); break;
      default: return FALSE;
    }
  }
  if (id == 50091 || id == 50092) ScrollSelectedIntoView();
  if (m_roll) m_roll->Invalidate(FALSE);
  return TRUE;
}

void CTrkBlkView::ScrollSelectedIntoView() {
  CBrevanoDoc* song = GetSong();
  if (!song || !m_roll) return;
  CSongEdit read(song, 0);
  if (!read.IsOpen()) return;
  POSITION p = song->GetFirstSelectedBlockPosition();
  if (!p) return;
  POSITION track = nullptr, block = nullptr;
  song->GetNextSelectedBlock(&p, &track, &block);
  BlockData d;
  if (!song->GetBlockData(track, block, &d)) return;
  CRect client;
  m_roll->GetClientRect(&client);
  const int left = m_roll->TickAtClientX(0), right = m_roll->TickAtClientX(client.Width() - 10);
  if (d.start >= left && d.start <= right) return;
  const int x = m_roll->ContentXOfTick(d.start);
  const int origin = x < 11 ? 0 : x - 10;
  const int dx = origin - m_roll->m_originX;
  m_roll->SetScrollOrigin(origin, m_roll->m_originY);
  FollowRollAcross(dx);
  m_hPos = ScrollPositionOf(origin);
  if (m_hPos > m_hMax) m_hMax = m_hPos;
  ShowHorizontalBar();
}

BOOL CTrkBlkView::SelectAll() {
  CBrevanoDoc* song = GetSong();
  if (!song) return FALSE;
  CSongEdit edit(song, 1, "");
  if (!edit.IsOpen()) return FALSE;
  CBlockSelector(song).SelectAll();
  if (m_roll) m_roll->Invalidate(FALSE);
  return TRUE;
}

BOOL CTrkBlkView::SelectTrackFromHeader(POSITION track, UINT keys) {
  CBrevanoDoc* song = GetSong();
  if (!song || !track) return FALSE;
  CSongEdit edit(song, 1, "");
  if (!edit.IsOpen()) return FALSE;
  int mode = 0;
  if (keys & MK_CONTROL) {
    mode = 1;
    for (POSITION b = song->GetFirstBlockPosition(track); b;) {
      POSITION block = b;
      BlockData d;
      if (!song->GetNextBlockData(track, &b, &d)) break;
      if (song->IsBlockSelected(block)) mode = 2;
    }
  }
  CBlockSelector(song).SelectTrackBlocks(track, mode);
  if (m_roll) m_roll->Invalidate(FALSE);
  return TRUE;
}

BOOL CTrkBlkView::CreateBlock() {
  CBrevanoDoc* song = GetSong();
  if (!song) return FALSE;
  POSITION track = nullptr;
  TrackData td;
  {
    CSongEdit read(song, 0);
    if (!read.IsOpen()) return FALSE;
    track = song->GetCurrentTrack() ? song->GetCurrentTrack() : song->Tracks().FindIndex(1);
    if (!track || !song->GetTrackData(track, &td)) return FALSE;
  }
  // An audio track takes a wave file through the import (the file dialog is the caller's).
  if (td.type == TRACK_AUDIO) return FALSE;
  CSongEdit edit(song, 1, "Insert Block");
  if (!edit.IsOpen()) return FALSE;
  BlockData bd;
  InitBlockData(&bd);
  bd.start = song->GetSongPosition();
  bd.end = bd.start + 3840;
  POSITION block = song->InsertBlock(track, &bd, FALSE, 0, nullptr);
  if (!block) return FALSE;
  song->ClearBlockSelection();
  song->SelectBlock(track, block);
  return TRUE;
}

BOOL CTrkBlkView::ImportAudio(const std::vector<std::string>& paths, int time, POSITION start,
                              std::vector<std::string>* errors) {
  CBrevanoDoc* song = GetSong();
  if (!song) return FALSE;
  std::vector<std::string> failures;
  {
    CSongEdit edit(song, 1, "Import Audio");
    if (!edit.IsOpen()) return FALSE;
    song->ClearBlockSelection();
    POSITION from = start ? start : song->GetCurrentTrack();
    if (!from) from = song->Tracks().FindIndex(1);
    for (size_t i = 0; i < paths.size(); ++i) {
      const std::string& path = paths[i];
      // A file that is no readable wave changes no track.
      const int64_t duration = GetWaveFileDuration(path);
      if (duration < 0) {
        failures.push_back("Unexpected file format: " + path);
        continue;
      }
      // The first audio track from here (for the first file), else the first empty track,
      // which becomes an audio track as a normal change of this step.
      POSITION target = nullptr;
      for (POSITION t = from; t && !target;) {
        POSITION here = t;
        song->Tracks().GetNext(t);
        if (here == song->GetConductorTrack()) continue;
        TrackData td;
        if (!song->GetTrackData(here, &td)) continue;
        const bool empty = song->GetBlockCount(here) == 0;
        if (td.type == TRACK_AUDIO && (i == 0 || empty)) target = here;
        else if (empty) {
          // While the song plays or records a track keeps its type, and the change still
          // answers with the track: only what reads back as audio takes the wave.
          td.type = TRACK_AUDIO;
          TrackData now;
          if (song->SetTrackData(here, &td, FALSE) && song->GetTrackData(here, &now) && now.type == TRACK_AUDIO)
            target = here;
        }
      }
      if (!target) {
        TrackData nt;
        InitTrackData(&nt);
        nt.type = TRACK_AUDIO;
        int index = song->Tracks().GetCount();
        if (POSITION current = song->GetCurrentTrack(); current && song->GetTrackIndex(current, &index)) ++index;
        nt.number = static_cast<DWORD>(index);
        target = song->InsertTrack(&nt, TRUE, 0);
        if (!target) {
          failures.push_back("Out of memory");
          break;
        }
      }
      const int at = time >= 0 ? time : song->GetSongPosition();
      BlockData bd;
      InitBlockData(&bd);
      const size_t slash = path.find_last_of('/');
      std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
      if (const size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
      bd.name = name;
      bd.start = at;
      bd.end = song->TimeToTick(song->TickToTime(at) + duration);
      POSITION block = song->InsertBlock(target, &bd, FALSE, 0, nullptr);
      std::u16string wide = zep::ToUtf16(path);
      AudioBlockData region;
      region.path = reinterpret_cast<WCHAR*>(wide.data());
      region.regionStart = 0;
      region.regionEnd = duration;
      SongEventData ev;
      InitSongEventData(&ev);
      ev.kind = EVK_AUDIO;
      ev.size = kAudioBlockSize;
      ev.data = reinterpret_cast<BYTE*>(&region);
      if (!block || !song->InsertEvent(target, block, &ev, FALSE, 0)) {
        failures.push_back("Out of memory");
        break;
      }
      song->SelectBlock(target, block);
      from = target;
    }
  }
  if (errors) *errors = failures;
  // Each failure in its own message, after the step has closed.
  for (const std::string& text : failures) AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
  return failures.empty();
}

void CTrkBlkView::OnRenameBlock() {
  if (m_roll) m_roll->BeginRename();
}

void CTrkBlkView::OnUpdateRenameBlock(CCmdUI* ui) {
  CBrevanoDoc* song = GetSong();
  BOOL enable = FALSE;
  if (song && m_roll && !m_roll->IsRenaming()) {
    CSongEdit read(song, 0);
    enable = read.IsOpen() && song->GetSelectedBlockCount() == 1;
  }
  ui->Enable(enable);
}
