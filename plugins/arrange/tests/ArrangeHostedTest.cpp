// The arranger's document in the program's host on csvmidi-made songs: registration as a
// window plug-in of the View menu, the connection, the style blocks and their marker events,
// the state kept in the song, and damaged state streams.
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <cstring>
#include <sstream>
#include <atomic>
#include <chrono>
#include <thread>

#include "framework/doc/Lists.h"
#include "main/files/FileManager.h"
#include "main/host/HostEventList.h"
#include "main/trackwin/BlockTransform.h"
#include "plugins/arrange/doc/SongGuards.h"
#include "plugins/arrange/doc/StyleTransform.h"
#include "main/song/Track.h"
#include "platform/afx/ui/PropPage.h"
#include "plugins/arrange/tests/ArrangeFixture.h"
#include "testing/DesktopOpener.h"
#include "testing/WindowMessages.h"

CWinApp theApp("ZepArrangeHostedTest");

namespace arrangetest {
namespace {

using arrange::kIIDArrangeDoc;

using arrange::ArrangeFacts;

// A block of the style's first section from `top` to `end`, placed and marked in the song.
CStyleBlk* Place(CArrangeDoc* doc, const arrange::CStyleFile& file, DWORD top, DWORD end) {
  CEditor* ed = doc->GetEditor();
  CStyleBlk* blk = nullptr;
  EXPECT_TRUE(ed->NewStyle(&blk, 0, 0, 0));
  EXPECT_TRUE(blk->LoadSection(file, 0, top, end, 960, ed->GetPartTrkArray(), *ed->GetPortRef()));
  EXPECT_TRUE(ed->OpenEdit("Create Style Block"));
  EXPECT_NE(ed->AddStyle(top, blk, TRUE), nullptr);
  ed->CloseEdit(0);
  return blk;
}

// The song file read into a new song (the caller deletes it) and what the module tells of the
// one plug-in instance there; null when it does not read or holds another number of instances.
CBrevanoDoc* Reopen(const std::string& path, arrange::ArrangeFactsFn facts, ArrangeFacts* f) {
  auto* again = new CBrevanoDoc;
  SongFileState read;
  CPluginManager* song = again->GetMasterPluginManager();
  if (!LoadSongFile(*again, path.c_str(), &read) || song->Instances().GetCount() != 1 ||
      !facts(song->Instances().GetHead()->m_info.client, f)) {
    delete again;
    return nullptr;
  }
  return again;
}

class Hosted : public ArrangeTest {
 protected:
  void SetUp() override {
    ArrangeTest::SetUp();
    if (HasFatalFailure()) return;
    LoadCsv(kTwoTracks);
    m_firstPort = AddPorts();
  }
  // Lets the notification window apply what the host reported.
  void Apply() { Settle(); }
  arrange::CStyleFile& Style() {
    if (!m_style.GetSectionCount()) {
      const std::string path = WriteFile("test.sty", arrange::WriteStyleFile(ArpeggioStyle()));
      EXPECT_TRUE(m_style.Read(path.c_str(), 960));
    }
    return m_style;
  }
  // The registered module opened among the song's plug-ins and its own page shown in a page
  // host inside `container`, as the program's plug-in frame shows it; the page, or null.
  IPropertyPage* ShowModulePage(CWnd& container, CPropertyPageHost& host, POSITION* open) {
    Register();
    const POSITION entry = m_registry->FindByClsid(zep::GuidToString(arrange::kArrangeDocument).c_str());
    *open = entry ? Song().OpenPlugin(m_registry->GetAt(entry)->m_info.listIndex, FALSE) : nullptr;
    if (!*open) return nullptr;
    IUnknown* object = Song().Instances().GetAt(*open)->m_info.client;
    if (!container.CreateEx(0, nullptr, "host window", WS_POPUP, CRect(0, 0, 800, 520), nullptr, 0) ||
        !host.Create(&container, CRect(0, 0, 800, 520), 1))
      return nullptr;
    IPropertyPage* page = nullptr;
    if (FAILED(CoCreateInstance(arrange::kArrangePage, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                                reinterpret_cast<void**>(&page))))
      return nullptr;
    EXPECT_EQ(host.SetPage(page, 1, &object), S_OK);
    Settle();
    return page;
  }
  arrange::CStyleFile m_style;
  WORD m_firstPort = 0;
};

TEST_F(Hosted, RegistersAsAWindowPluginOfTheViewMenuAndConnectsForEveryPlaybackMarker) {
  Register();
  Register();  // registering again writes the same values
  const POSITION entry = m_registry->FindByClsid(zep::GuidToString(arrange::kArrangeDocument).c_str());
  ASSERT_NE(entry, nullptr);
  const PluginInfo& info = m_registry->GetAt(entry)->m_info;
  // A window (0x02) that the View menu lists with Open and Unload (0x40 set, 0x10 clear).
  EXPECT_EQ(info.type, 0x42u);
  EXPECT_EQ(info.nativeType, 0x10u);
  const POSITION open = Song().OpenPlugin(info.listIndex, FALSE);
  ASSERT_NE(open, nullptr);
  const CPluginTable* instance = Song().Instances().GetAt(open);
  EXPECT_EQ(instance->m_info.occasions, 0x70001u);
  EXPECT_EQ(instance->m_info.mode, 2u);  // ticks
  ASSERT_NE(instance->m_info.clientMode, nullptr);
  // The one page it names is the arranger window's.
  ISpecifyPropertyPages* pages = nullptr;
  ASSERT_EQ(instance->m_info.client->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)), S_OK);
  CAUUID ids{};
  ASSERT_EQ(pages->GetPages(&ids), S_OK);
  pages->Release();
  ASSERT_EQ(ids.cElems, 1u);
  EXPECT_EQ(ids.pElems[0], arrange::kArrangePage);
  CoTaskMemFree(ids.pElems);
  EXPECT_TRUE(Song().ClosePlugin(open));
}

