// The mixer played from MIDI controllers: assignments switched on become a lookup from the
// control change to its strips' parameters, incoming batches apply once per target, and the
// assignments go to and come back from the remote library with their ports found by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/storage/Storage.h"
#include "platform/win32/CodePage.h"
#include "plugins/waveblend/model/MidiRemote.h"
#include "plugins/waveblend/model/StripStream.h"
#include "plugins/waveblend/model/tests/ModelFixture.h"
#include "testing/EventSlice.h"

using namespace zep::mixer;
using zep::testing::EventSlice;

namespace {

class Site : public RemoteSite {
 public:
  bool RemoteMode(int* m) override {
    *m = mode;
    return true;
  }
  std::vector<std::pair<int, std::string>> BuildMidiPortList() override { return ports; }
  std::string RemoteLibraryPath() override { return path; }
  void SuspendUpdates() override { ++suspended; }
  void ResumeUpdates() override { ++resumed; }
  int mode = 1;
  std::vector<std::pair<int, std::string>> ports{{3, "Keys"}, {5, "A"}};
  std::string path;
  int suspended = 0, resumed = 0;
};

class RemoteTest : public zep::mixer::test::ModelTest {
 protected:
  void SetUp() override {
    zep::mixer::test::ModelTest::SetUp();
    char dir[] = "/tmp/zepremoteXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
    site.path = m_dir + "/wvblrc.stg";
    remote = std::make_unique<CMidiRemote>(mixer.get(), &site);
    remote->Reload(false);
  }
  void TearDown() override {
    remote.reset();
    std::system(("rm -rf " + m_dir).c_str());
    zep::mixer::test::ModelTest::TearDown();
  }
  // Parameter p of strip n of the kind at position k switched on for a control change.
  void Assign(int k, int n, int p, int port, int channel, int controller) {
    CMidiRemoteAssign a;
    ASSERT_TRUE(remote->GetAssignment(k, n, p, &a));
    a.port = port;
    a.channel = static_cast<uint8_t>(channel);
    a.controller = static_cast<uint8_t>(controller);
    a.on = 1;
    ASSERT_TRUE(remote->SetAssignment(k, n, p, a));
  }
  static MPEVENT Cc(DWORD port, DWORD channel, BYTE controller, BYTE value) {
    MPEVENT e{};
    e.kind = MPEVENT_CONTROL;
    e.port = port;
    e.channel = channel;
    e.bytes[0] = controller;
    e.bytes[1] = value;
    return e;
  }
  static constexpr int kChKind = 0, kEffKind = 1, kVolume = 11, kMute = 9;

  Site site;
  std::unique_ptr<CMidiRemote> remote;
  std::string m_dir;
};

// A control change applies the later of two values for one target, reaches every strip bound to
// its key and goes no further; one that no assignment takes passes untouched.
TEST_F(RemoteTest, ABatchAppliesOncePerTargetToEveryStripOfItsKey) {
  Assign(kChKind, 0, kVolume, 3, 0, 7);
  Assign(kChKind, 2, kVolume, 3, 0, 7);
  remote->BuildLookup();
  auto* slice = new EventSlice;
  slice->AddRef();
  slice->events = {Cc(3, 0, 7, 20), Cc(3, 1, 7, 99), Cc(3, 0, 7, 90), Cc(5, 0, 7, 11)};
  host.Clear();
  EXPECT_EQ(remote->ProcessInput(slice), S_OK);
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 90);
  EXPECT_EQ(Strip(kCh, 2)->GetVolume(), 90);
  EXPECT_EQ(host.Of({kCh, 0, 0}, kParamVolume).size(), 1u) << "applied once";
  EXPECT_EQ(host.Of({kCh, 0, 0}, kParamVolume)[0].extra, 1) << "as a user's change";
  EXPECT_EQ(Strip(kCh, 1)->GetVolume(), 101) << "channel 1 is CH2's default, not switched on";
  EXPECT_TRUE(slice->IsDeleted(0));
  EXPECT_TRUE(slice->IsDeleted(2));
  EXPECT_FALSE(slice->IsDeleted(1));
  EXPECT_FALSE(slice->IsDeleted(3));
  slice->Release();
}

