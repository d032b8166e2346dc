// What the settings dialogs ask of the application: its MIDI ports and settings records, and the
// active song's setters, which stay in the program.
#include <algorithm>
#include <memory>

#include "main/dialogs/SettingsApp.h"
#include "interfaces/PlugScan.h"
#include "main/host/PluginTable.h"
#include "main/shell/RemoteSetup.h"
#include "main/shell/SongEditingLink.h"
#include "main/host/PluginEnumrater.h"
#include "main/shell/BrevanoApp.h"
#include "main/song/BrevanoDoc.h"
#include "platform/afx/ui/ControlBar.h"
#include "platform/afx/ui/FrameWnd.h"

namespace {

// Passes each dialog request on to the application, its ProfileSettings record or the active song.
// For thru, sync, filter, SysEx, metronome and record settings the plain setter changes the
// application's values and the SongSet one the song's, so a dialog that wants both must call both.
// With no song open the SongSet calls return FALSE and change nothing.
class CSettingsLink final : public ISettingsApp {
 public:
  explicit CSettingsLink(CBrevanoApp& app) : m_app(app) {}

  IEngineCore* GetEngineCore() override { return m_app.GetEngineCore(); }
  bool HasActiveSong() override { return Song() != nullptr; }
  // Either of the two lowest transport flags counts as running.
  bool IsSongRunning() override { return Song() && (Song()->GetTransportFlags() & 3); }
  CMidiPortMap* GetSongPortMap(bool output) override {
    CBrevanoDoc* song = Song();
    return !song ? nullptr : output ? song->GetOutputPortMap() : song->GetInputPortMap();
  }
  // Channels for which the source reports no data keep what the target already has; a null target
  // ends the loop before its first pass.
  void CopyChannelData(const CMidiPort& from, CMidiPort* to) override {
    for (unsigned ch = 0; to && ch < 16; ++ch) {
      DWORD values[4];
      if (from.GetChannelData(ch, values)) to->SetChannelData(ch, values);
    }
  }
  BOOL SongSetThruSettings(const AppThruSettings& thru) override {
    CBrevanoDoc* song = Song();
    if (!song) return FALSE;
    // The song keeps "none" as 16.
    CBrevanoDoc::MidiThruSettings s;
    s.mode = static_cast<DWORD>(thru.mode);
    // Channel 3 stays 3, while -1 and 20 both become 16.
    s.value = thru.channel >= 0 && thru.channel < 16 ? static_cast<DWORD>(thru.channel) : 16;
    s.port = thru.value;
    return song->SetThruSettings(&s);
  }
  // The && turns the song's answer into plain 0 or 1 and skips the call when there is no song; the
  // three setters below work the same way.
  BOOL SongSetSyncSettings(const SyncWords& sync) override { return Song() && Song()->SetSyncSettings(&sync); }
  BOOL SongSetFilterSettings(const FilterSettings& f) override { return Song() && Song()->SetFilterSettings(&f); }
  BOOL SongSetSysExSettings(const SysExSettings& s) override { return Song() && Song()->SetSysExSettings(&s); }
  BOOL SongSetDisplayResolution(int ticks) override { return Song() && Song()->SetTimebase(ticks); }

  CMidiPortMap* GetMidiPortMap(bool output) override { return m_app.GetMidiPortMap(output); }
  void RefreshMidiPorts() override { m_app.RefreshMidiPorts(); }
  int GetPortOrder(int direction, int device) override { return m_app.GetPortOrder(direction, device); }
  void SetPortOrder(int direction, const int* devices, int count) override { m_app.SetPortOrder(direction, devices, count); }
  void OnMidiInputOpened(int device) override { m_app.OnMidiInputOpened(device); }
  void UpdateSongPortMaps() override { m_app.UpdateSongPortMaps(); }

