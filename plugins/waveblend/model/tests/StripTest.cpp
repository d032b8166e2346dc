// Strips of the main unit: clamped pans and their reports, forced EFF sends, ports of pairs and
// of the MASTER, solo on kinds without it, meter steps, pairs made and parted with their
// effects and the effects' settings, effect slots switched by an equal spec.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "platform/win32/Global.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"

using namespace zep::mixer;
using zep::mixer::test::ModelTest;
using zep::mixer::test::SetLevel;

namespace {

constexpr MixerUnitAddress kCh1{kCh, 0, 0};

// While set, the task allocator refuses this thread's requests (the pair records of the model).
thread_local bool g_refuseTaskMemory = false;


}  // namespace

// The program's task allocator, which the test can make refuse.
extern "C" LPVOID CoTaskMemAlloc(SIZE_T size) {
  using Alloc = LPVOID (*)(SIZE_T);
  static const auto next = reinterpret_cast<Alloc>(dlsym(RTLD_NEXT, "CoTaskMemAlloc"));
  return g_refuseTaskMemory ? nullptr : next(size);
}

TEST_F(ModelTest, PansAndBalanceAreClampedAndReportedAsSet) {
  const struct {
    int kind;
    void (CMixerStrip::*set)(int, int);
    uint32_t code;
    int given, reported;
  } cases[] = {
      {kCh, &CMixerStrip::SetPan, kParamPan, 0, 1},          {kCh, &CMixerStrip::SetPan, kParamPan, 200, 127},
      {kCh, &CMixerStrip::SetPan, kParamPan, 64, 64},        {kMaster, &CMixerStrip::SetBalance, kParamBalance, -5, 1},
      {kMaster, &CMixerStrip::SetBalance, kParamBalance, 128, 127}, {kEff, &CMixerStrip::SetPanR, kParamPanR, 300, 127},
  };
  for (const auto& c : cases) {
    host.Clear();
    CMixerStrip* s = Strip(c.kind, 0);
    (s->*c.set)(c.given, 1);
    const auto r = host.Of(s->Address(), c.code);
    ASSERT_EQ(r.size(), 1u) << c.given;
    EXPECT_EQ(r[0].value, c.reported) << c.given;
    EXPECT_EQ(r[0].extra, 1);
    const int now = c.code == kParamBalance ? s->GetBalance() : c.code == kParamPanR ? s->GetPanR() : s->GetPan();
    EXPECT_EQ(now, c.reported) << c.given;
  }
}

TEST_F(ModelTest, AnEffectReturnSendsOnlyToLaterReturns) {
  CMixerStrip* eff2 = Strip(kEff, 1);
  host.Clear();
  eff2->SetEffSendOn(0, TRUE, 1, FALSE);
  eff2->SetEffSendLevel(0, 100, 1, FALSE);
  eff2->SetEffSendOn(2, TRUE, 1, FALSE);
  const auto on = host.Of(eff2->Address(), kParamEffSendOn);
  ASSERT_EQ(on.size(), 2u);
  EXPECT_EQ(on[0].value, 0) << "to EFF 1: forced off";
  EXPECT_EQ(on[1].value, 127);
  EXPECT_EQ(host.Of(eff2->Address(), kParamEffSendLevel)[0].value, 0);
  EXPECT_FALSE(eff2->GetEffSendOn(0));
  EXPECT_TRUE(eff2->GetEffSendOn(2));
}

TEST_F(ModelTest, OutputPortsOfTheMasterAndOfPairs) {
  host.defaultOutput = 2;
  CMixerStrip* master = Strip(kMaster, 0);
  master->SetOutputPort(-1);
  EXPECT_EQ(master->GetOutputPort(), 2) << "the document's default";
  int right = 0;
  master->Partner()->Channel()->GetOutputPort(&right);
  EXPECT_EQ(right, 3);
  // An EFF strip never has one.
  Strip(kEff, 0)->SetOutputPort(6);
  EXPECT_EQ(Strip(kEff, 0)->GetOutputPort(), -1);

  ASSERT_TRUE(mixer->SetPair({kCh, 0, 2}, TRUE));
  CMixerStrip* ch3 = Strip(kCh, 2);
  CMixerStrip* ch4 = Strip(kCh, 3);
  ch4->SetOutputPort(4);
  EXPECT_EQ(ch4->GetOutputPort(), 5);
  ch3->SetOutputPort(5);
  EXPECT_EQ(ch3->GetOutputPort(), 4);
}

