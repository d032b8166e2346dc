// Hands the input to an audio mixer strip as its stored stream "CH1" and as the record of its
// first insert slot ("CH1FX/FXINFO0"): the strip loads from them, then saves itself again.
#include <string>
#include <vector>

#include "platform/com/storage/Storage.h"
#include "plugins/waveblend/engine/Engine.h"
#include "plugins/waveblend/model/Mixer.h"
#include "plugins/waveblend/model/StripStream.h"

namespace {

// Devices "dev" 0..3 on both sides; no effect is installed.
class Host : public zep::mixer::MixerHost {
 public:
  int ChannelCount() const override { return 2; }
  bool GetPortName(bool, int port, std::string* name, int* number) const override {
    if (port < 0 || port > 3) return false;
    *name = "dev";
    *number = port;
    return true;
  }
  int FindPortIndex(bool, const std::string& name, int number) const override {
    return name == "dev" && number >= 0 && number <= 3 ? number : -1;
  }
};

IStorage* NewStorage() {
  IStorage* s = nullptr;
  StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DELETEONRELEASE, 0, &s);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool com = SUCCEEDED(CoInitialize(nullptr));
  (void)com;
  const std::vector<BYTE> bytes(data, data + size);
  IStorage* in = NewStorage();
  if (!in) return 0;
  zep::mixer::WriteStream(in, "CH1", bytes);
  IStorage* fx = nullptr;
  if (SUCCEEDED(zep::mixer::CreateSubStorage(in, "CH1FX", &fx))) {
    zep::mixer::WriteStream(fx, "FXINFO0", bytes);
    fx->Release();
  }
  Host host;
  auto* engine = new zep::mix::CMixEngine;
  engine->AddRef();
  {
    zep::mixer::CMixer mixer(&host);
    mixer.ConnectEngine(engine);
    mixer.CreateMainUnit();
    zep::mixer::CMixerStrip* strip = mixer.FindStrip(zep::mixer::kCh, 0);
    strip->Load(in, TRUE);
    IStorage* out = NewStorage();
    if (out) {
      strip->Save(out, TRUE);
      out->Release();
    }
  }
  engine->Release();
  in->Release();
  return 0;
}
