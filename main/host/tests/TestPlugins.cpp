// The test plug-in module: one object class answering the plug-in interfaces that its class
// identifier's flavour gives it. Each interface is a part with its own Release, so the log
// shows the order in which the host takes an instance apart.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <array>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/Database.h"
#include "interfaces/MPClient.h"
#include "main/host/tests/TestPluginClasses.h"
#include "main/host/tests/TestPluginControl.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/Module.h"
#include "platform/com/Persist.h"
#include "platform/com/PropertyPage.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/GdiTypes.h"
#include "platform/afx/ui/ModuleState.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/Wnd.h"
#include "platform/com/storage/Storage.h"

using namespace zep::host::test;

namespace {

// Answers class requests with plug-in objects that a test steers, and reads back, through one
// control block shared by the whole module. DllGetClassObject looks the class up in a table built
// from kFlavours, whose entries carry Create, and Plugin::Query then hands out the optional parts
// that the flavour's bits allow. Connect takes references to the host's site and event list and
// may advise two sinks, and Disconnect has to run to give them back. Settings are read when a call
// needs them, so a test must set them before the step they are to affect.
TestPluginControl g_control;
// The window layer keeps the module states it makes for the whole process. A test program that
// gets the layer only through this module keeps it loaded when the module goes, so the state
// this module's application object makes keeps its owner.
[[maybe_unused]] const bool g_windowLayerKept =
    dlopen("libzep_afxui.so", RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
// The module's own application object, current while a page runs in the module's state.
CWinApp g_moduleApp("HostTestPlugins");

// The tone-generator models as the database lists them; positions are entry numbers from 1.
// The copies share the list's name and group texts.
class ToneGeneratorList final : public zep::com::Object<IDatabaseRecordEnum> {
 public:
  ToneGeneratorList() {
    for (const TestToneGenerator& t : kTestToneGenerators) {
      Entry e;
      for (size_t i = 0; t.name[i]; ++i) e.name.push_back(static_cast<unsigned char>(t.name[i]));
      e.name.push_back(0);
      e.group.push_back(1);
      // The group data is a byte 1 followed by the text with its terminator: "Maker A" takes 1 + 7
      // + 1 = 9 bytes, and an empty group still takes 2. The length set further down counts all of
      // them.
      e.group.insert(e.group.end(), t.group, t.group + std::strlen(t.group) + 1);
      std::memcpy(&e.record.device, t.id, sizeof t.id);
      m_entries.push_back(std::move(e));
    }
    // The count is read once, while the list is built, so a later change of extraToneGenerators
    // shows only in the next list.
    for (int n = 1; n <= g_control.extraToneGenerators; ++n) {
      Entry e;
      char name[32];
      std::snprintf(name, sizeof name, "Test Device %d", n);
      for (size_t i = 0; name[i]; ++i) e.name.push_back(static_cast<unsigned char>(name[i]));
      e.name.push_back(0);
      e.group.push_back(1);
      e.group.push_back(0);
      const DWORD id[4] = {0x7E570100u + static_cast<DWORD>(n), 0, 0, 0};
      std::memcpy(&e.record.device, id, sizeof id);
      m_entries.push_back(std::move(e));
    }
    // The records get their pointers after the last push_back, when m_entries has stopped growing,
    // so they refer to the buffers the entries finally own. Adding entries after this loop would
    // need the pointers set again.
    for (Entry& e : m_entries) {
      e.record.name = e.name.data();
      e.record.event.kind = DBENTRY_GROUPTEXT;
      e.record.event.length = static_cast<DWORD>(e.group.size());
      e.record.event.data = e.group.data();
    }
  }
  // The controller definitions of the model with this identity.
  explicit ToneGeneratorList(const GUID& device) {
    // Only the model at index 1, "Test Strings", has definitions. Another identity leaves the list
    // empty, and GetHeadPosition then answers S_OK with a null position.
    if (std::memcmp(&device, kTestToneGenerators[1].id, sizeof kTestToneGenerators[1].id) != 0) return;
    for (const TestController& c : kTestStringsControllers) {
      Entry e;
      for (size_t i = 0; c.name[i]; ++i) e.name.push_back(static_cast<unsigned char>(c.name[i]));
      e.name.push_back(0);
      e.record.device = device;
      e.record.event.kind = c.kind;
      // A controller's kind and number travel in the event itself: "Expression" becomes kind 0x100
      // with bytes[0] = 11. No group text is attached, unlike the entries of the model list.
      e.record.event.bytes[0] = c.number;
      m_entries.push_back(std::move(e));
    }
    for (Entry& e : m_entries) e.record.name = e.name.data();
  }
  STDMETHODIMP GetHeadPosition(POSITION* out) override {
    if (!out) return E_POINTER;
    *out = m_entries.empty() ? nullptr : At(0);
    return S_OK;
  }
  // Copies the record at the position and then moves the position on, so the caller goes on until
  // it becomes null. With three models it runs 1, 2, 3, null. The copied record still points at
  // this list's name and group buffers, so it must not be used after the list is released.
  STDMETHODIMP GetNext(POSITION* pos, DatabaseRequest* out) override {
    if (!pos || !out) return E_POINTER;
    const size_t n = Index(*pos);
    if (n >= m_entries.size()) return E_INVALIDARG;
    *out = m_entries[n].record;
    *pos = n + 1 < m_entries.size() ? At(n + 1) : nullptr;
    return S_OK;
  }
  // Walks backwards in the same way; the position becomes null after entry 1 has been handed out.
  STDMETHODIMP GetPrev(POSITION* pos, DatabaseRequest* out) override {
    if (!pos || !out) return E_POINTER;
    const size_t n = Index(*pos);
    if (n >= m_entries.size()) return E_INVALIDARG;
    *out = m_entries[n].record;
    *pos = n > 0 ? At(n - 1) : nullptr;
    return S_OK;
  }
  STDMETHODIMP GetAt(POSITION pos, DatabaseRequest* out) override {
    if (!out) return E_POINTER;
    const size_t n = Index(pos);
    if (n >= m_entries.size()) return E_INVALIDARG;
    *out = m_entries[n].record;
    return S_OK;
  }

 private:
  struct Entry {
    DatabaseRequest record{};
    std::vector<WCHAR> name;
    std::vector<BYTE> group;
  };
  // Positions start at 1 because a null position means the end; entry 0 could not be told from it
  // otherwise.
  static POSITION At(size_t n) { return reinterpret_cast<POSITION>(n + 1); }
  // A null position wraps round to the largest size_t, so the callers' single test against
  // m_entries.size() refuses it along with positions past the end.
  static size_t Index(POSITION pos) { return reinterpret_cast<size_t>(pos) - 1; }
  std::vector<Entry> m_entries;
};

// One COM object assembled from parts, one for each interface. The parts share its reference count
// and send QueryInterface, AddRef and Release back to it, so a reference to any part keeps the
// whole object alive.
class Plugin {
 public:
  // The count starts at 0, so the creator must take a reference before it calls Query. The
  // module's object count goes up here and down in the destructor, in step with g_control.live.
  explicit Plugin(const Flavour& f) : m_flavour(f) {
    ++g_control.live;
    std::snprintf(m_state, sizeof m_state, "%s", g_control.nextState);
    zep::com::Module::ObjectCreated();
  }
  ~Plugin() {
    --g_control.live;
    zep::com::Module::ObjectDestroyed();
  }

  // Picks the part for the interface and adds one reference to the shared count. IUnknown gives
  // the client part whichever part is asked, which keeps the object's COM identity the same. The
  // part's address goes out as the interface pointer, so the interface has to stay the first base
  // of Part. The two sink interfaces are answered for every flavour, while the others apart from
  // the client depend on its bits.
  HRESULT Query(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    void* p = nullptr;
    if (riid == IID_IUnknown || riid == IID_IMPClient) p = &m_client;
    else if (riid == IID_IMPClientMode && (m_flavour.parts & kPartMode)) p = &m_mode;
    else if ((riid == IID_IPersistStream || riid == IID_IPersist) && (m_flavour.parts & kPartPersist)) p = &m_persist;
    else if (riid == IID_IMPMixerClient && (m_flavour.parts & kPartMixer)) p = &m_mixerClient;
    else if (riid == IID_IMPMixerData && (m_flavour.parts & kPartMixer)) p = &m_mixerData;
    else if (riid == IID_IMPAudioClient && (m_flavour.parts & kPartAudio)) p = &m_audio;
    else if (riid == IID_ISpecifyPropertyPages && (m_flavour.parts & kPartPages)) p = &m_pages;
    else if (riid == zep::uuidof<IDatabaseManager>() && (m_flavour.parts & kPartDatabase)) p = &m_database;
    else if (riid == IID_IDatabaseData && (m_flavour.parts & kPartDatabase)) p = &m_data;
    else if (riid == IID_IMPNotifySink) p = &m_notify;
    else if (riid == IID_IMPPositionSink) p = &m_position;
    *ppv = p;
    if (!p) return E_NOINTERFACE;
    ++m_refs;
    return S_OK;
  }
  ULONG AddRef() { return ++m_refs; }
  // Logs before the count is tested, so the last release is in the log before the object goes. A
  // named part logs each of its releases, not just the final one, as in "release-client"; parts
  // with a null name stay silent. The count is returned from the local copy because the member is
  // gone after delete.
  ULONG Drop(const char* what) {
    const ULONG n = --m_refs;
    if (what) {
      char line[64];
      std::snprintf(line, sizeof line, "release-%s", what);
      g_control.Log(line);
    }
    if (n == 0) delete this;
    return n;
  }

  // ---- parts ----
  template <class I>
  struct Part : I {
    Plugin* o;
    const char* name;
    Part(Plugin* p, const char* n) : o(p), name(n) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return o->Query(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return o->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return o->Drop(name); }
  };

  struct ClientPart : Part<IMPClient> {
    using Part::Part;
    STDMETHODIMP Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD, DWORD* occasions) override {
      return o->Connect(host, site, mode, occasions);
    }
    STDMETHODIMP Disconnect() override { return o->Disconnect(); }
  };
  struct ModePart : Part<IMPClientMode> {
    using Part::Part;
    STDMETHODIMP ProcessEvents(IMPEventListLocal* list, EventRange*) override {
      // The transport and the MIDI input threads both pass events through the plug-ins.
      std::atomic_ref<int>(g_control.processCalls).fetch_add(1, std::memory_order_relaxed);
      POSITION cur = nullptr, next = nullptr;
      tagMPEVENT rec{};
      // The mask lets through every kind whose memory is freed below: the data kinds add up to
      // 0x1F0000, and with kAudio's 0x200000 that is 0x3F0000, the upper part of 0x3F0FFF. The
      // walk ends on a failed call or a null position, and either way the method answers S_OK.
      for (HRESULT hr = list->GetFirst(&cur, &rec, &next, 0x3F0FFF); SUCCEEDED(hr) && cur;
           hr = list->GetNext(&cur, &rec, &next, 0x3F0FFF)) {
        std::atomic_ref<int>(g_control.eventsSeen).fetch_add(1, std::memory_order_relaxed);
        // The moved record is written back before its block or path is freed, since Set is given
        // the whole record, pointers included.
        if (g_control.shiftTicks) {
          rec.time += g_control.shiftTicks;
          list->Set(cur, &rec);
        }
        // A record's data block or path is a copy in task memory for the plug-in to free.
        constexpr DWORD kDataKinds = 0x10000 | 0x20000 | 0x40000 | 0x80000 | 0x100000, kAudio = 0x200000;
        if (rec.kind & kDataKinds) CoTaskMemFree(rec.data);
        if (rec.kind == kAudio) CoTaskMemFree(rec.path);
        // The same record is passed to the next GetNext, so the freed pointers are cleared first
        // and cannot be freed a second time if that call leaves them alone.
        rec.data = nullptr;
        rec.path = nullptr;
      }
      return S_OK;
    }
    // Two different failures can be played: kFailGetModes fails the call itself, while
    // kFailNoModes succeeds but reports 0 supported modes.
    STDMETHODIMP GetModes(int* first, int* current, int* supported) override {
      if (g_control.failStep == kFailGetModes) return E_FAIL;
      *first = 2;
      *current = 2;
      *supported = g_control.failStep == kFailNoModes ? 0 : g_control.supportedModes;
      return S_OK;
    }
    // The mode is recorded even when the call is set to fail, so a test can see what was asked
    // for.
    STDMETHODIMP SetMode(int mode) override {
      g_control.lastMode = static_cast<DWORD>(mode);
      return g_control.failStep == kFailSetMode ? E_FAIL : S_OK;
    }
  };
  struct PersistPart : Part<IPersistStream> {
    using Part::Part;
    STDMETHODIMP GetClassID(CLSID* clsid) override {
      *clsid = *o->m_flavour.clsid;
      return S_OK;
    }
    // S_OK means changed here, so a host that asks first will find something to save every time.
    STDMETHODIMP IsDirty() override { return S_OK; }
    // Reads at most 63 bytes into a zeroed buffer, which leaves the terminator that Save does not
    // write. The text goes to the object and to lastLoaded; a failed read changes neither.
    STDMETHODIMP Load(IStream* s) override {
      char buf[64] = {};
      ULONG got = 0;
      if (FAILED(s->Read(buf, sizeof buf - 1, &got))) return E_FAIL;
      std::snprintf(o->m_state, sizeof o->m_state, "%s", buf);
      std::snprintf(g_control.lastLoaded, sizeof g_control.lastLoaded, "%s", buf);
      return S_OK;
    }
    // Writes the text without its terminator, so "fresh" takes 5 bytes, the same number GetSizeMax
    // gives. The test's saveResult is answered only after a successful write, so a failure set
    // there comes with the state already in the stream.
    STDMETHODIMP Save(IStream* s, BOOL) override {
      const HRESULT hr = s->Write(o->m_state, static_cast<ULONG>(std::strlen(o->m_state)), nullptr);
      return FAILED(hr) ? hr : g_control.saveResult;
    }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
      size->QuadPart = std::strlen(o->m_state);
      return S_OK;
    }
  };
  // The methods all refuse. The part exists so that a mixer class answers the interface and its
  // release shows in the log.
  struct MixerClientPart : Part<IMPMixerClient> {
    using Part::Part;
    STDMETHODIMP GetBusSummary(void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetChannelSummary(void*) override { return E_NOTIMPL; }
    STDMETHODIMP SetChannel(int, int, const void*) override { return E_NOTIMPL; }
    STDMETHODIMP GetChannel(int, void*) override { return E_NOTIMPL; }
    STDMETHODIMP SetChannelLock(int, DWORD, BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP Start() override { return E_NOTIMPL; }
    STDMETHODIMP SetHostInfo(const void*) override { return E_NOTIMPL; }
    STDMETHODIMP MixRecord(const AudioMixRecord*) override { return E_NOTIMPL; }
    STDMETHODIMP BeginStreaming() override { return E_NOTIMPL; }
    STDMETHODIMP ResetMixer() override { return E_NOTIMPL; }
  };
  struct MixerDataPart : Part<IMPMixerData> {
    using Part::Part;
    STDMETHODIMP GetMixerData(const GUID*, DWORD, DWORD, DWORD, void*) override { return E_NOTIMPL; }
    STDMETHODIMP SetMixerData(const GUID*, DWORD, DWORD, DWORD, const void*) override { return E_NOTIMPL; }
  };
  struct AudioPart : Part<IMPAudioClient> {
    using Part::Part;
    STDMETHODIMP ProcessInput(const AudioInputRecord*) override { return S_OK; }
  };
  struct PagesPart : Part<ISpecifyPropertyPages> {
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override {
      const ULONG n = g_control.pageCount > 0 ? static_cast<ULONG>(g_control.pageCount) : 0;
      pages->cElems = n;
      // Room for at least one GUID is asked for even with no pages, so a null pointer can only
      // mean that memory ran out. The caller frees the array with CoTaskMemFree.
      pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID) * (n ? n : 1)));
      if (!pages->pElems) return E_OUTOFMEMORY;
      for (ULONG i = 0; i < n; ++i) pages->pElems[i] = CLSID_TestPage;
      return S_OK;
    }
  };
  struct DatabasePart : Part<IDatabaseManager> {
    using Part::Part;
    STDMETHODIMP Connect(IUnknown* host) override {
      char line[64];
      std::snprintf(line, sizeof line, "connect-%s", o->m_flavour.name);
      g_control.Log(line);
      // The host is noted without a reference, for tests to compare; the module does not call
      // through it.
      g_control.databaseHost = host;
      return g_control.databaseConnect;
    }
    STDMETHODIMP Disconnect() override {
      g_control.Log("disconnect-database");
      return S_OK;
    }
    STDMETHODIMP GetName(DatabaseRequest* request) override {
      if (!request || !(request->flags & DBREQ_DRUMKEY)) return E_NOTIMPL;
      const TestDrumKey* key = nullptr;
      // The kit's program is in bytes[2] and the key number in request->key. Program 25 with key
      // 36 finds "Kit Kick"; key 37, or key 36 on another program, gets the "No Drum Key" text.
      if (request->event.bytes[2] == kTestDrumKit)
        for (const TestDrumKey& k : kTestDrumKeys)
          if (k.note == static_cast<int>(request->key)) key = &k;
      char text[40];
      std::snprintf(text, sizeof text, "No Drum Key : %d", static_cast<int>(request->key));
      const std::string name = key ? key->name : text;
      // The name is made in task memory for the not-found answer as well, so a caller has text to
      // show, and to free, in both cases.
      request->name = static_cast<WCHAR*>(CoTaskMemAlloc((name.size() + 1) * sizeof(WCHAR)));
      if (!request->name) return E_OUTOFMEMORY;
      for (size_t i = 0; i <= name.size(); ++i) request->name[i] = static_cast<WCHAR>(name.c_str()[i]);
      if (!key) return DB_S_NOTFOUND;
      // The address of g_control lies inside this module, which is how the icon is looked up in
      // the module's own resources and not in the host program's.
      if (request->flags & DBREQ_ICON) request->icon = ::LoadIcon(AfxModuleOfAddress(&g_control), MAKEINTRESOURCE(1));
      return S_OK;
    }
    STDMETHODIMP GetPageClass(DatabaseRequest* request, GUID* page, IUnknown** link) override {
      if (!request || !page || !link) return E_INVALIDARG;
      *link = nullptr;
      // The flags must be exactly DBREQ_VOICE; a request that combines it with other flags is
      // refused. The log entry comes before the refuseVoicePage test, so a refused request can be
      // seen too.
      if (request->flags != DBREQ_VOICE) return E_INVALIDARG;
      g_control.Log("db-page");
      if (g_control.refuseVoicePage) return E_FAIL;
      std::memcpy(g_control.currentDevice, &request->device, sizeof g_control.currentDevice);
      *page = CLSID_TestPage;
      // The link is the database object itself, with a reference added by Query that the caller
      // has to release.
      return o->Query(IID_IUnknown, reinterpret_cast<void**>(link));
    }
    STDMETHODIMP NotifyChange(DatabaseRequest* request) override {
      if (!request || request->event.kind == MPEVENT_EMPTY) return E_INVALIDARG;
      // An event of another kind is accepted without effect, so the voice chosen earlier stays.
      if (!(request->event.kind & MPEVENT_VOICE)) return S_OK;
      std::memcpy(g_control.chosenVoice, request->event.bytes, 3);
      g_control.voiceChosen = 1;
      char line[40];
      std::snprintf(line, sizeof line, "db-select-%d-%d-%d", request->event.bytes[0], request->event.bytes[1],
                    request->event.bytes[2]);
      g_control.Log(line);
      return S_OK;
    }
    STDMETHODIMP GetCurrentEvent(DatabaseRequest* request) override {
      if (!request) return E_INVALIDARG;
      // The event is cleared before the device is compared, so a caller asking about a device that
      // is not current gets E_FAIL and an empty event, with the name left as it was.
      request->event = tagMPEVENT{};
      if (std::memcmp(&request->device, g_control.currentDevice, sizeof g_control.currentDevice) != 0) return E_FAIL;
      char text[40] = "No Voice";
      const bool found = g_control.voiceChosen != 0;
      if (found) {
        request->event.kind = MPEVENT_VOICE;
        std::memcpy(request->event.bytes, g_control.chosenVoice, 3);
        std::snprintf(text, sizeof text, "Voice %d-%d-%d", g_control.chosenVoice[0], g_control.chosenVoice[1],
                      g_control.chosenVoice[2]);
      }
      // A name goes out whether or not a voice was chosen: "No Voice" with DB_S_NOTFOUND, or for
      // example "Voice 0-0-25" with S_OK. DataPart is declared further down, which works because
      // member bodies are compiled once the enclosing class is complete.
      request->name = DataPart::TaskText(text);
      if (!request->name) return E_OUTOFMEMORY;
      return found ? S_OK : DB_S_NOTFOUND;
    }
    STDMETHODIMP EnumControllers(DatabaseRequest* request, IDatabaseRecordEnum** out) override {
      if (!request || !out) return E_POINTER;
      *out = nullptr;
      if (!(request->flags & (DBREQ_TONEGENERATORS | DBREQ_CONTROLLER))) return E_NOTIMPL;
      // DBREQ_CONTROLLER decides when both flags are set: the list then holds the controllers of
      // the request's device, not the models.
      auto* list = (request->flags & DBREQ_CONTROLLER) ? new (std::nothrow) ToneGeneratorList(request->device)
                                                      : new (std::nothrow) ToneGeneratorList;
      if (!list) return E_OUTOFMEMORY;
      list->AddRef();
      *out = list;
      return S_OK;
    }
  };
  struct DataPart : Part<IDatabaseData> {
    using Part::Part;
    STDMETHODIMP GetData(const GUID* key, DWORD size, void* record) override {
      if (!key || !record) return E_POINTER;
      if (*key == DBDATA_DETAILLIST) {
        if (size != sizeof(DatabaseDetailList)) return E_INVALIDARG;
        auto* r = static_cast<DatabaseDetailList*>(record);
        r->count = 0;
        // There is room for every model, but count rises only for those with an extension, so with
        // the present table one of the three rows is filled.
        r->toneGenerators = static_cast<DWORD(*)[4]>(CoTaskMemAlloc(sizeof(DWORD[4]) * std::size(kTestToneGenerators)));
        if (!r->toneGenerators) return E_OUTOFMEMORY;
        for (const TestToneGenerator& t : kTestToneGenerators)
          if (t.extension) std::memcpy(r->toneGenerators[r->count++], t.id, sizeof t.id);
        return S_OK;
      }
      // For the other keys the record is input as well as output: its first four DWORDs must hold
      // the model's identity, which picks the set-up to answer from.
      const int n = DetailIndex(static_cast<const DWORD*>(record));
      if (n < 0) return E_FAIL;
      // The index is the model's place in kTestToneGenerators, not its place among the models with
      // an extension. A model that gets an extension must therefore stay within the four slots of
      // toneSetups.
      const TestPluginControl::ToneSetup& stored = g_control.toneSetups[n];
      if (*key == DBDATA_SETUPFILE && size == sizeof(DatabaseSetupFile)) {
        auto* r = static_cast<DatabaseSetupFile*>(record);
        r->path = TaskText(stored.path);
        r->extension = TaskText(kTestToneGenerators[n].extension);
        return r->path && r->extension ? S_OK : E_OUTOFMEMORY;
      }
      if (*key == DBDATA_MAXIMUM && size == sizeof(DatabaseMaximum)) {
        // A stored 0 means that no maximum was set, and it is reported as 1.
        static_cast<DatabaseMaximum*>(record)->maximum = static_cast<BYTE>(stored.maximum ? stored.maximum : 1);
        return S_OK;
      }
      return E_INVALIDARG;
    }
    STDMETHODIMP SetData(const GUID* key, DWORD size, const void* record) override {
      if (!key || !record) return E_POINTER;
      const int n = DetailIndex(static_cast<const DWORD*>(record));
      if (n < 0) return E_FAIL;
      // Counted once the model is known but before the key is examined, so a call with an unknown
      // key counts while one for an unknown model does not.
      ++g_control.toneSetDataCalls;
      TestPluginControl::ToneSetup& stored = g_control.toneSetups[n];
      if (*key == DBDATA_SETUPFILE && size == sizeof(DatabaseSetupFile)) {
        const WCHAR* path = static_cast<const DatabaseSetupFile*>(record)->path;
        size_t i = 0;
        // Each character is cut to one byte and the path to 511 characters plus the terminator. A
        // null path stores an empty one, which clears the set-up.
        for (; path && path[i] && i + 1 < sizeof stored.path; ++i) stored.path[i] = static_cast<char>(path[i]);
        stored.path[i] = 0;
        return S_OK;
      }
      if (*key == DBDATA_MAXIMUM && size == sizeof(DatabaseMaximum)) {
        stored.maximum = static_cast<const DatabaseMaximum*>(record)->maximum;
        return S_OK;
      }
      return E_INVALIDARG;
    }
    // The model with a detail set-up that has this identity; -1 for none.
    static int DetailIndex(const DWORD* id) {
      for (size_t n = 0; n < std::size(kTestToneGenerators); ++n)
        if (kTestToneGenerators[n].extension && std::memcmp(kTestToneGenerators[n].id, id, sizeof(DWORD[4])) == 0)
          return static_cast<int>(n);
      return -1;
    }
    static WCHAR* TaskText(const char* text) {
      const size_t n = std::strlen(text);
      auto* w = static_cast<WCHAR*>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
      if (w)
        for (size_t i = 0; i <= n; ++i) w[i] = static_cast<unsigned char>(text[i]);
      return w;
    }
  };
  struct NotifyPart : Part<IMPNotifySink> {
    using Part::Part;
    STDMETHODIMP OnNotify(const tagMPNOTIFY* rec) override { return o->OnNotify(rec); }
  };
  struct PositionPart : Part<IMPPositionSink> {
    using Part::Part;
    STDMETHODIMP OnPosition(int64_t position) override {
      ++g_control.positionCount;
      g_control.lastPosition = position;
      return S_OK;
    }
  };

  // Notes the offered occasions and logs before the set failure, and fails before taking any
  // reference, so a refused Connect leaves nothing to undo.
  HRESULT Connect(IUnknown* host, IMPClientSite* site, DWORD mode, DWORD* occasions) {
    g_control.offeredOccasions = *occasions;
    char line[64];
    std::snprintf(line, sizeof line, "connect-%s", m_flavour.name);
    g_control.Log(line);
    if (g_control.failStep == kFailConnect) return E_FAIL;
    (void)mode;
    m_site = site;
    m_site->AddRef();
    // The result is not examined: without the event list Connect still succeeds, and OnNotify and
    // Disconnect test m_events before using it.
    host->QueryInterface(IID_IMPEventList, reinterpret_cast<void**>(&m_events));
    if (m_flavour.parts & kPartSinks) {
      IConnectionPointContainer* cpc = nullptr;
      if (SUCCEEDED(host->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)))) {
        // The connection points are kept after the container is released, because the cookies are
        // only good at the point that issued them.
        if (SUCCEEDED(cpc->FindConnectionPoint(IID_IMPNotifySink, &m_notifyPoint)))
          m_notifyPoint->Advise(&m_notify, &m_notifyCookie);
        if (SUCCEEDED(cpc->FindConnectionPoint(IID_IMPPositionSink, &m_positionPoint)))
          m_positionPoint->Advise(&m_position, &m_positionCookie);
        cpc->Release();
      }
    }
    if (g_control.takeOccasions) *occasions = g_control.takeOccasions;
    return S_OK;
  }

  // Sinks are withdrawn first, so no notification is delivered through them once the event list
  // and site are released. The pointers are then cleared, so a second call logs again but releases
  // nothing twice.
  HRESULT Disconnect() {
    g_control.Log("disconnect");
    Unadvise();
    if (m_events) m_events->Release();
    m_events = nullptr;
    if (m_site) m_site->Release();
    m_site = nullptr;
    return S_OK;
  }

  // A point may be held with a cookie of 0, when Advise failed or OnNotify has already withdrawn
  // the sink. In that case the point is just released.
  void Unadvise() {
    if (m_notifyPoint) {
      if (m_notifyCookie) m_notifyPoint->Unadvise(m_notifyCookie);
      m_notifyPoint->Release();
    }
    if (m_positionPoint) {
      if (m_positionCookie) m_positionPoint->Unadvise(m_positionCookie);
      m_positionPoint->Release();
    }
    m_notifyPoint = m_positionPoint = nullptr;
    m_notifyCookie = m_positionCookie = 0;
  }

  HRESULT OnNotify(const tagMPNOTIFY* rec) {
    ++g_control.notifyCount;
    g_control.lastNotify = *rec;
    // The flag is cleared before Unadvise, so one sink alone withdraws even when several plug-ins
    // hear the notification. Clearing the cookie keeps the later Unadvise method from withdrawing
    // it again, while the point itself stays held until then.
    if (g_control.unadviseInNotify) {
      g_control.unadviseInNotify = 0;
      if (m_notifyPoint && m_notifyCookie) {
        m_notifyPoint->Unadvise(m_notifyCookie);
        m_notifyCookie = 0;
      }
    }
    if (g_control.readInNotify && m_events) {
      // Cleared before the bracket is opened, so a notification arriving during the read does not
      // start another one.
      g_control.readInNotify = 0;
      MPOBJECTID ids{};
      _MPTRACKINFO track{};
      POSITION next = nullptr;
      HRESULT hr = m_events->BeginEdit(0, nullptr);
      if (SUCCEEDED(hr)) {
        hr = m_events->GetFirst(&ids, 1, &track, &next, MPFILTER_ALLTYPES);
        // The bracket is closed even when GetFirst fails. The result kept is the read's own
        // failure if there was one, otherwise what EndEdit answered.
        const HRESULT end = m_events->EndEdit(TRUE);
        if (SUCCEEDED(hr)) hr = end;
      }
      g_control.readResult = hr;
    }
    return S_OK;
  }

  // Refers to an entry of kFlavours, which lives as long as the module, so the object needs no
  // copy.
  const Flavour& m_flavour;
  ULONG m_refs = 0;
  char m_state[64] = {};
  IMPClientSite* m_site = nullptr;
  IMPEventList* m_events = nullptr;
  IConnectionPoint* m_notifyPoint = nullptr;
  IConnectionPoint* m_positionPoint = nullptr;
  DWORD m_notifyCookie = 0, m_positionCookie = 0;
  ClientPart m_client{this, "client"};
  ModePart m_mode{this, "mode"};
  // The parts with a null name leave no release in the log. The sink parts are among them, so
  // withdrawing a sink does not add entries to the order a test checks.
  PersistPart m_persist{this, nullptr};
  MixerClientPart m_mixerClient{this, "mixerclient"};
  MixerDataPart m_mixerData{this, "mixerdata"};
  AudioPart m_audio{this, "audioclient"};
  PagesPart m_pages{this, nullptr};
  NotifyPart m_notify{this, nullptr};
  PositionPart m_position{this, nullptr};
  DatabasePart m_database{this, "database"};
  DataPart m_data{this, nullptr};
};

