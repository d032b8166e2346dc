// Reading work text: track, block and event lines, string numbers by note track, the
// measure block, refused lines that leave what earlier lines made, and the text read back by
// the work data's own writer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/WorkFixture.h"

namespace {

// Appends to the list and does not clear it first, so a list that already holds lines would grow.
void Lines(CStringList& out, const std::vector<std::string>& v) {
  for (const auto& s : v) out.AddTail(CString(s.c_str()));
}


// A loader that keeps what it reports.
class Loader : public CKadelLoadMgr {
 public:
  // The five other pointers stay null; the tests here reach the loader only through LoadWrk, which
  // works on the CKadelWrk given here.
  explicit Loader(CKadelWrk* w) : CKadelLoadMgr(w, nullptr, nullptr, nullptr, nullptr, nullptr) {}
  // Keeps member and detail joined by a bar and drops the rest, so a report can be compared as one
  // string, such as "LoadWrk|XYZ:1".
  void DispErrMsg(CString, CString, CString member, CString detail, int) override {
    reports.push_back(member.str() + "|" + detail.str());
  }
  std::vector<std::string> reports;
};

// Gives null for a missing block as well as for none or several events, so callers can assert on a
// single pointer before they read the event.
CKadelWrkEvnt* Only(CKadelWrkBlk* b) { return b && b->GetCount() == 1 ? b->GetEvnt(0) : nullptr; }

}  // namespace

TEST(WorkText, WrittenTextReadsBackToTheSameLines) {
  // The dump is compared character by character, so these lines must stay exactly as the writer
  // spells them, with the blank after each comma and eight hex digits in a position. The reader
  // itself is looser, as the lines without blanks in later tests show.
  const std::vector<std::string> text = {
      "TRK:0",
      "BLK:0",
      "w0:1/1/0, Beat, 480, 3",
      "w1:1/1/0, Meter, -2",
      "w2:3/1/0, Beat, 240, 6",
      "TRK:1, ch3, port0",
      "BLK:0, Drum, name=\"Lead A\", posTrk0=0x0000001a, posBlk1=0x000000ff",
      "w3:1/1/0, Note, C3, 240, 64",
      "w4:1/2/120, Note, C#4, 960, 64",
      "TRK:2, port1",
      "BLK:4, DrumS3",
      "w5:2/1/0, Note, G-1, 0, 64",
  };
  CKadelWrk w;
  Loader loader(&w);
  CStringList lines;
  Lines(lines, text);
  ASSERT_EQ(loader.LoadWrk(lines), 0) << (loader.reports.empty() ? "" : loader.reports[0]);
  EXPECT_EQ(kadeltest::Dump(w), text);
  ASSERT_NE(w.GetMeasBlk(), nullptr);
  // Block 0 of track 0 is the measure block itself, not a copy of it.
  EXPECT_EQ(w.GetMeasBlk(), w.GetTrk(DWORD{0})->GetBlk(DWORD{0}));
  CKadelWrkTrk* t1 = w.GetTrkAt(1);
  // Channels are written from 1 and held from 0: ch3 becomes 2. The port is held as written.
  EXPECT_EQ(t1->GetCh(), 2u);
  EXPECT_EQ(t1->GetPort(), 0u);
  EXPECT_EQ(w.GetTrkAt(2)->GetCh(), 0xFFFFFFFEu);  // no channel given
  EXPECT_EQ(w.GetTrkAt(2)->GetPort(), 1u);
  POSITION trk = nullptr, blk = nullptr;
  // Entry 1 was given only by posBlk1, so its block half is 0xff and its track half stays null.
  // The values are numbers in pointer form, to be compared and not followed.
  t1->GetBlkAt(0)->GetPos(1, trk, blk);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(blk), 0xffu);
  EXPECT_EQ(trk, nullptr);
}

