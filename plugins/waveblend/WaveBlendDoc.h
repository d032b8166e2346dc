// The audio mixer's plug-in document: the song's mixer as the host sees it. It owns the mixer
// model over the mixing engine, answers the host's mixer interfaces (channel facts, channel
// requests, streaming, channel delays) and is the model's host.
#pragma once

#include <atomic>
#include <map>
#include <tuple>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "plugins/waveblend/vst/DocTables.h"
#include "interfaces/MPClient.h"
#include "platform/com/PropertyPage.h"
#include "plugins/waveblend/model/Automation.h"
#include "plugins/waveblend/model/K4DRemote.h"
#include "plugins/waveblend/model/MidiRemote.h"
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/effects/VstTime.h"
#include "plugins/waveblend/model/PlugLookup.h"
#include "plugins/waveblend/model/StripStream.h"
#include "plugins/waveblend/views/PortList.h"
#include "plugins/waveblend/views/RemoteControlDlg.h"
#include "plugins/waveblend/vst/VstClient.h"

// The document's and the main page's classes.
DEFINE_GUID(CLSID_WaveBlendDoc, 0x3583F982, 0xEBB0, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);
DEFINE_GUID(CLSID_WaveBlendPage, 0xA3F93C81, 0xEB9D, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);

class CWaveBlendDoc;
namespace zep::mixer {
class CDocWnd;
}
namespace zep::mixview {
struct CMixerSetup;
}

// What the main page asks of the object the host hands it: the document behind it.
DEFINE_GUID(IID_IMixerPageLink, 0x54C7D2E1, 0xEBA5, 0x11D4, 0xA5, 0x69, 0x00, 0xB0, 0xD0, 0x2D, 0xD1, 0xE5);
struct IMixerPageLink : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetDocument(CWaveBlendDoc** document) = 0;
};

