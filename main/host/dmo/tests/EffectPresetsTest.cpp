// The preset store in a temporary data home: seeding from the mixer's folder, saving, replacing,
// deleting, effects kept apart, an effect's settings restored, damaged stores and failed
// compaction leaving the store as it was, and the names as another reader of the format sees them.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <string>

#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/host/dmo/EffectPresets.h"
#include "main/host/dmo/tests/DmoTestSupport.h"
#include "platform/com/Register.h"
#include "platform/com/storage/Storage.h"
#include "platform/dmo/MediaParams.h"
#include "platform/win32/CodePage.h"

using dmotest::ComTest;
using dmotest::ReadBytes;

namespace {

// A stand-in effect whose whole state is one number; Save writes it, Load reads it.
class NumberEffect final : public IPersistStream {
 public:
  explicit NumberEffect(DWORD value) : m_value(value) {}
  // No other interface is offered, so the store has to do all its work through the IPersistStream
  // pointer it was given.
  STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
  // Counts without deleting, because the tests keep these objects on the stack.
  STDMETHODIMP_(ULONG) Release() override { return --m_refs; }
  STDMETHODIMP GetClassID(CLSID*) override { return E_NOTIMPL; }
  STDMETHODIMP IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  STDMETHODIMP Load(IStream* s) override { return s->Read(&m_value, sizeof(m_value), nullptr); }
  STDMETHODIMP Save(IStream* s, BOOL clear) override {
    if (clear) m_dirty = false;
    return s->Write(&m_value, sizeof(m_value), nullptr);
  }
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = 12;  // more than it writes: the stream keeps this size
    return S_OK;
  }
  DWORD m_value;
  bool m_dirty = true;
  ULONG m_refs = 1;
};

// A and B differ only in the last byte, so they share the first storage level and part at the
// second, whose names end in 78 and 79. That makes them a strict check that effects stay apart.
constexpr CLSID kEffectA = {0x12345678, 0x9ABC, 0xDEF0, {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78}};
constexpr CLSID kEffectB = {0x12345678, 0x9ABC, 0xDEF0, {0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x79}};
// Only this identifier's registered server path is used; no mixer is ever created from it.
constexpr CLSID kMixer = {0xA1B2C3D4, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};

// A store whose compacted copy never reaches its place.
class StuckPresets final : public CEffectPresets {
 public:
  using CEffectPresets::CEffectPresets;
  // Fails the step that would put the compacted copy in the store's place.
  BOOL ReplaceStore(LPCSTR, LPCSTR) override { return FALSE; }
};

// The list goes in holding "before". ListPresets leaves it alone when it cannot read the effect's
// storage and replaces its content when it can, so a result of {"before"} means that nothing was
// read.
std::vector<std::string> Names(CEffectPresets& presets) {
  CStringList list;
  list.AddTail("before");
  presets.ListPresets(list);
  std::vector<std::string> out;
  // GetNext returns the current element and moves p on; p turns null after the last one.
  for (POSITION p = list.GetHeadPosition(); p;) out.emplace_back(static_cast<LPCSTR>(list.GetNext(p)));
  return out;
}

// Builds a list of edits that all save; a first member of TRUE marks a deletion instead. An edit
// carries no value: what gets stored is the effect's state when SavePresets runs.
std::vector<PresetEdit> Save(std::initializer_list<const char*> names) {
  std::vector<PresetEdit> edits;
  for (const char* n : names) edits.push_back({FALSE, n});
  return edits;
}

