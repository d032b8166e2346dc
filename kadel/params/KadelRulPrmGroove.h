// The timing and note-length values of the window's swing and grooving pages: swing, the time
// shift of a chord's top note, random timing, three gate cuts, the two grooving-note rules and
// the cross accent. The window's groove amount scales the grooving rates by amount over its
// reference.
#pragma once

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmGroove : public CKadelRulPrm {
 public:
  CKadelRulPrmGroove();
  void SetDefault() override;
  void Serialize(CArchive& ar) override;
  bool BuildSet(int number) override;

  // The current layout (2.089 on).
  void LoadVer2089(CArchive& ar);
  // The record of a file whose groove layout begins at version `reader`, then the conversion
  // steps of its chain.
  void LoadLayout(CArchive& ar, int reader);
  void SetOffered();
  void CalcAmountRef();
  void ResetGrooveNote();
  void Update() { CalcAmountRef(); }
  void UpdateDerivedValues() { Update(); }
  double GetSwingRatio() const;
  // A stored rate or percentage as the grooving sets print it: scaled by amount over reference,
  // at least 0.01.
  double Scaled(double v) const;

  int MakeSwing();
  int MakeChordSft();
  int MakeRandomTimimg();
  int MakeEvaCutGate1();
  int MakeEvaCutSame();
  int MakeExecCutGate();
  int MakeCrosAcent();
  int MakePreCrosAcent();
  int MakeCutGateHarmo();
  int MakeGroovingNote();
  int MakeEvaGroovBeat();
  int MakeGroovNote2();

  int32_t m_bSwingOffered = 0, m_bGrooveOffered = 0;
  // Switched by the window's panels; off until then.
  int32_t m_bGrooveOn = 0, m_bSwingOn = 0;
  double m_dGrooveNote = 0, m_dGrooveAmount = 0, m_dGrooveAmountRef = 0;
  int32_t m_bChordShift, m_nChordShiftAux, m_nChordShiftTime;
  int16_t m_nChordShiftVelo;
  int32_t m_bSwing;
  double m_dSwingRate, m_dSwingUnit;
  uint8_t m_bSwingTriplet;
  int32_t m_bRandomTiming;
  int16_t m_nRandomOffset, m_nRandomWidth;
  int32_t m_bCutGate1, m_nCutGate1Margin;
  double m_dCutGate1Rate, m_dCutBaseNote;
  int32_t m_bCutGateAll;
  double m_dCutGateAllRate, m_dCutGateAllMax, m_dCutGateAllMin;
  int32_t m_bCutSame, m_nCutSameAux;
  int16_t m_nCutSameVelo;
  uint16_t m_nCutSameTempo;
  double m_dCutSameRate;
  int32_t m_bGroovingNote;
  uint16_t m_nGroovingAmount;
  int32_t m_nGroovingAux1;
  int8_t m_bGroovingSyncoMid;
  int32_t m_nGroovingAux2;
  int16_t m_nGroovingAux3, m_nGroovingAux4;
  double m_dGroovingUnit;
  int8_t m_bGroovingLegato, m_bGroovingTie, m_bGroovingSameUnit;
  uint8_t m_bGroovingTriplet;
  int32_t m_bGroovNote2;
  uint8_t m_bGroovNote2Aux1, m_bGroovNote2Aux2;
  int8_t m_bGroovNote2Legato, m_bGroovNote2SameUnit;
  double m_dGroovNote2Other, m_dGroovNote2Base, m_dGroovNote2Aux1, m_dGroovNote2Aux2;
  int8_t m_nBeatPatternFirst, m_nBeatPatternLast;
  double m_dBeatRate[12];
  int32_t m_bCrossAccent;
  double m_dCutHarmoRate;

 private:
  // Pieces the grooving-note sets share.
  void GrooveMeter();
  void GrooveTiming();
  void GroovePhraseEnd();
  void GrooveRemainder();
  // Values only older layouts hold, for the conversion steps; a layout without one leaves it
  // unset, and the steps then keep what they would derive from it (units) or take 0 (flags,
  // beats).
  struct Old {
    bool hasSwingUnit = false, hasGroovingUnit = false, hasCutAllRates = false, hasCutSameRate = false;
    int32_t swingUnit = 0;
    uint32_t groovingUnit = 0;
    uint16_t cutAllRate = 0, cutAllMax = 0, cutAllMin = 0, cutSameRate = 0;
    int16_t beatA = 0, beatB = 0;
    uint8_t flagA = 0, flagB = 0;
    double rateA = 0, rateB = 0;
  };
  template <class F>
  void Record(F f, int v, Old& old);
  void Upgrade(int step, const Old& old);
};
