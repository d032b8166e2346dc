/*
 * Runs one effect's DSP behind the DMO, persistence and parameter interfaces. Audio arrives either
 * through ProcessInput, which holds one buffer that ProcessOutput drains, or through Process,
 * which works in place; both paths end in ProcessFrames. Parameter changes go to dsp_ first, then
 * to block_, the record that is saved, cloned and reloaded, while params_ carries the same values
 * in DMO numbering. lock_ covers media types and the held buffer, dspLock_ the DSP and block_;
 * where one call needs both, lock_ is taken first.
 */
#include "effects/framework/EffectObject.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "effects/core/FpMode.h"
#include "platform/dmo/ParamManager.h"

namespace zep::fx {

namespace {

// Stands in when no window layer is loaded, so Post can call its pointer untested and doesn't
// repeat the symbol search.
BOOL NoPoster(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The window layer's PostMessage when it is loaded in the process; nothing otherwise.
PagePoster FindWindowPoster() {
  // The mangled name encodes the argument types as well, so a PostMessage with another signature
  // isn't found and posting falls back to NoPoster.
  void* sym = dlsym(RTLD_DEFAULT, "_Z11PostMessageP6HWND__jml");
  return sym ? reinterpret_cast<PagePoster>(sym) : &NoPoster;
}

// Shared by the effect objects of this module. Null means not looked up yet: Post fills it on
// first need, and storing null through SetPagePoster makes the next Post search again.
std::atomic<PagePoster> g_poster{nullptr};

// A bare cast: call it after TypeCheck has established that pbFormat holds a whole WAVEFORMATEX.
const WAVEFORMATEX* Wave(const DMO_MEDIA_TYPE& t) { return reinterpret_cast<const WAVEFORMATEX*>(t.pbFormat); }

// Adding 1 before scaling makes the truncation round down on both sides of zero instead of towards
// it. 0.5 gives 49152 - 32768 = 16384; exactly 1.0 passes the first test, gives 65536 and is
// caught at the end as 32767.
inline int16_t ToPcm16(float x) {
  if (x > 1.0f) return 32767;
  if (x < -1.0f) return -32768;
  int c = static_cast<int>((x + 1.0f) * 32768.0f);
  if (c < 0) c = 0;
  return c >= 65536 ? 32767 : static_cast<int16_t>(c - 32768);
}

// 8-bit PCM is unsigned with silence at 128: 0.0 gives 128, 0.5 gives 192, and 1.0 gives 256,
// which is cut to 255.
inline uint8_t ToPcm8(float x) {
  float a = (x + 1.0f) * 128.0f;
  if (a > 255.0f) return 255;
  if (a < 0.0f) return 0;
  return static_cast<uint8_t>(static_cast<int>(a));
}

// Works by shifts, so the saved state is little-endian whatever the host's byte order: 0x11223344
// is written as 44 33 22 11. ReadLe32 is the inverse.
void WriteLe32(BYTE* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(u >> (8 * i));
}
int32_t ReadLe32(const BYTE* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

void SetPagePoster(PagePoster poster) { g_poster.store(poster); }

// The parameter manager of one effect object: envelope values go back to the object.
class EffectObject::Params final : public zep::dmo::ParamManager {
 public:
  explicit Params(EffectObject& owner) : owner_(owner) {}
  // Stores a value without the range check (values the block accepts beyond the DMO range).
  void Store(DWORD index, float value) { ParamManager::SetParam(index, std::clamp(value, Description(index).minValue, Description(index).maxValue)); }

 protected:
  // Goes through SetParamUpdate, so the value reaches the DSP, block_ and the page without being
  // stored in this manager a second time.
  void OnEnvelopeValue(DWORD index, MP_DATA value) override { owner_.SetParamUpdate(index, value); }

 private:
  // Not owned; the owner holds this manager in params_.
  EffectObject& owner_;
};

HRESULT CreateEffectObject(const EffectInfo& info, IUnknown* outer, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* object = new (std::nothrow) EffectObject(info);
  if (!object) return E_OUTOFMEMORY;
  // This reference carries the object through Construct and QueryInterface. The Release below
  // gives it up: on success the caller's reference from the query remains, on failure the object
  // goes away.
  object->AddRef();
  HRESULT hr = object->Construct();
  if (SUCCEEDED(hr)) hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

EffectObject::EffectObject(const EffectInfo& info) : info_(info) {}

// The part of construction that can fail, kept out of the constructor so that it can return an
// HRESULT. Clone and CreateEffectObject must call it before they use the object.
HRESULT EffectObject::Construct() {
  dsp_.reset(info_.createDsp());
  params_ = std::make_unique<Params>(*this);
  if (!dsp_) return E_OUTOFMEMORY;
  InitEffect();
  // InitEffect returns nothing; the flag stays false when the DSP's Reset fails.
  if (!initialised_) return E_OUTOFMEMORY;
  HRESULT hr = AggregateFreeThreadedMarshaler();
  return FAILED(hr) ? hr : S_OK;
}

EffectObject::~EffectObject() {
  ReleaseHeld();
  MoFreeMediaType(&inType_);
  MoFreeMediaType(&outType_);
}

void* EffectObject::FindInterface(REFIID riid) {
  // The effect's own interface ID answers with the plain identity pointer, so querying it tells a
  // caller which effect this is.
  if (riid == info_.ieff) return Identity();
  // Refused before the shared lookup, which doesn't know whether this effect has a meter.
  if (riid == IID_ICompressorMeter && !info_.meter) return nullptr;
  if (riid == IID_IPersist) return static_cast<IPersist*>(static_cast<IPersistStream*>(this));
  return Object::FindInterface(riid);
}

// Called from Construct and again from StreamSetup; the flag turns the later calls into no-ops, so
// a new format doesn't bring back the factory preset.
void EffectObject::InitEffect() {
  if (initialised_) return;
  monoAllowed_ = info_.monoAllowed;
  // A copy, because the table in info_ is const and the neutral values are filled in below.
  std::vector<zep::dmo::ParamDescription> table(info_.params, info_.params + info_.paramCount);
  std::vector<float> neutral(info_.paramCount);
  // The results are placed by dmoIndex, so the map must keep each dmoIndex below paramCount and in
  // step with the order of info_.params.
  BlockToDmoValues(info_, info_.presets[0], neutral.data());
  for (uint32_t i = 0; i < info_.paramCount; ++i) table[i].neutralValue = neutral[i];
  // Must precede PushDmoValues, whose Store reads the ranges from the parameter descriptions.
  params_->Init(table.data(), info_.paramCount, &GUID_TIME_REFERENCE, 1);
  if (dsp_->Reset() != 0) return;
  LoadParameterBlock(info_.presets[0]);
  PushDmoValues();
  dirty_ = 1;
  initialised_ = true;
}

// Sends a whole block to the DSP. values[0] is the type and values[1] to values[16] are DSP
// parameters 0 to 15, so values[3] goes to parameter 2.
void EffectObject::LoadParameterBlock(const EffectParamBlock& block) {
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  const bool typed = dsp_->TakesType();
  // The type goes in before the parameters, because a parameter it refuses falls back to the
  // type's own value. The output is muted meanwhile, so a half-loaded set isn't heard.
  if (typed) {
    dsp_->MuteOutput(true);
    dsp_->SetParam(255, TypeWord(block.values[0]));
  }
  // Collected in a copy, because ResetDsp passes block_ itself as the argument. A refused value is
  // replaced by the DSP's current one if the parameter has a range; without a range the block's
  // number is kept.
  EffectParamBlock inForce = block;
  for (int i = 0; i < 16; ++i) {
    int lo, hi;
    if (dsp_->SetParam(i, block.values[i + 1]) != 0 && dsp_->ParamRange(i, &lo, &hi))
      inForce.values[i + 1] = dsp_->Param(i);  // refused: the type's value stays in force
  }
  if (typed) dsp_->MuteOutput(false);
  block_ = inForce;
}

// The rate goes in first, so the type and parameters that follow are set under the new rate. The
// reload uses block_, so the current settings survive.
void EffectObject::ResetDsp() {
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  dsp_->SetSampleRate(rate_);
  LoadParameterBlock(block_);
}

// Refreshes params_ from block_. Store clamps, so with a DMO range of 0 to 100 a block value of
// 120 reads as 100 here, while the DSP and block_ keep 120.
HRESULT EffectObject::PushDmoValues() {
  std::vector<float> values(info_.paramCount);
  BlockToDmoValues(info_, block_, values.data());
  for (uint32_t i = 0; i < info_.paramCount; ++i) params_->Store(i, values[i]);
  return S_OK;
}

void EffectObject::Post(UINT message, WPARAM wParam, LPARAM lParam) {
  // Read once, so a page that is withdrawn by another thread meanwhile can't turn the handle null
  // between the test and the call.
  intptr_t page = page_.load();
  if (!page) return;
  PagePoster poster = g_poster.load();
  if (!poster) {
    poster = FindWindowPoster();
    g_poster.store(poster);
  }
  poster(reinterpret_cast<HWND>(page), message, wParam, lParam);
}

// ---- IFxParams ----

STDMETHODIMP EffectObject::SetAll(const EffectParamBlock* block) {
  if (!block) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  bool known = false;
  // Scanned here because PresetIndexOf returns 0 both for the first preset and for an unknown
  // type.
  for (uint32_t i = 0; i < info_.presetCount; ++i) known = known || info_.presets[i].values[0] == block->values[0];
  if (!known) return E_INVALIDARG;  // a type this effect does not run
  // Read before LoadParameterBlock overwrites block_.
  const int32_t before = block_.values[0];
  LoadParameterBlock(*block);
  HRESULT hr = PushDmoValues();
  dirty_ = 1;
  // A changed type is followed by the sample rate and a second load, this time from block_, which
  // now holds the values in force.
  if (block->values[0] != before) ResetDsp();
  return hr;
}

STDMETHODIMP EffectObject::GetAll(EffectParamBlock* block) {
  if (!block) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  *block = block_;
  return S_OK;
}

STDMETHODIMP EffectObject::SetOne(LONG index, LONG_PTR value) {
  // Index -1 is no parameter: it registers the page's window handle for Post, and a value of 0
  // ends the messages.
  if (index == -1) {
    page_.store(static_cast<intptr_t>(value));
    return S_OK;
  }
  // These are DSP numbers, one below their place in the block, so the type in values[0] can't be
  // changed from here.
  if (index < 0 || index > 15) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  // The DSP decides first; a refused value leaves block_, params_ and the dirty flag as they were.
  if (dsp_->SetParam(index, static_cast<int>(value)) != 0) return E_INVALIDARG;
  block_.values[index + 1] = static_cast<int32_t>(value);
  HRESULT hr = PushDmoValues();
  dirty_ = 1;
  return hr;
}

STDMETHODIMP EffectObject::Request(DWORD code, DWORD* words) {
  if (!words) return E_POINTER;
  if (code == kFxRequestChallenge) {
    // The counter moves on with each request and the object's address is mixed in, so the
    // generator's seed varies between requests and objects.
    static std::atomic<uint32_t> seed{0x1234567u};
    std::minstd_rand gen(seed.fetch_add(0x9E3779B9u) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)));
    challenge_ = static_cast<DWORD>(gen());
    // The caller must provide room for two words here; the answer below reads just the first.
    words[0] = challenge_;
    words[1] = 0;
    // A new challenge cancels an earlier success until it is answered too.
    handshakeOk_ = false;
    return S_OK;
  }
  if (code == kFxRequestAnswer) {
    // Compared with the latest challenge. A wrong answer also clears a success reached before.
    handshakeOk_ = words[0] == FxHandshakeAnswer(challenge_);
    return handshakeOk_ ? S_OK : E_ACCESSDENIED;
  }
  return E_INVALIDARG;
}

STDMETHODIMP EffectObject::GetCount(int* count) {
  if (!count) return E_POINTER;
  *count = 5;
  return S_OK;
}

// The ints carry the raw bits of floats, not rounded numbers: a meter at 1.0 arrives as
// 0x3F800000. Entries past the fifth are left untouched, and a null array is accepted when count
// is 0.
STDMETHODIMP EffectObject::GetValues(unsigned count, int* values) {
  if (!values && count) return E_POINTER;
  float meters[5] = {};
  {
    std::lock_guard<std::recursive_mutex> g(dspLock_);
    dsp_->Meters(meters, 5);
  }
  for (unsigned i = 0; i < count && i < 5; ++i) std::memcpy(&values[i], &meters[i], 4);
  return S_OK;
}

// ---- DMO parameters ----

HRESULT EffectObject::SetParamInternal(DWORD index, float value, bool fromEnvelope) {
  // The DMO index is looked up in the map rather than used as a block index, since the two
  // numberings are independent.
  const DmoParamMap* m = nullptr;
  for (uint32_t k = 0; k < info_.paramCount; ++k)
    if (info_.map[k].dmoIndex == index) m = &info_.map[k];
  if (!m) return -1;
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  const auto& d = params_->Description(index);
  // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused as
  // well.
  if (!(value >= d.minValue && value <= d.maxValue)) return E_INVALIDARG;
  // Fractions are cut off, not rounded: 3.9 becomes 3.
  const int truncated = static_cast<int>(value);
  int32_t v;
  // The DMO value of the type selector is a preset position, not a type code. Choosing one loads
  // that whole preset, so the other parameters change with it, and SetAll refreshes params_ for
  // them.
  if (m->blockIndex == 0) {
    if (truncated < 0 || static_cast<uint32_t>(truncated) >= info_.presetCount) return E_INVALIDARG;
    v = TypeCodeOf(info_, static_cast<uint32_t>(truncated));
    if (v == block_.values[0]) return S_OK;  // the type in force: nothing loads, nothing posts
    HRESULT hr = SetAll(&info_.presets[truncated]);
    if (FAILED(hr)) return hr;
  } else {
    // The offset turns the DMO value into the block value: with an offset of 1, a DMO value of 3
    // is stored as 4. The DSP parameter is one below the block index because element 0 is the
    // type.
    v = m->offset + truncated;
    if (dsp_->SetParam(m->blockIndex - 1, v) != 0) return E_INVALIDARG;
    block_.values[m->blockIndex] = v;
    dirty_ = 1;
  }
  // An envelope value came from the manager, so it isn't written back; the page is told instead. A
  // direct call does the reverse and stores the value without a post.
  if (fromEnvelope) {
    Post(WM_FX_BLOCK_VALUE, m->blockIndex, v);
    return S_OK;
  }
  return params_->SetParam(index, value);
}

// The envelope route. An applied change reaches the page in both numberings: as a block element
// from SetParamInternal and as a DMO index from here, with the fraction cut off.
HRESULT EffectObject::SetParamUpdate(DWORD index, float value) {
  HRESULT hr = SetParamInternal(index, value, true);
  Post(WM_FX_DMO_PARAM, index, static_cast<LPARAM>(static_cast<int>(value)));
  return hr;
}

STDMETHODIMP EffectObject::GetParam(DWORD index, MP_DATA* value) { return params_->GetParam(index, value); }
STDMETHODIMP EffectObject::SetParam(DWORD index, MP_DATA value) {
  if (index >= info_.paramCount) return E_INVALIDARG;
  return SetParamInternal(index, value, false);
}
// Hands the segments to the manager. They act on the sound through Process, which calls Update
// with the start time of its buffer.
STDMETHODIMP EffectObject::AddEnvelope(DWORD index, DWORD count, MP_ENVELOPE_SEGMENT* segments) {
  return params_->AddEnvelope(index, count, segments);
}
STDMETHODIMP EffectObject::FlushEnvelope(DWORD index, REFERENCE_TIME start, REFERENCE_TIME end) {
  return params_->FlushEnvelope(index, start, end);
}
STDMETHODIMP EffectObject::SetTimeFormat(GUID format, MP_TIMEDATA data) { return params_->SetTimeFormat(format, data); }
STDMETHODIMP EffectObject::GetParamCount(DWORD* count) { return params_->GetParamCount(count); }
STDMETHODIMP EffectObject::GetParamInfo(DWORD index, MP_PARAMINFO* info) { return params_->GetParamInfo(index, info); }
STDMETHODIMP EffectObject::GetParamText(DWORD index, WCHAR** text) { return params_->GetParamText(index, text); }
STDMETHODIMP EffectObject::GetNumTimeFormats(DWORD* count) { return params_->GetNumTimeFormats(count); }
STDMETHODIMP EffectObject::GetSupportedTimeFormat(DWORD index, GUID* format) {
  return params_->GetSupportedTimeFormat(index, format);
}
STDMETHODIMP EffectObject::GetCurrentTimeFormat(GUID* format, MP_TIMEDATA* data) {
  return params_->GetCurrentTimeFormat(format, data);
}

// ---- Pages and persistence ----

STDMETHODIMP EffectObject::GetPages(CAUUID* pages) {
  if (!pages) return E_POINTER;
  // Allocated with the COM task allocator because the caller frees the array.
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
  if (!pages->pElems) {
    pages->cElems = 0;
    return E_OUTOFMEMORY;
  }
  pages->cElems = 1;
  pages->pElems[0] = info_.pageClsid;
  return S_OK;
}

STDMETHODIMP EffectObject::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = info_.clsid;
  return S_OK;
}

STDMETHODIMP EffectObject::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

// Reads the complete state into a local buffer before touching the effect, so a failed or short
// read leaves the current settings in force. The state is 17 little-endian 32-bit values, 68
// bytes, in block order.
STDMETHODIMP EffectObject::Load(IStream* stream) {
  if (!stream) return E_POINTER;
  BYTE bytes[kEffectStateBytes];
  ULONG read = 0;
  HRESULT hr = stream->Read(bytes, kEffectStateBytes, &read);
  if (FAILED(hr) || read < kEffectStateBytes) return E_FAIL;
  EffectParamBlock block;
  for (int i = 0; i < 17; ++i) block.values[i] = ReadLe32(bytes + 4 * i);
  // A type this effect does not know means a corrupt block: the factory preset loads.
  bool known = false;
  for (uint32_t i = 0; i < info_.presetCount; ++i) known = known || info_.presets[i].values[0] == block.values[0];
  if (!known) block = info_.presets[0];
  {
    std::lock_guard<std::recursive_mutex> g(dspLock_);  // no change slips between the load and its clean state
    hr = SetAll(&block);
    // After SetAll, which marks the object dirty; the settings now come from the stream.
    dirty_ = 0;
  }
  // The whole block changed, so both messages carry -1 in place of an index. They go out after
  // dspLock_ is released.
  Post(WM_FX_DMO_PARAM, static_cast<WPARAM>(-1), 0);
  Post(WM_FX_BLOCK_VALUE, static_cast<WPARAM>(-1), 0);
  return hr;
}

// GetAll copies the block under dspLock_, so the stream write, which may be slow, doesn't hold up
// the audio. The dirty flag is cleared after a complete write.
STDMETHODIMP EffectObject::Save(IStream* stream, BOOL clearDirty) {
  if (!stream) return E_POINTER;
  EffectParamBlock block;
  GetAll(&block);
  BYTE bytes[kEffectStateBytes];
  for (int i = 0; i < 17; ++i) WriteLe32(bytes + 4 * i, block.values[i]);
  ULONG written = 0;
  HRESULT hr = stream->Write(bytes, kEffectStateBytes, &written);
  if (FAILED(hr) || written < kEffectStateBytes) return E_FAIL;
  if (clearDirty) dirty_ = 0;
  return S_OK;
}

STDMETHODIMP EffectObject::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = kEffectStateBytes;
  return S_OK;
}

// ---- Media types ----

HRESULT EffectObject::TypeCheck(const DMO_MEDIA_TYPE* type, const DMO_MEDIA_TYPE* other) const {
  if (type->majortype != MEDIATYPE_Audio || type->subtype != MEDIASUBTYPE_PCM) return DMO_E_TYPE_NOT_ACCEPTED;
  // The size test comes before Wave is used, because the code below reads every field of the
  // structure.
  if (type->formattype != FORMAT_WaveFormatEx || !type->pbFormat || type->cbFormat < sizeof(WAVEFORMATEX))
    return DMO_E_TYPE_NOT_ACCEPTED;
  const WAVEFORMATEX* wf = Wave(*type);
  // With the other side already set, its accepted format is the reference: the first WAVEFORMATEX
  // bytes must match exactly, as the effect doesn't convert between formats.
  if (other) return std::memcmp(type->pbFormat, other->pbFormat, sizeof(WAVEFORMATEX)) == 0 ? S_OK : DMO_E_TYPE_NOT_ACCEPTED;
  // The derived fields must agree with the basic ones. Stereo 16-bit at 44100 Hz needs a block
  // align of 4 and 176400 bytes per second.
  const DWORD align = wf->nBlockAlign;
  bool ok = false;
  if (wf->wFormatTag == WAVE_FORMAT_PCM && (wf->wBitsPerSample == 8 || wf->wBitsPerSample == 16))
    ok = align == static_cast<DWORD>(wf->nChannels * wf->wBitsPerSample / 8);
  else if (wf->wFormatTag == WAVE_FORMAT_IEEE_FLOAT && wf->wBitsPerSample == 32)
    ok = align == static_cast<DWORD>(wf->nChannels * 4);
  ok = ok && wf->nAvgBytesPerSec == align * wf->nSamplesPerSec;
  ok = ok && (wf->nChannels == 2 || (wf->nChannels == 1 && monoAllowed_));
  // The rate is checked without touching the running DSP.
  ok = ok && EffectDspBlock::SupportedRate(wf->nSamplesPerSec);
  return ok ? S_OK : DMO_E_TYPE_NOT_ACCEPTED;
}

HRESULT EffectObject::SetType(bool input, DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  std::lock_guard<std::recursive_mutex> g(lock_);
  DMO_MEDIA_TYPE& mine = input ? inType_ : outType_;
  bool& mineSet = input ? inSet_ : outSet_;
  // Clearing one side also clears ready_, so ProcessInput and ProcessOutput refuse to work until
  // both types are set again.
  if (flags & DMO_SET_TYPEF_CLEAR) {
    MoFreeMediaType(&mine);
    mineSet = false;
    ready_ = false;
    return S_OK;
  }
  if (!type) return E_POINTER;
  const bool otherSet = input ? outSet_ : inSet_;
  const DMO_MEDIA_TYPE& other = input ? outType_ : inType_;
  HRESULT hr = TypeCheck(type, otherSet ? &other : nullptr);
  // A test-only call ends here, before anything has changed.
  if (FAILED(hr) || (flags & DMO_SET_TYPEF_TEST_ONLY)) return hr;
  // Copied into a local first, so that a failed copy leaves the previous type in place.
  DMO_MEDIA_TYPE copy;
  hr = MoCopyMediaType(&copy, type);
  if (FAILED(hr)) return hr;
  MoFreeMediaType(&mine);
  mine = copy;
  mineSet = true;
  if (inSet_ && outSet_) {
    hr = StreamSetup();
    // A setup failure withdraws the type just stored, so this side counts as unset afterwards.
    if (FAILED(hr)) {
      MoFreeMediaType(&mine);
      mineSet = false;
      return hr;
    }
  } else if (input) {
    // In-place processing needs only the input type: its format and rate apply at once.
    TakeFormat(inType_);
    ResetDsp();
  }
  return S_OK;
}

void EffectObject::TakeFormat(const DMO_MEDIA_TYPE& type) {
  const WAVEFORMATEX* wf = Wave(type);
  isFloat_ = wf->wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
  is8Bit_ = wf->wBitsPerSample == 8;
  channels_ = wf->nChannels;
  rate_ = wf->nSamplesPerSec;
  frameSize_ = wf->nBlockAlign;
  // Timestamps are in units of 100 ns, 10000000 to the second, so frames * durationNum_ /
  // durationDen_ is a duration: 48 frames at 48000 Hz are 10000 units.
  durationNum_ = 10000000;
  durationDen_ = rate_;
}

// Runs once both types are set. TakeFormat must come before ResetDsp, which hands rate_ to the
// DSP.
HRESULT EffectObject::StreamSetup() {
  HRESULT hr = TypeCheck(&inType_, nullptr);
  if (SUCCEEDED(hr)) hr = TypeCheck(&outType_, &inType_);
  if (FAILED(hr)) return hr;
  TakeFormat(inType_);
  ready_ = true;
  // Makes the first ProcessOutput of the new stream reset the DSP again.
  dspStarted_ = false;
  inTimeValid_ = false;
  InitEffect();
  ResetDsp();  // the accepted, applied type retunes the DSP
  return S_OK;
}

STDMETHODIMP EffectObject::GetStreamCount(DWORD* inputs, DWORD* outputs) {
  if (!inputs || !outputs) return E_POINTER;
  *inputs = *outputs = 1;
  return S_OK;
}

STDMETHODIMP EffectObject::GetInputStreamInfo(DWORD stream, DWORD* flags) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!flags) return E_POINTER;
  *flags = 0;
  return S_OK;
}
STDMETHODIMP EffectObject::GetOutputStreamInfo(DWORD stream, DWORD* flags) { return GetInputStreamInfo(stream, flags); }

