// The staff window's small dialogs run modally in both languages: song information, tuplet, the
// two repeat-number dialogs, the About box and the tablature setting; what they show at once, what OK gives back, and a picture of each.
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
#include "plugins/staff/dialogs/StaffAboutDlg.h"
#include "plugins/staff/dialogs/TabSettingDlg.h"

namespace zep::staff::test {
namespace {

using score::g_boxes;
using score::g_script;

// The articulation dialogs' modal script and language fixture serve here too.
class SmallDialogs : public score::SetupDialogs {
 protected:
  // Gives an empty string when the list has no selection, so a dialog that opens without a choice
  // fails the text comparison instead of reading entry -1.
  static std::string Selected(CDialog& d, UINT id) {
    auto* combo = static_cast<CComboBox*>(d.GetDlgItem(id));
    CString text;
    if (combo->GetCurSel() >= 0) combo->GetLBText(combo->GetCurSel(), text);
    return std::string(text);
  }
  // Saves the dialog as the toolkit shows it.
  void Shoot(CDialog& d, UINT id) {
    d.ShowWindow(SW_SHOW);
    // The window has to handle its pending paint and layout messages before it is grabbed, or the
    // picture could be taken of a window not yet drawn.
    for (int i = 0; i < 20; ++i) AfxPumpPending();
    CString title;
    d.GetWindowText(title);
    // The window is found by its title, so the dialog needs its final caption by now.
    const CWindowImage img = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
    ASSERT_FALSE(img.IsNull()) << id;
    // An unset or empty variable falls back to the test's temporary directory. The id and language
    // in the name keep the pictures apart, as both languages run the same test.
    const char* dir = getenv("ZEP_SHOT_DIR");
    const std::string file = std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/staff-" + std::to_string(id) + "-" +
                             (GetParam() == 1041 ? "ja" : "en") + ".png";
    EXPECT_TRUE(img.SavePng(file)) << file;
  }
};

TEST_P(SmallDialogs, TheTupletDialogOpensOnThreeQuartersAndGivesTheChosenIndices) {
  // The note list starts at 3 while the stored number starts at 1: entry 0 is "3" and gives 1,
  // entry 12 is "15" and gives 13. The unit is the plain list index, and index 2 shows "4".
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
      // SetCurSel sends no notification, so the expected results also show that the dialog reads
      // both lists when OK is pressed.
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
  // The question mark tells a field that was read and found empty from a field that was never
  // read.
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
    // The second run uses the same object, so it starts with the strings the first OK stored. The
    // typed text must stay in the edit field and not reach the member.
    d.SetDlgItemText(IDC_SONG_COMPOSER, "changed");
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_STREQ(dlg.m_strComposer, "A. Writer");
}

// The About box keeps one caption in both languages and shows the version text it is given.
TEST_P(SmallDialogs, TheAboutBoxShowsItsVersionTextUnderOneCaption) {
  CStaffAboutDlg dlg;
  // The dialog does not load its text itself; the caller fills m_version before DoModal.
  ASSERT_TRUE(dlg.m_version.LoadString(zep::staff::IDS_ABOUT_TEXT));
  std::string caption, shown;
  g_script = [&](CDialog& d) {
    CString text;
    d.GetWindowText(text);
    caption = text;
    d.GetDlgItemText(zep::staff::IDC_ABOUT_TEXT, text);
    shown = text;
    Shoot(d, zep::staff::IDD_ABOUT);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The same literal is expected in the Japanese run, so the caption must not be translated.
  EXPECT_EQ(caption, "About");
  EXPECT_EQ(shown, "Staff V2.0.7J");
}

// What was typed (or stepped) and OK give: a count within minimum .. 129, 0 or no number keeps it.
TEST_P(SmallDialogs, TheRepeatCountKeepsTheTypedNumberWithinItsRange) {
  // A typed number is limited at OK: "1" rises to the minimum 2 and "500" drops to 129. Text that
  // is no number, and 0, leave the 5 set below. Arrows stop at the limits too, so 129 stepped up
  // stays 129. With "300" one step down gives 4, which is the stored 5 less one and not 129 less
  // one.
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
        // Builds the notification an up-down control sends before it changes its value, with a
        // delta of one step, so the dialog's own handler is tested without mouse input.
        NMUPDOWN step{{d.GetDlgItem(IDC_REPEAT_NUMBER_SPIN)->GetSafeHwnd(), IDC_REPEAT_NUMBER_SPIN, UDN_DELTAPOS}, 0, c.spins > 0 ? 1 : -1};
        d.SendMessage(WM_NOTIFY, IDC_REPEAT_NUMBER_SPIN, reinterpret_cast<LPARAM>(&step));
      }
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, "5");
    if (GetParam() == 1033) {
      EXPECT_EQ(label, "Repeat number") << "the caller's label";
    } else {
      // The Japanese text is not compared word for word; it must differ from the English label and
      // from plain "Repeat", which would mean that the caller's label was not used.
      EXPECT_TRUE(!label.empty() && label != "Repeat number" && label != "Repeat") << "the caller's label";
    }
    EXPECT_EQ(dlg.m_nCount, c.count) << c.typed << " " << c.spins;
  }
}

