// The groove group's timing sets: swing, the top note of a two-note chord shifted, and every
// chord moved by one random amount, with the chord before it reaching the moved one.
#include <string>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmGroove.h"
#include "kadel/params/PrmTexts.h"

namespace text = zep::kadel::prmtext;

// The numbers are also the names by which the scripts read each other's results: 157 reads
// Prob156, 219 reads Prob218, 222 reads both cross-accent sets, and 204 reads 203, 254, 218, 219
// and 222. Renumbering a set therefore means changing those texts and the constructor's list as
// well.
bool CKadelRulPrmGroove::BuildSet(int number) {
  switch (number) {
    case 1: MakeSwing(); return true;
    case 101: MakeChordSft(); return true;
    case 202: MakeRandomTimimg(); return true;
    case 203: MakeEvaCutGate1(); return true;
    case 254: MakeEvaCutSame(); return true;
    case 204: MakeExecCutGate(); return true;
    case 218: MakeCrosAcent(); return true;
    case 219: MakePreCrosAcent(); return true;
    case 222: MakeCutGateHarmo(); return true;
    case 150: MakeGroovingNote(); return true;
    case 156: MakeEvaGroovBeat(); return true;
    case 157: MakeGroovNote2(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// Even beats swung: a group of two target notes is split at its length times the swing rate;
// a note starting at the middle moves there, and one ending there ends there instead.
int CKadelRulPrmGroove::MakeSwing() {
  // The target note is Prob22 times both factors. With Prob22 at 480, a ratio of 0.25 and no
  // triplet it is 120 ticks, and the group of two is 240.
  const double triplet = m_bSwingTriplet ? 0.6666667 : 1.0, ratio = GetSwingRatio();
  Begin(1, "swing");
  Lines({"#set:1", "#name:swing", "#dir:0", "; even beats swung", "#val3:_thisEvnt.Prob22"});
  // Both factors reach the script with two decimals, so the triplet factor works there as 0.67.
  Line("#val1:_val3 * %5.2lf * %5.2lf", ratio, triplet);
  Lines({"#val2:(_val1 * 1 )/ 10"});
  // The rate places the second note of the group: 0.50 would leave it in the middle, while the
  // default 0.55 moves it from tick 120 to 132 in a group of 240.
  Line("#val4:%7.4lf", m_dSwingRate);
  // val2, a tenth of the target note, is the tolerance, and it is added to a position before the
  // remainder is taken. A note a little early would otherwise wrap to the end of its group: with a
  // group of 240, position 235 plus 12 leaves 7, which still matches the group's start. A middle
  // note of 120 ticks then starts at 132 and lasts 108, and the note before it lasts 132. val34
  // and val234 turn the move off when the windows beside the point, 8 to 72 ticks away for a
  // target of 120, hold finer notes.
  Lines({"#val5:(_val1 * 3 )/ 6", "#val6:(_val1 * 1 )/ 6", "#val7:(_val1 * 2)", "#val8:_val7 * _val4",
         "#func16:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val11)", "#func17:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val100)",
         "#func30:CKadelSrchMstrGetTimeFromMeter( _thisEvnt, &_val112)", "#val113:_val112 +(_val100 - _thisEvnt.Time)",
         "#evnt1:_thisEvnt.WrkNext", "#func18:CKadelSrchGetNoteInfo( _evnt1, 0, &_val101)",
         "#func31:CKadelSrchMstrGetTimeFromMeter( _evnt1, &_val115)", "#val116:_val115 +(_val101 - _evnt1.Time)",
         "#func100:CKadelSrchValCmp( _val101, _val100, _val2, &_val110)", "#evnt2:_thisEvnt.Next",
         "#func19:CKadelSrchGetNoteInfo( _evnt2, 0, &_val102)", "#func32:CKadelSrchMstrGetTimeFromMeter( _evnt2, &_val118)",
         "#val119:_val118 +(_val102 - _evnt2.Time)", "#val103:(_val102*_val110)+(_val101*(1-_val110))",
         "#val104:_val2+(_val119*_val110)+(_val116*(1-_val110))", "#func61:CKadelSrchRem( _val104, _val7, &_val64)",
         "#val60:_val1+_val2", "; swing the off time?", "#func4:CKadelSrchValCmp( _val64, _val60, _val2, &_val12)",
         "#func24:CKadelSrchValCmp( _val64, _val2, _val2, &_val15)", "#func23:CKadelSrchSelType( 0, _val12, _val15, &_val19)",
         "#val22:_val103 - (_val5 + _val2)", "#val23:_val103 - (_val6 - _val2)",
         "#func11:CKadelSrchWrkTime( _val22,_val23, &_val24)", "#func12:CKadelSrchValCmp( _val24,1,0, &_val25)",
         "#func72:CKadelSrchValCmp( _val24,3,0, &_val75)", "#val27:_val103 + (_val5 + _val2)",
         "#val29:_val103 + (_val6 - _val2)", "#func13:CKadelSrchWrkTime( _val29, _val27, &_val28)",
         "#func14:CKadelSrchValCmp( _val28,1,0, &_val30)", "#func75:CKadelSrchValCmp( _val28,3,0, &_val70)",
         "#val34:(1-_val25)*(1-_val75)*(1-_val30)*(1-_val70)", "#val35:_val19*_val34",
         "#func29:CKadelSrchSelType( 0, _val35, _val15, &_val36)", "; swing the on time?", "#val105:_val2+_val113",
         "#func261:CKadelSrchRem( _val105, _val7, &_val264)",
         "#func204:CKadelSrchValCmp( _val264, _val60, _val2, &_val212)", "#val222:_val100 - (_val5 + _val2)",
         "#val223:_val100 - (_val6 - _val2)", "#func211:CKadelSrchWrkTime( _val222,_val223, &_val224)",
         "#func212:CKadelSrchValCmp( _val224,1,0, &_val225)", "#func272:CKadelSrchValCmp( _val224,3,0, &_val275)",
         "#val227:_val100 + (_val5 + _val2)", "#val229:_val100 + (_val6 - _val2)",
         "#func213:CKadelSrchWrkTime( _val229, _val227, &_val228)", "#func214:CKadelSrchValCmp( _val228,1,0, &_val230)",
         "#func275:CKadelSrchValCmp( _val228,3,0, &_val270)", "#val234:(1-_val225)*(1-_val275)*(1-_val230)*(1-_val270)",
         "#val236:_val212    *    _val234",
         "#func25:CKadelSrchNoteInfoSwing( 3, _thisEvnt, 0, 1, _val7, 2, 1, _val8, &_val20, &_val21)",
         "#func26:CKadelSrchNoteInfoSwing( 5, _thisEvnt, 0, 1, _val7, 2, 1, _val8, &_val40, &_val41)",
         "#val42:_val11 + ((_val41 - _val11) * _val236) + ((_val21 - _val11) * _val36)",
         "#func56:CKadelSrchPutNoteInfo( _thisEvnt, 1, _val42)", "#val39:_val40 * _val236 + (_val100 * ( 1-_val236))",
         "#val43:_val39 - _val100", "#func40:CKadelSrchPutNoteInfo( _thisEvnt, 0, _val39)", "#prob:  1.00",
         "#val121:_val21*_val36"});
  Line("#exp15:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"Swing\", %5.2lf)", ratio * triplet);
  return 1;
}

// Looks at the notes from this one on and drops those outside the chord tolerance. A single note
// ends the set at func7. More than two notes are first marked as searched by func22 and then end
// it at func23, so that the last two of a bigger chord are not taken for a chord of two later.
int CKadelRulPrmGroove::MakeChordSft() {
  Begin(101, "ChordSft");
  // The meter gives its lower number as a power of two, and 1920 ticks make a whole note: in 4/4
  // the power is 2 and val9 is 1920/4=480, in 6/8 it is 3 and val9 is 240.
  Lines({"#set:101", "#name:ChordSft", "#dir:0", "; the higher note of two starting together: time and velocity",
         "#func11:CKadelSrchMstrMeter( _thisEvnt.Time, &_val10, &_val13)", "#func12:CKadelSrchPow( 2, _val13, &_val14)",
         "#val9:1920 / _val14"});
  Line("#val7:_val9 * %5.2lf", Beat().chordTolerance);
  // The shift is added to the start and the velocity the note holds at that moment. With the
  // defaults, a start of 480 becomes 495 and a velocity of 100 becomes 108.
  Line("#val11:%d", m_nChordShiftTime);
  Line("#val12:%d", m_nChordShiftVelo);
  Lines({"#func9:CKadelSrchClrAllArrayEvnt()", "#func17:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, 20, &_val19)",
         "#func20:CKadelSrchRmvArrayEvntTimeCmp( _val7, &_val21)", "#func21:CKadelSrchValMore( _val21, 1, &_val22)",
         "#func7:CKadelSrchBreak( _val22)", "#func18:CKadelSrchSortArrayEvntType( 5, &_val20)",
         "#func19:CKadelSrchGetArrayEvnt( 0, &_evnt1)", "#func2:CKadelSrchValMore( _val21, 2, &_val1)",
         "#func22:CKadelSrchSetSearchedAreaThis( _val1, _thisEvnt, _evnt1)", "#val23:1 - _val1",
         "#func23:CKadelSrchBreak( _val23)", "#prob:1.00", "#func1:CKadelSrchSortArrayEvntType( 1, &_val6)",
         "#func8:CKadelSrchGetArrayEvnt( 0, &_evnt2)", "#func10:CKadelSrchClrAllArrayEvnt()",
         "#func3:CKadelSrchGetNoteInfo( _evnt2, 0, &_val5)", "#val4:_val5 + _val11",
         "#func4:CKadelSrchPutNoteInfo( _evnt2, 0, _val4)", "#func5:CKadelSrchGetNoteInfo( _evnt2, 3, &_val3)",
         "#val2:_val3 + _val12", "#func6:CKadelSrchPutNoteInfo( _evnt2, 3, _val2)"});
  return 1;
}

// Each chord of up to six notes moves by one random amount and is shortened by it; the notes of
// the chord before it are lengthened by it.
int CKadelRulPrmGroove::MakeRandomTimimg() {
  Begin(202, "Random_Timimg");
  Lines({"#set:202", "#name:RandomTimimg", "#dir:2", "; every chord moved by one random amount"});
  // Drawn once and used for every note of the chord, which keeps the chord together. func2 makes
  // the draw a whole number before the offset is added.
  Line("#func1:CKadelSrchRnd(%d, &_val2)", m_nRandomWidth);
  Lines({"#func2:CKadelSrchInt(_val2,&_val92)"});
  Line("#val3:_val92 + %d", m_nRandomOffset);
  // Notes are gathered in both directions, because the chord may lie on either side of this note.
  // Duplicates are removed before counting, and then the notes more than val4, 24 ticks, away;
  // val63 is the size of what remains.
  Lines({"#prob:1", "#val4:24", "#evnt1:_thisEvnt", "#func3:CKadelSrchClrAllArrayEvnt()",
         "#func4:CKadelSrchPutArrayEvntNumWrkNext( _evnt1, 6, &_val60)",
         "#func5:CKadelSrchPutArrayEvntNumWrkPre( _evnt1, 6, &_val61)", "#func7:CKadelSrchClrDupArrayEvnt( &_val62)",
         "#func8:CKadelSrchRmvArrayEvntTimeCmp( _val4, &_val63)"});
  // Makes one switch for each of the six slots: for a chord of three, val201 to val203 are on and
  // val204 to val206 are off. The reads and writes below take the switch as their first argument,
  // so the slots past the chord's end change nothing.
  for (int k = 1; k <= 6; ++k) Line("#func%d:CKadelSrchValMore( _val63, %d, &_val%d)", 40 + k, k - 1, 200 + k);
  Lines({"#func9:CKadelSrchSortArrayEvntType( 4, &_val64)"});
  for (int k = 1; k <= 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 50 + k, k - 1, 10 + k);
  // The start goes up and the duration down by the same amount, so the end stays where it was. A
  // move of 7 turns a note from 480 with 240 ticks into one from 487 with 233, still ending at
  // 720.
  for (int k = 1; k <= 6; ++k) {
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d,_evnt%d,0, &_val%d)", 10 + k, 200 + k, 10 + k, 10 + k);
    Line("#val%d:_val%d+_val3", 20 + k, 10 + k);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d,_evnt%d,0, _val%d)", 20 + k, 200 + k, 10 + k, 20 + k);
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d,_evnt%d,1, &_val%d)", 30 + k, 200 + k, 10 + k, 30 + k);
    Line("#val%d:_val%d-_val3", 40 + k, 30 + k);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d,_evnt%d,1, _val%d)", 60 + k, 200 + k, 10 + k, 40 + k);
  }
  // Steps back from the first sorted note of the chord to reach the one before it. The loop then
  // goes back one event at a time, so that evnt21 to evnt26 can hold up to six notes of that
  // earlier chord.
  Lines({"#evnt21:_evnt11.WrkPre"});
  for (int k = 2; k <= 6; ++k) Line("#evnt%d:_evnt%d.WrkPre", 20 + k, 19 + k);
  Lines({"#func10:CKadelSrchClrAllArrayEvnt()", "#func17:CKadelSrchPutArrayEvntNumWrkPre( _evnt21, 6, &_val65)",
         "#func18:CKadelSrchRmvArrayEvntTimeCmp( _val4, &_val66)"});
  Line("#exp31:nSrch:CKadelExpDebug_i2( 1{_evnt1}, \"%s\", _val66)", text::kPreChordSize);
  // A function number may be used once in a set, and these are numbers that the loops around them
  // leave free. Check them, and those of kSearchedFunc, against all the loops before changing any
  // numbering here.
  static constexpr int kPreFunc[6] = {19, 20, 27, 28, 29, 30};
  for (int k = 1; k <= 6; ++k) Line("#func%d:CKadelSrchValMore( _val66, %d, &_val%d)", kPreFunc[k - 1], k - 1, 50 + k);
  // Lengthening the earlier chord by the same val3 keeps the join as it was: when the chord moves
  // 7 ticks later, a 240-tick note before it becomes 247. The val51 to val56 switches hold back
  // the slots past that chord's size.
  for (int k = 1; k <= 6; ++k) {
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d,_evnt%d,1, &_val%d)", 70 + k, 50 + k, 20 + k, 70 + k);
    Line("#val%d:_val%d+_val3", 80 + k, 70 + k);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d,_evnt%d,1, _val%d)", 80 + k, 50 + k, 20 + k, 80 + k);
  }
  static constexpr int kSearchedFunc[6] = {6, 37, 38, 39, 40, 47};
  // Marks the chord's notes as searched, so that they are not moved again by a new draw when the
  // search comes to them.
  for (int k = 1; k <= 6; ++k)
    Line("#func%d:CKadelSrchSetSearchedThis(_val%d, _evnt%d)", kSearchedFunc[k - 1], 200 + k, 10 + k);
  return 1;
}

