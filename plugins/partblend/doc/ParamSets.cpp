/*
 * Reads, edits and writes the list of knob assignments as an ini file. Load fills the list through
 * NumberedKeys and ParseKnobLine and Text prints it back in the same layout, so the two have to
 * stay in step. The Check functions find characters that layout cannot carry; the list does not
 * call them, so a caller does that before SaveParamSet. m_current is a copy, so a change to the
 * list reaches it only where a method assigns it.
 */
#include "plugins/partblend/doc/ParamSets.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win32/Profile.h"
#include "plugins/partblend/doc/IniKeys.h"

namespace {

constexpr char kNames[] = "AsgnblSetNames";

CString ReadValue(LPCSTR section, LPCSTR key, LPCSTR file) {
  // Values longer than 127 characters are cut here.
  char value[128];
  GetPrivateProfileString(section, key, "", value, sizeof value, file);
  return value;
}

bool HasAny(LPCSTR text, LPCSTR chars) { return std::strpbrk(text, chars) != nullptr; }

}  // namespace

void ParseKnobLine(LPCSTR line, MIXKNOBDEF& knob) {
  std::string fields[4];
  int count = 0;
  // Reading stops after four fields and the name ends at the next separator, which is why
  // CheckKnobName refuses commas and tabs.
  for (const char* p = line; *p && count < 4;) {
    while (*p == ',' || *p == '\t') ++p;
    if (!*p) break;
    const char* end = p;
    while (*end && *end != ',' && *end != '\t') ++end;
    fields[count++].assign(p, end);
    p = end;
  }
  knob.typeText = fields[0].c_str();
  if (fields[0] == "CC") knob.kind = 0;
  else if (fields[0] == "NRPN") knob.kind = 1;
  else if (fields[0] == "RPN") knob.kind = 2;
  int n = 0;
  // A field that is no number leaves the knob's byte as it was; a larger one keeps its low eight
  // bits, so 300 becomes 44.
  if (std::sscanf(fields[1].c_str(), "%d", &n) == 1) knob.first = static_cast<BYTE>(n);
  if (std::sscanf(fields[2].c_str(), "%d", &n) == 1) knob.second = static_cast<BYTE>(n);
  knob.name = fields[3].c_str();
}

NameFault CheckSetName(LPCSTR name) {
  if (!name || !*name) return NameFault::Empty;
  if (HasAny(name, "[]")) return NameFault::Bracket;
  if (HasAny(name, "\r\n")) return NameFault::LineBreak;
  return NameFault::None;
}

NameFault CheckKnobName(LPCSTR name) {
  if (name && HasAny(name, ",\t")) return NameFault::Separator;
  if (name && HasAny(name, "\r\n")) return NameFault::LineBreak;
  return NameFault::None;
}

NameFault CheckParamSet(const MIXPARAMSET& set) {
  if (NameFault f = CheckSetName(set.name); f != NameFault::None) return f;
  // Commas and brackets are fine in a device name, since it stands alone behind "Device=" and is
  // read whole.
  if (HasAny(set.deviceName, "\r\n")) return NameFault::LineBreak;
  for (const MIXKNOBDEF& k : set.knobs)
    if (NameFault f = CheckKnobName(k.name); f != NameFault::None) return f;
  return NameFault::None;
}

void CParamSetList::Load(LPCSTR file, const CString builtIn[7], int* currentIndex) {
  m_sets.clear();
  const int total = static_cast<int>(GetPrivateProfileInt(kNames, "Total", 0, file));
  if (total > 0) {
    // Gaps in the numbering close up: keys 0, 2 and 5 load as sets 0, 1 and 2.
    for (int key : NumberedKeys(kNames, total, file)) {
      char name[16];
      std::snprintf(name, sizeof name, "%d", key);
      MIXPARAMSET set;
      set.name = ReadValue(kNames, name, file);
      // A set without a name has no section to read.
      if (!set.name.IsEmpty()) m_sets.push_back(set);
    }
    for (MIXPARAMSET& set : m_sets) {
      set.deviceName = ReadValue(set.name, "Device", file);
      const int knobs = static_cast<int>(GetPrivateProfileInt(set.name, "Total", 0, file));
      // A missing line leaves the knob at its defaults: control change 0 without a name.
      for (int k = 0; k < knobs && k < 5; ++k) {
        char key[16];
        std::snprintf(key, sizeof key, "%d", k);
        const CString line = ReadValue(set.name, key, file);
        if (!line.IsEmpty()) ParseKnobLine(line, set.knobs[k]);
      }
    }
  }
  if (m_sets.empty()) {
    MIXPARAMSET set;
    set.name = builtIn[0];
    set.deviceName = builtIn[1];
    for (int k = 0; k < 5; ++k) ParseKnobLine(builtIn[2 + k], set.knobs[k]);
    m_sets.push_back(set);
  }
  // The caller's variable is corrected too, not just the member.
  if (*currentIndex < 0 || *currentIndex >= GetCount()) *currentIndex = 0;
  m_index = *currentIndex;
  m_current = m_sets[0];
}

