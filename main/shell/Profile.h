// The program's profile values (HKEY_CURRENT_USER "Software\VELTRA\MERLUNE"): read once at
// start-up, written back at shut-down. Every number is checked against its accepted range; a
// value outside it (a negative one included) takes the default or the nearest accepted value as
// its row says, never a wrapped-round unsigned value.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/Types.h"

class CWinApp;

struct ProfileSettings {
  // "Audio Setup"
  int sampleRate = 44100;
  int adjustLatencyMode = 1;
  int diskSample = 32768;
  int diskBuffers = 2;
  int interpolation = 0;
  int midiToAudioDelay = 0;
  int audioMode = 1;
  // "Settings"
  std::string defaultFile;
  int followPlayback = 0;
  std::string defaultAudioMixer;
  int clickMonitor = 0;
  int showTrackInfo = 1;
  int deleteUnusedFiles = 0;  // the unused audio files go when the last song closes
  std::string vstFolder;
  // "Wave Editor"
  std::vector<std::string> waveEditors;
  int selectedWaveEditor = 0;
  // "Thru", "Filter"
  int thruEnable = 1;
  int thruChannel = -1;
  int filterOut = 0, filterIn = 0, filterThru = 0;
  // "SysEx"
  int sysExInBuffer = 8192;
  int sysExOutBuffer = 8192;
  int sysExInterval = 100;
  // "Metronome" (the port by name until the MIDI ports resolve it)
  std::string metronomeDriver;
  int metronomeChannel = 9;
  BYTE hiNote = 22, hiVelocity = 100, loNote = 21, loVelocity = 80;
  int audioClick = 0;
  BYTE audioClickLevel = 100;
  int metronomeFlags = 3;
  // "RecPlay"
  int recMode = 0;
  int recType = 0;
  int precount = 0;
  int playDuringPrecount = 4;
  int eventChase = 0;
  int keyboardVelocity = 0;
  std::string recordFileName;
  std::string recordFolder;
  // "Sync"
  int syncMode = 0;
  std::string syncInDriver;
  int masterMode = 0;
  std::string syncOutDriver;
  BYTE mtcFrame = 3;
  // "Remote"
  int remoteMode = 1;

  // Start-up values the application reads before the engine core exists (audio mode, the
  // system-exclusive buffers and interval, the remote mode).
  void LoadStartup(CWinApp& app);
  // The rest of the table; `installedWaveEditor` is the installed editor's program path.
  void Load(CWinApp& app, const std::string& installedWaveEditor = {});
  void Save(CWinApp& app) const;
};

// The display resolution in ticks per quarter: 960 or 480, anything else gives 960.
int ReadDisplayResolution(CWinApp& app);
// The MTC frame kind the synchronisation settings keep: the low byte, at most 3.
BYTE AdjustMtcFrame(int value);
