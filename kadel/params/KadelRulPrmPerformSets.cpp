// The rule sets of the pedal, strings, tempo and timbre groups.
#include <cstdio>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmPerform.h"
#include "kadel/rules/search/KadelSrchEvnt.h"

bool CKadelRulPrmPedal::BuildSet(int number) {
  switch (number) {
    case 180: MakePedalIncChordNum(); return true;
    case 181: MakePedalOff2deg(); return true;
    case 182: MakePedalOffLowShort(); return true;
    case 183: MakePedalOffLastEvnt(); return true;
    case 184: MakeExecPedalOn(); return true;
    case 185: MakeExecPedalOff(); return true;
    case 186: MakePedalLowOnOff(); return true;
    case 187: MakePedalOffShorten(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// The pedal changes where the number of notes sounding in harmony grows (kept in global 5).
int CKadelRulPrmPedal::MakePedalIncChordNum() {
  Begin(180, "pedalIncChordNum");
  Lines({"#set:180", "#name:PedalIncChordNum", "#dir:0", "; the pedal changes where the harmony gains notes;",
         "; sets 184 and 185 act on it", "#val1:_thisEvnt.Prob22"});
  Line("#val2:_val1 * %5.2lf", Beat().harmonyTolerance);
  // The first event has no predecessor, so _val4 = 1 clears the array and makes _val8 0 in place
  // of the count left in global 5. Later events compare with the count stored at the event before:
  // 3 after 2 hits, 3 after 3 does not. Global 5 is read before it is overwritten; the other order
  // would compare the count with itself.
  Lines({"; the first event clears the array", "#func1:CKadelSrchIsWrkPre( _thisEvnt, &_val3)", "#val4:1 - _val3",
         "#func2:CKadelSrchClrAllArrayEvntType( _val4)", "#func3:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, 1, &_val5)",
         "#func4:CKadelSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary1, &_val6)", "#func5:CKadelSrchGetGlobal( 5, &_val7)",
         "#func6:CKadelSrchSelSw( _val4, _val7, 0, &_val8)", "#func7:CKadelSrchValMore( _val6, _val8, &_val9)",
         "#func8:CKadelSrchPutGlobal( 5, _val6)", "#prob:_val9"});
  return 1;
}

// The pitch classes played so far are bits 0 (C) to 11 (B) of global 4; a note a second or
// less from one of them changes the pedal, below the key limit, and the first note always.
int CKadelRulPrmPedal::MakePedalOff2deg() {
  Begin(181, "PedalOff2deg");
  Lines({"#set:181", "#name:PedalOff2deg", "#dir:0", "; the pedal changes on a second against the notes held"});
  Line("#val14:%d", m_CloseIntvKey);
  // _val1 is 0 on the first event, which selects 0 and discards the bits of an earlier run. The
  // key limit is exclusive, so with 127 in _val14 key 126 passes and 127 does not.
  Lines({"#func1:CKadelSrchIsWrkPre( _thisEvnt, &_val1)", "#func2:CKadelSrchGetGlobal( 4, &_val2)",
         "#func3:CKadelSrchSelSw( _val1, 0, _val2, &_val24)", "#func4:CKadelSrchPutGlobal( 4, _val24)",
         "#func21:CKadelSrchValLess( _thisEvnt.Key, _val14, &_val19)", "#func5:CKadelSrchRem( _thisEvnt.Key, 12, &_val4)"});
  static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int b = 0; b < 12; ++b) Line("#func%d:CKadelSrchGetBit( _val24, %d, &_val%d)  ; %s", 22 + b, b, 28 + b, kNames[b]);
  // Numbers of the twelve result values, one per pitch class. The sum after the loop names the
  // same twelve, so the two lists have to change together.
  static constexpr int kValue[12] = {5, 8, 11, 13, 16, 18, 21, 23, 69, 71, 73, 75};
  for (int k = 0; k < 12; ++k) {
    Line("; thisEvnt.Key = %s", kNames[k]);
    Line("#func%d:CKadelSrchValCmp( _val4, %d, 0, &_val%d)", 6 + k, k, 40 + k);
    // The _val of 40 + k is 1 when this note has pitch class k; it is multiplied by the bits two
    // and one below and one and two above. For C (k = 0) these are _val38, _val39, _val29 and
    // _val30: A#, B, C# and D. Adding 10 and 11 before the remainder wraps around the octave
    // without a negative index. The note's own pitch class is not counted.
    Line("#val%d:_val%d * (_val%d+_val%d+_val%d+_val%d)", kValue[k], 40 + k, 28 + (k + 10) % 12, 28 + (k + 11) % 12,
         28 + (k + 1) % 12, 28 + (k + 2) % 12);
  }
  Lines({"#val25:_val5+_val8+_val11+_val13+_val16+_val18+_val21+_val23+_val69+_val71+_val73+_val75",
         "#func18:CKadelSrchLim( _val25, 1, 0, &_val27)", "#val26:_val19 * _val27",
         "; this note's pitch class into the global value"});
  for (int k = 0; k < 12; ++k)
    Line("#func%d:CKadelSrchSelSw( _val%d, %d, _val%d, &_val%d)", 34 + k, k == 0 ? 24 : 51 + k, k, 40 + k, 52 + k);
  // The first event joins after the key limit has been applied to _val26, so it hits even on a key
  // above the limit.
  Lines({"#func46:CKadelSrchPutGlobal( 4, _val63)", ";;#val9:_thisEvnt.Prob127", "#val9:1 - _val1  ; the first event",
         "#func20:CKadelSrchSelType( 0, _val9, _val26, &_val3)", "#prob:_val3"});
  return 1;
}

// Hits on a note that is both below the key limit and shorter than the given part of _val5: with a
// rate of 0.25 and _val5 = 480 it must be shorter than 120. Set 184 then holds the pedal up at
// this note and set 185 lifts it.
int CKadelRulPrmPedal::MakePedalOffLowShort() {
  Begin(182, "PedalOffLowShort");
  Lines({"#set:182", "#name:PedalOffLowShort", "#dir:1", "; the pedal lifts at a low short note",
         "#val5:_thisEvnt.Prob22"});
  Line("#val1:%d", m_ShortLowKey);
  Line("#val2:_val5 * %5.2lf", m_ShortLowLenRate);
  Lines({"#func1:CKadelSrchNoteInfoValLess( _thisEvnt, 2, _val1, &_val3)", "#func2:CKadelSrchBreak( _val3)",
         "#func3:CKadelSrchNoteInfoValLess( _thisEvnt, 1, _val2, &_val4)", "#func4:CKadelSrchBreak( _val4)",
         "#prob:1"});
  return 1;
}

int CKadelRulPrmPedal::MakePedalOffLastEvnt() {
  Begin(183, "PedalOffLastEvnt");
  Lines({"#set:183", "#name:PedalOffLastEvnt", "#dir:0", "; the pedal lifts after the last note before a rest"});
  Line("#val7:%5.2lf", m_LastEvntRestRate);
  Lines({"#val6:_thisEvnt.Prob22"});
  Line("#val1:_val6 * %5.2lf", m_LastEvntRelRate);
  Line("#val11:%5.2lf", Beat().harmonyTolerance);
  // _val8 is nonzero when _val9 reaches the rest limit or when no further hit of set 127 follows;
  // either lets the rule go on. _val15 is what remains of _evnt2 counted from this note: a length
  // of 960 begun 240 earlier leaves 720. With _val14 at 0 this note's own length is used instead.
  // The pedal-off is sent from here, as sets 184 and 185 do not read this set's result.
  Lines({"#val12:_val6*_val11", "#val9:_thisEvnt.Prob19", "#func4:CKadelSrchValLess( _val9, _val7, &_val10)",
         "#func1:CKadelSrchProbWrkNext2( 127, _thisEvnt, &_evnt1, &_val2)", "#val8:(1-_val10) + (1-_val2)",
         "#func2:CKadelSrchBreak( _val8)", "; notes in harmony that end later", "#func7:CKadelSrchClrAllArrayEvnt()",
         "#func5:CKadelSrchPutArrayEvntHarmo( thisEvnt,_val12, &_val3)", "#func6:CKadelSrchSortArrayEvntType( 9, &_val14)",
         "#func8:CKadelSrchGetArrayEvnt( 0, &_evnt2)", "#func3:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val4)",
         "#func9:CKadelSrchGetNoteInfo( _evnt2, 1, &_val13)", "#val15:_val13-(_thisEvnt.Time-_evnt2.Time)",
         "#func10:CKadelSrchSelSw( _val14, _val4, _val15, &_val16)", "#val5:_val16 + _val1", "#prob:1",
         "#exp1:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 3, 64, _val5, 0, 0)  ; PedalOff",
         "#exp2:_val8:CKadelExpDebug_i2( 1{_thisEvnt}, \"val14\", _val14)",
         "#exp3:_val8:CKadelExpDebug_i2( 1{_thisEvnt}, \"val15\", _val15)"});
  return 1;
}

// Sums the results of the deciding sets, so these have to run before it. A hit of 182 or 187 makes
// _val8 nonzero and stops the rule; otherwise the limit turns two or three hits into a plain 1.
int CKadelRulPrmPedal::MakeExecPedalOn() {
  Begin(184, "execPedalOn");
  Lines({"#set:184", "#name:execPedalOn", "; the pedal goes down where sets 180, 181 or 186 hit, unless 182 or 187 did",
         "#val6:_thisEvnt.Prob182", "#val7:_thisEvnt.Prob187", "#val8:_val6 + _val7",
         "#func2:CKadelSrchValCmp( _val8, 0, 0, &_val9)", "#func3:CKadelSrchBreak( _val9)", "#val2:_thisEvnt.Prob181",
         "#val3:_thisEvnt.Prob180", "#val4:_thisEvnt.Prob186", "#val5:_val2 + _val3 + _val4",
         "#func1:CKadelSrchLim( _val5, 1, 0, &_val1)", "#prob:_val1",
         "#exp1:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 3, 64, 40, 0, 127)  ; PedalOn"});
  return 1;
}

// Takes the same hits as set 184 plus those of 182 and 187. The lift is placed at -10 and set
// 184's press at 40, so a note with both gets the lift first and then the new press; the other
// order would leave the pedal up.
int CKadelRulPrmPedal::MakeExecPedalOff() {
  Begin(185, "execPedalOff");
  Lines({"#set:185", "#name:execPedalOff", "; the pedal lifts where any deciding set hit", "#val2:_thisEvnt.Prob181",
         "#val3:_thisEvnt.Prob182", "#val4:_thisEvnt.Prob180", "#val7:_thisEvnt.Prob186", "#val5:_thisEvnt.Prob187",
         "#val6:_val2 + _val3 + _val4 + _val7 + _val5", "#func1:CKadelSrchLim( _val6, 1, 0, &_val1)", "#prob:_val1",
         "#exp1:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 3, 64, -10, 0, 0)  ; PedalOff"});
  return 1;
}

int CKadelRulPrmPedal::MakePedalLowOnOff() {
  Begin(186, "PedalLowOnOff");
  // Notes within 0.04 of _val5 count as one chord, 19.2 when _val5 is 480. The first note after
  // sorting is tested, and the bound is exclusive: key 48 hits, 49 does not.
  Lines({"#set:186", "#name:PedalLowOnOff", "#dir:0", "; the pedal changes at a chord with a low bass note",
         "#val5:_thisEvnt.Prob22", "#val1:49", "#val4:_val5 * 0.04", "#val6:_thisEvnt.Prob127", "#val7:1-_val6",
         "#func3:CKadelSrchClrAllArrayEvnt()", "#func4:CKadelSrchPutArrayEvntChord( _thisEvnt, _val4, &_val8)",
         "#func5:CKadelSrchSortArrayEvntType( 0, &_val9)", "#func6:CKadelSrchGetArrayEvnt( 0, &_evnt1)",
         "#func1:CKadelSrchNoteInfoValLess( _evnt1, 2, _val1, &_val3)", "#func2:CKadelSrchBreak( _val3)", "#prob:1"});
  return 1;
}

int CKadelRulPrmPedal::MakePedalOffShorten() {
  Begin(187, "PedalOffShorten");
  Lines({"#set:187", "#name:PedalOffShorten", "#dir:0", "; the pedal lifts at a note shortened beyond the gap"});
  Line("#val4:%d", static_cast<int>(zep::kadel::srch::Trunc(Beat().constantGap)));
  // The gap is scaled by the tempo so that it lasts the same time: 30 ticks at tempo 125 become 60
  // at 250. With Dur 480 and a gap of 30, a length below 450 hits.
  Lines({"#func2:CKadelSrchMstrTempo( _thisEvnt.Time, &_val5)", "#val3:_val4*(_val5/125)",
         "#val7:_thisEvnt.Dur - _val3", "#func4:CKadelSrchInt( _val7, &_val1)",
         "#func1:CKadelSrchNoteInfoValLess( _thisEvnt, 1, _val1, &_val2)", "#prob:_val2",
         ";#func3:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val6)"});
  return 1;
}

// Each note of a chord of up to eight notes takes the change for the chord's size; only one of
// the size flags 11 to 14 is 1.
int CKadelRulPrmStrumTime::MakeStrVeloChordNum() {
  Begin(107, "strVeloChordNum");
  Lines({"#set:107", "#name:strVeloChordNum", "#dir:0", "; the velocity of a chord's notes by the chord's size"});
  Line("#val1:%d", m_Velo1);
  Line("#val5:%d", m_Velo2);
  Line("#val6:%d", m_Velo3);
  Line("#val7:%d", m_Velo4);
  // The break on set 127's result leaves one run per chord, and that run changes the chord's notes
  // itself; running at each of them would add the change several times. In a chord of three _val13
  // alone is 1, so with m_Velo3 = -9 a velocity of 90 becomes 81. The second note has no _val1
  // term, since a single note has no second.
  Lines({"#val8:_thisEvnt.Prob127  ; cntChordNum", "#func3:CKadelSrchBreak( _val8)",
         "#sub19( _thisEvnt, &_val9)  ; GetChordNum", "#sub20( _thisEvnt, &_evnt1, &_evnt2)  ; GetChordEvnt",
         "#func7:CKadelSrchValCmp( _val9, 1, 0, &_val11)", "#func8:CKadelSrchValCmp( _val9, 2, 0, &_val12)",
         "#func9:CKadelSrchValCmp( _val9, 3, 0, &_val13)", "#func10:CKadelSrchValMore( _val9, 3, &_val14)",
         "#func4:CKadelSrchClrAllArrayEvnt()", "#func5:CKadelSrchPutArrayEvntAreaEvnt( _evnt1, _evnt2, &_val10)",
         "; the first note", "#func6:CKadelSrchGetArrayEvnt( 0 , &_evnt3)",
         "#func1:CKadelSrchGetNoteInfo( _evnt3, 3, &_val2)",
         "#val3:_val2 + (_val1*_val11) + (_val5*_val12) + (_val6*_val13) + (_val7*_val14)",
         "#func2:CKadelSrchPutNoteInfo( _evnt3, 3, _val3)", "; the second note",
         "#func11:CKadelSrchGetArrayEvnt( 1 , &_evnt4)", "#func12:CKadelSrchGetNoteInfo( _evnt4, 3, &_val15)",
         "#val16:_val15 + (_val5*_val12) + (_val6*_val13) + (_val7*_val14)",
         "#func13:CKadelSrchPutNoteInfo( _evnt4, 3, _val16)"});
  static constexpr int kRead[6] = {4, 18, 20, 22, 24, 26};
  for (int p = 2; p < 8; ++p) {
    // The third note reads into _val4 but writes to _val17, because _val5 already holds m_Velo2.
    // The functions run on from 14 to 31, three per note.
    const int func = 14 + 3 * (p - 2), evnt = p + 3, read = kRead[p - 2], value = p == 2 ? 17 : read + 1;
    Line("; note %d", p + 1);
    Line("#func%d:CKadelSrchGetArrayEvnt( %d , &_evnt%d)", func, p, evnt);
    Line("#func%d:CKadelSrchGetNoteInfo( _evnt%d, 3, &_val%d)", func + 1, evnt, read);
    Line("#val%d:_val%d + (_val6*_val13) + (_val7*_val14)", value, read);
    Line("#func%d:CKadelSrchPutNoteInfo( _evnt%d, 3, _val%d)", func + 2, evnt, value);
  }
  // The velocities have been written straight into the notes, and the expression line is a comment
  // in the rule text.
  Lines({"#prob:1", ";#exp1:CKadelExpVeloRel( 1{_thisEvnt}, _val1)"});
  return 1;
}

bool CKadelRulPrmTempo::BuildSet(int number) {
  switch (number) {
    case 160: MakeInitTempo(); return true;
    case 161: MakeRit1(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

int CKadelRulPrmTempo::MakeInitTempo() {
  Begin(160, "initTempo");
  // Just the first note of the range passes the break. The tempo and meter are read at that note's
  // time, but the event is placed at _val2 from the processing area.
  Lines({"#set:160", "#name:initTempo", "#dir:0", "; a tempo event at the start of the range, on the first note",
         "#func2:CKadelSrchIsWrkPre( _thisEvnt, &_val5)", "#val6:1 - _val5", "#func3:CKadelSrchBreak( _val6)",
         "#func1:CKadelSrchProcArea( &_val2, &_val3)", "#func4:CKadelSrchMstrTempo( _thisEvnt.Time, &_val1)",
         "#func5:CKadelSrchMstrMeter( _thisEvnt.Time, &_val8, &_val9)", "#func6:CKadelSrchPow( 2, _val9, &_val4)",
         "#prob:1", "#val7:480/_val4*_val1", "#func7:CKadelSrchTimeToMeas( _val2, &_str1)",
         "#exp1:Mstr:CKadelExpTempoAbs( 0, _str1, _val4, _val7)"});
  return 1;
}

// Slows down over the given measures before the last note, never before time 0, then returns
// to the tempo after it.
int CKadelRulPrmTempo::MakeRit1() {
  Begin(161, "rit1");
  Lines({"#set:161", "; a ritardando at the end of the range", "#name:rit1", "#dir:0"});
  Line("#val1:%5.2lf", m_RitLength);
  Line("#val9:100 * %5.2lf", m_RitTempoRate);
  // The last note alone passes. In 4/4 a beat is 1920 / 4 = 480 and a measure 4 * 480 = 1920, so a
  // length of 1.0 starts the slowdown 1920 before the last note. With that note at 960 the result
  // is -960, which the limit raises to 0.
  Lines({"#func3:CKadelSrchIsWrkNext( _thisEvnt, &_val7)", "#val8:1 - _val7", "#func4:CKadelSrchBreak( _val8)",
         "#func1:CKadelSrchMstrMeter( _thisEvnt.Time, &_val2, &_val3)", "#func2:CKadelSrchPow( 2, _val3, &_val4)",
         "#val5:1920 / _val4", "#val6:_val2 * _val5", "#val13:_thisEvnt.Time",
         "#func10:CKadelSrchTimeToMeas( _val13, &_str2)", "#val12:_val13 - (_val6 * _val1)",
         "#func9:CKadelSrchLim( _val12, 0, _val13, &_val14)", "#func11:CKadelSrchTimeToMeas( _val14, &_str3)",
         "#val15:_thisEvnt.Time + _thisEvnt.Dur", "#func12:CKadelSrchTimeToMeas( _val15, &_str4)",
         "#val16:_val15 + 1", "#func13:CKadelSrchTimeToMeas( _val16, &_str5)", "#prob:1"});
  Line("#exp1:Mstr:CKadelExpTempoRelCrv( 0, _str3, _str2, 100, _val9, %d, 10)", m_RitCurve);
  // The change is relative, so the inverse percentage undoes it: 10000 / 50 = 200. _val9 must
  // therefore not be 0, which also rules out a rate that rounds to 0.00. The step runs from the
  // note's end to one tick later.
  Lines({"; back to the tempo after the last note", "#val10:10000/_val9",
         "#exp2:Mstr:CKadelExpTempoRelCrv( 0, _str4, _str5, _val10, _val10, 0, 10)"});
  return 1;
}

bool CKadelRulPrmFilterEg::BuildSet(int number) {
  // The maker's int becomes the result, so its 1 reports the set as built.
  if (number == 122) return MakeFilterEG();
  return CKadelRulPrm::BuildSet(number);
}

// The four timbre offsets at the first note, each sent as 64 plus the offset.
int CKadelRulPrmFilterEg::MakeFilterEG() {
  Begin(122, "Filter_EG");
  Lines({"#set:122", "; the timbre at the part's start", "#name:Filter_EG", ";", "#dir:1",
         "#func1:CKadelSrchIsPre( _thisEvnt, &_val1)", "#prob:1-_val1"});
  // An offset of 0 sends 64 and -10 sends 54. Nothing is clamped here, so offsets have to stay
  // within -64 to 63 to give 0 to 127. The four messages sit at -50, -45, -40 and -35, apart from
  // each other and ahead of the note.
  Line("#exp1:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 74, -50, -5, %d)  ; brightness", m_Brightness + 64);
  Line("#exp2:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 71, -45, -5, %d)  ; harmonic content",
       m_Harmonic + 64);
  Line("#exp3:CKadelExpStresContCcNoteCreAbs2( 1{_thisEvnt}, 1, 73, -40, -5, %d)  ; attack time", m_Attack + 64);
  Line("#exp4:CKadelExpPackNrpnNoteCreAbs( 1{_thisEvnt}, 1, 1, 100, -35, %d)  ; release time", m_Release + 64);
  return 1;
}
