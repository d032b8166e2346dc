// CString: a growable byte string in the ANSI code page. Lengths and indexes count bytes;
// searches step over double-byte characters when the ANSI code page is 932.
#pragma once

#include <cstdarg>
#include <string>
#include <utility>

#include "platform/win32/Types.h"
#include "platform/win32/Export.h"

ZEP_PUBLIC_BEGIN(zep_afx)

class CString;

// Reads a string-table entry into rString; FALSE when there is none. The window layer installs
// it (it knows which module's resources are current); without one LoadString finds nothing.
using AfxStringLoader = BOOL (*)(UINT nID, CString& rString);
void AfxSetStringLoader(AfxStringLoader pfnLoader);

namespace zep::afx {
// Arguments of CString::Format pass through unchanged, except strings, which pass as bytes.
template <class T> inline const T& FormatArg(const T& v) { return v; }
inline const char* FormatArg(const CString& s);
}  // namespace zep::afx

class CString {
 public:
  CString() = default;
  CString(const CString& s) = default;
  CString(CString&& s) noexcept = default;
  CString(LPCSTR psz) : m_str(psz ? psz : "") {}
  CString(LPCSTR pch, int nLength) : m_str(pch && nLength > 0 ? pch : "", pch && nLength > 0 ? nLength : 0) {}
  CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}
  CString(TCHAR ch, int nRepeat = 1) : m_str(nRepeat > 0 ? nRepeat : 0, ch) {}
  // Wide text is converted to the ANSI code page.
  CString(LPCWSTR pwsz);
  CString(LPCWSTR pwch, int nLength);
  ~CString() = default;

  CString& operator=(const CString& s) = default;
  CString& operator=(CString&& s) noexcept = default;
  CString& operator=(LPCSTR psz) { m_str.assign(psz ? psz : ""); return *this; }
  CString& operator=(const unsigned char* psz) { return *this = reinterpret_cast<LPCSTR>(psz); }
  CString& operator=(TCHAR ch) { m_str.assign(1, ch); return *this; }
  CString& operator=(LPCWSTR pwsz) { return *this = CString(pwsz); }

  // ---- Attributes ----
  int GetLength() const { return static_cast<int>(m_str.size()); }
  BOOL IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  TCHAR GetAt(int nIndex) const { return m_str[static_cast<size_t>(nIndex)]; }
  TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
  void SetAt(int nIndex, TCHAR ch) { m_str[static_cast<size_t>(nIndex)] = ch; }
  operator LPCTSTR() const { return m_str.c_str(); }

  // ---- Concatenation ----
  CString& operator+=(const CString& s) { m_str += s.m_str; return *this; }
  CString& operator+=(LPCSTR psz) { if (psz) m_str += psz; return *this; }
  CString& operator+=(TCHAR ch) { m_str += ch; return *this; }
  CString& operator+=(LPCWSTR pwsz) { return *this += CString(pwsz); }
  friend CString operator+(const CString& a, const CString& b) { CString r(a); return r += b; }
  friend CString operator+(CString&& a, const CString& b) { a += b; return std::move(a); }
  friend CString operator+(const CString& a, LPCSTR b) { CString r(a); return r += b; }
  friend CString operator+(CString&& a, LPCSTR b) { a += b; return std::move(a); }
  friend CString operator+(LPCSTR a, const CString& b) { CString r(a); return r += b; }
  friend CString operator+(const CString& a, TCHAR b) { CString r(a); return r += b; }
  friend CString operator+(CString&& a, TCHAR b) { a += b; return std::move(a); }
  friend CString operator+(TCHAR a, const CString& b) { CString r(a); return r += b; }

  // ---- Comparison (bytes as unsigned; the no-case forms fold ASCII letters only) ----
  int Compare(LPCTSTR psz) const;
  int CompareNoCase(LPCTSTR psz) const;
  int Collate(LPCTSTR psz) const;
  int CollateNoCase(LPCTSTR psz) const;

  // ---- Extraction ----
  CString Mid(int nFirst) const;
  CString Mid(int nFirst, int nCount) const;
  CString Left(int nCount) const;
  CString Right(int nCount) const;
  CString SpanIncluding(LPCTSTR lpszCharSet) const;
  CString SpanExcluding(LPCTSTR lpszCharSet) const;

  // ---- Changes ----
  void MakeUpper();
  void MakeLower();
  void MakeReverse();
  int Replace(TCHAR chOld, TCHAR chNew);
  int Replace(LPCTSTR lpszOld, LPCTSTR lpszNew);
  int Remove(TCHAR chRemove);
  int Insert(int nIndex, TCHAR ch);
  int Insert(int nIndex, LPCTSTR psz);
  int Delete(int nIndex, int nCount = 1);
  void TrimLeft();
  void TrimLeft(TCHAR chTarget);
  void TrimLeft(LPCTSTR lpszTargets);
  void TrimRight();
  void TrimRight(TCHAR chTarget);
  void TrimRight(LPCTSTR lpszTargets);

  // ---- Searching (-1 when not found) ----
  int Find(TCHAR ch) const { return Find(ch, 0); }
  int Find(TCHAR ch, int nStart) const;
  int Find(LPCTSTR lpszSub) const { return Find(lpszSub, 0); }
  int Find(LPCTSTR lpszSub, int nStart) const;
  int ReverseFind(TCHAR ch) const;
  int FindOneOf(LPCTSTR lpszCharSet) const;

  // ---- Formatting: printf-style with the Windows length rules: "l" is 32 bits, "I64" and
  // "ll" are 64 bits, "%S"/"%ls" take a wide string and "%C"/"%lc" a wide character; "%f"
  // rounds as the Windows C run-time library does (17 significant digits, halves up). ----
  template <class... Args> void Format(LPCTSTR lpszFormat, const Args&... args) {
    FormatImpl(lpszFormat, zep::afx::FormatArg(args)...);
  }
  template <class... Args> void Format(UINT nFormatID, const Args&... args) {
    CString fmt;
    fmt.LoadString(nFormatID);
    FormatImpl(fmt, zep::afx::FormatArg(args)...);
  }
  void FormatV(LPCTSTR lpszFormat, va_list argList);

  BOOL LoadString(UINT nID);

  // ---- Raw buffer access ----
  // A writable buffer of at least nMinBufLength bytes (plus terminator); ReleaseBuffer sets the
  // length (-1: up to the first zero byte).
  LPTSTR GetBuffer(int nMinBufLength);
  void ReleaseBuffer(int nNewLength = -1);
  LPTSTR GetBufferSetLength(int nNewLength);
  void FreeExtra() { m_str.shrink_to_fit(); }
  LPTSTR LockBuffer() { return m_str.data(); }
  void UnlockBuffer() {}

  // ---- Wide text (COM) ----
  // The text converted to UTF-16 through the ANSI code page.
  std::u16string ToWide() const;
  // The bytes themselves.
  const std::string& str() const { return m_str; }

 private:
  void FormatImpl(LPCTSTR lpszFormat, ...);

  std::string m_str;
};

inline const char* zep::afx::FormatArg(const CString& s) { return s; }

inline bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
inline bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return !(a == b); }
inline bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }
inline bool operator!=(LPCTSTR a, const CString& b) { return !(a == b); }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
inline bool operator<(LPCTSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCTSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCTSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCTSTR a, const CString& b) { return b.Compare(a) <= 0; }

// Text helpers of the ANSI code page that the string code uses.
namespace zep::afx {
// Whether b starts a double-byte character in the current ANSI code page.
bool IsLeadByte(BYTE b);
}  // namespace zep::afx

ZEP_PUBLIC_END(zep_afx)
