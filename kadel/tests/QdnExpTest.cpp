// The expression part of the note-and-expression data file: the bytes of a small fixture, also
// checked by the separate Python reader; every stored kind through a whole file; what the
// layout cannot hold refused at saving, kinds without a record left out; and damaged records
// refused with what came before kept.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpCont.h"
#include "kadel/expr/KadelExpDebug.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpFile.h"
#include "kadel/expr/KadelExpGtr.h"
#include "kadel/expr/KadelExpInit.h"
#include "kadel/expr/KadelExpKey.h"
#include "kadel/expr/KadelExpLayer.h"
#include "kadel/expr/KadelExpOrn.h"
#include "kadel/expr/KadelExpPack.h"
#include "kadel/expr/KadelExpPitch.h"
#include "kadel/expr/KadelExpSlur.h"
#include "kadel/expr/KadelExpStres.h"
#include "kadel/expr/KadelExpTempo.h"
#include "kadel/expr/KadelExpTime.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/loader/KadelDat.h"
#include "kadel/loader/KadelDatExp.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/shell/KadelUtil.h"
#include "kadel/tests/QdnFixture.h"
#include "platform/afx/File.h"
#include "kadel/tests/ScriptDump.h"
#include "testing/ToolCheck.h"

namespace {

using Bytes = std::vector<BYTE>;

using Dat = kadeltest::RecordingDat;
using kadeltest::AddEvnt;

// Track 0 (the measure block, 4/4) and tracks 1 and 2 with a block each; notes 5 and 130 in
// track 1, note 7 in track 2. Expression tracks over them. With `tracks` 1 only the first.
struct Song {
  // The expressions point into the work data, so w is declared before exp: members are destroyed
  // in reverse order, and the expressions go first.
  CKadelWrk w;
  CKadelExp exp;
  CKadelWrkBlk* blks[3] = {};
  CKadelExpBlk* eblks[3] = {};
  CKadelWrkEvnt *n5 = nullptr, *n130 = nullptr, *n7 = nullptr;
  // Builds both trees side by side, one block per track. The three arrays are indexed by track
  // number, and entries of tracks that were not made stay null.
  explicit Song(DWORD tracks = 3) {
    for (DWORD t = 0; t < tracks; ++t) {
      auto* trk = new CKadelWrkTrk(&w, t, t == 0 ? 0xFFFFFFFE : t, t == 0 ? 0xFFFFFFFF : 0);
      w.AddTail(trk);
      blks[t] = new CKadelWrkBlk(trk, 0);
      trk->AddTail(blks[t]);
      auto* et = new CKadelExpTrk(&exp, t, trk->GetCh(), trk->GetPort());
      et->SetWrkTrk(trk);
      exp.AddTail(et);
      eblks[t] = new CKadelExpBlk(et, 0);
      // Ties the expression block to the work block of the same track, as SetWrkTrk did for the
      // tracks.
      eblks[t]->SetWrkBlk(blks[t]);
      et->AddTail(eblks[t]);
    }
    w.SetMeasBlk(blks[0]);
    // Meta event 0x58 is the time signature. At 4/4 with 480 ticks to the quarter a measure is
    // 1920 ticks long, which the tests below rely on when a measure position comes back as a time.
    BYTE beat[4];
    CKadelUtil::SetBeat(beat, 4, 4, 480);
    AddEvnt(blks[0], 1, 0, 0xFF)->SetMeta(0x58, beat, 4);
    // The notes need the blocks of tracks 1 and 2. A smaller song stops here and leaves the note
    // pointers null.
    if (tracks < 3) return;
    n5 = Note(blks[1], 5, 0);
    n130 = Note(blks[1], 130, 480);
    n7 = Note(blks[2], 7, 960);
  }
  // A note-on with key 60, velocity 90 and a gate time of 240 ticks; only number and start time
  // differ between the notes.
  static CKadelWrkEvnt* Note(CKadelWrkBlk* b, DWORD no, int64_t time) {
    CKadelWrkEvnt* n = AddEvnt(b, no, time, 0x90);
    n->SetPost1(60);
    n->SetPost2(90);
    n->SetGateTime(240);
    return n;
  }
  // The song keeps the list alive until its own end, so tests can hand the plain pointer to an
  // expression. The list only refers to the events, and one event may stand in several lists.
  CKadelEvntList* List(std::initializer_list<CKadelWrkEvnt*> events) {
    lists.emplace_back(std::make_unique<CKadelEvntList>());
    for (CKadelWrkEvnt* e : events) lists.back()->AddTail(e);
    return lists.back().get();
  }
  // Adds the expression to the block of that track and returns it with its own type. Tests pass a
  // fresh object and do not delete it.
  template <class T>
  T* Put(int blk, T* e) {
    eblks[blk]->AddTail(e);
    return e;
  }
  // A work event without a block, as a layered note creates, registered in the work data.
  CKadelWrkEvnt* Detached(DWORD no) {
    // SetEvntPos makes the event known by its number, so GetEvntOf finds it although no block
    // holds it.
    auto* e = new CKadelWrkEvnt(nullptr, no);
    w.SetEvntPos(e);
    return e;
  }
  // The destructor's body runs before any member is destroyed, so the lists let go of the events
  // while these still exist.
  ~Song() {
    for (auto& l : lists) l->RemoveAll();
  }
  std::vector<std::unique_ptr<CKadelEvntList>> lists;
};

// The whole file of the song, or an empty buffer when a part refused to be saved.
Bytes Save(Song& s, Dat* dat = nullptr) {
  // A caller that wants to see the reports afterwards passes its own object; otherwise a local one
  // does the work.
  Dat own;
  Dat& d = dat ? *dat : own;
  CMemFile file;
  int rc = 0;
  {
    CArchive ar(&file, CArchive::store);
    // The file object gets both trees before the first part is written. The results are joined
    // with |=, so every step runs even when an earlier one failed, and one failure is enough to
    // give an empty buffer.
    rc |= d.SetWrk(&s.w);
    rc |= d.SetExp(&s.exp);
    rc |= d.SaveWrk(&ar);
    rc |= d.SaveExp(&ar);
    // Closing flushes the archive into the memory file; before that its length could fall short of
    // what was stored.
    ar.Close();
  }
  const ULONGLONG n = file.GetLength();
  // Detach hands the buffer over to the caller, hence the free below once the bytes are copied.
  BYTE* p = file.Detach();
  Bytes out(p, p + n);
  free(p);
  return rc ? Bytes() : out;
}

// The expression chunk of a file.
Bytes ExpChunk(const Bytes& file) {
  const BYTE tag[] = {'E', 'x', 'p', 'n'};
  // Takes everything from the tag to the end, which works because the expression part is written
  // last. Without the tag the result is empty.
  auto at = std::search(file.begin(), file.end(), tag, tag + 4);
  return Bytes(at, file.end());
}

// Reads a whole file into fresh trees and keeps the result code beside them, so a test can look at
// what a failed load left behind.
struct Loaded {
  CKadelWrk w;
  CKadelExp exp;
  int rc = 0;
  // The bytes are taken by value because the memory file needs a writable buffer that lives as
  // long as the reading.
  explicit Loaded(Bytes b) {
    CMemFile file(b.data(), static_cast<UINT>(b.size()));
    CArchive ar(&file, CArchive::load);
    CKadelLoadMgr loader(&w, &exp, nullptr, nullptr, nullptr, nullptr);
    rc = loader.LoadDat(&ar);
    ar.Close();
  }
  // Each expression as "track.block class( params )", in tree order.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (POSITION t = exp.GetHeadPos(); t;) {
      CKadelExpTrk* trk = exp.GetNextPtr(t);
      for (POSITION b = trk->GetHeadPos(); b;) {
        CKadelExpBlk* blk = trk->GetNextPtr(b);
        for (POSITION e = blk->GetHeadPos(); e;) out.push_back(Line(trk, blk, blk->GetNextPtr(e)));
      }
    }
    return out;
  }
  static std::string Line(CKadelExpTrk* trk, CKadelExpBlk* blk, CKadelExpEvnt* e) {
    CStringList params;
    // The parameters come as texts from the program's own formatter. A target list shows as its
    // count and the note numbers: a key shift of -128 on note 5 reads "1.0 CKadelExpKeySft( 1{:w5}
    // -128 )".
    CKadelExpUtil::GetEvntParam(e, params);
    std::string s = std::to_string(trk->GetTrkNo()) + "." + std::to_string(blk->GetBlkNo()) + " " +
                    e->GetClassName().str() + "(";
    for (POSITION p = params.GetHeadPosition(); p;) s += " " + params.GetNext(p).str();
    return s + " )";
  }
};

