// The work part of the note-and-expression data file: the bytes of a small fixture, checked
// also by a separate Python reader; every stored event kind read back; the layout limits of
// the writer; and damaged files refused with what was read before the damage kept.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kadel/loader/KadelDat.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/QdnFixture.h"
#include "kadel/tests/WorkFixture.h"
#include "platform/afx/File.h"
#include "kadel/tests/ScriptDump.h"
#include "testing/ToolCheck.h"

namespace {

using Bytes = std::vector<BYTE>;

Bytes Save(CKadelWrk& w) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    CKadelDat dat;
    EXPECT_EQ(dat.SetWrk(&w), 0);
    EXPECT_EQ(dat.SaveWrk(&ar), 0);
    ar.Close();
  }
  const ULONGLONG n = file.GetLength();
  BYTE* p = file.Detach();
  Bytes out(p, p + n);
  free(p);
  return out;
}

using Dat = kadeltest::RecordingDat;
using kadeltest::AddEvnt;

int Load(const Bytes& b, CKadelWrk& w, Dat* dat = nullptr) {
  Bytes copy = b;
  CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
  CArchive ar(&file, CArchive::load);
  Dat own;
  const int r = (dat ? dat : &own)->LoadWrk(&ar, &w);
  ar.Close();
  return r;
}


// Track 0 with a 4/4 time signature; track 1 on port 1, channel 9 with a note on string 2,
// a controller, a note without fingering placed after the controller in the list although
// it is earlier, an end-of-track meta event without data and a system-exclusive message.
struct Fixture {
  CKadelWrk w;
  Fixture() {
    auto* t0 = new CKadelWrkTrk(&w, 0, 0xFFFFFFFE, 0xFFFFFFFF);
    w.AddTail(t0);
    auto* b0 = new CKadelWrkBlk(t0, 0);
    t0->AddTail(b0);
    w.SetMeasBlk(b0);
    BYTE beat[4];
    CKadelUtil::SetBeat(beat, 4, 4, 480);
    AddEvnt(b0, 0, 0, 0xFF)->SetMeta(0x58, beat, 4);
    auto* t1 = new CKadelWrkTrk(&w, 1, 9, 1);
    w.AddTail(t1);
    auto* b1 = new CKadelWrkBlk(t1, 0);
    t1->AddTail(b1);
    CKadelWrkEvnt* n = AddEvnt(b1, 1, 0, 0x93);
    n->SetPost1(60);
    n->SetPost2(100);
    n->SetGateTime(200);
    n->SetFngrInfo(0, 2, 0, 0);
    CKadelWrkEvnt* cc = AddEvnt(b1, 2, 480, 0xB3);
    cc->SetPost1(7);
    cc->SetPost2(100);
    CKadelWrkEvnt* late = AddEvnt(b1, 3, 240, 0x90);
    late->SetPost1(62);
    late->SetPost2(90);
    AddEvnt(b1, 4, 960, 0xFF)->SetMeta(0x2F, nullptr, 0);
    const BYTE sys[3] = {0x43, 0x10, 0xF7};
    AddEvnt(b1, 5, 960, 0xF0)->SetSys(sys, 3);
  }
};

const Bytes kGolden = {
    'W', 'H', 'a', 'd', 0, 0, 0, 1, 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,  // header
    'W', 'T', 'r', 'k', 0, 0, 0, 2, 0, 1,                              // track 0
    'W', 'B', 'l', 'k', 0, 0, 0, 9,                                    //
    0, 0, 0xFF, 0x58, 4, 4, 2, 24, 8,                                  // 4/4
    'W', 'T', 'r', 'k', 0, 0, 0, 2, 0, 1,                              // track 1
    'W', 'B', 'l', 'k', 0, 0, 0, 41,                                   //
    6, 0, 0xFF, 0x20, 1, 0x19,                                         // port 1, channel 9
    1, 0, 0x90, 60, 100, 0x81, 0x48, 2,                                // note, gate 200, string 2
    3, 0x81, 0x70, 0x90, 62, 90, 0, 0,                                 // the earlier note first
    2, 0x81, 0x70, 0xB0, 7, 100,                                       // controller
    4, 0x83, 0x60, 0xFF, 0x2F, 0,                                      // end of track, no data
    5, 0, 0xF0, 3, 0x43, 0x10, 0xF7,                                   // system exclusive
};

}  // namespace

