/*
 * Checks how a preset path is chosen: which names get an extension, what a cancelled choice leaves
 * behind, and that a name typed into the dialog leads to the right file. The first test calls
 * WithPresetExtension directly; the others go through ChooseVstPresetFile, with a preset answer or
 * with a listener that fills in the dialog while it is open.
 */
#include "main/host/vst/VstPresetDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Dialog.h"
#include "platform/afx/ui/tests/FileDialogPick.h"

namespace {

// A matching extension is kept whatever its case. A different one is added to, not replaced, so
// room.fxp as a bank becomes room.fxp.fxb. A dot in a folder name does not count as an extension.
TEST(VstPresetDialog, ExtensionIsAddedOnlyUnderTheFirstFilter) {
  struct Row {
    const char* path;
    BOOL bank;
    DWORD filter;
    const char* want;
  } rows[] = {
      {"/p/room", TRUE, 1, "/p/room.fxb"},      {"/p/room", FALSE, 1, "/p/room.fxp"},
      {"/p/room.FXB", TRUE, 1, "/p/room.FXB"},  {"/p/room.fxp", TRUE, 1, "/p/room.fxp.fxb"},
      {"/p/room.txt", FALSE, 1, "/p/room.txt.fxp"}, {"/p.d/room", TRUE, 1, "/p.d/room.fxb"},
      {"/p/room", TRUE, 2, "/p/room"},          {"/p/room.txt", FALSE, 2, "/p/room.txt"},
  };
  for (const Row& row : rows)
    EXPECT_STREQ(zep::vsthost::WithPresetExtension(row.path, row.bank, row.filter), row.want) << row.path;
}

TEST(VstPresetDialog, ConfirmedAndCancelledChoices) {
  CString path = "/tmp/start.fxb";
  CFileDialog::SetAutoAnswer("/tmp/typed");
  EXPECT_TRUE(ChooseVstPresetFile(TRUE, TRUE, path));
  EXPECT_STREQ(path, "/tmp/typed.fxb");
  CFileDialog::SetAutoAnswer("");
  EXPECT_FALSE(ChooseVstPresetFile(FALSE, TRUE, path));
  // A cancelled choice leaves the path of the earlier one untouched.
  EXPECT_STREQ(path, "/tmp/typed.fxb");
  CFileDialog::SetAutoAnswer("/tmp/saved.fxp");
  EXPECT_TRUE(ChooseVstPresetFile(FALSE, FALSE, path));
  EXPECT_STREQ(path, "/tmp/saved.fxp");
}

// Loading from the dialog itself: a bank typed as "mybank" with the bank type shown loads
// mybank.fxb; with any file shown a name is taken as it is typed.
TEST(VstPresetDialog, ABankTypedWithoutItsExtensionInTheDialogLoads) {
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char dir[] = "/tmp/zep_presetdialog_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  for (const char* name : {"mybank.fxb", "plain"}) std::ofstream(std::string(dir) + "/" + name);
  const struct {
    int type;
    const char* typed;
    const char* loaded;
  } cases[] = {{1, "mybank", "mybank.fxb"}, {2, "plain", "plain"}};
  for (const auto& c : cases) {
    zep::testing::FilePick pick{c.type, dir, c.typed};
    CString path;
    // Registered before the call, since the dialog does not return until it is closed, and removed
    // with the same pair afterwards because `pick` lives for one pass of the loop.
    AfxAddModalListener(&zep::testing::PickFileAndAccept, &pick);
    EXPECT_TRUE(ChooseVstPresetFile(TRUE, TRUE, path)) << c.typed << ": " << pick.refusal;
    AfxRemoveModalListener(&zep::testing::PickFileAndAccept, &pick);
    EXPECT_EQ(std::string(path), std::string(dir) + "/" + c.loaded) << c.typed;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
