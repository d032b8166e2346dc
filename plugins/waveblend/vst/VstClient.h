// The mixer's side of one VST plug-in the engine runs: its programs and their names, the answers
// to its host requests, its idle calls, its MIDI link to the song (a port of the host's, whose
// events reach the plug-in in double-buffered lists) and its settings as program and bank data,
// in the song's streams and in .fxp/.fxb files. `CVstEffectClient` is the client of an insert
// effect, made for its slot by the document.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "interfaces/MPHost.h"
#include "platform/afx/ui/Messages.h"
#include "platform/com/Object.h"
#include "platform/vst/Aeffect.h"
#include "plugins/waveblend/effects/VstTime.h"
#include "plugins/waveblend/engine/MixEngine.h"
#include "plugins/waveblend/model/MixerStrip.h"
#include "plugins/waveblend/model/SynthUnit.h"

namespace zep::vsthost {
class PresetReader;
class PresetWriter;
}  // namespace zep::vsthost

namespace zep::mixvst {

class CVstClient;

// Messages a client posts to its editor window (no parameters unless named).
inline constexpr UINT WM_VSTC_STATECHANGED = zep::mixer::kNoticeStateChanged;
inline constexpr UINT WM_VSTC_SIZEWINDOW = WM_USER + 0x3E;  // wParam width, lParam height
inline constexpr UINT WM_VSTC_PROGRAMCHANGED = zep::mixer::kNoticeProgramChanged;
inline constexpr UINT WM_VSTC_NAMECHANGED = zep::mixer::kNoticeNameChanged;
inline constexpr UINT WM_VSTC_PRESETLOADED = zep::mixer::kNoticePresetLoaded;

// Message string ids.
inline constexpr UINT kStrNoPage = 32833, kStrFailedToCreate = 32834, kStrCannotFindPlugins = 32950, kStrFormatNotSupported = 32954,
                      kStrFailedToOpenFile = 32955, kStrFailedToWriteFile = 32956, kStrFailedToCreateFile = 32957,
                      kStrUnknownError = 32967;

// What a client asks of the mixer's document.
class VstClientSite {
 public:
  virtual ~VstClientSite() = default;
  virtual zep::mixfx::CVstTimeInfoMap& VstTime() = 0;
  // audioMasterGetTime: the song's transport and position brought up to date, then the record.
  virtual const zep::vst::VstTimeInfo* GetVstTime(const void* client, int32_t filter) = 0;
  // The two latency words of the host's audio format (0 when unknown).
  virtual int GetInputLatency() { return 0; }
  virtual int GetOutputLatency() { return 0; }
  virtual std::string PlugName(const zep::mixer::InsertEffectSpec& spec) const = 0;
  // A message box: the text alone, or "text (name)".
  virtual void ShowError(UINT stringId, const std::string& name) = 0;
  // A MIDI destination of the host for the client: its port and the host's name for it; the
  // owner id names the port again in a later session (all zero: a new port).
  virtual bool RegisterMidi(CVstClient* client, const std::string& name, GUID* owner, int* port,
                            std::string* hostName) = 0;
  virtual void UnregisterMidi(CVstClient* client, int port) = 0;
  // The processing delay in samples the plug-in of a registered port adds, for the host.
  virtual void SetHostPortDelay(int port, int delay) {}
  // A MIDI message from a plug-in, to the host's port for plug-in output (dropped without one).
  virtual void SendPluginMidi(BYTE status, BYTE data1, BYTE data2) = 0;
  // A key message an editor did not use, for the main window's shortcut keys; true when the
  // host took it.
  virtual bool ForwardKey(const MSG&) { return false; }
};

class CVstClient {
 public:
  explicit CVstClient(VstClientSite* site, uint32_t currentId = 0);
  virtual ~CVstClient();
  CVstClient(const CVstClient&) = delete;
  CVstClient& operator=(const CVstClient&) = delete;

  // The object the engine is handed with the request; the plug-in's requests come through it.
  IMixVstHost* HostObject();
  // Takes the engine's plug-in (a reference of its own) and reads its programs.
  BOOL AttachPlugin(IMixVstPlugin* plugin, const zep::mixer::InsertEffectSpec& spec,
                    const zep::mixer::MixerUnitAddress& address);
  void ReleasePlugin();
  IMixVstPlugin* Plugin() const { return m_plugin; }
  const zep::mixer::InsertEffectSpec& Spec() const { return m_spec; }
  const zep::mixer::MixerUnitAddress& Address() const { return m_address; }
  uint32_t CurrentId() const { return m_currentId; }

