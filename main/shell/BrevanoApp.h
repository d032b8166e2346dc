// The program's application object: single instance and hand-over, start-up and shut-down in
// their fixed order, the profile, the song registry (CSongRegistry), the song template and every
// way of opening a song (OpenSong), the temporary wave files of opened song files, and the
// application-level commands (New, Open, recent files, Exit, default file).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "interfaces/TrackWindowHost.h"
#include "main/shell/AppServices.h"
#include "main/shell/AudioSetup.h"
#include "main/shell/ModalWatcher.h"
#include "main/shell/RemoteSetup.h"
#include "main/shell/Profile.h"
#include "main/shell/DeviceMonitor.h"
#include "main/shell/SingleInstance.h"
#include "main/shell/StatusText.h"
#include "main/appstate/SongEdit.h"
#include "main/appstate/SystemStore.h"
#include "main/dialogs/SettingsApp.h"
#include "main/song/SongWindow.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Doc.h"

class CSongDocument;
class CSongFileReader;
class ISettingsApp;
struct IMp3Encoder;
struct IEngineCore;
class CMidiPort;

// Pairs {key, value} in ascending key order; equal keys keep the order of insertion.
class CSortedPairList {
 public:
  void Insert(int key, int value);
  // Removes the first pair with that key.
  void RemoveKey(int key);
  const std::vector<std::pair<int, int>>& Pairs() const { return m_pairs; }

 private:
  std::vector<std::pair<int, int>> m_pairs;
};
class CMainFrame;
class CPinFrame;
class CWindowListWnd;

// String and prompt numbers of the shell.
inline constexpr UINT IDS_APP_TITLE = 57344, IDS_FAILED_TO_OPEN = 61697, IDS_FAILED_TO_CREATE = 61700,
                      IDS_DEFAULT_FILE = 3028, IDS_OTHERS = 3029, IDS_OPEN_FILTER = 3042,
                      IDS_SAVE_FILTER = 3043, IDS_LOADING_WAVES = 3045, IDS_BAD_START_FILE = 3047, IDS_FOLDER_NOT_FOUND = 61858,
                      IDS_SAVE_FAILED = 3048, IDS_CLEAR_DEFAULT = 33328;
inline constexpr UINT IDR_MAINFRAME = 128, IDR_PLUGINFRAME = 133;

// The thread message that hands an end signal (SIGTERM, SIGINT) to the user-interface loop.
inline constexpr UINT WM_END_SIGNAL = 0x8000 + 0x1E0;  // WM_APP + 0x1E0

