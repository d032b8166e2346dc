// Byte-level helpers for the archive tests: store objects into bytes, read them back from
// hand-made bytes.
#pragma once

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace zep::score::test {

using Bytes = std::vector<BYTE>;

inline Bytes Stored(const std::function<void(CArchive&)>& write, int bufferSize = 4096) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store, bufferSize);
    write(ar);
    ar.Close();
  }
  const auto size = static_cast<size_t>(file.GetLength());
  BYTE* data = file.Detach();
  Bytes out(data, data + size);
  std::free(data);
  return out;
}

// Reads from the bytes; true when the reader finished without an archive exception.
inline bool Load(Bytes bytes, const std::function<void(CArchive&)>& read, int* cause = nullptr) {
  CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    read(ar);
  } catch (CArchiveException* e) {
    if (cause) *cause = e->m_cause;
    e->Delete();
    ar.Abort();
    return false;
  }
  ar.Close();
  return true;
}

// Little-endian pieces of a hand-made stream.
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
inline void PutText(Bytes& b, const char* s) { b.insert(b.end(), s, s + std::strlen(s)); }
// The first object of a class: new-class tag, schema, name.
inline void PutNewClass(Bytes& b, uint16_t schema, const char* name) {
  Put16(b, 0xFFFF);
  Put16(b, schema);
  Put16(b, static_cast<uint16_t>(std::strlen(name)));
  PutText(b, name);
}

}  // namespace zep::score::test