// A note before a short next note on an off-beat of the next note's own value (or of a 2:1
// shuffle) is marked for the gate cut; exclusion 6 is kept in NoteInfo9 bit 6.
int CKadelRulPrmGroove::MakeEvaCutGate1() {
  // Exclusion 6 is shared with set 254, which tests the same bit 6 of NoteInfo9. A note marked
  // here is passed over there, and a note whose bit is already on is passed over here by func21.
  Begin(203, "evaCutGate1");
  Lines({"#set:203", "#name:evaCutGate1", "#dir:0", "#exv:6",
         "; the next note short and on an off-beat of its own length: this note's gate is cut",
         "; (the position test has no tolerance and reads the written duration)", "#val2:1"});
  // The margin loosens both length tests. In 4/4 with a margin of 10, the next note must be
  // shorter than 490 ticks and shorter than a third of this note plus 10: after 720 ticks the
  // limit is 250, so a 240-tick note passes; after 480 it is 170, and the same note fails.
  Line("#val3:%d", m_nCutGate1Margin);
  // The off-beat test asks whether the next note lies at an odd multiple of its own duration from
  // the bar start. A 240-tick note at 720 gives (3+1)/2=2, with no fraction, and passes; at 480 it
  // gives 1.5 and fails. val31 repeats the test with a third of the duration taken off for the
  // shuffle: the same note at 320 gives ((320-80)/240+1)/2=1 and passes.
  Lines({"#val25:_thisEvnt.Prob127", "#func31:CKadelSrchBreak( _val25)",
         "#func20:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 6, &_val18)", "#val19:1 - _val18",
         "#func21:CKadelSrchBreak( _val19)", "#evnt1:_thisEvnt.WrkNext", "#func23:CKadelSrchIsEvnt( _evnt1, &_val14)",
         "#func24:CKadelSrchBreak( _val14)", "#func1:CKadelSrchMstrMeter(_thisEvnt.Time,&_val21,&_val29)",
         "#func2:CKadelSrchPow(2,_val29,&_val22)", "#val23:1920/_val22", "#val10:_val23/_val2", "#val4:_val10+_val3",
         "#func4:CKadelSrchDurLess(_evnt1,_val4,&_val8)", "#func13:CKadelSrchBreak(_val8)",
         "#val5:_thisEvnt.Dur / 3 + _val3", "#func15:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val1)",
         "#func3:CKadelSrchDurLess(_evnt1,_val5,&_val7)", "#func12:CKadelSrchBreak(_val7)",
         "#val34:_thisEvnt.Time + _thisEvnt.Dur + (_evnt1.Dur / 2)", "#func16:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val6)",
         "#func17:CKadelSrchGetNoteInfo( _evnt1, 1, &_val20)", "#func25:CKadelSrchOnTimeLess(_evnt1, _val34, &_val35)",
         "#func26:CKadelSrchBreak(_val35)", "#val36:_evnt1.Time + (_evnt1.Dur / 2)",
         "#func18:CKadelSrchGetNoteInfo( _evnt1, 0, &_val24)", "#func27:CKadelSrchOffTimeLess(_thisEvnt, _val36, &_val37)",
         "#func28:CKadelSrchBreak(_val37)", "; the next note's place from its bar start",
         "#func5:CKadelSrchTimeToMeas(_evnt1.Time,&_str1)", "#func6:CKadelSrchMeasToTick( str1,&_val9)",
         "#func14:CKadelSrchMeasToBeat( str1,&_val12)", "#val13:(_val12-1)*(1920/_val22) + _val9",
         "#val11:(_val13/_evnt1.Dur+1)/2", "#func7:CKadelSrchFrac(_val11,&_val15))",
         "#func8:CKadelSrchValCmp(_val15,0,0,&_val16)", "#val31:((_val13-(_evnt1.Dur/3))/_evnt1.Dur+1)/2",
         "#func9:CKadelSrchFrac(_val31,&_val32))", "#func10:CKadelSrchValCmp(_val32,0,0,&_val33)",
         "#func11:CKadelSrchSelType(0,_val16,_val33,&_val17)", "#func22:CKadelSrchPutNoteInfoBit( _thisEvnt, 9, 6, 1)",
         "#prob:exv6:1.0"});
  return 1;
}

