// The class library's archive form as the song's stored records use it: little-endian words,
// counts, length-prefixed ANSI strings and object references with class tags. Classes and
// objects are numbered together from 1 in order of first appearance within one archive.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/Types.h"

class SongArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SongArchiveWriter {
 public:
  void WriteByte(BYTE v) { m_bytes.push_back(v); }
  void WriteWord(WORD v);
  void WriteDword(DWORD v);
  void WriteBytes(const void* p, size_t n);
  void WriteCount(DWORD n);
  void WriteString(const std::string& s);
  // Frames the next object as an instance of the named class (schema as given).
  void WriteObjectTag(const char* className, WORD schema);
  void WriteNullObject() { WriteWord(0); }
  const std::vector<BYTE>& Bytes() const { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
  std::map<std::string, DWORD> m_classes;  // class name -> index
  DWORD m_nextIndex = 1;
};

class SongArchiveReader {
 public:
  SongArchiveReader(const BYTE* p, size_t n) : m_p(p), m_n(n) {}
  explicit SongArchiveReader(const std::vector<BYTE>& v) : SongArchiveReader(v.data(), v.size()) {}
  BYTE ReadByte();
  WORD ReadWord();
  DWORD ReadDword();
  void ReadBytes(void* p, size_t n);
  DWORD ReadCount();
  std::string ReadString();
  // Reads an object's framing; returns its class name ("" for a null reference). Back
  // references to objects read before are not used by song records and are refused.
  std::string ReadObjectTag();
  bool AtEnd() const { return m_at == m_n; }
  size_t Offset() const { return m_at; }

 private:
  void Need(size_t n) const;
  const BYTE* m_p;
  size_t m_n;
  size_t m_at = 0;
  std::vector<std::string> m_byIndex{std::string()};  // index -> class name ("" for objects)
};
