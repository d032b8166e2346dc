// The menu buttons of the panel's choices: a press pops the choices up and a pick reaches the
// panel, which applies that type; the button's own list operations.
#include <string>
#include <vector>

#include "kadel/ui/MenuBtn.h"
#include "kadel/ui/tests/PanelFixture.h"
#include "platform/afx/ui/Menu.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;
using zep::kadel::CKadelMenuBtn;

// Dispatches posted messages until the queue is empty. A pick is posted to the panel, so the
// panel's lists change here and not during the click.
void Pump() {
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
}

class MenuButtons : public PanelFixture {};

TEST_F(MenuButtons, APressPopsTheTypesUpAndAPickAppliesIt) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  CKadelMenuBtn& types = panel->m_menuBtn[2];
  ASSERT_TRUE(types.GetSafeHwnd());
  ASSERT_EQ(types.GetCount(), panel->m_typeCombo.GetCount());
  // The pick below is the third entry, so fewer than three types would make the test meaningless.
  ASSERT_GE(types.GetCount(), 3);
  EXPECT_FALSE(Shown(panel->m_typeCombo));
  // The names shown are the hidden lists' choices.
  for (int k = 0; k < 3; ++k) {
    CString chosen;
    CComboBox* lists[] = {&panel->m_instCombo, &panel->m_genreCombo, &panel->m_typeCombo};
    lists[k]->GetLBText(lists[k]->GetCurSel(), chosen);
    EXPECT_EQ(TextOf(panel->m_choiceLabel[k]), chosen.str()) << k;
  }
  // A press, and the popup answers with the third type.
  CMenu::SetAutoChoice(kFirstChoiceItem + 2);
  // The automatic answer has to be in place before this press, since the popup takes it in place
  // of a user.
  types.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  types.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  Pump();
  // Ends the automatic answer, so a later popup does not repeat this pick.
  CMenu::SetAutoChoice(0);
  EXPECT_EQ(panel->m_typeCombo.GetCurSel(), 2);
  EXPECT_EQ(types.GetCurSel(), 2);
  EXPECT_FALSE(types.IsMenuOpen());
  CString third;
  panel->m_typeCombo.GetLBText(2, third);
  EXPECT_EQ(TextOf(panel->m_choiceLabel[2]), third.str());
  EXPECT_TRUE(g_boxes.empty()) << g_boxes.front().text;
  // The type's file was loaded: the same path a pick from the list gives.
  const std::string picked = panel->GetFilePath().str();
  panel->ChooseType(0);
  EXPECT_NE(panel->GetFilePath().str(), picked);
  EXPECT_EQ(types.GetCurSel(), 0);
  panel->ChooseType(2);
  EXPECT_EQ(panel->GetFilePath().str(), picked);
  // Picking the current choice again posts nothing.
  types.SendMessage(WM_COMMAND, kFirstChoiceItem + 2, 0);
  MSG msg;
  // The filter takes in just the pick message, and PM_NOREMOVE leaves the queue as it is, so other
  // pending messages neither disturb the check nor get lost.
  EXPECT_FALSE(::PeekMessage(&msg, panel->m_hWnd, zep::kadel::WM_KADEL_MENU_PICK, zep::kadel::WM_KADEL_MENU_PICK,
                             PM_NOREMOVE));
  // An instrument pick fills the genre and type buttons afresh.
  panel->m_menuBtn[0].SendMessage(WM_COMMAND, kFirstChoiceItem + 1, 0);
  Pump();
  EXPECT_EQ(panel->m_instCombo.GetCurSel(), 1);
  EXPECT_EQ(panel->m_menuBtn[1].GetCount(), panel->m_genreCombo.GetCount());
  EXPECT_EQ(types.GetCount(), panel->m_typeCombo.GetCount());
  // The type was 2 before; a new instrument brings new lists, which start at their first entry.
  EXPECT_EQ(types.GetCurSel(), 0);
}