// The document's icon is the registration's last write, and the one whose failure leaves the
// registration standing: with the registry file unable to grow past what every other entry
// takes, the arranger still registers, without an icon.
TEST_F(Hosted, ARegistrationThatCannotWriteTheIconStillStands) {
  const std::string path = BinDir() + "/Arrange.so";
  void* module = dlopen(path.c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto registerServer = reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  const std::string icon = "CLSID\\" + zep::GuidToString(arrange::kArrangeDocument) + "\\DefaultIcon";
  ASSERT_EQ(registerServer(), S_OK);
  std::string value;
  ASSERT_TRUE(zep::com::ReadString(HKEY_CLASSES_ROOT, icon.c_str(), nullptr, &value));
  EXPECT_EQ(value.substr(value.size() - std::strlen("Arrange.so,0")), "Arrange.so,0");
  // The registry file as it stands just before the icon is written.
  ASSERT_EQ(zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, icon.c_str()), ERROR_SUCCESS);
  const std::filesystem::path hive = std::filesystem::path(std::getenv("ZEP_REGISTRY_DIR")) / "machine.reg";
  const std::uintmax_t withoutIcon = std::filesystem::file_size(hive);
  zep::com::DeleteKeyTree(HKEY_LOCAL_MACHINE, zep::com::kPluginsKey);
  zep::com::DeleteKeyTree(HKEY_CLASSES_ROOT, "CLSID");

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = withoutIcon;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const HRESULT hr = registerServer();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(std::filesystem::file_size(hive), withoutIcon);
  EXPECT_FALSE(zep::com::ReadString(HKEY_CLASSES_ROOT, icon.c_str(), nullptr, &value));
  delete m_registry;
  m_registry = new CPluginEnumrater;
  SetPluginRegistry(m_registry);
  EXPECT_NE(m_registry->FindByClsid(zep::GuidToString(arrange::kArrangeDocument).c_str()), nullptr);
  dlclose(module);
}

TEST_F(Hosted, ConnectionTakesTheConductorsBlockForMarkersAndTheFirstSongPort) {
  HRESULT hr = S_OK;
  EXPECT_EQ(Connect(2, &hr), nullptr);
  EXPECT_EQ(hr, E_FAIL);
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(m_flags, 0x70001u);
  CEditor* ed = doc->GetEditor();
  const std::vector<POSITION> tracks = Tracks();
  EXPECT_EQ(ed->m_markerTrack, tracks[0]);
  EXPECT_EQ(ed->m_markerBlock, m_song->GetFirstBlockPosition(tracks[0]));
  int id = 0;
  CString name;
  ASSERT_TRUE(doc->GetPortEntry(0, &name, &id, FALSE));
  EXPECT_EQ(name, "Synth A");
  EXPECT_EQ(*ed->GetPortRef(), id);
  EXPECT_EQ(id, m_firstPort);
  EXPECT_EQ(ed->GetPortName(0), "NONE");
  EXPECT_EQ(ed->FindPortId("NONE"), 0);
  EXPECT_EQ(ed->GetPortName(id), name);
  EXPECT_EQ(ed->FindPortId(name), id);
  // An index past the song's ports answers and writes nothing.
  int untouched = -7;
  CString kept = "kept";
  EXPECT_TRUE(doc->GetPortEntry(99, &kept, &untouched, FALSE));
  EXPECT_EQ(untouched, -7);
  EXPECT_EQ(kept, "kept");
}

TEST_F(Hosted, TimeAndMeasureConversionFollowTheSongsMeter) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  EXPECT_EQ(ed->GetTimeBase(), 960);
  _EDT_MEAS m{};
  ASSERT_TRUE(ed->TimeToMeas(3840 + 960 + 5, m));
  EXPECT_EQ(m.measure, 2);
  EXPECT_EQ(m.beat, 2);
  EXPECT_EQ(m.tick, 5);
  EXPECT_EQ(ed->MeasToTime({3, 1, 0}), 7680);
  _EDT_MEASINFO info{};
  ASSERT_TRUE(ed->GetMeasInfo(2, info));
  EXPECT_EQ(info.start, 3840u);
  EXPECT_EQ(info.length, 3840u);
  EXPECT_EQ(info.beatTicks, 960u);
  EXPECT_EQ(info.numerator, 4);
  EXPECT_EQ(info.denominator, 2);
  // The last note ends at 960; a style block reaching further makes the song's end.
  EXPECT_EQ(ed->GetSongEnd(), 960u);
  Place(doc, Style(), 3840, 11520);
  Apply();
  EXPECT_EQ(ed->GetSongEnd(), 11520u);
  EXPECT_EQ(ed->GetMaxTrkNo(), 2);
}

TEST_F(Hosted, StyleBlocksFollowTheirMarkersThroughDeletionUndoAndMoves) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  CStyleBlk* first = Place(doc, Style(), 0, 3840);
  CStyleBlk* second = Place(doc, Style(), 0, 1920);  // the same start: after the first
  Apply();
  EXPECT_EQ(ed->GetCountStyle(), 2);
  POSITION p = ed->GetHeadStylePos();
  CStyleBlk* walked = nullptr;
  ASSERT_TRUE(ed->GetNextStyle(p, &walked));
  EXPECT_EQ(walked, first);
  ASSERT_TRUE(ed->GetNextStyle(p, &walked));
  EXPECT_EQ(walked, second);
  EXPECT_NE(first->m_id, second->m_id);
  const DWORD id = first->m_id;

  // Deleting only deletes the marker: the block stays listed, unseen by the walks.
  ASSERT_TRUE(ed->OpenEdit("Delete"));
  EXPECT_TRUE(ed->RemoveAtStyle(first));
  EXPECT_EQ(ed->GetCountStyle(), 2);  // until the host reports the marker gone
  ed->CloseEdit(0);
  Apply();
  EXPECT_EQ(ed->GetCountStyle(), 1);
  EXPECT_NE(ed->FindStylePos(first), nullptr);
  // Undo puts the marker back, and the block with its id.
  ASSERT_TRUE(doc->Undo(FALSE));
  Apply();
  EXPECT_EQ(ed->GetCountStyle(), 2);
  EXPECT_TRUE(first->m_visible);
  EXPECT_EQ(first->m_id, id);

  // A move rewrites the marker, which is read again by its new handle.
  ASSERT_TRUE(ed->OpenEdit("Move"));
  EXPECT_TRUE(ed->StyleMove(first, 3840, 7680));
  ed->CloseEdit(0);
  Apply();
  EXPECT_EQ(first->GetTimeTop(), 3840u);
  EXPECT_EQ(first->GetTimeEnd(), 7680u);
  ASSERT_TRUE(doc->Undo(FALSE));
  Apply();
  EXPECT_EQ(first->GetTimeTop(), 0u);
  EXPECT_EQ(first->GetTimeEnd(), 3840u);
  // A position move checks its range and leaves the marker alone.
  EXPECT_FALSE(ed->StyleMove(ed->FindStylePos(first), 100, 100));
}

