// Host event lists as a MIDI plug-in sees them during one slice call.
#include "main/host/HostEventList.h"

#include <functional>
#include <thread>

#include "main/host/EventConversion.h"
#include "main/host/tests/HostTestUtil.h"
#include "main/song/TaskMemory.h"

using namespace hosttest;

namespace {

// A MIDI plug-in whose ProcessEvents runs the test's script.
class ScriptedPlugin : public IMPClientMode {
 public:
  using Script = std::function<HRESULT(IMPEventListLocal*, EventRange*)>;
  // The script may be left out: ProcessEvents then answers S_OK and leaves the list as it was,
  // which is enough for a test that looks at the return value or at the range it was handed.
  explicit ScriptedPlugin(Script s = nullptr) : script(std::move(s)) {}
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // AddRef and Release answer a constant because the object lives on the test's stack. A host that
  // takes or drops references can neither keep it alive nor destroy it, so it must outlive each
  // slice call that uses it.
  STDMETHODIMP_(ULONG) AddRef() override { return 1; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  // The call is counted and the range copied before the script runs, so both can be read
  // afterwards even when the script fails. The failing plug-in further down relies on this to show
  // that it was called once.
  STDMETHODIMP ProcessEvents(IMPEventListLocal* list, EventRange* range) override {
    ++calls;
    seen = *range;
    return script ? script(list, range) : S_OK;
  }
  STDMETHODIMP GetModes(int*, int*, int*) override { return E_NOTIMPL; }
  STDMETHODIMP SetMode(int) override { return E_NOTIMPL; }
  Script script;
  int calls = 0;
  EventRange seen{};
};

// The record starts out zeroed, so a note carries no data block and a length of zero. The port
// defaults to 1 because a call list refuses an inserted record whose port is 0.
tagMPEVENT NoteRecord(int64_t tick, BYTE key, DWORD port = 1, POSITION track = nullptr) {
  tagMPEVENT e{};
  e.kind = EVK_NOTE;
  e.time = tick;
  e.format = MPTIME_TICKS;
  e.port = port;
  e.track = track;
  e.bytes[0] = key;
  e.bytes[1] = 100;
  e.duration = 120;
  return e;
}

// The origin of 1 marks the entry as coming from the song. Deleting such an entry through the
// interface leaves it in the list with a mark, while an entry without that origin is taken out.
HostEventEntry SongEntry(int64_t tick, BYTE key, DWORD port = 1, POSITION track = nullptr) {
  HostEventEntry e;
  e.origin = 1;
  e.event = NoteRecord(tick, key, port, track);
  return e;
}

// Walks the list as a plug-in does; returns the notes seen.
std::vector<int> Keys(IMPEventListLocal* list, DWORD filter = MPFILTER_ALLKINDS) {
  std::vector<int> keys;
  POSITION cur, next;
  tagMPEVENT rec;
  // GetNext reads its starting point from next and writes both positions again, so the same pair
  // is passed in each round. The walk ends on a failure or on a null cur, which is how an
  // exhausted or empty list shows itself.
  for (HRESULT hr = list->GetFirst(&cur, &rec, &next, filter); SUCCEEDED(hr) && cur;
       hr = list->GetNext(&cur, &rec, &next, filter)) {
    keys.push_back(rec.bytes[0]);
    // With lending off each record is a copy, so the walker has to free its data block before the
    // next call overwrites the record.
    FreeEventRecord(&rec);
  }
  return keys;
}

// Reads the entries straight from the list instead of through the plug-in interface, so filters
// and delete marks have no effect on what it returns.
std::vector<int> ListKeys(CHostEventList& list) {
  std::vector<int> keys;
  for (POSITION p = list.GetHeadPosition(); p; p = list.GetNextPosition(p)) keys.push_back(list.EntryAt(p)->event.bytes[0]);
  return keys;
}

class EventLists : public SongTest {
 public:
  PluginSliceTarget Target(ScriptedPlugin* p, DWORD occasions = 0x77, DWORD format = MPTIME_TICKS) {
    PluginSliceTarget t;
    t.mode = p;
    t.occasions = occasions;
    t.timeFormat = format;
    return t;
  }
  // The slice is fixed at 0 to 960 ticks, one quarter note. A test that needs another range, time
  // format or extension argument calls HandSliceToPlugin itself.
  BOOL Slice(CHostEventList& list, ScriptedPlugin* p, DWORD occasion = MPOCCASION_PLAYBACK, int64_t lead = 0,
             DWORD nativeType = 0) {
    PluginSliceTarget t = Target(p);
    t.nativeType = nativeType;
    return HandSliceToPlugin(&list, t, 0, 960, MPTIME_TICKS, 0, occasion, 0, lead);
  }
  // F0 1 2 F7 from the song into the call list.
  bool AddSysex() {
    // The result is false when the song record cannot be turned into an entry or when the list
    // hands back no position, so callers assert on it before they use the entry.
    HostEventEntry e;
    e.origin = 1;
    Rec sysex;
    sysex.Data(EVK_SYSEX, {0xF0, 1, 2, 0xF7});
    return e.SetFromSong(sysex.d, 1, nullptr, -1, 0) && call.InsertSorted(nullptr, e);
  }
  // The second constructor argument tells the two kinds apart. The list made with 0 stands between
  // calls: it ignores filters and keeps the plug-in's states. The one made with 1 serves a single
  // call: it applies filters and has its states folded into flags when the slice ends.
  CHostEventList standing{&doc, 0};
  CHostEventList call{&doc, 1};
};

// ---- Order ----

TEST_F(EventLists, EqualTimesKeepInsertionOrder) {
  // Three notes share tick 480, then a note at tick 0 goes in front of them and a fourth note at
  // 480 must land behind the first three. A sort that put new entries before equal ones would give
  // 63, 62, 61, 60.
  for (BYTE k : {60, 61, 62}) call.InsertSorted(nullptr, SongEntry(480, k));
  call.InsertSorted(nullptr, SongEntry(0, 50));
  call.InsertSorted(nullptr, SongEntry(480, 63));
  EXPECT_EQ(ListKeys(call), (std::vector<int>{50, 60, 61, 62, 63}));
}

TEST_F(EventLists, MergeKeepsTimeOrderAndEmptiesTheOther) {
  call.InsertSorted(nullptr, SongEntry(100, 1));
  call.InsertSorted(nullptr, SongEntry(300, 3));
  CHostEventList other(&doc, 1);
  other.InsertSorted(nullptr, SongEntry(200, 2));
  other.InsertSorted(nullptr, SongEntry(300, 4));
  // Both lists hold an entry at tick 300. The receiving list's own entry, key 3, stays ahead of
  // the merged one, key 4, so a merge also keeps existing entries first on a tie.
  call.MergeFrom(other);
  EXPECT_EQ(ListKeys(call), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(other.GetCount(), 0);
}

// ---- Filters ----

TEST_F(EventLists, WithBothFiltersAnEventNeedsItsPortAndItsTrack) {
  POSITION t1 = Track(9), t2 = Track(10);
  call.InsertSorted(nullptr, SongEntry(0, 1, 1, t1));
  call.InsertSorted(nullptr, SongEntry(0, 2, 2, t1));
  call.InsertSorted(nullptr, SongEntry(0, 3, 1, t2));
  call.InsertSorted(nullptr, SongEntry(0, 4, 2, t2));
  const int ports[] = {1};
  // The filter list holds ints, so the track position goes in as its low 32 bits.
  const int tracks[] = {static_cast<int>(reinterpret_cast<uintptr_t>(t2))};
  // The list called none is present but has a count of zero. That lets no event through, whereas a
  // null pointer in its place takes the filter away.
  INTLIST portList{1, ports}, trackList{1, tracks}, none{0, nullptr};
  std::vector<int> both, portOnly, nothing, cc;
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    // Port 1 admits keys 1 and 3, and track t2 admits keys 3 and 4, so with both filters set just
    // key 3 is left. If either filter alone were enough, keys 1, 3 and 4 would come through.
    l->SetFilter(&portList, &trackList);
    both = Keys(l);
    l->SetFilter(&portList, nullptr);
    portOnly = Keys(l);
    l->SetFilter(&none, nullptr);
    nothing = Keys(l);
    l->SetFilter(nullptr, nullptr);
    // With the port and track filters gone, the kind argument still applies. The four entries are
    // notes, so a walk for control events finds none of them.
    cc = Keys(l, MPEVENT_CONTROL);
    return S_OK;
  });
  ASSERT_TRUE(Slice(call, &p));
  EXPECT_EQ(both, (std::vector<int>{3}));
  EXPECT_EQ(portOnly, (std::vector<int>{1, 3}));
  EXPECT_TRUE(nothing.empty());
  EXPECT_TRUE(cc.empty());
  // Filters are dropped when the call ends; standing lists ignore them.
  EXPECT_EQ(Keys(call.Interface()).size(), 4u);
  // The entry sits on port 5 and the filter names port 1, so a list that applied the filter would
  // return nothing here.
  standing.InsertSorted(nullptr, SongEntry(0, 9, 5));
  standing.Interface()->SetFilter(&portList, nullptr);
  EXPECT_EQ(Keys(standing.Interface()), (std::vector<int>{9}));
}

// ---- Read-only occasions and refusals ----

// The played output chunk (real time) lets events be taken out, and nothing else.
TEST_F(EventLists, AudioRealTimeAndSecondInputOccasionsAreReadOnly) {
  for (DWORD occasion : {MPOCCASION_AUDIOBLOCK, MPOCCASION_REALTIME, MPOCCASION_INPUT2}) {
    // Each occasion gets a fresh list, because the delete goes through on one of them and would
    // change what the next occasion starts with.
    CHostEventList list(&doc, 1);
    list.InsertSorted(nullptr, SongEntry(0, 60));
    // The results start as S_OK so that a script that did not run cannot pass for one whose Set
    // and Insert were refused.
    HRESULT set = S_OK, ins = S_OK, del = S_OK;
    ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
      POSITION cur, next;
      tagMPEVENT rec;
      // Reading stays allowed on these occasions. The walk has to deliver a valid position first,
      // or the refusals below could come from a bad position instead of from the occasion.
      l->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS);
      set = l->Set(cur, &rec);
      ins = l->Insert(nullptr, &rec);
      del = l->Delete(cur);
      FreeEventRecord(&rec);
      return S_OK;
    });
    ASSERT_TRUE(HandSliceToPlugin(&list, Target(&p), 0, 960, MPTIME_TICKS, 0, occasion, 0, 0)) << occasion;
    EXPECT_EQ(set, E_FAIL) << occasion;
    EXPECT_EQ(ins, E_FAIL) << occasion;
    const bool played = occasion == MPOCCASION_REALTIME;
    EXPECT_EQ(del, played ? S_OK : E_FAIL) << occasion;
    if (!played) {
      EXPECT_EQ(list.GetCount(), 1);
    }
  }
}

