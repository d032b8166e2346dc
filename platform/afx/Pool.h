// Storage for small objects made and dropped by the hundred thousand (the articulation engine's
// work events, the score data's groups). Freed blocks are kept for the next ones instead of going
// back to the system, so a run that copies or reloads its data again and again does not fault
// its pages in each time.
#pragma once

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/win32/Export.h"

// Built with AddressSanitizer, every block comes from the heap and goes back to it at once, so
// that the sanitizer sees a block used after its release instead of a pooled block handed on.
#if defined(__SANITIZE_ADDRESS__)
#define ZEP_POOL_TO_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEP_POOL_TO_HEAP 1
#endif
#endif

ZEP_PUBLIC_BEGIN(zep_afx)

namespace zep::afx {

namespace pool {

// One free list per size class of 16 bytes, up to 1 KB; larger sizes use the heap.
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;
// The size class of a block of `size` bytes; 0 and kClasses or more are not kept.
constexpr size_t ClassOf(size_t size) { return (size + kGrain - 1) / kGrain; }

// The free blocks of each class are kept as a stack of addresses rather than linked through the
// blocks themselves: taking one then reads the compact stack instead of the cold block, so a
// run of allocations does not wait on one cache miss after another.
//
// A stack of free blocks: its room runs from base to cap, the blocks from base to top. Taking
// one and giving one back are a compare and a step of top, with no growth code beside them.
struct Stack {
  void** base = nullptr;
  void** top = nullptr;
  void** cap = nullptr;
};

// One pool per thread, so that taking and giving back a block needs no lock. A block given back
// on another thread than the one it came from joins that thread's stack: every block of a size
// class is interchangeable.
//
// Each class is kept twice: on the shared shelf, and apart for objects made and dropped in runs
// of their own, such as the score data's groups and their event nodes, which a rewrite drops and
// makes again one group after another. Their blocks given back then come back to them and not to
// whatever of their size is made in between, so that they stay near each other.
struct Pool {
  Stack free[2 * kClasses];
  // Blocks made per class: each stack has room for all of them, so giving one back never
  // allocates (unless blocks of another thread come in).
  size_t made[2 * kClasses] = {};
};

// The stack of the blocks of `size` bytes on the shared shelf or apart.
constexpr size_t StackOf(size_t size, bool apart) { return ClassOf(size) + (apart ? kClasses : 0); }

// Initialised with a constant, so that a thread reaches its pool through one thread-local
// look-up and no guard of a dynamic initialisation. The look-up reads the thread's block at a
// fixed offset instead of asking the loader for it on every call: one pointer is all the
// library's own thread-local room, which a library loaded later finds in the room the loader
// keeps for that.
extern thread_local constinit Pool* t_pool __attribute__((tls_model("initial-exec")));

// The slow halves: the thread's first block, a stack without one (a new chunk) or without room
// (a block of another thread), and sizes the pool does not keep.
void* AllocSlow(size_t size, bool apart);
void FreeSlow(void* p, size_t size, bool apart);

}  // namespace pool

// Taking a block from a stack that has one, and giving one back to a stack with room, are made
// where they are called: a class's size is then a constant, and a block costs a handful of
// instructions and no call.
// `apart`: from the classes kept apart (see pool::Pool); a block goes back where it came from.
inline void* PoolAlloc(size_t size, bool apart = false) {
#ifdef ZEP_POOL_TO_HEAP
  (void)apart;
  return ::operator new(size);
#else
  const size_t cls = pool::ClassOf(size);
  if (cls != 0 && cls < pool::kClasses) [[likely]] {
    if (pool::Pool* p = pool::t_pool) [[likely]] {
      pool::Stack& stack = p->free[pool::StackOf(size, apart)];
      if (stack.top != stack.base) [[likely]] return *--stack.top;
    }
  }
  return pool::AllocSlow(size, apart);
#endif
}

inline void PoolFree(void* p, size_t size, bool apart = false) {
#ifdef ZEP_POOL_TO_HEAP
  (void)size;
  (void)apart;
  ::operator delete(p);
#else
  const size_t cls = pool::ClassOf(size);
  if (p && cls != 0 && cls < pool::kClasses) [[likely]] {
    if (pool::Pool* t = pool::t_pool) [[likely]] {
      pool::Stack& stack = t->free[pool::StackOf(size, apart)];
      if (stack.top != stack.cap) [[likely]] {
        *stack.top++ = p;
        return;
      }
    }
  }
  pool::FreeSlow(p, size, apart);
#endif
}

// Gives back a chain of blocks of `size` bytes, each holding the next one's address in its first
// word (null in the last): the thread's stack is looked up once for all of them.
inline void PoolFreeChain(void* p, size_t size, bool apart = false) {
  auto next = [](void* block) {
    void* n = nullptr;
    std::memcpy(&n, block, sizeof n);
    return n;
  };
#ifndef ZEP_POOL_TO_HEAP
  const size_t cls = pool::ClassOf(size);
  if (cls != 0 && cls < pool::kClasses) [[likely]] {
    if (pool::Pool* t = pool::t_pool) [[likely]] {
      pool::Stack& stack = t->free[pool::StackOf(size, apart)];
      void** top = stack.top;
      for (void** const cap = stack.cap; p && top != cap; p = next(p)) *top++ = p;
      stack.top = top;
    }
  }
#endif
  while (p) {
    void* n = next(p);
    PoolFree(p, size, apart);
    p = n;
  }
}

// The block that the allocation of `size` bytes `ahead` allocations of its size class from now
// takes on this thread, while no block of the class is given back meanwhile; null when the pool
// holds fewer. For asking memory ahead for what those allocations will write.
inline const void* PoolUpcoming(size_t size, size_t ahead, bool apart = false) {
#ifdef ZEP_POOL_TO_HEAP
  (void)size;
  (void)ahead;
  (void)apart;
  return nullptr;
#else
  const size_t cls = pool::ClassOf(size);
  const pool::Pool* p = pool::t_pool;
  if (cls == 0 || cls >= pool::kClasses || !p) return nullptr;
  const pool::Stack& stack = p->free[pool::StackOf(size, apart)];
  return static_cast<size_t>(stack.top - stack.base) > ahead ? stack.top[-1 - static_cast<ptrdiff_t>(ahead)] : nullptr;
#endif
}

// Gives a class pooled operator new and delete; `apart` as for PoolAlloc.
#define AFX_POOLED_FROM(apart)                                                              \
 public:                                                                                     \
  static void* operator new(size_t size) { return zep::afx::PoolAlloc(size, apart); }       \
  static void operator delete(void* p, size_t size) { zep::afx::PoolFree(p, size, apart); }
#define AFX_POOLED AFX_POOLED_FROM(false)

// The same, with the form without exceptions as well (null when no block can be had).
#define AFX_POOLED_NOTHROW_FROM(apart)                                                \
  AFX_POOLED_FROM(apart)                                                              \
  static void* operator new(size_t size, const std::nothrow_t&) noexcept {           \
    try {                                                                             \
      return zep::afx::PoolAlloc(size, apart);                                        \
    } catch (const std::bad_alloc&) {                                                 \
      return nullptr;                                                                 \
    }                                                                                 \
  }
#define AFX_POOLED_NOTHROW AFX_POOLED_NOTHROW_FROM(false)

}  // namespace zep::afx

ZEP_PUBLIC_END(zep_afx)