TEST_F(Hosted, TenNotificationsBeforeTheWindowTurnsPostOneMessage) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  for (int i = 0; i < 10; ++i) Place(doc, Style(), static_cast<DWORD>(i) * 960, static_cast<DWORD>(i) * 960 + 480);
  EXPECT_TRUE(ed->IsNotifyPosted());
  EXPECT_GE(ed->GetQueuedCount(), 10);
  // The messages waiting for the notification window, taken out of its queue and counted.
  const HWND window = doc->EnsureNotifyWindow()->GetSafeHwnd();
  int posts = 0;
  MSG msg{};
  while (::PeekMessage(&msg, window, WM_USER + 107, WM_USER + 107, PM_REMOVE)) ++posts;
  EXPECT_EQ(posts, 1);
  ed->ProcessNotify();
  EXPECT_FALSE(ed->IsNotifyPosted());
  EXPECT_EQ(ed->GetQueuedCount(), 0);
  EXPECT_EQ(ed->GetCountStyle(), 10);
}

// An editor whose block ids the test takes and gives back.
class IdEditor : public CEditor {
 public:
  using CEditor::CEditor;
  using CEditor::NewId;
  void Take(DWORD from, DWORD to) {
    for (DWORD id = from; id < to; ++id) m_ids[id] = nullptr;
  }
  void Give(DWORD id) { m_ids.erase(id); }
  ~IdEditor() override { m_ids.clear(); }
};

// The style block markers in the song's marker block.
int MarkerCount(CArrangeDoc* doc) {
  CDocReadGuard read(doc);
  const POSITION track = doc->GetEditor()->m_markerTrack, block = doc->GetEditor()->m_markerBlock;
  tagMPEVENT rec{};
  POSITION e = nullptr, next = nullptr;
  int markers = 0;
  if (!doc->GetFirstEventEx(track, block, &e, &rec, &next, 0x3F0000)) return -1;
  while (e) {
    markers += arrange::IsMarkerEvent(rec) ? 1 : 0;
    if (!next || !doc->GetNextEventEx(track, block, &e, &rec, &next, 0x3F0000)) break;
  }
  ClearEventRecord(&rec);
  return markers;
}

std::vector<std::string> g_boxes;
int RecordBox(LPCTSTR text, LPCTSTR, UINT) {
  g_boxes.emplace_back(text ? text : "");
  return IDOK;
}

TEST_F(Hosted, WithEveryBlockIdInUseABlockIsRefusedWithOneMessageAnEdit) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  IdEditor ed(doc);
  ed.m_markerTrack = doc->GetEditor()->m_markerTrack;
  ed.m_markerBlock = doc->GetEditor()->m_markerBlock;
  ed.Take(0, 32768);
  g_boxes.clear();
  AfxSetMessageBoxHook(&RecordBox);
  CStyleBlk* blk = nullptr;
  ASSERT_TRUE(ed.NewStyle(&blk, 0, 0, 0));
  ASSERT_TRUE(blk->LoadSection(Style(), 0, 0, 960, 960, ed.GetPartTrkArray(), 0));
  for (int edit = 0; edit < 2; ++edit) {
    ASSERT_TRUE(ed.OpenEdit("Create Style Block"));
    EXPECT_EQ(ed.AddStyle(0, blk, TRUE), nullptr);
    EXPECT_EQ(ed.AddStyle(960, blk, TRUE), nullptr);
    ed.CloseEdit(1);
  }
  AfxSetMessageBoxHook(nullptr);
  EXPECT_EQ(g_boxes, std::vector<std::string>(2, "No more style blocks can be placed: every block number of the arrangement is in use."));
  EXPECT_EQ(ed.FindStylePos(blk), nullptr);
  Apply();
  EXPECT_EQ(ed.GetCountStyle(), 0);
  // No marker was written for it.
  EXPECT_EQ(MarkerCount(doc), 0);
  delete blk;
  // The one id given back is found, however far the draws are from it.
  for (DWORD id : {0u, 20000u, 32767u}) {
    ed.Give(id);
    EXPECT_EQ(ed.NewId(), id);
    ed.Take(id, id + 1);
  }
}

// Playback's chord look-up waits while the chord table is being swapped (the rebuild holds the
// document's lock for that), and playback itself, which holds the lock, still reads it.
TEST_F(Hosted, TheChordTableIsReadUnderTheLockItsRebuildTakes) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  std::atomic<bool> read{false};
  doc->m_lock.Lock();
  std::thread reader([&] {
    int64_t previous = 0, next = 0;
    DWORD previousCode = 0, nextCode = 0;
    doc->GetChordAt(0, &previous, &previousCode, &next, &nextCode);
    read = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(read) << "the table was read while its rebuild held the lock";
  // The same thread holding the lock, as playback does, reads at once.
  int64_t previous = 0, next = 0;
  DWORD previousCode = 0, nextCode = 0;
  EXPECT_TRUE(doc->GetChordAt(0, &previous, &previousCode, &next, &nextCode));
  EXPECT_EQ(previousCode, 0x227F7Fu);
  doc->m_lock.Unlock();
  reader.join();
  EXPECT_TRUE(read);
}

TEST_F(Hosted, FreshEditorsDrawTheSameIds) {
  std::vector<DWORD> ids[2];
  for (auto& run : ids) {
    CArrangeDoc* doc = Connect();
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < 3; ++i) run.push_back(Place(doc, Style(), 0, 960)->m_id);
  }
  EXPECT_EQ(ids[0], ids[1]);
  // The C library's generator is left as it was.
  std::srand(77);
  const int expected = std::rand();
  std::srand(77);
  CArrangeDoc* doc = Connect();
  Place(doc, Style(), 0, 960);
  EXPECT_EQ(std::rand(), expected);
}

TEST_F(Hosted, PartTracksFollowChannelChangesAndDeletions) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  const std::vector<POSITION> tracks = Tracks();
  ed->SetPartTrk(0, tracks[1]);  // channel 0
  ed->SetPartTrk(2, tracks[2]);  // channel 2
  // The other track's channel changes: it no longer plays part 2.
  ASSERT_TRUE(doc->BeginEdit(u"Channel"));
  _MPTRACKINFO t{};
  t.channel = 5;
  POSITION track = tracks[2];
  ASSERT_TRUE(doc->SetTrack(&track, &t, 0x20));
  doc->EndEdit(0);
  Apply();
  EXPECT_EQ(ed->GetPartTrk(2), nullptr);
  EXPECT_EQ(ed->GetPartTrk(0), tracks[1]);
  // Deleting the part's track empties its slot.
  ASSERT_TRUE(doc->BeginEdit(u"Delete"));
  ASSERT_TRUE(doc->DeleteTrack(tracks[1]));
  doc->EndEdit(0);
  Apply();
  EXPECT_EQ(ed->GetPartTrk(0), nullptr);
}

