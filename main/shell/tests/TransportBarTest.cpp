// The transport bars in the main frame: made from the registry, docked in pairs, one per kind;
// their host interface drives the song; the song's notifications reach them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interfaces/MPTypes.h"
#include "main/shell/TransportBarHost.h"
#include "main/shell/fixtures/FakeTransportBar.h"
#include "main/shell/tests/ShellFixture.h"
#include "platform/com/Com.h"
#include "main/song/Block.h"
#include "main/song/ConductorMaps.h"
#include "main/song/Track.h"
#include "main/transport/testing/FakeEngineCore.h"
#include "platform/win32/Registry.h"

namespace {
using zep::shell::test::App;
using zep::shell::test::ShellTest;

using zep::shell::fixtures::FakeTransportComponent;
using zep::shell::fixtures::FakeTransportLog;
using zep::shell::fixtures::FakeTransportPageFloats;

class TransportBarTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTransportBarKey);
    FakeTransportLog().clear();
    FakeTransportLog().clear();
    CTPToolBar::SetFactory(&FakeTransportComponent);
  }
  void TearDown() override {
    ShellTest::TearDown();
    CTPToolBar::SetFactory(nullptr);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTransportBarKey);
  }
  static void Register(const char* clsid, int barType) { zep::shell::test::RegisterTransportBar(clsid, barType); }
  // A new song with one transport bar: its frame, and the host the bar was given.
  CMainFrame* SongWithBar(ITransportHost** host) {
    Register("{00000001-0000-0000-0000-000000000001}", 1);
    CMainFrame* f = NewSong();
    *host = f && !FakeTransportLog().empty() ? FakeTransportLog()[0].host : nullptr;
    return *host ? f : nullptr;
  }
  // A new song with a transport and a location bar: its frame, the transport bar in *transport.
  CMainFrame* SongWithTwoBars(CTPToolBar** transport) {
    Register("{00000001-0000-0000-0000-000000000001}", 1);
    Register("{00000002-0000-0000-0000-000000000002}", 3);
    CMainFrame* f = NewSong();
    *transport = f ? f->GetTransportBar(1) : nullptr;
    return *transport ? f : nullptr;
  }
};

TEST_F(TransportBarTest, BarsOfTheThreeKindsDockInPairsAndOtherTypesMakeNone) {
  Register("{00000001-0000-0000-0000-000000000001}", 1);
  Register("{00000002-0000-0000-0000-000000000002}", 0);
  Register("{00000003-0000-0000-0000-000000000003}", 3);
  Register("{00000004-0000-0000-0000-000000000004}", 4);
  Register("{00000005-0000-0000-0000-000000000005}", -1);
  Register("{00000006-0000-0000-0000-000000000006}", 2);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CTPToolBar* transport = f->GetTransportBar(1);
  CTPToolBar* location = f->GetTransportBar(3);
  CTPToolBar* recording = f->GetTransportBar(2);
  ASSERT_TRUE(transport && location && recording);
  EXPECT_EQ(transport->GetDlgCtrlID(), 111);
  EXPECT_EQ(recording->GetDlgCtrlID(), 112);
  EXPECT_EQ(location->GetDlgCtrlID(), 113);
  EXPECT_EQ(FakeTransportLog().size(), 3u);
  const CRect a = ClientRectOf(f, transport), b = ClientRectOf(f, location), c = ClientRectOf(f, recording);
  EXPECT_EQ(a.top, b.top);
  EXPECT_GE(b.left, a.right);
  EXPECT_GT(c.top, a.top);
  for (auto& [id, seen] : FakeTransportLog()) {
    EXPECT_EQ(seen.connected, 1) << id;
    EXPECT_NE(seen.host, nullptr) << id;
  }
  f->SendMessage(WM_COMMAND, 32853, 0);  // Location Bar off
  EXPECT_FALSE(location->IsVisible());
}

