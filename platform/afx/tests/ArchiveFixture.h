// Helpers for archive tests: byte builders and store/load round trips over a memory file.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/File.h"

namespace afxtest {

using Bytes = std::vector<BYTE>;

// Builds expected archive bytes field by field (little-endian).
struct ByteBuilder {
  Bytes b;
  ByteBuilder& u8(unsigned v) { b.push_back(static_cast<BYTE>(v)); return *this; }
  ByteBuilder& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  ByteBuilder& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  ByteBuilder& raw(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
  ByteBuilder& add(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
  // A new-class tag with its schema and name.
  ByteBuilder& newClass(unsigned schema, const std::string& name) {
    return u16(0xFFFF).u16(schema).u16(static_cast<unsigned>(name.size())).raw(name);
  }
  // A short string (below 255 bytes).
  ByteBuilder& str(const std::string& s) { return u8(static_cast<unsigned>(s.size())).raw(s); }
};

inline Bytes FileBytes(CFile& file) {
  Bytes out(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  if (!out.empty()) file.Read(out.data(), static_cast<UINT>(out.size()));
  return out;
}

template <class F> Bytes Store(F write, int bufSize = 4096) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store, bufSize);
    write(ar);
    ar.Close();
  }
  return FileBytes(file);
}

template <class F> void Load(const Bytes& bytes, F read, int bufSize = 4096) {
  CMemFile file;
  if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load, bufSize);
  read(ar);
}

// The cause of the exception of class E that f throws; -1 when it throws none.
template <class E, class F> int CauseOf(F f) {
  try {
    f();
  } catch (E* e) {
    int cause = e->m_cause;
    e->Delete();
    return cause;
  }
  return -1;
}

template <class F> int ArchiveCause(F f) { return CauseOf<CArchiveException>(f); }

}  // namespace afxtest
