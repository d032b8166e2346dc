// The arranger's document among the song's plug-ins while the transport plays: the start,
// every window, the loop's stop and start and the final stop reach it, and the style block's
// bass sounds on the song's chords, downbeat included, again after the loop.
#include <atomic>
#include <thread>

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
  // A style on part 10's track whose Main A plays C on the downbeat and G on beat 3 (the bass
  // table moves them with the chord), or on part 11 with `part` 11.
  static std::vector<BYTE> BassStyle(BYTE part = 10) {
    arrange::StyleSpec spec;
    spec.division = 480;
    spec.sections = {{"Main A", 1920, {{0, 2, 48, 100, 240}, {960, 2, 55, 100, 240}}, {}}};
    spec.tables.push_back({{"Main A"}, {arrange::OpenTable(2, part, 0, 0)}});
    return arrange::WriteStyleFile(spec);
  }
  // The bass block over measures 1 to 4, marked in the song and shown.
  bool PlaceBass(CArrangeDoc* arranger) {
    CEditor* ed = arranger->GetEditor();
    ed->SetPartTrk(10, doc.Tracks().FindIndex(1));
    CStyleBlk* blk = nullptr;
    if (!m_style.ReadImage(BassStyle(), "bass.sty", 960) || !ed->NewStyle(&blk, 0, 0, 0)) return false;
    if (!blk->LoadSection(m_style, 0, 0, Bar(5), 960, ed->GetPartTrkArray(), *ed->GetPortRef()) ||
        !ed->OpenEdit("Create Style Block") || !ed->AddStyle(0, blk, TRUE))
      return false;
    ed->CloseEdit(0);
    // This fixture's window keeps the song's notifications to itself, so the marker's insertion
    // is not reported: the block is shown as the report would show it.
    blk->m_visible = TRUE;
    arranger->RebuildChordTable();
    return ed->GetCountStyle() == 1;
  }
  void Start() {
    Attach();
    ASSERT_TRUE(doc.SetPosition(0, FALSE));
    engine.Clear();
    engine.SetState(ENGINE_STATE_RUNNING);
    ASSERT_EQ(doc.StartPlaybackA(), 1);
  }
  // The keys of the note-ons of `status` that fall on a bar line.
  std::vector<int> Downbeats(int status) {
    std::vector<int> keys;
    for (const auto& [tick, st, key, velocity] : MidiOut())
      if (st == status && velocity > 0 && tick % kBar == 0) keys.push_back(key);
    return keys;
  }
  IMPClient* m_client = nullptr;
  IMPClientMode* m_mode = nullptr;
  CPluginTable* m_instance = nullptr;
  arrange::CStyleFile m_style;
};

TEST_F(ArrangeTransport, StartWindowsLoopAndStopReachTheArrangerAndItsBassFollowsTheChords) {
  SongOf({Conductor({ChordAt(0, 0x31), ChordAt(Bar(2), 0x34), ChordAt(Bar(3), 0x35), ChordAt(Bar(4), 0x31)}),
          Track(10, {Block(0, Bar(5), {})})});
  doc.SetLocatorRange({TRUE, Bar(3), Bar(5)});
  CArrangeDoc* arranger = Arranger();
  ASSERT_TRUE(PlaceBass(arranger));
  Start();
  for (int i = 0; i < 22; ++i) doc.AdvanceSchedule(kHalfSecond);  // eleven seconds: the loop turns once
  doc.StopPlayback(0);
  const CArrangeDoc::ProcessCounts counts = arranger->GetProcessCounts();
  EXPECT_GE(counts.start, 2);  // the run's start and the loop's
  EXPECT_GE(counts.stop, 2);   // the loop's end and the run's stop
  EXPECT_GT(counts.window, 8);
  // The bass's downbeats: C F G C, then the loop's G C again.
  const std::vector<int> downbeats = Downbeats(0x9A);
  ASSERT_GE(downbeats.size(), 6u);
  EXPECT_EQ(std::vector<int>(downbeats.begin(), downbeats.begin() + 6), (std::vector<int>{48, 53, 55, 48, 55, 48}));
}

// The transport plays on this thread while the user-interface thread keeps adding, moving and
// removing a block of another part and freeing it: the block list changes only under the
// document's lock, which playback holds, so the bass plays its chords as before.
TEST_F(ArrangeTransport, BlocksEditedWhileTheTransportPlaysLeaveTheBassOnItsChords) {
  SongOf({Conductor({ChordAt(0, 0x31), ChordAt(Bar(2), 0x34), ChordAt(Bar(3), 0x35), ChordAt(Bar(4), 0x31)}),
          Track(10, {Block(0, Bar(5), {})}), Track(11, {Block(0, Bar(5), {})})});
  CArrangeDoc* arranger = Arranger();
  ASSERT_TRUE(PlaceBass(arranger));
  CEditor* ed = arranger->GetEditor();
  ed->SetPartTrk(11, doc.Tracks().FindIndex(2));
  arrange::CStyleFile other;
  ASSERT_TRUE(other.ReadImage(BassStyle(11), "other.sty", 960));
  Start();
  std::atomic<bool> done{false};
  std::atomic<int> rounds{0};
  std::thread ui([&] {
    while (!done) {
      const int r = rounds;
      CStyleBlk* blk = nullptr;
      if (!ed->NewStyle(&blk, 0, 0, 0)) break;
      blk->LoadSection(other, 0, static_cast<DWORD>(Bar(1 + r % 4)), static_cast<DWORD>(Bar(2 + r % 4)), 960,
                       ed->GetPartTrkArray(), *ed->GetPortRef());
      blk->m_visible = TRUE;
      const POSITION pos = ed->AddStyle(blk->GetTimeTop(), blk, FALSE);
      ed->StyleMove(pos, static_cast<unsigned long>(Bar(1 + (r + 1) % 4)), static_cast<unsigned long>(Bar(2 + (r + 1) % 4)));
      ed->RemoveAtStyle(pos);
      delete blk;
      ++rounds;
    }
  });
  while (rounds == 0) std::this_thread::yield();
  for (int i = 0; i < 18; ++i) doc.AdvanceSchedule(kHalfSecond);  // nine seconds: past the song's four bars
  done = true;
  ui.join();
  doc.StopPlayback(0);
  EXPECT_GT(rounds, 0);
  EXPECT_EQ(ed->GetCountStyle(), 1);
  const std::vector<int> downbeats = Downbeats(0x9A);
  ASSERT_GE(downbeats.size(), 4u);
  EXPECT_EQ(std::vector<int>(downbeats.begin(), downbeats.begin() + 4), (std::vector<int>{48, 53, 55, 48}));
}

}  // namespace
}  // namespace arrangetest
