// The stroke group: its defaults and references, its record in the parameter file, the records
// of older files and the steps that bring them to the current values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/PrmFixture.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::RecordOf;
using kadeltest::Stored;


// The memcpy lets T be read at an unaligned offset, such as the int16_t at 17 or the double at 19.
// Nothing checks the range, so the caller must know that offset + sizeof(T) stays inside b.
template <class T>
T At(const Bytes& b, size_t offset) {
  T v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

TEST(KadelStrokePrm, LinkedDefaultsAndTheirRecord) {
  CKadelRulPrmSet set;
  CKadelRulPrmStroke& s = set.stroke;
  // refs, expected and pages list the same nine fields in the same order; a field added to one
  // must go to the same place in the others. The 11.0 is the distance between the two stroke
  // times, 5 and -6, which the record holds at offsets 17 and 35.
  const double refs[] = {s.m_RefStrkTime,     s.m_RefStrkVeloA, s.m_RefStrkVeloB,    s.m_RefLongDurRate,
                         s.m_RefLongStrkRate, s.m_RefThinVelo,  s.m_RefThinRng,      s.m_RefMuteTimeUnit,
                         s.m_RefMuteRnd};
  const double expected[] = {11.0, 0.0, 12.0, 1.0, 4.0, 1.1, 1.2, 120.0, 0.0};
  for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(refs[k], expected[k]) << k;
  const double pages[] = {s.m_PageStrkTime,     s.m_PageStrkVeloA, s.m_PageStrkVeloB,    s.m_PageLongDurRate,
                          s.m_PageLongStrkRate, s.m_PageThinVelo,  s.m_PageThinRng,      s.m_PageMuteTimeUnit,
                          s.m_PageMuteRnd};
  // A page value equal to its reference leaves the stroke unscaled, so a fresh group must start
  // with the two exactly equal.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(pages[k], refs[k]) << k;
  EXPECT_EQ(s.m_PageStrokeSw, 0);

  // Moved off its default of 1.2, so that finding 0.7 at offset 509 proves the field itself was
  // written there.
  s.m_PageThinRng = 0.7;
  s.m_Mute2Pos[3] = 4;
  const Bytes b = RecordOf(s);
  // An assertion that ends the test, because the reads below go right up to the last byte: 509 + 8
  // = 517.
  ASSERT_EQ(b.size(), 517u);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(At<int32_t>(b, 4 * k), 1) << k;
  // The four int32_t values fill bytes 0 to 15 and this one byte follows, which puts the next
  // int16_t at the odd offset 17: the record is packed, without padding.
  EXPECT_EQ(b[16], 2);
  EXPECT_EQ(At<int16_t>(b, 17), 5);
  // Fields at their offsets, from the record's table.
  EXPECT_EQ(At<double>(b, 19), -26.0);
  EXPECT_EQ(At<int16_t>(b, 35), -6);
  EXPECT_EQ(At<double>(b, 104), 1.0);
  EXPECT_EQ(At<int16_t>(b, 122), 6);
  EXPECT_EQ(At<int32_t>(b, 156), 490);
  EXPECT_EQ(b[193], 4);
  EXPECT_EQ(b[208], 100);
  EXPECT_EQ(At<double>(b, 310), 0.96);
  EXPECT_EQ(b[380], 15);
  EXPECT_EQ(At<double>(b, 412), 120.0);
  EXPECT_EQ(b[424], 3);
  EXPECT_EQ(At<double>(b, 425), 2.1);
  EXPECT_EQ(At<double>(b, 509), 0.7);

  // This group belongs to no set, so the record alone must carry the values. Comparing all 517
  // bytes after the round trip also covers the fields whose offsets are not checked above.
  CKadelRulPrmStroke back;
  EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { back.LoadVer2104(ar); }), 0);
  EXPECT_EQ(RecordOf(back), b);
}

