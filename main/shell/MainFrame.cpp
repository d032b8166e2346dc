/*
 * Runs a song's main window: it builds the bars, the two splitter panes and the status line, and
 * turns song, engine and timer messages into repaints, notifications and message boxes. Creation
 * makes the panes first, then the bars, and CompleteSetup finally ties the song to the window
 * through m_songWindow, the song's own route to the frame. Notification records travelling that
 * route belong to the message, so whichever end handles or drops one frees it. Commands pass
 * through OnCmdMsg, which sorts them by the command table's route between the frame and the panes.
 * Activation makes the frame's song the application's active one and moves the load timer and the
 * plug-in windows along with it. Closing undoes these ties in a fixed order before the document
 * goes.
 */
#include "main/shell/MainFrame.h"

#include "main/transport/FrameLink.h"

#include <algorithm>
#include <cstring>

#include "interfaces/EngineLink.h"
#include "interfaces/MPGuids.h"
#include "interfaces/MPTypes.h"
#include "interfaces/TrackWindowHost.h"
#include "main/host/PluginManager.h"
#include "main/shell/BrevanoApp.h"
#include "main/shell/CommandTable.h"
#include "main/shell/SingleInstance.h"
#include "main/shell/SongDocument.h"
#include "main/shell/SongPanes.h"
#include "main/shell/Splash.h"
#include "main/trackwin/TrkBlkView.h"
#include "main/trackwin/TrkParamView.h"
#include "main/shell/TransportBarHost.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/TaskMemory.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/Registry.h"
#include "platform/win32/RegistryBatch.h"

IMPLEMENT_DYNCREATE(CMainFrame, CTbBarFrm)

namespace {
constexpr UINT kReadyPrompt = 0xE001;
constexpr UINT kViewPluginPlaceholder = 33112, kDefaultWindowPlaceholder = 33330;
// Matches the command range 33100 to 33105, and bounds the shape number read from the profile.
constexpr int kPenShapes = 6;

// The profile section of the transport bar kept under a map key (kind - 1).
CString TransportBarSection(BYTE slot) {
  // The slot is the bar kind less one, so the bar of kind 2 keeps its settings under "TPToolBar1".
  // CompleteSetup reads and OnClose writes the same section, so the numbering must stay the same
  // in both.
  CString section;
  section.Format("TPToolBar%d", slot);
  return section;
}

// A posted notification record whose window went before it was handled.
void FreeDocNotifyPayload(WPARAM code, LPARAM value) {
  // Only this code carries a pointer in the value; with the other codes it is a plain number such
  // as a tick or flags, which must not reach the free call.
  if (code == DOC_NOTIFY_RECORD && value) SongTaskFree(reinterpret_cast<void*>(value));
}

// Builds a notification record for the song's listeners: the GUID goes to the record's start and
// the value to byte offset 40, both as raw bytes, so a change in the record's layout has to be
// followed here. Without a song nothing is sent.
void FireToSong(CBrevanoDoc* song, const GUID& kind, DWORD value40 = 0) {
  if (!song) return;
  tagMPNOTIFY rec;
  InitNotifyRecord(&rec);
  std::memcpy(&rec, &kind, sizeof kind);
  std::memcpy(reinterpret_cast<BYTE*>(&rec) + 40, &value40, sizeof value40);
  FireSongNotify(song, &rec);
}
}  // namespace

// ---------------------------------------------------------------- CColorStatusBar

BEGIN_MESSAGE_MAP(CColorStatusBar, CStatusBar)
  ON_WM_PAINT()
END_MESSAGE_MAP()

void CColorStatusBar::SetPaneTextColor(int pane, LPCTSTR text, COLORREF colour) {
  // The colour is only remembered here. OnPaint draws it, so the whole bar is invalidated even if
  // the text is the same as before.
  m_colours[pane] = colour;
  SetPaneText(pane, text);
  Invalidate(FALSE);
}

// Gives the pane back to the normal drawing: with its entry gone, OnPaint no longer paints over
// it.
void CColorStatusBar::ClearPaneColor(int pane, LPCTSTR text) {
  m_colours.erase(pane);
  SetPaneText(pane, text);
  Invalidate(FALSE);
}

// Returns FALSE for a pane without a colour of its own and then leaves the output as it was. A
// null output pointer is allowed when only the answer matters.
BOOL CColorStatusBar::GetPaneColor(int pane, COLORREF* colour) const {
  auto it = m_colours.find(pane);
  if (it == m_colours.end()) return FALSE;
  if (colour) *colour = it->second;
  return TRUE;
}

void CColorStatusBar::OnPaint() {
  // The normal painting must come first: it validates the window and draws all panes, and the
  // coloured ones are then painted over it through a client DC, which is not clipped to the update
  // region.
  CStatusBar::OnPaint();
  if (m_colours.empty()) return;
  CClientDC dc(this);
  CFont* font = GetFont();
  CFont* old = font ? dc.SelectObject(font) : nullptr;
  dc.SetBkMode(TRANSPARENT);
  for (const auto& [pane, colour] : m_colours) {
    CRect r;
    GetItemRect(pane, &r);
    // One pixel is left free on each side so that the fill does not cover the pane's edge.
    r.DeflateRect(1, 1);
    dc.FillSolidRect(&r, colour);
    dc.DrawText(GetPaneText(pane), &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  // The bar's font must be out of the DC before the DC is destroyed at the end of the scope.
  if (old) dc.SelectObject(old);
}

// ---------------------------------------------------------------- CFrameSongWindow

BOOL CFrameSongWindow::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // On success the record belongs to the queued message and OnSongNotify frees it. When there is
  // no window, or the queue refuses the message, nobody will receive it, so it is freed here; the
  // caller must not free it in either case.
  if (!m_window || !::PostMessage(m_window, message, wParam, lParam)) {
    // Other messages may carry anything in their parameters, so they are passed as code 0, which
    // FreeDocNotifyPayload ignores.
    FreeDocNotifyPayload(message == WM_DOC_NOTIFY ? wParam : 0, lParam);
    return FALSE;
  }
  return TRUE;
}

// Lets the song save the track view's parameters without knowing the frame: the window handle is
// looked up among the permanent windows, and the frame passes the call to its left pane. E_FAIL
// comes back when the window, the frame or the pane is absent.
HRESULT CFrameSongWindow::SaveTrackViewParameters(IStorage* storage) {
  auto* frame = m_window ? dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(m_window)) : nullptr;
  return frame ? frame->SaveTrackViewParameters(storage) : E_FAIL;
}

HRESULT CMainFrame::SaveTrackViewParameters(IStorage* storage) {
  auto* view = m_hWnd ? dynamic_cast<CTrkParamView*>(m_wndSplitter.GetPane(0, 0)) : nullptr;
  return view ? view->SaveParameters(storage) : E_FAIL;
}

// Follows the same ownership rule as PostMessage: with a window, OnSongNotify frees the record
// during the call; without one it is freed here and the result is 0.
LRESULT CFrameSongWindow::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!m_window) {
    FreeDocNotifyPayload(message == WM_DOC_NOTIFY ? wParam : 0, lParam);
    return 0;
  }
  return ::SendMessage(m_window, message, wParam, lParam);
}

// ---------------------------------------------------------------- CMainFrame

