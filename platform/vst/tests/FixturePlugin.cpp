// A VST 2 effect of our own for the host tests: its shape is set before loading and every
// request it receives is logged. Processing multiplies by the gain of parameter 0 (0..1 maps to
// 0..2) so renders are checkable sample by sample.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/vst/Aeffect.h"
#include "platform/vst/tests/Fixture.h"

using namespace zep::vst;
namespace fx = zep::vst::fixture;

namespace {

// Upper bounds for the arrays below. ZepFixtureConfigure clamps the configured counts to them, so
// code that runs up to numPrograms or numParams stays inside g_names, g_params and g_chunk.
constexpr int kMaxPrograms = 16;
constexpr int kMaxParams = 40;

// Shape of a library loaded without ZepFixtureConfigure: stereo in and out, no delay, three
// programs of three parameters, indexed names answered. The list stops before longTexts, which is
// therefore 0.
fx::Config g_config{kEffectMagic, kIdentifyAnswer, 2, 2, effFlagsCanReplacing, 0, 3, 3, 0x5A657046, 0, 1,
                    0, 0, 0, 0};
int g_velocity = 0;  // of the note held, 0 none
fx::Log g_log;
void ResetDelay();
void ResetPrograms();
void WriteHostAnswers(const char* moment, AEffect* effect);
// Runs ResetPrograms while the library loads, so an unconfigured fixture also has its names and
// its 0.5 parameters. The arrays it fills are declared further down but are zero-initialised
// statically, so no later initialiser wipes them.
const bool g_programsReady = (ResetPrograms(), true);
AEffect g_effect;
AudioMasterCallback g_host = nullptr;
int g_program = 0;
char g_names[kMaxPrograms][32];
float g_params[kMaxPrograms][kMaxParams];
// Room for the largest bank: a 4-byte tag and 16 programs of 40 floats. effGetChunk hands out this
// buffer itself, so its contents last until the next effGetChunk.
unsigned char g_chunk[4 + kMaxPrograms * kMaxParams * 4];

void ResetPrograms() {
  g_program = 0;
  for (int p = 0; p < kMaxPrograms; ++p) {
    std::snprintf(g_names[p], sizeof g_names[p], "Prog %d", p);
    // 0.5 on parameter 0 is a gain of 1, so an untouched fixture passes its input through
    // unchanged.
    for (int i = 0; i < kMaxParams; ++i) g_params[p][i] = 0.5f;
  }
}

// Appends one call to the log. Once the 512 entries are full, further calls are dropped and count
// stays at 512, so the earliest calls are the ones kept. Text is cut at 39 characters, and the
// memset before it keeps the last byte zero.
void Record(int32_t opcode, int32_t index, VstIntPtr value, float opt, const char* text) {
  if (g_log.count >= static_cast<int32_t>(std::size(g_log.calls))) return;
  fx::Call& c = g_log.calls[g_log.count++];
  c.opcode = opcode;
  c.index = index;
  c.value = value;
  c.opt = opt;
  std::memset(c.text, 0, sizeof c.text);
  if (text) std::strncpy(c.text, text, sizeof c.text - 1);
}

// A text into the host's buffer; long texts fill all of it, past their own end, without a zero.
constexpr size_t kHostText = 256;
void Copy(void* ptr, const char* text) {
  if (!ptr) return;
  if (!g_config.longTexts) {
    std::strcpy(static_cast<char*>(ptr), text);
    return;
  }
  // Dots first, text over them: "Prog 0" becomes six letters and 250 dots. This writes the full
  // 256 bytes, so the host's buffer must be at least that large in this mode.
  std::memset(ptr, '.', kHostText);
  std::memcpy(ptr, text, std::min(std::strlen(text), kHostText));
}

VstIntPtr Dispatcher(AEffect* self, int32_t opcode, int32_t index, VstIntPtr value, void* ptr, float opt) {
  // For the other opcodes ptr may be an output buffer not yet filled, or no text at all, so it is
  // not read as a string here. Recording comes before the switch, so requests that get no answer
  // are logged too.
  const bool takesText = opcode == effSetProgramName;
  Record(opcode, index, value, opt, takesText ? static_cast<const char*>(ptr) : nullptr);
  switch (opcode) {
    // Switching on and switching off both clear the delay line, so sound from before a stop does
    // not leak into the next run.
    case effMainsChanged: ResetDelay(); return 0;
    case effOpen: WriteHostAnswers("open", self); return 0;
    case effIdentify: return g_config.identify;
    case effSetProgram:
      // A program number out of range is ignored and the current one stays, which keeps g_program
      // usable as an index into g_names and g_params.
      if (value >= 0 && value < g_config.numPrograms) g_program = static_cast<int>(value);
      return 0;
    case effGetProgram: return g_program;
    case effSetProgramName:
      // A host passes a zero-filled name buffer; read it as text, never past its end.
      std::strncpy(g_log.lastSetName, static_cast<const char*>(ptr), sizeof g_log.lastSetName - 1);
      // At most 24 characters are kept. strncpy writes no zero when the text fills them, hence the
      // explicit one at index 24, inside the 32-byte slot.
      std::strncpy(g_names[g_program], static_cast<const char*>(ptr), 24);
      g_names[g_program][24] = 0;
      return 0;
    case effGetProgramName: Copy(ptr, g_names[g_program]); return 0;
    case effGetProgramNameIndexed:
      if (!g_config.indexedNames) return 0;
      if (index < 0 || index >= g_config.numPrograms) return 0;
      Copy(ptr, g_names[index]);
      return 1;
    case effGetParamName: {
      if (index == 1) return 0;  // leaves the host's default
      char text[9];
      std::snprintf(text, sizeof text, "Param%d", index);
      Copy(ptr, text);
      return 0;
    }
    case effGetParamDisplay: {
      if (index == 1) return 0;
      char text[9];
      // Percent of the stored value, cut toward zero: 0.5 shows as "50".
      std::snprintf(text, sizeof text, "%d", static_cast<int>(g_params[g_program][index] * 100));
      Copy(ptr, text);
      return 0;
    }
    case effGetParamLabel: Copy(ptr, index == 0 ? "x" : ""); return 0;
    // Index 0 asks for the whole bank, another index for the current program. After the tag come
    // numParams floats per program, packed without the unused slots up to kMaxParams: three
    // programs of three parameters make 4 + 3 * 3 * 4 = 40 bytes, one program 16.
    case effGetChunk: {
      if (!(g_config.flags & effFlagsProgramChunks)) return 0;
      const int programs = index == 0 ? g_config.numPrograms : 1;
      const int first = index == 0 ? 0 : g_program;
      std::memcpy(g_chunk, "ZFC1", 4);
      for (int p = 0; p < programs; ++p)
        std::memcpy(g_chunk + 4 + p * g_config.numParams * 4, g_params[first + p], g_config.numParams * 4);
      *static_cast<void**>(ptr) = g_chunk;
      return 4 + programs * g_config.numParams * 4;
    }
    case effSetChunk: {
      const auto* data = static_cast<const unsigned char*>(ptr);
      const int programs = index == 0 ? g_config.numPrograms : 1;
      const int first = index == 0 ? 0 : g_program;
      // The size must match the present shape exactly. It is compared first, so the tag is not
      // read from data of the wrong length, and a refused chunk leaves the parameters as they
      // were.
      if (value != 4 + programs * g_config.numParams * 4 || std::memcmp(data, "ZFC1", 4) != 0) return 0;
      for (int p = 0; p < programs; ++p)
        std::memcpy(g_params[first + p], data + 4 + p * g_config.numParams * 4, g_config.numParams * 4);
      return 1;
    }
    case effEditGetRect: {
      // Static because the host receives a pointer to it and reads it after this call has
      // returned.
      static int16_t rect[4] = {0, 0, 120, 200};  // top, left, bottom, right
      *static_cast<int16_t**>(ptr) = rect;
      return 1;
    }
    case effGetOutputProperties: {
      if (!ptr || index < 0 || index >= g_config.numOutputs || (g_config.pins != 5 && g_config.pins != 8)) return 0;
      auto* pin = static_cast<VstPinProperties*>(ptr);
      std::memset(pin, 0, sizeof *pin);
      // With pins 5 the third output (index 2) is the mono one; with pins 8 all are stereo. Labels
      // count from one, so index 2 is "Out 3".
      const bool stereo = g_config.pins == 8 || index != 2;
      pin->flags = kVstPinIsActive | (stereo ? kVstPinIsStereo : 0);
      std::snprintf(pin->label, sizeof pin->label, "Out %d", index + 1);
      return 1;
    }
    case effProcessEvents: {
      const auto* list = static_cast<const VstEvents*>(ptr);
      if (!list) return 0;
      // The record holds numEvents entries, past its declared two: walked through a pointer.
      VstEvent* const* events = list->events;
      for (int32_t e = 0; e < list->numEvents; ++e) {
        const VstEvent* ev = events[e];
        if (!ev || ev->type != kVstMidiType) continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(ev);
        // The low four bits hold the MIDI channel; masking them off makes notes of all channels
        // count alike.
        const int status = m->midiData[0] & 0xF0;
        const int key = m->midiData[1] & 0x7F;
        // A note-on with velocity 0 means note-off in MIDI, so it falls through to the branch
        // below.
        if (status == 0x90 && m->midiData[2] > 0) {
          g_velocity = m->midiData[2];
          ++g_log.noteOns[key];
        } else if (status == 0x80 || status == 0x90) {
          // There is one velocity for the whole instrument: a note-off of any key silences it, and
          // the latest note-on sets it. Event offsets within the block are not used, so a change
          // applies from the first frame of the next render.
          g_velocity = 0;
          // Compared before this note-off is added: after one note-on, the first note-off sees 0
          // >= 1 and passes, a second sees 1 >= 1 and counts as stray.
          if (g_log.noteOffs[key] >= g_log.noteOns[key]) ++g_log.offsWithoutOn;
          ++g_log.noteOffs[key];
        }
      }
      g_log.lastEventCount = list->numEvents;
      // Counts the entries the list announces, including null ones and those that are not MIDI.
      g_log.eventsReceived += list->numEvents;
      if (list->numEvents > 0 && list->events[0]) {
        const VstEvent* first = list->events[0];
        g_log.firstEventType = first->type;
        std::memset(g_log.firstEventBytes, 0, 4);
        if (first->type == kVstSysExType) {
          const auto* sysex = reinterpret_cast<const VstMidiSysexEvent*>(first);
          // A dump shorter than four bytes leaves the rest of firstEventBytes zero from the memset
          // above; a longer one is cut to four.
          if (sysex->sysexDump) std::memcpy(g_log.firstEventBytes, sysex->sysexDump, std::clamp(sysex->dumpBytes, 0, 4));
        } else {
          std::memcpy(g_log.firstEventBytes, reinterpret_cast<const VstMidiEvent*>(first)->midiData, 4);
        }
      }
      return 1;
    }
    case effIdle: return 0;
    case effKeysRequired: return 1;
    case effEditKeyDown: return index == 'a' ? 1 : 0;
    default: return 0;
  }
}

float Gain() { return g_params[g_program][0] * 2.0f; }

// Delays every channel by the reported initial delay, so latency removal is checkable.
constexpr int kMaxDelay = 4096;
// One ring per channel for up to eight channels. All share g_delayAt, and only the first
// initialDelay slots of a ring are in use.
float g_delay[8][kMaxDelay];
int g_delayAt = 0;

void ResetDelay() {
  std::memset(g_delay, 0, sizeof g_delay);
  g_delayAt = 0;
}

// Returns what this channel got d frames ago and stores the new sample in the same slot, so the
// read must come before the write. With d = 3 and input a, b, c, e the output is 0, 0, 0, a. A
// delay of 0 returns early, which also avoids the modulo by zero.
float Delayed(int channel, float in, int step) {
  const int d = std::clamp(g_config.initialDelay, 0, kMaxDelay - 1);
  if (d == 0) return in;
  const int at = (g_delayAt + step) % d;
  const float out = g_delay[channel][at];
  g_delay[channel][at] = in;
  return out;
}

// Shared by both process entries; `add` chooses between summing into the output and overwriting
// it. Outputs from the ninth on are left untouched.
void Render(float** in, float** out, int32_t frames, bool add) {
  for (int c = 0; c < g_config.numOutputs && c < 8; ++c) {
    // Outputs beyond the last input repeat that input: with one input and two outputs both play
    // input 0.
    const float* src = g_config.numInputs > 0 ? in[std::min(c, g_config.numInputs - 1)] : nullptr;
    const float note = static_cast<float>(c + 1) / 16.0f * static_cast<float>(g_velocity) / 127.0f;
    for (int32_t i = 0; i < frames; ++i) {
      const float v = Delayed(c, src ? src[i] * Gain() : note, i);
      out[c][i] = add ? out[c][i] + v : v;
    }
  }
  // Moved on once per block, after all channels, because each channel must start from the same
  // ring position. With d = 3 and a block of 4 frames the position goes from 0 to 1.
  const int d = std::clamp(g_config.initialDelay, 0, kMaxDelay - 1);
  if (d) g_delayAt = (g_delayAt + frames) % d;
}

void ProcessReplacing(AEffect*, float** in, float** out, int32_t frames) {
  Record(-1, frames, reinterpret_cast<VstIntPtr>(in[0]), 0, nullptr);
  Render(in, out, frames, false);
}

void ProcessAccumulate(AEffect*, float** in, float** out, int32_t frames) {
  Record(-2, frames, reinterpret_cast<VstIntPtr>(in[0]), 0, nullptr);
  Render(in, out, frames, true);
}

void SetParameter(AEffect*, int32_t index, float value) {
  ++g_log.setParameterCalls;
  if (index >= 0 && index < kMaxParams) g_params[g_program][index] = value;
  if (g_config.linkedParams && index == 0 && g_config.numParams > 1) g_params[g_program][1] = 1.0f - value;
}

float GetParameter(AEffect*, int32_t index) {
  return index >= 0 && index < kMaxParams ? g_params[g_program][index] : 0.0f;
}

// A copy of the fixture loaded in a process of its own (a scanner's probe) takes its shape from
// "<module>.shape" beside it: "inputs=N outputs=N flags=N pins=N id=N magic=N mode=crash|hang|null
// answers=1". Every entry call appends a line to "<module>.loads"; with answers=1 the entry and
// effOpen each append what the host answers to "<module>.answers": the moment, the version, the
// vendor, the product and the folder ("-" for none), separated by tabs.
std::string g_sidecarBase;
bool g_writeAnswers = false;

// At the entry the record is not made yet; later the fixture names itself, as plug-ins do.
void WriteHostAnswers(const char* moment, AEffect* effect) {
  // Needs both g_host and the answers flag, so Entry stores the host and reads the sidecar before
  // its first call here.
  if (!g_writeAnswers || !g_host) return;
  char vendor[256] = {}, product[256] = {};
  const VstIntPtr version = g_host(effect, audioMasterVersion, 0, 0, nullptr, 0);
  g_host(effect, audioMasterGetVendorString, 0, 0, vendor, 0);
  g_host(effect, audioMasterGetProductString, 0, 0, product, 0);
  const auto* folder = reinterpret_cast<const char*>(g_host(effect, audioMasterGetDirectory, 0, 0, nullptr, 0));
  if (FILE* out = std::fopen((g_sidecarBase + ".answers").c_str(), "a")) {
    std::fprintf(out, "%s\t%ld\t%s\t%s\t%s\n", moment, static_cast<long>(version), vendor, product,
                 folder ? folder : "-");
    std::fclose(out);
  }
}

// Finds the path this module was loaded from through the address of one of its own functions, so a
// copy under another name reads and writes its own side files: "dir/a.so" uses "dir/a.shape" and
// "dir/a.loads".
void ApplySidecar() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&ApplySidecar), &info) || !info.dli_fname) return;
  std::string base = info.dli_fname;
  if (base.size() > 3 && base.compare(base.size() - 3, 3, ".so") == 0) base.resize(base.size() - 3);
  g_sidecarBase = base;
  // Written and closed before the shape is read, so a load that then crashes or hangs has still
  // left its line, the process id.
  if (FILE* loads = std::fopen((base + ".loads").c_str(), "a")) {
    std::fprintf(loads, "%d\n", static_cast<int>(getpid()));
    std::fclose(loads);
  }
  FILE* shape = std::fopen((base + ".shape").c_str(), "r");
  if (!shape) return;
  char key[32], value[32];
  while (std::fscanf(shape, " %31[^=]=%31s", key, value) == 2) {
    const std::string k = key, v = value;
    // Base 0 accepts decimal and 0x values; a word such as "crash" gives 0, which the mode
    // branches do not use.
    const auto number = static_cast<int32_t>(std::strtol(value, nullptr, 0));
    if (k == "inputs") g_config.numInputs = number;
    else if (k == "outputs") g_config.numOutputs = number;
    else if (k == "flags") g_config.flags = number;
    else if (k == "pins") g_config.pins = number;
    else if (k == "id") g_config.uniqueId = number;
    else if (k == "magic") g_config.magic = number;
    else if (k == "mode" && v == "crash") std::raise(SIGSEGV);
    else if (k == "mode" && v == "hang") for (;;) pause();
    else if (k == "mode" && v == "null") g_config.nullEffect = 1;
    else if (k == "answers") g_writeAnswers = number != 0;
  }
  std::fclose(shape);
}