TEST_F(EventLists, StaleAndForeignPositionsAreRefused) {
  POSITION gone = call.InsertSorted(nullptr, SongEntry(0, 60));
  POSITION kept = call.InsertSorted(nullptr, SongEntry(10, 61));
  call.Remove(gone, nullptr);
  // The stale position must not reach this new entry even if it took over the same slot, so a
  // position has to tell apart the successive entries of one slot.
  call.InsertSorted(nullptr, SongEntry(5, 62));  // may reuse the freed slot
  CHostEventList other(&doc, 1);
  // This is a live position of a second list, so being valid somewhere is not enough: the list has
  // to recognise positions as its own.
  POSITION foreign = other.InsertSorted(nullptr, SongEntry(0, 70));
  tagMPEVENT rec = NoteRecord(0, 1);
  IMPEventListLocal* l = call.Interface();
  // Get reports a bad position as E_INVALIDARG, while Set, Delete and GetNext answer
  // MP_E_POSITION. Callers that compare codes depend on the difference.
  EXPECT_EQ(l->Get(gone, &rec, 0), E_INVALIDARG);
  EXPECT_EQ(l->Get(foreign, &rec, 0), E_INVALIDARG);
  EXPECT_EQ(l->Get(nullptr, &rec, 0), E_INVALIDARG);
  EXPECT_EQ(l->Set(gone, &rec), MP_E_POSITION);
  EXPECT_EQ(l->Set(reinterpret_cast<POSITION>(0x1234), &rec), MP_E_POSITION);
  EXPECT_EQ(l->Delete(foreign), MP_E_POSITION);
  // GetNext takes its starting point from next, so the stale position goes in there while cur is
  // left unset as an output.
  POSITION cur, next = gone;
  EXPECT_EQ(l->GetNext(&cur, &rec, &next, MPFILTER_ALLKINDS), MP_E_POSITION);
  // A good position still works after the run of refused calls, and key 61 shows that none of them
  // wrote to this entry.
  ASSERT_EQ(l->Get(kept, &rec, 0), S_OK);
  EXPECT_EQ(rec.bytes[0], 61);
}

