// Fixed-width fields written to the archive and read back from it as one run of bytes, which
// are the bytes the archive gives writing or reading each field on its own.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"

namespace zep::score {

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

// The bytes read lie apart from the fields (in the archive's buffer): told so, the compiler
// joins the copies of neighbouring fields into wider ones.
template <class... T>
void CopyFields(const BYTE* __restrict at, T&... fields) {
  static_assert((kStoredField<T> && ...), "only the widths the archive stores");
  ((std::memcpy(&fields, at, sizeof(T)), at += sizeof(T)), ...);
}

// Writes the fields one after another from `at`, in their stored form (apart from them, as
// above).
template <class... T>
void StoreFields(BYTE* __restrict at, const T&... fields) {
  static_assert((kStoredField<T> && ...), "only the widths the archive stores");
  ((std::memcpy(at, &fields, sizeof(T)), at += sizeof(T)), ...);
}

// Writes fixed-width fields (or arrays of them) one after another, in place in the archive's
// buffer while it has the room, else gathered and written in one run; the bytes are those
// writing each field on its own gives.
template <class... T>
void WriteFields(CArchive& ar, const T&... fields) {
  constexpr size_t n = (sizeof(T) + ...);
  if (BYTE* at = ar.ReserveBuffered(n)) {
    StoreFields(at, fields...);
    return;
  }
  BYTE bytes[n];
  StoreFields(bytes, fields...);
  ar.Write(bytes, n);
}

// The bytes fields take stored, as a constant: `fields(object, take)` hands an Object's fields
// to `take`, here an object that is never made.
template <class Object, class Fields>
constexpr size_t StoredBytes(Fields fields) {
  return decltype(fields(std::declval<Object&>(), [](const auto&... f) {
    return std::integral_constant<size_t, (sizeof(f) + ...)>{};
  }))::value;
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
