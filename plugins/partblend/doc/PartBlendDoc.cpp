/*
 * Connects the mixer window to the host's song, ports and MIDI output. The window calls in through
 * MixerPart, which converts task memory and forwards to the document; the document answers by
 * posting messages to two view windows. A change made in the window goes out as an event or a
 * track flag and then into m_state. Played events arrive on the playback thread in
 * FollowPlayedEvents, and GetParameters rebuilds values by scanning the song from its start. Both
 * threads use m_state, so it is touched under CDocLock. OnConnect comes first, then
 * InitialiseDocument loads files and picks the port.
 */
#include "plugins/partblend/doc/PartBlendDoc.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/doc/EntryDatabase.h"
#include "framework/doc/Lists.h"
#include "framework/doc/PlugApp.h"
#include "framework/ui/KeyAssignDlg.h"
#include "framework/ui/TimeEdit.h"
#include "interfaces/MPGuids.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/win32/ShellFolder.h"
#include "plugins/partblend/doc/PartBlendIds.h"

using namespace partblend;

namespace {

constexpr char kDefaultsFile[] = "PtmxDef.ini", kSettingsFile[] = "Ptmx.ini", kSetsFile[] = "PtmxCustom.ini";
constexpr char kDataFolder[] = "VELTRA\\MERLUNE Common\\PartBlender";
constexpr DWORD kScanBlocks = 6, kScanKinds = 0x1030E, kPlayedKinds = 0x1036E;
// The first pair are bits in a track's flags. The second pair name the same two fields in the mask
// of a Set call and in the code of an edit notification.
constexpr DWORD kTrackSolo = 0x1, kTrackMute = 0x2, kMaskSolo = 0x1000, kMaskMute = 0x2000;

CString LoadText(UINT id, LPCSTR fallback) {
  CString text;
  if (!text.LoadString(id)) text = fallback;
  return text;
}

CString NoPortName() { return LoadText(kStrNoPort, "---"); }

bool FileExists(const CString& path) {
  std::error_code ec;
  // The error_code form turns a path that cannot be examined into false instead of an exception.
  return !path.IsEmpty() && std::filesystem::is_regular_file(path.str(), ec);
}

}  // namespace

WCHAR* TaskWide(const CString& text) {
  const std::u16string wide = text.ToWide();
  // The size counts UTF-16 units plus one for the terminator, which the copy below takes along.
  auto* out = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
  if (out) std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  return out;
}

// ---------------------------------------------------------------- IPartBlendDoc

