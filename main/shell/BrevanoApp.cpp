/*
 * Runs the program from its single-instance check to its exit: starts the engine, plug-ins and
 * profile, opens and replaces songs, and answers the application's commands. OpenSong is the
 * common path for files from the command line, the dialog, the recent list and the default file;
 * the file waits in the m_pending fields while the template makes the document. It returns 0 for
 * done, 1 for a failure that gets no further message and a negative code for one that does. The
 * window handle and end signals cross threads through a lock and atomics.
 */
#include "main/shell/BrevanoApp.h"

#include "main/dialogs/SettingsApp.h"
#include "main/dialogs/audio/DefFileDlg.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "interfaces/EngineCore.h"
#include "interfaces/MPGuids.h"
#include "interfaces/PlugScan.h"
#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "main/host/PluginManager.h"
#include "main/shell/MainFrame.h"
#include "main/shell/ShellPaths.h"
#include "main/shell/SongDocument.h"
#include "main/shell/WindowListWnd.h"
#include "main/shell/SongPanes.h"
#include "main/shell/PluginFrameWnd.h"
#include "main/shell/Splash.h"
#include "platform/afx/ui/MessageLoop.h"
#include "main/shell/TransportBarHost.h"
#include "main/song/BrevanoDoc.h"
#include "main/song/SongEvent.h"
#include "main/song/TransportSettings.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/ShellOpen.h"
#include "platform/win32/CodePage.h"
#include "platform/afx/ui/Menu.h"
#include "platform/com/Com.h"
#include "platform/win32/Kernel.h"
#include "platform/win32/RegistryBatch.h"

// The recent-file range covers 16 ids although the list holds at most ten; OnOpenRecentFile
// ignores those beyond the list. The end signal is a thread message because it is posted to no
// window.
BEGIN_MESSAGE_MAP(CBrevanoApp, CWinApp)
  ON_COMMAND(ID_FILE_NEW, &CBrevanoApp::OnFileNew)
  ON_COMMAND(ID_FILE_OPEN, &CBrevanoApp::OnFileOpen)
  ON_COMMAND_EX_RANGE(57616, 57631, &CBrevanoApp::OnOpenRecentFile)
  ON_COMMAND(ID_APP_EXIT, &CBrevanoApp::OnAppExit)
  ON_THREAD_MESSAGE(WM_END_SIGNAL, &CBrevanoApp::OnEndSignal)
  ON_COMMAND(57664, &CBrevanoApp::OnAppAbout)
  ON_COMMAND(33110, &CBrevanoApp::StartWaveEditor)
  ON_COMMAND(57666, &CBrevanoApp::OnHelpManual)
  ON_COMMAND(57667, &CBrevanoApp::OnHelpIndex)
  ON_COMMAND(57670, &CBrevanoApp::OnHelp)
  ON_COMMAND(33328, &CBrevanoApp::OnClearDefaultFile)
  ON_COMMAND(33119, &CBrevanoApp::OnRegisterDefaultFile)
  ON_COMMAND_RANGE(32840, 32844, &CBrevanoApp::OnApplyWindowLayout)
  ON_COMMAND(57650, &CBrevanoApp::OnCascadeWindows)
  ON_COMMAND_RANGE(57651, 57652, &CBrevanoApp::OnTileWindows)
  ON_COMMAND(33061, &CBrevanoApp::OnCloseAllWindows)
  ON_COMMAND(34156, &CBrevanoApp::ToggleWindowList)
  ON_UPDATE_COMMAND_UI(34156, &CBrevanoApp::OnUpdateWindowList)
  ON_UPDATE_COMMAND_UI(33328, &CBrevanoApp::OnUpdateClearDefaultFile)
  ON_COMMAND(32776, &CBrevanoApp::OnDeleteUnusedAudio)
  ON_UPDATE_COMMAND_UI(32776, &CBrevanoApp::OnUpdateUnusedAudio)
  ON_COMMAND(32775, &CBrevanoApp::OnMixdown)
  ON_UPDATE_COMMAND_UI(57616, &CBrevanoApp::OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

namespace {
constexpr int kRecentFiles = 10;
// The profile's changes from the start of the exit to its end, written as one.
std::unique_ptr<zep::RegistryWriteBatch> g_exitWrites;
constexpr UINT kAboutDialog = 100;

// readlink writes no terminator, so the length it returns bounds the string. The result keeps its
// final slash, /opt/x/prog giving /opt/x/, and HelpFile appends to it directly. "./" stands in
// when the link cannot be read.
std::string ProgramFolder() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/') + 1);
}

// One leading double quote skipped, cut at the last one; no length limit.
std::string Unquote(const std::string& text) {
  // The leading quote has to go first: a text with only that one would otherwise be cut down to
  // nothing by the search for the last quote.
  std::string s = text;
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  const size_t last = s.find_last_of('"');
  if (last != std::string::npos) s.erase(last);
  return s;
}

// A full path; a symbolic link (the shell link of this system) names its target.
std::string NormalizeSongPath(const std::string& given) {
  std::string path = given, target;
  if (zep::shell::ResolveShellLink(path, &target)) path = target;
  if (path.empty()) return path;
  // realpath gives one spelling per file, which ReplaceOpenSong relies on when it compares paths
  // as text. It fails for a file that does not exist, and then the path is only made absolute,
  // with any ".." left in it.
  if (char* real = realpath(path.c_str(), nullptr)) {
    std::string out = real;
    std::free(real);
    return out;
  }
  if (path.front() == '/') return path;
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}
}  // namespace

CBrevanoApp* GetBrevanoApp() { return dynamic_cast<CBrevanoApp*>(AfxGetApp()); }

// The program's name, which captions its message boxes as the main frame and About show it; the
// profile keeps the key it was stored under (Software\VELTRA\MERLUNE).
CBrevanoApp::CBrevanoApp() : CWinApp("Zep") { m_pszProfileName = "MERLUNE"; }

CBrevanoApp::~CBrevanoApp() = default;

// ---------------------------------------------------------------- start-up and shut-down

