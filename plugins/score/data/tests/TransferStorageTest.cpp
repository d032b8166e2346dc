// The clipboard's score transfer storage: a sub-storage of a compound file on disk (read back
// by gsf and olefile), whole groups pasted with their own events, partial ones regenerated,
// plain notes carried as plain events, and the paste transposed and respelt.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "platform/com/storage/Storage.h"
#include "plugins/score/data/tests/ScoreWriteFixture.h"
#include "testing/ToolCheck.h"

namespace zep::score::test {
namespace {

// Runs a shell command and returns what it wrote to standard output. A pipe that cannot be opened
// gives an empty string, and the exit status is dropped, so callers judge by the text alone.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// Holds one compound file on disk for each test. Copy writes a selection into it under the name
// "Sel", DropStream may then thin it out, and Paste reads it back into the same block at another
// time.
class Transfer : public ScoreCommandTest {
 protected:
  void SetUp() override {
    ScoreCommandTest::SetUp();
    // The process id in the name keeps test processes that run side by side off each other's
    // files.
    m_path = ::testing::TempDir() + "score-transfer-" + std::to_string(getpid()) + ".stg";
    const std::u16string wide(m_path.begin(), m_path.end());
    // STGM_CREATE replaces a file left by an earlier run. Exclusive sharing means that the file
    // has to be released before another program reads it, which is what Close is for.
    ASSERT_EQ(StgCreateDocfile(reinterpret_cast<const OLECHAR*>(wide.c_str()),
                               STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &m_file),
              S_OK);
  }
  void TearDown() override {
    // Null after Close or after a failed SetUp; the file is removed in either case.
    if (m_file) m_file->Release();
    std::remove(m_path.c_str());
    ScoreCommandTest::TearDown();
  }
  // Clears the pointer as well, so that TearDown does not release the storage a second time.
  void Close() {
    m_file->Release();
    m_file = nullptr;
  }
  // The selection written as the staff window copies it; a length or velocity other than -1
  // goes through the form that overrides them.
  HRESULT Copy(std::initializer_list<std::pair<LONG, LONG>> targets, POSITION plain = nullptr, LONG length = -1,
               LONG velocity = -1) {
    return StaffCommand([&] {
      NOTEDATA n{};
      n.lineId = -1;
      // A group's item is named by its group and index with a null position; the plain note below
      // is named by its position, with -1 for both others.
      for (const auto& [art, index] : targets) {
        EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, nullptr, art, index, n), S_OK);
      }
      if (plain) {
        EXPECT_EQ(m_data->AddEditTarget(m_midi, m_block, plain, -1, -1, n), S_OK);
      }
      // The selection is written against time 2000 and pitch 60. An event at 2100 pasted at 4000
      // therefore lands at 4100, and a paste pitch of 61 raises the notes by one.
      if (length == -1 && velocity == -1) return m_data->WriteTransferStorage(m_file, 2000, "Sel", 0, 60);
      return m_data->WriteTransferStorageEx(m_file, 2000, "Sel", 0, 60, length, velocity);
    });
  }
  // The user's paste, or with `byUser` false the paste the host makes of its own.
  HRESULT Paste(LONG baseTime, LONG pitch, bool byUser = true) {
    // The edit is closed before the result is returned, so a paste that fails does not leave the
    // event list in an open edit.
    EXPECT_EQ(Song().EventList()->BeginEdit(1, u"Paste"), S_OK);
    const HRESULT hr = byUser ? m_data2->ReadTransferStorageUser(m_file, m_midi, m_block, baseTime, "Sel", pitch)
                              : m_data->ReadTransferStorage(m_file, m_midi, m_block, baseTime, "Sel", pitch);
    EXPECT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
    return hr;
  }
  // Takes one stream out of the written selection.
  void DropStream(const char16_t* name) {
    IStorage* sub = nullptr;
    // ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test as well.
    ASSERT_EQ(m_file->OpenStorage(reinterpret_cast<const OLECHAR*>(u"Sel"), nullptr,
                                  STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub),
              S_OK);
    EXPECT_EQ(sub->DestroyElement(reinterpret_cast<const OLECHAR*>(name)), S_OK);
    // Opened exclusively, the sub-storage has to be let go here before a paste can open it again.
    sub->Release();
  }
  // The copied group stays in the song at 2000, so a later start time leaves just the pasted
  // events to compare.
  std::vector<SongNote> EventsFrom(int64_t time) {
    std::vector<SongNote> out;
    for (const auto& e : Events(m_score, m_midi, m_block))
      if (e.time >= time) out.push_back(e);
    return out;
  }