  // Programs. A negative program, or one past the plug-in's count, changes nothing (the latter
  // still tells the editor).
  int GetProgramCount() const;
  int GetPrograms(std::vector<std::string>* names);
  void SetProgram(int n);
  int GetProgram();
  std::string GetName();
  void SetName(const std::string& name);
  void SetProgramName(int index, const std::string& name);
  std::string GetProgramName(int index);
  // The cached names: by the plug-in's indexed names, else (unless onlyIfCheap) by switching
  // through every program and back.
  BOOL RefreshProgramNames(BOOL onlyIfCheap);
  const std::vector<std::string>& CachedNames() const { return m_programNames; }
  void SetCachedProgramName(int index, const std::string& name);

  int GetParameterCount() const;
  uint32_t GetUniqueId() const;
  BOOL HasChunks() const;
  BOOL HasOwnEditor() const;
  int GetLatency() const;
  std::string GetPluginName() const;
  void SetKnobMode(int mode);

  // Idle: effIdle (true while the plug-in wants more) and the editor's effEditIdle, not re-entered.
  BOOL Idle();
  void EditorIdle();
  // The editor window the posts go to (null: none open).
  void SetEditor(HWND editor);
  HWND Editor() const { return m_editor; }
  // The plug-in's own editor inside a native window, its size, and the keys typed into it
  // (TRUE when the plug-in took the key).
  BOOL OpenPluginEditor(uintptr_t nativeWindow);
  void ClosePluginEditor();
  HRESULT GetEditorRect(zep::vst::ERect* rect);
  BOOL WantsKeys();
  BOOL KeyDown(const zep::vst::VstKeyCode& key);
  BOOL KeyUp(const zep::vst::VstKeyCode& key);
  // A key message the editor and the plug-in left, to the host (the main window's keys).
  BOOL ForwardKey(const MSG* msg);
  // The editor title: the host name, with the plug-in's delay when it has one.
  std::string GetEditorTitle() const;

  // The plug-in's requests.
  intptr_t HandleRequest(int opcode, int index, intptr_t value, void* ptr, float opt);

  // Program and bank data. The bytes from a file or a stream are checked whole before the
  // plug-in sees any of them; a damaged or foreign file changes nothing and says why.
  HRESULT SaveBank(zep::vsthost::PresetWriter& w);
  HRESULT SaveProgram(zep::vsthost::PresetWriter& w, int n);
  HRESULT LoadFx(const std::vector<uint8_t>& bytes);
  // The bank as a stream of a song's storage.
  HRESULT SaveStream(IStorage* storage, const std::string& name);
  HRESULT LoadStream(IStorage* storage, const std::string& name);
  // A file is written beside its target and renamed over it once complete.
  HRESULT SaveFile(const std::string& path, BOOL bank);
  HRESULT LoadFile(const std::string& path);
  // The name the client's MIDI port is registered under.
  virtual std::string GetHostName() const { return GetPluginName(); }
  // The insert on, and switched as the user's change.
  virtual BOOL IsEnabled() const { return FALSE; }
  virtual void SetEnabledByUser(BOOL) {}

  // MIDI from the song.
  void EnableMidi(const BYTE data[16]);
  void DisableMidi();
  BOOL MidiEnabled() const { return m_midiEnabled; }
  int HostId() const { return m_hostId; }
  const BYTE* HostData() const { return m_hostData; }
  const std::string& HostName() const { return m_hostName; }
  // The events of one slice of the song for this client's port, handed to the plug-in.
  HRESULT ProcessHostEvents(IMPEventListLocal* events, bool timeIsOffset);
  void SendEvents(zep::vst::VstEvents* events);
  zep::mixfx::CVstEventBuffer* CurrentEventBuffer() { return m_events[m_current].get(); }
  // Events from the plug-in: MIDI messages to the host, system exclusive not passed on.
  void ReceiveEvents(const zep::vst::VstEvents* events);

 protected:
  // The address follows the owner's place (a soft-synth unit's position in the rack).
  void SetUnitWord(int unit) { m_address.unit = unit; }
  void ShowError(UINT id, const std::string& name) const;
  void ReportError(UINT id) const { ShowError(id, {}); }
  void Post(UINT message, WPARAM w = 0, LPARAM l = 0) const;
  VstClientSite* Site() const { return m_site; }

