// The VST side of the scanner over copies of the fixture plug-in in private folders: layouts,
// the folder walk, the folder list, the registry cache and modules that crash or hang.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/vst/Aeffect.h"
#include "plugscan/VstScanner.h"
#include "plugscan/tests/ScanTestSupport.h"
#include "testing/ToolCheck.h"

using namespace plugscantest;
using namespace zep::vst;

namespace {

struct Listed {
  std::string name;
  std::string path;
  LONG folder;
  LONG uniqueId;
  DWORD flags;
};

std::vector<Listed> List(CVstScanner& scanner, BOOL instrument) {
  std::vector<Listed> out;
  LONG count = 0;
  EXPECT_EQ(scanner.GetCount(instrument, &count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    tagAUDIOPLUGINFO info{};
    EXPECT_EQ(scanner.GetInfo(instrument, i, &info, PLUGINFO_NAME | PLUGINFO_PATH), S_OK);
    EXPECT_EQ(info.kind, instrument ? PLUGSCAN_VST_INSTRUMENT : PLUGSCAN_VST_EFFECT);
    out.push_back({Take(info.name), Take(info.vst.path), info.vst.folder, info.vst.uniqueId, info.flags});
  }
  return out;
}

std::set<std::string> Paths(CVstScanner& scanner) {
  std::set<std::string> out;
  for (const Listed& l : List(scanner, 0)) out.insert(l.path);
  for (const Listed& l : List(scanner, 1)) out.insert(l.path);
  return out;
}

class VstScan : public ::testing::Test {
 protected:
  void SetUp() override { ClearVstCache(); }
  void TearDown() override { ClearVstCache(); }

  // A scanner whose own folder (the ini folder) is `moduleFolder`, by default an empty one.
  std::unique_ptr<CVstScanner> Make(const std::string& moduleFolder = "") {
    auto s = std::make_unique<CVstScanner>(moduleFolder.empty() ? empty_.Root() : moduleFolder, helper_);
    s->SetFailureHandler([this](const std::string& name) { failures_.push_back(name); });
    return s;
  }
  void Add(CVstScanner& s, const std::string& folder, LONG depth) {
    const std::u16string w = Wide(folder);
    ASSERT_EQ(s.AddFolder(W(w), depth), S_OK);
  }

  // From here on every helper the scanners start is counted: the count so far.
  void CountHelperStarts() {
    helper_ = empty_.Root() + "counted-probe";
    std::ofstream(helper_) << "#!/bin/sh\necho >> '" << helper_ << ".starts'\nexec '" << BinDir()
                           << "/zepvstprobe' \"$@\"\n";
    std::filesystem::permissions(helper_, std::filesystem::perms::owner_all);
  }
  int HelperStarts() const { return PluginTree::Count(helper_ + ".starts"); }

  PluginTree tree_;
  PluginTree empty_;
  std::string helper_ = BinDir() + "/zepvstprobe";
  std::vector<std::string> failures_;
};

void SetModifiedTime(const std::string& file, time_t seconds) {
  struct timespec times[2] = {{0, UTIME_NOW}, {seconds, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

}  // namespace

TEST(VstClassify, LayoutsKindsAndUses) {
  struct Row {
    int32_t inputs, outputs, flags, real, off;
    LONG kind;
    DWORD bits;
    bool listed;
  } rows[] = {
      {1, 1, 0, 0, 0, PLUGSCAN_VST_EFFECT, 0x1 | 0x20, true},
      {2, 1, 0, 0, 0, PLUGSCAN_VST_EFFECT, 0x4 | 0x20, true},
      {1, 2, 0, 0, 0, PLUGSCAN_VST_EFFECT, 0x2 | 0x20, true},
      {2, 2, 0, 0, 0, PLUGSCAN_VST_EFFECT, 0x8 | 0x20, true},
      {2, 2, effFlagsCanMono, 0, 0, PLUGSCAN_VST_EFFECT, 0x1 | 0x2 | 0x8 | 0x20, true},
      {3, 1, 0, 0, 0, PLUGSCAN_VST_EFFECT, 0x10 | 0x20, false},
      {2, 6, 0, 0, 0, PLUGSCAN_VST_EFFECT, 0x10 | 0x20, false},
      {3, 2, effFlagsCanMono, 0, 0, PLUGSCAN_VST_EFFECT, 0x1 | 0x10 | 0x20, true},
      {0, 8, effFlagsIsSynth, 0, 0, PLUGSCAN_VST_INSTRUMENT, 0x10 | 0x20, true},
      {0, 2, effFlagsIsSynth, 0, 0, PLUGSCAN_VST_INSTRUMENT, 0x10 | 0x20, true},
      {2, 2, 0, 3, 1, PLUGSCAN_VST_EFFECT, 0x8 | 0x40, true},
  };
  for (const Row& r : rows) {
    CScanEntry entry;
    VstFacts facts{r.inputs, r.outputs, r.flags, r.real, r.off, 0x1234};
    EXPECT_EQ(CVstScanner::Classify(&entry, facts) != FALSE, r.listed) << r.inputs << "/" << r.outputs;
    EXPECT_EQ(entry.kind, r.kind) << r.inputs << "/" << r.outputs;
    EXPECT_EQ(entry.flags, r.bits) << r.inputs << "/" << r.outputs;
    EXPECT_EQ(entry.uniqueId, 0x1234);
  }
}

TEST_F(VstScan, ListsEffectsAndInstrumentsWithTheirFacts) {
  tree_.Plant("Stereo.so", "id=0x41424344");
  tree_.Plant("MonoCan.so", "inputs=2 outputs=2 flags=24");
  tree_.Plant("Synth.so", "inputs=0 outputs=8 flags=256 id=77");
  tree_.Plant("ThreeIn.so", "inputs=3 outputs=1");
  tree_.Plant("NotAPlugin.so", "magic=5");
  tree_.Plant("NoEffect.so", "mode=null");
  std::ofstream(tree_.Root() + "Readme.txt") << "x";
  auto s = Make();
  Add(*s, tree_.Root(), 0);
  s->Scan();
  const auto effects = List(*s, 0);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].name, "MonoCan");
  EXPECT_EQ(effects[0].flags, 0x1u | 0x2 | 0x8 | 0x20);
  EXPECT_EQ(effects[1].name, "Stereo");
  EXPECT_EQ(effects[1].path, "Stereo.so");
  EXPECT_EQ(effects[1].uniqueId, 0x41424344);
  EXPECT_EQ(effects[1].flags, 0x8u | 0x20);
  const auto synths = List(*s, 1);
  ASSERT_EQ(synths.size(), 1u);
  EXPECT_EQ(synths[0].name, "Synth");
  EXPECT_EQ(synths[0].flags, 0x10u | 0x20);
  EXPECT_EQ(synths[0].uniqueId, 77);
  EXPECT_TRUE(failures_.empty());
  // A plug-in left out by its facts is cached with them; one that gave no plug-in is not.
  EXPECT_TRUE(CacheKeyExists("Stereo"));
  EXPECT_TRUE(CacheKeyExists("Synth"));
  EXPECT_TRUE(CacheKeyExists("ThreeIn"));
  EXPECT_FALSE(CacheKeyExists("NotAPlugin"));
  EXPECT_FALSE(CacheKeyExists("NoEffect"));
}

// What a plug-in hears from the scanner while it is opened: the scanner's own version, vendor
// and product, and its module's folder with two closing separators, which a module path of 259
// characters or more does not get.
TEST_F(VstScan, APluginBeingOpenedHearsTheScannersAnswers) {
  const std::string near = tree_.Plant("near/Asks.so", "answers=1");
  std::string deep = "deep/";
  while (tree_.Root().size() + deep.size() + std::string("Far.so").size() < 259) deep += "d";
  deep += "/";
  const std::string far = tree_.Plant(deep + "Far.so", "answers=1");
  ASSERT_GE(far.size(), 259u);
  auto s = Make();
  Add(*s, tree_.Root(), 3);
  s->Scan();
  ASSERT_EQ(List(*s, 0).size(), 2u);
  struct Row {
    std::string module;
    std::string folder;
  } rows[] = {{near, tree_.Root() + "near//"}, {far, "-"}};
  for (const Row& row : rows) {
    std::ifstream in(row.module.substr(0, row.module.size() - 3) + ".answers");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << row.module;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i], std::string(i ? "open" : "entry") + "\t2100\tVELTRA\tMerlune/KR07\t" + row.folder)
          << row.module;
  }
}

