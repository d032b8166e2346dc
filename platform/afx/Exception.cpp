#include "platform/afx/Exception.h"

#include "platform/win32/Error.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CUserException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

namespace {
// Copies text into the caller's buffer the way lstrcpyn does.
BOOL CopyMessage(const CString& text, LPTSTR lpszError, UINT nMaxError) {
  if (!lpszError || nMaxError == 0) return TRUE;
  size_t n = std::min<size_t>(static_cast<size_t>(text.GetLength()), nMaxError - 1);
  std::memcpy(lpszError, static_cast<LPCTSTR>(text), n);
  lpszError[n] = '\0';
  return TRUE;
}

// The message of a cause (unknown causes read as the generic one, entry 1), with "%1"
// standing for the file's name.
template <size_t N>
BOOL CauseMessage(const char* const (&messages)[N], int cause, const CString& fileName,
                  LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = static_cast<UINT>(cause);
  CString text(messages[cause >= 0 && static_cast<size_t>(cause) < N ? cause : 1]);
  text.Replace("%1", fileName.IsEmpty() ? "an unnamed file" : static_cast<LPCTSTR>(fileName));
  return CopyMessage(text, lpszError, nMaxError);
}
}  // namespace

CException::~CException() {
  if (m_pLink) m_pLink->m_pException = nullptr;
}

void CException::Delete() {
  if (m_pLink) {
    m_pLink->m_bDeleteRequested = true;
    return;
  }
  if (m_bAutoDelete) delete this;
}

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError) *lpszError = '\0';
  return FALSE;
}

CString CException::GetErrorMessage() {
  char buf[1024];
  if (!GetErrorMessage(buf, sizeof buf, nullptr)) return CString();
  return CString(buf);
}

BOOL CMemoryException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage("Out of memory.", lpszError, nMaxError);
}

BOOL CNotSupportedException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError,
                                             UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  return CopyMessage("An unsupported operation was attempted.", lpszError, nMaxError);
}

int CFileException::OsErrorToException(LONG lOsError) {
  switch (static_cast<DWORD>(lOsError)) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NO_MORE_FILES: return fileNotFound;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_BUFFER_OVERFLOW:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_FAULT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_BUSY: return accessDenied;
    case ERROR_DIR_NOT_EMPTY: return removeCurrentDir;
    case ERROR_SEEK:
    case ERROR_READ_FAULT:
    case ERROR_NEGATIVE_SEEK: return badSeek;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_HANDLE_EOF: return endOfFile;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL: return diskFull;
    default: return generic;
  }
}

void CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
  if (lOsError != 0) throw new CFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  static const char* const kMessages[] = {
      "No error occurred.",
      "An unknown error occurred while accessing %1.",
      "%1 was not found.",
      "%1 contains an incorrect path.",
      "%1 could not be opened because there are too many open files.",
      "Access to %1 was denied.",
      "An incorrect file handle was associated with %1.",
      "%1 could not be removed because it is the current directory.",
      "%1 could not be created because the directory is full.",
      "Seek failed on %1",
      "A hardware I/O error was reported while accessing %1.",
      "A sharing violation occurred while accessing %1.",
      "A locking violation occurred while accessing %1.",
      "Disk full while accessing %1.",
      "An attempt was made to access %1 past its end.",
  };
  return CauseMessage(kMessages, m_cause, m_strFileName, lpszError, nMaxError, pnHelpContext);
}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  static const char* const kMessages[] = {
      "No error occurred.",
      "An unknown error occurred while accessing %1.",
      "An attempt was made to write to the reading %1.",
      "An attempt was made to access %1 past its end.",
      "An attempt was made to read from the writing %1.",
      "%1 has a bad format.",
      "%1 contained an unexpected object.",
      "%1 contains an incorrect schema.",
  };
  return CauseMessage(kMessages, m_cause, m_strFileName, lpszError, nMaxError, pnHelpContext);
}

void AfxThrowMemoryException() {
  // Out of memory there may be none left for a new exception: each thread keeps one, which
  // Delete leaves alone.
  thread_local CMemoryException preallocated;
  preallocated.m_bAutoDelete = FALSE;
  throw &preallocated;
}
void AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AfxThrowUserException() { throw new CUserException; }
void AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
  throw new CFileException(cause, lOsError, lpszFileName);
}
void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) {
  throw new CArchiveException(cause, lpszArchiveName);
}

namespace zep::afx {
CatchLink::CatchLink(CException* e) : m_pException(e), m_nUncaught(std::uncaught_exceptions()) {
  if (e) {
    if (e->m_pLink) e->m_pLink->m_pException = nullptr;  // an outer handler lets go of it
    e->m_pLink = this;
  }
}

CatchLink::~CatchLink() {
  CException* e = m_pException;
  if (!e) return;
  e->m_pLink = nullptr;
  bool thrownOn = std::uncaught_exceptions() > m_nUncaught;
  if ((!thrownOn || m_bDeleteRequested) && e->m_bAutoDelete) delete e;
}
}  // namespace zep::afx
