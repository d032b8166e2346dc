// Every switch of every parameter group on, the window's panel and page switches too: the
// whole rule text, for the tests and benchmarks that take it.
#pragma once

#include "kadel/shell/KadelProc5Rules.h"

namespace kadeltest {

inline void AllSwitchesOn(CKadelProc5Rules& doc) {
  CKadelRulPrmSet& g = doc.Params();
  for (int32_t* on : {&g.stroke.m_PageStrokeSw, &g.stroke.m_PageMuteSw, &g.stroke.m_PageThinSw}) *on = 1;
  g.fingering.m_FngrMonoSw = 1;
  g.groove.m_bGrooveOn = g.groove.m_bSwingOn = 1;
  g.vibrato.m_bVibrato = 1;
  g.tempo.m_RitSw = 1;
  CKadelRulPrmVelo& v = g.velocity;
  for (int32_t* on : {&v.stressPageOn, &v.harmonyPageOn, &v.creDimPageOn, &v.creDim2PageOn, &v.creAreaPageOn,
                      &v.strongBeatStressOn, &v.onOffBeatStressOn, &v.bibiriOn})
    *on = 1;
  g.choking.SetJumpOn(1);
  for (int32_t* on : {&g.choking.sameUpOn, &g.choking.dnDnOn, &g.choking.upUpOn, &g.choking.upUpDnOn,
                      &g.choking.downOn, &g.choking.sameDnOn, &g.choking.sameRestOn, &g.choking.upSameOn})
    *on = 1;
}

}  // namespace kadeltest
