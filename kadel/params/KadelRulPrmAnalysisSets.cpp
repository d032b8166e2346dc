// The analysis sets: the grid time, simultaneity and harmony of every note, and how each chord
// head stands to the next one.
#include <string>

#include "kadel/params/KadelRulPrm.h"

// A case number must match the number its builder writes after #set:, and other rules find the
// result by the same number: _thisEvnt.Prob22 reads what set 22 gave the note. Renumbering a set
// means changing the case, the builder's text and each ProbN term that reads it. A number not
// listed here goes to the base class, whose answer is returned.
bool CKadelRulPrmAnalysis::BuildSet(int number) {
  switch (number) {
    case 22: MakeGetGrpTime(); return true;
    case 24: MakeIsSameTime(); return true;
    case 201: MakeIsHarmony(); return true;
    case 20: Make17halfNote1(); return true;
    case 34: MakeNoteIntervalChordFirst(); return true;
    case 38: MakeNotFastChordFirst(); return true;
    case 35: MakeGapLengthChordFirst(); return true;
    case 19: MakeRestLengthMulChordFirst(); return true;
    case 36: MakeRestLengthChordFirst(); return true;
    case 168: MakeIsHarmoTop(); return true;
    case 169: MakeIsHarmoBtm(); return true;
    case 170: MakeIsChordTop(); return true;
    case 166: MakeThisIsHarmoTop(); return true;
    case 167: MakeThisIsHarmoBtm(); return true;
    // Sets 175 and 176 share one body. The last argument is the closing rule line, so it may use
    // just the variables that the body has set by then.
    case 175: MakeThisIsHarmoMono(175, "thisIsHarmoTopMono", "#prob:(1-_val6) * _val18 * _val19"); return true;
    case 176: MakeThisIsHarmoMono(176, "thisIsHarmoBtmMono", "#prob:1"); return true;
    case 171: MakeThisIsMeloTop(); return true;
    case 114: MakeInit_NoteInfo(); return true;
    case 119: MakeInitNoteInfoAftFng(); return true;
    case 113: MakeInit_global(); return true;
    case 121: MakeInit_cc(); return true;
    case 126: MakeSet_NoteInfoToWrkEvnt(); return true;
    case 139: MakeSet_NoteInfoToTime(); return true;
    case 30: MakeWhichBeatChordFirst(); return true;
    case 31: MakeSecondHalfBeat(); return true;
    case 23: MakeNotFirstInBeatChordFirst(); return true;
    case 26: MakeNotFirstInSecoHalfBeatChordFirst(); return true;
    case 28: MakeOnBeatChordFirst(); return true;
    case 29: MakeOffBeatChordFirst(); return true;
    case 27: MakeIsNextBeatChordFirst(); return true;
    case 21: MakeSyncoOnBeatChordFirst(); return true;
    case 25: MakeSyncoBeat(); return true;
    case 52: MakeSyncoBeat2(); return true;
    case 39: MakeSyncoWrk2(); return true;
    case 54: MakeIsNextBeatBlk2(); return true;
    case 32: MakePreIsStresTick(); return true;
    case 72: MakeGetTimeInMeasChordFirst(); return true;
    // The grid sets pair a full-grid number with a half-grid one ten higher: 67 and 77, 64 and 74,
    // 65 and 75, 66 and 76, 68 and 78. The pair that looks for a later note in the same cell is 73
    // and 79.
    case 67: WhichCell(67, "whichGrpTimeChordFirst", false); return true;
    case 77: WhichCell(77, "whichHalfGrpTimeChordFirst", true); return true;
    case 64: NotFirstInCell(64, "NotFirstInGrpTimeChordFirst", false); return true;
    case 74: NotFirstInCell(74, "NotFirstInHalfGrpTimeChordFirst", true); return true;
    case 65: NextCell(65, "isNextGrpTimeChordFirst", false, false); return true;
    case 75: NextCell(75, "isNextHalfGrpTimeChordFirst", true, false); return true;
    case 73: NextCell(73, "nextIsSameGrpTimeChordFirst", false, true); return true;
    case 79: NextCell(79, "nextIsSameHalfGrpTimeChordFirst", true, true); return true;
    case 66: SyncoCell(66, "syncoGrpTimeChordFirst", false); return true;
    case 76: SyncoCell(76, "syncoHalfGrpTimeChordFirst", true); return true;
    case 68: OnCell(68, "OnGrpTimeChordFirst", 67, 64, 66, 65); return true;
    case 78: OnCell(78, "OnHalfGrpTimeChordFirst", 77, 74, 76, 75); return true;
    case 69: MakeSecondHalfGrpTime(); return true;
    case 70: MakeNotFirstInSecoHalfGrpTimeChordFirst(); return true;
    case 71: MakeOffGrpTimeChordFirst(); return true;
    case 55: OnQuarter(55, "justGrpTimeChordFirst", 0); return true;
    case 56: OnQuarter(56, "on2qtrGrpTimeChordFirst", 1); return true;
    case 57: OnQuarter(57, "on3qtrGrpTimeChordFirst", 2); return true;
    case 58: OnQuarter(58, "on4qtrGrpTimeChordFirst", 3); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// Subroutines are numbered apart from the sets: sub 11 here has nothing to do with set 11, which
// the harmony set names in its list.
bool CKadelRulPrmAnalysis::BuildSub(int number) {
  switch (number) {
    case 10: MakeNoteTimeInterval(); return true;
    case 11: MakeRestLength(); return true;
    default: return CKadelRulPrm::BuildSub(number);
  }
}

// Takes two events and a limit. The difference is taken between the onsets in note info 0, which
// set 114 fills, and not between the events' Time values. It is signed: with the later event first
// it is negative and counts as less than a positive limit.
int CKadelRulPrmAnalysis::MakeNoteTimeInterval() {
  Begin(10, "NoteTimeInterval");
  Lines({"#sub:10", "#name:NoteTimeInterval", "#in1:_evnt1", "#in2:_evnt2", "#in3:_val1",
         "#func1:CKadelSrchGetNoteInfo( _evnt1, 0, &_val2)", "#func2:CKadelSrchGetNoteInfo( _evnt2, 0, &_val3)",
         "#val4:_val3 - _val2", "#func3:CKadelSrchValLess( _val4, _val1, &_val5)", "#out1:_val5"});
  return 1;
}

// The rest runs from the end of the first event to the start of the second, both from note info 0
// and 1, so set 114 must have filled them. Onset 0, duration 400 and a next onset of 480 leave 480
// - (0 + 400) = 80, which is less than a limit of 100. Overlapping notes give a negative rest.
int CKadelRulPrmAnalysis::MakeRestLength() {
  Begin(11, "RestLength");
  Lines({"#sub:11", "#name:RestLength", "#in1:_evnt1", "#in2:_evnt2", "#in3:_val1",
         "#func1:CKadelSrchGetNoteInfo( _evnt1, 0, &_val2)", "#func2:CKadelSrchGetNoteInfo( _evnt1, 1, &_val3)",
         "#func3:CKadelSrchGetNoteInfo( _evnt2, 0, &_val4)", "#val5:_val4 - (_val2 + _val3)",
         "#func4:CKadelSrchValLess( _val5, _val1, &_val6)", "#out1:_val6"});
  return 1;
}

// The result is the grid time in ticks that other sets read as Prob22 and scale their limits and
// margins by, so this set has to be searched before them.
int CKadelRulPrmAnalysis::MakeGetGrpTime() {
  Begin(22, "GetGrpTime");
  Lines({"#set:22", "#name:GetGrpTime"});
  // With a fixed grid time the set is complete after its #prob line; meter and tempo are not
  // consulted and the result is the same for each note.
  if (!Beat().autoGridTime) {
    Lines({"; the grid time as set"});
    Line("#prob:%d", Beat().gridTime);
    return 1;
  }
  // The factor is written with two decimals, so a finer setting is lost in the rule text: 0.333
  // becomes 0.33. The same holds for the other %5.2lf values in these sets.
  Line("#val1:%5.2lf", Beat().tempoFactor);
  Line("#val19:%d", Beat().tripleMeterSwitch);
  // The beat length is 1920 / 2^_val4, 480 ticks in 4/4, where _val4 is 2. The tempo times the
  // factor then picks half a beat, one beat or two: with factor 1.00, tempo 50 gives 240, tempo
  // 100 gives 480 and tempo 140 gives 480 + 480 = 960, because both comparisons hold. When the
  // meter's beat count divides by 3 and the triple-meter switch is 1, the grid is half as long
  // again: 720 at tempo 100 in 3/4.
  Lines({"#func1:CKadelSrchMstrMeter( _thisEvnt.Time, &_val3, &_val4)", "#func2:CKadelSrchPow( 2, _val4, &_val5)",
         "#val6:1920 / _val5", "#func3:CKadelSrchMstrTempo( _thisEvnt.Time, &_val7)",
         "#func4:CKadelSrchRem( _val3, 3, &_val8)", "#func5:CKadelSrchValCmp( _val8, 0, 0, &_val20)",
         "#val9:_val20 * _val19", "#val10:_val7 * _val1", "#func6:CKadelSrchValMore( _val10, 60, &_val11)",
         "#func7:CKadelSrchValMore( _val10, 120, &_val12)",
         "#val13:((_val6/2)*(1-_val11))+(_val6*_val11)+(_val6*_val12)", "#val16:_val13*1.5",
         "#func10:CKadelSrchSelSw( _val9, _val13, _val16, &_val2)", "#prob:_val2"});
  return 1;
}

// Prob127 marks a chord head. A note that is no head belongs to a chord and gets 1 at once. A head
// gets 1 when there is a next note and that note is no head; followed by another head it gets 0 +
// 1*(1-1)*1 = 0, and as the last note 0 as well, since _val2 is 0.
int CKadelRulPrmAnalysis::MakeIsSameTime() {
  Begin(24, "isSameTime");
  Lines({"#set:24", "#name:isSameTime", "#dir:0", "#evnt1:_thisEvnt.WrkNext", "#val1:_thisEvnt.Prob127",
         "#val4:_evnt1.Prob127", "#func1:CKadelSrchIsWrkNext( _thisEvnt, &_val2)",
         "#val5:(1-_val1) + (_val1*(1-_val4)*_val2)", "#prob:_val5"});
  return 1;
}

// Looks at both neighbours, so the first, middle and last notes of a harmony are found alike. The
// tolerance is a share of the beat length, not of the grid time, so this set does not need set 22:
// a setting of 0.10 in 4/4 allows 48 ticks.
int CKadelRulPrmAnalysis::MakeIsHarmony() {
  Begin(201, "isHarmony");
  Lines({"#set:201", "#name:isHarmony", "#dir:1", "#func1:CKadelSrchMstrMeter( _thisEvnt.Time, &_val6, &_val7)",
         "#func2:CKadelSrchPow( 2, _val7, &_val8)", "#val1:1920 / _val8"});
  Line("#val20:%5.2lf * _val1", Beat().harmonyTolerance);
  Lines({"#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.WrkNext",
         "#func13:CKadelSrchIsChord( _thisEvnt, _evnt1, _val20, &_val2)",
         "#func14:CKadelSrchIsChord( _thisEvnt, _evnt2, _val20, &_val3)",
         "#func15:CKadelSrchSelType( 0, _val2, _val3, &_val5)"});
  // A harmony note is kept from the bend, vibrato and start-slide sets.
  const int marked[] = {4, 15, 14, 16, 8, 5, 6, 7, 10, 11, 115, 116, 117, 118, 100, 13, 112, 200};
  // Each set in the list takes its own #func number. The first fifteen run from 21 to 35 and the
  // last three take 40 to 42, so set 100 gets 35 and set 13 gets 40. The numbers must not collide
  // with 1, 2 and 13 to 15, used above.
  int func = 21;
  for (int set : marked) {
    // The mark depends on _val5, so a note outside a harmony stays open to these sets. It takes
    // effect for sets searched later, which is why this one has to come before those in the list.
    Line("#func%d:CKadelSrchSetSearched( _val5, _thisEvnt, %d)", func, set);
    func = func == 35 ? 40 : func + 1;
  }
  Lines({"#prob:_val5"});
  return 1;
}

// Multiplying the two comparisons demands both, so the next note must lie within 17 half notes
// upward and downward. From key 60 the limits are 77 and 43, and a next key of 70 gives 1*1 = 1.
int CKadelRulPrmAnalysis::Make17halfNote1() {
  Begin(20, "17halfNote1");
  Lines({"#set:20", "#name:17halfNote1", "#dir:1", "#evnt1:_thisEvnt.WrkNext", "#val7:_thisEvnt.Key + 17",
         "#val8:_thisEvnt.Key - 17", "#func7:CKadelSrchKeyLess( _evnt1, _val7, &_val9)",
         "#func8:CKadelSrchKeyMore( _evnt1, _val8, &_val10)", "#prob:(_val9 * _val10)"});
  return 1;
}

// Writes the body shared by sets 34 and 38; the caller has already written the header lines. The
// name in compare is appended to CKadelSrch, so it must be the tail of a search function that
// takes a value, a limit and a result.
void CKadelRulPrmAnalysis::ChordInterval(double limit, const char* compare) {
  // CKadelSrchBreak ends the search for this note when its argument is 0. The first one drops
  // notes that are no chord head, the second a head with no later head, for which _evnt1 would
  // have no meaning.
  Lines({"#val4:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val4)", "#func5:CKadelSrchProbWrkNext( 127, &_evnt1, &_val6)",
         "#func6:CKadelSrchBreak( _val6)", "#val5:_thisEvnt.Prob22"});
  // The limit scales with the grid time. On a grid of 480 a setting of 0.50 gives 240 ticks; a
  // next head 200 ticks later then satisfies ValLess and fails ValMore.
  Line("#val1:_val5 * %5.2lf", limit);
  Lines({"#val2:_evnt1.Time - _thisEvnt.Time"});
  Line("#func3:CKadelSrch%s( _val2, _val1, &_val3)", compare);
  Lines({"#prob:_val3"});
}

// Uses the interval limit with ValLess. Set 38 takes its own limit from the beat group, so the two
// sets are not simply opposites of each other.
int CKadelRulPrmAnalysis::MakeNoteIntervalChordFirst() {
  Begin(34, "NoteIntervalChordFirst");
  Lines({"#set:34", "#name:NoteIntervalChordFirst", "; the next chord head within the interval limit", "#dir:0"});
  ChordInterval(Beat().intervalLimit, "ValLess");
  return 1;
}

int CKadelRulPrmAnalysis::MakeNotFastChordFirst() {
  Begin(38, "NotFastChordFirst");
  Lines({"#set:38", "#name:NotFastChordFirst", "#dir:0", "; the next chord head later than the fast limit", "#dir:0"});
  ChordInterval(Beat().fastLimit, "ValMore");
  return 1;
}

// Measures the silence before the next chord head rather than the distance between heads: with one
// note of 400 ticks at 0 and the next head at 480 the gap is 80, and a setting of 0.25 on a grid
// of 480 allows 120. An overlap gives a negative gap, which passes too.
int CKadelRulPrmAnalysis::MakeGapLengthChordFirst() {
  Begin(35, "GapLengthChordFirst");
  Lines({"#set:35", "#name:GapLengthChordFirst", "#dir:0", "#val4:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val4)",
         "#func5:CKadelSrchProbWrkNext( 127, &_evnt1, &_val6)", "#func11:CKadelSrchBreak( _val6)",
         "#val5:_thisEvnt.Prob22"});
  Line("#val1:_val5 * %5.2lf", Beat().gapLimit);
  // The area ends one tick before the next head so that the head itself stays out. The event array
  // is shared between rules and keeps its contents, so it is cleared before it is filled. Sorting
  // on note info 1, the wanted duration, decides which note of the group supplies the end of the
  // sound, so set 114 must have run.
  Lines({"#val7:_thisEvnt.Time", "#val8:_evnt1.Time - 1", "#func8:CKadelSrchClrAllArrayEvnt()",
         "#func7:CKadelSrchPutArrayEvntAreaWrk( _val7, _val8, &_val9)",
         "#func9:CKadelSrchSortArrayEvntNoteInfoType( 1, 1, &_val10)", "#func10:CKadelSrchGetArrayEvnt( 0, &_evnt2)",
         "#val2:_evnt1.Time - (_evnt2.Time + _evnt2.Dur)", "#func3:CKadelSrchValLess( _val2, _val1, &_val3)",
         "#prob:_val3"});
  return 1;
}

// Gives a measure instead of a yes or no: the rest before the next head in units of the grid time,
// so 120 ticks on a grid of 480 give 0.25. Set 36 compares that number with its ratio.
int CKadelRulPrmAnalysis::MakeRestLengthMulChordFirst() {
  Begin(19, "RestLengthMulChordFirst");
  // Unlike set 35, this one does not stop when there is no later head. The switch then ends the
  // collecting area at this head's time plus one tick instead of one tick before the next head.
  // The grid time is a divisor at the end, so set 22 must have left a value other than 0.
  Lines({"#set:19", "#name:RestLengthMulChordFirst", "#dir:0", "#val4:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val4)",
         "#func5:CKadelSrchProbWrkNext( 127, &_evnt1, &_val6)", "#val5:_thisEvnt.Prob22", "#val7:_thisEvnt.Time",
         "#val11:_evnt1.Time - 1", "#val12:_val7 + 1", "#func1:CKadelSrchSelSw( _val6, _val12, _val11, &_val8)",
         "#func8:CKadelSrchClrAllArrayEvnt()", "#func7:CKadelSrchPutArrayEvntAreaWrk( _val7, _val8, &_val9)",
         "#func9:CKadelSrchSortArrayEvntNoteInfoType( 1, 1, &_val10)", "#func10:CKadelSrchGetArrayEvnt( 0, &_evnt2)",
         "#val2:_evnt1.Time - (_evnt2.Time + _evnt2.Dur)", "#val14:_val2 / _val5", "#prob:_val14"});
  return 1;
}

// Reads Prob19, so set 19 has to be searched first. The comparison is turned round at the end:
// with a ratio of 0.25, a rest of 0.30 is not less, _val3 is 0 and the result is 1.
int CKadelRulPrmAnalysis::MakeRestLengthChordFirst() {
  Begin(36, "RestLengthChordFirst");
  Lines({"#set:36", "#name:RestLengthChordFirst", "#dir:0"});
  Line("#val1:%5.2lf", Beat().restRatio);
  Lines({"#val2:_thisEvnt.Prob19", "#func1:CKadelSrchValLess( _val2, _val1, &_val3)", "#val4:1 - _val3", "#prob:_val4"});
  return 1;
}

// Sets the starting state of the note info that later sets change and that sets 126 and 139
// finally turn into expressions. Run after a set that has stored a wanted value, it would wipe
// that value out; left out, subs 10 and 11 would have no onset or duration to read.
int CKadelRulPrmAnalysis::MakeInit_NoteInfo() {
  Begin(114, "init_NoteInfo");
  // Slot 0 holds the onset, 1 the duration, 2 the key and 3 the velocity; slots 4, 5, 7, 8 and 9
  // start at 0.
  Lines({"#set:114", "; the wanted onset, duration, key and velocity start as the note's own", "#name:init_NoteInfo",
         "#dir:1", "#func1:CKadelSrchPutNoteInfo( _thisEvnt, 0, _thisEvnt.Time)",
         "#func2:CKadelSrchPutNoteInfo( _thisEvnt, 1, _thisEvnt.Dur)",
         "#func3:CKadelSrchPutNoteInfo( _thisEvnt, 2, _thisEvnt.Key)",
         "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _thisEvnt.Velo)", "#func5:CKadelSrchPutNoteInfo( _thisEvnt, 4, 0)",
         "#func6:CKadelSrchPutNoteInfo( _thisEvnt, 5, 0)", "#func8:CKadelSrchPutNoteInfo( _thisEvnt, 7, 0)",
         "#func9:CKadelSrchPutNoteInfo( _thisEvnt, 8, 0)", "#func10:CKadelSrchPutNoteInfo( _thisEvnt, 9, 0)"});
  return 1;
}

// Clears slots 4 and 5 again and leaves slots 0 to 3 alone, so onsets, durations, keys and
// velocities that earlier sets have asked for survive. Set 114 cannot stand in for it, as it would
// put the note's own values back.
int CKadelRulPrmAnalysis::MakeInitNoteInfoAftFng() {
  Begin(119, "InitNoteInfoAftFng");
  Lines({"#set:119", ";", "#name:InitNoteInfoAftFng", "#dir:1", "#func5:CKadelSrchPutNoteInfo( _thisEvnt, 4, 0)",
         "#func6:CKadelSrchPutNoteInfo( _thisEvnt, 5, 0)"});
  return 1;
}

// A line that begins with a semicolon is a remark in the rule text, so the last line sets no
// result; the work of this set is the side effect of storing 0 in global 1.
int CKadelRulPrmAnalysis::MakeInit_global() {
  Begin(113, "init_global");
  Lines({"#set:113", ";", "#name:init_global", "#dir:1", "#val1:0", "#func1:CKadelSrchPutGlobal( 1, _val1)",
         ";#prob:1"});
  return 1;
}

// The result is 1 - _val1, so a note with a predecessor gets 0 and the expressions are left to the
// first note.
int CKadelRulPrmAnalysis::MakeInit_cc() {
  Begin(121, "init_cc");
  Lines({"#set:121", "; controllers and bend range before the first note of each string", "#name:init_cc", "#dir:1",
         "#func1:CKadelSrchIsPre( _thisEvnt, &_val1)", "#prob:1-_val1",
         "#exp1:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 1, -140, -5, 0)",
         "#exp11:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 11, -130, -5, 127)",
         "#exp71:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 71, -120, -5, 64)",
         "#exp74:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 74, -110, -5, 64)",
         "#exp128:CKadelExpInitPbRange3( 1{_thisEvnt}, -200, 12)"});
  return 1;
}

// The last step for duration, key and velocity: it compares what the note info asks for with what
// the note has, and emits an expression just for a difference. The variable between the #exp
// number and the function is the expression's own condition, so one set can change the key and
// leave the velocity alone.
int CKadelRulPrmAnalysis::MakeSet_NoteInfoToWrkEvnt() {
  Begin(126, "set_NoteInfoToWrkEvnt");
  Lines({"#set:126", "; the wanted duration, key and velocity become expressions", "#name:set_NoteInfoToWrkEvnt",
         "#dir:0", "#prob:1.00",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val2)", "#func12:CKadelSrchDurCmp( _thisEvnt, _val2, 0, &_val12)",
         "#func22:CKadelSrchValMore( _val2, 0, &_val32)", "#val22:(1 - _val12)*_val32", "#val42:1-_val32",
         "#exp2:_val22:CKadelExpDurAbs( 1{_thisEvnt}, _val2)",
         "#exp12:_val42:CKadelExpDebug_i2( 1{_thisEvnt}, \"DurError\", _val2)",
         "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val3)", "#func13:CKadelSrchLim( _val3, 0, 127, &_val13)",
         "#val23:_val13 - _thisEvnt.Key", "#func23:CKadelSrchValCmp( _val23, 0, 0, &_val33)", "#val43:1 - _val33",
         "#exp3:_val43:CKadelExpKeySft( 1{_thisEvnt}, _val23)",
         "#func4:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val4)", "#func14:CKadelSrchLim( _val4, 1, 127, &_val14)",
         "#func24:CKadelSrchVeloCmp( _thisEvnt, _val14, 0, &_val24)", "#val34:1 - _val24",
         "#exp4:_val34:CKadelExpStresVeloNoteAbs( 1{_thisEvnt}, _val14)"});
  return 1;
}

// Kept apart from set 126, so the onset can be applied at another point in the search order than
// the other values. The shift is signed: a note at 960 with a wanted onset of 950 moves by -10,
// and a difference of 0 emits nothing.
int CKadelRulPrmAnalysis::MakeSet_NoteInfoToTime() {
  Begin(139, "set_NoteInfoToTime");
  Lines({"#set:139", "#name:set_NoteInfoToTime", "#dir:0", "; the wanted onset becomes a time shift", "#prob:1.00",
         "#func1:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val1)", "#val11:_val1 - _thisEvnt.Time",
         "#func11:CKadelSrchValCmp( _val11, 0, 0, &_val21)", "#val31:1 - _val21",
         "#exp1:_val31:CKadelExpTimeSft( 1{_thisEvnt}, _val11)"});
  return 1;
}

// Beat positions: measure texts are the string variables _str1 and _str2, which the loader
// requires written with their underscore.
int CKadelRulPrmAnalysis::MakeWhichBeatChordFirst() {
  Begin(30, "whichBeatChordFirst");
  Lines({"#set:30", "#name:whichBeatChordFirst", "#dir:0", "; the beat a chord head lies on, within the on-beat margin",
         "#val7:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val7)", "#val8:_thisEvnt.Prob22"});
  // The margin is added to the onset before the beat is looked up, so a note played slightly early
  // counts for the beat it aims at. With a grid of 480 and a setting of 0.10 the margin is 48: in
  // 4/4 a head at 1900 is looked up at 1948, past the bar line at 1920, and so falls on beat 1
  // instead of beat 4.
  Line("#val6:_val8 * %5.2lf", Beat().onBeatTolerance);
  Lines({"#val3:_thisEvnt.Time + _val6", "#func1:CKadelSrchTimeToMeas( _val3, &_str1)",
         "#func2:CKadelSrchMeasToBeat( str1, &_val1)", "#prob:_val1"});
  return 1;
}

// The result is the beat number from set 30, not a plain 1, so set 30 has to come first and both
// must use the same margin. A head in the first half of its beat gets 0.
int CKadelRulPrmAnalysis::MakeSecondHalfBeat() {
  Begin(31, "secondHalfBeat");
  Lines({"#set:31", "#name:secondHalfBeat", "#dir:0", "; the beat of a chord head in the second half of its beat",
         "#val3:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val3)", "#val4:_thisEvnt.Prob22"});
  Line("#val2:_val4 * %5.2lf", Beat().onBeatTolerance);
  // The beat length comes from the meter at the shifted time, so the half follows the denominator.
  // In 4/4 with a margin of 24, a head at 730 is looked up at 754, which is tick 274 of beat 2;
  // that is more than 240, so the result is 1 * 2 = 2.
  Lines({"#val5:_thisEvnt.Time + _val2", "#func2:CKadelSrchMstrMeter( _val5, &_val6, &_val7)",
         "#func3:CKadelSrchPow( 2, _val7, &_val8)", "#val9:1920 / _val8", "#func4:CKadelSrchTimeToMeas( _val5, &_str1)",
         "#func5:CKadelSrchMeasToTick( _str1, &_val10)", "#val11:_val9 / 2",
         "#func6:CKadelSrchValMore( _val10, _val11, &_val12)", "#val1:_thisEvnt.Prob30", "#prob:_val12 * _val1"});
  return 1;
}

// Compares this head with the one before. Both onsets get the same margin, taken from this note's
// grid time, so the two are measured alike.
int CKadelRulPrmAnalysis::MakeNotFirstInBeatChordFirst() {
  Begin(23, "NotFirstInBeat");
  Lines({"#set:23", "#name:NotFirstInBeatChordFirst", "#dir:0", "; an earlier chord head lies in the same beat",
         "#val12:_thisEvnt.Prob127", "#func10:CKadelSrchBreak( _val12)", "#val9:_thisEvnt.Prob22"});
  Line("#val8:_val9 * %5.2lf", Beat().onBeatTolerance);
  // The beat number alone is not enough, since it repeats from bar to bar: heads on beat 1 of bars
  // 2 and 3 would look like the same beat. The second Break therefore asks for equal measure
  // numbers too.
  Lines({"#val10:_thisEvnt.Time + _val8", "#func1:CKadelSrchTimeToMeas( _val10, &_str1)",
         "#func2:CKadelSrchMeasToBeat( str1, &_val1)", "#func13:CKadelSrchMeasToMeas( str1, &_val40)",
         "#func3:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val2)", "#val11:_evnt1.Time + _val8",
         "#func14:CKadelSrchTimeToMeas( _val11, &_str2)", "#func15:CKadelSrchMeasToBeat( str2, &_val13)",
         "#func16:CKadelSrchMeasToMeas( str2, &_val41)", "#func12:CKadelSrchValCmp( _val13, _val1, 0, &_val14)",
         "#func80:CKadelSrchBreak( _val14)", "#func42:CKadelSrchValCmp( _val40, _val41, 0, &_val42)",
         "#func81:CKadelSrchBreak( _val42)", "#prob:1"});
  return 1;
}

// Adds to the test of set 23 that both this head and the one before have a result from set 31. A
// previous head in the first half of the same beat stops the search, so the note still counts as
// first in the second half.
int CKadelRulPrmAnalysis::MakeNotFirstInSecoHalfBeatChordFirst() {
  Begin(26, "NotFirstInSecoHalfBeatChordFirst");
  Lines({"#set:26", "#name:NotFirstInSecoHalfBeatChordFirst", "#dir:0",
         "; an earlier chord head lies in the second half of the same beat", "#val10:_thisEvnt.Prob127",
         "#func6:CKadelSrchBreak( _val10)", "#val3:_thisEvnt.Prob31", "#func4:CKadelSrchBreak( _val3)",
         "#val7:_thisEvnt.Prob22"});
  Line("#val6:_val7 * %5.2lf", Beat().onBeatTolerance);
  // The test on the previous head's Prob31 comes before the measure work, and beat and measure
  // must then both match, for the same reason as in set 23.
  Lines({"#val8:_thisEvnt.Time + _val6", "#func1:CKadelSrchTimeToMeas( _val8, &_str1)",
         "#func2:CKadelSrchMeasToBeat( str1, &_val1)", "#func8:CKadelSrchMeasToMeas( str1, &_val13)",
         "#func3:CKadelSrchProbWrkPre( 127, &_evnt1, &_val2)", "#val5:_evnt1.Prob31", "#func5:CKadelSrchBreak( _val5)",
         "#val9:_evnt1.Time + _val6", "#func9:CKadelSrchTimeToMeas( _val9, &_str2)",
         "#func10:CKadelSrchMeasToBeat( str2, &_val11)", "#func11:CKadelSrchMeasToMeas( str2, &_val14)",
         "#func7:CKadelSrchValCmp( _val11, _val1, 0, &_val12)", "#func13:CKadelSrchBreak( _val12)",
         "#func12:CKadelSrchValCmp( _val13, _val14, 0, &_val15)", "#func14:CKadelSrchBreak( _val15)", "#prob:1"});
  return 1;
}

// Draws on sets 30, 23, 21 and 27, so all four must have been searched. A head on beat 3 with no
// earlier head in that beat keeps 3*(1-0) = 3, unless the previous head cancels it.
int CKadelRulPrmAnalysis::MakeOnBeatChordFirst() {
  Begin(28, "OnBeatChordFirst");
  Lines({"#set:28", "#name:OnBeatChordFirst", "#dir:0",
         "; the beat of the first chord head in it, unless the one before syncopates into it",
         "#val7:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val7)", "#val1:_thisEvnt.Prob30", "#val13:_thisEvnt.Prob23",
         "#val4:_val1*(1-_val13)", "#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val14)", "#val12:_evnt1.Prob21",
         "#val9:_evnt1.Prob27", "#func2:CKadelSrchLim( _val12, 0, 1, &_val11)", "#val10:1 - (_val11*_val9)",
         "#val5:_val4 * _val10", "#prob:_val5"});
  return 1;
}

// Set 31 supplies the beat number and set 26 removes the heads that follow another one in the same
// half, so a beat has its off-beat result on one chord head.
int CKadelRulPrmAnalysis::MakeOffBeatChordFirst() {
  Begin(29, "OffBeatChordFirst");
  Lines({"#set:29", "#name:OffBeatChordFirst", "#dir:0", "; the beat of the first chord head in its second half",
         "#val3:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val3)", "#val1:_thisEvnt.Prob31",
         "#func2:CKadelSrchLim( _val1, 0, 1, &_val5)", "#val4:_thisEvnt.Prob26", "#prob:_val1 * (1-_val4)"});
  return 1;
}

// Any note of the work data counts here, not just a chord head, because the search goes by time
// and not by Prob127.
int CKadelRulPrmAnalysis::MakeIsNextBeatChordFirst() {
  Begin(27, "isNextBeatChordFirst");
  Lines({"#set:27", "#name:isNextBeatChordFirst", "#dir:0", "; a note of the work data starts in the next beat",
         "#val11:_thisEvnt.Prob127", "#func5:CKadelSrchBreak( _val11)", "#val2:_thisEvnt.Prob22"});
  Line("#val3:_val2 * %5.2lf", Beat().onBeatTolerance);
  // The start of the next beat is the shifted time, less the ticks already passed in the beat,
  // plus one beat: for 744 with 264 ticks passed and a beat of 480 it is 744 - 264 + 480 = 960.
  Lines({"#val4:_thisEvnt.Time + _val3", "#func1:CKadelSrchTimeToMeas( _val4, &_str1)",
         "#func2:CKadelSrchMeasToTick( str1, &_val1)", "#func3:CKadelSrchMstrMeter( _val4, &_val6, &_val7)",
         "#func4:CKadelSrchPow( 2, _val7, &_val8)", "#val9:1920 / _val8", "#val5:_val4 - _val1 + _val9",
         "#val10:_val5 + _val9", "#val12:val5 - _val3", "#val13:val10 - _val3",
         "#func6:CKadelSrchWrkTime( _val12, _val13, &_val14)", "#func7:CKadelSrchGetBit( _val14, 0, &_val15)",
         "#prob:_val15"});
  return 1;
}

// The result is the number of the beat being anticipated, not of the beat the head lies in. Sets
// 25 and 28 read it from this set, so a plain flag here would break them.
int CKadelRulPrmAnalysis::MakeSyncoOnBeatChordFirst() {
  const CKadelRulPrmBeat& beat = Beat();
  Begin(21, "syncoOnBeatChordFirst");
  Lines({"#set:21", "#name:syncoOnBeatChordFirst", "#dir:0",
         "; the beat a chord head syncopates into: the next chord head starts after that beat's start",
         "#val9:_thisEvnt.Prob127", "#func14:CKadelSrchBreak( _val9)", "#val8:_thisEvnt.Prob22"});
  Line("#val14:_val8 * %5.2lf", beat.chordTolerance);
  Line("#val2:_val8 * %5.2lf", beat.onBeatTolerance);
  // The beat number is looked up again at the next beat's start instead of adding 1, so the last
  // beat of a bar leads to beat 1 of the next one. A head looked up at 744 in 4/4 has its next
  // beat at 960, which is beat 3; a next head at 1200 leaves that beat start empty. The term 1 -
  // _val10 covers a head with no later head.
  Lines({"#val3:_thisEvnt.Time + _val2", "#func1:CKadelSrchTimeToMeas( _val3, &_str1)",
         "#func2:CKadelSrchMeasToBeat( str1, &_val1)", "#func15:CKadelSrchMstrMeter( _val3, &_val18, &_val19)",
         "#func16:CKadelSrchPow( 2, _val19, &_val20)", "#val21:1920 / _val20",
         "#func4:CKadelSrchMeasToTick( str1, &_val4)", "#val5:_val3 - _val4 + _val21",
         "#func17:CKadelSrchTimeToMeas( _val5, &_str2)", "#func18:CKadelSrchMeasToBeat( str2, &_val22)",
         "#func3:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt1, &_val10)",
         "#func5:CKadelSrchOnTimeMore( _evnt1, _val5, &_val6)", "#val17:_val6 + (1-_val10)", "#prob:_val17 * _val22"});
  return 1;
}

// Set 21 gives its result to chord heads alone. Here a head copies its own value and another chord
// note takes that of the nearest earlier head, with _val4 turning the term to 0 when there is
// none.
int CKadelRulPrmAnalysis::MakeSyncoBeat() {
  Begin(25, "syncoBeat");
  Lines({"#set:25", "#name:syncoBeat", "#dir:0", "; every note of a syncopated chord carries the beat it syncopates into",
         "#val1:_thisEvnt.Prob21", "#val2:_thisEvnt.Prob127", "#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val4)",
         "#val5:_evnt1.Prob21", "#val3:(_val2 * _val1) + ((1-_val2) * _val4 * _val5)", "#prob:_val3"});
  return 1;
}

// A product of a beat number and a flag: the beat from set 25 stays when set 26 gave 1 and becomes
// 0 otherwise. Set 26 stops for notes that are no chord head, so this concerns heads.
int CKadelRulPrmAnalysis::MakeSyncoBeat2() {
  Begin(52, "syncoBeat2");
  Lines({"#set:52", "#name:syncoBeat2", "#dir:0", "; the syncopation of a chord not first in the second half of its beat",
         "#val1:_thisEvnt.Prob25", "#val2:_thisEvnt.Prob26", "#val3:_val1 * _val2", "#prob:_val3"});
  return 1;
}

// Every note, from the onset it had before any set moved it: the next note of the work starts
// late in the next beat, or there is none, or it lies far off and not after that point. A note
// that is no syncopation is kept from set 23.
int CKadelRulPrmAnalysis::MakeSyncoWrk2() {
  Begin(39, "SyncoWrk2");
  // For a note at 720 with 240 ticks passed in a beat of 480, _val5 is 720 - 240 + 480 + 20 = 980
  // and _val13 is 1440. A next note at 1100 lies between them and gives 1. One at 960 is not past
  // 980, so the result then rests on set 20: it is 1 when the next note is more than 17 half notes
  // away. Set 20 must therefore be searched earlier, and set 23 later for the mark to count.
  Lines({"#set:39", "#name:SyncoWrk2", "#dir:1;", "#func4:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val7)",
         "#func7:CKadelSrchMstrMeter( _val7, &_val8, &_val2)", "#func3:CKadelSrchPow( 2, _val2, &_val3)",
         "#val9:1920 / _val3", "#func1:CKadelSrchTimeToMeas( _val7, &_str1)",
         "#func2:CKadelSrchMeasToBeat( str1, &_val1)", "#func5:CKadelSrchMeasToTick( str1, &_val4)",
         "#val5:_thisEvnt.Time - _val4 + _val9 + 20", "#val13:_thisEvnt.Time - _val4 + _val9 + _val9",
         "#evnt1:_thisEvnt.WrkNext", "#func6:CKadelSrchOnTimeMore( _evnt1, _val5, &_val6)",
         "#func8:CKadelSrchOnTimeLess( _evnt1, _val13, &_val14)", "#func30:CKadelSrchIsWrkNext( _thisEvnt, &_val30)",
         "#val31:_val6*_val14+(1-_val30)", "#val10:_thisEvnt.Prob20", "#val11:(1-_val10)*(1-_val6)",
         "#func9:CKadelSrchSelType( 0, _val11, _val31, &_val12)", "#val15:1 - _val12",
         "#func78:CKadelSrchSetSearched( _val15, _thisEvnt, 23)", "#prob:_val12"});
  return 1;
}

// Follows the string's previous note, _thisEvnt.Pre, and not the previous note of the work. No
// margin is added and neither Prob22 nor Prob127 is read, so sets 22 and 127 are not needed first.
// Beat and measure must both agree, as in set 23.
int CKadelRulPrmAnalysis::MakeIsNextBeatBlk2() {
  Begin(54, "isNextBeatBlk2");
  Lines({"#set:54", "#name:isNextBeatBlk2", "#dir:1", "; the previous note on the string starts in the same beat",
         "#func1:CKadelSrchTimeToMeas( _thisEvnt.Time, &_str1)", "#func2:CKadelSrchMeasToBeat( str1, &_val1)",
         "#evnt2:_thisEvnt.Pre", "#func10:CKadelSrchTimeToMeas( _evnt2.Time, &_str2)",
         "#func11:CKadelSrchMeasToBeat( str2, &_val13)", "#func12:CKadelSrchValCmp( _val13, _val1, 0, &_val14)",
         "#func80:CKadelSrchBreak( _val14)", "#func40:CKadelSrchMeasToMeas( str1, &_val40)",
         "#func41:CKadelSrchMeasToMeas( str2, &_val41)", "#func42:CKadelSrchValCmp( _val40, _val41, 0, &_val42)",
         "#func81:CKadelSrchBreak( _val42)", "#prob:1"});
  return 1;
}

// The bounds are fixed ticks: in a beat of 480 they are the last 20 and the first 20. The two
// ranges cannot both hold, so their sum is 0 or 1: tick 470 gives 1 + 0, tick 240 gives 0 + 0.
int CKadelRulPrmAnalysis::MakePreIsStresTick() {
  Begin(32, "PreIsStresTick");
  Lines({"#set:32", "#name:PreIsStresTick", "#dir:1", "; the previous note on the string starts near a beat's start",
         "#evnt4:_thisEvnt.Pre", "#func51:CKadelSrchTimeToMeas( _evnt4.Time, &_str51)",
         "#func52:CKadelSrchMeasToTick( str51, &_val51)", "#func53:CKadelSrchValMore( _val51, 460, &_val92)",
         "#func54:CKadelSrchValLess( _val51, 20, &_val93)", "#val52:_val92 + _val93", "#prob:_val52"});
  return 1;
}

// The grid sets: the chord head's place in its bar (set 72) and its grid cell. The half-grid
// twins read the grid time halved and keep the grid's margin.
namespace {
struct Cell {
  // The grid-value line and the margin line, full or half.
  bool half;
  // Expects the variable's name without its underscore, since the left side of a rule line is
  // written as #val8 and reads of it as _val8. With a grid time of 480 the half form gives 240.
  std::string Grid(const char* var) const {
    return std::string("#") + var + (half ? ":(_thisEvnt.Prob22) / 2" : ":_thisEvnt.Prob22");
  }
};
}  // namespace

// The half grid is doubled again before the setting is applied, so both forms come to the same
// margin: with 0.05, a grid of 480 gives 24 and its half gives 240 * 2 * 0.05 = 24. This has to
// hold because the half-grid sets also read Prob72, which carries the full-grid margin.
void CKadelRulPrmAnalysis::Margin(const char* var, const char* grid, bool half) {
  if (half)
    Line("#%s:(_%s * 2) * %5.2lf", var, grid, Beat().onBeatTolerance);
  else
    Line("#%s:_%s * %5.2lf", var, grid, Beat().onBeatTolerance);
}

// The common ground of the grid sets, which read this position as Prob72. The value already
// includes the margin, so a reader that wants a real time has to add the margin to the onset
// before it subtracts ticks taken from Prob72.
int CKadelRulPrmAnalysis::MakeGetTimeInMeasChordFirst() {
  Begin(72, "getTimeInMeasChordFirst");
  Lines({"#set:72", "#name:getTimeInMeasChordFirst", "#dir:0", "; ticks from the bar's start, within the on-beat margin",
         "#val10:_thisEvnt.Prob127", "#func8:CKadelSrchBreak( _val10)", "#val8:_thisEvnt.Prob22"});
  Margin("val7", "val8", false);
  // The shifted time may be fractional and is cut to a whole tick for the meter lookup. Beats
  // count from 1, hence _val1-1. In 4/4 with a margin of 24, a head at 2390 is looked up at 2414,
  // which is bar 2, beat 2, tick 14, and gives 1*480 + 14 = 494.
  Lines({"#val9:_thisEvnt.Time + _val7", "#func7:CKadelSrchInt( _val9, &_val12)",
         "#func3:CKadelSrchMstrMeter( _val12, &_val4, &_val5)", "#func4:CKadelSrchPow( 2, _val5, &_val3)",
         "#val6:1920 / _val3", "#func1:CKadelSrchTimeToMeas( _val9, &_str1)", "#func2:CKadelSrchMeasToBeat( str1, &_val1)",
         "#func6:CKadelSrchMeasToTick( str1, &_val11)", "#val2:((_val1-1)*_val6) + _val11", "#prob:_val2"});
  return 1;
}

// Set 72 must have been searched. Position 494 on a grid of 480 gives 1.03, cut to 1, so cell 2;
// on the half grid it gives 494 / 240 = 2.06 and cell 3.
void CKadelRulPrmAnalysis::WhichCell(int number, const char* name, bool half) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", "; the grid cell in the bar, from 1", "#val10:_thisEvnt.Prob127", "#func8:CKadelSrchBreak( _val10)"});
  // The pointer from c_str() belongs to a temporary string that lives until the end of this
  // statement, so it must not be kept in a variable for later use.
  Lines({Cell{half}.Grid("val8").c_str()});
  Margin("val6", "val8", half);
  Lines({"#val4:_thisEvnt.Prob72", "#val2:_val4 / _val8", "#func3:CKadelSrchInt( _val2, &_val9)", "#val5:_val9 + 1",
         "#prob:_val5"});
}

