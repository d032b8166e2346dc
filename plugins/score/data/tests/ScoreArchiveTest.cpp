// The score data saved with the song and read back into a fresh object on the same song:
// tracks by host order, groups relinked through the art numbers in the song's attachments,
// superseded groups and stale tracks dropped by the save; refused and damaged cases leave the
// stream and the document as they were.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <map>
#include <string>
#include <tuple>

#include "platform/com/storage/Storage.h"
#include "plugins/score/data/SideThread.h"
#include "plugins/score/data/tests/ArchiveUtil.h"
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

class Stream {
 public:
  Stream() { EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &m_p), S_OK); }
  explicit Stream(const Bytes& bytes) : Stream() {
    ULONG n = 0;
    m_p->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &n);
    Rewind();
  }
  ~Stream() { m_p->Release(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  IStream* get() const { return m_p; }
  void Rewind() {
    LARGE_INTEGER zero{};
    m_p->Seek(zero, STREAM_SEEK_SET, nullptr);
  }
  Bytes Contents() {
    STATSTG st{};
    m_p->Stat(&st, STATFLAG_NONAME);
    Bytes b(static_cast<size_t>(st.cbSize.QuadPart));
    Rewind();
    ULONG n = 0;
    if (!b.empty()) m_p->Read(b.data(), static_cast<ULONG>(b.size()), &n);
    Rewind();
    return b;
  }

 private:
  IStream* m_p = nullptr;
};

// A stream over another that takes `room` bytes at most and then refuses every write.
class FullStream final : public zep::com::Implements<IStream> {
 public:
  FullStream(IStream* inner, ULONG room) : m_inner(inner), m_room(room) {}
  STDMETHODIMP Write(const void* pv, ULONG cb, ULONG* written) override {
    if (written) *written = 0;
    if (cb > m_room) return STG_E_MEDIUMFULL;
    m_room -= cb;
    return m_inner->Write(pv, cb, written);
  }
  STDMETHODIMP Read(void* pv, ULONG cb, ULONG* read) override { return m_inner->Read(pv, cb, read); }
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override {
    return m_inner->Seek(move, origin, at);
  }
  STDMETHODIMP SetSize(ULARGE_INTEGER size) override { return m_inner->SetSize(size); }
  STDMETHODIMP CopyTo(IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    return m_inner->CopyTo(to, cb, read, written);
  }
  STDMETHODIMP Commit(DWORD flags) override { return m_inner->Commit(flags); }
  STDMETHODIMP Revert() override { return m_inner->Revert(); }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP Stat(STATSTG* st, DWORD flags) override { return m_inner->Stat(st, flags); }
  STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }

 private:
  IStream* m_inner;
  ULONG m_room;
};

class ScoreArchive : public ScoreWriteTest {
 protected:
  void SetUp() override {
    ScoreWriteTest::SetUp();
    m_block2 = AddBlock(m_midi2, 0, 1920);
    ASSERT_NE(m_block2, nullptr);
  }
  // Two tracks of notation: a live group and a superseded one on the first, a mark group on
  // the second; one number already free.
  void Notate(CScoreDoc* score) {
    m_live = NoteGroup(score, m_midi, m_block, 2000, {{0, 60, 10}, {240, 62, 10}});
    m_dead = NoteGroup(score, m_midi, m_block, 2400, {{0, 64, 10}});
    ASSERT_EQ(Write(score, m_midi, m_block, m_live), 1);
    ASSERT_EQ(Write(score, m_midi, m_block, m_dead), 1);
    m_dead->m_live = 0;
    m_mark = score->NewArt(m_midi2, m_block2);
    m_mark->m_groupTime = 100;
    auto* mark = new CMark;
    mark->m_kind = 25;
    mark->m_text = "rit.";
    CRealBlk* blk = nullptr;
    ASSERT_TRUE(mark->CreateRealBlk(&blk));
    CEvnt* cc = nullptr;
    ASSERT_TRUE(blk->AddNewEvnt(&cc));
    cc->m_kind = kEvControl;
    cc->m_bytes[0] = 64;
    cc->m_bytes[1] = 127;
    m_mark->m_objects.Append(mark);
    score->FindTrack(m_midi2)->AddMark(m_mark->m_art, 100);
    score->FindTrack(m_midi2)->m_staff.m_splitNote = 55;
    ASSERT_EQ(Write(score, m_midi2, m_block2, m_mark), 1);
    score->m_freeArt.AddTail(90);
  }

