// The percussion map: set files written and read back (also by Python's configparser), the
// clamps and damaged files, the setting dialog's tables, what reaches the lists at once, on OK
// and on Cancel, and the note change dialog's choice; pictures of both dialogs in both languages.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/FontResources.h"
#include "plugins/score/articulation/dialogs/tests/DialogScript.h"
#include "plugins/staff/dialogs/PercSettingDlg.h"
#include "testing/ToolCheck.h"

namespace zep::staff::test {
namespace {

using score::g_boxes;
using score::g_script;

// Tests the percussion map from its text file up to the two dialogs that edit and use it. The file
// tests build or damage a set, run it through ReadPercussionSet and compare what the callbacks
// collected. The dialog tests hand pointers to the fixture's group and note lists to a dialog, and
// a script set beforehand works its controls while DoModal runs. The script ends the dialog
// itself, after which the lists are compared with what the edits should have left. A script must
// therefore be in place before DoModal.
std::string TempFile(const char* name) { return ::testing::TempDir() + name; }

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::trunc) << text;
}

// A well-formed file's lines, with the lines of `replace` ("section key" -> value) changed and
// those mapped to null left out.
std::string SetFile(const std::vector<std::pair<std::string, const char*>>& replace) {
  // Gives the replacement for an id, or the normal text when the id isn't listed. A null
  // replacement passes through, and the loops below then write no line at all, which is how a
  // missing entry is made.
  auto value = [&](const std::string& id, const std::string& normal) -> const char* {
    for (const auto& [key, v] : replace)
      if (key == id) return v;
    // Static so that the returned pointer outlives the call. The next call overwrites it, so each
    // result has to be appended before another is asked for, as both loops do.
    static std::string keep;
    keep = normal;
    return keep.c_str();
  };
  std::string text = "[DRUM SET]\n";
  // A note's value is name, head, group. The group runs through 0..26, where 26 means no group:
  // note 26 gets 26, note 27 gets 0 and note 30 gets 3.
  for (int n = 0; n < 128; ++n)
    if (const char* v = value("n" + std::to_string(n), "Drum " + std::to_string(n) + ",1," + std::to_string(n % 27)))
      text += std::to_string(n) + "=" + v + "\n";
  text += "[DRUM GROUPE]\n";
  // A group's value is primary, position, stave, stem. The remainder by 15 keeps positions in
  // 0..14, so no group here has 15, the value for unplaced.
  for (int g = 0; g < 26; ++g)
    if (const char* v = value("g" + std::to_string(g), "0," + std::to_string(g % 15) + ",1,0"))
      text += std::to_string(g) + "=" + v + "\n";
  return text;
}

struct Read {
  std::vector<PercGroupFields> groups;
  std::vector<PercNoteFields> notes;
  BOOL ok = FALSE;
};
// Keeps the entries in the order they are handed on and drops their numbers, so an index into the
// vectors is a note or group number only if the reader starts at 0 and skips none. After a failed
// read the vectors hold what came before the stop.
Read ReadBack(const std::string& path) {
  Read r;
  r.ok = ReadPercussionSet(
      path.c_str(), [&](int, const PercGroupFields& f) { r.groups.push_back(f); },
      [&](int, const PercNoteFields& f) { r.notes.push_back(f); });
  return r;
}

