// How each lane kind reads a value from an event record and writes one into it: the bytes of
// pan, pitch bend (with the header's quantize step), aftertouch, master volume, tempo, RPN and
// NRPN parameters, voices and velocities, and which records a kind takes at all.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/doc/Lists.h"
#include "plugins/controllane/EventLanes.h"
#include "plugins/controllane/LaneHeader.h"
#include "plugins/controllane/LaneWnd.h"
#include "platform/com/Com.h"

namespace ctrllane::test {
namespace {

// Its data pointer stays null, so such a record owns nothing and needs no ClearEventRecord.
tagMPEVENT Channel(DWORD kind, BYTE b0, BYTE b1 = 0, BYTE b2 = 0, BYTE b3 = 0) {
  tagMPEVENT r{};
  r.kind = kind;
  r.bytes[0] = b0;
  r.bytes[1] = b1;
  r.bytes[2] = b2;
  r.bytes[3] = b3;
  return r;
}

// A data event owning a task-memory copy of bytes.
tagMPEVENT Data(DWORD kind, std::vector<BYTE> bytes) {
  // The test that calls this must pass the record to ClearEventRecord, as the record owns the
  // copy. Task memory is used because that is the allocator COM hands ownership over with.
  tagMPEVENT r{};
  r.kind = kind;
  r.length = static_cast<DWORD>(bytes.size());
  r.data = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
  std::memcpy(r.data, bytes.data(), bytes.size());
  return r;
}

// Reads length bytes through the pointer for data events and the four inline bytes for others, so
// one comparison serves both forms.
std::vector<BYTE> Bytes(const tagMPEVENT& r) {
  if (IsDataEventKind(r.kind)) return std::vector<BYTE>(r.data, r.data + r.length);
  return std::vector<BYTE>(r.bytes, r.bytes + 4);
}

// SetUp takes the fixture's reference and TearDown gives it back, in place of a delete. The lanes
// are locals of the test bodies, so they are gone before the document is released.
class CodecTest : public ::testing::Test {
 protected:
  CCtrlDoc* doc = new CCtrlDoc;
  void TearDown() override { static_cast<IUnknown*>(doc->GetIdentity())->Release(); }
  void SetUp() override { static_cast<IUnknown*>(doc->GetIdentity())->AddRef(); }
};

TEST_F(CodecTest, PanShowsTheControllerValueLessSixtyFour) {
  CPanLane pan(doc);
  for (auto [stored, shown] : std::vector<std::pair<BYTE, int>>{{0, -64}, {64, 0}, {127, 63}}) {
    const tagMPEVENT r = Channel(MPEVENT_CONTROL, 10, stored);
    EXPECT_TRUE(pan.IsLaneEvent(&r));
    EXPECT_EQ(pan.GetEventValue(&r), shown);
  }
  tagMPEVENT r{};
  // Starting from an empty record shows that the kind and controller number 10 come from
  // FillEvent. The value 100 would be stored as 164 and is cut to 127.
  ASSERT_TRUE(pan.FillEvent(&r, 100));
  EXPECT_EQ(Bytes(r), (std::vector<BYTE>{10, 127, 0, 0}));
  EXPECT_EQ(r.kind, MPEVENT_CONTROL);
  // The same kind of event with another controller number, 7, is not the pan lane's.
  const tagMPEVENT volume = Channel(MPEVENT_CONTROL, 7, 100);
  EXPECT_FALSE(pan.IsLaneEvent(&volume));
}

// The step comes from the header's m_subValue, and 0 means no rounding. Halves round away from
// zero: with step 1000, 1500 gives 2000 and -1500 gives -2000. With step 8192, 8191 would round up
// to 8192, past the top, and is held at 8191.
TEST_F(CodecTest, PitchBendBytesAndQuantizeSteps) {
  CPitchBendLane bend(doc);
  CLaneHeader header;
  bend.m_header = &header;
  // The low half comes first: 64 * 128 + 0 - 8192 is 0.
  const tagMPEVENT centre = Channel(MPEVENT_PITCHBEND, 0, 64);
  EXPECT_EQ(bend.GetEventValue(&centre), 0);
  struct Row {
    int quantize, value, stored;
  };
  // Stored as (v + 8192) in two 7-bit halves after rounding to the step.
  const Row rows[] = {{0, -8192, -8192},     {0, 8191, 8191},       {1000, 1499, 1000}, {1000, 1500, 2000},
                      {1000, -1500, -2000},  {1000, 8191, 8000},    {8192, 8191, 8191}};
  for (const Row& row : rows) {
    header.m_subValue = row.quantize;
    tagMPEVENT r{};
    ASSERT_TRUE(bend.FillEvent(&r, row.value));
    EXPECT_EQ(bend.GetEventValue(&r), row.stored) << row.quantize << " " << row.value;
    // For a stored 1000 the sum is 9192, which is 71 * 128 + 104, so the bytes are 104 and 71.
    EXPECT_EQ(r.bytes[0], (row.stored + 8192) % 128);
    EXPECT_EQ(r.bytes[1], (row.stored + 8192) / 128);
  }
  // The header was declared after the lane and is destroyed before it, so the pointer is cleared
  // while both still exist.
  bend.m_header = nullptr;
}

TEST_F(CodecTest, PolyAftertouchFollowsTheHeadersNoteAndNeedsAHeader) {
  CPolyAfterTouchLane poly(doc);
  const tagMPEVENT at60 = Channel(MPEVENT_POLYPRESSURE, 60, 90);
  // Without a header there is no note to compare with, so even a matching kind is refused.
  EXPECT_FALSE(poly.IsLaneEvent(&at60));
  CLaneHeader header;
  header.m_subValue = 60;
  poly.m_header = &header;
  EXPECT_TRUE(poly.IsLaneEvent(&at60));
  header.m_subValue = 61;
  EXPECT_FALSE(poly.IsLaneEvent(&at60));
  tagMPEVENT r{};
  // The note number 61 is taken from the header and the pressure 300 is cut to 127.
  ASSERT_TRUE(poly.FillEvent(&r, 300));
  EXPECT_EQ(Bytes(r), (std::vector<BYTE>{61, 127, 0, 0}));
  // As with pitch bend, the lane must not keep a pointer to a header that is destroyed first.
  poly.m_header = nullptr;
}

TEST_F(CodecTest, MasterVolumeTakesAnyDeviceAndWritesTheUniversalMessage) {
  CMasterVolumeLane volume(doc);
  tagMPEVENT device10 = Data(MPEVENT_SYSEX, {0x7F, 0x10, 0x04, 0x01, 0x00, 0x64, 0xF7});
  // One byte longer than the message, with the same beginning: it is refused and its value reads
  // as 0.
  tagMPEVENT eight = Data(MPEVENT_SYSEX, {0x7F, 0x10, 0x04, 0x01, 0x00, 0x64, 0xF7, 0xF7});
  EXPECT_TRUE(volume.IsLaneEvent(&device10));
  EXPECT_EQ(volume.GetEventValue(&device10), 0x64);
  EXPECT_FALSE(volume.IsLaneEvent(&eight));
  EXPECT_EQ(volume.GetEventValue(&eight), 0);
  // Rewriting an existing message keeps its device byte 0x10 and replaces only the volume.
  ASSERT_TRUE(volume.FillEvent(&device10, 20));
  EXPECT_EQ(Bytes(device10), (std::vector<BYTE>{0x7F, 0x10, 0x04, 0x01, 0x00, 20, 0xF7}));
  // A record of another kind is turned into a whole new message, addressed to device 0x7F, which
  // means all devices, with 200 cut to 127.
  tagMPEVENT fresh = Channel(MPEVENT_CONTROL, 7, 1);
  ASSERT_TRUE(volume.FillEvent(&fresh, 200));
  EXPECT_EQ(fresh.kind, MPEVENT_SYSEX);
  EXPECT_EQ(Bytes(fresh), (std::vector<BYTE>{0x7F, 0x7F, 0x04, 0x01, 0x00, 127, 0xF7}));
  // All three own data by now, including the last one, whose data came from FillEvent.
  for (tagMPEVENT* r : {&device10, &eight, &fresh}) ClearEventRecord(r);
}

// The three bytes after 0x51 are microseconds per quarter note, high byte first: 0x07A120 is
// 500000, and 60000000 / 500000 is 120.
TEST_F(CodecTest, TempoInBeatsPerMinuteOverMicrosecondsPerQuarter) {
  CTempoLane tempo(doc);
  struct Row {
    std::vector<BYTE> bytes;
    int bpm;
  };
  // The last row holds a zero tempo, which cannot be divided by and reads as 120.
  for (const Row& row : std::vector<Row>{{{0x51, 0x07, 0xA1, 0x20}, 120}, {{0x51, 0x0F, 0x42, 0x40}, 60},
                                         {{0x51, 0, 0, 0}, 120}}) {
    tagMPEVENT r = Data(MPEVENT_META, row.bytes);
    EXPECT_TRUE(tempo.IsLaneEvent(&r));
    EXPECT_EQ(tempo.GetEventValue(&r), row.bpm);
    ClearEventRecord(&r);
  }
  // The written tempo is held to 4..300. For 2 the bytes are 0xE4E1C0, or 15000000, which is 4
  // beats a minute; 2 itself would need 30000000, more than three bytes hold. For 400 they are
  // 200000, which is 300.
  for (auto [written, stored] : std::vector<std::pair<int, std::vector<BYTE>>>{
           {120, {0x51, 0x07, 0xA1, 0x20}}, {2, {0x51, 0xE4, 0xE1, 0xC0}}, {400, {0x51, 0x03, 0x0D, 0x40}}}) {
    tagMPEVENT r{};
    ASSERT_TRUE(tempo.FillEvent(&r, written));
    EXPECT_EQ(Bytes(r), stored) << written;
    ClearEventRecord(&r);
  }
  // A meta event of the same length but of type 1, so it is the type byte that decides.
  tagMPEVENT text = Data(MPEVENT_META, {0x01, 'a', 'b', 'c'});
  EXPECT_FALSE(tempo.IsLaneEvent(&text));
  ClearEventRecord(&text);
}

TEST_F(CodecTest, ParameterLanesCoarseFineAndChosenLsb) {
  // The fields in order are the lowest and highest value, the parameter number's high and low
  // byte, the initial value and whether the value is fine, that is, spread over two data bytes.
  LaneParamDef coarse{0, 127, 0, 2, 64, 0};
  CRpnLane rpn(doc, coarse);
  tagMPEVENT r{};
  ASSERT_TRUE(rpn.FillEvent(&r, 100));
  EXPECT_EQ(r.kind, MPEVENT_RPN);
  EXPECT_EQ(Bytes(r), (std::vector<BYTE>{0, 2, 100, 0}));
  // RPN and NRPN share one byte layout, so only the kind tells them apart.
  const tagMPEVENT sameNumbersNrpn = Channel(MPEVENT_NRPN, 0, 2, 100, 0);
  EXPECT_FALSE(rpn.IsLaneEvent(&sameNumbersNrpn));

  LaneParamDef fine{0, 16383, 0, 1, 8192, 1};
  CRpnLane tuning(doc, fine);
  // 8192 is 64 * 128 + 0, so the high data byte is 64 and the low one 0.
  ASSERT_TRUE(tuning.FillEvent(&r, 8192));
  EXPECT_EQ(Bytes(r), (std::vector<BYTE>{0, 1, 64, 0}));
  // Read back as 1 * 128 + 1.
  const tagMPEVENT oneOne = Channel(MPEVENT_RPN, 0, 1, 1, 1);
  EXPECT_EQ(tuning.GetEventValue(&oneOne), 129);

  // The initial value 3 lies below the range 10..20 and is raised to 10.
  LaneParamDef low{10, 20, 1, 1, 3, 0};
  EXPECT_EQ(CRpnLane(doc, low).m_initial, 10);

  // A low number byte of 255 leaves that byte to the user: it starts at 0, SetSubValue sets it,
  // and the lane then takes events with that number only.
  LaneParamDef chosen{0, 127, 5, 255, 0, 0};
  CNrpnLane nrpn(doc, chosen);
  int mn = 0, mx = 0, def = 9;
  nrpn.GetSubRange(&mn, &mx, &def);
  EXPECT_EQ(std::vector<int>({mn, mx, def}), std::vector<int>({0, 127, 0}));
  EXPECT_EQ(nrpn.m_numberLsb, 0);
  const tagMPEVENT lsb7 = Channel(MPEVENT_NRPN, 5, 7, 30, 0);
  EXPECT_FALSE(nrpn.IsLaneEvent(&lsb7));
  nrpn.SetSubValue(7);
  EXPECT_TRUE(nrpn.IsLaneEvent(&lsb7));
  const tagMPEVENT rpnSame = Channel(MPEVENT_RPN, 5, 7, 30, 0);
  EXPECT_FALSE(nrpn.IsLaneEvent(&rpnSame));
}

// A definition reaching below 0 counts from the middle of the data, as the data-entry
// database's tuning parameters do; every range stays inside what the data bytes carry.
TEST_F(CodecTest, ParameterRangesAreSignedAndKeptToTheData) {
  struct Row {
    const char* name;
    LaneParamDef def;
    int min, max;  // the lane's range
    int value;
    std::vector<BYTE> bytes;  // written for the value, read back as the value kept
    int read;
  } rows[] = {
      {"fine, signed, middle", {-8192, 8191, 0, 1, 0, 1}, -8192, 8191, 0, {0, 1, 64, 0}, 0},
      {"fine, signed, bottom", {-8192, 8191, 0, 1, 0, 1}, -8192, 8191, -9000, {0, 1, 0, 0}, -8192},
      {"fine, signed, top", {-8192, 8191, 0, 1, 0, 1}, -8192, 8191, 8191, {0, 1, 127, 127}, 8191},
      {"coarse, signed", {-64, 63, 1, 255, 0, 0}, -64, 63, -1, {1, 255, 63, 0}, -1},
      {"coarse, signed, narrower", {-24, 24, 0, 3, 0, 0}, -24, 24, 30, {0, 3, 88, 0}, 24},
      {"coarse, signed, wider than the data", {-100, 100, 0, 3, 0, 0}, -64, 63, -100, {0, 3, 0, 0}, -64},
      {"coarse, unsigned", {0, 24, 0, 0, 2, 0}, 0, 24, 99, {0, 0, 24, 0}, 24},
      {"coarse, above the data", {0, 200, 0, 0, 0, 0}, 0, 127, 200, {0, 0, 127, 0}, 127},
      {"coarse, only above the data", {200, 300, 0, 0, 0, 0}, 127, 127, 0, {0, 0, 127, 0}, 127},
      {"a single value", {0, 0, 0, 2, 0, 0}, 0, 0, 5, {0, 2, 0, 0}, 0},
  };
  for (const Row& row : rows) {
    CRpnLane lane(doc, row.def);
    // Starting values that no row expects, so a GetRange that leaves them alone fails.
    int mn = 1, mx = -1;
    lane.GetRange(&mn, &mx);
    EXPECT_EQ(std::vector<int>({mn, mx}), std::vector<int>({row.min, row.max})) << row.name;
    tagMPEVENT r{};
    // The value is cut to the lane's range and then, for a signed range, shifted by the middle: in
    // the -24..24 row, 30 becomes 24 and is stored as 24 + 64 = 88. A fine value is shifted by
    // 8192 instead, so -9000 becomes -8192 and both data bytes are 0.
    ASSERT_TRUE(lane.FillEvent(&r, row.value)) << row.name;
    EXPECT_EQ(Bytes(r), row.bytes) << row.name;
    // Reads the record just written, so a row checks both directions with one shift.
    EXPECT_EQ(lane.GetEventValue(&r), row.read) << row.name;
  }
}

// Both forms of a note go through the same lane, with 0 raised to 1 and 200 cut to 127.
TEST_F(CodecTest, VelocitiesStayBetweenOneAndOneHundredTwentySeven) {
  CVeloLane velo(doc);
  for (auto [written, stored] : std::vector<std::pair<int, BYTE>>{{0, 1}, {200, 127}, {64, 64}}) {
    tagMPEVENT note = Channel(MPEVENT_NOTE, 60, 100);
    ASSERT_TRUE(velo.FillEvent(&note, written));
    EXPECT_EQ(note.bytes[1], stored);
  }
  // A note kept as a data event: number at byte 1, velocity at byte 2, length at bytes 4-7.
  tagMPEVENT packed = Data(MPEVENT_SEQDATA, {0, 62, 90, 0, 0xE0, 0x01, 0, 0, 0});
  EXPECT_TRUE(velo.IsLaneEvent(&packed));
  EXPECT_EQ(velo.GetEventValue(&packed), 90);
  // The bytes E0 01 00 00 are the low byte first: 0x01E0 is 480.
  EXPECT_EQ(CVeloLane::NoteLength(&packed), 480);
  ASSERT_TRUE(velo.FillEvent(&packed, 0));
  EXPECT_EQ(packed.data[2], 1);
  ClearEventRecord(&packed);
  tagMPEVENT control = Channel(MPEVENT_CONTROL, 7, 1);
  // A record that is no note is refused instead of being turned into one, unlike in the lanes that
  // build their event from an empty record.
  EXPECT_FALSE(velo.FillEvent(&control, 10));
  EXPECT_EQ(velo.FormatSubValue(-1), CString("Off"));
  EXPECT_EQ(velo.ParseSubValue("oFF"), -1);
  EXPECT_EQ(velo.ParseSubValue("60"), 60);
}

// The voice lane shows a program counted from 1 and writes a value as the program less one,
// kept to 0..127: into a voice event's program byte, or as a program change.
TEST_F(CodecTest, VoiceBoxesShowTheProgramFromOneAndWriteItBack) {
  CVoiceLane voice(doc);
  // The program is the first byte of a program change but the third byte of a voice event.
  const tagMPEVENT program0 = Channel(MPEVENT_PROGRAM, 0), voice127 = Channel(MPEVENT_VOICE, 1, 3, 127);
  EXPECT_EQ(voice.GetEventValue(&program0), 1);
  EXPECT_EQ(voice.GetEventValue(&voice127), 128);
  const struct {
    int value;
    BYTE program;
  } rows[] = {{0, 0}, {1, 0}, {6, 5}, {128, 127}, {200, 127}, {-5, 0}};
  // Value 0 would give program -1 and is held at 0, so 0 and 1 write the same program; 200 would
  // give 199 and is held at 127.
  for (const auto& row : rows) {
    tagMPEVENT fresh{};
    ASSERT_TRUE(voice.FillEvent(&fresh, row.value)) << row.value;
    EXPECT_EQ(fresh.kind, MPEVENT_PROGRAM) << row.value;
    EXPECT_EQ(fresh.bytes[0], row.program) << row.value;
    // An existing voice event keeps its kind and its first two bytes, 1 and 3; only the program
    // byte changes.
    tagMPEVENT event = Channel(MPEVENT_VOICE, 1, 3, 9);
    ASSERT_TRUE(voice.FillEvent(&event, row.value)) << row.value;
    EXPECT_EQ(Bytes(event), (std::vector<BYTE>{1, 3, row.program, 0})) << row.value;
  }
}

TEST_F(CodecTest, ControllerAndChannelAftertouchTakeOnlyTheirOwnEvents) {
  CCtrlLane cc7(doc, 7);
  const tagMPEVENT seven = Channel(MPEVENT_CONTROL, 7, 99), eight = Channel(MPEVENT_CONTROL, 8, 99);
  EXPECT_TRUE(cc7.IsLaneEvent(&seven));
  EXPECT_FALSE(cc7.IsLaneEvent(&eight));
  EXPECT_EQ(cc7.GetEventValue(&seven), 99);
  tagMPEVENT r{};
  // -5 is raised to 0, and controller number 7 comes from the lane.
  ASSERT_TRUE(cc7.FillEvent(&r, -5));
  EXPECT_EQ(Bytes(r), (std::vector<BYTE>{7, 0, 0, 0}));
  CChAfterTouchLane pressure(doc);
  const tagMPEVENT at = Channel(MPEVENT_CHANPRESSURE, 77);
  EXPECT_TRUE(pressure.IsLaneEvent(&at));
  EXPECT_FALSE(pressure.IsLaneEvent(&seven));
  EXPECT_EQ(pressure.GetEventValue(&at), 77);
  // The record still holds the controller event written above, so this also shows that the kind is
  // replaced, with 130 cut to 127.
  ASSERT_TRUE(pressure.FillEvent(&r, 130));
  EXPECT_EQ(r.kind, MPEVENT_CHANPRESSURE);
  EXPECT_EQ(r.bytes[0], 127);
}

}  // namespace
}  // namespace ctrllane::test
