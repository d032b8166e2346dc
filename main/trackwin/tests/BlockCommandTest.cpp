// The block commands on the fixture song: un-mix, mix with transposition, links, moves,
// conversion and resizing, each undone to the song's stored bytes.
#include <gtest/gtest.h>

#include "main/host/PluginEnumrater.h"
#include "main/host/PluginFrame.h"
#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/song/BrevanoDoc.h"
#include "main/trackwin/BlockCommands.h"
#include "main/trackwin/TrkColumns.h"
#include "main/trackwin/TrkParamView.h"
#include "main/host/tests/HostFixture.h"
#include "main/trackwin/tests/TrackWindowFixture.h"

using namespace zep::trackwin::test;

namespace {

std::vector<BYTE> Bytes(const CBrevanoDoc& doc) {
  return StoreToBytes([&](CArchive& ar) { doc.StoreTracks(ar); });
}

class BlockCommandTest : public TrackWindowTest {
 protected:
  void Select(std::initializer_list<std::pair<int, int>> blocks) {
    CSongEdit edit(song, 1, "");
    song->ClearBlockSelection();
    for (auto [t, b] : blocks) song->SelectBlock(TrackAt(t), song->GetBlockAt(TrackAt(t), b));
  }
  // Runs a command as one step and undoes it back to the bytes before.
  template <class F>
  void OneStepUndone(F&& command) {
    const auto before = Bytes(*song);
    const int done = song->GetUndoIndex();
    command();
    EXPECT_EQ(song->GetUndoIndex(), done + 1);
    after = Bytes(*song);
    ASSERT_TRUE(song->Undo());
    EXPECT_EQ(Bytes(*song), before);
    ASSERT_TRUE(song->Redo());
  }
  std::vector<BYTE> after;
  std::vector<DWORD> Channels(int from, int count) {
    std::vector<DWORD> out;
    for (int i = 0; i < count; ++i) out.push_back(song->Tracks().GetAt(TrackAt(from + i))->m_data.channel);
    return out;
  }
  // Events of a block: (time, kind, channel, first byte).
  std::vector<std::tuple<int, DWORD, DWORD, int>> Events(int track, int block) {
    std::vector<std::tuple<int, DWORD, DWORD, int>> out;
    POSITION t = TrackAt(track), b = song->GetBlockAt(t, block);
    for (POSITION e = song->GetFirstEventPosition(t, b); e;) {
      SongEventData d{};
      song->GetNextEvent(t, b, &e, &d, FALSE);
      out.emplace_back(d.time, d.kind, d.channel, d.bytes[0]);
    }
    return out;
  }
  void AddEvents(int track, int block, std::vector<SongEventData> events) {
    CSongEdit edit(song, 1, "fixture");
    POSITION t = TrackAt(track), b = song->GetBlockAt(t, block);
    for (auto& d : events) ASSERT_NE(song->InsertEvent(t, b, &d, FALSE, 0), nullptr);
  }
};

TEST_F(BlockCommandTest, UnmixGivesOneTrackPerChannelBelowTheSource) {
  // The bass block holds notes on channel word 1; add words 0, 9 and 20.
  AddEvents(2, 0, {songtest::Fixed(100, EVK_NOTE, 0, 50, 90, 10), songtest::Fixed(200, EVK_NOTE, 9, 38, 90, 10),
                   songtest::Fixed(300, EVK_CONTROL, 20, 7, 90)});
  song->ClearUndoHistory();
  Select({{2, 0}});
  const int tracks = song->Tracks().GetCount();
  OneStepUndone([&] { EXPECT_TRUE(CBlockCommand(song).UnmixBlocks()); });
  // Channels 0, 1 and 9 below the source, the source block gone.
  EXPECT_EQ(song->Tracks().GetCount(), tracks + 3);
  EXPECT_EQ(Channels(3, 3), (std::vector<DWORD>{0, 1, 9}));
  EXPECT_EQ(song->GetBlockCount(TrackAt(2)), 0);
  const auto zero = Events(3, 0);
  ASSERT_EQ(zero.size(), 2u);
  EXPECT_EQ(std::get<2>(zero[1]), 0u);  // the word above 15 became channel 0
  EXPECT_EQ(Events(4, 0).size(), 2u);
  EXPECT_EQ(Events(5, 0).size(), 1u);
}

TEST_F(BlockCommandTest, MixClampsTransposedNotesAndSkipsAllChannelTracks) {
  {
    CSongEdit edit(song, 1, "fixture");
    TrackData d;
    song->GetTrackData(TrackAt(2), &d);
    d.transpose = 12;
    song->SetTrackData(TrackAt(2), &d, TRUE);
    song->GetTrackData(TrackAt(3), &d);
    d.transpose = -5;
    song->SetTrackData(TrackAt(3), &d, TRUE);
  }
  AddEvents(2, 0, {songtest::Fixed(10, EVK_NOTE, 1, 120, 90, 10)});
  AddEvents(3, 0, {songtest::Fixed(20, EVK_NOTE, 2, 2, 90, 10)});
  song->ClearUndoHistory();
  Select({{2, 0}, {3, 0}});
  OneStepUndone([&] { EXPECT_TRUE(CBlockCommand(song).MixBlocks()); });
  // The new track stands at index 2, above the topmost mixed track.
  EXPECT_EQ(song->Tracks().GetAt(TrackAt(2))->m_data.channel, 0xFFFFFFFFu);
  const auto mixed = Events(2, 0);
  std::vector<int> notes;
  for (auto& [time, kind, channel, b0] : mixed)
    if (kind == EVK_NOTE) notes.push_back(b0);
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<int>{0, 48, 55, 127}));
  EXPECT_EQ(song->GetBlockCount(TrackAt(3)), 0);
  EXPECT_EQ(song->GetBlockCount(TrackAt(4)), 0);
}

