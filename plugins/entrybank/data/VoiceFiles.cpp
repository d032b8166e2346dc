/*
 * Finds voice names in a device's voice file or preset file, either for one bank and program or
 * for a whole tree of folders. The ini gives the banks and the places of fields within a record.
 * Voice file banks start at positions named in the ini, while a preset file is a row of blocks
 * with text headers that has to be walked from its start. SetProfileFile must run before any
 * setting is read, and the ini remains the current profile file afterwards.
 */
#include "plugins/entrybank/data/VoiceFiles.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "plugins/entrybank/data/Profile.h"

namespace entrybank {
namespace {

constexpr long kMaxNameSize = 255;

// An index of -1 means that no bank matched.
struct Bank {
  std::string section;
  int index = -1;
};

// The first bank of the description section whose MSB and LSB are the asked ones.
Bank FindBank(const char* description, BYTE msb, BYTE lsb) {
  // Without BankNum the count is -1 and the loop does not run, so the search ends with no bank.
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
  // Binary mode keeps the CR LF pairs and byte positions as they are in the file; both are needed
  // to find lines and records.
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// The name at `offset`, NameSize bytes at most, up to its first zero byte; empty when the
// record does not lie inside the data.
std::string NameAt(const std::string& data, long long offset, long size) {
  if (offset < 0 || size <= 0 || offset >= static_cast<long long>(data.size())) return {};
  // The size is cut before the bounds check, so a NameSize above 255 needs only 255 bytes of data
  // after the offset.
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
  // The file is read last, after the settings have passed, so a bad description costs no file
  // access.
  if (start < 0 || recordSize <= 0 || program >= count || !ReadWhole(voiceFile, &data)) return {};
  // The record must lie inside the file, whatever VoiceNum says.
  const long long record = start + static_cast<long long>(program) * recordSize;
  // With start 100, record size 50 and program 3 the record begins at 250, so the file needs at
  // least 300 bytes. The name must also end within its own record, or it would run into the next
  // one.
  if (record + recordSize > static_cast<long long>(data.size()) || namePos < 0 || namePos + nameSize > recordSize)
    return {};
  return NameAt(data, record + namePos, nameSize);
}

bool ReadPresetLine(const std::string& data, size_t* at, std::string* line) {
  if (*at >= data.size()) return false;
  size_t end = data.find("\r\n", *at);
  // The position moves past the full line even when its text is cut at 255 characters. A last line
  // without CR LF runs to the end of the data.
  const size_t next = end == std::string::npos ? data.size() : end + 2;
  if (end == std::string::npos) end = data.size();
  *line = data.substr(*at, std::min<size_t>(end - *at, 255));
  *at = next;
  return true;
}

// A block opens with three lines: a title, the record size and the record count. On success `at`
// stands on the first record; on failure it may already have moved, and the size and count are
// left as they were.
bool ReadPresetHeader(const std::string& data, size_t* at, long* recordSize, long* recordCount) {
  std::string title, size, count;
  if (!ReadPresetLine(data, at, &title) || !ReadPresetLine(data, at, &size) || !ReadPresetLine(data, at, &count))
    return false;
  *recordSize = std::strtol(size.c_str(), nullptr, 10);
  *recordCount = std::strtol(count.c_str(), nullptr, 10);
  // A header with unusable numbers still counts as a block, but one without records, so the walk
  // goes on right behind it. The size may stay negative here, which is why callers raise it to 0
  // before they multiply.
  if (*recordSize <= 0 || *recordCount < 0) {
    *recordCount = 0;
    return true;
  }
  // Only whole records that fit are counted: with 1000 bytes left and a size of 300, a count of
  // 128 becomes 3. This keeps later positions inside the data.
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
  // Blocks carry no index, so each earlier one has to be read to learn its length before it can be
  // stepped over.
  for (int skip = 0; skip < bank.index; ++skip) {
    if (!ReadPresetHeader(data, &at, &size, &count)) return {};
    at += static_cast<size_t>(std::max(size, 0L)) * static_cast<size_t>(count);
  }
  // The count is already limited to what the data holds, so a program below it has its whole
  // record inside the file.
  if (!ReadPresetHeader(data, &at, &size, &count) || program >= count) return {};
  const long namePos = ProfileInt(bank.section, "NamePos", 0);
  const long nameSize = ProfileInt(bank.section, "NameSize", 0);
  if (namePos < 0 || namePos + nameSize > size) return {};
  return NameAt(data, static_cast<long long>(at) + static_cast<long long>(program) * size + namePos, nameSize);
}

namespace {

// The record number later becomes the voice's program number.
struct TreeVoice {
  int record;
  std::string name;
};
using VoiceMap = std::map<int, std::vector<TreeVoice>>;

// A record's name, category and sub-category into the maps; false when it does not lie in the data.
bool ReadTreeRecord(const std::string& data, long long record, long size, const std::string& bank, int j,
                    std::map<int, VoiceMap>* categories, VoiceMap* flat) {
  const long namePos = ProfileInt(bank, "NamePos", 0), nameSize = ProfileInt(bank, "NameSize", 0);
  const long categoryPos = ProfileInt(bank, "CategoryPos", -1), subPos = ProfileInt(bank, "SubCategoryPos", -1);
  // A field has to lie within both the record and the data.
  auto inside = [&](long pos) { return pos >= 0 && pos < size && record + pos < static_cast<long long>(data.size()); };
  if (!inside(categoryPos) || (subPos != -1 && !inside(subPos))) return false;
  // The name is cut at the record's end: with size 50, position 45 and NameSize 10, 5 bytes are
  // read. A name that cannot be read is left empty and the voice is still listed.
  TreeVoice v{j, NameAt(data, record + namePos, std::min(nameSize, size - std::max(namePos, 0L)))};
  // The cast to BYTE keeps values from 80 up positive where char is signed, so they match the
  // numbered keys in the ini.
  const int category = static_cast<BYTE>(data[static_cast<size_t>(record + categoryPos)]);
  // -1 means that the bank has no sub-categories, and its voices then go to the flat map.
  if (subPos != -1) (*categories)[category][static_cast<BYTE>(data[static_cast<size_t>(record + subPos)])].push_back(v);
  else (*flat)[category].push_back(v);
  return true;
}

void AddVoices(const VoiceMap& map, CVoiceItem* parent, const std::string& nameSection, const std::string& bank) {
  const BYTE msb = static_cast<BYTE>(ProfileInt(bank, "MSB", 0)), lsb = static_cast<BYTE>(ProfileInt(bank, "LSB", 0));
  // The map gives the folders in rising number order, and the voices within one stay in record
  // order.
  for (const auto& [key, voices] : map) {
    CVoiceItem* folder = parent->Append(std::make_unique<CVoiceItem>(
        CVoiceItem::kFolder, ProfileString(nameSection, std::to_string(key)), static_cast<BYTE>(key)));
    for (const TreeVoice& v : voices)
      folder->Append(std::make_unique<CVoiceItem>(CVoiceItem::kVoiceFile, v.name, msb, lsb, static_cast<BYTE>(v.record)));
  }
}

}  // namespace

void BuildVoiceFileTree(const std::string& ini, const std::string& dataFile, bool preset, VoiceItemList* list) {
  SetProfileFile(ini);
  const char* description = preset ? "Preset" : "VCE File";
  const int banks = ProfileInt(description, "BankNum", -1);
  std::string data;
  const bool readable = ReadWhole(dataFile, &data);
  size_t block = 0;  // the preset file's next block
  for (int i = 0; i < banks && i < 4096; ++i) {
    const std::string bank = ProfileString(description, std::to_string(i));
    if (bank.empty()) continue;
    // The folder is added before any data is read, so a bank shows up empty if the file cannot be
    // read. The pointer stays good while the list grows, because the list holds pointers to the
    // items.
    CVoiceItem* folder = list->emplace_back(std::make_unique<CVoiceItem>(CVoiceItem::kFolder, bank)).get();
    std::map<int, VoiceMap> categories;
    VoiceMap flat;
    if (readable && preset) {
      long size = 0, count = 0;
      if (ReadPresetHeader(data, &block, &size, &count)) {
        for (long j = 0; j < count && j < 256; ++j)
          if (!ReadTreeRecord(data, static_cast<long long>(block) + j * size, size, bank, static_cast<int>(j), &categories, &flat))
            break;
        // The step uses the full record count, not the 256 voices shown, and is taken even if a
        // record ended the loop early; the next bank's header would be missed otherwise.
        block += static_cast<size_t>(std::max(size, 0L)) * static_cast<size_t>(count);
      } else {
        // Without a header the next block cannot be found, so the position goes to the end and the
        // remaining banks stay empty.
        block = data.size();
      }
    } else if (readable) {
      const long start = ProfileInt(bank, "ReadStartPos", -1), size = ProfileInt(bank, "VoiceDataSize", 0);
      const long count = ProfileInt(bank, "VoiceNum", 0);
      // A program number is one byte, so 256 voices are the most that can be told apart.
      for (long j = 0; start >= 0 && size > 0 && j < count && j < 256; ++j) {
        const long long record = start + static_cast<long long>(j) * size;
        if (record + size > static_cast<long long>(data.size()) ||
            !ReadTreeRecord(data, record, size, bank, static_cast<int>(j), &categories, &flat))
          break;
      }
    }
    // SubCategoryPos is the same for all of a bank's records, so only one of the two maps is
    // filled.
    if (categories.empty()) {
      AddVoices(flat, folder, "Category", bank);
      continue;
    }
    for (const auto& [category, subs] : categories) {
      // The category's name does double duty: it labels the folder and names the ini section that
      // holds its sub-category names.
      const std::string name = ProfileString("Category", std::to_string(category));
      CVoiceItem* c = folder->Append(std::make_unique<CVoiceItem>(CVoiceItem::kFolder, name, static_cast<BYTE>(category)));
      AddVoices(subs, c, name, bank);
    }
  }
}

}  // namespace entrybank