  std::string m_path;
  IStorage* m_file = nullptr;
};

TEST_F(Transfer, AWholeGroupTravelsWithItsOwnEvents) {
  m_score->m_nClientLevel = 2;
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}, {100, 64, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  // The song's events no longer sound as the notes would be regenerated.
  ASSERT_TRUE(m_doc->BeginUndo("louder"));
  for (POSITION p = g->m_generated.GetHeadPosition(); p;) {
    SongEventData d;
    const POSITION e = g->m_generated.GetNext(p);
    ASSERT_TRUE(m_doc->GetEventData(m_midi, m_block, e, &d, FALSE));
    // The second byte is the velocity. Notes regenerated from the notation sound at 90 in these
    // tests, so 120 after the paste proves that the stored events were used.
    d.bytes[1] = 120;
    ASSERT_TRUE(m_doc->ModifyEvent(m_midi, m_block, e, &d, TRUE));
  }
  m_doc->EndUndo(TRUE);
  // Both items of the group are selected, which makes it a whole group.
  ASSERT_EQ(Copy({{g->m_art, 0}, {g->m_art, 1}}), S_OK);
  EXPECT_EQ(m_data->HasTransferStorage(m_file, "Sel"), S_OK);
  EXPECT_EQ(m_data->HasTransferStorage(m_file, "Other"), E_FAIL);
  // Listening starts after the first write, so the log holds what the paste alone reports: a
  // single attach.
  Listen(m_score);
  ASSERT_EQ(Paste(4000, -1), S_OK);
  CArt* pasted = Newest();
  ASSERT_NE(pasted, g);
  EXPECT_EQ(pasted->m_groupTime, 4000);
  EXPECT_EQ(pasted->m_objects.GetCount(), 2);
  const std::vector<SongNote> want = {{4000, MPEVENT_NOTE, 60, 120, 4, pasted->m_art},
                                      {4100, MPEVENT_NOTE, 64, 120, 4, pasted->m_art}};
  EXPECT_EQ(EventsFrom(4000), want);
  EXPECT_EQ(m_log->Kinds(), (std::vector<GUID>{SCORENOTIFY_ATTACH}));

  // The file as other readers see it.
  Close();
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("gsf"), "gsf (libgsf-bin)");
  const std::string listing = Capture("gsf list '" + m_path + "'");
  EXPECT_NE(listing.find("Score Event"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Midi Event"), std::string::npos) << listing;
  ZEP_REQUIRE_TOOL(::zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  // Joins each stream's path with slashes, so the checks below also prove that both streams lie
  // inside "Sel"; the plain listing above shows their names only.
  const std::string ole = Capture("/usr/bin/python3 -c \"import olefile,sys; f=olefile.OleFileIO(sys.argv[1]); "
                                  "print(sorted('/'.join(e) for e in f.listdir()))\" '" + m_path + "'");
  EXPECT_NE(ole.find("Sel/Score Event"), std::string::npos) << ole;
  EXPECT_NE(ole.find("Sel/Midi Event"), std::string::npos) << ole;
}

TEST_F(Transfer, PartialGroupsAreRegeneratedAndPlainNotesStayPlain) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}, {0, 64, 10}, {0, 67, 10}});
  for (int i = 0; i < 2; ++i) static_cast<CNote*>(g->GetItem(i))->m_accent = 1;  // the third has no notation
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  // The first of three notes is left out, so the group is partial. Of the two copied, 64 comes
  // back as the one item of a new group and 67 as an event of no group, shown by -1.
  ASSERT_EQ(Copy({{g->m_art, 1}, {g->m_art, 2}}), S_OK);
  ASSERT_EQ(Paste(4000, -1), S_OK);
  CArt* pasted = Newest();
  ASSERT_EQ(pasted->m_objects.GetCount(), 1);
  EXPECT_EQ(static_cast<CNote*>(pasted->GetItem(0))->m_pitch, 64);
  const std::vector<SongNote> want = {{4000, MPEVENT_NOTE, 64, 90, 4, pasted->m_art},
                                      {4000, MPEVENT_NOTE, 67, 90, 4, -1}};
  auto got = EventsFrom(4000);
  // Both events start at 4000, so they are ordered by key to keep the comparison free of the order
  // in which they were inserted.
  std::sort(got.begin(), got.end(), [](const SongNote& a, const SongNote& b) { return a.key < b.key; });
  EXPECT_EQ(got, want);
}

