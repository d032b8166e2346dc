// The editors' reader of RIFF WAVE files on the shared chunk walk: probes a file's format and
// data size, opens it for streaming at its sample data (with a sample-rate converter when the
// file's rate differs from the owner's), and applies a gain envelope to the blocks of samples
// the owner reads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/audio/SampleRateConverter.h"
#include "framework/audio/WaveFile.h"

// One point of a gain envelope: a frame position and a gain index (0 silence .. 127 0 dB).
struct WaveGainEvent {
  int64_t frame;
  BYTE index;
};

class CWaveBlockReader {
 public:
  CWaveBlockReader();
  virtual ~CWaveBlockReader();
  CWaveBlockReader(const CWaveBlockReader&) = delete;
  CWaveBlockReader& operator=(const CWaveBlockReader&) = delete;

  // Opens the file positioned at its first sample; FALSE when already open or the file is not
  // an accepted WAVE file (then it is closed again).
  virtual BOOL OpenStream(LPCTSTR path);
  virtual void Close();
  // SetFilePointer's distance and method; FALSE when not open or the move fails.
  virtual BOOL Seek(LONG distance, DWORD method);
  virtual BOOL Read(void* buffer, DWORD bytes, DWORD* bytesRead);
  // Applies the envelope to the first `frames` frames of the current buffer (the float buffer
  // while resampling, else the data buffer), whose first frame is `blockStart`.
  virtual BOOL ApplyGain(UINT frames, int64_t blockStart);

  // The probe: fills the format and the data size and closes the file again. E_POINTER without
  // a record, E_FAIL when the file cannot be opened or is not an accepted WAVE file.
  HRESULT Open(LPCTSTR path, WaveFormat* format);
  DWORD GetDataSize() const { return m_dataSize; }
  DWORD GetFrameCount() const { return m_frames; }
  const WaveFormat& GetFormat() const { return m_format; }
  BOOL IsOpen() const { return m_open; }
  BOOL IsResampling() const { return m_resampling; }
  SampleRateConverter* Converter() const { return m_converter.get(); }
  UINT GetMode() const { return m_mode; }

  // Set by the owner before OpenStream.
  void SetTargetRate(DWORD rate) { m_targetRate = rate; }
  void SetMode(UINT mode) { m_mode = mode; }
  void SetBuffers(void* data, float* floats) {
    m_data = data;
    m_floats = floats;
  }
  // Envelope points in time order.
  void AddGainEvent(int64_t frame, BYTE index) { m_events.push_back({frame, index}); }
  size_t GainEventCount() const { return m_events.size(); }
  void SetLastGainIndex(BYTE index) { m_lastIndex = index; }
  BYTE GetLastGainIndex() const { return m_lastIndex; }

  // The 128 gains of the gain indexes.
  static const float* GainTable();
  // An audio block's length in 100-ns units from a probed format and data size.
  static int64_t DurationOf(const WaveFormat& format, DWORD dataSize);

 private:
  void Ramp(int64_t start, int64_t rampEnd, int64_t blockEnd, BYTE index);
  void ScaleFrame(UINT frame, float gain);

  HANDLE m_file = nullptr;
  BOOL m_open = FALSE;
  WaveFormat m_format{};
  DWORD m_dataSize = 0;
  DWORD m_frames = 0;
  DWORD m_targetRate = 44100;
  std::unique_ptr<SampleRateConverter> m_converter;
  UINT m_mode = 0;
  BOOL m_resampling = FALSE;
  void* m_data = nullptr;
  float* m_floats = nullptr;
  std::vector<WaveGainEvent> m_events;
  BYTE m_lastIndex = 128;
  BOOL m_envelope = FALSE;
};
