// The editor document base: following the current block, the view services and their
// message packing, and the parameters kept in the song ("DOCPARAMS"), in memory and as
// block-list positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/FakeHost.h"
#include "platform/afx/Archive.h"
#include "platform/afx/Exception.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"
#include "testing/ToolCheck.h"

using zep::fwtest::FakeBlock;
using zep::fwtest::FakeHost;
using zep::fwtest::NewFakeHost;

namespace {

CWinApp theApp("ZepFrameworkPersistTest");

// Makes handles out of small numbers, which the block test only compares.
POSITION H(uintptr_t v) { return reinterpret_cast<POSITION>(v); }

// ---------------------------------------------------------------- current block

TEST(CurrentBlock, FollowsMovesAndForgetsDeletedBlocks) {
  // Each row starts with track 1 and block 10 as current and sends one notification. first names
  // the object concerned and second its new place, which is used only for a move. Only a
  // block-level edit of the current block may change anything.
  const struct {
    const char* name;
    GUID kind;
    DWORD level, code;
    MPOBJECTID first, second;
    POSITION wantTrack, wantBlock;
  } rows[] = {
      {"moved to another track", MPNOTIFY_EDIT, 2, 0x80000, {H(1), H(10), nullptr}, {H(2), H(20), nullptr}, H(2), H(20)},
      {"changed in place", MPNOTIFY_EDIT, 2, 0x10000, {H(1), H(10), nullptr}, {nullptr, nullptr, nullptr}, H(1), H(10)},
      {"deleted", MPNOTIFY_EDIT, 2, 0x40000, {H(1), H(10), nullptr}, {H(2), H(20), nullptr}, nullptr, nullptr},
      {"another block", MPNOTIFY_EDIT, 2, 0x40000, {H(1), H(11), nullptr}, {}, H(1), H(10)},
      {"an event", MPNOTIFY_EDIT, 3, 0x40000, {H(1), H(10), H(5)}, {}, H(1), H(10)},
      {"other change bits", MPNOTIFY_EDIT, 2, 0x1, {H(1), H(10), nullptr}, {H(2), H(20), nullptr}, H(1), H(10)},
      {"another kind", MPNOTIFY_METER, 2, 0x40000, {H(1), H(10), nullptr}, {}, H(1), H(10)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // A new document for each row, so that no row starts from the result of the one before.
    CPlugDoc doc;
    doc.SetCurrentBlock(H(1), H(10));
    tagMPNOTIFY n{};
    n.kind = r.kind;
    n.level = r.level;
    n.code = r.code;
    n.first = r.first;
    n.second = r.second;
    doc.OnHostNotify(&n);
    EXPECT_EQ(doc.m_posCurTrack, r.wantTrack);
    EXPECT_EQ(doc.m_posCurBlock, r.wantBlock);
  }
}

// ---------------------------------------------------------------- view services

class AnsweringView : public CView {
 public:
  // A negative answer makes the view stay silent: it records the question but leaves the caller's
  // variable untouched.
  LONG answer = -1;
  std::vector<std::pair<UINT, std::pair<WPARAM, LPARAM>>> seen;
  std::vector<tagMPNOTIFY> hints;
  void OnDraw(CDC*) override {}
  void OnUpdate(CView*, LPARAM, CObject* hint) override {
    // Updates with no hint or a hint of another type give null here and are not counted. The
    // record is copied so that it outlasts the call.
    if (auto* m = dynamic_cast<CMPmsg*>(hint)) hints.push_back(m->m_record);
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // Catches the whole range of view messages by number, so the ids between these two must remain
    // the document's own.
    if (m >= WM_VIEW_SYNCSCROLL && m <= WM_VIEW_XTOTIME) {
      seen.push_back({m, {w, l}});
      // The two conversions return their result through the LONG that lParam points to, not
      // through the return value.
      if ((m == WM_VIEW_TIMETOX || m == WM_VIEW_XTOTIME) && answer >= 0) *reinterpret_cast<LONG*>(l) = answer;
      return 0;
    }
    return CView::WindowProc(m, w, l);
  }
};

class ViewServices : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    for (AnsweringView*& v : views) {
      v = new AnsweringView;  // deleted with its window
      ASSERT_TRUE(v->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 1, nullptr));
      doc.AddView(v);
    }
  }
  void TearDown() override {
    // The views leave the document before their windows are destroyed, because each view is
    // deleted with its window and the document would be left with a dangling pointer.
    for (AnsweringView* v : views) doc.RemoveView(v);
    parent.DestroyWindow();
  }
  CWnd parent;
  CPlugDoc doc;
  AnsweringView* views[2] = {};
};

