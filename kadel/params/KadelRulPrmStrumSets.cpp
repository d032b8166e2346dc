// The strings group's time-shift sets and subroutines: strings, choir and pad notes move ahead
// by a voice's and a length's amount, with release, attack and gain changes per voice.
#include <cstdio>
#include <string>

#include "kadel/params/KadelRulPrmPerform.h"

namespace {

// A voice's nine numbers, ticks at tempo 120: length thresholds 1 and 2, the longer and the
// shorter shift, the minimum release rate, the minimum duration, the default release and attack
// rates and the gain.
using Numbers = int[9];
// Per subroutine 13, 14, 15: the numbers of voices 1, 2, 9 and 12; the other voices repeat one
// of them.
constexpr Numbers kVoice1[3] = {{190, 110, 38, 26, -5, 84, 26, 0, 0},
                                {220, 120, 49, 40, 28, 90, 30, 7, 0},
                                {220, 160, 89, 82, 32, 160, 36, 10, 0}};
// In each row threshold 1 must stay above threshold 2, because StrTimeShift divides by their
// difference. This table also serves the voices that have no case in VoiceNumbers.
constexpr Numbers kVoice2[3] = {{206, 124, 44, 32, -8, 90, 0, 0, 60},
                                {360, 124, 100, 78, 2, 260, 22, 14, 62},
                                {1440, 200, 140, 110, 8, 400, 40, 24, 64}};
constexpr Numbers kVoice9[3] = {{206, 104, 79, 66, -9, 180, -6, -12, 108},
                                {380, 200, 96, 80, -8, 240, -2, -4, 110},
                                {720, 255, 130, 90, -6, 300, 0, 0, 112}};
constexpr Numbers kVoice12Sub13 = {206, 104, 79, 66, -6, 180, -4, -16, 108};
// Indexed by registration number less 1; the first seven also follow programs 48 to 54 in
// MakeGetTimeShiftLib. The names go only into the comments of the rule text.
const char* const kVoiceNames[13] = {"Strings1", "Strings2", "SynStr1", "SynStr2", "ChoirAah", "VoiceOoh", "SynVoice",
                                     "S.Strings", "S.SlwStr", "S.Choir", "Slow Str", "LegatoSt", "Memory"};
const char* const kColumns[9] = {"length threshold 1", "length threshold 2", "longer shift", "shorter shift",
                                 "minimum release rate", "minimum duration", "default release rate",
                                 "default attack rate", "Amplitude Gain"};

// The table index must be 0 to 2, as GetTimeShiftPrm passes it. The result points into the
// constant tables, so the caller does not own it.
const int* VoiceNumbers(int voice, int table) {
  switch (voice) {
    case 1: case 8: case 11: return kVoice1[table];
    case 9: return kVoice9[table];
    case 12: return table == 0 ? kVoice12Sub13 : kVoice9[table];
    default: return kVoice2[table];
  }
}

}  // namespace

