// Groups written into the real song: a connected score object, note groups made by hand and
// the song's events read back with their score attachments.
#pragma once

#include <memory>
#include <vector>

#include "plugins/score/data/Track.h"
#include "plugins/score/data/tests/ScoreHostFixture.h"

namespace zep::score::test {

inline std::vector<LONG> Numbers(const CList<LONG, LONG>& list) {
  std::vector<LONG> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(list.GetNext(p));
  return out;
}

struct NoteSpec {
  LONG offset;
  BYTE pitch;
  DWORD length;
};

// One event of a block as the song holds it.
struct SongNote {
  int64_t time;  // song ticks
  DWORD kind;
  BYTE key;
  BYTE velocity;
  DWORD flags;
  LONG art;
  bool operator==(const SongNote&) const = default;
};

// Records what the sinks of a score object hear.
class HeardLog final : public zep::com::Implements<IScoreDataSink, IScoreDataSink2> {
 public:
  struct Entry {
    GUID kind;
    LONG art;
    DWORD listFlag;
    LONG index = 0;  // the object references' indexes
    LONG toIndex = 0;
  };
  STDMETHODIMP OnScoreEvent(const ScoreEventRecord* r) override {
    m_entries.push_back({r->kind, static_cast<LONG>(r->art), r->listFlag});
    return S_OK;
  }
  STDMETHODIMP OnScoreEvent2(const ScoreEventRecord2* r) override {
    m_entries.push_back({r->kind, r->from.art, static_cast<DWORD>(r->from.listFlag), r->from.index, r->to.index});
    return S_OK;
  }
  std::vector<GUID> Kinds() const {
    std::vector<GUID> k;
    for (const auto& e : m_entries) k.push_back(e.kind);
    return k;
  }
  std::vector<Entry> m_entries;
};

class ScoreWriteTest : public ScoreHostTest {
 protected:
  void SetUp() override {
    ScoreHostTest::SetUp();
    m_block = AddBlock(m_midi, 1920, 7680);
    ASSERT_NE(m_block, nullptr);
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) {
      if (!m_points[i]) continue;
      m_points[i]->Unadvise(m_cookies[i]);
      m_points[i]->Release();
    }
    if (m_log) m_log->Release();
    ScoreHostTest::TearDown();
  }
  // Listens to both sink points of the score object.
  void Listen(CScoreDoc* score) {
    m_log = new HeardLog;
    m_log->AddRef();
    ASSERT_EQ(score->FindConnectionPoint(IID_IScoreDataSink, &m_points[0]), S_OK);
    ASSERT_EQ(m_points[0]->Advise(static_cast<IScoreDataSink*>(m_log), &m_cookies[0]), S_OK);
    ASSERT_EQ(score->FindConnectionPoint(IID_IScoreDataSink2, &m_points[1]), S_OK);
    ASSERT_EQ(m_points[1]->Advise(static_cast<IScoreDataSink2*>(m_log), &m_cookies[1]), S_OK);
  }
  // A live group of notes at `time` in the test block, listed in the track's item list.
  static CArt* NoteGroup(CScoreDoc* score, POSITION track, POSITION block, LONG time,
                         std::initializer_list<NoteSpec> notes) {
    CArt* g = score->NewArt(track, block);
    g->m_groupTime = time;
    for (const auto& n : notes) {
      auto* note = new CNote;
      note->m_timeOffset = n.offset;
      note->m_pitch = n.pitch;
      note->m_velocity = 90;
      note->m_length = n.length;
      note->m_channel = 1;
      g->m_objects.Append(note);
    }
    if (CTrack* t = score->FindTrack(track)) t->AddItem(g->m_art, time);
    return g;
  }
  // The block's events in song order, read through the score object's own host access.
  static std::vector<SongNote> Events(CScoreDoc* score, POSITION track, POSITION block) {
    std::vector<SongNote> out;
    CHostAccess access(score);
    _MPBLOCKINFO info;
    if (!score->GetBlock(track, block, &info, 31)) return out;
    CoTaskMemFree(info.name);
    POSITION event = nullptr, next = nullptr;
    tagMPEVENT rec;
    for (int found = score->GetFirstEvent(track, block, &event, &rec, &next, 0x203F0FFF); found;
         found = score->GetNextEvent(track, block, &next, &event, &rec, 0x203F0FFF)) {
      ScoreAttachment a{};
      a.art = -1;
      score->ReadScoreAttachment(&rec, reinterpret_cast<BYTE*>(&a));
      out.push_back({rec.time + info.start, rec.kind, rec.bytes[0], rec.bytes[1], rec.flags & 4, a.art});
      CScoreDoc::ClearEventRecord(&rec);
    }
    CScoreDoc::ClearEventRecord(&rec);
    return out;
  }
  // Regenerates and writes a group inside one host edit; the writer's answer.
  static int Write(CScoreDoc* score, POSITION track, POSITION block, CArt* g) {
    if (!score->BeginHostEdit(u"Score Edit")) return -1;
    score->RegenerateGroup(track, block, g);
    const int ok = score->WriteGroup(track, block, g);
    score->EndHostEdit(TRUE);
    return ok;
  }