// An off-beat note with exactly one same-pitched neighbour of the reference length, both
// neighbours close, is marked for the gate cut.
int CKadelRulPrmGroove::MakeEvaCutSame() {
  const CKadelRulPrmBeat& beat = Beat();
  Begin(254, "evaCutSame");
  Lines({"#set:254", "#name:evaCutSame", "#dir:1", "#exv:6",
         "; an off-beat note with one same-pitched note just before or just after it: its gate is cut",
         "#val49:_thisEvnt.Prob127", "#func56:CKadelSrchBreak( _val49)", "#val51:_thisEvnt.Prob22"});
  Line("#val200:_val51 * %5.2lf", beat.chordTolerance);
  Line("#val53:%d", m_nCutSameTempo);
  // How far a duration may be from the reference length, val1. The same tolerance serves this note
  // and both neighbours.
  Line("#val15:_val51 * %5.2lf", beat.lengthTolerance);
  // val16 and val20 each need one neighbour of the same key and the other of a different key, so
  // keys 60, 60, 62 pass for the middle note while 60, 60, 60 do not. The matching neighbour must
  // also have the reference length. As val1 is 240, val59 is 0 and the place is judged by the tick
  // in the beat, within 60 of 240 or of 360; the even-beat test would take over at 480.
  Lines({"#val1:240", "#func20:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 6, &_val22)", "#val19:1 - _val22",
         "#func21:CKadelSrchBreak( _val19)", "#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.WrkNext",
         "; quarter notes are judged on the even beats", "#func46:CKadelSrchValCmp(_val1,480,0,&_val59)",
         "#func47:CKadelSrchNoteInfoValCmp( _thisEvnt, 1, _val1, _val15, &_val6)", "#func12:CKadelSrchBreak(_val6)",
         "#func36:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val37)", "#func37:CKadelSrchGetNoteInfo( _evnt1, 0, &_val38)",
         "#val9:_val37 - _val38", "#func8:CKadelSrchValCmp(_val9,_evnt1.Dur,60,&_val10)", "#func15:CKadelSrchBreak(_val10)",
         "#func38:CKadelSrchGetNoteInfo( _evnt2, 0, &_val39)", "#val11:_val39 - _val37",
         "#func9:CKadelSrchValCmp( _val11, _thisEvnt.Dur, 60, &_val12)", "#func17:CKadelSrchBreak(_val12)",
         "#func11:CKadelSrchKeyCmp(_evnt1,_thisEvnt.Key,&_val14)", "#func14:CKadelSrchKeyCmp(_evnt2,_thisEvnt.Key,&_val18)",
         "#func39:CKadelSrchGetNoteInfo( _evnt1, 1, &_val40)", "#func10:CKadelSrchValCmp( _val40, _val1, _val15, &_val13)",
         "#val16:_val13 * _val14 * (1-_val18)", "#func40:CKadelSrchGetNoteInfo( _evnt2, 1, &_val41)",
         "#func13:CKadelSrchValCmp( _val41, _val1, _val15, &_val17)", "#val20:_val17 * (1-_val14) * _val18",
         "#func16:CKadelSrchSelType(0,_val16,_val20,&_val21)", "#func18:CKadelSrchBreak(_val21)",
         "#func5:CKadelSrchTimeToMeas(_thisEvnt.Time,&_str1)", "#func6:CKadelSrchMeasToTick(_str1,&_val7)",
         "#func7:CKadelSrchValCmp(_val7,_val1,60,&_val8)", "#func74:CKadelSrchValCmp(_val7,360,60,&_val84)",
         "#func151:CKadelSrchSelType( 0, _val8, _val84, &_val86)", "#val81:(1-_val59)*_val86",
         "#func61:CKadelSrchMeasToBeat(_str1,&_val74)", "#val72:_val74/2", "#func73:CKadelSrchFrac(_val72,&_val73)",
         "#func71:CKadelSrchValCmp(_val73,0,0,&_val71)", "#val82:_val59*_val71",
         "#func80:CKadelSrchSelType(0,_val81,_val82,&_val83)", "#func19:CKadelSrchBreak(_val83)", "#prob:1.0"});
  return 1;
}

