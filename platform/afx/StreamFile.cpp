/*
 * Adapts a COM stream to the CFile calls, holding one reference to it and turning failed calls
 * into file exceptions. Once Close has dropped the stream, Read, Write, Seek and SetLength throw,
 * while the position and length queries answer 0. For a stream on global memory, GetBufferPtr
 * lends out the locked bytes themselves, and Close ends that lock.
 */
#include "platform/afx/StreamFile.h"

#include <algorithm>

#include "platform/afx/Exception.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"

CStreamFile::CStreamFile(IStream* stream) : m_stream(stream) {
  if (m_stream) m_stream->AddRef();
}

CStreamFile::~CStreamFile() { Close(); }

void CStreamFile::Close() {
  // Unlocked before the stream is released, since the last release may free the block. The members
  // are set to null, so the destructor's Close after an explicit one does nothing.
  if (m_locked) GlobalUnlock(m_locked);
  m_locked = nullptr;
  if (m_stream) m_stream->Release();
  m_stream = nullptr;
}

UINT CStreamFile::Read(void* buf, UINT count) {
  if (!m_stream) AfxThrowFileException(CFileException::fileNotFound);
  ULONG got = 0;
  if (FAILED(m_stream->Read(buf, count, &got))) AfxThrowFileException(CFileException::generic);
  return got;
}

void CStreamFile::Write(const void* buf, UINT count) {
  if (!m_stream) AfxThrowFileException(CFileException::fileNotFound);
  ULONG put = 0;
  // A short write is a failure too, even when the stream reports success.
  if (FAILED(m_stream->Write(buf, count, &put)) || put != count) AfxThrowFileException(CFileException::diskFull);
}

ULONGLONG CStreamFile::Seek(LONGLONG off, UINT from) {
  if (!m_stream) AfxThrowFileException(CFileException::fileNotFound);
  LARGE_INTEGER move;
  move.QuadPart = off;
  ULARGE_INTEGER now{};
  if (FAILED(m_stream->Seek(move, from, &now))) AfxThrowFileException(CFileException::badSeek);
  return now.QuadPart;
}

ULONGLONG CStreamFile::GetPosition() const {
  if (!m_stream) return 0;
  LARGE_INTEGER zero{};
  ULARGE_INTEGER now{};
  m_stream->Seek(zero, STREAM_SEEK_CUR, &now);
  return now.QuadPart;
}

ULONGLONG CStreamFile::GetLength() const {
  if (!m_stream) return 0;
  STATSTG st{};
  if (FAILED(m_stream->Stat(&st, STATFLAG_NONAME))) return 0;
  return st.cbSize.QuadPart;
}

void CStreamFile::SetLength(ULONGLONG len) {
  if (!m_stream) AfxThrowFileException(CFileException::fileNotFound);
  ULARGE_INTEGER size;
  size.QuadPart = len;
  if (FAILED(m_stream->SetSize(size))) AfxThrowFileException(CFileException::diskFull);
}

UINT CStreamFile::GetBufferPtr(UINT nCommand, UINT nCount, void** ppBufStart, void** ppBufMax) {
  HGLOBAL block = nullptr;
  if (!m_stream || FAILED(GetHGlobalFromStream(m_stream, &block)) || !block) return 0;
  if (nCommand == bufferCheck) return bufferDirect;
  if (nCommand != bufferRead || !ppBufStart || !ppBufMax) return 0;
  // One lock is held, on the block last handed out.
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  if (!bytes) return 0;
  // The new lock is taken first: on the same block the count goes from 1 to 2 and back, never to
  // 0.
  if (m_locked) GlobalUnlock(m_locked);
  m_locked = block;
  // The block can be larger than the stream, so the smaller size is the limit. With length 100,
  // position 90 and nCount 64, n is 10.
  const ULONGLONG at = GetPosition(), length = std::min<ULONGLONG>(GetLength(), GlobalSize(block));
  const UINT n = at < length ? static_cast<UINT>(std::min<ULONGLONG>(nCount, length - at)) : 0;
  *ppBufStart = bytes + (n ? at : 0);
  *ppBufMax = bytes + (n ? at : 0) + n;
  Seek(n, current);
  return n;
}
