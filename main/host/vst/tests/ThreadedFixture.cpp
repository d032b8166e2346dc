// A plug-in library for loads on several threads at once: each entry call makes an effect of
// its own and, while it is being made, asks the host for the loading folder and identifier;
// the answers stay in the effect for the test to read. Its editor has a window thread of its
// own, which asks the host to size the editor's window over and over from the editor's opening
// until its closing (or the effect's). The effect frees itself on close.
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/vst/Aeffect.h"

using namespace zep::vst;

namespace {

struct Answers {
  char folder[260];
  intptr_t id;
  // The editor's window thread and the sizes it asked for.
  AudioMasterCallback host;
  std::thread window;
  std::atomic<bool> closing{false};
  std::atomic<long> sizeRequests{0};
};

void CloseEditor(Answers* answers) {
  if (!answers->window.joinable()) return;
  answers->closing = true;
  answers->window.join();
}

intptr_t Dispatch(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
  auto* answers = static_cast<Answers*>(effect->user);
  switch (opcode) {
    case effIdentify: return kIdentifyAnswer;
    case effEditOpen:
      if (answers->window.joinable()) return 0;
      answers->closing = false;
      answers->window = std::thread([effect, answers] {
        for (int16_t step = 0; !answers->closing; step = static_cast<int16_t>((step + 1) % 64)) {
          answers->host(effect, audioMasterSizeWindow, 200 + step, 100 + step, nullptr, 0.0f);
          ++answers->sizeRequests;
        }
      });
      return 1;
    case effEditClose: CloseEditor(answers); return 0;
    case effClose:
      CloseEditor(answers);
      delete answers;
      delete effect;
      return 0;
    default: return 0;
  }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(AudioMasterCallback host) {
  auto* effect = new AEffect{};
  effect->magic = kEffectMagic;
  effect->dispatcher = Dispatch;
  effect->flags = effFlagsHasEditor;
  auto* answers = new Answers{};
  answers->host = host;
  if (const intptr_t folder = host(effect, audioMasterGetDirectory, 0, 0, nullptr, 0.0f))
    std::strncpy(answers->folder, reinterpret_cast<const char*>(folder), sizeof answers->folder - 1);
  answers->id = host(effect, audioMasterCurrentId, 0, 0, nullptr, 0.0f);
  effect->user = answers;
  return effect;
}
