// The song's time base and global values as plug-ins read and write them.
#include "main/host/SongValues.h"

#include <array>
#include <chrono>
#include <cstring>

#include "main/host/tests/HostTestUtil.h"
#include "main/song/PortMap.h"
#include "main/song/TaskMemory.h"

using namespace hosttest;
using zep::host::CSongValues;
using namespace zep::host;

namespace {

// Stands in for the application behind CSongValues: the audio, window, key and thru calls are
// stored in public vectors and arrays that the tests compare afterwards, and the name calls return
// fixed strings.
class FakeValueHost : public ISongValueHost {
 public:
  // The result depends on `mixer`: null, its initial value, gives E_FAIL. `*out` is written in
  // both cases, so a failed call leaves null there.
  HRESULT GetMixerData(IUnknown** out) override {
    *out = mixer;
    return mixer ? S_OK : E_FAIL;
  }
  HRESULT GetAudioPortInfo(void*) override { return E_NOTIMPL; }
  HRESULT AudioClientCommand(int value) override {
    commands.push_back(value);
    return S_OK;
  }
  // Stores just the operation number, since the record belongs to the caller and may be a
  // temporary, as in the window test.
  HRESULT WindowCommand(SongValueWindow* record) override {
    windowOps.push_back(record->operation);
    return S_OK;
  }
  BOOL TranslateKeyMessage(const SongValueKeyMessage* msg) override {
    keys.push_back(msg->message);
    return TRUE;
  }
  BOOL StoreThruProfile(const DWORD thru[3]) override {
    // An array parameter is really a pointer, so the byte count has to come from the member array:
    // three DWORDs, 12 bytes. `sizeof thru` would give the size of a pointer.
    std::memcpy(profile, thru, sizeof profile);
    return TRUE;
  }
  std::string GetApplicationName() override { return "Zep"; }
  std::string GetSongTitle() override { return "Song1"; }
  std::string GetSongPathName() override { return "/tmp/Song1.zep"; }

