// One strip of the audio mixer and its insert slots. A strip owns one engine channel and is
// the only code that talks to it: it keeps almost no parameter of its own, applies every
// change to the channel and reports it (code, index, value, change source) to the mixer's host.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/StorageInterfaces.h"
#include "plugins/waveblend/engine/MixEngine.h"
#include "plugins/waveblend/model/MixerTypes.h"

namespace zep::mixer {

class CMixer;
class CMixerUnit;
class CMixerStrip;
class CStripAutomation;

// String ids of the messages the model shows through its host.
inline constexpr UINT kStrLocked = 32835;          // "This operation is locked."
inline constexpr UINT kStrInvalidEffect = 32892;   // "This effect type is invalid."
inline constexpr UINT kStrRemovedEffects = 32893;  // "Removed invalid effects"
inline constexpr UINT kStrNotWhilePlaying = 32936; // "Cannot operate while playing."
inline constexpr UINT kStrInitProgram = 32939;     // "Init", a new DMO effect's program name

// The notices an effect's editor window is posted (no parameters): the effect switched on or
// off, its program changed, a program's name changed, settings loaded into it.
inline constexpr UINT kNoticeStateChanged = 0x43D, kNoticeProgramChanged = 0x43F, kNoticeNameChanged = 0x440,
                      kNoticePresetLoaded = 0x441;

// The host-side object of a VST insert, made by the model's host (MixerHost::CreateInsertClient):
// it answers the plug-in's requests, keeps its programs and its MIDI link, and writes its settings
// as program and bank data.
class InsertClient {
 public:
  virtual ~InsertClient() = default;
  // Handed to the engine with the request; the plug-in's requests reach the client through it.
  virtual IMixVstHost* Host() = 0;
  // The engine made the plug-in (again, for a pair's new layout) for the strip's slot; `spec`
  // names the scanner entry it was made from (the slot does not hold the effect yet).
  virtual BOOL Attach(CMixerStrip* strip, int slot, const InsertEffectSpec* spec, IMixInsert* fx) = 0;
  // The slot's stream ("FX" and the slot, plain "FX" for -1) in the strip's effect storage.
  virtual HRESULT SaveState(IStorage* fx, int slot) = 0;
  virtual HRESULT LoadState(IStorage* fx, int slot) = 0;
  // The same bytes in memory (an effect copied, or carried over to a pair's new plug-in).
  virtual bool SaveBytes(std::vector<BYTE>* bytes) = 0;
  virtual bool LoadBytes(const std::vector<BYTE>& bytes) = 0;
  virtual void GetProgram(std::string* name, int* index) = 0;
  virtual uint32_t UniqueId() = 0;
  // The scanner entry's name (a stored effect is found by it).
  virtual std::string PluginName() = 0;
  // The MIDI registration as the song keeps it; a stored one not all zero is made again.
  virtual void GetMidiData(BYTE data[16]) = 0;
  virtual void RestoreMidi(const BYTE data[16]) = 0;
  // The user's knob operation (0 rotate, 1 straight), for the plug-in's own editor.
  virtual void SetKnobMode(int mode) = 0;
};

// An insert slot's effect: an engine effect of the strip's channel.
class CInsertEffect {
 public:
  CInsertEffect() = default;
  CInsertEffect(const CInsertEffect&) = delete;
  CInsertEffect& operator=(const CInsertEffect&) = delete;
  virtual ~CInsertEffect();

