/*
 * Checks how the ornament builders in CKadelWrkUtil turn a short template of notes into real notes
 * in a block. Each test fills a Template, calls one Insert function on a fresh Work, and reads the
 * block back as lists of times, keys, gates and velocities. The builders map the template's time
 * span onto the target note, its pitch steps onto keys near the main note, and its velocity
 * differences onto the main velocity. They answer 0 on success and 1 for input they refuse.
 * Template events belong to the Template, while inserted notes belong to the target Work.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/WorkFixture.h"
#include "kadel/work/KadelWrkUtil.h"

using kadeltest::Keys;
using kadeltest::Times;
using kadeltest::Work;

namespace {

// A template of free notes (and markers) as read from an ornament file.
struct Template {
  CKadelEvntList list;
  // The events are made without a block, so the list is what holds them and the template has to
  // delete them itself.
  ~Template() { CKadelWrkUtil::DelEvntList(&list); }
  Template& Note(int64_t time, BYTE key, BYTE velocity, int64_t gate) {
    auto* e = new CKadelWrkEvnt();
    e->SetStatus(0x90);
    e->SetTime(time, 0);
    e->SetPost1(key);
    e->SetPost2(velocity);
    e->SetGateTime(gate);
    list.AddTail(e);
    return *this;
  }
  Template& Marker(int64_t time, const char* text) {
    auto* e = new CKadelWrkEvnt();
    e->SetStatus(0xFF);
    // The length is fixed at 3, so a marker text needs at least three characters, as "SOD" and
    // "EOD" have.
    e->SetMeta(1, reinterpret_cast<const BYTE*>(text), 3);
    e->SetTime(time, 0);
    list.AddTail(e);
    return *this;
  }
};

// Values come in block order for each event in the block, so they line up by index with Times,
// Keys and Velocities.
std::vector<int64_t> Gates(CKadelWrkBlk* blk) {
  std::vector<int64_t> out;
  for (POSITION p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p)->GetGateTime());
  return out;
}

std::vector<int> Velocities(CKadelWrkBlk* blk) {
  std::vector<int> out;
  for (POSITION p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p)->GetPost2());
  return out;
}

TEST(KadelWorkOrnament, TemplateRangeAndChordBounds) {
  Template t;
  // Without markers the range runs from the first onset to the latest note end, 300 + 400 = 700.
  t.Note(100, 60, 1, 50).Note(300, 67, 1, 400);
  int64_t first = -1, last = -1;
  ASSERT_EQ(CKadelWrkUtil::GetNoteTimeRange(&t.list, &first, &last), 0);
  EXPECT_EQ(first, 100);
  EXPECT_EQ(last, 700);
  // Markers override the range taken from the notes. They are appended behind the notes here, so
  // they must be found wherever they stand in the list.
  t.Marker(0, "SOD").Marker(960, "EOD");
  ASSERT_EQ(CKadelWrkUtil::GetNoteTimeRange(&t.list, &first, &last), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 960);
  Template empty;
  // A start marker alone is not enough: without a note the call fails and leaves both results
  // alone.
  empty.Marker(0, "SOD");
  first = last = -1;
  EXPECT_EQ(CKadelWrkUtil::GetNoteTimeRange(&empty.list, &first, &last), 1);
  EXPECT_EQ(first, -1);  // untouched
  BYTE lo = 0, hi = 0;
  // The bounds come from the notes, 60 and 67, and the markers in the list do not disturb them.
  ASSERT_EQ(CKadelWrkUtil::GetNoteLH(&t.list, &lo, &hi), 0);
  EXPECT_EQ(lo, 60);
  EXPECT_EQ(hi, 67);
  EXPECT_EQ(CKadelWrkUtil::GetNoteLH(&empty.list, &lo, &hi), 1);
}

TEST(KadelWorkOrnament, FittedTrillAlternatesMainAndUpperNote) {
  Work w;
  Template t;
  t.Note(0, 60, 80, 240).Note(240, 62, 70, 240).Note(480, 60, 80, 240).Note(720, 62, 70, 240);
  CKadelWrkEvnt* out = nullptr;
  // The template span of 960 is fitted into a note of 480, which halves each step from 240 to 120.
  // The template's velocity 80 becomes the note's 100, and its 70, lower by 10, becomes 90.
  ASSERT_EQ(CKadelWrkUtil::InsertNoteTrill(&w.wrk, w.blk, &t.list, 64, 100, 0, 0, 0, 1000, 480, 0, 960, 1, &out), 0);
  EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{1000, 1120, 1240, 1360}));
  EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{64, 65, 64, 65}));  // E and F in C major
  EXPECT_EQ(Gates(w.blk), (std::vector<int64_t>{120, 120, 120, 120}));
  EXPECT_EQ(Velocities(w.blk), (std::vector<int>{100, 90, 100, 90}));
  // The out pointer names the first inserted note, which the block owns.
  EXPECT_EQ(out, w.blk->GetEvntList()->GetHead());

  Work bad;
  Template odd;
  // The second note lies four semitones above the first, and the trill refuses that template.
  odd.Note(0, 60, 80, 240).Note(240, 64, 80, 240);
  EXPECT_EQ(CKadelWrkUtil::InsertNoteTrill(&bad.wrk, bad.blk, &odd.list, 64, 100, 0, 0, 0, 0, 480, 0, 480, 0, nullptr), 1);
  // The good template is refused as well when the value that was 960 in the successful call is 0.
  EXPECT_EQ(CKadelWrkUtil::InsertNoteTrill(&bad.wrk, bad.blk, &t.list, 64, 100, 0, 0, 0, 0, 480, 0, 0, 0, nullptr), 1);
}

TEST(KadelWorkOrnament, TempoTrueTrillCutAtTheNoteEnd) {
  // The lambda takes next before prev, but InsertNoteTrill expects prev first, so the two change
  // places in the call. A value of -1 means there is no such neighbour.
  auto run = [](int next, int prev, Work& w) {
    Template t;
    t.Note(0, 60, 80, 240).Note(240, 62, 80, 240).Note(480, 60, 80, 240).Note(720, 62, 80, 240);
    return CKadelWrkUtil::InsertNoteTrill(&w.wrk, w.blk, &t.list, 64, 80, 0, 0, 0, 960, 1920, 0, 0, 1, prev, next,
                                          nullptr);
  };
  {
    Work w;
    ASSERT_EQ(run(-1, -1, w), 0);
    // The template is repeated at its own speed until the note is full: 1920 / 240 gives eight
    // notes, the last one ending at 960 + 1920 = 2880.
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{960, 1200, 1440, 1680, 1920, 2160, 2400, 2640}));
    EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{64, 65, 64, 65, 64, 65, 64, 65}));
  }
  {
    // The next melody note is the upper neighbour: one more note, all squeezed into the note.
    Work w;
    ASSERT_EQ(run(65, -1, w), 0);
    const std::vector<int64_t> times = Times(w.blk->GetEvntList());
    ASSERT_EQ(times.size(), 9u);
    // Nine notes of 240 would need 2160, so each step shrinks to 240 * 1920 / 2160 = 213. The
    // added note makes the trill end on 64, so the following 65 is not struck twice in a row.
    EXPECT_EQ(times[1], 960 + 213);  // 240 * 1920 / 2160
    EXPECT_EQ(Keys(w.blk->GetEvntList()).back(), 64);
    EXPECT_EQ(Gates(w.blk)[0], 213);
  }
  {
    // A previous note on the main pitch: the trill starts on the neighbour.
    Work w;
    ASSERT_EQ(run(-1, 64, w), 0);
    EXPECT_EQ(Times(w.blk->GetEvntList()).front(), 960);
    EXPECT_EQ(Keys(w.blk->GetEvntList()).front(), 65);
  }
}

TEST(KadelWorkOrnament, MordentsSqueezedOrKeptAtTheirSpeed) {
  {
    Work w;
    Template t;
    t.Note(0, 60, 90, 60).Note(60, 59, 90, 60).Note(120, 60, 90, 60);
    // The template lasts 180 and fits into 480, so its speed is kept. Its lower note, a semitone
    // down, becomes the next scale step below E, which is D (62).
    ASSERT_EQ(CKadelWrkUtil::InsertNoteMord(&w.wrk, w.blk, &t.list, 64, 90, 0, 0, 0, 480, 480, 0, 180), 0);
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{480, 540, 600}));
    EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{64, 62, 64}));
    // The last note starts at 600 and the main note ends at 960, which leaves it a gate of 360.
    EXPECT_EQ(Gates(w.blk), (std::vector<int64_t>{60, 60, 360}));  // the last one lasts to the note's end
  }
  {
    Work w;
    Template t;
    t.Note(0, 60, 90, 320).Note(320, 62, 90, 320).Note(640, 60, 90, 320);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteMord(&w.wrk, w.blk, &t.list, 64, 90, 0, 0, 0, 0, 480, 0, 960), 0);
    // This template lasts 960, twice the note, so its onsets 320 and 640 are halved.
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 160, 320}));
  }
}

TEST(KadelWorkOrnament, TremoloRepeatsFromItsSecondNote) {
  // The gate of the second note sets the pace of the repeats, so the two values give different
  // rhythms from the same onsets.
  for (int64_t gate : {120, 100}) {
    Work w;
    Template t;
    t.Note(0, 60, 70, gate).Note(120, 60, 60, gate);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteTrml(&w.wrk, w.blk, &t.list, 72, 100, 4, 0, 0, 0, 960), 0);
    EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{72, 72, 72, 72}));
    if (gate == 120) {
      // Four strokes at 0, 120, 240 and 360 end at 480, and stretching that to 960 doubles each
      // time.
      EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 240, 480, 720}));
      EXPECT_EQ(Gates(w.blk), (std::vector<int64_t>{240, 240, 240, 240}));
    } else {
      // With a gate of 100 the repeats follow at 220 and 320 and end at 420. Scaled by 960 / 420,
      // the onsets 120, 220 and 320 round to 274, 503 and 731.
      EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 274, 503, 731}));  // end mark 420
    }
    // The first stroke uses the template's first velocity; the repeats use the second, which is 10
    // lower.
    EXPECT_EQ(Velocities(w.blk), (std::vector<int>{100, 90, 90, 90}));
  }
  {
    // A spread moves every note but the first.
    CKadelUtil::InitRand(11);
    Work w;
    Template t;
    t.Note(0, 60, 70, 120).Note(120, 60, 70, 120);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteTrml(&w.wrk, w.blk, &t.list, 72, 100, 8, 20, 10, 0, 1920), 0);
    const std::vector<int64_t> times = Times(w.blk->GetEvntList());
    ASSERT_EQ(times.size(), 8u);
    EXPECT_EQ(times[0], 0);
    // Eight strokes over 1920 are 240 apart, and each may stray from its place by at most 20
    // ticks.
    for (size_t i = 1; i < times.size(); ++i) EXPECT_LE(std::llabs(times[i] - int64_t(i) * 240), 20) << i;
  }
  Work w;
  Template t;
  t.Note(0, 60, 70, 120);
  // A one-note template with a stroke count of 0 is refused.
  EXPECT_EQ(CKadelWrkUtil::InsertNoteTrml(&w.wrk, w.blk, &t.list, 72, 100, 0, 0, 0, 0, 960), 1);
}

TEST(KadelWorkOrnament, TwoChordTremoloWithAccents) {
  Work w;
  // The two lists just point to notes that live in w, so w has to outlive the call. The result
  // goes to a separate Work to keep the source chords out of the checks.
  CKadelEvntList first, second;
  first.AddTail(w.Note(0, 60, 80, 10));
  first.AddTail(w.Note(0, 64, 80, 10));
  first.AddTail(w.Note(0, 67, 80, 10));
  second.AddTail(w.Note(0, 62, 80, 10));
  second.AddTail(w.Note(0, 65, 80, 10));
  Work out;
  Template t;
  t.Note(0, 60, 70, 120).Note(120, 67, 70, 120).Note(240, 60, 70, 120).Note(360, 67, 70, 120).Marker(480, "EOD");
  ASSERT_EQ(CKadelWrkUtil::InsertNoteTrml2(&out.wrk, out.blk, &first, &second, &t.list, 2, 0, 0, 10, 5, 960, 960), 0);
  // The strokes alternate between the chord of three and the chord of two, giving 3 + 2 + 3 + 2 =
  // 10 notes. The template length of 480 is stretched to 960, so strokes are 240 apart.
  EXPECT_EQ(Times(out.blk->GetEvntList()), (std::vector<int64_t>{960, 960, 960, 1200, 1200, 1440, 1440, 1440, 1680, 1680}));
  // C gets the low accent, E the middle one, G (the highest) none.
  const std::vector<int> keys = Keys(out.blk->GetEvntList());
  const std::vector<int> velo = Velocities(out.blk);
  for (size_t i = 0; i < keys.size(); ++i) {
    // Accents are counted within each chord: 62 is the lowest of the second chord and gets 80 +
    // 10, while 65 is its highest and stays at 80.
    const int expected = keys[i] == 60 ? 90 : keys[i] == 64 ? 85 : keys[i] == 62 ? 90 : 80;
    EXPECT_EQ(velo[i], expected) << keys[i];
  }
  Template bad;
  bad.Note(0, 60, 70, 120).Note(120, 64, 70, 120);
  EXPECT_EQ(CKadelWrkUtil::InsertNoteTrml2(&out.wrk, out.blk, &first, &second, &bad.list, 2, 0, 0, 0, 0, 0, 960), 1);
  CKadelEvntList none;
  // A chord without notes is refused.
  EXPECT_EQ(CKadelWrkUtil::InsertNoteTrml2(&out.wrk, out.blk, &none, &second, &t.list, 2, 0, 0, 0, 0, 0, 960), 1);
}

// ---- glissando and arpeggio ----

TEST(KadelWorkOrnament, GlissandoKeysKeepTheColourOfTheFirstNote) {
  // The run starts on the first key and stops before the target, using just keys of the starting
  // colour. From 61 to 67 that gives 61, 63 and 66; from 60 to 62 it leaves 60 alone.
  struct Case {
    BYTE from, to;
    std::vector<int> keys;
  } cases[] = {
      {60, 67, {60, 62, 64, 65}}, {61, 67, {61, 63, 66}}, {67, 60, {67, 65, 64, 62}}, {61, 56, {61, 58}},
      {60, 62, {60}},
  };
  for (const Case& c : cases) {
    CKadelNoteList keys;
    ASSERT_EQ(CKadelWrkUtil::GetGlisNoteNum(c.from, c.to, CKadelUtil::IsWhiteNote(c.from),
                                            CKadelUtil::IsWhiteNote(c.to), c.from < c.to, &keys),
              0);
    std::vector<int> got;
    for (int i = 0; i < keys.GetSize(); ++i) got.push_back(keys.GetAt(i));
    EXPECT_EQ(got, c.keys) << int(c.from) << " to " << int(c.to);
  }
  EXPECT_EQ(CKadelWrkUtil::GetGlisNoteNum(60, 67, 1, 1, 1, nullptr), 1);
}

TEST(KadelWorkOrnament, GlissandoOverTheKeysInTheTemplatesRhythm) {
  {
    Work w;
    Template t;
    // Eight template notes are more than the four keys from 60 up to 67 need, so the first four
    // set the rhythm. Their 480 ticks are stretched to the note's 960, which doubles the step to
    // 240.
    for (int i = 0; i < 8; ++i) t.Note(i * 120, 60, BYTE(70 + i), 120);
    t.Marker(960, "EOD");
    ASSERT_EQ(CKadelWrkUtil::InsertNoteGlis(&w.wrk, w.blk, &t.list, 60, 67, 100, 480, 960, 0, 0), 0);
    EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{60, 62, 64, 65}));
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{480, 720, 960, 1200}));  // half the template
    EXPECT_EQ(Gates(w.blk), (std::vector<int64_t>{240, 240, 240, 240}));
    EXPECT_EQ(Velocities(w.blk), (std::vector<int>{100, 101, 102, 103}));
  }
  {
    Template t;
    t.Note(0, 60, 60, 100).Note(480, 60, 100, 200);
    CKadelEvntList built;
    // Two notes have to become four. The template ends at 480 + 200 = 680, so the onsets are 680 /
    // 4 = 170 apart and the end marker stands at 680.
    ASSERT_EQ(CKadelWrkUtil::CorrectNoteGlis(&t.list, &built, 4), 0);
    EXPECT_EQ(Times(&built), (std::vector<int64_t>{0, 170, 340, 510, 680}));
    std::vector<int64_t> gates;
    std::vector<int> velocities;
    for (POSITION p = built.GetHeadPosition(); p;) {
      CKadelWrkEvnt* e = built.GetNext(p);
      // The end marker is in the list too and carries neither a gate nor a velocity to compare.
      if (e->GetStatus() != 0x90) continue;
      gates.push_back(e->GetGateTime());
      velocities.push_back(e->GetPost2());
    }
    // Gates and velocities are interpolated by onset between the template's two notes. At 170 the
    // gate is 100 + 100 * 170 / 480 = 135 and the velocity 60 + 40 * 170 / 480 = 74. The onset 510
    // lies past the second note and takes its values, 200 and 100.
    EXPECT_EQ(gates, (std::vector<int64_t>{100, 135, 171, 200}));
    EXPECT_EQ(velocities, (std::vector<int>{60, 74, 88, 100}));
    EXPECT_EQ(built.GetTail()->GetStatus(), 0xFF);  // the end marker
    // The built events belong to the caller and no block holds them, so they must be deleted here.
    CKadelWrkUtil::DelEvntList(&built);

    Work w;
    // The length 680 equals that of the filled template, so the onsets appear unscaled.
    ASSERT_EQ(CKadelWrkUtil::InsertNoteGlis(&w.wrk, w.blk, &t.list, 60, 67, 90, 0, 680, 0, 0), 0);
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 170, 340, 510}));
  }
  Work w;
  Template one;
  one.Note(0, 60, 60, 100);
  EXPECT_EQ(CKadelWrkUtil::InsertNoteGlis(&w.wrk, w.blk, &one.list, 60, 67, 90, 0, 680, 0, 0), 1);
  EXPECT_EQ(CKadelWrkUtil::InsertNoteGlis(&w.wrk, w.blk, &one.list, 60, 60, 90, 0, 680, 0, 0), 1);
}

struct Arpeggio {
  Work source;
  CKadelEvntList chord;
  Arpeggio() {
    // The chord is listed out of pitch order on purpose, so the arpeggio has to sort it. The notes
    // belong to source, and the list just points to them.
    for (BYTE key : {67, 60, 64}) chord.AddTail(source.Note(0, key, 90, 960));
  }
};

TEST(KadelWorkOrnament, ArpeggioSpreadsTheChordByTheTemplate) {
  {
    Arpeggio a;
    Work w;
    Template t;
    t.Note(0, 60, 80, 480).Note(60, 64, 80, 480).Note(120, 67, 80, 480);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteArpg(&w.wrk, w.blk, &a.chord, &t.list, 1000, 960, 0, 0), 0);
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{1000, 1060, 1120}));
    EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{60, 64, 67}));  // low to high
    // Each gate is the chord length less the note's delay: 960 - 60 = 900 and 960 - 120 = 840.
    EXPECT_EQ(Gates(w.blk), (std::vector<int64_t>{960, 900, 840}));       // all end together
    EXPECT_EQ(Velocities(w.blk), (std::vector<int>{90, 90, 90}));
    for (POSITION p = w.blk->GetHeadPos(); p;) EXPECT_EQ(w.blk->GetNext(p)->GetMeta(nullptr, nullptr), 0u);
  }
  {
    // Onsets over more than half the length and early releases are compressed.
    Arpeggio a;
    Work w;
    Template t;
    t.Note(0, 60, 80, 100).Note(400, 64, 80, 100).Note(800, 67, 80, 100);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteArpg(&w.wrk, w.blk, &a.chord, &t.list, 0, 960, 0, 0), 0);
    // The last onset, 800, is brought down to 480, half the length, and 400 shrinks in proportion
    // to 240.
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 240, 480}));
    // The template's releases at 100, 500 and 900 are spread over the second half as 480, 720 and
    // 960, which leaves each note a gate of 480.
    EXPECT_EQ(Gates(w.blk), (std::vector<int64_t>{480, 480, 480}));
  }
  {
    // A template starting high runs the chord from its highest note down.
    Arpeggio a;
    Work w;
    Template t;
    t.Note(0, 72, 80, 480).Note(60, 66, 80, 480).Note(120, 60, 80, 480);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteArpg(&w.wrk, w.blk, &a.chord, &t.list, 0, 960, 0, 0), 0);
    EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{67, 64, 60}));
  }
  {
    // More chord notes than template notes: the template is filled in between its pitches.
    Arpeggio a;
    a.chord.AddTail(a.source.Note(0, 72, 90, 960));
    Work w;
    Template t;
    t.Note(0, 60, 80, 480).Note(120, 72, 80, 480);
    ASSERT_EQ(CKadelWrkUtil::InsertNoteArpg(&w.wrk, w.blk, &a.chord, &t.list, 0, 960, 0, 0), 0);
    EXPECT_EQ(Keys(w.blk->GetEvntList()), (std::vector<int>{60, 64, 67, 72}));
    // The 120 ticks between the two template notes are shared among four chord notes, so the
    // onsets are 120 / 4 = 30 apart.
    EXPECT_EQ(Times(w.blk->GetEvntList()), (std::vector<int64_t>{0, 30, 60, 90}));
  }
  {
    // A rolled chord: the velocity comes from the chord note that sounds first, whichever way
    // the arpeggio runs; the template's differences between its notes are kept.
    const BYTE rising[] = {60, 64, 67}, falling[] = {72, 66, 60};
    for (const BYTE* keys : {rising, falling}) {
      Work source;
      CKadelEvntList chord;
      // The first note to sound is neither the lowest nor the highest, so a velocity taken by
      // pitch would start from 50 or 70 instead of 100.
      chord.AddTail(source.Note(0, 64, 100, 960));
      chord.AddTail(source.Note(10, 60, 50, 950));
      chord.AddTail(source.Note(20, 67, 70, 940));
      Work w;
      Template t;
      t.Note(0, keys[0], 80, 480).Note(60, keys[1], 70, 480).Note(120, keys[2], 60, 480);
      ASSERT_EQ(CKadelWrkUtil::InsertNoteArpg(&w.wrk, w.blk, &chord, &t.list, 0, 960, 0, 0), 0);
      // The template falls by 10 from note to note, and that is kept below the 100 of the first
      // note in both directions.
      EXPECT_EQ(Velocities(w.blk), (std::vector<int>{100, 90, 80})) << int(keys[0]);
    }
  }
  Arpeggio a;
  Work w;
  Template empty;
  // An empty template is refused, and so is a null chord.
  EXPECT_EQ(CKadelWrkUtil::InsertNoteArpg(&w.wrk, w.blk, &a.chord, &empty.list, 0, 960, 0, 0), 1);
  EXPECT_EQ(CKadelWrkUtil::InsertNoteArpg(&w.wrk, w.blk, nullptr, &empty.list, 0, 960, 0, 0), 1);
}

}  // namespace
