// An application for the dialogs' tests that answers every call with nothing kept: each test's
// own application overrides what its dialog uses.
#pragma once

#include "main/dialogs/SettingsApp.h"
#include "main/shell/AudioSetup.h"

// Most pointers come back null, switches false and lists empty, so a test whose dialog follows
// such a pointer has to override that call. The object itself holds two port maps and one audio
// setup, which live as long as it does.
class SettingsAppStubs : public ISettingsApp {
 public:
  IEngineCore* GetEngineCore() override { return nullptr; }
  bool HasActiveSong() override { return false; }
  bool IsSongRunning() override { return false; }
  CMidiPortMap* GetSongPortMap(bool) override { return nullptr; }
  // The destination port is left exactly as the caller passed it.
  void CopyChannelData(const CMidiPort&, CMidiPort*) override {}
  // The song setters report FALSE and store nothing, which agrees with HasActiveSong and
  // IsSongRunning answering false.
  BOOL SongSetThruSettings(const AppThruSettings&) override { return FALSE; }
  BOOL SongSetSyncSettings(const SyncWords&) override { return FALSE; }
  BOOL SongSetFilterSettings(const FilterSettings&) override { return FALSE; }
  BOOL SongSetSysExSettings(const SysExSettings&) override { return FALSE; }
  BOOL SongSetDisplayResolution(int) override { return FALSE; }
  // Unlike GetSongPortMap this gives real maps, one for outputs and one for inputs. The pointer
  // leads to a member, so what a dialog changes in a map is still there at the next call and can
  // be examined by the test.
  CMidiPortMap* GetMidiPortMap(bool output) override { return output ? &m_outs : &m_ins; }
  void RefreshMidiPorts() override {}
  // The answer is -1 for any port, even after SetPortOrder, which drops what it is given.
  int GetPortOrder(int, int) override { return -1; }
  void SetPortOrder(int, const int*, int) override {}
  void OnMidiInputOpened(int) override {}
  void UpdateSongPortMaps() override {}
  std::vector<ToneGeneratorEntry> GetToneGenerators() override { return {}; }
  std::vector<std::array<DWORD, 4>> GetToneGeneratorDetails() override { return {}; }
  void ReloadToneGenerators() override {}
  IDatabaseManager* GetDatabaseManager() override { return nullptr; }
  std::vector<SoftSynthToneMap> GetSoftSynthToneMaps() override { return {}; }
  void ApplyToneGenerators(const std::vector<const CMidiPort*>&, const std::vector<SoftSynthToneMap>&) override {}
  // Each call builds a fresh default value. The matching setter discards its argument, so a test
  // that checks what a dialog saved must override the setter.
  AppThruSettings GetThruSettings() override { return {}; }
  void SetThruSettings(const AppThruSettings&) override {}
  FilterSettings GetFilterSettings() override { return {}; }
  void SetFilterSettings(const FilterSettings&) override {}
  SysExSettings GetSysExSettings() override { return {}; }
  void SetSysExSettings(const SysExSettings&) override {}
  std::vector<OpenPort> GetOpenPortList(bool) override { return {}; }
  // Neither output is written on this false answer; the caller's variables keep what they held.
  bool GetRemoteSetup(int, int*, std::vector<BYTE>*) override { return false; }
  void SetRemoteSetup(int, const std::vector<BYTE>&) override {}
  IPlugScan* GetPlugScan() override { return nullptr; }
  std::vector<SoftSynthDefault> GetDefaultSoftSynths() override { return {}; }
  void SetDefaultSoftSynths(const std::vector<SoftSynthDefault>&, const std::vector<int>&) override {}
  std::vector<std::pair<std::string, std::string>> GetRemoteEditors() override { return {}; }
  SyncWords GetSyncSettings() override { return {}; }
  void SetSyncSettings(const SyncWords&) override {}
  SyncWords GetSongSyncSettings() override { return {}; }
  // A fixed non-zero answer, which SetMtcFrame does not change.
  int GetMtcFrame() override { return 3; }
  void SetMtcFrame(int) override {}
  // Stays at 960 whatever SetDisplayResolution receives.
  int GetDisplayResolution() override { return 960; }
  void SetDisplayResolution(int) override {}
  void RedrawBars() override {}

  IEngineLink* GetEngineLink() override { return nullptr; }
  HWND GetMainWindow() override { return nullptr; }
  int GetAudioMode() override { return 0; }
  void ToggleAudioMode(int) override {}
  void TurnAudioOff() override {}
  // Returns a reference to the member, so a caller that holds on to it sees the values of a later
  // SetAudioSetup.
  const AudioSetup& GetAudioSetup() override { return m_setup; }
  // The one setter here that keeps its value: GetAudioSetup returns it afterwards.
  void SetAudioSetup(const AudioSetup& setup) override { m_setup = setup; }
  // Fails without touching the setup passed in.
  bool OpenAudioDevices(AudioSetup*, bool) override { return false; }
  void RebuildAudioPorts() override {}
  AppAudioValues GetAudioValues() override { return {}; }
  void SetAudioValues(const AppAudioValues&) override {}
  std::vector<AudioMixerEntry> GetAudioMixers() override { return {}; }
  BOOL SongEnableAudioClient(BOOL) override { return FALSE; }
  // Zero here, so a dialog that divides by the rate needs a test that overrides this.
  DWORD SongGetSampleRate() override { return 0; }
  BOOL SongSetSampleRate(DWORD) override { return FALSE; }
  int SongGetBitDepth() override { return 1; }
  BOOL SongSetBitDepth(int) override { return FALSE; }
  BOOL SongSetMidiOffset(int) override { return FALSE; }
  BOOL SongSetVstLatencyCorrection(int) override { return FALSE; }
  BOOL SongSetDiskSettings(int, int, int) override { return FALSE; }
  ClickSettings GetMetronomeSettings() override { return {}; }
  void SetMetronomeSettings(const ClickSettings&) override {}
  int SongGetClickSwitch() override { return 0; }
  BOOL SongSetMetronomeSettings(const ClickSettings&) override { return FALSE; }
  // Behaves as if no entry had ever been written: the caller gets its own fallback back, also
  // after WriteProfileInt.
  int GetProfileInt(const char*, const char*, int fallback) override { return fallback; }
  void WriteProfileInt(const char*, const char*, int) override {}
  AppRecordSettings GetRecordSettings() override { return {}; }
  void SetRecordSettings(const AppRecordSettings&) override {}
  // Writes both results even though there is no song, so the caller never reads unset values. Both
  // pointers must be valid.
  void SongGetPunch(int* in, int* out) override { *in = *out = 0; }
  BOOL SongSetRecordSettings(const AppRecordSettings&) override { return FALSE; }
  // A non-empty path, so file names built from it start at the root.
  std::string GetProgramFolder() override { return "/"; }
  ITimeFields* CreateTimeFields() override { return nullptr; }

 private:
  CMidiPortMap m_outs, m_ins;
  AudioSetup m_setup;
};
