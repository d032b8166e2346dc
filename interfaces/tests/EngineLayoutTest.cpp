/*
 * Pins the binary contract between the engine and its users: record layouts, interface and class
 * identifiers, and the positions of methods in their virtual tables. The three tests share no
 * state and create no engine object; they compare what the compiler makes of the headers with
 * fixed numbers. A failure means that modules built from the older headers no longer agree with
 * this one.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "interfaces/EngineCore.h"
#include "interfaces/EngineLink.h"
#include "interfaces/tests/Slots.h"

namespace {

// Unlike plain numbers, the rows for MidiEventRecord's pointer and size are computed from the
// target's pointer, so the test holds on 32-bit and 64-bit builds alike.
TEST(EngineLayoutTest, RecordSizesAndOffsets) {
  struct Case {
    const char* what;
    size_t actual;
    size_t expected;
  };
  // For MidiEventRecord, length at 24 ends the seven words at 28. With eight-byte pointers four
  // bytes of padding put data at 32 and the size is 28 + 8 + 4 = 40; with four-byte pointers data
  // follows at 28 and the size is 32.
  const Case cases[] = {
      {"PositionRecord", sizeof(PositionRecord), 16},
      {"PositionRecord.time", offsetof(PositionRecord, time), 8},
      {"MidiBufferSettings", sizeof(MidiBufferSettings), 40},
      {"MidiBufferSettings.sysExOutSize", offsetof(MidiBufferSettings, sysExOutSize), 24},
      {"MidiBufferSettings.inPair", offsetof(MidiBufferSettings, inPair), 28},
      {"SyncSettings", sizeof(SyncSettings), 24},
      {"EngineThruRecord", sizeof(EngineThruRecord), 24},
      {"MidiEventRecord.device", offsetof(MidiEventRecord, device), 12},
      {"MidiEventRecord.status", offsetof(MidiEventRecord, status), 16},
      {"MidiEventRecord.data2", offsetof(MidiEventRecord, data2), 18},
      {"MidiEventRecord.length", offsetof(MidiEventRecord, length), 24},
      // Seven words, then the pointer at its natural alignment.
      {"MidiEventRecord.data", offsetof(MidiEventRecord, data), alignof(BYTE*) == 8 ? 32u : 28u},
      {"MidiEventRecord", sizeof(MidiEventRecord), 28 + sizeof(BYTE*) + (alignof(BYTE*) == 8 ? 4 : 0)},
      {"ClockRecord", sizeof(ClockRecord), 16},
      {"ClockRecord.offset", offsetof(ClockRecord, offset), 12},
      {"ChannelInfo.name", offsetof(ChannelInfo, name), 12},
      {"EffectInfo.flags", offsetof(EffectInfo, flags), 16},
      {"EffectInfo.name", offsetof(EffectInfo, name), 20},
      {"ActiveChannelMask.inputBits", offsetof(ActiveChannelMask, inputBits), 8},
      {"StreamOpenResult", sizeof(StreamOpenResult), 12},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// Only the leading field of each identifier is compared, enough to notice one exchanged for
// another.
TEST(EngineLayoutTest, InterfaceIdentifiers) {
  EXPECT_EQ(zep::uuidof<IEngineCore>().Data1, 0x6F6400E1u);
  EXPECT_EQ(zep::uuidof<IEngineSync>().Data1, 0xEDF31220u);
  EXPECT_EQ(zep::uuidof<IEngineLink>().Data1, 0xF13AC060u);
  EXPECT_EQ(zep::uuidof<IEngineCallback>().Data1, 0xEA22DEC1u);
  EXPECT_EQ(CLSID_BrevanoCore.Data1, 0x83A76801u);
  // The last byte of the class identifier, checked so that its far end is covered too.
  EXPECT_EQ(CLSID_BrevanoCore.Data4[7], 0x48);
}


TEST(EngineLayoutTest, MethodSlots) {
  struct Case {
    const char* what;
    size_t actual;
    size_t expected;
  };
  // Counting starts anew at 3 for each interface, after IUnknown's three methods.
  // SetInputPortOption at 3 also shows that IEngineSync does not extend IEngineCore, whose methods
  // reach slot 43.
  const Case cases[] = {
      {"GetMidiOutCount", Slot(&IEngineCore::GetMidiOutCount), 3},
      {"SetMidiInPortCount", Slot(&IEngineCore::SetMidiInPortCount), 10},
      {"GetTransportState", Slot(&IEngineCore::GetTransportState), 20},
      {"TransportCommand", Slot(&IEngineCore::TransportCommand), 21},
      {"SetClockMode", Slot(&IEngineCore::SetClockMode), 28},
      {"GetNextInputEvent", Slot(&IEngineCore::GetNextInputEvent), 32},
      {"SetMasterTranspose", Slot(&IEngineCore::SetMasterTranspose), 43},
      {"SetInputPortOption", Slot(&IEngineSync::SetInputPortOption), 3},
      {"EnumerateDevices", Slot(&IEngineLink::EnumerateDevices), 3},
      {"SetCallback", Slot(&IEngineLink::SetCallback), 9},
      {"Open", Slot(&IEngineLink::Open), 15},
      {"GetInfo", Slot(&IEngineLink::GetInfo), 20},
      {"GetClockRecord", Slot(&IEngineLink::GetClockRecord), 25},
      {"FreeEffects", Slot(&IEngineLink::FreeEffects), 28},
      {"ProcessBuffer", Slot(&IEngineCallback::ProcessBuffer), 4},
      {"Notify", Slot(&IEngineCallback::Notify), 5},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
