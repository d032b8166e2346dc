// The articulation generators on a real song through a connected score object: a group of
// marked notes written with their generated performance, and the articulation command with a
// confirmed setup stored in the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "main/files/FileManager.h"
#include "main/files/SongFile.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Registry.h"
#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/ArtRecords.h"
#include "plugins/score/articulation/Articulation.h"
#include "plugins/score/data/ScoreModule.h"
#include "plugins/score/data/tests/ScoreWriteFixture.h"
#include "testing/ToolCheck.h"

namespace zep::score::test {
namespace {

class ArticulatedSong : public ScoreCommandTest {
 protected:
  void SetUp() override {
    ScoreCommandTest::SetUp();
    m_score->m_makeArtSettings = [this](LONG ticks) { return Generators(ticks); };
  }
  // The generators as the module installs them, with the test's setup and the built templates.
  std::unique_ptr<CArtGenerators> Generators(LONG ticks) {
    auto gen = std::make_unique<CArtGenerators>(ticks);
    gen->m_setup = m_setup;
    if (const char* art = std::getenv("ZEP_ARTDATA")) gen->m_templateRoot = art;
    return gen;
  }
  static CNote* At(CArt* g, int i) { return static_cast<CNote*>(g->GetItem(i)); }
  // A bar of four quarter-spaced notes at 1920 with a voice line each.
  CArt* Bar() {
    const LONG q = m_score->m_nTicksPerQuarter;
    CArt* g = NoteGroup(m_score, m_midi, m_block, 1920,
                        {{0, 60, DWORD(2 * q)}, {q, 64, DWORD(q)}, {2 * q, 62, DWORD(q)}, {3 * q, 72, DWORD(q)}});
    for (int i = 0; i < 4; ++i) At(g, i)->SetLine(3, 3, 0);
    At(g, 0)->m_staccato = 1;  // C4: staccato
    At(g, 1)->m_accent = 9;    // E4: acc1
    At(g, 1)->m_velocity = 80;
    At(g, 3)->m_staccato = 5;  // C5: fermata
    return g;
  }
  static std::string Hex(const BYTE* p, DWORD n) {
    std::string out;
    char b[4];
    for (DWORD i = 0; i < n; ++i) {
      std::snprintf(b, sizeof b, "%02X", p[i]);
      out += b;
    }
    return out;
  }

  SetupEntry m_setup;
};

TEST_F(ArticulatedSong, MarkedNotesSoundTheirSymbols) {
  const LONG q = m_score->m_nTicksPerQuarter;
  CArt* g = Bar();
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  const std::vector<SongNote> want = {{1920, MPEVENT_NOTE, 60, 90, 4, g->m_art},
                                      {1920 + q, MPEVENT_NOTE, 64, 100, 4, g->m_art},
                                      {1920 + 2 * q, MPEVENT_NOTE, 62, 90, 4, g->m_art},
                                      {1920 + 3 * q, MPEVENT_NOTE, 72, 90, 4, g->m_art}};
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
  // The staccato half note is one beat of 4/4 long, so it keeps its rate of 30 percent.
  const DWORD lengths[] = {DWORD(2 * q * 30 / 100), DWORD(q), DWORD(q), DWORD(q)};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(At(g, i)->m_pRealBlk->GetHead()->m_length, lengths[i]) << i;
  if (q == 960) {
    EXPECT_EQ(lengths[0], 576u);  // the song's own resolution
  }
}

// What midicsv says of the song's channel events, one line each.
std::string ChannelEvents(const std::string& path) {
  std::string out, line;
  FILE* dump = popen(("midicsv '" + path + "' 2>&1").c_str(), "r");
  if (!dump) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, dump)) {
    line = buf;
    if (line.find("_c,") != std::string::npos) out += line;
  }
  pclose(dump);
  return out;
}