class CPartBlendDoc::MixerPart final : public Part<IPartBlendDoc> {
 public:
  using Part::Part;
  CPartBlendDoc* Doc() const { return static_cast<CPartBlendDoc*>(m_doc); }
// Opens the interface methods: calls come from outside the module, and resource strings and window
// maps are found through the module state. The state goes back when the method returns.
#define ZEP_MIXER_STATE AFX_MANAGE_STATE(m_doc->m_pModuleState)
  STDMETHODIMP GetCurrentPortId(int* id) override {
    ZEP_MIXER_STATE;
    *id = static_cast<int>(Doc()->m_currentPortId);
    return S_OK;
  }
  STDMETHODIMP GetCurrentPort(int* index) override {
    ZEP_MIXER_STATE;
    *index = Doc()->m_currentPortIndex;
    return S_OK;
  }
  STDMETHODIMP SelectPort(int portId) override {
    ZEP_MIXER_STATE;
    Doc()->SelectPort(static_cast<DWORD>(portId));
    return S_OK;
  }
  STDMETHODIMP TransmitParameters() override {
    ZEP_MIXER_STATE;
    Doc()->TransmitParameters();
    return S_OK;
  }
  STDMETHODIMP InsertParameters(int trackNumber, int time) override {
    ZEP_MIXER_STATE;
    // The user is told here, so the page gets S_OK either way.
    if (!Doc()->InsertParameters(trackNumber, time))
      AfxMessageBox(LoadText(kStrInsertIncomplete, "Not every parameter could be written into the song."),
                    MB_OK | MB_ICONEXCLAMATION);
    return S_OK;
  }
  STDMETHODIMP GetChannelsInUse(short* maskA, short* maskB, int withPort) override {
    ZEP_MIXER_STATE;
    WORD a = 0, b = 0;
    Doc()->GetChannelsInUse(withPort, &a, &b);
    *maskA = static_cast<short>(a);
    *maskB = static_cast<short>(b);
    return S_OK;
  }
  STDMETHODIMP ReadMuteSoloFromTracks(short* changed, short* masterChanged) override {
    ZEP_MIXER_STATE;
    WORD c = 0;
    BOOL m = FALSE;
    Doc()->ReadMuteSoloFromTracks(&c, &m);
    *changed = static_cast<short>(c);
    *masterChanged = static_cast<short>(m);
    return S_OK;
  }
  STDMETHODIMP GetParameters() override {
    ZEP_MIXER_STATE;
    Doc()->GetParameters(FALSE);
    return S_OK;
  }
  STDMETHODIMP SetViewWindow(int which, HWND window) override {
    ZEP_MIXER_STATE;
    Doc()->RegisterViewWindow(which, window);
    return S_OK;
  }
  STDMETHODIMP SetParameter(int, DWORD word) override {
    ZEP_MIXER_STATE;
    Doc()->ChangeParameter(word);
    return S_OK;
  }
  STDMETHODIMP StopTransport() override {
    ZEP_MIXER_STATE;
    DWORD flags = 0;
    // Only the play bit is cleared, and only when it is set; the other transport flags go back as
    // they were read.
    if (Doc()->GetSongValueDD7(&flags) && (flags & MPTRANSPORT_PLAY)) Doc()->SetSongValueDD7(flags & ~MPTRANSPORT_PLAY);
    return S_OK;
  }
  STDMETHODIMP ClearNoteLevel(int slot, int channel) override {
    ZEP_MIXER_STATE;
    // The playback thread writes note levels too, hence the lock.
    CDocLock lock(m_doc);
    Doc()->m_state.ClearNoteLevel(slot, channel);
    return S_OK;
  }
  STDMETHODIMP SendMidiMessage(int port, int channel, int kind, int d1, int d2, int d3, int d4) override {
    ZEP_MIXER_STATE;
    Doc()->SendEvent(static_cast<DWORD>(port), channel, static_cast<DWORD>(kind), d1, d2, d3, d4);
    return S_OK;
  }
  STDMETHODIMP GetKeepWindowSize(int* mode) override {
    ZEP_MIXER_STATE;
    *mode = Doc()->m_options.wndSizeMode & 1;
    return S_OK;
  }
  STDMETHODIMP GetStrip(int which, int channel, MIXSTRIP* out) override {
    ZEP_MIXER_STATE;
    if (which == 1) {
      const MIXMASTER m = Doc()->GetMaster();
      std::memcpy(out, &m, sizeof m);
    } else {
      *out = Doc()->GetStrip(channel);
    }
    return S_OK;
  }
  STDMETHODIMP GetChannelStrip(int channel, MIXSTRIP* out) override {
    ZEP_MIXER_STATE;
    *out = Doc()->GetStrip(channel);
    return S_OK;
  }
  STDMETHODIMP GetMaster(MIXMASTER* out) override {
    ZEP_MIXER_STATE;
    *out = Doc()->GetMaster();
    return S_OK;
  }
  // For which 1 the record has to be a MIXMASTER, otherwise a whole MIXSTRIP. It is stored as
  // given, audible flag and times included; nothing is sent to the port and nothing is recomputed.
  STDMETHODIMP SetChannelStrip(int which, int channel, const void* record) override {
    ZEP_MIXER_STATE;
    CDocLock lock(m_doc);
    if (which == 1)
      Doc()->m_state.SetMaster(*static_cast<const MIXMASTER*>(record));
    else
      Doc()->m_state.SetStrip(channel, *static_cast<const MIXSTRIP*>(record));
    return S_OK;
  }
  STDMETHODIMP GetKnobOperation(int* mode) override {
    ZEP_MIXER_STATE;
    *mode = Doc()->m_options.knob;
    return S_OK;
  }
  STDMETHODIMP GetClickMonitor(int* on) override {
    ZEP_MIXER_STATE;
    *on = static_cast<int>(Doc()->m_options.clickMonitor);
    return S_OK;
  }
  STDMETHODIMP SetClickMonitor(int on) override {
    ZEP_MIXER_STATE;
    Doc()->m_options.clickMonitor = static_cast<DWORD>(on);
    return S_OK;
  }
  STDMETHODIMP GetCurrentParamSet(MIXSETREC* out) override {
    ZEP_MIXER_STATE;
    // Working on a copy keeps the text allocations below outside the lock.
    const MIXPARAMSET set = Doc()->CopyCurrentSet();
    out->name = TaskWide(set.name);
    out->deviceName = TaskWide(set.deviceName);
    for (int k = 0; k < 5; ++k) {
      const MIXKNOBDEF& d = set.knobs[k];
      out->knobs[k] = {TaskWide(d.typeText), d.kind, d.first, d.second, TaskWide(d.name)};
    }
    return S_OK;
  }
  STDMETHODIMP LoadCurrentParamSet() override {
    ZEP_MIXER_STATE;
    CDocLock lock(m_doc);
    Doc()->m_sets.ReloadCurrentSet();
    return S_OK;
  }
  STDMETHODIMP GetCurrentParamSetIndex(int* index) override {
    ZEP_MIXER_STATE;
    CDocLock lock(m_doc);
    *index = Doc()->m_sets.CurrentIndex();
    return S_OK;
  }
  STDMETHODIMP SetAutomation(int which, int on) override {
    ZEP_MIXER_STATE;
    Doc()->SetAutomation(which, on);
    return S_OK;
  }
  STDMETHODIMP GetAutomation(int which, int* on) override {
    ZEP_MIXER_STATE;
    *on = Doc()->GetAutomation(which);
    return S_OK;
  }
  STDMETHODIMP GetChannelDeviceId(int port, int channel, BYTE id[16], int* found) override {
    ZEP_MIXER_STATE;
    *found = 0;
    struct {
      int port;
      int channel;
      BYTE id[16];
    } rec{port, channel, {}};
    // The record is both question and answer: port and channel go in, the identifier comes back
    // behind them. Its layout must match the host's, 4 + 4 + 16 = 24 bytes with a 32-bit int.
    static_assert(sizeof rec == MPDATA_PORTCHANNEL_SIZE);
    if (!m_doc->m_pClientInfo ||
        FAILED(m_doc->m_pClientInfo->GetData(MPDATA_PORTCHANNEL, 0, nullptr, sizeof rec, &rec)))
      return S_OK;
    // An identifier of zeros only counts as no device: found stays 0 and the caller's id is not
    // written.
    if (std::all_of(rec.id, rec.id + 16, [](BYTE b) { return b == 0; })) return S_OK;
    std::memcpy(id, rec.id, 16);
    *found = 1;
    return S_OK;
  }
  STDMETHODIMP GetTrackList(MIXTRACKENTRY** array, int* count) override {
    ZEP_MIXER_STATE;
    CParamNameList list;
    // The list ends with an entry for a new track, so it is never empty and the allocation below
    // never has size zero.
    Doc()->BuildInsertTrackList(list);
    *count = 0;
    *array = static_cast<MIXTRACKENTRY*>(CoTaskMemAlloc(static_cast<size_t>(list.GetCount()) * sizeof(MIXTRACKENTRY)));
    if (!*array) return E_OUTOFMEMORY;
    for (int i = 0; i < list.GetCount(); ++i) (*array)[(*count)++] = {TaskWide(list.GetAt(i)->name), list.GetAt(i)->value};
    return S_OK;
  }
  STDMETHODIMP GetParamSetNames(WCHAR*** names, int* count) override {
    ZEP_MIXER_STATE;
    std::vector<CString> list;
    {
      // Only the copy of the names is made under the lock; the conversions follow after it.
      CDocLock lock(m_doc);
      list = Doc()->m_sets.GetParamSetNames();
    }
    *count = 0;
    *names = static_cast<WCHAR**>(CoTaskMemAlloc(std::max<size_t>(1, list.size()) * sizeof(WCHAR*)));
    // Room for at least one pointer is asked for, so null means that memory ran out and not that
    // the list is empty.
    if (!*names) return E_OUTOFMEMORY;
    for (const CString& n : list) (*names)[(*count)++] = TaskWide(n);
    return S_OK;
  }
  STDMETHODIMP KeepParamSets(WCHAR** names, int count) override {
    ZEP_MIXER_STATE;
    std::vector<CString> list;
    // The loop tests names each time round, so a null array gives an empty list, which
    // KeepParamSets answers by changing nothing.
    for (int i = 0; names && i < count; ++i) {
      list.emplace_back(names[i]);
      CoTaskMemFree(names[i]);
    }
    CoTaskMemFree(names);
    Doc()->KeepParamSets(list);
    return S_OK;
  }
  STDMETHODIMP SaveParamSet(int mode, MIXSETREC set) override {
    ZEP_MIXER_STATE;
    MIXPARAMSET s;
    // Copies and frees in one step, so the strings are gone from task memory even when the set is
    // refused below. A null pointer becomes an empty text.
    auto take = [](WCHAR* text) {
      CString out = text ? CString(text) : CString();
      CoTaskMemFree(text);
      return out;
    };
    s.name = take(set.name);
    s.deviceName = take(set.deviceName);
    for (int k = 0; k < 5; ++k) {
      s.knobs[k].typeText = take(set.knobs[k].typeText);
      s.knobs[k].kind = set.knobs[k].kind;
      s.knobs[k].first = set.knobs[k].first;
      s.knobs[k].second = set.knobs[k].second;
      s.knobs[k].name = take(set.knobs[k].name);
    }
    // E_INVALIDARG means CheckParamSet found a name the sets file cannot carry; nothing was
    // changed then.
    return Doc()->SaveParamSet(mode, s) ? S_OK : E_INVALIDARG;
  }
  STDMETHODIMP SelectParamSet(int index) override {
    ZEP_MIXER_STATE;
    Doc()->SelectParamSet(index);
    return S_OK;
  }
  STDMETHODIMP IsCommandAvailable(int bits, int* result) override {
    ZEP_MIXER_STATE;
    *result = Doc()->IsCommandAvailable(bits);
    return S_OK;
  }
  STDMETHODIMP SetSettings(const MIXSETTINGS* settings) override {
    ZEP_MIXER_STATE;
    Doc()->SetSettings(*settings);
    return S_OK;
  }
  STDMETHODIMP GetSettings(MIXSETTINGS* out) override {
    ZEP_MIXER_STATE;
    *out = Doc()->GetSettings();
    return S_OK;
  }
  STDMETHODIMP ParamSetExists(WCHAR* name, int* exists) override {
    ZEP_MIXER_STATE;
    const CString n = name ? CString(name) : CString();
    CoTaskMemFree(name);
    CDocLock lock(m_doc);
    *exists = Doc()->m_sets.ParamSetExists(n);
    return S_OK;
  }
  STDMETHODIMP GetEntryDatabase(IUnknown** database, int* ok) override {
    ZEP_MIXER_STATE;
    if (!database || !ok) return E_POINTER;
    IDatabaseManager* db = Doc()->EntryDatabase();
    *database = db;
    *ok = db ? 1 : 0;
    return S_OK;
  }
  STDMETHODIMP RefillPortSelector(HWND window) override {
    ZEP_MIXER_STATE;
    if (!window) return E_INVALIDARG;
    // FromHandlePermanent knows only windows that have a C++ object in the current module state
    // and makes no temporary one, so the cast sees the real class. A foreign window ends in
    // E_FAIL.
    auto* target = dynamic_cast<IPortListTarget*>(CWnd::FromHandlePermanent(window));
    if (!target) return E_FAIL;
    // The host's list as it is now.
    std::vector<CString> names;
    std::vector<DWORD> ids;
    // Read into locals, so the document's own list and the slot numbers drawn from it stay as they
    // are.
    Doc()->ReadPortList(names, ids);
    const auto at = std::find(ids.begin(), ids.end(), Doc()->m_currentPortId);
    // When the current port is not in the list, the last entry is shown. ReadPortList always ends
    // with "---", so that entry exists. With ids 5, 9, 0 and current port 7 the selection is 2.
    target->SetPorts(names, ids, static_cast<int>((at == ids.end() ? ids.end() - 1 : at) - ids.begin()));
    return S_OK;
  }
  STDMETHODIMP SetInsertTimeField(int time, int value, int field, int* newTime) override {
    ZEP_MIXER_STATE;
    // The edit object lives for this call only: it starts at the given time, applies the one field
    // and hands back the new position, so the page is the one that keeps the time.
    CTimeEdit edit(Doc(), time, 1);
    edit.OnFieldChanged(value, field & 0xFF);
    *newTime = edit.GetPosition();
    return S_OK;
  }
  STDMETHODIMP SpinInsertTime(int time, int delta, int field, int* newTime) override {
    ZEP_MIXER_STATE;
    CTimeEdit edit(Doc(), time, 1);
    edit.OnSpin(delta, field & 0xFF);
    *newTime = edit.GetPosition();
    return S_OK;
  }
  STDMETHODIMP FormatInsertTime(int time, WCHAR** measure, WCHAR** beat, WCHAR** tick) override {
    ZEP_MIXER_STATE;
    CTimeEdit edit(Doc(), time, 1);
    CString texts[3];
    edit.Format(texts);
    *measure = TaskWide(texts[0]);
    *beat = TaskWide(texts[1]);
    *tick = TaskWide(texts[2]);
    return S_OK;
  }
  STDMETHODIMP GetModuleFilePath(WCHAR* name, WCHAR** path, int dataFolder) override {
    ZEP_MIXER_STATE;
    const CString n = name ? CString(name) : CString();
    CoTaskMemFree(name);
    *path = TaskWide(dataFolder ? Doc()->GetDataFilePath(n) : Doc()->GetModuleFilePath(n));
    return S_OK;
  }
  STDMETHODIMP CheckConnection() override {
    ZEP_MIXER_STATE;
    // May be called repeatedly: the files and the port are set up only until that succeeds once,
    // while mute and solo are read again on every successful call.
    Doc()->InitialiseDocument();
    return S_OK;
  }
#undef ZEP_MIXER_STATE
};

