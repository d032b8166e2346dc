// IMPEventList over a song: refusals of every slot, walks with filters, brackets and their
// lock, selection, moves, undo names, stale handles, readers against an editor, and a sink
// that reads while an edit notifies it.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "interfaces/MPAttach.h"
#include "interfaces/MPGuids.h"
#include "main/host/EventConversion.h"
#include "main/host/tests/HostFixture.h"
#include "main/song/TaskMemory.h"

namespace zep::host::test {
namespace {

// Builds the song the tests share. The first MIDI track holds m_block (0 to 3840) with four notes
// and the empty m_block2 (7680 to 9600); the second holds m_link (3840 to 7680), a link to
// m_block. Tests count on these handles and on m_list, the event list of the open song.
class EventList : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    ASSERT_TRUE(m_doc->CreateDefaultSong());
    POSITION t = m_doc->Tracks().GetHeadPosition();
    SongList<CTrack>::GetNext(t);  // the conductor track
    while (t) {
      // GetNext moves t on to the following track, so the handle is kept first; the data read
      // below belongs to this track and not to the next.
      const POSITION here = t;
      SongList<CTrack>::GetNext(t);
      TrackData d;
      m_doc->GetTrackData(here, &d);
      // The first MIDI track found becomes m_midi and the second m_midi2, after which the loop
      // stops. Both are needed for the tests of foreign blocks and moves.
      if (d.type == TRACK_MIDI) {
        (m_midi ? m_midi2 : m_midi) = here;
        if (m_midi2) break;
      }
    }
    ASSERT_TRUE(m_midi && m_midi2);
    ASSERT_TRUE(m_doc->BeginUndo("setup"));
    BlockData bd;
    InitBlockData(&bd);
    bd.start = 0;
    bd.end = 3840;
    m_block = m_doc->InsertBlock(m_midi, &bd, TRUE, 0, nullptr);
    bd.start = 7680;
    bd.end = 9600;
    m_block2 = m_doc->InsertBlock(m_midi, &bd, TRUE, 0, nullptr);
    // The same block data is used again for the link, so only its type, span and source have to
    // change.
    bd.type = BLOCK_LINK;
    bd.start = 3840;
    bd.end = 7680;
    bd.linkTrack = m_midi;
    bd.linkBlock = m_block;
    m_link = m_doc->InsertBlock(m_midi2, &bd, TRUE, 0, nullptr);
    // Notes 60, 61, 62 and 63 at ticks 0, 240, 480 and 720. Later checks recognise m_events[1] by
    // its time 240 and note 61.
    for (int i = 0; i < 4; ++i) m_events[i] = InsertNote(m_block, 240 * i, 60 + i);
    m_doc->EndUndo(TRUE);
    ASSERT_TRUE(m_block && m_block2 && m_link);
    // The building steps are dropped, so a test starts with an undo count of 0 and the first step
    // it can undo is its own.
    m_doc->ClearUndoHistory();
    m_list = Song().EventList();
  }

  // Writes straight into the song, past the event list and its brackets. The track is fixed to
  // m_midi, so the block must be one of that track.
  POSITION InsertNote(POSITION block, int time, int note) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = MPEVENT_NOTE;
    d.time = time;
    d.bytes[0] = static_cast<BYTE>(note);
    d.bytes[1] = 100;
    d.value = 120;
    return m_doc->InsertEvent(m_midi, block, &d, FALSE, 0);
  }
  // A plug-in's view of a note, with ticks as its format and no attachment. Tests that need an
  // attachment set it afterwards.
  tagMPEVENT NoteRecord(int64_t time, int note) {
    tagMPEVENT e{};
    e.kind = MPEVENT_NOTE;
    e.time = time;
    e.format = MPTIME_TICKS;
    e.duration = 60;
    e.bytes[0] = static_cast<BYTE>(note);
    e.bytes[1] = 90;
    return e;
  }
  // Counts by walking the interface itself, and only for blocks of m_midi. A refused walk ends the
  // loop and returns what was counted so far, so a wrong handle shows as 0 and not as an error.
  int EventCount(POSITION block) {
    MPOBJECTID ids{m_midi, block, nullptr};
    tagMPEVENT e{};
    POSITION next = nullptr;
    int n = 0;
    // A null cursor means the last event was just handed out. GetNext would answer it with
    // MP_E_POSITION, so the loop clears the handle itself and ends.
    for (HRESULT hr = m_list->GetFirst(&ids, 3, &e, &next, MPFILTER_ALLKINDS); SUCCEEDED(hr) && ids.event;
         hr = next ? m_list->GetNext(&ids, 3, &e, &next, MPFILTER_ALLKINDS) : (ids.event = nullptr, S_OK)) {
      FreeEventRecord(&e);
      ++n;
    }
    return n;
  }
  // Returns the name of the step that would be undone, or an empty string if there is none. The
  // text comes in task memory that the caller frees, and it is copied unit by unit because wchar_t
  // may be wider than WCHAR.
  std::wstring UndoName() {
    WCHAR* name = nullptr;
    EXPECT_EQ(m_list->GetUndoName(&name, FALSE), S_OK);
    std::wstring s;
    for (WCHAR* p = name; p && *p; ++p) s += static_cast<wchar_t>(*p);
    CoTaskMemFree(name);
    return s;
  }

  IMPEventList* m_list = nullptr;
  POSITION m_midi = nullptr, m_midi2 = nullptr, m_block = nullptr, m_block2 = nullptr, m_link = nullptr;
  POSITION m_events[4] = {};
};

// A manager made without a song still hands out an event list. Its methods answer E_FAIL and have
// no song to touch, while the reserved slot keeps its own code, E_NOTIMPL.
TEST_F(EventList, EverySlotRefusesWithoutASong) {
  CPluginManager songless;
  IMPEventList* l = songless.EventList();
  MPOBJECTID ids{};
  tagMPEVENT rec{};
  POSITION next = nullptr;
  WCHAR* name = nullptr;
  const HRESULT results[] = {
      l->GetFirst(&ids, 1, &rec, &next, ~0u), l->GetNext(&ids, 1, &rec, &next, ~0u),
      l->GetPrev(&ids, 1, &rec, &next, ~0u),   l->Get(&ids, 1, &rec, ~0u),
      l->Set(&ids, 1, &rec, ~0u),              l->Insert(&ids, 1, &rec),
      l->Move(2, &ids, &ids, 0, 2),            l->Delete(1, &ids),
      l->BeginEdit(0, nullptr),                l->EndEdit(TRUE),
      l->Select(1, 0, 0, &ids, 0, 0, 0, 0, 0), l->GetUndoName(&name, FALSE),
      l->Undo(FALSE)};
  for (HRESULT hr : results) EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(l->Reserved10(), E_NOTIMPL);
}

