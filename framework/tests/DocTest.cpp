// The framework's lists and view hints, and the plug-in side document against the small host:
// connection and its refusals, brackets and their guards, record fix-up, meters, positions,
// notifications, selection walks and the document's lifetime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/doc/PlugSysDoc.h"
#include "framework/tests/support/FakeHost.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"
#include "platform/com/Module.h"

using zep::fwtest::FakeBlock;
using zep::fwtest::FakeEvent;
using zep::fwtest::FakeHost;
using zep::fwtest::NewFakeHost;

namespace {

// Checks the framework's lists, its view hints and the plug-in side document. The lists and hints
// are used directly. The document is a TestDoc whose hooks can refuse a connection and note the
// module state, and it is driven through its COM face by the Document fixture. On the other side a
// fake host holds the song and records brackets, writes and selection calls, so a test compares
// what the document answered with what reached the host. Song tests fill the host, connect, and
// open a read or edit bracket before they touch records.
CWinApp theApp("ZepFrameworkDocTest");

// ---------------------------------------------------------------- lists

struct TimedItem : CEventPtrItem {
  // Tells items with equal times apart in the expected orders.
  int tag;
};

// GetNext returns the item at p and moves p on, to null after the tail. The cast is unchecked, so
// the list may hold nothing but TimedItems.
std::vector<int> Tags(const CEventPtrList& l) {
  std::vector<int> out;
  for (POSITION p = l.GetHeadPosition(); p;) out.push_back(static_cast<TimedItem*>(l.GetNext(p))->tag);
  return out;
}

// The times 10, 5, 10 come in as tags 1, 2, 3. The 5 goes to the front and the second 10 behind
// the first, which gives 2, 1, 3.
TEST(EventPtrList, InsertsInTimeOrderAfterEqualTimes) {
  CEventPtrList list;
  TimedItem a{{0, 10}, 1}, b{{0, 5}, 2}, c{{0, 10}, 3};
  POSITION pos = nullptr;
  // The position is read as the place to start from, null for none, and is set to the node of the
  // new item.
  ASSERT_TRUE(list.InsertSorted(pos, &a));
  EXPECT_EQ(pos, list.GetHeadPosition());  // into an empty list
  for (TimedItem* item : {&b, &c}) {
    pos = nullptr;
    list.InsertSorted(pos, item);
    EXPECT_EQ(list.GetAt(pos), item);
  }
  EXPECT_EQ(Tags(list), (std::vector<int>{2, 1, 3}));

  // A run of ascending times continues from the last position.
  CEventPtrList run;
  // Filled completely before any address is taken: growing the vector later would move the items
  // and leave the list with stale pointers.
  std::vector<TimedItem> items;
  for (int i = 0; i < 5; ++i) items.push_back({{0, i * 10}, i});
  pos = nullptr;
  // The position is not reset between calls, so each search starts at the item inserted before.
  for (TimedItem& i : items) run.InsertSorted(pos, &i);
  EXPECT_EQ(Tags(run), (std::vector<int>{0, 1, 2, 3, 4}));
  TimedItem early{{0, 15}, 9};
  // Started from the head, 15 has to pass 0 and 10 and stop before 20, the item with tag 2.
  pos = run.GetHeadPosition();
  run.InsertSorted(pos, &early);
  EXPECT_EQ(Tags(run), (std::vector<int>{0, 1, 9, 2, 3, 4}));
}

// Its destructor counts, so a test can tell when the last reference to an attachment was released.
class CountedAttachment : public zep::com::Implements<IUnknown> {
 public:
  explicit CountedAttachment(int* released) : m_released(released) {}
  ~CountedAttachment() override { ++*m_released; }
  int* m_released;
};

// An audio record gets a path, a data kind a data block, a note neither. The payloads come from
// the COM task allocator, the one their new owner frees them with.
tagMPEVENT* NewRecord(DWORD kind, int* released) {
  auto* r = new tagMPEVENT{};
  r->kind = kind;
  if (kind == MPEVENT_AUDIO) r->path = static_cast<WCHAR*>(CoTaskMemAlloc(16));
  else if (IsDataEventKind(kind)) r->data = static_cast<BYTE*>(CoTaskMemAlloc(32));
  auto* a = new CountedAttachment(released);
  // This is the reference the record owns. No other is taken, so giving it back deletes the
  // attachment and raises the count.
  a->AddRef();
  r->attach = a;
  return r;
}

// Four records go in. Removing the head and the tail releases one attachment each, and the end of
// the scope releases the remaining two. Removal and destruction thus both have to free what a
// record carries.
TEST(EventRecordList, OwnsItsRecordsPayloadsAndAttachments) {
  int released = 0;
  {
    CEventRecordList list(10);
    for (DWORD kind : {MPEVENT_NOTE, MPEVENT_SYSEX, MPEVENT_AUDIO, MPEVENT_META}) list.AddTail(NewRecord(kind, &released));
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_EQ(released, 1);
    list.RemoveAt(list.GetTailPosition());
    EXPECT_EQ(released, 2);
  }  // the rest go with the list (the leak check sees the payloads)
  EXPECT_EQ(released, 4);
  CEventRecordList last;
  last.AddTail(NewRecord(MPEVENT_SYSEX, &released));
  last.RemoveAt(last.GetHeadPosition());
  EXPECT_TRUE(last.IsEmpty());
  EXPECT_EQ(released, 5);
}

// Clearing gives back the payload and the attachment but not the record, which the caller still
// deletes. The pointers have to be null afterwards, or a second clear would free them again.
TEST(EventRecordList, ClearingARecordLeavesItEmpty) {
  int released = 0;
  for (DWORD kind : {MPEVENT_NOTE, MPEVENT_SYSEXCONT, MPEVENT_AUDIO}) {
    tagMPEVENT* r = NewRecord(kind, &released);
    ClearEventRecord(r);
    EXPECT_EQ(r->kind, MPEVENT_EMPTY);
    EXPECT_EQ(r->attach, nullptr);
    if (kind != MPEVENT_NOTE) {
      EXPECT_EQ(r->data, nullptr);
    }
    delete r;
  }
  EXPECT_EQ(released, 3);
}

TEST(OwnedObList, DeletesThroughVirtualDestructors) {
  // Static because a local class cannot use the automatic variables of the function around it.
  static int deleted = 0;
  struct Counted : CObject {
    ~Counted() override { ++deleted; }
  };
  {
    COwnedObList list;
    for (int i = 0; i < 3; ++i) list.AddTail(new Counted);
    // The list knows its items as CObject pointers, so the count rises only if the deletion goes
    // through the virtual destructor. One goes here, two with the list.
    list.RemoveAt(list.GetHeadPosition());
    EXPECT_EQ(deleted, 1);
  }
  EXPECT_EQ(deleted, 3);
}

// The name lies between the first newline and the second, or the end of the text. A text without a
// newline stays whole, and one that ends at its first newline gives an empty name. Spaces are
// kept: "\nRepeat \nEdit" gives "Repeat " with its blank.
TEST(CommandNames, ShortNameIsTheSecondLine) {
  const struct {
    const char* text;
    const char* name;
  } rows[] = {
      {"Widen the grid distance\nGrid Up\nGrid", "Grid Up"},
      {"Repeat ", "Repeat "},
      {"Prompt only\n", ""},
      {"Prompt\nName", "Name"},
      {"\nRepeat \nEdit", "Repeat "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    CString s(r.text);
    // The function cuts the string in place, while CCmdNameString builds the name from the
    // resource text; both have to agree.
    ExtractCommandName(s);
    EXPECT_STREQ(s, r.name);
    EXPECT_STREQ(CCmdNameString(r.text), r.name);
  }
}

// Both b and c name y, and the search from the head has to stop at b. An object that no record
// names, and null, give null.
TEST(ObjectLookup, FindsTheFirstRecordNamingTheObject) {
  int x = 0, y = 0;
  CObjectItem a{1, 0, &x}, b{2, 0, &y}, c{3, 0, &y};
  CPtrList list;
  list.AddTail(&a);
  POSITION pb = list.AddTail(&b);
  list.AddTail(&c);
  EXPECT_EQ(FindItemByObject(list, &y), &b);
  EXPECT_EQ(FindNodeByObject(list, &y), pb);
  EXPECT_EQ(FindItemByObject(list, &list), nullptr);
  EXPECT_EQ(FindNodeByObject(list, nullptr), nullptr);
}

// ---------------------------------------------------------------- view hints

TEST(ViewHints, MessageKeepsTheWholeRecord) {
  tagMPNOTIFY r;
  auto* bytes = reinterpret_cast<unsigned char*>(&r);
  // Neighbouring bytes differ (1, 8, 15 and so on), so a field that was dropped, shifted or cut
  // short would show in the comparison. Padding is filled as well.
  for (size_t i = 0; i < sizeof r; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  CMPmsg msg(r);
  EXPECT_EQ(std::memcmp(&msg.m_record, &r, sizeof r), 0);
  EXPECT_TRUE(msg.IsKindOf(RUNTIME_CLASS(CMPmsg)));
  // The message hint and the queued change hints are separate classes, so a view can tell them
  // apart by runtime class.
  EXPECT_FALSE(msg.IsKindOf(RUNTIME_CLASS(CNotifyObj)));
}

// The level says how many ids have to agree: 1 the track, 2 track and block, 3 the event too.
// Level 2 with track 1 and block 10 drops values 0 and 1 but keeps 3, whose block handle is also
// 10 but lies in track 2. Levels 0 and 4 drop nothing.
TEST(ViewHints, RemoveMatchingDropsHintsOfTheObjectAndWhatIsInsideIt) {
  auto h = [](uintptr_t v) { return reinterpret_cast<POSITION>(v); };
  const MPOBJECTID event{h(1), h(10), h(100)}, otherEvent{h(1), h(10), h(101)}, otherBlock{h(1), h(11), nullptr},
      otherTrack{h(2), h(10), nullptr};
  const struct {
    int level;
    MPOBJECTID ids;
    std::vector<int> kept;  // values of the hints left
  } rows[] = {
      {1, {h(1), nullptr, nullptr}, {3}},
      {2, {h(1), h(10), nullptr}, {2, 3}},
      {3, event, {1, 2, 3}},
      {4, event, {0, 1, 2, 3}},
      {0, event, {0, 1, 2, 3}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.level);
    CNotifyObjList list;
    list.AddTail(new CNotifyObj(NOTIFYOBJ_CHANGED, &event, 0));
    // A selection hint is matched by its ids just as the change hints are.
    list.AddTail(new CSelectNotifyObj(NOTIFYOBJ_SELECTION, &otherEvent, 1, -1, -1, -1, -1));
    list.AddTail(new CNotifyObj(NOTIFYOBJ_CHANGED, &otherBlock, 2));
    list.AddTail(new CNotifyObj(NOTIFYOBJ_CHANGED, &otherTrack, 3));
    MPOBJECTID ids = r.ids;
    // Level 3 is run with the other event in place of the row's ids: value 1 goes, while 0, 2 and
    // 3 stay.
    if (r.level == 3) ids = otherEvent;
    list.RemoveMatching(r.level, &ids);
    std::vector<int> kept;
    for (POSITION p = list.GetHeadPosition(); p;) kept.push_back(list.GetNext(p)->m_value);
    std::vector<int> want = r.kept;
    if (r.level == 3) want = {0, 2, 3};
    EXPECT_EQ(kept, want);
  }
  CNotifyObjList empty;
  empty.RemoveMatching(1, &event);
  EXPECT_TRUE(empty.IsEmpty());
}

// ---------------------------------------------------------------- the document

class RecordingView : public CView {
 public:
  std::vector<tagMPNOTIFY> hints;
  std::vector<std::pair<WPARAM, LPARAM>> positions;
  void OnDraw(CDC*) override {}
  // Hints of other classes, and updates with no hint, are passed over.
  void OnUpdate(CView*, LPARAM, CObject* hint) override {
    if (auto* m = dynamic_cast<CMPmsg*>(hint)) hints.push_back(m->m_record);
  }
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    // Noted first and then handed on, so the view still handles the message as usual.
    if (m == WM_MP_POSITION) positions.push_back({w, l});
    return CView::WindowProc(m, w, l);
  }
};

// A document whose hooks the test steers, counting its deletion.
class TestDoc : public CPlugSysDoc {
 public:
  // Static so that it can be read after the document is gone.
  static int deleted;
  BOOL ready = TRUE;
  HRESULT connectResult = S_OK;
  std::vector<AFX_MODULE_STATE*> statesSeen;  // at connection, notification and position
  ~TestDoc() override { ++deleted; }
  void OnHostNotify(const tagMPNOTIFY* record) override {
    statesSeen.push_back(AfxGetModuleState());
    CPlugSysDoc::OnHostNotify(record);
  }
  void PostToViews(int64_t position) override {
    statesSeen.push_back(AfxGetModuleState());
    CPlugSysDoc::PostToViews(position);
  }
  BOOL IsReady() override { return ready; }
  HRESULT OnConnect(IUnknown* host, DWORD mode, DWORD reserved, DWORD* occasions) override {
    statesSeen.push_back(AfxGetModuleState());
    // The base hook runs even when a failure is to be returned, so the refusal comes after it has
    // done its work and Connect has to undo that.
    HRESULT hr = CPlugSysDoc::OnConnect(host, mode, reserved, occasions);
    return FAILED(connectResult) ? connectResult : hr;
  }
};
int TestDoc::deleted = 0;

class Document : public ::testing::Test {
 protected:
  void SetUp() override {
    host = NewFakeHost();
    doc = new TestDoc;
    // A downcast that relies on the identity pointer being the document's IMPClient face.
    client = static_cast<IMPClient*>(doc->GetIdentity());
    // The fixture's own reference. TearDown gives it back, and with it the document goes.
    client->AddRef();
  }
  void TearDown() override {
    if (client) {
      // While connected, document and host hold references to each other; Disconnect drops both
      // sides before the releases. It also runs for a document that never connected or has already
      // disconnected.
      client->Disconnect();
      client->Release();
    }
    host->Release();
  }
  HRESULT Connect(DWORD mode = 1) {
    // Starts with bits set, so that the 0 expected after success has to have been written by
    // Connect.
    DWORD occasions = 0xFFFF;
    HRESULT hr = client->Connect(host->Identity(), nullptr, mode, 0, &occasions);
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(occasions, 0u);
    }
    return hr;
  }
  // Two tracks: the first with two blocks (the second selected, holding selected events),
  // the second with one selected block.
  void FillSong() {
    auto& t1 = host->AddTrack("one");
    b1 = &host->AddBlock(t1, 0, 3840);
    b2 = &host->AddBlock(t1, 3840, 7680);
    b2->selected = true;
    // Events at 0, 240, 480 and 720 ticks, of which the first and third are selected.
    for (int i = 0; i < 4; ++i) host->AddEvent(*b2, i * 240).selected = (i % 2 == 0);
    auto& t2 = host->AddTrack("two");
    b3 = &host->AddBlock(t2, 960, 1920);
    b3->selected = true;
    // Left unselected inside a selected block: b3 belongs in a walk of the blocks but not in a
    // walk of the events. Its data gives the record a payload to free.
    host->AddEvent(*b3, 0, MPEVENT_SYSEX).data = {0xF0, 0xF7};
  }
  POSITION H(const void* p) { return FakeHost::Handle(p); }

  FakeHost* host = nullptr;
  TestDoc* doc = nullptr;
  IMPClient* client = nullptr;
  FakeBlock *b1 = nullptr, *b2 = nullptr, *b3 = nullptr;
};

TEST_F(Document, ItsEntriesRunInTheStateOfItsModule) {
  auto* d = static_cast<TestDoc*>(doc);
  EXPECT_EQ(d->m_pModuleState, AfxGetAppModuleState()) << "made by the program here";
  AFX_MODULE_STATE module;
  // A state of its own, different from the program's, so that an entry which did not switch would
  // be noticed. It has to be in place before Connect, the first entry recorded.
  d->m_pModuleState = &module;
  ASSERT_EQ(Connect(), S_OK);
  host->FireNotify(tagMPNOTIFY{});
  host->FirePosition(10);
  // One each from connection, notification and position. The position 10 counts because it is not
  // negative.
  ASSERT_EQ(d->statesSeen.size(), 3u);
  for (AFX_MODULE_STATE* seen : d->statesSeen) EXPECT_EQ(seen, &module);
  EXPECT_EQ(AfxGetSwitchedModuleState(), nullptr) << "switched back after each";
}

TEST_F(Document, ConnectRefusalsKeepNothing) {
  const ULONG before = host->Refs();
  const struct {
    const char* name;
    DWORD mode;
    bool nullOccasions;
    bool ready;
    HRESULT connectResult;
    HRESULT want;
  } rows[] = {
      {"mode bit 0 clear", 0, false, true, S_OK, E_FAIL},
      {"no occasion word", 1, true, true, S_OK, E_POINTER},
      {"not ready", 1, false, false, S_OK, E_FAIL},
      {"connection hook fails", 3, false, true, E_UNEXPECTED, E_FAIL},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    doc->ready = r.ready;
    doc->connectResult = r.connectResult;
    DWORD occasions = 0;
    EXPECT_EQ(client->Connect(host->Identity(), nullptr, r.mode, 0, r.nullOccasions ? nullptr : &occasions), r.want);
    // The same document goes through the rows, so a reference or sink left behind by one refusal
    // would also spoil the next.
    EXPECT_EQ(host->Refs(), before);
    EXPECT_EQ(host->NotifySinks(), 0u);
    EXPECT_EQ(host->PositionSinks(), 0u);
    EXPECT_EQ(doc->m_pEventList, nullptr);
    EXPECT_EQ(doc->m_pHost, nullptr);
    EXPECT_EQ(doc->m_dwNotifyCookie, 0u);
  }
  EXPECT_EQ(client->Connect(nullptr, nullptr, 1, 0, nullptr), E_POINTER);
}

// A document serves one host: a second connection is refused and the first stays as it was.
TEST_F(Document, ASecondConnectIsRefusedAndKeepsTheFirstHost) {
  ASSERT_EQ(Connect(), S_OK);
  const ULONG refs = host->Refs();
  FakeHost* other = NewFakeHost();
  const ULONG otherRefs = other->Refs();
  DWORD occasions = 0;
  for (FakeHost* h : {host, other}) {
    EXPECT_EQ(client->Connect(h->Identity(), nullptr, 1, 0, &occasions), E_UNEXPECTED);
    // Even without the occasion word the answer is E_UNEXPECTED, not E_POINTER: an existing
    // connection is tested for before the argument.
    EXPECT_EQ(client->Connect(h->Identity(), nullptr, 1, 0, nullptr), E_UNEXPECTED);
  }
  EXPECT_EQ(host->Refs(), refs);
  EXPECT_EQ(other->Refs(), otherRefs);
  EXPECT_EQ(host->NotifySinks(), 1u);
  EXPECT_EQ(host->PositionSinks(), 1u);
  EXPECT_EQ(other->NotifySinks(), 0u);
  EXPECT_EQ(doc->m_pHost, host->Identity());
  other->Release();
}

TEST_F(Document, ConnectKeepsTheHostsInterfacesAndAdvisesBothSinks) {
  const ULONG before = host->Refs();
  ASSERT_EQ(Connect(), S_OK);
  EXPECT_NE(doc->m_pEventList, nullptr);
  EXPECT_NE(doc->m_pClientInfo, nullptr);
  EXPECT_NE(doc->m_pTimeInfo, nullptr);
  EXPECT_EQ(host->NotifySinks(), 1u);
  EXPECT_EQ(host->PositionSinks(), 1u);
  EXPECT_GT(host->Refs(), before);
  EXPECT_EQ(client->Disconnect(), S_OK);
  // References are compared with the count before connecting, so an interface kept by mistake
  // would show here.
  EXPECT_EQ(host->Refs(), before);
  EXPECT_EQ(host->NotifySinks(), 0u);
  EXPECT_EQ(host->PositionSinks(), 0u);
  EXPECT_EQ(client->Disconnect(), S_OK);  // again: nothing left to undo
}

TEST_F(Document, AHostWithoutTheSongInterfacesStillConnects) {
  // With the event list and time interfaces withheld, track reads, read brackets and time
  // conversion have to fail instead of calling through a null pointer.
  host->offerEventList = host->offerTimeInfo = false;
  // Without connection points there is nothing to advise, so the cookie stays 0.
  host->offerPoints = false;
  ASSERT_EQ(Connect(), S_OK);
  EXPECT_EQ(doc->m_dwNotifyCookie, 0u);
  POSITION t = nullptr, next = nullptr;
  _MPTRACKINFO rec{};
  EXPECT_FALSE(doc->GetFirstTrack(&t, &rec, &next, 31));
  EXPECT_FALSE(doc->BeginAccess());
  int64_t out = 0;
  EXPECT_FALSE(doc->ConvertTime(0, 1, 0, &out, 2, 0));
  MPMETER m{};
  EXPECT_TRUE(doc->GetMeter(0, &m));  // song values are there
}

TEST_F(Document, HostInterfacesAreHandedOnOnlyOnceKept) {
  // Starts as a non-null value to show that a refusal sets the result to null.
  IUnknown* out = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(doc->GetHostInterface(IID_IMPEventList, reinterpret_cast<void**>(&out)), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(Connect(), S_OK);
  const ULONG before = host->Refs();
  ASSERT_EQ(doc->GetHostInterface(IID_IMPTimeInfo, reinterpret_cast<void**>(&out)), S_OK);
  EXPECT_EQ(out, static_cast<IMPTimeInfo*>(host));
  // The caller gets a reference of its own, which it releases below.
  EXPECT_EQ(host->Refs(), before + 1);
  out->Release();
  EXPECT_EQ(doc->GetHostInterface(IID_IMPClientSite, reinterpret_cast<void**>(&out)), E_NOINTERFACE);
}

TEST_F(Document, BracketsRefuseEachOtherWithoutCallingTheHost) {
  ASSERT_EQ(Connect(), S_OK);
  // With no bracket open, an end is refused by the document itself.
  EXPECT_FALSE(doc->EndEdit(TRUE));
  EXPECT_FALSE(doc->EndAccess());
  ASSERT_TRUE(doc->BeginEdit(u"Edit"));
  EXPECT_FALSE(doc->BeginAccess());
  EXPECT_EQ(host->beginReads, 0);
  // A second edit goes to the host, which answers it.
  EXPECT_TRUE(doc->BeginEdit(u"Inner"));
  EXPECT_EQ(host->beginEdits, 2);
  // A zero commit flag is answered with a success code other than S_OK: still a success.
  EXPECT_TRUE(doc->EndEdit(FALSE));
  EXPECT_FALSE(doc->IsEditOpen());
  ASSERT_TRUE(doc->BeginAccess());
  EXPECT_FALSE(doc->BeginEdit(u"Refused"));
  EXPECT_EQ(host->beginEdits, 2);
  EXPECT_TRUE(doc->EndAccess());
  EXPECT_EQ(host->log.back(), "end read");
  EXPECT_EQ(host->openBrackets, 1);  // the inner edit the host opened stays the host's
}

// A track's fields are written only inside an open edit, as the host allows; a refused write
// fails and leaves the caller's handle as it was.
TEST_F(Document, ATrackWrittenOutsideAnEditFailsAndKeepsItsHandle) {
  FillSong();
  ASSERT_EQ(Connect(), S_OK);
  const POSITION first = H(&host->tracks[0]);
  // Has to outlive the calls below, since the record only points at its characters.
  std::u16string name = u"renamed";
  _MPTRACKINFO rec{};
  rec.name = reinterpret_cast<WCHAR*>(name.data());
  POSITION track = first;
  // First with no bracket at all, then inside a read bracket; neither permits a write.
  for (bool read : {false, true}) {
    if (read) {
      ASSERT_TRUE(doc->BeginAccess());
    }
    EXPECT_FALSE(doc->SetTrack(&track, &rec, 0xFF)) << read;
    EXPECT_EQ(track, first);
    if (read) {
      EXPECT_TRUE(doc->EndAccess());
    }
  }
  EXPECT_EQ(host->tracks[0].name, "one");
  ASSERT_TRUE(doc->BeginEdit(u"Rename"));
  EXPECT_TRUE(doc->SetTrack(&track, &rec, 0xFF));
  EXPECT_TRUE(doc->EndEdit(TRUE));
  EXPECT_EQ(track, first);
  EXPECT_EQ(host->tracks[0].name, "renamed");
}

// A guard ends only what it opened. The inner edit and the read guard find the outer edit open and
// leave it alone when they go, so the host sees one begin and one end.
TEST_F(Document, EditGuardsJoinAnOpenEditAndCloseAReadBracket) {
  ASSERT_EQ(Connect(), S_OK);
  {
    CDocEdit outer(doc, "Outer");
    EXPECT_TRUE(outer.Opened());
    {
      CDocEdit inner(doc, "Inner");
      EXPECT_FALSE(inner.Opened());
      EXPECT_TRUE(inner.IsOpen());
      CDocAccess read(doc);  // inside an edit: opens nothing, reads may go on
      EXPECT_TRUE(read.IsOpen());
      // False means there was nothing of its own to end.
      EXPECT_FALSE(read.End());
      EXPECT_TRUE(doc->IsEditOpen());
    }
    EXPECT_TRUE(doc->IsEditOpen());
    EXPECT_EQ(host->endEdits, 0);
  }
  EXPECT_EQ(host->endEdits, 1);
  EXPECT_EQ(host->beginEdits, 1);
  EXPECT_EQ(host->log.front(), "begin edit Outer");

  // An edit made while a read bracket is open closes it; the bracket's own end then fails.
  CDocAccess read(doc);
  ASSERT_TRUE(doc->IsAccessOpen());
  {
    CDocEdit edit(doc, "After read");
    EXPECT_TRUE(edit.Opened());
    EXPECT_FALSE(doc->IsAccessOpen());
  }
  // The edit has already closed the bracket, so the guard must not end it again. The count of 0
  // shows that begins and ends still balance.
  EXPECT_FALSE(read.Release());
  EXPECT_EQ(host->openBrackets, 0);
}

TEST_F(Document, ReadGuardOpensOnlyWhenNothingIsOpen) {
  ASSERT_EQ(Connect(), S_OK);
  // A guard may be made without a document; it then just reports that nothing is open.
  CDocAccess none(nullptr);
  EXPECT_FALSE(none.IsOpen());
  {
    CDocAccess outer(doc);
    EXPECT_TRUE(outer.IsOpen());
    CDocAccess inner(doc);
    EXPECT_TRUE(inner.IsOpen());
    // Ending the inner guard must leave the outer bracket open, or the outer's later reads would
    // run unprotected.
    EXPECT_FALSE(inner.End());
    EXPECT_TRUE(doc->IsAccessOpen());
  }
  EXPECT_FALSE(doc->IsAccessOpen());
  EXPECT_EQ(host->beginReads, 1);
  EXPECT_EQ(host->endReads, 1);
}

TEST_F(Document, RecordsReadInRealTimeComeBackInTicks) {
  FillSong();
  // The host now answers in real time, and the document has to convert each record before handing
  // it out.
  host->readFormat = MPTIME_REALTIME;
  ASSERT_EQ(Connect(), S_OK);
  CDocAccess read(doc);
  _MPBLOCKINFO b{};
  ASSERT_TRUE(doc->GetBlock(H(&host->tracks[0]), H(b2), &b, 0));
  EXPECT_EQ(b.format, MPTIME_TICKS);
  EXPECT_EQ(b.start, 3840);
  EXPECT_EQ(b.end, 7680);
  // The name was allocated for the caller, who frees it.
  CoTaskMemFree(b.name);
  tagMPEVENT e{};
  ASSERT_TRUE(doc->GetEvent(H(&host->tracks[0]), H(b2), H(&b2->events[1]), &e, MPFILTER_ALLKINDS));
  // Event times count from the start of their block: this one reads 240, not 3840 + 240 = 4080.
  EXPECT_EQ(e.time, 240);
  EXPECT_EQ(e.format, MPTIME_TICKS);
}

// A failed conversion makes the read fail after the host has already allocated the name or data.
// The document has to free them and null the pointers, because a caller told of failure frees
// nothing.
TEST_F(Document, FixUpFreesTheRecordWhenTheTimeCannotBeConverted) {
  FillSong();
  host->readFormat = MPTIME_REALTIME;
  host->failTime = true;
  ASSERT_EQ(Connect(), S_OK);
  CDocAccess read(doc);
  POSITION t2 = H(&host->tracks[1]);
  _MPBLOCKINFO b{};
  EXPECT_FALSE(doc->GetBlock(t2, H(b3), &b, 0));
  EXPECT_EQ(b.name, nullptr);
  tagMPEVENT e{};
  EXPECT_FALSE(doc->GetEvent(t2, H(b3), H(&b3->events[0]), &e, MPFILTER_ALLKINDS));
  EXPECT_EQ(e.data, nullptr);  // the data block went back (the leak check sees it otherwise)
  POSITION ev = nullptr, next = nullptr;
  EXPECT_FALSE(doc->GetFirstEventEx(t2, H(b3), &ev, &e, &next, MPFILTER_ALLKINDS));
  EXPECT_EQ(e.data, nullptr);
}

// The second meter number is a power of two, and a beat is 3840 ticks shifted right by it: 3840 >>
// 3 = 480 for 6/8. When the time conversion fails the call still succeeds with half of that, 1920
// >> 2 = 480 for 4/4.
TEST_F(Document, MeterGivesTheTicksOfOneBeat) {
  ASSERT_EQ(Connect(), S_OK);
  const struct {
    DWORD numerator, exponent;
    bool failTime;
    DWORD want;
  } rows[] = {
      {6, 3, false, 480},   // 6/8
      {2, 1, false, 1920},  // 2/2
      {4, 2, false, 960},   // 4/4
      {3, 4, false, 240},   // 3/16
      {1, 0, false, 3840},  // whole notes
      {4, 2, true, 480},    // no time base: 480 to the quarter
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.numerator << "/" << r.exponent << (r.failTime ? " failing" : ""));
    host->meter[1] = r.numerator;
    host->meter[2] = r.exponent;
    host->failTime = r.failTime;
    MPMETER m{};
    ASSERT_TRUE(doc->GetMeterEx(1920, &m));
    EXPECT_EQ(m.numerator, r.numerator);
    EXPECT_EQ(m.ticksPerBeat, r.want);
  }
  // Unlike a missing time base, a meter that cannot be read fails the call.
  host->failGetData = true;
  MPMETER m{};
  EXPECT_FALSE(doc->GetMeterEx(0, &m));
}

TEST_F(Document, RelativeTimesAreMeasuredFromTheBlockStart) {
  FillSong();
  ASSERT_EQ(Connect(), S_OK);
  // Writes need an open edit; the guard keeps it open to the end of the test.
  CDocEdit edit(doc, "move");
  POSITION t1 = H(&host->tracks[0]);
  POSITION ev = H(&b2->events[0]);
  // With the flag set, the block's start of 3840 is taken off and the result held at 0: 3940 gives
  // 100, while 1000 would give -2840 and becomes 0.
  const struct {
    int64_t time;
    int64_t want;
  } rows[] = {{3840 + 100, 100}, {3840, 0}, {1000, 0}};
  for (const auto& r : rows) {
    tagMPEVENT rec{};
    rec.kind = MPEVENT_NOTE;
    rec.time = r.time;
    rec.format = MPTIME_TICKS;
    ASSERT_TRUE(doc->SetEvent(t1, H(b2), &ev, &rec, 0xFFFFFFFF, TRUE));
    EXPECT_EQ(host->sets.back().time, r.want);
    POSITION made = nullptr;
    ASSERT_TRUE(doc->InsertEvent(t1, H(b2), &rec, &made, TRUE));
    EXPECT_NE(made, nullptr);
    EXPECT_EQ(host->inserts.back().time, r.want);
  }
  // Without the flag the time goes as it is; a block that is gone fails the call.
  tagMPEVENT rec{};
  rec.time = 5;
  ASSERT_TRUE(doc->InsertEvent(t1, H(b2), &rec, nullptr, FALSE));
  EXPECT_EQ(host->inserts.back().time, 5);
  // The start of a block that is gone cannot be read, so there is nothing to measure from and
  // nothing may be inserted.
  b1->alive = false;
  EXPECT_FALSE(doc->InsertEvent(t1, H(b1), &rec, nullptr, TRUE));
}

TEST_F(Document, PositionsArePostedToEveryViewUnlessNegative) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  // Views delete themselves with their windows.
  auto& v1 = *new RecordingView;
  auto& v2 = *new RecordingView;
  ASSERT_TRUE(v1.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 1, nullptr));
  ASSERT_TRUE(v2.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 2, nullptr));
  ASSERT_EQ(Connect(), S_OK);
  // These three are fired before a view is added and must not turn up later; the pump below clears
  // the queue.
  host->FirePosition(-5);
  host->FirePosition(0x1FFFFFFFFLL);  // low 32 bits negative
  host->FirePosition(1000);           // no view yet
  AfxPumpPending();
  doc->AddView(&v1);
  doc->AddView(&v2);
  host->FirePosition(-1);
  // Only the low 32 bits are used, for the sign as for the value. The 7 above them is dropped and
  // 1920 arrives.
  host->FirePosition((7LL << 32) | 1920);
  EXPECT_TRUE(v1.positions.empty());  // posted, not sent
  AfxPumpPending();
  const std::vector<std::pair<WPARAM, LPARAM>> want{{0, 1920}};
  EXPECT_EQ(v1.positions, want);
  EXPECT_EQ(v2.positions, want);
  // The views leave the document while they still exist; destroying the parent deletes them.
  doc->RemoveView(&v1);
  doc->RemoveView(&v2);
  parent.DestroyWindow();
}