TEST_F(TransportBarTest, AFloatedBarComesBackFloatingWithoutACaptionAndLaysItselfOutForIt) {
  CTPToolBar* transport = nullptr;
  CMainFrame* f = SongWithTwoBars(&transport);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(dynamic_cast<CTbDockContext*>(transport->m_pDockContext), nullptr);
  FakeTransportPageFloats() = 0;
  transport->m_pDockContext->ToggleDocking();
  ASSERT_TRUE(transport->IsFloating());
  EXPECT_EQ(FakeTransportPageFloats(), 1);
  CRect place;
  transport->m_pDockBar->GetParent()->GetWindowRect(&place);
  CloseAllSongs();
  EXPECT_EQ(AfxGetApp()->GetProfileInt("TPToolBar0", "Float", 0), 1u);
  EXPECT_EQ(AfxGetApp()->GetProfileInt("TPToolBar2", "Float", 9), 0u);

  FakeTransportPageFloats() = 0;
  f = NewSong();
  ASSERT_NE(f, nullptr);
  transport = f->GetTransportBar(1);
  ASSERT_TRUE(transport && transport->IsFloating());
  auto* frame = dynamic_cast<CTbMiniDockFrameWnd*>(transport->m_pDockBar->GetParent());
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(frame->m_dwFrameStyle & WS_CAPTION, static_cast<DWORD>(WS_CAPTION));
  CRect again;
  frame->GetWindowRect(&again);
  EXPECT_EQ(again.TopLeft(), place.TopLeft());
  EXPECT_EQ(FakeTransportPageFloats(), 1);
  EXPECT_FALSE(f->GetTransportBar(3)->IsFloating());
}

