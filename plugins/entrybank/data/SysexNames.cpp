#include "plugins/entrybank/data/SysexNames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "plugins/entrybank/data/Profile.h"

namespace entrybank {
namespace {

constexpr size_t kLine = 255;

// Digit values by character; anything else counts as 0.
struct HexDigits {
  BYTE value[256] = {};
  constexpr HexDigits() {
    for (int c = 0; c < 10; ++c) value['0' + c] = static_cast<BYTE>(c);
    for (int c = 0; c < 6; ++c) value['a' + c] = value['A' + c] = static_cast<BYTE>(10 + c);
  }
};
constexpr HexDigits kHex;

// The byte of pair i of a hexadecimal text.
inline int Pair(const std::string& text, size_t i) {
  return kHex.value[static_cast<BYTE>(text[2 * i])] * 16 + kHex.value[static_cast<BYTE>(text[2 * i + 1])];
}

size_t Pairs(const std::string& text) { return text.size() / 2; }

std::string Hex2(int v, bool wide) {
  char buf[8];
  std::snprintf(buf, sizeof buf, wide ? "%02X" : "%X", v & 0xFF);
  return buf;
}

}  // namespace

// ---- CIniTextReader ----

bool CIniTextReader::Open(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string text;
  char buffer[65536];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
  std::fclose(f);
  Load(text);
  return true;
}

void CIniTextReader::Load(const std::string& text) {
  m_text = text;
  m_lines.clear();
  m_line = 0;
  const std::string_view all(m_text);
  size_t at = 0;
  while (at < all.size()) {
    size_t end = all.find('\n', at);
    if (end == std::string_view::npos) end = all.size();
    // A line longer than the reader's buffer reads as several lines.
    for (size_t p = at; p < end || p == at; p += kLine) {
      m_lines.push_back(all.substr(p, std::min(kLine, end - p)));
      if (end - p <= kLine) break;
    }
    at = end + 1;
  }
}

bool CIniTextReader::FindSection(const std::string& name, bool fromStart) {
  if (fromStart) m_line = 0;
  while (m_line < m_lines.size()) {
    const std::string_view l = m_lines[m_line++];
    const size_t open = l.find('['), close = l.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos) continue;
    if (close > open && l.substr(open + 1, close - open - 1) == name) return true;
  }
  return false;
}

bool CIniTextReader::Value(const std::string& key, std::string* out) {
  const size_t start = m_line;
  while (m_line < m_lines.size()) {
    const std::string_view l = m_lines[m_line++];
    if (l.find('[') != std::string_view::npos) {
      m_line = start;
      return false;
    }
    const size_t eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view k = l.substr(0, eq), v = l.substr(eq + 1);
    for (char stop : {'\n', '\t', ';'}) {
      if (size_t c = k.find(stop); c != std::string_view::npos) k = k.substr(0, c);
      if (size_t c = v.find(stop); c != std::string_view::npos) v = v.substr(0, c);
    }
    if (!v.empty() && v.back() == '\r') v.remove_suffix(1);
    if (k == key) {
      out->assign(v);
      return true;
    }
  }
  return false;
}

bool CIniTextReader::Number(const std::string& key, long* out) {
  std::string v;
  if (!Value(key, &v)) return false;
  *out = std::strtol(v.c_str(), nullptr, 10);
  return true;
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> out;
  std::string t;
  for (char c : text.substr(0, kLine)) {
    if (c == '\t' || c == ',') {
      if (!t.empty()) out.push_back(t);
      t.clear();
    } else if (c != '\r') {
      t += c;
    }
  }
  if (!t.empty()) out.push_back(t);
  return out;
}

std::string FirstToken(const std::string& text) {
  // As Tokens(text)[0], without splitting the rest.
  std::string t;
  for (char c : std::string_view(text).substr(0, kLine)) {
    if (c == '\t' || c == ',') {
      if (!t.empty()) break;
    } else if (c != '\r') {
      t += c;
    }
  }
  return t;
}

int CompareHex(const std::string& text, const BYTE* data, size_t length, size_t start) {
  if (text.size() < 2) return 0;
  for (size_t i = 0; i < Pairs(text); ++i) {
    if (start + i >= length) return -1;
    const int want = Pair(text, i), have = data[start + i];
    if (have != want) return have < want ? -1 : 1;
  }
  return 0;
}

// ---- the preset file ----

bool CSysexFormatFile::MatchHeader(CIniTextReader& r, const BYTE* data, size_t length, size_t* headerLength) {
  std::string v;
  if (!r.FindSection("midi_format", true) || !r.Value("0", &v)) return false;
  const std::vector<std::string> format = Tokens(v);
  if (format.empty() || !r.FindSection("midi_format_list", true) || !r.Value(format[0], &v)) return false;
  const std::string section = v;
  long type = -1, devicePos = 0;
  if (!r.FindSection(section, true) || !r.Number("midi_type", &type) || type != 0) return false;
  if (!r.FindSection(section, true) || !r.Value("midi_format", &v)) return false;
  const std::vector<std::string> header = Tokens(v);
  if (header.size() < 2 || header[1].size() < 2) return false;
  const long n = std::strtol(header[0].c_str(), nullptr, 10);
  const std::string h = header[1].substr(2);  // without F0
  if (r.FindSection(section, true)) r.Number("device_num_pos", &devicePos);
  if (n < 1) return false;
  const size_t count = static_cast<size_t>(n - 1);
  if (count > length || count > Pairs(h)) return false;
  for (size_t i = 0; i < count; ++i) {
    const int want = Pair(h, i);
    const int have = static_cast<long>(i) + 1 == devicePos ? (data[i] & 0xF0) : data[i];
    if (want != have) return false;
  }
  *headerLength = count;
  return true;
}

