// What the song document reads of the application: its port maps, the soft-synth channel
// settings of the system store and the step settings its step recorders enter notes with. The
// application object installs itself; without one a song starts with empty port maps.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CMidiPortMap;
class CAudioPortMap;
struct IPlugScan;
struct AppTransportProfile;

// Note length and step of step recording, with the velocities of the step settings.
struct StepSettings {
  int length = 960;
  int step = 960;
  BYTE velocity = 100;
  BYTE releaseVelocity = 64;
};

class ISongApp {
 public:
  virtual CMidiPortMap* GetMidiPortMap(bool output) = 0;
  virtual CAudioPortMap* GetAudioPortMap(int index) = 0;  // 0 first, 1 second
  // The sixteen per-channel records (four values each) of a soft synth, or null.
  virtual const DWORD* FindSoftSynthChannels(DWORD id) = 0;
  // The application's audio plug-in scanner (no reference added), or null.
  virtual IPlugScan* GetPlugScan() = 0;
  // The remote-control set-up of the current remote mode (the block stays the application's);
  // FALSE when none is stored.
  virtual BOOL GetRemoteSetup(DWORD* kind, DWORD* length, const void** data) {
    (void)kind, (void)length, (void)data;
    return FALSE;
  }
  // Enters a wave file the song wrote in the application's map of wave file names.
  virtual void EnterWaveFileName(const char* path, DWORD value) { (void)path, (void)value; }
  // The transport values of the application's profile; FALSE when it keeps none.
  virtual BOOL GetTransportProfile(AppTransportProfile* out) {
    (void)out;
    return FALSE;
  }
  // The name of the audio mixer plug-in a song opens first (the "Default Audio Mixer" setting).
  virtual std::string GetDefaultAudioMixer() { return {}; }
  // The identifiers of the default soft synths the mixer is given at start-up.
  virtual std::vector<DWORD> GetDefaultSoftSynths() { return {}; }
  // The application's profile (its settings store); without one the default is read.
  virtual int GetProfileValue(const char* section, const char* key, int def) {
    (void)section, (void)key;
    return def;
  }
  virtual void WriteProfileValue(const char* section, const char* key, int value) { (void)section, (void)key, (void)value; }
  // The step settings of step recording, asked before every chord; without a note palette the
  // defaults (960, 960, 100, 64).
  virtual void GetStepSettings(StepSettings* out) const { *out = StepSettings(); }

 protected:
  ~ISongApp() = default;
};

void SetSongApp(ISongApp* app);
ISongApp* GetSongApp();