  POSITION m_block2 = nullptr;
  CArt* m_live = nullptr;
  CArt* m_dead = nullptr;
  CArt* m_mark = nullptr;
};

TEST_F(ScoreArchive, ASavedScoreLoadsIntoAFreshObjectWithEveryGroupRelinked) {
  Stream stream;
  LONG live = 0, dead = 0, markArt = 0;
  {
    Connection score(Connected());
    Notate(score.get());
    live = m_live->m_art;
    dead = m_dead->m_art;
    markArt = m_mark->m_art;
    ASSERT_EQ(score->Save(stream.get(), TRUE), S_OK);
    EXPECT_EQ(score->IsDirty(), S_FALSE);
    // The save drops the superseded group and frees its number behind the free ones.
    EXPECT_EQ(score->FindArt(dead), nullptr);
    EXPECT_EQ(Numbers(score->m_freeArt), (std::vector<LONG>{90, dead}));
  }
  const Bytes saved = stream.Contents();
  ASSERT_GE(saved.size(), 4u);
  LONG next = 0;
  std::memcpy(&next, saved.data(), 4);
  EXPECT_EQ(next, 3);

  Connection fresh(Connected());
  ASSERT_EQ(fresh->Load(stream.get()), S_OK);
  EXPECT_EQ(fresh->m_nNextArt, 3);
  EXPECT_EQ(Numbers(fresh->m_freeArt), (std::vector<LONG>{90, dead}));
  EXPECT_EQ(fresh->FindArt(dead), nullptr);
  CArt* g = fresh->FindArt(live);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_hostBlock, m_block);
  EXPECT_EQ(g->m_blockStart, 1920);
  EXPECT_EQ(g->m_groupTime, 2000);
  EXPECT_EQ(g->m_generated.GetCount(), 2);
  ASSERT_EQ(g->m_objects.GetCount(), 2);
  EXPECT_EQ(static_cast<CNote*>(g->GetItem(1))->m_pitch, 62);
  CArt* m = fresh->FindArt(markArt);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_hostBlock, m_block2);
  EXPECT_EQ(m->m_generated.GetCount(), 1);
  EXPECT_TRUE(m->IsMarkGroup());
  EXPECT_EQ(std::string(static_cast<CMark*>(m->GetItem(0))->m_text), "rit.");
  // The track lists keep the dropped group's number; it finds no group.
  EXPECT_EQ(Numbers(fresh->FindTrack(m_midi)->m_items), (std::vector<LONG>{live, dead}));
  EXPECT_EQ(Numbers(fresh->FindTrack(m_midi2)->m_marks), (std::vector<LONG>{markArt}));
  EXPECT_EQ(fresh->FindTrack(m_midi2)->m_staff.m_splitNote, 55);
  // While connected, freed numbers are not handed out again.
  EXPECT_EQ(fresh->NewArt(m_midi, m_block)->m_art, 3);
}

