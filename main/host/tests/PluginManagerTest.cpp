// Plug-in instances of a song's manager with the test module: the handshake, its failures
// and the order the host takes an instance apart in, windows, single instances, the score
// data and look-ahead objects, and the notification fan-out.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/MPGuids.h"
#include "main/host/tests/HostFixture.h"
#include "platform/com/Object.h"
#include "platform/com/storage/Storage.h"

namespace zep::host::test {
namespace {

class PluginLifecycle : public HostTest {};

TEST_F(PluginLifecycle, HandshakeOffersTheOccasionsAndPicksTheMode) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Test MIDI", 0, 0);
  Registry();
  // The supported modes form a bit mask. With 3 both modes are there and the host takes mode 2,
  // with 1 it settles for mode 1, and with 0 or 4 it finds no mode it can use and the open fails.
  const struct {
    int supported;
    int failStep;
    bool opens;
    DWORD mode;
  } cases[] = {
      {3, kFailNone, true, 2}, {2, kFailNone, true, 2}, {1, kFailNone, true, 1},
      {0, kFailNone, false, 0}, {4, kFailNone, false, 0},
  };
  for (const auto& c : cases) {
    m_control->supportedModes = c.supported;
    m_control->failStep = c.failStep;
    // The last mode is cleared each round, so a value left over from the previous case cannot
    // satisfy the check on SetMode.
    m_control->lastMode = 0;
    const POSITION pos = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
    // This holds for the failing cases as well: the occasions are offered before the modes are
    // settled.
    EXPECT_EQ(m_control->offeredOccasions, 0x77u);
    EXPECT_EQ(pos != nullptr, c.opens) << "supported " << c.supported;
    if (!pos) continue;
    const CPluginTable* t = Song().Instances().GetAt(pos);
    EXPECT_EQ(t->m_info.mode, c.mode);
    EXPECT_EQ(m_control->lastMode, c.mode);
    EXPECT_NE(t->m_info.clientMode, nullptr);
    EXPECT_TRUE(Song().ClosePlugin(pos));
  }
  // The two opens that failed must have released their objects too, or the module would still
  // count them as live.
  EXPECT_EQ(m_control->live, 0);
}

TEST_F(PluginLifecycle, APluginWithoutModeInterfaceConnectsWithoutMode) {
  RegisterTestClass(CLSID_TestWindowPlugin, "Test window", 0, 0);
  Registry();
  // The plug-in accepts 0x05 out of the 0x77 it is offered, and the instance has to record the
  // accepted value, not the offer.
  m_control->takeOccasions = 0x05;
  const POSITION pos = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), FALSE);
  ASSERT_NE(pos, nullptr);
  const CPluginTable* t = Song().Instances().GetAt(pos);
  EXPECT_EQ(t->m_info.clientMode, nullptr);
  // Without a mode interface there is nothing to negotiate, and the instance is entered with mode
  // 2.
  EXPECT_EQ(t->m_info.mode, 2u);
  EXPECT_EQ(t->m_info.occasions, 0x05u);
}

TEST_F(PluginLifecycle, AFailureAtEachStepTakesTheInstanceApartInOrder) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Test MIDI", 0, 0);
  RegisterTestClass(CLSID_TestAudioClient, "Test audio", 0, 0);
  RegisterTestClass(CLSID_TestMixerA, "Audio Mixer", 0, PLUGIN_NATIVE_MIXER);
  Registry();
  // Each log is the exact sequence of calls. Interfaces obtained after connecting are released
  // first, then the client is disconnected, and its own reference goes last. The disconnect comes
  // even when the connect itself failed.
  const struct {
    const CLSID* clsid;
    int failStep;
    bool withSong;
    const char* log;
  } cases[] = {
      {&CLSID_TestMidiPlugin, kFailConnect, true, "connect-midi disconnect release-client "},
      {&CLSID_TestMidiPlugin, kFailGetModes, true, "connect-midi release-mode disconnect release-client "},
      {&CLSID_TestMidiPlugin, kFailNoModes, true, "connect-midi release-mode disconnect release-client "},
      {&CLSID_TestMidiPlugin, kFailSetMode, true, "connect-midi release-mode disconnect release-client "},
      // The audio client needs a song to be handed to.
      {&CLSID_TestAudioClient, kFailNone, false, "connect-audio release-audioclient disconnect release-client "},
      // A connected mixer, taken apart when it is closed.
      {&CLSID_TestMixerA, kFailNone, true,
       "connect-mixerA release-mixerclient release-mixerdata disconnect release-client "},
  };
  for (const auto& c : cases) {
    ClearLog();
    m_control->failStep = c.failStep;
    // A manager made without a document has no song to give to an audio client. That makes the
    // open fail after the connect although no failure step is set.
    CPluginManager songless;
    CPluginManager& manager = c.withSong ? Song() : songless;
    const POSITION pos = manager.OpenPlugin(IndexOf(*c.clsid), FALSE);
    // The failing cases have cleaned up inside OpenPlugin by now. The mixer is the case that
    // opens, so its log is completed by this close.
    if (pos) manager.ClosePlugin(pos);
    EXPECT_EQ(Log(), c.log) << ClsidText(*c.clsid) << " step " << c.failStep;
    EXPECT_EQ(manager.Instances().GetCount(), 0);
    EXPECT_EQ(m_control->live, 0);
  }
}

