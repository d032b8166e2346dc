/*
 * Builds trees of named message texts from four sources: a template ini, a preset file, the
 * parameter table and the universal messages. The ini reader copies finished texts, while the
 * other builders put theirs together byte by byte and mark the digits that may change with "@".
 * ReadHeaders has to succeed before ReadBlocks runs, since a block refers to its header by format
 * number. The builders append to the caller's list and leave what it already holds.
 */
#include "plugins/entrybank/data/SysexTemplates.h"

#include <cstdio>
#include <cstdlib>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"
#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/SysexDescriber.h"
#include "plugins/entrybank/data/SysexNames.h"

namespace entrybank {
namespace {

// Group sections that name each other would never end: a tree this deep is a damaged file.
constexpr int kMaxDepth = 16;
// Keys of one section or one block read at most.
constexpr long kMaxEntries = 100000;

// The mask keeps the text at two digits, so an address that runs past FF wraps: 0x100 gives "00 ".
std::string Hex2(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X ", v & 0xFFu);
  return buf;
}

// "4C0000" as "4C 00 00": a blank after every pair, none at the end.
std::vector<std::string> PairsOf(const std::string& text) {
  // An odd last character stays as a one-digit pair, which ReadBlocks allows for when it marks an
  // address byte.
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size(); i += 2) out.push_back(text.substr(i, 2));
  return out;
}

// The header keeps its end blank because the address follows it directly; the address drops its
// own because each data byte brings a leading one.
std::string Spaced(const std::vector<std::string>& pairs, bool trailingBlank) {
  std::string out;
  for (const std::string& p : pairs) out += p + " ";
  if (!trailingBlank && !out.empty()) out.pop_back();
  return out;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
  return text;
}

long Number(const std::vector<std::string>& tokens, size_t i) {
  // A missing token and one that is not a number both count as 0, which ReadBlocks takes to mean
  // that no message starts at the entry.
  return i < tokens.size() ? std::strtol(tokens[i].c_str(), nullptr, 10) : 0;
}

// A data byte of a dump entry: its token with an "@" before its last character.
std::string DataByte(const std::vector<std::string>& tokens, size_t i) {
  std::string t = i < tokens.size() ? tokens[i] : std::string();
  if (!t.empty()) t.insert(t.size() - 1, "@");
  // The token "40" ends up as " @4@0", both digits open to change.
  return " @" + t;
}

// The text after the value's last comma (the whole value without one).
std::string AfterLastComma(const std::string& value) {
  const size_t comma = value.rfind(',');
  return TrimRight(comma == std::string::npos ? value : value.substr(comma + 1));
}

// Headers of the preset file's dump formats in format order; empty for a format that is not a
// system exclusive one. False when the formats cannot all be read.
bool ReadHeaders(CIniTextReader& r, std::vector<std::string>* headers) {
  if (!r.FindSection("midi_format", true)) return false;
  // Reading a key moves the reader on, so the place where the numbered keys begin is kept and
  // returned to for each format.
  const size_t formats = r.Tell();
  long count = 0;
  if (!r.Number("size", &count)) return false;
  for (long i = 0; i < count && i < kMaxEntries; ++i) {
    r.Seek(formats);
    std::string v;
    if (!r.Value(std::to_string(i), &v)) return false;
    const std::vector<std::string> first = Tokens(v);
    if (first.empty() || !r.FindSection("midi_format_list", true) || !r.Value(first[0], &v)) return false;
    const std::string section = v;
    long type = 0;
    if (!r.FindSection(section, true) || !r.Number("midi_type", &type)) return false;
    if (type != 0) {
      // The empty header holds the format's place, because blocks pick their header by format
      // number.
      headers->emplace_back();
      continue;
    }
    if (!r.FindSection(section, true) || !r.Value("midi_format", &v)) return false;
    const std::vector<std::string> format = Tokens(v);
    const std::string h = format.size() > 1 ? TrimRight(format[1]) : std::string();
    // The first two characters are left out: "F043004C" gives "43 00 4C ". If nothing follows them
    // the header is empty, and blocks of this format are skipped.
    std::string header = Spaced(PairsOf(h.size() > 2 ? h.substr(2) : std::string()), true);
    long device = 0;
    if (!r.FindSection(section, true) || !r.Number("device_num_pos", &device)) return false;
    // The device number's digit is the second of the byte at that position (from 1).
    const size_t digit = device > 0 ? static_cast<size_t>(device - 1) * 3 + 1 : std::string::npos;
    // With "43 00 4C " and position 2 the index is (2 - 1) * 3 + 1 = 4, which gives "43 0@0 4C ".
    // Position 0, or one past the header, marks nothing.
    if (digit < header.size()) header.insert(digit, "@");
    headers->push_back(header);
  }
  return true;
}

void ReadBlocks(CIniTextReader& r, const std::vector<std::string>& headers, TemplateList* list) {
  if (!r.FindSection("block_list", true)) return;
  const size_t blocks = r.Tell();
  long count = 0;
  if (!r.Number("size", &count)) return;
  for (long f = 0; f < count && f < kMaxEntries; ++f) {
    r.Seek(blocks);
    std::string section, v;
    if (!r.Value(std::to_string(f), &section) || !r.FindSection(section, true)) continue;
    const size_t start = r.Tell();
    long format = -1;
    if (!r.Number("midi", &format) || format < 0 || static_cast<size_t>(format) >= headers.size() ||
        headers[static_cast<size_t>(format)].empty())
      continue;
    const std::string& header = headers[static_cast<size_t>(format)];
    r.Seek(start);
    std::vector<std::string> info;
    if (r.Value("info0", &v)) info = Tokens(v);
    const unsigned long low = info.size() > 2 ? std::strtoul(info[2].c_str(), nullptr, 16) & 0xFFFFFFFFul : 0;
    const unsigned long high = info.size() > 3 ? std::strtoul(info[3].c_str(), nullptr, 16) & 0xFFFFFFFFul : 0;
    // How many bytes from the end of the address the byte that varies stands.
    size_t z = 0;
    while (z < 4 && (((low | high) >> (8 * z)) & 0xFF) == 0) ++z;
    std::string name;
    r.Seek(start);
    r.Value("Name", &name);
    // The group is added before its entries are counted, so a block without a readable size stays
    // as an empty group.
    list->push_back({TrimRight(name), {}, {}});
    // This reference is good only until the list grows, so nothing may be added to the list while
    // the block's entries are read.
    TemplateList& group = list->back().children;
    long entries = 0;
    r.Seek(start);
    if (!r.Number("size", &entries)) continue;
    for (long o = 0; o < entries && o < kMaxEntries; ++o) {
      std::string value;
      if (!r.Value(std::to_string(o), &value)) continue;
      const std::vector<std::string> t = Tokens(value);
      std::vector<std::string> address = PairsOf(t.empty() ? std::string() : TrimRight(t[0]));
      // With low 0 and high 7F00, z is 1 and the address "4C 10 00" gets its middle byte marked as
      // "@1@0". If both bounds are zero, z is 4 and no byte is marked.
      if (z < 4 && address.size() > z) {
        std::string& b = address[address.size() - 1 - z];
        b = "@" + b.substr(0, 1) + (b.size() > 1 ? "@" + b.substr(1) : std::string());
      }
      // Token 3 tells how many entries in a row make up one message: with 2 at entry 5, the data
      // bytes are token 6 of entries 5 and 6.
      const long u = Number(t, 3);
      if (u <= 0) continue;
      std::string data = DataByte(t, 6);
      for (long j = 1; j < u && j < kMaxEntries; ++j) {
        std::string next;
        // A missing entry ends the data early; the message is still added with the bytes found so
        // far.
        if (!r.Value(std::to_string(o + j), &next)) break;
        data += DataByte(Tokens(next), 6);
      }
      group.push_back({AfterLastComma(value), header + Spaced(address, false) + data + " F7", {}});
    }
  }
}

}  // namespace