TEST(KadelStrokePrm, ReferencesFollowTheirValues) {
  CKadelRulPrmSet set;
  CKadelRulPrmStroke& s = set.stroke;
  // The reference switch is on when either mute is on. The time unit comes from mute 3 whenever
  // that is on, even beside mute 4, and otherwise from mute 4, even with both off: {1, 1} gives
  // 240 and {0, 0} gives 960.
  struct Case {
    int32_t mute3, mute4, refMuteSw;
    double timeUnit;
  } cases[] = {{1, 0, 1, 240.0}, {0, 0, 0, 960.0}, {0, 1, 1, 960.0}, {1, 1, 1, 240.0}};
  s.m_Mute3TimeUnit = 240.0;
  s.m_Mute4TimeUnit = 960.0;
  for (const Case& c : cases) {
    s.m_CutMute3Sw = c.mute3;
    s.m_CutMute4Sw = c.mute4;
    s.UpdateRefSw();
    s.UpdateRefValues();
    EXPECT_EQ(s.m_RefMuteSw, c.refMuteSw) << c.mute3 << c.mute4;
    EXPECT_EQ(s.m_RefMuteTimeUnit, c.timeUnit) << c.mute3 << c.mute4;
  }
  // Two equal times leave a reference of 0, a value that code dividing by the reference has to
  // expect.
  s.m_StrkTime1 = 0;
  s.m_StrkTime2 = 0;
  s.UpdateRefValues();
  EXPECT_EQ(s.m_RefStrkTime, 0.0);

  // SetMode takes the switch but not its reference, and drops a moved page value.
  CKadelRulPrmSet other;
  CKadelRulPrmStroke& t = other.stroke;
  t.m_PageStrkTime = 3.0;
  // The time reference must be worked out again from this new value: 9 - (-6) = 15. The page value
  // of 3.0 set above is then replaced by it.
  t.m_StrkTime1 = 9;
  t.SetMode(0);
  EXPECT_EQ(t.m_StrokeSw, 0);
  EXPECT_EQ(t.m_RefStrokeSw, 1);
  EXPECT_DOUBLE_EQ(t.m_PageStrkTime, 15.0);
  t.m_PageThinRng = 5.0;
  t.SetThinSw(0);
  EXPECT_EQ(t.m_ThinSw, 0);
  EXPECT_DOUBLE_EQ(t.m_PageThinRng, 1.2);
}

TEST(KadelStrokePrm, MuteCellsAndDefaults) {
  CKadelRulPrmStroke s;
  // Fills all 24 cells with index + 1, so that a read shows which cell it came from. Cells 0 to 15
  // and 16 to 23 lie in two arrays: index 16 is m_MuteRhythmPos2[0].
  for (uint32_t i = 0; i < 24; ++i) s.SetMuteRhythmPos(i, static_cast<uint8_t>(i + 1));
  s.SetMuteRhythmPos(24, 99);
  // As a uint32_t, -1 is 4294967295, so it is past the end just as 24 is. Writes there are dropped
  // and reads give 0.
  s.SetMuteRhythmPos(static_cast<uint32_t>(-1), 99);
  EXPECT_EQ(s.GetMuteRhythmPos(0), 1);
  EXPECT_EQ(s.GetMuteRhythmPos(15), 16);
  EXPECT_EQ(s.GetMuteRhythmPos(16), 17);
  EXPECT_EQ(s.m_MuteRhythmPos2[0], 17);
  EXPECT_EQ(s.GetMuteRhythmPos(23), 24);
  EXPECT_EQ(s.GetMuteRhythmPos(24), 0);
  EXPECT_EQ(s.GetMuteRhythmPos(static_cast<uint32_t>(-1)), 0);

  // Without a beat link the blocks are left alone.
  EXPECT_EQ(s.m_RefStrkTime, 0.0);
  // A group made inside a set starts with a time reference of 11.0, while this one has 0.0.
  // SetDefault still resets the group's own values, such as m_ThinPreIntvTick, but must leave the
  // page value and the reference untouched.
  s.m_PageStrkTime = 4.0;
  s.SetDefault();
  EXPECT_EQ(s.m_PageStrkTime, 4.0);
  EXPECT_EQ(s.m_RefStrkTime, 0.0);
  EXPECT_EQ(s.m_ThinPreIntvTick, 480);
}

TEST(KadelStrokePrm, TheContainerLinkSurvivesSetDefault) {
  CKadelRulPrmSet set;
  ASSERT_EQ(set.stroke.GetOwner(), &set);
  // The link is made when the set is built and is not one of the default values. A SetDefault that
  // cleared it would cut the group off from its set.
  set.stroke.SetDefault();
  EXPECT_EQ(set.stroke.GetOwner(), &set);
}

