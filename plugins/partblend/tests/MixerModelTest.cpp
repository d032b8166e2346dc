// The mixer's state, the tone-generator defaults file, the assignable sets and the options, on
// ini files written by the tests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plugins/partblend/doc/DeviceDefaults.h"
#include "plugins/partblend/doc/MixerSettings.h"
#include "plugins/partblend/doc/MixerState.h"
#include "plugins/partblend/doc/ParamSets.h"

namespace {

// Gives each test an empty scratch folder of its own. The tests write ini text there, load it by
// path into the mixer's state, defaults, sets or options, and compare what comes out. The folder's
// path is the fixture's only field; every state or list object is a local of its test, so no test
// sees another's values.
class MixerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test's name keep runs side by side apart; with a shared folder, the
    // remove_all below would delete files another run is still using.
    m_dir = std::filesystem::temp_directory_path() / ("zep_pbmodel_" + std::to_string(getpid()) + "_" + info->name());
    // A run that was killed may have left its folder behind, and some tests rely on a file being
    // absent, such as none.ini or Ptmx.ini.
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override {
    std::error_code ec;
    // Entries can only be removed from a folder its owner may write to, so the rights come back
    // first. The error_code overload keeps a failure here from throwing.
    std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_dir);
  }
  // Binary mode keeps the line ends as given. The stream is a temporary, destroyed at the end of
  // its statement, so the file is flushed and closed before the caller gets the path.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (m_dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Reads in binary so that \r\n survives for the byte-for-byte comparison. A file that cannot be
  // opened gives an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Two definitions, ZV with 16 voices and GM with 16 voices.
  std::string TwoDevices() {
    std::string text = "[CM_DEF]\nsize=2\n0=ZV\n1=GM\n";
    // The second NRPN line, 1=1, deliberately stops after its first number;
    // DefaultsLinesAndLookUps checks how the numbers left out are read.
    text += "[ZV_CC]\nsize=3\n0=7,100\n1=10,64\n2=91,40\n[ZV_NRPN]\nsize=2\n0=1,8,70\n1=1\n";
    text += "[ZV_RPN]\nsize=1\n0=0,0,2\n[ZV_MSTR]\nvol=120\n[ZV_PC]\nsize=16\n";
    for (int c = 0; c < 16; ++c) text += std::to_string(c) + "=" + (c == 9 ? "127" : "0") + ",0," + std::to_string(c) + "\n";
    text += "[GM_CC]\nsize=2\n0=7,90\n1=10,60\n[GM_MSTR]\nvol=127\n[GM_PC]\nsize=16\n";
    for (int c = 0; c < 16; ++c) text += std::to_string(c) + "=0,0,0\n";
    return text;
  }
  // The kinds used here are 0 for a controller, 1 for an NRPN and 2 for an RPN; for a controller
  // only the first number matters to these tests.
  static MIXKNOBDEF Knob(BYTE kind, BYTE first, BYTE second) {
    MIXKNOBDEF k;
    k.kind = kind;
    k.first = first;
    k.second = second;
    return k;
  }
  std::filesystem::path m_dir;
};

// ---------------------------------------------------------------- state

TEST_F(MixerModel, AFreshStateShowsTheInitialValuesOnEveryPort) {
  CMixerState state;
  for (int slot : {0, 1, 255}) {
    state.SetCurrentSlot(slot);
    for (int c = 0; c < 16; ++c) {
      const MIXSTRIP s = state.GetStrip(c);
      EXPECT_EQ(s.pan, 64);
      EXPECT_EQ(s.volume, 100);
      // Bytes are widened to int before they are added, so the sum cannot wrap round to 0 and hide
      // a value that is set.
      EXPECT_EQ(s.program + s.bankMsb + s.bankLsb + s.mute + s.solo + s.noteLevel + s.knob[0] + s.knob[4], 0);
    }
    EXPECT_EQ(state.GetMaster().masterVolume, 127);
  }
}