// An EFF return's sends to itself and to the returns before it read "-----"; its later sends,
// its AUX sends and a channel's sends keep their names.
TEST_F(RemoteTest, AnEffectReturnsSendsToItselfAndEarlierReturnsHaveNoName) {
  const struct {
    int kind, strip, param;
    const char* name;
  } cases[] = {
      {kEffKind, 0, 0, "-----"},     {kEffKind, 0, 1, "EFF send2"}, {kEffKind, 2, 1, "-----"},
      {kEffKind, 2, 2, "-----"},     {kEffKind, 2, 3, "EFF send4"}, {kEffKind, 3, 3, "-----"},
      {kEffKind, 3, 4, "AUX send1"}, {kEffKind, 3, 12, "Input Level"}, {kChKind, 3, 0, "EFF send1"},
      {kChKind, 3, 11, "Volume"},
  };
  for (const auto& c : cases) {
    CString name;
    name.LoadString(remote->GetParamNameId(c.kind, c.strip, c.param));
    EXPECT_EQ(std::string(static_cast<LPCSTR>(name)), c.name) << c.kind << " " << c.strip << " " << c.param;
  }
  EXPECT_EQ(remote->GetParamNameId(kEffKind, 0, 13), 0u) << "no such parameter";
}

TEST_F(RemoteTest, MuteSwitchesAt64AndManyTargetsSuspendTheViewsOnce) {
  for (int n = 0; n < 8; ++n) Assign(kChKind, n, kMute, 3, 0, 12);
  for (int n = 0; n < 4; ++n) Assign(kEffKind, n, 8, 3, 0, 12);
  for (int n = 0; n < 8; ++n) Assign(kChKind, n, 10, 3, 0, 12);  // pan on the same key
  remote->BuildLookup();
  const struct {
    BYTE value;
    bool muted;
  } cases[] = {{64, true}, {63, false}, {127, true}, {0, false}};
  for (const auto& c : cases) {
    auto* slice = new EventSlice;
    slice->AddRef();
    slice->events = {Cc(3, 0, 12, c.value)};
    site.suspended = site.resumed = 0;
    remote->ProcessInput(slice);
    slice->Release();
    EXPECT_EQ(Strip(kCh, 5)->IsMuted() != FALSE, c.muted) << int(c.value);
    EXPECT_EQ(Strip(kEff, 3)->IsMuted() != FALSE, c.muted) << int(c.value);
    EXPECT_EQ(site.suspended, 1);
    EXPECT_EQ(site.resumed, 1);
  }
}

TEST_F(RemoteTest, WithTheSurfacesModeControlChangesPassThrough) {
  site.mode = 2;
  remote->Reload(false);
  Assign(kChKind, 0, kVolume, 3, 0, 7);
  remote->BuildLookup();
  auto* slice = new EventSlice;
  slice->AddRef();
  slice->events = {Cc(3, 0, 7, 20)};
  remote->ProcessInput(slice);
  EXPECT_EQ(Strip(kCh, 0)->GetVolume(), 101);
  EXPECT_FALSE(slice->IsDeleted(0));
  slice->Release();
}

// A set written with port 5 named "A" comes back on port 2 where "A" is now 2; a port whose name
// is gone becomes 0. What is switched on, the channel and the controller come back as written.
TEST_F(RemoteTest, TheLastSetComesBackWithItsPortsFoundByName) {
  Assign(kChKind, 0, kVolume, 5, 4, 21);
  Assign(kChKind, 1, kVolume, 3, 6, 22);
  remote->SetSetName("Live");
  ASSERT_TRUE(remote->SaveLatest(false));
  site.ports = {{2, "A"}, {9, "Other"}};
  CMidiRemote again(mixer.get(), &site);
  again.Reload(false);
  EXPECT_EQ(again.SetName(), "Live");
  CMidiRemoteAssign a;
  ASSERT_TRUE(again.GetAssignment(kChKind, 0, kVolume, &a));
  EXPECT_EQ(a.port, 2);
  EXPECT_EQ(a.on, 1);
  EXPECT_EQ(a.channel, 4);
  EXPECT_EQ(a.controller, 21);
  EXPECT_EQ(a.code, kParamVolume);
  ASSERT_TRUE(again.GetAssignment(kChKind, 1, kVolume, &a));
  EXPECT_EQ(a.port, 0) << "the port named Keys is gone";
  ASSERT_TRUE(again.GetAssignment(kChKind, 2, kVolume, &a));
  EXPECT_EQ(a.on, 0);
  EXPECT_EQ(a.channel, 2) << "defaults: the strip's number as channel";
  EXPECT_EQ(a.controller, 7);
}

