// A CFile over a COM stream, so that archives read and write streams of compound files.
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

 private:
  IStream* m_stream;
};

ZEP_PUBLIC_END(zep_afx)
