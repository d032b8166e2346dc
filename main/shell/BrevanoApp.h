// Stand-in for the application object: the port maps, soft-synth channel settings and message
// boxes that the song document reads. The application shell replaces it.
#pragma once

#include <map>
#include <vector>

#include "main/host/HostApp.h"
#include "main/host/PluginEnumrater.h"
#include "main/host/record/MidiRecorder.h"  // StepSettings
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"
#include "main/song/SongWindow.h"

struct IEngineLink;


class CBrevanoApp : public ISongApp, public ISongMessageBox, public IHostApp {
 public:
  CBrevanoApp();
  ~CBrevanoApp();

  // Start-up: builds the registry list of plug-ins, which every song's managers open from.
  void InitInstance();
  CPluginEnumrater* GetPluginList() const { return m_plugins; }
  // The engine core (its IEngineLink is kept); null detaches it.
  void SetEngineCore(IUnknown* core);

  // IHostApp: the effect list, from the audio plug-in scanner or else the engine core.
  HRESULT GetEffectCount(UINT* count) override;
  HRESULT GetEffectInfo(int index, MPEFFECTINFO* out, DWORD flags) override;
  BOOL StoreThruProfile(const DWORD thru[3]) override;
  std::string GetApplicationName() override { return "Zep"; }
  // Without a note palette: 960, 960, 100, 64.
  void GetStepSettings(StepSettings* out) const;
  DWORD m_thruProfile[3] = {};

  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &m_midiOut : &m_midiIn; }
  CAudioPortMap* GetAudioPortMap(int index) override { return index ? &m_audio2 : &m_audio1; }
  const DWORD* FindSoftSynthChannels(DWORD id) override;
  // Answers queued by tests; IDOK when none is queued (no window to ask in).
  int ShowMessageBox(UINT stringId, UINT type) override;
  IPlugScan* GetPlugScan() override { return m_plugScan; }

  void QueueAnswer(int answer) { m_answers.push_back(answer); }
  std::vector<UINT> m_askedStrings;
  std::map<DWORD, std::vector<DWORD>> m_softSynths;  // id -> 64 values
  IPlugScan* m_plugScan = nullptr;

 private:
  CMidiPortMap m_midiOut, m_midiIn;
  CAudioPortMap m_audio1, m_audio2;
  std::vector<int> m_answers;
  CPluginEnumrater* m_plugins = nullptr;
  IEngineLink* m_engine = nullptr;
  UINT m_effectCount = 0;  // cached once known
};
