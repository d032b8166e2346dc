/*
 * Turns blocks of float samples into a wave file on disk through a ring in memory. PushBlock
 * copies a block into the next free slot and raises the pending count; FlushHalf converts and
 * writes the oldest slots through WriteFrames and lowers the count afterwards. That count is what
 * the pushing and the writing thread share: a slot belongs to the writer from the increment to the
 * decrement. Open must succeed first, and Close drains the ring and rewrites the header with the
 * final size.
 */
#include "main/files/WaveRecordWriter.h"

#include "platform/win32/File.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// The figure compared is what the calling user may still use, which a quota can hold below the
// disk's total free space.
UINT CheckDiskSpace(LPCTSTR directory) {
  ULARGE_INTEGER available{}, total{}, totalFree{};
  if (!directory || !GetDiskFreeSpaceExA(directory, &available, &total, &totalFree))
    return WAVEWRITE_NOSPACEINFO;
  return available.QuadPart >= kMinimumFreeBytes ? WAVEWRITE_OK : WAVEWRITE_DISKFULL;
}

namespace {
// The folder that holds `path` (the system checks the drive of the path; here, its file system).
std::string folderOf(LPCTSTR path) {
  // "/tmp/a.wav" gives "/tmp", "a.wav" gives "." and "/a.wav" keeps its "/", since an empty folder
  // name could not be queried.
  std::string p(path ? path : "");
  const size_t cut = p.find_last_of("\\/");
  if (cut == std::string::npos) return ".";
  return cut == 0 ? p.substr(0, 1) : p.substr(0, cut);
}
}  // namespace

WaveRecordWriter::~WaveRecordWriter() {
  // Only the handle is released here. Pending blocks are not written and the header keeps its zero
  // sizes, so a finished recording needs Close first.
  if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
}

UINT WaveRecordWriter::Open(LPCTSTR path, WORD formatTag, UINT channels, UINT rate, UINT bits,
                            UINT framesPerBlock, UINT ringBlocks, UINT firstChannel) {
  if (formatTag != WAVE_FORMAT_PCM || channels == 0 || channels > 2 || !IsSupportedSampleRate(rate) ||
      (bits != 8 && bits != 16 && bits != 24 && bits != 32) || framesPerBlock == 0 ||
      ringBlocks < 2 || !path)
    return WAVEWRITE_BADPARAM;
  m_formatTag = bits == 32 ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
  m_bits = BYTE(bits);
  m_rate = rate;
  // Bytes per frame over the recorded channels: stereo at 24 bits gives 2 * 24 / 8 = 6.
  m_blockSize = WORD(channels * bits / 8);
  m_ringBlocks = ringBlocks;
  m_channels = BYTE(channels);
  m_framesPerBlock = framesPerBlock;
  m_firstChannel = firstChannel;

  m_driveRoot = folderOf(path);
  if (const UINT space = CheckDiskSpace(m_driveRoot.c_str())) return space;
  if (m_file != INVALID_HANDLE_VALUE) return WAVEWRITE_CANTCREATE;
  // Both buffers are made before the file, so running out of memory does not replace an existing
  // recording.
  try {
    m_ring.assign(size_t(channels) * framesPerBlock * ringBlocks, 0.0f);
    m_output.assign(size_t(framesPerBlock) * m_blockSize * ringBlocks, 0);
  } catch (const std::bad_alloc&) {
    return WAVEWRITE_NOMEMORY;
  }
  m_file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  if (m_file == INVALID_HANDLE_VALUE) return WAVEWRITE_CANTCREATE;
  m_format = MakeWaveFormat(m_formatTag, WORD(channels), rate, WORD(bits));
  m_pushedBlocks = m_writeBlock = 0;
  m_dataBytes = 0;
  m_pendingBlocks = 0;
  m_pending = FALSE;
  m_lostBlocks = 0;
  m_lossReported = false;
  // Writing the header now also leaves the file position at byte 44, where the first samples go.
  return WriteHeader();
}

