// Names of voices, drum kits and drum keys by bank MSB, LSB and program, from a device's voice
// table, its selected range databases and the built-in GM tables, with their fallbacks; and
// the way back from a name. Made for one question.
#pragma once

#include "plugins/entrybank/data/VoiceItems.h"

#include <string>
#include <vector>

#include "interfaces/Database.h"

namespace entrybank {

// Texts that stand for an empty slot.
inline constexpr const char* kSilence = "Silence";
inline constexpr const char* kNoVoice = "*****";

struct VoiceKey {
  BYTE msb = 0, lsb = 0, program = 0, key = 0;
};

class CVoiceNameResolver {
 public:
  // Takes a reference to each range database for its lifetime; the voice table is borrowed.
  CVoiceNameResolver(IDeviceVoiceTable* table, BYTE gmLevel, const std::vector<IZVPluginDatabase*>& ranges);
  ~CVoiceNameResolver();
  CVoiceNameResolver(const CVoiceNameResolver&) = delete;
  CVoiceNameResolver& operator=(const CVoiceNameResolver&) = delete;

  std::string VoiceName(BYTE msb, BYTE* lsb, BYTE program) const;
  HRESULT IsVoiceDefined(BYTE msb, BYTE lsb, BYTE program) const;
  HRESULT IsDrumVoice(BYTE msb, BYTE* lsb, BYTE program) const;
  std::string DrumKeyName(BYTE msb, BYTE* lsb, BYTE program, BYTE key) const;
  bool FindVoiceByName(const std::string& name, VoiceKey* out) const;
  bool FindDrumKeyByName(const std::string& name, VoiceKey* out) const;
  // The selection tree of the voice tables: the main table's voices and kits, the range
  // databases, then the built-in tables of the GM level.
  void BuildSelectionTree(VoiceItemList* list) const;

  // The name of a level's key, and the child node of that key (shared with the voice tree).
  static std::string LevelName(const tagVOICENODE* node, BYTE key);
  static const tagVOICENODE* LevelChild(const tagVOICENODE* node, BYTE key);
  // The name in an LSB level with the fallback kind of its MSB entry.
  static std::string NameInBank(const tagVOICENODE* lsbLevel, BYTE lsb, BYTE program, BYTE kind);
  static bool IsDrumBank(BYTE msb) { return msb == 120 || msb == 126 || msb == 127; }
  // Blanks removed, letter case ignored.
  static bool SameName(const std::string& a, const std::string& b);

 private:
  std::string MainName(BYTE msb, BYTE* lsb, BYTE program) const;
  std::string RangeName(BYTE msb, BYTE lsb, BYTE program) const;
  std::string KitNameAt(BYTE msb, BYTE lsb, BYTE program) const;
  std::string KitName(BYTE msb, BYTE* lsb, BYTE program) const;
  HRESULT TestKits(BYTE msb, BYTE lsb, BYTE program) const;
  const tagDRUMKIT* MainKits(int* count) const;

  IDeviceVoiceTable* m_table;
  BYTE m_gmLevel;
  std::vector<IZVPluginDatabase*> m_ranges;
};

}  // namespace entrybank
