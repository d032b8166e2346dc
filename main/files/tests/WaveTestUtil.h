// Builds WAVE files byte by byte for the tests, independently of the code under test.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace wavetest {

using Bytes = std::vector<uint8_t>;

// Low byte first, as RIFF stores its numbers. Bits above the low 16 are dropped: 0x12345 appends
// 45 23.
inline void put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }
// The size field counts the body alone, not the pad byte: a 3-byte body gets size 3 but takes 4 +
// 4 + 3 + 1 = 12 bytes. With `pad` false an odd body leaves the next chunk at an odd offset.
inline void chunk(Bytes& b, const char* id, const Bytes& body, bool pad = true) {
  putId(b, id);
  put32(b, uint32_t(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (pad && (body.size() & 1)) b.push_back(0);
}

struct Fmt {
  uint16_t tag = 1, channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int blockAlign = -1;  // -1: channels * bits / 8
  uint32_t size = 16;   // "fmt " chunk size (18 adds the extra-size word)
};

inline Bytes fmtBody(const Fmt& f) {
  Bytes b;
  // A negative blockAlign is replaced by the computed one: 16-bit stereo gives 4, 12-bit mono
  // rounds down to 1. Any other value, 0 included, is written as given and also sets the byte
  // rate.
  const uint16_t align = f.blockAlign < 0 ? uint16_t(f.channels * f.bits / 8) : uint16_t(f.blockAlign);
  put16(b, f.tag);
  put16(b, f.channels);
  put32(b, f.rate);
  put32(b, f.rate * align);
  put16(b, align);
  put16(b, f.bits);
  while (b.size() < f.size) b.push_back(0);
  // Cuts the 16 bytes written above when f.size is smaller, so the body is exactly f.size bytes
  // either way.
  b.resize(f.size);
  return b;
}

// A RIFF WAVE file: "fmt ", the chunks in `before`, then "data".
inline Bytes wave(const Fmt& f, const Bytes& data, const Bytes& before = {}) {
  Bytes body;
  putId(body, "WAVE");
  chunk(body, "fmt ", fmtBody(f));
  body.insert(body.end(), before.begin(), before.end());
  chunk(body, "data", data);
  Bytes file;
  // The body begins with the WAVE id, so the RIFF size counts that id but not the 8 bytes of this
  // outer header.
  chunk(file, "RIFF", body);
  return file;
}

inline Bytes pcm16(const std::vector<int16_t>& s) {
  Bytes b;
  for (int16_t v : s) put16(b, uint16_t(v));
  return b;
}
inline Bytes floats(const std::vector<float>& s) {
  Bytes b(s.size() * 4);
  std::memcpy(b.data(), s.data(), b.size());
  return b;
}

inline std::string tempDir() {
  // The process id keeps test programs that run side by side apart. Calls within one process share
  // the folder, so writing a name twice replaces the first file.
  const auto dir = std::filesystem::temp_directory_path() / ("zep-wave-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir.string();
}
inline std::string writeFile(const std::string& name, const Bytes& b) {
  const std::string path = tempDir() + "/" + name;
  // The unnamed stream closes at the end of this statement, so the bytes are out before the path
  // is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return path;
}
// A file that cannot be opened gives empty Bytes, not an error.
inline Bytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline uint32_t le32(const Bytes& b, size_t at) {
  // Indexes are not checked: the caller needs at + 4 <= b.size().
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t le16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

}  // namespace wavetest

namespace wavetest {

// A file of the tests' reference data beside the sources.
inline std::string testData(const std::string& name) {
  const char* src = std::getenv("ZEP_SOURCE_DIR");
  return std::string(src ? src : ".") + "/main/files/tests/testdata/" + name;
}

// A RIFF WAVE header that declares `declared` data bytes, followed by only `present` bytes.
inline Bytes cutWave(const Fmt& f, uint32_t declared, const Bytes& present) {
  Bytes file{'R', 'I', 'F', 'F'};
  // 36 is WAVE (4), a "fmt " chunk with a 16-byte body (24) and the data header (8). A sum that
  // wraps is capped: 0xFFFFFFF0 + 36 becomes 0x14, which is smaller than `declared`, so 0xFFFFFFFF
  // is written.
  put32(file, declared + 36 > declared ? declared + 36 : 0xFFFFFFFFu);
  putId(file, "WAVE");
  chunk(file, "fmt ", fmtBody(f));
  putId(file, "data");
  put32(file, declared);
  file.insert(file.end(), present.begin(), present.end());
  return file;
}

}  // namespace wavetest