TEST_F(MixerModel, ApplyParameterChangesTheAddressedValueOnly) {
  struct Row {
    const char* name;
    int channel, number, value;
    int readChannel;
    BYTE MIXSTRIP::*field;  // null: the strip stays as it was
    BYTE expected;
  };
  const Row rows[] = {
      {"pan", 3, MIXPRM_PAN, 80, 3, &MIXSTRIP::pan, 80},
      {"volume", 15, MIXPRM_VOLUME, 7, 15, &MIXSTRIP::volume, 7},
      {"bank MSB", 0, MIXPRM_BANK_MSB, 127, 0, &MIXSTRIP::bankMsb, 127},
      {"bank LSB", 0, MIXPRM_BANK_LSB, 3, 0, &MIXSTRIP::bankLsb, 3},
      {"program", 2, MIXPRM_PROGRAM, 40, 2, &MIXSTRIP::program, 40},
      {"note level", 2, MIXPRM_NOTE_LEVEL, 99, 2, &MIXSTRIP::noteLevel, 99},
      {"pan of channel 16 is nothing", 16, MIXPRM_PAN, 1, 0, nullptr, 0},
      {"number 23 is nothing", 1, 23, 5, 1, nullptr, 0},
      {"number 7 is nothing", 1, 7, 5, 1, nullptr, 0},
  };
  // A new state for each row keeps a value set by one row from making a later row pass.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CMixerState state;
    // For channel 16 the row reads channel 0, the strip that would change if the channel number
    // wrapped at 16.
    const MIXSTRIP before = state.GetStrip(row.readChannel);
    state.ApplyParameter(MixWord(row.channel, row.number, row.value));
    const MIXSTRIP after = state.GetStrip(row.readChannel);
    if (row.field) {
      EXPECT_EQ(after.*row.field, row.expected);
    } else {
      for (int c = 0; c < 16; ++c) EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    }
  }
  CMixerState state;
  // The word names channel 7, yet the value lands in the port's master: this parameter belongs to
  // the port and not to a strip.
  state.ApplyParameter(MixWord(7, MIXPRM_MASTER_VOLUME, 90));
  EXPECT_EQ(state.GetMaster().masterVolume, 90);
  // The knobs' parameter numbers run on from MIXPRM_KNOB1, so an offset of 2 reaches knob[2].
  // Setting the value leaves its entry in times at 0; SetValueTimes is what stamps times.
  state.ApplyParameter(MixWord(4, MIXPRM_KNOB1 + 2, 33));
  EXPECT_EQ(state.GetStrip(4).knob[2], 33);
  EXPECT_EQ(state.GetStrip(4).times[kTimeKnob1 + 2], 0);
}

TEST_F(MixerModel, SoloMakesOnlySoloedChannelsAudibleAndAllMuteStaysOnItsPort) {
  CMixerState state;
  // This is the only explicit recompute in the test. From here on ApplyParameter has to refresh
  // the audible flags itself whenever a mute or solo changes.
  state.RecomputeAudible();
  state.ApplyParameter(MixWord(5, MIXPRM_MUTE, 1));
  for (int c = 0; c < 16; ++c) EXPECT_EQ(state.GetStrip(c).audible, c == 5 ? 0u : 1u) << c;
  state.ApplyParameter(MixWord(3, MIXPRM_SOLO, 1));
  // One solo outranks the mutes: channel 3 alone sounds, and channels that were never muted fall
  // silent too.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(state.GetStrip(c).audible, c == 3 ? 1u : 0u) << c;
  state.ApplyParameter(MixWord(3, MIXPRM_SOLO, 0));
  // The mute on channel 5 was kept while the solo hid it, so ending the solo brings back the
  // earlier picture.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(state.GetStrip(c).audible, c == 5 ? 0u : 1u) << c;

  state.SetCurrentSlot(1);
  // kMixPortChannel addresses the port as a whole. All-mute sets the mute of all 16 strips in the
  // current slot, and slot 2 below shows that it goes no further.
  state.ApplyParameter(MixWord(kMixPortChannel, MIXPRM_ALL_MUTE, 1));
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(state.GetStrip(c).mute, 1);
    EXPECT_EQ(state.GetStrip(c).audible, 0u);
  }
  state.SetCurrentSlot(2);
  EXPECT_EQ(state.GetStrip(0).mute, 0);
  EXPECT_EQ(state.GetMaster().allMute, 0);
}