TEST_F(EventList, ChangesOutsideAnEditAreRefusedAndTheSongStaysAsItWas) {
  // These handles are valid, so the refusals that follow can come only from the missing edit
  // bracket.
  MPOBJECTID ids{m_midi, m_block, m_events[0]};
  tagMPEVENT rec = NoteRecord(10, 70);
  MPOBJECTID to{m_midi, m_block2, nullptr};
  EXPECT_EQ(m_list->Set(&ids, 3, &rec, ~0u), E_FAIL);
  EXPECT_EQ(m_list->Insert(&ids, 3, &rec), E_FAIL);
  EXPECT_EQ(m_list->Move(3, &ids, &to, 0, MPTIME_TICKS), E_FAIL);
  EXPECT_EQ(m_list->Delete(3, &ids), E_FAIL);
  // A read bracket does not open them either.
  ASSERT_EQ(m_list->BeginEdit(0, nullptr), S_OK);
  EXPECT_EQ(m_list->Delete(3, &ids), E_FAIL);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
  EXPECT_EQ(EventCount(m_block), 4);
  // A refused change must not leave an empty undo step behind either.
  EXPECT_EQ(m_doc->GetUndoStepCount(), 0);
}

// An insert is taken while an edit is open on the lock and refused again once the last bracket
// of that edit has closed, whatever reads joined or nested edits it held.
TEST_F(EventList, AnInsertIsTakenOnlyWhileTheEditIsOpen) {
  const struct {
    const char* what;
    std::vector<int> opens;  // the modes of the brackets opened, in order
    // Brackets are closed from the innermost outwards. With modes 1, 1 and a count of 1 the outer
    // edit is still open and the insert passes; with a count of 2 nothing is open and it is
    // refused.
    int closedBefore;        // how many of them close before the insert
    HRESULT want;
  } cases[] = {
      {"no bracket", {}, 0, E_FAIL},
      {"a read", {0}, 0, E_FAIL},
      {"an edit", {1}, 0, S_OK},
      {"a read joined to the edit", {1, 0}, 0, S_OK},
      {"the joined read closed", {1, 0}, 1, S_OK},
      {"a nested edit closed", {1, 1}, 1, S_OK},
      {"the edit closed", {1}, 1, E_FAIL},
      {"the edit and its joined read closed", {1, 0}, 2, E_FAIL},
      {"the edit and its nested edit closed", {1, 1}, 2, E_FAIL},
  };
  // Counts the inserts accepted so far. It gives each new note its own time and the number of
  // events expected in the block, 4 plus this count.
  int taken = 0;
  for (const auto& c : cases) {
    for (int mode : c.opens) ASSERT_EQ(m_list->BeginEdit(mode, u"Bracket"), S_OK) << c.what;
    int open = static_cast<int>(c.opens.size());
    for (; open > static_cast<int>(c.opens.size()) - c.closedBefore; --open)
      ASSERT_TRUE(SUCCEEDED(m_list->EndEdit(TRUE))) << c.what;
    MPOBJECTID ids{m_midi, m_block, nullptr};
    tagMPEVENT rec = NoteRecord(100 + taken, 70);
    EXPECT_EQ(m_list->Insert(&ids, 3, &rec), c.want) << c.what;
    if (c.want == S_OK) ++taken;
    // Closes what the case left open, so that the next one starts with no bracket on this thread.
    for (; open > 0; --open) ASSERT_TRUE(SUCCEEDED(m_list->EndEdit(TRUE))) << c.what;
    // One EndEdit too many must be refused. If it passed, a bracket from this case would carry
    // over and make a later insert look allowed.
    EXPECT_EQ(m_list->EndEdit(TRUE), E_UNEXPECTED) << c.what << ": a bracket was left open";
    EXPECT_EQ(EventCount(m_block), 4 + taken) << c.what;
  }
}

// The handles of a block written into are checked anew for every write after the song's tracks
// or blocks changed: a block moved to another track or deleted takes no more events under its
// old handles.
TEST_F(EventList, ABlockWrittenIntoIsCheckedAgainOnceTheSongChanged) {
  ASSERT_EQ(m_list->BeginEdit(1, u"Writes"), S_OK);
  // Returns the bare result of an insert, so that the same write can be repeated under different
  // track and block handles.
  auto insert = [&](POSITION track, POSITION block) {
    MPOBJECTID ids{track, block, nullptr};
    tagMPEVENT rec = NoteRecord(7700, 64);
    return m_list->Insert(&ids, 3, &rec);
  };
  ASSERT_EQ(insert(m_midi, m_block2), S_OK);
  // Repeating the insert goes through with handles that were accepted a moment ago. An
  // implementation that remembers its last check would use it here, and the move that follows must
  // make it forget.
  ASSERT_EQ(insert(m_midi, m_block2), S_OK);
  MPOBJECTID from{m_midi, m_block2, nullptr};
  MPOBJECTID to{m_midi2, nullptr, nullptr};
  // The block goes to the other track and its new handle is written to to.block, which the cases
  // below rely on.
  ASSERT_EQ(m_list->Move(2, &from, &to, 15360, MPTIME_TICKS), S_OK);
  const struct {
    const char* what;
    POSITION track, block;
    HRESULT want;
  } moved[] = {
      {"the old track", m_midi, m_block2, MP_E_POSITION},
      {"the new track with the old handle", m_midi2, m_block2, to.block == m_block2 ? S_OK : MP_E_POSITION},
      {"the new track and handle", m_midi2, to.block, S_OK},
      {"the old track again", m_midi, m_block2, MP_E_POSITION},
  };
  for (const auto& c : moved) EXPECT_EQ(insert(c.track, c.block), c.want) << c.what;
  MPOBJECTID gone{m_midi2, to.block, nullptr};
  // The delete happens inside the open edit and can still be undone. Being kept for undo must not
  // make the block writable.
  ASSERT_EQ(m_list->Delete(2, &gone), S_OK);
  EXPECT_EQ(insert(m_midi2, to.block), MP_E_POSITION) << "a deleted block";
  // A block of another track under a track handle that was checked a moment ago.
  ASSERT_EQ(insert(m_midi, m_block), S_OK);
  EXPECT_EQ(insert(m_midi2, m_block), MP_E_POSITION) << "a block of another track";
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
  // Four notes from the setup and the one insert just made; the refused write to the same block
  // added nothing.
  EXPECT_EQ(EventCount(m_block), 5);
}