TEST_F(BlockCommandTest, LinksConversionAndMoves) {
  // A link of the selected link block points at its source and is named after the link.
  Select({{1, 1}});
  OneStepUndone([&] { EXPECT_TRUE(CBlockCommand(song).CreateLinkBlocks()); });
  auto piano = Blocks(1);
  ASSERT_EQ(piano.size(), 3u);
  EXPECT_EQ(piano[2].start, 15360);
  EXPECT_EQ(piano[2].end, 23040);
  EXPECT_EQ(piano[2].name, "*Intro again");
  EXPECT_EQ(piano[2].linkBlock, song->GetBlockAt(TrackAt(1), 0));
  // An audio block's link starts where its wave region ends.
  Select({{6, 0}});
  ASSERT_TRUE(CBlockCommand(song).CreateLinkBlocks());
  ASSERT_EQ(Blocks(6).size(), 2u);
  EXPECT_EQ(Blocks(6)[1].start, 115200);
  // Conversion keeps the times and drops the source.
  Select({{1, 1}});
  OneStepUndone([&] { EXPECT_TRUE(CBlockCommand(song).ConvertToNormal()); });
  EXPECT_EQ(Blocks(1)[1].type, BLOCK_NORMAL);
  EXPECT_EQ(Events(1, 1).size(), 4u);

  struct Row {
    const char* name;
    BOOL relative;
    int amount, resolution;
    int from, expected;
  } rows[] = {
      {"relative, display 960", TRUE, -1000, 960, 3840, 2840},
      {"relative, display 480", TRUE, 480, 480, 3840, 4800},
      {"absolute to 0", FALSE, 0, 960, 3840, 0},
      {"relative past the start", TRUE, -5000, 960, 3840, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Select({{2, 0}});
    ASSERT_EQ(Blocks(2)[0].start, r.from);
    OneStepUndone([&] { CBlockCommand(song).MoveBlocks(r.relative, r.amount, r.resolution); });
    EXPECT_EQ(Blocks(2)[0].start, r.expected);
    ASSERT_TRUE(song->Undo());
  }
  // Absolute moves keep the blocks' distances.
  Select({{2, 0}, {3, 0}});
  ASSERT_TRUE(CBlockCommand(song).MoveBlocks(FALSE, 7680, 960));
  EXPECT_EQ(Blocks(3)[0].start, 7680);
  EXPECT_EQ(Blocks(2)[0].start, 11520);
}

TEST_F(BlockCommandTest, ResizingStopsAtTheLastNoteAndAtTheWavesEnds) {
  // The piano block's last note ends at 5760.
  Select({{1, 0}});
  OneStepUndone([&] { EXPECT_TRUE(CBlockCommand(song).ResizeBlocks(-7000, 0, FALSE)); });
  EXPECT_EQ(Blocks(1)[0].end, 5760);
  // An audio block's end cannot pass the wave's end (one minute, 115200 ticks at 120 bpm).
  Select({{6, 0}});
  ASSERT_TRUE(CBlockCommand(song).ResizeBlocks(-3840, 0, FALSE));
  roll->RebuildAll();
  EXPECT_EQ(roll->Items().back().audioEnd, 115200 - 3840);
  ASSERT_TRUE(CBlockCommand(song).ResizeBlocks(100000, 0, FALSE));
  roll->RebuildAll();
  EXPECT_EQ(roll->Items().back().regionEnd, 600000000);
  // The start moved left with the region at the file's start keeps the region at 0.
  {
    CSongEdit edit(song, 1, "");
    song->MoveBlock(TrackAt(6), song->GetFirstBlockPosition(TrackAt(6)), TrackAt(6), 3840);
  }
  Select({{6, 0}});
  ASSERT_TRUE(CBlockCommand(song).ResizeBlocks(-1920, 1, FALSE));
  roll->RebuildAll();
  EXPECT_EQ(Blocks(6)[0].start, 1920);
  EXPECT_EQ(roll->Items().back().regionStart, 0);
  // Links are never resized.
  Select({{1, 1}});
  const int linkEnd = Blocks(1)[1].end;
  bool link = false;
  ASSERT_TRUE(CBlockCommand(song).ResizeBlocks(3840, 0, FALSE, &link));
  EXPECT_TRUE(link);
  EXPECT_EQ(Blocks(1)[1].end, linkEnd);
}

}  // namespace