BEGIN_MESSAGE_MAP(CMainFrame, CTbBarFrm)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_ACTIVATE()
  ON_MESSAGE(WM_DOC_NOTIFY, &CMainFrame::OnSongNotify)
  ON_MESSAGE(WM_USER + 106, &CMainFrame::OnSongRequest)
  ON_MESSAGE(WM_AUDIO_CHANNEL_CHANGED, &CMainFrame::OnAudioChannelChanged)
  ON_MESSAGE(WM_AUDIO_CHANNELS_CHANGED, &CMainFrame::OnAudioChannelChanged)
  ON_MESSAGE(WM_AUDIO_MIXER_CHANGED, &CMainFrame::OnAudioMixerChanged)
  ON_MESSAGE(WM_ENGINE_STATUS, &CMainFrame::OnEngineStatus)
  ON_MESSAGE(zep::shell::WM_HANDOVER_COMMAND, &CMainFrame::OnHandOver)
  ON_MESSAGE(zep::shell::WM_HANDOVER_OPEN, &CMainFrame::OnHandOverOpen)
  ON_MESSAGE(WM_DOC_COMMAND, &CMainFrame::OnDocCommand)
  ON_MESSAGE(WM_FRAME_REACTIVATE, &CMainFrame::OnReactivate)
  ON_MESSAGE(WM_ACTIVATEAPP, &CMainFrame::OnActivateApp)
  ON_MESSAGE(WM_QUERYENDSESSION, &CMainFrame::OnQueryEndSession)
  ON_MESSAGE(WM_POWER, &CMainFrame::OnPower)
  ON_MESSAGE(WM_DEVICECHANGE, &CMainFrame::OnDeviceChange)
  ON_WM_SETTINGCHANGE()
  ON_COMMAND_RANGE(33100, 33105, &CMainFrame::OnPenShape)
  ON_UPDATE_COMMAND_UI_RANGE(33100, 33105, &CMainFrame::OnUpdatePenShape)
  ON_COMMAND_RANGE(32820, 32828, &CMainFrame::OnSongFrame)
  ON_COMMAND(59392, &CMainFrame::OnViewBarMain)
  ON_UPDATE_COMMAND_UI(59392, &CMainFrame::OnUpdateViewBar)
  ON_COMMAND_RANGE(33322, 33323, &CMainFrame::OnViewBar)
  ON_COMMAND(32818, &CMainFrame::OnViewWindowBar)
  ON_UPDATE_COMMAND_UI(32818, &CMainFrame::OnUpdateViewBar)
  ON_COMMAND_RANGE(32851, 32853, &CMainFrame::OnViewBar)
  ON_UPDATE_COMMAND_UI_RANGE(32851, 32853, &CMainFrame::OnUpdateViewBar)
  ON_UPDATE_COMMAND_UI_RANGE(33322, 33323, &CMainFrame::OnUpdateViewBar)
  ON_COMMAND(50101, &CMainFrame::OnActivateTrackView)
  ON_COMMAND_RANGE(50010, 50021, &CMainFrame::OnTransportRange)
  ON_COMMAND_RANGE(50030, 50036, &CMainFrame::OnLocationCommand)
  ON_COMMAND_RANGE(50040, 50043, &CMainFrame::OnRecordingBarCommand)
  ON_COMMAND_RANGE(50060, 50067, &CMainFrame::OnLoopCommand)
  ON_COMMAND_RANGE(50000, 50001, &CMainFrame::OnTrackSelect)
  ON_COMMAND_RANGE(50050, 50053, &CMainFrame::OnZoomCommand)
  ON_COMMAND_RANGE(32809, 32814, &CMainFrame::OnToolCommand)
  ON_UPDATE_COMMAND_UI_RANGE(32809, 32814, &CMainFrame::OnUpdateTool)
  ON_COMMAND_RANGE(33324, 33326, &CMainFrame::OnScrollMode)
  ON_UPDATE_COMMAND_UI_RANGE(33324, 33326, &CMainFrame::OnUpdateScrollMode)
  ON_COMMAND(50100, &CMainFrame::OnScrollModeSwitch)
  ON_COMMAND_RANGE(32854, 32856, &CMainFrame::OnAudioMode)
  ON_UPDATE_COMMAND_UI_RANGE(32854, 32856, &CMainFrame::OnUpdateAudioMode)
  ON_COMMAND_RANGE(33331, 33458, &CMainFrame::OnDefaultWindowItem)
  ON_UPDATE_COMMAND_UI_RANGE(33331, 33458, &CMainFrame::OnUpdateDefaultWindowItem)
  ON_COMMAND(33459, &CMainFrame::OnSendAllNotesOff)
  ON_COMMAND(kOpenDefaultWindowCommand, &CMainFrame::OpenDefaultWindow)
  ON_COMMAND_RANGE(32790, 32794, &CMainFrame::OnMidiSettings)
  ON_COMMAND_RANGE(33464, 33465, &CMainFrame::OnMidiSettings)
  ON_COMMAND(32772, &CMainFrame::OnSyncSettings)
  ON_COMMAND_RANGE(32795, 32796, &CMainFrame::OnAudioSettings)
  ON_COMMAND(32798, &CMainFrame::OnMetronome)
  ON_COMMAND(32799, &CMainFrame::OnRecordPlayback)
  ON_COMMAND_RANGE(33121, 33321, &CMainFrame::OnEffect)
  ON_UPDATE_COMMAND_UI_RANGE(33121, 33321, &CMainFrame::OnUpdateEffect)
  ON_COMMAND_RANGE(33466, 33766, &CMainFrame::OnVstEffect)
  ON_UPDATE_COMMAND_UI_RANGE(33466, 33766, &CMainFrame::OnUpdateVstEffect)
  ON_COMMAND(32801, &CMainFrame::OnRemoteControl)
  ON_COMMAND(32850, &CMainFrame::OnToneGenerator)
  ON_COMMAND(32803, &CMainFrame::OnWaveEditorSetting)
  ON_COMMAND(32800, &CMainFrame::OnShortcutKey)
  ON_COMMAND(32816, &CMainFrame::OnWindowLayoutSet)
  ON_COMMAND(57640, &CMainFrame::OnRepeat)
  ON_COMMAND_RANGE(ID_MIDI_JOB_FIRST, ID_MIDI_JOB_LAST, &CMainFrame::OnPluginJob)
  ON_UPDATE_COMMAND_UI_RANGE(ID_MIDI_JOB_FIRST, ID_MIDI_JOB_LAST, &CMainFrame::OnUpdateSelectionMidi)
  ON_COMMAND_RANGE(ID_AUDIO_JOB_FIRST, ID_AUDIO_JOB_LAST, &CMainFrame::OnPluginJob)
  ON_UPDATE_COMMAND_UI_RANGE(ID_AUDIO_JOB_FIRST, ID_AUDIO_JOB_LAST, &CMainFrame::OnUpdateAudioJob)
  ON_COMMAND(33462, &CMainFrame::OnResetAudio)
  ON_UPDATE_COMMAND_UI(33462, &CMainFrame::OnUpdateResetAudio)
  ON_COMMAND(33117, &CMainFrame::OnBackgroundColour)
  ON_COMMAND(33460, &CMainFrame::OnRefreshWaves)
  ON_COMMAND(57643, &CMainFrame::OnUndo)
  ON_COMMAND(57644, &CMainFrame::OnRedo)
  ON_UPDATE_COMMAND_UI(57643, &CMainFrame::OnUpdateUndo)
  ON_UPDATE_COMMAND_UI(57644, &CMainFrame::OnUpdateRedo)
  ON_COMMAND_RANGE(32805, 32806, &CMainFrame::OnMeasureDialog)
  ON_COMMAND(32777, &CMainFrame::OnHistory)
  ON_UPDATE_COMMAND_UI(32777, &CMainFrame::OnUpdateHistory)
  ON_COMMAND(32785, &CMainFrame::OnMoveBlock)
  ON_UPDATE_COMMAND_UI(32785, &CMainFrame::OnUpdateSelectionMidiOrAudio)
  ON_COMMAND(34157, &CMainFrame::OnBlockProperties)
  ON_COMMAND(32773, &CMainFrame::OnImportAudio)
  ON_COMMAND(32774, &CMainFrame::OnExportAudio)
  ON_UPDATE_COMMAND_UI(32774, &CMainFrame::OnUpdateExportAudio)
  ON_UPDATE_COMMAND_UI(34157, &CMainFrame::OnUpdateSelectionMidiOrAudio)
  ON_COMMAND(34158, &CMainFrame::OnTrackProperties)
  ON_UPDATE_COMMAND_UI(34158, &CMainFrame::OnUpdateCurrentTrack)
  ON_COMMAND(32807, &CMainFrame::OnInsertTrack)
  ON_COMMAND(32808, &CMainFrame::OnDeleteTrack)
  ON_UPDATE_COMMAND_UI(32808, &CMainFrame::OnUpdateCurrentTrack)
  ON_COMMAND(33114, &CMainFrame::OnBlockColour)
  ON_UPDATE_COMMAND_UI(33114, &CMainFrame::OnUpdateSelectionMidiOrAudio)
  ON_COMMAND(32783, &CMainFrame::OnUnmixBlocks)
  ON_COMMAND(32784, &CMainFrame::OnMixBlocks)
  ON_UPDATE_COMMAND_UI_RANGE(32783, 32784, &CMainFrame::OnUpdateSelectionMidi)
  ON_COMMAND(32786, &CMainFrame::OnCreateLinkBlocks)
  ON_UPDATE_COMMAND_UI(32786, &CMainFrame::OnUpdateSelectionMidiOrAudio)
  ON_COMMAND(32787, &CMainFrame::OnConvertToNormal)
  ON_UPDATE_COMMAND_UI(32787, &CMainFrame::OnUpdateSelectionLink)
  ON_COMMAND(33329, &CMainFrame::OnDeleteDisplayedEvents)
  ON_UPDATE_COMMAND_UI(33329, &CMainFrame::OnUpdateSelectionMidiOrAudio)
  ON_COMMAND(34159, &CMainFrame::OnTrackInformation)
  ON_COMMAND(50249, &CMainFrame::OnStepRest)
  ON_COMMAND_RANGE(50250, 50281, &CMainFrame::OnNotePaletteCommand)
  ON_UPDATE_COMMAND_UI_RANGE(50249, 50281, &CMainFrame::OnUpdateNotePaletteCommand)
  ON_COMMAND_RANGE(50290, 50297, &CMainFrame::OnNotePaletteCommand)
  ON_UPDATE_COMMAND_UI_RANGE(50290, 50297, &CMainFrame::OnUpdateNotePaletteCommand)
  ON_UPDATE_COMMAND_UI(34159, &CMainFrame::OnUpdateTrackInformation)
  ON_MESSAGE(WM_REMOTE_COMMAND, &CMainFrame::OnRemoteMessage)
  ON_COMMAND_RANGE(50080, 50083, &CMainFrame::OnGridStep)
  ON_COMMAND_RANGE(500, 628, &CMainFrame::OnPluginOpen)
  ON_COMMAND_RANGE(650, 778, &CMainFrame::OnPluginShow)
  ON_COMMAND_RANGE(800, 928, &CMainFrame::OnPluginUnload)
  ON_COMMAND_RANGE(32830, 32838, &CMainFrame::OnPluginWindowItem)
  ON_COMMAND(32839, &CMainFrame::OnWindowOthers)
  ON_COMMAND(32829, &CMainFrame::OnSongOthers)
  ON_WM_INITMENUPOPUP()
  ON_WM_DROPFILES()
  ON_CBN_SELCHANGE(IDC_GRID_NOTE, &CMainFrame::OnGridChange)
  ON_CBN_SELCHANGE(IDC_GRID_KIND, &CMainFrame::OnGridChange)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() {
  // The rule for freeing undelivered records holds for the message number, not for one frame, so
  // the first frame registers it and later ones skip it.
  static bool payloadRule = false;
  if (!payloadRule) {
    AfxSetPostedPayloadFree(WM_DOC_NOTIFY, FreeDocNotifyPayload);
    payloadRule = true;
  }
  if (CWinApp* app = AfxGetApp()) {
    // Read as unsigned, so a negative saved value turns into a huge one, fails the range test and
    // falls back to shape 0 just like 6 or more.
    const UINT tool = app->GetProfileInt("Track View Setup", "DE Tool", 0);
    m_penShape = tool < kPenShapes ? static_cast<BYTE>(tool) : 0;
  }
}