// Outside an open the scanner's callback names no folder, and answers 0 to what it does not know.
TEST(VstScanHostCallback, AnswersOutsideAnOpen) {
  char text[64] = {};
  EXPECT_EQ(VstScanHostCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0), 2100);
  EXPECT_EQ(VstScanHostCallback(nullptr, audioMasterGetVendorString, 0, 0, text, 0), 1);
  EXPECT_STREQ(text, "VELTRA");
  EXPECT_EQ(VstScanHostCallback(nullptr, audioMasterGetProductString, 0, 0, text, 0), 1);
  EXPECT_STREQ(text, "Merlune/KR07");
  for (int32_t opcode : {audioMasterGetDirectory, audioMasterCurrentId, audioMasterGetLanguage,
                         audioMasterGetSampleRate, audioMasterCanDo, audioMasterGetVendorVersion})
    EXPECT_EQ(VstScanHostCallback(nullptr, opcode, 0, 0, text, 0), 0) << opcode;
}

TEST_F(VstScan, DepthLimitsTheWalkAndNamesSubfoldersInThePath) {
  tree_.Plant("Top.so");
  tree_.Plant("one/Mid.so");
  tree_.Plant("one/two/Low.so");
  struct Row {
    LONG depth;
    std::set<std::string> paths;
  } rows[] = {
      {0, {"Top.so"}},
      {1, {"Top.so", "one\\Mid.so"}},
      {8, {"Top.so", "one\\Mid.so", "one\\two\\Low.so"}},
      {-1, {"Top.so", "one\\Mid.so", "one\\two\\Low.so"}},
  };
  for (const Row& r : rows) {
    ClearVstCache();
    auto s = Make();
    Add(*s, tree_.Root(), r.depth);
    s->Scan();
    EXPECT_EQ(Paths(*s), r.paths) << "depth " << r.depth;
  }
}

