// The staff window's interfaces on a connected score object: the edit bracket and its targets,
// the reading methods, group release and marking, and the articulation command over a test
// articulation object.
#include <string>

#include "plugins/score/data/tests/Packed.h"
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

// Calls a connected score object through its two interface pointers and compares the answers with
// the object's own fields, the song's events and the logged notifications. Written puts a note
// group into the song, and Listen follows it, so that the log holds what the call under test sends
// and not the setup. Releasing and marking groups run between BeginHostEdit and EndHostEdit, while
// edit targets and the articulation command need BeginEdit first. For that command the score
// object gets a TestArticulation from a factory, and the test's plan decides whether it confirms
// and whether it succeeds.
class ScoreInterfaces : public ScoreCommandTest {
 protected:
  CScoreDoc* Score() { return m_score; }
  // The check on the write does not stop the test, so the group is returned even when the write
  // failed.
  CArt* Written(LONG time, std::initializer_list<NoteSpec> notes) {
    CArt* g = NoteGroup(Score(), m_midi, m_block, time, notes);
    EXPECT_EQ(Write(Score(), m_midi, m_block, g), 1);
    return g;
  }
};

TEST_F(ScoreInterfaces, TheEditBracketAndItsTargets) {
  Score();
  NOTEDATA note{};
  // No event of the song lies at this value. It is accepted as a target below, so adding one asks
  // for a non-null position and does not look the event up.
  const auto ev = reinterpret_cast<POSITION>(0x10);
  EXPECT_EQ(m_data->EndEdit(), E_FAIL);
  EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, ev, -1, -1, note), E_FAIL);  // outside an edit
  ASSERT_EQ(m_data->BeginEdit(), S_OK);
  EXPECT_TRUE(m_score->editOpen);
  // Brackets do not nest. The refused call leaves the first bracket open, since targets are still
  // accepted after it.
  EXPECT_EQ(m_data->BeginEdit(), E_FAIL);
  const struct {
    POSITION block;
    POSITION event;
    LONG art;
    HRESULT want;
  } cases[] = {
      {m_block, nullptr, -1, E_FAIL},  // neither an event nor a group
      {nullptr, ev, -1, E_FAIL},       // no block
      {m_block, ev, -1, S_OK},         // a plain host event
      {m_block, nullptr, 4, S_OK},     // a score object
  };
  for (const auto& c : cases) EXPECT_EQ(m_data->AddEditTarget(m_midi, c.block, c.event, c.art, 2, note), c.want);
  // The two refused cases left nothing behind. Targets keep the order they were added in, so the
  // score object with group number 4 is at index 1, after the plain event.
  ASSERT_EQ(m_score->m_targets.GetCount(), 2);
  EXPECT_EQ(m_score->m_targets.GetAt(1)->m_art, 4);
  EXPECT_EQ(m_score->m_targets.GetAt(1)->m_index, 2);
  // Commands need the bracket; outside it they change nothing.
  EXPECT_EQ(m_data->EndEdit(), S_OK);
  EXPECT_FALSE(m_score->editOpen);
  EXPECT_TRUE(m_score->m_targets.IsEmpty());
  EXPECT_EQ(m_data->ScoreArticulation(m_midi, m_block, nullptr, 0, 0, note, 0), E_FAIL);
  EXPECT_EQ(m_data->SetNoteAttribute(1, 0, 0), E_FAIL);
}