TEST_F(MixerModel, APortPositionBeyondTheSlotsReadsZerosAndChangesNothing) {
  CMixerState state;
  // Slots count from 0, so kMixPortSlots is the first position past the end. It is accepted as
  // current, and every call after it has to cope without a slot behind it.
  state.SetCurrentSlot(kMixPortSlots);
  state.ApplyParameter(MixWord(0, MIXPRM_PAN, 5));
  state.SetStrip(0, MIXSTRIP{});
  state.ClearKnobValues();
  state.RecomputeAudible();
  state.TakeSnapshot();
  EXPECT_EQ(state.GetStrip(0).pan, 0);
  EXPECT_EQ(state.GetMaster().masterVolume, 0);
  EXPECT_EQ(state.GetSnapshotStrip(0).volume, 0);
  // The last real slot still has its initial pan of 64, so neither the pan of 5 nor the blank
  // strip spilled into the neighbouring slot.
  state.SetCurrentSlot(kMixPortSlots - 1);
  EXPECT_EQ(state.GetStrip(0).pan, 64);
}

TEST_F(MixerModel, SystemOnResetsToTheDeviceKeepingUnknownKnobsMuteAndTimes) {
  CDeviceDefaultsList devices;
  devices.Load(Write("def.ini", TwoDevices()).c_str());
  // Traced against ZV: controller 91 gives 40, NRPN 2/99 has no line, NRPN 1/8 gives 70, RPN 0/0
  // gives 2, and controller 74 is not listed. These are the five knob results checked below.
  MIXKNOBDEF knobs[5] = {Knob(0, 91, 0), Knob(1, 2, 99), Knob(1, 1, 8), Knob(2, 0, 0), Knob(0, 74, 0)};
  CMixerState state;
  // System On takes its values from these two sources, so they are set before it is applied. The
  // devices are passed by address and declared ahead of the state, which means they outlive it.
  state.SetResetSources(&devices, knobs);
  state.SetCurrentSlot(2);
  for (int c = 0; c < 16; ++c) {
    // The reset must leave 55 in knob 1 and the single mute on channel 4, but must clear the note
    // level of 100. Starting from nonzero values makes both outcomes visible.
    state.ApplyParameter(MixWord(c, MIXPRM_KNOB1 + 1, 55));
    state.ApplyParameter(MixWord(c, MIXPRM_MUTE, c == 4));
    state.ApplyParameter(MixWord(c, MIXPRM_NOTE_LEVEL, 100));
  }
  state.SetValueTimes(480);
  state.ApplyParameter(MixWord(kMixPortChannel, MIXPRM_ZV_SYSTEM_ON, 0));
  for (int c = 0; c < 16; ++c) {
    const MIXSTRIP s = state.GetStrip(c);
    EXPECT_EQ(s.knob[0], 40);
    EXPECT_EQ(s.knob[1], 55) << "an NRPN the device does not define keeps its value";
    EXPECT_EQ(s.knob[2], 70);
    EXPECT_EQ(s.knob[3], 2);
    EXPECT_EQ(s.knob[4], 0) << "a controller the device leaves out resets to 0";
    EXPECT_EQ(s.pan, 64);
    EXPECT_EQ(s.volume, 100);
    EXPECT_EQ(s.bankMsb, c == 9 ? 127 : 0);
    EXPECT_EQ(s.program, c);
    EXPECT_EQ(s.noteLevel, 0);
    EXPECT_EQ(s.mute, c == 4);
    EXPECT_EQ(s.times[kTimeVolume], 480);
  }
  EXPECT_EQ(state.GetMaster().masterVolume, 120);
  // GM System On uses the second definition. Its volume of 90, bank 0 on channel 9 and master 127
  // all differ from what ZV left behind.
  state.ApplyParameter(MixWord(kMixPortChannel, MIXPRM_GM_SYSTEM_ON, 0));
  EXPECT_EQ(state.GetStrip(0).volume, 90);
  EXPECT_EQ(state.GetStrip(9).bankMsb, 0);
  EXPECT_EQ(state.GetMaster().masterVolume, 127);
  state.SetCurrentSlot(3);
  EXPECT_EQ(state.GetStrip(0).volume, 100) << "other ports keep their values";
}

// ---------------------------------------------------------------- defaults file

