// JACK MIDI ports against a private `jackd -d dummy` and a peer client of the test's own, which
// stamps what it hears and plays a pattern at known frames.
#include "platform/media/midi/jack/JackMidiPorts.h"

#include <gtest/gtest.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/asio/tests/JackServer.h"
#include "platform/media/midi/MidiBridge.h"
#include "platform/media/midi/MidiDevices.h"
#include "platform/rt/Clock.h"

namespace media {
namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 256;
constexpr int64_t kPeriodNs = int64_t{kPeriod} * 1000000000 / kRate;

int64_t Now() { return zep::rt::MonotonicNs(); }

// The server's frame time of a frame, on our monotonic clock.
int64_t FrameNs(jack_client_t* c, jack_nframes_t frame) {
  const int64_t offset = Now() - static_cast<int64_t>(jack_get_time()) * 1000;
  return static_cast<int64_t>(jack_frames_to_time(c, frame)) * 1000 + offset;
}

// A second client: "peer:in" records every message with its frame's time, "peer:out" plays
// three note-ons at fixed frames per cycle while asked to.
class Peer {
 public:
  struct Heard {
    int64_t ns;
    uint8_t bytes[3];
    int length;
  };

  bool Start() {
    jack_status_t status;
    client_ = OpenJackClient("peer", JackNoStartServer, &status);
    if (!client_) return false;
    in_ = jack_port_register(client_, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    out_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(client_, [](jack_nframes_t n, void* arg) { return static_cast<Peer*>(arg)->Process(n); }, this);
    jack_set_xrun_callback(client_, [](void* arg) {
      ++static_cast<Peer*>(arg)->xruns_;
      return 0;
    }, this);
    return in_ && out_ && jack_activate(client_) == 0;
  }
  ~Peer() {
    if (client_) jack_client_close(client_);
  }

  // Cycles the server missed, and the longest delay of a cycle's start (a loaded machine):
  // timing measured across either proves nothing.
  int Xruns() const { return xruns_.load(); }
  int64_t MaxLag() const { return maxLag_.load(); }
  void ResetLag() { maxLag_ = 0; }
  int HeardCount() const { return heard_.load(std::memory_order_acquire); }
  int Cycles() const { return cycles_.load(std::memory_order_acquire); }
  const Heard& HeardAt(int i) const { return log_[i]; }
  bool WaitHeard(int n, int ms = 3000) const {
    for (int i = 0; i < ms && HeardCount() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return HeardCount() >= n;
  }

  // The note-ons of one velocity heard from index `from` on, once `want` of them arrived (or
  // after 3 s): a run's own messages, apart from any late ones of an earlier run.
  std::vector<Heard> Tagged(int from, uint8_t velocity, size_t want) const {
    std::vector<Heard> out;
    for (int waited = 0; waited < 3000; ++waited) {
      out.clear();
      for (int i = from; i < HeardCount(); ++i)
        if (log_[i].length == 3 && log_[i].bytes[2] == velocity) out.push_back(log_[i]);
      if (out.size() >= want) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return out;
  }

  // Plays the pattern in the next `cycles` cycles; returns at once.
  void Play(int cycles) { playCycles_.store(cycles, std::memory_order_release); }
  int PlayedCount() const { return played_.load(std::memory_order_acquire); }
  int64_t PlayedAt(int i) const { return playedNs_[i]; }
  static constexpr std::array<jack_nframes_t, 3> kFrames{10, 100, 200};

 private:
  int Process(jack_nframes_t n) {
    cycles_.fetch_add(1, std::memory_order_release);
    const jack_nframes_t base = jack_last_frame_time(client_);
    // How long after its cycle's start the server got to us: a loaded machine shows here.
    const int64_t lag = Now() - FrameNs(client_, base);
    for (int64_t seen = maxLag_.load(); lag > seen && !maxLag_.compare_exchange_weak(seen, lag);) {
    }
    void* in = jack_port_get_buffer(in_, n);
    for (uint32_t k = 0, count = jack_midi_get_event_count(in); k < count; ++k) {
      jack_midi_event_t ev;
      const int i = heard_.load(std::memory_order_relaxed);
      if (jack_midi_event_get(&ev, in, k) != 0 || i >= static_cast<int>(log_.size())) continue;
      log_[i].ns = FrameNs(client_, base + ev.time);
      log_[i].length = static_cast<int>(std::min<size_t>(ev.size, 3));
      std::copy_n(ev.buffer, log_[i].length, log_[i].bytes);
      heard_.store(i + 1, std::memory_order_release);
    }
    void* out = jack_port_get_buffer(out_, n);
    jack_midi_clear_buffer(out);
    if (playCycles_.load(std::memory_order_acquire) > 0) {
      playCycles_.fetch_sub(1);
      for (jack_nframes_t f : kFrames) {
        const int i = played_.load(std::memory_order_relaxed);
        const uint8_t note[3] = {0x90, static_cast<uint8_t>(i & 0x7F), 100};
        if (i >= static_cast<int>(playedNs_.size()) || jack_midi_event_write(out, f, note, 3) != 0) continue;
        playedNs_[i] = FrameNs(client_, base + f);
        played_.store(i + 1, std::memory_order_release);
      }
    }
    return 0;
  }

  jack_client_t* client_ = nullptr;
  jack_port_t* in_ = nullptr;
  jack_port_t* out_ = nullptr;
  std::array<Heard, 65536> log_{};
  std::atomic<int> heard_{0};
  std::array<int64_t, 1024> playedNs_{};
  std::atomic<int> played_{0};
  std::atomic<int> playCycles_{0};
  std::atomic<int> xruns_{0};
  std::atomic<int64_t> maxLag_{0};
  std::atomic<int> cycles_{0};
};

// One run of a timing measurement. The last one reports. A run that a missed server cycle, a
// late cycle or the trial itself found disturbed (a loaded machine) is run again; when every
// run was disturbed the last checks all but the times, which such a machine cannot keep.
struct Attempt {
  bool last = false;
  bool timed = true;
  bool disturbed = false;
};

template <typename Trial>
void WithoutXruns(Peer& peer, Trial trial) {
  bool undisturbed = false;
  for (int n = 0; n < 6; ++n) {
    const int xruns = peer.Xruns();
    peer.ResetLag();
    Attempt attempt;
    const bool ok = trial(attempt);
    if (peer.Xruns() != xruns || peer.MaxLag() > kPeriodNs / 4 || attempt.disturbed) continue;
    if (ok) return;
    undisturbed = true;
  }
  if (!undisturbed) std::printf("the server's cycles were disturbed in every run: times not checked\n");
  Attempt report{true, undisturbed, false};
  trial(report);
}

int Find(const std::vector<std::string>& names, const std::string& name) {
  auto it = std::find(names.begin(), names.end(), name);
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

class JackMidiPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEP_NEED_JACKD();
    ASSERT_TRUE(server.Start(kRate, kPeriod));
    ASSERT_TRUE(peer.Start());
    ports = JackMidiPorts::Open("zepmidi");
    ASSERT_TRUE(ports);
    for (int i = 0; i < ports->OutputCount(); ++i) outputs.push_back(ports->OutputName(i));
    for (int i = 0; i < ports->InputCount(); ++i) inputs.push_back(ports->InputName(i));
    toPeer = Find(outputs, "peer:in");
    fromPeer = Find(inputs, "peer:out");
  }
  void TearDown() override { ports.reset(); }
  // A new connection takes effect on the server's next cycles: a few of them run (a loaded
  // machine runs them late, and a fixed time would not do).
  void Settle() {
    const int from = peer.Cycles();
    for (int i = 0; i < 5000 && peer.Cycles() - from < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  test::JackServer server;
  Peer peer;
  std::unique_ptr<JackMidiPorts> ports;
  std::vector<std::string> outputs, inputs;
  int toPeer = -1, fromPeer = -1;
};

TEST_F(JackMidiPortsTest, OtherClientsPortsAreDevicesByFullNameAndOpeningConnectsOurs) {
  ASSERT_GE(toPeer, 0);
  ASSERT_GE(fromPeer, 0);
  EXPECT_EQ(Find(outputs, "peer:out"), -1) << "an output port cannot take our messages";
  EXPECT_EQ(Find(inputs, "peer:in"), -1);
  for (const auto& n : outputs) EXPECT_NE(n.rfind("zepmidi", 0), 0u) << n;

  ASSERT_TRUE(ports->OpenOutput(toPeer));
  ASSERT_TRUE(ports->OpenInput(fromPeer));
  jack_status_t status;
  jack_client_t* probe = OpenJackClient("probe2", JackNoStartServer, &status);
  ASSERT_TRUE(probe);
  jack_port_t* in = jack_port_by_name(probe, "peer:in");
  jack_port_t* out = jack_port_by_name(probe, "peer:out");
  const std::string us = ports->ClientName();
  EXPECT_TRUE(jack_port_connected_to(in, (us + ":out_" + std::to_string(toPeer + 1)).c_str()));
  EXPECT_TRUE(jack_port_connected_to(out, (us + ":in_" + std::to_string(fromPeer + 1)).c_str()));
  ports->CloseOutput(toPeer);
  for (int i = 0; i < 200 && jack_port_connected(in) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(jack_port_connected(in), 0);
  EXPECT_FALSE(ports->Send(toPeer, reinterpret_cast<const uint8_t*>("\x90\x40\x40"), 3, Now()))
      << "a closed device takes nothing";
  jack_client_close(probe);

  EXPECT_FALSE(ports->OpenOutput(static_cast<int>(outputs.size())));
  EXPECT_FALSE(ports->OpenInput(-1));
}

// A client that joins after the lists were read is offered once they are read again; a list
// with an open port is kept, so its numbers stay.
TEST_F(JackMidiPortsTest, PortsMadeLaterAreListedOnRefreshUnlessOneIsOpen) {
  jack_status_t status;
  jack_client_t* late = OpenJackClient("late", JackNoStartServer, &status);
  ASSERT_TRUE(late);
  ASSERT_TRUE(jack_port_register(late, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
  ASSERT_TRUE(jack_port_register(late, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0));
  auto names = [&](bool output) {
    std::vector<std::string> list;
    for (int i = 0; i < (output ? ports->OutputCount() : ports->InputCount()); ++i)
      list.push_back(output ? ports->OutputName(i) : ports->InputName(i));
    return list;
  };
  EXPECT_EQ(Find(names(true), "late:in"), -1);
  ASSERT_TRUE(ports->OpenInput(fromPeer));
  EXPECT_FALSE(ports->Refresh(false)) << "an open input keeps the input list";
  EXPECT_EQ(Find(names(false), "late:out"), -1);
  EXPECT_EQ(ports->InputName(fromPeer), "peer:out");
  EXPECT_TRUE(ports->Refresh(true));
  const int lateIn = Find(names(true), "late:in");
  ASSERT_GE(lateIn, 0);
  EXPECT_GE(Find(names(true), "peer:in"), 0);
  ports->CloseInput(fromPeer);
  EXPECT_TRUE(ports->Refresh(false));
  EXPECT_GE(Find(names(false), "late:out"), 0);
  // A list read again still carries messages.
  jack_client_close(late);
  late = nullptr;
  EXPECT_TRUE(ports->Refresh(true));
  EXPECT_EQ(Find(names(true), "late:in"), -1) << "a client gone is no longer offered";
  ASSERT_GE(toPeer = Find(names(true), "peer:in"), 0);
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  Settle();
  ASSERT_TRUE(ports->Send(toPeer, reinterpret_cast<const uint8_t*>("\x90\x41\x40"), 3, Now()));
  ASSERT_TRUE(peer.WaitHeard(1));
  EXPECT_EQ(peer.HeardAt(0).bytes[1], 0x41);
}

// Messages sent at irregular moments arrive exactly one period after their stamps, in order,
// several in one period at their own frames.
TEST_F(JackMidiPortsTest, SendsLandOnePeriodAfterTheirStamp) {
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  Settle();
  WithoutXruns(peer, [&](Attempt& attempt) {
    const bool last = attempt.last;
    const int first = peer.HeardCount();
    static uint8_t run = 0;
    const uint8_t tag = ++run;  // this run's velocity
    std::vector<int64_t> stamps;
    const int gaps_us[] = {700, 1300, 300, 2100, 900, 50, 1700};
    for (int i = 0; i < 60; ++i) {
      const int64_t t = Now();
      const uint8_t note[3] = {0x90, static_cast<uint8_t>(i), tag};
      if (!ports->Send(toPeer, note, 3, t)) {
        if (last) ADD_FAILURE() << "send " << i << " refused";
        return false;
      }
      // A sender held up between its stamp and the ring is late by its own delay.
      if (Now() - t > kPeriodNs / 8) attempt.disturbed = true;
      stamps.push_back(t);
      std::this_thread::sleep_for(std::chrono::microseconds(gaps_us[i % 7]));
    }
    const auto heard = peer.Tagged(first, tag, 60);
    if (heard.size() != 60) {
      if (last) ADD_FAILURE() << "heard " << heard.size() << " of 60";
      return false;
    }
    std::vector<int64_t> late;
    bool ordered = true;
    for (int i = 0; i < 60; ++i) {
      const auto& h = heard[i];
      ordered &= h.bytes[1] == i;
      if (last) {
        EXPECT_EQ(h.bytes[1], i) << "in order";
      }
      late.push_back(h.ns - stamps[i] - kPeriodNs);
    }
    std::sort(late.begin(), late.end());
    const int64_t lo = late.front(), median = late[late.size() / 2], hi = late.back();
    // A message piled at a cycle's first frame would be up to a period early; one that missed
    // its cycle (a server running behind) is at most a period late. The bound leaves room for
    // the server's clock estimate on a loaded machine.
    constexpr int64_t kBound = kPeriodNs / 4;
    const bool ok = lo > -kBound && std::abs(median) < kBound && hi < kPeriodNs + kBound;
    if (last && attempt.timed) {
      EXPECT_GT(lo, -kBound) << "earliest " << lo << " ns against one period after its stamp";
      EXPECT_LT(std::abs(median), kBound) << "median " << median << " ns";
      EXPECT_LT(hi, kPeriodNs + kBound) << "latest " << hi << " ns";
    }
    return ordered && (ok || !attempt.timed);
  });
}

TEST_F(JackMidiPortsTest, MessageStampedAheadWaitsForItsCycleAndLateOnesGoFirst) {
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  Settle();
  WithoutXruns(peer, [&](Attempt& attempt) {
    const bool last = attempt.last;
    const int first = peer.HeardCount();
    const uint8_t ahead[3] = {0x90, 1, 1}, late[3] = {0x90, 2, 2};
    const int64_t t = Now() + 30'000'000;
    if (!ports->Send(toPeer, ahead, 3, t) || !ports->Send(toPeer, late, 3, Now() - 50'000'000)) return false;
    if (!peer.WaitHeard(first + 2)) {
      if (last) ADD_FAILURE() << "heard " << peer.HeardCount() - first << " of 2";
      return false;
    }
    const auto& a = peer.HeardAt(first);
    const auto& b = peer.HeardAt(first + 1);
    // The ring keeps order: the late message waits behind the one stamped ahead, then goes at once.
    const bool timesOk = std::abs(static_cast<double>(a.ns - t - kPeriodNs)) < kPeriodNs / 8.0 && b.ns - a.ns <= kPeriodNs;
    if (last) {
      EXPECT_EQ(a.bytes[1], 1);
      EXPECT_EQ(b.bytes[1], 2);
      if (attempt.timed) {
        EXPECT_NEAR(static_cast<double>(a.ns - t), kPeriodNs, kPeriodNs / 8.0);
        EXPECT_LE(b.ns - a.ns, kPeriodNs);
      }
    }
    return a.bytes[1] == 1 && b.bytes[1] == 2 && (timesOk || !attempt.timed);
  });
}

// Bursts larger than one cycle's port buffer holds (a parameter dump, a chord on every channel)
// arrive whole and in order, the rest carried into the cycles after.
TEST_F(JackMidiPortsTest, BurstsBeyondOneCyclesBufferArriveWholeAndInOrder) {
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  Settle();
  struct Burst {
    int count;
    int length;      // bytes a message
    int64_t spread;  // stamps spread evenly over this many ns; 0: all at one moment
  };
  const Burst bursts[] = {
      {160, 3, 0}, {160, 3, kPeriodNs}, {600, 3, 0}, {300, 2, kPeriodNs / 2}, {100, 12, 0}, {900, 3, 3 * kPeriodNs}, {3000, 3, 0},
  };
  uint8_t tag = 0;
  for (const Burst& b : bursts) {
    SCOPED_TRACE(testing::Message() << b.count << " messages of " << b.length << " bytes over " << b.spread << " ns");
    const int first = peer.HeardCount();
    ++tag;
    const int64_t t = Now();
    for (int i = 0; i < b.count; ++i) {
      // The sequence number in the status (kind and channel) and the first data byte; the tag last.
      std::vector<uint8_t> m(static_cast<size_t>(b.length), 0);
      m[0] = static_cast<uint8_t>(b.length == 2 ? 0xC0 | (i >> 7) : 0x80 + (i >> 7));
      m[1] = static_cast<uint8_t>(i & 0x7F);
      if (b.length > 2) m[2] = tag;
      if (b.length > 3) m[0] = 0xF0, m.back() = 0xF7, m[2] = tag, m[3] = static_cast<uint8_t>(i >> 7);
      ASSERT_TRUE(ports->Send(toPeer, m.data(), b.length, t + (b.count > 1 ? b.spread * i / (b.count - 1) : 0)))
          << "send " << i;
    }
    std::vector<int> order;
    for (int waited = 0; waited < 3000; ++waited) {
      order.clear();
      for (int i = first; i < peer.HeardCount(); ++i) {
        const auto& h = peer.HeardAt(i);
        if (b.length == 2) order.push_back((h.bytes[0] & 0x0F) << 7 | h.bytes[1]);
        else if (h.bytes[2] == tag) order.push_back(b.length > 3 ? h.bytes[1] : (h.bytes[0] - 0x80) << 7 | h.bytes[1]);
      }
      if (static_cast<int>(order.size()) >= b.count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(static_cast<int>(order.size()), b.count);
    for (int i = 0; i < b.count; ++i) ASSERT_EQ(order[i], b.length > 3 ? (i & 0x7F) : i) << "at " << i;
  }
}

TEST_F(JackMidiPortsTest, LongExclusiveMessagesPassWhole) {
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  Settle();
  std::vector<uint8_t> sysex(600, 0x11);
  sysex.front() = 0xF0;
  sysex.back() = 0xF7;
  ASSERT_TRUE(ports->Send(toPeer, sysex.data(), static_cast<int>(sysex.size()), Now()));
  ASSERT_TRUE(peer.WaitHeard(1));
  EXPECT_EQ(peer.HeardAt(0).bytes[0], 0xF0);
  EXPECT_FALSE(ports->Send(toPeer, sysex.data(), 0, Now()));
  std::vector<uint8_t> huge(1 << 20, 0x22);
  EXPECT_FALSE(ports->Send(toPeer, huge.data(), static_cast<int>(huge.size()), Now()))
      << "more than the ring holds is refused, not waited for";
}

// Input carries the frame's capture time (one period before the cycle that hands it over), in
// order, and reaches the sink on a thread of ours, not the server's real-time thread.
TEST_F(JackMidiPortsTest, InputIsStampedByItsFrameAndDeliveredOffTheRealTimeThread) {
  struct Got {
    int port;
    uint8_t key;
    int64_t ns;
    pthread_t thread;
  };
  std::mutex m;
  std::vector<Got> got;
  ports->SetInputSink([&](int port, const uint8_t* bytes, int length, int64_t ns) {
    std::lock_guard<std::mutex> lock(m);
    if (length == 3) got.push_back({port, bytes[1], ns, pthread_self()});
  });
  ASSERT_TRUE(ports->OpenInput(fromPeer));
  Settle();
  WithoutXruns(peer, [&](Attempt& attempt) {
    const bool last = attempt.last;
    const int first = peer.PlayedCount();
    size_t have = 0;
    {
      std::lock_guard<std::mutex> lock(m);
      have = got.size();
    }
    peer.Play(8);
    for (int i = 0; i < 3000; ++i) {
      {
        std::lock_guard<std::mutex> lock(m);
        if (got.size() >= have + 24) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> lock(m);
    if (got.size() != have + 24 || peer.PlayedCount() != first + 24) {
      if (last) ADD_FAILURE() << "heard " << got.size() - have << " of " << peer.PlayedCount() - first;
      return false;
    }
    // Each stamp is its frame's time one period (as the server measures it) before the cycle
    // that hands it over: the same distance before the time the peer wrote it, for every
    // event, whichever frame of its cycle it sits at.
    const pthread_t rt = ports->ProcessThread();
    bool ok = true;
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int i = 0; i < 24; ++i) {
      const Got& g = got[have + i];
      const int64_t early = peer.PlayedAt(first + i) - g.ns;
      lo = std::min(lo, early);
      hi = std::max(hi, early);
      ok &= g.port == fromPeer && g.key == ((first + i) & 0x7F) && !pthread_equal(g.thread, rt);
      if (last) {
        EXPECT_EQ(g.port, fromPeer);
        EXPECT_EQ(g.key, (first + i) & 0x7F);
        EXPECT_FALSE(pthread_equal(g.thread, rt)) << "delivered on the process thread";
      }
    }
    if (attempt.timed) ok &= hi - lo <= kPeriodNs / 16 && lo > kPeriodNs / 2 && hi < kPeriodNs * 3 / 2;
    if (last && attempt.timed) {
      EXPECT_LE(hi - lo, kPeriodNs / 16) << "stamps " << lo << " to " << hi << " ns before the peer's frames";
      EXPECT_GT(lo, kPeriodNs / 2);
      EXPECT_LT(hi, kPeriodNs * 3 / 2);
    }
    return ok;
  });
  ports->CloseInput(fromPeer);
  auto count = [&] {
    std::lock_guard<std::mutex> lock(m);
    return got.size();
  };
  const size_t before = count();
  peer.Play(2);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(count(), before) << "a closed input delivers nothing";
}

TEST_F(JackMidiPortsTest, DeadServerFailsSendsAtOnce) {
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  ASSERT_TRUE(ports->OpenInput(fromPeer));
  server.Kill();
  const uint8_t note[3] = {0x90, 60, 100};
  const auto start = std::chrono::steady_clock::now();
  bool failed = false;
  // Sends never wait: until the client notices, they fill the ring; then every one fails.
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    if (!ports->Send(toPeer, note, 3, Now()) && !ports->Alive()) {
      failed = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(failed);
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(ports->Send(toPeer, note, 3, Now()));
  EXPECT_FALSE(ports->SendWaits(toPeer, 3)) << "a dead server's port never drains";
  EXPECT_FALSE(ports->OpenOutput(toPeer == 0 ? 1 : 0));
  ports->CloseOutput(toPeer);
  ports->CloseInput(fromPeer);
  ports.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2)) << "nothing waits for a dead server";
}

TEST(JackMidiPorts, NoServerNoBackend) {
  setenv("JACK_DEFAULT_SERVER", "zep-no-such-server", 1);
  EXPECT_EQ(JackMidiPorts::Open(), nullptr);
  EXPECT_EQ(zep_open_jack_midi(), nullptr);
}

// The device set of the process lists the server's ports between the ALSA ports and the
// loopback devices and sends through them; this is the program's first use of the set.
TEST_F(JackMidiPortsTest, DeviceSetListsServerPortsBeforeTheLoopbacks) {
  auto& devices = MidiDevices::Instance();
  int toPeerDevice = -1;
  std::string name;
  for (int d = 0; d < devices.OutputCount(); ++d)
    if (devices.OutputName(d, &name) && name == "peer:in") toPeerDevice = d;
  ASSERT_GE(toPeerDevice, 0);
  EXPECT_LT(toPeerDevice, devices.FirstLoopback());
  ASSERT_TRUE(devices.OutputName(devices.FirstLoopback(), &name));
  EXPECT_EQ(name, std::string(kLoopbackName) + " 1");
  int fromPeerDevice = -1;
  for (int d = 0; d < devices.InputCount(); ++d)
    if (devices.InputName(d, &name) && name == "peer:out") fromPeerDevice = d;
  ASSERT_GE(fromPeerDevice, 0);
  EXPECT_LT(fromPeerDevice, devices.InputCount() - kLoopbackDevices);
  ASSERT_TRUE(devices.InputName(devices.InputCount() - kLoopbackDevices, &name));
  EXPECT_EQ(name, std::string(kLoopbackName) + " 1");

  std::mutex m;
  std::vector<int> keys;
  devices.SetInputSink([&](const MidiInput& in) {
    std::lock_guard<std::mutex> lock(m);
    if (in.device == fromPeerDevice) keys.push_back(in.bytes[1]);
  });
  ASSERT_TRUE(devices.OpenOutput(toPeerDevice));
  ASSERT_TRUE(devices.OpenInput(fromPeerDevice));
  Settle();
  const uint8_t note[3] = {0x90, 64, 100};
  ASSERT_TRUE(devices.Send(toPeerDevice, note, 3));
  ASSERT_TRUE(peer.WaitHeard(1));
  EXPECT_EQ(peer.HeardAt(0).bytes[1], 64);
  peer.Play(1);
  for (int i = 0; i < 2000; ++i) {
    {
      std::lock_guard<std::mutex> lock(m);
      if (keys.size() >= 3) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  {
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(keys, (std::vector<int>{0, 1, 2}));
  }
  devices.SetInputSink(nullptr);

  // A port made later is listed again before the loopbacks once its direction is closed.
  jack_status_t status;
  jack_client_t* late = OpenJackClient("late", JackNoStartServer, &status);
  ASSERT_TRUE(late);
  ASSERT_TRUE(jack_port_register(late, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0));
  auto outputNamed = [&](const std::string& wanted) {
    for (int d = 0; d < devices.OutputCount(); ++d)
      if (devices.OutputName(d, &name) && name == wanted) return d;
    return -1;
  };
  devices.Refresh(true);
  EXPECT_EQ(outputNamed("late:in"), -1) << "an open device keeps the list";
  devices.CloseOutput(toPeerDevice);
  devices.Refresh(true);
  const int lateDevice = outputNamed("late:in");
  EXPECT_GE(lateDevice, 0);
  EXPECT_LT(lateDevice, devices.FirstLoopback());
  EXPECT_EQ(outputNamed(std::string(kLoopbackName) + " 1"), devices.FirstLoopback());
  jack_client_close(late);
  devices.Refresh(true);
  toPeerDevice = outputNamed("peer:in");
  ASSERT_GE(toPeerDevice, 0);
  ASSERT_TRUE(devices.OpenOutput(toPeerDevice));

  // Records the bridge schedules reach the port at their deadlines plus one period: its
  // thread's wake-up delay does not reach the port unless it exceeds what the period leaves.
  WithoutXruns(peer, [&](Attempt& attempt) {
    const bool last = attempt.last;
    MidiBridge bridge;
    const uint32_t h = bridge.OpenClient();
    const uint32_t q1 = bridge.OpenOutputSide(h, 128, 4096, 4, 40);
    EXPECT_EQ(bridge.OpenOutputPort(q1, toPeerDevice, 0), 1);
    EXPECT_EQ(bridge.SetTimebase(h, 960), 1);
    EXPECT_EQ(bridge.SetTempo(h, 500000), 1);  // 24 ticks = 12.5 ms
    EXPECT_EQ(bridge.PrepareOutput(q1, 0), 1);
    Settle();
    static uint8_t run = 0;
    const uint8_t tag = ++run;  // this run's velocity
    constexpr int kNotes = 30;
    for (int i = 0; i < kNotes; ++i) {
      MidiEventRecord r{};
      r.deltaTicks = i == 0 ? 0 : 24;
      r.device = toPeerDevice;
      r.source = 1;
      r.status = 0x90;
      r.data1 = static_cast<uint8_t>(20 + i);
      r.data2 = tag;
      EXPECT_EQ(bridge.QueueShort(q1, &r), 1);
    }
    const int first = peer.HeardCount();
    const uint32_t now = MidiBridge::Milliseconds();
    const int64_t start = static_cast<int64_t>(now + 30) * 1000000;
    EXPECT_EQ(bridge.TransportCommand(h, 1, now + 30), 1);
    const auto heardNotes = peer.Tagged(first, tag, kNotes);
    // A server that misses its clients' cycles loses what they wrote then: only then may a
    // few notes be missing, the rest still in order.
    const size_t need = attempt.timed ? kNotes : kNotes - 3;
    if (heardNotes.size() < need) {
      if (last) ADD_FAILURE() << "heard " << heardNotes.size() << " of " << kNotes;
      return false;
    }
    std::vector<int64_t> late;
    bool ordered = true;
    for (size_t k = 0; k < heardNotes.size(); ++k) {
      const auto& heard = heardNotes[k];
      const int i = heard.bytes[1] - 20;
      ordered &= i >= 0 && i < kNotes && (k == 0 || heard.bytes[1] > heardNotes[k - 1].bytes[1]);
      late.push_back(heard.ns - (start + i * 12'500'000) - kPeriodNs);
    }
    std::sort(late.begin(), late.end());
    // None early; most exact. A note whose thread woke later than the period allows is late by
    // the machine's doing, not the stamp's.
    const int64_t lo = late.front(), median = late[late.size() / 2];
    const bool timesOk = lo > -kPeriodNs / 8 && std::abs(median) < kPeriodNs / 4;
    if (last) {
      EXPECT_TRUE(ordered);
      if (attempt.timed) {
        EXPECT_GT(lo, -kPeriodNs / 8) << "earliest " << lo << " ns against deadline and one period";
        EXPECT_LT(std::abs(median), kPeriodNs / 4) << "median " << median << " ns";
      }
    }
    bridge.TransportCommand(h, 0, 0);
    bridge.CloseClient(h);
    return ordered && (timesOk || !attempt.timed);
  });

  // Direct sends through the bridge: a burst larger than the port's queue is refused in part,
  // and a caller that sends each refused record again (as the program's direct queue does)
  // loses nothing and keeps the order. What the port can never take is given up at once, so
  // such a caller is never held for ever.
  MidiBridge bridge;
  const uint32_t h = bridge.OpenClient();
  const uint32_t q1 = bridge.OpenOutputSide(h, 128, 4096, 4, 40);
  ASSERT_EQ(bridge.OpenOutputPort(q1, toPeerDevice, 0), 1);
  Settle();
  const int first = peer.HeardCount();
  const int xruns = peer.Xruns();
  // Numbered control changes: the channel and both data bytes hold the number.
  auto numbered = [&](int i) {
    MidiEventRecord r{};
    r.device = toPeerDevice;
    r.status = static_cast<uint8_t>(0xB0 | ((i >> 14) & 0x0F));
    r.data1 = static_cast<uint8_t>(i & 0x7F);
    r.data2 = static_cast<uint8_t>((i >> 7) & 0x7F);
    return r;
  };
  // Until the queue has refused a few (a sender held up by a loaded machine lets it drain).
  int refused = 0, sent = 0;
  while (sent < 40000 && (refused < 10 || sent < 5000)) {
    MidiEventRecord r = numbered(sent);
    if (bridge.SendShort(q1, &r) == 1) {
      ++sent;
    } else {
      ++refused;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  EXPECT_GT(refused, 0) << "the port's queue never filled";
  peer.WaitHeard(first + sent, 10000);
  int next = 0, backwards = -1, heardCount = 0;
  for (int k = first; k < peer.HeardCount(); ++k) {
    const auto& heard = peer.HeardAt(k);
    if (heard.length != 3 || (heard.bytes[0] & 0xF0) != 0xB0) continue;
    const int i = heard.bytes[1] | heard.bytes[2] << 7 | (heard.bytes[0] & 0x0F) << 14;
    if (i < next && backwards < 0) backwards = i;
    next = i + 1;
    ++heardCount;
  }
  EXPECT_EQ(backwards, -1) << "out of order or repeated: message " << backwards;
  // A server that missed cycles loses what its clients wrote in them.
  if (peer.Xruns() == xruns) {
    EXPECT_EQ(heardCount, sent) << "messages lost";
  }

  // A stop after a burst that filled the port's queue: every note that went out gets its
  // note-off, the offs waiting for room rather than dropped.
  {
    ASSERT_EQ(bridge.TransportCommand(h, 1, MidiBridge::Milliseconds()), 1);
    const int before = peer.HeardCount();
    const int xrunsBefore = peer.Xruns();
    int ons = 0, full = 0;
    // Ended at a refusal, so the stop meets the queue full. A sender slowed by a busy machine
    // needs more notes before the server's cycles fall behind it.
    while (ons < 60000) {
      MidiEventRecord r{};
      r.device = toPeerDevice;
      r.status = static_cast<uint8_t>(0x90 | (ons >> 7 & 0x0F));
      r.data1 = static_cast<uint8_t>(ons & 0x7F);
      r.data2 = 100;
      if (bridge.SendShort(q1, &r) == 1) {
        ++ons;
      } else {
        if (++full >= 10 && ons >= 5000) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    }
    ASSERT_GT(full, 0) << "the port's queue never filled";
    ASSERT_EQ(bridge.TransportCommand(h, 0, 0), 1);
    auto offs = [&] {
      int n = 0;
      for (int k = before; k < peer.HeardCount(); ++k) {
        const auto& heard = peer.HeardAt(k);
        const int kind = heard.bytes[0] & 0xF0;
        if (heard.length == 3 && (kind == 0x80 || (kind == 0x90 && !heard.bytes[2]))) ++n;
      }
      return n;
    };
    peer.WaitHeard(before + 2 * ons, 10000 + ons / 2);
    if (peer.Xruns() == xrunsBefore) {
      EXPECT_EQ(offs(), ons) << "notes left sounding after the stop";
    }
  }

  std::vector<uint8_t> tooLong(70000, 0x11);
  tooLong.front() = 0xF0;
  tooLong.back() = 0xF7;
  struct Refusal {
    const char* what;
    bool closeDevice;
    bool exclusive;
  };
  const Refusal refusals[] = {{"longer than the port takes", false, true}, {"device closed", true, false}};
  for (const Refusal& c : refusals) {
    if (c.closeDevice) devices.CloseOutput(toPeerDevice);
    MidiEventRecord r = numbered(0);
    if (c.exclusive) {
      r.status = 0xF0;
      r.length = static_cast<int>(tooLong.size());
      r.data = tooLong.data();
    }
    EXPECT_EQ(c.exclusive ? bridge.SendLong(q1, &r) : bridge.SendShort(q1, &r), 1) << c.what;
  }
  bridge.CloseClient(h);
  devices.CloseInput(fromPeerDevice);
}

}  // namespace
}  // namespace media