  // The profile holds no counterpart to the third field, value, so it is left as AppThruSettings
  // starts it.
  AppThruSettings GetThruSettings() override {
    const ProfileSettings& p = m_app.Profile();
    AppThruSettings t;
    t.mode = p.thruEnable;
    t.channel = p.thruChannel;
    return t;
  }
  void SetThruSettings(const AppThruSettings& t) override {
    m_app.Profile().thruEnable = t.mode;
    m_app.Profile().thruChannel = t.channel;
  }
  FilterSettings GetFilterSettings() override {
    const ProfileSettings& p = m_app.Profile();
    // Filled by position: out, in, thru. A change in the order of the struct's fields would swap
    // the filters without a compile error.
    return {p.filterOut, p.filterIn, p.filterThru};
  }
  void SetFilterSettings(const FilterSettings& f) override {
    ProfileSettings& p = m_app.Profile();
    p.filterOut = f.out;
    p.filterIn = f.in;
    p.filterThru = f.thru;
  }
  SysExSettings GetSysExSettings() override {
    const ProfileSettings& p = m_app.Profile();
    // Also filled by position: input buffer, output buffer, interval.
    return {p.sysExInBuffer, p.sysExOutBuffer, p.sysExInterval};
  }
  void SetSysExSettings(const SysExSettings& s) override {
    ProfileSettings& p = m_app.Profile();
    p.sysExInBuffer = s.inBuffer;
    p.sysExOutBuffer = s.outBuffer;
    p.sysExInterval = s.interval;
  }
  std::vector<OpenPort> GetOpenPortList(bool output) override {
    std::vector<std::pair<CMidiPort*, WORD>> ports;
    // The flag is turned round here because GetOrderedPorts takes true for inputs, whereas this
    // method takes true for outputs.
    m_app.GetOrderedPorts(ports, !output);
    std::vector<OpenPort> list;
    for (const auto& [port, key] : ports) list.push_back({key, static_cast<int>(port->m_data.device), port->m_data.name});
    return list;
  }
  bool GetRemoteSetup(int kind, int* mode, std::vector<BYTE>* data) override {
    RemoteSetup r;
    if (!m_app.GetRemoteSetup(&r, kind)) return false;
    // Reports the kind written in the record that came back, not the one asked for.
    if (mode) *mode = r.kind;
    // The record lends memory owned by the set-ups, so the bytes are copied for the caller; null
    // data gives an empty vector.
    if (data) data->assign(r.data, r.data + (r.data ? r.length : 0));
    return true;
  }
  void SetRemoteSetup(int mode, const std::vector<BYTE>& data) override {
    // RemoteSetup needs a pointer to writable bytes, which a const vector can't give. The copy has
    // to live until both the application and the song have been called.
    std::vector<BYTE> copy = data;
    RemoteSetup r;
    r.kind = mode;
    r.length = static_cast<int>(copy.size());
    r.data = copy.empty() ? nullptr : copy.data();
    m_app.SetRemoteSetup(r);
    // The song gets the same kind and bytes after the application has them; with no song open this
    // step is skipped.
    if (CBrevanoDoc* song = Song()) song->ApplyRemoteSetup(static_cast<DWORD>(mode), static_cast<DWORD>(r.length), r.data);
  }
  IPlugScan* GetPlugScan() override { return m_app.m_plugScan; }
  std::vector<ToneGeneratorEntry> GetToneGenerators() override { return m_app.ToneGenerators(); }
  std::vector<std::array<DWORD, 4>> GetToneGeneratorDetails() override { return m_app.ToneGeneratorDetails(); }
  void ReloadToneGenerators() override { m_app.RefreshDatabaseLists(); }
  IDatabaseManager* GetDatabaseManager() override { return Song() ? Song()->GetDatabaseManager() : nullptr; }
  // Lists the VST entries of the system store and skips other kinds; without a store the list is
  // empty.
  std::vector<SoftSynthToneMap> GetSoftSynthToneMaps() override {
    std::vector<SoftSynthToneMap> maps;
    if (CSystemStore* store = m_app.GetSystemStore())
      for (const SoftSynthTGEntry& e : store->m_softSynths)
        if (e.kind == kSoftSynthVst) {
          SoftSynthToneMap m;
          m.uniqueId = e.UniqueId();
          // Copies every channel value of the entry, so the map's array must be at least as long
          // as the entry's.
          std::copy(std::begin(e.channels), std::end(e.channels), m.channels.begin());
          maps.push_back(m);
        }
    return maps;
  }
  void ApplyToneGenerators(const std::vector<const CMidiPort*>& ports, const std::vector<SoftSynthToneMap>& synths) override {
    m_app.ApplyToneGenerators(ports, synths);
  }
  std::vector<SoftSynthDefault> GetDefaultSoftSynths() override {
    std::vector<SoftSynthDefault> list;
    // Of the stored values just the first is passed on, as the unique id; SetDefaultSoftSynths
    // puts it back in the same place.
    for (const auto& d : m_app.DefaultSoftSynths()) list.push_back({d.name, d.path, d.values[0], d.index});
    return list;
  }
  // Replaces the whole default list in both the profile and memory. Each entry is written under
  // its position as the key, with kind, path and unique id joined by commas; the name and index go
  // to the in-memory list alone.
  void SetDefaultSoftSynths(const std::vector<SoftSynthDefault>& list, const std::vector<int>& positions) override {
    constexpr const char* kSection = "MIDI Setup\\Default SoftSynth";
    // The null key removes the section first; otherwise positions no longer in use would keep
    // their old entries.
    m_app.WriteProfileString(kSection, nullptr, nullptr);
    std::vector<CAppServices::DefaultSoftSynth> kept;
    // The lists are read in pairs, so the shorter one sets the count: three synths with two
    // positions store two.
    for (size_t i = 0; i < list.size() && i < positions.size(); ++i) {
      const SoftSynthDefault& d = list[i];
      CAppServices::DefaultSoftSynth s;
      s.kind = PLUGSCAN_VST_INSTRUMENT;
      s.values[0] = d.uniqueId;
      s.name = d.name;
      s.index = d.index;
      s.path = d.path;
      kept.push_back(s);
      // The id is written as a signed number, so 0xFFFFFFFE appears as -2.
      const std::string text = std::to_string(PLUGSCAN_VST_INSTRUMENT) + "," + d.path + "," + std::to_string(static_cast<LONG>(d.uniqueId));
      m_app.WriteProfileString(kSection, std::to_string(positions[i]).c_str(), text.c_str());
    }
    m_app.SetDefaultSoftSynthList(std::move(kept));
  }
  std::vector<std::pair<std::string, std::string>> GetRemoteEditors() override {
    std::vector<std::pair<std::string, std::string>> list;
    CPluginEnumrater* plugins = m_app.GetPluginList();
    // A missing plug-in list starts the walk at null and gives an empty result. GetNext moves the
    // position on before the entry is tested, so skipping an entry can't stall the loop.
    for (POSITION p = plugins ? plugins->GetHeadPosition() : nullptr; p;) {
      CPluginTable* entry = plugins->GetNext(p);
      // Bit 0 of remoteType is what admits a plug-in; its other bits are ignored.
      if (entry && (entry->m_info.remoteType & 1)) list.emplace_back(entry->GetClsid().str(), entry->GetName().str());
    }
    return list;
  }
  SyncWords GetSyncSettings() override {
    AppTransportProfile t;
    m_app.GetTransportProfile(&t);
    // The fifth word is cleared because it is no part of the stored settings: SetSyncSettings
    // below saves words 0 to 3.
    t.sync.words[4] = 0;
    return t.sync;
  }
  // Words 0 and 2 are stored as they are; words 1 and 3 are device numbers, looked up among the
  // inputs and the outputs and stored as names. A device without a port stores an empty name.
  void SetSyncSettings(const SyncWords& sync) override {
    ProfileSettings& p = m_app.Profile();
    p.syncMode = sync.words[0];
    p.syncInDriver = NameOfDevice(false, sync.words[1]);
    p.masterMode = sync.words[2];
    p.syncOutDriver = NameOfDevice(true, sync.words[3]);
  }
  SyncWords GetSongSyncSettings() override { return Song() ? Song()->Settings().sync : SyncWords{}; }
  // The stored value goes through AdjustMtcFrame first, so the result can differ from what the
  // profile record holds.
  int GetMtcFrame() override { return AdjustMtcFrame(m_app.Profile().mtcFrame); }
  void SetMtcFrame(int index) override { m_app.SetMtcFrame(index); }
  int GetDisplayResolution() override { return m_app.GetDisplayResolution(); }
  // Writes the profile entry directly instead of changing the ProfileSettings record, as most
  // setters here do.
  void SetDisplayResolution(int ticks) override { m_app.WriteProfileInt("Settings", "Display Resolution", ticks); }
  // Makes the visible control bars paint afresh by hiding and showing each one. Nothing happens
  // when the main window is null or no frame window.
  void RedrawBars() override {
    auto* frame = dynamic_cast<CFrameWnd*>(m_app.m_pMainWnd);
    if (!frame) return;
    for (POSITION p = frame->m_listControlBars.GetHeadPosition(); p;) {
      auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(p));
      // Bars already hidden must be skipped, or the SW_SHOWNA below would bring them on screen.
      if (!bar || !bar->m_hWnd || !bar->IsWindowVisible()) continue;
      bar->ShowWindow(SW_HIDE);
      // SW_SHOWNA shows the bar without activating it, so the dialog in front stays active.
      bar->ShowWindow(SW_SHOWNA);
    }
  }