STDMETHODIMP EffectObject::GetInputType(DWORD stream, DWORD index, DMO_MEDIA_TYPE* type) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (index > 0) return DMO_E_NO_MORE_ITEMS;
  // A null type just asks whether the index exists.
  if (!type) return S_OK;
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Offers the type already set on the other side, since TypeCheck would refuse a different one.
  // With neither side set, 16-bit stereo at 44100 Hz is the suggestion; GetOutputType mirrors
  // this.
  if (outSet_) return MoCopyMediaType(type, &outType_);
  return zep::dmo::InitWaveType(type, WAVE_FORMAT_PCM, 2, 44100, 16);
}

STDMETHODIMP EffectObject::GetOutputType(DWORD stream, DWORD index, DMO_MEDIA_TYPE* type) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (index > 0) return DMO_E_NO_MORE_ITEMS;
  if (!type) return S_OK;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (inSet_) return MoCopyMediaType(type, &inType_);
  return zep::dmo::InitWaveType(type, WAVE_FORMAT_PCM, 2, 44100, 16);
}

STDMETHODIMP EffectObject::SetInputType(DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags) {
  return SetType(true, stream, type, flags);
}
STDMETHODIMP EffectObject::SetOutputType(DWORD stream, const DMO_MEDIA_TYPE* type, DWORD flags) {
  return SetType(false, stream, type, flags);
}