TEST_F(MixerModel, DefaultsLinesAndLookUps) {
  CDeviceDefaultsList devices;
  devices.Load(Write("def.ini", TwoDevices()).c_str());
  ASSERT_EQ(devices.GetCount(), 2);
  // Devices are numbered from 1 in the order of [CM_DEF]: 1 is ZV and 2 is GM. In the look-ups
  // below, 0 stands for no device.
  const CDeviceDefaults* zv = devices.Device(1);
  ASSERT_NE(zv, nullptr);
  ASSERT_EQ(zv->m_nrpn.size(), 2u);
  EXPECT_EQ(zv->m_nrpn[0].second, 8);
  EXPECT_EQ(zv->m_nrpn[1].first, 1);
  EXPECT_EQ(zv->m_nrpn[1].second, 255) << "numbers left out read as 255";
  EXPECT_EQ(zv->m_nrpn[1].value, 255);
  struct Row {
    const char* name;
    MIXKNOBDEF knob;
    int which;
    BYTE expected;  // 200: left unwritten
  };
  const Row rows[] = {
      {"controller of ZV", Knob(0, 91, 0), 1, 40},
      {"controller GM leaves out", Knob(0, 91, 0), 2, 0},
      {"NRPN exact", Knob(1, 1, 8), 1, 70},
      {"NRPN matched by an any-LSB line", Knob(1, 1, 50), 1, 255},
      {"NRPN of another MSB", Knob(1, 2, 8), 1, 200},
      {"RPN 0/0 from the RPN list", Knob(2, 0, 0), 1, 2},
      {"an NRPN line does not serve an RPN", Knob(2, 1, 8), 1, 200},
      {"no device gives 0", Knob(1, 1, 8), 0, 0},
      {"another kind is never found", Knob(7, 91, 0), 1, 200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BYTE value = 200;
    // The result is 1 even when nothing is found, so it cannot tell a hit from a miss. A caller
    // has to preset the value, as the 200 does here.
    EXPECT_EQ(devices.LookupKnobDefault(row.knob, row.which, &value), 1);
    EXPECT_EQ(value, row.expected);
  }
  // Controller 10 gives the centre, 64, even without a device, while controller 7 gives 0.
  EXPECT_EQ(devices.GetControllerDefault(10, 0), 64);
  EXPECT_EQ(devices.GetControllerDefault(7, 0), 0);
  EXPECT_EQ(devices.GetControllerDefault(7, 2), 90);
  MIXDEFENTRY voice{};
  EXPECT_TRUE(devices.GetVoiceDefault(9, 1, &voice));
  EXPECT_EQ(voice.first, 127);
  EXPECT_EQ(voice.value, 9);
}

TEST_F(MixerModel, MalformedDefaultsFilesTouchNothingOutsideWhatTheyDefine) {
  // A controller beyond 127, keys missing inside "size", a voice list of four with one left
  // out, one definition.
  const std::string text =
      "[CM_DEF]\nsize=1\n0=ZV\n[ZV_CC]\nsize=9\n0=7,99\n1=200,5\n2=-1,5\n3=x\n5=10,30\n"
      "[ZV_NRPN]\nsize=4000000\n0=1,8,70\n[ZV_PC]\nsize=4\n0=1,2,3\n1=1,2,4\n3=1,2,5\n[ZV_MSTR]\nvol=100\n";
  CDeviceDefaultsList devices;
  devices.Load(Write("def.ini", text).c_str());
  ASSERT_EQ(devices.GetCount(), 1);
  const CDeviceDefaults* zv = devices.Device(1);
  EXPECT_EQ(zv->m_controllers[7], 99);
  // Key 4 is missing and key 3 is no number, yet key 5 is still read: a bad line is skipped and
  // does not end the list.
  EXPECT_EQ(zv->m_controllers[10], 30);
  // The line for controller 200 is dropped, not clamped to the last entry.
  EXPECT_EQ(zv->m_controllers[127], 0);
  // The size of 4000000 only bounds the keys; the list grows by lines actually present, here one.
  EXPECT_EQ(zv->m_nrpn.size(), 1u);
  EXPECT_EQ(devices.Device(2), nullptr);
  MIXDEFENTRY voice{9, 9, 9};
  // Channel 4 lies past the list of four, and channel 2 lies inside it but has no line. Both fail
  // and leave the caller's entry at its 9s.
  EXPECT_FALSE(devices.GetVoiceDefault(4, 1, &voice));
  EXPECT_FALSE(devices.GetVoiceDefault(2, 1, &voice));
  EXPECT_EQ(voice.first, 9);

  MIXKNOBDEF knobs[5] = {Knob(0, 7, 0), Knob(0, 7, 0), Knob(0, 7, 0), Knob(0, 7, 0), Knob(0, 7, 0)};
  CMixerState state;
  state.SetResetSources(&devices, knobs);
  state.ApplyParameter(MixWord(5, MIXPRM_PROGRAM, 77));
  state.ApplyParameter(MixWord(2, MIXPRM_PROGRAM, 66));
  state.ApplyParameter(MixWord(kMixPortChannel, MIXPRM_ZV_SYSTEM_ON, 0));
  EXPECT_EQ(state.GetStrip(1).program, 4);
  EXPECT_EQ(state.GetStrip(3).program, 5);
  EXPECT_EQ(state.GetStrip(2).program, 66) << "a voice line left out leaves the channel's voice";
  EXPECT_EQ(state.GetStrip(5).program, 77) << "channels past the voice list keep their voice";
  // The short voice list limits only the voices; controller defaults still reach channel 5, which
  // gets volume 99.
  EXPECT_EQ(state.GetStrip(5).volume, 99);
  state.ApplyParameter(MixWord(5, MIXPRM_VOLUME, 10));
  state.ApplyParameter(MixWord(kMixPortChannel, MIXPRM_GM_SYSTEM_ON, 0));
  EXPECT_EQ(state.GetStrip(5).volume, 10) << "a missing second definition resets nothing";
}

// ---------------------------------------------------------------- assignable sets

const CString kBuiltIn[7] = {"Standard",
                             "ZV",
                             "CC,91,0,Effect1 Depth (Reverb)",
                             "CC,93,0,Effect3 Depth (Chorus)",
                             "CC,94,0,Effect4 Depth (Variation)",
                             "CC,74,0,Brightness",
                             "CC,71,0,Harmonic Content"};

TEST_F(MixerModel, AMissingSetsFileGivesTheBuiltInSetWrittenBackByteForByte) {
  CParamSetList sets;
  // A remembered index of 3 does not fit a list of one set, so Load must write 0 back through the
  // pointer.
  int index = 3;
  sets.Load((m_dir / "none.ini").string().c_str(), kBuiltIn, &index);
  ASSERT_EQ(sets.GetCount(), 1);
  EXPECT_EQ(index, 0);
  EXPECT_STREQ(sets.Current().name, "Standard");
  // The built-in list starts with the set's name and device, so knob 3 comes from its entry 5,
  // controller 74.
  EXPECT_EQ(sets.Current().knobs[3].first, 74);
  const std::string path = (m_dir / "PtmxCustom.ini").string();
  ASSERT_TRUE(sets.Save(path.c_str()));
  EXPECT_EQ(Read(path),
            ";----- MIDI MIXER CUSTOM INI FILE ----\r\n\r\n[AsgnblSetNames]\r\nTotal=1\r\n0=Standard\r\n\r\n"
            "[Standard]\r\nDevice=ZV\r\nTotal=5\r\n0=CC,91,0,Effect1 Depth (Reverb)\r\n"
            "1=CC,93,0,Effect3 Depth (Chorus)\r\n2=CC,94,0,Effect4 Depth (Variation)\r\n3=CC,74,0,Brightness\r\n"
            "4=CC,71,0,Harmonic Content\r\n\r\n");
  CParamSetList again;
  index = 0;
  again.Load(path.c_str(), kBuiltIn, &index);
  EXPECT_EQ(again.Text().str(), sets.Text().str());
}

TEST_F(MixerModel, KnobLinesReadAndWriteBack) {
  struct Row {
    const char* line;
    BYTE kind, first, second;
    const char* name;
  };
  // Commas and tabs both separate, and a run of them counts as one: CC,,,74,,0,,,Bright reads like
  // CC,74,0,Bright. A line without a name gives an empty one.
  const Row rows[] = {
      {"NRPN,1,8,Vibrato Rate", 1, 1, 8, "Vibrato Rate"},
      {"RPN\t0\t0\tBend Range", 2, 0, 0, "Bend Range"},
      {"CC,,,74,,0,,,Bright", 0, 74, 0, "Bright"},
      {"CC,7,0", 0, 7, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    MIXKNOBDEF k;
    // No row expects kind 9, so a controller's kind of 0 can only come from the parse.
    k.kind = 9;
    ParseKnobLine(row.line, k);
    EXPECT_EQ(k.kind, row.kind);
    EXPECT_EQ(k.first, row.first);
    EXPECT_EQ(k.second, row.second);
    EXPECT_STREQ(k.name, row.name);
  }
  MIXKNOBDEF unknown;
  unknown.kind = 1;
  ParseKnobLine("SYX,1,2,x", unknown);
  EXPECT_EQ(unknown.kind, 1) << "another type text leaves the kind";

  CParamSetList sets;
  int index = 0;
  sets.Load(Write("sets.ini", "[AsgnblSetNames]\nTotal=1\n0=Mine\n[Mine]\nDevice=D\nTotal=5\n0=NRPN,1,8,Rate\n").c_str(),
            kBuiltIn, &index);
  EXPECT_NE(sets.Text().str().find("\r\n0=NRPN,1,8,Rate\r\n"), std::string::npos);
}

TEST_F(MixerModel, SetListOperations) {
  auto named = [](const char* name) {
    MIXPARAMSET s;
    s.name = name;
    return s;
  };

  CParamSetList sets;
  int index = 0;
  sets.Load(Write("four.ini", "[AsgnblSetNames]\nTotal=4\n0=s0\n1=s1\n2=s2\n3=s3\n").c_str(), kBuiltIn, &index);
  ASSERT_EQ(sets.GetCount(), 4);
  EXPECT_FALSE(sets.SelectParamSet(0)) << "the current index selects nothing";
  // With 0 the set is appended and becomes current, index 4 after s0 to s3. With 1, below, it
  // replaces the set of the same name and makes that one current.
  sets.SaveParamSet(0, named("new"));
  EXPECT_EQ(sets.CurrentIndex(), 4);
  EXPECT_STREQ(sets.Current().name, "new");
  sets.SaveParamSet(1, named("s2"));
  EXPECT_EQ(sets.CurrentIndex(), 2);
  sets.SaveParamSet(1, named("absent"));
  EXPECT_EQ(sets.CurrentIndex(), 2) << "replacing a name not listed keeps the list and index";
  EXPECT_EQ(sets.GetCount(), 5);

  CParamSetList keep;
  index = 2;
  keep.Load(Write("keep.ini", "[AsgnblSetNames]\nTotal=4\n0=s0\n1=s1\n2=s2\n3=s3\n").c_str(), kBuiltIn, &index);
  keep.ReloadCurrentSet();
  // The result tells whether the current set was lost. Here s2 survives and moves from index 2 to
  // 1, so it is false; dropping s2 below gives true and index 0.
  EXPECT_FALSE(keep.KeepParamSets({"s0", "s2"}));
  ASSERT_EQ(keep.GetCount(), 2);
  EXPECT_STREQ(keep.GetAt(1).name, "s2");
  EXPECT_EQ(keep.CurrentIndex(), 1) << "the current set is found again";
  EXPECT_TRUE(keep.KeepParamSets({"s0"}));
  EXPECT_EQ(keep.CurrentIndex(), 0);
  EXPECT_TRUE(keep.ParamSetExists("s0"));
  // Set names are compared with case, so S0 is not s0.
  EXPECT_FALSE(keep.ParamSetExists("S0"));

  CParamSetList none;
  index = 0;
  none.Load(Write("none2.ini", "[AsgnblSetNames]\nTotal=2\n0=a\n1=b\n").c_str(), kBuiltIn, &index);
  none.KeepParamSets({"nothing"});
  ASSERT_EQ(none.GetCount(), 1) << "names matching nothing leave set 0";
  EXPECT_STREQ(none.GetAt(0).name, "a");
}

TEST_F(MixerModel, SetsFilesWithMissingKeysAndHugeTotalsReadWhatTheyHold) {
  CParamSetList sets;
  int index = 7;
  // The totals are far larger than the keys present. Key 1 is missing, so c closes up to index 1,
  // and the starting index of 7 falls back to 0.
  sets.Load(Write("odd.ini", "[AsgnblSetNames]\nTotal=2000000000\n0=a\n2=c\n[a]\nTotal=900\n0=CC,1,0,x\n[c]\n").c_str(),
            kBuiltIn, &index);
  ASSERT_EQ(sets.GetCount(), 2);
  EXPECT_STREQ(sets.GetAt(1).name, "c");
  EXPECT_EQ(sets.GetAt(0).knobs[0].first, 1);
  EXPECT_EQ(index, 0);
}

TEST_F(MixerModel, NamesTheSetsFileCannotHoldAreRefused) {
  struct Row {
    const char* set;
    const char* knob;
    NameFault expected;
  };
  // Each refused character has a meaning in the file: commas and tabs split a knob line, brackets
  // mark a section and a line break ends an entry.
  const Row rows[] = {
      {"Mine", "Cutoff", NameFault::None},    {"Mine", "Cut,off", NameFault::Separator},
      {"Mine", "Cut\toff", NameFault::Separator}, {"My [set]", "x", NameFault::Bracket},
      {"My\nset", "x", NameFault::LineBreak}, {"", "x", NameFault::Empty},
      {"Mine", "a\r\nb", NameFault::LineBreak},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.set) + " / " + row.knob);
    MIXPARAMSET s;
    s.name = row.set;
    // Only knob 2 is given a name, and the first row still passes, so a knob left unnamed is no
    // fault.
    s.knobs[2].name = row.knob;
    EXPECT_EQ(CheckParamSet(s), row.expected);
  }
}

