/*
 * Checks how CVstPlugin turns its methods into plug-in opcodes and how it answers requests coming
 * back from the plug-in. A fixture library records what it is sent; a test clears that log, makes
 * a call and compares the opcodes and values that arrived. The fixture has three programs, 0 to 2,
 * so 3 and -1 are the nearest indexes outside. One test uses a plug-in object with no module
 * attached, to pin down its fallback values.
 */
#include "main/host/vst/VstPlugin.h"

#include <gtest/gtest.h>

#include <memory>

#include "main/host/vst/VstModule.h"
#include "main/host/vst/tests/FixtureLoader.h"

using namespace zep::vst;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;
using Loaded = zep::vsthost::test::LoadedFixture;

namespace {

// Without indexed names a program's name can be read only while that program is current, so Attach
// steps through 0, 1 and 2 and then returns to 0: four switches for three programs.
TEST(VstPlugin, AttachWithoutIndexedNamesWalksProgramsAndReturns) {
  auto config = DefaultConfig();
  config.indexedNames = 0;
  Fixture fixture(config);
  CVstModule module;
  ASSERT_EQ(module.Load(fixture.Path().c_str(), 44100, 512, 0), S_OK);
  // Cleared between loading and attaching, so that the calls counted below are those of Attach
  // alone.
  fixture.ClearLog();
  CVstPlugin plugin;
  plugin.Attach(&module);
  const auto sets = fixture.CallsOf(effSetProgram);
  ASSERT_EQ(sets.size(), 4u);
  EXPECT_EQ(sets[0].value, 0);
  EXPECT_EQ(sets[2].value, 2);
  EXPECT_EQ(sets[3].value, 0);  // back where it was
  fixture.ClearLog();
  CStringList names;
  EXPECT_EQ(plugin.GetProgramNames(names), 0);
  // The names come from those gathered while attaching; asking for them again must not switch
  // programs under a running effect.
  EXPECT_TRUE(fixture.CallsOf(effSetProgram).empty());
  ASSERT_EQ(names.GetCount(), 3);
  EXPECT_STREQ(names.GetAt(names.FindIndex(2)), "Prog 2");
}

TEST(VstPlugin, IndexedNamesAreReadWithoutSwitching) {
  Loaded l(DefaultConfig());
  l.fixture.ClearLog();
  CStringList names;
  l.plugin.GetProgramNames(names);
  EXPECT_TRUE(l.fixture.CallsOf(effSetProgram).empty());
  EXPECT_EQ(l.fixture.CallsOf(effGetProgramNameIndexed).size(), 4u);  // probe and three names
  EXPECT_STREQ(names.GetAt(names.FindIndex(1)), "Prog 1");
}

TEST(VstPlugin, ProgramNamesBothWaysAndCutTo24) {
  Loaded l(DefaultConfig());
  l.fixture.ClearLog();
  l.plugin.SetProgramNameAt(2, "abcdefghijklmnopqrstuvwxyz1234");
  // Naming a program that is not current takes three steps: switch to it, set the name, switch
  // back. The values checked below are 2 and then 0.
  ASSERT_EQ(l.fixture.Opcodes(), (std::vector<int32_t>{effSetProgram, effSetProgramName, effSetProgram}));
  EXPECT_EQ(l.fixture.Log().calls[0].value, 2);
  EXPECT_EQ(l.fixture.Log().calls[2].value, 0);
  EXPECT_STREQ(l.fixture.Log().lastSetName, "abcdefghijklmnopqrstuvwx");
  // The 8 bytes behind the 24 characters are still zero, so the name arrives terminated and
  // nothing more was sent.
  EXPECT_EQ(std::string(l.fixture.Log().lastSetName + 24, 8), std::string(8, '\0'));
  CString name;
  l.plugin.GetProgramNameAt(2, name);
  EXPECT_STREQ(name, "abcdefghijklmnopqrstuvwx");
  l.plugin.GetProgramNameAt(9, name);
  EXPECT_STREQ(name, "no name");
  l.fixture.ClearLog();
  l.plugin.SetProgramNameAt(0, "Current");
  // Program 0 is already current, so its name is set without any switch.
  EXPECT_EQ(l.fixture.Opcodes(), (std::vector<int32_t>{effSetProgramName}));
  l.plugin.GetProgramNameAt(0, name);  // live from the plug-in
  EXPECT_STREQ(name, "Current");
  l.fixture.ClearLog();
  // The nearest indexes on either side of 0 to 2 are dropped before anything reaches the plug-in.
  for (int32_t bad : {-1, 3}) l.plugin.SetProgramNameAt(bad, "x");
  EXPECT_TRUE(l.fixture.Opcodes().empty());
}

TEST(VstPlugin, SetProgramOnlyInsideTheCount) {
  Loaded l(DefaultConfig());
  l.fixture.ClearLog();
  // Indexes outside the count are ignored without a call, so the current program stays as it was.
  l.plugin.SetProgram(-1);
  l.plugin.SetProgram(3);
  EXPECT_TRUE(l.fixture.Opcodes().empty());
  l.plugin.SetProgram(1);
  EXPECT_EQ(l.plugin.GetProgram(), 1);
}

TEST(VstPlugin, ParameterTextsKeepDefaultsWhenUntouched) {
  Loaded l(DefaultConfig());
  EXPECT_STREQ(l.plugin.GetParamName(0), "Param0");
  // Parameter 1 comes back with the host's defaults: "no name", "-" and an empty label. Parameter
  // 0 shows the fixture's own texts, where 0.25 is displayed as 25.
  EXPECT_STREQ(l.plugin.GetParamName(1), "no name");
  EXPECT_STREQ(l.plugin.GetParamDisplay(1), "-");
  EXPECT_STREQ(l.plugin.GetParamLabel(1), "");
  EXPECT_EQ(l.plugin.SetParameter(0, 0.25f), S_OK);
  EXPECT_FLOAT_EQ(l.plugin.GetParameter(0), 0.25f);
  EXPECT_STREQ(l.plugin.GetParamDisplay(0), "25");
}

// The fixture itself calls the host here, and the answer travels back through Ask. The host says
// it can do sizeWindow, yet answers 0 to the request itself, as this test gives the plug-in object
// no window to pass it to.
TEST(VstPlugin, HostRequestsAnswers) {
  Loaded l(DefaultConfig());
  struct Row {
    int32_t opcode;
    const char* text;
    intptr_t answer;
  } rows[] = {
      {audioMasterCanDo, "sizeWindow", 1},   {audioMasterCanDo, "sendVstEvents", 0},
      {audioMasterSizeWindow, nullptr, 0},    {audioMasterNeedIdle, nullptr, 1},
      {audioMasterIdle, nullptr, 1},          {audioMasterGetTime, nullptr, 0},
      {audioMasterProcessEvents, nullptr, 0}, {audioMasterGetInputLatency, nullptr, 0},
      {audioMasterUpdateDisplay, nullptr, 1}, {audioMasterAutomate, nullptr, 0},
  };
  for (const Row& row : rows)
    EXPECT_EQ(l.fixture.Ask(row.opcode, 100, 200, const_cast<char*>(row.text)), row.answer) << row.opcode;
}

TEST(VstPlugin, WithoutModuleOnlyTheIdentifierIsAnswered) {
  CVstPlugin plugin;
  // Starts at 5 so that the 0 checked after the first call must have been written by the callback.
  intptr_t out = 5;
  EXPECT_EQ(plugin.HostCallback(audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0, &out), S_OK);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(plugin.HostCallback(audioMasterCurrentId, 0, 0, nullptr, 0, &out), S_OK);
  EXPECT_EQ(out, 0);
  // With no module a change fails, while the getters give neutral values: 0, "-" or FALSE.
  EXPECT_EQ(plugin.SetParameter(0, 1), E_FAIL);
  EXPECT_EQ(plugin.GetParameter(0), 0.0f);
  EXPECT_STREQ(plugin.GetParamDisplay(0), "-");
  EXPECT_EQ(plugin.GetNumPrograms(), 0);
  EXPECT_FALSE(plugin.HasEditor());
  EXPECT_EQ(plugin.EditGetRect(nullptr), E_FAIL);
  EXPECT_FALSE(plugin.RefreshProgramNames(FALSE));
}

TEST(VstPlugin, EditorCallsAndMains) {
  auto config = DefaultConfig();
  // The flag and the delay are set before the fixture is built from this configuration.
  config.flags |= effFlagsHasEditor;
  config.initialDelay = 100;
  Loaded l(config);
  EXPECT_TRUE(l.plugin.HasEditor());
  EXPECT_EQ(l.plugin.GetInitialDelay(), 100);
  ERect* rect = nullptr;
  ASSERT_EQ(l.plugin.EditGetRect(&rect), S_OK);
  EXPECT_EQ(rect->right, 200);
  VstKeyCode a{'a', 0, 0}, b{'b', 0, 0};
  EXPECT_TRUE(l.plugin.EditKeyDown(&a));
  EXPECT_FALSE(l.plugin.EditKeyDown(&b));
  EXPECT_FALSE(l.plugin.EditKeyDown(nullptr));
  // The plug-in's answer is turned round: 1 means that it does not need the keys.
  EXPECT_FALSE(l.plugin.KeysRequired());  // the fixture answers 1
  EXPECT_EQ(l.plugin.SetMains(TRUE), S_OK);
  EXPECT_TRUE(l.plugin.IsMainsOn());
  // Switching the mains through the plug-in object must show in the module as well.
  EXPECT_TRUE(l.module.IsMainsOn());
  l.fixture.ClearLog();
  l.plugin.SetKnobMode(1);
  // Mode 1 reaches the plug-in as value 2: the mode is translated, not passed through.
  EXPECT_EQ(l.fixture.CallsOf(effSetEditKnobMode).at(0).value, 2);
}

}  // namespace
