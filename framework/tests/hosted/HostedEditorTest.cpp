// The test editor as the program runs it: opened on a real song through the plug-in host, its
// page in a frame of the program's plug-in windows, offscreen and on a private X server, in
// English and Japanese. Its pane shows the song's notes, its block list the song's blocks, and
// a pen click on empty space inserts a note in one undo step that every editor then shows.
#include "framework/tests/hosted/HostedEditor.h"

#include <algorithm>
#include <string>

#include "platform/afx/ui/App.h"
#include "platform/afx/ui/Resource.h"
#include "platform/afx/ui/WindowImage.h"

CWinApp theApp("ZepFrameworkHostedTest");

namespace zep::fwtest {
namespace {

constexpr uint32_t kNoteColour = 0xFF2040C0;

std::string ShotDir() {
  const char* d = std::getenv("ZEP_SHOT_DIR");
  return d && *d ? d : ::testing::TempDir();
}

int CountColour(const CWindowImage& img, uint32_t colour) {
  int n = 0;
  for (uint32_t p : img.pixels) n += (p | 0xFF000000u) == colour;
  return n;
}

void Settle() {
  for (int i = 0; i < 10; ++i) {
    AfxProcessEvents(20);
    AfxPumpPending();
  }
}

class HostedEditorShown : public HostedEditor, public ::testing::WithParamInterface<LANGID> {
 protected:
  void SetUp() override {
    AfxSetUILanguage(GetParam());
    HostedEditor::SetUp();
  }
  void TearDown() override {
    HostedEditor::TearDown();
    AfxSetUILanguage(1033);
  }
  std::string Shot(const char* what) const {
    return ShotDir() + "/framework-" + what + (GetParam() == 1041 ? "-ja" : "-en") + ".png";
  }
};

TEST_P(HostedEditorShown, ShowsTheSongAndInsertsWithThePenInOneStep) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  const EditorWindows w = Windows(frame);
  ASSERT_NE(w.notePane, nullptr);
  int current = -1;
  EXPECT_EQ(m_blockList(frame, -1, &current), static_cast<int>(MidiBlocks().size()))
      << "one entry per block of the song's MIDI tracks";
  EXPECT_EQ(current, 0);

  CWindowImage before = AfxGrabShownTopLevel("Test Editor");
  ASSERT_FALSE(before.IsNull());
  // Four notes of 480 ticks at 8 ticks a pixel, rows 5 pixels high.
  const int noteArea = static_cast<int>(60 * 5 * before.scale * before.scale);
  // The play line crosses the first.
  EXPECT_GE(CountColour(before, kNoteColour), 4 * noteArea * 9 / 10) << "the block's notes are drawn";

  // The pen on empty space: note 70 at 488 ticks, snapped to the eighth at 480.
  const int undo = m_doc->GetUndoIndex();
  const int y = (127 - 70) * kNoteRowHeight - (127 - 72) * kNoteRowHeight + 2;
  ::SendMessage(w.notePane, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(488 / 8, y));
  ::SendMessage(w.notePane, WM_LBUTTONUP, 0, MAKELPARAM(488 / 8, y));
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1) << "one undo step";
  std::string name;
  ASSERT_TRUE(m_doc->GetUndoName(&name));
  EXPECT_EQ(name, "Insert Note");
  const std::vector<SongNote> notes = Notes(0);
  EXPECT_NE(std::find(notes.begin(), notes.end(), SongNote{480, 70}), notes.end());
  EXPECT_EQ(notes.size(), 5u);

  // The edit's notification repaints the pane.
  Deliver();
  Settle();
  CWindowImage after = AfxGrabShownTopLevel("Test Editor");
  ASSERT_FALSE(after.IsNull());
  EXPECT_GE(CountColour(after, kNoteColour), CountColour(before, kNoteColour) + noteArea * 9 / 10);
  EXPECT_TRUE(after.SavePng(Shot("hosted-editor"))) << Shot("hosted-editor");

  // Undone in the song, the note leaves the pane again.
  ASSERT_TRUE(m_doc->Undo());
  Deliver();
  Settle();
  EXPECT_EQ(Notes(0).size(), 4u);
  CWindowImage undone = AfxGrabShownTopLevel("Test Editor");
  EXPECT_EQ(CountColour(undone, kNoteColour), CountColour(before, kNoteColour));
}

TEST_P(HostedEditorShown, TheBlockListPicksTheShownBlock) {
  const HWND frame = OpenEditor();
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(m_frames.MovePluginWindow(frame, RECT{20, 20, 820, 620}));
  Settle();
  const int first = CountColour(AfxGrabShownTopLevel("Test Editor"), kNoteColour);
  const std::vector<POSITION> blocks = MidiBlocks();
  const int second = static_cast<int>(std::find(blocks.begin(), blocks.end(), m_blocks[1]) - blocks.begin());
  ASSERT_LT(second, static_cast<int>(blocks.size()));
  int current = -1;
  EXPECT_EQ(m_blockList(frame, second, &current), static_cast<int>(blocks.size()));
  EXPECT_EQ(current, second);
  Settle();
  const int shown = CountColour(AfxGrabShownTopLevel("Test Editor"), kNoteColour);
  EXPECT_GT(shown, 0) << "the second track's note";
  EXPECT_LT(shown, first) << "one note where there were four";
}

INSTANTIATE_TEST_SUITE_P(Languages, HostedEditorShown, ::testing::Values(LANGID(1033), LANGID(1041)));

}  // namespace
}  // namespace zep::fwtest