namespace {

// The slot menu lists only MIDI plug-ins; each item opens its own registry entry, whatever
// entries were passed over before it.
TEST(TrkInsertColumn, ItemsKeepTheirRegistryIndexes) {
  CPluginList registry;
  struct Row {
    const char* name;
    DWORD type;
  } rows[] = {{"Editor", 0x02}, {"Arp", 0x141}, {"Window owned", 0x151}, {"Echo", 0x1C1}, {"Mixer", 0x40}};
  DWORD index = 0;
  for (const Row& r : rows) {
    auto* t = new CPluginTable;
    t->m_info.name = r.name;
    t->m_info.type = r.type;
    t->m_info.listIndex = index++;
    registry.AddTail(t);
  }
  std::vector<DWORD> indexes;
  const auto items = CTrkInsertColumn::PluginItems(registry, "Echo", &indexes);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].text, "Arp");
  EXPECT_EQ(items[0].id, CTrkInsertColumn::kFirstPlugin);
  EXPECT_FALSE(items[0].checked);
  EXPECT_EQ(items[1].text, "Echo");
  EXPECT_TRUE(items[1].checked);
  EXPECT_EQ(indexes, (std::vector<DWORD>{1, 3}));
}

// An empty slot's menu: Remove, Edit and Close grayed, then a separator, then the MIDI plug-ins;
// without the flag only Remove comes before the separator.
TEST(TrkInsertColumn, AnEmptySlotsMenuGraysItsCommandsAboveTheSeparator) {
  CPluginEnumrater registry;
  auto* arp = new CPluginTable;
  arp->m_info.name = "Arp";
  arp->m_info.type = 0x141;
  registry.AddTail(arp);
  CPluginEnumrater* const program = GetPluginRegistry();
  SetPluginRegistry(&registry);
  CBrevanoDoc song;
  TrackData midi;
  midi.type = TRACK_MIDI;
  const struct {
    bool menuFlag;
    std::vector<std::string> texts;
  } cases[] = {{true, {"Remove", "Edit", "Close", "", "Arp"}}, {false, {"Remove", "", "Arp"}}};
  for (const auto& c : cases) {
    CTrkInsertColumn column(79, 1, nullptr, c.menuFlag);
    column.m_song = &song;
    const auto items = column.ClickMenu(midi);
    std::vector<std::string> texts;
    for (const auto& item : items) texts.push_back(item.text);
    EXPECT_EQ(texts, c.texts);
    for (size_t k = 0; k + 2 < items.size(); ++k) EXPECT_FALSE(items[k].enabled) << items[k].text;
    if (items.size() < 2) continue;  // the texts above failed; the registry is put back below
    EXPECT_EQ(items[items.size() - 2].id, 0u);
    EXPECT_TRUE(items.back().enabled);
  }
  SetPluginRegistry(program);
}

// A double click on a plug-in slot of the information pane opens the slot's plug-in window, and
// brings it to the front once open; on an empty slot it does nothing. No editor opens.
TEST_F(TrackWindowTest, ADoubleClickOnAPluginSlotShowsItsWindow) {
  zep::host::test::FakePluginFrame frames;
  IPluginFrame* const program = GetPluginFrame();
  SetPluginFrame(&frames);
  CTrkInfoPane* info = params->InfoPane();
  ASSERT_NE(info, nullptr);
  song->SetCurrentTrack(TrackAt(2));
  CPluginManager* manager = song->GetTrackPluginManager(TrackAt(2));
  ASSERT_NE(manager, nullptr);
  auto* arp = new CPluginTable;
  arp->m_info.name = "Arp";
  arp->m_info.savedWord = 2;
  const POSITION placed = manager->Instances().AddTail(arp);
  const struct {
    int y;  // inside the field of slot 1 or 2
    int opened, activated;
  } steps[] = {{275, 0, 0}, {306, 1, 0}, {306, 1, 1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.y);
    info->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, s.y));
    EXPECT_EQ(frames.m_opened, s.opened);
    EXPECT_EQ(frames.m_activated, s.activated);
    EXPECT_EQ(info->Editing(), nullptr);
    EXPECT_EQ(CTrkColumn::InPlaceEditor(), nullptr);
  }
  manager->Instances().RemoveAt(placed);  // the list deletes it
  SetPluginFrame(program);
}

}  // namespace
