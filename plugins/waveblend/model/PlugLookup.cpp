/*
 * Turns the scanner's lists into the mixer's own records and looks entries up by class or name.
 * Look-ups go through m_scanner by kind and index, and answer empty, 0 or false when no scanner is
 * set. Texts come from the scanner as task memory; Take converts and frees them, so a text asked
 * for must pass through it once. FindPlug and ModulePath build on GetPlugInfo, and BuildEffectList
 * on AppendEffects.
 */
#include "plugins/waveblend/model/PlugLookup.h"

#include <strings.h>

#include <cstring>

#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace zep::mixer {

namespace {

// A task-memory wide text as the mixer's text, freed.
std::string Take(WCHAR* text) {
  if (!text) return {};
  std::u16string wide;
  for (const WCHAR* c = text; *c; ++c) wide.push_back(static_cast<char16_t>(*c));
  CoTaskMemFree(text);
  return zep::FromUtf16(wide);
}

}  // namespace

CPlugLookup::~CPlugLookup() { SetScanner(nullptr); }

void CPlugLookup::SetScanner(IPlugScan* scanner) {
  // The new reference is taken before the old one is dropped, so setting the same scanner again
  // cannot release its last reference.
  if (scanner) scanner->AddRef();
  if (m_scanner) m_scanner->Release();
  m_scanner = scanner;
}

int CPlugLookup::GetPlugCount(int kind) const {
  LONG count = 0;
  if (!m_scanner || FAILED(m_scanner->GetCount(kind, &count)) || count < 0) return 0;
  return static_cast<int>(count);
}

std::string CPlugLookup::GetPlugName(const InsertEffectSpec& spec) const {
  if (!m_scanner || spec.index < 0) return {};
  tagAUDIOPLUGINFO info{};
  if (FAILED(m_scanner->GetPlugInfo(spec.kind, spec.index, &info, PLUGINFO_NAME))) return {};
  // A VST entry's path is not asked for, so nothing else needs freeing.
  return Take(info.name);
}

bool CPlugLookup::GetPlugInfo(int kind, int index, PlugDescription* out) const {
  if (!out || !m_scanner || index < 0) return false;
  tagAUDIOPLUGINFO info{};
  if (FAILED(m_scanner->GetPlugInfo(kind, index, &info, PLUGINFO_NAME | PLUGINFO_PATH))) return false;
  out->kind = static_cast<int>(info.kind);
  out->flags = info.flags;
  const bool named = info.name != nullptr;
  out->name = Take(info.name);
  // The kind, flags and name are already in out by now, so it may be partly filled even when false
  // comes back. The fields read below follow the entry's own kind, not the one asked for.
  const bool answer = named && !out->name.empty() && info.kind == kind;
  if (info.kind == PLUGSCAN_DMO) {
    out->clsid = info.clsid;
    return answer;
  }
  if (info.kind == PLUGSCAN_VST_EFFECT || info.kind == PLUGSCAN_VST_INSTRUMENT) {
    out->folder = static_cast<int>(info.vst.folder);
    out->uniqueId = static_cast<uint32_t>(info.vst.uniqueId);
    const bool hasPath = info.vst.path != nullptr;
    // The path is taken even when the answer is already false, because its memory has to be freed.
    out->path = Take(info.vst.path);
    return answer && hasPath;
  }
  return false;
}

bool CPlugLookup::FindPlug(const PlugDescription& wanted, InsertEffectSpec* found) const {
  // A miss leaves kind 0, the value of an empty slot; an unreadable entry is skipped and the
  // search goes on.
  if (found) *found = {0, 0};
  const int count = GetPlugCount(wanted.kind);
  for (int i = 0; i < count; ++i) {
    PlugDescription d;
    if (!GetPlugInfo(wanted.kind, i, &d)) continue;
    const bool same = wanted.kind == PLUGSCAN_DMO ? std::memcmp(&d.clsid, &wanted.clsid, sizeof(GUID)) == 0
                      : wanted.kind == PLUGSCAN_VST_EFFECT || wanted.kind == PLUGSCAN_VST_INSTRUMENT
                          ? strcasecmp(d.name.c_str(), wanted.name.c_str()) == 0
                          : false;
    if (!same) continue;
    if (found) *found = {wanted.kind, i};
    return true;
  }
  return false;
}

std::string CPlugLookup::GetVstFolder(int folder) const {
  LPWSTR text = nullptr;
  if (!m_scanner || FAILED(m_scanner->GetVstFolder(folder, &text))) return {};
  return Take(text);
}

std::string CPlugLookup::ModulePath(const InsertEffectSpec& spec) const {
  PlugDescription d;
  if (!GetPlugInfoAt(spec, &d) || d.path.empty()) return {};
  std::string path = GetVstFolder(d.folder);
  // A separator is added only if the folder does not end in one: folder C:\VST and path
  // Dyn\comp.dll give C:/VST/Dyn/comp.dll.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += d.path;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

CEffectList CPlugLookup::BuildEffectList(int kindMask) const {
  CEffectList list;
  for (int kind : {PLUGSCAN_DMO, PLUGSCAN_VST_EFFECT, PLUGSCAN_VST_INSTRUMENT})
    if (kindMask & kind) AppendEffects(kind, &list);
  return list;
}

void CPlugLookup::AppendEffects(int kind, CEffectList* list) const {
  if (!m_scanner || !list) return;
  const int count = GetPlugCount(kind);
  for (int i = 0; i < count; ++i) {
    tagAUDIOPLUGINFO info{};
    const DWORD fields = kind == PLUGSCAN_DMO ? PLUGINFO_NAME : PLUGINFO_NAME | PLUGINFO_PATH;
    // The first entry that cannot be read ends the walk.
    if (FAILED(m_scanner->GetPlugInfo(kind, i, &info, fields))) break;
    CEffectEntry e;
    e.name = Take(info.name);
    e.id = static_cast<int>(info.kind);
    e.index = i;
    if (kind != PLUGSCAN_DMO) e.path = Take(info.vst.path);
    // Three scanner bits are folded into the list's flags: 0x80000009 gives 1, 2 and 0x10, so
    // 0x13.
    e.flags = ((info.flags & 0x1) ? 1 : 0) | ((info.flags & 0x8) ? 2 : 0) | ((info.flags & 0x80000000u) ? 0x10 : 0);
    list->push_back(std::move(e));
  }
}

}  // namespace zep::mixer
