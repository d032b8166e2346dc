// CKadelSrchUtil: the one place that knows the search functions by name: the argument
// signature of each (inputs first, then outputs) and the making of its object. Each search
// function class enters its maker once (Enter); a known name whose class has entered no maker
// types but cannot be made.
#pragma once

#include "kadel/loader/ExString.h"
#include "kadel/rules/KadelRulElm.h"
#include "kadel/rules/KadelSrchEvnt.h"

class CKadelSrchUtil {
 public:
  static constexpr int kMaxIn = 8;
  static constexpr int kMaxOut = 4;
  // Makes the statement over the set, its number and the arguments (null where not given).
  using Maker = CKadelSrchEvnt* (*)(CKadelRulSet* set, unsigned long number, CKadelRulElm* const* args);

  static int GetArgmentInfo(CExString& name, int* inCount, int* inMasks, int* outCount, int* outMasks);
  static int MakeEvnt(CKadelRulSet* set, CExString& name, unsigned long number, CKadelRulElmList* args,
                      CKadelSrchEvnt** out);
  // 1 entered; 0 for a name outside the table.
  static int Enter(const char* name, Maker maker);
  // Every name of the table, in table order.
  static int GetNames(CStringList& names);
};