TEST(WorkText, NotesOfEachNoteTrackCarryItsStringNumber) {
  CKadelWrk w;
  Loader loader(&w);
  CStringList lines;
  // The last two tracks share the number 2 on purpose: string numbers follow the order of the note
  // tracks, not the number after TRK. TRK:1 gets 0, the first TRK:2 gets 1 and the second gets 2.
  Lines(lines, {"TRK:0", "BLK:0", "w0:1/1/0,Note,60,10", "TRK:1", "BLK:0", "w1:1/1/0,Note,61,10",
                             "TRK:2", "BLK:0", "w2:1/1/0,Note,62,10", "TRK:2", "BLK:0", "w3:1/1/0,Note,63,10"});
  ASSERT_EQ(loader.LoadWrk(lines), 0);
  // Track 0 is not counted as a note track, so its note has no string entry at all.
  EXPECT_EQ(Only(w.GetTrkAt(0)->GetBlkAt(0))->GetFngrInfo(), nullptr);
  for (int i = 1; i <= 3; ++i) {
    CKadelWrkEvnt* e = Only(w.GetTrkAt(i)->GetBlkAt(0));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->GetFngrInfo(), nullptr) << i;
    EXPECT_EQ(e->GetFngrInfo()->GetGen(), i - 1);
  }
  EXPECT_EQ(w.GetCount(), 4);  // two tracks numbered 2, neither merged
}

TEST(WorkText, EventFields) {
  struct Row {
    const char* line;
    BYTE status, meta, post1;
    int64_t gate;
    std::vector<BYTE> data;
  };
  // Keys outside 0 to 127 are clamped, not refused: 200 becomes 127 and -4 becomes 0. A beat
  // length in ticks turns into a power of two and a clock count: 480 is a quarter, stored as 2 and
  // 24, while 240 is an eighth, stored as 3 and 12. A negative meter is stored as a signed byte,
  // so -2 is 0xFE.
  const Row rows[] = {
      {"w3:1/1/0,Note,C3,240,100", 0x90, 0, 60, 240, {}},
      {"w3:1/1/0,Note,200,5", 0x90, 0, 127, 5, {}},
      {"w3:1/1/0,Note,-4,5", 0x90, 0, 0, 5, {}},
      {"w3:1/1/0,Beat,480,3", 0xFF, 0x58, 0, 0, {3, 2, 24, 8}},
      {"w3:1/1/0,Beat,240,6", 0xFF, 0x58, 0, 0, {6, 3, 12, 8}},
      {"w3:1/1/0,Beat,960,2", 0xFF, 0x58, 0, 0, {2, 1, 48, 8}},
      {"w3:1/1/0,Meter,-2", 0xFF, 0x59, 0, 0, {0xFE, 0}},
      {"w3:1/1/0,Meter,7", 0xFF, 0x59, 0, 0, {7, 0}},
  };
  for (const Row& r : rows) {
    CKadelWrk w;
    Loader loader(&w);
    CStringList lines;
  Lines(lines, {"TRK:0", "BLK:0", r.line});
    ASSERT_EQ(loader.LoadWrk(lines), 0) << r.line;
    // Track 0, block 0 takes the note rows too, so one lookup serves all the rows.
    CKadelWrkEvnt* e = Only(w.GetMeasBlk());
    ASSERT_NE(e, nullptr) << r.line;
    EXPECT_EQ(e->GetStatus(), r.status) << r.line;
    EXPECT_EQ(e->GetEvntNo(), 3u);
    if (r.status == 0x90) {
      EXPECT_EQ(e->GetPost1(), r.post1) << r.line;
      EXPECT_EQ(e->GetPost2(), 64) << r.line;  // the velocity is never read
      EXPECT_EQ(e->GetGateTime(), r.gate) << r.line;
    } else {
      BYTE type = 0;
      BYTE* data = nullptr;
      const DWORD n = e->GetMeta(&type, &data);
      EXPECT_EQ(type, r.meta) << r.line;
      EXPECT_EQ(std::vector<BYTE>(data, data + n), r.data) << r.line;
    }
  }
}