// The transport bars are allocated one by one and owned by the map, so they need deleting here;
// the other bars are members of the frame.
CMainFrame::~CMainFrame() { DestroyTransportBars(); }

// Takes a kind counted from 1 and looks up slot kind - 1. The result is null when no bar of that
// kind was registered or its window could not be made.
CTPToolBar* CMainFrame::GetTransportBar(int kind) const {
  auto it = m_transportBars.find(static_cast<BYTE>(kind - 1));
  return it == m_transportBars.end() ? nullptr : it->second;
}

void CMainFrame::DestroyTransportBars() {
  CBrevanoApp* app = GetBrevanoApp();
  for (auto& [kind, bar] : m_transportBars) {
    // The watcher keeps pointers to the bars, so each one is taken out before it is deleted. At
    // program end there may be no application object left to ask.
    if (app) app->ModalWatcher().RemoveBar(bar);
    delete bar;
  }
  m_transportBars.clear();
}

BOOL CMainFrame::CreateTransportBars() {
  HKEY key = nullptr;
  // A missing key is no error: the frame then simply opens without transport bars. FALSE would
  // make OnCreate give up the whole window.
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kTransportBarKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return TRUE;
  char name[256];
  for (DWORD i = 0;; ++i) {
    // The call overwrites this with the length of the name it found, so it has to be set back to
    // the full buffer size on each pass; otherwise a longer name after a short one would not fit
    // and would end the loop.
    DWORD length = sizeof name;
    if (RegEnumKeyEx(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    DWORD kind = 0, size = sizeof kind, type = 0;
    HKEY sub = nullptr;
    if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      // A value that is absent or not a DWORD counts as kind 0, which the range test below
      // rejects, so one bad registry entry costs only its own bar.
      if (RegQueryValueEx(sub, "Bar Type", nullptr, &type, reinterpret_cast<BYTE*>(&kind), &size) != ERROR_SUCCESS ||
          type != REG_DWORD)
        kind = 0;
      RegCloseKey(sub);
    }
    if (kind < TRANSPORT_BAR || kind > LOCATION_BAR) continue;
    // GetSong already works here because the base class's OnCreate has made the panes, and the
    // song is found through the right pane's document.
    auto* bar = new CTPToolBar(GetSong(), name);
    const BYTE slot = static_cast<BYTE>(kind - 1);
    // A second bar of a kind replaces the first, which goes: no bar is left without an owner.
    if (CTPToolBar* earlier = m_transportBars[slot]) {
      m_transportOrder.erase(std::remove(m_transportOrder.begin(), m_transportOrder.end(), earlier), m_transportOrder.end());
      m_shownBars.erase(earlier);
      if (CBrevanoApp* app = GetBrevanoApp()) app->ModalWatcher().RemoveBar(earlier);
      delete earlier;
    }
    m_transportBars[slot] = bar;
    // The window id follows from the kind, for example 111 for kind 1. Since a kind has at most
    // one bar at a time, the ids stay distinct, which the saved bar layout relies on to find a bar
    // again.
    if (!bar->CreateBar(this, 110 + kind)) {
      // Erasing the slot matters as much as deleting the bar: later code walks the map and uses
      // its pointers without a null test.
      delete bar;
      m_transportBars.erase(slot);
      continue;
    }
    bar->EnableDockingEx(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    // Each on a row of its own for now; DockTransportBars pairs them once the frame has its
    // layout (bars have no places to dock beside before that).
    DockControlBar(bar, AFX_IDW_DOCKBAR_TOP);
    // Keeps the registry's order, which DockTransportBars uses for pairing; the map is sorted by
    // kind instead.
    m_transportOrder.push_back(bar);
    bar->OnDocked();
    if (CBrevanoApp* app = GetBrevanoApp()) app->ModalWatcher().AddBar(bar);
  }
  RegCloseKey(key);
  return TRUE;
}

void CMainFrame::DockTransportBars() {
  // In pairs: a bar without a waiting partner starts a new row, the next docks right of it.
  CTPToolBar* partner = nullptr;
  // With bars A, B and C, A waits as partner, B docks right of A and clears it, and C stays alone
  // on its row. A bar without a window is passed over and does not use up a partner.
  for (CTPToolBar* bar : m_transportOrder) {
    if (!bar->m_hWnd) continue;
    if (!partner) {
      partner = bar;
      continue;
    }
    DockRightOf(bar, partner);
    bar->OnDocked();
    partner = nullptr;
  }
  RecalcLayout();
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  // The base class may refuse the creation; only afterwards are the class name and the place set,
  // so that its defaults do not replace them.
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.lpszClass = "VELTRA-BrevanoAppClass";
  // The default place: cascaded by the number of open songs.
  if (cs.x == static_cast<int>(0x80000000)) {
    // The steps start again after eight songs: with 9 open, n is 1 and the window goes to 64, 64,
    // the same place as with one. This keeps the title bars on the screen.
    const int n = GetBrevanoApp() ? GetBrevanoApp()->GetSongCount() % 8 : 0;
    cs.x = cs.y = 40 + 24 * n;
    cs.cx = 1000;
    cs.cy = 680;
  }
  return TRUE;
}

// Succeeds only if both the window and its button resource are there. The rectangle is empty
// because docking gives the bar its place and size.
BOOL CMainFrame::CreateBar(CToolBar& bar, UINT id, UINT resource, DWORD extraStyle) {
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | extraStyle;
  return bar.CreateEx(this, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), id) && bar.LoadToolBar(resource);
}

BOOL CMainFrame::CreateGridBar() {
  const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_GRIPPER | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED;
  if (!m_wndGridBar.CreateEx(this, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), IDW_GRID_BAR)) return FALSE;
  m_wndGridBar.SetWindowText("Grid Bar");
  // The label "Grid" on the bar's first place, then the note and the kind combo.
  const UINT label = IDC_GRID_LABEL;
  if (!m_wndGridBar.SetButtons(&label, 1)) return FALSE;
  // Turns the one button into a 30 pixel gap; the label, created next, is a child of the bar and
  // ends at pixel 28, inside that gap.
  m_wndGridBar.SetButtonInfo(0, IDC_GRID_LABEL, TBBS_SEPARATOR, 30);
  CreateLocalizedFont(&m_gridFont, 8, this, FW_NORMAL, "MS UI Gothic", "Arial");
  if (!m_gridLabel.Create("Grid", WS_CHILD | WS_VISIBLE, CRect(0, 3, 28, 16), &m_wndGridBar, 0xFFFF)) return FALSE;
  if (m_gridFont.GetSafeHandle()) m_gridLabel.SetFont(&m_gridFont);
  if (!m_wndGridBar.CreateCombos(IDC_GRID_NOTE, IDC_GRID_KIND)) return FALSE;
  m_wndGridBar.m_length.LoadImages(157);
  m_wndGridBar.m_tuplet.LoadImages(158);
  return TRUE;
}

