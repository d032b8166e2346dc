// The system store: its four parts written and read back, the first start without a file, a
// failed save that leaves the file as it was, and storages that count as not read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "main/appstate/SystemStore.h"
#include "main/song/PortMap.h"

namespace {
namespace fs = std::filesystem;

// Saves a store to a file in a temporary folder and reads it back through a second store object,
// so the values compared come from disk and not from memory. Fill supplies known contents for the
// four parts, and m_ports holds the two ports from which Load rebuilds a tone map it could not
// read. Where a test counts the folder's files after a save, the saving store sits in an inner
// scope and is destroyed first. FailingStore overrides the part writer to break a save midway.
class SystemStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep parallel runs apart; remove_all then clears what an earlier
    // process with the same id may have left.
    m_dir = fs::temp_directory_path() / ("zep_store_" + std::to_string(getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    for (const char* name : {"Synth A", "Synth B"}) {
      MidiPortData d;
      d.name = name;
      d.present = d.open = 1;
      m_ports.AddPort(new CMidiPort(d));
    }
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string File() const { return (m_dir / "system2.stg").string(); }
  static void Fill(CSystemStore& s) {
    // "Edit" has no commands, so the group count of 2 after loading shows that an empty group is
    // kept too.
    s.m_keyGroups = {{"File", {{0x09, 'N', 57600, "New"}, {0x01, 0x70, 57601, "Open"}}}, {"Edit", {}}};
    s.m_layouts = {{1, 2, 3}, {9, 8}};
    ToneMapEntry a{"Synth A", {}};
    a.SetChannel(3, {7, 1, 2, 3});
    s.m_toneMap = {a, {"Synth B", {}}};
    SoftSynthTGEntry vst;
    const DWORD id = 0x41424344;
    std::memcpy(vst.id, &id, 4);
    vst.channels[15] = {5, 6, 7, 8};
    SoftSynthTGEntry other;
    other.kind = 1;
    // Sixteen distinct bytes, so a shortened id would show up at index 15, where 16 is expected.
    for (int i = 0; i < 16; ++i) other.id[i] = static_cast<BYTE>(i + 1);
    s.m_softSynths = {vst, other};
  }
  size_t FilesInFolder() const { return static_cast<size_t>(std::distance(fs::directory_iterator(m_dir), {})); }
  fs::path m_dir;
  CMidiPortMap m_ports;
};

TEST_F(SystemStoreTest, EveryPartComesBack) {
  {
    CSystemStore store(File());
    Fill(store);
    ASSERT_TRUE(store.SaveKeyAssign());
    ASSERT_TRUE(store.SaveLayouts());
    ASSERT_TRUE(store.SaveToneMaps());
  }
  EXPECT_EQ(FilesInFolder(), 1u);  // no backup or compaction copy left behind
  CSystemStore back(File());
  // The soft-synth map has a loader of its own, so reading the four parts takes this call as well
  // as Load.
  ASSERT_TRUE(back.LoadSoftSynthTGMap(nullptr));
  bool keys = false;
  ASSERT_TRUE(back.Load(&m_ports, &keys));
  EXPECT_TRUE(keys);
  ASSERT_EQ(back.m_keyGroups.size(), 2u);
  EXPECT_EQ(back.m_keyGroups[0].name, "File");
  ASSERT_EQ(back.m_keyGroups[0].commands.size(), 2u);
  EXPECT_EQ(back.m_keyGroups[0].commands[1].command, 57601);
  EXPECT_EQ(back.m_keyGroups[0].commands[1].name, "Open");
  EXPECT_EQ(back.m_keyGroups[0].commands[0].flags, 0x09);
  EXPECT_EQ(back.m_layouts, (std::vector<std::vector<BYTE>>{{1, 2, 3}, {9, 8}}));
  ASSERT_EQ(back.m_toneMap.size(), 2u);
  ChannelRecord c{};
  ASSERT_TRUE(back.m_toneMap[0].GetChannel(3, &c));
  EXPECT_EQ(c, (ChannelRecord{7, 1, 2, 3}));
  // Setting channel 3 created the entries 0 to 3: channel 0 reads as zeros, while channel 4 lies
  // past the end and is refused.
  EXPECT_TRUE(back.m_toneMap[0].GetChannel(0, &c));
  EXPECT_EQ(c, ChannelRecord{});
  EXPECT_FALSE(back.m_toneMap[0].GetChannel(4, &c));
  ASSERT_EQ(back.m_softSynths.size(), 2u);
  const SoftSynthTGEntry* vst = back.FindSoftSynth(0x41424344);
  ASSERT_NE(vst, nullptr);
  EXPECT_EQ(vst->channels[15], (ChannelRecord{5, 6, 7, 8}));
  EXPECT_EQ(back.m_softSynths[1].kind, 1u);
  EXPECT_EQ(back.m_softSynths[1].id[15], 16);
}

TEST_F(SystemStoreTest, FirstStartWithoutAFile) {
  CSystemStore store(File());
  EXPECT_FALSE(store.LoadSoftSynthTGMap(nullptr));
  // False means that nothing was read, yet the store is usable: the tone map has been set up from
  // the ports.
  EXPECT_FALSE(store.Load(&m_ports));
  ASSERT_EQ(store.m_toneMap.size(), 2u);  // one empty entry per output port
  EXPECT_EQ(store.m_toneMap[1].port, "Synth B");
  EXPECT_TRUE(store.m_toneMap[1].channels.empty());
  EXPECT_FALSE(fs::exists(File()));
  // The first save makes the file with that part only; no key groups still succeeds.
  ASSERT_TRUE(store.SaveKeyAssign());
  CSystemStore back(File());
  // Starts true, so the false expected below must have been written by Load.
  bool keys = true;
  ASSERT_TRUE(back.Load(&m_ports, &keys));
  EXPECT_FALSE(keys);
  EXPECT_EQ(back.m_toneMap.size(), 2u);  // no "Tone Map" storage: reset from the ports
}

// Writes part of the tone map, then fails.
class FailingStore : public CSystemStore {
 public:
  using CSystemStore::CSystemStore;
  // The base writer runs first and its result is dropped, so real data has been written by the
  // time the save is told of the error.
  HRESULT WritePart(IStorage* root, int part) override {
    CSystemStore::WritePart(root, part);
    return STG_E_MEDIUMFULL;
  }
};

TEST_F(SystemStoreTest, AFailedSaveLeavesTheFileAsItWas) {
  {
    CSystemStore store(File());
    Fill(store);
    ASSERT_TRUE(store.SaveToneMaps());
  }
  {
    FailingStore failing(File());
    failing.m_toneMap = {{"Replaced", {}}};
    EXPECT_FALSE(failing.SaveToneMaps());
  }
  // The count also shows that the failed save left no working copy beside the file.
  EXPECT_EQ(FilesInFolder(), 1u);
  CSystemStore back(File());
  back.Load(&m_ports);
  ASSERT_EQ(back.m_toneMap.size(), 2u);
  EXPECT_EQ(back.m_toneMap[0].port, "Synth A");
  // A first save that fails leaves no file.
  fs::remove(File());
  FailingStore first(File());
  EXPECT_FALSE(first.SaveLayouts());
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(SystemStoreTest, AnEmptyToneMapStorageCountsAsNotRead) {
  CSystemStore store(File());
  Fill(store);
  // The storage is written but has no entries, unlike the first start, where it is missing. Both
  // end with a map made from the ports.
  store.m_toneMap.clear();
  ASSERT_TRUE(store.SaveToneMaps());
  CSystemStore back(File());
  back.Load(&m_ports);
  ASSERT_EQ(back.m_toneMap.size(), 2u);
  EXPECT_EQ(back.m_toneMap[0].port, "Synth A");
}

TEST_F(SystemStoreTest, TheFirstEntryOfAnIdWins) {
  CSystemStore store(File());
  SoftSynthTGEntry a, b;
  const DWORD id = 77;
  std::memcpy(a.id, &id, 4);
  std::memcpy(b.id, &id, 4);
  a.channels[0] = {1, 0, 0, 0};
  b.channels[0] = {2, 0, 0, 0};
  store.m_softSynths = {a, b};
  // Both entries carry id 77; the first channel value, 1 or 2, tells which of them was found.
  EXPECT_EQ(store.FindSoftSynth(77)->channels[0][0], 1u);
  EXPECT_EQ(store.FindSoftSynth(78), nullptr);
}

}  // namespace
