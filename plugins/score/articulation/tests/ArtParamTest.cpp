// The packed articulation records: their byte maps, blank values, signed fields, refusals of
// records of another shape or format, the codec, and the blank records given to a group.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "plugins/score/articulation/ArtParam.h"
#include "plugins/score/articulation/ArtRecords.h"

namespace zep::score {
namespace {

// Walks GetLength() characters rather than stopping at a zero, so zero bytes inside a record are
// shown too. The BYTE cast matters: a negative char such as 0xFF would otherwise widen to FFFFFFFF
// and be cut to "FFF" by the four-byte buffer.
std::string Hex(const CString& s) {
  std::string out;
  char b[4];
  for (int i = 0; i < s.GetLength(); ++i) {
    std::snprintf(b, sizeof b, "%02X", static_cast<BYTE>(s.GetAt(i)));
    out += b;
  }
  return out;
}

// Byte 0 holds the format number 16, which a default CArtParam accepts; every other byte keeps the
// filler 48 (0x30), so bytes that no setter wrote stand out in the hex dumps.
CString Blank(int size) {
  CString s = CArtCurve::FillString(size);
  s.SetAt(0, 16);
  return s;
}

TEST(ArtParam, EachShapeHasItsByteMap) {
  CArtParam p;
  CString note = Blank(21);
  int v = 1;
#define SET(name, size, start, offset, width, sign) \
  if (size == 21) note = p.Set##name(note, v++);
  // Each field gets its ordinal, so a wrong offset, width or byte order changes the dump. Two-byte
  // fields appear high byte first, as 0003. The three 30 bytes at offsets 11 to 13 are filler that
  // no note setter writes.
  ZEP_ART_NOTE_FIELDS(SET)
  EXPECT_EQ(Hex(note), "100102000304000506070830303009" "0A0B0C000D0E");
  CString dyn = Blank(7);
  dyn = p.SetDynKind(dyn, 1);
  dyn = p.SetDynStart(dyn, 2);
  dyn = p.SetDynEnd(dyn, 3);
  dyn = p.SetDynCurve(dyn, -1);
  dyn = p.SetDynInterval(dyn, 0x1234);
  EXPECT_EQ(Hex(dyn), "10010203FF1234");
  CString tempo = Blank(20);
  tempo = p.SetTempoKind(tempo, 43);
  tempo = p.SetTempoReserved(tempo, 0x0102);
  tempo = p.SetTempoCurve(tempo, 3);
  tempo = p.SetTempoInterval(tempo, 240);
  tempo = p.SetTempoStart(tempo, 120);
  tempo = p.SetTempoEnd(tempo, 60);
  tempo = p.SetTempoStartTime(tempo, 0x01020304);
  // -2 fills all four bytes as FFFFFFFE; the type byte that follows must still come out as 07.
  tempo = p.SetTempoEndTime(tempo, -2);
  tempo = p.SetTempoType(tempo, 7);
  EXPECT_EQ(Hex(tempo), "102B01020300F00078003C01020304FFFFFFFE07");
  CString tech = Blank(32);
  v = 1;
  ZEP_ART_TECHNIQUE_FIELDS(SET)
#undef SET
  EXPECT_EQ(Hex(tech), Hex(Blank(32)));  // the note-sized setters never touch another shape
  v = 1;
#define SET_TECH(name, size, start, offset, width, sign) tech = p.Set##name(tech, v++);
  // Numbering restarts at 1, so the 21 technique fields read 01 to 15 in hex and leave no filler
  // byte in the 32.
  ZEP_ART_TECHNIQUE_FIELDS(SET_TECH)
#undef SET_TECH
  EXPECT_EQ(Hex(tech), "100102" "0003" "0004" "0005" "0006" "0007" "08" "0009" "0A0B0C" "0D0E" "000F" "0010" "0011" "0012" "131415");
}

TEST(ArtParam, BlankRecordsReadTheFillerAndSignedFieldsExtend) {
  CArtParam p;
  const CString note = Blank(21);
  BYTE b = 0;
  LONG l = 0;
  ASSERT_TRUE(p.GetOrnamentKind(note, &b));
  EXPECT_EQ(b, 48);
  ASSERT_TRUE(p.GetStaccatoRate(note, &l));
  // Two filler bytes read as one big-endian number: 48 * 256 + 48 = 12336.
  EXPECT_EQ(l, 12336);
  ASSERT_TRUE(p.GetSpanCurve(note, &l));
  EXPECT_EQ(l, 48);
  ASSERT_TRUE(p.GetAccentAmount(note, &b));  // no accessor looks at a section's kind byte
  EXPECT_EQ(b, 48);
  LONG t = 0;
  ASSERT_TRUE(p.GetTempoStartTime(Blank(20), &t));
  EXPECT_EQ(t, 0x30303030);

  // Each row pairs the number written with the number expected back. An interval keeps only its
  // low 16 bits: 70000 - 65536 = 4464, which is 0x1170.
  const struct {
    const char* what;
    LONG in;
    LONG out;
    std::string hexAt;
  } cases[] = {
      {"bend up curve -3", -3, -3, "FD"},
      {"dyn interval 70000 wraps", 70000, 4464, "1170"},
      {"tempo start time negative", -960, -960, "FFFFFC40"},
      {"link end advance -2", -2, -2, "FFFE"},
      {"zero", 0, 0, "00"},
  };
  CString rec = p.SetBendUpCurve(Blank(32), cases[0].in);
  ASSERT_TRUE(p.GetBendUpCurve(rec, &l));
  EXPECT_EQ(l, cases[0].out);
  // Two hex digits stand for one byte, so position 4 is record byte 2. Likewise 10 below is byte 5
  // and 22 is byte 11.
  EXPECT_EQ(Hex(rec).substr(4, 2), cases[0].hexAt);
  rec = p.SetDynInterval(Blank(7), cases[1].in);
  ASSERT_TRUE(p.GetDynInterval(rec, &l));
  EXPECT_EQ(l, cases[1].out);
  EXPECT_EQ(Hex(rec).substr(10, 4), cases[1].hexAt);
  rec = p.SetTempoStartTime(Blank(20), cases[2].in);
  ASSERT_TRUE(p.GetTempoStartTime(rec, &l));
  EXPECT_EQ(l, cases[2].out);
  EXPECT_EQ(Hex(rec).substr(22, 8), cases[2].hexAt);
  rec = p.SetLinkEndAdvance(Blank(32), cases[3].in);
  ASSERT_TRUE(p.GetLinkEndAdvance(rec, &l));
  EXPECT_EQ(l, cases[3].out);
  rec = p.SetOrnamentKind(Blank(21), cases[4].in);
  EXPECT_EQ(rec.GetLength(), 21);  // a zero byte inside keeps the record whole
  // The template byte still holds filler, which shows that writing the kind did not spill into its
  // neighbour.
  ASSERT_TRUE(p.GetOrnamentTemplate(rec, &b));
  EXPECT_EQ(b, 48);
  ASSERT_TRUE(p.GetOrnamentKind(rec, &b));
  EXPECT_EQ(b, 0);
}

TEST(ArtParam, RecordsOfAnotherShapeOrFormatAreRefusedAndLeftAlone) {
  CArtParam p;
  CString wrongFormat = Blank(21);
  wrongFormat.SetAt(0, 17);
  CArtParam old;
  // The accessor's version must equal the record's format byte, so an accessor set to 15 refuses
  // records of format 16.
  old.m_version = 15;
  const struct {
    const char* what;
    CString record;
    const CArtParam* param;
    bool format;
  } cases[] = {
      {"empty", CString(), &p, false},
      {"format 17", wrongFormat, &p, true},
      {"22 bytes", Blank(22), &p, true},
      {"a dynamics record", Blank(7), &p, true},
      {"one format byte", Blank(1), &p, true},
      {"accessor of version 15", Blank(21), &old, true},
  };
  for (const auto& c : cases) {
    // 99 is a marker: a refused getter must return false and also leave the caller's variable
    // untouched.
    BYTE b = 99, format = 0;
    LONG l = 99;
    // GetFormat needs just one byte and checks neither length nor version, so it fails for the
    // empty record alone.
    EXPECT_EQ(c.param->GetFormat(c.record, &format) != 0, c.format) << c.what;
    EXPECT_FALSE(c.param->GetOrnamentKind(c.record, &b)) << c.what;
    EXPECT_FALSE(c.param->GetSpanLength(c.record, &l)) << c.what;
    EXPECT_EQ(b, 99) << c.what;
    EXPECT_EQ(l, 99) << c.what;
    // A refused setter hands back the record unchanged, not an empty string, so assigning its
    // result loses nothing.
    EXPECT_EQ(c.param->SetSpanLength(c.record, 5).str(), c.record.str()) << c.what;
  }
  BYTE size = 0;
  // The record sizes depend on the version as well, not just the field accessors.
  EXPECT_FALSE(old.GetNoteRecordSize(&size));
  EXPECT_TRUE(p.GetTechniqueRecordSize(&size));
  EXPECT_EQ(size, 32);
}

TEST(ArtParam, EveryFieldComesBackAsWritten) {
  CArtParam p;
  const CString blanks[] = {Blank(21), Blank(7), Blank(20), Blank(32)};
  auto blank = [&](int size) { return size == 21 ? blanks[0] : size == 7 ? blanks[1] : size == 20 ? blanks[2] : blanks[3]; };
// The values expose a wrong sign treatment: 200 read as signed would be -56, and 40000 would be
// -25536. Negative values check that signed fields extend on reading.
#define ROUND(name, size, start, offset, width, sign)                                           \
  {                                                                                             \
    const LONG value = width == 1 ? (sign ? -5 : 200) : width == 2 ? (sign ? -300 : 40000) : -7; \
    ArtFieldType<width, sign> got{};                                                            \
    ASSERT_TRUE(p.Get##name(p.Set##name(blank(size), value), &got)) << #name;                   \
    EXPECT_EQ(static_cast<LONG>(got), width == 2 && !sign ? 40000 : value) << #name;           \
    EXPECT_EQ(p.Set##name(blank(size), value).GetLength(), size) << #name;                      \
  }
  ZEP_ART_FIELDS(ROUND)
#undef ROUND
}

TEST(ArtCurve, TheCodecAndThePacker) {
  EXPECT_EQ(Hex(PackDword(0x01020304)), "01020304");
  // Zero still packs to four bytes, which keeps fixed offsets valid.
  EXPECT_EQ(Hex(PackDword(0)), "00000000");
  EXPECT_EQ(CArtCurve::ToNumber(CString("\x01\x02", 2)), 258);
  EXPECT_EQ(CArtCurve::ToNumber(CString()), 0);
  // The length is taken modulo 256: 258 - 256 = 2.
  EXPECT_EQ(CArtCurve::FillString(258).GetLength(), 2);
  EXPECT_EQ(CArtCurve::Mid(CString("abcd"), 1, 2).str(), "bc");
  // A range running past the end gives an empty string, not the remaining "d".
  EXPECT_EQ(CArtCurve::Mid(CString("abcd"), 3, 2).GetLength(), 0);
  EXPECT_EQ(CArtCurve::Mid(CString("abcd"), 0, 0).GetLength(), 0);
  EXPECT_EQ(CArtCurve::ParseDecimal(CString("07")), 7);
  // Digits are not validated: the 1 is multiplied by ten and the code of '.', 46, is added, giving
  // 56.
  EXPECT_EQ(CArtCurve::ParseDecimal(CString("1.")), 10 + '.');  // below "0": its own code
  EXPECT_EQ(CArtCurve::SignExtend8(255), -1);
  EXPECT_EQ(CArtCurve::SignExtend16(32768), -32768);
}

TEST(ArtRecords, ItemsGetBlankRecordsOfTheirGroupsShape) {
  // The group's first item decides the shape for all. Kinds 5 and 26 give 7 bytes unless recorded,
  // while the tempo mark gives 20 even when recorded; everything else here falls back to the
  // 21-byte note shape.
  const struct {
    const char* what;
    bool mark;
    BYTE kind;
    DWORD recorded;
    int size;
  } cases[] = {
      {"dynamics mark", true, 5, 0, 7},    {"pedal mark", true, 26, 0, 7},  {"tempo mark", true, 43, 1, 20},
      {"recorded dynamics", true, 5, 1, 21}, {"other mark", true, 30, 0, 21}, {"note", false, 0, 0, 21},
  };
  for (const auto& c : cases) {
    CArt group;
    CScoreItem* first = nullptr;
    if (c.mark) {
      auto* m = new CMark;
      m->m_kind = c.kind;
      m->m_recorded = c.recorded;
      first = m;
    } else {
      first = new CNote;
    }
    group.m_objects.Append(first);
    auto* second = new CNote;
    group.m_objects.Append(second);
    auto* recorded = new CNote;
    recorded->m_recorded = 1;
    group.m_objects.Append(recorded);
    ASSERT_TRUE(PrepareRecords(&group)) << c.what;
    // This item is a plain note, yet under a dynamics mark it gets 7 bytes, because the size
    // follows the first item and not its own type.
    EXPECT_EQ(second->m_params.GetLength(), c.size) << c.what;
    EXPECT_EQ(static_cast<BYTE>(second->m_params.GetAt(0)), 16) << c.what;
    EXPECT_EQ(second->m_technique.GetLength(), 32) << c.what;
    // Recorded items are skipped and keep an empty record, which is why the first item is checked
    // below only when it is not recorded.
    EXPECT_EQ(recorded->m_params.GetLength(), 0) << c.what;
    if (!c.recorded) {
      EXPECT_EQ(first->m_params.GetLength(), c.size) << c.what;
    }
  }
  CNote odd;
  odd.m_params = Blank(22);
  EXPECT_TRUE(EnsureNoteRecord(&odd));
  EXPECT_EQ(odd.m_params.GetLength(), 22);  // only an empty record is replaced
  EXPECT_FALSE(EnsureNoteRecord(nullptr));
  EXPECT_FALSE(PrepareRecords(nullptr));
}

}  // namespace
}  // namespace zep::score