STDMETHODIMP EffectObject::GetInputCurrentType(DWORD stream, DMO_MEDIA_TYPE* type) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!type) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!inSet_) return DMO_E_TYPE_NOT_SET;
  return MoCopyMediaType(type, &inType_);
}
STDMETHODIMP EffectObject::GetOutputCurrentType(DWORD stream, DMO_MEDIA_TYPE* type) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!type) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!outSet_) return DMO_E_TYPE_NOT_SET;
  return MoCopyMediaType(type, &outType_);
}

STDMETHODIMP EffectObject::GetInputSizeInfo(DWORD stream, DWORD* size, DWORD* lookahead, DWORD* alignment) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!size || !lookahead || !alignment) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(lock_);
  // The sizes below are one frame, such as 4 bytes for 16-bit stereo, so they need a settled
  // format.
  if (!inSet_ || !outSet_) return DMO_E_TYPE_NOT_SET;
  *size = frameSize_;
  *lookahead = 0;
  *alignment = 1;
  return S_OK;
}
STDMETHODIMP EffectObject::GetOutputSizeInfo(DWORD stream, DWORD* size, DWORD* alignment) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!size || !alignment) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!inSet_ || !outSet_) return DMO_E_TYPE_NOT_SET;
  *size = frameSize_;
  *alignment = 1;
  return S_OK;
}