// ---------------------------------------------------------------- life

CPartBlendDoc::CPartBlendDoc() : m_mixer(new MixerPart(this)) {
  // The pointer leads into the list's own current copy. Sets are assigned into that copy, so the
  // pointer stays good and a later reset reads the knobs of the set that is current then.
  m_state.SetResetSources(&m_devices, m_sets.Current().knobs);
}

CPartBlendDoc::~CPartBlendDoc() {
  // The last Release may come from outside the module.
  AFX_MANAGE_STATE(m_pModuleState);
  // Only what the first initialisation read goes back: a document that never read the files
  // (never shown, or its load failed) leaves the user's sets and options alone.
  if (m_settingsLoaded && DefaultsFileExists()) {
    SaveParamSetsFile();
    SaveSettings();
  }
  ReleaseEntryDatabase(&m_entryDatabase);
  delete m_mixer;
}

IDatabaseManager* CPartBlendDoc::EntryDatabase() { return GetEntryDatabase(this, &m_entryDatabase); }

void* CPartBlendDoc::FindInterface(REFIID iid) {
  // The document's own three interfaces are answered first; anything else is left to the base
  // class.
  if (iid == IID_ISpecifyPropertyPages) return static_cast<ISpecifyPropertyPages*>(&m_pages);
  if (iid == IID_IPartBlendDoc) return static_cast<IPartBlendDoc*>(m_mixer);
  if (iid == IID_IMPClientMode) return static_cast<IMPClientMode*>(&m_mode);
  return CPlugDoc::FindInterface(iid);
}

STDMETHODIMP CPartBlendDoc::PagesPart::GetPages(CAUUID* pages) {
  AFX_MANAGE_STATE(m_doc->m_pModuleState);
  if (!pages) return E_POINTER;
  // The array is task memory that passes to the caller, as ISpecifyPropertyPages asks.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->cElems = 1;
  pages->pElems[0] = CLSID_PartBlendPage;
  return S_OK;
}

// The playback thread: no module state switch.
STDMETHODIMP CPartBlendDoc::ModePart::ProcessEvents(IMPEventListLocal* events, EventRange* range) {
  // Calls for other occasions succeed without looking at the events.
  if (!range || !(range->occasions & MPOCCASION_REALTIME)) return S_OK;
  return static_cast<CPartBlendDoc*>(m_doc)->FollowPlayedEvents(events);
}

STDMETHODIMP CPartBlendDoc::ModePart::GetModes(int* first, int* current, int* supported) {
  if (!first || !current || !supported) return E_POINTER;
  *first = 2;
  *current = static_cast<CPartBlendDoc*>(m_doc)->m_clientMode;
  *supported = 7;
  return S_OK;
}

STDMETHODIMP CPartBlendDoc::ModePart::SetMode(int mode) {
  // Stored as given, without a check; IntervalTicks hands it to the host as the time format.
  static_cast<CPartBlendDoc*>(m_doc)->m_clientMode = mode;
  return S_OK;
}

HRESULT CPartBlendDoc::OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) {
  // The base class gets the same pointer, so the caller's request is saved before that call.
  const DWORD asked = occasions ? *occasions : 0;
  if (FAILED(CPlugDoc::OnConnect(host, mode, reserved, occasions))) return E_FAIL;
  m_capabilities = (m_pEventList ? 4 : 0) | (m_pTimeInfo ? 8 : 0) | (m_pClientInfo ? 16 : 0) | (m_pSite ? 32 : 0) |
                   (asked & 0x40 ? 0x40 : 0) | (asked & 4 ? 0x80 : 0);
  // What the host offers decides which commands exist: inserting needs the event list, getting
  // parameters needs the time information as well, and sending needs the site.
  m_commandBits = (m_pEventList ? kCanInsert : 0) | (m_pEventList && m_pTimeInfo ? kCanGet : 0) |
                  (m_pSite ? kCanTransmit | kCanAutomationWrite : 0) | (asked & 4 ? kCanAutomationRead : 0);
  // Of the occasions asked for, only the real-time one is kept, the same one ProcessEvents acts
  // on.
  if (occasions) *occasions = asked & MPOCCASION_REALTIME;
  // Port names come from this interface, so a host without it is refused.
  if (!m_pHost || FAILED(m_pHost->QueryInterface(IID_IMPClientServices, reinterpret_cast<void**>(&m_pServices))))
    return E_FAIL;
  ReadTicksPerQuarter();
  // Without the defaults file there is nothing to reset to or compare with, so the connection
  // fails after the message.
  if (!DefaultsFileExists()) {
    AfxMessageBox(LoadText(kStrFileNotFound, "File not find"), MB_OK);
    return E_FAIL;
  }
  return S_OK;
}

void CPartBlendDoc::OnDisconnect() {
  if (m_pServices) m_pServices->Release();
  // Null from here on: ReadPortList tests for it and then lists just "---".
  m_pServices = nullptr;
  CPlugDoc::OnDisconnect();
}

void CPartBlendDoc::OnHostNotify(const tagMPNOTIFY* record) {
  if (record && record->kind == MPNOTIFY_PORTS) {
    OnPortsChanged();
  } else if (record && record->kind == MPNOTIFY_EDIT && record->level == MPLEVEL_TRACK) {
    const DWORD fields = record->code;
    // The first match wins: a code with both 0x10 and 0x20 posts 2. A change to any other field
    // posts nothing, but the base class below still hears of it.
    const int what = fields & 0x10 ? 2 : fields & 0x20 ? 1 : fields & (kMaskSolo | kMaskMute) ? 0 : -1;
    if (what >= 0) {
      CDocLock lock(this);
      PostToView(0, kMsgTrackChanged, static_cast<WPARAM>(what));
    }
  }
  CPlugDoc::OnHostNotify(record);
}

void CPartBlendDoc::RegisterViewWindow(int which, HWND window) { (which ? m_masterView : m_channelView) = window; }

void CPartBlendDoc::PostToView(int which, UINT message, WPARAM wParam) {
  // Posted and not sent, because callers hold the document lock: a sent message would wait for a
  // window thread that may itself be waiting for that lock.
  if (HWND view = which ? m_masterView : m_channelView) ::PostMessage(view, message, wParam, 0);
}

void CPartBlendDoc::InitialiseDocument() {
  if (!m_initialised) {
    // The order matters. The shipped files must be in place before LoadSettings reads them, and
    // the port list must be filled before it looks up the saved port by name.
    CopyFilesToDataFolder();
    RefreshPortList();
    // The list always ends with "---".
    if (m_portIds.size() > 1) {
      // The first real port is only a starting choice; LoadSettings replaces it when the saved one
      // is still there.
      m_currentPortId = m_portIds[0];
      m_currentPortIndex = 0;
      m_currentPortName = m_portNames[0];
    } else {
      m_currentPortId = 0;
      m_currentPortIndex = 0;
      m_currentPortName = NoPortName();
    }
    // Tried again at the next attach when it fails.
    if (!LoadSettings()) return;
    CDocLock lock(this);
    m_state.InitialiseState();
    // Comes after LoadSettings, which may have moved the index.
    m_state.SetCurrentSlot(m_currentPortIndex);
    m_initialised = TRUE;
  }
  {
    CDocLock lock(this);
    m_state.RecomputeAudible();
  }
  // Runs after the lock is released, since it walks the song's tracks. The nulls say that nobody
  // here needs to know what changed.
  ReadMuteSoloFromTracks(nullptr, nullptr);
  if (m_options.automationRead == 1) GetParameters(FALSE);
}

// ---------------------------------------------------------------- files

CString CPartBlendDoc::GetModuleFilePath(LPCSTR name) const {
  AFX_MANAGE_STATE(m_pModuleState);
  CPlugApp* app = CPlugApp::Current();
  // Without an app object the folder is empty and the bare name comes back.
  return (app ? app->m_moduleFolder : CString()) + name;
}

CString CPartBlendDoc::GetDataFilePath(LPCSTR name) const {
  CString folder;
  // When the user's folder cannot be made, the module's own folder serves instead.
  if (!MakeSettingsFolder(folder, CSIDL_LOCAL_APPDATA, kDataFolder)) return GetModuleFilePath(name);
  return folder + name;
}

BOOL CPartBlendDoc::DefaultsFileExists() const { return FileExists(GetModuleFilePath(kDefaultsFile)); }

