/*
 * Ties the mixer's model to the host: it connects an engine, answers the host through small
 * interface parts, and routes requests, MIDI and automation between the two. Requests from other
 * threads are queued under m_requestLock and run when the hidden window gets its message, while
 * control events of the audio block pass through a ring that the window's idle timer empties.
 * Refreshes go the other way, as messages posted to the main page and partly merged under
 * m_refreshLock. OnConnect has to build the mixer before Start can succeed, and OnDisconnect takes
 * down editors, window, surface and mixer in that order.
 */
#include "plugins/waveblend/WaveBlendDoc.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "framework/doc/TrackInfo.h"
#include "framework/ui/KeyAssignDlg.h"
#include "interfaces/MPGuids.h"
#include "interfaces/MixerData.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/ShellFolder.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"
#include "plugins/waveblend/effects/DmoEditor.h"
#include "plugins/waveblend/effects/VstBasicEditor.h"
#include "plugins/waveblend/views/MixerSettingDlg.h"
#include "plugins/waveblend/vst/VstEditorFrame.h"
#include "plugins/waveblend/engine/Engine.h"
#include "plugins/waveblend/model/SynthUnit.h"

using namespace zep::mixer;

namespace {

constexpr char16_t kMixerName[] = u"Audio Mixer";
constexpr char kSetupSection[] = "WaveBlend Setup";

}  // namespace

CWaveBlendDoc::CWaveBlendDoc() = default;

// The window goes first because its timer handler calls into the mixer.
CWaveBlendDoc::~CWaveBlendDoc() {
  m_docWindow.reset();
  m_mixer.reset();
}

namespace {

// The document's hidden window: its timers read the meters every 100 ms (while the engine is
// attached) and run the plug-ins' idle calls every 20 ms, and an effect editor asked for from
// inside a click opens once the click is over.
// wParam generic << 16 | kind << 8 | slot; lParam an instrument's rack position, or an insert's
// strip as unit << 16 | index.
constexpr UINT kMsgOpenEditor = WM_USER + 0x50;
constexpr UINT kMsgHostRequest = WM_USER + 0x32;  // the host's requests made on its own threads
constexpr UINT_PTR kMeterTimer = 1, kIdleTimer = 2;

}  // namespace

namespace zep::mixer {

// Holds a bare pointer back, so the document has to outlive the window, which it does by owning it
// in m_docWindow. Messages are handled on the thread that created the window; that is why posting
// to it brings work from other threads over to the document's.
class CDocWnd final : public CWnd {
 public:
  explicit CDocWnd(CWaveBlendDoc* doc) : m_doc(doc) {}
  // The window is created without WS_VISIBLE and serves for messages and timers alone. On failure
  // no timer is started, and OpenDocWindow drops the object.
  BOOL Open() {
    if (!CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr)) return FALSE;
    m_idleTimer = SetTimer(kIdleTimer, 20, nullptr);
    StartMeterTimer();
    return TRUE;
  }
  // Can be called again while the timer runs: Open starts it, and so does OnEngineAttached. The
  // nonzero id keeps a second SetTimer from being made.
  void StartMeterTimer() {
    if (!m_meterTimer && GetSafeHwnd()) m_meterTimer = SetTimer(kMeterTimer, 100, nullptr);
  }
  // The id is cleared even when there is no window, because MeterTimerRunning, and through it
  // MetersRead, answers from the id alone.
  void StopMeterTimer() {
    if (m_meterTimer && GetSafeHwnd()) KillTimer(m_meterTimer);
    m_meterTimer = 0;
  }
  bool MeterTimerRunning() const { return m_meterTimer != 0; }

 protected:
  // A meter tick reads the meters and stops there. The idle tick first applies the control events
  // queued by the audio block and then gives the plug-ins their idle time, so automation is
  // applied on this window's thread and not on the one that delivered the block.
  afx_msg void OnTimer(UINT_PTR id) {
    if (id == kMeterTimer) {
      if (CMixer* mixer = m_doc->Mixer()) mixer->UpdateMeters(FALSE);
      return;
    }
    m_doc->ApplyPortEvents();
    m_doc->VstIdlePass();
  }
  // Both timers are killed while the handle still exists. The ids are cleared with them, so a
  // StopMeterTimer that comes later has nothing to kill.
  afx_msg void OnDestroy() {
    StopMeterTimer();
    if (m_idleTimer) KillTimer(m_idleTimer);
    m_idleTimer = 0;
    CWnd::OnDestroy();
  }
  // Unpacks what OpenInsertEditor packed. For example, wParam 0x10203 is generic, kind 2, slot 3,
  // and lParam 0x00010004 beside it is unit 1, index 4. With slot 0xFF the whole lParam is the
  // rack position, and the slot is passed on as -1.
  afx_msg LRESULT OnOpenEditor(WPARAM w, LPARAM l) {
    // An instrument's (slot 0xFF) is named by its rack position.
    const int kind = static_cast<int>((w >> 8) & 0xFF), slot = static_cast<int>(w & 0xFF);
    const bool generic = (w >> 16) & 1;
    if (slot == 0xFF) m_doc->OpenInsertEditorNow({kind, static_cast<int>(l), 0}, -1, generic);
    else m_doc->OpenInsertEditorNow({kind, static_cast<int>(l >> 16), static_cast<int>(l & 0xFFFF)}, slot, generic);
    return 0;
  }
  afx_msg LRESULT OnHostRequest(WPARAM, LPARAM) {
    m_doc->RunHostRequests();
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  CWaveBlendDoc* m_doc;
  UINT_PTR m_meterTimer = 0, m_idleTimer = 0;
};

BEGIN_MESSAGE_MAP(CDocWnd, CWnd)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(kMsgOpenEditor, &CDocWnd::OnOpenEditor)
ON_MESSAGE(kMsgHostRequest, &CDocWnd::OnHostRequest)
END_MESSAGE_MAP()

}  // namespace zep::mixer

namespace {

// The mixer's text as a task-memory wide text, and back (freed by the caller).
WCHAR* TaskWide(const std::string& text) {
  const std::u16string wide = zep::ToUtf16(text);
  // One unit more than the text is taken for the ending zero, so 5 units need 6. A failed
  // allocation gives null, which each caller has to expect.
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (!out) return nullptr;
  for (size_t i = 0; i < wide.size(); ++i) out[i] = static_cast<WCHAR>(wide[i]);
  out[wide.size()] = 0;
  return out;
}

// A null text gives an empty string. The source is left alone, so a caller that owns it frees it
// afterwards.
std::string FromWide(const WCHAR* text) {
  std::u16string wide;
  for (const WCHAR* c = text; c && *c; ++c) wide.push_back(static_cast<char16_t>(*c));
  return zep::FromUtf16(wide);
}

}  // namespace

// Builds what lives as long as the connection. The mixer comes before the automation, the remote
// and the surface, because all three are given its pointer. When no engine can be connected,
// m_mixer is reset to null and the error returned, which is why the document's other methods test
// m_mixer before using it.
HRESULT CWaveBlendDoc::OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) {
  HRESULT hr = CPersistDoc::OnConnect(host, mode, reserved, occasions);
  if (FAILED(hr)) return hr;
  // The audio stream's blocks (the song's MIDI for the strips' ports and the plug-ins) and both
  // MIDI inputs.
  if (occasions) *occasions = MPOCCASION_AUDIOBLOCK | MPOCCASION_INPUT1 | MPOCCASION_INPUT2;
  // Either may be missing: the ports, MIDI ports and host refreshes then answer empty.
  if (host) {
    host->QueryInterface(IID_IMPClientServices, reinterpret_cast<void**>(&m_clientServices));
    host->QueryInterface(IID_IMPMixerHost, reinterpret_cast<void**>(&m_mixerHost));
  }
  SeedLibraries();
  m_mixer = std::make_unique<CMixer>(this);
  // The engine by its class; where it is not registered, the engine built into this module.
  hr = m_mixer->ConnectEngine();
  if (FAILED(hr)) {
    // AddRef and Release bracket the call, so the engine cannot be destroyed in the middle of it.
    // Afterwards it lives on by whatever reference the mixer took.
    auto* engine = new zep::mix::CMixEngine;
    engine->AddRef();
    hr = m_mixer->ConnectEngine(engine);
    engine->Release();
  }
  if (FAILED(hr)) {
    m_mixer.reset();
    return hr;
  }
  m_automation = std::make_unique<CMixAutomation>(static_cast<AutomationSong*>(this), m_mixer.get());
  m_automation->Attach();
  m_remote = std::make_unique<CMidiRemote>(m_mixer.get(), static_cast<RemoteSite*>(this));
  m_k4d = std::make_unique<zep::mixer::CK4DRemote>();
  m_k4d->Attach(static_cast<K4DSite*>(this), m_mixer.get());
  {
    zep::mixview::CMixerSetup setup;
    setup.Load();
    m_automation->SetReturnTime(setup.returnTime);
    // Keeping the last size, a song shows the send section as the last one closed did (a song
    // that stores its own choice takes it when it loads).
    if (CWinApp* app = AfxGetApp(); app && setup.windowMode == 1)
      m_docParams.sendShown = app->GetProfileInt(kSetupSection, "SendDisp", m_docParams.sendShown) ? 1 : 0;
  }
  // Noted just before OpenDocWindow creates the window on this same thread, so the thread
  // remembered here is also the one that handles kMsgHostRequest.
  m_thread = std::this_thread::get_id();
  OpenDocWindow();
  // A table that SetHostInfo has not sized yet stays empty here; what these calls bring in then is
  // the host's name, kind, flags and count for each direction.
  RefreshPortTable(TRUE);
  RefreshPortTable(FALSE);
  // The meters take the peak-hold switch as the document has it.
  SetPeakHold(m_peakHold);
  return hr;
}

// Requests still waiting are dropped first, under the lock that other threads add them with, so
// none is run against a mixer being taken down. The editors close while their plug-ins still
// exist, and the hidden window follows so that no timer tick can reach the mixer any more.
void CWaveBlendDoc::OnDisconnect() {
  if (CWinApp* app = AfxGetApp(); app && m_mixer) app->WriteProfileInt(kSetupSection, "SendDisp", m_docParams.sendShown ? 1 : 0);
  {
    std::lock_guard<std::mutex> g(m_requestLock);
    m_requests.clear();
  }
  CloseEditors();
  m_docWindow.reset();
  // The surface's worker ends before the mixer goes.
  if (m_k4d) m_k4d->Detach();
  m_k4d.reset();
  m_remote.reset();
  // m_automation and the host's interfaces are still there while the mixer is destroyed. An
  // UnregisterStripPort or UnregisterMidi call made during that time can therefore still remove
  // the strip's automation and give its port back.
  m_mixer.reset();
  m_automation.reset();
  // Both members are set to null after the release, so a later call such as GetPortList or
  // RefreshHostChannel finds no host and answers without one.
  for (IUnknown** held : {reinterpret_cast<IUnknown**>(&m_clientServices), reinterpret_cast<IUnknown**>(&m_mixerHost)})
    if (*held) {
      (*held)->Release();
      *held = nullptr;
    }
  CPersistDoc::OnDisconnect();
}

HRESULT CWaveBlendDoc::SaveElements(IStorage* root) {
  // A mixer whose main unit has not been built is handed over as null, so a half-made mixer is not
  // offered for storing.
  return zep::mixer::SaveMixerState(root, m_docParams, m_mixer && m_mixer->MainUnit() ? m_mixer.get() : nullptr);
}

// A state without the mixer keeps the default mixer that Start builds. The stored effects are
// found in the scanner's lists, which the load may come before Start for.
void CWaveBlendDoc::LoadElements(IStorage* root) {
  CreateScanner();
  zep::mixer::LoadDocParams(root, &m_docParams);
  if (m_mixer) m_mixer->LoadFromStorage(root);
}

// Instruments asked for before the main unit existed wait in m_pendingSynths and are added now.
// The exchange empties the list first: if the main unit could not be made, AddSynthRequest files
// them there again, and the loop still ends. The modified flag is cleared after these steps so
// that setting up does not count as a change. The result is that of CreateMainUnit, and the later
// steps run whatever it was.
HRESULT CWaveBlendDoc::Start() {
  if (!m_mixer) return E_FAIL;
  CreateScanner();
  const HRESULT hr = m_mixer->CreateMainUnit();
  OpenDocWindow();
  for (int plugin : std::exchange(m_pendingSynths, {})) AddSynthRequest(plugin);
  ReleaseMissingPorts();
  RebuildRemote();
  SetModifiedFlag(FALSE);
  OnEngineAttached();
  return hr;
}

// The flag is set before ApplyMeteringOptions, which reads it to decide whether the engine meters
// at all.
void CWaveBlendDoc::OnEngineAttached() {
  m_engineAttached = true;
  ApplyMeteringOptions();
  if (m_docWindow) m_docWindow->StartMeterTimer();
  ShowSynthEditors(SW_SHOW);
  SurfaceOnEngine();
}

