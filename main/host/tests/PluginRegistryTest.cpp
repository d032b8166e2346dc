// The registry list: which registrations are listed, with which folder, index and words.
#include "main/host/tests/HostFixture.h"

namespace zep::host::test {
namespace {

using zep::com::SetDwordValue;
using zep::com::SetStringValue;

// Path of a class below HKEY_CLASSES_ROOT. The braces are part of the clsid text, so "{...A001}"
// gives "CLSID\{...A001}".
std::string ClassKey(const char* clsid) { return std::string("CLSID\\") + clsid; }

// A registration written field by field; null leaves the value out.
struct Registration {
  // The one field that must not be null: Write appends it to the class path and to the plug-in
  // subkey without a check.
  const char* clsid;
  const char* name;
  const char* helpDir;
  const char* inproc;
  const char* local;
};

// Writes both halves of a registration: the class values below CLSID and a subkey named by the
// clsid below the given key. A second call with the other key writes the same class values again
// and adds a second listing, which is how the duplicate test gets its two entries.
void Write(const Registration& r, const char* key = zep::com::kPluginsKey) {
  const std::string cls = ClassKey(r.clsid);
  // A null value name addresses the key's default value, and that is where the listed name is read
  // from. The else branch still creates the class key, so a nameless case tests a missing name and
  // not a missing class.
  if (r.name) SetStringValue(HKEY_CLASSES_ROOT, cls.c_str(), nullptr, r.name);
  else SetStringValue(HKEY_CLASSES_ROOT, cls.c_str(), "Other", "x");  // key without default
  if (r.helpDir) SetStringValue(HKEY_CLASSES_ROOT, (cls + "\\HelpDir").c_str(), nullptr, r.helpDir);
  if (r.inproc) SetStringValue(HKEY_CLASSES_ROOT, (cls + "\\InprocServer32").c_str(), nullptr, r.inproc);
  if (r.local) SetStringValue(HKEY_CLASSES_ROOT, (cls + "\\LocalServer32").c_str(), nullptr, r.local);
  // Written for each registration, even one with no name or folder. The subkey therefore exists in
  // the scanned key, and an absent list entry must come from the scan passing over it.
  SetDwordValue(HKEY_LOCAL_MACHINE, (std::string(key) + "\\" + r.clsid).c_str(), "Type", 0);
}

class PluginRegistry : public HostTest {};

// HelpDir is taken whole and beats the server path. Otherwise the path is cut at its last
// separator of either kind: "C:\Zep/sub\p.dll" gives "C:\Zep/sub", while "plug.so" has none and
// stays whole. LocalServer32 serves when there is no InprocServer32.
TEST_F(PluginRegistry, FolderComesFromHelpDirOrTheServerPathCutAtItsLastSeparator) {
  const struct {
    Registration reg;
    const char* folder;  // null: not listed
  } cases[] = {
      {{"{00000000-0000-0000-0000-00000000A001}", "Help wins", "C:\\help dir", "/opt/zep/x.so", nullptr}, "C:\\help dir"},
      {{"{00000000-0000-0000-0000-00000000A002}", "Unix path", nullptr, "/opt/zep/plug.so", nullptr}, "/opt/zep"},
      {{"{00000000-0000-0000-0000-00000000A003}", "Windows path", nullptr, "C:\\Zep\\Plug\\p.dll", nullptr}, "C:\\Zep\\Plug"},
      {{"{00000000-0000-0000-0000-00000000A004}", "Mixed", nullptr, "C:\\Zep/sub\\p.dll", nullptr}, "C:\\Zep/sub"},
      {{"{00000000-0000-0000-0000-00000000A005}", "No separator", nullptr, "plug.so", nullptr}, "plug.so"},
      {{"{00000000-0000-0000-0000-00000000A006}", "Local only", nullptr, nullptr, "/usr/bin/server"}, "/usr/bin"},
      {{"{00000000-0000-0000-0000-00000000A007}", "No folder", nullptr, nullptr, nullptr}, nullptr},
      {{"{00000000-0000-0000-0000-00000000A008}", nullptr, nullptr, "/opt/zep/noname.so", nullptr}, nullptr},
  };
  for (const auto& c : cases) Write(c.reg);
  CPluginEnumrater& list = Registry();
  // Advances for listed cases only, since the continue below skips the increment. This relies on
  // the cases standing in ascending clsid order; a case added out of that order would be compared
  // with the wrong index.
  DWORD expectedIndex = 0;
  for (const auto& c : cases) {
    const POSITION pos = list.FindByClsid(c.reg.clsid);
    if (!c.folder) {
      EXPECT_EQ(pos, nullptr) << c.reg.clsid;
      continue;
    }
    // Stops the test here, because GetAt would otherwise be given a null position.
    ASSERT_NE(pos, nullptr) << c.reg.clsid;
    const CPluginTable* e = list.GetAt(pos);
    EXPECT_STREQ(e->GetFolder(), c.folder) << c.reg.clsid;
    EXPECT_STREQ(e->GetName(), c.reg.name);
    // Subkeys enumerate in name order; a skipped one leaves no gap in the indexes.
    EXPECT_EQ(e->m_info.listIndex, expectedIndex++) << c.reg.clsid;
  }
  // Eight registrations less the two that are passed over, A007 without a folder and A008 without
  // a name.
  EXPECT_EQ(list.GetCount(), 6);
}

TEST_F(PluginRegistry, BothKeysAreScannedInOrderAndADuplicateIsListedTwice) {
  // B002 is written first on purpose: the expected order has it last, so the order cannot come
  // from the order of writing. The first key yields B001 as 0, then the second key yields B001 as
  // 1 and B002 as 2.
  Write({"{00000000-0000-0000-0000-00000000B002}", "Second key only", nullptr, "/a/b.so", nullptr},
        zep::com::kMidiPluginsKey);
  Write({"{00000000-0000-0000-0000-00000000B001}", "Both keys", nullptr, "/a/c.so", nullptr});
  Write({"{00000000-0000-0000-0000-00000000B001}", "Both keys", nullptr, "/a/c.so", nullptr},
        zep::com::kMidiPluginsKey);
  CPluginEnumrater& list = Registry();
  ASSERT_EQ(list.GetCount(), 3);
  std::vector<std::string> order;
  // GetNext moves pos on and leaves it null after the tail, so the loop has no step of its own.
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    const CPluginTable* e = list.GetNext(pos);
    // Joins clsid and stored index, so that one comparison checks the position in the list and the
    // index kept in the entry.
    order.push_back(std::string(e->GetClsid()) + "#" + std::to_string(e->m_info.listIndex));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"{00000000-0000-0000-0000-00000000B001}#0",
                                             "{00000000-0000-0000-0000-00000000B001}#1",
                                             "{00000000-0000-0000-0000-00000000B002}#2"}));
}

