// zepk4dsend: a scripted control surface on a JACK server, for the tests that play the mixer from
// one. Opens the JACK client CLIENT (never starting a server) with the MIDI output port "output"
// and sends each line read from the standard input as one message: the bytes in hexadecimal,
// separated by spaces ("90 10 7f"). A line is sent in the next cycle after it was read; the
// caller paces the lines. End of input ends it (status 0) once everything read has gone out.
//
//   zepk4dsend CLIENT
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

jack_client_t* client = nullptr;
jack_port_t* output = nullptr;
jack_ringbuffer_t* ring = nullptr;

// The ring holds messages as a length byte and their bytes.
int Process(jack_nframes_t frames, void*) {
  void* buffer = jack_port_get_buffer(output, frames);
  jack_midi_clear_buffer(buffer);
  unsigned char length = 0;
  while (jack_ringbuffer_read_space(ring) >= 1) {
    jack_ringbuffer_peek(ring, reinterpret_cast<char*>(&length), 1);
    if (jack_ringbuffer_read_space(ring) < 1u + length) break;
    jack_ringbuffer_read_advance(ring, 1);
    unsigned char bytes[256];
    jack_ringbuffer_read(ring, reinterpret_cast<char*>(bytes), length);
    jack_midi_event_write(buffer, 0, bytes, length);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zepk4dsend CLIENT\n");
    return 1;
  }
  ring = jack_ringbuffer_create(1 << 16);
  jack_status_t status;
  client = ring ? jack_client_open(argv[1], JackNoStartServer, &status) : nullptr;
  if (!client) {
    std::fprintf(stderr, "zepk4dsend: no JACK server to join as %s\n", argv[1]);
    if (ring) jack_ringbuffer_free(ring);
    return 1;
  }
  output = jack_port_register(client, "output", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  jack_set_process_callback(client, Process, nullptr);
  if (!output || jack_activate(client) != 0) {
    std::fprintf(stderr, "zepk4dsend: the port did not come up\n");
    jack_client_close(client);
    jack_ringbuffer_free(ring);
    return 1;
  }
  char line[1024];
  while (std::fgets(line, sizeof line, stdin)) {
    std::vector<unsigned char> bytes;
    std::istringstream in(line);
    std::string word;
    while (in >> word && bytes.size() < 255) bytes.push_back(static_cast<unsigned char>(std::strtoul(word.c_str(), nullptr, 16)));
    if (bytes.empty()) continue;
    const unsigned char length = static_cast<unsigned char>(bytes.size());
    while (jack_ringbuffer_write_space(ring) < 1u + length) usleep(1000);
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&length), 1);
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(bytes.data()), length);
  }
  // What was read goes out before the client leaves.
  while (jack_ringbuffer_read_space(ring) > 0) usleep(1000);
  usleep(100000);
  jack_client_close(client);
  jack_ringbuffer_free(ring);
  return 0;
}
