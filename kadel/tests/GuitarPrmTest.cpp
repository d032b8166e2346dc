// The hammer-on, fingering, fret-noise and free-set groups: their records byte for byte and the
// records of older files, each written here field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "kadel/params/KadelRulPrm.h"
#include "kadel/tests/PrmFixture.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::RecordOf;
using kadeltest::Stored;


// The expected bytes are written by hand rather than taken from the group, so a change in field
// order or width shows up here even if storing and loading still agree with each other.
TEST(KadelGuitarPrm, DefaultRecordsByteForByte) {
  CKadelRulPrmSet set;
  ByteWriter hammer;
  hammer.I32(1).F64(100.0).I16(4).F64(0.8).I32(1).I16(4).F64(0.51).I32(1).I16(3).F64(0.51).I32(1).I16(3);
  EXPECT_EQ(RecordOf(set.hammer), hammer.bytes);
  // Four switches of 4 bytes, four reals of 8 and four key ranges of 2: 16 + 32 + 8 = 56.
  EXPECT_EQ(hammer.bytes.size(), 56u);

  ByteWriter noise;
  // The first six fields, 19 bytes, are the whole of a 1.104 record; the second noise block after
  // them adds 15.
  noise.I32(1).F64(1.0).I16(3).I16(6).I8(10).I16(0).I32(1).F64(0.1).I8(10).I16(0);
  EXPECT_EQ(RecordOf(set.fretNoise), noise.bytes);
  EXPECT_EQ(noise.bytes.size(), 34u);

  ByteWriter fingering;
  // Two switches, the open keys of the six strings from the highest down, then the string count,
  // which takes one byte: 8 + 6 + 1 = 15.
  fingering.I32(0).I32(1).I8(64).I8(59).I8(55).I8(50).I8(45).I8(40).I8(6);
  EXPECT_EQ(RecordOf(set.fingering), fingering.bytes);
  EXPECT_EQ(fingering.bytes.size(), 15u);

  // Each record read back by its current reader gives the same bytes.
  CKadelRulPrmSet back;
  // One field of each group is moved off its default first, so a reader that did nothing could not
  // give the default bytes back.
  back.hammer.m_HamGenKeyRng = 9;
  back.fretNoise.m_Noise2KeyRnd = -3;
  back.fingering.m_GenNum = 2;
  EXPECT_EQ(LoadedLeft(hammer.bytes, [&](CArchive& ar) { back.hammer.LoadVer1363(ar); }), 0);
  EXPECT_EQ(LoadedLeft(noise.bytes, [&](CArchive& ar) { back.fretNoise.LoadVer1105(ar); }), 0);
  EXPECT_EQ(LoadedLeft(fingering.bytes, [&](CArchive& ar) { back.fingering.LoadVer1345(ar); }), 0);
  EXPECT_EQ(RecordOf(back.hammer), hammer.bytes);
  EXPECT_EQ(RecordOf(back.fretNoise), noise.bytes);
  EXPECT_EQ(RecordOf(back.fingering), fingering.bytes);
}

