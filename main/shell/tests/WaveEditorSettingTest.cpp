// Setup > Wave Editor Setting in the program: the list of outside wave editors and the one in
// use, renewed on OK only, kept in the profile at shut-down, and the Window bar's button renamed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "main/dialogs/editing/WaveEditorDlg.h"
#include "main/shell/tests/DialogScript.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/afx/ui/ListBox.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::DialogScript;
using zep::shell::test::MessageBoxes;
namespace fs = std::filesystem;

constexpr UINT kWaveEditorSetting = 32803;

class WaveEditorSettingTest : public zep::shell::test::ShellTest {
 protected:
  // A file in the test's folder, runnable or not.
  std::string MakeFile(const std::string& name, bool runnable) {
    const std::string path = Path(name);
    std::ofstream(path) << "#!/bin/sh\n";
    fs::permissions(path, runnable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    return path;
  }
  int Run(CMainFrame* frame, std::function<void(CWaveEditorDlg&)> script) {
    return DialogScript<CWaveEditorDlg>::Run(frame, kWaveEditorSetting, std::move(script));
  }
  static CListBox* List(CWaveEditorDlg& d) { return static_cast<CListBox*>(d.GetDlgItem(CWaveEditorDlg::kList)); }
  static std::vector<std::string> Shown(CWaveEditorDlg& d) { return zep::shell::test::ListBoxTexts(List(d)); }
  static void Click(CDialog& d, UINT id) { zep::shell::test::ClickButton(d, id); }
  static bool DeleteEnabled(CWaveEditorDlg& d) { return d.GetDlgItem(CWaveEditorDlg::kDelete)->IsWindowEnabled() != FALSE; }
  static void Add(CWaveEditorDlg& d, const std::string& answer) {
    CFileDialog::SetAutoAnswer(answer.c_str());
    Click(d, CWaveEditorDlg::kAdd);
  }
};

// The list and choice are shown as the application has them; an added program is selected, so
// OK makes it the one in use; the profile keeps the new list at shut-down.
TEST_F(WaveEditorSettingTest, AnAddedProgramBecomesTheOneInUseOnOk) {
  const std::string first = MakeFile("first", true), second = MakeFile("second", true), added = MakeFile("added", true);
  App().Profile().waveEditors = {first, second};
  App().Profile().selectedWaveEditor = 1;
  CMainFrame* frame = NewSong();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->WindowBar().Tips().at(33110), "second");
  std::vector<std::string> shown;
  int selectedAtStart = -2;
  ASSERT_EQ(Run(frame, [&](CWaveEditorDlg& d) {
              shown = Shown(d);
              selectedAtStart = List(d)->GetCurSel();
              Add(d, added);
              EXPECT_EQ(List(d)->GetCurSel(), 2);
              Add(d, added);  // the same program twice is allowed
              List(d)->SetCurSel(2);
              Click(d, IDOK);
            }),
            1);
  EXPECT_EQ(shown, (std::vector<std::string>{first, second}));
  EXPECT_EQ(selectedAtStart, 1);
  EXPECT_EQ(App().Profile().waveEditors, (std::vector<std::string>{first, second, added, added}));
  EXPECT_EQ(App().Profile().selectedWaveEditor, 2);
  EXPECT_EQ(frame->WindowBar().Tips().at(33110), "added");
  App().SaveProfile();
  EXPECT_EQ(std::string(App().GetProfileString("Wave Editor", "2", "")), added);
  EXPECT_EQ(App().GetProfileInt("Wave Editor", "Select WaveEditor", -5), 2);
}

