// The transport thread's handlers against the logging engine: event order, refusals, the
// synchronised starts and a start whose timer cannot be made.
#include <atomic>
#include <fstream>

#include "main/host/CommandText.h"
#include "main/transport/tests/TransportFixture.h"
#include "platform/win32/Timer.h"

namespace transporttest {
namespace {

using namespace zep::transport;

std::vector<std::string> Commands(const std::vector<std::string>& calls) {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.rfind("TransportCommand", 0) == 0 || c.rfind("SetPosition", 0) == 0) out.push_back(c);
  return out;
}

TEST_F(TransportTest, StopLocateAndStartSignalledTogetherRunInThatOrder) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(0, 0, 60, 100, 10)})})});
  engine.FollowCommands(true);
  Attach();
  doc.SetTransportEvent(EV_START);
  ASSERT_TRUE(WaitFor([](const auto& calls) { return !Commands(calls).empty(); }));
  ASSERT_TRUE(WaitFor([&](const auto&) { return (doc.GetTransportFlags() & MPTRANSPORT_PLAY) != 0; }));
  engine.Clear();
  // Under the document lock the stop handler waits at its barrier while the locate and the
  // start are signalled behind it.
  {
    std::lock_guard<DocLock> g(doc.Lock());
    doc.SetTransportEvent(EV_STOP);
    TB().locateTarget = 1920;
    doc.SetTransportEvent(EV_LOCATE);
    doc.SetTransportEvent(EV_START);
  }
  ASSERT_TRUE(WaitFor([](const auto& calls) { return Commands(calls).size() >= 3; }));
  EXPECT_EQ(Commands(engine.Calls()),
            (std::vector<std::string>{"TransportCommand 0 0", "SetPosition 1920", "TransportCommand 1 0"}));
}

TEST_F(TransportTest, LocateWhileTheEngineRunsIsIgnored) {
  Attach();
  engine.SetState(ENGINE_STATE_RUNNING | static_cast<INT>(0x80000000u));  // bit 31 does not count
  TB().locateTarget = 960;
  doc.OnLocateEvent();
  engine.SetState(0);
  TB().locateTarget = 480;
  doc.OnLocateEvent();
  EXPECT_EQ(Commands(engine.Calls()), std::vector<std::string>{"SetPosition 480"});
}

TEST_F(TransportTest, AStartWhoseTimerCannotBeMadeIsUndone) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {})})});
  Attach();
  doc.Transport().startTimer = [](CBrevanoDoc*) -> UINT { return 0; };
  EXPECT_EQ(doc.StartPlaybackA(), 0);
  EXPECT_EQ(Commands(engine.Calls()), (std::vector<std::string>{"TransportCommand 1 0", "TransportCommand 0 0"}));
  EXPECT_EQ(doc.GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
  EXPECT_EQ(TB().timer.load(), 0u);
}

TEST_F(TransportTest, AStartTakenAsTheEngineGoesEndsItsRunAndTimer) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {})})});
  Attach();
  // The start is still making its timer when the engine is taken away: the stop finds no run
  // yet, and the thread sees its quit only after the run has begun.
  static std::atomic<bool> entered;
  static std::atomic<UINT> made;
  entered = false;
  made = 0;
  doc.Transport().startTimer = [](CBrevanoDoc* d) -> UINT {
    entered = true;
    Sleep(100);
    made = StartTransportTimer(d);
    return made;
  };
  doc.SetTransportEvent(EV_START);
  for (int i = 0; i < 500 && !entered; ++i) Sleep(2);
  ASSERT_TRUE(entered);
  doc.SetEngine(nullptr);
  ASSERT_NE(made.load(), 0u);
  EXPECT_EQ(TB().timer.load(), 0u);
  EXPECT_EQ(doc.GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
  const MMRESULT kill = timeKillEvent(made);
  EXPECT_EQ(kill, static_cast<MMRESULT>(MMSYSERR_INVALPARAM)) << "the run's timer was still alive";
}

