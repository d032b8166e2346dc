// Keys on a private X server, typed with xdotool as a user types them: text typed into the
// block-name editor and the track-name cell stays text there (the frame's shortcut keys for the
// same letters, Delete, Space, Enter and the arrows do not run), and an open menu takes its keys
// first (its highlight moves, its mnemonic chooses), so File > Save As is reached by keyboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "main/trackwin/tests/XvfbFixture.h"
#include "platform/afx/ui/Dialog.h"

using namespace zep::trackwin::test;

namespace {

class XvfbKeysTest : public XvfbTrackWindowTest {
 protected:
  void SetUp() override {
    XvfbTrackWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CRect r;
    frame->GetWindowRect(&r);
    // The keyboard follows the pointer into the frame.
    Xdo("mousemove " + std::to_string(r.left + 200) + " " + std::to_string(r.top + 5));
    frame->SetActiveWindow();
    Settle(200);
  }
  // What must not change while keys go to an editor: tracks, blocks, tool, current track, transport.
  struct State {
    int tracks, blocks, tool;
    POSITION current;
    DWORD transport;
    bool operator==(const State&) const = default;
  };
  State Now() {
    int blocks = 0;
    for (POSITION t = song->Tracks().GetHeadPosition(); t; SongList<CTrack>::GetNext(t)) blocks += song->GetBlockCount(t);
    return {static_cast<int>(song->Tracks().GetCount()), blocks, roll->GetTool(), song->GetCurrentTrack(),
            song->GetTransportFlags()};
  }
};

TEST_F(XvfbKeysTest, KeysTypedIntoTheBlockNameEditorAreText) {
  {
    CSongEdit edit(song, 1, "");
    song->ClearBlockSelection();
    song->SelectBlock(TrackAt(2), song->GetBlockAt(TrackAt(2), 0));
  }
  frame->SendMessage(WM_COMMAND, 32810, 0);  // the pen, as its tool button sets it
  Settle(200);
  const State before = Now();
  frame->SendMessage(WM_COMMAND, ID_RENAME_BLOCK, 0);
  Settle(200);
  CEdit* editor = roll->NameEditor();
  ASSERT_NE(editor, nullptr);
  // B, A, S, M, P, V, Space, Delete, Home, Right and Ctrl+Delete are all shortcuts of the frame
  // (Up and Down end the edit, as Enter does).
  Xdo("type --delay 40 'Bass Vamp'", 300);
  Xdo("key Home Delete Right space ctrl+Delete");
  CString text;
  editor->GetWindowText(text);
  // "Bass Vamp" lost its first character, a space went in after the "a", Ctrl+Delete took the
  // word after it.
  EXPECT_STREQ(text, "a Vamp");
  EXPECT_EQ(Now(), before);
  // Enter ends the edit: the name is the text, the song otherwise as it was.
  Xdo("key Return", 300);
  EXPECT_EQ(roll->NameEditor(), nullptr);
  EXPECT_EQ(Blocks(2)[0].name, "a Vamp");
  EXPECT_EQ(Now(), before);
}

// One click on the information pane's Name field opens its editor; what is typed then, shortcut
// letters, Delete and Ctrl+Delete among it, stays in the field until Enter names the track.
TEST_F(XvfbKeysTest, OneClickOnTheInformationPanesNameTakesTheKeys) {
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  {
    CSongEdit edit(song, 1, "");
    song->SetCurrentTrack(TrackAt(2));
  }
  info->Invalidate();
  Settle(200);
  const State before = Now();
  CPoint name(40, 90);
  info->ClientToScreen(&name);
  Xdo("mousemove " + std::to_string(name.x) + " " + std::to_string(name.y), 100);
  Xdo("click 1", 300);
  ASSERT_NE(info->Editing(), nullptr);
  EXPECT_EQ(info->Editing()->Title(), "Name");
  // A is the arrow tool, S the scissors, Insert makes a block, Ctrl+Insert a track and F2 a
  // window: none of them runs while the field has the keys.
  Xdo("key ctrl+a BackSpace", 200);
  Xdo("type --delay 40 'Sax Bass'", 300);
  Xdo("key Insert ctrl+Insert F2 Home Delete ctrl+Delete", 300);
  CEdit* editor = CTrkColumn::InPlaceEditor();
  ASSERT_NE(editor, nullptr);
  CString text;
  editor->GetWindowText(text);
  EXPECT_STREQ(text, "Bass");
  EXPECT_EQ(Now(), before);
  Xdo("type --delay 40 'Slap'", 200);
  Xdo("key Return", 300);
  EXPECT_EQ(info->Editing(), nullptr);
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.name, "SlapBass");
  EXPECT_EQ(Now(), before);
}

TEST_F(XvfbKeysTest, AnOpenMenuTakesItsKeysFirst) {
  frame->SendMessage(WM_COMMAND, 32810, 0);  // the pen, as its tool button sets it
  Settle(200);
  const State before = Now();
  struct Case {
    const char* keys;
    const char* file;
  } cases[] = {
      {"alt+f a", "by mnemonic.amq"},                            // A is also the arrow tool
      {"alt+f Down Down Down Down Return", "by arrows.amq"},  // Down is also the next track
  };
  for (const Case& c : cases) {
    const std::string path = Path(c.file);
    CFileDialog::SetAutoAnswer(path.c_str());
    Xdo(std::string("key --delay 120 ") + c.keys, 600);
    EXPECT_TRUE(std::filesystem::exists(path)) << c.keys;
    EXPECT_EQ(Now(), before) << c.keys;
  }
}

}  // namespace
