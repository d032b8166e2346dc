// The rule-parameter groups: defaults and derived values, their parameter-file records and
// old layouts, and the rule-set texts their builders write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/PrmFixture.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::Stored;

// Splits at each newline and keeps empty lines inside the text as empty strings, so an index into
// the result counts blank lines too. A text that ends in a newline gains no extra empty entry,
// which is why back() gives the last written line.
std::vector<std::string> Lines(const CString& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text.str()) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else {
      // The newline itself is dropped, so callers compare against text without it.
      line += c;
    }
  }
  // A last line without a closing newline still counts; an empty text gives an empty vector.
  if (!line.empty()) out.push_back(line);
  return out;
}

// The line that starts with `head`, or "" when there is none.
std::string LineOf(const CString& text, const std::string& head) {
  // The first match wins, so for a prefix that could occur twice the later lines stay unseen.
  // rfind with position 0 tests the start of the line alone and doesn't search further along it.
  for (const std::string& l : Lines(text))
    if (l.rfind(head, 0) == 0) return l;
  return "";
}

// The groups take their derived values from the set they belong to: as a member of CKadelRulPrmSet
// the choking group has references and page flags right after construction, while the same class
// built alone keeps zeros.
TEST(KadelRulPrm, ChokingReferencesAndPageFlagsOfALinkedGroup) {
  CKadelRulPrmSet set;
  const CKadelRulPrmChoking& c = set.choking;
  // Indexed by page number. Entry 2 is 0, the one page whose ratio is 0 at the start; the others
  // start at ratio 1 because setting and reference are equal.
  const double want[] = {0.02, 0.33, 0, 0.17, 0.02, 0.67, 500, 0.02, 0.67, 80, 0.02, 0.33, 0.02, 0.02, 500};
  for (int k = 0; k < CKadelRulPrmChoking::kPages; ++k) {
    // Reference and setting are compared apart, since Scale() alone would also give 1 if both held
    // the same wrong number.
    EXPECT_DOUBLE_EQ(c.pageReference[k], want[k]) << k;
    EXPECT_DOUBLE_EQ(c.pageSetting[k], want[k]) << k;
    EXPECT_EQ(c.Scale(k), want[k] == 0 ? 0.0 : 1.0) << k;
  }
  for (int f : {CKadelRulPrmChoking::kChokingPageActive, CKadelRulPrmChoking::kJumpPageActive,
                CKadelRulPrmChoking::kLongPageActive, CKadelRulPrmChoking::kSlidePageActive})
    EXPECT_EQ(c.flagWords[f], 1) << f;

  // Unlinked, nothing is derived.
  CKadelRulPrmChoking alone;
  // A builder working on such an unlinked group would get no reference to scale by, so its pages
  // have to be checked before they are used.
  for (int k = 0; k < CKadelRulPrmChoking::kPages; ++k) EXPECT_EQ(alone.pageReference[k], 0.0) << k;
  EXPECT_EQ(alone.flagWords[CKadelRulPrmChoking::kSlidePageActive], 0);
}

// Each reference is the extreme value over the families that are switched on and in the right
// mode. A row changes one condition, and k and ref name the one reference it should move. The
// setter rows need no further call, because SetStartSlideOn recalculates by itself; rows that
// write fields directly must call UpdateDerivedValues, or the reference would keep its old number.
TEST(KadelRulPrm, ChokingReferencesFollowTheFamilies) {
  struct Case {
    const char* what;
    void (*change)(CKadelRulPrmChoking&);
    int k;
    double ref;
  } cases[] = {
      {"start slide off: its delay and time no longer count", [](CKadelRulPrmChoking& c) { c.SetStartSlideOn(0); }, 10, 0},
      // The vibrato's single-line glissando (0.33) is the longest slide time left.
      {"start slide off, time", [](CKadelRulPrmChoking& c) { c.SetStartSlideOn(0); }, 11, 0.33},
      {"start slide off, depth", [](CKadelRulPrmChoking& c) { c.SetStartSlideOn(0); }, 14, 0},
      {"a negative two-note bend start is kept",
       [](CKadelRulPrmChoking& c) {
         // Reference 2 is 0 by default. The negative start replaces it with its sign, so it is
         // neither clamped at 0 nor turned into a distance.
         c.gtrBendStart = -0.05;
         c.UpdateDerivedValues();
       },
       2, -0.05},
      {"the double slide's time, not its delay",
       [](CKadelRulPrmChoking& c) {
         // Reference 12 drops from its default 0.02 to 0 although the delay is now 0.4: were the
         // delay read by mistake, the result would be 0.4.
         c.doubleSlideTime = 0;
         c.doubleSlideDelay = 0.4;
         c.UpdateDerivedValues();
       },
       12, 0},
      {"a two-note slide start below the start slide's offset",
       [](CKadelRulPrmChoking& c) {
         c.jumpMode = 1;
         c.gtrSlideStart = -600;
         c.UpdateDerivedValues();
       },
       14, 0},
      {"lick slides count in slide mode",
       [](CKadelRulPrmChoking& c) {
         // In slide mode the lick's end of 0.5 becomes a candidate and beats the 0.33 that
         // reference 11 has by default.
         c.jumpMode = 1;
         c.slideLickEnd = 0.5;
         c.UpdateDerivedValues();
       },
       11, 0.5},
      {"the lick bend needs the jump switch at exactly 1",
       [](CKadelRulPrmChoking& c) {
         // The start bend, same-same and same-long families are switched off so that the lick bend
         // is the last one that could feed reference 0. The result 0 then shows that a switch
         // value of 2 does not count as on, though it isn't zero.
         c.jumpOn = 2;
         c.startBendOn = 0;
         c.sameSameOn = 0;
         c.sameLongOn = 0;
         c.UpdateDerivedValues();
       },
       0, 0},
      {"a mode other than 0 or 1 is neither bend nor slide",
       [](CKadelRulPrmChoking& c) {
         // The fourth family would otherwise supply a depth of its own to reference 6, so it is
         // off here. Mode 2 then leaves the octave family without a contribution and the reference
         // is 0.
         c.octUpMode = 2;
         c.fourthUpOn = 0;
         c.UpdateDerivedValues();
       },
       6, 0},
      {"the deepest start offset", [](CKadelRulPrmChoking& c) {
         // Offsets are stored as negative cents but the reference is a distance: -700 gives 700,
         // which is deeper than the default 500.
         c.fourthUpStartCents = -700;
         c.UpdateDerivedValues();
       },
       6, 700},
  };
  // A new set for each row keeps the changes from adding up; a row that relied on an earlier one
  // would hide a missing recalculation.
  for (const Case& t : cases) {
    CKadelRulPrmSet set;
    t.change(set.choking);
    EXPECT_DOUBLE_EQ(set.choking.pageReference[t.k], t.ref) << t.what;
  }
}

// Every call of a family setter puts the page settings back to their references, even when the
// value doesn't change. Code that restores saved page settings therefore has to do so after the
// setters.
TEST(KadelRulPrm, ChokingSetterResetsThePageSettings) {
  CKadelRulPrmSet set;
  CKadelRulPrmChoking& c = set.choking;
  // 0.66 over the reference 0.33 gives the ratio 2.0.
  c.pageSetting[1] = 0.66;
  EXPECT_DOUBLE_EQ(c.Scale(1), 2.0);
  c.SetJumpOn(1);  // the value it already has
  EXPECT_DOUBLE_EQ(c.pageSetting[1], 0.33);
  // A reference of 0 gives ratio 0 whatever the page says.
  c.pageSetting[2] = 5;
  // The division by the zero reference is avoided and the result is an exact 0, so a value scaled
  // by it becomes 0 and not infinity.
  EXPECT_EQ(c.Scale(2), 0.0);
  // The setters leave the page flags as they were.
  c.SetStartBendOn(0);
  EXPECT_EQ(c.flagWords[CKadelRulPrmChoking::kChokingPageActive], 1);
}

