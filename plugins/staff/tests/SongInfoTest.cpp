// The staff window's small dialogs run modally in both languages: song information, tuplet and
// the two repeat-number dialogs; what they show at once, what OK gives back, and a picture of each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"
#include "plugins/score/articulation/dialogs/tests/DialogScript.h"
#include "plugins/staff/dialogs/RepeatDlgs.h"
#include "plugins/staff/dialogs/SongInfoDlg.h"

namespace zep::staff::test {
namespace {

using score::g_script;

// The articulation dialogs' modal script and language fixture serve here too.
class SmallDialogs : public score::SetupDialogs {
 protected:
  static std::string Selected(CDialog& d, UINT id) {
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
    CString text;
    if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), text);
    return std::string(text);
  }
  // Saves the dialog as the toolkit shows it.
  void Shoot(CDialog& d, UINT id) {
    d.ShowWindow(SW_SHOW);
    for (int i = 0; i < 20; ++i) AfxPumpPending();
    CString title;
    d.GetWindowText(title);
    const CWindowImage img = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
    ASSERT_FALSE(img.IsNull()) << id;
    const char* dir = getenv("ZEP_SHOT_DIR");
    const std::string file = std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/staff-" + std::to_string(id) + "-" +
                             (GetParam() == 1041 ? "ja" : "en") + ".png";
    EXPECT_TRUE(img.SavePng(file)) << file;
  }
};

TEST_P(SmallDialogs, TheTupletDialogOpensOnThreeQuartersAndGivesTheChosenIndices) {
  struct Case {
    int notePick, unitPick;  // -1: left as opened
    int noteCount, unit;
  } cases[] = {{-1, -1, 1, 2}, {12, 0, 13, 0}, {0, 5, 1, 5}};
  for (const Case& c : cases) {
    CTupletDlg dlg;
    dlg.m_nNoteCount = 1;
    std::string shownNote, shownUnit;
    int notes = 0, units = 0;
    g_script = [&](CDialog& d) {
      shownNote = Selected(d, IDC_TUPLET_NOTES);
      shownUnit = Selected(d, IDC_TUPLET_UNIT);
      notes = static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_NOTES))->GetCount();
      units = static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_UNIT))->GetCount();
      if (c.notePick >= 0) static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_NOTES))->SetCurSel(c.notePick);
      if (c.unitPick >= 0) static_cast<CComboBox*>(d.GetDlgItem(IDC_TUPLET_UNIT))->SetCurSel(c.unitPick);
      if (c.notePick < 0) Shoot(d, IDD_TUPLET);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shownNote, "3");
    EXPECT_EQ(shownUnit, "4");
    EXPECT_EQ(notes, 13) << "3 to 15";
    EXPECT_EQ(units, 6);
    EXPECT_EQ(dlg.m_nNoteCount, c.noteCount) << c.notePick;
    EXPECT_EQ(dlg.m_nUnit, c.unit) << c.unitPick;
  }
}