STDMETHODIMP EffectObject::GetInputMaxLatency(DWORD, REFERENCE_TIME*) { return E_NOTIMPL; }
STDMETHODIMP EffectObject::SetInputMaxLatency(DWORD, REFERENCE_TIME) { return E_NOTIMPL; }

// ---- Streaming ----

void EffectObject::ReleaseHeld() {
  if (held_) held_->Release();
  held_ = nullptr;
  heldData_ = nullptr;
  heldLength_ = consumed_ = 0;
}

void EffectObject::FlushReset() {
  ResetDsp();
  inTimeValid_ = false;
  ReleaseHeld();
}

STDMETHODIMP EffectObject::Flush() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Process has run since the last flush, so a reset is due even if the output type was not set,
  // as in-place work needs just the input type.
  if (!inPlaceIdle_) {
    FlushReset();
    inPlaceIdle_ = true;
  } else if (inSet_ && outSet_ && !flushed_) {
    FlushReset();
    flushed_ = true;
  }
  return S_OK;
}

STDMETHODIMP EffectObject::Discontinuity(DWORD stream) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!inSet_ || !outSet_) return DMO_E_TYPE_NOT_SET;
  // Input from before the break must be drained first, otherwise the reset would fall in the
  // middle of it.
  if (held_) return DMO_E_NOTACCEPTING;
  ResetDsp();
  return S_OK;
}

