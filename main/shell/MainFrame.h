// The top-level window of one song: menu 128, the main, grid and draw/edit tool bars in one row,
// the five-pane status bar and the splitter of the track window's two panes. It receives the
// song's, the engine's and a second instance's posted messages and routes the song commands
// through the command table.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/MPTypes.h"
#include "interfaces/TrackWindowHost.h"
#include "main/shell/CommandTable.h"
#include "main/shell/FrameCommands.h"
#include "main/shell/MainToolBar.h"
#include "main/shell/NotePaletteBar.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/TrackWindowArea.h"
#include "main/shell/WndBar.h"
#include "framework/ui/DockingBars.h"
#include "framework/ui/EditorBars.h"
#include "framework/ui/KeyAssign.h"
#include "framework/ui/MenuEx.h"
#include "framework/view/CurveTracker.h"
#include "framework/view/GridBar.h"
#include "framework/view/SplitWnd.h"
#include "main/song/SongWindow.h"
#include "platform/afx/ui/Frame.h"

class CBrevanoDoc;
class CSongDocument;
class CTPToolBar;
class CPluginTable;
class CKeyCommandGroupList;

// A status bar whose panes may carry a background colour.
class CColorStatusBar : public CStatusBar {
 public:
  void SetPaneTextColor(int pane, LPCTSTR text, COLORREF colour);
  void ClearPaneColor(int pane, LPCTSTR text);
  BOOL GetPaneColor(int pane, COLORREF* colour) const;

 protected:
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  std::map<int, COLORREF> m_colours;
};

// The song's window for its posted and sent messages: the frame's window handle.
class CFrameSongWindow : public ISongWindow {
 public:
  void SetWindow(HWND window) { m_window = window; }
  BOOL PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  HRESULT SaveTrackViewParameters(IStorage* storage) override;

 private:
  HWND m_window = nullptr;
};

inline constexpr UINT kIntervalEditId = 116, kIntervalSpinId = 117;
inline constexpr UINT IDC_GRID_LABEL = 120, IDC_GRID_NOTE = 114, IDC_GRID_KIND = 118;
inline constexpr UINT IDW_GRID_BAR = 109, IDW_DRAWEDIT_BAR = 110, IDW_MAIN_TOOLBAR = 0xE800,
                      IDW_STATUS_BAR = 0xE801;
inline constexpr UINT WM_FRAME_REACTIVATE = 0x0400 + 102, WM_ENGINE_STATUS = 0x0400 + 110;
// An audio channel's settings (wParam the channel, -1 all) and the audio mixer's settings changed.
inline constexpr UINT WM_AUDIO_CHANNEL_CHANGED = 0x0400 + 107, WM_AUDIO_CHANNELS_CHANGED = 0x0400 + 108,
                      WM_AUDIO_MIXER_CHANGED = 0x0400 + 109;
inline constexpr WPARAM kPowerSuspendRequest = 1;
inline constexpr LRESULT kPowerGranted = 1;
inline constexpr UINT kDeviceArrived = 0x8000, kDeviceRemoved = 0x8004;
// The data of a device-change event: its size, the kind of device (1 a device node) and a spare.
struct DeviceChangeHeader {
  DWORD size;
  DWORD deviceType;
  DWORD reserved;
};
inline constexpr DWORD kDeviceNodeType = 1;
inline constexpr DeviceChangeHeader kDeviceNodeHeader{sizeof(DeviceChangeHeader), kDeviceNodeType, 0};
inline constexpr UINT_PTR kPlayTimer = 1, kLoadTimer = 2, kRepeatTimer = 10;
inline constexpr int kStatusPaneWidths[5] = {200, 100, 125, 125, 125};
inline constexpr UINT IDS_DROPOUT = 3056, IDS_OVERLOAD = 3063;
inline constexpr UINT ID_LAYOUT_FIRST = 32840, ID_LAYOUT_LAST = 32844;
inline constexpr UINT ID_MIDI_JOB_FIRST = 32858, ID_MIDI_JOB_LAST = 32958, ID_AUDIO_JOB_FIRST = 32960, ID_AUDIO_JOB_LAST = 33060;

