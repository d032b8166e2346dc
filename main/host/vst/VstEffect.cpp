/*
 * Runs float audio through one loaded effect, block by block. Create loads the library and caches
 * the pin counts and the processing mode. Prepare then checks the channel count against the pins,
 * sets up the buffers and turns the mains on, and Process refuses blocks until that has succeeded.
 * Process takes its input from the caller's channels and leaves the result in the same memory, so
 * the pointer arrays, channel counts and block size set by Prepare must match what the caller
 * passes.
 */
#include "main/host/vst/VstEffect.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"

using namespace zep::vst;

CVstEffect::CVstEffect() = default;

CVstEffect::~CVstEffect() {
  m_plugin.reset();
  m_module.reset();  // closes the effect and frees the library
  m_inputs.clear();
  m_outputs.clear();
}

HRESULT CVstEffect::Create(const char* path, UINT sampleRate, int32_t blockSize, int32_t id) {
  m_ready = FALSE;
  m_plugin.reset();
  m_module.reset();
  m_effect = nullptr;
  m_plugin.reset(new (std::nothrow) CVstPlugin);
  m_module.reset(new (std::nothrow) CVstModule);
  if (!m_plugin || !m_module) {
    m_plugin.reset();
    m_module.reset();
    return E_OUTOFMEMORY;
  }
  // The owner is set before the load because the plug-in may already call the host from its entry
  // or while opening; with an id of 0, the loading id is also asked of this owner.
  m_module->SetOwner(m_plugin.get());
  if (FAILED(m_module->Load(path, sampleRate, blockSize, id))) {
    m_plugin.reset();
    m_module.reset();
    return E_FAIL;
  }
  m_plugin->Attach(m_module.get());
  m_module->GetEffect(&m_effect);
  m_numInputs = m_effect->numInputs;
  m_numOutputs = m_effect->numOutputs;
  // The flag alone is not enough: without a processReplacing pointer the effect is driven through
  // the accumulating call instead.
  m_canReplace = (m_effect->flags & effFlagsCanReplacing) && m_effect->processReplacing ? TRUE : FALSE;
  return S_OK;
}

HRESULT CVstEffect::GetPlugin(CVstPlugin** out) {
  if (!out) return E_POINTER;
  if (!m_plugin) return E_FAIL;
  *out = m_plugin.get();
  return S_OK;
}

HRESULT CVstEffect::SetStreamType(BOOL isInput, WORD formatTag, UINT sampleRate, int32_t channels) {
  if (!m_module || !m_effect) return E_FAIL;
  const int32_t pins = isInput ? m_numInputs : m_numOutputs;
  bool accepted;
  // One channel fits a single pin, or two pins if the effect declares it can take mono; two
  // channels need exactly two pins. An effect with no input pins is therefore refused for both.
  if (channels == 1)
    accepted = pins == 1 || (pins == 2 && (m_effect->flags & effFlagsCanMono));
  else if (channels == 2)
    accepted = pins == 2;
  else
    accepted = channels == pins;
  if (!accepted) return E_FAIL;
  return m_module->SetStreamType(isInput, formatTag, sampleRate, channels);
}

HRESULT CVstEffect::Prepare(int32_t channels, UINT sampleRate, int32_t blockSize) {
  m_ready = FALSE;
  if (channels >= 3 || channels < 1 || !m_plugin || blockSize < 0) return E_FAIL;
  m_bytesPerSample = 4;
  // 3 is the IEEE float format tag, the only one the module accepts.
  if (FAILED(SetStreamType(TRUE, 3, sampleRate, channels))) return E_FAIL;
  m_inputChannels = channels;
  if (FAILED(SetStreamType(FALSE, 3, sampleRate, channels))) return E_FAIL;
  m_outputChannels = channels;
  const HRESULT hr = AllocateBuffers(blockSize);
  if (FAILED(hr)) return hr;
  m_plugin->SetMains(TRUE);
  m_ready = TRUE;
  return S_OK;
}