TEST_F(EventList, BadLevelsNullsAndStaleHandlesGetTheirCodes) {
  ASSERT_EQ(m_list->BeginEdit(1, u"Edit"), S_OK);
  tagMPEVENT rec = NoteRecord(0, 64);
  POSITION next = nullptr;
  MPOBJECTID none{};
  MPOBJECTID noBlock{m_midi, nullptr, nullptr};
  // The address of a local record stands for a handle that the song never gave out. It has to be
  // turned down by looking it up, since reading through it as an event would read unrelated
  // memory.
  MPOBJECTID bogus{m_midi, m_block, reinterpret_cast<POSITION>(&rec)};  // never a song object
  MPOBJECTID foreign{m_midi2, m_block, m_events[0]};                   // block of another track
  // The calls run while this table is being filled, from top to bottom, all inside one edit
  // bracket. Rows that need a certain cursor set it with a comma just before the call, because
  // earlier rows may have written to next. A null track for Delete gives E_FAIL, while a null
  // event gives MP_E_POSITION.
  const struct {
    const char* what;
    HRESULT got;
    HRESULT want;
  } cases[] = {
      {"GetFirst level 0", m_list->GetFirst(&none, 0, &rec, &next, ~0u), E_INVALIDARG},
      {"GetFirst level 4", m_list->GetFirst(&none, 4, &rec, &next, ~0u), E_INVALIDARG},
      {"GetFirst blocks of null", m_list->GetFirst(&none, 2, &rec, &next, ~0u), MP_E_POSITION},
      {"GetFirst events of null", m_list->GetFirst(&noBlock, 3, &rec, &next, ~0u), MP_E_POSITION},
      {"GetNext null cursor", (next = nullptr, m_list->GetNext(&none, 1, &rec, &next, ~0u)), MP_E_POSITION},
      {"GetNext foreign cursor", (next = m_events[0], m_list->GetNext(&none, 1, &rec, &next, ~0u)), MP_E_POSITION},
      {"Get bogus event", m_list->Get(&bogus, 3, &rec, 0), MP_E_POSITION},
      {"Get wrong track", m_list->Get(&foreign, 3, &rec, 0), MP_E_POSITION},
      {"Set bogus event", m_list->Set(&bogus, 3, &rec, ~0u), MP_E_POSITION},
      {"Set level 5", m_list->Set(&bogus, 5, &rec, ~0u), E_INVALIDARG},
      {"Insert into null block", m_list->Insert(&noBlock, 3, &rec), MP_E_POSITION},
      {"Delete null track", m_list->Delete(1, &none), E_FAIL},
      {"Delete null event", m_list->Delete(3, &noBlock), MP_E_POSITION},
      {"Delete level 4", m_list->Delete(4, &noBlock), E_INVALIDARG},
      {"Move level 1", m_list->Move(1, &noBlock, &noBlock, 0, 2), E_INVALIDARG},
      {"Move bad format", m_list->Move(2, &noBlock, &noBlock, 0, 7), E_FAIL},
      {"BeginEdit mode 2", m_list->BeginEdit(2, u"x"), E_INVALIDARG},
      {"Select bogus", m_list->Select(3, 0, 0x80000040u, &bogus, 0, 0, 0, 0, 0), MP_E_POSITION},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
  // An edit has to bring a name for its undo step, while a read may pass null. The refused call
  // must not leave a bracket open, which the next EndEdit shows.
  EXPECT_EQ(m_list->BeginEdit(1, nullptr), E_POINTER);
  EXPECT_EQ(m_list->EndEdit(TRUE), E_UNEXPECTED);  // no bracket is open
  EXPECT_EQ(EventCount(m_block), 4);
}

TEST_F(EventList, AHandleOfAFreedEventIsRefusedWithoutBeingRead) {
  // The handle is kept past the life of its event. Deleting alone would not free it, since the
  // undo history still holds the event; clearing the history does.
  const POSITION gone = m_events[2];
  ASSERT_TRUE(m_doc->BeginUndo("delete"));
  ASSERT_TRUE(m_doc->DeleteEvent(m_midi, m_block, gone, FALSE));
  m_doc->EndUndo(TRUE);
  m_doc->ClearUndoHistory();  // the event is freed now
  MPOBJECTID ids{m_midi, m_block, gone};
  tagMPEVENT rec{};
  // The stale handle is tried both as the event in ids and as the cursor, as the two reach the
  // song by different ways.
  POSITION next = gone;
  EXPECT_EQ(m_list->Get(&ids, 3, &rec, 0), MP_E_POSITION);
  EXPECT_EQ(m_list->GetNext(&ids, 3, &rec, &next, MPFILTER_ALLKINDS), MP_E_POSITION);
  // An edit is opened so that Delete and Set get past the bracket check and have to judge the
  // handle itself.
  ASSERT_EQ(m_list->BeginEdit(1, u"Stale"), S_OK);
  EXPECT_EQ(m_list->Delete(3, &ids), MP_E_POSITION);
  EXPECT_EQ(m_list->Set(&ids, 3, &rec, MPMASK_SELECTION), MP_E_POSITION);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
}

TEST_F(EventList, WalksFollowFiltersAndEndWithANullHandle) {
  MPOBJECTID ids{m_midi, nullptr, nullptr};
  _MPBLOCKINFO block{};
  POSITION next = nullptr;
  ASSERT_EQ(m_list->GetFirst(&ids, 2, &block, &next, MPFILTER_ALLTYPES), S_OK);
  EXPECT_EQ(ids.block, m_block);
  EXPECT_EQ(block.end, 3840);
  EXPECT_EQ(block.name, nullptr);  // no name without the name bit
  EXPECT_EQ(block.attach, nullptr);
  ASSERT_EQ(m_list->GetNext(&ids, 2, &block, &next, MPFILTER_ALLTYPES), S_OK);
  EXPECT_EQ(ids.block, m_block2);
  // After the last block the cursor is null, and the caller has to stop there instead of calling
  // GetNext again.
  EXPECT_EQ(next, nullptr);
  // Backward from the last block.
  next = m_block2;
  // The cursor names the entry to hand out next, not the one handed out last. Starting from
  // m_block2 therefore yields m_block2 itself and leaves the cursor on m_block.
  ASSERT_EQ(m_list->GetPrev(&ids, 2, &block, &next, MPFILTER_ALLTYPES | MPFILTER_NAME), S_OK);
  EXPECT_EQ(ids.block, m_block2);
  EXPECT_NE(block.name, nullptr);
  // The name was asked for with its filter bit, so it was allocated for the caller and has to be
  // freed here.
  CoTaskMemFree(block.name);
  EXPECT_EQ(next, m_block);

  // Events of a kind the filter lacks are passed over; the end gives S_OK and null.
  MPOBJECTID ev{m_midi, m_block, nullptr};
  tagMPEVENT rec{};
  // Finding nothing is not an error. A caller must test the handle and not just the result, or it
  // would read a record that was never filled.
  EXPECT_EQ(m_list->GetFirst(&ev, 3, &rec, &next, MPEVENT_CONTROL), S_OK);
  EXPECT_EQ(ev.event, nullptr);
  EXPECT_EQ(next, nullptr);
  // An empty block: S_OK with a null handle and cursor.
  MPOBJECTID empty{m_midi, m_block2, nullptr};
  EXPECT_EQ(m_list->GetFirst(&empty, 3, &rec, &next, MPFILTER_ALLKINDS), S_OK);
  EXPECT_EQ(empty.event, nullptr);

  // The link block reads its source's events, but none of them as selected.
  m_doc->SelectEvent(m_midi, m_block, m_events[1]);
  MPOBJECTID link{m_midi2, m_link, nullptr};
  ASSERT_EQ(m_list->GetFirst(&link, 3, &rec, &next, MPFILTER_ALLKINDS), S_OK);
  // The link hands out the source block's own event handles and not copies, so m_events[0] shows
  // up under m_link.
  EXPECT_EQ(link.event, m_events[0]);
  EXPECT_EQ(m_list->GetFirst(&link, 3, &rec, &next, MPFILTER_ALLKINDS | MPFILTER_SELECTED), S_OK);
  EXPECT_EQ(link.event, nullptr);
  // The same event is selected when read through its own block and not when read through the link.
  // Flag 4 carries this, so the handles a caller passes in decide the answer.
  MPOBJECTID linked{m_midi2, m_link, m_events[1]};
  ASSERT_EQ(m_list->Get(&linked, 3, &rec, 0), S_OK);
  EXPECT_EQ(rec.flags & 4, 0u);
  MPOBJECTID own{m_midi, m_block, nullptr};
  ASSERT_EQ(m_list->GetFirst(&own, 3, &rec, &next, MPFILTER_ALLKINDS | MPFILTER_SELECTED), S_OK);
  EXPECT_EQ(own.event, m_events[1]);
  EXPECT_EQ(rec.flags & 4, 4u);
  EXPECT_EQ(rec.time, 240);
  EXPECT_EQ(rec.bytes[0], 61);

  // Tracks: the selected-only filter yields the current track alone.
  m_doc->SetCurrentTrack(m_midi2);
  MPOBJECTID tracks{};
  _MPTRACKINFO track{};
  ASSERT_EQ(m_list->GetFirst(&tracks, 1, &track, &next, MPFILTER_ALLTYPES | MPFILTER_SELECTED), S_OK);
  EXPECT_EQ(tracks.track, m_midi2);
  EXPECT_EQ(track.flags & 4, 4u);
  // The walk goes on from a cursor that is not null, but no later track passes the filter. It ends
  // with S_OK and a null track, like a walk of events.
  ASSERT_EQ(m_list->GetNext(&tracks, 1, &track, &next, MPFILTER_ALLTYPES | MPFILTER_SELECTED), S_OK);
  EXPECT_EQ(tracks.track, nullptr);
}

// The walk by group numbers hands out, run by run, the events and the first words of the score
// bytes that the walk of records hands out with their attachments, under the same kind filter;
// a link block's are its source's. Its runs of events hand out the records' fields and whole
// score bytes, a data event's marked for reading in full.
TEST_F(EventList, TheWalkByGroupNumbersHandsOutWhatTheRecordsCarry) {
  ASSERT_TRUE(m_doc->BeginUndo("scored"));
  // Raised by 10 before each use, so the five events lie at 7690 to 7730, inside m_block2.
  int time = 7680;
  for (const auto& [kind, word] : {std::pair{MPEVENT_NOTE, 7}, {MPEVENT_CONTROL, 8}, {MPEVENT_NOTE, -1},
                                   {MPEVENT_NOTE, 9}, {MPEVENT_META, 10}}) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = kind;
    d.time = time += 10;
    // Each field is derived from the word, so that a mixed-up event shows in more than one place.
    // The word -1 gives channel 15, note 59, value 99, a third score byte of 0 and a last word of
    // -3.
    d.channel = static_cast<DWORD>(word & 15);
    d.bytes[0] = static_cast<BYTE>(60 + word);
    d.bytes[1] = 90;
    d.value = 100 + word;
    d.score.word0 = word;
    d.score.bytes[2] = static_cast<BYTE>(word + 1);
    d.score.word3 = word * 3;
    BYTE text[] = {0x01, 'a'};
    // The meta event needs a block of bytes. It is the one event here whose short form cannot hold
    // the whole record.
    if (kind == MPEVENT_META) {
      d.data = text;
      d.size = sizeof text;
    }
    ASSERT_NE(m_doc->InsertEvent(m_midi, m_block2, &d, TRUE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  IMPScoreWalk* walk = nullptr;
  ASSERT_EQ(m_list->QueryInterface(IID_IMPScoreWalk, reinterpret_cast<void**>(&walk)), S_OK);
  // The query returns the manager's own walk object and not a new one. That is why the pointer
  // stays in use after the reference taken by the query is given back.
  EXPECT_EQ(walk, Song().ScoreWalk());
  walk->Release();
  using Events = std::vector<std::pair<POSITION, LONG>>;
  // What each walk hands out of an event, as text: position, kind, channel, time, whether the
  // fields are the whole record, length, bytes and score bytes.
  auto describe = [](POSITION at, DWORD kind, DWORD channel, int64_t t, BOOL whole, DWORD duration,
                     const BYTE* bytes, const void* score) {
    // The score bytes arrive as a bare pointer and are copied into a struct of their own before
    // they are read, so nothing depends on how the source is aligned.
    ScoreBytes b;
    std::memcpy(&b, score, sizeof b);
    char text[200];
    std::snprintf(text, sizeof text, "%p %u %u %lld %d %u %u,%u %d,%u,%d", static_cast<void*>(at), kind, channel,
                  static_cast<long long>(t), whole, whole ? duration : 0u, whole ? bytes[0] : 0u,
                  whole ? bytes[1] : 0u, b.word0, b.bytes[2], b.word3);
    return std::string(text);
  };
  // The yardstick for the faster walks: it goes through the block event by event with attachments
  // on. It returns handle and first score word of each event, and writes the full description to
  // described.
  auto records = [&](POSITION track, POSITION block, DWORD filter, std::vector<std::string>* described) {
    Events out;
    MPOBJECTID ids{track, block, nullptr};
    tagMPEVENT e{};
    POSITION next = nullptr;
    for (HRESULT hr = m_list->GetFirst(&ids, 3, &e, &next, filter | MPFILTER_ATTACH); SUCCEEDED(hr) && ids.event;
         hr = next ? m_list->GetNext(&ids, 3, &e, &next, filter | MPFILTER_ATTACH) : (ids.event = nullptr, S_OK)) {
      ScoreBytes score{};
      // Takes the score bytes and the reference with them. The pointer is cleared right after,
      // since FreeEventRecord would otherwise release the same attachment again.
      EXPECT_TRUE(TakeScoreAttachment(e.attach, &score));
      e.attach = nullptr;
      // A meta event is described as not whole, which turns its duration and bytes into zeros on
      // both sides of the comparison. Its kind, channel, time and score bytes are still compared.
      described->push_back(describe(ids.event, e.kind, e.channel, e.time, e.kind != MPEVENT_META, e.duration,
                                    e.bytes, &score));
      FreeEventRecord(&e);
      out.emplace_back(ids.event, score.word0);
    }
    return out;
  };
  // A walk of the block in runs of `run` entries, each entry handed to `take`.
  auto inRuns = [&](auto entry, POSITION track, POSITION block, DWORD filter, UINT run, auto&& call, auto&& take) {
    const MPOBJECTID ids{track, block, nullptr};
    // A null cursor asks for the start of the block. Here, unlike in GetNext, null is a valid way
    // to begin, and a null after the call means the end.
    POSITION cursor = nullptr;
    std::vector<decltype(entry)> got(run);
    size_t taken = 0;
    do {
      // Set higher than the run can be, so that a call which forgets to write the count fails the
      // check below instead of passing with an old value.
      UINT count = run + 1;
      EXPECT_EQ(call(&ids, &cursor, filter, got.data(), run, &count), S_OK);
      EXPECT_LE(count, run);
      for (UINT i = 0; i < count && i < run; ++i, ++taken) take(got[i]);
    } while (cursor && taken < 100);
  };
  auto words = [&](POSITION track, POSITION block, DWORD filter, UINT run) {
    Events out;
    inRuns(
        MPSCOREWORD{}, track, block, filter, run, [&](auto... a) { return walk->GetScoreWords(a...); },
        [&](const MPSCOREWORD& w) { out.emplace_back(w.event, w.word); });
    return out;
  };
  auto events = [&](POSITION track, POSITION block, DWORD filter, UINT run) {
    std::vector<std::string> out;
    inRuns(
        MPSCOREEVENT{}, track, block, filter, run, [&](auto... a) { return walk->GetScoreEvents(a...); },
        [&](const MPSCOREEVENT& e) {
          out.push_back(describe(e.event, e.kind, e.channel, e.time, e.whole, e.duration, e.bytes, e.score));
        });
    return out;
  };
  const struct {
    const char* what;
    POSITION track, block;
    DWORD filter;
    size_t events;
  } cases[] = {
      {"every kind", m_midi, m_block2, MPFILTER_ALLKINDS, 5},
      {"notes", m_midi, m_block2, MPEVENT_NOTE, 3},
      {"no kind", m_midi, m_block2, 0, 0},
      {"a link block", m_midi2, m_link, MPFILTER_ALLKINDS, 4},
  };
  for (const auto& c : cases)
    for (UINT run : {1u, 2u, 256u}) {
      std::vector<std::string> described;
      const Events want = records(c.track, c.block, c.filter, &described);
      // Checks the yardstick first. If the walk of records found nothing, two empty lists would
      // agree and prove nothing.
      EXPECT_EQ(want.size(), c.events) << c.what;
      EXPECT_EQ(words(c.track, c.block, c.filter, run), want) << c.what << ", runs of " << run;
      EXPECT_EQ(events(c.track, c.block, c.filter, run), described) << c.what << ", runs of " << run;
    }
  std::vector<LONG> numbers;
  for (const auto& [event, word] : words(m_midi, m_block2, MPFILTER_ALLKINDS, 8)) numbers.push_back(word);
  EXPECT_EQ(numbers, (std::vector<LONG>{7, 8, -1, 9, 10}));

  // Handles not in the song, a cursor of another block and nulls are refused, and nothing is
  // handed out.
  MPSCOREWORD out[4];
  // Starts at 7 so that the 0 expected after a refusal must have been written by the call.
  UINT count = 7;
  // The event is in the song, but in m_block and not in the block asked for. Accepting it would
  // let the walk run on in the wrong block.
  POSITION cursor = m_events[0];
  const MPOBJECTID other{m_midi, m_block2, nullptr};
  EXPECT_EQ(walk->GetScoreWords(&other, &cursor, MPFILTER_ALLKINDS, out, 4, &count), MP_E_POSITION);
  EXPECT_EQ(count, 0u);
  cursor = nullptr;
  const MPOBJECTID foreign{m_midi2, m_block, nullptr};
  EXPECT_EQ(walk->GetScoreWords(&foreign, &cursor, MPFILTER_ALLKINDS, out, 4, &count), MP_E_POSITION);
  EXPECT_EQ(walk->GetScoreWords(nullptr, &cursor, MPFILTER_ALLKINDS, out, 4, &count), E_POINTER);
  EXPECT_EQ(walk->GetScoreWords(&other, nullptr, MPFILTER_ALLKINDS, out, 4, &count), E_POINTER);
  EXPECT_EQ(walk->GetScoreWords(&other, &cursor, MPFILTER_ALLKINDS, nullptr, 4, &count), E_POINTER);
  EXPECT_EQ(walk->GetScoreWords(&other, &cursor, MPFILTER_ALLKINDS, out, 4, nullptr), E_POINTER);
  const POSITION gone = m_events[3];
  ASSERT_TRUE(m_doc->BeginUndo("delete"));
  ASSERT_TRUE(m_doc->DeleteEvent(m_midi, m_block, gone, FALSE));
  m_doc->EndUndo(TRUE);
  m_doc->ClearUndoHistory();  // the event is freed now
  const MPOBJECTID own{m_midi, m_block, nullptr};
  // The block is valid and only the cursor is stale, so the refusal has to come from looking up
  // the cursor.
  cursor = gone;
  EXPECT_EQ(walk->GetScoreWords(&own, &cursor, MPFILTER_ALLKINDS, out, 4, &count), MP_E_POSITION);
  MPSCOREEVENT records4[4];
  count = 7;
  EXPECT_EQ(walk->GetScoreEvents(&own, &cursor, MPFILTER_ALLKINDS, records4, 4, &count), MP_E_POSITION);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(walk->GetScoreEvents(&own, &cursor, MPFILTER_ALLKINDS, nullptr, 4, &count), E_POINTER);
  CPluginManager songless;
  cursor = nullptr;
  EXPECT_EQ(songless.ScoreWalk()->GetScoreWords(&own, &cursor, MPFILTER_ALLKINDS, out, 4, &count), E_FAIL);
  EXPECT_EQ(songless.ScoreWalk()->GetScoreEvents(&own, &cursor, MPFILTER_ALLKINDS, records4, 4, &count), E_FAIL);
}

// A step from the cursor this thread was last handed is answered as one from any other cursor:
// the handles it comes with, the filter and the song's changes since are all heeded.
TEST_F(EventList, AStepFromTheLastHandedCursorHeedsItsHandlesAndTheSongsChanges) {
  m_doc->SelectEvent(m_midi, m_block, m_events[1]);
  // A valid event of the other block, to be used as a cursor that does not fit the handles.
  const POSITION other = InsertNote(m_block2, 7700, 70);
  tagMPEVENT rec{};
  POSITION next = nullptr;
  // Each case first walks to the block's second event on this thread, then steps with its own
  // handles, cursor and filter.
  const struct {
    const char* what;
    MPOBJECTID ids;
    int level;
    // The cursor passed to the step, which replaces the one the first call handed out. Where both
    // are m_events[1], a shortcut for the last cursor could apply, and the handles and filter must
    // still count.
    POSITION cursor;
    DWORD filter;
    HRESULT want;
    // The event handed out and the cursor left behind. The cursor is not filtered: with selected
    // events only it still names m_events[2], which is not selected, and the step after that finds
    // nothing.
    POSITION event, next;
    DWORD flags;
  } cases[] = {
      {"on in the block", {m_midi, m_block, m_events[0]}, 3, m_events[1], MPFILTER_ALLKINDS, S_OK, m_events[1],
       m_events[2], 4},
      {"selected only", {m_midi, m_block, m_events[0]}, 3, m_events[1], MPFILTER_ALLKINDS | MPFILTER_SELECTED, S_OK,
       m_events[1], m_events[2], 4},
      {"selected only, none left", {m_midi, m_block, m_events[0]}, 3, m_events[2],
       MPFILTER_ALLKINDS | MPFILTER_SELECTED, S_OK, nullptr, nullptr, 0},
      {"no kind the filter has", {m_midi, m_block, m_events[0]}, 3, m_events[1], MPEVENT_CONTROL, S_OK, nullptr,
       nullptr, 0},
      {"another block", {m_midi, m_block2, m_events[0]}, 3, m_events[1], MPFILTER_ALLKINDS, MP_E_POSITION, nullptr,
       nullptr, 0},
      {"another block's cursor", {m_midi, m_block, m_events[0]}, 3, other, MPFILTER_ALLKINDS, MP_E_POSITION, nullptr,
       nullptr, 0},
      {"another track", {m_midi2, m_block, m_events[0]}, 3, m_events[1], MPFILTER_ALLKINDS, MP_E_POSITION, nullptr,
       nullptr, 0},
      {"the link block", {m_midi2, m_link, m_events[0]}, 3, m_events[1], MPFILTER_ALLKINDS, S_OK, m_events[1],
       m_events[2], 0},
      {"the block level", {m_midi, m_block, m_events[0]}, 2, m_events[1], MPFILTER_ALLTYPES, MP_E_POSITION, nullptr,
       nullptr, 0},
      {"level 4", {m_midi, m_block, m_events[0]}, 4, m_events[1], MPFILTER_ALLKINDS, E_INVALIDARG, nullptr, nullptr, 0},
  };
  for (const auto& c : cases) {
    MPOBJECTID ids{m_midi, m_block, nullptr};
    // Brings the thread to the same state before each case: m_events[0] handed out and m_events[1]
    // as the cursor.
    ASSERT_EQ(m_list->GetFirst(&ids, 3, &rec, &next, MPFILTER_ALLKINDS), S_OK);
    ASSERT_EQ(next, m_events[1]);
    ids = c.ids;
    next = c.cursor;
    tagMPEVENT got{};
    EXPECT_EQ(m_list->GetNext(&ids, c.level, &got, &next, c.filter), c.want) << c.what;
    // For a refused step only the code is checked; nothing is expected of the handles or of the
    // record.
    if (c.want != S_OK) continue;
    EXPECT_EQ(ids.event, c.event) << c.what;
    EXPECT_EQ(next, c.next) << c.what;
    if (!c.event) continue;
    EXPECT_EQ(got.flags, c.flags) << c.what;
    // The cases that yield an event all yield m_events[1], so time 240 and note 61 hold for each
    // of them. Only the selected flag differs, as the link shows the event unselected.
    EXPECT_EQ(got.time, 240) << c.what;
    EXPECT_EQ(got.bytes[0], 61) << c.what;
    FreeEventRecord(&got);
  }
  // Null pointers are refused whatever the thread was last handed.
  MPOBJECTID ids{m_midi, m_block, m_events[0]};
  next = m_events[1];
  EXPECT_EQ(m_list->GetNext(nullptr, 3, &rec, &next, MPFILTER_ALLKINDS), E_POINTER);
  EXPECT_EQ(m_list->GetNext(&ids, 3, nullptr, &next, MPFILTER_ALLKINDS), E_POINTER);
  EXPECT_EQ(m_list->GetNext(&ids, 3, &rec, nullptr, MPFILTER_ALLKINDS), E_POINTER);

  // The cursor handed out last, its event freed since, is refused.
  ids = {m_midi, m_block, nullptr};
  ASSERT_EQ(m_list->GetFirst(&ids, 3, &rec, &next, MPFILTER_ALLKINDS), S_OK);
  ASSERT_EQ(next, m_events[1]);
  ASSERT_TRUE(m_doc->BeginUndo("delete"));
  // The event goes while its handle is still the thread's last cursor. A remembered cursor must
  // not outlive such a change, or the next step would read freed memory.
  ASSERT_TRUE(m_doc->DeleteEvent(m_midi, m_block, m_events[1], FALSE));
  m_doc->EndUndo(TRUE);
  m_doc->ClearUndoHistory();
  EXPECT_EQ(m_list->GetNext(&ids, 3, &rec, &next, MPFILTER_ALLKINDS), MP_E_POSITION);
}

TEST_F(EventList, EditsApplyInsideTheBracketAndEndEditWithoutCommitKeepsThem) {
  ASSERT_EQ(m_list->BeginEdit(1, u"Plug-in edit"), S_OK);
  MPOBJECTID ids{m_midi, m_block, nullptr};
  tagMPEVENT rec = NoteRecord(1000, 72);
  ASSERT_EQ(m_list->Insert(&ids, 3, &rec), S_OK);
  ASSERT_NE(ids.event, nullptr);
  tagMPEVENT changed = NoteRecord(1200, 73);
  // Changes the note just inserted, whose handle Insert wrote into ids. The selection bit is left
  // out, so the zero flags of the new record do not touch the event's selection.
  ASSERT_EQ(m_list->Set(&ids, 3, &changed, ~0u & ~MPMASK_SELECTION), S_OK);
  MPOBJECTID del{m_midi, m_block, m_events[3]};
  ASSERT_EQ(m_list->Delete(3, &del), S_OK);
  // FALSE does not roll anything back; it just changes the answer to another success code. Callers
  // that compare with S_OK would take it for a failure.
  EXPECT_EQ(m_list->EndEdit(FALSE), MP_S_NOCOMMIT);
  // Four notes, plus one inserted, less one deleted. The count alone proves little, so the
  // inserted note is also read back with its changed time and note.
  EXPECT_EQ(EventCount(m_block), 4);
  tagMPEVENT back{};
  ASSERT_EQ(m_list->Get(&ids, 3, &back, 0), S_OK);
  EXPECT_EQ(back.time, 1200);
  EXPECT_EQ(back.bytes[0], 73);
  // One undo step under the plug-in's name covers all of it.
  EXPECT_EQ(UndoName(), L"Plug-in edit");
  EXPECT_EQ(m_list->Undo(FALSE), S_OK);
  // Again four, but now the first four: the deleted note answers under its old handle, and the
  // inserted one is refused.
  EXPECT_EQ(EventCount(m_block), 4);
  MPOBJECTID restored{m_midi, m_block, m_events[3]};
  EXPECT_EQ(m_list->Get(&restored, 3, &back, 0), S_OK);
  EXPECT_EQ(m_list->Get(&ids, 3, &back, 0), MP_E_POSITION);
  EXPECT_EQ(m_list->Undo(TRUE), S_OK);
  // Nothing left to undo once the history is gone: S_OK and no name.
  m_doc->ClearUndoHistory();
  EXPECT_EQ(UndoName(), L"");
}

TEST_F(EventList, ASelectionOnlySetSelectsAndNotifiesOnce) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Sink", 0, 0);
  Registry();
  ASSERT_NE(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE), nullptr);
  ASSERT_EQ(m_list->BeginEdit(1, u"Select"), S_OK);
  // Opening the plug-in and the bracket may have sent notifications of their own. Both records are
  // emptied so that the counts below belong to the Set alone.
  m_window.Clear();
  m_control->notifyCount = 0;
  MPOBJECTID ids{m_midi, m_block, m_events[2]};
  tagMPEVENT rec{};
  // Flag 4 is the selected bit. The rest of the record is zero, and the mask keeps those zeros
  // from overwriting the note.
  rec.flags = 4;
  ASSERT_EQ(m_list->Set(&ids, 3, &rec, MPMASK_SELECTION), S_OK);
  EXPECT_TRUE(m_doc->IsEventSelected(m_events[2]));
  EXPECT_EQ(m_control->notifyCount, 1);  // sent: it arrived before Set returned
  const auto notes = m_window.TakeNotifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(notes[0].kind, MPNOTIFY_EDIT));
  EXPECT_EQ(notes[0].code, 0x18000u);
  EXPECT_EQ(notes[0].level, 3u);
  EXPECT_EQ(notes[0].first.event, m_events[2]);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
}