void CMainFrame::DockRightOf(CControlBar* bar, CControlBar* left) {
  // The left bar's rectangle is only right once the layout has placed it; several bars may have
  // been docked since the last layout.
  RecalcLayout(TRUE);
  CRect r;
  left->GetWindowRect(&r);
  // The rectangle lies nearly on top of the left bar. Being one pixel further right, it makes the
  // docking code sort the new bar into the same row just after the left one.
  r.OffsetRect(1, 0);
  const DWORD style = left->GetBarStyle();
  UINT side = AFX_IDW_DOCKBAR_TOP;
  // The new bar goes to the side where its neighbour is docked, with the top as fallback for a
  // neighbour that has no alignment.
  if (style & CBRS_ALIGN_TOP) side = AFX_IDW_DOCKBAR_TOP;
  else if (style & CBRS_ALIGN_BOTTOM) side = AFX_IDW_DOCKBAR_BOTTOM;
  else if (style & CBRS_ALIGN_LEFT) side = AFX_IDW_DOCKBAR_LEFT;
  else if (style & CBRS_ALIGN_RIGHT) side = AFX_IDW_DOCKBAR_RIGHT;
  DockControlBar(bar, side, &r);
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  // The base class calls OnCreateClient from here, so both panes and their document exist before
  // any bar is made. Returning -1 at any step makes the window's creation fail.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  if (!CreateBar(m_wndToolBar, IDW_MAIN_TOOLBAR, IDR_MAINFRAME, CBRS_SIZE_DYNAMIC)) return -1;
  if (!CreateGridBar()) return -1;
  if (!CreateBar(m_wndDrawEditBar, IDW_DRAWEDIT_BAR, 159, CBRS_SIZE_FIXED)) return -1;
  CString drawEdit;
  drawEdit.LoadString(110);
  m_wndDrawEditBar.SetWindowText(drawEdit);
  // Five separators make five panes without indicator strings; their ids, styles and widths are
  // set further down, when the bars are docked.
  static const UINT kIndicators[5] = {ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR, ID_SEPARATOR};
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, 5))
    return -1;
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
  m_wndGridBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  m_wndDrawEditBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
  EnableDocking(CBRS_ALIGN_ANY);
  // The order counts: each DockRightOf reads the place of the bar docked just before it.
  // EnableDocking on the frame must come first, since it makes the dock bars that receive them.
  DockControlBar(&m_wndToolBar);
  DockRightOf(&m_wndGridBar, &m_wndToolBar);
  DockRightOf(&m_wndDrawEditBar, &m_wndGridBar);
  // The Window bar on a row of its own below them; the frame goes on without it.
  if (m_wndWindowBar.Create(this)) {
    m_wndWindowBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndWindowBar, AFX_IDW_DOCKBAR_TOP);
  }
  if (!CreateTransportBars()) return -1;
  // Gives the panes the ids 0 to 4. Only pane 0, the prompt, stretches; 1 shows dropouts and
  // overloads, 2 the CPU load and 3 the disk load.
  for (int i = 0; i < 5; ++i) m_wndStatusBar.SetPaneInfo(i, i, i == 0 ? SBPS_STRETCH : SBPS_NORMAL, kStatusPaneWidths[i]);
  // From here on m_songWindow can deliver, but the song does not know of it until CompleteSetup.
  m_songWindow.SetWindow(m_hWnd);
  SetLoadPanes(0, 0);
  return 0;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
  if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_BORDER))
    return FALSE;
  CWinApp* app = AfxGetApp();
  // OnDestroy stores the left pane's client width under the same name, so the divider comes back
  // where the user left it.
  const int width = app ? static_cast<int>(app->GetProfileInt("Track View Setup", "ParamView Width", 360)) : 360;
  // Both views get a copy of the same context and so the same document. A null context is replaced
  // by an empty one.
  CCreateContext local;
  if (context) local = *context;
  // The track window: its track-parameter view on the left, its block-area view on the right.
  if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CTrkParamView), CSize(width, 200), &local) ||
      !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CTrkBlkView), CSize(0, 0), &local))
    return FALSE;
  // The zoom buttons at the block area's bars: a larger zoom value shows more of the song across
  // and taller rows down, so the first button of each bar zooms out.
  m_wndSplitter.m_callback = &CMainFrame::OnZoomButton;
  constexpr UINT kZoomOut = 5019, kZoomIn = 2005, kZoomOutOff = 6009, kZoomInOff = 6008;
  const struct {
    int orientation;
    UINT id, face, greyed;
  } buttons[] = {{0, ID_ZOOM_X_LARGER, kZoomOut, kZoomOutOff}, {0, ID_ZOOM_X_SMALLER, kZoomIn, kZoomInOff},
                 {1, ID_ZOOM_Y_SMALLER, kZoomOut, kZoomOutOff}, {1, ID_ZOOM_Y_LARGER, kZoomIn, kZoomInOff}};
  for (const auto& b : buttons)
    if (!m_wndSplitter.AddZoomButton(0, 1, b.orientation, b.id, b.face, b.face, b.greyed)) return FALSE;
  // The block-area pane takes the frame's commands (and through it the song's).
  if (auto* view = dynamic_cast<CView*>(m_wndSplitter.GetPane(0, 1))) SetActiveView(view, FALSE);
  return TRUE;
}

// The right pane's view is the frame's one link to its document. The result is null before the
// splitter exists or when the pane is no view, so GetSong and its callers have to test for null.
CSongDocument* CMainFrame::GetSongDocument() {
  CWnd* pane = m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr;
  auto* view = dynamic_cast<CView*>(pane);
  return view ? dynamic_cast<CSongDocument*>(view->GetDocument()) : nullptr;
}

CBrevanoDoc* CMainFrame::GetSong() {
  CSongDocument* doc = GetSongDocument();
  return doc ? &doc->Song() : nullptr;
}

