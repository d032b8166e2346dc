// Writes the mixing engine's stereo output of every played buffer to a WAVE file: the engine's
// callback stores blocks (no lock, no file access), a writer thread flushes half the ring at a
// time. A flush failure is posted to the main window as WM_USER+110 (0, status).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "main/files/WaveRecordWriter.h"
#include "main/transport/WorkerThread.h"
#include "platform/win32/Kernel.h"

class CBrevanoDoc;

class MixCaptureWriter {
 public:
  explicit MixCaptureWriter(CBrevanoDoc* doc);
  ~MixCaptureWriter();
  MixCaptureWriter(const MixCaptureWriter&) = delete;
  MixCaptureWriter& operator=(const MixCaptureWriter&) = delete;

  UINT Open(const std::string& path, WORD formatTag, UINT channels, UINT rate, UINT bits,
            UINT framesPerBlock, UINT rate2, UINT blocksPerFlush);
  UINT Write(UINT channelCount, const float* const* channels);
  UINT Close();

 private:
  static DWORD WINAPI ThreadProc(LPVOID self);

  CRITICAL_SECTION m_lock;
  CBrevanoDoc* m_doc;
  UINT m_framesPerBlock = 512;
  UINT m_rate = 44100;
  UINT m_blocksPerFlush = 64;
  zep::transport::WorkerWake m_wake;  // given by the device callback
  HANDLE m_thread = nullptr;
  std::atomic<int> m_pending{0};
  uint64_t m_blocks = 0;
  std::unique_ptr<WaveRecordWriter> m_writer;
  std::atomic<bool> m_running{false};
};