TEST(KadelGuitarPrm, TheFreeSetKeepsItsTextPlaceAndName) {
  CKadelRulPrmFreeSet free;
  free.m_FreeSetSw = 1;
  free.SetText("#set:999\n#name:mine\n");
  // The place and the name are kept apart from the text: 42 and the long name differ on purpose
  // from the 999 and "mine" written inside it, and neither setter may alter the other.
  free.SetSetNo(42);
  const std::string longName(300, 'n');
  free.SetName(longName.c_str());
  const Bytes b = RecordOf(free);
  // The switch, then the text with its one-byte length.
  EXPECT_EQ(b[0], 1);
  // The text starts right after the 4-byte switch. Its two lines are 9 and 11 characters with
  // their newlines, 20 in all, so each newline is stored as one byte.
  EXPECT_EQ(b[4], 20);
  // A name of 300 characters has the long length form: 255, then the 16-bit length.
  const size_t name = 4 + 1 + 20 + 4;
  ASSERT_EQ(b.size(), name + 3 + 300);
  EXPECT_EQ(b[name], 0xFF);
  // The low byte comes first: 300 is 44 + 1 * 256.
  EXPECT_EQ(b[name + 1] | b[name + 2] << 8, 300);

  CKadelRulPrmFreeSet back;
  EXPECT_EQ(LoadedLeft(b, [&](CArchive& ar) { back.LoadVer1253(ar); }), 0);
  EXPECT_EQ(back.m_FreeSetSw, 1);
  EXPECT_EQ(back.GetText().str(), free.GetText().str());
  EXPECT_EQ(back.GetSetNo(), 42);
  EXPECT_EQ(back.GetName().str(), longName);

  // 1.251: the switch alone; the place becomes 0, the name empty, the text stays.
  EXPECT_EQ(LoadedLeft(ByteWriter().I32(0).bytes, [&](CArchive& ar) { back.LoadVer1251(ar); }), 0);
  EXPECT_EQ(back.m_FreeSetSw, 0);
  EXPECT_EQ(back.GetSetNo(), 0);
  EXPECT_TRUE(back.GetName().IsEmpty());
  EXPECT_EQ(back.GetText().str(), free.GetText().str());
}

