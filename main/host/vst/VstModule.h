// One loaded VST 2 library and its effect: every call into the effect goes through here, and
// the single host callback finds the module of the calling effect in a process-wide list.
#pragma once

#include <atomic>
#include <string>

#include "platform/vst/Aeffect.h"
#include "platform/win32/Module.h"
#include "platform/win32/Types.h"

// The host object a loaded module passes the plug-in's other requests to.
class CVstModuleOwner {
 public:
  virtual HRESULT HostCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue,
                               intptr_t* out) = 0;

 protected:
  ~CVstModuleOwner() = default;
};

class CVstModule {
 public:
  CVstModule();
  CVstModule(const CVstModule&) = delete;
  CVstModule& operator=(const CVstModule&) = delete;

  // The owner's old answers end here: a request the plug-in makes from another thread and that
  // is under way in the old owner is waited for, and later requests go to the new one (none for
  // null). A request of this thread under way is not waited for. `whileWaiting`, when given, is
  // called over and over while the wait lasts: a request under way may itself wait for this
  // thread (a plug-in's window thread sending to the user-interface thread), and the caller
  // passes what lets it go on.
  virtual void SetOwner(CVstModuleOwner* owner, void (*whileWaiting)() = nullptr);
  virtual HRESULT GetEffect(zep::vst::AEffect** out);
  virtual HRESULT Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue,
                           intptr_t* out);
  virtual HRESULT SetParameter(int32_t index, float value);
  virtual HRESULT GetParameter(int32_t index, float* out);
  virtual HRESULT Load(const char* path, UINT sampleRate, int32_t blockSize, int32_t id);
  virtual void Unload();
  virtual HRESULT Process(float** inputs, float** outputs, int32_t frames);
  virtual HRESULT ProcessReplacing(float** inputs, float** outputs, int32_t frames);
  virtual intptr_t HostCallback(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue);
  virtual HRESULT SetStreamType(BOOL isInput, WORD formatTag, UINT sampleRate, int32_t channels);
  virtual HRESULT SetSampleRate(UINT rate);
  virtual HRESULT SetBlockSize(int32_t size);
  virtual HRESULT ConnectPins(BOOL isInput, int32_t count);
  virtual const char* GetPath() const;
  virtual ~CVstModule();
  virtual BOOL IsValidEffect(zep::vst::AEffect* effect);
  virtual BOOL SetPath(const char* path);
  virtual int32_t SetLoadingContext(const char* path, int32_t id);
  virtual void ResetLoadingContext();
  virtual int32_t GetOwnerId();
  virtual BOOL IsPinUnconnected(int32_t index, BOOL isOutput) const;
  virtual HRESULT ResendSampleRate();
  virtual HRESULT ResendBlockSize();
  virtual const char* GetFolder() const;
  virtual intptr_t ForwardToOwner(int32_t opcode, int32_t index, intptr_t value, void* ptr, float floatValue);

  BOOL IsMainsOn() const { return m_mainsOn; }
  UINT GetSampleRate() const { return m_sampleRate; }
  int32_t GetBlockSize() const { return m_blockSize; }

 private:
  HMODULE m_library = nullptr;
  zep::vst::AEffect* m_effect = nullptr;
  // A plug-in calls the host on threads of its own: the owner is read and replaced atomically,
  // and every call through it counts itself in first.
  class OwnerUse;
  std::atomic<CVstModuleOwner*> m_owner{nullptr};
  std::atomic<int> m_ownerCalls{0};
  std::string m_path;
  std::string m_folder;
  BOOL m_mainsOn = FALSE;
  UINT m_sampleRate = 0;
  int32_t m_blockSize = 0;
  int32_t m_connectedInputs = 0;
  int32_t m_connectedOutputs = 0;
};

// The audioMaster function handed to the plug-in's entry.
intptr_t VstHostCallback(zep::vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                         float floatValue);

namespace zep::vsthost {

// The interface's language number for a locale name such as "ja_JP.UTF-8": German 2, French 3,
// Italian 4, Spanish 5, Japanese 6, anything else 1.
int32_t LanguageForLocale(const char* locale);
// The same for the process's message locale (LC_ALL, LC_MESSAGES, LANG).
int32_t SystemLanguage();
// Folder of a plug-in path as plug-ins are told it: the directory with its closing "/" and one
// more "/"; empty for a path without a folder.
std::string FolderOfPath(const char* path);
// Whether an entry's answer is a plug-in's effect record: its magic, a dispatcher, and its
// identity (many Linux builds answer 0 there; only a different identity is refused).
bool IsPluginEffect(zep::vst::AEffect* effect);
// Whether the host callback finds this module for this effect at the moment of the call.
bool IsLoadedModule(const zep::vst::AEffect* effect, const CVstModule* module);

}  // namespace zep::vsthost
