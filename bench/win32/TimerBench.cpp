// Period jitter of the multimedia timers: how late each tick of a periodic timer arrives
// after its ideal time (start + n * period). Reports the median and the 99th percentile.
#include "platform/win32/Timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
  std::vector<Clock::time_point> ticks;
  std::atomic<size_t> count{0};
  HANDLE done;
};

void CALLBACK onTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* r = reinterpret_cast<Run*>(user);
  size_t n = r->count.load();
  if (n < r->ticks.size()) {
    r->ticks[n] = Clock::now();
    r->count = n + 1;
    if (n + 1 == r->ticks.size()) SetEvent(r->done);
  }
}

void BM_TimerPeriodJitter(benchmark::State& state) {
  const auto periodMs = static_cast<UINT>(state.range(0));
  const size_t ticks = periodMs == 1 ? 2000 : 60;
  std::vector<double> lateUs;
  // The first timer starts the timer thread; keep that out of the figures.
  timeKillEvent(timeSetEvent(1000, 1, onTick, 0, TIME_ONESHOT));
  for (auto _ : state) {
    Run r;
    r.ticks.resize(ticks);
    r.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto start = Clock::now();
    UINT id = timeSetEvent(periodMs, 1, onTick, reinterpret_cast<DWORD_PTR>(&r), TIME_PERIODIC);
    WaitForSingleObject(r.done, INFINITE);
    timeKillEvent(id);
    CloseHandle(r.done);
    for (size_t k = 0; k < ticks; ++k) {
      auto ideal = start + std::chrono::milliseconds(periodMs * (k + 1));
      lateUs.push_back(std::chrono::duration<double, std::micro>(r.ticks[k] - ideal).count());
    }
  }
  std::sort(lateUs.begin(), lateUs.end());
  state.counters["median_late_us"] = lateUs[lateUs.size() / 2];
  state.counters["p99_late_us"] = lateUs[std::min(lateUs.size() - 1, lateUs.size() * 99 / 100)];
  state.counters["max_late_us"] = lateUs.back();
}

BENCHMARK(BM_TimerPeriodJitter)->Arg(1)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