void CPartBlendDoc::CopyFilesToDataFolder() {
  for (LPCSTR name : {kSettingsFile, kSetsFile}) {
    const CString from = GetModuleFilePath(name), to = GetDataFilePath(name);
    // A file the user already has is never overwritten. The two paths are equal when
    // GetDataFilePath fell back to the module folder, and then there is nothing to copy.
    if (from.IsEmpty() || to.IsEmpty() || from.Compare(to) == 0 || FileExists(to) || !FileExists(from)) continue;
    std::error_code ec;
    // A failed copy is passed over: the options then load their defaults and the sets list falls
    // back to the built-in set.
    std::filesystem::copy_file(from.str(), to.str(), ec);
  }
}

BOOL CPartBlendDoc::LoadSettings() {
  if (!DefaultsFileExists()) {
    AfxMessageBox(LoadText(kStrFileNotFound, "File not find"), MB_OK);
    return FALSE;
  }
  const CString settings = GetDataFilePath(kSettingsFile);
  int setIndex = ReadSendSet(settings);
  const CString outPort = ReadOutPort(settings);
  // With no name kept, the port chosen by InitialiseDocument stays. "---" selects the last list
  // entry with id 0. A known name selects its port, and a name no longer listed yields id 0 from
  // PortIdByName and also leaves the choice alone.
  if (outPort.Compare("NOT_FOUND") != 0) {
    if (outPort.Compare(NoPortName()) != 0) {
      if (const DWORD id = PortIdByName(outPort)) {
        m_currentPortId = id;
        m_currentPortIndex = PortIndexOfId(id);
        m_currentPortName = outPort;
      }
    } else {
      m_currentPortId = 0;
      m_currentPortIndex = static_cast<int>(m_portIds.size()) - 1;
      m_currentPortName = outPort;
    }
  }
  m_options.Load(settings);
  CString builtIn[7];
  // The seven texts lie at consecutive resource ids: set name, device name, then five knob lines.
  for (int i = 0; i < 7; ++i) builtIn[i] = LoadText(kStrStandardSet + static_cast<UINT>(i), "");
  // The first text stands for all seven: when it is missing the whole group is replaced, so the
  // two sources never mix.
  if (builtIn[0].IsEmpty()) {
    const char* fallback[7] = {"Standard",
                               "ZV",
                               "CC,91,0,Effect1 Depth (Reverb)",
                               "CC,93,0,Effect3 Depth (Chorus)",
                               "CC,94,0,Effect4 Depth (Variation)",
                               "CC,74,0,Brightness",
                               "CC,71,0,Harmonic Content"};
    for (int i = 0; i < 7; ++i) builtIn[i] = fallback[i];
  }
  // Held from here because played events read the sets and the device definitions on the other
  // thread.
  CDocLock lock(this);
  // Load brings setIndex into range, so an index saved when there were more sets ends up as 0.
  m_sets.Load(GetDataFilePath(kSetsFile), builtIn, &setIndex);
  m_devices.Load(GetModuleFilePath(kDefaultsFile));
  // From now on the destructor may write the files back.
  m_settingsLoaded = TRUE;
  return TRUE;
}

void CPartBlendDoc::SaveSettings() {
  // The port is kept by name, which is what LoadSettings searches for.
  m_options.Save(GetDataFilePath(kSettingsFile), PortNameOfId(m_currentPortId), m_sets.CurrentIndex());
}

void CPartBlendDoc::SaveParamSetsFile() {
  CDocLock lock(this);
  m_sets.Save(GetDataFilePath(kSetsFile));
}

void CPartBlendDoc::ReadTicksPerQuarter() {
  int ticks = 0;
  // 960 stands in when the host gives no value; InsertParameters uses it as the length of a new
  // block.
  m_ticksPerQuarter = GetTimeValue(2, &ticks) ? ticks : 960;
}

// ---------------------------------------------------------------- ports

void CPartBlendDoc::RefreshPortList() { ReadPortList(m_portNames, m_portIds); }

void CPartBlendDoc::ReadPortList(std::vector<CString>& names, std::vector<DWORD>& ids) const {
  names.clear();
  ids.clear();
  MPPORTLIST list{};
  if (m_pServices && SUCCEEDED(m_pServices->GetPortList(TRUE, &list))) {
    // Id 0 belongs to the "---" entry, so a host entry with port 0 ends the reading.
    for (DWORD i = 0; i < list.count && list.entries[i].port != 0; ++i) {
      ids.push_back(list.entries[i].port);
      names.emplace_back(list.entries[i].name ? CString(list.entries[i].name) : CString());
    }
    // Runs over the full count and not just the entries taken above, because names behind an early
    // stop have to be freed too.
    for (DWORD i = 0; i < list.count; ++i) CoTaskMemFree(list.entries[i].name);
    CoTaskMemFree(list.entries);
  }
  // Added even when the host gave nothing, so both lists have the same length and at least one
  // entry.
  names.push_back(NoPortName());
  ids.push_back(0);
}

// The result is also the slot number in m_state. With ids 5, 9, 0, id 9 gives 1 and 0 gives 2. An
// unknown id gives 0 like the first port, so a caller that must tell them apart searches the list
// itself, as OnPortsChanged does.
int CPartBlendDoc::PortIndexOfId(DWORD id) const {
  const auto at = std::find(m_portIds.begin(), m_portIds.end(), id);
  return at == m_portIds.end() ? 0 : static_cast<int>(at - m_portIds.begin());
}

CString CPartBlendDoc::PortNameOfId(DWORD id) const {
  const size_t index = static_cast<size_t>(PortIndexOfId(id));
  return index < m_portNames.size() ? m_portNames[index] : NoPortName();
}

DWORD CPartBlendDoc::PortIdByName(LPCSTR name) const {
  for (size_t i = 0; i < m_portNames.size() && i < m_portIds.size(); ++i)
    if (m_portNames[i].Compare(name) == 0) return m_portIds[i];
  // 0 is also the id of "---", so LoadSettings tests for that name before it asks here.
  return 0;
}

void CPartBlendDoc::SelectPort(DWORD id) {
  {
    CDocLock lock(this);
    m_currentPortId = id;
    m_currentPortIndex = PortIndexOfId(id);
    m_currentPortName = PortNameOfId(id);
    m_state.SetCurrentSlot(m_currentPortIndex);
    // Old meter levels would otherwise show until the next note on each channel.
    m_state.ClearNoteLevels(m_currentPortIndex);
    m_state.RecomputeAudible();
  }
  // The lock has been released by now: both calls go into the song, which may take long, and they
  // lock again only to store results.
  ReadMuteSoloFromTracks(nullptr, nullptr);
  if (m_options.automationRead == 1) GetParameters(FALSE);
  CDocLock lock(this);
  // The mask 0xFFFF has a bit for each of the sixteen channels. Posted here as well as by
  // GetParameters, which does not run when automation reading is off.
  PostToView(0, kMsgRefresh, 0xFFFF);
  PostToView(1, kMsgRefresh, 0);
}

void CPartBlendDoc::OnPortsChanged() {
  RefreshPortList();
  DWORD id = m_currentPortId;
  // A port that has disappeared is replaced by "---".
  if (std::find(m_portIds.begin(), m_portIds.end(), id) == m_portIds.end()) id = 0;
  // Runs even when the port is still there: slots are list positions, so its position may have
  // shifted.
  SelectPort(id);
  CDocLock lock(this);
  PostToView(0, kMsgPortsChanged, 0xFFFF);
}

// ---------------------------------------------------------------- state

void CPartBlendDoc::ApplyParameter(DWORD word) {
  CDocLock lock(this);
  m_state.ApplyParameter(word);
}

MIXSTRIP CPartBlendDoc::GetStrip(int channel) {
  CDocLock lock(this);
  return m_state.GetStrip(channel);
}

MIXMASTER CPartBlendDoc::GetMaster() {
  CDocLock lock(this);
  return m_state.GetMaster();
}

// Calls each(track, info) for the tracks the filter lets through, leaving out the first. The
// callback goes on with TRUE and stops the walk with FALSE, and the walk then returns FALSE as
// well. A search that stops on its hit therefore looks like a failure, and FindInsertTrack goes by
// what it captured instead.
template <class F>
BOOL CPartBlendDoc::WalkMidiTracks(F each, DWORD filter) {
  // Inside an open edit the walk joins it.
  CDocAccess access(this);
  if (!access.IsOpen()) return FALSE;
  POSITION track = nullptr, next = nullptr;
  _MPTRACKINFO t{};
  BOOL ok = GetFirstTrack(&track, &t, &next, filter);
  // The first track the host returns is the conductor track.
  bool conductor = true;
  for (; ok && track; ok = next ? GetNextTrack(&track, &t, &next, filter) : FALSE) {
    // The name and the attached object come with each record and are given up before the callback
    // runs, so a callback must not use them.
    CoTaskMemFree(t.name);
    t.name = nullptr;
    if (t.attach) t.attach->Release();
    t.attach = nullptr;
    if (conductor) {
      conductor = false;
      if (!next) break;
      continue;
    }
    if (!each(track, t)) return FALSE;
    // Leaving here keeps ok TRUE after the last track; the loop's own step would turn it into
    // FALSE.
    if (!next) break;
  }
  return ok;
}