TEST_F(EventLists, CallListRefusesRecordsWithoutAPort) {
  HRESULT ins = S_OK;
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    // The third argument is the port. Zero is the one thing that sets this record apart from those
    // a call list accepts elsewhere.
    tagMPEVENT rec = NoteRecord(0, 60, 0);
    ins = l->Insert(nullptr, &rec);
    return S_OK;
  });
  Slice(call, &p);
  EXPECT_EQ(ins, E_FAIL);
  EXPECT_EQ(call.GetCount(), 0);
}

// ---- Delete marks ----

TEST_F(EventLists, DeletingASongEventOnlyMarksIt) {
  call.InsertSorted(nullptr, SongEntry(0, 60));
  call.InsertSorted(nullptr, SongEntry(10, 61));
  HostEventEntry made;
  // The origin is left at its default here, which is what lets the list drop the entry outright
  // when the plug-in deletes it.
  made.event = NoteRecord(20, 62);  // not from the song
  call.InsertSorted(nullptr, made);
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    POSITION cur, next;
    tagMPEVENT rec;
    // The position of the following event is fetched together with the current one, so deleting
    // cur inside the loop does not break the walk.
    for (l->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS); cur; l->GetNext(&cur, &rec, &next, MPFILTER_ALLKINDS)) {
      if (rec.bytes[0] != 61) {
        EXPECT_EQ(l->Delete(cur), S_OK);
      }
      FreeEventRecord(&rec);
    }
    return S_OK;
  });
  ASSERT_TRUE(Slice(call, &p));
  // Three entries went in: key 60 is marked but kept, 61 was not touched, and 62 has been removed,
  // which leaves two.
  ASSERT_EQ(call.GetCount(), 2);  // the plug-in's own event is gone
  HostEventEntry* first = call.EntryAt(call.GetHeadPosition());
  // By the end of the slice call the plug-in's state is back at zero and the removal is recorded
  // in the flags, where it keeps the entry out of later walks.
  EXPECT_EQ(first->state, 0);
  EXPECT_EQ(first->flags & ENTRY_REMOVED, ENTRY_REMOVED);
  EXPECT_EQ(Keys(call.Interface()), (std::vector<int>{61}));
}