// Every note's duration by the rate its marks choose: the cut-gate-all rate (following the
// tempo), then 0.9 for a cut-gate-1 mark, the cut-same rate, the harmony rate for a cross
// accent; the chord after a cut-same chord changes its velocity.
int CKadelRulPrmGroove::MakeExecCutGate() {
  Begin(204, "execCutGate");
  Lines({"#set:204", "#name:execCutGate", "#dir:0",
         "; the gate cut of sets 203, 254, the cross accents and the cut of every note; the cut follows the tempo",
         "#val2:_thisEvnt.Prob127", "#val26:_thisEvnt.Prob22", "#val3:_thisEvnt.Prob203", "#val4:_thisEvnt.Prob254",
         "#val32:_thisEvnt.Prob218", "#val33:_thisEvnt.Prob219", "#val34:_thisEvnt.Prob222"});
  // With the switch off, func13 takes 1 as the general rate, and only marked notes are shortened.
  Line("#val30:%d", m_bCutGateAll ? 1 : 0);
  Line("#val5:%d", zep::kadel::prm::Scaled(m_dCutBaseNote, 1.0));
  Lines({"#val6:0.9"});
  Line("#val7:%5.2lf", m_dCutSameRate);
  Line("#val35:%5.2lf", m_dCutHarmoRate);
  // Added to the velocity by func11 when the chord before this one was marked by set 254; the
  // default -12 turns 100 into 88.
  Line("#val23:%d", static_cast<int>(m_nCutSameVelo));
  Line("#val27:_val26 * %5.2lf", Beat().chordTolerance);
  Lines({"#func4:CKadelSrchMstrTempo( _thisEvnt.Time, &_val11)"});
  // The rate is given for tempo 120 and falls as the tempo rises; the limits below then bound it.
  // With 0.64, 0.85 and 0.95, tempo 120 gives 0.64 and is raised to 0.85, tempo 84 gives about
  // 0.91 and stays, and tempo 80 gives 0.96 and is cut to 0.95.
  Line("#val12:%5.2lf*120/_val11", m_dCutGateAllRate);
  Line("#func5:CKadelSrchLim( _val12, %5.2lf, %5.2lf, &_val31)", m_dCutGateAllMin, m_dCutGateAllMax);
  // Each CKadelSrchSelSw takes its third argument when the switch is on, else its second, so the
  // later choices win: a cross accent over a set 254 mark, that over a set 203 mark, and that over
  // the general rate. Above the base note a fixed number of ticks is cut instead of a share. With
  // base 240 and rate 0.9, 120 becomes 108 and 480 becomes 456; at 240 both ways give 216, so
  // there is no jump between them.
  Lines({"; the rate at a chord's first note", "#func13:CKadelSrchSelSw( _val30, 1, _val31, &_val8)",
         "#func1:CKadelSrchSelSw( _val3, _val8, _val6, &_val9)", "#func2:CKadelSrchSelSw( _val4, _val9, _val7, &_val38)",
         "#val36:_val32 + _val33 + _val34", "#func14:CKadelSrchLim( _val36, 1, 0, &_val37)",
         "#func16:CKadelSrchSelSw( _val37, _val38, _val35, &_val10)", "; the other notes take their chord head's marks",
         "#func3:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val17)", "#val18:_evnt1.Prob203",
         "#val19:_evnt1.Prob254", "#val39:_evnt1.Prob218", "#val40:_evnt1.Prob219",
         "#val42:_val39 + _val40 + _val32 + _val33 + _val34", "#func18:CKadelSrchLim( _val42, 1, 0, &_val43)",
         "#func6:CKadelSrchSelSw( _val18, _val8, _val6, &_val20)", "#func7:CKadelSrchSelSw( _val19, _val20, _val7, &_val44)",
         "#func17:CKadelSrchSelSw( _val43, _val44, _val35, &_val21)", "#func8:CKadelSrchSelSw( _val2, _val21, _val10, &_val22)",
         "; the velocity after a cut-same chord", "#func12:CKadelSrchSelEvntSw( _val2, _evnt1, _thisEvnt, &_evnt2)",
         "#func9:CKadelSrchProbWrkPre2( 127, _evnt2, &_evnt3, &_val24)", "#val25:_evnt3.Prob254", "#prob:1.0",
         "#func15:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val1)", "#func19:CKadelSrchValMore( _val1, _val5, &_val14)",
         "#val15:_val1 - (_val5*(1 - _val22))", "#val16:_val1 * _val22",
         "#func32:CKadelSrchSelSw( _val14, _val16, _val15, &_val13)", "#func29:CKadelSrchPutNoteInfo( _thisEvnt, 1, _val13)",
         "#func10:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val28)", "#val29:_val28 + _val23",
         "#func11:CKadelSrchPutNoteInfoType( _val25, _thisEvnt, 3, _val29)"});
  return 1;
}