void CPartBlendDoc::ReadMuteSoloFromTracks(WORD* changed, BOOL* masterChanged) {
  if (changed) *changed = 0;
  if (masterChanged) *masterChanged = FALSE;
  // Each byte gathers what was seen: 1 for a track with the flag off, 2 for one with it on, 3 for
  // both, 0 for no track.
  BYTE mute[16] = {}, solo[16] = {}, portMute = 0, portSolo = 0;
  const DWORD port = m_currentPortId;
  const BOOL read = WalkMidiTracks([&](POSITION, const _MPTRACKINFO& t) {
    if (t.port != port) return TRUE;
    const BYTE m = t.flags & kTrackMute ? 2 : 1, s = t.flags & kTrackSolo ? 2 : 1;
    portMute |= m;
    portSolo |= s;
    if (t.channel < 16) {
      mute[t.channel] |= m;
      solo[t.channel] |= s;
    }
    return TRUE;
  });
  // After a walk that failed half-way the gathered bits are incomplete, so the state keeps its old
  // flags.
  if (!read) return;
  CDocLock lock(this);
  WORD mask = 0;
  for (int c = 0; c < 16; ++c) {
    MIXSTRIP* strip = m_state.Strip(m_state.CurrentSlot(), c);
    if (!strip) break;
    // A channel is muted only when all its tracks are, but soloed as soon as one is. Two tracks
    // with one muted give 3, so mute is 0; two tracks with one soloed also give 3, and solo is 1.
    const BYTE m = mute[c] == 2 ? 1 : 0, s = solo[c] & 2 ? 1 : 0;
    if (strip->mute != m || strip->solo != s) {
      strip->mute = m;
      strip->solo = s;
      mask |= static_cast<WORD>(1u << c);
    }
  }
  BOOL masterDiff = FALSE;
  if (MIXMASTER* master = m_state.Master(m_state.CurrentSlot())) {
    // For the port both flags need every track to agree, and tracks without a channel of their own
    // count as well.
    const BYTE m = portMute == 2 ? 1 : 0, s = portSolo == 2 ? 1 : 0;
    masterDiff = master->allMute != m || master->allSolo != s;
    master->allMute = m;
    master->allSolo = s;
  }
  if (changed) *changed = mask;
  if (masterChanged) *masterChanged = masterDiff;
}

void CPartBlendDoc::GetChannelsInUse(BOOL withPort, WORD* maskA, WORD* maskB) {
  WORD mask = 0;
  bool any = false;
  const DWORD port = m_currentPortId;
  WalkMidiTracks([&](POSITION, const _MPTRACKINFO& t) {
    if (t.port != port) return TRUE;
    any = true;
    if (t.channel < 16) mask |= static_cast<WORD>(1u << t.channel);
    return TRUE;
  });
  CDocLock lock(this);
  // Tracks on channels 0 and 9 give 0x0201. With withPort set, a single track on the port is
  // enough to report all sixteen channels.
  if (withPort && any) mask = 0xFFFF;
  *maskA = *maskB = mask;
}

// ---------------------------------------------------------------- sets

MIXPARAMSET CPartBlendDoc::CopyCurrentSet() {
  CDocLock lock(this);
  return m_sets.Current();
}

void CPartBlendDoc::SelectParamSet(int index) {
  CDocLock lock(this);
  if (!m_sets.SelectParamSet(index)) return;
  // The knobs now stand for other controllers, so their old values mean nothing; 0 is shown until
  // new ones are read or set.
  m_state.ClearKnobValues();
  PostToView(0, kMsgRefresh, 0xFFFF);
}

BOOL CPartBlendDoc::SaveParamSet(int mode, const MIXPARAMSET& set) {
  // Checked before anything changes, because the list itself accepts whatever it is given.
  if (CheckParamSet(set) != NameFault::None) return FALSE;
  CDocLock lock(this);
  m_sets.SaveParamSet(mode, set);
  m_state.ClearKnobValues();
  PostToView(0, kMsgRefresh, 0xFFFF);
  return TRUE;
}

void CPartBlendDoc::KeepParamSets(const std::vector<CString>& names) {
  CDocLock lock(this);
  // FALSE means the current set survived, so its knob values and the view stay as they are.
  if (!m_sets.KeepParamSets(names)) return;
  m_state.ClearKnobValues();
  PostToView(0, kMsgRefresh, 0xFFFF);
}

// ---------------------------------------------------------------- options

MIXSETTINGS CPartBlendDoc::GetSettings() {
  CDocLock lock(this);
  return m_options.Get();
}

void CPartBlendDoc::SetSettings(const MIXSETTINGS& s) {
  CDocLock lock(this);
  m_options.Set(s);
}

BOOL CPartBlendDoc::GetAutomation(int which) {
  CDocLock lock(this);
  return static_cast<BOOL>(which ? m_options.automationWrite : m_options.automationRead);
}

void CPartBlendDoc::SetAutomation(int which, BOOL on) {
  {
    CDocLock lock(this);
    (which ? m_options.automationWrite : m_options.automationRead) = static_cast<DWORD>(on);
  }
  // Changing the read switch scans again either way: the current port when it is turned on, every
  // port otherwise. The lock is released first because the scan calls into the song.
  if (which == 0) GetParameters(on == 1 ? FALSE : TRUE);
}

// ---------------------------------------------------------------- MIDI out

void CPartBlendDoc::SendEvent(DWORD port, int channel, DWORD kind, int d1, int d2, int d3, int) {
  // Only these six kinds leave from here; any other is dropped silently.
  if (kind != MPEVENT_CONTROL && kind != MPEVENT_PROGRAM && kind != MPEVENT_NRPN && kind != MPEVENT_RPN &&
      kind != MPEVENT_NOTE && kind != MPEVENT_NOTEOFF)
    return;
  tagMPEVENT e{};
  e.kind = kind;
  e.port = port;
  e.channel = static_cast<DWORD>(channel);
  e.format = MPTIME_TICKS;
  // What the bytes hold depends on the kind: number and value for a control change, the program
  // alone for a program change, and first, second and value for NRPN and RPN.
  e.bytes[0] = static_cast<BYTE>(d1);
  e.bytes[1] = static_cast<BYTE>(d2);
  e.bytes[2] = static_cast<BYTE>(d3);
  CallHostObject(&e, m_options.automationWrite ? 3 : 1);
}

void CPartBlendDoc::SendMasterVolume(int value) {
  BYTE* data = static_cast<BYTE*>(CoTaskMemAlloc(7));
  if (!data) return;
  // The value sits in the sixth byte, the place RecogniseSysex reads it from when the message is
  // played back.
  const BYTE message[7] = {0x7F, 0x7F, 0x04, 0x01, 0x00, static_cast<BYTE>(value), 0xF7};
  std::memcpy(data, message, sizeof message);
  tagMPEVENT e{};
  e.kind = MPEVENT_SYSEX;
  e.port = m_currentPortId;
  e.format = MPTIME_TICKS;
  e.length = 7;
  e.data = data;
  CallHostObject(&e, m_options.automationWrite ? 3 : 1);
  CoTaskMemFree(data);
}

void CPartBlendDoc::SendKnob(int channel, int knob) {
  MIXKNOBDEF def;
  BYTE value = 0;
  {
    // Definition and value are copied under one lock so that they belong to the same set; the
    // sending follows without it.
    CDocLock lock(this);
    def = m_sets.Current().knobs[knob];
    value = m_state.GetStrip(channel).knob[knob];
  }
  static constexpr DWORD kKinds[3] = {MPEVENT_CONTROL, MPEVENT_NRPN, MPEVENT_RPN};
  // kKinds has three entries, so a larger kind must leave before it is used as an index.
  if (def.kind > 2) return;
  if (def.kind == 0)
    SendEvent(m_currentPortId, channel, MPEVENT_CONTROL, def.first, value, 0, 0);
  else
    SendEvent(m_currentPortId, channel, kKinds[def.kind], def.first, def.second, value, 0);
}