TEST_F(ScoreInterfaces, GroupsAndTheirObjectsReadThroughTheInterface) {
  // A group of two notes goes through the normal write, while the mark group below is built by
  // hand and entered straight in the track's mark list.
  CArt* g = Written(2000, {{0, 60, 10}, {240, 62, 10}});
  CArt* m = Score()->NewArt(m_midi, m_block);
  m->m_groupTime = 2100;
  auto* mark = new CMark;
  mark->m_kind = 7;
  m->m_objects.Append(mark);
  Score()->FindTrack(m_midi)->AddMark(m->m_art, 2100);

  int v = 0;
  POSITION block = nullptr;
  // The answer is the group's own time, 2000 as given to Written. For an unknown number the call
  // fails and also overwrites the result with -1.
  EXPECT_EQ(m_data->GetBlockTime(g->m_art, &v), S_OK);
  EXPECT_EQ(v, 2000);
  EXPECT_EQ(m_data->GetBlockTime(999, &v), E_FAIL);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(m_data->GetGroupBlock(g->m_art, &block), S_OK);
  EXPECT_EQ(block, m_block);
  EXPECT_EQ(m_data->GetGroupBlock(999, &block), E_FAIL);
  EXPECT_EQ(m_data->GetGroupObjectCount(g->m_art, &v), S_OK);
  EXPECT_EQ(v, 2);
  EXPECT_EQ(m_data->GetGroupObjectCount(999, &v), E_FAIL);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(m_data->IsGroupLive(g->m_art), S_OK);
  g->m_live = 0;
  EXPECT_EQ(m_data->IsGroupLive(g->m_art), E_FAIL);
  g->m_live = 1;

  // The track's two lists, walked to their end.
  auto walk = [&](bool marks) {
    std::vector<int> arts;
    POSITION pos = nullptr;
    // A failing head call gives an empty list, which the comparisons below would then report.
    if ((marks ? m_data->GetMarkListHead(m_midi, &pos) : m_data->GetItemListHead(m_midi, &pos)) != S_OK) return arts;
    while (pos) {
      int art = -1;
      EXPECT_EQ(marks ? m_data->GetMarkListEntry(m_midi, pos, &art) : m_data->GetListEntry(m_midi, pos, &art), S_OK);
      arts.push_back(art);
      // The entry must be read before this call, which moves pos on and leaves it null after the
      // last one.
      EXPECT_EQ(marks ? m_data->SkipMarkListEntry(m_midi, &pos) : m_data->SkipListEntry(m_midi, &pos), S_OK);
    }
    return arts;
  };
  EXPECT_EQ(walk(false), (std::vector<int>{g->m_art}));
  EXPECT_EQ(walk(true), (std::vector<int>{m->m_art}));
  POSITION pos = nullptr;
  EXPECT_EQ(m_data->GetItemListHead(m_midi2, &pos), E_FAIL);  // no score track

  SCOREITEMRECORD item{};
  // A marker value that shows whether the record is written. For an unknown group GetScoreItem
  // answers S_OK and fills nothing in, so its result alone does not prove that the record is
  // valid.
  item.pitch = 0xEE;
  EXPECT_EQ(m_data->GetScoreItem(999, 0, &item), S_OK);
  EXPECT_EQ(Packed(item.pitch), 0xEE);  // left alone
  EXPECT_EQ(m_data->GetScoreItem(g->m_art, 1, &item), S_OK);
  EXPECT_EQ(Packed(item.pitch), 62);
  // The offset counts from the group's time: the second note is at 240, not at 2240.
  EXPECT_EQ(Packed(item.timeOffset), 240);
  SCOREMARKRECORD rec{};
  EXPECT_EQ(m_data->GetScoreMark(999, 0, &rec), E_FAIL);
  EXPECT_EQ(m_data->GetScoreMark(g->m_art, 0, &rec), E_FAIL);  // a note, not a mark
  ASSERT_EQ(m_data->GetScoreMark(m->m_art, 0, &rec), S_OK);
  EXPECT_EQ(Packed(rec.kind), 7);

  BYTE isMark = 9;
  EXPECT_EQ(m_data2->IsMarkGroup(m->m_art, &isMark), S_OK);
  EXPECT_EQ(isMark, 1);
  EXPECT_EQ(m_data2->IsMarkGroup(g->m_art, &isMark), S_OK);
  EXPECT_EQ(isMark, 0);
  // Set to neither answer again, to show that a failing IsMarkGroup leaves the byte alone, unlike
  // GetBlockTime with its -1.
  isMark = 9;
  EXPECT_EQ(m_data2->IsMarkGroup(999, &isMark), E_FAIL);
  EXPECT_EQ(isMark, 9);
  int next = -1;
  // Two groups were created above, and the failed lookups of 999 used up no number.
  EXPECT_EQ(m_data2->GetNextArtNumber(&next), S_OK);
  EXPECT_EQ(next, 2);
}

