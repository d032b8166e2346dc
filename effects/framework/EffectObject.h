// The media object every effect deliverable exposes: one stereo (or mono) stream in and one
// stereo out, 8/16-bit PCM or 32-bit float, in place or buffer to buffer with no latency,
// the DMO parameters with envelopes, the all-parameters interface and 68-byte persistence.
// The signal processing is the deliverable's EffectDspBlock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "effects/framework/EffectInfo.h"
#include "interfaces/EffectMeter.h"
#include "interfaces/EffectPages.h"
#include "interfaces/EffectParams.h"
#include "platform/com/Module.h"
#include "platform/com/Persist.h"
#include "platform/dmo/MediaObject.h"
#include "platform/dmo/MediaParams.h"

namespace zep::fx {

// Posts a page notification; replaceable so hosts without windows (and tests) can listen.
using PagePoster = BOOL (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetPagePoster(PagePoster poster);

HRESULT CreateEffectObject(const EffectInfo& info, IUnknown* outer, REFIID riid, void** ppv);

class __attribute__((visibility("hidden"))) EffectObject final
    : public zep::com::Object<IMediaObject, IMediaObjectInPlace, IMediaParams, IMediaParamInfo,
                              ISpecifyPropertyPages, IPersistStream, IFxParams, ICompressorMeter> {
 public:
  explicit EffectObject(const EffectInfo& info);
  ~EffectObject() override;
  HRESULT Construct();

  // IMediaObject
  STDMETHODIMP GetStreamCount(DWORD* inputs, DWORD* outputs) override;
  STDMETHODIMP GetInputStreamInfo(DWORD stream, DWORD* flags) override;
  STDMETHODIMP GetOutputStreamInfo(DWORD stream, DWORD* flags) override;
  STDMETHODIMP GetInputType(DWORD stream, DWORD index, DMO_MEDIA_TYPE* type) override;
  STDMETHODIMP GetOutputType(DWORD stream, DWORD index, DMO_MEDIA_TYPE* type) override;
  STDMETHODIMP SetInputType(DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags) override;
  STDMETHODIMP SetOutputType(DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags) override;
  STDMETHODIMP GetInputCurrentType(DWORD stream, DMO_MEDIA_TYPE* type) override;
  STDMETHODIMP GetOutputCurrentType(DWORD stream, DMO_MEDIA_TYPE* type) override;
  STDMETHODIMP GetInputSizeInfo(DWORD stream, DWORD* size, DWORD* lookahead, DWORD* alignment) override;
  STDMETHODIMP GetOutputSizeInfo(DWORD stream, DWORD* size, DWORD* alignment) override;
  STDMETHODIMP GetInputMaxLatency(DWORD stream, REFERENCE_TIME* latency) override;
  STDMETHODIMP SetInputMaxLatency(DWORD stream, REFERENCE_TIME latency) override;
  STDMETHODIMP Flush() override;
  STDMETHODIMP Discontinuity(DWORD stream) override;
  STDMETHODIMP AllocateStreamingResources() override;
  STDMETHODIMP FreeStreamingResources() override;
  STDMETHODIMP GetInputStatus(DWORD stream, DWORD* flags) override;
  STDMETHODIMP ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD flags, REFERENCE_TIME time,
                            REFERENCE_TIME length) override;
  STDMETHODIMP ProcessOutput(DWORD flags, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) override;
  STDMETHODIMP Lock(LONG lock) override;

  // IMediaObjectInPlace
  STDMETHODIMP Process(ULONG size, BYTE* data, REFERENCE_TIME start, DWORD flags) override;
  STDMETHODIMP Clone(IMediaObjectInPlace** clone) override;
  STDMETHODIMP GetLatency(REFERENCE_TIME* latency) override;

  // IMediaParams
  STDMETHODIMP GetParam(DWORD index, MP_DATA* value) override;
  STDMETHODIMP SetParam(DWORD index, MP_DATA value) override;
  STDMETHODIMP AddEnvelope(DWORD index, DWORD count, MP_ENVELOPE_SEGMENT* segments) override;
  STDMETHODIMP FlushEnvelope(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) override;
  STDMETHODIMP SetTimeFormat(GUID format, MP_TIMEDATA data) override;

  // IMediaParamInfo
  STDMETHODIMP GetParamCount(DWORD* count) override;
  STDMETHODIMP GetParamInfo(DWORD index, MP_PARAMINFO* info) override;
  STDMETHODIMP GetParamText(DWORD index, WCHAR** text) override;
  STDMETHODIMP GetNumTimeFormats(DWORD* count) override;
  STDMETHODIMP GetSupportedTimeFormat(DWORD index, GUID* format) override;
  STDMETHODIMP GetCurrentTimeFormat(GUID* format, MP_TIMEDATA* data) override;

  // ISpecifyPropertyPages
  STDMETHODIMP GetPages(CAUUID* pages) override;

  // IPersistStream
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL clearDirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;

  // IFxParams
  STDMETHODIMP SetAll(const EffectParamBlock* block) override;
  STDMETHODIMP GetAll(EffectParamBlock* block) override;
  STDMETHODIMP SetOne(LONG index, LONG_PTR value) override;
  STDMETHODIMP Request(DWORD code, DWORD* words) override;

  // ICompressorMeter (answered only by effects whose info asks for it)
  STDMETHODIMP GetCount(int* count) override;
  STDMETHODIMP GetValues(unsigned count, int* values) override;

 protected:
  void* FindInterface(REFIID riid) override;

 private:
  class Params;
  HRESULT TypeCheck(const DMO_MEDIA_TYPE* type, const DMO_MEDIA_TYPE* other) const;
  HRESULT SetType(bool input, DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags);
  HRESULT StreamSetup();
  // The sample format, frame size and rate of a stream from its type.
  void TakeFormat(const DMO_MEDIA_TYPE& type);
  void InitEffect();
  // Pushes the block into the DSP between mute and unmute; keeps the values in force.
  void LoadParameterBlock(const EffectParamBlock& block);
  // Retunes to the stream's rate and reloads the block: delay lines start from silence.
  void ResetDsp();
  void FlushReset();
  void ReleaseHeld();
  HRESULT ProcessFrames(DWORD frames, const BYTE* in, BYTE* out);
  HRESULT SetParamInternal(DWORD index, float value, bool fromEnvelope);
  HRESULT SetParamUpdate(DWORD index, float value);
  HRESULT PushDmoValues();
  void Post(UINT message, WPARAM wParam, LPARAM lParam);
  int TypeWord(int32_t type) const { return (info_.program << 8) | (type & 0xFF); }

  const EffectInfo& info_;
  std::recursive_mutex lock_;   // IMediaObject members
  int hostLocks_ = 0;  // Lock(TRUE) calls not yet undone, by the owner below
  std::atomic<std::thread::id> hostLockOwner_{};
  // The one rule for the parameters: every change of the block, of its DMO values or of the
  // DSP's parameters (page edits, host sets, envelopes, loads, resets), every read of the block
  // (GetAll, Save) and every processing call run under this lock, taken before the parameter
  // manager's own. A change waits at most for the processing call in progress.
  std::recursive_mutex dspLock_;
  std::unique_ptr<EffectDspBlock> dsp_;
  std::unique_ptr<Params> params_;

  DMO_MEDIA_TYPE inType_{}, outType_{};
  bool inSet_ = false, outSet_ = false;
  bool flushed_ = true;
  bool ready_ = false;
  bool allocated_ = false;
  DWORD frameSize_ = 0;
  uint64_t durationNum_ = 10000000, durationDen_ = 44100;
  IMediaBuffer* held_ = nullptr;
  BYTE* heldData_ = nullptr;
  DWORD heldLength_ = 0, consumed_ = 0;
  REFERENCE_TIME inTime_ = 0;
  bool inTimeValid_ = false;
  bool dspStarted_ = false;
  bool inPlaceIdle_ = true;
  bool isFloat_ = false, is8Bit_ = false;
  int channels_ = 2;
  uint32_t rate_ = 44100;
  bool monoAllowed_ = false;

  EffectParamBlock block_{};
  std::atomic<int32_t> dirty_{1};
  std::atomic<intptr_t> page_{0};
  bool initialised_ = false;
  DWORD challenge_ = 0;
  bool handshakeOk_ = false;

  alignas(16) float scratch_[16384];
};

}  // namespace zep::fx