// A span is the distance between the highest and the lowest amount that takes part, with the sign
// of the side that lies further from zero. The offered flags and spans need the link to a set; the
// plain defaults do not.
TEST(KadelRulPrm, VelocityRangesAndOfferedFlags) {
  CKadelRulPrmVelo alone;
  EXPECT_EQ(alone.stressOffered, 0);
  EXPECT_EQ(alone.stressRange, 0.0);
  EXPECT_EQ(alone.stressDepth, 0.0);
  // Index 5 is position 6 of the pattern. Its 16 lies beyond the default pattern end and is picked
  // up by the case below that sets patternEnd to 6.
  EXPECT_EQ(alone.patternAmounts[5], 16);

  CKadelRulPrmSet set;
  const CKadelRulPrmVelo& v = set.velocity;
  EXPECT_EQ(v.stressOffered, 1);
  for (int32_t f : {v.creDimOffered, v.creDim2Offered, v.creAreaOffered, v.harmonyOffered, v.harmoTopOffered,
                    v.harmoMeloOffered, v.harmoBaseOffered})
    EXPECT_EQ(f, 1);
  EXPECT_EQ(v.stressRange, 16);
  EXPECT_EQ(v.harmonyRange, 16);
  // The two crescendos have spans of opposite sign. The texts in
  // CrescendoChangesScaleWithTheirDepth show where they come from: the first goes from -16 to 16,
  // which is 32, and the second from 0 to -32.
  EXPECT_EQ(v.creDimRange, 32);
  EXPECT_EQ(v.creDim2Range, -32);
  // A depth is what the user sets and a range is what the amounts span. They start equal, so the
  // ratio of depth to range is 1 and the stored amounts are used as they stand.
  EXPECT_EQ(v.stressDepth, v.stressRange);
  EXPECT_EQ(v.harmonyDepth, v.harmonyRange);
  EXPECT_EQ(v.creDimDepth, v.creDimRange);
  EXPECT_EQ(v.creDim2Depth, v.creDim2Range);
  EXPECT_DOUBLE_EQ(v.CreDim2Ratio(), 1.0);

  // Each row names one change and the spans expected for both families, so it also shows that a
  // stress change leaves the harmony span at 16 and the other way round. The loop calls
  // UpdateDerivedValues for all rows.
  struct Case {
    const char* what;
    void (*change)(CKadelRulPrmVelo&);
    double stress, harmony;
  } cases[] = {
      {"strong beats join", [](CKadelRulPrmVelo& x) { x.strongBeatStressOn = 1; }, 16, 16},
      {"a longer pattern reaches position 6 (16)", [](CKadelRulPrmVelo& x) { x.patternEnd = 6; }, 24, 16},
      {"on-beats join", [](CKadelRulPrmVelo& x) { x.onOffBeatStressOn = 1; }, 24, 16},
      {"melody off: no harmony span", [](CKadelRulPrmVelo& x) { x.harmoMeloOn = 0; }, 16, 0},
      {"a deeper negative stage gives a negative span",
       [](CKadelRulPrmVelo& x) {
         // The other stages are 0, so the amounts reach from -40 to 0. The lower side is further
         // from zero and the span is -40.
         x.baseMeloStage1 = -40;
         x.baseMeloStage2 = 0;
         x.harmoMeloStage2 = 0;
         x.harmoMeloStage3 = 0;
       },
       16, -40},
      {"a tie between the sides stays positive",
       [](CKadelRulPrmVelo& x) {
         // 10 down to -10 is a span of 20. Neither side outweighs the other, and a tie counts as
         // positive.
         x.baseMeloStage1 = 10;
         x.baseMeloStage2 = -10;
         x.harmoMeloStage2 = 0;
         x.harmoMeloStage3 = 0;
       },
       16, 20},
      {"the lower side outweighs",
       [](CKadelRulPrmVelo& x) {
         // 5 down to -10 is a distance of 15; since 10 is more than 5 the sign is negative, giving
         // -15.
         x.baseMeloStage1 = 5;
         x.baseMeloStage2 = -10;
         x.harmoMeloStage2 = 0;
         x.harmoMeloStage3 = 0;
       },
       16, -15},
      {"a pattern of position 12 alone",
       [](CKadelRulPrmVelo& x) {
         // Positions count from 1, so position 12 is index 11. The 40 at index 10 lies before
         // patternFirst and must not count. The span 28 is 20 down to -8, so the low end comes
         // from outside the pattern, as it does in the span of 24 for position 6 with its 16.
         x.patternFirst = x.patternEnd = 12;
         x.patternAmounts[11] = 20;
         x.patternAmounts[10] = 40;
       },
       28, 16},
      {"every stress off", [](CKadelRulPrmVelo& x) { x.measureStressOn = 0; }, 0, 16},
  };
  for (const Case& t : cases) {
    // The set is built anew and then recalculated, because the rows write fields directly and a
    // stale span would otherwise be compared.
    CKadelRulPrmSet s;
    t.change(s.velocity);
    s.velocity.UpdateDerivedValues();
    EXPECT_EQ(s.velocity.stressRange, t.stress) << t.what;
    EXPECT_EQ(s.velocity.harmonyRange, t.harmony) << t.what;
  }
}

TEST(KadelRulPrm, ScaledAmountsTruncateTowardZero) {
  using zep::kadel::prm::Ratio;
  using zep::kadel::prm::Scaled;
  // -333 * 0.5 is -166.5 and becomes -166. Rounding down would give -167 and make negative offsets
  // one larger than the matching positive ones.
  EXPECT_EQ(Scaled(-333, 0.5), -166);
  EXPECT_EQ(Scaled(333, 0.5), 166);
  // The usual path of a page value: depth 20 over range 16 is 1.25, and 8 * 1.25 is 10.
  EXPECT_EQ(Scaled(8, Ratio(20, 16)), 10);
  // A range of 0 gives the ratio 0, so a family that spans nothing is written as 0.
  EXPECT_EQ(Scaled(8, Ratio(20, 0)), 0);
  // A negative range turns the sign round when the depth is positive, which is how the second
  // crescendo can change its direction.
  EXPECT_EQ(Scaled(8, Ratio(20, -16)), -10);
  // Converting a NaN or an out-of-range double to int is undefined in C++, so Scaled has to settle
  // these cases before the cast: NaN becomes 0 and numbers that are too large stop at the limits
  // of int.
  EXPECT_EQ(Scaled(std::numeric_limits<double>::quiet_NaN(), 1), 0);
  EXPECT_EQ(Scaled(1e300, 1), std::numeric_limits<int>::max());
  EXPECT_EQ(Scaled(-1e300, 1), std::numeric_limits<int>::min());
}

// Sizes are fixed by the file format. A changed field type or a forgotten field shifts everything
// after it, and files already stored could no longer be read.
TEST(KadelRulPrm, RecordsHaveTheirSizesAndRoundTrip) {
  CKadelRulPrmSet set;
  // These values differ from the defaults, and some sit at the end of an array. With defaults
  // alone, a reader that skipped a field would leave the same number behind and pass.
  set.beat.gridTime = 960;
  set.beat.constantGap = 7.5;
  set.beat.autoGridTime = 1;
  set.velocity.patternAmounts[11] = -3;
  set.velocity.creAreaPageOn = 1;
  set.velocity.stressDepth = 9.5;
  set.choking.pageSetting[14] = 321;
  set.choking.doubleSlideKeyRange = 7;
  set.choking.flagWords[15] = 42;
  struct Case {
    CKadelRulPrm* group;
    std::function<void(CArchive&)> read;
    size_t size;
  } cases[] = {
      {&set.beat, [&](CArchive& ar) { set.beat.LoadVer2008(ar); }, 106},
      {&set.velocity, [&](CArchive& ar) { set.velocity.LoadVer2089(ar); }, 337},
      {&set.choking, [&](CArchive& ar) { set.choking.LoadVer2046(ar); }, 712},
  };
  for (const Case& c : cases) {
    // The record is taken from the changed set and compared with what a fresh group writes after
    // reading it, so writer and reader must agree on order and width of the stored fields.
    const Bytes first = Stored([&](CArchive& ar) { c.group->Serialize(ar); });
    ASSERT_EQ(first.size(), c.size);
    CKadelRulPrmSet fresh;
    // The member of the fresh set is found by the address of the original group, so both sides are
    // the same class and the bytes can be compared.
    CKadelRulPrm* same = c.group == &set.beat ? static_cast<CKadelRulPrm*>(&fresh.beat)
                         : c.group == &set.velocity ? static_cast<CKadelRulPrm*>(&fresh.velocity)
                                                    : &fresh.choking;
    // The readers are separate methods with the version in their name and not a virtual one, so
    // the right one is picked here by the same address test.
    const std::function<void(CArchive&)> readFresh = [&](CArchive& ar) {
      if (same == &fresh.beat) fresh.beat.LoadVer2008(ar);
      if (same == &fresh.velocity) fresh.velocity.LoadVer2089(ar);
      if (same == &fresh.choking) fresh.choking.LoadVer2046(ar);
    };
    // LoadedLeft gives the number of bytes the reader left over, or -1 when the archive ran out. 0
    // means that the record was used up exactly.
    EXPECT_EQ(LoadedLeft(first, readFresh), 0) << c.size;
    EXPECT_EQ(Stored([&](CArchive& ar) { same->Serialize(ar); }), first) << c.size;
    // A short record is the archive's error.
    EXPECT_EQ(LoadedLeft(Bytes(first.begin(), first.end() - 1), readFresh), -1) << c.size;
  }
  // A writer and a reader that agree on a wrong member would still pass the byte comparison, so
  // some values are also looked up by name in another set.
  CKadelRulPrmSet back;
  LoadedLeft(Stored([&](CArchive& ar) { set.beat.Serialize(ar); }), [&](CArchive& ar) { back.beat.LoadVer2008(ar); });
  EXPECT_EQ(back.beat.gridTime, 960);
  EXPECT_EQ(back.beat.constantGap, 7.5);
  LoadedLeft(Stored([&](CArchive& ar) { set.choking.Serialize(ar); }), [&](CArchive& ar) { back.choking.LoadVer2046(ar); });
  EXPECT_EQ(back.choking.pageSetting[14], 321);
  EXPECT_EQ(back.choking.doubleSlideKeyRange, 7);
  EXPECT_EQ(back.choking.flagWords[15], 42);
  // Offsets: the choking flags are stored 0..8, 11..13, 9, 10, 14, 15.
  set.choking.flagWords[11] = 0x11;
  const Bytes bytes = Stored([&](CArchive& ar) { set.choking.Serialize(ar); });
  // Flag 11 stands tenth in the file, so its low byte is at offset 36, while flag 15 keeps its
  // place at offset 60. Both test values fit in one byte, and integers are stored with the low
  // byte first.
  EXPECT_EQ(bytes[9 * 4], 0x11);
  EXPECT_EQ(bytes[15 * 4], 42);
}