HRESULT CVstEffect::AllocateBuffers(int32_t blockSize) {
  FreeBuffers();
  if (blockSize != 0) {
    try {
      m_inputs.assign(static_cast<size_t>(m_numInputs), nullptr);
      m_outputs.assign(static_cast<size_t>(m_numOutputs), nullptr);
      // Output pins beyond the caller's channels still need somewhere to write. Mono through a
      // two-output effect keeps pin 0 and sends pin 1 to the scratch block, which is never copied
      // back.
      if (m_outputChannels < m_numOutputs) {
        m_scratch.assign(static_cast<size_t>(blockSize), 0.0f);
        std::fill(m_outputs.begin(), m_outputs.end(), m_scratch.data());
      }
      // The accumulating call adds to its outputs, so it gets buffers of its own; in the caller's
      // memory it would add the result to the input.
      if (!m_canReplace) {
        for (int i = 0; i < 2 && i < m_numOutputs; ++i) {
          m_accumulate[i].assign(static_cast<size_t>(blockSize), 0.0f);
          m_outputs[static_cast<size_t>(i)] = m_accumulate[i].data();
        }
      }
    } catch (const std::bad_alloc&) {
      FreeBuffers();
      return E_OUTOFMEMORY;
    }
  }
  m_blockSize = blockSize;
  if (m_module) {
    m_module->SetBlockSize(blockSize);
    // FreeBuffers has set the connected counts to 0, so the pins are connected again here, from
    // the channel counts Prepare stored beforehand.
    m_module->ConnectPins(TRUE, m_inputChannels);
    m_module->ConnectPins(FALSE, m_outputChannels);
  }
  return S_OK;
}

HRESULT CVstEffect::FreeBuffers() {
  m_inputs = {};
  m_outputs = {};
  m_scratch = {};
  m_accumulate[0] = {};
  m_accumulate[1] = {};
  m_blockSize = 0;
  // The plug-in keeps its block size: a size of 0 makes real plug-ins shrink their buffers and
  // then run past them on the next block.
  if (m_module) {
    m_module->ConnectPins(TRUE, 0);
    m_module->ConnectPins(FALSE, 0);
  }
  return S_OK;
}

HRESULT CVstEffect::Process(float** channels, int32_t frames, int32_t* framesOut) {
  if (!m_ready || !channels || !m_module || (m_inputs.empty() && m_numInputs) ||
      (m_outputs.empty() && m_numOutputs))
    return E_FAIL;
  // The buffers hold one block; more would run past them.
  if (frames < 0 || frames > m_blockSize) return E_INVALIDARG;
  // Inputs are not copied. For mono into two pins, both point at channels[0].
  for (int32_t i = 0; i < m_numInputs; ++i) m_inputs[static_cast<size_t>(i)] = channels[i < m_inputChannels ? i : 0];
  if (m_canReplace) {
    for (int32_t i = 0; i < m_numOutputs; ++i)
      m_outputs[static_cast<size_t>(i)] = i < m_outputChannels ? channels[i] : m_scratch.data();
    m_module->ProcessReplacing(m_inputs.data(), m_outputs.data(), frames);
  } else {
    const size_t bytes = static_cast<size_t>(frames) * static_cast<size_t>(m_bytesPerSample);
    // Cleared for every block, or the previous block's sound would be added to this one.
    for (auto& buffer : m_accumulate)
      if (!buffer.empty()) std::memset(buffer.data(), 0, bytes);
    if (!m_scratch.empty()) std::memset(m_scratch.data(), 0, bytes);
    m_module->Process(m_inputs.data(), m_outputs.data(), frames);
    for (int32_t i = 0; i < m_outputChannels && i < m_numOutputs; ++i)
      std::memcpy(channels[i], m_outputs[static_cast<size_t>(i)], bytes);
  }
  if (framesOut) *framesOut = frames;
  return S_OK;
}

HRESULT CVstEffect::Discontinuity() {
  if (!m_ready) return E_FAIL;
  m_discontinuity = TRUE;
  return S_OK;
}

HRESULT CVstEffect::Flush() {
  if (!m_ready || !m_plugin) return E_FAIL;
  m_discontinuity = FALSE;
  // The module stops passing audio to the effect once it sees the off message; the on message
  // follows only if the plug-in object still reports its mains as on.
  m_module->Dispatch(effMainsChanged, 0, 0, nullptr, 0.0f, nullptr);
  if (m_plugin->IsMainsOn()) m_module->Dispatch(effMainsChanged, 0, 1, nullptr, 0.0f, nullptr);
  return S_OK;
}

int32_t CVstEffect::GetLatency() { return m_plugin ? m_plugin->GetInitialDelay() : 0; }