TEST_F(ArticulatedSong, TheExportedSongSoundsTheSymbols) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("midicsv"), "midicsv (package midicsv)");
  ASSERT_EQ(m_score->m_nTicksPerQuarter, 960);
  ASSERT_EQ(Write(m_score, m_midi, m_block, Bar()), 1);
  CArt* hairpin = m_score->NewArt(m_midi, m_block);
  hairpin->m_groupTime = 1920;
  auto* cresc = new CMark;
  cresc->m_kind = 1;
  cresc->m_length = 1920;
  cresc->m_channel = 1;
  hairpin->m_objects.Append(cresc);
  m_score->FindTrack(m_midi)->AddMark(hairpin->m_art, 1920);
  ASSERT_EQ(Write(m_score, m_midi, m_block, hairpin), 1);
  CArt* trill = NoteGroup(m_score, m_midi, m_block, 5760, {{0, 67, 960}});
  At(trill, 0)->SetLine(3, 3, 0);
  At(trill, 0)->m_ornament = 7;
  ASSERT_EQ(Write(m_score, m_midi, m_block, trill), 1);
  const std::string path = ::testing::TempDir() + "/articulated.mid";
  SongFileState state;
  ASSERT_TRUE(WriteMidiFile(*m_doc, path.c_str(), FILETYPE_SMF0, state));
  // The staccato half note at 30 percent of its length, the accent 20 up, the D and the
  // fermata's C as written, the crescendo's expression over its bar, the trill on G from its
  // template alternating with A every sixteenth.
  EXPECT_EQ(ChannelEvents(path),
            "1, 1920, Note_on_c, 0, 60, 90\n"
            "1, 1920, Control_c, 0, 11, 80\n"
            "1, 2400, Control_c, 0, 11, 91\n"
            "1, 2496, Note_off_c, 0, 60, 64\n"
            "1, 2880, Note_on_c, 0, 64, 100\n"
            "1, 2880, Control_c, 0, 11, 103\n"
            "1, 3360, Control_c, 0, 11, 115\n"
            "1, 3840, Note_off_c, 0, 64, 64\n"
            "1, 3840, Note_on_c, 0, 62, 90\n"
            "1, 3840, Control_c, 0, 11, 127\n"
            "1, 4800, Note_off_c, 0, 62, 64\n"
            "1, 4800, Note_on_c, 0, 72, 90\n"
            "1, 5760, Note_off_c, 0, 72, 64\n"
            "1, 5760, Note_on_c, 0, 67, 90\n"
            "1, 6000, Note_off_c, 0, 67, 64\n"
            "1, 6000, Note_on_c, 0, 69, 70\n"
            "1, 6240, Note_off_c, 0, 69, 64\n"
            "1, 6240, Note_on_c, 0, 67, 90\n"
            "1, 6480, Note_off_c, 0, 67, 64\n"
            "1, 6480, Note_on_c, 0, 69, 70\n"
            "1, 6720, Note_off_c, 0, 69, 64\n");
}

TEST_F(ArticulatedSong, ATrillAlternatesItsNoteAndTheNextOneUp) {
  const LONG q = m_score->m_nTicksPerQuarter;
  CArt* g = NoteGroup(m_score, m_midi, m_block, 1920, {{0, 67, DWORD(q)}});
  At(g, 0)->SetLine(3, 3, 0);
  At(g, 0)->m_ornament = 7;  // its default template: tril05, an eighth of the song's 960 apart
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  std::vector<SongNote> want;
  for (LONG t = 0; t < q; t += q / 2) {  // nothing starts at the note's end
    want.push_back({1920 + t, MPEVENT_NOTE, 67, 90, 4, g->m_art});
    want.push_back({1920 + t + q / 4, MPEVENT_NOTE, 69, 70, 4, g->m_art});
  }
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
}

