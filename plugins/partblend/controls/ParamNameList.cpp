/*
 * Holds name/value entries in the order they were added and, separately, turns four string
 * resources into a font description; the two parts share no state.
 */
#include "plugins/partblend/controls/ParamNameList.h"

#include <cstdlib>

void CParamNameList::Reset(DWORD mode) {
  m_mode = mode;
  m_entries.clear();
}

CParamNameEntry& CParamNameList::Add(LPCSTR name, int value) {
  auto entry = std::make_unique<CParamNameEntry>();
  entry->name = name;
  entry->value = value;
  // Each entry has its own allocation, so a reference returned by Add stays good while the vector
  // grows, until Reset.
  m_entries.push_back(std::move(entry));
  return *m_entries.back();
}

CParamNameEntry* CParamNameList::GetAt(int index) const {
  return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
}

BOOL LoadFontSpecStrings(UINT heightId, UINT weightId, UINT charsetId, UINT faceId, int* height, int* weight,
                         BYTE* charset, CString* face) {
  CString texts[3];
  BOOL all = TRUE;
  const UINT ids[3] = {heightId, weightId, charsetId};
  // &= does not short-circuit, so the later strings load even after one fails.
  for (int i = 0; i < 3; ++i) all &= texts[i].LoadString(ids[i]);
  all &= face->LoadString(faceId);
  *height = static_cast<int>(std::strtol(texts[0], nullptr, 10));
  *weight = static_cast<int>(std::strtol(texts[1], nullptr, 10));
  *charset = static_cast<BYTE>(std::strtol(texts[2], nullptr, 10) & 0xFF);
  return all;
}
