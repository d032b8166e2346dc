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
// Chunks start on a cache line: a block of a multiple of 64 bytes (a work event takes 128) then
// spans no more lines than it must, where one starting 16 bytes into a line spans one more.
constexpr std::align_val_t kChunkAlign{64};

// The free blocks of each class are kept as a stack of addresses rather than linked through the
// blocks themselves: taking one then reads the compact stack instead of the cold block, so a
// run of allocations does not wait on one cache miss after another.
//
// One pool per thread, so that taking and giving back a block needs no lock. A block given back
// on another thread than the one it came from joins that thread's stack: every block of a size
// class is interchangeable. The stacks of a thread that ends are left to the process, like the
// chunks the blocks come from.
struct Pool {
  std::vector<void*> free[kClasses];
  // Blocks made per class: each stack has room for all of them, so giving one back never
  // allocates (unless blocks of another thread come in).
  size_t made[kClasses] = {};
};

Pool* NewPool() {
  // Every pool stays listed, so that what a thread left behind is still reachable at exit.
  static std::mutex lock;
  static auto* all = new std::vector<Pool*>;
  std::lock_guard<std::mutex> guard(lock);
  all->push_back(new Pool);
  return all->back();
}

// Initialised with a constant, so that a thread reaches its pool through one thread-local
// look-up and no guard of a dynamic initialisation. The look-up reads the thread's block at a
// fixed offset instead of asking the loader for it on every call: one pointer is all the
// library's own thread-local room, which a library loaded later finds in the room the loader
// keeps for that.
thread_local Pool* t_pool __attribute__((tls_model("initial-exec"))) = nullptr;

Pool& ThePool() {
  Pool* pool = t_pool;
  if (!pool) [[unlikely]] pool = t_pool = NewPool();
  return *pool;
}

}  // namespace

// The slow halves stay out of line, so that taking and giving back a block from a stack that
// has one (or room for one) costs a handful of instructions and no saved registers.
[[gnu::noinline]] void* PoolAllocSlow(size_t cls) {
  Pool& pool = ThePool();
  std::vector<void*>& stack = pool.free[cls];
  if (stack.empty()) {
    const size_t block = cls * kGrain;
    stack.reserve(pool.made[cls] + kPerChunk);
    char* chunk = static_cast<char*>(::operator new(block * kPerChunk, kChunkAlign));
    pool.made[cls] += kPerChunk;
    // Pushed from the end, so that the chunk is handed out in address order.
    for (size_t i = kPerChunk; i-- > 0;) stack.push_back(chunk + i * block);
  }
  void* b = stack.back();
  stack.pop_back();
  return b;
}

[[gnu::noinline]] void PoolFreeSlow(void* p, size_t cls) { ThePool().free[cls].push_back(p); }

void* PoolAlloc(size_t size) {
  const size_t cls = (size + kGrain - 1) / kGrain;
  if (cls == 0 || cls >= kClasses) return ::operator new(size);
  if (Pool* pool = t_pool) [[likely]] {
    std::vector<void*>& stack = pool->free[cls];
    if (!stack.empty()) [[likely]] {
      void* b = stack.back();
      stack.pop_back();
      return b;
    }
  }
  return PoolAllocSlow(cls);
}

void PoolFree(void* p, size_t size) {
  if (!p) return;
  const size_t cls = (size + kGrain - 1) / kGrain;
  if (cls == 0 || cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  if (Pool* pool = t_pool) [[likely]] {
    std::vector<void*>& stack = pool->free[cls];
    if (stack.size() < stack.capacity()) [[likely]] {
      stack.push_back(p);
      return;
    }
  }
  PoolFreeSlow(p, cls);
}

}  // namespace zep::kadel