TEST(Qdn, FixtureBytes) {
  Fixture f;
  EXPECT_EQ(Save(f.w), kGolden);
}

TEST(Qdn, SecondReaderDecodesTheFixture) {
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("python3"), "python3");
  Fixture f;
  std::string out;
  ASSERT_TRUE(kadeltest::ScriptDump("qdn_dump.py", Save(f.w), out)) << "ZEP_SOURCE_DIR names the source tree";
  EXPECT_EQ(out,
            "WHad format=1 tracks=2 unit=480\n"
            "WTrk blocks=1\nWBlk len=9\nev no=0 dt=0 meta type=0x58 data=04021808\n"
            "WTrk blocks=1\nWBlk len=41\n"
            "ev no=6 dt=0 meta type=0x20 data=19\n"
            "ev no=1 dt=0 note key=60 vel=100 gate=200 gen=2\n"
            "ev no=3 dt=240 note key=62 vel=90 gate=0 gen=0\n"
            "ev no=2 dt=240 cc 7 100\n"
            "ev no=4 dt=480 meta type=0x2f data=\n"
            "ev no=5 dt=0 sysex data=4310f7\n");
}

TEST(Qdn, FixtureReadsBack) {
  Fixture f;
  CKadelWrk w;
  ASSERT_EQ(Load(kGolden, w), 0);
  ASSERT_EQ(w.GetCount(), 2);
  EXPECT_EQ(w.GetMeasBlk(), w.GetTrkAt(0)->GetBlkAt(0));
  CKadelWrkTrk* t1 = w.GetTrkAt(1);
  EXPECT_EQ(t1->GetPort(), 1u);
  EXPECT_EQ(t1->GetCh(), 9u);
  EXPECT_EQ(t1->GetOrigPort(), 1u);
  EXPECT_EQ(t1->GetOrigCh(), 9u);
  EXPECT_EQ(w.GetTrkAt(0)->GetPort(), 0xFFFFFFFFu);
  CKadelWrkBlk* b = t1->GetBlkAt(0);
  ASSERT_EQ(b->GetCount(), 5);  // no event is left for the channel prefix
  struct Want {
    DWORD no;
    int64_t time;
    BYTE status;
    DWORD measure, beat, tick;
  };
  const Want want[] = {{1, 0, 0x90, 1, 1, 0}, {3, 240, 0x90, 1, 1, 240}, {2, 480, 0xB0, 1, 2, 0},
                       {4, 960, 0xFF, 1, 3, 0}, {5, 960, 0xF0, 1, 3, 0}};
  for (int i = 0; i < 5; ++i) {
    CKadelWrkEvnt* e = b->GetEvnt(i);
    EXPECT_EQ(e->GetEvntNo(), want[i].no) << i;
    EXPECT_EQ(e->GetTime(), want[i].time) << i;
    EXPECT_EQ(e->GetStatus(), want[i].status) << i;  // channels travel in the prefix only
    DWORD m, bt, t;
    e->GetMeas(&m, &bt, &t);
    EXPECT_EQ(m * 10000 + bt * 1000 + t, want[i].measure * 10000 + want[i].beat * 1000 + want[i].tick) << i;
  }
  ASSERT_NE(b->GetEvnt(1)->GetFngrInfo(), nullptr);  // made for the note without one
  EXPECT_EQ(b->GetEvnt(1)->GetFngrInfo()->GetGen(), 0);
  EXPECT_EQ(b->GetEvnt(0)->GetFngrInfo()->GetGen(), 2);
  EXPECT_EQ(b->GetEvnt(0)->GetGateTime(), 200);
  BYTE type = 0;
  BYTE* data = nullptr;
  EXPECT_EQ(b->GetEvnt(3)->GetMeta(&type, &data), 0u);
  EXPECT_EQ(type, 0x2F);
  // Written again, the loaded data gives the same bytes (numbers, order and prefix alike).
  EXPECT_EQ(Save(w), kGolden);
}