// A note too short to reach the next group boundary while the next chord starts after it: the
// next note is pushed ahead of the beat.
int CKadelRulPrmGroove::MakeCrosAcent() {
  // Prob65 and Prob71 are read from the chord's first note: val11 covers that note itself, and
  // val12 covers the other notes through evnt2.
  Begin(218, "CrosAcent");
  // val28 is what is left to the next multiple of Prob22. With Prob22 at 480, a note at 720 has
  // 240 left, and the factor 1.04 raises the limit to 249.6, so a duration of exactly 240 still
  // passes. The next chord must start more than 240 ticks after this one; a chord exactly at the
  // boundary fails.
  Lines({"#set:218", "#name:CrosAcent", "; the note before an anticipation (a cross accent)", "#dir:0",
         "#val6:_thisEvnt.Prob127", "#func2:CKadelSrchLim( _val6, 0, 1, &_val4)", "#val18:_thisEvnt.Prob65",
         "#val19:_thisEvnt.Prob71", "#val11:_val4*_val18*_val19",
         "#func4:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val5)", "#val31:_evnt2.Prob65", "#val32:_evnt2.Prob71",
         "#val12:(1-_val4)*_val31*_val32", "#val23:_thisEvnt.Prob22", "#val2:_thisEvnt.Time",
         "#func1:CKadelSrchRem( _val2, _val23, &_val21)", "#val28:_val23-_val21", "#val22:_val28*1.04",
         "#val24:_thisEvnt.Dur", "#func11:CKadelSrchValMore( _val22, _val24, &_val27)", "#func12:CKadelSrchBreak( _val27)",
         "#func3:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt1, &_val3)", "#val25:_evnt1.Time",
         "#val26:_val25-_thisEvnt.Time", "#func15:CKadelSrchValMore( _val26, _val28, &_val29)", "#val13:_val3*_val29",
         "#func16:CKadelSrchBreak( _val13)", "#val33:_val11+_val12", "#func9:CKadelSrchLim( _val33, 0, 1, &_val1)",
         "#prob:_val1"});
  return 1;
}

// The note before the long note of a cross accent.
int CKadelRulPrmGroove::MakePreCrosAcent() {
  // Uses the marks of set 218 and so depends on its result: both this note and the next chord's
  // first note must be without one. The next chord must have Prob71 and this chord must not, and
  // Prob36 on this note rules it out.
  Begin(219, "PreCrosAcent");
  // val14 is twice the way from the next chord to the following multiple of Prob22. With Prob22 at
  // 480 and the next chord at 720, 240 ticks are left, so its first note must last more than 480
  // to count as long.
  Lines({"#set:219", "#name:PreCrosAcent", "; the note before the long note of a cross accent", "#dir:0",
         "#val8:_thisEvnt.Prob127", "#func5:CKadelSrchLim( _val8, 0, 1, &_val4)", "#val11:_thisEvnt.Prob71",
         "#func7:CKadelSrchLim( _val11, 0, 1, &_val27)", "#val12:1-_val27", "#val10:1-_val4",
         "#func10:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val25)", "#val26:_evnt2.Prob71",
         "#func8:CKadelSrchLim( _val26, 0, 1, &_val29)", "#val23:1-_val29", "#val24:_val4*_val12+(_val10*_val23)",
         "#func9:CKadelSrchBreak( _val24)", "#func1:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt1, &_val1)",
         "#func6:CKadelSrchBreak( _val1)", "#val31:_evnt1.Prob71", "#func16:CKadelSrchLim( _val31, 0, 1, &_val32)",
         "#func33:CKadelSrchBreak( _val32)", "#val21:_evnt1.Prob218", "#val22:1-_val21", "#func2:CKadelSrchBreak( _val22)",
         "#val2:_thisEvnt.Prob218", "#val3:1-_val2", "#func3:CKadelSrchBreak( _val3)", "#val6:_thisEvnt.Prob22",
         "#val7:_evnt1.Time", "#func4:CKadelSrchRem( _val7, _val6, &_val9)", "#val19:_val6-_val9", "#val13:_evnt1.Dur",
         "#val14:_val19*2", "#val33:_thisEvnt.Prob36", "#val34:1-_val33", "#func17:CKadelSrchBreak( _val34)",
         "#func11:CKadelSrchValMore( _val13, _val14, &_val20)", "#func12:CKadelSrchBreak( _val20)", "#val15:1.00",
         "#prob:_val15"});
  return 1;
}

// A note in harmony with a later note that sets 218 or 219 marked, itself unmarked.
int CKadelRulPrmGroove::MakeCutGateHarmo() {
  Begin(222, "CutGateHarmo");
  Lines({"#set:222", "#name:CutGateHarmo", "; the notes sounding with a cross accent's", "#dir:0"});
  // The tolerance is a share of the base note: val1, their product, is the limit in ticks for both
  // harmony calls below.
  Line("#val14:%5.2lf", Beat().harmonyTolerance);
  Line("#val8:%5.0lf", m_dCutBaseNote);
  // evnt1 is the first work note found outside the harmony, so the event before it, evnt2, is the
  // one whose marks count. A note that has a 218 or 219 mark of its own is left out by val9 and
  // val10, as set 204 already gives it the harmony rate.
  Lines({"#val1:_val8 *  _val14", "#val6:_thisEvnt.Prob218", "#val9:1-_val6", "#val3:_thisEvnt.Prob219",
         "#val10:1-_val3", "#func1:CKadelSrchHarmoWrkNext( _thisEvnt, _val1, &_val2)",
         "#func4:CKadelSrchWrkNonChord( _thisEvnt, _val1, &_evnt1)", "#evnt2:_evnt1.WrkPre", "#val7:_evnt2.Prob218",
         "#val5:_evnt2.Prob219", "#val11:_val9*_val10*_val2*(_val7+_val5)", "#func2:CKadelSrchLim( _val11, 0, 1, &_val4)",
         "#prob:_val4"});
  return 1;
}

