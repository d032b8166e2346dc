// The K4D surface's button map and wire messages: presses and releases in sequence change the
// mode word as the surface's rules say and give the actions and LEDs the link carries out; held
// strip buttons block the bank and layer buttons; the writers' bytes and the decoders' answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/CodePage.h"
#include "plugins/waveblend/model/K4DButtonMap.h"
#include "plugins/waveblend/model/K4DDisplay.h"

using namespace zep::mixer;
using namespace zep::mixer::k4d;

namespace {

// One message as the recorder saw it. A note, bend or controller fills a and b and leaves data
// empty; a SysEx fills data alone, with channel, a and b at 0. The defaulted comparison covers
// every field, so an expected Sent must follow the same split.
struct Sent {
  int port;
  DWORD kind, channel;
  int a, b;
  std::vector<BYTE> data;
  bool operator==(const Sent&) const = default;
};

class Recorder : public K4DOutput {
 public:
  bool Send(int port, const tagMPEVENT& e) override {
    Sent s{port, e.kind, e.channel, e.bytes[0], e.bytes[1], {}};
    // The SysEx bytes are copied out of the event, so the record stays valid after the sender's
    // buffer is gone.
    if (e.kind == MPEVENT_SYSEX) s = {port, e.kind, 0, 0, 0, std::vector<BYTE>(e.data, e.data + e.length)};
    sent.push_back(s);
    // The message is recorded before the result is worked out, so a failing send is in the list
    // too. With failAfter at 3 the fourth call returns false and leaves four entries.
    return sent.size() <= failAfter;
  }
  std::vector<Sent> sent;
  size_t failAfter = 1000;
};

tagMPEVENT Note(int note, int velocity) {
  tagMPEVENT e{};
  e.kind = MPEVENT_NOTE;
  e.bytes[0] = static_cast<BYTE>(note);
  e.bytes[1] = static_cast<BYTE>(velocity);
  return e;
}

// The two velocities the map takes as a press and a release; a value between them, such as 0x40,
// gets result 1 and changes nothing.
constexpr int P = 0x7F, R = 0x00;

struct Step {
  int note, velocity;
};

class K4DMap : public ::testing::Test {
 protected:
  void SetUp() override { map.Build(&out); }
  // The presses and releases in order; the last one's result and action.
  HRESULT Run(const std::vector<Step>& steps, K4DAction* last = nullptr, int synths = 1) {
    // The steps go to the fixture's one map, so a second Run in a test starts from the mode the
    // first one left. Results before the last are dropped, and a step in the middle may return 1
    // unnoticed.
    HRESULT hr = S_OK;
    for (const Step& s : steps) {
      K4DAction a;
      const tagMPEVENT e = Note(s.note, s.velocity);
      hr = map.TranslateButton(&e, &a, synths);
      if (last) *last = a;
    }
    return hr;
  }
  Recorder out;
  CK4DButtonMap map;
};

TEST_F(K4DMap, AFreshMapShowsLayerChPanValuesAndMeterSetting2) {
  EXPECT_EQ(map.Mode(), 0x40128u);
  EXPECT_EQ(map.GetLayer(), 0);
  // Strip 8 is the master strip; it has a layer number of its own, 4, while the eight others
  // follow the chosen layer.
  EXPECT_EQ(map.GetLayerOfStrip(8), 4);
  EXPECT_EQ(map.GetVPotFunction(), 0);
  EXPECT_EQ(map.GetStripFunction(), 11);
  EXPECT_FALSE(map.ShowsNames());
  EXPECT_EQ(map.GetMeterSetting(), 2);
  EXPECT_TRUE(map.IsLayerSelected());
}

// Each row: buttons from a fresh map, then the V-Pot function, strip function, layer and the
// last button's result.
TEST_F(K4DMap, ButtonSequencesChangeTheModeAsTheRulesSay) {
  // V-Pot functions count 0 pan, 1 input level, 2 to 5 EFF 1 to 4, 6 to 9 AUX 1 to 4. Strip
  // functions are 11 ON, 12 SOLO, 13 AUTOMATION. Layers are 0 CH, 1 SYNTH, 2 EFF, 3 BUS/AUX, and 5
  // when the surface is off. Three EFF SEND presses from pan thus give 2, 3, 4 in layer CH, but 3,
  // 4, 5 in layer EFF, where EFF 1 is left out.
  const struct {
    const char* what;
    std::vector<Step> steps;
    int vpot, strip, layer;
    HRESULT last;
    // How many soft-synth strips the map is told of; with 0 the SYNTH button gets result 1 and the
    // layer stays.
    int synths = 1;
  } cases[] = {
      {"EFF SEND three times from pan in layer CH", {{0x31, P}, {0x31, R}, {0x31, P}, {0x31, R}, {0x31, P}}, 4, 11, 0, 0},
      {"the same in layer EFF skips EFF 1", {{0x42, P}, {0x31, P}, {0x31, P}, {0x31, P}}, 5, 11, 2, 0},
      {"EFF SEND wraps from EFF 4 to EFF 1", {{0x31, P}, {0x31, P}, {0x31, P}, {0x31, P}, {0x31, P}}, 2, 11, 0, 0},
      {"AUX SEND from EFF 2, then on, wrapping", {{0x31, P}, {0x31, P}, {0x2E, P}, {0x2E, P}, {0x2E, P}, {0x2E, P}, {0x2E, P}},
       6, 11, 0, 0},
      {"PAN from an AUX send", {{0x2E, P}, {0x2D, P}}, 0, 11, 0, 0},
      {"PAN at pan in layer CH has no row", {{0x2D, P}}, 0, 11, 0, 1},
      {"PAN toggles pan and input level in layer EFF", {{0x42, P}, {0x2D, P}}, 1, 11, 2, 0},
      {"next steps over input level in layer CH", {{0x5A, P}, {0x5A, P}}, 3, 11, 0, 0},
      {"next steps through input level in layer EFF", {{0x42, P}, {0x5A, P}, {0x5A, P}}, 3, 11, 2, 0},
      {"no next past AUX 4", {{0x2E, P}, {0x2E, P}, {0x2E, P}, {0x2E, P}, {0x5A, P}}, 9, 11, 0, 1},
      {"no previous before pan", {{0x59, P}}, 0, 11, 0, 1},
      {"previous from EFF 1 to pan", {{0x31, P}, {0x59, P}}, 0, 11, 0, 0},
      {"layer BUS/AUX keeps the V-Pots on pan", {{0x41, P}, {0x31, P}}, 0, 11, 3, 1},
      {"SOLO, then AUTOMATION", {{0x4A, P}, {0x49, P}}, 0, 13, 0, 0},
      {"SOLO twice is ON again", {{0x4A, P}, {0x4A, P}}, 0, 11, 0, 0},
      {"SYNTH without soft-synth strips", {{0x3F, P}}, 0, 11, 0, 1, 0},
      {"SYNTH with one", {{0x3F, P}}, 0, 11, 1, 0, 1},
      {"a velocity neither press nor release", {{0x42, 0x40}}, 0, 11, 0, 1},
      {"surface off: other buttons do nothing", {{0x40, P}, {0x4A, P}}, 0, 11, 5, 1},
      {"a strip button held blocks bank up", {{0x12, P}, {0x55, P}}, 0, 11, 0, 1},
      {"a strip button held blocks a layer button", {{0x12, P}, {0x42, P}}, 0, 11, 0, 1},
      {"a strip button held leaves PAN working", {{0x31, P}, {0x12, P}, {0x2D, P}}, 0, 11, 0, 0},
      {"released, bank up works again", {{0x12, P}, {0x12, R}, {0x55, P}}, 0, 11, 0, 0},
  };
  for (const auto& c : cases) {
    // A new map for each row keeps one row's layer, held buttons and functions out of the next.
    CK4DButtonMap fresh;
    fresh.Build(&out);
    HRESULT hr = S_OK;
    for (const Step& s : c.steps) {
      const tagMPEVENT e = Note(s.note, s.velocity);
      K4DAction a;
      hr = fresh.TranslateButton(&e, &a, c.synths);
    }
    EXPECT_EQ(hr, c.last) << c.what;
    EXPECT_EQ(fresh.GetVPotFunction(), c.vpot) << c.what;
    EXPECT_EQ(fresh.GetStripFunction(), c.strip) << c.what;
    EXPECT_EQ(fresh.GetLayer(), c.layer) << c.what;
  }
  EXPECT_TRUE(out.sent.empty()) << "the map sends nothing itself";
}

TEST_F(K4DMap, ActionsCarryTheirStripBitsAndLeds) {
  K4DAction a;
  ASSERT_EQ(Run({{0x42, P}}, &a), 0);
  EXPECT_EQ(a.bits, kApplyAnd | kApplyOr | kSendLeds | kLayerChanged);
  // led1 is the LED to darken and led2 the one to light. When the same layer is pressed again both
  // name one LED, so led1 has to go out before led2 or the LED would end dark.
  EXPECT_EQ(a.led1, Led(0x3E, false)) << "the layer before, dark";
  EXPECT_EQ(a.led2, Led(0x42, true));
  ASSERT_EQ(Run({{0x42, P}}, &a), 0);
  EXPECT_EQ(a.led1, Led(0x42, false)) << "the same layer: its own LED dark, then lit";
  EXPECT_EQ(a.led2, Led(0x42, true));
  ASSERT_EQ(Run({{0x40, P}}, &a), 0);
  EXPECT_EQ(a.bits & kSendLeds, 0u);
  // Off replaces the layer bits instead of joining them: of this group kOff alone is left set.
  EXPECT_EQ(map.Mode() & (kLayerBits | kOff), kOff);
  ASSERT_EQ(Run({{0x3E, P}}, &a), 0);
  EXPECT_EQ(a.led1, Led(0x40, false)) << "from off: the off button's LED";

  // The strip buttons by function: a press and a release, with the strip.
  const struct {
    // Presses that choose the strip function on a fresh map; an empty list leaves it at ON.
    std::vector<Step> function;
    // The action bits expected for each edge. A release of 0 means the function has no release
    // action, and the map then answers 1.
    uint32_t press, release;
  } strips[] = {{{}, kStripOn, kStripOnReleased}, {{{0x4A, P}}, kStripSolo, kStripSoloReleased}, {{{0x49, P}}, kStripAutomation, 0}};
  for (const auto& s : strips) {
    CK4DButtonMap m;
    m.Build(&out);
    for (const Step& f : s.function) {
      const tagMPEVENT e = Note(f.note, f.velocity);
      m.TranslateButton(&e, nullptr, 1);
    }
    K4DAction x;
    // Strip buttons start at note 0x10, so 0x18 - 0x10 = 8.
    tagMPEVENT e = Note(0x18, P);
    ASSERT_EQ(m.TranslateButton(&e, &x, 1), 0);
    EXPECT_EQ(x.bits, s.press);
    EXPECT_EQ(x.strip, 8u) << "the master strip's button";
    e = Note(0x18, R);
    EXPECT_EQ(m.TranslateButton(&e, &x, 1), s.release ? 0 : 1);
    if (s.release) {
      EXPECT_EQ(x.bits, s.release);
    }
  }

  // From SOLO to AUTOMATION: SOLO's LED dark, AUTOMATION's lit, the strip buttons shown again.
  ASSERT_EQ(Run({{0x4A, P}, {0x49, P}}, &a), 0);
  EXPECT_EQ(a.led1, Led(0x4A, false));
  EXPECT_EQ(a.led2, Led(0x49, true));
  // Only these two bits are looked at; the action may carry others.
  EXPECT_EQ(a.bits & (kRefreshStrips | kStripButtonsAutomation), kRefreshStrips | kStripButtonsAutomation);

  // A V-Pot push resets its strip's parameter only with Shift held; fader touches by strip.
  EXPECT_EQ(Run({{0x21, P}}, &a), 1);
  // The map keeps Shift in its mode from press to release, so the push that follows counts as
  // shifted. Pushes start at note 0x20, which makes 0x21 strip 1.
  ASSERT_EQ(Run({{0x46, P}, {0x21, P}}, &a), 0);
  EXPECT_EQ(a.bits, kResetVPot);
  EXPECT_EQ(a.strip, 1u);
  // The latch is apart from the kShift bit in the mode: reading it clears it even though Shift is
  // still down here.
  EXPECT_EQ(map.TakeShiftLatch(), 0x400000u);
  EXPECT_EQ(map.TakeShiftLatch(), 0u) << "read once";
  ASSERT_EQ(Run({{0x46, R}, {0x70, P}}, &a), 0);
  EXPECT_EQ(a.bits, kFaderTouched);
  EXPECT_EQ(a.strip, 8u);
  EXPECT_EQ(map.Mode() & kShift, 0u);

  // A group change of the V-Pot function lights the new group's LED.
  ASSERT_EQ(Run({{0x5A, P}}, &a), 0);
  // In layer CH the step from pan passes over input level and lands on EFF 1, so PAN's LED goes
  // dark and EFF SEND's is lit.
  EXPECT_EQ(a.bits & (kVPotsUp | kRefreshDisplay | kSendLeds), kVPotsUp | kRefreshDisplay | kSendLeds);
  EXPECT_EQ(a.led1, Led(0x2D, false));
  EXPECT_EQ(a.led2, Led(0x31, true));
  ASSERT_EQ(Run({{0x5A, P}}, &a), 0);
  EXPECT_EQ(a.bits & kSendLeds, 0u) << "EFF 1 to EFF 2: the same group";
  EXPECT_TRUE(map.TakePressed(0x40000000));
  EXPECT_FALSE(map.TakePressed(0)) << "cleared by the read";
}

TEST_F(K4DMap, TheDisplayButtonSwitchesNamesAndWithShiftTheMeterSetting) {
  K4DAction a;
  ASSERT_EQ(Run({{0x34, P}}, &a), 0);
  EXPECT_TRUE(map.ShowsNames());
  EXPECT_EQ(a.bits, kApplyAnd | kApplyOr | kRefreshDisplay);
  ASSERT_EQ(Run({{0x34, P}}, &a), 0);
  EXPECT_FALSE(map.ShowsNames());
  // From the fresh map's 2 the setting runs 3, 4 and back to 2, so four presses end at 3.
  const int settings[] = {3, 4, 2, 3};
  // Shift is never released in this test, so every later Run still sees it held.
  ASSERT_EQ(Run({{0x46, P}}), 0);
  for (int s : settings) {
    // The 1 is the release's result and says nothing of the press; the setting read below shows
    // that the press worked.
    ASSERT_EQ(Run({{0x34, P}, {0x34, R}}), 1) << "the release has no row";
    EXPECT_EQ(map.GetMeterSetting(), s);
  }
  ASSERT_EQ(Run({{0x34, P}}, &a), 0);
  EXPECT_EQ(a.bits & kSendMeterSetting, kSendMeterSetting);
  // Five shifted presses have gone by, an odd number, so a display that toggled with each would
  // show names now.
  EXPECT_FALSE(map.ShowsNames()) << "Shift leaves the display alone";
}

TEST_F(K4DMap, LayerButtonsTellWhetherTheSurfaceJustCameOrWent) {
  EXPECT_EQ(map.GetActiveChange(), 4);
  // The answer depends on the layer button before as well as the last: 1 for a layer after off, 8
  // from one layer to another, 2 for off after a layer. A fresh map answers 4 and still does after
  // a first press of off, so the order of the rows matters.
  const struct {
    int note;
    int change;
  } steps[] = {{0x40, 4}, {0x3E, 1}, {0x42, 8}, {0x40, 2}, {0x41, 1}};
  for (const auto& s : steps) {
    ASSERT_EQ(Run({{s.note, P}}), 0) << s.note;
    EXPECT_EQ(map.GetActiveChange(), s.change) << s.note;
  }
  EXPECT_EQ(map.LastLayer(), 3);
  // A layer set by call changes the same mode bits as a button does.
  map.SelectLayer(1);
  EXPECT_EQ(map.GetLayer(), 1);
  EXPECT_EQ(map.Mode() & (kLayerBits | kOff), kLayerSynth);
}

TEST_F(K4DMap, TheVPotFunctionIsFixedForItsLayer) {
  // Input level is kept in layer EFF only and becomes pan elsewhere; layer BUS/AUX allows pan
  // alone. EFF 2, reached by one EFF SEND press in layer EFF, is good in layer CH and stays at 3
  // there.
  const struct {
    int layer;
    std::vector<Step> before;  // in layer EFF
    int vpot;
    bool changed;
  } cases[] = {{0, {{0x2D, P}}, 0, true}, {1, {{0x2D, P}}, 0, true}, {2, {{0x2D, P}}, 1, false},
               {3, {{0x31, P}}, 0, true}, {0, {{0x31, P}}, 3, false}, {3, {}, 0, false}};
  for (const auto& c : cases) {
    CK4DButtonMap m;
    m.Build(&out);
    m.SelectLayer(2);
    for (const Step& s : c.before) {
      const tagMPEVENT e = Note(s.note, s.velocity);
      m.TranslateButton(&e, nullptr, 1);
    }
    // Choosing a layer leaves the V-Pot function as it was, even one the new layer lacks, so
    // FixVPotForLayer has to follow it. Its result tells whether the function changed.
    m.SelectLayer(c.layer);
    EXPECT_EQ(m.FixVPotForLayer(), c.changed) << c.layer;
    EXPECT_EQ(m.GetVPotFunction(), c.vpot) << c.layer;
  }
  // Layer EFF turns EFF 1 into EFF 2.
  map.SelectLayer(0);
  ASSERT_EQ(Run({{0x31, P}}), 0);
  map.SelectLayer(2);
  EXPECT_TRUE(map.FixVPotForLayer());
  EXPECT_EQ(map.GetVPotFunction(), 3);
}

TEST_F(K4DMap, LedGroupsAndStripButtons) {
  // Each strip button takes two notes of the same number, on channel 0 for a and channel 1 for b.
  // ON is lit at value 0 and SOLO at value 1; the automation values 0 to 3 give none, the first,
  // both and the second.
  const struct {
    int function, value;
    bool a, b;
  } strips[] = {{11, 0, true, false}, {11, 1, false, false}, {12, 1, true, false}, {12, 0, false, false},
                {13, 0, false, false}, {13, 1, true, false}, {13, 2, true, true},  {13, 3, false, true}};
  for (const auto& s : strips) {
    // The checks below read by index from 0, so the messages of the row before must go.
    out.sent.clear();
    map.ShowStripButton(5, 2, s.function, s.value);
    ASSERT_EQ(out.sent.size(), 2u);
    EXPECT_EQ(out.sent[0], (Sent{5, MPEVENT_NOTE, 0, 0x12, s.a ? 0x7F : 0, {}})) << s.function << " " << s.value;
    EXPECT_EQ(out.sent[1], (Sent{5, MPEVENT_NOTE, 1, 0x12, s.b ? 0x7F : 0, {}})) << s.function << " " << s.value;
  }
  out.sent.clear();
  map.SelectLayer(2);
  map.ShowLayer(5, true);
  ASSERT_EQ(out.sent.size(), 6u);
  EXPECT_EQ(out.sent[4], (Sent{5, MPEVENT_NOTE, 0, 0x40, 0, {}}));
  EXPECT_EQ(out.sent[5], (Sent{5, MPEVENT_NOTE, 0, 0x42, 0x7F, {}})) << "EFF's LED lit last";
  out.sent.clear();
  ASSERT_EQ(Run({{0x2E, P}}), 0);
  map.ShowVPotFunction(5);
  // As with the layers, the lit LED comes last, after the others have been sent.
  ASSERT_EQ(out.sent.size(), 11u);
  EXPECT_EQ(out.sent.back(), (Sent{5, MPEVENT_NOTE, 0, 0x2E, 0x7F, {}}));
  out.sent.clear();
  map.ShowStripFunction(0);
  map.ClearStripLeds(0);
  EXPECT_TRUE(out.sent.empty()) << "nothing to port 0";
}

TEST(K4DWire, WritersAndDecoders) {
  Recorder out;
  // Fader positions: 14 bits, upper seven first; for a position both bytes are the position.
  for (int position : {0, 1, 64, 100, 127}) {
    out.sent.clear();
    ASSERT_TRUE(CK4DButtonMap::SendFader(&out, 3, 8, position));
    EXPECT_EQ(out.sent[0], (Sent{3, MPEVENT_PITCHBEND, 8, position, position, {}})) << position;
  }
  out.sent.clear();
  ASSERT_TRUE(CK4DButtonMap::SendLevel(&out, 3, 7, 0x1C));
  // The strip goes in the upper four bits and the level in the lower four. Of 0x1C only 0x0C is
  // kept, so the strip number is not disturbed: 7 * 16 + 12 = 124.
  EXPECT_EQ(out.sent[0].a, 7 * 16 + 0x0C);
  EXPECT_EQ(out.sent[0].kind, MPEVENT_CHANPRESSURE);
  // The list was not cleared after the level, so this message is at index 1. Led's third argument
  // comes out as the channel.
  ASSERT_TRUE(CK4DButtonMap::SendLed(&out, 3, Led(0x12, true, 1)));
  EXPECT_EQ(out.sent[1], (Sent{3, MPEVENT_NOTE, 1, 0x12, 0x7F, {}}));
  EXPECT_FALSE(CK4DButtonMap::SendFader(&out, 0, 1, 1)) << "no port";

  // The first message holds the setting's global byte; eight more follow, one for each strip, with
  // the strip's index and the strip byte. The master strip gets none.
  const struct {
    int setting;
    BYTE global, strip;
  } meters[] = {{2, 1, 1}, {3, 1, 3}, {4, 0, 3}};
  for (const auto& m : meters) {
    out.sent.clear();
    ASSERT_TRUE(CK4DButtonMap::SendMeterSetting(&out, 3, m.setting));
    ASSERT_EQ(out.sent.size(), 9u);
    EXPECT_EQ(out.sent[0].data, (std::vector<BYTE>{0x7D, 0x10, 0x52, 0x09, 0x61, m.global, 0xF7}));
    for (BYTE s = 0; s < 8; ++s)
      EXPECT_EQ(out.sent[1 + s].data, (std::vector<BYTE>{0x7D, 0x10, 0x52, 0x09, 0x62, s, m.strip, 0xF7}));
  }
  out.sent.clear();
  out.failAfter = 3;
  EXPECT_FALSE(CK4DButtonMap::SendMeterSetting(&out, 3, 2));
  EXPECT_EQ(out.sent.size(), 4u) << "stops at the first failed send";

  // The low byte stays 0, so an expected position of 127 for 0x7F shows that the decoder reads the
  // high byte alone.
  const auto bend = [](DWORD channel, BYTE high) {
    tagMPEVENT e{};
    e.kind = MPEVENT_PITCHBEND;
    e.channel = channel;
    e.bytes[1] = high;
    return e;
  };
  int strip = -1, position = -1;
  tagMPEVENT e = bend(8, 0x7F);
  ASSERT_EQ(CK4DButtonMap::DecodeFader(&e, &strip, &position), 0);
  EXPECT_EQ(strip, 8);
  EXPECT_EQ(position, 127);
  // Channels 0 to 8 are strips; 9 is the first past them and is answered with 1, while a null
  // event is E_FAIL.
  e = bend(9, 0x40);
  EXPECT_EQ(CK4DButtonMap::DecodeFader(&e, &strip, &position), 1);
  EXPECT_EQ(CK4DButtonMap::DecodeFader(nullptr, &strip, &position), E_FAIL);

  // Controllers 16 to 23 are strips 0 to 7. The low four bits count the steps and 0x40 makes them
  // negative, so 0x4F is -15. Values with 0x10 set, such as 0x10 and 0x50, get result 1, but 0 is
  // accepted as no movement.
  const struct {
    int controller, value;
    HRESULT result;
    int strip, steps;
  } pots[] = {{16, 0x41, 0, 0, -1}, {23, 0x0F, 0, 7, 15}, {17, 0x10, 1, 0, 0}, {24, 1, 1, 0, 0},
              {18, 0x4F, 0, 2, -15}, {18, 0x50, 1, 0, 0}, {19, 0, 0, 3, 0}};
  for (const auto& p : pots) {
    tagMPEVENT c{};
    c.kind = MPEVENT_CONTROL;
    c.bytes[0] = static_cast<BYTE>(p.controller);
    c.bytes[1] = static_cast<BYTE>(p.value);
    // Starting values that no row expects, so a decoder that returned 0 without writing would be
    // caught, also in the row with 0 steps.
    int s = -1, steps = -99;
    ASSERT_EQ(CK4DButtonMap::DecodeVPot(&c, &s, &steps), p.result) << p.controller << " " << p.value;
    if (p.result == 0) {
      EXPECT_EQ(s, p.strip);
      EXPECT_EQ(steps, p.steps) << p.value;
    }
  }
}

}  // namespace

