// The Select commands on a block of the small host: which events each command leaves selected,
// in one edit, and the cases that change nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/HostedDoc.h"
#include "framework/view/EditCmd.h"
#include "platform/afx/ui/App.h"

using zep::fwtest::FakeBlock;
using zep::fwtest::FakeHost;

namespace {

// Runs the CEditCmd commands over one block of a fake host and compares the indices of the events
// left selected. The fixture opens a CPlugDoc and makes the block current; Run then refills the
// block, builds a new CEditCmd, applies one command and reads the selection back from the host's
// events. The first test feeds Run from a table, the others set the song position, the exclusions
// or a missing document themselves. The host's edit counter runs on, so a case that reads it
// resets it first.
CWinApp theApp("ZepFrameworkEditCmdTest");

constexpr DWORD kAll = 0x3F0FFF;
constexpr DWORD kNote = MPEVENT_NOTE, kCtrl = MPEVENT_CONTROL, kBend = MPEVENT_PITCHBEND, kMeta = MPEVENT_META;

// A row gives the members in this order and may stop early: {kNote, 0, 60, 100, true, 1} is a
// selected note at 0 with b0 60 and b1 100 on channel 1, lasting the default 120. A new member
// belongs at the end, or the rows change meaning.
struct Ev {
  DWORD kind;
  int64_t time;
  BYTE b0 = 0, b1 = 0;
  bool selected = false;
  DWORD channel = 0;
  DWORD duration = 120;
  std::vector<BYTE> data = {};
};

using Command = std::function<void(CEditCmd&)>;

class Select : public ::testing::Test, protected zep::fwtest::HostedDoc {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open(new CPlugDoc));
    auto& track = host->AddTrack("t");
    block = &host->AddBlock(track, 3840, 7680);
    static_cast<CPlugDoc*>(doc)->SetCurrentBlock(FakeHost::Handle(&track), FakeHost::Handle(block));
  }
  void TearDown() override { Close(); }
  // Replaces the block's events instead of adding to them, so an index in the expected lists is
  // the position of the event in its row.
  void Fill(const std::vector<Ev>& events) {
    block->events.clear();
    for (const Ev& ev : events) {
      auto& e = host->AddEvent(*block, ev.time, ev.kind);
      e.note = ev.b0;
      e.velocity = ev.b1;
      e.selected = ev.selected;
      e.channel = ev.channel;
      e.duration = ev.duration;
      e.data = ev.data;
    }
  }
  std::vector<int> Selected() const {
    std::vector<int> out;
    for (size_t i = 0; i < block->events.size(); ++i)
      if (block->events[i].selected) out.push_back(static_cast<int>(i));
    return out;
  }
  // Uses a new command object for each call, so it carries no state from one case to the next. The
  // bracket count must be back at 0: an edit begun by the command was also ended.
  std::vector<int> Run(const std::vector<Ev>& events, const Command& command) {
    Fill(events);
    CEditCmd cmd(doc, kAll);
    command(cmd);
    EXPECT_EQ(host->openBrackets, 0);
    return Selected();
  }
  FakeBlock* block = nullptr;
};

const Command kSameType = [](CEditCmd& c) { c.SelectSameType(); };
const Command kSameEvent = [](CEditCmd& c) { c.SelectSameEvent(); };
const Command kSameChannel = [](CEditCmd& c) { c.SelectSameChannel(); };
const Command kSameLocation = [](CEditCmd& c) { c.SelectSameLocation(); };
const Command kInvert = [](CEditCmd& c) { c.InvertSelection(); };
const Command kOverlapping = [](CEditCmd& c) { c.SelectOverlappingNotes(); };

