// The staff document on a real song: its connection to the song's score data and the
// refusals that leave nothing behind, the hints of both score streams, the saved track list,
// the measure record and the score attachments of host notes.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "main/song/Attachments.h"
#include "platform/afx/Archive.h"
#include "platform/afx/ui/Doc.h"
#include "platform/com/Com.h"
#include "platform/com/storage/Storage.h"
#include "platform/win32/Global.h"
#include "plugins/staff/plugin/StaffIds.h"
#include "plugins/staff/plugin/StaffMessages.h"
#include "plugins/staff/plugin/StaffSetting.h"
#include "plugins/staff/tests/StaffHostFixture.h"
#include "testing/ToolCheck.h"

namespace zep::staff::test {
namespace {

// A view that keeps every hint it is handed.
class HintView : public CView {
 public:
  void OnDraw(CDC*) override {}
  // The casts run from the hint with the second record to the plain one, so a type derived from
  // the other is met first and not filed as its base. A hint of neither type is filed as "other".
  void OnUpdate(CView*, LPARAM code, CObject* hint) override {
    if (auto* m2 = dynamic_cast<CStaffMPmsg2*>(hint)) {
      second.push_back(m2->m_second);
      kinds.push_back(m2->m_record.kind);
      classes.push_back("CStaffMPmsg2");
    } else if (auto* m = dynamic_cast<CStaffMPmsg*>(hint)) {
      first.push_back(m->m_record);
      kinds.push_back(m->m_record.kind);
      classes.push_back("CStaffMPmsg");
    } else {
      classes.push_back("other");
    }
    codes.push_back(code);
  }
  // Each hint adds one entry to `classes` and one to `codes`, but an "other" hint adds none to
  // `kinds`; the indexes of `kinds` match those of `classes` only while no such hint has come.
  std::vector<tagMPNOTIFY> first;
  std::vector<ScoreEventRecord2> second;
  std::vector<GUID> kinds;
  std::vector<std::string> classes;
  std::vector<LPARAM> codes;
};

// The score data's second interface with its event source replaced by one that holds no
// connection points, so that advising the second sink fails.
class NoSource2 final : public IScoreData2 {
 public:
  // Takes over the caller's reference on `inner` without adding one. Counting is passed through,
  // so the last Release made on this wrapper gives back the real object's reference and never
  // deletes the wrapper.
  explicit NoSource2(IScoreData2* inner) : m_inner(inner) {}
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return m_inner->QueryInterface(riid, ppv); }
  STDMETHODIMP_(ULONG) AddRef() override { return m_inner->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_inner->Release(); }
  // The inner call still runs, but what it hands out is replaced, so the caller sees S_OK and a
  // source that is not null; the failure shows up only when that source is asked for an interface.
  STDMETHODIMP GetEventSource(IUnknown** out) override {
    m_inner->GetEventSource(out);
    *out = &m_bare;
    return S_OK;
  }
  STDMETHODIMP IsMarkGroup(LONG art, BYTE* out) override { return m_inner->IsMarkGroup(art, out); }
  STDMETHODIMP MarkGroupEventsNotify(POSITION t, POSITION b, LONG art, DWORD v) override {
    return m_inner->MarkGroupEventsNotify(t, b, art, v);
  }
  STDMETHODIMP ReadTransferStorageUser(IStorage* s, POSITION t, POSITION b, LONG time, const char* n, LONG p) override {
    return m_inner->ReadTransferStorageUser(s, t, b, time, n, p);
  }
  STDMETHODIMP GetNextArtNumber(int* out) override { return m_inner->GetNextArtNumber(out); }

