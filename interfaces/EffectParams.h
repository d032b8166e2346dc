// What crosses between an audio effect and its own property page or a host of the system:
// the 68-byte parameter block, the all-parameters interface IFxParams, the page
// notifications and the host handshake rule.
#pragma once

#include <cstdint>

#include "platform/com/Unknown.h"

// Element 0 the effect's type code, elements 1..16 the effect parameters. Also the whole
// persisted state: 17 little-endian signed 32-bit values, no header.
struct EffectParamBlock {
  int32_t values[17];
};
static_assert(sizeof(EffectParamBlock) == 68);
inline constexpr ULONG kEffectStateBytes = 68;

// Posted to the page window registered with SetOne(-1, window).
inline constexpr UINT WM_FX_DMO_PARAM = 0x0400 + 10;    // wParam DMO index or -1, lParam value
inline constexpr UINT WM_FX_BLOCK_VALUE = 0x0400 + 11;  // wParam block index or -1, lParam value

// Request codes of IFxParams::Request.
inline constexpr DWORD kFxRequestChallenge = 0;
inline constexpr DWORD kFxRequestAnswer = 1;

ZEP_IID(IFxParams, 0x23227D6F, 0xCC88, 0x42F7, 0xA2, 0xD9, 0x24, 0x4D, 0x15, 0x63, 0x6D, 0x1B);

struct IFxParams : public IUnknown {
  // Loads a whole block (E_POINTER for null).
  STDMETHOD(SetAll)(const EffectParamBlock* block) = 0;
  STDMETHOD(GetAll)(EffectParamBlock* block) = 0;
  // index 0..15: effect parameter index + 1 = value; index -1: value is the page window
  // (a handle, so pointer-sized) that receives the notifications, 0 for none.
  STDMETHOD(SetOne)(LONG index, LONG_PTR value) = 0;
  // words[0..1]: request 0 fills a challenge, request 1 checks the host's answer in words[0].
  STDMETHOD(Request)(DWORD code, DWORD* words) = 0;
};

// The answer every host of the system gives to an effect's challenge.
constexpr DWORD FxHandshakeAnswer(DWORD challenge) {
  DWORD x = challenge ^ 0x56454C54u;
  x = (x << 13) | (x >> 19);
  return x * 0x9E3779B1u + 0x5A17C3E5u;
}
