/*
 * Defines an empty function, since the call itself is what ties the caller to this library.
 */
#include "main/host/vst/res/PanelResources.h"

void ZepVstPanelResources() {}