TEST_P(SmallDialogs, TheTitleDialogExchangesItsThreeStrings) {
  CSongInfoDlg dlg;
  dlg.m_strTitle = "Sonatine";
  dlg.m_strComposer = "A. Writer";
  std::string shownTitle, shownComposer, shownArranger = "?";
  g_script = [&](CDialog& d) {
    CString text;
    d.GetDlgItemText(IDC_SONG_TITLE, text);
    shownTitle = text;
    d.GetDlgItemText(IDC_SONG_COMPOSER, text);
    shownComposer = text;
    d.GetDlgItemText(IDC_SONG_ARRANGER, text);
    shownArranger = text;
    Shoot(d, IDD_SONG_INFO);
    d.SetDlgItemText(IDC_SONG_TITLE, "");
    d.SetDlgItemText(IDC_SONG_ARRANGER, "B. Setter");
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shownTitle, "Sonatine");
  EXPECT_EQ(shownComposer, "A. Writer");
  EXPECT_EQ(shownArranger, "");
  EXPECT_STREQ(dlg.m_strTitle, "") << "an edit left empty gives an empty string";
  EXPECT_STREQ(dlg.m_strComposer, "A. Writer");
  EXPECT_STREQ(dlg.m_strArranger, "B. Setter");
  // Cancel keeps the members as they were.
  g_script = [](CDialog& d) {
    d.SetDlgItemText(IDC_SONG_COMPOSER, "changed");
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_STREQ(dlg.m_strComposer, "A. Writer");
}

// What was typed (or stepped) and OK give: a count within minimum .. 129, 0 or no number keeps it.
TEST_P(SmallDialogs, TheRepeatCountKeepsTheTypedNumberWithinItsRange) {
  struct Case {
    const char* typed;
    int spins;  // arrow presses after typing: + up, - down
    int count;
  } cases[] = {{"1", 0, 2}, {"500", 0, 129}, {"abc", 0, 5}, {"0", 0, 5}, {"17", 0, 17}, {"129", 1, 129},
               {"2", -1, 2}, {"7", 2, 9}, {"300", -1, 4}};
  for (const Case& c : cases) {
    CRepeatCountDlg dlg;
    dlg.m_strLabel.LoadString(IDS_REPEAT_NUMBER);
    dlg.m_nMinimum = 2;
    dlg.m_nCount = 5;
    std::string label, shown;
    g_script = [&](CDialog& d) {
      CString text;
      d.GetDlgItemText(IDC_REPEAT_LABEL, text);
      label = text;
      d.GetDlgItemText(IDC_REPEAT_NUMBER, text);
      shown = text;
      if (std::string(c.typed) == "1") Shoot(d, IDD_REPEAT_COUNT);
      d.SetDlgItemText(IDC_REPEAT_NUMBER, c.typed);
      for (int i = 0; i < std::abs(c.spins); ++i) {
        NMUPDOWN step{{d.GetDlgItem(IDC_REPEAT_NUMBER_SPIN)->GetSafeHwnd(), IDC_REPEAT_NUMBER_SPIN, UDN_DELTAPOS}, 0, c.spins > 0 ? 1 : -1};
        d.SendMessage(WM_NOTIFY, IDC_REPEAT_NUMBER_SPIN, reinterpret_cast<LPARAM>(&step));
      }
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, "5");
    if (GetParam() == 1033) EXPECT_EQ(label, "Repeat number") << "the caller's label";
    else EXPECT_TRUE(!label.empty() && label != "Repeat number" && label != "Repeat") << "the caller's label";
    EXPECT_EQ(dlg.m_nCount, c.count) << c.typed << " " << c.spins;
  }
}

TEST_P(SmallDialogs, TheEndingDialogTicksItsNumbersAndLeavesAFixedCount) {
  struct Case {
    int minimum;
    BYTE endings;
    std::vector<UINT> toggles;
    const char* typed;
    BYTE endingsAfter;
    int count;
    bool editable;
  } cases[] = {
      {1, 1, {1081, 1087}, "3", 0x43, 3, true},
      {1, 1, {}, "200", 1, 127, true},
      {0, 0x05, {1080}, "9", 0x04, 4, false},  // the count is not read
      {1, 1, {1080}, "2", 0, 2, true},         // nothing ticked: the caller places nothing
  };
  for (const Case& c : cases) {
    CRepeatEndingDlg dlg;
    dlg.m_nMinimum = c.minimum;
    dlg.m_endings = c.endings;
    dlg.m_nCount = 4;
    bool editable = false;
    std::vector<bool> ticked;
    g_script = [&](CDialog& d) {
      editable = d.GetDlgItem(IDC_REPEAT_NUMBER)->IsWindowEnabled() && d.GetDlgItem(IDC_REPEAT_NUMBER_SPIN)->IsWindowEnabled();
      for (UINT id : {1080u, 1081u, 1082u, 1083u, 1084u, 1085u, 1087u}) ticked.push_back(d.IsDlgButtonChecked(id) == BST_CHECKED);
      if (c.minimum == 1 && c.toggles.size() == 2) Shoot(d, IDD_REPEAT_ENDING);
      for (UINT id : c.toggles) d.CheckDlgButton(id, d.IsDlgButtonChecked(id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      d.SetDlgItemText(IDC_REPEAT_NUMBER, c.typed);
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(editable, c.editable) << c.typed;
    for (int bit = 0; bit < 7; ++bit) EXPECT_EQ(ticked[static_cast<size_t>(bit)], ((c.endings >> bit) & 1) != 0) << bit;
    EXPECT_EQ(dlg.m_endings, c.endingsAfter) << c.typed;
    EXPECT_EQ(dlg.m_nCount, c.count) << c.typed;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SmallDialogs, ::testing::Values(LANGID{1033}, LANGID{1041}),
                         [](const auto& info) { return info.param == 1041 ? std::string("Japanese") : std::string("English"); });

}  // namespace
}  // namespace zep::staff::test