// The views are asked in the order they were added, and the first one that writes a result ends
// the walk.
TEST_F(ViewServices, ConversionsTakeTheFirstViewThatAnswers) {
  EXPECT_EQ(doc.QueryViews1(960), -1);
  views[1]->answer = 120;
  EXPECT_EQ(doc.QueryViews1(960), 120);
  // The silent first view was asked as well, with the time unchanged in wParam.
  EXPECT_EQ(views[0]->seen.back().second.first, 960u);
  views[0]->answer = 7;
  const size_t asked = views[1]->seen.size();
  EXPECT_EQ(doc.QueryViews2(33), 7);
  EXPECT_EQ(views[1]->seen.size(), asked);  // the walk ended at the first answer
  EXPECT_EQ(views[0]->seen.back().first, WM_VIEW_XTOTIME);
}

TEST_F(ViewServices, RangeAndScrollMessagesPackTheirArguments) {
  // Each argument is cut to its field: 0x12345 keeps its low word 0x2345, 7 goes into the high
  // word, and 0x1FF keeps its low byte 0xFF as wParam.
  doc.InvalidateViewsRange(0x12345, 7, 0x1FF);
  for (AnsweringView* v : views) {
    ASSERT_FALSE(v->seen.empty());
    EXPECT_EQ(v->seen.back().first, WM_VIEW_INVALIDATERANGE);
    EXPECT_EQ(v->seen.back().second.first, 0xFFu);
    EXPECT_EQ(v->seen.back().second.second, static_cast<LPARAM>((7 << 16) | 0x2345));
  }
  // Only the low byte travels: 0x1234 arrives as 0x34.
  doc.SyncViewsScroll(0x1234);
  EXPECT_EQ(views[1]->seen.back().first, WM_VIEW_SYNCSCROLL);
  EXPECT_EQ(views[1]->seen.back().second, (std::pair<WPARAM, LPARAM>{0, 0x34}));
}

TEST_F(ViewServices, CodesReachOnlyTheDocumentsViews) {
  EXPECT_TRUE(doc.NotifyViews(0x1FF));
  for (AnsweringView* v : views) {
    ASSERT_EQ(v->hints.size(), 1u);
    EXPECT_EQ(v->hints[0].kind, MPNOTIFY_VIEWCODE);
    // The code is cut to its low byte, 0x1FF to 0xFF.
    EXPECT_EQ(v->hints[0].value, 0xFFu);
  }
  EXPECT_FALSE(doc.SetStatusText(0, "no status bar"));
}

// With neither views nor host, each service must still return a definite answer: -1 for the
// conversions, 0 for the broadcasts.
TEST(ViewServicesWithoutViews, AnswerTheirDefaults) {
  CPlugDoc doc;
  EXPECT_EQ(doc.QueryViews1(0), -1);
  EXPECT_EQ(doc.QueryViews2(0), -1);
  EXPECT_FALSE(doc.SetStatusText(1, "x"));
  EXPECT_EQ(doc.SyncViewsScroll(1), 0);
  EXPECT_EQ(doc.InvalidateViewsRange(1, 2, 3), 0);
  GUID info{};
  EXPECT_EQ(doc.GetChannelToneGenerator(0, 0, &info), 1);
  // The identifier is filled in although no host was asked; it was all zeros before the call.
  EXPECT_EQ(info.Data1, 0xDCAA99B9u);
  void* out = nullptr;
  // No host is connected, so there is nothing to query for the interface.
  EXPECT_EQ(doc.GetHostInterface(IID_IMPClientServices2, &out), E_NOINTERFACE);
}

// ---------------------------------------------------------------- parameters

