// The brass group's sets: the shake, the brass vibrato and the fine unsteadiness, each pasting a
// library curve; and a pitch curve with expression and filter curves at a note's start (a full
// attack after a rest, a lighter one otherwise) and end (a release into the following silence,
// or into a shorter gap with the levels scaled by it).
#include "kadel/params/KadelRulPrmBrass.h"
#include "kadel/rules/search/KadelSrchEvnt.h"

namespace {
// The light attack multiplies int members by a double scale, and the product must be an int again
// before it fills a %d field. The fraction is dropped: 33 * 0.6 = 19.8 gives 19.
int TruncInt(double v) { return static_cast<int>(zep::kadel::srch::Trunc(v)); }
}  // namespace

// The builders' return values are ignored; true means this class knew the number, and a number
// outside 210 to 216 goes to the base class. Some numbers also occur inside the texts, as Prob211
// and Prob213, so renumbering a set means changing those names too.
bool CKadelRulPrmBrass::BuildSet(int number) {
  switch (number) {
    case 210: MakeShake(); return true;
    case 211: MakeBrassVib(); return true;
    case 212: MakeBrassUnstab(); return true;
    case 213: MakeBrassAtk(); return true;
    case 214: MakeBrassAtk2(); return true;
    case 215: MakeBrassRls2(); return true;
    case 216: MakeBrassRls(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// A long note shakes: the library's shake cycle pasted from one base note value after the onset
// to the last whole cycle before the note's end.
int CKadelRulPrmBrass::MakeShake() {
  Begin(210, "shake");
  // _val10 is 1 when both probabilities are 0, and CKadelSrchBreak ends the search on 0. The whole
  // group follows this pattern: a condition becomes 1 for going on or 0 for stopping, then goes to
  // a Break.
  Lines({"#set:210", "#name:Shake", "#dir:0", "; a shake by pitch bend on long notes", "#val8:1 - _thisEvnt.Prob24",
         "#val9:1 - _thisEvnt.Prob404", "#val10:_val8 * _val9", "#func1:CKadelSrchBreak( _val10)"});
  // The settings travel as text, so the format limits their precision: %5.2lf turns a length of
  // 1.256 into 1.26.
  Line("#val1:%d", m_nShakeCent);
  Line("#val2:%5.2lf", m_dShakeLength);
  Line("#val25:%5.2lf", m_dShakeTime);
  // Bit (9, 4) marks a note as taken. It is tested first and set after the last Break, so a note
  // rejected here stays free for sets 211 and 212. The depth becomes a percentage of 600 cents,
  // 300 giving 50. One cycle lasts the curve's size times tempo/120 times _val25. With a length of
  // 1000, a start of 240 and a cycle of 300, the 760 left hold two cycles and a remainder of 160,
  // so the paste ends at 840.
  Lines({"#func11:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 4, &_val28)", "#val27:1 - _val28",
         "#func10:CKadelSrchBreak( _val27)", "#val12:(_val1 / 600) * 100", "#val3:_thisEvnt.Prob22", "#val4:_val3 * _val2",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val5)", "#func3:CKadelSrchValLess( _val5, _val4, &_val6)",
         "#val7:1 - _val6", "#func4:CKadelSrchBreak( _val7)", "#val11:1.00",
         "#func5:CKadelSrchMstrTempo( _thisEvnt.Time, &_val14)", "#val15:(_val14/120)", "#val13:_val15 * 100",
         "#val26:_val13 * _val25", "#str1:ShakePb.MID", "#str2:ShakeEx.MID", "#str3:ShakeHp.MID",
         "#func6:CKadelSrchGetSmfSize( _str1, &_val17)", "#val18:_val17  * _val15 * _val25", "#val16:_val3  * _val11",
         "#val21:_val5 -_val16", "#func7:CKadelSrchValMore( _val21, _val18, &_val22)", "#func8:CKadelSrchBreak( _val22)",
         "#func9:CKadelSrchRem( _val21, _val18, &_val23)", "#val24:_val5 -_val23", "#val19:4.00 * (_val14/125)",
         "#val20:_val19 * 2", "#func12:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 4, 1)", "#prob:1",
         "#exp3:CKadelExpFileSmfContPb4( 1{_thisEvnt}, _str1, 22, _val16, _val24, _val12, _val26, _val19)"});
  return 1;
}

// A slow brass vibrato on long notes, with a fast one at half depth over every note it takes.
int CKadelRulPrmBrass::MakeBrassVib() {
  Begin(211, "BrassVib");
  // A note the shake has marked stops here, so two bend curves never meet on it. _val13 is
  // tempo/120 in percent: at tempo 60 a curve is pasted at 50, in half the ticks, and so lasts
  // equally long in seconds.
  Lines({"#set:211", "#name:BrassVib", "#dir:0", "#exv:4", "#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 4, &_val101)",
         "#val12:1 - _val101", "#func23:CKadelSrchBreak( _val12)", "#val10:(1-_thisEvnt.Prob24)*(1-_thisEvnt.Prob404)",
         "#func1:CKadelSrchBreak( _val10)", "#func5:CKadelSrchMstrTempo( _thisEvnt.Time, &_val14)", "#val15:(_val14/120)",
         "#val13:_val15 * 100"});
  // Two switches, one for the minimum length and one for the delay and attack. CKadelSrchSelSw
  // picks a factor of 1, which ties the value to the note value, or tempo/120, which holds it
  // constant in seconds.
  Line("#val8:%d", m_bVibLengthTempo);
  Line("#val9:%d", m_bVibDelayTempo);
  Line("#val2:%5.2lf", m_dVibLength);
  Line("#val1:%3.0lf", m_dVibAmp);
  Line("#val25:%5.2lf", m_dVibTime);
  Line("#val11:%5.2lf", m_dVibDelay);
  Line("#val21:%3.0lf", m_dVibRandom);
  Line("#val23:%5.2lf", m_dVibAttack);
  Line("#val41:%3.0lf", m_dVibRelease);
  Line("#val24:%3.0lf", m_dVibRemain);
  // The depth follows the key by (key - base) * slope, limited to half down or up. Base 60, slope
  // 0.05 and key 72 give 0.6, cut to 0.5, so a depth of 40 becomes 60 before the random part is
  // added.
  Line("#val27:%d", m_byVibKeyBase);
  Line("#val28:%7.4lf", m_dVibKeySlope);
  // tempo/125 turns milliseconds into ticks at 480 to the quarter: the 6 ms of _val29 are 5.76
  // ticks at tempo 120. The slow curve is written on condition of _val33, that is, when the length
  // left after delay and attack exceeds two such steps. The fast curve has no such condition and
  // runs from 0 to the note's full length.
  Lines({"#val29:  6.00", "#val26:_val13 * _val25", "#func6:CKadelSrchSelSw( _val8, 1, _val15, &_val17)",
         "#func7:CKadelSrchSelSw( _val9, 1, _val15, &_val18)", "#val3:_thisEvnt.Prob22", "#val4:_val3 * _val2 * _val17",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val5)", "#func3:CKadelSrchValLess( _val5, _val4, &_val6)",
         "#val7:1 - _val6", "#func4:CKadelSrchBreak( _val7)", "#val16:_val3  * _val11 * _val18",
         "#val30:_val3  * _val23 * _val18", "#val42:_val41 * (_val14/125)", "#val31:_val24 * (_val14/125)",
         "#val40:_val5  -  _val31", "#val19:_val29 * (_val14/125)", "#val20:_val19 * 2", "#val22:_val19 / _val25",
         "#val32:_val5 - _val16 - _val30", "#func8:CKadelSrchValMore( _val32, _val20, &_val33)",
         "#val34:_thisEvnt.Key - _val27", "#val35:_val34 *  _val28", "#func9:CKadelSrchLim( _val35, -0.5, 0.5, &_val36)",
         "#val37:_val1 * _val21 * 0.01", "#func10:CKadelSrchRnd( _val37 , &_val38)",
         "#val39:( 1 + _val36 ) * _val1 + _val38", "#str1:TpFstVib.mid", "#str2:TpSlwVib.mid", "#prob:exv4:1",
         "#func11:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 4, 1)",
         "#exp1:_val33:CKadelExpFileSmfContPbEg2( 1{_thisEvnt}, _str2, 22, _val16, _val40, _val39, _val30, _val42, _val26, "
         "_val21, _val22)",
         "#exp3:CKadelExpFileSmfContPb4( 1{_thisEvnt}, _str1, 22, 0, _val5,  50 , _val13, _val20)"});
  return 1;
}

// A fine unsteadiness on every note the brass vibrato left.
int CKadelRulPrmBrass::MakeBrassUnstab() {
  Begin(212, "BrassUnstab");
  // Two tests keep this set off a vibrato note: the marked bit and Prob211, which names set 211 by
  // its number. There is no length test, so short notes get the curve too, with the same call as
  // the fast curve of set 211.
  Lines({"#set:212", "#name:BrassUnstab", "#dir:0", "#exv:4",
         "#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 4, &_val101)", "#val12:1 - _val101",
         "#func23:CKadelSrchBreak( _val12)", "#val10:(1-_thisEvnt.Prob24)*(1-_thisEvnt.Prob404)",
         "#func1:CKadelSrchBreak( _val10)", "#val43:_thisEvnt.Prob211", "#val44:1 - _val43", "#func12:CKadelSrchBreak( _val44)",
         "#func5:CKadelSrchMstrTempo( _thisEvnt.Time, &_val14)", "#val15:(_val14/120)", "#val13:_val15 * 100",
         "#func2:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val5)", "#val29:  6.00", "#val19:_val29 * (_val14/125)",
         "#val20:_val19 * 2", "#str1:TpFstVib.mid", "#prob:exv4:1",
         "#func11:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 4, 1)",
         "#exp3:CKadelExpFileSmfContPb4( 1{_thisEvnt}, _str1, 22, 0, _val5,  50 , _val13, _val20)"});
  return 1;
}

int CKadelRulPrmBrass::MakeBrassAtk() { return Attack(false); }
int CKadelRulPrmBrass::MakeBrassAtk2() { return Attack(true); }

// The full attack follows a gap of at least the release time; the lighter one, scaled, takes
// every note the full one left.
int CKadelRulPrmBrass::Attack(bool light) {
  Begin(light ? 214 : 213, light ? "BrassAtk2" : "BrassAtk");
  // The sum passes a note when either side holds: both probabilities of this note are 0, or
  // Prob406 of the note before it is 0. The release sets test Prob406 on the note itself instead.
  Lines({light ? "#set:214" : "#set:213", light ? "#name:BrassAtk2" : "#name:BrassAtk", "#dir:0",
         "; an attack made with pitch bend and controllers", "#evnt1:_thisEvnt.WrkPre",
         "#val10:(1-_thisEvnt.Prob24)*(1-_thisEvnt.Prob404)+(1-_evnt1.Prob406)", "#func1:CKadelSrchBreak( _val10)"});
  // The gap limit is the release time of sets 215 and 216, so a gap that earns one note a full
  // release also earns the next a full attack. Changing m_dRlsTime moves both.
  Line("#val8:%3.0lf", m_dRlsTime);
  Lines({"#func2:CKadelSrchMstrTempo( _thisEvnt.Time, &_val13)", "#val14:(_val13/125)"});
  // The light attack depends on the result of set 213 and stops where that set applied. The full
  // one converts the limit to ticks, 100 ms at tempo 120 being 96, and stops when sub11 reports a
  // shorter gap.
  if (light)
    Lines({"#val9:_thisEvnt.Prob213", "#val16:1 - _val9", "#func4:CKadelSrchBreak( _val16)"});
  else
    Lines({"#val9 :_val8 * _val14", "#sub11( _evnt1, _thisEvnt, _val9, &_val15)", "#val16:1 - _val15",
           "#func4:CKadelSrchBreak( _val16)"});
  // These 14 ms in ticks serve twice: as the margin before the note's end in _val45 and as the
  // last argument of the three curves.
  Lines({"#val23:14.00 * (_val13/125)"});
  // With a scale of 1.0 one formula for the end time serves both attacks. The delay and the key
  // and velocity values are not scaled; the light attack has its own members for them.
  const double scale = light ? m_dAtk2Scale : 1.0;
  Line("#val1:%3.0lf", m_dAtkEnd * scale);
  Line("#val2:%5.2lf", light ? m_dAtk2Delay : m_dAtkDelay);
  Line(light ? "#val3:%5d" : "#val3:%d", m_chAtkPitchCurve);
  Line("#val4:%d", m_chAtkExpCurve);
  Line("#val5:%d", light ? TruncInt(m_nAtkCent * scale) : m_nAtkCent);
  Line("#val6:%d", light ? TruncInt(m_nAtkExpLevel * scale) : m_nAtkExpLevel);
  Line("#val7:%d", light ? TruncInt(m_nAtkLpfLevel * scale) : m_nAtkLpfLevel);
  Line("#val19:%d", m_nAtkRandom);
  Line("#val17:%d", light ? m_byAtk2KeyBase : m_byAtkKeyBase);
  Line("#val18:%7.4lf", light ? m_dAtk2KeySlope : m_dAtkKeySlope);
  Line("#val21:%7.4lf", light ? m_dAtk2KeySlope2 : m_dAtkKeySlope2);
  Line("#val22:%d", light ? m_byAtk2VeloBase : m_byAtkVeloBase);
  Line("#val24:%7.4lf", light ? m_dAtk2VeloSlope : m_dAtkVeloSlope);
  Line("#val25:%7.4lf", light ? m_dAtk2VeloSlope2 : m_dAtkVeloSlope2);
  // _val44, the attack's end, is the time plus a random part, multiplied by a key and a velocity
  // factor. At tempo 125, 60 ms with no random part, key -0.5 and velocity 0.1 give 60 * 0.5 * 1.1
  // = 33 ticks. The key limits end at 0, so the key can shorten or weaken the attack but not add
  // to it; a velocity term of -1 brings both controller levels to 0. The pitch curve waits for the
  // delay in _val12, while controllers 11 (expression) and 74 (filter) start at the onset. All
  // three return to 0 at _val11.
  Lines({"#val30:_val1 * _val19 * 0.01", "#func7:CKadelSrchRnd( _val30 , &_val31)", "#val26:_thisEvnt.Key - _val17",
         "#val27:_val26 *  _val18", "#func9:CKadelSrchLim( _val27, -0.5, 0, &_val28)",
         "#func11:CKadelSrchGetNoteInfo( _thisEvnt, 3, &_val38)", "#val39:_val38 - _val22", "#val40:_val39 * _val24",
         light ? "#func12:CKadelSrchLim( _val40, -0.9, 0, &_val41)" : "#func12:CKadelSrchLim( _val40, -0.9, 0.1, &_val41)",
         "#val44 :((_val1 +_val31)*(1+_val28)*(1+_val41))*_val14", "#func5:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val20)",
         "#val45:_val20 - _val23", "#func6:CKadelSrchSelType( 1, _val44, _val45, &_val11)",
         "#val33:(_val11 * _val2) * _val19 * 0.01", "#func8:CKadelSrchRnd( _val33 , &_val34)",
         "#val12 :(_val11 * _val2 * (1 + _val28)) + _val34", "#val35 :_val5 * (1 + _val28)", "#val29:_val26 *  _val21",
         "#func10:CKadelSrchLim( _val29, -0.7, 0, &_val32)", "#val42:_val39 * _val25",
         light ? "#func13:CKadelSrchLim( _val42, -1, 0, &_val43)" : "#func13:CKadelSrchLim( _val42, -1, 0.1, &_val43)",
         "#val36 :_val6*(1+_val32)*(1+_val43)", "#val37 :_val7*(1+_val32)*(1+_val43)", "#prob:1",
         "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val12, _val11, _val35, 0, _val3, _val23)",
         "#exp2:CKadelExpStresContCcNoteCrv( 1{_thisEvnt}, 0, 11, 0, _val11, _val36, 0, _val4, _val23)",
         "#exp3:CKadelExpStresContCcNoteCrv( 1{_thisEvnt}, 0, 74, 0, _val11, _val37, 0, _val4, _val23)"});
  return 1;
}

// The head both release sets share: the chord test and the release values.
void CKadelRulPrmBrass::ReleaseHead(int number, const char* name) {
  // Callers must run this before adding lines of their own, since Begin opens the set here. It
  // takes _val1 to _val10, so their texts need other numbers for new values.
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:0", "; a release made with pitch bend and controllers", "#val8:1 - _thisEvnt.Prob24",
         "#val9:1 - _thisEvnt.Prob404", "#val10:(_val8 * _val9)+(1-_thisEvnt.Prob406)", "#func1:CKadelSrchBreak( _val10)"});
  Line("#val1:%3.0lf", m_dRlsTime);
  // A share of the release time: the expression and filter curves end there, while the pitch curve
  // uses the whole time.
  Line("#val2:%5.2lf", m_dRlsExpRatio);
  Line("#val3:%d", m_chRlsPitchCurve);
  Line("#val4:%d", m_chRlsExpCurve);
  Line("#val5:%d", m_nRlsCent);
  Line("#val6:%d", m_nRlsExpLevel);
  Line("#val7:%d", m_nRlsLpfLevel);
}