// A reload (each port notice asks for one) reads the library again only when its file changed:
// with the file as it was, the ports are found anew from what was read before; a library written
// since is read again.
TEST_F(RemoteTest, AReloadReadsTheLibraryAgainOnlyWhenItsFileChanged) {
  Assign(kChKind, 0, kVolume, 5, 4, 21);
  ASSERT_TRUE(remote->SaveLatest(false));
  CMidiRemote reader(mixer.get(), &site);
  reader.Reload(false);
  // The same file with its bytes spoilt in place and its time put back: read again, it would
  // hold no set at all.
  const auto written = std::filesystem::last_write_time(site.path);
  {
    std::fstream f(site.path, std::ios::in | std::ios::out | std::ios::binary);
    f << std::string(static_cast<size_t>(std::filesystem::file_size(site.path)), 'X');
  }
  std::filesystem::last_write_time(site.path, written);
  site.ports = {{7, "A"}};
  reader.Reload(false);
  CMidiRemoteAssign a;
  ASSERT_TRUE(reader.GetAssignment(kChKind, 0, kVolume, &a));
  EXPECT_EQ(a.port, 7) << "the port named A, found anew";
  EXPECT_EQ(a.on, 1);
  EXPECT_EQ(a.controller, 21);
  // A library written since: read again.
  std::filesystem::remove(site.path);
  Assign(kChKind, 0, kVolume, 7, 4, 33);
  ASSERT_TRUE(remote->SaveLatest(false));
  reader.Reload(false);
  ASSERT_TRUE(reader.GetAssignment(kChKind, 0, kVolume, &a));
  EXPECT_EQ(a.controller, 33);
}

// Strips beyond the mixer's: left out with all = 0, kept and written back with all = 1.
TEST_F(RemoteTest, StripsTheMixerLostAreKeptOnlyWhenAllAreAsked) {
  Assign(kChKind, 7, kVolume, 3, 0, 30);
  ASSERT_TRUE(remote->SaveLatest(false));
  mixer->SetChannelCount(4);
  CMidiRemote fewer(mixer.get(), &site);
  fewer.Reload(false);
  EXPECT_EQ(fewer.Kinds()[kChKind].units.size(), 4u);
  EXPECT_TRUE(fewer.Kinds()[kChKind].surplus.empty());
  fewer.Reload(true);
  ASSERT_EQ(fewer.Kinds()[kChKind].surplus.size(), 4u);
  EXPECT_EQ(fewer.Kinds()[kChKind].surplus[3].params[kVolume].controller, 30);
  ASSERT_TRUE(fewer.SaveLatest(true));
  mixer->SetChannelCount(8);
  CMidiRemote more(mixer.get(), &site);
  more.Reload(false);
  CMidiRemoteAssign a;
  ASSERT_TRUE(more.GetAssignment(kChKind, 7, kVolume, &a));
  EXPECT_EQ(a.controller, 30) << "written back unchanged";
}

TEST_F(RemoteTest, NamedSetsAreStoredReplacedAndDeletedInListOrder) {
  EXPECT_TRUE(remote->ListSets().empty()) << "no library yet";
  ASSERT_TRUE(remote->SaveLatest(false));
  EXPECT_TRUE(remote->ListSets().empty()) << "a library without LIST";
  Assign(kChKind, 0, kVolume, 3, 0, 40);
  EXPECT_EQ(remote->ApplyListEdits({{false, "One"}, {false, "Two"}}), "Two");
  Assign(kChKind, 0, kVolume, 3, 0, 41);
  // The name of the last set stored, also when a later edit deletes it.
  EXPECT_EQ(remote->ApplyListEdits({{true, "Two"}, {false, "One"}, {false, "Two"}, {true, "Two"}}), "Two");
  EXPECT_EQ(remote->ListSets(), (std::vector<std::string>{"One"}));
  ASSERT_TRUE(remote->Compact());
  EXPECT_EQ(remote->ListSets(), (std::vector<std::string>{"One"})) << "the same elements after compacting";
  EXPECT_NE(access((site.path + ".new").c_str(), F_OK), 0);
  CMidiRemote other(mixer.get(), &site);
  other.Reload(false);
  other.LoadSet("One");
  CMidiRemoteAssign a;
  ASSERT_TRUE(other.GetAssignment(kChKind, 0, kVolume, &a));
  EXPECT_EQ(a.controller, 41) << "stored again under its name";
  EXPECT_EQ(other.SetName(), "One");
}

