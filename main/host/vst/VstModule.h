// One loaded VST 2 library and its effect: every call into the effect goes through here, and
// the single host callback finds the module of the calling effect in a process-wide list.
#pragma once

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

  virtual void SetOwner(CVstModuleOwner* owner);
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
  CVstModuleOwner* m_owner = nullptr;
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
// The module that registered this effect, or null. The host callback keeps the module from
// being unloaded while it uses it; this answer is only as good as the caller's hold on it.
CVstModule* FindLoadedModule(const zep::vst::AEffect* effect);

}  // namespace zep::vsthost
