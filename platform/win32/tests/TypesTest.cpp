/*
 * Pins the type sizes, word packing, result codes and interface ids that code written for Windows
 * relies on.
 */
#include "platform/win32/Types.h"
#include "platform/com/Unknown.h"

#include <gtest/gtest.h>

static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WCHAR) == 2);
static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
static_assert(sizeof(HWND) == sizeof(void*));

TEST(Types, WordPacking) {
  EXPECT_EQ(MAKELONG(0x1234, 0xABCD), static_cast<LONG>(0xABCD1234u));
  EXPECT_EQ(LOWORD(0xABCD1234u), 0x1234);
  EXPECT_EQ(HIWORD(0xABCD1234u), 0xABCD);
  // -5 is packed as 0xFFFB, so reading it back must sign-extend; as an unsigned word it would be
  // 65531.
  EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(-5, 7)), -5);
  EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(-5, 7)), 7);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
}

TEST(Types, ResultCodes) {
  EXPECT_TRUE(FAILED(E_FAIL));
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_EQ(static_cast<uint32_t>(HRESULT_FROM_WIN32(2)), 0x80070002u);
  // Zero must pass through unchanged: with the failure bits added it would be 0x80070000, an
  // error.
  EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
}

TEST(Types, InterfaceIds) {
  EXPECT_TRUE(IsEqualIID(zep::uuidof<IUnknown>(), IID_IUnknown));
  EXPECT_FALSE(IsEqualIID(IID_IUnknown, IID_IClassFactory));
  EXPECT_EQ(IID_IClassFactory.Data4[0], 0xC0);
}
