// The song document: a new song, the conductor maps and their repairs, time conversion, song
// end, notifications and the document lock.
#include <atomic>
#include <limits>
#include <thread>

#include "interfaces/MPGuids.h"
#include "SongTestUtil.h"

using namespace songtest;

namespace {

// Checks the song document through its conductor track: the meter and tempo events in that block
// are the source, and the maps rebuilt from them answer the questions about time, measures and
// tempo. Most tests fill the block with SetConductor and then compare conversions with hand-worked
// numbers. Others go through a CSongDocEdit, where the document also repairs events and notifies
// the frame. Musical positions count 960 ticks to a quarter note, tempos are microseconds per
// quarter, and times are in 100-ns units, so 960 ticks at tempo 500000 last 5000000. The last test
// converts on a second thread while the maps are being rebuilt.
class DocumentTest : public SongTest {
 protected:
  // Replaces the conductor block's events with the given records (no undo) and rebuilds.
  void SetConductor(std::initializer_list<Rec> recs) {
    // Writing to the block directly bypasses the document's edit path, so the records stay exactly
    // as given, including late, duplicate or invalid ones that the tests need.
    CBlock* b = BlockObj(ConductorBlock());
    b->DeleteAllEvents();
    for (const Rec& r : recs) {
      CSongEvent* ev = new CSongEvent;
      // The data goes in before AddEvent because the block sorts by the event's time; events of
      // equal time keep the order of the list given here.
      ev->SetData(&r.d, FALSE);
      b->AddEvent(ev);
    }
    // The maps are derived from the block's events and do not follow direct changes, so without
    // these calls the conversions would still answer from the previous layout.
    doc.RebuildMeterMap();
    doc.RebuildTempoMap();
    doc.RebuildKeyMap();
  }
};

TEST_F(DocumentTest, NewSongHasConductorEightAudioAndSixteenMidiTracks) {
  ASSERT_EQ(doc.Tracks().GetCount(), 25);
  ASSERT_EQ(TrackObj(0)->Blocks().GetCount(), 1);
  const CBlock* cb = TrackObj(0)->Blocks().GetHead();
  ASSERT_EQ(cb->Events().GetCount(), 2);
  EXPECT_TRUE(IsMeterEvent(&cb->Events().GetHead()->m_data));
  EXPECT_TRUE(IsTempoEvent(&cb->Events().GetTail()->m_data));
  EXPECT_EQ(GetTempoFromEvent(&cb->Events().GetTail()->m_data), 500000u);
  for (int i = 1; i < 25; ++i) {
    const TrackData& d = TrackObj(i)->m_data;
    EXPECT_EQ(d.number, static_cast<DWORD>(i));
    if (i <= 8) {
      EXPECT_EQ(d.type, TRACK_AUDIO);
      EXPECT_EQ(d.channel, static_cast<DWORD>(i - 1));
      EXPECT_EQ(d.port, 1u);
    } else {
      EXPECT_EQ(d.type, TRACK_MIDI);
      EXPECT_EQ(d.port, 0u);
      EXPECT_EQ(d.channel, static_cast<DWORD>(i - 9));
      // Channel 9, here track 18, is the one MIDI track that starts with transposing off.
      EXPECT_EQ(d.transposeOn, i - 9 == 9 ? 0u : 1u) << i;
    }
  }
  MeterEntry m;
  ASSERT_TRUE(doc.GetMeterMap()->GetEntry(0, &m));
  EXPECT_EQ(m.numerator, 4);
  EXPECT_EQ(m.ticksPerMeasure, 3840);
  TempoEntry t;
  ASSERT_TRUE(doc.GetTempoEntry(0, &t));
  EXPECT_EQ(t.tempo, 500000u);
  // Building the default song must look like a fresh start: it leaves nothing to undo and posts
  // nothing to the frame.
  EXPECT_EQ(doc.GetUndoStepCount(), 0);
  EXPECT_TRUE(frame.TakeMessages().empty());
}

TEST_F(DocumentTest, TempoMapCarriesRemaindersAndClamps) {
  SetConductor({Tempo(480, 500000)});
  TempoEntry e;
  ASSERT_TRUE(doc.GetTempoEntry(0, &e));
  // The time before the first entry is counted at that entry's own tempo: 480 ticks are half a
  // quarter at 500000, which gives 2500000.
  EXPECT_EQ(e.time, 2500000);
  SetConductor({Tempo(0, 500001), Tempo(1, 500001), Tempo(2, 500001), Tempo(3, 500001)});
  // One tick at tempo 500001 lasts 5208.34 units. Three ticks make 15625.03, so the last entry is
  // 15625; dropping the fraction at every entry would give 3 * 5208 = 15624.
  const int64_t expected[] = {0, 5208, 10416, 15625};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(doc.GetTempoEntry(i, &e));
    EXPECT_EQ(e.time, expected[i]) << i;
  }
  SetConductor({Tempo(0, 100000), Tempo(960, 16000000)});
  ASSERT_TRUE(doc.GetTempoEntry(0, &e));
  EXPECT_EQ(e.tempo, 200000u);
  ASSERT_TRUE(doc.GetTempoEntry(1, &e));
  EXPECT_EQ(e.tempo, 15000000u);
  // The limits of 200000 and 15000000 apply to the map entry, while the event keeps the value it
  // was stored with.
  EXPECT_EQ(GetTempoFromEvent(&BlockObj(ConductorBlock())->Events().GetHead()->m_data), 100000u);
}