TEST(QdnExp, FixtureBytesAndTheSecondReader) {
  Song s;
  // The event numbers 9, 10 and 11 do not appear in the bytes below: a record holds its
  // identifier, the body's length and the body with targets and values.
  s.Put(1, new CKadelExpKeySft(s.eblks[1], 9, s.List({s.n5, s.n130}), -2));
  s.Put(1, new CKadelExpDurRel(s.eblks[1], 10, s.List({s.n5}), 0x4000));
  s.Put(2, new CKadelExpTimeSft(s.eblks[2], 11, s.List({s.n7}), -5));
  const Bytes file = Save(s);
  ASSERT_FALSE(file.empty());
  // The length 35 is the sum of three records, 10 + 9 + 16 bytes, each with 3 bytes of identifier
  // and 1 of length. Numbers are written in groups of 7 bits, highest first, with the top bit set
  // on all but the last byte: 130 is 0x81 0x02. The key shift goes out as one byte's value, so -2
  // is 254, or 0x81 0x7E. The time shift is sign-extended to ten groups, so -5 ends in 0x7B after
  // nine 0xFF.
  const Bytes want = {'E', 'x', 'p', 'n', 0, 0, 0, 35,
                      0x83, 0x81, 0x01, 6, 2, 5, 0x81, 0x02, 0x81, 0x7E,          // key shift -2 of 5 and 130
                      0x82, 0x81, 0x02, 5, 1, 5, 0x81, 0x80, 0x00,                // duration 0x4000 of 5
                      0x81, 0x81, 0x01, 12, 1, 7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,   // time shift -5 of 7
                      0xFF, 0xFF, 0xFF, 0xFF, 0x7B};
  EXPECT_EQ(ExpChunk(file), want);

  // The byte comparison stands before this line because only the rest needs Python.
  ZEP_REQUIRE_TOOL(::zep::testing::HaveCommand("python3"), "python3");
  std::string out;
  ASSERT_TRUE(kadeltest::ScriptDump("qdn_dump.py", file, out)) << "ZEP_SOURCE_DIR names the source tree";
  // The lines about the work part are skipped. The script prints identifiers without their top
  // bits, so 0x83 0x81 0x01 shows as 3.1.1, and the key shift as the raw 254.
  const std::string tail = out.substr(out.find("Expn"));
  EXPECT_EQ(tail,
            "Expn len=35\n"
            "exp id=3.1.1 body=2,5,130,254\n"
            "exp id=2.1.2 body=1,5,16384\n"
            "exp id=1.1.1 body=1,7,-5\n");
}

