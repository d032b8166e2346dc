// The test MIDI plug-in module on slices of host event lists, through its manager, and the
// time and song-value interfaces the manager serves.
#include <thread>

#include "main/host/PluginSlice.h"
#include "main/host/SongValues.h"
#include "main/host/tests/HostFixture.h"

namespace zep::host::test {
namespace {

// The key goes into bytes[0], and the tests choose tick as a fixed multiple of it. The original
// time of a note can thus be worked out again after a plug-in has moved it.
HostEventEntry SongNote(int64_t tick, BYTE key) {
  HostEventEntry e;
  e.origin = 1;
  e.event.kind = EVK_NOTE;
  e.event.port = 1;
  e.event.time = tick;
  e.event.bytes[0] = key;
  e.event.bytes[1] = 100;
  return e;
}

class PluginSlices : public HostTest {
 protected:
  // The class is registered before Registry() is called, so that IndexOf finds it in the list when
  // a test opens the plug-in.
  void SetUp() override {
    HostTest::SetUp();
    RegisterTestClass(CLSID_TestMidiPlugin, "Test MIDI", 0, 0);
    Registry();
  }
};

TEST_F(PluginSlices, PluginShiftingEveryEventLaterEndsItsSlice) {
  const POSITION pos = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
  ASSERT_NE(pos, nullptr);
  CHostEventList list(m_doc, 0);
  // Ticks run from 0 to 39 * 12 = 468, all inside the slice from 0 to 960.
  for (BYTE k = 0; k < 40; ++k) list.InsertSorted(nullptr, SongNote(k * 12, k));
  // Moves the notes to 480 through 948, behind every original note but still inside the slice. If
  // moved notes were met again in the same pass, eventsSeen would go past 40 or the slice would
  // not end.
  m_control->shiftTicks = 480;
  EXPECT_EQ(RunManagerSlice(&Song(), &list, 0, 960, MPTIME_TICKS, 0, MPOCCASION_PLAYBACK, 0, 0), 1);
  EXPECT_EQ(m_control->eventsSeen, 40);
  for (POSITION p = list.GetHeadPosition(); p; p = list.GetNextPosition(p)) {
    const HostEventEntry* e = list.EntryAt(p);
    // The key gives the original tick: key 39 stood at 468 and must now stand at 948, shifted
    // exactly once.
    EXPECT_EQ(e->event.time, 480 + e->event.bytes[0] * 12);
  }
  // An occasion the plug-in did not take reaches nothing.
  m_control->processCalls = 0;
  EXPECT_EQ(RunManagerSlice(&Song(), &list, 0, 960, MPTIME_TICKS, 0, MPOCCASION_LOCALRUN, 0, 0), 0);
  EXPECT_EQ(m_control->processCalls, 0);
  EXPECT_TRUE(Song().ClosePlugin(pos));
}

TEST_F(PluginSlices, RealTimeThreadSlicesWhileTheInterfaceThreadOpensAndClosesInstances) {
  CHostEventList list(m_doc, 0);
  // Ticks 0 to 891, so each pass covers all 100 notes.
  for (BYTE k = 0; k < 100; ++k) list.InsertSorted(nullptr, SongNote(k * 9, k));
  std::atomic<bool> stop{false};
  std::atomic<int> passes{0};
  // Plays the real-time side: it runs slices without pause while the main thread changes the
  // instance list under it. The flag and the counter are atomic because both threads use them.
  std::thread rt([&] {
    while (!stop) {
      RunManagerSlice(&Song(), &list, 0, 960, MPTIME_TICKS, 0, MPOCCASION_PLAYBACK, 0, 0);
      ++passes;
    }
  });
  // Each round opens and closes two instances. The wait in the first round is capped at 2000
  // sleeps of 500 microseconds, so a slice thread that never reaches the plug-in leads to a failed
  // check below and not to a hang.
  for (int i = 0; i < 60; ++i) {
    const POSITION a = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
    const POSITION b = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The first pair stays until the slice thread has met it at least once.
    for (int spin = 0; i == 0 && spin < 2000 && m_control->processCalls == 0; ++spin)
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::this_thread::yield();
    EXPECT_TRUE(Song().ClosePlugin(a));
    EXPECT_TRUE(Song().ClosePlugin(b));
  }
  while (passes < 5) std::this_thread::yield();
  // The thread is joined before the checks, so the counts and the list are read with no slice
  // running.
  stop = true;
  rt.join();
  // A reference kept by a slice after ClosePlugin would leave an instance alive and show up here.
  EXPECT_EQ(m_control->live, 0);
  EXPECT_GT(m_control->processCalls, 0);
  EXPECT_EQ(list.GetCount(), 100);
}

TEST_F(PluginSlices, ManagerServesTimeAndSongValues) {
  IMPTimeInfo* time = nullptr;
  ASSERT_EQ(Song().HostUnknown()->QueryInterface(IID_IMPTimeInfo, reinterpret_cast<void**>(&time)), S_OK);
  int64_t out = 0;
  EXPECT_EQ(time->ConvertTime(960, MPTIME_TICKS, 0, &out, MPTIME_REALTIME, 0), S_OK);
  EXPECT_EQ(out, 5000000);
  IMPClientInfo* info = nullptr;
  // Asked of the time interface and not of HostUnknown, to show that one served interface leads to
  // the other.
  ASSERT_EQ(time->QueryInterface(IID_IMPClientInfo, reinterpret_cast<void**>(&info)), S_OK);
  SongValueTempo tempo{};
  EXPECT_EQ(info->GetData(MPDATA_TEMPO, 0, nullptr, sizeof tempo, &tempo), S_OK);
  EXPECT_EQ(tempo.tempo, 12000u);
  // Taken while both interfaces are held. Each Release must give back one reference on the manager
  // itself, hence the expected drop of two.
  const ULONG before = Song().References();
  info->Release();
  time->Release();
  EXPECT_EQ(Song().References(), before - 2);
}

}  // namespace
}  // namespace zep::host::test
