// The cost of marking a real-time scope (platform/rt/RealTime.h) beside the same loop without
// the mark: the mark is an increment and a decrement of a thread-local counter reached from
// another module, and costs a few nanoseconds at most.
#include <benchmark/benchmark.h>

#include "platform/rt/RealTime.h"

namespace {

// A loop body the compiler keeps: one add through an escaped value.
void EmptyLoop(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(value);
    ++value;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(EmptyLoop);

void MarkedLoop(benchmark::State& state) {
  int value = 0;
  for (auto _ : state) {
    const zep::rt::RealTimeScope marked;
    benchmark::DoNotOptimize(value);
    ++value;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(MarkedLoop);

// A mark inside another, as a mixing engine's buffer inside the device's callback.
void NestedMarkedLoop(benchmark::State& state) {
  int value = 0;
  const zep::rt::RealTimeScope outer;
  for (auto _ : state) {
    const zep::rt::RealTimeScope marked;
    benchmark::DoNotOptimize(value);
    ++value;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(NestedMarkedLoop);

}  // namespace

BENCHMARK_MAIN();