 private:
  class Bare final : public IUnknown {
   public:
    // Refuses IID_IUnknown too, so no connection point container can be had from it.
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    // Fixed counts, since the object is a member and lives exactly as long as its wrapper.
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
  } m_bare;
  IScoreData2* m_inner;
};

// The song's host with a score link of the test's own: it hands out the real score data
// seen through `Mode`.
class FilteredHost final : public IMPScoreLink {
 public:
  enum Mode { kWhole, kNoScoreData2, kSecondAdviseFails, kNoScoreData };
  FilteredHost(IUnknown* host, Mode mode) : m_host(host), m_mode(mode), m_object(this) {}
  // Only the score link is answered here. Other interfaces come straight from the real host, and a
  // link asked for through one of those need not be this one.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IMPScoreLink) {
      *ppv = static_cast<IMPScoreLink*>(this);
      AddRef();
      return S_OK;
    }
    return m_host->QueryInterface(riid, ppv);
  }
  // References are counted on the real host, so this object can live on the test's stack: a
  // Release never destroys it.
  STDMETHODIMP_(ULONG) AddRef() override { return m_host->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return m_host->Release(); }
  // Stores the real score data in `m_real` before the filter object is used, because each of that
  // object's methods goes through `m_real`. The filter's AddRef and Release count on the real
  // object, which keeps RefCount of the score meaningful.
  STDMETHODIMP GetScoreData(IUnknown** out) override {
    IMPScoreLink* real = nullptr;
    m_host->QueryInterface(IID_IMPScoreLink, reinterpret_cast<void**>(&real));
    const HRESULT hr = real->GetScoreData(&m_real);
    real->Release();
    *out = &m_object;
    return hr;
  }

  IUnknown* m_real = nullptr;

 private:
  class Object final : public IUnknown {
   public:
    explicit Object(FilteredHost* h) : m_h(h) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
      *ppv = nullptr;
      // Refusals leave the out pointer null, as it was set above, and take no reference.
      if (riid == IID_IScoreData && m_h->m_mode == kNoScoreData) return E_NOINTERFACE;
      if (riid == IID_IScoreData2 && m_h->m_mode == kNoScoreData2) return E_NOINTERFACE;
      // The one mode in which both interfaces are given: the connection gets as far as the second
      // advise and has to take the first one back.
      if (riid == IID_IScoreData2 && m_h->m_mode == kSecondAdviseFails) {
        IScoreData2* inner = nullptr;
        if (FAILED(m_h->m_real->QueryInterface(riid, reinterpret_cast<void**>(&inner)))) return E_NOINTERFACE;
        // The reference from the query above passes to the wrapper's user, whose Release reaches
        // the real object. Only one wrapper is kept: a further query would replace it and end the
        // earlier one.
        m_wrap = std::make_unique<NoSource2>(inner);
        *ppv = m_wrap.get();
        return S_OK;
      }
      return m_h->m_real->QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return m_h->m_real->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return m_h->m_real->Release(); }

   private:
    FilteredHost* m_h;
    std::unique_ptr<NoSource2> m_wrap;
  };
  IUnknown* m_host;
  Mode m_mode;
  Object m_object;
};

class StaffDocument : public StaffHostTest {
 protected:
  // The real score data of the song (made on the first call), lent.
  IUnknown* RealScore() {
    IUnknown* score = nullptr;
    EXPECT_EQ(Song().EnsureScoreData(&score), S_OK);
    return score;
  }
  // A staff-information change made on the real score data, which fires its first stream.
  void ChangeStaffInfo(POSITION track) {
    // Writes back the very record it read, so the song's staff settings keep their values and only
    // the notification matters. A failing ASSERT here leaves this helper alone; the calling test
    // runs on.
    IScoreData* data = nullptr;
    ASSERT_EQ(RealScore()->QueryInterface(IID_IScoreData, reinterpret_cast<void**>(&data)), S_OK);
    STAFFINFORECORD r{};
    ASSERT_EQ(data->GetStaffInfo(track, &r), S_OK);
    ASSERT_EQ(data->SetStaffInfo(track, r), S_OK);
    data->Release();
  }
};