TEST_F(VstScan, AFolderLinkBackIntoThePathIsNotFollowed) {
  tree_.Plant("A.so");
  tree_.Plant("sub/B.so");
  std::filesystem::create_directory_symlink(tree_.Root(), tree_.Root() + "sub/loop");
  std::filesystem::create_directory_symlink(tree_.Root() + "sub", tree_.Root() + "sub/self");
  auto s = Make();
  Add(*s, tree_.Root(), -1);
  const auto start = std::chrono::steady_clock::now();
  s->Scan();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(Paths(*s), (std::set<std::string>{"A.so", "sub\\B.so"}));
}

TEST_F(VstScan, AModuleNameIsTakenOnceWhateverItsFolderOrCase) {
  PluginTree second;
  tree_.Plant("Dup.so", "id=1");
  tree_.Plant("Foo.so", "id=2");
  tree_.Plant("inner/foo.so", "id=3");
  second.Plant("Dup.so", "id=4");
  auto s = Make();
  Add(*s, tree_.Root(), 1);
  Add(*s, second.Root(), 0);
  s->Scan();
  const auto effects = List(*s, 0);
  ASSERT_EQ(effects.size(), 2u);
  EXPECT_EQ(effects[0].uniqueId, 1);
  EXPECT_EQ(effects[0].folder, 0);
  EXPECT_EQ(effects[1].uniqueId, 2);
}

TEST_F(VstScan, AModuleLeftOutDoesNotHideALaterOneOfItsName) {
  PluginTree second;
  SetModifiedTime(tree_.Plant("Left.so", "inputs=3 outputs=1"), 1000000);
  SetModifiedTime(second.Plant("Left.so", "id=5"), 2000000);
  // The second pass takes the later module's facts from the cache and opens the first again.
  for (int pass = 0; pass < 2; ++pass) {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    Add(*s, second.Root(), 0);
    s->Scan();
    const auto effects = List(*s, 0);
    ASSERT_EQ(effects.size(), 1u) << "pass " << pass;
    EXPECT_EQ(effects[0].uniqueId, 5);
    EXPECT_EQ(effects[0].folder, 1);
  }
  EXPECT_EQ(PluginTree::Loads(second.Root() + "Left.so"), 1);
}