TEST_F(PluginLifecycle, AClassWithOnlyALocalServerIsListedButCannotBeCreated) {
  // The class key gets a local server entry and no in-process one. The discovery entry alone is
  // enough for the class to appear in the list and have an index.
  const std::string cls = "CLSID\\" + ClsidText(CLSID_TestMidiPlugin);
  zep::com::SetStringValue(HKEY_CLASSES_ROOT, cls.c_str(), nullptr, "Local");
  zep::com::SetStringValue(HKEY_CLASSES_ROOT, (cls + "\\LocalServer32").c_str(), nullptr, "/usr/bin/zep-server");
  zep::com::RegisterDiscovery(zep::com::kPluginsKey, CLSID_TestMidiPlugin, nullptr, {{"Type", 0}});
  Registry();
  IUnknown* p = nullptr;
  // Both contexts are asked for, so the refusal is not down to the caller leaving local servers
  // out.
  EXPECT_EQ(CoCreateInstance(CLSID_TestMidiPlugin, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                             IID_IMPClient, reinterpret_cast<void**>(&p)),
            REGDB_E_CLASSNOTREG);
  EXPECT_EQ(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), TRUE), nullptr);
  // The object is created before a window is asked for, so a class that cannot be created does not
  // cause a window to open and vanish.
  EXPECT_EQ(m_frame.m_opened, 0);
  EXPECT_EQ(Song().Instances().GetCount(), 0);
}

TEST_F(PluginLifecycle, ASingleInstancePluginOpensOnceAndIsBroughtForward) {
  // The top bit of the native type is what makes a class single-instance. The second class has the
  // same value without that bit and may be opened repeatedly.
  RegisterTestClass(CLSID_TestMidiPlugin, "Single", 0, 0x80000001u);
  RegisterTestClass(CLSID_TestWindowPlugin, "Many", 0, 0x00000001u);
  Registry();
  const POSITION first = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), TRUE);
  ASSERT_NE(first, nullptr);
  // The second open returns the existing position and activates its window, so m_opened stays at
  // 1.
  EXPECT_EQ(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), TRUE), first);
  EXPECT_EQ(m_frame.m_activated, 1);
  EXPECT_EQ(m_frame.m_opened, 1);
  const POSITION a = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE);
  const POSITION b = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE);
  EXPECT_NE(a, b);
  EXPECT_EQ(Song().Instances().GetCount(), 3);
  // An unknown registry index and a window the frame refuses open nothing.
  EXPECT_EQ(Song().OpenPlugin(99, FALSE), nullptr);
  // The instance has been created by the time the frame refuses its window, so the manager has to
  // take it out again. The count staying at 3 shows that it does.
  m_frame.m_refuse = true;
  EXPECT_EQ(Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE), nullptr);
  EXPECT_EQ(Song().Instances().GetCount(), 3);
}

