// WaveFileReader: one class serves as the inspector of a wave file, the playback source of an
// audio source set (segments, volume and pan envelopes, resampling, mixing into a ring) and the
// builder of the waveform overview. Derived classes may serve other data through the virtual
// open, close, seek and read (the metronome clicks do).
#pragma once

#include "framework/audio/SampleRateConverter.h"
#include "framework/audio/WaveFile.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// One channel's overview: per group of frames the smallest and the largest sample as a byte in
// offset binary (128 silence). Arrays come from malloc; the receiver frees them (FreePeakArrays).
struct PeakArrays {
  BYTE* minimum;
  BYTE* maximum;
};
void FreePeakArrays(PeakArrays& p);

struct WaveSegment {
  LONGLONG delay;      // frames of silence before the data
  LONGLONG fileStart;  // first file frame to play
  LONGLONG fileEnd;    // frame after the last one to play
  LONGLONG tail;       // frames of silence after the data
};
struct ValidRange {
  LONGLONG start;
  LONGLONG end;
};
struct ControlPoint {
  LONGLONG position;  // frame position in the owner's count
  BYTE value;         // 0..127
};

// Pan gains: entry p feeds the first channel, entry 126 - p the second (-3 dB at the centre).
const float* PanGainTable();  // 127 entries
// Volume gains for values 0..127 (0 silent, 127 unity).
const float* VolumeGainTable();  // 128 entries

class WaveFileReader {
 public:
  WaveFileReader();
  WaveFileReader(UINT outputRate, UINT largestBlock, UINT outputChannels, UINT interpolationMode);
  virtual ~WaveFileReader();
  WaveFileReader(const WaveFileReader&) = delete;
  WaveFileReader& operator=(const WaveFileReader&) = delete;

  // Opens, walks to the first data byte, and prepares a converter when the file rate differs
  // from the output rate. FALSE while a file is open.
  virtual BOOL OpenForPlayback(LPCTSTR path);
  virtual void Close();
  virtual BOOL Seek(LONGLONG distance, DWORD method);
  virtual BOOL Read(void* buffer, DWORD bytes, DWORD* bytesRead);
  // Applies the volume envelope to the gains of one block (see Render).
  virtual void ApplyVolumeEnvelope(UINT frames, LONGLONG blockPosition);
  // Progress of BuildPeaks: the number of read chunks, then each chunk from 1.
  virtual void SetProgressRange(UINT count) {}
  virtual void StepProgress(UINT index) {}

  // Inspects a file: E_POINTER without a format record, E_FAIL when it is not acceptable. The
  // file is closed again; GetRefusal names the reason of the last refusal.
  HRESULT Open(LPCTSTR path, WaveFormat* format);
  DWORD GetDataSize() const { return m_dataSize; }
  const char* GetRefusal() const { return m_refusal; }
  BOOL IsOpen() const { return m_open; }
  const WaveFormat& GetFormat() const { return m_format; }
  LONGLONG GetFrameCount() const { return m_frameCount; }
  BOOL IsResampling() const { return m_converterActive; }
  const SampleRateConverter& GetConverter() const { return m_converter; }

  // ---- Playback source ----
  // Times are 100-ns counts converted to frames of the file's rate. TRUE when queued.
  BOOL ScheduleSegment(LPCTSTR path, LONGLONG delay, LONGLONG fileStart, LONGLONG fileEnd,
                       LONGLONG tail, LONGLONG renderOffset);
  // Controller 7 feeds the volume envelope, 10 the pan envelope; others are accepted and
  // ignored. A point before the last point of its envelope is refused.
  BOOL AddControlPoint(BYTE controller, BYTE value, LONGLONG position);
  // Adds one block into the ring buffers at `ringOffset`. The scratch buffers are lent by the
  // owner: `raw` of RawScratchBytes and `block` of BlockScratchFloats for the largest block.
  BOOL Render(float* const* ring, UINT ringChannels, UINT ringOffset, UINT frames,
              LONGLONG blockPosition, void* raw, float* block);
  BOOL HasQueuedSegments() const { return !m_segments.empty(); }
  LONGLONG GetQueuedFrames() const { return m_queuedFrames; }
  static size_t RawScratchBytes(UINT largestBlock);
  static size_t BlockScratchFloats(UINT largestBlock);

  // ---- Waveform overview ----
  HRESULT BuildPeaks(LPCTSTR path, UINT framesPerGroup, PeakArrays* left, PeakArrays* right,
                     UINT* groups);
  void FreePeaks();

 protected:
  HRESULT PrepareConverter();

  BOOL m_open = FALSE;
  HANDLE m_file = INVALID_HANDLE_VALUE;
  LONGLONG m_frameCount = 0;
  DWORD m_dataSize = 0;
  WaveFormat m_format{};
  UINT m_outputRate = 44100;
  UINT m_largestBlock = 0;
  UINT m_outputChannels = 2;
  UINT m_interpolationMode = 0;
  BOOL m_converterActive = FALSE;
  SampleRateConverter m_converter;
  const char* m_refusal = nullptr;

  std::deque<WaveSegment> m_segments;
  LONGLONG m_queuedFrames = 0;
  std::vector<ValidRange> m_ranges;
  std::deque<ControlPoint> m_panPoints;
  BYTE m_pan = 63;
  BOOL m_panActive = FALSE;
  std::deque<ControlPoint> m_volumePoints;
  BYTE m_volume = 128;  // 128: no volume point met yet
  BOOL m_volumeActive = FALSE;

 private:
  void MixInto(float* const* ring, UINT ringChannels, UINT ringOffset, UINT frames,
               LONGLONG blockPosition, const void* raw, const float* block);
  void ApplyPan(UINT frames, LONGLONG blockPosition);
  template <class Sample>
  void MixFrames(float* const* ring, UINT ringChannels, UINT ringOffset, UINT start, UINT end,
                 const BYTE* src, Sample&& sample);
  template <bool Gain, bool Pan, class Sample>
  void MixFrames(float* const* ring, UINT ringChannels, UINT ringOffset, UINT start, UINT end,
                 const BYTE* src, Sample&& sample);

  std::vector<float> m_gain;     // per-frame volume gain of the current block, valid when m_gainApplied
  std::vector<float> m_panLeft;  // per-frame pan gains, valid when m_panApplied
  std::vector<float> m_panRight;
  bool m_panApplied = false;
  bool m_gainApplied = false;
  PeakArrays m_peaks[2] = {{nullptr, nullptr}, {nullptr, nullptr}};
};

// The length of a wave file's data in 100-ns units: data bytes over the channels, over the bytes
// of a sample when it is wider than 8 bits, times 10^7 over the sample rate; -1 when the file
// cannot be read.
int64_t GetWaveFileDuration(const std::string& path);
