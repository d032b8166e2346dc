/*
 * Checks the preset files that CVstPlugin saves and loads, byte for byte against files put
 * together by the builder B. Four kinds are covered: a program or a bank, each stored as parameter
 * values or as a chunk of the plug-in's own data. Damaged files are then loaded to show that
 * nothing reaches the plug-in unless the whole file holds up. The last tests cover counts larger
 * than the plug-in's, a program file loaded by the bank command, and saves that fail.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "main/host/vst/VstModule.h"
#include "main/host/vst/VstPlugin.h"
#include "main/host/vst/tests/FixtureLoader.h"

using namespace zep::vst;
using zep::vsthost::test::DefaultConfig;
using zep::vsthost::test::Fixture;
using Loaded = zep::vsthost::test::LoadedFixture;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Builds expected files field by field.
struct B {
  // The bytes so far. The methods append to them and return the builder, so a chain of calls reads
  // in file order.
  Bytes b;
  // High byte first, the order of the preset format: 3 becomes 00 00 00 03.
  B& I(int32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> s));
    return *this;
  }
  // Stores the bit pattern of the float, high byte first: 0.25 is 0x3E800000 and becomes 3E 80 00
  // 00.
  B& F(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return I(static_cast<int32_t>(u));
  }
  // Four characters exactly, without a terminator.
  B& T(const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
    return *this;
  }
  // A fixed field filled up with zeros; the text must not be longer than `n`.
  B& Name(const char* s, size_t n = 28) {
    Bytes f(n, 0);
    std::memcpy(f.data(), s, std::strlen(s));
    b.insert(b.end(), f.begin(), f.end());
    return *this;
  }
  B& Z(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  // Six fields of 4 bytes, 24 in all, which begin a program as well as a bank. The default
  // identifier is the one the fixture's files carry; a file with another is refused.
  B& Header(const char* kind, int32_t id = 0x5A657046) { return T("CcnK").I(0).T(kind).I(1).I(id).I(1); }
};

// The flag decides whether the plug-in's state is saved as one chunk or as separate parameter
// values.
zep::vst::fixture::Config Chunks(bool on) {
  auto c = DefaultConfig();
  if (on) c.flags |= effFlagsProgramChunks;
  return c;
}

// The fixture's chunk: a 4-byte tag, then the floats low byte first, the reverse of B::F. The host
// must carry these bytes unchanged, so a swap made on the way would show.
Bytes ChunkOf(std::initializer_list<float> values) {
  B b;
  b.b = {'Z', 'F', 'C', '1'};
  for (float v : values) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int i = 0; i < 4; ++i) b.b.push_back(static_cast<uint8_t>(u >> (8 * i)));  // the plug-in's own order
  }
  return b.b;
}

struct KindRow {
  const char* name;
  bool chunks;
  bool bank;
};

class VstPresetKinds : public testing::TestWithParam<KindRow> {};

TEST_P(VstPresetKinds, WrittenByteForByteAndReadBack) {
  const KindRow& row = GetParam();
  Loaded l(Chunks(row.chunks));
  l.plugin.SetParameter(0, 0.25f);
  const std::string path = testing::TempDir() + "/kind_" + row.name;
  ASSERT_EQ(l.plugin.SaveFile(path.c_str(), row.bank), S_OK);
  B want;
  if (row.chunks && row.bank) {
    // Nine values: three programs of three parameters, with the changed one first.
    const Bytes chunk = ChunkOf({0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f});
    want.Header("FBCh").I(3).Z(128).I(static_cast<int32_t>(chunk.size()));
    want.b.insert(want.b.end(), chunk.begin(), chunk.end());
  } else if (row.chunks) {
    const Bytes chunk = ChunkOf({0.25f, 0.5f, 0.5f});
    // The 3 counts parameters here, while in the bank headers it counts programs.
    want.Header("FPCh").I(3).Name("Prog 0").I(static_cast<int32_t>(chunk.size()));
    want.b.insert(want.b.end(), chunk.begin(), chunk.end());
  } else if (row.bank) {
    want.Header("FxBk").I(3).Z(128);
    // In a bank without chunks each program is stored as a complete program file, header included.
    want.Header("FxCk").I(3).Name("Prog 0").F(0.25f).F(0.5f).F(0.5f);
    for (const char* n : {"Prog 1", "Prog 2"}) want.Header("FxCk").I(3).Name(n).F(0.5f).F(0.5f).F(0.5f);
  } else {
    want.Header("FxCk").I(3).Name("Prog 0").F(0.25f).F(0.5f).F(0.5f);
  }
  EXPECT_EQ(ReadAll(path), want.b);
  // Changed afterwards, then loaded: the saved value comes back.
  l.plugin.SetParameter(0, 0.75f);
  // The bank flag is the opposite of what was saved: the kind written in the file decides how it
  // is loaded, not the command used.
  EXPECT_EQ(l.plugin.LoadFile(path.c_str(), !row.bank), S_OK);
  EXPECT_FLOAT_EQ(l.plugin.GetParameter(0), 0.25f);
  EXPECT_EQ(l.plugin.GetProgram(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, VstPresetKinds,
                         testing::Values(KindRow{"FxCk", false, false}, KindRow{"FPCh", true, false},
                                         KindRow{"FxBk", false, true}, KindRow{"FBCh", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VstPresetFile, DamagedOrForeignFilesChangeNothing) {
  struct Row {
    const char* name;
    Bytes bytes;
  };
  const Bytes chunk = ChunkOf({0.1f, 0.1f, 0.1f});
  B bigChunk;
  // Claims a chunk of 1000 bytes with 12 following.
  bigChunk.Header("FPCh").I(3).Name("x").I(1000).Z(12);
  B negChunk;
  negChunk.Header("FPCh").I(3).Name("x").I(-4);
  B negBank;
  negBank.Header("FxBk").I(-1).Z(128);
  B shortParams;
  // Claims three parameters but holds one.
  shortParams.Header("FxCk").I(3).Name("x").F(0.1f);
  B negParams;
  negParams.Header("FxCk").I(-3).Name("x");
  B foreign;
  foreign.Header("FxCk", 0x11223344).I(3).Name("x").F(0.1f).F(0.1f).F(0.1f);
  B badMagic;
  // Written out by hand because Header always puts the right tag first.
  badMagic.T("CcnX").I(0).T("FxCk").I(1).I(0x5A657046).I(1).I(3).Name("x").F(0.1f).F(0.1f).F(0.1f);
  B unknownKind;
  unknownKind.Header("FxZz").I(3).Name("x").F(0.1f).F(0.1f).F(0.1f);
  // The second program of the bank is cut short: the first must not be loaded either.
  B cutBank;
  cutBank.Header("FxBk").I(2).Z(128);
  cutBank.Header("FxCk").I(3).Name("a").F(0.1f).F(0.1f).F(0.1f);
  cutBank.Header("FxCk").I(3).Name("b").F(0.1f);
  B otherInBank;
  otherInBank.Header("FxBk").I(1).Z(128);
  otherInBank.Header("FxCk", 0x11223344).I(3).Name("a").F(0.1f).F(0.1f).F(0.1f);
  const Row rows[] = {{"empty", {}},
                      {"header only", B().Header("FxCk").b},
                      {"chunk past end", bigChunk.b},
                      {"negative chunk", negChunk.b},
                      {"negative programs", negBank.b},
                      {"short params", shortParams.b},
                      {"negative params", negParams.b},
                      {"other plug-in", foreign.b},
                      {"bad magic", badMagic.b},
                      {"unknown kind", unknownKind.b},
                      {"cut bank", cutBank.b},
                      {"other plug-in inside a bank", otherInBank.b}};
  // Each file is tried on a plug-in with chunks and on one without, as the two store their state
  // differently.
  for (bool chunks : {false, true}) {
    Loaded l(Chunks(chunks));
    const std::string path = testing::TempDir() + "/damaged.fxb";
    for (const Row& row : rows) {
      WriteAll(path, row.bytes);
      l.fixture.ClearLog();
      const int setsBefore = l.fixture.Log().setParameterCalls;
      EXPECT_EQ(l.plugin.LoadFile(path.c_str(), TRUE), E_FAIL) << row.name;
      EXPECT_TRUE(l.fixture.Opcodes().empty()) << row.name;
      // Parameter changes are counted apart from the opcodes, so both have to be checked to show
      // that nothing was sent.
      EXPECT_EQ(l.fixture.Log().setParameterCalls, setsBefore) << row.name;
      // The damaged files carry 0.1 and the untouched parameter is 0.5, so a value that slipped
      // through would be seen.
      EXPECT_FLOAT_EQ(l.plugin.GetParameter(0), 0.5f) << row.name;
    }
    EXPECT_EQ(l.plugin.LoadFile((testing::TempDir() + "/missing.fxp").c_str(), FALSE), E_FAIL);
  }
}

// The file holds five programs of five parameters for a plug-in with three of each. The two extra
// values of a program must still be read past, or the next header would be looked for in the wrong
// place.
TEST(VstPresetFile, CountsAboveThePluginsAreReadOverNotSent) {
  Loaded l(Chunks(false));
  B bank;
  bank.Header("FxBk").I(5).Z(128);
  for (int p = 0; p < 5; ++p) {
    bank.Header("FxCk").I(5).Name("n");
    for (int i = 0; i < 5; ++i) bank.F(0.1f * static_cast<float>(p + 1));
  }
  const std::string path = testing::TempDir() + "/big.fxb";
  WriteAll(path, bank.b);
  l.fixture.ClearLog();
  EXPECT_EQ(l.plugin.LoadFile(path.c_str(), TRUE), S_OK);
  for (const auto& c : l.fixture.CallsOf(effSetProgram)) EXPECT_LT(c.value, 3);
  EXPECT_EQ(l.fixture.Log().setParameterCalls, 9);  // three programs, three parameters each
  l.plugin.SetProgram(2);
  // Program p was filled with 0.1 * (p + 1), so 0.3 here shows that the third program was read
  // from its right position.
  EXPECT_FLOAT_EQ(l.plugin.GetParameter(2), 0.3f);
}

TEST(VstPresetFile, ProgramFileThroughTheBankCommandLoadsAProgram) {
  Loaded l(Chunks(false));
  B prog;
  prog.Header("FxCk").I(3).Name("Loaded").F(0.9f).F(0.9f).F(0.9f);
  const std::string path = testing::TempDir() + "/one.fxp";
  WriteAll(path, prog.b);
  // The program file goes into whichever program is current, so program 1 is chosen first and its
  // name is checked afterwards.
  l.plugin.SetProgram(1);
  EXPECT_EQ(l.plugin.LoadFile(path.c_str(), TRUE), S_OK);
  EXPECT_FLOAT_EQ(l.plugin.GetParameter(0), 0.9f);
  CString name;
  l.plugin.GetProgramNameAt(1, name);
  EXPECT_STREQ(name, "Loaded");
}

TEST(VstPresetFile, FailedSaveKeepsTheOldFile) {
  Loaded l(Chunks(false));
  const std::string dir = testing::TempDir() + "/ro_presets";
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/keep.fxp";
  WriteAll(path, {1, 2, 3});
  chmod(dir.c_str(), 0555);  // nothing can be written beside the target
  // Root is not held back by the folder's permissions, so the save may succeed there and the two
  // checks below are left out.
  const bool root = geteuid() == 0;
  const HRESULT hr = l.plugin.SaveFile(path.c_str(), FALSE);
  // Writing is allowed again before anything else, as the folder made below needs it.
  chmod(dir.c_str(), 0755);
  if (!root) {
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(ReadAll(path), (Bytes{1, 2, 3}));
  }
  // A target that cannot be replaced (a folder) fails and leaves no temporary beside it.
  const std::string folder = dir + "/folder.fxp";
  mkdir(folder.c_str(), 0755);
  EXPECT_EQ(l.plugin.SaveFile(folder.c_str(), FALSE), E_FAIL);
  struct stat st{};
  EXPECT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Nothing but the two targets: no temporary is left beside them.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  // A directory is listed in no particular order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder.fxp", "keep.fxp"}));
  EXPECT_EQ(l.plugin.SaveFile(path.c_str(), FALSE), S_OK);
  // A header of 24 bytes, the parameter count, the 28-byte name and three floats: 68 bytes.
  EXPECT_EQ(ReadAll(path).size(), 24u + 4 + 28 + 12);
}

}  // namespace