// A note followed by at least the release time of silence, or the last note, is lengthened by
// the release time and shaped over the added part.
int CKadelRulPrmBrass::MakeBrassRls() {
  ReleaseHead(216, "BrassRls");
  // _val20 takes the length before CKadelSrchPutNoteInfo overwrites it, so the curves start at the
  // old end. A length of 480 with 100 ms at tempo 120 grows by 96 to 576, and a ratio of 0.5 ends
  // the controller curves at 528. The curves leave from 0, the reverse of the attack.
  Lines({"#func2:CKadelSrchMstrTempo( _thisEvnt.Time, &_val13)", "#val14:(_val13/125)", "#val11 :_val1 * _val14",
         "#val12 :_val11 * _val2", "#evnt1:_thisEvnt.WrkNext", "#sub11( _thisEvnt, _evnt1, _val11, &_val15)",
         "#val16:1 - _val15", "#func3:CKadelSrchIsWrkNext( _thisEvnt, &_val17)", "#val18:1 - _val17",
         "#val19:_val16 - _val18", "#func4:CKadelSrchBreak( _val19)", "#prob:1",
         "#func5:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val20)", "#val21:_val20 + _val11", "#val22:_val20 + _val12",
         "#func6:CKadelSrchPutNoteInfo( _thisEvnt, 1,  _val21)", "#val23:10.00 * (_val13/125)", "#val24:_val23 * 2",
         "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val20, _val21, 0, _val5, _val3, _val23)",
         "#exp2:CKadelExpStresContCcNoteCrv( 1{_thisEvnt}, 0, 11, _val20, _val22, 0, _val6, _val4, _val23)",
         "#exp3:CKadelExpStresContCcNoteCrv( 1{_thisEvnt}, 0, 74, _val20, _val22, 0, _val7, _val4, _val23)"});
  return 1;
}

