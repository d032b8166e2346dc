// Event transfer: the stream's bytes field by field, round trips of each event kind, damaged
// streams from outside failing cleanly, and events copied in one editor pasted in another
// through the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/doc/PlugDoc.h"
#include "framework/tests/support/FakeHost.h"
#include "framework/view/EventTransform.h"
#include "platform/afx/ui/App.h"
#include "platform/com/Com.h"

using zep::fwtest::FakeHost;

namespace {

CWinApp theApp("ZepFrameworkTransferTest");

constexpr DWORD kNote = 0x90, kMeta = 0x80000, kAudio = 0x200000;

using Bytes = std::vector<BYTE>;

void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}

tagMPEVENT Note(int64_t time, DWORD duration = 120) {
  tagMPEVENT e{};
  e.kind = kNote;
  e.channel = 3;
  e.time = time;
  e.duration = duration;
  e.bytes[0] = 0x93;
  e.bytes[1] = 60;
  e.bytes[2] = 100;
  return e;
}

// A transform whose list holds copies of the records (data blocks copied to task memory).
void Fill(CEventTransform& t, const std::vector<tagMPEVENT>& records) {
  for (const tagMPEVENT& r : records) {
    t.SetDragEvent(r);  // makes an owned copy
    auto* copy = new tagMPEVENT(t.m_dragEvent);
    t.m_dragEvent = tagMPEVENT{};
    t.m_dragEvent.kind = 1;
    t.m_events.AddTail(copy);
  }
}

Bytes StreamBytes(IStorage* root, const OLECHAR* sub) {
  IStorage* s = nullptr;
  IStream* stream = nullptr;
  Bytes out;
  if (FAILED(root->OpenStorage(sub, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READ, nullptr, 0, &s))) return out;
  if (SUCCEEDED(s->OpenStream(u"Brevano Event", nullptr, STGM_SHARE_EXCLUSIVE | STGM_READ, 0, &stream))) {
    BYTE buf[4096];
    ULONG got = 0;
    while (SUCCEEDED(stream->Read(buf, sizeof buf, &got)) && got) out.insert(out.end(), buf, buf + got);
    stream->Release();
  }
  s->Release();
  return out;
}

IStorage* StorageWith(const Bytes& bytes) {
  IStorage* root = CreateMemoryStorage();
  IStorage* s = nullptr;
  IStream* stream = nullptr;
  root->CreateStorage(u"Brevano Event Transform", 0x1012, 0, 0, &s);
  s->CreateStream(u"Brevano Event", 0x1012, 0, 0, &stream);
  ULONG written = 0;
  stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
  stream->Release();
  s->Release();
  return root;
}

TEST(Transfer, StreamBytesFieldByField) {
  CEventTransform t(nullptr);
  t.m_grabOffset = 7;
  t.m_editorValue = -2;
  tagMPEVENT meta{};
  meta.kind = kMeta;
  meta.time = 1920;
  meta.channel = 0;
  BYTE text[] = {'a', 'b', 'c'};
  meta.length = 3;
  meta.data = text;
  Fill(t, {Note(960), meta});
  IStorage* root = CreateMemoryStorage();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(t.WriteToStorage(root, 0));
  Bytes want;
  Put32(want, 7);
  Put32(want, static_cast<uint32_t>(-2));
  Put32(want, 2);
  Put32(want, 960), Put32(want, 3), Put32(want, kNote), Put32(want, 120);
  want.insert(want.end(), {0x93, 60, 100, 0});
  Put32(want, 1920), Put32(want, 0), Put32(want, kMeta), Put32(want, 3);
  want.insert(want.end(), {'a', 'b', 'c'});
  Put32(want, 960);  // the origin: the earliest time
  EXPECT_EQ(StreamBytes(root, u"Brevano Event Transform"), want);
  root->Release();
}

