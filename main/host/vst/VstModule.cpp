#include "main/host/vst/VstModule.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "main/host/vst/LeakCheck.h"
#include "platform/rt/RealTime.h"

using namespace zep::vst;

namespace {

// The list is changed under its lock and walked without one: a plug-in calls the host from
// inside its process call, on the streaming thread. A walk that finds its effect counts itself
// into the entry's calls before it reads the module, and a removal clears the module and then
// waits for the calls in flight, so a module is never left while a callback uses it. An entry
// taken out of the list is freed once no walk is under way (one may still stand on it).
struct LoadedEffect {
  std::atomic<LoadedEffect*> next{nullptr};
  AEffect* effect = nullptr;
  std::atomic<CVstModule*> module{nullptr};  // null once the entry is being removed
  std::atomic<int> calls{0};                 // host callbacks using the module
  LoadedEffect* retired = nullptr;           // the next entry waiting to be freed
};

// Process-wide: the scanner and the engine load on threads of their own, and a plug-in may call
// the host from its own thread while another one loads or unloads.
std::mutex g_loadedLock;
std::atomic<LoadedEffect*> g_loadedHead{nullptr};
std::atomic<int> g_walks{0};
LoadedEffect* g_retired = nullptr;  // under the lock

// The entry whose module a callback on this thread is using, and how many callbacks deep: an
// unload made from inside such a callback does not wait for itself.
struct CallbackInUse {
  const LoadedEffect* entry;
  int depth;
};
thread_local CallbackInUse t_inUse{nullptr, 0};

// Under the lock.
void FreeRetiredWhenNoWalk() {
  if (g_walks.load() != 0) return;
  while (g_retired) {
    LoadedEffect* next = g_retired->retired;
    delete g_retired;
    g_retired = next;
  }
}

bool AppendLoaded(AEffect* effect, CVstModule* module) {
  auto* entry = new (std::nothrow) LoadedEffect;
  if (!entry) return false;
  entry->effect = effect;
  entry->module.store(module);
  std::lock_guard<std::mutex> g(g_loadedLock);
  std::atomic<LoadedEffect*>* tail = &g_loadedHead;
  while (LoadedEffect* e = tail->load()) tail = &e->next;
  tail->store(entry);
  FreeRetiredWhenNoWalk();
  return true;
}

// The module is matched too: an effect freed by its close may give its address to another
// thread's new effect before the entry goes.
void RemoveLoaded(const AEffect* effect, const CVstModule* module) {
  if (!effect) return;
  LoadedEffect* gone = nullptr;
  {
    std::lock_guard<std::mutex> g(g_loadedLock);
    for (std::atomic<LoadedEffect*>* at = &g_loadedHead; LoadedEffect* e = at->load(); at = &e->next) {
      if (e->effect == effect && e->module.load() == module) {
        gone = e;
        at->store(e->next.load());
        e->module.store(nullptr);
        break;
      }
    }
  }
  if (!gone) return;
  // Outside the lock: a callback in flight may load or unload another effect.
  const int mine = t_inUse.entry == gone ? t_inUse.depth : 0;
  while (gone->calls.load() > mine) std::this_thread::yield();
  std::lock_guard<std::mutex> g(g_loadedLock);
  gone->retired = g_retired;
  g_retired = gone;
  FreeRetiredWhenNoWalk();
}

// The module of a listed effect, counted into its entry's calls until the use ends.
class ModuleUse {
 public:
  explicit ModuleUse(const AEffect* effect) {
    if (!effect) return;
    g_walks.fetch_add(1);
    for (LoadedEffect* e = g_loadedHead.load(); e; e = e->next.load()) {
      if (e->effect != effect) continue;
      e->calls.fetch_add(1);
      if (CVstModule* module = e->module.load()) {
        m_entry = e;
        m_module = module;
        break;
      }
      e->calls.fetch_sub(1);
    }
    g_walks.fetch_sub(1);
    if (!m_entry) return;
    m_saved = t_inUse;
    t_inUse = {m_entry, m_saved.entry == m_entry ? m_saved.depth + 1 : 1};
  }
  ~ModuleUse() {
    if (!m_entry) return;
    t_inUse = m_saved;
    m_entry->calls.fetch_sub(1);
  }
  ModuleUse(const ModuleUse&) = delete;
  ModuleUse& operator=(const ModuleUse&) = delete;
  CVstModule* Module() const { return m_module; }

