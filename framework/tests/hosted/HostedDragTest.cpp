// Two test editors on one song, side by side on a private X server: a note dragged with the
// mouse (xdotool) from the first editor's pane to the second's goes through the window
// layer's drag and drop, and the second block gains a copy at the drop time in one undo step
// while the first keeps its notes.
#include "framework/tests/hosted/HostedEditor.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/WindowImage.h"
#include "testing/ToolCheck.h"

CWinApp theApp("ZepFrameworkHostedDragTest");

namespace zep::fwtest {
namespace {

void SettleFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    AfxProcessEvents(20);
    AfxPumpPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class HostedDrag : public HostedEditor {
 protected:
  void SetUp() override {
    ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("xdotool"), "xdotool (package xdotool)");
    ZEP_REQUIRE_TOOL(std::getenv("DISPLAY"), "an X server (xvfb-run)");
    // xdotool moves the X server's pointer: the windows must be on that server, whatever
    // platform the caller's environment names.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    HostedEditor::SetUp();
  }
  // A point of a pane's client area on the screen.
  static CPoint Screen(HWND pane, int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(pane, &p);
    return CPoint(p.x, p.y);
  }
};

TEST_F(HostedDrag, ANoteDraggedToTheOtherEditorIsCopiedThereInOneStep) {
  const HWND first = OpenEditor();
  const HWND second = OpenEditor();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(first, RECT{0, 0, 620, 560}));
  ASSERT_TRUE(m_frames.MovePluginWindow(second, RECT{640, 0, 1260, 560}));
  // The second editor shows the second track's block.
  const std::vector<POSITION> blocks = MidiBlocks();
  const int index = static_cast<int>(std::find(blocks.begin(), blocks.end(), m_blocks[1]) - blocks.begin());
  int current = -1;
  ASSERT_GT(m_blockList(second, index, &current), index);
  ASSERT_EQ(current, index);
  SettleFor(500);
  const EditorWindows from = Windows(first), to = Windows(second);
  ASSERT_NE(from.notePane, nullptr);
  ASSERT_NE(to.notePane, nullptr);

  // The third note (64 at 1920) of the first editor, grabbed 10 pixels into it.
  const int rowTop = (127 - 72) * kNoteRowHeight;
  const CPoint grab = Screen(from.notePane, 1920 / 8 + 10, (127 - 64) * kNoteRowHeight - rowTop + 2);
  // Dropped 10 pixels after 3840 ticks in the second editor, on the row of note 50.
  const CPoint drop = Screen(to.notePane, 3840 / 8 + 10, (127 - 50) * kNoteRowHeight - rowTop + 2);
  const int undo = m_doc->GetUndoIndex();
  // The drag runs inside the layer's drag loop, so the mouse moves from a process of its own.
  const std::string script = "(xdotool mousemove " + std::to_string(grab.x) + " " + std::to_string(grab.y) +
                             "; sleep 0.3; xdotool mousedown 1; sleep 0.4; xdotool mousemove " +
                             std::to_string(grab.x + 20) + " " + std::to_string(grab.y) + "; sleep 0.3; xdotool mousemove " +
                             std::to_string((grab.x + drop.x) / 2) + " " + std::to_string(drop.y) +
                             "; sleep 0.3; xdotool mousemove " + std::to_string(drop.x) + " " + std::to_string(drop.y) +
                             "; sleep 0.4; xdotool mousemove " + std::to_string(drop.x + 1) + " " +
                             std::to_string(drop.y) + "; sleep 0.4; xdotool mouseup 1) &";
  ASSERT_EQ(std::system(script.c_str()), 0);
  SettleFor(4000);
  Deliver();
  SettleFor(300);

  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "the drop is one undo step";
  const std::vector<SongNote> target = Notes(1);
  ASSERT_EQ(target.size(), 2u) << "the second block keeps its note and gains one";
  // The grab point lies 80 ticks into the note, so the copy starts that much before the drop
  // point: 3840 + 80 - 80, on the grid.
  EXPECT_EQ(target[1].note, 64) << "a copy of the dragged note";
  EXPECT_EQ(target[1].time, 3840);
  EXPECT_EQ(Notes(0).size(), 4u) << "a copy: the first block keeps its notes";

  // Both editors after the drop, the second under a title of its own.
  ::SetWindowText(second, "Test Editor (drop)");
  SettleFor(200);
  const char* dir = std::getenv("ZEP_SHOT_DIR");
  const std::string folder = dir && *dir ? dir : ::testing::TempDir();
  for (const char* title : {"Test Editor : ", "Test Editor (drop)"}) {
    CWindowImage shot = AfxGrabShownTopLevel(title);
    ASSERT_FALSE(shot.IsNull()) << title;
    const std::string name = std::string(title) == "Test Editor : " ? "drag-source" : "drag-target";
    EXPECT_TRUE(shot.SavePng(folder + "/framework-editor-" + name + ".png"));
  }
}

}  // namespace
}  // namespace zep::fwtest