TEST(Qdn, EveryStoredKindRoundTrips) {
  struct Row {
    BYTE status;
    std::vector<BYTE> post;
  };
  const Row rows[] = {{0x10, {1, 2, 3, 4}}, {0x20, {5, 6, 7, 8}}, {0x30, {9, 10, 11}}, {0xA0, {60, 12}},
                      {0xB0, {64, 127}},   {0xC0, {33}},         {0xD0, {77}},          {0xE0, {0, 64}}};
  CKadelWrk w;
  auto* t = new CKadelWrkTrk(&w, 1, 0xFFFFFFFE, 0xFFFFFFFF);
  w.AddTail(t);
  auto* b = new CKadelWrkBlk(t, 0);
  t->AddTail(b);
  DWORD no = 0;
  for (const Row& r : rows) {
    CKadelWrkEvnt* e = AddEvnt(b, no, 10 * no, r.status);
    BYTE p[4] = {};
    std::copy(r.post.begin(), r.post.end(), p);
    e->SetPost1(p[0]);
    e->SetPost2(p[1]);
    e->SetPost3(p[2]);
    e->SetPost4(p[3]);
    ++no;
  }
  CKadelWrkEvnt* longNote = AddEvnt(b, no++, 1000, 0x90);
  longNote->SetGateTime(int64_t{1} << 40);
  const BYTE text[] = {'a', 'b', 'c'};
  AddEvnt(b, no++, 2000, 0xFF)->SetMeta(0x01, text, 3);
  CKadelWrk back;
  ASSERT_EQ(Load(Save(w), back), 0);
  CKadelWrkBlk* rb = back.GetTrkAt(0)->GetBlkAt(0);
  ASSERT_EQ(rb->GetCount(), static_cast<int>(no));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    CKadelWrkEvnt* e = rb->GetEvnt(i);
    EXPECT_EQ(e->GetStatus(), rows[i].status);
    EXPECT_EQ(e->GetTime(), 10 * i);
    const BYTE got[4] = {e->GetPost1(), e->GetPost2(), e->GetPost3(), e->GetPost4()};
    EXPECT_EQ(Bytes(got, got + rows[i].post.size()), rows[i].post) << std::hex << int(rows[i].status);
  }
  EXPECT_EQ(rb->GetEvnt(8)->GetGateTime(), int64_t{1} << 40);
  BYTE type = 0;
  BYTE* data = nullptr;
  ASSERT_EQ(rb->GetEvnt(9)->GetMeta(&type, &data), 3u);
  EXPECT_EQ(Bytes(data, data + 3), Bytes(text, text + 3));
}