void CKadelRulPrmAnalysis::NotFirstInCell(int number, const char* name, bool half) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", "; the previous chord head lies less than a cell earlier, in the same cell", "#val12:_thisEvnt.Prob127",
         "#func10:CKadelSrchBreak( _val12)"});
  Lines({Cell{half}.Grid("val8").c_str()});
  if (half)
    Margin("val7", "val8", true);
  else
    Lines({"#val7:_val8 *  0.02"});
  // The distance test comes first because cell numbers start again in each bar: a head exactly one
  // bar earlier has the same cell number but is not in the same cell. On a grid of 480, heads at
  // positions 494 and 734 are 240 apart and both cut to 1, so the later one gets 1; positions 470
  // and 494 cut to 0 and 1 and give 0.
  Lines({"#func1:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val1)", "#val2:_thisEvnt.Time - _evnt1.Time",
         "#func4:CKadelSrchValLess( _val2, _val8, &_val3)", "#func11:CKadelSrchBreak( _val3)", "#val4:_thisEvnt.Prob72",
         "#val5:_val4 / _val8", "#func2:CKadelSrchInt( _val5, &_val6)", "#val10:_evnt1.Prob72", "#val13:_val10 / _val8",
         "#func3:CKadelSrchInt( _val13, &_val9)", "#func5:CKadelSrchValCmp( _val6, _val9, 0, &_val11)", "#prob:_val11"});
}

