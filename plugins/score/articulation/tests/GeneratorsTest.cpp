// The articulation generators on score objects without a song: the kind of a symbol, the
// staccato-family lengths, accents and forte-piano expression, metronome tempo and the score
// marker, with the records brought up to date from the symbols.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <tuple>
#include <vector>

#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/ArtRamps.h"
#include "plugins/score/articulation/ArtRecords.h"
#include "plugins/score/articulation/Articulation.h"
#include "plugins/score/data/PosList1.h"

namespace zep::score {
namespace {

ArtRequest Request(BYTE mode, DWORD flags, LONG line = -1) {
  ArtRequest r{};
  r.note.mode = mode;
  r.note.requestFlags = flags;
  r.note.lineId = line;
  return r;
}

// The control changes of a block: time and value, each checked for its controller.
std::vector<std::pair<LONG, BYTE>> Controls(const CRealBlk* block, BYTE controller) {
  std::vector<std::pair<LONG, BYTE>> out;
  for (POSITION p = block->GetHeadPosition(); p;) {
    const CEvnt* ev = block->GetNext(p);
    EXPECT_EQ(ev->m_kind, kEvControl);
    EXPECT_EQ(ev->m_bytes[0], controller);
    out.push_back({ev->m_time, ev->m_bytes[1]});
  }
  return out;
}

// A mark group of one mark, rebuilt without a song; null when the rebuild fails.
CMark* RebuiltMark(CArt* group, BYTE symbol, DWORD length) {
  auto* m = new CMark;
  m->m_kind = symbol;
  m->m_length = length;
  group->m_objects.Append(m);
  CArtGenerators gen(480);
  return gen.Rebuild(nullptr, nullptr, group, nullptr) ? m : nullptr;
}

TEST(ArtKinds, TheSymbolAskedForGivesTheKind) {
  CNote guitar;
  guitar.m_guitar = 0x43;
  CNote bare;
  CNote lines;
  lines.SetLine(0, 1, 7);
  lines.SetLine(1, 6, 8);
  CNote tech5, tech6;
  tech5.SetLine(2, 5, 9);
  tech6.SetLine(2, 6, 9);
  CNote accented;
  accented.m_accent = 9;
  accented.m_staccato = 3;
  CMark dynamic, metronome, tempo;
  dynamic.m_kind = 16;
  metronome.m_kind = 43;
  tempo.m_kind = 44;
  const struct {
    const char* what;
    const CScoreItem* item;
    ArtRequest request;
    BYTE kind;  // 0: none
  } cases[] = {
      {"choking vibrato", &guitar, Request(0, 192), 71},
      {"vibrato", &guitar, Request(0, 128), 59},
      {"bend amount", &guitar, Request(0, 64), 54},
      {"no guitar flags", &bare, Request(0, 192), 0},
      {"no guitar flags, vibrato", &bare, Request(0, 128), 0},
      {"slur", &lines, Request(1, 0, 7), 0},
      {"arpeggio down", &lines, Request(1, 0, 8), 24},
      {"hammer-on code 5", &tech5, Request(1, 0, 9), 62},
      {"hammer-on code 6", &tech6, Request(1, 0, 9), 62},
      {"acc1", &accented, Request(0, 32), 33},
      {"staccatissimo", &accented, Request(0, 16), 30},
      {"unknown flags", &accented, Request(0, 8), 0},
      {"fffff", &dynamic, Request(2, 0), 17},
      {"metronome", &metronome, Request(2, 0), 0},
      {"tempo change", &tempo, Request(2, 0), 51},
      {"a mark asked as a note", &dynamic, Request(0, 32), 0},
  };
  for (const auto& c : cases) {
    BYTE kind = 0;
    EXPECT_EQ(CArtGenerators::ResolveKind(c.item, c.request, &kind), c.kind ? TRUE : FALSE) << c.what;
    if (c.kind) {
      EXPECT_EQ(kind, c.kind) << c.what;
    }
  }
  EXPECT_STREQ(CArtGenerators::KindKey(30), "stacatissimo");
  EXPECT_EQ(CArtGenerators::KindKey(65), nullptr);
}

TEST(ArtLengths, AStaccatoKeepsItsRateOfABeatOfTheMeter) {
  // The beat is four quarters divided by the meter record's third word: 960 ticks for a
  // quarter-note meter (word 2) at 480 ticks a quarter, 640 for an eighth-note meter (word 3).
  const struct {
    LONG resolution;
    LONG rate;
    DWORD length;
    DWORD meter;  // the meter record's third word
    DWORD shortened;
  } cases[] = {
      {480, 50, 480, 2, 240},     // a quarter: within the beat, half of it
      {480, 50, 960, 2, 480},     // a half note is one beat long
      {480, 50, 1920, 2, 1440},   // a whole note loses what a beat would
      {480, 50, 720, 3, 400},     // a dotted quarter in 6/8
      {480, 50, 1440, 3, 1120},   // a dotted half in 6/8
      {480, 150, 240, 2, 360},    // tenuto lengthens a note within the beat
      {480, 150, 1920, 2, 1920},  // but never a longer one
      {480, 100, 1920, 2, 1920},
      {480, 100, 480, 3, 480},
      {480, 0, 480, 2, 0},
      {480, 0, 1920, 2, 960},
      {480, 50, 480, 0, 480},     // no meter word: a beat of 0, so the note loses nothing
      {960, 30, 1920, 2, 576},    // the default staccato on a half note
  };
  for (const auto& c : cases) {
    CNoteLength rule(c.resolution);
    rule.m_rate = c.rate;
    EXPECT_EQ(rule.Shorten(c.length, c.meter), c.shortened)
        << c.length << " at " << c.rate << "% with meter word " << c.meter;
  }
  EXPECT_EQ(CNoteLength(480).GetBeatLength(2), 960);
  EXPECT_EQ(CNoteLength(480).GetBeatLength(3), 640);
  EXPECT_EQ(CNoteLength(480).GetBeatLength(0), 0);
}

// A note of the given symbols in a one-note group, rebuilt without a song.
class Rebuilt : public ::testing::Test {
 protected:
  Rebuilt() {
    if (const char* art = std::getenv("ZEP_ARTDATA")) m_gen.m_templateRoot = art;
  }
  CNote* Note(BYTE pitch, BYTE velocity, DWORD length) {
    auto* n = new CNote;
    n->m_pitch = pitch;
    n->m_velocity = velocity;
    n->m_length = length;
    n->m_channel = 2;
    n->SetLine(3, 3, 0);
    m_group.m_objects.Append(n);
    return n;
  }
  int Rebuild() { return m_gen.Rebuild(nullptr, nullptr, &m_group, nullptr); }
  static std::vector<std::pair<LONG, BYTE>> Expression(const CNote* n) {
    std::vector<std::pair<LONG, BYTE>> out;
    if (!n->m_pCtrlBlk) return out;
    for (POSITION p = n->m_pCtrlBlk->GetHeadPosition(); p;) {
      const CEvnt* ev = n->m_pCtrlBlk->GetNext(p);
      if (ev->m_kind == kEvControl && ev->m_bytes[0] == 11) out.push_back({ev->m_time, ev->m_bytes[1]});
    }
    return out;
  }
  CArt m_group{1};
  CArtGenerators m_gen{480};
  CArtParam m_param;
};

TEST_F(Rebuilt, AccentsRaiseTheFirstNoteAndTheirDefaultsComeFromTheSymbol) {
  CNote* acc1 = Note(64, 80, 480);
  acc1->m_accent = 9;
  CNote* sfz = Note(60, 100, 480);
  sfz->m_accent = 1;
  sfz->m_timeOffset = 480;
  CNote* none = Note(62, 70, 480);
  none->m_accent = 12;
  none->m_timeOffset = 960;
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(acc1->m_pRealBlk->GetHead()->m_bytes[1], 100);
  EXPECT_EQ(sfz->m_pRealBlk->GetHead()->m_bytes[1], 127);  // 130 held at the top
  EXPECT_EQ(sfz->m_pRealBlk->GetHead()->m_time, 480);      // at its time offset
  EXPECT_EQ(none->m_pRealBlk->GetHead()->m_bytes[1], 70);
  BYTE amount = 0;
  ASSERT_TRUE(m_param.GetAccentAmount(acc1->m_params, &amount));
  EXPECT_EQ(amount, 20);
  BYTE kind = 0;
  ASSERT_TRUE(m_param.GetAccentKind(acc1->m_params, &kind));
  EXPECT_EQ(kind, 9);

  // A record made for the symbol stays byte for byte; a changed amount is generated.
  sfz->m_params = m_param.SetAccentAmount(sfz->m_params, 20);
  const CString kept = sfz->m_params;
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(sfz->m_params, kept);
  EXPECT_EQ(sfz->m_pRealBlk->GetHead()->m_bytes[1], 120);
  // A mark among the notes cannot take an accent.
  CMark mark;
  EXPECT_EQ(m_gen.GenerateAccent(&mark), 0);
}

TEST_F(Rebuilt, FortePianoShapesTheExpressionOverTheNote) {
  const struct {
    BYTE code;
    DWORD length;
    BYTE start, end;
    std::vector<std::pair<LONG, BYTE>> expression;
  } cases[] = {
      {7, 480, 127, 64, {{240, 127}, {360, 48}, {720, 64}}},  // fp: the dip 120 ticks in
      {7, 100, 127, 64, {{240, 127}, {339, 48}, {340, 64}}},  // a short note dips just before its end
      {8, 480, 48, 96, {{240, 48}, {720, 96}}},               // pf: no dip
  };
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* n = Note(60, 90, c.length);
    n->m_timeOffset = 240;
    n->m_accent = c.code;
    ASSERT_EQ(Rebuild(), 1);  // the record is made for the symbol
    n->m_params = m_param.SetAccentEndAmount(m_param.SetAccentAmount(n->m_params, c.start), c.end);
    ASSERT_EQ(Rebuild(), 1);
    EXPECT_EQ(Expression(n), c.expression) << int{c.code} << " " << c.length;
    EXPECT_EQ(n->m_pRealBlk->GetHead()->m_bytes[1], 90);
  }
}

TEST_F(Rebuilt, TheStaccatoFamilyShortensAndTheFermataOnlySounds) {
  CNote* staccato = Note(60, 90, 960);
  staccato->m_staccato = 1;
  CNote* fermata = Note(72, 90, 960);
  fermata->m_staccato = 5;
  CNote* plain = Note(62, 90, 960);
  plain->SetLine(3, 0, -1);  // no symbol at all
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(staccato->m_pRealBlk->GetHead()->m_length, 960u * 30 / 100);  // one beat of 4/4 long
  EXPECT_EQ(fermata->m_pRealBlk->GetHead()->m_length, 960u);
  LONG rate = 0;
  ASSERT_TRUE(m_param.GetStaccatoRate(fermata->m_params, &rate));
  EXPECT_EQ(rate, 50);  // stored for its setup
  EXPECT_EQ(plain->m_pRealBlk, nullptr);  // without notation nothing of it is generated
  EXPECT_EQ(plain->m_pCtrlBlk, nullptr);
  EXPECT_EQ(staccato->m_pCtrlBlk, nullptr);  // an empty controller block goes
}

// A note's sections are made anew in their order (ornament, link, staccato, accent, bend, span):
// the first that fails ends the update, and the later ones keep what they had.
TEST_F(Rebuilt, TheSectionsAreUpdatedInOrderUpToTheFirstFailure) {
  CNote* n = Note(60, 90, 480);
  n->m_staccato = 1;
  ASSERT_EQ(Rebuild(), 1);
  BYTE kind = 0;
  ASSERT_TRUE(m_param.GetStaccatoKind(n->m_params, &kind));
  ASSERT_EQ(kind, 1);
  // The staccato symbol changes and a portamento link comes with an unreadable technique record.
  n->m_staccato = 2;
  n->m_lineCodes[2] = 2;
  n->m_technique = CString("\x10", 1);
  EXPECT_EQ(Rebuild(), 0);
  ASSERT_TRUE(m_param.GetStaccatoKind(n->m_params, &kind));
  EXPECT_EQ(kind, 1) << "the link section comes before the staccato section";
}

TEST_F(Rebuilt, SlursHoldToTheNextNoteAndTiesMerge) {
  struct Spec {
    LONG offset;
    BYTE pitch;
    DWORD length;
    BYTE code;         // slur and tie line code
    BYTE ornament = 0;
  };
  const struct {
    const char* what;
    std::vector<Spec> notes;
    std::vector<std::pair<DWORD, BYTE>> sounded;  // each note's first event: length, velocity; {} none
  } cases[] = {
      {"slur", {{0, 60, 200, 1}, {480, 62, 200, 1}}, {{480, 90}, {200, 90}}},
      {"slur to a note at the same time", {{0, 60, 200, 1}, {0, 64, 200, 1}}, {{1, 90}, {200, 90}}},
      // The tied-to note's silenced event is dropped at the end.
      {"tie", {{0, 60, 480, 2}, {480, 60, 480, 2}}, {{960, 90}, {}}},
      {"tie of two keys", {{0, 60, 480, 2}, {480, 62, 480, 2}}, {{480, 90}, {480, 90}}},
      // The mordent's notes: the main note first, 60 ticks.
      {"tie to an ornament", {{0, 60, 480, 2}, {480, 60, 480, 2, 5}}, {{480, 90}, {60, 90}}},
  };
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    std::vector<CNote*> notes;
    for (const Spec& s : c.notes) {
      CNote* n = Note(s.pitch, 90, s.length);
      n->m_timeOffset = s.offset;
      n->SetLine(0, s.code, 0);
      n->m_ornament = s.ornament;
      notes.push_back(n);
    }
    ASSERT_EQ(Rebuild(), 1) << c.what;
    for (size_t i = 0; i < notes.size(); ++i) {
      if (c.sounded[i] == std::pair<DWORD, BYTE>{}) {
        EXPECT_TRUE(notes[i]->IsRealBlkEmpty()) << c.what << " " << i;
        continue;
      }
      ASSERT_FALSE(notes[i]->IsRealBlkEmpty()) << c.what << " " << i;
      const CEvnt* ev = notes[i]->m_pRealBlk->GetHead();
      EXPECT_EQ(ev->m_length, c.sounded[i].first) << c.what << " " << i;
      EXPECT_EQ(ev->m_bytes[1], c.sounded[i].second) << c.what << " " << i;
    }
  }
  CNote lone;
  EXPECT_EQ(CArtGenerators::FindNextOnLine(&lone, &m_group), nullptr);  // no line, no neighbour
}