TEST_F(Document, NotificationsReachTheViewsAsMessages) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  auto& view = *new RecordingView;
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 1, nullptr));
  doc->AddView(&view);
  ASSERT_EQ(Connect(), S_OK);
  tagMPNOTIFY r{};
  r.kind = MPNOTIFY_EDIT;
  // Longer than 32 bits, so a time that was cut on its way would fail the comparison.
  r.time = 0x123456789LL;
  r.code = 0x40000;
  r.level = 2;
  host->FireNotify(r);
  // Checked without pumping messages: unlike positions, notifications reach the views within the
  // call.
  ASSERT_EQ(view.hints.size(), 1u);
  EXPECT_EQ(std::memcmp(&view.hints[0], &r, sizeof r), 0);
  client->Disconnect();
  host->FireNotify(r);
  EXPECT_EQ(view.hints.size(), 1u);
  doc->RemoveView(&view);
  parent.DestroyWindow();
}

TEST_F(Document, SelectionWalksListSelectedBlocksAndEvents) {
  FillSong();
  ASSERT_EQ(Connect(), S_OK);
  CDocAccess read(doc);
  POSITION t1 = H(&host->tracks[0]), t2 = H(&host->tracks[1]);
  // Rebuilding reads the selection from the host and returns the first position, or null for none.
  // GetNextSelBlock moves the position on, so the loop ends by itself.
  POSITION p = doc->RebuildBlockSelection();
  std::vector<std::pair<POSITION, POSITION>> blocks;
  while (p) {
    POSITION t, b;
    doc->GetNextSelBlock(p, &t, &b);
    blocks.push_back({t, b});
  }
  EXPECT_EQ(blocks, (std::vector<std::pair<POSITION, POSITION>>{{t1, H(b2)}, {t2, H(b3)}}));
  EXPECT_EQ(doc->GetSelBlockCount(), 2);

  p = doc->RebuildEventSelection();
  ASSERT_NE(p, nullptr);
  POSITION t, b;
  CSelEventMap* map = nullptr;
  doc->GetNextSelBlockMap(p, &t, &b, &map);
  EXPECT_EQ(t, t1);
  EXPECT_EQ(b, H(b2));
  EXPECT_EQ(map->GetCount(), 2);
  void* v;
  EXPECT_TRUE(map->Lookup(H(&b2->events[2]), v));
  EXPECT_EQ(p, nullptr);  // the other blocks have no selected event

  CPtrList events;
  EXPECT_TRUE(doc->CollectSelEvents(t1, H(b2), &events));
  EXPECT_EQ(events.GetCount(), 2);
  // The list still holds two events from the call before. A block without selected events has to
  // empty it as well as answer false.
  EXPECT_FALSE(doc->CollectSelEvents(t1, H(b1), &events));
  EXPECT_TRUE(events.IsEmpty());

  POSITION ev = H(&b2->events[1]);
  EXPECT_FALSE(doc->IsEventSelected(t1, H(b2), ev));
  EXPECT_TRUE(doc->MarkEvent(t1, H(b2), &ev));
  EXPECT_TRUE(doc->IsEventSelected(t1, H(b2), ev));
  // Marking writes the event back with flag 4 set, which is how the host learns of the selection.
  EXPECT_EQ(host->sets.back().flags, 4u);
  EXPECT_TRUE(doc->UnmarkEvent(t1, H(b2), ev));
  EXPECT_FALSE(doc->IsEventSelected(t1, H(b2), ev));
  POSITION first = nullptr;
  EXPECT_TRUE(doc->FindSelEvent(t1, H(b2), &first));
  EXPECT_EQ(first, H(&b2->events[0]));
  EXPECT_TRUE(doc->ClearEventSelection());
  // The result pointer may be null when the caller only asks whether there is a selected event.
  EXPECT_FALSE(doc->FindSelEvent(t1, H(b2), nullptr));
  EXPECT_EQ(host->selects.back(), (std::vector<DWORD>{3, 0, MPFILTER_ALLKINDS, 2}));
  EXPECT_TRUE(doc->SelectBlockEvents(t2, H(b3), MPEVENT_SYSEX));
  EXPECT_EQ(host->selects.back(), (std::vector<DWORD>{2, 1, MPEVENT_SYSEX | 0x80000000u, 2}));
  EXPECT_TRUE(doc->ClearSelection());
  EXPECT_EQ(host->selects.back(), (std::vector<DWORD>{2, 0, 0x1F, 2}));
  EXPECT_TRUE(doc->SelectAllBlocks());
  // The top bit separates selecting from clearing: 0x8000001F here, 0x1F for ClearSelection above.
  EXPECT_EQ(host->selects.back(), (std::vector<DWORD>{2, 0, 0x8000001F, 2}));

  POSITION blk = H(b1);
  EXPECT_TRUE(doc->MarkBlock(t1, &blk));
  EXPECT_TRUE(b1->selected);
  EXPECT_TRUE(doc->UnmarkBlock(t1, &blk));
  EXPECT_FALSE(b1->selected);
  POSITION made = nullptr;
  _MPBLOCKINFO rec{};
  rec.start = 100;
  rec.end = 200;
  EXPECT_TRUE(doc->InsertBlock(t2, &made, &rec));
  // The handle returned has to be that of the new block, which the host put last in its track.
  EXPECT_EQ(made, H(&host->tracks[1].blocks.back()));
}

