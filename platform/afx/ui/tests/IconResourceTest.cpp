// ICON and CURSOR resources: the icon read from its .ico file, the icons of a loaded module by
// its path, the cursor from its .cur file with its hot spot; the standard ones stay as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Gdi.h"
#include "platform/afx/ui/Resource.h"

namespace {

// Icons and cursors are loaded by resource id and checked by their size, drawn pixels, hot spot
// and handle identity. Standard ones are loaded beside them for contrast.
CWinApp theApp("ZepIconResourceTest");

TEST(IconResources, IconsComeFromTheirFiles) {
  HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(400));
  ASSERT_NE(icon, nullptr);
  const SIZE size = GetIconSize(icon);
  EXPECT_EQ(size.cx, 16);
  EXPECT_EQ(size.cy, 16);
  EXPECT_EQ(::LoadIcon(nullptr, MAKEINTRESOURCE(400)), icon) << "loaded once";
  CWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "w", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr));
  {
    // This drawing context ends with the block, and the pixels are read through a second one, so
    // the drawing has to outlast the context that made it.
    CClientDC dc(&wnd);
    dc.FillSolidRect(0, 0, 60, 60, RGB(255, 255, 255));
    EXPECT_TRUE(dc.DrawIcon(10, 10, icon));
  }
  CClientDC dc(&wnd);
  // The icon's corner is at 10, 10, so this reads its pixel 10, 10, and the next check reads its
  // pixel 2, 2, where the white fill must show through.
  EXPECT_EQ(dc.GetPixel(20, 20), RGB(255, 0, 0));
  EXPECT_EQ(dc.GetPixel(12, 12), RGB(255, 255, 255)) << "the transparent quarter";
  wnd.DestroyWindow();
  HICON standard = ::LoadIcon(nullptr, IDI_APPLICATION);
  EXPECT_EQ(GetIconSize(standard).cx, 32) << "standard icons are drawn";
}

TEST(IconResources, ExtractedOnlyFromLoadedModules) {
  char self[PATH_MAX] = {};
  // readlink writes no terminating zero; the zeroed buffer and the size less one keep the path
  // terminated.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // Index -1 with no output arrays asks for the number of icons.
  EXPECT_EQ(::ExtractIconEx(self, -1, nullptr, nullptr, 0), 1u) << "this program holds one icon";
  HICON large = nullptr, small = nullptr;
  // Up to four are asked for, and the result is the number found. Both sizes come back as the very
  // handle LoadIcon gives.
  EXPECT_EQ(::ExtractIconEx(self, 0, &large, &small, 4), 1u);
  EXPECT_EQ(large, ::LoadIcon(nullptr, MAKEINTRESOURCE(400)));
  EXPECT_EQ(small, large);
  EXPECT_EQ(::ExtractIconEx(self, 1, &large, nullptr, 1), 0u) << "past the last icon";
  EXPECT_EQ(::ExtractIconEx("/usr/lib/x86_64-linux-gnu/libc.so.6", -1, nullptr, nullptr, 0), 0u)
      << "a file no loaded module of ours comes from gives nothing";
}

TEST(IconResources, CursorsKeepTheirHotSpot) {
  HCURSOR cursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(401));
  ASSERT_NE(cursor, nullptr);
  POINT hot{};
  SIZE size{};
  ASSERT_TRUE(::GetResourceCursorInfo(cursor, &hot, &size));
  EXPECT_EQ(hot.x, 3);
  EXPECT_EQ(hot.y, 12);
  EXPECT_EQ(size.cx, 16);
  HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  EXPECT_FALSE(::GetResourceCursorInfo(arrow, nullptr, nullptr)) << "a standard cursor";
  // An unknown id comes back as the handle's value, so a non-null result alone does not prove that
  // a cursor was loaded.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(::LoadCursor(nullptr, MAKEINTRESOURCE(402))), 402u) << "no such resource: an id";
  ::SetCursor(cursor);
  ::SetCursor(arrow);
}

}  // namespace