void CWaveBlendDoc::OnEngineDetached() {
  m_engineAttached = false;
  ApplyMeteringOptions();
  if (m_docWindow) m_docWindow->StopMeterTimer();
  ShowSynthEditors(SW_HIDE);
}

bool CWaveBlendDoc::MetersRead() const { return m_docWindow && m_docWindow->MeterTimerRunning(); }

void CWaveBlendDoc::ApplyMeteringOptions() {
  if (!m_mixer) return;
  zep::mixview::CMixerSetup setup;
  setup.Load();
  // Metering is asked for every kind or for none: the setup's switch counts only while the engine
  // is attached. The setup is loaded afresh at each call, so a choice has to be saved before this
  // method is called.
  m_mixer->SetEngineOptions(m_engineAttached && setup.levelMeter ? kEveryKind : 0);
  m_mixer->UpdateMeters(TRUE);
}

void CWaveBlendDoc::SetPeakHold(bool on) {
  m_peakHold = on;
  ApplyMeteringOptions();
}

void CWaveBlendDoc::SetDisplayMode(int mode) {
  m_sendMode = mode;
  PostRefresh(kCh | kEff | kMaster | kSynth, -1);
}

void CWaveBlendDoc::SurfaceOnEngine() {
  if (m_k4d) m_k4d->RefreshAll();
}

int CWaveBlendDoc::GetSurfaceState() const { return m_k4d ? m_k4d->GetLayer() : 5; }

// Over the mixer's page when it is shown, where the user asked for the pair.
int CWaveBlendDoc::AskPairOperation(int request) { return zep::mixview::AskPairOperation(request, EditorOwner()); }

// The module's text, whichever module the caller runs in.
std::string CWaveBlendDoc::LoadText(UINT stringId) const {
  AFX_MANAGE_STATE(m_pModuleState);
  CString text;
  return text.LoadString(stringId) ? std::string(static_cast<LPCSTR>(text)) : std::string();
}

