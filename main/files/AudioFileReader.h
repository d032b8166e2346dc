// AudioFileReader: a plain reader of one WAVE file's samples for the offline effect processing,
// with the acceptance rule of every reader and no resampling.
#pragma once

#include "framework/audio/WaveFile.h"

class AudioFileReader {
 public:
  AudioFileReader() = default;
  ~AudioFileReader() { Close(); }
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  // TRUE when positioned at the first data byte; FALSE (doing nothing) while a file is open.
  BOOL Open(LPCTSTR path);
  void Close();
  BOOL Seek(LONGLONG distance, DWORD method);
  BOOL Read(void* buffer, DWORD bytes, DWORD* bytesRead);

  BOOL IsOpen() const { return m_open; }
  DWORD GetFrameCount() const { return m_frameCount; }
  DWORD GetDataSize() const { return m_dataSize; }
  const WaveFormat& GetFormat() const { return m_format; }
  const char* GetRefusal() const { return m_refusal; }

 private:
  BOOL m_open = FALSE;
  DWORD m_frameCount = 0;
  DWORD m_dataSize = 0;
  HANDLE m_file = INVALID_HANDLE_VALUE;
  WaveFormat m_format{};
  const char* m_refusal = nullptr;
};