void CMainFrame::FillFrameMenu(CMenu* bar) {
  if (!bar) return;
  // The popups are found by position, 2 here and 5 below, so reordering the menu bar's resource
  // means changing these numbers.
  if (CMenu* view = bar->GetSubMenu(2)) {
    // The placeholder is gone after the first filling, so a second call on the same menu does not
    // insert the plug-in entries again.
    const int placeholder = view->GetMenuItemCount() > 0 && view->GetMenuItemID(0) == kViewPluginPlaceholder;
    if (placeholder) view->DeleteMenu(0, MF_BYPOSITION);
    const int pluginItems = placeholder ? BuildPluginMenu(view, true, 0, 0) : 0;
    // The section menus are filled after the plug-in entries because their position depends on
    // them: a result of 3 from BuildPluginMenu is passed on as 9.
    if (auto* blocks = dynamic_cast<CTrkBlkView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr))
      blocks->FillSectionMenus(bar, pluginItems + 6);
  }
  FillJobMenus(bar);
  FillEffectPopupOf(bar);
  if (CMenu* setup = bar->GetSubMenu(5))
    for (int i = 0; i < setup->GetMenuItemCount(); ++i)
      if (CMenu* sub = setup->GetSubMenu(i); sub && sub->GetMenuItemCount() == 1 && sub->GetMenuItemID(0) == kDefaultWindowPlaceholder) {
        // The popup has to hold exactly the one placeholder to qualify, so other setup popups and
        // one that is already filled stay as they are.
        sub->DeleteMenu(0, MF_BYPOSITION);
        FillDefaultWindowMenu(sub);
      }
}

// Finishes what creation could not do because it needs the document attached and all bars present.
// The order matters: menus are filled before they get icons, and the transport bars are paired
// before the saved layout is applied over that pairing.
void CMainFrame::CompleteSetup() {
  if (CBrevanoDoc* song = GetSong()) song->SetMainWindow(&m_songWindow);
  LoadDefaultWindow();
  FillFrameMenu(GetMenu());
  if (auto* blocks = dynamic_cast<CTrkBlkView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr)) {
    // Both callbacks hold this frame's pointer, so the view must not call them once the frame is
    // gone; as its child window it goes with the frame.
    blocks->m_contextMenuBuilder = [this] { return BuildContextMenu(); };
    blocks->m_chooseAudioFile = [this] { return ChooseImportAudioFile(); };
  }
  if (CBrevanoApp* brevano = GetBrevanoApp()) {
    brevano->AddWindowListEntry(0, m_hWnd, nullptr, nullptr);
    // The window list opens by default; only a stored 0 keeps it closed.
    if (brevano->GetProfileInt("Settings", "Window List", 1)) brevano->OpenWindowList();
  }
  RebuildLayoutMenu();
  if (CMenu* bar = GetMenu()) {
    // Runs after all the menu building above so that the inserted entries get icons as well.
    SetMenuIcons(bar);
    DrawMenuBar();
  }
  m_wndGridBar.SetGrid(BlockArea().GetGridValue());
  // The draw/edit bar's interval box; the saved bar layout only fits a bar that has it.
  const BOOL intervalControls = m_wndDrawEditBar.CreateControls(kIntervalEditId, kIntervalSpinId);
  if (intervalControls) {
    CWinApp* app = AfxGetApp();
    // OnDestroy writes the interval back under the same name; 120 serves when nothing was stored
    // yet.
    m_wndDrawEditBar.SetInterval(app ? static_cast<int>(app->GetProfileInt("Track View Setup", "DE Interval", 120)) : 120);
    SetFocus();
  }
  RecalcLayout();
  // Needs the layout calculated just above. Its pairs are the arrangement of a first start; the
  // stored one loaded next replaces them.
  DockTransportBars();
  if (intervalControls) LoadBarState("ToolBar\\");
  // The transport bars the loaded layout floated lay themselves out for floating.
  if (CWinApp* app = AfxGetApp())
    for (auto& [slot, bar] : m_transportBars) {
      // Both conditions are needed: the bar floats in the layout just loaded, and OnClose had
      // noted it as floating. A docked bar keeps the layout it got when it was docked.
      if (bar->m_hWnd && bar->IsFloating() && app->GetProfileInt(TransportBarSection(slot), "Float", 0) == 1) bar->OnFloated();
    }
  // Starts the record of visible bars afresh from the loaded layout. The frame's list also holds
  // the dock bars that merely contain other bars; they are left out.
  m_shownBars.clear();
  for (POSITION p = m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(p));
    if (!dynamic_cast<CDockBar*>(bar) && bar->IsVisible()) m_shownBars[bar] = 1;
  }
  CString ready;
  ready.LoadString(kReadyPrompt);
  m_wndStatusBar.SetPaneText(0, ready);
  SetFocus();
}

// Changes a bar's visibility and m_shownBars together. Showing or hiding a bar past this method
// would leave the record behind, and activation relies on it.
void CMainFrame::ShowBar(CControlBar* bar, BOOL show) {
  if (!bar || !bar->m_hWnd) return;
  // FALSE means at once rather than delayed, so IsVisible gives the new state to the next toggle.
  ShowControlBar(bar, show, FALSE);
  if (show) m_shownBars[bar] = 1;
  else m_shownBars.erase(bar);
}

// Called by another frame when its song becomes active. The panes go to 0 because nothing
// refreshes them without the timer.
void CMainFrame::KillLoadTimer() {
  if (m_loadTimer) KillTimer(m_loadTimer);
  m_loadTimer = 0;
  SetLoadPanes(0, 0);
}

void CMainFrame::ShowLoad() {
  CBrevanoApp* app = GetBrevanoApp();
  if (!app || !m_wndStatusBar.m_hWnd) return;
  CString text;
  INT cpu = 0, peak = 0;
  // Only a running audio device has a CPU load to tell.
  IEngineLink* engine = app->GetEngineLink();
  // When the device is off or the engine gives no answer, the pane keeps its last text; the disk
  // load below is refreshed regardless.
  if (engine && (app->GetAudioMode() & 1) && SUCCEEDED(engine->GetInfo(2, &cpu, &peak))) {
    text.Format("CPU Load %d %%", cpu);
    m_wndStatusBar.SetPaneText(2, text);
  }
  // Asks for the active song, not the frame's own. The two agree in normal running, since
  // MakeSongActive stops the timer of the frame that loses the activation.
  CBrevanoDoc* song = app->GetActiveSong();
  text.Format("Disk Load %d %%", song ? song->GetAudioLoad() : 0);
  m_wndStatusBar.SetPaneText(3, text);
}

void CMainFrame::SetLoadPanes(int cpu, int disk) {
  if (!m_wndStatusBar.m_hWnd) return;
  CString text;
  text.Format("CPU Load %d %%", cpu);
  m_wndStatusBar.SetPaneText(2, text);
  text.Format("Disk Load %d %%", disk);
  m_wndStatusBar.SetPaneText(3, text);
}

void CMainFrame::SetStatusText(int pane, LPCTSTR text) {
  if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(pane, text);
}

CString CMainFrame::GetTitleText() {
  CString title;
  GetWindowText(title);
  return title;
}