void CPartBlendDoc::ChangeParameter(DWORD word) {
  const int c = static_cast<int>(word & 0xFF), n = static_cast<int>((word >> 8) & 0xFF),
            v = static_cast<int>((word >> 16) & 0xFF);
  const DWORD port = m_currentPortId;
  switch (n) {
    case MIXPRM_MASTER_VOLUME: SendMasterVolume(v); break;
    case MIXPRM_PAN: SendEvent(port, c, MPEVENT_CONTROL, 10, v, 0, 0); break;
    case MIXPRM_VOLUME: SendEvent(port, c, MPEVENT_CONTROL, 7, v, 0, 0); break;
    case MIXPRM_BANK_MSB: SendEvent(port, c, MPEVENT_CONTROL, 0, v, 0, 0); break;
    case MIXPRM_BANK_LSB: SendEvent(port, c, MPEVENT_CONTROL, 32, v, 0, 0); break;
    case MIXPRM_PROGRAM: SendEvent(port, c, MPEVENT_PROGRAM, v, 0, 0, 0); break;
    case MIXPRM_MUTE:
    case MIXPRM_SOLO:
    case MIXPRM_ALL_MUTE:
    // Mute and solo are not sent as MIDI: they become flags of the song's tracks.
    case MIXPRM_ALL_SOLO: MuteSoloToTracks(n, v, c); break;
    default:
      if (n >= MIXPRM_KNOB1 && n <= MIXPRM_KNOB5) {
        MIXKNOBDEF def;
        {
          CDocLock lock(this);
          def = m_sets.Current().knobs[n - MIXPRM_KNOB1];
        }
        // A knob set to control change 91 and moved to 40 sends 91, 40; an NRPN knob 1, 8 sends 1,
        // 8, 40.
        if (def.kind == 0) SendEvent(port, c, MPEVENT_CONTROL, def.first, v, 0, 0);
        if (def.kind == 1) SendEvent(port, c, MPEVENT_NRPN, def.first, def.second, v, 0);
        if (def.kind == 2) SendEvent(port, c, MPEVENT_RPN, def.first, def.second, v, 0);
        break;
      }
      // Other numbers, among them the two resets and the note level, neither send anything nor
      // touch the state.
      return;
  }
  ApplyParameter(word);
}

void CPartBlendDoc::MuteSoloToTracks(int parameter, int on, int channel) {
  if (!m_pEventList) return;
  const bool all = parameter == MIXPRM_ALL_MUTE || parameter == MIXPRM_ALL_SOLO;
  const bool mute = parameter == MIXPRM_ALL_MUTE || parameter == MIXPRM_MUTE;
  const char16_t* name = parameter == MIXPRM_ALL_MUTE ? u"All Mute"
                         : parameter == MIXPRM_MUTE   ? u"Mute"
                         : parameter == MIXPRM_SOLO   ? u"Solo"
                                                      : u"All Solo";
  // The name is what the edit is announced under; if the host opens no edit, no track is changed.
  if (!BeginEdit(name)) return;
  const DWORD port = m_currentPortId, bit = mute ? kTrackMute : kTrackSolo, mask = mute ? kMaskMute : kMaskSolo;
  const BOOL ok = WalkMidiTracks([&](POSITION track, _MPTRACKINFO& t) {
    // The All commands reach tracks with a channel of their own and those marked 0xFFFFFFFF, whose
    // events carry the channel; a single strip reaches only tracks set to exactly its channel.
    if (t.port != port || !(all ? t.channel < 16 || t.channel == 0xFFFFFFFF : t.channel == static_cast<DWORD>(channel)))
      return TRUE;
    // Only the value 1 sets the flag; anything else clears it.
    t.flags = on == 1 ? t.flags | bit : t.flags & ~bit;
    MPOBJECTID ids{track, nullptr, nullptr};
    // The mask names the one flag to change. That matters because the walk has already taken the
    // name and the attached object out of this record. A failed call stops the walk and passes
    // FALSE to EndEdit.
    return static_cast<BOOL>(SUCCEEDED(m_pEventList->Set(&ids, MPLEVEL_TRACK, &t, mask)));
  });
  EndEdit(ok);
}

void CPartBlendDoc::TransmitParameters() {
  const auto pause = std::chrono::milliseconds(m_options.transmitIntvl);
  {
    CDocLock lock(this);
    // Playback keeps changing the strips while this runs, so pan, volume, bank and program are
    // taken as they stood at the start.
    m_state.TakeSnapshot();
  }
  const DWORD port = m_currentPortId;
  for (int c = 0; c < 16; ++c) {
    for (int k = 0; k < 5; ++k) {
      // A pause comes before every event, ten per channel and 160 in all, so at 10 ms the caller
      // is held for at least 1.6 seconds.
      std::this_thread::sleep_for(pause);
      SendKnob(c, k);
    }
    MIXSTRIP s;
    {
      CDocLock lock(this);
      s = m_state.GetSnapshotStrip(c);
    }
    // -1 marks the program, which has no controller number. It comes last because a device applies
    // a bank select only with the next program change.
    const int values[5][2] = {{10, s.pan}, {7, s.volume}, {0, s.bankMsb}, {32, s.bankLsb}, {-1, s.program}};
    for (const auto& [controller, value] : values) {
      std::this_thread::sleep_for(pause);
      if (controller < 0)
        SendEvent(port, c, MPEVENT_PROGRAM, value, 0, 0, 0);
      else
        SendEvent(port, c, MPEVENT_CONTROL, controller, value, 0, 0);
    }
  }
}

// ---------------------------------------------------------------- Insert Parameters

void CPartBlendDoc::BuildInsertTrackList(CParamNameList& list) {
  constexpr DWORD kListFilter = 18;
  list.Reset(0);
  auto add = [&list](int number) {
    CString text;
    text.Format("%d", number);
    list.Add(text, number);
  };
  int last = 0;
  WalkMidiTracks(
      [&](POSITION track, const _MPTRACKINFO& t) {
        last = static_cast<int>(t.index);
        POSITION block = nullptr, blockNext = nullptr;
        _MPBLOCKINFO b{};
        const BOOL any = GetFirstBlock(track, &block, &b, &blockNext, kListFilter) && block;
        // The record starts out zeroed, so this also holds when no block was found and there is
        // nothing to free.
        CoTaskMemFree(b.name);
        if (b.attach) b.attach->Release();
        // A track is offered when it has no block that passes the filter, or when it plays on the
        // current port with a channel of its own.
        if (!any || (t.port == m_currentPortId && t.channel < 16)) add(last);
        return TRUE;
      },
      kListFilter);
  // One past the last track stands for a new one. A song without tracks to walk offers just 1.
  add(last + 1);
}

POSITION CPartBlendDoc::FindInsertTrack(int channel, int trackNumber) {
  POSITION found = nullptr;
  const DWORD port = m_currentPortId;
  WalkMidiTracks([&](POSITION track, const _MPTRACKINFO& t) {
    // The first match at or behind the chosen track is taken; FALSE then ends the walk early.
    // Matching tracks before it are ignored, so a new one may be made instead.
    if (t.port == port && t.channel == static_cast<DWORD>(channel) && static_cast<int>(t.index) >= trackNumber) {
      found = track;
      return FALSE;
    }
    return TRUE;
  });
  return found;
}

int CPartBlendDoc::IntervalTicks(int n) {
  int64_t a = 0, b = 0;
  const DWORD format = static_cast<DWORD>(m_clientMode);
  // Asks for two neighbouring positions and takes their distance as the length of one step. If
  // they lie 4 apart, an interval of 10 becomes 40; without time information n is used as it is.
  if (!m_pTimeInfo || FAILED(m_pTimeInfo->PositionToTime(1, 1, 1, &a, format, 0)) ||
      FAILED(m_pTimeInfo->PositionToTime(1, 1, 0, &b, format, 0)))
    return n;
  return static_cast<int>(n * (a - b));
}