// One builder for two questions that differ in the time window searched: the cell after this one,
// or with `same` the rest of this cell. Any note start in the window counts, not just a chord
// head.
void CKadelRulPrmAnalysis::NextCell(int number, const char* name, bool half, bool same) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", same ? "; a note starts later in this cell" : "; a note starts in the next cell",
         "#val11:_thisEvnt.Prob127", "#func5:CKadelSrchBreak( _val11)"});
  Lines({Cell{half}.Grid("val1").c_str()});
  Margin("val2", "val1", half);
  // Onset plus margin less the ticks passed in the cell is the cell's start. For a head at 2390
  // with margin 24 and position 494 on a grid of 480, the remainder is 14, the start 2400 and the
  // next cell's start 2880.
  Lines({"#val3:_thisEvnt.Prob72", "#func4:CKadelSrchRem( _val3, _val1, &_val12)", "#val13:_thisEvnt.Time + _val2 - _val12",
         "#val4:_val13 + _val1"});
  // For the same head the window is 2414 to 2856 within the cell, or 2856 to 3336 for the next
  // cell. The first begins after the margin so that the head's own chord is left out, and ends a
  // margin early because a note from there on counts for the next cell.
  if (same)
    Lines({"#val7:_thisEvnt.Time + _val2", "#val8:_val4 - _val2"});
  else
    Lines({"#val5:_val4 + _val1", "#val7:_val4 - _val2", "#val8:_val5 - _val2"});
  Lines({"#func2:CKadelSrchWrkTime( _val7, _val8, &_val9)", "#func3:CKadelSrchGetBit( _val9, 0, &_val10)", "#prob:_val10"});
}