// ---- Writes ----

TEST_F(EventLists, ShiftingEveryEventLaterEndsAndMovesEachOnce) {
  // The notes lie at ticks 0 to 490, so a shift of 1000 puts each one behind the last unmoved
  // note, exactly where a forward walk would run into it again.
  for (BYTE k = 0; k < 50; ++k) call.InsertSorted(nullptr, SongEntry(k * 10, k));
  int visits = 0;
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    POSITION cur, next;
    tagMPEVENT rec;
    // The limit of 1000 visits ends the loop if moved events do come round again, so the mistake
    // shows up as a wrong count and not as a hang.
    for (l->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS); cur && visits < 1000;
         l->GetNext(&cur, &rec, &next, MPFILTER_ALLKINDS)) {
      ++visits;
      rec.time += 1000;
      EXPECT_EQ(l->Set(cur, &rec), S_OK);
      FreeEventRecord(&rec);
    }
    return S_OK;
  });
  ASSERT_TRUE(Slice(call, &p));
  EXPECT_EQ(visits, 50);
  int64_t last = -1;
  for (POSITION pos = call.GetHeadPosition(); pos; pos = call.GetNextPosition(pos)) {
    const HostEventEntry* e = call.EntryAt(pos);
    // Key 7 starts at tick 70 and must end at 1070. A second shift would leave it at 2070, so the
    // time proves that each event moved once.
    EXPECT_EQ(e->event.time, 1000 + e->event.bytes[0] * 10);
    EXPECT_EQ(e->flags & (ENTRY_CHANGED | ENTRY_MOVED), ENTRY_CHANGED | ENTRY_MOVED);
    EXPECT_GE(e->event.time, last);
    last = e->event.time;
  }
  // The next call meets every moved event again.
  ScriptedPlugin reader;
  // The second slice uses a new plug-in on the same list. Whatever hid moved events from the first
  // walk has to be reset between calls, or this walk would come back short of 50.
  std::vector<int> seen;
  reader.script = [&](IMPEventListLocal* l, EventRange*) {
    seen = Keys(l);
    return S_OK;
  };
  Slice(call, &reader);
  EXPECT_EQ(seen.size(), 50u);
}

