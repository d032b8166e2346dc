// The list following the song's changes: edits, block moves and selections made outside the
// list reach it as the host's notifications; what needs no read of the song happens at once,
// the rest in one posted pass.
#include "plugins/list/tests/HostedList.h"

#include <string>
#include <vector>

#include "main/song/Block.h"
#include "main/song/Track.h"
#include "platform/afx/ui/MessageLoop.h"

namespace zep::listtest {
namespace {

// A conductor, a track of three notes (a quarter apart in the file) and a track of one.
const char* kRefreshCsv =
    "0, 0, Header, 1, 3, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, End_track\n"
    "2, 0, Start_track\n"
    "2, 0, Note_on_c, 0, 60, 90\n2, 480, Note_off_c, 0, 60, 0\n"
    "2, 480, Note_on_c, 0, 62, 80\n2, 960, Note_off_c, 0, 62, 0\n"
    "2, 960, Note_on_c, 0, 64, 70\n2, 1440, Note_off_c, 0, 64, 0\n2, 1440, End_track\n"
    "3, 0, Start_track\n3, 0, Note_on_c, 1, 72, 50\n3, 480, Note_off_c, 1, 72, 0\n3, 480, End_track\n"
    "0, 0, End_of_file\n";

class ListRefresh : public HostedList {
 protected:
  bool Load() {
    const bool loaded = LoadCsv(kRefreshCsv);
    [&] { ZEP_REQUIRE_TOOL(loaded, "csvmidi (package midicsv)"); }();
    if (!loaded) return false;
    m_track = Tracks()[1];
    m_block = FirstBlock(m_track);
    return true;
  }
  // The list on the given blocks of the song, selected in the track window.
  HWND OpenOn(const std::vector<std::pair<POSITION, POSITION>>& blocks) {
    m_doc->ClearBlockSelection();
    for (const auto& [track, block] : blocks) m_doc->SelectBlock(track, block);
    const HWND frame = Open(kListDocument);
    EXPECT_NE(frame, nullptr);
    return frame;
  }
  // The event of a block with that index in song order, and its data.
  POSITION EventAt(POSITION track, POSITION block, size_t index, SongEventData* data) {
    size_t i = 0;
    for (POSITION p = m_doc->GetFirstEventPosition(track, block); p; ++i) {
      const POSITION here = p;
      if (!m_doc->GetNextEvent(track, block, &p, data, FALSE)) break;
      if (i == index) return here;
    }
    return nullptr;
  }
  // The song's notifications handed to the list, without running its posted pass.
  void Hints() { m_window.DispatchPosted(); }
  // Runs the passes the list has posted itself; how many there were.
  int RunPasses(HWND frame) { return RunPasses(m_list, frame); }
  int RunPasses(ListModule& module, HWND frame) {
    ListWindows w{};
    if (!module.windows(frame, &w)) return -1;
    int passes = 0;
    MSG msg{};
    while (::PeekMessage(&msg, w.grid, WM_USER + 6, WM_USER + 6, PM_REMOVE)) {
      ++passes;
      ::DispatchMessage(&msg);
    }
    Settle();
    return passes;
  }
  // Each row as "measure.beat.tick kind value velocity".
  std::vector<std::string> Brief(HWND frame) {
    std::vector<std::string> out;
    for (const auto& r : Rows(m_list, frame)) out.push_back(r[0] + "." + r[1] + "." + r[2] + " " + r[4] + " " + r[5] + r[7]);
    return out;
  }
  std::vector<std::string> BlockEntries(HWND frame) { return BlockEntries(m_list, frame); }
  std::vector<std::string> BlockEntries(ListModule& module, HWND frame) {
    std::vector<std::string> out;
    char text[128] = {};
    const int count = module.blockEntry(frame, 0, text, sizeof text, nullptr);
    for (int i = 0; i < count; ++i) {
      module.blockEntry(frame, i, text, sizeof text, nullptr);
      out.push_back(text);
    }
    return out;
  }
  int CursorRow(HWND frame) {
    int row = -2;
    m_list.cursor(frame, &row, nullptr, nullptr);
    return row;
  }
  // The rows drawn in the selection band, as the grid paints them now.
  std::vector<int> BandedRows(HWND frame) {
    ListWindows w{};
    std::vector<int> out;
    if (!m_list.windows(frame, &w)) return out;
    const CWindowImage image = AfxGrabWindow(w.grid);
    if (image.IsNull()) return out;
    const int rows = static_cast<int>(Rows(m_list, frame).size());
    for (int r = 0; r < rows; ++r) {
      RECT cell{};
      if (!m_list.cellRect(frame, r, 0, &cell)) continue;
      // The band's colour (0xD5FF00 as the grid's colour word) in the cell's top left corner,
      // clear of its text.
      const int x = static_cast<int>((cell.left + 1) * image.scale), y = static_cast<int>((cell.top + 1) * image.scale);
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      if ((image.Pixel(x, y) & 0xFFFFFF) == 0x00FFD5) out.push_back(r);
    }
    return out;
  }
  // How many pixels of a row's cells the grid paints in that colour (0xRRGGBB) now.
  int PixelsInRow(HWND frame, int row, unsigned rgb) {
    ListWindows w{};
    RECT first{}, last{};
    if (!m_list.windows(frame, &w) || !m_list.cellRect(frame, row, 0, &first) ||
        !m_list.cellRect(frame, row, 8, &last))
      return -1;
    const CWindowImage image = AfxGrabWindow(w.grid);
    if (image.IsNull()) return -1;
    int count = 0;
    for (int y = static_cast<int>(first.top * image.scale); y < static_cast<int>(first.bottom * image.scale); ++y)
      for (int x = static_cast<int>(first.left * image.scale); x < static_cast<int>(last.right * image.scale); ++x)
        if (x >= 0 && y >= 0 && x < image.width && y < image.height && (image.Pixel(x, y) & 0xFFFFFF) == rgb) ++count;
    return count;
  }
  POSITION m_track = nullptr, m_block = nullptr;
};

const std::vector<std::string> kThreeNotes = {"0001.01.000 Note C3 [60] 90", "0001.02.000 Note D3 [62] 80",
                                              "0001.03.000 Note E3 [64] 70"};

// One step moves a note, changes another twice, deletes the third and inserts a fourth: the
// rows they had go when the notifications arrive, the new ones come in one pass, in time order,
// with the cursor on the last event filed; undo brings the rows back the same way.
TEST_F(ListRefresh, ABurstOfEditsIsAppliedInOnePostedPass) {
  if (!Load()) return;
  const HWND frame = OpenOn({{m_track, m_block}});
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Brief(frame), kThreeNotes);
  {
    CSongDocEdit edit(m_doc, 1, "Burst");
    SongEventData first, second, third;
    const POSITION a = EventAt(m_track, m_block, 0, &first), b = EventAt(m_track, m_block, 1, &second),
                   c = EventAt(m_track, m_block, 2, &third);
    ASSERT_TRUE(a && b && c);
    first.time = 2400;
    ASSERT_NE(m_doc->ModifyEvent(m_track, m_block, a, &first, FALSE), nullptr);
    for (BYTE velocity : {100, 101}) {
      second.bytes[1] = velocity;
      ASSERT_NE(m_doc->ModifyEvent(m_track, m_block, b, &second, FALSE), nullptr);
    }
    ASSERT_TRUE(m_doc->DeleteEvent(m_track, m_block, c, FALSE));
    SongEventData added = third;
    added.time = 480;
    added.bytes[0] = 67;
    added.data = nullptr;
    ASSERT_NE(m_doc->InsertEvent(m_track, m_block, &added, FALSE, 0), nullptr);
  }
  Hints();
  EXPECT_TRUE(Brief(frame).empty()) << "the three edited rows go before the pass";
  EXPECT_EQ(RunPasses(frame), 1) << "one pass for the whole burst";
  const std::vector<std::string> after = {"0001.01.480 Note G3 [67] 70", "0001.02.000 Note D3 [62]101",
                                          "0001.03.480 Note C3 [60] 90"};
  EXPECT_EQ(Brief(frame), after);
  EXPECT_EQ(CursorRow(frame), 0) << "on the event filed last";
  ASSERT_TRUE(m_doc->Undo());
  Hints();
  EXPECT_EQ(RunPasses(frame), 1);
  EXPECT_EQ(Brief(frame), kThreeNotes);
}

// Equal times keep the block's order when an event is filed again alone: a note moved onto
// another's time follows it (the song files it last), and a change to the first of the two
// leaves it first.
TEST_F(ListRefresh, AnEventFiledAgainKeepsTheBlocksOrderAtEqualTimes) {
  if (!Load()) return;
  const HWND frame = OpenOn({{m_track, m_block}});
  ASSERT_NE(frame, nullptr);
  struct Case {
    size_t index;  // in the block's order
    int time;
    BYTE velocity;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {2, 960, 70, {"0001.01.000 Note C3 [60] 90", "0001.02.000 Note D3 [62] 80", "0001.02.000 Note E3 [64] 70"}},
      {1, 960, 81, {"0001.01.000 Note C3 [60] 90", "0001.02.000 Note D3 [62] 81", "0001.02.000 Note E3 [64] 70"}},
      {2, 960, 71, {"0001.01.000 Note C3 [60] 90", "0001.02.000 Note D3 [62] 81", "0001.02.000 Note E3 [64] 71"}},
  };
  for (const Case& c : cases) {
    {
      CSongDocEdit edit(m_doc, 1, "Change");
      SongEventData d;
      const POSITION e = EventAt(m_track, m_block, c.index, &d);
      ASSERT_NE(e, nullptr);
      d.time = c.time;
      d.bytes[1] = c.velocity;
      ASSERT_NE(m_doc->ModifyEvent(m_track, m_block, e, &d, FALSE), nullptr);
    }
    Deliver();
    EXPECT_EQ(Brief(frame), c.rows) << int(c.velocity);
  }
}

// A deleted block's rows and block-list entry go at once, the cursor on the last row left; a
// block moved to another track leaves at once and comes back in the pass under its new track.
TEST_F(ListRefresh, BlocksDeletedOrMovedLeaveAtOnceAndMovedOnesComeBack) {
  if (!Load()) return;
  const POSITION other = Tracks()[2], otherBlock = FirstBlock(other);
  const HWND frame = OpenOn({{m_track, m_block}, {other, otherBlock}});
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(Rows(m_list, frame).size(), 4u);
  ASSERT_EQ(BlockEntries(frame).size(), 2u);
  for (int i = 0; i < 4; ++i) Key(m_list, frame, VK_DOWN);
  ASSERT_EQ(CursorRow(frame), 3);
  {
    CSongDocEdit edit(m_doc, 1, "Move Block");
    ASSERT_NE(m_doc->MoveBlock(m_track, m_block, other, 7680), nullptr);
  }
  Hints();
  EXPECT_EQ(Brief(frame), (std::vector<std::string>{"0001.01.000 Note C4 [72] 50"})) << "before the pass";
  EXPECT_EQ(CursorRow(frame), 0) << "held to the rows left";
  EXPECT_EQ(RunPasses(frame), 1);
  const std::vector<std::string> moved = {"0001.01.000 Note C4 [72] 50", "0003.01.000 Note C3 [60] 90",
                                          "0003.02.000 Note D3 [62] 80", "0003.03.000 Note E3 [64] 70"};
  EXPECT_EQ(Brief(frame), moved);
  EXPECT_EQ(BlockEntries(frame).size(), 2u);
  for (int i = 0; i < 4; ++i) Key(m_list, frame, VK_DOWN);
  ASSERT_EQ(CursorRow(frame), 3);
  {
    CSongDocEdit edit(m_doc, 1, "Delete Block");
    ASSERT_TRUE(m_doc->DeleteBlock(other, otherBlock));
  }
  Hints();
  EXPECT_EQ(Rows(m_list, frame).size(), 3u);
  EXPECT_EQ(CursorRow(frame), 2) << "on the last row left";
  EXPECT_EQ(BlockEntries(frame).size(), 1u);
  RunPasses(frame);
  EXPECT_EQ(Rows(m_list, frame).size(), 3u);
}

// The conductor list as the conductor track moves. The song here never gives its first track a
// new address, so the scripts send the notifications a host that does would send; where one
// needs a new address, another track of the song stands in for it.
TEST_F(ListRefresh, TheConductorListFollowsItsTrackWhenItMovesOrIsReplaced) {
  if (!Load()) return;
  const POSITION conductor = Tracks()[0];
  m_doc->ClearBlockSelection();
  const HWND frame = Open(kCondListDocument);
  ASSERT_NE(frame, nullptr);
  auto rows = [&] {
    std::vector<std::string> out;
    for (const auto& r : Rows(m_condList, frame)) out.push_back(r[4] + " " + r[5]);
    return out;
  };
  struct Notice {
    DWORD code;
    POSITION old, now;
  };
  struct Case {
    const char* name;
    std::vector<Notice> script;
    std::vector<std::string> atOnce;  // before the posted pass
    int passes;
    std::vector<std::string> after;
  };
  const std::vector<std::string> tempo = {"Time Signature 4/4", "Tempo 120.00"};
  const std::vector<std::string> notes = {"Note C3 [60]", "Note D3 [62]", "Note E3 [64]"};
  const Case cases[] = {
      // Replaced where it is: its rows leave at once and its first block comes back in the pass.
      {"replaced", {{0x200000, conductor, conductor}}, {}, 1, tempo},
      // Another track replaced: nothing of the conductor list changes, nothing is posted.
      {"other replaced", {{0x200000, m_track, m_track}}, tempo, 0, tempo},
      // Moved: the list keeps its rows under the new address, which a later replacement finds as
      // the conductor track: the track at that address shows its first block.
      {"moved, replaced", {{0x10000, conductor, m_track}, {0x200000, m_track, m_track}}, {}, 1, notes},
  };
  ASSERT_EQ(rows(), tempo);
  ASSERT_EQ(BlockEntries(m_condList, frame), std::vector<std::string>{"Master Track"});
  for (const Case& c : cases) {
    for (const Notice& n : c.script) {
      tagMPNOTIFY record;
      InitNotifyRecord(&record);
      record.kind = MPNOTIFY_EDIT;
      record.code = n.code;
      record.level = MPLEVEL_TRACK;
      record.first = {n.old, nullptr, nullptr};
      record.second = {n.now, nullptr, nullptr};
      m_doc->Notify(&record, FALSE);
    }
    Hints();
    EXPECT_EQ(rows(), c.atOnce) << c.name;
    EXPECT_EQ(RunPasses(m_condList, frame), c.passes) << c.name;
    EXPECT_EQ(rows(), c.after) << c.name;
    EXPECT_EQ(BlockEntries(m_condList, frame), std::vector<std::string>{"Master Track"}) << c.name;
  }
}

// Selecting every event of the current block from another window bands its rows after the
// pass, deselecting them clears the band, and one event selected alone takes the cursor.
TEST_F(ListRefresh, AnotherWindowsSelectionOfTheBlockIsFollowed) {
  if (!Load()) return;
  const HWND frame = OpenOn({{m_track, m_block}});
  ASSERT_NE(frame, nullptr);
  int column = 0;
  m_list.cursor(frame, nullptr, &column, nullptr);
  MPOBJECTID ids{m_track, m_block, nullptr};
  ASSERT_EQ(m_doc->Select(2, 1, 0x80000000u | MPFILTER_ALLKINDS, &ids), S_OK);
  Hints();
  EXPECT_EQ(RunPasses(frame), 1);
  EXPECT_EQ(BandedRows(frame), (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(m_doc->Select(2, 1, MPFILTER_ALLKINDS, &ids), S_OK);
  Hints();
  EXPECT_EQ(RunPasses(frame), 1);
  EXPECT_TRUE(BandedRows(frame).empty());
  // One event selected alone.
  SongEventData d;
  ids.event = EventAt(m_track, m_block, 1, &d);
  ASSERT_EQ(m_doc->Select(3, 0, 0x80000000u | MPFILTER_ALLKINDS, &ids), S_OK);
  Deliver();
  EXPECT_EQ(BandedRows(frame), (std::vector<int>{1}));
  EXPECT_EQ(CursorRow(frame), 1) << "the cursor on the selection";
}

// Two blocks' rows at one time go in the order of the block list, also when one of them is filed
// again alone; the other block's rows, selected in the song too, are grey and never banded.
TEST_F(ListRefresh, RowsOfTwoBlocksAtOneTimeKeepTheBlockListsOrderAndOnlyTheCurrentOnesAreBanded) {
  if (!Load()) return;
  const POSITION other = Tracks()[2], otherBlock = FirstBlock(other);
  const HWND frame = OpenOn({{m_track, m_block}, {other, otherBlock}});
  ASSERT_NE(frame, nullptr);
  int selected = -1;
  char text[128] = {};
  ASSERT_EQ(m_list.blockEntry(frame, 0, text, sizeof text, &selected), 2);
  ASSERT_EQ(selected, 0) << "the first block is the current one";
  struct Case {
    const char* what;
    POSITION track, block;
    BYTE velocity;  // the velocity the block's first note takes
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"as built", nullptr, nullptr, 0,
       {"0001.01.000 Note C3 [60] 90", "0001.01.000 Note C4 [72] 50", "0001.02.000 Note D3 [62] 80",
        "0001.03.000 Note E3 [64] 70"}},
      {"the first block's note filed again", m_track, m_block, 91,
       {"0001.01.000 Note C3 [60] 91", "0001.01.000 Note C4 [72] 50", "0001.02.000 Note D3 [62] 80",
        "0001.03.000 Note E3 [64] 70"}},
      {"the second block's note filed again", other, otherBlock, 51,
       {"0001.01.000 Note C3 [60] 91", "0001.01.000 Note C4 [72] 51", "0001.02.000 Note D3 [62] 80",
        "0001.03.000 Note E3 [64] 70"}},
  };
  for (const Case& c : cases) {
    if (c.track) {
      CSongDocEdit edit(m_doc, 1, "Change");
      SongEventData d;
      const POSITION e = EventAt(c.track, c.block, 0, &d);
      ASSERT_NE(e, nullptr);
      d.bytes[1] = c.velocity;
      ASSERT_NE(m_doc->ModifyEvent(c.track, c.block, e, &d, FALSE), nullptr);
    }
    Deliver();
    EXPECT_EQ(Brief(frame), c.rows) << c.what;
  }
  for (const auto& [track, block] : {std::pair{m_track, m_block}, std::pair{other, otherBlock}}) {
    MPOBJECTID ids{track, block, nullptr};
    ASSERT_EQ(m_doc->Select(2, 1, 0x80000000u | MPFILTER_ALLKINDS, &ids), S_OK);
  }
  Deliver();
  EXPECT_EQ(BandedRows(frame), (std::vector<int>{0, 2, 3}));
  // The notes' texts: black in the current block, grey (0xA4A0A0 as the grid's colour word) in
  // the other.
  EXPECT_GT(PixelsInRow(frame, 1, 0xA0A0A4), 0);
  EXPECT_EQ(PixelsInRow(frame, 1, 0x000000), 0);
  EXPECT_GT(PixelsInRow(frame, 0, 0x000000), 0);
  EXPECT_EQ(PixelsInRow(frame, 0, 0xA0A0A4), 0);
}

// "Change the block to be edited" goes to the next entry of the block list, from the last to the
// first, and does nothing with one entry. The channel box is open only for a block of a MIDI
// track without a channel of its own.
TEST_F(ListRefresh, TheNextBlockCommandGoesRoundTheBlockListAndTheChannelBoxFollowsTheBlock) {
  if (!Load()) return;
  const POSITION conductor = Tracks()[0], other = Tracks()[2];
  struct Step {
    int selected;  // the entry selected after the command
    bool channels;  // whether the channel box is open
  };
  struct Case {
    const char* what;
    std::vector<std::pair<POSITION, POSITION>> blocks;
    std::vector<Step> steps;  // the first as opened
  };
  const Case cases[] = {
      {"one block", {{other, FirstBlock(other)}}, {{0, true}, {0, true}}},
      {"three blocks",
       {{conductor, FirstBlock(conductor)}, {m_track, m_block}, {other, FirstBlock(other)}},
       {{0, false}, {1, false}, {2, true}, {0, false}}},
  };
  {
    // The second MIDI track plays on every channel; the file gave each track the channel of its
    // events.
    TrackData any;
    ASSERT_TRUE(m_doc->GetTrackData(other, &any));
    any.channel = static_cast<DWORD>(-1);
    CSongDocEdit edit(m_doc, 1, "Track");
    ASSERT_NE(m_doc->SetTrackData(other, &any, FALSE), nullptr);
  }
  Deliver();
  for (const Case& c : cases) {
    const HWND frame = OpenOn(c.blocks);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(BlockEntries(frame).size(), c.blocks.size()) << c.what;
    ListWindows w{};
    ASSERT_TRUE(m_list.windows(frame, &w));
    for (size_t i = 0; i < c.steps.size(); ++i) {
      if (i) Command(m_list, frame, list::kCmdNextBlock);
      // The frame's bars are brought up to date, as they are every 250 ms.
      ::SendMessage(w.page, WM_IDLEUPDATECMDUI, TRUE, 0);
      int selected = -1;
      char text[128] = {};
      m_list.blockEntry(frame, 0, text, sizeof text, &selected);
      EXPECT_EQ(selected, c.steps[i].selected) << c.what << ", step " << i;
      EXPECT_EQ(::IsWindowEnabled(w.channelCombo) != FALSE, c.steps[i].channels) << c.what << ", step " << i;
    }
    while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
    Settle();
  }
}

// The cursor keys at the ends of the list change nothing, not even the selection; sideways the
// cursor keeps a selection of several rows, and a plain move or Home selects its row alone. On an
// empty list no key makes a cursor row.
TEST_F(ListRefresh, TheCursorKeysKeepTheSelectionAtTheEndsAndSideways) {
  if (!Load()) return;
  HWND frame = OpenOn({{m_track, m_block}});
  ASSERT_NE(frame, nullptr);
  struct Step {
    UINT command;
    int row, column;
    std::vector<int> banded;
  };
  const Step steps[] = {
      {list::kCmdDown, 0, 5, {0}},          {list::kCmdUp, 0, 5, {0}},    {list::kCmdExtendDown, 1, 5, {0, 1}},
      {list::kCmdLeft, 1, 4, {0, 1}},       {list::kCmdRight, 1, 5, {0, 1}}, {list::kCmdDown, 2, 5, {2}},
      {list::kCmdDown, 2, 5, {2}},          {list::kCmdExtendUp, 1, 5, {1, 2}}, {list::kCmdHome, 0, 5, {0}},
  };
  for (const Step& s : steps) {
    Command(m_list, frame, s.command);
    int row = -2, column = -2;
    ASSERT_TRUE(m_list.cursor(frame, &row, &column, nullptr));
    EXPECT_EQ(row, s.row) << "after " << s.command << ", step " << &s - steps;
    EXPECT_EQ(column, s.column) << "after " << s.command << ", step " << &s - steps;
    EXPECT_EQ(BandedRows(frame), s.banded) << "after " << s.command << ", step " << &s - steps;
  }
  while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
  Settle();
  const bool loaded = LoadCsv("0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, End_track\n"
                              "2, 0, Start_track\n2, 0, End_track\n0, 0, End_of_file\n");
  ASSERT_TRUE(loaded);
  frame = OpenOn({{Tracks()[1], FirstBlock(Tracks()[1])}});
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(Rows(m_list, frame).empty());
  for (UINT command : {list::kCmdHome, list::kCmdEnd, list::kCmdDown, list::kCmdUp, list::kCmdPageDown}) {
    Command(m_list, frame, command);
    EXPECT_EQ(CursorRow(frame), -1) << "after " << command;
  }
}

// Deleting the list's last row selects the nearest earlier row of the current block, unless a
// row of another block lies between them: then nothing is selected.
TEST_F(ListRefresh, DeletingTheLastRowSelectsTheRowBeforeItOfItsBlockOnly) {
  if (!Load()) return;
  const POSITION other = Tracks()[2], otherBlock = FirstBlock(other);
  {
    // The other block's note between the second and third notes.
    CSongDocEdit edit(m_doc, 1, "Move");
    SongEventData d;
    const POSITION e = EventAt(other, otherBlock, 0, &d);
    ASSERT_NE(e, nullptr);
    d.time = 1440;  // song ticks, 960 to the quarter
    ASSERT_NE(m_doc->ModifyEvent(other, otherBlock, e, &d, FALSE), nullptr);
  }
  Deliver();
  struct Case {
    const char* what;
    std::vector<std::pair<POSITION, POSITION>> blocks;
    std::vector<std::string> left;
    std::vector<int> banded;
  };
  const Case cases[] = {
      {"one block", {{m_track, m_block}}, {kThreeNotes[0], kThreeNotes[1]}, {1}},
      {"another block's row between",
       {{m_track, m_block}, {other, otherBlock}},
       {kThreeNotes[0], kThreeNotes[1], "0001.02.480 Note C4 [72] 50"},
       {}},
  };
  for (const Case& c : cases) {
    const HWND frame = OpenOn(c.blocks);
    ASSERT_NE(frame, nullptr);
    // The block's last note selected alone, from another window.
    for (const auto& [track, block] : c.blocks) {
      MPOBJECTID all{track, block, nullptr};
      ASSERT_EQ(m_doc->Select(2, 1, MPFILTER_ALLKINDS, &all), S_OK);
    }
    SongEventData d;
    MPOBJECTID ids{m_track, m_block, EventAt(m_track, m_block, 2, &d)};
    ASSERT_EQ(m_doc->Select(3, 0, 0x80000000u | MPFILTER_ALLKINDS, &ids), S_OK);
    Deliver();
    const int rows = static_cast<int>(Rows(m_list, frame).size());
    ASSERT_EQ(BandedRows(frame), std::vector<int>{rows - 1}) << c.what;
    Command(m_list, frame, list::kCmdDelete);
    RunPasses(frame);
    EXPECT_EQ(Brief(frame), c.left) << c.what;
    EXPECT_EQ(BandedRows(frame), c.banded) << c.what;
    Command(m_list, frame, list::kCmdUndo);
    RunPasses(frame);
    while (POSITION open = Song().Instances().GetHeadPosition()) ASSERT_TRUE(Song().ClosePlugin(open));
    Settle();
  }
}

// With Link on, the list shows the blocks the track window selects, from the moment it is turned on.
TEST_F(ListRefresh, WithLinkOnTheListFollowsTheBlockSelection) {
  if (!Load()) return;
  const HWND frame = OpenOn({{m_track, m_block}});
  ASSERT_NE(frame, nullptr);
  const POSITION other = Tracks()[2];
  MPOBJECTID ids{other, FirstBlock(other), nullptr};
  // Link off: the selection changes nothing.
  ASSERT_EQ(m_doc->Select(2, 0, 0x80000006u, &ids), S_OK);
  Deliver();
  EXPECT_EQ(Brief(frame), kThreeNotes);
  // Turned on, Link shows the blocks selected while it was off: both.
  Command(m_list, frame, list::kCmdLink);
  RunPasses(frame);
  EXPECT_EQ(Brief(frame), (std::vector<std::string>{kThreeNotes[0], "0001.01.000 Note C4 [72] 50", kThreeNotes[1],
                                                    kThreeNotes[2]}));
  ASSERT_EQ(m_doc->Select(2, 0, 6, nullptr), S_OK);
  ASSERT_EQ(m_doc->Select(2, 0, 0x80000006u, &ids), S_OK);
  Hints();
  EXPECT_EQ(RunPasses(frame), 1) << "both selections in one pass";
  EXPECT_EQ(Brief(frame), (std::vector<std::string>{"0001.01.000 Note C4 [72] 50"}));
  EXPECT_EQ(BlockEntries(frame).size(), 1u);
  Command(m_list, frame, list::kCmdLink);
}

// A time signature changes every row's measure and beat, and a tempo every row's clock time
// when the list shows times as clock times: the whole grid is repainted at once on such a
// notification, before any pass; a tempo with measures shown, or a key, leaves the grid alone.
TEST_F(ListRefresh, AMeterOrTempoChangeRepaintsTheWholeGridWhenItsTimesChange) {
  if (!Load()) return;
  const HWND frame = OpenOn({{m_track, m_block}});
  ASSERT_NE(frame, nullptr);
  ListWindows w{};
  ASSERT_TRUE(m_list.windows(frame, &w));
  CWnd* grid = CWnd::FromHandle(w.grid);
  CRect client;
  grid->GetClientRect(&client);
  ASSERT_FALSE(client.IsRectEmpty());
  auto clockTimes = [&] { return Update(m_list, frame, list::kCmdTimeDisplay).check == 1; };
  const bool initially = clockTimes();
  struct Case {
    const char* name;
    const GUID* kind;
    bool clock;
    bool whole;
  } const cases[] = {
      {"meter, measures", &MPNOTIFY_METER, false, true},
      {"meter, clock times", &MPNOTIFY_METER, true, true},
      {"tempo, clock times", &MPNOTIFY_TEMPO, true, true},
      {"tempo, measures", &MPNOTIFY_TEMPO, false, false},
      {"key, clock times", &MPNOTIFY_KEYSIG, true, false},
  };
  for (const Case& c : cases) {
    if (clockTimes() != c.clock) Command(m_list, frame, list::kCmdTimeDisplay);
    ASSERT_EQ(clockTimes(), c.clock) << c.name;
    Settle();
    grid->ValidateRect(nullptr);
    CRect before;
    ASSERT_FALSE(grid->GetUpdateRect(&before)) << c.name;
    tagMPNOTIFY record;
    InitNotifyRecord(&record);
    record.kind = *c.kind;
    record.level = 0;
    m_doc->Notify(&record, FALSE);
    Hints();
    CRect dirty;
    grid->GetUpdateRect(&dirty);
    if (c.whole)
      EXPECT_EQ(dirty, client) << c.name;
    else
      EXPECT_TRUE(dirty.IsRectEmpty()) << c.name << ": " << dirty.left << "," << dirty.top << " " << dirty.right
                                       << "," << dirty.bottom;
  }
  if (clockTimes() != initially) Command(m_list, frame, list::kCmdTimeDisplay);
}

}  // namespace
}  // namespace zep::listtest
