// The default soft synths read at start-up: the profile's entries matched against the scanner's
// instruments by folder and file text and by identifier; a repeated entry is taken again, other
// kinds and damaged entries are passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/shell/fixtures/FakePlugScan.h"
#include "main/shell/tests/ShellFixture.h"

namespace {
using zep::shell::fixtures::FakePlugScan;
using zep::shell::test::App;

// Runs the application's soft synth loading against a fake scanner, with the profile replaced by a
// list of strings. The fixture puts its own scanner into the shared application object, Load feeds
// the strings in by index, and the tests compare the names that come out. Because that object
// outlives a test, the scanner pointer and the loaded list are both reset afterwards.
std::vector<std::string> Names(const std::vector<CAppServices::DefaultSoftSynth>& list) {
  std::vector<std::string> names;
  for (const auto& s : list) names.push_back(s.name);
  return names;
}

class DefaultSoftSynthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_scan.folders = {"/usr/lib/vst/", "/opt/synths/"};
    // The last number is an index into folders: 1 puts strings.so under /opt/synths/, while 7 is
    // past the two folders given.
    m_scan.instruments = {{"Organ", "organ.so", 0x01, PLUGSCAN_VST_INSTRUMENT, 1001, 0},
                          {"Strings", "strings.so", 0x01, PLUGSCAN_VST_INSTRUMENT, 1002, 1},
                          {"Lost", "lost.so", 0x01, PLUGSCAN_VST_INSTRUMENT, 1003, 7}};  // no such folder
    m_before = App().m_plugScan;
    App().m_plugScan = &m_scan;
  }
  void TearDown() override {
    // m_scan dies with the fixture, so the application must stop pointing at it here.
    App().m_plugScan = m_before;
    // An empty first value ends the list at once, which drops the synths this test loaded.
    App().LoadDefaultSoftSynths([](int) { return std::string(); });
  }
  void Load(const std::vector<std::string>& values) {
    // Indexes past the last value answer with an empty string, the end mark that stops the
    // reading.
    App().LoadDefaultSoftSynths([&](int n) { return n < static_cast<int>(values.size()) ? values[static_cast<size_t>(n)] : ""; });
  }
  FakePlugScan m_scan;
  IPlugScan* m_before = nullptr;
};

TEST_F(DefaultSoftSynthTest, EntriesMatchInstrumentsByKeyAndIdentifier) {
  const struct {
    const char* what;
    std::vector<std::string> values;
    std::vector<std::string> names;
  } cases[] = {
      {"two in the profile's order", {"4,/opt/synths/strings.so,1002", "4,/usr/lib/vst/organ.so,1001"}, {"Strings", "Organ"}},
      {"one repeated", {"4,/usr/lib/vst/organ.so,1001", "4,/usr/lib/vst/organ.so,1001"}, {"Organ", "Organ"}},
      {"another identifier", {"4,/usr/lib/vst/organ.so,999"}, {}},
      {"another kind", {"1,/usr/lib/vst/organ.so,1001"}, {}},
      {"no second comma", {"4,/usr/lib/vst/organ.so"}, {}},
      {"an instrument whose folder is unknown", {"4,lost.so,1003"}, {}},
      {"the list ends at an empty value", {"4,/usr/lib/vst/organ.so,1001", "", "4,/opt/synths/strings.so,1002"}, {"Organ"}},
      {"damaged entries passed over", {"garbage", "4,/opt/synths/strings.so,1002"}, {"Strings"}},
  };
  for (const auto& c : cases) {
    // Each load has to replace the previous list, or names from earlier rows would show up here.
    Load(c.values);
    EXPECT_EQ(Names(App().DefaultSoftSynths()), c.names) << c.what;
  }
  Load({"4,/opt/synths/strings.so,1002"});
  const auto& synth = App().DefaultSoftSynths().at(0);
  EXPECT_EQ(synth.kind, PLUGSCAN_VST_INSTRUMENT);
  EXPECT_EQ(synth.index, 1);
  EXPECT_EQ(App().GetDefaultSoftSynths(), std::vector<DWORD>{1002});
}

TEST_F(DefaultSoftSynthTest, WithoutAScannerThereAreNone) {
  Load({"4,/usr/lib/vst/organ.so,1001"});
  // Shows that the entry matches while a scanner is present, so the empty list below comes from
  // the missing scanner alone.
  ASSERT_EQ(App().DefaultSoftSynths().size(), 1u);
  App().m_plugScan = nullptr;
  Load({"4,/usr/lib/vst/organ.so,1001"});
  EXPECT_TRUE(App().DefaultSoftSynths().empty());
  EXPECT_TRUE(App().GetDefaultSoftSynths().empty());
}
}  // namespace
