// The class library's exceptions. They are thrown as pointers (throw new CFileException(...))
// and freed with Delete(); the TRY/CATCH macros free the caught exception at the end of the
// handler unless it is thrown on.
#pragma once

#include <exception>

#include "platform/afx/Object.h"
#include "platform/afx/String.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

namespace zep::afx {
class CatchLink;
}

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
  ~CException() override;

  // Frees a heap exception; inside a CATCH handler the handler's end frees it instead.
  void Delete();

  // Copies the message (at most nMaxError bytes with the terminator); FALSE when there is none.
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
  // The message as a string (empty when there is none).
  CString GetErrorMessage();

  BOOL m_bAutoDelete;

 private:
  friend class zep::afx::CatchLink;
  zep::afx::CatchLink* m_pLink = nullptr;
};

class CMemoryException : public CException {
  DECLARE_DYNAMIC(CMemoryException)
 public:
  using CException::GetErrorMessage;
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

class CNotSupportedException : public CException {
  DECLARE_DYNAMIC(CNotSupportedException)
 public:
  using CException::GetErrorMessage;
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;
};

// Thrown after the user has been told about a failure; it carries no message.
class CUserException : public CException {
  DECLARE_DYNAMIC(CUserException)
};

class CFileException : public CException {
  DECLARE_DYNAMIC(CFileException)
 public:
  enum {
    none,
    generic,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = none, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr)
      : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName) {}

  // Cause of a failed Win32 call (its last-error code).
  static int OsErrorToException(LONG lOsError);
  static void ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);

  using CException::GetErrorMessage;
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  int m_cause;
  LONG m_lOsError;
  CString m_strFileName;
};

class CArchiveException : public CException {
  DECLARE_DYNAMIC(CArchiveException)
 public:
  enum { none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

  explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr)
      : m_cause(cause), m_strFileName(lpszArchiveName) {}

  using CException::GetErrorMessage;
  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  int m_cause;
  CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowFileException(int cause, LONG lOsError = -1, LPCTSTR lpszFileName = nullptr);
[[noreturn]] void AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName = nullptr);

namespace zep::afx {
// Lives for one CATCH handler: frees the caught exception when the handler ends normally,
// keeps it when the handler throws it on.
class CatchLink {
 public:
  explicit CatchLink(CException* e);
  ~CatchLink();
  CatchLink(const CatchLink&) = delete;
  CatchLink& operator=(const CatchLink&) = delete;

 private:
  friend class ::CException;
  CException* m_pException;
  int m_nUncaught;
  bool m_bDeleteRequested = false;
};
}  // namespace zep::afx

#define TRY try
#define CATCH(class_name, e) \
  catch (class_name * e) {   \
    ::zep::afx::CatchLink zep_catch_link_(e);
#define AND_CATCH(class_name, e) \
  }                              \
  catch (class_name * e) {       \
    ::zep::afx::CatchLink zep_catch_link_(e);
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) AND_CATCH(CException, e)
#define END_CATCH_ALL }
#define END_TRY }
#define THROW(e) throw(e)
#define THROW_LAST() throw

ZEP_PUBLIC_END(zep_afx)
