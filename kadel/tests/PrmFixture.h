// Helpers of the parameter tests: a group's record as the archive writes it, a reader run over
// given bytes, and a byte writer that lays out a record field by field as a file of an old
// version holds it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/File.h"

namespace kadeltest {

using Bytes = std::vector<BYTE>;

inline Bytes Stored(const std::function<void(CArchive&)>& store) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    store(ar);
    ar.Close();
  }
  const ULONGLONG n = file.GetLength();
  BYTE* p = file.Detach();
  Bytes out(p, p + n);
  free(p);
  return out;
}

// A group's record as its Serialize writes it.
template <class G>
Bytes RecordOf(G& group) {
  return Stored([&](CArchive& ar) { group.Serialize(ar); });
}

// Runs `read` over the bytes; then what is left unread (0 when the reader ended exactly at the
// end), or -1 when the archive refused a short read.
inline long LoadedLeft(const Bytes& bytes, const std::function<void(CArchive&)>& read) {
  Bytes copy = bytes;
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  CArchive ar(&file, CArchive::load);
  try {
    read(ar);
  } catch (CException* e) {
    e->Delete();
    ar.Abort();
    return -1;
  }
  long left = 0;
  BYTE b;
  while (ar.Read(&b, 1) == 1) ++left;
  ar.Close();
  return left;
}

// Little-endian fields, one call per value of the layout.
struct ByteWriter {
  Bytes bytes;
  template <class T>
  ByteWriter& Put(T v) {
    BYTE raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof v);
    bytes.insert(bytes.end(), raw, raw + sizeof raw);
    return *this;
  }
  ByteWriter& I32(int32_t v) { return Put(v); }
  ByteWriter& I16(int16_t v) { return Put(v); }
  ByteWriter& I8(int8_t v) { return Put(v); }
  ByteWriter& F64(double v) { return Put(v); }
  ByteWriter& Str(const std::string& s) {
    Put(static_cast<uint8_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  // The wide form of a short text: 0xFF, the mark 0xFFFE, the length, then UTF-16 units.
  ByteWriter& WideStr(const std::u16string& s) {
    Put(uint8_t{0xFF}).Put(uint16_t{0xFFFE}).Put(static_cast<uint8_t>(s.size()));
    for (char16_t c : s) Put(static_cast<uint16_t>(c));
    return *this;
  }
};

}  // namespace kadeltest