  intptr_t Ask(int opcode, int index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const;
  const zep::vst::AEffect* Effect() const;

 private:
  class HostPart;
  std::string ReadText(int opcode, int index, const char* preset) const;
  void SendName(const std::string& name);
  HRESULT SaveProgramData(zep::vsthost::PresetWriter& w, int n, bool chunk);
  HRESULT LoadProgram(zep::vsthost::PresetReader& r, int n, int32_t kind);
  void RegisterWithHost(const BYTE data[16]);
  void UnregisterFromHost();
  // A value the host keeps for the client's port: the plug-in's delay.
  void SetHostValue(int id, int value) const;

  VstClientSite* m_site;
  HostPart* m_host = nullptr;
  IMixVstPlugin* m_plugin = nullptr;
  zep::mixer::InsertEffectSpec m_spec{};
  zep::mixer::MixerUnitAddress m_address{};
  HWND m_editor = nullptr;
  int m_program = 0;
  std::vector<std::string> m_programNames;
  uint32_t m_currentId = 0;
  bool m_idleGuard = false;
  // Read by the audio stream's block, which reaches the object through the host's table.
  std::atomic<BOOL> m_midiEnabled{FALSE};
  std::atomic<int> m_hostId{0};
  BYTE m_hostData[16] = {};
  std::string m_hostName;
  std::unique_ptr<zep::mixfx::CVstEventBuffer> m_events[2];
  int m_current = 0;
};

// The client of a VST effect in an insert slot: what the strip's slot needs of it.
class CVstEffectClient final : public CVstClient, public zep::mixer::InsertClient {
 public:
  using CVstClient::CVstClient;
  IMixVstHost* Host() override { return HostObject(); }
  BOOL Attach(zep::mixer::CMixerStrip* strip, int slot, const zep::mixer::InsertEffectSpec* spec,
              IMixInsert* fx) override;
  HRESULT SaveState(IStorage* fx, int slot) override;
  HRESULT LoadState(IStorage* fx, int slot) override;
  bool SaveBytes(std::vector<BYTE>* bytes) override;
  bool LoadBytes(const std::vector<BYTE>& bytes) override;
  void GetProgram(std::string* name, int* index) override;
  uint32_t UniqueId() override { return GetUniqueId(); }
  std::string PluginName() override { return GetPluginName(); }
  void GetMidiData(BYTE data[16]) override;
  void RestoreMidi(const BYTE data[16]) override;
  void SetKnobMode(int mode) override { CVstClient::SetKnobMode(mode); }
  std::string GetHostName() const override;
  BOOL IsEnabled() const override;
  void SetEnabledByUser(BOOL on) override;
  int InsertIndex() const { return m_slot; }

 private:
  zep::mixer::CMixerStrip* m_strip = nullptr;
  int m_slot = -1;
};

// The client of a soft-synth unit's instrument: a MIDI destination of the song for its whole
// life, its outputs told from the plug-in's pins, its bank in the unit's stream "SS".
class CVstSynthClient final : public CVstClient, public zep::mixer::SynthClient {
 public:
  using CVstClient::CVstClient;
  IMixVstHost* Host() override { return HostObject(); }
  BOOL Attach(IMixInsert* synth, zep::mixer::CSynthUnit* unit, const zep::mixer::InsertEffectSpec& spec,
              const BYTE midi[16]) override;
  void Detach() override;
  // One output per pin: a stereo pin starts a pair (flag 1) or ends one (0); another pin, or a
  // pin the plug-in does not describe, plays alone.
  std::vector<zep::mixer::SynthOutput> GetOutputs() override;
  HRESULT SaveState(IStorage* unit) override { return SaveStream(unit, "SS"); }
  HRESULT LoadState(IStorage* unit) override { return LoadStream(unit, "SS"); }
  void GetProgram(std::string* name, int* index) override;
  void SetProgram(int index) override { CVstClient::SetProgram(index); }
  using CVstClient::SetProgramName;
  void SetProgramName(const std::string& name) override { CVstClient::SetName(name); }
  void SetKnobMode(int mode) override { CVstClient::SetKnobMode(mode); }
  uint32_t UniqueId() override { return GetUniqueId(); }
  std::string PluginName() override { return GetPluginName(); }
  void GetMidiData(BYTE data[16]) override;
  void SetUnitIndex(int index) override { SetUnitWord(index); }
  BOOL IsEnabled() const override;
  void SetEnabledByUser(BOOL on) override;

 private:
  zep::mixer::CSynthUnit* m_unit = nullptr;
};

}  // namespace zep::mixvst