// The floating frame has no caption: its grip band is what the user takes hold of. Pressed
// and dragged onto the top dock bar the bar docks there; double-clicked it docks where it was.
TEST_F(TransportBarTest, AFloatingBarDocksAgainByItsFramesGrip) {
  CTPToolBar* transport = nullptr;
  CMainFrame* f = SongWithTwoBars(&transport);
  ASSERT_NE(f, nullptr);
  for (bool doubleClick : {false, true}) {
    SCOPED_TRACE(doubleClick ? "double click" : "drag");
    transport->m_pDockContext->ToggleDocking();
    ASSERT_TRUE(transport->IsFloating());
    auto* frame = dynamic_cast<CMiniDockFrameWnd*>(transport->m_pDockBar->GetParent());
    ASSERT_NE(frame, nullptr);
    ASSERT_GT(frame->GripWidth(), 0);
    CRect bar, frameRect;
    transport->GetWindowRect(&bar);
    frame->GetWindowRect(&frameRect);
    // The bar lies right of the grip, which the frame's size makes room for.
    EXPECT_EQ(bar.left, frameRect.left + frame->GripWidth());
    const CPoint grip(frame->GripWidth() / 2, 6);
    if (doubleClick) {
      frame->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
    } else {
      CRect top;
      f->GetControlBar(AFX_IDW_DOCKBAR_TOP)->GetWindowRect(&top);
      CPoint over(top.left + 40, top.top + 4);
      transport->ScreenToClient(&over);
      ::PostMessage(transport->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(over.x, over.y));
      ::PostMessage(transport->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(over.x, over.y));
      frame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip.x, grip.y));
    }
    AfxPumpPending();
    EXPECT_FALSE(transport->IsFloating());
    EXPECT_EQ(transport->m_pDockBar, f->GetControlBar(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

// While the program is in front a click on a transport bar, docked or floating, takes no
// activation and leaves the main window enabled, whichever window is active.
TEST_F(TransportBarTest, AClickOnABarLeavesTheActivationWhereItIs) {
  ITransportHost* host = nullptr;
  CMainFrame* f = SongWithBar(&host);
  ASSERT_NE(f, nullptr);
  CTPToolBar* transport = f->GetTransportBar(1);
  ASSERT_NE(transport, nullptr);
  auto* plugin = new CFrameWnd;
  ASSERT_TRUE(plugin->Create(nullptr, "plug-in", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(600, 100, 900, 300)));
  const LPARAM click = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
  for (bool floating : {false, true}) {
    if (floating) transport->m_pDockContext->ToggleDocking();
    ASSERT_EQ(transport->IsFloating(), floating);
    for (CWnd* active : {static_cast<CWnd*>(f), static_cast<CWnd*>(plugin)}) {
      SCOPED_TRACE(std::string(floating ? "floating, " : "docked, ") + (active == f ? "main" : "plug-in") + " active");
      active->SetActiveWindow();
      AfxPumpPending();
      ASSERT_EQ(::GetActiveWindow(), active->m_hWnd);
      EXPECT_EQ(transport->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(f->m_hWnd), click), MA_NOACTIVATE);
      EXPECT_TRUE(f->IsWindowEnabled());
      AfxPumpPending();
      EXPECT_EQ(::GetActiveWindow(), active->m_hWnd);
    }
  }
  plugin->DestroyWindow();
  AfxPumpPending();
}

TEST_F(TransportBarTest, ALaterBarOfTheSameKindReplacesTheEarlierOne) {
  Register("{00000001-0000-0000-0000-000000000001}", 1);
  Register("{00000002-0000-0000-0000-000000000002}", 1);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  ASSERT_NE(f->GetTransportBar(1), nullptr);
  EXPECT_EQ(FakeTransportLog()[0].disconnected, 1);  // the first bar went with its window
  EXPECT_EQ(FakeTransportLog()[1].disconnected, 0);
  int bars = 0;
  for (POSITION p = f->m_listControlBars.GetHeadPosition(); p;) {
    auto* bar = static_cast<CControlBar*>(f->m_listControlBars.GetNext(p));
    bars += bar->m_hWnd && bar->GetDlgCtrlID() == 111;
  }
  EXPECT_EQ(bars, 1);
  f->SendMessage(WM_DOC_NOTIFY, 7, 1);
  EXPECT_TRUE(FakeTransportLog()[0].notes.empty());
  EXPECT_FALSE(FakeTransportLog()[1].notes.empty());
}

TEST_F(TransportBarTest, SongNotificationsBecomeBarNotifications) {
  struct Case {
    UINT code;
    LPARAM value;
    int kind;  // 0: not passed on
    int sent;
  } cases[] = {{0, 9, 3, 0},  {1, 9, 5, 0},  {2, 9, 6, 0},     {3, 9, 4, 0},         {4, 9, 12, 0},
               {5, 9, 11, 0}, {6, 9, 0, 0},  {7, 0x13, 1, 0x13}, {8, 500, 10, 0},   {9, 600000, 13, 600000},
               {10, 1, 0, 0}, {11, 0, 0, 0}};
  CBrevanoDoc song;
  for (const Case& c : cases) {
    TransportBarNotify n{-1, -1};
    const BOOL passed = CTPToolBar::MapNotify(&song, c.code, c.value, &n);
    EXPECT_EQ(passed != 0, c.kind != 0) << c.code;
    if (!passed) continue;
    EXPECT_EQ(n.kind, c.kind) << c.code;
    EXPECT_EQ(n.value, c.sent) << c.code;
  }
}

TEST_F(TransportBarTest, ASyncModeTheSongTakesReachesItsEngine) {
  ITransportHost* host = nullptr;
  CMainFrame* f = SongWithBar(&host);
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();
  zep::transport::testing::FakeEngineCore engine;
  song->SetEngine(&engine);
  host->SetSyncMode(1);
  EXPECT_EQ(song->Settings().sync.words[0], 1);
  EXPECT_EQ(App().Profile().syncMode, 1);
  // The bar reads the mode the song took, by asking and by the song's notification.
  TransportOptions options{};
  host->GetTransportOptions(&options);
  EXPECT_EQ(options.syncMode, 1);
  TransportBarNotify n{};
  ASSERT_TRUE(CTPToolBar::MapNotify(song, 0, 0, &n));
  EXPECT_EQ(n.value, 1);
  const std::vector<std::string> calls = engine.Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "SetSyncSettings 1"), calls.end());
  song->SetEngine(nullptr);
}

// The bar module's own registration, as zepregsvr makes it.
HRESULT RegisterBarModule() {
  const char* dir = std::getenv("ZEP_BIN_DIR");
  void* module = dir ? dlopen((std::string(dir) + "/PlayDeck.so").c_str(), RTLD_NOW) : nullptr;
  if (!module) return E_FAIL;
  auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  const HRESULT hr = entry ? entry() : E_FAIL;
  dlclose(module);
  return hr;
}

