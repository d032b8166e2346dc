// Separating work data into one work track per guitar string: the number of parts of each
// entry point, the notes routed by string number, the measure track, the leading set-up
// events and the voices of each part, and the error records of what cannot be placed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/shell/KadelEditorMgr.h"
#include "kadel/shell/KadelEditorUtil.h"
#include "kadel/shell/KadelErr.h"
#include "kadel/shell/KadelUtil.h"

namespace {

// Source work data: track 0 with the measure block and note tracks built by the test.
struct Source {
  CKadelWrk wrk;
  DWORD no = 0;
  Source() {
    auto* t = new CKadelWrkTrk(&wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
    wrk.AddTail(t);
    auto* b = new CKadelWrkBlk(t, 0);
    t->AddTail(b);
    wrk.SetMeasBlk(b);
    auto* beat = new CKadelWrkEvnt(b, no++);
    BYTE data[4];
    CKadelUtil::SetBeat(data, 4, 4, 480);
    beat->SetStatus(0xFF);
    beat->SetMeta(0x58, data, 4);
    b->AddTail(beat, 1);
  }
  CKadelWrkBlk* Track(DWORD number, DWORD ch, DWORD port) {
    auto* t = new CKadelWrkTrk(&wrk, number, ch, port);
    wrk.AddTail(t);
    auto* b = new CKadelWrkBlk(t, 0);
    t->AddTail(b);
    return b;
  }
  CKadelWrkEvnt* Note(CKadelWrkBlk* b, int64_t time, BYTE key, int string) {
    auto* e = new CKadelWrkEvnt(b, no++);
    e->SetStatus(0x90);
    e->SetPost1(key);
    e->SetPost2(100);
    e->SetGateTime(100);
    e->SetTime(time, 0);
    if (string >= 0) e->SetFngrInfo(0, static_cast<BYTE>(string), 0, 0);
    b->Sort(e, 1);
    return e;
  }
  CKadelWrkEvnt* Cc(CKadelWrkBlk* b, int64_t time, BYTE cc) {
    auto* e = new CKadelWrkEvnt(b, no++);
    e->SetStatus(0xB0);
    e->SetPost1(cc);
    e->SetPost2(1);
    e->SetTime(time, 0);
    b->Sort(e, 1);
    return e;
  }
};

// Per target track after track 0: its number, channel, port and the keys (notes) or
// -controller numbers of its block.
struct Part {
  DWORD no, ch, port;
  std::vector<int> keys;
  bool operator==(const Part& o) const { return no == o.no && ch == o.ch && port == o.port && keys == o.keys; }
};
std::ostream& operator<<(std::ostream& o, const Part& p) {
  o << "{trk " << p.no << " ch " << int(p.ch) << " port " << int(p.port) << ":";
  for (int k : p.keys) o << " " << k;
  return o << "}";
}

std::vector<Part> Parts(CKadelWrk& w) {
  std::vector<Part> out;
  for (int i = 1; i < w.GetCount(); ++i) {
    CKadelWrkTrk* t = w.GetTrkAt(i);
    Part p{t->GetTrkNo(), t->GetCh(), t->GetPort(), {}};
    CKadelWrkBlk* b = t->GetBlkAt(0);
    for (POSITION q = b ? b->GetHeadPos() : nullptr; q;) {
      CKadelWrkEvnt* e = b->GetNext(q);
      p.keys.push_back(e->GetStatus() == 0x90 ? e->GetPost1() : -e->GetPost1());
    }
    out.push_back(p);
  }
  return out;
}

struct Prefs {
  CKadelPrefSep sep;
  CKadelPrefSetting set;
  Prefs() {
    for (BYTE s = 0; s < 6; ++s) {
      sep.SetCh(s, 10 + s);
      sep.SetPort(s, 20 + s);
    }
  }
};

constexpr DWORD kNoCh = 0xFFFFFFFE;
constexpr DWORD kNoPort = 0xFFFFFFFF;

class Separation : public ::testing::Test {
 protected:
  void SetUp() override {
    CKadelErr::Attach();
    CKadelErr::Clear();
  }
  void TearDown() override { CKadelErr::Detach(); }
  // The last error record as member and detail; empty without errors.
  static std::string Last() {
    if (!CKadelErr::IsError()) return "";
    CString content, cls, member, detail;
    CKadelErr::Get(content, cls, member, detail);
    return cls.str() + "::" + member.str() + "|" + detail.str();
  }
};

class FirstNote : public CKadelEditorMgr {
 public:
  explicit FirstNote(int64_t t) : CKadelEditorMgr(nullptr, nullptr), m_t(t) {}
  int64_t GetFirstNoteOnTime() const override { return m_t; }