// A trill saved with the song and read back into a fresh score object is released with just
// its own notes: another editor's note in the block stays.
TEST_F(ArticulatedSong, AReloadedTrillIsReleasedWithJustItsNotes) {
  const LONG q = m_score->m_nTicksPerQuarter;
  PlainNote(4 * q, 50);
  CArt* g = NoteGroup(m_score, m_midi, m_block, 1920, {{0, 67, DWORD(q)}});
  At(g, 0)->SetLine(3, 3, 0);
  At(g, 0)->m_ornament = 7;
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  const LONG art = g->m_art;
  size_t trill = 0, plain = 0;
  for (const auto& e : Events(m_score, m_midi, m_block)) ++(e.art == art ? trill : plain);
  ASSERT_EQ(trill, 4u);
  ASSERT_EQ(plain, 1u);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(m_score->Save(stream, TRUE), S_OK);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  m_conn.reset();  // the first object lets the song go
  Connection fresh(Connected());
  fresh->m_makeArtSettings = [this](LONG ticks) { return Generators(ticks); };
  ASSERT_EQ(fresh->Load(stream), S_OK);
  stream->Release();
  ASSERT_NE(fresh->FindArt(art), nullptr);
  Ref<IScoreData> data;
  ASSERT_EQ(fresh->QueryInterface(IID_IScoreData, data.out()), S_OK);
  ASSERT_EQ(data->BeginEdit(), S_OK);
  ASSERT_EQ(Song().EventList()->BeginEdit(1, u"Staff"), S_OK);
  EXPECT_EQ(data->ReleaseGroup(art, m_midi), S_OK);
  ASSERT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
  ASSERT_EQ(data->EndEdit(), S_OK);
  const auto left = Events(fresh.get(), m_midi, m_block);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].art, -1);
  EXPECT_EQ(left[0].key, 50);
}

TEST_F(ArticulatedSong, ATurnTakesItsNeighboursFromTheSongsKey) {
  const LONG q = m_score->m_nTicksPerQuarter;
  // G major from the start: the upper neighbour of E is F sharp.
  ASSERT_NE(AddMeta(0, {0x59, 0x01, 0x00}), nullptr);
  m_doc->RebuildKeyMap();
  CArt* g = NoteGroup(m_score, m_midi, m_block, 1920, {{0, 64, DWORD(q)}});
  At(g, 0)->SetLine(3, 3, 0);
  At(g, 0)->m_ornament = 1;  // a turn: its default template turn01, upper, main, lower, main
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  std::vector<SongNote> want;
  const BYTE keys[] = {66, 64, 62, 64};
  for (int i = 0; i < 4; ++i) want.push_back({1920 + i * q / 4, MPEVENT_NOTE, keys[i], BYTE(i ? 80 : 90), 4, g->m_art});
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
}

TEST_F(ArticulatedSong, ABentStaccatoNoteTakesItsBeatFromTheMeterAtItsSongTime) {
  const LONG q = m_score->m_nTicksPerQuarter;
  // 6/8 from the second measure on: a beat of 4 quarters over the meter word 3.
  ASSERT_NE(AddMeta(4 * q, {0x58, 6, 3, 24, 8}), nullptr);
  m_doc->RebuildMeterMap();
  CArt* g = NoteGroup(m_score, m_midi, m_block, 4 * q, {{0, 64, DWORD(3 * q)}});
  CNote* n = At(g, 0);
  n->SetLine(3, 3, 0);
  n->m_staccato = 1;
  n->m_guitar = 2;  // a choke of a half tone, bent up to the note's sounding end
  ASSERT_TRUE(EnsureNoteRecord(n));
  CArtParam param;
  n->m_params = param.SetStaccatoRate(param.SetStaccatoKind(n->m_params, 1), 50);
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  // A dotted half note at 50 percent in 6/8 keeps all but half a beat: 1120 of 1440 at 480 a
  // quarter.
  const LONG sounding = 1120 * q / 480;
  EXPECT_EQ(n->m_pRealBlk->GetHead()->m_length, DWORD(sounding));
  LONG bentUntil = -1;
  ASSERT_NE(n->m_pCtrlBlk, nullptr);
  for (POSITION p = n->m_pCtrlBlk->GetHeadPosition(); p;) {
    const CEvnt* ev = n->m_pCtrlBlk->GetNext(p);
    if (ev->m_kind == kEvPitchBend && CArtCurve::Join14(ev->m_bytes[0], ev->m_bytes[1]) == 8192 + 682)
      bentUntil = std::max(bentUntil, ev->m_time);
  }
  EXPECT_EQ(bentUntil, sounding);
}