UINT WaveRecordWriter::WriteHeader() {
  BYTE header[44];
  BuildWaveHeader(header, m_format, m_dataBytes);
  DWORD written = 0;
  // The target position is 0, so the failure value cannot be mistaken for a valid result.
  if (SetFilePointer(m_file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER ||
      !WriteFile(m_file, header, sizeof header, &written, nullptr) || written != sizeof header)
    return WAVEWRITE_WRITEFAILED;
  return WAVEWRITE_OK;
}

UINT WaveRecordWriter::PushBlock(UINT channelCount, const float* const* channels) {
  m_pending = TRUE;
  if (m_file == INVALID_HANDLE_VALUE || m_ring.empty() || m_output.empty() || !channels ||
      m_firstChannel >= channelCount)
    return WAVEWRITE_BADPARAM;
  const float* left;
  const float* right = nullptr;
  if (m_channels == 2) {
    // An odd first channel is the right half of its pair, an even one the left: 3 records channels
    // 2 and 3, and so does 2.
    if (m_firstChannel & 1) {
      right = channels[m_firstChannel];
      left = channels[m_firstChannel - 1];
    } else {
      if (m_firstChannel + 1 >= channelCount) return WAVEWRITE_BADPARAM;
      left = channels[m_firstChannel];
      right = channels[m_firstChannel + 1];
    }
    if (!left || !right) return WAVEWRITE_BADPARAM;
  } else {
    left = channels[m_firstChannel];
    if (!left) return WAVEWRITE_BADPARAM;
  }
  // Checked before copying, because with a full ring the next slot still holds the oldest
  // unwritten block.
  if (m_pendingBlocks.load() >= m_ringBlocks) {
    ++m_lostBlocks;
    return WAVEWRITE_OVERRUN;
  }
  const size_t perChannel = size_t(m_framesPerBlock) * m_ringBlocks;
  const size_t at = size_t(m_pushedBlocks % m_ringBlocks) * m_framesPerBlock;
  std::memcpy(m_ring.data() + at, left, m_framesPerBlock * sizeof(float));
  if (right) std::memcpy(m_ring.data() + perChannel + at, right, m_framesPerBlock * sizeof(float));
  ++m_pushedBlocks;
  // Raised after both copies, so the writing thread never counts a block whose samples are still
  // being stored.
  ++m_pendingBlocks;
  return WAVEWRITE_OK;
}

UINT WaveRecordWriter::FlushHalf() {
  const UINT half = m_ringBlocks / 2;
  const UINT blocks = std::min(m_pendingBlocks.load(), half);
  if (blocks == 0) {
    m_pending = FALSE;
    return WAVEWRITE_OK;
  }
  const UINT result = WriteFrames(blocks * m_framesPerBlock, UINT(m_writeBlock % m_ringBlocks));
  if (result != WAVEWRITE_OK) return result;
  // Lowered only once the data is written; earlier, PushBlock could overwrite slots still being
  // converted. After a failed write the blocks stay pending.
  m_pendingBlocks -= blocks;
  return TakeLossReport();
}

UINT WaveRecordWriter::TakeLossReport() {
  // The flag is touched only when something was lost, so a flush without losses does not use up
  // the single report.
  if (m_lostBlocks.load() == 0 || m_lossReported.exchange(true)) return WAVEWRITE_OK;
  return WAVEWRITE_OVERRUN;
}

UINT WaveRecordWriter::WriteFrames(UINT frames, UINT startBlock) {
  if (m_file == INVALID_HANDLE_VALUE || m_ring.empty() || m_output.empty()) return WAVEWRITE_NOSPACEINFO;
  if (const UINT space = CheckDiskSpace(m_driveRoot.c_str())) return space;
  const size_t perChannel = size_t(m_framesPerBlock) * m_ringBlocks;
  const UINT bytesPerSample = m_bits / 8;
  UINT done = 0;
  // A run that passes the ring's end continues at its start.
  while (done < frames) {
    // With 4 blocks of 8 frames, 16 frames from block 3 are written as frames 24 to 31, then 0 to
    // 7.
    const size_t start = (size_t(startBlock) * m_framesPerBlock + done) % perChannel;
    const UINT n = UINT(std::min<size_t>(frames - done, perChannel - start));
    const UINT piece = UINT(std::min<size_t>(n, m_output.size() / m_blockSize));
    BYTE* out = m_output.data();
    const float* left = m_ring.data() + start;
    const float* right = left + perChannel;
    for (UINT i = 0; i < piece; ++i) {
      FloatToPcm(left + i, out, 1, m_bits, true);
      out += bytesPerSample;
      if (m_channels == 2) {
        FloatToPcm(right + i, out, 1, m_bits, true);
        out += bytesPerSample;
      }
    }
    const DWORD bytes = piece * m_blockSize;
    DWORD written = 0;
    if (!WriteFile(m_file, m_output.data(), bytes, &written, nullptr) || written != bytes)
      return WAVEWRITE_WRITEFAILED;
    m_dataBytes += bytes;
    done += piece;
  }
  m_writeBlock += (frames + m_framesPerBlock - 1) / m_framesPerBlock;
  m_pending = FALSE;
  return WAVEWRITE_OK;
}

UINT WaveRecordWriter::Close() {
  if (m_file == INVALID_HANDLE_VALUE) return WAVEWRITE_OK;
  UINT result = WAVEWRITE_OK;
  // Everything pushed reaches the file, half a ring at a time.
  UINT loss = WAVEWRITE_OK;
  // Open demands at least two ring blocks, so half a ring is at least one and each successful pass
  // shortens the queue.
  while (m_pendingBlocks > 0 && result == WAVEWRITE_OK) {
    result = FlushHalf();
    // A loss report arrives after its blocks were written. It is set aside so that the loop goes
    // on draining.
    if (result == WAVEWRITE_OVERRUN) loss = std::exchange(result, WAVEWRITE_OK);
  }
  if (result == WAVEWRITE_OK && loss == WAVEWRITE_OK) loss = TakeLossReport();
  m_pendingBlocks = 0;
  // RIFF chunks are padded to even length. The pad must go out before WriteHeader moves the file
  // position, and it stays out of m_dataBytes.
  if (m_dataBytes & 1) {
    const BYTE pad = 0;
    DWORD written = 0;
    WriteFile(m_file, &pad, 1, &written, nullptr);
  }
  const UINT header = WriteHeader();
  CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  // A failed sample write outranks a failed header, and both outrank lost blocks.
  if (result != WAVEWRITE_OK) return result;
  return header != WAVEWRITE_OK ? header : loss;
}