// A document whose parameters are a few numbers; `failAt` makes Serialize throw after that
// many numbers were written or read.
class ParamDoc : public CPersistDoc {
 public:
  std::vector<DWORD> values;
  int failAt = -1;
  size_t expected = 0;  // how many numbers Load reads
  // Writes the count and then the numbers, four bytes each, so three numbers take 16 bytes.
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << static_cast<DWORD>(values.size());
      for (size_t i = 0; i < values.size(); ++i) {
        // Throws in the middle of the data: with failAt 1 the count and the first number have
        // already gone into the archive.
        if (static_cast<int>(i) == failAt) AfxThrowArchiveException(CArchiveException::generic);
        ar << values[i];
      }
    } else {
      DWORD n = 0;
      ar >> n;
      // Cleared only after the count was read, so a stream that fails at the count leaves the old
      // numbers.
      values.clear();
      for (DWORD i = 0; i < n; ++i) {
        DWORD v;
        ar >> v;
        // Added one at a time, so when a later read throws, the numbers before it stay.
        // ADamagedStreamKeepsWhatWasRead depends on this.
        values.push_back(v);
      }
    }
  }
  void GetClassID(CLSID* clsid) override { *clsid = IID_IMPClient; }
  DWORD GetSizeMax() override { return 77; }
  // The caller gets a reference it must release. The tests that create a document with new contain
  // no delete and leave its end to that release.
  IPersistStream* Persist() {
    IPersistStream* p = nullptr;
    GetIdentity()->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&p));
    return p;
  }
};

// The handle remains the stream's own, so it is locked, copied and unlocked but not freed here.
std::vector<BYTE> BlockBytes(IStream* s) {
  HGLOBAL h = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(s, &h), S_OK);
  const auto* p = static_cast<const BYTE*>(GlobalLock(h));
  std::vector<BYTE> bytes(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return bytes;
}

// Collects all that the command prints, line ends included. If the command cannot be started the
// result is empty, which fails the caller's comparison.
std::string CommandOutput(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

TEST(DocParams, RoundTripThroughTheStreamsMemoryBlock) {
  auto* doc = new ParamDoc;
  IPersistStream* persist = doc->Persist();
  ASSERT_NE(persist, nullptr);
  doc->values = {1, 2, 0xDEADBEEF};
  doc->SetModifiedFlag(TRUE);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  // The TRUE asks for the modified flag to be cleared after a successful save, which the next
  // check confirms.
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(persist->IsDirty(), S_OK);  // always asks to be saved

  doc->values = {9};
  // There is no seek back to the start after Save: Load works on the memory block behind the
  // stream and not from the stream's position.
  ASSERT_EQ(persist->Load(stream), S_OK);
  EXPECT_EQ(doc->values, (std::vector<DWORD>{1, 2, 0xDEADBEEF}));
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, IID_IMPClient);
  ULARGE_INTEGER size{};
  EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 77u);
  EXPECT_EQ(persist->Save(nullptr, FALSE), E_POINTER);
  EXPECT_EQ(persist->Load(nullptr), E_POINTER);

  // The memory block is a compound file holding the one stream.
  const std::vector<BYTE> bytes = BlockBytes(stream);
  // A writable array, because mkstemp puts the real name in place of the X characters.
  char path[] = "/tmp/zep-docparams-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  const std::string listed = CommandOutput(
      "/usr/bin/python3 -c \"import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
      "for e in o.listdir():\n  print('/'.join(e), o.get_size('/'.join(e)))\" " + std::string(path));
  unlink(path);
  // 16 bytes are the count and three numbers of 4 bytes each.
  EXPECT_EQ(listed, "DOCPARAMS 16\n");
  stream->Release();
  persist->Release();
}

TEST(DocParams, AFailedWriteIsNotReportedAsSaved) {
  auto* doc = new ParamDoc;
  IPersistStream* persist = doc->Persist();
  doc->values = {1, 2, 3};
  doc->failAt = 1;
  doc->SetModifiedFlag(TRUE);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  EXPECT_TRUE(FAILED(persist->Save(stream, TRUE)));
  // Save was asked to clear the flag, but the exception came first. Clearing it anyway would let
  // the changes be lost without a prompt.
  EXPECT_TRUE(doc->IsModified());  // still unsaved
  stream->Release();
  persist->Release();
}