  // Takes over an effect the engine made (after pairing); 0 when its kind is not the spec's.
  virtual BOOL CreateFromObject(CMixerStrip* strip, int slot, const InsertEffectSpec* spec, IUnknown* effect);
  virtual BOOL CreateFromSpec(CMixerStrip* strip, int slot, const InsertEffectSpec* spec, BOOL on, int flag);
  // FALSE when the engine refused to switch it because the effect cannot run on the stream.
  virtual BOOL SetOn(BOOL on, int flag);
  virtual BOOL IsOn() const;
  virtual void GetSpec(InsertEffectSpec* spec) const;
  virtual void GetState(InsertEffectState* state) const;
  virtual int GetDelay() const;
  virtual void GetInfo(InsertEffectInfo* info) const;
  // From a stored record: the plug-in found on this computer by its class.
  virtual BOOL CreateFromInfo(CMixerStrip* strip, int slot, const InsertEffectInfo* info, int flag);
  // The effect's own stream ("FX" and the slot) in a strip's effect storage; an effect
  // without persistence has nothing to write.
  // A slot of -1 names the stream plain "FX" (a copy of the effect alone).
  virtual HRESULT Save(IStorage* fx, int slot) const;
  virtual HRESULT Load(IStorage* fx, int slot);
  // The effect's settings through its persistence; 0 when it has none.
  virtual HGLOBAL SaveState() const;
  virtual BOOL LoadState(HGLOBAL state);
  // The knob operation setting: a VST effect's editor takes it; a DMO effect has no use for it.
  void Notify(int knobMode);

  // 1 DMO effect, 2 VST effect, 0 neither: an object without the kind query is a DMO effect.
  static int ClassifyObject(IUnknown* effect);
  // Two records name the same effect: DMO by list place and class, VST by place and id.
  static bool SameEffect(const InsertEffectInfo& a, const InsertEffectInfo& b);
  int Kind() const { return m_kind; }
  // The engine's effect object.
  IMixInsert* Engine() const { return m_effect; }
  // The effect's one program: a name of at most 31 characters ("Init" for a new DMO effect), and
  // program 0 alone kept; the editor hears of both.
  void SetProgramName(const std::string& name);
  void SetProgram(int program);
  const std::string& ProgramName() const { return m_programName; }
  int Program() const { return m_program; }
  // The VST client of a VST effect (null for a DMO effect or without the document's clients).
  InsertClient* Client() const { return m_client.get(); }
  // The strip whose slot holds the effect, and the slot (null and -1 while it holds none).
  CMixerStrip* Strip() const { return m_strip; }
  int Slot() const { return m_slot; }

 private:
  BOOL Create(CMixerStrip* strip, int slot, const InsertEffectSpec* spec, BOOL on, uint32_t storedId);
  void Place(CMixerStrip* strip, int slot, IMixInsert* fx, const InsertEffectSpec& spec);
  void Clear();
  void PostNotice(UINT notice) const;

  int m_kind = 0;
  InsertEffectSpec m_spec{};
  IMixInsert* m_effect = nullptr;
  IMixChannel* m_channel = nullptr;  // the channel whose slot holds the effect
  CMixerStrip* m_strip = nullptr;
  int m_slot = -1;
  std::string m_programName;
  int m_program = 0;
  std::unique_ptr<InsertClient> m_client;
};

class CMixerStrip {
 public:
  CMixerStrip() = default;
  CMixerStrip(const CMixerStrip&) = delete;
  CMixerStrip& operator=(const CMixerStrip&) = delete;
  virtual ~CMixerStrip();

  BOOL Init(CMixerUnit* unit, const MixerUnitAddress* address, int creationValue);
  void Teardown();
  void ResolveTargets();
  void LinkPartner(CMixerStrip* partner) { m_partner = partner; }
  // A soft-synth unit's strips follow its place in the rack.
  void SetUnitIndex(int unit) { m_address.unit = unit; }

  // Setters: applied to the engine, reported with the change source `extra`, and with
  // `propagate` repeated once on the partner of a pair.
  void SetVolume(int value, int extra, BOOL propagate);
  void SetEffInputLevel(int level, int extra, BOOL propagate);
  void SetBalance(int value, int extra);
  void SetPan(int value, int extra);
  void SetPanL(int value, int extra);
  void SetPanR(int value, int extra);
  void SetMute(BOOL mute, int extra, BOOL propagate);
  void SetSolo(BOOL solo, int extra, BOOL propagate);
  void SetAutomationMode(int mode, int extra, BOOL propagate);
  void SetEffSendOn(int send, BOOL on, int extra, BOOL propagate);
  void SetEffSendPost(int send, BOOL post, int extra, BOOL propagate);
  void SetEffSendLevel(int send, int level, int extra, BOOL propagate);
  void SetAuxSendOn(int send, BOOL on, BOOL mirror, int extra, BOOL propagate);
  void SetAuxSendPost(int send, BOOL post, BOOL mirror, int extra, BOOL propagate);
  void SetAuxSendLevel(int send, int level, BOOL mirror, int extra, BOOL propagate);
  void SetBusAssign(int bus, BOOL on, BOOL propagate);
  void SetStereoAssign(BOOL on, BOOL propagate);
  void SetDirectOut(BOOL on, BOOL propagate);
  void SetOutputPort(int port);
  void SetInputPort(int port, int mode, BOOL propagate);
  void SetInputOn(BOOL on, BOOL release, BOOL propagate);
  void SetInputLevelSwitch(int value);
  void SetMetering(BOOL on);
  void SetName(const std::string& name);
  void SetInsertOn(int slot, BOOL on, int extra);