TEST(Qdn, VariableLengthQuantities) {
  struct Row {
    int64_t value;
    Bytes bytes;
  };
  const Row rows[] = {{0, {0x00}},
                      {127, {0x7F}},
                      {128, {0x81, 0x00}},
                      {200, {0x81, 0x48}},
                      {0xFFFFFFFFLL, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
                      {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}};
  for (const Row& r : rows) {
    Bytes out;
    KadelPutVarLen64(out, r.value);
    EXPECT_EQ(out, r.bytes) << r.value;
  }
  Bytes out32;
  KadelPutVarLen32(out32, 0xFFFFFFFF);
  EXPECT_EQ(out32, rows[4].bytes);
}

TEST(Qdn, EventsOfNoStoredKindAreReportedAndLeftOut) {
  CKadelWrk w;
  auto* t = new CKadelWrkTrk(&w, 1, 0xFFFFFFFE, 0xFFFFFFFF);
  w.AddTail(t);
  auto* b = new CKadelWrkBlk(t, 0);
  t->AddTail(b);
  AddEvnt(b, 7, 0, 0x80);
  AddEvnt(b, 8, 5, 0xB0);
  CKadelDatWrkBlk rec;
  ASSERT_EQ(rec.SetWrkBlk(b), 0);
  ASSERT_EQ(rec.GetEvntList()->GetCount(), 2);
  EXPECT_EQ(rec.GetEvntList()->GetHead()->GetLen(), 0);
  CKadelWrk back;
  ASSERT_EQ(Load(Save(w), back), 0);
  ASSERT_EQ(back.GetTrkAt(0)->GetBlkAt(0)->GetCount(), 1);
  // Its delta counts from the event before it in time, whether stored or not.
  EXPECT_EQ(back.GetTrkAt(0)->GetBlkAt(0)->GetEvnt(0)->GetTime(), 5);
}

TEST(Qdn, DamagedHeadersAreRefusedAndNamed) {
  struct Row {
    size_t at;
    Bytes bytes;
    const char* member;
  };
  const Row rows[] = {
      {0, {'W', 'H', 'a', 'x'}, "LoadWrk"},
      {4, {0, 0, 0, 2}, "LoadWrk"},
      {8, {0, 0, 0, 7}, "LoadWrk"},
      {12, {0, 2}, "LoadWrk"},
      {16, {0x03, 0xC0}, "LoadWrk"},
  };
  for (const Row& r : rows) {
    Bytes b = kGolden;
    std::copy(r.bytes.begin(), r.bytes.end(), b.begin() + static_cast<long>(r.at));
    CKadelWrk w;
    Dat dat;
    EXPECT_EQ(Load(b, w, &dat), 1) << r.at;
    EXPECT_EQ(w.GetCount(), 0) << r.at;
    ASSERT_EQ(dat.reports.size(), 1u) << r.at;
    EXPECT_EQ(dat.reports[0].substr(0, 8), "LoadWrk|");
  }
}

TEST(Qdn, DamagedBodiesFailAndKeepWhatWasRead) {
  struct Row {
    const char* what;
    Bytes bytes;
    int tracks;  // work tracks left in the work data
  };
  std::vector<Row> rows;
  auto with = [](size_t at, std::initializer_list<BYTE> v) {
    Bytes b = kGolden;
    for (BYTE c : v) b.at(at++) = c;
    return b;
  };
  rows.push_back({"second track tag", with(45, {'X'}), 2});
  rows.push_back({"second track length", with(52, {3}), 2});
  rows.push_back({"block tag", with(28, {'b'}), 1});
  rows.push_back({"unknown status", with(38, {0x80}), 1});
  rows.push_back({"block length short of its record", with(35, {5}), 1});
  rows.push_back({"meta length past its block", with(40, {0x7F}), 1});
  Bytes wide = kGolden;
  wide.insert(wide.begin() + 36, {0x90, 0x80, 0x80, 0x80});
  wide[35] += 4;
  rows.push_back({"event number past 32 bits", wide, 1});
  Bytes big = kGolden;
  big.insert(big.begin() + 36, {0x88, 0x80, 0x80});  // 2^24: an event-position table of 128 MB
  big[35] += 3;
  rows.push_back({"event number beyond the work data's limit", big, 1});
  Bytes overlong = kGolden;
  overlong.insert(overlong.begin() + 36, 10, BYTE{0x80});
  overlong[35] += 10;
  rows.push_back({"quantity of ten continued bytes", overlong, 1});
  for (size_t cut = 0; cut < kGolden.size(); ++cut)
    rows.push_back({"cut", Bytes(kGolden.begin(), kGolden.begin() + static_cast<long>(cut)), -1});
  for (const Row& r : rows) {
    CKadelWrk w;
    EXPECT_EQ(Load(r.bytes, w), 1) << r.what << " " << r.bytes.size();
    if (r.tracks >= 0) {
      EXPECT_EQ(w.GetCount(), r.tracks) << r.what;
    }
  }
}

// A damaged block leaves the archive just past the field that failed, so that the expression
// chunk read after a failed work part starts where the work part stopped: records are read
// from a window of the block's bytes, and what the window held beyond the failure goes back.
TEST(Qdn, ADamagedBlockLeavesTheArchiveAfterTheFieldThatFailed) {
  struct Row {
    const char* what;
    Bytes bytes;
    size_t stop;  // bytes read when the load gives up
  };
  auto with = [](size_t at, std::initializer_list<BYTE> v) {
    Bytes b = kGolden;
    for (BYTE c : v) b.at(at++) = c;
    return b;
  };
  // A note that would carry the time past the latest a file holds fails after its delta, though
  // the window holds it whole.
  Bytes late(kGolden.begin(), kGolden.begin() + 45);
  late.insert(late.end(), {'W', 'T', 'r', 'k', 0, 0, 0, 2, 0, 1, 'W', 'B', 'l', 'k', 0, 0, 0, 29, 1});
  KadelPutVarLen64(late, int64_t{1} << 56);
  late.insert(late.end(), {0x90, 60, 100, 10, 0, 2, 1, 0x90, 61, 100, 10, 0, 3, 0, 0x90, 62, 100, 10, 0});
  const Row rows[] = {
      {"time past the latest", late, 80},
      {"unknown status", with(38, {0x80}), 39},
      {"meta length past its block", with(40, {0x7F}), 41},
      // The time's quantity lies past the block's one byte and is still read.
      {"quantity past the block's end", with(35, {1}), 38},
      {"second block's unknown status", with(94, {0x80}), 95},
      {"note cut by the file's end", Bytes(kGolden.begin(), kGolden.begin() + 71), 71},
  };
  for (const Row& r : rows) {
    Bytes copy = r.bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    CKadelWrk w;
    Dat dat;
    EXPECT_EQ(dat.LoadWrk(&ar, &w), 1) << r.what;
    size_t rest = 0;
    BYTE b;
    while (ar.Read(&b, 1) == 1) ++rest;
    EXPECT_EQ(copy.size() - rest, r.stop) << r.what;
    ar.Close();
  }
}

// A block's notes read back whatever the lengths of their number, delta and gate time and the
// channel their status names, and wherever they lie in the reader's window of the block's
// bytes: the block is longer than the window, so records of every kind cross its edge. Its
// length one byte short of its last note, the load fails there and keeps the notes before it.
TEST(Qdn, NotesOfEveryFieldLengthReadBack) {
  struct Row {
    DWORD no;  // the first of the row's numbers; each round takes the next
    int64_t delta;
    BYTE status, key, velocity;
    int64_t gate;
    BYTE gen;
  };
  const Row rows[] = {
      {1, 0, 0x90, 60, 100, 120, 1},                 // one byte each
      {200, 3, 0x9F, 61, 1, 0, 0},                   // a number of two bytes, a channel
      {70000, 127, 0x90, 0, 127, 127, 5},            // a number of three bytes
      {0x200000, 2048, 0x95, 127, 64, 10, 2},        // four bytes of number, two of delta (0x90 0)
      {1000, 128, 0x90, 62, 90, 10, 3},              // a delta of two bytes
      {2000, 0, 0x90, 63, 80, 128, 4},               // a gate time of two bytes
      {3000, 5, 0x9A, 64, 70, int64_t{1} << 40, 6},  // a gate time of six bytes
      {4000, 1, 0x90, 65, 60, -5, 0},               // a negative gate time: ten bytes
  };
  // The notes i = first, first + 1, ... of the rows taken in turn: a different first puts a
  // different kind of record across the window's edge.
  constexpr DWORD kNotes = 600;
  auto rowOf = [&](DWORD i) -> const Row& { return rows[i % std::size(rows)]; };
  auto noOf = [&](DWORD i) { return rowOf(i).no + i / static_cast<DWORD>(std::size(rows)); };
  for (DWORD first = 0; first < std::size(rows); ++first) {
    Bytes records;
    for (DWORD i = first; i < first + kNotes; ++i) {
      const Row& r = rowOf(i);
      KadelPutVarLen32(records, noOf(i));
      KadelPutVarLen64(records, r.delta);
      records.insert(records.end(), {r.status, r.key, r.velocity});
      KadelPutVarLen64(records, r.gate);
      records.push_back(r.gen);
    }
    ASSERT_GT(records.size(), 4096u);
    auto file = [&](DWORD length) {
      Bytes b = {'W', 'H', 'a', 'd', 0, 0, 0, 1, 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0};
      const Bytes measure(kGolden.begin() + 18, kGolden.begin() + 45);  // track 0 with its 4/4
      b.insert(b.end(), measure.begin(), measure.end());
      b.insert(b.end(), {'W', 'T', 'r', 'k', 0, 0, 0, 2, 0, 1, 'W', 'B', 'l', 'k'});
      b.insert(b.end(), {BYTE(length >> 24), BYTE(length >> 16), BYTE(length >> 8), BYTE(length)});
      b.insert(b.end(), records.begin(), records.end());
      return b;
    };
    const auto whole = static_cast<DWORD>(records.size());
    for (const DWORD length : {whole, whole - 1}) {
      CKadelWrk w;
      ASSERT_EQ(Load(file(length), w), length == whole ? 0 : 1) << first << " " << length;
      CKadelWrkBlk* b = w.GetTrkAt(1)->GetBlkAt(0);
      const int read = static_cast<int>(kNotes) - (length == whole ? 0 : 1);
      ASSERT_EQ(b->GetCount(), read) << first << " " << length;
      int64_t time = 0;
      for (int n = 0; n < read; ++n) {
        const DWORD i = first + static_cast<DWORD>(n);
        const Row& r = rowOf(i);
        time += r.delta;
        CKadelWrkEvnt* e = b->GetEvnt(n);
        EXPECT_EQ(e->GetEvntNo(), noOf(i)) << i;
        EXPECT_EQ(w.GetEvntOf(noOf(i), 1), e) << i;
        EXPECT_EQ(e->GetTime(), time) << i;
        EXPECT_EQ(e->GetStatus(), r.status) << i;
        EXPECT_EQ(e->GetPost1(), r.key) << i;
        EXPECT_EQ(e->GetPost2(), r.velocity) << i;
        EXPECT_EQ(e->GetGateTime(), r.gate) << i;
        ASSERT_NE(e->GetFngrInfo(), nullptr) << i;
        EXPECT_EQ(e->GetFngrInfo()->GetGen(), r.gen) << i;
        DWORD m, bt, t, wm, wb, wt;
        e->GetMeas(&m, &bt, &t);
        ASSERT_EQ(w.GetEvntMeas(time, &wm, &wb, &wt), 0);
        EXPECT_EQ(std::vector<DWORD>({m, bt, t}), std::vector<DWORD>({wm, wb, wt})) << i;
      }
    }
  }
}

// An event numbered far beyond the others (here 0xFFFF80 in a file of a hundred bytes) is
// read, found by its number and saved again, and the work data takes no room for the numbers
// below it that no event holds.
TEST(Qdn, AFarEventNumberTakesNoRoomForTheNumbersBelowIt) {
  Bytes far = kGolden;
  far.insert(far.begin() + 36, {0x87, 0xFF, 0xFF});  // with the 0 that follows: 0xFFFF80
  far[35] += 3;
  // Taken from the heap and as mapped blocks (large arrays are mapped).
  auto taken = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = taken();
  auto w = std::make_unique<CKadelWrk>();
  ASSERT_EQ(Load(far, *w), 0);
  const size_t after = taken();
  const size_t grown = after - std::min(before, after);
  EXPECT_LT(grown, size_t{1} << 20);
  CKadelEvntPosTable* table = w->GetEvntPosArray();
  EXPECT_EQ(table->GetCount(), w->GetEvntNum());
  CKadelWrkEvnt* meter = w->GetEvntOf(0xFFFF80, 1);
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->GetStatus(), 0xFF);
  EXPECT_EQ(w->GetLastEvntInEvntPosArray(0), meter);
  EXPECT_EQ(w->GetNextEvntInEvntPosArray(0xFFFF7F, 0), meter);
  EXPECT_EQ(w->GetFreeEvntNo(), 0xFFFF81u);
  const Bytes once = Save(*w);
  CKadelWrk again;
  ASSERT_EQ(Load(once, again), 0);
  EXPECT_EQ(kadeltest::Dump(again), kadeltest::Dump(*w));
  EXPECT_EQ(Save(again), once);
}

