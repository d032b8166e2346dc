// The assignable parameter sets: what the five knobs of every strip control, by name, kept in
// the user's custom sets file, with one built-in set when the file holds none.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/win32/Types.h"

struct MIXKNOBDEF {
  CString typeText;  // "CC", "NRPN" or "RPN"
  BYTE kind = 0;     // 0 control change, 1 NRPN, 2 RPN
  BYTE first = 0;
  BYTE second = 0;
  CString name;
};

struct MIXPARAMSET {
  CString name;
  CString deviceName;
  MIXKNOBDEF knobs[5];
};

// Parses a knob line ("type,first,second,name", commas or tabs, a run of them counting as
// one) into the knob; an unknown type text leaves the kind as it was.
void ParseKnobLine(LPCSTR line, MIXKNOBDEF& knob);
// Why a name cannot be kept in the sets file as it is: a knob name with a comma or tab, a set
// name with a bracket or line break (each would come back cut or split), an empty set name.
// Null when it can.
enum class NameFault { None, Empty, Separator, Bracket, LineBreak };
NameFault CheckSetName(LPCSTR name);
NameFault CheckKnobName(LPCSTR name);
// The first fault among the set's name, device name and knob names.
NameFault CheckParamSet(const MIXPARAMSET& set);

class CParamSetList {
 public:
  // The sets of the file, or the built-in one (texts from `builtIn`: name, device, five knob
  // lines) when it holds none; the index is brought into range; the current set becomes set 0.
  void Load(LPCSTR file, const CString builtIn[7], int* currentIndex);
  // The whole file, written beside it and moved over it only once complete. FALSE, the old
  // file kept, when it cannot be written.
  BOOL Save(LPCSTR file) const;
  // The file's text.
  CString Text() const;

  int GetCount() const { return static_cast<int>(m_sets.size()); }
  const MIXPARAMSET& GetAt(int index) const { return m_sets[static_cast<size_t>(index)]; }
  const MIXPARAMSET& Current() const { return m_current; }
  int CurrentIndex() const { return m_index; }

  void ReloadCurrentSet();
  // TRUE when the set changed (the caller clears the knobs and tells the view).
  BOOL SelectParamSet(int index);
  // mode 1 replaces the set of that name, else appends; the given set becomes current.
  void SaveParamSet(int mode, const MIXPARAMSET& set);
  // Keeps the named sets (in list order) and drops the others; the list never empties (set 0
  // stays when nothing matches). TRUE when the current set was dropped and set 0 became current.
  BOOL KeepParamSets(const std::vector<CString>& names);
  std::vector<CString> GetParamSetNames() const;
  BOOL ParamSetExists(LPCSTR name) const;

 private:
  std::vector<MIXPARAMSET> m_sets;
  int m_index = 0;
  MIXPARAMSET m_current;
};