// The grid counterpart of set 21: the result is the number of the anticipated cell, or 0 when the
// next head does not start after that cell's start. The term 1 - _val8 covers a head with no later
// head.
void CKadelRulPrmAnalysis::SyncoCell(int number, const char* name, bool half) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", "; the cell a chord head syncopates into: the next cell's start holds no note",
         "#val7:_thisEvnt.Prob127", "#func9:CKadelSrchBreak( _val7)"});
  Lines({Cell{half}.Grid("val6").c_str()});
  Margin("val2", "val6", half);
  // The cell number wraps at the bar. In 4/4 on a grid of 480 a bar has 1920 / 480 = 4 cells: from
  // cell 2 the remainder is 2 and the result 3, while from cell 4 the remainder is 0 and the
  // result cell 1 of the next bar.
  Lines({"#val3:_thisEvnt.Prob72", "#func4:CKadelSrchRem( _val3, _val6, &_val11)", "#val12:_thisEvnt.Time + _val2 - _val11",
         "#val4:_val12 + _val6", "#func1:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt1, &_val8)",
         "#func2:CKadelSrchOnTimeMore( _evnt1, _val4, &_val5)", "#val9:_val5 + (1-_val8)", "#val14:_thisEvnt.Time + _val2",
         "#func6:CKadelSrchMstrMeter(_val14,&_val15,&_val16)", "#func7:CKadelSrchPow(2,_val16,&_val17)",
         "#val18:1920/_val17", "#val19:_val18*_val15", "#val20:_val19/_val6", "#val1:(_val3 / _val6) + 1",
         "#func5:CKadelSrchInt( _val1, &_val10)", "#func8:CKadelSrchRem(_val10,_val20,&_val21)", "#val13:_val21 + 1",
         "#prob:_val9 * _val13"});
}

