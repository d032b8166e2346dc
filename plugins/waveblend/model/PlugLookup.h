// The mixer's copy of the plug-in scanner's lists: entries by kind and index, their names, the
// class of a DMO entry and the module file of a VST entry, and the entry a stored effect names.
#pragma once

#include <string>
#include <vector>

#include "interfaces/PlugScan.h"
#include "plugins/waveblend/model/MixerTypes.h"

namespace zep::mixer {

// One scanner entry as the mixer keeps it.
struct PlugDescription {
  int kind = 0;
  std::string name;
  GUID clsid{};
  std::string path;  // a VST module's, relative to its folder, folders split by backslashes
  int folder = 0;
  uint32_t uniqueId = 0;
  uint32_t flags = 0;
};

// An entry of an effect list: the scanner's flags as the menus filter them (1 mono in and out,
// 2 stereo in and out, 0x10 the system's own effect).
struct CEffectEntry {
  std::string name;
  int flags = 0;
  std::string path;
  int id = 0;  // the entry's kind
  int index = 0;
};
using CEffectList = std::vector<CEffectEntry>;

class CPlugLookup {
 public:
  CPlugLookup() = default;
  ~CPlugLookup();
  CPlugLookup(const CPlugLookup&) = delete;
  CPlugLookup& operator=(const CPlugLookup&) = delete;
  // Takes a reference on the scanner (null: every look-up answers empty).
  void SetScanner(IPlugScan* scanner);
  IPlugScan* Scanner() const { return m_scanner; }

  int GetPlugCount(int kind) const;
  std::string GetPlugName(const InsertEffectSpec& spec) const;
  // TRUE when the entry exists, has a name and is of the kind asked for.
  bool GetPlugInfo(int kind, int index, PlugDescription* out) const;
  bool GetPlugInfoAt(const InsertEffectSpec& spec, PlugDescription* out) const { return GetPlugInfo(spec.kind, spec.index, out); }
  // The first entry of the wanted kind with the same class (DMO) or name, any case (VST).
  bool FindPlug(const PlugDescription& wanted, InsertEffectSpec* found) const;
  std::string GetVstFolder(int folder) const;
  // The file a VST entry's module is loaded from.
  std::string ModulePath(const InsertEffectSpec& spec) const;
  // The entries of the kinds in the mask (1 DMO, 2 VST effects, 4 instruments), in that order;
  // one kind's appended to a list (the first entry that cannot be read ends it).
  CEffectList BuildEffectList(int kindMask) const;
  void AppendEffects(int kind, CEffectList* list) const;

 private:
  IPlugScan* m_scanner = nullptr;
};

}  // namespace zep::mixer
