#include "platform/afx/Pool.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace zep::afx::pool {

namespace {

constexpr size_t kPerChunk = 1024;
// Chunks start on a cache line: a block of a multiple of 64 bytes (a work event takes 128) then
// spans no more lines than it must, where one starting 16 bytes into a line spans one more.
constexpr std::align_val_t kChunkAlign{64};

Pool* NewPool() {
  // Every pool stays listed, so that what a thread left behind is still reachable at exit. The
  // stacks of a thread that ends are left to the process, like the chunks the blocks come from.
  static std::mutex lock;
  static auto* all = new std::vector<Pool*>;
  std::lock_guard<std::mutex> guard(lock);
  all->push_back(new Pool);
  return all->back();
}

// Room in the stack for at least n blocks; the blocks it holds stay.
void Reserve(Stack& stack, size_t n) {
  if (static_cast<size_t>(stack.cap - stack.base) >= n) return;
  const size_t held = static_cast<size_t>(stack.top - stack.base);
  auto** room = static_cast<void**>(::operator new(n * sizeof(void*)));
  if (held) std::memcpy(room, stack.base, held * sizeof(void*));
  ::operator delete(stack.base);
  stack.base = room;
  stack.top = room + held;
  stack.cap = room + n;
}

Pool& ThePool() {
  Pool* pool = t_pool;
  if (!pool) [[unlikely]] pool = t_pool = NewPool();
  return *pool;
}

}  // namespace

thread_local constinit Pool* t_pool __attribute__((tls_model("initial-exec"))) = nullptr;

[[gnu::noinline]] void* AllocSlow(size_t size, bool apart) {
  const size_t cls = ClassOf(size);
  if (cls == 0 || cls >= kClasses) return ::operator new(size);
  Pool& pool = ThePool();
  const size_t at = StackOf(size, apart);
  Stack& stack = pool.free[at];
  if (stack.top == stack.base) {
    const size_t block = cls * kGrain;
    Reserve(stack, pool.made[at] + kPerChunk);
    char* chunk = static_cast<char*>(::operator new(block * kPerChunk, kChunkAlign));
    pool.made[at] += kPerChunk;
    // Pushed from the end, so that the chunk is handed out in address order.
    for (size_t i = kPerChunk; i-- > 0;) *stack.top++ = chunk + i * block;
  }
  return *--stack.top;
}

[[gnu::noinline]] void FreeSlow(void* p, size_t size, bool apart) {
  if (!p) return;
  const size_t cls = ClassOf(size);
  if (cls == 0 || cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  Stack& stack = ThePool().free[StackOf(size, apart)];
  // A full stack holds blocks of other threads too: it grows by half again.
  if (stack.top == stack.cap) {
    const size_t room = static_cast<size_t>(stack.cap - stack.base);
    Reserve(stack, std::max<size_t>(kPerChunk, room + room / 2));
  }
  *stack.top++ = p;
}

}  // namespace zep::afx::pool