TEST_P(SmallDialogs, TheEndingDialogTicksItsNumbersAndLeavesAFixedCount) {
  // The tick boxes stand for bits 0 to 6 of endings. In the first case bit 0 is set and the
  // toggles add 1081 (bit 1) and 1087 (bit 6): 0x01 + 0x02 + 0x40 = 0x43. In the third, 0x05 loses
  // bit 0 and leaves 0x04. The count has an upper limit of 127 here, so "200" gives 127; with
  // minimum 0 its field is disabled and the 4 set below stays.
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
      // The ids are listed in bit order and skip 1086, so the seventh box, bit 6, is 1087.
      // Computing the id as 1080 plus the bit would miss it.
      for (UINT id : {1080u, 1081u, 1082u, 1083u, 1084u, 1085u, 1087u}) ticked.push_back(d.IsDlgButtonChecked(id) == BST_CHECKED);
      if (c.minimum == 1 && c.toggles.size() == 2) Shoot(d, IDD_REPEAT_ENDING);
      // Each box is flipped from its present state, so the same list can set one ending and clear
      // another.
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

class TabDialog : public SmallDialogs {
 protected:
  static void Choose(CDialog& d, int variation) {
    static_cast<CComboBox*>(d.GetDlgItem(IDC_TAB_VARIATION))->SetCurSel(variation);
    // The dialog changes tunings and enables fields in answer to this message, which SetCurSel
    // alone does not send.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TAB_VARIATION, CBN_SELCHANGE), 0);
  }
  static void Spin(CDialog& d, UINT spin, int delta) {
    NMUPDOWN step{{d.GetDlgItem(spin)->GetSafeHwnd(), spin, UDN_DELTAPOS}, 0, delta};
    d.SendMessage(WM_NOTIFY, spin, reinterpret_cast<LPARAM>(&step));
  }
  // Edit fields and their arrows alternate in the ids: the channel field of string index 2 is
  // IDC_TAB_CHANNEL + 4 and its arrows are one higher. The tests reach the arrows as Channel(i) +
  // 1 or Tuning(i) + 1.
  static UINT Channel(int string) { return IDC_TAB_CHANNEL + 2 * static_cast<UINT>(string); }
  static UINT Tuning(int string) { return IDC_TAB_TUNING + 2 * static_cast<UINT>(string); }
  void SetUpDialog(CTabSettingDlg& dlg) {
    // Each string gets a channel of its own, so OK is not refused for a shared channel unless a
    // test creates one.
    for (int i = 0; i < kTabStrings; ++i) dlg.m_channels[i] = static_cast<BYTE>(i);
  }
};

// From "Standard" to "Bass 4": strings 5 and 6 go out of use and keep what they held; the four
// strings take the variation's tuning.
TEST_P(TabDialog, ABassVariationDisablesTheStringsItLacksAndKeepsThem) {
  CTabSettingDlg dlg;
  SetUpDialog(dlg);
  // These two values differ from what the set-up and the variation would give, so finding them
  // again after OK proves that they were kept.
  dlg.m_channels[4] = 9;
  dlg.m_tunings[5] = 30;
  std::string shownChannel, shownTuning, gone;
  // Both flags start as the opposite of what is expected, so a script that never ran cannot pass.
  bool fiveEnabled = true, fourEnabled = false;
  g_script = [&](CDialog& d) {
    shownChannel = Text(d, Channel(0));
    shownTuning = Text(d, Tuning(0));
    Shoot(d, IDD_TAB_SETTING);
    Choose(d, 8);
    gone = Text(d, Tuning(5));
    fiveEnabled = d.GetDlgItem(Channel(4))->IsWindowEnabled() || d.GetDlgItem(Tuning(4) + 1)->IsWindowEnabled();
    fourEnabled = d.GetDlgItem(Channel(3))->IsWindowEnabled();
    d.CheckDlgButton(IDC_TAB_SPLIT, BST_CHECKED);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(shownChannel, "1");
  // The text is the note name with the stored number: 64 is 5 * 12 + 4, which gives E, and the
  // octave shown is 5 - 2 = 3. Channels are stored from 0 and shown from 1.
  EXPECT_EQ(shownTuning, "E3(64)");
  EXPECT_EQ(gone, "--");
  EXPECT_FALSE(fiveEnabled);
  EXPECT_TRUE(fourEnabled);
  EXPECT_EQ(dlg.m_variation, 8);
  const BYTE bass[] = {43, 38, 33, 28};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(dlg.m_tunings[i], bass[i]) << i;
  EXPECT_EQ(dlg.m_channels[4], 9) << "out of use, kept";
  EXPECT_EQ(dlg.m_tunings[5], 30);
  EXPECT_EQ(dlg.m_split, 1);
  EXPECT_TRUE(g_boxes.empty());
}

// Two strings in use on one channel keep the dialog open with "Same channel"; on strings the
// variation lacks they pass.
TEST_P(TabDialog, TwoStringsInUseOnOneChannelAreRefused) {
  // String numbers count from 0. Variation 8 uses strings 0 to 3, so a clash between 4 and 5
  // passes. Variation 9 also uses string 4 but not 5, so 0 with 4 is refused and 5 with 0 is
  // accepted.
  struct Case {
    int variation, first, second;
    bool refused;
  } cases[] = {{0, 1, 3, true}, {8, 4, 5, false}, {9, 0, 4, true}, {9, 5, 0, false}};
  for (const Case& c : cases) {
    CTabSettingDlg dlg;
    SetUpDialog(dlg);
    dlg.m_variation = static_cast<BYTE>(c.variation);
    g_boxes.clear();
    bool stayed = false;
    g_script = [&](CDialog& d) {
      // Shown channel 9 is stored as 8, which none of the other strings has from the set-up, so
      // these two strings are the single clash.
      d.SetDlgItemText(Channel(c.first), "9");
      d.SetDlgItemText(Channel(c.second), "9");
      d.SendMessage(WM_COMMAND, IDOK, 0);
      stayed = ::IsWindow(d.GetSafeHwnd()) && d.IsWindowVisible();
      // The refused OK leaves the dialog open: the loop then takes a Cancel.
      if (c.refused) d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dlg.DoModal(), c.refused ? IDCANCEL : IDOK) << c.variation;
    EXPECT_EQ(g_boxes.size(), c.refused ? 1u : 0u) << c.variation;
    if (!c.refused) continue;
    EXPECT_TRUE(stayed) << "the dialog stays open";
    if (GetParam() == 1033) {
      EXPECT_EQ(g_boxes.at(0), "Same channel");
    }
    EXPECT_EQ(dlg.m_channels[c.first], c.first) << "Cancel keeps the channels";
  }
}

TEST_P(TabDialog, AChannelLeftEmptyGetsTheNextFreeOneAndTheSpinsKeepTheirRanges) {
  CTabSettingDlg dlg;
  SetUpDialog(dlg);
  dlg.m_tunings[2] = 55;
  std::string repaired, top, bottom, lowered, raised;
  g_script = [&](CDialog& d) {
    d.SetDlgItemText(Channel(2), "0");
    // Choosing a variation is what fills in the emptied channel. The other fields show 1, 2, 4, 5
    // and 6, and the result is 7, not the gap at 3.
    Choose(d, 1);
    repaired = Text(d, Channel(2));
    d.SetDlgItemText(Channel(0), "16");
    // At 16 the up arrow must not go further, and at 1 below the down arrow must not either;
    // stored, these are channels 15 and 0.
    Spin(d, Channel(0) + 1, 1);
    top = Text(d, Channel(0));
    d.SetDlgItemText(Channel(1), "1");
    Spin(d, Channel(1) + 1, -1);
    bottom = Text(d, Channel(1));
    // The up arrow lowers the note; a text that is no note steps the stored tuning.
    Spin(d, Tuning(3) + 1, 1);
    lowered = Text(d, Tuning(3));
    d.SetDlgItemText(Tuning(4), "xyz");
    // The field holds no readable note, so the step starts from the stored 45 and gives 46, which
    // is A# as 3 * 12 + 10, octave 1.
    Spin(d, Tuning(4) + 1, -1);
    raised = Text(d, Tuning(4));
    d.SetDlgItemText(Tuning(5), "xyz");
    // All channels differ at this point (16, 1, 7, 4, 5, 6), so OK is accepted and the results can
    // be checked.
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(repaired, "7") << "the last collected channel (6) + 1";
  EXPECT_EQ(top, "16");
  EXPECT_EQ(bottom, "1");
  EXPECT_EQ(lowered, "C#2(49)") << "Open D's 50 less one";
  EXPECT_EQ(raised, "A#1(46)") << "Open D's 45 plus one";
  EXPECT_EQ(dlg.m_tunings[5], 0) << "no note stores 0";
  EXPECT_EQ(dlg.m_channels[2], 6);
  EXPECT_EQ(dlg.m_channels[0], 15);
  // A string's channel emptied on the way to "Bass 4": the channels strings 5 and 6 still show
  // are taken as well.
  CTabSettingDlg bass;
  SetUpDialog(bass);
  g_script = [&](CDialog& d) {
    d.SetDlgItemText(Channel(3), "0");
    // Strings 0 to 2 show 1, 2 and 3, and the two strings going out of use still show 5 and 6. The
    // emptied one therefore gets 7 and not the free 4.
    Choose(d, 8);
    repaired = Text(d, Channel(3));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(bass.DoModal(), IDOK);
  EXPECT_EQ(repaired, "7") << "the last collected channel (6, on string 6) + 1";
}

// Tests are instantiated by fixture class, so TabDialog needs its own line although it derives
// from SmallDialogs. The parameter is the Windows language id, 1033 for English and 1041 for
// Japanese.
INSTANTIATE_TEST_SUITE_P(Languages, TabDialog, ::testing::Values(LANGID{1033}, LANGID{1041}),
                         [](const auto& info) { return info.param == 1041 ? std::string("Japanese") : std::string("English"); });

INSTANTIATE_TEST_SUITE_P(Languages, SmallDialogs, ::testing::Values(LANGID{1033}, LANGID{1041}),
                         [](const auto& info) { return info.param == 1041 ? std::string("Japanese") : std::string("English"); });

}  // namespace
}  // namespace zep::staff::test