TEST(PercussionSetFile, WrittenFilesReadBackAndPythonReadsThemAsTheyAre) {
  std::vector<PercNoteFields> notes(128);
  std::vector<PercGroupFields> groups(26);
  // Different remainders keep the fields from being mistaken for each other: note 38 gets head 8
  // and group 11, note 26 gets group 26, which is no group.
  for (int n = 0; n < 128; ++n) notes[static_cast<size_t>(n)] = {CString(("N" + std::to_string(n)).c_str()), n % 10, n % 27};
  notes[36].name = "";  // written as "---"
  notes[38].name = "Snare, rim";
  // Group 4 has no primary note. Group 15 reaches position 15, the end of the range, and stave and
  // stem are opposite in every group, so swapped fields would show.
  for (int g = 0; g < 26; ++g) groups[static_cast<size_t>(g)] = {g == 4 ? -1 : g % 3, g % 16, g % 2, (g + 1) % 2};
  const std::string path = TempFile("round.slp");
  std::remove(path.c_str());
  // A foreign section is put in first, so that the Python check below can tell whether writing the
  // set leaves the rest of the file alone.
  WriteText(path, "[OTHER]\nkept=yes\n");
  ASSERT_TRUE(WritePercussionSet(path.c_str(), notes.data(), groups.data()));

  const Read r = ReadBack(path);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.notes.size(), 128u);
  ASSERT_EQ(r.groups.size(), 26u);
  EXPECT_EQ(std::string(r.notes[36].name), "---");
  EXPECT_EQ(std::string(r.notes[38].name), "Snare, rim") << "a comma of the name stays in the name";
  EXPECT_EQ(r.notes[38].head, 8);
  EXPECT_EQ(r.notes[38].group, 11);
  EXPECT_EQ(r.notes[26].group, 26);
  EXPECT_EQ(r.groups[4].primary, 255) << "no primary note is written as 255";
  EXPECT_EQ(r.groups[15].position, 15);
  EXPECT_EQ(r.groups[3].stave, 1);
  EXPECT_EQ(r.groups[3].stem, 0);

  // Python is needed only from here on, so the checks by the module's own reader have already run.
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("python3"), "python3");
  // Interpolation is off so that configparser would take a percent sign in a name literally. The
  // path is quoted for the shell.
  const std::string out = zep::testing::CommandOutput(
      "python3 -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); c.read(sys.argv[1]); "
      "print(len(c['DRUM SET']), len(c['DRUM GROUPE']), c['DRUM SET']['38'], c['DRUM GROUPE']['4'], c['OTHER']['kept'])\" '" +
      path + "'");
  // The two counts come first, then note 38 as name, head 8, group 11, then group 4 with its
  // primary -1 stored as 255, position 4, stave 0 and stem 1.
  EXPECT_EQ(out, "128 26 Snare, rim,8,11 255,4,0,1 yes\n");
}

TEST(PercussionSetFile, ValuesAreClampedAndADamagedFileStopsKeepingWhatWasRead) {
  // Cut to 254 characters, this value is all x and has lost both commas with the head and group
  // after them, so note 9 stops the read. The string must outlive the table, which keeps only its
  // pointer.
  const std::string longValue = std::string(300, 'x') + ",1,2";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, const char*>> lines;
    bool ok;
    // Groups are read before notes. A bad group therefore leaves no notes at all, while a bad note
    // n leaves all 26 groups and the n notes before it.
    size_t groups, notes;  // handed on before the stop
  } cases[] = {
      {"well formed", {}, true, 26, 128},
      {"clamps", {{"g2", "7,20,2,1"}, {"n5", "Tom,12,30"}, {"n6", ",3,2"}}, true, 26, 128},
      {"runs of commas in a group value count as one", {{"g3", "1,,,5,,0,1"}}, true, 26, 128},
      {"a group value with three fields", {{"g10", "1,2,3"}}, false, 10, 0},
      {"a missing group", {{"g0", nullptr}}, false, 0, 0},
      {"an empty note value", {{"n40", ""}}, false, 26, 40},
      {"a note value without its group field", {{"n7", "Ride,2"}}, false, 26, 7},
      {"a long value is read cut to 254 characters", {{"n9", longValue.c_str()}}, false, 26, 9},
  };
  for (const Case& c : cases) {
    const std::string path = TempFile("damaged.slp");
    WriteText(path, SetFile(c.lines));
    const Read r = ReadBack(path);
    EXPECT_EQ(!!r.ok, c.ok) << c.what;
    EXPECT_EQ(r.groups.size(), c.groups) << c.what;
    EXPECT_EQ(r.notes.size(), c.notes) << c.what;
    // The case's title also selects its extra checks, so rewording it in the table alone would
    // silently skip them. The same goes for the title compared further down.
    if (std::string(c.what) == "clamps") {
      EXPECT_EQ(r.groups[2].primary, 7);
      EXPECT_EQ(r.groups[2].position, 15) << "20 is not placed";
      EXPECT_EQ(r.groups[2].stave, 0) << "2 is the upper stave";
      EXPECT_EQ(r.notes[5].head, 0) << "head 12";
      EXPECT_EQ(r.notes[5].group, 26) << "group 30";
      EXPECT_EQ(std::string(r.notes[6].name), "***") << "an empty name";
    }
    if (std::string(c.what) == "runs of commas in a group value count as one") {
      // The value "1,,,5,,0,1" reads as 1, 5, 0, 1: the empty fields vanish instead of counting as
      // zeros.
      EXPECT_EQ(r.groups[3].position, 5);
      EXPECT_EQ(r.groups[3].stem, 1);
    }
  }
}