TEST_F(TransportBarTest, TheRealBarsSetTheSyncModeOfTheSongAndTheProfileFromTheirModule) {
  CTPToolBar::SetFactory(nullptr);
  ASSERT_EQ(RegisterBarModule(), S_OK);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  CTPToolBar* transport = f->GetTransportBar(TRANSPORT_BAR);
  ASSERT_TRUE(transport && transport->m_hWnd);
  ASSERT_TRUE(f->GetTransportBar(RECORDING_BAR) && f->GetTransportBar(LOCATION_BAR));
  CBrevanoDoc* song = f->GetSong();
  zep::transport::testing::FakeEngineCore engine;
  song->SetEngine(&engine);
  App().Profile().syncMode = 0;
  // The button's messages run in the bar module's state; the host answers in the program's.
  CWnd* sync = transport->GetDescendantWindow(2000);
  ASSERT_NE(sync, nullptr);
  auto click = [&] {
    sync->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    sync->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
  };
  click();
  EXPECT_EQ(song->Settings().sync.words[0], 1);
  EXPECT_EQ(App().Profile().syncMode, 1);
  // Without an engine the song keeps its mode; the profile keeps what was asked for.
  song->SetEngine(nullptr);
  click();
  EXPECT_EQ(song->Settings().sync.words[0], 1);
  EXPECT_EQ(App().Profile().syncMode, 2);
  TransportOptions options{};
  transport->Host()->GetTransportOptions(&options);
  EXPECT_EQ(options.syncMode, 1);
}

TEST_F(TransportBarTest, TheHostDrivesTheSong) {
  ITransportHost* host = nullptr;
  CMainFrame* f = SongWithBar(&host);
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();

  // The request reaches the song's transport, which starts recording (its MIDI recorder);
  // stopping clears whatever runs.
  host->SetRecord(1);
  EXPECT_EQ(song->GetTransportFlags() & MPTRANSPORT_RECORD, DWORD(MPTRANSPORT_RECORD));
  EXPECT_NE(song->GetRecorder(), nullptr);
  host->Stop();
  EXPECT_EQ(song->GetRecorder(), nullptr);
  EXPECT_EQ(song->GetTransportFlags() & (MPTRANSPORT_PLAY | MPTRANSPORT_RECORD), 0u);

  // A sync mode asked for during recording stops the song first. The song without an engine
  // refuses the mode; the profile keeps it all the same.
  App().Profile().syncMode = 0;
  song->SetTransportFlags(song->GetTransportFlags() | MPTRANSPORT_RECORD);
  host->SetSyncMode(2);
  EXPECT_EQ(song->GetTransportFlags() & (MPTRANSPORT_PLAY | MPTRANSPORT_RECORD), 0u);
  EXPECT_EQ(song->Settings().sync.words[0], 0);
  EXPECT_EQ(App().Profile().syncMode, 2);

  INT beats = -7;
  ASSERT_EQ(host->GetMeasureBeats(3, &beats), S_OK);
  EXPECT_EQ(beats, 4);
  INT base = 0;
  host->GetTimeBase(&base);
  EXPECT_EQ(base, 960);

  song->SetTranspose(-5);
  TransportOptions options{};
  host->GetTransportOptions(&options);
  INT transpose = 0;
  std::memcpy(&transpose, reinterpret_cast<const BYTE*>(&options) + 5, sizeof transpose);
  EXPECT_EQ(offsetof(TransportOptions, transpose), 5u);
  EXPECT_EQ(transpose, -5);
  // The song refused mode 2: the bar shows the song's mode, not the profile's.
  EXPECT_EQ(options.syncMode, 0);
  TransportBarNotify syncNote{};
  ASSERT_TRUE(CTPToolBar::MapNotify(song, 0, 0, &syncNote));
  EXPECT_EQ(syncNote.value, 0);

  LONGLONG ms = -1;
  host->TickToMilliseconds(0, &ms);
  EXPECT_EQ(ms, 0);
  host->TickToMilliseconds(960, &ms);
  EXPECT_EQ(ms, 500);  // one quarter at 120 beats a minute
  UINT tick = 0;
  host->MillisecondsToTick(1000, &tick);
  EXPECT_EQ(tick, 1920u);

  // Display resolution 480 halves the tick within the beat and doubles it back.
  App().WriteProfileInt("Settings", "Display Resolution", 480);
  MeasurePosition pos{};
  host->TickToMeasure(3840 + 960 + 200, &pos);
  EXPECT_EQ(pos.measure, 2);
  EXPECT_EQ(pos.beat, 2);
  EXPECT_EQ(pos.tick, 100);
  UINT back = 0;
  host->MeasureToTick(&pos, &back);
  EXPECT_EQ(back, 3840u + 960 + 200);

  TransportLoop loop{1, 960, 3840};
  host->SetLoop(&loop);
  TransportLoop got{};
  host->GetLoop(&got);
  EXPECT_EQ(got.on, 1);
  EXPECT_EQ(got.start, 960);
  EXPECT_EQ(got.end, 3840);

  // Record settings asked for during recording stop the song first, and then they hold.
  song->SetTransportFlags(song->GetTransportFlags() | MPTRANSPORT_RECORD);
  TransportRecordSettings rs{1, 2, 100, 200};
  host->SetRecordSettings(&rs);
  EXPECT_EQ(song->GetTransportFlags() & (MPTRANSPORT_PLAY | MPTRANSPORT_RECORD), 0u);
  EXPECT_EQ(App().Profile().recType, 2);
  TransportRecordSettings rsBack{};
  host->GetRecordSettings(&rsBack);
  EXPECT_EQ(rsBack.type, 2);
  EXPECT_EQ(rsBack.punchOut, 200);
  EXPECT_TRUE(song->GetRecordSettings().keyboardVelocity);  // the values after the four stay

  ITransportHost2* host2 = nullptr;
  ASSERT_EQ(host->QueryInterface(IID_ITransportHost2, reinterpret_cast<void**>(&host2)), S_OK);
  f->SendMessage(WM_DOC_NOTIFY, 8, 1920);
  song->Locate(0);
  host2->ReturnToLastLocation();
  EXPECT_EQ(song->GetSongPosition(), 1920);
}

