// The engine module's interfaces as the mixer's module calls them across the two deliverables:
// the records' sizes and fields, and the slots of the methods whose order a rebuilt side must
// keep.
#include <gtest/gtest.h>

#include <cstddef>

#include "interfaces/tests/Slots.h"
#include "plugins/waveblend/engine/MixEngine.h"

// The system's 64-bit layout.
TEST(MixEngineLayout, RecordsKeepTheirFields) {
  // The offsets below hold for 8-byte pointers; with another size they would mean nothing, so the
  // build stops here.
  static_assert(sizeof(void*) == 8);
  EXPECT_EQ(offsetof(MixChannelRequest, channel), 0u);
  EXPECT_EQ(offsetof(MixChannelRequest, unit), 0u);
  EXPECT_EQ(offsetof(MixChannelRequest, index), 8u);
  // The pointer takes 8 bytes and the index 4, so the value ends the record at 16 without padding.
  EXPECT_EQ(offsetof(MixChannelRequest, value), 12u);
  EXPECT_EQ(sizeof(MixChannelRequest), 16u);

  EXPECT_EQ(offsetof(MixPairRecord, status), 0u);
  EXPECT_EQ(offsetof(MixPairRecord, flags), 4u);
  EXPECT_EQ(offsetof(MixPairRecord, instance), 8u);
  EXPECT_EQ(sizeof(MixPairRecord), 16u);
  // Both modules compile these bits in, so a changed value on one side would be misread by the
  // other.
  EXPECT_EQ(zep::mix::kPairPasteState, 0x80000000u);
  EXPECT_EQ(zep::mix::kPairSwitchOn, 0x20000000u);

  EXPECT_EQ(offsetof(MixInsertRequest, kind), 0u);
  EXPECT_EQ(offsetof(MixInsertRequest, clsid), 4u);
  // A CLSID is 16 bytes with 4-byte alignment: it runs from 4 to 20, and 4 bytes of padding bring
  // the pointer to 24. The same padding follows uniqueId, putting host at 40.
  EXPECT_EQ(offsetof(MixInsertRequest, modulePath), 24u);
  EXPECT_EQ(offsetof(MixInsertRequest, uniqueId), 32u);
  EXPECT_EQ(offsetof(MixInsertRequest, host), 40u);
  EXPECT_EQ(sizeof(MixInsertRequest), 48u);
}

// A caller reaches a method by its position in the table, so a method added, removed or moved
// shifts the later ones and old callers land in the wrong one. AssignBus is the 17th method of its
// interface: 3 + 16 = 19. GetInsert, the last of IMixChannel, catches a shift anywhere before it.
TEST(MixEngineLayout, MethodsKeepTheirSlots) {
  // IUnknown takes slots 0-2.
  const struct {
    const char* method;
    size_t slot, want;
  } slots[] = {
      {"IMixEngine::CreateChannel", Slot(&IMixEngine::CreateChannel), 3},
      {"IMixEngine::ProcessBuffer", Slot(&IMixEngine::ProcessBuffer), 5},
      {"IMixEngine::SetSink", Slot(&IMixEngine::SetSink), 10},
      {"IMixEngine2::CreateSynth", Slot(&IMixEngine2::CreateSynth), 3},
      {"IMixSynth::ConnectOutput", Slot(&IMixSynth::ConnectOutput), 4},
      {"IMixEngineSink::OnEngineEvent", Slot(&IMixEngineSink::OnEngineEvent), 3},
      {"IMixChannel::SetVolume", Slot(&IMixChannel::SetVolume), 3},
      {"IMixChannel::AssignBus", Slot(&IMixChannel::AssignBus), 19},
      {"IMixChannel::GetMeter", Slot(&IMixChannel::GetMeter), 32},
      {"IMixChannel::Pair", Slot(&IMixChannel::Pair), 33},
      {"IMixChannel::GetInsert", Slot(&IMixChannel::GetInsert), 36},
      {"IMixInsert::GetDelay", Slot(&IMixInsert::GetDelay), 8},
      {"IMixEffectKind::GetKind", Slot(&IMixEffectKind::GetKind), 3},
      {"IMixVstHost::HostRequest", Slot(&IMixVstHost::HostRequest), 3},
      {"IMixVstPlugin::Dispatch", Slot(&IMixVstPlugin::Dispatch), 4},
      {"IMixVstPlugin::GetEffect", Slot(&IMixVstPlugin::GetEffect), 9},
  };
  for (const auto& s : slots) EXPECT_EQ(s.slot, s.want) << s.method;
}