  IUnknown* mixer = nullptr;
  std::vector<int> commands;
  std::vector<DWORD> windowOps;
  std::vector<UINT> keys;
  DWORD profile[3] = {};
};

// Puts one value object with a song and a recording host beside one that has neither, so each test
// can compare the normal answer with the no-song answer.
class SongValues : public SongTest {
 public:
  void AddConductor(const Rec& r) {
    // The edit object lives until the function returns, so the insertion below runs inside it.
    // Track(0) holds the tempo, meter and key events that the map reads look up.
    CSongDocEdit e(&doc, 1, "Conductor");
    doc.InsertEvent(Track(0), ConductorBlock(), &r.d, TRUE, 0);
  }
  // Passes sizeof(T) as the record size, so T must have exactly the size the key expects, or the
  // call ends in E_INVALIDARG. `*out` can also carry input: a position read takes its format from
  // it.
  template <class T>
  HRESULT Read(REFGUID key, int tick, T* out, int64_t* next = nullptr) {
    return values.GetData(key, tick, next, sizeof(T), out);
  }
  template <class T>
  HRESULT Write(REFGUID key, const T& in) {
    return values.SetData(key, 0, sizeof(T), &in);
  }
  // Must stay declared before `values`, which holds its address. Members are destroyed in reverse
  // order, so `values` goes first.
  FakeValueHost host;
  CSongValues values{&doc, &host};
  CSongValues noSong{nullptr, nullptr};
};

// ---- Sizes and keys ----

TEST_F(SongValues, EveryKeyChecksItsSizeFirst) {
  const GUID* reads[] = {&MPDATA_TEMPO, &MPDATA_METER, &MPDATA_KEYSIG, &MPDATA_LOOP, &MPDATA_POSITION,
                         &MPDATA_TRANSPORT, &MPDATA_TEMPOMODE, &MPDATA_CLICK, &MPDATA_FILETYPE,
                         &MPDATA_PORTCHANNEL, &MPDATA_THRU, &MPDATA_MIXERDATA, &MPDATA_PLUGSCAN,
                         &MPDATA_REMOTESETUP};
  BYTE buf[128] = {};
  for (const GUID* k : reads) {
    // The size comes from the same table the calls check against, so the loop follows a changed
    // record. One byte too many and a null buffer of the right size are separate refusals.
    const DWORD size = CSongValues::KeySize(*k);
    EXPECT_EQ(values.GetData(*k, 0, nullptr, size + 1, buf), E_INVALIDARG);
    EXPECT_EQ(values.GetData(*k, 0, nullptr, size, nullptr), E_INVALIDARG);
  }
  const GUID* writes[] = {&MPDATA_LOOP, &MPDATA_POSITION, &MPDATA_TRANSPORT, &MPDATA_NOTIFY, &MPDATA_WINDOW,
                          &MPDATA_UNDOSTEP, &MPDATA_UNDOSTEP2, &MPDATA_MIXERHOST, &MPDATA_KEYMESSAGE, &MPDATA_THRU};
  // Here the size is one byte short, so reads and writes together cover both sides of an exact
  // match.
  for (const GUID* k : writes) EXPECT_EQ(values.SetData(*k, 0, CSongValues::KeySize(*k) - 1, buf), E_INVALIDARG);
  // Pointer-carrying records take their 64-bit sizes.
  EXPECT_EQ(CSongValues::KeySize(MPDATA_NOTIFY), sizeof(tagMPNOTIFY));
  // On 64 bits: a pointer (8), the operation (4) with 4 bytes of padding, then two pointers (16)
  // make 32. The undo step is a DWORD, 4 bytes of padding and a pointer, 16 in all.
  EXPECT_EQ(CSongValues::KeySize(MPDATA_WINDOW), 32u);
  EXPECT_EQ(CSongValues::KeySize(MPDATA_UNDOSTEP), 16u);
  EXPECT_EQ(CSongValues::KeySize(MPDATA_MIXERDATA), 8u);
  EXPECT_EQ(CSongValues::KeySize(MPDATA_KEYMESSAGE), 48u);
  EXPECT_EQ(CSongValues::KeySize(MPDATA_MIXERHOST), 48u);
}

TEST_F(SongValues, KeysOutsideTheirTableAreRefused) {
  DWORD v = 0;
  EXPECT_EQ(Read(MPNOTIFY_EDIT, 0, &v), E_INVALIDARG);
  EXPECT_EQ(values.SetData(MPDATA_TEMPO, 0, 16, &v), E_INVALIDARG);     // read only
  EXPECT_EQ(Read(MPDATA_AUDIOCOMMAND, 0, &v), E_INVALIDARG);            // write only
  EXPECT_EQ(values.SetData(MPDATA_CLEARSTATE, 0, 0, nullptr), S_OK);    // any size, no data
  // 999 bytes are claimed for a four-byte variable, so this key must accept the call without
  // looking at its data.
  EXPECT_EQ(values.SetData(MPDATA_CLEARSTATE, 0, 999, &v), S_OK);
}

TEST_F(SongValues, WithoutASongMapKeysAndLoopAnswerDefaults) {
  SongValueTempo t{};
  SongValueMeter m{};
  SongValueKey k{};
  // Filled with values that differ from the defaults, as is `next` below, so the checks prove that
  // the call overwrites them.
  SongValueLoop l{5, 5, 9};
  int64_t next = 42;
  EXPECT_EQ(noSong.GetData(MPDATA_TEMPO, 0, &next, sizeof t, &t), S_OK);
  EXPECT_EQ(next, 0);
  EXPECT_EQ(t.tempo, 12000u);
  EXPECT_EQ(noSong.GetData(MPDATA_METER, 0, nullptr, sizeof m, &m), S_OK);
  EXPECT_EQ(m.measure, 1);
  EXPECT_EQ(m.numerator, 4u);
  EXPECT_EQ(m.power, 2u);
  EXPECT_EQ(noSong.GetData(MPDATA_KEYSIG, 0, nullptr, sizeof k, &k), S_OK);
  EXPECT_EQ(k.major, 1u);
  EXPECT_EQ(noSong.GetData(MPDATA_LOOP, 0, nullptr, sizeof l, &l), S_OK);
  EXPECT_EQ(l.start, 0);
  EXPECT_EQ(l.format, MPTIME_TICKS);
  DWORD w;
  EXPECT_EQ(noSong.GetData(MPDATA_TRANSPORT, 0, nullptr, 4, &w), E_FAIL);
  EXPECT_EQ(noSong.GetData(MPDATA_FILETYPE, 0, nullptr, 4, &w), E_FAIL);
  // The failed read still has to clear its output, as `w` has no value of its own before these
  // calls.
  EXPECT_EQ(w, 0u);
  EXPECT_EQ(noSong.SetData(MPDATA_TRANSPORT, 0, 4, &w), E_FAIL);
}

// ---- Map reads ----

TEST_F(SongValues, TempoReadsBeatsTimesHundredWithTheNextChange) {
  // 400,000 us per quarter is 60,000,000 / 400,000 = 150 beats per minute, read as 15000. Tick
  // 3840 is the start of measure 2 in 4/4 at 960 ticks per quarter.
  AddConductor(songtest::Tempo(3840, 400000));
  SongValueTempo t{};
  int64_t next = -1;
  ASSERT_EQ(Read(MPDATA_TEMPO, 100, &t, &next), S_OK);
  EXPECT_EQ(t.tempo, 12000u);  // 500,000 us per quarter
  EXPECT_EQ(t.time, 0);
  EXPECT_EQ(next, 3840);
  ASSERT_EQ(Read(MPDATA_TEMPO, 4000, &t, &next), S_OK);
  EXPECT_EQ(t.tempo, 15000u);
  EXPECT_EQ(t.time, 3840);
  // Past the last change there is no next one, and that is reported as 0, not as an error or the
  // song's end.
  EXPECT_EQ(next, 0);
}

TEST_F(SongValues, KeyOfTwoFlatsMinorReadsAccidentals254AndMinor) {
  // 0xFE is -2 as a signed byte, two flats. The record holds it unsigned, so it reads as 254. Tick
  // 7680 is two 4/4 measures in, which makes it measure 3, as measures count from 1.
  AddConductor(songtest::KeySig(7680, 0xFE, 1));
  SongValueKey k{};
  ASSERT_EQ(Read(MPDATA_KEYSIG, 8000, &k), S_OK);
  EXPECT_EQ(k.accidentals, 254u);
  EXPECT_EQ(k.major, 0u);
  EXPECT_EQ(k.measure, 3);
}

TEST_F(SongValues, MeterReadsMeasureNumeratorAndPower) {
  // The last argument is a power of two: 3 means eighths, so this is 3/8 from tick 3840. Such a
  // measure lasts 3 * 480 = 1440 ticks, and tick 5000, 1160 ticks in, is still in measure 2.
  AddConductor(songtest::Meter(3840, 3, 3));
  SongValueMeter m{};
  ASSERT_EQ(Read(MPDATA_METER, 5000, &m), S_OK);
  EXPECT_EQ(m.measure, 2);
  EXPECT_EQ(m.numerator, 3u);
  EXPECT_EQ(m.power, 3u);
}

// ---- Loop, position and transport ----

TEST_F(SongValues, LoopWrittenWithStartNotBeforeEndSwitchesItOff) {
  ASSERT_EQ(Write(MPDATA_LOOP, SongValueLoop{960, 3840, MPTIME_TICKS}), S_OK);
  auto loop = doc.GetLocatorRange();
  EXPECT_TRUE(loop.on);
  EXPECT_EQ(loop.end, 3840);
  SongValueLoop back{};
  ASSERT_EQ(Read(MPDATA_LOOP, 0, &back), S_OK);
  EXPECT_EQ(back.start, 960);
  // The end lies before the start, so the write succeeds but turns the loop off and lifts the end
  // to the start: both become 3840.
  ASSERT_EQ(Write(MPDATA_LOOP, SongValueLoop{3840, 960, MPTIME_TICKS}), S_OK);
  loop = doc.GetLocatorRange();
  EXPECT_FALSE(loop.on);
  EXPECT_EQ(loop.start, 3840);
  EXPECT_EQ(loop.end, 3840);
  ASSERT_EQ(Read(MPDATA_LOOP, 0, &back), S_OK);
  EXPECT_EQ(back.start, 0);  // an off loop reads as none
  EXPECT_EQ(Write(MPDATA_LOOP, SongValueLoop{0, 10, MPTIME_SAMPLES}), E_FAIL);
  // Real time is converted: 5,000,000 units are one quarter at 120 beats per minute.
  ASSERT_EQ(Write(MPDATA_LOOP, SongValueLoop{5000000, 10000000, MPTIME_REALTIME}), S_OK);
  // At 120 beats per minute 10,000,000 units are two quarters, so the end is 2 * 960 = 1920.
  EXPECT_EQ(doc.GetLocatorRange().start, 960);
  EXPECT_EQ(doc.GetLocatorRange().end, 1920);
}

TEST_F(SongValues, MeasureStepsAtAndInsideAMeasure) {
  struct Row {
    int from;
    DWORD flag;
    int to;
  };
  // In 4/4, measure 2 runs from 3840 to 7680. From inside it, a step back goes to its own start;
  // from exactly 3840 it goes to the measure before. At 0 it stays put, and a step forward goes to
  // the next start in both cases.
  const Row rows[] = {
      {5000, MPTRANSPORT_PREVMEASURE, 3840}, {3840, MPTRANSPORT_PREVMEASURE, 0},
      {0, MPTRANSPORT_PREVMEASURE, 0},       {5000, MPTRANSPORT_NEXTMEASURE, 7680},
      {3840, MPTRANSPORT_NEXTMEASURE, 7680},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(doc.SetPosition(r.from, FALSE));
    ASSERT_EQ(Write(MPDATA_TRANSPORT, r.flag), S_OK);
    EXPECT_EQ(doc.GetSongPosition(), r.to) << r.from << " flag " << r.flag;
  }
}

TEST_F(SongValues, TransportWriteFailsWhenPlayDoesNotFollowButKeepsOtherChanges) {
  // Without a transport engine the play bit never follows a start request.
  const auto t0 = std::chrono::steady_clock::now();
  // The cast matters: Write deduces its type from the argument, and the record size follows from
  // that type.
  EXPECT_EQ(Write(MPDATA_TRANSPORT, DWORD(MPTRANSPORT_PLAY | MPTRANSPORT_LOOP | MPTRANSPORT_CLICK)), E_FAIL);
  // The write waits for the play bit before it gives up, so this test takes about a second. The
  // loop and click bits must hold in spite of the E_FAIL.
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
  DWORD flags = 0;
  ASSERT_EQ(Read(MPDATA_TRANSPORT, 0, &flags), S_OK);
  EXPECT_EQ(flags & (MPTRANSPORT_LOOP | MPTRANSPORT_CLICK), DWORD(MPTRANSPORT_LOOP | MPTRANSPORT_CLICK));
  EXPECT_EQ(flags & MPTRANSPORT_PLAY, 0u);
  // A stop request is already met.
  EXPECT_EQ(Write(MPDATA_TRANSPORT, DWORD(0)), S_OK);
  ASSERT_EQ(Read(MPDATA_TRANSPORT, 0, &flags), S_OK);
  EXPECT_EQ(flags & (MPTRANSPORT_LOOP | MPTRANSPORT_CLICK), 0u);
}

TEST_F(SongValues, PositionReadsTicksOrRealTime) {
  doc.SetPosition(1920, FALSE);
  // The format field is input: it selects the unit of the answer. Tick 1920 is two quarters, hence
  // 2 * 5,000,000 units.
  SongValuePosition p{0, MPTIME_REALTIME, 0};
  ASSERT_EQ(Read(MPDATA_POSITION, 0, &p), S_OK);
  EXPECT_EQ(p.time, 10000000);
  p.format = MPTIME_SAMPLES;
  EXPECT_EQ(Read(MPDATA_POSITION, 0, &p), E_FAIL);
  ASSERT_EQ(Write(MPDATA_POSITION, SongValuePosition{5000000, MPTIME_REALTIME, 0}), S_OK);
  EXPECT_EQ(doc.GetSongPosition(), 960);
}

// ---- Undo steps, windows, key messages ----

TEST_F(SongValues, UndoStepOperations) {
  std::u16string name = u"Plug Edit";
  // On the first key operation 1 opens a named step and 0 closes and keeps it. On the second key,
  // further down, 0 opens the step, so the numbers are not interchangeable between the keys.
  ASSERT_EQ(Write(MPDATA_UNDOSTEP, SongValueUndoStep{1, name.data()}), S_OK);
  BlockData bd;
  bd.start = 0;
  bd.end = 3840;
  ASSERT_NE(doc.InsertBlock(Track(9), &bd, TRUE, 0, nullptr), nullptr);
  ASSERT_EQ(Write(MPDATA_UNDOSTEP, SongValueUndoStep{0, nullptr}), S_OK);
  std::string undo;
  ASSERT_TRUE(doc.GetUndoName(&undo));
  EXPECT_EQ(undo, "Plug Edit");
  EXPECT_EQ(doc.GetBlockCount(Track(9)), 1);

  // Operation 2 of the second key closes and throws the changes away.
  ASSERT_EQ(Write(MPDATA_UNDOSTEP2, SongValueUndoStep{0, name.data()}), S_OK);
  ASSERT_NE(doc.InsertBlock(Track(9), &bd, TRUE, 0, nullptr), nullptr);
  EXPECT_EQ(doc.GetBlockCount(Track(9)), 2);
  ASSERT_EQ(Write(MPDATA_UNDOSTEP2, SongValueUndoStep{2, nullptr}), S_OK);
  EXPECT_EQ(doc.GetBlockCount(Track(9)), 1);
  EXPECT_EQ(doc.GetUndoDepth(), 0);
  // An unknown operation number is answered with S_OK here, unlike the window operations, which
  // refuse one.
  EXPECT_EQ(Write(MPDATA_UNDOSTEP2, SongValueUndoStep{7, nullptr}), S_OK);
}

TEST_F(SongValues, WindowOperationsOutsideTheTableAreRefused) {
  for (DWORD op : {1u, 2u, 4u, 8u}) EXPECT_EQ(Write(MPDATA_WINDOW, SongValueWindow{nullptr, op, nullptr, nullptr}), S_OK);
  // 3 is the sum of two valid operations and is still refused: the values are single choices, not
  // flags to combine. The host's list below shows that refused ones never reach it.
  for (DWORD op : {0u, 3u, 16u}) EXPECT_EQ(Write(MPDATA_WINDOW, SongValueWindow{nullptr, op, nullptr, nullptr}), E_FAIL);
  EXPECT_EQ(host.windowOps, (std::vector<DWORD>{1, 2, 4, 8}));
  EXPECT_EQ(noSong.SetData(MPDATA_WINDOW, 0, sizeof(SongValueWindow), &host), E_FAIL);
}

TEST_F(SongValues, OnlyKeyboardMessagesReachTheMainFrame) {
  SongValueKeyMessage m{};
  // Tests both edges of the accepted range 0x100 to 0x108, the values just outside it and a mouse
  // message.
  for (UINT msg : {0xFFu, 0x100u, 0x108u, 0x109u, 0x201u}) {
    m.message = msg;
    const bool key = msg >= 0x100 && msg <= 0x108;
    EXPECT_EQ(Write(MPDATA_KEYMESSAGE, m), key ? S_OK : E_FAIL) << msg;
  }
  EXPECT_EQ(host.keys, (std::vector<UINT>{0x100, 0x108}));
}

TEST_F(SongValues, AudioCommandPassesOnlyTheLowByte) {
  // 0x1234 & 0xFF is 0x34; the upper bytes are dropped without an error.
  ASSERT_EQ(Write(MPDATA_AUDIOCOMMAND, DWORD(0x1234)), S_OK);
  EXPECT_EQ(host.commands, (std::vector<int>{0x34}));
}

TEST_F(SongValues, ThruWriteReachesSongAndProfile) {
  ASSERT_EQ(Write(MPDATA_THRU, std::array<DWORD, 3>{1, 2, 3}), S_OK);
  std::array<DWORD, 3> back{};
  ASSERT_EQ(Read(MPDATA_THRU, 0, &back), S_OK);
  EXPECT_EQ(back, (std::array<DWORD, 3>{1, 2, 3}));
  EXPECT_EQ(host.profile[2], 3u);
  // With the play flag set, a thru write is refused before the profile is stored, so the profile
  // keeps the 3 of the first write.
  doc.SetTransportFlags(MPTRANSPORT_PLAY);
  EXPECT_EQ(Write(MPDATA_THRU, std::array<DWORD, 3>{4, 5, 6}), E_FAIL);
  EXPECT_EQ(host.profile[2], 3u);
}

// ---- Mixer host sub-keys ----

TEST_F(SongValues, MixerHostSubKeys) {
  SongValueMixerHost rec{};
  rec.subKey = MIXERHOST_SETVALUE;
  // For this sub-key the first word is the map key and the second its value: 17 maps to 99.
  rec.w[0] = 17;
  rec.w[1] = 99;
  ASSERT_EQ(Write(MPDATA_MIXERHOST, rec), S_OK);
  DWORD v = 0;
  ASSERT_TRUE(doc.LookupMapValue(17, &v));
  EXPECT_EQ(v, 99u);

  // Drops notifications gathered so far, so that the count of one below belongs to this write
  // alone. The record keeps 17 and 99 from above.
  frame.Clear();
  rec.subKey = MIXERHOST_NOTIFY;
  ASSERT_EQ(Write(MPDATA_MIXERHOST, rec), S_OK);
  auto notes = frame.TakeNotifications();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, MIXERHOST_NOTIFY);
  EXPECT_EQ(notes[0].code, 99u);   // w5 at offset 36
  EXPECT_EQ(notes[0].value, 17u);  // w4 at offset 40