TEST(QdnExp, EveryStoredKindComesBackInItsTargetsBlock) {
  Song s;
  CKadelEvntList* one = s.List({s.n5});
  CKadelEvntList* two = s.List({s.n5, s.n130});
  CKadelEvntList* other = s.List({s.n7});
  // Measure 2, beat 1, tick 0 is tick 1920 in this song, the value that appears in the expected
  // lines.
  const CKadelMeas m2(2, 1, 0);
  // The expressions are given number 0 on purpose, so that the numbers checked at the end can only
  // come from loading. Many values sit at the edge of their field's range, such as -128, 32767 and
  // 65535, to show that width and sign survive.
  s.Put(1, new CKadelExpTimeSft(s.eblks[1], 0, two, -10));
  s.Put(1, new CKadelExpTimeSwing(s.eblks[1], 0, one, 1, 480, 2, 1, 240));
  s.Put(1, new CKadelExpDurAbs(s.eblks[1], 0, one, 4000000));
  s.Put(1, new CKadelExpDurRel(s.eblks[1], 0, one, 65535));
  s.Put(1, new CKadelExpDurRel2(s.eblks[1], 0, one, -300));
  s.Put(1, new CKadelExpDurBp(s.eblks[1], 0, one, 240, 50));
  s.Put(1, new CKadelExpKeySft(s.eblks[1], 0, one, -128));
  // A velocity of 200 lies above the MIDI limit of 127 and still has to come back as 200: neither
  // saving nor loading clamps it.
  s.Put(1, new CKadelExpStresVeloNoteAbs(s.eblks[1], 0, one, 200));
  s.Put(1, new CKadelExpStresVeloNoteRel(s.eblks[1], 0, one, -1));
  s.Put(1, new CKadelExpStresContCcNoteCrv(s.eblks[1], 0, one, 1, 11, -120, 240, -300, 32767, -3, 300));
  s.Put(1, new CKadelExpStresContCcNoteCreAbs(s.eblks[1], 0, one, 0, 64, -120, 127));
  s.Put(1, new CKadelExpStresContCcNoteCreRel(s.eblks[1], 0, one, 1, 11, 0, -128));
  s.Put(1, new CKadelExpStresContCcNoteCreAbs2(s.eblks[1], 0, one, 0, 64, -120, 60, 0));
  s.Put(1, new CKadelExpStresContCcNoteCreRel2(s.eblks[1], 0, one, 1, 11, 10, 20, 127));
  s.Put(2, new CKadelExpInitPro3(s.eblks[2], 0, other, -10, 0, 1, 48));
  s.Put(2, new CKadelExpInitPbRange3(s.eblks[2], 0, other, 0, 12));
  s.Put(2, new CKadelExpInitPrmChange3(s.eblks[2], 0, other, 5, "10", "012345", "7F"));
  s.Put(2, new CKadelExpInitPrmChangeZv3(s.eblks[2], 0, other, 5, "012345", "7F00"));
  // The addressed forms keep the tick time of their place: a position comes back as its time.
  s.Put(1, new CKadelExpInitZvinit2(s.eblks[1], 0, 1, 0, &m2));
  // This and its neighbours are put in block 1 but are expected in "0.0". They have no target
  // notes that would name a block, so loading places them in the conductor's.
  s.Put(1, new CKadelExpInitPro2(s.eblks[1], 0, 2, 0, int64_t{960}, 1, 2, 3));
  s.Put(1, new CKadelExpInitPbRange2(s.eblks[1], 0, 1, 1, 0, &m2, 2));
  s.Put(1, new CKadelExpInitPrmChange2(s.eblks[1], 0, 1, 0, &m2, "10", "012345", "7F"));
  s.Put(1, new CKadelExpInitPrmChangeZv2(s.eblks[1], 0, 1, 0, int64_t{7680}, "012345", "7F"));
  // The families: targets in block 1, and the tempo kinds, which go to the conductor with
  // their places as tick times.
  const CKadelMeas m3(3, 1, 0);
  s.Put(1, new CKadelExpTempoAbs(s.eblks[1], 0, 1, &m2, 480, 132));
  // The first argument tells the two address forms apart: 1 goes with a measure position, 0 with a
  // tick time. Both come back with a tick time, and the 1 or 0 is kept.
  s.Put(1, new CKadelExpTempoAbs(s.eblks[1], 0, 0, DWORD{7680}, 480, 90));
  s.Put(1, new CKadelExpTempoAbsRel(s.eblks[1], 0, 2, &m3));
  // With two measure positions the second comes back as a distance from the first: measure 2 is
  // tick 1920, measure 3 is tick 3840, and the line reads "1920 1920". The next two calls give the
  // second value as a number of ticks, which is kept as it is.
  s.Put(1, new CKadelExpTempoRelCrv(s.eblks[1], 0, 0, &m2, &m3, 100, 80, -3, 16));
  s.Put(1, new CKadelExpTempoRelCrv(s.eblks[1], 0, 1, &m2, int64_t{960}, 100, 80, 3, 16));
  s.Put(1, new CKadelExpTempoRelCrv(s.eblks[1], 0, 2, int64_t{240}, int64_t{480}, 90, 110, 0, 8));
  // Unlike the tempo kinds above, the fermata and the breath name target notes, so they return to
  // the block of note 5.
  s.Put(1, new CKadelExpTempoFermata(s.eblks[1], 0, 1, one, 50, 240));
  s.Put(1, new CKadelExpTempoBreath(s.eblks[1], 0, 0, one, 80, 120));
  s.Put(1, new CKadelExpArraySlurDur(s.eblks[1], 0, two, 2, -30));
  s.Put(1, new CKadelExpArrayStop(s.eblks[1], 0, one, -1, 120, 30));
  s.Put(1, new CKadelExpCreNote(s.eblks[1], 0, one, 1, -5, 240, 60, 90));
  s.Put(1, new CKadelExpLayerNote1(s.eblks[1], 0, one, 1, 2, -10, 480, 64, 100, 0, 1, 48));
  // Event 200 is in no block, yet the file keeps its number, and the loaded expression lists it as
  // "1{:w200}".
  s.Put(1, new CKadelExpLayerNote2(s.eblks[1], 0, one, 0, 1, 5, 240, 62, 90, 1, 2, 3, s.List({s.Detached(200)})));
  s.Put(1, new CKadelExpLayerBow2(s.eblks[1], 0, one, 1, 2, 65535));
  s.Put(1, new CKadelExpPackNrpnNoteCreAbs(s.eblks[1], 0, one, 1, 2, 3, -10, 127));
  s.Put(1, new CKadelExpPackNrpnNoteCreRel(s.eblks[1], 0, one, 1, 2, 3, 10, -128));
  s.Put(1, new CKadelExpPackRpnNoteCreAbs(s.eblks[1], 0, one, 0, 0, 0, 0, 2));
  s.Put(1, new CKadelExpPackRpnNoteCreRel(s.eblks[1], 0, one, 4, 0, 1, -5, 12));
  s.Put(1, new CKadelExpPitchCrv2(s.eblks[1], 0, one, 0, 0, 240, -8192, 8191, -3, 8));
  s.Put(1, new CKadelExpPitchSlide2(s.eblks[1], 0, two, 1, -120, 60, 100, -100, 5, 4));
  s.Put(1, new CKadelExpArrayTie(s.eblks[1], 0, two, 0));
  s.Put(1, new CKadelExpArraySlurPb(s.eblks[1], 0, two, 1));
  s.Put(1, new CKadelExpPitchGtrBend(s.eblks[1], 0, one, 0, 0, 240, 2, -2, 8));
  s.Put(1, new CKadelExpPitchGtrSlide(s.eblks[1], 0, one, 1, -60, 0, -1, 0, 16));
  s.Put(1, new CKadelExpFileSmfContCc3(s.eblks[1], 0, one, "Cc.mid", 1, 0, 480, 7, 100, 10));
  s.Put(1, new CKadelExpFileSmfContPb4(s.eblks[1], 0, one, "Pb.mid", 0, -60, 60, 80, 200, 5));
  s.Put(1, new CKadelExpFileSmfContPbEg(s.eblks[1], 0, one, "Eg.mid", 0, 0, 480, 100, 30, 60, 100, 4));
  s.Put(1, new CKadelExpFileSmfContPbEg2(s.eblks[1], 0, one, "Eg.mid", 0, 0, 480, 100, 30, 60, 100, 20, 4));
  s.Put(1, new CKadelExpArrayTrill2(s.eblks[1], 0, one, 240, 0, 2, -1, 1, 60, 1, 60));
  // The six turn forms share one record: each comes back as its own form.
  s.Put(1, new CKadelExpArrayTurn1(s.eblks[1], 0, one, 4, 2, -1));
  s.Put(1, new CKadelExpArrayTurn2(s.eblks[1], 0, one, 1, 1, -2));
  s.Put(1, new CKadelExpArrayTurn3(s.eblks[1], 0, one, 0, 3, -3));
  // The first three forms take three values and the last three take four, so the shared record has
  // to keep which form it was as well as the numbers.
  s.Put(1, new CKadelExpArrayTurn4(s.eblks[1], 0, one, 2, 1, 0, -1));
  s.Put(1, new CKadelExpArrayTurn5(s.eblks[1], 0, one, 0, -1, 1, 0));
  s.Put(1, new CKadelExpArrayTurn6(s.eblks[1], 0, one, 1, 0, 0, 0));
  const Bytes file = Save(s);
  ASSERT_FALSE(file.empty());
  Loaded back(file);
  ASSERT_EQ(back.rc, 0);
  const std::string w5 = ":w5", w130 = ":w130", w7 = ":w7";
  const std::vector<std::string> want = {
      "0.0 CKadelExpInitZvinit2( 1 0 1920 )",
      "0.0 CKadelExpInitPro2( 2 0 960 1 2 3 )",
      "0.0 CKadelExpInitPbRange2( 1 1 0 1920 2 )",
      "0.0 CKadelExpInitPrmChange2( 1 0 1920 \"10\" \"012345\" \"7F\" )",
      "0.0 CKadelExpInitPrmChangeZv2( 1 0 7680 \"012345\" \"7F\" )",
      "0.0 CKadelExpTempoAbs( 1 1920 480 132 )",
      "0.0 CKadelExpTempoAbs( 0 7680 480 90 )",
      "0.0 CKadelExpTempoAbsRel( 2 3840 )",
      "0.0 CKadelExpTempoRelCrv( 0 1920 1920 100 80 -3 16 )",
      "0.0 CKadelExpTempoRelCrv( 1 1920 960 100 80 3 16 )",
      "0.0 CKadelExpTempoRelCrv( 2 240 480 90 110 0 8 )",
      "1.0 CKadelExpTimeSft( 2{" + w5 + "," + w130 + "} -10 )",
      "1.0 CKadelExpTimeSwing( 1{" + w5 + "} 1 480 2 1 240 )",
      "1.0 CKadelExpDurAbs( 1{" + w5 + "} 4000000 )",
      "1.0 CKadelExpDurRel( 1{" + w5 + "} 65535 )",
      "1.0 CKadelExpDurRel2( 1{" + w5 + "} -300 )",
      "1.0 CKadelExpDurBp( 1{" + w5 + "} 240 50 )",
      "1.0 CKadelExpKeySft( 1{" + w5 + "} -128 )",
      "1.0 CKadelExpStresVeloNoteAbs( 1{" + w5 + "} 200 )",
      "1.0 CKadelExpStresVeloNoteRel( 1{" + w5 + "} -1 )",
      "1.0 CKadelExpStresContCcNoteCrv( 1{" + w5 + "} 1 11 -120 240 -300 32767 -3 300 )",
      "1.0 CKadelExpStresContCcNoteCreAbs( 1{" + w5 + "} 0 64 -120 127 )",
      "1.0 CKadelExpStresContCcNoteCreRel( 1{" + w5 + "} 1 11 0 -128 )",
      "1.0 CKadelExpStresContCcNoteCreAbs2( 1{" + w5 + "} 0 64 -120 60 0 )",
      "1.0 CKadelExpStresContCcNoteCreRel2( 1{" + w5 + "} 1 11 10 20 127 )",
      "1.0 CKadelExpTempoFermata( 1 1{" + w5 + "} 50 240 )",
      "1.0 CKadelExpTempoBreath( 0 1{" + w5 + "} 80 120 )",
      "1.0 CKadelExpArraySlurDur( 2{" + w5 + "," + w130 + "} 2 -30 )",
      "1.0 CKadelExpArrayStop( 1{" + w5 + "} -1 120 30 )",
      "1.0 CKadelExpCreNote( 1{" + w5 + "} 1 -5 240 60 90 )",
      "1.0 CKadelExpLayerNote1( 1{" + w5 + "} 1 2 -10 480 64 100 0 1 48 )",
      "1.0 CKadelExpLayerNote2( 1{" + w5 + "} 0 1 5 240 62 90 1 2 3 1{:w200} )",
      "1.0 CKadelExpLayerBow2( 1{" + w5 + "} 1 2 65535 )",
      "1.0 CKadelExpPackNrpnNoteCreAbs( 1{" + w5 + "} 1 2 3 -10 127 )",
      "1.0 CKadelExpPackNrpnNoteCreRel( 1{" + w5 + "} 1 2 3 10 -128 )",
      "1.0 CKadelExpPackRpnNoteCreAbs( 1{" + w5 + "} 0 0 0 0 2 )",
      "1.0 CKadelExpPackRpnNoteCreRel( 1{" + w5 + "} 4 0 1 -5 12 )",
      "1.0 CKadelExpPitchCrv2( 1{" + w5 + "} 0 0 240 -8192 8191 -3 8 )",
      "1.0 CKadelExpPitchSlide2( 2{" + w5 + "," + w130 + "} 1 -120 60 100 -100 5 4 )",
      "1.0 CKadelExpArrayTie( 2{" + w5 + "," + w130 + "} 0 )",
      "1.0 CKadelExpArraySlurPb( 2{" + w5 + "," + w130 + "} 1 )",
      "1.0 CKadelExpPitchGtrBend( 1{" + w5 + "} 0 0 240 2 -2 8 )",
      "1.0 CKadelExpPitchGtrSlide( 1{" + w5 + "} 1 -60 0 -1 0 16 )",
      "1.0 CKadelExpFileSmfContCc3( 1{" + w5 + "} \"Cc.mid\" 1 0 480 7 100 10 )",
      "1.0 CKadelExpFileSmfContPb4( 1{" + w5 + "} \"Pb.mid\" 0 -60 60 80 200 5 )",
      "1.0 CKadelExpFileSmfContPbEg( 1{" + w5 + "} \"Eg.mid\" 0 0 480 100 30 60 100 4 )",
      "1.0 CKadelExpFileSmfContPbEg2( 1{" + w5 + "} \"Eg.mid\" 0 0 480 100 30 60 100 20 4 )",
      "1.0 CKadelExpArrayTrill2( 1{" + w5 + "} 240 0 2 -1 1 60 1 60 )",
      "1.0 CKadelExpArrayTurn1( 1{" + w5 + "} 4 2 -1 )",
      "1.0 CKadelExpArrayTurn2( 1{" + w5 + "} 1 1 -2 )",
      "1.0 CKadelExpArrayTurn3( 1{" + w5 + "} 0 3 -3 )",
      "1.0 CKadelExpArrayTurn4( 1{" + w5 + "} 2 1 0 -1 )",
      "1.0 CKadelExpArrayTurn5( 1{" + w5 + "} 0 -1 1 0 )",
      "1.0 CKadelExpArrayTurn6( 1{" + w5 + "} 1 0 0 0 )",
      "2.0 CKadelExpInitPro3( 1{" + w7 + "} -10 0 1 48 )",
      "2.0 CKadelExpInitPbRange3( 1{" + w7 + "} 0 12 )",
      "2.0 CKadelExpInitPrmChange3( 1{" + w7 + "} 5 \"10\" \"012345\" \"7F\" )",
      "2.0 CKadelExpInitPrmChangeZv3( 1{" + w7 + "} 5 \"012345\" \"7F00\" )",
  };
  // The comparison covers order too. Within a block the expressions keep the order in which they
  // were saved, but the conductor's lines come first because its track does.
  EXPECT_EQ(back.Lines(), want);
  // The records are numbered in file order.
  CKadelExpBlk* b1 = back.exp.GetPtrByNo(1)->GetPtrByNo(0);
  // The time shift was the first record saved and the swing the second, so they get 0 and 1.
  POSITION p = b1->GetHeadPos();
  EXPECT_EQ(b1->GetNextPtr(p)->GetEvntNo(), 0u);
  EXPECT_EQ(b1->GetNextPtr(p)->GetEvntNo(), 1u);
}

