// The groove group's timing sets: swing, the top note of a two-note chord shifted, and every
// chord moved by one random amount, with the chord before it reaching the moved one.
#include <string>

#include "kadel/params/KadelRulPrmBeat.h"
#include "kadel/params/KadelRulPrmGroove.h"
#include "kadel/params/PrmTexts.h"

namespace text = zep::kadel::prmtext;

bool CKadelRulPrmGroove::BuildSet(int number) {
  switch (number) {
    case 1: MakeSwing(); return true;
    case 101: MakeChordSft(); return true;
    case 202: MakeRandomTimimg(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// Even beats swung: a group of two target notes is split at its length times the swing rate;
// a note starting at the middle moves there, and one ending there ends there instead.
int CKadelRulPrmGroove::MakeSwing() {
  const double triplet = m_bSwingTriplet ? 0.6666667 : 1.0, ratio = GetSwingRatio();
  Begin(1, "swing");
  Lines({"#set:1", "#name:swing", "#dir:0", "; even beats swung", "#val3:_thisEvnt.Prob22"});
  Line("#val1:_val3 * %5.2lf * %5.2lf", ratio, triplet);
  Lines({"#val2:(_val1 * 1 )/ 10"});
  Line("#val4:%7.4lf", m_dSwingRate);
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