TEST(WorkText, BlockLines) {
  struct Row {
    const char* line;
    bool made;
    DWORD number;
    BYTE mode;
    const char* name;
  };
  // A number with trailing letters is refused when it stands alone but read as 2 when a comma
  // follows. Among mode words the last known one wins: DrumS4 then Normal ends at 0, while an
  // unknown word after DrumS2 leaves 3.
  const Row rows[] = {
      {"BLK:2", true, 2, 0, ""},
      {"BLK:2x", false, 0, 0, ""},
      {"BLK:2x,Drum", true, 2, 1, ""},
      {"BLK:1,name=\"A B\"", true, 1, 0, "A B"},
      {"BLK:1,name=AB", true, 1, 0, ""},
      // A quote inside the name could not be written back: no name, as for an unquoted one.
      {"BLK:1,name=\"A \"B\",Drum", true, 1, 1, ""},
      {"BLK:1,name=\"A\"\"B\"", true, 1, 0, ""},
      {"BLK:1,DrumS4,Normal", true, 1, 0, ""},
      {"BLK:1,DrumS2,whatever", true, 1, 3, ""},
      {"BLK:-1", false, 0, 0, ""},
      {"BLK:", false, 0, 0, ""},
  };
  for (const Row& r : rows) {
    CKadelWrk w;
    Loader loader(&w);
    CStringList lines;
  Lines(lines, {"TRK:1", r.line});
    // A refused block line fails the load, yet the track made by the line before remains, so
    // GetTrkAt(0) can be used in both cases.
    EXPECT_EQ(loader.LoadWrk(lines), r.made ? 0 : 1) << r.line;
    CKadelWrkBlk* b = w.GetTrkAt(0)->GetBlkAt(0);
    ASSERT_EQ(b != nullptr, r.made) << r.line;
    if (!b) continue;
    EXPECT_EQ(b->GetBlkNo(), r.number) << r.line;
    EXPECT_EQ(b->GetPartMode(), r.mode) << r.line;
    EXPECT_EQ(b->GetBlkName().str(), r.name) << r.line;
  }
}

TEST(WorkText, PositionEntriesNeedTheirWholeForm) {
  struct Row {
    const char* token;
    int entry;  // -1: none
    uintptr_t trk;
  };
  // An entry needs the 0x prefix, at least one digit after it, hex digits only, and a numeric
  // index. Anything else is dropped without failing the block line, which is why the load is
  // expected to give 0 in every row.
  const Row rows[] = {
      {"posTrk0=0x1a", 0, 0x1a},
      {"posTrk0=1a", -1, 0},
      {"posTrk0=0x", -1, 0},
      {"posTrk0=0x1g", -1, 0},
      {"posTrkx=0x1a", -1, 0},
      {"posTrk3=0x10", 3, 0x10},
      {"posTrk0=0x0", -1, 0},  // a zero position is no entry
  };
  for (const Row& r : rows) {
    CKadelWrk w;
    Loader loader(&w);
    CStringList lines;
  Lines(lines, {"TRK:1", std::string("BLK:1,") + r.token});
    ASSERT_EQ(loader.LoadWrk(lines), 0) << r.token;
    CKadelWrkBlk* b = w.GetTrkAt(0)->GetBlkAt(0);
    // The table can hold empty slots, as with posTrk3 where 0 to 2 are unset, so the whole of it
    // is scanned and the filled slots are counted.
    CKadelPosArray* table = b->GetOrigPosArray();
    int found = -1, count = 0;
    for (int i = 0; i < table->GetSize(); ++i)
      if (table->GetAt(i)) {
        found = i;
        ++count;
      }
    EXPECT_EQ(found, r.entry) << r.token;
    EXPECT_LE(count, 1) << r.token;
    if (found < 0) continue;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(table->GetAt(found)->GetTrk()), r.trk) << r.token;
  }
}

