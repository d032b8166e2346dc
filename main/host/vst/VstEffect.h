// One VST 2 effect as the rest of the program holds it: owns its module and plug-in object and
// gives the effect a stream shape (float, one or two channels, blocks processed in place).
#pragma once

#include <memory>
#include <vector>

#include "platform/vst/Aeffect.h"
#include "platform/win32/Types.h"

class CVstModule;
class CVstPlugin;

class CVstEffect {
 public:
  CVstEffect();
  CVstEffect(const CVstEffect&) = delete;
  CVstEffect& operator=(const CVstEffect&) = delete;
  virtual ~CVstEffect();

  // `id` answers the plug-in's audioMasterCurrentId while it loads (a shell plug-in's choice).
  virtual HRESULT Create(const char* path, UINT sampleRate, int32_t blockSize, int32_t id = 0);
  virtual HRESULT GetPlugin(CVstPlugin** out);
  virtual HRESULT Prepare(int32_t channels, UINT sampleRate, int32_t blockSize);
  // More frames than the prepared block size are refused (E_INVALIDARG).
  virtual HRESULT Process(float** channels, int32_t frames, int32_t* framesOut);
  virtual HRESULT Discontinuity();
  virtual HRESULT Flush();
  virtual HRESULT SetStreamType(BOOL isInput, WORD formatTag, UINT sampleRate, int32_t channels);
  virtual HRESULT AllocateBuffers(int32_t blockSize);
  virtual HRESULT FreeBuffers();

  int32_t GetLatency();
  CVstModule* GetModule() const { return m_module.get(); }

 private:
  BOOL m_ready = FALSE;
  BOOL m_discontinuity = FALSE;
  std::unique_ptr<CVstModule> m_module;
  std::unique_ptr<CVstPlugin> m_plugin;
  zep::vst::AEffect* m_effect = nullptr;
  int32_t m_numInputs = 0;
  int32_t m_numOutputs = 0;
  int32_t m_bytesPerSample = 4;
  int32_t m_inputChannels = 0;
  int32_t m_outputChannels = 0;
  BOOL m_canReplace = FALSE;
  int32_t m_blockSize = 0;
  std::vector<float*> m_inputs;
  std::vector<float*> m_outputs;
  std::vector<float> m_scratch;
  std::vector<float> m_accumulate[2];
};