// The beat record field by field at its offsets; reading it back leaves the two fields the file
// never holds as they were.
TEST(KadelRulPrm, BeatRecordLayout) {
  CKadelRulPrmSet set;
  CKadelRulPrmBeat& b = set.beat;
  b.mode = 3;
  // The order of this list is the order in the file, not necessarily that of the class. The test
  // values 1.25, 2.25 and so on up to 11.25 are all different, so two swapped fields are noticed,
  // and exact in binary, so EXPECT_EQ is enough.
  double* reals[] = {&b.chordTolerance, &b.harmonyTolerance, &b.onBeatTolerance, &b.arpPeriodTolerance,
                     &b.intervalLimit, &b.gapLimit, &b.restRatio, &b.phraseRatio, &b.lengthTolerance,
                     &b.tempoFactor, &b.fastLimit};
  for (int i = 0; i < 11; ++i) *reals[i] = 1.25 + i;
  b.tripleMeterSwitch = 0;
  b.autoGridTime = 1;
  b.gridTime = 720;
  b.constantGap = 6.5;
  ByteWriter want;
  // The expected bytes are put together without the group's own code: 4 for the mode, 11 * 8 for
  // the reals, two switches of one byte, 4 for the grid time and 8 for the gap make 106.
  want.I32(3);
  for (int i = 0; i < 11; ++i) want.F64(1.25 + i);
  want.I8(0).I8(1).I32(720).F64(6.5);
  ASSERT_EQ(want.bytes.size(), 106u);
  EXPECT_EQ(Stored([&](CArchive& ar) { b.Serialize(ar); }), want.bytes);

  CKadelRulPrmSet other;
  CKadelRulPrmBeat& o = other.beat;
  // Both fields get a recognisable value before the load; a reader that reset them to a default
  // would show here.
  o.legacyValue = 41;
  o.sortByGen = 1;
  ASSERT_EQ(LoadedLeft(want.bytes, [&](CArchive& ar) { o.LoadVer2008(ar); }), 0);
  EXPECT_EQ(o.mode, 3);
  // Same order as the list used for writing, so index i must give 1.25 + i again.
  const double* back[] = {&o.chordTolerance, &o.harmonyTolerance, &o.onBeatTolerance, &o.arpPeriodTolerance,
                          &o.intervalLimit, &o.gapLimit, &o.restRatio, &o.phraseRatio, &o.lengthTolerance,
                          &o.tempoFactor, &o.fastLimit};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(*back[i], 1.25 + i) << i;
  EXPECT_EQ(o.tripleMeterSwitch, 0);
  EXPECT_EQ(o.autoGridTime, 1);
  EXPECT_EQ(o.gridTime, 720);
  EXPECT_EQ(o.constantGap, 6.5);
  EXPECT_EQ(o.legacyValue, 41);
  EXPECT_EQ(o.sortByGen, 1);
}

// Fields of the velocity record at their offsets, the long-note block among them, which stands
// after the velocity-mean switch.
TEST(KadelRulPrm, VelocityRecordOffsets) {
  CKadelRulPrmSet set;
  CKadelRulPrmVelo& v = set.velocity;
  // A field is recognised by one byte at its offset. For wider integers this is the low byte, so
  // the same check works for one-, two- and four-byte fields.
  struct Field {
    const char* name;
    std::function<void(CKadelRulPrmVelo&)> put;
    size_t offset;
    BYTE value;
  } fields[] = {
      {"harmonyOffered", [](CKadelRulPrmVelo& x) { x.harmonyOffered = 0x41; }, 28, 0x41},
      {"offsetAmount", [](CKadelRulPrmVelo& x) { x.offsetAmount = 0x42; }, 36, 0x42},
      {"notOnlyFirstInBeat", [](CKadelRulPrmVelo& x) { x.notOnlyFirstInBeat = 0x43; }, 48, 0x43},
      {"otherBeatAmount", [](CKadelRulPrmVelo& x) { x.otherBeatAmount = 0x44; }, 57, 0x44},
      {"offTickAmount", [](CKadelRulPrmVelo& x) { x.offTickAmount = 0x45; }, 80, 0x45},
      {"phraseEndKeyGap", [](CKadelRulPrmVelo& x) { x.phraseEndKeyGap = 0x46; }, 110, 0x46},
      {"periodShift", [](CKadelRulPrmVelo& x) { x.periodShift = 0x47; }, 121, 0x47},
      {"bibiriCents", [](CKadelRulPrmVelo& x) { x.bibiriCents = 0x48; }, 140, 0x48},
      {"harmoMeloStage3", [](CKadelRulPrmVelo& x) { x.harmoMeloStage3 = 0x49; }, 181, 0x49},
      {"baseMeloStage1", [](CKadelRulPrmVelo& x) { x.baseMeloStage1 = 0x4A; }, 218, 0x4A},
      {"veloMeanOn", [](CKadelRulPrmVelo& x) { x.veloMeanOn = 0x4B; }, 219, 0x4B},
      {"longNoteAmount", [](CKadelRulPrmVelo& x) { x.longNoteAmount = 0x4C; }, 227, 0x4C},
      {"normMin", [](CKadelRulPrmVelo& x) { x.normMin = 0x4D; }, 244, 0x4D},
      {"patternAmounts[0]", [](CKadelRulPrmVelo& x) { x.patternAmounts[0] = 0x4E; }, 259, 0x4E},
      {"patternOtherAmount", [](CKadelRulPrmVelo& x) { x.patternOtherAmount = 0x4F; }, 283, 0x4F},
      {"creAreaPageOn", [](CKadelRulPrmVelo& x) { x.creAreaPageOn = 0x50; }, 333, 0x50},
  };
  // All fields are set before the record is stored once. As each has its own value between 0x41
  // and 0x50, a field that lands on another's offset shows up as a wrong byte, and every value
  // stays positive in a signed byte.
  for (const Field& f : fields) f.put(v);
  const Bytes bytes = Stored([&](CArchive& ar) { v.Serialize(ar); });
  ASSERT_EQ(bytes.size(), 337u);
  for (const Field& f : fields) EXPECT_EQ(bytes[f.offset], f.value) << f.name;
}

// Storing and loading are deliberately one-sided: Serialize does nothing on a loading archive, and
// the version readers do nothing on a storing one. Whoever loads a file has to pick the reader
// that fits its version.
TEST(KadelRulPrm, SerializeOnlyStoresAndReadersOnlyLoad) {
  CKadelRulPrmSet set;
  set.beat.mode = 5;
  const Bytes bytes = Stored([&](CArchive& ar) { set.beat.Serialize(ar); });
  CKadelRulPrmSet other;
  // All 106 bytes are left over and the mode keeps its default 1 instead of the stored 5.
  EXPECT_EQ(LoadedLeft(bytes, [&](CArchive& ar) { other.beat.Serialize(ar); }), 106);
  EXPECT_EQ(other.beat.mode, 1);
  // Three readers on a storing archive write no byte between them.
  const Bytes none = Stored([&](CArchive& ar) {
    other.beat.LoadVer2008(ar);
    other.velocity.LoadVer2089(ar);
    other.choking.LoadVer2046(ar);
  });
  EXPECT_TRUE(none.empty());
}

TEST(KadelRulPrm, BeatOldLayoutsReadToTheirEnd) {
  // The values count up from 0.5, so the position of a real can be read off its value: the tenth
  // is 9.5 and the eleventh 10.5, which are the tempo factor and the fast limit.
  auto doubles = [](ByteWriter& w, int n) {
    for (int i = 0; i < n; ++i) w.F64(0.5 + i);
  };
  // A row gives the exact layout a reader takes and what must stand in the group afterwards, both
  // for the fields the layout holds and for those it lacks.
  struct Case {
    const char* version;
    void (CKadelRulPrmBeat::*reader)(CArchive&);
    std::function<void(ByteWriter&)> layout;
    int32_t legacy;
    double tempoFactor, fastLimit;
    uint8_t autoGrid;
    int32_t grid;
    double constantGap;
  } cases[] = {
      {"2.005", &CKadelRulPrmBeat::LoadVer2004,
       [&](ByteWriter& w) {
         // The second integer goes to legacyValue. The layout ends with the grid time, so the
         // constant gap keeps the 3.0 that was set before the load.
         w.I32(7).I32(99);
         doubles(w, 11);
         w.I8(0).I8(0).I32(240);
       },
       99, 9.5, 10.5, 0, 240, 3.0},
      {"2.001", &CKadelRulPrmBeat::LoadVer1366,
       [&](ByteWriter& w) {
         // One switch byte and no grid values: the reader turns the automatic grid on and sets
         // 480, replacing the 960 the group held.
         w.I32(7).I32(98);
         doubles(w, 11);
         w.I8(0);
       },
       98, 9.5, 10.5, 1, 480, 3.0},
      {"1.350", &CKadelRulPrmBeat::LoadVer1348,
       [&](ByteWriter& w) {
         // Without the switch byte the triple-meter switch ends at 1, while the eleven reals are
         // still complete.
         w.I32(7).I32(97);
         doubles(w, 11);
       },
       97, 9.5, 10.5, 1, 480, 3.0},
      {"1.330", &CKadelRulPrmBeat::LoadVer1322,
       [&](ByteWriter& w) {
         // With nine reals the tempo factor and fast limit are missing. The factor becomes 1.0 but
         // the limit keeps the preset 0.25, unlike the two oldest layouts, which end at 0.33.
         w.I32(7).I32(96);
         doubles(w, 9);
       },
       96, 1.0, 0.25, 1, 480, 3.0},
      {"1.321", &CKadelRulPrmBeat::LoadVer1320, [&](ByteWriter& w) { w.I32(1234); }, 0, 1.0, 0.33, 1, 480, 4.0},
      {"1.200", &CKadelRulPrmBeat::LoadVer1100, [&](ByteWriter&) {}, 0, 1.0, 0.33, 1, 480, 4.0},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    // Three presets that differ from what the conversions write, so each row can tell a field that
    // was kept from one that was reset. The two oldest layouts replace all three, giving 0.33, 4.0
    // and 480.
    set.beat.fastLimit = 0.25;
    set.beat.constantGap = 3.0;
    set.beat.gridTime = 960;
    ByteWriter w;
    c.layout(w);
    EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { (set.beat.*c.reader)(ar); }), 0) << c.version;
    EXPECT_EQ(set.beat.legacyValue, c.legacy) << c.version;
    EXPECT_DOUBLE_EQ(set.beat.tempoFactor, c.tempoFactor) << c.version;
    EXPECT_DOUBLE_EQ(set.beat.fastLimit, c.fastLimit) << c.version;
    EXPECT_EQ(set.beat.autoGridTime, c.autoGrid) << c.version;
    EXPECT_EQ(set.beat.gridTime, c.grid) << c.version;
    EXPECT_DOUBLE_EQ(set.beat.constantGap, c.constantGap) << c.version;
    // The first two layouts alone hold this switch, and both rows store 0 for it.
    EXPECT_EQ(set.beat.tripleMeterSwitch, c.reader == &CKadelRulPrmBeat::LoadVer2004 || c.reader == &CKadelRulPrmBeat::LoadVer1366 ? 0 : 1) << c.version;
  }
}