// Called inside the host's calls, which have set the module state, so the text is the module's.
void CWaveBlendDoc::ShowMessage(UINT stringId) {
  CString text;
  if (text.LoadString(stringId)) AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Called by OnConnect and again by Start, so a window that could not be made the first time gets
// another try and an existing one is kept. While m_docWindow is null, host requests run on the
// caller's thread.
void CWaveBlendDoc::OpenDocWindow() {
  if (m_docWindow) return;
  auto window = std::make_unique<CDocWnd>(this);
  if (window->Open()) m_docWindow = std::move(window);
}

HRESULT CWaveBlendDoc::RequestChannelState(int channel, int code, const int* values) {
  if (!values) return E_POINTER;
  // A channel out of range is refused at once; the request itself is done in order.
  if (!m_mixer || static_cast<uint32_t>(channel) >= static_cast<uint32_t>(m_mixer->GetStripCount(kCh)))
    return E_INVALIDARG;
  // A request that runs at once first empties the queue, so that requests made earlier from other
  // threads keep their place ahead of it.
  if (OnDocumentThread() || !m_docWindow || !m_docWindow->GetSafeHwnd()) {
    RunHostRequests();
    return SetChannelState(channel, code, values);
  }
  {
    std::lock_guard<std::mutex> g(m_requestLock);
    // The op of -1 marks a channel request for RunHostRequests, which takes 0 and above as rack
    // operations. Both values are copied, since the caller's array may be gone by the time the
    // request is run.
    m_requests.push_back({-1, channel, code, {values[0], values[1]}, {}});
  }
  // Posted once the lock is released. One message empties the whole queue, so when several
  // requests come close together the later messages may find nothing to do. The S_OK below means
  // accepted, not done: a code that SetChannelState refuses is not reported to this caller.
  m_docWindow->PostMessage(kMsgHostRequest, 0, 0);
  return S_OK;
}

void CWaveBlendDoc::RequestSynth(int plugin) {
  // Laid out like the record of the host's own requests: a first word of 0, then the plug-in's
  // index, which RunRackOperation reads as values[1].
  const DWORD record[2] = {0, static_cast<DWORD>(plugin)};
  RequestRackOperation(kRackAdd, 0, 0, record);
}

void CWaveBlendDoc::RequestRackOperation(int op, int id, int b, const DWORD* record, std::string text) {
  // A null record gives two zeros, for the operations whose id and b say everything. The second
  // number, b, travels in the request's code field.
  HostRequest r{op, id, b, {record ? static_cast<int>(record[0]) : 0, record ? static_cast<int>(record[1]) : 0},
                std::move(text)};
  if (OnDocumentThread() || !m_docWindow || !m_docWindow->GetSafeHwnd()) {
    RunHostRequests();
    RunRackOperation(r);
    return;
  }
  {
    std::lock_guard<std::mutex> g(m_requestLock);
    m_requests.push_back(std::move(r));
  }
  m_docWindow->PostMessage(kMsgHostRequest, 0, 0);
}

void CWaveBlendDoc::RunRackOperation(const HostRequest& r) {
  if (r.op == kRackAdd) {
    // The song asks for its default soft synths as it sets itself up: they leave nothing of
    // the user's to save.
    const BOOL modified = IsModified();
    AddSynthRequest(r.values[1]);
    SetModifiedFlag(modified);
    return;
  }
  // The entry is looked up by rack id when the request runs, not when it was made. An entry
  // removed in the meantime is not found, and the request is dropped.
  CSynthUnit* unit = m_mixer ? m_mixer->FindRackEntry(r.channel) : nullptr;
  if (!unit) return;
  switch (r.op) {
    case kRackState: {
      // The mask says which bits of the values count: bit 0 is the on switch, bit 1 the editor.
      // Values 1 with mask 3 switches the instrument on and closes its editor; with mask 1 the
      // editor is left as it is.
      const int values = r.values[0], mask = r.values[1];
      if (mask & 1) unit->SetOn((values & 1) ? TRUE : FALSE);
      if (mask & 2) {
        // The request names the entry by its rack id, but an editor's address takes the rack
        // position, hence GetIndex.
        const MixerUnitAddress at{kSynth, unit->GetIndex(), 0};
        if (values & 2) {
          OpenInsertEditorNow(at, -1);
        } else if (zep::mixvst::CVstClient* client = EditorClientAt(at, -1)) {
          if (HWND open = client->Editor(); open && ::IsWindow(open)) ::SendMessage(open, WM_CLOSE, 0, 0);
        }
      }
      PostRefresh(kSynth, -1);
      break;
    }
    case kRackProgram:
      unit->SetProgram(r.code);
      break;
    case kRackProgramName:
      // An entry without a VST instrument's client gives null here, and the name is dropped.
      if (auto* client = dynamic_cast<zep::mixvst::CVstSynthClient*>(unit->Client())) client->SetProgramName(r.code, r.text);
      break;
    case kRackRemove:
      m_mixer->RemoveSynth(r.channel);
      break;
    case kRackReplace:
      m_mixer->ReplaceSynth(r.channel, {PLUGSCAN_VST_INSTRUMENT, r.values[1]});
      break;
    default:
      break;
  }
}

void CWaveBlendDoc::RunHostRequests() {
  AFX_MANAGE_STATE(m_pModuleState);
  std::vector<HostRequest> requests;
  {
    std::lock_guard<std::mutex> g(m_requestLock);
    // The queue is swapped out under the lock and worked off without it, because a request can
    // take long or show a message box while other threads want to add theirs. What they add
    // meanwhile waits for its own message or for the next call here.
    requests.swap(m_requests);
  }
  for (const HostRequest& r : requests) {
    if (r.op >= 0) RunRackOperation(r);
    else SetChannelState(r.channel, r.code, r.values);
  }
}

CMixerStrip* CWaveBlendDoc::ChannelStrip(int channel) const {
  // Compared unsigned: a negative channel is none.
  if (!m_mixer || static_cast<uint32_t>(channel) >= static_cast<uint32_t>(m_mixer->GetStripCount(kCh))) return nullptr;
  return m_mixer->FindStrip(kCh, channel);
}

HRESULT CWaveBlendDoc::SetChannelState(int channel, int code, const int* values) {
  CMixerStrip* strip = ChannelStrip(channel);
  if (!strip || !values) return E_INVALIDARG;
  // The top bit of the code is a flag asking for the host and the page to be refreshed; the rest
  // is the operation. 0x80000001 sets the input port and refreshes both, while 1 sets the port
  // without either refresh from here.
  const int op = code & 0x7FFFFFFF;
  // The operation numbers 1, 2 and 4 double as lock bits, the same ones SetChannelLock takes. A
  // request of the host clears the lock for what it is about to change.
  strip->SetLock(static_cast<uint32_t>(op), FALSE);
  const MixerUnitAddress a{kCh, 0, channel};
  switch (op) {
    case 1: m_mixer->SetInputPort(a, values[0], values[1] == 1 ? 1 : 0); break;
    case 2: m_mixer->SetInputOn(a, values[0] == 1, TRUE); break;
    case 4: {
      // A pair already as asked is left alone, without asking the user. The song asks for the
      // pair its own tracks hold, so the mixer has nothing of its own left unsaved by it.
      const MixerUnitAddress left{kCh, 0, channel & ~1};
      // The left side is the even channel, so a request for channel 4 or 5 leads to strip 4, which
      // decides for both.
      CMixerStrip* strip = m_mixer->FindStrip(kCh, left.index);
      if (strip && (strip->IsPaired() != FALSE) == (values[0] == 1)) break;
      m_mixer->SetPair(left, values[0] == 1, values[1]);
      break;
    }
    default: return E_INVALIDARG;
  }
  // An input switched on takes its port from any other strip that had it: the host reads every
  // channel again.
  if (op == 2 && values[0] == 1) RefreshHostChannel(-1);
  else if (code & 0x80000000) RefreshHostChannel(channel);
  if (code & 0x80000000) PostRefresh(kCh, channel);
  return S_OK;
}

// The parts are members of the document, so the pointers hold for as long as the document does. An
// id not listed here is left to the base class.
void* CWaveBlendDoc::FindInterface(REFIID iid) {
  if (iid == IID_IMPMixerClient) return static_cast<IMPMixerClient*>(&m_client);
  if (iid == IID_IMPMixerData) return static_cast<IMPMixerData*>(&m_data);
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
  if (iid == IID_IMixerPageLink) return static_cast<IMixerPageLink*>(&m_pageLink);
  if (iid == IID_IMPClientMode) return static_cast<IMPClientMode*>(&m_clientMode);
  return CPersistDoc::FindInterface(iid);
}

// ---- The scanner's lists ----

bool CWaveBlendDoc::GetHostScanner(IPlugScan** out) {
  // Success alone is not enough below: the host may answer the call and still have no scanner to
  // give, so the pointer is tested too.
  void* hosts = nullptr;
  *out = nullptr;
  if (!m_pClientInfo || FAILED(m_pClientInfo->GetData(MPDATA_PLUGSCAN, 0, nullptr, sizeof hosts, &hosts)) || !hosts)
    return false;
  *out = static_cast<IPlugScan*>(hosts);
  return true;
}

// LoadElements and Start both call this, in either order, and the first scanner set is kept. The
// host's scanner is preferred; without it, one is created and scanned here before it is set. If
// that fails as well, no scanner is set and the next call tries again.
void CWaveBlendDoc::CreateScanner() {
  if (m_plugs.Scanner()) return;
  if (IPlugScan* hosts = nullptr; GetHostScanner(&hosts)) {
    m_plugs.SetScanner(hosts);
    return;
  }
  IPlugScan* own = nullptr;
  if (FAILED(CoCreateInstance(CLSID_PlugScan, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IPlugScan,
                              reinterpret_cast<void**>(&own))) ||
      !own)
    return;
  own->Scan();
  m_plugs.SetScanner(own);
  own->Release();
}

// ---- The song's audio ports ----

void CWaveBlendDoc::RefreshPortTable(BOOL outputs) {
  // Entry 1 holds the outputs and entry 0 the inputs. The host is asked without m_portLock held:
  // the lock is a plain mutex, so a host call that came back here for a port's name would block on
  // it. Only reading the length and storing the results happen under the lock.
  PortSet& set = m_portSets[outputs ? 1 : 0];
  if (!m_mixerHost) {
    std::lock_guard<std::mutex> g(m_portLock);
    // Without a mixer host neither direction can be known, so both tables are cleared whichever
    // was asked for.
    for (PortSet& each : m_portSets) each.available.clear();
    return;
  }
  MPAUDIOPORTSUMMARY summary{};
  const HRESULT hr = outputs ? m_mixerHost->GetPrimaryAudioPorts(&summary) : m_mixerHost->GetSecondaryAudioPorts(&summary);
  const std::string name = summary.name ? FromWide(summary.name) : std::string();
  // FromWide has made its copy by now, so the host's text can go. CoTaskMemFree accepts null,
  // which covers a summary without a name.
  CoTaskMemFree(summary.name);
  size_t length = 0;
  {
    std::lock_guard<std::mutex> g(m_portLock);
    if (FAILED(hr)) {
      set.available.clear();
      return;
    }
    length = set.available.size();
  }
  // The host keys the song's ports from 1: port number p is the host's port p + 1. A state that
  // cannot be read is a port that cannot be used.
  std::vector<int32_t> available(length, 0);
  for (size_t p = 0; p < length; ++p) {
    int ready = 0;
    const int id = static_cast<int>(p) + 1;
    const HRESULT state = outputs ? m_mixerHost->IsPrimaryAudioPortReady(id, &ready)
                                  : m_mixerHost->IsSecondaryAudioPortReady(id, &ready);
    available[p] = SUCCEEDED(state) && ready ? 1 : 0;
  }
  std::lock_guard<std::mutex> g(m_portLock);
  set.kind = summary.one;
  set.flags = summary.three;
  set.count = summary.count;
  set.name = name;
  // The table may have been resized while the host was being asked, so the answers are fitted to
  // its present length. Asked for 4 ports and now holding 6, it gets two more that count as
  // unusable until the next refresh.
  available.resize(set.available.size(), 0);
  set.available = std::move(available);
}

void CWaveBlendDoc::ResizePortTable(BOOL outputs, int length) {
  std::lock_guard<std::mutex> g(m_portLock);
  std::vector<int32_t>& available = m_portSets[outputs ? 1 : 0].available;
  // Swapping with an empty vector gives the memory back, which clear alone need not do. On a
  // resize the ports that remain keep their state, and added ones stay 0 until RefreshPortTable
  // has asked the host.
  if (length <= 0) std::vector<int32_t>().swap(available);
  else available.resize(static_cast<size_t>(length), 0);
}

int CWaveBlendDoc::FirstAvailablePort(BOOL outputs) const {
  std::lock_guard<std::mutex> g(m_portLock);
  const std::vector<int32_t>& available = m_portSets[outputs ? 1 : 0].available;
  for (size_t p = 0; p < available.size(); ++p)
    if (available[p]) return static_cast<int>(p);
  return -1;
}

// The MASTER is never left without an output: the lowest usable pair, else the first.
int CWaveBlendDoc::DefaultOutputPort() const {
  const int port = FirstAvailablePort(TRUE);
  // Clearing the lowest bit leads to the left side of the pair: if port 3 is the lowest usable
  // one, the answer is 2. The result names a pair, so its left port need not be usable itself.
  return port < 0 ? 0 : port & ~1;
}

void CWaveBlendDoc::ReleaseMissingPorts() {
  if (!m_mixer || !m_mixer->MainUnit()) return;
  // The tables are copied so that the mixer is called without m_portLock, which a call back for a
  // port's name would need. Both loops run downwards, which leaves the lowest usable port in
  // `lowest`. With outputs {0, 1, 1}, port 2 and then port 1 are noted, port 0 is released, and a
  // MASTER that lost it moves to port 1.
  std::vector<int32_t> outputs, inputs;
  {
    std::lock_guard<std::mutex> g(m_portLock);
    outputs = m_portSets[1].available;
    inputs = m_portSets[0].available;
  }
  int lowest = -1;
  BOOL masterKept = TRUE;
  for (int p = static_cast<int>(outputs.size()) - 1; p >= 0; --p) {
    if (outputs[static_cast<size_t>(p)]) lowest = p;
    else if (!m_mixer->ReleaseOutputPort(p, TRUE)) masterKept = FALSE;
  }
  // The MASTER gets a new output only when a release reported it as not kept and a usable port
  // exists. The inputs below differ: AssignDefaultInput is called whenever there is a usable
  // input, whether or not one was lost.
  if (!masterKept && lowest >= 0) m_mixer->AssignDefaultOutput(lowest);
  lowest = -1;
  for (int p = static_cast<int>(inputs.size()) - 1; p >= 0; --p) {
    if (inputs[static_cast<size_t>(p)]) lowest = p;
    else m_mixer->ResetInputPort(p);
  }
  if (lowest >= 0) m_mixer->AssignDefaultInput(lowest);
}

// A port has to lie within both the table and the host's count to be known. Ports of one direction
// share the set's name and differ by number. An unknown port gives an empty name and -1, and
// either pointer may be null when the caller does not need that part.
bool CWaveBlendDoc::GetPortName(bool input, int port, std::string* name, int* number) const {
  std::lock_guard<std::mutex> g(m_portLock);
  const PortSet& set = m_portSets[input ? 0 : 1];
  // Compared unsigned: a negative port is none.
  const bool known = static_cast<size_t>(static_cast<uint32_t>(port)) < set.available.size() &&
                     static_cast<uint32_t>(port) < set.count;
  if (name) *name = known ? set.name : std::string();
  if (number) *number = known ? port : -1;
  return known;
}

// The reverse of GetPortName. The number is answered only when the present port set carries the
// same name, so a number kept from a differently named device gives -1 and not a port that merely
// has the same position.
int CWaveBlendDoc::FindPortIndex(bool input, const std::string& name, int number) const {
  std::lock_guard<std::mutex> g(m_portLock);
  const PortSet& set = m_portSets[input ? 0 : 1];
  if (name.empty() || static_cast<size_t>(static_cast<uint32_t>(number)) >= set.available.size() ||
      static_cast<uint32_t>(number) >= set.count || name != set.name)
    return -1;
  return number;
}

void CWaveBlendDoc::BuildOutputPortList(zep::mixview::CPortList* list) const {
  // Read before m_portLock is taken, so that no call into the mixer is made under the lock.
  const int master = m_mixer ? m_mixer->GetMasterOutputPort() : -1;
  std::lock_guard<std::mutex> g(m_portLock);
  const PortSet& set = m_portSets[1];
  zep::mixview::AppendPortEntries({set.name, set.flags, set.count, &set.available}, master, list);
}

void CWaveBlendDoc::BuildInputPortList(zep::mixview::CPortList* list) const {
  std::lock_guard<std::mutex> g(m_portLock);
  const PortSet& set = m_portSets[0];
  zep::mixview::AppendPortEntries({set.name, set.flags, set.count, &set.available}, -1, list);
}

void CWaveBlendDoc::RefreshHostMixer() {
  if (m_mixerHost) m_mixerHost->AudioEngineCommand(1, 0);
}

void CWaveBlendDoc::RefreshHostChannel(int channel) {
  if (!m_mixerHost) return;
  m_mixerHost->AudioEngineCommand(2, channel);
  // The other side of the pair is refreshed too, since a change to one can show on both: flipping
  // the lowest bit leads from 4 to 5 and from 5 to 4. The value -1 stands for all channels and has
  // no partner.
  if (channel != -1) m_mixerHost->AudioEngineCommand(2, channel ^ 1);
}

void CWaveBlendDoc::OnHostNotify(const tagMPNOTIFY* record) {
  CPersistDoc::OnHostNotify(record);
  // The base class hears each notice, this class only once the main unit exists. Nothing is lost
  // for ports and engine by that, because Start goes through the same steps itself.
  if (!record || !m_mixer || !m_mixer->MainUnit()) return;
  if (m_automation) m_automation->OnNotify(*record);
  // The host's remote settings changed: its code word is the remote mode.
  static const GUID kRemoteSettings = {0xA7229B22, 0xF1A1, 0x11D6, {0x92, 0xD6, 0x00, 0xB0, 0xD0, 0xD2, 0xCE, 0xA4}};
  if (record->kind == MPNOTIFY_PORTS) {
    RebuildRemote();
    if (m_k4d) m_k4d->OnPortsChanged();
  } else if (record->kind == kRemoteSettings) {
    if (m_remote) m_remote->SetEnabled(static_cast<int>(record->code));
    if (m_k4d) m_k4d->OnRemoteModeChanged(static_cast<int>(record->code));
  }
  if (record->kind == MPNOTIFY_AUDIOPORTS) {
    // Both tables have to be current before ReleaseMissingPorts judges by them. The host and the
    // page are told last, when the strips have the ports they will keep.
    RefreshPortTable(TRUE);
    RefreshPortTable(FALSE);
    ReleaseMissingPorts();
    RefreshHostChannel(-1);
    PostRefresh(kEveryKind, -1);
  } else if (record->kind == MPNOTIFY_UNDO) {
    PostRefresh(kEveryKind, -1);
  } else if (record->kind == MPNOTIFY_MIXDOWN) {
    m_mixDownRunning = record->value == 1;
    PostRefresh(kMaster, -1);
  } else if (record->kind == MPNOTIFY_ENGINE) {
    OnEngineAttached();
  } else if (record->kind == MPNOTIFY_ENGINE_RELEASE) {
    OnEngineDetached();
  }
}

HRESULT CWaveBlendDoc::RequestMixDown(int on) {
  return m_mixerHost ? m_mixerHost->RequestAudioRestart(on) : E_FAIL;
}

// Answers for DMO effects alone, as these are known by a class id; a VST plug-in is found by its
// name in FindStoredPlug.
bool CWaveBlendDoc::GetPlugClsid(const InsertEffectSpec& spec, GUID* clsid) const {
  PlugDescription d;
  if (spec.kind != PLUGSCAN_DMO || !clsid || !m_plugs.GetPlugInfoAt(spec, &d)) return false;
  *clsid = d.clsid;
  return true;
}

bool CWaveBlendDoc::FindPlug(int kind, const GUID& clsid, InsertEffectSpec* spec) const {
  PlugDescription wanted;
  wanted.kind = kind;
  wanted.clsid = clsid;
  return kind == PLUGSCAN_DMO && m_plugs.FindPlug(wanted, spec);
}

// ---- The VST clients' side ----

const zep::vst::VstTimeInfo* CWaveBlendDoc::GetVstTime(const void* client, int32_t filter) {
  // The transport is asked for at each time request. If the host does not answer, the bits set
  // last time stay in force.
  DWORD bits = 0;
  if (Transport(&bits)) m_vstTime.SetTransport(bits);
  return m_vstTime.GetTimeInfo(client, filter);
}

void CWaveBlendDoc::GetAudioFormat(int out[3]) {
  DWORD format[3] = {};
  // A failed query may have written part of the record, so it is set back to zeros. Words above
  // 0x7FFFFFFF are capped below so that none turns negative as an int.
  if (!GetSongData(MPDATA_AUDIOCLIENTINFO, 0, nullptr, sizeof format, format)) std::fill(format, format + 3, 0);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<int>(std::min<DWORD>(format[i], 0x7FFFFFFF));
}

int CWaveBlendDoc::GetInputLatency() {
  int format[3];
  GetAudioFormat(format);
  return format[0];
}

int CWaveBlendDoc::GetOutputLatency() {
  int format[3];
  GetAudioFormat(format);
  return format[1];
}

void CWaveBlendDoc::ShowError(UINT stringId, const std::string& name) {
  // The module's text, whichever module's window the call comes through.
  AFX_MANAGE_STATE(m_pModuleState);
  CString text;
  if (!text.LoadString(stringId)) return;
  if (!name.empty()) text = text + " (" + CString(name.c_str()) + ")";
  AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

bool CWaveBlendDoc::RegisterMidi(zep::mixvst::CVstClient* client, const std::string& name, GUID* owner, int* port,
                                 std::string* hostName) {
  if (!m_clientServices) return false;
  // The name goes in through a pointer to the pointer, so the host can put another text in its
  // place. That is why the text is read back into hostName after the call, and why whatever `wide`
  // points to by then is what gets freed.
  WCHAR* wide = TaskWide(name);
  int id = 0;
  const HRESULT hr = RegisterPort(&id, owner, &wide);
  if (SUCCEEDED(hr) && hostName) *hostName = FromWide(wide);
  CoTaskMemFree(wide);
  if (FAILED(hr) || id == 0) return false;
  *port = id;
  // Filed under the host's port id, which is how the delay query in GetMixerData finds the client.
  // UnregisterMidi has to take it out again before the client goes.
  m_vstInstances.Register(client, id, client->Spec().kind);
  return true;
}

void CWaveBlendDoc::UnregisterMidi(zep::mixvst::CVstClient* client, int port) {
  // The client leaves the instances before its port is given back, so the id does not lead to a
  // client whose port has already gone.
  m_vstInstances.Unregister(client);
  RemovePort(port);
}

void CWaveBlendDoc::SendPluginMidi(BYTE status, BYTE data1, BYTE data2) {
  // The host's setup names the port that plug-ins' MIDI goes to (0: none); port numbers are 16-bit,
  // so a larger word names none rather than the port its low half would be.
  // Only channel messages go out: a system status with two data bytes is no whole message (the
  // song would send it as an empty system-exclusive one).
  const int port = GetVstMidiOutPort();
  if (status >= 0xF0 || !m_pSite || port <= 0 || port > 0xFFFF) return;
  MPEVENT e{};
  // The status byte is split in two: its upper half says what kind of event it is and its lower
  // half is the channel, counted from 0. A note-on of 0x93 goes out on channel 3.
  e.kind = zep::mixfx::StatusToEventKind(status);
  e.port = static_cast<DWORD>(port);
  e.channel = status & 0x0F;
  e.bytes[0] = data1;
  e.bytes[1] = data2;
  m_pSite->Request(&e, 1);
}

int CWaveBlendDoc::GetVstMidiOutPort() {
  DWORD setup[3] = {};
  if (!m_pClientInfo || FAILED(m_pClientInfo->GetData(MPDATA_THRU, 0, nullptr, sizeof setup, setup))) return 0;
  return setup[2] > 0x7FFFFFFF ? 0 : static_cast<int>(setup[2]);
}

BOOL CWaveBlendDoc::SendWindowRequest(const MPKEYMESSAGEREC& record) {
  return SetSongData(MPDATA_KEYMESSAGE, 0, MPDATA_KEYMESSAGE_SIZE, &record);
}

bool CWaveBlendDoc::ForwardKey(const MSG& msg) {
  return SendWindowRequest(MPKEYMESSAGEREC{msg.hwnd, msg.message, msg.wParam, msg.lParam, msg.time, msg.pt}) != FALSE;
}

BOOL CWaveBlendDoc::OpenSynthRackWindow() {
  // The window plug-in of this class is the host's soft-synth rack.
  static constexpr GUID kSynthRackWindow = {0xF4987EE8, 0x086F, 0x42E8, {0xA7, 0x4A, 0x09, 0x46, 0xCA, 0xDE, 0x1B, 0xDD}};
  WCHAR* text = nullptr;
  if (FAILED(StringFromCLSID(kSynthRackWindow, &text)) || !text) return FALSE;
  MPWINDOWREC request{text, 1, nullptr, nullptr};
  const BOOL asked = SetSongValueC2188B21(&request);
  CoTaskMemFree(text);
  return asked;
}

HRESULT CWaveBlendDoc::GetPortList(BOOL list, MPPORTLIST* ports) {
  return m_clientServices ? m_clientServices->GetPortList(list, ports) : E_NOTIMPL;
}

HRESULT CWaveBlendDoc::RegisterPort(int* port, GUID* owner, WCHAR** name) {
  return m_clientServices ? m_clientServices->RegisterPort(port, owner, name) : E_NOTIMPL;
}

HRESULT CWaveBlendDoc::RemovePort(int port) { return m_clientServices ? m_clientServices->RemovePort(port) : E_NOTIMPL; }

namespace {

// A mixer command for the host: its key and two words.
void SendMixerCommand(IMPClientInfo* info, const GUID& key, DWORD first, DWORD second) {
  // Without the host's client info a command is dropped silently; the callers get no sign of it.
  if (!info) return;
  MPMIXERHOSTREC record{};
  record.subKey = key;
  record.words[0] = first;
  record.words[1] = second;
  info->SetData(MPDATA_MIXERHOST, 0, sizeof record, &record);
}

}  // namespace

void CWaveBlendDoc::SetHostPortDelay(int port, int delay) {
  // Port 0 is no port, as RegisterMidi treats it too. The delay is raised to at least 0 before the
  // cast, since -1 would otherwise reach the host as 4294967295.
  if (port == 0) return;
  SendMixerCommand(m_pClientInfo, MIXERHOST_SETPORTWORD, static_cast<DWORD>(port), static_cast<DWORD>(std::max(0, delay)));
}

void CWaveBlendDoc::SetHostChannelDelay(int channel, int delay) {
  SendMixerCommand(m_pClientInfo, MIXERHOST_SETVALUE, static_cast<DWORD>(channel), static_cast<DWORD>(std::max(0, delay)));
}

// Looks for the effect's window among the DMO editors first and then at its VST client. A DMO
// editor still being opened is filed as null, fails the IsWindow test and gets no notice. The
// notice is posted, so the caller does not wait for the window.
void CWaveBlendDoc::PostEffectNotice(const CInsertEffect& effect, UINT notice) {
  HWND editor = nullptr;
  if (auto it = m_dmoEditors.find(&effect); it != m_dmoEditors.end()) editor = it->second;
  if (!editor || !::IsWindow(editor))
    if (auto* client = dynamic_cast<zep::mixvst::CVstEffectClient*>(effect.Client())) editor = client->Editor();
  if (editor && ::IsWindow(editor)) ::PostMessage(editor, notice, 0, 0);
}

void CWaveBlendDoc::CloseEffectEditor(const CInsertEffect& effect) {
  const auto it = m_dmoEditors.find(&effect);
  if (it == m_dmoEditors.end()) return;
  const HWND editor = it->second;
  // Taken out of the map before WM_CLOSE is sent, because the callbacks OpenDmoEditor gave the
  // frame look the effect up there. Whatever the closing window still does then no longer reaches
  // an effect that is going away.
  m_dmoEditors.erase(it);
  m_editorWindows.Remove(editor);
  if (::IsWindow(editor)) ::SendMessage(editor, WM_CLOSE, 0, 0);
}

std::unique_ptr<zep::mixer::InsertClient> CWaveBlendDoc::CreateInsertClient(uint32_t storedId) {
  return std::make_unique<zep::mixvst::CVstEffectClient>(this, storedId);
}

std::unique_ptr<zep::mixer::SynthClient> CWaveBlendDoc::CreateSynthClient(uint32_t storedId) {
  return std::make_unique<zep::mixvst::CVstSynthClient>(this, storedId);
}

namespace {
constexpr UINT kMsgRackChanged = WM_USER + 6, kMsgLayoutReset = WM_USER + 7;
}  // namespace

void CWaveBlendDoc::NotifyRackSlot(int id, int code) {
  SendMixerCommand(m_pClientInfo, MIXERHOST_NOTIFY, static_cast<DWORD>(id), static_cast<DWORD>(code));
}

void CWaveBlendDoc::OnRackChange(int id, int code) {
  NotifyRackSlot(id, code);
  SetModifiedFlag(TRUE);
  RebuildRemote();
  PostToPage(kMsgRackChanged);
}

void CWaveBlendDoc::PostToPage(UINT message) {
  // The handle is read and used under the lock SetMainPage writes it with, so a message cannot go
  // to a page that was just replaced. PostMessage does not wait for the page, which keeps the lock
  // short.
  std::lock_guard<std::mutex> g(m_refreshLock);
  if (m_page) ::PostMessage(m_page, message, 0, 0);
}

// The mixer may take another count than the one wanted, and the count it returns is what gets
// stored. In both branches the setup is saved before ApplyMeteringOptions runs, because that
// method loads the setup again and would otherwise work with the old one. An unchanged count
// touches neither the strips nor the modified flag.
void CWaveBlendDoc::ChangeChannelCount(int channels, const zep::mixview::CMixerSetup& setup) {
  if (!m_mixer) return;
  if (channels == m_channelCount) {
    setup.Save();
  } else {
    channels = m_mixer->SetChannelCount(channels);
    ReleaseMissingPorts();
    setup.Save();
    SetChannelCount(channels);
    SetModifiedFlag(TRUE);
    // The controllers' assignments and the surface's strips follow the new channels.
    RebuildRemote();
    PostToPage(kMsgLayoutReset);
    RefreshHostMixer();
  }
  if (m_automation) m_automation->SetReturnTime(setup.returnTime);
  m_mixer->NotifyInserts(setup.knobOperation);
  ApplyMeteringOptions();
}

// Until the main unit exists a request is merely noted, for Start to add later. Afterwards an
// answer of -1 means the instrument could not be made, and the user is told which one.
void CWaveBlendDoc::AddSynthRequest(int plugin) {
  if (!m_mixer) return;
  if (!m_mixer->MainUnit()) {
    m_pendingSynths.push_back(plugin);
    return;
  }
  if (m_mixer->AddSynth({PLUGSCAN_VST_INSTRUMENT, plugin}) == -1) ShowError(zep::mixvst::kStrFailedToCreate, GetPlugName({PLUGSCAN_VST_INSTRUMENT, plugin}));
}

bool CWaveBlendDoc::FindStoredPlug(const InsertEffectInfo& info, InsertEffectSpec* spec) const {
  if (info.kind != PLUGSCAN_VST_EFFECT && info.kind != PLUGSCAN_VST_INSTRUMENT) return FindPlug(info.kind, info.clsid, spec);
  // A VST plug-in by its name; the stored place first when it still holds that name.
  PlugDescription at;
  if (m_plugs.GetPlugInfo(info.kind, info.index, &at) && !info.name.empty() &&
      CString(at.name.c_str()).CompareNoCase(info.name.c_str()) == 0) {
    *spec = {info.kind, info.index};
    return true;
  }
  // The stored place did not fit, so the whole list is searched by name, since a place can shift
  // when the list changes. Say a plug-in was stored at index 3 and now stands at 5: entry 3 has
  // another name, and the search yields 5. An empty name finds nothing.
  PlugDescription wanted;
  wanted.kind = info.kind;
  wanted.name = info.name;
  return !info.name.empty() && m_plugs.FindPlug(wanted, spec);
}

// On a SYNTH address, slot -1 means the instrument itself, with the unit as its rack position.
// Other combinations are taken as an insert. An instrument or insert that is not played by a VST
// client gives null.
zep::mixvst::CVstClient* CWaveBlendDoc::EditorClientAt(const MixerUnitAddress& a, int slot) const {
  if (a.kind == kSynth && slot == -1) {
    CSynthUnit* unit = m_mixer ? m_mixer->GetRackEntryAt(a.unit) : nullptr;
    return unit ? dynamic_cast<zep::mixvst::CVstSynthClient*>(unit->Client()) : nullptr;
  }
  return InsertClientAt(a, slot);
}

// InsertHolder leads to the strip that keeps the inserts, which for the right side of a pair is
// the left one. A missing strip, an empty slot and a DMO effect all give null.
zep::mixvst::CVstEffectClient* CWaveBlendDoc::InsertClientAt(const MixerUnitAddress& a, int slot) const {
  CMixerStrip* strip = m_mixer ? m_mixer->FindStrip(a) : nullptr;
  CInsertEffect* fx = strip ? strip->InsertHolder()->GetInsert(slot) : nullptr;
  return fx ? dynamic_cast<zep::mixvst::CVstEffectClient*>(fx->Client()) : nullptr;
}

void CWaveBlendDoc::VstIdlePass() {
  // Every key of the document's time map is one of its clients.
  m_vstTime.IdlePass([](const void* client) {
    return static_cast<zep::mixvst::CVstClient*>(const_cast<void*>(client))->Idle() != FALSE;
  });
}


STDMETHODIMP CWaveBlendDoc::ClientModePart::ProcessEvents(IMPEventListLocal* events, EventRange* range) {
  if (!events || !range) return E_POINTER;
  // Audio blocks and MIDI input arrive through this one call and are told apart by the occasions
  // OnConnect asked for.
  if (!(range->occasions & MPOCCASION_AUDIOBLOCK)) return ProcessInputEvents(events, range);
  // The audio stream's block: where the song stands for the plug-ins' time answers (the block's
  // start in samples when the host gives one; a locate or a loop moves it), the plug-ins' MIDI
  // at its frame offsets and the strips' automation.
  const bool frames = range->format == MPTIME_TICKS;
  if (frames) Doc()->m_vstTime.SetPosition(range->start);
  Doc()->m_vstInstances.Broadcast(events, frames);
  // The strips' control events are only queued here. ApplyPortEvents hands them to the automation
  // from the idle timer, so the block does not wait for that work.
  Doc()->QueuePortEvents(events);
  return S_OK;
}

// The MIDI input: the controllers' assignments take what is theirs (while the Remote Control
// dialog is open, it is told the batch's last control change instead); the control surface's
// input goes to its link.
HRESULT CWaveBlendDoc::ClientModePart::ProcessInputEvents(IMPEventListLocal* events, EventRange* range) {
  if (range->occasions & MPOCCASION_INPUT1) {
    // The handle is loaded once and kept, because the dialog may open or close while this runs;
    // testing and posting thus use the same value. If the window has gone by then, the post simply
    // fails.
    if (HWND learn = Doc()->m_remoteLearnWindow.load()) {
      POSITION current = nullptr, next = nullptr;
      MPEVENT e{};
      bool found = false;
      MPEVENT last{};
      HRESULT hr = events->GetFirst(&current, &e, &next, MPEVENT_CONTROL);
      while (SUCCEEDED(hr) && current) {
        last = e;
        found = true;
        if (!next) break;
        e = {};
        hr = events->GetNext(&current, &e, &next, MPEVENT_CONTROL);
      }
      // The control change is packed into one word with the status byte lowest. Channel 2 with the
      // bytes 7, 100 and 0 gives 0x006407B2. A batch without a control change posts nothing, and
      // the port travels in wParam.
      if (found)
        ::PostMessage(learn, zep::mixview::WM_MIX_REMOTELEARN, static_cast<WPARAM>(last.port),
                      static_cast<LPARAM>((0xB0 | (last.channel & 0x0F)) | static_cast<DWORD>(last.bytes[0]) << 8 |
                                          static_cast<DWORD>(last.bytes[1]) << 16 |
                                          static_cast<DWORD>(last.bytes[2]) << 24));
    } else if (Doc()->m_remote) {
      Doc()->m_remote->ProcessInput(events);
    }
  }
  // Tested apart from the first input, since one batch can carry both occasions.
  if ((range->occasions & MPOCCASION_INPUT2) && Doc()->m_k4d) Doc()->m_k4d->ProcessInput(events);
  return S_OK;
}

STDMETHODIMP CWaveBlendDoc::ClientModePart::GetModes(int* first, int* current, int* supported) {
  if (!first || !current || !supported) return E_POINTER;
  *first = MPTIME_TICKS;
  *current = Doc()->m_timeMode;
  *supported = 7;
  return S_OK;
}

STDMETHODIMP CWaveBlendDoc::ClientModePart::SetMode(int mode) {
  Doc()->m_timeMode = mode;
  return S_OK;
}

bool CWaveBlendDoc::RealTimeToTicks(int64_t realTime, int64_t* ticks) {
  return ConvertTime(realTime, MPTIME_REALTIME, 0, ticks, MPTIME_TICKS, 0);
}

// Answers 0 when the host gives no value, so a caller has to test the result before dividing by
// it.
int CWaveBlendDoc::TicksPerQuarter() {
  int perQuarter = 0;
  return GetTimeValue(2, &perQuarter) ? perQuarter : 0;
}

bool CWaveBlendDoc::TempoAt(int64_t ticks, int* tempo) {
  // The host fills this record by its layout, so the order and sizes of the fields, the unused
  // word included, have to stay. A tempo of 120 arrives as 12000.
  struct {
    int64_t time;
    DWORD tempo;  // beats per minute x 100
    DWORD unused;
  } record{};
  if (!m_pClientInfo || FAILED(m_pClientInfo->GetData(MPDATA_TEMPO, ticks, nullptr, sizeof record, &record))) return false;
  *tempo = static_cast<int>(record.tempo);
  return true;
}

bool CWaveBlendDoc::MeasureStart(int64_t ticks, int64_t* start) {
  // Goes from the time to its measure number and from there to the measure's first beat. In 4/4
  // throughout with 960 ticks to the quarter, 5000 lies in measure 2, and the answer is 3840. The
  // beat and tick found on the way are not used.
  int measure = 0, beat = 0;
  UINT tick = 0;
  return TicksToPosition(ticks, &measure, &beat, &tick, MPTIME_TICKS, 0) &&
         PositionToTicks(measure, 1, 0, start, MPTIME_TICKS, 0);  // beats count from 1
}

bool CWaveBlendDoc::Loop(int64_t* start, int64_t* end) {
  MPLOOP loop{};
  if (!GetLoop(&loop)) return false;
  *start = loop.start;
  *end = loop.end;
  return true;
}

bool CWaveBlendDoc::MeterAt(int64_t ticks, int* numerator, int* exponent) {
  MPMETER meter{};
  if (!GetMeter(static_cast<int>(ticks), &meter)) return false;
  *numerator = static_cast<int>(meter.numerator);
  *exponent = static_cast<int>(meter.exponent);
  return true;
}

bool CWaveBlendDoc::Transport(DWORD* bits) { return GetSongValueDD7(bits); }

bool CWaveBlendDoc::IsPlaying() const {
  // Bit 0 of the transport word stands for playing. A host that does not answer counts as stopped.
  DWORD bits = 0;
  return const_cast<CWaveBlendDoc*>(this)->Transport(&bits) && (bits & 1);
}

HRESULT CWaveBlendDoc::ResolveInsert(const InsertEffectSpec& spec, MixInsertRequest* request) {
  if (!request) return E_POINTER;
  PlugDescription d;
  if (!m_plugs.GetPlugInfoAt(spec, &d)) return E_FAIL;
  if (spec.kind == PLUGSCAN_DMO) {
    *request = {PLUGSCAN_DMO, d.clsid, nullptr, 0, nullptr};
    return S_OK;
  }
  // The request gets a bare pointer to these characters, so the path is kept in a member and not
  // in a local. It holds until the next VST plug-in is resolved, which means a request has to be
  // used before another one is made.
  m_modulePath = m_plugs.ModulePath(spec);
  if (m_modulePath.empty()) return E_FAIL;
  // The insert's client gives the request its host object.
  *request = {static_cast<DWORD>(spec.kind), GUID{}, m_modulePath.c_str(), d.uniqueId, nullptr};
  return S_OK;
}

// ---- Effect editors ----

namespace {

// The DMO effect of a slot (a pair's right side: its left's).
CInsertEffect* DmoAt(CMixer* mixer, const MixerUnitAddress& a, int slot) {
  CMixerStrip* strip = mixer ? mixer->FindStrip(a) : nullptr;
  CInsertEffect* fx = strip ? strip->InsertHolder()->GetInsert(slot) : nullptr;
  // An effect without its engine object counts as none. HasPages and OpenDmoEditor rely on that
  // and use Engine() without testing it.
  return fx && fx->Kind() == PLUGSCAN_DMO && fx->Engine() ? fx : nullptr;
}

// Whether a DMO effect has property pages of its own.
bool HasPages(const CInsertEffect& fx) {
  ISpecifyPropertyPages* pages = nullptr;
  if (FAILED(fx.Engine()->GetEffect(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages))) || !pages)
    return false;
  pages->Release();
  return true;
}

}  // namespace

void CWaveBlendDoc::SetInsertBySpec(const MixerUnitAddress& a, int slot, const zep::mixer::InsertEffectSpec* spec) {
  if (!m_mixer) return;
  m_mixer->SetInsertBySpec(a, slot, spec);
  SetModifiedFlag(TRUE);
}

bool CWaveBlendDoc::CanEditInsert(const MixerUnitAddress& a, int slot) const {
  const zep::mixvst::CVstClient* client = EditorClientAt(a, slot);
  // A DMO effect without pages of its own says so when its editor is asked for.
  return (client && client->Plugin()) || (slot >= 0 && DmoAt(m_mixer.get(), a, slot));
}

void CWaveBlendDoc::OpenInsertEditor(const MixerUnitAddress& a, int slot, bool generic) {
  const bool instrument = a.kind == kSynth && slot == -1;
  // Slots 0 to 3 and the instrument fit into the message; slot -1 masked with 0xFF becomes the
  // 0xFF that OnOpenEditor takes for the instrument. Any other slot, or a missing window, leads to
  // the direct call below.
  if (m_docWindow && m_docWindow->GetSafeHwnd() && ((slot >= 0 && slot < 4) || instrument)) {
    m_docWindow->PostMessage(kMsgOpenEditor,
                             static_cast<WPARAM>(generic ? 1 : 0) << 16 | static_cast<WPARAM>(a.kind & 0xFF) << 8 |
                                 static_cast<WPARAM>(slot & 0xFF),
                             instrument ? static_cast<LPARAM>(a.unit)
                                        : static_cast<LPARAM>(a.unit) << 16 | static_cast<LPARAM>(a.index & 0xFFFF));
    return;
  }
  OpenInsertEditorNow(a, slot, generic);
}

namespace {
// An editor asked for again comes up as it was left: a maximised one stays maximised.
void ShowOpenEditor(HWND editor) {
  // SW_SHOWNORMAL brings a minimised window back, but it would also undo a maximised one, hence
  // the test.
  const CWnd* wnd = CWnd::FromHandle(editor);
  ::ShowWindow(editor, wnd && wnd->IsZoomed() ? SW_SHOW : SW_SHOWNORMAL);
  ::SetFocus(editor);
}
}  // namespace

// The slot is tried as a DMO effect first and as a VST client after that. An editor that is
// already open is brought up again, so a client does not get a second one. With `generic`, a
// plug-in that has its own editor is shown in the general one instead.
void CWaveBlendDoc::OpenInsertEditorNow(const MixerUnitAddress& a, int slot, bool generic) {
  if (CInsertEffect* dmo = slot >= 0 ? DmoAt(m_mixer.get(), a, slot) : nullptr) {
    if (HasPages(*dmo)) {
      OpenDmoEditor(dmo);
      return;
    }
    InsertEffectSpec spec{};
    dmo->GetSpec(&spec);
    ShowError(zep::mixvst::kStrNoPage, GetPlugName(spec));
    return;
  }
  zep::mixvst::CVstClient* client = EditorClientAt(a, slot);
  if (!client || !client->Plugin()) return;
  if (HWND open = client->Editor(); open && ::IsWindow(open)) {
    ShowOpenEditor(open);
    return;
  }
  HWND opened = nullptr;
  if (client->HasOwnEditor() && !generic) {
    // The plug-in's own editor; where no native window can be made (offscreen) it fails.
    auto* frame = new zep::mixvst::CVstFrame(client, client->GetEditorTitle());
    // A frame that cannot open is given up through Discard, and `opened` stays null. Both kinds of
    // frame thus end in the single error message further down.
    if (frame->Open()) {
      opened = frame->GetSafeHwnd();
    } else {
      frame->Discard();
    }
  } else {
    auto* frame = new zep::mixvst::CVstClientFrame(client, client->GetEditorTitle());
    if (frame->Open()) opened = frame->GetSafeHwnd();
    else frame->Discard();
  }
  if (!opened) {
    ShowError(zep::mixvst::kStrFailedToCreate, client->GetPluginName());
    return;
  }
  zep::mixview::CMixerSetup setup;
  setup.Load();
  client->SetKnobMode(setup.knobOperation);
  m_editorWindows.Add(opened, a.kind == kSynth && slot == -1 ? kInstrumentEditor : kVstEffectEditor);
}

HWND CWaveBlendDoc::EditorOwner() const {
  // The lock is a member and this method is const, hence the cast. The page's top-level window
  // becomes the owner, which keeps an editor above it; without a page there is no owner.
  std::lock_guard<std::mutex> g(const_cast<std::mutex&>(m_refreshLock));
  return m_page && ::IsWindow(m_page) ? ::GetAncestor(m_page, GA_ROOT) : nullptr;
}

void CWaveBlendDoc::OpenDmoEditor(CInsertEffect* effect) {
  // The editor is the effect's, whichever side of a pair asked for it and wherever the rack
  // moves its strip: filed by the effect, so that the effect's going closes it.
  if (auto it = m_dmoEditors.find(effect); it != m_dmoEditors.end() && ::IsWindow(it->second)) {
    ShowOpenEditor(it->second);
    return;
  }
  CMixerStrip* strip = effect->Strip();
  const int slot = effect->Slot();
  InsertEffectSpec spec{};
  effect->GetSpec(&spec);
  // As a VST effect's: the effect, the strip and the slot.
  const std::string title = GetPlugName(spec) + " [" + (strip ? strip->GetDisplayName() : std::string()) + ": " +
                            std::to_string(slot + 1) + "]";
  auto* frame = new zep::mixfx::CDmoFrame(effect->Engine(), title, EditorOwner(), PresetFilePath());
  // What the bar does reaches the effect while its editor is filed (never once it went).
  const auto edited = [this, effect] { return m_dmoEditors.count(effect) && effect->Strip() ? effect : nullptr; };
  // The bar's on/off is the user's change of the slot, as the strip's own button is.
  frame->setOn = [edited](bool on) {
    if (CInsertEffect* fx = edited()) {
      fx->Strip()->SetInsertOn(fx->Slot(), on, 1);
      fx->Strip()->ResendParam(zep::mixer::kParamInsertOn, fx->Slot(), 2, FALSE);
    }
  };
  // The bar names the slot's program ("Init" for a new effect); a name given there is the slot's.
  frame->getProgramName = [edited]() -> std::string {
    const CInsertEffect* fx = edited();
    return fx ? fx->ProgramName() : std::string();
  };
  frame->setProgramName = [edited](const std::string& name) {
    if (CInsertEffect* fx = edited()) fx->SetProgramName(name);
  };
  // The callbacks ask only whether the effect has an entry, so a null window is enough for
  // getProgramName to answer while Open builds the bar. The real handle replaces it once the frame
  // is open.
  m_dmoEditors[effect] = nullptr;  // filed while it opens: the bar reads the program then
  if (!frame->Open()) {
    // The entry is removed before the frame is discarded; left in the map, it would keep the
    // callbacks answering for an editor that does not exist.
    m_dmoEditors.erase(effect);
    frame->Discard();
    ShowError(zep::mixvst::kStrFailedToCreate, {});
    return;
  }
  m_dmoEditors[effect] = frame->GetSafeHwnd();
  m_editorWindows.Add(frame->GetSafeHwnd(), kDmoEditor);
}

namespace {

// The mixer's data folder with its separator; empty when it cannot be found or made.
CString DataFolder() {
  CString folder;
  if (!MakeSettingsFolder(folder, CSIDL_LOCAL_APPDATA, "VELTRA\\Merlune Common\\WaveBlender")) return {};
  return folder;
}

}  // namespace

CString CWaveBlendDoc::DataFilePath(LPCSTR name) {
  // Without a data folder the file is looked for beside the module, where SeedLibraries takes its
  // copies from.
  const CString folder = DataFolder();
  return folder.IsEmpty() ? ModuleFilePath(name) : folder + name;
}

CString CWaveBlendDoc::ModuleFilePath(LPCSTR name) {
  // The module holding this function's code.
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(reinterpret_cast<HMODULE>(&CWaveBlendDoc::ModuleFilePath), path, sizeof path);
  // GetModuleFileNameA answers the buffer's size when the path was cut short, so that is treated
  // like a failure and not used as a path.
  if (n == 0 || n >= sizeof path) return {};
  CString folder(path);
  const int slash = std::max(folder.ReverseFind('\\'), folder.ReverseFind('/'));
  return slash < 0 ? CString() : folder.Left(slash + 1) + name;
}

void CWaveBlendDoc::SeedLibraries() {
  const CString folder = DataFolder();
  for (LPCSTR name : {"wvblrc.stg", "wvblfx.stg"}) {
    const CString source = ModuleFilePath(name);
    // The last argument makes CopyFile fail when the target exists, so a library already in the
    // data folder, with whatever the user stored in it, is kept. The result is not looked at, as
    // that failure is the usual case after the first run.
    if (!folder.IsEmpty() && !source.IsEmpty()) CopyFile(source, folder + name, TRUE);
  }
}

std::string CWaveBlendDoc::PresetFilePath() const {
  // The mixer's data folder, whose library the program's effect dialogs read too.
  return static_cast<LPCTSTR>(DataFilePath("wvblfx.stg"));
}

void CWaveBlendDoc::CloseEditors() { m_editorWindows.DestroyAll(); }

// ---- Refreshes of the main page ----

namespace {
constexpr UINT kMsgRefresh = WM_USER + 1, kMsgRefreshSynth = WM_USER + 3, kMsgRefreshVolume = WM_USER + 8,
               kMsgRefreshSynthVolume = WM_USER + 9;
}  // namespace

void CWaveBlendDoc::OnStripChange(const MixerUnitAddress& a, uint32_t code, int index, int value, int extra) {
  // The control surface hears of each change, even when no page is shown or updates are suspended;
  // the tests below apply to the page alone.
  if (m_k4d) m_k4d->OnParameterChanged(a, code, index, value, extra);
  if (a.kind == kSynth) {
    // A SYNTH strip is named by its rack position and output.
    std::lock_guard<std::mutex> g(m_refreshLock);
    if (!m_page || m_updateSuspend > 0) return;
    // Other changes are posted one by one, volume changes are merged. The insert reports false
    // while the same position and output is still pending, so twenty fader steps made before the
    // page gets to its messages leave one message in the queue.
    if (code != kParamVolume)
      ::PostMessage(m_page, kMsgRefreshSynth, static_cast<WPARAM>(a.unit), static_cast<LPARAM>(a.index));
    else if (m_synthVolumePending.insert({a.unit, a.index}).second)
      ::PostMessage(m_page, kMsgRefreshSynthVolume, static_cast<WPARAM>(a.unit), static_cast<LPARAM>(a.index));
    return;
  }
  if (code == kParamVolume) PostVolumeRefresh(a.kind, a.index);
  else PostRefresh(a.kind, a.index);
}

// Called when the page handles the message, after which the next change posts again. The key has
// to be taken out before the volume is read: a change falling between a read and a later removal
// would be neither shown nor posted.
void CWaveBlendDoc::TakeSynthVolumeRefresh(int position, int index) {
  std::lock_guard<std::mutex> g(m_refreshLock);
  m_synthVolumePending.erase({position, index});
}

void CWaveBlendDoc::SetMainPage(HWND page) {
  std::lock_guard<std::mutex> g(m_refreshLock);
  m_page = page;
  // A key left from an earlier window must not hold back this one's refreshes.
  m_volumePending.clear();
  m_synthVolumePending.clear();
  m_fullPending = false;
}

void CWaveBlendDoc::PostRefresh(int kinds, int index) {
  std::lock_guard<std::mutex> g(m_refreshLock);
  if (!m_page || m_updateSuspend > 0) return;
  // Only a refresh of everything is merged: while one is unread, another would add nothing.
  // Refreshes of single kinds are posted as they come. The mark stays until TakeFullRefresh clears
  // it, and until then no further full refresh goes out.
  if (kinds == kEveryKind) {
    if (m_fullPending) return;
    m_fullPending = true;
  }
  ::PostMessage(m_page, kMsgRefresh, static_cast<WPARAM>(kinds), static_cast<LPARAM>(index));
}

void CWaveBlendDoc::PostVolumeRefresh(int kinds, int index) {
  std::lock_guard<std::mutex> g(m_refreshLock);
  // The key is inserted last in the condition. With no page, or while updates are suspended,
  // nothing is inserted, and so no key is left behind that would hold back a later refresh of the
  // same strip.
  if (!m_page || m_updateSuspend > 0 || !m_volumePending.insert({kinds, index}).second) return;
  ::PostMessage(m_page, kMsgRefreshVolume, static_cast<WPARAM>(kinds), static_cast<LPARAM>(index));
}

void CWaveBlendDoc::SuspendUpdates() {
  std::lock_guard<std::mutex> g(m_refreshLock);
  ++m_updateSuspend;
}

// Suspensions nest, and the outermost resume alone refreshes. A count that falls below 0 through
// an unmatched call is set back to 0. The lock is let go before PostRefresh, which takes the same
// mutex and would block on it. Refreshes dropped in the meantime are not remembered; the full one
// makes up for them.
void CWaveBlendDoc::ResumeUpdates() {
  {
    std::lock_guard<std::mutex> g(m_refreshLock);
    if (--m_updateSuspend > 0) return;
    m_updateSuspend = 0;
  }
  PostRefresh(kEveryKind, -1);
}

bool CWaveBlendDoc::TakeFullRefresh() {
  std::lock_guard<std::mutex> g(m_refreshLock);
  // Read and cleared under one lock, so a full refresh asked for right after this posts a new
  // message and is not swallowed by the old mark.
  const bool pending = m_fullPending;
  m_fullPending = false;
  return pending;
}

void CWaveBlendDoc::TakeVolumeRefresh(int kinds, int index) {
  std::lock_guard<std::mutex> g(m_refreshLock);
  m_volumePending.erase({kinds, index});
}

STDMETHODIMP CWaveBlendDoc::PageLinkPart::GetDocument(CWaveBlendDoc** document) {
  if (!document) return E_POINTER;
  *document = static_cast<CWaveBlendDoc*>(m_doc);
  return S_OK;
}

// ---- IMPMixerClient ----

STDMETHODIMP CWaveBlendDoc::MixerClientPart::GetBusSummary(void* out12) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!out12) return E_POINTER;
  auto* caps = static_cast<MixerBusSummary*>(out12);
  caps->word0 = 0x02000000;
  caps->word1 = 0xFFFFFFFF;
  caps->block = nullptr;
  return S_OK;
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::GetChannelSummary(void* out16) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!out16) return E_POINTER;
  auto* info = static_cast<MixerChannelSummary*>(out16);
  // The array's size includes the ending zero, so the copy is terminated. If the allocation fails
  // the name is null, and the rest of the record is filled all the same.
  auto* name = static_cast<char16_t*>(CoTaskMemAlloc(sizeof kMixerName));
  if (name) std::memcpy(name, kMixerName, sizeof kMixerName);
  info->word0 = 1;
  info->block = name;
  info->word2 = 3;
  info->count = Doc()->m_mixer ? static_cast<DWORD>(Doc()->m_mixer->GetStripCount(kCh)) : 0;
  return S_OK;
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::SetChannel(int index, int mode, const void* record8) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!record8) return E_POINTER;
  // The record is untyped, so its 8 bytes are copied into two ints and its alignment does not
  // matter.
  int values[2];
  std::memcpy(values, record8, sizeof values);
  return Doc()->RequestChannelState(index, mode, values);
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::GetChannel(int index, void* out16) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!out16) return E_POINTER;
  CMixerStrip* s = Doc()->ChannelStrip(index);
  if (!s) return E_INVALIDARG;
  int mode = 0;
  const int port = s->GetInputPort(&mode);
  auto* r = static_cast<MixerChannelRecord*>(out16);
  r->words[0] = static_cast<DWORD>(port);
  // Coded as 1 or 2, which fits what SetChannelState takes back: a 1 there sets mode 1, and a 2,
  // like any other value, sets mode 0. A record read here can thus be turned into a request that
  // restores the same mode.
  r->words[1] = s->GetInputMode() ? 1 : 2;
  r->words[2] = s->GetInputOn() ? 1 : 0;
  r->words[3] = s->IsPaired() ? 1 : 0;
  return S_OK;
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::SetChannelLock(int channel, DWORD bits, BOOL on) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  CMixerStrip* s = Doc()->ChannelStrip(channel);
  if (!s) return E_INVALIDARG;
  s->SetLock(bits, on);
  return S_OK;
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::Start() {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  return Doc()->Start();
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::SetHostInfo(const void* record44) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!record44) return E_POINTER;
  CMixer* mixer = Doc()->m_mixer.get();
  if (!mixer) return E_NOTIMPL;
  const HRESULT hr = mixer->SetAudioFormat(record44);
  MixerAudioFormat format;
  std::memcpy(&format, record44, sizeof format);
  // A format without a valid rate leaves the plug-ins' rate as it was, as the engine keeps its own.
  if (format.flags & MIXER_FORMAT_RATE_VALID) Doc()->m_vstTime.SetSampleRate(format.sampleRate);
  // The counts are capped at the largest int, since a negative length would empty the table. Each
  // table is sized before it is refreshed, because RefreshPortTable asks the host only about
  // entries that are already there.
  const auto length = [](DWORD count) { return static_cast<int>(std::min<DWORD>(count, 0x7FFFFFFF)); };
  Doc()->ResizePortTable(TRUE, length(format.outputPorts));
  Doc()->RefreshPortTable(TRUE);
  Doc()->ResizePortTable(FALSE, length(format.inputPorts));
  Doc()->RefreshPortTable(FALSE);
  // A format given again once the mixer runs (another device) lets go of the ports it lost; a
  // channel left without an input takes the lowest usable one.
  Doc()->ReleaseMissingPorts();
  Doc()->PostRefresh(kEveryKind, -1);
  return hr;
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::MixRecord(const AudioMixRecord* record) {
  // The streaming thread: no module state switch, nothing but the mix.
  CMixer* mixer = Doc()->m_mixer.get();
  return mixer ? mixer->ProcessBuffer(record) : E_NOTIMPL;
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::BeginStreaming() {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  return Doc()->m_mixer ? Doc()->m_mixer->BeginStreaming() : E_NOTIMPL;
}

STDMETHODIMP CWaveBlendDoc::MixerClientPart::ResetMixer() {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  return Doc()->m_mixer ? Doc()->m_mixer->EndStreaming() : E_NOTIMPL;
}

// ---- IMPMixerData ----

namespace {

// A rack entry as the song reads it; only an entry playing a VST instrument has one.
HRESULT FillSynthInfo(const CSynthUnit& unit, MixerSynthInfo* out) {
  SynthUnitInfo info;
  if (!unit.GetInfo(&info) || info.spec.kind != PLUGSCAN_VST_INSTRUMENT) return E_FAIL;
  // The name is allocated after the checks, so a refusal leaves nothing to free. On success it
  // belongs to the record. The last word filled below holds two flags: an entry that is on and has
  // a nonzero info.value gets 3, one that is off with a value of 0 gets 0.
  WCHAR* name = TaskWide(info.name);
  if (!name) return E_OUTOFMEMORY;
  *out = {static_cast<DWORD>(unit.GetId()), 0, static_cast<DWORD>(info.spec.index), name,
          (info.on ? 1u : 0u) | (info.value != 0 ? 2u : 0u)};
  return S_OK;
}

zep::mixvst::CVstSynthClient* InstrumentOf(const CSynthUnit* unit) {
  return unit ? dynamic_cast<zep::mixvst::CVstSynthClient*>(unit->Client()) : nullptr;
}

}  // namespace

// The rack's keys; every one but the list names its entry by rack id.
HRESULT CWaveBlendDoc::GetRackData(const GUID& key, DWORD a, DWORD b, DWORD size, void* out) {
  // The list key's first number is no rack id, so no entry is looked up for it. For the other keys
  // a missing entry shows up as null and is refused further down. Each key checks the size first,
  // so a caller with a record of another size is turned away before anything is written.
  CSynthUnit* unit = m_mixer && key != MIXERDATA_SYNTHLIST ? m_mixer->FindRackEntry(static_cast<int>(a)) : nullptr;
  if (key == MIXERDATA_SYNTHINFO) {
    if (size != sizeof(MixerSynthInfo)) return E_FAIL;
    if (!out) return E_POINTER;
    MixerSynthInfo info{};
    // Filled in a local record and copied on success alone, so a failed query leaves the caller's
    // record as it was.
    const HRESULT hr = unit ? FillSynthInfo(*unit, &info) : E_FAIL;
    if (SUCCEEDED(hr)) std::memcpy(out, &info, sizeof info);
    return hr;
  }
  if (key == MIXERDATA_SYNTHLIST) {
    if (size != sizeof(MixerSynthList)) return E_FAIL;
    if (!out) return E_POINTER;
    // An empty rack, or no mixer at all, answers S_OK with a count of 0 and no array.
    MixerSynthList list{0, nullptr};
    const int count = m_mixer ? m_mixer->GetSynthCount() : 0;
    if (count > 0) {
      list.entries = static_cast<MixerSynthInfo*>(CoTaskMemAlloc(sizeof(MixerSynthInfo) * static_cast<size_t>(count)));
      if (!list.entries) return E_OUTOFMEMORY;
      for (int i = 0; i < count; ++i) {
        const CSynthUnit* entry = m_mixer->GetRackEntryAt(i);
        const HRESULT hr = entry ? FillSynthInfo(*entry, &list.entries[i]) : E_FAIL;
        if (FAILED(hr)) {
          // The list is given whole or not at all. If entry 2 fails, the names of entries 0 and 1
          // are freed and then the array. Entry 2 has no name to free, because FillSynthInfo
          // allocates it as its last step that can fail.
          for (int j = 0; j < i; ++j) CoTaskMemFree(list.entries[j].name);
          CoTaskMemFree(list.entries);
          return hr;
        }
      }
      list.count = static_cast<DWORD>(count);
    }
    std::memcpy(out, &list, sizeof list);
    return S_OK;
  }
  if (key == MIXERDATA_PROGRAMNAME) {
    if (size != sizeof(MixerProgramName)) return E_FAIL;
    if (!out) return E_POINTER;
    zep::mixvst::CVstSynthClient* client = InstrumentOf(unit);
    if (!client) return E_FAIL;
    // The number asked for is sent back beside the name. The name is task memory, which passes to
    // the caller with the record.
    const MixerProgramName name{b, TaskWide(client->GetProgramName(static_cast<int>(b)))};
    if (!name.name) return E_OUTOFMEMORY;
    std::memcpy(out, &name, sizeof name);
    return S_OK;
  }
  if (key == MIXERDATA_PROGRAMLIST) {
    if (size != sizeof(MixerProgramList)) return E_FAIL;
    if (!out) return E_POINTER;
    zep::mixvst::CVstSynthClient* client = InstrumentOf(unit);
    if (!client) return E_FAIL;
    MixerProgramList list{0, nullptr};
    const int count = client->GetProgramCount();
    if (count > 0) {
      list.entries = static_cast<MixerProgramName*>(CoTaskMemAlloc(sizeof(MixerProgramName) * static_cast<size_t>(count)));
      if (!list.entries) return E_FAIL;
      for (int i = 0; i < count; ++i) list.entries[i] = {static_cast<DWORD>(i), TaskWide(client->GetProgramName(i))};
      list.count = static_cast<DWORD>(count);
    }
    std::memcpy(out, &list, sizeof list);
    return S_OK;
  }
  if (key == MIXERDATA_PROGRAM) {
    if (size != 4) return E_FAIL;
    if (!out) return E_POINTER;
    if (!unit) return E_FAIL;
    const int program = unit->GetProgram();
    std::memcpy(out, &program, 4);
    return S_OK;
  }
  return E_FAIL;
}

STDMETHODIMP CWaveBlendDoc::MixerDataPart::GetMixerData(const GUID* key, DWORD a, DWORD b, DWORD format, void* out) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!key) return E_FAIL;
  // The rack's keys are handed on with their numbers unchanged; b matters there for a program name
  // alone. The keys below are answered in place, each as a single 4-byte word.
  for (const GUID* rack : {&MIXERDATA_SYNTHINFO, &MIXERDATA_SYNTHLIST, &MIXERDATA_PROGRAMNAME, &MIXERDATA_PROGRAMLIST,
                           &MIXERDATA_PROGRAM})
    if (*key == *rack) return Doc()->GetRackData(*key, a, b, format, out);
  if (*key == MIXERDATA_MODIFIED) {
    if (format != 4) return E_FAIL;
    if (!out) return E_POINTER;
    const DWORD modified = Doc()->IsModified() ? 1 : 0;
    std::memcpy(out, &modified, 4);
    return S_OK;
  }
  if (*key == MIXERDATA_LATENCY) {
    if (format != 4) return E_FAIL;
    if (!out) return E_POINTER;
    CMixerStrip* s = Doc()->ChannelStrip(static_cast<int>(a));
    if (!s) return E_INVALIDARG;
    // Adds up the delays of the four insert slots. An empty or switched-off slot adds nothing, and
    // a negative delay counts as 0: with 64, a slot that is off, 128 and -1 the sum is 192. Taking
    // the insert holder makes both sides of a pair answer the same.
    int delay = 0;
    const CMixerStrip* holder = s->InsertHolder();
    for (int slot = 0; slot < 4; ++slot)
      if (CInsertEffect* fx = holder->GetInsert(slot); fx && fx->IsOn()) delay += std::max(0, fx->GetDelay());
    std::memcpy(out, &delay, 4);
    return S_OK;
  }
  // The delay of the VST object registered under a host port id.
  static const GUID kEffectDelay = {0xF56AF7CE, 0xDBB5, 0x11D6, {0x9D, 0x99, 0x00, 0xE0, 0x18, 0x0A, 0x3F, 0xD0}};
  if (*key == kEffectDelay) {
    if (format != 4) return E_FAIL;
    if (!out) return E_POINTER;
    int delay = 0;
    if (!Doc()->m_vstInstances.FindById(static_cast<int32_t>(a), &delay)) return E_FAIL;
    std::memcpy(out, &delay, 4);
    return S_OK;
  }
  return E_FAIL;
}