TEST_F(ArticulatedSong, AHairpinRampsTheExpression) {
  CArt* g = m_score->NewArt(m_midi, m_block);
  g->m_groupTime = 1920;
  auto* cresc = new CMark;
  cresc->m_kind = 1;
  cresc->m_length = 1920;
  cresc->m_channel = 1;
  g->m_objects.Append(cresc);
  m_score->FindTrack(m_midi)->AddMark(g->m_art, 1920);
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  std::vector<SongNote> want;
  for (auto [time, value] : {std::pair{1920, 80}, {2400, 91}, {2880, 103}, {3360, 115}, {3840, 127}})
    want.push_back({time, MPEVENT_CONTROL, 11, static_cast<BYTE>(value), 4, g->m_art});
  EXPECT_EQ(Events(m_score, m_midi, m_block), want);
}

// The tempo change setup opens on a range that starts at the mark's event in the song and
// ends at the next measure unless it already ends later.
TEST_F(ArticulatedSong, ATempoChangeSetupStartsItsRangeAtTheMarksEvent) {
  const LONG q = m_score->m_nTicksPerQuarter;
  CArt* g = m_score->NewArt(m_midi, m_block);
  g->m_groupTime = 16 * q;  // measure 5 of 4/4
  auto* mark = new CMark;
  mark->m_kind = 44;
  mark->m_channel = 1;
  g->m_objects.Append(mark);
  m_score->FindTrack(m_midi)->AddMark(g->m_art, 16 * q);
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  POSITION ev = nullptr;
  {
    CHostAccess access(m_score);
    _MPBLOCKINFO info;
    ASSERT_TRUE(m_score->GetBlock(m_midi, m_block, &info, 31));
    CoTaskMemFree(info.name);
    ASSERT_GT(info.start, 0);  // the event's time counts from its block
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT rec;
    for (int found = m_score->GetFirstEvent(m_midi, m_block, &event, &rec, &next, 0x203F0FFF); found && !ev;
         found = m_score->GetNextEvent(m_midi, m_block, &next, &event, &rec, 0x203F0FFF)) {
      if (rec.time + info.start == 16 * q) ev = event;
      CScoreDoc::ClearEventRecord(&rec);
    }
    CScoreDoc::ClearEventRecord(&rec);
  }
  ASSERT_NE(ev, nullptr) << "the mark's event";
  const CArtParam param;
  LONG seenStart = -1, seenEnd = -1;
  m_setup = [&](BYTE kind, CScoreItem*, const CString& record, CScoreDoc*, const CArt*) {
    EXPECT_EQ(kind, 51);
    param.GetTempoStartTime(record, &seenStart);
    param.GetTempoEndTime(record, &seenEnd);
    return CString();
  };
  CArtGenerators gen(q);
  gen.m_setup = m_setup;
  ArtRequest request{};
  request.track = m_midi;
  request.block = m_block;
  request.event = ev;
  request.art = g->m_art;
  request.index = 0;
  request.note.mode = 2;
  const struct {
    LONG start, end, seenEnd;
  } cases[] = {{0, 0, 20 * q}, {4 * q, 8 * q, 20 * q}, {0, 30 * q, 30 * q}};
  for (const auto& c : cases) {
    mark->m_params = param.SetTempoEndTime(param.SetTempoStartTime(mark->m_params, c.start), c.end);
    CString params, technique;
    {
      CHostAccess access(m_score);
      gen.Generate(request, &params, &technique, m_score);
    }
    EXPECT_EQ(seenStart, 16 * q) << c.end;
    EXPECT_EQ(seenEnd, c.seenEnd) << c.end;
  }
}

// A setup stored in the profile is what a new symbol starts from for a level-2 client only.
TEST_F(ArticulatedSong, AStoredSetupIsANewSymbolsDefaultForALevelTwoClient) {
  const CArtParam param;
  const LONG q = m_score->m_nTicksPerQuarter;
  CArt* model = Bar();
  ASSERT_EQ(Write(m_score, m_midi, m_block, model), 1);
  CArtGenerators::SaveSetupValue(33, param.SetAccentAmount(At(model, 1)->m_params, 30));  // acc1: +30
  for (LONG level : {1, 2}) {
    m_score->m_nClientLevel = level;
    CArt* g = NoteGroup(m_score, m_midi, m_block, 8 * q * level, {{0, 64, DWORD(q)}});
    At(g, 0)->m_accent = 9;
    At(g, 0)->m_velocity = 80;
    ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1) << level;
    EXPECT_EQ(At(g, 0)->m_pRealBlk->GetHead()->m_bytes[1], level == 2 ? 110 : 100) << level;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kProfileKey) + "\\ScoreSetup").c_str(), 0, KEY_WRITE, &key) ==
      ERROR_SUCCESS) {
    RegDeleteValueA(key, "acc1");
    RegCloseKey(key);
  }
}