TEST_F(ModelTest, SoloOnlyOnChannelsAndItSilencesTheOthers) {
  host.Clear();
  Strip(kBus, 0)->SetSolo(TRUE, 1, FALSE);
  EXPECT_TRUE(host.reports.empty());
  EXPECT_EQ(mixer->SoloCount(), 0);

  // CH1 and CH3 (unpaired, centre) on the stereo bus; a solo on CH3 leaves it alone.
  const float centre = 1.0f;  // a centred strip plays whole on both sides
  auto out = Play({0.5f, 0.0f, 0.25f});
  EXPECT_NEAR(out[0], (0.5f + 0.25f) * centre, 1e-6);
  mixer->SetSolo({kCh, 0, 2}, TRUE, 1, TRUE);
  EXPECT_EQ(mixer->SoloCount(), 1);
  out = Play({0.5f, 0.0f, 0.25f});
  EXPECT_NEAR(out[0], 0.25f * centre, 1e-6);
  // A muted strip with solo still plays; without solo the mute holds again.
  mixer->SetMute({kCh, 0, 2}, TRUE, 1, TRUE);
  out = Play({0.5f, 0.0f, 0.25f});
  EXPECT_NEAR(out[0], 0.25f * centre, 1e-6);
  mixer->SetSolo({kCh, 0, 2}, FALSE, 1, TRUE);
  out = Play({0.5f, 0.0f, 0.25f});
  EXPECT_NEAR(out[0], 0.5f * centre, 1e-6);
  mixer->RemoveSolo();
  EXPECT_EQ(mixer->SoloCount(), 0);
}

TEST(MeterSteps, LevelsToSteps) {
  const struct {
    float level;
    int step;
  } cases[] = {{1.0f, 31},    {0.5f, 25},       {1.5f, 32},      {0.0f, 0},          {0.1585f, 16} /* -16 dB */,
               {0.1400f, 15} /* -17.1 */, {0.1122f, 14} /* -19 */, {0.0016f, 3} /* -55.9 */, {0.00126f, 2} /* -58 */,
               {0.00089f, 1} /* -61 */, {0.00024f, 0} /* -72.4 */, {0.9f, 31} /* -0.9 */};
  for (const auto& c : cases) EXPECT_EQ(CMixerStrip::MeterStep(c.level), c.step) << c.level;
}