bool CKadelRulPrmStrumTime::BuildSet(int number) {
  switch (number) {
    case 107: MakeStrVeloChordNum(); return true;
    case 190: MakeStrTimeShift1(); return true;
    case 191: MakeStrTimeShift2(); return true;
    case 192: MakeStrTimeShift3(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

bool CKadelRulPrmStrumTime::BuildSub(int number) {
  switch (number) {
    case 12: MakeGetTimeShiftLib(); return true;
    case 13: MakeGetTimeShiftPrm1(); return true;
    case 14: MakeGetTimeShiftPrm2(); return true;
    case 15: MakeGetTimeShiftPrm3(); return true;
    default: return CKadelRulPrm::BuildSub(number);
  }
}

int CKadelRulPrmStrumTime::MakeStrTimeShift1() { return StrTimeShift(0); }
int CKadelRulPrmStrumTime::MakeStrTimeShift2() { return StrTimeShift(1); }
int CKadelRulPrmStrumTime::MakeStrTimeShift3() { return StrTimeShift(2); }

// Length class `which` (0 below 480 corrected ticks, 1 below 960, 2 the rest); each set marks
// the later ones done for the notes it takes.
int CKadelRulPrmStrumTime::StrTimeShift(int which) {
  const int number = 190 + which;
  char name[32];
  std::snprintf(name, sizeof name, "strTimeShift%d", which + 1);
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:1", "; strings, choir and pad notes move ahead by their voice's and length's amount;",
         "; each length class goes to a track of its own", "#sub12( _thisEvnt, &_val20 )"});
  // Only the first set tests for voice number 0. It marks the note done for sets 191 and 192
  // before the break, since nothing after a failed break runs, so set 190 has to come before the
  // other two.
  if (which == 0)
    Lines({"#func1:CKadelSrchValCmp( _val20, 0, 0, &_val21)  ; not a registered voice",
           "#func2:CKadelSrchSetSearched( _val21, _thisEvnt, 191)",
           "#func3:CKadelSrchSetSearched( _val21, _thisEvnt, 192)", "#func4:CKadelSrchBreak( _val20)"});
  if (which < 2) Line("#val22:%d", which == 0 ? 480 : 960);
  // _val27 is the length as it would be at tempo 120, the unit of the number tables. At tempo 60
  // _val25 is 2, so 300 ticks count as 600 and fall into class 1. Dividing by _val25 further down
  // turns table ticks back into real ones.
  Lines({"#val23:_thisEvnt.Time", "#func5:CKadelSrchMstrTempo( _val23, &_val24)", "#val25:120/_val24",
         "#func6:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val26)", "#val27:_val26*_val25"});
  if (which < 2) {
    // Set 191 tests only for below 960, as set 190 has already marked the notes below 480 done for
    // it; the last set takes what is left without a test.
    Lines({"#func7:CKadelSrchValLess( _val27, _val22, &_val28)"});
    if (which == 0) Lines({"#func8:CKadelSrchSetSearched( _val28, _thisEvnt, 191)"});
    Lines({"#func9:CKadelSrchSetSearched( _val28, _thisEvnt, 192)", "#func10:CKadelSrchBreak( _val28)"});
  }
  Line("#sub%d( _val20, &_val1, &_val2, &_val3, &_val4, &_val5, &_val6, &_val7, &_val8, &_val9 )", 13 + which);
  // Lengths up to threshold 2 get the shorter shift, those from threshold 1 the longer one, and
  // those between lie on a straight line. For voice 1 in set 190 a corrected length of 150 gives
  // 26 + 12 * 40 / 80 = 32 ticks; at tempo 60 the start then moves ahead by 16.
  Lines({"#func11:CKadelSrchValLess( _val27, _val1, &_val15)", "#func12:CKadelSrchValMore( _val27, _val2, &_val16)",
         "#val17:(_val4*(1-_val16))+(_val3*(1-_val15))",
         "#val18:(_val4+((_val3-_val4)*(_val27-_val2)/(_val1-_val2)))*(_val15*_val16)",
         "#val19:_val17+_val18  ; this note's shift", "#func13:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val30)",
         "#val31:_val30-(_val19/_val25)", "#func14:CKadelSrchPutNoteInfo( _thisEvnt, 0, _val31)",
         "#val33:((_val19*(_val27-_val2)/(_val1-_val2))*(_val15*_val16))+(_val19*(1-_val16))",
         "#val34:_val26+(_val33/_val25)", "#val35:_val6/_val25", "#func15:CKadelSrchSelType( 0, _val34, _val35, &_val32)",
         "#func16:CKadelSrchPutNoteInfo( _thisEvnt, 1, _val32)",
         "#val36:(((_val7-_val5)*(_val27-_val2)/(_val1-_val2))*(_val15*_val16))+((_val7-_val5)*(1-_val16))",
         "#val37:64+_val7-_val36", "#val38:_val32-(_val19/_val25)-(5/_val25) "});
  Line("#val39:_val32-(_val19/_val25)+(%d/_val25)", which == 0 ? 15 : 40);
  // Rates are offsets from 64, so an attack of -12 becomes 52. A gain or attack of 0 turns its own
  // line off through _val51 or _val53. _val62 needs voice 4 and a positive attack: 24 in set 192
  // gives _val63 = 64 + 18 = 82.
  Lines({"#val43:64+_val7 ", "#val40:64+_val8", "#val41:0-((_val19+5)/_val25)",
         "#func17:CKadelSrchValCmp( _val9, 0, 0, &_val50)", "#val51:1-_val50 ",
         "#func18:CKadelSrchValCmp( _val8, 0, 0, &_val52)", "#val53:1-_val52 ",
         "#func31:CKadelSrchValCmp( _val20, 4, 0, &_val60)  ; SynStr2", "#func32:CKadelSrchValMore( _val8, 0, &_val61)",
         "#val62:_val60*_val61"});
  Line("#func30:CKadelSrchPutGen( _thisEvnt, %d)", which);
  // Notes below threshold 1 get two release changes, _val37 and then the default _val43, 20 ticks
  // apart at tempo 120 in set 190 and 45 in the others. Longer notes get the default alone,
  // through _val42.
  Lines({"#prob:1", "#exp1:_val15:CKadelExpStresContCcNoteCreAbs2(1{_thisEvnt}, 3, 72, _val38, 0, _val37)  ; release",
         "#exp2:_val15:CKadelExpStresContCcNoteCreAbs2(1{_thisEvnt}, 3, 72, _val39, 0, _val43)  ; release",
         "#exp12:_val51:CKadelExpStresContCcNoteCreAbs2(1{_thisEvnt}, 1, 16, _val41, 0, _val9)",
         "#exp13:_val53:CKadelExpStresContCcNoteCreAbs2(1{_thisEvnt}, 1, 73, _val41, 0, _val40)", "#val42:1-_val15",
         "#exp14:_val42:CKadelExpStresContCcNoteCreAbs2(1{_thisEvnt}, 3, 72, _val38, 0, _val43)",
         "#val63:64+((_val8*3)/4) ", "#exp15:_val62:CKadelExpPackNrpnNoteCreAbs(1{_thisEvnt}, 1, 1, 100, _val41, _val63)"});
  return 1;
}

// The registration number of a note's voice, 0 for a voice outside the table.
int CKadelRulPrmStrumTime::MakeGetTimeShiftLib() {
  Begin(12, "GetTimeShiftLib");
  Lines({"#sub:12", "#name:GetTimeShiftLib", "; the registration number of the note's voice", "#in1:_evnt1",
         "#func1:CKadelSrchProNum( _evnt1, &_val6, &_val7, &_val8)", "#func2:CKadelSrchValCmp( _val7, 0, 0, &_val9)",
         "#func10:CKadelSrchValCmp( _val8, 0, 0, &_val10)", "#func11:CKadelSrchValCmp( _val8, 3, 0, &_val11)",
         "#func12:CKadelSrchValCmp( _val8, 8, 0, &_val12)"});
  for (int i = 0; i < 7; ++i)
    Line("#func%d:CKadelSrchValCmp( _val6, %d, 0, &_val%d)  ; %s", 20 + i, 48 + i, 20 + i, kVoiceNames[i]);
  // At most one program flag and one of _val10 to _val12 are 1, so the sum holds a single number.
  // With _val7 at 0 and _val8 at 8, program 49 gives 12, while program 51 has no term and gives 0.
  Lines({"#val2:_val10*(_val20+(2*_val21)+(3*_val22)+(4*_val23)+(5*_val24)+(6*_val25)+(7*_val26))",
         "#val3:(_val11*((8*_val20)+(9*_val21)+(10*_val24)))+(_val12*((11*_val20)+(12*_val21)+(13*_val22)))",
         "#val1:(_val2+_val3)*_val9", "#out1:_val1"});
  return 1;
}

int CKadelRulPrmStrumTime::MakeGetTimeShiftPrm1() { return GetTimeShiftPrm(0); }
int CKadelRulPrmStrumTime::MakeGetTimeShiftPrm2() { return GetTimeShiftPrm(1); }
int CKadelRulPrmStrumTime::MakeGetTimeShiftPrm3() { return GetTimeShiftPrm(2); }

// The nine numbers of the registered voice for set 190 + table.
int CKadelRulPrmStrumTime::GetTimeShiftPrm(int table) {
  const int number = 13 + table;
  char name[32];
  std::snprintf(name, sizeof name, "GetTimeShiftPrm%d", table + 1);
  Begin(number, name);
  Line("#sub:%d", number);
  Line("#name:%s", name);
  Line("; the voice's numbers for set %d", 190 + table);
  Lines({"#in1:_val1"});
  for (int n = 1; n <= 13; ++n) Line("#func%d:CKadelSrchValCmp( _val1, %d, 0, &_val%d)  ; %s", n, n, 10 + n, kVoiceNames[n - 1]);
  for (int n = 1; n <= 13; ++n) {
    Line("; %s, ticks at tempo 120", kVoiceNames[n - 1]);
    const int* v = VoiceNumbers(n, table);
    // j counts from 0 here and from 1 in the sums below, so 31 and 30 lead to the same variable.
    // Voice 1 uses _val41 to _val49 and voice 13 _val161 to _val169, clear of the flags in _val11
    // to _val23 and the results in _val2 to _val10.
    for (int j = 0; j < 9; ++j) Line("#val%d:%d  ; %s", 10 * n + 31 + j, v[j], kColumns[j]);
  }
  // Only the voice's own flag is 1, so each sum leaves one table number: for voice 9 in set 191,
  // column 3 is _val123 * _val19 = 96. Voice 0 would make both thresholds 0 and their difference
  // too, which is why set 190 stops such notes first.
  for (int j = 1; j <= 9; ++j) {
    std::string sum;
    for (int n = 1; n <= 13; ++n) {
      if (n > 1) sum += "+";
      sum += "(_val" + std::to_string(10 * n + 30 + j) + "*_val" + std::to_string(10 + n) + ")";
    }
    // The thirteen products come to over 200 characters, which Line has to take in one piece.
    Line("#val%d:%s", j + 1, sum.c_str());
  }
  // The results start at _val2 because _val1 holds the voice number.
  for (int j = 1; j <= 9; ++j) Line("#out%d:_val%d  ; %s", j, j + 1, kColumns[j - 1]);
  return 1;
}