// The order matters: the host is stored first, then the sidecar may change the shape, then the
// host is questioned, and only then is the record filled from g_config. Each call returns the same
// g_effect, so a loaded library has one instance.
AEffect* Entry(AudioMasterCallback host) {
  g_host = host;
  ApplySidecar();
  WriteHostAnswers("entry", nullptr);
  if (g_config.askAtEntry) {
    g_log.entryAsked = 1;
    // The effect argument is null because the host has not been given a record yet; this tests
    // whether it can answer while the entry is still running.
    g_log.entryCurrentId = host(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0);
    char folder[300] = {};
    const auto* dir = reinterpret_cast<const char*>(host(nullptr, audioMasterGetDirectory, 0, 0, nullptr, 0));
    if (dir) std::strncpy(folder, dir, sizeof folder - 1);
    std::memcpy(g_log.entryFolder, folder, sizeof folder);
  }
  // Placed after the questions, so their answers are in the log even when the load fails on
  // purpose.
  if (g_config.nullEffect) return nullptr;
  std::memset(&g_effect, 0, sizeof g_effect);
  g_effect.magic = g_config.magic;
  g_effect.dispatcher = Dispatcher;
  g_effect.process = ProcessAccumulate;
  // A null entry leaves the host just the accumulating process. The flags come from the
  // configuration separately and do not change with it.
  g_effect.processReplacing = g_config.accumulateOnly ? nullptr : ProcessReplacing;
  g_effect.setParameter = SetParameter;
  g_effect.getParameter = GetParameter;
  g_effect.numPrograms = g_config.numPrograms;
  g_effect.numParams = g_config.numParams;
  g_effect.numInputs = g_config.numInputs;
  g_effect.numOutputs = g_config.numOutputs;
  g_effect.flags = g_config.flags;
  g_effect.initialDelay = g_config.initialDelay;
  g_effect.uniqueID = g_config.uniqueId;
  g_effect.version = 1;
  return &g_effect;
}

}  // namespace