// Each strip kind's bit of the mixer's metering options switches the meters of that kind of
// engine channel alone; the options are kept once the engine has them.
TEST_F(ModelTest, EachMeteringBitSwitchesItsOwnKindOfStrip) {
  namespace mix = zep::mix;
  const struct {
    int bits;
    std::array<bool, mix::kKindCount> on;  // by engine kind: CH, EFF, AUX, BUS, MASTER, SYNTH
  } cases[] = {
      {kCh, {true, false, false, false, false, false}},    {kEff, {false, true, false, false, false, false}},
      {kAux, {false, false, true, false, false, false}},   {kBus, {false, false, false, true, false, false}},
      {kMaster, {false, false, false, false, true, false}}, {kSynth, {false, false, false, false, false, true}},
      {kEveryKind, {true, true, true, true, true, true}},  {0, {false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    mixer->SetEngineOptions(c.bits);
    EXPECT_EQ(mixer->EngineOptions(), c.bits);
    for (int kind = 0; kind < mix::kKindCount; ++kind) EXPECT_EQ(engine->KindMetering(kind), c.on[kind]) << "engine kind " << kind;
  }
}

TEST_F(ModelTest, MetersReadTheEngineLevelsAndHoldThePeak) {
  mixer->SetEngineOptions(kEveryKind);
  mixer->SetPan(kCh1, 1, 0);
  Play({1.0f});
  mixer->UpdateMeters(FALSE);
  int level = 0, peak = 0;
  mixer->GetMeter(kCh1, &level, &peak);
  EXPECT_EQ(level, 31);
  Play({0.5f});
  mixer->UpdateMeters(FALSE);
  mixer->GetMeter(kCh1, &level, &peak);
  EXPECT_EQ(level, 25);
  EXPECT_EQ(peak, 31) << "held";
  int l = 0, r = 0, pl = 0, pr = 0;
  mixer->GetStereoMeter({kMaster, 0, 0}, &l, &r, &pl, &pr);
  EXPECT_EQ(l, 25) << "hard left";
  EXPECT_EQ(r, 0);
  // A strip without a partner: its own steps and 0 on the right.
  mixer->GetStereoMeter(kCh1, &l, &r, &pl, &pr);
  EXPECT_EQ(l, 25);
  EXPECT_EQ(r, 0);
}

TEST_F(ModelTest, PairingWithTheLeftFirstTakesItsSettingsAndEffects) {
  const MixerUnitAddress ch3{kCh, 0, 2}, ch4{kCh, 0, 3};
  mixer->SetMute(ch3, TRUE, 0, FALSE);
  mixer->SetSolo(ch3, TRUE, 0, FALSE);
  mixer->SetInputPort(ch3, 5, 1);
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec(ch3, 1, &level);
  SetLevel(Strip(kCh, 2)->GetInsert(1), 0.25f);
  host.pairAnswer = 1;
  ASSERT_TRUE(mixer->SetPair(ch3, TRUE));
  CMixerStrip* l = Strip(kCh, 2);
  CMixerStrip* r = Strip(kCh, 3);
  EXPECT_TRUE(l->IsPaired());
  EXPECT_TRUE(r->IsPaired());
  EXPECT_TRUE(r->IsMuted());
  EXPECT_TRUE(r->IsSolo());
  EXPECT_EQ(l->GetInputPort(), 4);
  EXPECT_EQ(l->GetPan(), 1);
  EXPECT_EQ(r->GetPan(), 127);
  InsertEffectState sl{}, sr{};
  l->GetInsertState(1, &sl);
  r->GetInsertState(1, &sr);
  EXPECT_EQ(sl.kind, 1);
  EXPECT_EQ(sl.index, 2);
  EXPECT_EQ(std::memcmp(&sl, &sr, sizeof sl), 0) << "the right side reports the left side's effects";
  EXPECT_EQ(r->GetInsert(1), nullptr);
  // The rebuilt stereo effect kept the level: both sides play at a quarter.
  mixer->SetMute(ch3, FALSE, 0, TRUE);
  mixer->SetSolo(ch3, FALSE, 0, TRUE);
  const auto out = Play({0.0f, 0.0f, 0.8f, -0.4f});
  EXPECT_NEAR(out[0], 0.2f, 1e-6);
  EXPECT_NEAR(out[1], -0.1f, 1e-6);
  (void)ch4;
}

TEST_F(ModelTest, PartingAPairLeavesBothSidesWithTheEffectAndCentredPans) {
  const MixerUnitAddress ch1{kCh, 0, 0};
  ASSERT_TRUE(mixer->SetPair(ch1, TRUE));
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec(ch1, 0, &level);
  SetLevel(Strip(kCh, 0)->GetInsert(0), 0.5f);
  ASSERT_TRUE(mixer->SetPair(ch1, FALSE));
  for (int i : {0, 1}) {
    CMixerStrip* s = Strip(kCh, i);
    EXPECT_FALSE(s->IsPaired()) << i;
    EXPECT_EQ(s->GetPan(), 64) << i;
    InsertEffectState st{};
    s->GetInsertState(0, &st);
    EXPECT_EQ(st.kind, 1) << i;
    EXPECT_EQ(st.index, 2) << i;
    EXPECT_TRUE(st.enabled) << i;
  }
  mixer->SetPan(ch1, 1, 0);
  mixer->SetPan({kCh, 0, 1}, 127, 0);
  const auto out = Play({0.8f, -0.4f});
  EXPECT_NEAR(out[0], 0.4f, 1e-6) << "the copy kept the level";
  EXPECT_NEAR(out[1], -0.2f, 1e-6);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ModelTest, AnEqualSpecOnlySwitchesAndKeepsTheSettings) {
  const InsertEffectSpec level{1, 2};
  CMixerStrip* ch1 = Strip(kCh, 0);
  ch1->SetInsertBySpec(0, &level, TRUE);
  SetLevel(ch1->GetInsert(0), 0.5f);
  CInsertEffect* before = ch1->GetInsert(0);
  ch1->SetInsertBySpec(0, &level, FALSE);
  EXPECT_EQ(ch1->GetInsert(0), before);
  EXPECT_FALSE(before->IsOn());
  ch1->SetInsertBySpec(0, &level, TRUE);
  mixer->SetPan(kCh1, 1, 0);
  EXPECT_NEAR(Play({0.8f})[0], 0.4f, 1e-6);
  // Another spec replaces it; a spec that cannot be made leaves the slot empty; kind 0 empties.
  const InsertEffectSpec half{1, 0}, refused{1, 3}, none{0, 0};
  ch1->SetInsertBySpec(0, &half, TRUE);
  EXPECT_NEAR(Play({0.8f})[0], 0.4f, 1e-6);
  ch1->SetInsertBySpec(1, &refused, TRUE);
  EXPECT_EQ(ch1->GetInsert(1), nullptr);
  ch1->SetInsertBySpec(0, &none, TRUE);
  EXPECT_EQ(ch1->GetInsert(0), nullptr);
  EXPECT_NEAR(Play({0.8f})[0], 0.8f, 1e-6);
  // Slots beyond 0..3 do nothing.
  ch1->SetInsertBySpec(4, &half, TRUE);
  ch1->SetInsertBySpec(-1, &half, TRUE);
  EXPECT_EQ(ch1->CountInserts(), 0);
}

// A stored effect record given to a slot: the same effect only switches (its settings stay), any
// other record makes a new effect or, when it cannot, leaves the slot empty; kind 0 empties it.
TEST_F(ModelTest, AnEffectRecordSwitchesReplacesOrEmptiesASlot) {
  const InsertEffectSpec level{1, 2};
  CMixerStrip* ch1 = Strip(kCh, 0);
  mixer->SetPan(kCh1, 1, 0);
  // The slot's effect plays at a quarter; a new level effect at its own level, the half-gain one
  // at a half, no effect (or one switched off) at the full level.
  struct Case {
    const char* what;
    std::function<void(InsertEffectInfo&)> change;
    int kind;
    BOOL on;
    float out;
  };
  const Case cases[] = {
      {"the same effect, off", [](InsertEffectInfo& i) { i.enabled = 0; }, 1, FALSE, 0.8f},
      {"the same effect under another name", [](InsertEffectInfo& i) { i.name = "other"; }, 1, TRUE, 0.2f},
      {"another place in the list", [](InsertEffectInfo& i) { i.index = 0; }, 1, TRUE, 0.8f},
      {"another class", [](InsertEffectInfo& i) { i.clsid = zep::dmofixture::CLSID_FloatGainDmo; }, 1, TRUE, 0.4f},
      {"a VST effect at the same place", [](InsertEffectInfo& i) { i.kind = 2; }, 0, FALSE, 0.8f},
      {"kind 0", [](InsertEffectInfo& i) { i.kind = 0; }, 0, FALSE, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ch1->SetInsertBySpec(0, &level, TRUE);
    SetLevel(ch1->GetInsert(0), 0.25f);
    InsertEffectInfo info;
    ch1->GetInsertInfo(0, &info);
    c.change(info);
    ch1->SetInsertInfo(0, &info);
    InsertEffectState state{};
    ch1->GetInsertState(0, &state);
    EXPECT_EQ(state.kind, c.kind);
    EXPECT_EQ(state.enabled, c.on);
    EXPECT_NEAR(Play({0.8f})[0], c.out, 1e-6);
    ch1->SetInsertBySpec(0, nullptr, TRUE);
  }

  // The right side of a pair gives the record to the left side, which holds the pair's effects;
  // an AUX strip takes none.
  ASSERT_TRUE(mixer->SetPair(kCh1, TRUE));
  InsertEffectInfo info;
  info.kind = 1;
  info.index = 2;
  info.clsid = zep::dmofixture::CLSID_PagedDmo;
  info.enabled = 1;
  Strip(kCh, 1)->SetInsertInfo(3, &info);
  EXPECT_EQ(Strip(kCh, 1)->GetInsert(3), nullptr);
  ASSERT_NE(ch1->GetInsert(3), nullptr);
  InsertEffectInfo read;
  Strip(kCh, 1)->GetInsertInfo(3, &read);
  EXPECT_TRUE(CInsertEffect::SameEffect(read, info));
  Strip(kAux, 0)->SetInsertInfo(0, &info);
  EXPECT_EQ(Strip(kAux, 0)->GetInsert(0), nullptr);
}

// An insert's editor hears of what changes its effect: switched on or off (the strip's delay is
// then told again), its program, its program's name, settings loaded into it.
// A DMO effect put into a slot starts on the program "Init", also where it replaces one that
// was renamed, and is stored with it.
TEST_F(ModelTest, ANewDmoInsertsProgramIsInit) {
  const InsertEffectSpec level{1, 2}, gain{1, 0};
  CMixerStrip* ch2 = Strip(kCh, 1);
  ch2->SetInsertBySpec(0, &level, TRUE);
  CInsertEffect* fx = ch2->GetInsert(0);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->ProgramName(), "Init");
  InsertEffectInfo info;
  fx->GetInfo(&info);
  EXPECT_EQ(info.programName, "Init");
  fx->SetProgramName("Wide room");
  ch2->SetInsertBySpec(0, &gain, TRUE);
  ASSERT_NE(ch2->GetInsert(0), nullptr);
  EXPECT_EQ(ch2->GetInsert(0)->ProgramName(), "Init");
}

TEST_F(ModelTest, AnInsertsEditorIsToldOfItsEffectsChanges) {
  const InsertEffectSpec level{1, 2};
  CMixerStrip* ch2 = Strip(kCh, 1);
  ch2->SetInsertBySpec(3, &level, TRUE);
  CInsertEffect* fx = ch2->GetInsert(3);
  ASSERT_NE(fx, nullptr);
  host.Clear();
  const std::string forty(40, 'n');
  const struct {
    const char* what;
    std::function<void()> change;
    int notice;
  } kCases[] = {
      {"off", [&] { ch2->SetInsertOn(3, FALSE, 1); }, kNoticeStateChanged},
      {"on", [&] { ch2->SetInsertOn(3, TRUE, 1); }, kNoticeStateChanged},
      {"program 1 (kept 0)", [&] { fx->SetProgram(1); }, kNoticeProgramChanged},
      {"a long name", [&] { fx->SetProgramName(forty); }, kNoticeNameChanged},
      {"settings", [&] { SetLevel(fx, 0.25f); }, kNoticePresetLoaded},
  };
  for (const auto& c : kCases) {
    host.Clear();
    c.change();
    EXPECT_EQ(host.notices, (std::vector<std::array<int, 4>>{{kCh, 1, 3, c.notice}})) << c.what;
  }
  EXPECT_EQ(fx->Program(), 0);
  EXPECT_EQ(fx->ProgramName(), forty.substr(0, 31));
  // Switching told the host the channel's delay again (the test effects add none).
  host.Clear();
  ch2->SetInsertOn(3, FALSE, 1);
  EXPECT_EQ(host.delays, (std::vector<std::pair<int, int>>{{1, 0}}));
}

// A DMO effect that leaves its slot, removed or replaced by another, closes its editor with it;
// switching it on or off with an equal spec keeps it, and an empty slot has nothing to close.
TEST_F(ModelTest, ADmoEffectLeavingItsSlotClosesItsEditor) {
  const InsertEffectSpec level{1, 2}, gain{1, 0}, none{0, 0};
  CMixerStrip* ch2 = Strip(kCh, 1);
  const std::vector<std::array<int, 3>> slot2{{kCh, 1, 2}};
  const struct {
    const char* what;
    const InsertEffectSpec* before;  // the slot's effect first (null: empty)
    const InsertEffectSpec* spec;
    BOOL on;
    std::vector<std::array<int, 3>> closed;
  } kCases[] = {
      {"removed", &level, &none, TRUE, slot2},
      {"removed by a null spec", &level, nullptr, TRUE, slot2},
      {"another effect put in", &level, &gain, TRUE, slot2},
      {"the same effect switched off", &level, &level, FALSE, {}},
      {"an empty slot emptied", nullptr, &none, TRUE, {}},
  };
  for (const auto& c : kCases) {
    ch2->SetInsertBySpec(2, c.before ? c.before : &none, TRUE);
    host.Clear();
    ch2->SetInsertBySpec(2, c.spec, c.on);
    EXPECT_EQ(host.closed, c.closed) << c.what;
  }
  // The mixer's own end takes the editors of the effects it still holds.
  mixer->SetInsertBySpec({kCh, 0, 3}, 0, &level);
  host.Clear();
  mixer.reset();
  EXPECT_EQ(host.closed, (std::vector<std::array<int, 3>>{{kCh, 3, 0}}));
}

// An effect that cannot take the stream's rate is off and plays nothing; switching it on is
// refused, and a switch of the user's says why with the effect's name. Back at a rate it takes, it
// switches on again.
TEST_F(ModelTest, AnEffectThatCannotTakeTheStreamsRateRefusesToSwitchOnAndTheUserIsTold) {
  const MixerAudioFormat at44{1, 44100, 0, 256, 0, 0, 2, 0, 8, 0, 0}, at48{1, 48000, 0, 256, 0, 0, 2, 0, 8, 0, 0};
  ASSERT_EQ(engine->SetAudioFormat(&at44), S_OK);
  const InsertEffectSpec only44{1, 4};
  CMixerStrip* ch1 = Strip(kCh, 0);
  ch1->SetInsertBySpec(0, &only44, TRUE);
  CInsertEffect* fx = ch1->GetInsert(0);
  ASSERT_NE(fx, nullptr);
  mixer->SetPan(kCh1, 1, 0);
  EXPECT_NEAR(Play({0.8f})[0], 0.4f, 1e-6);
  EXPECT_NE(engine->SetAudioFormat(&at48), S_OK);
  EXPECT_FALSE(fx->IsOn());
  EXPECT_NEAR(Play({0.8f})[0], 0.8f, 1e-6) << "an effect off plays nothing";
  const struct {
    BOOL on;
    int extra;
    bool told;
  } kSwitches[] = {{TRUE, 1, true}, {TRUE, 0, false}, {FALSE, 1, false}, {TRUE, 2, true}};
  for (const auto& c : kSwitches) {
    SCOPED_TRACE(testing::Message() << "on " << c.on << ", source " << c.extra);
    host.Clear();
    mixer->SetInsertOn(kCh1, 0, c.on, c.extra);
    EXPECT_FALSE(fx->IsOn());
    const auto told = c.told ? std::vector<std::pair<UINT, std::string>>{{kStrInvalidEffect, "dmo 1/4"}}
                             : std::vector<std::pair<UINT, std::string>>{};
    EXPECT_EQ(host.errors, told);
    const auto reports = host.Of(kCh1, kParamInsertOn);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].value, 0);
  }
  ASSERT_EQ(engine->SetAudioFormat(&at44), S_OK);
  host.Clear();
  mixer->SetInsertOn(kCh1, 0, TRUE, 1);
  EXPECT_TRUE(fx->IsOn());
  EXPECT_TRUE(host.errors.empty());
  EXPECT_NEAR(Play({0.8f})[0], 0.4f, 1e-6);
}

