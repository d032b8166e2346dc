/*
 * Builds a cached list of audio effects from two sources, registry subkeys first and the DMO
 * category after them, then instantiates each entry to learn whether it takes mono and stereo.
 * EnumerateEffects does this work once and sets built_; GetEffectInfo fails until then and
 * afterwards reads by index from that unchanging list. FreeEffects drops both the list and the
 * mark, so the next enumeration starts afresh.
 */
#include "engine/EffectCatalog.h"

#include <cstring>

#include "platform/com/Com.h"
#include "platform/dmo/DmoRegistry.h"
#include "platform/dmo/MediaObject.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Registry.h"

namespace engine {
namespace {

constexpr const char kEffectsKey[] = "Software\\VELTRA\\FX";

// {D8AD0F58-5494-4102-97C5-EC798E59BCF4} and {651B9AD0-0FC7-4AA9-9538-D89931010741}
constexpr IID kMediaObject = {0xD8AD0F58, 0x5494, 0x4102, {0x97, 0xC5, 0xEC, 0x79, 0x8E, 0x59, 0xBC, 0xF4}};
constexpr IID kMediaObjectInPlace = {0x651B9AD0, 0x0FC7, 0x4AA9, {0x95, 0x38, 0xD8, 0x99, 0x31, 0x01, 0x07, 0x41}};

// The probe type: subtype PCM for both tags, 44100 Hz.
struct ProbeType {
  DMO_MEDIA_TYPE type{};
  WAVEFORMATEX format{};
  ProbeType(bool isFloat, int channels) {
    const WORD bytes = isFloat ? 4 : 2;
    // Stereo float gives 4-byte samples, an 8-byte block and 44100 * 8 = 352800 bytes per second;
    // mono 16-bit gives 2, 2 and 88200.
    format = {static_cast<WORD>(isFloat ? 3 : 1), static_cast<WORD>(channels), 44100,
              static_cast<DWORD>(44100 * channels * bytes), static_cast<WORD>(channels * bytes),
              static_cast<WORD>(bytes * 8), 0};
    type.majortype = MEDIATYPE_Audio;
    type.subtype = MEDIASUBTYPE_PCM;
    type.formattype = FORMAT_WaveFormatEx;
    type.cbFormat = 18;
    // Points into this same object, so a copied ProbeType would still refer to the format of the
    // original.
    type.pbFormat = reinterpret_cast<BYTE*>(&format);
  }
};

// Passing 0 as flags really sets the type, while the test-only flag leaves the object as it was.
// S_FALSE counts as a refusal.
bool TestIn(IMediaObject* m, bool isFloat, int ch, DWORD flags) {
  ProbeType t(isFloat, ch);
  return m->SetInputType(0, &t.type, flags) == S_OK;
}
bool TestOut(IMediaObject* m, bool isFloat, int ch) {
  ProbeType t(isFloat, ch);
  return m->SetOutputType(0, &t.type, DMO_SET_TYPEF_TEST_ONLY) == S_OK;
}

}  // namespace

// An object that cannot be created keeps its flags as they were and stays in the list, marked
// neither mono nor stereo.
void EffectCatalog::Probe(Entry& e) {
  void* p = nullptr;
  if (FAILED(CoCreateInstance(e.clsid, nullptr, CLSCTX_INPROC_SERVER, kMediaObject, &p)) || !p) return;
  auto m = static_cast<IMediaObject*>(p);
  void* inPlace = nullptr;
  if (SUCCEEDED(m->QueryInterface(kMediaObjectInPlace, &inPlace)) && inPlace) {
    static_cast<IUnknown*>(inPlace)->Release();
    bool isFloat = true;
    if (TestIn(m, true, 1, DMO_SET_TYPEF_TEST_ONLY)) {
      e.flags |= EFFECT_MONO;
    } else if (TestIn(m, false, 1, DMO_SET_TYPEF_TEST_ONLY)) {
      e.flags |= EFFECT_MONO;
      isFloat = false;
    }
    // If mono was taken only as 16-bit, float is not tried for stereo; otherwise float goes first
    // and 16-bit second.
    if (TestIn(m, isFloat, 2, DMO_SET_TYPEF_TEST_ONLY) || (isFloat && TestIn(m, false, 2, DMO_SET_TYPEF_TEST_ONLY)))
      e.flags |= EFFECT_STEREO;
  } else {
    int mono = -1;  // 1 float, 0 16-bit
    // The input type is set for real, since an object may refuse to judge an output type before it
    // has an input type.
    if (TestIn(m, true, 1, 0))
      mono = 1;
    else if (TestIn(m, false, 1, 0))
      mono = 0;
    if (mono >= 0 && TestOut(m, mono == 1, 1)) e.flags |= EFFECT_MONO;
    const bool isFloat = mono != 0;
    int stereo = -1;
    if (TestIn(m, isFloat, 2, 0))
      stereo = isFloat ? 1 : 0;
    else if (isFloat && TestIn(m, false, 2, 0))
      stereo = 0;
    if (stereo >= 0 && TestOut(m, stereo == 1, 2)) e.flags |= EFFECT_STEREO;
  }
  m->Release();
  CoFreeUnusedLibraries();
}

HRESULT EffectCatalog::EnumerateEffects(INT* count) {
  if (!count) return E_POINTER;
  if (built_) {
    *count = static_cast<INT>(entries_.size());
    return S_OK;
  }
  entries_.clear();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEffectsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof name;
      if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      // A GUID in braces has 38 characters: 32 hex digits, 4 hyphens and 2 braces.
      if (std::strlen(name) != 38) continue;
      HKEY sub = nullptr;
      if (RegOpenKeyExA(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
      char value[256] = {};
      // Holding back one byte of the zeroed buffer keeps the text terminated even when the stored
      // string is not.
      DWORD type = 0, bytes = sizeof value - 1;
      Entry e{};
      if (RegQueryValueExA(sub, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) == ERROR_SUCCESS &&
          type == REG_SZ && bytes > 1 && zep::GuidFromString(name, &e.clsid)) {
        e.flags = EFFECT_OWN;
        e.name = value;
        entries_.push_back(e);
      }
      RegCloseKey(sub);
    }
    RegCloseKey(key);
  }
  // Then every media object of the audio-effect category; one registered both ways is listed twice.
  IEnumDMO* objects = nullptr;
  HRESULT hr = DMOEnum(DMOCATEGORY_AUDIO_EFFECT, 0, 0, nullptr, 0, nullptr, &objects);
  if (SUCCEEDED(hr) && objects) {
    CLSID clsid;
    WCHAR* name = nullptr;
    DWORD fetched = 0;
    while ((hr = objects->Next(1, &clsid, &name, &fetched)) == S_OK && fetched == 1) {
      entries_.push_back({clsid, 0, name ? zep::FromUtf16(name) : std::string()});
      CoTaskMemFree(name);
      name = nullptr;
    }
    objects->Release();
    if (hr == S_FALSE) hr = S_OK;
  }
  // A failed category enumeration discards the registry entries too; built_ stays false, so a
  // later call tries everything again.
  if (FAILED(hr)) {
    entries_.clear();
    return hr;
  }
  for (Entry& e : entries_) Probe(e);
  built_ = true;
  *count = static_cast<INT>(entries_.size());
  return S_OK;
}

HRESULT EffectCatalog::GetEffectInfo(INT index, void* out, INT size, INT* needed) {
  if (!built_) return E_FAIL;
  if (index < 0 || index >= static_cast<INT>(entries_.size())) return E_INVALIDARG;
  const Entry& e = entries_[index];
  if (out) {
    if (size < 24) return E_INVALIDARG;
    auto info = static_cast<EffectInfo*>(out);
    info->clsid = e.clsid;
    info->flags = e.flags;
    // Room for size - 24 characters and the terminator.
    const size_t room = static_cast<size_t>(size - 24);
    // With size 30 the room is 6, so a ten-character name is cut to 6 characters while needed
    // still reports 34.
    const size_t n = e.name.size() < room ? e.name.size() : room;
    char* text = info->name;  // runs on past the declared four bytes, into the caller's room
    std::memcpy(text, e.name.data(), n);
    text[n] = 0;
  }
  if (needed) *needed = static_cast<INT>(e.name.size()) + 24;
  return S_OK;
}

HRESULT EffectCatalog::FreeEffects() {
  entries_.clear();
  built_ = false;
  return S_OK;
}

}  // namespace engine