// Spreads the song's current position: to the plug-ins first, then to the transport bars, then to
// the block area by a repaint. It runs on every play tick, once after a stop and whenever the song
// reports a new position, so it has to stay cheap.
void CMainFrame::UpdatePosition() {
  CBrevanoDoc* song = GetSong();
  if (!song) return;
  const int position = song->GetSongPosition();
  if (CPluginManager* plugins = song->GetMasterPluginManager()) plugins->FirePosition(position);
  if (!m_transportBars.empty()) {
    TempoEntry tempo;
    // The tempo is looked up at the position itself, so the bars follow tempo changes during
    // playback; the default tempo stands in when the song has no entry there.
    const DWORD current = song->GetTempoEntry(song->GetTempoIndexAtTick(position), &tempo) ? tempo.tempo : kDefaultTempo;
    for (auto& [kind, bar] : m_transportBars) {
      bar->NotifyBar(8, position);
      bar->NotifyBar(9, static_cast<LPARAM>(current));
    }
  }
  // FALSE leaves the background unerased, which avoids flicker at one repaint every 20 ms.
  if (CWnd* pane = m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr) pane->Invalidate(FALSE);
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  const CommandRow* row = FindFrameCommand(id);
  // Commands the table does not know, and those it gives to the frame, take the normal path
  // through the active view, the document, the frame and the application.
  if (!row || row->route == CommandRoute::Frame) return CFrameWnd::OnCmdMsg(id, code, extra, info);
  // The track window's commands: the block-area view (the active view) or the parameter view.
  if (row->route == CommandRoute::View) {
    // The normal path comes first because the block area is the active view. The left pane is not
    // on that path and has to be asked separately.
    if (CFrameWnd::OnCmdMsg(id, code, extra, info)) return TRUE;
    CWnd* left = m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 0) : nullptr;
    if (left && left->OnCmdMsg(id, code, extra, info)) return TRUE;
    // A pane that handles the command but keeps no update rule of its own: the row's rule.
    if (code == CN_UPDATE_COMMAND_UI && extra && !info) {
      // With a handler info passed, the command search only reports whether a handler exists and
      // does not run it, so looking for the command cannot trigger it.
      AFX_CMDHANDLERINFO probe{nullptr};
      if (CFrameWnd::OnCmdMsg(id, CN_COMMAND, nullptr, &probe) || (left && left->OnCmdMsg(id, CN_COMMAND, nullptr, &probe))) {
        static_cast<CCmdUI*>(extra)->Enable(ViewCommandEnabled(*row, id));
        return TRUE;
      }
    }
  }
  // Not handled (yet): disabled, and swallowed when sent.
  if (code == CN_UPDATE_COMMAND_UI && extra) {
    static_cast<CCmdUI*>(extra)->Enable(FALSE);
    return TRUE;
  }
  // TRUE for a command ends the search, so nothing further along acts on it. Other notification
  // codes are reported as unhandled.
  return code == CN_COMMAND;
}

// The enable rule for a command whose pane has a handler but no update handler: off without a
// song, on unless the row depends on the selection, and otherwise on with at least one selected
// block.
BOOL CMainFrame::ViewCommandEnabled(const CommandRow& row, UINT id) {
  CBrevanoDoc* song = GetSong();
  if (!song) return FALSE;
  if (row.rule != CommandRule::Selection) return TRUE;
  if (id == 57637) {  // Paste: what the clipboard holds, not the selection
    auto* view = dynamic_cast<CTrkBlkView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 1) : nullptr);
    return view && view->CanPaste();
  }
  return song->GetSelectedBlockCount() > 0;
}

void CMainFrame::OnActivate(UINT state, CWnd* other, BOOL minimized) {
  // The bars hear of the window taking over from this frame when it is one of the program's.
  TellBarsActiveFrame(state == WA_INACTIVE ? CPinFrame::OfThisProcess(other) : nullptr);
  // While a dialog waits for its answer, a plain activation only makes this song the active
  // one: the frame comes up behind the dialogs, which stay in front.
  if (CBrevanoApp* app = GetBrevanoApp(); app && state == WA_ACTIVE && app->IsModalDialogActive()) {
    // This path returns before the base class's handling, so focus and view activation are left
    // alone while the dialog waits.
    app->SetMainWindow(this);
    MakeSongActive();
    ComeUpBehindDialogs();
    return;
  }
  // Runs for every other activation and deactivation, including a click while a dialog is open,
  // which takes the longer path below.
  CFrameWnd::OnActivate(state, other, minimized);
  if (state == WA_INACTIVE) {
    if (minimized) ShowFloatingBars(FALSE);
    return;
  }
  CBrevanoApp* app = GetBrevanoApp();
  if (!app) return;
  // The main window is set before the song so that code reacting to the song change already finds
  // this frame through the application.
  app->SetMainWindow(this);
  MakeSongActive();
  // A minimised frame keeps its floating bars out of sight.
  if (minimized) {
    ShowFloatingBars(FALSE);
    return;
  }
  // The window losing the activation decides what follows: one of this song's plug-in windows, one
  // of its floating bars, or something else, including none at all.
  const HWND otherWindow = other ? other->m_hWnd : nullptr;
  if (PluginFrameNumber(otherWindow)) {
    // From one of this song's own windows: its floating bars simply stay.
    ShowFloatingBars(TRUE);
  } else if (!app->IsExiting()) {
    // Each other song remembers which of its windows had the activation, to give it back later.
    for (int i = 0; i < app->GetSongCount(); ++i)
      if (CMainFrame* frame = app->GetSongFrame(i); frame && frame != this) {
        frame->m_reactivateIndex = frame->PluginFrameNumber(otherWindow);
        // The hints form a pair: 100 goes to the views of the other songs, 101 below to those of
        // the song being activated.
        if (CSongDocument* doc = frame->GetSongDocument()) doc->UpdateAllViews(nullptr, 100);
      }
    if (CSongDocument* doc = GetSongDocument()) doc->UpdateAllViews(nullptr, 101);
    // A disabled frame has a modal dialog in front of it, so its windows are not reactivated; the
    // frame is only raised behind the dialogs.
    if (IsWindowEnabled()) {
      // Activated from one of its own floating bars: that bar (a transport bar apart) no longer
      // comes and goes with the frame. Otherwise the frame reactivates its song's windows.
      if (CControlBar* bar = FloatingBarOf(other)) {
        if (!IsTransportBar(bar)) m_shownBars.erase(bar);
      } else {
        // Posted, not sent, so the other windows are brought up after the system has finished the
        // activation in progress.
        PostMessage(WM_FRAME_REACTIVATE, 0, 0);
      }
    } else {
      ComeUpBehindDialogs();
    }
  }
  app->ShowWindowList(SW_SHOW);
}

void CMainFrame::ComeUpBehindDialogs() {
  // Raises the frame without activating it. The dialogs must be brought forward last, because this
  // call puts the frame above them.
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  CPinFrame::BringModalDialogsForward();
}

CControlBar* CMainFrame::FloatingBarOf(CWnd* window) const {
  auto* mini = dynamic_cast<CMiniDockFrameWnd*>(window);
  // A floating bar sits in a small frame window of its own; the parent test rejects the small
  // frames that belong to other songs' main windows.
  if (!mini || !mini->m_hWnd || mini->GetParent() != this) return nullptr;
  // A dock bar's array also holds null entries that mark the ends of rows, so the loop takes the
  // first entry that is not null.
  const CPtrArray& bars = mini->m_wndDockBar.m_arrBars;
  for (INT_PTR i = 0; i < bars.GetSize(); ++i)
    if (auto* bar = static_cast<CControlBar*>(bars[i])) return bar;
  return nullptr;
}

bool CMainFrame::IsTransportBar(const CControlBar* bar) const {
  for (const auto& [kind, transport] : m_transportBars)
    if (static_cast<const CControlBar*>(transport) == bar) return true;
  return false;
}

void CMainFrame::MakeSongActive() {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* song = GetSong();
  if (!app || !song) return;
  // A new song's frame finds its song made active already at its creation: its load panes
  // still need their timer.
  if (!m_loadTimer) m_loadTimer = SetTimer(kLoadTimer, 500, nullptr);
  // Everything after this is for a real change of song; the timer above is started even when the
  // song was active already.
  if (app->GetActiveSong() == song) return;
  if (auto* previous = dynamic_cast<CMainFrame*>(app->GetSongFrameOf(app->GetActiveSong())); previous && previous != this)
    previous->KillLoadTimer();
  // Must come before the plug-in windows are updated, as that method reads the active song back
  // from the application.
  app->SetActiveSong(song);
  PluginFramesFollowActiveSong();
}

// Visits every open song and shows the plug-in windows of the active one while hiding the rest.
// With no active song all of them are hidden.
void CMainFrame::PluginFramesFollowActiveSong() {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* active = app ? app->GetActiveSong() : nullptr;
  for (int i = 0; app && i < app->GetSongCount(); ++i)
    if (CMainFrame* frame = app->GetSongFrame(i)) frame->ShowPluginFrames(active && frame->GetSong() == active);
}