  rec.subKey = MIXERHOST_SETCHANNELS;
  rec.w[0] = 0x7FFF;  // no such port, but the song refuses channel data first: it has no plug-in scanner
  EXPECT_EQ(Write(MPDATA_MIXERHOST, rec), E_FAIL);
  // A valid data key is no valid sub-key: that gives E_INVALIDARG, while a known sub-key without a
  // song gives E_FAIL.
  rec.subKey = MPDATA_TEMPO;
  EXPECT_EQ(Write(MPDATA_MIXERHOST, rec), E_INVALIDARG);
  rec.subKey = MIXERHOST_SETVALUE;
  EXPECT_EQ(noSong.SetData(MPDATA_MIXERHOST, 0, sizeof rec, &rec), E_FAIL);
}

// ---- Time conversion ----

TEST_F(SongValues, ConvertTimeRows) {
  struct Row {
    int64_t time;
    DWORD from, fromExt, to, toExt;
    HRESULT result;
    int64_t out;  // 123 = untouched
  };
  // Format 1 is real time and 2 is ticks; 3 converts only to itself. A format of 4 or an extension
  // of 2 is unknown and gives MP_E_TIMEFORMAT, whereas format 0 or extension 1 is recognised but
  // cannot be converted.
  const Row rows[] = {
      {960, 2, 0, 1, 0, S_OK, 5000000},
      {5000000, 1, 0, 2, 0, S_OK, 960},
      {777, 3, 0, 3, 0, S_OK, 777},          // same format: copied
      {960, 2, 0, 3, 0, MP_E_TIMECONVERT, 123},
      {960, 3, 0, 2, 0, MP_E_TIMECONVERT, 123},
      {960, 0, 0, 2, 0, MP_E_TIMECONVERT, 123},
      {960, 2, 0, 4, 0, MP_E_TIMEFORMAT, 123},
      {960, 4, 0, 1, 0, MP_E_TIMEFORMAT, 123},
      {960, 2, 2, 1, 0, MP_E_TIMEFORMAT, 123},
      {960, 2, 1, 1, 0, MP_E_TIMECONVERT, 123},
      {960, 2, 0, 1, 1, MP_E_TIMECONVERT, 123},
  };
  for (const Row& r : rows) {
    // Set again for each row, so a failing conversion that writes its output shows up as something
    // other than 123.
    int64_t out = 123;
    EXPECT_EQ(values.ConvertTime(r.time, r.from, r.fromExt, &out, r.to, r.toExt), r.result)
        << r.from << "->" << r.to << " ext " << r.fromExt << "/" << r.toExt;
    EXPECT_EQ(out, r.out) << r.from << "->" << r.to;
  }
  int64_t out = 123;
  EXPECT_EQ(values.ConvertTime(0, 2, 0, nullptr, 1, 0), E_INVALIDARG);
  EXPECT_EQ(noSong.ConvertTime(960, 2, 0, &out, 1, 0), E_FAIL);
  EXPECT_EQ(out, 123);
}

