// The audio effects the host can insert: the system's own effects registered under the effects
// key, then the registered media objects of the audio-effect category, each probed for mono
// and stereo processing.
#pragma once

#include <string>
#include <vector>

#include "interfaces/EngineLink.h"

namespace engine {

class EffectCatalog {
 public:
  HRESULT EnumerateEffects(INT* count);
  HRESULT GetEffectInfo(INT index, void* out, INT size, INT* needed);
  HRESULT FreeEffects();

 private:
  struct Entry {
    CLSID clsid;
    DWORD flags;
    std::string name;
  };
  static void Probe(Entry& e);
  bool built_ = false;
  std::vector<Entry> entries_;
};

}  // namespace engine