BOOL CBrevanoApp::IsSingleInstance() {
  // A true result from ActivateRunningInstance means that nobody answered. With the mutex present,
  // that is a copy still starting, and this one ends. Otherwise the question is put again: an
  // answer means handing over the command line and ending, and silence means creating the mutex
  // and going on as the first copy.
  const std::string name = zep::shell::InstanceMutexName();
  if (HANDLE existing = OpenMutex(MUTEX_ALL_ACCESS, FALSE, name.c_str())) {
    if (zep::shell::ActivateRunningInstance()) {
      // Held, but nobody answers yet: the first copy is still starting.
      CloseHandle(existing);
      return FALSE;
    }
    CloseHandle(existing);
  }
  if (!zep::shell::ActivateRunningInstance()) {
    zep::shell::HandOverCommandLine(m_lpCmdLine ? m_lpCmdLine : "");
    return FALSE;
  }
  m_instanceMutex = CreateMutex(nullptr, FALSE, name.c_str());
  return TRUE;
}

// m_pMainWnd serves the window thread; the handle copied under the lock is what the listener and
// the device monitor read from theirs, through ListenerWindow.
void CBrevanoApp::SetMainWindow(CWnd* window) {
  m_pMainWnd = window;
  std::lock_guard<std::mutex> g(m_mainWindowLock);
  m_mainWindowHandle = window ? window->m_hWnd : nullptr;
}

HWND CBrevanoApp::ListenerWindow() const {
  std::lock_guard<std::mutex> g(m_mainWindowLock);
  return m_mainWindowHandle;
}

void CBrevanoApp::StartListener() {
  // The listener's thread asks the window loop to act and waits until it has.
  auto mainWindow = [this]() -> HWND { return ListenerWindow(); };
  m_listener.Start(
      [mainWindow] {
        if (HWND w = mainWindow()) ::SendMessage(w, WM_FRAME_REACTIVATE, 0, 0);
      },
      [mainWindow] {
        if (HWND w = mainWindow()) ::SendMessage(w, zep::shell::WM_HANDOVER_COMMAND, 0, 0);
      });
}

void CBrevanoApp::StartDeviceMonitor(int source) {
  // The message is posted rather than sent, so the monitor does not wait for the window. The
  // header goes by address and must therefore outlive the message.
  m_deviceMonitor.Start(
      [this](UINT event) {
        if (HWND w = ListenerWindow())
          ::PostMessage(w, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(&kDeviceNodeHeader));
      },
      zep::shell::SoundSubsystems(), source);
}

std::string CBrevanoApp::TakeCommandLineFile() const {
  // The whole raw command line names the file (a path with spaces needs no quotes).
  std::string name = m_lpCmdLine ? m_lpCmdLine : "";
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

// The order matters: the program folder and the instance check come before anything is started,
// and the registry key before the first profile access. A FALSE return ends the program.
BOOL CBrevanoApp::InitInstance() {
  m_programFolder = ProgramFolder();
  if (!IsSingleInstance()) return FALSE;
  // What the start-up stores reaches the profile in one rewrite, when the start-up is done.
  zep::RegistryWriteBatch startWrites;
  SetRegistryKey("VELTRA");
  CSplashWnd::EnableSplashScreen(TRUE);
  CSplashWnd::ShowSplashScreen(nullptr);
  // S_FALSE is also a success that CoUninitialize has to balance, so the flag is set for either.
  if (SUCCEEDED(CoInitialize(nullptr))) m_comStarted = true;
  CreatePluginList();
  // Plug-in windows open in frames of their own.
  static CPluginFrames pluginFrames;
  SetPluginFrame(&pluginFrames);
  SetSystemStore(std::make_unique<CSystemStore>(std::string(), m_programFolder));
  CSplashWnd::SetStatusText("Initializing");
  m_profile.LoadStartup(*this);
  CSplashWnd::SetStatusText("Initializing Core");
  StartEngine();
  InstallEffectDialogLink(true);
  // The VST folder is absent from the profile while the scanner is created.
  CSplashWnd::SetStatusText("Initializing Plugins");
  // The folder is kept in m_profile while its key is deleted, and is written back from there. No
  // early return may come between the two writes, or the user's folder would be gone from the
  // profile.
  m_profile.vstFolder = GetProfileString("Settings", "VST Plugin Folder", "").str();
  WriteProfileString("Settings", "VST Plugin Folder", nullptr);
  m_plugScan = CreatePlugScan(m_programFolder);
  WriteProfileString("Settings", "VST Plugin Folder", m_profile.vstFolder.c_str());
  // Without a scanner the effect list is the engine's, counted once now.
  if (!m_plugScan) {
    UINT effects = 0;
    GetEffectCount(&effects);
  }
  m_systemStore->LoadSoftSynthTGMap(m_plugScan);
  LoadProfile();
  FollowDriverRate();  // the profile's rate, read after the devices opened
  LoadRemoteSetups();
  for (int i = 0; i < kRecentFiles; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "File%d", i + 1);
    // Empty slots are passed over, so the list in memory has no gaps whatever the profile holds.
    const std::string entry = GetProfileString("Recent File List", key, "").str();
    if (!entry.empty()) m_recentFiles.push_back(entry);
  }
  // This has to be the first template added, because GetSongTemplate takes the one at index 0. The
  // plug-in template is held in a member of its own instead.
  AddDocTemplate(new CSongDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CSongDocument), RUNTIME_CLASS(CMainFrame),
                                      RUNTIME_CLASS(CTrackParamPane)));
  m_pluginTemplate = std::make_unique<CMultiDocTemplate>(IDR_PLUGINFRAME, RUNTIME_CLASS(CSongDocument),
                                                         RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(CTrackBlockPane));
  CSplashWnd::SetStatusText("Initializing");
  const std::string file = TakeCommandLineFile();
  BOOL shown = FALSE;
  if (!file.empty()) {
    CSongDocument* doc = nullptr;
    if (OpenSong(file.c_str(), &doc) == 0 && doc) {
      shown = TRUE;
    } else {
      // Say why, then go on with a new song rather than ending silently.
      CString text;
      text.Format(IDS_BAD_START_FILE, file.c_str());
      std::fprintf(stderr, "ZepMain: %s\n", static_cast<LPCTSTR>(text));
      CSplashWnd::HideSplashScreen();
      AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    }
  }
  if (!shown) {
    CSongDocument* doc = nullptr;
    if (FAILED(CreateSongFromTemplate(&doc))) return FALSE;
  }
  if (!m_pMainWnd) return FALSE;
  if (m_core) m_core->SetTimebase(960);
  bool keysRead = false;
  m_systemStore->Load(GetMidiPortMap(true), &keysRead);
  ApplyToneMap();
  RefreshDatabaseLists();
  if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) {
    // Stored keys keep theirs and commands new to this version join without keys.
    frame->BuildCommandList(nullptr, !keysRead);
    frame->RebuildLayoutMenu();
  }
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
    if (auto* doc = dynamic_cast<CSongDocument*>(frame->GetActiveDocument())) doc->RaiseRestoredWindows(false);
  CSplashWnd::HideSplashScreen();
  StartListener();
  StartDeviceMonitor();
  m_modalWatcher.Start();
  // Every bar of the main window (the dock sites are not bars of their own); the window list too.
  if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd))
    for (POSITION p = frame->m_listControlBars.GetHeadPosition(); p;) {
      auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(p));
      if (bar && !dynamic_cast<CDockBar*>(bar)) m_modalWatcher.AddBar(bar);
    }
  if (m_windowList) m_modalWatcher.SetExtraWindow(m_windowList->m_hWnd);
  // This comes last, because from here on an end signal reaches the loop, and its handler closes
  // the songs and windows that the steps above set up.
  EndSignalsReachTheLoop();
  return TRUE;
}

