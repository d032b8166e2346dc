// The analysis sets: the grid time, simultaneity and harmony of every note, and how each chord
// head stands to the next one.
#include "kadel/params/KadelRulPrm.h"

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
    default: return CKadelRulPrm::BuildSet(number);
  }
}

bool CKadelRulPrmAnalysis::BuildSub(int number) {
  switch (number) {
    case 10: MakeNoteTimeInterval(); return true;
    case 11: MakeRestLength(); return true;
    default: return CKadelRulPrm::BuildSub(number);
  }
}

int CKadelRulPrmAnalysis::MakeNoteTimeInterval() {
  Begin(10, "NoteTimeInterval");
  Lines({"#sub:10", "#name:NoteTimeInterval", "#in1:_evnt1", "#in2:_evnt2", "#in3:_val1",
         "#func1:CKadelSrchGetNoteInfo( _evnt1, 0, &_val2)", "#func2:CKadelSrchGetNoteInfo( _evnt2, 0, &_val3)",
         "#val4:_val3 - _val2", "#func3:CKadelSrchValLess( _val4, _val1, &_val5)", "#out1:_val5"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeRestLength() {
  Begin(11, "RestLength");
  Lines({"#sub:11", "#name:RestLength", "#in1:_evnt1", "#in2:_evnt2", "#in3:_val1",
         "#func1:CKadelSrchGetNoteInfo( _evnt1, 0, &_val2)", "#func2:CKadelSrchGetNoteInfo( _evnt1, 1, &_val3)",
         "#func3:CKadelSrchGetNoteInfo( _evnt2, 0, &_val4)", "#val5:_val4 - (_val2 + _val3)",
         "#func4:CKadelSrchValLess( _val5, _val1, &_val6)", "#out1:_val6"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeGetGrpTime() {
  Begin(22, "GetGrpTime");
  Lines({"#set:22", "#name:GetGrpTime"});
  if (!Beat().autoGridTime) {
    Lines({"; the grid time as set"});
    Line("#prob:%d", Beat().gridTime);
    return 1;
  }
  Line("#val1:%5.2lf", Beat().tempoFactor);
  Line("#val19:%d", Beat().tripleMeterSwitch);
  Lines({"#func1:CKadelSrchMstrMeter( _thisEvnt.Time, &_val3, &_val4)", "#func2:CKadelSrchPow( 2, _val4, &_val5)",
         "#val6:1920 / _val5", "#func3:CKadelSrchMstrTempo( _thisEvnt.Time, &_val7)",
         "#func4:CKadelSrchRem( _val3, 3, &_val8)", "#func5:CKadelSrchValCmp( _val8, 0, 0, &_val20)",
         "#val9:_val20 * _val19", "#val10:_val7 * _val1", "#func6:CKadelSrchValMore( _val10, 60, &_val11)",
         "#func7:CKadelSrchValMore( _val10, 120, &_val12)",
         "#val13:((_val6/2)*(1-_val11))+(_val6*_val11)+(_val6*_val12)", "#val16:_val13*1.5",
         "#func10:CKadelSrchSelSw( _val9, _val13, _val16, &_val2)", "#prob:_val2"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeIsSameTime() {
  Begin(24, "isSameTime");
  Lines({"#set:24", "#name:isSameTime", "#dir:0", "#evnt1:_thisEvnt.WrkNext", "#val1:_thisEvnt.Prob127",
         "#val4:_evnt1.Prob127", "#func1:CKadelSrchIsWrkNext( _thisEvnt, &_val2)",
         "#val5:(1-_val1) + (_val1*(1-_val4)*_val2)", "#prob:_val5"});
  return 1;
}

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
  int func = 21;
  for (int set : marked) {
    Line("#func%d:CKadelSrchSetSearched( _val5, _thisEvnt, %d)", func, set);
    func = func == 35 ? 40 : func + 1;
  }
  Lines({"#prob:_val5"});
  return 1;
}

int CKadelRulPrmAnalysis::Make17halfNote1() {
  Begin(20, "17halfNote1");
  Lines({"#set:20", "#name:17halfNote1", "#dir:1", "#evnt1:_thisEvnt.WrkNext", "#val7:_thisEvnt.Key + 17",
         "#val8:_thisEvnt.Key - 17", "#func7:CKadelSrchKeyLess( _evnt1, _val7, &_val9)",
         "#func8:CKadelSrchKeyMore( _evnt1, _val8, &_val10)", "#prob:(_val9 * _val10)"});
  return 1;
}

void CKadelRulPrmAnalysis::ChordInterval(double limit, const char* compare) {
  Lines({"#val4:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val4)", "#func5:CKadelSrchProbWrkNext( 127, &_evnt1, &_val6)",
         "#func6:CKadelSrchBreak( _val6)", "#val5:_thisEvnt.Prob22"});
  Line("#val1:_val5 * %5.2lf", limit);
  Lines({"#val2:_evnt1.Time - _thisEvnt.Time"});
  Line("#func3:CKadelSrch%s( _val2, _val1, &_val3)", compare);
  Lines({"#prob:_val3"});
}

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

int CKadelRulPrmAnalysis::MakeGapLengthChordFirst() {
  Begin(35, "GapLengthChordFirst");
  Lines({"#set:35", "#name:GapLengthChordFirst", "#dir:0", "#val4:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val4)",
         "#func5:CKadelSrchProbWrkNext( 127, &_evnt1, &_val6)", "#func11:CKadelSrchBreak( _val6)",
         "#val5:_thisEvnt.Prob22"});
  Line("#val1:_val5 * %5.2lf", Beat().gapLimit);
  Lines({"#val7:_thisEvnt.Time", "#val8:_evnt1.Time - 1", "#func8:CKadelSrchClrAllArrayEvnt()",
         "#func7:CKadelSrchPutArrayEvntAreaWrk( _val7, _val8, &_val9)",
         "#func9:CKadelSrchSortArrayEvntNoteInfoType( 1, 1, &_val10)", "#func10:CKadelSrchGetArrayEvnt( 0, &_evnt2)",
         "#val2:_evnt1.Time - (_evnt2.Time + _evnt2.Dur)", "#func3:CKadelSrchValLess( _val2, _val1, &_val3)",
         "#prob:_val3"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeRestLengthMulChordFirst() {
  Begin(19, "RestLengthMulChordFirst");
  Lines({"#set:19", "#name:RestLengthMulChordFirst", "#dir:0", "#val4:_thisEvnt.Prob127", "#func4:CKadelSrchBreak( _val4)",
         "#func5:CKadelSrchProbWrkNext( 127, &_evnt1, &_val6)", "#val5:_thisEvnt.Prob22", "#val7:_thisEvnt.Time",
         "#val11:_evnt1.Time - 1", "#val12:_val7 + 1", "#func1:CKadelSrchSelSw( _val6, _val12, _val11, &_val8)",
         "#func8:CKadelSrchClrAllArrayEvnt()", "#func7:CKadelSrchPutArrayEvntAreaWrk( _val7, _val8, &_val9)",
         "#func9:CKadelSrchSortArrayEvntNoteInfoType( 1, 1, &_val10)", "#func10:CKadelSrchGetArrayEvnt( 0, &_evnt2)",
         "#val2:_evnt1.Time - (_evnt2.Time + _evnt2.Dur)", "#val14:_val2 / _val5", "#prob:_val14"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeRestLengthChordFirst() {
  Begin(36, "RestLengthChordFirst");
  Lines({"#set:36", "#name:RestLengthChordFirst", "#dir:0"});
  Line("#val1:%5.2lf", Beat().restRatio);
  Lines({"#val2:_thisEvnt.Prob19", "#func1:CKadelSrchValLess( _val2, _val1, &_val3)", "#val4:1 - _val3", "#prob:_val4"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeInit_NoteInfo() {
  Begin(114, "init_NoteInfo");
  Lines({"#set:114", "; the wanted onset, duration, key and velocity start as the note's own", "#name:init_NoteInfo",
         "#dir:1", "#func1:CKadelSrchPutNoteInfo( _thisEvnt, 0, _thisEvnt.Time)",
         "#func2:CKadelSrchPutNoteInfo( _thisEvnt, 1, _thisEvnt.Dur)",
         "#func3:CKadelSrchPutNoteInfo( _thisEvnt, 2, _thisEvnt.Key)",
         "#func4:CKadelSrchPutNoteInfo( _thisEvnt, 3, _thisEvnt.Velo)", "#func5:CKadelSrchPutNoteInfo( _thisEvnt, 4, 0)",
         "#func6:CKadelSrchPutNoteInfo( _thisEvnt, 5, 0)", "#func8:CKadelSrchPutNoteInfo( _thisEvnt, 7, 0)",
         "#func9:CKadelSrchPutNoteInfo( _thisEvnt, 8, 0)", "#func10:CKadelSrchPutNoteInfo( _thisEvnt, 9, 0)"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeInitNoteInfoAftFng() {
  Begin(119, "InitNoteInfoAftFng");
  Lines({"#set:119", ";", "#name:InitNoteInfoAftFng", "#dir:1", "#func5:CKadelSrchPutNoteInfo( _thisEvnt, 4, 0)",
         "#func6:CKadelSrchPutNoteInfo( _thisEvnt, 5, 0)"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeInit_global() {
  Begin(113, "init_global");
  Lines({"#set:113", ";", "#name:init_global", "#dir:1", "#val1:0", "#func1:CKadelSrchPutGlobal( 1, _val1)",
         ";#prob:1"});
  return 1;
}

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
  Line("#val6:_val8 * %5.2lf", Beat().onBeatTolerance);
  Lines({"#val3:_thisEvnt.Time + _val6", "#func1:CKadelSrchTimeToMeas( _val3, &_str1)",
         "#func2:CKadelSrchMeasToBeat( _str1, &_val1)", "#prob:_val1"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeSecondHalfBeat() {
  Begin(31, "secondHalfBeat");
  Lines({"#set:31", "#name:secondHalfBeat", "#dir:0", "; the beat of a chord head in the second half of its beat",
         "#val3:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val3)", "#val4:_thisEvnt.Prob22"});
  Line("#val2:_val4 * %5.2lf", Beat().onBeatTolerance);
  Lines({"#val5:_thisEvnt.Time + _val2", "#func2:CKadelSrchMstrMeter( _val5, &_val6, &_val7)",
         "#func3:CKadelSrchPow( 2, _val7, &_val8)", "#val9:1920 / _val8", "#func4:CKadelSrchTimeToMeas( _val5, &_str1)",
         "#func5:CKadelSrchMeasToTick( _str1, &_val10)", "#val11:_val9 / 2",
         "#func6:CKadelSrchValMore( _val10, _val11, &_val12)", "#val1:_thisEvnt.Prob30", "#prob:_val12 * _val1"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeNotFirstInBeatChordFirst() {
  Begin(23, "NotFirstInBeat");
  Lines({"#set:23", "#name:NotFirstInBeatChordFirst", "#dir:0", "; an earlier chord head lies in the same beat",
         "#val12:_thisEvnt.Prob127", "#func10:CKadelSrchBreak( _val12)", "#val9:_thisEvnt.Prob22"});
  Line("#val8:_val9 * %5.2lf", Beat().onBeatTolerance);
  Lines({"#val10:_thisEvnt.Time + _val8", "#func1:CKadelSrchTimeToMeas( _val10, &_str1)",
         "#func2:CKadelSrchMeasToBeat( _str1, &_val1)", "#func13:CKadelSrchMeasToMeas( _str1, &_val40)",
         "#func3:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt1, &_val2)", "#val11:_evnt1.Time + _val8",
         "#func14:CKadelSrchTimeToMeas( _val11, &_str2)", "#func15:CKadelSrchMeasToBeat( _str2, &_val13)",
         "#func16:CKadelSrchMeasToMeas( _str2, &_val41)", "#func12:CKadelSrchValCmp( _val13, _val1, 0, &_val14)",
         "#func80:CKadelSrchBreak( _val14)", "#func42:CKadelSrchValCmp( _val40, _val41, 0, &_val42)",
         "#func81:CKadelSrchBreak( _val42)", "#prob:1"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeNotFirstInSecoHalfBeatChordFirst() {
  Begin(26, "NotFirstInSecoHalfBeatChordFirst");
  Lines({"#set:26", "#name:NotFirstInSecoHalfBeatChordFirst", "#dir:0",
         "; an earlier chord head lies in the second half of the same beat", "#val10:_thisEvnt.Prob127",
         "#func6:CKadelSrchBreak( _val10)", "#val3:_thisEvnt.Prob31", "#func4:CKadelSrchBreak( _val3)",
         "#val7:_thisEvnt.Prob22"});
  Line("#val6:_val7 * %5.2lf", Beat().onBeatTolerance);
  Lines({"#val8:_thisEvnt.Time + _val6", "#func1:CKadelSrchTimeToMeas( _val8, &_str1)",
         "#func2:CKadelSrchMeasToBeat( _str1, &_val1)", "#func8:CKadelSrchMeasToMeas( _str1, &_val13)",
         "#func3:CKadelSrchProbWrkPre( 127, &_evnt1, &_val2)", "#val5:_evnt1.Prob31", "#func5:CKadelSrchBreak( _val5)",
         "#val9:_evnt1.Time + _val6", "#func9:CKadelSrchTimeToMeas( _val9, &_str2)",
         "#func10:CKadelSrchMeasToBeat( _str2, &_val11)", "#func11:CKadelSrchMeasToMeas( _str2, &_val14)",
         "#func7:CKadelSrchValCmp( _val11, _val1, 0, &_val12)", "#func13:CKadelSrchBreak( _val12)",
         "#func12:CKadelSrchValCmp( _val13, _val14, 0, &_val15)", "#func14:CKadelSrchBreak( _val15)", "#prob:1"});
  return 1;
}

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

int CKadelRulPrmAnalysis::MakeOffBeatChordFirst() {
  Begin(29, "OffBeatChordFirst");
  Lines({"#set:29", "#name:OffBeatChordFirst", "#dir:0", "; the beat of the first chord head in its second half",
         "#val3:_thisEvnt.Prob127", "#func1:CKadelSrchBreak( _val3)", "#val1:_thisEvnt.Prob31",
         "#func2:CKadelSrchLim( _val1, 0, 1, &_val5)", "#val4:_thisEvnt.Prob26", "#prob:_val1 * (1-_val4)"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeIsNextBeatChordFirst() {
  Begin(27, "isNextBeatChordFirst");
  Lines({"#set:27", "#name:isNextBeatChordFirst", "#dir:0", "; a note of the work data starts in the next beat",
         "#val11:_thisEvnt.Prob127", "#func5:CKadelSrchBreak( _val11)", "#val2:_thisEvnt.Prob22"});
  Line("#val3:_val2 * %5.2lf", Beat().onBeatTolerance);
  Lines({"#val4:_thisEvnt.Time + _val3", "#func1:CKadelSrchTimeToMeas( _val4, &_str1)",
         "#func2:CKadelSrchMeasToTick( _str1, &_val1)", "#func3:CKadelSrchMstrMeter( _val4, &_val6, &_val7)",
         "#func4:CKadelSrchPow( 2, _val7, &_val8)", "#val9:1920 / _val8", "#val5:_val4 - _val1 + _val9",
         "#val10:_val5 + _val9", "#val12:_val5 - _val3", "#val13:_val10 - _val3",
         "#func6:CKadelSrchWrkTime( _val12, _val13, &_val14)", "#func7:CKadelSrchGetBit( _val14, 0, &_val15)",
         "#prob:_val15"});
  return 1;
}

int CKadelRulPrmAnalysis::MakeSyncoOnBeatChordFirst() {
  const CKadelRulPrmBeat& beat = Beat();
  Begin(21, "syncoOnBeatChordFirst");
  Lines({"#set:21", "#name:syncoOnBeatChordFirst", "#dir:0",
         "; the beat a chord head syncopates into: the next chord head starts after that beat's start",
         "#val9:_thisEvnt.Prob127", "#func14:CKadelSrchBreak( _val9)", "#val8:_thisEvnt.Prob22"});
  Line("#val14:_val8 * %5.2lf", beat.chordTolerance);
  Line("#val2:_val8 * %5.2lf", beat.onBeatTolerance);
  Lines({"#val3:_thisEvnt.Time + _val2", "#func1:CKadelSrchTimeToMeas( _val3, &_str1)",
         "#func2:CKadelSrchMeasToBeat( _str1, &_val1)", "#func15:CKadelSrchMstrMeter( _val3, &_val18, &_val19)",
         "#func16:CKadelSrchPow( 2, _val19, &_val20)", "#val21:1920 / _val20",
         "#func4:CKadelSrchMeasToTick( _str1, &_val4)", "#val5:_val3 - _val4 + _val21",
         "#func17:CKadelSrchTimeToMeas( _val5, &_str2)", "#func18:CKadelSrchMeasToBeat( _str2, &_val22)",
         "#func3:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt1, &_val10)",
         "#func5:CKadelSrchOnTimeMore( _evnt1, _val5, &_val6)", "#val17:_val6 + (1-_val10)", "#prob:_val17 * _val22"});
  return 1;
}