// An effect the engine cannot make again for the pair's new layout (one that takes 44.1 kHz only,
// in a 48 kHz stream) leaves its slot when the pair is made or parted; the others stay, and the
// user is told once.
TEST_F(ModelTest, AnEffectThatCannotBeMadeAgainForAPairLeavesItsSlotAndTheUserIsToldOnce) {
  const MixerAudioFormat at44{1, 44100, 0, 256, 0, 0, 2, 0, 8, 0, 0}, at48{1, 48000, 0, 256, 0, 0, 2, 0, 8, 0, 0};
  const InsertEffectSpec only44{1, 4}, level{1, 2};
  struct Case {
    const char* what;
    bool pairedFirst;  // the pair is made at 44.1 kHz, then parted at 48 kHz
  };
  for (const Case& c : {Case{"made", false}, Case{"parted", true}}) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(engine->SetAudioFormat(&at44), S_OK);
    if (c.pairedFirst) {
      ASSERT_TRUE(mixer->SetPair(kCh1, TRUE));
    }
    mixer->SetInsertBySpec(kCh1, 0, &only44);
    mixer->SetInsertBySpec(kCh1, 2, &level);
    ASSERT_NE(Strip(kCh, 0)->GetInsert(0), nullptr);
    EXPECT_NE(engine->SetAudioFormat(&at48), S_OK);
    host.Clear();
    ASSERT_TRUE(mixer->SetPair(kCh1, !c.pairedFirst));
    EXPECT_EQ(host.messages, std::vector<UINT>{kStrRemovedEffects});
    for (int i : {0, 1}) {
      InsertEffectState dropped{}, kept{};
      Strip(kCh, i)->GetInsertState(0, &dropped);
      Strip(kCh, i)->GetInsertState(2, &kept);
      EXPECT_EQ(dropped.kind, 0) << i;
      EXPECT_EQ(kept.kind, 1) << i;
      EXPECT_EQ(kept.index, 2) << i;
    }
    // Apart again for the next case, the slots emptied.
    if (!c.pairedFirst) {
      ASSERT_TRUE(mixer->SetPair(kCh1, FALSE));
    }
    for (int i : {0, 1})
      for (int slot = 0; slot < 4; ++slot) mixer->SetInsertBySpec({kCh, 0, i}, slot, nullptr);
  }
}

