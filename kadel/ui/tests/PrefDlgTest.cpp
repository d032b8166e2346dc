// The preference dialog on the panel's setting: the velocity it takes from what is typed or
// stepped, the limit box that enables it, and what OK and Cancel leave in the setting.
#include <functional>
#include <string>
#include <vector>

#include "kadel/shell/KadelPref.h"
#include "kadel/ui/PrefDlg.h"
#include "kadel/ui/tests/PanelFixture.h"

namespace {

using namespace zep::kadel::ui;
using namespace zep::kadel::ui::test;

// Checks the velocity parser directly, then drives the real dialog twice through the panel's
// command messages. A modal listener runs the current script inside the open dialog and then
// closes it as g_prefAnswer says, so both have to be set before the message is sent. The
// expectations after each SendMessage read the setting held by the panel.
TEST(VelocityText, CIntegersWithinAByte) {
  // The prefix picks the base: "010" is octal 8, "0x10" is 16. Numbers outside 0 to 127 are
  // clamped, empty text counts as 0, and a trailing letter refuses the whole text.
  struct Case {
    const char* text;
    bool ok;
    int velocity;
  } cases[] = {{"200", true, 127}, {"-5", true, 0},  {"0x10", true, 16}, {"010", true, 8},
               {"", true, 0},      {"64", true, 64}, {"12a", false, 0},  {"x", false, 0}};
  for (const Case& c : cases) {
    // -1 lies outside the range, so an accepted text that left v unwritten would fail the
    // comparison.
    int v = -1;
    EXPECT_EQ(ParseVelocityText(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.velocity) << c.text;
    }
  }
}

std::function<void(CKadelPrefDlg&)> g_prefScript;
int g_prefAnswer = IDOK;

void AnswerPref(void*, HWND modal, BOOL begin) {
  // With begin false, or for a modal window of another class, dialog stays null and the window is
  // left alone.
  auto* dialog = begin ? dynamic_cast<CKadelPrefDlg*>(CWnd::FromHandle(modal)) : nullptr;
  if (!dialog) return;
  if (g_prefScript) g_prefScript(*dialog);
  if (g_prefAnswer == IDOK) dialog->OnOK();
  else dialog->EndDialog(IDCANCEL);
}

class Preferences : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    AfxAddModalListener(AnswerPref, nullptr);
    g_prefAnswer = IDOK;
  }
  void TearDown() override {
    AfxRemoveModalListener(AnswerPref, nullptr);
    // The script may capture a test's locals by reference, so it must not outlive the test body.
    g_prefScript = nullptr;
    PanelFixture::TearDown();
  }
};

TEST_F(Preferences, OkWritesEveryValueAndCancelNone) {
  CProcDialog* panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  CKadelPrefSetting* s = panel->GetSetting();
  ASSERT_NE(s, nullptr);
  s->SetInitSep(2);
  s->SetVeloLimit(1);
  s->SetVelo(10);
  const CString blockName = s->GetDefBlkName();
  std::vector<std::string> seen;
  g_prefScript = [&](CKadelPrefDlg& d) {
    seen.push_back(std::string(d.IsDlgButtonChecked(CKadelPrefDlg::kMutedFree) ? "free" : "used") + " " +
                   TextOf(d.m_edit) + (d.m_edit.IsWindowEnabled() ? " on" : " off"));
    // "12a" is refused and the 127 from "200" stays; "33" comes last so that the step up gives 34.
    for (const char* typed : {"200", "12a", "-5", "0x10", "010", "", "33"}) {
      d.m_edit.SetWindowText(typed);
      d.CommitVelocity();
      seen.push_back(TextOf(d.m_edit));
    }
    d.StepVelocity(1);
    seen.push_back(TextOf(d.m_edit));
    // The limit box off: the number can no longer be edited.
    d.CheckDlgButton(CKadelPrefDlg::kVeloLimit, BST_UNCHECKED);
    d.OnVeloLimitClicked();
    seen.push_back(d.m_edit.IsWindowEnabled() || d.m_spin.IsWindowEnabled() ? "on" : "off");
    d.CheckDlgButton(CKadelPrefDlg::kShowChannels, BST_CHECKED);
  };
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPreferences, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"free 10 on", "127", "127", "0", "16", "8", "0", "33", "34", "off"}));
  // Switching the limit off still stores the number.
  EXPECT_EQ(s->GetVelo(), 34);
  EXPECT_EQ(s->GetVeloLimit(), 0);
  EXPECT_EQ(s->GetTAD(), 1);
  EXPECT_EQ(s->GetInitSep(), 2);
  EXPECT_EQ(s->GetDefBlkName(), blockName) << "the setting keeps its block name";

  // Cancel after edits leaves the setting as it was; the panel's button opens the same dialog.
  g_prefAnswer = IDCANCEL;
  g_prefScript = [](CKadelPrefDlg& d) {
    d.CheckDlgButton(CKadelPrefDlg::kEventFirst, BST_CHECKED);
    d.CheckDlgButton(CKadelPrefDlg::kBlockFirst, BST_UNCHECKED);
    // Would give 30 if Cancel wrote it.
    d.StepVelocity(-4);
  };
  seen.clear();
  panel->SendMessage(WM_COMMAND, MAKEWPARAM(kCmdPreferenceButton, 0), 0);
  EXPECT_EQ(s->GetVelo(), 34);
  EXPECT_EQ(s->GetBlkEvntPriority(), 0);
  s->SetTAD(0);
}

}  // namespace