extern "C" {

#define ZEP_EXPORT __attribute__((visibility("default")))

// To be called before the host loads the plug-in, since Entry copies the shape into the record. It
// clears the log as well, so results of an earlier run must be read first.
ZEP_EXPORT void ZepFixtureConfigure(const fx::Config* config) {
  g_config = *config;
  g_config.numPrograms = std::clamp(g_config.numPrograms, 0, kMaxPrograms);
  g_config.numParams = std::clamp(g_config.numParams, 0, kMaxParams);
  std::memset(&g_log, 0, sizeof g_log);
  g_velocity = 0;
  ResetPrograms();
  ResetDelay();
}

ZEP_EXPORT fx::Log* ZepFixtureLog() { return &g_log; }

ZEP_EXPORT intptr_t ZepFixtureAskHost(int32_t opcode, int32_t index, intptr_t value, void* ptr) {
  // Before the entry has run there is no host to ask, and the answer is 0.
  return g_host ? g_host(&g_effect, opcode, index, value, ptr, 0) : 0;
}

#ifdef ZEP_FIXTURE_ENTRY_MAIN
// C++ reserves the name main, so the function has another name in the source and the asm label
// gives its symbol the exported one.
ZEP_EXPORT AEffect* main_entry(AudioMasterCallback host) __asm__("main");
AEffect* main_entry(AudioMasterCallback host) { return Entry(host); }
#else
ZEP_EXPORT AEffect* VSTPluginMain(AudioMasterCallback host) { return Entry(host); }
#endif
}