// The bytes of a saved score stay those it was saved as before: the notes' fields (most of
// them without texts, some with a short or a long one, grace notes among them), written at every
// place in the archive's buffer, hash to the sum taken of that save.
TEST_F(ScoreArchive, TheSavedBytesOfAScoreStayAsTheyWere) {
  Connection score(Connected());
  Notate(score.get());
  for (int i = 0; i < 3000; ++i) {
    CArt* g = NoteGroup(score.get(), m_midi, m_block, 3000 + i, {{0, static_cast<BYTE>(40 + i % 50), 10}});
    auto* note = static_cast<CNote*>(g->GetItem(0));
    note->m_accent = static_cast<BYTE>(i % 7);
    note->m_accidental = static_cast<DWORD>(0x80 + i % 5);
    note->m_attachWord12 = 0x01020304 + i;
    note->SetLine(i % 4, 2, i);
    if (i % 97 == 0) note->m_params = "p";
    if (i % 389 == 0) note->m_technique = CString(std::string(300, 't').c_str());
    if (i % 11 == 0) {
      auto* grace = new CGrace;
      grace->m_pitch = 70;
      grace->m_graceKind = static_cast<BYTE>(i % 3);
      g->m_objects.Append(grace);
    }
  }
  Stream stream;
  ASSERT_EQ(score->Save(stream.get(), FALSE), S_OK);
  const Bytes saved = stream.Contents();
  uint64_t hash = 0xcbf29ce484222325u;
  for (BYTE b : saved) hash = (hash ^ b) * 0x100000001b3u;
  EXPECT_EQ(saved.size(), 356604u);
  EXPECT_EQ(hash, 3597229611027988953u);
}

// The load joins the song's events to their groups through the host's walk by group numbers,
// or through its walk of event records when the host has none: alike, over events of other
// kinds and events of no group between; a refused walk, of either kind, leaves the groups
// unlinked and the load whole.
TEST_F(ScoreArchive, GroupsRelinkAlikeWhetherTheSongIsWalkedByGroupNumbersOrRecords) {
  Stream stream;
  {
    Connection score(Connected());
    Notate(score.get());
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(Write(score.get(), m_midi, m_block, NoteGroup(score.get(), m_midi, m_block, 2100 + 7 * i, {{0, 50, 10}})), 1);
    ASSERT_EQ(score->Save(stream.get(), TRUE), S_OK);
  }
  // Events of no group before, among and after the groups' ones.
  ASSERT_TRUE(m_doc->BeginUndo("plain"));
  for (int time : {1920, 2103, 2200, 3000}) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = time == 2200 ? EVK_CONTROL : EVK_NOTE;
    d.time = time;
    d.bytes[0] = 40;
    d.value = 10;
    ASSERT_NE(m_doc->InsertEvent(m_midi, m_block, &d, TRUE, 0), nullptr);
  }
  m_doc->EndUndo(TRUE);
  using Linked = std::tuple<POSITION, LONG, std::vector<POSITION>>;
  auto load = [&](IUnknown* host) {
    std::map<LONG, Linked> groups;
    Connection fresh(Connected(host));
    stream.Rewind();
    EXPECT_EQ(fresh->Load(stream.get()), S_OK);
    fresh->ArtMap().ForEach([&](CArt* g) {
      std::vector<POSITION> events;
      for (POSITION p = g->m_generated.GetHeadPosition(); p;) events.push_back(g->m_generated.GetNext(p));
      groups[g->m_art] = {g->m_hostBlock, g->m_blockStart, events};
    });
    return groups;
  };
  const std::map<LONG, Linked> byNumbers = load(nullptr);
  ASSERT_EQ(byNumbers.size(), 42u);
  size_t joined = 0;
  for (const auto& [art, linked] : byNumbers) joined += std::get<2>(linked).size();
  EXPECT_EQ(joined, 2u + 1u + 40u);
  std::map<LONG, Linked> unlinked;
  for (const auto& [art, linked] : byNumbers) unlinked[art] = {nullptr, 0, {}};
  const struct {
    const char* what;
    bool withoutWalk;
    FaultyEventList::Call refused;
    const std::map<LONG, Linked>& want;
  } cases[] = {
      {"by group numbers through a wrapper", false, FaultyEventList::kInsert, byNumbers},
      {"by records", true, FaultyEventList::kInsert, byNumbers},
      {"by group numbers, refused", false, FaultyEventList::kScoreWords, unlinked},
      {"by records, refused", true, FaultyEventList::kGetFirst, unlinked},
  };
  for (const auto& c : cases) {
    FaultyHost host(Host(), Song().EventList());
    host.m_list.m_withoutScoreWalk = c.withoutWalk;
    host.m_list.m_refuse = [&](FaultyEventList::Call call, int level, const MPOBJECTID*) {
      return call == c.refused && level == MPLEVEL_EVENT;
    };
    EXPECT_EQ(load(&host), c.want) << c.what;
  }
}