// The caller's lists: 26 groups, 128 notes; notes 35 and 36 in Kick (group 3, placed at 10),
// 38 and 40 in Snare (group 2, placed at 6), every other note in no group.
class PercussionDialogs : public score::SetupDialogs {
 protected:
  // Builds the lists in number order, since a list index serves as the group or note number.
  // Groups start unplaced at 15 and notes start in group 26, none, before four of them are joined.
  void SetUp() override {
    SetupDialogs::SetUp();
    // The heads' music font, as the module adds it when it loads.
    const char* bin = getenv("ZEP_BIN_DIR");
    m_font = std::string(bin ? bin : "") + "/staff/ZVmusic3.ttf";
    EXPECT_GT(AddFontResourceEx(m_font.c_str(), FR_PRIVATE, nullptr), 0) << m_font;
    for (int g = 0; g < 26; ++g) m_groups.AddTail(new CStaffPercGroup(15, 0, 0));
    for (int n = 0; n < 128; ++n) m_notes.AddTail(new CStaffPercNote(26, 0, ("Note " + std::to_string(n)).c_str()));
    Join(35, 3);
    Join(36, 3);
    Join(38, 2);
    Join(40, 2);
    Group(3)->m_position = 10;
    // The primary is an index into the group's members, not a note number: 1 in Kick means its
    // second member, note 36.
    Group(3)->m_primary = 1;
    Group(2)->m_position = 6;
    Group(2)->m_primary = 0;
    Note(38)->m_name = "Snare";
  }
  void TearDown() override {
    while (!m_groups.IsEmpty()) delete m_groups.RemoveHead();
    while (!m_notes.IsEmpty()) delete m_notes.RemoveHead();
    // The font is removed with the same path and flag it was added with, which Windows requires;
    // that is why the path is kept in a member.
    RemoveFontResourceEx(m_font.c_str(), FR_PRIVATE, nullptr);
    SetupDialogs::TearDown();
  }
  // The group must exist: past the end FindIndex gives a null position, which GetAt cannot take.
  CStaffPercGroup* Group(int g) { return static_cast<CStaffPercGroup*>(m_groups.GetAt(m_groups.FindIndex(g))); }
  CStaffPercNote* Note(int n) { return static_cast<CStaffPercNote*>(m_notes.GetAt(m_notes.FindIndex(n))); }
  // Membership is held twice, as the note's group byte and in the group's member list, and both
  // have to change together.
  void Join(int n, int g) {
    Note(n)->m_group = static_cast<BYTE>(g);
    Group(g)->AddNote(n);
  }
  // The order counts as well as the content, because the primary note is an index into this list.
  std::vector<int> Members(int g) {
    std::vector<int> m;
    for (int i = 0; i < Group(g)->GetNoteCount(); ++i) m.push_back(Group(g)->GetNote(i));
    return m;
  }
  void Shoot(CWnd& w, const char* name) {
    w.ShowWindow(SW_SHOW);
    // Lets pending messages, painting among them, run before the window is captured.
    for (int i = 0; i < 20; ++i) AfxPumpPending();
    CString title;
    w.GetWindowText(title);
    // The window is found by its title, so the dialog needs one that no other shown window shares.
    const CWindowImage img = AfxGrabShownTopLevel(static_cast<LPCTSTR>(title));
    ASSERT_FALSE(img.IsNull()) << name;
    const char* dir = getenv("ZEP_SHOT_DIR");
    // An unset or empty ZEP_SHOT_DIR falls back to the test's temporary directory. The name
    // carries the language, as in staff-24425-ja.png, so the two runs don't overwrite each other.
    const std::string file = std::string(dir && *dir ? dir : ::testing::TempDir().c_str()) + "/staff-" + name + "-" +
                             (GetParam() == 1041 ? "ja" : "en") + ".png";
    EXPECT_TRUE(img.SavePng(file)) << file;
  }
  // The lists hold bare pointers; the fixture owns the objects and deletes them in TearDown.
  CObList m_groups, m_notes;
  std::string m_font;
};