 private:
  LoadedEffect* m_entry = nullptr;
  CVstModule* m_module = nullptr;
  CallbackInUse m_saved{nullptr, 0};
};

// Entries left at exit are freed; their modules are not touched.
struct LoadedListCleanup {
  ~LoadedListCleanup() {
    std::lock_guard<std::mutex> g(g_loadedLock);
    for (LoadedEffect* e = g_loadedHead.exchange(nullptr); e;) {
      LoadedEffect* next = e->next.load();
      delete e;
      e = next;
    }
    while (g_retired) {
      LoadedEffect* next = g_retired->retired;
      delete g_retired;
      g_retired = next;
    }
  }
} g_cleanup;

// Answers requests 2 and 41 while an effect is being loaded, before it is in the list: each
// loading thread has its own.
constexpr size_t kLoadingFolderSize = 260;
thread_local char g_loadingFolder[kLoadingFolderSize];
thread_local int32_t g_loadingId = 0;

constexpr char kVendor[] = "VELTRA";
constexpr char kProduct[] = "MERLUNE/KR07";
constexpr intptr_t kHostVersion = 2100;

}  // namespace

namespace zep::vsthost {

int32_t LanguageForLocale(const char* locale) {
  if (!locale) return 1;
  struct Row {
    const char* code;
    int32_t language;
  };
  static constexpr Row kRows[] = {{"de", 2}, {"fr", 3}, {"it", 4}, {"es", 5}, {"ja", 6}};
  // The primary language is the part before "_", "." or "@".
  const size_t len = std::strcspn(locale, "_.@");
  for (const Row& row : kRows)
    if (len == 2 && std::strncmp(locale, row.code, 2) == 0) return row.language;
  return 1;
}

int32_t SystemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return LanguageForLocale(value);
  }
  return 1;
}

std::string FolderOfPath(const char* path) {
  if (!path) return {};
  const char* slash = std::strrchr(path, '/');
  if (!slash) return {};
  std::string folder(path, static_cast<size_t>(slash - path) + 1);
  folder += '/';
  return folder;
}

bool IsPluginEffect(AEffect* effect) {
  if (!effect || effect->magic != kEffectMagic || !effect->dispatcher) return false;
  const intptr_t id = effect->dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f);
  return id == kIdentifyAnswer || id == 0;
}

bool IsLoadedModule(const AEffect* effect, const CVstModule* module) {
  return module && ModuleUse(effect).Module() == module;
}

}  // namespace zep::vsthost

intptr_t VstHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                         float floatValue) {
  switch (opcode) {
    case audioMasterVersion: return kHostVersion;
    case audioMasterGetVendorString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), kVendor);
      return 1;
    case audioMasterGetProductString:
      if (ptr) std::strcpy(static_cast<char*>(ptr), kProduct);
      return 1;
    case audioMasterGetVendorVersion: return 0;
    case audioMasterGetLanguage: return zep::vsthost::SystemLanguage();
    default: break;
  }
  {
    const ModuleUse use(effect);
    if (CVstModule* module = use.Module()) return module->HostCallback(opcode, index, value, ptr, floatValue);
  }
  if (opcode == audioMasterCurrentId) return g_loadingId;
  if (opcode == audioMasterGetDirectory)
    return g_loadingFolder[0] ? reinterpret_cast<intptr_t>(g_loadingFolder) : 0;
  return 0;
}

CVstModule::CVstModule() { ResetLoadingContext(); }

CVstModule::~CVstModule() {
  RemoveLoaded(m_effect, this);
  Unload();
}

// The module's owner for one call, counted into the module's owner calls until it ends: the
// count goes up before the owner is read, and SetOwner replaces the owner before it reads the
// count, so either the call sees the new owner or SetOwner sees the call.
class CVstModule::OwnerUse {
 public:
  explicit OwnerUse(CVstModule* module) : m_module(module) {
    m_module->m_ownerCalls.fetch_add(1);
    m_owner = m_module->m_owner.load();
    m_saved = t_ownerUse;
    t_ownerUse = {m_module, m_saved.module == m_module ? m_saved.depth + 1 : 1};
  }
  ~OwnerUse() {
    t_ownerUse = m_saved;
    m_module->m_ownerCalls.fetch_sub(1);
  }
  OwnerUse(const OwnerUse&) = delete;
  OwnerUse& operator=(const OwnerUse&) = delete;
  CVstModuleOwner* Owner() const { return m_owner; }
  // This thread's calls through the module's owner under way.
  static int Mine(const CVstModule* module) { return t_ownerUse.module == module ? t_ownerUse.depth : 0; }