// For the range 00 to 7F the value 40 gives "@4@0 ", for 00 to 03 the value 02 gives "0@2 ", and
// with equal bounds nothing is marked.
std::string TemplateByte(BYTE lowest, BYTE highest, BYTE value) {
  std::string text = Hex2(value);
  if ((lowest >> 4) != (highest >> 4)) return "@" + text.substr(0, 1) + "@" + text.substr(1);
  if ((lowest & 0x0F) != (highest & 0x0F)) return text.substr(0, 1) + "@" + text.substr(1);
  return text;
}

// ---- SysexTemplate.ini ----

void CSysexTemplateFile::Read(TemplateList* list) { ReadLevel("Templates", list, 0); }

void CSysexTemplateFile::ReadLevel(const std::string& section, TemplateList* list, int depth) {
  if (depth >= kMaxDepth) return;
  // With a nonzero Node the values are names of further sections; otherwise they are templates
  // written as name, comma, bytes.
  const bool groups = ProfileInt(section, "Node", 0) != 0;
  // Entries already in the list are not this section's, so only those from here on are given
  // children.
  const size_t first = list->size();
  for (long n = 0; n < kMaxEntries; ++n) {
    const std::string value = ProfileString(section, std::to_string(n));
    // The first missing or empty number ends the section; numbers after a gap are not read.
    if (value.empty()) break;
    const size_t comma = value.find(',');
    if (groups || comma == std::string::npos) list->push_back({value, {}, {}});
    else list->push_back({value.substr(0, comma), value.substr(comma + 1), {}});
  }
  if (!groups) return;
  for (size_t i = first; i < list->size(); ++i) {
    TemplateList children;
    // The children go into a list of their own, so the name passed by reference stays valid during
    // the nested read. At the depth limit that list comes back empty.
    ReadLevel((*list)[i].name, &children, depth + 1);
    (*list)[i].children = std::move(children);
  }
}