TEST(Transfer, RoundTripsByKind) {
  const std::string longPath = "C:\\Waves\\" + std::string(291, 'w');  // 300 characters
  std::u16string widePath(longPath.begin(), longPath.end());
  tagMPEVENT audio{};
  audio.kind = kAudio;
  audio.time = 480;
  audio.path = widePath.data();
  audio.region[0] = 1, audio.region[1] = 2, audio.region[2] = 3, audio.region[3] = 4;
  tagMPEVENT emptyMeta{};
  emptyMeta.kind = kMeta;
  emptyMeta.time = 100;

  const struct {
    const char* name;
    std::vector<tagMPEVENT> events;
    int baseTime;
    int origin;
    std::vector<int64_t> popped;
  } rows[] = {
      {"nothing: count 0, origin -1", {}, 0, -1, {}},
      {"960 and 1920 pop as 0 and 960", {Note(960), Note(1920)}, 0, 960, {0, 960}},
      {"a base time leaves origin 0", {Note(960), Note(1920)}, 900, 0, {60, 1020}},
      {"negative times keep their sign", {Note(-30)}, 0, -30, {0}},
      {"a meta event with no bytes", {emptyMeta}, 0, 100, {0}},
      {"a 300-character audio path", {audio}, 0, 480, {0}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CEventTransform out(nullptr);
    out.m_baseTime = row.baseTime;
    Fill(out, row.events);
    IStorage* root = CreateMemoryStorage();
    ASSERT_TRUE(out.WriteToStorage(root, 0));
    CEventTransform in(nullptr);
    ASSERT_TRUE(in.LoadFromStorage(root, 0));
    EXPECT_EQ(in.m_origin, row.origin);
    ASSERT_EQ(static_cast<size_t>(in.m_events.GetCount()), row.popped.size());
    POSITION pos = in.m_events.GetHeadPosition();
    for (size_t i = 0; i < row.popped.size(); ++i) {
      tagMPEVENT e{};

      in.PopEvent(pos, &e);
      EXPECT_EQ(e.time, row.popped[i]);
      EXPECT_EQ(static_cast<int>(e.format), 2);
      EXPECT_EQ(e.flags, 0u);
      const tagMPEVENT& src = row.events[i];
      EXPECT_EQ(e.kind, src.kind);
      if (src.kind == kAudio) {
        ASSERT_NE(e.path, nullptr);
        EXPECT_EQ(std::u16string(e.path), widePath);
        EXPECT_EQ(std::vector<DWORD>(e.region, e.region + 4), std::vector<DWORD>(src.region, src.region + 4));
      } else if (src.kind == kMeta) {
        EXPECT_EQ(e.length, 0u);
        EXPECT_EQ(e.data, nullptr);
      } else {
        EXPECT_EQ(e.duration, src.duration);
        EXPECT_EQ(std::memcmp(e.bytes, src.bytes, 4), 0);
        EXPECT_EQ(e.channel, src.channel);
      }
    }
    if (row.events.size() == 1 && row.events[0].kind == kAudio) {
      const Bytes raw = StreamBytes(root, u"Brevano Event Transform");
      ASSERT_GT(raw.size(), 27u);
      EXPECT_EQ(raw[24], 0xFF) << "the long path's escape";
      EXPECT_EQ(raw[25] | raw[26] << 8, 300);
    }
    root->Release();
  }
}

TEST(Transfer, ExistenceCheckAndDragEvent) {
  CEventTransform out(nullptr);
  Fill(out, {Note(10)});
  IStorage* root = CreateMemoryStorage();
  ASSERT_TRUE(out.WriteToStorage(root, 0));
  EXPECT_FALSE(out.LoadDragEvent(root)) << "no drag event written while it is empty";
  CEventTransform probe(nullptr);
  EXPECT_TRUE(probe.LoadFromStorage(root, 1));
  EXPECT_EQ(probe.m_events.GetCount(), 0);
  CCondTrackTransform cond(nullptr);
  EXPECT_FALSE(cond.LoadFromStorage(root, 1)) << "another element";

  out.SetDragEvent(Note(333, 77));
  ASSERT_TRUE(out.SaveDragEvent(root));
  CEventTransform in(nullptr);
  ASSERT_TRUE(in.LoadDragEvent(root));
  EXPECT_EQ(in.m_dragEvent.time, 333);
  EXPECT_EQ(in.m_dragEvent.duration, 77u);
  int grab = -1, value = -1;
  ASSERT_TRUE(in.ReadHeader(root, &grab, &value));
  EXPECT_EQ(grab, 0);
  root->Release();
}

// Streams from outside: each must fail and leave nothing listed.
TEST(Transfer, DamagedStreamsFailCleanly) {
  auto header = [](int32_t count) {
    Bytes b;
    Put32(b, 0), Put32(b, 0), Put32(b, static_cast<uint32_t>(count));
    return b;
  };
  auto note = [](Bytes& b) { Put32(b, 10), Put32(b, 0), Put32(b, kNote), Put32(b, 5), Put32(b, 0); };
  Bytes good = header(1);
  note(good);
  Put32(good, 10);
  Bytes miscounted = header(3);
  note(miscounted), note(miscounted);
  Put32(miscounted, 10);
  Bytes cut(good.begin(), good.end() - 6);
  Bytes huge = header(1);
  Put32(huge, 0), Put32(huge, 0), Put32(huge, kMeta), Put32(huge, 0x7FFFFFF0);
  huge.insert(huge.end(), 16, 'x');
  Bytes hugeCount = header(0x7FFFFFFF);
  note(hugeCount);
  Bytes longString = header(1);
  Put32(longString, 0), Put32(longString, 0), Put32(longString, kAudio);
  longString.insert(longString.end(), {0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'C', ':'});
  Bytes audioCut = header(1);
  Put32(audioCut, 0), Put32(audioCut, 0), Put32(audioCut, kAudio);
  audioCut.insert(audioCut.end(), {2, 'C', ':', 1, 0});  // the path, then the region cut short
  const struct {
    const char* name;
    Bytes bytes;
    bool ok;
  } rows[] = {
      {"an audio region cut short after its path", audioCut, false},
      {"whole", good, true},
      {"count above the entries", miscounted, false},
      {"cut short", cut, false},
      {"data length beyond the stream", huge, false},
      {"a count of two thousand million", hugeCount, false},
      {"a path length beyond the stream", longString, false},
      {"empty", {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    IStorage* root = StorageWith(row.bytes);
    CEventTransform in(nullptr);
    EXPECT_EQ(in.LoadFromStorage(root, 0), row.ok ? TRUE : FALSE);
    if (!row.ok) { EXPECT_EQ(in.m_events.GetCount(), 0); }
    root->Release();
  }
}

// ---- Between two editors of one song ----

class TwoEditors : public ::testing::Test {
 protected:
  void SetUp() override {
    host = zep::fwtest::NewFakeHost();
    auto& track = host->AddTrack("Piano");
    auto& first = host->AddBlock(track, 0, 3840);
    auto& second = host->AddBlock(track, 3840, 7680);
    host->AddEvent(first, 960).selected = true;
    host->AddEvent(first, 1500);
    host->AddEvent(first, 1920).selected = true;
    for (int i = 0; i < 2; ++i) {
      docs[i] = new CPlugDoc;
      clients[i] = static_cast<IMPClient*>(docs[i]->GetIdentity());
      clients[i]->AddRef();
      DWORD occ = 0;
      ASSERT_EQ(clients[i]->Connect(host->Identity(), nullptr, 1, 0, &occ), S_OK);
    }
    docs[0]->SetCurrentBlock(FakeHost::Handle(&track), FakeHost::Handle(&first));
    docs[1]->SetCurrentBlock(FakeHost::Handle(&track), FakeHost::Handle(&second));
    secondBlock = &second;
  }
  void TearDown() override {
    for (IMPClient* c : clients) {
      c->Disconnect();
      c->Release();
    }
    host->Release();
  }
  FakeHost* host = nullptr;
  CPlugDoc* docs[2] = {};
  IMPClient* clients[2] = {};
  zep::fwtest::FakeBlock* secondBlock = nullptr;
};

TEST_F(TwoEditors, CopySelectionPasteThroughTheClipboard) {
  CClipFormat format;
  ASSERT_NE(format.m_format, 0);
  {
    CEventTransform copy(docs[0]);
    IStorage* root = CreateMemoryStorage();
    ASSERT_TRUE(copy.WriteToStorage(root, 1));
    COleDataSource* source = format.CreateDataSource(root);
    ASSERT_NE(source, nullptr);
    source->SetClipboard();
  }
  COleDataObject clip;
  ASSERT_TRUE(clip.AttachClipboard());
  IStorage* pasted = format.GetStorage(&clip);
  ASSERT_NE(pasted, nullptr);
  CEventTransform paste(docs[1]);
  {
    CDocEdit edit(docs[1], "Paste");
    ASSERT_TRUE(paste.PasteFromStorage(pasted, 3840 + 480));
  }
  std::vector<int64_t> times;
  for (const auto& e : secondBlock->events)
    if (e.alive) times.push_back(e.time);
  EXPECT_EQ(times, (std::vector<int64_t>{480, 1440})) << "the earliest lands at the paste time";
}

TEST_F(TwoEditors, SelectionWithNoEventsWritesNothing) {
  for (auto& e : host->tracks[0].blocks[0].events) e.selected = false;
  CEventTransform copy(docs[0]);
  IStorage* root = CreateMemoryStorage();
  EXPECT_FALSE(copy.WriteToStorage(root, 1));
  CEventTransform probe(nullptr);
  EXPECT_FALSE(probe.LoadFromStorage(root, 1)) << "no element left";
  root->Release();
}

TEST_F(TwoEditors, FailedReadWritesTheCountOfWhatWasRead) {
  auto& events = host->tracks[0].blocks[0].events;
  CPtrList handles;
  handles.AddTail(FakeHost::Handle(&events[0]));
  handles.AddTail(FakeHost::Handle(&events[1]));
  handles.AddTail(FakeHost::Handle(&events[2]));
  events[1].alive = false;  // gone since it was selected: the read stops there
  CEventTransform copy(docs[0]);
  IStorage* root = CreateMemoryStorage();
  IStorage* sub = nullptr;
  ASSERT_EQ(root->CreateStorage(u"Brevano Event Transform", 0x1012, 0, 0, &sub), S_OK);
  EXPECT_TRUE(copy.WriteEventStream(sub, &handles));
  sub->Release();
  CEventTransform in(nullptr);
  ASSERT_TRUE(in.LoadFromStorage(root, 0)) << "the stream still loads";
  EXPECT_EQ(in.m_events.GetCount(), 1);
  root->Release();
}

TEST_F(TwoEditors, NoReadBracketLeavesNoElement) {
  clients[0]->Disconnect();  // the bracket cannot open any more
  CEventTransform copy(docs[0]);
  auto& events = host->tracks[0].blocks[0].events;
  CPtrList handles;
  handles.AddTail(FakeHost::Handle(&events[0]));
  IStorage* root = CreateMemoryStorage();
  IStorage* sub = nullptr;
  ASSERT_EQ(root->CreateStorage(u"Brevano Event Transform", 0x1012, 0, 0, &sub), S_OK);
  EXPECT_FALSE(copy.WriteEventStream(sub, &handles));
  sub->Release();
  EXPECT_FALSE(copy.WriteToStorage(root, 1));
  root->Release();
  DWORD occ = 0;
  ASSERT_EQ(clients[0]->Connect(host->Identity(), nullptr, 1, 0, &occ), S_OK);
}

TEST(Transfer, DataSourceFailureReleasesTheStorage) {
  CClipFormat format;
  IStorage* root = CreateMemoryStorage();
  root->AddRef();
  COleDataSource* source = format.CreateDataSource(root);
  ASSERT_NE(source, nullptr);
  delete source;
  EXPECT_EQ(root->Release(), 0u) << "the data source owned one reference and gave it back";
}

}  // namespace