class CWaveBlendDoc : public CPersistDoc,
                      public zep::mixer::MixerHost,
                      public zep::mixvst::VstClientSite,
                      private zep::mixfx::VstSongTime,
                      private zep::mixer::AutomationSong,
                      private zep::mixer::RemoteSite,
                      private zep::mixer::K4DSite,
                      public zep::mixview::RemoteControlHost {
 public:
  CWaveBlendDoc();
  ~CWaveBlendDoc() override;

  void GetClassID(CLSID* clsid) override { *clsid = CLSID_WaveBlendDoc; }
  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override;
  void OnDisconnect() override;
  // The mixer beside the document parameters in the song's state.
  HRESULT SaveElements(IStorage* root) override;
  void LoadElements(IStorage* root) override;
  HRESULT Start();
  zep::mixer::CMixer* Mixer() const { return m_mixer.get(); }

  // The model's host.
  int ChannelCount() const override { return m_channelCount; }
  void SetChannelCount(int count) override { m_channelCount = count; }
  int AskPairOperation(int request) override;
  // The song's audio ports: outputs (TRUE) and inputs (FALSE), each port numbered from 0 and
  // usable or not as the host tells.
  void RefreshPortTable(BOOL outputs);
  void ResizePortTable(BOOL outputs, int length);
  // Strips let go of ports that are not usable; the MASTER and the inputs move to the lowest
  // usable one.
  void ReleaseMissingPorts();
  int FirstAvailablePort(BOOL outputs) const;
  int DefaultInputPort() const override { return FirstAvailablePort(FALSE); }
  int DefaultOutputPort() const override;
  bool GetPortName(bool input, int port, std::string* name, int* number) const override;
  int FindPortIndex(bool input, const std::string& name, int number) const override;
  // The port choices of the views and menus: every single port and pair of the song's device;
  // the outputs mark the MASTER's.
  void BuildOutputPortList(zep::mixview::CPortList* list) const;
  void BuildInputPortList(zep::mixview::CPortList* list) const;
  // The host reads the mixer's channels again: every one (-1), or one and its pair partner.
  void RefreshHostChannel(int channel) override;
  void RefreshHostMixer();
  void OnHostNotify(const tagMPNOTIFY* record) override;
  // The song position while it plays: the automation follows it.
  void PostToViews(int64_t position) override;
  void ShowMessage(UINT stringId) override;
  std::string LoadText(UINT stringId) const override;

  // Automation: every strip's MIDI port in the song and what the song plays to it.
  zep::mixer::CStripAutomation* RegisterStripPort(zep::mixer::CMixerStrip* strip, GUID* owner, int* port) override;
  void UnregisterStripPort(zep::mixer::CStripAutomation* automation, int port) override;
  zep::mixer::CMixAutomation* Automation() const { return m_automation.get(); }
  // Get Parameters: the strips take the values the song's automation gives at its position.
  void ReadAutomation();
  // Insert Parameters: every strip's values written into the song from the position on (refused
  // with its message while the song plays).
  void InsertParameters(int64_t position);
  // The control changes the song played to the strips' ports, taken from the audio thread's
  // queue and applied on the document's thread.
  void ApplyPortEvents();
  // The MIDI controllers' assignments, made again from the library for the strips there are.
  zep::mixer::CMidiRemote* Remote() const { return m_remote.get(); }
  void RebuildRemote();
  // The Remote Control dialog's side: while a window is set, the MIDI input's last control
  // change goes to it instead of the assignments.
  zep::mixer::CMixer* RemoteMixer() const override { return m_mixer.get(); }
  zep::mixer::RemoteSite* RemoteSiteOf() override { return this; }
  void SetRemoteLearnWindow(HWND window) override { m_remoteLearnWindow.store(window); }
  void ReloadRemote() override { RebuildRemote(); }
  // The document's automation switches (one excludes the other): every strip reads (mode 1) or
  // writes (mode 2) its automation, or neither (0).
  void SetAutomationRead(bool on);
  void SetAutomationWrite(bool on);
  bool AutomationRead() const { return m_autoRead; }
  bool AutomationWrite() const { return m_autoWrite; }

  bool PeakHold() const override { return m_peakHold; }
  // Bit 0 of the host's transport.
  bool IsPlaying() const override;
  // The scanner's lists: the host's scanner, else one of the document's own.
  void CreateScanner();
  // The host's scanner (no reference added); false when it has none.
  bool GetHostScanner(IPlugScan** out);
  const zep::mixer::CPlugLookup& Plugs() const { return m_plugs; }
  zep::mixer::CPlugLookup& Plugs() { return m_plugs; }
  std::string GetPlugName(const zep::mixer::InsertEffectSpec& spec) const override { return m_plugs.GetPlugName(spec); }
  bool GetPlugClsid(const zep::mixer::InsertEffectSpec& spec, GUID* clsid) const override;
  bool FindPlug(int kind, const GUID& clsid, zep::mixer::InsertEffectSpec* spec) const override;
  HRESULT ResolveInsert(const zep::mixer::InsertEffectSpec& spec, MixInsertRequest* request) override;
  void SetPeakHold(bool on);
  // The engine's state as the host tells it (Start counts as attached): while attached, meters
  // are read every 100 ms and the instruments' editors show; the engine meters every kind while
  // attached with the "LevelMeter" setting on, and none otherwise.
  void OnEngineAttached();
  void OnEngineDetached();
  void ApplyMeteringOptions();
  // Whether the document window's meter timer runs.
  bool MetersRead() const;
  // A mix-down: on = 1 asks the host to start one (it decides, and reports a running one), any
  // other value is ignored there. Running only between the host's start and end reports.
  HRESULT RequestMixDown(int on);
  bool MixDownRunning() const { return m_mixDownRunning; }
  // A file of the mixer's data folder; where the folder cannot be found or made, of the module's.
  static CString DataFilePath(LPCSTR name);
  // A file beside this module.
  static CString ModuleFilePath(LPCSTR name);
  // Copies the libraries shipped beside the module into the data folder where they are missing;
  // a library already there is never replaced.
  static void SeedLibraries();
  // The Setting dialog's answer: the settings are kept; another channel count remakes the
  // channels (not while the song plays), which the song, the remote assignments, the surface
  // and the page then follow. The inserts' editors and the meters take the settings either way.
  void ChangeChannelCount(int channels, const zep::mixview::CMixerSetup& setup);
  // Whether the send section shows, kept with the song.
  BOOL SendShown() const { return m_docParams.sendShown ? TRUE : FALSE; }
  void SetSendShown(BOOL shown) { m_docParams.sendShown = shown ? 1 : 0; }
  // What the send section shows (0 EFF sends, 1 AUX sends, 2 routing), kept while the song is
  // open but not with it; a change refreshes the CH, EFF, MASTER and SYNTH strips.
  int SendMode() const { return m_sendMode; }
  void SetDisplayMode(int mode);
  // A strip's change reaches the main page as a refresh message.
  void OnStripChange(const zep::mixer::MixerUnitAddress& address, uint32_t code, int index, int value,
                     int extra) override;

  // The editor of an insert's effect (the mixer's own form for a VST effect without one, or
  // for any VST plug-in when generic is asked), or with slot -1 of a SYNTH address the
  // instrument's. An editor already open comes to the front as it is.
  bool CanEditInsert(const zep::mixer::MixerUnitAddress& a, int slot) const;
  // The slot's effect chosen (null: removed) through the mixer; the song is then modified.
  void SetInsertBySpec(const zep::mixer::MixerUnitAddress& a, int slot, const zep::mixer::InsertEffectSpec* spec);
  // Opened once the current message (the click that asked) is done.
  void OpenInsertEditor(const zep::mixer::MixerUnitAddress& a, int slot, bool generic = false);
  void OpenInsertEditorNow(const zep::mixer::MixerUnitAddress& a, int slot, bool generic = false);
  // Every editor window destroyed (the document goes).
  void CloseEditors();
  // The insert effects' editors shown or hidden with the main page, and asked to close with it;
  // the instruments' editors shown or hidden with the engine.
  void ShowEffectEditors(int show) { m_editorWindows.ShowPageWindows(show); }
  void CloseEffectEditors() { m_editorWindows.ClosePageWindows(); }
  void ShowSynthEditors(int show) { m_editorWindows.ShowDocumentWindows(show); }
  // The control surface shows everything again; its layer (0-3, 5 when none).
  void SurfaceOnEngine();
  int GetSurfaceState() const;

  // The VST clients' side: the song's time, names, messages and the MIDI link through the host.
  zep::mixfx::CVstTimeInfoMap& VstTime() override { return m_vstTime; }
  const zep::vst::VstTimeInfo* GetVstTime(const void* client, int32_t filter) override;
  // The host's audio format: input latency, output latency and buffer length in samples (all 0
  // when it does not tell them), and the two latencies alone.
  void GetAudioFormat(int out[3]);
  int GetInputLatency() override;
  int GetOutputLatency() override;
  std::string PlugName(const zep::mixer::InsertEffectSpec& spec) const override { return GetPlugName(spec); }
  void ShowError(UINT stringId, const std::string& name) override;
  bool RegisterMidi(zep::mixvst::CVstClient* client, const std::string& name, GUID* owner, int* port,
                    std::string* hostName) override;
  void UnregisterMidi(zep::mixvst::CVstClient* client, int port) override;
  void SendPluginMidi(BYTE status, BYTE data1, BYTE data2) override;
  bool ForwardKey(const MSG& msg) override;
  // The host's song values and requests: the MIDI port that takes the plug-ins' MIDI output (0:
  // none), the remote-control setup record (kind and words; the host's block is freed), the
  // control surface's state word, the keyboard message record for the host's main window, the
  // soft-synth rack window opened and a rack slot's change told to the song's plug-ins (1
  // changed, 2 added, 4 removed).
  int GetVstMidiOutPort();
  bool GetRemoteSettings(DWORD* kind, std::vector<uint32_t>* block) override;
  bool GetRemoteState(DWORD* state) override;
  BOOL SendWindowRequest(const MPKEYMESSAGEREC& record);
  BOOL OpenSynthRackWindow();
  void NotifyRackSlot(int id, int code);
  // The host's MIDI ports (list 0 its inputs, 1 the song's outputs) and the software ports
  // registered with it; E_NOTIMPL without the host's client services.
  HRESULT GetPortList(BOOL list, MPPORTLIST* ports);
  HRESULT RegisterPort(int* port, GUID* owner, WCHAR** name);
  HRESULT RemovePort(int port);
  // The processing delay in samples of a host port (a plug-in's MIDI port) and of a CH channel
  // (its inserts' sum), told to the host; a negative delay is told as 0.
  void SetHostPortDelay(int port, int delay) override;
  void SetHostChannelDelay(int channel, int delay) override;
  // A notice for the open editor of an effect (a DMO effect's frame, a VST effect's).
  void PostEffectNotice(const zep::mixer::CInsertEffect& effect, UINT notice) override;
  void CloseEffectEditor(const zep::mixer::CInsertEffect& effect) override;
  std::unique_ptr<zep::mixer::InsertClient> CreateInsertClient(uint32_t storedId) override;
  std::unique_ptr<zep::mixer::SynthClient> CreateSynthClient(uint32_t storedId) override;
  // The song's other plug-ins hear of it; the main page builds its SYNTH strips again.
  void OnRackChange(int id, int code) override;
  // A soft synthesizer the host asked for: added now, or once the mixer starts.
  void AddSynthRequest(int plugin);
  bool FindStoredPlug(const zep::mixer::InsertEffectInfo& info, zep::mixer::InsertEffectSpec* spec) const override;
  // The client whose editor a slot opens: an insert's VST effect, or with slot -1 the instrument
  // of the rack entry at a SYNTH address's unit.
  zep::mixvst::CVstClient* EditorClientAt(const zep::mixer::MixerUnitAddress& a, int slot) const;
  // The VST client of an insert (null: none, or not a VST effect).
  zep::mixvst::CVstEffectClient* InsertClientAt(const zep::mixer::MixerUnitAddress& a, int slot) const;
  // One pass of the idle calls the plug-ins asked for, and their editors' idle.
  void VstIdlePass();

  // The main page's window, which the refresh messages go to (null: none shown).
  void SetMainPage(HWND page);
  // A full refresh of every strip is posted once however often it is asked for; the page takes
  // it back when it runs it. A volume refresh is posted once per strip until the page takes it.
  void PostRefresh(int kinds, int index);
  void PostVolumeRefresh(int kinds, int index);
  // Refreshes asked for while updates are suspended are not posted; the resume that ends the
  // last suspension posts one refresh of everything.
  void SuspendUpdates() override;
  void ResumeUpdates() override;
  bool TakeFullRefresh();
  void TakeVolumeRefresh(int kinds, int index);
  void TakeSynthVolumeRefresh(int position, int index);
  // The unit the main page shows as the selection, kept here so that it outlives the page (the
  // first channel at the start).
  void SetSelectedUnit(const zep::mixer::MixerUnitAddress& a) { m_selectedUnit = a; }
  zep::mixer::MixerUnitAddress GetSelectedUnit() const { return m_selectedUnit; }

  // The host's channel requests. One made on another thread than the document's is queued and
  // done on the document's thread, through its hidden window; every request is done in the order
  // the host made them.
  HRESULT SetChannelState(int channel, int code, const int* values);
  HRESULT RequestChannelState(int channel, int code, const int* values);
  void RequestSynth(int plugin);
  // The song's rack requests (the operations of its mixer data), done in order like the others.
  enum RackOperation { kRackState, kRackProgram, kRackProgramName, kRackAdd, kRackRemove, kRackReplace };
  void RequestRackOperation(int op, int id, int b, const DWORD* record, std::string text = {});
  // The queued requests, in order (the hidden window's message runs it).
  void RunHostRequests();

 protected:
  void* FindInterface(REFIID iid) override;

 private:
  class MixerClientPart final : public Part<IMPMixerClient> {
   public:
    using Part::Part;
    STDMETHODIMP GetBusSummary(void* out12) override;
    STDMETHODIMP GetChannelSummary(void* out16) override;
    STDMETHODIMP SetChannel(int index, int mode, const void* record8) override;
    STDMETHODIMP GetChannel(int index, void* out16) override;
    STDMETHODIMP SetChannelLock(int channel, DWORD bits, BOOL on) override;
    STDMETHODIMP Start() override;
    STDMETHODIMP SetHostInfo(const void* record44) override;
    STDMETHODIMP MixRecord(const AudioMixRecord* record) override;
    STDMETHODIMP BeginStreaming() override;
    STDMETHODIMP ResetMixer() override;

   private:
    CWaveBlendDoc* Doc() const { return static_cast<CWaveBlendDoc*>(m_doc); }
  };
  class MixerDataPart final : public Part<IMPMixerData> {
   public:
    using Part::Part;
    STDMETHODIMP GetMixerData(const GUID* key, DWORD a, DWORD b, DWORD format, void* out) override;
    STDMETHODIMP SetMixerData(const GUID* key, DWORD a, DWORD b, DWORD format, const void* in) override;

   private:
    CWaveBlendDoc* Doc() const { return static_cast<CWaveBlendDoc*>(m_doc); }
  };
  class PageLinkPart final : public Part<IMixerPageLink> {
   public:
    using Part::Part;
    STDMETHODIMP GetDocument(CWaveBlendDoc** document) override;
  };
  class PagesPart final : public Part<ISpecifyPropertyPages> {
   public:
    using Part::Part;
    STDMETHODIMP GetPages(CAUUID* pages) override;
  };
  // The song's MIDI for the plug-ins registered as its destinations.
  class ClientModePart final : public Part<IMPClientMode> {
   public:
    using Part::Part;
    STDMETHODIMP ProcessEvents(IMPEventListLocal* events, EventRange* range) override;
    STDMETHODIMP GetModes(int* first, int* current, int* supported) override;
    STDMETHODIMP SetMode(int mode) override;

   private:
    HRESULT ProcessInputEvents(IMPEventListLocal* events, EventRange* range);
    CWaveBlendDoc* Doc() const { return static_cast<CWaveBlendDoc*>(m_doc); }
  };

  zep::mixer::CMixerStrip* ChannelStrip(int channel) const;
  // The song's time through the host.
  bool RealTimeToTicks(int64_t realTime, int64_t* ticks) override;
  int TicksPerQuarter() override;
  bool TempoAt(int64_t ticks, int* tempo) override;
  bool MeasureStart(int64_t ticks, int64_t* start) override;
  bool Loop(int64_t* start, int64_t* end) override;
  bool MeterAt(int64_t ticks, int* numerator, int* exponent) override;
  bool Transport(DWORD* bits) override;
  // What the MIDI remote asks of the document.
  bool RemoteMode(int* mode) override;
  std::vector<std::pair<int, std::string>> BuildMidiPortList() override;
  std::string RemoteLibraryPath() override;
  // The song as the automation reads and writes it.
  bool SongPosition(int64_t* ticks) override;
  bool SongTransport(DWORD* bits) override { return Transport(bits); }
  bool SongLoop(int64_t* start, int64_t* end) override;
  bool OpenRead() override { return BeginAccess() != FALSE; }
  void CloseRead() override { EndAccess(); }
  bool OpenEdit(const std::string& name) override;
  void CloseEdit(bool commit) override { EndEdit(commit ? TRUE : FALSE); }
  bool OwnEditOpen() override { return IsEditOpen() != FALSE; }
  bool SetUndoGroup(bool open, const std::string& name) override;
  bool TicksToReal(int64_t ticks, int64_t* real) override {
    return ConvertTime(ticks, MPTIME_TICKS, 0, real, MPTIME_REALTIME, 0) != FALSE;
  }
  bool RealToTicks(int64_t real, int64_t* ticks) override { return RealTimeToTicks(real, ticks); }
  int64_t DisplayTick() override;
  int GetFreeTrackNumber() override;
  bool GetTrackInfo(POSITION track, MPTRACKTAIL* info) override;
  bool SetTrackInfo(POSITION track, const MPTRACKTAIL& info) override;
  bool FirstTrack(POSITION* track, _MPTRACKINFO* rec, DWORD filter) override;
  bool NextTrack(POSITION* track, _MPTRACKINFO* rec, DWORD filter) override;
  bool FirstBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, DWORD filter) override;
  bool NextBlock(POSITION track, POSITION* block, _MPBLOCKINFO* rec, DWORD filter) override;
  bool ReadBlock(POSITION track, POSITION block, _MPBLOCKINFO* rec) override;
  bool FirstEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec) override;
  bool NextEvent(POSITION track, POSITION block, POSITION* event, tagMPEVENT* rec) override;
  bool InsertEvent(POSITION track, POSITION block, const tagMPEVENT& rec, POSITION* event) override;
  bool DeleteEvent(POSITION track, POSITION block, POSITION event) override {
    return CPlugSysDoc::DeleteEvent(track, block, event) != FALSE;
  }
  bool InsertBlock(POSITION track, POSITION* block, const _MPBLOCKINFO& rec) override;
  bool InsertAutomationTrack(int port, const std::string& name, POSITION* track) override;
  bool SetTrackPort(POSITION track, int port) override;
  bool DeleteTrack(POSITION track) override { return CPlugSysDoc::DeleteTrack(track) != FALSE; }

  std::unique_ptr<zep::mixer::CMixAutomation> m_automation;
  // A new song's mixer reads its automation; the switches are not kept with the song.
  bool m_autoRead = true, m_autoWrite = false;
  std::unique_ptr<zep::mixer::CMidiRemote> m_remote;
  // The K4D surface, attached while the mixer is connected.
  std::unique_ptr<zep::mixer::CK4DRemote> m_k4d;
  // K4DSite
  bool Send(int port, const tagMPEVENT& event) override;
  bool IsMidiPort(bool input, int port) override;
  void EnterLock() override { Lock(); }
  void LeaveLock() override { Unlock(); }
  void PostShowUnit(bool activate, const zep::mixer::MixerUnitAddress& address) override;
  std::string MinusInfinity() override;
  std::atomic<HWND> m_remoteLearnWindow{nullptr};
  std::unique_ptr<zep::mixer::CMixer> m_mixer;
  // Control changes of the strips' ports, queued by the host's audio thread (the one producer)
  // and taken on the document's thread: the audio thread neither locks nor allocates for them.
  struct PortEvent {
    DWORD port, channel;
    BYTE controller, value;
  };
  static constexpr size_t kPortEventCapacity = 1024;
  PortEvent m_portEvents[kPortEventCapacity] = {};
  std::atomic<size_t> m_portEventHead{0}, m_portEventTail{0};
  void QueuePortEvents(IMPEventListLocal* events);
  int m_channelCount = zep::mixer::kDefaultChannelCount;
  // The host's mixer services and client services (null: the host has none).
  IMPMixerHost* m_mixerHost = nullptr;
  IMPClientServices* m_clientServices = nullptr;
  // One direction of the song's audio ports: the device's name, the host's list flags and count,
  // and whether each port number is usable (as many as the song's format names). Changed by the
  // host's format call on its thread and read by the views: under the port lock.
  struct PortSet {
    std::string name;
    DWORD kind = 0, flags = 0, count = 0;
    std::vector<int32_t> available;
  };
  PortSet m_portSets[2];  // [0] inputs, [1] outputs
  mutable std::mutex m_portLock;
  MixerClientPart m_client{this};
  MixerDataPart m_data{this};
  PagesPart m_pages{this};
  PageLinkPart m_pageLink{this};
  bool m_peakHold = false;
  int m_sendMode = 0;
  bool m_engineAttached = false;
  bool m_mixDownRunning = false;
  zep::mixer::DocParams m_docParams;
  zep::mixer::CPlugLookup m_plugs;
  // The module file of the VST effect being created, which the engine reads during the request.
  std::string m_modulePath;
  zep::mixfx::CVstTimeInfoMap m_vstTime{this};
  ClientModePart m_clientMode{this};
  // The clients registered as MIDI destinations, reached from the host's event thread.
  zep::mixer::CVstInstanceMap<zep::mixvst::CVstClient> m_vstInstances;
  // The hidden window whose timers read the meters and run the plug-ins' idle calls.
  std::unique_ptr<zep::mixer::CDocWnd> m_docWindow;
  void OpenDmoEditor(zep::mixer::CInsertEffect* effect);
  // The DMO effects' presets, "wvblfx.stg" in the user's data folder.
  std::string PresetFilePath() const;
  // The top-level window of the main page, which the editors stay in front of (null: none shown).
  HWND EditorOwner() const;
  // The open editor windows (they delete themselves when closed), and the editor of each DMO
  // effect that has one, filed by the effect (wherever its strip is now) until the effect goes.
  zep::mixer::CEditorWindowList m_editorWindows;
  std::map<const zep::mixer::CInsertEffect*, HWND> m_dmoEditors;
  // Instruments the host asked for before the mixer started.
  std::vector<int> m_pendingSynths;
  // The thread the host connected the document on, and the requests made on other threads.
  // A channel's state (op -1: channel, code, values) or a rack operation (op, the rack id as
  // channel, the second argument as code, the record's words, a program name).
  struct HostRequest {
    int op;
    int channel, code;
    int values[2];
    std::string text;
  };
  void RunRackOperation(const HostRequest& r);
  HRESULT GetRackData(const GUID& key, DWORD a, DWORD b, DWORD size, void* out);
  std::thread::id m_thread;
  std::mutex m_requestLock;
  std::vector<HostRequest> m_requests;
  bool OnDocumentThread() const { return std::this_thread::get_id() == m_thread; }
  void OpenDocWindow();
  // A message without parameters to the main page, when one is shown.
  void PostToPage(UINT message);
  // The refresh bookkeeping, posted from any thread.
  std::mutex m_refreshLock;
  HWND m_page = nullptr;
  bool m_fullPending = false;
  int m_updateSuspend = 0;
  std::set<std::pair<int, int>> m_volumePending;
  std::set<std::pair<int, int>> m_synthVolumePending;  // (rack position, output)
  zep::mixer::MixerUnitAddress m_selectedUnit{zep::mixer::kCh, 0, 0};
  // The time mode the host set last (ticks until it sets one).
  int m_timeMode = MPTIME_TICKS;
};
