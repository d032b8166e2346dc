/*
 * Carries MIDI between numbered ports and a JACK server through one client. Send queues a stamped
 * record in the port's ring, and Process, called once per server cycle, moves the records that are
 * due into the port's buffer. Input runs the other way, through one ring shared by all inputs, to
 * the Deliver thread, which calls the sink. Opening, closing and listing serialise on a mutex that
 * Process never takes: it sees their results through atomics, so a slot's parts must be in place
 * before they are published. Ports and rings, once made, stay until Impl is destroyed.
 */
#include "platform/media/midi/jack/JackMidiPorts.h"

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>
#include <semaphore.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/JackClientOpen.h"
#include "platform/rt/Clock.h"
#include "platform/rt/RealTime.h"

namespace media {

namespace {

// One byte of a ring stays free. With the 16-byte header of a 64-bit build a three-byte note takes
// 19 bytes, so 65535 / 19 lets 3449 notes wait.
constexpr size_t kOutputRingBytes = 64 * 1024;
// Slots are made once for the most ports a list may hold, so that a new list never moves a slot
// the process callback is reading.
constexpr size_t kMaxPorts = 512;
constexpr size_t kInputRingBytes = 256 * 1024;

// Header of a queued output message; `length` raw bytes follow it in the ring.
struct OutputRecord {
  int64_t stampNs;
  int32_t length;
};
// Header in the shared input ring, where `port` is the index in the input list.
struct InputRecord {
  int64_t stampNs;
  int32_t port;
  int32_t length;
};

// The port and ring are made at the first opening and reused by later ones; closing only clears
// `open` and disconnects.
struct OutputSlot {
  std::atomic<jack_port_t*> port{nullptr};
  std::atomic<bool> open{false};
  jack_ringbuffer_t* ring = nullptr;
  std::mutex writer;  // senders on several threads share the ring's single producer side
};

struct InputSlot {
  std::atomic<jack_port_t*> port{nullptr};
  std::atomic<bool> open{false};
};

// Writes header and bytes as one piece, so the reader sees all of a record or none of it.
bool WriteRecord(jack_ringbuffer_t* ring, const void* header, size_t headerSize,
                 const uint8_t* bytes, size_t length) {
  const size_t total = headerSize + length;
  if (jack_ringbuffer_write_space(ring) < total) return false;
  jack_ringbuffer_data_t vec[2];
  // The free space may wrap at the ring's end and come as two pieces, which `put` treats as one
  // run. With 10 bytes left in the first piece, a 16-byte header puts bytes 0 to 9 there and 10 to
  // 15 at the start of the second, and a three-byte message follows at 6 to 8.
  jack_ringbuffer_get_write_vector(ring, vec);
  auto put = [&](const void* from, size_t n, size_t at) {
    const auto* src = static_cast<const char*>(from);
    for (size_t i = 0; i < n; ++i, ++at) {
      if (at < vec[0].len) vec[0].buf[at] = src[i];
      else vec[1].buf[at - vec[0].len] = src[i];
    }
  };
  put(header, headerSize, 0);
  put(bytes, length, headerSize);
  // This single advance publishes the record, so it must come after both copies.
  jack_ringbuffer_write_advance(ring, total);
  return true;
}

std::vector<std::string> ListPorts(jack_client_t* client, unsigned long flags) {
  std::vector<std::string> names;
  // The colon ends the client name, so that a client whose name merely begins with ours is still
  // listed.
  const std::string own = std::string(jack_get_client_name(client)) + ":";
  if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
    for (const char** p = ports; *p; ++p)
      if (std::strncmp(*p, own.c_str(), own.size()) != 0) names.emplace_back(*p);
    jack_free(ports);
  }
  return names;
}

}  // namespace

struct JackMidiPorts::Impl {
  jack_client_t* client = nullptr;
  // Guarded by `control`; the process callback reads only the counts.
  std::vector<std::string> outputNames;  // other clients' input ports
  std::vector<std::string> inputNames;   // other clients' output ports
  std::atomic<size_t> outputCount{0}, inputCount{0};
  std::unique_ptr<OutputSlot[]> outputs;
  std::unique_ptr<InputSlot[]> inputs;
  std::atomic<jack_nframes_t> rate{48000};
  std::atomic<bool> dead{false};
  std::atomic<pthread_t> processThread{};
  std::atomic<size_t> maxEvent{0};  // the longest message an empty port buffer holds; 0 before a cycle