 private:
  struct InUse {
    const CVstModule* module;
    int depth;
  };
  static thread_local InUse t_ownerUse;
  CVstModule* m_module;
  CVstModuleOwner* m_owner = nullptr;
  InUse m_saved{nullptr, 0};
};

thread_local CVstModule::OwnerUse::InUse CVstModule::OwnerUse::t_ownerUse{nullptr, 0};

void CVstModule::SetOwner(CVstModuleOwner* owner, void (*whileWaiting)()) {
  if (m_owner.exchange(owner) == owner) return;
  const int mine = OwnerUse::Mine(this);
  while (m_ownerCalls.load() > mine) {
    if (whileWaiting) whileWaiting();
    std::this_thread::yield();
  }
}

HRESULT CVstModule::GetEffect(AEffect** out) {
  if (!out) return E_POINTER;
  if (!m_effect) return E_FAIL;
  *out = m_effect;
  return S_OK;
}

HRESULT CVstModule::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue,
                             intptr_t* out) {
  if (!m_effect || !m_effect->dispatcher) return E_FAIL;
  if (opcode == effMainsChanged)
    m_mainsOn = value != 0;
  else if (opcode == effProcessEvents && !m_mainsOn)
    return S_OK;
  const intptr_t result = m_effect->dispatcher(m_effect, opcode, index, value, ptr, floatValue);
  if (out) *out = result;
  return S_OK;
}

HRESULT CVstModule::SetParameter(int32_t index, float value) {
  if (!m_effect || !m_effect->setParameter) return E_FAIL;
  m_effect->setParameter(m_effect, index, value);
  return S_OK;
}

HRESULT CVstModule::GetParameter(int32_t index, float* out) {
  if (!m_effect || !m_effect->getParameter) return E_FAIL;
  const float value = m_effect->getParameter(m_effect, index);
  if (out) *out = value;
  return S_OK;
}

HRESULT CVstModule::Load(const char* path, UINT sampleRate, int32_t blockSize, int32_t id) {
  Unload();
  if (!SetPath(path)) return E_FAIL;
  SetLoadingContext(path, id);
  m_library = LoadLibraryA(path);
  if (m_library) {
    // Linux builds export "VSTPluginMain"; older ones only "main".
    auto entry = reinterpret_cast<VstPluginMainProc>(GetProcAddress(m_library, "VSTPluginMain"));
    if (!entry) entry = reinterpret_cast<VstPluginMainProc>(GetProcAddress(m_library, "main"));
    if (entry) {
      AEffect* effect = entry(VstHostCallback);
      // Known before it is listed: a thread of the plug-in's may find it there at once.
      m_effect = IsValidEffect(effect) ? effect : nullptr;
      if (m_effect && !AppendLoaded(effect, this)) m_effect = nullptr;
      if (m_effect) {
        zep::vsthost::KeepLoadedIfLeakCheckAsks();
        // Straight to the dispatcher: the stored rate, size and mains state stay as they are.
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
        effect->dispatcher(effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        return S_OK;
      }
    }
    Unload();
  }
  m_path.clear();
  m_folder.clear();
  return E_FAIL;
}

void CVstModule::Unload() {
  if (m_library) {
    if (m_effect) {
      m_effect->dispatcher(m_effect, effClose, 0, 0, nullptr, 0.0f);
      RemoveLoaded(m_effect, this);
      m_effect = nullptr;
    }
    FreeLibrary(m_library);
    m_library = nullptr;
  }
  m_path.clear();
  m_folder.clear();
}

HRESULT CVstModule::Process(float** inputs, float** outputs, int32_t frames) {
  const zep::rt::RealTimeScope realTime;
  if (m_mainsOn && m_effect && m_effect->process) m_effect->process(m_effect, inputs, outputs, frames);
  return S_OK;
}

HRESULT CVstModule::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
  const zep::rt::RealTimeScope realTime;
  if (m_mainsOn && m_effect && m_effect->processReplacing)
    m_effect->processReplacing(m_effect, inputs, outputs, frames);
  return S_OK;
}

