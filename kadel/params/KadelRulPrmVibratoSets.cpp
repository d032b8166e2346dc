// The vibrato group's rule sets: vibrato1 and vibrato2 (one text with each variant's values)
// and the feedback vibrato with its layer note. Each pastes a pitch-bend curve of the library.
#include "kadel/params/KadelRulPrmVibrato.h"

#include "kadel/params/KadelRulPrmChoking.h"

using zep::kadel::prm::Ratio;

// Handles the numbers given to the base class in the constructor and passes any other on to it.
// The builders' return values are not used.
bool CKadelRulPrmVibrato::BuildSet(int number) {
  switch (number) {
    case 13: MakeVibrato1(); return true;
    case 112: MakeVibrato2(); return true;
    case 264: MakeFeedBackVib(); return true;
    case 105: MakeVibGlissMono(); return true;
    case 106: MakeVibGliss2Poly(); return true;
    default: return CKadelRulPrm::BuildSet(number);
  }
}

// With a page amplitude of 80 over a reference of 100, a stored 40 becomes 32. Where the second
// ratios apply, a second page of 50 over 100 halves that again to 16. The random amplitude has no
// second ratio.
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
  // The set number decides on the second ratios: 13 gets them, 112 does not.
  const Scaled s = Scale(v.time, v.amp, v.random, number == 13);
  Begin(number, name);
  Line("#set:%d", number);
  Line("#name:%s", name);
  Lines({"#dir:1", "#exv:4", "; a vibrato on notes longer than the set length; one per note (exv4)"});
  // The switch is printed into the text rather than applied here, because the tempo is only looked
  // up when the rule runs on a note.
  Line("#val11:%d", v.tempo);
  Line("#val9:%5.0lf", s.time);
  // _val27 is the tempo factor, picked by the tempo switch from 1 and tempo / 120. _val22 is the
  // whole time multiplier as a fraction: a time of 100 with a tempo factor of 1 gives 1, and
  // _val17 is then 480.
  Lines({"#func16:CKadelSrchMstrTempo( _thisEvnt.Time, &_val10)", "#val26:_val10 / 120",
         "#func6:CKadelSrchSelSw( _val11, 1, _val26, &_val27)", "#val21:_val9 * _val27", "#val22:_val21 / 100",
         "#val4:_thisEvnt.Prob22", "#val17:480 * _val22"});
  // The factors are printed with two decimals, so 0.479 from a converted file reads 0.48 in the
  // text, the same as the default.
  Line("#val1:_val4 * %5.2lf", v.length);
  // A scaled amplitude of 100 gives a depth of 20. With a random amplitude of 10, _val33 below is
  // 20 * 10 * 0.01 = 2, the amount handed to CKadelSrchRnd.
  Line("#val2:%5.0lf / 5", s.amp);
  Line("#val3:%5.0lf", s.random);
  // At a time of 100 and a tempo factor of 1, the default delay of 0.48 comes to 230.4, and a
  // margin of 0.17 to 81.6. The note must then be longer than 312, their sum, or no room is left
  // for the curve.
  Line("#val5:_val17 * %5.2lf", v.delay);
  Line("#val28:_val17 * %5.2lf", v.attack);
  Line("#val6:_val17 * %5.2lf", v.margin);
  // The key scale is the distance from this key times the slope, held within half either way. Key
  // 67 with base 47 and slope 0.001 gives 0.02, so a depth of 20 becomes 20.4 before the random
  // part. A sum below zero is replaced by 0.
  Line("#val7:%d", v.keyBase);
  Line("#val8:%7.4lf", v.keySlope);
  Line("#str1:%s", v.file->str().c_str());
  // Bit 4 of note info 9 marks a note that has its vibrato. All the group's sets test it first and
  // set it after their last Break, so a note is taken by one set only, and one that is turned away
  // stays free for another. _val12 and _val42 add up to 1, so just one of the two curve lines
  // applies. _val38, ten times the time fraction, is kept from 1 to 20: a time of 100 gives 10 and
  // a time of 250 stops at 20.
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

// The initializer goes by position, and Variant has attack before margin while the class declares
// margin before attack. Most of the values are doubles, so a swap would compile without complaint.
int CKadelRulPrmVibrato::MakeVibrato1() {
  VibratoSet(13, "vibrato1",
             {m_bVib1Tempo, m_dVib1Time, m_dVib1Amp, m_dVib1Random, m_dVib1Length, m_dVib1Delay, m_dVib1Attack,
              m_dVib1Margin, m_byVib1KeyBase, m_dVib1KeySlope, &m_strVib1File});
  return 1;
}