// Nothing is done on the caller's thread: each request is queued for the document's, in order.
STDMETHODIMP CWaveBlendDoc::MixerDataPart::SetMixerData(const GUID* key, DWORD a, DWORD b, DWORD format, const void* in) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!key) return E_FAIL;
  const int id = static_cast<int>(a), second = static_cast<int>(b);
  // The song's own flag, taken at once: it answers the song's next question.
  if (*key == MIXERDATA_MODIFIED) {
    if (format != 4) return E_FAIL;
    if (!in) return E_POINTER;
    DWORD modified = 0;
    std::memcpy(&modified, in, 4);
    Doc()->SetModifiedFlag(modified != 0);
    return S_OK;
  }
  if (*key == MIXERDATA_PROGRAM || *key == MIXERDATA_REMOVESYNTH) {
    // These two operations say everything in a and b, so the format has to be 0 and the data
    // pointer is not looked at.
    if (format != 0) return E_FAIL;
    Doc()->RequestRackOperation(*key == MIXERDATA_PROGRAM ? kRackProgram : kRackRemove, id, second, nullptr);
    return S_OK;
  }
  if (*key == MIXERDATA_SETPROGRAMNAME) {
    if (format != sizeof(void*)) return E_FAIL;
    if (!in) return E_POINTER;
    // The data pointer is the text itself here, which is why the format is the size of a pointer.
    // The text is copied before the request is made, as the caller may free it before a queued
    // request runs.
    Doc()->RequestRackOperation(kRackProgramName, id, second, nullptr, FromWide(static_cast<const WCHAR*>(in)));
    return S_OK;
  }
  // A key that is none of the three leaves -1 and is refused below. The other three carry two
  // words: for the state these are the values and their mask, for adding or replacing a first word
  // of 0 and the plug-in's index.
  const int op = *key == MIXERDATA_SOFTSYNTH ? kRackAdd : *key == MIXERDATA_REPLACESYNTH ? kRackReplace
               : *key == MIXERDATA_SYNTHSTATE ? kRackState : -1;
  if (op < 0 || format != 8) return E_FAIL;
  if (!in) return E_POINTER;
  DWORD record[2];
  std::memcpy(record, in, sizeof record);
  // An instrument asked for with another first word asks for nothing.
  if (op != kRackState && record[0] != 0) return S_OK;
  Doc()->RequestRackOperation(op, id, second, record);
  return S_OK;
}

