// The grid bar: the grid value shown as a length and a tuplet entry, the off entry keeping the
// length and group below bit 15, and stepping that tells the frame as a user's choice would.
#include <gtest/gtest.h>

#include "framework/view/GridBar.h"
#include "platform/afx/ui/App.h"
#include "platform/afx/ui/MessageLoop.h"

namespace {

CWinApp theApp("ZepFrameworkGridBarTest");

class GridBar : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "editor", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
    ASSERT_TRUE(bar.CreateEx(frame));
    ASSERT_TRUE(bar.CreateCombos(10009, 10010));
    for (int i = 0; i < 8; ++i) bar.m_length.SetItemData(bar.m_length.AddString(""), static_cast<DWORD_PTR>(i));
    for (int i = 0; i < 4; ++i) bar.m_tuplet.SetItemData(bar.m_tuplet.AddString(""), static_cast<DWORD_PTR>(i));
  }
  void TearDown() override { frame->DestroyWindow(); }
  // The notifications posted to the frame since the last call.
  std::vector<std::pair<UINT, UINT>> Posted() {
    std::vector<std::pair<UINT, UINT>> out;
    MSG msg{};
    while (::PeekMessage(&msg, frame->GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
      out.emplace_back(LOWORD(msg.wParam), HIWORD(msg.wParam));
    return out;
  }
  CFrameWnd* frame = nullptr;
  CGridBar bar;
};

TEST_F(GridBar, ValueToEntriesAndBack) {
  const struct {
    WORD set;
    int length, tuplet;
    WORD get;
  } rows[] = {
      {0x8009, 7, 1, 0x8009},  // off, keeping an eighth dotted
      {3, 3, 0, 3},
      {17, 3, 2, 17},
      {13, 6, 1, 13},
  };
  for (const auto& row : rows) {
    bar.SetGrid(row.set);
    EXPECT_EQ(bar.m_length.GetCurSel(), row.length) << row.set;
    EXPECT_EQ(bar.m_tuplet.GetCurSel(), row.tuplet) << row.set;
    EXPECT_EQ(bar.GetGrid(), row.get) << row.set;
  }
  bar.m_length.SetCurSel(3);
  bar.m_tuplet.SetCurSel(2);
  EXPECT_EQ(bar.GetGrid(), 17);
  bar.m_length.SetCurSel(-1);
  EXPECT_EQ(bar.GetGrid(), 0) << "no length chosen";
}

TEST_F(GridBar, SteppingStopsAtTheEndsAndTellsTheFrame) {
  Posted();
  bar.SetGrid(0);
  bar.GridUp();
  EXPECT_EQ(bar.m_length.GetCurSel(), 0);
  EXPECT_TRUE(Posted().empty()) << "nothing above the whole note";
  bar.GridDown();
  EXPECT_EQ(bar.m_length.GetCurSel(), 1);
  EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, UINT>>{{10009u, static_cast<UINT>(CBN_SELCHANGE)}}));
  bar.SetGrid(7 * 3);  // tuplet entry 3, the last
  bar.TupletGridDown();
  EXPECT_EQ(bar.m_tuplet.GetCurSel(), 3);
  EXPECT_TRUE(Posted().empty());
  bar.TupletGridUp();
  EXPECT_EQ(bar.m_tuplet.GetCurSel(), 2);
  EXPECT_EQ(Posted(), (std::vector<std::pair<UINT, UINT>>{{10010u, static_cast<UINT>(CBN_SELCHANGE)}}));
}

TEST_F(GridBar, CombosSitRightOfTheButtons) {
  CRect length, tuplet;
  bar.m_length.GetWindowRect(&length);
  bar.m_tuplet.GetWindowRect(&tuplet);
  EXPECT_EQ(length.Width(), ::GetSystemMetrics(SM_CXVSCROLL) + 26);
  EXPECT_GE(tuplet.left, length.right);
  EXPECT_EQ(bar.GetItemID(bar.GetCount() - 1), 10010u);
  // A box appended after them sits right of both: each keeps the room it was given.
  ASSERT_TRUE(bar.CreateChannelCombo(10011, nullptr));
  CRect channels;
  bar.m_channels.GetWindowRect(&channels);
  EXPECT_GE(channels.left, tuplet.right);
  int rooms = 0;
  for (int i = 0; i < bar.GetCount(); ++i) {
    UINT id = 0, style = 0;
    int image = 0;
    bar.GetButtonInfo(i, id, style, image);
    if (id != 10009 && id != 10010) continue;
    ++rooms;
    CRect room;
    bar.GetItemRect(i, &room);
    EXPECT_TRUE(style & TBBS_SEPARATOR) << id;
    EXPECT_EQ(room.Width(), length.Width() + 4) << id;
  }
  EXPECT_EQ(rooms, 2);
}

}  // namespace