// A note followed by a shorter gap: the gap less 4 ms is its release, the levels scaled by it.
int CKadelRulPrmBrass::MakeBrassRls2() {
  ReleaseHead(215, "BrassRls2");
  // The gap is the next onset minus this note's onset and length. A gap equal to the release time
  // is not less than it and so falls to set 216. After 4 ms are kept free before the next note,
  // more than 10 ms must remain; a gap of 14 ms or less, or the negative gap of an overlap, leaves
  // the note alone. At tempo 125, where a tick is 1 ms, a gap of 44 lengthens the note by 40.
  Lines({"#val16:   4", "#func2:CKadelSrchMstrTempo( _thisEvnt.Time, &_val13)", "#val14:(_val13/125)",
         "#val23:10.00 * (_val13/125)", "#val24:_val23 * 2", "#val17 :_val1 * _val14", "#evnt1:_thisEvnt.WrkNext",
         "#func7:CKadelSrchGetNoteInfo( _thisEvnt, 0, &_val25)", "#func8:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val26)",
         "#func9:CKadelSrchGetNoteInfo( _evnt1, 0, &_val27)", "#val28:_val27 - (_val25 + _val26)",
         "#func10:CKadelSrchValLess( _val28, _val17, &_val15)", "#func4:CKadelSrchBreak( _val15)",
         "#val18 :_val16 * _val14", "#val19 :_val28 - _val18", "#func11:CKadelSrchValMore( _val19, _val23, &_val30)",
         "#func12:CKadelSrchBreak( _val30)", "#val11 :_val19", "#val12 :_val11 * _val2", "#val29 :_val28 / _val1",
         "#val35 :_val5 * _val29", "#val36 :_val6 * _val29", "#val37 :_val7 * _val29", "#prob:1",
         "#val21:_val26 + _val11", "#val22:_val26 + _val12", "#func6:CKadelSrchPutNoteInfo( _thisEvnt, 1,  _val21)",
         "#exp1:CKadelExpPitchCrv2( 1{_thisEvnt}, 1, _val26, _val21, 0, _val35, _val3, _val23)",
         "#exp2:CKadelExpStresContCcNoteCrv( 1{_thisEvnt}, 0, 11, _val26, _val22, 0, _val36, _val4, _val23)",
         "#exp3:CKadelExpStresContCcNoteCrv( 1{_thisEvnt}, 0, 74, _val26, _val22, 0, _val37, _val4, _val23)"});
  return 1;
}
