// The application as the settings dialogs see it: the engine core, the active song and what
// the dialogs hand it, the MIDI port maps with the user's order, and the settings records the
// application keeps and writes to its profile when the program ends. The program serves it
// (the song's own code stays in the program: the dialogs' library calls none of it).
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "main/song/PortMap.h"
#include "main/song/TransportSettings.h"
#include "platform/win32/Export.h"
#include "platform/win32/Types.h"

ZEP_PUBLIC_BEGIN(zep_dialogs)

struct AudioSetup;
class ITimeFields;
struct IEngineCore;
struct IEngineLink;
struct IPlugScan;
struct IDatabaseManager;

// A tone-generator model the active song's data-entry database knows: its name, its maker's
// group text and its identity, the four values a port keeps per channel.
struct ToneGeneratorEntry {
  std::string name;
  std::string group;
  std::array<DWORD, 4> id{};
};

// A soft synthesizer's tone map: its VST unique identifier and the model of each channel.
struct SoftSynthToneMap {
  DWORD uniqueId = 0;
  std::array<std::array<DWORD, 4>, 16> channels{};
};

// A default soft synthesizer: the instrument's name, its file (the scanner's folder text and the
// path inside it), its VST unique identifier and its index among the scanner's instruments
// (-1 when the scanner reports it no more).
struct SoftSynthDefault {
  std::string name;
  std::string path;
  DWORD uniqueId = 0;
  LONG index = -1;
};

// The thru settings as the application keeps them: mode 0 off, 1 on, 2 direct thru; the
// thru-off channel 0 to 15, or -1 for none; a third value passed on unchanged.
struct AppThruSettings {
  int mode = 1;
  int channel = -1;
  DWORD value = 0;
};

// The application's audio values the audio set-up shows: the sample rate (Hz), the MIDI offset
// (100-ns units), VST latency correction, the disk streaming buffer (bytes), its number of
// buffers and the conversion mode, the default audio mixer's class text and the VST folder.
struct AppAudioValues {
  int sampleRate = 44100;
  int midiOffset = 0;
  int vstLatencyCorrection = 0;
  int diskSample = 32768;
  int diskBuffers = 2;
  int interpolation = 0;
  std::string defaultMixer;
  std::string vstFolder;
};

// How recording works: mode 0 realtime, 1 step; type 0 overdubbing, 1 replace, 2 punch in and
// out; the punch positions in ticks; where recorded audio goes; step recording with the played
// velocity; 4 to play during the lead-in; the lead-in in measures; event chase.
struct AppRecordSettings {
  int mode = 0;
  int type = 0;
  int punchIn = 0;
  int punchOut = 0;
  std::string folder;
  std::string fileName;
  int keyboardVelocity = 0;
  int playDuringLeadIn = 4;
  int leadIn = 0;
  int eventChase = 0;
};

// A registered audio mixer: its list identifier, class text and name.
struct AudioMixerEntry {
  DWORD id = 0;
  std::string clsid;
  std::string name;
};

// A present and open MIDI port: its key in the application's map, device number and name.
struct OpenPort {
  int key = 0;
  int device = 0;
  std::string name;
};

class ISettingsApp {
 public:
  virtual IEngineCore* GetEngineCore() = 0;

  // ---- The active song ----
  virtual bool HasActiveSong() = 0;
  // Playing or recording (the dialogs then refuse to apply).
  virtual bool IsSongRunning() = 0;
  // The song's own port map (output or input); null without a song.
  virtual CMidiPortMap* GetSongPortMap(bool output) = 0;
  // The sixteen channel entries of a port copied into another.
  virtual void CopyChannelData(const CMidiPort& from, CMidiPort* to) = 0;
  // Each hands a record to the song, which refuses while it plays: FALSE then.
  virtual BOOL SongSetThruSettings(const AppThruSettings& thru) = 0;
  virtual BOOL SongSetSyncSettings(const SyncWords& sync) = 0;
  virtual BOOL SongSetFilterSettings(const FilterSettings& filters) = 0;
  virtual BOOL SongSetSysExSettings(const SysExSettings& sysEx) = 0;
  virtual BOOL SongSetDisplayResolution(int ticks) = 0;

  // ---- The application ----
  // The application's MIDI port maps (output or input).
  virtual CMidiPortMap* GetMidiPortMap(bool output) = 0;
  // Closes every open MIDI device and lists the engine's devices again, all closed, with the
  // user's order from the profile.
  virtual void RefreshMidiPorts() = 0;
  // Direction 0 input, 1 output.
  virtual int GetPortOrder(int direction, int device) = 0;
  virtual void SetPortOrder(int direction, const int* devices, int count) = 0;
  virtual void OnMidiInputOpened(int device) = 0;
  // Every open song takes the application's port maps.
  virtual void UpdateSongPortMaps() = 0;

