// The audio mixer model: the main unit's strips (CH, EFF, AUX, BUS, MASTER), reached by
// address, the solo count, the channel count and the link to the mixing engine. What the model
// needs of its document comes through MixerHost.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/waveblend/model/MixerStrip.h"
#include "plugins/waveblend/model/ParamClipboard.h"

namespace zep::mixer {

class CMainUnit;
class CSynthUnit;
class CInsertEffect;
class CStripAutomation;
class SynthClient;
struct SynthUnitInfo;

// The CH strips of a new song's mixer, and the most a song can have.
inline constexpr int kDefaultChannelCount = 8;
inline constexpr int kChannelLimit = 128;

// The document's side of the model.
class MixerHost {
 public:
  virtual ~MixerHost() = default;
  // A strip's change, after the engine took it.
  virtual void OnStripChange(const MixerUnitAddress& address, uint32_t code, int index, int value, int extra) {}
  virtual void ShowMessage(UINT stringId) {}
  // A text of the mixer's string table (empty when there is none).
  virtual std::string LoadText(UINT stringId) const { return {}; }
  // A message followed by a plug-in's name in parentheses (the text alone for an empty name).
  virtual void ShowError(UINT stringId, const std::string& name) {}
  virtual int DefaultOutputPort() const { return 0; }
  virtual int DefaultInputPort() const { return -1; }
  virtual int ChannelLimit() const { return kChannelLimit; }
  virtual int ChannelCount() const { return kDefaultChannelCount; }
  // The channel count a loaded song asks for.
  virtual void SetChannelCount(int) {}
  virtual bool IsPlaying() const { return false; }
  virtual bool PeakHold() const { return true; }
  // The user's choice of how to make a pair: 0 reset both, 1 left first, 2 right first, other cancel.
  virtual int AskPairOperation(int request) { return 1; }
  virtual void SetHostChannelDelay(int channel, int delay) {}
  // A notice for the open editor of an effect (kNoticeStateChanged ...).
  virtual void PostEffectNotice(const CInsertEffect& effect, UINT notice) {}
  // A DMO effect goes: its editor, if open, closes with it.
  virtual void CloseEffectEditor(const CInsertEffect& effect) {}
  virtual void RefreshHostChannel(int channel) {}
  virtual void SuspendUpdates() {}
  virtual void ResumeUpdates() {}
  // The scanner's plug-in lists: the class of a spec, and the spec of a class on this computer.
  virtual bool GetPlugClsid(const InsertEffectSpec& spec, GUID* clsid) const { return false; }
  virtual bool FindPlug(int kind, const GUID& clsid, InsertEffectSpec* spec) const { return false; }
  virtual std::string GetPlugName(const InsertEffectSpec& spec) const { return {}; }
  // The device port sets: a port's device name and number, and the port of a name and number.
  virtual bool GetPortName(bool input, int port, std::string* name, int* number) const { return false; }
  virtual int FindPortIndex(bool input, const std::string& name, int number) const { return -1; }
  // The engine request for the plug-in a spec names in the scanner's lists.
  virtual HRESULT ResolveInsert(const InsertEffectSpec& spec, MixInsertRequest* request) { return E_FAIL; }
  // The scanner entry a stored effect names (a VST effect by its name).
  virtual bool FindStoredPlug(const InsertEffectInfo& info, InsertEffectSpec* spec) const {
    return FindPlug(info.kind, info.clsid, spec);
  }
  // The client of a new VST insert; storedId is the plug-in's id in the song (0 for a new one).
  virtual std::unique_ptr<InsertClient> CreateInsertClient(uint32_t storedId) { return nullptr; }
  // The client of a soft-synth unit's instrument (none by default: the instrument plays unnamed
  // and its state is not kept).
  virtual std::unique_ptr<SynthClient> CreateSynthClient(uint32_t storedId);
  // A rack entry changed (1), was added (2) or removed (4).
  virtual void OnRackChange(int id, int code) {}
  // The strip's MIDI port in the song (registered under the owner id, which a new port gets)
  // and the automation that records and plays its changes; null when the host has no ports.
  virtual CStripAutomation* RegisterStripPort(CMixerStrip* strip, GUID* owner, int* port) { return nullptr; }
  virtual void UnregisterStripPort(CStripAutomation* automation, int port) {}
};

class CMixerUnit {
 public:
  virtual ~CMixerUnit() = default;
  CMixer* GetMixer() const { return m_mixer; }
  int Index() const { return m_index; }

