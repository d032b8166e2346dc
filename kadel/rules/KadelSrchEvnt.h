// What a rule set runs: the search functions and subroutine calls derive from CKadelSrchEvnt,
// the search functions' base.
#pragma once

#include "kadel/rules/search/KadelSrchEvnt.h"
