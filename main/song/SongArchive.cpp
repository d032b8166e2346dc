#include "main/song/SongArchive.h"

#include <cstring>

void SongArchiveWriter::WriteWord(WORD v) {
  WriteByte(static_cast<BYTE>(v));
  WriteByte(static_cast<BYTE>(v >> 8));
}

void SongArchiveWriter::WriteDword(DWORD v) {
  for (int i = 0; i < 4; ++i) WriteByte(static_cast<BYTE>(v >> (8 * i)));
}

void SongArchiveWriter::WriteBytes(const void* p, size_t n) {
  const BYTE* b = static_cast<const BYTE*>(p);
  m_bytes.insert(m_bytes.end(), b, b + n);
}

void SongArchiveWriter::WriteCount(DWORD n) {
  if (n < 0xFFFF) {
    WriteWord(static_cast<WORD>(n));
  } else {
    WriteWord(0xFFFF);
    WriteDword(n);
  }
}

void SongArchiveWriter::WriteString(const std::string& s) {
  const size_t n = s.size();
  if (n < 255) {
    WriteByte(static_cast<BYTE>(n));
  } else if (n < 0xFFFE) {
    WriteByte(0xFF);
    WriteWord(static_cast<WORD>(n));
  } else {
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDword(static_cast<DWORD>(n));
  }
  WriteBytes(s.data(), n);
}

void SongArchiveWriter::WriteObjectTag(const char* className, WORD schema) {
  auto it = m_classes.find(className);
  if (it == m_classes.end()) {
    WriteWord(0xFFFF);
    WriteWord(schema);
    const size_t len = std::strlen(className);
    WriteWord(static_cast<WORD>(len));
    WriteBytes(className, len);
    m_classes[className] = m_nextIndex++;
  } else if (it->second < 0x7FFF) {
    WriteWord(static_cast<WORD>(0x8000 | it->second));
  } else {
    WriteWord(0x7FFF);
    WriteDword(0x80000000u | it->second);
  }
  ++m_nextIndex;  // the object itself
}

void SongArchiveReader::Need(size_t n) const {
  if (m_n - m_at < n) throw SongArchiveError("archive ends early");
}

BYTE SongArchiveReader::ReadByte() {
  Need(1);
  return m_p[m_at++];
}

WORD SongArchiveReader::ReadWord() {
  Need(2);
  WORD v = static_cast<WORD>(m_p[m_at] | (m_p[m_at + 1] << 8));
  m_at += 2;
  return v;
}

DWORD SongArchiveReader::ReadDword() {
  Need(4);
  DWORD v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | m_p[m_at + static_cast<size_t>(i)];
  m_at += 4;
  return v;
}

void SongArchiveReader::ReadBytes(void* p, size_t n) {
  Need(n);
  if (n) std::memcpy(p, m_p + m_at, n);
  m_at += n;
}

DWORD SongArchiveReader::ReadCount() {
  WORD w = ReadWord();
  return w != 0xFFFF ? w : ReadDword();
}

std::string SongArchiveReader::ReadString() {
  size_t n = ReadByte();
  if (n == 0xFF) {
    n = ReadWord();
    if (n == 0xFFFF) n = ReadDword();
  }
  Need(n);
  std::string s(reinterpret_cast<const char*>(m_p + m_at), n);
  m_at += n;
  return s;
}

std::string SongArchiveReader::ReadObjectTag() {
  WORD tag = ReadWord();
  if (tag == 0) return std::string();
  DWORD classIndex = 0;
  if (tag == 0xFFFF) {
    ReadWord();  // schema: song records are read without a schema check
    WORD len = ReadWord();
    Need(len);
    std::string name(reinterpret_cast<const char*>(m_p + m_at), len);
    m_at += len;
    if (name.empty()) throw SongArchiveError("empty class name");
    m_byIndex.push_back(name);
    m_byIndex.push_back(std::string());  // the object
    return name;
  }
  if (tag == 0x7FFF) {
    DWORD big = ReadDword();
    if (!(big & 0x80000000u)) throw SongArchiveError("object back reference");
    classIndex = big & 0x7FFFFFFFu;
  } else if (tag & 0x8000) {
    classIndex = tag & 0x7FFFu;
  } else {
    throw SongArchiveError("object back reference");
  }
  if (classIndex >= m_byIndex.size() || m_byIndex[classIndex].empty())
    throw SongArchiveError("unknown class index");
  std::string name = m_byIndex[classIndex];
  m_byIndex.push_back(std::string());
  return name;
}
