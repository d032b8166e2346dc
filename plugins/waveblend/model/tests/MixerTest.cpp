// The mixer model as a whole: the main unit's strips with their names and defaults, addresses
// that find nothing, the channel count, released ports and the mix of the default console.
#include <gtest/gtest.h>

#include "plugins/waveblend/engine/FaderScale.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"

using namespace zep::mixer;
using zep::mixer::test::ModelTest;

TEST_F(ModelTest, TheMainUnitHoldsNamedStripsWithTheirKindsDefaults) {
  EXPECT_EQ(mixer->GetStripCount(kCh), 8);
  EXPECT_EQ(mixer->GetStripCount(kEff), 4);
  EXPECT_EQ(mixer->GetStripCount(kAux), 4);
  EXPECT_EQ(mixer->GetStripCount(kBus), 4);
  EXPECT_EQ(mixer->GetStripCount(kMaster), 1);
  const struct {
    int kind, index;
    const char* name;
    int volume, pan, outputPort, stereo, automation;
  } cases[] = {
      {kCh, 0, "CH1", 101, 64, -1, 1, 1},  {kCh, 7, "CH8", 101, 64, -1, 1, 1}, {kEff, 3, "EFF4", 101, 0, 0, 1, 1},
      {kAux, 1, "AUX2", 101, 0, -1, 0, 1}, {kBus, 2, "BUS3", 101, 64, -1, 1, 1}, {kMaster, 0, "MASTER", 101, 64, 0, 0, 1},
  };
  // Each row is looked up both by kind and index and by address, so FindStrip and GetUnitParams
  // have to agree on the strip and its name.
  for (const auto& c : cases) {
    CMixerStrip* s = mixer->FindStrip(c.kind, c.index);
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->GetName(), c.name);
    EXPECT_EQ(s->GetTag(), c.name);
    MixerUnitParams p{};
    ASSERT_TRUE(mixer->GetUnitParams({c.kind, 0, c.index}, &p)) << c.name;
    EXPECT_EQ(p.volume, c.volume) << c.name;
    EXPECT_EQ(p.pan, c.pan) << c.name;
    EXPECT_EQ(p.outputPort, c.outputPort) << c.name;
    EXPECT_EQ(p.stereoAssign, c.stereo) << c.name;
    EXPECT_EQ(p.automationMode, c.automation) << c.name;
    EXPECT_STREQ(p.name, c.name);
  }
  // The table's EFF4 row has pan 0; an EFF strip's position shows in two values instead, panL at 1
  // and panR at 127.
  MixerUnitParams eff{};
  mixer->GetUnitParams({kEff, 0, 0}, &eff);
  EXPECT_EQ(eff.panL, 1);
  EXPECT_EQ(eff.panR, 127);
  EXPECT_EQ(eff.effInputLevel, 101);
  MixerUnitParams ch8{};
  mixer->GetUnitParams({kCh, 0, 7}, &ch8);
  EXPECT_EQ(ch8.rightHand, 1);
  EXPECT_EQ(ch8.effSends[0].on, 1);
  EXPECT_EQ(ch8.effSends[0].level, 0);
  EXPECT_EQ(ch8.inputLevelSwitch, 0) << "the default word comes back: the engine holds it inverted";
  // Starts at -1, a value neither switch state has, so a getter that wrote nothing could not pass.
  int engineSwitch = -1;
  mixer->FindStrip(kCh, 7)->Channel()->GetInputLevelSwitch(&engineSwitch);
  EXPECT_EQ(engineSwitch, 1);
}

TEST_F(ModelTest, AddressesThatFindNothingGiveTheDefaults) {
  // The console has units numbered from 0 and eight CH strips, so index 8 is the first one past
  // the end. The kSynth addresses fail because this test adds no instrument.
  const MixerUnitAddress nowhere[] = {{kCh, 1, 0}, {kCh, 0, 8}, {kCh, 0, -1}, {kEff, 0, -2}, {kSynth, 0, 0}, {kSynth, -1, 0},
                                      {64, 0, 0}};
  for (const MixerUnitAddress& a : nowhere) {
    MixerUnitParams p;
    // Filled with a nonzero pattern first, so the byte comparison shows that a failed call still
    // clears the whole block and leaves no old values in it.
    std::memset(&p, 0x5A, sizeof p);
    EXPECT_FALSE(mixer->GetUnitParams(a, &p));
    const MixerUnitParams zero{};
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0) << a.kind << "/" << a.unit << "/" << a.index;
    // Left untouched, these would add up to 14; the sum of 0 shows that GetMeter writes both even
    // when it finds no strip.
    int level = 7, peak = 7;
    mixer->GetMeter(a, &level, &peak);
    EXPECT_EQ(level + peak, 0);
    host.Clear();
    mixer->SetVolume(a, 50, 1, TRUE);
    mixer->SetPair(a, TRUE);
    EXPECT_TRUE(host.reports.empty());
    EXPECT_FALSE(mixer->GetPairInfo(a, nullptr, nullptr));
  }
}