TEST_F(VstScan, FolderList) {
  PluginTree iniFolder;
  iniFolder.Plant("IniPlug.so");
  const std::string other = tree_.Root();
  auto folders = [](CVstScanner& s) {
    std::vector<std::string> out;
    for (LONG i = 0; i < s.GetFolderCount(); ++i) {
      LPWSTR text = nullptr;
      EXPECT_EQ(s.GetFolder(i, &text), S_OK);
      out.push_back(Take(text));
    }
    LPWSTR none = nullptr;
    EXPECT_EQ(s.GetFolder(-1, &none), E_FAIL);
    EXPECT_EQ(s.GetFolder(s.GetFolderCount(), &none), E_FAIL);
    EXPECT_EQ(s.GetFolder(0, nullptr), E_POINTER);
    return out;
  };
  {
    // No ini file and no added folder: the scanner's own folder alone, without subfolders.
    iniFolder.Plant("deeper/Hidden.so");
    auto s = Make(iniFolder.Root());
    EXPECT_EQ(folders(*s), std::vector<std::string>{iniFolder.Root()});
    s->Scan();
    EXPECT_EQ(Paths(*s), std::set<std::string>{"IniPlug.so"});
  }
  {
    auto s = Make(iniFolder.Root());
    Add(*s, other, 3);
    Add(*s, other.substr(0, other.size() - 1), 5);  // same folder, no closing separator
    const std::string doubled = other.substr(0, 5) + "/" + other.substr(5);
    Add(*s, doubled, 5);
    EXPECT_EQ(s->AddFolder(nullptr, 1), E_POINTER);
    EXPECT_EQ(folders(*s), std::vector<std::string>{other});
  }
  std::ofstream(iniFolder.Root() + kVstFolderIni) << "[VST]\nFolder=" << iniFolder.Root() << "\nDepth=-1\nFlags=1\n";
  {
    // Flags bit 0: the ini folder stays first; its depth is taken unsigned.
    auto s = Make(iniFolder.Root());
    Add(*s, other, 0);
    EXPECT_EQ(folders(*s), (std::vector<std::string>{iniFolder.Root(), other}));
    s->Scan();
    const auto effects = List(*s, 0);
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[1].path, "deeper\\Hidden.so");
    EXPECT_EQ(effects[1].folder, 0);
  }
}

TEST_F(VstScan, TheCacheListsUnchangedModulesWithoutLoadingThem) {
  const std::string a = tree_.Plant("A.so", "id=10");
  const std::string b = tree_.Plant("B.so", "inputs=0 outputs=2 flags=256 id=11");
  const std::string c = tree_.Plant("C.so", "id=12");
  {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
  }
  EXPECT_EQ(PluginTree::Loads(a), 1);
  EXPECT_EQ(PluginTree::Loads(b), 1);
  {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
    EXPECT_EQ(List(*s, 0).size(), 2u);
    ASSERT_EQ(List(*s, 1).size(), 1u);
    EXPECT_EQ(List(*s, 1)[0].uniqueId, 11);
  }
  EXPECT_EQ(PluginTree::Loads(a), 1);
  EXPECT_EQ(PluginTree::Loads(b), 1);
  // A changed module is opened again and its new facts cached; a removed one loses its key.
  std::ofstream(tree_.Root() + "A.shape") << "id=20";
  SetModifiedTime(a, 1000000);
  std::filesystem::remove(c);
  {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
    const auto effects = List(*s, 0);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].uniqueId, 20);
  }
  EXPECT_EQ(PluginTree::Loads(a), 2);
  EXPECT_EQ(PluginTree::Loads(b), 1);
  EXPECT_FALSE(CacheKeyExists("C"));
  EXPECT_TRUE(CacheKeyExists("A"));
}

