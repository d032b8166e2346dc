// The keyboard cursor over a row of controls: wrapping at both ends, passing over hidden and
// disabled controls, and refusing to move from an address its list does not hold.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/afx/ui/App.h"
#include "plugins/waveblend/views/StripCursor.h"

using namespace zep::mixview;

namespace {

CWinApp theApp("ZepWaveBlendCursorTest");

// A view that answers the cursor's look-ups from its own controls.
class Owner : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MIX_FINDITEM) {
      const int* k = reinterpret_cast<const int*>(wParam);
      auto it = items.find(k[3]);
      *reinterpret_cast<CMixItem**>(lParam) = it == items.end() ? nullptr : it->second.get();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::map<int, std::unique_ptr<CMixItem>> items;
};

class Cursor : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    for (int code = 0; code < 6; ++code) {
      auto item = std::make_unique<CMixItem>();
      item->Init(CRect(0, 10 * code, 10, 10 * code + 9), &owner, code, FALSE);
      item->m_key = MixItemKey{16, 0, 0, code};
      owner.items[code] = std::move(item);
    }
    cursor.SetOwner(&owner);
  }
  void TearDown() override { owner.DestroyWindow(); }
  std::vector<MixItemKey> Keys(std::initializer_list<int> codes) {
    std::vector<MixItemKey> out;
    for (int c : codes) out.push_back(MixItemKey{16, 0, 0, c});
    return out;
  }
  Owner owner;
  CStripCursor cursor;
};

TEST_F(Cursor, ArrowsWrapAndPassOverHiddenAndDisabledControls) {
  cursor.SetLists(Keys({0, 1, 2, 3, 4, 5}), Keys({5, 4, 3, 2, 1, 0}), true);
  EXPECT_EQ(cursor.GetPosition().key.param, 5) << "the first of the left/right list";
  EXPECT_EQ(cursor.GetPosition().item, nullptr);
  owner.items[1]->SetVisible(FALSE);
  owner.items[3]->SetVisible(FALSE);
  owner.items[4]->SetEnabled(FALSE);
  struct Step {
    UINT key;
    int to;
  };
  // From 5: Down wraps to 0, passes the hidden 1, then 3 and the disabled 4 on to 5 again.
  const Step steps[] = {{VK_DOWN, 0}, {VK_DOWN, 2}, {VK_DOWN, 5}, {VK_UP, 2}, {VK_UP, 0}, {VK_UP, 5},
                        {VK_RIGHT, 2}, {VK_LEFT, 5}, {VK_LEFT, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "key " << s.key << " to " << s.to);
    EXPECT_TRUE(cursor.Move(s.key));
    EXPECT_EQ(cursor.GetPosition().key.param, s.to);
    EXPECT_EQ(cursor.GetPosition().item, owner.items[s.to].get());
  }
  EXPECT_FALSE(cursor.Move(VK_RETURN)) << "not an arrow";
}

TEST_F(Cursor, AnAddressOutsideTheListOrAListOfOneControl) {
  cursor.SetLists(Keys({1, 2}), Keys({1, 2}), false);
  cursor.SetPosition(MixItemKey{16, 0, 0, 4}, owner.items[4].get());
  EXPECT_EQ(cursor.FindIndex(cursor.Vertical()), -1);
  EXPECT_FALSE(cursor.Move(VK_DOWN)) << "not in the list: the keys wait for a new position";
  EXPECT_EQ(cursor.GetPosition().key.param, 4);
  // One shown control: Down lands on it again and still reports a move.
  owner.items[2]->SetVisible(FALSE);
  cursor.SetPosition(MixItemKey{16, 0, 0, 1}, owner.items[1].get());
  EXPECT_TRUE(cursor.Move(VK_DOWN));
  EXPECT_EQ(cursor.GetPosition().key.param, 1);
  // Nothing usable at all: no move.
  owner.items[1]->SetEnabled(FALSE);
  EXPECT_FALSE(cursor.Move(VK_UP));
  EXPECT_FALSE(cursor.MoveTo(MixItemKey{16, 0, 0, 2})) << "hidden";
  EXPECT_TRUE(cursor.MoveTo(MixItemKey{16, 0, 0, 3}));
  EXPECT_EQ(cursor.GetPosition().item, owner.items[3].get());
  // Saving drops the control; restoring brings the saved position back.
  cursor.SetPosition(MixItemKey{16, 0, 0, 0}, owner.items[0].get());
  cursor.SaveRestore(false);
  EXPECT_EQ(cursor.GetPosition().item, nullptr);
  cursor.SaveRestore(true);
  EXPECT_EQ(cursor.GetPosition().item, owner.items[0].get());
}

TEST(CursorLists, UpAndDownRunStripByStripLeftAndRightRowByRow) {
  MixStrip a, b;
  a.address = {16, 0, 0};
  b.address = {8, 0, 0};
  const NavRows ch = {{1}, {2, 3}, {4}}, eff = {{30}, {}, {-1, 5}};
  std::vector<MixItemKey> vertical, horizontal;
  BuildNavLists({&a, &b}, [&](const MixStrip& s) -> const NavRows& { return s.address.kind == 8 ? eff : ch; },
                &vertical, &horizontal);
  auto codes = [](const std::vector<MixItemKey>& l) {
    std::vector<int> out;
    for (const MixItemKey& k : l) out.push_back(k.kind * 100 + k.param);
    return out;
  };
  EXPECT_EQ(codes(vertical), (std::vector<int>{1601, 1602, 1603, 1604, 830, 805}));
  EXPECT_EQ(codes(horizontal), (std::vector<int>{1601, 830, 1602, 1603, 1604, 805}));
}

}  // namespace