TEST_P(PercussionDialogs, TheTablesShowTheMapAndOkWritesTheCellsBack) {
  CPercSettingDlg dlg;
  dlg.m_groups = &m_groups;
  dlg.m_notes = &m_notes;
  std::string primaryKick, positionSnare, groupOf35, primaryAfterRename;
  int noteRows = 0, groupRows = 0;
  CRect notes, groups, label, mine;
  g_script = [&](CDialog& d) {
    auto& p = static_cast<CPercSettingDlg&>(d);
    noteRows = p.m_noteGrid->GetRowCount();
    groupRows = p.m_groupGrid->GetRowCount();
    // Cells are addressed by column, then row: column 1 of the group table is the primary note,
    // row 3 is Kick.
    primaryKick = p.m_groupGrid->CellText(1, 3);
    positionSnare = p.m_groupGrid->CellText(2, 2);
    groupOf35 = p.m_noteGrid->GetCell(3, 35)->GetText();
    p.m_noteGrid->GetWindowRect(&notes);
    p.m_groupGrid->GetWindowRect(&groups);
    p.GetDlgItem(IDC_PERC_NOTES_LABEL)->GetWindowRect(&label);
    p.GetWindowRect(&mine);
    Shoot(p, "24425");
    // 36 leaves Kick for Snare; 40 is put in Snare again (no change); 50 joins Kick.
    p.m_noteGrid->ChooseFromMenu(3, 36, 2);
    p.m_noteGrid->ChooseFromMenu(3, 40, 2);
    p.m_noteGrid->ChooseFromMenu(3, 50, 3);
    // Column 2 of the note table is the head, column 3 the group.
    p.m_noteGrid->ChooseFromMenu(2, 50, 7);
    // Renaming 35 (Kick's first member) shows at once in Kick's primary note.
    p.m_noteGrid->ActivateCell(1, 35);
    ASSERT_NE(p.m_noteGrid->m_pEdit, nullptr);
    p.m_noteGrid->m_pEdit->SetWindowText("Kick 1");
    // The edit control is there only while a cell is being edited, and ending the edit is what
    // takes its text over.
    p.m_noteGrid->EndEdit();
    // Kick's members are now 35 and 50, so index 0 means note 35 and the cell must show its new
    // name.
    p.m_groupGrid->GetCell(1, 3)->m_nValue = 0;
    primaryAfterRename = p.m_groupGrid->CellText(1, 3);
    p.m_groupGrid->GetCell(2, 4)->m_nValue = 20;  // no position
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(noteRows, 128);
  EXPECT_EQ(groupRows, 26);
  EXPECT_EQ(primaryKick, "Note 36") << "Kick's primary is its second member";
  EXPECT_EQ(positionSnare, "6");
  EXPECT_EQ(groupOf35, "Kick");
  EXPECT_EQ(primaryAfterRename, "Kick 1");
  EXPECT_EQ(label.bottom, notes.top) << "the label sits on the table";
  EXPECT_EQ(label.left, notes.left);
  EXPECT_EQ(groups.left, notes.right + 20);
  EXPECT_EQ(mine.right, groups.right + 20) << "the dialog ends 20 pixels right of the group table";
  EXPECT_EQ(Members(3), (std::vector<int>{35, 50}));
  // Note 36 is appended behind the members already there. Had choosing Snare again for 40 removed
  // and added it, the order would be 38, 36, 40.
  EXPECT_EQ(Members(2), (std::vector<int>{38, 40, 36}));
  EXPECT_EQ(Note(36)->m_group, 2);
  EXPECT_EQ(Note(50)->m_group, 3);
  EXPECT_EQ(Note(50)->m_head, 7);
  EXPECT_EQ(std::string(Note(35)->m_name), "Kick 1");
  EXPECT_EQ(Group(3)->m_primary, 0);
  EXPECT_EQ(Group(4)->m_primary, -1) << "a group without members has none";
  EXPECT_EQ(Group(4)->m_position, 15);
}

TEST_P(PercussionDialogs, CancelGivesBackTheListsAsTheyCameIn) {
  CPercSettingDlg dlg;
  dlg.m_groups = &m_groups;
  dlg.m_notes = &m_notes;
  const std::string path = TempFile("load.slp");
  // Note 5 would join Kick through this file, and group 2 would move from position 6 to 2, so the
  // load leaves traces in both lists for Cancel to undo.
  WriteText(path, SetFile({{"n5", "Tom,4,3"}}));
  g_script = [&](CDialog& d) {
    auto& p = static_cast<CPercSettingDlg&>(d);
    p.m_noteGrid->ChooseFromMenu(3, 36, 2);
    p.m_noteGrid->ActivateCell(1, 38);
    p.m_noteGrid->m_pEdit->SetWindowText("Rim");
    p.m_noteGrid->EndEdit();
    EXPECT_TRUE(p.LoadFile(path.c_str()));
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(Members(3), (std::vector<int>{35, 36}));
  EXPECT_EQ(Members(2), (std::vector<int>{38, 40}));
  // Checked besides the member lists because restoring only one of the two records would leave
  // them contradicting each other.
  EXPECT_EQ(Note(36)->m_group, 3) << "member lists and group bytes agree again";
  EXPECT_EQ(std::string(Note(38)->m_name), "Snare");
  EXPECT_EQ(std::string(Note(5)->m_name), "Note 5") << "the load is undone too";
  EXPECT_EQ(Group(2)->m_position, 6);
}

TEST_P(PercussionDialogs, OpenLoadsTablesAndListsAndAFormatErrorIsToldKeepingWhatWasRead) {
  const std::string path = TempFile("open.slp"), saved = TempFile("saved.slp");
  // Note 5 has a comma inside its name, so head and group must be taken from the end of the value.
  // Note 9 lacks its group and stops the load there.
  WriteText(path, SetFile({{"n5", "Tom, low,4,3"}, {"n9", "Ride,2"}}));
  std::remove(saved.c_str());
  CPercSettingDlg dlg;
  dlg.m_groups = &m_groups;
  dlg.m_notes = &m_notes;
  // Starts as TRUE so that the check for failure can't pass if the script never ran.
  BOOL loaded = TRUE;
  std::string name5, shown5;
  g_script = [&](CDialog& d) {
    auto& p = static_cast<CPercSettingDlg&>(d);
    loaded = p.LoadFile(path.c_str());
    name5 = p.m_noteGrid->GetCell(1, 5)->GetText();
    shown5 = p.m_noteGrid->GetCell(3, 5)->GetText();
    // Saving after the failed load must still give a complete file: the notes read so far plus the
    // old values of the others.
    EXPECT_TRUE(p.SaveFile(saved.c_str()));
    d.SendMessage(WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_FALSE(loaded);
  ASSERT_EQ(g_boxes.size(), 1u);
  // The same text is expected in both language runs.
  EXPECT_EQ(g_boxes[0], "file format error");
  EXPECT_EQ(name5, "Tom, low");
  EXPECT_EQ(shown5, "Kick");
  EXPECT_EQ(std::string(Note(5)->m_name), "Tom, low");
  EXPECT_EQ(Note(5)->m_head, 4);
  EXPECT_EQ(Note(5)->m_group, 3);
  EXPECT_EQ(std::string(Note(20)->m_name), "Note 20") << "notes after the damaged one keep their values";
  EXPECT_EQ(Group(2)->m_position, 2) << "every group was read";
  // Group 3 (Kick) holds the notes read before the stop: 3 and 5.
  EXPECT_EQ(Members(3), (std::vector<int>{3, 5}));
  const Read r = ReadBack(saved);
  ASSERT_EQ(r.notes.size(), 128u);
  EXPECT_EQ(std::string(r.notes[5].name), "Tom, low");
  EXPECT_EQ(r.groups[2].position, 2);
}

TEST_P(PercussionDialogs, TheNoteChangeDialogOffersPlacedGroupsWithMembers) {
  struct Case {
    const char* what;
    int current;
    int pickGroup;  // list index, -1 as opened
    int pickNote;   // list index, -1 as opened
    std::vector<std::string> groups;
    std::string selectedGroup, selectedNote;
    int chosenNote;
  } cases[] = {
      {"opens on the current note", 36, -1, -1, {"Snare", "Kick"}, "Kick", "Note 36", 36},
      {"another group gives its primary", 36, 0, -1, {"Snare", "Kick"}, "Kick", "Note 36", 38},
      {"a picked note", 35, 0, 1, {"Snare", "Kick"}, "Kick", "Note 35", 40},
  };
  // The expected group and note are those selected on opening, before any pick. List index 0 is
  // Snare, as the groups keep their number order: picking it gives its primary, 38, and note index
  // 1 in it gives 40.
  for (const Case& c : cases) {
    CPercNoteChangeDlg dlg;
    dlg.m_groups = &m_groups;
    dlg.m_notes = &m_notes;
    // Carries the current note in and, after OK, the chosen one out.
    dlg.m_nNote = c.current;
    std::vector<std::string> groups;
    std::string group, note;
    g_script = [&](CDialog& d) {
      auto* g = static_cast<CListBox*>(d.GetDlgItem(IDC_CHANGE_GROUPS));
      auto* n = static_cast<CListBox*>(d.GetDlgItem(IDC_CHANGE_NOTES));
      for (int i = 0; i < g->GetCount(); ++i) {
        CString t;
        g->GetText(i, t);
        groups.emplace_back(t);
      }
      CString t;
      g->GetText(g->GetCurSel(), t);
      group = t;
      if (n->GetCurSel() >= 0) n->GetText(n->GetCurSel(), t);
      note = t;
      if (c.pickGroup >= 0) {
        g->SetCurSel(c.pickGroup);
        // SetCurSel sends no notification of its own, so the selection change is sent by hand to
        // make the dialog refill its note list.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CHANGE_GROUPS, LBN_SELCHANGE), reinterpret_cast<LPARAM>(g->GetSafeHwnd()));
      }
      // Must follow the group change, since the index refers to the notes of the newly chosen
      // group.
      if (c.pickNote >= 0) n->SetCurSel(c.pickNote);
      if (c.current == 36 && c.pickGroup < 0) Shoot(d, "1038");
      d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK) << c.what;
    EXPECT_EQ(groups, c.groups) << c.what << ": unplaced and empty groups are left out";
    EXPECT_EQ(group, c.selectedGroup) << c.what;
    EXPECT_EQ(note, c.selectedNote) << c.what;
    EXPECT_EQ(dlg.m_nNote, c.chosenNote) << c.what;
  }
  // No group qualifies: nothing is chosen.
  Group(2)->m_position = 15;
  // Each group now fails one condition: Snare has members but no position, Kick has a position but
  // no members.
  Group(3)->RemoveAllNotes();
  CPercNoteChangeDlg dlg;
  dlg.m_groups = &m_groups;
  dlg.m_notes = &m_notes;
  dlg.m_nNote = 35;
  g_script = [&](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); };
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The 35 passed in must not survive OK when there was nothing to choose from.
  EXPECT_EQ(dlg.m_nNote, -1);
}

// Runs each dialog test once in English (1033) and once in Japanese (1041); the file tests are
// outside the fixture and run once.
INSTANTIATE_TEST_SUITE_P(Languages, PercussionDialogs, ::testing::Values(1033, 1041));

}  // namespace
}  // namespace zep::staff::test