CString CParamSetList::Text() const {
  std::string text = ";----- MIDI MIXER CUSTOM INI FILE ----\r\n\r\n[AsgnblSetNames]\r\n";
  char line[512];
  std::snprintf(line, sizeof line, "Total=%d\r\n", GetCount());
  text += line;
  for (int i = 0; i < GetCount(); ++i) {
    std::snprintf(line, sizeof line, "%d=%s\r\n", i, static_cast<LPCSTR>(m_sets[static_cast<size_t>(i)].name));
    text += line;
  }
  text += "\r\n";
  for (const MIXPARAMSET& set : m_sets) {
    text += "[" + std::string(set.name) + "]\r\nDevice=" + std::string(set.deviceName) + "\r\nTotal=5\r\n";
    for (int k = 0; k < 5; ++k) {
      const MIXKNOBDEF& knob = set.knobs[k];
      std::snprintf(line, sizeof line, "%d=%s,%d,%d,%s\r\n", k, static_cast<LPCSTR>(knob.typeText), knob.first,
                    knob.second, static_cast<LPCSTR>(knob.name));
      text += line;
    }
    text += "\r\n";
  }
  return text.c_str();
}

BOOL CParamSetList::Save(LPCSTR file) const {
  if (!file || !*file) return FALSE;
  const std::string target = file, beside = target + ".new";
  const CString text = Text();
  // Binary mode keeps the text's own \r\n endings from being translated.
  std::FILE* f = std::fopen(beside.c_str(), "wb");
  if (!f) return FALSE;
  const size_t size = static_cast<size_t>(text.GetLength());
  const bool written = std::fwrite(static_cast<LPCSTR>(text), 1, size, f) == size;
  // Buffered bytes may reach the disk only at the close, so a full disk can show up here first.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (!written || !closed) {
    std::filesystem::remove(beside, ec);
    return FALSE;
  }
  // Both names lie in one folder, so the rename swaps the complete file in without copying.
  std::filesystem::rename(beside, target, ec);
  if (ec) std::filesystem::remove(beside, ec);
  return !ec;
}

// Brings the copy in line with the index; after Load the two can name different sets.
void CParamSetList::ReloadCurrentSet() {
  if (m_index >= 0 && m_index < GetCount()) m_current = m_sets[static_cast<size_t>(m_index)];
}

BOOL CParamSetList::SelectParamSet(int index) {
  // Choosing the set already shown counts as no change, so the caller leaves its knob values
  // alone.
  if (index == m_index || index < 0 || index >= GetCount()) return FALSE;
  m_index = index;
  m_current = m_sets[static_cast<size_t>(index)];
  return TRUE;
}

void CParamSetList::SaveParamSet(int mode, const MIXPARAMSET& set) {
  if (mode == 1) {
    for (size_t i = 0; i < m_sets.size(); ++i)
      if (m_sets[i].name.Compare(set.name) == 0) {
        m_sets[i] = set;
        m_index = static_cast<int>(i);
        break;
      }
  } else {
    m_sets.push_back(set);
    m_index = GetCount() - 1;
  }
  m_current = set;
}

BOOL CParamSetList::KeepParamSets(const std::vector<CString>& names) {
  if (m_sets.empty() || names.empty()) return FALSE;
  // Copied before anything is erased, because set 0 itself may go.
  const MIXPARAMSET first = m_sets[0];
  const CString current = m_current.name;
  int n = GetCount() - 1;
  for (int j = static_cast<int>(names.size()) - 1; j >= 0; --j) {
    while (n >= 0) {
      const bool keep = m_sets[static_cast<size_t>(n)].name.Compare(names[static_cast<size_t>(j)]) == 0;
      if (!keep) m_sets.erase(m_sets.begin() + n);
      // Walking down from the end keeps the positions still to be visited valid after an erase.
      --n;
      if (keep) break;
    }
  }
  // Names that match nothing would leave no set at all.
  if (m_sets.empty()) m_sets.push_back(first);
  // Erasing moves positions, so the current set is looked up again by name. When it is still there
  // the index may change but the result is FALSE, and its knob values stay.
  for (int i = 0; i < GetCount(); ++i)
    if (m_sets[static_cast<size_t>(i)].name.Compare(current) == 0) {
      m_index = i;
      return FALSE;
    }
  m_index = 0;
  m_current = m_sets[0];
  return TRUE;
}

std::vector<CString> CParamSetList::GetParamSetNames() const {
  std::vector<CString> names;
  for (const MIXPARAMSET& s : m_sets) names.push_back(s.name);
  return names;
}

BOOL CParamSetList::ParamSetExists(LPCSTR name) const {
  for (const MIXPARAMSET& s : m_sets)
    if (s.name.Compare(name) == 0) return TRUE;
  return FALSE;
}