TEST_F(ModelTest, ObjectsWithoutTheKindQueryAreDmoEffects) {
  IUnknown* plain = nullptr;
  ASSERT_EQ(CoCreateInstance(zep::dmofixture::CLSID_FloatGainDmo, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                             reinterpret_cast<void**>(&plain)),
            S_OK);
  EXPECT_EQ(CInsertEffect::ClassifyObject(plain), 1);
  plain->Release();
  EXPECT_EQ(CInsertEffect::ClassifyObject(nullptr), 0);
}

TEST_F(ModelTest, PairedAuxSendsAreMirroredAndPairedBusesTakeBothSides) {
  ASSERT_TRUE(mixer->SetPair({kAux, 0, 0}, TRUE));
  mixer->SetAuxSendLevel(kCh1, 0, 90, TRUE, 1, FALSE);
  EXPECT_EQ(Strip(kCh, 0)->GetAuxSendLevel(0), 90);
  EXPECT_EQ(Strip(kCh, 0)->GetAuxSendLevel(1), 90);
  mixer->SetAuxSendLevel(kCh1, 2, 70, TRUE, 1, FALSE);
  EXPECT_EQ(Strip(kCh, 0)->GetAuxSendLevel(3), 0) << "AUX 3 and 4 are no pair";

  ASSERT_TRUE(mixer->SetPair({kBus, 0, 0}, TRUE));
  mixer->SetRouting(kCh1, 0, TRUE, FALSE);
  EXPECT_TRUE(Strip(kCh, 0)->GetBusAssign(0));
  EXPECT_TRUE(Strip(kCh, 0)->GetBusAssign(1));
  // Target 4 is the stereo bus, 7 the direct out.
  mixer->SetRouting(kCh1, 4, FALSE, FALSE);
  EXPECT_FALSE(Strip(kCh, 0)->GetStereoAssign());
  mixer->SetRouting(kCh1, 7, TRUE, FALSE);
  EXPECT_TRUE(Strip(kCh, 0)->GetDirectOut());
}