TEST_F(Transfer, APasteTransposesRespellsAndMovesMarks) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}});
  auto* mark = new CMark;
  mark->m_value1 = 70;
  // Appended behind the note, the mark becomes item 1, which is the index copied and looked up
  // below.
  g->m_objects.Append(mark);
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  ASSERT_EQ(Copy({{g->m_art, 0}, {g->m_art, 1}}), S_OK);
  ASSERT_EQ(Paste(4000, 61), S_OK);  // one above the reference pitch 60
  CArt* pasted = Newest();
  const auto* n = static_cast<CNote*>(pasted->GetItem(0));
  // The note keeps the written pitch and its accidental apart: written 60 with accidental 4 sounds
  // as 61, the key expected in the song's event.
  EXPECT_EQ(n->m_pitch, 60);  // C#, spelt in C major
  EXPECT_EQ(n->m_accidental, 4u);
  // The mark's value moves by the same step as the notes, from 70 to 71.
  EXPECT_EQ(static_cast<CMark*>(pasted->GetItem(1))->m_value1, 71);
  EXPECT_EQ(EventsFrom(4000), (std::vector<SongNote>{{4000, MPEVENT_NOTE, 61, 90, 4, pasted->m_art}}));
}

TEST_F(Transfer, AStorageWithoutPlainEventsStillPastesItsGroups) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 62, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  ASSERT_EQ(Copy({{g->m_art, 0}}), S_OK);
  ASSERT_NO_FATAL_FAILURE(DropStream(u"Midi Event"));
  ASSERT_EQ(Paste(4000, -1), S_OK);
  // With the event stream gone the group can only be rebuilt from its notes, and its event still
  // belongs to the new group.
  EXPECT_EQ(EventsFrom(4000), (std::vector<SongNote>{{4000, MPEVENT_NOTE, 62, 90, 4, Newest()->m_art}}));
  // A name that was never written fails instead of pasting nothing with success.
  EXPECT_EQ(m_data2->ReadTransferStorageUser(m_file, m_midi, m_block, 0, "None", -1), E_FAIL);
}

TEST_F(Transfer, AStorageWithoutGroupsPastesNothing) {
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}, {0, 67, 10}});
  static_cast<CNote*>(g->GetItem(0))->m_accent = 1;  // the second has no notation: a plain event
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  ASSERT_EQ(Copy({{g->m_art, 1}}), S_OK);
  ASSERT_NO_FATAL_FAILURE(DropStream(u"Score Event"));
  // The groups' stream is required even for a selection that holds just a plain note, and the
  // failing paste must leave no event behind.
  EXPECT_EQ(Paste(4000, -1), E_FAIL);
  EXPECT_EQ(EventsFrom(4000), std::vector<SongNote>{});
}