// ---------------------------------------------------------------- end signals

namespace {
// A signal that came before the loop could take it waits here; the loop takes it once running.
std::atomic<int> g_pendingEndSignal{0};
std::atomic<bool> g_loopTakesEndSignals{false};

// exchange takes the signal and clears it in one step, so two threads arriving here together post
// it once.
void PostPendingEndSignal() {
  if (const int signal = g_pendingEndSignal.exchange(0)) ::PostThreadMessage(0, WM_END_SIGNAL, static_cast<WPARAM>(signal), 0);
}
}  // namespace

void CBrevanoApp::DeliverEndSignal(int signal) {
  // The signal is stored before the flag is read, while EndSignalsReachTheLoop sets the flag
  // before it looks for a signal. Whichever runs first, one of the two sees the other's write, so
  // no signal is left waiting. A second signal that comes before the post replaces the first.
  g_pendingEndSignal = signal;
  if (g_loopTakesEndSignals) PostPendingEndSignal();
}

void CBrevanoApp::EndSignalsReachTheLoop() {
  g_loopTakesEndSignals = true;
  PostPendingEndSignal();
}

std::unique_ptr<CSystemStore> CBrevanoApp::SetSystemStore(std::unique_ptr<CSystemStore> store) {
  m_systemStore.swap(store);
  return store;
}

void CBrevanoApp::HoldProfileUntilExit() {
  // ExitApplication and ExitInstance both call this; the later call keeps the batch already open.
  if (!g_exitWrites) g_exitWrites = std::make_unique<zep::RegistryWriteBatch>();
}

void CBrevanoApp::WriteHeldProfile() { g_exitWrites.reset(); }

int CBrevanoApp::ExitInstance() {
  HoldProfileUntilExit();
  CSplashWnd::HideSplashScreen();
  InstallEffectDialogLink(false);
  CloseWindowList();
  m_modalWatcher.Stop();
  SetPluginFrame(nullptr);
  // The listener and the device monitor are stopped before the profile, plug-ins and engine are
  // taken down, so that they do not call in halfway.
  m_listener.Stop();
  m_deviceMonitor.Stop();
  // A start that ended at the single-instance check has set no registry key; saving then would
  // write bare defaults over the profile of the running copy.
  if (m_pszRegistryKey) SaveProfile();
  m_pluginTemplate.reset();
  DeletePluginList();
  StopEngine();
  if (m_plugScan) m_plugScan->Release();
  m_plugScan = nullptr;
  m_systemStore.reset();
  if (m_instanceMutex) {
    ReleaseMutex(m_instanceMutex);
    CloseHandle(m_instanceMutex);
    m_instanceMutex = nullptr;
  }
  if (m_comStarted) CoUninitialize();
  m_comStarted = false;
  // This waits until the engine has stopped, since songs may use these files until then.
  DeleteTempWaveFiles();
  const int code = CWinApp::ExitInstance();
  WriteHeldProfile();  // the one rewrite of the profile
  return code;
}

BOOL CBrevanoApp::OnIdle(LONG count) {
  if (CBrevanoDoc* song = GetActiveSong()) {
    // Only the start of the record is filled, from the idle constant; the rest stays zero. It goes
    // to the active song on each idle pass.
    tagMPNOTIFY rec{};
    std::memcpy(&rec, &MPNOTIFY_IDLE, sizeof MPNOTIFY_IDLE);
    FireSongNotify(song, &rec);
  }
  return CWinApp::OnIdle(count);
}

// ---------------------------------------------------------------- profile

void CBrevanoApp::LoadProfile() {
  HKEY key = nullptr;
  std::string installed;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\VELTRA\\WaveEditor\\NWD", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char buf[1024];
    DWORD size = sizeof buf, type = 0;
    // The stored text may lack a terminator, so strnlen stops at the first zero or at the size
    // read. A missing value, another type or a text too long for the buffer leaves the name empty.
    if (RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS && type == REG_SZ)
      installed.assign(buf, strnlen(buf, size));
    RegCloseKey(key);
  }
  m_profile.Load(*this, installed);
  // Only an empty setting gets the default; a folder that is set but missing goes to
  // CheckRecordFolder, which asks the user.
  if (m_profile.recordFolder.empty()) m_profile.recordFolder = DefaultRecordFolder();
  m_profile.recordFolder = CheckRecordFolder(m_profile.recordFolder);
  // Waves taken out of song files and recordings go to the record folder.
  SetAudioRecordFolder(m_profile.recordFolder);
  LoadDefaultSoftSynths([this](int n) {
    return GetProfileString("MIDI Setup\\Default SoftSynth", std::to_string(n).c_str(), "").str();
  });
}

