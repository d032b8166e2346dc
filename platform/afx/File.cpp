#include "platform/afx/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/afx/internal/Ansi.h"

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {
int Fd(UINT h) { return static_cast<int>(h); }

bool FolderExists(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  struct stat st;
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

[[noreturn]] void ThrowLastError(const CString& fileName) {
  int err = errno;
  int cause = CFileException::ErrnoToException(err);
  if (cause == CFileException::none) cause = CFileException::generic;
  throw new CFileException(cause, err, fileName);
}
}  // namespace

// ---- CFile ----

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(int hFile) : m_hFile(static_cast<UINT>(hFile)), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile() {
  CFileException e;
  if (!Open(lpszFileName, nOpenFlags, &e))
    throw new CFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
  if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  if (pError) {
    pError->m_cause = CFileException::none;
    pError->m_lOsError = 0;
    pError->m_strFileName = lpszFileName;
  }
  if (m_hFile != hFileNull) Abort();
  m_strFileName = lpszFileName;

  int flags = O_CLOEXEC;
  switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
  }
  if (nOpenFlags & modeCreate) {
    flags |= O_CREAT;
    if (!(nOpenFlags & modeNoTruncate)) flags |= O_TRUNC;
  }
  std::string path = zep::afx::NativePath(lpszFileName ? lpszFileName : "");
  int fd = path.empty() ? (errno = ENOENT, -1) : ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    int err = errno;
    if (pError) {
      pError->m_cause = CFileException::ErrnoToException(err);
      // A missing folder is a bad path, as on the original system; a missing file is not found.
      if (err == ENOENT && !FolderExists(path)) pError->m_cause = CFileException::badPath;
      if (pError->m_cause == CFileException::none) pError->m_cause = CFileException::generic;
      pError->m_lOsError = err;
    }
    m_strFileName.Empty();
    return FALSE;
  }
  m_hFile = static_cast<UINT>(fd);
  m_bCloseOnDelete = TRUE;
  return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
  BYTE* out = static_cast<BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::read(Fd(m_hFile), out + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowLastError(m_strFileName);
    }
    if (n == 0) break;
    done += static_cast<UINT>(n);
  }
  return done;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
  const BYTE* in = static_cast<const BYTE*>(lpBuf);
  UINT done = 0;
  while (done < nCount) {
    ssize_t n = ::write(Fd(m_hFile), in + done, nCount - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowLastError(m_strFileName);
    }
    if (n == 0) AfxThrowFileException(CFileException::diskFull, ENOSPC, m_strFileName);
    done += static_cast<UINT>(n);
  }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
  int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(Fd(m_hFile), static_cast<off_t>(lOff), whence);
  if (pos < 0) {
    if (errno == EBADF) ThrowLastError(m_strFileName);
    AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
  }
  return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const {
  off_t pos = ::lseek(Fd(m_hFile), 0, SEEK_CUR);
  if (pos < 0) ThrowLastError(m_strFileName);
  return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const {
  struct stat st;
  if (::fstat(Fd(m_hFile), &st) != 0) ThrowLastError(m_strFileName);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
  if (::ftruncate(Fd(m_hFile), static_cast<off_t>(dwNewLen)) != 0) ThrowLastError(m_strFileName);
}

void CFile::Flush() {
  if (m_hFile == hFileNull) return;
  if (::fsync(Fd(m_hFile)) != 0 && errno != EINVAL && errno != EROFS)
    ThrowLastError(m_strFileName);
}

void CFile::Close() {
  int err = 0;
  if (m_hFile != hFileNull && ::close(Fd(m_hFile)) != 0) err = errno;
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  CString name = m_strFileName;
  m_strFileName.Empty();
  if (err) CFileException::ThrowErrno(err, name);
}

void CFile::Abort() {
  if (m_hFile != hFileNull) ::close(Fd(m_hFile));
  m_hFile = hFileNull;
  m_bCloseOnDelete = FALSE;
  m_strFileName.Empty();
}

CString CFile::GetFilePath() const { return m_strFileName; }

CString CFile::GetFileName() const {
  int slash = std::max(m_strFileName.ReverseFind('\\'), m_strFileName.ReverseFind('/'));
  int colon = m_strFileName.ReverseFind(':');
  return m_strFileName.Mid(std::max(slash, colon) + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? name : name.Left(dot);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
  std::string from = zep::afx::NativePath(lpszOldName ? lpszOldName : "");
  std::string to = zep::afx::NativePath(lpszNewName ? lpszNewName : "");
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowLastError(lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName) {
  std::string path = zep::afx::NativePath(lpszFileName ? lpszFileName : "");
  if (::unlink(path.c_str()) != 0) ThrowLastError(lpszFileName);
}

// ---- CMemFile ----

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0),
      m_lpBuffer(nullptr), m_bAutoDelete(TRUE) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes) {
  Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { Close(); }

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
  Close();
  m_lpBuffer = lpBuffer;
  m_nBufferSize = nBufferSize;
  m_nGrowBytes = nGrowBytes;
  m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
  m_nPosition = 0;
  m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
  BYTE* buffer = m_lpBuffer;
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
  return buffer;
}

void CMemFile::GrowFile(size_t nNewLen) {
  if (nNewLen <= m_nBufferSize) return;
  if (m_nGrowBytes == 0) AfxThrowMemoryException();
  size_t newSize = (nNewLen + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
  // Grow at least geometrically so that many small writes stay linear.
  newSize = std::max(newSize, m_nBufferSize + m_nBufferSize / 2);
  auto* p = static_cast<BYTE*>(std::realloc(m_lpBuffer, newSize));
  if (!p) AfxThrowMemoryException();
  m_lpBuffer = p;
  m_nBufferSize = newSize;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
  if (m_nPosition >= m_nFileSize || nCount == 0) return 0;
  size_t n = std::min<size_t>(nCount, m_nFileSize - m_nPosition);
  std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
  m_nPosition += n;
  return static_cast<UINT>(n);
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
  if (nCount == 0) return;
  size_t end = m_nPosition + nCount;
  GrowFile(end);
  if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
  std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
  m_nPosition = end;
  if (end > m_nFileSize) m_nFileSize = end;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom) {
  LONGLONG base = nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                  : nFrom == end   ? static_cast<LONGLONG>(m_nFileSize)
                                   : 0;
  LONGLONG pos = base + lOff;
  if (pos < 0) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
  m_nPosition = static_cast<size_t>(pos);
  return static_cast<ULONGLONG>(pos);
}

void CMemFile::SetLength(ULONGLONG dwNewLen) {
  size_t n = static_cast<size_t>(dwNewLen);
  GrowFile(n);
  if (n > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, n - m_nFileSize);
  m_nFileSize = n;
  if (m_nPosition > n) m_nPosition = n;
}

void CMemFile::Close() {
  if (m_lpBuffer && m_bAutoDelete) std::free(m_lpBuffer);
  m_lpBuffer = nullptr;
  m_nFileSize = m_nBufferSize = m_nPosition = 0;
  m_bAutoDelete = TRUE;
}