// ---- ISpecifyPropertyPages ----

STDMETHODIMP CWaveBlendDoc::PagesPart::GetPages(CAUUID* pages) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!pages) return E_POINTER;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  // The count is set to 0 as well, so a caller that looks at the record in spite of the error
  // finds no elements.
  if (!pages->pElems) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->cElems = 1;
  pages->pElems[0] = CLSID_WaveBlendPage;
  return S_OK;
}

// ---- Automation ----

void CWaveBlendDoc::PostToViews(int64_t position) {
  // Not under the document's lock: the automation takes its own, and the lock order stays one.
  if (position >= 0 && m_automation) m_automation->OnPosition(position);
}

zep::mixer::CStripAutomation* CWaveBlendDoc::RegisterStripPort(zep::mixer::CMixerStrip* strip, GUID* owner, int* port) {
  if (!m_clientServices || !strip) return nullptr;
  // The strip's name as it is at this moment goes into the port's name. A strip renamed later
  // keeps the old port name unless it is registered again.
  WCHAR* wide = TaskWide("[A]" + strip->GetDisplayName() + " (Audio Mixer)");
  int id = 0;
  const HRESULT hr = RegisterPort(&id, owner, &wide);
  CoTaskMemFree(wide);
  if (FAILED(hr) || id == 0) return nullptr;
  *port = id;
  // The port has been passed out before the automation is asked, so a null answer can still come
  // with a registered port. UnregisterStripPort treats the two apart and gives the port back even
  // when there is no automation object.
  return m_automation ? m_automation->CreateStrip(id, strip, strip->Address()) : nullptr;
}