// ---- the preset file ----

void CSysexRequestTemplates::Build(const std::string& path, TemplateList* list) {
  CIniTextReader r;
  if (!r.Open(path)) return;
  std::vector<std::string> headers;
  if (ReadHeaders(r, &headers)) ReadBlocks(r, headers, list);
}

// ---- the parameter table and the universal messages ----

void CParamTemplateBuilder::Build(TemplateList* list) {
  AddParamGroups(list);
  AddUniversal(list);
}

void CParamTemplateBuilder::AddParamGroups(TemplateList* list) {
  const tagPARAMGROUP* groups = nullptr;
  int count = 0;
  if (!m_table || FAILED(m_table->GetParamGroups(&groups, &count)) || !groups || count <= 0) return;
  // A group whose name cannot be read keeps an empty one, so such groups are gathered under one
  // nameless item.
  std::vector<std::string> names(static_cast<size_t>(count));
  std::vector<std::string> distinct;
  for (int g = 0; g < count; ++g) {
    WCHAR* wide = nullptr;
    if (SUCCEEDED(m_table->GetParamGroupName(g, &wide)) && wide) {
      names[static_cast<size_t>(g)] = zep::FromUtf16(wide);
      CoTaskMemFree(wide);
    }
    bool seen = false;
    // Groups that share a name become one item, placed where the name first appears.
    for (const std::string& d : distinct) seen = seen || d == names[static_cast<size_t>(g)];
    if (!seen) distinct.push_back(names[static_cast<size_t>(g)]);
  }
  for (const std::string& d : distinct) {
    list->push_back({d, {}, {}});
    TemplateList& item = list->back().children;
    for (int g = 0; g < count; ++g) {
      if (names[static_cast<size_t>(g)] != d) continue;
      const tagPARAMGROUP& group = groups[g];
      const std::string prefix = "43 1@0 4C " + TemplateByte(group.lowHigh, group.highHigh, group.lowHigh) +
                                 TemplateByte(group.lowMiddle, group.highMiddle, group.lowMiddle);
      for (int i = 0; group.defs && i < group.count; ++i) {
        const tagPARAMDEF& def = group.defs[i];
        // A definition of size 0 is a further byte of an earlier parameter and gets no template of
        // its own.
        if (!def.name || !*def.name || def.display == 0 || def.size == 0) continue;
        std::string text = prefix + Hex2(static_cast<unsigned>(group.lowLow + i));
        for (int k = 0; k < (def.size == 1 ? 1 : def.size); ++k) {
          // A parameter of size 2 takes its second byte's range and default from the next
          // definition when that has size 0; otherwise its own are used again.
          const bool own = k > 0 && i + k < group.count && group.defs[i + k].size == 0;
          const tagPARAMDEF& byte = own ? group.defs[i + k] : def;
          text += TemplateByte(byte.minimum, byte.maximum, byte.defaultValue);
        }
        std::string name = def.name;
        // The template covers the whole value, so the word for its first byte is cut out: "Tune
        // MSB" becomes "Tune".
        if (def.size >= 2 && i + 1 < group.count && group.defs[i + 1].size == 0) {
          for (const char* word : {"MSB", "Msb", "Data1"})
            for (size_t at; (at = name.find(word)) != std::string::npos;) name.erase(at, std::string(word).size());
          name = TrimRight(name);
        }
        item.push_back({name, text + "F7", {}});
      }
    }
  }
}

void CParamTemplateBuilder::AddUniversal(TemplateList* list) {
  const std::vector<UnivRow>& rows = UniversalRows(m_gmLevel);
  if (rows.empty()) return;
  list->push_back({"Universal RealTime Messages", {}, {}});
  // Indexes are kept instead of references, because adding the second group may move the first.
  const size_t realTime = list->size() - 1;
  list->push_back({"Universal Non-RealTime Messages", {}, {}});
  const size_t nonRealTime = list->size() - 1;
  for (const UnivRow& row : rows) {
    // An id of 7F with 04 and 01 and two values of range 00 to 7F, defaults 00 and 7F, gives "7F
    // @7@F 04 01 @0@0 @7@F F7".
    std::string text = Hex2(row.id) + "@7@F " + Hex2(row.sub1) + Hex2(row.sub2);
    for (const UnivSpec& s : row.specs) text += TemplateByte(s.minimum, s.maximum, s.defaultValue);
    (*list)[row.id == 0x7F ? realTime : nonRealTime].children.push_back({row.name, text + "F7", {}});
  }
}

}  // namespace entrybank