  IEngineLink* GetEngineLink() override { return m_app.GetEngineLink(); }
  HWND GetMainWindow() override { return m_app.m_pMainWnd ? m_app.m_pMainWnd->GetSafeHwnd() : nullptr; }
  int GetAudioMode() override { return m_app.GetAudioMode(); }
  void ToggleAudioMode(int bits) override { m_app.ToggleAudioMode(bits); }
  void TurnAudioOff() override { m_app.DisableAudio(); }
  const AudioSetup& GetAudioSetup() override { return m_app.GetAudioSetup(); }
  void SetAudioSetup(const AudioSetup& setup) override { m_app.SetAudioSetup(setup); }
  // The caller's setup is replaced by the opener's result after Open succeeds; on failure this
  // assignment is not reached.
  bool OpenAudioDevices(AudioSetup* setup, bool apply) override {
    CAudioDeviceOpener opener(m_app.GetEngineLink(), setup, GetMainWindow());
    if (!opener.Open(apply ? 1 : 0)) return false;
    *setup = opener.Setup();
    return true;
  }
  void RebuildAudioPorts() override { m_app.RebuildAudioPorts(); }
  // The eight values are matched by position, and SetAudioValues must pair them the same way
  // although some names differ: midiToAudioDelay is midiOffset, adjustLatencyMode is
  // vstLatencyCorrection.
  AppAudioValues GetAudioValues() override {
    const ProfileSettings& p = m_app.Profile();
    return {p.sampleRate, p.midiToAudioDelay, p.adjustLatencyMode, p.diskSample, p.diskBuffers, p.interpolation,
            p.defaultAudioMixer, p.vstFolder};
  }
  void SetAudioValues(const AppAudioValues& v) override {
    ProfileSettings& p = m_app.Profile();
    p.sampleRate = v.sampleRate;
    p.midiToAudioDelay = v.midiOffset;
    p.adjustLatencyMode = v.vstLatencyCorrection;
    p.diskSample = v.diskSample;
    p.diskBuffers = v.diskBuffers;
    p.interpolation = v.interpolation;
    p.defaultAudioMixer = v.defaultMixer;
    p.vstFolder = v.vstFolder;
  }
  std::vector<AudioMixerEntry> GetAudioMixers() override {
    std::vector<AudioMixerEntry> list;
    CPluginEnumrater* plugins = m_app.GetPluginList();
    for (POSITION p = plugins ? plugins->GetHeadPosition() : nullptr; p;) {
      CPluginTable* entry = plugins->GetNext(p);
      // Tests a single bit of nativeType, so a mixer that has other bits set as well is still
      // listed.
      if (entry && (entry->m_info.nativeType & PLUGIN_NATIVE_MIXER))
        list.push_back({entry->m_info.listIndex, entry->GetClsid().str(), entry->GetName().str()});
    }
    return list;
  }
  BOOL SongEnableAudioClient(BOOL enable) override { return Song() && Song()->EnableAudioClient(enable); }
  DWORD SongGetSampleRate() override { return Song() ? Song()->GetSampleRate() : 0; }
  // A rate of 0 is refused. TRUE means that the rate was handed to the song, whose own result is
  // not looked at.
  BOOL SongSetSampleRate(DWORD rate) override {
    if (!Song() || rate == 0) return FALSE;
    Song()->SetSampleRate(rate);
    return TRUE;
  }
  // Without a song this gives code 1, not 0 as SongGetSampleRate does.
  int SongGetBitDepth() override { return Song() ? Song()->Settings().recordBitDepthCode : 1; }
  BOOL SongSetBitDepth(int code) override {
    if (!Song()) return FALSE;
    Song()->MutableSettings().recordBitDepthCode = code;
    return TRUE;
  }
  BOOL SongSetMidiOffset(int offset) override {
    if (!Song()) return FALSE;
    Song()->MutableSettings().midiOffsetTime = offset;
    return TRUE;
  }
  BOOL SongSetVstLatencyCorrection(int on) override {
    if (!Song()) return FALSE;
    // Any non-zero value is passed on as 1.
    Song()->SetLatencyAdjustMode(on ? 1 : 0);
    return TRUE;
  }
  BOOL SongSetDiskSettings(int size, int buffers, int mode) override {
    // A size or buffer count of 0 is refused before the song sees it, while mode 0 goes through.
    if (!Song() || size == 0 || buffers == 0) return FALSE;
    const AudioBufferSettings s{size, buffers, mode};
    return Song()->SetDiskBufferSettings(&s);
  }