// A scan whose cache is current starts no helper: what was listed and what was left out by its
// facts, or because the file holds no plug-in entry point at all (an effect module of ours), are
// all taken from the cache. A module that gave no plug-in, a changed one and a new one are opened.
TEST_F(VstScan, ACurrentCacheStartsNoHelper) {
  CountHelperStarts();
  const std::string listed = tree_.Plant("Listed.so", "id=10");
  const std::string threeIn = tree_.Plant("ThreeIn.so", "inputs=3 outputs=1");
  const std::string badMagic = tree_.Plant("BadMagic.so", "magic=5");
  const std::string echo = tree_.Root() + "Echo.so";
  std::filesystem::copy_file(BinDir() + "/fxecho.so", echo);
  const auto scan = [&] {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
    std::vector<LONG> ids;
    for (const Listed& l : List(*s, 0)) ids.push_back(l.uniqueId);
    return ids;
  };
  EXPECT_EQ(scan(), std::vector<LONG>{10});
  EXPECT_EQ(HelperStarts(), 1);
  EXPECT_TRUE(CacheKeyExists("Echo"));
  EXPECT_FALSE(CacheKeyExists("BadMagic"));
  EXPECT_EQ(scan(), std::vector<LONG>{10});
  EXPECT_EQ(HelperStarts(), 2);
  EXPECT_EQ(PluginTree::Loads(badMagic), 2);
  std::filesystem::remove(badMagic);
  EXPECT_EQ(scan(), std::vector<LONG>{10});
  EXPECT_EQ(HelperStarts(), 2);
  EXPECT_EQ(PluginTree::Loads(listed), 1);
  EXPECT_EQ(PluginTree::Loads(threeIn), 1);
  // Left out only as long as the file stays as it was cached.
  std::ofstream(tree_.Root() + "ThreeIn.shape") << "inputs=2 outputs=2 id=11";
  SetModifiedTime(threeIn, 1000000);
  tree_.Plant("New.so", "id=12");
  std::filesystem::remove(echo);
  EXPECT_EQ(scan(), (std::vector<LONG>{10, 12, 11}));
  EXPECT_EQ(HelperStarts(), 3);
  EXPECT_EQ(PluginTree::Loads(threeIn), 2);
  EXPECT_FALSE(CacheKeyExists("Echo"));
  EXPECT_TRUE(failures_.empty());
}

TEST_F(VstScan, ACachedNameInAnotherCaseIsKept) {
  const std::string upper = tree_.Plant("Foo.so", "id=1");
  {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
  }
  std::filesystem::remove(upper);
  const std::string lower = tree_.Plant("foo.so", "id=2");
  SetModifiedTime(lower, 2000000);
  for (int pass = 0; pass < 2; ++pass) {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
    ASSERT_EQ(List(*s, 0).size(), 1u);
    EXPECT_EQ(List(*s, 0)[0].uniqueId, 2);
    EXPECT_TRUE(CacheKeyExists("foo"));
  }
  // The second pass came from the cache.
  EXPECT_EQ(PluginTree::Loads(lower), 1);
}

TEST_F(VstScan, IncompleteCacheKeysAreIgnoredAndLeft) {
  const std::string a = tree_.Plant("A.so");
  {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
  }
  const std::string key = std::string(kVstCacheKey) + "\\A";
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_WRITE, &k), ERROR_SUCCESS);
  RegDeleteValueA(k, "offQualities");
  RegCloseKey(k);
  // A value of another type or size makes a key unreadable too.
  const std::string b = tree_.Plant("B.so");
  {
    auto s = Make();
    Add(*s, tree_.Root(), 0);
    s->Scan();
  }
  EXPECT_EQ(PluginTree::Loads(b), 1);
  const std::string keyB = std::string(kVstCacheKey) + "\\B";
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, keyB.c_str(), 0, KEY_WRITE, &k), ERROR_SUCCESS);
  const BYTE wide[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  RegSetValueExA(k, "flags", 0, REG_BINARY, wide, sizeof wide);
  RegCloseKey(k);
  const std::string stray = std::string(kVstCacheKey) + "\\Stray";
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, stray.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  auto s = Make();
  Add(*s, tree_.Root(), 0);
  s->Scan();
  EXPECT_EQ(List(*s, 0).size(), 2u);
  EXPECT_EQ(PluginTree::Loads(a), 2);
  EXPECT_EQ(PluginTree::Loads(b), 2);
  EXPECT_TRUE(CacheKeyExists("Stray"));
}

TEST_F(VstScan, ACrashingOrHangingModuleIsReportedOnceAndTheScanGoesOn) {
  tree_.Plant("A1.so", "id=1");
  tree_.Plant("B2Crash.so", "mode=crash");
  tree_.Plant("C3.so", "id=3");
  tree_.Plant("D4Hang.so", "mode=hang");
  tree_.Plant("E5.so", "id=5");
  for (int pass = 0; pass < 2; ++pass) {
    failures_.clear();
    auto s = Make();
    s->SetProbeTimeout(500);
    Add(*s, tree_.Root(), 0);
    s->Scan();
    const auto effects = List(*s, 0);
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].uniqueId, 1);
    EXPECT_EQ(effects[1].uniqueId, 3);
    EXPECT_EQ(effects[2].uniqueId, 5);
    // Not cached: every scan tries them again.
    EXPECT_EQ(failures_, (std::vector<std::string>{"B2Crash", "D4Hang"})) << "pass " << pass;
  }
  EXPECT_FALSE(CacheKeyExists("B2Crash"));
}

