// The system caret from CreateCaret to DestroyCaret: made hidden, shown and hidden in counted
// steps, moved, inverted over its window's painting on screen and never in the window's own
// drawing, and gone with its window or when another window makes one.
#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Caret.h"
#include "platform/afx/ui/DC.h"
#include "platform/afx/ui/WindowDC.h"
#include "platform/afx/ui/WindowImage.h"

namespace {

CWinApp theApp("ZepUiCaretTest");

// A window painted white.
class White : public CWnd {
 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    dc.FillSolidRect(&r, RGB(255, 255, 255));
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(White, CWnd)
  ON_WM_PAINT()
END_MESSAGE_MAP()

GUITHREADINFO Info() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(GetGUIThreadInfo(0, &info));
  return info;
}

uint32_t At(HWND w, int x, int y) {
  AfxProcessEvents(20);
  const CWindowImage image = AfxGrabWindow(w);
  return image.IsNull() ? 0xDEAD : image.Pixel(static_cast<int>(x * image.scale), static_cast<int>(y * image.scale)) & 0xFFFFFF;
}

class CaretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // No blink phase changes while a test looks.
    ASSERT_TRUE(SetCaretBlinkTime(1000000));
    ASSERT_TRUE(m_window.CreateEx(0, nullptr, "caret", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(m_other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 0, 120, 200, 100, nullptr, nullptr));
    m_window.UpdateWindow();
  }
  void TearDown() override {
    DestroyCaret();
    if (m_window.m_hWnd) m_window.DestroyWindow();
    m_other.DestroyWindow();
    SetCaretBlinkTime(530);
  }
  White m_window, m_other;
};

TEST_F(CaretTest, IsMadeHiddenAndShowsAndHidesInCountedSteps) {
  EXPECT_EQ(Info().hwndCaret, nullptr);
  ASSERT_TRUE(CreateCaret(m_window.m_hWnd, nullptr, 10, 14));
  GUITHREADINFO info = Info();
  EXPECT_EQ(info.hwndCaret, m_window.m_hWnd);
  EXPECT_EQ(CRect(info.rcCaret), CRect(0, 0, 10, 14));
  EXPECT_EQ(info.flags & GUI_CARETBLINKING, 0u) << "made hidden";
  const struct {
    const char* what;
    BOOL (*step)(HWND);
    BOOL result;
    bool shows;
  } steps[] = {
      {"shown", &ShowCaret, TRUE, true},
      {"shown once more: nothing to undo", &ShowCaret, FALSE, true},
      {"hidden", &HideCaret, TRUE, false},
      {"hidden twice", &HideCaret, TRUE, false},
      {"one show leaves it hidden", &ShowCaret, TRUE, false},
      {"the second shows it", &ShowCaret, TRUE, true},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(s.step(nullptr), s.result) << s.what;
    EXPECT_EQ((Info().flags & GUI_CARETBLINKING) != 0, s.shows) << s.what;
  }
  // Another window than the owner neither shows nor hides it.
  EXPECT_FALSE(HideCaret(m_other.m_hWnd));
  EXPECT_TRUE(Info().flags & GUI_CARETBLINKING);
}

TEST_F(CaretTest, IsInvertedOverThePaintingWhereItIsPlaced) {
  ASSERT_TRUE(CreateCaret(m_window.m_hWnd, nullptr, 10, 14));
  ASSERT_TRUE(SetCaretPos(40, 30));
  POINT at{};
  ASSERT_TRUE(GetCaretPos(&at));
  EXPECT_EQ(at.x, 40);
  EXPECT_EQ(at.y, 30);
  EXPECT_EQ(At(m_window.m_hWnd, 45, 35), 0xFFFFFFu) << "hidden until shown";
  ASSERT_TRUE(ShowCaret(m_window.m_hWnd));
  const struct {
    int x, y;
    uint32_t colour;
  } pixels[] = {{40, 30, 0x000000}, {49, 43, 0x000000}, {50, 35, 0xFFFFFF}, {45, 44, 0xFFFFFF}, {39, 30, 0xFFFFFF}};
  for (const auto& p : pixels) EXPECT_EQ(At(m_window.m_hWnd, p.x, p.y), p.colour) << p.x << "," << p.y;
  // The window's own drawing stays white under it: a client DC reads white there.
  {
    CClientDC dc(&m_window);
    EXPECT_EQ(dc.GetPixel(45, 35) & 0xFFFFFF, 0xFFFFFFu);
  }
  // Moved, it leaves its old place as painted.
  ASSERT_TRUE(SetCaretPos(100, 50));
  EXPECT_EQ(At(m_window.m_hWnd, 45, 35), 0xFFFFFFu);
  EXPECT_EQ(At(m_window.m_hWnd, 105, 55), 0x000000u);
  ASSERT_TRUE(HideCaret(m_window.m_hWnd));
  EXPECT_EQ(At(m_window.m_hWnd, 105, 55), 0xFFFFFFu);
}

TEST_F(CaretTest, GoesWithDestroyCaretItsWindowOrAnotherWindowsCaret) {
  ASSERT_TRUE(CreateCaret(m_window.m_hWnd, nullptr, 10, 14));
  ASSERT_TRUE(ShowCaret(nullptr));
  ASSERT_TRUE(DestroyCaret());
  EXPECT_EQ(Info().hwndCaret, nullptr);
  EXPECT_FALSE(DestroyCaret());
  POINT at{};
  EXPECT_FALSE(GetCaretPos(&at));
  EXPECT_FALSE(SetCaretPos(1, 1));
  EXPECT_EQ(At(m_window.m_hWnd, 5, 5), 0xFFFFFFu);
  // Another window's caret replaces it.
  ASSERT_TRUE(CreateCaret(m_window.m_hWnd, nullptr, 10, 14));
  ASSERT_TRUE(CreateCaret(m_other.m_hWnd, nullptr, 4, 8));
  EXPECT_EQ(Info().hwndCaret, m_other.m_hWnd);
  EXPECT_EQ(CRect(Info().rcCaret), CRect(0, 0, 4, 8));
  EXPECT_FALSE(ShowCaret(m_window.m_hWnd));
  // A destroyed owner takes its caret along.
  m_other.DestroyWindow();
  EXPECT_EQ(Info().hwndCaret, nullptr);
  EXPECT_FALSE(ShowCaret(nullptr));
  EXPECT_FALSE(CreateCaret(nullptr, nullptr, 10, 10));
}

}  // namespace