TEST_F(Rebuilt, AnArpeggioSpreadsItsChordOverItsLength) {
  const struct {
    const char* what;
    BYTE code;
    std::vector<std::pair<BYTE, DWORD>> notes;      // pitch, length, all at 0, in list order
    std::vector<std::pair<LONG, DWORD>> sounded;  // each note's event: time, length
  } cases[] = {
      {"upward", 5, {{67, 480}, {60, 480}, {64, 480}}, {{120, 360}, {0, 480}, {60, 420}}},
      {"downward", 6, {{67, 480}, {60, 480}, {64, 480}}, {{0, 480}, {120, 360}, {60, 420}}},
      {"a short note", 5, {{60, 480}, {64, 50}}, {{0, 480}, {120, 1}}},
      {"equal pitches", 5, {{60, 480}, {60, 480}}, {{0, 480}, {120, 360}}},
  };
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    std::vector<CNote*> notes;
    for (auto [pitch, length] : c.notes) {
      CNote* n = Note(pitch, 90, length);
      n->SetLine(1, c.code, 0);
      notes.push_back(n);
    }
    ASSERT_EQ(Rebuild(), 1) << c.what;
    for (size_t i = 0; i < notes.size(); ++i) {
      const CEvnt* ev = notes[i]->m_pRealBlk->GetHead();
      EXPECT_EQ(ev->m_time, c.sounded[i].first) << c.what << " " << i;
      EXPECT_EQ(ev->m_length, c.sounded[i].second) << c.what << " " << i;
    }
  }
  // A chord whose setup was edited and not yet copied to its notes (state 2), or whose state
  // cannot be read (a record of a note's length in a format this build does not know, left as
  // it is by the record update), is not spread, and the rebuild goes on.
  for (const bool readable : {true, false}) {
    m_group.m_objects.DeleteAll();
    std::vector<CNote*> chord;
    for (BYTE pitch : {60, 64}) {
      CNote* n = Note(pitch, 90, 480);
      n->SetLine(1, 5, 0);
      ASSERT_TRUE(EnsureNoteRecord(n));
      n->m_params = m_param.SetSpanLength(m_param.SetSpanMark(m_param.SetSpanKind(n->m_params, 5), 2), 120);
      chord.push_back(n);
    }
    if (!readable) {
      CString foreign('\0', 21);
      foreign.SetAt(0, '\x11');
      chord[0]->m_params = chord[1]->m_params = foreign;
    }
    ASSERT_EQ(Rebuild(), 1) << readable;
    for (CNote* n : chord) {
      ASSERT_FALSE(n->IsRealBlkEmpty()) << int{n->m_pitch} << readable;
      EXPECT_EQ(n->m_pRealBlk->GetHead()->m_time, 0) << int{n->m_pitch} << readable;
    }
    if (!readable) continue;
    // The run leaves the chord pending: the next one spreads it.
    for (CNote* n : chord) {
      BYTE state = 9;
      ASSERT_TRUE(m_param.GetSpanMark(n->m_params, &state));
      EXPECT_EQ(state, 0) << int{n->m_pitch};
    }
    ASSERT_EQ(Rebuild(), 1);
    EXPECT_EQ(chord[0]->m_pRealBlk->GetHead()->m_time, 0);
    EXPECT_EQ(chord[1]->m_pRealBlk->GetHead()->m_time, 120);
  }
  // A chord note without a line number has no chord to spread.
  m_group.m_objects.DeleteAll();
  Note(60, 90, 480)->SetLine(1, 5, -1);
  EXPECT_EQ(Rebuild(), 0);
}

