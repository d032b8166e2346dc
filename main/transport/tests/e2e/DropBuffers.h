// A fault put in on purpose, to show that the end-to-end checks catch a lost buffer: with
// ZEP_TEST_DROP_BUFFER=N in the environment, every Nth buffer that carries something (a message,
// a sound) of each JACK client the program opens (its audio driver, its MIDI ports) is made and
// then thrown away, its outputs cleared, as a program that loses a buffer would leave them; the
// server sees no xrun. The test program
// defines the JACK call that registers a client's cycle and so stands in for the library's own
// in the program's modules; without the variable it hands every callback on unchanged, and the
// program holds no hook of its own.
#pragma once

#include <dlfcn.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace transporte2e {

struct DroppedCycles {
  JackProcessCallback process = nullptr;
  void* arg = nullptr;
  jack_client_t* client = nullptr;
  int every = 0;
  std::atomic<int> count{0};
  std::atomic<int> dropped{0};
};

inline std::atomic<int>& BuffersDropped() {
  static std::atomic<int> n{0};
  return n;
}

inline int DropProcess(jack_nframes_t n, void* arg) {
  auto* d = static_cast<DroppedCycles*>(arg);
  const int result = d->process(n, d->arg);
  // The client's own output ports; a test program may ask the server here. Only a buffer that
  // carries something counts: a message, or a sample that is not silence.
  std::vector<std::pair<jack_port_t*, bool>> outs;  // port, MIDI
  bool carries = false;
  const char** names = jack_get_ports(d->client, nullptr, nullptr, JackPortIsOutput);
  for (const char** p = names; p && *p; ++p) {
    jack_port_t* port = jack_port_by_name(d->client, *p);
    if (!port || !jack_port_is_mine(d->client, port)) continue;
    const bool midi = std::strcmp(jack_port_type(port), JACK_DEFAULT_MIDI_TYPE) == 0;
    void* buffer = jack_port_get_buffer(port, n);
    if (midi) {
      carries |= jack_midi_get_event_count(buffer) > 0;
    } else {
      const float* s = static_cast<const float*>(buffer);
      carries |= std::any_of(s, s + n, [](float v) { return v != 0.0f; });
    }
    outs.emplace_back(port, midi);
  }
  jack_free(names);
  if (!carries || d->count.fetch_add(1) % d->every != d->every - 1) return result;
  for (const auto& [port, midi] : outs) {
    void* buffer = jack_port_get_buffer(port, n);
    if (midi)
      jack_midi_clear_buffer(buffer);
    else
      std::memset(buffer, 0, sizeof(float) * n);
  }
  ++BuffersDropped();
  return result;
}

// Whether the caller lies outside this program's own file: the program's modules.
inline bool CalledFromModule(void* caller) {
  Dl_info from{}, self{};
  return dladdr(caller, &from) && dladdr(reinterpret_cast<void*>(&DropProcess), &self) && from.dli_fname &&
         self.dli_fname && std::strcmp(from.dli_fname, self.dli_fname) != 0;
}

}  // namespace transporte2e

extern "C" __attribute__((visibility("default"))) int jack_set_process_callback(jack_client_t* client,
                                                                                JackProcessCallback process,
                                                                                void* arg) {
  using Real = int (*)(jack_client_t*, JackProcessCallback, void*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "jack_set_process_callback"));
  const char* every = std::getenv("ZEP_TEST_DROP_BUFFER");
  if (!every || std::atoi(every) <= 0 || !transporte2e::CalledFromModule(__builtin_return_address(0)))
    return real(client, process, arg);
  auto* d = new transporte2e::DroppedCycles;  // for the client's life, which is the process's here
  d->process = process;
  d->arg = arg;
  d->client = client;
  d->every = std::atoi(every);
  return real(client, transporte2e::DropProcess, d);
}