// A data event set without its data keeps the event as it was, its time too: it stays where its
// time puts it, and the list stays in time order.
TEST_F(EventLists, ADataEventSetWithoutDataStaysInTimeOrder) {
  call.InsertSorted(nullptr, SongEntry(0, 10));
  ASSERT_TRUE(AddSysex());  // at tick 0, after the note
  call.InsertSorted(nullptr, SongEntry(500, 20));
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    POSITION cur, next;
    tagMPEVENT rec;
    // Asking for the system exclusive kind takes the walk past the note that shares tick 0, so cur
    // names the data event.
    EXPECT_EQ(l->GetFirst(&cur, &rec, &next, EVK_SYSEX), S_OK);
    FreeEventRecord(&rec);
    // The record has a null data pointer, a length of zero and a new time of 900. Set accepts it
    // with S_OK although nothing in the entry changes.
    tagMPEVENT bare{};
    bare.kind = EVK_SYSEX;
    bare.port = 1;
    bare.time = 900;
    EXPECT_EQ(l->Set(cur, &bare), S_OK);
    return S_OK;
  });
  ASSERT_TRUE(Slice(call, &p));
  std::vector<int64_t> times;
  std::vector<DWORD> kinds;
  for (POSITION pos = call.GetHeadPosition(); pos; pos = call.GetNextPosition(pos)) {
    times.push_back(call.EntryAt(pos)->event.time);
    kinds.push_back(call.EntryAt(pos)->event.kind);
  }
  // Had the time of 900 been stored without moving the entry, the times would read 0, 900, 500 and
  // the list would no longer be sorted.
  EXPECT_EQ(times, (std::vector<int64_t>{0, 0, 500}));
  EXPECT_EQ(kinds, (std::vector<DWORD>{EVK_NOTE, EVK_SYSEX, EVK_NOTE}));
  const HostEventEntry* sysex = call.EntryAt(call.GetNextPosition(call.GetHeadPosition()));
  EXPECT_EQ(sysex->flags & ENTRY_MOVED, 0) << "nothing moved";
  ASSERT_EQ(sysex->event.length, 4u);
  EXPECT_EQ(sysex->event.data[3], 0xF7);
}