// The unit, the next two groove notes, the duration limit by the constant gap, and where the
// note lies against the unit: the lines the two grooving-note sets share, from the tempo on.
void CKadelRulPrmGroove::GrooveTiming() {
  // Refers by number to lines the caller prints: val1 the unit, val5 the tolerance, val6, val7 and
  // val119, with val14 and val72 from GrooveMeter. At 480 ticks to a quarter note, tempo/125 is
  // the ticks in a millisecond, so a gap of 10 is 9.6 ticks at tempo 120. val33 is the way to the
  // next groove note less that gap, at least 1; the cuts below are limited by it. For a long note
  // off the unit, val61 is the part before the next unit and val62 the rest: with unit 240, 360
  // ticks from 120 split into 120 and 240.
  Lines({"#func37:CKadelSrchMstrTempo( _thisEvnt.Time, &_val120)", "#val3:_val119*(_val120/125)",
         "#sub17( _thisEvnt,_val5, &_evnt1, &_val90 )", "#sub17( _evnt1,_val5, &_evnt2, &_val91 )",
         "#func20:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val50)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val55)",
         "#func14:CKadelSrchGetNoteInfo( _evnt1, 0, &_val69)", "#val83:_thisEvnt.Time+_thisEvnt.Dur",
         "#func42:CKadelSrchMstrTempo( _val83, &_val84)", "#val53:_val90",
         "#val122:(((_val69-_val55)-(_val3*_val84/_val120))*_val53)+((_val50+_val1)*(1-_val53))",
         "#func50:CKadelSrchSelType( 0, _val122, 1, &_val33)", "; about one unit long", "#val27:(_val1*5/6)-1",
         "#val29:_val1+_val5+1", "#func12:CKadelSrchDurMore( _thisEvnt, _val27, &_val28)",
         "#func13:CKadelSrchDurLess( _thisEvnt, _val29, &_val30)", "#val31:_val28*_val30",
         "; the place in the bar, the unit and the half unit",
         "#func4:CKadelSrchMstrGetTimeFromMeter(_thisEvnt,&_val15)", "#val16:_val15+_val5",
         "#func5:CKadelSrchRem(_val16,_val14,&_val17)", "#func6:CKadelSrchRem(_val17,_val1,&_val18)",
         "#func9:CKadelSrchValCmp(_val18,_val5,_val5,&_val21)", "#val8:_val1/2", "#func7:CKadelSrchRem(_val17,_val8,&_val19)",
         "#func10:CKadelSrchValCmp(_val19,_val5,_val5,&_val22)", "#val23:_val22*(1-_val21)",
         "; syncopations", "#val60:(1-_val21)*(1-_val30)", "#val61:(_val1+_val5-_val18)*_val60", "#val89:_val17+_val61",
         "#val100:(_val17*(1-_val60))+(_val89*_val60)", "#val9:_val1*2", "#func8:CKadelSrchRem(_val100,_val9,&_val20)",
         "#func11:CKadelSrchValCmp(_val20,_val5,_val5,&_val24)", "#val62:_thisEvnt.Dur-_val61",
         "#func15:CKadelSrchValMore( _val62, _val27, &_val101)", "#func23:CKadelSrchValLess( _val62, _val29, &_val102)",
         "#val103:_val101*_val102", "#val37:_thisEvnt.Time+_val1",
         "#func16:CKadelSrchOnTimeCmp( _evnt1, _val37, _val5, &_val38)", "#val39:_val31*_val38*_val22",
         "#val104:_val103*_val60", "#val40:((_val1/2)*5/6)-1", "#func17:CKadelSrchDurMore( _evnt1, _val40, &_val41)",
         "#val42:(_val1/2)+_val5+1", "#func18:CKadelSrchDurLess( _evnt1, _val42, &_val43)", "#val44:_val41*_val43",
         "#val45:_evnt1.Time+(_val1/2)", "#func19:CKadelSrchOnTimeCmp( _evnt2, _val45, _val5, &_val46)",
         "#val47:_val44*_val46*_val38", "; phrase breaks", "#val75:_val72*_val6", "#val76:_thisEvnt.Time+(_val72*_val7)",
         "#val99:_evnt1.Time-(_thisEvnt.Time+_thisEvnt.Dur)", "#func24:CKadelSrchValMore( _val99, _val75, &_val52)"});
}

// The end of a phrase: a note shorter than the unit gets the cut (half of it when shorter still).
void CKadelRulPrmGroove::GroovePhraseEnd() {
  // Needs val49, the cut length, and val92, both printed by the caller, and leaves val54, the
  // phrase-end mark, and val93 for the lines after it. With unit 240 and a cut of 48 percent,
  // val49 is 115.2: a final note of 120 ticks becomes 115.2, and one of 60, already shorter than
  // the cut, becomes 57.6. A phrase also ends where no next groove note is found.
  Lines({"#val93:(_val1/2)+_val5+1", "#func93:CKadelSrchDurLess( _thisEvnt, _val93, &_val94)",
         "#func26:CKadelSrchDurMore( _thisEvnt, _val49, &_val58)", "#val95:_val58*(1-(_val92*(1-_val94)))",
         "#func38:CKadelSrchOnTimeMore( _evnt1, _val76, &_val77)", "#val54:1-((1-_val52)*(1-_val77))+(1-_val53)",
         "#val57:_val54*_val30", "#val59:_val49*_val95+((_val49/2)*(1-_val95))",
         "#func28:CKadelSrchSelType( 1, _val59, _val33, &_val56)",
         "#func29:CKadelSrchPutNoteInfoType( val57, _thisEvnt, 1, _val56)",
         "#func36:CKadelSrchValMore( _val62, _val29, &_val66)"});
}

// A longer note at a phrase end keeps its whole units and takes the cut for the rest.
void CKadelRulPrmGroove::GrooveRemainder() {
  // A rest within the tolerance counts as none, and one above five sixths of a unit counts as a
  // whole one. In both cases the last whole unit itself takes the cut. With unit 240 and cut
  // 115.2, a note of 600 on the beat keeps 480 and gets 595.2, while one of 480 keeps 240 and gets
  // 355.2. val93 comes from GroovePhraseEnd, which must be called first.
  Lines({"#val63:_val62/_val1", "#func30:CKadelSrchInt( _val63, &_val64)", "#func31:CKadelSrchRem(_val62,_val1,&_val65)",
         "#func46:CKadelSrchValMore( _val65, _val27, &_val115)", "#val121:_val5+1",
         "#func47:CKadelSrchValLess( _val65, _val121, &_val116)", "#val73:1-((1-_val115)*(1-_val116))",
         "#val117:_val64+_val115", "#val118:_val65*(1-_val73)", "#val35:_val16+_thisEvnt.Dur",
         "#func33:CKadelSrchRem(_val35,_val14,&_val86)", "#val108:_val86-_thisEvnt.Dur+_evnt1.Time-_thisEvnt.Time",
         "#val109:_val86/_val1", "#val110:_val108/_val1", "#func43:CKadelSrchInt( _val109, &_val111)",
         "#func44:CKadelSrchInt( _val110, &_val112)", "#func45:CKadelSrchValCmp(_val111,_val112,0,&_val113)",
         "#val114:_val113*_val87", "#val88:(1-((1-_val73)*(1-_val114)))",
         "#func94:CKadelSrchValLess( _val118, _val93, &_val96)", "#func32:CKadelSrchValMore( _val118, _val49, &_val67)",
         "#val97:_val67*(1-(_val92*(1-_val96)))", "#val68:_val49*_val97+((_val49/2)*(1-_val97))",
         "#val70:_val85+(_val1*(_val117-_val88))+(_val68*(1-_val88))+(_val49*_val88)",
         "#func34:CKadelSrchSelType( 1, _val70, _val33, &_val71)",
         "#func35:CKadelSrchPutNoteInfoType( val36, _thisEvnt, 1, _val71)"});
}