// Works like set 28 with the set numbers passed in, and these must all come from one grid: 67, 64,
// 66 and 65 for the full one, 77, 74, 76 and 75 for the half one. Those sets have to be searched
// before this one.
void CKadelRulPrmAnalysis::OnCell(int number, const char* name, int which, int notFirst, int synco, int next) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", "; the cell of the first chord head in it, unless the one before syncopates into it",
         "#val7:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val7)"});
  Line("#val1:_thisEvnt.Prob%d", which);
  Line("#val13:_thisEvnt.Prob%d", notFirst);
  Lines({"#val4:_val1*(1-_val13)", "#func1:CKadelSrchProbWrkPre( 127, &_evnt1, &_val14)"});
  Line("#val12:_evnt1.Prob%d", synco);
  Line("#val9:_evnt1.Prob%d", next);
  // The anticipated cell is a number, so it is limited to 0..1 before it can cancel this head's
  // cell, and it does so just when a note starts in the cell after the previous head's.
  Lines({"#func2:CKadelSrchLim( _val12, 0, 1, &_val11)", "#val10:1 - (_val11*_val9)", "#val5:_val4 * _val10",
         "#prob:_val5"});
}

int CKadelRulPrmAnalysis::MakeSecondHalfGrpTime() {
  Begin(69, "secondHalfGrpTime");
  Lines({"#set:69", "#name:secondHalfGrpTime", "#dir:0", "; the cell of a chord head in the cell's second half",
         "#val7:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val7)", "#val4:_thisEvnt.Prob22"});
  Margin("val2", "val4", false);
  // One tick is taken off the half so that a head exactly in the middle belongs to the second
  // half: on a grid of 480 the bound is 239, and a remainder of 240 is more than that. The result
  // is the cell number from set 67, so that set comes first.
  Lines({"#val6:_thisEvnt.Prob72", "#func2:CKadelSrchRem( _val6, _val4, &_val8)", "#val9:(_val4 / 2) - 1",
         "#func3:CKadelSrchValMore( _val8, _val9, &_val10)", "#val1:_thisEvnt.Prob67", "#prob:_val10 * _val1"});
  return 1;
}