void CMainFrame::OnClose() {
  CSongDocument* doc = GetSongDocument();
  // The document may refuse, and does so before anything is stored or detached, so a refused close
  // leaves the frame fully working.
  if (doc && !doc->CanCloseFrame(this)) return;
  // What the frame, its bars, its editors and its song store as they close goes out as one
  // rewrite of each profile file.
  zep::RegistryWriteBatch closing;
  CBrevanoApp* app = GetBrevanoApp();
  // The last song's frame closing ends the program: what it and the shut-down store goes out as one.
  if (app && doc && doc->m_bAutoDelete && !app->IsExiting() && app->GetSongCount() == 1 && app->GetSongFrame(0) == this)
    app->HoldProfileUntilExit();
  if (app && doc) app->DetachPluginViews(&doc->Song());
  // The bars have to be stored while they still have their windows and places; the "Float" flags
  // below go with this layout and are read again in CompleteSetup.
  SaveBarState("ToolBar\\");
  if (CWinApp* winApp = AfxGetApp()) {
    for (auto& [slot, bar] : m_transportBars) {
      winApp->WriteProfileInt(TransportBarSection(slot), "Float", bar->m_hWnd && bar->IsFloating() ? 1 : 0);
    }
  }
  // A document that does not delete itself outlives its frame, so only the window goes and the
  // song's entry is taken out in OnDestroy.
  if (!doc || !doc->m_bAutoDelete) {
    if (doc) doc->PreCloseFrame(this);
    DestroyWindow();
    return;
  }
  if (app) {
    // The document is deleted further down; without this the application would keep a pointer to a
    // song that no longer exists.
    if (app->GetActiveSong() == &doc->Song()) app->SetActiveSong(nullptr);
    if (!app->IsExiting()) {
      // Has to precede GetSongFrame(0) below, which could otherwise return this very frame as the
      // next one.
      app->RemoveSong(this);
      if (app->m_pMainWnd == this) app->SetMainWindow(nullptr);
      if (CMainFrame* next = app->GetSongFrame(0)) {
        app->SetMainWindow(next);
        // Sent by hand because this window still has the activation. The next frame's OnActivate
        // then makes its song active and shows its windows.
        next->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
      }
    }
  }
  // Cut both ways before the document closes, so that nothing the song reports while shutting down
  // reaches a half destroyed frame.
  doc->Song().SetMainWindow(nullptr);
  m_songWindow.SetWindow(nullptr);
  // Worked out before the document closes: closing it destroys this frame and deletes the
  // document, so afterwards only local values may be used. The count is already without this song.
  const bool last = app && app->GetSongCount() == 0 && !app->IsExiting();
  // Only for a song that has a file path, and while the document still exists to be asked.
  if (app && !doc->GetPathName().IsEmpty()) app->KeepWaveFilesOf(&doc->Song());
  doc->OnCloseDocument();
  if (last) PostQuitMessage(0);
}

void CMainFrame::OnDestroy() {
  // The child windows still exist at this point, so the pane width and the interval can be read
  // from them; after the base class's handling it would be too late.
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileInt("Track View Setup", "DE Interval", m_wndDrawEditBar.GetInterval());
    if (m_wndSplitter.m_hWnd)
      if (CWnd* pane = m_wndSplitter.GetPane(0, 0)) {
        CRect r;
        pane->GetClientRect(&r);
        app->WriteProfileInt("Track View Setup", "ParamView Width", r.Width());
      }
    app->WriteProfileInt("Track View Setup", "DE Tool", m_penShape);
  }
  if (CBrevanoApp* brevano = GetBrevanoApp()) {
    brevano->RemoveWindowListEntry(m_hWnd);
    // The watcher forgets the bars that go with this frame.
    for (POSITION p = m_listControlBars.GetHeadPosition(); p;)
      brevano->ModalWatcher().RemoveBar(static_cast<CControlBar*>(m_listControlBars.GetNext(p)));
  }
  DestroyNotePalette();
  if (m_playTimer) KillTimer(m_playTimer);
  if (m_loadTimer) KillTimer(m_loadTimer);
  // Cleared so that neither KillLoadTimer nor a late stop message tries to end a timer that is
  // gone.
  m_playTimer = m_loadTimer = 0;
  // This timer runs under a fixed id, and CRemoteKeys only remembers whether it is on; the keys
  // and that state are reset together.
  if (m_remoteKeys.TimerRunning()) KillTimer(kRepeatTimer);
  m_remoteKeys.Clear();
  m_remoteKeys.SetTimerRunning(false);
  if (CBrevanoApp* app = GetBrevanoApp()) {
    // A frame destroyed without its close still leaves the song list.
    app->RemoveSong(this);
  }
  if (CBrevanoDoc* song = GetSong()) song->SetMainWindow(nullptr);
  m_songWindow.SetWindow(nullptr);
  CFrameWnd::OnDestroy();
}

// Serves three timers: every 20 ms the play position, every 500 ms the load panes, and the repeat
// of held remote keys. The repeats are passed on as type 0, which tells them from a press (1) and
// a release (2).
void CMainFrame::OnTimer(UINT_PTR id) {
  if (id == kPlayTimer) {
    UpdatePosition();
    zep::transport::OnDisplayTimer(GetSong());  // recording blocks grow on screen
  }
  else if (id == kLoadTimer) ShowLoad();
  else if (id == kRepeatTimer)
    for (int code : m_remoteKeys.Repeating(GetTickCount())) OnRemoteCommand(code, 0);
}

// Both channel messages arrive here and their parameters are ignored: the whole parameter pane is
// redrawn whatever channel changed.
LRESULT CMainFrame::OnAudioChannelChanged(WPARAM, LPARAM) {
  if (auto* params = dynamic_cast<CTrkParamView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 0) : nullptr))
    params->InvalidateAll();
  return 0;
}

LRESULT CMainFrame::OnAudioMixerChanged(WPARAM, LPARAM) {
  // The columns that show the mixer's channels are made again with the rows.
  if (auto* params = dynamic_cast<CTrkParamView*>(m_wndSplitter.m_hWnd ? m_wndSplitter.GetPane(0, 0) : nullptr))
    params->PostRebuild();
  return 0;
}

LRESULT CMainFrame::OnSongNotify(WPARAM code, LPARAM value) {
  // The record of code 11 belongs to the message: copied, then freed on every path.
  tagMPNOTIFY record{};
  const bool hasRecord = code == DOC_NOTIFY_RECORD && value;
  if (hasRecord) {
    std::memcpy(&record, reinterpret_cast<const void*>(value), sizeof record);
    SongTaskFree(reinterpret_cast<void*>(value));
  }
  for (auto& [kind, bar] : m_transportBars) {
    bar->NotifyBar(static_cast<UINT>(code), value);
    if (code == 8) bar->SetBackLocation(static_cast<int>(value));
  }
  CBrevanoDoc* song = GetSong();
  if (!song) return 0;
  switch (code) {
    case 3:
      FireToSong(song, MPNOTIFY_LOOP);
      break;
    case 4:
      if (CWnd* pane = m_wndSplitter.GetPane(0, 1)) pane->Invalidate(FALSE);
      break;
    case 6:
      if (CWnd* pane = m_wndSplitter.GetPane(0, 0)) pane->Invalidate(FALSE);
      break;
    case 7:
      // Bit 0 of the transport flags tells running from stopped. Starting again while running
      // reuses the same timer id, so there is never a second play timer.
      if (value & 1) {
        m_playTimer = SetTimer(kPlayTimer, 20, nullptr);
      } else {
        if (m_playTimer) KillTimer(m_playTimer);
        m_playTimer = 0;
        // The last tick may lie up to 20 ms back, so one more update shows the place where the
        // song really stopped.
        UpdatePosition();
      }
      FollowRecording(static_cast<DWORD>(value));
      // The listeners get the complete flags, not just bit 0, at offset 40 of the record.
      FireToSong(song, MPNOTIFY_TRANSPORT, static_cast<DWORD>(value));
      break;
    case 8:
      m_backLocation = static_cast<int>(value);
      UpdatePosition();
      break;
    case 10:
      FireToSong(song, MPNOTIFY_UNDO);
      break;
    case DOC_NOTIFY_RECORD:
      if (hasRecord) {
        // A record does not say which pane it concerns, so both are repainted before the listeners
        // are told.
        for (int r = 0; r < 1; ++r)
          for (int c = 0; c < 2; ++c)
            if (CWnd* pane = m_wndSplitter.GetPane(r, c)) pane->Invalidate(FALSE);
        // The palette's own state first: the windows that hear the record read it back.
        if (IsEqualGUID(record.kind, MPNOTIFY_NOTEPALETTE)) SetNotePaletteState(record);
        FireSongNotify(song, &record);
      }
      break;
    default:
      break;
  }
  return 0;
}