TEST_F(PluginLifecycle, ClosingAWindowOwnedPluginRemovesItWithItsWindowAndSaysSo) {
  RegisterTestClass(CLSID_TestWindowPlugin, "Owned", PLUGIN_TYPE_WINDOWOWNED, 0);
  RegisterTestClass(CLSID_TestMidiPlugin, "Listener", 0, 0);
  Registry();
  ASSERT_NE(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE), nullptr);
  const POSITION owned = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE);
  ASSERT_NE(owned, nullptr);
  // The instance cannot live without its window, so closing the window alone is refused and the
  // whole plug-in has to be closed instead.
  EXPECT_FALSE(Song().CloseWindowOnly(owned));
  // Opening the two plug-ins produced notifications of its own. Both records are cleared so that
  // the counts below belong to the close alone.
  m_window.Clear();
  m_control->notifyCount = 0;
  EXPECT_TRUE(Song().ClosePlugin(owned));
  EXPECT_EQ(m_frame.m_destroyed, 1);
  EXPECT_EQ(Song().Instances().GetCount(), 1);
  // The position is stale after the first close and has to be refused, not followed.
  EXPECT_FALSE(Song().ClosePlugin(owned));
  const auto notes = m_window.TakeNotifications();
  // Destroying the window calls back into the manager, which offers a second path to removing the
  // instance. A single notification shows that the removal is announced once.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(IsEqualGUID(notes[0].kind, MPNOTIFY_CLOSED));
  EXPECT_EQ(notes[0].code, 4u);
  // The value field is a DWORD, so it carries the low 32 bits of the position. The full position
  // is checked through the sink's record below.
  EXPECT_EQ(notes[0].value, static_cast<DWORD>(reinterpret_cast<uintptr_t>(owned)));
  // The listener's sink got it before ClosePlugin returned (sent, not posted); the closed
  // instance had unadvised already. A 64-bit sink reads the whole position as one word at 40.
  EXPECT_EQ(m_control->notifyCount, 1);
  EXPECT_TRUE(IsEqualGUID(m_control->lastNotify.kind, MPNOTIFY_CLOSED));
  uint64_t word = 0;
  std::memcpy(&word, reinterpret_cast<const BYTE*>(&m_control->lastNotify) + 40, sizeof word);
  EXPECT_EQ(static_cast<uintptr_t>(word), reinterpret_cast<uintptr_t>(owned));
}

TEST_F(PluginLifecycle, AnOrdinaryWindowClosesAloneAndTheInstanceStays) {
  RegisterTestClass(CLSID_TestWindowPlugin, "Plain", 0, 0);
  Registry();
  const POSITION pos = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), TRUE);
  ASSERT_NE(pos, nullptr);
  EXPECT_TRUE(Song().CloseWindowOnly(pos));
  EXPECT_EQ(Song().Instances().GetCount(), 1);
  // The window handle has to be cleared while the instance stays, because ShowPlugin would
  // otherwise have a dead window to bring forward instead of opening a new one.
  EXPECT_EQ(Song().Instances().GetAt(pos)->m_info.window, nullptr);
  EXPECT_TRUE(Song().ShowPlugin(pos));
  EXPECT_EQ(m_frame.m_opened, 2);
  EXPECT_TRUE(Song().ClosePlugin(pos));
  // Two windows were opened and both were destroyed: the first by CloseWindowOnly, the second as
  // part of closing the instance.
  EXPECT_EQ(m_frame.m_destroyed, 2);
  EXPECT_EQ(Song().Instances().GetCount(), 0);
}

