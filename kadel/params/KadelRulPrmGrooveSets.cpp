// The groove group's timing sets: the top note of a two-note chord shifted, and every chord
// moved by one random amount, with the chord before it reaching the moved one.
#include <string>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmGroove.h"
#include "kadel/params/PrmTexts.h"

namespace text = zep::kadel::prmtext;

bool CKadelRulPrmGroove::BuildSet(int number) {
  switch (number) {
    case 101: MakeChordSft(); return true;
    case 202: MakeRandomTimimg(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

int CKadelRulPrmGroove::MakeChordSft() {
  Begin(101, "ChordSft");
  Lines({"#set:101", "#name:ChordSft", "#dir:0", "; the higher note of two starting together: time and velocity",
         "#func11:CKadelSrchMstrMeter( _thisEvnt.Time, &_val10, &_val13)", "#func12:CKadelSrchPow( 2, _val13, &_val14)",
         "#val9:1920 / _val14"});
  Line("#val7:_val9 * %5.2lf", Beat().chordTolerance);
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
  Line("#func1:CKadelSrchRnd(%d, &_val2)", m_nRandomWidth);
  Lines({"#func2:CKadelSrchInt(_val2,&_val92)"});
  Line("#val3:_val92 + %d", m_nRandomOffset);
  Lines({"#prob:1", "#val4:24", "#evnt1:_thisEvnt", "#func3:CKadelSrchClrAllArrayEvnt()",
         "#func4:CKadelSrchPutArrayEvntNumWrkNext( _evnt1, 6, &_val60)",
         "#func5:CKadelSrchPutArrayEvntNumWrkPre( _evnt1, 6, &_val61)", "#func7:CKadelSrchClrDupArrayEvnt( &_val62)",
         "#func8:CKadelSrchRmvArrayEvntTimeCmp( _val4, &_val63)"});
  for (int k = 1; k <= 6; ++k) Line("#func%d:CKadelSrchValMore( _val63, %d, &_val%d)", 40 + k, k - 1, 200 + k);
  Lines({"#func9:CKadelSrchSortArrayEvntType( 4, &_val64)"});
  for (int k = 1; k <= 6; ++k) Line("#func%d:CKadelSrchGetArrayEvnt( %d, &_evnt%d)", 50 + k, k - 1, 10 + k);
  for (int k = 1; k <= 6; ++k) {
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d,_evnt%d,0, &_val%d)", 10 + k, 200 + k, 10 + k, 10 + k);
    Line("#val%d:_val%d+_val3", 20 + k, 10 + k);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d,_evnt%d,0, _val%d)", 20 + k, 200 + k, 10 + k, 20 + k);
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d,_evnt%d,1, &_val%d)", 30 + k, 200 + k, 10 + k, 30 + k);
    Line("#val%d:_val%d-_val3", 40 + k, 30 + k);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d,_evnt%d,1, _val%d)", 60 + k, 200 + k, 10 + k, 40 + k);
  }
  Lines({"#evnt21:_evnt11.WrkPre"});
  for (int k = 2; k <= 6; ++k) Line("#evnt%d:_evnt%d.WrkPre", 20 + k, 19 + k);
  Lines({"#func10:CKadelSrchClrAllArrayEvnt()", "#func17:CKadelSrchPutArrayEvntNumWrkPre( _evnt21, 6, &_val65)",
         "#func18:CKadelSrchRmvArrayEvntTimeCmp( _val4, &_val66)"});
  Line("#exp31:nSrch:CKadelExpDebug_i2( 1{_evnt1}, \"%s\", _val66)", text::kPreChordSize);
  static constexpr int kPreFunc[6] = {19, 20, 27, 28, 29, 30};
  for (int k = 1; k <= 6; ++k) Line("#func%d:CKadelSrchValMore( _val66, %d, &_val%d)", kPreFunc[k - 1], k - 1, 50 + k);
  for (int k = 1; k <= 6; ++k) {
    Line("#func%d:CKadelSrchGetNoteInfoType(_val%d,_evnt%d,1, &_val%d)", 70 + k, 50 + k, 20 + k, 70 + k);
    Line("#val%d:_val%d+_val3", 80 + k, 70 + k);
    Line("#func%d:CKadelSrchPutNoteInfoType(_val%d,_evnt%d,1, _val%d)", 80 + k, 50 + k, 20 + k, 80 + k);
  }
  static constexpr int kSearchedFunc[6] = {6, 37, 38, 39, 40, 47};
  for (int k = 1; k <= 6; ++k)
    Line("#func%d:CKadelSrchSetSearchedThis(_val%d, _evnt%d)", kSearchedFunc[k - 1], 200 + k, 10 + k);
  return 1;
}
