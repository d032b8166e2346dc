// Soft synthesizers: the fixture plug-in as an instrument without inputs, its outputs played into
// the SYNTH channels connected to them, the channels' sides from the outputs' pair flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "main/host/vst/tests/FixtureLoader.h"
#include "plugins/waveblend/engine/tests/Console.h"
#include "plugins/waveblend/engine/tests/SynthSupport.h"

using namespace zep::mix;
using zep::mix::test::Console;
using zep::mix::test::Hand;
using zep::mix::test::Instrument;
using zep::mix::test::MakeSynth;
using zep::mix::test::NoteEvent;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

// A note on (velocity 127) or off.
void Note(IMixInsert* synth, bool on) {
  zep::vst::VstMidiEvent event = NoteEvent(on);
  Hand(synth, {reinterpret_cast<zep::vst::VstEvent*>(&event)});
}

// A system-exclusive event over the bytes, F0 first.
zep::vst::VstMidiSysexEvent SysexEvent(std::vector<char>& bytes) {
  zep::vst::VstMidiSysexEvent sysex{};
  sysex.type = zep::vst::kVstSysExType;
  sysex.byteSize = sizeof sysex;
  sysex.dumpBytes = static_cast<int32_t>(bytes.size());
  sysex.sysexDump = bytes.data();
  if (!bytes.empty()) bytes[0] = '\xF0';
  return sysex;
}

// SYNTH channels for the outputs' pair flags, each played straight to the device port of its
// number; the right-hand flags the engine answered.
struct SynthStrips {
  SynthStrips(Console& con, const std::vector<DWORD>& flags) {
    for (size_t i = 0; i < flags.size(); ++i) {
      MixChannelRequest r{};
      r.index = static_cast<int>(i);
      r.value = flags[i];
      EXPECT_EQ(con.engine->CreateChannel(kSynth, &r), S_OK);
      con.all.push_back(r.channel);
      channels.push_back(r.channel);
      rightHand.push_back(r.value);
      r.channel->SetDirectOut(TRUE, FALSE);
      r.channel->SetOutputPort(static_cast<int>(i), FALSE);
    }
  }
  std::vector<IMixChannel*> channels;
  std::vector<DWORD> rightHand;
};

// The fixture as an instrument with its two outputs played into a pair of SYNTH strips, and the
// insert behind it.
struct PlayingSynth {
  PlayingSynth() : fixture(Instrument(2, 0)), con(0), strips(con, {1, 0}) {
    synth = MakeSynth(con.engine, fixture.Path());
    if (!synth) return;
    EXPECT_EQ(synth->QueryInterface(IID_IMixSynth, reinterpret_cast<void**>(&outputs)), S_OK);
    for (int o = 0; o < 2 && outputs; ++o) EXPECT_EQ(outputs->ConnectOutput(o, strips.channels[o]), S_OK);
    EXPECT_EQ(synth->QueryInterface(IID_CMixInsertSelf, reinterpret_cast<void**>(&insert)), S_OK);
  }
  ~PlayingSynth() {
    if (insert) insert->Release();
    if (outputs) {
      for (int o = 0; o < 2; ++o) outputs->ConnectOutput(o, nullptr);
      outputs->Release();
    }
    if (synth) synth->Release();
  }
  Fixture fixture;
  Console con;
  SynthStrips strips;
  IMixInsert* synth = nullptr;
  IMixSynth* outputs = nullptr;
  CMixInsert* insert = nullptr;
};

}  // namespace

TEST(Synth, OutputsPlayIntoTheirChannelsAndPairFlagsMakeTheSides) {
  const struct {
    int outputs, pins;
    std::vector<DWORD> flags, rightHand;
  } cases[] = {
      {5, 5, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}},
      {8, 8, {1, 0, 1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1, 0, 1}},
      {4, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outputs);
    Fixture fixture(Instrument(c.outputs, c.pins));
    Console con(0);
    SynthStrips strips(con, c.flags);
    EXPECT_EQ(strips.rightHand, c.rightHand);
    IMixInsert* synth = MakeSynth(con.engine, fixture.Path());
    ASSERT_NE(synth, nullptr);
    IMixSynth* outputs = nullptr;
    ASSERT_EQ(synth->QueryInterface(IID_IMixSynth, reinterpret_cast<void**>(&outputs)), S_OK);
    int count = 0;
    outputs->GetOutputCount(&count);
    EXPECT_EQ(count, c.outputs);
    for (int o = 0; o < count; ++o) ASSERT_EQ(outputs->ConnectOutput(o, strips.channels[o]), S_OK);
    EXPECT_EQ(outputs->ConnectOutput(count, strips.channels[0]), E_INVALIDARG);
    EXPECT_EQ(outputs->ConnectOutput(0, con.master), S_OK) << "any channel of the engine";
    ASSERT_EQ(outputs->ConnectOutput(0, strips.channels[0]), S_OK);

    // Silent until a note arrives; then output n plays (n + 1) / 16 on its own port.
    auto res = con.Run({}, 256, 256, 8);
    for (int o = 0; o < count; ++o) EXPECT_EQ(res.outputs[o][100], 0.0f) << o;
    Note(synth, true);
    res = con.Run({}, 256, 256, 8);
    for (int o = 0; o < count; ++o) EXPECT_FLOAT_EQ(res.outputs[o][100], (o + 1) / 16.0f) << o;
    // Off, the instrument plays nothing; a disconnected output plays nowhere.
    synth->SetEnable(FALSE);
    EXPECT_EQ(con.Run({}, 256, 256, 8).outputs[1][10], 0.0f);
    synth->SetEnable(TRUE);
    ASSERT_EQ(outputs->ConnectOutput(1, nullptr), S_OK);
    res = con.Run({}, 256, 256, 8);
    EXPECT_EQ(res.outputs[1][10], 0.0f);
    EXPECT_FLOAT_EQ(res.outputs[0][10], 1 / 16.0f);
    for (int o = 0; o < count; ++o) outputs->ConnectOutput(o, nullptr);
    outputs->Release();
    synth->Release();
    EXPECT_EQ(con.Run({}, 256, 256, 8).outputs[0][10], 0.0f);
  }
}