TEST(KadelRulPrm, VelocityOldLayoutsReadToTheirEnd) {
  using V = CKadelRulPrmVelo;
  // The number beside each reader is the exact count of bytes its version occupies. It isn't
  // steadily growing with the version, as fields were also dropped, so a size can't be worked out
  // from its neighbour.
  struct Case {
    void (V::*reader)(CArchive&);
    size_t bytes;
  } cases[] = {{&V::LoadVer2084, 325}, {&V::LoadVer2083, 317}, {&V::LoadVer2052, 317}, {&V::LoadVer2049, 283},
               {&V::LoadVer2048, 271}, {&V::LoadVer2034, 268}, {&V::LoadVer2029, 284}, {&V::LoadVer2022, 288},
               {&V::LoadVer2021, 264}, {&V::LoadVer2020, 232}, {&V::LoadVer2019, 212}, {&V::LoadVer2011, 200},
               {&V::LoadVer2010, 191}, {&V::LoadVer2005, 177}, {&V::LoadVer1378, 167}, {&V::LoadVer1372, 166},
               {&V::LoadVer1363, 165}, {&V::LoadVer1362, 169}, {&V::LoadVer1320, 165}, {&V::LoadVer1318, 293},
               {&V::LoadVer1313, 291}, {&V::LoadVer1295, 289}, {&V::LoadVer1290, 259}, {&V::LoadVer1289, 245},
               {&V::LoadVer1288, 236}, {&V::LoadVer1285, 202}, {&V::LoadVer1278, 183}, {&V::LoadVer1223, 168},
               {&V::LoadVer1215, 150}, {&V::LoadVer1200, 132}};
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    // Three extra bytes must be left over and one missing byte must fail. Together they pin the
    // length from both sides; a reader that takes too little would pass the second check wrongly
    // if the first weren't there.
    EXPECT_EQ(LoadedLeft(Bytes(c.bytes + 3, 1), [&](CArchive& ar) { (set.velocity.*c.reader)(ar); }), 3) << c.bytes;
    EXPECT_EQ(LoadedLeft(Bytes(c.bytes - 1, 1), [&](CArchive& ar) { (set.velocity.*c.reader)(ar); }), -1) << c.bytes;
  }
  // The entry form: switch, set number, name, real, then the values.
  auto entries = [](int droppedAfterOffset, bool droppedAtEnd) {
    ByteWriter w;
    // Every entry starts with the same head, whose string makes it vary in length. That is why
    // these three layouts are checked with complete content and not by a byte count like those
    // above.
    auto head = [&](int32_t on) { w.I32(on).I32(7).Str("name").F64(0.5); };
    head(1);
    w.I16(5);
    // Entries that are no longer used consist of the head alone. They must still be read, or the
    // values of all later entries would be taken from the wrong place.
    for (int i = 0; i < droppedAfterOffset; ++i) head(0);
    // The remaining entries differ in what follows the head: one 16-bit amount, or a 32-bit number
    // and then the amount. A switch of 0 does not shorten an entry.
    head(1), w.I16(8);
    head(1), w.I16(2);
    head(0), w.I16(-8);
    head(0), w.I32(0).I16(16);
    head(0), w.I32(0).I16(-8);
    head(1), w.I32(240).I16(-12);
    head(1), w.I32(0).I16(-16);
    if (droppedAtEnd) head(0);
    return w.bytes;
  };
  // dropped and atEnd describe how the versions differ: 13 unused entries in the middle with one
  // more at the end, 13 without it, or 14 in the middle.
  struct Entry {
    void (V::*reader)(CArchive&);
    int dropped;
    bool atEnd;
    int16_t beat2;
  } forms[] = {{&V::LoadVer1102, 13, true, 3}, {&V::LoadVer1101, 13, false, 5}, {&V::LoadVer1100, 14, false, 5}};
  for (const Entry& f : forms) {
    CKadelRulPrmSet set;
    // 5 is set beforehand to see who touches it: the 1.102 reader makes it 3, and the two older
    // readers leave it.
    set.velocity.strongBeat2Number = 5;
    EXPECT_EQ(LoadedLeft(entries(f.dropped, f.atEnd), [&](CArchive& ar) { (set.velocity.*f.reader)(ar); }), 0)
        << f.dropped;
    EXPECT_EQ(set.velocity.offsetAmount, 5);
    EXPECT_EQ(set.velocity.strongBeat2Number, f.beat2);
    EXPECT_DOUBLE_EQ(set.velocity.shortNoteRatio, 0.5);
  }
}

// The layouts come in two families: the main record and a second part with readers of its own.
// Each is measured alone here, so a caller must read the parts one after the other from the same
// archive.
TEST(KadelRulPrm, ChokingOldLayoutsReadToTheirEnd) {
  using C = CKadelRulPrmChoking;
  struct Case {
    void (C::*reader)(CArchive&);
    size_t bytes;
  } cases[] = {{&C::LoadVer2032, 708}, {&C::LoadVer2030, 580}, {&C::LoadVer2022, 544}, {&C::LoadVer2020, 354},
               {&C::LoadVer2009, 298}, {&C::LoadVer1349, 290}, {&C::LoadVer1348, 238}, {&C::LoadVer1346, 246},
               {&C::LoadVer1341, 242}, {&C::LoadVer1329, 214}, {&C::LoadVer1320, 374}, {&C::LoadVer1284, 510},
               {&C::LoadVer1283, 488}, {&C::LoadVer1266, 484}, {&C::LoadVer1241, 484}, {&C::LoadVer1237, 476},
               {&C::LoadVer1212, 468}, {&C::LoadVer1207, 438}, {&C::LoadVer1200, 318}, {&C::LoadVer1102, 212},
               {&C::LoadVer1100, 162}, {&C::LoadPart2Ver2020, 70}, {&C::LoadPart2Ver1350, 62},
               {&C::LoadPart2Ver1320, 55}, {&C::LoadPart2Ver1237, 71}, {&C::LoadPart2Ver1236, 67},
               {&C::LoadPart2Ver1209, 63}, {&C::LoadPart2Ver1200, 36}, {&C::LoadPart2Ver1100, 32}};
  // The same two-sided length check as for the velocity record, this time with zero bytes.
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    EXPECT_EQ(LoadedLeft(Bytes(c.bytes + 3, 0), [&](CArchive& ar) { (set.choking.*c.reader)(ar); }), 3) << c.bytes;
    EXPECT_EQ(LoadedLeft(Bytes(c.bytes - 1, 0), [&](CArchive& ar) { (set.choking.*c.reader)(ar); }), -1) << c.bytes;
  }
}

// The 1.284 to 1.319 layout field by field, with the given tick values of the old patterns.
Bytes Choking1284(int32_t startCents) {
  // The blocks add up to 510 bytes, the length the table above gives for LoadVer1284. Without the
  // last block of 22 bytes it is 488, the length of LoadVer1283. A changed field width here makes
  // the load fail before any value is compared.
  ByteWriter w;
  // One probability for nearly all families. The same-down block has 0.75 instead, so its value
  // can be followed into the result.
  const double p = 0.5;
  w.I32(1).I32(0).F64(p).I32(0).I32(-150).I16(3).I16(0).I16(16).I32(0).I32(0);          // same key long
  w.I32(1).F64(p).I32(0).I32(0).I32(160).I32(startCents).I16(-5).I16(0);                // same key up
  w.I32(1).F64(p).I32(0).I32(0).I32(40).I32(0).I32(50).I16(3).I16(0).I32(0).F64(p).I32(50).I16(-5).I16(0);  // down down
  w.I32(1).F64(p).F64(p).I32(0).I32(0).I32(40).I32(0).I32(50).I16(3).I16(0);            // up up
  w.I32(1).F64(p).I32(0).I32(0).I32(0).I32(160).I16(5).I16(0);                          // spare
  w.I32(1).F64(p).I32(0).I32(50).I16(3).I16(0);                                         // up up down
  w.I32(1).F64(0.75).I32(0).I32(0).I32(160).I32(-200).I16(-5).I16(0);                   // same down
  w.I32(1).F64(p).I32(0).I32(80).I16(3).I16(0).I16(-40).I16(20);                        // down
  w.I32(1).F64(p).I32(0).I32(0).I32(0).I32(160).I32(-200).I16(-5).I16(0);               // same rest
  w.I32(1).F64(p).I32(0).I32(0).I32(160).I32(-200).I16(-5).I16(0);                      // up same
  w.I32(1).F64(p).I32(1920).I32(0).I32(960).I32(240).I32(-500).I16(-3).I16(0).I16(16);  // octave
  w.I32(1).F64(p).I32(1920).I32(0).I32(720).I32(480).I32(-400).I16(-3).I16(0).I16(8);   // fourth
  w.I32(1).F64(p).I32(320).I32(-80).I16(-3).I16(0).I16(16);                             // long
  w.I32(1).F64(p).I32(0).I32(0).I32(40).I32(-200).I16(-3).I16(0);                       // same same
  w.I32(1).F64(p).I32(0).I16(-3).I16(50).I16(5);                                        // quarter
  return w.bytes;
}