std::string CBrevanoApp::DefaultRecordFolder() const {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = data && *data ? data : std::string(home ? home : ".") + "/.local/share";
  // The folder keeps the product's stored name, whatever the program is called.
  const std::filesystem::path folder = std::filesystem::path(base) / "VELTRA" / "Merlune" / "Record";
  // The error_code forms report failures without throwing. What create_directories returns is not
  // used, because false can also mean that the folder was there already; the is_directory test
  // decides, and the program folder serves when it says no.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return std::filesystem::is_directory(folder, error) ? folder.string() : m_programFolder;
}

std::string CBrevanoApp::CheckRecordFolder(const std::string& folder) {
  std::error_code error;
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) return folder;
  // Recordings would fail later without a word: say so now and let the user choose another.
  CString notFound, text;
  notFound.LoadString(IDS_FOLDER_NOT_FOUND);
  text.Format(notFound.IsEmpty() ? "%s" : static_cast<LPCTSTR>(notFound), folder.c_str());
  AfxMessageBox("Record Folder " + text, MB_OK | MB_ICONEXCLAMATION);
  char chosen[260] = {};
  // Cancelling keeps the missing folder as the setting, so the question comes again on the next
  // load.
  if (!AfxBrowseForFolder(nullptr, "Select Record Folder", chosen)) return folder;
  std::string result = chosen;
  while (result.size() > 1 && (result.back() == '/' || result.back() == '\\')) result.pop_back();
  return result;
}

void CBrevanoApp::SaveProfile() {
  m_profile.Save(*this);
  for (int i = 0; i < kRecentFiles; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "File%d", i + 1);
    // A null value removes the key, so after a list of 4 files File5 to File10 are cleared and no
    // old entry comes back.
    WriteProfileString("Recent File List", key, i < static_cast<int>(m_recentFiles.size()) ? m_recentFiles[i].c_str() : nullptr);
  }
}

int CBrevanoApp::GetDisplayResolution() { return ReadDisplayResolution(*this); }

BOOL CBrevanoApp::GetRemoteSetup(DWORD* kind, DWORD* length, const void** data) {
  RemoteSetup s;
  if (!kind || !length || !data || !m_remote.Get(&s, REMOTE_NONE)) return FALSE;
  *kind = static_cast<DWORD>(s.kind);
  *length = static_cast<DWORD>(s.length);
  *data = s.data;
  return TRUE;
}

namespace {
// The device index of the port of that name, -1 when none.
INT DeviceOfPort(const CMidiPortMap* map, const std::string& name) {
  const int number = FindPortByName(map, name.c_str());
  const CMidiPort* port = number >= 0 ? map->Lookup(static_cast<WORD>(number)) : nullptr;
  return port ? static_cast<INT>(port->m_data.device) : -1;
}
}  // namespace

BOOL CBrevanoApp::GetTransportProfile(AppTransportProfile* out) {
  if (!out) return FALSE;
  const ProfileSettings& p = m_profile;
  const CMidiPortMap* inputs = GetMidiPortMap(false);
  const CMidiPortMap* outputs = GetMidiPortMap(true);
  AppTransportProfile t;
  t.thruMode = static_cast<DWORD>(p.thruEnable);
  // Only 0 to 15 are kept as channels; -1 or any other value is passed on as 16.
  t.thruOffChannel = p.thruChannel >= 0 && p.thruChannel < 16 ? static_cast<DWORD>(p.thruChannel) : 16;
  // The thru port stays 0: a song sets it from its current track.
  t.filters = {p.filterOut, p.filterIn, p.filterThru};
  t.sysEx = {p.sysExInBuffer, p.sysExOutBuffer, p.sysExInterval};
  t.sync.words[0] = p.syncMode;
  // Sync gets the device index behind the port, while the click below keeps the port number from
  // the map.
  t.sync.words[1] = DeviceOfPort(inputs, p.syncInDriver);
  t.sync.words[2] = p.masterMode;
  t.sync.words[3] = DeviceOfPort(outputs, p.syncOutDriver);
  // The adjusted frame value goes into the top three bits, so 2 becomes 0x40000000. Shifting as
  // DWORD keeps 4 and above from overflowing a signed int.
  t.sync.words[4] = static_cast<INT>(static_cast<DWORD>(AdjustMtcFrame(p.mtcFrame)) << 29);
  t.sync.words[5] = 0;
  t.click.port = FindPortByName(outputs, p.metronomeDriver.c_str());
  t.click.channel = p.metronomeChannel;
  t.click.hiNote = p.hiNote;
  t.click.hiVelocity = p.hiVelocity;
  t.click.loNote = p.loNote;
  t.click.loVelocity = p.loVelocity;
  t.click.audioClick = p.audioClick;
  t.click.audioLevel = p.audioClickLevel;
  t.click.flags = p.metronomeFlags;
  t.recordMode = p.recMode;
  t.recordType = p.recType;
  t.keyboardVelocity = p.keyboardVelocity ? TRUE : FALSE;
  t.recordFolder = p.recordFolder;
  t.recordFileName = p.recordFileName;
  t.recordPlayback = {p.playDuringPrecount, p.precount, p.eventChase};
  t.audioFlags = p.audioMode;
  t.midiOffsetTime = p.midiToAudioDelay;
  t.audioBuffers = {p.diskSample, p.diskBuffers, p.interpolation};
  t.sampleRate = static_cast<DWORD>(p.sampleRate);
  t.displayResolution = GetDisplayResolution();
  t.latencyAdjust = p.adjustLatencyMode;
  *out = t;
  return TRUE;
}

void CBrevanoApp::AddToRecentFileList(const std::string& path) {
  if (path.empty()) return;
  // An earlier entry for the path is removed first, so reopening a file moves it to the front
  // instead of listing it twice; an eleventh entry then drops off the end.
  m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path), m_recentFiles.end());
  m_recentFiles.insert(m_recentFiles.begin(), path);
  if (m_recentFiles.size() > kRecentFiles) m_recentFiles.resize(kRecentFiles);
}

