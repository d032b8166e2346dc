// The staff window and the framework's test editor in the program's plug-in host, on one song:
// what the staff window copies pastes in the other editor and back through the clipboard.
#include <algorithm>
#include <vector>

#include "framework/view/EventTransform.h"
#include "platform/afx/ui/Ole.h"
#include "plugins/staff/tests/StaffPageHosted.h"

namespace zep::staff::test {
namespace {

class StaffClipboard : public StaffPageHosted {
 protected:
  static std::vector<fwtest::SongNote> InOrder(std::vector<fwtest::SongNote> notes) {
    std::sort(notes.begin(), notes.end(), [](const fwtest::SongNote& a, const fwtest::SongNote& b) {
      return a.time != b.time ? a.time < b.time : a.note < b.note;
    });
    return notes;
  }
  std::vector<fwtest::SongNote> Sorted(size_t track) { return InOrder(Notes(track)); }
  static std::vector<fwtest::SongNote> Shifted(std::vector<fwtest::SongNote> notes, int ticks) {
    for (fwtest::SongNote& n : notes) n.time += ticks;
    return notes;
  }
  static std::vector<fwtest::SongNote> Both(std::vector<fwtest::SongNote> a, const std::vector<fwtest::SongNote>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return InOrder(a);
  }
  // Whether the clipboard's storage holds a sub-storage of that name.
  static bool ClipboardHolds(const char16_t* name) {
    COleDataObject data;
    if (!data.AttachClipboard()) return false;
    CClipFormat format;
    IStorage* storage = format.GetStorage(&data);
    if (!storage) return false;
    IStorage* sub = nullptr;
    const bool held =
        SUCCEEDED(storage->OpenStorage(reinterpret_cast<const OLECHAR*>(name), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                                       nullptr, 0, &sub));
    if (sub) sub->Release();
    return held;
  }
};

// The staff window's copy carries its score stream beside the event stream; the test editor
// pastes the events and leaves the clipboard as it was, so the staff window pastes its own copy
// again from the score stream; the test editor's copy, without one, pastes in the staff window
// from its events. Each paste one step.
TEST_F(StaffClipboard, NotesCopiedInTheStaffPasteInTheTestEditorAndBack) {
  const HWND staff = OpenStaff();
  const HWND editor = OpenEditor();
  ASSERT_NE(staff, nullptr);
  ASSERT_NE(editor, nullptr);
  // The test editor shows the second track's block.
  const std::vector<POSITION> blocks = MidiBlocks();
  const int index = static_cast<int>(std::find(blocks.begin(), blocks.end(), m_blocks[1]) - blocks.begin());
  ASSERT_GT(m_blockList(editor, index, nullptr), index);
  Settle();
  const HWND editorPage = fwtest::HostedEditor::Windows(editor).page;
  const std::vector<fwtest::SongNote> first = Sorted(0), second = Sorted(1);
  ASSERT_EQ(first.size(), 4u);
  ASSERT_EQ(second, (std::vector<fwtest::SongNote>{{0, 48}}));

  Command(staff, 57642);  // Select All
  Command(staff, 57634);  // Copy
  ASSERT_TRUE(ClipboardHolds(u"Score Event Transform0")) << "the staff's score stream";
  EXPECT_TRUE(ClipboardHolds(u"Brevano Event Transform")) << "beside the event stream";

  int undo = m_doc->GetUndoIndex();
  ::SendMessage(editorPage, WM_COMMAND, 57637, 0);  // Paste, at the song position 0
  Settle();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(Sorted(1), Both(first, second)) << "the staff's notes in the test editor's block";
  EXPECT_TRUE(ClipboardHolds(u"Score Event Transform0")) << "the score stream kept";
  // The notes pasted there, selected, took the staff's caret to their staff and to the last
  // one's time; back to the first.
  EXPECT_EQ(Facts(staff).currentRow, 1);
  EXPECT_EQ(Facts(staff).cursorTime, first.back().time);
  Command(staff, 40231);  // Track Up
  Settle();
  ASSERT_EQ(Facts(staff).currentRow, 0);

  // The staff window pastes at its caret, wherever the song position is (0 all along): the
  // copy's earliest note goes there.
  const int bar = kBlockEnd / 4;  // the block's four measures
  ASSERT_EQ(first.front().time, 0);
  struct Case {
    const char* what;
    int caret;  // -1: where the notes took it
  };
  const Case cases[] = {
      {"at the caret the pasted notes left", -1},
      {"at a caret put two measures on", 2 * bar},
      {"at a caret at the song's start", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.caret >= 0) ASSERT_TRUE(m_cursorFn(staff, c.caret, Facts(staff).cursorRow, 1));
    const int caret = Facts(staff).cursorTime;
    undo = m_doc->GetUndoIndex();
    Command(staff, 57637);  // Paste
    Settle();
    EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
    EXPECT_EQ(Sorted(0), Both(first, Shifted(first, caret))) << "the staff's copy from the score stream at " << caret;
    ASSERT_TRUE(m_doc->Undo());
    Settle();
    ASSERT_EQ(Sorted(0), first);
  }

  // Back: the test editor's copy holds no score stream; the staff window pastes its events.
  ::SendMessage(editorPage, WM_COMMAND, 57642, 0);  // Select All
  ::SendMessage(editorPage, WM_COMMAND, 57634, 0);  // Copy
  ASSERT_FALSE(ClipboardHolds(u"Score Event Transform0"));
  ASSERT_TRUE(m_cursorFn(staff, bar, Facts(staff).cursorRow, 1));
  undo = m_doc->GetUndoIndex();
  Command(staff, 57637);
  Settle();
  EXPECT_EQ(m_doc->GetUndoIndex(), undo + 1);
  EXPECT_EQ(Sorted(0), Both(first, Shifted(Both(first, second), bar))) << "the test editor's notes in the staff's block";
}

}  // namespace
}  // namespace zep::staff::test