TEST_F(PluginLifecycle, RestoringWindowsReopensThemWithTheirPlacementOrDropsWindowOwnedOnes) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Plain", 0, 0);
  RegisterTestClass(CLSID_TestWindowPlugin, "Owned", PLUGIN_TYPE_WINDOWOWNED, 0);
  Registry();
  // Three instances start without windows. Two of them are made to look as if their windows were
  // open when the song was saved, and the third must be left without one.
  const POSITION plain = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
  const POSITION owned = Song().OpenPlugin(IndexOf(CLSID_TestWindowPlugin), FALSE);
  const POSITION closed = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
  ASSERT_TRUE(plain && owned && closed);
  for (POSITION p : {plain, owned}) {
    CPluginTable* t = Song().Instances().GetAt(p);
    t->m_info.windowWord = 1;  // as read from a song saved with the window open
    t->m_info.placement[0] = kPlacementSize;
    // The 7 is a marker: finding it in what the frame receives shows that the stored placement was
    // handed on.
    t->m_info.placement[8] = 7;
  }
  // The frame opens the first window asked for and refuses the second.
  int opened = 0;
  // This frame counts the requests itself and refuses from the second one on. The windows are
  // asked for in list order, so the plain instance gets its window and the window-owned one does
  // not.
  struct OneWindow : FakePluginFrame {
    int* count;
    HWND OpenPluginWindow(CPluginManager* m, CPluginTable* t) override {
      m_refuse = ++*count > 1;
      return FakePluginFrame::OpenPluginWindow(m, t);
    }
  } frame;
  frame.count = &opened;
  SetPluginFrame(&frame);
  Song().RestoreWindows();
  EXPECT_EQ(opened, 2);
  ASSERT_EQ(Song().Instances().GetCount(), 2);  // the owned one could not open and is gone
  const CPluginTable* t = Song().Instances().GetAt(plain);
  EXPECT_NE(t->m_info.window, nullptr);
  // The saved mark is cleared once it has been acted on, so restoring again would not ask for this
  // window a second time.
  EXPECT_EQ(t->m_info.windowWord, 0u);
  ASSERT_EQ(frame.m_placed.size(), static_cast<size_t>(kPlacementSize));
  EXPECT_EQ(frame.m_placed[8], 7);
  EXPECT_EQ(Song().Instances().GetAt(closed)->m_info.window, nullptr);
  // The open window belongs to the local frame, so the instance is closed while that frame is
  // still installed. The fixture's frame is put back before the local one goes out of scope.
  Song().ClosePlugin(plain);
  SetPluginFrame(&m_frame);
}

TEST_F(PluginLifecycle, ScoreDataAndLookAheadObjectsAreMadeOnceWhenMissing) {
  CPluginManager& song = Song();
  IUnknown* score = nullptr;
  // The registry list is built empty here, so there is no class to make either object from and
  // both calls fail.
  Registry();
  EXPECT_EQ(song.EnsureScoreData(&score), E_FAIL);
  EXPECT_EQ(song.EnsureLookAheadPlugin(), E_FAIL);
  RegisterTestClass(CLSID_TestMidiPlugin, "First", 0, 0);
  RegisterTestClass(CLSID_TestScoreData, "Score", 0, PLUGIN_NATIVE_SCOREDATA);
  RegisterTestClass(CLSID_TestLookAhead, "Look-ahead", 0, PLUGIN_NATIVE_LOOKAHEAD);
  Registry();
  ASSERT_NE(song.OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE), nullptr);
  ASSERT_EQ(song.EnsureScoreData(&score), S_OK);
  ASSERT_NE(score, nullptr);
  // The score data object goes in front of the plug-in that was opened earlier, while the
  // look-ahead object is added at the tail.
  EXPECT_EQ(song.Instances().GetHead()->m_info.client, score);  // at the head
  IUnknown* again = nullptr;
  EXPECT_EQ(song.EnsureScoreData(&again), S_OK);
  EXPECT_EQ(again, score);
  EXPECT_EQ(song.EnsureLookAheadPlugin(), S_OK);
  EXPECT_EQ(song.EnsureLookAheadPlugin(), S_OK);
  // Each call was made twice, yet the list holds just the first plug-in, one score data object and
  // one look-ahead object.
  EXPECT_EQ(song.Instances().GetCount(), 3);
  EXPECT_TRUE(song.Instances().GetTail()->m_info.nativeType & PLUGIN_NATIVE_LOOKAHEAD);
  // The score link hands out the same object without a reference of its own.
  IMPScoreLink* link = nullptr;
  ASSERT_EQ(song.HostUnknown()->QueryInterface(IID_IMPScoreLink, reinterpret_cast<void**>(&link)), S_OK);
  IUnknown* linked = nullptr;
  EXPECT_EQ(link->GetScoreData(&linked), S_OK);
  EXPECT_EQ(linked, score);
  // A null output pointer is answered with E_FAIL and not with E_POINTER.
  EXPECT_EQ(link->GetScoreData(nullptr), E_FAIL);
  link->Release();
}