TEST(KadelGuitarPrm, OldHammerOnLayouts) {
  // This is 1 / 480. The old layouts give the move limits in ticks, and the group now holds them
  // as a fraction of 480 ticks: 240 becomes 0.5 and 960 becomes 2.0.
  const double r = 0.0020833333333333333;
  struct Case {
    int reader;
    Bytes bytes;
    int32_t gen, trill, croma, dbl;
    double prob, trillRate, cromaRate;
    int16_t trillKey, cromaKey;
  };
  // Writes one block of the old layouts. A negative tick means the block has no tick field at all,
  // not a negative count. The 55.0 and the two 7s only fill their places; the probability expected
  // from such a record is 100.0, not 55.0.
  auto block = [](ByteWriter& w, int32_t sw, int16_t key, bool real, int32_t tick) {
    w.I32(sw);
    if (real) w.F64(55.0);
    w.I16(key).I32(7).I32(7);
    if (tick >= 0) w.I32(tick);
  };
  ByteWriter v1100;
  v1100.I32(0).F64(33.0).I16(5).I32(9);
  ByteWriter v1200;
  block(v1200, 1, 5, true, -1);
  block(v1200, 1, 6, true, 240);
  // The switch of this block is off, yet its tick count and key range are still expected in the
  // group.
  block(v1200, 0, 7, true, 960);
  ByteWriter v1245 = v1200;
  block(v1245, 1, 2, true, 3);
  ByteWriter v1320, v1327;
  for (ByteWriter* w : {&v1320, &v1327}) {
    // The two layouts differ by one 8-byte probability after the first switch, which is why they
    // take 68 and 76 bytes.
    const bool prob = w == &v1327;
    w->I32(1);
    if (prob) w->F64(60.0);
    w->I16(5).I32(0).I32(0);
    w->I32(1).I16(6).I32(0).I32(0).I32(-1);  // a tick count of 4294967295
    w->I32(1).I16(7).I32(0).I32(0).I32(480);
    w->I32(1).I16(2).I32(0).I32(0).I32(0);
  }
  ByteWriter v1346;
  // The move rates are stored here as reals, so they are taken over without the division by 480.
  // The record is 68 bytes long like that of 1.320, so size alone cannot tell the two apart; the
  // reader number has to.
  v1346.I32(1).F64(70.0).I16(5).I32(0).I32(0);
  v1346.I32(1).I16(6).F64(0.25).I32(1).I16(7).F64(0.75).I32(1).I16(2).I32(0).I32(0).I32(0);
  // The 1.100 record has a single block, so the later switches come out as 0 and both rates as 121
  // ticks. Its key range of 5 does not spread to the trill and chromatic ranges, which are 4.
  const Case cases[] = {
      {1100, v1100.bytes, 0, 0, 0, 0, 100.0, 121 * r, 121 * r, 4, 4},
      {1200, v1200.bytes, 1, 1, 0, 0, 100.0, 240 * r, 960 * r, 6, 7},
      {1245, v1245.bytes, 1, 1, 0, 1, 100.0, 240 * r, 960 * r, 6, 7},
      {1320, v1320.bytes, 1, 1, 1, 1, 100.0, 4294967295.0 * r, 480 * r, 6, 7},
      {1327, v1327.bytes, 1, 1, 1, 1, 60.0, 4294967295.0 * r, 480 * r, 6, 7},
      {1346, v1346.bytes, 1, 1, 1, 1, 70.0, 0.25, 0.75, 6, 7},
  };
  EXPECT_EQ(v1100.bytes.size(), 18u);
  EXPECT_EQ(v1200.bytes.size(), 74u);
  EXPECT_EQ(v1245.bytes.size(), 100u);
  EXPECT_EQ(v1320.bytes.size(), 68u);
  EXPECT_EQ(v1327.bytes.size(), 76u);
  EXPECT_EQ(v1346.bytes.size(), 68u);
  for (const Case& c : cases) {
    CKadelRulPrmSet set;
    // The beat group's limit and the hammer group's own rate start at different values, so the
    // check further down can tell which of them the reader used.
    set.beat.intervalLimit = 1.5;
    CKadelRulPrmHammer& h = set.hammer;
    h.m_HamNoteIntervalRate = 0.3;
    EXPECT_EQ(LoadedLeft(c.bytes, [&](CArchive& ar) { h.LoadLayout(ar, c.reader); }), 0) << c.reader;
    EXPECT_EQ(h.m_HamGenSw, c.gen) << c.reader;
    EXPECT_EQ(h.m_HamTrilSw, c.trill) << c.reader;
    EXPECT_EQ(h.m_HamCromaSw, c.croma) << c.reader;
    EXPECT_EQ(h.m_DoubleHamSw, c.dbl) << c.reader;
    EXPECT_EQ(h.m_HamGenProb, c.prob) << c.reader;
    EXPECT_DOUBLE_EQ(h.m_HamTrilMoveRate, c.trillRate) << c.reader;
    EXPECT_DOUBLE_EQ(h.m_HamCromaMoveRate, c.cromaRate) << c.reader;
    EXPECT_EQ(h.m_HamTrilKeyRng, c.trillKey) << c.reader;
    EXPECT_EQ(h.m_HamCromaKeyRng, c.cromaKey) << c.reader;
    // Only the 1.346 layout takes the note-interval rate from the beat group.
    EXPECT_EQ(h.m_HamNoteIntervalRate, c.reader == 1346 ? 1.5 : 0.3) << c.reader;
    // A record one byte short is the archive's error.
    EXPECT_EQ(LoadedLeft(Bytes(c.bytes.begin(), c.bytes.end() - 1), [&](CArchive& ar) { h.LoadLayout(ar, c.reader); }),
              -1)
        << c.reader;
  }
  EXPECT_DOUBLE_EQ(121 * r, 0.2520833333333333);
  // A tick count read as signed would give -1 / 480 here; the large result shows that it is taken
  // as unsigned.
  EXPECT_NEAR(4294967295.0 * r, 8947848.53, 0.01);

  // The rate moves into the beat group only when the container asks.
  CKadelRulPrmSet set;
  set.hammer.m_HamNoteIntervalRate = 0.9;
  set.hammer.MoveValueToBeatPrm();
  EXPECT_EQ(set.beat.intervalLimit, 0.9);
  // The tick limits start as the oldest layout gives them.
  EXPECT_EQ(CKadelRulPrmHammer().m_HamTrilMoveTick, 121u);
  EXPECT_EQ(CKadelRulPrmHammer().m_HamCromaMoveTick, 121u);
}