// Looks back for the nearest note with a result from set 69 and not for the nearest chord head. No
// cell numbers are compared: the second halves of two neighbouring cells are separated by a first
// half, so two such heads less than half a cell apart share a cell. The factor _val1 gives 0 when
// no earlier one exists.
int CKadelRulPrmAnalysis::MakeNotFirstInSecoHalfGrpTimeChordFirst() {
  Begin(70, "NotFirstInSecoHalfGrpTimeChordFirst");
  Lines({"#set:70", "#name:NotFirstInSecoHalfGrpTimeChordFirst", "#dir:0",
         "; an earlier second-half chord head lies less than half a cell before", "#val7:_thisEvnt.Prob127",
         "#func4:CKadelSrchBreak( _val7)", "#val3:_thisEvnt.Prob69", "#func3:CKadelSrchBreak( _val3)",
         "#val5:_thisEvnt.Prob22", "#func1:CKadelSrchProbWrkPre2( 69, _thisEvnt, &_evnt1, &_val1)",
         "#val2:_thisEvnt.Time - _evnt1.Time", "#val4:_val5 / 2", "#func2:CKadelSrchValLess( _val2, _val4, &_val6)",
         "#prob:_val6*_val1"});
  return 1;
}

// The grid counterpart of set 29: set 69 supplies the cell number and set 70 removes the later
// heads in the same half, so both must have been searched.
int CKadelRulPrmAnalysis::MakeOffGrpTimeChordFirst() {
  Begin(71, "OffGrpTimeChordFirst");
  Lines({"#set:71", "#name:OffGrpTimeChordFirst", "#dir:0", "; the cell of the first chord head in its second half",
         "#val3:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val3)", "#val1:_thisEvnt.Prob69",
         "#func2:CKadelSrchLim( _val1, 0, 1, &_val5)", "#val4:_thisEvnt.Prob70", "#prob:_val1 * (1-_val4)"});
  return 1;
}