// The conductor block's tempo events as (tick, tempo).
std::vector<std::pair<int, DWORD>> Tempos(CBrevanoDoc* song, POSITION* trackPos = nullptr, POSITION* blockPos = nullptr) {
  std::vector<std::pair<int, DWORD>> out;
  POSITION tp = song->Tracks().GetHeadPosition();
  if (trackPos) *trackPos = tp;
  CTrack* conductor = SongList<CTrack>::GetNext(tp);
  POSITION bp = conductor->Blocks().GetHeadPosition();
  if (blockPos) *blockPos = bp;
  CBlock* block = SongList<CBlock>::GetNext(bp);
  for (POSITION ep = block->Events().GetHeadPosition(); ep;) {
    const EventFields& d = SongList<CSongEvent>::GetNext(ep)->m_data;
    if (IsTempoEvent(&d)) out.emplace_back(d.time, GetTempoFromEvent(&d));
  }
  return out;
}

TEST_F(TransportBarTest, TheTempoSettingIsAppliedToTheConductorTrack) {
  Register("{00000001-0000-0000-0000-000000000001}", 1);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  ITransportHost* host = FakeTransportLog()[0].host;
  CBrevanoDoc* song = f->GetSong();
  ASSERT_EQ(Tempos(song), (std::vector<std::pair<int, DWORD>>{{0, 500000}}));

  song->SetTempoMode(1, 0.5f, 500000);
  host->ApplyTempoToTrack();
  EXPECT_EQ(Tempos(song), (std::vector<std::pair<int, DWORD>>{{0, 250000}}));
  std::string name;
  ASSERT_TRUE(song->GetUndoName(&name));
  EXPECT_EQ(name, "Insert Event");

  // Fixed tempo with no tempo event at tick 0: every tempo event goes, one comes at 0.
  POSITION track = nullptr, block = nullptr;
  Tempos(song, &track, &block);
  {
    CSongEdit edit(song, 1, "Tempo changes");
    ASSERT_TRUE(edit.Opened());
    CBlock* b = SongList<CBlock>::GetAt(block);
    for (POSITION ep = b->Events().GetHeadPosition(); ep;) {
      const POSITION at = ep;
      if (IsTempoEvent(&SongList<CSongEvent>::GetNext(ep)->m_data)) song->DeleteEvent(track, block, at, TRUE);
    }
    for (int tick : {480, 960}) {
      SongEventData d;
      InitSongEventData(&d);
      BYTE bytes[4];
      SetTempoInEventData(600000, bytes);
      d.kind = EVK_META;
      d.time = tick;
      d.size = 4;
      d.data = bytes;
      ASSERT_NE(song->InsertEvent(track, block, &d, FALSE, 0), nullptr);
    }
  }
  ASSERT_EQ(Tempos(song).size(), 2u);
  song->SetTempoMode(2, 1.0f, 400000);
  host->ApplyTempoToTrack();
  EXPECT_EQ(Tempos(song), (std::vector<std::pair<int, DWORD>>{{0, 400000}}));
  EXPECT_EQ(song->GetTempoMode(), 2);  // the mode itself stays
}

