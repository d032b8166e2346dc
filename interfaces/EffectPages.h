// How a host finds the property pages of an effect object (ISpecifyPropertyPages, CAUUID).
#pragma once

#include "platform/com/PropertyPage.h"
