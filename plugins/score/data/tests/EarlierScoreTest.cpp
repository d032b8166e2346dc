// The score part of the earlier sequencer's song files, read from byte-built files, and the
// score tracks set up on the song from it or from the song's own notes.
#include <gtest/gtest.h>

#include <memory>

#include "main/files/tests/TnqBuilder.h"
#include "platform/afx/File.h"
#include "plugins/score/data/EarlierScore.h"
#include "plugins/score/data/tests/ScoreWriteFixture.h"

namespace zep::score::test {
namespace {

using tnqtest::Be32;
using tnqtest::Bytes;
using tnqtest::Var;

// The groups a reading makes, kept by entry number.
struct Groups {
  std::map<LONG, std::unique_ptr<CArt>> made;
  EntryGroupMaker Maker() {
    return [this](LONG entry) {
      auto& g = made[entry];
      g = std::make_unique<CArt>(entry);
      return g.get();
    };
  }
};

int Read(const Bytes& file, Groups* groups, ImportTables* tables) {
  Bytes copy = file;
  CMemFile mem(copy.data(), static_cast<UINT>(copy.size()));
  return ReadEarlierScore(mem, groups->Maker(), tables);
}

// A note item: times in the file's 480ths, the flag bytes with their fields, a performance block.
Bytes NoteItem(uint32_t offset, uint32_t length, uint8_t pitch, Bytes flagsA, Bytes flagsB, const Bytes& events) {
  Bytes b = {0x10};
  Be32(b, 0);
  Be32(b, offset);
  Be32(b, 0);
  Be32(b, length);
  b.insert(b.end(), {pitch, 100, 0});
  b.insert(b.end(), flagsA.begin(), flagsA.end());
  b.insert(b.end(), flagsB.begin(), flagsB.end());
  Be32(b, uint32_t(events.size()));
  b.insert(b.end(), events.begin(), events.end());
  Be32(b, 0);  // no controller block
  tnqtest::Text(b, "p");
  tnqtest::Text(b, "");
  b.insert(b.end(), {1, 7, 8});
  return b;
}

Bytes MarkItem(uint8_t kind, uint32_t length, uint8_t byte, const std::string& text) {
  Bytes b = {0x30};
  Be32(b, 0);
  Be32(b, 0);
  Be32(b, 0);
  Be32(b, length);
  b.insert(b.end(), {64, 0, kind, byte});
  tnqtest::Text(b, text);
  Be32(b, 0);
  Be32(b, 0);
  tnqtest::Text(b, "");
  tnqtest::Text(b, "");
  Var(b, 0);  // no extra block
  b.insert(b.end(), {0, 0, 0});
  return b;
}

Bytes Entry(uint32_t time, std::initializer_list<Bytes> items) {
  Bytes b;
  Be32(b, time);
  for (const Bytes& i : items) b.insert(b.end(), i.begin(), i.end());
  return b;
}

// Two blocks carrying entries 0 and 1; a conductor track, a plain track on channel 5 placing
// block 0 and a drum track on channel 9 placing block 1; the score chunk last.
tnqtest::File SongFile(const std::vector<Bytes>& entries) {
  tnqtest::File f;
  tnqtest::Events first;
  first.PackedNote(0, 60, 90, 480, {1, 2, 3}).MarkNumber(0, 0);  // the packed note comes first
  tnqtest::Events second;
  second.Note(0, 36, 100, 240).MarkNumber(10, 1);
  f.blocks = {first.b, second.b};
  tnqtest::Track conductor, plain, drums;
  plain.channel = 5;
  plain.placements = {{1, 0, 480, 0, "a"}};
  drums.channel = 9;
  drums.group[0] = 1;  // kind
  drums.group[1] = 9;  // instrument
  drums.placements = {{1, 0, 480, 1, "b"}};
  f.tracks = {conductor, plain, drums};
  f.scra = true;
  tnqtest::ScoreChunk chunk;
  chunk.entries = entries;
  f.scraBody = chunk.Body();
  return f;
}

TEST(EarlierScore, EntriesBecomeGroupsOnTheChannelsOfTheirTracks) {
  tnqtest::Events perf;
  perf.Note(0, 60, 100, 120).Meta(30, 0x2F, {});
  const Bytes note = NoteItem(240, 120, 60, {0x12, 3, 2}, {0x02, 8, 0, 0, 0, 4}, perf.b);
  const Bytes file = SongFile({Entry(240, {note}), Entry(0, {MarkItem(43, 480, 5, "Allegro")})}).Build();
  Groups groups;
  ImportTables tables;
  ASSERT_EQ(Read(file, &groups, &tables), 1);
  EXPECT_EQ(tables.entryBlock, (std::map<LONG, LONG>{{0, 0}, {1, 1}}));
  EXPECT_EQ(tables.blockTrack, (std::map<LONG, LONG>{{0, 1}, {1, 2}}));
  ASSERT_EQ(tables.tracks.size(), 3u);
  EXPECT_EQ(tables.tracks[2].kind, 1);
  EXPECT_EQ(tables.tracks[2].instrument, 9);
  EXPECT_EQ(tables.linked, (std::vector<LONG>{0}));  // slot-1 code 8 reaches into other entries
  ASSERT_EQ(groups.made.size(), 2u);

  CArt* g = groups.made[0].get();
  EXPECT_EQ(g->m_groupTime, 480);  // 240 in the file's 480ths
  EXPECT_EQ(g->m_live, 0);
  ASSERT_EQ(g->m_objects.GetCount(), 1);
  const auto* n = static_cast<CNote*>(g->GetItem(0));
  EXPECT_EQ(n->m_timeOffset, 480);
  EXPECT_EQ(n->m_length, 240u);
  EXPECT_EQ(n->m_ornament, 3);  // flags 0x12: the ornament code, then the accent code
  EXPECT_EQ(n->m_accent, 2);
  EXPECT_EQ(n->m_lineCodes[1], 6);
  EXPECT_EQ(n->m_lineNumbers[1], 4);
  EXPECT_EQ(n->m_channel, 5u);
  EXPECT_EQ(n->m_params, CString("p"));
  EXPECT_EQ(n->m_recorded, 1u);
  EXPECT_EQ(n->m_display0, 7);
  EXPECT_EQ(n->m_display2, 8);
  ASSERT_NE(n->m_pRealBlk, nullptr);
  ASSERT_EQ(n->m_pRealBlk->GetCount(), 2);
  const CEvnt* played = n->m_pRealBlk->GetHead();
  EXPECT_EQ(played->m_kind, kEvNote);
  EXPECT_EQ(played->m_length, 240u);
  EXPECT_EQ(played->m_bytes[0], 60);
  const CEvnt* end = n->m_pRealBlk->GetTail();
  EXPECT_EQ(end->m_kind, 1u);  // the end of a track is no event of the song
  EXPECT_EQ(end->m_time, 60);

  const auto* m = static_cast<CMark*>(groups.made[1]->GetItem(0));
  EXPECT_EQ(m->m_kind, 43);
  EXPECT_EQ(m->m_length, 960u);
  EXPECT_EQ(m->m_markByte, 5);
  EXPECT_EQ(m->m_markWord, 480u);  // as stored
  EXPECT_EQ(m->m_text, CString("Allegro"));
  EXPECT_EQ(m->m_channel, 9u);
}

TEST(EarlierScore, DamagedFilesEndTheReadingAndKeepWhatWasRead) {
  const Bytes good = SongFile({Entry(0, {MarkItem(1, 0, 0, "")})}).Build();
  Bytes badTag = good;
  badTag[0] = 'X';
  Bytes shortTrack = SongFile({}).Build();
  // The plain track's chunk claims less than its record and header.
  const auto at = std::search(shortTrack.begin(), shortTrack.end(), std::begin("S4WT"), std::end("S4WT") - 1);
  shortTrack[size_t(at - shortTrack.begin()) + 7] = 20;
  Bytes farEntry = SongFile({Entry(0, {MarkItem(1, 0, 0, "")}), Entry(0, {})}).Build();
  farEntry[farEntry.size() - 5] = 0x7F;  // the second entry's length reaches past the chunk
  Bytes badEvent = SongFile({Entry(0, {NoteItem(0, 10, 60, {0}, {0}, {0, 0x40})})}).Build();
  const struct {
    const char* name;
    Bytes file;
    int result;
    size_t groups;
  } cases[] = {
      {"short", Bytes(good.begin(), good.begin() + 17), 0, 0},
      {"tag", badTag, 0, 0},
      {"track length", shortTrack, 0, 0},
      {"entry length", farEntry, 0, 1},
      {"performance status", badEvent, 0, 1},
      {"tables only", Bytes(good.begin(), good.end() - long(tnqtest::ScoreChunk{{Entry(0, {MarkItem(1, 0, 0, "")})}}.Body().size()) - 8), 1, 0},
  };
  for (const auto& c : cases) {
    Groups groups;
    ImportTables tables;
    EXPECT_EQ(Read(c.file, &groups, &tables), c.result) << c.name;
    EXPECT_EQ(groups.made.size(), c.groups) << c.name;
  }
}

class ImportedTracks : public ScoreCommandTest {
 protected:
  // The host's tracks in host order, the conductor first.
  std::vector<POSITION> HostTracks() {
    std::vector<POSITION> out;
    CHostAccess access(m_score);
    POSITION t = nullptr, next = nullptr;
    _MPTRACKINFO info;
    for (int found = m_score->GetFirstTrack(&t, &info, &next, 31); found;) {
      CoTaskMemFree(info.name);
      out.push_back(t);
      if (!next) break;
      found = m_score->GetNextTrack(&t, &info, &next, 31);
    }
    return out;
  }
  LONG NumberOf(POSITION track) {
    const auto tracks = HostTracks();
    return static_cast<LONG>(std::find(tracks.begin(), tracks.end(), track) - tracks.begin());
  }
  // A note of the song carrying an entry number in its attachment.
  void EntryNote(LONG entry, int time, BYTE key) {
    ASSERT_TRUE(m_score->BeginHostEdit(u"entry"));
    tagMPEVENT rec{};
    rec.kind = MPEVENT_NOTE;
    rec.time = time;
    rec.duration = 100;
    rec.bytes[0] = key;
    rec.bytes[1] = 80;
    ScoreAttachment a{};
    a.art = entry;
    POSITION e = nullptr;
    EXPECT_EQ(m_score->InsertEventWithAttachment(m_midi, m_block, &e, &rec, a), 1);
    m_score->EndHostEdit(TRUE);
  }
  int Apply() {
    CHostAccess access(m_score);
    m_score->MergeLinkedGroups();
    m_score->MergeStringTracks();
    return m_score->ApplyImportedTracks();
  }
};

TEST_F(ImportedTracks, GroupsFindTheirEventsAndDrumTypesComeFromTheTable) {
  CArt* g = m_score->NewArt(nullptr, nullptr);
  g->m_live = 0;
  g->m_groupTime = 100;
  auto* n = new CNote;
  n->m_pitch = 70;
  g->m_objects.Append(n);
  EntryNote(g->m_art, 2100, 70);
  EntryNote(g->m_art, 2200, 72);
  PlainNote(0, 65);  // 53 after the drum offset: low
  ImportedTrackInfo drums;
  drums.kind = 1;
  drums.instrument = 9;  // "Low Set,-12"
  m_score->m_import.tracks[NumberOf(m_midi)] = drums;
  ASSERT_EQ(Apply(), 1);
  EXPECT_EQ(g->m_live, 1);
  EXPECT_EQ(g->m_groupTime, 2020);  // made absolute once, though two events name it
  EXPECT_EQ(g->m_generated.GetCount(), 2);
  EXPECT_EQ(g->m_hostBlock, m_block);
  CTrack* score = m_score->FindTrack(m_midi);
  EXPECT_EQ(Numbers(score->m_items), (std::vector<LONG>{g->m_art}));
  EXPECT_EQ(score->m_staff.m_instrumentType, CString("Low Set"));
  EXPECT_EQ(score->m_staff.m_staffWord2, 1);  // only low notes, with the offset
  EXPECT_TRUE(m_score->m_import.tracks.empty());
  // A later track without a record of its own takes the one before it.
  EXPECT_EQ(m_score->FindTrack(m_midi2), nullptr);  // no block
}

TEST_F(ImportedTracks, TheStringsOfOneInstrumentMakeOneTablature) {
  ImportedTrackInfo low, high;
  low.kind = high.kind = 5;
  low.instrument = high.instrument = 24;
  low.stringCount = high.stringCount = 2;
  low.stringIndex = 0;
  low.channels[0] = 10;
  low.openNotes[0] = 40;
  high.stringIndex = 1;
  high.channels[1] = 11;
  high.openNotes[1] = 45;
  ASSERT_NE(AddBlock(m_midi2, 0, 1920), nullptr);
  // A file has a record for every track.
  for (LONG i = 0; i < NumberOf(m_midi2); ++i) m_score->m_import.tracks[i] = ImportedTrackInfo{};
  m_score->m_import.tracks[NumberOf(m_midi)] = low;
  m_score->m_import.tracks[NumberOf(m_midi2)] = high;
  ASSERT_EQ(Apply(), 1);
  const CStaffInfo& tab = m_score->FindTrack(m_midi)->m_staff;
  EXPECT_EQ(tab.m_staffByte1, 3);
  EXPECT_EQ(tab.m_staffWord2, 0x40);
  EXPECT_EQ(tab.m_stringCount, 2);
  EXPECT_EQ(tab.m_stringMap[0], 10);
  EXPECT_EQ(tab.m_stringMap[1], 11);
  EXPECT_EQ(tab.m_tuning[1], 45);
  const CStaffInfo& other = m_score->FindTrack(m_midi2)->m_staff;
  EXPECT_EQ(other.m_staffByte1, 0);  // no tablature of its own
  EXPECT_EQ(other.m_staffWord2, 0);
}

TEST_F(ImportedTracks, LinkedEntriesSharingALineBecomeOneGroup) {
  CArt* a = m_score->NewArt(nullptr, nullptr);
  CArt* b = m_score->NewArt(nullptr, nullptr);
  a->m_groupTime = 0;
  b->m_groupTime = 480;
  for (CArt* g : {a, b}) {
    auto* n = new CNote;
    n->SetLine(1, 5, 3);
    g->m_objects.Append(n);
  }
  const LONG second = b->m_art;
  m_score->m_import.linked = {a->m_art, b->m_art};
  ASSERT_EQ(Apply(), 1);
  EXPECT_EQ(m_score->FindArt(second), nullptr);
  ASSERT_EQ(a->m_objects.GetCount(), 2);
  EXPECT_EQ(a->GetItem(1)->m_timeOffset, 480);
}

TEST_F(ImportedTracks, TheSongsNotesChooseTheStaff) {
  const struct {
    std::vector<BYTE> keys;
    BYTE byte2;
    WORD word2;
  } cases[] = {{{48, 72}, 1, 16}, {{40, 50}, 0, 1}, {{64, 67}, 0, 272}};
  for (const auto& c : cases) {
    const POSITION block = AddBlock(m_midi2, 0, 960);
    for (BYTE k : c.keys) PlainEvent(m_midi2, block, 0, MPEVENT_NOTE, k, 64, 10);
    {
      CHostAccess access(m_score);
      ASSERT_EQ(m_score->ScanHostSongStaves(), 1);
    }
    const CStaffInfo& staff = m_score->FindTrack(m_midi2)->m_staff;
    EXPECT_EQ(staff.m_staffByte2, c.byte2) << int{c.keys[0]};
    EXPECT_EQ(staff.m_staffWord2, c.word2) << int{c.keys[0]};
    EXPECT_TRUE(m_doc->BeginUndo("gone"));
    m_doc->DeleteBlock(m_midi2, block);
    m_doc->EndUndo(TRUE);
  }
}

}  // namespace
}  // namespace zep::score::test