TEST_F(MenuButtons, TheListOperationsKeepTheirBounds) {
  ASSERT_TRUE(top.GetSafeHwnd());
  CKadelMenuBtn b;
  ASSERT_EQ(b.Create(&top, 2012, 0, 0, 18, 20, CKadelMenuBtn::kChoiceMenu), 1);
  EXPECT_EQ(b.GetCount(), 1) << "the placeholder";
  b.DeleteAllButFirst();
  EXPECT_EQ(b.GetCount(), 1);
  b.AddItem(0, "Rock", kFirstChoiceItem);
  b.AddItem(1, "Pop", kFirstChoiceItem + 1);
  b.AddItem(1, "Jazz", kFirstChoiceItem + 2);
  // Three adds give three entries, so the placeholder does not remain beside them. "Jazz" was
  // added with index 1 like "Pop" but ends up at index 2, as the text search below shows.
  EXPECT_EQ(b.GetCount(), 3);
  EXPECT_EQ(b.GetCurText().str(), "Rock");
  // The steps work on one button in this order, each starting from the selection the last one
  // left. With three entries, 9 is brought down to 2, while -3 is kept as it is. The notifying
  // form refuses 3, which equals the count, and leaves the selection alone; it returns 1 for the
  // entry already selected. A search from index 1 misses "Rock" at 0.
  struct Step {
    const char* what;
    // SetCurSel has no result to compare, so its steps return 0 themselves.
    int (*act)(CKadelMenuBtn&);
    int result, curSel;
  } steps[] = {
      {"beyond the last", [](CKadelMenuBtn& m) { m.SetCurSel(9); return 0; }, 0, 2},
      {"negative kept", [](CKadelMenuBtn& m) { m.SetCurSel(-3); return 0; }, 0, -3},
      {"notify at the count", [](CKadelMenuBtn& m) { return m.SetCurSelNotify(3); }, 0, -3},
      {"notify a new one", [](CKadelMenuBtn& m) { return m.SetCurSelNotify(1); }, 1, 1},
      {"notify the current", [](CKadelMenuBtn& m) { return m.SetCurSelNotify(1); }, 1, 1},
      {"text found", [](CKadelMenuBtn& m) { return m.SelectByText(0, "Jazz"); }, 1, 2},
      {"text before the start", [](CKadelMenuBtn& m) { return m.SelectByText(1, "Rock"); }, 0, 2},
      {"start past the end", [](CKadelMenuBtn& m) { return m.SelectByText(3, "Rock"); }, 0, 2},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(s.act(b), s.result) << s.what;
    EXPECT_EQ(b.GetCurSel(), s.curSel) << s.what;
  }
  EXPECT_EQ(b.GetCurText().str(), "Jazz");
  b.DeleteAllButFirst();
  EXPECT_EQ(b.GetCount(), 1);
  // A button without a choice menu has no list.
  CKadelMenuBtn none;
  ASSERT_EQ(none.Create(&top, 2013, 0, 0, 18, 20, 1), 1);
  // -1 tells a button without a list from one whose list is short. Selecting on it still answers
  // 1, and its text is empty.
  EXPECT_EQ(none.GetCount(), -1);
  EXPECT_EQ(none.SetCurSelNotify(0), 1);
  EXPECT_TRUE(none.GetCurText().IsEmpty());
  b.DestroyWindow();
  none.DestroyWindow();
}

TEST_F(MenuButtons, AChoiceLabelGreysWhileDisabledAndGetsItsColourBack) {
  ASSERT_TRUE(top.GetSafeHwnd());
  const COLORREF green = RGB(0, 255, 213), face = ::GetSysColor(COLOR_BTNFACE);
  CKadelLabel label;
  ASSERT_TRUE(label.Create(&top, 2015, CRect(19, 24, 156, 36), RGB(0, 0, 0), green));
  label.SetText("Strings");
  // Each state is set twice. If the second disabling saved the current colour again, it would save
  // the grey, and enabling would then bring back grey instead of green.
  struct Step {
    const char* what;
    BOOL enable;
    COLORREF text;
  } steps[] = {
      {"disabled", FALSE, face},
      {"disabled again", FALSE, face},  // the grey is not taken for the label's own colour
      {"enabled", TRUE, green},
      {"enabled again", TRUE, green},
  };
  for (const Step& s : steps) {
    label.Enable(s.enable);
    EXPECT_EQ(label.GetTextColor(), s.text) << s.what;
    // Both sides are reduced to true or false first, because a BOOL may be any nonzero value.
    EXPECT_EQ(label.IsWindowEnabled() != FALSE, s.enable != FALSE) << s.what;
    EXPECT_EQ(label.GetText().str(), "Strings") << s.what;
  }
  label.DestroyWindow();
}

}  // namespace
