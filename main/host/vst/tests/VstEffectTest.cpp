/*
 * Takes an effect through creation, preparation, processing, flushing and release, and compares
 * the results with the calls that a fixture library logged. Create must succeed before Prepare,
 * and Prepare before Process; a step taken too early returns an error. The fixture's configuration
 * is fixed when the Fixture is built, so each test fills it in first. Tests clear the log just
 * before the step they look at, so that calls from the setup do not count.
 */
#include "main/host/vst/VstEffect.h"

#include <gtest/gtest.h>

#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/tests/FixtureLoader.h"

using namespace zep::vst;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

// Inputs, outputs and flags describe the plug-in; channels is what the caller asks Prepare for.
// The two may differ, as when one channel is to feed two inputs.
struct PinRow {
  const char* name;
  int32_t inputs;
  int32_t outputs;
  int32_t flags;
  int32_t accumulateOnly;
  int32_t channels;
  bool prepares;
};

class VstEffectPins : public testing::TestWithParam<PinRow> {};

TEST_P(VstEffectPins, PrepareAcceptsOnlyLayoutsThePinsAllow) {
  const PinRow& row = GetParam();
  auto config = DefaultConfig();
  config.numInputs = row.inputs;
  config.numOutputs = row.outputs;
  config.flags = row.flags;
  config.accumulateOnly = row.accumulateOnly;
  Fixture fixture(config);
  CVstEffect effect;
  ASSERT_EQ(effect.Create(fixture.Path().c_str(), 44100, 512), S_OK);
  EXPECT_EQ(effect.Prepare(row.channels, 44100, 64), row.prepares ? S_OK : E_FAIL);
  float a[64], b[64];
  for (int i = 0; i < 64; ++i) {
    a[i] = 0.25f;
    b[i] = -0.5f;
  }
  // Holds two pointers, so a row that is to be accepted can have at most two channels.
  float* channels[2] = {a, b};
  // Called after a refused Prepare as well, because a refused layout must leave processing refused
  // too.
  const HRESULT hr = effect.Process(channels, 64, nullptr);
  if (!row.prepares) {
    EXPECT_EQ(hr, E_FAIL);
    return;
  }
  ASSERT_EQ(hr, S_OK);
  // Gain 1 at the fixture's defaults; mono feeds every input from channel 0.
  EXPECT_FLOAT_EQ(a[63], 0.25f);
  if (row.channels == 2) {
    EXPECT_FLOAT_EQ(b[63], -0.5f);
  } else {
    EXPECT_FLOAT_EQ(b[0], -0.5f);  // untouched
  }
  if (!row.accumulateOnly && row.channels == 2) {
    // The effect worked in the caller's buffers.
    const auto calls = fixture.CallsOf(-1);
    // In this log -1 marks a replacing call and -2 an accumulating one. A replacing call's value
    // is the address of its first buffer, so equality with a shows that nothing was copied.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().value, reinterpret_cast<intptr_t>(a));
  }
  // One block of 64 must reach the plug-in as a single call, not in pieces.
  EXPECT_EQ(fixture.CallsOf(row.accumulateOnly ? -2 : -1).size(), 1u);
}