// An instance read from a song whose class is missing stays listed with its state but is not
// connected: it neither serves as the song's score data nor as its look-ahead object.
TEST_F(PluginLifecycle, HeldInstancesDoNotCountAsTheScoreDataOrLookAheadObject) {
  CPluginManager& song = Song();
  for (DWORD native : {DWORD(PLUGIN_NATIVE_SCOREDATA), DWORD(PLUGIN_NATIVE_LOOKAHEAD)}) {
    // The table is filled by hand and has no client pointer, as there is no object behind it. The
    // native type matches what the searches look for, so they also have to check that an entry is
    // connected.
    auto* held = new CPluginTable;
    held->m_info.clsid = "{5E1F00FF-7A11-4C0D-9E55-1020304050FF}";
    held->m_info.nativeType = native;
    held->SetManager(&song);
    ASSERT_TRUE(song.Instances().AddTail(held));
  }
  Registry();
  IUnknown* score = nullptr;
  EXPECT_EQ(song.EnsureScoreData(&score), E_FAIL) << "nothing registered to make one from";
  EXPECT_EQ(score, nullptr);
  EXPECT_EQ(song.EnsureLookAheadPlugin(), E_FAIL) << "nothing registered to make one from";
  RegisterTestClass(CLSID_TestScoreData, "Score", 0, PLUGIN_NATIVE_SCOREDATA);
  RegisterTestClass(CLSID_TestLookAhead, "Look-ahead", 0, PLUGIN_NATIVE_LOOKAHEAD);
  Registry();
  ASSERT_EQ(song.EnsureScoreData(&score), S_OK);
  EXPECT_NE(score, nullptr);
  ASSERT_EQ(song.EnsureLookAheadPlugin(), S_OK);
  // The module counts two live objects, the new score data and the new look-ahead. The two held
  // entries add nothing to it.
  EXPECT_EQ(m_control->live, 2);
  ASSERT_EQ(song.Instances().GetCount(), 4) << "the held instances stay listed";
  int connected = 0;
  // GetNext returns the entry at pos and moves pos on in the same call, so the loop header needs
  // no step of its own.
  for (POSITION pos = song.Instances().GetHeadPosition(); pos;)
    if (song.Instances().GetNext(pos)->m_info.client) ++connected;
  EXPECT_EQ(connected, 2);
  EXPECT_EQ(song.EnsureLookAheadPlugin(), S_OK);
  EXPECT_EQ(m_control->live, 2) << "the connected one is found the second time";
}

TEST_F(PluginLifecycle, TheMixerInterfacesComeFromTheFirstMixerInstance) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Not a mixer", 0, 0);
  RegisterTestClass(CLSID_TestMixerA, "Audio Mixer", 0, PLUGIN_NATIVE_MIXER);
  Registry();
  // Before a mixer is opened both getters return null instead of failing in some other way, so
  // callers can test the pointer.
  EXPECT_EQ(Song().GetMixerClient(), nullptr);
  EXPECT_EQ(Song().GetMixerData(), nullptr);
  // An ordinary plug-in comes first in the list, so the search has to pass over instances that are
  // not mixers.
  ASSERT_NE(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE), nullptr);
  const POSITION mixer = Song().OpenPlugin(IndexOf(CLSID_TestMixerA), FALSE);
  ASSERT_NE(mixer, nullptr);
  EXPECT_EQ(Song().GetMixerClient(), Song().Instances().GetAt(mixer)->m_info.mixerClient);
  EXPECT_EQ(Song().GetMixerData(), Song().Instances().GetAt(mixer)->m_info.mixerData);
  // The comparison above would also hold if both sides were null, so this check is what gives it
  // meaning.
  EXPECT_NE(Song().GetMixerData(), nullptr);
}

TEST_F(PluginLifecycle, FanOutReachesEverySinkInOrderEvenWhenOneUnadvisesInside) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Sink", 0, 0);
  Registry();
  for (int i = 0; i < 3; ++i) ASSERT_NE(Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE), nullptr);
  tagMPNOTIFY rec{};
  rec.kind = MPNOTIFY_TEMPO;
  // One sink unadvises itself while it is handling the record. The walk must survive its list
  // changing and still reach the other two.
  m_control->unadviseInNotify = 1;
  Song().FireNotify(&rec);
  EXPECT_EQ(m_control->notifyCount, 3);
  Song().FireNotify(&rec);
  // The second record finds two notify sinks left, so the count goes from 3 to 5.
  EXPECT_EQ(m_control->notifyCount, 5);  // the first sink is gone
  Song().FirePosition(-5);
  // Position sinks are advised separately, so the plug-in that dropped its notify sink still hears
  // positions and all three are counted.
  EXPECT_EQ(m_control->positionCount, 3);
  // The position is passed on as a signed value: -5 arrives as it was sent.
  EXPECT_EQ(m_control->lastPosition, -5);
}

