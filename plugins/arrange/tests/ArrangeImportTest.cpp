// The arrangement of an earlier sequencer's song file taken into the arranger: chunk images
// built byte by byte, read by the editor of a document in the program's host, and a song file
// of that kind opened by the host, whose arranger takes the arrangement when it connects.
#include <cstring>

#include "main/files/tests/TnqBuilder.h"
#include "plugins/arrange/doc/StyleImport.h"
#include "plugins/arrange/tests/ArrangeFixture.h"

namespace arrangetest {
namespace {

using tnqtest::Be16;
using tnqtest::Be32;
using tnqtest::Bytes;
using tnqtest::Chunk;
using tnqtest::Var;

// Pattern data: each call a delta in file ticks and one event.
struct Pattern {
  Bytes b;
  Pattern& Note(uint32_t delta, uint8_t channel, uint8_t key, uint8_t velocity, uint32_t gate) {
    Var(b, delta);
    b.insert(b.end(), {uint8_t(0x90 | channel), key, velocity});
    Var(b, gate);
    return *this;
  }
  Pattern& Raw(uint32_t delta, std::initializer_list<uint8_t> bytes) {
    Var(b, delta);
    b.insert(b.end(), bytes);
    return *this;
  }
};

struct Block {
  uint8_t mutes[16] = {};
  uint8_t numerator = 3, power = 2;
  uint32_t measureClock = 1440, sectionClock = 1440;
  uint8_t style[3] = {0x06, 0x1A, 0x80};
  uint32_t top = 1920, end = 3840;
  uint32_t setup[16] = {};
  uint32_t section[16] = {};
  uint8_t destination[16];
  std::string file = "Imported.sty", styleName = "Imported", sectionName = "Main A";
  Block() {
    for (int j = 0; j < 16; ++j) destination[j] = uint8_t(j);
  }
  Bytes Build() const {
    Bytes b(mutes, mutes + 16);
    b.insert(b.end(), {numerator, power});
    Be32(b, measureClock);
    Be32(b, sectionClock);
    b.push_back(0);
    b.insert(b.end(), style, style + 3);
    Be32(b, top);
    Be32(b, end);
    b.resize(70, 0);
    for (uint32_t s : setup) Be32(b, s);
    for (int j = 0; j < 16; ++j) {
      Be32(b, section[j]);
      Bytes table(77, 0);
      table[0] = uint8_t(j);
      std::memcpy(&table[1], j == 2 ? "Bass    " : "Part    ", 8);
      table[9] = destination[j];
      table[11 + 0] = table[11 + 4] = table[11 + 7] = 1;  // note flags C, E, G
      for (int k = 0; k < 35; ++k) table[23 + k] = 1;
      table[58 + 3] = 0;  // table 0
      table[58 + 6] = 127;  // high limit
      table[67] = 0x12;  // extension word, high byte first
      table[68] = 0x34;
      b.insert(b.end(), table.begin(), table.end());
    }
    for (const std::string* s : {&file, &styleName, &sectionName}) {
      b.push_back(uint8_t(s->size()));
      b.insert(b.end(), s->begin(), s->end());
    }
    return b;
  }
};

struct Settings {
  int8_t transpose[16] = {};
  uint8_t info[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};  // the transposition switches
  uint8_t solo[16] = {}, mute[16] = {};
  uint8_t setupChannel = 0;
  uint32_t blockCount = 1;  // what the song reader takes at byte 2
  Bytes Build() const {
    Bytes b = {0, 0};
    Be32(b, blockCount);
    b.resize(39, 0);
    for (int8_t t : transpose) b.push_back(uint8_t(t));
    b.insert(b.end(), info, info + 16);
    b.insert(b.end(), solo, solo + 16);
    b.insert(b.end(), mute, mute + 16);
    b.push_back(setupChannel);
    return b;
  }
};

Bytes Header(uint8_t format, uint16_t resolution, uint16_t tracks = 0) {
  Bytes h = {format, 0};
  Be16(h, tracks);
  Be32(h, 0);  // no song blocks
  Be16(h, resolution);
  h.resize(16, 0);
  Bytes out;
  Chunk(out, "S4WH", h);
  return out;
}

// A whole image: header, the three pattern chunks (0 never referred to, 1 the bass's setup,
// 2 its section), the settings and one block.
struct Image {
  uint8_t format = 4;
  uint16_t resolution = 480;
  bool settings = true;
  Settings st;
  Block block;
  Pattern setup, section;
  size_t cut = 0;  // bytes the block chunk lacks at its end
  Image() {
    st.transpose[10] = -2;
    st.info[8] = 0;
    st.mute[10] = 1;
    st.solo[8] = 1;
    block.mutes[11] = 1;
    block.setup[10] = 1;
    block.section[2] = 2;
    block.destination[2] = 10;
    setup.Raw(0, {0xC2, 33});
    section.Note(0, 2, 48, 100, 240)
        .Note(480, 2, 52, 90, 0)
        .Raw(240, {0xB2, 7, 100})
        .Raw(0, {0xF0, 5, 0x41, 0x10, 0x42, 0x12, 0xF7})
        .Raw(0, {0xFF, 0x01, 3, 'a', 'b', 'c'})
        .Note(240, 2, 55, 80, 480)
        .Raw(0, {0x82, 55, 0})  // a note-off ends the chunk
        .Note(480, 2, 60, 80, 480);
  }
  Bytes Build() const {
    Bytes out = Header(format, resolution);
    Chunk(out, "S4WB", {0, 0xC2, 1});
    Chunk(out, "S4WB", setup.b);
    Chunk(out, "S4WB", section.b);
    if (settings) Chunk(out, "S4ST", st.Build());
    Bytes sb = block.Build();
    sb.resize(sb.size() - cut);
    Chunk(out, "S4SB", sb);
    return out;
  }
};

// Tracks on the channels of parts 8 (Rhythm1) and 10 (Bass).
const char* kPartTracks =
    "0, 0, Header, 1, 3, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n1, 7680, End_track\n"
    "2, 0, Start_track\n2, 0, Title_t, \"Drums\"\n2, 0, Note_on_c, 8, 36, 90\n2, 480, Note_off_c, 8, 36, 0\n"
    "2, 7680, End_track\n"
    "3, 0, Start_track\n3, 0, Title_t, \"Bass\"\n3, 0, Note_on_c, 10, 36, 90\n3, 480, Note_off_c, 10, 36, 0\n"
    "3, 7680, End_track\n0, 0, End_of_file\n";

class Import : public ArrangeTest {
 protected:
  void SetUp() override {
    ArrangeTest::SetUp();
    if (HasFatalFailure()) return;
    LoadCsv(kPartTracks);
    AddPorts();
    m_doc = Connect();
    ASSERT_NE(m_doc, nullptr);
    m_ed = m_doc->GetEditor();
    ASSERT_EQ(m_ed->GetTimeBase(), 960);
    m_ed->SetPartTrk(8, Tracks()[1]);
    m_ed->SetPartTrk(10, Tracks()[2]);
  }
  void Run(const Bytes& image) {
    m_ed->ImportStyle(WriteFile("old.tnq", std::vector<BYTE>(image.begin(), image.end())).c_str());
    Settle();
  }
  static std::vector<std::pair<int64_t, int>> Times(const arrange::StyleEventList& l) {
    std::vector<std::pair<int64_t, int>> out;
    for (const arrange::StyleEvent& e : l) out.push_back({e.rec.time, static_cast<int>(e.rec.kind)});
    return out;
  }
  CArrangeDoc* m_doc = nullptr;
  CEditor* m_ed = nullptr;
};

TEST_F(Import, PartSettingsAndABlockWithItsPatternsComeBackInOneStep) {
  Run(Image().Build());
  ASSERT_EQ(m_ed->GetCountStyle(), 1);
  POSITION p = m_ed->GetHeadStylePos();
  CStyleBlk* blk = nullptr;
  ASSERT_TRUE(m_ed->GetNextStyle(p, &blk));
  EXPECT_TRUE(blk->m_visible);
  // R 480 in a song of 960: block times doubled, the measure clock as it stands.
  EXPECT_EQ(blk->GetTimeTop(), 3840u);
  EXPECT_EQ(blk->GetTimeEnd(), 7680u);
  EXPECT_EQ(blk->GetSectionClock(), 2880u);
  EXPECT_EQ(blk->GetMeasClock(), 1440u);
  EXPECT_EQ(blk->GetNumerator(), 3);
  EXPECT_EQ(std::vector<int>(blk->m_tempo, blk->m_tempo + 3), (std::vector<int>{0x06, 0x1A, 0x80}));
  EXPECT_EQ(blk->GetMute(11), 1);
  EXPECT_EQ(blk->GetMute(10), 0);
  EXPECT_EQ(blk->GetFileName(), "Imported.sty");
  EXPECT_EQ(blk->GetStyleName(), "Imported");
  EXPECT_EQ(blk->GetSectionName(), "Main A");
  // The bass's channel table, its target part and its big-endian word.
  EXPECT_EQ(blk->m_channelMap[2], 10);
  EXPECT_EQ(blk->m_tables[2].destination, 10);
  EXPECT_EQ(std::string(blk->m_tables[2].name, 4), "Bass");
  EXPECT_EQ(blk->m_tables[2].extensionWord, 0x1234);
  EXPECT_EQ(blk->m_tables[2].noteFlags[4], 1);
  EXPECT_EQ(blk->m_tables[2].highLimit, 127);
  // Section events up to the note-off, doubled; a gate of 0 lasts a tick.
  const arrange::StyleEventList& bass = blk->m_lists[arrange::kParts + 2];
  EXPECT_EQ(Times(bass), (std::vector<std::pair<int64_t, int>>{
                             {0, MPEVENT_NOTE}, {960, MPEVENT_NOTE}, {1440, MPEVENT_CONTROL}, {1920, MPEVENT_NOTE}}));
  ASSERT_EQ(bass.size(), 4u);
  EXPECT_EQ(bass[0].rec.duration, 480u);
  EXPECT_EQ(bass[1].rec.duration, 1u);
  EXPECT_EQ(bass[3].rec.duration, 960u);
  EXPECT_EQ(bass[0].rec.bytes[0], 48);
  EXPECT_EQ(bass[0].rec.bytes[1], 100);
  EXPECT_EQ(bass[0].rec.bytes[2], 0x40);
  for (const arrange::StyleEvent& e : bass) {
    EXPECT_EQ(e.rec.channel, 10u);
    EXPECT_EQ(e.rec.track, Tracks()[2]);
  }
  // The exclusive message goes with channel 0's; the setup chunk gave the bass its program.
  ASSERT_EQ(blk->m_lists[arrange::kParts].size(), 1u);
  EXPECT_EQ(blk->m_lists[arrange::kParts][0].data, (std::vector<BYTE>{0x41, 0x10, 0x42, 0x12, 0xF7}));
  ASSERT_EQ(blk->m_lists[2].size(), 1u);
  EXPECT_EQ(blk->m_lists[2][0].rec.kind, static_cast<DWORD>(MPEVENT_PROGRAM));
  EXPECT_EQ(blk->m_lists[2][0].rec.bytes[0], 33);
  // Part settings on the part tracks, the setup switch on the editor.
  EXPECT_EQ(m_ed->GetPartTranspose(10), -2);
  EXPECT_EQ(m_ed->GetPartInfo(8), 0);
  EXPECT_EQ(m_ed->GetPartInfo(10), 1);
  EXPECT_TRUE(m_ed->IsPartMute(10));
  EXPECT_FALSE(m_ed->IsPartMute(8));
  EXPECT_TRUE(m_ed->IsPartSolo(8));
  EXPECT_EQ(m_ed->GetSetupChannel(), 0u);
  // One undoable step: undoing it hides the block again.
  WCHAR* name = nullptr;
  ASSERT_TRUE(m_doc->GetUndoName(&name, FALSE));
  EXPECT_EQ(CString(name), "Create Style Block");
  CoTaskMemFree(name);
  ASSERT_TRUE(m_doc->Undo(FALSE));
  Settle();
  EXPECT_FALSE(blk->m_visible);
  EXPECT_EQ(m_ed->GetPartTranspose(10), 0);
  EXPECT_EQ(m_ed->GetPartInfo(8), 1);
}

TEST_F(Import, AResolutionThatDoesNotDivideTakesTheExactRatioAndCarriesTheRest) {
  Image image;
  image.resolution = 384;  // 960 / 384 = 2.5
  image.block.top = 1536;
  image.block.end = 3072;
  image.section = Pattern().Note(1, 2, 48, 100, 1).Note(1, 2, 50, 100, 3).Note(1, 2, 52, 100, 0);
  Run(image.Build());
  ASSERT_EQ(m_ed->GetCountStyle(), 1);
  POSITION p = m_ed->GetHeadStylePos();
  CStyleBlk* blk = nullptr;
  ASSERT_TRUE(m_ed->GetNextStyle(p, &blk));
  EXPECT_EQ(blk->GetTimeTop(), 3840u);
  EXPECT_EQ(blk->GetTimeEnd(), 7680u);
  const arrange::StyleEventList& bass = blk->m_lists[arrange::kParts + 2];
  ASSERT_EQ(bass.size(), 3u);
  // 2.5, 5 and 7.5 ticks: the half carried from the first delta into the second.
  EXPECT_EQ(bass[0].rec.time, 2);
  EXPECT_EQ(bass[1].rec.time, 5);
  EXPECT_EQ(bass[2].rec.time, 7);
  EXPECT_EQ(bass[0].rec.duration, 2u);
  EXPECT_EQ(bass[1].rec.duration, 7u);
  EXPECT_EQ(bass[2].rec.duration, 1u);
}

TEST_F(Import, FilesThatBringNothingAndBlocksThatAreLeftOut) {
  struct Case {
    const char* what;
    void (*change)(Image&);
    bool settingsTaken;
  };
  const Case cases[] = {
      {"blocks without settings", [](Image& i) { i.settings = false; }, false},
      {"a format above 15", [](Image& i) { i.format = 16; }, false},
      {"a resolution of 0", [](Image& i) { i.resolution = 0; }, false},
      {"a section name cut off", [](Image& i) { i.cut = 2; }, true},
      {"a block without its part records", [](Image& i) { i.cut = 29 + 200; }, true},
      {"block times past 32 bits", [](Image& i) { i.block.end = 0xF0000000u; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image;
    c.change(image);
    Run(image.Build());
    EXPECT_EQ(m_ed->GetCountStyle(), 0);
    EXPECT_EQ(m_ed->GetPartTranspose(10), c.settingsTaken ? -2 : 0);
    WCHAR* name = nullptr;
    const bool step = m_doc->GetUndoName(&name, FALSE) && name && *name;
    CoTaskMemFree(name);
    EXPECT_EQ(step, c.settingsTaken);
    if (step) {
      ASSERT_TRUE(m_doc->Undo(FALSE));
      Settle();
    }
  }
  // Not such a file at all, and no file.
  m_ed->ImportStyle((m_dir / "missing.tnq").string().c_str());
  Run(Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0});
  EXPECT_EQ(m_ed->GetCountStyle(), 0);
}

TEST_F(Import, EveryCutOfTheImageAddsNoBlock) {
  const Bytes whole = Image().Build();
  for (size_t n = 0; n < whole.size(); ++n) {
    arrange::ImportedArrangement got;
    const std::vector<BYTE> cut(whole.begin(), whole.begin() + static_cast<long>(n));
    arrange::ReadArrangementImage(cut, 960, m_ed->GetPartTrkArray(), 1, m_doc, &got);
    EXPECT_TRUE(got.blocks.empty()) << n;
  }
  arrange::ImportedArrangement got;
  EXPECT_TRUE(arrange::ReadArrangementImage(std::vector<BYTE>(whole.begin(), whole.end()), 960, m_ed->GetPartTrkArray(),
                                            1, m_doc, &got));
  EXPECT_EQ(got.blocks.size(), 1u);
}

TEST_F(Import, AnEditorLoadedFromItsSavedStateTakesNothing) {
  const std::vector<BYTE> state = Save(m_doc);
  ASSERT_EQ(Load(m_doc, state), S_OK);
  Run(Image().Build());
  EXPECT_EQ(m_ed->GetCountStyle(), 0);
}

// A song file of the earlier kind opened by the host: the arranger connected to it makes its
// part tracks and takes the file's arrangement.
TEST_F(ArrangeTest, ASongOfTheEarlierKindBringsItsArrangementWhenTheArrangerConnects) {
  // The song: a conductor block placed over four measures; the arrangement's chunks follow
  // the song's, its pattern chunks numbered after the song's one block.
  tnqtest::File song;
  song.blocks.push_back(tnqtest::Events().Meter(0, 4, 2).Tempo(0, 500000).b);
  tnqtest::Track conductor;
  conductor.placements.push_back({1, 0, 4 * 1920, 0, "Conductor"});
  song.tracks.push_back(conductor);
  Bytes out = song.Build();
  out[16] = 480 >> 8;
  out[17] = 480 & 0xFF;
  Image image;
  Chunk(out, "S4ST", image.st.Build());
  Chunk(out, "S4SB", image.block.Build());
  Chunk(out, "S4WB", image.setup.b);
  Chunk(out, "S4WB", image.section.b);
  const std::string path = WriteFile("old.tnq", std::vector<BYTE>(out.begin(), out.end()));
  SongFileState state;
  ASSERT_TRUE(OpenSongFile(*m_song, path.c_str(), &state));
  m_song->SetPathName(path);  // as the program's song document does
  m_song->ClearUndoHistory();
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  Settle();
  CEditor* ed = doc->GetEditor();
  ASSERT_EQ(ed->GetCountStyle(), 1);
  ASSERT_NE(ed->GetPartTrk(10), nullptr);
  EXPECT_EQ(ed->GetPartTranspose(10), -2);
  EXPECT_TRUE(ed->IsPartMute(10));
  POSITION p = ed->GetHeadStylePos();
  CStyleBlk* blk = nullptr;
  ASSERT_TRUE(ed->GetNextStyle(p, &blk));
  EXPECT_EQ(blk->GetTimeTop(), 3840u);
  ASSERT_FALSE(blk->m_lists[arrange::kParts + 2].empty());
  EXPECT_EQ(blk->m_lists[arrange::kParts + 2][0].rec.track, ed->GetPartTrk(10));
}

}  // namespace
}  // namespace arrangetest