// The kinds the file stores and their identifiers, as the file's layout lists them.
TEST(QdnExp, TheStoredKindsAreTheLayoutsList) {
  // A kind added to the file, or a changed identifier, has to be entered here as well, otherwise
  // the comparison fails. The identifiers are written out instead of being taken from the program,
  // since a changed one would make existing files unreadable. The six turn forms appear once,
  // under their base class.
  const std::vector<std::pair<std::string, Bytes>> layout = {
      {"CKadelExpTimeSft", {0x81, 0x81, 0x01}},
      {"CKadelExpTimeSwing", {0x81, 0x82, 0x01}},
      {"CKadelExpDurAbs", {0x82, 0x81, 0x01}},
      {"CKadelExpDurRel", {0x82, 0x81, 0x02}},
      {"CKadelExpDurRel2", {0x82, 0x81, 0x03}},
      {"CKadelExpDurBp", {0x82, 0x82, 0x02}},
      {"CKadelExpArraySlurDur", {0x82, 0x82, 0x03}},
      {"CKadelExpArrayStop", {0x82, 0x83, 0x01}},
      {"CKadelExpKeySft", {0x83, 0x81, 0x01}},
      {"CKadelExpStresVeloNoteAbs", {0x84, 0x81, 0x01}},
      {"CKadelExpStresVeloNoteRel", {0x84, 0x81, 0x02}},
      {"CKadelExpCreNote", {0x85, 0x81, 0x01}},
      {"CKadelExpLayerNote1", {0x86, 0x81, 0x01}},
      {"CKadelExpLayerNote2", {0x86, 0x81, 0x02}},
      {"CKadelExpLayerBow2", {0x86, 0x82, 0x01}},
      {"CKadelExpStresContCcNoteCrv", {0x87, 0x81, 0x01}},
      {"CKadelExpStresContCcNoteCreAbs", {0x87, 0x81, 0x02}},
      {"CKadelExpStresContCcNoteCreRel", {0x87, 0x81, 0x03}},
      {"CKadelExpStresContCcNoteCreAbs2", {0x87, 0x81, 0x04}},
      {"CKadelExpStresContCcNoteCreRel2", {0x87, 0x81, 0x05}},
      {"CKadelExpPackNrpnNoteCreAbs", {0x88, 0x81, 0x01}},
      {"CKadelExpPackNrpnNoteCreRel", {0x88, 0x81, 0x02}},
      {"CKadelExpPackRpnNoteCreAbs", {0x88, 0x81, 0x03}},
      {"CKadelExpPackRpnNoteCreRel", {0x88, 0x81, 0x04}},
      {"CKadelExpPitchCrv2", {0x89, 0x81, 0x01}},
      {"CKadelExpPitchSlide2", {0x89, 0x81, 0x02}},
      {"CKadelExpTempoAbs", {0x8A, 0x81, 0x01}},
      {"CKadelExpTempoAbsRel", {0x8A, 0x81, 0x02}},
      {"CKadelExpTempoRelCrv", {0x8A, 0x81, 0x12}},
      {"CKadelExpTempoFermata", {0x8A, 0x82, 0x01}},
      {"CKadelExpTempoBreath", {0x8A, 0x82, 0x02}},
      {"CKadelExpArrayTie", {0x91, 0x81, 0x01}},
      {"CKadelExpArraySlurPb", {0x91, 0x82, 0x01}},
      {"CKadelExpPitchGtrBend", {0x91, 0x82, 0x02}},
      {"CKadelExpPitchGtrSlide", {0x91, 0x82, 0x03}},
      {"CKadelExpFileSmfContCc3", {0x92, 0x82, 0x01}},
      {"CKadelExpFileSmfContPb4", {0x92, 0x83, 0x01}},
      {"CKadelExpFileSmfContPbEg", {0x92, 0x83, 0x02}},
      {"CKadelExpFileSmfContPbEg2", {0x92, 0x83, 0x03}},
      {"CKadelExpArrayTrill2", {0x93, 0x81, 0x01}},
      {"CKadelExpArrayTurn", {0x93, 0x81, 0x02}},
      {"CKadelExpInitZvinit2", {0x94, 0x81, 0x01}},
      {"CKadelExpInitPro2", {0x94, 0x82, 0x01}},
      {"CKadelExpInitPro3", {0x94, 0x82, 0x02}},
      {"CKadelExpInitPbRange2", {0x94, 0x83, 0x01}},
      {"CKadelExpInitPbRange3", {0x94, 0x83, 0x02}},
      {"CKadelExpInitPrmChange2", {0x94, 0x84, 0x01}},
      {"CKadelExpInitPrmChangeZv2", {0x94, 0x84, 0x02}},
      {"CKadelExpInitPrmChange3", {0x94, 0x84, 0x03}},
      {"CKadelExpInitPrmChangeZv3", {0x94, 0x84, 0x04}},
  };
  std::vector<std::pair<std::string, Bytes>> stored;
  for (const KadelStoredKind& k : KadelStoredExpKinds()) stored.push_back({k.name, Bytes(k.id, k.id + 3)});
  auto want = layout;
  // Both lists are sorted, so the order in which the program keeps its kinds does not matter,
  // while a missing, extra or doubled entry does.
  std::sort(want.begin(), want.end());
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, want);
}

