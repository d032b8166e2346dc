/*
 * Tests the effect catalog against registry entries that the fixture writes and removes around
 * each test. EnumerateEffects builds a list from the effect key and the registered media objects,
 * and GetEffectInfo then copies single entries out of that list into a caller's buffer. The list
 * stays as it was until FreeEffects drops it, so the order of these calls decides what a caller
 * sees.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/EffectCatalog.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"
#include "platform/dmo/DmoRegistry.h"

namespace {

using engine::EffectCatalog;

constexpr char kKey[] = "Software\\VELTRA\\FX";
constexpr char kEcho[] = "{AAAAAAAA-0000-0000-0000-000000000001}";
constexpr char kLater[] = "{AAAAAAAA-0000-0000-0000-000000000002}";

class EffectCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Entries left by an interrupted run would change the counts, so the key is emptied before it
    // is filled.
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kKey);
    Add(kEcho, "Echo Test");
    Add("NotAClassId", "Ignored");                                 // not 38 characters
    Add("{AAAAAAAA-0000-0000-0000-000000000003}", "");              // no name
    Add("{AAAAAAAA-0000-0000-0000-00000000000X}", "Bad identifier");  // 38 characters, not a GUID
  }
  void TearDown() override {
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, kKey);
    CoUninitialize();
  }
  // The subkey's name is the class identifier and its default value, written through the null
  // value name, is the effect's name.
  static void Add(const char* sub, const char* name) {
    zep::com::SetStringValue(HKEY_LOCAL_MACHINE, (std::string(kKey) + "\\" + sub).c_str(), nullptr, name);
  }
  EffectCatalog catalog;
};

TEST_F(EffectCatalogTest, ListsOnlyWellFormedEntries) {
  char buffer[64];
  INT needed = 0;
  EXPECT_EQ(catalog.EnumerateEffects(nullptr), E_POINTER);
  EXPECT_EQ(catalog.GetEffectInfo(0, buffer, sizeof buffer, &needed), E_FAIL);  // no list yet
  INT count = 0;
  ASSERT_EQ(catalog.EnumerateEffects(&count), S_OK);
  ASSERT_EQ(count, 1);
  ASSERT_EQ(catalog.GetEffectInfo(0, buffer, sizeof buffer, &needed), S_OK);
  auto info = reinterpret_cast<EffectInfo*>(buffer);
  GUID expected;
  ASSERT_TRUE(zep::GuidFromString(kEcho, &expected));
  EXPECT_EQ(info->clsid, expected);
  // A class that cannot be created stays listed, with neither mono nor stereo.
  EXPECT_EQ(info->flags, EFFECT_OWN);
  EXPECT_STREQ(info->name, "Echo Test");
  // The needed size is the name's nine characters plus 24 bytes for the record.
  EXPECT_EQ(needed, 9 + 24);
}

TEST_F(EffectCatalogTest, MediaObjectsOfTheEffectCategoryFollowTheOwnEffects) {
  // {AAAAAAAA-0000-0000-0000-0000000000DD}
  const CLSID dmo = {0xAAAAAAAA, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0xDD}};
  ASSERT_EQ(DMORegister(u"Outside Effect", dmo, DMOCATEGORY_AUDIO_EFFECT, 0, 0, nullptr, 0, nullptr), S_OK);
  INT count = 0;
  ASSERT_EQ(catalog.EnumerateEffects(&count), S_OK);
  ASSERT_EQ(count, 2);
  char buffer[64];
  ASSERT_EQ(catalog.GetEffectInfo(1, buffer, sizeof buffer, nullptr), S_OK);
  auto info = reinterpret_cast<EffectInfo*>(buffer);
  EXPECT_EQ(info->clsid, dmo);
  EXPECT_EQ(info->flags, 0u);  // not the system's own, and it cannot be created here
  EXPECT_STREQ(info->name, "Outside Effect");
  // TearDown deletes only the effect key, so this registration has to be undone here or it would
  // appear in the other tests' counts.
  DMOUnregister(dmo, DMOCATEGORY_AUDIO_EFFECT);
}

TEST_F(EffectCatalogTest, NamesAreCutToTheGivenSize) {
  INT count = 0;
  ASSERT_EQ(catalog.EnumerateEffects(&count), S_OK);
  char buffer[30];
  std::memset(buffer, 'x', sizeof buffer);
  INT needed = 0;
  ASSERT_EQ(catalog.GetEffectInfo(0, buffer, 30, &needed), S_OK);
  // 30 bytes less the 24 for the record leave six characters of the name, still terminated.
  EXPECT_STREQ(reinterpret_cast<EffectInfo*>(buffer)->name, "Echo T");
  // 23 bytes cannot hold even the record, so the call is refused instead of cutting further.
  EXPECT_EQ(catalog.GetEffectInfo(0, buffer, 23, &needed), E_INVALIDARG);
  EXPECT_EQ(catalog.GetEffectInfo(1, buffer, 30, &needed), E_INVALIDARG);
  // A null buffer of size 0 is a size query: it succeeds and reports 9 + 24 = 33.
  EXPECT_EQ(catalog.GetEffectInfo(0, nullptr, 0, &needed), S_OK);
  EXPECT_EQ(needed, 33);
}

TEST_F(EffectCatalogTest, ListIsKeptUntilFreed) {
  INT count = 0;
  ASSERT_EQ(catalog.EnumerateEffects(&count), S_OK);
  // Added after the list was built, so the next enumeration still counts 1; only FreeEffects makes
  // the catalog read the registry again.
  Add(kLater, "Later");
  ASSERT_EQ(catalog.EnumerateEffects(&count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(catalog.FreeEffects(), S_OK);
  ASSERT_EQ(catalog.EnumerateEffects(&count), S_OK);
  EXPECT_EQ(count, 2);
}

}  // namespace