class CMainFrame : public CTbBarFrm, public IPluginFrameOwner, public IPenTrackerFrame, public ITrackWindowFrame {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // The track-parameter view's "TrackViewParameters" stream into the song's storage while the
  // song file is saved; E_FAIL without that view.
  HRESULT SaveTrackViewParameters(IStorage* storage);
  // The song of the frame (the document of its panes), or null.
  CBrevanoDoc* GetSong();
  CSongDocument* GetSongDocument();
  // After the song was opened or created and the frame's initial update ran: the menu, the
  // bar layout of the profile and the shown-bar set.
  void CompleteSetup();
  void ShowBar(CControlBar* bar, BOOL show);
  void KillLoadTimer();
  void SetLoadPanes(int cpu, int disk);
  // The load timer: the engine's CPU load while audio is on, and the active song's disk load.
  void ShowLoad();
  void SetStatusText(int pane, LPCTSTR text) override;
  // A plug-in window's key message tried against the frame's shortcut keys: S_OK when it ran a
  // command, E_FAIL otherwise (no key message, or a window holds the mouse).
  HRESULT TranslatePluginKey(MSG* message) override;
  // Moves the boundary between the track window's panes: the block area gives `pixels` to the
  // parameter pane (a negative amount takes them).
  void ResizeParamPane(int pixels) override;
  void EnableSplitterButton(UINT id, BOOL enable) override;
  // A zoom button at the block area's bars was pressed (the splitter's callback).
  static int OnZoomButton(CWnd* parent, UINT id);
  // Every visible transport bar hidden and shown again, without activation.
  void RefreshTransportBars();
  // 1-based number of the song's plug-in frame, 0 when the window is none of them.
  int PluginFrameNumber(HWND window);
  int GetReactivateIndex() const { return m_reactivateIndex; }
  CString GetTitleText();
  BYTE GetPenShape() const { return m_penShape; }
  // The tracker of the chosen pen shape for a pen drag in a value area of `pane` (CurveTracker.h).
  std::unique_ptr<CCurveTracker> CreatePenTracker(CRollWnd* pane, const RECT& target, CPaneTracker::ScrollCallback scroll,
                                                  CPaneTracker::MoveCallback move) const override {
    return CreateCurveTracker(m_penShape, pane, target, scroll, move);
  }
  bool IsPlayTimerRunning() const { return m_playTimer != 0; }
  void UpdatePosition();

  CColorStatusBar& StatusBar() { return m_wndStatusBar; }
  CMainToolBar& MainToolBar() { return m_wndToolBar; }
  CMainGridBar& GridBar() { return m_wndGridBar; }
  CDrawEditBar& DrawEditBar() { return m_wndDrawEditBar; }
  // The draw/edit bar's interval (480 without its box), the pen's step in the block area.
  int GetEditInterval() const override { return m_wndDrawEditBar.GetInterval(); }
  CWndBar& WindowBar() { return m_wndWindowBar; }
  CSplitterWnd& Splitter() { return m_wndSplitter; }
  const std::string& PendingFile() const { return m_pendingFile; }
  // The transport bar of a kind (1 transport, 2 recording, 3 location), or null.
  CTPToolBar* GetTransportBar(int kind) const;
  int GetBackLocation() const { return m_backLocation; }