TEST_F(EventList, MovesNeedAnotherTargetAndLeaveNewHandles) {
  ASSERT_EQ(m_list->BeginEdit(1, u"Moves"), S_OK);
  MPOBJECTID from{m_midi, m_block2, nullptr};
  MPOBJECTID to{m_midi, nullptr, nullptr};
  // A block can only go to another track, and an event only to another block. The two refusals
  // differ: MP_E_POSITION for the block and E_INVALIDARG for the event.
  EXPECT_EQ(m_list->Move(2, &from, &to, 0, MPTIME_TICKS), MP_E_POSITION);  // its own track
  MPOBJECTID event{m_midi, m_block, m_events[0]};
  MPOBJECTID sameBlock{m_midi, m_block, nullptr};
  EXPECT_EQ(m_list->Move(3, &event, &sameBlock, 0, MPTIME_TICKS), E_INVALIDARG);

  MPOBJECTID target{m_midi, m_block2, nullptr};
  ASSERT_EQ(m_list->Move(3, &event, &target, 480, MPTIME_TICKS), S_OK);
  // The moved event has to be addressed by the handle written to target, together with the new
  // block. The reads below use exactly that.
  ASSERT_NE(target.event, nullptr);
  EXPECT_EQ(EventCount(m_block), 3);
  EXPECT_EQ(EventCount(m_block2), 1);
  tagMPEVENT rec{};
  ASSERT_EQ(m_list->Get(&target, 3, &rec, 0), S_OK);
  EXPECT_EQ(rec.time, 480);
  // Note 60 is the first event, which had time 0; the move gave it the time 480 and kept its note.
  EXPECT_EQ(rec.bytes[0], 60);

  MPOBJECTID other{m_midi2, nullptr, nullptr};
  // Moves the whole block after an event was moved into it. The time given is the block's new
  // start, and the handle to use from here on is other.block.
  ASSERT_EQ(m_list->Move(2, &from, &other, 15360, MPTIME_TICKS), S_OK);
  ASSERT_NE(other.block, nullptr);
  BlockData bd;
  ASSERT_TRUE(m_doc->GetBlockData(m_midi2, other.block, &bd));
  EXPECT_EQ(bd.start, 15360);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
}