// Sets 55 to 58: the cell of a chord head within the margin of its cell's start or a quarter.
void CKadelRulPrmAnalysis::OnQuarter(int number, const char* name, int quarter) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", "; the cell of a chord head on this fraction of its cell", "#val8:_thisEvnt.Prob127",
         "#func3:CKadelSrchBreak( _val8)", "#val6:_thisEvnt.Prob22"});
  Margin("val4", "val6", false);
  Lines({"#val3:_thisEvnt.Prob72", "#val2:_thisEvnt.Prob67"});
  if (quarter == 0) {
    // The position already carries the margin, so a head exactly on the cell's start has a
    // remainder equal to the margin. Comparing with the margin as both target and tolerance
    // therefore accepts that much early or late.
    Lines({"#func4:CKadelSrchRem( _val3, _val6, &_val7)", "#func1:CKadelSrchValCmp( _val7, _val4, _val4, &_val1)"});
  } else {
    // The margin is added to the targets for the same reason. On a grid of 480 with a margin of 24
    // the middle is 240 + 24 = 264, and remainders from 240 to 288 stand for heads up to 24 ticks
    // either side. The empty first entry keeps the index equal to the quarter; the branch above
    // handles 0.
    static const char* const kTarget[] = {"", "#val7:(_val6 / 4) + _val4", "#val7:(_val6 / 2) + _val4",
                                          "#val7:(_val6 * 3 / 4) + _val4"};
    Lines({"#func4:CKadelSrchRem( _val3, _val6, &_val10)", kTarget[quarter],
           "#func1:CKadelSrchValCmp( _val10, _val7, _val4, &_val1)"});
  }
  Lines({"#func2:CKadelSrchBreak( _val1)", "#prob:_val2"});
}

// ---- the top and bottom voices of harmonies and the melody on top

// The highest (168) or lowest (169) of at least two notes sounding at a note's start. The event
// array carries over from note to note; only the notes still sounding at this start count.
int CKadelRulPrmAnalysis::MakeIsHarmoTop() {
  Begin(168, "isHarmoTop");
  Lines({"#set:168", "#name:isHarmoTop", "#dir:0", "#val11:_thisEvnt.Prob22"});
  Line("#val12:_val11 * %5.2lf", Beat().chordTolerance);
  // The first note of the work has no predecessor, so _val2 is 1 and what an earlier search left
  // in the array is cleared. The chord around this note is then added, and duplicates are removed
  // because its notes may already be there from the previous visit.
  Lines({"#func1:CKadelSrchIsWrkPre( _thisEvnt, &_val1)", "#val2:1 - _val1", "#func2:CKadelSrchClrAllArrayEvntType( _val2)",
         "#func13:CKadelSrchGetArrayEvntAry( &_ary2, &_val10)", "#func3:CKadelSrchPutArrayEvntChord( _thisEvnt, _val12, &_val3)",
         "#func10:CKadelSrchClrDupArrayEvnt( &_val8)", "; the notes sounding at this start",
         "#func4:CKadelSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary1, &_val4)", "#func5:CKadelSrchClrAllArrayEvnt()",
         "#func6:CKadelSrchPutArrayEvntAry( _ary1, &_val5)", "#func11:CKadelSrchValMore( _val5, 1, &_val9)",
         "#func14:CKadelSrchBreak( _val9)", "#func7:CKadelSrchSortArrayEvntType( 1, &_val6)",
         "#func8:CKadelSrchGetArrayEvnt( 0, &_evnt1)", "#func9:CKadelSrchIsSameEvnt( _thisEvnt, _evnt1, &_val7)",
         "#prob:_val7"});
  return 1;
}

// Runs the same steps as set 168, with the sort in the other direction so that entry 0 is the
// lowest note. It gathers its own notes and takes no result from set 168, so a change to how notes
// are collected has to be made in both.
int CKadelRulPrmAnalysis::MakeIsHarmoBtm() {
  Begin(169, "isHarmoBtm");
  Lines({"#set:169", "#name:isHarmoBtm", "#dir:0", "#val9:_thisEvnt.Prob22"});
  Line("#val11:_val9 * %5.2lf", Beat().chordTolerance);
  Lines({"#func1:CKadelSrchIsWrkPre( _thisEvnt, &_val1)", "#val2:1 - _val1", "#func2:CKadelSrchClrAllArrayEvntType( _val2)",
         "#func3:CKadelSrchPutArrayEvntChord( _thisEvnt, _val11, &_val3)", "#func10:CKadelSrchClrDupArrayEvnt( &_val8)",
         "; the notes sounding at this start", "#func4:CKadelSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary1, &_val4)",
         "#func5:CKadelSrchClrAllArrayEvnt()", "#func6:CKadelSrchPutArrayEvntAry( _ary1, &_val5)",
         "#func11:CKadelSrchValMore( _val5, 1, &_val12)", "#func12:CKadelSrchBreak( _val12)",
         "#func7:CKadelSrchSortArrayEvntType( 0, &_val6)", "#func8:CKadelSrchGetArrayEvnt( 0, &_evnt1)",
         "#func9:CKadelSrchIsSameEvnt( _thisEvnt, _evnt1, &_val7)", "#prob:_val7"});
  return 1;
}

