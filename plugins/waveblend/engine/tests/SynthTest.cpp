// Soft synthesizers: the fixture plug-in as an instrument without inputs, its outputs played into
// the SYNTH channels connected to them, the channels' sides from the outputs' pair flags.
#include <gtest/gtest.h>

#include "main/host/vst/tests/FixtureLoader.h"
#include "plugins/waveblend/engine/tests/Console.h"

using namespace zep::mix;
using zep::mix::test::Console;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

zep::vst::fixture::Config Instrument(int outputs, int pins) {
  auto c = DefaultConfig();
  c.numInputs = 0;
  c.numOutputs = outputs;
  c.pins = pins;
  c.flags |= zep::vst::effFlagsIsSynth;
  return c;
}

IMixInsert* MakeSynth(CMixEngine* engine, const std::string& path) {
  MixInsertRequest req{4, GUID{}, path.c_str(), 0, nullptr};
  IMixInsert* synth = nullptr;
  EXPECT_EQ(engine->CreateSynth(&req, &synth), S_OK) << path;
  return synth;
}

// A note on (velocity 127) or off through the plug-in interface, as a client sends it.
void Note(IMixInsert* synth, bool on) {
  IMixVstPlugin* plugin = nullptr;
  ASSERT_EQ(synth->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin)), S_OK);
  zep::vst::VstMidiEvent event{};
  event.type = zep::vst::kVstMidiType;
  event.byteSize = sizeof event;
  event.midiData[0] = static_cast<char>(on ? 0x90 : 0x80);
  event.midiData[1] = 60;
  event.midiData[2] = 127;
  struct {
    int32_t numEvents;
    intptr_t reserved;
    zep::vst::VstEvent* events[2];
  } list{1, 0, {reinterpret_cast<zep::vst::VstEvent*>(&event), nullptr}};
  plugin->Dispatch(zep::vst::effProcessEvents, 0, 0, &list, 0.0f);
  plugin->Release();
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
