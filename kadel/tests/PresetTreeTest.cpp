// The preset tree and its file: nodes, counts, names in the Japanese code page, and short or
// damaged files that leave no tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "kadel/params/KadelPreset.h"
#include "kadel/tests/PrmFixture.h"
#include "testing/ToolCheck.h"

namespace {

using kadeltest::ByteWriter;
using kadeltest::Bytes;
using kadeltest::LoadedLeft;
using kadeltest::Stored;

// GetNext returns the entry and moves p on; p is null after the last one, which ends the loop.
std::vector<std::string> Names(const CStringList& list) {
  std::vector<std::string> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p).str());
  return out;
}

// One instrument with two genres: the first with two types, the second with none.
Bytes TwoGenres(const std::string& instrument) {
  // Layout: the instrument count, then per instrument a name and genre count, per genre a name and
  // type count, per type a name, a file name and a kind byte. With "Guitar" this makes 69 bytes.
  ByteWriter w;
  w.I32(1).Str(instrument).I32(2);
  w.Str("Rock").I32(2);
  w.Str("Lead").Str("rock_lead.prm").I8('0');
  w.Str("Riff").Str("riff.rul").I8('1');
  w.Str("Blues").I32(0);
  return w.bytes;
}

// Gives what SerializePresets returned, or -1 when an exception left it first, since LoadedLeft
// catches that and the assignment never runs. A result of 0 therefore means the tree dealt with
// the bad input itself. Unread bytes at the end go unnoticed here.
int Load(CKadelPresetTree& tree, const Bytes& bytes) {
  int result = -1;
  LoadedLeft(bytes, [&](CArchive& ar) { result = tree.SerializePresets(ar); });
  return result;
}

TEST(KadelPresetTree, ReadsTheTreeAndWritesItBack) {
  CKadelPresetTree tree;
  EXPECT_EQ(tree.GetPresetType(0, 0, 0), nullptr);
  const Bytes bytes = TwoGenres("Guitar");
  ASSERT_EQ(Load(tree, bytes), 1);
  CStringList names;
  // An entry already in the list shows that GetInstNames empties it before filling it.
  names.AddTail("stale");
  tree.GetInstNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"Guitar"}));
  tree.GetPresetInst(0)->GetNameList(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"Rock", "Blues"}));
  tree.GetPresetGenre(0, 1)->GetNameList(names);
  EXPECT_TRUE(names.IsEmpty());
  const CKadelPresetType* lead = tree.GetPresetType(0, 0, 0);
  ASSERT_NE(lead, nullptr);
  EXPECT_EQ(lead->fileName, CString("rock_lead.prm"));
  EXPECT_TRUE(lead->IsParameterFile());
  EXPECT_FALSE(tree.GetPresetType(0, 0, 1)->IsParameterFile());
  // Indexes below zero and one past the end at each level: one instrument, two genres, two types
  // in "Rock". {0, 1, 0} asks for the first type of "Blues", which has none.
  for (auto [i, j, k] : {std::tuple{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, -1, 0}, {0, 0, 2}, {0, 1, 0}, {0, 0, -1}})
    EXPECT_EQ(tree.GetPresetType(i, j, k), nullptr) << i << j << k;
  EXPECT_EQ(Stored([&](CArchive& ar) { tree.SerializePresets(ar); }), bytes);
  tree.DeletePresets();
  EXPECT_EQ(tree.GetPresetInst(0), nullptr);
  // A tree without instruments is stored as its count alone, four zero bytes.
  EXPECT_EQ(Stored([&](CArchive& ar) { tree.SerializePresets(ar); }), (Bytes{0, 0, 0, 0}));
}

TEST(KadelPresetTree, KindsThatMeanAParameterFile) {
  for (auto [kind, parameter] : {std::pair{'\0', true}, {'0', true}, {'1', false}, {'\1', false}, {'A', false}}) {
    CKadelPresetType t;
    t.fileKind = kind;
    EXPECT_EQ(t.IsParameterFile(), parameter) << int(kind);
  }
}

TEST(KadelPresetTree, EmptyAndNegativeCountsReadNoNodes) {
  CKadelPresetTree tree;
  ASSERT_EQ(Load(tree, Bytes{0, 0, 0, 0}), 1);
  CStringList names;
  tree.GetInstNames(names);
  EXPECT_TRUE(names.IsEmpty());
  EXPECT_EQ(tree.GetPresetInst(0), nullptr);

  ByteWriter w;
  // After a negative count the next field follows at once: "Keys" is read right behind the -5 of
  // "Bass".
  w.I32(2).Str("Bass").I32(-5).Str("Keys").I32(1).Str("Pop").I32(-1);
  ASSERT_EQ(Load(tree, w.bytes), 1);
  tree.GetInstNames(names);
  EXPECT_EQ(Names(names), (std::vector<std::string>{"Bass", "Keys"}));
  EXPECT_EQ(tree.GetPresetGenre(0, 0), nullptr);
  ASSERT_NE(tree.GetPresetGenre(1, 0), nullptr);
  EXPECT_EQ(tree.GetPresetType(1, 0, 0), nullptr);
  // Read back, an absent list is stored as a count of 0.
  ByteWriter again;
  again.I32(2).Str("Bass").I32(0).Str("Keys").I32(1).Str("Pop").I32(0);
  EXPECT_EQ(Stored([&](CArchive& ar) { tree.SerializePresets(ar); }), again.bytes);
}