TEST_F(Rebuilt, ATremoloRepeatsTheNoteInItsUnit) {
  const struct {
    BYTE code;
    DWORD length;
    std::vector<std::pair<LONG, DWORD>> events;
  } cases[] = {
      {9, 500, {{960, 120}, {1080, 120}, {1200, 120}, {1320, 120}, {1440, 20}}},
      {8, 240, {{960, 120}, {1080, 120}}},  // eighths halved on an eighth note
      {10, 120, {{960, 60}, {1020, 60}}},
  };
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* n = Note(60, 90, c.length);
    n->m_timeOffset = 960;
    n->m_ornament = c.code;
    // A tremolo set up without its template file.
    ASSERT_TRUE(EnsureNoteRecord(n));
    n->m_params = m_param.SetOrnamentHumanize(m_param.SetOrnamentKind(n->m_params, c.code), 0);
    ASSERT_EQ(Rebuild(), 1);
    std::vector<std::pair<LONG, DWORD>> got;
    for (POSITION p = n->m_pRealBlk->GetHeadPosition(); p;) {
      const CEvnt* ev = n->m_pRealBlk->GetNext(p);
      got.push_back({ev->m_time, ev->m_length});
    }
    EXPECT_EQ(got, c.events) << int{c.code};
  }
}

TEST_F(Rebuilt, ATremoloTemplateMissingFailsAndOneReadAsNothingLeavesTheNoteSilent) {
  const std::string root = ::testing::TempDir() + "/zep_tremolo_artdata";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root + "/Trml");
  { std::ofstream(root + "/Trml/trml03.mid") << "not a MIDI file"; }
  m_gen.m_templateRoot = root;
  const struct {
    const char* what;
    BYTE number;
    int result;
  } cases[] = {{"no file of the number", 4, 0}, {"a file that holds no template", 3, 1}};
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* n = Note(60, 90, 480);
    n->m_ornament = 9;
    ASSERT_TRUE(EnsureNoteRecord(n));
    n->m_params = m_param.SetOrnamentHumanize(m_param.SetOrnamentKind(n->m_params, 9), 1);
    n->m_params = m_param.SetOrnamentTemplate(n->m_params, c.number);
    EXPECT_EQ(Rebuild(), c.result) << c.what;
    EXPECT_TRUE(n->IsRealBlkEmpty()) << c.what;
  }
  std::filesystem::remove_all(root);
}

TEST(ArtBends, BendCodesGiveTheirShareOfTheRange) {
  const struct {
    LONG range;
    std::vector<LONG> amounts;  // codes 1 .. 6
  } cases[] = {{12, {341, 682, 1364, 2046, 2728, 3410}}, {2, {2047, 4095, 8190, 12285, 16380, 20475}},
               {0, {0, 0, 0, 0, 0, 0}}};
  for (const auto& c : cases) {
    std::vector<LONG> got;
    for (BYTE code = 1; code <= 6; ++code) {
      LONG a = -1;
      EXPECT_EQ(CArtGenerators::GetBendAmount(c.range, code, 0, &a), 1);
      got.push_back(a);
    }
    EXPECT_EQ(got, c.amounts) << c.range;
  }
  LONG a = 0;
  EXPECT_EQ(CArtGenerators::GetBendAmount(12, 0x40, 50, &a), 1);
  EXPECT_EQ(a, 341);
  EXPECT_EQ(CArtGenerators::GetBendAmount(12, 0x80, 200, &a), 1);
  EXPECT_EQ(a, 1364);
  EXPECT_EQ(CArtGenerators::GetBendAmount(12, 0x20, 0, &a), 0);
  EXPECT_STREQ(CArtGenerators::BendKey(0xC3), "chovib");
  EXPECT_STREQ(CArtGenerators::BendKey(0x03), "1u");
  EXPECT_STREQ(CArtGenerators::BendKey(0x80), "guitar tril");
}

// The controller block of a note: (time, controller or -1 for a bend, value).
std::vector<std::tuple<LONG, int, LONG>> ControllerEvents(const CNote* n) {
  std::vector<std::tuple<LONG, int, LONG>> out;
  if (!n->m_pCtrlBlk) return out;
  for (POSITION p = n->m_pCtrlBlk->GetHeadPosition(); p;) {
    const CEvnt* ev = n->m_pCtrlBlk->GetNext(p);
    if (ev->m_kind == kEvPitchBend)
      out.emplace_back(ev->m_time, -1, ev->m_bytes[1] * 128 + ev->m_bytes[0]);
    else
      out.emplace_back(ev->m_time, ev->m_bytes[0], ev->m_bytes[1]);
  }
  return out;
}

// The pitch bends of a note's controller block: (time, value).
std::vector<std::pair<LONG, LONG>> Bends(const CNote* n) {
  std::vector<std::pair<LONG, LONG>> out;
  for (const auto& [time, controller, value] : ControllerEvents(n))
    if (controller == -1) out.push_back({time, value});
  return out;
}

void ExpectOneBendPerTick(const std::vector<std::pair<LONG, LONG>>& bends) {
  for (size_t i = 1; i < bends.size(); ++i) EXPECT_LT(bends[i - 1].first, bends[i].first) << "two bends at one tick";
}

TEST_F(Rebuilt, AChokeRampsToItsBendAndResetsAfterTheNote) {
  CNote* n = Note(60, 90, 480);
  n->m_guitar = 2;  // a half tone
  ASSERT_EQ(Rebuild(), 1);
  const auto events = ControllerEvents(n);
  ASSERT_GE(events.size(), 6u);
  // The sensitivity of 12 semitones first: the default interval of 240 gives steps of 5.
  EXPECT_EQ(events[0], std::make_tuple(0, 101, 0));
  EXPECT_EQ(events[1], std::make_tuple(5, 100, 0));
  EXPECT_EQ(events[2], std::make_tuple(10, 6, 12));
  // The ramp's end reaches the bent value at the note's end, then the centre after the reset delay.
  EXPECT_EQ(events[events.size() - 2], std::make_tuple(480, -1, 8192 + 682));
  EXPECT_EQ(events.back(), std::make_tuple(490, -1, 8192));
  for (size_t i = 3; i + 1 < events.size(); ++i) EXPECT_GE(std::get<0>(events[i]), 10) << i;
}

