#include "main/host/vst/VstModule.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "main/host/vst/LeakCheck.h"

using namespace zep::vst;

namespace {

struct LoadedEffect {
  LoadedEffect* next;
  AEffect* effect;
  CVstModule* module;
};

// Process-wide: the scanner and the engine load on threads of their own, and a plug-in may call
// the host from its own thread while another one loads.
std::mutex g_loadedLock;
LoadedEffect* g_loadedHead = nullptr;

bool AppendLoaded(AEffect* effect, CVstModule* module) {
  auto* entry = new (std::nothrow) LoadedEffect{nullptr, effect, module};
  if (!entry) return false;
  std::lock_guard<std::mutex> g(g_loadedLock);
  LoadedEffect** tail = &g_loadedHead;
  while (*tail) tail = &(*tail)->next;
  *tail = entry;
  return true;
}

// The module is matched too: an effect freed by its close may give its address to another
// thread's new effect before the entry goes.
void RemoveLoaded(const AEffect* effect, const CVstModule* module) {
  if (!effect) return;
  std::lock_guard<std::mutex> g(g_loadedLock);
  for (LoadedEffect** at = &g_loadedHead; *at; at = &(*at)->next) {
    if ((*at)->effect == effect && (*at)->module == module) {
      LoadedEffect* gone = *at;
      *at = gone->next;
      delete gone;
      return;
    }
  }
}

// Entries left at exit are freed; their modules are not touched.
struct LoadedListCleanup {
  ~LoadedListCleanup() {
    std::lock_guard<std::mutex> g(g_loadedLock);
    while (g_loadedHead) {
      LoadedEffect* next = g_loadedHead->next;
      delete g_loadedHead;
      g_loadedHead = next;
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

CVstModule* FindLoadedModule(const AEffect* effect) {
  if (!effect) return nullptr;
  std::lock_guard<std::mutex> g(g_loadedLock);
  for (LoadedEffect* e = g_loadedHead; e; e = e->next)
    if (e->effect == effect) return e->module;
  return nullptr;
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
  if (CVstModule* module = zep::vsthost::FindLoadedModule(effect))
    return module->HostCallback(opcode, index, value, ptr, floatValue);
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

void CVstModule::SetOwner(CVstModuleOwner* owner) { m_owner = owner; }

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
      if (IsValidEffect(effect) && AppendLoaded(effect, this)) {
        m_effect = effect;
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
  if (m_mainsOn && m_effect && m_effect->process) m_effect->process(m_effect, inputs, outputs, frames);
  return S_OK;
}

HRESULT CVstModule::ProcessReplacing(float** inputs, float** outputs, int32_t frames) {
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

BOOL CVstModule::IsValidEffect(AEffect* effect) {
  if (!effect || effect->magic != kEffectMagic || !effect->dispatcher) return FALSE;
  // Many Linux builds answer 0 here; only a different identity is refused.
  const intptr_t id = effect->dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f);
  return id == kIdentifyAnswer || id == 0;
}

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

int32_t CVstModule::GetOwnerId() {
  if (!m_owner) return 0;
  intptr_t answer = 0;
  if (FAILED(m_owner->HostCallback(audioMasterCurrentId, 0, 0, nullptr, 0.0f, &answer))) return 0;
  return static_cast<int32_t>(answer);
}

BOOL CVstModule::IsPinUnconnected(int32_t index, BOOL isOutput) const {
  return index >= (isOutput ? m_connectedOutputs : m_connectedInputs);
}

HRESULT CVstModule::ResendSampleRate() { return SetSampleRate(m_sampleRate); }
HRESULT CVstModule::ResendBlockSize() { return SetBlockSize(m_blockSize); }

const char* CVstModule::GetFolder() const { return m_folder.c_str(); }

intptr_t CVstModule::ForwardToOwner(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue) {
  if (!m_owner) return 0;
  intptr_t answer = 0;
  if (FAILED(m_owner->HostCallback(opcode, index, value, ptr, floatValue, &answer))) return 0;
  return answer;
}