TEST_F(ScoreInterfaces, EventSourcesSetTheClientLevelAndStaffInfoMakesItsTrack) {
  IUnknown* source = nullptr;
  EXPECT_EQ(m_data2->GetEventSource(&source), S_OK);
  // The level follows the interface the source was last asked through: 2 for the second one, then
  // 1 for the first. Both return the same object.
  EXPECT_EQ(m_score->m_nClientLevel, 2);
  IUnknown* same = nullptr;
  EXPECT_EQ(m_data->GetEventSource(&same), S_OK);
  EXPECT_EQ(m_score->m_nClientLevel, 1);
  EXPECT_EQ(source, same);
  // COM gives one IUnknown pointer per object, so comparing with it proves that the source is the
  // score object itself. Ref starts out null here and takes over the reference that QueryInterface
  // returns.
  Ref<IUnknown> identity;
  ASSERT_EQ(m_data->QueryInterface(IID_IUnknown, identity.out()), S_OK);
  EXPECT_EQ(identity.get(), source);

  Listen(Score());
  ASSERT_EQ(Score()->FindTrack(m_midi2), nullptr);  // no block at connection
  STAFFINFORECORD info{};
  ASSERT_EQ(m_data->GetStaffInfo(m_midi2, &info), S_OK);
  ASSERT_NE(Score()->FindTrack(m_midi2), nullptr);
  // Changed in the record just read, so the other fields go back as they came. The record must not
  // be used after SetStaffInfo has freed its strings.
  info.splitNote = 48;
  ASSERT_EQ(m_data->SetStaffInfo(m_midi2, info), S_OK);  // frees the record's strings
  EXPECT_EQ(Score()->FindTrack(m_midi2)->m_staff.m_splitNote, 48);
  // One entry for the set call; creating the track through GetStaffInfo sent nothing.
  ASSERT_EQ(m_log->m_entries.size(), 1u);
  EXPECT_EQ(m_log->m_entries[0].kind, SCORENOTIFY_STAFFINFO);
  EXPECT_EQ(m_data->SetTrackStaffByte(m_midi2, 3), S_OK);
  EXPECT_EQ(Score()->FindTrack(m_midi2)->m_staff.m_trackState, 3);
  // Its address is a non-null position that cannot belong to a track of the song.
  static int marker;
  EXPECT_EQ(m_data->SetTrackStaffByte(reinterpret_cast<POSITION>(&marker), 3), E_FAIL);  // no score track
}

TEST_F(ScoreInterfaces, ReleasingAGroupTakesItsEventsAndListEntryAway) {
  CArt* g = Written(2000, {{0, 60, 10}});
  CArt* other = Written(3000, {{0, 64, 10}});
  Listen(Score());
  EXPECT_EQ(m_data->ReleaseGroup(999, m_midi), E_FAIL);
  EXPECT_EQ(m_data->ReleaseGroup(g->m_art, m_midi2), E_FAIL);  // no score track
  ASSERT_EQ(Score()->BeginHostEdit(u"Release"), 1);
  EXPECT_EQ(m_data->ReleaseGroup(g->m_art, m_midi), S_OK);
  Score()->EndHostEdit(TRUE);
  // The group is only marked dead. The object itself stays, which is why g can still be read here.
  EXPECT_EQ(g->m_live, 0);
  EXPECT_FALSE(Score()->FindTrack(m_midi)->HasItem(g->m_art));
  const auto events = Events(Score(), m_midi, m_block);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].art, other->m_art);
  // A single entry also shows that the two refused releases sent nothing.
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_DETACH}));
}