  int GetVolume() const;
  int GetEffInputLevel() const;
  int GetBalance() const;
  int GetPan() const;
  int GetPanR() const;
  BOOL GetEffSendOn(int send) const;
  BOOL GetEffSendPost(int send) const;
  int GetEffSendLevel(int send) const;
  BOOL GetAuxSendOn(int send) const;
  BOOL GetAuxSendPost(int send) const;
  int GetAuxSendLevel(int send) const;
  BOOL GetBusAssign(int bus) const;
  BOOL GetStereoAssign() const;
  BOOL GetDirectOut() const;
  int GetOutputPort() const;
  int GetInputPort(int* mode = nullptr) const;
  BOOL GetInputOn() const;
  int GetInputLevelSwitch() const;
  int GetAutomationMode() const { return m_automationMode; }
  BOOL IsMuted() const { return m_mute; }
  BOOL IsSolo() const { return m_solo; }
  BOOL IsPaired() const { return m_paired; }
  BOOL IsRightHand() const { return m_rightHand; }
  int GetInputMode() const { return m_inputMode; }
  const std::string& GetName() const { return m_name; }
  const MixerUnitAddress& Address() const { return m_address; }
  CMixerStrip* Partner() const { return m_partner; }
  // The strip whose slots hold the inserts this strip plays: a pair's left side for its right.
  CMixerStrip* InsertHolder() { return m_paired && m_rightHand && m_partner ? m_partner : this; }
  const CMixerStrip* InsertHolder() const { return m_paired && m_rightHand && m_partner ? m_partner : this; }
  IMixChannel* Channel() const { return m_channel; }
  CMixer* Mixer() const { return m_mixer; }

  void ResendParam(uint32_t code, int index, int extra, BOOL propagate);
  BOOL GetParams(MixerUnitParams* block, BOOL withInserts) const;
  void ApplyParams(const MixerUnitParams* block, BOOL withInserts);
  void SetParams(const MixerUnitParams* block);
  std::string GetDisplayName() const;
  std::string GetTag() const;

  void SetLock(uint32_t bits, BOOL on);
  BOOL IsLocked(uint32_t bits) const;
  // Level 1.0 = full scale as meter steps 0..32.
  static int MeterStep(float level);
  void ReadMeter(BOOL reset, BOOL both);
  void GetMeter(int* level, int* peak) const;
  void GetStereoMeter(int* levelL, int* levelR, int* peakL, int* peakR) const;
  void OnMixerEvent(int code, int argument);
  void RefreshActive();

  // Inserts (a pair's live on its left side).
  CInsertEffect* GetInsert(int slot) const;
  int CountInserts() const;
  int NthFilledSlot(int n) const;
  void SetInsertBySpec(int slot, const InsertEffectSpec* spec, BOOL on);
  void GetInsertState(int slot, InsertEffectState* state) const;
  void GetInsertSpec(int slot, InsertEffectSpec* spec) const;
  // On the strip that holds the effects (a pair's left side); AUX strips take none.
  void SetInsertInfo(int slot, const InsertEffectInfo* info);
  void GetInsertInfo(int slot, InsertEffectInfo* info) const;
  void ReleaseInserts();
  void ReportInsertDelay();
  // Every insert told the knob operation setting.
  void NotifyInserts(int knobMode);