BOOL CPartBlendDoc::InsertParameters(int trackNumber, int time) {
  const CString undo = LoadText(kStrInsertParameters, "Insert Parameters");
  // FALSE is kept for a write that failed. An edit that cannot be opened returns TRUE and brings
  // up no message.
  if (!BeginEdit(undo.ToWide().c_str())) return TRUE;
  CDocAccess access(this);
  if (!access.IsOpen()) {
    EndEdit(TRUE);
    return TRUE;
  }
  MIXPARAMSET set;
  BOOL differences;
  int which;
  {
    // Options, set and strips are copied under one lock, so playback cannot change them between
    // two channels.
    CDocLock lock(this);
    differences = m_options.prmInsDiff == 1;
    // Counted as CDeviceDefaultsList does: 1 and 2 are the two definitions. With 0 there is no
    // device and the comparison is with pan 64 and 0 for the rest.
    which = m_options.prmInsDiffType;
    set = m_sets.Current();
    m_state.TakeSnapshot();
  }
  const int interval = IntervalTicks(static_cast<int>(m_options.prmInsEvntIntvl));
  int nextIndex = trackNumber;
  // Runs on across channels, so no two events share a tick while the interval is above 0. At
  // interval 10 the third event written lies 20 ticks behind the first; skipped values use up no
  // time.
  int64_t offset = 0;
  BOOL ok = TRUE;
  for (int c = 0; c < 16 && ok; ++c) {
    MIXSTRIP s;
    {
      CDocLock lock(this);
      s = m_state.GetSnapshotStrip(c);
    }
    POSITION track = nullptr, block = nullptr;
    // One event of channel c at the running offset; the channel's track and "Mix" block are
    // made for its first one.
    auto write = [&](DWORD kind, int d1, int d2, int d3) {
      // Made on demand, so a channel whose values are all skipped leaves neither a track nor a
      // block behind.
      if (!block) {
        track = FindInsertTrack(c, trackNumber);
        if (!track) {
          _MPTRACKINFO t{};
          t.type = 2;
          t.port = m_currentPortId;
          t.channel = static_cast<DWORD>(c);
          // New tracks take consecutive numbers from the chosen one on.
          t.index = static_cast<DWORD>(nextIndex);
          if (!InsertTrack(&track, &t)) return FALSE;
          ++nextIndex;
        }
        _MPBLOCKINFO b{};
        b.type = 2;
        b.start = time;
        b.end = time + m_ticksPerQuarter;
        b.format = MPTIME_TICKS;
        b.name = const_cast<WCHAR*>(u"Mix");
        if (!InsertBlock(track, &block, &b) || !block) return FALSE;
      }
      tagMPEVENT e{};
      e.kind = kind;
      e.channel = static_cast<DWORD>(c);
      e.time = time + offset;
      e.format = MPTIME_TICKS;
      e.bytes[0] = static_cast<BYTE>(d1);
      e.bytes[1] = static_cast<BYTE>(d2);
      e.bytes[2] = static_cast<BYTE>(d3);
      POSITION event = nullptr;
      if (!InsertEvent(track, block, &e, &event, TRUE)) return FALSE;
      // Advanced only after the event went in.
      offset += interval;
      return TRUE;
    };
    // Values are skipped only in the mode that inserts differences; otherwise everything is
    // written.
    auto same = [&](BYTE value, BYTE standard) { return differences && value == standard; };
    MIXDEFENTRY voice{};
    // Without a voice for this channel there is nothing to compare with, so bank and program are
    // always written.
    const BOOL hasVoice = m_devices.GetVoiceDefault(c, which, &voice);
    // skip is settled while the table is filled, and controller -1 marks the program. The rows are
    // written in order, so the bank numbers stand before the program they apply to.
    struct Value {
      BYTE value;
      bool skip;
      DWORD kind;
      int controller;
    } values[5] = {
        {s.pan, same(s.pan, m_devices.GetControllerDefault(10, which)), MPEVENT_CONTROL, 10},
        {s.volume, same(s.volume, m_devices.GetControllerDefault(7, which)), MPEVENT_CONTROL, 7},
        {s.bankMsb, hasVoice && same(s.bankMsb, voice.first), MPEVENT_CONTROL, 0},
        {s.bankLsb, hasVoice && same(s.bankLsb, voice.second), MPEVENT_CONTROL, 32},
        {s.program, hasVoice && same(s.program, voice.value), MPEVENT_PROGRAM, -1},
    };
    for (const Value& v : values) {
      if (!ok || v.skip) continue;
      // A program goes into the first byte; for a controller that byte is its number and the value
      // follows.
      ok = v.controller < 0 ? write(v.kind, v.value, 0, 0) : write(v.kind, v.controller, v.value, 0);
    }
    for (int k = 0; k < 5 && ok; ++k) {
      const MIXKNOBDEF& d = set.knobs[k];
      if (d.kind > 2) continue;
      // A knob the device has no value for is always written.
      BYTE standard = 0;
      if (differences && m_devices.FindKnobDefault(d, which, &standard) && s.knob[k] == standard) continue;
      if (d.kind == 0) ok = write(MPEVENT_CONTROL, d.first, s.knob[k], 0);
      if (d.kind == 1) ok = write(MPEVENT_NRPN, d.first, d.second, s.knob[k]);
      if (d.kind == 2) ok = write(MPEVENT_RPN, d.first, d.second, s.knob[k]);
    }
  }
  // The access opened inside the edit is closed before the edit itself ends.
  access.End();
  // TRUE is passed even after a failed write; the failure reaches the caller through ok.
  EndEdit(TRUE);
  return ok;
}

// ---------------------------------------------------------------- following the song

int CPartBlendDoc::RecogniseSysex(const tagMPEVENT& e, BYTE* value) {
  const BYTE* d = e.data;
  if (!d) return 0;
  // Returns 1 for the general master volume and 2 for the ZV one, both with a value, 3 for ZV
  // System On, 4 for GM System On and 0 for anything else. The length is compared first, so no
  // byte behind the data is read. Any device number from 0 to 127 in the second byte is accepted.
  if (e.length == 7 && d[0] == 0x7F && !(d[1] & 0x80) && d[2] == 0x04 && d[3] == 0x01) {
    *value = d[5];
    return 1;
  }
  // The low half of the second byte is left open, so all sixteen device numbers match.
  if (e.length == 8 && d[0] == 0x43 && (d[1] & 0xF0) == 0x10 && d[2] == 0x4C && d[3] == 0 && d[4] == 0) {
    if (d[5] == 0x04) {
      *value = d[6];
      return 2;
    }
    if (d[5] == 0x7E && d[6] == 0 && d[7] == 0xF7) return 3;
  }
  if (e.length == 5 && d[0] == 0x7E && !(d[1] & 0x80) && d[2] == 0x09 && d[3] == 0x01 && d[4] == 0xF7) return 4;
  return 0;
}

void CPartBlendDoc::GetParameters(BOOL allPorts) {
  int position = 0;
  // Without a song position there is no scan and no refresh; the values shown stay.
  if (!GetCurrentTime(&position)) return;
  ScanSong(position, allPorts);
  CDocLock lock(this);
  PostToView(0, kMsgRefresh, 0xFFFF);
  PostToView(1, kMsgRefresh, 0);
}

void CPartBlendDoc::ApplyScanned(const ScannedEvent* events, size_t count) {
  CDocLock lock(this);
  const MIXKNOBDEF* knobs = m_sets.Current().knobs;
  for (const ScannedEvent* e = events; e != events + count; ++e) {
    const int32_t h = e->h;
    MIXMASTER* master = m_state.Master(e->slot);
    if (!master) continue;
    // Tracks are scanned one after the other and not in time order, so an event counts only if it
    // is no older than the one that last set the value. Volume 90 at tick 960 on one track
    // survives volume 70 at 480 on a later one; at the same tick the later scanned 70 wins.
    auto take = [h](int32_t& time, BYTE& field, BYTE value) {
      if (h < time) return;
      time = h;
      field = value;
    };
    const BYTE* b = e->bytes;
    if (e->kind == MPEVENT_SYSEX) {
      // For a system exclusive message ScanSong has stored the result of RecogniseSysex here and
      // its value in the next byte.
      const int what = b[0];
      if ((what == 1 || what == 2) && h >= master->masterVolumeTime) {
        master->masterVolumeTime = h;
        master->masterVolume = b[1];
      }
      if ((what == 3 && m_options.rcvZvSysOn == 1) || (what == 4 && m_options.rcvGmSysOn == 1)) {
        // Results 3 and 4 become devices 0 and 1.
        m_state.ResetToDeviceDefaults(what - 3, e->slot);
        // With the reset's tick on the whole slot, older events met later in the scan cannot
        // overwrite the defaults.
        m_state.SetValueTimes(e->slot, h);
      }
      continue;
    }
    MIXSTRIP* s = m_state.Strip(e->slot, e->channel);
    if (!s) continue;
    if (e->kind == MPEVENT_CONTROL) {
      if (b[0] == 10) take(s->times[kTimePan], s->pan, b[1]);
      if (b[0] == 7) take(s->times[kTimeVolume], s->volume, b[1]);
      if (b[0] == 0) take(s->times[kTimeBankMsb], s->bankMsb, b[1]);
      if (b[0] == 32) take(s->times[kTimeBankLsb], s->bankLsb, b[1]);
    } else if (e->kind == MPEVENT_PROGRAM) {
      take(s->times[kTimeProgram], s->program, b[0]);
    } else if (e->kind == MPEVENT_VOICE) {
      take(s->times[kTimeBankMsb], s->bankMsb, b[0]);
      take(s->times[kTimeBankLsb], s->bankLsb, b[1]);
      take(s->times[kTimeProgram], s->program, b[2]);
    }
    // Checked apart from the fixed controls above, since a knob may be assigned to the same
    // controller as pan or volume, and then both have to follow.
    for (int k = 0; k < 5; ++k) {
      const MIXKNOBDEF& d = knobs[k];
      if (d.kind == 0 && e->kind == MPEVENT_CONTROL && b[0] == d.first) take(s->times[kTimeKnob1 + k], s->knob[k], b[1]);
      if (d.kind != 0 && e->kind == (d.kind == 1 ? MPEVENT_NRPN : MPEVENT_RPN) && b[0] == d.first && b[1] == d.second)
        take(s->times[kTimeKnob1 + k], s->knob[k], b[2]);
    }
  }
}