namespace {

TEST(K4DDisplayTest, ValuesAndNamesAsTheirCellsShowThem) {
  // Pan counts from its centre at 64: 0 is L64, 63 is L01, 127 is R63, so the left side has one
  // step more. For levels 101 is 0 dB and 0 has its own text. A function without a value format,
  // such as 17, gives an empty string.
  const struct {
    int function, value;
    const char* cell;  // the first six characters
  } values[] = {{0, 0, "L64   "},   {0, 1, "L63   "},   {0, 63, "L01   "},   {0, 64, "CENTER"}, {0, 65, "R01   "},
                {15, 127, "R63   "}, {10, 101, " 0.00 "}, {10, 127, " 6.00 "}, {10, 1, "-72.00"}, {10, 0, "-oo   "},
                {3, 101, " 0.00 "}, {17, 50, ""}};
  for (const auto& v : values) {
    const std::string text = CK4DDisplay::FormatValue(v.function, v.value);
    EXPECT_EQ(text.substr(0, 6), v.cell) << v.function << " " << v.value;
    if (*v.cell) {
      EXPECT_GE(text.size(), 7u) << "a cell's text fills its column";
    }
  }
  EXPECT_EQ(CK4DDisplay::Header(10).substr(0, 6), "FADER ");
  // Seven cells of seven columns and a last one of six: 7 * 7 + 6 = 55.
  EXPECT_EQ(CK4DDisplay::Header(7).size(), 55u);
  EXPECT_EQ(CK4DDisplay::Label(8), "SEND3") << "AUX sends share the EFF sends' labels";

  zep::SetAnsiCodePage(932);
  const char wide[] = "\x82\xa0\x82\xa2" "AB" "\x82\xa4" "CDEF";  // two kana, AB, a kana, CDEF
  // The name is cut to six characters, not six bytes. Each two-byte kana counts as one and is
  // shown as a question mark, so the first six take nine bytes of the text.
  EXPECT_EQ(CK4DDisplay::CellName(wide, sizeof wide), "??AB?C");
  zep::SetAnsiCodePage(1252);
  EXPECT_EQ(CK4DDisplay::CellName("Strings 1", 32), "String");
  EXPECT_EQ(CK4DDisplay::CellName("CH1", 32), "CH1");
}

TEST(K4DDisplayTest, OnlyChangedLinesAreSent) {
  Recorder out;
  CK4DDisplay display;
  display.SetOutput(&out);
  ASSERT_TRUE(display.Flush(4, false));
  EXPECT_TRUE(out.sent.empty()) << "nothing changed";
  // Pending text is only held until Flush compares it with what was last sent. Cell 3 starts at
  // column 3 * 7 = 21 and cell 7 at 49.
  display.SetPendingCell(false, 3, CK4DDisplay::FormatValue(0, 65));
  display.SetPendingCell(false, 7, "LONGNAME");
  ASSERT_TRUE(display.Flush(4, false));
  ASSERT_EQ(out.sent.size(), 1u) << "the lower line alone";
  // This refers into the recorder's list, which may move when it grows, so it must not be read
  // after the forced Flush below.
  const std::vector<BYTE>& lower = out.sent[0].data;
  // Six bytes stand before the 55 characters and one after them. The sixth is the start position,
  // 56 for the lower line and 0 for the upper.
  ASSERT_EQ(lower.size(), 7u + 55u);
  EXPECT_EQ(std::vector<BYTE>(lower.begin(), lower.begin() + 6), (std::vector<BYTE>{0x7D, 0x10, 0x52, 0x09, 0x60, 56}));
  EXPECT_EQ(std::string(lower.begin() + 6 + 21, lower.begin() + 6 + 28), "R01    ");
  EXPECT_EQ(std::string(lower.begin() + 6 + 49, lower.begin() + 6 + 55), "LONGNA") << "the last cell has six columns";
  EXPECT_EQ(lower.back(), 0xF7);
  // A line that went out becomes the shown one, so the same content is not sent twice.
  ASSERT_TRUE(display.Flush(4, false));
  EXPECT_EQ(out.sent.size(), 1u);
  display.SetPendingLine(true, CK4DDisplay::Header(0));
  ASSERT_TRUE(display.Flush(4, true));
  ASSERT_EQ(out.sent.size(), 3u) << "forced: both lines";
  EXPECT_EQ(out.sent[1].data[5], 0);
  EXPECT_EQ(display.Shown(true), CK4DDisplay::Header(0));
}

}  // namespace