class CBrevanoApp : public CWinApp,
                    public CAppServices,
                    public CSongRegistry,
                    public ISongMessageBox,
                    public ITrackWindowApp,
                    public IToneGenSource {
 public:
  CBrevanoApp();
  ~CBrevanoApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  BOOL OnIdle(LONG count) override;
  CDocument* OpenDocumentFile(LPCTSTR path) override;
  // The main window changes hands on the user-interface thread; the instance listener's thread
  // reads its handle under a lock (ListenerWindow), never m_pMainWnd itself.
  void SetMainWindow(CWnd* window);
  // The record folder of a new profile: the user's data folder's "VELTRA/MERLUNE/Record", made
  // when missing; the program folder when it cannot be made.
  std::string DefaultRecordFolder() const;
  // A record folder that is no directory is reported and the user may choose another; the
  // folder kept (the chosen one, or the given one when the choice is cancelled).
  std::string CheckRecordFolder(const std::string& folder);
  HWND ListenerWindow() const;

  // ---- Songs ----
  // 0 opened (or nothing to do), 1 not recognised or already reported, negative on failure.
  int OpenSong(LPCTSTR path, CSongDocument** outDoc);
  // The songs of a song file (kinds 7 and 8), one document each; the last one made is given.
  int OpenSongFileSongs(const std::string& path, int kind, CSongDocument** lastDoc);
  BOOL OpenFromUser(LPCTSTR path);
  int CreateSongFromTemplate(CSongDocument** outDoc);
  BOOL ReplaceOpenSong(const std::string& path, CSongDocument** outOld);
  void CloseReplacedSong(CSongDocument* oldDoc, CSongDocument* newDoc);
  // The path the document being created must load (set only while OpenSong creates it).
  const std::string& GetPendingPath() const { return m_pendingPath; }
  // Its file kind as the probe found it.
  int GetPendingKind() const { return m_pendingKind; }
  // While OpenSong makes the documents of one song file, one for each of its songs: the open
  // file, the song to read and where its embedded waves were written. Null otherwise.
  struct PendingSongFile {
    CSongFileReader* reader = nullptr;
    DWORD index = 0;
    const std::map<std::string, std::string>* relocation = nullptr;
  };
  const PendingSongFile* GetPendingSongFile() const { return m_pendingFile.reader ? &m_pendingFile : nullptr; }
  // The system's text for an error code, the argument put in for "%1", in a message box; FALSE
  // when the code has no text.
  BOOL ShowSystemError(HRESULT code, const char* argument);
  // The extracted wave files of one opened song file, deleted at shut-down.
  void AddTempWaveFiles(const std::set<std::string>& files);
  void DeleteTempWaveFiles();
  // Every song frame's Window menu lists the open songs by their titles, its own checked.
  void RebuildWindowMenus();
  // A song saved as a song file without waves refers to its waves by path: those extracted
  // files are no longer deleted at shut-down.
  void KeepTempWaveFilesOf(const CBrevanoDoc* song);
  // The wave files written while the program ran are the application's wave-file map; with any
  // in it and "Delete Unused Files" set, File > Delete Unused Audio Files runs (UnusedAudio.cpp).
  void CheckUnusedAudioFiles();
  // A song with a file closes: the waves it uses stay in use by that file (UnusedAudio.cpp).
  void KeepWaveFilesOf(const CBrevanoDoc* song);
  const std::set<std::string>& KeptWaveFiles() const { return m_keptWaves; }
  // File > Delete Unused Audio Files.
  afx_msg void OnDeleteUnusedAudio();
  // File > Mixdown: the active song's measures played into a file (AudioExport.cpp).
  afx_msg void OnMixdown();
  // The MP3 encoder registered under "MP3Encode"; null when there is none. The caller releases it.
  IMp3Encoder* FindMp3Encoder();
  // File > Default File > Register: the chosen file becomes the default song file.
  afx_msg void OnRegisterDefaultFile();
  CSongDocument* FindSongDocument(CBrevanoDoc* song) const;
  CMainFrame* GetSongFrameOf(CBrevanoDoc* song) const;
  // The recent-file list (10 entries, newest first), kept in the profile.
  void AddToRecentFileList(const std::string& path);
  const std::vector<std::string>& RecentFiles() const { return m_recentFiles; }
  CDocTemplate* GetSongTemplate() const;

  // ---- Exit ----
  // Asks every song whether it may close (saving changes); on refusal nothing is changed.
  // Without asking (an end signal): no song is asked and no unused-audio check runs; the files
  // stay as they are.
  BOOL ExitApplication(BOOL ask = TRUE);
  // Called by the end-signal reader's thread (EndSignals.h): SIGTERM or SIGINT reaches the loop
  // once start-up is done, and ends the program as File > Exit does, without asking.
  static void DeliverEndSignal(int signal);
  BOOL IsExiting() const { return m_exiting != 0; }
  // From now to the end of ExitInstance the profile's changes are written as one (the songs
  // have agreed to close: the program ends).
  void HoldProfileUntilExit();
  // Writes what was held since then as one rewrite, as the end of ExitInstance does.
  void WriteHeldProfile();
  // Detaches the plug-in views of a song (none exist before the plug-in frames do).
  void DetachPluginViews(CBrevanoDoc* song);

  // ---- Profile ----
  ProfileSettings& Profile() { return m_profile; }
  void LoadProfile();
  void SaveProfile();
  int GetDisplayResolution() override;
  // The MTC frame kind of the synchronisation settings (a low byte above 3 becomes 3).
  void SetMtcFrame(int index) { m_profile.mtcFrame = AdjustMtcFrame(index); }
  // What the settings dialogs ask of the application (SettingsLink.cpp).
  ISettingsApp* GetSettingsApp();
  const std::string& GetProgramFolder() const { return m_programFolder; }

  // The remote-control set-ups (kind 0: the mode in use); storing one writes it to the profile.
  BOOL GetRemoteSetup(RemoteSetup* out, int kind) const { return m_remote.Get(out, kind); }
  // The songs' view of it: the set-up of the mode in use, its ports the application's numbers.
  BOOL GetRemoteSetup(DWORD* kind, DWORD* length, const void** data) override;
  // The transport values of the profile as every song copies them; the ports by the
  // application's numbers (-1 none), the sync devices by device index.
  BOOL GetTransportProfile(AppTransportProfile* out) override;
  // Shows the file manager's wave-data copies in the status bar.
  const CStatusFileProgress& FileProgress() const { return m_fileProgress; }
  BOOL SetRemoteSetup(const RemoteSetup& record);
  void LoadRemoteSetups();

  // The modal-dialog watcher, running from the end of start-up to shut-down.
  CModalDlgCheck& ModalWatcher() { return m_modalWatcher; }
  // Whether a modal dialog or message box of the program is up.
  BOOL IsModalDialogActive() const { return AfxGetActiveModal() != nullptr || m_modalWatcher.IsDialogHandled(); }

  // The system store (shortcut keys, layouts, tone maps); null before start-up made it.
  CSystemStore* GetSystemStore() const override { return m_systemStore.get(); }
  // The store the application keeps (start-up makes the user's); the one it had is returned.
  std::unique_ptr<CSystemStore> SetSystemStore(std::unique_ptr<CSystemStore> store);
  // A soft synth's sixteen channel records from the system store.
  const DWORD* FindSoftSynthChannels(DWORD id) override;

  // ISongMessageBox: the song's message boxes with the application's caption.
  int ShowMessageBox(UINT stringId, UINT type) override;
  // ITrackWindowApp: what the track window reads of the application.
  CSongRegistry* GetSongs() override { return this; }
  CMidiPortMap* GetOutputPorts() override { return GetMidiPortMap(true); }
  CPluginEnumrater* GetRegisteredPlugins() override { return GetPluginList(); }
  std::unique_ptr<IStatusProgress> CreateStatusProgress() override { return std::make_unique<CStatusProgress>(); }
  // The default file's "Clear" menu text.
  CString GetClearDefaultFileText() const;

  // ---- Engine core and devices (DeviceSetup.cpp) ----
  // The first class named under HKLM "Software\Veltra\Merlune\Core" that creates as an engine
  // core; null when none does (start-up goes on without one).
  virtual IUnknown* CreateEngineCore();
  // Start-up's engine steps: the core, the audio device set-up, buffers, the MIDI devices.
  void StartEngine();
  // Shut-down's: the link's release, the device set-up saved, open MIDI ports closed, the core.
  void StopEngine();
  IEngineCore* GetEngineCore() const { return m_core; }
  // TRUE when a device set was opened; otherwise the user is told and audio may be switched off.
  BOOL SetupAudioDevice();
  // The application's sample rate becomes one the opened driver host's driver runs at.
  void FollowDriverRate();
  void RebuildAudioPorts();
  BOOL AddAudioPort(CAudioPortMap* map, int index, int width, const char* name, int enabled);
  const AudioSetup& GetAudioSetup() const { return m_audioSetup; }
  void SetAudioSetup(const AudioSetup& setup) { m_audioSetup = setup; }
  int GetAudioMode() const { return m_profile.audioMode; }
  void DisableAudio();
  // Flips `bits` of the audio mode for the active song; when the song cannot start audio, the
  // audio settings are offered, and audio stays off unless they make it start.
  void ToggleAudioMode(int bits);
  // The active song's audio stream client released and made again (audio on only).
  void ResetAudio();
  // The "Audio" settings sheet from `startPage` (0 devices, 1 others): TRUE when confirmed; the
  // songs' windows are drawn again then.
  virtual BOOL OpenAudioSettingsSheet(int startPage);
  void SaveDeviceSetup();
  // A wave file auditioned through the active song (the last 320 ms faded with `fadeOut`);
  // FALSE without a song or when it cannot play, any audition then stopped (AppPreview.cpp).
  BOOL StartPreview(const char* path, int fadeOut);
  // Stops the audition and waits for its end, at most about a second.
  void StopPreview();
  BOOL IsPreviewPlaying();
  // The effect dialogs audition through the application while it is installed.
  void InstallEffectDialogLink(bool install);
  void SetupMidiDevices(int keepDevices, int openDevices);
  // Closes every open MIDI device and lists the engine's devices again, none opened.
  void RefreshMidiPorts() { SetupMidiDevices(0, 0); }
  // An input device the settings opened: the remote surface's input is marked on it.
  void OnMidiInputOpened(int device) { AttachRemoteInput(device); }
  // Every open song takes the application's MIDI port maps.
  void UpdateSongPortMaps();
  // Every open song binds its instrument ports to the plug-in list again.
  void BindSongInstrumentPorts();
  // ---- The data-entry database's lists (DatabaseLists.cpp) ----
  // The tone-generator models and the identities with a detail set-up, read again from the
  // active song's database; both empty without one.
  void RefreshDatabaseLists();
  const std::vector<ToneGeneratorEntry>& ToneGenerators() const { return m_dbEntries; }
  const std::vector<std::array<DWORD, 4>>& ToneGeneratorDetails() const { return m_dbRecords; }
  // The track window's tone-generator columns: the lists above and the detail set-up files.
  void GetToneGenModels(std::vector<ToneGenModel>* models, std::vector<std::array<DWORD, 4>>* details,
                        std::unique_ptr<IToneGenSetupFiles>* files) override;
  // The tone generator dialog's OK: the ports' channels taken (by device and name) into the
  // program's ports and the stored tone maps, the soft synths' maps replaced, the songs' port
  // maps renewed and their instrument ports bound again, the store saved.
  void ApplyToneGenerators(const std::vector<const CMidiPort*>& ports, const std::vector<SoftSynthToneMap>& synths);
  // The enabled devices of one direction, the open ports in map order, for the next start.
  void SavePortList(bool output);
  int SetupMidiInPorts(std::map<std::string, std::string>& ids, int keepDevices, int openDevices);
  int SetupMidiOutPorts(std::map<std::string, std::string>& ids, int keepDevices, int openDevices);
  // Marks an opened input device as the K4D surface's input when the K4D set-up names it.
  void AttachRemoteInput(int deviceIndex);
  void CloseMidiInPorts();
  void CloseMidiOutPorts();
  void ApplyToneMap();
  // The user's position of a device (direction 0 input, 1 output), -1 when it has none.
  int GetPortOrder(int direction, int device) const override;
  void LoadPortOrder(const char* section, CMidiPortMap* map, int direction);
  void SavePortOrder(const char* section, CMidiPortMap* map, int direction);
  // The available and open ports with their numbers, in the user's order.
  void GetOrderedPorts(std::vector<std::pair<CMidiPort*, WORD>>& list, bool input) const;
  void SetPortOrder(int direction, const int* devices, int count);
  // Sound cards plugged in or pulled out reach the main window as WM_DEVICECHANGE: the kernel's
  // notices, or those read from `source` (a datagram socket, taken over) when one is given.
  void StartDeviceMonitor(int source = -1);
  void StopDeviceMonitor() { m_deviceMonitor.Stop(); }
  void ReinitDevices(BOOL reopen, UINT event, BOOL audioToo);
  void OnDeviceChange(UINT event, BOOL audioToo);

  // The audio plug-in scanner, created, given the VST folders (the default ones and the user's
  // "VST Plugin Folder") and scanned; null when it is not installed, which start-up tolerates.
  virtual IPlugScan* CreatePlugScan(const std::string& programFolder);
  std::string GetDefaultAudioMixer() override { return m_profile.defaultAudioMixer; }
  // The default VST folders: each of $VST_PATH (":" between them), else the user's and the
  // system's vst and lxvst folders.
  static std::vector<std::string> DefaultVstFolders();

 protected:
  void OnSongListChanged() override;
  void OnLastSongClosing() override;
  void AttachEngineToSong(CBrevanoDoc* song, bool attach) override;

  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg BOOL OnOpenRecentFile(UINT id);
  afx_msg void OnAppExit();
  // SIGTERM or SIGINT, handed over by the signal reader (EndSignals.h): the end as File > Exit
  // without asking.
  afx_msg void OnEndSignal(WPARAM signal, LPARAM);
  void EndSignalsReachTheLoop();
  afx_msg void OnAppAbout();
  // Help > Online Manual and Help > Index: the program's help page, opened by the desktop.
  // The chosen wave editor on the wave of each selected block of the active song ("/o" and the
  // block's last wave), or with no command line without a selection.
  afx_msg void StartWaveEditor();
  afx_msg void OnHelpManual();
  afx_msg void OnHelpIndex();
  // The help of the plug-in window that is active (or holds the active window); none for a
  // song's main frame.
  afx_msg void OnHelp();
  // The program's manual page (its contents first; the section "index" is the index).
  static std::string HelpFile();
  afx_msg void OnClearDefaultFile();
  afx_msg void OnUpdateClearDefaultFile(CCmdUI* ui);
  afx_msg void OnUpdateUnusedAudio(CCmdUI* ui);
  afx_msg void OnApplyWindowLayout(UINT id);  // LayoutCommands.cpp
  afx_msg void OnCascadeWindows();              // LayoutCommands.cpp
  afx_msg void OnTileWindows(UINT id);
  afx_msg void OnCloseAllWindows();

 public:
  // The plug-in frames of the active song's windows, in their order; none without an active song.
  std::vector<CPinFrame*> ActiveSongPinFrames() const;
  // The step note length, gate and velocity the main window's step input uses; all 0 without a
  // main window.
  struct StepInput {
    int length = 0, gate = 0, velocity = 0;
  };
  void GetStepInput(StepInput* out) const;
  // The step recorder's settings from the step input; the defaults without a main window.
  void GetStepSettings(StepSettings* out) const override;

  // ---- The floating window list (AppWindowList.cpp) ----
  // Opens the list beside the main window (or at its saved place) and enters every song's main
  // frame and plug-in frames; nothing when it is open or there is no main window.
  void OpenWindowList();
  void CloseWindowList();
  // Command 34156: opens or closes the list and keeps the choice in "Settings" "Window List".
  void ToggleWindowList();
  // The list closed itself (by its user): forgotten, and not opened at the next start.
  void ForgetWindowList();
  // Kind 0 a song's main frame, kind 1 a plug-in frame with its song's main frame and its icon.
  void AddWindowListEntry(int kind, HWND frame, HWND mainFrame, HICON icon);
  void RemoveWindowListEntry(HWND frame);
  void UpdateWindowListTitle(HWND frame);
  void RedrawWindowList();
  // SW_SHOW and SW_SHOWNORMAL show the list topmost without activating it; other commands are
  // passed on. FALSE without a list.
  BOOL ShowWindowList(int showCommand);
  CWindowListWnd* GetWindowList() const { return m_windowList; }
  afx_msg void OnUpdateWindowList(CCmdUI* ui);
 public:
  // The File menu's recent-file items in place of the first one (57616): "&1 name" ... or the
  // grayed "Recent File" when the list is empty.
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* ui);

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  BOOL IsSingleInstance();
  void StartListener();
  std::string TakeCommandLineFile() const;
  int SetupMidiPorts(bool output, std::map<std::string, std::string>& ids, int keepDevices, int openDevices);
  AudioSetupStore AudioSetupProfile();

  IEngineCore* m_core = nullptr;
  std::unique_ptr<ISettingsApp> m_settingsLink;
  AudioSetup m_audioSetup;
  unsigned m_driverRates = 0;  // the rates the opened driver host's driver runs at (0: any)
  std::map<int, int> m_portOrder[2];  // device index -> position, per direction

  std::string m_programFolder;
  HANDLE m_instanceMutex = nullptr;
  zep::shell::CInstanceListener m_listener;
  zep::shell::CDeviceMonitor m_deviceMonitor;
  mutable std::mutex m_mainWindowLock;
  HWND m_mainWindowHandle = nullptr;
  ProfileSettings m_profile;
  std::unique_ptr<CSystemStore> m_systemStore;
  CModalDlgCheck m_modalWatcher;
  CRemoteSetups m_remote;
  std::unique_ptr<CMultiDocTemplate> m_pluginTemplate;
  std::string m_pendingPath;
  int m_pendingKind = 0;
  PendingSongFile m_pendingFile;
  std::vector<std::set<std::string>> m_tempFileMaps;
  std::vector<std::string> m_recentFiles;
  std::set<std::string> m_keptWaves;
  BYTE m_openFilterIndex = 1;
  int m_exiting = 0;
  bool m_comStarted = false;
  CStatusFileProgress m_fileProgress;
  CWindowListWnd* m_windowList = nullptr;
  std::vector<ToneGeneratorEntry> m_dbEntries;
  std::vector<std::array<DWORD, 4>> m_dbRecords;
};

CBrevanoApp* GetBrevanoApp();