  POSITION m_block = nullptr;
  HeardLog* m_log = nullptr;
  IConnectionPoint* m_points[2] = {};
  DWORD m_cookies[2] = {};
};

// A connected score object driven through the staff window's interfaces.
class ScoreCommandTest : public ScoreWriteTest {
 protected:
  void SetUp() override {
    ScoreWriteTest::SetUp();
    m_score = Connected();
    m_conn = std::make_unique<Connection>(m_score);
    ASSERT_EQ(m_score->QueryInterface(IID_IScoreData, m_data.out()), S_OK);
    ASSERT_EQ(m_score->QueryInterface(IID_IScoreData2, m_data2.out()), S_OK);
  }
  void TearDown() override {
    m_conn.reset();
    ScoreWriteTest::TearDown();
  }
  // Runs a command inside the client's edit and the host edit the staff window holds itself.
  template <class F>
  HRESULT StaffCommand(F&& f) {
    EXPECT_EQ(m_data->BeginEdit(), S_OK);
    EXPECT_EQ(Song().EventList()->BeginEdit(1, u"Staff"), S_OK);
    const HRESULT hr = f();
    EXPECT_EQ(Song().EventList()->EndEdit(TRUE), S_OK);
    EXPECT_EQ(m_data->EndEdit(), S_OK);
    return hr;
  }
  static NOTEDATA Note(LONG time, BYTE pitch, DWORD length = 100) {
    NOTEDATA n{};
    n.lineId = -1;
    n.time = time;
    n.note = pitch;
    n.velocity = 90;
    n.length = length;
    n.channel = 2;
    return n;
  }
  // A plain event of the song, made by another editor (time relative to the block).
  POSITION PlainEvent(POSITION track, POSITION block, int time, DWORD kind, BYTE b0, BYTE b1, int length,
                      DWORD channel = 0) {
    SongEventData d;
    InitSongEventData(&d);
    d.kind = kind;
    d.time = time;
    d.value = length;
    d.bytes[0] = b0;
    d.bytes[1] = b1;
    d.channel = channel;
    EXPECT_TRUE(m_doc->BeginUndo("event"));
    const POSITION e = m_doc->InsertEvent(track, block, &d, FALSE, 0);
    m_doc->EndUndo(TRUE);
    return e;
  }
  POSITION PlainNote(int time, BYTE key, int length = 100) {
    return PlainEvent(m_midi, m_block, time, MPEVENT_NOTE, key, 77, length, 3);
  }
  // The group made last.
  CArt* Newest() { return m_score->FindArt(m_score->m_nNextArt - 1); }

  CScoreDoc* m_score = nullptr;
  std::unique_ptr<Connection> m_conn;
  Ref<IScoreData> m_data;
  Ref<IScoreData2> m_data2;
};

}  // namespace zep::score::test