  std::mutex control;  // opening, closing and listing
  // Replaces one direction's names, and with them the meaning of its indexes. Call it with
  // `control` held and every port of that direction closed; Open may skip the lock because nobody
  // else has the object yet.
  void List(bool output) {
    std::vector<std::string>& names = output ? outputNames : inputNames;
    names = ListPorts(client, output ? JackPortIsInput : JackPortIsOutput);
    if (names.size() > kMaxPorts) names.resize(kMaxPorts);
    (output ? outputCount : inputCount).store(names.size(), std::memory_order_release);
  }
  bool active = false;  // in the server's cycle: only once a device opens
  bool Activate() {
    // A loaded server can let its wait for the next cycle run out while it takes the client in:
    // asked again, it answers for the client it has.
    if (!active && !dead && (jack_activate(client) == 0 || jack_activate(client) == 0)) active = true;
    return active;
  }
  // Process is its only writer and Deliver its only reader, which the lock-free ring requires.
  jack_ringbuffer_t* inputRing = nullptr;
  sem_t wake;
  std::atomic<bool> quit{false};
  std::thread delivery;
  // Held while the sink runs, not just while it is replaced.
  std::mutex sinkMutex;
  MidiPortSink sink;

  // The order matters. The post wakes Deliver so that it can see `quit`, and it is joined before
  // its ring goes. Closing the client then ends the process callbacks, and only after that can the
  // rings they use be freed.
  ~Impl() {
    quit = true;
    sem_post(&wake);
    if (delivery.joinable()) delivery.join();
    if (client) {
      if (active && !dead) jack_deactivate(client);
      jack_client_close(client);
    }
    for (size_t i = 0; i < kMaxPorts; ++i)
      if (outputs[i].ring) jack_ringbuffer_free(outputs[i].ring);
    if (inputRing) jack_ringbuffer_free(inputRing);
    sem_destroy(&wake);
  }

  // Runs on the server's real-time thread: no locks, no allocation.
  int Process(jack_nframes_t frames) {
    const zep::rt::RealTimeScope realTime;
    processThread.store(pthread_self(), std::memory_order_relaxed);
    jack_nframes_t cycleFrames;
    jack_time_t cycleUsecs = 0, nextUsecs = 0;
    float periodUsecs = 0;
    // Without cycle times, the present moment stands for the cycle's start and the zero period
    // falls back to the nominal one below.
    if (jack_get_cycle_times(client, &cycleFrames, &cycleUsecs, &nextUsecs, &periodUsecs) != 0) {
      cycleUsecs = jack_get_time();
      periodUsecs = 0;
    }
    // The server's microsecond clock and ours differ by a constant; measured every cycle.
    const int64_t offset = zep::rt::MonotonicNs() - static_cast<int64_t>(jack_get_time()) * 1000;
    const int64_t cycleStart = static_cast<int64_t>(cycleUsecs) * 1000 + offset;
    // The cycle's length as the server measures it (the frames-to-time mapping its clients
    // see); the nominal length when it has none or an implausible one.
    const int64_t nominal = static_cast<int64_t>(frames) * 1000000000 / rate.load(std::memory_order_relaxed);
    int64_t periodNs = static_cast<int64_t>(static_cast<double>(periodUsecs) * 1000.0);
    if (periodNs < nominal / 2 || periodNs > nominal * 2) periodNs = nominal;
    const int64_t frameCount = frames;

    const size_t outs = outputCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < outs; ++i) {
      OutputSlot& slot = outputs[i];
      jack_port_t* port = slot.port.load(std::memory_order_acquire);
      // A slot that was never opened has neither port nor ring.
      if (!port) continue;
      void* buffer = jack_port_get_buffer(port, frames);
      // JACK wants an output buffer cleared in each cycle, so this is done for closed ports too;
      // otherwise old events could be sent again.
      jack_midi_clear_buffer(buffer);
      maxEvent.store(jack_midi_max_event_size(buffer), std::memory_order_relaxed);
      // For a closed port the loop below still empties the ring, but discards the messages instead
      // of keeping them for the next opening.
      const bool open = slot.open.load(std::memory_order_acquire);
      int64_t last = 0;
      bool wrote = false;
      for (;;) {
        OutputRecord h;
        if (jack_ringbuffer_read_space(slot.ring) < sizeof h) break;
        // Only peeked at, because a record that has to wait for a later cycle must stay in the
        // ring with its header.
        jack_ringbuffer_peek(slot.ring, reinterpret_cast<char*>(&h), sizeof h);
        if (jack_ringbuffer_read_space(slot.ring) < sizeof h + h.length) break;
        int64_t frame = 0;
        if (open) {
          // With 256 frames in 5333333 ns, a stamp 1333333 ns before the cycle's start gives a
          // delta of 4000000 and frame 192. One 1000000 ns after the start gives frame 304 and
          // waits. A stamp a whole period old or older goes to frame 0.
          const int64_t delta = h.stampNs + periodNs - cycleStart;
          frame = delta <= 0 ? 0 : delta * frameCount / periodNs;
          // The ring is read strictly in order, so a record stamped ahead also holds back those
          // queued behind it.
          if (frame >= static_cast<int64_t>(frames)) break;  // belongs to a later cycle
          // JACK takes events only in rising or equal frame order. A record computed for frame 40
          // behind one at 192 is therefore written at 192.
          frame = std::max(frame, last);
        }
        jack_midi_data_t* to = open ? jack_midi_event_reserve(buffer, static_cast<jack_nframes_t>(frame), h.length) : nullptr;
        // A full buffer: the rest waits for the next cycle, in order. Only a message that not
        // even an empty buffer holds is given up (Send refuses those once a cycle has run).
        if (open && !to && wrote) break;
        jack_ringbuffer_read_advance(slot.ring, sizeof h);
        if (to) jack_ringbuffer_read(slot.ring, reinterpret_cast<char*>(to), h.length);
        else jack_ringbuffer_read_advance(slot.ring, h.length);
        wrote |= to != nullptr;
        last = frame;
      }
    }