TEST_F(PluginLifecycle, TheManagerIsOneHostObjectWithTwoConnectionPoints) {
  IUnknown* host = Song().HostUnknown();
  const IID* iids[] = {&IID_IMPEventList,       &IID_IMPClientServices, &IID_IMPClientServices2,
                       &IID_IMPScoreLink,       &IID_IMPMixerHost,      &IID_IMPAudioHost,
                       &IID_IConnectionPointContainer};
  for (const IID* iid : iids) {
    IUnknown* p = nullptr;
    ASSERT_EQ(host->QueryInterface(*iid, reinterpret_cast<void**>(&p)), S_OK);
    IUnknown* identity = nullptr;
    ASSERT_EQ(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // COM requires that asking any interface of an object for IUnknown gives the same pointer.
    // That makes these interfaces one object to a plug-in that compares identities.
    EXPECT_EQ(identity, host);
    identity->Release();
    p->Release();
  }
  // Each reference taken in the loop has been given back and the count is zero, yet the manager
  // goes on working. Its lifetime belongs to the document, not to the count.
  EXPECT_EQ(Song().References(), 0u);
  IConnectionPointContainer* cpc = Song().Container();
  IConnectionPoint* cp = nullptr;
  EXPECT_EQ(cpc->FindConnectionPoint(IID_IMPNotifySink, &cp), S_OK);
  cp->Release();
  EXPECT_EQ(cpc->FindConnectionPoint(IID_IMPPositionSink, &cp), S_OK);
  cp->Release();
  EXPECT_NE(cpc->FindConnectionPoint(IID_IMPClient, &cp), S_OK);
}

TEST_F(PluginLifecycle, InstanceCallsWithWhatNamesNoInstanceChangeNothing) {
  RegisterTestClass(CLSID_TestMidiPlugin, "Plain", 0, 0);
  RegisterTestClass(CLSID_TestMixerA, "Audio Mixer", 0, PLUGIN_NATIVE_MIXER);
  Registry();
  const POSITION plain = Song().OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
  ASSERT_NE(plain, nullptr);
  // A second manager on the same document supplies a live position that is foreign to the song's
  // manager, which has to look positions up in its own list.
  CPluginManager other(m_doc, 0);
  const POSITION foreign = other.OpenPlugin(IndexOf(CLSID_TestMidiPlugin), FALSE);
  ASSERT_NE(foreign, nullptr);
  EXPECT_EQ(Song().OpenPlugin(1000, FALSE), nullptr);
  EXPECT_EQ(Song().OpenPlugin(~0u, TRUE), nullptr);
  for (POSITION bad : {static_cast<POSITION>(nullptr), foreign}) {
    EXPECT_FALSE(Song().ShowPlugin(bad));
    EXPECT_FALSE(Song().CloseWindowOnly(bad));
    EXPECT_FALSE(Song().ClosePlugin(bad));
  }
  EXPECT_EQ(Song().Instances().GetCount(), 1);
  // The foreign instance must survive as well: a close sent to the wrong manager may not reach
  // across and remove it.
  EXPECT_EQ(other.Instances().GetCount(), 1);
  // The mixer interfaces go with the mixer instance.
  const POSITION mixer = Song().OpenPlugin(IndexOf(CLSID_TestMixerA), FALSE);
  ASSERT_NE(Song().GetMixerClient(), nullptr);
  ASSERT_TRUE(Song().ClosePlugin(mixer));
  // The mixer getters must not hand out pointers to an instance that has been closed.
  EXPECT_EQ(Song().GetMixerClient(), nullptr);
  EXPECT_EQ(Song().GetMixerData(), nullptr);
  // States: no storage, a storage that takes no stream, one that holds none.
  EXPECT_EQ(Song().SaveStates(nullptr, "P"), E_POINTER);
  EXPECT_EQ(Song().LoadStates(nullptr, "P"), E_POINTER);
  // The storage lives in memory, on a lock bytes object that frees its memory block when it is
  // released.
  ILockBytes* bytes = nullptr;
  ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes), S_OK);
  IStorage* storage = nullptr;
  ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage), S_OK);
  IStorage* sub = nullptr;
  ASSERT_EQ(storage->CreateStorage(u"P-0", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sub), S_OK);
  // "P-0" is taken by a storage, which an exclusive stream of that name cannot replace while open.
  EXPECT_TRUE(FAILED(Song().SaveStates(storage, "P")));
  // The substorage is held open until after SaveStates, since being open is what blocks the name.
  sub->Release();
  // No stream under this prefix exists. A missing state is not an error, and the next check shows
  // that the instance stays connected.
  EXPECT_EQ(Song().LoadStates(storage, "Q"), S_OK);
  EXPECT_NE(Song().Instances().GetAt(plain)->m_info.client, nullptr);
  storage->Release();
  bytes->Release();
}