TEST_F(Hosted, StyleTracksPlayTheRhythmPartsUntransposedThroughTheArrangersOwnInfoAttachment) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  // Nothing to read on an empty slot: the switch counts as on and cannot be set.
  EXPECT_EQ(ed->GetPartInfo(10), 1);
  EXPECT_FALSE(ed->SetPartInfo(10, 0));
  ASSERT_EQ(ed->CreateStyleTracks(), 9);
  Apply();
  const auto hostTrack = [&](int part) {
    TrackData d;
    EXPECT_TRUE(m_song->GetTrackData(ed->GetPartTrk(part), &d));
    return d;
  };
  const struct {
    int part;
    int info;
  } made[] = {{0, 1}, {8, 0}, {9, 0}, {10, 1}, {15, 1}};
  for (const auto& m : made) {
    SCOPED_TRACE(m.part);
    EXPECT_EQ(ed->GetPartInfo(m.part), m.info);
    EXPECT_EQ(hostTrack(m.part).transposeOn, static_cast<DWORD>(m.info));
  }
  // A switch set by the arranger keeps the rest of the track's settings as the host had them.
  TrackData bass = hostTrack(10);
  bass.playOffset = 12345;
  bass.secondString = "kept";
  ASSERT_TRUE(m_song->BeginUndo("Offset"));
  ASSERT_NE(m_song->SetTrackData(ed->GetPartTrk(10), &bass, TRUE), nullptr);
  m_song->EndUndo(TRUE);
  Apply();
  ASSERT_TRUE(ed->OpenEdit(" "));
  EXPECT_TRUE(ed->SetPartInfo(10, 0));
  ed->CloseEdit(FALSE);
  Apply();
  EXPECT_EQ(ed->GetPartInfo(10), 0);
  const TrackData after = hostTrack(10);
  EXPECT_EQ(after.transposeOn, 0u);
  EXPECT_EQ(after.playOffset, 12345);
  EXPECT_EQ(after.secondString, "kept");
  // The switch is the song's own: it is saved with the track and read back.
  const std::string path = (m_dir / "switches.amq").string();
  SongFileState saved;
  ASSERT_TRUE(SaveAsType(*m_song, path.c_str(), FILETYPE_SONG, saved));
  CBrevanoDoc again;
  SongFileState read;
  ASSERT_TRUE(LoadSongFile(again, path.c_str(), &read));
  std::vector<std::pair<DWORD, DWORD>> switches;  // channel, switch of every track after the conductor
  POSITION t = again.Tracks().GetHeadPosition();
  SongList<CTrack>::GetNext(t);
  for (; t; SongList<CTrack>::GetNext(t)) {
    TrackData d;
    ASSERT_TRUE(again.GetTrackData(t, &d));
    if (d.number > 2) switches.push_back({d.channel, d.transposeOn});
  }
  EXPECT_EQ(switches, (std::vector<std::pair<DWORD, DWORD>>{
                          {0, 1}, {8, 0}, {9, 0}, {10, 0}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}}));
}

TEST_F(Hosted, StateComesBackByTrackNumberAndPortNameWithEveryBlockVisible) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  const std::vector<POSITION> tracks = Tracks();
  ed->SetPartTrk(10, tracks[2]);
  ed->SetPartTrk(3, tracks[1]);
  ed->SetSetupChannel(0);
  CStyleBlk* kept = Place(doc, Style(), 0, 3840);
  CStyleBlk* hidden = Place(doc, Style(), 3840, 7680);
  Apply();
  ASSERT_TRUE(ed->OpenEdit("Delete"));
  ed->RemoveAtStyle(hidden);
  ed->CloseEdit(0);
  Apply();
  const std::vector<BYTE> state = Save(doc);
  EXPECT_FALSE(doc->IsModified());

  CArrangeDoc* back = Connect();
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(Load(back, state), S_OK);
  EXPECT_TRUE(back->IsModified());
  CEditor* e2 = back->GetEditor();
  EXPECT_EQ(e2->GetPartTrk(10), tracks[2]);
  EXPECT_EQ(e2->GetPartTrk(3), tracks[1]);
  EXPECT_EQ(e2->GetSetupChannel(), 0u);
  EXPECT_EQ(*e2->GetPortRef(), *ed->GetPortRef());
  ASSERT_EQ(e2->GetCountStyle(), 1);  // only the visible one was written
  // A second load replaces what the first gave.
  ASSERT_EQ(Load(back, state), S_OK);
  ASSERT_EQ(e2->GetCountStyle(), 1);
  CStyleBlk* blk = nullptr;
  POSITION p = e2->GetHeadStylePos();
  ASSERT_TRUE(e2->GetNextStyle(p, &blk));
  EXPECT_EQ(blk->m_id, kept->m_id);
  EXPECT_EQ(blk->GetSectionName(), "Main A");
  EXPECT_EQ(blk->GetStyleName(), "Test Style");
  EXPECT_EQ(blk->m_lists[16 + 2].size(), kept->m_lists[16 + 2].size());
  EXPECT_EQ(std::memcmp(&blk->m_tables[2], &kept->m_tables[2], sizeof(arrange::ChannelTable)), 0);
  // Its marker is known again: deleting it hides the block.
  ASSERT_TRUE(e2->OpenEdit("Delete"));
  e2->RemoveAtStyle(blk);
  e2->CloseEdit(0);
  Apply();
  EXPECT_EQ(e2->GetCountStyle(), 0);
}

TEST_F(Hosted, AVanishedTrackOrPortLeavesItsPlaceEmpty) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  const std::vector<POSITION> tracks = Tracks();
  doc->GetEditor()->SetPartTrk(3, tracks[2]);
  doc->GetEditor()->SetPartTrk(4, tracks[1]);
  std::vector<BYTE> state = Save(doc);
  ASSERT_TRUE(doc->BeginEdit(u"Delete"));
  ASSERT_TRUE(doc->DeleteTrack(tracks[2]));
  doc->EndEdit(0);
  // The port's name as stored: a length byte, then the name.
  const BYTE length = state[0];
  ASSERT_GT(length, 0);
  state[1] = static_cast<BYTE>(state[1] ^ 0x20);
  CArrangeDoc* back = Connect();
  ASSERT_EQ(Load(back, state), S_OK);
  EXPECT_EQ(back->GetEditor()->GetPartTrk(3), nullptr);
  EXPECT_EQ(back->GetEditor()->GetPartTrk(4), tracks[1]);
  EXPECT_EQ(*back->GetEditor()->GetPortRef(), 0);
}

