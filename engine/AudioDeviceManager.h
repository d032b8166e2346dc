// The audio half of the engine core: lists the devices of three families (driver host, wave
// devices, kernel streaming), keeps the selection of each, opens one duplex stream at a time,
// hands every buffer to the host's IEngineCallback, keeps the audio clock and the meters, and
// lists the installed effects. IEngineLink forwards here one method per operation.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/AsioDriverRegistry.h"
#include "engine/AudioClock.h"
#include "engine/EffectCatalog.h"
#include "interfaces/EngineLink.h"
#include "platform/media/wave/Wave.h"
#include "platform/win32/Kernel.h"

namespace engine {

class KsAudioDevice;
class AudioDeviceManager;

// Driver callbacks carry no context: they reach the manager that made the driver's buffers last.
void RegisterCallbackManager(AudioDeviceManager* manager);
void UnregisterCallbackManager(AudioDeviceManager* manager);

struct RateEntry {
  int hz;
  DWORD bit;
  int blockMultiplier;
};
inline constexpr RateEntry kRates[5] = {{11025, 0x1, 1}, {22050, 0x2, 2}, {44100, 0x4, 4}, {48000, 0x20, 4}, {96000, 0x80, 8}};
inline constexpr int kSampleWidths[4] = {1, 2, 3, 4};
int RateIndexOf(int hz);

inline constexpr DWORD kRecordProbed = 0x1, kRecordGone = 0x2, kRecordSeen = 0x4, kRecordAsio = 0x80000000u;

// Writes one channel's description for GetChannelInfo: the fixed part, the name cut to the room
// `size` leaves, and in `needed` the size the whole name asks for.
void WriteChannelInfo(ChannelInfo* info, INT size, INT* needed, INT state, INT index, INT count,
                      const std::string& name);

// One listed driver or wave device.
struct DeviceRecord {
  std::string name;
  DWORD words[8] = {};
  int device = 0;
  std::vector<AsioClockSource> sources;  // drivers: the clock-source table
  DWORD flags = 0;
};

// Debug and sync keys of the ini file, read at open.
struct EngineIniKeys {
  int show = 0;
  int change = 0;
  int syncInput = 0;
};
// Reads the keys; the file is "merluneaudio.ini" in the default ini folder.
EngineIniKeys ReadIniKeys();
int ReadShowKey();

class AudioDeviceManager {
 public:
  explicit AudioDeviceManager(HINSTANCE module);
  ~AudioDeviceManager();
  AudioDeviceManager(const AudioDeviceManager&) = delete;
  AudioDeviceManager& operator=(const AudioDeviceManager&) = delete;

  HRESULT EnumerateDevices(INT kind, INT* count);
  HRESULT GetDeviceName(INT kind, INT index, char* buffer, INT size, INT* needed);
  HRESULT GetDeviceFormats(HWND window, INT kind, INT index, INT channels, void* out);
  HRESULT SelectDevice(INT kind, INT index, INT channels);
  HRESULT SetMode(INT mode, INT format);
  HRESULT DeviceCommand(INT mode, INT command, INT_PTR a, INT_PTR b);
  HRESULT SetCallback(IUnknown* host);
  HRESULT ReleaseCallback();
  HRESULT SetSampleRate(INT hz);
  HRESULT GetChannelCounts(INT* in, INT* out);
  HRESULT GetChannelInfo(INT isInput, INT index, ChannelInfo* info, INT size, INT* needed);
  HRESULT GetChannelFormat(INT index, INT out[2]);
  HRESULT Open(INT out[3]);
  HRESULT Close();
  HRESULT Start();
  HRESULT Stop();
  HRESULT SetInputMonitor(void* record);
  HRESULT GetInfo(INT kind, INT* a, INT* b);
  HRESULT OnDeviceChange(INT event, const void* header, INT* result);
  HRESULT SetClockInterval(INT ms);
  HRESULT GetClockInterval(INT* ms);
  HRESULT SetClockEvent(HANDLE event);
  HRESULT GetClockRecord(ClockRecord* record);
  HRESULT EnumerateEffects(INT* count) { return effects_.EnumerateEffects(count); }
  HRESULT GetEffectInfo(INT index, void* out, INT size, INT* needed) { return effects_.GetEffectInfo(index, out, size, needed); }
  HRESULT FreeEffects() { return effects_.FreeEffects(); }

