// The user's audio device choice ("Audio Setup" in the profile) and the opener that finds those
// devices among the engine core's, falls back to other devices and driver kinds, and hands the
// result to the engine. The caller copies the opener's corrected record back.
#pragma once

#include <functional>
#include <string>

#include "platform/win32/Types.h"

struct IEngineLink;

struct AudioSetup {
  int ioMode = 1;  // 0 driver host, 1 wave devices, 2 kernel streaming
  std::string asioDevice, mmeInDevice, mmeOutDevice, wdmInDevice, wdmOutDevice;
  int asioInChannels = 0, asioOutChannels = 0;
  BYTE waveInEnable = 1;
  BYTE wdmInEnable = 1;
  BYTE waveInChannels = 2;
  BYTE wdmInChannels = 2;
  int mmePreOutSample = 4096;
  int mmeSamplePerPage = 128;
  int wdmBuffers = 2;
  int wdmFramesInBuffer = 1;
  int inMaskWords = 0, outMaskWords = 0;
  DWORD* inMask = nullptr;
  DWORD* outMask = nullptr;
  int asioClockSource = 0;  // -1 leaves the driver's own

  AudioSetup() = default;
  ~AudioSetup() { FreeChannelMasks(); }
  AudioSetup(const AudioSetup& other) { *this = other; }
  AudioSetup& operator=(const AudioSetup& other);

  void FreeChannelMasks();
  // Fresh masks for the channel counts, channels 0 and 1 active where a direction has two or
  // more; 0 when memory ran out (that mask stays null).
  int BuildChannelMasks();
  // Whether channel `channel` of a direction is active (false without a mask).
  bool IsChannelActive(bool input, int channel) const;
};

// How the record is read from and written to the profile: an integer by key with its default,
// a text by key.
struct AudioSetupStore {
  std::function<int(const char* key, int fallback)> readInt;
  std::function<std::string(const char* key)> readText;
  std::function<void(const char* key, int value)> writeInt;
  std::function<void(const char* key, const std::string& value)> writeText;
};
// Loads every field with its limits (the masks from "Asio In ActiveCh%d"/"Asio Out ActiveCh%d").
void LoadAudioSetup(AudioSetup& setup, const AudioSetupStore& store);
void SaveAudioSetup(const AudioSetup& setup, const AudioSetupStore& store);

// The driver host's driver that plays through a JACK server.
inline constexpr const char* kJackDriverName = "JACK Audio Driver";
// The sample rates the engine's rate masks speak of: bit n stands for entry n.
inline constexpr int kAudioRates[8] = {11025, 22050, 44100, 88200, 32000, 48000, 64000, 96000};
// The rate a driver that can run at `rates` (a rate mask, 0 when it does not say) plays at when
// `wanted` is asked: `wanted` when it can, else the highest it can.
int RateForDriver(unsigned rates, int wanted);
// A first start (no "I/O Mode" stored yet): when the driver host's JACK driver can be used (its
// server answers), it becomes the setup's choice; true then. Otherwise the setup is left as it is.
bool ChooseJackWhenItAnswers(IEngineLink* engine, AudioSetup& setup, HWND owner);

class CAudioDeviceOpener {
 public:
  CAudioDeviceOpener(IEngineLink* engine, const AudioSetup* setup, HWND owner);
  ~CAudioDeviceOpener();
  CAudioDeviceOpener(const CAudioDeviceOpener&) = delete;
  CAudioDeviceOpener& operator=(const CAudioDeviceOpener&) = delete;

  // 1 when a device set was found (and, with `apply`, accepted by the engine).
  int Open(int apply);
  int GetDeviceName(int kind, int index, std::string& name);
  int FindDevice(int kind, const std::string& name, int count, int* index);
  int FindWaveInDevice(int* index);

  const AudioSetup& Setup() const { return m_setup; }
  int CanRetry() const { return m_canRetry; }
  // The rate mask of the driver host's driver the open chose, 0 for the other kinds.
  unsigned DriverRates() const { return m_driverRates; }

 private:
  int OpenAsio();
  int OpenMme();
  int OpenWdm();
  int NextAfterMme();
  int OpenWaveInput();
  int OpenKsInput();
  int Finish();
  // Probes a device; S_OK exactly counts, `info` takes the words.
  bool Probe(HWND window, int kind, int index, int channels, DWORD info[8]);

  IEngineLink* m_engine;
  int m_asioFailed = 0, m_mmeFailed = 0, m_wdmFailed = 0;
  AudioSetup m_setup;
  int m_canRetry = 1;
  int m_asioIndex = 0;
  int m_preOut = 0, m_perPage = 0;
  DWORD m_mmeOutCaps = 0;
  int m_mmeOutIndex = 0, m_mmeInIndex = -1;
  int m_wdmInIndex = -1, m_wdmOutIndex = 0;
  DWORD m_wdmOutCaps = 0;
  int m_apply = 0;
  unsigned m_driverRates = 0;
  HWND m_owner;
};
