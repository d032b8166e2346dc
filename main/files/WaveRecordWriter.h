// WaveRecordWriter: writes a RIFF WAVE file while recording. Blocks of float samples are pushed
// into a ring; a worker writes half the ring at a time in the file's sample format. The header is
// written with zero sizes at opening and completed at closing. Results are bit codes so the
// recording side can pass them on unchanged.
#pragma once

#include "framework/audio/WaveFile.h"

#include <atomic>
#include <string>
#include <vector>

enum WaveWriteResult : UINT {
  WAVEWRITE_OK = 0,
  WAVEWRITE_NOSPACEINFO = 2,   // free space unknown, or no open file
  WAVEWRITE_NOSPACEQUERY = 4,  // no free-space query on this system
  WAVEWRITE_DISKFULL = 8,      // under 30000000 bytes free
  WAVEWRITE_BADPARAM = 16,
  WAVEWRITE_CANTCREATE = 64,   // already open, or the file cannot be created
  WAVEWRITE_WRITEFAILED = 128,
  WAVEWRITE_NOMEMORY = 1024,
  // The ring was full: the block was not stored (the song's status for data overload).
  WAVEWRITE_OVERRUN = 0x40000000,
};

inline constexpr ULONGLONG kMinimumFreeBytes = 30000000;

// 0 when the folder's file system has at least 30000000 bytes free for the caller, 8 when less,
// 2 when that cannot be determined.
UINT CheckDiskSpace(LPCTSTR directory);

class WaveRecordWriter {
 public:
  WaveRecordWriter() = default;
  ~WaveRecordWriter();
  WaveRecordWriter(const WaveRecordWriter&) = delete;
  WaveRecordWriter& operator=(const WaveRecordWriter&) = delete;

  // `formatTag` must be 1; 32-bit recordings hold float samples and are labelled IEEE float.
  UINT Open(LPCTSTR path, WORD formatTag, UINT channels, UINT rate, UINT bits,
            UINT framesPerBlock, UINT ringBlocks, UINT firstChannel);
  // Copies one block from the caller's channel buffers (one float array per channel). A full ring
  // keeps its unwritten blocks: the new block is counted as lost and 0x40000000 returned.
  UINT PushBlock(UINT channelCount, const float* const* channels);
  // Writes the pending blocks, at most half the ring. After blocks were lost, the first flush
  // that writes returns 0x40000000 once, so that the recording stops with the overload message.
  UINT FlushHalf();
  UINT WriteFrames(UINT frames, UINT startBlock);
  // Writes everything still pending, completes the header and closes the file; 0x40000000 when
  // blocks were lost and no flush has said so yet.
  UINT Close();

  UINT GetPendingBlocks() const { return m_pendingBlocks; }
  ULONGLONG GetLostBlocks() const { return m_lostBlocks; }
  DWORD GetDataBytes() const { return m_dataBytes; }
  BOOL IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }

 private:
  UINT WriteHeader();
  UINT TakeLossReport();

  UINT m_framesPerBlock = 0;
  UINT m_ringBlocks = 0;
  UINT m_firstChannel = 0;
  std::vector<float> m_ring;    // planar: all blocks of the left channel, then the right
  std::vector<BYTE> m_output;   // half a ring in file format
  ULONGLONG m_pushedBlocks = 0;
  ULONGLONG m_writeBlock = 0;
  std::string m_driveRoot;      // folder whose file system is checked for space
  HANDLE m_file = INVALID_HANDLE_VALUE;
  BYTE m_channels = 2;
  BYTE m_bits = 16;
  UINT m_rate = 44100;
  WORD m_blockSize = 4;
  WORD m_formatTag = WAVE_FORMAT_PCM;
  WaveFormat m_format{};
  DWORD m_dataBytes = 0;
  // Pushed by the audio callback, written out by the recorder's worker: the counter hands the
  // ring's blocks from one thread to the other.
  std::atomic<UINT> m_pendingBlocks{0};
  std::atomic<BOOL> m_pending{FALSE};
  std::atomic<ULONGLONG> m_lostBlocks{0};
  std::atomic<bool> m_lossReported{false};
};
