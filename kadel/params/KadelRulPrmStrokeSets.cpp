// The stroke group's rule sets and its two chord subroutines.
#include <cstdio>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmStroke.h"

// Turns a rule number into rule text: BuildSet and BuildSub pick a Make method, which opens its
// rule with Begin and writes it with Line and Lines, and a number not listed goes to the base
// class. The rules feed each other by number. Set 127 marks chord heads and stores the chord size
// in note field 8, subroutines 19 and 20 start from those heads, and set 174 stretches the notes
// that set 173 accepts. Sets 135 and 155 also carry values from note to note in globals 1, 4 and
// 5, which must stay distinct.
bool CKadelRulPrmStroke::BuildSet(int number) {
  switch (number) {
    case 125: MakeSet125(); return true;
    case 127: MakeSet127(); return true;
    case 133: MakeSet133(); return true;
    case 134: MakeSet134(); return true;
    case 136: MakeSet136(); return true;
    case 138: MakeSet138(); return true;
    case 143: MakeSet143(); return true;
    case 144: MakeSet144(); return true;
    case 280: MakeSet280(); return true;
    case 145: MakeSet145(); return true;
    case 146: MakeSet146(); return true;
    case 147: MakeSet147(); return true;
    case 148: MakeSet148(); return true;
    case 149: MakeSet149(); return true;
    case 135: MakeSet135(); return true;
    case 153: MakeSet153(); return true;
    case 155: MakeSet155(); return true;
    case 173: MakeSet173(); return true;
    case 174: MakeSet174(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

bool CKadelRulPrmStroke::BuildSub(int number) {
  switch (number) {
    case 19: MakeSub19(); return true;
    case 20: MakeSub20(); return true;
    default: return CKadelRulPrm::BuildSub(number);
  }
}

// Every note from the head's time to the margin later belongs to its chord; the chord's size
// goes to each of its first twelve notes, which the set then passes over.
int CKadelRulPrmStroke::MakeSet127() {
  Begin(127, "cntChordNum");
  Lines({"#set:127", "#name:cntChordNum", "#dir:0", "; the number of notes plucked together, on each of them",
         "#val10:_thisEvnt.Prob22"});
  Line("#val1:_val10 * %5.2lf", Beat().chordTolerance);
  Lines({";;#sub18( _thisEvnt, &_val10)", "#func1:CKadelSrchClrAllArrayEvnt()",
         "#func2:CKadelSrchPutArrayEvntChord( _thisEvnt, _val1, &_val2)"});
  // The "at least k + 1 notes" flags: function number and value variable of k = 1 .. 11.
  struct More {
    int func, val;
  };
  // Entry k, from 0, tests for more than k + 1 notes, and its value later guards _evnt(k + 2):
  // entry 0 sets _val4 for two notes or more, and _val4 guards _evnt2. The loops that write and
  // mark the notes rely on this order.
  static constexpr More kMore[] = {{4, 4},  {7, 5},  {9, 6},   {10, 7},  {11, 8},  {3, 11},
                                   {6, 13}, {8, 15}, {30, 17}, {31, 19}, {32, 21}};
  for (int k = 0; k < 11; ++k) Line("#func%d:CKadelSrchValMore( _val2, %d, &_val%d)", kMore[k].func, k + 1, kMore[k].val);
  Lines({";;#func12:CKadelSrchSortArrayEvntType( 0, &_val9)", "#func12:CKadelSrchSortArrayEvntType( 4, &_val9)"});
  // The function numbers jump because 19 to 32 belong to other lines of this set. Together the
  // lines use 1 to 50 once each, so an added function needs a number from 51 up.
  for (int k = 0; k < 12; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", k < 6 ? 13 + k : 27 + k, k, k + 1);
  Lines({";", "#func19:CKadelSrchPutNoteInfo( _evnt1, 8, _val2)"});
  for (int k = 0; k < 11; ++k)
    Line("#func%d:CKadelSrchPutNoteInfoType( _val%d, _evnt%d, 8, _val2)", k < 5 ? 20 + k : 34 + k, kMore[k].val, k + 2);
  // A note marked done is passed over by this set, so it does not become a head with a Prob127 of
  // its own.
  Lines({";", "#prob:1", ";", "#func5:CKadelSrchSetSearchedThis( 1, _evnt1)"});
  for (int k = 0; k < 11; ++k)
    Line("#func%d:CKadelSrchSetSearchedThis( _val%d, _evnt%d)", k < 5 ? 25 + k : 40 + k, kMore[k].val, k + 2);
  return 1;
}

// CKadelSrchSelSw gives its second argument for a flag of 0 and its third for 1. A head therefore
// returns its own field 8, and another note returns that of the head before it, so set 127 has to
// come first.
int CKadelRulPrmStroke::MakeSub19() {
  Begin(19, "GetChordNum");
  Lines({"#sub:19", "#name:GetChordNum", "; the number of notes of the given note's chord, from its chord head",
         "#in1:_evnt1", "#val3:_evnt1.Prob127", "#func1:CKadelSrchGetNoteInfo( _evnt1, 8, &_val1)",
         "#func2:CKadelSrchProbWrkPre2( 127, _evnt1, &_evnt2, &_val2)",
         "#func3:CKadelSrchGetNoteInfo( _evnt2, 8, &_val4)", "#func4:CKadelSrchSelSw( _val3, _val4, _val1, &_val5)",
         ";", "#out1:_val5"});
  return 1;
}

// The last note is the one just before the next head or, with no further head, the last note of
// all. With heads at notes 1, 4 and 7 of 9, note 5 gives 4 and 6, and note 8 gives 7 and 9.
int CKadelRulPrmStroke::MakeSub20() {
  Begin(20, "GetChordEvnt");
  Lines({"#sub:20", "#name:GetChordEvnt", "; the first and the last note of the given note's chord", "#in1:_evnt1",
         "#val1:_evnt1.Prob127", "#func1:CKadelSrchProbWrkPre2( 127, _evnt1, &_evnt4, &_val2)",
         "#func2:CKadelSrchSelEvntSw( _val1, _evnt4, _evnt1, &_evnt2)",
         "#func3:CKadelSrchProbWrkNext2( 127, _evnt2, &_evnt5, &_val3)",
         ";;#evnt7:_evnt5.WrkPre", "#func6:CKadelSrchWrkPreNum( _evnt5, 1, &_evnt7)",
         "#func4:CKadelSrchWrkLastEvnt( &_evnt6)", "#func5:CKadelSrchSelEvntSw( _val3, _evnt6, _evnt7, &_evnt3)",
         ";", "#out1:_evnt2", "#out2:_evnt3"});
  return 1;
}

// The lowest voice's notes on the bass strings, outside the chords the stroke plays.
int CKadelRulPrmStroke::MakeSet173() {
  Begin(173, "evaBaseGen");
  Lines({"#set:173", "#name:evaBaseGen", "#dir:0", "; the bass line: lowest-voice notes on the lower strings, not in a stroked chord"});
  Line("#val13:%d", static_cast<int>(static_cast<int8_t>(m_BaseGenMin)));
  // CKadelSrchBreak ends the rule for this note on 0. With a minimum of 4, a CKadelSrchGetGen
  // value of 3 makes _val16 0 and stops, while 4 goes on. The factor (1-_val4) keeps the second
  // chord test to notes that are not heads; without it a stroked chord would also shut out the
  // head that follows it.
  Lines({"#val1:_thisEvnt.Prob167", "#val2:_thisEvnt.Prob176", "#val3:_val1 + _val2", "#func1:CKadelSrchBreak( _val3)",
         "#func9:CKadelSrchGetGen( _thisEvnt, &_val14)", "#func10:CKadelSrchValLess( _val14, _val13, &_val15)",
         "#val16:1 - _val15", "#func11:CKadelSrchBreak( _val16)", "#val4:_thisEvnt.Prob127", "#val5:_thisEvnt.Prob146",
         "#val9:1 - (_val4*_val5)", "#func6:CKadelSrchBreak( _val9)",
         "#func7:CKadelSrchProbWrkPre2( 127, _thisEvnt, &_evnt2, &_val10)", "#val11:_evnt2.Prob146",
         "#val12:1 - ((1-_val4)*_val11)", "#func8:CKadelSrchBreak( _val12)", "#prob:1"});
  return 1;
}

// A bass note rings on up to the next one unless a phrase break lies between them.
int CKadelRulPrmStroke::MakeSet174() {
  Begin(174, "stretchBaseGen");
  Lines({"#set:174", "#name:stretchBaseGen", "#dir:0", "; each bass note held up to the next within a phrase"});
  Line("#val4:%d", static_cast<int>(Beat().constantGap));
  Line("#val8:_thisEvnt.Prob22 * %5.2lf", m_PhraseCutRate);
  // The last bass note has no next one and stays as it is. Take a start of 0, the next bass note
  // at 960, a constant gap of 10 and a _val8 of 480: a length of 600 leaves a rest of 360 and
  // becomes 950, while a length of 300 leaves 660 and is kept. An overlapping note has a negative
  // rest, passes too and is shortened.
  Lines({"#val1:_thisEvnt.Prob173", "#func1:CKadelSrchBreak( _val1)",
         "#func2:CKadelSrchProbWrkNext2( 173, _thisEvnt, &_evnt1, &_val2)", "#func3:CKadelSrchBreak( _val2)",
         "#func4:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val3)", "#func9:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val9)",
         "#func5:CKadelSrchGetNoteInfo( _evnt1, 0, &_val5)", "#val10:_val5 - _val3 - _val9",
         "#func10:CKadelSrchValLess( _val10, _val8, &_val11)", "#func11:CKadelSrchBreak( _val11)",
         "#val6:_val5 - _val3 - _val4", "#func7:CKadelSrchValMore( _val6, 0, &_val7)", "#func8:CKadelSrchBreak( _val7)",
         "#prob:1", "#func6:CKadelSrchPutNoteInfo( _thisEvnt, 1, _val6)"});
  return 1;
}

// Each chord's number within its measure, for the mutes by place.
int CKadelRulPrmStroke::MakeSet135() {
  Begin(135, "CntChordInMeas");
  // The function numbers are labels, not an order: func29 stores _val5, so it must stand after
  // func31, which makes _val4. A head that is its measure's first event takes 0 instead of the
  // global and gets 1; the next heads get 2, 3 and so on.
  Lines({"#set:135", "#name:CntChordInMeas", "#dir:0", "; the chord's number in its measure, from 1; the count lives in global 1",
         "#val18:_thisEvnt.Prob127", "#func34:CKadelSrchBreak( _val18)",
         "#func32:CKadelSrchMstrMeter( _thisEvnt.Time, &_val9, &_val10)", "#func33:CKadelSrchPow( 2, _val10, &_val17)",
         "#val8:1920 / _val17", "#func28:CKadelSrchGetGlobal( 1, &_val7)",
         "#func22:CKadelSrchWrkFirstEvntMeas( _thisEvnt, &_evnt11)",
         "#func30:CKadelSrchIsSameEvnt( _thisEvnt, _evnt11, &_val6)", "#func31:CKadelSrchSelSw( _val6, _val7, 0, &_val4)",
         "#val5:_val4 + 1", "#func29:CKadelSrchPutGlobal( 1, _val5)", "#prob:(_val4 + 1)"});
  return 1;
}

// The mean velocity of each stroked chord, and the loudest and softest mean so far (globals 4, 5).
int CKadelRulPrmStroke::MakeSet155() {
  Begin(155, "checkVeloRngMean");
  // With no stroked chord before this one _val1 is 0, and the range opens at 0 for the largest and
  // 127 for the smallest, so the first mean sets both. Means of 85 and then 70 leave 85 in global
  // 4 and 70 in global 5. Only the last stroked chord has _val12 at 1, so the debug lines show the
  // final range.
  Lines({"#set:155", "#name:checkVeloRngMean", "#dir:0", "; the mean velocity of a stroked chord",
         "#val13:_thisEvnt.Prob146", "#func16:CKadelSrchBreak( _val13)",
         "#func1:CKadelSrchProbWrkPre( 146, &_evnt10, &_val1)", "#func2:CKadelSrchGetGlobal( 4, &_val2)",
         "#func3:CKadelSrchGetGlobal( 5, &_val3)", "; the first stroked chord starts the range afresh",
         "#func4:CKadelSrchSelSw( _val1, 0, _val2, &_val4)", "#func5:CKadelSrchSelSw( _val1, 127, _val3, &_val5)",
         "#func6:CKadelSrchPutGlobal( 4, _val4)", "#func7:CKadelSrchPutGlobal( 5, _val5)", "#sub19( _thisEvnt, &_val14)",
         "#func17:CKadelSrchClrAllArrayEvnt()", "#func18:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, _val14, &_val15)"});
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 19 + k, k, 1 + k);
  // The velocities land in _val16 to _val21, the names that the sum in _val8 spells out, so the
  // loops and the sum must change together. Six notes at 80, 82, 84, 86, 88 and 90 add up to 510
  // and give 85.
  for (int k = 0; k < 6; ++k) Line("#func%d:CKadelSrchGetNoteInfo( _evnt%d, 3, &_val%d)", 25 + k, 1 + k, 16 + k);
  // The labels: the largest and the smallest mean velocity (Shift-JIS).
  Lines({"#val8:(_val16+_val17+_val18+_val19+_val20+_val21)/_val14", "#func9:CKadelSrchValMore( _val8, _val4, &_val6)",
         "#func11:CKadelSrchSelSw( _val6, _val4, _val8, &_val9)", "#func13:CKadelSrchPutGlobal( 4, _val9)",
         "#func10:CKadelSrchValLess( _val8, _val5, &_val7)", "#func12:CKadelSrchSelSw( _val7, _val5, _val8, &_val10)",
         "#func14:CKadelSrchPutGlobal( 5, _val10)", "#func15:CKadelSrchProbWrkNext( 146, &_evnt11, &_val11)",
         "#val12:1 - _val11", "#prob:_val8",
         "#exp1:_val12:CKadelExpDebug_i2( 1{_thisEvnt}, \"velo\x95\xBD\x8B\xCF\x82\xCC\x8D\xC5\x91\xE5\x92l\", _val9)",
         "#exp2:_val12:CKadelExpDebug_i2( 1{_thisEvnt}, \"velo\x95\xBD\x8B\xCF\x82\xCC\x8D\xC5\x8F\xAC\x92l\", _val10)"});
  return 1;
}