STDMETHODIMP EffectObject::AllocateStreamingResources() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  allocated_ = true;
  return S_OK;
}

STDMETHODIMP EffectObject::FreeStreamingResources() {
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Without a matching allocate this does nothing, so a repeated free doesn't reset the DSP again.
  if (allocated_) {
    FlushReset();
    allocated_ = false;
  }
  return S_OK;
}

STDMETHODIMP EffectObject::GetInputStatus(DWORD stream, DWORD* flags) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!flags) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(lock_);
  *flags = held_ ? 0 : DMO_INPUT_STATUSF_ACCEPT_DATA;
  return S_OK;
}

STDMETHODIMP EffectObject::ProcessInput(DWORD stream, IMediaBuffer* buffer, DWORD flags, REFERENCE_TIME time,
                                        REFERENCE_TIME) {
  if (stream != 0) return DMO_E_INVALIDSTREAMINDEX;
  if (!buffer) return E_POINTER;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (!ready_) return DMO_E_TYPE_NOT_SET;
  // One buffer is held at a time; ProcessOutput must use it up, or a flush drop it, before the
  // next is accepted.
  if (held_) return DMO_E_NOTACCEPTING;
  flushed_ = false;
  BYTE* data = nullptr;
  DWORD length = 0;
  HRESULT hr = buffer->GetBufferAndLength(&data, &length);
  if (FAILED(hr)) return hr;
  inTimeValid_ = (flags & DMO_INPUT_DATA_BUFFERF_TIME) != 0;
  if (inTimeValid_) inTime_ = time;
  consumed_ = 0;
  // Less than one frame yields no output, so the buffer isn't kept and no reference is taken.
  if (!data || length < frameSize_) return S_FALSE;
  // The buffer and its data pointer are used after this call returns; ReleaseHeld gives the
  // reference back.
  buffer->AddRef();
  held_ = buffer;
  heldData_ = data;
  heldLength_ = length;
  return S_OK;
}