TEST(Synth, OnlyAnInstrumentWithOutputsIsMade) {
  Console con(0);
  IMixInsert* synth = nullptr;
  {
    Fixture fixture(Instrument(0, 0));
    MixInsertRequest req{4, GUID{}, fixture.Path().c_str(), 0, nullptr};
    EXPECT_EQ(con.engine->CreateSynth(&req, &synth), E_FAIL) << "no outputs";
    EXPECT_EQ(synth, nullptr);
    req.kind = 2;
    EXPECT_EQ(con.engine->CreateSynth(&req, &synth), E_INVALIDARG) << "an effect's request";
    MixInsertRequest missing{4, GUID{}, "/nonexistent/synth.so", 0, nullptr};
    EXPECT_TRUE(FAILED(con.engine->CreateSynth(&missing, &synth)));
  }
  // An instrument cannot be an insert, and an insert answers no outputs.
  Fixture fixture(Instrument(2, 0));
  MixChannelRequest r{};
  ASSERT_EQ(con.engine->CreateChannel(kCh, &r), S_OK);
  con.all.push_back(r.channel);
  MixInsertRequest fxReq{2, GUID{}, fixture.Path().c_str(), 0, nullptr};
  IMixInsert* fx = nullptr;
  EXPECT_TRUE(FAILED(r.channel->CreateInsert(&fxReq, &fx)));
  synth = MakeSynth(con.engine, fixture.Path());
  ASSERT_NE(synth, nullptr);
  void* plugin = nullptr;
  EXPECT_EQ(synth->QueryInterface(IID_IMixVstPlugin, &plugin), S_OK);
  static_cast<IUnknown*>(plugin)->Release();
  synth->Release();
}

TEST(Synth, ARemovedChannelDisconnectsItsOutput) {
  Fixture fixture(Instrument(2, 0));
  Console con(0);
  IMixInsert* synth = MakeSynth(con.engine, fixture.Path());
  ASSERT_NE(synth, nullptr);
  MixChannelRequest r{};
  r.index = 0;
  ASSERT_EQ(con.engine->CreateChannel(kSynth, &r), S_OK);
  IMixSynth* outputs = nullptr;
  ASSERT_EQ(synth->QueryInterface(IID_IMixSynth, reinterpret_cast<void**>(&outputs)), S_OK);
  ASSERT_EQ(outputs->ConnectOutput(0, r.channel), S_OK);
  r.channel->Release();  // the engine forgets the channel and lets the instrument go
  Note(synth, true);
  const auto res = con.Run({}, 256, 256, 8);
  EXPECT_EQ(res.captureL[10], 0.0f);
  outputs->Release();
  synth->Release();
}

