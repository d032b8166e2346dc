// The song's records go through the framework's archive (CArchive). These adapters give the
// stored-form code word, count and string calls in the archive's byte order, and run a store
// or load over memory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/Archive.h"

class SongArchiveWriter {
 public:
  explicit SongArchiveWriter(CArchive& ar) : m_ar(ar) {}
  void WriteByte(BYTE v) { m_ar << v; }
  void WriteWord(WORD v) { m_ar << v; }
  void WriteDword(DWORD v) { m_ar << v; }
  void WriteBytes(const void* p, size_t n) { m_ar.Write(p, static_cast<UINT>(n)); }
  void WriteCount(DWORD n) { m_ar.WriteCount(n); }
  void WriteString(const std::string& s);
  void WriteObject(const CObject* ob) { m_ar.WriteObject(ob); }
  CArchive& Archive() { return m_ar; }

 private:
  CArchive& m_ar;
};

class SongArchiveReader {
 public:
  explicit SongArchiveReader(CArchive& ar) : m_ar(ar) {}
  BYTE ReadByte();
  WORD ReadWord();
  DWORD ReadDword();
  void ReadBytes(void* p, size_t n);  // throws the archive's end-of-file exception when short
  DWORD ReadCount() { return static_cast<DWORD>(m_ar.ReadCount()); }
  std::string ReadString();
  // Reads a new object of the class (null for a null reference). A song object sits in one
  // list only, so a reference to an object read before is refused with badIndex. The caller
  // owns the object; one whose own load fails is freed before the exception goes on.
  template <class T>
  std::unique_ptr<T> ReadObject(const CRuntimeClass* cls) {
    return std::unique_ptr<T>(static_cast<T*>(ReadNewObject(cls).release()));
  }
  CArchive& Archive() { return m_ar; }

 private:
  std::unique_ptr<CObject> ReadNewObject(const CRuntimeClass* cls);
  CArchive& m_ar;
};

// Serialize for an object whose stored form is written by Store and read by Load.
template <class T>
void SerializeThrough(T& obj, CArchive& ar) {
  if (ar.IsStoring()) {
    SongArchiveWriter w(ar);
    obj.Store(w);
  } else {
    SongArchiveReader r(ar);
    obj.Load(r);
  }
}

// Runs `store` on an archive over memory and returns the bytes written.
std::vector<BYTE> StoreToBytes(const std::function<void(CArchive&)>& store);
// Runs `load` on an archive over the bytes; FALSE when the archive or the memory gives out
// (the exception is consumed). With `consumed` set, also FALSE unless every byte was read.
BOOL LoadFromBytes(const std::vector<BYTE>& bytes, const std::function<void(CArchive&)>& load,
                   bool consumed = false);
