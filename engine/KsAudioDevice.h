// The kernel-streaming family of the device manager: the machine's ALSA hardware devices opened
// directly (no plug layer, so only the formats the hardware takes), plus the null device.
// Samples are interleaved integer PCM of the chosen width (1 to 4 bytes).
// Probing opens a stream per rate; a stream thread moves one buffer per cycle and runs the
// manager's buffer cycle.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/EngineLink.h"
#include "platform/media/wave/PcmBackend.h"
#include "platform/win32/Kernel.h"

namespace engine {

class AudioDeviceManager;

class KsAudioDevice {
 public:
  explicit KsAudioDevice(AudioDeviceManager* manager) : m_(manager) {}
  ~KsAudioDevice() { EndStream(); }

  HRESULT EnumerateDevices(bool output, INT* count);
  HRESULT GetDeviceName(bool output, INT index, char* buffer, INT size, INT* needed);
  HRESULT GetDeviceFormats(bool output, INT index, INT channels, DWORD* out);
  HRESULT SelectDevice(bool output, INT index, INT channels);
  HRESULT SetFormat(INT format);
  HRESULT DeviceCommand(INT command, INT_PTR a, INT_PTR b);
  HRESULT SetRate(bool validate, INT hz);
  HRESULT GetChannelCounts(INT* in, INT* out);
  HRESULT GetChannelInfo(INT isInput, INT index, ChannelInfo* info, INT size, INT* needed);
  HRESULT GetChannelFormat(INT index, INT out[2]);
  HRESULT Open(StreamOpenResult* result, int syncInput);
  HRESULT Close();
  HRESULT Start();
  HRESULT Stop();
  void DeviceChange(int phase, bool removedIn, bool removedOut, bool open, bool selected, INT* bits);
  void SetClockInterval(int ms) { clockInterval_ = ms; }
  void SetLoadInterval(int ms) { loadInterval_ = ms; }
  bool Available() const { return true; }

 private:
  struct Record {
    media::PcmDevice device;
    DWORD mono[4] = {};
    DWORD stereo[4] = {};
    int preferred[2][5] = {};
    DWORD flags = 0;
  };
  std::vector<Record>& List(bool output) { return lists_[output ? 1 : 0]; }
  Record* Find(bool output, int index);
  HRESULT Probe(bool output, Record* r);
  DWORD CombinedMask(int format);
  void Rescan(bool output);
  static DWORD WINAPI ThreadEntry(LPVOID self);
  void Thread();
  bool AwaitBuffer(media::PcmStream& pcm) const;
  void EndStream();

  AudioDeviceManager* m_;
  std::vector<Record> lists_[2];
  bool built_[2] = {false, false};
  bool rescan_[2] = {false, false};
  int inDevice_ = 0, outDevice_ = 0;
  bool stereo_[2] = {true, true};
  int rateIndex_ = 2;
  int format_ = 1;
  DWORD frames_ = 1, buffers_ = 2, option_ = 0;
  int clockInterval_ = 50;
  int loadInterval_ = 100;

  // stream
  std::unique_ptr<media::PcmStream> inPcm_, outPcm_;
  int channelsIn_ = 0;
  int bufferFrames_ = 0;
  int bytes_ = 2;  // sample width of the open stream
  std::vector<uint8_t> inBlock_, outBlock_;
  HANDLE thread_ = nullptr;
  HANDLE go_ = nullptr;
  // Read by the stream thread while the host thread ends the stream.
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  bool started_ = false;
};

}  // namespace engine
