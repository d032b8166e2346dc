// Storage for objects made and dropped by the hundred thousand (work events and their position
// entries). Freed blocks are kept for the next ones instead of going back to the system, so a
// run that copies its work data again and again does not fault its pages in each time.
#pragma once

#include <cstddef>

namespace zep::kadel {

void* PoolAlloc(size_t size);
void PoolFree(void* p, size_t size);

// Gives a class pooled operator new and delete.
#define KADEL_POOLED                                                                        \
 public:                                                                                    \
  static void* operator new(size_t size) { return zep::kadel::PoolAlloc(size); }            \
  static void operator delete(void* p, size_t size) { zep::kadel::PoolFree(p, size); }

}  // namespace zep::kadel