void CWaveBlendDoc::UnregisterStripPort(zep::mixer::CStripAutomation* automation, int port) {
  // The strip's automation goes before its port, so that no automation object is left listening
  // under an id the host may hand out again.
  if (m_automation && automation) m_automation->RemoveStrip(automation);
  if (port) RemovePort(port);
}

void CWaveBlendDoc::QueuePortEvents(IMPEventListLocal* events) {
  POSITION current = nullptr, next = nullptr;
  MPEVENT e{};
  HRESULT hr = events->GetFirst(&current, &e, &next, MPEVENT_CONTROL);
  while (SUCCEEDED(hr) && current) {
    // The writing side of a ring between two threads, which counts on one writer and one reader.
    // Head and tail count upwards without being wrapped, so their difference is the number of
    // events waiting, and the remainder gives the place in the array. When the ring is full the
    // new event is dropped, as the thread delivering the block must not wait for the reader.
    const size_t tail = m_portEventTail.load(std::memory_order_relaxed);
    if (tail - m_portEventHead.load(std::memory_order_acquire) < kPortEventCapacity) {
      m_portEvents[tail % kPortEventCapacity] = PortEvent{e.port, e.channel, e.bytes[0], e.bytes[1]};
      // The release store publishes the entry: a reader that sees the new tail also sees the event
      // written before it. Moving the tail first would let ApplyPortEvents read a place not yet
      // filled.
      m_portEventTail.store(tail + 1, std::memory_order_release);
    }
    if (!next) break;
    e = {};
    hr = events->GetNext(&current, &e, &next, MPEVENT_CONTROL);
  }
}