TEST_F(VstScan, EntryRecordsAndIndexes) {
  tree_.Plant("A.so");
  auto s = Make();
  Add(*s, tree_.Root(), 0);
  s->Scan();
  tagAUDIOPLUGINFO info{};
  WCHAR marker[] = {u'x', 0};
  info.name = marker;
  info.vst.path = marker;
  ASSERT_EQ(s->GetInfo(0, 0, &info, 0), S_OK);
  EXPECT_EQ(info.name, marker);
  EXPECT_EQ(info.vst.path, marker);
  EXPECT_EQ(info.kind, PLUGSCAN_VST_EFFECT);
  for (LONG index : {-1, 1, 1000}) EXPECT_EQ(s->GetInfo(0, index, &info, 3), E_FAIL) << index;
  EXPECT_EQ(s->GetInfo(2, 0, &info, 3), E_FAIL);
  EXPECT_EQ(s->GetInfo(0, 0, nullptr, 3), E_POINTER);
  LONG n = -1;
  EXPECT_EQ(s->GetCount(2, &n), S_OK);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(s->GetCount(0, nullptr), E_POINTER);
}

// Debian's plug-ins of scripts/packages/vst.txt, each found where the package puts it.
TEST_F(VstScan, DebianPlugins) {
  struct Row {
    const char* folder;
    LONG depth;
    const char* path;
    LONG kind;
    DWORD layouts;
  } rows[] = {
      {"/usr/lib/lxvst/", 0, "DragonflyRoomReverb-vst.so", PLUGSCAN_VST_EFFECT, 0x8},
      {"/usr/lib/lxvst/", 0, "DragonflyHallReverb-vst.so", PLUGSCAN_VST_EFFECT, 0x8},
      {"/usr/lib/lxvst/", 0, "DragonflyPlateReverb-vst.so", PLUGSCAN_VST_EFFECT, 0x8},
      {"/usr/lib/lxvst/", 0, "DragonflyEarlyReflections-vst.so", PLUGSCAN_VST_EFFECT, 0x8},
      {"/usr/lib/vst/", 1, "Kars-vst.so", PLUGSCAN_VST_INSTRUMENT, 0},
      {"/usr/lib/vst/", 1, "MaFreeverb-vst.so", PLUGSCAN_VST_EFFECT, 0x1},
      {"/usr/lib/vst/", 1, "amsynth_vst.so", PLUGSCAN_VST_INSTRUMENT, 0},
      {"/usr/lib/vst/", 1, "lsp-plugins\\compressor-stereo.so", PLUGSCAN_VST_EFFECT, 0x8},
      {"/usr/lib/vst/", 1, "lsp-plugins\\compressor-mono.so", PLUGSCAN_VST_EFFECT, 0x1},
  };
  for (const Row& r : rows) {
    std::string file = std::string(r.folder) + r.path;
    for (char& c : file) if (c == '\\') c = '/';
    ZEP_REQUIRE_TOOL(access(file.c_str(), R_OK) == 0, file + " (scripts/packages/vst.txt)");
  }
  // What the plug-ins write goes to a private home.
  PluginTree home;
  const char* before = std::getenv("HOME");
  const std::string saved = before ? before : "";
  setenv("HOME", home.Root().c_str(), 1);
  auto s = Make();
  Add(*s, "/usr/lib/lxvst/", 0);
  Add(*s, "/usr/lib/vst/", 1);
  s->Scan();
  setenv("HOME", saved.c_str(), 1);
  for (const Row& r : rows) {
    bool found = false;
    for (const Listed& l : List(*s, r.kind == PLUGSCAN_VST_INSTRUMENT)) {
      if (l.path != r.path) continue;
      found = true;
      EXPECT_EQ(l.folder, std::string(r.folder) == "/usr/lib/lxvst/" ? 0 : 1) << r.path;
      EXPECT_EQ(l.flags & r.layouts, r.layouts) << r.path;
      EXPECT_NE(l.uniqueId, 0) << r.path;
    }
    EXPECT_TRUE(found) << r.path;
  }
  EXPECT_TRUE(failures_.empty());
}