// The byte count of every older layout, from the table of layouts; each reader must end
// exactly at the end of its record and refuse one byte less.
TEST(KadelStrokePrm, EveryLayoutIsReadToItsEnd) {
  // Pairs of a layout's version number and its size in bytes. Sizes do not simply grow with the
  // version: 1312 has 248 bytes but the later 1320 has 200, so a size cannot be inferred from its
  // neighbours.
  const std::pair<int, size_t> layouts[] = {
      {2089, 509}, {2084, 501}, {2051, 481}, {2046, 468}, {2043, 460}, {2041, 460}, {2022, 444}, {2020, 378},
      {2018, 366}, {1379, 356}, {1378, 340}, {1374, 339}, {1364, 263}, {1357, 262}, {1344, 258}, {1328, 250},
      {1327, 246}, {1324, 232}, {1320, 200}, {1312, 248}, {1310, 247}, {1306, 247}, {1304, 229}, {1302, 229},
      {1301, 229}, {1297, 188}, {1296, 187}, {1273, 185}, {1269, 175}, {1266, 174}, {1263, 164}, {1260, 164},
      {1259, 156}, {1257, 151}, {1244, 134}, {1234, 104}, {1227, 100}, {1225, 68},  {1219, 68},  {1213, 67},
      {1206, 37},  {1201, 33},  {1100, 0}};
  for (const auto& layout : layouts) {
    const int reader = layout.first;
    const size_t size = layout.second;
    CKadelRulPrmSet set;
    // Only the byte count matters here. Filling with 1 gives odd values, an int32_t of 16843009
    // for example, and the reader and its later steps must still get through them.
    const Bytes bytes(size, 1);
    EXPECT_EQ(LoadedLeft(bytes, [&](CArchive& ar) { set.stroke.LoadLayout(ar, reader, 200); }), 0) << reader;
    // With a size of 0, size - 1 would wrap round to the largest size_t.
    if (size == 0) continue;
    EXPECT_EQ(LoadedLeft(Bytes(size - 1, 1), [&](CArchive& ar) { set.stroke.LoadLayout(ar, reader, 200); }), -1)
        << reader;
  }
  CKadelRulPrmSet set;
  EXPECT_EQ(LoadedLeft(Bytes(517, 0), [&](CArchive& ar) { set.stroke.LoadVer2104(ar); }), 0);
}

TEST(KadelStrokePrm, AStoringArchiveLeavesTheGroupAlone) {
  CKadelRulPrmSet set;
  // The record serves as a snapshot of the group. With an archive opened for writing, both load
  // functions must return without changing a stored value.
  const Bytes before = RecordOf(set.stroke);
  Stored([&](CArchive& ar) {
    set.stroke.LoadVer2104(ar);
    set.stroke.LoadLayout(ar, 1344);
  });
  EXPECT_EQ(RecordOf(set.stroke), before);
}

// The 1.344-1.356 layout written out field by field: two fives of voice velocities and a group
// time in ticks.
Bytes Layout1344(const int16_t (&velo1)[5], const int16_t (&velo2)[5], int32_t grpTimeTick) {
  // The order of the calls is the layout itself. Swapping two fields of equal size would keep the
  // total of 258 bytes and still put wrong values into the group.
  ByteWriter w;
  w.I32(1).I32(0);  // m_StrokeSw, m_OldStrkVal2
  for (int16_t v : velo1) w.I16(v);
  w.Put<uint8_t>(2).I32(grpTimeTick);  // m_StrokeDir, m_OldGrpTimeTick
  w.I16(5).F64(-26.0).F64(0.0).I16(-6).F64(41.0).F64(0.0);
  w.Put<uint8_t>(0).Put<uint8_t>(0).F64(1.0).F64(4.0).F64(0.5);  // m_StrkSw1 .. m_ExtendRate
  for (int16_t v : velo2) w.I16(v);
  w.Put<uint8_t>(1);  // m_TempoFollowSw
  w.I32(1).I32(20).I32(30).I32(10).I16(32).I16(-8).I16(-4).I16(16).I32(1920);  // 3-note arpeggio
  w.Put<uint8_t>(1).Put<uint8_t>(1).Put<uint8_t>(1).F64(1.3).F64(0.3);
  w.I32(1).Put<uint8_t>(0);                                                      // alternate mute
  w.I32(1).Put<uint8_t>(2).Put<uint8_t>(2).Put<uint8_t>(0).Put<uint8_t>(0).Put<uint8_t>(0);
  w.Put<uint8_t>(0).I32(300).I32(24).I16(40).I16(48).I16(90).Put<uint8_t>(100);  // counted mute
  // One int16_t more than the 3-note block: five of them between the int32_t values instead of
  // four, so 30 bytes against 28.
  w.I32(1).I32(20).I32(30).I32(10).I16(32).I16(-8).I16(-2).I16(-4).I16(16).I32(490);  // 4-note arpeggio
  w.Put<uint8_t>(1).Put<uint8_t>(1).Put<uint8_t>(1).F64(1.3).F64(0.3);
  w.I32(1).F64(0.9).F64(0.25).F64(0.5).F64(0.2);  // thin-out: stages 1, 2, interval, stage 3
  return w.bytes;
}