TEST_F(Rebuilt, AGuitarTrillAlternatesTheNoteAndItsBend) {
  CNote* n = Note(60, 90, 480);
  n->m_guitar = 0x80;
  ASSERT_EQ(Rebuild(), 1);
  std::vector<LONG> values;
  for (const auto& [time, controller, value] : ControllerEvents(n))
    if (controller == -1) values.push_back(value);
  ASSERT_GE(values.size(), 4u);
  EXPECT_EQ(values[0], 8192);
  EXPECT_EQ(values[1], 9556);  // two semitones of 200 cents at range 12
  EXPECT_EQ(values[2], 8192);
  EXPECT_EQ(values.back(), 8192);  // the reset

  // A trill so fast that its first pairs fall on the tick where the bend sensitivity has settled
  // (15): a point there is given once, and a pair whose first point would repeat it is skipped.
  n->m_technique = m_param.SetBendSpeed(n->m_technique, 40);  // a period of 12 ticks
  ASSERT_EQ(Rebuild(), 1);
  const std::vector<std::pair<LONG, LONG>> bends = Bends(n);
  ASSERT_GE(bends.size(), 5u);
  const std::vector<std::pair<LONG, LONG>> head(bends.begin(), bends.begin() + 5);
  EXPECT_EQ(head, (std::vector<std::pair<LONG, LONG>>{{15, 8192}, {24, 8192}, {30, 9556}, {36, 8192}, {42, 9556}}));
  ExpectOneBendPerTick(bends);

  // An unknown bend fails the step.
  m_group.m_objects.DeleteAll();
  Note(60, 90, 480)->m_guitar = 0x20;
  EXPECT_EQ(Rebuild(), 0);
}

// A vibrato so fast that its first half periods end before the bend sensitivity has settled
// (tick 12): no bend goes out before the sensitivity, from any half period, and no tick gets
// two bends; the first is the first rise's top, at the settled tick.
TEST_F(Rebuilt, AFastVibratoBendsOnlyOnceTheSensitivityIsSet) {
  CNote* n = Note(60, 90, 480);
  n->m_guitar = 0x40;
  ASSERT_EQ(Rebuild(), 1);
  n->m_technique = m_param.SetBendInterval(n->m_technique, 4);  // the sensitivity at 0, 4 and 8
  n->m_technique = m_param.SetBendSpeed(n->m_technique, 34);    // half periods of 7 ticks
  ASSERT_EQ(Rebuild(), 1);
  const std::vector<std::pair<LONG, LONG>> bends = Bends(n);
  ASSERT_GE(bends.size(), 3u);
  EXPECT_EQ(bends[0], std::make_pair(LONG{12}, LONG{8192 + 204}));
  EXPECT_EQ(bends[1], std::make_pair(LONG{14}, LONG{8192}));
  ExpectOneBendPerTick(bends);
}

TEST(ArtGliss, AChromaticRunSharesItsTimeOut) {
  auto note = [](LONG time, BYTE key) {
    RunNote n;
    n.m_time = time;
    n.m_bytes[0] = key;
    n.m_bytes[1] = 90;
    return n;
  };
  const struct {
    RunNote from, to;
    std::vector<std::tuple<LONG, BYTE, DWORD>> run;
  } cases[] = {
      {note(0, 60), note(1000, 65), {{0, 60, 200}, {200, 61, 200}, {400, 62, 200}, {600, 63, 200}, {800, 64, 200}}},
      {note(0, 60), note(1002, 64), {{0, 60, 250}, {251, 61, 250}, {502, 62, 250}, {752, 63, 250}}},
      {note(0, 64), note(400, 60), {{0, 64, 100}, {100, 63, 100}, {200, 62, 100}, {300, 61, 100}}},
      {note(0, 60), note(1000, 61), {}},  // a semitone needs no run
      {note(500, 60), note(500, 67), {}},
  };
  for (const auto& c : cases) {
    std::vector<std::tuple<LONG, BYTE, DWORD>> got;
    for (const RunNote& n : CArtGenerators::ChromaticRun(c.from, c.to))
      got.emplace_back(n.m_time, n.m_bytes[0], n.m_duration);
    EXPECT_EQ(got, c.run) << int{c.to.m_bytes[0]} << " at " << c.to.m_time;
  }
}

// A template of `n` notes 40 ticks apart, 40 long, keys from 60 and velocities from 80 up.
void GlissTemplate(int n, CPosList1* tpl) {
  for (int i = 0; i < n; ++i) {
    CPos1* e = nullptr;
    ASSERT_TRUE(tpl->AddNew(&e));
    e->m_kind = kEvNote;
    e->m_time = 40 * i;
    e->m_duration = 40;
    e->m_bytes[0] = static_cast<BYTE>(60 + i);
    e->m_bytes[1] = static_cast<BYTE>(80 + i);
  }
}