// A tempo setting that would leave every tempo as it stands writes nothing and leaves the undo
// history as it was; one that changes a tempo is one step.
TEST_F(TransportBarTest, ApplyingATempoSettingThatChangesNoTempoRecordsNoUndoStep) {
  Register("{00000001-0000-0000-0000-000000000001}", 1);
  CMainFrame* f = NewSong();
  ASSERT_NE(f, nullptr);
  ITransportHost* host = FakeTransportLog()[0].host;
  CBrevanoDoc* song = f->GetSong();
  const struct {
    const char* what;
    int mode;
    float factor;
    DWORD fixed;
    DWORD tempo;
    int steps;
  } cases[] = {
      {"no tempo setting", 0, 0.5f, 400000, 500000, 0},
      {"a scale of one", 1, 1.0f, 400000, 500000, 0},
      {"the fixed tempo the song has", 2, 1.0f, 500000, 500000, 0},
      {"a scale that changes the tempo", 1, 0.5f, 500000, 250000, 1},
      {"a fixed tempo of its own", 2, 1.0f, 400000, 400000, 1},
  };
  for (const auto& k : cases) {
    const int before = song->GetUndoIndex();
    const std::vector<std::pair<int, DWORD>> tempos = Tempos(song);
    song->SetTempoMode(k.mode, k.factor, k.fixed);
    host->ApplyTempoToTrack();
    EXPECT_EQ(Tempos(song), (std::vector<std::pair<int, DWORD>>{{0, k.tempo}})) << k.what;
    EXPECT_EQ(song->GetUndoIndex() - before, k.steps) << k.what;
    if (k.steps) {
      ASSERT_TRUE(song->Undo()) << k.what;
      EXPECT_EQ(Tempos(song), tempos) << k.what << ": undone";
    }
  }
}

TEST_F(TransportBarTest, TheBarsTempoAndModeGoThroughTheSongsTransportAndComeBackToTheBar) {
  ITransportHost* host = nullptr;
  CMainFrame* f = SongWithBar(&host);
  ASSERT_NE(f, nullptr);
  CBrevanoDoc* song = f->GetSong();
  auto deliver = [] {
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&m);
  };
  struct Row {
    int mode;                                     // the song's mode before
    std::function<void(ITransportHost*)> call;
    int wantMode;
    DWORD wantFixed;                              // 0: not looked at
    bool noted;                                   // the bar hears of it (kind 12)
  } rows[] = {
      {0, [](ITransportHost* h) { h->SetTempoMode(1); }, 1, 0, true},
      {1, [](ITransportHost* h) { h->SetTempoMode(2); }, 2, 0, true},
      {2, [](ITransportHost* h) { h->SetTempoMode(2); }, 2, 0, false},  // unchanged
      {2, [](ITransportHost* h) { h->UseTempoTrack(); }, 0, 0, true},
      // In the tempo track's mode a tempo asked for becomes the fixed one.
      {0, [](ITransportHost* h) { h->SetTempo(400000); }, 2, 400000, true},
      {2, [](ITransportHost* h) { h->SetTempo(300000); }, 2, 300000, true},
      {2, [](ITransportHost* h) { h->SetTempo(1); }, 2, 200000, true},  // held to the fastest
  };
  for (const Row& r : rows) {
    song->SetTempoMode(r.mode, 1.0f, 500000);
    deliver();
    FakeTransportLog()[0].notes.clear();
    r.call(host);
    deliver();
    EXPECT_EQ(song->GetTempoMode(), r.wantMode) << r.mode << " to " << r.wantMode;
    if (r.wantFixed) {
      EXPECT_EQ(song->GetFixedTempo(), r.wantFixed) << r.wantFixed;
    }
    const auto& notes = FakeTransportLog()[0].notes;
    const bool noted = std::any_of(notes.begin(), notes.end(), [](const TransportBarNotify& n) { return n.kind == 12; });
    EXPECT_EQ(noted, r.noted) << r.mode << " to " << r.wantMode;
  }
}

}  // namespace