TEST_F(EventList, SelectRefusesTheConductorTrackAndNotifiesWhatItChanged) {
  const POSITION conductor = m_doc->GetConductorTrack();
  MPOBJECTID ids{conductor, nullptr, nullptr};
  EXPECT_EQ(m_list->Select(1, 0, 0x80000000u, &ids, 0, 0, 0, 0, 0), MP_E_CONDUCTOR);
  // An unknown level gets E_NOTIMPL from Select, where the other methods answer a bad level with
  // E_INVALIDARG.
  EXPECT_EQ(m_list->Select(9, 0, 0, &ids, 0, 0, 0, 0, 0), E_NOTIMPL);
  m_window.Clear();
  MPOBJECTID block{m_midi, m_block, nullptr};
  ASSERT_EQ(m_list->Select(2, 1, 0x80000000u | MPFILTER_ALLKINDS, &block, 0, 0, 0, 0, 0), S_OK);
  // Selecting at block level reaches the events inside: all four notes become selected, with one
  // notification for the lot.
  for (POSITION e : m_events) EXPECT_TRUE(m_doc->IsEventSelected(e));
  const auto notes = m_window.TakeNotifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(notes[0].kind, MPNOTIFY_SELECT));
  EXPECT_EQ(notes[0].value, 1u);
}

