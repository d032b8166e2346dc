// The engine core under time code: the sync settings reach the bridge, the lock arrives as an
// input record and the input service reports the loss. Listed before the module tests: MIDI
// input goes to the process's latest bridge, and loading the module makes another one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "engine/CoreMain.h"
#include "platform/com/Com.h"
#include "platform/media/midi/MidiBridge.h"
#include "platform/media/midi/MidiDevices.h"

namespace {

using namespace engine;

std::vector<MidiEventRecord> EngineRecords(IEngineCore* core) {
  std::vector<MidiEventRecord> kept;
  MidiEventRecord r{};
  while (core->GetNextInputEvent(&r) == S_OK) {
    if (r.status == media::kTimeCodeLocked || r.status == media::kTimeCodeStopped) kept.push_back(r);
    core->RemoveInputEvent();
  }
  return kept;
}

TEST(CoreSyncTest, TimeCodeLockAndLossReachTheInputQueue) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  void* p = nullptr;
  ASSERT_EQ(zep::com::CreateObject<CBrevanoCoreMain>(nullptr, IID_IEngineCore, &p), S_OK);
  auto core = static_cast<IEngineCore*>(p);
  auto& devices = media::MidiDevices::Instance();
  const int clockOut = devices.FirstLoopback() + 1;
  const int syncIn = devices.InputCount() - media::kLoopbackDevices + 1;
  ASSERT_EQ(core->SetMidiInPortCount(syncIn + 1), S_OK);
  ASSERT_EQ(core->OpenMidiIn(syncIn), S_OK);
  const SyncSettings sync{{1, syncIn, 0, -1, 0, 0}};
  ASSERT_EQ(core->SetSyncSettings(&sync), S_OK);

  ASSERT_EQ(core->TransportCommand(1, 0), S_OK);  // wait for time code
  const int value[8] = {3, 0, 5, 0, 10, 0, 2, 1 << 1};  // 02:10:05:03 at 25 frames per second
  for (int piece = 0; piece < 8; ++piece) {
    const uint8_t qf[2] = {0xF1, static_cast<uint8_t>(piece << 4 | value[piece])};
    devices.Send(clockOut, qf, 2);
  }
  auto records = EngineRecords(core);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].status, media::kTimeCodeLocked);
  EXPECT_EQ(records[0].length, 3 | 5 << 8 | 10 << 16 | (2 | 1 << 5) << 24);
  ASSERT_EQ(core->TransportCommand(4, 0), S_OK);
  ASSERT_EQ(core->TransportCommand(3, 0), S_OK);
  INT state = 0;
  ASSERT_EQ(core->GetTransportState(&state), S_OK);
  EXPECT_EQ(state, ENGINE_STATE_RUNNING);

  // No more time code: the engine's input service (every 10 ms) reports the loss.
  for (int i = 0; i < 100 && records.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const MidiEventRecord& r : EngineRecords(core)) records.push_back(r);
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].status, media::kTimeCodeStopped);
  ASSERT_EQ(core->TransportCommand(6, 0), S_OK);
  ASSERT_EQ(core->GetTransportState(&state), S_OK);
  EXPECT_EQ(state, 0);
  const SyncSettings internal{{0, 0, 0, -1, 0, 0}};
  core->SetSyncSettings(&internal);
  core->Release();
  CoUninitialize();
}

}  // namespace
