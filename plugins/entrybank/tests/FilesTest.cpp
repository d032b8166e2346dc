// Voice and preset data files, the preset folder search and the system exclusive names from
// the preset file and Sysex.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "plugins/entrybank/data/PresetFolder.h"
#include "plugins/entrybank/data/Profile.h"
#include "plugins/entrybank/data/SysexNames.h"
#include "plugins/entrybank/data/VoiceFiles.h"
#include "plugins/entrybank/tests/TestData.h"

namespace entrybank::test {
namespace {

namespace fs = std::filesystem;

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("entrybank_files_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // 300 records of 24 bytes from offset 16, each named "Voice n" at 4 (10 bytes, zero padded).
  std::string VoiceFile(int records) {
    std::string bytes(16, '\xEE');
    for (int i = 0; i < records; ++i) {
      std::string rec(24, '\0');
      const std::string name = "Voice " + std::to_string(i);
      rec.replace(4, name.size(), name);
      rec[2] = static_cast<char>(i % 3);
      bytes += rec;
    }
    return Write("user.vce", bytes);
  }
  // Blocks with CR LF header lines and 10-byte records named at 2.
  static std::string PresetBlock(const std::string& title, int count, const std::string& prefix) {
    std::string b = title + "\r\n10\r\n" + std::to_string(count) + "\r\n";
    for (int i = 0; i < count; ++i) {
      std::string rec(10, '\0');
      const std::string name = prefix + std::to_string(i);
      rec.replace(2, std::min<size_t>(name.size(), 8), name.substr(0, 8));
      b += rec;
    }
    return b;
  }
  fs::path dir;
};

TEST_F(Files, VoiceFileRecordsAreCountedWholeAndHeldToTheFile) {
  const std::string ini = Data("files/voicedef.ini"), file = VoiceFile(300);
  const struct {
    BYTE msb, lsb, program;
    const char* name;
  } cases[] = {
      {63, 0, 0, "Voice 0"},
      {63, 0, 44, "Voice 44"},    // VoiceNum 300 is not cut to a byte (44)
      {63, 0, 255, "Voice 255"},
      {63, 1, 0, ""},             // ReadStartPos -1: the bank is not readable
      {1, 0, 0, ""},              // no such bank
  };
  for (const auto& c : cases) EXPECT_EQ(VoiceFileName(ini, file, c.msb, c.lsb, c.program), c.name) << int(c.program);
  // A file shorter than VoiceNum says: records past its end name nothing.
  const std::string shortFile = VoiceFile(10);
  EXPECT_EQ(VoiceFileName(ini, shortFile, 63, 0, 9), "Voice 9");
  EXPECT_EQ(VoiceFileName(ini, shortFile, 63, 0, 10), "");
  EXPECT_EQ(VoiceFileName(ini, (dir / "missing.vce").string(), 63, 0, 0), "");
}

TEST_F(Files, PresetBlocksFollowTheBanksAndEndAtTheirRecords) {
  const std::string ini = Data("files/voicedef.ini");
  const std::string file = Write("Preset.ini", PresetBlock("Bank A", 3, "PA") + PresetBlock("Bank B", 256, "PB"));
  const struct {
    BYTE msb, lsb, program;
    const char* name;
  } cases[] = {
      {64, 0, 2, "PA2"},
      {64, 0, 3, ""},      // past the block's records: not the next block's bytes
      {64, 1, 0, "PB0"},   // 256 records are 256, not none
      {64, 1, 255, "PB255"},
      {65, 0, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PresetFileName(ini, file, c.msb, c.lsb, c.program), c.name) << c.name;
  // A header promising more records than the file holds names only those there.
  const std::string cut = Write("Cut.ini", PresetBlock("Bank A", 3, "PA").substr(0, 20 + 10 * 2));
  EXPECT_EQ(PresetFileName(ini, cut, 64, 0, 1), "PA1");
  EXPECT_EQ(PresetFileName(ini, cut, 64, 0, 2), "");
}

// The voice page's trees of the voice and preset files: banks, categories in ascending order
// (sub-categories named from the category's own section), voices in file order.
TEST_F(Files, VoiceAndPresetFilesMakeFolderTrees) {
  const std::string ini = Write("tree.ini",
                                "[VCE File]\nBankNum=3\n0=User A\n1=\n2=User B\n"
                                "[User A]\nMSB=63\nLSB=0\nVoiceNum=300\nReadStartPos=16\nVoiceDataSize=24\nNamePos=4\n"
                                "NameSize=10\nCategoryPos=2\n"
                                "[User B]\nMSB=63\nLSB=1\nVoiceNum=2\nReadStartPos=16\nVoiceDataSize=24\nNamePos=4\n"
                                "NameSize=10\nCategoryPos=2\nSubCategoryPos=3\n"
                                "[Category]\n0=Piano\n1=Organ\n2=Bass\n[Piano]\n0=Grand\n"
                                "[Preset]\nBankNum=2\n0=Preset A\n1=Preset B\n"
                                "[Preset A]\nMSB=64\nLSB=0\nNamePos=2\nNameSize=8\nCategoryPos=0\n"
                                "[Preset B]\nMSB=64\nLSB=1\nNamePos=2\nNameSize=8\nCategoryPos=1\n");
  VoiceItemList voices;
  BuildVoiceFileTree(ini, VoiceFile(300), false, &voices);
  ASSERT_EQ(voices.size(), 2u);  // the empty bank key makes no folder
  const CVoiceItem& a = *voices[0];
  EXPECT_EQ(a.name(), "User A");
  ASSERT_EQ(a.children().size(), 3u);
  EXPECT_EQ(a.children()[1]->name(), "Organ");
  // A program byte addresses 256 records: of category 0, records 0, 3, ... 255.
  const auto& piano = a.children()[0]->children();
  ASSERT_EQ(piano.size(), 86u);
  EXPECT_EQ(piano[0]->name(), "1:Voice 0");
  EXPECT_EQ(piano[1]->name(), "4:Voice 3");
  BYTE address[3] = {};
  piano[1]->ApplyKey(address);
  EXPECT_EQ(std::vector<BYTE>(address, address + 3), (std::vector<BYTE>{63, 0, 3}));
  // Sub-categories below their category, named from its section.
  const CVoiceItem& b = *voices[1];
  ASSERT_EQ(b.children().size(), 2u);
  ASSERT_EQ(b.children()[0]->children().size(), 1u);
  EXPECT_EQ(b.children()[0]->children()[0]->name(), "Grand");
  EXPECT_EQ(b.children()[0]->children()[0]->children()[0]->name(), "1:Voice 0");
  EXPECT_EQ(b.children()[1]->children()[0]->name(), "");  // no section "Organ"

  // Preset blocks follow the banks; a bank's records end at its block.
  const std::string presets = Write("Preset.ini", PresetBlock("A", 3, "PA") + PresetBlock("B", 2, "PB"));
  VoiceItemList blocks;
  BuildVoiceFileTree(ini, presets, true, &blocks);
  ASSERT_EQ(blocks.size(), 2u);
  ASSERT_EQ(blocks[0]->children().size(), 1u);  // every record's byte 0 is 0: "Piano"
  EXPECT_EQ(blocks[0]->children()[0]->children().size(), 3u);
  EXPECT_EQ(blocks[0]->children()[0]->children()[2]->name(), "3:PA2");
  ASSERT_EQ(blocks[1]->children().size(), 1u);  // byte 1 is 0 too
  EXPECT_EQ(blocks[1]->children()[0]->children()[1]->name(), "2:PB1");
  VoiceItemList none;
  BuildVoiceFileTree(ini, (dir / "missing").string(), false, &none);
  EXPECT_TRUE(none[0]->children().empty());  // the banks, without voices
}

TEST(PresetLines, EndAtCarriageReturnLineFeedOnly) {
  const std::string data = "one\ntwo\r\n" + std::string(300, 'x') + "\r\nlast";
  size_t at = 0;
  std::string line;
  ASSERT_TRUE(ReadPresetLine(data, &at, &line));
  EXPECT_EQ(line, "one\ntwo");  // a lone line feed stays in the line
  ASSERT_TRUE(ReadPresetLine(data, &at, &line));
  EXPECT_EQ(line.size(), 255u);  // cut
  ASSERT_TRUE(ReadPresetLine(data, &at, &line));
  EXPECT_EQ(line, "last");
  EXPECT_FALSE(ReadPresetLine(data, &at, &line));
}

TEST_F(Files, ThePresetFileIsTheFirstTpmDepthFirstAndItsIniIsDerived) {
  Write("editor/readme.txt", "");
  Write("editor/A/notes.TPM", "");  // capitals: not a preset file
  Write("editor/A/B/bank.tpm", "");
  Write("editor/C/other.tpm", "");
  EXPECT_EQ(FindPresetFile((dir / "editor").string()), (dir / "editor/A/B/bank.tpm").string());
  EXPECT_EQ(FindPresetFile((dir / "nothing").string()), "");

  // X/A/B/C/D/bank.tpm: X/A/B/Tessivox/D/Preset.ini, else under the data home.
  const std::string tpm = Write("X/A/B/C/D/bank.tpm", "");
  bool exists = true;
  const std::string home = (dir / "home").string();
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  EXPECT_EQ(DerivePresetIni(tpm, &exists), home + "/VELTRA/TPX Tools/A/B/Tessivox/D/Preset.ini");
  EXPECT_FALSE(exists);
  const std::string near = Write("X/A/B/Tessivox/D/Preset.ini", "");
  EXPECT_EQ(DerivePresetIni(tpm, &exists), near);
  EXPECT_TRUE(exists);
  EXPECT_EQ(DerivePresetIni("", &exists), "");
}

std::vector<BYTE> Bytes(std::initializer_list<int> b) { return std::vector<BYTE>(b.begin(), b.end()); }

TEST(SysexNames, ThePresetFileNamesByHeaderAndBlocks) {
  CSysexFormatFile file(Data("sysex/bank.tpm"));
  const struct {
    std::vector<BYTE> data;
    const char* name;
  } cases[] = {
      {Bytes({0x7D, 0x10, 0x00, 0x00, 0x04, 0x00, 0xF7}), "Master Tune (System)"},
      {Bytes({0x7D, 0x1F, 0x00, 0x00, 0x04, 0x00, 0xF7}), "Master Tune (System)"},  // the device number
      {Bytes({0x7D, 0x20, 0x00, 0x00, 0x04, 0x00, 0xF7}), ""},
      {Bytes({0x7D, 0x10, 0x4C, 0x00, 0x00, 0x01, 0xF7}), "Reverb Type ()"},  // a block without a Name
      {Bytes({0x7D, 0x10, 0x4F, 0x00, 0x00, 0x01, 0xF7}), "Reverb Type ()"},
      {Bytes({0x7D, 0x10, 0x50, 0x00, 0x00, 0x01, 0xF7}), ""},
      {Bytes({0x7D}), ""},  // shorter than the header
  };
  for (const auto& c : cases) EXPECT_EQ(file.Name(c.data.data(), c.data.size()), c.name) << c.name;
}

// The exhaustive walk over every combination of offsets, as the reference for the one pass.
bool Exhaustive(std::string t, const std::string& lo, const std::string& hi, const BYTE* d, size_t n, size_t start,
                size_t k) {
  if (2 * k + 1 >= lo.size() || 2 * k + 1 >= hi.size() || 2 * k + 1 >= t.size()) return false;
  const int a = std::stoi(lo.substr(2 * k, 2), nullptr, 16), b = std::stoi(hi.substr(2 * k, 2), nullptr, 16);
  const int base = std::stoi(t.substr(2 * k, 2), nullptr, 16);
  for (int x = a; x <= b; ++x) {
    if (base + x > 0xFF) break;
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", base + x);
    std::string u = t;
    u.replace(2 * k, 2, pair);
    if (CompareHex(u, d, n, start) == 0 || Exhaustive(u, lo, hi, d, n, start, k + 1)) return true;
  }
  return false;
}

TEST(SysexNames, OnePassRangeMatchAnswersAsEveryCombination) {
  const struct {
    const char* entry;
    const char* lo;
    const char* hi;
    std::vector<BYTE> event;
    bool match;
  } cases[] = {
      {"4C0000", "00", "03", Bytes({0x4C, 0, 0}), true},
      {"4C0000", "00", "03", Bytes({0x4F, 0, 0}), true},
      {"4C0000", "00", "03", Bytes({0x50, 0, 0}), false},
      {"4C0000", "00", "03", Bytes({0x4D, 1, 0}), false},  // a byte without a range must be equal
      {"4C0000", "0000", "0302", Bytes({0x4D, 2, 0}), true},
      {"4C0000", "01", "03", Bytes({0x4C, 0, 0}), false},  // offset 0 is outside 01..03
      {"4C0000", "03", "01", Bytes({0x4C, 0, 0}), false},  // an empty range
      {"4C0000", "00", "03", Bytes({0x4C, 0}), false},     // the event ends first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RangeMatch(c.entry, c.lo, c.hi, c.event.data(), c.event.size(), 0), c.match) << c.entry << " " << c.lo;
    EXPECT_EQ(Exhaustive(c.entry, c.lo, c.hi, c.event.data(), c.event.size(), 0, 0), c.match) << c.entry;
  }
  std::mt19937 rng(47);
  auto byte = [&](int max) { return static_cast<int>(rng() % (max + 1)); };
  auto hex = [](const std::vector<int>& v) {
    std::string s;
    char p[3];
    for (int b : v) std::snprintf(p, sizeof p, "%02X", b), s += p;
    return s;
  };
  for (int i = 0; i < 3000; ++i) {
    const size_t n = 1 + rng() % 3;
    std::vector<int> entry(n), lo(1 + rng() % 3), hi(lo.size());
    for (int& e : entry) e = byte(255);
    for (size_t k = 0; k < lo.size(); ++k) lo[k] = byte(3), hi[k] = byte(4);
    std::vector<BYTE> event(n);
    for (size_t k = 0; k < n; ++k) event[k] = static_cast<BYTE>(std::min(255, entry[k] + (rng() % 2 ? byte(4) : 0)));
    const std::string t = hex(entry), l = hex(lo), h = hex(hi);
    ASSERT_EQ(RangeMatch(t, l, h, event.data(), n, 0), Exhaustive(t, l, h, event.data(), n, 0, 0))
        << t << " " << l << " " << h;
  }
}

TEST(SysexNames, SysexIniWalksTheLeadingBytes) {
  SetProfileFile(Data("sysex/Sysex.ini"));
  const struct {
    std::vector<BYTE> data;
    const char* name;
  } cases[] = {
      {Bytes({0x7D, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x00, 0xF7}), "ZP:Master Tune"},
      {Bytes({0x7D, 0x1F, 0x4C, 0x00, 0x00, 0x04, 0x00, 0xF7}), "ZP:Master Tune"},  // masked
      {Bytes({0x7D, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x00, 0x00}), "*Master Tune"},     // no F7 at the end
      {Bytes({0x7D, 0x10, 0x4C, 0x02, 0x01, 0x40, 0x00, 0xF7}), ""},                 // Bytes 0
      {Bytes({0x7E, 0x7F, 0x09, 0x01, 0xF7}), ":GM On"},
      {Bytes({0x00, 0x20, 0x42, 0xF7}), ""},                                         // a maker it does not know
      {Bytes({0x7D, 0x10, 0x4C, 0x00, 0xF7}), ""},                                   // too short
  };
  for (const auto& c : cases) EXPECT_EQ(SysexIniName(c.data.data(), c.data.size()), c.name) << c.name;
}

}  // namespace
}  // namespace entrybank::test