TEST_F(SongValues, TimeBaseIs960AndPositionsUseTheDisplayResolution) {
  // The song displays 480 ticks per quarter, yet plug-ins are still told 960. Only the tick part
  // of a measure position follows the display setting.
  ASSERT_TRUE(doc.SetTimebase(480));
  int base = 0;
  ASSERT_EQ(values.GetTimeBase(2, &base), S_OK);
  EXPECT_EQ(base, 960);
  EXPECT_EQ(values.GetTimeBase(1, &base), MP_E_TIMEBASE);
  int measure, beat;
  UINT tick;
  // Tick 5280 is one measure (3840), one beat (960) and 480 more. Those 480 are half a quarter,
  // shown as 240 at the display resolution; the call below reverses this.
  ASSERT_EQ(values.TimeToPosition(3840 + 960 + 480, MPTIME_TICKS, 0, &measure, &beat, &tick), S_OK);
  EXPECT_EQ(measure, 2);
  EXPECT_EQ(beat, 2);
  EXPECT_EQ(tick, 240u);
  int64_t t = 0;
  ASSERT_EQ(values.PositionToTime(2, 2, 240, &t, MPTIME_TICKS, 0), S_OK);
  EXPECT_EQ(t, 3840 + 960 + 480);
  EXPECT_EQ(values.TimeToPosition(0, MPTIME_SAMPLES, 0, &measure, &beat, &tick), MP_E_TIMECONVERT);
  EXPECT_EQ(values.PositionToTime(1, 1, 0, &t, MPTIME_TICKS, 1), MP_E_TIMECONVERT);
}

TEST_F(SongValues, NamesAreTaskMemoryCopies) {
  WCHAR* app = nullptr;
  DWORD version = 0;
  ASSERT_EQ(values.GetHostInfo(&app, &version), S_OK);
  EXPECT_EQ(Wide(app), u"Zep");
  EXPECT_EQ(version, 0x20007u);
  // The names are allocated for the caller, who must release each one with SongTaskFree.
  SongTaskFree(app);
  WCHAR *title = nullptr, *path = nullptr;
  ASSERT_EQ(values.GetSongNames(&title, &path), S_OK);
  EXPECT_EQ(Wide(path), u"/tmp/Song1.zep");
  SongTaskFree(title);
  SongTaskFree(path);
  EXPECT_EQ(noSong.GetSongNames(&title, &path), E_FAIL);
  EXPECT_EQ(values.GetSongNames(nullptr, &path), E_INVALIDARG);
}

}  // namespace