// Follows one connection through its life: the counts and bits after connecting, a hint from each
// stream, then the release of all that was taken.
TEST_F(StaffDocument, ConnectsToTheRealScoreDataAndSetsItsTwoOccasionBits) {
  RegisterScoreData();
  IUnknown* score = RealScore();
  ASSERT_NE(score, nullptr);
  // Taken before connecting, as the figure the count must return to after Disconnect.
  const ULONG before = RefCount(score);
  // A bit set beforehand shows that the connection adds its bits and does not overwrite: 0x100
  // with 0x10 and 0x01 gives 0x111.
  DWORD flags = 0x100;
  ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
  EXPECT_EQ(flags, 0x111u) << "the host's own bits stay";
  EXPECT_NE(m_staff->SinkCookie(), 0u);
  EXPECT_NE(m_staff->SinkCookie2(), 0u);
  EXPECT_NE(m_staff->ScoreData(), nullptr);
  EXPECT_NE(m_staff->ScoreData2(), nullptr);

  HintView view;
  m_staff->AddView(&view);
  ChangeStaffInfo(m_midi);
  // Exactly one entry also shows that adding the view sent no hint of its own.
  ASSERT_EQ(view.classes, (std::vector<std::string>{"CStaffMPmsg"}));
  EXPECT_EQ(view.kinds[0], SCORENOTIFY_STAFFINFO);
  EXPECT_EQ(view.first[0].first.track, m_midi);
  EXPECT_EQ(view.codes[0], 0);
  // The second stream's hint has an empty notification and the message behind it.
  IScoreDataSink2* sink2 = nullptr;
  ASSERT_EQ(m_staff->GetIdentity()->QueryInterface(IID_IScoreDataSink2, reinterpret_cast<void**>(&sink2)), S_OK);
  // The message is handed straight to the sink, not fired by the score data, so its contents are
  // known and can be compared byte for byte below.
  ScoreEventRecord2 message{SCORENOTIFY2_INDEX, {m_midi, nullptr, 7, 2, 0}, {m_midi2, nullptr, 9, 3, 1}};
  EXPECT_EQ(sink2->OnScoreEvent2(&message), S_OK);
  sink2->Release();
  ASSERT_EQ(view.classes.size(), 2u);
  EXPECT_EQ(view.classes[1], "CStaffMPmsg2");
  EXPECT_EQ(view.kinds[1], GUID{}) << "never equal to a notification kind";
  EXPECT_EQ(std::memcmp(&view.second[0], &message, sizeof message), 0);
  m_staff->RemoveView(&view);

  // Disconnected twice: what was taken goes back once, nothing is unadvised twice.
  IMPClient* client = nullptr;
  m_staff->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
  EXPECT_EQ(client->Disconnect(), S_OK);
  EXPECT_EQ(RefCount(score), before);
  EXPECT_EQ(client->Disconnect(), S_OK);
  EXPECT_EQ(RefCount(score), before);
  client->Release();
  EXPECT_EQ(m_staff->SinkCookie(), 0u);
  EXPECT_EQ(m_staff->SinkCookie2(), 0u);
  // The view is put back after the disconnect: a sink still advised would turn the change below
  // into a third hint.
  m_staff->AddView(&view);
  ChangeStaffInfo(m_midi);
  EXPECT_EQ(view.classes.size(), 2u) << "no sink stays advised";
  m_staff->RemoveView(&view);
}

TEST_F(StaffDocument, ARefusalAtAnyStepLeavesNothingAdvisedAndNoReferenceTaken) {
  // No score-data plug-in registered: the song cannot make one.
  {
    // This part must run before RegisterScoreData, as it needs a song that cannot make score data.
    DWORD flags = 0;
    EXPECT_EQ(ConnectStaff(Host(), &flags), E_FAIL);
    EXPECT_EQ(m_staff->ScoreData(), nullptr);
    // Without the link every score question is refused, never followed through a null link.
    STAFFINFORECORD info{};
    POSITION list = nullptr;
    SCOREITEMRECORD item{};
    int time = 0;
    EXPECT_FALSE(m_staff->GetStaffInfo(m_midi, &info));
    EXPECT_FALSE(m_staff->GetScoreMarkList(m_midi, &list));
    EXPECT_FALSE(m_staff->GetScoreItem(0, 0, &item));
    EXPECT_FALSE(m_staff->GetScoreBlockTime(0, &time));
    EXPECT_FALSE(m_staff->BeginScoreEdit());
    // A record handed over is the receiver's to free, also when there is none (the leak check
    // of the sanitizer build sees a name kept).
    CStaffSetting setting;
    // The name gives the record something to own, so a refusal that forgot to free it would show
    // as a leak.
    setting.m_instrumentName = "Room Set";
    STAFFINFORECORD record;
    setting.ToRecord(&record);
    EXPECT_FALSE(m_staff->SetStaffInfo(m_midi, record));
  }
  RegisterScoreData();
  IUnknown* score = RealScore();
  const ULONG before = RefCount(score);
  // The modes follow the order of the connection's steps: the first interface refused, then the
  // second, then the second advise. Each failure therefore has more to undo than the one before.
  for (FilteredHost::Mode mode : {FilteredHost::kNoScoreData, FilteredHost::kNoScoreData2, FilteredHost::kSecondAdviseFails}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FilteredHost host(Host(), mode);
    // A new document for each mode, so nothing left by one refusal can hide or cause the next.
    CStaffDoc* staff = NewStaff();
    IMPClient* client = nullptr;
    staff->GetIdentity()->QueryInterface(IID_IMPClient, reinterpret_cast<void**>(&client));
    DWORD flags = 0;
    EXPECT_EQ(client->Connect(&host, nullptr, 1, 0, &flags), E_FAIL);
    EXPECT_EQ(RefCount(score), before);
    EXPECT_EQ(staff->SinkCookie(), 0u);
    EXPECT_EQ(staff->SinkCookie2(), 0u);
    HintView view;
    staff->AddView(&view);
    // The change is made on the real score data, past the filter, and so would reach a sink left
    // advised by the failed connection.
    ChangeStaffInfo(m_midi);
    EXPECT_TRUE(view.classes.empty()) << "the first sink was unadvised again";
    staff->RemoveView(&view);
    EXPECT_EQ(client->Disconnect(), S_OK) << "after a failed connection";
    EXPECT_EQ(RefCount(score), before);
    client->Release();
    // A count of zero shows that the failed connection kept no reference to the document, such as
    // one held for an advised sink.
    EXPECT_EQ(staff->GetIdentity()->Release(), 0u);
  }
  // The whole score data through the same wrapper connects.
  FilteredHost whole(Host(), FilteredHost::kWhole);
  DWORD flags = 0;
  // The fixture's document went through the refusal at the top; it is dropped so that the
  // connection below starts with another.
  m_staff->GetIdentity()->Release();
  m_staff = nullptr;
  EXPECT_EQ(ConnectStaff(&whole, &flags), S_OK);
  // Disconnected here because `whole` is a local and ends with the test body, before the fixture
  // is torn down; a document still connected would be left with pointers into it.
  m_staff->Disconnect();
}