// After reading, an old file passes through steps that merge the former separate families into
// shared values, turn ticks into quarters and reset what no longer applies. Each block checks one
// entry point into these steps on a set of its own.
TEST(KadelRulPrm, ChokingFollowUpSteps) {
  {
    CKadelRulPrmSet set;
    // A start of -201 makes the sum of the three offsets uneven, -601. The mean is -200.33, which
    // tells truncation, -200, from rounding down, -201.
    ASSERT_EQ(LoadedLeft(Choking1284(-201), [&](CArchive& ar) { set.choking.LoadVer1284(ar); }), 0);
    const CKadelRulPrmChoking& c = set.choking;
    // Several families share one lick end now: 160, 160, 160, 160 and 50 ticks have the mean 138,
    // and 138 / 480 is 0.2875 quarters.
    EXPECT_DOUBLE_EQ(c.lickEnd, 0.2875);
    // The bend ends 50, 50, 160, 50 and 80 have the mean 78, which is 0.1625 quarters. The spare
    // family's 160 is part of it, as its curve 5 is part of the 17 in the next line.
    EXPECT_DOUBLE_EQ(c.gtrBendEnd, 0.1625);
    EXPECT_EQ(c.gtrBendCurve, 3);                  // 17 / 5 truncated
    EXPECT_EQ(c.jumpStartCents, -200);             // -601 / 3 toward zero
    // Times become quarters of 480 ticks: the octave's limit 1920 is 4.0, its lick end 240 is 0.5
    // and the fourth's 720 is 1.5.
    EXPECT_DOUBLE_EQ(c.octUpIntervalLimit, 4.0);
    EXPECT_DOUBLE_EQ(c.octUpLickEnd, 0.5);
    EXPECT_DOUBLE_EQ(c.fourthUpMinLength, 1.5);    // the fourth family's third value remains
    EXPECT_DOUBLE_EQ(c.longLickEnd, 320.0 / 480);
    EXPECT_DOUBLE_EQ(c.sameLongBendEnd, 40.0 / 480);
    // The probability survives from the file although the family itself is switched off, whose
    // stored switch was 1.
    EXPECT_DOUBLE_EQ(c.sameDnProbability, 0.75);
    EXPECT_EQ(c.sameDnOn, 0);                      // the 1.341 step
    EXPECT_EQ(c.upUpDnOn, 1);
    EXPECT_DOUBLE_EQ(set.beat.fastLimit, 0.33);    // only 1.346 and 1.347 files hand it on
  }
  {
    // 1.346: the interval limit read goes to the beat group.
    CKadelRulPrmSet set;
    // The step is called directly, with oldFastLimit filled as if it had been read. It writes into
    // another group of the same set, so it needs the link and the beat group must not be loaded
    // afterwards if the value is to last.
    set.choking.oldFastLimit = 0.7;
    set.choking.FinishVer1346();
    EXPECT_DOUBLE_EQ(set.beat.fastLimit, 0.7);
    EXPECT_EQ(set.choking.quarterSpare, 1.96);
    EXPECT_EQ(set.choking.lickStart, 0.0);
  }
  {
    // 2.022 to 2.029: the start bend off, the down curves from the up curves.
    CKadelRulPrmSet set;
    // Older files had one curve for both directions, so the value read for up is copied to down: 4
    // and 6 appear unchanged.
    set.choking.gtrSlideUpCurve = 4;
    set.choking.doubleSlideUpCurve = 6;
    set.choking.FinishVer2022();
    EXPECT_EQ(set.choking.startBendOn, 0);
    EXPECT_EQ(set.choking.gtrSlideDownCurve, 4);
    EXPECT_EQ(set.choking.doubleSlideDownCurve, 6);
  }
  {
    // 1.100: the families the oldest files lack are off, their modes and adds 0; the second
    // part gives the start slide a minimum length of four quarters.
    CKadelRulPrmSet set;
    // Both parts are loaded in file order, first the main record and then the second part. All
    // bytes are zero, so any number other than 0 below was put there by the conversion and not by
    // the file.
    ASSERT_EQ(LoadedLeft(Bytes(162, 0), [&](CArchive& ar) { set.choking.LoadVer1100(ar); }), 0);
    ASSERT_EQ(LoadedLeft(Bytes(32, 0), [&](CArchive& ar) { set.choking.LoadPart2Ver1100(ar); }), 0);
    const CKadelRulPrmChoking& c = set.choking;
    for (int32_t on : {c.sameDnOn, c.downOn, c.sameRestOn, c.upSameOn, c.octUpOn, c.fourthUpOn, c.longOn, c.sameSameOn})
      EXPECT_EQ(on, 0);
    for (int16_t v : {c.sameLongMode, c.jumpMode, c.octUpMode, c.longMode, c.sameLongVeloAdd, c.octUpVeloAdd,
                      c.fourthUpVeloAdd, c.longVeloAdd})
      EXPECT_EQ(v, 0);
    // Fixed values of the conversion, since the file holds nothing for these two fields.
    EXPECT_EQ(c.sameLongOld3, 960);
    EXPECT_EQ(c.sameLongOld4, 80);
    EXPECT_DOUBLE_EQ(c.startSlideMinLength, 4.0);
    EXPECT_DOUBLE_EQ(c.startSlideDelay, 0.0);
    // Loading ends with every page at its reference. A converted file therefore starts with its
    // stored values unscaled; the check compares the two arrays and not fixed numbers because the
    // references depend on the families left on.
    for (int k = 0; k < CKadelRulPrmChoking::kPages; ++k) EXPECT_EQ(c.pageSetting[k], c.pageReference[k]) << k;
  }
}

TEST(KadelRulPrm, VelocityConversionSteps) {
  // 2.050: strong beats 1 and 3 become the stress pattern, on- and off-beats zeroed first.
  {
    // Beat n goes to position 2n - 1, so beats 1 and 3 land on indexes 0 and 4 with 8 and 2. The
    // other beats get -8. The on-beat 16 and off-beat 4 must not appear, because their switch is
    // off.
    CKadelRulPrmVelo v;
    v.strongBeatStressOn = 1, v.strongBeat1Number = 1, v.strongBeat2Number = 3;
    v.strongBeat1Amount = 8, v.strongBeat2Amount = 2, v.otherBeatAmount = -8, v.onOffBeatStressOn = 0;
    v.onBeatAmount = 16, v.offBeatAmount = 4;
    v.ConvVer2049();
    EXPECT_EQ(std::vector<int16_t>(v.patternAmounts, v.patternAmounts + 12),
              (std::vector<int16_t>{8, 0, -8, 0, 2, 0, -8, 0, -8, 0, -8, 0}));
    EXPECT_EQ(v.measureStressOn, 1);
    EXPECT_EQ(v.strongBeatStressOn, 0);
    EXPECT_EQ(v.onOffBeatStressOn, 0);
  }
  {
    // With both stresses on, the strong beats get the on-beat amount added: 8 + 16 = 24 and 2 + 16
    // = 18. The other beats stay at -8, the off-beats take 4, and the off-tick amount becomes the
    // one for everything outside the pattern.
    CKadelRulPrmVelo v;
    v.strongBeatStressOn = 1, v.strongBeat1Number = 1, v.strongBeat2Number = 3;
    v.strongBeat1Amount = 8, v.strongBeat2Amount = 2, v.otherBeatAmount = -8, v.onOffBeatStressOn = 1;
    v.onBeatAmount = 16, v.offBeatAmount = 4, v.offTickAmount = -8;
    v.ConvVer2049();
    EXPECT_EQ(std::vector<int16_t>(v.patternAmounts, v.patternAmounts + 12),
              (std::vector<int16_t>{24, 4, -8, 4, 18, 4, -8, 4, -8, 4, -8, 4}));
    EXPECT_EQ(v.patternOtherAmount, -8);
  }
  // 2.060: beat numbers become rhythm positions.
  {
    CKadelRulPrmVelo v;
    // A beat covers two positions, 2n - 1 and 2n. The first beat 1 starts at position 1 and the
    // last beat 4 ends at position 8.
    v.patternFirst = 1, v.patternEnd = 4;
    v.ConvVer2052();
    EXPECT_EQ(v.patternFirst, 1);
    EXPECT_EQ(v.patternEnd, 8);
  }
  // 1.378: tick thresholds become ratios, the harmony base amount the first melody stage.
  {
    CKadelRulPrmVelo v;
    // 240 of 480 ticks is 0.5. The base amount is moved and not copied: its old field is cleared,
    // so it can't be applied a second time.
    v.shortNoteTicks = 240, v.harmoBaseAmount = 5;
    v.ConvVer1378();
    EXPECT_DOUBLE_EQ(v.shortNoteRatio, 0.5);
    EXPECT_EQ(v.baseMeloStage1, 5);
    EXPECT_EQ(v.harmoBaseAmount, 0);
  }
  // 1.220: crescendo lengths in ticks become measures of 1920 ticks.
  for (auto [ticks, measures] : {std::pair{7680, 4}, {1900, 0}}) {
    // 7680 / 1920 is 4. The division is by whole numbers, so a length under one measure, such as
    // 1900, becomes 0.
    CKadelRulPrmVelo v;
    v.creDimLength = ticks;
    v.ConvVer1215();
    EXPECT_EQ(v.creDimLength, measures) << ticks;
  }
  // 2.029: a depth scales its amount by depth over the amount's own span; a span of 0 gives 0.
  for (auto [amount, depth, want] : {std::tuple{int8_t(16), 8.0, 8}, {int8_t(-10), 5.0, -5}, {int8_t(0), 9.0, 0}}) {
    // 16 with depth 8 becomes 8, and -10 with depth 5 becomes -5: the span is the distance from
    // zero, so the amount keeps its sign. Top and base go through the same rule.
    CKadelRulPrmVelo v;
    v.harmoTopAmount = amount, v.harmoTopDepth = depth;
    v.harmoBaseAmount = amount, v.harmoBaseDepth = depth;
    v.ConvVer2029();
    EXPECT_EQ(v.harmoTopAmount, want) << int(amount);
    EXPECT_EQ(v.harmoBaseAmount, want) << int(amount);
  }
  // Files before 2.021 hold no such depths: whatever the group held, their amounts come through.
  for (double stale : {0.0, 4.0}) {
    // Were the leftover depths used, 0 would erase both amounts and 4 would turn the 16 into 4.
    CKadelRulPrmVelo v;
    v.harmoTopAmount = 16, v.harmoBaseAmount = -6;
    v.harmoTopDepth = stale, v.harmoBaseDepth = stale;
    v.ConvVer2020();
    EXPECT_EQ(v.harmoTopAmount, 16) << stale;
    EXPECT_EQ(v.harmoBaseAmount, -6) << stale;
  }
  // 2.048: a filter divisor of 0 keeps the default rates instead of infinities.
  for (auto [divisor, hpf, bright, high] : {std::tuple{int16_t(4), int16_t(2), 0.25, 0.5}, {int16_t(0), int16_t(3), 0.25, 0.25},
                                            {int16_t(0), int16_t(0), 0.25, 0.25}}) {
    // With divisor 4 the high-pass rate is 2 / 4 = 0.5. With divisor 0 a plain division would give
    // infinity for 3 and NaN for 0, so both rows end at 0.25.
    CKadelRulPrmVelo v;
    v.filterDivisor = divisor, v.hpfAmount = hpf;
    v.ConvVer2048();
    EXPECT_DOUBLE_EQ(v.brightnessRate, bright) << divisor;
    EXPECT_DOUBLE_EQ(v.hpfRate, high) << divisor;
    // The rates are printed into the rule text, where an infinity would appear as the word inf, so
    // the text is searched as well.
    v.MakeVeloFilter();
    EXPECT_EQ(v.GetText().str().find("inf"), std::string::npos);
  }
}