// The meter lines both grooving-note sets begin with.
void CKadelRulPrmGroove::GrooveMeter() {
  // val14 is the length of the bar in ticks, 1920 in 4/4 and 240*6=1440 in 6/8; GrooveTiming takes
  // positions as remainders of it.
  Lines({"#func1:CKadelSrchMstrMeter(_thisEvnt.Time,&_val10,&_val11)", "#func2:CKadelSrchPow(2,_val11,&_val12)",
         "#val13:1920/_val12", "#val14:_val13*_val10", "#val72:_thisEvnt.Prob22"});
}

// Notes of the unit are shortened by the groove's cut: on the beat, off the beat with the switch,
// syncopations, phrase ends; shorter and longer runs inside a phrase become legato. Names of
// values are written with their underscore, which the loader requires.
int CKadelRulPrmGroove::MakeGroovingNote() {
  const CKadelRulPrmBeat& beat = Beat();
  const double triplet = m_bGroovingTriplet ? 0.6666667 : 1.0;
  const uint32_t grid = static_cast<uint32_t>(beat.gridTime);
  // Undoes the product of ResetGrooveNote: where that set the note to grid time times unit, the
  // division gives back the unit, such as 0.5. val1 then multiplies it by each note's Prob22, so
  // 480 gives 240 ticks. A grid time of 0 falls back to 1.
  const double unit = grid == 0 ? 1.0 : m_dGrooveNote / grid;
  Begin(150, "GroovingNote");
  Lines({"#set:150", "#name:GroovingNote", "#dir:1", "; notes of the groove's unit shortened by its cut"});
  GrooveMeter();
  Line("#val1:_val72 * %5.2lf * %5.2lf", unit, triplet);
  // A percentage here, so val49 divides by 100 and func92 compares with 100; set 157 does the same
  // with plain rates and 1.
  Line("#val2:%5.2lf", Scaled(m_nGroovingAmount));
  Line("#val119:%5.2lf", beat.constantGap);
  Line("#val4:%d", m_bGroovingSyncoMid);
  Line("#val5:_val72 * %5.2lf", beat.chordTolerance);
  Line("#val6:%5.2lf", beat.restRatio);
  Line("#val7:%5.2lf", beat.phraseRatio);
  Line("#val32:%d", m_bGroovingLegato);
  Line("#val34:%d", m_bGroovingTie);
  Line("#val87:%d", m_bGroovingSameUnit);
  // Has to follow the values above, which its lines use, and come before the cuts below, which use
  // its val21, val31, val33 and val61.
  GrooveTiming();
  // val48 picks unit-long notes on the unit with the next groove note one unit later, and leaves
  // out one on an even unit that is followed by two half units; val4 lets in the half-unit places
  // as well. For a syncopation, val106 keeps the part before the unit and cuts just the rest: 120
  // before the unit and a cut of 115.2 give 235.2.
  Lines({"#val48:((_val21*(1-(_val24*_val47)))+(_val23*_val4))*_val38*_val31",
         "#val105:(((_val104)*(1-(_val24*_val47))))*_val104*_val34*(1-_val52)", "#val85:_val61+(_thisEvnt.Time-_val55)",
         "#val49:_val1*_val2/100", "#val106:_val85+_val49", "#func21:CKadelSrchSelType( 1, _val49, _val33, &_val51)",
         "#func25:CKadelSrchSelType( 1, _val106, _val33, &_val107)",
         "#func22:CKadelSrchPutNoteInfoType( val48, _thisEvnt, 1, _val51)",
         "#func27:CKadelSrchPutNoteInfoType( val105, _thisEvnt, 1, _val107)",
         "#func92:CKadelSrchValMore( _val2, 100, &_val92)"});
  GroovePhraseEnd();
  Lines({"#val74:(1-((1-_val60)*(1-_val66)))*_val54", "#val36:_val74"});
  GrooveRemainder();
  // val78 is on when none of the four cases before it took the note. With the legato switch the
  // note is then drawn out to the limit val33, otherwise it loses the constant gap. func39 keeps
  // the result from falling below half of the duration it had.
  Lines({"#val78:(1-_val48)*(1-_val105)*(1-_val57)*(1-_val36)", "#val79:_val50-(_val3*_val84/120)",
         "#func95:CKadelSrchSelSw( _val32, _val79, _val33, &_val98)", "#val80:_val50/2",
         "#func39:CKadelSrchSelType( 0, _val98, _val80, &_val81)", "#func40:CKadelSrchSelSw( _val78, _val50, _val81, &_val82)",
         "#func41:CKadelSrchPutNoteInfoType( val78, _thisEvnt, 1, _val82)", "#prob:1"});
  return 1;
}

// The duration rate of the note's off-time position in the bar, the pattern of positions
// repeating past its last one.
int CKadelRulPrmGroove::MakeEvaGroovBeat() {
  Begin(156, "evaGroovBeat");
  Lines({"#set:156", "#name:evaGroovBeat", "#dir:0", "; the duration rate by the rhythm position of the note's off time"});
  // Positions before the first one are played once, and the pattern from first to last then
  // repeats. With 1 and 4, position 5 takes the rate of 1 and position 10 that of 2; with 3 and 4,
  // position 5 goes back to 3.
  Line("#val48:%d", m_nBeatPatternFirst);
  Line("#val49:%d", m_nBeatPatternLast);
  // The rates go to val26 up to val37 in the order of the positions, each scaled by the window's
  // amount.
  for (int k = 0; k < 12; ++k) Line("#val%d:%5.2lf", 26 + k, Scaled(m_dBeatRate[k]));
  Lines({"#val16:_thisEvnt.Prob22"});
  Line("#val8:%3.0lf", m_dGrooveNote);
  // Taken off the end time before the position is found, so that a note ending on a boundary
  // belongs to the position it fills. With a groove note of 240 and a tolerance of 10, an end at
  // 480 gives 470/240, whole part 1, and so position 2.
  Line("#val7:_val16 * %5.2lf", Beat().onBeatTolerance);
  Lines({"#val9:_thisEvnt.Time +_thisEvnt.Dur - _val7", "#func1:CKadelSrchInt( _val9, &_val12)",
         "#func2:CKadelSrchMstrMeter( _val12, &_val4, &_val5)", "#func3:CKadelSrchPow( 2, _val5, &_val3)",
         "#val6:1920 / _val3", "#val13:_val6*_val5", "#func4:CKadelSrchTimeToMeas( _val9, &_str1)",
         "#func5:CKadelSrchMeasToBeat( str1, &_val1)", "#func6:CKadelSrchMeasToTick( str1, &_val11)",
         "#val2:((_val1-1)*_val6) + _val11", "#val14:_val2 / _val8", "#func7:CKadelSrchInt( _val14, &_val15)",
         "#val17:_val15 + 1", "; past the pattern's end it repeats", "#func29:CKadelSrchValMore( _val17, _val49, &_val72)",
         "#val73:_val17 - _val49 - 1", "#val74:_val49 - _val48 + 1", "#func30:CKadelSrchRem( _val73, _val74, &_val75)",
         "#val76:_val75 + _val48", "#func31:CKadelSrchSelSw( _val72, _val17, _val76, &_val38)"});
  // The result below adds val41 and val51, which these lines supply, so the call has to stay
  // between the position val38 and that sum. Set 157 reads the sum as its duration rate.
  TwelvePositions();
  Lines({"#val55:(_val41+_val51)", "#prob:_val55"});
  return 1;
}

