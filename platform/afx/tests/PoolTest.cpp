#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/afx/Pool.h"

namespace {

using zep::afx::PoolAlloc;
using zep::afx::PoolFree;
using zep::afx::PoolUpcoming;

// Blocks given back to one shelf are taken from that shelf again and never handed out by the
// other for the same size, so that what is kept apart stays apart (and a block is never held
// twice), for sizes on either side of a class's bound.
TEST(Pool, BlocksGivenBackComeBackOnlyFromTheirOwnShelf) {
#ifdef ZEP_POOL_TO_HEAP
  // This build hands every block to the heap, so that the sanitizer sees each one: either set
  // then gives live blocks of its own and foretells none.
  for (size_t size : {size_t{24}, size_t{32}, size_t{120}, size_t{128}}) {
    for (bool apart : {false, true}) {
      std::vector<void*> given;
      for (int i = 0; i < 5; ++i) {
        given.push_back(PoolAlloc(size, apart));
        std::memset(given.back(), 0xA5, size);
      }
      EXPECT_EQ(std::set<void*>(given.begin(), given.end()).size(), given.size()) << size;
      EXPECT_EQ(PoolUpcoming(size, 0, apart), nullptr) << size << " " << apart;
      for (void* p : given) PoolFree(p, size, apart);
    }
  }
#else
  for (size_t size : {size_t{24}, size_t{32}, size_t{120}, size_t{128}}) {
    for (bool apart : {false, true}) {
      std::vector<void*> given;
      for (int i = 0; i < 5; ++i) given.push_back(PoolAlloc(size, apart));
      for (void* p : given) PoolFree(p, size, apart);
      const std::set<void*> mine(given.begin(), given.end());
      ASSERT_EQ(mine.size(), given.size()) << size;

      // The upcoming blocks of the shelf are the ones just given back, in the order taken.
      EXPECT_EQ(PoolUpcoming(size, 0, apart), given.back()) << size << " " << apart;
      EXPECT_EQ(PoolUpcoming(size, 4, apart), given.front()) << size << " " << apart;

      std::vector<void*> other;
      for (int i = 0; i < 5; ++i) {
        other.push_back(PoolAlloc(size, !apart));
        EXPECT_EQ(mine.count(other.back()), 0u) << size << " " << apart << " " << i;
      }
      std::vector<void*> again;
      for (int i = 0; i < 5; ++i) {
        again.push_back(PoolAlloc(size, apart));
        EXPECT_EQ(mine.count(again.back()), 1u) << size << " " << apart << " " << i;
      }
      for (void* p : other) PoolFree(p, size, !apart);
      for (void* p : again) PoolFree(p, size, apart);
    }
  }
#endif
}

}  // namespace
