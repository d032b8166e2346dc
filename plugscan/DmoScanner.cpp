#include "plugscan/DmoScanner.h"

#include <memory>
#include <new>
#include <string>

#include "interfaces/EffectParams.h"
#include "platform/com/Com.h"
#include "platform/dmo/DmoRegistry.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"

namespace {

constexpr DWORD kSampleRate = 44100;

template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
  void** out() { return reinterpret_cast<void**>(&p); }
};

// The system's own effects answer only a host that passes their challenge.
IMediaObject* CreateMakerEffect(REFCLSID clsid, bool* created) {
  Released<IFxParams> params;
  *created = SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC, IID_IFxParams, params.out())) && params.p;
  if (!*created) return nullptr;
  DWORD words[2] = {0, 0};
  if (FAILED(params.p->Request(kFxRequestChallenge, words))) return nullptr;
  DWORD answer[2] = {FxHandshakeAnswer(words[0]), 0};
  if (FAILED(params.p->Request(kFxRequestAnswer, answer))) return nullptr;
  IMediaObject* object = nullptr;
  params.p->QueryInterface(IID_IMediaObject, reinterpret_cast<void**>(&object));
  return object;
}

}  // namespace

HRESULT CDmoScanner::Enumerate() {
  ReadMakerEffects();
  EnumerateDmos();
  return S_OK;
}

HRESULT CDmoScanner::GetCount(BOOL other, LONG* count) {
  if (!count) return E_POINTER;
  *count = other ? 0 : m_list.GetCount();
  return S_OK;
}

HRESULT CDmoScanner::GetInfo(BOOL other, LONG index, tagAUDIOPLUGINFO* info, DWORD fields) {
  if (!info) return E_POINTER;
  if (other) return E_FAIL;
  const CScanEntry* entry = m_list.GetAt(index);
  if (!entry) return E_FAIL;
  return CopyEntryInfo(*entry, info, fields & PLUGINFO_NAME);
}

HRESULT CDmoScanner::TestMediaType(BOOL input, IMediaObject* object, DMO_MEDIA_TYPE* type, WORD formatTag,
                                   WORD channels, BOOL testOnly) {
  auto* format = reinterpret_cast<WAVEFORMATEX*>(type->pbFormat);
  const WORD bytes = formatTag == WAVE_FORMAT_IEEE_FLOAT ? 4 : 2;
  format->wFormatTag = formatTag;
  format->nChannels = channels;
  format->nSamplesPerSec = kSampleRate;
  format->nBlockAlign = static_cast<WORD>(channels * bytes);
  format->nAvgBytesPerSec = format->nBlockAlign * kSampleRate;
  format->wBitsPerSample = static_cast<WORD>(bytes * 8);
  format->cbSize = 0;
  const DWORD flags = testOnly ? DMO_SET_TYPEF_TEST_ONLY : 0;
  return input ? object->SetInputType(0, type, flags) : object->SetOutputType(0, type, flags);
}