// How the user chose to pair CH 3 and CH 4 decides which side's settings the pair keeps.
TEST_F(ModelTest, EachWayOfPairingSettlesBothSidesItsOwnWay) {
  const MixerUnitAddress ch3{kCh, 0, 2}, ch4{kCh, 0, 3};
  struct Case {
    int answer;
    BOOL mute, solo;
    int inputPort, outputPort;
    BOOL directOut;
    int volume;
  };
  const Case cases[] = {
      // Reset both: nothing muted or soloed, the document's input port, no output port, volume 101.
      {0, FALSE, FALSE, 2, -1, FALSE, 101},
      // R settings take priority: CH 4's mute, solo, ports (the even input) and direct out.
      {2, FALSE, TRUE, 6, 6, TRUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    if (Strip(kCh, 2)->IsPaired()) {
      ASSERT_TRUE(mixer->SetPair(ch3, FALSE));
    }
    host.defaultInput = 2;
    CMixerStrip* l = Strip(kCh, 2);
    CMixerStrip* r = Strip(kCh, 3);
    mixer->SetMute(ch3, TRUE, 0, FALSE);
    mixer->SetSolo(ch3, FALSE, 0, FALSE);
    mixer->SetMute(ch4, FALSE, 0, FALSE);
    mixer->SetSolo(ch4, TRUE, 0, FALSE);
    mixer->SetInputPort(ch3, 5, 1);
    mixer->SetInputPort(ch4, 7, 1);
    l->SetOutputPort(2);
    r->SetOutputPort(6);
    l->SetDirectOut(FALSE, FALSE);
    r->SetDirectOut(TRUE, FALSE);
    mixer->SetVolume(ch3, 90, 0, FALSE);
    host.pairAnswer = c.answer;
    ASSERT_TRUE(mixer->SetPair(ch3, TRUE));
    for (CMixerStrip* s : {l, r}) {
      EXPECT_EQ(s->IsMuted(), c.mute);
      EXPECT_EQ(s->IsSolo(), c.solo);
      EXPECT_EQ(s->GetDirectOut(), c.directOut);
      EXPECT_EQ(s->GetInputMode(), 0) << "a pair plays its input in stereo";
    }
    int mode = -1;
    EXPECT_EQ(l->GetInputPort(&mode), c.inputPort);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(l->GetOutputPort(), c.outputPort);
    EXPECT_EQ(l->GetVolume(), c.volume);
    EXPECT_EQ(l->GetPan(), 1);
    EXPECT_EQ(r->GetPan(), 127);
  }
}

// Strips with no input of their own take the stereo input mode when paired all the same; the
// mode is stored with the strip.
TEST_F(ModelTest, APairedStripWithoutAnInputKeepsTheStereoInputMode) {
  for (int answer : {0, 1, 2}) {
    for (int kind : {kBus, kAux}) {
      SCOPED_TRACE(testing::Message() << "answer " << answer << " kind " << kind);
      const MixerUnitAddress left{kind, 0, 0};
      if (Strip(kind, 0)->IsPaired()) {
        ASSERT_TRUE(mixer->SetPair(left, FALSE));
      }
      EXPECT_EQ(Strip(kind, 0)->GetInputMode(), 1);
      host.pairAnswer = answer;
      ASSERT_TRUE(mixer->SetPair(left, TRUE));
      for (int i : {0, 1}) {
        EXPECT_EQ(Strip(kind, i)->GetInputMode(), 0) << i;
        EXPECT_EQ(Strip(kind, i)->GetInputPort(), -1) << i;
      }
    }
  }
}

// Pairing an AUX or a BUS brings every channel's sends or assignments to it in line.
TEST_F(ModelTest, PairingAnAuxOrABusBringsTheChannelsSendsToItInLine) {
  struct Case {
    int answer;
    BOOL on[2], post[2];
    int level[2];
    BOOL bus[2];
    BOOL wantOn, wantPost;
    int wantLevel;
    BOOL wantBus;
  };
  const Case cases[] = {
      // Reset both: sends off, post, level 0; no assignment.
      {0, {TRUE, TRUE}, {FALSE, FALSE}, {90, 30}, {TRUE, TRUE}, FALSE, TRUE, 0, FALSE},
      // L settings take priority: the left AUX's send and the left BUS's assignment.
      {1, {TRUE, FALSE}, {FALSE, TRUE}, {90, 30}, {TRUE, FALSE}, TRUE, FALSE, 90, TRUE},
      // R settings take priority: the right side's.
      {2, {TRUE, FALSE}, {FALSE, TRUE}, {90, 30}, {TRUE, FALSE}, FALSE, TRUE, 30, FALSE},
  };
  const MixerUnitAddress aux1{kAux, 0, 0}, bus1{kBus, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    for (const MixerUnitAddress& a : {aux1, bus1})
      if (mixer->FindStrip(a.kind, 0)->IsPaired()) {
        ASSERT_TRUE(mixer->SetPair(a, FALSE));
      }
    for (int strip : {kCh, kEff}) {
      CMixerStrip* s = Strip(strip, 0);
      for (int n : {0, 1}) {
        s->SetAuxSendOn(n, c.on[n], FALSE, 0, FALSE);
        s->SetAuxSendPost(n, c.post[n], FALSE, 0, FALSE);
        s->SetAuxSendLevel(n, c.level[n], FALSE, 0, FALSE);
        s->SetBusAssign(n, c.bus[n], FALSE);
      }
    }
    host.pairAnswer = c.answer;
    ASSERT_TRUE(mixer->SetPair(aux1, TRUE));
    ASSERT_TRUE(mixer->SetPair(bus1, TRUE));
    for (int strip : {kCh, kEff}) {
      CMixerStrip* s = Strip(strip, 0);
      for (int n : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "kind " << strip << " send " << n);
        EXPECT_EQ(s->GetAuxSendOn(n), c.wantOn);
        EXPECT_EQ(s->GetAuxSendPost(n), c.wantPost);
        EXPECT_EQ(s->GetAuxSendLevel(n), c.wantLevel);
        if (strip == kCh) {
          EXPECT_EQ(s->GetBusAssign(n), c.wantBus);
        }
      }
    }
  }
}
TEST_F(ModelTest, LockedStripsRefuseInputAndPairingChanges) {
  CMixerStrip* ch1 = Strip(kCh, 0);
  ch1->SetLock(kLockInputPort | kLockPairing, TRUE);
  mixer->SetInputPort(kCh1, 3, 1);
  EXPECT_NE(ch1->GetInputPort(), 3);
  EXPECT_FALSE(mixer->SetPair(kCh1, TRUE));
  EXPECT_FALSE(ch1->IsPaired());
  EXPECT_EQ(host.messages, (std::vector<UINT>{kStrLocked, kStrLocked}));
  ch1->SetLock(kLockInputPort, FALSE);
  mixer->SetInputPort(kCh1, 3, 1);
  EXPECT_EQ(ch1->GetInputPort(), 3);
}