  virtual int GetStripCount(int kind) const { return 0; }
  virtual CMixerStrip* FindStrip(const MixerUnitAddress& address) const { return nullptr; }
  virtual std::string GetKindName(int kind) const { return {}; }
  virtual std::string GetKindTag(int kind) const { return {}; }
  virtual void ResendParamAll(int mask, uint32_t code, int index, int extra) {}
  virtual void ReleaseInput(int port) {}
  virtual void SetMuteAll(int mask, BOOL mute, int extra) {}
  virtual void SetSoloAll(int mask, BOOL solo, int extra) {}
  virtual void SetAutomationModeAll(int mask, int mode, int extra) {}
  // request: what the user is asked (4 the standing choice, 3 the dialog, 0..2 an answer).
  virtual BOOL SetPair(const MixerUnitAddress& address, BOOL on, int request) { return FALSE; }
  virtual void UpdateMeters(BOOL reset) {}
  // Every insert effect of the unit told the knob operation setting.
  virtual void NotifyInserts(int knobMode) {}
  virtual void SyncBusPair(int bus, int operation) {}
  virtual void SyncAuxPair(int aux, int operation) {}
  virtual BOOL ReleaseOutputPort(int port, BOOL includeMaster) { return FALSE; }
  virtual void ResetInputPort(int port) {}
  virtual void OnMixerEvent(int code, int argument) {}
  virtual void RefreshSolo() {}
  virtual int CountSolo() const { return 0; }
  virtual HRESULT SaveStrips(IStorage* storage) { return E_FAIL; }
  virtual HRESULT LoadStrips(IStorage* storage) { return E_FAIL; }

  // A strip's state as a compound file in a new global memory block, and pasted from one.
  HGLOBAL CopyStrip(const MixerUnitAddress& a) const;
  void PasteStrip(HGLOBAL memory, const MixerUnitAddress& a);
  HGLOBAL CopyInsert(const MixerUnitAddress& a, int slot) const;
  void PasteInsert(HGLOBAL memory, const MixerUnitAddress& a, int slot);

  // The operations that act on one strip: nothing (and the default) without the strip.
  BOOL GetStripParams(const MixerUnitAddress& a, MixerUnitParams* block) const;
  void SetInputPort(const MixerUnitAddress& a, int port, int mode);
  int SetInputOn(const MixerUnitAddress& a, BOOL on, BOOL propagate);
  void SetRouting(const MixerUnitAddress& a, int target, BOOL on, BOOL propagate);
  void SetOutputPort(const MixerUnitAddress& a, int port);
  int GetOutputPort(const MixerUnitAddress& a) const;
  void GetMeter(const MixerUnitAddress& a, int* level, int* peak) const;
  void GetStereoMeter(const MixerUnitAddress& a, int* levelL, int* levelR, int* peakL, int* peakR) const;

 protected:
  friend class CMixer;
  CMixer* m_mixer = nullptr;
  int m_index = 0;
};

// The unit of every strip that is not a soft synthesizer's.
class CMainUnit final : public CMixerUnit {
 public:
  ~CMainUnit() override;
  void SetMixer(CMixer* mixer, int channels);
  int SetChannelCount(int n);
  int AssignDefaultOutput(int port);
  void AssignDefaultInput(int port);

  int GetStripCount(int kind) const override;
  CMixerStrip* FindStrip(const MixerUnitAddress& address) const override;
  std::string GetKindName(int kind) const override;
  std::string GetKindTag(int kind) const override;
  void ResendParamAll(int mask, uint32_t code, int index, int extra) override;
  void ReleaseInput(int port) override;
  void SetMuteAll(int mask, BOOL mute, int extra) override;
  void SetSoloAll(int mask, BOOL solo, int extra) override;
  void SetAutomationModeAll(int mask, int mode, int extra) override;
  BOOL SetPair(const MixerUnitAddress& address, BOOL on, int request) override;
  void UpdateMeters(BOOL reset) override;
  void NotifyInserts(int knobMode) override;
  void SyncBusPair(int bus, int operation) override;
  void SyncAuxPair(int aux, int operation) override;
  BOOL ReleaseOutputPort(int port, BOOL includeMaster) override;
  void ResetInputPort(int port) override;
  void OnMixerEvent(int code, int argument) override;
  void RefreshSolo() override;
  int CountSolo() const override;
  HRESULT SaveStrips(IStorage* storage) override;
  HRESULT LoadStrips(IStorage* storage) override;