// With no program in use the Window bar has no wave editor button to offer; the first one chosen
// is offered in its Customize dialog, and a later choice renames the offered button.
TEST_F(WaveEditorSettingTest, TheFirstProgramChosenIsOfferedOnTheWindowBarAndALaterOneRenamesIt) {
  const std::string first = MakeFile("first", true), second = MakeFile("second", true);
  App().Profile().waveEditors.clear();
  App().Profile().selectedWaveEditor = -1;
  CMainFrame* frame = NewSong();
  ASSERT_NE(frame, nullptr);
  const auto offered = [&] {
    int n = 0;
    for (const TBBUTTON& b : frame->WindowBar().KnownButtons()) n += b.idCommand == 33110;
    return n;
  };
  ASSERT_EQ(offered(), 0);
  ASSERT_EQ(Run(frame, [&](CWaveEditorDlg& d) {
              Add(d, first);
              Click(d, IDOK);
            }),
            1);
  ASSERT_EQ(App().Profile().selectedWaveEditor, 0);
  EXPECT_EQ(offered(), 1);
  EXPECT_EQ(frame->WindowBar().Tips().at(33110), "first");
  EXPECT_EQ(frame->WindowBar().CommandToIndex(33110), -1);  // offered, not placed
  Run(frame, [&](CWaveEditorDlg& d) {
    Add(d, second);
    Click(d, IDOK);
  });
  EXPECT_EQ(offered(), 1);
  EXPECT_EQ(frame->WindowBar().Tips().at(33110), "second");
}

// Cancel keeps the application's list and choice whatever was done in the dialog.
TEST_F(WaveEditorSettingTest, CancelKeepsTheListAndChoice) {
  const std::string first = MakeFile("first", true), added = MakeFile("added", true);
  App().Profile().waveEditors = {first};
  App().Profile().selectedWaveEditor = 0;
  CMainFrame* frame = NewSong();
  ASSERT_NE(frame, nullptr);
  Run(frame, [&](CWaveEditorDlg& d) {
    Click(d, CWaveEditorDlg::kDelete);
    Add(d, added);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(App().Profile().waveEditors, std::vector<std::string>{first});
  EXPECT_EQ(App().Profile().selectedWaveEditor, 0);
}

// Deleting every entry leaves an empty list and no choice; Delete with nothing selected does
// nothing, and an empty list opens with Delete disabled.
TEST_F(WaveEditorSettingTest, DeletingEveryEntryLeavesNoneInUse) {
  const std::string first = MakeFile("first", true), second = MakeFile("second", true);
  App().Profile().waveEditors = {first, second};
  App().Profile().selectedWaveEditor = 7;  // outside the list: nothing selected
  CMainFrame* frame = NewSong();
  ASSERT_NE(frame, nullptr);
  Run(frame, [&](CWaveEditorDlg& d) {
    EXPECT_EQ(List(d)->GetCurSel(), -1);
    Click(d, CWaveEditorDlg::kDelete);
    EXPECT_EQ(List(d)->GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
      List(d)->SetCurSel(0);
      Click(d, CWaveEditorDlg::kDelete);
    }
    Click(d, IDOK);
  });
  EXPECT_TRUE(App().Profile().waveEditors.empty());
  EXPECT_EQ(App().Profile().selectedWaveEditor, -1);
  bool enabled = true;
  Run(frame, [&](CWaveEditorDlg& d) { enabled = DeleteEnabled(d); });
  EXPECT_FALSE(enabled);
}

// A chosen file that cannot be started is refused with a message and not added; a cancelled
// file dialog adds nothing and says nothing.
TEST_F(WaveEditorSettingTest, AFileThatCannotBeRunIsNotAdded) {
  const std::string first = MakeFile("first", true);
  fs::create_directories(Path("folder"));
  const struct {
    const char* what;
    std::string answer;
    bool message;
  } cases[] = {
      {"not runnable", MakeFile("plain.txt", false), true},
      {"missing", Path("gone"), true},
      {"a folder", Path("folder"), true},
      {"cancelled", "", false},
  };
  App().Profile().waveEditors = {first};
  App().Profile().selectedWaveEditor = 0;
  CMainFrame* frame = NewSong();
  ASSERT_NE(frame, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageBoxes::Shown().clear();
    std::vector<std::string> shown;
    Run(frame, [&](CWaveEditorDlg& d) {
      Add(d, c.answer);
      shown = Shown(d);
      Click(d, IDOK);
    });
    EXPECT_EQ(shown, std::vector<std::string>{first});
    ASSERT_EQ(MessageBoxes::Shown().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(MessageBoxes::Shown().back(), "The chosen file is not a program that can be run. It was not added.");
    }
    EXPECT_EQ(App().Profile().waveEditors, std::vector<std::string>{first});
    EXPECT_EQ(App().Profile().selectedWaveEditor, 0);
  }
}
}  // namespace