TEST_F(EventList, ASinkReadingDuringAnEditsNotificationJoinsTheEdit) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Reader", 0, 0);
  Registry();
  ASSERT_NE(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE), nullptr);
  m_control->readInNotify = 1;
  // Starts as a failure, so S_OK at the end proves that the sink's read took place and was
  // granted.
  m_control->readResult = E_FAIL;
  std::atomic<bool> done{false};
  // The edit runs on its own thread so that a read that waits for it shows up as a timeout in this
  // thread, and not as a test that hangs inside the call.
  std::thread editor([&] {
    IMPEventList* l = Song().EventList();
    l->BeginEdit(1, u"Select in edit");
    MPOBJECTID ids{m_midi, m_block, m_events[0]};
    l->Select(3, 0, 0x80000000u | MPFILTER_ALLKINDS, &ids, 0, 0, 0, 0, 0);
    l->EndEdit(TRUE);
    done = true;
  });
  // Waits up to 500 times 10 ms, five seconds, and leaves early once the edit is through.
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(done) << "the sink's read bracket waited on the edit of its own thread";
  editor.join();
  EXPECT_EQ(m_control->readResult, S_OK);
  // The lock is free again: another thread can edit.
  std::thread after([&] {
    EXPECT_EQ(Song().EventList()->BeginEdit(1, u"After"), S_OK);
    EXPECT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
  });
  after.join();
}