// A turn's record: the fields in the layout's order, then the form. A record without the form
// reads as the first form of its group: the scale neighbours' when its neighbours are 1 and 1.
TEST(QdnExp, ATurnRecordKeepsItsForm) {
  {
    Song s;
    // Only 1, -1, 2 and -2 are passed after the targets. The two neighbour fields of the record
    // are filled in by the form, here with 1 and 1, and the trailing 5 names it.
    s.Put(1, new CKadelExpArrayTurn5(s.eblks[1], 0, s.List({s.n5, s.n130}), 1, -1, 2, -2));
    const Bytes file = Save(s);
    ASSERT_FALSE(file.empty());
    const Bytes want = {'E', 'x', 'p', 'n', 0, 0, 0, 17,
                        0x93, 0x81, 0x02, 13, 2, 5, 0x81, 0x02,  // targets 5 and 130
                        1, 1, 1,                                 // type 1, up note 1, down note 1
                        0x81, 0x7F, 2, 0x81, 0x7E,               // temp -1, shifts 2 and -2
                        5};                                      // the form
    EXPECT_EQ(ExpChunk(file), want);
  }
  const struct {
    // The first case has neighbours 2 and -1 and no form byte, so it reads as the first form. In
    // the second they are 1 and 1, which gives the fourth form, the first of the scale neighbours'
    // group. The third ends in a form byte, 3, and that decides.
    Bytes fields;  // after the targets
    const char* line;
  } cases[] = {
      {{4, 2, 0x81, 0x7F, 0, 0, 0}, "1.0 CKadelExpArrayTurn1( 1{:w5} 4 2 -1 )"},
      {{2, 1, 1, 0x81, 0x7F, 1, 0}, "1.0 CKadelExpArrayTurn4( 1{:w5} 2 -1 1 0 )"},
      {{0, 2, 0x81, 0x7E, 0, 0, 0, 3}, "1.0 CKadelExpArrayTurn3( 1{:w5} 0 2 -2 )"},
  };
  for (const auto& c : cases) {
    Song s;
    // This expression serves only to give the file a complete work part and an expression chunk
    // that can be swapped out.
    s.Put(1, new CKadelExpKeySft(s.eblks[1], 0, s.List({s.n5}), 1));
    Bytes file = Save(s);
    ASSERT_FALSE(file.empty());
    // The key shift's record replaced by a turn's over the same target.
    Bytes record = {0x93, 0x81, 0x02, 0, 1, 5};
    record.insert(record.end(), c.fields.begin(), c.fields.end());
    // The length counts the body alone, without the three identifier bytes and the length byte. In
    // the first case the record has 6 + 7 = 13 bytes, so 9 is stored here and 13 in the chunk's
    // header. One byte is enough since the lengths stay below 128.
    record[3] = static_cast<BYTE>(record.size() - 4);
    const Bytes chunk = ExpChunk(file);
    // Copies the file up to the expression tag; the new chunk then takes the old one's place.
    Bytes rebuilt(file.begin(), file.end() - static_cast<std::ptrdiff_t>(chunk.size()));
    rebuilt.insert(rebuilt.end(), {'E', 'x', 'p', 'n', 0, 0, 0, static_cast<BYTE>(record.size())});
    rebuilt.insert(rebuilt.end(), record.begin(), record.end());
    Loaded back(rebuilt);
    ASSERT_EQ(back.rc, 0) << c.line;
    EXPECT_EQ(back.Lines(), std::vector<std::string>{c.line});
  }
}