intptr_t CVstModule::HostCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue) {
  switch (opcode) {
    case audioMasterCurrentId: return GetOwnerId();
    case audioMasterPinConnected: return IsPinUnconnected(index, value != 0) ? 1 : 0;
    case audioMasterGetSampleRate: ResendSampleRate(); return 0;
    case audioMasterGetBlockSize: ResendBlockSize(); return 0;
    case audioMasterGetDirectory: return reinterpret_cast<intptr_t>(m_folder.c_str());
    default: return ForwardToOwner(opcode, index, value, ptr, floatValue);
  }
}

HRESULT CVstModule::SetStreamType(BOOL isInput, WORD formatTag, UINT sampleRate, int32_t channels) {
  constexpr WORD kIeeeFloat = 3;
  if (formatTag != kIeeeFloat) return E_FAIL;
  const HRESULT hr = SetSampleRate(sampleRate);
  if (SUCCEEDED(hr)) ConnectPins(isInput, channels);
  return hr;
}

HRESULT CVstModule::SetSampleRate(UINT rate) {
  const HRESULT hr = Dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate), nullptr);
  if (SUCCEEDED(hr)) m_sampleRate = rate;
  return hr;
}

HRESULT CVstModule::SetBlockSize(int32_t size) {
  const HRESULT hr = Dispatch(effSetBlockSize, 0, size, nullptr, 0.0f, nullptr);
  if (SUCCEEDED(hr)) m_blockSize = size;
  return hr;
}

HRESULT CVstModule::ConnectPins(BOOL isInput, int32_t count) {
  int32_t& stored = isInput ? m_connectedInputs : m_connectedOutputs;
  if (count == stored) return S_OK;
  stored = count;
  const int32_t pins = m_effect ? (isInput ? m_effect->numInputs : m_effect->numOutputs) : 0;
  for (int32_t p = 0; p < pins; ++p)
    Dispatch(isInput ? effConnectInput : effConnectOutput, p, p < count ? 1 : 0, nullptr, 0.0f, nullptr);
  return S_OK;
}

const char* CVstModule::GetPath() const { return m_path.c_str(); }

BOOL CVstModule::IsValidEffect(AEffect* effect) { return zep::vsthost::IsPluginEffect(effect) ? TRUE : FALSE; }

BOOL CVstModule::SetPath(const char* path) {
  m_path.clear();
  m_folder.clear();
  if (!path) return FALSE;
  try {
    m_path = path;
    m_folder = zep::vsthost::FolderOfPath(path);
  } catch (const std::bad_alloc&) {
    m_path.clear();
    m_folder.clear();
    return FALSE;
  }
  return TRUE;
}

int32_t CVstModule::SetLoadingContext(const char* path, int32_t id) {
  g_loadingFolder[0] = 0;
  if (path && std::strlen(path) < kLoadingFolderSize - 1) {
    const std::string folder = zep::vsthost::FolderOfPath(path);
    if (folder.size() < kLoadingFolderSize) std::memcpy(g_loadingFolder, folder.c_str(), folder.size() + 1);
  }
  g_loadingId = id != 0 ? id : GetOwnerId();
  return g_loadingId;
}

void CVstModule::ResetLoadingContext() {
  g_loadingFolder[0] = 0;
  g_loadingId = 0;
}

int32_t CVstModule::GetOwnerId() { return static_cast<int32_t>(ForwardToOwner(audioMasterCurrentId, 0, 0, nullptr, 0.0f)); }

BOOL CVstModule::IsPinUnconnected(int32_t index, BOOL isOutput) const {
  return index >= (isOutput ? m_connectedOutputs : m_connectedInputs);
}

HRESULT CVstModule::ResendSampleRate() { return SetSampleRate(m_sampleRate); }
HRESULT CVstModule::ResendBlockSize() { return SetBlockSize(m_blockSize); }

const char* CVstModule::GetFolder() const { return m_folder.c_str(); }

intptr_t CVstModule::ForwardToOwner(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue) {
  const OwnerUse use(this);
  CVstModuleOwner* owner = use.Owner();
  intptr_t answer = 0;
  if (!owner || FAILED(owner->HostCallback(opcode, index, value, ptr, floatValue, &answer))) return 0;
  return answer;
}