    bool any = false;
    const size_t ins = inputCount.load(std::memory_order_acquire);
    for (size_t i = 0; i < ins; ++i) {
      InputSlot& slot = inputs[i];
      jack_port_t* port = slot.port.load(std::memory_order_acquire);
      if (!port || !slot.open.load(std::memory_order_acquire)) continue;
      void* buffer = jack_port_get_buffer(port, frames);
      const uint32_t count = jack_midi_get_event_count(buffer);
      for (uint32_t k = 0; k < count; ++k) {
        jack_midi_event_t ev;
        if (jack_midi_event_get(&ev, buffer, k) != 0 || ev.size == 0) continue;
        // Frame f of this cycle's input was captured during the period before it.
        InputRecord h{cycleStart - periodNs + static_cast<int64_t>(ev.time) * periodNs / frameCount,
                      static_cast<int32_t>(i), static_cast<int32_t>(ev.size)};
        // A full ring drops the message, as this thread may not wait. The |= still calls
        // WriteRecord for every event, where a short-circuiting || would stop after the first
        // success.
        any |= WriteRecord(inputRing, &h, sizeof h, ev.buffer, ev.size);
      }
    }
    // One post serves the whole cycle, since Deliver empties the ring each time it wakes.
    if (any) sem_post(&wake);
    return 0;
  }

  // Waits for a post, then hands over records until the ring is empty. Running the sink here lets
  // it lock or allocate without holding up the server's cycle.
  void Deliver() {
    std::vector<uint8_t> bytes;
    while (!quit) {
      sem_wait(&wake);
      for (;;) {
        InputRecord h;
        // A complete header is enough to go on: records are published whole, so its bytes are
        // there too.
        if (jack_ringbuffer_read_space(inputRing) < sizeof h) break;
        jack_ringbuffer_read(inputRing, reinterpret_cast<char*>(&h), sizeof h);
        bytes.resize(h.length);
        jack_ringbuffer_read(inputRing, reinterpret_cast<char*>(bytes.data()), h.length);
        // Taken for each message, so SetInputSink waits for a running call and the old sink is not
        // called afterwards. A sink must not call SetInputSink itself, as this mutex is not
        // recursive.
        std::lock_guard<std::mutex> lock(sinkMutex);
        // `open` is tested again because records can still be queued when their port closes; those
        // are dropped.
        if (sink && static_cast<size_t>(h.port) < kMaxPorts && inputs[h.port].open) sink(h.port, bytes.data(), h.length, h.stampNs);
      }
    }
  }
};