TEST(ArtGliss, AKeyboardRunKeepsTheStartingKeysColour) {
  auto note = [](LONG time, BYTE key) {
    RunNote n;
    n.m_time = time;
    n.m_bytes[0] = key;
    n.m_bytes[1] = 90;
    n.m_channel = 3;
    return n;
  };
  const struct {
    const char* what;
    int notes;
    RunNote from, to;
    bool made;
    std::vector<int> keys;
    std::vector<LONG> times;
    std::vector<int> velocities;
  } cases[] = {
      {"white", 7, note(0, 60), note(1600, 67), true, {60, 62, 64, 65}, {0, 400, 800, 1200}, {90, 91, 92, 93}},
      {"black", 7, note(0, 61), note(1600, 70), true, {61, 63, 66, 68}, {0, 400, 800, 1200}, {90, 91, 92, 93}},
      {"down", 7, note(0, 72), note(700, 60), true, {72, 71, 69, 67, 65, 64, 62}, {0, 100, 200, 300, 400, 500, 600},
       {90, 91, 92, 93, 94, 95, 96}},
      {"one key", 7, note(0, 60), note(480, 62), true, {}, {}, {}},
      {"lengthened once", 7, note(0, 60), note(400, 77), true, {60, 62, 64, 65, 67, 69, 71, 72, 74, 76},
       {0, 40, 80, 120, 160, 200, 240, 280, 320, 360}, {90, 91, 92, 93, 94, 95, 96, 90, 91, 92}},
      // Twice by three notes: nine of the ten keys, the template's keys kept.
      {"lengthened twice", 3, note(0, 60), note(360, 77), true, {60, 61, 62, 60, 61, 62, 60, 61, 62},
       {0, 40, 80, 120, 160, 200, 240, 280, 320}, {80, 81, 82, 80, 81, 82, 80, 81, 82}},
      {"one note to lengthen", 1, note(0, 60), note(480, 77), false, {}, {}, {}},
      {"a semitone", 7, note(0, 60), note(480, 61), false, {}, {}, {}},
      {"no time", 7, note(480, 60), note(480, 67), false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    CPosList1 tpl;
    GlissTemplate(c.notes, &tpl);
    std::vector<RunNote> run;
    ASSERT_EQ(CArtGenerators::TemplateRun(tpl, c.from, c.to, &run), c.made) << c.what;
    std::vector<int> keys, velocities;
    std::vector<LONG> times;
    for (const RunNote& n : run) {
      keys.push_back(n.m_bytes[0]);
      velocities.push_back(n.m_bytes[1]);
      times.push_back(n.m_time);
      EXPECT_EQ(n.m_channel, 3u);
    }
    EXPECT_EQ(keys, c.keys) << c.what;
    EXPECT_EQ(times, c.times) << c.what;
    EXPECT_EQ(velocities, c.velocities) << c.what;
  }  // Template notes without length fit nowhere: no run rather than a division by zero.
  CPosList1 flat;
  GlissTemplate(7, &flat);
  for (POSITION p = flat.GetHeadPosition(); p;) {
    CPos1* e = flat.GetNext(p);
    e->m_time = 0;
    e->m_duration = 0;
  }
  std::vector<RunNote> run;
  EXPECT_FALSE(CArtGenerators::TemplateRun(flat, note(0, 60), note(480, 67), &run));
}

TEST_F(Rebuilt, AKeyboardGlissandoPlaysItsTemplate) {
  CNote* from = Note(60, 90, 1000);
  from->SetLine(1, 1, 0);
  CNote* to = Note(67, 90, 480);
  to->m_timeOffset = 1000;
  to->SetLine(1, 1, 0);
  ASSERT_EQ(Rebuild(), 1);  // the keyboard type and template 1 by default
  std::vector<std::tuple<LONG, int, DWORD, int>> got;
  for (POSITION p = from->m_pRealBlk->GetHeadPosition(); p;) {
    const CEvnt* ev = from->m_pRealBlk->GetNext(p);
    got.emplace_back(ev->m_time, ev->m_bytes[0], ev->m_length, ev->m_bytes[1]);
  }
  // Four white keys over the thousand ticks, in the first four notes of the template's rhythm.
  EXPECT_EQ(got, (std::vector<std::tuple<LONG, int, DWORD, int>>{
                     {0, 60, 250, 90}, {250, 62, 250, 91}, {500, 64, 250, 92}, {750, 65, 250, 93}}));
  // A template that is not on disk fails the step.
  from->m_params = m_param.SetSpanTemplate(from->m_params, 9);
  EXPECT_EQ(Rebuild(), 0);
}

TEST_F(Rebuilt, AGlissandoRunsToItsPartner) {
  CNote* from = Note(60, 90, 1000);
  from->SetLine(1, 1, 0);
  CNote* to = Note(65, 90, 480);
  to->m_timeOffset = 1000;
  to->SetLine(1, 1, 0);
  ASSERT_EQ(Rebuild(), 1);
  from->m_params = m_param.SetSpanMode(from->m_params, 0);  // the chromatic type
  ASSERT_EQ(Rebuild(), 1);
  std::vector<std::pair<LONG, BYTE>> got;
  for (POSITION p = from->m_pRealBlk->GetHeadPosition(); p;) {
    const CEvnt* ev = from->m_pRealBlk->GetNext(p);
    got.push_back({ev->m_time, ev->m_bytes[0]});
  }
  EXPECT_EQ(got, (std::vector<std::pair<LONG, BYTE>>{{0, 60}, {200, 61}, {400, 62}, {600, 63}, {800, 64}}));
  EXPECT_EQ(from->m_pRealBlk->GetHead()->m_length, 200u);
  EXPECT_EQ(to->m_pRealBlk->GetCount(), 1);
  // An arpeggio's partner is the next higher pitch of its line, whatever its time.
  CArt chord(10);
  auto* low = new CNote;
  low->m_pitch = 60;
  auto* high = new CNote;
  high->m_pitch = 67;
  auto* mid = new CNote;
  mid->m_pitch = 64;
  mid->m_timeOffset = 480;
  for (CNote* n : {low, high, mid}) {
    n->SetLine(1, 5, 2);
    chord.m_objects.Append(n);
  }
  EXPECT_EQ(CArtGenerators::FindLinePartner(low, &chord), mid);
  EXPECT_EQ(CArtGenerators::FindLinePartner(high, &chord), nullptr);
}

TEST(ArtTempo, MetronomeMarksGiveOneTempoEvent) {
  const struct {
    DWORD bpm;
    BYTE code;
    DWORD microseconds;  // of the mark, before the limits
    DWORD written;
  } cases[] = {
      {120, 1, 500000, 500000}, {60, 2, 666666, 666666}, {400, 1, 150000, 200000},
      {10, 1, 6000000, 3000000}, {0, 1, 0, 200000},  // no beats per minute: no metronome
      {120, 9, 0, 200000},
  };
  for (const auto& c : cases) {
    CArt group(3);
    auto* m = new CMark;
    m->m_kind = 43;
    m->m_markWord = c.bpm;
    m->m_markByte = c.code;
    group.m_objects.Append(m);
    EXPECT_EQ(CArtGenerators::MetronomeMicroseconds(m), c.microseconds) << c.bpm;
    CArtGenerators gen(480);
    for (int i = 0; i < 2; ++i) ASSERT_EQ(gen.Rebuild(nullptr, nullptr, &group, nullptr), 1);
    ASSERT_EQ(m->m_pRealBlk->GetCount(), 1) << c.bpm;  // one event however often rebuilt
    const CEvnt* ev = m->m_pRealBlk->GetHead();
    ASSERT_EQ(ev->m_dataLength, 4u);
    EXPECT_EQ(ev->m_pData[0], 0x51);
    EXPECT_EQ((DWORD{ev->m_pData[1]} << 16) | (DWORD{ev->m_pData[2]} << 8) | ev->m_pData[3], c.written) << c.bpm;
  }
  EXPECT_EQ(CArtGenerators::MicrosecondsToBpm(500000), 120);
  EXPECT_EQ(CArtGenerators::MicrosecondsToBpm(100000), 300);
  EXPECT_EQ(CArtGenerators::MicrosecondsToBpm(0), 300);
}

std::vector<std::pair<LONG, BYTE>> Entries(CPosList1* list) {
  std::vector<std::pair<LONG, BYTE>> out;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CPos1* e = list->GetNext(p);
    out.push_back({e->m_time, e->m_bytes[1]});
  }
  delete list;
  return out;
}

TEST(ArtCurves, RampsStepFromTheStartToTheEndValue) {
  const struct {
    const char* what;
    BYTE from, to;
    LONG start, end, interval, curve;
    std::vector<std::pair<LONG, BYTE>> entries;
  } cases[] = {
      {"straight", 80, 127, 0, 1920, 480, 0, {{0, 80}, {480, 91}, {960, 103}, {1440, 115}, {1920, 127}}},
      {"falling", 127, 80, 0, 1920, 480, 0, {{0, 127}, {480, 116}, {960, 104}, {1440, 92}, {1920, 80}}},
      {"slow start", 80, 127, 0, 1920, 960, 16, {{0, 80}, {960, 81}, {1920, 127}}},
      {"fast start", 80, 127, 0, 1920, 960, -16, {{0, 80}, {960, 125}, {1920, 127}}},
      {"no span", 80, 127, 500, 500, 480, 0, {{500, 127}}},
      {"no interval", 80, 127, 0, 1920, 0, 0, {{0, 80}, {1920, 127}}},
  };
  for (const auto& c : cases) {
    CArtCurve curve;
    curve.m_curve = c.curve;
    EXPECT_EQ(Entries(curve.MakeExpressionRamp(c.from, c.start, c.to, c.end, c.interval)), c.entries) << c.what;
  }
  for (int p : {0, 60, 100, 127}) {
    EXPECT_EQ(CArtCurve::Shape(p, 0), p);
    EXPECT_EQ(CArtCurve::Shape(p, -16), 127 - CArtCurve::Shape(127 - p, 16)) << p;
  }
  EXPECT_EQ(CArtCurve::Shape(100, 16), 38);  // the table itself
}