// Every cut of a saved state fails to load and adds nothing; counts past the bytes left are
// refused before anything is made for them.
TEST_F(Hosted, DamagedStateStreamsFailWithoutAddingAnything) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  doc->GetEditor()->SetPartTrk(3, Tracks()[2]);
  Place(doc, Style(), 0, 3840);
  Apply();
  const std::vector<BYTE> state = Save(doc);
  CArrangeDoc* back = Connect();
  ASSERT_NE(back, nullptr);
  const int port = *back->GetEditor()->GetPortRef();
  for (size_t cut = 0; cut < state.size(); cut += std::max<size_t>(1, state.size() / 97)) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(Load(back, std::vector<BYTE>(state.begin(), state.begin() + static_cast<long>(cut))), E_FAIL);
    EXPECT_EQ(back->GetEditor()->GetCountStyle(), 0);
    EXPECT_EQ(back->GetEditor()->GetPartTrk(3), nullptr);
    EXPECT_EQ(*back->GetEditor()->GetPortRef(), port);
  }
  // The block count, then a list's event count, made huge.
  std::vector<BYTE> big = state;
  const size_t countAt = 1 + state[0] + 16 * 4 + 4;
  big[countAt + 3] = 0x7F;
  EXPECT_EQ(Load(back, big), E_FAIL);
  EXPECT_EQ(back->GetEditor()->GetCountStyle(), 0);
}

// Saved through the song file, the module's own instance comes back with its state.
TEST_F(Hosted, TheModulesInstanceReopensFromTheSongFileWithItsState) {
  Register();
  void* module = dlopen((BinDir() + "/Arrange.so").c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto facts = reinterpret_cast<arrange::ArrangeFactsFn>(dlsym(module, arrange::kArrangeFactsSymbol));
  ASSERT_NE(facts, nullptr);
  // The state a document of this process made, handed to the module's instance.
  CArrangeDoc* doc = Connect();
  doc->GetEditor()->SetPartTrk(10, Tracks()[2]);
  doc->GetEditor()->SetSetupChannel(0);
  Place(doc, Style(), 0, 3840);
  Apply();
  ASSERT_TRUE(OpenModuleInstance(Save(doc)));

  const std::string path = (m_dir / "arranged.amq").string();
  SongFileState saved;
  ASSERT_TRUE(SaveAsType(*m_song, path.c_str(), FILETYPE_SONG, saved));
  ArrangeFacts f{};
  CBrevanoDoc* again = Reopen(path, facts, &f);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(f.styleBlocks, 1);
  EXPECT_EQ(f.setupChannel, 0u);
  POSITION third = again->Tracks().GetHeadPosition();
  for (int i = 0; i < 2; ++i) SongList<CTrack>::GetNext(third);
  EXPECT_EQ(f.partTracks[10], third);
  delete again;
  dlclose(module);
}


// Chords C F G C, one a measure, as chord events of the conductor track, and the melody.
const char* kChordsCsv =
    "0, 0, Header, 1, 3, 480\n"
    "1, 0, Start_track\n1, 0, Tempo, 500000\n1, 0, Time_signature, 4, 2, 24, 8\n"
    "1, 0, Sequencer_specific, 7, 67, 123, 1, 49, 0, 127, 127\n"
    "1, 1920, Sequencer_specific, 7, 67, 123, 1, 52, 0, 127, 127\n"
    "1, 3840, Sequencer_specific, 7, 67, 123, 1, 53, 0, 127, 127\n"
    "1, 5760, Sequencer_specific, 7, 67, 123, 1, 49, 0, 127, 127\n1, 7680, End_track\n"
    "2, 0, Start_track\n2, 0, Note_on_c, 0, 72, 90\n2, 7680, Note_off_c, 0, 72, 0\n2, 7680, End_track\n"
    "3, 0, Start_track\n3, 0, Title_t, \"Bass\"\n3, 0, Program_c, 10, 33\n3, 7680, End_track\n"
    "0, 0, End_of_file\n";

// Playback slices as the host hands them to a plug-in, the output kept.
class Playback : public ArrangeTest {
 protected:
  void SetUp() override {
    ArrangeTest::SetUp();
    if (HasFatalFailure()) return;
    LoadCsv(kChordsCsv);
    AddPorts();
  }
  void Slice(CArrangeDoc* doc, int64_t from, int64_t to, DWORD occasions) {
    IMPClientMode* mode = nullptr;
    doc->GetIdentity()->QueryInterface(IID_IMPClientMode, reinterpret_cast<void**>(&mode));
    PluginSliceTarget target;
    target.mode = mode;
    target.occasions = m_flags;
    HandSliceToPlugin(&m_out, target, from, to, MPTIME_TICKS, 0, occasions, 0, 0);
    mode->Release();
  }
  // The notes played on a part: (tick, key).
  std::vector<std::pair<int64_t, int>> Notes(int part) {
    std::vector<std::pair<int64_t, int>> notes;
    std::lock_guard<std::recursive_mutex> g(m_out.Lock());
    for (POSITION p = m_out.GetHeadPosition(); p; p = m_out.GetNextPosition(p)) {
      const HostEventEntry* e = m_out.EntryAt(p);
      if (e && e->event.kind == MPEVENT_NOTE && e->event.channel == static_cast<DWORD>(part))
        notes.push_back({e->event.time, e->event.bytes[0]});
    }
    return notes;
  }
  CHostEventList m_out{nullptr, 0};
};

TEST_F(Playback, TheBassFollowsTheSongsChordsThroughStartWindowsAndStop) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  ed->SetPartTrk(10, Tracks()[2]);
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(WriteFile("bass.sty", arrange::WriteStyleFile(ArpeggioStyle())).c_str(), 960));
  Place(doc, style, 0, 4 * 3840);
  Settle();
  doc->RebuildChordTable();
  Slice(doc, 0, 0, MPOCCASION_START | MPOCCASION_PLAYBACK);
  for (int64_t t = 0; t < 4 * 3840; t += 960) Slice(doc, t, t + 960, MPOCCASION_PLAYBACK);
  Slice(doc, 4 * 3840, 4 * 3840, MPOCCASION_STOP | MPOCCASION_PLAYBACK);
  const auto counts = doc->GetProcessCounts();
  EXPECT_EQ(counts.start, 1);
  EXPECT_EQ(counts.stop, 1);
  EXPECT_EQ(counts.window, 16);
  // The first note of each measure is the chord's root: C F G C (the bass table transposes).
  std::vector<int> downbeats;
  for (const auto& [tick, key] : Notes(10))
    if (tick % 3840 == 0) downbeats.push_back(key);
  EXPECT_EQ(downbeats, (std::vector<int>{48, 53, 55, 48}));
  // Every note went to the part's track on the arrangement port.
  std::lock_guard<std::recursive_mutex> g(m_out.Lock());
  for (POSITION p = m_out.GetHeadPosition(); p; p = m_out.GetNextPosition(p)) {
    const HostEventEntry* e = m_out.EntryAt(p);
    EXPECT_EQ(e->event.track, Tracks()[2]);
    EXPECT_EQ(e->event.port, static_cast<DWORD>(*ed->GetPortRef()));
  }
}