// Shares its text and the one-vibrato mark with vibrato1, but its default length is 0.9 against
// 1.8, so it also reaches shorter notes.
int CKadelRulPrmVibrato::MakeVibrato2() {
  VibratoSet(112, "vibrato2",
             {m_bVib2Tempo, m_dVib2Time, m_dVib2Amp, m_dVib2Random, m_dVib2Length, m_dVib2Delay, m_dVib2Attack,
              m_dVib2Margin, m_byVib2KeyBase, m_dVib2KeySlope, &m_strVib2File});
  return 1;
}

// The vibrato on the note, and a layer note from the feedback start to the note's end with the
// same vibrato, the note fading out and the layer in on controller 11.
int CKadelRulPrmVibrato::MakeFeedBackVib() {
  // Uses the second ratios like vibrato1, so the second page amplitude and time move these two
  // variants and no other.
  const Scaled s = Scale(m_dFbTime, m_dFbAmp, m_dFbRandom, true);
  Begin(264, "FeedBackVib");
  Lines({"#set:264", "#name:FeedBackVib", "#dir:1", "#exv:4", "; a vibrato and a feedback layer note on long notes"});
  Line("#val13:%d", m_bFbTempo);
  Line("#val9:%5.0lf", s.time);
  // Here _val36 is the tempo factor and _val30 the time fraction. Length, delay, attack, margin
  // and offset are built on _val22, the note's Prob22, while the two fades are built on _val57,
  // which is 480 times the time fraction.
  Lines({"#func21:CKadelSrchMstrTempo( _thisEvnt.Time, &_val10)", "#val35:_val10 / 120",
         "#func6:CKadelSrchSelSw( _val13, 1, _val35, &_val36)", "#val29:_val9 * _val36", "#val30:_val29 / 100",
         "#val22:_thisEvnt.Prob22", "#val57:480 * _val30"});
  Line("#val1:_val22 * %5.2lf", m_dFbLength);
  Line("#val2:%5.0lf / 5", s.amp);
  Line("#val3:%5.0lf", s.random);
  Line("#val5:_val22 * %5.2lf", m_dFbDelay);
  Line("#val38:_val22 * %5.2lf", m_dFbAttack);
  // With a time fraction of 1 the default fades are 3840 for the note and 1920 for the layer. Both
  // are cut to fit below: the first ends no later than the note, the second no later than the
  // layer.
  Line("#val40:_val57 * %5.2lf", m_dFbFadeOut);
  Line("#val41:_val57 * %5.2lf", m_dFbFadeIn);
  Line("#val6:_val22 * %5.2lf", m_dFbMargin);
  Line("#val7:%d", m_byFbKeyBase);
  Line("#val8:%7.4lf", m_dFbKeySlope);
  // Where the layer starts, counted from the note's start. _val11 tests that it is above 0 and
  // guards every layer and fade line, so an offset of 0 leaves just the vibrato.
  Line("#val4:_val22 * %5.2lf", m_dFbOffset);
  Line("#str1:%s", m_strFbFile.str().c_str());
  // The layer's times are the note's times less the layer start _val15. For a note of 4800 with a
  // start of 1920, the layer lasts 2880; a delay of 230.4 would fall at -1689.6, which is why
  // start and attack go through CKadelSrchSelType with 0. exp2 fills _vary1, the layer note that
  // exp3 and exp7 work on, so it must come before them. Both curves take the same depth _val48,
  // drawn once, so that note and layer bend alike. On controller 11 the note's fade starts at
  // _val15, the moment the layer begins.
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

// A glissando length follows the choking group's slide page when the group is linked.
double CKadelRulPrmVibrato::GlissLength(double stored) const {
  // Scaled anew at each build while the stored length stays as it was, so repeated builds do not
  // add up. A stored 0.25 with a scale of 2 gives 0.5.
  return m_pChoking ? stored * m_pChoking->Scale(11) : stored;
}

// A long single note before a lower one and a higher one after that: a vibrato up to the
// glissando, then the pitch and the expression fall along the library curves before its end.
int CKadelRulPrmVibrato::MakeVibGlissMono() {
  // Just the first ratios apply; the second page values have no effect on either glissando set.
  const Scaled s = Scale(m_dGmTime, m_dGmAmp, m_dGmRandom, false);
  Begin(105, "vib_GlissDn");
  Lines({"#set:105", "#name:vibGlissMono", "#dir:1", "#exv:4",
         "; a vibrato and a falling glissando on a long note when the pitch falls after it and then rises",
         "; (exv4 one vibrato a note, exv8 the first half of a joined pair)"});
  Line("#val13:%d", m_bGmTempo);
  Line("#val9:%5.0lf", s.time);
  // _evnt1 and _evnt2 are the next two notes, which the interval, chord and pitch tests need.
  // _val44 is the tempo factor and _val12 the time fraction.
  Lines({"#func21:CKadelSrchMstrTempo( _thisEvnt.Time, &_val10)", "#val43:_val10 / 120",
         "#func2:CKadelSrchSelSw( _val13, 1, _val43, &_val44)", "#val11:_val9 * _val44", "#val12:_val11 / 100",
         "#evnt1:_thisEvnt.WrkNext", "#evnt2:_evnt1.WrkNext", "#val6:_thisEvnt.Prob22", "#val18:480 * _val12"});
  Line("#val22:_val6 * %5.2lf", m_dGmLength);
  Line("#val27:%5.0lf / 5", s.amp);
  Line("#val26:%5.0lf", s.random);
  Line("#val29:_val6 * %5.2lf", m_dGmDelay);
  Line("#val21:_val6 * %5.2lf", m_dGmAttack);
  // Goes through GlissLength, so the printed factor can differ from the stored m_dGmGliss.
  Line("#val30:_val6 * %5.2lf", GlissLength(m_dGmGliss));
  Line("#val7:%d", m_byGmKeyBase);
  Line("#val8:%7.4lf", m_dGmKeySlope);
  // With the switch at 0, _val37 is 1 and lets the interval, gap and rest tests pass. The chord,
  // length and pitch direction tests hold either way.
  Line("#val47:%d", m_bGmPhrase);
  // This set also tests and sets bit 8 of note info 9, so a note already marked as part of a
  // joined pair is left out, and one taken here is marked for the sets that test the bit.
  Lines({"#val37:1 - _val47", "#func50:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 4, &_val101)", "#val16:1 - _val101",
         "#func23:CKadelSrchBreak( _val16)", "#func5:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 8, &_val3)",
         "#val5:1 - _val3", "#func7:CKadelSrchBreak( _val5)", "; leave out chords",
         "#val39:(1-_thisEvnt.Prob404)*(1-_evnt1.Prob404)*(1-_evnt2.Prob404)", "#func9:CKadelSrchBreak( _val39)",
         "; note interval, gap and rest, unless the phrase tests are off", "#val1:_evnt1.Prob34",
         "#func24:CKadelSrchSelType( 0, _val1, _val37, &_val38)", "#func22:CKadelSrchBreak( _val38)",
         "#val4:_evnt1.Prob35", "#func26:CKadelSrchSelType( 0, _val4, _val37, &_val41)",
         "#func19:CKadelSrchBreak( _val41)", "#val36:_thisEvnt.Prob36",
         "#func25:CKadelSrchSelType( 0, _val36, _val37, &_val40)", "#func18:CKadelSrchBreak( _val40)",
         "#func13:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val22, &_val15)", "#func10:CKadelSrchBreak( _val15)",
         "; down, then up", "#func3:CKadelSrchKeyMore( _thisEvnt, _evnt1.Key, &_val34)",
         "#func15:CKadelSrchBreak( _val34)", "#func4:CKadelSrchKeyLess( _evnt1, _evnt2.Key, &_val35)",
         "#func16:CKadelSrchBreak( _val35)"});
  Line("#str1:%s", m_strGmFile.str().c_str());
  // The fall ends 10 ticks before the note does, and the vibrato stops where the fall starts. For
  // a note of 960 and a glissando of 158.4, the fall runs from 791.6 to 950. _val53 guards the
  // vibrato and _val14 the fall, each on its own: when the delay leaves no time before the fall,
  // the note still falls, and a glissando of 1 or less leaves the vibrato alone.
  Lines({"#val45:_val29 * _val44", "#val46:_val21 * _val12", "#val49:_val30 * _val44", "#val17:10",
         "#func6:CKadelSrchGetNoteInfo( _thisEvnt, 1, &_val128)", "#val52:_val49 + _val17",
         "#func27:CKadelSrchNoteInfoValMore( _thisEvnt, 1, _val52, &_val54)", "#func17:CKadelSrchBreak( _val54)",
         "#val48:_val128 - _val49 - _val17", "#val2:_val128 - _val17", "#func28:CKadelSrchValMore( _val48, _val45, &_val53)",
         "#func1:CKadelSrchValMore( _val49, 1, &_val14)", "; key scale", "#val31:_thisEvnt.Key - _val7",
         "#val32:_val31 *  _val8", "#func14:CKadelSrchLim( _val32, -0.5, 0.5, &_val33)", "#val66:_val27 * _val26 * 0.01",
         "#func8:CKadelSrchRnd( _val66 , &_val67)", "#val25:( 1 + _val33 ) * _val27 + _val67",
         "#func20:CKadelSrchValLess( _val25, 0, &_val28)", "#func29:CKadelSrchSelSw( _val28, _val25, 0, &_val68)",
         "#val69:10 * _val12", "#func11:CKadelSrchInt( _val69, &_val50)", "#func12:CKadelSrchLim( _val50, 1, 20, &_val51)",
         "#prob:exv4,exv8:1", "#func51:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 4, 1)",
         "#func52:CKadelSrchPutNoteInfoBitType( 1, _thisEvnt, 9, 8, 1)",
         "#exp1:_val53:CKadelExpFileSmfContPbEg2( 1{_thisEvnt}, _str1, 22, _val45, _val48, _val68, _val46, 0, _val11, "
         "_val26, _val51)",
         "#exp2:_val14:CKadelExpFileSmfContPb4( 1{_thisEvnt}, \"Sdn5nt.mid\", 8, _val48, _val2, 100, 100, _val51)"});
  // Covers the same span as the pitch fall and has the same guard, so pitch and controller 11 move
  // together. It stands apart from the list because the depth has to be printed into it.
  Line("#exp3:_val14:CKadelExpFileSmfContCc3( 1{_thisEvnt}, \"GlisDn.mid\", 40, _val48, _val2, 11, %5.0lf, _val51)",
       m_dGmGlissDepth);
  return 1;
}

// A two-note chord before a rest: both notes get the vibrato and the falling glissando at the
// same moments, the one ending first only when the two lie on different strings.
int CKadelRulPrmVibrato::MakeVibGliss2Poly() {
  // Both notes share this one scaled time, amplitude and random amplitude.
  const Scaled s = Scale(m_dGpTime, m_dGpAmp, m_dGpRandom, false);
  Begin(106, "vibGliss2Poly");
  Lines({"#set:106", "#name:vibGliss2Poly", "#dir:1", "#exv:4",
         "; a vibrato and a falling glissando on a two-note chord whose later note is long, before a rest"});
  Line("#val33:%d", m_bGpTempo);
  Line("#val5:%5.0lf", s.time);
  Lines({"#func27:CKadelSrchMstrTempo( _thisEvnt.Time, &_val25)", "#val34:_val25 / 120",
         "#func26:CKadelSrchSelSw( _val33, 1, _val34, &_val37)", "#val31:_val5 * _val37", "#val32:_val31 / 100",
         "#val11:_thisEvnt.Prob22", "#val29:480 * _val32"});
  Line("#val12:_val11 * %5.2lf", m_dGpLength);
  Line("#val14:%5.0lf / 5", s.amp);
  Line("#val13:%5.0lf", s.random);
  Line("#val15:_val11 * %5.2lf", m_dGpDelay);
  Line("#val40:_val11 * %5.2lf", m_dGpAttack);
  // The span is measured on the later-ending note and carried over to the other one below.
  Line("#val16:_val11 * %5.2lf", GlissLength(m_dGpGliss));
  Line("#val3:%d", m_byGpKeyBase);
  Line("#val4:%7.4lf", m_dGpKeySlope);
  // The array is cleared before the chord goes in, so that entries 0 and 1 are its two notes.
  // After the sort _evnt1 is the note that ends first and _evnt2 the one that ends last, and the
  // length tests look at _evnt2. _val27 is 1 when the two notes differ in what CKadelSrchGetGen
  // gives, their string.
  Lines({"#func2:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 4, &_val20)", "#val21:1 - _val20", "#func4:CKadelSrchBreak( _val21)",
         "#func18:CKadelSrchGetNoteInfoBit( _thisEvnt, 9, 8, &_val22)", "#val23:1 - _val22",
         "#func19:CKadelSrchBreak( _val23)", "; a chord of exactly two notes", "#val2:_thisEvnt.Prob127",
         "#func24:CKadelSrchBreak( _val2)", "#sub19( _thisEvnt, &_val8)", "#func23:CKadelSrchValCmp( _val8, 2, 0, &_val30)",
         "#func25:CKadelSrchBreak( _val30)", "#func5:CKadelSrchClrAllArrayEvnt()",
         "#func11:CKadelSrchPutArrayEvntNumWrkNext( _thisEvnt, 2, &_val49)",
         "#func12:CKadelSrchSortArrayEvntType( 8, &_val50)", "#func13:CKadelSrchGetArrayEvnt( 0, &_evnt1)",
         "#func14:CKadelSrchGetArrayEvnt( 1, &_evnt2)", "; one string or two", "#func20:CKadelSrchGetGen( _evnt1, &_val6)",
         "#func21:CKadelSrchGetGen( _evnt2, &_val7)", "#func22:CKadelSrchValCmp( _val6, _val7, 0, &_val26)",
         "#val27:1- _val26", "#val24:_thisEvnt.Prob36", "#func3:CKadelSrchBreak( _val24)",
         "#func9:CKadelSrchNoteInfoValMore( _evnt2, 1, _val12, &_val10)", "#func33:CKadelSrchBreak( _val10)"});
  Line("#str1:%s", m_strGpFile.str().c_str());
  // Times are worked out from the start of _evnt2, then shifted by _val1 for _evnt1. If _evnt1
  // starts at 1000 and _evnt2 at 1020, a fall at 830 in the later note is at 850 in the other,
  // which is 1850 for both. The depth comes from the key of _evnt2 and one random draw, so the two
  // notes bend by the same amount. _val28 and _val41 multiply the guards by _val27, which takes
  // _evnt1 out when both notes are on one string. Both notes are marked in either case.
  Lines({"#val44:_val15 * _val37", "#val45:_val40 * _val32", "#val47:_val16 * _val37", "#val39:10",
         "#func29:CKadelSrchGetNoteInfo( _evnt2, 1, &_val57)", "#func28:CKadelSrchValMore( _val47, 1, &_val38)",
         "#val48:_val47 + _val39", "#func31:CKadelSrchNoteInfoValMore( _evnt2, 1, _val48, &_val56)",
         "#func30:CKadelSrchBreak( _val56)", "#val46:_val57 - _val47 - _val39", "#val9:_val57 - _val39",
         "#func32:CKadelSrchValMore( _val46, _val44, &_val55)", "; the earlier-ending note's times",
         "#val1:_evnt2.Time - _evnt1.Time", "#val60:_val44 + _val1", "#val61:_val46 + _val1", "#val62:_val9 + _val1",
         "#func36:CKadelSrchValMore( _val61, _val60, &_val63)", "; key scale", "#val17:_evnt2.Key - _val3",
         "#val18:_val17 *  _val4", "#func10:CKadelSrchLim( _val18, -0.5, 0.5, &_val19)", "#val51:_val14 * _val13 * 0.01",
         "#func6:CKadelSrchRnd( _val51 , &_val52)", "#val42:( 1 + _val19 ) * _val14 + _val52",
         "#func34:CKadelSrchValLess( _val42, 0, &_val58)", "#func35:CKadelSrchSelSw( _val58, _val42, 0, &_val53)",
         "#val54:10 * _val32", "#func7:CKadelSrchInt( _val54, &_val35)", "#func8:CKadelSrchLim( _val35, 1, 20, &_val36)",
         "#prob:exv4,exv8:1", "#func1:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 4, 1)",
         "#func16:CKadelSrchPutNoteInfoBitType( 1, _evnt2, 9, 4, 1)",
         "#func17:CKadelSrchPutNoteInfoBitType( 1, _evnt1, 9, 8, 1)",
         "#func15:CKadelSrchPutNoteInfoBitType( 1, _evnt2, 9, 8, 1)",
         "#exp1:_val55:CKadelExpFileSmfContPbEg2( 1{_evnt2}, _str1, 22, _val44, _val46, _val53, _val45, 0, _val31, "
         "_val13, _val36)",
         "#val28:_val63 * _val27",
         "#exp2:_val28:CKadelExpFileSmfContPbEg2( 1{_evnt1}, _str1, 22, _val60, _val61, _val53, _val45, 0, _val31, "
         "_val13, _val36)",
         "#val41:_val38 * _val27",
         "#exp3:_val38:CKadelExpFileSmfContPb4( 1{_evnt2}, \"Sdn5nt.mid\", 8, _val46, _val9, 100, 100, _val36)",
         "#exp4:_val41:CKadelExpFileSmfContPb4( 1{_evnt1}, \"Sdn5nt.mid\", 8, _val61, _val62, 100, 100, _val36)"});
  // The two controller lines repeat the spans and guards of the pitch falls: _val38 for the
  // later-ending note, _val41 for the other. A changed span or guard has to be changed in both
  // places.
  Line("#exp5:_val38:CKadelExpFileSmfContCc3( 1{_evnt2}, \"GlisDn.mid\", 40, _val46, _val9, 11, %5.0lf, _val36)",
       m_dGpGlissDepth);
  Line("#exp6:_val41:CKadelExpFileSmfContCc3( 1{_evnt1}, \"GlisDn.mid\", 40, _val61, _val62, 11, %5.0lf, _val36)",
       m_dGpGlissDepth);
  return 1;
}