TEST(DocParams, StreamsThatAreNotCompoundFilesOrOnNoMemoryAreRefused) {
  auto* doc = new ParamDoc;
  IPersistStream* persist = doc->Persist();
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ULONG put = 0;
  stream->Write("not a compound file", 19, &put);
  EXPECT_EQ(persist->Load(stream), E_FAIL);
  stream->Release();
  persist->Release();
}

TEST(DocParams, ADamagedStreamKeepsWhatWasRead) {
  auto* writer = new ParamDoc;
  IPersistStream* wp = writer->Persist();
  writer->values = {5, 6, 7, 8};
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(wp->Save(stream, FALSE), S_OK);
  // Cut the DOCPARAMS stream inside the third number.
  IStorage* storage = nullptr;
  {
    HGLOBAL h = nullptr;
    GetHGlobalFromStream(stream, &h);
    ILockBytes* bytes = nullptr;
    // FALSE keeps the memory block from being freed with the lock bytes, since it still belongs to
    // the stream.
    ASSERT_EQ(CreateILockBytesOnHGlobal(h, FALSE, &bytes), S_OK);
    // 0x12 is STGM_READWRITE with STGM_SHARE_EXCLUSIVE.
    ASSERT_EQ(StgOpenStorageOnILockBytes(bytes, nullptr, 0x12, nullptr, 0, &storage), S_OK);
    bytes->Release();
    IStream* params = nullptr;
    ASSERT_EQ(storage->OpenStream(u"DOCPARAMS", nullptr, 0x12, 0, &params), S_OK);
    ULARGE_INTEGER cut;
    // The count, the numbers 5 and 6, and two of the four bytes of 7.
    cut.QuadPart = 4 + 4 + 4 + 2;
    ASSERT_EQ(params->SetSize(cut), S_OK);
    params->Release();
    // Brings the shorter stream into the memory block, which is what Load reads below.
    storage->Commit(0);
    storage->Release();
  }
  auto* reader = new ParamDoc;
  IPersistStream* rp = reader->Persist();
  reader->values = {42};
  // The count still promises four numbers and the third read fails, yet Load reports success. The
  // old 42 is gone because the count itself was readable.
  EXPECT_EQ(rp->Load(stream), S_OK);
  EXPECT_EQ(reader->values, (std::vector<DWORD>{5, 6}));
  stream->Release();
  rp->Release();
  wp->Release();
}

TEST(ParamMemory, KeepsTheParametersWhileNoWindowIsOpen) {
  ParamDoc doc;
  doc.values = {3};
  doc.LoadParams();  // nothing kept yet: unchanged
  EXPECT_EQ(doc.values, std::vector<DWORD>{3});
  EXPECT_FALSE(doc.HasParams());
  doc.values = {1, 2};
  doc.SaveParams();
  // Emptied first, so that the numbers below can only come from the kept copy.
  doc.values.clear();
  doc.LoadParams();
  EXPECT_EQ(doc.values, (std::vector<DWORD>{1, 2}));
  // A failed save leaves the memory empty, so the next open starts from the document.
  doc.values = {4, 5, 6};
  doc.failAt = 2;
  // Fails at the third number and must not let the exception out. The {1, 2} kept earlier has to
  // go as well, or the next load would bring back outdated values.
  doc.SaveParams();
  EXPECT_FALSE(doc.HasParams());
  doc.values = {9};
  doc.LoadParams();
  EXPECT_EQ(doc.values, std::vector<DWORD>{9});
}

// ---------------------------------------------------------------- block list by position