const DWORD* CBrevanoApp::FindSoftSynthChannels(DWORD id) {
  // The system store comes first; the base class is asked only for an id the store does not know.
  if (m_systemStore)
    if (const SoftSynthTGEntry* e = m_systemStore->FindSoftSynth(id)) return e->channels[0].data();
  return CAppServices::FindSoftSynthChannels(id);
}

void CBrevanoApp::LoadRemoteSetups() {
  m_remote.Load(*this, GetMidiPortMap(false), GetMidiPortMap(true));
  m_profile.remoteMode = m_remote.Mode();
}

BOOL CBrevanoApp::SetRemoteSetup(const RemoteSetup& record) {
  // The profile's mode changes only after the record was accepted, so the two stay in step.
  if (!m_remote.Set(*this, record, GetMidiPortMap(false), GetMidiPortMap(true))) return FALSE;
  m_profile.remoteMode = m_remote.Mode();
  return TRUE;
}

int CBrevanoApp::ShowMessageBox(UINT stringId, UINT type) { return ShowAppMessage(stringId, type); }

// ---------------------------------------------------------------- songs

CDocTemplate* CBrevanoApp::GetSongTemplate() const { return GetDocTemplateCount() ? GetDocTemplateAt(0) : nullptr; }

CSongDocument* CBrevanoApp::FindSongDocument(CBrevanoDoc* song) const {
  CDocTemplate* t = GetSongTemplate();
  if (!t || !song) return nullptr;
  for (POSITION p = t->GetFirstDocPosition(); p;)
    if (auto* d = dynamic_cast<CSongDocument*>(t->GetNextDoc(p)); d && &d->Song() == song) return d;
  return nullptr;
}

CMainFrame* CBrevanoApp::GetSongFrameOf(CBrevanoDoc* song) const {
  for (const SongEntry& e : Songs())
    if (e.song == song) return e.frame;
  return nullptr;
}

int CBrevanoApp::CreateSongFromTemplate(CSongDocument** outDoc) {
  if (outDoc) *outDoc = nullptr;
  CDocTemplate* t = GetSongTemplate();
  if (!t) return E_FAIL;
  // A null path makes a new document; a file to load waits in the m_pending fields, which the
  // callers set before this call and clear after it.
  auto* doc = dynamic_cast<CSongDocument*>(t->OpenDocumentFile(nullptr, TRUE));
  if (!doc) return E_FAIL;
  if (outDoc) *outDoc = doc;
  return 0;
}

// FALSE means that the user kept the open copy and the load must not go on. TRUE with a null
// outOld means that no copy was open. A copy to be replaced stays open until CloseReplacedSong
// runs.
BOOL CBrevanoApp::ReplaceOpenSong(const std::string& path, CSongDocument** outOld) {
  *outOld = nullptr;
  CDocTemplate* t = GetSongTemplate();
  if (!t) return TRUE;
  for (POSITION p = t->GetFirstDocPosition(); p;) {
    auto* d = dynamic_cast<CSongDocument*>(t->GetNextDoc(p));
    if (!d || d->GetPathName().str() != path) continue;
    for (POSITION v = d->GetFirstViewPosition(); v;) {
      CView* view = d->GetNextView(v);
      CFrameWnd* f = view->GetParentFrame();
      if (f && !d->CanCloseFrame(f)) return FALSE;
    }
    DetachPluginViews(&d->Song());
    // The user has been asked by now, so the flag is cleared to keep the WM_CLOSE in
    // CloseReplacedSong from asking again.
    d->SetModifiedFlag(FALSE);
    *outOld = d;
    return TRUE;
  }
  return TRUE;
}

void CBrevanoApp::CloseReplacedSong(CSongDocument* oldDoc, CSongDocument* newDoc) {
  if (!oldDoc || oldDoc == newDoc) return;
  // The frames are gathered, once each, before the first one closes, because closing a frame
  // destroys the views the walk depends on.
  std::vector<CMainFrame*> frames;
  for (POSITION v = oldDoc->GetFirstViewPosition(); v;)
    if (auto* f = dynamic_cast<CMainFrame*>(oldDoc->GetNextView(v)->GetParentFrame()))
      if (std::find(frames.begin(), frames.end(), f) == frames.end()) frames.push_back(f);
  UnregisterSongDoc(&oldDoc->Song());
  for (CMainFrame* f : frames) f->SendMessage(WM_CLOSE);
  if (!newDoc) return;
  for (POSITION v = newDoc->GetFirstViewPosition(); v;)
    if (CFrameWnd* f = newDoc->GetNextView(v)->GetParentFrame()) f->ActivateFrame();
}

// Each song of the file becomes a document, and lastDoc ends as the last of them. A failed read
// returns 1 when ShowSystemError has told the user and E_FAIL otherwise; when a later song fails,
// the documents made before it stay open.
int CBrevanoApp::OpenSongFileSongs(const std::string& path, int kind, CSongDocument** lastDoc) {
  CSongFileReader reader;
  HRESULT hr = reader.Open(path.c_str());
  if (FAILED(hr)) return ShowSystemError(hr, path.c_str()) ? 1 : E_FAIL;
  std::map<std::string, std::string> relocation;
  hr = reader.LoadEmbeddedWaves(&relocation, [](DWORD wave) { CSplashWnd::SetStatusText(LoadingWaveText(wave).c_str()); });
  if (FAILED(hr)) return ShowSystemError(hr, path.c_str()) ? 1 : E_FAIL;
  // The written waves live until shut-down, even when the songs are closed earlier.
  AddTempWaveFiles(WrittenWaveFiles(relocation));
  // One document for each song of the file, the file open all the while.
  for (DWORD i = 0; i < reader.SongCount(); ++i) {
    m_pendingPath = path;
    m_pendingKind = kind;
    // These are pointers to locals of this function, so they are cleared straight after the call,
    // before its result is even looked at.
    m_pendingFile = {&reader, i, &relocation};
    CSongDocument* doc = nullptr;
    const int r = CreateSongFromTemplate(&doc);
    m_pendingFile = {};
    m_pendingPath.clear();
    m_pendingKind = 0;
    if (r != 0) return E_FAIL;
    doc->RestoreLayout();
    *lastDoc = doc;
  }
  return 0;
}

