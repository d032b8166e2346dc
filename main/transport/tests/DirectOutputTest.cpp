// Immediate output through the direct queue: MIDI bytes per event kind, the filters, system
// exclusive split to the output buffer, the active-thru-note map and refused records.
#include "main/transport/tests/TransportFixture.h"

namespace transporttest {
namespace {

// Sends single events through the document's direct queue to a fake engine and checks the records
// that come out. SendMidiEvent filters and converts an event into queued records, and Flush hands
// them to the engine, whose log the tests read. Nothing reaches that log from an ordinary send
// until Flush runs, so Sent does clear, send, flush and read in that order. Tests attach the
// engine first, except where its absence is the point.
SongEventData Event(DWORD kind, BYTE b0, BYTE b1 = 0, BYTE b2 = 0, BYTE b3 = 0, DWORD channel = 3) {
  SongEventData e{};
  e.kind = kind;
  e.channel = channel;
  e.bytes[0] = b0;
  e.bytes[1] = b1;
  e.bytes[2] = b2;
  e.bytes[3] = b3;
  return e;
}

class DirectOutput : public TransportTest {
 protected:
  // In flags, 1 marks a thru send, redirected to the current track, and 2 a send that skips the
  // output filter.
  std::vector<Midi> Sent(WORD to, const SongEventData& e, DWORD flags = 0) {
    engine.Clear();
    EXPECT_EQ(doc.SendMidiEvent(to, &e, flags), S_OK);
    Flush();
    return MidiOut("send");
  }
  void Flush() {
    std::lock_guard<std::mutex> g(doc.Transport().direct.Lock());
    doc.Transport().direct.FlushTo(&engine);
  }
};

TEST_F(DirectOutput, EachKindBecomesItsMessagesAndEachFilterBitRemovesItsOwn) {
  Attach();
  struct Case {
    const char* name;
    SongEventData event;
    // A set bit removes its kind. A bank-and-program event becomes controllers 0 and 32 plus a
    // program change, so each of the two filters takes away just its own part: with
    // FILTER_CONTROL, 1, 2, 3 leaves the single message 0xC3 3.
    int filter;
    std::vector<Midi> sent;
  } cases[] = {
      {"NRPN", Event(EVK_NRPN, 1, 2, 3, 4), 0, {{0, 0xB3, 99, 1}, {0, 0xB3, 98, 2}, {0, 0xB3, 6, 3}, {0, 0xB3, 38, 4}}},
      {"RPN", Event(EVK_RPN, 0, 0, 2, 0), 0, {{0, 0xB3, 101, 0}, {0, 0xB3, 100, 0}, {0, 0xB3, 6, 2}, {0, 0xB3, 38, 0}}},
      {"NRPN filtered", Event(EVK_NRPN, 1, 2, 3, 4), FILTER_CONTROL, {}},
      {"bank and program", Event(EVK_VOICE, 1, 2, 3), 0, {{0, 0xB3, 0, 1}, {0, 0xB3, 32, 2}, {0, 0xC3, 3, 0}}},
      {"bank without program", Event(EVK_VOICE, 1, 2, 3), FILTER_PROGRAM, {{0, 0xB3, 0, 1}, {0, 0xB3, 32, 2}}},
      {"program without bank", Event(EVK_VOICE, 1, 2, 3), FILTER_CONTROL, {{0, 0xC3, 3, 0}}},
      {"note on", Event(EVK_NOTE, 60, 100), 0, {{0, 0x93, 60, 100}}},
      {"note off", Event(EVK_NOTEOFF, 60, 30), 0, {{0, 0x83, 60, 30}}},
      {"notes filtered", Event(EVK_NOTE, 60, 100), FILTER_NOTE, {}},
      {"key pressure", Event(EVK_POLYAT, 60, 20), 0, {{0, 0xA3, 60, 20}}},
      {"key pressure by its own bit", Event(EVK_POLYAT, 60, 20), FILTER_KEY_PRESSURE, {}},
      {"key pressure kept by the channel-pressure bit", Event(EVK_POLYAT, 60, 20), FILTER_CHANNEL_PRESSURE,
       {{0, 0xA3, 60, 20}}},
      {"control", Event(EVK_CONTROL, 7, 90), 0, {{0, 0xB3, 7, 90}}},
      {"control filtered", Event(EVK_CONTROL, 7, 90), FILTER_CONTROL, {}},
      {"program", Event(EVK_PROGRAM, 5), 0, {{0, 0xC3, 5, 0}}},
      {"program filtered", Event(EVK_PROGRAM, 5), FILTER_PROGRAM, {}},
      {"channel pressure", Event(EVK_CHANAT, 40), 0, {{0, 0xD3, 40, 0}}},
      {"channel pressure filtered", Event(EVK_CHANAT, 40), FILTER_CHANNEL_PRESSURE, {}},
      {"pitch bend", Event(EVK_PITCHBEND, 0, 64), 0, {{0, 0xE3, 0, 64}}},
      {"pitch bend filtered", Event(EVK_PITCHBEND, 0, 64), FILTER_PITCH_BEND, {}},
      {"meta is not sent", Event(EVK_META, 1), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterSettings f;
    f.out = c.filter;
    ASSERT_EQ(doc.SetFilterSettings(&f), 1);
    EXPECT_EQ(Sent(port, c.event), c.sent);
    // Unfiltered sends ignore the mask.
    if (c.filter && c.event.kind != EVK_META) {
      EXPECT_FALSE(Sent(port, c.event, 2).empty());
    }
  }
}

TEST_F(DirectOutput, LongSystemExclusiveIsSplitToTheOutputBuffer) {
  Attach();
  struct Case {
    // A message that fits the buffer goes whole, so 4096 bytes make one chunk. A longer one is cut
    // into pieces one byte below the buffer size: 10000 = 4095 + 4095 + 1810, the first with
    // status 0xF0 and the rest with 0xF7. A buffer of 1 leaves no room for a piece, and nothing is
    // sent.
    int length, buffer;
    std::vector<std::pair<int, int>> chunks;  // status, length
  } cases[] = {
      {10000, 4096, {{0xF0, 4095}, {0xF7, 4095}, {0xF7, 1810}}},
      {4096, 4096, {{0xF0, 4096}}},
      {4095, 4096, {{0xF0, 4095}}},
      {600, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    SysExSettings s;
    s.outBuffer = c.buffer;
    ASSERT_EQ(doc.SetSysExSettings(&s), 1);
    std::vector<BYTE> bytes(c.length);
    // A running seven-bit pattern makes a lost or swapped stretch visible once the chunks are
    // joined. The chunk status is kept beside the data, so the joined bytes must equal the input
    // exactly.
    for (int i = 0; i < c.length; ++i) bytes[i] = static_cast<BYTE>(i & 0x7F);
    SongEventData e = Event(EVK_SYSEX, 0);
    e.size = static_cast<DWORD>(bytes.size());
    e.data = bytes.data();
    engine.Clear();
    ASSERT_EQ(doc.SendMidiEvent(port, &e, 0), S_OK);
    Flush();
    std::vector<std::pair<int, int>> chunks;
    std::vector<BYTE> joined;
    for (const LoggedRecord& r : engine.Records()) {
      chunks.emplace_back(r.record.status, r.record.length);
      joined.insert(joined.end(), r.bytes.begin(), r.bytes.end());
    }
    EXPECT_EQ(chunks, c.chunks);
    if (!chunks.empty()) {
      EXPECT_EQ(joined, bytes);
    }
  }
}

TEST_F(DirectOutput, ThruSendsGoToTheCurrentTracksPortAndChannelAndReleaseOnce) {
  SongOf({Conductor(), Track(6, {Block(0, Bar(2), {})})});
  Attach();
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  SongEventData on = Event(EVK_NOTE, 60, 100, 0, 0, 1);
  // Port 0 and channel 1 in the call give way to the current track's own, hence 0x96 for channel
  // 6.
  EXPECT_EQ(Sent(0, on, 1), (std::vector<Midi>{{0, 0x96, 60, 100}}));
  // The same key a second time: the map counts it again, so it will need two releases.
  Sent(0, on, 1);
  Sent(0, Event(EVK_NOTE, 62, 100), 1);
  Sent(0, Event(EVK_NOTE, 62, 0), 1);  // released by the player
  Sent(port, Event(EVK_NOTE, 64, 100), 2);  // unfiltered: never entered in the map
  engine.Clear();
  doc.SetCurrentTrack(doc.GetConductorTrack());
  // Two releases for key 60, none for 62 or 64. There is no Flush here: the track change itself
  // brings the releases to the engine.
  EXPECT_EQ(MidiOut("send"), (std::vector<Midi>{{0, 0x96, 60, 0}, {0, 0x96, 60, 0}}));
  engine.Clear();
  doc.SetCurrentTrack(doc.Tracks().FindIndex(1));
  // The first change emptied the map, so a second one finds nothing to release.
  EXPECT_TRUE(MidiOut("send").empty());
}

TEST_F(DirectOutput, NothingGoesOutWithoutAnEngineOrADevice) {
  SongEventData on = Event(EVK_NOTE, 60, 100);
  // Without an engine the call fails early: the event is neither collected nor queued, so nothing
  // stale goes out after a later attachment.
  EXPECT_EQ(doc.SendMidiEvent(port, &on, 0), E_FAIL);
  EXPECT_TRUE(doc.TakeCollectedEvents().empty());
  EXPECT_EQ(doc.Transport().direct.Size(), 0u);
  Attach();
  // A port without a device (a plug-in instrument) sends nothing; the collector still hears of it.
  EXPECT_TRUE(Sent(port + 1, on).empty());
  // Taking the events also empties the collector, so the thru check below starts from nothing.
  EXPECT_EQ(doc.TakeCollectedEvents().size(), 1u);
  Sent(port, on, 1);
  EXPECT_TRUE(doc.TakeCollectedEvents().empty());  // thru sends are not collected
}

TEST_F(DirectOutput, RefusedRecordsStayAtTheHeadOfTheQueue) {
  Attach();
  engine.RefuseRecords(true);
  for (BYTE n = 60; n < 63; ++n) {
    SongEventData on = Event(EVK_NOTE, n, 100);
    doc.SendMidiEvent(port, &on, 0);
  }
  Flush();
  // A refused record is not dropped; all three wait for the next flush.
  EXPECT_EQ(doc.Transport().direct.Size(), 3u);
  engine.RefuseRecords(false);
  Flush();
  // The retry sends them in their original order and once each, which keeps note-ons and note-offs
  // from changing places after a refusal.
  EXPECT_EQ(MidiOut("send"), (std::vector<Midi>{{0, 0x93, 60, 100}, {0, 0x93, 61, 100}, {0, 0x93, 62, 100}}));
  EXPECT_EQ(doc.Transport().direct.Size(), 0u);
}

}  // namespace
}  // namespace transporttest
