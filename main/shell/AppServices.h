// What the application object offers the song model and the plug-in host, apart from its
// windows: the MIDI and audio port maps, the soft-synth channel settings of the system store,
// the registry list of plug-ins and the installed effects (from the audio plug-in scanner or the
// engine core). The program's CBrevanoApp and the tests' windowless stand-in both build on it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "main/host/HostApp.h"
#include "main/host/PluginEnumrater.h"
#include "main/shell/WaveFileMap.h"
#include "main/song/PortMap.h"
#include "main/song/SongApp.h"

struct IEngineLink;

class CAppServices : public ISongApp, public IHostApp {
 public:
  CAppServices();
  virtual ~CAppServices();
  CAppServices(const CAppServices&) = delete;
  CAppServices& operator=(const CAppServices&) = delete;

  // Builds the registry list of plug-ins, which every song's managers open from (once; later
  // registrations are seen at the next start).
  void CreatePluginList();
  void DeletePluginList();
  CPluginEnumrater* GetPluginList() const { return m_plugins; }
  // The engine core (its IEngineLink is kept); null detaches it.
  void SetEngineCore(IUnknown* core);
  IEngineLink* GetEngineLink() const { return m_engine; }

  // IHostApp: the effect list, from the audio plug-in scanner or else the engine core.
  HRESULT GetEffectCount(UINT* count) override;
  HRESULT GetEffectInfo(int index, MPEFFECTINFO* out, DWORD flags) override;
  BOOL StoreThruProfile(const DWORD thru[3]) override;
  std::string GetApplicationName() override { return "Zep"; }
  DWORD m_thruProfile[3] = {};

  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &m_midiOut : &m_midiIn; }
  CAudioPortMap* GetAudioPortMap(int index) override { return index ? &m_audio2 : &m_audio1; }
  const DWORD* FindSoftSynthChannels(DWORD id) override;
  IPlugScan* GetPlugScan() override { return m_plugScan; }
  void EnterWaveFileName(const char* path, DWORD value) override { m_waveFiles.SetAt(path, value); }
  CWaveFileMap& GetWaveFileMap() { return m_waveFiles; }

  std::map<DWORD, std::vector<DWORD>> m_softSynths;  // id -> 64 values
  IPlugScan* m_plugScan = nullptr;

  // The default soft synths: instruments of the scanner that the profile names.
  struct DefaultSoftSynth {
    LONG kind = 0;
    DWORD values[4] = {};  // the identifier first
    std::string name;
    LONG index = -1;  // in the scanner's instrument list
    std::string path;  // the folder text and the file inside it
  };
  // Reads the profile's list ("kind,key,number" by `value(0)`, `value(1)`, ... until an empty
  // one) against the scanner's instruments, each keyed by its folder text and file text; kind 4
  // only, a key and number that match no instrument are passed over. Nothing without a scanner.
  void LoadDefaultSoftSynths(const std::function<std::string(int)>& value);
  const std::vector<DefaultSoftSynth>& DefaultSoftSynths() const { return m_defaultSynths; }
  void SetDefaultSoftSynthList(std::vector<DefaultSoftSynth> list) { m_defaultSynths = std::move(list); }
  std::vector<DWORD> GetDefaultSoftSynths() override;

 private:
  CMidiPortMap m_midiOut, m_midiIn;
  CAudioPortMap m_audio1, m_audio2;
  CPluginEnumrater* m_plugins = nullptr;
  IEngineLink* m_engine = nullptr;
  UINT m_effectCount = 0;  // cached once known
  CWaveFileMap m_waveFiles;
  std::vector<DefaultSoftSynth> m_defaultSynths;
};