void CWaveBlendDoc::ApplyPortEvents() {
  size_t head = m_portEventHead.load(std::memory_order_relaxed);
  // The tail is read once, so events queued while this runs are left for the next idle tick and a
  // steady stream cannot hold the window's thread in the loop.
  const size_t tail = m_portEventTail.load(std::memory_order_acquire);
  for (; head != tail; ++head) {
    const PortEvent& p = m_portEvents[head % kPortEventCapacity];
    MPEVENT e{};
    e.kind = MPEVENT_CONTROL;
    e.port = p.port;
    e.channel = p.channel;
    e.bytes[0] = p.controller;
    e.bytes[1] = p.value;
    if (m_automation) m_automation->OnPortEvent(e);
  }
  // The head moves after all the events have been handled. Until then their places count as taken,
  // so the writer cannot overwrite one that is still being read.
  m_portEventHead.store(head, std::memory_order_release);
}

// Reading and writing exclude each other, so switching one on switches the other off. Switching
// reading off while writing is on leaves the strips in touch mode; with both off they go to
// kAutoOff. SetAutomationWrite mirrors this. The flags are kept even without a mixer.
void CWaveBlendDoc::SetAutomationRead(bool on) {
  m_autoRead = on;
  if (on) m_autoWrite = false;
  if (m_mixer) m_mixer->SetAutomationModeAll(kEveryKind, on ? kAutoRead : m_autoWrite ? kAutoTouch : kAutoOff, 1);
}