TEST(KadelStrokePrm, AnOldFileTakesItsVelocitiesAndGroupTime) {
  // The expected numbers agree with first minus last for b, first minus third for a and the third
  // value for base: 10, 8, 6, 4, 2 gives 8, 4 and 6. The group time gives a rate of 2.0 from 480
  // ticks on and 1.0 below, zero and negative times included; 479 and 480 pin the boundary.
  struct Case {
    int16_t velo1[5], velo2[5];
    int32_t tick;
    int16_t b1, a1, base1, b2, a2, base2;
    double grpTimeRate;
  } cases[] = {
      {{10, 8, 6, 4, 2}, {0, 0, 0, 0, 0}, 480, 8, 4, 6, 0, 0, 0, 2.0},
      {{-3, -2, -1, -1, 0}, {1, 2, 3, 4, 5}, 960, -3, -2, -1, -4, -2, 3, 2.0},
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 100, 0, 0, 0, 0, 0, 0, 1.0},
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 479, 0, 0, 0, 0, 0, 0, 1.0},
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 1.0},
      {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, -5, 0, 0, 0, 0, 0, 0, 1.0},
  };
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    CKadelRulPrmStroke& s = set.stroke;
    // A leftover value that loading must replace: 1.0 is expected below.
    s.m_PageThinRng = 0.5;
    const Bytes bytes = Layout1344(c.velo1, c.velo2, c.tick);
    ASSERT_EQ(bytes.size(), 258u);
    EXPECT_EQ(LoadedLeft(bytes, [&](CArchive& ar) { s.LoadLayout(ar, 1344); }), 0);
    // The order must match m_StrkVeloOrg, which is compared by the same index k: b, a and base of
    // the first five, then of the second.
    const int16_t got[6] = {s.m_StrkVeloB1, s.m_StrkVeloA1, s.m_StrkVeloBase1,
                            s.m_StrkVeloB2, s.m_StrkVeloA2, s.m_StrkVeloBase2};
    const int16_t want[6] = {c.b1, c.a1, c.base1, c.b2, c.a2, c.base2};
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(got[k], want[k]) << c.tick << " " << k;
      EXPECT_EQ(s.m_StrkVeloOrg[k], want[k]) << c.tick << " " << k;
    }
    EXPECT_EQ(s.m_GrpTimeRate, c.grpTimeRate) << c.tick;
    // What later layouts added comes from the steps after 1.344.
    EXPECT_EQ(s.m_CutMute3Sw, 0);
    EXPECT_EQ(s.m_ThinVeloStage3, 0.2);
    EXPECT_EQ(s.m_ThinPreIntv, 1.4);
    EXPECT_DOUBLE_EQ(s.m_ThinIntv2, 0.4);
    EXPECT_EQ(s.m_BaseGenSw, 0);
    EXPECT_EQ(s.m_PageStrokeSw, 1);
    // The layout above has its thin-out switch on, and the page switch follows it; in the 1.206
    // test below both end at 0.
    EXPECT_EQ(s.m_PageThinSw, 1);
    EXPECT_EQ(s.m_Mute4TimeUnit, 480.0);
    EXPECT_DOUBLE_EQ(s.m_PageStrkTime, 11.0);
    EXPECT_DOUBLE_EQ(s.m_PageThinRng, 1.0);  // stages 0.9 .. -0.1 of the 2.018 step
  }
}

