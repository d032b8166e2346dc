/*
 * Drives the editor manager against the fake song: the edit lock, track channels baked into
 * events, selections and their deletion, time bounds, the search for a free port and channel, and
 * the voice set-up ahead of the first note. A test builds tracks and blocks in the host, hands the
 * manager a list of positions as the selection, then checks the answers and the song itself.
 * Changes to events and blocks are made between the host's BeginEdit and EndEdit. The manager's
 * times count half as many ticks as the song's, so song tick 960 reads as 480.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelMessage.h"
#include "kadel/tests/fake/HostFixture.h"

using zep::kadel::test::FakeBlock;
using zep::kadel::test::FakeEvent;

namespace {

// Takes the place of the message box while a refused lock is tested, so that no dialog waits for
// an answer.
int Quiet(const char*, const char*, UINT) { return 1; }

class EditorMgrTest : public zep::kadel::test::HostFixture {
 protected:
  // A POSITION of the fake song is the address of its FakeBlock, hence the cast. The block must
  // hold at least one event, since front() on an empty list is undefined.
  DWORD FirstChannel(POSITION blk) const {
    return reinterpret_cast<const FakeBlock*>(blk)->events.front()->channel;
  }
};

TEST_F(EditorMgrTest, LockIsHeldOnlyWhenTheSongGrantedIt) {
  EXPECT_EQ(mgr->DeleteMpLock(), E_UNEXPECTED);
  // Without an open lock a null argument gives 1; no lock is opened by asking.
  EXPECT_EQ(mgr->GetMpLockWR(nullptr), 1);
  ASSERT_EQ(mgr->CreateMpLock(1), S_OK);
  EXPECT_TRUE(host->EditOpen());
  // A second lock is refused while the first is held, and the first stays open, as HasOpenEdit
  // shows.
  EXPECT_EQ(mgr->CreateMpLock(1), E_UNEXPECTED);
  EXPECT_EQ(mgr->HasOpenEdit(), 1);
  EXPECT_EQ(mgr->DeleteMpLock(), S_OK);
  EXPECT_FALSE(host->EditOpen());
  // Refused: not held, so a later close cannot end the other edit.
  zep::kadel::SetMessageBoxHook(Quiet);
  // The edit is opened on the host directly, so the manager meets a song that someone else is
  // already editing.
  ASSERT_EQ(host->BeginEdit(1, u"Other"), S_OK);
  EXPECT_LT(mgr->CreateMpLock(1), 0);
  EXPECT_EQ(mgr->DeleteMpLock(), E_UNEXPECTED);
  EXPECT_TRUE(host->EditOpen());
  // The test ends the other edit itself, because the manager never held it.
  host->EndEdit(1);
  zep::kadel::SetMessageBoxHook(nullptr);
  CKadelEditorMgr none(nullptr, nullptr);
  EXPECT_EQ(none.CreateMpLock(1), E_FAIL);
}

TEST_F(EditorMgrTest, TrackChannelIsBakedIntoUnselectedNormalBlocks) {
  POSITION trk = host->AddTrack(1, 0, 4);
  POSITION selected = host->AddBlock(trk, 0, 1000, true);
  POSITION normal = host->AddBlock(trk, 1000, 2000);
  POSITION link = host->AddBlock(trk, 2000, 3000, false, 4);
  // Every note starts on channel 1 while the track says 4, so a block that was baked reads 4 and
  // one left alone still reads 1.
  for (POSITION b : {selected, normal, link}) host->AddNote(trk, b, 0, 60, 80, 10, 1);
  POSITION other = host->AddTrack(2, 0, 6);  // nothing selected: left alone
  POSITION otherBlk = host->AddBlock(other, 0, 1000);
  // The last argument leaves this note unselected, which keeps its track out of the bake by event
  // selection as well.
  host->AddNote(other, otherBlk, 0, 60, 80, 10, 2, false);
  ASSERT_EQ(host->BeginEdit(1, u"t"), S_OK);
  ASSERT_EQ(mgr->SetEvntChBlkSel(), 0);
  EXPECT_EQ(FirstChannel(selected), 1u);
  EXPECT_EQ(FirstChannel(normal), 4u);
  EXPECT_EQ(FirstChannel(link), 1u);
  EXPECT_EQ(FirstChannel(otherBlk), 2u);
  // By event selection every block of a track whose first event is selected changes.
  ASSERT_EQ(mgr->SetEvntChEvntSel(), 0);
  EXPECT_EQ(FirstChannel(selected), 4u);
  EXPECT_EQ(FirstChannel(link), 4u);
  EXPECT_EQ(FirstChannel(otherBlk), 2u);
  host->EndEdit(1);
  // Outside an edit the song refuses and so does the bake.
  EXPECT_EQ(mgr->SetEvntChEvntSel(), 1);
}

TEST_F(EditorMgrTest, SelectedBlocksAndEvents) {
  POSITION trk = host->AddTrack(1, 0, 4);
  POSITION a = host->AddBlock(trk, 0, 1000, true);
  POSITION b = host->AddBlock(trk, 1000, 2000, true);
  POSITION ev = host->AddNote(trk, b, 0, 60, 80, 10);
  host->AddNote(trk, b, 10, 62, 80, 10);
  CKadelPosList sel;
  // A null event makes the entry stand for the whole block; the entry for a single note further
  // down names all three positions.
  sel.AddTail(new CKadelPos(trk, a, nullptr));
  sel.AddTail(new CKadelPos(trk, b, nullptr));
  ASSERT_EQ(mgr->SetSelectBlkPosList(&sel), 0);
  ASSERT_EQ(host->BeginEdit(1, u"t"), S_OK);
  // Clears the selection in the song, not in the list: block a was added as selected and ends with
  // no flags, while sel still holds both entries and is used again below.
  ASSERT_EQ(mgr->SetNonSelSelectBlock(), 0);
  EXPECT_EQ(reinterpret_cast<FakeBlock*>(a)->flags, 0u);
  CKadelPosList one;
  one.AddTail(new CKadelPos(trk, b, ev));
  mgr->SetSelectEvntPosList(host, host, &one);
  ASSERT_EQ(mgr->DeleteSelectEvent(), 0);
  // Of the two notes only the listed one goes; the note at 10 stays.
  EXPECT_EQ(reinterpret_cast<FakeBlock*>(b)->events.size(), 1u);
  EXPECT_EQ(mgr->DeleteSelectEvent(), 1);  // already gone
  // The event selection came in between, so the blocks are handed over again before they are
  // deleted.
  mgr->SetSelectBlkPosList(&sel);
  ASSERT_EQ(mgr->DeleteSelectBlock(), 0);
  host->EndEdit(1);
  EXPECT_EQ(CKadelEditorUtil::GetBlkNum(host, trk), 0);
  CKadelEditorUtil::ClearPosList(&sel);
  CKadelEditorUtil::ClearPosList(&one);
}

TEST_F(EditorMgrTest, SelectionTimeBounds) {
  POSITION trk = host->AddTrack(1, 0, 0xFFFFFFFF);
  POSITION a = host->AddBlock(trk, 1920, 9600, true);
  // The control event sits ahead of the notes so that the first event and the first note-on give
  // different times.
  FakeEvent cc;
  cc.kind = MPEVENT_CONTROL;
  cc.time = 200;  // before the first note
  host->AddEvent(trk, a, cc);
  host->AddNote(trk, a, 960, 60, 80, 4000);  // ends last: 1920 + 960 + 4000
  POSITION second = host->AddNote(trk, a, 1920, 62, 80, 100);
  CKadelPosList sel;
  sel.AddTail(new CKadelPos(trk, a, nullptr));
  EXPECT_EQ(mgr->SetSelectBlkPosList(host, host, &sel), 0);
  // Block start plus event time, halved: (1920 + 960) / 2 = 1440 for the note and (1920 + 200) / 2
  // = 1060 for the control event. The end is (1920 + 960 + 4000) / 2 = 3440, from the first note,
  // since the later one is over at song tick 3940.
  EXPECT_EQ(mgr->GetFirstNoteOnTime(), 1440);
  EXPECT_EQ(mgr->GetFirstEventTime(), 1060);
  EXPECT_EQ(mgr->GetLastEventTime(), 3440);
  EXPECT_EQ(mgr->GetUsedArrayCh()->GetOrigiChNum(), 1);
  CKadelPosList events;
  events.AddTail(new CKadelPos(trk, a, second));
  events.AddTail(new CKadelPos(trk, a, nullptr));  // no event: passed over
  mgr->SetSelectEvntPosList(host, host, &events);
  // Only the second note counts now: (1920 + 1920) / 2 = 1920, and with its 100 ticks of duration
  // 3940 / 2 = 1970.
  EXPECT_EQ(mgr->GetFirstNoteOnTime(), 1920);
  EXPECT_EQ(mgr->GetLastEventTime(), 1970);
  // Empty selections.
  CKadelPosList none;
  mgr->SetSelectBlkPosList(host, host, &none);
  EXPECT_EQ(mgr->GetFirstNoteOnTime(), KADEL_NO_TIME);
  EXPECT_EQ(mgr->GetFirstEventTime(), KADEL_NO_TIME);
  // The two kinds of selection differ when empty: the last time is -1 for blocks and 0 for events.
  EXPECT_EQ(mgr->GetLastEventTime(), -1);
  mgr->SetSelectEvntPosList(host, host, &none);
  EXPECT_EQ(mgr->GetLastEventTime(), 0);
  // Seven pairs of notes are more than a run takes.
  for (DWORD ch = 1; ch < 7; ++ch) host->AddNote(trk, a, 3000, 60, 80, 10, ch);
  // The track has no channel of its own, so each note's channel makes a pair: channel 0 from
  // before and 1 to 6 from the loop. The call reports failure but still counts all seven.
  EXPECT_NE(mgr->SetSelectBlkPosList(host, host, &sel), 0);
  EXPECT_EQ(mgr->GetUsedArrayCh()->GetOrigiChNum(), 7);
  for (CKadelPosList* l : {&sel, &events}) CKadelEditorUtil::ClearPosList(l);
}

TEST_F(EditorMgrTest, SelectionShapes) {
  POSITION a = host->AddTrack(1, 0, 0), b = host->AddTrack(2, 0, 1);
  POSITION ab = host->AddBlock(a, 0, 10), bb = host->AddBlock(b, 0, 10);
  struct Case {
    std::vector<std::pair<POSITION, POSITION>> entries;
    // 0 is empty, 1 a single entry, 2 several entries on one track, 3 several tracks with one
    // entry each, 4 several tracks with one of them repeated. Entries are counted, not different
    // blocks: shape 2 is reached here with the same block twice.
    int shape;
  } cases[] = {{{}, 0}, {{{a, ab}}, 1}, {{{a, ab}, {a, ab}}, 2}, {{{a, ab}, {b, bb}}, 3},
               {{{a, ab}, {b, bb}, {a, ab}}, 4}};
  for (const auto& c : cases) {
    CKadelPosList sel;
    for (const auto& [t, blk] : c.entries) sel.AddTail(new CKadelPos(t, blk, nullptr));
    mgr->SetSelectBlkPosList(&sel);
    EXPECT_EQ(mgr->IsSelectBlk(), c.shape) << c.entries.size();
    CKadelEditorUtil::ClearPosList(&sel);
  }
  // Entries on tracks 2 and 1: the tracks come in song order, each once.
  CKadelPosList two;
  two.AddTail(new CKadelPos(b, bb, nullptr));
  two.AddTail(new CKadelPos(a, ab, nullptr));
  mgr->SetSelectBlkPosList(&two);
  POSITION tracks[3] = {};
  int numbers[3] = {};
  ASSERT_EQ(mgr->GetSelTrk(tracks, numbers), 2);
  EXPECT_EQ(tracks[0], a);
  EXPECT_EQ(numbers[1], 2);
  POSITION t = nullptr, blk = nullptr;
  ASSERT_EQ(mgr->GetFirstSelectBlk(&t, &blk), 0);
  // The first selected block follows the order of the list, unlike the tracks above, so track 2's
  // block comes first.
  EXPECT_EQ(blk, bb);
  ASSERT_EQ(mgr->GetSelBlkID(a, &blk), 0);
  EXPECT_EQ(blk, ab);
  EXPECT_EQ(mgr->GetSelBlkID(host->Conductor(), &blk), 1);
  DWORD ch = 99;
  ASSERT_EQ(mgr->GetTrkCh(b, &ch), 0);
  EXPECT_EQ(ch, 1u);
  CKadelEditorUtil::ClearPosList(&two);
  ASSERT_EQ(mgr->SetBlkPosList(), 0);
  EXPECT_EQ(mgr->GetBlkPosList()->GetCount(), 2);  // the conductor's block is not one
  mgr->Clear();
  EXPECT_EQ(mgr->GetBlkPosList()->GetCount(), 0);
  EXPECT_EQ(mgr->IsSelectBlk(), 0);
  EXPECT_EQ(mgr->GetFirstSelectBlk(&t, &blk), 1);
  // On failure the block is set to null, so the value from the earlier call does not linger.
  EXPECT_EQ(blk, nullptr);
}

TEST_F(EditorMgrTest, FreePortAndChannel) {
  host->AddPort(7, u"A");
  host->AddPort(9, u"B");
  host->AddPort(11, u"C");
  // A track uses its pair once it has a block.
  auto use = [&](DWORD no, DWORD portId, DWORD c) { host->AddBlock(host->AddTrack(no, portId, c), 0, 10); };
  host->AddTrack(5, 11, 0);  // no block: its pair is free
  CKadelPrefSep sep;
  // The port is an index into the song's ports, not an identifier: 2 means identifier 11. It goes
  // in as the place to start the search and comes back as the port found.
  DWORD port = 2, ch = 99;
  ASSERT_EQ(mgr->GetEmptyPortCh(&sep, 3, &port, &ch), 1);
  // Port and channel are folded into one number to compare both at once: port 2, channel 0 gives
  // 200.
  EXPECT_EQ(port * 100 + ch, 200u);
  // Port 2 taken but for the drum channel: the next pair is port 0, channel 0.
  for (DWORD c = 0; c < 16; ++c)
    if (c != 9) use(10 + c, 11, c);
  port = 2;
  ASSERT_EQ(mgr->GetEmptyPortCh(&sep, 3, &port, &ch), 1);
  EXPECT_EQ(port * 100 + ch, 0u);
  // Everything taken: none, and channel 9 is never handed out.
  for (DWORD p : {7u, 9u})
    for (DWORD c = 0; c < 16; ++c)
      if (c != 9) use(100 + p * 16 + c, p, c);
  port = 0;
  EXPECT_EQ(mgr->GetEmptyPortCh(&sep, 3, &port, &ch), 0);
  // A muted track's pair counts as free for the second search.
  zep::kadel::test::FakeTrack& muted = *host->Tracks().back();
  // Flag 2 mutes the track added last, identifier 9 with channel 15. That is port index 1, so the
  // search starting at port 0 has to move on and should give 115.
  muted.flags |= 2;
  port = 0;
  ASSERT_EQ(mgr->GetEmptyPortCh2(&sep, 3, &port, &ch), 1);
  EXPECT_EQ(port * 100 + ch, 1 * 100 + muted.channel);
}

TEST_F(EditorMgrTest, VoiceSetUpBeforeTheFirstNote) {
  host->AddPort(7, u"Synth A");
  host->AddPort(9, u"Synth B");
  // Decides which port the part-addressed system exclusive messages below belong to.
  NameOneDevicePorts();  // port 9 is address 1 of port 7's device
  POSITION trk = host->AddTrack(1, 9, 0xFFFFFFFF);  // port 1, events carry their channels
  POSITION blk = host->AddBlock(trk, 0, 15360, true);
  auto add = [&](DWORD kind, int64_t time, DWORD ch, BYTE b0, BYTE b1, std::vector<BYTE> data = {}) {
    FakeEvent e = zep::kadel::test::ChannelEvent(kind, time, ch, b0, b1);
    e.data = std::move(data);
    host->AddEvent(trk, blk, e);
  };
  // Song times are halved in the work data, so the event at 12 is expected at 6 and the one at 28
  // at 14.
  add(MPEVENT_PROGRAM, 0, 2, 25, 0);
  add(MPEVENT_CONTROL, 0, 2, 1, 64);    // modulation: never
  add(MPEVENT_CONTROL, 2, 2, 101, 0);
  add(MPEVENT_CONTROL, 4, 2, 100, 0);
  add(MPEVENT_CONTROL, 6, 2, 6, 12);    // data entry after 0/0: left out
  add(4, 10, 2, 0, 0);                  // a zero bend: left out
  add(MPEVENT_PROGRAM, 12, 5, 30, 0);   // another channel
  add(MPEVENT_SYSEX, 20, 0, 0, 0, {0x41, 0x10, 0x42, 0xF7});
  add(MPEVENT_SYSEX, 22, 0, 0, 0, {0x43, 0x10, 0x4C, 0x08, 0x12, 0x03, 0x05, 0xF7});  // ZV part of port 1, ch 2
  add(MPEVENT_SYSEX, 24, 0, 0, 0, {0x43, 0x10, 0x4C, 0x08, 0x12, 0x23, 0x05, 0xF7});  // parameter 23H: never
  add(MPEVENT_META, 26, 0, 0, 0, {0x03, 'A'});
  add(MPEVENT_POLYPRESSURE, 28, 7, 60, 1);
  host->AddNote(trk, blk, 960, 60, 80, 100, 2);
  add(MPEVENT_PROGRAM, 960, 2, 40, 0);  // at the first note-on: too late
  CKadelPosList sel;
  sel.AddTail(new CKadelPos(trk, blk, nullptr));
  ASSERT_EQ(mgr->SetBlkPosList(), 0);
  // The selection sets the first note-on time, here 960 / 2 = 480, which bounds the set-up events
  // that are taken.
  mgr->SetSelectBlkPosList(host, host, &sel);
  ASSERT_EQ(mgr->GetFirstNoteOnTime(), 480);
  auto statuses = [](CKadelWrkBlk* b) {
    std::vector<std::string> out;
    CKadelEvntList* list = b->GetEvntList();
    for (POSITION p = list->GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = list->GetNext(p);
      char line[32];
      // The status is printed without its channel: the program change on channel 2 reads C0, and
      // so does the one on channel 5.
      std::snprintf(line, sizeof line, "%lld %02X %d", static_cast<long long>(e->GetTime()), e->GetStatus(),
                    e->GetPost1());
      out.push_back(line);
    }
    return out;
  };
  struct Case {
    int which;  // 0 first, 1 other, 2 unused channels
    std::vector<std::string> want;
  } cases[] = {
      {0, {"0 C0 25", "1 B0 101", "2 B0 100", "10 F0 0", "11 F0 0", "13 FF 0", "14 A0 60"}},
      {1, {"0 C0 25", "1 B0 101", "2 B0 100", "11 F0 0"}},
      {2, {"6 C0 30"}},
  };
  for (const auto& c : cases) {
    // Fresh work data for each case, so the events of one call cannot show up in the next one's
    // list.
    CKadelWrk wrk;
    CKadelWrkBlk* b = wrk.NewTrk(0)->NewBlk();
    const int r = c.which == 0   ? mgr->OutEvntFirstBlk(&wrk, b, 2, 1)
                  : c.which == 1 ? mgr->OutEvntOtherBlk(&wrk, b, 2, 1)
                                 : mgr->OutEvntFirstBlkNonCh(&wrk, b);
    ASSERT_EQ(r, 0) << c.which;
    EXPECT_EQ(statuses(b), c.want) << c.which;
    // Set-up marks stop at the first note.
    ASSERT_EQ(mgr->SearchVceSet(&wrk), 0);
    EXPECT_EQ(b->GetEvntList()->GetHead()->GetVceSet(), 1);
  }
  CKadelEditorUtil::ClearPosList(&sel);
}

// The manager's own position lists, as the classes built on it use them.
class ListsMgr : public CKadelEditorMgr {
 public:
  using CKadelEditorMgr::CKadelEditorMgr;
  using CKadelEditorMgr::DeletePosList;
  using CKadelEditorMgr::NewPosList;
};

TEST_F(EditorMgrTest, PositionListsAndTheWritesFirstBlocks) {
  CKadelPosList* list = nullptr;
  ListsMgr::NewPosList(&list);
  ASSERT_NE(list, nullptr);
  CKadelPosList* kept = list;
  ListsMgr::NewPosList(&list);
  // The pointer has to be null for a new list to be made; otherwise a second call would lose the
  // list already held.
  EXPECT_EQ(list, kept) << "an existing list stays";
  list->AddTail(new CKadelPos(nullptr, nullptr, nullptr));
  ListsMgr::DeletePosList(&list);
  EXPECT_EQ(list, nullptr);
  // Deleting has set the pointer to null, and a second call must accept that.
  ListsMgr::DeletePosList(&list);

  const POSITION trk = host->AddTrack(1, 0, 0), blk = host->AddBlock(trk, 0, 960), other = host->AddBlock(trk, 960, 1920);
  // Without a write there is no list: nothing is kept and nothing found.
  CKadelEditorUtil::AddFirstBlk(trk, blk);
  // The list is static state shared by all callers, and it exists only between NewFirstBlkList and
  // DeleteFirstBlkList.
  EXPECT_EQ(CKadelEditorUtil::IsFirstTrk(trk, blk), 0);
  CKadelEditorUtil::NewFirstBlkList();
  CKadelEditorUtil::AddFirstBlk(trk, blk);
  CKadelEditorUtil::AddFirstBlk(trk, nullptr);
  EXPECT_EQ(CKadelEditorUtil::IsFirstBlk(trk, blk), 1);
  EXPECT_EQ(CKadelEditorUtil::IsFirstBlk(trk, other), 0);
  // This asks about the track alone: block other was never added, yet its track has a first block.
  // A null block still gives 0, as checked below.
  EXPECT_EQ(CKadelEditorUtil::IsFirstTrk(trk, other), 1);
  EXPECT_EQ(CKadelEditorUtil::IsFirstBlk(nullptr, blk), 0);
  EXPECT_EQ(CKadelEditorUtil::IsFirstTrk(trk, nullptr), 0);
  CKadelEditorUtil::NewFirstBlkList();
  EXPECT_EQ(CKadelEditorUtil::IsFirstBlk(trk, blk), 0) << "a new write starts empty";
  CKadelEditorUtil::AddFirstBlk(trk, blk);
  CKadelEditorUtil::DeleteFirstBlkList();
  EXPECT_EQ(CKadelEditorUtil::IsFirstBlk(trk, blk), 0);

  CKadelPosList selection;
  selection.AddTail(new CKadelPos(trk, blk, nullptr));
  // Without a host the list is left as it was; with one it is filled anew from the song, where
  // neither block is selected, so the old entry goes.
  CKadelEditorUtil::GetBlkSelect(nullptr, &selection);
  EXPECT_EQ(selection.GetCount(), 1);
  CKadelEditorUtil::GetBlkSelect(host, &selection);
  EXPECT_TRUE(selection.IsEmpty());
}

}  // namespace