  // ---- Commands (FrameCommands.cpp) ----
  // The transport the commands drive (the song's own unless a test puts another) and the
  // block area they ask for grid, tool and scroll lock (the track window's view when it serves
  // IBlockArea, else the frame's own).
  void SetTransport(IFrameTransport* transport) { m_transport = transport ? transport : &SongTransport(); }
  IBlockArea& BlockArea();
  // Whether a track-window command with no update rule of its own is enabled by its row's rule.
  BOOL ViewCommandEnabled(const CommandRow& row, UINT id);
  // A block area in place of the panes' (tests); null gives the panes' back.
  void SetBlockArea(IBlockArea* area) { m_blockAreaOverride = area; }
  // Dropped files in order: WAVE files (and MP3 files made WAVE) gathered for the track under
  // the point; any other file opened as a song, which ends the drop and places nothing.
  void DropFiles(const std::vector<std::string>& paths, POINT frameClientPoint);
  void OnTransportCommand(UINT id);
  int StepGrid(int tick, bool forward);
  // Whether a selected block lies on a track of one of the kinds (2 MIDI, 4 audio).
  BOOL SelectionHasTrackKind(DWORD kinds);
  // Sets the colour of every selected block of the application's active song.
  BOOL ApplyBlockColour(COLORREF colour);
  // WM_USER+113: a remote-control key (type 1 pressed, 2 released, 0 repeated).
  void OnRemoteCommand(int code, int type);
  CRemoteKeys& RemoteKeys() { return m_remoteKeys; }
  UINT GetDefaultWindow() const { return m_defaultWindow; }
  // Runs the default plug-in window's open command, when one is chosen.
  void OpenDefaultWindow();
  // The shortcut keys of the system store (the program's defaults of table 128 while it holds
  // none) for this frame. While another window than this frame (or the window list) is active,
  // only a key the assignment holds is translated.
  BOOL TranslateAssignedKey(MSG* message);
  // The keys in force for this frame, as TranslateAssignedKey uses them; null without a system
  // store.
  const CKeyAssign* AssignedKeys();
  // The commands that can carry shortcut keys into `list` (null: the system store's own
  // assignment, whose keys then reach every frame); with defaults the program's default keys.
  void BuildCommandList(CKeyCommandGroupList* list, BOOL withDefaults);
  BOOL PreTranslateMessage(MSG* message) override;
  // A bar's drop-down arrow opens the Window bar's Customize dialog.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // ---- Plug-in windows and menus (FrameCommands.cpp) ----
  // Plug-in items of the View menu from the registry: the "Audio Mixer" popup at the top, the
  // window plug-ins, and "Open"/"Unload" popups of the others. The number inserted.
  int BuildPluginMenu(CMenu* menu, bool native, int mixerPosition, int insertPosition);
  // Setup > Default Window: the program's own window plug-ins, while the frame has its song.
  void FillDefaultWindowMenu(CMenu* menu);
  // The Edit menu's Effect popup from the installed effects and the scanner's VST plug-ins.
  void FillEffectMenu();
  // The Effect popup of a menu bar of menu 128 (the frame's or a copy).
  void FillEffectPopupOf(CMenu* bar);
  // A menu bar of menu 128 filled as the frame's own: the View menu's plug-ins and the block
  // area's section items, the effects and the default window items.
  void FillFrameMenu(CMenu* bar);
  // The registered plug-ins whose "Type" has the job bits and `typeBit` (0x40 MIDI, 0x20 audio),
  // as firstId + their index up to lastId.
  void AppendJobItems(CMenu* menu, DWORD typeBit, UINT firstId, UINT lastId);
  // The Edit menu's MIDI and Audio Plug-in Job popups of a menu bar of menu 128.
  void FillJobMenus(CMenu* bar);
  void FillEffectMenu(CMenu* effects);
  // The block area's context menu (menu 150) with the plug-in views and the effects; the caller
  // destroys it.
  CMenu* BuildContextMenu();
  // The icon of a plug-in class from HKEY_CLASSES_ROOT "CLSID\{...}\DefaultIcon" ("file,index"):
  // the small one first when `small` (else the large one), only the large one otherwise; null
  // when the value is missing, has no comma or names no icon. The caller destroys it.
  static HICON LoadPluginIcon(const CString& clsid, bool small);
  // The registered plug-ins' items of the menu and its popups get their icons.
  void SetMenuIcons(CMenu* menu);
  // The open instance of a registered plug-in in the song's manager, or null.
  POSITION FindOpenPlugin(DWORD registryIndex);
  // The numbered plug-in windows of the song in the Window menu, `excluded` left out.
  void RebuildWindowMenu(HWND excluded = nullptr);
  // The Window menu's plug-in window entries as item records, each with its plug-in's icon
  // (-1 without one) among the images.
  CMenuEx& WindowMenuRecords() { return m_windowMenuRecords; }
  // Window > Layout: "Set..." and the system store's first five layouts (32840-32844) by name.
  void RebuildLayoutMenu();
  // Window > Layout > Set: the store's layouts edited, the chosen one applied, saved.
  afx_msg void OnWindowLayoutSet();
  // Edit > MIDI or Audio Plug-in Job: the registered plug-in's job on the selected blocks.
  afx_msg void OnPluginJob(UINT id);
  afx_msg void OnUpdateAudioJob(CCmdUI* ui);
  // Edit > Repeat: blocks of a range copied later (TrackRepeatDlg.h).
  afx_msg void OnRepeat();
  // The song's plug-in windows other than this frame, in the order their windows opened (the
  // Window menu's numbers and its "Others..." list).
  std::vector<CPluginTable*> PluginWindows(HWND excluded = nullptr);
  // The song's plug-in frames follow it: shown while it is the active song, else hidden unless
  // pinned.
  void ShowPluginFrames(BOOL songActive);
  // The frame's song becomes the application's active one (its load display starts; the plug-in
  // frames of every song follow).
  void MakeSongActive();
  // The bar a floating frame of this frame holds; null for any other window.
  CControlBar* FloatingBarOf(CWnd* window) const;
  // Raised without the activation, the program's waiting dialogs brought in front of it.
  void ComeUpBehindDialogs();
  bool IsTransportBar(const CControlBar* bar) const;
  // Every song's plug-in frames follow the application's active song.
  static void PluginFramesFollowActiveSong();
  void OnPluginFrameClosing(HWND frame) override;
  void OnPluginFrameActivated(HWND frame) override;
  BOOL IsModalDialogUp() override;
  // Every floating bar of the shown-bar set is shown (without activation) or hidden.
  void ShowFloatingBars(BOOL show) override;
  // Every floating transport bar is told the window that is active now (or none).
  void TellBarsActiveFrame(HWND active) override;
  HWND OtherRestoredSongFrame() override;
  HICON LoadFrameIcon(CPluginTable* instance) override;
  void OnPluginFrameListChange(HWND frame, HICON icon, ListChange change) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;