// The window plug-in's page: a child window of the frame's page host.
class Page final : public zep::com::Object<IPropertyPage> {
 public:
  // Pages are numbered in the order they are made, from 1 after a reset of the control block, and
  // keep the number for their title and log entries.
  Page() : m_number(++g_control.pagesMade) {}
  STDMETHODIMP SetPageSite(IPropertyPageSite* site) override {
    g_control.lastPageSite = site;
    // The site is kept without a reference, so the host must keep it alive, or set another or a
    // null one, for as long as the page may be sent keys.
    m_site = site;
    return S_OK;
  }
  STDMETHODIMP Activate(HWND parent, LPCRECT r, BOOL) override {
    if (!m_wnd.Create(nullptr, "Test page", WS_CHILD | WS_VISIBLE, *r, CWnd::FromHandle(parent), 1)) return E_FAIL;
    g_control.Log("page-activate");
    return S_OK;
  }
  STDMETHODIMP Deactivate() override {
    // A refusal comes before the window is touched, so the page stays up and usable and can be
    // asked again.
    if (g_control.refuseDeactivate) {
      g_control.Log("page-refuse");
      return E_FAIL;
    }
    m_wnd.DestroyWindow();
    g_control.Log("page-deactivate");
    return S_OK;
  }
  // Fills in the title and size and leaves the other fields as the caller set them. The title is
  // in task memory for the caller to free, and is null if that memory could not be had.
  STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override {
    char title[16];
    std::snprintf(title, sizeof title, "Page %d", m_number);
    const size_t n = std::strlen(title);
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc((n + 1) * sizeof(info->pszTitle[0])));
    if (info->pszTitle)
      for (size_t i = 0; i <= n; ++i) info->pszTitle[i] = static_cast<unsigned char>(title[i]);
    info->size = SIZE{g_control.pageWidth, g_control.pageHeight};
    return S_OK;
  }
  STDMETHODIMP SetObjects(ULONG, IUnknown**) override { return S_OK; }
  STDMETHODIMP Show(UINT cmd) override {
    char line[32];
    std::snprintf(line, sizeof line, "page%d-show%u", m_number, cmd);
    g_control.Log(line);
    m_wnd.ShowWindow(static_cast<int>(cmd));
    return S_OK;
  }
  STDMETHODIMP Move(LPCRECT r) override {
    m_wnd.MoveWindow(r);
    return S_OK;
  }
  STDMETHODIMP IsPageDirty() override { return S_FALSE; }
  STDMETHODIMP Apply() override { return S_OK; }
  STDMETHODIMP Help(LPCOLESTR folder) override {
    std::string line = "page-help:";
    for (; folder && *folder; ++folder) line += static_cast<char>(*folder);
    g_control.Log(line.c_str());
    return S_OK;
  }
  STDMETHODIMP TranslateAccelerator(MSG* msg) override {
    // S_FALSE tells the caller that the key was not taken. It is also the answer while no site is
    // set, even when forwarding is on.
    if (!g_control.pagesForwardKeys || !m_site) return S_FALSE;
    // Makes this module's state current for the call to the site and puts the former one back on
    // leaving the scope, so the host is entered with a plug-in's application object current.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_site->TranslateAccelerator(msg);
  }

 private:
  IPropertyPageSite* m_site = nullptr;
  int m_number;
  CWnd m_wnd;
};

