// A soft-synth unit of the mixer's rack: one VST instrument the engine runs and one SYNTH strip
// per output of it, pairs where the instrument's outputs are stereo pins.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "plugins/waveblend/model/Mixer.h"

namespace zep::mixer {

class CSynthUnit;

// What the mixer hands out for one rack position (cleared, id -1, for none).
struct SynthUnitInfo {
  int32_t unitIndex = 0;
  int32_t id = -1;
  InsertEffectSpec spec{};
  int32_t on = 0;
  int32_t value = 0;
  std::string name;
  int32_t stripCount = 0;
};

// One output of an instrument: its pair flag (1 on the first of two stereo pins) and its name.
struct SynthOutput {
  uint32_t pairFlag = 0;
  std::string name;
};

// The host-side object of a unit's instrument (made by MixerHost::CreateSynthClient): programs,
// the MIDI port the song plays it through, its settings as program and bank data.
class SynthClient {
 public:
  virtual ~SynthClient() = default;
  // Handed to the engine with the request; the plug-in's requests reach the client through it.
  virtual IMixVstHost* Host() = 0;
  // The engine made the instrument: its programs are read and it becomes a MIDI destination of
  // the song (the stored registration, or a new one for all zeros).
  virtual BOOL Attach(IMixInsert* synth, CSynthUnit* unit, const InsertEffectSpec& spec, const BYTE midi[16]) = 0;
  // Before the engine's object goes: the editor closed, the MIDI port given back.
  virtual void Detach() = 0;
  virtual std::vector<SynthOutput> GetOutputs() = 0;
  // The bank as the stream "SS" of the unit's storage.
  virtual HRESULT SaveState(IStorage* unit) = 0;
  virtual HRESULT LoadState(IStorage* unit) = 0;
  virtual void GetProgram(std::string* name, int* index) = 0;
  virtual void SetProgram(int index) = 0;
  // The current program's name.
  virtual void SetProgramName(const std::string& name) = 0;
  // The user's knob operation (0 rotate, 1 straight), for the plug-in's own editor.
  virtual void SetKnobMode(int mode) = 0;
  virtual uint32_t UniqueId() = 0;
  virtual std::string PluginName() = 0;
  virtual void GetMidiData(BYTE data[16]) = 0;
  virtual void SetUnitIndex(int index) = 0;
};

class CSynthUnit final : public CMixerUnit {
 public:
  CSynthUnit() = default;
  ~CSynthUnit() override;
  CSynthUnit(const CSynthUnit&) = delete;
  CSynthUnit& operator=(const CSynthUnit&) = delete;

  // The unit around a new instrument; false (and the unit empty) when it cannot be made.
  BOOL Create(CMixer* mixer, const InsertEffectSpec* spec, int id);
  // An empty unit of the mixer, to be read from a storage.
  void Attach(CMixer* mixer, int id);
  void Clear();
  void SetIndex(int index);
  int GetIndex() const { return m_index; }
  int GetId() const { return m_id; }
  BOOL GetInfo(SynthUnitInfo* info) const;
  void SetOn(BOOL on);
  BOOL IsOn() const;
  void SetProgram(int index);
  int GetProgram() const;
  SynthClient* Client() const { return m_client.get(); }
  IMixInsert* Instrument() const { return m_synth; }
  const InsertEffectSpec& Spec() const { return m_spec; }

  int GetStripCount(int kind) const override;
  CMixerStrip* FindStrip(const MixerUnitAddress& address) const override;
  std::string GetKindName(int kind) const override;
  std::string GetKindTag(int kind) const override;
  void ResendParamAll(int mask, uint32_t code, int index, int extra) override;
  void SetMuteAll(int mask, BOOL mute, int extra) override;
  void SetSoloAll(int mask, BOOL solo, int extra) override;
  void SetAutomationModeAll(int mask, int mode, int extra) override;
  BOOL SetPair(const MixerUnitAddress& address, BOOL on, int request) override { return FALSE; }
  void UpdateMeters(BOOL reset) override;
  // The instrument first, then its strips' inserts.
  void NotifyInserts(int knobMode) override;
  void SyncBusPair(int bus, int operation) override;
  void SyncAuxPair(int aux, int operation) override;
  BOOL ReleaseOutputPort(int port, BOOL includeMaster) override;
  void OnMixerEvent(int code, int argument) override;
  void RefreshSolo() override;
  int CountSolo() const override;
  // The unit's storage: "SSINFO" (the instrument's record), the instrument's bank ("SS") and
  // the strips "SYNTH1", "SYNTH2", ...
  HRESULT SaveStrips(IStorage* storage) override;
  HRESULT LoadStrips(IStorage* storage) override;
  // LoadStrips' answer for a readable instrument record this computer cannot play (not
  // installed, or failing to start); the unit is left empty.
  static constexpr HRESULT kInstrumentMissing = REGDB_E_CLASSNOTREG;

 private:
  // The instrument through the engine, from a spec (stored null) or a song's record.
  BOOL MakeInstrument(const InsertEffectSpec& spec, const InsertEffectInfo* stored);
  // One strip per output, set to the defaults, paired and named, each playing its output.
  BOOL BuildStrips();
  void DeleteStrips();
  template <class F>
  void ForStrips(int mask, F&& f);

  IMixInsert* m_synth = nullptr;
  std::unique_ptr<SynthClient> m_client;
  InsertEffectSpec m_spec{};
  std::string m_name;
  std::vector<std::unique_ptr<CMixerStrip>> m_strips;
  int m_id = -1;
};

}  // namespace zep::mixer