TEST_F(MixerModel, AFailedSetsWriteKeepsTheFileItWouldReplace) {
  const std::string path = Write("PtmxCustom.ini", "old contents");
  // The file beside it cannot be made: a folder stands in its place.
  std::filesystem::create_directories(path + ".new/x");
  CParamSetList sets;
  int index = 0;
  sets.Load("", kBuiltIn, &index);
  // Save writes to the .new file first and replaces the real one only afterwards, so a failure at
  // the first step returns FALSE with the old contents in place.
  EXPECT_FALSE(sets.Save(path.c_str()));
  EXPECT_EQ(Read(path), "old contents");
  std::filesystem::remove_all(path + ".new");
  EXPECT_TRUE(sets.Save(path.c_str()));
  EXPECT_NE(Read(path).find("[Standard]"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

// ---------------------------------------------------------------- options

TEST_F(MixerModel, OptionsReadTheirDefaultsAndComeBackAsWritten) {
  const std::string path = (m_dir / "Ptmx.ini").string();
  CMixerOptions options;
  options.Load(path.c_str());
  const MIXSETTINGS d = options.Get();
  EXPECT_EQ(d.zvSystemOn, 1);
  EXPECT_EQ(d.gmSystemOn, 1);
  EXPECT_EQ(d.insertDifferences, 1);
  EXPECT_EQ(d.eventInterval, 10);
  EXPECT_EQ(d.transmitInterval, 10);
  EXPECT_EQ(options.automationRead, 1u);
  EXPECT_EQ(options.clickMonitor, 1u);
  EXPECT_EQ(ReadOutPort(path.c_str()), CString("NOT_FOUND"));
  // The values go in by position, so a field inserted into MIXSETTINGS would shift them. They
  // differ from the defaults where it counts, such as 500 against 10, so a Load that read nothing
  // would fail below.
  options.Set({0, 1, 0, 2, 500, 1, 25, 1});
  options.automationWrite = 1;
  // The port name and the send set are arguments of Save and not part of the options; ReadOutPort
  // and ReadSendSet fetch them from the same file.
  ASSERT_TRUE(options.Save(path.c_str(), "Port A", 3));
  CMixerOptions back;
  back.Load(path.c_str());
  const MIXSETTINGS b = back.Get();
  EXPECT_EQ(b.zvSystemOn, 0);
  EXPECT_EQ(b.differenceType, 2);
  EXPECT_EQ(b.eventInterval, 500);
  EXPECT_EQ(b.transmitInterval, 25);
  EXPECT_EQ(b.windowSizeMode, 1);
  EXPECT_EQ(back.automationWrite, 1u);
  EXPECT_EQ(ReadOutPort(path.c_str()), CString("Port A"));
  EXPECT_EQ(ReadSendSet(path.c_str()), 3);
}

}  // namespace
