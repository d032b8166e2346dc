// Fields gathered in their stored form and handed to the archive as one run of bytes, which
// are the bytes the archive gives writing each field on its own; and fields read back from one
// run of the archive's bytes.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"

namespace zep::score {

template <size_t N>
class CFieldRun {
 public:
  explicit CFieldRun(CArchive& ar) : m_ar(ar) {}
  CFieldRun(const CFieldRun&) = delete;
  CFieldRun& operator=(const CFieldRun&) = delete;

  CFieldRun& operator<<(BYTE v) { return Field(v); }
  CFieldRun& operator<<(WORD v) { return Field(v); }
  CFieldRun& operator<<(LONG v) { return Field(v); }
  CFieldRun& operator<<(DWORD v) { return Field(v); }
  // A short text joins the run as its length byte and its bytes; a longer one goes after it.
  // In line wherever it is written, as the fields around it are, whatever else the writing
  // function holds.
  [[gnu::always_inline]] CFieldRun& operator<<(const CString& text) {
    const auto length = static_cast<size_t>(text.GetLength());
    if (length >= 0xFF || length + 1 > N) {
      Flush();
      m_ar << text;
      return *this;
    }
    const auto prefix = static_cast<BYTE>(length);
    Put(&prefix, 1);
    return Put(static_cast<LPCTSTR>(text), length);
  }
  template <class T>
  CFieldRun& operator<<(T) = delete;  // only the widths the archive stores
  CFieldRun& Put(const void* bytes, size_t count) {
    if (m_size + count > N) Flush();
    if (count > N) {
      m_ar.Write(bytes, static_cast<UINT>(count));
      return *this;
    }
    std::memcpy(m_bytes + m_size, bytes, count);
    m_size += count;
    return *this;
  }
  // Hands the gathered bytes to the archive; call before writing to it directly.
  void Flush() {
    if (m_size) m_ar.Write(m_bytes, static_cast<UINT>(m_size));
    m_size = 0;
  }

 private:
  template <class T>
  CFieldRun& Field(T v) {
    if (m_size + sizeof(T) > N) Flush();
    std::memcpy(m_bytes + m_size, &v, sizeof(T));
    m_size += sizeof(T);
    return *this;
  }

  CArchive& m_ar;
  size_t m_size = 0;
  BYTE m_bytes[N];
};

// Reads fixed-width fields (or arrays of them) stored one after another: while the archive's
// buffer holds all their bytes they are read where they lie there, in one check of the buffer
// instead of one per field; else the archive is asked for them in one run. Read in place, the
// fields do not wait on a copy's stores: fields taken from a copy just made, where a field or
// the compiler's joining of neighbouring fields spans two of the copy's stores, stall the load
// until both are done. The bytes are those reading each field on its own takes; a run the
// archive cannot give in full ends the read as its end of file.
template <class T>
inline constexpr bool kStoredField = std::is_same_v<std::remove_all_extents_t<T>, BYTE> ||
                                     std::is_same_v<std::remove_all_extents_t<T>, WORD> ||
                                     std::is_same_v<std::remove_all_extents_t<T>, LONG> ||
                                     std::is_same_v<std::remove_all_extents_t<T>, DWORD>;

template <class... T>
void CopyFields(const BYTE* at, T&... fields) {
  static_assert((kStoredField<T> && ...), "only the widths the archive stores");
  ((std::memcpy(&fields, at, sizeof(T)), at += sizeof(T)), ...);
}

// Writes the fields one after another from `at`, in their stored form.
template <class... T>
void StoreFields(BYTE* at, const T&... fields) {
  static_assert((kStoredField<T> && ...), "only the widths the archive stores");
  ((std::memcpy(at, &fields, sizeof(T)), at += sizeof(T)), ...);
}

// The bytes the fields take stored.
template <class... T>
constexpr size_t FieldBytes(const T&...) {
  return (sizeof(T) + ...);
}

template <class... T>
void ReadFields(CArchive& ar, T&... fields) {
  constexpr size_t n = (sizeof(T) + ...);
  BYTE bytes[n];
  const BYTE* at = ar.TakeBuffered(n);
  if (!at) {
    if (ar.Read(bytes, n) != n) AfxThrowArchiveException(CArchiveException::endOfFile);
    at = bytes;
  }
  CopyFields(at, fields...);
}

// The fields stored next, read where they lie in the archive's buffer and left to be read
// again; false (the fields untouched) when the buffer does not hold them.
template <class... T>
bool PeekFields(CArchive& ar, T&... fields) {
  const BYTE* at = ar.PeekBuffered((sizeof(T) + ...));
  if (!at) return false;
  CopyFields(at, fields...);
  return true;
}

// Reads a stored text. An empty one, as most of the score objects' texts are, is its length
// byte 0 alone: read in place, it costs a look at the buffer instead of the archive's reading
// of a text.
inline void ReadText(CArchive& ar, CString& text) {
  const BYTE* at = ar.PeekBuffered(1);
  if (at && *at == 0) {
    ar.TakeBuffered(1);
    text.Empty();
    return;
  }
  ar >> text;
}

}  // namespace zep::score