// ---- saved state ----

std::vector<BYTE> BlockBytes(IStream* s) {
  // The handle still belongs to the stream, so it is unlocked but not freed, and the bytes are
  // copied out while it is locked. The size is that of the memory block, which may be larger than
  // what was written.
  HGLOBAL h = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(s, &h), S_OK);
  const auto* p = static_cast<const BYTE*>(GlobalLock(h));
  std::vector<BYTE> bytes(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return bytes;
}

// The exit status is dropped: a command that cannot start or fails gives an empty or short text,
// which the caller's comparison then catches.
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

// A stream holding a compound file whose DOCPARAMS holds `words`, cut to `bytes` when given.
IStream* ParamsStream(const std::vector<LONG>& words, size_t bytes = SIZE_MAX) {
  IStream* stream = nullptr;
  // TRUE leaves the memory to the stream, which frees it on its last Release; the lock bytes below
  // get FALSE so that the same block is not freed twice. The caller releases the returned stream.
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  HGLOBAL h = nullptr;
  GetHGlobalFromStream(stream, &h);
  ILockBytes* lock = nullptr;
  EXPECT_EQ(CreateILockBytesOnHGlobal(h, FALSE, &lock), S_OK);
  IStorage* storage = nullptr;
  EXPECT_EQ(StgCreateDocfileOnILockBytes(lock, 0x1012, 0, &storage), S_OK);
  lock->Release();
  IStream* params = nullptr;
  EXPECT_EQ(storage->CreateStream(u"DOCPARAMS", 0x1012, 0, 0, &params), S_OK);
  ULONG put = 0;
  // The cut is in bytes, so it can fall inside a word: 14 of the 16 bytes of four words leave half
  // of the last one. SIZE_MAX writes them whole.
  params->Write(words.data(), static_cast<ULONG>(std::min(bytes, words.size() * 4)), &put);
  params->Release();
  storage->Commit(0);
  storage->Release();
  return stream;
}

std::vector<LONG> Shown(const CStaffDoc* doc) {
  std::vector<LONG> v;
  // GetNext returns the entry and moves `p` on, so the loop has no step of its own.
  for (POSITION p = doc->m_shownTracks.GetHeadPosition(); p;) v.push_back(doc->m_shownTracks.GetNext(p));
  return v;
}

