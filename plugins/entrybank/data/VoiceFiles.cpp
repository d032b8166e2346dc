#include "plugins/entrybank/data/VoiceFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "plugins/entrybank/data/Profile.h"

namespace entrybank {
namespace {

constexpr long kMaxNameSize = 255;

struct Bank {
  std::string section;
  int index = -1;
};

// The first bank of the description section whose MSB and LSB are the asked ones.
Bank FindBank(const char* description, BYTE msb, BYTE lsb) {
  const int banks = ProfileInt(description, "BankNum", -1);
  for (int i = 0; i < banks && i < 4096; ++i) {
    const std::string section = ProfileString(description, std::to_string(i));
    if (section.empty()) continue;
    if (static_cast<BYTE>(ProfileInt(section, "MSB", 0)) == msb && static_cast<BYTE>(ProfileInt(section, "LSB", 0)) == lsb)
      return {section, i};
  }
  return {};
}

bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// The name at `offset`, NameSize bytes at most, up to its first zero byte; empty when the
// record does not lie inside the data.
std::string NameAt(const std::string& data, long long offset, long size) {
  if (offset < 0 || size <= 0 || offset >= static_cast<long long>(data.size())) return {};
  size = std::min(size, kMaxNameSize);
  if (offset + size > static_cast<long long>(data.size())) return {};
  std::string name = data.substr(static_cast<size_t>(offset), static_cast<size_t>(size));
  if (const size_t zero = name.find('\0'); zero != std::string::npos) name.resize(zero);
  return name;
}

}  // namespace

std::string VoiceFileName(const std::string& ini, const std::string& voiceFile, BYTE msb, BYTE lsb, BYTE program) {
  SetProfileFile(ini);
  const Bank bank = FindBank("VCE File", msb, lsb);
  if (bank.index < 0) return {};
  const long start = ProfileInt(bank.section, "ReadStartPos", -1);
  const long recordSize = ProfileInt(bank.section, "VoiceDataSize", 0);
  const long namePos = ProfileInt(bank.section, "NamePos", 0);
  const long nameSize = ProfileInt(bank.section, "NameSize", 0);
  const long count = ProfileInt(bank.section, "VoiceNum", 0);
  std::string data;
  if (start < 0 || recordSize <= 0 || program >= count || !ReadWhole(voiceFile, &data)) return {};
  // The record must lie inside the file, whatever VoiceNum says.
  const long long record = start + static_cast<long long>(program) * recordSize;
  if (record + recordSize > static_cast<long long>(data.size()) || namePos < 0 || namePos + nameSize > recordSize)
    return {};
  return NameAt(data, record + namePos, nameSize);
}

bool ReadPresetLine(const std::string& data, size_t* at, std::string* line) {
  if (*at >= data.size()) return false;
  size_t end = data.find("\r\n", *at);
  const size_t next = end == std::string::npos ? data.size() : end + 2;
  if (end == std::string::npos) end = data.size();
  *line = data.substr(*at, std::min<size_t>(end - *at, 255));
  *at = next;
  return true;
}

bool ReadPresetHeader(const std::string& data, size_t* at, long* recordSize, long* recordCount) {
  std::string title, size, count;
  if (!ReadPresetLine(data, at, &title) || !ReadPresetLine(data, at, &size) || !ReadPresetLine(data, at, &count))
    return false;
  *recordSize = std::strtol(size.c_str(), nullptr, 10);
  *recordCount = std::strtol(count.c_str(), nullptr, 10);
  if (*recordSize <= 0 || *recordCount < 0) {
    *recordCount = 0;
    return true;
  }
  const long fit = static_cast<long>((data.size() - std::min(*at, data.size())) / static_cast<size_t>(*recordSize));
  *recordCount = std::min(*recordCount, fit);
  return true;
}

std::string PresetFileName(const std::string& ini, const std::string& presetFile, BYTE msb, BYTE lsb, BYTE program) {
  SetProfileFile(ini);
  const Bank bank = FindBank("Preset", msb, lsb);
  std::string data;
  if (bank.index < 0 || !ReadWhole(presetFile, &data)) return {};
  size_t at = 0;
  long size = 0, count = 0;
  for (int skip = 0; skip < bank.index; ++skip) {
    if (!ReadPresetHeader(data, &at, &size, &count)) return {};
    at += static_cast<size_t>(std::max(size, 0L)) * static_cast<size_t>(count);
  }
  if (!ReadPresetHeader(data, &at, &size, &count) || program >= count) return {};
  const long namePos = ProfileInt(bank.section, "NamePos", 0);
  const long nameSize = ProfileInt(bank.section, "NameSize", 0);
  if (namePos < 0 || namePos + nameSize > size) return {};
  return NameAt(data, static_cast<long long>(at) + static_cast<long long>(program) * size + namePos, nameSize);
}

}  // namespace entrybank