// A kind the file keeps no record of is left out of it and told (the label kind without a
// word); the other expressions are saved and come back.
TEST(QdnExp, KindsWithoutARecordAreLeftOut) {
  struct Row {
    const char* what;
    std::function<void(Song&)> add;
    // What the file object is expected to report, as the name of the step and the class. An empty
    // list means the kind is dropped silently.
    std::vector<std::string> reports;
  };
  const Row rows[] = {
      {"a kind without an identifier",
       [](Song& s) { s.Put(1, new CKadelExpDebug_i(s.eblks[1], 3, s.List({s.n5}), 7)); }, {"SetID|CKadelExpDebug_i"}},
      {"a label kind", [](Song& s) { s.Put(1, new CKadelExpDebug_i2(s.eblks[1], 3, s.List({s.n5}), "x", 7)); }, {}},
      {"an area kind",
       [](Song& s) {
         // The area kind is addressed by two measure positions, 1 and 2, and has no target notes.
         const CKadelMeas a(1, 1, 0), b(2, 1, 0);
         s.Put(1, new CKadelExpDurAll(s.eblks[1], 3, &a, &b, 240, 50));
       },
       {"SetID|CKadelExpDurAll"}},
  };
  for (const Row& row : rows) {
    Song s;
    // An ordinary expression stands before the one under test, which shows that a dropped kind
    // neither fails the save nor disturbs its neighbours.
    s.Put(1, new CKadelExpDurRel(s.eblks[1], 1, s.List({s.n5}), 80));
    row.add(s);
    Dat dat;
    const Bytes file = Save(s, &dat);
    ASSERT_FALSE(file.empty()) << row.what;
    EXPECT_EQ(dat.reports, row.reports) << row.what;
    // The chunk holds 7 bytes, the record of the duration alone: 3 of identifier, 1 of length and
    // a body of 3. Nothing marks the place of the kind that was left out.
    EXPECT_EQ(ExpChunk(file), (Bytes{'E', 'x', 'p', 'n', 0, 0, 0, 7, 0x82, 0x81, 0x02, 3, 1, 5, 80})) << row.what;
    Loaded back(file);
    ASSERT_EQ(back.rc, 0) << row.what;
    EXPECT_EQ(back.Lines(), std::vector<std::string>{"1.0 CKadelExpDurRel( 1{:w5} 80 )"}) << row.what;
  }
}

TEST(QdnExp, WhatTheLayoutCannotHoldFailsTheSave) {
  struct Row {
    const char* what;
    std::function<void(Song&)> add;
    std::string report;
  };
  const Row rows[] = {
      {"a text of 256 bytes",
       [](Song& s) {
         // The length of a text is a single byte, so 256 is the first length that does not fit.
         const std::string data(256, 'A');
         s.Put(2, new CKadelExpInitPrmChange3(s.eblks[2], 3, s.List({s.n7}), 0, "10", "012345", data.c_str()));
       },
       "SetBuffer|CKadelExpInitPrmChange3 (text)"},
      {"256 targets",
       [](Song& s) {
         CKadelEvntList* many = s.List({});
         // The same note is entered 256 times. The limit concerns the number of entries, which is
         // also kept in one byte, and not whether they differ.
         for (int i = 0; i < 256; ++i) many->AddTail(s.n5);
         s.Put(1, new CKadelExpDurRel(s.eblks[1], 3, many, 80));
       },
       "SetBuffer|CKadelExpDurRel (targets)"},
  };
  for (const Row& row : rows) {
    Song s;
    s.Put(1, new CKadelExpDurRel(s.eblks[1], 1, s.List({s.n5}), 80));
    row.add(s);
    Dat dat;
    // In contrast to a kind without a record, an expression that has one but does not fit fails
    // the whole save. The valid duration before it does not change that.
    EXPECT_TRUE(Save(s, &dat).empty()) << row.what;
    EXPECT_EQ(dat.reports, std::vector<std::string>{row.report}) << row.what;
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    // The object that refused once is asked again, now for the expression part alone. It must
    // refuse again without leaving the start of a chunk in the file.
    EXPECT_EQ(dat.SaveExp(&ar), 1) << row.what;
    ar.Close();
    EXPECT_EQ(file.GetLength(), 0u) << row.what;  // nothing written
  }
  // 255 targets and a text of 255 bytes fit.
  Song s;
  CKadelEvntList* many = s.List({});
  for (int i = 0; i < 255; ++i) many->AddTail(s.n5);
  s.Put(1, new CKadelExpDurRel(s.eblks[1], 1, many, 80));
  s.Put(2, new CKadelExpInitPrmChange3(s.eblks[2], 2, s.List({s.n7}), 0, "10", "012345", std::string(254, 'B').c_str()));
  Loaded back(Save(s));
  ASSERT_EQ(back.rc, 0);
  // If the save had been refused, the buffer would be empty and the load would not give 0. The one
  // expression in block 1 shows that the record with 255 targets was read.
  EXPECT_EQ(back.exp.GetPtrByNo(1)->GetPtrByNo(0)->GetCount(), 1);
}