TEST_F(EventLists, StandingListGivesWrittenEventsItsOwnPortAndTrack) {
  // Entries written through this list take port 7 and this track. It applies to an entry that is
  // set, which came in with port 3, and to one that is inserted with port 9.
  standing.SetOwnPortAndTrack(7, Track(12));
  standing.InsertSorted(nullptr, SongEntry(0, 60, 3, Track(9)));
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    POSITION cur, next;
    tagMPEVENT rec;
    l->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS);
    rec.bytes[0] = 64;
    EXPECT_EQ(l->Set(cur, &rec), S_OK);
    tagMPEVENT extra = NoteRecord(100, 65, 9, Track(10));
    EXPECT_EQ(l->Insert(nullptr, &extra), S_OK);
    return S_OK;
  });
  ASSERT_TRUE(Slice(standing, &p));
  for (POSITION pos = standing.GetHeadPosition(); pos; pos = standing.GetNextPosition(pos)) {
    EXPECT_EQ(standing.EntryAt(pos)->event.port, 7u);
    EXPECT_EQ(standing.EntryAt(pos)->event.track, Track(12));
  }
  // A standing list keeps the plug-in's states until its users fold them.
  EXPECT_EQ(standing.EntryAt(standing.GetNextPosition(standing.GetHeadPosition()))->state, ENTRY_INSERTED);
}

TEST_F(EventLists, DataEventsAreCopiedBothWays) {
  ASSERT_TRUE(AddSysex());
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    POSITION cur, next;
    tagMPEVENT rec;
    l->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS);
    EXPECT_EQ(rec.length, 4u);
    // The change stays in the plug-in's copy until Set writes it back, which copies the block
    // again. That is why the record can be freed straight afterwards.
    rec.data[1] = 9;  // the plug-in's copy
    EXPECT_EQ(l->Set(cur, &rec), S_OK);
    FreeEventRecord(&rec);
    return S_OK;
  });
  ASSERT_TRUE(Slice(call, &p));
  SongEventData back;
  // ToSong gives the caller a block of its own, which has to be freed separately from the entry.
  ASSERT_EQ(call.EntryAt(call.GetHeadPosition())->ToSong(&back), S_OK);
  EXPECT_EQ(back.data[1], 9);
  FreeSongEventData(&back);
}