// As set 150 with set 156's rate: the middle of a 1-2-1 syncopation and a pushed note take the
// rate on their own, and notes at other positions the other-position rate.
int CKadelRulPrmGroove::MakeGroovNote2() {
  const CKadelRulPrmBeat& beat = Beat();
  Begin(157, "GroovNote2");
  Lines({"#set:157", "#name:GroovNote2", "#dir:1", "; notes shortened by the rate of their beat position (set 156)"});
  GrooveMeter();
  // The groove note is used directly in ticks, not multiplied by Prob22 as in set 150.
  Line("#val1:%3.0lf", m_dGrooveNote);
  // The rate that set 156 found for this note, so 156 must have been worked out before this set
  // uses it.
  Lines({"#val2:_thisEvnt.Prob156"});
  Line("#val123:%5.2lf", Scaled(m_dGroovNote2Other));
  Lines({"#val25:_val2", "#val34:_val2"});
  Line("#val119:%5.2lf", beat.constantGap);
  Line("#val5:_val72 * %5.2lf", beat.chordTolerance);
  Line("#val6:%5.2lf", beat.restRatio);
  Line("#val7:%5.2lf", beat.phraseRatio);
  Line("#val32:%d", m_bGroovNote2Legato);
  Line("#val87:%d", m_bGroovNote2SameUnit);
  GrooveTiming();
  // Unlike set 150, the half-unit place has its own mark, val4, and its own cut, val26, so that it
  // needs no switch. As val2 is a rate, val49 is simply unit times rate: 240 at 0.95 gives 228.
  // The block must precede GroovePhraseEnd, which reads val49 and val92.
  Lines({"#val48:(_val21*(1-(_val24*_val47)))*_val38*_val31", "#val4:_val23*_val38*_val31",
         "#val105:(((_val104)*(1-(_val24*_val47))))*_val104*(1-_val52)", "#val85:_val61+(_thisEvnt.Time-_val55)",
         "#val49:_val1*_val2", "#func21:CKadelSrchSelType( 1, _val49, _val33, &_val51)",
         "#func22:CKadelSrchPutNoteInfoType( _val48, _thisEvnt, 1, _val51)", "#val106:_val85+(_val1*_val34)",
         "#func25:CKadelSrchSelType( 1, _val106, _val33, &_val107)",
         "#func27:CKadelSrchPutNoteInfoType( _val105, _thisEvnt, 1, _val107)", "#val26:_val1*_val25",
         "#func48:CKadelSrchSelType( 1, _val26, _val33, &_val74)",
         "#func49:CKadelSrchPutNoteInfoType( _val4, _thisEvnt, 1, _val74)",
         "#func92:CKadelSrchValMore( _val2, 1, &_val92)"});
  GroovePhraseEnd();
  Lines({"#val36:(1-((1-_val60)*(1-_val66)))*_val54"});
  GrooveRemainder();
  // The notes that no case took also get a ceiling from the other-position rate: val126 keeps the
  // whole units and adds one unit at that rate. With unit 240 and rate 0.95, a note of 480 on the
  // beat has the ceiling 240+228=468, and func51 takes the smaller of this and the legato or gap
  // length.
  Lines({"#val78:(1-_val48)*(1-_val105)*(1-_val4)*(1-_val57)*(1-_val36)", "#val79:_val50-(_val3*_val84/120)",
         "#func95:CKadelSrchSelSw( _val32, _val79, _val33, &_val98)", "#val80:_val50/2",
         "#func39:CKadelSrchSelType( 0, _val98, _val80, &_val125)", "#val124:_val1 * _val123",
         "#val126:_val85+(_val1*(_val117-_val88))+_val124", "#func51:CKadelSrchSelType( 1, _val125, _val126, &_val81)",
         "#func40:CKadelSrchSelSw( _val78, _val50, _val81, &_val82)",
         "#func41:CKadelSrchPutNoteInfoType( val78, _thisEvnt, 1, _val82)", "#prob:1",
         "#exp10:nSrch:CKadelExpDebug_i2( 1{_thisEvnt}, \"\xBA\xDD\xBD\xC0\xDD\xC4\xB7\xDE\xAC\xAF\xCC\xDF\x82\xC9\x82\xE6\x82\xE9" "Dur\", _val33)",
         "#exp11:nSrch:_val78:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x91\xCE\x8F\xDB\x88\xC8\x8A\x4F\x82\xCC\x8F\x91\x82\xAB\x82\xB1\x82\xDE" "Dur\", _val82)",
         "#exp12:nSrch:_val48:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x83\x78\x81\x5B\x83\x56\x83\x62\x83\x4E\x82\xC8\x91\xCE\x8F\xDB\", _val51)",
         "#exp13:nSrch:_val105:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x82\xC2\x82\xC1\x82\xB1\x82\xDD\x82\xCC\x91\xCE\x8F\xDB\", _val107)",
         "#exp14:nSrch:_val4:CKadelExpDebug_i2( 1{_thisEvnt}, \"1-2-1?\", _val74)",
         "#exp15:nSrch:_val57:CKadelExpDebug_i2( 1{_thisEvnt}, \"\xCC\xDA\xB0\xBD\xDE\x8F\x49\x82\xED\x82\xE8\", _val56)",
         "#exp16:nSrch:_val36:CKadelExpDebug_i2( 1{_thisEvnt}, \"\x97\x5D\x82\xE8\x82\xCC\x82\xA0\x82\xE9\xCC\xDA\xB0\xBD\xDE\x8F\x49\x82\xED\x82\xE8\", _val71)"});
  return 1;
}