STDMETHODIMP EffectObject::ProcessOutput(DWORD, DWORD count, DMO_OUTPUT_DATA_BUFFER* buffers, DWORD* status) {
  if (!buffers) return E_POINTER;
  if (count != 1) return E_INVALIDARG;
  std::lock_guard<std::recursive_mutex> g(lock_);
  if (status) *status = 0;
  buffers[0].dwStatus = 0;
  if (!ready_) return DMO_E_TYPE_NOT_SET;
  if (!dspStarted_) {
    ResetDsp();
    dspStarted_ = true;
  }
  if (!held_ || heldLength_ - consumed_ < frameSize_) return S_FALSE;
  IMediaBuffer* out = buffers[0].pBuffer;
  if (!out) return E_POINTER;
  BYTE* outData = nullptr;
  DWORD outLength = 0, outMax = 0;
  HRESULT hr = out->GetBufferAndLength(&outData, &outLength);
  if (FAILED(hr)) return hr;
  hr = out->GetMaxLength(&outMax);
  if (FAILED(hr)) return hr;
  // Output is appended after what the buffer already contains. The comparison keeps the unsigned
  // subtraction from wrapping when there is no room.
  DWORD frames = outMax > outLength ? (outMax - outLength) / frameSize_ : 0;
  if (frames == 0) return E_INVALIDARG;
  // Taken before consumed_ advances, because the timestamp belongs to the first frame of this
  // output.
  const DWORD doneFrames = consumed_ / frameSize_;
  // Limited by both buffers. With 1000 frames of 4 bytes held and room for 2400 bytes, this call
  // yields 600 frames and reports INCOMPLETE; the next yields 400, stamped 600 frames after
  // inTime_.
  frames = std::min(frames, (heldLength_ - consumed_) / frameSize_);
  hr = ProcessFrames(frames, heldData_ + consumed_, outData + outLength);
  if (FAILED(hr)) return hr;
  hr = out->SetLength(outLength + frames * frameSize_);
  if (FAILED(hr)) return hr;
  consumed_ += frames * frameSize_;
  DWORD flags = DMO_OUTPUT_DATA_BUFFERF_SYNCPOINT;
  if (inTimeValid_) {
    flags |= DMO_OUTPUT_DATA_BUFFERF_TIME;
    buffers[0].rtTimestamp =
        inTime_ + static_cast<REFERENCE_TIME>(doneFrames * durationNum_ / durationDen_);
  }
  // A remainder shorter than a frame is discarded with the buffer: of 4002 bytes at 4 per frame,
  // the last 2 are not processed.
  if (heldLength_ - consumed_ < frameSize_) ReleaseHeld();
  else flags |= DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE;
  buffers[0].dwStatus = flags;
  return S_OK;
}

