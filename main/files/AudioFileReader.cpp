/*
 * Wraps one WAVE file handle: Open finds the format and data size, after which Seek and Read go
 * straight to the file.
 */
#include "main/files/AudioFileReader.h"

#include "platform/win32/File.h"

BOOL AudioFileReader::Open(LPCTSTR path) {
  if (m_open) return FALSE;
  m_file = OpenWaveFile(path, &m_format, &m_dataSize, &m_refusal);
  if (m_file == INVALID_HANDLE_VALUE) return FALSE;
  m_open = TRUE;
  m_frameCount = m_dataSize / m_format.blockAlign;
  return TRUE;
}

void AudioFileReader::Close() {
  if (!m_open) return;
  CloseHandle(m_file);
  m_file = INVALID_HANDLE_VALUE;
  m_open = FALSE;
}

// Distances count bytes of the whole file, so FILE_BEGIN with 0 lands on the header, not on the
// samples.
BOOL AudioFileReader::Seek(LONGLONG distance, DWORD method) {
  if (!m_open) return FALSE;
  LARGE_INTEGER by{};
  by.QuadPart = distance;
  return SetFilePointerEx(m_file, by, nullptr, method);
}

BOOL AudioFileReader::Read(void* buffer, DWORD bytes, DWORD* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  if (!m_open) return FALSE;
  return ReadFile(m_file, buffer, bytes, bytesRead, nullptr);
}
