// The effect editors' bar: the program field's steps, list and rename, and the buttons' notices
// to the window the bar reports to.
#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/tests/EditLook.h"
#include "platform/afx/ui/Menu.h"
#include "platform/afx/ui/Resource.h"
#include "platform/win32/CodePage.h"
#include "plugins/waveblend/views/EffectBar.h"

using namespace zep::mixview;

namespace {

// Works the effect bar on a real popup frame with sent mouse messages and keys, and compares the
// notices the frame receives with the exact expected sequence. The program field and the button
// panel both report through WM_NOTIFY, which Frame::OnNotify turns into plain records in notices.
// A list opened by a click would wait for the user, so the tests first give CMenu::SetAutoChoice
// the command to answer with. That choice is shared by all menus, and TearDown resets it.
CWinApp theApp("ZepWaveBlendEffectBarTest");

// The frame the bar reports to: every notice's sender, code and (for the buttons) which/state.
class Frame : public CWnd {
 public:
  // For anything but a button click, which and state stay 0, so whole sequences can be compared
  // with a single ==.
  struct Notice {
    UINT_PTR from;
    UINT code;
    int which, state;
    bool operator==(const Notice&) const = default;
  };
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
    const auto* n = reinterpret_cast<const NMHDR*>(lParam);
    Notice got{n->idFrom, n->code, 0, 0};
    // Just the click notice is read as a CEffectBarNotify; for the other codes nothing beyond the
    // NMHDR header is touched.
    if (n->code == static_cast<UINT>(NM_CLICK)) {
      const auto* click = reinterpret_cast<const CEffectBarNotify*>(lParam);
      got.which = click->which;
      got.state = click->state;
    }
    notices.push_back(got);
    *result = 0;
    // TRUE marks the notice as handled.
    return TRUE;
  }
  std::vector<Notice> notices;
};

class EffectBar : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "editor", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr));
    ASSERT_TRUE(bar.Create(&frame, 300));
    bar.Selector().SetNames({"Hall", "Room", "Plate"});
    // Selecting from code sends no notice: the tests find the list of notices still empty after
    // this.
    bar.Selector().SelectIndex(0);
  }
  void TearDown() override {
    // The automatic choice outlives the bar, so without the reset a later test's menu would still
    // answer by itself.
    CMenu::SetAutoChoice(0);
    bar.DestroyWindow();
    frame.DestroyWindow();
  }
  // Press and release points are separate, so that a release away from the button can be tried.
  // SendMessage returns once the message is handled, and results can be checked right after it.
  static void Click(CWnd& on, CPoint at, CPoint release) {
    on.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    on.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(release.x, release.y));
  }
  // A point 9 pixels in from the field's right edge, on the arrow that opens the list.
  CPoint Arrow() {
    CRect r;
    bar.Selector().GetClientRect(&r);
    return CPoint(r.right - 9, 10);
  }
  Frame frame;
  CEffectBar bar;
};

TEST_F(EffectBar, TheFieldAndTheListButtonFollowTheBarsWidth) {
  CRect field;
  bar.Selector().GetWindowRect(&field);
  EXPECT_EQ(field.Width(), 188) << "a 300-pixel bar: a 298-pixel panel";
  EXPECT_EQ(bar.Panel().ListButtonRect().left, 266);
  struct Case {
    int panel, selector, end;
  };
  // The field is the panel's width less 110, but at least 140, and it is fixed at 232 from a panel
  // of 344 on. So 249 would give 139 and is raised to 140, 298 gives 188, and 343 gives 233, one
  // pixel more than the wider panels get.
  for (const Case& c : {Case{200, 140, 140}, Case{249, 140, 140}, Case{250, 140, 140}, Case{343, 233, 233},
                        Case{344, 232, 232}, Case{900, 232, 232}}) {
    EXPECT_EQ(CEffectBarPanel::SelectorWidth(c.panel), c.selector) << c.panel;
    EXPECT_EQ(CEffectBarPanel::FieldEnd(c.panel), c.end) << c.panel;
  }
}

TEST_F(EffectBar, StepsAndTheListChooseAProgramAndTellTheFrame) {
  CProgramSelector& field = bar.Selector();
  const Frame::Notice changed{kPanelId, kProgramChanged, 0, 0};
  field.Step(kCmdProgramUp);
  EXPECT_TRUE(frame.notices.empty()) << "nothing before the first";
  field.Step(kCmdProgramDown);
  EXPECT_EQ(field.CurrentText(), CString("Room"));
  field.Step(kCmdProgramDown);
  // The second step down reaches Plate at index 2 and this third one does nothing, so only two
  // notices have come so far.
  field.Step(kCmdProgramDown);
  EXPECT_EQ(field.CurrentIndex(), 2) << "nothing after the last";
  EXPECT_EQ(frame.notices, (std::vector<Frame::Notice>{changed, changed}));
  // Command 25000 is the list's first entry, Hall.
  CMenu::SetAutoChoice(25000);
  Click(field, Arrow(), Arrow());
  EXPECT_EQ(field.CurrentText(), CString("Hall"));
  EXPECT_EQ(frame.notices.size(), 3u);
  // Out of range selections change nothing; an empty list opens no list.
  field.SelectIndex(7);
  EXPECT_EQ(field.CurrentIndex(), 0);
  // Names are matched with their case. Selecting by name sends no notice either, as the count of 3
  // at the end shows.
  EXPECT_TRUE(field.SelectByName("Plate"));
  EXPECT_FALSE(field.SelectByName("plate"));
  field.SetNames({});
  // The automatic choice is still set, so if a list opened here it would be answered and could add
  // a notice.
  Click(field, Arrow(), Arrow());
  EXPECT_EQ(frame.notices.size(), 3u);
}

