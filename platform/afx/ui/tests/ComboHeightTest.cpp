// A combo box made with a rectangle that reaches over its list: a drop-down or drop list is
// one line high, as wide as asked; a simple combo box keeps the whole rectangle.
#include <gtest/gtest.h>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/ComboBox.h"

namespace {

CWinApp theApp("ZepUiComboHeightTest");

TEST(ComboHeight, TheBoxIsOneLineAndTheListDropsBelow) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
  const struct {
    DWORD kind;
    bool oneLine;
  } rows[] = {{CBS_DROPDOWNLIST, true}, {CBS_DROPDOWN, true}, {CBS_SIMPLE, false}};
  for (const auto& r : rows) {
    CComboBox box;
    ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | r.kind, CRect(10, 10, 170, 310), &parent, 100));
    CRect got;
    box.GetWindowRect(&got);
    EXPECT_EQ(got.Width(), 160) << r.kind;
    if (r.oneLine) {
      EXPECT_GT(got.Height(), 10) << r.kind;
      EXPECT_LT(got.Height(), 40) << r.kind;
    } else {
      EXPECT_EQ(got.Height(), 300) << r.kind;
    }
    box.DestroyWindow();
  }
  parent.DestroyWindow();
}

// Closing an open list tells the parent (CBN_CLOSEUP), a list that was not open does not.
class CCloseUpCounter : public CWnd {
 public:
  int closed = 0;
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    if (HIWORD(wParam) == CBN_CLOSEUP && LOWORD(wParam) == 100) ++closed;
    return TRUE;
  }
};

TEST(ComboHeight, ClosingTheOpenListTellsTheParent) {
  CCloseUpCounter parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr));
  CComboBox box;
  ASSERT_TRUE(box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 170, 310), &parent, 100));
  box.AddString("one");
  box.AddString("two");
  box.ShowDropDown(FALSE);
  EXPECT_EQ(parent.closed, 0);
  box.ShowDropDown(TRUE);
  ASSERT_TRUE(box.GetDroppedState());
  box.ShowDropDown(FALSE);
  EXPECT_EQ(parent.closed, 1);
  box.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