TEST_F(StaffDocument, WithoutAWindowTheWholeEmptyRecordIsSavedAndEveryFormLoads) {
  CStaffDoc* doc = NewStaff();
  IPersistStream* persist = nullptr;
  ASSERT_EQ(doc->GetIdentity()->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist)), S_OK);
  ULARGE_INTEGER size{};
  EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
  // Three 4-byte words: version, count and selection, with no track entries between them.
  EXPECT_EQ(size.QuadPart, 12u);
  IStream* stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, TRUE), S_OK);
  // What was saved loads back: version 2, no entries, nothing selected.
  doc->m_nSavedTrackSel = 5;
  // The selection was set to 5 just before, so the -1 can only come from the stream.
  EXPECT_EQ(persist->Load(stream), S_OK);
  EXPECT_EQ(doc->m_nSavedTrackSel, -1);
  EXPECT_TRUE(Shown(doc).empty());

  const std::vector<BYTE> bytes = BlockBytes(stream);
  stream->Release();
  // The bytes go to a real file because the outside reader further down opens a path.
  char path[] = "/tmp/zep-staffparams-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);

  struct Case {
    const char* what;
    std::vector<LONG> words;
    size_t bytes;
    std::vector<LONG> shown;
    LONG selection;
  };
  // The words are version, count, that many tracks, then the selection: {2, 3, 7, 2, 5, 1} gives
  // tracks 7, 2, 5 and selection 1. A short record is taken not in part but not at all: in the
  // last case track 9 is complete, yet it is dropped with the half selection. Load still answers
  // S_OK.
  const Case cases[] = {
      {"three tracks in saved order", {2, 3, 7, 2, 5, 1}, SIZE_MAX, {7, 2, 5}, 1},
      {"the version alone, as older saves have it", {2}, SIZE_MAX, {}, 44},
      {"a count longer than the stream", {2, 4, 7, 2}, SIZE_MAX, {}, 44},
      {"a cut inside the selection", {2, 1, 9, -1}, 14, {}, 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc->m_shownTracks.RemoveAll();
    // 44 occurs in none of the streams, so finding it afterwards means that the load left the
    // selection alone.
    doc->m_nSavedTrackSel = 44;
    IStream* s = ParamsStream(c.words, c.bytes);
    EXPECT_EQ(persist->Load(s), S_OK);
    EXPECT_EQ(Shown(doc), c.shown);
    EXPECT_EQ(doc->m_nSavedTrackSel, c.selection);
    s->Release();
  }
  persist->Release();
  doc->GetIdentity()->Release();

  ZEP_REQUIRE_TOOL(zep::testing::CommandSucceeds("/usr/bin/python3 -c 'import olefile'"), "python3-olefile");
  const std::string listed = CommandOutput(
      "/usr/bin/python3 -c \"import olefile,sys\no=olefile.OleFileIO(sys.argv[1])\n"
      "for e in o.listdir():\n  print('/'.join(e), o.openstream(e).read().hex())\" " + std::string(path));
  unlink(path);
  // One line means one stream in the file. Its words are little-endian: 02000000 is version 2,
  // 00000000 no tracks, ffffffff the selection -1.
  EXPECT_EQ(listed, "DOCPARAMS 0200000000000000ffffffff\n");
}

// ---- measures ----

TEST_F(StaffDocument, MeasureRecordsFollowTheSongsMeter) {
  RegisterScoreData();
  DWORD flags = 0;
  ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
  int q = 0;
  ASSERT_TRUE(m_staff->GetTimeValue(2, &q));
  // 6/8 from measure 3, 2/2 from measure 5.
  AddMeta(2 * 4 * q, {0x58, 6, 3, 24, 8});
  // Two 4/4 measures take 8q, and measures 3 and 4 in 6/8 take 3q each, so measure 5 starts at
  // 14q. The third byte is the denominator's power of two: 1 for halves, 3 for eighths.
  AddMeta(2 * 4 * q + 2 * 3 * q, {0x58, 2, 1, 24, 8});
  struct Case {
    int measure;
    DWORD length, beat;
    BYTE numerator, exponent;
  };
  // The beat is 4q divided by two to the exponent, and the length is the numerator times that: 6/8
  // gives q/2 and 3q, 2/2 gives 2q and 4q. Measure 4 has no meter event of its own and must take
  // measure 3's.
  const Case cases[] = {{1, DWORD(4 * q), DWORD(q), 4, 2},
                        {3, DWORD(3 * q), DWORD(q / 2), 6, 3},
                        {4, DWORD(3 * q), DWORD(q / 2), 6, 3},
                        {5, DWORD(4 * q), DWORD(2 * q), 2, 1}};
  for (const Case& c : cases) {
    // The first word is the caller's; a value put in beforehand shows that the call leaves it as
    // it was.
    StaffMeasureInfo info{0xABCD, 0, 0, 0, 0};
    ASSERT_TRUE(m_staff->GetMeasureInfo(c.measure, &info)) << c.measure;
    EXPECT_EQ(info.callerWord, 0xABCDu);
    EXPECT_EQ(info.measureLength, c.length) << c.measure;
    EXPECT_EQ(info.beatLength, c.beat) << c.measure;
    EXPECT_EQ(info.numerator, c.numerator) << c.measure;
    EXPECT_EQ(info.exponent, c.exponent) << c.measure;
  }
}

