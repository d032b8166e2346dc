// VST effects as inserts: the fixture plug-in's gain and its reported delay, host requests
// passed to the model's host, the plug-in interface, pairs rebuilding it, and a Debian reverb.
#include <gtest/gtest.h>
#include <unistd.h>

#include "main/host/vst/tests/FixtureLoader.h"
#include "plugins/waveblend/engine/tests/Console.h"
#include "testing/ToolCheck.h"

using namespace zep::mix;
using zep::mix::test::Console;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

// Asks the channel for an insert of request kind 2, the plug-in named by its path. The caller owns
// the returned reference and must release it. If creation fails the pointer stays null, so each
// test checks it before going on.
IMixInsert* MakeVst(IMixChannel* c, const std::string& path, IMixVstHost* host = nullptr) {
  MixInsertRequest req{2, GUID{}, path.c_str(), 0, host};
  IMixInsert* fx = nullptr;
  EXPECT_EQ(c->CreateInsert(&req, &fx), S_OK) << path;
  return fx;
}

// Answers every request with 4242, a value that tells the tests whether the answer came from this
// host or from the plug-in object itself.
class RecordingVstHost final : public zep::com::Implements<IMixVstHost> {
 public:
  STDMETHODIMP_(intptr_t) HostRequest(int opcode, int, intptr_t, void*, float) override {
    opcodes.push_back(opcode);
    return 4242;
  }
  std::vector<int> opcodes;
};

}  // namespace

TEST(VstInsert, TheFixtureSetsItsGainAndReportsItsDelay) {
  auto config = DefaultConfig();
  config.initialDelay = 100;
  config.numParams = 1;
  Fixture fixture(config);
  Console con(1);
  // Panned to the left, the channel reaches output 0 at full level, so the expected values below
  // need no pan factor.
  con.ch[0]->SetPan(0);
  con.ToStereo(con.ch[0]);
  IMixInsert* fx = MakeVst(con.ch[0], fixture.Path());
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(con.ch[0]->SetInsert(0, fx), S_OK);
  int delay = 0, kind = -1;
  fx->GetDelay(&delay);
  EXPECT_EQ(delay, 100) << "the plug-in's initial delay";
  IMixEffectKind* k = nullptr;
  ASSERT_EQ(fx->QueryInterface(IID_IMixEffectKind, reinterpret_cast<void**>(&k)), S_OK);
  k->GetKind(&kind);
  k->Release();
  EXPECT_EQ(kind, 1);
  IMixVstPlugin* plugin = nullptr;
  ASSERT_EQ(fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin)), S_OK);
  ASSERT_EQ(plugin->SetParameter(0, 0.25f), S_OK);  // gain = 2 x the parameter
  EXPECT_FLOAT_EQ(plugin->GetParameter(0), 0.25f);
  plugin->Release();
  // A step of 0.8 comes out at half, 100 frames late.
  const auto res = con.Run({std::vector<float>(512, 0.8f)}, 512);
  // Frame 99 is the last silent one and frame 100 the first with signal, which together pin the
  // delay to exactly 100 frames.
  EXPECT_EQ(res.outputs[0][99], 0.0f);
  EXPECT_FLOAT_EQ(res.outputs[0][100], 0.4f);
  EXPECT_FLOAT_EQ(res.outputs[0][511], 0.4f);
  // Switched off, the signal passes untouched.
  fx->SetEnable(FALSE);
  // Frame 10 lies inside the 100 frames of delay, so a signal there shows that the disabled insert
  // drops its delay along with its gain.
  EXPECT_FLOAT_EQ(con.Run({std::vector<float>(256, 0.8f)}, 256).outputs[0][10], 0.8f);
  fx->Release();
}

