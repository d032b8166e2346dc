// zepmidirec: records every event that reaches a JACK MIDI input port, with its frame time, for
// the tests that listen to what a program sends.
//
//   zepmidirec CLIENT FILE
//
// Opens the JACK client CLIENT (never starting a server) with the port "input" and writes one
// line per event to FILE as it arrives, flushed line by line:
//
//   <frame>: <byte> <byte> ...        the frame is the server's frame time of the event
//
// the bytes in two-digit hexadecimal. The process callback copies events into a ring that holds
// far more than any test sends between two reads, however many come in one cycle; should it
// still fill, the events it could not keep are counted, reported on a line "# lost N events" and
// on the standard error, and the program ends with status 3. When the server reports that a
// cycle ran late (an xrun: a late client, this one or another, may have lost that cycle's
// events on the way), a line "# xruns N" with the count so far follows the events written
// before it; a reader that counts messages exactly can tell an unreliable stretch by it. SIGTERM or SIGINT ends it after the
// ring is written out (status 0); so does the server going away (status 2).
//
// Once the server runs the client's cycles (what it records from then on is heard), it writes the
// line "ready" on its standard output; a client the server did not take into its cycles within a
// minute ends it with status 1 and a line on the standard error.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/media/JackClientOpen.h"

namespace {

// A recorded event in the ring: its header, then its bytes.
struct EventHead {
  uint64_t frame;
  uint32_t size;
};

constexpr size_t kRingBytes = size_t(1) << 24;

jack_client_t* client = nullptr;
jack_port_t* input = nullptr;
jack_ringbuffer_t* ring = nullptr;
std::atomic<uint64_t> lost{0};
std::atomic<uint64_t> xruns{0};
std::atomic<uint64_t> cycles{0};
volatile sig_atomic_t stopRequested = 0;
std::atomic<bool> serverGone{false};

int Process(jack_nframes_t frames, void*) {
  cycles.fetch_add(1, std::memory_order_relaxed);
  void* buffer = jack_port_get_buffer(input, frames);
  const jack_nframes_t start = jack_last_frame_time(client);
  const uint32_t count = jack_midi_get_event_count(buffer);
  for (uint32_t i = 0; i < count; ++i) {
    jack_midi_event_t event;
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    const EventHead head{uint64_t(start) + event.time, uint32_t(event.size)};
    if (jack_ringbuffer_write_space(ring) < sizeof head + event.size) {
      lost.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&head), sizeof head);
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(event.buffer), event.size);
  }
  return 0;
}

// Writes out what the ring holds; false when the file refused a line.
bool Drain(FILE* out) {
  EventHead head;
  unsigned char bytes[256];
  // The callback writes an event's head before its bytes: one is taken once both are in.
  while (jack_ringbuffer_read_space(ring) >= sizeof head) {
    jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&head), sizeof head);
    if (jack_ringbuffer_read_space(ring) < sizeof head + head.size) break;
    jack_ringbuffer_read_advance(ring, sizeof head);
    if (std::fprintf(out, "%7llu:", static_cast<unsigned long long>(head.frame)) < 0) return false;
    for (uint32_t left = head.size; left > 0;) {
      const size_t piece = left < sizeof bytes ? left : sizeof bytes;
      jack_ringbuffer_read(ring, reinterpret_cast<char*>(bytes), piece);
      for (size_t k = 0; k < piece; ++k) std::fprintf(out, " %02x", bytes[k]);
      left -= uint32_t(piece);
    }
    if (std::fputc('\n', out) == EOF) return false;
  }
  return std::fflush(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zepmidirec CLIENT FILE\n");
    return 1;
  }
  FILE* out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "zepmidirec: cannot write %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  struct sigaction stop {};
  stop.sa_handler = [](int) { stopRequested = 1; };
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  ring = jack_ringbuffer_create(kRingBytes);
  jack_status_t status;
  client = ring ? media::OpenJackClient(argv[1], JackNoStartServer, &status) : nullptr;
  if (!client) {
    std::fprintf(stderr, "zepmidirec: no JACK server to join as %s\n", argv[1]);
    if (ring) jack_ringbuffer_free(ring);
    std::fclose(out);
    return 1;
  }
  jack_ringbuffer_mlock(ring);
  input = jack_port_register(client, "input", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  jack_set_process_callback(client, Process, nullptr);
  jack_set_xrun_callback(
      client,
      [](void*) {
        xruns.fetch_add(1, std::memory_order_relaxed);
        return 0;
      },
      nullptr);
  jack_on_shutdown(client, [](void*) { serverGone = true; }, nullptr);
  // A loaded server can let the activation's wait for its next cycle run out although the client
  // was taken in; what counts is that the cycles reach it.
  bool activated = input && (jack_activate(client) == 0 || jack_activate(client) == 0);
  for (int waited = 0; activated && cycles.load() == 0 && !serverGone && !stopRequested; ++waited) {
    if (waited == 60000) activated = false;
    else usleep(1000);
  }
  if (!activated) {
    std::fprintf(stderr, "zepmidirec: could not activate the port\n");
    jack_client_close(client);
    jack_ringbuffer_free(ring);
    std::fclose(out);
    return 1;
  }

  signal(SIGPIPE, SIG_IGN);  // a reader that has gone ends nothing: the file is what counts
  std::printf("ready\n");
  std::fflush(stdout);

  bool written = true;
  uint64_t xrunsReported = 0;
  while (!stopRequested && !serverGone && written) {
    written = Drain(out);
    if (const uint64_t x = xruns.load(std::memory_order_relaxed); written && x != xrunsReported) {
      xrunsReported = x;
      written = std::fprintf(out, "# xruns %llu\n", static_cast<unsigned long long>(x)) > 0 && std::fflush(out) == 0;
    }
    usleep(2000);
  }
  const bool gone = serverGone;
  if (!gone) jack_deactivate(client);
  written = Drain(out) && written;
  const uint64_t missed = lost.load();
  if (missed > 0) {
    std::fprintf(out, "# lost %llu events\n", static_cast<unsigned long long>(missed));
    std::fprintf(stderr, "zepmidirec: lost %llu events (the ring was full)\n", static_cast<unsigned long long>(missed));
  }
  // After the server went away the client's thread may still be about: the process ends
  // without closing it.
  if (!gone) {
    jack_client_close(client);
    jack_ringbuffer_free(ring);
  }
  if (std::fclose(out) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "zepmidirec: could not write %s\n", argv[2]);
    return 1;
  }
  return missed > 0 ? 3 : gone ? 2 : 0;
}