TEST_F(EventList, ReadersNeverOverlapAnEdit) {
  // The flag is raised and lowered by the editor inside its bracket. A reader that sees it raised
  // while its own read is open has overlapped the edit.
  std::atomic<bool> editing{false}, stop{false};
  std::atomic<int> overlaps{0}, reads{0};
  auto reader = [&] {
    IMPEventList* l = Song().EventList();
    while (!stop) {
      ASSERT_EQ(l->BeginEdit(0, nullptr), S_OK);
      // Looked at before and after the walk, so an edit that starts in the middle of a read is
      // noticed too.
      if (editing) ++overlaps;
      MPOBJECTID ids{};
      _MPTRACKINFO t{};
      POSITION next = nullptr;
      EXPECT_EQ(l->GetFirst(&ids, 1, &t, &next, MPFILTER_ALLTYPES), S_OK);
      if (editing) ++overlaps;
      ++reads;
      EXPECT_EQ(l->EndEdit(TRUE), S_OK);
    }
  };
  std::thread r1(reader), r2(reader);
  for (int i = 0; i < 50; ++i) {
    // Let the readers in between the edits.
    for (int spin = 0; spin < 1000 && reads < i + 1; ++spin) std::this_thread::sleep_for(std::chrono::microseconds(100));
    ASSERT_EQ(m_list->BeginEdit(1, u"Insert"), S_OK);
    editing = true;
    MPOBJECTID ids{m_midi, m_block2, nullptr};
    tagMPEVENT rec = NoteRecord(i, 40);
    EXPECT_EQ(m_list->Insert(&ids, 3, &rec), S_OK);
    // Lowered before the bracket closes. After EndEdit a reader may get in at once and would count
    // an overlap that never was.
    editing = false;
    EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
    std::this_thread::yield();
  }
  stop = true;
  r1.join();
  r2.join();
  EXPECT_EQ(overlaps, 0);
  // Without a single read the zero overlaps above would say nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(EventCount(m_block2), 50);
}