TEST_F(Playback, AMutedPartAndAPartWithoutATrackPlayNothing) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(WriteFile("bass.sty", arrange::WriteStyleFile(ArpeggioStyle())).c_str(), 960));
  CStyleBlk* blk = Place(doc, style, 0, 3840);
  Settle();
  // No track for part 10.
  Slice(doc, 0, 0, MPOCCASION_START | MPOCCASION_PLAYBACK);
  Slice(doc, 0, 3840, MPOCCASION_PLAYBACK);
  EXPECT_TRUE(Notes(10).empty());
  // A track, but the block mutes the part.
  doc->GetEditor()->SetPartTrk(10, Tracks()[2]);
  blk->SetMute(10, 1);
  Slice(doc, 0, 0, MPOCCASION_START | MPOCCASION_PLAYBACK);
  Slice(doc, 0, 3840, MPOCCASION_PLAYBACK);
  EXPECT_TRUE(Notes(10).empty());
  blk->SetMute(10, 0);
  Slice(doc, 0, 0, MPOCCASION_START | MPOCCASION_PLAYBACK);
  Slice(doc, 0, 3840, MPOCCASION_PLAYBACK);
  EXPECT_EQ(Notes(10).size(), 4u);
}

// The song the program's end-to-end run plays (plugins/arrange/tests/arrange_jack_xvfb.py):
// chords C F G C, the bass track as part 10 under a Main A block over the four measures, the
// loop over the last two, the arrangement on the port the run's MIDI recorder listens on. Saved
// through the host with the module's own instance, to ZEP_ARRANGE_SONG when that is set; read
// back, the instance keeps its block (its port is found by name among the program's devices,
// which this process has none of).
TEST_F(Playback, ASongWithChordsAndAMainABlockIsSavedWithTheModulesInstance) {
  Register();
  void* module = dlopen((BinDir() + "/Arrange.so").c_str(), RTLD_NOW);
  ASSERT_NE(module, nullptr) << dlerror();
  auto facts = reinterpret_cast<arrange::ArrangeFactsFn>(dlsym(module, arrange::kArrangeFactsSymbol));
  ASSERT_NE(facts, nullptr);
  MidiPortData d;
  InitMidiPortData(d);
  d.name = "zepdump:input";
  d.type = PORT_DEVICE;
  d.present = d.open = 1;
  const WORD port = m_song->GetOutputPortMap()->AddPort(new CMidiPort(d));
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  ed->SetPartTrk(10, Tracks()[2]);
  ASSERT_TRUE(ed->SetPort(port));
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(WriteFile("bass.sty", arrange::WriteStyleFile(ArpeggioStyle())).c_str(), 960));
  Place(doc, style, 0, 4 * 3840);
  Settle();
  m_song->SetLocatorRange({TRUE, 2 * 3840, 4 * 3840});
  ASSERT_TRUE(OpenModuleInstance(Save(doc)));
  const char* wanted = std::getenv("ZEP_ARRANGE_SONG");
  const std::string path = wanted && *wanted ? wanted : (m_dir / "arranged.amq").string();
  SongFileState saved;
  ASSERT_TRUE(SaveAsType(*m_song, path.c_str(), FILETYPE_SONG, saved));
  ArrangeFacts f{};
  CBrevanoDoc* again = Reopen(path, facts, &f);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(f.styleBlocks, 1);
  EXPECT_TRUE(again->GetLocatorRange().on);
  delete again;
  dlclose(module);
}

// An expansion writes a track per part into the song, saved as MIDI and read by midicsv: the
// bass on the chords, and two blocks of one style share the part's one new track.
TEST_F(Playback, ExpansionWritesATrackPerPartThatMidicsvReads) {
  ASSERT_TRUE(zep::testing::HaveCommand("midicsv")) << "midicsv (package midicsv) is missing";
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  arrange::CStyleFile style;
  ASSERT_TRUE(style.Read(WriteFile("bass.sty", arrange::WriteStyleFile(ArpeggioStyle())).c_str(), 960));
  CStyleBlk* a = Place(doc, style, 0, 2 * 3840);
  CStyleBlk* b = Place(doc, style, 2 * 3840, 4 * 3840);
  Settle();
  doc->RebuildChordTable();
  const size_t before = Tracks().size();
  arrange::StyleRun run;
  ASSERT_TRUE(ed->OpenEdit("Expand to MIDI Track"));
  a->Expand(ed, &run);
  b->Expand(ed, &run);
  ed->CloseEdit(0);
  ASSERT_EQ(Tracks().size(), before + 1);  // the bass part's one track
  const std::string mid = (m_dir / "expanded.mid").string();
  SongFileState state;
  ASSERT_TRUE(SaveAsType(*m_song, mid.c_str(), FILETYPE_SMF1, state));
  FILE* p = popen(("midicsv '" + mid + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string csv;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) csv.append(buf, n);
  pclose(p);
  // The last track is the bass: its name, its channel 10, and the downbeats C F G C.
  int lastTrack = 0;
  for (size_t at = 0; (at = csv.find("Start_track", at)) != std::string::npos; ++at) ++lastTrack;
  std::istringstream lines(csv);
  std::string line;
  std::vector<int> downbeats;
  bool named = false;
  int division = 0;
  while (std::getline(lines, line)) {
    int track = 0, tick = 0;
    char kind[64] = {};
    if (std::sscanf(line.c_str(), "%d, %d, %63[^,]", &track, &tick, kind) < 3) continue;
    if (std::string(kind) == "Header") std::sscanf(line.c_str(), "%*d, %*d, Header, %*d, %*d, %d", &division);
    if (track != lastTrack) continue;
    if (std::string(kind) == "Title_t" && line.find("Bass") != std::string::npos) named = true;
    int channel = 0, key = 0, velocity = 0;
    if (std::string(kind) == "Note_on_c" && std::sscanf(line.c_str(), "%*d, %*d, Note_on_c, %d, %d, %d", &channel, &key, &velocity) == 3 &&
        velocity > 0) {
      EXPECT_EQ(channel, 10);
      if (division && tick % (4 * division) == 0) downbeats.push_back(key);
    }
  }
  EXPECT_TRUE(named);
  EXPECT_EQ(downbeats, (std::vector<int>{48, 53, 55, 48}));
}

// ---- Style blocks through the "StyleWeaver" transfer ----

// The bytes of the transfer's stream.
std::vector<BYTE> StreamBytes(IStorage* storage) {
  IStream* s = nullptr;
  std::vector<BYTE> out;
  if (FAILED(storage->OpenStream(u"Style", nullptr, STGM_SHARE_EXCLUSIVE | STGM_READ, 0, &s))) return out;
  BYTE buf[4096];
  ULONG n = 0;
  while (SUCCEEDED(s->Read(buf, sizeof buf, &n)) && n) out.insert(out.end(), buf, buf + n);
  s->Release();
  return out;
}

// A transfer of the one block, written into a new storage.
IStorage* Written(CStyleTransform& t, CStyleBlk* blk, DWORD origin = 0) {
  t.m_selected = {blk};
  t.m_origin = origin;
  IStorage* storage = CreateMemoryStorage();
  EXPECT_TRUE(t.WriteToStorage(storage));
  return storage;
}

IStorage* StorageWith(const std::vector<BYTE>& bytes) {
  IStorage* storage = CreateMemoryStorage();
  IStream* s = nullptr;
  storage->CreateStream(u"Style", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, 0, &s);
  ULONG written = 0;
  if (!bytes.empty()) s->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  s->Release();
  return storage;
}

TEST_F(Hosted, TransferredBlocksPasteFromTheirOriginAndNeverBeforeTheSongsStart) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  CEditor* ed = doc->GetEditor();
  CStyleBlk* blk = Place(doc, Style(), 3840, 7680);
  Apply();
  struct Case {
    DWORD origin, at, top;
  } cases[] = {{3840, 0, 0}, {7680, 0, 0}, {3840, 960, 960}, {0, 3840, 7680}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.origin);
    CStyleTransform out;
    IStorage* storage = Written(out, blk, c.origin);
    const std::vector<BYTE> bytes = StreamBytes(storage);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 12),
              (std::vector<BYTE>{0, 0, 0, 0, BYTE(c.origin), BYTE(c.origin >> 8), 0, 0, 1, 0, 0, 0}));
    CStyleTransform in;
    ASSERT_TRUE(in.ReadPreview(storage));
    if (c.origin <= 3840) {
      EXPECT_EQ(in.m_preview, (std::vector<std::pair<DWORD, DWORD>>{{3840 - c.origin, 3840}}));
    }
    const int before = ed->GetCountStyle();
    ASSERT_TRUE(in.Paste(storage, CStyleTransform::kPaste, doc, c.at));
    Apply();
    storage->Release();
    ASSERT_EQ(ed->GetCountStyle(), before + 1);
    bool found = false;
    for (POSITION p = ed->GetHeadStylePos(); p;) {
      CStyleBlk* b = nullptr;
      ed->GetNextStyle(p, &b);
      if (b != blk && b->GetTimeTop() == c.top && b->GetTimeEnd() == c.top + 3840) found = true;
    }
    EXPECT_TRUE(found);
    std::string undo;
    m_song->GetUndoName(&undo);
    EXPECT_EQ(undo, "Paste");
    ASSERT_TRUE(doc->Undo(FALSE));
    Apply();
  }
}

