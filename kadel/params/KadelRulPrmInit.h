// The init section every rule text begins with: set-by-set processing, so that each set runs
// over all notes before the next one starts and reads only the results of the sets before it.
#pragma once

#include "kadel/params/KadelRulPrmBase.h"

class CKadelRulPrmInit : public CKadelRulPrm {
 public:
  CKadelRulPrmInit() { SetDefault(); }
  // Writes the "#init:" section; the set number and name stay.
  int MakeInit();
};
