// The Block menu, Edit > Delete and the block moves of the main frame on the fixture song (MIDI,
// link and audio blocks): each item's enabling by the selection, each command one named step
// that undo takes back to the song's stored bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "main/shell/tests/ShellFixture.h"
#include "main/trackwin/tests/TrackWindowFixture.h"

using namespace zep::trackwin::test;

namespace {

std::vector<BYTE> Bytes(const CBrevanoDoc& doc) {
  return StoreToBytes([&](CArchive& ar) { doc.StoreTracks(ar); });
}

constexpr UINT kUnmix = 32783, kMix = 32784, kLink = 32786, kNormal = 32787, kDelete = 57632, kMoveLeft = 50093,
               kMoveRight = 50094;

class BlockMenuTest : public TrackWindowTest {
 protected:
  void Select(std::initializer_list<std::pair<int, int>> blocks) {
    CSongEdit edit(song, 1, "");
    song->ClearBlockSelection();
    for (auto [t, b] : blocks) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
  }
  int Enabled(UINT id) {
    zep::shell::test::UpdateProbe p;
    p.m_nID = id;
    p.DoUpdate(frame, FALSE);
    return p.enabled;
  }
  void Command(UINT id) {
    frame->SendMessage(WM_COMMAND, id, 0);
    AfxPumpPending();
  }
  // The command through the frame as one step named `name`, undone to the bytes before.
  void OneNamedStep(UINT id, const char* name) {
    const auto before = Bytes(*song);
    const int done = song->GetUndoIndex();
    Command(id);
    EXPECT_EQ(song->GetUndoIndex(), done + 1) << id;
    EXPECT_EQ(LastStepName(), name) << id;
    after = Bytes(*song);
    EXPECT_NE(after, before) << id;
    frame->SendMessage(WM_COMMAND, 57643, 0);  // Edit > Undo
    EXPECT_EQ(Bytes(*song), before) << id;
    frame->SendMessage(WM_COMMAND, 57644, 0);  // and Redo, for the checks after
    EXPECT_EQ(Bytes(*song), after) << id;
  }
  std::vector<BYTE> after;
};

TEST_F(BlockMenuTest, ItemsAreEnabledByTheKindOfTheSelectedBlocks) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> blocks;
    int unmix, mix, link, normal, del;
  } cases[] = {
      {"nothing", {}, 0, 0, 0, 0, 0},
      {"a MIDI block", {{1, 0}}, 1, 1, 1, 0, 1},
      {"a link block", {{1, 1}}, 1, 1, 1, 1, 1},
      {"an audio block", {{6, 0}}, 0, 0, 1, 0, 1},
  };
  for (const Case& c : cases) {
    {
      CSongEdit edit(song, 1, "");
      song->ClearBlockSelection();
      for (auto [t, b] : c.blocks) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
    }
    EXPECT_EQ(Enabled(kUnmix), c.unmix) << c.what;
    EXPECT_EQ(Enabled(kMix), c.mix) << c.what;
    EXPECT_EQ(Enabled(kLink), c.link) << c.what;
    EXPECT_EQ(Enabled(kNormal), c.normal) << c.what;
    EXPECT_EQ(Enabled(kDelete), c.del) << c.what;
  }
}

TEST_F(BlockMenuTest, EachCommandIsOneNamedStepUndoneToTheSameBytes) {
  const int tracks = song->Tracks().GetCount();
  // Un-mix: the piano and bass blocks lie on channels 0 and 1; two blocks of two tracks.
  Select({{1, 0}, {2, 0}});
  OneNamedStep(kUnmix, "Divide into separate channels");
  EXPECT_GT(song->Tracks().GetCount(), tracks);
  frame->SendMessage(WM_COMMAND, 57643, 0);

  // Mix: one new track holding the two blocks' events.
  Select({{1, 0}, {2, 0}});
  OneNamedStep(kMix, "Mix Block");
  EXPECT_EQ(song->Tracks().GetCount(), tracks + 1);
  frame->SendMessage(WM_COMMAND, 57643, 0);

  // Create Link Block: a link behind the bass block.
  Select({{2, 0}});
  OneNamedStep(kLink, "Create Link Block");
  ASSERT_EQ(Blocks(2).size(), 2u);
  EXPECT_EQ(Blocks(2)[1].type, DWORD(BLOCK_LINK));
  EXPECT_EQ(Blocks(2)[1].start, Blocks(2)[0].end);

  // Convert to Normal: the piano's link block becomes a block of its own.
  Select({{1, 1}});
  OneNamedStep(kNormal, "Convert to Normal Block");
  EXPECT_EQ(Blocks(1)[1].type, DWORD(BLOCK_NORMAL));

  // Delete: the selected link and audio blocks go; the others stay.
  Select({{2, 1}, {6, 0}});
  OneNamedStep(kDelete, "Delete Block");
  EXPECT_EQ(Blocks(2).size(), 1u);
  EXPECT_TRUE(Blocks(6).empty());
}

TEST_F(BlockMenuTest, MovesGoOneGridStepOrOneTick) {
  Select({{2, 0}});
  const int start = Blocks(2)[0].start;  // 3840
  struct Case {
    WORD grid;
    UINT id;
    int delta;
  } cases[] = {
      {0, kMoveRight, 3840},           // a whole note
      {2, kMoveLeft, -960},            // a quarter
      {WORD(0x8000 | 2), kMoveRight, 1},  // one tick
  };
  int expected = start;
  for (const Case& c : cases) {
    roll->m_grid = c.grid;
    OneNamedStep(c.id, "Move Block");
    expected += c.delta;
    EXPECT_EQ(Blocks(2)[0].start, expected) << std::hex << c.grid;
  }
}

TEST_F(BlockMenuTest, TheWaveEditorStartsOnEachSelectedBlocksWave) {
  // A stand-in editor that writes each command line it gets on a line of its own.
  const std::string log = Path("editor.log"), editor = Path("editor");
  std::ofstream(editor) << "#!/bin/sh\necho \"[$#] $*\" >> '" << log << "'\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  ProfileSettings& profile = zep::shell::test::App().Profile();
  profile.waveEditors = {editor};
  profile.selectedWaveEditor = 0;
  auto lines = [&](size_t count) {
    std::vector<std::string> out;
    for (int i = 0; i < 100 && out.size() < count; ++i) {
      Sleep(50);
      out.clear();
      std::ifstream in(log);
      for (std::string l; std::getline(in, l);) out.push_back(l);
    }
    std::sort(out.begin(), out.end());  // the editors run side by side
    std::filesystem::remove(log);
    return out;
  };
  // The audio block gives its wave; the MIDI block none.
  Select({{6, 0}, {1, 0}});
  Command(33110);
  EXPECT_EQ(lines(2), (std::vector<std::string>{"[0] ", "[2] /o " + wave}));
  // Without a selection, no command line.
  Select({});
  Command(33110);
  EXPECT_EQ(lines(1), (std::vector<std::string>{"[0] "}));
  profile.waveEditors.clear();
}

}  // namespace