// A notify sink that writes its name into a shared log for every record it hears, then runs
// what the test gave it once.
class NamedSink final : public zep::com::Implements<IMPNotifySink> {
 public:
  NamedSink(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
  STDMETHODIMP OnNotify(const tagMPNOTIFY*) override {
    m_log->push_back(m_name);
    // The function is moved out of the member before it runs. It therefore runs once, may give the
    // sink a new one, and stays alive while it runs even if the sink drops it.
    if (m_then) std::exchange(m_then, nullptr)();
    return S_OK;
  }
  std::function<void()> m_then;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
};

class SongNotify : public HostTest {
 protected:
  // A null point marks a sink that has been unadvised. The record itself stays in the vector.
  struct Advised {
    NamedSink* sink;
    IConnectionPoint* point;
    DWORD cookie;
  };
  void TearDown() override {
    // Sinks that a test has unadvised are skipped through their null point. The rest are released
    // before the document that owns the managers is deleted.
    for (auto& [name, a] : m_advised) Unadvise(name);
    HostTest::TearDown();
  }
  POSITION Track(int index) const { return m_doc->Tracks().FindIndex(index); }
  NamedSink* Advise(CPluginManager* manager, const std::string& name) {
    Advised a{new NamedSink(&m_log, name), nullptr, 0};
    // This reference belongs to the test. It keeps the returned pointer valid until Unadvise gives
    // it back, whatever the connection point does with its own.
    a.sink->AddRef();
    EXPECT_EQ(manager->Container()->FindConnectionPoint(IID_IMPNotifySink, &a.point), S_OK);
    EXPECT_EQ(a.point->Advise(a.sink, &a.cookie), S_OK);
    m_advised.emplace_back(name, a);
    return a.sink;
  }
  void Unadvise(const std::string& name) {
    // Nothing is erased from the vector here, so this can run from inside a sink's callback or
    // from the TearDown loop over the same vector without invalidating an iterator.
    for (auto& [n, a] : m_advised) {
      if (n != name || !a.point) continue;
      a.point->Unadvise(a.cookie);
      a.point->Release();
      a.sink->Release();
      a.point = nullptr;
    }
  }
  // Who heard one song notification, in order.
  std::vector<std::string> Heard() {
    m_log.clear();
    tagMPNOTIFY rec;
    InitNotifyRecord(&rec);
    rec.kind = MPNOTIFY_TEMPO;
    FireSongNotify(m_doc, &rec);
    // The log is moved out and left empty, so names from one round cannot turn up in the next.
    return std::exchange(m_log, {});
  }