TEST_F(Hosted, AMoveRemovesTheBlocksAndPastesTheCopiesInOneUndoStep) {
  CArrangeDoc* doc = Connect();
  CEditor* ed = doc->GetEditor();
  CStyleBlk* blk = Place(doc, Style(), 0, 3840);
  Apply();
  CStyleTransform t;
  IStorage* storage = Written(t, blk);
  ASSERT_TRUE(t.Paste(storage, CStyleTransform::kMove, doc, 7680));
  storage->Release();
  Apply();
  EXPECT_FALSE(blk->m_visible);
  ASSERT_EQ(ed->GetCountStyle(), 1);
  std::string undo;
  m_song->GetUndoName(&undo);
  EXPECT_EQ(undo, "Move StyleBlock");
  ASSERT_TRUE(doc->Undo(FALSE));
  Apply();
  EXPECT_TRUE(blk->m_visible);
  EXPECT_EQ(ed->GetCountStyle(), 1);
}

TEST_F(Hosted, NoSelectionOffersNothingAndADamagedTransferPastesNothing) {
  CArrangeDoc* doc = Connect();
  CEditor* ed = doc->GetEditor();
  CStyleTransform none;
  EXPECT_EQ(none.CreateDataSource(), nullptr);
  IStorage* empty = CreateMemoryStorage();
  EXPECT_FALSE(none.WriteToStorage(empty));
  EXPECT_FALSE(none.ReadTag(empty));  // no stream
  empty->Release();
  CStyleBlk* blk = Place(doc, Style(), 0, 3840);
  Apply();
  CStyleTransform t;
  IStorage* storage = Written(t, blk);
  std::vector<BYTE> bytes = StreamBytes(storage);
  storage->Release();
  const int before = ed->GetCountStyle();
  for (size_t cut = 8; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 41)) {
    IStorage* cutStorage = StorageWith(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    CStyleTransform in;
    EXPECT_FALSE(in.Paste(cutStorage, CStyleTransform::kPaste, doc, 0)) << cut;
    cutStorage->Release();
  }
  bytes[11] = 0x40;  // a count of a billion blocks
  IStorage* big = StorageWith(bytes);
  CStyleTransform in;
  EXPECT_FALSE(in.Paste(big, CStyleTransform::kPaste, doc, 0));
  big->Release();
  Apply();
  EXPECT_EQ(ed->GetCountStyle(), before);
}

// What a chord copy carries beside the chords: a block transfer of no blocks, which the track
// window reads as one.
TEST_F(Hosted, TheTrackWindowReadsTheArrangersEmptyBlockTransfer) {
  CArrangeDoc* doc = Connect();
  ASSERT_NE(doc, nullptr);
  Place(doc, Style(), 0, 3840);
  Apply();
  CBlockTransform out(doc);
  IStorage* storage = CreateMemoryStorage();
  ASSERT_TRUE(out.Write(storage));
  CTrkBlockTransform in(m_song, nullptr);
  ASSERT_TRUE(in.Read(storage, 0));
  EXPECT_EQ(in.m_blockCount, 0);
  EXPECT_TRUE(in.m_blocks.empty());
  IStorage* sub = nullptr;
  ASSERT_EQ(storage->OpenStorage(kBlockTransformName, nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub), S_OK);
  IStream* header = nullptr;
  ASSERT_EQ(sub->OpenStream(u"BrevanoBlockHeader", nullptr, STGM_SHARE_EXCLUSIVE | STGM_READ, 0, &header), S_OK);
  BYTE bytes[16] = {};
  ULONG n = 0;
  header->Read(bytes, sizeof bytes, &n);
  EXPECT_EQ(n, 16u);
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 4), (std::vector<BYTE>{0, 0, 0, 0}));
  header->Release();
  sub->Release();
  storage->Release();
}