TEST(KadelStrokePrm, OldStrokeTimesBecomeProfiles) {
  // The expected times fit two cases. When c is greater than a they are c and -2c: 36 and -72.
  // Otherwise they are -a/2 and a, halved toward zero: 7 gives -3 and 7. The curve fits (2b - a -
  // c) / |c - a|, so 10, 20, 36 gives (40 - 46) / 26, and the reversed order gives the same.
  struct Case {
    int16_t a, b, c;
    int16_t time1, time2;
    double spread1, spread2, curve;
  } cases[] = {
      {10, 20, 36, 36, -72, 1.0, 2.0, -6.0 / 26},
      {36, 20, 10, -18, 36, 0.5, 1.0, -6.0 / 26},
      {7, 7, 7, -3, 7, 0.0, 0.0, 0.0},  // equal values: no curve instead of a division by 0
      {0, 5, 0, 0, 0, 0.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    CKadelRulPrmStroke s;
    // No later step changes the times and curves.
    s.ConvOldStrkTime(c.a, c.b, c.c);
    EXPECT_EQ(s.m_StrkTime1, c.time1) << c.a;
    EXPECT_EQ(s.m_StrkTime2, c.time2) << c.a;
    EXPECT_EQ(s.m_StrkCurve1, c.curve) << c.a;
    EXPECT_EQ(s.m_StrkCurve2, c.curve) << c.a;
  }
  // The 1.206-1.212 layout: 37 bytes, the three times before the direction and group time.
  ByteWriter w;
  w.I32(1).F64(0.0).I32(0);
  for (int k = 0; k < 5; ++k) w.I16(static_cast<int16_t>(k));
  w.I16(10).I16(20).I16(36).Put<uint8_t>(0).I32(240);
  ASSERT_EQ(w.bytes.size(), 37u);
  CKadelRulPrmSet set;
  CKadelRulPrmStroke& s = set.stroke;
  EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { s.LoadLayout(ar, 1206); }), 0);
  EXPECT_EQ(s.m_StrkTime1, 36);
  EXPECT_EQ(s.m_StrkTime2, -72);
  EXPECT_EQ(s.m_StrokeDir, 0);
  // 1.0 and 2.0 through the 1.225 and 1.269 steps (group time 240).
  const double x = (240 * 0.0015625 + 0.25) * 0.92;
  EXPECT_DOUBLE_EQ(s.m_StrkSpread1, (0.5 - 26.0) / x);
  EXPECT_DOUBLE_EQ(s.m_StrkSpread2, (41.0 * 2.0 + 0.5) / x);
  EXPECT_DOUBLE_EQ(s.m_StrkCurve1, -6.0 / 26);
  EXPECT_EQ(s.m_GrpTimeRate, 1.0);
  EXPECT_EQ(s.m_Arp3Sw, 0);
  EXPECT_EQ(s.m_ThinSw, 0);
  EXPECT_EQ(s.m_PageThinSw, 0);
  // The last of the five velocities written above is 4, and it ends up lowered by 16, at -12.
  EXPECT_EQ(s.m_OldStrkVelo2[4], 4 - 16);

  // The 1.201-1.205 layout takes the group time the user entered.
  Bytes shorter(w.bytes.begin(), w.bytes.end() - 4);
  CKadelRulPrmSet entered;
  EXPECT_EQ(LoadedLeft(shorter, [&](CArchive& ar) { entered.stroke.LoadLayout(ar, 1201, 480); }), 0);
  const double y = (480 * 0.0015625 + 0.25) * 0.92;
  EXPECT_DOUBLE_EQ(entered.stroke.m_StrkSpread1, (0.5 - 26.0) / y);
}