TEST(KadelGuitarPrm, OldFingeringLayouts) {
  struct Case {
    int reader;
    Bytes bytes;
    int32_t mono, chord;
    int8_t firstKey;
    int8_t genNum;
  };
  auto keys = [](ByteWriter& w) {
    // The keys differ from the default tuning, which starts with 64, and from the 30 put into the
    // group beforehand. The first key alone therefore shows whether the keys were read, reset or
    // left.
    for (int8_t k : {60, 55, 51, 46, 41, 36}) w.I8(k);
  };
  ByteWriter v1320;
  v1320.I32(3).I32(4);
  keys(v1320);
  ByteWriter v1303;
  v1303.I32(3).F64(1).I32(4).F64(1);
  keys(v1303);
  ByteWriter v1281;
  v1281.I32(3).F64(1).I32(4).F64(1).I32(0).F64(0).I32(0).F64(0);
  ByteWriter v1291 = v1281;
  keys(v1291);
  ByteWriter v1279;
  v1279.I32(3).F64(1).I32(4).F64(1);
  ByteWriter v1275;
  v1275.I32(3).F64(1).I32(4).F64(1);
  const Case cases[] = {
      {1320, v1320.bytes, 3, 4, 60, 6}, {1303, v1303.bytes, 3, 4, 60, 6}, {1291, v1291.bytes, 3, 4, 60, 6},
      {1281, v1281.bytes, 3, 4, 64, 6}, {1279, v1279.bytes, 3, 4, 30, 2}, {1275, v1275.bytes, 4, 4, 30, 2},
  };
  for (const Case& c : cases) {
    CKadelRulPrmFngr f;
    f.m_OpenGenKey[0] = 30;
    f.m_GenNum = 2;
    EXPECT_EQ(LoadedLeft(c.bytes, [&](CArchive& ar) { f.LoadLayout(ar, c.reader); }), 0) << c.reader;
    EXPECT_EQ(f.m_FngrMonoSw, c.mono) << c.reader;
    EXPECT_EQ(f.m_FngrChordSw, c.chord) << c.reader;
    EXPECT_EQ(f.m_OpenGenKey[0], c.firstKey) << c.reader;
    EXPECT_EQ(f.m_GenNum, c.genNum) << c.reader;
    EXPECT_EQ(LoadedLeft(Bytes(c.bytes.begin(), c.bytes.end() - 1), [&](CArchive& ar) { f.LoadLayout(ar, c.reader); }),
              -1)
        << c.reader;
  }
  // The string count sub 8 works with, the stored value kept.
  for (auto [stored, used] : {std::pair<int8_t, int>{6, 6}, {4, 4}, {0, 1}, {-3, 1}, {7, 6}, {127, 6}}) {
    CKadelRulPrmFngr f;
    f.m_GenNum = stored;
    EXPECT_EQ(f.StringCount(), used) << int{stored};
    EXPECT_EQ(f.m_GenNum, stored);
  }
}

TEST(KadelGuitarPrm, OldFretNoiseLayouts) {
  CKadelRulPrmFretNoise n;
  // A 1.104 record ends before the second noise block. Its switch, on by default, must be turned
  // off, while the probability set here stays.
  n.m_Noise2Prob = 0.7;
  ByteWriter w;
  w.I32(0).F64(0.5).I16(1).I16(2).I8(3).I16(4);
  EXPECT_EQ(LoadedLeft(w.bytes, [&](CArchive& ar) { n.LoadLayout(ar, 1104); }), 0);
  EXPECT_EQ(n.m_NoiseSw, 0);
  EXPECT_EQ(n.m_NoiseProb, 0.5);
  EXPECT_EQ(n.m_NoiseVelo, 4);
  EXPECT_EQ(n.m_Noise2Sw, 0);
  EXPECT_EQ(n.m_Noise2Prob, 0.7);
  EXPECT_EQ(LoadedLeft(Bytes(w.bytes.begin(), w.bytes.end() - 1), [&](CArchive& ar) { n.LoadLayout(ar, 1104); }), -1);
  CKadelRulPrmFretNoise none;
  // 1.100 has no fret-noise record, so the reader must accept an empty archive without an error.
  // It switches both noises off and leaves the other fields at their defaults.
  EXPECT_EQ(LoadedLeft({}, [&](CArchive& ar) { none.LoadLayout(ar, 1100); }), 0);
  EXPECT_EQ(none.m_NoiseSw, 0);
  EXPECT_EQ(none.m_Noise2Sw, 0);
  EXPECT_EQ(none.m_NoisePosDn, 6);
}