TEST_F(ScoreArchive, GroupsWhoseEventsAreGoneLoadUnlinked) {
  Stream stream;
  LONG live = 0;
  {
    Connection score(Connected());
    Notate(score.get());
    live = m_live->m_art;
    ASSERT_EQ(score->Save(stream.get(), TRUE), S_OK);
    ASSERT_EQ(score->BeginHostEdit(u"Delete"), 1);
    score->DetachGroup(m_midi, m_live);
    score->EndHostEdit(TRUE);
  }
  Connection fresh(Connected());
  stream.Rewind();
  ASSERT_EQ(fresh->Load(stream.get()), S_OK);
  CArt* g = fresh->FindArt(live);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->m_hostBlock, nullptr);
  EXPECT_TRUE(g->m_generated.IsEmpty());
}

// The number lists (a track's groups and marks, the free numbers) are read a run at a time
// where they lie in the archive's buffer: lists longer than a piece of the read, whose runs
// cross from one piece into the next at different places, come back whole and in order.
TEST_F(ScoreArchive, NumberListsLongerThanAPieceOfTheReadComeBackWhole) {
  struct Case {
    const char* name;
    int count;
    LONG first;
    LONG step;
  };
  const Case cases[] = {
      {"items", 20000, 0, 1},
      {"marks", 17003, 0x7FFFFFFF, -3},
      {"free", 33333, -5, 7},
  };
  Stream stream;
  std::map<std::string, std::vector<LONG>> saved;
  LONG live = 0;
  {
    Connection score(Connected());
    Notate(score.get());
    score->m_freeArt.RemoveAll();
    CList<LONG, LONG>* lists[] = {&score->FindTrack(m_midi)->m_items, &score->FindTrack(m_midi2)->m_marks,
                                  &score->m_freeArt};
    for (size_t c = 0; c < std::size(cases); ++c) {
      for (int i = 0; i < cases[c].count; ++i) lists[c]->AddTail(cases[c].first + cases[c].step * i);
      saved[cases[c].name] = Numbers(*lists[c]);
    }
    // The superseded group's number goes to the free list's tail.
    saved["free"].push_back(m_dead->m_art);
    live = m_live->m_art;
    ASSERT_EQ(score->Save(stream.get(), TRUE), S_OK);
  }
  Connection fresh(Connected());
  stream.Rewind();
  ASSERT_EQ(fresh->Load(stream.get()), S_OK);
  EXPECT_EQ(Numbers(fresh->FindTrack(m_midi)->m_items), saved["items"]);
  EXPECT_EQ(Numbers(fresh->FindTrack(m_midi2)->m_marks), saved["marks"]);
  EXPECT_EQ(Numbers(fresh->m_freeArt), saved["free"]);
  // The groups after the lists are read as before.
  ASSERT_NE(fresh->FindArt(live), nullptr);
  EXPECT_EQ(fresh->FindArt(live)->m_generated.GetCount(), 2);
}

TEST_F(ScoreArchive, TracksWithoutBlocksOrHostTrackAreDroppedBySaving) {
  Connection score(Connected());
  Notate(score.get());
  // A score track for a track whose block went, and one for no host track at all.
  EXPECT_TRUE(m_doc->BeginUndo("delete block"));
  EXPECT_TRUE(m_doc->DeleteBlock(m_midi2, m_block2));
  m_doc->EndUndo(TRUE);
  static int marker;
  auto* bogus = reinterpret_cast<POSITION>(&marker);
  ASSERT_EQ(score->AddTrack(bogus), 1);
  Stream stream;
  ASSERT_EQ(score->Save(stream.get(), FALSE), S_OK);
  EXPECT_NE(score->FindTrack(m_midi), nullptr);
  EXPECT_EQ(score->FindTrack(m_midi2), nullptr);
  EXPECT_EQ(score->FindTrack(bogus), nullptr);
  EXPECT_EQ(score->IsDirty(), S_OK);  // not cleared when not asked
}