// The last steps of an old file's conversion: the random change taken from the filter block,
// then the page switches and the harmony flag from the set switches.
TEST(KadelRulPrm, VelocityRandomAndPageSwitchesFromOldFiles) {
  // The old rate is a 16-bit value of which the low byte counts: 0x1234 gives 0x34, and 0x01C8
  // gives 0xC8, which is -56 as a signed byte. With the filter off the random change is off too,
  // and the rate keeps the 7 set before.
  struct Case {
    int32_t filterOn;
    int16_t oldRate;
    int32_t harmoTop, creArea;
    int32_t randomOn;
    int8_t randomRate;
    int32_t harmonyPage;
  } cases[] = {
      {1, 0x1234, 1, 1, 1, 0x34, 1},
      {1, 0x01C8, 0, 0, 1, static_cast<int8_t>(0xC8), 0},
      {0, 0x1234, 2, 0, 0, 7, 2},
  };
  for (const Case& c : cases) {
    CKadelRulPrmVelo v;
    v.veloFilterOn = c.filterOn, v.oldRandomRate = c.oldRate, v.randomRate = 7, v.filterDivisor = 4;
    // Melody and base are off, so the harmony page shows what comes from the top switch alone. Its
    // 2 arrives as 2 and isn't reduced to 1.
    v.harmoTopOn = c.harmoTop, v.harmoMeloOn = 0, v.harmoBaseOn = 0;
    v.strongBeatStressOn = 0, v.onOffBeatStressOn = 0;
    v.creDimOn = 1, v.creDim2On = 0, v.creAreaOn = c.creArea;
    v.ConvVer2034();
    EXPECT_EQ(v.randomOn, c.randomOn) << c.oldRate;
    EXPECT_EQ(v.randomRate, c.randomRate) << c.oldRate;
    // The stress switches were off: the older stresses leave no pattern switched on.
    EXPECT_EQ(v.stressPageOn, v.measureStressOn) << c.oldRate;
    // The page switch and the offered flag are derived from the same set switches and must agree.
    EXPECT_EQ(v.harmonyPageOn, c.harmonyPage) << c.oldRate;
    EXPECT_EQ(v.harmonyOffered, c.harmonyPage) << c.oldRate;
    EXPECT_EQ(v.creDimPageOn, 1) << c.oldRate;
    EXPECT_EQ(v.creDim2PageOn, 0) << c.oldRate;
    EXPECT_EQ(v.creAreaPageOn, c.creArea) << c.oldRate;
  }
}

// The stress page of a converted file, and the stress controls' offered flag, follow any of the
// three stress switches.
TEST(KadelRulPrm, TheStressPageFollowsAnyOfItsThreeSwitches) {
  using Switch = int32_t CKadelRulPrmVelo::*;
  // Each round switches on one of the three, and the null pointer stands for the round with none,
  // where both results must be 0.
  for (Switch on : {&CKadelRulPrmVelo::measureStressOn, &CKadelRulPrmVelo::onOffBeatStressOn,
                    &CKadelRulPrmVelo::strongBeatStressOn, static_cast<Switch>(nullptr)}) {
    CKadelRulPrmVelo v;
    // All three are cleared first, since a default that is on would make every round succeed.
    v.measureStressOn = v.onOffBeatStressOn = v.strongBeatStressOn = 0;
    if (on) v.*on = 1;
    v.UpdateOffered();
    EXPECT_EQ(v.stressOffered, on ? 1 : 0);
    // The conversion step works out the page switch by itself; UpdateOffered sets the flag for the
    // controls and not the page.
    v.ConvVer2083();
    EXPECT_EQ(v.stressPageOn, on ? 1 : 0);
  }
}

// Stroke records older than 2.046 held no time unit of the rhythm-pattern mute: it is the beat
// values' grid time.
TEST(KadelRulPrm, OldStrokeRecordsTakeTheGridTimeAsTheirMuteUnit) {
  // Two different grid times show that the unit is taken from the set and is not a constant. The
  // beat group must hold its final grid time before the stroke record is read.
  for (int32_t grid : {960, 240}) {
    CKadelRulPrmSet set;
    set.beat.gridTime = grid;
    EXPECT_EQ(LoadedLeft(Bytes(460, 0), [&](CArchive& ar) { set.stroke.LoadLayout(ar, 2043); }), 0);
    EXPECT_EQ(set.stroke.m_Mute4TimeUnit, grid);
  }
}

TEST(KadelRulPrm, CrescendoChangesScaleWithTheirDepth) {
  // ends, center and length are the complete lines expected. Depth 16 over the span 32 halves -16
  // and 16 to -8 and 8. For the second crescendo 16 / -32 is -0.5, so -32 becomes 16 and the
  // change runs the other way. The length never follows the depth.
  struct Case {
    int set;
    void (*change)(CKadelRulPrmVelo&);
    const char *ends, *center, *length;
  } cases[] = {
      {123, [](CKadelRulPrmVelo&) {}, "#val3:-16", "#val4:16", "#val2:_val26 * 16"},
      {123, [](CKadelRulPrmVelo& v) { v.creDimDepth = 16; }, "#val3:-8", "#val4:8", "#val2:_val26 * 16"},
      {123, [](CKadelRulPrmVelo& v) { v.creDimOn = 0, v.UpdateDerivedValues(); }, "#val3:0", "#val4:0",
       "#val2:_val26 * 16"},
      {124, [](CKadelRulPrmVelo&) {}, "#val3:0", "#val4:-32", "#val2:_val26 * 4"},
      {124, [](CKadelRulPrmVelo& v) { v.creDim2Depth = 16; }, "#val3:0", "#val4:16", "#val2:_val26 * 4"},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    // The depth rows change the depth after construction and don't recalculate; the row that turns
    // the crescendo off does, which brings the span to 0 and the amounts with it.
    c.change(set.velocity);
    ASSERT_TRUE(set.velocity.BuildSet(c.set));
    const CString& t = set.velocity.GetText();
    EXPECT_EQ(LineOf(t, "#val3:"), c.ends) << c.set;
    EXPECT_EQ(LineOf(t, "#val4:"), c.center) << c.set;
    EXPECT_EQ(LineOf(t, "#val2:"), c.length) << c.set;
    EXPECT_EQ(LineOf(t, "#val22:"), "#val22:(_val26 / 4) + (_val18 *  0.02)") << c.set;
  }
}

// A group holds one text, number and name at a time. BuildSet replaces them, so a caller must copy
// the text before it builds the next set.
TEST(KadelRulPrm, TextsStartAnewOnEveryBuild) {
  CKadelRulPrmSet set;
  CKadelRulPrmChoking& c = set.choking;
  ASSERT_TRUE(c.BuildSet(83));
  // A copy, because the group's own text is overwritten by the next build.
  const CString first = c.GetText();
  EXPECT_EQ(first.str().rfind("\n\n#set:83\n#name:slideDnDn\n#dir:1\n", 0), 0u);
  ASSERT_TRUE(c.BuildSet(5));
  EXPECT_EQ(c.GetSetNo(), 5);
  ASSERT_TRUE(c.BuildSet(83));
  EXPECT_EQ(c.GetText(), first);
  EXPECT_EQ(c.GetName(), CString("slideDnDn"));
  // This group does not own number 40. The refusal leaves the number of the last set built in
  // place, as the check for 83 below shows.
  EXPECT_FALSE(c.BuildSet(40));
  // SetDefault empties the text but keeps number and name, so these two do not tell whether a text
  // is present.
  c.SetDefault();
  EXPECT_TRUE(c.GetText().IsEmpty());
  EXPECT_EQ(c.GetSetNo(), 83);
  EXPECT_EQ(c.GetName(), CString("slideDnDn"));
  // No stray conversion and no value defined twice.
  EXPECT_EQ(first.str().find('%'), std::string::npos);
  // Names are cut at the colon, which keeps #val1 and #val12 apart. After sorting, equal names
  // would stand next to each other, where adjacent_find sees them.
  std::vector<std::string> defined;
  for (const std::string& l : Lines(first))
    if (l.rfind("#val", 0) == 0) defined.push_back(l.substr(0, l.find(':')));
  std::sort(defined.begin(), defined.end());
  EXPECT_EQ(std::adjacent_find(defined.begin(), defined.end()), defined.end());

  set.init.MakeInit();
  const std::vector<std::string> init = Lines(set.init.GetText());
  // The checks below index from both ends, so a text that is too short has to stop the test here.
  ASSERT_GE(init.size(), 7u);
  EXPECT_EQ(init[0], "#init:");
  EXPECT_EQ(init[4].rfind("#procNest:1", 0), 0u);
  EXPECT_EQ(init[init.size() - 2], "#trk1:");
  EXPECT_EQ(init.back(), "#blk0:");
}