TEST_F(ScoreInterfaces, MarkingAGroupSetsAndClearsTheStateFlagOfItsEvents) {
  Score()->m_bUserChange = 0;  // written unmarked
  CArt* g = Written(2000, {{0, 60, 10}, {10, 62, 10}});
  // The flags have to start at 0, or the 4s expected later could come from the writing instead of
  // the marking.
  Score()->m_bUserChange = 1;
  auto flags = [&] {
    std::vector<DWORD> f;
    for (const auto& e : Events(Score(), m_midi, m_block)) f.push_back(e.flags);
    return f;
  };
  EXPECT_EQ(flags(), (std::vector<DWORD>{0, 0}));
  Listen(Score());
  ASSERT_EQ(Score()->BeginHostEdit(u"Mark"), 1);
  EXPECT_EQ(m_data->MarkGroupEvents(m_midi, m_block, 999), E_FAIL);
  EXPECT_EQ(m_data2->MarkGroupEventsNotify(m_midi, m_block, g->m_art, 7), S_OK);
  Score()->EndHostEdit(TRUE);
  EXPECT_FALSE(Score()->editOpen);
  EXPECT_EQ(flags(), (std::vector<DWORD>{4, 4}));
  // One notification for the whole group, though two events changed, and none for the unknown
  // group.
  ASSERT_EQ(m_log->m_entries.size(), 1u);
  EXPECT_EQ(m_log->m_entries[0].kind, SCORENOTIFY2_MARKED);
  EXPECT_EQ(m_log->m_entries[0].art, g->m_art);
  ASSERT_EQ(Score()->BeginHostEdit(u"Unmark"), 1);
  EXPECT_EQ(m_data->UnmarkGroupEvents(m_midi, m_block, g->m_art), S_OK);
  Score()->EndHostEdit(TRUE);
  EXPECT_EQ(flags(), (std::vector<DWORD>{0, 0}));
}

// An articulation object whose setup answers as told and whose generation raises every
// note's velocity, or fails.
class TestArticulation : public CArtSettings {
 public:
  // Kept outside the articulation object because the score code creates and owns that object. The
  // test sets the answers beforehand and reads the number of setups afterwards through this.
  struct Plan {
    int confirm = 1;
    int apply = 1;
    int setups = 0;
  };
  TestArticulation(LONG ticks, Plan* plan) : CArtSettings(ticks), m_plan(plan) {}
  int Generate(const ArtRequest& request, CString* params, CString*, CScoreDoc* doc) override {
    ++m_plan->setups;
    EXPECT_TRUE(doc->accessOpen);  // the setup runs in a read session
    // The setup has been counted by now, so a request for an unknown group still counts as one.
    if (!doc->FindArt(request.art)) return 0;
    *params = "\x10" "acc";
    return m_plan->confirm;
  }
  int Apply(CArt* successor, const ArtRequest& request, const CString& params, const CString& technique,
            CScoreDoc* doc) override {
    // Fails before the successor is touched.
    if (!m_plan->apply) return 0;
    if (CScoreItem* o = successor->GetItem(request.index)) o->m_params = params;
    // The velocities are set after the base class has done its work, so that nothing it does can
    // replace the 110.
    if (!CArtSettings::Apply(successor, request, params, technique, doc)) return 0;
    for (POSITION p = successor->m_objects.GetHeadPosition(); p;)
      if (CRealBlk* b = successor->m_objects.GetNext(p)->m_pRealBlk) b->GetHead()->m_bytes[1] = 110;
    return 1;
  }
  Plan* m_plan;
};

class ScoreArticulationCommand : public ScoreInterfaces {
 protected:
  void SetUp() override {
    ScoreInterfaces::SetUp();
    Score()->m_makeArtSettings = [this](LONG ticks) { return std::make_unique<TestArticulation>(ticks, &m_plan); };
    m_group = Written(2000, {{0, 64, 480}});
    // The order matters: the group's own undo step is dropped here so that the tests count only
    // the command's step, and listening starts last so that the log begins empty.
    m_doc->ClearUndoHistory();
    Listen(Score());
  }
  HRESULT Request(LONG art) {
    EXPECT_EQ(m_data->BeginEdit(), S_OK);
    NOTEDATA note{};
    note.mode = 2;
    const HRESULT hr = m_data->ScoreArticulation(m_midi, m_block, nullptr, art, 0, note, 0);
    // The command itself leaves editOpen false, yet the EndEdit that pairs with BeginEdit still
    // answers S_OK.
    EXPECT_FALSE(Score()->editOpen);
    EXPECT_EQ(m_data->EndEdit(), S_OK);
    return hr;
  }
  std::u16string UndoName() {
    WCHAR* name = nullptr;
    // A failure or a missing name becomes an empty string, so the comparison fails instead of
    // reading through null.
    if (FAILED(Song().EventList()->GetUndoName(&name, FALSE)) || !name) return u"";
    // Copied first, because the buffer belongs to the caller and is freed on the next line.
    std::u16string s(reinterpret_cast<const char16_t*>(name));
    CoTaskMemFree(name);
    return s;
  }