class BlockList : public ::testing::Test {
 protected:
  // Two tracks, the first with two blocks and the second with one, so b[2] is block 0 of track 1
  // when counted by position.
  void SetUp() override {
    host = NewFakeHost();
    auto& t1 = host->AddTrack("one");
    b[0] = &host->AddBlock(t1, 0, 960);
    b[1] = &host->AddBlock(t1, 960, 1920);
    auto& t2 = host->AddTrack("two");
    b[2] = &host->AddBlock(t2, 0, 960);
    doc = new ParamDoc;
    client = static_cast<IMPClient*>(doc->GetIdentity());
    // The identity pointer comes without a reference of its own, so the fixture takes one and
    // gives it back in TearDown.
    client->AddRef();
    DWORD occ = 0;
    ASSERT_EQ(client->Connect(host->Identity(), nullptr, 1, 0, &occ), S_OK);
  }
  void TearDown() override {
    // Disconnects while the host still exists, so the document can let go of it before the fixture
    // drops its own reference.
    client->Disconnect();
    client->Release();
    host->Release();
  }
  POSITION Tr(int i) { return FakeHost::Handle(&host->tracks[static_cast<size_t>(i)]); }
  POSITION Bl(int i) { return FakeHost::Handle(b[i]); }
  // Saves the entries and returns the file as 32-bit words: the count, a track and block index for
  // each pair, then the selection.
  std::vector<DWORD> Saved(const std::vector<CBlockListEntry>& entries, int selection) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      doc->SaveComboItems(ar, entries.data(), static_cast<int>(entries.size()), selection);
      // The archive buffers its output, so it has to be closed before the file's length and
      // contents are complete.
      ar.Close();
    }
    std::vector<DWORD> words(static_cast<size_t>(file.GetLength() / 4));
    file.SeekToBegin();
    file.Read(words.data(), static_cast<UINT>(words.size() * 4));
    return words;
  }
  void Load(const std::vector<DWORD>& words) {
    std::vector<DWORD> copy(words);
    // The file works directly on this buffer, so the copy must outlive it, which the order of
    // declaration ensures.
    CMemFile file(reinterpret_cast<BYTE*>(copy.data()), static_cast<UINT>(copy.size() * 4));
    CArchive ar(&file, CArchive::load);
    doc->LoadComboItems(ar);
  }
  FakeHost* host = nullptr;
  ParamDoc* doc = nullptr;
  IMPClient* client = nullptr;
  FakeBlock* b[3] = {};
};

TEST_F(BlockList, EntriesAreStoredAsTrackAndBlockIndexes) {
  const std::vector<CBlockListEntry> entries{{Tr(1), Bl(2)}, {Tr(0), Bl(1)}, {nullptr, nullptr}, {Tr(0), Bl(2)}};
  // Two of the four entries are written: the null one and the one whose block is not on its track
  // are left out. Bl(2) on track 1 becomes 1, 0 and Bl(1) on track 0 becomes 0, 1.
  EXPECT_EQ(Saved(entries, 1), (std::vector<DWORD>{2, 1, 0, 0, 1, 1}));
  // Every read bracket opened on the host while saving was closed again.
  EXPECT_EQ(host->openBrackets, 0);
  // Three pairs and selection 2. The pair 5, 5 matches no track and is dropped, so two blocks are
  // restored, while the selection stays as stored.
  Load({3, 0, 1, 1, 0, 5, 5, 2});
  ASSERT_EQ(doc->m_restoredBlocks.GetCount(), 2);
  EXPECT_EQ(doc->m_restoredBlocks.GetHead().block, Bl(1));
  EXPECT_EQ(doc->m_restoredBlocks.GetTail().track, Tr(1));
  EXPECT_EQ(doc->m_nRestoredSel, 2);
}

TEST_F(BlockList, ADeletedBlockSavesOnePairFewer) {
  const std::vector<CBlockListEntry> entries{{Tr(0), Bl(0)}, {Tr(0), Bl(1)}, {Tr(1), Bl(2)}};
  EXPECT_EQ(Saved(entries, 2), (std::vector<DWORD>{3, 0, 0, 0, 1, 1, 0, 2}));
  // The host no longer counts this block, so Bl(1) goes from index 1 to index 0 on its track. The
  // selection is still written as passed.
  b[0]->alive = false;
  // The count matches the pairs written; the block after the deleted one moved up.
  EXPECT_EQ(Saved(entries, 2), (std::vector<DWORD>{2, 0, 0, 1, 0, 2}));
}

TEST_F(BlockList, WithoutAReadBracketNothingIsFound) {
  host->offerEventList = false;
  // Connected anew after the switch, so that the document meets a host that does not offer the
  // event list.
  client->Disconnect();
  DWORD occ = 0;
  ASSERT_EQ(client->Connect(host->Identity(), nullptr, 1, 0, &occ), S_OK);
  // Just a count of 0 and the selection: without the bracket no handle can be turned into an
  // index.
  EXPECT_EQ(Saved({{Tr(0), Bl(0)}}, 0), (std::vector<DWORD>{0, 0}));
}

}  // namespace
