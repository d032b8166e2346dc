#include "kadel/work/EventPool.h"

#include <mutex>
#include <new>
#include <vector>

namespace zep::kadel {

namespace {

// One free list per size class of 16 bytes, up to 1 KB; larger sizes use the heap.
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;
constexpr size_t kPerChunk = 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  std::mutex lock;
  FreeBlock* free[kClasses] = {};
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // lives to the end of the process, like the blocks it hands out
  return *pool;
}

}  // namespace

void* PoolAlloc(size_t size) {
  const size_t cls = (size + kGrain - 1) / kGrain;
  if (cls == 0 || cls >= kClasses) return ::operator new(size);
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  if (!pool.free[cls]) {
    const size_t block = cls * kGrain;
    char* chunk = static_cast<char*>(::operator new(block * kPerChunk));
    for (size_t i = 0; i < kPerChunk; ++i) {
      auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
      b->next = pool.free[cls];
      pool.free[cls] = b;
    }
  }
  FreeBlock* b = pool.free[cls];
  pool.free[cls] = b->next;
  return b;
}

void PoolFree(void* p, size_t size) {
  if (!p) return;
  const size_t cls = (size + kGrain - 1) / kGrain;
  if (cls == 0 || cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  auto* b = static_cast<FreeBlock*>(p);
  b->next = pool.free[cls];
  pool.free[cls] = b;
}

}  // namespace zep::kadel