// The flavour is a template argument because a class entry holds a plain function pointer with no
// room for data; each flavour gets a function of its own.
template <int N>
HRESULT Create(IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* p = new (std::nothrow) Plugin(kFlavours[N]);
  if (!p) return E_OUTOFMEMORY;
  // This reference covers the Query call. If the interface is refused, the Drop below takes the
  // count from 1 to 0 and deletes the object; otherwise it goes from 2 to 1 and the caller's
  // reference remains. The null name keeps this out of the log.
  p->AddRef();
  const HRESULT hr = p->Query(riid, ppv);
  p->Drop(nullptr);
  return hr;
}

// Pairs each flavour's class identifier with the Create made for the same index. The count comes
// from kFlavours, so a new row there is served without a change here.
template <size_t... I>
constexpr auto MakeTable(std::index_sequence<I...>) {
  return std::array<zep::com::ClassEntry, sizeof...(I)>{{{kFlavours[I].clsid, Create<I>}...}};
}

const auto kTable = MakeTable(std::make_index_sequence<kFlavourCount>());

}  // namespace

ZEP_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  static const zep::com::ClassEntry page{&CLSID_TestPage, zep::com::CreateObject<Page>};
  // Runs a single pass, as e becomes null after it. The loop is there so that continue can leave
  // the block when the class is not the page, and the search goes on in the flavour table.
  for (const auto* e = &page; e; e = nullptr) {
    if (*e->clsid != clsid) continue;
    auto* factory = new (std::nothrow) zep::com::ClassFactory(*e);
    if (!factory) return E_OUTOFMEMORY;
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  }
  for (const auto& entry : kTable) {
    if (*entry.clsid != clsid) continue;
    auto* factory = new (std::nothrow) zep::com::ClassFactory(entry);
    if (!factory) return E_OUTOFMEMORY;
    // The factory is held across QueryInterface, so the Release after it destroys the factory when
    // the interface was refused and otherwise leaves the caller's reference.
    factory->AddRef();
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

ZEP_EXPORT HRESULT DllCanUnloadNow() { return zep::com::Module::CanUnloadNow(); }

// Tests find this function by the text in kControlSymbol, so the two names must change together.
// The block belongs to the module, and the pointer is good only while the module stays loaded.
ZEP_EXPORT TestPluginControl* ZepTestPluginControl() { return &g_control; }
