/*
 * Checks how a plug-in library is loaded, called and unloaded, and what the host callback answers
 * with or without an effect. Calls go both ways: the module dispatches opcodes, which the fixture
 * library logs, and Ask makes the fixture put a request to the host. Loading registers the effect
 * with its module, and requests from that effect are then answered from the module's state. Before
 * that, during the entry call, the answers come from the load in progress. Most checks compare the
 * logged opcodes in order, so the log is cleared after the setup.
 */
#include "main/host/vst/VstModule.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/tests/FixtureLoader.h"

using namespace zep::vst;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;

namespace {

// ---- the callback without a registered effect ----

TEST(VstHostCallback, AnswersHostQuestionsEvenForANullEffect) {
  char text[64] = {};
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 2100);
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterGetVendorString, 0, 0, text, 0), 1);
  EXPECT_STREQ(text, "VELTRA");
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterGetProductString, 0, 0, text, 0), 1);
  EXPECT_STREQ(text, "MERLUNE/KR07");
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterGetVendorVersion, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow"), 0), 0);
  // No load is in progress and no effect is given, so there is no folder to report.
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterGetDirectory, 0, 0, nullptr, 0), 0);
}

TEST(VstHostCallback, LanguageFollowsTheLocale) {
  // Only the language part counts, whatever follows it: a country, an encoding, an @ suffix or
  // nothing. It must match as a whole, so "dek_XX" is not taken for "de". Anything not listed, the
  // empty string included, gives 1.
  struct Row {
    const char* locale;
    int32_t language;
  } rows[] = {{"de_DE.UTF-8", 2}, {"fr_CA", 3}, {"it_IT@euro", 4}, {"es", 5}, {"ja_JP.UTF-8", 6},
              {"nl_NL.UTF-8", 1}, {"C", 1},     {"en_US", 1},      {"", 1},  {"dek_XX", 1}};
  for (const Row& row : rows) EXPECT_EQ(zep::vsthost::LanguageForLocale(row.locale), row.language) << row.locale;

  const char* saved = std::getenv("LC_ALL");
  // Copied, because the setenv calls below may invalidate the pointer from getenv.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "ja_JP.UTF-8", 1);
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterGetLanguage, 0, 0, nullptr, 0), 6);
  // Changing the variable between two calls shows that the locale is read on each request and not
  // remembered.
  setenv("LC_ALL", "nl_NL.UTF-8", 1);
  EXPECT_EQ(VstHostCallback(nullptr, audioMasterGetLanguage, 0, 0, nullptr, 0), 1);
  // A variable that was not set is removed again; setting it to an empty string would not be the
  // same state.
  if (saved) setenv("LC_ALL", keep.c_str(), 1); else unsetenv("LC_ALL");
}

TEST(VstModule, FolderEndsInTwoSlashes) {
  // Everything up to the last slash is kept and one more slash is added, so "/x.so" gives "//". A
  // name without a slash has no folder and gives an empty string.
  EXPECT_EQ(zep::vsthost::FolderOfPath("/usr/lib/lxvst/Room.so"), "/usr/lib/lxvst//");
  EXPECT_EQ(zep::vsthost::FolderOfPath("/x.so"), "//");
  EXPECT_EQ(zep::vsthost::FolderOfPath("x.so"), "");
  CVstModule module;
  EXPECT_TRUE(module.SetPath("/opt/fx/a.so"));
  EXPECT_STREQ(module.GetFolder(), "/opt/fx//");
  EXPECT_STREQ(module.GetPath(), "/opt/fx/a.so");
  EXPECT_FALSE(module.SetPath(nullptr));
}

// ---- loading ----