TEST_F(ModelTest, TheChannelCountChangesByWholePairsWithinItsLimits) {
  const struct {
    int asked, result;
  } steps[] = {{9, 8}, {11, 10}, {3, 4}, {1, 2}, {500, 128}, {16, 16}};
  // The order of the steps matters, as each starts from the count the last one left. From 8,
  // asking 9 adds no whole pair; asking 11 adds one and gives 10. From 10, asking 3 would drop
  // seven strips, which is three whole pairs, and leaves 4.
  for (const auto& s : steps) {
    EXPECT_EQ(mixer->SetChannelCount(s.asked), s.result) << s.asked;
    EXPECT_EQ(mixer->GetStripCount(kCh), s.result) << s.asked;
  }
  EXPECT_EQ(mixer->FindStrip(kCh, 15)->GetName(), "CH16");
  EXPECT_EQ(mixer->FindStrip(kCh, 16), nullptr);
  // The unit itself: removing as many as exist changes nothing.
  EXPECT_EQ(mixer->MainUnit()->SetChannelCount(0), 16);
  // During playback the request is refused: the current count comes back and one message is shown.
  // The exact comparison also proves that the limited requests above showed none.
  host.playing = true;
  EXPECT_EQ(mixer->SetChannelCount(4), 16);
  EXPECT_EQ(host.messages, std::vector<UINT>{kStrNotWhilePlaying});
}

TEST_F(ModelTest, ReleasingAnOutputPortClearsItsHolders) {
  const MixerUnitAddress master{kMaster, 0, 0};
  host.defaultOutput = 0;
  mixer->SetOutputPort(master, 4);
  EXPECT_EQ(mixer->FindStrip(kMaster, 0)->GetOutputPort(), 4);
  // The master is on port 4 and the port released is 5, yet the master loses its port. The result
  // is FALSE here, while the release of port 6 below, with FALSE passed, returns TRUE.
  EXPECT_FALSE(mixer->ReleaseOutputPort(5, TRUE));
  EXPECT_EQ(mixer->FindStrip(kMaster, 0)->GetOutputPort(), 0) << "back to the default";
  mixer->SetOutputPort({kCh, 0, 0}, 6);
  mixer->SetOutputPort({kAux, 0, 0}, 6);
  // The later assignment wins. A CH or AUX strip that loses its port ends at -1, while the master
  // went back to the host's default port.
  EXPECT_EQ(mixer->FindStrip(kCh, 0)->GetOutputPort(), -1) << "one port, one strip";
  EXPECT_EQ(mixer->FindStrip(kAux, 0)->GetOutputPort(), 6);
  EXPECT_TRUE(mixer->ReleaseOutputPort(6, FALSE));
  EXPECT_EQ(mixer->FindStrip(kAux, 0)->GetOutputPort(), -1);
}

TEST_F(ModelTest, TheDefaultConsoleMixesEveryChannelAtTheCentre) {
  const float centre = 1.0f;  // a centred strip plays whole on both sides
  // The levels add up to 1.0, with the last one on CH8, so a channel left out or a gain other than
  // one at the default volume of 101 would move the sum.
  auto out = Play({0.1f, 0.2f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.4f});
  EXPECT_NEAR(out[0], 1.0f * centre, 1e-5);
  EXPECT_NEAR(out[1], 1.0f * centre, 1e-5);
  // The fader's scale: CH1 at -10 dB, the master at +6 dB.
  mixer->SetVolume({kCh, 0, 0}, 57, 1, TRUE);
  mixer->SetVolume({kMaster, 0, 0}, 127, 1, FALSE);
  out = Play({1.0f});
  EXPECT_NEAR(out[0], zep::mix::FaderGain(57) * centre * zep::mix::FaderGain(127), 1e-5);
  // A volume change is reported once, with its source.
  host.Clear();
  mixer->SetVolume({kCh, 0, 1}, 90, 3, TRUE);
  const auto r = host.Of({kCh, 0, 1}, kParamVolume);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].value, 90);
  EXPECT_EQ(r[0].extra, 3);
}

TEST_F(ModelTest, PairsPropagateChangesToTheOtherSide) {
  ASSERT_TRUE(mixer->SetPair({kCh, 0, 4}, TRUE));
  host.Clear();
  mixer->SetVolume({kCh, 0, 5}, 80, 1, TRUE);
  EXPECT_EQ(mixer->FindStrip(kCh, 4)->GetVolume(), 80);
  EXPECT_EQ(host.Of({kCh, 0, 4}, kParamVolume).size(), 1u);
  // The last argument decides whether the partner follows. With FALSE strip 5 goes to 70 alone and
  // strip 4 stays at 80, so the two sides of a pair may differ.
  mixer->SetVolume({kCh, 0, 5}, 70, 1, FALSE);
  EXPECT_EQ(mixer->FindStrip(kCh, 4)->GetVolume(), 80);
  MixerUnitAddress partner{};
  BOOL paired = FALSE;
  ASSERT_TRUE(mixer->GetPairInfo({kCh, 0, 4}, &partner, &paired));
  EXPECT_EQ(partner.index, 5);
  EXPECT_TRUE(paired);
  // The user cancels the choice of how to pair: nothing changes.
  host.pairAnswer = 7;
  EXPECT_FALSE(mixer->SetPair({kCh, 0, 6}, TRUE));
  EXPECT_FALSE(mixer->FindStrip(kCh, 6)->IsPaired());
}