 private:
  using Strips = std::vector<std::unique_ptr<CMixerStrip>>;
  Strips* ArrayOf(int kind);
  const Strips* ArrayOf(int kind) const;
  // Creates n strips of a kind (pairs linked); false when any failed to start.
  bool Create(int kind, int n, bool pairs);
  void Delete(Strips& strips);
  void Defaults(Strips& strips, int kind, size_t from = 0);
  // Every strip of the kinds in the mask, in the order CH, EFF, AUX, BUS, MASTER.
  template <class F>
  void ForKinds(int mask, F&& f);

  Strips m_master, m_aux, m_bus, m_eff, m_ch;
};

class CMixer {
 public:
  explicit CMixer(MixerHost* host);
  ~CMixer();
  CMixer(const CMixer&) = delete;
  CMixer& operator=(const CMixer&) = delete;

  // Creates the engine by its class, or takes the one given.
  HRESULT ConnectEngine(IMixEngine* engine = nullptr);
  void DisconnectEngine();
  HRESULT CreateMainUnit();
  void DeleteMainUnit();
  int SetChannelCount(int count);
  // The mixer in a song's compound file: the storage MIXER0 with the strip counts and the strips.
  HRESULT SaveToStorage(IStorage* root);
  HRESULT LoadFromStorage(IStorage* root);

  MixerHost* Host() const { return m_host; }
  IMixEngine* Engine() const { return m_engine; }
  // The engine's instrument maker (null: no instrument can be made).
  IMixEngine2* Engine2() const { return m_engine2; }
  CMainUnit* MainUnit() const { return m_main.get(); }
  HRESULT CreateEngineChannel(int engineKind, MixChannelRequest* request);
  int EngineOptions() const { return m_engineOptions; }
  void SetEngineOptions(int bits);
  HRESULT SetAudioFormat(const void* format);
  HRESULT ProcessBuffer(const AudioMixRecord* record);
  HRESULT BeginStreaming();
  HRESULT EndStreaming();

  CMixerUnit* FindUnit(const MixerUnitAddress& address) const;
  // A strip of the main unit by kind and index; by its whole address, a soft synth's too.
  CMixerStrip* FindStrip(int kind, int index) const;
  CMixerStrip* FindStrip(const MixerUnitAddress& address) const;
  int GetStripCount(int kind) const;
  BOOL GetUnitParams(const MixerUnitAddress& address, MixerUnitParams* block) const;
  BOOL GetPairInfo(const MixerUnitAddress& address, MixerUnitAddress* partner, BOOL* paired) const;

  // Strip operations by address (the mixer lock passed first).
  void SetVolume(const MixerUnitAddress& a, int value, int extra, BOOL propagate);
  void SetPan(const MixerUnitAddress& a, int value, int extra);
  void SetBalance(const MixerUnitAddress& a, int value, int extra);
  void SetPanL(const MixerUnitAddress& a, int value, int extra);
  void SetPanR(const MixerUnitAddress& a, int value, int extra);
  void SetEffInputLevel(const MixerUnitAddress& a, int value, int extra, BOOL propagate);
  void SetMute(const MixerUnitAddress& a, BOOL on, int extra, BOOL propagate);
  void SetSolo(const MixerUnitAddress& a, BOOL on, int extra, BOOL propagate);
  void SetAutomationMode(const MixerUnitAddress& a, int mode, int extra, BOOL propagate);
  void SetEffSendOn(const MixerUnitAddress& a, int send, BOOL on, int extra, BOOL propagate);
  void SetEffSendPre(const MixerUnitAddress& a, int send, BOOL pre, int extra, BOOL propagate);
  void SetEffSendLevel(const MixerUnitAddress& a, int send, int level, int extra, BOOL propagate);
  void SetAuxSendOn(const MixerUnitAddress& a, int send, BOOL on, BOOL mirror, int extra, BOOL propagate);
  void SetAuxSendPre(const MixerUnitAddress& a, int send, BOOL pre, BOOL mirror, int extra, BOOL propagate);
  void SetAuxSendLevel(const MixerUnitAddress& a, int send, int level, BOOL mirror, int extra, BOOL propagate);
  void SetRouting(const MixerUnitAddress& a, int target, BOOL on, BOOL propagate);
  void SetInputPort(const MixerUnitAddress& a, int port, int mode);
  int SetInputOn(const MixerUnitAddress& a, BOOL on, BOOL report);
  void SetOutputPort(const MixerUnitAddress& a, int port);
  void SetInputLevelSwitch(const MixerUnitAddress& a, int on);
  void SetInsertBySpec(const MixerUnitAddress& a, int slot, const InsertEffectSpec* spec);
  void SetInsertOn(const MixerUnitAddress& a, int slot, BOOL on, int extra);
  void SetStripName(const MixerUnitAddress& a, const std::string& name);
  void ResendParam(const MixerUnitAddress& a, uint32_t code, int index, int extra, BOOL propagate);
  BOOL SetPair(const MixerUnitAddress& a, BOOL on, int request = 4);
  void GetMeter(const MixerUnitAddress& a, int* level, int* peak) const;
  void GetStereoMeter(const MixerUnitAddress& a, int* levelL, int* levelR, int* peakL, int* peakR) const;
  HGLOBAL CopyStrip(const MixerUnitAddress& a) const;
  void PasteStrip(HGLOBAL memory, const MixerUnitAddress& a);
  HGLOBAL CopyInsert(const MixerUnitAddress& a, int slot) const;
  void PasteInsert(HGLOBAL memory, const MixerUnitAddress& a, int slot);