TEST_F(EffectBar, ARenameIsTakenOnEnterAndDroppedOnEscape) {
  CProgramSelector& field = bar.Selector();
  struct Case {
    UINT key;
    const char* shown;
    size_t notices;
  };
  // Escape goes first because it leaves Hall in place, so the Enter case starts from the same
  // name.
  for (const Case& c : {Case{VK_ESCAPE, "Hall", 0}, Case{VK_RETURN, "Big Hall", 1}}) {
    field.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    CProgramNameEdit* edit = field.RenameEdit();
    ASSERT_NE(edit, nullptr);
    field.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
    EXPECT_EQ(field.RenameEdit(), edit) << "no second box";
    edit->SetWindowText("Big Hall");
    // PreTranslateMessage is normally called by the message loop, which sent messages bypass, so
    // the test calls it itself.
    MSG down{edit->GetSafeHwnd(), WM_KEYDOWN, c.key, 0, 0, {}};
    EXPECT_TRUE(edit->PreTranslateMessage(&down)) << "the press is the box's";
    EXPECT_NE(field.RenameEdit(), nullptr) << "taken on the release";
    MSG up{edit->GetSafeHwnd(), WM_KEYUP, c.key, 0, 0, {}};
    EXPECT_TRUE(edit->PreTranslateMessage(&up));
    // After the release the box is gone, so the field is asked for it and the old pointer is no
    // longer used.
    EXPECT_EQ(field.RenameEdit(), nullptr);
    EXPECT_EQ(field.CurrentText(), CString(c.shown));
    ASSERT_EQ(frame.notices.size(), c.notices);
  }
  EXPECT_EQ(frame.notices.back().code, static_cast<UINT>(NM_RETURN));
}

// The tip over the name shows the whole current name, also one the field cuts short; the rename
// box shows its text white on the field's dark blue.
TEST_F(EffectBar, TheTipShowsTheWholeNameAndTheRenameBoxHasTheFieldsColours) {
  CProgramSelector& field = bar.Selector();
  const CString longName = "A program name far longer than the field can show";
  field.SetNames({longName, "Room"});
  // Going back to the first name shows that the tip follows the selection rather than keeping the
  // text it first had.
  for (int i : {0, 1, 0}) {
    field.SelectIndex(i);
    field.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(40, 10));
    EXPECT_EQ(field.ToolTip().GetShownText(), i ? CString("Room") : longName) << i;
  }

  field.SelectIndex(1);
  field.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
  zep::testing::ExpectEditLook(field.RenameEdit(), kRenameText, kRenameBackground);
}

TEST_F(EffectBar, TheOnOffButtonTogglesOnlyWhenReleasedOnIt) {
  CEffectBarPanel& panel = bar.Panel();
  const CPoint on = panel.OnOffRect().CenterPoint();
  // The press is on the button but the release is 60 pixels to its right, so the state stays off
  // and nothing is reported.
  Click(panel, on, CPoint(on.x + 60, on.y));
  EXPECT_FALSE(panel.IsOn());
  EXPECT_TRUE(frame.notices.empty());
  Click(panel, on, on);
  Click(panel, panel.ListButtonRect().CenterPoint(), panel.ListButtonRect().CenterPoint());
  Click(panel, on, on);
  // In order: the on/off button (which 2) goes on with state 1, the list button (which 1) reports
  // state 1, and the on/off button goes off with state 0.
  EXPECT_EQ(frame.notices, (std::vector<Frame::Notice>{{kPanelId, static_cast<UINT>(NM_CLICK), 2, 1},
                                                       {kPanelId, static_cast<UINT>(NM_CLICK), 1, 1},
                                                       {kPanelId, static_cast<UINT>(NM_CLICK), 2, 0}}));
}

// The editors' bars and the Remote Control dialog's header take their font from the mixer's
// texts: 8 point "MS Sans Serif" in English, 9 point "ＭＳ Ｐゴシック" in Japanese.
TEST(EffectBarFont, ComesFromTheMixersTextsInEachLanguage) {
  // The size is in tenths of a point, the unit CreatePointFont takes, so 80 is 8 point.
  struct Case {
    LANGID language;
    const char* face;  // UTF-8
    int tenths;
  };
  const Case cases[] = {{1033, "MS Sans Serif", 80}, {1041, "ＭＳ Ｐゴシック", 90}};
  for (const Case& c : cases) {
    // The language must be set before the font is made, as that is when the texts are read.
    AfxSetUILanguage(c.language);
    CFont font, same;
    CreateBarFont(&font);
    LOGFONT got{};
    ASSERT_TRUE(font.GetLogFont(&got));
    // The face name is in the language's own code page, 932 for Japanese, and is converted before
    // it is compared with UTF-8.
    EXPECT_EQ(zep::AnsiToUtf8(got.lfFaceName, c.language == 1041 ? 932 : CP_ACP), c.face) << c.language;
    // lfHeight depends on the screen's resolution, so the expected height is taken from a font
    // made the same way instead of a fixed number.
    same.CreatePointFont(c.tenths, got.lfFaceName);
    LOGFONT expected{};
    same.GetLogFont(&expected);
    EXPECT_EQ(got.lfHeight, expected.lfHeight) << c.language;
  }
  // The language holds for the whole process and is put back to English for whatever runs next.
  AfxSetUILanguage(1033);
}

}  // namespace