// Lets a host hold lock_ across several calls. The mutex is recursive, so the owning thread can
// still call the other methods, and hostLocks_ counts how many unlocks it owes.
STDMETHODIMP EffectObject::Lock(LONG lock) {
  const std::thread::id self = std::this_thread::get_id();
  if (lock) {
    lock_.lock();
    hostLockOwner_ = self;  // only the thread holding lock_ gets here
    ++hostLocks_;
    return S_OK;
  }
  // The object's lock belongs to the thread that took it: an unlock from any other thread, or
  // one without a lock, is refused and the owner keeps its lock.
  if (hostLockOwner_.load() != self || hostLocks_ == 0) return E_UNEXPECTED;
  // The owner is cleared while the mutex is still held; after the unlock another thread may
  // already have entered its own ID.
  if (--hostLocks_ == 0) hostLockOwner_ = std::thread::id();
  lock_.unlock();
  return S_OK;
}

// Converts to float, runs the DSP and converts back. Run is given ch input channels but its output
// is read as interleaved stereo, so mono keeps the left sample of each pair.
HRESULT EffectObject::ProcessFrames(DWORD frames, const BYTE* in, BYTE* out) {
  if (!initialised_) return DMO_E_TYPE_NOT_SET;
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  FpModeScope mode;
  // scratch_ serves as two halves of 8192 floats, input and output, which is why the integer loop
  // takes at most 4096 stereo frames at a time.
  float* first = scratch_;
  float* second = scratch_ + 8192;
  const int ch = channels_;
  if (!isFloat_) {
    while (frames) {
      const int n = static_cast<int>(std::min<DWORD>(frames, 4096));
      const int samples = n * ch;
      // Unsigned bytes are centred on 128: 0 becomes -1.0, 128 becomes 0.0 and 255 about 0.992.
      if (is8Bit_) {
        for (int i = 0; i < samples; ++i) first[i] = static_cast<float>(in[i] - 128) * (1.0f / 128.0f);
      } else {
        const auto* s = reinterpret_cast<const int16_t*>(in);
        for (int i = 0; i < samples; ++i) {
          int16_t v;
          // Copied bytewise because the caller's buffer need not be aligned for 16-bit access.
          std::memcpy(&v, s + i, 2);
          first[i] = static_cast<float>(v) * (1.0f / 32768.0f);
        }
      }
      // The input piece is already in scratch_, so writing the results over it is harmless when in
      // and out are the same memory.
      dsp_->Run(first, second, n, ch);
      if (is8Bit_) {
        for (int i = 0; i < n; ++i) {
          out[i * ch] = ToPcm8(second[2 * i]);
          if (ch == 2) out[i * 2 + 1] = ToPcm8(second[2 * i + 1]);
        }
      } else {
        for (int i = 0; i < n; ++i) {
          int16_t l = ToPcm16(second[2 * i]);
          std::memcpy(out + 2 * i * ch, &l, 2);
          if (ch == 2) {
            int16_t r = ToPcm16(second[2 * i + 1]);
            std::memcpy(out + 4 * i + 2, &r, 2);
          }
        }
      }
      const int bytes = samples * (is8Bit_ ? 1 : 2);
      in += bytes;
      out += bytes;
      frames -= static_cast<DWORD>(n);
    }
    return S_OK;
  }
  const auto* fin = reinterpret_cast<const float*>(in);
  auto* fout = reinterpret_cast<float*>(out);
  // Stereo float with a separate output already has the layout Run produces, so it needs neither
  // scratch_ nor splitting.
  if (ch == 2 && in != out) {
    dsp_->Run(fin, fout, static_cast<int>(frames), 2);
    return S_OK;
  }
  // In-place or mono float goes through scratch_: mono because Run writes two samples per frame,
  // in-place so that Run doesn't overwrite its own input. Up to 8192 frames fill 16384 floats,
  // both halves together.
  while (frames) {
    const int n = static_cast<int>(std::min<DWORD>(frames, 8192));
    dsp_->Run(fin, scratch_, n, ch);
    if (ch == 2) {
      std::memcpy(fout, scratch_, sizeof(float) * 2 * n);
    } else {
      for (int i = 0; i < n; ++i) fout[i] = scratch_[2 * i];
    }
    fin += n * ch;
    fout += n * ch;
    frames -= static_cast<DWORD>(n);
  }
  return S_OK;
}

