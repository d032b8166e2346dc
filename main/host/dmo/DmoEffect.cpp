/*
 * Runs one DMO audio effect over a caller's buffer, overwriting it with the result. Create must
 * come first and SetFormat second; until both succeed, Process, EndOfStream and Reset return
 * E_FAIL. An effect with the in-place interface works directly on the buffer; otherwise the input
 * is copied and the output comes back through m_output. EndOfStream switches Process to drawing
 * out the tail, and Reset returns it to normal input.
 */
#include "main/host/dmo/DmoEffect.h"

#include <cstring>
#include <new>

#include "main/host/dmo/MediaBuffer.h"
#include "platform/com/Com.h"

WAVEFORMATEX zep::dmohost::MakeWaveFormat(WORD formatTag, WORD channels, DWORD rate, WORD bits) {
  WAVEFORMATEX f{};
  f.wFormatTag = formatTag;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  // Stereo 16-bit at 44100 Hz gives a block of 4 bytes and 176400 bytes per second.
  f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  f.nAvgBytesPerSec = DWORD{f.nBlockAlign} * rate;
  return f;
}

CDmoEffect::~CDmoEffect() {
  if (m_output) {
    m_output->Attach(nullptr, 0);
    m_output->Release();
  }
  ReleaseEffect();
}

void CDmoEffect::ReleaseEffect() {
  if (m_inPlace) m_inPlace->Release();
  if (m_object) m_object->Release();
  // Nulling the pointers makes a second call harmless; m_output stays for the next effect.
  m_inPlace = nullptr;
  m_object = nullptr;
  m_formatSet = FALSE;
  m_tail = FALSE;
}

HRESULT CDmoEffect::Create(REFCLSID clsid) {
  ReleaseEffect();
  IMediaObject* object = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC, IID_IMediaObject, reinterpret_cast<void**>(&object));
  if (FAILED(hr) || !object) return FAILED(hr) ? hr : E_FAIL;
  m_object = object;
  if (SUCCEEDED(object->QueryInterface(IID_IMediaObjectInPlace, reinterpret_cast<void**>(&m_inPlace))) && m_inPlace)
    return S_OK;
  m_inPlace = nullptr;
  if (!m_output) m_output = new (std::nothrow) CMediaBuffer;
  if (!m_output) {
    ReleaseEffect();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CDmoEffect::QueryInterface(REFIID riid, void** ppv) {
  if (!m_object) return E_FAIL;
  return m_object->QueryInterface(riid, ppv);
}

HRESULT CDmoEffect::SetFormat(const WAVEFORMATEX& format, DWORD* minimumSize) {
  if (!m_object) return E_FAIL;
  if (m_formatSet) {
    m_object->SetOutputType(0, nullptr, DMO_SET_TYPEF_CLEAR);
    // Turns TRUE again only at the end, so after a failed change Process refuses to run.
    m_formatSet = FALSE;
  }
  WAVEFORMATEX wave = format;
  DMO_MEDIA_TYPE type{};
  type.majortype = MEDIATYPE_Audio;
  // PCM also for float samples: the format block tells them apart.
  type.subtype = MEDIASUBTYPE_PCM;
  type.bFixedSizeSamples = FALSE;
  type.bTemporalCompression = FALSE;
  type.lSampleSize = 0;
  type.formattype = FORMAT_WaveFormatEx;
  type.pUnk = nullptr;
  type.cbFormat = sizeof(WAVEFORMATEX);
  type.pbFormat = reinterpret_cast<BYTE*>(&wave);
  HRESULT hr = m_object->SetInputType(0, &type, 0);
  if (FAILED(hr)) return hr;
  hr = m_object->SetOutputType(0, &type, 0);
  if (FAILED(hr)) return hr;
  DWORD minimum = format.nBlockAlign;
  if (!m_inPlace) {
    DWORD inSize = 0, lookahead = 0, alignment = 0, outSize = 0, outAlignment = 0;
    HRESULT info = m_object->GetInputSizeInfo(0, &inSize, &lookahead, &alignment);
    if (FAILED(info)) return info;
    info = m_object->GetOutputSizeInfo(0, &outSize, &outAlignment);
    if (FAILED(info)) return info;
    // One buffer serves as both input and output, so it must meet the larger need: 512 and 1024
    // give 1024.
    minimum = inSize > outSize ? inSize : outSize;
  }
  m_minimumSize = minimum;
  if (minimumSize) *minimumSize = minimum;
  m_formatSet = TRUE;
  return hr;
}

HRESULT CDmoEffect::Process(BYTE* buffer, DWORD length, DWORD* lengthOut) {
  if (!m_formatSet) return E_FAIL;
  if (length < m_minimumSize || !buffer) return E_INVALIDARG;
  if (m_inPlace) {
    if (lengthOut) *lengthOut = length;
    return m_inPlace->Process(length, buffer, 0, m_tail ? DMO_INPLACE_ZERO : DMO_INPLACE_NORMAL);
  }
  if (!m_tail) {
    CMediaBuffer* input = new (std::nothrow) CMediaBuffer;
    if (!input) return E_OUTOFMEMORY;
    BYTE* data = nullptr;
    HRESULT hr = input->Allocate(length, &data);
    if (SUCCEEDED(hr)) {
      // The effect reads from a copy because its output later overwrites the caller's buffer.
      std::memcpy(data, buffer, length);
      hr = m_object->ProcessInput(0, input, 0, 0, 0);
    }
    // Drops only our reference; the effect may hold its own until it has used up the input.
    input->Release();
    if (FAILED(hr)) return hr;
  }
  m_output->Attach(buffer, length);
  DMO_OUTPUT_DATA_BUFFER out{m_output, 0, 0, 0};
  DWORD status = 0;
  const HRESULT hr = m_object->ProcessOutput(0, 1, &out, &status);
  DWORD produced = 0;
  // The length is read before the detach, which keeps m_output from pointing at the caller's
  // memory after return.
  m_output->GetBufferAndLength(nullptr, &produced);
  m_output->Attach(nullptr, 0);
  if (FAILED(hr)) return hr;
  if (lengthOut) *lengthOut = produced;
  // 1 is S_FALSE: the call succeeded, but the effect has more output ready.
  return (out.dwStatus & DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE) ? 1 : 0;
}

HRESULT CDmoEffect::EndOfStream() {
  if (!m_formatSet) return E_FAIL;
  if (m_tail) return S_OK;
  if (m_inPlace) {
    m_tail = TRUE;
    return S_OK;
  }
  const HRESULT hr = m_object->Discontinuity(0);
  // Set even when Discontinuity fails, so a repeated call returns S_OK and Process feeds no more
  // input until Reset.
  m_tail = TRUE;
  return hr;
}

HRESULT CDmoEffect::Reset() {
  if (!m_formatSet) return E_FAIL;
  m_tail = FALSE;
  return m_object->Flush();
}
