#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/afx/Pool.h"

namespace {

using zep::afx::PoolAlloc;
using zep::afx::PoolFree;
using zep::afx::PoolFreeChain;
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

// A chain of blocks linked through their first word goes back at once, every block to its own
// shelf: the next allocations of the size hand out each of them again. Blocks another thread
// made overflow the room this thread's stack has, and go back all the same.
TEST(Pool, AChainGivenBackAtOnceComesBackBlockForBlock) {
  auto link = [](const std::vector<void*>& blocks) {
    for (size_t i = 0; i < blocks.size(); ++i) {
      void* next = i + 1 < blocks.size() ? blocks[i + 1] : nullptr;
      std::memcpy(blocks[i], &next, sizeof next);
    }
    return blocks.empty() ? nullptr : blocks.front();
  };
  struct Case {
    size_t size, count;
    bool apart, otherThread;
  };
  const Case cases[] = {{48, 1, false, false}, {48, 7, false, false}, {1008, 5, true, false},
                        {64, 3000, false, true}, {200, 2500, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " bytes, " << c.count << (c.apart ? " apart" : "")
                                      << (c.otherThread ? " from another thread" : ""));
    std::vector<void*> given(c.count);
    auto make = [&] {
      for (void*& p : given) p = PoolAlloc(c.size, c.apart);
    };
    if (c.otherThread)
      std::thread(make).join();
    else
      make();
    PoolFreeChain(link(given), c.size, c.apart);
#ifndef ZEP_POOL_TO_HEAP
    const std::set<void*> mine(given.begin(), given.end());
    ASSERT_EQ(mine.size(), given.size());
    std::set<void*> again;
    for (size_t i = 0; i < given.size(); ++i) again.insert(PoolAlloc(c.size, c.apart));
    EXPECT_EQ(again, mine);
    for (void* p : again) PoolFree(p, c.size, c.apart);
#endif
  }
  PoolFreeChain(nullptr, 48);
}

}  // namespace
