/*
 * Does nothing when run; being referenced is its whole purpose.
 */
#include "main/host/dmo/res/DmoDialogResources.h"

void ZepDmoDialogResources() {}