void CPartBlendDoc::ScanSong(int to, BOOL allPorts) {
  constexpr int from = 0;
  if (to == 0x7FFFFFFF) return;
  {
    CDocLock lock(this);
    // Only the times go back to 0, so a value without any event in the song keeps what it had.
    if (allPorts)
      for (int slot = 0; slot < kMixPortSlots; ++slot) m_state.SetValueTimes(slot, 0);
    else
      m_state.SetValueTimes(0);
  }
  const DWORD port = m_currentPortId;
  // The events are applied in batches: the lock is held once per batch, never across a call
  // into the song, so the playback thread's chunk waits at most one batch.
  constexpr size_t kBatch = 512;
  ScannedEvent batch[kBatch];
  size_t pending = 0;
  WalkMidiTracks([&](POSITION track, const _MPTRACKINFO& t) {
    // Such a track has no channel of its own, and each of its events brings one.
    const bool anyChannel = t.channel == 0xFFFFFFFF;
    if (!anyChannel && t.channel >= 16) return TRUE;
    if (!allPorts && t.port != port) return TRUE;
    const int slot = PortIndexOfId(t.port);
    POSITION block = nullptr, blockNext = nullptr;
    _MPBLOCKINFO b{};
    BOOL ok = GetFirstBlock(track, &block, &b, &blockNext, kScanBlocks);
    for (; ok && block; ok = blockNext ? GetNextBlock(track, &block, &b, &blockNext, kScanBlocks) : FALSE) {
      CoTaskMemFree(b.name);
      b.name = nullptr;
      if (b.attach) b.attach->Release();
      b.attach = nullptr;
      // As from is 0, a position past the start opens any block ending at 0 or later. Blocks that
      // begin behind the position are opened too, but their first event ends the loop below.
      const bool read = to <= from ? b.start <= to : b.end >= from;
      if (read) {
        POSITION event = nullptr, eventNext = nullptr;
        tagMPEVENT e{};
        BOOL more = GetFirstEventEx(track, block, &event, &e, &eventNext, kScanKinds);
        for (; more && event; more = eventNext ? GetNextEventEx(track, block, &event, &e, &eventNext, kScanKinds) : FALSE) {
          // Event times count from the start of their block.
          const int64_t h = b.start + e.time;
          // Stops at the first event past the position, relying on events coming in time order.
          // more stays TRUE, so this does not count as a read failure.
          if (h < from || h > to) break;
          const int channel = anyChannel ? static_cast<int>(e.channel) : static_cast<int>(t.channel);
          ScannedEvent& item = batch[pending];
          // Fits, because h lies between 0 and the int position at this point.
          item.h = static_cast<int32_t>(h);
          item.kind = e.kind;
          item.slot = slot;
          item.channel = channel;
          if (e.kind == MPEVENT_SYSEX) {
            BYTE value = 0;
            // Reduced to a result and a value on the spot, so the batch never points into event
            // data that the next read replaces.
            item.bytes[0] = static_cast<BYTE>(RecogniseSysex(e, &value));
            item.bytes[1] = value;
            item.bytes[2] = 0;
          } else {
            std::copy_n(e.bytes, 3, item.bytes);
          }
          if (++pending == kBatch) {
            // 1200 events are applied as 512, 512 and, after the walk, 176.
            ApplyScanned(batch, pending);
            pending = 0;
          }
          if (!eventNext) break;
        }
        ClearEventRecord(&e);
        // more is FALSE only when a read failed, because the normal ends leave by a break.
        if (!more) return FALSE;
      }
      if (!blockNext) break;
    }
    return ok;
  });
  // Takes the rest that did not fill a batch, also after a walk that stopped early; a count of 0
  // does nothing.
  ApplyScanned(batch, pending);
}

HRESULT CPartBlendDoc::FollowPlayedEvents(IMPEventListLocal* list) {
  // With automation reading off nothing is followed, and notes of muted strips are not taken out
  // either.
  if (m_options.automationRead == 0) return S_OK;
  if (!list) return E_FAIL;
  const DWORD port = m_currentPortId;
  const int portValue = static_cast<int>(port);
  const INTLIST ports{1, &portValue};
  if (FAILED(list->SetFilter(&ports, nullptr))) return E_FAIL;
  // One bit per channel touched, so the whole chunk ends in a single refresh message.
  WORD marked = 0;
  // One hold of the document lock serves the whole chunk: the window thread waits at most
  // that long, and the playback thread does not lock once per event.
  CDocLock lock(this);
  const MIXKNOBDEF* knobs = m_sets.Current().knobs;
  // The knobs each control change moves, by its number, found once for the chunk.
  BYTE knobsOf[128] = {};
  for (int k = 0; k < 5; ++k)
    if (knobs[k].kind == 0 && knobs[k].first < 128) knobsOf[knobs[k].first] |= static_cast<BYTE>(1u << k);
  const int slot = m_state.CurrentSlot();
  POSITION current = nullptr, next = nullptr;
  tagMPEVENT e{};
  HRESULT hr = list->GetFirst(&current, &e, &next, kPlayedKinds);
  while (SUCCEEDED(hr) && current) {
    const int c = static_cast<int>(e.channel & 0xFF);
    const BYTE* b = e.bytes;
    auto apply = [&](int number, int value) {
      m_state.ApplyParameter(MixWord(c, number, value));
      if (c < 16) marked |= static_cast<WORD>(1u << c);
    };
    if (e.port != port) {
      // Another port's event passes unread.
    } else if (e.kind == MPEVENT_VOICE) {
      apply(MIXPRM_BANK_MSB, b[0]);
      apply(MIXPRM_BANK_LSB, b[1]);
      apply(MIXPRM_PROGRAM, b[2]);
    } else if (e.kind == MPEVENT_NRPN || e.kind == MPEVENT_RPN) {
      for (int k = 0; k < 5; ++k)
        if ((knobs[k].kind == 1 || knobs[k].kind == 2) && knobs[k].first == b[0] &&
            knobs[k].second == b[1]) {
          apply(MIXPRM_KNOB1 + k, b[2]);
          break;
        }
    } else if (e.kind == MPEVENT_NOTE) {
      // The meter's level straight into the strip: notes are most of what is played.
      MIXSTRIP* strip = m_state.Strip(slot, c);
      // A level of 0 always passes, so the meter of a muted strip can still fall. Other notes pass
      // only on an audible strip.
      if (b[1] == 0 || (strip && strip->audible)) {
        if (strip) {
          strip->noteLevel = b[1];
          marked |= static_cast<WORD>(1u << c);
        }
      } else {
        // The note is taken out of the list being played. The position after it is already in
        // next, so the walk goes on undisturbed.
        list->Delete(current);
        if (c < 16) marked |= static_cast<WORD>(1u << c);
      }
    } else if (e.kind == MPEVENT_CONTROL) {
      switch (b[0]) {
        case 10: apply(MIXPRM_PAN, b[1]); break;
        case 7: apply(MIXPRM_VOLUME, b[1]); break;
        case 0: apply(MIXPRM_BANK_MSB, b[1]); break;
        case 32: apply(MIXPRM_BANK_LSB, b[1]); break;
        default: break;
      }
      // Each round takes the lowest bit and mask - 1 clears it: 5 moves knob 1, then knob 3. The
      // test below 128 is needed because the masked index would read number 200 as 72.
      for (unsigned mask = knobsOf[b[0] & 0x7F]; mask && b[0] < 128; mask &= mask - 1)
        apply(MIXPRM_KNOB1 + std::countr_zero(mask), b[1]);
    } else if (e.kind == MPEVENT_PROGRAM) {
      apply(MIXPRM_PROGRAM, b[0]);
    } else if (e.kind == MPEVENT_SYSEX) {
      BYTE value = 0;
      const int what = RecogniseSysex(e, &value);
      int number = -1;
      if (what == 1 || what == 2) number = MIXPRM_MASTER_VOLUME;
      // The System On messages reset the strips only while their option is 1; otherwise they pass
      // without effect here.
      if (what == 3 && m_options.rcvZvSysOn == 1) number = MIXPRM_ZV_SYSTEM_ON;
      if (what == 4 && m_options.rcvGmSysOn == 1) number = MIXPRM_GM_SYSTEM_ON;
      if (number >= 0) {
        m_state.ApplyParameter(MixWord(kMixPortChannel, number, value));
        // Master volume and resets concern the port as a whole, so all sixteen strips are
        // refreshed.
        marked = 0xFFFF;
      }
    }
    // Data and attached object of each record are released here and set to null before the next
    // read fills the same record.
    if (IsDataEventKind(e.kind)) CoTaskMemFree(e.data);
    e.data = nullptr;
    if (e.attach) e.attach->Release();
    e.attach = nullptr;
    // Ends after the last event with hr still a success, so the refresh below is reached.
    if (!next) break;
    hr = list->GetNext(&current, &e, &next, kPlayedKinds);
  }
  if (FAILED(hr)) return E_FAIL;
  if (marked) {
    // The strips' window gets the channel mask. The master window has no channels, so its mask is
    // 0.
    PostToView(0, kMsgRefresh, marked);
    PostToView(1, kMsgRefresh, 0);
  }
  return S_OK;
}