 private:
  int64_t m_t;
};

}  // namespace

TEST_F(Separation, WithoutTheHostOnePartPerStringAndSetUpOfPartZero) {
  Source s;
  CKadelWrkBlk* b = s.Track(1, 3, 1);
  s.Cc(b, 0, 7);
  s.Note(b, 10, 60, 0);
  s.Note(b, 20, 61, 2);
  s.Note(b, 30, 62, 1);
  s.Note(b, 40, 63, 2);
  s.Cc(b, 50, 11);  // after the earliest note: copied nowhere
  CKadelWrk target;
  Prefs prefs;
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(loader.GetMaxGenNo(), 2);
  ASSERT_EQ(loader.Separate(&prefs.sep, &prefs.set, &target), 0);
  // Two tracks only: every part takes part 0's channel, port and set-up.
  EXPECT_EQ(Parts(target), (std::vector<Part>{{1, 3, 1, {-7, 60}}, {2, 3, 1, {-7, 62}}, {3, 3, 1, {-7, 61, 63}}}));
  ASSERT_NE(target.GetMeasBlk(), nullptr);
  EXPECT_EQ(target.GetMeasBlk()->GetCount(), 1);
  EXPECT_EQ(target.GetTrkAt(0)->GetTrkNo(), 0u);
  EXPECT_EQ(target.GetTrkAt(1)->GetBlkAt(0)->GetBlkName().str(), "Stringhand");
  EXPECT_EQ(target.GetTrkAt(2)->GetOrigCh(), 3u);
  EXPECT_EQ(Last(), "");
}

TEST_F(Separation, SetUpTracksWithoutNotesKeepTheirOwnSetUp) {
  Source s;
  for (DWORD t = 1; t <= 3; ++t) {
    CKadelWrkBlk* b = s.Track(t, t, 0);
    s.Cc(b, 0, static_cast<BYTE>(t));
  }
  for (BYTE k = 61; k <= 63; ++k) s.Note(s.wrk.GetTrkAt(1)->GetBlkAt(0), 100, k, -1);
  CKadelWrk target;
  Prefs prefs;
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(loader.Separate(&prefs.sep, &prefs.set, &target), 0);
  // Notes without a string are string 0; the tracks of parts 1 and 2 hold no note, so each
  // part has the channel, port and set-up of its own source track.
  EXPECT_EQ(Parts(target), (std::vector<Part>{{1, 1, 0, {-1, 61, 62, 63}}, {2, 2, 0, {-2}}, {3, 3, 0, {-3}}}));
}

TEST_F(Separation, HostEntryPointPartsAndDroppedStrings) {
  struct Row {
    std::vector<int> strings;
    size_t parts;
    size_t notes;
    std::string record;
  };
  const Row rows[] = {
      {{-1, -1}, 1, 2, ""},
      {{0, 3}, 4, 2, ""},
      {{0, 5}, 6, 2, ""},
      // Nine strings ask for nine parts; the three notes of strings 6 to 8 are recorded.
      {{0, 1, 6, 7, 8}, 6, 2, "CKadelLoadMgr::Separate|3"},
  };
  for (const Row& r : rows) {
    CKadelErr::Clear();
    Source s;
    CKadelWrkBlk* b = s.Track(1, 0, 0);
    for (size_t i = 0; i < r.strings.size(); ++i) s.Note(b, 10 * i, static_cast<BYTE>(60 + i), r.strings[i]);
    CKadelWrk target;
    Prefs prefs;
    CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(loader.Separate(nullptr, &prefs.sep, &prefs.set, &target, 0, nullptr, nullptr), 0);
    const std::vector<Part> parts = Parts(target);
    EXPECT_EQ(parts.size(), r.parts);
    size_t notes = 0;
    for (const Part& p : parts) notes += p.keys.size();
    EXPECT_EQ(notes, r.notes);
    // No set-up found before the song's first note: no channel or port recorded.
    EXPECT_EQ(parts[0].ch, kNoCh);
    EXPECT_EQ(parts[0].port, kNoPort);
    EXPECT_EQ(Last(), r.record);
  }
}

TEST_F(Separation, HostEntryPointLeadingEventsAndVoices) {
  Source s;
  CKadelWrkBlk* a = s.Track(1, 4, 0);
  s.Cc(a, 0, 7);
  s.Note(a, 100, 60, 0);
  s.Note(a, 100, 64, 1);
  CKadelWrkBlk* c = s.Track(2, 5, 0);
  s.Cc(c, 0, 10);
  s.Note(c, 200, 67, 1);
  a->SetTimeStartOrg(0);
  c->SetTimeStartOrg(50);
  CKadelArrayCh used, voices;
  used.UpdateOrigiCh(0x0004);
  used.UpdateOrigiCh(0x0005);
  voices.UpdateOrigiCh(0x0005);
  voices.UpdateProNo(0x0005, 33);
  voices.UpdateBSelMsb(0x0005, 2);
  FirstNote editor(40);  // only track 1 starts before the song's first note
  CKadelEditorUtil::SetEditorMgr(&editor);
  CKadelWrk target;
  Prefs prefs;
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  const int r = loader.Separate(nullptr, &prefs.sep, &prefs.set, &target, 0, &used, &voices);
  CKadelEditorUtil::SetEditorMgr(nullptr);
  ASSERT_EQ(r, 0);
  // Part 0 has track 1's set-up; part 1 has none of its own, so it shares part 0's list
  // (controllers pass the copy filter) and takes part 0's channel and port as its origin.
  EXPECT_EQ(Parts(target), (std::vector<Part>{{1, 4, 0, {-7, 60}}, {2, kNoCh, kNoPort, {-7, 64, 67}}}));
  EXPECT_EQ(target.GetTrkAt(2)->GetOrigCh(), 4u);
  EXPECT_EQ(target.GetTrkAt(2)->GetOrigPort(), 0u);
  // Part 1 found no voice of its own: entry 1 of the used pairs (0x0005) gives it one.
  EXPECT_EQ(target.GetTrkAt(1)->GetBlkAt(0)->GetProNo(), 0);
  EXPECT_EQ(target.GetTrkAt(2)->GetBlkAt(0)->GetProNo(), 33);
  EXPECT_EQ(target.GetTrkAt(2)->GetBlkAt(0)->GetBSelMsb(), 2);
}

TEST_F(Separation, TextEntryPointRoutesEveryEventByString) {
  Source s;
  CKadelWrkBlk* b = s.Track(1, 0, 0);
  s.Note(b, 0, 60, 1);
  CKadelWrkEvnt* cc = s.Cc(b, 0, 7);
  cc->SetFngrInfo(0, 1, 0, 0);
  s.Note(b, 0, 62, 0);
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  Prefs prefs;
  CStringList lines;
  lines.AddTail("stale");
  ASSERT_EQ(loader.Separate(&prefs.sep, &prefs.set, lines), 0);
  std::vector<std::string> got;
  for (POSITION p = lines.GetHeadPosition(); p;) got.push_back(lines.GetNext(p).str());
  ASSERT_EQ(got.size(), 10u);
  EXPECT_EQ(got[0], "TRK:0");
  EXPECT_EQ(got[3], "TRK:1, ch11, port20");  // the parts' channels and ports of the preferences
  EXPECT_EQ(got[4], "BLK:0, name=\"Stringhand\"");
  EXPECT_EQ(got[5], "w3:1/1/0, Note, D3, 100, 100");
  EXPECT_EQ(got[6], "TRK:2, ch12, port21");
  EXPECT_EQ(got[8], "w1:1/1/0, Note, C3, 100, 100");
  EXPECT_EQ(got[9], "w2:1/1/0, Cc, 7, 1");
}

TEST_F(Separation, MissingInputsChangeNothing) {
  Source s;
  s.Note(s.Track(1, 0, 0), 0, 60, 0);
  Prefs prefs;
  CKadelWrk target;
  s.Track(9, 0, 0);
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  CKadelLoadMgr empty(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  CStringList lines;
  lines.AddTail("x");
  EXPECT_EQ(loader.Separate(nullptr, &prefs.set, &target), 1);
  EXPECT_EQ(loader.Separate(&prefs.sep, nullptr, &target), 1);
  EXPECT_EQ(loader.Separate(&prefs.sep, &prefs.set, static_cast<CKadelWrk*>(nullptr)), 1);
  EXPECT_EQ(empty.Separate(nullptr, &prefs.sep, &prefs.set, &target, 0, nullptr, nullptr), 1);
  EXPECT_EQ(empty.Separate(&prefs.sep, &prefs.set, lines), 1);
  EXPECT_TRUE(lines.IsEmpty());
  EXPECT_EQ(target.GetCount(), 0);
  EXPECT_EQ(empty.GetMaxGenNo(), 0);
}

TEST_F(Separation, MoreThanSixNoteTracksAreRecorded) {
  Source s;
  for (DWORD t = 1; t <= 8; ++t) s.Note(s.Track(t, t, 0), 0, static_cast<BYTE>(60 + t), -1);
  CKadelWrk target;
  Prefs prefs;
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(loader.Separate(&prefs.sep, &prefs.set, &target), 0);
  EXPECT_EQ(Parts(target).size(), 6u);
  EXPECT_EQ(Last(), "CKadelLoadMgr::Separate|8");
}

TEST_F(Separation, WithoutTrackZeroThePartsStillStartAtOne) {
  CKadelWrk src;
  auto* t = new CKadelWrkTrk(&src, 4, 0, 0);
  src.AddTail(t);
  auto* b = new CKadelWrkBlk(t, 0);
  t->AddTail(b);
  auto* n = new CKadelWrkEvnt(b, 0);
  n->SetStatus(0x90);
  n->SetPost1(60);
  b->AddTail(n, 1);
  CKadelWrk target;
  Prefs prefs;
  CKadelLoadMgr loader(&src, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(loader.Separate(&prefs.sep, &prefs.set, &target), 0);
  EXPECT_EQ(target.GetMeasBlk(), nullptr);
  ASSERT_EQ(target.GetCount(), 1);
  EXPECT_EQ(target.GetTrkAt(0)->GetTrkNo(), 1u);
  EXPECT_EQ(target.GetTrkAt(0)->GetBlkAt(0)->GetCount(), 1);
}

TEST_F(Separation, OneTrackForAllPartsTakesPartZerosChannel) {
  Source s;
  s.Track(1, 0, 0)->SetPos(DWORD{0}, reinterpret_cast<POSITION>(0x10), reinterpret_cast<POSITION>(0x20));
  CKadelWrk target;
  Prefs prefs;
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  CKadelWrkTrk* tracks[6] = {};
  CKadelWrkBlk* blocks[6] = {};
  int number = 1;
  loader.AssignWrkTrkMulti(&target, tracks, blocks, &prefs.sep, &prefs.set, 3, number);
  EXPECT_EQ(number, 4);
  ASSERT_EQ(target.GetCount(), 1);
  EXPECT_EQ(tracks[0], tracks[2]);
  EXPECT_EQ(tracks[0]->GetCh(), 10u);
  EXPECT_EQ(tracks[0]->GetCount(), 3);
  EXPECT_EQ(blocks[2]->GetBlkNo(), 2u);
  for (BYTE i = 0; i < 3; ++i) {
    EXPECT_EQ(prefs.sep.GetCh(i), 10u);
    EXPECT_EQ(prefs.sep.GetPort(i), 20u);
  }
  POSITION trk = nullptr, blk = nullptr;
  blocks[0]->GetPos(0, trk, blk);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(blk), 0x20u);  // block 0 of the first note track
}

TEST_F(Separation, EmptyNoteBlocksStillGetTheirParts) {
  Source s;
  s.Track(1, 2, 0);
  s.Track(2, 3, 0);
  CKadelWrk target;
  Prefs prefs;
  CKadelLoadMgr loader(&s.wrk, nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(loader.Separate(&prefs.sep, &prefs.set, &target), 0);
  EXPECT_EQ(Parts(target), (std::vector<Part>{{1, 2, 0, {}}, {2, 3, 0, {}}}));
}
