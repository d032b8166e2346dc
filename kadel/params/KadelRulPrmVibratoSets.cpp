// The vibrato group's rule sets: vibrato1 and vibrato2 (one text with each variant's values)
// and the feedback vibrato with its layer note. Each pastes a pitch-bend curve of the library.
#include "kadel/params/KadelRulPrmVibrato.h"

using zep::kadel::prm::Ratio;

bool CKadelRulPrmVibrato::BuildSet(int number) {
  switch (number) {
    case 13: MakeVibrato1(); return true;
    case 112: MakeVibrato2(); return true;
    case 264: MakeFeedBackVib(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

CKadelRulPrmVibrato::Scaled CKadelRulPrmVibrato::Scale(double time, double amp, double random, bool second) const {
  Scaled s{time * Ratio(m_dPageTime, m_dRefTime), amp * Ratio(m_dPageAmp, m_dRefAmp),
           random * Ratio(m_dPageRandom, m_dRefRandom)};
  if (second) {
    s.time *= Ratio(m_dPageTime2, m_dRefTime2);
    s.amp *= Ratio(m_dPageAmp2, m_dRefAmp2);
  }
  return s;
}

// A note longer than the set length, not in a chord and not yet given a vibrato, gets the curve
// from the delay to the margin before its end; a note with the choking ornament the second file.
void CKadelRulPrmVibrato::VibratoSet(int number, const char* name, const Variant& v) {
  const Scaled s = Scale(v.time, v.amp, v.random, number == 13);
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:1", "#exv:4", "; a vibrato on notes longer than the set length; one per note (exv4)"});
  Line("#val11:%d", v.tempo);
  Line("#val9:%5.0lf", s.time);
  Lines({"#func16:CKadelSrchMstrTempo( _thisEvnt.Time, &_val10)", "#val26:_val10 / 120",
         "#func6:CKadelSrchSelSw( _val11, 1, _val26, &_val27)", "#val21:_val9 * _val27", "#val22:_val21 / 100",
         "#val4:_thisEvnt.Prob22", "#val17:480 * _val22"});
  Line("#val1:_val4 * %5.2lf", v.length);
  Line("#val2:%5.0lf / 5", s.amp);
  Line("#val3:%5.0lf", s.random);
  Line("#val5:_val17 * %5.2lf", v.delay);
  Line("#val28:_val17 * %5.2lf", v.attack);
  Line("#val6:_val17 * %5.2lf", v.margin);
  Line("#val7:%d", v.keyBase);
  Line("#val8:%7.4lf", v.keySlope);
  Line("#str1:%s", v.file->str().c_str());
  Lines({"#str2:Vib3-g03.mid", "#func4:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 4, &_val18)", "#val19:1 - _val18",
         "#func5:CKadelSrchBreak( _val19)", "; leave out chords", "#val13:1 - _thisEvnt.Prob24",
         "#val14:1 - _thisEvnt.Prob404", "#val15:_val13 * _val14", "#func3:CKadelSrchBreak( _val15)",
         "#func9:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val1, &_val20)", "#func7:CKadelSrchBreak( _val20)",
         "#val29:_val5 * _val27", "#val30:_val28 * _val22", "#val32:_val6 * _val27",
         "#func12:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val41)", "#val39:_val29 + _val32",
         "#func14:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val39, &_val40)", "#func13:CKadelSrchBreak( _val40)",
         "#val31:_val41 - _val32", "#func1:CKadelSrchValMore( _val31, _val29, &_val16)",
         "#func15:CKadelSrchBreak( _val16)", "; key scale", "#val23:_thisEvnt.Key - _val7", "#val24:_val23 *  _val8",
         "#func2:CKadelSrchLim( _val24, -0.5, 0.5, &_val25)", "#val33:_val2 * _val3 * 0.01",
         "#func8:CKadelSrchRnd( _val33 , &_val34)", "#val43:( 1 + _val25 ) * _val2 + _val34",
         "#func19:CKadelSrchValLess( _val43, 0, &_val44)", "#func20:CKadelSrchSelSw( _val44, _val43, 0, &_val35)",
         "#val36:10 * _val22", "#func10:CKadelSrchInt( _val36, &_val37)",
         "#func11:CKadelSrchLim( _val37, 1, 20, &_val38)", "#prob:exv4:1",
         "#func17:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 4, 1)",
         "#func18:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 24, &_val12)", "#val42:1 - _val12",
         "#exp1:_val42:CKadelExpFileSmfContPbEg2( 1{_thisEvnt}, _str1, 22, _val29, _val31, _val35, _val30, 0, _val21, "
         "_val3, _val38)",
         "#exp2:_val12:CKadelExpFileSmfContPbEg2( 1{_thisEvnt}, _str2, 22, _val29, _val31, _val35, _val30, 0, _val21, "
         "_val3, _val38)"});
}

int CKadelRulPrmVibrato::MakeVibrato1() {
  VibratoSet(13, "vibrato1",
             {m_bVib1Tempo, m_dVib1Time, m_dVib1Amp, m_dVib1Random, m_dVib1Length, m_dVib1Delay, m_dVib1Attack,
              m_dVib1Margin, m_byVib1KeyBase, m_dVib1KeySlope, &m_strVib1File});
  return 1;
}

int CKadelRulPrmVibrato::MakeVibrato2() {
  VibratoSet(112, "vibrato2",
             {m_bVib2Tempo, m_dVib2Time, m_dVib2Amp, m_dVib2Random, m_dVib2Length, m_dVib2Delay, m_dVib2Attack,
              m_dVib2Margin, m_byVib2KeyBase, m_dVib2KeySlope, &m_strVib2File});
  return 1;
}

// The vibrato on the note, and a layer note from the feedback start to the note's end with the
// same vibrato, the note fading out and the layer in on controller 11.
int CKadelRulPrmVibrato::MakeFeedBackVib() {
  const Scaled s = Scale(m_dFbTime, m_dFbAmp, m_dFbRandom, true);
  Begin(264, "FeedBackVib");
  Lines({"#set:264", "#name:FeedBackVib", "#dir:1", "#exv:4", "; a vibrato and a feedback layer note on long notes"});
  Line("#val13:%d", m_bFbTempo);
  Line("#val9:%5.0lf", s.time);
  Lines({"#func21:CKadelSrchMstrTempo( _thisEvnt.Time, &_val10)", "#val35:_val10 / 120",
         "#func6:CKadelSrchSelSw( _val13, 1, _val35, &_val36)", "#val29:_val9 * _val36", "#val30:_val29 / 100",
         "#val22:_thisEvnt.Prob22", "#val57:480 * _val30"});
  Line("#val1:_val22 * %5.2lf", m_dFbLength);
  Line("#val2:%5.0lf / 5", s.amp);
  Line("#val3:%5.0lf", s.random);
  Line("#val5:_val22 * %5.2lf", m_dFbDelay);
  Line("#val38:_val22 * %5.2lf", m_dFbAttack);
  Line("#val40:_val57 * %5.2lf", m_dFbFadeOut);
  Line("#val41:_val57 * %5.2lf", m_dFbFadeIn);
  Line("#val6:_val22 * %5.2lf", m_dFbMargin);
  Line("#val7:%d", m_byFbKeyBase);
  Line("#val8:%7.4lf", m_dFbKeySlope);
  Line("#val4:_val22 * %5.2lf", m_dFbOffset);
  Line("#str1:%s", m_strFbFile.str().c_str());
  Lines({"#func4:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 4, &_val24)", "#val25:1 - _val24",
         "#func5:CKadelSrchBreak( _val25)", "#val16:1 - _thisEvnt.Prob24", "#val17:1 - _thisEvnt.Prob404",
         "#val18:_val16 * _val17", "#func3:CKadelSrchBreak( _val18)",
         "#func9:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val1, &_val27)", "#func7:CKadelSrchBreak( _val27)",
         "#val42:_val5 * _val36", "#val43:_val38 * _val30", "#val45:_val6 * _val36",
         "#func13:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val54)", "#val52:_val42 + _val45",
         "#func15:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val52, &_val53)", "#func14:CKadelSrchBreak( _val53)",
         "#val44:_val54 - _val45", "#func1:CKadelSrchValMore( _val44, _val42, &_val21)",
         "#func16:CKadelSrchBreak( _val21)", "#val15:_val4 * _val36", "#val26:_val54 - _val15",
         "#func19:CKadelSrchValMore( _val15, 0, &_val11)", "#val31:_thisEvnt.Key - _val7", "#val32:_val31 *  _val8",
         "#func2:CKadelSrchLim( _val32, -0.5, 0.5, &_val33)", "#val46:_val2 * _val3 * 0.01",
         "#func8:CKadelSrchRnd( _val46 , &_val47)", "#val61:( 1 + _val33 ) * _val2 + _val47",
         "#func24:CKadelSrchValLess( _val61, 0, &_val62)", "#func25:CKadelSrchSelSw( _val62, _val61, 0, &_val48)",
         "#val49:10 * _val30", "#func11:CKadelSrchInt( _val49, &_val50)",
         "#func12:CKadelSrchLim( _val50, 1, 20, &_val51)", "#prob:exv4:1",
         "#func52:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 4, 1)",
         "#exp1:CKadelExpFileSmfContPbEg2( 1{_thisEvnt}, _str1, 22, _val42, _val44, _val48, _val43, 0, _val29, _val3, "
         "_val51)",
         "#func17:CKadelSrchGetNoteInfo( _thisEvnt, 2, &_val28)", "#func18:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val34)",
         "#exp2:_val11:CKadelExpLayerNote2( 1{_thisEvnt}, 1, 1, _val15, _val26, _val28, _val34, 0, 65, 31, &_vary1)",
         "#val12:_val42 - _val15", "#func10:CKadelSrchSelType( 0, _val12, 0, &_val20)", "#val19:_val44 - _val15",
         "#val23:_val43 - _val15", "#func20:CKadelSrchSelType( 0, _val23, 0, &_val37)",
         "#exp3:_val11:CKadelExpFileSmfContPbEg2( _vary1, _str1, 22, _val20, _val19, _val48, _val37, 0, _val29, _val3, "
         "_val51)",
         "#val39:_val15 + _val40", "#func22:CKadelSrchLim( _val39, _val15, _val54, &_val55)",
         "#exp6:_val11:CKadelExpStresContCcNoteCrv( 1{_thisEvnt}, 4, 11, _val15, _val55, 0, -127, 12, 10)",
         "#func23:CKadelSrchLim( _val41, 0, _val26, &_val56)",
         "#exp7:_val11:CKadelExpStresContCcNoteCrv( _vary1, 5, 11, 0, _val56, 0, 100, -12, 10)"});
  return 1;
}