// A pair the model cannot make or part (its records refused) changes neither side, in the model
// or in the engine, and the change reports the failure; with memory again both work.
TEST_F(ModelTest, APairThatCannotBeMadeOrPartedLeavesBothSidesAsTheyWere) {
  const MixerUnitAddress ch2{kCh, 0, 1};
  ASSERT_TRUE(mixer->SetPair(kCh1, TRUE));
  for (const MixerUnitAddress& a : {kCh1, ch2}) mixer->SetAutomationMode(a, 2, 0, FALSE);
  const MixerUnitAddress ch3{kCh, 0, 2};
  mixer->SetPan(ch3, 20, 0);
  mixer->SetInputPort(ch3, 5, 1);
  struct Case {
    MixerUnitAddress address;
    BOOL on;
    int strips[2];
  };
  for (const Case& c : {Case{kCh1, FALSE, {0, 1}}, Case{ch2, FALSE, {0, 1}}, Case{ch3, TRUE, {2, 3}}}) {
    SCOPED_TRACE(c.address.index);
    const auto before = Play({0.8f, -0.4f, 0.5f, 0.25f});
    g_refuseTaskMemory = true;
    const BOOL changed = mixer->SetPair(c.address, c.on);
    g_refuseTaskMemory = false;
    EXPECT_FALSE(changed);
    for (int i : c.strips) EXPECT_EQ(Strip(kCh, i)->IsPaired(), !c.on) << i;
    EXPECT_EQ(Play({0.8f, -0.4f, 0.5f, 0.25f}), before) << "the engine plays as before";
  }
  EXPECT_EQ(Strip(kCh, 0)->GetAutomationMode(), 2);
  EXPECT_EQ(Strip(kCh, 1)->GetAutomationMode(), 2);
  EXPECT_EQ(Strip(kCh, 2)->GetPan(), 20);
  EXPECT_EQ(Strip(kCh, 2)->GetInputPort(), 5);

  ASSERT_TRUE(mixer->SetPair(ch2, FALSE));
  EXPECT_FALSE(Strip(kCh, 0)->IsPaired());
  EXPECT_FALSE(Strip(kCh, 1)->IsPaired());
  ASSERT_TRUE(mixer->SetPair(ch3, TRUE));
  EXPECT_TRUE(Strip(kCh, 3)->IsPaired());
}