TEST(VstInsert, HostRequestsReachTheModelsHost) {
  Fixture fixture(DefaultConfig());
  Console con(1);
  auto* host = new RecordingVstHost;
  // The test's own reference keeps the host alive after SetHost(nullptr), since its list is still
  // read then.
  host->AddRef();
  IMixInsert* fx = MakeVst(con.ch[0], fixture.Path(), host);
  ASSERT_NE(fx, nullptr);
  // Loading the plug-in may already have sent requests; clearing the list leaves only the one
  // asked for below.
  host->opcodes.clear();
  EXPECT_EQ(fixture.Ask(zep::vst::audioMasterGetTime), 4242);
  EXPECT_EQ(host->opcodes, std::vector<int>{zep::vst::audioMasterGetTime});
  // Without a host the plug-in object answers itself.
  IMixVstPlugin* plugin = nullptr;
  fx->GetEffect(IID_IMixVstPlugin, reinterpret_cast<void**>(&plugin));
  plugin->SetHost(nullptr);
  plugin->Release();
  EXPECT_NE(fixture.Ask(zep::vst::audioMasterVersion), 4242);
  // The count still standing at one proves that the second request never got to the detached host.
  EXPECT_EQ(host->opcodes.size(), 1u);
  fx->Release();
  host->Release();
  // A DMO effect does not answer the plug-in interface.
}

TEST(VstInsert, PairingRebuildsTheVstEffectForStereo) {
  auto config = DefaultConfig();
  config.numParams = 1;
  Fixture fixture(config);
  Console con(2);
  IMixInsert* fx = MakeVst(con.ch[0], fixture.Path());
  ASSERT_NE(fx, nullptr);
  con.ch[0]->SetInsert(2, fx);
  fx->Release();
  MixPairRecord records[1] = {};
  int made = 0;
  ASSERT_EQ(con.ch[0]->Pair(con.ch[1], 2, 1, records, nullptr, &made), S_OK);
  ASSERT_EQ(made, 1);
  ASSERT_EQ(records[0].status, S_OK);
  int kind = -1;
  IMixEffectKind* k = nullptr;
  ASSERT_EQ(records[0].instance->QueryInterface(IID_IMixEffectKind, reinterpret_cast<void**>(&k)), S_OK);
  k->GetKind(&kind);
  k->Release();
  EXPECT_EQ(kind, 1);
  // The record hands over a reference to the rebuilt insert, which the test gives back.
  records[0].instance->Release();
  con.ch[0]->SetPan(0);
  con.ch[1]->SetPan(kPanRight);
  con.ToStereo(con.ch[0]);
  con.ToStereo(con.ch[1]);
  // The fixture's default parameter (gain 2 x its program's value) applies to both sides.
  const auto res = con.Run({std::vector<float>(256, 0.2f), std::vector<float>(256, -0.2f)}, 256);
  // Opposite inputs through the same gain must give opposite outputs, whatever that gain is.
  // Silence would pass this too, so the next check rules it out.
  EXPECT_NEAR(res.outputs[0][50], -res.outputs[1][50], 1e-6);
  EXPECT_NE(res.outputs[0][50], 0.0f);
}

TEST(VstInsert, ARoomReverbFromTheDistributionPlaysOnAReturn) {
  const std::string room = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
  ZEP_REQUIRE_TOOL(access(room.c_str(), R_OK) == 0, "Dragonfly Room (scripts/packages/vst.txt)");
  Console con(1);
  con.ch[0]->SetSendOn(con.eff[0], TRUE, FALSE);
  con.ch[0]->SetSendLevel(con.eff[0], 101, FALSE);
  con.ToStereo(con.eff[0]);
  con.effR[0]->AssignBus(con.master, con.masterR, TRUE, FALSE);
  IMixInsert* fx = MakeVst(con.eff[0], room);
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(con.eff[0]->SetInsert(0, fx), S_OK);
  // A click, then silence: the room rings on after it.
  std::vector<float> in(48000, 0.0f);
  in[0] = 0.9f;
  const auto res = con.Run({in}, in.size(), 256);
  float late = 0;
  // The click is over after frame 0, so anything heard from frame 12000 on can only be the
  // reverb's tail.
  for (size_t i = 12000; i < 48000; ++i) late = std::max(late, std::fabs(res.outputs[0][i]) + std::fabs(res.outputs[1][i]));
  EXPECT_GT(late, 1e-5f);
  // Starts as a failure, so that S_OK can only have come from GetStatus.
  HRESULT status = E_FAIL;
  fx->GetStatus(&status);
  EXPECT_EQ(status, S_OK);
  fx->Release();
}