TEST(KadelPresetTree, AShortOrDamagedFileLeavesNoTree) {
  const Bytes bytes = TwoGenres("Guitar");
  // Cuts after 0 to 68 of the 69 bytes, so the data ends inside every field once. The tree is
  // filled with "Old" first, because an empty tree afterwards then shows that the former content
  // went too.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CKadelPresetTree tree;
    ASSERT_EQ(Load(tree, TwoGenres("Old")), 1);
    EXPECT_EQ(Load(tree, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut))), 0) << cut;
    EXPECT_EQ(tree.GetPresetInst(0), nullptr) << cut;
  }
  ByteWriter huge;
  // The counts promise over two billion nodes at each level, but the data ends after one genre
  // name. The load has to fail on the missing bytes.
  huge.I32(0x7FFFFFFF).Str("Guitar").I32(0x7FFFFFFF).Str("Rock").I32(0x7FFFFFFF);
  CKadelPresetTree tree;
  EXPECT_EQ(Load(tree, huge.bytes), 0);
  EXPECT_EQ(tree.GetPresetInst(0), nullptr);
}

// Names in the archive's wide string form read as their text and are written back in the
// byte form.
TEST(KadelPresetTree, WideNamesReadAsTheirText) {
  ByteWriter w;
  // Both string forms are mixed in one file, so the form has to be recognised per string. "Guitar"
  // takes 16 bytes here and 7 in the byte form.
  w.I32(1).WideStr(u"Guitar").I32(2);
  w.Str("Rock").I32(2);
  w.WideStr(u"Lead").WideStr(u"rock_lead.prm").I8('0');
  w.Str("Riff").Str("riff.rul").I8('1');
  w.WideStr(u"").I32(0);
  CKadelPresetTree tree;
  ASSERT_EQ(Load(tree, w.bytes), 1);
  EXPECT_EQ(tree.GetPresetInst(0)->name.str(), "Guitar");
  const CKadelPresetType* lead = tree.GetPresetType(0, 0, 0);
  ASSERT_NE(lead, nullptr);
  EXPECT_EQ(lead->name.str(), "Lead");
  EXPECT_EQ(lead->fileName.str(), "rock_lead.prm");
  EXPECT_TRUE(lead->IsParameterFile());
  ByteWriter narrow;
  narrow.I32(1).Str("Guitar").I32(2).Str("Rock").I32(2);
  narrow.Str("Lead").Str("rock_lead.prm").I8('0').Str("Riff").Str("riff.rul").I8('1').Str("").I32(0);
  EXPECT_EQ(Stored([&](CArchive& ar) { tree.SerializePresets(ar); }), narrow.bytes);
}

TEST(KadelPresetTree, NamesInTheJapaneseCodePage) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("iconv"), "iconv");
  // The octal escapes are the name's UTF-8 bytes; iconv turns them into the code page, so the
  // expected bytes come from a converter outside the program.
  FILE* p = popen("printf '\\343\\202\\256\\343\\202\\277\\343\\203\\274\\357\\275\\266\\357\\276\\236' | iconv -f UTF-8 -t CP932", "r");
  ASSERT_NE(p, nullptr);
  std::string name;
  for (int c; (c = fgetc(p)) != EOF;) name += static_cast<char>(c);
  // The shell reports the status of the pipeline's last command, so this checks iconv.
  ASSERT_EQ(pclose(p), 0);
  ASSERT_EQ(name, "\x83M\x83^\x81[\xB6\xDE");  // ギター and the half-width ｶﾞ
  // The length byte counts bytes, not characters: this name is 8 bytes long. Some second bytes are
  // plain ASCII values such as 'M' and '[', so the name must pass through as bytes.
  const Bytes bytes = TwoGenres(name);
  CKadelPresetTree tree;
  ASSERT_EQ(Load(tree, bytes), 1);
  EXPECT_EQ(tree.GetPresetInst(0)->name.str(), name);
  EXPECT_EQ(Stored([&](CArchive& ar) { tree.SerializePresets(ar); }), bytes);
}

}  // namespace
