/*
 * Answers the song model and the plug-in host from a plug-in registry, an engine interface and a
 * scanner. Effect queries try the scanner first and fall back to the engine, yet they fail while
 * no engine is attached; the count is cached and bounds the index that GetEffectInfo accepts. The
 * default soft synths come from matching profile entries with the scanner's instruments, so
 * m_plugScan has to be set before they are loaded. Construction registers the object as the global
 * song and host application, and destruction takes it back.
 */
#include "main/shell/AppServices.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "interfaces/EngineLink.h"
#include "interfaces/PlugScan.h"
#include "platform/com/Com.h"
#include "platform/win32/CodePage.h"

namespace {
constexpr LONG kEffectKind = 1;
constexpr DWORD kWithName = 0x1;
}  // namespace

CAppServices::CAppServices() {
  SetSongApp(this);
  SetHostApp(this);
}

CAppServices::~CAppServices() {
  // The globals are cleared only if they still point here, so another object registered since then
  // stays in place.
  if (GetSongApp() == this) SetSongApp(nullptr);
  if (GetHostApp() == this) SetHostApp(nullptr);
  DeletePluginList();
  SetEngineCore(nullptr);
}

void CAppServices::CreatePluginList() {
  if (m_plugins) return;
  m_plugins = new CPluginEnumrater;
  SetPluginRegistry(m_plugins);
}

void CAppServices::DeletePluginList() {
  // The registry lets go of the list before it is deleted; a different registry set meanwhile is
  // left alone.
  if (m_plugins && GetPluginRegistry() == m_plugins) SetPluginRegistry(nullptr);
  delete m_plugins;
  m_plugins = nullptr;
}

// QueryInterface adds a reference of its own, which the next call releases. The cached count goes
// with the old engine, and passing null just detaches.
void CAppServices::SetEngineCore(IUnknown* core) {
  if (m_engine) m_engine->Release();
  m_engine = nullptr;
  m_effectCount = 0;
  if (core) core->QueryInterface(IID_IEngineLink, reinterpret_cast<void**>(&m_engine));
}

HRESULT CAppServices::GetEffectCount(UINT* count) {
  if (!count || !m_engine) return E_FAIL;
  // Zero doubles as "not known yet", so an empty effect list is asked for again on the next call,
  // while any other count is kept until SetEngineCore.
  if (m_effectCount == 0) {
    LONG n = 0;
    INT m = 0;
    if (m_plugScan && SUCCEEDED(m_plugScan->GetCount(kEffectKind, &n)))
      m_effectCount = static_cast<UINT>(n);
    else if (SUCCEEDED(m_engine->EnumerateEffects(&m)))
      m_effectCount = static_cast<UINT>(m);
    else
      return E_FAIL;
  }
  *count = m_effectCount;
  return S_OK;
}

HRESULT CAppServices::GetEffectInfo(int index, MPEFFECTINFO* out, DWORD flags) {
  if (!out || !m_engine) return E_FAIL;
  UINT count = 0;
  if (FAILED(GetEffectCount(&count))) return E_FAIL;
  if (index < 0 || static_cast<UINT>(index) >= count) return E_INVALIDARG;
  // Clears the name pointer too without freeing it, so a caller reusing the structure must free an
  // earlier name first.
  std::memset(out, 0, sizeof *out);
  std::string name;
  tagAUDIOPLUGINFO info{};
  if (m_plugScan && SUCCEEDED(m_plugScan->GetPlugInfo(kEffectKind, index, &info, ~0u))) {
    std::memcpy(out->values, &info.clsid, sizeof out->values);
    out->fifth = info.flags;
    if (info.name) name = zep::FromUtf16(info.name);
    CoTaskMemFree(info.name);
  } else {
    INT needed = 0;
    // The first call passes no buffer and only learns the size; a record smaller than EffectInfo
    // is refused because its fields are read through that type below.
    if (FAILED(m_engine->GetEffectInfo(index, nullptr, 0, &needed)) || needed < static_cast<INT>(sizeof(EffectInfo)))
      return E_FAIL;
    std::vector<BYTE> record(static_cast<size_t>(needed) + 1);
    if (FAILED(m_engine->GetEffectInfo(index, record.data(), needed + 1, &needed))) return E_FAIL;
    const auto* e = reinterpret_cast<const EffectInfo*>(record.data());
    std::memcpy(out->values, &e->clsid, sizeof out->values);
    out->fifth = e->flags;
    name = e->name;
  }
  // The name is allocated only on request, with room for the terminator, and the caller frees it
  // with CoTaskMemFree. If that allocation fails, the other fields are already filled.
  if (flags & kWithName) {
    const std::u16string wide = zep::ToUtf16(name);
    out->name = static_cast<WCHAR*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(WCHAR)));
    if (!out->name) return E_OUTOFMEMORY;
    std::memcpy(out->name, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  }
  return S_OK;
}