  // The driver callbacks' entry: runs the buffer cycle for one half of the open driver stream.
  void AsioCycle(long index, const AsioTime* time);

  // True inside the host call of this manager's cycle: a query made from there (a run started
  // at the buffer) reads the buffer time and the clock record, which only the cycle writes,
  // without the stream lock the other callers take.
  bool OnCycleThread() const { return hostCallThread_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

  int RunState() const { return runState_; }
  int DropoutCount() const { return dropouts_; }

 private:
  friend class KsAudioDevice;
  friend struct AsioCallbackContext;
  friend struct StreamLockHolder;  // tests hold the stream lock as a status query does

  // ---- common (buffer cycle, meters) ----
  HRESULT CommonOpen(INT out[3]);
  void CloseOrStop();
  void Calibrate();
  // Where a cycle's clock position comes from.
  enum class ClockFeed { kDriver, kWaveDevice, kFrames };
  // The common end of every cycle: rate measurement, clock update, dropouts, load; never waits.
  void Bookkeeping(DWORD noteMs, uint64_t stamp, DWORD clockTime, DWORD position, int dropouts, ClockFeed feed);
  // One kernel-streaming buffer of `bytes`-wide samples: input (null without input) to stereo output;
  // dropouts are those the device reported since the last cycle (10000 output, 1 input).
  void KsCycle(const void* in, int inChannels, int bytes, void* out, int dropouts);
  // The first dropout of a stream is reported to the host; the clock holds for three updates.
  void ReportDropout();
  void SilenceOutputs();
  // Step 4 of every family's cycle: the host's ProcessBuffer with the buffer time just set, a
  // silent buffer when it fails. While it runs, this thread is the cycle's own (OnCycleThread).
  void CallHost(DWORD bufferTime, INT inCount, void** raw, float** in, INT outCount);
  // GetInfo kind 3 and GetClockRecord, with the stream lock held or on the cycle's thread.
  HRESULT CycleTiming(INT* bufferTime, INT* latency) const;
  HRESULT CycleClockRecord(ClockRecord* record) const;

  // ---- wave devices ----
  struct WaveList {
    bool built = false;
    bool rescan = false;
    UINT systemCount = 0;
    std::vector<DeviceRecord> records;
  };
  WaveList& List(bool output) { return output ? waveOut_ : waveIn_; }
  HRESULT BuildWaveList(bool output, std::vector<DeviceRecord>* list);
  HRESULT EnumerateWave(bool output, INT* count);
  HRESULT RescanWave(bool output);
  DeviceRecord* WaveRecord(bool output, int index);
  HRESULT ProbeWave(bool output, DeviceRecord* r);
  bool DeviceNumberCurrent(bool output, DeviceRecord* r);
  DWORD WaveRateMask(int format);
  HRESULT SelectWaveDevice(bool output, int index, int channels);
  HRESULT WaveOpen();
  HRESULT WaveOpenDirection(bool output);
  void WaveCloseDirection(bool output);
  void WaveCloseStream();
  HRESULT WaveStart();
  static DWORD WINAPI WaveThreadEntry(LPVOID self);
  void WaveThread();
  void WaveCycle(int i);
  int WaveRequeue(bool output, int k);
  bool WavePosition(DWORD* position);
  static void CALLBACK WaveCallback(void* device, UINT msg, DWORD_PTR instance, DWORD_PTR p1, DWORD_PTR p2);

  // ---- driver host ----
  HRESULT EnumerateAsio(INT* count);
  DeviceRecord* AsioRecord(int index);
  HRESULT AcquireDriver(DeviceRecord* r, HWND window);
  void ReleaseDriver();
  void KeepProbedDriver(bool keep);
  void ReleaseIfIdle();
  void UnloadDriver();
  HRESULT ProbeAsio(DeviceRecord* r);
  HRESULT ReadClockSources(DeviceRecord* r);
  HRESULT SelectAsioDriver(int index);
  HRESULT AsioCommand(INT command, INT_PTR a, INT_PTR b);
  HRESULT SetActiveChannels(const ActiveChannelMask* mask);
  HRESULT AsioOpen();
  HRESULT CreateAsioBuffers(bool* retry);
  void DisposeAsio();
  HWND CallbackWindow(HWND fallback) const { return callback_ ? window_ : fallback; }
  long AsioMessage(long selector, long value);

  // selection
  int mode_ = 1;
  int formatIndex_ = 1;
  int rateIndex_ = 2;
  int asioDriver_ = 0;
  std::vector<BYTE> activeIn_, activeOut_;
  int activeInCount_ = 0, activeOutCount_ = 0;
  DWORD asioRateBits_ = 0;
  int asioClockSource_ = -1;
  int waveInDevice_ = 0, waveOutDevice_ = 0;
  int waveInChannels_ = 2;
  int hostIn_ = 2, hostOut_ = 2;
  int clockInterval_ = 50;
  int loadInterval_ = 100;

  CRITICAL_SECTION streamLock_;
  IEngineCallback* callback_ = nullptr;
  HWND window_ = nullptr;
  bool messagesEnabled_ = true;
  std::atomic<int> runState_{0};  // 0 closed, 1 open, 2 running; read on the cycle's thread without the lock
  int openMode_ = 0;
  StreamOpenResult openResult_{};
  EngineIniKeys ini_{};

  // stream geometry and timing
  int rate_ = 44100;
  int bufferFrames_ = 0;
  DWORD frameCounter_ = 0;
  DWORD ticksPerMs_ = 0;  // 0 until the first stream opens
  DWORD lastRateTime_ = 0;
  uint64_t lastRateStamp_ = 0;
  uint64_t ticksPerBuffer_ = 1;
  DWORD load_ = 0, peakLoad_ = 0;
  uint64_t meterStart_ = 0, busyTicks_ = 0;
  // Written by the cycle before each host call, read by GetInfo kind 3 on any thread.
  std::atomic<DWORD> bufferTime_{0};
  std::atomic<std::thread::id> hostCallThread_{};
  DWORD lastClockUpdate_ = 0;
  DWORD lastShowRead_ = 0;
  int dropouts_ = 0;
  // What the cycles measured since one last got the stream lock (the cycle's thread alone).
  struct Carried {
    int dropouts = 0;
    uint64_t busyTicks = 0;
    DWORD peakLoad = 0;
  } carried_;
  bool dropoutReported_ = false;
  int clockHold_ = 0;
  AudioClock clock_;

  // driver host
  AsioDriverRegistry* registry_ = nullptr;
  bool asioListBuilt_ = false;
  std::vector<DeviceRecord> asioList_;
  CRITICAL_SECTION driverLock_;
  IAsio* driver_ = nullptr;          // the loaded driver
  DeviceRecord* heldRecord_ = nullptr;
  HWND heldWindow_ = nullptr;
  int holdCount_ = 0;
  bool closePending_ = false;
  bool keepDriver_ = false;
  // The driver a probe with no window left loaded: the next acquire of it takes it as it is,
  // whatever its window (the drivers here post nothing to one), so a JACK client opened for a
  // probe is the one the stream then uses instead of one that comes and goes.
  bool probeKept_ = false;
  bool resetRequest_ = false;
  bool silence_ = false;
  bool outputReady_ = false;
  int openDriver_ = -1;
  bool buffersCreated_ = false;
  bool streamHold_ = false;  // the open stream holds the driver
  int driverIn_ = 0, driverOut_ = 0;
  struct DriverChannel {
    bool active;
    LONG type;
    AsioBufferInfo* info;
    float* buffer;
  };
  std::vector<DriverChannel> inChannels_, outChannels_;
  std::vector<AsioBufferInfo> bufferInfos_;
  std::vector<void*> rawIn_[2];
  std::vector<float*> floatIn_, floatOut_;
  std::vector<std::vector<float>> floatStore_;

  // wave devices
  DWORD waveSettings_[8] = {4096, 128, 80, 80, 1, 2, 0, 0};
  WaveList waveIn_, waveOut_;
  struct WaveDirection {
    void* handle = nullptr;
    int device = -1;
    int channels = 0;
    int blockAlign = 0;
    std::vector<WAVEHDR> headers;
    std::vector<char> block;
    std::vector<BYTE> arrived;
    int queued = 0;
  } wIn_, wOut_;
  int waveBuffers_ = 0;
  HANDLE waveReady_ = nullptr, waveGo_ = nullptr, waveStop_ = nullptr;
  HANDLE waveThread_ = nullptr;
  volatile bool waveRunning_ = false;
  bool wavePause_ = true;
  bool clockFromOutput_ = true;
  DWORD lastDeviceBytes_ = 0;
  DWORD accumulatedSamples_ = 0;

  std::unique_ptr<KsAudioDevice> ks_;
  EffectCatalog effects_;
};

}  // namespace engine
