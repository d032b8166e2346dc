// The vibrato values: five variants (vibrato1, a vibrato with a falling glissando on a single
// line, vibrato2, one with a glissando on a two-note chord, and one with a feedback layer note),
// each with its switch, values and library curve file, under one master switch. The window
// edits five page values; a builder scales each variant's value by page over reference, the
// reference being the largest value of the switched-on variants.
#pragma once

#include <array>

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmChoking;

class CKadelRulPrmVibrato : public CKadelRulPrm {
 public:
  // A glissando switch and its length factor, read by the choking group's slide reference.
  struct Glissando {
    int32_t on = 0;
    double time = 0.0;
  };

  CKadelRulPrmVibrato();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;

  // The current layout (2.084 on).
  void LoadVer2084(CArchive& ar);
  void MeasureVer2084(const zep::kadel::prm::Measure& m);
  // The record of a file whose vibrato layout begins at version `reader`, then the upgrade
  // steps after it; `tempo` is the reference tempo the user entered for a file before 1.115.
  void LoadLayout(CArchive& ar, int reader, int tempo = 0);
  void SetOffered();
  void CalcReferences();
  void ResetPageValues();
  void UpdateDerivedValues() { CalcReferences(); }
  void SetGmSwitch(int on);
  void SetGpSwitch(int on);
  void SetFbSwitch(int on);
  std::array<Glissando, 2> Glissandos() const { return {{{m_bGm, m_dGmGliss}, {m_bGp, m_dGpGliss}}}; }
  void SetChoking(const CKadelRulPrmChoking* choking) { m_pChoking = choking; }

  int MakeVibrato1();
  int MakeVibrato2();
  int MakeFeedBackVib();
  int MakeVibGlissMono();
  int MakeVibGliss2Poly();
  // A stored glissando length scaled by the choking group's slide page, when linked.
  double GlissLength(double stored) const;

  const CKadelRulPrmChoking* m_pChoking = nullptr;
  int32_t m_bVibOffered = 0;
  // Stored and read back; set only when an older file is converted.
  int32_t m_bVib2Offered = 0, m_bGmOffered = 0, m_bGpOffered = 0, m_bFbOffered = 0;
  double m_dRefAmp = 0, m_dRefTime = 0, m_dRefRandom = 0, m_dRefAmp2 = 0, m_dRefTime2 = 0;
  // The window's master switch; off until a file or the window sets it.
  int32_t m_bVibrato = 0;
  double m_dPageAmp = 0, m_dPageTime = 0, m_dPageRandom = 0, m_dPageAmp2 = 0, m_dPageTime2 = 0;

  int32_t m_bVib1;
  double m_dVib1Amp, m_dVib1Random;
  uint8_t m_byVib1KeyBase;
  double m_dVib1KeySlope, m_dVib1Time;
  int8_t m_bVib1Tempo;
  int32_t m_nVib1Aux;
  CString m_strVib1File;
  double m_dVib1Length, m_dVib1Delay, m_dVib1Margin, m_dVib1Attack;

  int32_t m_bGm;
  double m_dGmAmp, m_dGmRandom;
  uint8_t m_byGmKeyBase;
  double m_dGmKeySlope, m_dGmTime;
  int8_t m_bGmTempo;
  double m_dGmGlissDepth;
  int32_t m_nGmAux;
  CString m_strGmFile;
  int8_t m_bGmPhrase;
  double m_dGmLength, m_dGmDelay, m_dGmGliss, m_dGmAttack;

  int32_t m_bVib2;
  double m_dVib2Amp, m_dVib2Random;
  uint8_t m_byVib2KeyBase;
  double m_dVib2KeySlope, m_dVib2Time;
  int8_t m_bVib2Tempo;
  int32_t m_nVib2Aux;
  CString m_strVib2File;
  double m_dVib2Length, m_dVib2Delay, m_dVib2Margin, m_dVib2Attack;

  int32_t m_bGp;
  double m_dGpAmp, m_dGpRandom;
  uint8_t m_byGpKeyBase;
  double m_dGpKeySlope, m_dGpTime;
  int8_t m_bGpTempo;
  double m_dGpGlissDepth;
  int32_t m_nGpAux;
  CString m_strGpFile;
  double m_dGpLength, m_dGpDelay, m_dGpGliss, m_dGpAttack;

  int32_t m_bFb;
  double m_dFbAmp, m_dFbRandom;
  uint8_t m_byFbKeyBase;
  double m_dFbKeySlope, m_dFbTime;
  int8_t m_bFbTempo;
  int32_t m_nFbAux, m_nFbOffsetTicks;
  CString m_strFbFile;
  double m_dFbLength, m_dFbDelay, m_dFbMargin, m_dFbAttack, m_dFbOffset, m_dFbFadeOut, m_dFbFadeIn;

  // The tick values of older layouts: length, delay and margin (or glissando length).
  int32_t m_nVib1Ticks[3] = {}, m_nGmTicks[3] = {}, m_nVib2Ticks[3] = {}, m_nGpTicks[3] = {}, m_nFbTicks[3] = {};

 private:
  // A variant's time multiplier, amplitude and random amplitude scaled by page over reference
  // (and by the second ratios for vibrato1 and the feedback vibrato).
  struct Scaled {
    double time, amp, random;
  };
  Scaled Scale(double time, double amp, double random, bool second) const;
  // The values one vibrato text prints.
  struct Variant {
    int tempo;
    double time, amp, random, length, delay, attack, margin;
    int keyBase;
    double keySlope;
    const CString* file;
  };
  void VibratoSet(int number, const char* name, const Variant& v);
  // Which variants' tick values the file held (or the 1.217 step set): only those are converted.
  struct Held {
    bool vib1 = false, gm = false, vib2 = false, gp = false, fb = false;
  };
  template <class F>
  void Record(F f, int v, Held& held);
  void Upgrade(int step, Held& held);
};
