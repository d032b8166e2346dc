// Expression text through the loader: line heads, the dispatch to the kind readers, the
// shared field forms, and each kind's text read and written back unchanged.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "kadel/expr/KadelExp.h"
#include "kadel/expr/KadelExpDebug.h"
#include "kadel/expr/KadelExpDur.h"
#include "kadel/expr/KadelExpUtil.h"
#include "kadel/loader/KadelLoadMgr.h"
#include "kadel/rules/KadelRul.h"
#include "kadel/tests/LoaderFixture.h"
#include "kadel/tests/WorkFixture.h"

namespace {
using kadeltest::Work;

using Loader = kadeltest::RecordingLoader;

// Work data with a 4/4 measure and four notes with position numbers.
struct Scene {
  // The order of these members matters: rul and loader are built from the addresses of the members
  // above them, and C++ builds members in the order they are declared and destroys them in
  // reverse.
  Work w;
  CKadelRul rul{&w.wrk, nullptr, nullptr, nullptr, nullptr};
  CKadelExp exp;
  // The recording loader keeps each report in `said`, where a test can compare it or print the
  // last one.
  Loader loader{&w.wrk, &exp, &rul, nullptr, nullptr, nullptr};
  std::vector<CKadelWrkEvnt*> notes;
  Scene() {
    w.Beat(1, 4, 4);
    // One note to each quarter, at 0, 480, 960 and 1440, with keys 60 to 63.
    for (int i = 0; i < 4; ++i) notes.push_back(w.Note(480 * i, static_cast<BYTE>(60 + i), 80, 400));
    // Expressions name their target notes by event number, so the numbers must be given out after
    // the last note is in and before W is called.
    w.wrk.Renumber();
  }
  // Replaces whatever the scene had loaded before. The result is 0 when every line was taken and 1
  // when at least one was refused; the lines that were good may still be there after a 1, so tests
  // look at Dump or Count too.
  int Load(const std::vector<std::string>& lines) {
    CStringList list;
    for (const std::string& l : lines) list.AddTail(CString(l.c_str()));
    return loader.LoadExp(list);
  }
  // The loaded expressions written back as text, one string to a line, with the TRK and BLK heads
  // included.
  std::vector<std::string> Dump() {
    CStringList out;
    exp.GetStrList(out);
    std::vector<std::string> v;
    for (POSITION p = out.GetHeadPosition(); p;) v.push_back(out.GetNext(p).str());
    return v;
  }
  // Counts the expressions over all tracks and blocks. It tells a line that was taken without
  // effect from one that made something, which the result of Load does not.
  int Count() {
    int n = 0;
    for (POSITION t = exp.GetHeadPos(); t;) {
      CKadelExpTrk* trk = exp.GetNextPtr(t);
      for (POSITION b = trk->GetHeadPos(); b;) n += trk->GetNextPtr(b)->GetCount();
    }
    return n;
  }
  // The target as an expression list writes it, for use between braces. Reading the number from
  // the event keeps the tests independent of how Renumber counts.
  std::string W(int i) const { return ":w" + std::to_string(notes[static_cast<size_t>(i)]->GetEvntNo()); }
};

TEST(KadelLoadExp, LineHeads) {
  // `rc` is the result of Load and `dump` what is held afterwards. Both are needed, because a load
  // that returns 1 can still leave tracks, blocks and expressions behind.
  struct Row {
    const char* what;
    std::vector<std::string> lines;
    int rc;
    std::vector<std::string> dump;
  };
  // Channels are written from 1, so ch0 is refused. Channel and port may come in either order but
  // are written back channel first, and a head given without them is written back without them. Of
  // the two expression numbers that are too large, 16777216 is exactly 2 to the 24th and the other
  // does not even fit in 32 bits.
  const Row rows[] = {
      {"no channel, no port", {"TRK:3"}, 0, {"TRK:3"}},
      {"channel and port, blanks anywhere", {" TRK : 3 , ch16 ,\tport1"}, 0, {"TRK:3, ch16, port1"}},
      {"port before channel", {"TRK:3,port2,ch1"}, 0, {"TRK:3, ch1, port2"}},
      {"an unknown part is passed over", {"TRK:3,foo"}, 0, {"TRK:3"}},
      {"channel 0", {"TRK:3,ch0"}, 1, {}},
      {"a negative track", {"TRK:-3"}, 1, {}},
      {"comments", {";anything", ";", "TRK:1"}, 0, {"TRK:1"}},
      {"an empty line", {"TRK:1", ""}, 1, {"TRK:1"}},
      {"a block before any track", {"BLK:2"}, 1, {}},
      {"a block number with letters", {"TRK:1", "BLK:2x"}, 1, {"TRK:1"}},
      {"an empty block number", {"TRK:1", "BLK:"}, 0, {"TRK:1", "BLK:0"}},
      {"the rest of a block line", {"TRK:1", "BLK:2,x"}, 0, {"TRK:1", "BLK:2"}},
      {"an expression before any block", {"TRK:1", "e5:CKadelExpDebug_i(0{},1)"}, 1, {"TRK:1"}},
      {"a negative expression number", {"TRK:1", "BLK:0", "e-1:CKadelExpDebug_i(0{},1)"}, 1, {"TRK:1", "BLK:0"}},
      {"letters after the number", {"TRK:1", "BLK:0", "e5x:CKadelExpDebug_i(0{},1)"}, 1, {"TRK:1", "BLK:0"}},
      {"no number", {"TRK:1", "BLK:0", "ex:CKadelExpDebug_i(0{},1)"}, 1, {"TRK:1", "BLK:0"}},
      {"a number beyond the table", {"TRK:1", "BLK:0", "e99999999999:CKadelExpDebug_i(0{},1)", "e16777216:CKadelExpDebug_i(0{},1)"},
       1, {"TRK:1", "BLK:0"}},
      {"an unknown head", {"XYZ:1"}, 1, {}},
      {"a head without its colon", {"TRK"}, 1, {}},
      // An expression that is skipped leaves the others and is told in the result.
      {"an unknown kind", {"TRK:1", "BLK:0", "e1:CKadelExpNoSuch(1)", "e2:CKadelExpDebug_i(0{},7)"}, 1,
       {"TRK:1", "BLK:0", "e2:CKadelExpDebug_i( 0{}, 7 )"}},
      {"a refused expression", {"TRK:1", "BLK:0", "e1:CKadelExpDebug_i(0{},12x)", "e2:CKadelExpDebug_i(0{},7)"}, 1,
       {"TRK:1", "BLK:0", "e2:CKadelExpDebug_i( 0{}, 7 )"}},
  };
  for (const Row& row : rows) {
    Scene s;
    // The rows that expect an empty dump show that the old expressions go even when the first new
    // line is refused.
    s.Load({"TRK:9", "BLK:0"});  // replaced by the next load
    EXPECT_EQ(s.Load(row.lines), row.rc) << row.what;
    EXPECT_EQ(s.Dump(), row.dump) << row.what;
  }
  Scene none;
  EXPECT_EQ(none.Load({"TRK:1"}), 0);
  // An empty list of lines counts as a failure, yet it still clears the track loaded just above,
  // as the next check shows.
  EXPECT_EQ(none.Load({}), 1);
  EXPECT_TRUE(none.Dump().empty());
}

TEST(KadelLoadExp, TracksMeetTheirWorkTracks) {
  Scene s;
  // Taken before the load, so that the count afterwards shows how many work tracks the loader
  // added.
  const DWORD before = static_cast<DWORD>(s.w.wrk.GetCount());
  // The second TRK:1 head opens a new expression track and does not go back to the first one;
  // later lines belong to the head last seen.
  ASSERT_EQ(s.Load({"TRK:1,ch2", "BLK:0", "BLK:5", "TRK:1", "TRK:7,ch3,port1", "BLK:2"}), 0);
  // Track 1 exists: both expression tracks 1 reuse it; track 7 is made with its channel and port.
  EXPECT_EQ(static_cast<DWORD>(s.w.wrk.GetCount()), before + 1);
  CKadelWrkTrk* made = s.w.wrk.GetTrk(7);
  ASSERT_NE(made, nullptr);
  // The text counts channels from 1 and the work track from 0, so ch3 is stored as 2. The port is
  // stored as written.
  EXPECT_EQ(made->GetCh(), 2u);
  EXPECT_EQ(made->GetPort(), 1u);
  // Three heads give three expression tracks, although two of them share one work track.
  ASSERT_EQ(s.exp.GetCount(), 3);
  CKadelExpTrk* first = s.exp.GetPtrByIndex(0);
  EXPECT_EQ(first->GetWrkTrkPtr(), s.w.trk);
  EXPECT_EQ(s.exp.GetPtrByIndex(1)->GetWrkTrkPtr(), s.w.trk);
  // Block 0 of the expression track is tied to the work block the scene already had, so its
  // expressions act on the scene's notes.
  EXPECT_EQ(first->GetPtrByNo(0)->GetWrkBlkPtr(), s.w.blk);
  // Checked for null before the comparison, since two nulls would compare as equal and hide a
  // block that was not tied to anything.
  CKadelWrkBlk* five = first->GetPtrByNo(5)->GetWrkBlkPtr();
  ASSERT_NE(five, nullptr);
  EXPECT_EQ(five, s.w.trk->GetBlk(5));
  EXPECT_EQ(s.exp.GetPtrByIndex(2)->GetPtrByNo(2)->GetWrkBlkPtr(), made->GetBlk(2));
}

TEST(KadelLoadExp, ReportsNameTheLineAndTheKind) {
  Scene s;
  // Three lines fail in three ways: a kind that does not exist, a value of 70000 where the field
  // ends at 65535, and a head without its colon. The load goes on after the first two, or the
  // later reports would be absent.
  EXPECT_EQ(s.Load({"TRK:1", "BLK:0", "e4:CKadelExpNoSuch( 1 )", "e5:CKadelExpDurRel(0{},70000)", "BLK"}), 1);
  // A refused expression is told twice, first with its kind and number and then with the whole
  // line; a refused head gives the line alone. Lines are reported with their blanks already
  // removed, so "e4:CKadelExpNoSuch( 1 )" comes back as "e4:CKadelExpNoSuch(1)".
  const std::vector<std::string> said = {
      "LoadExpEvnt|\xB8\xD7\xBD\x96\xBC = CKadelExpNoSuch   \xB2\xCD\xDE\xDD\xC4\x94\xD4\x8D\x86 = 4",
      "LoadExp|e4:CKadelExpNoSuch(1)",
      "LoadExpEvnt|\xB8\xD7\xBD\x96\xBC = CKadelExpDurRel   \xB2\xCD\xDE\xDD\xC4\x94\xD4\x8D\x86 = 5",
      "LoadExp|e5:CKadelExpDurRel(0{},70000)",
      "LoadExp|BLK",
  };
  EXPECT_EQ(s.loader.said, said);
}

// Every kind that has a reader, in its written form: read and written back, the same lines.
TEST(KadelLoadExp, EveryKindReadsBackItsOwnText) {
  // The target lists below need the numbers of real notes, because a list that names an unknown
  // event is refused.
  Scene s;
  const std::string a = s.W(0), b = s.W(1), c = s.W(2);
  // The text must be exactly as the writer forms it, with a blank after each comma and inside the
  // brackets, since it is compared unchanged. A target list is a count and then its members in
  // braces, and a position is measure/beat/tick. Kinds that take an area appear with both forms of
  // its end: e15 ends at the position 4/1/0 and e16 after a width of 960 ticks. Several values sit
  // on the edge of their range, such as 127, -128, 65535 and 2147483647.
  const std::vector<std::string> lines = {
      "TRK:1, ch1, port0",
      "BLK:0",
      "e1:CKadelExpStresVeloNoteAbs( 2{" + a + "," + b + "}, 100 )",
      "e2:CKadelExpStresVeloNoteRel( 1{" + a + "}, -20 )",
      "e3:CKadelExpStresVeloTimeAbs( 1, 9/3/0, 64 )",
      "e4:CKadelExpStresVeloTimeRel( 0, 2/1/120, -5 )",
      "e5:CKadelExpStresVeloTimeRelCrv( 0, 2{" + a + "," + b + "}, 3/1/0, 5/1/0, -10, 20, 4 )",
      "e6:CKadelExpStresVeloTimeRelCrv( 1, 1{" + c + "}, 3/1/0, 1920, -10, 20, 4 )",
      "e7:CKadelExpDurRel( 2{" + a + "," + b + "}, 80 )",
      "e8:CKadelExpDurRel2( 1{" + a + "}, -5 )",
      "e9:CKadelExpDurAbs( 1{" + a + "}, 2147483647 )",
      "e10:CKadelExpDurBp( 1{" + a + "}, 240, 50 )",
      "e11:CKadelExpDurAll( 2/1/0, 4/1/0, 240, 50 )",
      "e12:CKadelExpKeySft( 1{" + c + "}, -12 )",
      "e13:CKadelExpStresContCcTimeAbs( 0, 2/1/0, 7, 100 )",
      "e14:CKadelExpStresContCcTimeRelFix( 0, 2/1/0, 7, -10 )",
      "e15:CKadelExpStresContCcTimeRelAreaFix( 0, 2/1/0, 4/1/0, 11, 120, -3 )",
      "e16:CKadelExpStresContCcTimeRelAreaFix( 0, 2/1/0, 960, 11, 120, -3 )",
      "e17:CKadelExpStresContCcTimeRelCrv( 0, 2/1/0, 4/1/0, 11, 0, -40, 1, 8 )",
      "e18:CKadelExpStresContCcTimeRelCrv( 0, 2/1/0, 1920, 11, 0, -40, 1, 8 )",
      "e19:CKadelExpStresContCcNoteCrv( 1{" + a + "}, 0, 1, -120, 240, 300, -300, 2, 0 )",
      "e20:CKadelExpStresContCcNoteCreAbs( 1{" + a + "}, 0, 64, -120, 127 )",
      "e21:CKadelExpStresContCcNoteCreAbs2( 1{" + a + "}, 0, 64, -120, 60, 0 )",
      "e22:CKadelExpStresContCcNoteCreRel( 1{" + a + "}, 1, 11, 0, -128 )",
      "e23:CKadelExpStresContCcNoteCreRel2( 1{" + a + "}, 1, 11, 10, 20, 127 )",
      "e24:CKadelExpTimeSft( 2{" + a + "," + b + "}, -120 )",
      "e25:CKadelExpTimeSwing( 3{" + a + "," + b + "," + c + "}, 1, 480, 2, 1, 240 )",
      "e26:CKadelExpTimeWaltz( 1{" + a + "}, 1, 1440, 3, 1, 400, 2, 900 )",
      "e27:CKadelExpDebug_i( 1{" + a + "}, -7 )",
      "e28:CKadelExpDebug_i2( 1{" + a + "}, \"Count\", 7 )",
      "e29:CKadelExpDebug_d( 1{" + a + "}, 0.25 )",
      "e30:CKadelExpInitPrmChange( 1/1/0, \"10\", \"012345\", \"7F\" )",
      "e31:CKadelExpInitPrmChange2( 2, 1, 1/1/0, \"10\", \"012345\", \"7F00\" )",
      "e32:CKadelExpInitPrmChange2( 2, 1, 960, \"ZZ\", \"012345\", \"7F\" )",
      "e33:CKadelExpInitPrmChange3( 1{" + a + "}, -10, \"10\", \"012345\", \"7F\" )",
      "e34:CKadelExpInitPrmChangeZv( 1/1/0, \"012345\", \"7F\" )",
      "e35:CKadelExpInitPrmChangeZv2( 3, 0, 2/1/0, \"012345\", \"7F\" )",
      "e36:CKadelExpInitPrmChangeZv3( 1{" + a + "}, 5, \"012345\", \"7F\" )",
      "e37:CKadelExpInitZvinit( 1/1/0 )",
      "e38:CKadelExpInitZvinit( 0 )",
      "e39:CKadelExpInitZvinit2( 1, 0, 1/2/0 )",
      "e40:CKadelExpInitPro( 1/1/0, 0, 0, 128 )",
      "e41:CKadelExpInitPro2( 1, 0, 240, 1, 2, 48 )",
      "e42:CKadelExpInitPro3( 2{" + a + "," + b + "}, -10, 0, 0, 48 )",
      "e43:CKadelExpInitPbRange( 0, 1/1/0, 12 )",
      "e44:CKadelExpInitPbRange2( 1, 1, 0, 3/1/0, 2 )",
      "e45:CKadelExpInitPbRange3( 1{" + c + "}, 0, 12 )",
      "e46:CKadelExpTempoAbs( 0, 5/1/0, 480, 132 )",
      "e47:CKadelExpTempoAbs( 2, 7680, 480, 132 )",
      "e48:CKadelExpTempoAbsRel( 1, 3/1/0 )",
      "e49:CKadelExpTempoAbsRel( 0, 960 )",
      "e50:CKadelExpTempoRelFix( 1, 2/3/0, 80 )",
      "e51:CKadelExpTempoRelFix( 0, 1920, 125 )",
      "e52:CKadelExpTempoRelCrv( 0, 2/1/0, 4/1/0, 100, 80, -3, 16 )",
      "e53:CKadelExpTempoRelCrv( 0, 2/1/0, 1920, 100, 80, -3, 16 )",
      "e54:CKadelExpTempoRelCrv( 2, 3840, 1920, 100, 80, 127, 16 )",
      "e55:CKadelExpTempoFermata( 1, 2{" + a + "," + b + "}, 50, 240 )",
      "e56:CKadelExpTempoBreath( 0, 0{}, 80, 120 )",
      "e57:CKadelExpPackNrpnNoteCreAbs( 1{" + a + "}, 1, 2, 3, -10, 127 )",
      "e58:CKadelExpPackRpnNoteCreAbs( 1{" + b + "}, 0, 0, 0, 0, 2 )",
      "e59:CKadelExpPackNrpnNoteCreRel( 1{" + a + "}, 1, 2, 3, 10, -128 )",
      "e60:CKadelExpPackRpnNoteCreRel( 2{" + a + "," + c + "}, 4, 0, 1, -5, 12 )",
      "e61:CKadelExpLayerBow1( 2{" + a + "," + b + "}, 3, 65535 )",
      "e62:CKadelExpLayerBow2( 1{" + a + "}, 1, 2, 120 )",
      "e63:CKadelExpLayerNote1( 1{" + a + "}, 1, 2, -10, 480, 64, 100, 0, 0, 128 )",
      "e64:CKadelExpLayerNote2( 1{" + a + "}, 1, 2, -10, 480, 64, 100, 0, 0, 48, 1{:w120} )",
      "e65:CKadelExpCreNote( 1{" + c + "}, 0, -5, 240, 60, 90 )",
      "e66:CKadelExpArraySlurPb( 2{" + a + "," + b + "}, 1 )",
      "e67:CKadelExpArraySlurDur( 2{" + a + "," + b + "}, 2, -30 )",
      "e68:CKadelExpArrayTie( 2{" + b + "," + c + "}, 0 )",
      "e69:CKadelExpArrayTurn1( 1{" + a + "}, 0, 1, -1 )",
      "e70:CKadelExpArrayTurn2( 1{" + a + "}, 1, 2, -1 )",
      "e71:CKadelExpArrayTurn3( 1{" + b + "}, 2, 127, -128 )",
      "e72:CKadelExpArrayTurn4( 1{" + a + "}, 0, 1, 1, -1 )",
      "e73:CKadelExpArrayTurn5( 1{" + b + "}, 1, -2, 0, 3 )",
      "e74:CKadelExpArrayTurn6( 1{" + c + "}, 2, 0, -1, 1 )",
      "e75:CKadelExpArrayTrill1( 1{" + a + "}, 60, 2, -1, 1, 30, 0, 0 )",
      "e76:CKadelExpArrayTrill2( 1{" + b + "}, 240, 0, 2, 1, 1, 60, 1, 60 )",
      "e77:CKadelExpArrayStop( 1{" + c + "}, -1, 120, 30 )",
      "e78:CKadelExpArrayUsrStop( 1{" + c + "}, \"Stop\", 0, 2/1/0, 3/1/0, 1, 120, 30 )",
      "e79:CKadelExpPitchCrv( 0, 2/1/0, 4/1/0, 0, 8191, -3, 16 )",
      "e80:CKadelExpPitchCrv( 1, 2/1/0, 960, -8192, 0, 3, 8 )",
      "e81:CKadelExpPitchCrv2( 1{" + a + "}, 0, 0, 240, 0, 4096, 0, 8 )",
      "e82:CKadelExpPitchSlide( 1{" + a + "}, 0, -240, 0, -4096, 0, 0, 8 )",
      "e83:CKadelExpPitchSlide2( 2{" + a + "," + b + "}, 1, -120, 60, 100, -100, 5, 4 )",
      "e84:CKadelExpPitchGtrBend( 1{" + b + "}, 0, 0, 240, 2, -2, 8 )",
      "e85:CKadelExpPitchGtrSlide( 1{" + c + "}, 1, -60, 0, 0, 0, 16 )",
      "e86:CKadelExpFileSmfContCc( 1{" + a + "}, \"Bend\\Up01.mid\", 0, 3/1/0, 3/3/240, 11, 100 )",
      "e87:CKadelExpFileSmfContCc( 1{" + a + "}, \"Up.mid\", 1, 3/1/0, 960, 1, 50 )",
      "e88:CKadelExpFileSmfContPb( 1{" + b + "}, \"Pb.mid\", 0, 2/1/0, 2/4/0, 100 )",
      "e89:CKadelExpFileSmfContCc2( 1{" + a + "}, \"Cc.mid\", 0, -120, 240, 7, 100 )",
      "e90:CKadelExpFileSmfContCc3( 1{" + a + "}, \"Cc.mid\", 1, 0, 480, 7, 100, 10 )",
      "e91:CKadelExpFileSmfContPb2( 1{" + a + "}, \"Pb.mid\", 0, -60, 60, 80 )",
      "e92:CKadelExpFileSmfContPb3( 1{" + b + "}, \"Pb.mid\", 0, -60, 60, 80, 5 )",
      "e93:CKadelExpFileSmfContPb4( 1{" + b + "}, \"Pb.mid\", 0, -60, 60, 80, 200, 5 )",
      "e94:CKadelExpFileSmfContPbEg( 1{" + c + "}, \"Eg.mid\", 0, 0, 480, 100, 30, 60, 100, 4 )",
      "e95:CKadelExpFileSmfContPbEg2( 1{" + c + "}, \"Eg.mid\", 0, 0, 480, 100, 30, 60, 100, 20, 4 )",
      "e96:CKadelExpFileSmfFree( \"Intro.mid\", 5/1/0 )",
      "e97:CKadelExpFileSmfNoteTril2( 1{" + a + "}, \"F.mid\", \"Tr.mid\", \"B.mid\", 60, 30, 40, 1, 0, 2, 0, 1, -1 )",
      "e98:CKadelExpFileSmfNoteTril3( 1{" + a + "}, \"F.mid\", \"Tr.mid\", \"B.mid\", 60, 30, 40, 0, 1, -1 )",
      "e99:CKadelExpFileSmfNoteTurn( 1{" + b + "}, \"Tn.mid\", 120, 1, 0, 2, -2 )",
      "e100:CKadelExpFileSmfNoteTurn2( 1{" + b + "}, \"Tn.mid\", 120, 1, 1, -1 )",
      "e101:CKadelExpFileSmfNoteMord2( 1{" + c + "}, \"Md.mid\", 60, 0, 1, 0 )",
      "e102:CKadelExpFileSmfNoteTrml1( 1{" + a + "}, \"Tm.mid\", 30, 4, 10, 20 )",
      "e103:CKadelExpFileSmfNoteTrml2( 1{" + a + "}, 1{" + b + "}, \"Tm.mid\", 30, 4, 10, 20, -5, 5 )",
      "e104:CKadelExpFileSmfNoteGlis1( 2{" + a + "," + b + "}, \"Gl.mid\", 240 )",
      "e105:CKadelExpFileSmfNoteArpg( 2{" + b + "," + c + "}, \"Ar.mid\", 30 )",
  };
  // On failure the last report names the line that was refused. The test for empty comes first
  // because back() on an empty vector is undefined.
  ASSERT_EQ(s.Load(lines), 0) << (s.loader.said.empty() ? "" : s.loader.said.back());
  // Compares the order of the lines as well as their text, so an expression put into the wrong
  // place fails here too.
  EXPECT_EQ(s.Dump(), lines);

  // The lines above hold every kind of the expression table.
  std::set<std::string> written, kinds;
  // Cuts the kind out between the first colon and the first bracket. In "e27:CKadelExpDebug_i(
  // ..." the colon is at 3 and the bracket at 20, so 20 - 3 - 1 = 16 characters are taken from 4.
  // The first colon is the right one because those of the targets come after the bracket. The test
  // for 'e' passes over the TRK and BLK heads.
  for (const std::string& l : lines)
    if (l[0] == 'e') written.insert(l.substr(l.find(':') + 1, l.find('(') - l.find(':') - 1));
  CStringList names;
  CKadelExpUtil::GetNames(names);
  for (POSITION p = names.GetHeadPosition(); p;) kinds.insert(names.GetNext(p).str());
  // The sets must match both ways: a kind added to the table fails here until it gets a line
  // above. As sets they ignore order and the kinds that are written in two forms, such as e5 and
  // e6.
  EXPECT_EQ(written, kinds);
}

// The field forms shared by the readers: each row is one expression line after "TRK:1" and
// "BLK:0"; `made` tells whether it appended an expression, `rc` what LoadExp gave.
TEST(KadelLoadExp, FieldFormsTakeOrRefuse) {
  // The two results are independent. With rc 0 and made false the line is accepted but yields no
  // expression, which happens when a position is lost because something other than a comma stands
  // before it.
  struct Row {
    std::string line;
    int rc;
    bool made;
  };
  // Used just for its event numbers. Each row is loaded into another Scene further down, and the
  // numbers still fit there because every Scene is built by the same steps.
  Scene s;
  const std::string a = s.W(0), b = s.W(1);
  const std::string two = "2{" + a + "," + b + "}", one = "1{" + a + "}";
  // Many refused rows lie one step past a limit whose last good value is in
  // EveryKindReadsBackItsOwnText: CKadelExpLayerBow1 takes 65535 there and is refused with 65536
  // here, and CKadelExpPackNrpnNoteCreRel takes -128 there and is refused with -129 here. How
  // strict a reader is about the text after its last field depends on the kind:
  // CKadelExpStresContCcTimeAbs takes a surplus ",9" while CKadelExpStresContCcTimeRelFix refuses
  // it.
  const Row rows[] = {
      // nothing after the last field is examined; an empty last field is 0
      {"e1:CKadelExpStresVeloNoteAbs(" + one + ",100", 0, true},
      {"e1:CKadelExpStresVeloNoteAbs(" + one + ",100)abc", 0, true},
      {"e1:CKadelExpStresVeloNoteAbs(" + one + ")", 0, true},
      {"e1:CKadelExpStresVeloNoteAbs(" + one, 1, false},  // the list runs to the end of the text
      {"e1:CKadelExpStresVeloNoteAbs(" + one + ",300)", 1, false},
      {"e1:CKadelExpStresVeloNoteRel(" + one + ",-129)", 1, false},
      {"e1:CKadelExpStresVeloNoteRel(" + one + ",12x)", 1, false},
      // target lists
      {"e1:CKadelExpStresVeloNoteAbs(-1{" + a + "},5)", 1, false},
      {"e1:CKadelExpStresVeloNoteAbs(1,{" + a + "},5)", 1, false},
      {"e1:CKadelExpStresVeloNoteAbs(0{},5)", 0, true},
      {"e1:CKadelExpStresVeloNoteAbs(1{:w??},5)", 1, false},
      {"e1:CKadelExpStresVeloNoteAbs(1{:w999},5)", 1, false},
      {"e1:CKadelExpStresVeloNoteAbs(5{" + a + "},5)", 0, true},  // the list ends at its brace
      // positions: the measure form only; an area end may be a width
      {"e1:CKadelExpStresVeloTimeAbs(1,8640,64)", 1, false},
      {"e1:CKadelExpStresVeloTimeAbs(1,5/1,64)", 1, false},
      {"e1:CKadelExpStresVeloTimeRelCrv(0," + two + ",1920,5/1/0,-10,20,4)", 1, false},
      {"e1:CKadelExpStresVeloTimeRelCrv(0," + two + ",3/1/0,5/1/0,-10,200,4)", 1, false},
      {"e1:CKadelExpStresVeloTimeRelCrv(0,2,{" + a + "," + b + "},3/1/0,5/1/0,-10,20,4)", 1, false},
      {"e1:CKadelExpStresContCcTimeRelCrv(0,2/1/0,/4/1/0,11,0,-40,1,8)", 0, true},
      {"e1:CKadelExpStresContCcTimeRelCrv(0,2/1/0,/960,11,0,-40,1,8)", 1, false},
      {"e1:CKadelExpStresContCcTimeRelCrv(0,2/1/0,-5,11,0,-40,1,8)", 1, false},
      {"e1:CKadelExpStresContCcTimeRelCrv(0,2/1/0,4/1/0,11,0,-40,1,0)", 1, false},
      // a position left out by the comma rule makes nothing, the line is taken
      {"e1:CKadelExpStresContCcTimeRelCrv(0,2/1/0:4/1/0,11,0,-40,1,8)", 0, false},
      {"e1:CKadelExpStresContCcTimeRelCrv(0,2/1/0,4/1/0)11,0,-40,1,8)", 0, false},
      {"e1:CKadelExpStresVeloTimeAbs(1,9/3/0)64)", 0, false},
      // a numeric field left out by the comma rule has no value: the line is refused
      {"e1:CKadelExpTimeSwing(" + one + ",1)480,2,1,240)", 1, false},
      {"e1:CKadelExpStresContCcTimeAbs(0)2/1/0,7,100)", 1, false},
      // an empty field between two commas moves the values on
      {"e1:CKadelExpTimeSwing(" + one + ",1,,480,2,1,240)", 0, true},
      {"e1:CKadelExpTimeSwing(" + one + ",1,480,2,1)", 1, false},
      {"e1:CKadelExpTimeSwing(" + one + ",1,480,2,1,)", 0, true},
      {"e1:CKadelExpTimeSwing(" + one + ",1,480,256,1,240)", 1, false},
      {"e1:CKadelExpTimeSwing(" + one + ",1,-1,2,1,240)", 1, false},
      // the strict kinds: nothing may follow the last field; no comma rule after the list
      {"e1:CKadelExpDurRel(" + two + ",80,5)", 1, false},
      {"e1:CKadelExpDurRel(" + two + ",80))", 1, false},
      {"e1:CKadelExpDurRel(" + two + ",80", 0, true},
      {"e1:CKadelExpDurRel(" + one + ",65536)", 1, false},
      {"e1:CKadelExpDurAbs(" + one + ",-1)", 1, false},
      {"e1:CKadelExpDurBp(" + one + ",240)50)", 0, true},
      {"e1:CKadelExpDurBp(" + one + ",240)", 1, false},
      {"e1:CKadelExpDurAll(2/1,4/1/0,240,50)", 1, false},
      {"e1:CKadelExpDurAll(2/1/0:4/1/0,240,50)", 0, true},
      {"e1:CKadelExpKeySft(" + one + ",128)", 1, false},
      {"e1:CKadelExpDurRel()", 1, false},
      {"e1:CKadelExpStresContCcTimeRelFix(0,2/1/0,7,-10,9)", 1, false},
      {"e1:CKadelExpStresContCcTimeAbs(0,2/1/0,7,100,9)", 0, true},
      {"e1:CKadelExpStresContCcNoteCreRel(" + one + ",0,64,-120,128)", 1, false},
      // quoted texts, and a position or a time
      {"e1:CKadelExpInitPrmChange2(2,1,1/1/0,10,\"012345\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPrmChange2(2,1,1/1/0,\"1\",\"012345\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPrmChange2(2,1,1/1/0,\"10\",\"0123\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPrmChange2(2,1,1/1/0,\"10\",\"012345\",\"7F0\")", 1, false},
      {"e1:CKadelExpInitPrmChange2(2,1,1/1/0,\"10\",\"012345\",\"\")", 1, false},
      {"e1:CKadelExpInitPrmChange2(70000,1,1/1/0,\"10\",\"012345\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPrmChangeZv(1/1/0,\"10\",\"012345\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPrmChange(/1/1,\"10\",\"012345\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPrmChange(1/1/0)\"10\",\"012345\",\"7F\")", 0, false},
      {"e1:CKadelExpInitPro(1/1/0,0,0,256)", 1, false},
      {"e1:CKadelExpInitPrmChange2(2,1,1/1/0,\"10\"}\"012345\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPrmChange2(2,1,1/1/0,\"10\",\"01\"345\",\"7F\")", 1, false},
      {"e1:CKadelExpInitPro3(2," + std::string("{") + a + "," + b + "},-10,0,0,48)", 1, false},
      // tempo kinds: a fermata's list may leave out its brace; a curve needs a step and cannot
      // run from a tick time to a measure position
      {"e1:CKadelExpTempoFermata(1,2" + a + "," + b + "},50,240)", 0, true},
      {"e1:CKadelExpTempoAbs(0,5/1/0)", 1, false},
      {"e1:CKadelExpTempoAbs(0,5/1,480,132)", 1, false},
      {"e1:CKadelExpTempoAbs(0,-5,480,132)", 1, false},
      {"e1:CKadelExpTempoAbs(256,5/1/0,480,132)", 1, false},
      {"e1:CKadelExpTempoAbs(0,5/1/0,480,70000)", 1, false},
      {"e1:CKadelExpTempoAbs(0,5/1/0,480,)", 0, true},
      {"e1:CKadelExpTempoRelCrv(0,2/1/0,4/1/0,100,80,-200,16)", 1, false},
      {"e1:CKadelExpTempoRelCrv(0,2/1/0,4/1/0,100,80,-3,0)", 1, false},
      {"e1:CKadelExpTempoRelCrv(0,3840,4/1/0,100,80,-3,16)", 1, false},
      {"e1:CKadelExpTempoRelCrv(0,2/1/0:4/1/0,100,80,-3,16)", 0, false},
      // packed parameters, layers and created notes
      {"e1:CKadelExpPackNrpnNoteCreAbs(" + one + ",1,2,3,0,256)", 1, false},
      {"e1:CKadelExpPackNrpnNoteCreRel(" + one + ",1,2,3,0,-129)", 1, false},
      {"e1:CKadelExpPackRpnNoteCreAbs(" + one + ",1,2,3,0)", 1, false},
      {"e1:CKadelExpLayerBow1(" + two + ",3,65536)", 1, false},
      {"e1:CKadelExpLayerNote1(" + one + ",1,2,-10,480,300,100,0,0,48)", 1, false},
      {"e1:CKadelExpLayerNote2(" + one + ",1,2,-10,480,64,100,0,0,48,1:w120})", 1, false},
      {"e1:CKadelExpLayerNote2(" + one + ",1,2,-10,480,64,100,0,0,48,1{" + a + "})", 1, false},
      {"e1:CKadelExpLayerNote2(" + one + ",1,2,-10,480,64,100,0,0,48)", 1, false},
      {"e1:CKadelExpCreNote(" + one + ",0,-5,-1,60,90)", 1, false},
      // ornament arrays
      {"e1:CKadelExpArrayTrill2(" + one + ",240,0,2,1,1,60,1,60,99)", 0, true},
      {"e1:CKadelExpArrayTrill1(" + one + ",-1,2,-1,1,30,0,0)", 1, false},
      {"e1:CKadelExpArrayTurn2(" + one + ",1,128,-1)", 1, false},
      {"e1:CKadelExpArrayTurn4(" + one + ",0,1,1)", 1, false},
      {"e1:CKadelExpArrayUsrStop(" + one + ",Stop,0,2/1/0:3/1/0,1,120,30)", 1, false},
      {"e1:CKadelExpArrayUsrStop(" + one + ",Stop)0,2/1/0,3/1/0,1,120,30)", 1, false},
      // pitch kinds
      {"e1:CKadelExpPitchCrv(0,2/1/0,/4/1/0,0,100,-3,16)", 0, true},
      {"e1:CKadelExpPitchCrv(0,2/1/0:4/1/0,0,100,-3,16)", 0, false},
      {"e1:CKadelExpPitchCrv(0,2/1/0,4/1/0,0,40000,-3,16)", 1, false},
      {"e1:CKadelExpPitchSlide(" + one + ",0,-240,0,-4096,0,0)", 1, false},
      {"e1:CKadelExpPitchGtrBend(" + one + ",0,0,240,200,-2,8)", 1, false},
      // library files
      {"e1:CKadelExpFileSmfNoteTril2(" + one + ",TrFront.mid,Tr.mid)", 1, false},
      {"e1:CKadelExpFileSmfNoteTrml2(1x{" + a + "},1{" + b + "},Tm.mid,30,4,10,20,-5,5)", 1, false},
      {"e1:CKadelExpFileSmfNoteTrml2(" + one + ",1{:w999},Tm.mid,30,4,10,20,-5,5)", 1, false},
      {"e1:CKadelExpFileSmfFree(Intro.mid,5/1/0)", 0, true},
      {"e1:CKadelExpFileSmfFree(Intro.mid,5/1)", 1, false},
      {"e1:CKadelExpFileSmfFree(Intro.mid)", 1, false},
      {"e1:CKadelExpFileSmfContCc(" + one + ",Up.mid,0,3/1/0,3/3/240,11,70000)", 1, false},
      {"e1:CKadelExpFileSmfContCc(" + one + ",Up.mid,0,3/1/0:3/3/240,11,100)", 0, false},
      {"e1:CKadelExpFileSmfContPbEg(" + one + ",Eg.mid,0,0,480,100,-30,60,100,4)", 1, false},
      // reals and names
      {"e1:CKadelExpDebug_d(" + one + ",1e3)", 0, true},
      {"e1:CKadelExpDebug_d(" + one + ",0.25x)", 1, false},
      {"e1:CKadelExpDebug_i2(" + one + ",Count)", 1, false},
  };
  for (const Row& row : rows) {
    // A new scene for each row, so no report, track or expression of an earlier row can affect the
    // count.
    Scene t;
    EXPECT_EQ(t.Load({"TRK:1", "BLK:0", row.line}), row.rc) << row.line;
    // One line can make one expression at most, so the count is compared with 1 or 0.
    EXPECT_EQ(t.Count(), row.made ? 1 : 0) << row.line;
  }
}

TEST(KadelLoadExp, ValuesOfOddForms) {
  // Has to live to the end of the test, because blk and p still point into it after the second
  // scene has been used.
  Scene s;
  const std::string one = "1{" + s.W(0) + "}";
  // All five lines are taken although each holds an unusual form; the checks that follow look at
  // the values the readers made of them.
  ASSERT_EQ(s.Load({"TRK:1", "BLK:0", "e1:CKadelExpDurAll(2/1/0:4/1/0,240,50)", "e2:CKadelExpDurAbs(" + one + ",99999999999)",
                    "e3:CKadelExpDebug_i2(" + one + ",\"Co unt\",7)", "e4:CKadelExpDebug_i2(" + one + ",Count,7)",
                    "e5:CKadelExpDebug_d(" + one + ",1e3)"}),
            0);
  CKadelExpBlk* blk = s.exp.GetPtrByIndex(0)->GetPtrByNo(0);
  // Fatal on purpose, since the walk below takes five expressions without testing for the end of
  // the list.
  ASSERT_EQ(blk->GetCount(), 5);
  POSITION p = blk->GetHeadPos();
  // The block keeps its expressions in the order of the lines, and each GetNextPtr moves p to the
  // next one. The cast gives null if the reader made another kind than the line named.
  auto* all = dynamic_cast<CKadelExpDurAll*>(blk->GetNextPtr(p));
  ASSERT_NE(all, nullptr);
  DWORD m, b, t;
  all->GetMeas(&m, &b, &t);
  EXPECT_EQ(std::vector<DWORD>({m, b, t}), std::vector<DWORD>({1, 1, 0}));  // the left-out start
  // Though the colon cost the start position its value, the end is still read from the text after
  // it, as 4/1/0.
  all->GetEndMeas(&m, &b, &t);
  EXPECT_EQ(std::vector<DWORD>({m, b, t}), std::vector<DWORD>({4, 1, 0}));
  auto* abs = dynamic_cast<CKadelExpDurAbs*>(blk->GetNextPtr(p));
  ASSERT_NE(abs, nullptr);
  // The written 99999999999 is larger than a signed 32-bit number can hold and is held at the
  // largest one, 2 to the 31st less 1. That is still within this field's range, so the line is not
  // refused.
  EXPECT_EQ(abs->GetDur(), 2147483647u);  // saturated, then taken
  // The next two expressions are of the same kind and differ in the quotes alone, so these two
  // statements must stay in this order.
  auto* quoted = dynamic_cast<CKadelExpDebug_i2*>(blk->GetNextPtr(p));
  auto* bare = dynamic_cast<CKadelExpDebug_i2*>(blk->GetNextPtr(p));
  ASSERT_TRUE(quoted && bare);
  // Elsewhere in a line blanks are dropped before it is read, so the blank shows that the removal
  // stops at the quotes.
  EXPECT_EQ(quoted->GetInfo().str(), "Co unt");  // blanks inside quotes stay
  EXPECT_EQ(bare->GetInfo().str(), "Count");
  // A double-byte character is kept whole; a single-byte katakana or a lead byte without its
  // second byte before the closing quote does not swallow the quote.
  Scene k;
  // In Shift-JIS 0xB1 is a character of one byte and 0x83 opens one of two bytes. In e2 the byte
  // after 0x83 is 0x22, the closing quote itself, which can't be a second byte, so the text ends
  // there and 8 is still read as the number. In e3 0x40 is a valid second byte and belongs to the
  // text. The targets come from the first scene and fit this one, as both number their notes
  // alike.
  ASSERT_EQ(k.Load({"TRK:1", "BLK:0", "e1:CKadelExpDebug_i2(" + one + ",\"A\xB1\",7)",
                    "e2:CKadelExpDebug_i2(" + one + ",\"\x83\x22,8)", "e3:CKadelExpDebug_i2(" + one + ",\"\x83\x40\",9)"}),
            0);
  CKadelExpBlk* kb = k.exp.GetPtrByIndex(0)->GetPtrByNo(0);
  POSITION kp = kb->GetHeadPos();
  // These three checks share one cursor, so each reads the expression after the one before it and
  // they can't be reordered.
  EXPECT_EQ(dynamic_cast<CKadelExpDebug_i2*>(kb->GetNextPtr(kp))->GetInfo().str(), "A\xB1");
  EXPECT_EQ(dynamic_cast<CKadelExpDebug_i2*>(kb->GetNextPtr(kp))->GetInfo().str(), "\x83");
  EXPECT_EQ(dynamic_cast<CKadelExpDebug_i2*>(kb->GetNextPtr(kp))->GetInfo().str(), "\x83\x40");
  // Returns to the first scene, where p still stands at the fifth expression, e5.
  auto* real = dynamic_cast<CKadelExpDebug_d*>(blk->GetNextPtr(p));
  ASSERT_NE(real, nullptr);
  // The exponent form is read as a whole: 1e3 gives 1000, where a reader that stopped at the
  // letter would give 1.
  EXPECT_DOUBLE_EQ(real->GetValue(), 1000.0);
}

}  // namespace