std::unique_ptr<JackMidiPorts> JackMidiPorts::Open(const char* clientName) {
  // A machine without a server is the usual case: say nothing about it.
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
  jack_status_t status;
  jack_client_t* client = OpenJackClient(clientName, JackNoStartServer, &status);
  if (!client) {
    // A server that answered and refused is worth a line: its devices are missing from the lists.
    if (!(status & JackServerFailed))
      std::fprintf(stderr, "The JACK server refused the MIDI client %s (status 0x%x)\n", clientName,
                   static_cast<unsigned>(status));
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  // From here on Impl owns the client, and an early return closes it through the destructor. That
  // destructor also uses the semaphore and walks the output slots, so both are set up before the
  // first such return.
  impl->client = client;
  sem_init(&impl->wake, 0, 0);
  impl->List(true);
  impl->List(false);
  impl->outputs = std::make_unique<OutputSlot[]>(kMaxPorts);
  impl->inputs = std::make_unique<InputSlot[]>(kMaxPorts);
  impl->inputRing = jack_ringbuffer_create(kInputRingBytes);
  impl->rate = jack_get_sample_rate(client);
  Impl* self = impl.get();
  // Callbacks have to be set before the client is activated. `self` stays valid when the
  // unique_ptr moves, because Impl itself stays where it is on the heap.
  jack_set_process_callback(client, [](jack_nframes_t n, void* arg) { return static_cast<Impl*>(arg)->Process(n); }, self);
  jack_set_sample_rate_callback(client, [](jack_nframes_t r, void* arg) {
    static_cast<Impl*>(arg)->rate = r;
    return 0;
  }, self);
  jack_on_info_shutdown(client, [](jack_status_t, const char*, void* arg) {
    auto* impl = static_cast<Impl*>(arg);
    // Only a flag and a post: later calls see `dead` and fail, and Deliver wakes to empty what is
    // left.
    impl->dead = true;
    sem_post(&impl->wake);
  }, self);
  if (!impl->inputRing) return nullptr;
  impl->delivery = std::thread([self] { self->Deliver(); });
  return std::unique_ptr<JackMidiPorts>(new JackMidiPorts(std::move(impl)));
}

JackMidiPorts::JackMidiPorts(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
JackMidiPorts::~JackMidiPorts() = default;

int JackMidiPorts::OutputCount() const { return static_cast<int>(impl_->outputCount.load(std::memory_order_acquire)); }
int JackMidiPorts::InputCount() const { return static_cast<int>(impl_->inputCount.load(std::memory_order_acquire)); }
std::string JackMidiPorts::OutputName(int port) const {
  // Refresh may replace the names at any time, so the string is copied under the lock.
  std::lock_guard<std::mutex> lock(impl_->control);
  return port >= 0 && port < OutputCount() ? impl_->outputNames[port] : std::string();
}
std::string JackMidiPorts::InputName(int port) const {
  std::lock_guard<std::mutex> lock(impl_->control);
  return port >= 0 && port < InputCount() ? impl_->inputNames[port] : std::string();
}

// Reads one direction's list again, unless the server is gone or a port of that direction is open:
// an open port's index would come to mean another device. After a success, indexes obtained
// earlier no longer hold.
bool JackMidiPorts::Refresh(bool output) {
  std::lock_guard<std::mutex> lock(impl_->control);
  if (impl_->dead) return false;
  const int count = output ? OutputCount() : InputCount();
  for (int i = 0; i < count; ++i)
    if (output ? impl_->outputs[i].open.load() : impl_->inputs[i].open.load()) return false;
  impl_->List(output);
  return true;
}
bool JackMidiPorts::Alive() const { return !impl_->dead; }
std::string JackMidiPorts::ClientName() const { return jack_get_client_name(impl_->client); }
pthread_t JackMidiPorts::ProcessThread() const { return impl_->processThread.load(); }

bool JackMidiPorts::OpenOutput(int port) {
  std::lock_guard<std::mutex> lock(impl_->control);
  if (port < 0 || port >= OutputCount() || impl_->dead) return false;
  OutputSlot& slot = impl_->outputs[port];
  if (slot.open) return true;
  // JACK connects only ports of active clients, so this comes before jack_connect.
  if (!impl_->Activate()) return false;
  jack_port_t* own = slot.port.load();
  if (!own) {
    // The ring must exist before the port is stored, since Process uses it as soon as it sees a
    // port. If registering fails, the ring is kept for the next try.
    if (!slot.ring && !(slot.ring = jack_ringbuffer_create(kOutputRingBytes))) return false;
    own = jack_port_register(impl_->client, ("out_" + std::to_string(port + 1)).c_str(),
                             JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!own) return false;
    slot.port.store(own, std::memory_order_release);
  }
  const int rc = jack_connect(impl_->client, jack_port_name(own), impl_->outputNames[port].c_str());
  // EEXIST means the two ports are already connected, which is what was wanted. After any other
  // error our port stays registered for another attempt, while the slot stays closed.
  if (rc != 0 && rc != EEXIST) return false;
  slot.open.store(true, std::memory_order_release);
  return true;
}

void JackMidiPorts::CloseOutput(int port) {
  std::lock_guard<std::mutex> lock(impl_->control);
  if (port < 0 || port >= OutputCount() || !impl_->outputs[port].open) return;
  OutputSlot& slot = impl_->outputs[port];
  // Cleared before disconnecting, so that Send refuses new messages and Process begins to discard
  // the queued ones.
  slot.open.store(false, std::memory_order_release);
  if (!impl_->dead) jack_disconnect(impl_->client, jack_port_name(slot.port.load()), impl_->outputNames[port].c_str());
}

bool JackMidiPorts::OpenInput(int port) {
  std::lock_guard<std::mutex> lock(impl_->control);
  if (port < 0 || port >= InputCount() || impl_->dead) return false;
  InputSlot& slot = impl_->inputs[port];
  if (slot.open) return true;
  if (!impl_->Activate()) return false;
  jack_port_t* own = slot.port.load();
  if (!own) {
    own = jack_port_register(impl_->client, ("in_" + std::to_string(port + 1)).c_str(),
                             JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!own) return false;
    slot.port.store(own, std::memory_order_release);
  }
  // JACK takes the source first, so the other client's port leads here, the reverse of OpenOutput.
  const int rc = jack_connect(impl_->client, impl_->inputNames[port].c_str(), jack_port_name(own));
  if (rc != 0 && rc != EEXIST) return false;
  slot.open.store(true, std::memory_order_release);
  return true;
}

void JackMidiPorts::CloseInput(int port) {
  std::lock_guard<std::mutex> lock(impl_->control);
  if (port < 0 || port >= InputCount() || !impl_->inputs[port].open) return;
  InputSlot& slot = impl_->inputs[port];
  slot.open.store(false, std::memory_order_release);
  if (!impl_->dead) jack_disconnect(impl_->client, impl_->inputNames[port].c_str(), jack_port_name(slot.port.load()));
}

// Queues one message and returns without waiting for the server; senders to the same port may wait
// briefly for each other. False means a bad argument, a closed port, a dead server, a message too
// long for the port, or a ring that is full just now.
bool JackMidiPorts::Send(int port, const uint8_t* bytes, int length, int64_t stampNs) {
  if (port < 0 || port >= OutputCount() || length <= 0 || !bytes || impl_->dead) return false;
  const size_t longest = impl_->maxEvent.load(std::memory_order_relaxed);
  // Zero means that no cycle has measured a buffer yet, so the length is not checked.
  if (longest && static_cast<size_t>(length) > longest) return false;
  OutputSlot& slot = impl_->outputs[port];
  if (!slot.open.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(slot.writer);
  OutputRecord h{stampNs, length};
  return WriteRecord(slot.ring, &h, sizeof h, bytes, static_cast<size_t>(length));
}

// Tells a caller whether a message refused by Send is worth sending again: true when the port is
// open and an emptied ring would hold it. With a 65536-byte ring and a 16-byte header, 65519 bytes
// is the longest that passes this test.
bool JackMidiPorts::SendWaits(int port, int length) const {
  if (port < 0 || port >= OutputCount() || length <= 0 || impl_->dead) return false;
  const size_t longest = impl_->maxEvent.load(std::memory_order_relaxed);
  if (longest && static_cast<size_t>(length) > longest) return false;
  const OutputSlot& slot = impl_->outputs[port];
  if (!slot.open.load(std::memory_order_acquire) || !slot.ring) return false;
  // A ring keeps one byte free: a record as large as the ring never fits.
  return sizeof(OutputRecord) + static_cast<size_t>(length) < slot.ring->size;
}

void JackMidiPorts::SetInputSink(MidiPortSink sink) {
  std::lock_guard<std::mutex> lock(impl_->sinkMutex);
  impl_->sink = std::move(sink);
}

}  // namespace media

// The caller takes ownership of the raw pointer, which is null when Open failed.
extern "C" media::MidiPortBackend* zep_open_jack_midi() { return media::JackMidiPorts::Open().release(); }
