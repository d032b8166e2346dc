// The arranger's document among the song's plug-ins while the transport plays: the start,
// every window, the loop's stop and start and the final stop reach it, and the style block's
// bass sounds on the song's chords, downbeat included, again after the loop.
#include "main/host/PluginManager.h"
#include "main/host/PluginTable.h"
#include "main/transport/tests/TransportFixture.h"
#include "platform/afx/ui/App.h"
#include "plugins/arrange/doc/ArrangeDoc.h"
#include "plugins/arrange/doc/ArrangeIds.h"
#include "plugins/arrange/style/StyleFile.h"
#include "plugins/arrange/style/StyleWriter.h"

CWinApp theApp("ZepArrangeTransportTest");

namespace arrangetest {
namespace {

using namespace transporttest;

constexpr int64_t kHalfSecond = 5000000;

// A chord event of the conductor track: root byte (note + natural), major.
Ev ChordAt(int time, BYTE root) { return Meta(time, {0x7F, 0x43, 0x7B, 0x01, root, 0, 127, 127}); }

class ArrangeTransport : public TransportTest {
 protected:
  void TearDown() override {
    if (m_instance) {
      CPluginList& list = doc.GetMasterPluginManager()->Instances();
      std::lock_guard<std::recursive_mutex> g(list.Section());
      if (POSITION p = list.PositionOf(m_instance)) list.Detach(p);
      m_instance->m_info.clientMode = nullptr;
      delete m_instance;
    }
    if (m_mode) m_mode->Release();
    if (m_client) {
      m_client->Disconnect();
      m_client->Release();
    }
    TransportTest::TearDown();
  }
  // An arranger connected to the song and put among its plug-ins as the host puts one.
  CArrangeDoc* Arranger() {
    IUnknown* unk = nullptr;
    EXPECT_EQ(CreateArrangeDocument(nullptr, IID_IUnknown, reinterpret_cast<void**>(&unk)), S_OK);
    unk->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&m_client));
    unk->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&m_mode));
    IArrangeDoc* face = nullptr;
    unk->QueryInterface(arrange::kIIDArrangeDoc, reinterpret_cast<void**>(&face));
    CArrangeDoc* arranger = nullptr;
    face->GetDocument(&arranger);
    face->Release();
    unk->Release();
    DWORD flags = 0x77;
    EXPECT_EQ(m_client->Connect(doc.GetMasterPluginManager()->HostUnknown(), nullptr, 1, 0, &flags), S_OK);
    m_instance = new CPluginTable(doc.GetMasterPluginManager());
    m_instance->m_info.clientMode = m_mode;
    m_instance->m_info.occasions = flags;
    CPluginList& list = doc.GetMasterPluginManager()->Instances();
    std::lock_guard<std::recursive_mutex> g(list.Section());
    list.AddTail(m_instance);
    return arranger;
  }
  IMPClient* m_client = nullptr;
  IMPClientMode* m_mode = nullptr;
  CPluginTable* m_instance = nullptr;
};

TEST_F(ArrangeTransport, StartWindowsLoopAndStopReachTheArrangerAndItsBassFollowsTheChords) {
  SongOf({Conductor({ChordAt(0, 0x31), ChordAt(Bar(2), 0x34), ChordAt(Bar(3), 0x35), ChordAt(Bar(4), 0x31)}),
          Track(10, {Block(0, Bar(5), {})})});
  doc.SetLocatorRange({TRUE, Bar(3), Bar(5)});
  CArrangeDoc* arranger = Arranger();
  CEditor* ed = arranger->GetEditor();
  ed->SetPartTrk(10, doc.Tracks().FindIndex(1));
  arrange::StyleSpec spec;
  spec.division = 480;
  spec.sections = {{"Main A", 1920, {{0, 2, 48, 100, 240}, {960, 2, 55, 100, 240}}, {}}};
  spec.tables.push_back({{"Main A"}, {arrange::OpenTable(2, 10, 0, 0)}});
  arrange::CStyleFile style;
  ASSERT_TRUE(style.ReadImage(arrange::WriteStyleFile(spec), "bass.sty", 960));
  CStyleBlk* blk = nullptr;
  ASSERT_TRUE(ed->NewStyle(&blk, 0, 0, 0));
  ASSERT_TRUE(blk->LoadSection(style, 0, 0, Bar(5), 960, ed->GetPartTrkArray(), *ed->GetPortRef()));
  ASSERT_TRUE(ed->OpenEdit("Create Style Block"));
  ASSERT_NE(ed->AddStyle(0, blk, TRUE), nullptr);
  ed->CloseEdit(0);
  // This fixture's window keeps the song's notifications to itself, so the marker's insertion
  // is not reported: the block is shown as the report would show it.
  blk->m_visible = TRUE;
  ASSERT_EQ(ed->GetCountStyle(), 1);
  arranger->RebuildChordTable();

  Attach();
  ASSERT_TRUE(doc.SetPosition(0, FALSE));
  engine.Clear();
  engine.SetState(ENGINE_STATE_RUNNING);
  ASSERT_EQ(doc.StartPlaybackA(), 1);
  for (int i = 0; i < 22; ++i) doc.AdvanceSchedule(kHalfSecond);  // eleven seconds: the loop turns once
  doc.StopPlayback(0);
  const CArrangeDoc::ProcessCounts counts = arranger->GetProcessCounts();
  EXPECT_GE(counts.start, 2);  // the run's start and the loop's
  EXPECT_GE(counts.stop, 2);   // the loop's end and the run's stop
  EXPECT_GT(counts.window, 8);
  // The bass's downbeats: C F G C, then the loop's G C again.
  std::vector<int> downbeats;
  for (const auto& [tick, status, key, velocity] : MidiOut())
    if ((status & 0xF0) == 0x90 && velocity > 0 && tick % kBar == 0) downbeats.push_back(key);
  ASSERT_GE(downbeats.size(), 6u);
  EXPECT_EQ(std::vector<int>(downbeats.begin(), downbeats.begin() + 6), (std::vector<int>{48, 53, 55, 48, 55, 48}));
}

}  // namespace
}  // namespace arrangetest