  // ---- The note palette during step recording (MainFrameNotePalette.cpp) ----
  CNotePaletteBar* GetNotePalette() const { return m_notePalette; }
  const NotePaletteState& GetNotePaletteState() const { return m_paletteState; }
  // The step note length, gate and velocity: the palette's choice, or the defaults without one.
  StepNote StepNoteLength();
  // Reads the palette into the frame's copy and tells the song's plug-ins.
  void SendNotePaletteState();
  // A note-palette notification received: its fields become the frame's copy and the palette's.
  void SetNotePaletteState(const tagMPNOTIFY& record);
  // Code 7 of the song: the palette exists while the song step-records (record mode 1).
  void FollowRecording(DWORD transportBits);
  // Where the floating palette goes: the saved place, or the frame's corner for a place within
  // 25 pixels of the work area's right or bottom edge.
  CPoint NotePalettePlace();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg LRESULT OnSongNotify(WPARAM code, LPARAM value);
  afx_msg LRESULT OnSongRequest(WPARAM code, LPARAM value);
  afx_msg LRESULT OnAudioChannelChanged(WPARAM channel, LPARAM);
  afx_msg LRESULT OnAudioMixerChanged(WPARAM, LPARAM);
  afx_msg LRESULT OnEngineStatus(WPARAM code, LPARAM value);
  afx_msg LRESULT OnHandOver(WPARAM, LPARAM);
  afx_msg LRESULT OnHandOverOpen(WPARAM, LPARAM);
  afx_msg LRESULT OnDocCommand(WPARAM stringId, LPARAM);
  afx_msg LRESULT OnReactivate(WPARAM, LPARAM);
  // The program gained (wParam 1) or lost the activation: the floating bars and the window list
  // follow, unless a dialog waits or another song is the active one.
  afx_msg LRESULT OnActivateApp(WPARAM active, LPARAM);
  // The session is to end: TRUE when every song let go (each may ask to save first).
  afx_msg LRESULT OnQueryEndSession(WPARAM, LPARAM);
  afx_msg void OnSettingChange(UINT flags, LPCTSTR section);
  // A suspend request: the song stopped, audio off and the ports made again; granted.
  afx_msg LRESULT OnPower(WPARAM event, LPARAM);
  // A device arrived or went: the song stops, the engine and then the application renew their
  // device lists, and every song's plug-ins hear of it.
  afx_msg LRESULT OnDeviceChange(WPARAM event, LPARAM data);
  afx_msg void OnPenShape(UINT id);
  afx_msg void OnUpdatePenShape(CCmdUI* ui);
  afx_msg void OnSongFrame(UINT id);
  afx_msg void OnViewBar(UINT id);
  afx_msg void OnViewBarMain();
  afx_msg void OnViewWindowBar();
  afx_msg void OnUpdateViewBar(CCmdUI* ui);
  afx_msg void OnActivateTrackView();
  afx_msg void OnTransportRange(UINT id);
  afx_msg void OnLocationCommand(UINT id);
  afx_msg void OnRecordingBarCommand(UINT id);
  afx_msg void OnLoopCommand(UINT id);
  afx_msg void OnTrackSelect(UINT id);
  afx_msg void OnZoomCommand(UINT id);
  afx_msg void OnToolCommand(UINT id);
  afx_msg void OnUpdateTool(CCmdUI* ui);
  afx_msg void OnScrollMode(UINT id);
  afx_msg void OnUpdateScrollMode(CCmdUI* ui);
  afx_msg void OnScrollModeSwitch();
  afx_msg void OnAudioMode(UINT id);
  afx_msg void OnUpdateAudioMode(CCmdUI* ui);
  afx_msg void OnDefaultWindowItem(UINT id);
  afx_msg void OnUpdateDefaultWindowItem(CCmdUI* ui);
  afx_msg void OnSendAllNotesOff();
  afx_msg void OnMidiSettings(UINT id);  // MainFrameSettings.cpp
  afx_msg void OnSyncSettings();
  // Audio Device and Other Audio Settings: the audio sheet at its first or second page.
  afx_msg void OnAudioSettings(UINT id);
  afx_msg void OnMetronome();
  afx_msg void OnRecordPlayback();
  // Edit > Effect: an engine effect over the selected audio blocks (MainFrameEffects.cpp).
  afx_msg void OnEffect(UINT id);
  afx_msg void OnUpdateEffect(CCmdUI* ui);
  // Edit > Effect > VST: the scanner's VST effect n over the selected audio blocks.
  afx_msg void OnVstEffect(UINT id);
  afx_msg void OnUpdateVstEffect(CCmdUI* ui);
  afx_msg void OnRemoteControl();
  // Setup > Tone Generator: the models of the output ports' and soft synths' channels.
  afx_msg void OnToneGenerator();
  afx_msg void OnWaveEditorSetting();
  // Setup > Shortcut Key: the store's assignment edited and saved (ShortcutKeys.cpp).
  afx_msg void OnShortcutKey();
  // Engine status 3: the notice over the active window, then Reset Audio.
  void OnAudioDeviceChanged();
  afx_msg void OnResetAudio();
  afx_msg void OnUpdateResetAudio(CCmdUI* ui);
  afx_msg void OnBackgroundColour();
  afx_msg void OnRefreshWaves();
  afx_msg void OnUndo();
  afx_msg void OnRedo();
  afx_msg void OnUpdateUndo(CCmdUI* ui);
  afx_msg void OnUpdateRedo(CCmdUI* ui);
  // The editing dialogs (MainFrameEditing.cpp).
  afx_msg void OnMeasureDialog(UINT id);
  afx_msg void OnHistory();
  afx_msg void OnUpdateHistory(CCmdUI* ui);
  afx_msg void OnMoveBlock();
  afx_msg void OnBlockProperties();
  afx_msg void OnTrackProperties();
  afx_msg void OnImportAudio();
  // File > Export Audio: the selected audio blocks into one file (AudioExport.cpp).
  afx_msg void OnExportAudio();
  afx_msg void OnUpdateExportAudio(CCmdUI* ui);
  // The wave the user picks in the import dialog; empty when cancelled. The menu command and the
  // block area's pen on an audio track both ask here.
  std::string ChooseImportAudioFile();
  // Where imported MP3 files are decoded to: the audio record folder, else the wave folder.
  static std::string ImportedWaveFolder();
  // The block the block page shows: the earliest selected one, the topmost track's among equals.
  bool ChoosePropertyBlock(POSITION* track, POSITION* block);
  afx_msg void OnInsertTrack();
  afx_msg void OnDeleteTrack();
  afx_msg void OnUpdateCurrentTrack(CCmdUI* ui);
  afx_msg void OnBlockColour();
  afx_msg void OnUpdateSelectionMidiOrAudio(CCmdUI* ui);
  afx_msg void OnUpdateSelectionMidi(CCmdUI* ui);
  afx_msg void OnUpdateSelectionLink(CCmdUI* ui);
  afx_msg void OnDeleteDisplayedEvents();
  afx_msg void OnUnmixBlocks();
  afx_msg void OnMixBlocks();
  afx_msg void OnCreateLinkBlocks();
  afx_msg void OnConvertToNormal();
  afx_msg void OnTrackInformation();
  afx_msg void OnUpdateTrackInformation(CCmdUI* ui);
  afx_msg LRESULT OnRemoteMessage(WPARAM code, LPARAM type);
  afx_msg void OnGridStep(UINT id);
  afx_msg void OnPluginOpen(UINT id);
  afx_msg void OnPluginShow(UINT id);
  afx_msg void OnPluginUnload(UINT id);
  afx_msg void OnPluginWindowItem(UINT id);
  afx_msg void OnWindowOthers();
  afx_msg void OnSongOthers();
  afx_msg void OnInitMenuPopup(CMenu* popup, UINT index, BOOL system);
  afx_msg void OnDropFiles(HDROP drop);
  afx_msg void OnGridChange();
  afx_msg void OnNotePaletteCommand(UINT id);
  afx_msg void OnStepRest();
  afx_msg void OnUpdateNotePaletteCommand(CCmdUI* ui);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL CreateBar(CToolBar& bar, UINT id, UINT resource, DWORD extraStyle);
  BOOL CreateGridBar();
  // A key the focused Grid bar's combo keeps: no shortcut runs for it.
  bool GridBarKeepsKey(const MSG& message, HWND focus) const;
  void DockRightOf(CControlBar* bar, CControlBar* left);
  CControlBar* BarOfCommand(UINT id);
  BOOL CreateTransportBars();
  void DockTransportBars();
  void DestroyTransportBars();

