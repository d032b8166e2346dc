// The user's presets of DMO effects: one compound file for every effect, a storage per effect
// class (named by the first 16 hexadecimal digits of its class id, holding one named by the last
// 16) and in it one stream per preset, holding what the effect writes through its persistence.
#pragma once

#include <string>
#include <vector>

#include "platform/com/Persist.h"
#include "plugins/waveblend/engine/MixEngine.h"

namespace zep::mixfx {

// Names are at most 31 characters, none of these.
inline constexpr char kPresetForbidden[] = "./:!\\";
inline constexpr int kPresetNameLength = 31;

class CDmoPresetLibrary {
 public:
  explicit CDmoPresetLibrary(std::string path) : m_path(std::move(path)) {}
  const std::string& Path() const { return m_path; }
  // The class id in its registry text form; plain: its 32 hexadecimal digits alone.
  static std::string ClassKey(const CLSID& clsid, bool plain);
  // The effect's class's presets in the file's order; false (the list untouched) without them.
  bool List(IMixInsert* effect, std::vector<std::string>* names) const;
  bool List(const CLSID& clsid, std::vector<std::string>* names) const;
  // The preset read into the effect; false when the file, the class or the name is not there, or
  // the effect cannot read it (its settings then stay as they were).
  bool Load(IMixInsert* effect, const std::string& name) const;
  bool Load(const CLSID& clsid, IPersistStream* persist, const std::string& name) const;
  // Works through the edits in order (a removal destroys the preset, anything else writes the
  // effect's settings under the name); the last name written, or empty. A file written to is
  // compacted afterwards.
  struct Edit {
    bool remove;
    std::string name;
  };
  std::string Save(IMixInsert* effect, const std::vector<Edit>& edits) const;
  // The same for an effect of the class given, saved through its persistence.
  std::string Save(const CLSID& clsid, IPersistStream* persist, const std::vector<Edit>& edits) const;
  // The file's live content copied into a fresh file that then replaces it.
  bool Compact() const;

 private:
  std::string m_path;
};

}  // namespace zep::mixfx
