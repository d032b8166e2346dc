// Archive serialisation of one million small objects, stored and loaded through a memory file.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/afx/Archive.h"
#include "platform/afx/List.h"

namespace {

// Its serialised payload is seven bytes, a four-byte LONG and three single bytes, in addition to
// what the archive writes to identify each object.
class CBenchEvent : public CObject {
  DECLARE_SERIAL(CBenchEvent)
 public:
  LONG time = 0;
  BYTE status = 0x90;
  BYTE data1 = 60;
  BYTE data2 = 100;
  // Loading must read the fields in the order and widths they were stored, since the stream
  // carries no field names.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << time << status << data1 << data2;
    else
      ar >> time >> status >> data1 >> data2;
  }
};
IMPLEMENT_SERIAL(CBenchEvent, CObject, 1)

constexpr int kObjects = 1000000;

struct Events {
  // Holds bare pointers to the events in `owned`, which frees them.
  CObList list;
  std::vector<std::unique_ptr<CBenchEvent>> owned;
  Events() {
    for (int i = 0; i < kObjects; ++i) {
      owned.push_back(std::make_unique<CBenchEvent>());
      owned.back()->time = i * 10;
      list.AddTail(owned.back().get());
    }
  }
};

void StoreList(CMemFile& file, CObList& list) {
  // Emptying the file first keeps its length that of one store, however often it is reused.
  file.SetLength(0);
  file.SeekToBegin();
  CArchive ar(&file, CArchive::store);
  list.Serialize(ar);
  // Closing flushes the archive's buffer, so callers can then read the full length.
  ar.Close();
}

void BM_StoreMillionObjects(benchmark::State& state) {
  Events events;
  CMemFile file(1 << 20);
  for (auto _ : state) {
    StoreList(file, events.list);
    benchmark::DoNotOptimize(file.GetLength());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.GetLength()));
}
BENCHMARK(BM_StoreMillionObjects)->Unit(benchmark::kMillisecond);

void BM_LoadMillionObjects(benchmark::State& state) {
  Events events;
  CMemFile file(1 << 20);
  StoreList(file, events.list);
  for (auto _ : state) {
    // The store, and each earlier load, leaves the position past the data.
    file.SeekToBegin();
    CObList loaded;
    {
      CArchive ar(&file, CArchive::load);
      loaded.Serialize(ar);
    }
    // Loading allocates the objects and the list does not free them, so they are deleted here,
    // untimed.
    state.PauseTiming();
    while (!loaded.IsEmpty()) delete loaded.RemoveHead();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.GetLength()));
}
BENCHMARK(BM_LoadMillionObjects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