  ClickSettings GetMetronomeSettings() override {
    const ProfileSettings& p = m_app.Profile();
    ClickSettings c;
    // The profile names the click's port, and the number is looked up in the present output map; a
    // port that is absent gives -1.
    c.port = FindPortByName(m_app.GetMidiPortMap(true), p.metronomeDriver.c_str());
    c.channel = p.metronomeChannel;
    c.hiNote = p.hiNote;
    c.hiVelocity = p.hiVelocity;
    c.loNote = p.loNote;
    c.loVelocity = p.loVelocity;
    c.audioClick = p.audioClick;
    c.audioLevel = p.audioClickLevel;
    c.flags = p.metronomeFlags;
    return c;
  }
  void SetMetronomeSettings(const ClickSettings& c) override {
    ProfileSettings& p = m_app.Profile();
    // The reverse of the lookup above. A number that no output port has stores an empty name,
    // which reads back as -1.
    p.metronomeDriver = PortNameOf(m_app.GetMidiPortMap(true), c.port);
    p.metronomeChannel = c.channel;
    p.hiNote = c.hiNote;
    p.hiVelocity = c.hiVelocity;
    p.loNote = c.loNote;
    p.loVelocity = c.loVelocity;
    p.audioClick = c.audioClick;
    p.audioClickLevel = c.audioLevel;
    p.metronomeFlags = c.flags;
  }
  int SongGetClickSwitch() override { return Song() ? Song()->Settings().click.on : 0; }
  BOOL SongSetMetronomeSettings(const ClickSettings& c) override { return Song() && Song()->SetClickSettings(&c); }
  int GetProfileInt(const char* section, const char* key, int fallback) override {
    // The cast brings a negative fallback back intact: -1 passes through the unsigned result and
    // is -1 again.
    return static_cast<int>(m_app.GetProfileInt(section, key, fallback));
  }
  void WriteProfileInt(const char* section, const char* key, int value) override { m_app.WriteProfileInt(section, key, value); }