TEST_F(Select, CommandsLeaveTheRightEventsSelected) {
  // Same type takes notes by number modulo 12: 60, 72 and 0 give 0, while 61 gives 1. Same event
  // wants the exact number, so 72 stays out there. For overlaps, the note from 0 to 960 still
  // covers the start at 500 although the note at 100 ended at 150, so the furthest end counts, not
  // the latest note's. The two tagged events both start before 100; their first data byte, 0 or 1,
  // decides which one counts.
  const struct {
    const char* what;
    Command command;
    std::vector<Ev> events;
    std::vector<int> selected;
  } rows[] = {
      {"a C selects every C", kSameType,
       {{kNote, 0, 60, 100, true}, {kNote, 10, 72}, {kNote, 20, 0}, {kNote, 30, 61}, {kCtrl, 40, 7}},
       {0, 1, 2}},
      {"a control change selects its controller", kSameType,
       {{kCtrl, 0, 7, 10, true}, {kCtrl, 10, 7, 99}, {kCtrl, 20, 10}, {kNote, 30, 7}},
       {0, 1}},
      {"a pitch bend selects every pitch bend", kSameType,
       {{kBend, 0, 0, 64, true}, {kBend, 10, 5, 3}, {kNote, 20}},
       {0, 1}},
      {"the value read last decides", kSameEvent,
       {{kCtrl, 0, 7, 10, true}, {kCtrl, 10, 7, 20, true}, {kCtrl, 20, 7, 10}, {kCtrl, 30, 7, 20}, {kCtrl, 40, 8, 20}},
       {1, 3}},
      {"a note of the same number at any velocity", kSameEvent,
       {{kNote, 0, 60, 100, true}, {kNote, 10, 60, 30}, {kNote, 20, 61, 100}, {kNote, 30, 72, 100}},
       {0, 1}},
      {"same channel", kSameChannel,
       {{kNote, 0, 60, 100, true, 1}, {kCtrl, 10, 7, 0, false, 1}, {kNote, 20, 60, 100, false, 2}},
       {0, 1}},
      {"same channel with nothing selected", kSameChannel,
       {{kNote, 0, 60, 100, false, 1}, {kNote, 20, 60, 100, false, 1}},
       {}},
      {"same location", kSameLocation,
       {{kNote, 100, 60, 100, true}, {kCtrl, 100, 7}, {kNote, 200, 60}},
       {0, 1}},
      {"same location with nothing selected", kSameLocation, {{kNote, 100, 60}, {kCtrl, 100, 7}}, {}},
      {"invert", kInvert, {{kNote, 0, 60, 100, true}, {kNote, 10, 61}, {kCtrl, 20, 7}}, {1, 2}},
      {"invert with nothing selected selects everything", kInvert, {{kNote, 0, 60}, {kCtrl, 20, 7}}, {0, 1}},
      {"a note starting at another's end does not overlap", kOverlapping,
       {{kNote, 0, 60, 100, false, 0, 480}, {kNote, 480, 60, 100, false, 0, 100}},
       {}},
      {"notes starting together overlap", kOverlapping,
       {{kNote, 0, 62, 100, false, 0, 100}, {kNote, 0, 62, 100, false, 0, 50}, {kNote, 10, 64, 100, false, 0, 10}},
       {0, 1}},
      {"a later note inside a long one", kOverlapping,
       {{kNote, 0, 62, 100, false, 0, 960}, {kNote, 100, 62, 100, false, 0, 50}, {kNote, 500, 62, 100, false, 0, 10}},
       {0, 1, 2}},
      {"tagged data events count as notes", kOverlapping,
       {{kNote, 0, 62, 100, false, 0, 100}, {MPEVENT_SEQDATA, 50, 0, 0, false, 0, 0, {0, 62, 0, 0, 100, 0, 0, 0, 0}},
        {MPEVENT_SEQDATA, 60, 0, 0, false, 0, 0, {1, 62, 0, 0, 100, 0, 0, 0, 0}}},
       {0, 1}},
  };
  for (const auto& row : rows) {
    host->beginEdits = 0;
    EXPECT_EQ(Run(row.events, row.command), row.selected) << row.what;
    // An upper bound, since a command that finds nothing to change may open no edit.
    EXPECT_LE(host->beginEdits, 1) << row.what << ": one edit at most";
  }
}

TEST_F(Select, PlayPositionIncludesTheEventAtItInBothDirections) {
  // Block start 3840: the events lie at 3840, 4320, 4800, 5280 in the song.
  const std::vector<Ev> events = {{kNote, 0, 60}, {kNote, 480, 60}, {kNote, 960, 60}, {kNote, 1440, 60}};
  // The song position 4800 is 960 inside the block, the time of event 2, which therefore appears
  // in both results.
  host->songPosition = 3840 + 960;
  EXPECT_EQ(Run(events, [](CEditCmd& c) { c.SelectByPlayPosition(FALSE); }), (std::vector<int>{2, 3}));
  EXPECT_EQ(Run(events, [](CEditCmd& c) { c.SelectByPlayPosition(TRUE); }), (std::vector<int>{0, 1, 2}));
}

TEST_F(Select, ExclusionsAndFiltersLeaveEventsOut) {
  Fill({{kCtrl, 0, 7, 10, true}, {kCtrl, 10, 10, 1}, {kMeta, 20, 0, 0, false, 0, 0, {0x51, 1}},
        {kMeta, 30, 0, 0, false, 0, 0, {0x03, 1}}});
  CEditCmd cmd(doc, kAll);
  // The maps serve as sets: a key leaves its controller or meta type out even with 0 stored under
  // it.
  BYTE unused = 0;
  cmd.m_ctrlExclusions.SetAt(10, unused);
  cmd.m_metaExclusions.SetAt(0x51, unused);
  cmd.SelectAllWanted();
  EXPECT_EQ(Selected(), (std::vector<int>{0, 3}));

  // The block is refilled after this object is built, so the command has to read the events when
  // it runs.
  CEditCmd notesOnly(doc, kNote);
  Fill({{kCtrl, 0, 7}, {kNote, 10, 60}});
  notesOnly.SelectAllWanted();
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

TEST_F(Select, AnEmptyBlockOrNoBlockChangesNothing) {
  host->beginEdits = 0;
  EXPECT_EQ(Run({}, kInvert), std::vector<int>{});
  EXPECT_EQ(host->beginEdits, 0) << "nothing enumerated, no edit";
  // Without a document there is no block to reach; the calls only have to return.
  CEditCmd orphan(nullptr, kAll);
  orphan.SelectSameType();
  orphan.SelectOverlappingNotes();
  orphan.SelectByPlayPosition(TRUE);
}

}  // namespace