// The module's frame hook in the host: a colour change sent to the window that shows the
// arranger's page is posted to the arranger's frame with its parameters; activation and setting
// changes are not. Each message still reaches that window and the hook installed before the
// module's, which sees the colour change already posted (the module's hook ran first).
struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM w;
  LPARAM l;
  bool alreadyPosted;
};
HWND g_watchedFrame = nullptr;
std::vector<SentMessage> g_sentToContainer;
HWND g_container = nullptr;
LRESULT RecordSent(int code, WPARAM, LPARAM lp) {
  const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lp);
  if (code >= 0 && cwp && g_container && cwp->hwnd == g_container) {
    MSG m{};
    const bool posted = ::PeekMessage(&m, g_watchedFrame, cwp->message, cwp->message, PM_NOREMOVE) != FALSE;
    g_sentToContainer.push_back({cwp->hwnd, cwp->message, cwp->wParam, cwp->lParam, posted});
  }
  return 0;
}
// Installed before any test loads the module, so the module's hook is the newer one.
class EarlierHook : public ::testing::Environment {
 public:
  void SetUp() override { m_hook = ::SetWindowsHookEx(WH_CALLWNDPROC, RecordSent, nullptr, ::GetCurrentThreadId()); }
  void TearDown() override {
    if (m_hook) ::UnhookWindowsHookEx(m_hook);
  }
  HHOOK m_hook = nullptr;
};
auto* const g_earlierHook = static_cast<EarlierHook*>(::testing::AddGlobalTestEnvironment(new EarlierHook));

TEST_F(Hosted, TheHostWindowsColourChangeIsPostedToTheArrangerFrameAndPassedOn) {
  ASSERT_NE(g_earlierHook->m_hook, nullptr);
  zep::testing::CHookedMessagesWnd container;
  CPropertyPageHost host;
  POSITION open = nullptr;
  IPropertyPage* page = ShowModulePage(container, host, &open);
  ASSERT_NE(page, nullptr);
  page->Release();
  const HWND frame = ::GetWindow(host.GetSafeHwnd(), GW_CHILD);
  ASSERT_NE(frame, nullptr);
  g_watchedFrame = frame;
  g_container = container.m_hWnd;
  struct Case {
    UINT message;
    WPARAM w;
    LPARAM l;
    std::vector<UINT> posted;
  } cases[] = {{WM_SYSCOLORCHANGE, 7, 0x1234, {WM_SYSCOLORCHANGE}},
               {WM_ACTIVATE, WA_ACTIVE, 0, {}},
               {WM_SETTINGCHANGE, 0, 0, {}},
               {WM_SYSCOLORCHANGE, 0, 0, {WM_SYSCOLORCHANGE}}};
  for (const Case& c : cases) {
    g_sentToContainer.clear();
    container.seen.clear();
    ::SendMessage(container.m_hWnd, c.message, c.w, c.l);
    std::vector<UINT> posted;
    for (UINT m : {static_cast<UINT>(WM_ACTIVATE), static_cast<UINT>(WM_SETTINGCHANGE), static_cast<UINT>(WM_SYSCOLORCHANGE)}) {
      MSG msg{};
      while (::PeekMessage(&msg, frame, m, m, PM_REMOVE)) {
        posted.push_back(m);
        EXPECT_EQ(std::pair(msg.wParam, msg.lParam), std::pair(c.w, c.l)) << "message " << m;
      }
    }
    EXPECT_EQ(posted, c.posted) << "message " << c.message;
    EXPECT_EQ(container.seen, std::vector<UINT>{c.message});
    ASSERT_EQ(g_sentToContainer.size(), 1u) << "the next hook sees message " << c.message;
    const SentMessage& s = g_sentToContainer[0];
    EXPECT_EQ(std::tuple(s.message, s.w, s.l), std::tuple(c.message, c.w, c.l));
    EXPECT_EQ(s.alreadyPosted, !c.posted.empty()) << "message " << c.message;
  }
  g_container = nullptr;
  g_watchedFrame = nullptr;
  host.ReleasePage();
  host.DestroyWindow();
  container.DestroyWindow();
  Settle();
  EXPECT_TRUE(Song().ClosePlugin(open));
}

// Help from the module's page as the program's plug-in frame asks it (IPropertyPage::Help),
// and the Help menu's Online Manual and Index, open the manual beside the module with the
// desktop's opener (a script on PATH that notes what it was given): the page at its start, and
// at its index. An opener that finds no program for the page brings a box naming the page.
TEST_F(Hosted, HelpOpensTheManualBesideTheModuleOrSaysItCouldNot) {
  const std::filesystem::path manual = std::filesystem::canonical(BinDir() + "/Arrange.html");
  const std::string address = "file://" + manual.string();
  CWnd container;
  CPropertyPageHost host;
  POSITION open = nullptr;
  IPropertyPage* page = ShowModulePage(container, host, &open);
  ASSERT_NE(page, nullptr);
  const HWND frame = ::GetWindow(host.GetSafeHwnd(), GW_CHILD);
  ASSERT_NE(frame, nullptr);
  std::vector<std::string> lines;
  {
    const zep::testing::StandInOpener opener((m_dir / "tools").string());
    EXPECT_EQ(page->Help(nullptr), S_OK);
    ::SendMessage(frame, WM_COMMAND, 57666, 0);  // Help > Online Manual
    ::SendMessage(frame, WM_COMMAND, 57667, 0);  // Help > Index
    lines = opener.WaitFor(3, [] { AfxProcessEvents(20); }, 3000);
  }
  g_boxes.clear();
  AfxSetMessageBoxHook(&RecordBox);
  {
    const zep::testing::StandInOpener noBrowser((m_dir / "nobrowser").string(), 3);
    ::SendMessage(frame, WM_COMMAND, 57667, 0);
    ASSERT_EQ(noBrowser.WaitFor(1, [] { AfxProcessEvents(20); }, 3000).size(), 1u);
    for (int i = 0; i < 150 && g_boxes.empty(); ++i) AfxProcessEvents(20);
  }
  AfxSetMessageBoxHook(nullptr);
  page->Release();
  host.ReleasePage();
  host.DestroyWindow();
  container.DestroyWindow();
  Settle();
  EXPECT_TRUE(Song().ClosePlugin(open));
  // The openers run side by side: they may write in any order.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{address, address, address + "#index"}));
  ASSERT_EQ(g_boxes.size(), 1u);
  EXPECT_EQ(g_boxes[0], "The manual could not be opened:\n" + manual.string());
  std::ifstream in(manual);
  const std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(html.find("id=\"index\""), std::string::npos);
}

}  // namespace
}  // namespace arrangetest