TEST_F(ScoreArchive, ARefusedSaveWritesNothingAndDropsNothing) {
  AddBlock(m_midi, 0, 960);  // a block before the groups' one, walked past to find it
  const struct {
    const char* what;
    FaultyEventList::Call call;
    int level;
  } cases[] = {
      {"no read session", FaultyEventList::kBeginEdit, 0},
      {"next track", FaultyEventList::kGetNext, MPLEVEL_TRACK},
      {"next block", FaultyEventList::kGetNext, MPLEVEL_BLOCK},
  };
  for (const auto& c : cases) {
    FaultyHost host(Host(), Song().EventList());
    Connection score(Connected(&host));
    Notate(score.get());
    const LONG dead = m_dead->m_art;
    host.m_list.m_refuse = [&](FaultyEventList::Call call, int level, const MPOBJECTID*) {
      return call == c.call && level == c.level;
    };
    Stream stream;
    EXPECT_EQ(score->Save(stream.get(), TRUE), E_FAIL) << c.what;
    EXPECT_TRUE(stream.Contents().empty()) << c.what;
    EXPECT_EQ(score->FindArt(dead), m_dead) << c.what;
    EXPECT_EQ(Numbers(score->m_freeArt), (std::vector<LONG>{90})) << c.what;
    EXPECT_NE(score->FindTrack(m_midi2), nullptr) << c.what;
    EXPECT_EQ(score->IsDirty(), S_OK) << c.what;
    host.m_list.m_refuse = nullptr;
    // Once the song can be read again the same object saves whole.
    EXPECT_EQ(score->Save(stream.get(), TRUE), S_OK) << c.what;
    Connection fresh(Connected());
    stream.Rewind();
    EXPECT_EQ(fresh->Load(stream.get()), S_OK) << c.what;
    EXPECT_NE(fresh->FindArt(m_live->m_art), nullptr) << c.what;
    ASSERT_EQ(score->BeginHostEdit(u"clear"), 1);
    score->DetachGroup(m_midi, m_live);
    score->DetachGroup(m_midi2, m_mark);
    score->EndHostEdit(TRUE);
  }
}

// The archive goes to the stream in pieces: a stream that fills up before the last one fails
// the save, which then drops nothing, whether it took none, some or all but a byte of it.
TEST_F(ScoreArchive, AStreamThatFillsUpFailsTheSaveAndDropsNothing) {
  Connection score(Connected());
  Notate(score.get());
  // Enough groups for an archive of several pieces.
  for (int i = 0; i < 24000; ++i) NoteGroup(score.get(), m_midi, m_block, 3000 + i, {{0, 60, 10}});
  Stream whole;
  ASSERT_EQ(score->Save(whole.get(), FALSE), S_OK);
  const size_t size = whole.Contents().size();
  ASSERT_GT(size, 2u * 1024 * 1024);
  // The whole save dropped the superseded group: mark another one to see that a failed save keeps it.
  CArt* dead = NoteGroup(score.get(), m_midi, m_block, 2800, {{0, 64, 10}});
  dead->m_live = 0;
  // The stream is left as it was: what it held before, and no cut archive after it.
  const Bytes before = {1, 2, 3};
  for (size_t room : {size_t{0}, size_t{1024 * 1024}, size - 1}) {
    Stream target(before);
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(before.size());
    target.get()->Seek(end, STREAM_SEEK_SET, nullptr);
    auto* full = new FullStream(target.get(), static_cast<ULONG>(room));
    full->AddRef();
    EXPECT_EQ(score->Save(full, TRUE), E_FAIL) << room;
    full->Release();
    ULARGE_INTEGER at{};
    target.get()->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &at);
    EXPECT_EQ(at.QuadPart, before.size()) << room;
    EXPECT_EQ(target.Contents(), before) << room;
    EXPECT_EQ(score->FindArt(dead->m_art), dead) << room;
    EXPECT_EQ(score->IsDirty(), S_OK) << room;
  }
}