void CWaveBlendDoc::SetAutomationWrite(bool on) {
  m_autoWrite = on;
  if (on) m_autoRead = false;
  if (m_mixer) m_mixer->SetAutomationModeAll(kEveryKind, on ? kAutoTouch : m_autoRead ? kAutoRead : kAutoOff, 1);
}

void CWaveBlendDoc::ReadAutomation() {
  if (m_automation) m_automation->ReadAutomation();
}

void CWaveBlendDoc::InsertParameters(int64_t position) {
  if (!m_automation) return;
  zep::mixview::CMixerSetup setup;
  setup.Load();
  // A refusal is reported to the user as not possible while playing. Without an automation object
  // the method has already returned, and no message appears.
  if (!m_automation->InsertParameters(position, setup.eventInterval)) ShowMessage(kStrNotWhilePlaying);
}

bool CWaveBlendDoc::SongPosition(int64_t* ticks) {
  // The format word is filled in before the call to say that the position is wanted in ticks; the
  // host's answer comes back in the same record.
  struct {
    int64_t time;
    DWORD format;
    DWORD unused;
  } record{0, MPTIME_TICKS, 0};
  if (!GetSongData(MPDATA_POSITION, 0, nullptr, sizeof record, &record)) return false;
  *ticks = record.time;
  return true;
}

bool CWaveBlendDoc::SongLoop(int64_t* start, int64_t* end) {
  MPLOOP loop{};
  if (!GetLoop(&loop)) return false;
  *start = loop.start;
  *end = loop.end;
  return true;
}

bool CWaveBlendDoc::OpenEdit(const std::string& name) {
  WCHAR* wide = TaskWide(name);
  const BOOL ok = BeginEdit(wide);
  CoTaskMemFree(wide);
  return ok != FALSE;
}

bool CWaveBlendDoc::SetUndoGroup(bool open, const std::string& name) {
  // Opening passes operation 1 with a name, closing passes 0 and no name. The text has to last
  // until SetSongData returns, so it is freed after that.
  WCHAR* wide = open ? TaskWide(name) : nullptr;
  struct {
    DWORD operation;
    const WCHAR* name;
  } record{open ? 1u : 0u, wide};
  const BOOL ok = SetSongData(MPDATA_UNDOSTEP, 0, sizeof record, &record);
  CoTaskMemFree(wide);
  return ok != FALSE;
}

// Measures one displayed tick in song ticks, as the distance between tick 0 and tick 1 of the
// first beat. If the display counts 120 to the quarter and the song 960, the answer is 8. A failed
// conversion or a distance of 0 gives 1, so the result can be divided by or stepped with.
int64_t CWaveBlendDoc::DisplayTick() {
  int64_t first = 0, second = 0;
  if (!PositionToTicks(1, 1, 0, &first, MPTIME_TICKS, 0) || !PositionToTicks(1, 1, 1, &second, MPTIME_TICKS, 0))
    return 1;
  return second > first ? second - first : 1;
}

namespace {
// The fields are set to null after being freed, so a record can be passed here again without harm.
// FirstTrack and NextTrack count on that: they free what the record held before reading into it,
// which also means the record has to be zeroed before its first use.
void FreeTrackRecord(_MPTRACKINFO* rec) {
  if (rec->name) CoTaskMemFree(rec->name);
  if (rec->attach) rec->attach->Release();
  rec->name = nullptr;
  rec->attach = nullptr;
}
void FreeBlockRecord(_MPBLOCKINFO* rec) {
  if (rec->name) CoTaskMemFree(rec->name);
  if (rec->attach) rec->attach->Release();
  rec->name = nullptr;
  rec->attach = nullptr;
}

}  // namespace

int CWaveBlendDoc::GetFreeTrackNumber() {
  // The number is chosen once and kept with the document's parameters, which SaveElements stores,
  // so a reloaded song keeps its number. The value 0 stands for not chosen yet.
  if (m_docParams.id == 0) m_docParams.id = zep::mixer::FindFreeTrackNumber(this);
  return m_docParams.id;
}

bool CWaveBlendDoc::GetTrackInfo(POSITION track, MPTRACKTAIL* info) {
  _MPTRACKINFO t{};
  if (!GetTrack(track, &t, MPFILTER_ATTACH | 6)) return false;
  const bool had = ReadTrackInfo(t.attach, info) != FALSE;
  FreeTrackRecord(&t);
  return had;
}

bool CWaveBlendDoc::SetTrackInfo(POSITION track, const MPTRACKTAIL& info) {
  _MPTRACKINFO t{};
  t.attach = new (std::nothrow) CTrackInfo(info);
  // The host takes the attachment's reference with the call, whatever it answers.
  return t.attach && SetTrack(&track, &t, MPMASK_ATTACHED) != FALSE;
}

bool CWaveBlendDoc::FirstTrack(POSITION* track, _MPTRACKINFO* rec, DWORD filter) {
  POSITION next = nullptr;
  FreeTrackRecord(rec);
  return GetFirstTrack(track, rec, &next, filter) != FALSE;
}

bool CWaveBlendDoc::NextTrack(POSITION* track, _MPTRACKINFO* rec, DWORD filter) {
  POSITION next = nullptr;
  FreeTrackRecord(rec);
  const bool ok = GetNextTrack(track, rec, &next, filter) != FALSE;
  // A walk can end with a successful call and a null track, so the caller has to test the track as
  // well as the result. The record is emptied in both cases, and a finished walk leaves nothing to
  // free. One broken off early still holds the last track's name and attachment.
  if (!ok || !*track) FreeTrackRecord(rec);
  return ok;
}

bool CWaveBlendDoc::FirstBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, DWORD filter) {
  POSITION next = nullptr;
  FreeBlockRecord(rec);
  return GetFirstBlock(track, block, rec, &next, filter) != FALSE;
}

bool CWaveBlendDoc::NextBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, DWORD filter) {
  POSITION next = nullptr;
  FreeBlockRecord(rec);
  const bool ok = GetNextBlock(track, block, rec, &next, filter) != FALSE;
  if (!ok || !*block) FreeBlockRecord(rec);
  return ok;
}

// Tells whether the block can be read. The record is freed again at once, so it comes back without
// name and attachment, while its plain fields keep what the host wrote.
bool CWaveBlendDoc::ReadBlock(POSITION track, POSITION block, _MPBLOCKINFO* rec) {
  FreeBlockRecord(rec);
  const bool ok = GetBlock(track, block, rec, 0) != FALSE;
  FreeBlockRecord(rec);
  return ok;
}

bool CWaveBlendDoc::FirstEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec) {
  POSITION next = nullptr;
  *rec = tagMPEVENT{};
  return GetFirstEventEx(track, block, event, rec, &next, MPEVENT_CONTROL) != FALSE;
}

bool CWaveBlendDoc::NextEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec) {
  POSITION next = nullptr;
  return GetNextEventEx(track, block, event, rec, &next, MPEVENT_CONTROL) != FALSE;
}

bool CWaveBlendDoc::InsertEvent(POSITION track, POSITION block, const tagMPEVENT& rec, POSITION* event) {
  // Qualified because this class's own InsertEvent hides the base class's, which takes the event
  // by pointer.
  return CPlugSysDoc::InsertEvent(track, block, &rec, event, TRUE) != FALSE;
}

bool CWaveBlendDoc::InsertBlock(POSITION track, POSITION* block, const _MPBLOCKINFO& rec) {
  // Works on a copy, so the caller's record does not end up with a pointer to the name, which is
  // freed as soon as the host has answered.
  _MPBLOCKINFO copy = rec;
  copy.name = TaskWide("Audio Mixer Automation");
  const bool ok = CPlugSysDoc::InsertBlock(track, block, &copy) != FALSE;
  CoTaskMemFree(copy.name);
  return ok;
}

bool CWaveBlendDoc::InsertAutomationTrack(int port, const std::string& name, POSITION* track) {
  _MPTRACKINFO t{};
  t.type = 2;
  t.port = static_cast<DWORD>(port);
  t.channel = static_cast<DWORD>(-1);
  t.index = 0x7FFFFFFF;
  t.name = TaskWide(name);
  POSITION made = nullptr;
  // The new track's position is tested along with the result, and the caller's variable is written
  // only when both are good.
  const bool ok = CPlugSysDoc::InsertTrack(&made, &t) != FALSE && made;
  CoTaskMemFree(t.name);
  if (!ok) return false;
  *track = made;
  return true;
}

bool CWaveBlendDoc::SetTrackPort(POSITION track, int port) {
  _MPTRACKINFO t{};
  t.port = static_cast<DWORD>(port);
  return SetTrack(&track, &t, 0x10) != FALSE;  // the port field
}

// ---- MIDI remote ----

// The controllers' assignments and the surface's strips follow the mixer's strips.
void CWaveBlendDoc::RebuildRemote() {
  // Both look at the mixer's strips, so nothing happens before the main unit exists; Start calls
  // this once it has built it.
  if (m_remote && m_mixer && m_mixer->MainUnit()) m_remote->Reload(false);
  if (m_k4d && m_mixer && m_mixer->MainUnit()) m_k4d->OnMixerLayoutChanged();
}

// ---- K4D surface ----

bool CWaveBlendDoc::Send(int port, const tagMPEVENT& event) {
  MPEVENT e = event;
  e.port = static_cast<DWORD>(port);
  return m_pSite && SUCCEEDED(m_pSite->Request(&e, 1));
}

bool CWaveBlendDoc::GetRemoteState(DWORD* state) {
  *state = 0;
  return GetSongData(MPDATA_REMOTEVALUE, 0, nullptr, sizeof *state, state) != FALSE;
}

bool CWaveBlendDoc::IsMidiPort(bool input, int port) {
  MPPORTLIST list{};
  if (port == 0 || FAILED(GetPortList(input ? FALSE : TRUE, &list))) return false;
  bool found = false;
  for (DWORD i = 0; i < list.count; ++i) {
    // The loop goes on after a match, because the name of each entry has to be freed before the
    // array is.
    found = found || static_cast<int>(list.entries[i].port) == port;
    CoTaskMemFree(list.entries[i].name);
  }
  CoTaskMemFree(list.entries);
  return found;
}

void CWaveBlendDoc::PostShowUnit(bool activate, const MixerUnitAddress& a) {
  // The address is packed with the unit in the upper half and the index in the lower 16 bits: unit
  // 2, index 5 becomes 0x00020005. Without a page the call does nothing, and it is not repeated
  // when one opens.
  std::lock_guard<std::mutex> g(m_refreshLock);
  if (m_page)
    ::PostMessage(m_page, activate ? 0x40B : 0x40A, static_cast<WPARAM>(a.kind),
                  static_cast<LPARAM>((static_cast<DWORD>(a.unit) << 16) | (static_cast<DWORD>(a.index) & 0xFFFF)));
}

std::string CWaveBlendDoc::MinusInfinity() {
  CString text;
  return text.LoadString(32909) ? std::string(static_cast<LPCSTR>(text)) : std::string("-oo    ");
}

bool CWaveBlendDoc::RemoteMode(int* mode) {
  DWORD kind = 0;
  std::vector<uint32_t> block;
  if (!GetRemoteSettings(&kind, &block)) return false;
  *mode = static_cast<int>(kind);
  return true;
}

bool CWaveBlendDoc::GetRemoteSettings(DWORD* kind, std::vector<uint32_t>* block) {
  struct {
    DWORD kind;
    DWORD length;
    void* data;
  } setup{};
  block->clear();
  if (!GetSongData(MPDATA_REMOTESETUP, 0, nullptr, sizeof setup, &setup)) return false;
  *kind = setup.kind;
  if (setup.data) {
    // The length counts bytes and the block holds whole 32-bit words: 10 bytes give 2 words, and
    // the last two bytes are left out. Copying by the block's own size keeps memcpy within it. The
    // host's data is freed once copied.
    block->resize(setup.length / 4);
    std::memcpy(block->data(), setup.data, block->size() * 4);
    CoTaskMemFree(setup.data);
  }
  return true;
}

std::vector<std::pair<int, std::string>> CWaveBlendDoc::BuildMidiPortList() {
  std::vector<std::pair<int, std::string>> ports;
  MPPORTLIST list{};
  // FALSE asks for the input ports, as it does in IsMidiPort. A failed query gives an empty list;
  // otherwise each name is copied and freed in turn, and the array last.
  if (FAILED(GetPortList(FALSE, &list))) return ports;
  for (DWORD i = 0; i < list.count; ++i) {
    ports.emplace_back(static_cast<int>(list.entries[i].port), FromWide(list.entries[i].name));
    CoTaskMemFree(list.entries[i].name);
  }
  CoTaskMemFree(list.entries);
  return ports;
}

// The text is copied into the result while the CString from DataFilePath still exists, so no
// pointer into it gets out. The file is one of the two that SeedLibraries puts in place.
std::string CWaveBlendDoc::RemoteLibraryPath() { return static_cast<LPCSTR>(DataFilePath("wvblrc.stg")); }
