// A device's "Patch.ini": voice names found through a chain of sections keyed, level by
// level, by the bank MSB, LSB and program in the order the file's SelectMode gives.
#pragma once

#include "plugins/entrybank/data/VoiceItems.h"

#include <set>
#include <string>
#include <utility>

#include "platform/win32/Types.h"

namespace entrybank {

class CPatchList {
 public:
  explicit CPatchList(const std::string& path);
  // The key's value in the section, else through its Fallback section, else its Default number.
  std::string Lookup(const std::string& section, int number);
  // Empty when no section lists the voice.
  std::string VoiceName(BYTE msb, BYTE lsb, BYTE program);
  // The items of one level and, below each, the levels its value names as a section; an empty
  // section is "First Select", level 0 the whole tree.
  void BuildTree(VoiceItemList* list, const std::string& section = {}, int level = 0);

  int SelectMode() const { return m_selectMode; }
  bool IsDrum() const { return m_drum; }

 private:
  std::string LookupOnce(const std::string& section, int number);

  std::string m_path;
  int m_selectMode = 0;
  bool m_drum = false;
  std::set<std::pair<std::string, int>> m_searched;  // ends a Fallback/Default cycle
};

}  // namespace entrybank