BOOL CAppServices::StoreThruProfile(const DWORD thru[3]) {
  std::memcpy(m_thruProfile, thru, sizeof m_thruProfile);
  return TRUE;
}

const DWORD* CAppServices::FindSoftSynthChannels(DWORD id) {
  auto it = m_softSynths.find(id);
  // An entry with fewer than 64 values counts as missing, so a caller may read 64 from the result.
  // The pointer leads into the map's own vector and lasts only while that entry is unchanged.
  return it == m_softSynths.end() || it->second.size() < 64 ? nullptr : it->second.data();
}

// ---------------------------------------------------------------- default soft synths

namespace {
// A scanner text in task memory, taken and freed.
std::string TakeText(WCHAR* text) {
  if (!text) return {};
  std::string out = zep::FromUtf16(text);
  CoTaskMemFree(text);
  return out;
}
}  // namespace

void CAppServices::LoadDefaultSoftSynths(const std::function<std::string(int)>& value) {
  m_defaultSynths.clear();
  if (!m_plugScan) return;
  // The scanner's instruments by their keys.
  std::map<std::string, DefaultSoftSynth> candidates, used;
  LONG count = 0;
  if (FAILED(m_plugScan->GetCount(PLUGSCAN_VST_INSTRUMENT, &count))) count = 0;
  for (LONG i = 0; i < count; ++i) {
    tagAUDIOPLUGINFO info{};
    if (FAILED(m_plugScan->GetPlugInfo(PLUGSCAN_VST_INSTRUMENT, i, &info, PLUGINFO_NAME | PLUGINFO_PATH))) continue;
    // Both texts are taken before the folder is looked up, so they are freed even when the
    // instrument is then skipped.
    const std::string name = TakeText(info.name), file = TakeText(info.vst.path);
    LPWSTR folder = nullptr;
    if (FAILED(m_plugScan->GetVstFolder(info.vst.folder, &folder)) || !folder) continue;
    DefaultSoftSynth synth;
    synth.kind = PLUGSCAN_VST_INSTRUMENT;
    synth.values[0] = static_cast<DWORD>(info.vst.uniqueId);
    synth.name = name;
    synth.index = i;
    synth.path = TakeText(folder) + file;
    // Two instruments with the same path share one key, and the later one replaces the earlier.
    candidates[synth.path] = synth;
  }
  for (int n = 0;; ++n) {
    const std::string text = value(n);
    if (text.empty()) break;
    // Splitting at the first and last comma lets the key contain commas: "4,/a,b/x.so,1234" gives
    // the key "/a,b/x.so" and the number 1234. With fewer than two commas the entry is passed
    // over, whereas an empty text ends the list.
    const size_t first = text.find(','), last = text.rfind(',');
    if (first == std::string::npos || last == first) continue;
    if (std::strtol(text.c_str(), nullptr, 10) != PLUGSCAN_VST_INSTRUMENT) continue;
    const std::string key = text.substr(first + 1, last - first - 1);
    // Parsed wider than 32 bits so that signed and unsigned spellings agree: -1 and 4294967295
    // both become 0xFFFFFFFF.
    const auto id = static_cast<DWORD>(std::strtoll(text.c_str() + last + 1, nullptr, 10));
    if (auto c = candidates.find(key); c != candidates.end() && c->second.values[0] == id) {
      m_defaultSynths.push_back(c->second);
      // Copied before the erase, which invalidates the iterator. Matches move to the used map,
      // where a repeated profile entry finds them again and is listed twice, in profile order.
      used.insert(*c);
      candidates.erase(c);
    } else if (auto u = used.find(key); u != used.end() && u->second.values[0] == id) {
      m_defaultSynths.push_back(u->second);
    }
  }
}

std::vector<DWORD> CAppServices::GetDefaultSoftSynths() {
  std::vector<DWORD> ids;
  for (const DefaultSoftSynth& s : m_defaultSynths) ids.push_back(s.values[0]);
  return ids;
}