// Serialize only stores: on a loading archive it takes no byte and changes nothing. A record
// one byte short stops its current reader with the archive's error.
TEST(KadelGuitarPrm, SerializeOnlyStoresAndAShortRecordIsTheArchivesError) {
  CKadelRulPrmSet source;
  // Each group in the source gets at least one value that differs from the untouched target,
  // because equal records would make the test below meaningless.
  source.hammer.m_HamGenKeyRng = 9;
  source.fretNoise.m_NoiseVelo = -4;
  source.fingering.m_GenNum = 4;
  source.freeSet.m_FreeSetSw = 1;
  source.freeSet.SetText("#set:900\n");
  source.freeSet.SetName("mine");
  source.stroke.m_MutePatEnd = 7;
  CKadelRulPrmSet set;
  struct Case {
    const char* group;
    CObject* source;
    CObject* target;
    // The current readers have a different name in each group, so each case carries its own call;
    // storing goes through CObject and needs none.
    std::function<void(CArchive&)> read;
  } cases[] = {
      {"hammer", &source.hammer, &set.hammer, [&](CArchive& ar) { set.hammer.LoadVer1363(ar); }},
      {"fret noise", &source.fretNoise, &set.fretNoise, [&](CArchive& ar) { set.fretNoise.LoadVer1105(ar); }},
      {"fingering", &source.fingering, &set.fingering, [&](CArchive& ar) { set.fingering.LoadVer1345(ar); }},
      {"free set", &source.freeSet, &set.freeSet, [&](CArchive& ar) { set.freeSet.LoadVer1253(ar); }},
      {"stroke", &source.stroke, &set.stroke, [&](CArchive& ar) { set.stroke.LoadVer2104(ar); }},
  };
  for (const Case& c : cases) {
    const Bytes record = Stored([&](CArchive& ar) { c.source->Serialize(ar); });
    const Bytes before = Stored([&](CArchive& ar) { c.target->Serialize(ar); });
    // If the two were equal, an unchanged target would not show that Serialize took nothing from
    // the archive.
    ASSERT_NE(record, before) << c.group;
    EXPECT_EQ(LoadedLeft(record, [&](CArchive& ar) { c.target->Serialize(ar); }), static_cast<long>(record.size()))
        << c.group;
    EXPECT_EQ(Stored([&](CArchive& ar) { c.target->Serialize(ar); }), before) << c.group;
    // This runs last because a load that is cut short may already have changed some fields of the
    // target.
    EXPECT_EQ(LoadedLeft(Bytes(record.begin(), record.end() - 1), c.read), -1) << c.group;
  }
}

TEST(KadelGuitarPrm, ReadersOnAStoringArchiveChangeNothing) {
  CKadelRulPrmSet set;
  set.hammer.m_HamGenKeyRng = 11;
  const Bytes written = Stored([&](CArchive& ar) {
    // The layouts are ones whose conversion would change the group on a loading archive. 1.104,
    // for one, would turn the second noise off, so the 1 checked at the end shows that the
    // conversion is skipped along with the reading.
    set.hammer.LoadLayout(ar, 1100);
    set.fingering.LoadLayout(ar, 1275);
    set.fretNoise.LoadLayout(ar, 1104);
    set.freeSet.LoadVer1251(ar);
  });
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(set.hammer.m_HamGenKeyRng, 11);
  EXPECT_EQ(set.fingering.m_FngrMonoSw, 0);
  EXPECT_EQ(set.fretNoise.m_Noise2Sw, 1);
}

}  // namespace