TEST(KadelStrokePrm, FixUpStepsOfTheOlderValues) {
  // Arpeggio values through the 1.302 and 1.324 steps.
  CKadelRulPrmSet set;
  CKadelRulPrmStroke& s = set.stroke;
  s.m_Arp3Val4 = 1920;
  s.m_Arp4Val4 = 490;
  // FixAfter runs the steps later than the version it is given. The two values are divided by the
  // number of notes in whole numbers: 1920 / 3 = 640 and 490 / 4 = 122.
  s.FixAfter(1301);
  EXPECT_EQ(s.m_Arp3Val4, 640);
  EXPECT_EQ(s.m_Arp4Val4, 122);
  EXPECT_DOUBLE_EQ(set.beat.arpPeriodTolerance, 0.79375);
  EXPECT_DOUBLE_EQ(s.m_Arp3CycleMax, 0.79375);
  EXPECT_DOUBLE_EQ(s.m_Arp4CycleMax, 0.79375);
  EXPECT_EQ(s.m_Arp3DurMin, 0.0);

  // A position that is not 0 becomes its own index + 1, and a 0 stays 0: the 5 at index 2 becomes
  // 3, the 9 at index 1 becomes 2.
  struct Mute {
    uint8_t pos[4], want[4];
  } mutes[] = {{{1, 0, 5, 7}, {1, 0, 3, 4}}, {{0, 9, 0, 0}, {0, 2, 0, 0}}};
  for (const Mute& m : mutes) {
    CKadelRulPrmSet g;
    std::memcpy(g.stroke.m_Mute2Pos, m.pos, 4);
    g.stroke.FixAfter(1260);
    EXPECT_EQ(Bytes(g.stroke.m_Mute2Pos, g.stroke.m_Mute2Pos + 4), Bytes(m.want, m.want + 4));
  }
  // The direction ends up within 0 to 2. A 3 comes down to 2, while 200, which is negative as a
  // signed byte, becomes 0.
  for (auto [dir, want] : {std::pair<uint8_t, uint8_t>{200, 0}, {3, 2}, {1, 1}, {2, 2}}) {
    CKadelRulPrmSet g;
    g.stroke.m_Mute2Dir = dir;
    g.stroke.FixAfter(1302);
    EXPECT_EQ(g.stroke.m_Mute2Dir, want) << int{dir};
  }
  // A negative length becomes exactly -1.0 and a positive one is kept. The random value turns into
  // its complement: 1 - 0.25 = 0.75.
  for (auto [len, want] : {std::pair{-0.5, -1.0}, {0.5, 0.5}}) {
    CKadelRulPrmSet g;
    g.stroke.m_Mute3LenMax = len;
    g.stroke.m_Mute3Rnd = 0.25;
    g.stroke.FixAfter(2040);
    EXPECT_EQ(g.stroke.m_Mute3LenMax, want);
    EXPECT_EQ(g.stroke.m_Mute3Rnd, 0.75);
  }
  // The reference switches of a 2.018 file: the mute one from the pattern mute alone.
  CKadelRulPrmSet g;
  // UpdateRefSw would give 1 for this pair, as the third case of ReferencesFollowTheirValues
  // shows, but this step must give 0. The 7 is a marker which proves that the step writes the
  // switch.
  g.stroke.m_CutMute3Sw = 0;
  g.stroke.m_CutMute4Sw = 1;
  g.stroke.m_RefMuteSw = 7;
  g.stroke.FixAfter(2019);
  EXPECT_EQ(g.stroke.m_RefMuteSw, 0);
}

TEST(KadelStrokePrm, NewerLayoutsKeepWhatTheyLack) {
  CKadelRulPrmSet current;
  current.stroke.m_PageThinRng = 0.25;
  current.stroke.m_PageMuteSw = 1;
  current.stroke.m_PageMuteTimeUnit = 960;
  current.stroke.m_Mute3TimeUnit = 240;
  const Bytes record = RecordOf(current.stroke);
  CKadelRulPrmSet set;
  // The first 509 bytes end just before m_PageThinRng, so this 3.0 must survive the load, although
  // the full record holds 0.25.
  set.stroke.m_PageThinRng = 3.0;
  EXPECT_EQ(LoadedLeft(Bytes(record.begin(), record.begin() + 509),
                       [&](CArchive& ar) { set.stroke.LoadLayout(ar, 2089); }),
            0);
  EXPECT_EQ(set.stroke.m_PageThinRng, 3.0);
  EXPECT_EQ(set.stroke.m_PageMuteTimeUnit, 960);

  CKadelRulPrmSet older;
  // Marker values unlike those in the record: the 481 bytes loaded below do not reach these three
  // fields, so they must come through unchanged.
  older.stroke.m_PageMuteSw = 5;
  older.stroke.m_PageMuteTimeUnit = 33;
  older.stroke.m_PageMuteRnd = 0.5;
  // 2.051-2.083: the record up to the base strings, then the six page reals.
  Bytes b(record.begin(), record.begin() + 481);
  EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { older.stroke.LoadLayout(ar, 2051); }), 0);
  EXPECT_EQ(older.stroke.m_PageMuteSw, 5);
  EXPECT_EQ(older.stroke.m_PageMuteTimeUnit, 33);
  EXPECT_EQ(older.stroke.m_PageMuteRnd, 0.5);
  // The 2.084 step recomputes the mute references from the loaded switches.
  EXPECT_EQ(older.stroke.m_RefMuteTimeUnit, 240.0);
}

}  // namespace
