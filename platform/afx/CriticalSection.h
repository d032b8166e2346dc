// The class library's critical-section object: a re-entrant lock of one thread at a time.
#pragma once

#include "platform/win32/Export.h"
#include "platform/win32/Kernel.h"

ZEP_PUBLIC_BEGIN(zep_afx)

class CCriticalSection {
 public:
  CCriticalSection() { ::InitializeCriticalSection(&m_sect); }
  ~CCriticalSection() { ::DeleteCriticalSection(&m_sect); }
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // Waits without limit; the time-out form exists for the class library's signature only.
  BOOL Lock() {
    ::EnterCriticalSection(&m_sect);
    return TRUE;
  }
  BOOL Lock(DWORD) { return Lock(); }
  BOOL Unlock() {
    ::LeaveCriticalSection(&m_sect);
    return TRUE;
  }
  operator CRITICAL_SECTION*() { return &m_sect; }

  CRITICAL_SECTION m_sect;
};

// Holds a critical section for its scope (taken at once with bInitialLock).
class CSingleLock {
 public:
  explicit CSingleLock(CCriticalSection* section, BOOL bInitialLock = FALSE) : m_section(section) {
    if (bInitialLock) Lock();
  }
  ~CSingleLock() { Unlock(); }
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  BOOL Lock() {
    if (!m_section || m_locked) return FALSE;
    m_locked = m_section->Lock();
    return m_locked;
  }
  BOOL Unlock() {
    if (!m_locked) return FALSE;
    m_locked = FALSE;
    return m_section->Unlock();
  }
  BOOL IsLocked() const { return m_locked; }

 private:
  CCriticalSection* m_section;
  BOOL m_locked = FALSE;
};

ZEP_PUBLIC_END(zep_afx)
