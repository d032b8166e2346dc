// Lateness of 10,000 events scheduled through the MIDI bridge to a loopback device (median and
// 99th percentile), beside the bare lateness of the machine's own timer wake-ups measured the
// same way in the same run. Goal: p99 under 1 ms.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Priority.h"
#include "platform/media/midi/MidiBridge.h"
#include "platform/media/midi/MidiDevices.h"

namespace {

constexpr int kEvents = 10000;
constexpr int kTimebase = 9600;    // ticks per quarter
constexpr int kTempo = 500000;     // 1 tick = 52.08 us
constexpr int kSpacingTicks = 4;   // 208 us between events: about two seconds in all

void Report(benchmark::State& state, std::vector<int64_t>& lateNs, const char* prefix) {
  std::sort(lateNs.begin(), lateNs.end());
  const auto at = [&](double q) { return lateNs[static_cast<size_t>(q * (lateNs.size() - 1))] / 1000.0; };
  state.counters[std::string(prefix) + "median_us"] = at(0.5);
  state.counters[std::string(prefix) + "p99_us"] = at(0.99);
  state.counters[std::string(prefix) + "max_us"] = lateNs.back() / 1000.0;
}

void BM_ScheduledMidiLateness(benchmark::State& state) {
  for (auto _ : state) {
    media::MidiBridge bridge;
    const uint32_t h = bridge.OpenClient();
    const uint32_t q1 = bridge.OpenOutputSide(h, kEvents + 16, 4096, 4, 40);
    auto& devices = media::MidiDevices::Instance();
    const int loop = devices.FirstLoopback();
    bridge.OpenOutputPort(q1, loop, 0);
    bridge.SetTimebase(h, kTimebase);
    bridge.SetTempo(h, kTempo);
    bridge.PrepareOutput(q1, 0);

    std::vector<int64_t> arrivals(kEvents, 0);
    std::atomic<int> received{0};
    devices.SetLoopbackObserver([&](const media::MidiInput& in) {
      const int i = (in.bytes[1] << 7) | in.bytes[2];
      if (i < kEvents) arrivals[i] = in.timeNs;
      ++received;
    });
    for (int i = 0; i < kEvents; ++i) {
      MidiEventRecord r{};
      r.deltaTicks = i == 0 ? 0 : kSpacingTicks;
      r.device = loop;
      r.status = 0xB0;  // the event's number in the two data bytes
      r.data1 = static_cast<BYTE>(i >> 7);
      r.data2 = static_cast<BYTE>(i & 0x7F);
      bridge.QueueShort(q1, &r);
    }
    const int64_t startMs = zep::rt::MonotonicNs() / 1000000 + 20;
    const int64_t startNs = startMs * 1000000;
    bridge.TransportCommand(h, 1, static_cast<uint32_t>(startMs));
    while (received < kEvents) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    devices.SetLoopbackObserver(nullptr);
    bridge.TransportCommand(h, 0, 0);

    std::vector<int64_t> late(kEvents);
    for (int i = 0; i < kEvents; ++i) {
      const int64_t target = startNs + static_cast<int64_t>(i) * kSpacingTicks * kTempo * 1000 / kTimebase;
      late[i] = arrivals[i] - target;
    }
    Report(state, late, "midi_");

    // The machine's own timer: absolute wake-ups at the same spacing, on an ordinary thread and
    // on one scheduled as the bridge's thread is (real-time where the system grants it).
    for (bool realTime : {false, true}) {
      std::vector<int64_t> bare(kEvents);
      std::thread t([&] {
        if (realTime) zep::rt::RaiseToRealTime(0, zep::rt::DeviceThreadPriority());
        const int64_t base = zep::rt::MonotonicNs() + 20000000;
        for (int i = 0; i < kEvents; ++i) {
          const int64_t due = base + static_cast<int64_t>(i) * kSpacingTicks * kTempo * 1000 / kTimebase;
          timespec ts{static_cast<time_t>(due / 1000000000), static_cast<long>(due % 1000000000)};
          clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
          bare[i] = zep::rt::MonotonicNs() - due;
        }
      });
      t.join();
      Report(state, bare, realTime ? "timer_rt_" : "timer_");
    }
  }
}
BENCHMARK(BM_ScheduledMidiLateness)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