TEST(ArtCurves, BendAndTempoRampsAndTheirValues) {
  // Bend values in two data bytes: kept to 14 bits, and joined back.
  const struct {
    LONG value;
    BYTE low, high;
    LONG joined;
  } bends[] = {{8192, 0, 64, 8192}, {16383, 127, 127, 16383}, {20000, 127, 127, 16383}, {-5, 0, 0, 0}};
  for (const auto& b : bends) {
    CPos1 e;
    CArtCurve::SetBendBytes(b.value, &e);
    EXPECT_EQ((std::pair<int, int>{e.m_bytes[0], e.m_bytes[1]}), (std::pair<int, int>{b.low, b.high})) << b.value;
    EXPECT_EQ(CArtCurve::Join14(e.m_bytes[0], e.m_bytes[1]), b.joined) << b.value;
  }
  BYTE low = 0, high = 0;
  EXPECT_TRUE(CArtCurve::Split14(0x2A55, &low, &high));
  EXPECT_EQ((std::pair<int, int>{low, high}), (std::pair<int, int>{0x55, 0x54}));
  EXPECT_EQ(CArtCurve::Join14(0xFF, 0xFF), 0x3FFF);  // each part is seven bits
  // A pitch-bend ramp leaves out what comes before its first emitted time, never its end.
  auto bendEntries = [](CPosList1* list) {
    std::vector<std::pair<LONG, LONG>> out;
    for (POSITION p = list->GetHeadPosition(); p;) {
      const CPos1* e = list->GetNext(p);
      EXPECT_EQ(e->m_kind, 2048u);
      out.push_back({e->m_time, CArtCurve::Join14(e->m_bytes[0], e->m_bytes[1])});
    }
    delete list;
    return out;
  };
  CArtCurve curve;
  EXPECT_EQ(bendEntries(curve.MakePitchBendRamp(8192, 0, 12288, 960, 0, 0, 480)),
            (std::vector<std::pair<LONG, LONG>>{{0, 8192}, {480, 10223}, {960, 12288}}));
  EXPECT_EQ(bendEntries(curve.MakePitchBendRamp(8192, 0, 12288, 960, 0, 1, 480)),
            (std::vector<std::pair<LONG, LONG>>{{480, 10223}, {960, 12288}}));
  EXPECT_EQ(bendEntries(curve.MakePitchBendRamp(8192, 0, 12288, 960, 0, 2000, 480)),
            (std::vector<std::pair<LONG, LONG>>{{960, 12288}}));
  EXPECT_EQ(bendEntries(curve.MakePitchBendRamp(0, 0, 30000, 960, 0, 0, 960)),
            (std::vector<std::pair<LONG, LONG>>{{0, 0}, {960, 16383}}));
  // Tempos move as unsigned numbers and end on the end tempo.
  EXPECT_EQ(curve.InterpolateTempo(120, 60, 0, 0), 120u);
  EXPECT_EQ(curve.InterpolateTempo(60, 120, 64, 0), 90u);
  EXPECT_EQ(curve.InterpolateTempo(120, 60, 64, 0), 90u);
  std::unique_ptr<CPosList1> tempo(curve.MakeTempoRamp(120, 0, 60, 1920, 960));
  ASSERT_TRUE(tempo && tempo->GetCount() == 3);
  EXPECT_EQ(tempo->GetHead()->m_duration, 500000u);
  EXPECT_EQ(tempo->GetTail()->m_duration, 1000000u);
  EXPECT_EQ(tempo->GetTail()->m_bytes[0], 81);
  // 128 data intervals or more are fine enough.
  const struct {
    LONG start, end, interval;
    bool fine;
  } spans[] = {{0, 128 * 15, 15, true}, {0, 128 * 15 - 1, 15, false}, {0, 1920, 0, false}, {1920, 0, 1, false},
               {5, 5, 1, false}};
  for (const auto& f : spans)
    EXPECT_EQ(CArtCurve::IsFineEnough(f.start, f.end, f.interval), f.fine) << f.end << " " << f.interval;
}

TEST(ArtCurves, HairpinDefaultsAndTheEnvelopeAroundANote) {
  const struct {
    BYTE symbol, start, end;
    std::pair<LONG, BYTE> first, last;
  } hairpins[] = {
      {1, 0, 0, {0, 80}, {960, 127}},   // rising: 80 to 127
      {3, 0, 0, {0, 127}, {960, 80}},   // falling: 127 to 80
      {0, 100, 0, {0, 100}, {960, 127}},
      {9, 0, 50, {0, 0}, {960, 50}},    // no hairpin symbol: no default
  };
  for (const auto& h : hairpins) {
    CHairpinRamp ramp(480);
    EXPECT_EQ(ramp.m_interval, 480);
    const auto entries = Entries(ramp.Build(0, h.start, 960, h.end, h.symbol));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front(), h.first) << int{h.symbol};
    EXPECT_EQ(entries.back(), h.last) << int{h.symbol};
  }
  // The note's entries with expression around them: the start level before the note, the dip
  // right after it, the end level before the first later note at or after its end.
  auto around = [](bool three, std::initializer_list<std::pair<LONG, DWORD>> notes) {
    CPosList1 list;
    for (const auto& [time, length] : notes) {
      CPos1* e = NewEntry(&list, time, 64, 60, 90);
      e->m_duration = length;
      e->m_channel = 3;
    }
    CExprEnvelope envelope(960);
    envelope.m_startLevel = 100;
    envelope.m_endLevel = 70;
    std::unique_ptr<CPosList1> out(three ? envelope.MakeThreePoint(list) : envelope.MakeTwoPoint(list));
    std::vector<std::string> lines;
    for (POSITION p = out->GetHeadPosition(); p;) {
      const CPos1* e = out->GetNext(p);
      lines.push_back(std::to_string(e->m_time) + (e->m_kind == 64 ? " note" : " cc" + std::to_string(e->m_bytes[0]) +
                                                                           "=" + std::to_string(e->m_bytes[1])) +
                      " ch" + std::to_string(e->m_channel));
    }
    return lines;
  };
  EXPECT_EQ(around(true, {{1000, 100}}),
            (std::vector<std::string>{"1000 cc11=100 ch3", "1000 note ch3", "1099 cc11=48 ch3", "1100 cc11=70 ch3"}));
  EXPECT_EQ(around(true, {{0, 480}, {480, 240}}),
            (std::vector<std::string>{"0 cc11=100 ch3", "0 note ch3", "120 cc11=48 ch3", "480 cc11=70 ch3",
                                      "480 note ch3"}));
  EXPECT_EQ(around(false, {{0, 480}, {240, 120}}),
            (std::vector<std::string>{"0 cc11=100 ch3", "0 note ch3", "240 note ch3", "480 cc11=70 ch3"}));
}

TEST(ArtDynamics, LevelsAndHairpinsBecomeExpression) {
  const struct {
    BYTE symbol;
    DWORD length;
    std::vector<std::pair<LONG, BYTE>> expression;
  } cases[] = {
      {10, 0, {{0, 64}}},  // mp
      {16, 0, {{0, 127}}},
      {1, 1920, {{0, 80}, {480, 91}, {960, 103}, {1440, 115}, {1920, 127}}},  // cresc
      {3, 960, {{0, 127}, {480, 104}, {960, 80}}},                           // decresc
  };
  for (const auto& c : cases) {
    CArt group(6);
    const CMark* m = RebuiltMark(&group, c.symbol, c.length);
    ASSERT_NE(m, nullptr) << int{c.symbol};
    EXPECT_EQ(Controls(m->m_pRealBlk, 11), c.expression) << int{c.symbol};
  }
  // A hairpin of no length keeps what it had; a stored start of 0 starts from the default.
  CArt group(7);
  auto* m = new CMark;
  m->m_kind = 0;
  m->m_length = 0;
  CRealBlk* block = nullptr;
  CEvnt* kept = nullptr;
  ASSERT_TRUE(m->CreateRealBlk(&block) && block->AddNewEvnt(&kept));
  group.m_objects.Append(m);
  CArtGenerators gen(480);
  ASSERT_EQ(gen.Rebuild(nullptr, nullptr, &group, nullptr), 1);
  EXPECT_EQ(m->m_pRealBlk->GetHead(), kept);
  const CArtParam param;
  m->m_params = param.SetDynStart(m->m_params, 0);
  m->m_length = 480;
  ASSERT_EQ(gen.Rebuild(nullptr, nullptr, &group, nullptr), 1);
  EXPECT_EQ(m->m_pRealBlk->GetHead()->m_bytes[1], 80);
}

TEST(ArtTempo, TempoChangesStepOrRampThroughTheirRange) {
  const CArtParam param;
  const struct {
    const char* what;
    LONG start, end, from, to;
    BYTE type;
    std::vector<std::pair<LONG, DWORD>> events;  // time from the mark, microseconds
  } cases[] = {
      {"steps", 0, 3840, 100, 140, 0, {{0, 600000}, {3840, 428571}}},
      {"one point", 0, 0, 100, 140, 0, {{0, 428571}}},
      {"ramp", 0, 960, 120, 60, 1, {{0, 500000}, {480, 659340}, {960, 1000000}}},
  };
  for (const auto& c : cases) {
    CArt group(8);
    auto* m = new CMark;
    m->m_kind = 44;
    group.m_objects.Append(m);
    CArtGenerators gen(960);
    ASSERT_EQ(gen.Rebuild(nullptr, nullptr, &group, nullptr), 1) << c.what;  // the record for the mark
    CString r = param.SetTempoStartTime(m->m_params, c.start);
    r = param.SetTempoEndTime(r, c.end);
    r = param.SetTempoStart(r, c.from);
    r = param.SetTempoEnd(r, c.to);
    m->m_params = param.SetTempoType(r, c.type);
    ASSERT_EQ(gen.Rebuild(nullptr, nullptr, &group, nullptr), 1) << c.what;
    std::vector<std::pair<LONG, DWORD>> got;
    for (POSITION p = m->m_pRealBlk->GetHeadPosition(); p;) {
      const CEvnt* ev = m->m_pRealBlk->GetNext(p);
      got.push_back({ev->m_time, (DWORD{ev->m_pData[1]} << 16) | (DWORD{ev->m_pData[2]} << 8) | ev->m_pData[3]});
    }
    EXPECT_EQ(got, c.events) << c.what;
  }
}