// One channel into two inputs passes only with effFlagsCanMono, while a plug-in with a single
// input needs no flag. Six outputs for two channels and three channels for two pins are both
// refused.
INSTANTIATE_TEST_SUITE_P(
    Rows, VstEffectPins,
    testing::Values(PinRow{"Stereo", 2, 2, effFlagsCanReplacing, 0, 2, true},
                    PinRow{"MonoCanMono", 2, 2, effFlagsCanReplacing | effFlagsCanMono, 0, 1, true},
                    PinRow{"MonoWithoutCanMono", 2, 2, effFlagsCanReplacing, 0, 1, false},
                    PinRow{"MonoAccumulateOnly", 1, 1, 0, 1, 1, true},
                    PinRow{"StereoAccumulateOnly", 2, 2, 0, 1, 2, true},
                    PinRow{"TwoInSixOut", 2, 6, effFlagsCanReplacing, 0, 2, false},
                    PinRow{"ThreeChannels", 2, 2, effFlagsCanReplacing, 0, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VstEffect, ProcessBeforePrepareAndPastTheBlockAreRefused) {
  Fixture fixture(DefaultConfig());
  CVstEffect effect;
  // Longer than the 513 frames asked for below, so the refused size still lies within the buffers.
  float a[600] = {}, b[600] = {};
  float* channels[2] = {a, b};
  EXPECT_EQ(effect.Process(channels, 10, nullptr), E_FAIL);  // nothing created
  ASSERT_EQ(effect.Create(fixture.Path().c_str(), 44100, 512), S_OK);
  EXPECT_EQ(effect.Process(channels, 10, nullptr), E_FAIL);
  ASSERT_EQ(effect.Prepare(2, 44100, 512), S_OK);
  fixture.ClearLog();
  int32_t out = 0;
  // One frame past the prepared 512 is a bad argument, unlike the E_FAIL for a missing step, and
  // the plug-in must not be called for it. Exactly 512 passes.
  EXPECT_EQ(effect.Process(channels, 513, &out), E_INVALIDARG);
  EXPECT_TRUE(fixture.CallsOf(-1).empty());
  EXPECT_EQ(effect.Process(channels, 512, &out), S_OK);
  EXPECT_EQ(out, 512);
  EXPECT_EQ(effect.Process(nullptr, 10, nullptr), E_FAIL);
}

TEST(VstEffect, CreateFailsForANonPluginAndLaterCallsFail) {
  CVstEffect effect;
  EXPECT_EQ(effect.Create("/nonexistent/x.so", 44100, 512), E_FAIL);
  CVstPlugin* plugin = nullptr;
  EXPECT_EQ(effect.GetPlugin(&plugin), E_FAIL);
  // A null out pointer gets its own error, even when there is no plug-in to hand out.
  EXPECT_EQ(effect.GetPlugin(nullptr), E_POINTER);
  EXPECT_EQ(effect.Prepare(2, 44100, 512), E_FAIL);
  EXPECT_EQ(effect.Flush(), E_FAIL);
  EXPECT_EQ(effect.Discontinuity(), E_FAIL);
  EXPECT_EQ(effect.GetLatency(), 0);
}

TEST(VstEffect, FlushRestartsMainsOnlyWhenTheyWereOn) {
  Fixture fixture(DefaultConfig());
  CVstEffect effect;
  ASSERT_EQ(effect.Create(fixture.Path().c_str(), 44100, 512), S_OK);
  ASSERT_EQ(effect.Prepare(2, 44100, 512), S_OK);
  fixture.ClearLog();
  EXPECT_EQ(effect.Flush(), S_OK);
  auto mains = fixture.CallsOf(effMainsChanged);
  ASSERT_EQ(mains.size(), 2u);
  // Mains go off and on again, in that order, since Prepare had left them on.
  EXPECT_EQ(mains[0].value, 0);
  EXPECT_EQ(mains[1].value, 1);
  CVstPlugin* plugin = nullptr;
  ASSERT_EQ(effect.GetPlugin(&plugin), S_OK);
  plugin->SetMains(FALSE);
  fixture.ClearLog();
  EXPECT_EQ(effect.Flush(), S_OK);
  mains = fixture.CallsOf(effMainsChanged);
  ASSERT_EQ(mains.size(), 1u);
  // With mains already off, the 0 is still sent but no 1 follows, so a flush never switches on an
  // effect that was off.
  EXPECT_EQ(mains[0].value, 0);
  EXPECT_FALSE(effect.GetModule()->IsMainsOn());
}

TEST(VstEffect, FreeBuffersDisconnectsAndClosesOnDestruction) {
  auto config = DefaultConfig();
  Fixture fixture(config);
  {
    CVstEffect effect;
    ASSERT_EQ(effect.Create(fixture.Path().c_str(), 44100, 512), S_OK);
    ASSERT_EQ(effect.Prepare(2, 48000, 256), S_OK);
    // The values given to Prepare replace the 44100 and 512 given to Create.
    EXPECT_EQ(effect.GetModule()->GetBlockSize(), 256);
    EXPECT_EQ(effect.GetModule()->GetSampleRate(), 48000u);
    fixture.ClearLog();
    EXPECT_EQ(effect.FreeBuffers(), S_OK);
    // Passes as well if no block size is sent at all; what must not happen is a size of 0.
    for (const auto& call : fixture.CallsOf(effSetBlockSize)) EXPECT_NE(call.value, 0);
    EXPECT_EQ(effect.GetModule()->GetBlockSize(), 256);
    EXPECT_TRUE(effect.GetModule()->IsPinUnconnected(0, FALSE));
    fixture.ClearLog();
  }
  // The log was emptied before the scope ended, so this entry comes from the effect's destructor.
  // The fixture is declared outside the scope and can still be read.
  EXPECT_EQ(fixture.Opcodes().back(), effClose);
}

}  // namespace