bool RangeMatch(const std::string& entry, const std::string& lowOffsets, const std::string& highOffsets,
                const BYTE* data, size_t length, size_t start) {
  // An entry matches when its first m bytes (m at least 1, within the leading bytes that have a
  // valid offset range) are each raised by an offset of their range and the rest are equal.
  // The smallest m that covers every byte that differs decides, so one pass does: m must not
  // pass the first byte whose difference lies outside its range (or that has no range).
  const size_t bytes = Pairs(entry), ranges = std::min(Pairs(lowOffsets), Pairs(highOffsets));
  if (bytes == 0 || start + bytes > length) return false;
  size_t differs = 0, firstBad = bytes;
  for (size_t k = 0; k < bytes; ++k) {
    const int diff = static_cast<int>(data[start + k]) - Pair(entry, k);
    if (diff != 0) differs = k + 1;
    if (firstBad == bytes && (k >= ranges || diff < Pair(lowOffsets, k) || diff > Pair(highOffsets, k)))
      firstBad = k;
  }
  return std::max<size_t>(differs, 1) <= firstBad;
}

std::string CSysexFormatFile::MatchBlocks(CIniTextReader& r, const BYTE* data, size_t length, size_t header) {
  if (!r.FindSection("block_list", true)) return {};
  const size_t list = r.Tell();
  long blocks = 0;
  if (!r.Number("size", &blocks)) return {};
  for (long b = 0; b < blocks && b < 100000; ++b) {
    r.Seek(list);
    std::string section, info;
    if (!r.Value(std::to_string(b), &section) || !r.FindSection(section, true)) continue;
    const size_t start = r.Tell();
    if (!r.Value("info0", &info)) continue;
    const std::vector<std::string> t = Tokens(info);
    if (t.size() < 2 || CompareHex(t[0], data, length, header) < 0 || CompareHex(t[1], data, length, header) > 0)
      continue;
    const std::string o1 = t.size() > 2 ? t[2] : std::string(), o2 = t.size() > 3 ? t[3] : std::string();
    std::string name;
    long entries = 0;
    r.Seek(start);
    r.Value("Name", &name);
    r.Seek(start);
    if (!r.Number("size", &entries)) continue;
    const std::string suffix = " (" + name + ")";
    for (long e = 0; e < entries; ++e) {
      std::string value;
      if (!r.Value(std::to_string(e), &value)) break;
      const std::string bytes = FirstToken(value);
      if (bytes.empty()) continue;
      const bool hit = o1 != o2 ? RangeMatch(bytes, o1, o2, data, length, header)
                                : CompareHex(bytes, data, length, header) == 0;
      if (!hit) continue;
      const size_t comma = value.find_last_of(',');
      return (comma == std::string::npos ? value : value.substr(comma + 1)) + suffix;
    }
  }
  return {};
}

std::string CSysexFormatFile::Name(const BYTE* data, size_t length) {
  CIniTextReader r;
  if (!data || !length || !r.Open(m_path)) return {};
  size_t header = 0;
  if (!MatchHeader(r, data, length, &header)) return {};
  return MatchBlocks(r, data, length, header);
}

// ---- Sysex.ini ----

namespace {

std::string ValueOfBytes(const std::string& section, const std::vector<int>& bytes) {
  std::string wide, narrow;
  for (int b : bytes) {
    wide += Hex2(b, true);
    narrow += Hex2(b, false);
  }
  std::string v = ProfileString(section, wide);
  return v.empty() ? ProfileString(section, narrow) : v;
}

std::string Walk(std::string section, const BYTE* data, size_t length, size_t at) {
  for (int depth = 0; depth < 64 && !section.empty(); ++depth) {
    const int count = static_cast<BYTE>(ProfileInt(section, "Bytes", 0));
    if (count == 0) return {};
    const int mask = ProfileInt(section, "Mask", 255);
    // The bytes taken must lie before the event's last byte.
    if (length == 0 || at + count > length - 1) return {};
    std::vector<int> bytes(data + at, data + at + count);
    bytes.back() &= mask;
    at += count;
    std::string v = ValueOfBytes(section, bytes);
    if (!v.empty() && v[0] != '*') {
      section = v;
      continue;
    }
    if (at < length && data[length - 1] == 0xF7) {
      if (!v.empty()) v.erase(0, 1);
      const std::string name = ProfileString(section, "Name");
      return name.empty() && v.empty() ? std::string() : name + ":" + v;
    }
    return v;
  }
  return {};
}

}  // namespace

std::string SysexIniName(const BYTE* data, size_t length) {
  if (!data || length < 2) return {};
  int id = data[0];
  size_t next = 1;
  if (data[0] == 0) {
    // A three-byte ID: keyed by its second byte as b * 129, the third byte passed over.
    if (length < 4) return {};
    id = data[1] * 129;
    next = 3;
  }
  char wide[16], narrow[16];
  std::snprintf(wide, sizeof wide, "%02X", id);
  std::snprintf(narrow, sizeof narrow, "%X", id);
  std::string maker = ProfileString("ID", wide);
  if (maker.empty()) maker = ProfileString("ID", narrow);
  if (maker.empty()) return {};
  const int key = data[next] & ProfileInt(maker, "Mask", 255);
  return Walk(ValueOfBytes(maker, {key}), data, length, next + 1);
}

}  // namespace entrybank
