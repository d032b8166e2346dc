/*
 * Exercises the Win32 global and local heap calls through what callers can observe: handles,
 * sizes, lock counts and error codes. A table of flag sets goes through one cycle of allocate,
 * lock, fill, unlock and free, then a moveable and a fixed block are followed through
 * reallocation, and the Local calls repeat the basics. The recurring distinction is whether the
 * handle is itself the block's address (fixed) or a separate value (moveable).
 */
#include "platform/win32/Global.h"

#include "platform/win32/Error.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, AllocLockSizeFree) {
  struct Case {
    const char* name;
    UINT flags;
    bool handleIsAddress;
    bool zeroed;
  };
  const Case cases[] = {
      {"fixed", GMEM_FIXED, true, false},
      {"fixed zeroed", GPTR, true, true},
      {"moveable", GMEM_MOVEABLE, false, false},
      {"moveable zeroed", GHND, false, true},
      {"dde share", GMEM_MOVEABLE | GMEM_DDESHARE, false, false},
      {"dde share fixed", GMEM_DDESHARE, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = GlobalAlloc(c.flags, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    auto* p = static_cast<BYTE*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p == h, c.handleIsAddress);
    if (c.zeroed) {
      for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    }
    std::memset(p, 0x5A, 100);
    EXPECT_EQ(GlobalHandle(p), h);
    EXPECT_EQ(GlobalLock(h), p);
    // The block has been locked twice by now. A moveable block counts both locks, while a fixed
    // block keeps no count and reports 0.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, c.handleIsAddress ? 0u : 2u);
    GlobalUnlock(h);
    GlobalUnlock(h);
    // GlobalFree returns null on success and hands the handle back on failure, so the two calls
    // expect opposite results.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalFree(h), h);  // already freed
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST(GlobalMemory, ReAllocKeepsMoveableHandleAndContents) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::memcpy(GlobalLock(h), "0123456789abcdef", 16);
  GlobalUnlock(h);
  // The handle must survive growth from 16 bytes to 1 MiB, but the address may change, so the
  // block is locked again afterwards. GMEM_ZEROINIT clears only the added bytes, which offset 16
  // and the last byte sample.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  auto* p = static_cast<char*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(p, "0123456789abcdef", 16), 0);
  EXPECT_EQ(p[16], 0);
  EXPECT_EQ(p[(1 << 20) - 1], 0);
  EXPECT_EQ(GlobalSize(h), size_t(1 << 20));
  // FALSE can mean either that the lock count reached zero or that the call failed; NO_ERROR tells
  // the two apart.
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), NO_ERROR);
  EXPECT_EQ(GlobalReAlloc(h, 4, 0), h);
  EXPECT_EQ(GlobalSize(h), 4u);
  GlobalFree(h);

  // A fixed block only moves when the caller allows it.
  HGLOBAL f = GlobalAlloc(GMEM_FIXED, 8);
  EXPECT_EQ(GlobalReAlloc(f, 4096, 0), nullptr);
  // A refused reallocation leaves the old block valid at its old size.
  EXPECT_EQ(GlobalSize(f), 8u);
  HGLOBAL moved = GlobalReAlloc(f, 4096, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 4096u);
  GlobalFree(moved);
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(0x1000)), nullptr);
}

TEST(LocalMemory, SameRulesAsGlobal) {
  HLOCAL h = LocalAlloc(LPTR, 10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LocalLock(h), h);
  EXPECT_EQ(LocalSize(h), 10u);
  EXPECT_EQ(LocalFree(h), nullptr);
}

}  // namespace