// Gives each test a data home of its own in a fresh temporary folder, so that neither the user's
// real store nor another test's can be read or changed.
class PresetStore : public ComTest {
 protected:
  void SetUp() override {
    ComTest::SetUp();
    std::string base = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/zepfxpXXXXXX";
    // mkdtemp creates the folder and writes its final name over the X characters, so it needs the
    // string's own writable memory.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    m_dir = base;
    const char* old = std::getenv("XDG_DATA_HOME");
    // The old value is copied before setenv, which may invalidate the pointer from getenv. The
    // flag keeps a variable that was unset apart from one that was set but empty, so TearDown can
    // restore either.
    m_oldHome = {old != nullptr, old ? old : ""};
    setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
    // Only the path is worked out here. No store exists until a constructor seeds one or
    // SavePresets makes one.
    m_store = m_dir + "/data/VELTRA/Merlune Common/WaveBlender/wvblfx.stg";
  }
  void TearDown() override {
    // The active song points at m_master, which is destroyed with the fixture after TearDown, so
    // the pointer has to be dropped first.
    zep::dmohost::SetActiveSongPlugins(nullptr);
    if (m_oldHome.first)
      setenv("XDG_DATA_HOME", m_oldHome.second.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(std::system(("rm -rf '" + m_dir + "'").c_str()), 0);
    ComTest::TearDown();
  }
  bool StoreExists() const {
    struct stat st {};
    return ::stat(m_store.c_str(), &st) == 0;
  }
  // A song whose master manager holds a mixer entry registered at `server`.
  void ActiveSongWithMixerAt(const std::string& server) {
    // A null value name writes the key's default value, which is where COM keeps the path of an
    // in-process server.
    ASSERT_EQ(zep::com::SetStringValue(HKEY_CLASSES_ROOT,
                                       ("CLSID\\" + zep::GuidToString(kMixer) + "\\InprocServer32").c_str(), nullptr,
                                       server.c_str()),
              ERROR_SUCCESS);
    auto* mixer = new CPluginTable(&m_master);
    mixer->m_info.clsid = zep::GuidToString(kMixer).c_str();
    mixer->m_info.nativeType = PLUGIN_NATIVE_MIXER;
    auto* other = new CPluginTable(&m_master);
    other->m_info.clsid = "{00000000-0000-0000-0000-000000000001}";
    // The other entry goes in first, so the search has to pass over a plugin that is no mixer.
    m_master.Instances().AddTail(other);
    m_master.Instances().AddTail(mixer);
    zep::dmohost::SetActiveSongPlugins(&m_master);
  }

  std::string m_dir, m_store;
  std::pair<bool, std::string> m_oldHome;
  CPluginManager m_master;
};

// The first name takes the identifier's first three fields (8, 4 and 4 hex digits), the second its
// eight final bytes. The fields are spelled by value, not in memory order. All 32 digits would not
// fit into one name, since a compound file allows 31 characters for an element.
TEST(PresetStorageNames, TheTwoLevelsSpellTheClassIdentifierInOrder) {
  CString a, b;
  zep::dmohost::PresetStorageNames(kEffectA, a, b);
  EXPECT_STREQ(a, "123456789ABCDEF0");
  EXPECT_STREQ(b, "0F1E2D3C4B5A6978");
}

TEST_F(PresetStore, ProgramListIsOneProgramNamedInitUntilRenamed) {
  NumberEffect fx(1);
  CEffectPresets presets(&fx, kEffectA);
  // The constructor takes a reference of its own: the count of 1 becomes 2.
  EXPECT_EQ(fx.m_refs, 2u);
  EXPECT_EQ(presets.GetProgramCount(), 1);
  CStringList names;
  // Unlike ListPresets without a store, GetProgramNames empties the list first, so "old" is gone
  // and one name remains.
  names.AddTail("old");
  EXPECT_EQ(presets.GetProgramNames(names), 0);
  ASSERT_EQ(names.GetCount(), 1);
  EXPECT_STREQ(names.GetHead(), "Init");
  presets.SetProgramName("Lead");
  CString name;
  presets.GetProgramName(name);
  EXPECT_STREQ(name, "Lead");
  EXPECT_TRUE(presets.SetProgram(0));
  // With a single program, index 0 is the only one accepted; a refused index leaves the current
  // program at 0.
  EXPECT_FALSE(presets.SetProgram(1));
  EXPECT_EQ(presets.GetProgram(), 0);
  EXPECT_FALSE(StoreExists()) << "the program list never touches the store";
}

TEST_F(PresetStore, SeedingCopiesTheMixersDefaultStoreOnceAndNeverOverAUsersStore) {
  ASSERT_EQ(std::system(("mkdir -p '" + m_dir + "/mixer'").c_str()), 0);
  {  // the shipped default: one preset of effect A
    // The default store is made by the same code under another data home, then moved next to the
    // mixer's server. Afterwards the data home is set back, so the user's own store does not exist
    // yet.
    setenv("XDG_DATA_HOME", (m_dir + "/mixer/home").c_str(), 1);
    NumberEffect fx(5);
    CEffectPresets maker(&fx, kEffectA);
    ASSERT_STREQ(maker.SavePresets(Save({"Shipped"})), "Shipped");
    ASSERT_EQ(std::rename((m_dir + "/mixer/home/VELTRA/Merlune Common/WaveBlender/wvblfx.stg").c_str(),
                          (m_dir + "/mixer/wvblfx.stg").c_str()),
              0);
    setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
  }
  NumberEffect fx(1);
  {  // no active song: nothing to seed from
    // Seeding happens in the constructor; without an active song it finds no source and creates
    // nothing.
    CEffectPresets presets(&fx, kEffectA);
    EXPECT_FALSE(StoreExists());
  }
  ActiveSongWithMixerAt(m_dir + "/mixer/mixer.so");
  // The source is found from the folder of the mixer's registered server. The server file itself
  // is not needed: mixer.so is never created here.
  EXPECT_EQ(std::string(CEffectPresets::SeedSource()), m_dir + "/mixer/wvblfx.stg");
  {
    CEffectPresets presets(&fx, kEffectA);
    ASSERT_TRUE(StoreExists());
    EXPECT_EQ(ReadBytes(m_store), ReadBytes(m_dir + "/mixer/wvblfx.stg"));
    EXPECT_EQ(Names(presets), std::vector<std::string>{"Shipped"});
    ASSERT_STREQ(presets.SavePresets(Save({"Mine"})), "Mine");
  }
  // This constructor finds a store in place and leaves it. Had it seeded again, "Mine" would be
  // lost.
  CEffectPresets again(&fx, kEffectA);
  // The listing does not follow the order of saving: "Shipped" was there first.
  EXPECT_EQ(Names(again), (std::vector<std::string>{"Mine", "Shipped"}));
}

TEST_F(PresetStore, SavingReplacingDeletingAndLoadingKeepEachEffectApart) {
  NumberEffect a(10), b(20);
  CEffectPresets pa(&a, kEffectA), pb(&b, kEffectB);
  EXPECT_EQ(Names(pa), std::vector<std::string>{"before"}) << "no store yet: the list stays";
  EXPECT_FALSE(pa.LoadPreset("Any"));

  // Both presets receive the value 10, and the answer is the last name saved.
  EXPECT_STREQ(pa.SavePresets(Save({"Soft", "Hard"})), "Hard");
  EXPECT_FALSE(a.m_dirty) << "saving clears the effect's dirty flag";
  EXPECT_EQ(Names(pa), (std::vector<std::string>{"Hard", "Soft"}));
  // The file exists by now, but it holds no storage for B, and that counts the same as no store.
  EXPECT_EQ(Names(pb), std::vector<std::string>{"before"}) << "B has no storage of its own yet";
  EXPECT_STREQ(pb.SavePresets(Save({"Soft"})), "Soft");

  a.m_value = 11;  // replace "Soft" of A
  EXPECT_STREQ(pa.SavePresets(Save({"Soft"})), "Soft");
  // Cleared before loading, so the 11 below can only come from the stored preset. It also shows
  // that the second save replaced the first value, 10.
  a.m_value = 0;
  ASSERT_TRUE(pa.LoadPreset("Soft"));
  EXPECT_EQ(a.m_value, 11u);
  CString name;
  pa.GetProgramName(name);
  EXPECT_STREQ(name, "Soft");
  ASSERT_TRUE(pb.LoadPreset("Soft"));
  EXPECT_EQ(b.m_value, 20u) << "B's preset of the same name is B's own";

  EXPECT_FALSE(pa.LoadPreset("Missing"));
  pa.GetProgramName(name);
  EXPECT_STREQ(name, "Soft") << "a preset that is not there leaves the name";

  // Deleting without saving: no compaction, so the file keeps its bytes' length.
  const auto before = ReadBytes(m_store).size();
  // This list holds deletions only, so there is no saved name to answer with.
  EXPECT_STREQ(pa.SavePresets({{TRUE, "Hard"}}), "");
  EXPECT_EQ(Names(pa), std::vector<std::string>{"Soft"});
  EXPECT_EQ(ReadBytes(m_store).size(), before);
  EXPECT_EQ(Names(pb), std::vector<std::string>{"Soft"});

  // Deleting and saving in one list: in order, the last saved name comes back.
  EXPECT_STREQ(pa.SavePresets({{TRUE, "Soft"}, {FALSE, "New"}}), "New");
  EXPECT_EQ(Names(pa), std::vector<std::string>{"New"});
}

// Runs the store against the real fxecho object, changing one parameter through IMediaParams and
// saving and loading through IPersistStream of the same object.
TEST_F(PresetStore, AnEffectsOwnSettingsComeBackFromItsPreset) {
  IPersistStream* persist = nullptr;
  ASSERT_EQ(CoCreateInstance(dmotest::EchoClsid(), nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream,
                             reinterpret_cast<void**>(&persist)),
            S_OK);
  IMediaParams* params = nullptr;
  ASSERT_EQ(persist->QueryInterface(IID_IMediaParams, reinterpret_cast<void**>(&params)), S_OK);
  MP_DATA original = 0, value = 0;
  ASSERT_EQ(params->GetParam(0, &original), S_OK);
  {
    // This inner scope ends the store's life before the last Release below, which must answer 0.
    CEffectPresets presets(persist, dmotest::EchoClsid());
    // Picks a value that differs from the original: 0 becomes 1, and 50, for example, becomes 25.
    MP_DATA changed = original == 0 ? 1 : original / 2;
    ASSERT_EQ(params->SetParam(0, changed), S_OK);
    ASSERT_STREQ(presets.SavePresets(Save({"Half"})), "Half");
    // Back to the original first, so that the changed value can return only through LoadPreset.
    ASSERT_EQ(params->SetParam(0, original), S_OK);
    ASSERT_TRUE(presets.LoadPreset("Half"));
    ASSERT_EQ(params->GetParam(0, &value), S_OK);
    EXPECT_EQ(value, changed);
  }
  // This interface holds a reference to the same object, so it has to go before the final count is
  // read.
  params->Release();
  EXPECT_EQ(persist->Release(), 0u) << "the store gave its reference back";
}

TEST_F(PresetStore, ADamagedOrHeldStoreIsNeitherReplacedNorChanged) {
  NumberEffect fx(3);
  CEffectPresets presets(&fx, kEffectA);
  ASSERT_STREQ(presets.SavePresets(Save({"One"})), "One");
  {  // held open by another editor: every operation fails quietly
    IStorage* held = nullptr;
    const std::u16string path = zep::Utf8ToUtf16(m_store);
    // Opened with exclusive sharing, so the store's own attempts to open the file fail until this
    // one is released.
    ASSERT_EQ(StgOpenStorage(path.c_str(), nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0, &held), S_OK);
    const auto bytes = ReadBytes(m_store);
    EXPECT_STREQ(presets.SavePresets(Save({"Two"})), "");
    EXPECT_EQ(Names(presets), std::vector<std::string>{"before"});
    EXPECT_FALSE(presets.LoadPreset("One"));
    held->Release();
    // The bytes read while the file was held equal those after the release, so the refused save
    // wrote nothing.
    EXPECT_EQ(ReadBytes(m_store), bytes);
  }
  // Damaged: garbage where the store is stays garbage.
  const std::string junk = "not a compound file at all";
  std::FILE* f = std::fopen(m_store.c_str(), "wb");
  std::fwrite(junk.data(), 1, junk.size(), f);
  std::fclose(f);
  // A file that exists but cannot be opened as a store is not taken for a missing one: the save
  // gives up and does not create a new store over it.
  EXPECT_STREQ(presets.SavePresets(Save({"Two"})), "");
  EXPECT_EQ(ReadBytes(m_store), std::vector<BYTE>(junk.begin(), junk.end()));
  EXPECT_EQ(Names(presets), std::vector<std::string>{"before"});
}

TEST_F(PresetStore, CompactionThatCannotReplaceTheStoreKeepsItWithTheSavedPreset) {
  NumberEffect fx(3);
  StuckPresets presets(&fx, kEffectA);
  // The preset is stored before compaction is tried, so the save still answers with its name
  // although the compacted copy could not take the store's place.
  EXPECT_STREQ(presets.SavePresets(Save({"One"})), "One");
  EXPECT_EQ(Names(presets), std::vector<std::string>{"One"});
  struct stat st {};
  // The compacted copy is written next to the store under this name and has to be removed when the
  // replacement fails.
  EXPECT_NE(::stat((m_store + ".compact").c_str(), &st), 0) << "the copy does not stay behind";
}

TEST_F(PresetStore, AnotherReaderOfTheFormatSeesTheLevelsAndPresetNames) {
  ZEP_REQUIRE_TOOL(zep::testing::HaveCommand("gsf"), "gsf (libgsf-bin)");
  NumberEffect fx(3);
  CEffectPresets presets(&fx, kEffectA);
  ASSERT_STREQ(presets.SavePresets(Save({"Warm Room", "Bright"})), "Bright");
  std::string out;
  std::array<char, 256> line{};
  // Error output is merged into the listing, so a failing command explains itself in the messages
  // below.
  FILE* p = popen(("gsf list '" + m_store + "' 2>&1").c_str(), "r");
  ASSERT_NE(p, nullptr);
  while (fgets(line.data(), line.size(), p)) out += line.data();
  EXPECT_EQ(pclose(p), 0) << out;
  // Both storage levels and the preset's plain name, with its space kept, have to appear as one
  // path.
  for (const char* part : {"123456789ABCDEF0/0F1E2D3C4B5A6978/Warm Room", "123456789ABCDEF0/0F1E2D3C4B5A6978/Bright"})
    EXPECT_NE(out.find(part), std::string::npos) << out;
  // Each preset stream holds the size the effect asked for.
  EXPECT_NE(out.find("12 123456789ABCDEF0/0F1E2D3C4B5A6978/Bright"), std::string::npos) << out;
}

}  // namespace