// A set's name is its element's wide name in the library, as the code page spells it: a library
// written elsewhere lists and loads its sets by their names, and one written here names them so.
TEST_F(RemoteTest, ASetsNameIsItsWideElementNameInTheLibrary) {
  const struct {
    UINT codePage;
    const char* name;
    std::u16string wide;
  } cases[] = {{1252, "Caf\xE9", u"Caf\u00E9"}, {932, "\x83\x73\x83\x41\x83\x6D 2", u"\u30D4\u30A2\u30CE 2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    zep::SetAnsiCodePage(c.codePage);
    std::filesystem::remove(site.path);
    Assign(kChKind, 0, kVolume, 3, 0, 40);
    EXPECT_EQ(remote->ApplyListEdits({{false, c.name}}), c.name);
    std::vector<std::u16string> elements;
    IStorage* root = nullptr;
    const std::u16string file = OleName(site.path);
    ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
    IStorage* list = nullptr;
    ASSERT_EQ(root->OpenStorage(u"LIST", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &list), S_OK);
    IEnumSTATSTG* walk = nullptr;
    ASSERT_EQ(list->EnumElements(0, nullptr, 0, &walk), S_OK);
    STATSTG st{};
    while (walk->Next(1, &st, nullptr) == S_OK) {
      elements.emplace_back(reinterpret_cast<const char16_t*>(st.pwcsName));
      CoTaskMemFree(st.pwcsName);
    }
    walk->Release();
    list->Release();
    root->Release();
    EXPECT_EQ(elements, std::vector<std::u16string>{c.wide});
    EXPECT_EQ(remote->ListSets(), std::vector<std::string>{c.name});
    Assign(kChKind, 0, kVolume, 3, 0, 41);
    remote->LoadSet(c.name);
    CMidiRemoteAssign a;
    ASSERT_TRUE(remote->GetAssignment(kChKind, 0, kVolume, &a));
    EXPECT_EQ(a.controller, 40) << "the set read back by its name";
  }
  zep::SetAnsiCodePage(0);
}

// A library that does not open (damaged) is left as it is, never made again.
TEST_F(RemoteTest, ADamagedLibraryIsLeftAsItIs) {
  {
    FILE* f = std::fopen(site.path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a compound file", f);
    std::fclose(f);
  }
  remote->SaveLatest(false);
  remote->ApplyListEdits({{false, "One"}});
  remote->Compact();
  FILE* f = std::fopen(site.path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char text[32] = {};
  std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  EXPECT_STREQ(text, "not a compound file");
}

// The library shipped with the mixer: the defaults as the last set under the name "Default" and
// as the stored set "Default", which takes a changed assignment back.
TEST_F(RemoteTest, TheShippedLibraryHoldsTheDefaultsAsTheSetDefault) {
  std::filesystem::copy_file(dmotest::BinDir() + "/wvblrc.stg", site.path);
  CMidiRemote shipped(mixer.get(), &site);
  shipped.Reload(false);
  EXPECT_EQ(shipped.SetName(), "Default");
  EXPECT_EQ(shipped.ListSets(), (std::vector<std::string>{"Default"}));
  const auto defaults = [&](const CMidiRemote& r) {
    for (int k = 0; k < r.GetKindCount(); ++k)
      for (size_t n = 0; n < r.Kinds()[k].units.size(); ++n)
        for (size_t p = 0; p < r.Kinds()[k].units[n].params.size(); ++p) {
          CMidiRemoteAssign a, d;
          EXPECT_TRUE(r.GetAssignment(k, static_cast<int>(n), static_cast<int>(p), &a));
          EXPECT_TRUE(remote->GetAssignment(k, static_cast<int>(n), static_cast<int>(p), &d));
          if (a.port != d.port || a.on != d.on || a.channel != d.channel || a.controller != d.controller) return false;
        }
    return r.GetKindCount() == remote->GetKindCount();
  };
  EXPECT_TRUE(defaults(shipped)) << "the last set: the defaults";
  CMidiRemoteAssign a;
  ASSERT_TRUE(shipped.GetAssignment(kChKind, 3, kVolume, &a));
  a.on = 1;
  a.controller = 99;
  ASSERT_TRUE(shipped.SetAssignment(kChKind, 3, kVolume, a));
  EXPECT_FALSE(defaults(shipped));
  shipped.LoadSet("Default");
  EXPECT_TRUE(defaults(shipped)) << "the stored set: the defaults";
}

}  // namespace
