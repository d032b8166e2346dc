#include <gtest/gtest.h>

#include <vector>

#include "plugins/score/articulation/Placement.h"
#include "plugins/score/articulation/TemplateReader.h"
#include "plugins/score/data/Evnt.h"

using namespace zep::score;

namespace {

void SetNote(CPos1* e, LONG time, DWORD duration, BYTE key, BYTE velocity, BYTE written = 0) {
  e->m_kind = kEvNote;
  e->m_time = time;
  e->m_duration = duration;
  e->m_channel = 3;
  e->m_bytes[0] = key;
  e->m_bytes[1] = velocity;
  e->m_bytes[2] = written ? written : key;
}

// A score note entry.
struct Note {
  Note(LONG time, DWORD duration, BYTE key, BYTE velocity, BYTE written = 0) {
    SetNote(&e, time, duration, key, velocity, written);
  }
  operator const CPos1&() const { return e; }
  CPos1 e;
};

struct N {
  LONG time;
  BYTE key, velocity;
  DWORD duration;
};

void Add(CPosList1* list, const std::vector<N>& notes) {
  for (const N& n : notes) {
    CPos1* e = nullptr;
    ASSERT_TRUE(list->AddNew(&e));
    SetNote(e, n.time, n.duration, n.key, n.velocity);
  }
}

void AddEnd(CPosList1* list, LONG time) {
  CPos1* e = nullptr;
  ASSERT_TRUE(list->AddNew(&e));
  e->m_kind = kPosMeta;
  e->m_time = time;
  e->m_bytes[0] = 0x01;
  e->m_bytes[1] = 'E';
  e->m_bytes[2] = 'O';
  e->m_bytes[3] = 'D';
}

struct Placed {
  LONG time;
  BYTE key, velocity;
  DWORD duration;
  bool operator==(const Placed&) const = default;
};

void PrintTo(const Placed& p, std::ostream* os) {
  *os << "{" << p.time << ", " << int(p.key) << ", " << int(p.velocity) << ", " << p.duration << "}";
}

std::vector<Placed> Notes(const CPosList1* list) {
  std::vector<Placed> out;
  if (!list) return out;
  for (POSITION p = list->GetHeadPosition(); p;) {
    const CPos1* e = list->GetNext(p);
    if (e->m_kind == kEvNote) out.push_back({e->m_time, e->m_bytes[0], e->m_bytes[1], e->m_duration});
  }
  return out;
}

// Four sixteenths at 480 on C (the template key C major): main, upper, main, lower.
void Turn(CPosList1* t) { Add(t, {{0, 60, 100, 120}, {120, 62, 90, 120}, {240, 60, 80, 120}, {360, 59, 70, 120}}); }

}  // namespace