TEST(WorkText, BadLinesFailWhileEarlierObjectsStay) {
  // Here a value out of range refuses the line, unlike a key: a gate of -1 or 3000000000 fails,
  // where a key of -4 was clamped. An empty line is an error too, although a comment line is not.
  const char* bad[] = {
      "",
      "w3:1/1/0,Cc,7,100",
      "w3:1/1/0,Beat,3",
      "w3:1/1/0,Beat,480)3",
      "w3:1/1/0,Beat,70000,3",
      "w3:1/1/0,Meter,200",
      "w3:1/1",
      "w3:1/1/0,Note",
      "w3:1/1/0,Note,X9,10",
      "w3:1/1/0,Note,60,-1",
      "w3:1/1/0,Note,60,1.5",
      "w3:1/x/0,Note,60,10",
      "w3:1/1/,Note,60,10",
      "w3x:1/1/0,Note,60,10",
      "w-3:1/1/0,Note,60,10",
      "w16777216:1/1/0,Note,60,10",
      "w:1/1/0,Note,60,10",
      "TRK",
      "TRK:-1",
      "TRK:1,ch0",
      "TRK:1,port-1",
      "w3:1/1/0,Note,60,3000000000",
      "XYZ:1",
  };
  for (const char* line : bad) {
    CKadelWrk w;
    Loader loader(&w);
    CStringList lines;
  // The bad line sits between two good events. A refused TRK line must also leave the current
  // track and block alone, or the meter after it would land elsewhere and the count of 2 would
  // fail.
  Lines(lines, {"TRK:0", "BLK:0", "w0:1/1/0,Beat,480,4", line, "w1:2/1/0,Meter,1"});
    EXPECT_EQ(loader.LoadWrk(lines), 1) << line;
    // One report for one bad line, although reading goes on after it; the result stays 1 even when
    // the last line is good.
    ASSERT_EQ(loader.reports.size(), 1u) << line;
    EXPECT_EQ(loader.reports[0], std::string("LoadWrk|") + line);
    // The refused line leaves nothing in the measure block; the lines around it are read.
    CKadelWrkBlk* m = w.GetMeasBlk();
    ASSERT_NE(m, nullptr) << line;
    ASSERT_EQ(m->GetCount(), 2) << line;
    EXPECT_EQ(m->GetEvnt(0)->GetEvntNo(), 0u);
    EXPECT_EQ(m->GetEvnt(1)->GetEvntNo(), 1u);
  }
}

TEST(WorkText, EventsNeedATrackAndABlock) {
  // No track and no block, a track without a block, and a block without a track: each one fails
  // and stores no event.
  for (auto text : {std::vector<std::string>{"w0:1/1/0,Note,60,10"},
                    std::vector<std::string>{"TRK:1", "w0:1/1/0,Note,60,10"},
                    std::vector<std::string>{"BLK:0", "w0:1/1/0,Note,60,10"}}) {
    CKadelWrk w;
    Loader loader(&w);
    CStringList lines;
  Lines(lines, text);
    EXPECT_EQ(loader.LoadWrk(lines), 1);
    EXPECT_EQ(w.GetEvntNum(), 0);
  }
}

TEST(WorkText, EmptyTextAndCommentsAndAMissingRoot) {
  CKadelWrk w;
  Loader loader(&w);
  CStringList none;
  CStringList first;
  Lines(first, {"TRK:1", "BLK:0", "w0:1/1/0,Note,60,10"});
  ASSERT_EQ(loader.LoadWrk(first), 0);
  // Text without lines counts as a failure, but the work loaded before is gone all the same.
  EXPECT_EQ(loader.LoadWrk(none), 1);
  EXPECT_EQ(w.GetCount(), 0);  // emptied before the lines were looked at
  CStringList comments;
  // Blanks and tabs around the words, the colon and the commas are ignored, and lines that begin
  // with a semicolon are skipped.
  Lines(comments, {"; a note", ";", "TRK:1", "  BLK : 0 ", "\tw0 : 1/1/0 , Note , 60 , 10"});
  EXPECT_EQ(loader.LoadWrk(comments), 0);
  EXPECT_EQ(w.GetEvntNum(), 1);
  Loader nowhere(nullptr);
  EXPECT_EQ(nowhere.LoadWrk(comments), 1);
}

TEST(WorkText, PositionWithoutCommaKeepsTheDefault) {
  CKadelWrk w;
  Loader loader(&w);
  // The position token ends at ")" here, so the event keeps 1/1/0.
  CStringList lines;
  Lines(lines, {"TRK:1", "BLK:0", "w0:5/2/7),Note,60,10"});
  ASSERT_EQ(loader.LoadWrk(lines), 0);
  // The start values differ from the expected 1, 1 and 0, so the checks show that GetMeas wrote
  // all three.
  DWORD m = 0, b = 0, t = 9;
  w.GetTrkAt(0)->GetBlkAt(0)->GetEvnt(0)->GetMeas(&m, &b, &t);
  EXPECT_EQ(m, 1u);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(t, 0u);
}
