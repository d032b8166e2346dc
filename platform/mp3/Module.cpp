// The MP3 module: the encoder and the decoder, each registered under its own key of
// HKEY_LOCAL_MACHINE, where the program looks for them.
#include "platform/com/Module.h"
#include "platform/com/Register.h"
#include "platform/mp3/Mp3Codecs.h"

namespace {
// One entry per class, pairing its identifier with the function that makes its object; the exports
// below are built over this table.
const zep::com::ClassEntry kClasses[] = {{&CLSID_Mp3Encoder, zep::com::CreateObject<CMp3Encoder>},
                                         {&CLSID_Mp3Decoder, zep::com::CreateObject<CMp3Decoder>}};
struct Registration {
  const CLSID* clsid;
  const char* name;
  const char* key;
};
// Walked by both entry points below, so a class added here is registered and unregistered alike.
const Registration kRegistrations[] = {{&CLSID_Mp3Encoder, "Zep MP3 Encoder", kMp3EncoderKey},
                                       {&CLSID_Mp3Decoder, "Zep MP3 Decoder", kMp3DecoderKey}};
}  // namespace

ZEP_CLASS_OBJECT_EXPORTS(kClasses)

ZEP_EXPORT HRESULT DllRegisterServer() {
  // The first failure ends the walk, so a later class is not tried; S_OK means both classes have
  // both their entries.
  for (const Registration& r : kRegistrations) {
    if (FAILED(zep::com::Module::RegisterServer(*r.clsid, r.name, "Both"))) return SELFREG_E_CLASS;
    if (FAILED(zep::com::RegisterDiscovery(r.key, *r.clsid, nullptr))) return SELFREG_E_CLASS;
  }
  return S_OK;
}

ZEP_EXPORT HRESULT DllUnregisterServer() {
  // A failure is remembered but does not stop the loop, so the other class is still removed.
  HRESULT hr = S_OK;
  for (const Registration& r : kRegistrations) {
    if (FAILED(zep::com::UnregisterServer(*r.clsid))) hr = SELFREG_E_CLASS;
    zep::com::UnregisterDiscovery(r.key, *r.clsid);
  }
  return hr;
}