TEST(QdnExp, DamagedChunksFailAndKeepWhatCameFirst) {
  Song s;
  s.Put(1, new CKadelExpDurRel(s.eblks[1], 1, s.List({s.n5}), 80));
  s.Put(1, new CKadelExpKeySft(s.eblks[1], 2, s.List({s.n5}), 3));
  const Bytes good = Save(s);
  ASSERT_FALSE(good.empty());
  // The offset of the expression tag: the chunk runs to the end of the file, so its size is
  // subtracted from the whole.
  const size_t chunk = good.size() - ExpChunk(good).size();
  const size_t second = chunk + 8 + 6;  // after the first record: id 3, length 1, body 2 (count, event)
  struct Row {
    const char* what;
    std::function<void(Bytes&)> damage;
    int kept;
  };
  // In the row before the last two, one missing byte cuts the second record's body, so the first
  // is kept. A wrong tag leaves nothing to read as expressions. In the last row the chunk claims 9
  // bytes instead of 14; the first record takes 7, so the chunk ends two bytes into the second.
  const Row rows[] = {
      {"intact", [](Bytes&) {}, 2},
      {"the turn base's identifier", [&](Bytes& b) { b[second] = 0x93, b[second + 1] = 0x81, b[second + 2] = 0x02; }, 1},
      {"an identifier of two bytes", [&](Bytes& b) { b[second + 1] = 0x01; }, 1},
      {"a body length of 0", [&](Bytes& b) { b[second + 3] = 0; }, 1},
      {"a body beyond the chunk", [&](Bytes& b) { b[second + 3] = 0x7F; }, 1},
      {"the file cut in the body", [&](Bytes& b) { b.resize(b.size() - 1); }, 1},
      {"a wrong tag", [&](Bytes& b) { b[chunk + 3] = 'x'; }, 0},
      {"a chunk length that ends inside a record", [&](Bytes& b) { b[chunk + 7] = 9; }, 1},
  };
  for (const Row& row : rows) {
    // The damage goes to a fresh copy, so the rows do not add up.
    Bytes b = good;
    row.damage(b);
    Loaded back(b);
    // Only the row that keeps both expressions may load with 0. The others have to report the
    // failure although part of the data was read.
    EXPECT_EQ(back.rc, row.kept == 2 ? 0 : 1) << row.what;
    // When no expression was placed, the expression track may not exist, so a null pointer counts
    // as 0 expressions.
    CKadelExpTrk* t = back.exp.GetPtrByNo(1);
    EXPECT_EQ(t ? t->GetPtrByNo(0)->GetCount() : 0, row.kept) << row.what;
    EXPECT_EQ(back.w.GetCount(), 3) << row.what;  // the work part stays loaded
  }
}

// Caps the address space at 1 GB where what is mapped already leaves room under the cap (the
// address checker's shadow memory alone maps terabytes; there nothing is capped).
void CapAddressSpace() {
  // 1 GB is far below the 3.5 GB claimed in the test that uses this, so a reader that reserves the
  // claimed length cannot succeed.
  constexpr rlim_t kCap = rlim_t{1} << 30;
  unsigned long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The first number in statm is the size of the mapped address space in pages. If it cannot be
    // parsed, the largest value is used, and the check below then leaves the limit alone.
    if (std::fscanf(f, "%lu", &pages) != 1) pages = ~0ul;
    std::fclose(f);
  }
  // No cap is set once more than half of it is in use. With pages of 4096 bytes that is more than
  // 131072 pages, or 512 MB.
  if (pages > kCap / 2 / static_cast<rlim_t>(sysconf(_SC_PAGESIZE))) return;
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  // Only the soft limit is lowered; the hard limit is written back as it was read.
  limit.rlim_cur = kCap;
  setrlimit(RLIMIT_AS, &limit);
}

