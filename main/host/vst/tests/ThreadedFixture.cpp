// A plug-in library for loads on several threads at once: each entry call makes an effect of
// its own and, while it is being made, asks the host for the loading folder and identifier;
// the answers stay in the effect for the test to read. The effect frees itself on close.
#include <cstring>

#include "platform/vst/Aeffect.h"

using namespace zep::vst;

namespace {

struct Answers {
  char folder[260];
  intptr_t id;
};

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == effIdentify) return kIdentifyAnswer;
  if (opcode == effClose) {
    delete static_cast<Answers*>(effect->user);
    delete effect;
  }
  return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(AudioMasterCallback host) {
  auto* effect = new AEffect{};
  effect->magic = kEffectMagic;
  effect->dispatcher = Dispatch;
  auto* answers = new Answers{};
  if (const intptr_t folder = host(effect, audioMasterGetDirectory, 0, 0, nullptr, 0.0f))
    std::strncpy(answers->folder, reinterpret_cast<const char*>(folder), sizeof answers->folder - 1);
  answers->id = host(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
  effect->user = answers;
  return effect;
}
