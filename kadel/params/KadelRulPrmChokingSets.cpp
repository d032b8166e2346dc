// The bend and slide rule sets of the choking group.
#include "kadel/params/KadelRulPrmChoking.h"

bool CKadelRulPrmChoking::BuildSet(int number) {
  switch (number) {
    case 83: MakeSlideDnDn(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

int CKadelRulPrmChoking::MakeSlideDnDn() {
  const double clipEnd = Scale(13) * gtrSlideEnd, clipStart = Scale(12) * gtrSlideStart;
  const double slideEnd = Scale(11) * slideLickEnd, slideStart = Scale(10) * slideLickStart;
  // The start pitch is a key difference in semitones: the stored offset is in cents.
  const int startSemitones = slideStart == 0.0 ? -1 : jumpStartCents / 100;
  Begin(83, "slideDnDn");
  Lines({"#set:83", "#name:slideDnDn", "#dir:1", ";", "#exv:7,23,24",
         "; w2 (evnt1) slides in, w3 (this note) one to three semitones below it, w4 lower still",
         "#evnt1:_thisEvnt.WrkPre", "#evnt2:_thisEvnt.WrkNext", "#evnt4:_evnt1.WrkPre", "#evnt6:_evnt2.WrkNext",
         "#evnt5:_thisEvnt.Next",
         "#val10:1 - _evnt6.Prob83", "#val12:1 - _evnt6.Prob81", "#val30:1 - _evnt6.Prob87",
         "#val31:_val10 * _val12 * _val30", "#func4:CKadelSrchBreak( _val31)",
         "#val37:(1-_thisEvnt.Prob24)*(1-_evnt1.Prob24)", "#val38:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)",
         "#val43:_val37 * _val38", "#func9:CKadelSrchBreak( _val43)",
         "#func23:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 7, &_val7)",
         "#func14:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val22)", "#val13:(1-_val7)*(1-_val22)",
         "#func33:CKadelSrchBreak( _val13)",
         "#func27:CKadelSrchGetNoteInfoBit( _evnt1, 9, 24, &_val44)",
         "#func7:CKadelSrchGetNoteInfoBit( _evnt1, 9, 8, &_val19)",
         "#func44:CKadelSrchGetNoteInfoBit( _evnt1, 9, 3, &_val64)",
         "#func21:CKadelSrchGetNoteInfoBit( _evnt1, 9, 11, &_val32)",
         "#val45:(1-_val44)*(1-_val19)*(1-_val64)*(1-_val32)", "#func28:CKadelSrchBreak( _val45)",
         "#func17:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 23, &_val8)", "#val15:1-_val8",
         "#func25:CKadelSrchBreak( _val15)",
         "#val46:_thisEvnt.Prob35", "#func26:CKadelSrchBreak( _val46)", "#val40:_evnt1.Prob35",
         "#func8:CKadelSrchBreak( _val40)",
         "#val41:_thisEvnt.Prob34", "#func24:CKadelSrchBreak( _val41)", "#val47:_evnt1.Prob34",
         "#func30:CKadelSrchBreak( _val47)",
         "#val65:_evnt1.Prob38", "#func41:CKadelSrchBreak( _val65)",
         "#val1:_thisEvnt.Gen", "#val2:_evnt1.Gen", "#func3:CKadelSrchValCmp( _val1, _val2, 0, &_val20)",
         "#func12:CKadelSrchBreak( _val20)",
         "#func19:CKadelSrchGetNoteInfo( _evnt1, 2, &_val3)", "#val5:_val3 - 4",
         "#func5:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val14)", "#func2:CKadelSrchValMore( _val14, _val5, &_val6)",
         "#func1:CKadelSrchValLess( _val14, _val3, &_val4)", "#val48:_val6 * _val4", "#func35:CKadelSrchBreak( _val48)",
         "#func34:CKadelSrchNoteInfoValLess( _evnt2, 2, _val14, &_val54)", "#func36:CKadelSrchBreak( _val54)",
         "#func29:CKadelSrchGetNoteInfo( _evnt4, 2, &_val42)",
         "#func31:CKadelSrchNoteInfoValCmp( _evnt1, 2, _val42, 0, &_val49)",
         "#func38:CKadelSrchGetNoteInfoBit( _evnt4, 9, 11, &_val56)", "#val58:_evnt4.Prob35", "#val59:_evnt4.Prob34",
         "#val60:_val49 * _val58 * _val59", "#val57:1 - (_val60 * _val56)", "#func39:CKadelSrchBreak( _val57)",
         "#func32:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val52)", "#func22:CKadelSrchGetNoteInfo( _evnt1, 1, &_val25)",
         "#val39:_thisEvnt.Prob22"});
  Line("#val16:_val39 * %5.2lf", clipEnd);
  Line("#val50:_val39 * %5.2lf", clipStart);
  Lines({"#val17:_val52 - _val50 - 20", "#func49:CKadelSrchValMore( _val17, 0, &_val66)", "#func50:CKadelSrchBreak( _val66)",
         "#func18:CKadelSrchLim( _val16, 0, _val17, &_val18)", "#val62:_val18 + _val50",
         "#func42:CKadelSrchLim( _val62, 0, _thisEvnt.Dur, &_val51)", "#func45:CKadelSrchValMore( _val51, _val50, &_val33)",
         "#func48:CKadelSrchBreak( _val33)"});
  Line("#val24:_val39 * %5.2lf", slideEnd);
  Line("#val28:_val39 * %5.2lf", slideStart);
  Lines({"#val26:_val25 - _val28 - 20", "#func20:CKadelSrchLim( _val24, 0, _val26, &_val27)", "#val63:_val27 + _val28",
         "#func43:CKadelSrchLim( _val63, 0, _evnt1.Dur, &_val29)", "#func51:CKadelSrchValMore( _val26, 0, &_val67)",
         "#func52:CKadelSrchValMore( _val29, _val28, &_val68)", "#val11:_val67*_val68",
         "#val34:_val3 - _val14", "#val35: - _val34"});
  Line("#val61:(_val35 + %d) * 100", startSemitones);
  Lines({"#prob:exv7,exv23,exv24:1",
         "#func10:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 7, 1)",
         "#func11:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 7, 1)",
         "#func53:CKadelSrchPutNoteInfoBitType( 1, _evnt5, 9, 7, 1)",
         "#func13:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)",
         "#func15:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 23, 1)",
         "#func47:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 11, 1)",
         "#func16:CKadelSrchPutNoteInfoBitType( _val11, _evnt1, 9, 24, 1)",
         "#func46:CKadelSrchPutNoteInfoBitType( _val11, _evnt1, 9, 11, 1)",
         "#func40:CKadelSrchPutNoteInfoBitType( _val60, _evnt4, 9, 11, 1)"});
  Line("#exp2:_val11:CKadelExpPitchSlide2( 1{_evnt1}, 1, _val28, _val29, _val61, 0, %d, 1)", jumpSlideCurve);
  Lines({"#exp1:CKadelExpArraySlurPb(2{_evnt1 , _thisEvnt}, 3)",
         "#func37:CKadelSrchProbWrkNext2( 83, _thisEvnt, &_evnt3, &_val53)", "#val55:1 - _val53",
         "#exp4:_val55:CKadelExpDebug_i2( 1{_thisEvnt}, \"***ここまでslideDnDn_***\", 83)"});
  return 1;
}