// ---- attachments ----

// An attached object of another kind that counts its references.
class Counted final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = nullptr;
    // Answers to IUnknown alone, so the reader can tell that this is not a score attachment.
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
  // Never deletes, so the object can sit on the stack and its count can be read after reaching
  // zero.
  STDMETHODIMP_(ULONG) Release() override { return --refs; }
  ULONG refs = 1;
};

TEST_F(StaffDocument, AttachmentsAreReadOnceAndWrittenWholeBesideTheBlocksStart) {
  RegisterScoreData();
  DWORD flags = 0;
  ASSERT_EQ(ConnectStaff(Host(), &flags), S_OK);
  const ScoreAttachRecord untouched{77, {1, 2, 3, 4}, 5, 6, 7, 8};
  {
    tagMPEVENT bare{};
    ScoreAttachRecord r = untouched;
    // No attachment gives FALSE, a foreign one TRUE; the record stays untouched in both. TRUE
    // therefore does not by itself mean that the record was filled.
    EXPECT_FALSE(m_staff->GetEventAttachment(&bare, &r));
    EXPECT_EQ(std::memcmp(&r, &untouched, sizeof r), 0);
    Counted other;
    tagMPEVENT foreign{};
    foreign.attach = &other;
    EXPECT_TRUE(m_staff->GetEventAttachment(&foreign, &r));
    EXPECT_EQ(std::memcmp(&r, &untouched, sizeof r), 0);
    // The count starts at 1, standing for the reference the event record holds; reading the
    // attachment releases it.
    EXPECT_EQ(other.refs, 0u) << "the record's reference is consumed";
  }
  const POSITION block = AddBlock(m_midi, 3840, 4 * 3840);
  ASSERT_NE(block, nullptr);
  // The song keeps byte 8 of the third word alone (the staff window uses no more of it).
  const ScoreAttachRecord written{-1, {0, 0, 0, 0}, 0x34, 0, 0, 0};
  ASSERT_TRUE(m_staff->BeginEdit(u"staff"));
  struct Case {
    int songTime;
    int relative;
  };
  // The second note lies before the block's start at 3840: 3780 - 3840 = -60, which must come back
  // negative and not as a large unsigned time.
  const Case cases[] = {{3840 + 120, 120}, {3840 - 60, -60}};
  std::vector<POSITION> events;
  for (const Case& c : cases) {
    tagMPEVENT e{};
    e.kind = MPEVENT_NOTE;
    e.time = c.songTime;
    e.format = MPTIME_TICKS;
    e.duration = 240;
    e.bytes[0] = 60;
    e.bytes[1] = 90;
    POSITION event = nullptr;
    ASSERT_TRUE(m_staff->InsertEventWithAttachment(m_midi, block, &event, &e, written)) << c.songTime;
    // The insert rewrites the caller's record from song time to time within the block.
    EXPECT_EQ(e.time, c.relative) << "sign-extended block time";
    events.push_back(event);
  }
  ASSERT_TRUE(m_staff->EndEdit(TRUE));
  // Read back only after the edit is closed, from fresh records, so the values come from the song
  // and not from what was passed in.
  for (POSITION event : events) {
    tagMPEVENT e{};
    ASSERT_TRUE(m_staff->GetEvent(m_midi, block, event, &e, 0x20000000 | 31));
    ScoreAttachRecord r{};
    ASSERT_TRUE(m_staff->GetEventAttachment(&e, &r));
    EXPECT_EQ(std::memcmp(&r, &written, sizeof r), 0);
    // Reading took the reference out of the record, so nothing is left to release, and a second
    // read of it would find no attachment.
    EXPECT_EQ(e.attach, nullptr);
  }
}

}  // namespace
}  // namespace zep::staff::test