TEST_F(TransportTest, StartsAreRefusedWithoutEngineOrDuringARun) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {})})});
  EXPECT_EQ(doc.StartPlaybackA(), 0);
  Attach();
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  engine.Clear();
  EXPECT_EQ(doc.StartPlaybackA(), 0);
  EXPECT_EQ(doc.StartPlaybackB(), 0);
  EXPECT_EQ(doc.ArmTimecodeStart(), 0);
  EXPECT_TRUE(Commands(engine.Calls()).empty());
  // A failing engine start leaves the play bit clear.
  doc.StopPlayback(0);
  engine.FailCommands(true);
  EXPECT_EQ(doc.StartPlaybackA(), 0);
  EXPECT_EQ(doc.GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
}

TEST_F(TransportTest, SynchronisedStartsPrepareThenStart) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(Bar(2), 0, 60, 100, 10)})})});
  struct Case {
    const char* name;
    int (CBrevanoDoc::*start)();
    std::vector<std::string> commands;
    bool timer;
  } cases[] = {
      {"MIDI clock", &CBrevanoDoc::StartPlaybackB, {"TransportCommand 4 0", "TransportCommand 3 0"}, true},
      {"time code", &CBrevanoDoc::StartPlaybackC, {"TransportCommand 4 0", "TransportCommand 3 0"}, true},
      {"waiting for time code", &CBrevanoDoc::ArmTimecodeStart, {"TransportCommand 1 0"}, false},
      {"continue under clock", &CBrevanoDoc::ContinueUnderClock,
       {"TransportCommand 7 0", "TransportCommand 4 0", "TransportCommand 3 0"}, true},
  };
  Attach();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.Clear();
    TB().startTarget = Bar(2);
    ASSERT_EQ((doc.*c.start)(), 1);
    EXPECT_EQ(Commands(engine.Calls()), c.commands);
    EXPECT_TRUE(doc.GetTransportFlags() & MPTRANSPORT_PLAY);
    EXPECT_EQ(TB().timer.load() != 0, c.timer);
    if (c.timer) {
      // The synchronised start position goes to the engine with the song from there on.
      EXPECT_FALSE(PositionsOf(2).empty());
      const auto notes = MidiOut();
      ASSERT_FALSE(notes.empty());
      EXPECT_EQ(notes[0], (Midi{Bar(2), 0x90, 60, 100}));
    }
    doc.StopPlayback(0);
  }
}

TEST_F(TransportTest, StopEndsTheRunAndMarksItsEnd) {
  SongOf({Conductor(), Track(0, {Block(0, Bar(9), {Note(0, 0, 60, 100, 3000)})})});
  Attach();
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  // A wave a command event of the song opened.
  zep::host::CCommandText& commands = zep::host::CCommandText::Default();
  const std::string wave = ::testing::TempDir() + "command.wav";
  {
    std::ofstream f(wave, std::ios::binary);
    const BYTE header[44] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,
                             0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0};
    f.write(reinterpret_cast<const char*>(header), sizeof header);
    f.write("\0\0\0\0", 4);
  }
  ASSERT_EQ(commands.Send("open " + wave), zep::host::COMMAND_OK);
  ASSERT_EQ(commands.OpenCount(), 1);
  const int scheduled = TB().scheduleTick;
  engine.Clear();
  doc.StopPlayback(0);
  EXPECT_EQ(commands.OpenCount(), 0) << "the song's command waves stay open";
  EXPECT_EQ(Commands(engine.Calls()), std::vector<std::string>{"TransportCommand 0 0"});
  EXPECT_EQ(PositionsOf(0), std::vector<int>{scheduled});  // the stop marker at the schedule tick
  EXPECT_TRUE(doc.Transport().pendingOffs.empty());
  EXPECT_EQ(TB().timer.load(), 0u);
  EXPECT_EQ(TB().songEndEnabled, 1);
  EXPECT_EQ(doc.GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
  // A stop with nothing running still clears the play bit and sends nothing.
  engine.Clear();
  doc.SetTransportFlags(MPTRANSPORT_PLAY);
  doc.StopPlayback(0);
  EXPECT_TRUE(engine.Calls().empty());
  EXPECT_EQ(doc.GetTransportFlags() & MPTRANSPORT_PLAY, 0u);
}

}  // namespace
}  // namespace transporttest