  TestArticulation::Plan m_plan;
  CArt* m_group = nullptr;
};

TEST_F(ScoreArticulationCommand, AConfirmedSetupReplacesTheGroupInOneUndoStep) {
  const LONG old = m_group->m_art;
  EXPECT_EQ(Request(old), S_OK);
  EXPECT_EQ(m_plan.setups, 1);
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_DETACH, SCORENOTIFY_ATTACH}));
  // The old group is detached before the new one is attached, so the second entry carries the
  // successor's number.
  const LONG successor = m_log->m_entries[1].art;
  EXPECT_NE(successor, old);
  EXPECT_EQ(m_group->m_live, 0);
  EXPECT_NE(Score()->FindArt(old), nullptr);  // kept for the host's undo
  EXPECT_EQ(Numbers(Score()->FindTrack(m_midi)->m_items), (std::vector<LONG>{successor}));
  // The literal is split because a hex escape takes in every hex digit that follows, and the
  // letters a and c are hex digits.
  EXPECT_EQ(std::string(Score()->FindArt(successor)->GetItem(0)->m_params), "\x10" "acc");
  EXPECT_EQ(Events(Score(), m_midi, m_block), (std::vector<SongNote>{{2000, MPEVENT_NOTE, 64, 110, 4, successor}}));
  EXPECT_EQ(m_doc->GetUndoStepCount(), 1);
  EXPECT_EQ(UndoName(), u"Score Articulation");
  // One undo brings back the event with velocity 90 and the old group's number, which is why that
  // group must still be found by number after its replacement.
  ASSERT_TRUE(m_doc->Undo());
  auto back = Events(Score(), m_midi, m_block);
  ASSERT_EQ(back.size(), 1u);
  back[0].flags = 0;  // the song's undo leaves its events unselected
  EXPECT_EQ(back, (std::vector<SongNote>{{2000, MPEVENT_NOTE, 64, 90, 0, old}}));
}

TEST_F(ScoreArticulationCommand, NothingChangesWithoutAConfirmedSetupOrWhenGenerationFails) {
  const auto before = Events(Score(), m_midi, m_block);
  const struct {
    const char* what;
    int confirm, apply;
    // The value -2 stands for the fixture's own group and is replaced by its number when the
    // request is made; other values are passed on as they are.
    LONG art;
  } cases[] = {
      {"cancelled", 0, 1, -2},
      {"unknown group", 1, 1, 999},
      {"generation fails", 1, 0, -2},  // its host edit was open, with nothing in it, and left no step
  };
  for (const auto& c : cases) {
    m_plan.confirm = c.confirm;
    m_plan.apply = c.apply;
    const int count = static_cast<int>(Score()->ArtMap().GetCount());
    const int steps = m_doc->GetUndoStepCount();
    const LONG nextArt = Score()->m_nNextArt;
    const BOOL modified = Score()->IsModified();
    // S_OK comes back in all three cases, so a caller cannot tell from the result that nothing was
    // done. The checks below look at the state instead.
    EXPECT_EQ(Request(c.art == -2 ? m_group->m_art : c.art), S_OK) << c.what;
    // When generation fails, Apply has already been handed a successor. The unchanged next number
    // and map count show that it neither used up a number nor stayed behind.
    EXPECT_EQ(Score()->m_nNextArt, nextArt) << c.what;
    EXPECT_EQ(Score()->IsModified(), modified) << c.what;
    EXPECT_EQ(Events(Score(), m_midi, m_block), before) << c.what;
    EXPECT_EQ(m_group->m_live, 1) << c.what;
    EXPECT_EQ(static_cast<int>(Score()->ArtMap().GetCount()), count) << c.what;
    EXPECT_TRUE(m_log->m_entries.empty()) << c.what;
    // Generate saw the read session open; it must be closed again on these paths too.
    EXPECT_FALSE(Score()->accessOpen) << c.what;
    EXPECT_EQ(m_doc->GetUndoStepCount(), steps) << c.what;
  }
}

}  // namespace
}  // namespace zep::score::test
