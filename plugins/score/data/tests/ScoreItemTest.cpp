// Score objects: the pitch rule, the attribute setter, the stored forms byte for byte (with
// each length prefix of the records), a group's objects of every form read back, the mark's
// schema rule, thinning and the edits that a recorded performance follows.
#include <gtest/gtest.h>

#include <string>

#include "plugins/score/data/Art.h"
#include "plugins/score/data/ScoreItem.h"
#include "plugins/score/data/tests/ArchiveUtil.h"

namespace zep::score::test {
namespace {

TEST(ScoreItems, PitchAddsTheAccidentalAndTheBendAndFoldsIntoRange) {
  const struct {
    BYTE written;
    DWORD accidental;
    BYTE guitar;
    BOOL bend;
    int pitch;
  } cases[] = {
      {60, 4, 0, TRUE, 61},     {60, 1, 0, TRUE, 58},     {60, 0, 0, TRUE, 60},   {60, 0x83, 0, TRUE, 60},
      {64, 0, 0x03, TRUE, 66},  {64, 0, 0x06, TRUE, 69},  {64, 0, 0x01, TRUE, 64}, {64, 0, 0x43, TRUE, 64},
      {64, 0, 0x03, FALSE, 64}, {64, 0, 0x07, TRUE, 64},  {1, 1, 0, TRUE, 11},    {127, 5, 0, TRUE, 117},
      {126, 5, 0x06, TRUE, 121}, {0, 2, 0, FALSE, 11},
  };
  for (const auto& c : cases) {
    CNote n;
    n.m_pitch = c.written;
    n.m_accidental = c.accidental;
    n.m_guitar = c.guitar;
    EXPECT_EQ(n.GetPitch(c.bend), c.pitch) << int(c.written) << " " << c.accidental << " " << int(c.guitar);
  }
}

TEST(ScoreItems, GuitarFlagsAttributeKeepsTheBitsItDoesNotSet) {
  const struct {
    BYTE before;
    DWORD value;
    BYTE after;
  } cases[] = {{0x95, 0x80, 0x80}, {0x95, 0x43, 0x53}, {0x85, 0x40, 0x45}, {0x45, 0x02, 0x42},
               {0x80, 0x03, 0x03}, {0x13, 0x00, 0x13}};
  for (const auto& c : cases) {
    CNote n;
    n.m_guitar = c.before;
    EXPECT_EQ(n.ApplyAttribute(0x105, c.value, 0), 1);  // only the low byte of the kind counts
    EXPECT_EQ(n.m_guitar, c.after) << std::hex << int(c.before) << " " << c.value;
  }
  CNote n;
  n.ApplyAttribute(1, 0x0C, 62);  // pitch and accidental: low 3 bits, marked explicit
  EXPECT_EQ(n.m_pitch, 62);
  EXPECT_EQ(n.m_accidental, 0x84u);
  n.ApplyAttribute(2, 7, 3);
  EXPECT_EQ(n.m_ornament, 7);
  EXPECT_EQ(n.m_ornamentValue, 3);
  n.ApplyAttribute(6, 9, 9);  // not an attribute kind
  EXPECT_EQ(n.m_staccato, 0);
  EXPECT_TRUE(n.HasNotation());  // explicit accidental
  CNote plain;
  EXPECT_FALSE(plain.HasNotation());
  plain.SetLine(0x101, 1, 0);  // slot from the low byte
  EXPECT_EQ(plain.GetLineNumber(1), 0);
  EXPECT_TRUE(plain.HasNotation());
  EXPECT_EQ(plain.SetLine(5, 1, 0), 0);
  EXPECT_EQ(plain.GetLineNumber(5), -1);
}

void AddEvent(CRealBlk* blk, DWORD kind, LONG time, BYTE b0, BYTE b1, DWORD length = 0) {
  CEvnt* ev = nullptr;
  ASSERT_EQ(blk->AddNewEvnt(&ev), 1);
  ev->m_kind = kind;
  ev->m_time = time;
  ev->m_bytes[0] = b0;
  ev->m_bytes[1] = b1;
  ev->m_length = length;
}

Bytes NoteFields(const CNote& n) {
  Bytes b;
  Put32(b, static_cast<uint32_t>(n.m_timeOffset));
  Put32(b, n.m_length);
  b.push_back(n.m_display2);
  b.push_back(n.m_display1);
  Put32(b, n.m_channel);
  Put32(b, n.m_recorded);
  Put32(b, static_cast<uint32_t>(n.m_perfOffset));
  return b;
}

TEST(ScoreItems, ANoteIsStoredFieldByFieldWithOnlyTheBlocksItHas) {
  CNote n;
  n.m_timeOffset = -3;
  n.m_length = 480;
  n.m_display2 = 0xD2;
  n.m_display1 = 0xD1;
  n.m_channel = 0x0102;
  n.m_perfOffset = 12;
  n.m_params = CString(std::string(254, 'p').c_str());     // one-byte prefix
  n.m_technique = CString(std::string(300, 't').c_str());  // 0xFF and a 16-bit length
  const BYTE eleven[11] = {60, 90, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  n.m_pitch = 60;
  n.m_velocity = 90;
  n.m_accent = 1;
  n.m_accent2 = 2;
  n.m_ornament = 3;
  n.m_ornament2 = 4;
  n.m_ornamentValue = 5;
  n.m_staccato = 6;
  n.m_byte9 = 7;
  n.m_guitar = 8;
  n.m_byte11 = 9;
  n.m_voice = 0x0A0B;
  n.m_accidental = 0x84;
  n.m_byte12 = 0x12;
  n.m_code6 = 0x06;
  n.m_byte14 = 0x14;
  n.SetLine(0, 2, 7);
  n.m_display0 = 0xD0;
  n.m_attachByte5 = 0x55;
  n.m_attachWord12 = 0x12121212;
  n.m_attachByte8 = 0x88;

  Bytes expected = NoteFields(n);
  expected.push_back(254);
  expected.insert(expected.end(), 254, 'p');
  expected.push_back(0xFF);
  Put16(expected, 300);
  expected.insert(expected.end(), 300, 't');
  expected.insert(expected.end(), eleven, eleven + 11);
  Put16(expected, 0x0A0B);
  Put32(expected, 0x84);
  for (BYTE b : {0x12, 0x06, 0x14, 2, 0, 0, 0, 0}) expected.push_back(b);
  Put32(expected, 7);
  for (int i = 0; i < 4; ++i) Put32(expected, 0xFFFFFFFFu);
  for (BYTE b : {0xD0, 0x55}) expected.push_back(b);
  Put32(expected, 0x12121212);
  expected.push_back(0x88);
  Bytes noBlocks = expected;
  Put32(noBlocks, 0);
  Put32(noBlocks, 0);
  EXPECT_EQ(Stored([&](CArchive& ar) { n.Serialize(ar); }), noBlocks);

  // Only a controller block: flags 0 and 1, then that block.
  CRealBlk* ctrl = nullptr;
  ASSERT_EQ(n.CreateCtrlBlk(&ctrl), 1);
  AddEvent(ctrl, kEvControl, 5, 7, 100);
  Bytes withCtrl = expected;
  Put32(withCtrl, 0);
  Put32(withCtrl, 1);
  const Bytes block = Stored([&](CArchive& ar) { ctrl->Serialize(ar); });
  withCtrl.insert(withCtrl.end(), block.begin(), block.end());
  const Bytes stored = Stored([&](CArchive& ar) { n.Serialize(ar); });
  EXPECT_EQ(stored, withCtrl);

  CNote back;
  ASSERT_TRUE(Load(stored, [&](CArchive& ar) { back.Serialize(ar); }));
  EXPECT_EQ(back.m_pRealBlk, nullptr);
  ASSERT_NE(back.m_pCtrlBlk, nullptr);
  EXPECT_EQ(back.m_pCtrlBlk->GetHead()->m_bytes[1], 100);
  EXPECT_EQ(back.m_technique.GetLength(), 300);
  EXPECT_EQ(back.GetLineNumber(0), 7);
  EXPECT_EQ(back.GetPitch(TRUE), 61);
  EXPECT_EQ(back.m_attachByte8, 0x88);
  // Cut anywhere, the stream fails as a short one.
  for (size_t cut : {size_t{3}, size_t{300}, stored.size() - 1}) {
    CNote part;
    int cause = -1;
    EXPECT_FALSE(Load(Bytes(stored.begin(), stored.begin() + cut), [&](CArchive& ar) { part.Serialize(ar); }, &cause));
    EXPECT_EQ(cause, CArchiveException::endOfFile) << cut;
  }
}

// A note without texts is written in the archive's buffer where it lies, at every place in a
// small buffer (straddling its end, filling it, with less room than the note takes), as the
// field-by-field bytes; a grace note's own two bytes and the block flags follow.
TEST(ScoreItems, ANoteWithoutTextsKeepsItsBytesAtEveryPlaceInTheBuffer) {
  CGrace n;
  n.m_timeOffset = -7;
  n.m_length = 0x01020304;
  n.m_display2 = 0xD2;
  n.m_display1 = 0xD1;
  n.m_channel = 0x0A0B0C0D;
  n.m_recorded = 1;
  n.m_perfOffset = -2;
  n.m_pitch = 61;
  n.m_velocity = 91;
  n.m_staccato = 6;
  n.m_guitar = 8;
  n.m_voice = 0x0A0B;
  n.m_accidental = 0x85;
  n.m_code6 = 0x06;
  n.SetLine(2, 3, 0x11223344);
  n.m_display0 = 0xD0;
  n.m_attachByte5 = 0x55;
  n.m_attachWord12 = 0x12121212;
  n.m_attachByte8 = 0x88;
  n.m_graceKind = 2;
  n.m_grace2 = 0x22;
  Bytes fields = NoteFields(n);
  fields.push_back(0);
  fields.push_back(0);
  for (BYTE b : {61, 91, 0, 0, 0, 0, 0, 6, 0, 8, 0}) fields.push_back(b);
  Put16(fields, 0x0A0B);
  Put32(fields, 0x85);
  for (BYTE b : {0, 0x06, 0, 0, 0, 3, 0, 0}) fields.push_back(b);
  for (uint32_t v : {0xFFFFFFFFu, 0xFFFFFFFFu, 0x11223344u, 0xFFFFFFFFu, 0xFFFFFFFFu}) Put32(fields, v);
  for (BYTE b : {0xD0, 0x55}) fields.push_back(b);
  Put32(fields, 0x12121212);
  fields.push_back(0x88);
  for (BYTE b : {2, 0x22}) fields.push_back(b);
  Put32(fields, 0);
  Put32(fields, 0);
  const int noteBytes = static_cast<int>(fields.size()) - 10;
  for (int buffer : {noteBytes - 1, noteBytes, noteBytes + 1, 128}) {
    for (int before = 0; before <= buffer + 1; ++before) {
      const Bytes stored = Stored(
          [&](CArchive& ar) {
            for (int i = 0; i < before; ++i) ar << static_cast<BYTE>(0xA0 + i % 16);
            n.Serialize(ar);
          },
          buffer);
      Bytes expected;
      for (int i = 0; i < before; ++i) expected.push_back(static_cast<BYTE>(0xA0 + i % 16));
      expected.insert(expected.end(), fields.begin(), fields.end());
      ASSERT_EQ(stored, expected) << "buffer " << buffer << ", " << before << " bytes before";
    }
  }
}

// A note's texts keep the archive's own text form at every length, after the fixed fields
// before them (22 bytes) and before the pitch, short or long, one or both of them set.
TEST(ScoreItems, ANotesTextsKeepTheArchivesTextFormAtEveryLength) {
  const struct {
    size_t params, technique;
  } rows[] = {{0, 0}, {5, 3}, {105, 0}, {106, 0}, {104, 0}, {104, 1}, {60, 60}, {0, 254}, {255, 0}, {300, 2}};
  for (const auto& r : rows) {
    CNote n;
    n.m_length = 96;
    n.m_pitch = 61;
    n.m_params = CString(std::string(r.params, 'p').c_str());
    n.m_technique = CString(std::string(r.technique, 't').c_str());
    const Bytes stored = Stored([&](CArchive& ar) { n.Serialize(ar); });
    Bytes expected = NoteFields(n);
    for (const CString* text : {&n.m_params, &n.m_technique}) {
      const Bytes form = Stored([&](CArchive& ar) { ar << *text; });
      expected.insert(expected.end(), form.begin(), form.end());
    }
    ASSERT_GT(stored.size(), expected.size()) << r.params << "/" << r.technique;
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected)
        << r.params << "/" << r.technique;
    EXPECT_EQ(stored[expected.size()], 61) << r.params << "/" << r.technique;  // the pitch follows
  }
}

TEST(ScoreItems, AGraceNoteInsertsItsTwoBytesBeforeTheBlockFlagsAndIsNoNoteByKind) {
  CGrace g;
  g.m_graceKind = 3;
  g.m_grace2 = 4;
  g.m_accent = 9;  // not carried by a grace copy
  g.m_pitch = 70;
  const Bytes grace = Stored([&](CArchive& ar) { g.Serialize(ar); });
  CNote asNote;
  asNote.m_pitch = 70;
  asNote.m_accent = 9;
  Bytes expected = Stored([&](CArchive& ar) { asNote.Serialize(ar); });
  expected.insert(expected.end() - 8, {3, 4});
  EXPECT_EQ(grace, expected);
  EXPECT_FALSE(g.IsKindOf(RUNTIME_CLASS(CNote)));
  EXPECT_TRUE(g.IsKindOf(RUNTIME_CLASS(CGrace)));
  const CGrace copy(g);
  EXPECT_EQ(copy.m_graceKind, 3);
  EXPECT_EQ(copy.m_pitch, 70);
  EXPECT_EQ(copy.m_accent, 0);
}

Bytes MarkStream(uint16_t schema, BYTE kind, DWORD recorded) {
  Bytes b;
  PutNewClass(b, schema, "CMark");
  Put32(b, 10);
  Put32(b, 20);
  for (BYTE x : {1, 2, 3}) b.push_back(x);
  Put32(b, 0x0101);
  Put32(b, recorded);
  Put32(b, 0);
  b.push_back(0);  // parameter record
  b.push_back(0);  // technique record
  for (BYTE x : {kind, BYTE{64}, BYTE{65}}) b.push_back(x);
  b.push_back(4);
  PutText(b, "Adag");
  b.push_back(7);
  Put32(b, 8);
  Put32(b, 60);
  for (int i = 0; i < 60; ++i) b.push_back(static_cast<BYTE>(i));
  return b;
}

// A group's objects read back as they were stored, whatever their form: notes with one event
// or several, with a text, with a control block or no block at all, an event with data bytes
// among plain ones, grace notes between; each form several times over, so that the objects
// after the first of their class are read by the class tag read before, the plain ones from
// their bytes where they lie. Cut anywhere, the read fails as a short stream.
TEST(ScoreItems, AGroupsObjectsOfEveryFormReadBackAsStored) {
  constexpr int kForms = 7;
  CDispList list;
  for (int i = 0; i < 3 * kForms; ++i) {
    const int form = i % kForms;
    CNote* n = form == 6 ? new CGrace : new CNote;
    const auto v = static_cast<BYTE>(i + 1);
    n->m_timeOffset = 10 * i;
    n->m_length = 0x01020300u + v;
    n->m_display2 = v;
    n->m_display1 = static_cast<BYTE>(v + 1);
    n->m_display0 = static_cast<BYTE>(v + 2);
    n->m_channel = v;
    n->m_recorded = i % 2;
    n->m_perfOffset = -i;
    n->m_pitch = static_cast<BYTE>(40 + i);
    n->m_velocity = static_cast<BYTE>(90 + i);
    n->m_accent = n->m_accent2 = n->m_ornament = n->m_ornament2 = n->m_ornamentValue = v;
    n->m_staccato = n->m_byte9 = n->m_guitar = n->m_byte11 = n->m_byte12 = n->m_code6 = n->m_byte14 = v;
    n->m_voice = static_cast<WORD>(0x0100 + i);
    n->m_accidental = 0x80u + v;
    n->SetLine(i % CNote::kLineSlots, v, 1000 + i);
    n->m_attachByte5 = n->m_attachByte8 = v;
    n->m_attachWord12 = 0x12121200u + v;
    if (form == 2) n->m_params = "p";
    if (form != 4) {
      CRealBlk* perf = nullptr;
      ASSERT_EQ(n->CreateRealBlk(&perf), 1);
      AddEvent(perf, kEvNote, i, n->m_pitch, n->m_velocity, 100 + i);
      perf->GetTail()->m_channel = v;
      if (form == 1) AddEvent(perf, kEvControl, i + 1, 7, v);
      if (form == 5) {
        CEvnt* data = nullptr;
        ASSERT_EQ(perf->AddNewEvnt(&data), 1);
        ASSERT_EQ(data->SetData(i, kEvData, 4, reinterpret_cast<const BYTE*>("\x51\x07\xA1\x20")), 1);
      }
    }
    if (form == 3) {
      CRealBlk* ctrl = nullptr;
      ASSERT_EQ(n->CreateCtrlBlk(&ctrl), 1);
      AddEvent(ctrl, kEvControl, i, 11, v);
    }
    ASSERT_EQ(list.Append(n), 1);
  }
  const Bytes stored = Stored([&](CArchive& ar) { list.Serialize(ar); });
  CDispList back;
  ASSERT_TRUE(Load(stored, [&](CArchive& ar) { back.Serialize(ar); }));
  ASSERT_EQ(back.GetCount(), 3 * kForms);
  EXPECT_EQ(Stored([&](CArchive& ar) { back.Serialize(ar); }), stored);
  POSITION at = back.GetHeadPosition();
  for (int i = 0; i < 3 * kForms; ++i) {
    const CScoreItem* o = back.GetNext(at);
    EXPECT_EQ(o->IsKindOf(RUNTIME_CLASS(CGrace)), i % kForms == 6) << i;
    EXPECT_EQ(o->m_pRealBlk ? o->m_pRealBlk->GetCount() : 0, i % kForms == 4 ? 0 : i % kForms == 1 || i % kForms == 5 ? 2 : 1)
        << i;
    EXPECT_EQ(o->m_pCtrlBlk != nullptr, i % kForms == 3) << i;
  }
  for (size_t cut = 0; cut < stored.size(); ++cut) {
    CDispList part;
    int cause = -1;
    EXPECT_FALSE(Load(Bytes(stored.begin(), stored.begin() + static_cast<ptrdiff_t>(cut)),
                      [&](CArchive& ar) { part.Serialize(ar); }, &cause));
    EXPECT_EQ(cause, CArchiveException::endOfFile) << cut;
  }
}

TEST(ScoreItems, MarksOfTheFirstSchemaWithRecordedKindsAreMarkedRecorded) {
  const struct {
    uint16_t schema;
    BYTE kind;
    DWORD recorded;
  } cases[] = {{1, 39, 1}, {1, 37, 1}, {1, 41, 1}, {1, 36, 0}, {1, 42, 0}, {2, 39, 0}};
  for (const auto& c : cases) {
    CObject* read = nullptr;
    ASSERT_TRUE(Load(MarkStream(c.schema, c.kind, 0), [&](CArchive& ar) { read = ar.ReadObject(RUNTIME_CLASS(CMark)); }));
    auto* mark = static_cast<CMark*>(read);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->m_recorded, c.recorded) << c.schema << "/" << int(c.kind);
    EXPECT_EQ(mark->m_text, CString("Adag"));
    BYTE extra[60] = {};
    EXPECT_EQ(mark->GetExtraBlock(extra), 1);
    EXPECT_EQ(extra[59], 59);
    // Written back it is the current schema's form.
    const Bytes again = Stored([&](CArchive& ar) { ar.WriteObject(mark); });
    Bytes expected = MarkStream(2, c.kind, c.recorded);
    EXPECT_EQ(again, expected);
    delete mark;
  }
}

TEST(ScoreItems, ExtraBlocksAreSixtyBytesOrNone) {
  CMark m;
  BYTE out[60] = {1};
  EXPECT_EQ(m.GetExtraBlock(out), 0);
  EXPECT_EQ(out[0], 1);
  BYTE block[60];
  for (int i = 0; i < 60; ++i) block[i] = static_cast<BYTE>(100 + i);
  ASSERT_EQ(m.SetExtraBlock(block), 1);
  EXPECT_EQ(m.GetExtraBlock(out), 1);
  EXPECT_EQ(out[59], 159);
  const CMark copy(m);
  EXPECT_EQ(copy.GetExtraBlock(out), 0);  // copies leave the block behind
  EXPECT_EQ(m.SetExtraBlock(nullptr), 1);
  EXPECT_EQ(m.m_extraSize, 0u);
  EXPECT_EQ(m.GetExtraBlock(out), 0);
}

TEST(ScoreItems, ThinningDropsRepeatedValuesOfTheMaskedKindsInEachBlock) {
  CNote n;
  CRealBlk* perf = nullptr;
  CRealBlk* ctrl = nullptr;
  n.CreateRealBlk(&perf);
  n.CreateCtrlBlk(&ctrl);
  for (BYTE v : {100, 100, 90, 100}) AddEvent(ctrl, kEvControl, 0, 7, v);
  for (BYTE v : {0x40, 0x40}) AddEvent(ctrl, kEvPitchBend, 0, 0, v);
  AddEvent(perf, kEvControl, 0, 7, 100);  // its own block: remembered values start again
  for (const BYTE* t : {reinterpret_cast<const BYTE*>("\x51\x07\xA1\x20"), reinterpret_cast<const BYTE*>("\x51\x07\xA1\x20"),
                        reinterpret_cast<const BYTE*>("\x51\x00\x00\x00"), reinterpret_cast<const BYTE*>("\x51\x00\x00\x01")}) {
    CEvnt* ev = nullptr;
    perf->AddNewEvnt(&ev);
    ev->SetData(0, kEvData, 4, t);
  }
  n.ThinEvents(164);
  std::vector<int> values;
  for (POSITION p = ctrl->GetHeadPosition(); p;) values.push_back(ctrl->GetNext(p)->m_bytes[1]);
  EXPECT_EQ(values, (std::vector<int>{100, 90, 100, 0x40}));
  EXPECT_EQ(perf->GetCount(), 3);  // the repeated 120 goes; a zero tempo counts as 1, like 1

  CNote recorded;
  recorded.m_recorded = 1;
  recorded.CreateCtrlBlk(&ctrl);
  for (int i = 0; i < 2; ++i) AddEvent(ctrl, kEvControl, 0, 7, 1);
  recorded.ThinEvents(164);
  EXPECT_EQ(ctrl->GetCount(), 2);
}

TEST(ScoreItems, RecordedPerformancesFollowRespellingVelocityTimeAndChannel) {
  CNote n;
  n.m_pitch = 60;
  n.m_accidental = 0;
  n.m_length = 480;
  CRealBlk* perf = nullptr;
  n.CreateRealBlk(&perf);
  AddEvent(perf, kEvNote, 0, 60, 100, 480);
  AddEvent(perf, kEvControl, 240, 7, 100);
  // Generated performances are made anew instead.
  n.ApplyAttribute(1, 4, 60);
  EXPECT_EQ(perf->GetHead()->m_bytes[0], 60);
  n.m_recorded = 1;
  n.m_accidental = 0;
  n.ApplyAttribute(1, 2, 62);  // written C to D flat: sounding one up
  EXPECT_EQ(perf->GetHead()->m_bytes[0], 61);
  EXPECT_EQ(perf->GetTail()->m_bytes[0], 7);
  n.ApplyAttribute(1, 2, 64);  // same accidental: nothing
  EXPECT_EQ(perf->GetHead()->m_bytes[0], 61);
  EXPECT_EQ(TransposeObjectEvents(70, &n), 1);  // 131 folded by an octave
  EXPECT_EQ(perf->GetHead()->m_bytes[0], 119);
  EXPECT_EQ(ScaleEventVelocity(10, 50, &n), 1);
  EXPECT_EQ(perf->GetHead()->m_bytes[1], 60);
  EXPECT_EQ(ScaleEventVelocity(200, 50, &n), 1);
  EXPECT_EQ(perf->GetHead()->m_bytes[1], 127);
  EXPECT_EQ(ScaleEventTimes(0, 50, &n), 1);
  EXPECT_EQ(perf->GetTail()->m_time, 120);
  EXPECT_EQ(perf->GetHead()->m_length, 240u);
  EXPECT_EQ(SetEventsChannel(0x0305, &n), 1);
  EXPECT_EQ(perf->GetTail()->m_channel, 0x0305u);
  CMark m;
  m.m_recorded = 1;
  m.CreateRealBlk(&perf);
  AddEvent(perf, kEvNote, 0, 60, 100, 480);
  EXPECT_EQ(TransposeObjectEvents(2, &m), 1);
  EXPECT_EQ(perf->GetHead()->m_bytes[0], 60);  // marks keep theirs
}

}  // namespace
}  // namespace zep::score::test