LRESULT CMainFrame::OnSongRequest(WPARAM code, LPARAM value) {
  // Posted so that the command starts only after the song's call into this handler has returned.
  if (code == 5) PostMessage(WM_COMMAND, 32775, 0);
  // Recorded input and plug-in events, transport mode changes, recording blocks and track
  // arming the transport deferred to this thread.
  if (code == 0 || code == 1 || code == 2 || code == 3 || code == 6) {
    // These requests are handled for the active song, even if this frame belongs to another one.
    CBrevanoApp* app = GetBrevanoApp();
    UINT warning = 0;
    zep::transport::HandleFrameMessage(app ? app->GetActiveSong() : nullptr, WM_USER + 106, code, value, &warning);
  }
  return 0;
}

// Maps a status value to its message string. The value must equal one single bit: 0x20 and 0x40
// share a string, while a combination such as 0x6 matches no case and gives 0, for which no
// message is shown.
UINT EngineErrorString(DWORD bits) {
  switch (bits) {
    case 0x2: return 61476;
    case 0x4: return 3034;
    case 0x8: return 61730;
    case 0x10: return 4005;
    case 0x20:
    case 0x40: return 4020;
    case 0x80: return 4013;
    case 0x100: return 4014;
    case 0x200: return 4015;
    case 0x400: return 61475;
    case 0x800: return 4016;
    case 0x1000: return 4017;
    case 0x2000: return 4019;
    case 0x40000000: return 3039;
    case 0x80000000: return 3038;
    default: return 0;
  }
}

int ShowAppMessage(UINT stringId, UINT style) {
  // A message is never hidden behind the start-up picture.
  CSplashWnd::HideSplashScreen();
  CString text, caption;
  text.LoadString(stringId);
  caption.LoadString(IDS_APP_TITLE);
  // A string missing from the resources still gives the user something to report, for example
  // "Message 3034".
  if (text.IsEmpty()) text.Format("Message %u", stringId);
  // With an active window as owner, the box blocks that window and stays in front of it; without
  // one the framework chooses the owner and the caption.
  CWnd* active = CWnd::GetActiveWindow();
  if (active) return active->MessageBox(text, caption, style);
  return AfxMessageBox(text, style);
}

LRESULT CMainFrame::OnEngineStatus(WPARAM code, LPARAM value) {
  CBrevanoApp* app = GetBrevanoApp();
  CBrevanoDoc* active = app ? app->GetActiveSong() : nullptr;
  // Values without a string are passed over silently, so a status can be acted on below even
  // though nothing is shown for it.
  auto show = [&] {
    if (const UINT id = EngineErrorString(static_cast<DWORD>(value))) ShowAppMessage(id, MB_OK | MB_ICONEXCLAMATION);
  };
  switch (code) {
    case 0:
      show();
      break;
    case 1:
      // Before the message, because the box holds this handler until the user answers and the
      // audio should be off by then.
      if (app) app->DisableAudio();
      show();
      break;
    case 3:
      OnAudioDeviceChanged();
      break;
    case 2:
      // Shown only while one of the two lowest transport flags is set on the active song; the stop
      // handling below runs either way.
      if (active && (active->GetTransportFlags() & 3)) show();
      break;
    case 4: {
      CString text;
      // 1 marks a dropout in yellow and 2 an overload in red; any other value clears the pane. The
      // English words serve when the string is not in the resources.
      if (value == 1) {
        text.LoadString(IDS_DROPOUT);
        m_wndStatusBar.SetPaneTextColor(1, text.IsEmpty() ? "Dropout" : static_cast<LPCTSTR>(text), RGB(255, 255, 0));
      } else if (value == 2) {
        text.LoadString(IDS_OVERLOAD);
        m_wndStatusBar.SetPaneTextColor(1, text.IsEmpty() ? "Overload" : static_cast<LPCTSTR>(text), RGB(255, 0, 0));
      } else {
        m_wndStatusBar.ClearPaneColor(1, "");
      }
      break;
    }
    default:
      break;
  }
  // Then the transport stops on the audio side's word (its message is the one shown above), or
  // the audio device is reopened before a start (code 5).
  if (code == 0 || code == 2 || code == 5) {
    UINT warning = 0;
    // Reached only after a message shown above has been answered, since the box waits. The song
    // may be null here.
    zep::transport::HandleFrameMessage(active, WM_ENGINE_STATUS, code, value, &warning);
  }
  return 0;
}

LRESULT CMainFrame::OnHandOver(WPARAM, LPARAM) {
  const std::string text = zep::shell::ReadHandOverText();
  if (text.empty()) return 0;
  m_pendingFile = text;
  // The opening is left to a second message, so this one returns quickly instead of waiting for a
  // load that may ask the user questions.
  PostMessage(zep::shell::WM_HANDOVER_OPEN, 0, 0);
  return 0;
}

LRESULT CMainFrame::OnHandOverOpen(WPARAM, LPARAM) {
  // Copied and cleared first: opening may run a message loop in which another hand-over stores its
  // path, which clearing afterwards would wipe out.
  const std::string path = m_pendingFile;
  m_pendingFile.clear();
  if (!path.empty())
    if (CBrevanoApp* app = GetBrevanoApp()) app->OpenFromUser(path.c_str());
  return 0;
}

LRESULT CMainFrame::OnDocCommand(WPARAM stringId, LPARAM) {
  ShowAppMessage(static_cast<UINT>(stringId), MB_OK | MB_ICONEXCLAMATION);
  return 0;
}

// The command range limits the result to 0 to 5, for example 2 for command 33102. OnDestroy stores
// it for the next frame.
void CMainFrame::OnPenShape(UINT id) { m_penShape = static_cast<BYTE>(id - 33100); }

void CMainFrame::OnUpdatePenShape(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetCheck(ui->m_nID - 33100 == m_penShape);
}

void CMainFrame::OnSongFrame(UINT id) {
  if (CBrevanoApp* app = GetBrevanoApp())
    if (CMainFrame* f = app->GetSongFrame(static_cast<int>(id - 32820))) f->ActivateFrame();
}

// The one place that ties the bar commands to bars; 32851 to 32853 give the transport bar kinds 1
// to 3. Null means an unknown command or a transport bar that is not there.
CControlBar* CMainFrame::BarOfCommand(UINT id) {
  if (id >= 32851 && id <= 32853) return GetTransportBar(static_cast<int>(id - 32850));
  switch (id) {
    case 59392: return &m_wndToolBar;
    case 33322: return &m_wndDrawEditBar;
    case 33323: return &m_wndGridBar;
    case 32818: return &m_wndWindowBar;
    default: return nullptr;
  }
}

void CMainFrame::OnViewBar(UINT id) {
  if (CControlBar* bar = BarOfCommand(id)) ShowBar(bar, !bar->IsVisible());
}

// A handler for a single command receives no id, so this and the Window bar's handler supply their
// own.
void CMainFrame::OnViewBarMain() { OnViewBar(59392); }

void CMainFrame::OnViewWindowBar() { OnViewBar(32818); }

void CMainFrame::OnUpdateViewBar(CCmdUI* ui) {
  CControlBar* bar = BarOfCommand(ui->m_nID);
  // The window test covers the Window bar, whose creation is allowed to fail; a transport bar that
  // was not registered is greyed by the null test.
  ui->Enable(bar && bar->m_hWnd);
  ui->SetCheck(bar && bar->m_hWnd && bar->IsVisible());
}

void CMainFrame::OnActivateTrackView() { ActivateFrame(); }