TEST(VstModule, LoadSendsRateSizeOpenAndUnloadSendsClose) {
  Fixture fixture(DefaultConfig());
  {
    CVstModule module;
    ASSERT_EQ(module.Load(fixture.Path().c_str(), 48000, 512, 0), S_OK);
    const auto calls = fixture.Opcodes();
    // The effect is identified before anything else is sent, and it knows rate and block size by
    // the time it is opened.
    ASSERT_EQ(calls, (std::vector<int32_t>{effIdentify, effSetSampleRate, effSetBlockSize, effOpen}));
    // The rate travels in the float argument and the block size in the integer one.
    EXPECT_EQ(fixture.Log().calls[1].opt, 48000.0f);
    EXPECT_EQ(fixture.Log().calls[2].value, 512);
    // Sent directly: the module's own stored values are untouched.
    EXPECT_EQ(module.GetSampleRate(), 0u);
    EXPECT_FALSE(module.IsMainsOn());
    AEffect* effect = nullptr;
    EXPECT_EQ(module.GetEffect(&effect), S_OK);
    // The registry links an effect to its module; this link is what lets the callback find the
    // module.
    EXPECT_TRUE(zep::vsthost::IsLoadedModule(effect, &module));
    EXPECT_EQ(module.GetEffect(nullptr), E_POINTER);
    fixture.ClearLog();
    module.Unload();
    EXPECT_EQ(fixture.Opcodes(), (std::vector<int32_t>{effClose}));
    // The effect has been closed, so its pointer serves only as a key to look up and is not
    // followed.
    EXPECT_FALSE(zep::vsthost::IsLoadedModule(effect, &module));
    EXPECT_EQ(module.GetEffect(&effect), E_FAIL);
    EXPECT_STREQ(module.GetPath(), "");
  }
}

TEST(VstModule, EntryNamedMainIsUsedWhenTheLinuxEntryIsMissing) {
  Fixture fixture(DefaultConfig(), "zep_vst_fixture_main.so");
  CVstModule module;
  EXPECT_EQ(module.Load(fixture.Path().c_str(), 44100, 256, 0), S_OK);
}

// One answer of the library to a load: the magic in its effect, its reply to effIdentify, and
// whether the entry returns null. Despite the name, rows that load are included.
struct BadLoad {
  const char* name;
  int32_t magic;
  int32_t identify;
  int32_t nullEffect;
  bool loads;
};

class VstModuleIdentity : public testing::TestWithParam<BadLoad> {};

