// A hundred thousand note events copied into the editors' transfer storage and read back, side
// by side with the same records written raw into a memory stream and read back.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/view/EventTransform.h"
#include "platform/afx/ui/App.h"
#include "platform/com/storage/Storage.h"

namespace {

CWinApp theApp("ZepTransferBench");

constexpr int kEvents = 100000;

// The key follows from the time, so the same index gives the same record in both benchmarks: time
// 100 gives 36 + 100 % 48 = 40.
tagMPEVENT Note(int64_t time) {
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.channel = 1;
  e.time = time;
  e.format = MPTIME_TICKS;
  e.duration = 120;
  e.bytes[0] = 0x91;
  e.bytes[1] = static_cast<BYTE>(36 + time % 48);
  e.bytes[2] = 100;
  return e;
}

void BM_TransferCopyAndPaste(benchmark::State& state) {
  CEventTransform source(nullptr);
  for (int i = 0; i < kEvents; ++i) source.m_events.AddTail(new tagMPEVENT(Note(i * 10)));
  for (auto _ : state) {
    // A fresh storage for every pass, so nothing is written over earlier data. Creating and
    // releasing it is timed, as it is for the stream below.
    IStorage* root = CreateMemoryStorage();
    source.WriteToStorage(root, 0);
    // Destroyed at the end of each pass, after the storage is released, so freeing the loaded
    // events also counts towards the time.
    CEventTransform target(nullptr);
    target.LoadFromStorage(root, 0);
    benchmark::DoNotOptimize(target.m_events.GetCount());
    root->Release();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_TransferCopyAndPaste)->Unit(benchmark::kMillisecond);

void BM_RawRecordsThroughAMemoryStream(benchmark::State& state) {
  std::vector<tagMPEVENT> records;
  for (int i = 0; i < kEvents; ++i) records.push_back(Note(i * 10));
  for (auto _ : state) {
    IStream* stream = nullptr;
    // TRUE ties the memory block to the stream, so the Release below frees both.
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    for (const tagMPEVENT& r : records) stream->Write(&r, sizeof r, nullptr);
    LARGE_INTEGER zero{};
    // Writing leaves the position at the end; without going back to the start the reads would find
    // no data.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    std::vector<tagMPEVENT> read(records.size());
    for (tagMPEVENT& r : read) stream->Read(&r, sizeof r, nullptr);
    benchmark::DoNotOptimize(read.data());
    stream->Release();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_RawRecordsThroughAMemoryStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