// ---- In place ----

STDMETHODIMP EffectObject::Process(ULONG size, BYTE* data, REFERENCE_TIME start, DWORD) {
  if (!inSet_ || !frameSize_) return DMO_E_TYPE_NOT_SET;  // no input type: no block alignment to divide by
  if (!data && size) return E_POINTER;
  // Envelope values and the audio they shape run under the DSP lock like every other change;
  // it is taken before the parameter manager's, in that order everywhere.
  std::lock_guard<std::recursive_mutex> g(dspLock_);
  // Before the audio, so that the values due at start apply to this buffer. It runs once per call,
  // so the buffer size sets how finely an envelope is followed.
  params_->Update(start);
  // Bytes beyond the last whole frame stay as they are.
  HRESULT hr = ProcessFrames(size / frameSize_, data, data);
  // Tells Flush that there is in-place work to reset.
  inPlaceIdle_ = false;
  return hr;
}

STDMETHODIMP EffectObject::Clone(IMediaObjectInPlace** clone) {
  if (!clone) return E_POINTER;
  *clone = nullptr;
  auto* copy = new (std::nothrow) EffectObject(info_);
  if (!copy) return E_OUTOFMEMORY;
  copy->AddRef();
  HRESULT hr = copy->Construct();
  if (SUCCEEDED(hr)) {
    // Copied before SetAll, which then sets the current values from the block; the block can hold
    // values beyond the DMO range that params_ has clamped.
    copy->params_->CopyStateFrom(*params_);
    EffectParamBlock block;
    GetAll(&block);
    hr = copy->SetAll(&block);
  }
  std::lock_guard<std::recursive_mutex> g(lock_);
  // Types come last: by then the copy has its settings, and the second type set triggers its
  // StreamSetup, which reloads them at the right rate.
  if (SUCCEEDED(hr) && inSet_) hr = copy->SetInputType(0, &inType_, 0);
  if (SUCCEEDED(hr) && outSet_) hr = copy->SetOutputType(0, &outType_, 0);
  if (SUCCEEDED(hr)) hr = copy->QueryInterface(IID_IMediaObjectInPlace, reinterpret_cast<void**>(clone));
  copy->Release();
  return hr;
}

STDMETHODIMP EffectObject::GetLatency(REFERENCE_TIME* latency) {
  if (!latency) return E_POINTER;
  *latency = 0;
  return S_OK;
}

}  // namespace zep::fx