TEST_F(ScoreArchive, ADamagedStreamFailsAndTheDocumentKeepsWhatItHeld) {
  Bytes saved;
  {
    Connection score(Connected());
    Notate(score.get());
    Stream stream;
    ASSERT_EQ(score->Save(stream.get(), TRUE), S_OK);
    saved = stream.Contents();
  }
  Connection fresh(Connected());
  CArt* own = NoteGroup(fresh.get(), m_midi, m_block, 100, {{0, 50, 10}});
  const size_t cuts[] = {0, 3, 4, 10, saved.size() / 2, saved.size() - 1};
  for (size_t cut : cuts) {
    Stream stream(Bytes(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_EQ(fresh->Load(stream.get()), E_FAIL) << cut;
    EXPECT_EQ(fresh->m_nNextArt, 1) << cut;
    EXPECT_TRUE(fresh->m_freeArt.IsEmpty()) << cut;
    EXPECT_EQ(fresh->ArtMap().GetCount(), 1u) << cut;
    EXPECT_EQ(fresh->FindArt(own->m_art), own) << cut;
    EXPECT_EQ(Numbers(fresh->FindTrack(m_midi)->m_items), (std::vector<LONG>{own->m_art})) << cut;
  }
  Bytes wrongClass = saved;
  static constexpr char kNoteClass[] = "CNote";
  const auto tag = std::search(wrongClass.begin(), wrongClass.end(), kNoteClass, kNoteClass + 5);
  ASSERT_NE(tag, wrongClass.end());
  *tag = 'X';
  Stream stream(wrongClass);
  EXPECT_EQ(fresh->Load(stream.get()), E_FAIL);
  EXPECT_EQ(fresh->ArtMap().GetCount(), 1u);
}

// A score large enough for the song's events to be gathered on the side thread while its
// groups are read relinks as a load that walks the song itself does (the side thread busy with
// another job), whether the host hands out the events' group numbers or only their records:
// every group with its own events in the song's order, its block and the block's start, over
// two blocks of more events than one run of the walk, events of no group among them, and one
// group named by more events than the archive has bytes for (copies the song made of its
// events), beyond the room the walk asks for first.
TEST_F(ScoreArchive, ALargeScoreRelinksAlikeWhetherItsSongIsWalkedAsideOrNot) {
  constexpr int kGroups = 1300;
  const POSITION later = AddBlock(m_midi, 9600, 40000);
  ASSERT_NE(later, nullptr);
  const struct {
    POSITION block;
    LONG start;
  } blocks[] = {{m_block, 1920}, {later, 9600}};
  Stream stream;
  std::map<LONG, POSITION> blockOf;
  {
    Connection score(Connected());
    ASSERT_EQ(score->BeginHostEdit(u"Score"), 1);
    for (const auto& b : blocks)
      for (int i = 0; i < kGroups; ++i) {
        CArt* g = NoteGroup(score.get(), m_midi, b.block, b.start + 80 + i,
                            {{0, static_cast<BYTE>(48 + i % 24), 10}, {5, 40, 10}});
        score->RegenerateGroup(m_midi, b.block, g);
        ASSERT_EQ(score->WriteGroup(m_midi, b.block, g), 1);
        blockOf[g->m_art] = b.block;
      }
    score->EndHostEdit(TRUE);
    ASSERT_EQ(score->Save(stream.get(), TRUE), S_OK);
  }
  const size_t bytes = stream.Contents().size();
  ASSERT_GE(bytes, 256u * 1024) << "too small to be walked aside";
  // Events of no group before, among and after the groups' ones in both blocks, and the copies
  // of the copied group's events at the later block's end.
  const LONG copied = blockOf.rbegin()->first;
  const int copies = static_cast<int>(bytes / 64) + 300;
  auto plain = [&](POSITION block, int time, LONG art) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = EVK_NOTE;
    d.time = time;
    d.bytes[0] = 30;
    d.value = 10;
    d.score.word0 = art;
    return m_doc->InsertEvent(m_midi, block, &d, TRUE, 0) != nullptr;
  };
  ASSERT_TRUE(m_doc->BeginUndo("plain"));
  for (const auto& b : blocks)
    for (int time = 0; time < kGroups + 200; time += 7) ASSERT_TRUE(plain(b.block, time, -1));
  for (int i = 0; i < copies; ++i) ASSERT_TRUE(plain(later, kGroups + 300 + i, copied));
  m_doc->EndUndo(TRUE);
  using Linked = std::tuple<POSITION, LONG, BYTE, std::vector<POSITION>>;
  auto load = [&](bool byRecords, bool sideBusy) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    if (sideBusy) {
      EXPECT_TRUE(CSideThread::Get().Start([released] { released.wait(); }));
    }
    FaultyHost host(Host(), Song().EventList());
    host.m_list.m_withoutScoreWalk = byRecords;
    std::map<LONG, Linked> groups;
    {
      Connection fresh(Connected(&host));
      stream.Rewind();
      EXPECT_EQ(fresh->Load(stream.get()), S_OK);
      fresh->ArtMap().ForEach([&](CArt* g) {
        std::vector<POSITION> events;
        for (POSITION p = g->m_generated.GetHeadPosition(); p;) events.push_back(g->m_generated.GetNext(p));
        groups[g->m_art] = {g->m_hostBlock, g->m_blockStart, g->m_live, events};
      });
    }
    if (sideBusy) {
      release.set_value();
      CSideThread::Get().Wait();
    }
    return groups;
  };
  const std::map<LONG, Linked> aside = load(false, false);
  ASSERT_EQ(aside.size(), 2u * kGroups);
  for (const auto& [art, linked] : aside) {
    const POSITION block = blockOf[art];
    EXPECT_EQ(std::get<0>(linked), block) << art;
    EXPECT_EQ(std::get<1>(linked), block == m_block ? 1920 : 9600) << art;
    EXPECT_EQ(std::get<2>(linked), 1) << art;
    ASSERT_EQ(std::get<3>(linked).size(), art == copied ? 2u + copies : 2u) << art;
    // The group's events in the song's order: the note's, then the one 5 ticks on.
    SongEventData first, second;
    ASSERT_TRUE(m_doc->GetEventData(m_midi, block, std::get<3>(linked)[0], &first, FALSE)) << art;
    ASSERT_TRUE(m_doc->GetEventData(m_midi, block, std::get<3>(linked)[1], &second, FALSE)) << art;
    EXPECT_EQ(second.time - first.time, 5) << art;
  }
  const struct {
    const char* what;
    bool byRecords;
    bool sideBusy;
  } cases[] = {
      {"by group numbers, walked itself", false, true},
      {"by records, aside", true, false},
      {"by records, walked itself", true, true},
  };
  for (const auto& c : cases) EXPECT_EQ(load(c.byRecords, c.sideBusy), aside) << c.what;
}

// The side thread takes one job at a time: another caller's job, or an empty one, is refused
// and left to the caller; a job waited for has ended.
TEST(SideThread, TakesOneJobAtATime) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  bool ran = false;
  CSideThread& side = CSideThread::Get();
  ASSERT_TRUE(side.Start([released, &ran] {
    released.wait();
    ran = true;
  }));
  EXPECT_FALSE(side.Start([] {}));
  {
    CSideJob other([] {});
    EXPECT_FALSE(other.Started());
  }
  release.set_value();
  side.Wait();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(side.Start(std::function<void()>()));
  int count = 0;
  {
    CSideJob job([&count] { ++count; });
    EXPECT_TRUE(job.Started());
  }
  EXPECT_EQ(count, 1);
  // A process forked once the thread runs has no side thread: its jobs are refused and left to
  // the caller, instead of waiting for a thread that is not there.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(10);
    CSideJob forked([] {});
    _exit(!forked.Started() && !side.Start([] {}) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
}  // namespace zep::score::test