TEST_P(VstModuleIdentity, RefusedEffectsAreFreedWithoutClose) {
  const BadLoad& row = GetParam();
  // Whether the library goes is the question here: a leak-checked run's keeping it mapped is off.
  unsetenv("ZEP_LEAK_CHECK_KEEP_MAPPED");
  auto config = DefaultConfig();
  config.magic = row.magic;
  config.identify = row.identify;
  config.nullEffect = row.nullEffect;
  // A private copy, so that whether the host freed the library shows once ours is closed.
  const std::string copy = testing::TempDir() + "/fixture_" + row.name + ".so";
  {
    // The inner scope closes both streams, so the copy is completely written before dlopen reads
    // it.
    std::ifstream in(zep::vsthost::test::BinDir() + "/zep_vst_fixture.so", std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
  }
  // Loading the same path again gives the same library with its count raised. What is configured
  // through this handle therefore applies to the module's load, and the log stays readable after
  // the module has let go.
  void* own = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(own, nullptr);
  auto configure = reinterpret_cast<void (*)(const zep::vst::fixture::Config*)>(dlsym(own, "ZepFixtureConfigure"));
  auto log = reinterpret_cast<zep::vst::fixture::Log* (*)()>(dlsym(own, "ZepFixtureLog"));
  configure(&config);
  {
    CVstModule module;
    EXPECT_EQ(module.Load(copy.c_str(), 44100, 512, 0), row.loads ? S_OK : E_FAIL);
    if (!row.loads) {
      // An effect that failed identification was never opened, so it must not be sent effClose
      // either.
      for (int i = 0; i < log()->count; ++i) EXPECT_NE(log()->calls[i].opcode, effClose);
      EXPECT_STREQ(module.GetPath(), "");
      AEffect* effect = nullptr;
      EXPECT_EQ(module.GetEffect(&effect), E_FAIL);
    }
  }
  // The module went out of scope above, so this should drop the last reference. The log must not
  // be read after it.
  dlclose(own);
  // RTLD_NOLOAD loads nothing and only reports a library that is still mapped. A pointer here
  // would mean that the module had kept its reference.
  EXPECT_EQ(dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "library still loaded";
}

// An answer of 0 to effIdentify is accepted like the expected one; only a different, nonzero
// answer is refused. A wrong magic or a null effect is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, VstModuleIdentity,
    testing::Values(BadLoad{"good", kEffectMagic, kIdentifyAnswer, 0, true},
                    BadLoad{"zeroid", kEffectMagic, 0, 0, true},
                    BadLoad{"badmagic", FourCC('V', 's', 't', 'X'), kIdentifyAnswer, 0, false},
                    BadLoad{"otherid", kEffectMagic, FourCC('A', 'b', 'c', 'd'), 0, false},
                    BadLoad{"null", kEffectMagic, kIdentifyAnswer, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VstModule, FilesThatAreNoPluginFail) {
  const std::string text = testing::TempDir() + "/not_a_plugin.so";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // Load opens it.
  std::ofstream(text) << "not a library";
  CVstModule module;
  // The same module is used for all four failures, so a failed load must not get in the way of the
  // next one.
  EXPECT_EQ(module.Load(text.c_str(), 44100, 512, 0), E_FAIL);
  EXPECT_EQ(module.Load("/nonexistent/none.so", 44100, 512, 0), E_FAIL);
  // A real library without either entry.
  EXPECT_EQ(module.Load("libm.so.6", 44100, 512, 0), E_FAIL);
  EXPECT_EQ(module.Load(nullptr, 44100, 512, 0), E_FAIL);
}

TEST(VstModule, RequestsFromInsideTheEntryGetTheLoadingContext) {
  auto config = DefaultConfig();
  config.askAtEntry = 1;
  Fixture fixture(config);
  CVstModule module;
  CVstPlugin plugin;  // identifier 0 until something sets it
  // The owner is set before loading, since the identifier is already asked for inside the entry.
  module.SetOwner(&plugin);
  ASSERT_EQ(module.Load(fixture.Path().c_str(), 44100, 512, 0), S_OK);
  EXPECT_EQ(fixture.Log().entryAsked, 1);
  EXPECT_EQ(fixture.Log().entryCurrentId, 0);
  // The entry has not returned its effect yet, so no module can be found through it; the folder
  // has to come from the path being loaded.
  EXPECT_EQ(std::string(fixture.Log().entryFolder), zep::vsthost::FolderOfPath(fixture.Path().c_str()));
  // Registered now: the same requests go through the module.
  const auto* folder = reinterpret_cast<const char*>(fixture.Ask(audioMasterGetDirectory));
  ASSERT_NE(folder, nullptr);
  // The effect gets the module's own folder text, the same one that GetFolder returns.
  EXPECT_STREQ(folder, module.GetFolder());
  EXPECT_EQ(fixture.Ask(audioMasterCurrentId), 0);
}

// ---- calls through the module ----

TEST(VstModule, ProcessEventsIsDroppedWhileMainsAreOff) {
  Fixture fixture(DefaultConfig());
  CVstModule module;
  ASSERT_EQ(module.Load(fixture.Path().c_str(), 44100, 512, 0), S_OK);
  fixture.ClearLog();
  // 77 is a marker: a dropped call reports success but leaves the result alone, while the
  // delivered call further down overwrites it with 0.
  intptr_t out = 77;
  EXPECT_EQ(module.Dispatch(effProcessEvents, 0, 0, nullptr, 0, &out), S_OK);
  EXPECT_EQ(out, 77);
  EXPECT_TRUE(fixture.Opcodes().empty());
  // Mains are switched by an ordinary dispatch, and the module notes the state as the opcode
  // passes through.
  EXPECT_EQ(module.Dispatch(effMainsChanged, 0, 1, nullptr, 0, nullptr), S_OK);
  EXPECT_TRUE(module.IsMainsOn());
  EXPECT_EQ(module.Dispatch(effProcessEvents, 0, 0, nullptr, 0, &out), S_OK);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(fixture.Opcodes(), (std::vector<int32_t>{effMainsChanged, effProcessEvents}));
}

TEST(VstModule, ProcessingWaitsForMainsAndNeedsAnEntry) {
  auto config = DefaultConfig();
  config.accumulateOnly = 1;
  Fixture fixture(config);
  CVstModule module;
  ASSERT_EQ(module.Load(fixture.Path().c_str(), 44100, 4, 0), S_OK);
  float inL[4] = {1, 1, 1, 1}, inR[4] = {2, 2, 2, 2}, outL[4] = {}, outR[4] = {};
  float* in[2] = {inL, inR};
  float* out[2] = {outL, outR};
  // With mains off the call succeeds and leaves the output as it was.
  EXPECT_EQ(module.Process(in, out, 4), S_OK);
  EXPECT_EQ(outL[0], 0.0f);
  module.Dispatch(effMainsChanged, 0, 1, nullptr, 0, nullptr);
  EXPECT_EQ(module.ProcessReplacing(in, out, 4), S_OK);  // no such entry: nothing
  EXPECT_EQ(outL[0], 0.0f);
  EXPECT_EQ(module.Process(in, out, 4), S_OK);
  EXPECT_EQ(outL[3], 1.0f);
  EXPECT_EQ(outR[3], 2.0f);
  // The accumulating entry adds to what the buffer holds: the right channel goes from 2 to 2 + 2 =
  // 4.
  EXPECT_EQ(module.Process(in, out, 4), S_OK);  // accumulates
  EXPECT_EQ(outR[0], 4.0f);
}

TEST(VstModule, EmptyModuleRefusesCallsButProcessingSucceeds) {
  CVstModule module;
  float value = 0;
  // Dispatch and parameter calls report the missing effect, whereas processing succeeds and does
  // nothing, even with null buffers.
  EXPECT_EQ(module.Dispatch(effOpen, 0, 0, nullptr, 0, nullptr), E_FAIL);
  EXPECT_EQ(module.SetParameter(0, 1.0f), E_FAIL);
  EXPECT_EQ(module.GetParameter(0, &value), E_FAIL);
  EXPECT_EQ(module.Process(nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(module.ProcessReplacing(nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(module.SetSampleRate(44100), E_FAIL);
  EXPECT_EQ(module.GetSampleRate(), 0u);
}

TEST(VstModule, ConnectPinsSendsEveryPinOnceACountChanges) {
  auto config = DefaultConfig();
  config.numInputs = 2;
  config.numOutputs = 6;
  Fixture fixture(config);
  CVstModule module;
  ASSERT_EQ(module.Load(fixture.Path().c_str(), 44100, 512, 0), S_OK);
  fixture.ClearLog();
  // TRUE selects the inputs, and 1 is how many of them are connected. Both pins are told: pin 0
  // gets 1 and pin 1 gets 0.
  module.ConnectPins(TRUE, 1);
  auto inputs = fixture.CallsOf(effConnectInput);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].index, 0);
  EXPECT_EQ(inputs[0].value, 1);
  EXPECT_EQ(inputs[1].index, 1);
  EXPECT_EQ(inputs[1].value, 0);
  fixture.ClearLog();
  // The same count again sends nothing. Inputs and outputs are counted separately, so the outputs
  // below are still sent in full.
  module.ConnectPins(TRUE, 1);
  EXPECT_TRUE(fixture.Opcodes().empty());
  module.ConnectPins(FALSE, 2);
  auto outputs = fixture.CallsOf(effConnectOutput);
  ASSERT_EQ(outputs.size(), 6u);
  for (int p = 0; p < 6; ++p) EXPECT_EQ(outputs[p].value, p < 2 ? 1 : 0) << p;
  // The plug-in asks back: 1 means not connected.
  EXPECT_EQ(fixture.Ask(audioMasterPinConnected, 0, 0), 0);
  // The second number picks the side, 0 for inputs and 1 for outputs. Input 1 and output 2 lie
  // just past the connected counts of 1 and 2, so both answer 1.
  EXPECT_EQ(fixture.Ask(audioMasterPinConnected, 1, 0), 1);
  EXPECT_EQ(fixture.Ask(audioMasterPinConnected, 1, 1), 0);
  EXPECT_EQ(fixture.Ask(audioMasterPinConnected, 2, 1), 1);
}

TEST(VstModule, StreamTypeNeedsFloatAndSetsRateAndPins) {
  Fixture fixture(DefaultConfig());
  CVstModule module;
  ASSERT_EQ(module.Load(fixture.Path().c_str(), 44100, 512, 0), S_OK);
  fixture.ClearLog();
  // The format is checked first: a refused one changes no rate and sends nothing to the plug-in.
  EXPECT_EQ(module.SetStreamType(TRUE, 1, 48000, 2), E_FAIL);
  EXPECT_TRUE(fixture.Opcodes().empty());
  EXPECT_EQ(module.SetStreamType(TRUE, 3, 48000, 2), S_OK);
  EXPECT_EQ(module.GetSampleRate(), 48000u);
  EXPECT_EQ(fixture.CallsOf(effConnectInput).size(), 2u);
  // Asked for the rate or block size, the module sends them again.
  module.SetBlockSize(256);
  fixture.ClearLog();
  // The answer itself is 0. The rate reaches the plug-in through effSetSampleRate, sent while the
  // request is being handled, and the block size in the same way.
  EXPECT_EQ(fixture.Ask(audioMasterGetSampleRate), 0);
  EXPECT_EQ(fixture.Ask(audioMasterGetBlockSize), 0);
  ASSERT_EQ(fixture.Opcodes(), (std::vector<int32_t>{effSetSampleRate, effSetBlockSize}));
  EXPECT_EQ(fixture.Log().calls[0].opt, 48000.0f);
  EXPECT_EQ(fixture.Log().calls[1].value, 256);
}

}  // namespace