TEST(KeyPlacement, KeyedPitchAndNeighbours) {
  struct Case {
    const char* what;
    int key;
    BYTE written;
    int keyed, upper, lower;
  };
  const Case cases[] = {
      {"G major F", 1, 65, 66, 67, 64},
      {"C major E", 0, 64, 64, 65, 62},
      {"F major B", 8, 71, 70, 72, 69},
      {"A minor C", 15, 72, 72, 74, 71},
      {"D minor B", 23, 71, 70, 72, 69},
      {"C sharp major C", 7, 72, 73, 75, 72},
      {"C flat major C", 14, 72, 71, 73, 70},
      {"key outside", 30, 65, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Note n(0, 480, c.written, 100, c.written);
    EXPECT_EQ(CKeyPlacement::KeyedPitch(n, c.key), c.keyed) << c.what;
    EXPECT_EQ(CKeyPlacement::UpperNeighbour(n, c.key), c.upper) << c.what;
    EXPECT_EQ(CKeyPlacement::LowerNeighbour(n, c.key), c.lower) << c.what;
  }
}

TEST(KeyPlacement, NeighbourAccidentals) {
  struct Case {
    const char* what;
    int key;
    BYTE written;
    bool upper;
    int code, pitch;
  };
  const Case cases[] = {
      {"F major lower of C natural", 8, 72, false, 3, 71},
      {"F major lower of C none", 8, 72, false, 0, 70},
      {"F major lower of C flat", 8, 72, false, 2, 70},
      {"F major lower of C double flat", 8, 72, false, 1, 69},
      {"F major lower of C sharp", 8, 72, false, 4, 71},
      {"G major upper of E natural", 1, 64, true, 3, 65},
      {"G major upper of E sharp", 1, 64, true, 4, 66},
      {"G major upper of E double sharp", 1, 64, true, 5, 67},
      {"C major upper of C sharp", 0, 60, true, 4, 63},
      {"C major upper of C double flat", 0, 60, true, 1, 60},
  };
  for (const Case& c : cases) {
    const Note n(0, 480, c.written, 100);
    EXPECT_EQ(CKeyPlacement::NeighbourWithAccidental(n, c.key, c.upper, c.upper ? c.code : 0,
                                                     c.upper ? 0 : c.code),
              c.pitch)
        << c.what;
  }
}

TEST(KeyPlacement, TemplateLengthFromEndMarkerOrUnit) {
  CPosList1 t;
  EXPECT_EQ(CKeyPlacement::TemplateLength(t, 480), 0);
  Turn(&t);
  EXPECT_EQ(CKeyPlacement::TemplateLength(t, 480), 480);
  EXPECT_EQ(CKeyPlacement::TemplateLength(t, 120), 480);
  EXPECT_EQ(CKeyPlacement::TemplateLength(t, 0), 0);
  AddEnd(&t, 600);
  EXPECT_EQ(CKeyPlacement::TemplateLength(t, 480), 600);
}

TEST(KeyPlacement, ScaledUnscaledAndInKey) {
  CPosList1 t;
  Turn(&t);
  // A score note E4 in C major: main E, upper F, lower D; velocities keep their distance.
  const Note half(1000, 960, 64, 110);
  PosListPtr scaled = CKeyPlacement::PlaceTemplateScaled(t, 0, half, 0, 0, 0, 480);
  EXPECT_EQ(Notes(scaled.get()), (std::vector<Placed>{{1000, 64, 110, 240}, {1240, 65, 100, 240},
                                                      {1480, 64, 90, 240}, {1720, 62, 80, 240}}));
  EXPECT_EQ(scaled->GetHead()->m_channel, 3u);

  const CKeyPlacement placement(480);
  PosListPtr held = placement.PlaceInKey(t, 0, half, 0, 0, 0);
  EXPECT_EQ(Notes(held.get()), (std::vector<Placed>{{1000, 64, 110, 120}, {1120, 65, 100, 120},
                                                    {1240, 64, 90, 120}, {1360, 62, 80, 600}}));
  const Note eighth(0, 240, 64, 110);
  PosListPtr squeezed = placement.PlaceInKey(t, 0, eighth, 0, 0, 0);
  EXPECT_EQ(Notes(squeezed.get()), (std::vector<Placed>{{0, 64, 110, 60}, {60, 65, 100, 60},
                                                        {120, 64, 90, 60}, {180, 62, 80, 60}}));
}

TEST(KeyPlacement, LimitsAndRefusals) {
  CPosList1 t;
  Add(&t, {{0, 60, 20, 120}, {120, 62, 120, 120}, {240, 59, 0, 120}});
  // Velocities limited to 0 .. 127 around the score note's.
  PosListPtr loud = CKeyPlacement::PlaceTemplateUnscaled(t, 0, Note(0, 480, 64, 100), 0, 0, 0);
  EXPECT_EQ(Notes(loud.get()), (std::vector<Placed>{{0, 64, 100, 120}, {120, 65, 127, 120}, {240, 62, 80, 120}}));
  PosListPtr soft = CKeyPlacement::PlaceTemplateUnscaled(t, 0, Note(0, 480, 64, 10), 0, 0, 0);
  EXPECT_EQ(Notes(soft.get()), (std::vector<Placed>{{0, 64, 10, 120}, {120, 65, 110, 120}, {240, 62, 0, 120}}));
  // Neighbours past the keys are held at the ends.
  PosListPtr low = CKeyPlacement::PlaceTemplateUnscaled(t, 0, Note(0, 480, 0, 100), 0, 0, 1);
  ASSERT_EQ(Notes(low.get()).size(), 3u);
  EXPECT_EQ(Notes(low.get())[2].key, 0);
  PosListPtr high = CKeyPlacement::PlaceTemplateUnscaled(t, 0, Note(0, 480, 127, 100), 0, 5, 0);
  EXPECT_EQ(Notes(high.get())[1].key, 127);
  // A velocity of 128 or more, or no template notes: nothing placed.
  EXPECT_TRUE(Notes(CKeyPlacement::PlaceTemplateUnscaled(t, 0, Note(0, 480, 64, 128), 0, 0, 0).get()).empty());
  CPosList1 empty;
  AddEnd(&empty, 100);
  EXPECT_TRUE(Notes(CKeyPlacement::PlaceTemplateScaled(empty, 0, Note(0, 480, 64, 100), 0, 0, 0, 480).get()).empty());
  // A template written in G major: its tonic G is the main note, A the upper neighbour.
  CPosList1 g;
  Add(&g, {{0, 67, 100, 120}, {120, 69, 100, 120}, {240, 66, 100, 120}});
  PosListPtr inG = CKeyPlacement::PlaceTemplateUnscaled(g, 1, Note(0, 480, 72, 100), 8, 0, 0);
  EXPECT_EQ(Notes(inG.get()), (std::vector<Placed>{{0, 72, 100, 120}, {120, 74, 100, 120}, {240, 70, 100, 120}}));
}

TEST(PhrasePlacer, UnitsAndCounts) {
  const CPhrasePlacer placer(480);
  struct Case {
    int code;
    LONG duration, unit, count;
  };
  const Case cases[] = {
      {9, 480, 120, 4}, {9, 100, 60, 2}, {3, 480, 120, 4}, {8, 960, 240, 4}, {2, 240, 120, 2},
      {10, 500, 60, 9}, {4, 0, 30, 0},   {5, 480, 0, 0},   {11, 480, 0, 0},  {1, 480, 0, 0},
  };
  for (const Case& c : cases) {
    const LONG unit = CPhrasePlacer::FitUnit(c.duration, placer.GetUnit(c.code));
    EXPECT_EQ(unit, c.unit) << c.code << " " << c.duration;
    EXPECT_EQ(CPhrasePlacer::CountForLength(c.duration, unit), c.count) << c.code << " " << c.duration;
  }
}

TEST(PhrasePlacer, BuiltInTremolo) {
  CPhrasePlacer placer(480);
  PosListPtr t = placer.MakeTremoloPattern(Note(960, 500, 60, 90), 9);
  EXPECT_EQ(Notes(t.get()), (std::vector<Placed>{{960, 60, 90, 120}, {1080, 60, 90, 120}, {1200, 60, 90, 120},
                                                 {1320, 60, 90, 120}, {1440, 60, 90, 20}}));
  EXPECT_EQ(t->GetHead()->m_channel, 3u);
  EXPECT_EQ(placer.MakeTremoloPattern(Note(0, 480, 60, 90), 11), nullptr);
  EXPECT_EQ(placer.MakeTremoloPattern(Note(0, 0, 60, 90), 9), nullptr);
  Note mark(0, 480, 60, 90);
  mark.e.m_kind = kEvControl;
  EXPECT_EQ(placer.MakeTremoloPattern(mark, 9), nullptr);
}

TEST(PhrasePlacer, TremoloTemplateOnOneNoteAndBetweenTwo) {
  CPosList1 t;
  Add(&t, {{0, 50, 80, 60}, {120, 50, 70, 60}, {240, 50, 100, 60}, {360, 50, 60, 120}});
  CPhrasePlacer placer(480);
  // Count 8: the template twice back to back, every 120, at the note's key and velocity.
  PosListPtr on = placer.PlaceOnNote(t, Note(1000, 960, 64, 120), 9);
  EXPECT_EQ(Notes(on.get()), (std::vector<Placed>{{1000, 64, 120, 60}, {1120, 64, 110, 60}, {1240, 64, 127, 60},
                                                  {1360, 64, 100, 120}, {1480, 64, 120, 60}, {1600, 64, 110, 60},
                                                  {1720, 64, 127, 60}, {1840, 64, 100, 120}}));
  EXPECT_EQ(placer.m_spacing, 120);
  CPosList1 two;
  Add(&two, {{0, 60, 80, 480}, {480, 64, 80, 480}});
  PosListPtr between = placer.PlaceBetweenNotes(t, two, 9);
  EXPECT_EQ(Notes(between.get()), (std::vector<Placed>{{0, 60, 80, 60}, {120, 64, 70, 60}, {240, 60, 100, 60},
                                                       {360, 64, 60, 120}}));
  // No rhythm (notes of no length and no end marker), no notes, an unknown code: nothing.
  CPosList1 flat;
  Add(&flat, {{0, 50, 80, 0}});
  EXPECT_TRUE(Notes(placer.PlaceOnNote(flat, Note(0, 480, 64, 100), 9).get()).empty());
  CPosList1 none;
  EXPECT_TRUE(Notes(placer.PlaceOnNote(none, Note(0, 480, 64, 100), 9).get()).empty());
  EXPECT_TRUE(Notes(placer.PlaceOnNote(t, Note(0, 480, 64, 100), 5).get()).empty());
}

TEST(PhrasePlacer, RepeatTemplateStopsAtTheCountedNote) {
  CPosList1 t;
  Add(&t, {{0, 60, 80, 100}, {100, 62, 80, 100}});
  AddEnd(&t, 240);
  PosListPtr r = CPhrasePlacer::RepeatTemplate(t, 3);
  EXPECT_EQ(Notes(r.get()), (std::vector<Placed>{{0, 60, 80, 100}, {100, 62, 80, 100}, {240, 60, 80, 100}}));
  EXPECT_EQ(r->GetCount(), 4);  // the first copy's end marker is kept between
  // Without a marker each copy starts where the one before's last note ends.
  CPosList1 open;
  Add(&open, {{0, 60, 80, 100}, {50, 62, 80, 300}});
  EXPECT_EQ(Notes(CPhrasePlacer::RepeatTemplate(open, 5).get()),
            (std::vector<Placed>{{0, 60, 80, 100}, {50, 62, 80, 300}, {350, 60, 80, 100}, {400, 62, 80, 300},
                                 {700, 60, 80, 100}}));
  // Many copies, each placed from the one before.
  PosListPtr many = CPhrasePlacer::RepeatTemplate(t, 20000);
  ASSERT_NE(many, nullptr);
  EXPECT_EQ(Notes(many.get()).back().time, 9999 * 240 + 100);
  CPosList1 none;
  EXPECT_EQ(CPhrasePlacer::RepeatTemplate(none, 3), nullptr);
}

TEST(PhrasePlacer, TrillRepeatsItsLoopToTheNoteLength) {
  const Note note(0, 960, 67, 90);
  // Upper and main alternating, ending on another key: repeated whole.
  CPosList1 whole;
  Add(&whole, {{0, 62, 90, 120}, {120, 60, 70, 120}});
  PosListPtr a = CPhrasePlacer().FitToLength(whole, 0, note, 0, 0, 0);
  std::vector<Placed> want;
  for (LONG t = 0; t < 960; t += 240) {
    want.push_back({t, 69, 90, 120});
    want.push_back({t + 120, 67, 70, 120});
  }
  EXPECT_EQ(Notes(a.get()), want);
  // An entry at the note's length would sound past the note's end: it goes with the rest.
  // First and last on one key: the repeats start from the second note.
  CPosList1 same;
  Add(&same, {{0, 60, 100, 120}, {120, 62, 80, 120}, {240, 60, 80, 120}});
  PosListPtr loop = CPhrasePlacer::GetLoopPart(same);
  EXPECT_EQ(Notes(loop.get()), (std::vector<Placed>{{0, 62, 80, 120}, {120, 60, 80, 120}}));
  PosListPtr b = CPhrasePlacer().FitToLength(same, 0, Note(0, 600, 67, 100), 0, 0, 0);
  EXPECT_EQ(Notes(b.get()), (std::vector<Placed>{{0, 67, 100, 120}, {120, 69, 80, 120}, {240, 67, 80, 120},
                                                 {360, 69, 80, 120}, {480, 67, 80, 120}}));
  // No length, no notes: nothing.
  EXPECT_TRUE(Notes(CPhrasePlacer().FitToLength(same, 0, Note(0, 0, 67, 100), 0, 0, 0).get()).empty());
}

TEST(PhrasePlacer, TimesPastTheRangeAreHeldNotWrapped) {
  constexpr LONG kLast = 0x7FFFFFFF;
  CPosList1 far;
  Add(&far, {{kLast - 10, 60, 90, 100}, {kLast - 5, 62, 90, 100}});
  PosListPtr unscaled = CKeyPlacement::PlaceTemplateUnscaled(far, 0, Note(1000, 480, 60, 90), 0, 0, 0);
  ASSERT_EQ(Notes(unscaled.get()).size(), 2u);
  EXPECT_EQ(Notes(unscaled.get())[0].time, kLast);
  EXPECT_EQ(CKeyPlacement::TemplateLength(far, 480), kLast);
  PosListPtr repeated = CPhrasePlacer::RepeatTemplate(far, 4);
  ASSERT_NE(repeated, nullptr);
  for (const Placed& p : Notes(repeated.get())) EXPECT_GE(p.time, kLast - 10);
  CPhrasePlacer placer(480);
  PosListPtr tremolo = placer.MakeTremoloPattern(Note(kLast - 100, 480, 60, 90), 9);
  ASSERT_EQ(Notes(tremolo.get()).size(), 4u);
  EXPECT_EQ(Notes(tremolo.get())[3].time, kLast);
}

namespace {

// Any entry of a phrase: 'n' a note, 'e' an end marker, 'c' a controller.
struct Entry {
  char kind;
  LONG time;
  BYTE key = 0;
  DWORD duration = 0;
  bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& e, std::ostream* os) {
  *os << "{'" << e.kind << "', " << e.time << ", " << int(e.key) << ", " << e.duration << "}";
}

void AddEntries(CPosList1* list, const std::vector<Entry>& entries) {
  for (const Entry& x : entries) {
    if (x.kind == 'e') {
      AddEnd(list, x.time);
      continue;
    }
    CPos1* e = nullptr;
    ASSERT_TRUE(list->AddNew(&e));
    SetNote(e, x.time, x.duration, x.key, 80);
    if (x.kind == 'c') e->m_kind = kEvControl;
  }
}

std::vector<Entry> Entries(const CPosList1& list) {
  std::vector<Entry> out;
  for (POSITION p = list.GetHeadPosition(); p;) {
    const CPos1* e = list.GetNext(p);
    const char kind = IsEndMarker(*e) ? 'e' : e->m_kind == kEvNote ? 'n' : 'c';
    out.push_back(kind == 'e' ? Entry{kind, e->m_time} : Entry{kind, e->m_time, e->m_bytes[0], e->m_duration});
  }
  return out;
}

}  // namespace

// Each copy of the loop part starts where the phrase so far ends: its last end marker (by
// place in the list, not by time), else its last note's end.
TEST(PhrasePlacer, ExtendByLoopPlacesEveryCopyAtThePhrasesEnd) {
  constexpr LONG kLast = 0x7FFFFFFF;
  struct Case {
    const char* name;
    std::vector<Entry> tpl;
    DWORD length;
    std::vector<Entry> want;
  };
  const Case cases[] = {
      {"the template reaches the length alone",
       {{'n', 0, 60, 120}, {'n', 120, 62, 120}}, 200,
       {{'n', 0, 60, 120}, {'n', 120, 62, 120}}},
      {"keys differ: the whole template after each end marker",
       {{'n', 0, 62, 120}, {'n', 120, 60, 120}, {'e', 300}}, 960,
       {{'n', 0, 62, 120}, {'n', 120, 60, 120}, {'e', 300},
        {'n', 300, 62, 120}, {'n', 420, 60, 120}, {'e', 600},
        {'n', 600, 62, 120}, {'n', 720, 60, 120}, {'e', 900},
        {'n', 900, 62, 120}, {'n', 1020, 60, 120}, {'e', 1200},
        {'n', 1200, 62, 120}, {'n', 1320, 60, 120}, {'e', 1500}}},
      {"one key at both ends, no marker: from the second note, after the last note's end",
       {{'n', 0, 60, 100}, {'n', 120, 62, 100}, {'c', 200, 7}, {'n', 240, 60, 100}, {'c', 400, 7}}, 800,
       {{'n', 0, 60, 100}, {'n', 120, 62, 100}, {'c', 200, 7}, {'n', 240, 60, 100}, {'c', 400, 7},
        {'n', 340, 62, 100}, {'c', 420, 7}, {'n', 460, 60, 100}, {'c', 620, 7},
        {'n', 560, 62, 100}, {'c', 640, 7}, {'n', 680, 60, 100}, {'c', 840, 7},
        {'n', 780, 62, 100}, {'c', 860, 7}, {'n', 900, 60, 100}, {'c', 1060, 7}}},
      {"a marker before the first note stays the end of every copy",
       {{'e', 500}, {'n', 0, 60, 100}, {'n', 120, 62, 100}, {'n', 240, 60, 100}}, 700,
       {{'e', 500}, {'n', 0, 60, 100}, {'n', 120, 62, 100}, {'n', 240, 60, 100},
        {'n', 500, 62, 100}, {'n', 620, 60, 100}, {'n', 500, 62, 100}, {'n', 620, 60, 100}}},
      {"the last marker in the list counts, not the latest in time",
       {{'n', 0, 62, 100}, {'e', 900}, {'n', 100, 60, 100}, {'e', 250}}, 500,
       {{'n', 0, 62, 100}, {'e', 900}, {'n', 100, 60, 100}, {'e', 250},
        {'n', 250, 62, 100}, {'e', 1150}, {'n', 350, 60, 100}, {'e', 500},
        {'n', 500, 62, 100}, {'e', 1400}, {'n', 600, 60, 100}, {'e', 750}}},
      {"a loop starting before zero",
       {{'n', -100, 60, 100}, {'n', 50, 62, 100}}, 400,
       {{'n', -100, 60, 100}, {'n', 50, 62, 100}, {'n', 150, 60, 100}, {'n', 300, 62, 100},
        {'n', 400, 60, 100}, {'n', 550, 62, 100}}},
      {"times held at the top of the range",
       {{'n', kLast - 100, 60, 50}, {'n', kLast - 40, 62, 30}}, 0xFFFFFFFF,
       {{'n', kLast - 100, 60, 50}, {'n', kLast - 40, 62, 30}, {'n', kLast - 10, 60, 50}, {'n', kLast, 62, 30},
        {'n', kLast, 60, 50}, {'n', kLast, 62, 30}}},
      {"one note has no loop part",
       {{'n', 0, 60, 50}}, 500,
       {{'n', 0, 60, 50}}},
      {"a loop ending before zero is not repeated",
       {{'n', -300, 62, 100}, {'n', -250, 60, 100}}, 500,
       {{'n', -300, 62, 100}, {'n', -250, 60, 100}}},
  };
  for (const Case& c : cases) {
    CPosList1 tpl;
    AddEntries(&tpl, c.tpl);
    PosListPtr phrase = CPhrasePlacer::ExtendByLoop(tpl, Note(0, c.length, 67, 90));
    ASSERT_NE(phrase, nullptr) << c.name;
    EXPECT_EQ(Entries(*phrase), c.want) << c.name;
  }
  // No length or no note: no phrase.
  CPosList1 notes, marker;
  AddEntries(&notes, {{'n', 0, 60, 100}, {'n', 100, 62, 100}});
  AddEntries(&marker, {{'e', 480}});
  EXPECT_EQ(CPhrasePlacer::ExtendByLoop(notes, Note(0, 0, 67, 90)), nullptr);
  EXPECT_EQ(CPhrasePlacer::ExtendByLoop(marker, Note(0, 960, 67, 90)), nullptr);
}