// The channel prefix is numbered afresh by every save. Read back, in the measure block or in
// another, it leaves the numbering as it found it, so the data saves to the same bytes again.
TEST(Qdn, AChannelPrefixLeavesTheEventNumbersAsTheyWere) {
  struct Case {
    const char* name;
    BYTE number;    // the prefix record's event number
    size_t at;      // where the record goes
    size_t length;  // the block length byte to raise
  };
  const Case cases[] = {{"measure block, a far number", 50, 36, 35},
                        {"measure block, the next free number", 6, 36, 35},
                        {"measure block, after its meter", 6, 45, 35},
                        {"another block, after its own", 6, 69, 62}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = kGolden;
    const BYTE prefix[] = {c.number, 0, 0xFF, 0x20, 1, 0x03};
    b.insert(b.begin() + static_cast<std::ptrdiff_t>(c.at), prefix, prefix + 6);
    b[c.length] += 6;
    CKadelWrk w;
    ASSERT_EQ(Load(b, w), 0);
    EXPECT_EQ(w.GetFreeEvntNo(), 6u);
    const Bytes once = Save(w);
    CKadelWrk again;
    ASSERT_EQ(Load(once, again), 0);
    EXPECT_EQ(again.GetFreeEvntNo(), 6u);
    EXPECT_EQ(Save(again), once);
  }
}