TEST_F(Document, SongValuesGoThroughTheirKeys) {
  ASSERT_EQ(Connect(), S_OK);
  // The document's time is an int and takes the low 32 bits: the 5 above them is lost and 3000
  // remains.
  host->songPosition = (5LL << 32) | 3000;
  int now = 0;
  ASSERT_TRUE(doc->GetCurrentTime(&now));
  EXPECT_EQ(now, 3000);
  // A negative time is passed on as it is, not raised to 0.
  ASSERT_TRUE(doc->SetCurrentTime(-10));
  ASSERT_EQ(host->setData.back().first, MPDATA_POSITION);
  MPSONGPOSITION written;
  std::memcpy(&written, host->setData.back().second.data(), 16);
  EXPECT_EQ(written.time, -10);
  EXPECT_EQ(written.format, MPTIME_TICKS);
  ASSERT_TRUE(doc->SetSongValueDD7(MPTRANSPORT_PLAY));
  EXPECT_EQ(host->setData.back().first, MPDATA_TRANSPORT);
  EXPECT_EQ(host->setData.back().second.size(), 4u);
  EXPECT_EQ(doc->CallHostObject(nullptr, 1), 0);  // no site
}

TEST(DocumentLifetime, TheLastReferenceNotTheLastViewDeletesIt) {
  // Earlier tests in this program also delete documents, so the count starts afresh.
  TestDoc::deleted = 0;
  auto* doc = new TestDoc;
  IUnknown* unk = doc->GetIdentity();
  unk->AddRef();
  // A living document keeps the module loaded; at the end of the test, with the document gone, the
  // answer has to change to S_OK.
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_FALSE);
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  auto& view = *new RecordingView;
  ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 1, nullptr));
  doc->AddView(&view);
  // A CDocument by default deletes itself when its last view goes. This one must not, since COM
  // clients may still hold it.
  doc->RemoveView(&view);
  EXPECT_EQ(TestDoc::deleted, 0);
  // Every face answers the same identity and counts on the one object.
  IMPNotifySink* sink = nullptr;
  ASSERT_EQ(unk->QueryInterface(IID_IMPNotifySink, reinterpret_cast<void**>(&sink)), S_OK);
  IUnknown* identity = nullptr;
  // COM requires IUnknown to be the same pointer whichever interface it is asked from; clients
  // compare objects by it.
  ASSERT_EQ(sink->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, unk);
  identity->Release();
  IUnknown* none = nullptr;
  // The event list is the host's interface. It is reached through GetHostInterface and is not one
  // of the document's own faces.
  EXPECT_EQ(unk->QueryInterface(IID_IMPEventList, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
  // The reference taken through the sink still counts, so the document stays until that one is
  // released too.
  unk->Release();
  EXPECT_EQ(TestDoc::deleted, 0);
  sink->Release();
  EXPECT_EQ(TestDoc::deleted, 1);
  EXPECT_EQ(zep::com::Module::CanUnloadNow(), S_OK);
  parent.DestroyWindow();
}

}  // namespace