  std::vector<std::string> m_log;
  std::vector<std::pair<std::string, Advised>> m_advised;
};

using Names = std::vector<std::string>;

// A song notification reaches the song's sinks, then every track's, in track order, as sinks
// are advised and unadvised and tracks are deleted, restored, moved and added between them.
TEST_F(SongNotify, ReachesEverySinkOfTheSongAndItsTracksAsTheyChange) {
  // The test uses tracks by index and needs enough of them around the ones it deletes and moves.
  ASSERT_GE(m_doc->Tracks().GetCount(), 5);
  EXPECT_EQ(Heard(), Names{});
  // The sinks are advised in the order track 3, song, track 1. The order heard is song, track 1,
  // track 3, so it follows the song and not the time of advising.
  Advise(m_doc->GetTrackPluginManager(Track(3)), "t3");
  Advise(&Song(), "song");
  Advise(m_doc->GetTrackPluginManager(Track(1)), "t1");
  EXPECT_EQ(Heard(), (Names{"song", "t1", "t3"}));
  // The positions are taken once, since the indexes shift as tracks are deleted and moved.
  // Position t2 has to name the same track after its deletion is undone.
  const POSITION t2 = Track(2), t3 = Track(3);
  // The steps build on each other, so each expected list assumes the changes before it. A step
  // cannot be taken out or moved without working out the later lists again.
  const struct {
    const char* what;
    std::function<void()> change;
    Names heard;
  } steps[] = {
      {"a sink on a track that had none", [&] { Advise(m_doc->GetTrackPluginManager(t2), "t2"); },
       {"song", "t1", "t2", "t3"}},
      {"a second sink on a track", [&] { Advise(m_doc->GetTrackPluginManager(t3), "t3b"); },
       {"song", "t1", "t2", "t3", "t3b"}},
      {"the song's sink unadvised", [&] { Unadvise("song"); }, {"t1", "t2", "t3", "t3b"}},
      {"a track's only sink unadvised", [&] { Unadvise("t1"); }, {"t2", "t3", "t3b"}},
      {"a track with sinks deleted",
       [&] {
         // The edit object ends with the lambda, so the deletion is a finished edit by the time
         // the next step calls Undo. The track's plug-in manager and its sink have to come back
         // with it.
         CSongDocEdit e(m_doc, 1, "Delete");
         EXPECT_TRUE(m_doc->DeleteTrack(t2));
       },
       {"t3", "t3b"}},
      {"its deletion undone", [&] { EXPECT_TRUE(m_doc->Undo()); }, {"t2", "t3", "t3b"}},
      {"a track moved before another",
       [&] {
         CSongDocEdit e(m_doc, 1, "Move");
         // Track 3 moves in front of track 1, whose sink is gone by now. What is heard is
         // therefore track 3's two sinks in the order they were advised, then track 2's.
         EXPECT_NE(m_doc->MoveTrack(t3, Track(1)), nullptr);
       },
       {"t3", "t3b", "t2"}},
      {"a new track with a sink",
       [&] {
         CSongDocEdit e(m_doc, 1, "Insert");
         TrackData td;
         td.number = 0;
         // The new track comes ahead of the others, so its sink is heard first although it was
         // advised last.
         const POSITION added = m_doc->InsertTrack(&td, TRUE, 0);
         ASSERT_NE(added, nullptr);
         Advise(m_doc->GetTrackPluginManager(added), "new");
       },
       {"new", "t3", "t3b", "t2"}},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(Heard(), step.heard) << step.what;
    // Nothing changes between the two rounds, so the second must give the same names. A walk that
    // relied on something the first round used up would fail here.
    EXPECT_EQ(Heard(), step.heard) << step.what << ", again";
  }
}

// A sink that deletes a later track or unadvises a later track's sink while it hears a record:
// that track's sinks do not hear it, and the song's notifications go on reaching the rest.
TEST_F(SongNotify, ASinkThatChangesLaterTracksInsideTheWalkSkipsThemSafely) {
  const POSITION t1 = Track(1), t2 = Track(2), t3 = Track(3);
  NamedSink* first = Advise(m_doc->GetTrackPluginManager(t1), "t1");
  Advise(m_doc->GetTrackPluginManager(t2), "t2");
  Advise(m_doc->GetTrackPluginManager(t3), "t3");
  // The callback runs while the walk is at track 1, with track 2 still ahead. Its sink is gone
  // when the walk gets there, and the walk must go on to track 3.
  first->m_then = [&] { Unadvise("t2"); };
  EXPECT_EQ(Heard(), (Names{"t1", "t3"}));
  // Now the walk loses a whole track ahead of it, so it cannot depend on a position it looked up
  // before calling the sink.
  first->m_then = [&] {
    CSongDocEdit e(m_doc, 1, "Delete");
    EXPECT_TRUE(m_doc->DeleteTrack(t3));
  };
  const Names heard = Heard();
  // The check asks for t3 to be missing and t1 to be first. The exact list is compared in the next
  // round, when no sink changes anything.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "t3"), 0);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "t1");
  EXPECT_EQ(Heard(), (Names{"t1"}));
  EXPECT_TRUE(m_doc->Undo());
  // Undo brings back track 3 together with its sink. Track 2's sink was unadvised and not deleted
  // with a track, so it stays silent.
  EXPECT_EQ(Heard(), (Names{"t1", "t3"}));
}

}  // namespace
}  // namespace zep::host::test