namespace {
// The system's texts for the errors a song file's open meets; "%1" stands for the file.
struct SystemErrorText {
  HRESULT code;
  const char* text;
};
constexpr SystemErrorText kSystemErrors[] = {
    {STG_E_FILENOTFOUND, "%1 could not be found."},
    {STG_E_PATHNOTFOUND, "The folder of %1 could not be found."},
    {STG_E_ACCESSDENIED, "Access to %1 is denied."},
    {STG_E_SHAREVIOLATION, "%1 is open in another program or window and cannot be opened now."},
    {STG_E_LOCKVIOLATION, "%1 is locked by another program."},
    {STG_E_TOOMANYOPENFILES, "Too many files are open to open %1."},
    {STG_E_INSUFFICIENTMEMORY, "There is not enough memory to open %1."},
    {STG_E_READFAULT, "%1 could not be read."},
    {STG_E_INVALIDNAME, "%1 is not a valid file name."},
    {STG_E_INVALIDHEADER, "%1 is not a song file, or it is damaged."},
    {STG_E_DOCFILECORRUPT, "%1 is damaged and cannot be read."},
    {STG_E_OLDFORMAT, "%1 is of a format this program does not read."},
    {STG_E_MEDIUMFULL, "There is not enough space on the disk for %1."},
};
}  // namespace

// FALSE means that the code is not in the table and nothing was shown, so the caller must report
// it in another way. With STG_E_READFAULT and /a.amq the text reads "/a.amq could not be read."
BOOL CBrevanoApp::ShowSystemError(HRESULT code, const char* argument) {
  const SystemErrorText* found = nullptr;
  for (const SystemErrorText& e : kSystemErrors)
    if (e.code == code) found = &e;
  if (!found) return FALSE;
  std::string text = found->text;
  if (const size_t at = text.find("%1"); at != std::string::npos) text.replace(at, 2, argument ? argument : "");
  // The splash screen goes before the box appears, since a song can also be opened during
  // start-up.
  CSplashWnd::HideSplashScreen();
  AfxMessageBox(text.c_str(), MB_OK);
  return TRUE;
}

int CBrevanoApp::OpenSong(LPCTSTR rawPath, CSongDocument** outDoc) {
  BeginWaitCursor();
  // The destructor ends the wait cursor on each of the early returns below.
  struct EndWait {
    CBrevanoApp* app;
    ~EndWait() { app->EndWaitCursor(); }
  } endWait{this};
  if (outDoc) *outDoc = nullptr;
  const std::string path = NormalizeSongPath(Unquote(rawPath ? rawPath : ""));
  if (path.empty()) return 1;
  CFileManager probe;
  FileProbeRecord record{};
  if (!probe.Probe(path.c_str(), &record)) return 1;
  const int kind = static_cast<int>(record.Word(1));
  CSongDocument* oldDoc = nullptr;
  // The user kept the open copy: this counts as done, so no error appears, but outDoc stays null.
  // InitInstance therefore tests the document as well as the code.
  if (!ReplaceOpenSong(path, &oldDoc)) return 0;
  CSongDocument* doc = nullptr;
  if (kind == FILETYPE_SONG || kind == FILETYPE_SONG_WAVES) {
    const int r = OpenSongFileSongs(path, kind, &doc);
    if (r != 0) return r;
  } else if (kind >= FILETYPE_SMF0 && kind <= FILETYPE_TONARIA_WAVES) {
    m_pendingPath = path;
    m_pendingKind = kind;
    // The counter tells whether the reader showed a message of its own: 3 before and 4 after gives
    // 1, while an unchanged 3 gives E_FAIL, for which OpenFromUser shows its general message.
    const unsigned reported = ReportedFileMessages();
    const int r = CreateSongFromTemplate(&doc);
    m_pendingPath.clear();
    m_pendingKind = 0;
    // A failed load leaves the open copy as it was, attached again. A reader that said why it
    // refused the file has told the user enough.
    if (r != 0) return ReportedFileMessages() != reported ? 1 : E_FAIL;
  }
  // The old copy closes only after the load; the failing paths above have returned by now with
  // that copy still open.
  CloseReplacedSong(oldDoc, doc);
  if (doc) doc->RaiseRestoredWindows(false);
  if (outDoc) *outDoc = doc;
  RebuildWindowMenus();
  return 0;
}