TEST(QdnExp, AClaimedHugeLengthFailsWithoutTakingTheMemory) {
  // A chunk of nearly 4 GB announced, then a body of 3.5 GB claimed in a file of a few dozen
  // bytes: in the work part a meta event's data, in the expression chunk a record's body.
  const Bytes head = {'W', 'H', 'a', 'd', 0, 0, 0, 1, 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0,
                      'W', 'T', 'r', 'k', 0, 0, 0, 2, 0, 1};
  // Five groups of 7 bits: 0x0E shifted left by 28 gives 0xE0000000, and the other groups are 0.
  const Bytes huge = {0x8E, 0x80, 0x80, 0x80, 0x00};  // 0xE0000000
  const Bytes few = {1, 2, 3, 4, 5, 6, 7, 8};
  Bytes meta = head;
  // The chunk's length is 0xFFFFFFF0, which is larger than the claimed body. A check of the body
  // against its chunk therefore passes, and only the real end of the file can reveal that the data
  // is missing.
  meta.insert(meta.end(), {'W', 'B', 'l', 'k', 0xFF, 0xFF, 0xFF, 0xF0, 0, 0, 0xFF, 0x01});
  meta.insert(meta.end(), huge.begin(), huge.end());
  meta.insert(meta.end(), few.begin(), few.end());
  Song s;
  s.Put(1, new CKadelExpDurRel(s.eblks[1], 1, s.List({s.n5}), 80));
  Bytes record = Save(s);
  ASSERT_FALSE(record.empty());
  const size_t chunk = record.size() - ExpChunk(record).size();
  record.resize(chunk + 8 + 3);  // the tag, the length and the first record's identifier
  // The length field is the four bytes after the tag, highest first. It becomes 0xFFFFFFF0, again
  // more than the claimed body.
  for (size_t i = 4; i < 8; ++i) record[chunk + i] = i < 7 ? 0xFF : 0xF0;
  record.insert(record.end(), huge.begin(), huge.end());
  record.insert(record.end(), few.begin(), few.end());
  for (const auto& [what, bytes] : {std::pair{"meta data", meta}, std::pair{"expression record", record}}) {
    // In a child whose address space is capped well below the claimed length.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The cap is set in the child only, because it would otherwise stay in force for the tests
    // that follow in this process.
    if (child == 0) {
      CapAddressSpace();
      int rc = 0;
      try {
        rc = Loaded(bytes).rc;
      } catch (...) {
        // An exception, such as a failed allocation, ends with status 2, so it can be told from a
        // wrong result code. _exit ends the child at once, without running the test program's exit
        // handlers a second time.
        _exit(2);
      }
      // The load must report failure, so a result of 1 turns into exit status 0, and any other
      // result into 1.
      _exit(rc == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so WIFEXITED is checked before the status is
    // read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << " " << status;
  }
}

// A cleared file object holds neither tracks nor expressions: there is nothing left to store.
TEST(QdnExp, AClearedFileObjectStoresNoExpressions) {
  Song s;
  s.Put(1, new CKadelExpDurRel(s.eblks[1], 1, s.List({s.n5}), 80));
  Dat dat;
  ASSERT_FALSE(Save(s, &dat).empty());
  // Makes sure the chunk held something before the clearing; the checks after it would prove
  // little on an object that was empty anyway.
  ASSERT_GT(dat.GetExpChunk()->GetLen(), 0u);
  // A format other than 1 is set first, so that the 1 read after Clear shows a reset and not just
  // a value that never changed.
  dat.SetFormat(2);
  dat.Clear();
  EXPECT_TRUE(dat.GetTrkList()->IsEmpty());
  EXPECT_EQ(dat.GetWrk(), nullptr);
  EXPECT_EQ(dat.GetFormat(), 1);
  EXPECT_EQ(dat.GetExpChunk()->GetExp(), nullptr);
  EXPECT_TRUE(dat.GetExpChunk()->GetEvntList()->IsEmpty());
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // Saving without expressions is a failure, not an empty chunk: the result is 1 and no byte is
    // written, not even the tag.
    EXPECT_EQ(dat.SaveExp(&ar), 1);
    ar.Close();
  }
  EXPECT_EQ(file.GetLength(), 0u);
}

TEST(QdnExp, RecordsNeedAWorkTrackToGoTo) {
  // A file whose work part has no track, with one record: nowhere to place it.
  Song s;
  // A record without target notes, which normally goes to the conductor's track.
  s.Put(0, new CKadelExpInitPro2(s.eblks[0], 1, 0, 0, int64_t{0}, 1, 2, 3));
  Bytes file = Save(s);
  ASSERT_FALSE(file.empty());
  const Bytes noTracks = {'W', 'H', 'a', 'd', 0, 0, 0, 1, 0, 0, 0, 6, 0, 1, 0, 0, 0x01, 0xE0};
  Bytes b = noTracks;
  const Bytes chunk = ExpChunk(file);
  // The work part is replaced by one without tracks, while the expression chunk stays as it was
  // saved. The record itself is valid; only its destination is gone.
  b.insert(b.end(), chunk.begin(), chunk.end());
  Loaded back(b);
  EXPECT_EQ(back.rc, 1);
  // The loader does not create an expression track for a record that it cannot place.
  EXPECT_EQ(back.exp.GetCount(), 0);
  // Only the conductor's track: records without targets go there.
  Song one(1);
  one.Put(0, new CKadelExpInitPro2(one.eblks[0], 1, 0, 0, int64_t{0}, 1, 2, 3));
  // One track is enough: the same record now loads into block 0 of track 0.
  Loaded conductor(Save(one));
  EXPECT_EQ(conductor.rc, 0);
  EXPECT_EQ(conductor.Lines(), std::vector<std::string>{"0.0 CKadelExpInitPro2( 0 0 0 1 2 3 )"});
}

TEST(QdnExp, TheLayeredNotesCreatedEventsComeBackDetached) {
  // Created events 120 and 121, and 130, which names a note placed in block 1.
  Song s;
  // Events 120 and 121 are known to the work data but sit in no block, while 130 is an ordinary
  // note of block 1. The mix shows how loading tells the two sorts apart.
  CKadelEvntList* made = s.List({s.Detached(120), s.Detached(121), s.n130});
  s.Put(1, new CKadelExpLayerNote2(s.eblks[1], 0, s.List({s.n5}), 1, 2, -10, 480, 64, 100, 0, 1, 48, made));
  // A second record naming 121 again, and one with no created events.
  s.Put(1, new CKadelExpLayerNote2(s.eblks[1], 0, s.List({s.n5}), 0, 1, 0, 240, 60, 90, 0, 0, 0, s.List({s.w.GetEvntOf(121, 0)})));
  // An empty second list is still written, as a count of 0, which makes the last byte of the file
  // 0.
  s.Put(1, new CKadelExpLayerNote2(s.eblks[1], 0, s.List({s.n130}), 0, 1, 0, 240, 60, 90, 0, 0, 0, s.List({})));
  const Bytes file = Save(s);
  ASSERT_FALSE(file.empty());
  // The last record's body ends with its empty second list.
  EXPECT_EQ(file.back(), 0x00);
  // The layered note's record: identifier, length, targets, the nine fields, second list.
  const Bytes first = {0x86, 0x81, 0x02, 0x1A, 0x01, 0x05, 0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                       0xFF, 0xFF, 0xFF, 0xFF, 0x76, 0x83, 0x60, 0x40, 0x64, 0x00, 0x01, 0x30, 0x03,
                       0x78, 0x79, 0x81, 0x02};
  const Bytes chunk = ExpChunk(file);
  ASSERT_GE(chunk.size(), 8 + first.size());
  // Compares the first record, behind the 8 bytes of tag and chunk length. Its body length 0x1A is
  // 26: 2 bytes of targets, 19 of fields and 5 of second list. The time -10 alone takes ten bytes
  // and ends in 0x76; 480 is 0x83 0x60. The second list still names 130 with 0x81 0x02, so that
  // note is left out at loading, not at saving.
  EXPECT_EQ(Bytes(chunk.begin() + 8, chunk.begin() + 8 + static_cast<long>(first.size())), first);

  Loaded back(file);
  ASSERT_EQ(back.rc, 0);
  CKadelExpBlk* b1 = back.exp.GetPtrByNo(1)->GetPtrByNo(0);
  ASSERT_EQ(b1->GetCount(), 3);
  POSITION p = b1->GetHeadPos();
  auto* a = dynamic_cast<CKadelExpLayerNote2*>(b1->GetNextPtr(p));
  auto* b = dynamic_cast<CKadelExpLayerNote2*>(b1->GetNextPtr(p));
  auto* c = dynamic_cast<CKadelExpLayerNote2*>(b1->GetNextPtr(p));
  // A cast gives null when the record came back as another kind, so this stops the test before the
  // pointers are used.
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->GetTime(), -10);
  EXPECT_EQ(a->GetProNo(), 48);
  std::vector<DWORD> numbers;
  for (POSITION q = a->GetWrkEvntList2Ptr()->GetHeadPosition(); q;) {
    CKadelWrkEvnt* e = a->GetWrkEvntList2Ptr()->GetNext(q);
    numbers.push_back(e->GetEvntNo());
    // The null owner shows that loading put the event in no block. The next check shows that it is
    // still reachable by number, and that the list points to that same object and not to a copy.
    EXPECT_EQ(e->GetOwner(), nullptr);  // detached, and the loaded work data's own
    EXPECT_EQ(back.w.GetEvntOf(e->GetEvntNo(), 0), e);
  }
  EXPECT_EQ(numbers, (std::vector<DWORD>{120, 121}));  // the placed note is skipped
  // Both records that name 121 share the one created event.
  ASSERT_EQ(b->GetWrkEvntList2Ptr()->GetCount(), 1);
  // The first record creates event 121 and the later one finds it by its number. Comparing the
  // pointers matters here, since a second event with the same number would pass a check of the
  // number alone.
  EXPECT_EQ(b->GetWrkEvntList2Ptr()->GetHead(), back.w.GetEvntOf(121, 0));
  EXPECT_EQ(c->GetWrkEvntList2Ptr()->GetCount(), 0);

  // A record that finds no place takes its created events out of the work data again.
  const Bytes noTracks = {'W', 'H', 'a', 'd', 0, 0, 0, 1, 0, 0, 0, 6, 0, 1, 0, 0, 0x01, 0xE0};
  // The same three records behind a work part without tracks, so their target notes are missing as
  // well.
  Bytes lost = noTracks;
  lost.insert(lost.end(), chunk.begin(), chunk.end());
  Loaded nowhere(lost);
  EXPECT_EQ(nowhere.rc, 1);
  // The events were created while the record was being read, before it turned out to have no
  // place. If they stayed registered, the work data would go on finding events that no expression
  // uses.
  EXPECT_EQ(nowhere.w.GetEvntOf(120, 0), nullptr);
  EXPECT_EQ(nowhere.w.GetEvntOf(121, 0), nullptr);
}

}  // namespace
