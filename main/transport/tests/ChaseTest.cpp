// The chase on locate: only the last value of each controller per port and channel, programs
// and system exclusive in their places, parameter numbers before their data, no notes.
#include "main/transport/tests/TransportFixture.h"

namespace transporttest {
namespace {

// Locates a song on a fake engine and compares the MIDI messages sent with the expected list.
// ChasedTo clears the engine's log, moves the position, flushes the direct queue by hand and turns
// the logged sends into tuples. The engine must be attached and the song built before it is
// called.
class Chase : public TransportTest {
 protected:
  std::vector<Midi> ChasedTo(int tick) {
    engine.Clear();
    EXPECT_TRUE(doc.SetPosition(tick, TRUE));
    // The queue's lock must be held by the caller while it is flushed.
    std::lock_guard<std::mutex> g(doc.Transport().direct.Lock());
    doc.Transport().direct.FlushTo(&engine);
    // Channel messages as they are; a system-exclusive message as (0, 0xF0, its length, its
    // second byte).
    std::vector<Midi> out;
    for (const LoggedRecord& r : engine.Records()) {
      // The engine logs other calls too; just the sends are compared.
      if (r.call != "send") continue;
      if (r.record.status >= 0x80 && r.record.status < 0xF0)
        out.emplace_back(r.record.position, r.record.status, r.record.data1, r.record.data2);
      else if (r.record.status == 0xF0)
        out.emplace_back(0, 0xF0, static_cast<int>(r.bytes.size()), r.bytes.size() > 1 ? r.bytes[1] : -1);
    }
    return out;
  }
};

TEST_F(Chase, SendsTheStateInForceAtTheNewPosition) {
  std::vector<Ev> twenty;
  // Values 0 to 19 on ticks 0 to 190, all before the target, so one message with value 19 remains.
  for (int i = 0; i < 20; ++i) twenty.push_back(Plain(i * 10, EVK_CONTROL, 0, 7, static_cast<BYTE>(i)));
  // Expected tuples hold position, status and two data bytes; position 0 marks immediate output,
  // and 0xB2 is a controller on the track's channel 2. Merging does not reach across a program
  // change: volumes 10 and 20 with a program between them are both sent, each on its side. An
  // event exactly on the target tick is left out, because playback from there will send it.
  struct Case {
    const char* name;
    std::vector<Ev> events;
    std::vector<Midi> sent;
  } cases[] = {
      {"twenty volume changes give the last", twenty, {{0, 0xB2, 7, 19}}},
      {"a program between two volumes",
       {Plain(0, EVK_CONTROL, 0, 7, 10), Plain(10, EVK_PROGRAM, 0, 5), Plain(20, EVK_CONTROL, 0, 7, 20)},
       {{0, 0xB2, 7, 10}, {0, 0xC2, 5, 0}, {0, 0xB2, 7, 20}}},
      {"RPN", {Plain(0, EVK_RPN, 0, 0, 0, 2, 0)}, {{0, 0xB2, 101, 0}, {0, 0xB2, 100, 0}, {0, 0xB2, 6, 2}, {0, 0xB2, 38, 0}}},
      {"NRPN", {Plain(0, EVK_NRPN, 0, 1, 8, 64, 3)},
       {{0, 0xB2, 99, 1}, {0, 0xB2, 98, 8}, {0, 0xB2, 6, 64}, {0, 0xB2, 38, 3}}},
      {"RPN by controllers", {Plain(0, EVK_CONTROL, 0, 101, 0), Plain(1, EVK_CONTROL, 0, 100, 1),
                              Plain(2, EVK_CONTROL, 0, 6, 12)},
       {{0, 0xB2, 101, 0}, {0, 0xB2, 100, 1}, {0, 0xB2, 6, 12}}},
      {"notes are never sent", {Note(0, 0, 60, 100, 10), Plain(5, EVK_CHANAT, 0, 30)}, {{0, 0xD2, 30, 0}}},
      {"channel order: controllers, bend, key and channel pressure",
       {Plain(0, EVK_CHANAT, 0, 30), Plain(1, EVK_PITCHBEND, 0, 0, 70), Plain(2, EVK_POLYAT, 0, 60, 9),
        Plain(3, EVK_CONTROL, 0, 10, 40)},
       {{0, 0xB2, 10, 40}, {0, 0xE2, 0, 70}, {0, 0xA2, 60, 9}, {0, 0xD2, 30, 0}}},
      {"events at or after the position stay", {Plain(Bar(2), EVK_CONTROL, 0, 7, 1)}, {}},
      {"bank and program after the channel's state",
       {Plain(0, EVK_CONTROL, 0, 7, 10), Plain(10, EVK_VOICE, 0, 1, 2, 5), Plain(20, EVK_CONTROL, 0, 7, 20)},
       {{0, 0xB2, 7, 10}, {0, 0xB2, 0, 1}, {0, 0xB2, 32, 2}, {0, 0xC2, 5, 0}, {0, 0xB2, 7, 20}}},
      {"system exclusive flushes everything before it and goes at once",
       {Plain(0, EVK_PITCHBEND, 0, 0, 70), Data(10, EVK_SYSEX, {0xF0, 0x43, 0x10, 0xF7}), Plain(20, EVK_PITCHBEND, 0, 0, 80)},
       {{0, 0xE2, 0, 70}, {0, 0xF0, 4, 0x43}, {0, 0xE2, 0, 80}}},
      {"data increment and decrement follow their parameter number at once",
       {Plain(0, EVK_CONTROL, 0, 101, 0), Plain(1, EVK_CONTROL, 0, 100, 2), Plain(2, EVK_CONTROL, 0, 96, 0),
        Plain(3, EVK_CONTROL, 0, 97, 0), Plain(4, EVK_CONTROL, 0, 7, 99)},
       {{0, 0xB2, 101, 0}, {0, 0xB2, 100, 2}, {0, 0xB2, 96, 0}, {0, 0xB2, 97, 0}, {0, 0xB2, 7, 99}}},
  };
  Attach();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The block runs to bar 3, so the target at bar 2 lies inside it and the event placed on that
    // bar is a real candidate.
    SongOf({Conductor(), Track(2, {Block(0, Bar(3), c.events)})});
    EXPECT_EQ(ChasedTo(Bar(2)), c.sent);
  }
  // With the setting off moving the position sends nothing.
  RecordPlaybackSettings rp;
  // The last case's song is still loaded and has just produced messages, so an empty result here
  // comes from the setting alone.
  rp.eventChase = 0;
  ASSERT_EQ(doc.SetRecordPlaybackSettings(&rp), 1);
  EXPECT_TRUE(ChasedTo(Bar(2)).empty());
}

}  // namespace
}  // namespace transporttest
