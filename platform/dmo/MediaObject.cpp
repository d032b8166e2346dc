/*
 * Manages the memory of media types and supplies a plain heap-backed media buffer. A media type
 * owns its format block, taken from the C heap, and one reference on pUnk; the copy and free
 * functions keep both in balance. Create and Duplicate also allocate the structure itself, so
 * their results go to MoDeleteMediaType, while a structure the caller owns goes to
 * MoFreeMediaType.
 */
#include "platform/dmo/MediaObject.h"

#include <cstdlib>
#include <new>

#include "platform/com/Module.h"

HRESULT MoInitMediaType(DMO_MEDIA_TYPE* type, DWORD formatBytes) {
  if (!type) return E_POINTER;
  // Overwrites the pointers without releasing them, so a type that already owns a format block
  // must be freed first.
  std::memset(type, 0, sizeof(*type));
  if (formatBytes) {
    type->pbFormat = static_cast<BYTE*>(std::calloc(1, formatBytes));
    if (!type->pbFormat) return E_OUTOFMEMORY;
    // Set only once the block exists, so a failed call leaves an empty type that can still be
    // passed to MoFreeMediaType.
    type->cbFormat = formatBytes;
  }
  return S_OK;
}

HRESULT MoFreeMediaType(DMO_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  std::free(type->pbFormat);
  // Clearing the pointers makes a second call on the same type harmless.
  type->pbFormat = nullptr;
  type->cbFormat = 0;
  if (type->pUnk) {
    type->pUnk->Release();
    type->pUnk = nullptr;
  }
  return S_OK;
}

HRESULT MoCopyMediaType(DMO_MEDIA_TYPE* dest, const DMO_MEDIA_TYPE* src) {
  if (!dest || !src) return E_POINTER;
  // Built in a local, so dest stays untouched on failure. On success its old contents are
  // overwritten, not freed.
  DMO_MEDIA_TYPE copy = *src;
  // Without this, a source with a pointer but a zero size would leave both types owning the same
  // block.
  copy.pbFormat = nullptr;
  copy.cbFormat = 0;
  if (src->cbFormat) {
    if (!src->pbFormat) return E_POINTER;
    copy.pbFormat = static_cast<BYTE*>(std::malloc(src->cbFormat));
    if (!copy.pbFormat) return E_OUTOFMEMORY;
    std::memcpy(copy.pbFormat, src->pbFormat, src->cbFormat);
    copy.cbFormat = src->cbFormat;
  }
  // Comes after the last failure exit, so a failed copy leaves no extra reference behind.
  if (copy.pUnk) copy.pUnk->AddRef();
  *dest = copy;
  return S_OK;
}

HRESULT MoCreateMediaType(DMO_MEDIA_TYPE** type, DWORD formatBytes) {
  if (!type) return E_POINTER;
  *type = static_cast<DMO_MEDIA_TYPE*>(std::malloc(sizeof(DMO_MEDIA_TYPE)));
  if (!*type) return E_OUTOFMEMORY;
  HRESULT hr = MoInitMediaType(*type, formatBytes);
  if (FAILED(hr)) {
    std::free(*type);
    *type = nullptr;
  }
  return hr;
}

HRESULT MoDeleteMediaType(DMO_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  MoFreeMediaType(type);
  std::free(type);
  return S_OK;
}

HRESULT MoDuplicateMediaType(DMO_MEDIA_TYPE** dest, const DMO_MEDIA_TYPE* src) {
  if (!dest || !src) return E_POINTER;
  *dest = static_cast<DMO_MEDIA_TYPE*>(std::malloc(sizeof(DMO_MEDIA_TYPE)));
  if (!*dest) return E_OUTOFMEMORY;
  // The copy never reads its destination, so the uninitialised memory is fine here; on failure
  // only the structure needs freeing.
  HRESULT hr = MoCopyMediaType(*dest, src);
  if (FAILED(hr)) {
    std::free(*dest);
    *dest = nullptr;
  }
  return hr;
}

namespace zep::dmo {

namespace {
class HeapMediaBuffer final : public zep::com::Object<IMediaBuffer> {
 public:
  // The contents start zeroed. A maximum of zero still allocates one byte, but max_ stays zero and
  // SetLength then accepts only zero.
  explicit HeapMediaBuffer(DWORD max) : data_(new BYTE[max ? max : 1]()), max_(max) {}
  ~HeapMediaBuffer() override { delete[] data_; }
  STDMETHODIMP SetLength(DWORD length) override {
    if (length > max_) return E_INVALIDARG;
    length_ = length;
    return S_OK;
  }
  STDMETHODIMP GetMaxLength(DWORD* maxLength) override {
    if (!maxLength) return E_POINTER;
    *maxLength = max_;
    return S_OK;
  }
  STDMETHODIMP GetBufferAndLength(BYTE** buffer, DWORD* length) override {
    if (!buffer && !length) return E_POINTER;
    // Lends the pointer without a copy; it is valid only while the buffer object lives.
    if (buffer) *buffer = data_;
    if (length) *length = length_;
    return S_OK;
  }

 private:
  BYTE* data_;
  DWORD max_;
  DWORD length_ = 0;
};
}  // namespace

HRESULT CreateMediaBuffer(DWORD maxLength, IMediaBuffer** out) {
  if (!out) return E_POINTER;
  auto* buffer = new (std::nothrow) HeapMediaBuffer(maxLength);
  *out = buffer;
  if (!buffer) return E_OUTOFMEMORY;
  buffer->AddRef();
  return S_OK;
}

HRESULT InitWaveType(DMO_MEDIA_TYPE* type, WORD formatTag, WORD channels, DWORD rate, WORD bits) {
  HRESULT hr = MoInitMediaType(type, sizeof(WAVEFORMATEX));
  if (FAILED(hr)) return hr;
  type->majortype = MEDIATYPE_Audio;
  type->subtype = MEDIASUBTYPE_PCM;
  type->formattype = FORMAT_WaveFormatEx;
  type->bFixedSizeSamples = TRUE;
  WAVEFORMATEX wf{};
  wf.wFormatTag = formatTag;
  wf.nChannels = channels;
  wf.nSamplesPerSec = rate;
  wf.wBitsPerSample = bits;
  // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes per frame, and at 48000 Hz 192000 bytes per
  // second.
  wf.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  wf.nAvgBytesPerSec = wf.nBlockAlign * rate;
  wf.cbSize = 0;
  type->lSampleSize = wf.nBlockAlign;
  std::memcpy(type->pbFormat, &wf, sizeof(wf));
  return S_OK;
}

}  // namespace zep::dmo