TEST(ArtPedal, PedalMarksPressAndReleaseTheSustain) {
  const struct {
    BYTE symbol;
    DWORD length;
    std::vector<std::pair<LONG, BYTE>> events;
  } cases[] = {{26, 960, {{0, 127}, {960, 0}}}, {26, 0, {{0, 127}}}, {27, 480, {{0, 0}}}};
  for (const auto& c : cases) {
    CArt group(9);
    const CMark* m = RebuiltMark(&group, c.symbol, c.length);
    ASSERT_NE(m, nullptr) << int{c.symbol};
    EXPECT_EQ(Controls(m->m_pRealBlk, 64), c.events) << int{c.symbol} << " " << c.length;
  }
}

TEST(ArtApply, ApplyKeepsTheMarkBranchesAndNeedsTheRequestedObject) {
  // A metronome mark whose records are stored by the articulation command keeps its tempo.
  CArt group(4);
  auto* m = new CMark;
  m->m_kind = 43;
  m->m_markWord = 120;
  m->m_markByte = 1;
  group.m_objects.Append(m);
  CArtGenerators gen(480);
  ArtRequest request = Request(2, 0);
  request.index = 0;
  ASSERT_EQ(gen.Apply(&group, request, CString(), CString(), nullptr), 1);
  ASSERT_NE(m->m_pRealBlk, nullptr);
  EXPECT_EQ(m->m_pRealBlk->GetHead()->m_pData[0], 0x51);
  // A note whose symbol had no record yet regenerates from its defaults, not from blanks.
  CArt notes(5);
  auto* n = new CNote;
  n->m_staccato = 1;
  n->m_length = 480;
  n->m_velocity = 90;
  notes.m_objects.Append(n);
  ASSERT_EQ(gen.Apply(&notes, request, CString(), CString(), nullptr), 1);
  EXPECT_EQ(n->m_pRealBlk->GetHead()->m_length, 144u);  // 30 percent of a beat
  request.index = 1;
  EXPECT_EQ(gen.Apply(&notes, request, CString(), CString(), nullptr), 0);
}


TEST(ArtTemplates, FileNamesFoldersAndCodes) {
  CArtParam param;
  const struct {
    BYTE type, number;
    const char* name;
    const char* folder;
  } cases[] = {
      {5, 2, "mord02.mid", "Mordent/"}, {7, 12, "tril12.mid", "Trill/"}, {2, 3, "turn03.mid", "TenkaiTurn/"},
      {1, 1, "turn01.mid", "Turn/"},    {4, 3, "mord03.mid", "FukuPrallTriller/"}, {9, 1, "trml01.mid", "Trml/"},
      {11, 1, "", nullptr},             {0, 1, "", nullptr},
  };
  for (const auto& c : cases) {
    CNote n;
    n.m_ornament = c.type;
    ASSERT_TRUE(EnsureNoteRecord(&n));
    n.m_params = param.SetOrnamentTemplate(n.m_params, c.number);
    EXPECT_EQ(CArtGenerators::GetTemplateFileName(&n), CString(c.name)) << int{c.type};
    CString folder;
    EXPECT_EQ(CArtGenerators::GetTemplateFolder(c.type, &folder), c.folder != nullptr) << int{c.type};
    if (c.folder) {
      EXPECT_EQ(folder, CString(c.folder));
    }
  }
  const struct {
    BYTE code;
    bool ok;
    int high, low;
  } codes[] = {{0x25, true, 2, 5}, {0x00, true, 0, 0}, {0x53, true, 5, 3}, {0x26, false, 0, 0}, {0x60, false, 0, 0}};
  for (const auto& c : codes) {
    int high = -1, low = -1;
    EXPECT_EQ(CArtGenerators::SplitCode(c.code, &high, &low), c.ok) << int{c.code};
    if (c.ok) {
      EXPECT_EQ(std::make_pair(high, low), std::make_pair(c.high, c.low));
    }
  }
}

TEST_F(Rebuilt, OrnamentsSoundTheirShippedTemplates) {
  const struct {
    const char* what;
    BYTE ornament;
    BYTE pitch;
    DWORD length;
    std::vector<std::pair<BYTE, LONG>> notes;  // key, time
  } cases[] = {
      {"turn on E", 1, 64, 480, {{65, 0}, {64, 120}, {62, 240}, {64, 360}}},
      {"inverted turn on E", 2, 64, 960, {{62, 0}, {64, 240}, {65, 480}, {64, 720}}},
      {"pralltriller", 3, 67, 480, {{67, 0}, {69, 60}, {67, 120}}},
      {"mordent", 5, 67, 480, {{67, 0}, {65, 60}, {67, 120}}},
      {"double mordent", 6, 60, 480, {{60, 0}, {59, 60}, {60, 120}, {59, 180}, {60, 240}}},
      {"trill on G", 7, 67, 480, {{67, 0}, {69, 120}, {67, 240}, {69, 360}}},
      {"an ornament code past the known ones", 11, 60, 480, {}},
  };
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* n = Note(c.pitch, 90, c.length);
    n->m_timeOffset = 480;
    n->m_ornament = c.ornament;
    ASSERT_EQ(Rebuild(), 1) << c.what;
    std::vector<std::pair<BYTE, LONG>> got;
    for (POSITION p = n->m_pRealBlk ? n->m_pRealBlk->GetHeadPosition() : nullptr; p;) {
      const CEvnt* ev = n->m_pRealBlk->GetNext(p);
      got.push_back({ev->m_bytes[0], ev->m_time - 480});
      EXPECT_EQ(ev->m_channel, 2u) << c.what;
    }
    EXPECT_EQ(got, c.notes) << c.what;
  }
}