TEST(KadelRulPrm, SlideDnDnFormatsItsScaledValues) {
  CKadelRulPrmSet set;
  CKadelRulPrmChoking& c = set.choking;
  // The order matters: the fields first, then the references from them, then CopyReferences to
  // bring all ratios to 1, and the single pages last. Copying later would wipe out the page values
  // set here.
  c.jumpMode = 1;
  c.gtrSlideStart = 0.02;
  c.slideLickStart = 0.02;
  c.UpdateDerivedValues();
  c.CopyReferences();
  // The builder multiplies the stored end by setting over reference. Solving that for the setting
  // gives an offset of exactly 0.5 whatever the defaults are; the next two lines do the same for
  // -0.3 and 1/6.
  c.pageSetting[11] = 0.5 * c.pageReference[11] / c.slideLickEnd;   // end offset 0.5
  c.pageSetting[13] = -0.3 * c.pageReference[13] / c.gtrSlideEnd;   // -0.3
  c.pageSetting[12] = (1.0 / 6) * c.pageReference[12] / c.gtrSlideStart;  // 1/6
  c.MakeSlideDnDn();
  const CString& t = c.GetText();
  // Offsets are printed with two decimals in a width of five, so positive ones have a second space
  // before them and 1/6 appears as 0.17. The spaces are part of the compared text.
  EXPECT_EQ(LineOf(t, "#val24:"), "#val24:_val39 *  0.50");
  EXPECT_EQ(LineOf(t, "#val16:"), "#val16:_val39 * -0.30");
  EXPECT_EQ(LineOf(t, "#val50:"), "#val50:_val39 *  0.17");
  EXPECT_EQ(LineOf(t, "#val28:"), "#val28:_val39 *  0.02");
  // The start pitch is in semitones: the stored -200 cents are -2.
  EXPECT_EQ(LineOf(t, "#val61:"), "#val61:(_val35 + -2) * 100");
  EXPECT_EQ(LineOf(t, "#exp2:"), "#exp2:_val11:CKadelExpPitchSlide2( 1{_evnt1}, 1, _val28, _val29, _val61, 0, 1, 1)");

  // The pages are not copied again: a start of 0 gives 0.00 at any ratio. The start pitch changes
  // with it from -2 to -1 semitones.
  c.slideLickStart = 0;
  c.UpdateDerivedValues();
  c.MakeSlideDnDn();
  EXPECT_EQ(LineOf(c.GetText(), "#val61:"), "#val61:(_val35 + -1) * 100");
  EXPECT_EQ(LineOf(c.GetText(), "#val28:"), "#val28:_val39 *  0.00");
}

TEST(KadelRulPrm, ReleasesByTheJumpMode) {
  // Sets 14 and 15 choose their release by the jump mode: a key shift for 0, a slide for 1 and no
  // line at all for other values. Set 87 is a slide set and writes its release even with mode 2.
  struct Case {
    int set, mode;
    const char* release;  // the first release line, or "" for none
  } cases[] = {
      {14, 0, "#exp1:CKadelExpKeySft( 1{_evnt1}, _val35)"},
      {14, 1, "#exp1:CKadelExpPitchGtrSlide(2{_evnt1 , _thisEvnt}, 3, _val50, _val51, 1, -1, 10)"},
      {14, 2, ""},
      {15, 2, ""},
      {87, 2, "#exp1:CKadelExpPitchGtrSlide(2{_evnt1 , _thisEvnt}, 3, _val50, _val51, 1, -1, 1)"},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    set.choking.jumpMode = static_cast<int16_t>(c.mode);
    ASSERT_TRUE(set.choking.BuildSet(c.set));
    const CString& t = set.choking.GetText();
    EXPECT_EQ(LineOf(t, "#exp1:"), c.release) << c.set << " mode " << c.mode;
    // Set 87 is left out because the line looked for here belongs to the bend sets.
    if (c.set != 87) {
      EXPECT_NE(LineOf(t, "#exp2:"), "") << c.set;  // the pre-bend stays
    }
    EXPECT_EQ(t.str().find('%'), std::string::npos);
  }
  // The slide's start pitch in semitones: the stored -200 cents are -2, or -1 without a start.
  CKadelRulPrmSet set;
  set.choking.jumpMode = 1;
  set.choking.slideLickStart = 0.02;
  set.choking.UpdateDerivedValues();
  set.choking.CopyReferences();
  set.choking.MakeSlideSameDn();
  EXPECT_EQ(LineOf(set.choking.GetText(), "#val55:"), "#val55:(_val35 + -2) * 100");
  // No recalculation is needed this time, because the builder looks at the field itself to choose
  // between the two pitches.
  set.choking.slideLickStart = 0;
  set.choking.MakeSlideSameDn();
  EXPECT_EQ(LineOf(set.choking.GetText(), "#val55:"), "#val55:(_val35 + -1) * 100");
}

// Lines that name a variable in a form of its own (without its underscore, with another number)
// are written in that form, and the set still defines each variable once.
TEST(KadelRulPrm, LinesStandInTheirOwnForm) {
  // The forms are fixed as they stand: val5 and _val5 are different texts here, and making the
  // lines uniform would change what the sets say.
  const struct {
    int set;
    const char* line;
  } rows[] = {
      {115, "#sub10( _evnt1, _thisEvnt, _val1, &_val5)"},
      {91, "#sub10( _evnt1, _thisEvnt, _val1, &_val5)"},
      {88, "#val23:(1 - _val17) * (1 - _val5)"},
      {30, "#func2:CKadelSrchMeasToBeat( str1, &_val1)"},
      {23, "#func16:CKadelSrchMeasToMeas( str2, &_val41)"},
      {26, "#func10:CKadelSrchMeasToBeat( str2, &_val11)"},
      {27, "#func2:CKadelSrchMeasToTick( str1, &_val1)"},
      {27, "#val12:val5 - _val3"},
      {27, "#val13:val10 - _val3"},
      {21, "#func18:CKadelSrchMeasToBeat( str2, &_val22)"},
      {72, "#func6:CKadelSrchMeasToTick( str1, &_val11)"},
      {48, "#func7:CKadelSrchMeasToBeat( str2, &_val16)"},
      {156, "#func5:CKadelSrchMeasToBeat( str1, &_val1)"},
      {150, "#func22:CKadelSrchPutNoteInfoType( val48, _thisEvnt, 1, _val51)"},
      {150, "#func41:CKadelSrchPutNoteInfoType( val78, _thisEvnt, 1, _val82)"},
      {157, "#func22:CKadelSrchPutNoteInfoType( _val48, _thisEvnt, 1, _val51)"},
      {157, "#func29:CKadelSrchPutNoteInfoType( val57, _thisEvnt, 1, _val56)"},
      {183, "#func5:CKadelSrchPutArrayEvntHarmo( thisEvnt,_val12, &_val3)"},
      {402, "#val32:(val33*_val34)+((val33-_val40)*(1-_val34)*_val35)+((val33-_val41)*(1-_val35)*_val36)+"
            "((val33-_val42)*(1-_val36)*_val37)+((val33-_val43)*(1-_val37)*_val38)+((val33-_val44)*(1-_val38))"},
  };
  for (const auto& r : rows) {
    CKadelRulPrmSet set;
    // SetOwner finds the group that builds a number and gives null for a number without an owner,
    // so the caller must test it before building.
    CKadelRulPrm* g = set.SetOwner(r.set);
    ASSERT_NE(g, nullptr) << r.set;
    ASSERT_TRUE(g->BuildSet(r.set)) << r.set;
    const std::vector<std::string> lines = Lines(g->GetText());
    // The whole line has to match, not just its beginning, so a difference after the last argument
    // or in a space is noticed too.
    EXPECT_NE(std::find(lines.begin(), lines.end(), r.line), lines.end()) << r.set << ": " << r.line;
  }
}