// Each thread closes only its own brackets: a stray EndEdit is refused and the other thread's
// read stays open.
TEST_F(EventList, AnEndEditWithoutABracketLeavesOtherThreadsReads) {
  ASSERT_EQ(m_list->BeginEdit(0, nullptr), S_OK);
  // This thread has opened nothing, so its EndEdit must not close the read held by the main
  // thread.
  std::thread stray([&] { EXPECT_EQ(Song().EventList()->EndEdit(TRUE), E_UNEXPECTED); });
  stray.join();
  std::atomic<bool> edited{false};
  std::thread editor([&] {
    EXPECT_EQ(Song().EventList()->BeginEdit(1, u"Later"), S_OK);
    edited = true;
    EXPECT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
  });
  // Gives the editor time to reach BeginEdit and wait there. If the stray call had closed the
  // read, the edit would be granted within this pause and the flag set.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(edited) << "the stray EndEdit closed this thread's read";
  // Closing the read is what lets the editor in, so it has to come before the join; the other way
  // round the two would wait for each other.
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
  editor.join();
  EXPECT_TRUE(edited);
  EXPECT_EQ(m_list->EndEdit(TRUE), E_UNEXPECTED) << "no bracket is open";
}

// An edit asked over the thread's own read could never be granted: it is refused at once.
TEST_F(EventList, AnEditOverTheThreadsOwnReadIsRefusedAtOnce) {
  ASSERT_EQ(m_list->BeginEdit(0, nullptr), S_OK);
  std::atomic<bool> answered{false};
  std::thread watchdog([&] {
    // Watches for up to 200 times 10 ms, two seconds, and returns as soon as BeginEdit has
    // answered.
    for (int i = 0; i < 200 && !answered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A waiting edit would never end: close the read from here so that the run goes on.
    if (!answered) Song().EventList()->EndEdit(TRUE);
  });
  const auto asked = std::chrono::steady_clock::now();
  const HRESULT hr = m_list->BeginEdit(1, u"Over own read");
  answered = true;
  const auto took = std::chrono::steady_clock::now() - asked;
  watchdog.join();
  EXPECT_EQ(hr, E_FAIL);
  // One second is half of the watchdog's time, so an answer that came only with the watchdog's
  // help does not pass.
  EXPECT_LT(took, std::chrono::seconds(1));
  // Had the edit been granted, its bracket would be closed here, so that the next line speaks of
  // the read alone.
  if (hr == S_OK) m_list->EndEdit(TRUE);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK) << "the read is still open";
  // Nested reads of one thread count: both must close before another thread may edit.
  ASSERT_EQ(m_list->BeginEdit(0, nullptr), S_OK);
  ASSERT_EQ(m_list->BeginEdit(0, nullptr), S_OK);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
  // One of the two reads is still open, so the thread is still a reader and the edit is refused as
  // before.
  EXPECT_EQ(m_list->BeginEdit(1, u"Still reading"), E_FAIL);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
  EXPECT_EQ(m_list->BeginEdit(1, u"Now"), S_OK);
  EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
}

}  // namespace
}  // namespace zep::host::test

namespace zep::host::test {
namespace {

// An attachment that counts its references, so a test can tell who let go of it.
class CountedAttachment final : public IMPScoreAttachment {
 public:
  // Answers for IUnknown and the score interface alone. When given to a track or block, it stands
  // for an attachment whose kind the host did not expect.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IMPScoreAttachment) {
      *ppv = static_cast<IMPScoreAttachment*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  // Counts down without deleting, because the object lives on the test's stack and its count is
  // read afterwards. One release too many would wrap the unsigned count to a huge number and fail
  // the check for 0.
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
  STDMETHODIMP Get(void* out) override {
    // The caller passes a buffer for the score bytes: 24 bytes are cleared and the first number is
    // set to 5.
    std::memset(out, 0, 24);
    *static_cast<LONG*>(out) = 5;
    return S_OK;
  }
  STDMETHODIMP Set(const void*) override { return S_OK; }
  // The one reference that goes to the host together with the record.
  ULONG m_refs = 1;
};

TEST_F(EventList, AnInsertedEventsAttachmentPassesToTheHostWhetherOrNotItIsTaken) {
  // The link block exists, but on m_midi2. Paired with m_midi it makes a handle that has to be
  // refused after the bracket check has passed.
  MPOBJECTID stale{m_midi, m_link, nullptr};
  MPOBJECTID into{m_midi, m_block, nullptr};
  const struct {
    const char* what;
    bool open;
    MPOBJECTID* ids;
    HRESULT want;
  } cases[] = {
      {"outside an edit", false, &into, E_FAIL},
      {"block of another track", true, &stale, MP_E_POSITION},
      {"taken", true, &into, S_OK},
  };
  for (const auto& c : cases) {
    // A new object for each case, so each count starts at one and tells about a single call.
    CountedAttachment attach;
    tagMPEVENT rec = NoteRecord(0, 64);
    rec.attach = &attach;
    if (c.open) {
      ASSERT_EQ(m_list->BeginEdit(1, u"Edit"), S_OK);
    }
    EXPECT_EQ(m_list->Insert(c.ids, 3, &rec), c.want) << c.what;
    if (c.open) {
      EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
    }
    // The caller gives up its reference by calling Insert, whatever the answer. A plug-in must not
    // release the attachment itself after a refusal, and an early return in the host has to
    // release it too.
    EXPECT_EQ(attach.m_refs, 0u) << c.what;
  }
}

TEST_F(EventList, AWrittenTrackOrBlockAttachmentPassesToTheHostWhetherOrNotItIsTaken) {
  MPOBJECTID track{m_midi, nullptr, nullptr};
  MPOBJECTID block{m_midi, m_block, nullptr};
  MPOBJECTID staleBlock{m_midi, m_link, nullptr};
  // A number that was never handed out as a track. It must be refused by lookup and not read
  // through.
  MPOBJECTID staleTrack{reinterpret_cast<POSITION>(0x1234), nullptr, nullptr};
  const struct {
    const char* what;
    int level;
    bool open;
    MPOBJECTID* ids;
    HRESULT want;
  } cases[] = {
      {"track outside an edit", 1, false, &track, E_FAIL},
      {"unknown track", 1, true, &staleTrack, MP_E_POSITION},
      {"track taken", 1, true, &track, S_OK},
      {"block outside an edit", 2, false, &block, E_FAIL},
      {"block of another track", 2, true, &staleBlock, MP_E_POSITION},
      {"block taken", 2, true, &block, S_OK},
  };
  for (const auto& c : cases) {
    CountedAttachment attach;
    _MPTRACKINFO t{};
    _MPBLOCKINFO b{};
    // Both records carry the same attachment, but only the one for the case's level is passed on,
    // so a single reference is at stake.
    t.attach = &attach;
    b.attach = &attach;
    if (c.open) {
      ASSERT_EQ(m_list->BeginEdit(1, u"Edit"), S_OK);
    }
    // Set may write to the handles it is given, so each case works on a copy and the shared ones
    // stay as they are.
    MPOBJECTID ids = *c.ids;
    const void* rec = c.level == 1 ? static_cast<const void*>(&t) : static_cast<const void*>(&b);
    // The mask asks for the attachment alone. Even in the accepted cases this object does not
    // answer the interface for tracks or blocks; the call still succeeds and the reference is
    // still let go.
    EXPECT_EQ(m_list->Set(&ids, c.level, rec, MPMASK_ATTACHED), c.want) << c.what;
    if (c.open) {
      EXPECT_EQ(m_list->EndEdit(TRUE), S_OK);
    }
    EXPECT_EQ(attach.m_refs, 0u) << c.what;
  }
}

}  // namespace
}  // namespace zep::host::test
