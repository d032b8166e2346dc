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
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/asio/tests/JackServer.h"
#include "platform/media/midi/MidiDevices.h"
#include "platform/rt/Clock.h"

namespace media {
namespace {

constexpr int kRate = 48000;
constexpr int kPeriod = 256;
constexpr int64_t kPeriodNs = int64_t{kPeriod} * 1000000000 / kRate;
constexpr int64_t kFrameNs = 1000000000 / kRate + 1;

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
    client_ = jack_client_open("peer", JackNoStartServer, &status);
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

  // Cycles the server missed (a loaded machine): timing measured across one proves nothing.
  int Xruns() const { return xruns_.load(); }
  int HeardCount() const { return heard_.load(std::memory_order_acquire); }
  const Heard& HeardAt(int i) const { return log_[i]; }
  bool WaitHeard(int n, int ms = 3000) const {
    for (int i = 0; i < ms && HeardCount() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return HeardCount() >= n;
  }

  // Plays the pattern in the next `cycles` cycles; returns at once.
  void Play(int cycles) { playCycles_.store(cycles, std::memory_order_release); }
  int PlayedCount() const { return played_.load(std::memory_order_acquire); }
  int64_t PlayedAt(int i) const { return playedNs_[i]; }
  static constexpr std::array<jack_nframes_t, 3> kFrames{10, 100, 200};

 private:
  int Process(jack_nframes_t n) {
    const jack_nframes_t base = jack_last_frame_time(client_);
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
  std::array<Heard, 1024> log_{};
  std::atomic<int> heard_{0};
  std::array<int64_t, 1024> playedNs_{};
  std::atomic<int> played_{0};
  std::atomic<int> playCycles_{0};
  std::atomic<int> xruns_{0};
};

// Runs a timing measurement until one runs without a missed server cycle (a loaded machine);
// the trial checks quietly, and its last run (or a failure without a missed cycle) reports.
template <typename Trial>
void WithoutXruns(const Peer& peer, Trial trial) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int xruns = peer.Xruns();
    const bool ok = trial(false);
    if (peer.Xruns() != xruns) continue;
    if (!ok) trial(true);
    return;
  }
  trial(true);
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
  // A new connection takes effect on the server's next cycles.
  static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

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
  jack_client_t* probe = jack_client_open("probe2", JackNoStartServer, &status);
  ASSERT_TRUE(probe);
  jack_port_t* in = jack_port_by_name(probe, "peer:in");
  jack_port_t* out = jack_port_by_name(probe, "peer:out");
  const std::string us = ports->ClientName();
  EXPECT_TRUE(jack_port_connected_to(in, (us + ":out_" + std::to_string(toPeer + 1)).c_str()));
  EXPECT_TRUE(jack_port_connected_to(out, (us + ":in_" + std::to_string(fromPeer + 1)).c_str()));
  ports->CloseOutput(toPeer);
  EXPECT_EQ(jack_port_connected(in), 0);
  EXPECT_FALSE(ports->Send(toPeer, reinterpret_cast<const uint8_t*>("\x90\x40\x40"), 3, Now()))
      << "a closed device takes nothing";
  jack_client_close(probe);

  EXPECT_FALSE(ports->OpenOutput(static_cast<int>(outputs.size())));
  EXPECT_FALSE(ports->OpenInput(-1));
}

// Messages sent at irregular moments arrive exactly one period after their stamps, in order,
// several in one period at their own frames.
TEST_F(JackMidiPortsTest, SendsLandOnePeriodAfterTheirStamp) {
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  Settle();
  WithoutXruns(peer, [&](bool last) {
    const int first = peer.HeardCount();
    std::vector<int64_t> stamps;
    const int gaps_us[] = {700, 1300, 300, 2100, 900, 50, 1700};
    for (int i = 0; i < 60; ++i) {
      const int64_t t = Now();
      const uint8_t note[3] = {0x90, static_cast<uint8_t>(i), 90};
      if (!ports->Send(toPeer, note, 3, t)) {
        if (last) ADD_FAILURE() << "send " << i << " refused";
        return false;
      }
      stamps.push_back(t);
      std::this_thread::sleep_for(std::chrono::microseconds(gaps_us[i % 7]));
    }
    if (!peer.WaitHeard(first + 60)) {
      if (last) ADD_FAILURE() << "heard " << peer.HeardCount() - first << " of 60";
      return false;
    }
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (int i = 0; i < 60; ++i) {
      const auto& h = peer.HeardAt(first + i);
      if (last) {
        EXPECT_EQ(h.bytes[1], i) << "in order";
      }
      const int64_t late = h.ns - stamps[i] - kPeriodNs;
      lo = std::min(lo, late);
      hi = std::max(hi, late);
    }
    if (!last) return lo > -kPeriodNs / 8 && hi < kPeriodNs / 8;
    // A message piled at a cycle's first frame would be up to a period early.
    EXPECT_GT(lo, -kPeriodNs / 8) << "earliest " << lo << " ns against one period after its stamp";
    EXPECT_LT(hi, kPeriodNs / 8) << "latest " << hi << " ns";
    return true;
  });
}

TEST_F(JackMidiPortsTest, MessageStampedAheadWaitsForItsCycleAndLateOnesGoFirst) {
  ASSERT_TRUE(ports->OpenOutput(toPeer));
  Settle();
  WithoutXruns(peer, [&](bool last) {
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
    const bool ok = a.bytes[1] == 1 && std::abs(static_cast<double>(a.ns - t - kPeriodNs)) < kPeriodNs / 8.0 &&
                    b.bytes[1] == 2 && b.ns - a.ns <= kPeriodNs;
    if (last) {
      EXPECT_EQ(a.bytes[1], 1);
      EXPECT_NEAR(static_cast<double>(a.ns - t), kPeriodNs, kPeriodNs / 8.0);
      EXPECT_EQ(b.bytes[1], 2);
      EXPECT_LE(b.ns - a.ns, kPeriodNs);
    }
    return ok;
  });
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
  WithoutXruns(peer, [&](bool last) {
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
    const pthread_t rt = ports->ProcessThread();
    bool ok = true;
    for (int i = 0; i < 24; ++i) {
      const Got& g = got[have + i];
      const double early = static_cast<double>(peer.PlayedAt(first + i) - g.ns);
      ok &= g.port == fromPeer && g.key == ((first + i) & 0x7F) && std::abs(early - kPeriodNs) <= 2.0 * kFrameNs &&
            !pthread_equal(g.thread, rt);
      if (last) {
        EXPECT_EQ(g.port, fromPeer);
        EXPECT_EQ(g.key, (first + i) & 0x7F);
        EXPECT_NEAR(early, kPeriodNs, 2.0 * kFrameNs) << i;
        EXPECT_FALSE(pthread_equal(g.thread, rt));
      }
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
  devices.CloseOutput(toPeerDevice);
  devices.CloseInput(fromPeerDevice);
  devices.SetInputSink(nullptr);
}

}  // namespace
}  // namespace media