BOOL CBrevanoApp::OpenFromUser(LPCTSTR path) {
  const int r = OpenSong(path, nullptr);
  // Only negative codes get this general message; a result of 1 gives FALSE without one.
  if (r < 0) {
    AfxMessageBox(IDS_FAILED_TO_OPEN, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  return r == 0;
}

CDocument* CBrevanoApp::OpenDocumentFile(LPCTSTR path) {
  CSongDocument* doc = nullptr;
  return OpenSong(path, &doc) == 0 ? doc : nullptr;
}

void CBrevanoApp::AddTempWaveFiles(const std::set<std::string>& files) {
  if (!files.empty()) m_tempFileMaps.push_back(files);
}

void CBrevanoApp::KeepTempWaveFilesOf(const CBrevanoDoc* song) {
  if (!song) return;
  // Waves that the song still uses are taken off the deletion lists, so DeleteTempWaveFiles leaves
  // those files on the disk.
  std::set<std::string> used;
  song->CollectWaveFiles(&used);
  for (auto& files : m_tempFileMaps)
    for (const std::string& f : used) files.erase(f);
}

void CBrevanoApp::DeleteTempWaveFiles() {
  for (const auto& files : m_tempFileMaps)
    for (const std::string& f : files) std::remove(f.c_str());
  m_tempFileMaps.clear();
}


void CBrevanoApp::DetachPluginViews(CBrevanoDoc* song) {
  CPluginManager* manager = song ? song->GetMasterPluginManager() : nullptr;
  if (!manager) return;
  // Two passes are needed, because closing an entry removes it from the list being walked. The
  // first cuts each frame's link to its owner and notes what to close.
  std::vector<POSITION> close;
  CPluginList& list = manager->Instances();
  for (POSITION p = list.GetHeadPosition(); p;) {
    // GetNext moves p on, so the entry's own position is saved first.
    const POSITION here = p;
    CPluginTable* entry = list.GetNext(p);
    CPluginFrame* frame = CPluginFrame::FromWindow(entry->m_info.window);
    if (!frame) continue;
    // A pinned frame may outlive the song's main frame: it must not call back into it.
    frame->ClearOwner();
    if (entry->m_info.nativeType == 0) close.push_back(here);
  }
  // Closed through the manager once each: closing the window of a window-owned entry takes the
  // entry with it.
  for (POSITION p : close) manager->ClosePlugin(p);
}

// An exit has had its own check, or none was wanted (an end signal): its songs' closing asks
// no second time.
void CBrevanoApp::OnLastSongClosing() {
  if (!m_exiting) CheckUnusedAudioFiles();
}

void CBrevanoApp::OnSongListChanged() {
  RebuildWindowMenus();
  if (auto* main = dynamic_cast<CMainFrame*>(m_pMainWnd); main && main->m_hWnd) main->RebuildLayoutMenu();
}

// Each song frame's menu gets its own list, with the check mark on that frame's song. Old items go
// first; up to eight songs take ids 32820 to 32827, and with a ninth one more item, 32829, stands
// for the rest.
void CBrevanoApp::RebuildWindowMenus() {
  CString others;
  others.LoadString(IDS_OTHERS);
  for (const SongEntry& entry : Songs()) {
    CMainFrame* frame = entry.frame;
    if (!frame || !frame->m_hWnd) continue;
    CMenu* bar = frame->GetMenu();
    CMenu* window = bar ? bar->GetSubMenu(6) : nullptr;
    if (!window) continue;
    for (UINT id = 32820; id <= 32829; ++id) window->DeleteMenu(id, MF_BYCOMMAND);
    int n = 0;
    for (const SongEntry& e : Songs()) {
      if (n == 8) {
        window->AppendMenu(MF_STRING, 32829, others);
        break;
      }
      CSongDocument* doc = FindSongDocument(e.song);
      CString text;
      text.Format("&%d %s", n + 1, doc ? static_cast<LPCTSTR>(doc->GetTitle()) : "");
      window->AppendMenu(MF_STRING | (e.frame == frame ? MF_CHECKED : 0), 32820 + n, text);
      ++n;
    }
  }
}

// ---------------------------------------------------------------- commands

void CBrevanoApp::OnFileNew() {
  // The default file serves as the starting song. If none is set or it cannot be opened, an empty
  // song is made instead.
  if (!m_profile.defaultFile.empty() && OpenSong(m_profile.defaultFile.c_str(), nullptr) == 0) return;
  CSongDocument* doc = nullptr;
  CreateSongFromTemplate(&doc);
}

void CBrevanoApp::OnFileOpen() {
  CString filter;
  filter.LoadString(IDS_OPEN_FILTER);
  static const char* const kExt[] = {nullptr, "amq", "mid", "tnq", nullptr, nullptr};
  // nFilterIndex counts from 1, so filter 1 gives amq, 2 mid and 3 tnq; an index of 6 or more
  // falls back to entry 0, which means no default extension.
  CFileDialog dlg(TRUE, kExt[m_openFilterIndex < 6 ? m_openFilterIndex : 0], nullptr,
                  OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, m_pMainWnd);
  dlg.m_ofn.nFilterIndex = m_openFilterIndex;
  if (dlg.DoModal() != IDOK) return;
  m_openFilterIndex = static_cast<BYTE>(dlg.m_ofn.nFilterIndex);
  if (m_pMainWnd) m_pMainWnd->UpdateWindow();
  OpenFromUser(dlg.GetPathName());
}

BOOL CBrevanoApp::OnOpenRecentFile(UINT id) {
  const size_t n = id - 57616;
  if (n >= m_recentFiles.size()) return TRUE;
  // The path is copied, because the removal below shifts the list's strings while still comparing
  // with it.
  const std::string path = m_recentFiles[n];
  if (!OpenFromUser(path.c_str()))
    m_recentFiles.erase(std::remove(m_recentFiles.begin(), m_recentFiles.end(), path), m_recentFiles.end());
  return TRUE;
}

BOOL CBrevanoApp::ExitApplication(BOOL ask) {
  if (ask) CheckUnusedAudioFiles();
  // Set once the unused-audio question is done, so that OnLastSongClosing does not repeat it; a
  // refusal below resets it.
  m_exiting = 1;
  // Every song is asked before any is changed: a refusal leaves all of them as they were.
  for (const SongEntry& e : Songs()) {
    CSongDocument* doc = FindSongDocument(e.song);
    if (ask && doc && !doc->CanCloseFrame(reinterpret_cast<CFrameWnd*>(e.frame))) {
      m_exiting = 0;
      return FALSE;
    }
  }
  HoldProfileUntilExit();
  for (const SongEntry& e : Songs()) DetachPluginViews(e.song);
  if (m_pMainWnd) m_pMainWnd->ShowWindow(SW_HIDE);
  // A copy is walked, since the closes in the loop can change the list. Clearing the modified flag
  // keeps each WM_CLOSE from asking about changes once more.
  const std::vector<SongEntry> songs(Songs().begin(), Songs().end());
  for (const SongEntry& e : songs) {
    if (CSongDocument* doc = FindSongDocument(e.song)) doc->SetModifiedFlag(FALSE);
    if (e.frame && e.frame->m_hWnd) e.frame->SendMessage(WM_CLOSE);
  }
  PostQuitMessage(0);
  return TRUE;
}

void CBrevanoApp::OnAppExit() { ExitApplication(); }

void CBrevanoApp::OnEndSignal(WPARAM signal, LPARAM) {
  if (m_exiting) return;  // already on its way out
  // Inside a handler's own loop (a dialog waiting, a page being made that pumps), the songs must
  // not go under it: the end comes once that handler is done. A waiting dialog is cancelled.
  if (AfxMessagesBeingHandled() > 0) {
    if (HWND modal = AfxGetActiveModal()) ::PostMessage(modal, WM_COMMAND, IDCANCEL, 0);
    // The signal comes back after 100 ms and lands here again, for as long as a handler is still
    // running. The detached thread holds only the number, not this object.
    std::thread([signal] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      DeliverEndSignal(static_cast<int>(signal));
    }).detach();
    return;
  }
  std::fprintf(stderr, "ZepMain: %s: ending as File > Exit does, without asking\n", signal == SIGINT ? "SIGINT" : "SIGTERM");
  ExitApplication(FALSE);
}

void CBrevanoApp::StartWaveEditor() {
  const ProfileSettings& p = m_profile;
  if (p.selectedWaveEditor < 0 || p.selectedWaveEditor >= static_cast<int>(p.waveEditors.size())) return;
  const std::string& program = p.waveEditors[static_cast<size_t>(p.selectedWaveEditor)];
  CBrevanoDoc* song = GetActiveSong();
  std::vector<std::string> lines;
  if (song) {
    // The song is read inside this scope, and the programs start only after it has ended.
    CSongEdit read(song, 0);
    for (POSITION s = read.IsOpen() ? song->GetFirstSelectedBlockPosition() : nullptr; s;) {
      POSITION track = nullptr, block = nullptr;
      song->GetNextSelectedBlock(&s, &track, &block);
      std::string line;
      for (POSITION e = song->GetFirstEventPosition(track, block); e;) {
        SongEventData d{};
        if (!song->GetNextEvent(track, block, &e, &d, FALSE)) break;
        // The size is checked before AudioPath reads the data as an audio block. A later audio
        // event overwrites the line, so each selected block gives one start, with its last file.
        if (d.kind != EVK_AUDIO || d.size != sizeof(AudioBlockData)) continue;
        if (const WCHAR* path = AudioPath(&d)) line = "/o \"" + zep::FromUtf16(path) + "\"";
      }
      lines.push_back(line);
    }
  }
  // With nothing selected, the editor still starts once, without a file.
  if (lines.empty()) lines.emplace_back();
  for (const std::string& line : lines) AfxStartProgram(program.c_str(), line.c_str());
}

std::string CBrevanoApp::HelpFile() { return ProgramFolder() + "help/index.html"; }

void CBrevanoApp::OnHelpManual() { AfxOpenHelpPage(HelpFile().c_str()); }

void CBrevanoApp::OnHelpIndex() { AfxOpenHelpPage(HelpFile().c_str(), "index"); }

void CBrevanoApp::OnHelp() {
  if (!GetActiveSong()) return;
  // Climbs from the active window by parent, or by owner where there is no parent, until a plug-in
  // frame is found, and that frame gets the help command. With none on the way nothing happens.
  for (HWND w = ::GetActiveWindow(); w; w = ::GetParent(w) ? ::GetParent(w) : ::GetWindow(w, GW_OWNER))
    if (CPluginFrame* frame = CPluginFrame::FromWindow(w)) {
      frame->SendMessage(WM_COMMAND, ID_HELP, 0);
      return;
    }
}

void CBrevanoApp::OnAppAbout() {
  CDialog about(kAboutDialog, m_pMainWnd);
  about.DoModal();
}

CString CBrevanoApp::GetClearDefaultFileText() const {
  CString text;
  text.LoadString(IDS_CLEAR_DEFAULT);
  std::string t = text.str();
  // The second line of the string is the menu text: lines A, B and C give B, and a string without
  // a line break is used whole. With /x/y.amq as the default file the item reads "B : y.amq";
  // without one, "B : ---".
  const size_t nl = t.find('\n');
  if (nl != std::string::npos) {
    const size_t next = t.find('\n', nl + 1);
    t = t.substr(nl + 1, next == std::string::npos ? std::string::npos : next - nl - 1);
  }
  const std::string& file = m_profile.defaultFile;
  const size_t slash = file.find_last_of("/\\");
  t += " : ";
  t += file.empty() ? "---" : file.substr(slash == std::string::npos ? 0 : slash + 1);
  return CString(t.c_str());
}

void CBrevanoApp::OnClearDefaultFile() { m_profile.defaultFile.clear(); }

void CBrevanoApp::OnRegisterDefaultFile() {
  CDefFileDlg dialog(m_profile.defaultFile.c_str(), m_pMainWnd);
  if (dialog.DoModal() == IDOK) m_profile.defaultFile = static_cast<LPCTSTR>(dialog.GetPathName());
}

void CBrevanoApp::OnUpdateClearDefaultFile(CCmdUI* ui) {
  ui->Enable(TRUE);
  ui->SetText(GetClearDefaultFileText());
}

void CBrevanoApp::OnUpdateUnusedAudio(CCmdUI* ui) { ui->Enable(!GetWaveFileMap().IsEmpty()); }

void CBrevanoApp::OnUpdateRecentFileMenu(CCmdUI* ui) {
  CMenu* menu = ui->m_pMenu;
  // Without a menu there are no items to rebuild, so the control is only enabled or disabled.
  if (!menu) {
    ui->Enable(!m_recentFiles.empty());
    return;
  }
  for (UINT id = 57616; id <= 57631; ++id) menu->DeleteMenu(id, MF_BYCOMMAND);
  if (m_recentFiles.empty()) {
    // The greyed item takes the first id of the range, so the next update still finds the place of
    // the list.
    menu->InsertMenu(ui->m_nIndex, MF_BYPOSITION | MF_STRING | MF_GRAYED, 57616, "Recent File");
    return;
  }
  // The entries go in from the position being updated: at index 2, three files take 2, 3 and 4,
  // and the index then moves to 4, the last of them, so the walk goes on with the item after it.
  for (size_t i = 0; i < m_recentFiles.size(); ++i) {
    const std::string& path = m_recentFiles[i];
    const size_t slash = path.find_last_of('/');
    CString text;
    text.Format("&%d %s", static_cast<int>(i + 1), path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    menu->InsertMenu(ui->m_nIndex + static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, 57616 + i, text);
  }
  // The items after the inserted ones moved down.
  ui->m_nIndex += static_cast<UINT>(m_recentFiles.size()) - 1;
  ui->m_nIndexMax += static_cast<UINT>(m_recentFiles.size()) - 1;
}