// The highest note of the notes that start with its chord's head.
int CKadelRulPrmAnalysis::MakeIsChordTop() {
  Begin(170, "isChordTop");
  Lines({"#set:170", "#name:isChordTop", "#dir:0", "#val4:_thisEvnt.Prob22"});
  Line("#val5:_val4 * %5.2lf", Beat().chordTolerance);
  // A note that is no head first goes back to the nearest earlier head, and the chord is collected
  // from there. All notes of a chord thus work on the same list and agree on one top; collecting
  // around each note's own onset could give them different lists. Unlike set 168, notes still
  // sounding from before do not count.
  Lines({"#val1:_thisEvnt.Prob127", "#func1:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val2)",
         "#func2:CKadelSrchSelEvntSw( _val1, _evnt1, _thisEvnt, &_evnt2)", "#func3:CKadelSrchClrAllArrayEvnt()",
         "#func4:CKadelSrchPutArrayEvntChord( _evnt2, _val5, &_val3)", "#func5:CKadelSrchSortArrayEvntType( 1, &_val6)",
         "#func6:CKadelSrchGetArrayEvnt( 0, &_evnt3)", "#func7:CKadelSrchIsSameEvnt( _thisEvnt, _evnt3, &_val7)",
         "#prob:_val7"});
  return 1;
}

// In a harmony the note's own top (166) or bottom (169) mark; a single note after a harmony is
// the top when it is not below the middle of the last top and bottom, else the bottom.
void CKadelRulPrmAnalysis::ThisIsHarmo(int number, const char* name, const char* side, const char* own) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  // With a last top of 72 and a last bottom of 60 the middle is 66: a single note on key 66 is not
  // below it and goes to the top, one on key 64 to the bottom. Sets 168 and 169 must have been
  // searched for these lookups.
  Lines({"#dir:0", "#sub19( _thisEvnt, &_val1)", "#func7:CKadelSrchValMore( _val1, 1, &_val9)",
         "#func1:CKadelSrchHarmoPre( _thisEvnt, 20, &_val10)", "#func6:CKadelSrchSelType( 0, _val9, _val10, &_val2)",
         "#func2:CKadelSrchProbWrkPre2( 168, _thisEvnt, &_evnt1, &_val3)",
         "#func3:CKadelSrchProbWrkPre2( 169, _thisEvnt, &_evnt2, &_val4)", "#val5:(_evnt1.Key + _evnt2.Key) / 2",
         "#func4:CKadelSrchKeyLess( _thisEvnt, _val5, &_val6)", side, own, "#prob:_val8"});
}

int CKadelRulPrmAnalysis::MakeThisIsHarmoTop() {
  // The factors _val3 and _val4 hold the result at 0 when no earlier top or bottom exists, which
  // is the case sets 175 and 176 take up. The first factor is the opposite of the one in set 167,
  // so outside a harmony a note cannot be both.
  ThisIsHarmo(166, "thisIsHarmoTop", "#val7:(1 - _val6) * _val3 * _val4",
              "#val8:(_val2*_thisEvnt.Prob168) + ((1-_val2)*_val7)");
  return 1;
}

int CKadelRulPrmAnalysis::MakeThisIsHarmoBtm() {
  ThisIsHarmo(167, "thisIsHarmoBtm", "#val7:_val6 * _val3 * _val4",
              "#val8:(_val2*_thisEvnt.Prob169) + ((1-_val2)*_val7)");
  return 1;
}

// Backward over the notes: a single note before the part's first harmony, against the nearest
// later top and bottom. 175 takes the notes not below their middle; 176 every note that gets this
// far.
int CKadelRulPrmAnalysis::MakeThisIsHarmoMono(int number, const char* name, const char* prob) {
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  // The checks run from the outside in: an earlier top or bottom ends the search, then a note that
  // heads no group, then one sounding in or just after a harmony. The two candidates above go into
  // the cleared array and the sort leaves the nearer in entry 0; then the array is cleared again
  // for the two below. The counts _val18 and _val19 tell whether there was any candidate.
  Lines({"#dir:1", "; no harmony before", "#func1:CKadelSrchProbWrkPre2( 168, _thisEvnt, &_evnt1, &_val2)",
         "#val3:1 - _val2", "#func2:CKadelSrchBreak( _val3)", "#func3:CKadelSrchProbWrkPre2( 169, _thisEvnt, &_evnt2, &_val4)",
         "#val7:1 - _val4", "#func4:CKadelSrchBreak( _val7)", "; a single note heading its group",
         "#val8:_thisEvnt.Prob127", "#func5:CKadelSrchValMore( _val8, 0, &_val9)", "#func6:CKadelSrchBreak( _val9)",
         "#sub19( _thisEvnt, &_val12)", "#func9:CKadelSrchValLess( _val12, 2, &_val13)", "#func10:CKadelSrchBreak( _val13)",
         "#func11:CKadelSrchHarmoPre( _thisEvnt, 20, &_val10)", "#val1:1 - _val10", "#func12:CKadelSrchBreak( _val1)",
         "; the nearer of the next top and the next single top",
         "#func13:CKadelSrchProbWrkNext2( 168, _thisEvnt, &_evnt3, &_val14)",
         "#func14:CKadelSrchProbWrkNext2( 175, _thisEvnt, &_evnt4, &_val15)", "#func15:CKadelSrchClrAllArrayEvnt()",
         "#func16:CKadelSrchPutArrayEvnt( 0, _evnt3)", "#func17:CKadelSrchPutArrayEvnt( 1, _evnt4)",
         "#func18:CKadelSrchSortArrayEvntType( 4, &_val16)", "#func19:CKadelSrchValMore( _val16, 0, &_val18)",
         "#func20:CKadelSrchGetArrayEvnt( 0, &_evnt7)", "; the same below",
         "#func21:CKadelSrchProbWrkNext2( 169, _thisEvnt, &_evnt5, &_val20)",
         "#func22:CKadelSrchProbWrkNext2( 176, _thisEvnt, &_evnt6, &_val21)", "#func23:CKadelSrchClrAllArrayEvnt()",
         "#func24:CKadelSrchPutArrayEvnt( 0, _evnt5)", "#func25:CKadelSrchPutArrayEvnt( 1, _evnt6)",
         "#func26:CKadelSrchSortArrayEvntType( 4, &_val17)", "#func27:CKadelSrchValMore( _val17, 0, &_val19)",
         "#func28:CKadelSrchGetArrayEvnt( 0, &_evnt8)", "#val5:(_evnt7.Key + _evnt8.Key) / 2",
         "#func29:CKadelSrchKeyLess( _thisEvnt, _val5, &_val6)", prob});
  return 1;
}

// Backward: a group's top note (1), or its second-highest note (2) when the group's top sounds
// with the next melody top and this note does not, with no long rest before that top.
int CKadelRulPrmAnalysis::MakeThisIsMeloTop() {
  Begin(171, "thisIsMeloTop");
  Lines({"#set:171", "#name:thisIsMeloTop", "#dir:1", "#val1:_thisEvnt.Prob22"});
  Line("#val2:_val1 * %5.2lf", Beat().chordTolerance);
  // Notes already marked as a harmony's top or bottom stop here. The next melody top is the
  // following head if that has a result from this set, else the next note after it that has one.
  // This note's own group is collected from its head, as in set 170, and sorted so that entry 0 is
  // its top and entry 1 the second.
  Lines({"#val16:_val1 * 2.00", "; not a harmony's bottom or top", "#val10:1 - _thisEvnt.Prob167",
         "#func1:CKadelSrchBreak( _val10)", "#val12:1 - _thisEvnt.Prob166", "#func2:CKadelSrchBreak( _val12)",
         "#val3:_thisEvnt.Prob170", "; the next melody top",
         "#func3:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt6, &_val13)", "#val14:_evnt6.Prob171",
         "#func4:CKadelSrchProbWrkNext2( 171, _evnt6, &_evnt7, &_val19)",
         "#func14:CKadelSrchSelEvntSw( _val14, _evnt7, _evnt6, &_evnt1)", "#sub11( _evnt1, _thisEvnt, _val16, &_val17)",
         "; the top and second of this note's group", "#val4:_thisEvnt.Prob127",
         "#func5:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val5)",
         "#func6:CKadelSrchSelEvntSw( _val4, _evnt2, _thisEvnt, &_evnt3)", "#func7:CKadelSrchClrAllArrayEvnt()",
         "#func9:CKadelSrchPutArrayEvntChord( _evnt3, _val2, &_val6)", "#func10:CKadelSrchSortArrayEvntType( 1, &_val7)",
         "#func11:CKadelSrchGetArrayEvnt( 0, &_evnt4)", "#func12:CKadelSrchGetArrayEvnt( 1, &_evnt5)",
         "#func8:CKadelSrchIsChord( _evnt4, _evnt1, 0, &_val9)", "#func17:CKadelSrchIsChord( _thisEvnt, _evnt1, 0, &_val18)",
         "#func13:CKadelSrchIsSameEvnt( _thisEvnt, _evnt5, &_val11)",
         "#val15:_val3 + ((1-_val3)*_val9*_val11*(1-_val18)*_val17*2)", "#prob:_val15"});
  return 1;
}