  virtual AppThruSettings GetThruSettings() = 0;
  virtual void SetThruSettings(const AppThruSettings& thru) = 0;
  virtual FilterSettings GetFilterSettings() = 0;
  virtual void SetFilterSettings(const FilterSettings& filters) = 0;
  virtual SysExSettings GetSysExSettings() = 0;
  virtual void SetSysExSettings(const SysExSettings& sysEx) = 0;
  // The present and open ports of a direction in the user's order.
  virtual std::vector<OpenPort> GetOpenPortList(bool output) = 0;
  // The remote set-up of a mode (0: the mode in force, whose number goes to *mode); false when
  // none is kept.
  virtual bool GetRemoteSetup(int kind, int* mode, std::vector<BYTE>* data) = 0;
  // The application keeps the set-up (in the profile) and the active song applies it.
  virtual void SetRemoteSetup(int mode, const std::vector<BYTE>& data) = 0;
  // The audio plug-in scanner; null without one.
  virtual IPlugScan* GetPlugScan() = 0;
  // The default soft synthesizers in their order; storing replaces the list and the profile's
  // section, each by its position (`positions` gives the value names).
  virtual std::vector<SoftSynthDefault> GetDefaultSoftSynths() = 0;
  virtual void SetDefaultSoftSynths(const std::vector<SoftSynthDefault>& list, const std::vector<int>& positions) = 0;
  // The tone-generator models and the identities of those with a detail set-up, as the
  // program last read them from the active song's database; reading them again.
  virtual std::vector<ToneGeneratorEntry> GetToneGenerators() = 0;
  virtual std::vector<std::array<DWORD, 4>> GetToneGeneratorDetails() = 0;
  virtual void ReloadToneGenerators() = 0;
  // The active song's data-entry database (not counted); null without.
  virtual IDatabaseManager* GetDatabaseManager() = 0;
  // The soft synthesizers' tone maps the program keeps.
  virtual std::vector<SoftSynthToneMap> GetSoftSynthToneMaps() = 0;
  // The channels of `ports` (copies of the program's output ports) become the program's, port
  // by device and name, and its kept tone maps by port name; `synths` replace the soft
  // synthesizers' maps. Every open song then takes the port maps and binds its instrument
  // ports again.
  virtual void ApplyToneGenerators(const std::vector<const CMidiPort*>& ports, const std::vector<SoftSynthToneMap>& synths) = 0;
  // The registered plug-ins that may edit the remote surface: class text and name.
  virtual std::vector<std::pair<std::string, std::string>> GetRemoteEditors() = 0;
  // The application's synchronisation words (a song is given them again after the devices
  // changed); the offset word is the song's own.
  virtual SyncWords GetSyncSettings() = 0;
  virtual void SetSyncSettings(const SyncWords& sync) = 0;
  virtual SyncWords GetSongSyncSettings() = 0;
  // The MTC frame-rate index 0 to 3.
  virtual int GetMtcFrame() = 0;
  virtual void SetMtcFrame(int index) = 0;
  // 960 or 480; storing writes the profile.
  virtual int GetDisplayResolution() = 0;
  virtual void SetDisplayResolution(int ticks) = 0;
  // The main window redraws its visible bars.
  virtual void RedrawBars() = 0;

  // ---- Audio ----
  // The engine core's audio interface, not counted; null without an engine.
  virtual IEngineLink* GetEngineLink() = 0;
  virtual HWND GetMainWindow() = 0;
  // Bit 0 audio on, bit 1 only during recording and playback.
  virtual int GetAudioMode() = 0;
  virtual void ToggleAudioMode(int bits) = 0;
  virtual void TurnAudioOff() = 0;
  virtual const AudioSetup& GetAudioSetup() = 0;
  virtual void SetAudioSetup(const AudioSetup& setup) = 0;
  // Resolves the set-up's devices against the engine's (falling back as the program does at
  // start-up) and, with `apply`, hands them to the engine; `setup` takes the result.
  virtual bool OpenAudioDevices(AudioSetup* setup, bool apply) = 0;
  virtual void RebuildAudioPorts() = 0;
  virtual AppAudioValues GetAudioValues() = 0;
  virtual void SetAudioValues(const AppAudioValues& values) = 0;
  virtual std::vector<AudioMixerEntry> GetAudioMixers() = 0;
  // The active song's audio: its stream client made (TRUE) or released, its sample rate, its
  // bit-depth code (1 16 bit, 2 24 bit; 1 without a song), MIDI offset, latency correction and
  // disk streaming set-up. Each is FALSE without a song or when the song refuses.
  virtual BOOL SongEnableAudioClient(BOOL enable) = 0;
  virtual DWORD SongGetSampleRate() = 0;
  virtual BOOL SongSetSampleRate(DWORD rate) = 0;
  virtual int SongGetBitDepth() = 0;
  virtual BOOL SongSetBitDepth(int code) = 0;
  virtual BOOL SongSetMidiOffset(int offset) = 0;
  virtual BOOL SongSetVstLatencyCorrection(int on) = 0;
  virtual BOOL SongSetDiskSettings(int size, int buffers, int mode) = 0;

  // ---- Metronome ----
  // The application's click set-up; its port is a key of the application's output port map,
  // -1 for none.
  virtual ClickSettings GetMetronomeSettings() = 0;
  virtual void SetMetronomeSettings(const ClickSettings& click) = 0;
  // The song's own metronome switch, and the set-up handed to the song (FALSE while it plays).
  virtual int SongGetClickSwitch() = 0;
  virtual BOOL SongSetMetronomeSettings(const ClickSettings& click) = 0;
  virtual int GetProfileInt(const char* section, const char* key, int fallback) = 0;
  virtual void WriteProfileInt(const char* section, const char* key, int value) = 0;

  // ---- Recording ----
  virtual AppRecordSettings GetRecordSettings() = 0;
  virtual void SetRecordSettings(const AppRecordSettings& settings) = 0;
  // The song's punch positions, and all ten values handed to it (FALSE while it plays or records).
  virtual void SongGetPunch(int* in, int* out) = 0;
  virtual BOOL SongSetRecordSettings(const AppRecordSettings& settings) = 0;
  // The folder of the program file, with its final separator.
  virtual std::string GetProgramFolder() = 0;
  // Measure, beat and tick fields bound to the active song; owned by the caller.
  virtual ITimeFields* CreateTimeFields() = 0;

  virtual ~ISettingsApp() = default;
};

ZEP_PUBLIC_END(zep_dialogs)