TEST_F(ArticulatedSong, AConfirmedAccentIsAppliedAndStored) {
  m_score->m_nClientLevel = 2;
  CArt* g = Bar();
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  m_doc->ClearUndoHistory();
  const CArtParam param;
  m_setup = [&](BYTE kind, CScoreItem*, const CString& record, CScoreDoc*, const CArt*) {
    EXPECT_EQ(kind, 33);
    return param.SetAccentAmount(record, 30);
  };
  NOTEDATA note{};
  note.lineId = -1;
  note.requestFlags = 32;
  ASSERT_EQ(m_data->BeginEdit(), S_OK);
  EXPECT_EQ(m_data->ScoreArticulation(m_midi, m_block, nullptr, g->m_art, 1, note, 0), S_OK);
  ASSERT_EQ(m_data->EndEdit(), S_OK);
  CArt* succ = Newest();
  ASSERT_NE(succ, g);
  EXPECT_EQ(At(succ, 1)->m_pRealBlk->GetHead()->m_bytes[1], 110);
  const auto events = Events(m_score, m_midi, m_block);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1].velocity, 110);
  WCHAR* name = nullptr;
  ASSERT_EQ(Song().EventList()->GetUndoName(&name, FALSE), S_OK);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(name)), u"Score Articulation");
  CoTaskMemFree(name);

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kProfileKey) + "\\ScoreSetup").c_str(), 0, KEY_READ, &key),
            ERROR_SUCCESS);
  BYTE buf[100] = {};
  DWORD size = sizeof buf, type = 0;
  EXPECT_EQ(RegQueryValueExA(key, "acc1", nullptr, &type, buf, &size), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(Hex(buf, size), "10" "30303030303030" "091E00" "30303030303030303030");
}

TEST_F(ArticulatedSong, ACancelledSetupStoresNothing) {
  m_score->m_nClientLevel = 2;
  CArt* g = Bar();
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  const CString before = At(g, 1)->m_params;
  auto stored = [] {
    std::string value = "none";
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, (std::string(kProfileKey) + "\\ScoreSetup").c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
      return value;
    BYTE buf[100] = {};
    DWORD size = sizeof buf, type = 0;
    if (RegQueryValueExA(key, "acc1", nullptr, &type, buf, &size) == ERROR_SUCCESS) value = Hex(buf, size);
    RegCloseKey(key);
    return value;
  };
  const std::string profile = stored();
  m_setup = [](BYTE, CScoreItem*, const CString&, CScoreDoc*, const CArt*) { return CString(); };
  CArtGenerators gen(m_score->m_nTicksPerQuarter);
  gen.m_setup = m_setup;
  ArtRequest request{};
  request.art = g->m_art;
  request.index = 1;  // the accent
  request.note.requestFlags = 32;
  CString params, technique;
  EXPECT_EQ(gen.Generate(request, &params, &technique, m_score), 0);
  EXPECT_EQ(At(g, 1)->m_params, before);
  EXPECT_EQ(stored(), profile);
}

TEST_F(ArticulatedSong, ARequestBeyondTheGroupGeneratesNothing) {
  CArt* g = Bar();
  ASSERT_EQ(Write(m_score, m_midi, m_block, g), 1);
  m_setup = [](BYTE, CScoreItem*, const CString& record, CScoreDoc*, const CArt*) { return record; };
  CArtGenerators gen(m_score->m_nTicksPerQuarter);
  gen.m_setup = m_setup;
  ArtRequest request{};
  request.art = g->m_art;
  request.index = 4;
  request.note.requestFlags = 32;
  CString params, technique;
  EXPECT_EQ(gen.Generate(request, &params, &technique, m_score), 0);
  request.index = 1;
  EXPECT_EQ(gen.Generate(request, &params, &technique, m_score), 1);
  EXPECT_EQ(params, At(g, 1)->m_params);
}

}  // namespace
}  // namespace zep::score::test
