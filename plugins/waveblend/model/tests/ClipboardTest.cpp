// The parameter clipboard: a copy pasted onto a strip of another kind, nothing to paste, the
// right side of a pair onto a single strip, effects and their settings, a copy used twice, the
// soft synths' strips among themselves and against the others.
#include <gtest/gtest.h>

#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "plugins/waveblend/model/tests/RackFixture.h"

using namespace zep::mixer;
using zep::mixer::test::ModelTest;
using zep::mixer::test::RackTest;
using zep::mixer::test::SetLevel;

namespace {

float LevelOf(CInsertEffect* fx) {
  HGLOBAL state = fx ? fx->SaveState() : nullptr;
  if (!state) return -1.0f;
  float v = 0;
  std::memcpy(&v, GlobalLock(state), sizeof v);
  GlobalUnlock(state);
  GlobalFree(state);
  return v;
}

}  // namespace

TEST_F(ModelTest, PastingOntoAnotherKindOrWithoutACopyChangesNothing) {
  mixer->PasteParams({kCh, 0, 0});
  EXPECT_EQ(mixer->ClipboardKind(), 0);
  mixer->SetVolume({kCh, 0, 0}, 40, 0, FALSE);
  mixer->CopyParams({kCh, 0, 0});
  EXPECT_EQ(mixer->ClipboardKind(), kCh);
  host.Clear();
  mixer->PasteParams({kAux, 0, 0});
  EXPECT_EQ(host.messages, std::vector<UINT>{kStrOtherKind});
  EXPECT_EQ(Strip(kAux, 0)->GetVolume(), 101);
}

TEST_F(ModelTest, TheRightSideOfAPairPastesItsOwnValuesOntoASingleStrip) {
  ASSERT_TRUE(mixer->SetPair({kCh, 0, 0}, TRUE));
  EXPECT_EQ(Strip(kCh, 1)->GetPan(), 127);
  mixer->CopyParams({kCh, 0, 1});
  mixer->PasteParams({kCh, 0, 4});
  EXPECT_EQ(Strip(kCh, 4)->GetPan(), 127);
  // The left side's values onto a joined pair's right side go to that side alone.
  mixer->CopyParams({kCh, 0, 0});
  ASSERT_TRUE(mixer->SetPair({kCh, 0, 6}, TRUE));
  mixer->SetPan({kCh, 0, 6}, 20, 0);
  mixer->PasteParams({kCh, 0, 7});
  EXPECT_EQ(Strip(kCh, 6)->GetPan(), 1) << "a joined copy onto a joined pair: both sides";
  EXPECT_EQ(Strip(kCh, 7)->GetPan(), 127);
}

TEST_F(ModelTest, EffectsAndTheirSettingsPasteAndTheCopyStays) {
  const InsertEffectSpec level{1, 2};
  mixer->SetInsertBySpec({kCh, 0, 0}, 1, &level);
  SetLevel(Strip(kCh, 0)->GetInsert(1), 0.375f);
  const InsertEffectSpec half{1, 0};
  mixer->SetInsertBySpec({kCh, 0, 2}, 0, &half);
  mixer->CopyParams({kCh, 0, 0});
  for (int target : {2, 3}) {
    mixer->PasteParams({kCh, 0, target});
    CMixerStrip* s = Strip(kCh, target);
    EXPECT_EQ(s->GetInsert(0), nullptr) << target << ": the copy had no effect there";
    InsertEffectState st{};
    s->GetInsertState(1, &st);
    EXPECT_EQ(st.kind, 1) << target;
    EXPECT_EQ(st.index, 2) << target;
    EXPECT_EQ(LevelOf(s->GetInsert(1)), 0.375f) << target;
  }
}

// A soft synth's strip is found by its rack position as well as its index: its values and
// effects go to any other SYNTH strip, of its own rack entry or another, and never to a channel.
TEST_F(RackTest, SynthStripsPasteOntoSynthStripsAlone) {
  Shape(2, {{0, ""}, {0, ""}});
  ASSERT_EQ(mixer->AddSynth({4, 0}), 0);
  ASSERT_EQ(mixer->AddSynth({4, 0}), 1);
  const InsertEffectSpec level{1, 2};
  const struct {
    const char* name;
    MixerUnitAddress from, to;
    bool pasted;
  } cases[] = {
      {"SYNTH onto another rack entry's", {kSynth, 0, 0}, {kSynth, 1, 1}, true},
      {"SYNTH onto its neighbour", {kSynth, 1, 0}, {kSynth, 1, 1}, true},
      {"SYNTH onto a CH", {kSynth, 0, 0}, {kCh, 0, 3}, false},
      {"CH onto a SYNTH", {kCh, 0, 2}, {kSynth, 0, 1}, false},
  };
  int volume = 30;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mixer->SetVolume(c.from, ++volume, 0, FALSE);
    mixer->SetInsertBySpec(c.from, 2, &level);
    CMixerStrip* source = mixer->FindStrip(c.from);
    CMixerStrip* target = mixer->FindStrip(c.to);
    ASSERT_TRUE(source && target);
    const float setting = 0.25f + volume / 1024.0f;
    SetLevel(source->GetInsert(2), setting);
    const int before = target->GetVolume();
    mixer->CopyParams(c.from);
    EXPECT_EQ(mixer->ClipboardKind(), c.from.kind);
    host.Clear();
    mixer->PasteParams(c.to);
    if (c.pasted) {
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(target->GetVolume(), volume);
      EXPECT_EQ(LevelOf(target->GetInsert(2)), setting);
    } else {
      EXPECT_EQ(host.messages, std::vector<UINT>{kStrOtherKind});
      EXPECT_EQ(target->GetVolume(), before);
      EXPECT_EQ(target->GetInsert(2), nullptr);
    }
  }
}