  AppRecordSettings GetRecordSettings() override {
    const ProfileSettings& p = m_app.Profile();
    AppRecordSettings r;
    r.mode = p.recMode;
    r.type = p.recType;
    // The punch points come from this object, as the profile record is not used for them; the
    // other fields come from the profile.
    r.punchIn = m_punchIn;
    r.punchOut = m_punchOut;
    r.folder = p.recordFolder;
    r.fileName = p.recordFileName;
    r.keyboardVelocity = p.keyboardVelocity;
    r.playDuringLeadIn = p.playDuringPrecount;
    r.leadIn = p.precount;
    r.eventChase = p.eventChase;
    return r;
  }
  void SetRecordSettings(const AppRecordSettings& r) override {
    ProfileSettings& p = m_app.Profile();
    p.recMode = r.mode;
    p.recType = r.type;
    m_punchIn = r.punchIn;
    m_punchOut = r.punchOut;
    p.recordFolder = r.folder;
    p.recordFileName = r.fileName;
    p.keyboardVelocity = r.keyboardVelocity;
    p.playDuringPrecount = r.playDuringLeadIn;
    p.precount = r.leadIn;
    p.eventChase = r.eventChase;
  }
  // Both pointers are written in every case, so neither may be null; without a song both results
  // are 0.
  void SongGetPunch(int* in, int* out) override {
    const CBrevanoDoc* song = Song();
    *in = song ? song->GetRecordSettings().punchIn : 0;
    *out = song ? song->GetRecordSettings().punchOut : 0;
  }
  BOOL SongSetRecordSettings(const AppRecordSettings& r) override {
    CBrevanoDoc* song = Song();
    // The lead-in words are refused while the song plays or records; then nothing is taken.
    const RecordPlaybackSettings leadIn{r.playDuringLeadIn, r.leadIn, r.eventChase};
    // This call has to come first: it is the step that can refuse, and the setters after it change
    // the song at once.
    if (!song || !song->SetRecordPlaybackSettings(&leadIn)) return FALSE;
    CBrevanoDoc::RecordSettings rs;
    rs.mode = r.mode;
    rs.type = r.type;
    // Any non-zero switch is reduced to TRUE.
    rs.keyboardVelocity = r.keyboardVelocity ? TRUE : FALSE;
    rs.punchIn = r.punchIn;
    rs.punchOut = r.punchOut;
    song->SetRecordSettings(rs);
    // The folder and file name are not part of RecordSettings, so they go into the song's general
    // settings separately.
    song->MutableSettings().audioRecordFolder = r.folder;
    song->MutableSettings().audioRecordName = r.fileName;
    return TRUE;
  }
  std::string GetProgramFolder() override { return m_app.GetProgramFolder(); }
  ITimeFields* CreateTimeFields() override { return CSongEditingLink(Song()).CreateTimeFields(); }

 private:
  // Held in memory alone: they start at 0 and last as long as this object, which the application
  // keeps between dialogs.
  int m_punchIn = 0, m_punchOut = 0;
  // Asked for on every use and not kept, because the active song can change or close between two
  // calls.
  CBrevanoDoc* Song() const { return m_app.GetActiveSong(); }
  // The profile keeps devices by name; none for -1 or a device no port has.
  std::string NameOfDevice(bool output, int device) const {
    // Compares the device number inside the port, not the map's key. The sync words carry device
    // numbers, while the metronome settings carry keys and go through PortNameOf.
    for (const auto& [key, port] : m_app.GetMidiPortMap(output)->Ports())
      if (static_cast<int>(port->m_data.device) == device) return port->m_data.name;
    return {};
  }
  // A reference is enough, since the application owns this object through m_settingsLink.
  CBrevanoApp& m_app;
};

}  // namespace

// Creates the link on first use and returns the same one afterwards, so its punch points carry
// over from one dialog to the next. The application keeps ownership; callers must not delete it.
ISettingsApp* CBrevanoApp::GetSettingsApp() {
  if (!m_settingsLink) m_settingsLink = std::make_unique<CSettingsLink>(*this);
  return m_settingsLink.get();
}