// A plain walk hands out a copy the caller frees; a lending walk hands out the entry's own block,
// and the mode ends with the switch or with the plug-in call.
TEST_F(EventLists, DataEventsAreLentOnlyWhileLendingIsOn) {
  ASSERT_TRUE(AddSysex());
  // The address of the entry's block is kept because the bytes are equal either way. Comparing
  // addresses is what tells a lent block from a copy.
  const BYTE* own = call.EntryAt(call.GetHeadPosition())->event.data;
  IMPEventLending* lending = nullptr;
  ASSERT_EQ(call.Interface()->QueryInterface(zep::uuidof<IMPEventLending>(), reinterpret_cast<void**>(&lending)), S_OK);
  IMPEventListLocal* back = nullptr;
  ASSERT_EQ(lending->QueryInterface(zep::uuidof<IMPEventListLocal>(), reinterpret_cast<void**>(&back)), S_OK);
  EXPECT_EQ(back, call.Interface());

  // Fetches the event and returns its data pointer without freeing it. Get overwrites the pointer
  // GetFirst stored, so a copy is freed in between, while a lent block belongs to the entry and
  // must be left alone.
  auto first = [&](bool viaGet, bool lent) {
    POSITION cur = nullptr, next = nullptr;
    tagMPEVENT rec{};
    EXPECT_EQ(call.Interface()->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS), S_OK);
    if (viaGet) {
      if (!lent) SongTaskFree(rec.data);
      EXPECT_EQ(call.Interface()->Get(cur, &rec, 0), S_OK);
    }
    EXPECT_EQ(std::vector<BYTE>(rec.data, rec.data + rec.length), (std::vector<BYTE>{0xF0, 1, 2, 0xF7}));
    return rec.data;
  };
  struct Case {
    const char* what;
    std::function<void()> set;
    bool lent;
  };
  // The cases run in this order on one list and each starts in the mode the one before left
  // behind. Switching lending off, for instance, is tested on a list that has it on.
  const Case cases[] = {
      {"a new list copies", [] {}, false},
      {"lending on", [&] { lending->SetLending(TRUE); }, true},
      {"lending off", [&] { lending->SetLending(FALSE); }, false},
      {"the end of a plug-in call ends lending", [&] { lending->SetLending(TRUE), call.EndPluginCall(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    for (bool viaGet : {false, true}) {
      BYTE* data = first(viaGet, c.lent);
      if (c.lent) {
        EXPECT_EQ(data, own);
      } else {
        EXPECT_NE(data, own);
        SongTaskFree(data);
      }
    }
  }
  // Neither lending the block nor freeing the copies may replace or release the block the entry
  // owns.
  EXPECT_EQ(call.EntryAt(call.GetHeadPosition())->event.data, own) << "the entry keeps its block";
}

// ---- Slice calls ----

TEST_F(EventLists, InstanceWithoutTheOccasionOrTheInterfaceIsNotCalled) {
  ScriptedPlugin p;
  // The instance takes part in the input occasion but the slice is for playback, so it is passed
  // over before its ProcessEvents is reached.
  EXPECT_FALSE(HandSliceToPlugin(&call, Target(&p, MPOCCASION_INPUT1), 0, 960, 2, 0, MPOCCASION_PLAYBACK, 0, 0));
  PluginSliceTarget none;
  none.occasions = 0x77;
  EXPECT_FALSE(HandSliceToPlugin(&call, none, 0, 960, 2, 0, MPOCCASION_PLAYBACK, 0, 0));
  EXPECT_EQ(p.calls, 0);
  // A failing plug-in gives the same FALSE as one that was skipped, so the call count is what
  // tells the two apart.
  ScriptedPlugin failing([](IMPEventListLocal*, EventRange*) { return E_FAIL; });
  EXPECT_FALSE(Slice(call, &failing));
  EXPECT_EQ(failing.calls, 1);
}

TEST_F(EventLists, RealTimePluginGetsTheSliceAndEventsInRealTime) {
  call.InsertSorted(nullptr, SongEntry(960, 60));
  int64_t seenTime = -1;
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    POSITION cur, next;
    tagMPEVENT rec;
    l->GetFirst(&cur, &rec, &next, MPFILTER_ALLKINDS);
    seenTime = rec.time;
    // At 5,000,000 units for 960 ticks, this time goes back into the list as tick 1920.
    rec.time = 10000000;  // two quarters later in real time
    EXPECT_EQ(l->Set(cur, &rec), S_OK);
    return S_OK;
  });
  ASSERT_TRUE(HandSliceToPlugin(&call, Target(&p, 0x77, MPTIME_REALTIME), 0, 960, MPTIME_TICKS, 0,
                                MPOCCASION_PLAYBACK, 0, 0));
  EXPECT_EQ(p.seen.format, MPTIME_REALTIME);
  // The end of the slice, tick 960, is converted just as the event is, so range and events share
  // one time base.
  EXPECT_EQ(p.seen.end, 5000000);
  EXPECT_EQ(seenTime, 5000000);
  EXPECT_EQ(call.EntryAt(call.GetHeadPosition())->event.time, 1920);
  // Extension words reach only plug-ins in ticks.
  EXPECT_FALSE(HandSliceToPlugin(&call, Target(&p, 0x77, MPTIME_REALTIME), 0, 960, MPTIME_TICKS, 1,
                                 MPOCCASION_PLAYBACK, 0, 0));
  // The refused slice did not reach the plug-in, so the count is still the one from the first
  // call. The same extension argument is accepted below for a plug-in that works in ticks.
  EXPECT_EQ(p.calls, 1);
  ScriptedPlugin ticks;
  EXPECT_TRUE(HandSliceToPlugin(&call, Target(&ticks), 0, 960, MPTIME_TICKS, 1, MPOCCASION_PLAYBACK, 0, 0));
}