TEST_F(Transfer, OnlyTheUsersPasteMarksItsEventsAsTheUsers) {
  m_score->m_nClientLevel = 2;
  CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  // The position is relative to the block: the note is expected 220 after the copy's base of 2000,
  // at song time 2220, so the block starts at 1920.
  const POSITION plain = PlainNote(300, 72);
  ASSERT_EQ(Copy({{g->m_art, 0}}, plain), S_OK);
  Listen(m_score);
  struct Row {
    bool byUser;
    LONG at;
    DWORD state;
    GUID heard;
  };
  // The user's paste gives its events state 4 and is heard as an attach; the host's gives 0 and is
  // heard as the host's attach.
  const Row rows[] = {{true, 4000, 4, SCORENOTIFY_ATTACH}, {false, 5000, 0, SCORENOTIFY_ATTACH_HOST}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.byUser ? "the user's paste" : "the host's paste");
    // Without this the second round would also see the first round's notification.
    m_log->m_entries.clear();
    ASSERT_EQ(Paste(row.at, -1, row.byUser), S_OK);
    // The group's own events come back as they were copied, the plain note beside them.
    const std::vector<SongNote> want = {{row.at, MPEVENT_NOTE, 60, 90, row.state, Newest()->m_art},
                                        {row.at + 220, MPEVENT_NOTE, 72, 77, row.state, -1}};
    std::vector<SongNote> got;
    for (const auto& e : EventsFrom(row.at))
      if (e.time < row.at + 1000) got.push_back(e);
    EXPECT_EQ(got, want);
    EXPECT_EQ(m_log->Kinds(), std::vector<GUID>{row.heard});
  }
  // After the host's paste the score's own writes are the user's again.
  CArt* later = NoteGroup(m_score, m_midi, m_block, 7000, {{0, 62, 10}});
  ASSERT_EQ(Write(m_score, m_midi, m_block, later), 1);
  EXPECT_EQ(EventsFrom(7000), (std::vector<SongNote>{{7000, MPEVENT_NOTE, 62, 90, 4, later->m_art}}));
}

TEST_F(Transfer, ACopyCanGiveItsNotesOneLengthAndVelocity) {
  // A length or velocity of -1 stands for "not overridden"; the other three columns are what the
  // paste should show.
  struct Row {
    LONG length, velocity;
    DWORD notatedLength;
    BYTE notatedVelocity;
    BYTE plainVelocity;
  };
  // Both values reach the notated notes only together; a plain note takes each on its own.
  const Row rows[] = {{240, 33, 240, 33, 33}, {240, -1, 10, 90, 90}, {-1, 33, 10, 90, 33}};
  // Starts past the source groups at 2000 and moves on by 1500 a round, so the window of 1000 read
  // below holds one paste only.
  LONG at = 3000;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "length " << row.length << ", velocity " << row.velocity);
    CArt* g = NoteGroup(m_score, m_midi, m_block, 2000, {{0, 60, 10}, {0, 67, 10}});
    static_cast<CNote*>(g->GetItem(0))->m_accent = 1;  // the second has no notation: a plain note
    ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
    // No row has -1 for both values, so each round goes through the overriding form.
    ASSERT_EQ(Copy({{g->m_art, 0}, {g->m_art, 1}}, nullptr, row.length, row.velocity), S_OK);
    ASSERT_EQ(Paste(at, -1), S_OK);
    CArt* pasted = Newest();
    ASSERT_EQ(pasted->m_objects.GetCount(), 1);
    const auto* n = static_cast<CNote*>(pasted->GetItem(0));
    EXPECT_EQ(n->m_length, row.notatedLength);
    EXPECT_EQ(n->m_velocity, row.notatedVelocity);
    std::vector<SongNote> got;
    for (const auto& e : EventsFrom(at))
      if (e.time < at + 1000) got.push_back(e);
    std::sort(got.begin(), got.end(), [](const SongNote& a, const SongNote& b) { return a.key < b.key; });
    EXPECT_EQ(got, (std::vector<SongNote>{{at, MPEVENT_NOTE, 60, row.notatedVelocity, 4, pasted->m_art},
                                          {at, MPEVENT_NOTE, 67, row.plainVelocity, 4, -1}}));
    at += 1500;
  }
}

}  // namespace
}  // namespace zep::score::test