  // Storage: the strip stream (named by the tag, or "UNIT") and its effects' storage.
  HRESULT Save(IStorage* storage, BOOL useTag);
  HRESULT Load(IStorage* storage, BOOL useTag);
  HRESULT SaveInsert(IStorage* fx, int slot);
  // An effect's settings as a compound file in a new global memory block (null when the slot
  // is empty or anything fails), and read back from one into the slot's effect.
  HGLOBAL CopyInsert(int slot) const;
  void PasteInsert(HGLOBAL memory, int slot);
  HRESULT LoadInsert(IStorage* fx, int slot, const MixerUnitParams* block);

  // The strip's MIDI port in the song, which its automation is recorded on and played to.
  void RegisterPort(const GUID& owner);
  void UnregisterPort();
  int Port() const { return m_port; }
  const GUID& PortOwner() const { return m_portOwner; }
  CStripAutomation* Automation() const { return m_automation; }

  // Pairs.
  // Whether the strip is now as asked; a pair that cannot be made or parted stays as it was.
  BOOL SetPair(BOOL on, int operation, BOOL work);
  void SyncAuxPair(int aux, int operation);
  void SyncBusPair(int bus, int operation);

 private:
  friend class CInsertEffect;
  bool IsMasterOrEff() const { return m_address.kind == kMaster || m_address.kind == kEff; }
  BOOL IsMe() const { return IsMasterOrEff() ? TRUE : FALSE; }
  // The partner that a propagated change reaches, or null.
  CMixerStrip* PropagationPartner(BOOL propagate) const;
  void NotifyChange(uint32_t code, int index, int value, int extra);
  int ReadSend(const std::array<CMixerStrip*, 4>& targets, int send,
               HRESULT (STDMETHODCALLTYPE IMixChannel::*get)(IMixChannel*, int*), int fallback) const;
  void ApplySends(const MixerUnitParams* b);
  void ApplyInserts(const MixerUnitParams* b);
  BOOL MakePair(int operation);
  BOOL BreakPair();
  BOOL ReplaceInserts(CMixerStrip* source, int n, const MixPairRecord* records);
  BOOL EffSendForced(int send) const { return m_address.kind == kEff && send <= m_address.index; }
  IMixChannel* TargetChannel(CMixerStrip* target) const { return target ? target->m_channel : nullptr; }

  // A stored effect this computer cannot make: kept as read, and written back unchanged until
  // the slot is given another effect.
  struct KeptInsert {
    bool present = false;
    int32_t enabled = 0, index = -1;
    GUID clsid{};
    std::vector<BYTE> info;      // its "FXINFO" stream
    std::vector<BYTE> state;     // its own stream
    bool hasState = false;
  };
  void WriteBody(class ByteWriter& w, const MixerUnitParams& p) const;
  bool ReadBody(class ByteReader& r, MixerUnitParams* p, std::array<GUID, 4>* classes, GUID* owner);

  std::array<KeptInsert, 4> m_kept;
  CMixer* m_mixer = nullptr;
  CMixerUnit* m_unit = nullptr;
  IMixChannel* m_channel = nullptr;
  std::array<std::unique_ptr<CInsertEffect>, 4> m_inserts;
  std::array<CMixerStrip*, 4> m_effTargets{};
  std::array<CMixerStrip*, 4> m_auxTargets{};
  std::array<CMixerStrip*, 4> m_busTargets{};
  CMixerStrip* m_masterTarget = nullptr;
  CMixerStrip* m_partner = nullptr;
  CMixerStrip* m_hiddenRight = nullptr;  // owned: the right side of MASTER and EFF
  MixerUnitAddress m_address{};
  int m_inputMode = 1;
  std::string m_name;
  BOOL m_paired = FALSE;
  BOOL m_solo = FALSE;
  BOOL m_mute = FALSE;
  BOOL m_rightHand = FALSE;
  int m_automationMode = 0;  // kept here until the strip's automation exists
  float m_level = 0.0f;
  float m_peak = 0.0f;
  uint32_t m_lockBits = 0;
  int m_port = 0;
  GUID m_portOwner{};
  CStripAutomation* m_automation = nullptr;  // the document's, while the port is registered
};

}  // namespace zep::mixer