// A scale factor past what any tempo can use still gives a tempo in range, never a conversion
// of a number no integer holds.
TEST_F(DocumentTest, ScaledTempoStaysInRangeForAnyFactor) {
  const struct {
    float factor;
    DWORD want;
  } cases[] = {
      {2.3e27f, 15000000}, {std::numeric_limits<float>::infinity(), 15000000},
      {-2.3e27f, 200000}, {-1.0f, 200000}, {0.0f, 200000},
      {std::numeric_limits<float>::quiet_NaN(), 500000}, {1.5f, 750000},
  };
  for (const auto& c : cases) {
    // Mode 1 multiplies the tempo by the factor, so 1.5 turns 500000 into 750000. Results outside
    // the range land on the nearer limit, and a factor that is not a number leaves the tempo
    // unscaled.
    doc.SetTempoMode(1, c.factor, 0);
    EXPECT_EQ(doc.GetEffectiveTempo(500000), c.want) << c.factor;
  }
  doc.SetTempoMode(0, 1.0f, 0);
}

TEST_F(DocumentTest, TimeConversions) {
  // With no tempo event at all, conversions fall back to 500000. Both directions drop fractions:
  // tick 1 is 5208.33 and becomes 5208, which is just short of a whole tick and converts back to
  // 0.
  SetConductor({});
  const struct { int tick; int64_t time; int back; } cases[] = {
      {960, 5000000, 960}, {1, 5208, 0}, {-960, -5000000, -960}, {0, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(doc.TickToTime(c.tick), c.time) << c.tick;
    EXPECT_EQ(doc.TimeToTick(c.time), c.back) << c.time;
  }
  SetConductor({Tempo(0, 500000)});
  doc.SetTempoMode(1, 2.0f, 0);
  EXPECT_EQ(doc.TickToTime(960), 10000000);
  doc.SetTempoMode(1, 0.1f, 0);
  EXPECT_EQ(doc.GetEffectiveTempo(500000), 200000u);
  // Mode 2 replaces the song's tempos with the fixed one, and the lower limit holds here too:
  // 100000 is raised to 200000, so 960 ticks last 2000000.
  doc.SetTempoMode(2, 1.0f, 100000);
  EXPECT_EQ(doc.TickToTime(960), 2000000);
  doc.SetTempoMode(0, 1.0f, 0);
  // A negative tick before the first entry uses that entry's tempo.
  SetConductor({Tempo(0, 1000000), Tempo(960, 250000)});
  EXPECT_EQ(doc.TickToTime(-960), -10000000);
  // The first quarter runs at 1000000 and the second at 250000, so the sum shows that each stretch
  // is timed by the entry in force there.
  EXPECT_EQ(doc.TickToTime(1920), 10000000 + 2500000);
  EXPECT_EQ(doc.TimeToTick(10000000 + 2500000), 1920);
}

TEST_F(DocumentTest, MeasureConversions) {
  // The last argument of Meter is the power of two of the note value, so 4, 2 means 4/4. Measures
  // and beats count from 1, ticks within the beat from 0.
  SetConductor({Meter(0, 4, 2)});
  const CMeterMap& m44 = *doc.GetMeterMap();
  const struct { int tick, measure, beat, inBeat; } one[] = {
      {0, 1, 1, 0}, {3839, 1, 4, 959}, {3840, 2, 1, 0}};
  for (const auto& c : one) {
    MusicalPosition p;
    MeterMapTickToMeasure(m44, c.tick, &p, nullptr);
    EXPECT_EQ(p.measure, c.measure) << c.tick;
    EXPECT_EQ(p.beat, c.beat) << c.tick;
    EXPECT_EQ(p.tick, c.inBeat) << c.tick;
    EXPECT_EQ(MeterMapMeasureToTick(m44, p), c.tick);
  }
  SetConductor({Meter(0, 4, 2), Meter(7680, 3, 2)});
  const CMeterMap& two = *doc.GetMeterMap();
  ASSERT_EQ(two.GetCount(), 2);
  // Two 4/4 measures of 3840 ticks fit before tick 7680, so the 3/4 meter opens measure 3, with 3
  // * 960 = 2880 ticks per measure.
  EXPECT_EQ(two.Entries()[1].measure, 3);
  EXPECT_EQ(two.Entries()[1].ticksPerMeasure, 2880);
  MusicalPosition p;
  MeterMapTickToMeasure(two, 10560, &p, nullptr);
  EXPECT_EQ(p.measure, 4);
  EXPECT_EQ(p.beat, 1);
  EXPECT_EQ(p.tick, 0);
  // Measure 4 starts at 7680 + 2880 = 10560; beat 2 adds 960 and the offset 10.
  EXPECT_EQ(MeterMapMeasureToTick(two, {4, 2, 10}), 11530);

  CMeterMap empty;
  // An empty map behaves as 4/4 from tick 0: 2 * 3840 + 960 + 5 = 8645.
  EXPECT_EQ(MeterMapMeasureToTick(empty, {3, 2, 5}), 8645);
  MeterEntry used;
  MeterMapTickToMeasure(empty, 8645, &p, &used);
  EXPECT_EQ(p.measure, 3);
  EXPECT_EQ(p.beat, 2);
  EXPECT_EQ(p.tick, 5);
  EXPECT_EQ(used.numerator, 4);
  EXPECT_EQ(used.power, 2);

  SetConductor({Meter(3840, 3, 2)});
  const CMeterMap& late = *doc.GetMeterMap();
  EXPECT_EQ(late.Entries()[0].measure, 2);
  MeterMapTickToMeasure(late, 0, &p, nullptr);
  EXPECT_EQ(p.measure, 1);
  EXPECT_EQ(p.beat, 0);
  EXPECT_EQ(p.tick, 0);
  SetConductor({Meter(0, 4, 2)});
  // Measure 0 is not clamped; it lies one whole measure before the start.
  EXPECT_EQ(MeterMapMeasureToTick(*doc.GetMeterMap(), {0, 1, 0}), -3840);
}

TEST_F(DocumentTest, MeterArithmeticAndInvalidMeters) {
  Rec m68 = Meter(0, 6, 3);
  MeterEntry e;
  MeterEntryFromEvent(&m68.d, &e);
  EXPECT_EQ(e.ticksPerMeasure, 2880);
  // A power of 3 means eighth notes, 480 ticks each, and six of them make 2880.
  EXPECT_EQ(e.ticksPerBeat, 480);
  Rec zero = Meter(0, 0, 2);
  EXPECT_FALSE(IsValidMeterEvent(&zero.d));
  SetConductor({Meter(0, 4, 2), Meter(3840, 0, 2), Meter(7680, 3, 2)});
  // The valid 3/4 at 7680 is never reached, so the first meter stays in force to the end.
  EXPECT_EQ(doc.GetMeterMap()->GetCount(), 1);  // the zero numerator stops the rebuild
}

TEST_F(DocumentTest, RepairsOfTheConductorBlock) {
  SetConductor({});
  // The repair puts back both missing events, the meter ahead of the tempo at the same tick.
  ASSERT_TRUE(doc.EnsureConductorDefaults());
  const CBlock* b = BlockObj(ConductorBlock());
  ASSERT_EQ(b->Events().GetCount(), 2);
  EXPECT_TRUE(IsMeterEvent(&b->Events().GetHead()->m_data));
  EXPECT_TRUE(IsTempoEvent(&b->Events().GetTail()->m_data));

  SetConductor({Tempo(0, 500000), Tempo(960, 400000), Tempo(960, 300000)});
  ASSERT_TRUE(doc.RemoveDuplicateTempos(TRUE));
  ASSERT_EQ(b->Events().GetCount(), 2);
  // Of two tempos at one tick the later in the list survives, here 300000; the tempo at tick 0 is
  // untouched.
  EXPECT_EQ(GetTempoFromEvent(&b->Events().GetTail()->m_data), 300000u);
}

TEST_F(DocumentTest, MeterEventsMoveToMeasureStarts) {
  // Tick 5000 falls back to the start of its measure, but 1000 moves forward to 3840, since the
  // opening meter already stands at 0.
  const struct { int at; int expected; } cases[] = {{5000, 3840}, {1000, 3840}, {7680, 7680}};
  for (const auto& c : cases) {
    SetConductor({Meter(0, 4, 2), Tempo(0, 500000)});
    {
      CSongDocEdit e(&doc, 1, "Meter");
      Rec m = Meter(c.at, 3, 2);
      ASSERT_TRUE(doc.InsertEvent(Track(0), ConductorBlock(), &m.d, FALSE, 0));
    }
    EXPECT_EQ(EventTimes(ConductorBlock()).back(), c.expected) << c.at;
    MeterEntry e;
    ASSERT_TRUE(doc.GetMeterMap()->GetEntry(1, &e));
    EXPECT_EQ(e.tick, c.expected);
    EXPECT_EQ(e.measure, c.expected / 3840 + 1);
  }
}

TEST_F(DocumentTest, SongEnd) {
  CBrevanoDoc empty;
  empty.ClearSongContents();
  EXPECT_EQ(empty.GetSongEndTick(), 0);
  // An audio block at tick 3840 with one second of audio at 120 beats per minute.
  CBlock* b;
  POSITION audio = Track(1);
  POSITION bp;
  {
    CSongDocEdit e(&doc, 1, "Audio");
    BlockData bd;
    bd.start = 3840;
    // The block's stored length is zero on purpose. The end must come from the audio region,
    // 10000000 units or 1920 ticks at this tempo, giving 3840 + 1920 = 5760.
    bd.end = 3840;
    bp = doc.InsertBlock(audio, &bd, FALSE, 0, &b);
    // This buffer ends with the scope, yet the file name is collected further down, so the
    // inserted event cannot depend on it.
    std::u16string path = u"x.wav";
    AudioBlockData ab{};
    ab.path = path.data();
    ab.regionStart = 10000000;
    ab.regionEnd = 20000000;
    Rec r;
    r.d.kind = EVK_AUDIO;
    r.d.size = kAudioBlockSize;
    r.d.data = reinterpret_cast<BYTE*>(&ab);
    ASSERT_TRUE(doc.InsertEvent(audio, bp, &r.d, FALSE, 0));
  }
  EXPECT_EQ(doc.GetSongEndTick(), 5760);
  Rec seq;
  seq.Data(EVK_META, {0x7F, 0x43, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 0x03, 0xE8}).At(100);
  AddEvent(0, ConductorBlock(), seq);
  POSITION midi = Track(12);
  AddBlock(12, 0, 7000);
  // The MIDI block holds no events, and still its own end tick counts.
  EXPECT_EQ(doc.GetSongEndTick(), 7000);
  (void)midi;
  std::set<std::string> waves;
  doc.CollectWaveFiles(&waves);
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_STREQ(waves.begin()->c_str(), "x.wav");
}

TEST_F(DocumentTest, NotificationsReachTheFrameAsTaskMemoryRecords) {
  frame.Clear();
  POSITION bp = AddBlock(10, 0, 3840);
  std::vector<tagMPNOTIFY> n = frame.TakeNotifications();
  ASSERT_FALSE(n.empty());
  // The edit itself is reported first and the changed undo state last; what comes between is left
  // open.
  EXPECT_TRUE(n.front().kind == MPNOTIFY_EDIT);
  EXPECT_EQ(n.front().code, 0x80020000u);
  EXPECT_EQ(n.front().level, 2u);
  EXPECT_EQ(n.front().format, 2u);
  EXPECT_EQ(n.front().second.block, bp);
  EXPECT_TRUE(n.back().kind == MPNOTIFY_UNDO);
  // Without a main window edits still apply, and nothing is delivered.
  doc.SetMainWindow(nullptr);
  AddBlock(10, 3840, 7680);
  EXPECT_EQ(TrackObj(10)->Blocks().GetCount(), 2);
  EXPECT_TRUE(frame.TakeMessages().empty());
}

TEST_F(DocumentTest, StatusReports) {
  doc.SetLocatorSwitch(TRUE);
  doc.SetClick(1, 1);
  EXPECT_EQ(doc.ComposeTransportState(3), 0x33u);
  doc.SetLocatorSwitch(FALSE);
  doc.SetClick(0, 1);
  // Both switches are off, so the bits 0x30 must be cleared from the value passed in, not merely
  // left unset.
  EXPECT_EQ(doc.ComposeTransportState(0x33), 0x03u);
  frame.Clear();
  // A refused timebase must stay silent; an accepted one sends exactly one message carrying the
  // new value.
  EXPECT_FALSE(doc.SetTimebase(240));
  EXPECT_TRUE(frame.TakeMessages().empty());
  EXPECT_TRUE(doc.SetTimebase(480));
  auto m = frame.TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].wParam, 10u);
  EXPECT_EQ(m[0].lParam, 480);
  // Flag bit 1 limits the click to recording, so switching it on has no effect until the record
  // flag is set.
  doc.SetClick(1, 2);
  EXPECT_FALSE(doc.IsClickActive());
  doc.SetTransportFlags(MPTRANSPORT_RECORD);
  EXPECT_TRUE(doc.IsClickActive());
}

