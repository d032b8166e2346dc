// A CFile over a COM stream, so that archives read and write streams of compound files. A
// stream on a global memory block hands its bytes to a loading archive where they lie.
#pragma once

#include "platform/afx/File.h"
#include "platform/com/StorageInterfaces.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

class CStreamFile : public CFile {
 public:
  // Holds a reference to the stream until Close or destruction.
  explicit CStreamFile(IStream* stream);
  ~CStreamFile() override;
  BOOL Open(LPCTSTR, UINT, CFileException* = nullptr) override { return FALSE; }
  // A short read answers what it read; a failing stream raises a file exception.
  UINT Read(void* lpBuf, UINT nCount) override;
  void Write(const void* lpBuf, UINT nCount) override;
  ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void SetLength(ULONGLONG dwNewLen) override;
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }
  // The block is held locked from the first bufferRead until Close; the stream is moved past
  // the bytes handed out.
  UINT GetBufferPtr(UINT nCommand, UINT nCount = 0, void** ppBufStart = nullptr, void** ppBufMax = nullptr) override;

 private:
  IStream* m_stream;
  HGLOBAL m_locked = nullptr;
};

ZEP_PUBLIC_END(zep_afx)