  // Every unit.
  void UpdateMeters(BOOL reset);
  // The knob operation setting (0 rotate, 1 straight) handed to every insert effect and
  // instrument: the VST plug-ins' editors follow it.
  void NotifyInserts(int knobMode);
  void SetMuteAll(int mask, BOOL mute, int extra);
  void SetSoloAll(int mask, BOOL solo, int extra);
  void SetAutomationModeAll(int mask, int mode, int extra);
  void SyncAuxPair(int aux, int operation);
  void SyncBusPair(int bus, int operation);
  BOOL ReleaseOutputPort(int port, BOOL includeMaster);
  void RefreshSolo();
  void ReleaseInput(int port);
  // The main unit's: CH strips on that input lose it; the MASTER without an output and the CH
  // strips without an input take the port.
  void ResetInputPort(int port);
  int AssignDefaultOutput(int port);
  void AssignDefaultInput(int port);
  int GetMasterOutputPort() const;

  int RecountSolo();
  void AddSolo();
  void RemoveSolo();
  bool IsAnySolo() const { return m_soloCount > 0; }
  int SoloCount() const { return m_soloCount; }
  // The parameter clipboard: a strip's parameters and effects copied, pasted onto another.
  void CopyParams(const MixerUnitAddress& a);
  void PasteParams(const MixerUnitAddress& a);
  int ClipboardKind() const;

  // 1 with the pair operation of a change of pairing, 0 when the user cancelled.
  int ResolvePairOperation(int* op, BOOL making, int request);

  // The soft-synth rack: entries by position (the SYNTH strips' unit) and by id (kept until the
  // entry goes). Every change is announced through the host.
  int GetSynthCount() const;
  BOOL GetSynthInfo(int position, SynthUnitInfo* info) const;
  CSynthUnit* FindRackEntry(int id) const;
  CSynthUnit* GetRackEntryAt(int position) const;
  int GetRackPosition(int id) const;
  void SetSynthActive(int position, BOOL on);
  // The new entry's id, or -1 when nothing was added.
  int AddSynth(const InsertEffectSpec& spec);
  void RemoveSynth(int id);
  void ReplaceSynth(int id, const InsertEffectSpec& spec);
  void RemoveRackAt(int position);
  void DeleteRack();
  int NextRackId() const;

 private:
  void RenumberRack();
  HRESULT SaveRack(IStorage* mixer, int n);
  void LoadRack(IStorage* mixer, int n);
  // The main unit, then the rack's units in rack order.
  template <class F>
  void ForUnits(F&& f) const;
  template <class F>
  void OnStrip(const MixerUnitAddress& a, F&& f);

  MixerHost* m_host;
  mutable std::recursive_mutex m_lock;
  IMixEngine* m_engine = nullptr;
  IMixEngine2* m_engine2 = nullptr;
  std::unique_ptr<CMainUnit> m_main;
  std::vector<std::unique_ptr<CSynthUnit>> m_rack;
  std::map<int, CSynthUnit*> m_rackIds;
  // Stored entries whose instrument this computer cannot play: kept as the song held them and
  // written back in their place until another song loads. Each goes before the first live entry
  // whose id is at least `beforeId` (the id it would have taken; ids grow in rack order).
  struct KeptRackEntry {
    int beforeId = 0;
    IStorage* storage = nullptr;
  };
  std::vector<KeptRackEntry> m_keptRack;
  int m_lastRackId = 0;
  std::unique_ptr<CParamClipboard> m_clipboard;
  bool m_mainUnitCreated = false;
  int m_soloCount = 0;
  int m_engineOptions = 0;
};

}  // namespace zep::mixer