// A reader converting on another thread while the maps are rebuilt always sees a whole map:
// every conversion matches one of the two tempo layouts, never a mixture.
TEST_F(DocumentTest, ConversionsNeverSeeAHalfBuiltMap) {
  std::vector<Rec> a, b;
  for (int i = 0; i < 200; ++i) {
    a.push_back(Tempo(i * 960, 500000));
    b.push_back(Tempo(i * 960, 250000));
  }
  auto fill = [&](const std::vector<Rec>& recs) {
    CBlock* blk = BlockObj(ConductorBlock());
    // The lock covers the exchange of the events and is released before RebuildTempoMap is called.
    std::lock_guard<DocLock> g(doc.Lock());
    blk->DeleteAllEvents();
    for (const Rec& r : recs) {
      auto* ev = new CSongEvent;
      ev->SetData(&r.d, FALSE);
      blk->AddEvent(ev);
    }
  };
  fill(a);
  doc.RebuildTempoMap();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread reader([&] {
    while (!stop) {
      const int64_t t = doc.TickToTime(190 * 960);
      // Tick 190 * 960 is 190 quarters in, at 5000000 each in one layout and 2500000 in the other;
      // entries from both would give a sum in between.
      if (t != 190LL * 5000000 && t != 190LL * 2500000) ++bad;
    }
  });
  for (int i = 0; i < 300; ++i) {
    // Layout a is already in place, so starting with b makes every rebuild a real change.
    fill(i % 2 ? a : b);
    doc.RebuildTempoMap();
  }
  // The reader loops until this is set, so it has to come before the join; the count is read once
  // the thread has ended.
  stop = true;
  reader.join();
  EXPECT_EQ(bad.load(), 0);
}

}  // namespace