// A beat event that says no meter, one of no beats or one too short to hold its data, is
// passed over by every conversion between times and positions: the events after it keep the
// times read, and the file saves to the same bytes again.
TEST(Qdn, ABeatEventWithoutAMeterLeavesTheTimesAfterItAsRead) {
  struct Case {
    const char* name;
    BYTE numerator, denominator;  // the measure block's first meter
    std::vector<BYTE> beat;       // a record at 2020 ticks: number 7, its time, the event
    int64_t after;                // the time of the record 480 ticks after it
  };
  const Case cases[] = {
      {"a meter of no beats", 4, 2, {7, 0x8F, 0x64, 0xFF, 0x58, 4, 0, 0, 24, 8}, 2500},
      {"a meter of two bytes under 6/8", 6, 3, {7, 0x8F, 0x64, 0xFF, 0x58, 2, 3, 2}, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = kGolden;
    b[41] = c.numerator;
    b[42] = c.denominator;
    Bytes records = c.beat;
    records.insert(records.end(), {8, 0x83, 0x60, 0xFF, 0x2F, 0});
    b.insert(b.begin() + 45, records.begin(), records.end());
    b[35] = static_cast<BYTE>(9 + records.size());
    CKadelWrk w;
    ASSERT_EQ(Load(b, w), 0);
    CKadelWrkBlk* meas = w.GetMeasBlk();
    ASSERT_NE(meas, nullptr);
    ASSERT_EQ(meas->GetCount(), 3);
    EXPECT_EQ(meas->GetEvntList()->GetTail()->GetTime(), c.after);
    const Bytes once = Save(w);
    CKadelWrk again;
    ASSERT_EQ(Load(once, again), 0);
    EXPECT_EQ(again.GetMeasBlk()->GetEvntList()->GetTail()->GetTime(), c.after);
    EXPECT_EQ(Save(again), once);
  }
}

TEST(Qdn, NoTracksAndEmptyBlocks) {
  CKadelWrk none;
  const Bytes head = Save(none);
  Bytes want(kGolden.begin(), kGolden.begin() + 14);
  want.insert(want.end(), {0, 0, 0x01, 0xE0});
  EXPECT_EQ(head, want);
  CKadelWrk w;
  auto* t = new CKadelWrkTrk(&w, 0, 3, 0xFFFFFFFF);  // a channel without a port: no prefix
  w.AddTail(t);
  t->AddTail(new CKadelWrkBlk(t, 0));
  t->AddTail(new CKadelWrkBlk(t, 1));
  const Bytes b = Save(w);
  EXPECT_EQ(b.size(), 18u + 10u + 2 * 8u);
  CKadelWrk back;
  ASSERT_EQ(Load(b, back), 0);
  EXPECT_EQ(back.GetTrkAt(0)->GetCount(), 2);
  EXPECT_EQ(back.GetMeasBlk(), back.GetTrkAt(0)->GetBlkAt(0));
}

TEST(Qdn, LoaderEmptiesTheWorkDataFirst) {
  CKadelWrk once;
  ASSERT_EQ(Load(kGolden, once), 0);
  CKadelWrk w;
  CKadelLoadMgr loader(&w, nullptr, nullptr, nullptr, nullptr, nullptr);
  for (int round = 0; round < 2; ++round) {
    Bytes copy = kGolden;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    CKadelDat dat;
    ASSERT_EQ(loader.LoadDatWrk(&ar, &dat), 0);
    ar.Close();
  }
  EXPECT_EQ(kadeltest::Dump(w), kadeltest::Dump(once));
  CKadelLoadMgr nowhere(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  CKadelDat dat;
  EXPECT_EQ(nowhere.LoadDatWrk(nullptr, &dat), 1);
}

// A time signature of no beats gives no measure grid: the events keep the times of the file,
// so that the data saves to the same bytes again.
TEST(Qdn, AMeterOfNoBeatsKeepsTheTimes) {
  Bytes b = kGolden;
  const BYTE beat[] = {0xFF, 0x58, 4, 4, 2, 24, 8};
  auto at = std::search(b.begin(), b.end(), beat, beat + 7);
  ASSERT_NE(at, b.end());
  at[3] = 0;  // numerator 0
  CKadelWrk w;
  ASSERT_EQ(Load(b, w), 0);
  CKadelWrkBlk* blk = w.GetTrkAt(1)->GetBlkAt(0);
  std::vector<int64_t> times;
  for (int i = 0; i < blk->GetCount(); ++i) times.push_back(blk->GetEvnt(i)->GetTime());
  EXPECT_EQ(times, (std::vector<int64_t>{0, 240, 480, 960, 960}));
  EXPECT_EQ(Save(w), b);
}