BOOL CDmoScanner::ProbeEffect(CScanEntry* entry) {
  IMediaObject* object = nullptr;
  bool createdWithParams = false;
  if (entry->flags & SCANFLAG_MAKER) object = CreateMakerEffect(entry->clsid, &createdWithParams);
  if (!createdWithParams)
    CoCreateInstance(entry->clsid, nullptr, CLSCTX_INPROC, IID_IMediaObject, reinterpret_cast<void**>(&object));
  if (object) {
    WAVEFORMATEX format{};
    DMO_MEDIA_TYPE type{MEDIATYPE_Audio, MEDIASUBTYPE_PCM, FALSE, FALSE, 0, FORMAT_WaveFormatEx, nullptr,
                        sizeof(WAVEFORMATEX), reinterpret_cast<BYTE*>(&format)};
    WORD f = WAVE_FORMAT_IEEE_FLOAT;
    auto ok = [&](BOOL input, WORD tag, WORD channels, BOOL testOnly) {
      return TestMediaType(input, object, &type, tag, channels, testOnly) == S_OK;
    };
    IMediaObjectInPlace* inPlace = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IMediaObjectInPlace, reinterpret_cast<void**>(&inPlace))) && inPlace) {
      if (ok(TRUE, f, 1, TRUE)) {
        entry->flags |= SCANFLAG_MONO_MONO;
      } else if (ok(TRUE, WAVE_FORMAT_PCM, 1, TRUE)) {
        entry->flags |= SCANFLAG_MONO_MONO;
        f = WAVE_FORMAT_PCM;
      }
      if (ok(TRUE, f, 2, TRUE) || (f == WAVE_FORMAT_IEEE_FLOAT && ok(TRUE, WAVE_FORMAT_PCM, 2, TRUE)))
        entry->flags |= SCANFLAG_STEREO_STEREO;
      inPlace->Release();
    } else {
      bool monoSet = ok(TRUE, f, 1, FALSE);
      if (!monoSet && ok(TRUE, WAVE_FORMAT_PCM, 1, FALSE)) {
        monoSet = true;
        f = WAVE_FORMAT_PCM;
      }
      if (monoSet) {
        if (ok(FALSE, f, 1, TRUE)) entry->flags |= SCANFLAG_MONO_MONO;
        if (ok(FALSE, f, 2, TRUE)) entry->flags |= SCANFLAG_MONO_STEREO;
      }
      bool stereoSet = ok(TRUE, f, 2, FALSE);
      if (!stereoSet && f == WAVE_FORMAT_IEEE_FLOAT && ok(TRUE, WAVE_FORMAT_PCM, 2, FALSE)) {
        stereoSet = true;
        f = WAVE_FORMAT_PCM;
      }
      if (stereoSet) {
        if (ok(FALSE, f, 1, TRUE)) entry->flags |= SCANFLAG_STEREO_MONO;
        if (ok(FALSE, f, 2, TRUE)) entry->flags |= SCANFLAG_STEREO_STEREO;
      }
    }
    object->Release();
    CoFreeUnusedLibraries();
  }
  entry->kind = PLUGSCAN_DMO;
  entry->flags |= SCANFLAG_REALTIME | SCANFLAG_OFFLINE;
  return (entry->flags & SCANFLAG_LAYOUTS) != 0;
}

HRESULT CDmoScanner::ReadMakerEffects() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kMakerEffectsKey, 0, KEY_ENUMERATE_SUB_KEYS | KEY_READ, &key) != ERROR_SUCCESS)
    return S_OK;
  HRESULT result = S_OK;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD chars = sizeof name;
    const LSTATUS status = RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS) continue;
    CLSID clsid{};
    const std::u16string wide = zep::ToUtf16(name);
    if (FAILED(CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.c_str()), &clsid))) continue;
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
    char text[257] = {};
    DWORD type = 0, bytes = 256;
    const bool read = RegQueryValueExA(sub, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ && bytes <= 256;
    if (read) {
      auto* entry = new (std::nothrow) CScanEntry;
      if (!entry) {
        RegCloseKey(sub);
        result = E_OUTOFMEMORY;
        break;
      }
      entry->clsid = clsid;
      entry->name = text;
      entry->flags = SCANFLAG_MAKER;
      if (ProbeEffect(entry)) m_list.AddTail(entry);
      else delete entry;
    }
    RegCloseKey(sub);
  }
  RegCloseKey(key);
  return result;
}

HRESULT CDmoScanner::EnumerateDmos() {
  IEnumDMO* dmos = nullptr;
  HRESULT hr = DMOEnum(DMOCATEGORY_AUDIO_EFFECT, 0, 0, nullptr, 0, nullptr, &dmos);
  if (FAILED(hr)) return hr;
  if (!dmos) return E_FAIL;
  for (;;) {
    CLSID clsid{};
    WCHAR* name = nullptr;
    DWORD fetched = 0;
    hr = dmos->Next(1, &clsid, &name, &fetched);
    if (hr != S_OK) break;
    if (!name) continue;
    auto* entry = new (std::nothrow) CScanEntry;
    if (!entry) {
      CoTaskMemFree(name);
      dmos->Release();
      return E_OUTOFMEMORY;
    }
    entry->clsid = clsid;
    entry->name = zep::FromUtf16(name);
    CoTaskMemFree(name);
    if (ProbeEffect(entry)) m_list.AddTail(entry);
    else delete entry;
  }
  dmos->Release();
  return FAILED(hr) ? hr : S_OK;
}