TEST_F(EventLists, LookAheadPluginSeesAnEarlierWindowAndItsEventsLandLater) {
  // Lead of one quarter (5,000,000 units at 120 beats per minute).
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange* r) {
    // The note goes in at the start of the window the plug-in was given, so its final time shows
    // how far the host moved it.
    tagMPEVENT rec = NoteRecord(r->start, 72);
    return l->Insert(nullptr, &rec);
  });
  PluginSliceTarget t = Target(&p);
  t.nativeType = 0x10;
  // The lead of 5,000,000 units is 960 ticks. The slice from 1920 to 2880 therefore reaches the
  // plug-in as 960 to 1920, and a note it inserts at 960 is stored at 1920.
  ASSERT_TRUE(HandSliceToPlugin(&call, t, 1920, 2880, MPTIME_TICKS, 0, MPOCCASION_PLAYBACK, 0, 5000000));
  EXPECT_EQ(p.seen.start, 960);
  EXPECT_EQ(p.seen.end, 1920);
  ASSERT_EQ(call.GetCount(), 1);
  const HostEventEntry* e = call.EntryAt(call.GetHeadPosition());
  EXPECT_EQ(e->event.time, 1920);
  // The inserted state has been folded into the flags, since this is a call list and the slice is
  // over.
  EXPECT_EQ(e->state, 0);
  EXPECT_EQ(e->flags & ENTRY_INSERTED, ENTRY_INSERTED);
  // Without the look-ahead type the lead is ignored.
  ASSERT_TRUE(HandSliceToPlugin(&call, Target(&p), 1920, 2880, MPTIME_TICKS, 0, MPOCCASION_PLAYBACK, 0, 5000000));
  // The window starts at tick 1920 again, although the same lead was passed in.
  EXPECT_EQ(p.seen.start, 1920);
}

TEST_F(EventLists, SliceOnARealTimeThreadWhileTheListIsFilled) {
  std::atomic<bool> stop{false};
  std::atomic<int> slices{0};
  ScriptedPlugin p([&](IMPEventListLocal* l, EventRange*) {
    Keys(l);
    return S_OK;
  });
  std::thread rt([&] {
    while (!stop) {
      // This thread takes no lock of its own, so the slice call has to guard the list itself
      // against the insertions and removals going on in the other thread.
      Slice(standing, &p);
      ++slices;
    }
  });
  for (int i = 0; i < 2000; ++i) {
    // The lock covers the insertion and the removal as one step, including the read of the head
    // position that the removal uses. The mutex is recursive, so list methods that lock again on
    // this thread do not block.
    std::lock_guard<std::recursive_mutex> g(standing.Lock());
    // The times repeat every 97 steps, so entries land all over the list instead of being appended
    // at its end. The mask keeps the key within 0 to 127.
    standing.InsertSorted(nullptr, SongEntry(i % 97, static_cast<BYTE>(i & 0x7F)));
    if (i % 3 == 0) standing.Remove(standing.GetHeadPosition(), nullptr);
  }
  while (slices < 10) std::this_thread::yield();
  // The flag is raised after at least ten slices have completed, so the reader is known to have
  // run before the thread is joined.
  stop = true;
  rt.join();
  // Removals happen at i = 0, 3, 6 and so on up to 1998, which makes 667 and leaves 1333 entries.
  // Each follows an insertion, so the head exists even at i = 0.
  EXPECT_EQ(standing.GetCount(), 2000 - 667);
}

}  // namespace