// Events handed over between blocks reach the plug-in before its next block, at most 256 of them
// (the rest at the block after), a system-exclusive dump with its bytes as they were given; the
// insert copies dumps into room it made in advance and gives the room back once the plug-in
// has had the block after: a dump that finds no room is refused and counted, never allocated.
TEST(Synth, HandedEventsReachTheNextBlocksAndADumpWithoutRoomIsRefused) {
  using zep::vst::VstEvent;
  PlayingSynth playing;
  ASSERT_NE(playing.insert, nullptr);
  IMixInsert* synth = playing.synth;
  CMixInsert* insert = playing.insert;
  auto& log = playing.fixture.Log();
  auto block = [&] { playing.con.Run({}, 256, 256, 8); };
  block();
  const int before = log.eventsReceived;

  // A dump and 299 notes: 256 at the next block, the dump first and intact, 44 at the one after.
  std::vector<char> gm = {0, 0x7E, 0x7F, 0x09, 0x01, '\xF7'};
  zep::vst::VstMidiSysexEvent dump = SysexEvent(gm);
  std::vector<zep::vst::VstMidiEvent> notes(299, NoteEvent(true, 5));
  std::vector<VstEvent*> batch{reinterpret_cast<VstEvent*>(&dump)};
  for (auto& n : notes) batch.push_back(reinterpret_cast<VstEvent*>(&n));
  Hand(synth, batch);
  gm.assign(gm.size(), 0);  // the caller's bytes are its own again once handed over
  block();
  EXPECT_EQ(log.lastEventCount, 256);
  EXPECT_EQ(log.firstEventType, zep::vst::kVstSysExType);
  EXPECT_EQ(std::vector<int>(log.firstEventBytes, log.firstEventBytes + 4), (std::vector<int>{0xF0, 0x7E, 0x7F, 0x09}));
  block();
  EXPECT_EQ(log.lastEventCount, 44);
  block();
  EXPECT_EQ(log.eventsReceived - before, 300) << "nothing twice, nothing lost";
  EXPECT_EQ(insert->RefusedEvents(), 0);

  // Dumps of 40,000 bytes: a second one finds no room while the first waits for its block, and
  // once the plug-in has had the block after, the room is there again. One longer than all the
  // room is refused however empty it is.
  std::vector<char> big(40000, 0x10), other(40000, 0x20), huge(CMixInsert::kDumpBytes + 1, 0x30);
  zep::vst::VstMidiSysexEvent first = SysexEvent(big), second = SysexEvent(other), tooLong = SysexEvent(huge);
  Hand(synth, {reinterpret_cast<VstEvent*>(&first)});
  Hand(synth, {reinterpret_cast<VstEvent*>(&second)});
  EXPECT_EQ(insert->RefusedEvents(), 1);
  block();
  EXPECT_EQ(log.lastEventCount, 1);
  EXPECT_EQ(log.firstEventBytes[1], 0x10);
  block();
  Hand(synth, {reinterpret_cast<VstEvent*>(&second)});
  block();
  EXPECT_EQ(log.lastEventCount, 1);
  EXPECT_EQ(log.firstEventBytes[1], 0x20);
  block();
  Hand(synth, {reinterpret_cast<VstEvent*>(&tooLong)});
  block();
  EXPECT_EQ(insert->RefusedEvents(), 2);
  EXPECT_EQ(log.eventsReceived - before, 302);

}

// A note-off handed while the instrument's ring is full is refused and counted like any event
// without room, but still reaches the plug-in: after the events handed before it, at the first
// block with room. Until then the ring refuses other events, so none overtakes it; afterwards it
// takes them again.
TEST(Synth, ANoteOffWithoutRoomReachesThePluginAfterTheEventsBeforeIt) {
  using zep::vst::VstEvent;
  PlayingSynth playing;
  ASSERT_NE(playing.insert, nullptr);
  IMixInsert* synth = playing.synth;
  CMixInsert* insert = playing.insert;
  auto& log = playing.fixture.Log();
  auto block = [&] { playing.con.Run({}, 256, 256, 8); };
  block();

  // A full ring: 512 note-ons over four channels' keys.
  std::vector<zep::vst::VstMidiEvent> ons;
  for (int i = 0; i < static_cast<int>(CMixInsert::kRingEvents); ++i) {
    ons.push_back(NoteEvent(true, 0, i % 128));
    ons.back().midiData[0] = static_cast<char>(0x90 | (i / 128));
  }
  std::vector<VstEvent*> full;
  for (auto& e : ons) full.push_back(reinterpret_cast<VstEvent*>(&e));
  Hand(synth, full);
  zep::vst::VstMidiEvent off = NoteEvent(false, 0, 5), later = NoteEvent(true, 0, 70);
  off.midiData[0] = '\x82';
  Hand(synth, {reinterpret_cast<VstEvent*>(&off), reinterpret_cast<VstEvent*>(&later)});
  EXPECT_EQ(insert->RefusedEvents(), 2);
  const struct {
    int events, offs;
  } blocks[] = {{256, 0}, {256, 0}, {1, 1}};
  for (const auto& b : blocks) {
    block();
    EXPECT_EQ(log.lastEventCount, b.events);
    EXPECT_EQ(log.noteOffs[5], b.offs);
  }
  EXPECT_EQ(std::vector<int>(log.firstEventBytes, log.firstEventBytes + 2), (std::vector<int>{0x82, 5}));
  EXPECT_EQ(log.noteOns[70], 4) << "the note-on after the note-off was refused";
  EXPECT_EQ(log.offsWithoutOn, 0);

  Hand(synth, {reinterpret_cast<VstEvent*>(&later)});
  block();
  EXPECT_EQ(log.noteOns[70], 5);
  EXPECT_EQ(insert->RefusedEvents(), 2);

}
