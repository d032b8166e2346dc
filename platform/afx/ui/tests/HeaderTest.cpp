// Column headers: items kept with their widths and texts, a divider dragged with the mouse ends
// in HDN_ENDTRACK with the dragged width (taken unless the parent refuses it), a divider
// double-click and a click on an item are told, and the font dialog answers for tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/FontDialog.h"
#include "platform/afx/ui/HeaderCtrl.h"

namespace {

// A fixture builds a header of three 50-wide items under a parent that records each notification.
// The header tests send mouse and item messages straight to the control, then compare the parent's
// record with the widths read back. The record is emptied after the items are inserted, so a test
// sees just what it caused. The font dialog test uses none of this and runs on its own.
CWinApp theApp("ZepHeaderTest");

struct Told {
  UINT code;
  int item, width;
};

class Parent : public CWnd {
 public:
  std::vector<Told> told;
  BOOL refuseEnd = FALSE;
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    auto* nm = reinterpret_cast<NMHEADER*>(lParam);
    // A notification may carry no item data, and -1 then stands for the width, since 0 is a real
    // width.
    told.push_back({nm->hdr.code, nm->iItem, nm->pitem ? nm->pitem->cxy : -1});
    *result = nm->hdr.code == HDN_ENDTRACK ? refuseEnd : FALSE;
    // TRUE marks the notification as handled, so the value in *result becomes the parent's answer
    // to the header.
    return TRUE;
  }
};

int Width(CHeaderCtrl& header, int item) {
  HDITEM hd{};
  hd.mask = HDI_WIDTH;
  // -1 tells a missing item from one dragged down to width 0.
  return header.GetItem(item, &hd) ? hd.cxy : -1;
}

class Header : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr));
    ASSERT_TRUE(header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS, CRect(0, 0, 400, 20), &parent, 99));
    for (const char* title : {"L1", "L2", "CH"}) {
      HDITEM hd{};
      hd.mask = HDI_WIDTH | HDI_TEXT | HDI_FORMAT;
      hd.cxy = 50;
      hd.pszText = const_cast<char*>(title);
      hd.fmt = HDF_LEFT | HDF_STRING;
      ASSERT_GE(header.InsertItem(header.GetItemCount(), &hd), 0);
    }
    parent.told.clear();
  }
  void Press(UINT message, int x) { header.SendMessage(message, MK_LBUTTON, MAKELPARAM(x, 10)); }
  // Declared before the header, so it is destroyed after it: members go in reverse order.
  Parent parent;
  CHeaderCtrl header;
};

TEST_F(Header, KeepsItemsInOrder) {
  EXPECT_EQ(header.GetItemCount(), 3);
  char text[16] = {};
  HDITEM hd{};
  hd.mask = HDI_TEXT | HDI_WIDTH;
  hd.pszText = text;
  hd.cchTextMax = sizeof text;
  ASSERT_TRUE(header.GetItem(2, &hd));
  EXPECT_STREQ(text, "CH");
  CRect r;
  ASSERT_TRUE(header.GetItemRect(1, &r));
  // Item 1 starts where item 0 ends, so with widths of 50 it covers 50 to 100.
  EXPECT_EQ(r.left, 50);
  EXPECT_EQ(r.right, 100);
  EXPECT_FALSE(header.GetItem(3, &hd));
  // A new width is told as a change.
  hd.mask = HDI_WIDTH;
  hd.cxy = 80;
  ASSERT_TRUE(header.SetItem(0, &hd));
  ASSERT_FALSE(parent.told.empty());
  EXPECT_EQ(parent.told.back().code, HDN_ITEMCHANGED);
  EXPECT_EQ(Width(header, 0), 80);
}

TEST_F(Header, ADividerDraggedEndsWithTheNewWidth) {
  struct Case {
    int from, to;
    BOOL refuse;
    int width;  // of item 1 afterwards
  };
  // The divider right of item 1 lies at x 100.
  for (const Case& c : {Case{101, 131, FALSE, 80}, Case{99, 10, FALSE, 0}, Case{100, 140, TRUE, 50}}) {
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = 50;
    // The case before may have left another width, such as 80 after the first. Setting it back to
    // 50 can itself be told to the parent, so the record is cleared afterwards.
    header.SetItem(1, &hd);
    parent.told.clear();
    parent.refuseEnd = c.refuse;
    Press(WM_LBUTTONDOWN, c.from);
    Press(WM_MOUSEMOVE, c.to);
    Press(WM_LBUTTONUP, c.to);
    ASSERT_GE(parent.told.size(), 3u);
    EXPECT_EQ(parent.told.front().code, HDN_BEGINTRACK);
    bool ended = false;
    for (const Told& t : parent.told)
      if (t.code == HDN_ENDTRACK) {
        ended = true;
        EXPECT_EQ(t.item, 1);
        // The width follows the distance moved, not the pointer's position, so grabbing one pixel
        // off the divider adds no jump. From 101 to 131 gives 50 + 30 = 80; from 99 to 10 gives
        // -39, held at 0. From 100 to 140 tells 90 even though the parent then refuses it and the
        // item stays at 50.
        EXPECT_EQ(t.width, std::max(0, 50 + c.to - c.from));
      }
    EXPECT_TRUE(ended);
    EXPECT_EQ(Width(header, 1), c.width) << c.from << " to " << c.to;
  }
}

TEST_F(Header, DividerDoubleClicksAndItemClicksAreTold) {
  // Three items of 50 put the last divider at 150, so 149 is a near hit on the right edge of item
  // 2.
  header.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(149, 10));
  ASSERT_EQ(parent.told.size(), 1u);
  EXPECT_EQ(parent.told[0].code, HDN_DIVIDERDBLCLICK);
  EXPECT_EQ(parent.told[0].item, 2);
  parent.told.clear();
  // 75 is the middle of item 1, well away from both dividers, so the press starts no drag and
  // press and release together tell one click.
  Press(WM_LBUTTONDOWN, 75);
  Press(WM_LBUTTONUP, 75);
  ASSERT_EQ(parent.told.size(), 1u);
  EXPECT_EQ(parent.told[0].code, HDN_ITEMCLICK);
  EXPECT_EQ(parent.told[0].item, 1);
}

TEST(FontDialog, AnswersWithTheFontGivenForTests) {
  LOGFONT start{};
  start.lfHeight = -13;
  strcpy(start.lfFaceName, "Arial");
  LOGFONT chosen = start;
  chosen.lfHeight = -20;
  strcpy(chosen.lfFaceName, "DejaVu Sans");
  CFontDialog::SetAutoAnswer(&chosen);
  CFontDialog ok(&start);
  ASSERT_EQ(ok.DoModal(), IDOK);
  LOGFONT out{};
  ok.GetCurrentFont(&out);
  EXPECT_EQ(out.lfHeight, -20);
  EXPECT_STREQ(out.lfFaceName, "DejaVu Sans");
  // With no answer set, the next dialog ends as cancelled.
  CFontDialog::SetAutoAnswer(nullptr);
  CFontDialog cancelled(&start);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  // out still holds -20 from the first dialog, so reading -13 shows that it was really filled
  // again.
  cancelled.GetCurrentFont(&out);
  EXPECT_EQ(out.lfHeight, -13) << "Cancel keeps the starting font";
}

}  // namespace
