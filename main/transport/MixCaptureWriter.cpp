/*
 * Takes audio blocks from the caller's thread and has a worker thread flush them through a
 * WaveRecordWriter. Write pushes a block and, after every half ring, raises m_pending and wakes
 * ThreadProc, which flushes one half per count. Blocks are accepted only between a successful Open
 * and Close.
 */
#include "main/transport/MixCaptureWriter.h"

#include "main/song/BrevanoDoc.h"
#include "main/transport/WorkerThread.h"

MixCaptureWriter::MixCaptureWriter(CBrevanoDoc* doc) : m_doc(doc) { InitializeCriticalSection(&m_lock); }

MixCaptureWriter::~MixCaptureWriter() {
  Close();
  DeleteCriticalSection(&m_lock);
}

UINT MixCaptureWriter::Open(const std::string& path, WORD formatTag, UINT channels, UINT rate, UINT bits,
                            UINT framesPerBlock, UINT rate2, UINT blocksPerFlush) {
  m_pending = 0;
  m_blocks = 0;
  m_framesPerBlock = framesPerBlock;
  m_rate = rate2;
  // At least 2, because Write takes a remainder by half this value, and half of 1 would divide by
  // zero.
  m_blocksPerFlush = blocksPerFlush < 2 ? 2 : blocksPerFlush;
  m_writer = std::make_unique<WaveRecordWriter>();
  const UINT r = m_writer->Open(path.c_str(), formatTag, channels, rate, bits, framesPerBlock, m_blocksPerFlush, 0);
  if (r != 0) {
    m_writer.reset();
    return r;
  }
  m_wake.Rearm();
  m_running = true;
  m_thread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
  return 0;
}

UINT MixCaptureWriter::Write(UINT channelCount, const float* const* channels) {
  if (!m_running.load()) return 0;
  if (!m_writer) return 2;
  const UINT r = m_writer->PushBlock(channelCount, channels);
  if (r != 0) return r;
  ++m_blocks;
  // With 64 blocks per flush, blocks 32, 64, 96 and so on each add one pending half.
  if (m_blocks % (m_blocksPerFlush / 2) == 0) {
    ++m_pending;
    m_wake.Wake();
  }
  return 0;
}

DWORD WINAPI MixCaptureWriter::ThreadProc(LPVOID p) {
  auto* self = static_cast<MixCaptureWriter*>(p);
  for (;;) {
    if (!self->m_wake.Wait()) {
      self->m_running = false;
      return 0;
    }
    if (!self->m_running.load()) continue;
    UINT status = 0;
    {
      zep::CriticalSectionLock g(self->m_lock);
      // One wake may stand for several halves, so this drains the count, lowering it only after a
      // good flush.
      while (self->m_pending.load() > 0) {
        status = self->m_writer ? self->m_writer->FlushHalf() : 2;
        if (status != 0) break;
        --self->m_pending;
      }
    }
    if (status != 0) {
      // Posted, so HandleFrameMessage stops the transport and looks up the message on the window's
      // thread.
      if (self->m_doc) self->m_doc->PostToMainWindow(WM_AUDIO_STATUS, 0, static_cast<LPARAM>(status));
      return 0;
    }
  }
}

UINT MixCaptureWriter::Close() {
  m_running = false;
  zep::CriticalSectionLock g(m_lock);
  zep::transport::StopWorkerThread(&m_thread, m_wake);
  if (!m_writer) return 0;
  const UINT r = m_writer->Close();
  m_writer.reset();
  return r;
}
