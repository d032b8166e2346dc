/*
 * Reads voice names from an ini file in which the value found at one level names the section of
 * the next. The select mode fixes which of MSB, LSB and program is the key at each level;
 * VoiceName walks that chain for one voice, BuildTree unfolds it into nested items. Reads go
 * through the module-wide current profile, so the path is set again before a run of reads.
 */
#include "plugins/entrybank/data/PatchList.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "plugins/entrybank/data/Profile.h"

namespace entrybank {
namespace {

enum Key { kMsb, kLsb, kProgram };

// The keys of each level, from "First Select" down.
std::vector<Key> KeyOrder(int mode) {
  switch (mode) {
    case 0: return {kMsb, kLsb, kProgram};
    case 1: return {kLsb, kMsb, kProgram};
    case 2: return {kLsb, kProgram, kMsb};
    case 3: return {kMsb, kProgram, kLsb};
    case 4: return {kProgram, kMsb, kLsb};
    case 5: return {kProgram, kLsb, kMsb};
    case 6: return {kMsb, kProgram};
    case 7: return {kProgram, kMsb};
    case 8: return {kLsb, kProgram};
    case 9: return {kProgram, kLsb};
    case 10: return {kProgram};
    case 11: return {kMsb};
    case 12: return {kLsb};
    // An unknown mode has no keys: VoiceName gives an empty name and BuildTree adds nothing.
    default: return {};
  }
}

}  // namespace

CPatchList::CPatchList(const std::string& path) : m_path(path) {
  SetProfileFile(m_path);
  m_selectMode = ProfileInt("Device Name", "SelectMode", 0);
  m_drum = ProfileInt("Device Name", "IsDrum", 0) != 0;
}

std::string CPatchList::Lookup(const std::string& section, int number) {
  m_searched.clear();
  SetProfileFile(m_path);
  return LookupOnce(section, number);
}

// Tries the number itself, then the whole search in the Fallback section, then this section's
// Default number, so the Fallback section's own Default wins over this one's. A pair already tried
// in this Lookup gives an empty result.
std::string CPatchList::LookupOnce(const std::string& section, int number) {
  if (section.empty() || !m_searched.insert({section, number}).second) return {};
  std::string value = ProfileString(section, std::to_string(number));
  if (!value.empty()) return value;
  const std::string fallback = ProfileString(section, "Fallback");
  if (!fallback.empty() && strcasecmp(fallback.c_str(), section.c_str()) != 0) value = LookupOnce(fallback, number);
  if (value.empty()) {
    const int def = ProfileInt(section, "Default", -1);
    if (def != -1 && def != number) value = LookupOnce(section, def);
  }
  return value;
}

std::string CPatchList::VoiceName(BYTE msb, BYTE lsb, BYTE program) {
  std::vector<Key> order = KeyOrder(m_selectMode);
  if (order.empty()) return {};
  // A drum device takes one step more, keyed by the value the key order leaves out.
  if (m_drum && order.size() < 3) {
    // Mode 6 leaves out the LSB, so a drum voice goes by MSB, program, LSB. Mode 10 leaves out two
    // keys and gains the MSB alone.
    for (Key k : {kMsb, kLsb, kProgram}) {
      bool used = false;
      for (Key o : order) used = used || o == k;
      if (!used) {
        order.push_back(k);
        break;
      }
    }
  }
  const int values[3] = {msb, lsb, program};
  std::string section = "First Select";
  for (Key k : order) {
    section = Lookup(section, values[k]);
    if (section.empty()) return {};
  }
  return section;
}

void CPatchList::BuildTree(VoiceItemList* list, const std::string& section, int level) {
  const std::vector<Key> order = KeyOrder(m_selectMode);
  if (level >= static_cast<int>(order.size())) return;
  const std::string name = section.empty() ? "First Select" : section;
  SetProfileFile(m_path);
  const int first = ProfileInt(name, "FirstEntry", 0), last = ProfileInt(name, "LastEntry", 0);
  static constexpr CVoiceItem::Kind kKinds[] = {CVoiceItem::kMsb, CVoiceItem::kLsb, CVoiceItem::kProgram};
  // Numbers end at 255 because the item keeps them in a byte. With neither entry key present, just
  // number 0 is tried.
  for (int n = std::max(first, 0); n <= last && n <= 255; ++n) {
    SetProfileFile(m_path);
    std::string value = ProfileString(name, std::to_string(n));
    if (value.empty()) continue;
    value = value.substr(0, value.find(','));
    CVoiceItem* item =
        list->emplace_back(std::make_unique<CVoiceItem>(kKinds[order[level]], value, static_cast<BYTE>(n))).get();
    BuildTree(&item->children(), value, level + 1);
  }
}

}  // namespace entrybank