// The syncopation sets over the chord heads' results and the sets that judge every note against
// the next beat or the note before it on its string: every line but the comments, in order.
TEST(KadelRulPrm, SyncopationAndStringNeighbourSetsLineByLine) {
  // The full list guards the order as well as the content. A value has to be worked out before a
  // later line uses it, as in set 52, where _val3 needs _val1 and _val2. In set 25 a _val2 of 1
  // gives _val1 as the result, and 0 gives _val4 * _val5.
  const struct {
    int set;
    const char* name;
    std::vector<std::string> lines;
  } rows[] = {
      {25, "syncoBeat",
       {"#set:25", "#name:syncoBeat", "#dir:0", "#val1:_thisEvnt.Prob21", "#val2:_thisEvnt.Prob127",
        "#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val4)", "#val5:_evnt1.Prob21",
        "#val3:(_val2 * _val1) + ((1-_val2) * _val4 * _val5)", "#prob:_val3"}},
      {52, "syncoBeat2",
       {"#set:52", "#name:syncoBeat2", "#dir:0", "#val1:_thisEvnt.Prob25", "#val2:_thisEvnt.Prob26", "#val3:_val1 * _val2",
        "#prob:_val3"}},
      {39, "SyncoWrk2",
       {"#set:39", "#name:SyncoWrk2", "#dir:1;", "#func4:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val7)",
        "#func7:CKadelSrchMstrMeter( _val7, &_val8, &_val2)", "#func3:CKadelSrchPow( 2, _val2, &_val3)",
        "#val9:1920 / _val3", "#func1:CKadelSrchTimeToMeas( _val7, &_str1)", "#func2:CKadelSrchMeasToBeat( str1, &_val1)",
        "#func5:CKadelSrchMeasToTick( str1, &_val4)", "#val5:_thisEvnt.Time - _val4 + _val9 + 20",
        "#val13:_thisEvnt.Time - _val4 + _val9 + _val9", "#evnt1:_thisEvnt.WrkNext",
        "#func6:CKadelSrchOnTimeMore( _evnt1, _val5, &_val6)", "#func8:CKadelSrchOnTimeLess( _evnt1, _val13, &_val14)",
        "#func30:CKadelSrchIsWrkNext( _thisEvnt, &_val30)", "#val31:_val6*_val14+(1-_val30)", "#val10:_thisEvnt.Prob20",
        "#val11:(1-_val10)*(1-_val6)", "#func9:CKadelSrchSelType( 0, _val11, _val31, &_val12)", "#val15:1 - _val12",
        "#func78:CKadelSrchSetSearched( _val15, _thisEvnt, 23)", "#prob:_val12"}},
      {54, "isNextBeatBlk2",
       {"#set:54", "#name:isNextBeatBlk2", "#dir:1", "#func1:CKadelSrchTimeToMeas( _thisEvnt.Time, &_str1)",
        "#func2:CKadelSrchMeasToBeat( str1, &_val1)", "#evnt2:_thisEvnt.Pre",
        "#func10:CKadelSrchTimeToMeas( _evnt2.Time, &_str2)", "#func11:CKadelSrchMeasToBeat( str2, &_val13)",
        "#func12:CKadelSrchValCmp( _val13, _val1, 0, &_val14)", "#func80:CKadelSrchBreak( _val14)",
        "#func40:CKadelSrchMeasToMeas( str1, &_val40)", "#func41:CKadelSrchMeasToMeas( str2, &_val41)",
        "#func42:CKadelSrchValCmp( _val40, _val41, 0, &_val42)", "#func81:CKadelSrchBreak( _val42)", "#prob:1"}},
      {32, "PreIsStresTick",
       {"#set:32", "#name:PreIsStresTick", "#dir:1", "#evnt4:_thisEvnt.Pre",
        "#func51:CKadelSrchTimeToMeas( _evnt4.Time, &_str51)", "#func52:CKadelSrchMeasToTick( str51, &_val51)",
        "#func53:CKadelSrchValMore( _val51, 460, &_val92)", "#func54:CKadelSrchValLess( _val51, 20, &_val93)",
        "#val52:_val92 + _val93", "#prob:_val52"}},
  };
  for (const auto& r : rows) {
    CKadelRulPrmSet set;
    CKadelRulPrm* g = set.SetOwner(r.set);
    // All five numbers belong to the same group of the set, the analysis group, and not to the
    // choking or velocity groups.
    ASSERT_EQ(g, &set.analysis) << r.set;
    ASSERT_TRUE(g->BuildSet(r.set)) << r.set;
    EXPECT_EQ(g->GetSetNo(), r.set);
    EXPECT_EQ(g->GetName(), CString(r.name)) << r.set;
    std::vector<std::string> lines;
    // Blank lines and lines starting with a semicolon are skipped. The test looks at the first
    // character alone, so a line such as #dir:1; in set 39 stays in the comparison.
    for (const std::string& l : Lines(g->GetText()))
      if (!l.empty() && l[0] != ';') lines.push_back(l);
    EXPECT_EQ(lines, r.lines) << r.set;
  }
}

TEST(KadelRulPrm, JumpBendStartOffsetsFollowTheirSlider) {
  // The stored offset times the page ratio is written as whole cents: -500 at 0.5 is -250, and
  // -333 at 0.5 is -166.5, cut to -166 as Scaled does it.
  struct Case {
    int cents;
    double ratio;
    const char* exp;
  } cases[] = {
      {-500, 1.0, "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val27, _val19, -500, 0, -3, 10)"},
      {-500, 0.5, "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val27, _val19, -250, 0, -3, 10)"},
      {-333, 0.5, "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val27, _val19, -166, 0, -3, 10)"},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    set.choking.octUpStartCents = c.cents;
    set.choking.UpdateDerivedValues();
    set.choking.CopyReferences();
    // The setting is a multiple of the reference, so the ratio is right even where the reference
    // comes from the fourth family because its offset is deeper than the octave's.
    set.choking.pageSetting[6] = set.choking.pageReference[6] * c.ratio;
    set.choking.MakeChoOctUp();
    EXPECT_EQ(LineOf(set.choking.GetText(), "#exp1:"), c.exp) << c.cents << " " << c.ratio;
  }
  // The slide form takes the offset unscaled, 100 further away with a slide from the note's start.
  CKadelRulPrmSet set;
  // The default start offset is -500 and the slide begins at the note itself, so the line holds
  // -600.
  set.choking.MakeSlideOctUp();
  EXPECT_EQ(LineOf(set.choking.GetText(), "#exp1:"), "#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, _val27, _val19, -600, 0, 1, 1)");
}

TEST(KadelRulPrm, StartBendAndSlideTimes) {
  CKadelRulPrmSet set;
  CKadelRulPrmChoking& c = set.choking;
  // The default pages have ratio 1, so the delay 0.02 and the time 0.33 appear as stored.
  c.MakeChoStart();
  EXPECT_EQ(LineOf(c.GetText(), "#val1:"), "#val1:_val10 *  0.02");
  EXPECT_EQ(LineOf(c.GetText(), "#val15:"), "#val15:_val10 *  0.33");
  EXPECT_EQ(LineOf(c.GetText(), "#val27:"), "#val27:-200");
  c.MakeStartSlide();
  EXPECT_EQ(LineOf(c.GetText(), "#val29:"), "#val29:-500");
  EXPECT_EQ(LineOf(c.GetText(), "#val6:"), "#val6:_val17 + _val2");
  EXPECT_NE(c.GetText().str().find("startSlide_***"), std::string::npos);
  // A slide from the note's start starts 100 cents further away; from 0 cents it never hits.
  c.startSlideDelay = 0;
  c.UpdateDerivedValues();
  c.CopyReferences();
  c.MakeStartSlide();
  EXPECT_EQ(LineOf(c.GetText(), "#val29:"), "#val29:-600");
  // 0 has no direction to move away in, so the 100 cents are not added. The value 0 is then what
  // the break condition in #func20 tests.
  c.startSlideStartCents = 0;
  c.MakeStartSlide();
  EXPECT_EQ(LineOf(c.GetText(), "#val29:"), "#val29:0");
  EXPECT_EQ(LineOf(c.GetText(), "#func20:"), "#func20:CKadelSrchBreak( _val29)");
}

TEST(KadelRulPrm, SlideStartPitchMovesAwayFromZeroWhenTheSlideStartsAtTheNote) {
  // 100 cents are added in the direction of the offset when the slide starts at the note: -150
  // becomes -250 and 120 becomes 220. With a start of 0.02 the offset stays as it is, and an
  // offset of 0 leaves out the slide line.
  struct Case {
    int set;
    double start;
    int cents;
    const char* exp;  // the slide line, or "" when the set has none
  } cases[] = {
      {82, 0, -150, "#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 1, _val27, _val16, -250, 1, 0, 1)"},
      {82, 0, 0, ""},
      {82, 0.02, -150, "#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 1, _val27, _val16, -150, 1, 0, 1)"},
      {82, 0, 120, "#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 1, _val27, _val16, 220, 1, 0, 1)"},
      {80, 0, -200, "#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, _val36, _val22, -300, 0, 1, 1)"},
      {80, 0.02, -200, "#exp1:CKadelExpPitchSlide2( 1{_thisEvnt}, 5, _val36, _val22, -200, 0, 1, 1)"},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    // Set 82 reads the same-long fields and set 80 the lick start and jump offset. They are
    // written without recalculating, as the builders take start and offset from the fields at the
    // time of building.
    CKadelRulPrmChoking& ch = set.choking;
    (c.set == 82 ? ch.sameLongSlideStart : ch.slideLickStart) = c.start;
    (c.set == 82 ? ch.sameLongStartCents : ch.jumpStartCents) = c.cents;
    ASSERT_TRUE(ch.BuildSet(c.set));
    EXPECT_EQ(LineOf(ch.GetText(), "#exp1:"), c.exp) << c.set << " " << c.start << " " << c.cents;
    // Every slide text ends with its debug expression.
    EXPECT_EQ(Lines(ch.GetText()).back().rfind("#exp4:_val55:CKadelExpDebug_i2( 1{_thisEvnt}, \"***", 0), 0u);
  }
  // The bends format their start pitch and curve as they are, and the velocity change of the
  // long bend goes round a note with a beat stress.
  CKadelRulPrmSet set;
  set.choking.MakeChoSameUp();
  EXPECT_EQ(LineOf(set.choking.GetText(), "#val3:"), "#val3:-200");
  EXPECT_EQ(LineOf(set.choking.GetText(), "#exp1:"), "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 5, _val36, _val22, _val3, 0, -5, 10)");
  set.choking.MakeChoSameLong();
  // With _val5 at 1 the factor _val12 is 0 and _val10 is just _val11; with _val5 at 0 the factor
  // is 1 and the full 16 is added.
  EXPECT_EQ(LineOf(set.choking.GetText(), "#val12:"), "#val12:(_val5* 0.00) + (1-_val5)");
  EXPECT_EQ(LineOf(set.choking.GetText(), "#val10:"), "#val10:_val11 + (16 * _val12)");
  EXPECT_EQ(LineOf(set.choking.GetText(), "#exp1:"), "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val27, _val16, -150, 3, 0, 10)");
}

}  // namespace