  std::string m_pendingFile;
  CMenu m_contextMenu;
  CColorStatusBar m_wndStatusBar;
  CMainToolBar m_wndToolBar;
  CMainGridBar m_wndGridBar;
  CStatic m_gridLabel;
  CFont m_gridFont;
  CDrawEditBar m_wndDrawEditBar;
  CWndBar m_wndWindowBar;
  CZoomSplitWnd m_wndSplitter;
  std::map<CControlBar*, BYTE> m_shownBars;
  std::map<BYTE, CTPToolBar*> m_transportBars;  // by kind - 1
  std::vector<CTPToolBar*> m_transportOrder;     // in creation order
  BYTE m_penShape = 0;
  UINT_PTR m_loadTimer = 0;
  UINT_PTR m_playTimer = 0;
  int m_backLocation = 0;
  CFrameSongWindow m_songWindow;
  IFrameTransport* m_transport = &SongTransport();
  CFrameBlockArea m_ownBlockArea;
  CTrackWindowArea m_trackArea;
  IBlockArea* m_blockAreaOverride = nullptr;
  CRemoteKeys m_remoteKeys;
  UINT m_defaultWindow = 0;
  // The system store's shortcut keys as this frame last built them, of key generation
  // m_keyGeneration (-1: not built).
  CKeyAssign m_assignedKeys;
  CMenuEx m_windowMenuRecords;
  int m_keyGeneration = -1;
  bool m_inPreTranslate = false;
  int m_reactivateIndex = -1;
  CNotePaletteBar* m_notePalette = nullptr;
  NotePaletteState m_paletteState;

  void CreateNotePalette();
  void DestroyNotePalette();

  void LocateSong(int tick);
  CTPToolBar* ShowTransportBarFor(int key);
  void LoadDefaultWindow();
  void DoRemoteCommand(int code, int type);
  // Remote actions: markers on the conductor track (10 toggle, 11 next, 12 previous), the
  // current track's record flag (16) and solo/mute cycle (38), plug-in windows by code.
  void MarkerAction(int code);
  void TrackFlagAction(int code);
  void OpenPluginByCode(int code);
  // The frame of the active window, null without one.
  static CFrameWnd* ActiveFrame();
  // Offers the active plug-in window a zoom step (MPNOTIFY_ZOOM with the value); 1 when its
  // plug-in took the notification, 0 when the active window is no plug-in window.
  int NotifyActivePluginFrame(DWORD value);
};

// Message boxes with the application's title as caption over the active window.
int ShowAppMessage(UINT stringId, UINT style);
// The string of an engine error value, 0 when the value is not exactly one known bit.
UINT EngineErrorString(DWORD bits);
