#include "main/host/vst/VstPresetDialog.h"

#include <gtest/gtest.h>

#include "platform/afx/ui/Dialog.h"

namespace {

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
  EXPECT_STREQ(path, "/tmp/typed.fxb");
  CFileDialog::SetAutoAnswer("/tmp/saved.fxp");
  EXPECT_TRUE(ChooseVstPresetFile(FALSE, FALSE, path));
  EXPECT_STREQ(path, "/tmp/saved.fxp");
}

}  // namespace
