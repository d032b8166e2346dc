// Plug-in jobs on the selected blocks, run with the framework's test plug-ins on the small host's
// song: every event of a block goes to the plug-in; empty, link and vanished blocks are passed
// over and the blocks after them are still processed.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/tests/modules/FwTestPlugins.h"
#include "framework/tests/support/FakeHost.h"
#include "main/shell/BlockPluginJob.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/com/Register.h"

using zep::fwtest::ClsidOf;
using zep::fwtest::FakeBlock;
using zep::fwtest::FakeHost;
using zep::fwtest::FakeTrack;
using zep::fwtest::PluginKind;

namespace {

CWinApp theApp("ZepShellJobTest");

int NoBox(LPCTSTR, LPCTSTR, UINT) { return IDOK; }

// A job whose pages the test confirms; `beforeStore` runs between reading and writing a block.
class ConfirmedBlockJob : public CBlockPluginJob {
 public:
  using CBlockPluginJob::CBlockPluginJob;
  std::function<void(int)> beforeStore;
  int stored = 0;
  BOOL StoreSource(POSITION pos, CLocalEventList* list) override {
    if (beforeStore) beforeStore(stored);
    ++stored;
    return CBlockPluginJob::StoreSource(pos, list);
  }

 protected:
  int ShowPages(CMidiPluginInfo*) override { return IDOK; }
};

class BlockPluginJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("ZEP_REGISTRY_DIR"), nullptr);
    const char* dir = std::getenv("ZEP_BIN_DIR");
    ASSERT_NE(dir, nullptr);
    const std::string module = std::string(dir) + "/testmodules/fwtestplugins.so";
    m_module = dlopen(module.c_str(), RTLD_NOW);
    ASSERT_NE(m_module, nullptr) << dlerror();
    zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kMidiPluginsKey);
    ASSERT_EQ(zep::com::RegisterServer(ClsidOf(PluginKind::Velocity), "Velocity", "Both", module.c_str()), S_OK);
    ASSERT_EQ(zep::com::RegisterDiscovery(zep::com::kMidiPluginsKey, ClsidOf(PluginKind::Velocity), nullptr, {{"Type", 0x441}}),
              S_OK);
    m_host = zep::fwtest::NewFakeHost();
    m_doc = new CPlugSysDoc;
    m_client = static_cast<IMPClient*>(m_doc->GetIdentity());
    m_client->AddRef();
    DWORD occasions = 0;
    ASSERT_EQ(m_client->Connect(m_host->Identity(), nullptr, 1, 0, &occasions), S_OK);
    AfxSetMessageBoxHook(NoBox);
    // Selected: a block of two notes (not selected themselves), an empty block, a link block
    // and a last block of one note.
    auto& t = m_host->AddTrack("t");
    first = &m_host->AddBlock(t, 0, 1920);
    for (int i = 0; i < 2; ++i) m_host->AddEvent(*first, 100 * i).velocity = static_cast<BYTE>(40 + i);
    empty = &m_host->AddBlock(t, 1920, 2400);
    link = &m_host->AddBlock(t, 2400, 3840);
    link->type = 4;
    m_host->AddEvent(*link, 0).velocity = 30;
    last = &m_host->AddBlock(t, 3840, 7680);
    m_host->AddEvent(*last, 240).velocity = 50;
    for (FakeBlock* b : {first, empty, link, last}) b->selected = true;
  }
  void TearDown() override {
    AfxSetMessageBoxHook(nullptr);
    if (m_client) {
      m_client->Disconnect();
      m_client->Release();
    }
    if (m_host) m_host->Release();
    if (m_module) dlclose(m_module);
  }
  std::string Velocity() const { return zep::GuidToString(ClsidOf(PluginKind::Velocity)); }

  void* m_module = nullptr;
  FakeHost* m_host = nullptr;
  CPlugSysDoc* m_doc = nullptr;
  IMPClient* m_client = nullptr;
  FakeBlock *first = nullptr, *empty = nullptr, *link = nullptr, *last = nullptr;
};

TEST_F(BlockPluginJobTest, EveryEventOfEachBlockAndTheBlocksAfterAnEmptyOne) {
  ConfirmedBlockJob job(m_doc, Velocity().c_str());
  ASSERT_TRUE(job.OpenPage());
  EXPECT_EQ(first->events[0].velocity, 80);  // not selected, still the job's
  EXPECT_EQ(first->events[1].velocity, 82);
  EXPECT_EQ(link->events[0].velocity, 30);   // link blocks are left alone
  EXPECT_EQ(last->events[0].velocity, 100);  // after the empty block
  EXPECT_EQ(job.stored, 2);
  EXPECT_TRUE(empty->events.empty());
}

TEST_F(BlockPluginJobTest, ABlockDeletedDuringTheJobGetsNothingAndTheNextIsProcessed) {
  ConfirmedBlockJob job(m_doc, Velocity().c_str());
  job.beforeStore = [&](int n) {
    if (n == 0) first->alive = false;
  };
  ASSERT_TRUE(job.OpenPage());
  EXPECT_EQ(first->events[0].velocity, 40);
  EXPECT_EQ(first->events[1].velocity, 41);
  EXPECT_EQ(last->events[0].velocity, 100);
}

// An audio event the plug-in adds becomes a block of its own, starting at the event's place and
// as long as its region through the song's tempo map; one tick long when time cannot be converted.
TEST_F(BlockPluginJobTest, AnAddedAudioEventBecomesABlockAsLongAsItsRegion) {
  struct Case {
    int64_t tempoChangeAt;
    bool failTime;
    int64_t end;
  } cases[] = {
      {-1, false, 4080 + 480},   // 4800 units of real time at 10 a tick
      {4080, false, 4080 + 960}, // at 5 a tick from the event's place on
      {-1, true, 4080 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tempoChangeAt);
    m_host->tempoChangeAt = c.tempoChangeAt;
    m_host->failTime = c.failTime;
    FakeTrack& t = m_host->tracks.front();
    const size_t blocks = t.blocks.size();
    ConfirmedBlockJob job(m_doc, Velocity().c_str());
    _MPBLOCKINFO source{};
    source.start = last->start;
    source.end = last->end;
    tagMPEVENT e{};
    e.kind = 0x200000;
    e.time = 240;
    const int64_t region[2] = {1000, 1000 + 4800};
    std::memcpy(&e.region[0], &region[0], sizeof region[0]);
    std::memcpy(&e.region[2], &region[1], sizeof region[1]);
    ASSERT_TRUE(job.InsertAudioEvent(FakeHost::Handle(&t), source, &e));
    ASSERT_EQ(t.blocks.size(), blocks + 1);
    const FakeBlock& added = t.blocks.back();
    EXPECT_EQ(added.start, 4080);
    EXPECT_EQ(added.end, c.end);
    ASSERT_EQ(added.events.size(), 1u);
    EXPECT_EQ(added.events[0].kind, 0x200000u);
    EXPECT_EQ(added.events[0].time, 0);
  }
}

}  // namespace