TEST_F(Rebuilt, AnOrnamentWithoutItsFileOrWithABadCodeFails) {
  const std::string empty = ::testing::TempDir() + "/zep_no_artdata";
  std::filesystem::create_directories(empty + "/mordent");
  m_gen.m_templateRoot = empty;
  CNote* n = Note(60, 90, 480);
  n->m_ornament = 5;
  EXPECT_EQ(Rebuild(), 0);
  EXPECT_TRUE(!n->m_pRealBlk || n->m_pRealBlk->IsEmpty());
  // A file there that reads as no template leaves the note silent, and the rebuild goes on.
  { std::ofstream(empty + "/mordent/MORD05.MID") << "not a MIDI file"; }
  EXPECT_EQ(Rebuild(), 1);
  EXPECT_TRUE(n->IsRealBlkEmpty());
  // The folder matched without regard to case, the file too.
  std::filesystem::copy_file(std::string(std::getenv("ZEP_ARTDATA") ? std::getenv("ZEP_ARTDATA") : "") + "/Mordent/mord05.mid",
                             empty + "/mordent/MORD05.MID", std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(Rebuild(), 1);
  ASSERT_NE(n->m_pRealBlk, nullptr);
  EXPECT_EQ(n->m_pRealBlk->GetCount(), 3);
  n->m_ornament2 = 0x26;  // a lower code past double sharp
  EXPECT_EQ(Rebuild(), 0);
  std::filesystem::remove_all(empty);
}

TEST_F(Rebuilt, ATremoloBetweenTwoNotesAlternatesThem) {
  const struct {
    const char* what;
    BYTE code;
    DWORD length;
    BYTE mode, number;
    int result;
    std::vector<std::tuple<LONG, BYTE, BYTE, DWORD>> sounded;  // time, key, velocity, length
  } cases[] = {
      {"sixteenth strokes on a half note", 3, 960, 0, 0, 1,
       {{0, 60, 90, 120}, {120, 64, 80, 120}, {240, 60, 90, 120}, {360, 64, 80, 120},
        {480, 60, 90, 120}, {600, 64, 80, 120}, {720, 60, 90, 120}, {840, 64, 80, 120}}},
      {"thirty-second strokes on as long a note", 4, 60, 0, 0, 1, {{0, 60, 90, 30}, {30, 64, 80, 30}}},
      {"the tremolo template, its name matched without regard to case", 3, 960, 1, 1, 1,
       {{0, 60, 90, 120}, {120, 64, 70, 120}, {240, 60, 80, 120}, {360, 64, 70, 120},
        {480, 60, 90, 120}, {600, 64, 70, 120}, {720, 60, 80, 120}, {840, 64, 70, 120}}},
      {"a template that is not there", 3, 960, 1, 12, 0, {}},
  };
  for (const auto& c : cases) {
    m_group.m_objects.DeleteAll();
    CNote* a = Note(60, 90, c.length);
    CNote* b = Note(64, 80, c.length);
    b->m_timeOffset = static_cast<LONG>(c.length);
    for (CNote* n : {a, b}) {
      n->SetLine(1, c.code, 0);
      ASSERT_TRUE(EnsureNoteRecord(n));
      n->m_params = m_param.SetSpanKind(n->m_params, c.code);
      n->m_params = m_param.SetSpanTemplate(m_param.SetSpanMode(n->m_params, c.mode), c.number);
    }
    ASSERT_EQ(Rebuild(), c.result) << c.what;
    if (!c.result) continue;
    std::vector<std::tuple<LONG, BYTE, BYTE, DWORD>> got;
    for (POSITION p = a->m_pRealBlk->GetHeadPosition(); p;) {
      const CEvnt* ev = a->m_pRealBlk->GetNext(p);
      got.emplace_back(ev->m_time, ev->m_bytes[0], ev->m_bytes[1], ev->m_length);
      EXPECT_EQ(ev->m_channel, 2u);
    }
    EXPECT_EQ(got, c.sounded) << c.what;
  }
  // A record of a note's length in a format this build does not know is left as it is by the
  // record update, and its span mode cannot be read: it does not stand for the built-in
  // strokes, the step fails.
  m_group.m_objects.DeleteAll();
  CNote* a = Note(60, 90, 960);
  CNote* b = Note(64, 80, 960);
  b->m_timeOffset = 960;
  for (CNote* n : {a, b}) n->SetLine(1, 3, 0);
  CString foreign('\0', 21);
  foreign.SetAt(0, '\x11');
  a->m_params = foreign;
  EXPECT_EQ(Rebuild(), 0);
}

TEST(ArtTremoloBetween, PatternsKeepANotesOwnEventsCutToTheHalfPeriod) {
  CNote a;
  a.m_pitch = 60;
  a.m_velocity = 90;
  a.m_length = 480;
  a.m_timeOffset = 1000;
  CRealBlk* block = nullptr;
  ASSERT_TRUE(a.CreateRealBlk(&block));
  for (auto [time, key, length] : {std::tuple{1000, 60, 50}, std::tuple{1050, 62, 200}, std::tuple{1100, 64, 10}}) {
    CEvnt* ev = nullptr;
    ASSERT_TRUE(block->AddNewEvnt(&ev));
    ev->m_kind = kEvNote;
    ev->m_time = time;
    ev->m_bytes[0] = static_cast<BYTE>(key);
    ev->m_length = static_cast<DWORD>(length);
  }
  const auto pattern = CArtGenerators::GetTremoloPattern(100, &a);
  std::vector<std::tuple<LONG, BYTE, DWORD>> got;
  for (POSITION p = pattern->GetHeadPosition(); p;) {
    const CPos1* e = pattern->GetNext(p);
    got.emplace_back(e->m_time, e->m_bytes[0], e->m_duration);
  }
  // The third event starts at the half period and ends the pattern.
  EXPECT_EQ(got, (std::vector<std::tuple<LONG, BYTE, DWORD>>{{0, 60, 50}, {50, 62, 50}}));
  const auto pair = CArtGenerators::DescribeTremoloPair(&a, &a);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->GetCount(), 2);
  EXPECT_EQ(CArtGenerators::DescribeTremoloPair(&a, nullptr), nullptr);
  // No period: nothing alternates.
  EXPECT_TRUE(CArtGenerators::AlternatePatterns(0, 480, 0, *pattern, *pattern)->IsEmpty());
}

}  // namespace
}  // namespace zep::score

namespace zep::score {
namespace {

TEST_F(Rebuilt, AChokingVibratoBendsUpThenSwingsBelowItsBend) {
  CNote* n = Note(60, 90, 960);
  n->m_guitar = 0x43;  // a whole tone, then the vibrato
  ASSERT_EQ(Rebuild(), 1);
  const auto events = ControllerEvents(n);
  ASSERT_GE(events.size(), 8u);
  EXPECT_EQ(events[2], std::make_tuple(10, 6, 12));
  // The fast default curve reaches the bend (two of 682) early; the repeats of it at the end are
  // gone, and the vibrato swings from the depth of 50 cents below it back up, ending below it.
  const std::vector<std::pair<LONG, LONG>> bends = Bends(n);
  EXPECT_GE(bends.front().first, 15);  // after the sensitivity settled
  const auto top = std::find(bends.begin(), bends.end(), std::make_pair(LONG{660}, LONG{9556}));
  ASSERT_NE(top, bends.end());
  for (auto b = bends.begin(); b != top; ++b) EXPECT_LT(b->second, 9556) << b->first;
  const std::vector<std::pair<LONG, LONG>> vibrato(top + 1, bends.end());
  // The vibrato starts a tick after the bend reached its top.
  const std::vector<std::pair<LONG, LONG>> want = {{661, 9215}, {720, 9556}, {780, 9215}, {840, 9556},
                                                   {900, 9215}, {960, 9215}, {970, 8192}};
  EXPECT_EQ(vibrato, want);
  ExpectOneBendPerTick(bends);
}

TEST_F(Rebuilt, AChokingVibratoReachesItsAmountAtTheRange) {
  CNote* n = Note(60, 90, 960);
  n->m_guitar = 0x42;
  ASSERT_EQ(Rebuild(), 1);
  // A half tone at a range of 2 semitones.
  n->m_pCtrlBlk->DeleteAll();
  ASSERT_EQ(m_gen.GenerateChokeVibrato(n, 2), 1);
  LONG highest = 0;
  for (const auto& [time, controller, value] : ControllerEvents(n)) highest = std::max(highest, value);
  EXPECT_EQ(highest, 8192 + 4095);
  // A slow curve reaches the bend only at the end: no vibrato follows.
  n->m_technique = m_param.SetBendUpCurve(n->m_technique, 16);
  n->m_pCtrlBlk->DeleteAll();
  ASSERT_EQ(m_gen.GenerateChokeVibrato(n, 12), 1);
  const auto events = ControllerEvents(n);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), std::make_tuple(960, -1, 8192 + 682));
  for (size_t i = 1; i < events.size(); ++i) EXPECT_GE(std::get<2>(events[i]), std::get<2>(events[i - 1])) << i;
  // Only choking vibratos.
  n->m_guitar = 0x40;
  EXPECT_EQ(m_gen.GenerateChokeVibrato(n, 12), 0);
}

TEST_F(Rebuilt, TheBendEndFollowsTheEndAdvance) {
  const struct {
    BYTE advanceOn;
    LONG advance;
    BYTE resetOn;
    LONG reset;
    BYTE line;
    LONG end;
  } cases[] = {{0, 100, 1, 10, 0, 480},  {1, 480, 1, 10, 0, 480}, {1, 100, 1, 10, 0, 380}, {1, 600, 1, 10, 0, 0},
               {1, -5, 1, 10, 0, 485},   {1, -20, 1, 10, 0, 489}, {1, -5, 0, 10, 0, 480},  {1, -5, 1, 10, 5, 480}};
  CNote* n = Note(60, 90, 480);
  n->m_guitar = 0x41;
  ASSERT_EQ(Rebuild(), 1);
  const CString base = n->m_technique;
  for (const auto& c : cases) {
    CString r = m_param.SetBendEndAdvanceOn(base, c.advanceOn);
    r = m_param.SetBendEndAdvance(r, c.advance);
    r = m_param.SetBendResetDelayOn(r, c.resetOn);
    n->m_technique = m_param.SetBendResetDelay(r, c.reset);
    n->m_lineCodes[2] = c.line;
    LONG end = -1;
    ASSERT_EQ(m_gen.GetBendEnd(n, &end), 1);
    EXPECT_EQ(end, c.end) << int{c.advanceOn} << " " << c.advance << " " << int{c.resetOn} << " " << int{c.line};
  }
}

}  // namespace
}  // namespace zep::score
