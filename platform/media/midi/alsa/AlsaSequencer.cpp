/*
 * Opens one duplex client on the ALSA sequencer and sends all traffic through two ports of its
 * own. Open records the other clients' ports once, and Connect and Disconnect subscribe or
 * unsubscribe one of them. Send turns bytes into an event addressed to a single port, and Read
 * turns pending events back into bytes. Senders share the encoder under a mutex; Read takes no
 * lock, so it belongs to one thread at a time.
 */
#include "platform/media/midi/alsa/AlsaSequencer.h"

#include <alsa/asoundlib.h>

#include <mutex>

namespace media {

struct AlsaSequencer::Impl {
  snd_seq_t* seq = nullptr;
  int outPort = -1;  // our source port, connected to the outputs we send to
  int inPort = -1;   // our destination port, connected from the inputs we read
  snd_midi_event_t* encoder = nullptr;
  snd_midi_event_t* decoder = nullptr;
  std::mutex sendLock;
};

namespace {
void Quiet(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

std::unique_ptr<AlsaSequencer> AlsaSequencer::Open() {
  snd_seq_t* seq = nullptr;
  // A machine without the sequencer is normal here; keep ALSA's complaint off the terminal.
  snd_lib_error_set_handler(Quiet);
  const int opened = snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
  // The handler is process-wide; null puts ALSA's default one back.
  snd_lib_error_set_handler(nullptr);
  if (opened < 0) return nullptr;
  std::unique_ptr<AlsaSequencer> s(new AlsaSequencer);
  s->impl_ = std::make_unique<Impl>();
  Impl& d = *s->impl_;
  d.seq = seq;
  snd_seq_set_client_name(seq, "Zep");
  // Capabilities are named from the other client's side: others read from our output port and
  // write to our input port.
  d.outPort = snd_seq_create_simple_port(seq, "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                         SND_SEQ_PORT_TYPE_APPLICATION);
  d.inPort = snd_seq_create_simple_port(seq, "in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                        SND_SEQ_PORT_TYPE_APPLICATION);
  snd_midi_event_new(65536, &d.encoder);
  snd_midi_event_new(65536, &d.decoder);
  // Every decoded message then carries its status byte, with no running status across calls.
  snd_midi_event_no_status(d.decoder, 1);
  const int self = snd_seq_client_id(seq);

  snd_seq_client_info_t* ci;
  snd_seq_port_info_t* pi;
  snd_seq_client_info_alloca(&ci);
  snd_seq_port_info_alloca(&pi);
  // The query returns the next id above the given one, so -1 starts at the lowest; the port loop
  // does the same.
  snd_seq_client_info_set_client(ci, -1);
  while (snd_seq_query_next_client(seq, ci) >= 0) {
    const int client = snd_seq_client_info_get_client(ci);
    if (client == self || client == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(pi, client);
    snd_seq_port_info_set_port(pi, -1);
    while (snd_seq_query_next_port(seq, pi) >= 0) {
      const unsigned caps = snd_seq_port_info_get_capability(pi);
      if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
      Port p{client, snd_seq_port_info_get_port(pi), snd_seq_port_info_get_name(pi)};
      // Both flags are needed: the access itself and the right to subscribe to it. A two-way port
      // enters both lists.
      if ((caps & SND_SEQ_PORT_CAP_WRITE) && (caps & SND_SEQ_PORT_CAP_SUBS_WRITE)) s->outputs_.push_back(p);
      if ((caps & SND_SEQ_PORT_CAP_READ) && (caps & SND_SEQ_PORT_CAP_SUBS_READ)) s->inputs_.push_back(p);
    }
  }
  return s;
}

AlsaSequencer::~AlsaSequencer() {
  if (!impl_) return;
  if (impl_->encoder) snd_midi_event_free(impl_->encoder);
  if (impl_->decoder) snd_midi_event_free(impl_->decoder);
  if (impl_->seq) snd_seq_close(impl_->seq);
}

bool AlsaSequencer::Connect(const Port& p, bool output) {
  Impl& d = *impl_;
  return (output ? snd_seq_connect_to(d.seq, d.outPort, p.client, p.port)
                 : snd_seq_connect_from(d.seq, d.inPort, p.client, p.port)) >= 0;
}

void AlsaSequencer::Disconnect(const Port& p, bool output) {
  Impl& d = *impl_;
  if (output)
    snd_seq_disconnect_to(d.seq, d.outPort, p.client, p.port);
  else
    snd_seq_disconnect_from(d.seq, d.inPort, p.client, p.port);
}

bool AlsaSequencer::Send(const Port& p, const uint8_t* bytes, int length) {
  Impl& d = *impl_;
  std::lock_guard<std::mutex> lock(d.sendLock);
  snd_seq_event_t ev;
  snd_seq_ev_clear(&ev);
  // Drops an incomplete message left by an earlier call, which would otherwise merge with these
  // bytes.
  snd_midi_event_reset_encode(d.encoder);
  // Bytes that complete no message, such as 0x90 0x40 alone, are consumed but leave the type at
  // NONE.
  if (snd_midi_event_encode(d.encoder, bytes, length, &ev) <= 0 || ev.type == SND_SEQ_EVENT_NONE)
    return false;
  snd_seq_ev_set_source(&ev, d.outPort);
  // Addressing the port itself keeps the event from the other subscribers of outPort.
  snd_seq_ev_set_dest(&ev, p.client, p.port);
  snd_seq_ev_set_direct(&ev);
  return snd_seq_event_output_direct(d.seq, &ev) >= 0;
}

int AlsaSequencer::Read(uint8_t* buffer, int size, Port* from) {
  Impl& d = *impl_;
  snd_seq_event_t* ev = nullptr;
  // The client is non-blocking, so an empty queue returns an error and ends the loop.
  while (snd_seq_event_input(d.seq, &ev) >= 0 && ev) {
    from->client = ev->source.client;
    from->port = ev->source.port;
    snd_midi_event_reset_decode(d.decoder);
    const long n = snd_midi_event_decode(d.decoder, buffer, size, ev);
    // Events without a MIDI form, or too long for the buffer, give a negative count and are
    // skipped.
    if (n > 0) return static_cast<int>(n);
  }
  return 0;
}

}  // namespace media