TEST_F(PluginRegistry, TypeWordsAreReadAndMissingOnesAreZero) {
  Write({"{00000000-0000-0000-0000-00000000C001}", "Words", nullptr, "/a/w.so", nullptr});
  const std::string key = std::string(zep::com::kPluginsKey) + "\\{00000000-0000-0000-0000-00000000C001}";
  // Replaces the zero that Write has just stored under the same name.
  SetDwordValue(HKEY_LOCAL_MACHINE, key.c_str(), "Type", 0x12);
  // The top bit is set to show that the word arrives as a full unsigned 32-bit value.
  SetDwordValue(HKEY_LOCAL_MACHINE, key.c_str(), "NativeType", 0x80000002u);
  SetDwordValue(HKEY_LOCAL_MACHINE, key.c_str(), "BrevanoRemoteType", 7);
  // A plug-in subkey without any value lists the plug-in with zero words.
  Write({"{00000000-0000-0000-0000-00000000C002}", "No words", nullptr, "/a/n.so", nullptr});
  HKEY bare = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(zep::com::kPluginsKey) +
                                               "\\{00000000-0000-0000-0000-00000000C002}").c_str(),
                          0, KEY_ALL_ACCESS, &bare),
            ERROR_SUCCESS);
  // Write has stored a Type value, so it is taken out again here. The subkey itself stays, and it
  // alone is enough for the plug-in to be listed.
  RegDeleteValueA(bare, "Type");
  RegCloseKey(bare);
  CPluginEnumrater& list = Registry();
  const CPluginTable* words = list.GetAt(list.FindByClsid("{00000000-0000-0000-0000-00000000C001}"));
  EXPECT_EQ(words->m_info.type, 0x12u);
  EXPECT_EQ(words->m_info.nativeType, 0x80000002u);
  EXPECT_EQ(words->m_info.remoteType, 7u);
  EXPECT_EQ(words->m_info.mode, 2u);
  const CPluginTable* none = list.GetAt(list.FindByClsid("{00000000-0000-0000-0000-00000000C002}"));
  EXPECT_EQ(none->m_info.nativeType, 0u);
  EXPECT_EQ(none->m_info.remoteType, 0u);

  // Lookups: the class text compares byte-wise; type lookups need a bit of both masks.
  EXPECT_EQ(list.FindByClsid("{00000000-0000-0000-0000-00000000c001}"), nullptr);
  // Worked on C001: 0x12 & 0x10 and 0x80000002 & 0x02 are both nonzero, so it is found. Next, 0x12
  // & 0x01 is zero, so a match in the second mask alone does not do. Last, all type bits are
  // allowed but 0x80000002 & 0x04 is zero. C002 has zero words and can match no mask.
  EXPECT_EQ(list.FindByType(0x10, 0x02), list.FindByClsid("{00000000-0000-0000-0000-00000000C001}"));
  EXPECT_EQ(list.FindByType(0x01, 0x02), nullptr);
  EXPECT_EQ(list.FindByType(~0u, 0x04), nullptr);
}

TEST_F(PluginRegistry, AnEmptyOrMissingRegistryGivesAnEmptyList) {
  EXPECT_EQ(Registry().GetCount(), 0);
  // A class that was never registered gives null instead of an empty entry, so callers have to
  // test the result.
  EXPECT_EQ(CreatePluginEntry("{00000000-0000-0000-0000-00000000D001}", zep::com::kPluginsKey), nullptr);
}

}  // namespace
}  // namespace zep::host::test
